// The route spline processor's own steps over a hand-made route: which
// segments become candidates (size, distance, directions, the table
// limit), how streets share points and chains, repeated geometry, and the
// lookup of a match's segment in the buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../Platform/platform_fixture.h"
#include "../Routing/routing_fixture.h"
#include "support/roadnet/TestStrings.h"
#include "support/roadnet/TownPicture.h"
#include "SearchSys/inc/Navigation/GpsAndNav.h"
#include "SearchSys/inc/Navigation/RouteSplineProcessor.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "town_engine_fixture.h"

namespace {

class RouteSplineProcessorTest : public nav_test::TownEngineTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    StartEngine(nullptr);
    routing = CRoutingEngine::Create();
    ASSERT_NE(nullptr, routing);
    ASSERT_TRUE(routing->Init(roadnet_test::FakeReader(), &strings, 0xFFFFFFFFu, &traffic, &roadblocks));
    // Three path links (2 at the start, 0 at the destination) on three
    // different road links; link 1 runs against its point order.
    for (int i = 0; i < 3; ++i) {
      TLinkPathData l;
      l.m_nLinkOffset = 100 + i;
      l.m_nTileID = 7;
      l.m_nLinkFlags = i == 1 ? ePathLinkAgainst : 0;
      routing->GetPathLinkArray().push_back(l);
    }
    owned.reset(new CRouteSplineProcessor());
    owned->SetSources(routing, net.get());
  }
  void TearDown() override {
    owned.reset();
    CRoutingEngine::Destroy(routing);
    TownEngineTest::TearDown();
  }
  static TLinkAllData Link(std::initializer_list<vec2i> points, uint16 attributes = 0) {
    TLinkAllData l;
    for (const vec2i& p : points) l.arrPoints.push_back(p);
    l.nNumPoints = int32(l.arrPoints.size());
    l.wLinkAttributes = attributes;
    return l;
  }
  int32 Candidates(const TLinkAllData& link, uint32 pathLink, int32 already = 0) {
    CGPSInfo& g = progress();
    g.nFreeMatchLinkID = already;
    const recti box(p.x - 300, p.y - 300, p.x + 300, p.y + 300);
    EXPECT_TRUE(owned->FillSegments(pathLink, p, box, link, g));
    return g.nFreeMatchLinkID - already;
  }

  roadnet_test::TestStrings strings;
  routing_test::InstantTraffic traffic;
  routing_test::NoRoadblocks roadblocks;
  CRoutingEngine* routing = nullptr;
  std::unique_ptr<CRouteSplineProcessor> owned;
  vec2i p{1000, 1000};
};

TEST_F(RouteSplineProcessorTest, WhichSegmentsBecomeCandidates) {
  struct Case {
    const char* name;
    TLinkAllData link;
    uint32 pathLink;
    int32 already;
    int32 added;
  } cases[] = {
      {"two-way link: the route's direction", Link({{990, 1000}, {1010, 1000}}), 0, 0, 1},
      {"two points 2 units apart", Link({{999, 1000}, {1001, 1000}}), 0, 0, 0},
      {"two points 3 units apart", Link({{999, 1000}, {1002, 1000}}), 0, 0, 1},
      {"short segment inside a longer link", Link({{999, 1000}, {1001, 1000}, {1001, 1100}}), 0, 0, 2},
      {"one-way along its points", Link({{990, 1000}, {1010, 1000}}, 0x100), 0, 0, 1},
      {"one-way both bits clear on a link against the route", Link({{990, 1000}, {1010, 1000}}), 1, 0, 1},
      {"no travel along the points", Link({{990, 1000}, {1010, 1000}}, 0x200), 0, 0, 1},
      {"outside the box", Link({{2000, 2000}, {2100, 2000}}), 0, 0, 0},
      {"597 in the table still adds", Link({{990, 1000}, {1010, 1000}}), 0, 597, 1},
      {"598 in the table adds none", Link({{990, 1000}, {1010, 1000}}), 0, 598, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.added, Candidates(c.link, c.pathLink, c.already));
  }
  // Directions: along the points on path link 0, against them on path link
  // 1 (which runs against its link), and the one-way bits.
  const CGPSInfo& g = progress();
  Candidates(Link({{990, 1000}, {1010, 1000}}), 0);
  EXPECT_EQ(990, g.arrCandidates[0].ptStart.x);
  EXPECT_NEAR(90.0, g.arrCandidates[0].dHeading, 1e-9);
  EXPECT_EQ(eMatchOnRouteForward | eMatchLinkOrder | eMatchNotGood, g.arrCandidates[0].nFlags);
  EXPECT_EQ(0, g.arrCandidates[0].nPathLinkID);
  EXPECT_EQ(100, g.arrCandidates[0].nLinkID);
  Candidates(Link({{990, 1000}, {1010, 1000}}), 1);
  EXPECT_EQ(1010, g.arrCandidates[0].ptStart.x);
  EXPECT_NEAR(270.0, g.arrCandidates[0].dHeading, 1e-9);
  Candidates(Link({{990, 1000}, {1010, 1000}}, 0x200), 0);
  EXPECT_EQ(1010, g.arrCandidates[0].ptStart.x) << "only against the points";
  EXPECT_EQ(0, g.arrCandidates[0].nFlags & eMatchOnRouteForward);
}

TEST_F(RouteSplineProcessorTest, StreetsShareTheirMeetingPointAndFormChains) {
  CRouteSplineProcessor& rsp = *owned;
  // Path link 2 then 1 (stored reversed) meet at (20, 0); path link 0
  // starts elsewhere: a second chain.
  ASSERT_TRUE(rsp.PopulateBuffer(2, Link({{0, 0}, {10, 0}, {20, 0}})));
  ASSERT_TRUE(rsp.PopulateBuffer(1, Link({{40, 0}, {30, 0}, {20, 0}})));
  ASSERT_TRUE(rsp.PopulateBuffer(0, Link({{100, 100}, {110, 100}})));
  ASSERT_EQ(7u, rsp.GetPointCount());
  const TSplineInputPoint* pts = rsp.GetPoints();
  const uint32 expectedX[] = {0, 10, 20, 30, 40, 100, 110};
  const uint32 expectedIds[] = {200000, 199999, 100000, 99999, 0, 0, 0xFFFFFFFFu};
  for (uint32 i = 0; i < 7; ++i) {
    EXPECT_EQ(int32(expectedX[i]), pts[i].x) << i;
    EXPECT_EQ(expectedIds[i], pts[i].id) << i;
  }
  const auto& streets = rsp.GetStreets();
  ASSERT_EQ(3u, streets.size());
  EXPECT_EQ(2u, streets[1].first);  // shares point 2
  EXPECT_EQ(5u, streets[1].end);
  EXPECT_EQ(streets[0].m_nChain, streets[1].m_nChain);
  EXPECT_EQ(streets[0].m_nChain + 1, streets[2].m_nChain);
  EXPECT_EQ(2u, rsp.GetChainCount());
  TRSPBuffPoints chain;
  ASSERT_TRUE(rsp.GetChainPts(0, chain));
  EXPECT_EQ(5u, chain.count);
  ASSERT_TRUE(rsp.GetChainPts(1, chain));
  EXPECT_EQ(2u, chain.count);
  EXPECT_FALSE(rsp.GetChainPts(2, chain));
  // A match on path link 1's stored segment 0 (its last in travel order)
  // is the buffer segment 3..4; on path link 2's segment 1: 1..2.
  TLinkMapMatchInfo m;
  uint32 c = 0;
  m.nPathLinkID = 1;
  m.nRouteStreetSegment = 0;
  EXPECT_EQ(3u, rsp.GetChainSegment(m, c));
  EXPECT_EQ(0u, c);
  m.nPathLinkID = 2;
  m.nRouteStreetSegment = 1;
  EXPECT_EQ(1u, rsp.GetChainSegment(m, c));
  m.nRouteStreetSegment = 2;  // past the street
  EXPECT_EQ(uint32(-1), rsp.GetChainSegment(m, c));
  m.nPathLinkID = 3;  // not a path link
  EXPECT_EQ(uint32(-1), rsp.GetChainSegment(m, c));
}

TEST_F(RouteSplineProcessorTest, ALinkDrivenTwiceKeepsOnePointSet) {
  CRouteSplineProcessor& rsp = *owned;
  // Path links 1 and 0 are the same road link in the same direction.
  routing->GetPathLinkArray()[1].m_nLinkOffset = 100;
  routing->GetPathLinkArray()[1].m_nLinkFlags = 0;
  const TLinkAllData link = Link({{0, 0}, {10, 0}, {20, 0}});
  TCompLink previous, current;
  current.count = 3;
  current.first = vec2i(0, 0);
  current.last = vec2i(20, 0);
  EXPECT_FALSE(rsp.CheckDuplicateLink(1, previous, current)) << "no street yet";
  ASSERT_TRUE(rsp.PopulateBuffer(1, link));
  previous = current;
  EXPECT_TRUE(rsp.CheckDuplicateLink(0, previous, current));
  ASSERT_EQ(2u, rsp.GetStreets().size());
  EXPECT_EQ(3u, rsp.GetPointCount());
  EXPECT_EQ(rsp.GetStreets()[0].first, rsp.GetStreets()[1].first);
  EXPECT_EQ(0u, rsp.GetStreets()[1].pathLink);
  // Other geometry is not a repeat; the comparison record takes it.
  TCompLink other = current;
  other.last = vec2i(30, 0);
  EXPECT_FALSE(rsp.CheckDuplicateLink(0, previous, other));
  EXPECT_EQ(30, previous.last.x);
}

// Straight ahead: along the first street up to the corner, not beyond it.
TEST_F(RouteSplineProcessorTest, StraightAheadStopsAtACorner) {
  CRouteSplineProcessor& rsp = *owned;
  ASSERT_TRUE(rsp.PopulateBuffer(2, Link({{0, 0}, {100, 0}, {200, 0}})));
  // Path link 1 runs against its points: stored from the far end.
  ASSERT_TRUE(rsp.PopulateBuffer(1, Link({{200, -200}, {200, -100}, {200, 0}})));
  TLinkMapMatchInfo m;
  m.nPathLinkID = 2;
  m.nRouteStreetSegment = 0;
  m.ptStart = vec2i(0, 0);
  m.ptEnd = vec2i(100, 0);
  m.ptProjection = vec2i(50, 0);
  ASSERT_TRUE(rsp.UpdateSpline(m));
  ASSERT_TRUE(rsp.HasSpline());
  ASSERT_TRUE(rsp.MatchOnSpline(m, vec2d(50, 3)));
  EXPECT_NEAR(0.5, rsp.GetSlot(0).fraction, 1e-9);
  const double toCorner = net->GetWGS84()->GetApproxDistMFromWGS84D(vec2i(50, 0), vec2i(200, 0));
  EXPECT_TRUE(rsp.IsRouteStraightAhead(uint32(toCorner * 0.9)));
  EXPECT_FALSE(rsp.IsRouteStraightAhead(uint32(toCorner * 1.1)));
  // Points on the spline ahead of the match, and the saved estimate.
  vec2d p;
  double heading;
  EXPECT_TRUE(rsp.GetEstimatedGPSPointOnSpline(10.0, p, heading, false, false));
  EXPECT_NEAR(90.0, heading, 2.0);
  // For a person to look at: the route's points (grey), the knots (dots)
  // and the spline sampled every metre (blue) round the corner.
  std::vector<vec2d> samples;
  const CSmoothSpline& spline = rsp.GetSpline();
  ASSERT_TRUE(spline.ExportSmoothGPSPoints(0, spline.Knots().back().index, 1e9, samples));
  roadnet_test::PictureLink route;
  for (uint32 i = 0; i < rsp.GetPointCount(); ++i) route.points.push_back(vec2i(rsp.GetPoints()[i].x, rsp.GetPoints()[i].y));
  std::vector<vec2i> knots;
  vec2d at;
  double h;
  for (uint32 i = 0; i + 1 < spline.Knots().size(); ++i) {
    spline.Evaluate(i, 0, at, h);
    knots.push_back(vec2i(int32(std::lround(at.x)), int32(std::lround(at.y))));
  }
  roadnet_test::PicturePath curve;
  for (const vec2d& q : samples) curve.points.push_back(vec2i(int32(std::lround(q.x)), int32(std::lround(q.y))));
  curve.colour = 0x00FF0000;
  std::vector<vec2i> placed;
  const std::string file = roadnet_test::DrawNetwork({route}, knots, "route_spline_corner", {}, {curve}, &placed);
  ASSERT_FALSE(file.empty());
  EXPECT_TRUE(roadnet_test::OnDrawnPixels(file, placed));
}

// The overlay in camera units (map units x 32): the chain's points, the
// whole spline and the spline along one street of the current chain.
TEST_F(RouteSplineProcessorTest, OverlayOfTheChainsAndTheSpline) {
  CRouteSplineProcessor& rsp = *owned;
  ISmootherVisualInfo::TBuffPoints pts;
  EXPECT_FALSE(rsp.GetSplinePts(2, &pts));
  EXPECT_EQ(1, log->CountLevel(5, "GetSplinePts() ! No valid spline available!"));
  ASSERT_TRUE(rsp.PopulateBuffer(2, Link({{0, 0}, {100, 0}, {200, 0}})));
  ASSERT_TRUE(rsp.PopulateBuffer(1, Link({{200, -200}, {200, -100}, {200, 0}})));
  EXPECT_EQ(1u, rsp.GetChainCount(ISmootherVisualInfo::eRouteChains));
  EXPECT_EQ(1u, rsp.GetChainCount(ISmootherVisualInfo::eSpline));
  EXPECT_EQ(0u, rsp.GetChainCount(ISmootherVisualInfo::eRawFixMarker));
  EXPECT_FALSE(rsp.IsPathLinkInChain(2)) << "no spline yet";
  TLinkMapMatchInfo m;
  m.nPathLinkID = 2;
  m.nRouteStreetSegment = 0;
  m.ptStart = vec2i(0, 0);
  m.ptEnd = vec2i(100, 0);
  ASSERT_TRUE(rsp.UpdateSpline(m));
  const double ox = net->GetOriginX(), oy = net->GetOriginY();
  auto camera = [&](double x, double y) {
    return vec2i(int32(std::lround((x + ox) * 32)), int32(std::lround((oy - y) * 32)));
  };
  ASSERT_TRUE(rsp.GetChainPts(ISmootherVisualInfo::eRouteChains, 0, &pts));
  const vec2i corner[] = {vec2i(0, 0), vec2i(100, 0), vec2i(200, 0), vec2i(200, -100), vec2i(200, -200)};
  ASSERT_EQ(5u, pts.count);
  for (uint32 i = 0; i < 5; ++i) EXPECT_EQ(camera(corner[i].x, corner[i].y), pts.points[i]) << i;
  EXPECT_FALSE(rsp.GetChainPts(ISmootherVisualInfo::eRouteChains, 1, &pts)) << "one chain only";
  // The spline every metre from the start round the corner to the end
  // (400 frame units of about 0.74 m east and 1.1 m north).
  ASSERT_TRUE(rsp.GetChainPts(ISmootherVisualInfo::eSpline, 7, &pts));
  const double length = net->GetWGS84()->GetApproxDistMFromWGS84D(vec2i(0, 0), vec2i(200, 0)) +
                        net->GetWGS84()->GetApproxDistMFromWGS84D(vec2i(200, 0), vec2i(200, -200));
  EXPECT_NEAR(length, double(pts.count), 0.05 * length);
  EXPECT_EQ(camera(0, 0), pts.points[0]);
  EXPECT_EQ(camera(200, -200), pts.points[pts.count - 1]);
  // Along one street, a point a metre: path link 2 from the start to the
  // corner, path link 1 from the corner on. The smoothing spline cuts the
  // corner by a few units; both streets meet at the same point there.
  auto within = [&](const vec2i& a, const vec2i& b, double units) {
    return std::hypot((a.x - b.x) / 32.0, (a.y - b.y) / 32.0) <= units;
  };
  struct Case {
    uint32 pathLink;
    vec2i from, to;
    double fromUnits, toUnits;
  } streets[] = {{2, vec2i(0, 0), vec2i(200, 0), 1, 4}, {1, vec2i(200, 0), vec2i(200, -200), 4, 1}};
  vec2i meeting;
  for (const Case& c : streets) {
    SCOPED_TRACE(c.pathLink);
    EXPECT_TRUE(rsp.IsPathLinkInChain(c.pathLink));
    ASSERT_TRUE(rsp.GetSplinePts(c.pathLink, &pts));
    const double metres = net->GetWGS84()->GetApproxDistMFromWGS84D(c.from, c.to);
    EXPECT_NEAR(metres, double(pts.count), 0.03 * metres);
    EXPECT_TRUE(within(camera(c.from.x, c.from.y), pts.points[0], c.fromUnits));
    EXPECT_TRUE(within(camera(c.to.x, c.to.y), pts.points[pts.count - 1], c.toUnits));
    if (c.pathLink == 2) meeting = pts.points[pts.count - 1];
    if (c.pathLink == 1) {
      EXPECT_TRUE(within(meeting, pts.points[0], 0.1));
    }
  }
  // Path link 0 is a route link without a street here; 3 is past the route.
  EXPECT_FALSE(rsp.IsPathLinkInChain(0));
  EXPECT_FALSE(rsp.GetSplinePts(0, &pts));
  EXPECT_EQ(1, log->CountLevel(5, "GetSplinePts() ! nPathID(0) not found!"));
  EXPECT_FALSE(rsp.GetSplinePts(3, &pts));
  EXPECT_EQ(1, log->CountLevel(5, "GetSplinePts() ! nPathID(3) >= nLinks(3)"));
}

}  // namespace

namespace {

// A link is cut to the part of the route between the waypoint points the
// routing engine reports for its path link (filled in at the first search
// of a route): a start point replaces the points before it (not repeated
// when it is the next point), an end point closes the kept points (not
// repeated either); a link left with under two points or naming segments
// it does not have is not used. The route: path link 3 at the start, 2
// without a waypoint, 1 at waypoint B (its map link in the case's
// direction), 0 at the destination C on another map link, or, for the
// cuts on both sides, on the same map link as 1.
class RouteSplineClipTest : public RouteSplineProcessorTest {
 protected:
  enum Layout { eBeforeB, eAfterB, eBetweenBAndC };
  void Route(Layout layout) {
    CPathLinkArray& links = routing->GetPathLinkArray();
    links.clear();
    for (int i = 0; i < 4; ++i) {
      TLinkPathData l;
      l.m_nLinkOffset = 100 + i;
      l.m_nTileID = 7;
      links.push_back(l);
    }
    links[1].m_nWayPointNum = 1;
    links[0].m_nWayPointNum = 2;
    // Link 1 is driven against its points when the route reaches B on it.
    if (layout == eBeforeB) links[1].m_nLinkFlags = ePathLinkAgainst;
    if (layout == eBetweenBAndC) links[0].m_nLinkOffset = links[1].m_nLinkOffset;
    routing->SetRouteAvailable(true);
  }
  void Waypoint(int32 index, const vec2i& matched, int32 segment) {
    CSSWaypoints* list = routing->GetWaypoints();
    while (list->GetCount() <= index) {
      CBaseWaypoint w;
      w.SetPosition(vec2i(1155000, 4815000));
      ASSERT_TRUE(list->InsertWaypoint(w, list->GetCount(), false));
    }
    TWayPoint* w = list->GetWaypoint(index);
    w->m_nWaypointNum = uint16(index);
    w->m_vMatchPos = matched;
    w->m_nMatchSegment = segment;
  }
  bool Search(int32 previous = TQ7INT_MAX) {
    CGPSInfo& g = progress();
    g.nFreeMatchLinkID = 0;
    // Its result does not matter here: the waypoint cuts are taken before
    // any link geometry is read.
    owned->FindNearestRoutesSegments(p, g, previous);
    return true;
  }
  static TLinkAllData Points(const std::vector<vec2i>& points) {
    TLinkAllData l;
    for (const vec2i& q : points) l.arrPoints.push_back(q);
    l.nNumPoints = int32(points.size());
    return l;
  }
};

TEST_F(RouteSplineClipTest, LinksAreCutAtTheirWaypoints) {
  const std::vector<vec2i> P = {vec2i(0, 0), vec2i(10, 0), vec2i(20, 0), vec2i(30, 0), vec2i(40, 0)};
  struct Case {
    const char* what;
    Layout layout;
    vec2i b;  // where B (and C between) lie on the link, and their segments
    int32 bs;
    vec2i c;
    int32 cs;
    bool used;
    std::vector<vec2i> points;
    int32 base;
  } cases[] = {
      {"ends at segment 2", eBeforeB, vec2i(25, 0), 2, {}, 0, true, {P[0], P[1], P[2], vec2i(25, 0)}, 0},
      {"ends on point 2", eBeforeB, vec2i(20, 0), 2, {}, 0, true, {P[0], P[1], P[2]}, 0},
      {"starts in segment 1", eAfterB, vec2i(15, 0), 1, {}, 0, true, {vec2i(15, 0), P[2], P[3], P[4]}, 1},
      {"starts on point 2", eAfterB, vec2i(20, 0), 1, {}, 0, true, {vec2i(20, 0), P[3], P[4]}, 2},
      {"between", eBetweenBAndC, vec2i(5, 0), 0, vec2i(33, 0), 3, true,
       {vec2i(5, 0), P[1], P[2], P[3], vec2i(33, 0)}, 0},
      {"within one segment", eBetweenBAndC, vec2i(32, 0), 3, vec2i(35, 0), 3, true, {vec2i(32, 0), vec2i(35, 0)}, 3},
      {"one point left", eBetweenBAndC, vec2i(30, 0), 2, vec2i(30, 0), 2, false, {}, 0},
      {"start segment past the points", eAfterB, vec2i(50, 0), 4, {}, 0, false, {}, 0},
      {"end segment past the points", eBeforeB, vec2i(50, 0), 5, {}, 0, false, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    owned->Reset(true);
    Route(c.layout);
    Waypoint(0, vec2i(0, 0), 0);
    Waypoint(1, c.b, c.bs);
    Waypoint(2, c.c, c.cs);
    ASSERT_TRUE(Search());
    TLinkAllData link = Points(P);
    TWaypointRouteLink record;
    EXPECT_EQ(c.used, owned->ClipAtWaypoint(1, link, record));
    if (!c.used) continue;
    ASSERT_EQ(int32(c.points.size()), link.nNumPoints);
    for (size_t i = 0; i < c.points.size(); ++i) EXPECT_EQ(c.points[i], link.arrPoints[uint32(i)]) << i;
    EXPECT_EQ(c.base, record.base);
    // The path link without a waypoint keeps its points.
    TLinkAllData untouched = Points(P);
    EXPECT_TRUE(owned->ClipAtWaypoint(2, untouched, record));
    EXPECT_EQ(int32(P.size()), untouched.nNumPoints);
    // The cuts are those of the route's first search: a waypoint moved
    // afterwards changes nothing until a new route (full reset).
    Waypoint(1, vec2i(1, 0), 0);
    Waypoint(2, vec2i(39, 0), 3);
    owned->Reset(false);
    ASSERT_TRUE(Search());
    EXPECT_FALSE(owned->HasState(CRouteSplineProcessor::eNoWaypointMap));
    TLinkAllData again = Points(P);
    EXPECT_TRUE(owned->ClipAtWaypoint(1, again, record));
    EXPECT_EQ(int32(c.points.size()), again.nNumPoints);
    owned->Reset(true);
    again = Points(P);
    EXPECT_TRUE(owned->ClipAtWaypoint(1, again, record));
    EXPECT_EQ(int32(P.size()), again.nNumPoints) << "a new route has no cuts before its first search";
  }
}

// Near the destination the search reaches path link 0. It is never cut:
// its points run on past the destination (guidance sees the destination
// passed only from a match beyond it), also when the road link before is
// the same one, or when the path link before carries a waypoint on that
// road link; that path link keeps its own part.
TEST_F(RouteSplineClipTest, TheDestinationLinkKeepsAllItsPoints) {
  const std::vector<vec2i> P = {vec2i(0, 0), vec2i(10, 0), vec2i(20, 0), vec2i(30, 0), vec2i(40, 0)};
  const std::vector<vec2i> fromB = {vec2i(15, 0), P[2], P[3], P[4]};
  enum { eOtherRoadLink, eSameRoadLink, eWaypointOnTheLinkBefore };
  for (int layout : {eOtherRoadLink, eSameRoadLink, eWaypointOnTheLinkBefore}) {
    SCOPED_TRACE(layout);
    owned->Reset(true);
    Route(eAfterB);
    CPathLinkArray& links = routing->GetPathLinkArray();
    if (layout != eOtherRoadLink) links[0].m_nLinkOffset = links[1].m_nLinkOffset;
    if (layout == eWaypointOnTheLinkBefore) {
      links[0].m_nWayPointNum = TQ7SHORT_MAX;
    } else {
      links[1].m_nWayPointNum = TQ7SHORT_MAX;  // no waypoint before the destination
    }
    Waypoint(0, vec2i(0, 0), 0);
    Waypoint(1, vec2i(15, 0), 1);
    Waypoint(2, vec2i(25, 0), 2);
    ASSERT_TRUE(Search(0));
    EXPECT_TRUE(owned->HasState(CRouteSplineProcessor::eNoWaypointMap)) << "the first search of the route";
    TLinkAllData link = Points(P);
    TWaypointRouteLink record;
    EXPECT_TRUE(owned->ClipAtWaypoint(0, link, record));
    EXPECT_EQ(int32(P.size()), link.nNumPoints);
    TLinkAllData before = Points(P);
    EXPECT_TRUE(owned->ClipAtWaypoint(1, before, record));
    const std::vector<vec2i> kept(before.arrPoints.begin(), before.arrPoints.begin() + before.nNumPoints);
    EXPECT_EQ(layout == eWaypointOnTheLinkBefore ? fromB : P, kept) << "the path link before, from its waypoint on";
  }
}

// A path link that the routing engine reports as driven whole (the road
// link before is the same one and the next path link carries the same
// waypoint) keeps its points.
TEST_F(RouteSplineClipTest, ALinkDrivenWholeKeepsItsPoints) {
  const std::vector<vec2i> P = {vec2i(0, 0), vec2i(10, 0), vec2i(20, 0), vec2i(30, 0), vec2i(40, 0)};
  owned->Reset(true);
  Route(eAfterB);
  CPathLinkArray& links = routing->GetPathLinkArray();
  links[2].m_nLinkOffset = links[1].m_nLinkOffset;
  links[1].m_nWayPointNum = 2;
  Waypoint(0, vec2i(0, 0), 0);
  Waypoint(1, vec2i(0, 0), 0);
  Waypoint(2, vec2i(25, 0), 2);
  ASSERT_TRUE(Search(0));
  TLinkAllData link = Points(P);
  TWaypointRouteLink record;
  EXPECT_TRUE(owned->ClipAtWaypoint(1, link, record));
  EXPECT_EQ(int32(P.size()), link.nNumPoints);
}

// A road link driven on two path links in a row, the first leg ending at B
// inside it and the second starting there: back from B (link 2 up to B,
// link 1 back from B against its points) or through B (both against the
// points). Each path link keeps its own part of the road link, that of the
// second leg entered at the route's first search too, though the search
// gathers no path link past the first leg's end.
TEST_F(RouteSplineClipTest, ARoadLinkOnTwoPathLinksKeepsEachLegsPart) {
  const std::vector<vec2i> P = {vec2i(0, 0), vec2i(10, 0), vec2i(20, 0), vec2i(30, 0), vec2i(40, 0)};
  const std::vector<vec2i> upToB = {P[0], P[1], P[2], vec2i(25, 0)}, fromB = {vec2i(25, 0), P[3], P[4]};
  struct Case {
    const char* what;
    bool firstAgainst;
    std::vector<vec2i> first, second;  // the parts of path links 2 and 1
  } cases[] = {{"back from B", false, upToB, upToB}, {"through B", true, fromB, upToB}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    owned->Reset(true);
    Route(eBeforeB);
    CPathLinkArray& links = routing->GetPathLinkArray();
    links[2].m_nLinkOffset = links[1].m_nLinkOffset;
    links[2].m_nWayPointNum = 1;
    links[2].m_nLinkFlags = c.firstAgainst ? ePathLinkAgainst : 0;
    Waypoint(0, vec2i(0, 0), 0);
    Waypoint(1, vec2i(25, 0), 2);
    Waypoint(2, vec2i(0, 0), 0);
    ASSERT_TRUE(Search(2));
    TWaypointRouteLink record;
    TLinkAllData first = Points(P);
    EXPECT_TRUE(owned->ClipAtWaypoint(2, first, record));
    EXPECT_EQ(c.first, std::vector<vec2i>(first.arrPoints.begin(), first.arrPoints.begin() + first.nNumPoints));
    TLinkAllData second = Points(P);
    EXPECT_TRUE(owned->ClipAtWaypoint(1, second, record));
    EXPECT_EQ(c.second, std::vector<vec2i>(second.arrPoints.begin(), second.arrPoints.begin() + second.nNumPoints));
  }
}

}  // namespace
