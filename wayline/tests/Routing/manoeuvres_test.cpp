// Manoeuvres of computed routes over the town: turns at the grid's
// junctions, side roads passed, the roundabout with its exit number in both
// traffic sides (the town's ring is driven clockwise, so its mirrored twin
// serves right-hand traffic), and the junction pictures of the segments.
#include "Routing/routing_fixture.h"
#include "SearchSys/src/Routing/Manoeuvres.h"
#include "SearchSys/src/Routing/JunctionWalks.h"

namespace routing_test {
namespace {

class ManoeuvresTest : public RoutingTest {
 protected:
  // The town, mirrored east to west when asked.
  void Build(bool mirrored) {
    town = roadnet_test::MakeTown();
    if (mirrored) {
      for (auto& node : town.plan.nodes) node.at.x = 4000 - node.at.x;
      for (auto& link : town.plan.links)
        for (auto& p : link.via) p.x = 4000 - p.x;
    }
    // Every network under a map id of its own.
    net = Install(BuildNetwork(town.plan), kMapId + ++m_builds);
    e = BoundEngine(kMapId + m_builds);
  }
  void Add(const vec2i& p) {
    ASSERT_TRUE(e->GetWaypoints()->InsertWaypoint(Waypoint(p), e->GetWaypoints()->GetCount(), true));
  }
  // Computes the route between two points (metres east and south of grid
  // nodes) and gives the segments' kinds.
  std::vector<uint32> Route(int c1, int r1, double east1, double south1, int c2, int r2, double east2,
                            double south2) {
    Add(net->MapNear(town.grid[c1][r1], east1, south1));
    Add(net->MapNear(town.grid[c2][r2], east2, south2));
    EXPECT_TRUE(e->StartRouteComputing(nullptr, false));
    while (e->HasThread()) tq7PThread::Sleep(1);
    EXPECT_EQ(0u, e->GetError());
    std::vector<uint32> kinds;
    CPathSegmentArray& segs = e->GetPathSegmentArray();
    for (uint32 s = 0; s < segs.size(); ++s) kinds.push_back(segs[s].m_nTurnID);
    return kinds;
  }
  // Installs a plan under a map id of its own and computes the route
  // between two points (metres east and south of nodes).
  void RouteOver(const TownPlan& p, int32 fromNode, double east1, double south1, int32 toNode, double east2,
                 double south2) {
    net = Install(BuildNetwork(p), kMapId + ++m_builds);
    e = BoundEngine(kMapId + m_builds);
    Add(net->MapNear(fromNode, east1, south1));
    Add(net->MapNear(toNode, east2, south2));
    ASSERT_TRUE(e->StartRouteComputing(nullptr, false));
    while (e->HasThread()) tq7PThread::Sleep(1);
    ASSERT_EQ(0u, e->GetError());
  }
  const TPathSegmentData& Seg(uint32 k) { return e->GetPathSegmentArray()[k]; }
  std::vector<std::vector<int32>> Items(uint32 k) {
    std::vector<std::vector<int32>> out;
    const CAbstractGeometryRecord& g = Seg(k).m_AbstractGeometry;
    for (uint32 i = 0; i < g.m_arrItems.size(); ++i) {
      const CAbstractGeometryItemRecord& v = g.m_arrItems[i];
      out.push_back({v.m_nItemKind, v.m_nFromClock, v.m_nToClock, v.m_nCount});
    }
    return out;
  }

  Town town;
  RoadNetworkDouble* net = nullptr;
  CRoutingEngine* e = nullptr;
  uint32 m_builds = 0;
};

struct TurnCase {
  const char* name;
  int c1, r1;
  double east1, south1;
  int c2, r2;
  double east2, south2;
  std::vector<uint32> kinds;
};

// Points 5 m beside the streets: the start lies right of its street in
// driving direction (a marker at 3), the destination left (at 9) or right.
TEST_F(ManoeuvresTest, GridTurnsGetTheirKinds) {
  const TurnCase cases[] = {
      {"right at a T junction", 0, 0, 100, 5, 1, 1, 5, 100, {eTurnStart, eTurnRight, eTurnWaypoint}},
      {"left at a crossing", 1, 3, 100, 5, 2, 1, 5, 100, {eTurnStart, eTurnLeft, eTurnWaypoint}},
      {"straight through two crossings", 0, 3, 50, 5, 2, 3, 150, 5, {eTurnStart, eTurnWaypoint}},
      {"right after a crossing", 0, 1, 50, 5, 2, 2, 5, 100, {eTurnStart, eTurnRight, eTurnWaypoint}},
  };
  for (const TurnCase& c : cases) {
    Build(false);
    EXPECT_EQ(c.kinds, Route(c.c1, c.r1, c.east1, c.south1, c.c2, c.r2, c.east2, c.south2)) << c.name;
    CPathSegmentArray& segs = e->GetPathSegmentArray();
    // Every segment runs to the next one.
    for (uint32 k = 0; k + 1 < segs.size(); ++k) {
      EXPECT_EQ(segs[k].m_nCumulateDist + segs[k].m_nDist, segs[k + 1].m_nCumulateDist) << c.name << k;
      EXPECT_EQ(segs[k].m_nCumulateTime + segs[k].m_nTime, segs[k + 1].m_nCumulateTime) << c.name << k;
    }
    if (c.kinds.size() == 3) {
      // The turn lies at the junction: the first point of the link after it.
      const TPathSegmentData& turn = Seg(1);
      const TLinkPathData& after = e->GetPathLinkArray()[uint32(turn.m_nLinkArrayID)];
      EXPECT_EQ(after.m_ptLinkFirstPoint.x, turn.m_ptLocalPos.x) << c.name;
      EXPECT_EQ(after.m_ptLinkFirstPoint.y, turn.m_ptLocalPos.y) << c.name;
      EXPECT_EQ(Str(turn.m_wszName), strings.Text(int32(c.kinds[1]))) << c.name;
    }
  }
}

TEST_F(ManoeuvresTest, SideRoadsPassedAreMarkedAndCountedUpToTheTurn) {
  Build(false);
  // East along the avenue across Mill Lane, right into Church Road.
  ASSERT_EQ((std::vector<uint32>{eTurnStart, eTurnRight, eTurnWaypoint}), Route(0, 1, 50, 5, 2, 2, 5, 100));
  CPathLinkArray& links = e->GetPathLinkArray();
  const int32 n = int32(links.size());
  ASSERT_EQ(4, n);
  auto index = [&](int32 i) { return net->LinkIndex(uint32(links[uint32(i)].m_nTileID), uint32(links[uint32(i)].m_nLinkOffset)); };
  ASSERT_EQ(town.avenueWest, index(3));
  ASSERT_EQ(town.avenueApproach, index(2));
  // Mill Lane crosses at 90 degrees on both sides of the approach.
  EXPECT_EQ(6, links[2].m_nSideRoadFlags1);
  EXPECT_EQ(6, links[2].m_nSideRoadFlags2);
  EXPECT_EQ(0, links[3].m_nSideRoadFlags1) << "the start link begins at no junction";
  // One road on the right lies between the start link and the turn.
  EXPECT_EQ(1, links[3].m_nSideRoadCounts);
  EXPECT_EQ(0, links[2].m_nSideRoadCounts);
  // The links up to the turn lead to it, the rest to the arrival.
  EXPECT_EQ(1, links[3].m_nPathTurnID);
  EXPECT_EQ(1, links[2].m_nPathTurnID);
  EXPECT_EQ(2, links[1].m_nPathTurnID);
  // The lane link and the turn's neighbours carry the manoeuvre mark; the
  // approach's third lane leads into Church Road, so the approach keeps its
  // lane mark, and the avenue before it (no lanes) has none.
  EXPECT_TRUE(links[2].m_nLinkFlags & 0x0010);
  EXPECT_TRUE(links[2].m_nLinkFlags & 0x2000);
  EXPECT_FALSE(links[3].m_nLinkFlags & 0x2000);
  EXPECT_TRUE(links[1].m_nLinkFlags & 0x0010);
}

struct RingCase {
  double east, south;  // destination from the south-east corner of Church Road
  int32 exit;
};

// From Church Road into the ring of the mirrored town, which is driven
// counter-clockwise; exits are counted on the outer side only.
TEST_F(ManoeuvresTest, TheRoundaboutEntryNamesTheExitToTake) {
  const RingCase cases[] = {
      {80, 232, 3},   // Quarry Road
      {-5, 320, 2},   // Harbour Road
      {-80, 235, 1},  // Mill Road
  };
  strings.Set(40, u"Take the %s exit");
  for (const RingCase& c : cases) {
    Build(true);
    const std::vector<uint32> kinds = Route(2, 2, 5, 100, 2, 3, c.east, c.south);
    ASSERT_EQ((std::vector<uint32>{eTurnStart, eTurnEnterRoundabout, eTurnLeaveRoundaboutRight, eTurnWaypoint}), kinds)
        << c.exit;
    EXPECT_EQ(c.exit, Seg(1).m_nRAExitNumber);
    EXPECT_EQ(u"Take the " + strings.Text(56 + c.exit) + u" exit", Str(Seg(1).m_wszName));
    EXPECT_EQ(-1, Seg(2).m_nRAExitNumber);
    // The entry's distance runs round the ring to the exit.
    EXPECT_GT(Seg(1).m_nDist, 30u * uint32(c.exit));
  }
}

// A road 40 degrees off a straight road marks the link after the junction
// as a side road close to the route (value 1), except where the junction is
// the first of a complex intersection (the link on has map flag 0x2000
// without 0x1000; with both it is neither entry nor inner link), whose
// link carries the turn mark.
TEST_F(ManoeuvresTest, ASideRoadCloseToTheRouteIsMarkedOutsideComplexIntersections) {
  for (uint16 flags : {0, 0x2000, 0x3000}) {
    SCOPED_TRACE(flags);
    const bool complex = flags == 0x2000;
    TownPlan p;
    const int32 south = p.AddNode(500, 1000), junction = p.AddNode(500, 500), north = p.AddNode(500, 0);
    p.AddLink(south, junction, u"Main Road");
    p.AddLink(junction, p.AddNode(500 - 419, 0), u"Side Road");
    roadnet_test::TownLink& on = p.AddLink(junction, north, u"Main Road");
    on.linkAttributes |= flags;
    RouteOver(p, south, 5, -100, north, 5, 100);
    ASSERT_EQ(2u, e->GetPathSegmentArray().size());
    CPathLinkArray& links = e->GetPathLinkArray();
    ASSERT_EQ(2u, links.size());
    EXPECT_EQ(complex ? 2 | 4 : 1 | 2 | 4, links[0].m_nSideRoadFlags2);
    EXPECT_EQ(0, links[0].m_nSideRoadFlags1);
    // The intersection's link carries the turn mark (drawn whole in the
    // turn arrow).
    EXPECT_EQ(complex, (links[0].m_nLinkFlags & ePathLinkTurnMark) != 0);
  }
}

// Straight on from a main road that bends away onto a lane: the route
// follows the lesser road, told as "follow the road" at the junction.
TEST_F(ManoeuvresTest, StraightOnToALesserRoadFollowsTheRoad) {
  TownPlan p;
  const int32 south = p.AddNode(500, 1500), junction = p.AddNode(500, 1000), north = p.AddNode(500, 500),
              end = p.AddNode(500, 0);
  p.AddLink(south, junction, u"Main Road").roadType = 2;
  p.AddLink(junction, p.AddNode(500 - 433, 750), u"Main Road").roadType = 2;  // 60 degrees to the left
  p.AddLink(junction, north, u"Lane");
  p.AddLink(north, end, u"Lane");
  RouteOver(p, south, 5, -100, end, 5, 100);
  CPathSegmentArray& segs = e->GetPathSegmentArray();
  std::vector<uint32> kinds;
  for (uint32 k = 0; k < segs.size(); ++k) kinds.push_back(segs[k].m_nTurnID);
  ASSERT_EQ((std::vector<uint32>{eTurnStart, eTurnFollow, eTurnWaypoint}), kinds);
  const TLinkPathData& after = e->GetPathLinkArray()[uint32(Seg(1).m_nLinkArrayID)];
  EXPECT_EQ(after.m_ptLinkFirstPoint.x, Seg(1).m_ptLocalPos.x) << "at the junction";
  EXPECT_EQ(after.m_ptLinkFirstPoint.y, Seg(1).m_ptLocalPos.y);
}

// Roads of the kinds 9 and 10 straight on along one line: entering one from
// an ordinary road is announced by its own kind, passing from one of them
// to the other is no manoeuvre, and back on an ordinary road the route
// follows the road.
TEST_F(ManoeuvresTest, RoadsOfKindsNineAndTenAreAnnouncedWhenEnteredAndLeft) {
  struct Case {
    std::vector<uint8> types;  // road types of the links in driving order
    std::vector<uint32> kinds;
  } cases[] = {
      {{5, 9, 5, 5}, {eTurnStart, eTurnEnterKind9, eTurnFollow, eTurnWaypoint}},
      {{5, 10, 5, 5}, {eTurnStart, eTurnEnterKind10, eTurnFollow, eTurnWaypoint}},
      {{5, 9, 10, 5}, {eTurnStart, eTurnEnterKind9, eTurnFollow, eTurnWaypoint}},
      {{5, 10, 9, 5}, {eTurnStart, eTurnEnterKind10, eTurnFollow, eTurnWaypoint}},
      {{5, 5, 5, 5}, {eTurnStart, eTurnWaypoint}},
  };
  for (const Case& c : cases) {
    TownPlan p;
    std::vector<int32> nodes;
    for (size_t k = 0; k <= c.types.size(); ++k) nodes.push_back(p.AddNode(500, 2000 - 500.0 * double(k)));
    for (size_t k = 0; k < c.types.size(); ++k) p.AddLink(nodes[k], nodes[k + 1], u"Long Road").roadType = c.types[k];
    RouteOver(p, nodes.front(), 5, -100, nodes.back(), 5, 100);
    CPathSegmentArray& segs = e->GetPathSegmentArray();
    std::vector<uint32> kinds;
    for (uint32 k = 0; k < segs.size(); ++k) kinds.push_back(segs[k].m_nTurnID);
    EXPECT_EQ(c.kinds, kinds) << int(c.types[1]) << " then " << int(c.types[2]);
  }
}

// A complex intersection ends where it has been driven too far: the side
// road after a long complex link is marked as at an ordinary junction.
TEST_F(ManoeuvresTest, AComplexIntersectionDrivenTooFarIsAnOrdinaryJunction) {
  struct Case {
    int32 before;  // metres of complex road before the junction
    uint8 mark;
  } cases[] = {{30, 2 | 4}, {100, 1 | 2 | 4}};
  for (const Case& c : cases) {
    TownPlan p;
    const int32 south = p.AddNode(500, 1000), into = p.AddNode(500, 500 + c.before);
    const int32 junction = p.AddNode(500, 500), north = p.AddNode(500, 0);
    p.AddLink(south, into, u"Main Road");
    p.AddLink(into, junction, u"Main Road").linkAttributes |= 0x2000;
    p.AddLink(junction, p.AddNode(500 - 419, 0), u"Side Road");
    p.AddLink(junction, north, u"Main Road").linkAttributes |= 0x2000;
    RouteOver(p, south, 5, -100, north, 5, 100);
    CPathLinkArray& links = e->GetPathLinkArray();
    ASSERT_EQ(3u, links.size()) << c.before;
    EXPECT_EQ(c.mark, links[0].m_nSideRoadFlags2) << c.before;
    EXPECT_EQ(0, links[0].m_nSideRoadFlags1) << c.before;
  }
}

// A small plan: a street east, a 20 m link north at x = 500, then east again
// (a staggered junction); optionally a road to the right halfway up the
// 20 m link.
TownPlan Staggered(bool sideRoad) {
  TownPlan p;
  int32 a = p.AddNode(0, 500), b = p.AddNode(500, 500), c = p.AddNode(1000, 500);
  int32 d = p.AddNode(500, 480), f = p.AddNode(1000, 480), g = p.AddNode(500, 0);
  p.AddLink(a, b, u"Low Street");
  p.AddLink(b, c, u"Low Street");
  if (sideRoad) {
    int32 m = p.AddNode(500, 490), x = p.AddNode(700, 490);
    p.AddLink(b, m, u"Step");
    p.AddLink(m, d, u"Step");
    p.AddLink(m, x, u"Side Way");
  } else {
    p.AddLink(b, d, u"Step");
  }
  p.AddLink(d, f, u"High Street");
  p.AddLink(d, g, u"North Road");
  return p;
}

TEST_F(ManoeuvresTest, TwoTurnsCloseTogetherAreOneManoeuvreUnlessARoadLiesBetween) {
  for (bool side : {false, true}) {
    TownPlan plan = Staggered(side);
    net = Install(BuildNetwork(plan), kMapId + ++m_builds);
    e = BoundEngine(kMapId + m_builds);
    Add(net->MapNear(0, 250, 5));
    Add(net->MapNear(4, 250, -5));
    ASSERT_TRUE(e->StartRouteComputing(nullptr, false));
    while (e->HasThread()) tq7PThread::Sleep(1);
    ASSERT_EQ(0u, e->GetError());
    std::vector<uint32> kinds;
    for (uint32 s = 0; s < e->GetPathSegmentArray().size(); ++s) kinds.push_back(Seg(s).m_nTurnID);
    if (!side) {
      EXPECT_EQ((std::vector<uint32>{eTurnStart, eTurnLeftRight, eTurnWaypoint}), kinds);
      // Reported at the first turn, with the links between them marked.
      const TLinkPathData& step = e->GetPathLinkArray()[uint32(Seg(1).m_nLinkArrayID)];
      EXPECT_EQ(net->NodeLocal(1).x, step.m_ptLinkFirstPoint.x);
      EXPECT_TRUE(step.m_nLinkFlags & 0x0004);
      EXPECT_EQ(Seg(0).m_nCumulateDist + Seg(0).m_nDist, Seg(1).m_nCumulateDist);
    } else {
      // The second turn is judged from the road before the short link to
      // the one after it, at the junction where the window opened: the side
      // way leaves there to the right nearly as the route goes on, so the
      // right turn is a bear right, reported where the window opened.
      EXPECT_EQ((std::vector<uint32>{eTurnStart, eTurnLeft, eTurnBearRight, eTurnWaypoint}), kinds);
      EXPECT_EQ(net->NodeLocal(6).y, e->GetPathLinkArray()[uint32(Seg(2).m_nLinkArrayID)].m_ptLinkFirstPoint.y);
    }
  }
}

// A bend of 20 degrees left onto a short link, then 50 degrees right where a
// road goes on straight. Judged from the road before the bend the route
// keeps right; judged at the second junction alone it turns right. Inside a
// complex intersection, once 20 m of it have been driven, the turn there is
// reported at that junction (unless the junction before was a bare link of
// the complex); elsewhere the window's manoeuvre stands.
TEST_F(ManoeuvresTest, InsideAComplexIntersectionATurnIsReportedAtItsOwnJunction) {
  const double deg = 3.14159265358979323846 / 180;
  struct Case {
    const char* what;
    int32 length;  // of the link between the two junctions
    bool complex, sideRoad;
    uint32 kind;
    int32 link;  // path link of the manoeuvre (1: the bend, 0: the turn)
  } cases[] = {
      {"inside a complex", 25, true, true, eTurnRight, 0},
      {"within the complex's first 20 m", 15, true, true, eTurnKeepRight, 1},
      {"a bare complex link before", 25, true, false, eTurnKeepRight, 1},
      {"an ordinary junction", 25, false, true, eTurnBearRight, 1},
  };
  for (const Case& c : cases) {
    TownPlan p;
    const int32 a = p.AddNode(0, 500), b = p.AddNode(500, 500);
    const int32 d = p.AddNode(500 + c.length * std::cos(-20 * deg), 500 + c.length * std::sin(-20 * deg));
    const double dx = p.nodes[size_t(d)].at.x, dy = p.nodes[size_t(d)].at.y;
    const int32 f = p.AddNode(dx + 300 * std::cos(30 * deg), dy + 300 * std::sin(30 * deg));
    const int32 g = p.AddNode(dx + 300 * std::cos(-20 * deg), dy + 300 * std::sin(-20 * deg));
    p.AddLink(a, b, u"Low Street");
    p.AddLink(b, d, u"Step").linkAttributes |= c.complex ? 0x2000 : 0;
    if (c.sideRoad) p.AddLink(b, p.AddNode(500, 900), u"Side Road");
    p.AddLink(d, f, u"High Street").linkAttributes |= c.complex ? 0x1000 : 0;
    p.AddLink(d, g, u"North Road");
    RouteOver(p, a, 250, 5, f, 0, 0);
    ASSERT_EQ(3u, e->GetPathSegmentArray().size()) << c.what;
    EXPECT_EQ(c.kind, Seg(1).m_nTurnID) << c.what;
    EXPECT_EQ(c.link, Seg(1).m_nLinkArrayID) << c.what;
  }
}

// A turn split over two junctions of a complex intersection: a 15 degree
// bend right onto a 25 m entry link, then High Street leaving nearly
// straight back (175 degrees) for 20 m before it swings round to 35
// degrees. Judged from the road before the bend it is a right turn of
// about 119 degrees; where the complex is entered the route goes on at
// about 61 degrees, and with a side road there on the turn's side the
// complex is pending. At the turn's own junction Church Walk leaves about
// 67 degrees left of High Street's start (too far apart for the window's
// turn to be sharp) and 95 degrees from the entry link, so the split turn,
// judged there within 40 m of where the manoeuvre began, is a sharp right,
// reported at its own junction. With the side road on the other side
// nothing is pending and the window's right turn stands. The mirrored twin
// drives on the left and turns left.
TEST_F(ManoeuvresTest, ATurnSplitOverTheJunctionsOfAComplexIsSharpWhereItIsPending) {
  const double deg = 3.14159265358979323846 / 180;
  struct Case {
    const char* what;
    bool mirrored, sideOnTheTurnsSide;
    uint32 kind;
    int32 link;  // path link of the manoeuvre (1: the entry, 0: High Street)
  } cases[] = {
      {"pending", false, true, eTurnSharpRight, 0},
      {"nothing pending", false, false, eTurnRight, 1},
      {"pending, mirrored", true, true, eTurnSharpLeft, 0},
      {"nothing pending, mirrored", true, false, eTurnLeft, 1},
  };
  for (const Case& c : cases) {
    TownPlan p;
    const double m = c.mirrored ? -1 : 1;  // mirrors the angles (y south)
    auto at = [&](int32 from, double length, double angle) {
      const roadnet_test::TownPoint o = p.nodes[size_t(from)].at;
      return p.AddNode(o.x + length * std::cos(m * angle * deg), o.y + length * std::sin(m * angle * deg));
    };
    const int32 a = p.AddNode(0, 500), b = p.AddNode(500, 500);
    const int32 d = at(b, 25, 15), k = at(d, 20, 175), f = at(k, 300, 35);
    p.AddLink(a, b, u"Low Street");
    p.AddLink(b, d, u"Entry").linkAttributes |= 0x2000;
    p.AddLink(b, at(b, 300, c.sideOnTheTurnsSide ? 90 : -90), u"Side Road");
    roadnet_test::TownLink& high = p.AddLink(d, f, u"High Street");
    high.linkAttributes |= 0x1000;
    high.via.push_back(p.nodes[size_t(k)].at);
    p.AddLink(d, at(d, 300, 15), u"North Road");
    p.AddLink(d, at(d, 300, 110), u"Church Walk");
    RouteOver(p, a, 250, 5, f, 0, 0);
    ASSERT_EQ(3u, e->GetPathLinkArray().size()) << c.what;
    ASSERT_EQ(3u, e->GetPathSegmentArray().size()) << c.what;
    EXPECT_EQ(c.kind, Seg(1).m_nTurnID) << c.what;
    EXPECT_EQ(c.link, Seg(1).m_nLinkArrayID) << c.what;
  }
}

TEST_F(ManoeuvresTest, JunctionPicturesOfTurnsAndWaypoints) {
  Build(false);
  ASSERT_EQ((std::vector<uint32>{eTurnStart, eTurnRight, eTurnWaypoint}), Route(0, 0, 100, 5, 1, 1, 5, 100));
  // Start: a line from the rim to 12 and the waypoint on the right (3).
  EXPECT_EQ(CAbstractGeometryRecord::eWaypoint, Seg(0).m_AbstractGeometry.m_nGeometryKind);
  EXPECT_EQ((std::vector<std::vector<int32>>{{0, -1, 12, 1}, {0, 3, -1, 1}}), Items(0));
  // The T junction: North Street goes on ahead, the route turns to 3.
  EXPECT_EQ(CAbstractGeometryRecord::eJunction, Seg(1).m_AbstractGeometry.m_nGeometryKind);
  EXPECT_EQ((std::vector<std::vector<int32>>{{1, 12, -1, 1}, {0, 6, 3, 1}}), Items(1));
  EXPECT_FALSE(Seg(1).m_AbstractGeometry.m_bClockwise);
  // The destination: the line ends at the waypoint, which lies on the left.
  EXPECT_EQ((std::vector<std::vector<int32>>{{0, 6, -1, 1}, {0, 9, -1, 1}}), Items(2));
  EXPECT_EQ(1, e->GetWaypoints()->GetWaypoint(1)->m_nUserData);
  EXPECT_EQ(2, e->GetWaypoints()->GetWaypoint(0)->m_nUserData);
  // A crossing: the two other streets ahead and on the right.
  Build(false);
  ASSERT_EQ((std::vector<uint32>{eTurnStart, eTurnLeft, eTurnWaypoint}), Route(1, 3, 100, 5, 2, 1, 5, 100));
  EXPECT_EQ((std::vector<std::vector<int32>>{{1, 12, -1, 1}, {1, 3, -1, 1}, {0, 6, 9, 1}}), Items(1));
}

TEST_F(ManoeuvresTest, AFailedReadOfThePictureFailsTheBuild) {
  Build(false);
  ASSERT_EQ((std::vector<uint32>{eTurnStart, eTurnRight, eTurnWaypoint}), Route(0, 0, 100, 5, 1, 1, 5, 100));
  net->FailNext(RoadNetworkDouble::kReadLinkDraw, 1);
  EXPECT_FALSE(e->CreateAbstractGeometry(e->GetPathLinkArray(), e->GetPathSegmentArray()));
  EXPECT_EQ(1, log->Count("GetAbstractGeometry(): GetLinkDrawData("));
  EXPECT_TRUE(Seg(0).m_AbstractGeometry.m_arrItems.empty());
}

// A motorway north with an exit ramp leaving 35 degrees to one side and a
// road beyond it; the signpost on the motorway before the exit names the
// town and the exit number.
TownPlan MotorwayExit(double side, const std::u16string& signText) {
  TownPlan p;
  int32 south = p.AddNode(1000, 2000), fork = p.AddNode(1000, 1000), north = p.AddNode(1000, 0);
  int32 rampEnd = p.AddNode(1000 + side * 350, 500), beyond = p.AddNode(1000 + side * 1000, 500);
  auto motorway = [&p](int32 a, int32 b) -> int32 {
    roadnet_test::TownLink& l = p.AddLink(a, b, u"A9");
    l.roadType = 0;
    l.layer = 0;
    l.speedClass = 0;
    l.oneWay = 1;
    l.linkAttributes = eLinkAttrVehicle | eLinkAttrDivided | eLinkAttrMainCarriageway | eLinkAttrNoTravelAgainst;
    return int32(p.links.size()) - 1;
  };
  int32 before = motorway(south, fork);
  motorway(fork, north);
  roadnet_test::TownLink& ramp = p.AddLink(fork, rampEnd, u"Exit 12");
  ramp.roadType = 1;
  ramp.layer = 0;
  ramp.oneWay = 1;
  ramp.linkAttributes = eLinkAttrVehicle | eLinkAttrRamp | eLinkAttrNoTravelAgainst;
  const int32 rampIndex = int32(p.links.size()) - 1;
  p.AddLink(rampEnd, beyond, u"Town Road");
  roadnet_test::TownSign sign;
  sign.toLink = rampIndex;
  sign.colour = 1;
  sign.text = signText;
  p.links[size_t(before)].signs.push_back(sign);
  p.signColours.push_back({0x00, 0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0x20, 0x30});
  return p;
}

TEST_F(ManoeuvresTest, ASignpostedExitIsAnnouncedWithItsNumberOnTheTrafficSide) {
  const char16_t sep = 0x0007;
  // A destination (kind 7, towards) and the exit number (kind 4).
  const std::u16string signText = std::u16string{sep, char16_t(7 | 2 << 4)} + u"Northtown" +
                                  std::u16string{sep, char16_t(4 | 3 << 4)} + u"12";
  strings.Set(37, u"Take exit %s");
  struct Case {
    double side;
    uint32 kind;
  } cases[] = {{1, eTurnExitRight},
               // Against the traffic side the turn analysis's kind: the fork
               // onto the ramp is a bear left.
               {-1, eTurnBearLeft}};
  for (const Case& c : cases) {
    TownPlan plan = MotorwayExit(c.side, signText);
    net = Install(BuildNetwork(plan), kMapId + ++m_builds);
    e = BoundEngine(kMapId + m_builds);
    Add(net->MapNear(0, 5 * c.side, -500));
    Add(net->MapNear(4, -100 * c.side, 5));
    ASSERT_TRUE(e->StartRouteComputing(nullptr, false));
    while (e->HasThread()) tq7PThread::Sleep(1);
    ASSERT_EQ(0u, e->GetError());
    ASSERT_LE(3u, e->GetPathSegmentArray().size());
    const TPathSegmentData& exit = Seg(1);
    EXPECT_EQ(c.kind, exit.m_nTurnID) << c.side;
    if (c.kind == eTurnExitRight || c.kind == eTurnExitLeft)
      EXPECT_EQ(u"Take exit 12", Str(exit.m_wszName));
    else
      EXPECT_EQ(strings.Text(int32(c.kind)), Str(exit.m_wszName));
    // The sign texts with the colour suffix: white on blue.
    const std::u16string coloured = signText + std::u16string{sep, 0xFFFF} + u"FF4000FFFFFF302010";
    EXPECT_EQ(coloured, Str(exit.m_wszSign)) << c.side;
    // Only one segment carries them.
    for (uint32 k = 2; k < e->GetPathSegmentArray().size(); ++k) EXPECT_TRUE(Seg(k).m_wszSign.IsEmpty());
  }
}

// A signpost seen before a complex intersection points to its entry link,
// or to the road leading to it, where no manoeuvre lies; its texts go with
// the turn reported inside the intersection.
TEST_F(ManoeuvresTest, ASignpostBeforeAComplexIntersectionGoesWithItsTurn) {
  for (bool onEntry : {true, false}) {
    SCOPED_TRACE(onEntry ? "pointing to the entry link" : "pointing to the road before it");
    TownPlan p;
    const int32 lead = p.AddNode(500, 2000), south = p.AddNode(500, 1500), entry = p.AddNode(500, 1000);
    const int32 inner = p.AddNode(500, 950), east = p.AddNode(1000, 950), far = p.AddNode(1500, 950);
    const int32 north = p.AddNode(500, 500);
    p.AddLink(lead, south, u"Main Road");
    p.AddLink(south, entry, u"Main Road");
    p.AddLink(entry, inner, u"Main Road").linkAttributes |= 0x2000;
    p.AddLink(inner, east, u"East Road").linkAttributes |= 0x1000;
    p.AddLink(east, far, u"East Road");
    p.AddLink(inner, north, u"Main Road");
    p.AddLink(entry, p.AddNode(0, 1000), u"West Road");
    p.AddLink(south, p.AddNode(0, 1500), u"Mill Lane");
    roadnet_test::TownSign sign;
    sign.toLink = onEntry ? 2 : 1;
    sign.text = std::u16string{char16_t(0x0007), char16_t(7 | 2 << 4)} + u"Eastville";
    p.links[onEntry ? 1 : 0].signs.push_back(sign);
    RouteOver(p, lead, 5, -100, far, 0, 0);
    CPathSegmentArray& segs = e->GetPathSegmentArray();
    std::vector<uint32> kinds;
    for (uint32 k = 0; k < segs.size(); ++k) kinds.push_back(segs[k].m_nTurnID);
    ASSERT_EQ(3u, kinds.size());
    EXPECT_TRUE(kinds[1] == eTurnRight || kinds[1] == eTurnBearRight) << kinds[1];
    EXPECT_NE(std::u16string::npos, Str(Seg(1).m_wszSign).find(u"Eastville"));
  }
}

// A right turn at the end of a road of three links (400, 500 and 600 m in
// driving order) with signposts to the turn's road seen from those links:
// the one seen nearest to the turn that makes a signpost is used, one seen
// from more than 1000 m back is not.
TEST_F(ManoeuvresTest, TheNearestUsableSignpostWithin1000MetresGoesWithTheTurn) {
  const char16_t sep = 0x0007;
  auto towards = [sep](const char16_t* place) { return std::u16string{sep, char16_t(7 | 2 << 4)} + place; };
  const std::u16string exitOnly = std::u16string{sep, char16_t(4 | 3 << 4)} + u"12";
  struct Placed {
    int32 from;  // 0, 1 or 2: the road's first, second or last link
    std::u16string text;
  };
  struct Case {
    const char* name;
    std::vector<Placed> signs;
    const char16_t* shown;  // nullptr: no signpost texts
    const char16_t* hidden;
  } cases[] = {
      {"the nearer of two", {{1, towards(u"Farley")}, {2, towards(u"Nearby")}}, u"Nearby", u"Farley"},
      {"the nearer of two, listed first", {{2, towards(u"Nearby")}, {1, towards(u"Farley")}}, u"Nearby", u"Farley"},
      {"behind a nearer one of exit numbers only", {{2, exitOnly}, {1, towards(u"Farley")}}, u"Farley", nullptr},
      {"behind a nearer empty one", {{2, u""}, {1, towards(u"Farley")}}, u"Farley", nullptr},
      {"600 m back", {{1, towards(u"Farley")}}, u"Farley", nullptr},
      {"1100 m back", {{0, towards(u"Beyond")}}, nullptr, u"Beyond"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TownPlan p;
    const int32 s0 = p.AddNode(500, 2000), s1 = p.AddNode(500, 1600), s2 = p.AddNode(500, 1100);
    const int32 j = p.AddNode(500, 500), east = p.AddNode(1000, 500), north = p.AddNode(500, 0);
    p.AddLink(s0, s1, u"Main Road");
    p.AddLink(s1, s2, u"Main Road");
    p.AddLink(s2, j, u"Main Road");
    p.AddLink(j, east, u"East Road");
    p.AddLink(j, north, u"Main Road");
    for (const Placed& placed : c.signs) {
      roadnet_test::TownSign sign;
      sign.toLink = 3;
      sign.text = placed.text;
      p.links[size_t(placed.from)].signs.push_back(sign);
    }
    RouteOver(p, s0, 5, -100, east, 0, 5);
    CPathSegmentArray& segs = e->GetPathSegmentArray();
    ASSERT_EQ(3u, segs.size());
    EXPECT_EQ(eTurnRight, Seg(1).m_nTurnID);
    const std::u16string sign = Str(Seg(1).m_wszSign);
    if (c.shown) {
      EXPECT_NE(std::u16string::npos, sign.find(c.shown));
    } else {
      EXPECT_TRUE(sign.empty());
    }
    if (c.hidden) {
      EXPECT_EQ(std::u16string::npos, sign.find(c.hidden));
    }
  }
}

// Roundabout-marked links that do not close into a ring: the walk round
// ends, and the links are driven as ordinary roads.
// A minor road (type 7) 40 degrees off a straight road of type 5 is not
// compared, unless the route's own turn carries an information-only entry
// (the route is then the road's continuation).
TEST_F(ManoeuvresTest, MinorRoadsAreComparedOnlyWhereTheTurnIsMarked) {
  for (bool marked : {false, true}) {
    TownPlan p;
    const int32 south = p.AddNode(500, 1000), junction = p.AddNode(500, 500), north = p.AddNode(500, 0);
    const int32 side = p.AddNode(500 - 419, 0);
    roadnet_test::TownLink& in = p.AddLink(south, junction, u"Main Road");
    if (marked) {
      TRestrictionEntry entry;
      entry.wFlags = eRestrLeaving | eRestrInfoOnly | eRestrClassCar;
      in.restrictions.push_back(entry);
      in.turnTo.push_back(2);
      in.routeAttributes |= eRouteAttrRestrictions;
    }
    p.AddLink(junction, side, u"Lane").roadType = 7;
    p.AddLink(junction, north, u"Main Road");
    RouteOver(p, south, 5, -100, north, 5, 100);
    CPathLinkArray& links = e->GetPathLinkArray();
    ASSERT_EQ(2u, links.size());
    // Compared, the lane makes the marked junction a fork that the route
    // keeps right at (the lanes decide the road's continuation); not
    // compared, the junction needs no instruction.
    std::vector<uint32> kinds;
    for (uint32 s = 0; s < e->GetPathSegmentArray().size(); ++s) kinds.push_back(Seg(s).m_nTurnID);
    if (marked)
      EXPECT_EQ((std::vector<uint32>{eTurnStart, eTurnKeepRight, eTurnWaypoint}), kinds);
    else
      EXPECT_EQ((std::vector<uint32>{eTurnStart, eTurnWaypoint}), kinds);
    EXPECT_EQ(marked, (links[0].m_nLinkFlags & 0x0010) != 0);
    EXPECT_EQ(0, links[0].m_nSideRoadFlags2);
    EXPECT_EQ(0, links[0].m_nSideRoadFlags1);
  }
}

TEST_F(ManoeuvresTest, AnOpenRingIsNoRoundabout) {
  TownPlan p;
  int32 w = p.AddNode(0, 500), a = p.AddNode(500, 500), b = p.AddNode(530, 530), c = p.AddNode(500, 560);
  int32 d = p.AddNode(500, 900), x = p.AddNode(800, 530);
  p.AddLink(w, a, u"West Road");
  for (auto ends : {std::make_pair(a, b), std::make_pair(b, c)}) {
    roadnet_test::TownLink& l = p.AddLink(ends.first, ends.second, u"Ring");
    l.oneWay = 1;
    l.linkAttributes |= eLinkAttrRoundabout | eLinkAttrNoTravelAgainst;
  }
  p.AddLink(c, d, u"South Road");
  p.AddLink(b, x, u"East Road");
  net = Install(BuildNetwork(p), kMapId + ++m_builds);
  e = BoundEngine(kMapId + m_builds);
  Add(net->MapNear(0, 250, 5));
  Add(net->MapNear(4, 5, -150));
  ASSERT_TRUE(e->StartRouteComputing(nullptr, false));
  while (e->HasThread()) tq7PThread::Sleep(1);
  ASSERT_EQ(0u, e->GetError());
  CPathSegmentArray& segs = e->GetPathSegmentArray();
  ASSERT_LE(2u, segs.size());
  EXPECT_EQ(uint32(eTurnStart), segs[0].m_nTurnID);
  EXPECT_EQ(uint32(eTurnWaypoint), segs[segs.size() - 1].m_nTurnID);
  for (uint32 k = 0; k < segs.size(); ++k) {
    EXPECT_NE(uint32(eTurnEnterRoundabout), segs[k].m_nTurnID) << k;
    EXPECT_NE(uint32(eTurnLeaveRoundaboutRight), segs[k].m_nTurnID) << k;
    EXPECT_EQ(-1, segs[k].m_nRAExitNumber) << k;
  }
  EXPECT_EQ(2, log->Count("does not close")) << "the walk ends at the open end, once per ring link";
}

// The roundabout picture: the route as an arc from 6 round to its exit
// and the other exits by their distance along the ring.
TEST_F(ManoeuvresTest, RoundaboutPicturesPlaceTheExitsByDistance) {
  struct Case {
    double east, south;
    int32 routeTo;
    std::vector<int32> arms;  // clocks of the other exits, in ring order
  } cases[] = {
      {-80, 235, 3, {12, 9}},  // a quarter round, counter-clockwise
      {80, 232, 9, {3, 12}},   // three quarters round
  };
  // The mirrored town: its ring is driven counter-clockwise.
  for (const Case& c : cases) {
    Build(true);
    ASSERT_EQ(4u, Route(2, 2, 5, 100, 2, 3, c.east, c.south).size()) << c.routeTo;
    for (uint32 k : {1u, 2u}) {
      const CAbstractGeometryRecord& g = Seg(k).m_AbstractGeometry;
      EXPECT_EQ(CAbstractGeometryRecord::eRoundabout, g.m_nGeometryKind) << k;
      EXPECT_FALSE(g.m_bClockwise) << k;
      std::vector<std::vector<int32>> want;
      for (int32 arm : c.arms) want.push_back({1, arm, -1, 1});
      want.push_back({0, 6, c.routeTo, 1});
      EXPECT_EQ(want, Items(k)) << c.routeTo << " segment " << k;
      const CAbstractGeometryItemRecord& route = g.m_arrItems[g.m_arrItems.size() - 1];
      EXPECT_EQ(1, route.m_nShapeForm);
      // The entry draws its arc in style 1, the exit in style 2.
      EXPECT_EQ(k == 1 ? 1 : 2, route.m_nLineStyle);
    }
  }
}

// A ring driven counter-clockwise (right-hand traffic), 30 m round its
// centre at (500, 500): north, west, south and east nodes, an arm at each,
// the route in from the south and out to the north. Optionally a road
// across the inside of the ring from the east to the west node (two roads
// to a centre node, on the ring's inner side), or the south road divided:
// its entry carriageway joins at the south node, its exit carriageway
// leaves 20 m before it.
TownPlan SmallRing(bool inner, bool divided) {
  TownPlan p;
  const int32 n = p.AddNode(500, 470), w = p.AddNode(470, 500), s = p.AddNode(500, 530), e = p.AddNode(530, 500);
  std::vector<int32> ring = {n, w};
  int32 x = -1;
  if (divided) {
    x = p.AddNode(482, 524);
    ring.push_back(x);
  }
  ring.push_back(s);
  ring.push_back(e);
  for (size_t k = 0; k < ring.size(); ++k) {
    roadnet_test::TownLink& l = p.AddLink(ring[k], ring[(k + 1) % ring.size()], u"Ring");
    l.oneWay = 1;
    l.linkAttributes |= eLinkAttrRoundabout | eLinkAttrNoTravelAgainst;
  }
  p.AddLink(n, p.AddNode(500, 0), u"North Road");
  p.AddLink(w, p.AddNode(0, 500), u"West Road");
  p.AddLink(e, p.AddNode(1000, 500), u"East Road");
  if (divided) {
    roadnet_test::TownLink& in = p.AddLink(p.AddNode(506, 1000), s, u"South Road");
    in.oneWay = 1;
    in.linkAttributes |= eLinkAttrNoTravelAgainst;
    roadnet_test::TownLink& out = p.AddLink(x, p.AddNode(494, 1000), u"South Road");
    out.oneWay = 1;
    out.linkAttributes |= eLinkAttrNoTravelAgainst;
  } else {
    p.AddLink(p.AddNode(500, 1000), s, u"South Road");
  }
  if (inner) {
    const int32 c = p.AddNode(500, 500);
    p.AddLink(e, c, u"Inner Road");
    p.AddLink(w, c, u"Inner Road");
  }
  return p;
}

TEST_F(ManoeuvresTest, RingRoadsOnTheInnerSideAndADividedEntryRoad) {
  struct Case {
    const char* what;
    bool inner, divided;
    std::vector<std::vector<int32>> items;
  } cases[] = {
      // East at 3, west at 9, the route half round to 12.
      {"plain", false, false, {{1, 3, -1, 1}, {1, 9, -1, 1}, {0, 6, 12, 1}}},
      // The two inner-side roads are one road across the ring, from 9 to 3.
      {"inner road", true, false, {{1, 3, -1, 1}, {1, 9, 3, 1}, {1, 9, -1, 1}, {0, 6, 12, 1}}},
      // The exit carriageway (7 o'clock from the entry node) is no arm of
      // its own, and the entry lies halfway between the carriageways, 9.5 m
      // before the south node of a ring of 173 m: the east road at 51.9 m
      // (2 o'clock), the route's exit at 94.3 m (11), the west road at
      // 136.7 m (9).
      {"divided entry", false, true, {{1, 2, -1, 1}, {1, 9, -1, 1}, {0, 6, 11, 1}}},
  };
  for (const Case& c : cases) {
    // From the south road (its entry carriageway) to the north road.
    RouteOver(SmallRing(c.inner, c.divided), 0, 5, 400, 0, 5, -300);
    ASSERT_EQ((std::vector<uint32>{eTurnStart, eTurnEnterRoundabout, eTurnLeaveRoundaboutRight, eTurnWaypoint}),
              [&] {
                std::vector<uint32> k;
                for (uint32 i = 0; i < e->GetPathSegmentArray().size(); ++i) k.push_back(Seg(i).m_nTurnID);
                return k;
              }())
        << c.what;
    EXPECT_EQ(2, Seg(1).m_nRAExitNumber) << c.what;
    const CAbstractGeometryRecord& g = Seg(1).m_AbstractGeometry;
    EXPECT_EQ(CAbstractGeometryRecord::eRoundabout, g.m_nGeometryKind) << c.what;
    EXPECT_FALSE(g.m_bClockwise) << c.what;
    EXPECT_EQ(c.items, Items(1)) << c.what;
  }
}

// Two roads leave a junction with one heading, 20 m and 30 m north to
// where they part: the route on east, the other road on west (or, with a
// second road at its far end, on to two roads). Where they turn tells the
// other road to be the left one: the route turns right there, the turn
// judged over the short link at the junction (a bend without roads by
// itself); where the other road's way on is not one road, it stays beside
// the route on the right and the route keeps left.
TEST_F(ManoeuvresTest, RoadsLeavingWithTheRoutesHeadingAreToldApartWhereTheyTurn) {
  struct Case {
    const char* what;
    bool secondRoad;
    std::vector<uint32> kinds;
  } cases[] = {
      {"the other road turns left", false, {eTurnStart, eTurnRight, eTurnWaypoint}},
      {"the other road's way on unknown", true, {eTurnStart, eTurnKeepLeft, eTurnWaypoint}},
  };
  for (const Case& c : cases) {
    TownPlan p;
    const int32 s = p.AddNode(500, 900), j = p.AddNode(500, 500), pt = p.AddNode(500, 480), q = p.AddNode(500, 470);
    p.AddLink(s, j, u"South Road");
    p.AddLink(j, pt, u"Short Link");
    p.AddLink(pt, p.AddNode(900, 480), u"East Road");
    p.AddLink(j, q, u"Other Link");
    p.AddLink(q, p.AddNode(100, 470), u"West Road");
    if (c.secondRoad) p.AddLink(q, p.AddNode(500, 100), u"North Road");
    RouteOver(p, s, 5, -200, pt, 300, -5);
    std::vector<uint32> kinds;
    for (uint32 i = 0; i < e->GetPathSegmentArray().size(); ++i) kinds.push_back(Seg(i).m_nTurnID);
    EXPECT_EQ(c.kinds, kinds) << c.what;
    // The two turns measured: the route's onto the east road, the other
    // road's onto the west road; not at the route's first or last link.
    const CPathLinkArray& links = e->GetPathLinkArray();
    ASSERT_EQ(3u, links.size()) << c.what;
    double sibling = 7, route = 7;
    EXPECT_EQ(!c.secondRoad, junctions::ResolveCoincidentClippingGeometry(*e, sibling, route, links, 1)) << c.what;
    if (!c.secondRoad) {
      EXPECT_NEAR(90, route, 0.5);
      EXPECT_NEAR(-90, sibling, 0.5);
    }
    for (int32 L : {0, 2}) EXPECT_FALSE(junctions::ResolveCoincidentClippingGeometry(*e, sibling, route, links, L));
  }
}

// A bend of 25 degrees over a 20 m link after a junction, then a fork where
// the route keeps right (another road goes on 45 degrees left of it): the
// manoeuvre is the fork at its own junction, not a turn where the bend
// began.
TEST_F(ManoeuvresTest, ABendThenAForkIsTheForkWhereTheRoadsPart) {
  TownPlan p;
  const double deg = 3.14159265358979323846 / 180;
  const int32 s = p.AddNode(500, 900), j = p.AddNode(500, 500);
  const int32 f = p.AddNode(500 + 20 * std::sin(25 * deg), 500 - 20 * std::cos(25 * deg));
  const double fx = p.nodes[size_t(f)].at.x, fy = p.nodes[size_t(f)].at.y;
  const int32 r = p.AddNode(fx + 300 * std::sin(50 * deg), fy - 300 * std::cos(50 * deg));
  const int32 q = p.AddNode(fx + 300 * std::sin(5 * deg), fy - 300 * std::cos(5 * deg));
  p.AddLink(s, j, u"South Road");
  p.AddLink(j, p.AddNode(100, 500), u"West Road");
  p.AddLink(j, f, u"Bend");
  const int32 route = int32(p.links.size());
  p.AddLink(f, r, u"Right Branch");
  p.AddLink(f, q, u"Left Branch");
  RouteOver(p, s, 5, -200, r, -100, 80);
  std::vector<uint32> kinds;
  for (uint32 i = 0; i < e->GetPathSegmentArray().size(); ++i) kinds.push_back(Seg(i).m_nTurnID);
  ASSERT_EQ((std::vector<uint32>{eTurnStart, eTurnKeepRight, eTurnWaypoint}), kinds);
  const TLinkPathData& at = e->GetPathLinkArray()[uint32(Seg(1).m_nLinkArrayID)];
  EXPECT_EQ(route, net->LinkIndex(uint32(at.m_nTileID), uint32(at.m_nLinkOffset))) << "reported at the fork";
}

// A route that starts on the ring: no entry segment, silence on the ring,
// and the exit named with the exits counted from the start.
TEST_F(ManoeuvresTest, ARouteStartingInsideTheRingLeavesItByItsExitNumber) {
  strings.Set(40, u"Take the %s exit");
  Build(true);
  // On the ring's first link (north to west node), to Quarry Road.
  const std::vector<uint32> kinds = Route(2, 3, -21, 212, 2, 3, 80, 232);
  ASSERT_EQ((std::vector<uint32>{eTurnStart, eTurnLeaveRoundaboutRight, eTurnWaypoint}), kinds);
  EXPECT_EQ(u"Take the " + strings.Text(59) + u" exit", Str(Seg(1).m_wszName));
  EXPECT_EQ(-1, Seg(0).m_nRAExitNumber);
}

// A road north with a ramp that leaves it turning almost straight back and
// then bends on to the east: a right turn, not a sharp one, while the link
// is a ramp.
TEST_F(ManoeuvresTest, ARampThatBendsOnIsARightTurnNotATurnBack) {
  for (bool ramp : {true, false}) {
    TownPlan p;
    int32 south = p.AddNode(0, 1000), fork = p.AddNode(0, 500), north = p.AddNode(0, 0), end = p.AddNode(400, 600);
    p.AddLink(south, fork, u"North Road");
    p.AddLink(fork, north, u"North Road");
    roadnet_test::TownLink& loop = p.AddLink(fork, end, u"Loop");
    loop.via = {{10, 560}, {60, 600}};
    if (ramp) loop.linkAttributes |= eLinkAttrRamp;
    net = Install(BuildNetwork(p), kMapId + ++m_builds);
    e = BoundEngine(kMapId + m_builds);
    Add(net->MapNear(0, 5, -250));
    Add(net->MapNear(3, -50, 5));
    ASSERT_TRUE(e->StartRouteComputing(nullptr, false));
    while (e->HasThread()) tq7PThread::Sleep(1);
    ASSERT_EQ(0u, e->GetError());
    std::vector<uint32> kinds;
    for (uint32 k = 0; k < e->GetPathSegmentArray().size(); ++k) kinds.push_back(Seg(k).m_nTurnID);
    EXPECT_EQ((std::vector<uint32>{eTurnStart, ramp ? eTurnRight : eTurnSharpRight, eTurnWaypoint}), kinds) << ramp;
  }
}

CAbstractGeometryItemRecord PictureItem(int32 kind, int32 from, int32 to, int32 noExit = 0, bool left = false) {
  CAbstractGeometryItemRecord it;
  it.m_nItemKind = kind;
  it.m_nFromClock = from;
  it.m_nToClock = to;
  it.m_bNoExit = noExit;
  it.m_nCount = 1;
  it.m_bLeftOfAhead = left ? 1 : 0;
  return it;
}

// {route to, arm from} before and after, per turn kind.
TEST_F(ManoeuvresTest, PicturesAreCorrectedByTurnKind) {
  struct Case {
    uint32 turn;
    int32 routeTo, armFrom;
    bool armLeft;
    int32 routeToAfter, armFromAfter;
  } cases[] = {
      {24, 12, 12, false, 2, 12},  {27, 12, 12, false, 2, 12},  {24, 3, 12, false, 3, 12},
      {25, 12, 12, false, 10, 12}, {26, 12, 11, false, 12, 11}, {33, 5, 9, false, 6, 9},
      {32, 4, 9, false, 4, 9},     {34, 2, 3, false, 1, 12},    {49, 12, 9, false, 1, 12},
      {48, 12, 3, false, 11, 12},  {41, 1, 9, true, 12, 11},    {41, 11, 3, false, 12, 1},
      {28, 12, 12, false, 12, 12},
  };
  for (const Case& c : cases) {
    CAbstractGeometryRecord rec;
    rec.m_arrItems.push_back(PictureItem(1, c.armFrom, -1, 0, c.armLeft));
    rec.m_arrItems.push_back(PictureItem(0, 6, c.routeTo));
    CRoutingEngine::AdjustAGItemsToTurn(rec, c.turn);
    EXPECT_EQ(c.armFromAfter, rec.m_arrItems[0].m_nFromClock) << c.turn;
    EXPECT_EQ(6, rec.m_arrItems[1].m_nFromClock) << c.turn;
    EXPECT_EQ(c.routeToAfter, rec.m_arrItems[1].m_nToClock) << c.turn;
  }
  // Three items: only the turn-backs are corrected.
  CAbstractGeometryRecord three;
  three.m_arrItems.push_back(PictureItem(1, 12, -1));
  three.m_arrItems.push_back(PictureItem(1, 9, -1));
  three.m_arrItems.push_back(PictureItem(0, 6, 12));
  EXPECT_FALSE(CRoutingEngine::AdjustAGItemsToTurn(three, 24));
  three.m_arrItems[2].m_nToClock = 7;
  EXPECT_TRUE(CRoutingEngine::AdjustAGItemsToTurn(three, 33));
  EXPECT_EQ(6, three.m_arrItems[2].m_nToClock);
}

TEST_F(ManoeuvresTest, ArmsAtOneClockMergeAndOneWayArmsJoinTwoWayOnes) {
  CAbstractGeometryRecord rec;
  rec.m_arrItems.push_back(PictureItem(1, 3, -1));
  // Another arm at 3: counted into the first.
  EXPECT_FALSE(CRoutingEngine::MergeAGItem(rec, PictureItem(1, 3, -1), false));
  EXPECT_EQ(2, rec.m_arrItems[0].m_nCount);
  // A one-way arm within an hour of a two-way one: the two-way one stays.
  EXPECT_FALSE(CRoutingEngine::MergeAGItem(rec, PictureItem(1, 4, -1, 1), false));
  EXPECT_EQ(3, rec.m_arrItems[0].m_nFromClock);
  // A two-way arm within an hour of a one-way one takes its place.
  rec.m_arrItems.push_back(PictureItem(1, 9, -1, 1));
  EXPECT_FALSE(CRoutingEngine::MergeAGItem(rec, PictureItem(1, 10, -1), false));
  EXPECT_EQ(10, rec.m_arrItems[1].m_nFromClock);
  EXPECT_EQ(0, rec.m_arrItems[1].m_bNoExit);
  // On a roundabout they stay apart; two hours apart they stay apart anyway.
  EXPECT_TRUE(CRoutingEngine::MergeAGItem(rec, PictureItem(1, 4, -1, 1), true));
  EXPECT_TRUE(CRoutingEngine::MergeAGItem(rec, PictureItem(1, 12, -1, 1), false));
  // An item without a start gives its end to the first one without a start.
  rec.m_arrItems.push_back(PictureItem(1, -1, 5));
  EXPECT_FALSE(CRoutingEngine::MergeAGItem(rec, PictureItem(1, -1, 7), false));
  EXPECT_EQ(7, rec.m_arrItems[2].m_nFromClock);
}

// The backward walk that finds where a ring was entered: a two-way road
// joining at a node is the entrance itself; an entry carriageway lets the
// walk go on to the road's exit carriageway, the entrance lying halfway.
TEST_F(ManoeuvresTest, TheWalkBackFindsTheRoadTheRingWasEnteredBy) {
  enum { kWithRoads, kBare, kOpen };
  for (int layout : {kWithRoads, kBare, kOpen}) {
    TownPlan p;
    int32 n[4] = {p.AddNode(500, 400), p.AddNode(600, 500), p.AddNode(500, 600), p.AddNode(400, 500)};
    int32 ring[4];
    for (int k = 0; k < 4; ++k) {
      if (layout == kOpen && k == 3) {
        ring[k] = -1;
        continue;
      }
      roadnet_test::TownLink& l = p.AddLink(n[k], n[(k + 1) % 4], u"Ring");
      l.oneWay = 1;
      l.linkAttributes |= eLinkAttrRoundabout | eLinkAttrNoTravelAgainst;
      ring[k] = int32(p.links.size()) - 1;
    }
    int32 road = -1, entry = -1;
    if (layout != kBare) {
      p.AddLink(p.AddNode(500, 100), n[0], u"North Road");
      road = int32(p.links.size()) - 1;
      roadnet_test::TownLink& in = p.AddLink(p.AddNode(520, 900), n[2], u"South Road");
      in.oneWay = 1;
      in.linkAttributes |= eLinkAttrNoTravelAgainst;
      entry = int32(p.links.size()) - 1;
      roadnet_test::TownLink& out = p.AddLink(n[1], p.AddNode(900, 500), u"East Road");
      out.oneWay = 1;
      out.linkAttributes |= eLinkAttrNoTravelAgainst;
    }
    // Mirrored east to west, the ring is driven counter-clockwise.
    for (auto& node : p.nodes) node.at.x = 1000 - node.at.x;
    net = Install(BuildNetwork(p), kMapId + ++m_builds);
    e = BoundEngine(kMapId + m_builds);
    auto pathLink = [&](int32 l) {
      TLinkPathData rec;
      rec.m_nLinkOffset = net->RouteOffset(l);
      rec.m_nTileID = int32(net->TileOfLink(l));
      rec.m_nLinkFlags = 0;
      return rec;
    };
    junctions::TAGLinkInfo in;
    if (layout == kOpen) {
      TLinkPathData rec = pathLink(ring[0]);
      EXPECT_FALSE(junctions::GetAGRoundaboutEntrance(*e, rec, in)) << "a ring that does not close";
      continue;
    }
    const double half = net->RouteRecord(ring[1]).nLength * 0.5;
    struct Case {
      int from;          // ring link the walk starts at
      int32 road;        // entrance road, -1 none
      bool entryOnly;
      int at;            // ring link the record is moved to
      double position;
    } cases[] = {
        {0, road, false, 0, 0.0},     // the two-way road joins at the link's start
        {2, entry, true, 2, half},    // entry carriageway: on to the exit carriageway
        {3, entry, true, 2, half},    // a node without roads is walked past
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "layout " << layout << " from ring link " << c.from);
      TLinkPathData rec = pathLink(ring[c.from]);
      ASSERT_TRUE(junctions::GetAGRoundaboutEntrance(*e, rec, in));
      if (layout == kBare) {
        EXPECT_EQ(-1, in.nLinkOffset) << "no road joins the ring";
        EXPECT_EQ(net->RouteOffset(ring[c.from]), rec.m_nLinkOffset) << "once round: the record is kept";
        EXPECT_EQ(0.0, in.dValue);
        continue;
      }
      EXPECT_EQ(net->RouteOffset(c.road), in.nLinkOffset);
      EXPECT_EQ(c.entryOnly, in.bNoExit);
      EXPECT_EQ(net->RouteOffset(ring[c.at]), rec.m_nLinkOffset);
      EXPECT_DOUBLE_EQ(c.position, in.dValue);
    }
  }
}

}  // namespace
}  // namespace routing_test
