// One leg's search and tracing on small networks, path segment building
// on a traced route, and the comparison of alternative routes.
#include <cstddef>
#include <cstdlib>
#include <map>

#include "Routing/routing_fixture.h"
#include "Routing/search_fixture.h"
#include "support/heap_calls.h"

namespace routing_test {
namespace {

// A heap without room for a block of path segments (the memory manager's
// request: the block and its size prefix); every other request is served.
void* NoSegmentBlock(size_t bytes) {
  if (bytes == CPathSegmentArray::block_bytes() + alignof(std::max_align_t)) return nullptr;
  return std::malloc(bytes);
}

class LegTest : public RoutingTest {
 protected:
  CRoutingEngine* EngineOn(const TownPlan& plan, uint32 routeType = 1, uint32 mapId = kMapId) {
    net = Install(BuildNetwork(plan), mapId);
    CRoutingEngine* e = BoundEngine(mapId);
    e->SetRouteType(routeType, 0);
    C3DFile::GetSearchBuffer(e->GetMapId())->InitBuffer(CAlgorithmsBuffer::EBUF_MAIN, 2000000, false);
    return e;
  }
  bool Search(CRoutingEngine* e, TWayPoint& w1, TWayPoint& w2) {
    return e->DoSearchPath_Original(0, e->GetPathLinkArray(), &w1, &w2);
  }
  std::vector<int32> Driving(CRoutingEngine* e) { return DrivingOrder(*net, e->GetPathLinkArray()); }
  // A straight street of n links 100 m long, west to east.
  static TownPlan Street(int32 n) {
    TownPlan s;
    s.tileWidth = 1 << 20;
    for (int32 i = 0; i <= n; ++i) s.AddNode(100.0 * i, 0);
    for (int32 i = 0; i < n; ++i) s.AddLink(i, i + 1);
    return s;
  }
  RoadNetworkDouble* net = nullptr;
};

TEST_F(LegTest, AdjacentWaypointLinksGiveTheTwoLinks) {
  CRoutingEngine* e = EngineOn(Street(2));
  TWayPoint w1 = WaypointOn(*net, 0, 0.25, 0), w2 = WaypointOn(*net, 1, 0.5, 1);
  ASSERT_TRUE(Search(e, w1, w2));
  EXPECT_EQ((std::vector<int32>{0, 1}), Driving(e));
  // Driven along the street: no direction bit; the start link's exit node
  // has only the destination link, so no connected-link entries.
  EXPECT_EQ(0, e->GetPathLinkArray()[0].m_nLinkFlags & 0x0002);
  EXPECT_EQ(0, e->GetPathLinkArray()[1].m_nNumConLinks);
  // Against the street: from the second link back to the first.
  e->GetPathLinkArray().clear();
  ASSERT_TRUE(Search(e, w2, w1));
  EXPECT_EQ((std::vector<int32>{1, 0}), Driving(e));
  EXPECT_EQ(0x0002, e->GetPathLinkArray()[0].m_nLinkFlags & 0x0002);
  // Both on one link, the destination ahead: the link twice.
  e->GetPathLinkArray().clear();
  TWayPoint a = WaypointOn(*net, 1, 0.2, 0), b = WaypointOn(*net, 1, 0.7, 1);
  ASSERT_TRUE(Search(e, a, b));
  EXPECT_EQ((std::vector<int32>{1, 1}), Driving(e));
}

// The start street's neighbours do not allow through traffic: the first
// seeding with the start direction rule finds nothing and is repeated
// without it, which the route info tells. The through-traffic rule still
// holds the search back; the relaxed retry of a run lets it through.
TEST_F(LegTest, StartAmongNoThroughStreetsDropsTheStartDirection) {
  TownPlan s = Street(4);
  for (int32 i : {0, 2}) s.links[size_t(i)].routeAttributes &= uint16(~eRouteAttrThroughTraffic);
  CRoutingEngine* e = EngineOn(s);
  TWayPoint w1 = WaypointOn(*net, 1, 0.5, 0), w2 = WaypointOn(*net, 3, 0.5, 1);
  EXPECT_FALSE(Search(e, w1, w2));
  EXPECT_EQ(1u, e->GetError());
  EXPECT_EQ(1, e->GetRoutingInfo().bBothDirections);
  // The run's search of the leg retries with relaxed rules after code 1.
  TWayPoint* from = &w1;
  TWayPoint* to = &w2;
  ASSERT_TRUE(e->Execute_DoMultiSearchPath(0, e->GetPathLinkArray(), from, to)) << e->GetError();
  EXPECT_EQ((std::vector<int32>{1, 2, 3}), Driving(e));
  // The no-through link is marked on the route.
  EXPECT_EQ(0x0020, e->GetPathLinkArray()[1].m_nLinkFlags & 0x0020);
}

TEST_F(LegTest, FailuresOfTheSearch) {
  TownPlan s = Street(3);
  int32 island = s.AddNode(0, 500);
  int32 islandEnd = s.AddNode(100, 500);
  s.AddLink(island, islandEnd);  // link 3: not connected
  s.links[1].tile = 1;
  CRoutingEngine* e = EngineOn(s);
  TWayPoint w1 = WaypointOn(*net, 0, 0.5, 0), w2 = WaypointOn(*net, 2, 0.5, 1);
  // Cancelled.
  e->GetRoutingInfo().bUserExit.store(1);
  EXPECT_FALSE(Search(e, w1, w2));
  EXPECT_EQ(5u, e->GetError());
  EXPECT_EQ(1, log->Count("User exit"));
  e->GetRoutingInfo().bUserExit.store(0);
  // An unreachable destination: the backward queue is empty from the start.
  TWayPoint w3 = WaypointOn(*net, 3, 0.5, 1);
  EXPECT_FALSE(Search(e, w1, w3));
  EXPECT_EQ(1u, e->GetError()) << "equal address texts";
  EXPECT_EQ(1, log->Count("Links priority que empty! pq1 (0), pq2 (-1)"));
  w3.SetText(9, tq7PWString(u"Elsewhere"));
  EXPECT_FALSE(Search(e, w1, w3));
  EXPECT_EQ(15u, e->GetError());
  // The same texts in both waypoints' own strings are equal too.
  w1.SetText(9, tq7PWString(u"Elsewhere"));
  EXPECT_FALSE(Search(e, w1, w3));
  EXPECT_EQ(1u, e->GetError()) << "equal address texts";
  w1.SetText(9, tq7PWString());
  // The middle link's tile is missing: with the flag the search fails, without it the link is skipped.
  net->SetTileMissing(net->TileOfLink(1), true);
  EXPECT_FALSE(Search(e, w1, w2));
  EXPECT_EQ(1, log->Count("Tile missing (" + std::to_string(int32(net->TileOfLink(1))) +
                          ") to complete route calculation"));
  e->SetMissingTileFlag(false);
  EXPECT_FALSE(Search(e, w1, w2));
  EXPECT_TRUE(e->IsTileMissing());
}

// 62 streets meet at one node: 61 connected links beside the path link; 60 are kept.
TEST_F(LegTest, AJunctionKeepsSixtyConnectedLinks) {
  TownPlan s;
  s.tileWidth = 1 << 20;
  int32 hub = s.AddNode(0, 0);
  for (int32 i = 0; i < 62; ++i) {
    double a = 2 * 3.14159265358979 * i / 62;
    s.AddLink(hub, s.AddNode(300 * std::cos(a), 300 * std::sin(a)));
  }
  CRoutingEngine* e = EngineOn(s);
  TWayPoint w1 = WaypointOn(*net, 0, 0.5, 0), w2 = WaypointOn(*net, 31, 0.5, 1);
  ASSERT_TRUE(Search(e, w1, w2));
  CPathLinkArray& arr = e->GetPathLinkArray();
  ASSERT_EQ(2u, arr.size());
  EXPECT_EQ(60, arr[1].m_nNumConLinks);
  EXPECT_EQ(60u, e->GetConLinkInfoArray().size());
  EXPECT_EQ(1, log->Count("nNumConLinks <= kMAX_CONNECTED_LINKS"));
}

// Restrictions beyond one turn, on a street of five links (0, 1, 2 to the
// east, 6 beyond) with a detour 3-4-5 from the end of 0 to the start of 2.
// A ban stored only on the entered link, a ban of a manoeuvre of several
// links, and the same manoeuvre entered elsewhere, which stays allowed.
TEST_F(LegTest, RestrictionsReachingBehindTheTurn) {
  struct Rule {
    int32 on;        // link carrying the entry, -1 none
    uint16 flags;
    int32 target;    // the named link
    int32 first;     // first link of a manoeuvre, -1 none
    int32 chain;     // links from the first link to the one carrying the entry
  };
  struct Case {
    const char* what;
    std::vector<Rule> rules;
    int32 start, dest;
    std::vector<int32> route;
  };
  const uint16 car = eRestrClassCar | eRestrClassSecondVehicle;
  const uint16 leave = eRestrLeaving | car, enter = eRestrEntering | car;
  const Case cases[] = {
      {"no rule", {{-1, 0, 0, -1, 0}}, 0, 2, {0, 1, 2}},
      {"turn 0-1 banned on 1 only", {{1, enter, 0, -1, 0}}, 0, 2, {0, 3, 4, 5, 2}},
      {"turn 1-2 banned on 2 only, 2 the destination", {{2, enter, 1, -1, 0}}, 0, 2, {0, 3, 4, 5, 2}},
      {"turn 1-2 banned on 1, the backward search behind it", {{1, leave, 2, -1, 0}}, 0, 6, {0, 3, 4, 5, 2, 6}},
      {"0-1-2 banned on 1 as leaving", {{1, leave | eRestrMultiLink, 2, 0, 2}}, 0, 2, {0, 3, 4, 5, 2}},
      {"0-1-2 banned on 1 as entering", {{1, enter | eRestrMultiLink, 0, 2, 2}}, 0, 2, {0, 3, 4, 5, 2}},
      {"3-1-2 is not 0-1-2", {{1, leave | eRestrMultiLink, 2, 0, 2}}, 3, 2, {3, 1, 2}},
      {"0-1-2-6 banned on 2", {{2, leave | eRestrMultiLink, 6, 0, 3}}, 0, 6, {0, 3, 4, 5, 2, 6}},
      {"3-1-2-6 is not 0-1-2-6", {{2, leave | eRestrMultiLink, 6, 0, 3}}, 3, 6, {3, 1, 2, 6}},
      {"0-1-2 banned for pedestrians", {{1, eRestrLeaving | eRestrClassPedestrian | eRestrMultiLink, 2, 0, 2}}, 0, 2,
       {0, 1, 2}},
      {"a pedestrian ban of 1-2 does not hide the car ban of 0-1 on 1",
       {{1, eRestrLeaving | eRestrClassPedestrian, 2, -1, 0}, {1, enter, 0, -1, 0}}, 0, 2, {0, 3, 4, 5, 2}},
  };
  uint32 mapId = kMapId;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TownPlan s = Street(3);
    const int32 d = s.AddNode(400, 0), e1 = s.AddNode(100, 100), f1 = s.AddNode(200, 100);
    s.AddLink(1, e1);   // 3
    s.AddLink(e1, f1);  // 4
    s.AddLink(f1, 2);   // 5
    s.AddLink(3, d);    // 6
    for (const Rule& r : c.rules) {
      if (r.on < 0) continue;
      TRestrictionEntry entry;
      entry.wFlags = uint16(r.flags | (r.chain << 12));
      s.links[size_t(r.on)].restrictions.push_back(entry);
      s.links[size_t(r.on)].turnTo.push_back(r.target);
    }
    CRoutingEngine* e = EngineOn(s, 1, ++mapId);
    std::map<int32, size_t> entryOf;
    for (const Rule& r : c.rules) {
      if (r.on < 0) continue;
      TRestrictionEntry& entry = net->EditRouteRecord(r.on).arrRestrictions[entryOf[r.on]++];
      if (r.first < 0) continue;
      entry.dwWord2 = uint32(net->RouteOffset(r.first));
      entry.dwWord3 = net->TileOfLink(r.first);
    }
    TWayPoint w1 = WaypointOn(*net, c.start, 0.5, 0), w2 = WaypointOn(*net, c.dest, 0.5, 1);
    ASSERT_TRUE(Search(e, w1, w2)) << e->GetError();
    EXPECT_EQ(c.route, Driving(e));
  }
}

// The start street is one-way towards the junction and the turn into the
// destination street is banned, so the route has to turn round: by a
// turning loop of two short one-way links at the far end of the next
// street, or by a block. The loop would take the next street again from its
// other end; such a second entry through short one-way links leaving it is
// refused, and the route goes round the block.
TEST_F(LegTest, NoTurningRoundThroughAShortOneWayLoop) {
  TownPlan s;
  s.tileWidth = 1 << 20;
  const int32 w = s.AddNode(-100, 0), a = s.AddNode(0, 0), x = s.AddNode(100, 0), z = s.AddNode(130, 0);
  const int32 p = s.AddNode(100, -100), q = s.AddNode(0, -100);
  s.AddLink(w, a).oneWay = 1;  // 0: start street
  s.AddLink(a, x);             // 1: the next street
  s.AddLink(x, z).oneWay = 1;  // 2, 3: the loop
  TownLink& back = s.AddLink(z, x);
  back.oneWay = 1;
  back.via.push_back(roadnet_test::TownPoint{115, 10});
  s.AddLink(a, q);  // 4: destination street
  s.AddLink(x, p);  // 5, 6: the block
  s.AddLink(p, q);
  BanTurn(s, 0, 4);
  // The loop's last link carries an entry of its own (pedestrians only).
  TRestrictionEntry walk;
  walk.wFlags = eRestrLeaving | eRestrClassPedestrian;
  s.links[3].restrictions.push_back(walk);
  s.links[3].turnTo.push_back(5);
  CRoutingEngine* e = EngineOn(s);
  TWayPoint w1 = WaypointOn(*net, 0, 0.5, 0), w2 = WaypointOn(*net, 4, 0.5, 1);
  ASSERT_TRUE(Search(e, w1, w2)) << e->GetError();
  EXPECT_EQ((std::vector<int32>{0, 1, 5, 6, 4}), Driving(e));
}

// Corner to corner on a 130 x 130 grid (33,540 links): each side stops
// expanding side streets (layer 3) after 7,500 of them, so on a grid of side
// streets only the two searches never meet (no route), while with a main
// road every tenth street they meet on the main roads, the route at most
// 3 % longer than the optimum.
TEST_F(LegTest, SideStreetsAreLeftAfterSevenThousandFiveHundredLinks) {
  for (bool mainRoads : {false, true}) {
    SCOPED_TRACE(mainRoads ? "with main roads" : "side streets only");
    TownPlan plan = mainRoads ? MainRoadGrid(130) : MakeGrid(3, 130, 130, 100.0, 0.0, 0.0);
    CRoutingEngine* e = EngineOn(plan, 1, mainRoads ? 31 : 30);
    C3DFile::GetSearchBuffer(e->GetMapId())->InitBuffer(CAlgorithmsBuffer::EBUF_MAIN, 10485760, false);
    const int32 a = 0, b = net->LinkCount() - 1;
    TWayPoint w1 = WaypointOn(*net, a, 0.5, 0), w2 = WaypointOn(*net, b, 0.5, 1);
    const bool found = Search(e, w1, w2);
    StateGraph graph(*net);
    std::vector<std::pair<int32, int64>> fwd, bwd;
    graph.Seeds(a, b, fwd, bwd);
    const int64 optimum = graph.Bidirectional(fwd, bwd);
    ASSERT_GT(optimum, 0);
    if (!mainRoads) {
      EXPECT_FALSE(found);
      EXPECT_EQ(1u, e->GetError());
      continue;
    }
    ASSERT_TRUE(found) << e->GetError();
    std::vector<int32> route = Driving(e);
    int64 length = graph.Length(a) / 2 + graph.Length(b) / 2;
    for (size_t i = 1; i + 1 < route.size(); ++i) length += graph.Length(route[i]);
    EXPECT_GE(length, optimum);
    EXPECT_LE(length, optimum * 103 / 100);
  }
}

// A second leg traced into an array that holds the first goes in front of it.
TEST_F(LegTest, ASecondLegLandsInFrontOfTheFirst) {
  CRoutingEngine* e = EngineOn(Street(4));
  TWayPoint w0 = WaypointOn(*net, 0, 0.5, 0), w1 = WaypointOn(*net, 2, 0.5, 1), w2 = WaypointOn(*net, 3, 0.5, 2);
  ASSERT_TRUE(Search(e, w0, w1));
  ASSERT_TRUE(e->DoSearchPath_Original(1, e->GetPathLinkArray(), &w1, &w2));
  EXPECT_EQ((std::vector<int32>{0, 1, 2, 2, 3}), Driving(e));
  CPathLinkArray& arr = e->GetPathLinkArray();
  EXPECT_EQ(2, arr[0].m_nWayPointNum);
  EXPECT_EQ(1, arr[1].m_nWayPointNum);
  EXPECT_EQ(1, arr[2].m_nWayPointNum);
  EXPECT_EQ(0, arr[4].m_nWayPointNum);
}

// A 60 km motorway line in the fastest type is a long route: its limits
// apply, and without upper-level links the density test sends the search
// to a second pass as a normal route, which keeps its result.
TEST_F(LegTest, ALongRouteIsSearchedAgainAsANormalRoute) {
  TownPlan s;
  s.tileWidth = 1 << 24;
  for (int32 i = 0; i <= 60; ++i) s.AddNode(1000.0 * i, 0);
  for (int32 i = 0; i < 60; ++i) {
    TownLink& l = s.AddLink(i, i + 1);
    l.layer = 0;
    l.speedClass = 0;
  }
  CRoutingEngine* e = EngineOn(s, 0);
  TWayPoint w1 = WaypointOn(*net, 0, 0.5, 0), w2 = WaypointOn(*net, 59, 0.5, 1);
  ASSERT_GT(net->GetWGS84()->GetFlatDistM(w1.m_vLocalPos, w2.m_vLocalPos), 50000.0);
  ASSERT_TRUE(Search(e, w1, w2)) << e->GetError();
  EXPECT_EQ(60u, e->GetPathLinkArray().size());
  EXPECT_EQ(80, e->GetProgressRecord()->nPass1Share) << "the second pass ran";
  EXPECT_EQ(10, e->GetProgressRecord()->nPass2Share);
  // The shortest type is never long: one pass.
  CRoutingEngine* f = BoundEngine();
  f->SetRouteType(1, 0);
  C3DFile::GetSearchBuffer(f->GetMapId())->InitBuffer(CAlgorithmsBuffer::EBUF_MAIN, 2000000, false);
  f->GetProgressRecord()->nPass1Share = 60;
  ASSERT_TRUE(f->DoSearchPath_Original(0, f->GetPathLinkArray(), &w1, &w2));
  EXPECT_EQ(60, f->GetProgressRecord()->nPass1Share);
}

// On foot every layer is expanded: a search that pops more than 15000
// links of the minor layers on one side gives up (two separate 90 x 90
// grids, so that neither side finds the other).
TEST_F(LegTest, APedestrianSearchGivesUpAfterFifteenThousandMinorLinks) {
  TownPlan a = MakeGrid(3, 90, 90, 50.0, 0.0, 0.0, 1.0, 3), b = MakeGrid(4, 90, 90, 50.0, 0.0, 0.0, 1.0, 3);
  const int32 offset = int32(a.nodes.size());
  for (const auto& n : b.nodes) a.AddNode(n.at.x, n.at.y + 10000);
  for (const TownLink& l : b.links) {
    TownLink copy = l;
    copy.from += offset;
    copy.to += offset;
    a.links.push_back(copy);
  }
  const int32 bFirst = int32(a.links.size() - b.links.size());
  CRoutingEngine* e = EngineOn(a, 1);
  e->SetRouteType(1, 2);
  TWayPoint w1 = WaypointOn(*net, 0, 0.5, 0), w2 = WaypointOn(*net, bFirst, 0.5, 1);
  EXPECT_FALSE(Search(e, w1, w2));
  EXPECT_EQ(6u, e->GetError());
}

class SegmentTest : public LegTest {
 protected:
  CRoutingEngine* Routed(int32 links, double t0, double t1) {
    CRoutingEngine* e = EngineOn(Street(links));
    e->GetWaypoints()->InsertWaypoint(Waypoint(net->ToMap(net->NodeLocal(0))), 0, true);
    e->GetWaypoints()->InsertWaypoint(Waypoint(net->ToMap(net->NodeLocal(links))), 1, true);
    w1 = WaypointOn(*net, 0, t0, 0);
    w2 = WaypointOn(*net, links - 1, t1, 1);
    *e->GetWaypoints()->GetWaypoint(0) = w1;
    *e->GetWaypoints()->GetWaypoint(1) = w2;
    EXPECT_TRUE(Search(e, w1, w2));
    return e;
  }
  TWayPoint w1, w2;
};

TEST_F(SegmentTest, ProgressDistancesAndTimesOfAFourLinkRoute) {
  CRoutingEngine* e = Routed(4, 0.5, 0.5);
  LatchProgress progress;
  e->GetProgressRecord()->pListener = &progress;
  ASSERT_TRUE(e->BuildPathSegments(e->GetPathLinkArray(), e->GetPathSegmentArray()));
  EXPECT_EQ((std::vector<int32>{80, 85, 90, 95}), progress.values);
  CPathSegmentArray& segs = e->GetPathSegmentArray();
  ASSERT_EQ(2u, segs.size());
  // 50 + 100 + 100 + 50 m at class 5 on layer 2 (40 km/h).
  EXPECT_NEAR(300.0, double(segs[0].m_nDist), 1.0);
  EXPECT_EQ(segs[0].m_nDist, segs[1].m_nCumulateDist);
  EXPECT_EQ(0u, segs[1].m_nDist);
  CPathLinkArray& links = e->GetPathLinkArray();
  EXPECT_EQ(100u, links[3].m_nLinkDist) << "the departure link counts whole";
  EXPECT_NEAR(50.0, double(links[0].m_nLinkDist), 1.0) << "the arrival link up to the waypoint";
  // Every link from the leg start on leads to the arrival.
  EXPECT_EQ(1, links[3].m_nPathTurnID);
  EXPECT_EQ(1, links[0].m_nPathTurnID);
}

TEST_F(SegmentTest, EmptyRouteZeroLengthCancelAndAppendFailure) {
  CRoutingEngine* e = Routed(3, 0.5, 0.5);
  // No links: no segments; the rectangle holds the routable waypoints.
  CPathLinkArray none;
  CPathSegmentArray segs;
  ASSERT_TRUE(e->BuildPathSegments(none, segs));
  EXPECT_EQ(0u, segs.size());
  recti expected;
  for (int32 i = 0; i < 2; ++i) {
    expected.ExtendByPoint(e->GetWaypoints()->GetWaypoint(i)->m_vLocalPos);
    expected.ExtendByPoint(e->GetWaypoints()->GetWaypoint(i)->m_vMatchPos);
  }
  EXPECT_EQ(expected, e->GetRouteRect());
  // A zero-length link is logged once and counted as 1 m.
  e->GetPathLinkArray()[1].m_nLinkLength = 0;
  ASSERT_TRUE(e->BuildPathSegments(e->GetPathLinkArray(), segs));
  EXPECT_EQ(1, log->Count("BuildPathSegments(): Divide by 0!"));
  EXPECT_EQ(1, e->GetPathLinkArray()[1].m_nLinkLength);
  // Appending fails: code 7.
  // The store has room for one more segment; the heap has no block for the
  // segments after it.
  {
    CPathSegmentArray full;
    for (uint32 i = 0; i + 1 < CPathSegmentArray::kBlockElements; ++i) ASSERT_TRUE(full.push_back(TPathSegmentData()));
    wayline_test::ReplaceHeap(&NoSegmentBlock, nullptr);
    EXPECT_FALSE(e->BuildPathSegments(e->GetPathLinkArray(), full));
    wayline_test::ReplaceHeap(nullptr, nullptr);
    EXPECT_EQ(7u, e->GetError());
    EXPECT_EQ(1, log->Count("arrPathSegments.push_back() failed! STL allocation error!"));
    EXPECT_EQ(CPathSegmentArray::kBlockElements, full.size());
  }
  // Cancelled between links.
  segs.clear();
  e->GetRoutingInfo().bUserExit.store(1);
  EXPECT_FALSE(e->BuildPathSegments(e->GetPathLinkArray(), segs));
  EXPECT_EQ(5u, e->GetError());
}

// Path link arrays for the comparison, destination first: each link named by
// its offset, 100 m long, with the direction bit when negative.
CPathLinkArray Links(std::initializer_list<int32> offsets) {
  CPathLinkArray arr;
  for (int32 o : offsets) {
    TLinkPathData r;
    r.m_nLinkOffset = o < 0 ? -o : o;
    r.m_nTileID = 7;
    r.m_nLinkLength = 100;
    r.m_nLinkFlags = o < 0 ? 0x0002 : 0;
    arr.push_back(r);
  }
  return arr;
}

TEST_F(LegTest, AlternativesMustDifferEnough) {
  CRoutingEngine* e = NewEngine();
  const CPathLinkArray best = Links({1, 2, 3, 4, 5, 6, 7, 8});
  struct Case {
    CPathLinkArray candidate;
    int32 threshold;
    bool differs;
    const char* what;
  } cases[] = {
      {Links({1, 2, 3, 4, 5, 6, 7, 8}), 100, false, "identical"},
      {Links({1, 2, 3, 40, 5, 6, 7, 8}), 300, false, "short middle detour"},
      {Links({1, 2, 30, 40, 50, 60, 7, 8}), 200, true, "long detour"},
      {Links({1, 2, 30, 5, 40, 50, 7, 8}), 300, false, "reuses a middle link in the same direction"},
      {Links({1, 2, 30, -5, 40, 50, 7, 8}), 300, true, "reuses it the other way"},
      {Links({}), 100, false, "empty"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.differs, e->ComparePathLinks(c.threshold, c.candidate, 800, best, nullptr, c.threshold)) << c.what;
}

}  // namespace
}  // namespace routing_test
