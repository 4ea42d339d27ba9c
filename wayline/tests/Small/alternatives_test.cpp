// The alternative-route generator's limits, candidate order, settled-edge
// lookup and unshared cost, over hand-built search records.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Utils/RoutingDjkAlternativeGen.h"

namespace {

TEST(AlternativeLimits, RouteCountsAndSearchBound) {
  CRoutingDjkAlternativeGen gen;
  EXPECT_EQ(5u, gen.routeCount);
  EXPECT_EQ(1200u, gen.GetSearchCostBound(1000));
  EXPECT_EQ(0xFFFFFFFFu, gen.alternativeCap);  // never read unset
  for (uint32 count : {0u, 1u}) {
    gen.Init(count, false, 0);
    EXPECT_EQ(1u, gen.routeCount);
    EXPECT_FALSE(gen.IsAlternativesRequested());
  }
  gen.Init(3, false, 0);
  EXPECT_TRUE(gen.IsAlternativesRequested());
  gen.routeCount = 0;
  EXPECT_EQ(1000u, gen.GetSearchCostBound(1000));
  // 30 % of a cost above 143 million does not wrap.
  EXPECT_EQ(1300000000u, CRoutingDjkAlternativeGen::Percent(1000000000u, 130));
  EXPECT_EQ(1200000000u, CRoutingDjkAlternativeGen::Percent(1000000000u, 120));
}

struct Table {
  std::vector<SSetlEdge> slots;
  CRutHTCore core;
  CRutHashTable table;
  explicit Table(uint32 n) : slots(n) {
    core = CRutHTCore{slots.data(), n};
    table = CRutHashTable{&core, 1};
  }
  // Puts the key into the slot the lookup probes first (or next, when taken).
  SSetlEdge& Put(uint32 k0, uint32 k1) {
    const uint32 n = core.count;
    uint32 h = (k1 ^ (k0 << 16)) % n;
    const uint32 step = (n - 2) - (h % (n - 2));
    while (slots[h].key1 != 0xFFFFFFFFu) h = (h + step) % n;
    slots[h].key0 = k0;
    slots[h].key1 = k1;
    return slots[h];
  }
};

TEST(AlternativeLimits, LimitsFromTheBestCandidate) {
  const struct {
    uint32 costMode;
    bool capVariant;
    uint32 best;
    uint32 minUnshared, maxFirst, maxLater;
  } cases[] = {
      {1, false, 1000, 300, 1200, 1100},
      {0, false, 100000, 2000, 105000, 105000},
      {2, true, 100000, 2000, 105000, 105000},
      {1, false, 2000000, 300000, 2010000, 2010000},
      {1, true, 2000000, 172800, 2028800, 2028800},
  };
  for (const auto& c : cases) {
    Table t(11);
    t.Put(7, 9);
    CRoutingDjkMeetCollector collector;
    collector.candidates.push_back(SMeetEdge{1, 2, c.best + 500});
    collector.candidates.push_back(SMeetEdge{7, 9, c.best});
    CRoutingDjkAlternativeGen gen;
    gen.Init(3, c.capVariant, c.costMode);
    ASSERT_TRUE(gen.SetSearchData(&t.table, &collector));
    ASSERT_TRUE(gen.GenerateRoutes_Start());
    EXPECT_EQ(c.minUnshared, gen.minUnsharedCost);
    EXPECT_EQ(c.maxFirst, gen.maxCostFirst);
    EXPECT_EQ(c.maxLater, gen.maxCostLater);
    EXPECT_EQ(7u, gen.bestEdge->key0);
    ASSERT_EQ(1u, collector.candidates.size());
    EXPECT_EQ(1u, collector.candidates.front().key0);
  }
}

TEST(AlternativeLimits, EmptyOrUnknownBestCandidate) {
  Table t(11);
  CRoutingDjkMeetCollector collector;
  CRoutingDjkAlternativeGen gen;
  gen.Init(3, false, 1);
  gen.SetSearchData(&t.table, &collector);
  gen.minUnsharedCost = 77;
  EXPECT_FALSE(gen.GenerateRoutes_Start());
  EXPECT_EQ(77u, gen.minUnsharedCost);  // limits untouched
  // One candidate whose edge is in no core: taken all the same, list emptied.
  collector.candidates.push_back(SMeetEdge{4, 4, 1000});
  EXPECT_FALSE(gen.GenerateRoutes_Start());
  EXPECT_EQ(nullptr, gen.bestEdge);
  EXPECT_TRUE(collector.candidates.empty());
  EXPECT_EQ(300u, gen.minUnsharedCost);
}

TEST(AlternativeLimits, HeapSortOrderOfEqualCosts) {
  const struct {
    std::vector<uint32> costs;
    std::vector<uint32> order;  // key0 of the sorted entries (key0 = input position)
  } cases[] = {
      {{5, 5, 5}, {1, 2, 0}},
      {{5, 5}, {1, 0}},
      {{9, 3, 7, 1}, {3, 1, 2, 0}},
      {{2, 1, 2, 1, 2}, {1, 3, 2, 4, 0}},  // traced by hand through the heap
  };
  for (const auto& c : cases) {
    tq7std::deque<SMeetEdge> list;
    for (uint32 i = 0; i < c.costs.size(); ++i) list.push_back(SMeetEdge{i, 0, c.costs[i]});
    SortMeetEdges(list.begin(), list.end(), &MeetEdgeCostLess);
    std::vector<uint32> got;
    for (uint32 i = 0; i < list.size(); ++i) got.push_back(list[i].key0);
    EXPECT_EQ(c.order, got);
  }
}

TEST(AlternativeLimits, SettledEdgeProbing) {
  // n = 7: h = (k1 ^ (k0 << 16)) mod 7, step (n - 2) - (h mod (n - 2)).
  std::vector<SSetlEdge> first(7), second(7);
  // Keys (0, 3), (0, 10) and (0, 17) all hash to 3; step 5 - 3 = 2: slots 3, 5, 0.
  first[3].key0 = 0, first[3].key1 = 3;
  first[5].key0 = 0, first[5].key1 = 10;
  first[0].key0 = 0, first[0].key1 = 17;
  // (1, 0): 65536 mod 7 = 2, in the second core only.
  second[2].key0 = 1, second[2].key1 = 0;
  CRutHTCore cores[2] = {{first.data(), 7}, {second.data(), 7}};
  CRutHashTable table{cores, 2};
  EXPECT_EQ(&first[3], CRoutingDjkAlternativeGen::FindSettledEdge(table, 0, 3));
  EXPECT_EQ(&first[5], CRoutingDjkAlternativeGen::FindSettledEdge(table, 0, 10));
  EXPECT_EQ(&first[0], CRoutingDjkAlternativeGen::FindSettledEdge(table, 0, 17));
  EXPECT_EQ(&second[2], CRoutingDjkAlternativeGen::FindSettledEdge(table, 1, 0));
  // Same hash, not stored: the probe ends at the empty slot 2 (0 -> 2).
  EXPECT_EQ(nullptr, CRoutingDjkAlternativeGen::FindSettledEdge(table, 0, 24));
  // Cores of two slots are probed in turn rather than divided by zero.
  std::vector<SSetlEdge> tiny(2);
  tiny[1].key0 = 5, tiny[1].key1 = 8;
  tiny[0].key0 = 6, tiny[0].key1 = 8;
  CRutHTCore tinyCore{tiny.data(), 2};
  CRutHashTable tinyTable{&tinyCore, 1};
  EXPECT_EQ(&tiny[1], CRoutingDjkAlternativeGen::FindSettledEdge(tinyTable, 5, 8));
  EXPECT_EQ(nullptr, CRoutingDjkAlternativeGen::FindSettledEdge(tinyTable, 7, 8));
}

// A chain: start <- a <- b <- meet -> c -> d -> end (forward parents to the
// left, backward parents to the right), the meeting edge with an extension.
struct Chains {
  SSetlEdge start, a, b, meet, c, d, end;
  SSetlEdgeExt meetExt;
  Chains() {
    auto inlineForward = [](SSetlEdge& e, SSetlEdge* parent, uint32 cost) {
      e.flags = SSetlEdge::eForwardInline | cost;
      e.link.parent = parent;
    };
    auto inlineBackward = [](SSetlEdge& e, SSetlEdge* parent, uint32 cost) {
      e.flags = SSetlEdge::eBackwardInline | cost;
      e.link.parent = parent;
    };
    inlineForward(start, nullptr, 0);
    inlineForward(a, &start, 100);
    inlineForward(b, &a, 250);
    inlineBackward(end, nullptr, 0);
    inlineBackward(d, &end, 120);
    inlineBackward(c, &d, 300);
    meetExt = SSetlEdgeExt{&b, &c, 400, 380, 40};
    meet.flags = SSetlEdge::eExtension;
    meet.link.extension = &meetExt;
  }
};

TEST(AlternativeLimits, UnsharedCost) {
  CRoutingDjkAlternativeGen gen;
  {
    Chains g;  // nothing marked: forward + backward - own
    EXPECT_EQ(400u + 380u - 40u, gen.GetUnsharedCost(&g.meet));
  }
  {
    Chains g;  // a and d on produced routes: only the stretch between them
    g.a.flags |= SSetlEdge::eCostFlags;
    g.d.flags |= SSetlEdge::eCostFlags;
    EXPECT_EQ((400u - 100u) + (380u - 120u) - 40u, gen.GetUnsharedCost(&g.meet));
  }
  {
    Chains g;  // the edge itself marked
    g.meet.flags |= SSetlEdge::eCostFlags;
    EXPECT_EQ(0u, gen.GetUnsharedCost(&g.meet));
  }
  {
    Chains g;  // total equal to the own cost
    g.meetExt = SSetlEdgeExt{&g.b, &g.c, 20, 20, 40};
    g.b.flags |= SSetlEdge::eCostFlags;
    g.c.flags |= SSetlEdge::eCostFlags;
    g.b.flags = (g.b.flags & ~SSetlEdge::eCostMask) | 0;
    g.c.flags = (g.c.flags & ~SSetlEdge::eCostMask) | 0;
    EXPECT_EQ(0u, gen.GetUnsharedCost(&g.meet));
  }
  {
    Chains g;  // a record without forward data ends the walk there
    g.a.flags = 0;
    g.start.flags |= SSetlEdge::eCostFlags;
    EXPECT_EQ(400u + 380u - 40u, gen.GetUnsharedCost(&g.meet));
  }
}

}  // namespace
