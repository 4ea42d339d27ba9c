// The upper-level network: how detailed links relate to their UF link,
// which UF links may be used, their components in driving order, and the
// cache of decompositions.
#include "RoutingTrellis/trellis_fixture.h"
#include "SearchSys/RoutingTrellis/RoutingPathArrayGen.h"
#include "SearchSys/RoutingTrellis/RoutingUFUtil.h"

namespace trellis_test {
namespace {

// A road 0 -> 1 -> 2 -> 3 (links 0, 1, 2; link 2 stored against the
// driving order and in the next tile), side roads at both ends (links 3, 4)
// and a lone link 5 (3 -> 4). UF link 0 = {0, 1, 2}; UF link 1 = {5}.
struct Chain {
  TownPlan plan;
  Chain() {
    for (int i = 0; i < 5; ++i) plan.AddNode(1000.0 + 400.0 * i, 500);
    const int32 side0 = plan.AddNode(1000, 900), side3 = plan.AddNode(2200, 900);
    plan.AddLink(0, 1);
    plan.AddLink(1, 2);
    plan.AddLink(3, 2).tile = 1;
    plan.AddLink(side0, 0);
    plan.AddLink(3, side3);
    plan.AddLink(3, 4);
    for (TownLink& l : plan.links) l.speedAlong = l.speedAgainst = 80;
    plan.ufLinks = {{0, 1, 2}, {5}};
  }
};

class UFTest : public TrellisTest {
 protected:
  void SetUp() override {
    TrellisTest::SetUp();
    net = TrellisNetwork(chain.plan);
    ASSERT_TRUE(util.SetInfo(net.get()));
  }
  SEdgeDirID Dir(int32 link, bool along) const {
    return SEdgeDirID(net->TileOfLink(link), uint32(net->RouteOffset(link)) | (along ? 0x80000000u : 0));
  }
  SEdgeDirID UFDir(int32 uf, bool along) const {
    const int64 id = net->UFLinkId(uf);
    return SEdgeDirID(uint32(uint64(id) >> 32), uint32(id) | (along ? 0x80000000u : 0));
  }
  std::vector<int32> Signed(const SEdgeDirID* b, const SEdgeDirID* e) const {
    std::vector<int32> out;
    for (; b != e; ++b)
      out.push_back((net->LinkIndex(b->nTileId, b->nLink & 0x7FFFFFFFu) + 1) * ((b->nLink & 0x80000000u) ? 1 : -1));
    return out;
  }
  Chain chain;
  std::unique_ptr<RoadNetworkDouble> net;
  CRoutingUFUtil util;
};

TEST_F(UFTest, TheDoubleGivesConnectedUFRecordsWithMarksOnlyUnderVerification) {
  const TLinkRoutingData& u = net->UFRecord(0);
  EXPECT_EQ(net->RouteRecord(0).nLength + net->RouteRecord(1).nLength + net->RouteRecord(2).nLength, u.nLength);
  EXPECT_EQ(net->ToMap(net->NodeLocal(0)), u.ptFirstNode);
  EXPECT_EQ(net->ToMap(net->NodeLocal(3)), u.ptLastNode);
  EXPECT_EQ(255, u.uiLayer);
  ASSERT_EQ(0, u.nConnectedAtStart);
  ASSERT_EQ(1, u.nConnectedAtEnd) << "UF link 1 starts where UF link 0 ends";
  EXPECT_EQ(net->UFLinkId(1), u.arrConnected[0].nLinkId);
  for (int32 c : {0, 1, 2}) {
    EXPECT_EQ(uint32(uint32(net->UFLinkId(0))), net->RouteRecord(c).dwUFIndex);
    EXPECT_TRUE(net->RouteRecord(c).wAttributes & eRouteAttrUFMember);
  }
  EXPECT_EQ(0xFFFFFFFFu, net->RouteRecord(3).dwUFIndex);
  chain.plan.ufInvalid = {1};
  net = TrellisNetwork(chain.plan);
  TLinkRoutingData r;
  for (bool on : {false, true}) {
    net->SetUFVerification(on);
    ASSERT_TRUE(net->ReadLinkRouteData(&r, net->UFLinkId(1), nullptr));
    EXPECT_EQ(on, r.bIsUFLink != 0);
    EXPECT_EQ(on, r.bUFLinkInvalid != 0);
  }
}

TEST_F(UFTest, RelationOfADetailedLinkToItsUFLink) {
  struct Row {
    int32 link;
    bool enteredAlong;
    uint64 uf;
    bool ok, entersAlong, connected;
  } rows[] = {
      {0, true, uint64(net->UFLinkId(0)), true, true, true},     // first component, leaves towards the second
      {0, false, uint64(net->UFLinkId(0)), true, true, false},   // first component driven away from the second
      {2, true, uint64(net->UFLinkId(0)), true, false, true},    // last component (stored 3 -> 2), left at node 2
      {2, false, uint64(net->UFLinkId(0)), true, false, false},  // ... left at node 3, away from link 1
      {1, true, uint64(net->UFLinkId(0)), false, false, false},  // a middle component is no end
      {5, false, uint64(net->UFLinkId(1)), true, false, true},   // one component: as entered
      {5, true, uint64(net->UFLinkId(1)), true, true, true},
  };
  for (const Row& row : rows) {
    bool along = !row.entersAlong, connected = !row.connected;
    const bool ok = util.GetLinkUFRelationship(net->RouteRecord(row.link), row.enteredAlong, row.uf, along, connected);
    EXPECT_EQ(row.ok, ok) << "link " << row.link << " entered along " << row.enteredAlong;
    if (!ok || !row.ok) continue;
    EXPECT_EQ(row.entersAlong, along) << "link " << row.link;
    EXPECT_EQ(row.connected, connected) << "link " << row.link;
  }
  bool a = false, c = false;
  EXPECT_FALSE(util.GetLinkUFRelationship(net->RouteRecord(0), true, uint64(net->UFLinkId(7)), a, c))
      << "an unknown UF link";
}

TEST_F(UFTest, RelationBitsOfALowerUFLevel) {
  struct Row {
    uint8 bits;
    bool d, ok, entersAlong, connected;
  } rows[] = {
      {0x5, true, true, true, true},   {0x5, false, true, false, true},  // both ends: as entered
      {0x1, true, true, true, true},   {0x3, true, true, true, false},   // begins it: d xor b1
      {0x4, true, true, false, false}, {0xC, true, true, false, true},   // ends it: d == b3
      {0x0, true, false, false, false},
  };
  for (const Row& row : rows) {
    TLinkRoutingData l = net->UFRecord(0);
    l.nUFRelation = row.bits;
    bool along = !row.entersAlong, connected = !row.connected;
    EXPECT_EQ(row.ok, util.GetUfLinkUFRelationship(l, row.d, along, connected)) << int(row.bits);
    if (!row.ok) continue;
    EXPECT_EQ(row.entersAlong, along) << int(row.bits);
    EXPECT_EQ(row.connected, connected) << int(row.bits);
  }
}

TEST_F(UFTest, ComponentsComeInDrivingOrderWithTheirOwnDirections) {
  const tq7std::vector<SEdgeDirID>* out = util.GetUFComponents(Dir(3, true), UFDir(0, true));
  ASSERT_NE(nullptr, out);
  EXPECT_EQ((std::vector<int32>{1, 2, -3}), Signed(out->begin(), out->end()));
  out = util.GetUFComponents(Dir(4, false), UFDir(0, false));
  ASSERT_NE(nullptr, out);
  EXPECT_EQ((std::vector<int32>{3, -2, -1}), Signed(out->begin(), out->end()))
      << "against its stored order: reversed, each entered at the end that meets its predecessor";
  EXPECT_EQ(nullptr, util.GetUFComponents(Dir(5, true), UFDir(0, true))) << "the first component does not meet it";
  EXPECT_EQ(nullptr, util.GetUFComponents(SEdgeDirID(), UFDir(9, true)));
}

TEST_F(UFTest, VerificationRejectsInvalidLinksAndMissingComponentTiles) {
  chain.plan.ufInvalid = {1};
  net = TrellisNetwork(chain.plan);
  ASSERT_TRUE(util.SetInfo(net.get()));
  net->SetTileMissing(net->TileOfLink(2), true);
  TLinkRoutingData r;
  struct Row {
    bool verification;
    int32 uf;
    bool accepted;
  } rows[] = {{false, 0, true}, {false, 1, true}, {true, 0, false}, {true, 1, false}};
  for (const Row& row : rows) {
    net->SetUFVerification(row.verification);
    ASSERT_TRUE(net->ReadLinkRouteData(&r, net->UFLinkId(row.uf), nullptr));
    EXPECT_EQ(row.accepted, util.VerifyUFLink(r, true)) << row.verification << " " << row.uf;
  }
  net->SetTileMissing(net->TileOfLink(2), false);
  ASSERT_TRUE(net->ReadLinkRouteData(&r, net->UFLinkId(0), nullptr));
  EXPECT_TRUE(util.VerifyUFLink(r, true));
}

TEST_F(UFTest, TheCacheDecomposesEachUFLinkOnce) {
  CRoutingUFCache cache(net.get());
  ASSERT_TRUE(cache.Prepare(4));
  EXPECT_EQ(101u, cache.GetMapCapacity()) << "twice max(n, 50), prime";
  const CRoutingUFCache::TRange* first = cache.GetComponents(Dir(3, true), UFDir(0, true));
  ASSERT_NE(nullptr, first);
  const SEdgeDirID* begin = first->begin;
  EXPECT_EQ((std::vector<int32>{1, 2, -3}), Signed(first->begin, first->end));
  const int32 reads = net->Calls();
  const CRoutingUFCache::TRange* again = cache.GetComponents(Dir(3, true), UFDir(0, true));
  ASSERT_NE(nullptr, again);
  EXPECT_EQ(begin, again->begin) << "the same range of the store";
  EXPECT_EQ(reads, net->Calls()) << "a hit reads nothing";
  EXPECT_EQ(1u, cache.GetHits());
  EXPECT_EQ(1u, cache.GetMisses());
  EXPECT_EQ(50u, cache.GetHitPercent());
  EXPECT_EQ(500 * sizeof(SEdgeDirID) + 16 * 101, cache.GetMemory());
  // A failed decomposition gives its slot back and is asked again next time.
  EXPECT_EQ(nullptr, cache.GetComponents(Dir(3, true), UFDir(0, false)));
  EXPECT_EQ(nullptr, cache.GetComponents(Dir(3, true), UFDir(0, false)));
  EXPECT_EQ(1u, cache.GetMisses());
  ASSERT_NE(nullptr, cache.GetComponents(Dir(4, false), UFDir(0, false)));
  EXPECT_EQ(2u, cache.GetMisses());
  EXPECT_EQ(1u, cache.GetHits());
}

TEST_F(UFTest, AFullCacheMapStillHandsOutDecompositions) {
  CRoutingUFCache cache(net.get());  // three slots, load 0.9, not prepared
  for (int i = 0; i < 6; ++i) {
    const CRoutingUFCache::TRange* r = cache.GetComponents(Dir(3, true), UFDir(0, true));
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(3u, r->size());
    const CRoutingUFCache::TRange* s = cache.GetComponents(SEdgeDirID(), UFDir(1, i % 2 == 0));
    ASSERT_NE(nullptr, s) << i;
    EXPECT_EQ(1u, s->size());
    const CRoutingUFCache::TRange* t = cache.GetComponents(Dir(4, false), UFDir(0, false));
    ASSERT_NE(nullptr, t);
    EXPECT_EQ((std::vector<int32>{3, -2, -1}), Signed(t->begin, t->end));
  }
  // Three keys fill the map; the fourth (UF link 1 driven against) is
  // decomposed each time and counted neither as hit nor as miss.
  EXPECT_EQ(3u, cache.GetMisses());
  EXPECT_EQ(12u, cache.GetHits());
  EXPECT_EQ(80u, cache.GetHitPercent());
}

}  // namespace
}  // namespace trellis_test

namespace trellis_test {
namespace {

using routing_test::DrivingOrder;

// A road of nodes 0-5 (links 0-4, 400 m, 100 km/h), UF link 0 = links 1-3
// (nodes 1 -> 4) at 120 km/h, so a route over it is cheaper than over its
// components; a slow bypass 1 -> 6 -> 4 (links 5, 6, 30 km/h) in another
// tile; start link 7 into node 0, destination link 8 out of node 5.
TownPlan Motorway() {
  TownPlan plan;
  for (int i = 0; i < 6; ++i) plan.AddNode(1000.0 + 400.0 * i, 500);
  const int32 bypass = plan.AddNode(1800, 1500);
  const int32 in = plan.AddNode(900, 500), out = plan.AddNode(3100, 500);
  for (int i = 0; i < 5; ++i) plan.AddLink(i, i + 1);
  plan.AddLink(1, bypass);
  plan.AddLink(bypass, 4);
  plan.AddLink(in, 0);
  plan.AddLink(5, out);
  for (TownLink& l : plan.links) l.speedAlong = l.speedAgainst = 100;
  plan.links[5].speedAlong = plan.links[5].speedAgainst = 30;
  plan.links[6].speedAlong = plan.links[6].speedAgainst = 30;
  plan.links[2].tile = 1;  // the middle component alone in its tile
  plan.ufLinks = {{1, 2, 3}};
  return plan;
}

class UFRouteTest : public TrellisTest {
 protected:
  RoadNetworkDouble* Network(const TownPlan& plan) {
    net = Install(TrellisNetwork(plan), kMapId);
    net->SetUpperLevelCount(1);
    net->EditUFRecord(0).nSpeedAlong = net->EditUFRecord(0).nSpeedAgainst = 120;
    return net;
  }
  CRoutingEngine* Engine() {
    CRoutingEngine* e = BoundEngine(kMapId);
    e->SetRouteType(0, 0);
    return e;
  }
  RoadNetworkDouble* net = nullptr;
};

TEST_F(UFRouteTest, BothSearchesClimbAndMeetOnTheUFLink) {
  TownPlan plan = Motorway();
  Network(plan);
  const TrellisCosts c{plan, *net};
  for (bool reverse : {false, true}) {
    SCOPED_TRACE(reverse ? "driven against the stored order" : "driven along");
    // Against: the same road, start and destination swapped.
    TWayPoint s = TrellisWaypoint(*net, reverse ? 8 : 7, 0.5, 1), t = TrellisWaypoint(*net, reverse ? 7 : 8, 0.5, 2);
    CRoutingDijkstra d;
    info.nError.store(eRoutingOk);
    ASSERT_TRUE(Search(d, net, s, t)) << info.nError.load();
    EXPECT_GE(d.GetUFClimbs(), 2u);
    tq7std::deque<SPathEdgeInf> edges;
    ASSERT_TRUE(d.GetRouteEdges(true, edges));
    const std::vector<int32> want = reverse ? std::vector<int32>{-9, -5, -1000, -1, -8}
                                            : std::vector<int32>{8, 1, 1000, 5, 9};
    std::vector<int32> got;
    for (uint32 i = 0; i < edges.size(); ++i)
      got.push_back(net->IsUpperLevelTile(edges[i].nTileId)
                        ? ((edges[i].nLink & 0x80000000u) ? 1000 : -1000)
                        : (net->LinkIndex(edges[i].nTileId, edges[i].nLink & 0x7FFFFFFFu) + 1) *
                              ((edges[i].nLink & 0x80000000u) ? 1 : -1));
    EXPECT_EQ(want, got);
    // Priced as the plain search prices the detailed route, with the UF
    // link's own cost in place of its components'.
    const uint32 uf = uint32(double(int32(net->UFRecord(0).nLength * 16)) / (120.0 / 3.6));
    const int64 expected = c.Partial(s, reverse ? 8 : 7, !reverse, true) + c.Full(reverse ? 4 : 0, !reverse) + uf +
                           c.Full(reverse ? 0 : 4, !reverse) + c.Partial(t, reverse ? 7 : 8, !reverse, false);
    EXPECT_EQ(expected, int64(d.GetBestTotal()));
    EXPECT_LT(d.GetBestTotal(), uint32(OracleCost(c, s, reverse ? 8 : 7, t, reverse ? 7 : 8)));
    // The path links list the components in driving order.
    CPathLinkArray links;
    CConLinkInfoArray infos;
    CRoutingPathArrayGen gen;
    uint32 length = 0;
    gen.Init(&s, &t, &prefs, 0, 0, &info, net, 0);
    ASSERT_TRUE(gen.GenPathLinkArray(edges, links, infos, length));
    EXPECT_EQ(reverse ? (std::vector<int32>{8, 4, 3, 2, 1, 0, 7}) : (std::vector<int32>{7, 0, 1, 2, 3, 4, 8}),
              DrivingOrder(*net, links));
  }
}

TEST_F(UFRouteTest, PedestriansAndUncheckedLegsKeepToTheDetailedNetwork) {
  TownPlan plan = Motorway();
  Network(plan);
  TWayPoint s = TrellisWaypoint(*net, 7, 0.5, 1), t = TrellisWaypoint(*net, 8, 0.5, 2);
  CRoutingDijkstra walk;
  ASSERT_TRUE(Search(walk, net, s, t, 2));
  EXPECT_EQ(0u, walk.GetUFClimbs());
  // Without a map level above, no UF link is settled.
  net->SetUpperLevelCount(0);
  CRoutingDijkstra d;
  info.nError.store(eRoutingOk);
  ASSERT_TRUE(Search(d, net, s, t));
  tq7std::deque<SPathEdgeInf> edges;
  ASSERT_TRUE(d.GetRouteEdges(true, edges));
  for (uint32 i = 0; i < edges.size(); ++i) EXPECT_FALSE(net->IsUpperLevelTile(edges[i].nTileId));
}

TEST_F(UFRouteTest, AnUndecomposableUFLinkIsRetriedWithVerificationAndAvoided) {
  TownPlan plan = Motorway();
  Network(plan);
  net->SetTileMissing(net->TileOfLink(2), true);
  CRoutingEngine* e = Engine();
  TWayPoint s = TrellisWaypoint(*net, 7, 0.5, 1), t = TrellisWaypoint(*net, 8, 0.5, 2);
  // With missing tiles failing the leg, the first attempt ends as soon as
  // the search meets the missing component (15). Otherwise the unchecked
  // attempt climbs onto the UF link and cannot decompose it (10); the
  // checked attempt rejects the UF link and takes the bypass.
  for (uint8 missingFails : {1, 0}) {
    SCOPED_TRACE(int(missingFails));
    log->lines.clear();
    net->SetUFVerification(false);
    e->GetRoutePreferences()->bMissingTileFails = missingFails;
    e->SetError(eRoutingOk);
    CPathLinkArray& out = e->GetPathLinkArray();
    out.clear();
    const int retried = missingFails ? 0 : 1;
    EXPECT_EQ(missingFails == 0, e->DoSearchPath_Trellis(0, out, &s, &t));
    EXPECT_EQ(retried, log->Count("Trellis Routing : UF Link Decomposition failed"));
    EXPECT_EQ(retried, log->Count("Trellis Routing : Could Not expand UF Links"));
    EXPECT_EQ(retried,
              log->Count("Trellis Routing : Path finding failed because of unckecked UF - retying with UF check"));
    EXPECT_EQ(retried == 1, net->UFVerification());
    if (missingFails) {
      EXPECT_EQ(uint32(eRoutingTileMissing), e->GetError());
    } else {
      EXPECT_EQ((std::vector<int32>{7, 0, 5, 6, 4, 8}), DrivingOrder(*net, out)) << "round the missing tile";
    }
  }
}

TEST_F(UFRouteTest, TheRoutesOfALegShareTheCache) {
  TownPlan plan = Motorway();
  Network(plan);
  CRoutingEngine* e = Engine();
  TWayPoint s = TrellisWaypoint(*net, 7, 0.5, 1), t = TrellisWaypoint(*net, 8, 0.5, 2);
  CPathLinkArray& out = e->GetPathLinkArray();
  ASSERT_TRUE(e->DoSearchPath_Trellis(0, out, &s, &t)) << e->GetError();
  EXPECT_EQ((std::vector<int32>{7, 0, 1, 2, 3, 4, 8}), DrivingOrder(*net, out));
  EXPECT_EQ(1, log->Count("UFcache hit 0% & mem 0, tries: 0")) << "no cache without alternatives";
  // With alternatives wanted the leg prepares one cache for its routes:
  // 50 UF links at least, a 101-slot map and ten components per link.
  e->SetAlternativeCount(1);
  out.clear();
  ASSERT_TRUE(e->DoSearchPath_Trellis(0, out, &s, &t)) << e->GetError();
  EXPECT_EQ((std::vector<int32>{7, 0, 1, 2, 3, 4, 8}), DrivingOrder(*net, out));
  EXPECT_EQ(1, log->Count("UFcache hit 0% & mem 5616, tries: "));
}

// A road of nodes 0-7 (links 0-6, 400 m, 100 km/h), start link 7 into
// node 0 and destination link 8 out of node 7, and a detour 3 -> X -> 6
// (links 9, 10, 1721 m). UF links at 120 km/h: 0 = links 1-2 (nodes 1 -> 3),
// 1 = links 3-5 (nodes 3 -> 6), 2 = the detour. The forward search climbs
// onto UF link 0 and goes on over UF links 1 and 2; the backward search
// climbs onto both at node 6: the best route and the alternative meet on
// different UF links and both drive UF link 0.
TownPlan ThreeUFLinks() {
  TownPlan plan;
  for (int i = 0; i < 8; ++i) plan.AddNode(1000.0 + 400.0 * i, 500);
  const int32 in = plan.AddNode(900, 500), out = plan.AddNode(4000, 500), x = plan.AddNode(2600, 1100);
  for (int i = 0; i < 7; ++i) plan.AddLink(i, i + 1);
  plan.AddLink(in, 0);
  plan.AddLink(7, out);
  plan.AddLink(3, x);
  plan.AddLink(x, 6);
  for (TownLink& l : plan.links) l.speedAlong = l.speedAgainst = 100;
  plan.ufLinks = {{1, 2}, {3, 4, 5}, {9, 10}};
  return plan;
}

TEST_F(UFRouteTest, AlternativesThroughOneUFLinkDecomposeItOnce) {
  TownPlan plan = ThreeUFLinks();
  Network(plan);
  for (int32 uf : {1, 2}) net->EditUFRecord(uf).nSpeedAlong = net->EditUFRecord(uf).nSpeedAgainst = 120;
  CRoutingEngine* e = Engine();
  CRoutingEngine* alt[2] = {NewEngine(), NewEngine()};
  ASSERT_TRUE(e->AddAlternativeRoute(alt[0], 11));
  ASSERT_TRUE(e->AddAlternativeRoute(alt[1], 12));
  e->SetAlternativeCount(2);
  TWayPoint s = TrellisWaypoint(*net, 7, 0.5, 1), t = TrellisWaypoint(*net, 8, 0.5, 2);
  ASSERT_TRUE(e->DoSearchPath_Trellis(0, e->GetPathLinkArray(), &s, &t)) << e->GetError();
  EXPECT_EQ((std::vector<int32>{7, 0, 1, 2, 3, 4, 5, 6, 8}), DrivingOrder(*net, e->GetPathLinkArray()));
  ASSERT_EQ(1u, e->AltRouteCount());
  EXPECT_EQ((std::vector<int32>{7, 0, 1, 2, 9, 10, 6, 8}), DrivingOrder(*net, alt[0]->GetPathLinkArray()));
  // UF links 0 and 1 decomposed for the best route (misses); UF link 0
  // found again for the alternative (a hit), UF link 2 a miss: one hit in
  // four lookups.
  EXPECT_EQ(1, log->Count("UFcache hit 25% & mem ")) << "the alternative finds UF link 0 in the cache";
  EXPECT_FALSE(DrawAlternatives(*net, "trellis_alternatives_uf", {&e->GetPathLinkArray(), &alt[0]->GetPathLinkArray()},
                                {{s.m_vLocalPos, s.m_vMatchPos}, {t.m_vLocalPos, t.m_vMatchPos}})
                   .empty());
}

}  // namespace
}  // namespace trellis_test
