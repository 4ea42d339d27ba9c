// Label copies along conditional-manoeuvre chains: chains recorded, marked
// and reopened over settled edges of a small street network, copies
// re-rooted on a new way in, and the hash table of settled edges.
#include <gtest/gtest.h>

#include "Platform/platform_fixture.h"
#include "support/roadnet/RoadNetworkDouble.h"
#include "SearchSys/inc/Common/CdmChains.h"
#include "SearchSys/RoutingTrellis/RoutingDijkstra.h"
#include "support/edge_offers_router.h"

namespace {

using RecordingRouter = wayline_test::EdgeOffersRouter;

// A street east n0 - n1 - n2 - n3 - n4 - n7 (links L0..L4) with side streets
// S1 (n5 -> n1) and S2 (n6 -> n2). The forward search settled L0 (root) to L3
// along the street and both side streets from roots.
class CdmChainsTest : public testing_platform::PlatformTest {
 protected:
  // These values index edge[] and also serve as link numbers in the network, so the order here has
  // to match the order in which Build adds the links.
  enum { L0, L1, L2, L3, L4, S1, S2, kLinks };
  void SetUp() override {
    PlatformTest::SetUp();
    Build();
  }
  // A fresh network, table and chain store.
  void Build() {
    roadnet_test::TownPlan plan;
    int32 n[8];
    for (int i = 0; i < 5; ++i) n[i] = plan.AddNode(200.0 * i, 0);
    n[5] = plan.AddNode(200, 200);
    n[6] = plan.AddNode(400, 200);
    n[7] = plan.AddNode(1000, 0);
    const int32 ends[kLinks][2] = {{n[0], n[1]}, {n[1], n[2]}, {n[2], n[3]}, {n[3], n[4]},
                                   {n[4], n[7]}, {n[5], n[1]}, {n[6], n[2]}};
    // Links are added in enum order, which is what lets net->LinkId(L2) and the like find the
    // right street.
    for (auto& e : ends) plan.AddLink(e[0], e[1]);
    net = std::make_unique<roadnet_test::RoadNetworkDouble>(plan, roadnet_test::BuildOptions());
    tablePtr = std::make_unique<CRutHashTable>();
    table().SetInitialSize(202);
    routerPtr = std::make_unique<RecordingRouter>();
    chainsPtr = std::make_unique<CRutCdmChains>();
    ASSERT_TRUE(table().MoveToNextHT());
    // A label stores a pointer to its predecessor's label, so the predecessor has to be settled
    // first. Costs rise by 100 along the street; the side streets cost 60 and 50, so a path that
    // enters from one of them can be told apart by its sum.
    Settle(L0, nullptr, 100);
    Settle(L1, edge[L0], 200);
    Settle(L2, edge[L1], 300);
    Settle(L3, edge[L2], 400);
    Settle(S1, nullptr, 60);
    Settle(S2, nullptr, 50);
    chains().Bind(net.get(), &router(), nullptr, &table(), nullptr, nullptr, &router());
  }
  CRutHashTable& table() { return *tablePtr; }
  RecordingRouter& router() const { return *routerPtr; }
  CRutCdmChains& chains() { return *chainsPtr; }
  const SCdmChain& LastChain() { return chains().GetChains()[chains().GetChains().size() - 1]; }
  // Travelled along (direction bit set), forward state inline.
  void Settle(int link, SSetlEdge* predecessor, uint32 cost) {
    const int64 id = net->LinkId(link);
    bool found = false;
    SSetlEdge* e = table().FindOrInsert(uint32(uint64(id) >> 32), uint32(id) | SSetlEdge::kDirectionBit, found);
    ASSERT_NE(nullptr, e);
    e->state = reinterpret_cast<TEdgeLink>(predecessor);
    // The top bits are flags that belong to the label itself and have to outlive any marking; the
    // cost shares the same word below them, and the state word holds the predecessor.
    e->nFlags = 0x10000000u | SSetlEdge::kForwardInline | cost;
    edge[link] = e;
  }
  // The transition that ends the chains: from the head L3 onward to L4, travelled along the link.
  SEdgeTransition Exit() {
    SEdgeTransition t;
    t.from = edge[L3];
    const int64 to = net->LinkId(L4);
    t.toTileId = uint32(uint64(to) >> 32);
    t.toLink = uint32(to) | SSetlEdge::kDirectionBit;
    t.flags[1] = 7;
    return t;
  }
  static TRestrictionEntry Chain(uint32 n) {
    TRestrictionEntry e;
    // The chain's length n sits in the top four bits of wFlags, so 3 gives 0x3040 and values above
    // 15 would be lost.
    e.wFlags = uint16(n << 12 | 0x40);
    return e;
  }
  // Chain numbers in labels count from 1, so 0 can mean that no chain marks this one. A mark lives
  // in the extended record, hence the check before reading it.
  uint16 Mark(int link) const { return edge[link]->IsExtended() ? edge[link]->Ext()->chainIndex : 0; }
  // Turns the recorded offers into pairs of enum values, with the direction bit masked off the
  // target. A source that is not one of the original labels, such as a copy, comes out as -1.
  std::vector<std::pair<int, int>> Offers() const {
    std::vector<std::pair<int, int>> out;
    for (auto& o : router().offers) {
      int from = -1, to = -1;
      for (int l = 0; l < kLinks; ++l) {
        if (o.from == edge[l]) from = l;
        if ((o.toLink & 0x7FFFFFFFu) == uint32(net->LinkId(l))) to = l;
      }
      out.push_back({from, to});
    }
    return out;
  }

  std::unique_ptr<roadnet_test::RoadNetworkDouble> net;
  std::unique_ptr<CRutHashTable> tablePtr;
  std::unique_ptr<RecordingRouter> routerPtr;
  std::unique_ptr<CRutCdmChains> chainsPtr;
  SSetlEdge* edge[kLinks] = {};
};

TEST_F(CdmChainsTest, ChainsRecordTheirTailMarkTheirLabelsAndReopenTheirPredecessors) {
  typedef std::vector<std::pair<int, int>> Offers_;
  // Walking n predecessors back from L3 gives the tail: 2 reaches L1, while 6 stops at the root
  // L0. Lengths 2 and 3 mark the n - 1 labels nearest the head; 0 and 6 mark the whole path. For
  // lengths 2 and up, the predecessors of marked labels are offered again from their other way in:
  // with 3, L3 and L2 are marked, so S2 to L2 and S1 to L1 are offered.
  struct Case {
    uint32 n;
    int tail;  // link of the tail edge
    std::vector<int> marked;
    Offers_ offers;
  } cases[] = {
      {0, L3, {L3, L2, L1, L0}, {}},
      {1, L2, {}, {}},
      {2, L1, {L3}, {{S2, L2}}},
      {3, L0, {L3, L2}, {{S2, L2}, {S1, L1}}},
      {6, L0, {L3, L2, L1, L0}, {{S2, L2}, {S1, L1}}},  // the root comes first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    // Marks stay in the labels, so each length needs a fresh network and fresh labels.
    Build();
    ASSERT_TRUE(chains().AddChain(1, Chain(c.n), Exit()));
    const SCdmChain& r = LastChain();
    EXPECT_EQ(reinterpret_cast<TEdgeLink>(edge[c.tail]), r.tail);
    EXPECT_EQ(edge[L3], r.head);
    EXPECT_EQ(c.n + 1, r.bound);
    EXPECT_EQ(nullptr, r.transition.fromLink);
    for (int l : {L0, L1, L2, L3}) {
      const bool marked = std::find(c.marked.begin(), c.marked.end(), l) != c.marked.end();
      EXPECT_EQ(marked ? 1 : 0, Mark(l)) << "link " << l;
    }
    EXPECT_EQ(c.offers, Offers()) << "never from the label's own predecessor";
    for (int l : {L0, L1, L2, L3}) EXPECT_EQ(0x10000000u, edge[l]->nFlags & 0xF0000000u) << "own flags kept";
    EXPECT_EQ(400u, edge[L3]->GetCost(1)) << "marking keeps the label";
  }
}

TEST_F(CdmChainsTest, ALaterChainTakesOverTheMarkAndABrokenPathFails) {
  ASSERT_TRUE(chains().AddChain(1, Chain(3), Exit()));
  ASSERT_TRUE(chains().AddChain(1, Chain(2), Exit()));
  // The chain of 2 marks only L3 and takes it over as chain 2; L2 was marked by the chain of 3 and
  // keeps 1.
  EXPECT_EQ(2, Mark(L3));
  EXPECT_EQ(1, Mark(L2));
  // The walk back from L3 to L0 has to pass L1, whose label now holds a backward state only.
  // AddChain fails but has already stored the chain, so the count still reaches 3.
  edge[L1]->nFlags = SSetlEdge::kBackwardInline | 5;  // no forward state on the way
  EXPECT_FALSE(chains().AddChain(1, Chain(3), Exit()));
  EXPECT_EQ(kEdgeNone, LastChain().tail) << "recorded, tail none";
  EXPECT_EQ(3u, chains().GetChains().size());
}

TEST_F(CdmChainsTest, ReachingAMarkedLabelAgainCopiesTheChainOntoTheNewWay) {
  for (bool fromRoot : {false, true}) {
    SCOPED_TRACE(fromRoot);
    Build();
    ASSERT_TRUE(chains().AddChain(1, Chain(3), Exit()));
    // AddChain has already made offers of its own; they are dropped so that the check below sees
    // only those made by the copying.
    router().offers.clear();
    SQueuedEdge q;
    q.predecessor = fromRoot ? nullptr : edge[S2];
    ASSERT_TRUE(chains().OnSettledAgain(1, q, edge[L2], 1));
    const tq7std::deque<SSetlEdge>& copies = chains().GetCopies();
    ASSERT_EQ(2u, copies.size()) << "L2 and the head L3";
    // Arriving from S2 (cost 50), L2's copy costs 300 - 200 + 50 = 150 and L3's 400 - 200 + 50 =
    // 250. From a root there is nothing to add, so they cost 100 and 200.
    const uint32 add = fromRoot ? 0 : 50;
    // copy cost = cost - cost of L2's old predecessor (200) + cost of the new one
    EXPECT_EQ(100 + add, copies[0].GetCost(1));
    EXPECT_EQ(200 + add, copies[1].GetCost(1));
    TEdgeLink p;
    uint32 cost;
    ASSERT_TRUE(copies[0].GetState(1, p, cost));
    EXPECT_EQ(reinterpret_cast<TEdgeLink>(q.predecessor), p);
    ASSERT_TRUE(copies[1].GetState(1, p, cost));
    // The head's copy has to point at the copy of L2, not at L2 itself, or the path traced back
    // would leave the new way in. This also needs copies to stay at their address while the deque
    // grows.
    EXPECT_EQ(reinterpret_cast<TEdgeLink>(&copies[0]), p);
    EXPECT_EQ(300u, edge[L2]->GetCost(1)) << "the copied labels stay";
    EXPECT_EQ(400u, edge[L3]->GetCost(1));
    ASSERT_EQ(1u, router().offers.size());
    EXPECT_EQ(&copies[1], router().offers[0].from) << "the exit transition leaves from the head's copy";
    EXPECT_EQ(Exit().toLink, router().offers[0].toLink);
    EXPECT_EQ(uint32(net->LinkId(L4)), uint32(router().offers[0].connection) & 0x7FFFFFFFu);
  }
}

TEST_F(CdmChainsTest, CopiesNeverShareTheExtendedRecord) {
  ASSERT_TRUE(chains().AddChain(1, Chain(3), Exit()));
  SQueuedEdge q;
  q.predecessor = edge[S1];
  ASSERT_TRUE(chains().OnSettledAgain(1, q, edge[L3], 1)) << "the head itself: one copy";
  ASSERT_EQ(1u, chains().GetCopies().size());
  // L3 is extended because the chain marked it. If its copy took over the same record pointer,
  // writing 1 and 9 through the copy would change L3's cost and mark as well.
  SSetlEdge& copy = const_cast<SSetlEdge&>(chains().GetCopies()[0]);
  ASSERT_TRUE(copy.IsExtended());
  EXPECT_NE(copy.Ext(), edge[L3]->Ext());
  copy.Ext()->forwardCost = 1;
  copy.Ext()->chainIndex = 9;
  EXPECT_EQ(400u, edge[L3]->GetCost(1));
  EXPECT_EQ(1, Mark(L3));
}

TEST_F(CdmChainsTest, SettledAgainRefusesWhatIsNotOnTheChain) {
  ASSERT_TRUE(chains().AddChain(1, Chain(3), Exit()));
  SQueuedEdge q;
  EXPECT_FALSE(chains().OnSettledAgain(1, q, edge[S1], 1)) << "not on the chain";
  EXPECT_FALSE(chains().OnSettledAgain(1, q, edge[L2], 0));
  EXPECT_FALSE(chains().OnSettledAgain(1, q, edge[L2], 2)) << "no such chain";
  // The copy's cost is found by subtracting the old predecessor's cost, and a root has no such
  // cost to subtract.
  EXPECT_FALSE(chains().OnSettledAgain(1, q, edge[L0], 1)) << "the root: no old predecessor to rebase on";
}

// L3 settled by both searches, the backward search refused its way back
// onto L2 there: a forward arrival at L3 must not turn that transition into
// a forward one (from L3 onto L2 at the node the forward search enters L3).
TEST_F(CdmChainsTest, AChainIsOfferedAgainOnlyToTheSearchThatMetIt) {
  // Gives L3 a backward state of cost 30 beside its forward one, so both searches have a label
  // there that the chain could be tied to.
  ASSERT_TRUE(chains().SetLabelState(*edge[L3], 0, 30, kEdgeRoot));
  SEdgeTransition back;
  back.from = edge[L3];
  const int64 l2 = net->LinkId(L2);
  back.toTileId = uint32(uint64(l2) >> 32);
  // Without the direction bit this transition runs against L2, as the backward search would take
  // it.
  back.toLink = uint32(l2);
  // The chain is recorded for search 0, and its mark on L3 is the same number a forward chain
  // would have. The mark alone therefore cannot tell which search it belongs to.
  ASSERT_TRUE(chains().AddChain(0, Chain(0), back));
  ASSERT_EQ(1, Mark(L3));
  router().offers.clear();
  SQueuedEdge q;
  q.predecessor = edge[S2];
  EXPECT_FALSE(chains().OnSettledAgain(1, q, edge[L3], 1));
  EXPECT_TRUE(router().offers.empty());
  EXPECT_TRUE(chains().GetCopies().empty());
  EXPECT_EQ(400u, edge[L3]->GetCost(1));
}

TEST_F(CdmChainsTest, LabelStatesExtendWhenBothDirectionsOrLargeCostsMeet) {
  SSetlEdge e;
  e.nFlags = 0x20000000u;
  ASSERT_TRUE(chains().SetLabelState(e, 0, 70, kEdgeRoot));
  EXPECT_FALSE(e.IsExtended());
  EXPECT_EQ(70u, e.GetCost(0));
  ASSERT_TRUE(chains().SetLabelState(e, 1, 80, reinterpret_cast<TEdgeLink>(edge[L0])));
  ASSERT_TRUE(e.IsExtended()) << "the other direction was inline";
  EXPECT_EQ(70u, e.GetCost(0));
  EXPECT_EQ(80u, e.GetCost(1));
  // Once extended, the word keeps the label's own flags but no inline cost or inline marker, since
  // both states have moved to the record.
  EXPECT_EQ(0x20000000u | SSetlEdge::kExtended, e.nFlags);
  SSetlEdge big;
  ASSERT_TRUE(chains().SetLabelState(big, 1, 0x1000000u, kEdgeRoot));
  // Inline costs have 24 bits, so 0xFFFFFF is the largest that fits. The direction that was never
  // set reads as 0xFFFFFFFF.
  EXPECT_EQ(0x1000000u, big.GetCost(1)) << "2^24 does not fit inline";
  EXPECT_EQ(0xFFFFFFFFu, big.GetCost(0));
}

}  // namespace
