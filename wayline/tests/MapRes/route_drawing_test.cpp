// Route links and the per-view route drawing data over a scripted path.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform_fixture.h"
#include "support/recording_progress.h"
#include "support/route_fakes.h"
#include "support/route_update_recorder.h"
#include "support/waypoint_label_calls.h"

using namespace route_fakes;

namespace {

class RouteDrawingTest : public testing_platform::PlatformTest {
 protected:
  // Blue fill, navy outline, grey for the driven part.
  static TRouteColours ThreeColours() {
    TRouteColours c;
    c.fill = 0xFF0000FFu;
    c.outline = 0xFF000080u;
    c.passed = 0xFF808080u;
    return c;
  }
  FakeRoute route;
  FakeMap map;
  FakeView view;
  int service = 0;  // the map service handle
  std::unique_ptr<CRouteDrawingData> data;

  void Make(int32 links, int32 length = 100) {
    StraightRoute(route, map, links, length);
    data.reset(new CRouteDrawingData(&route, &map));
  }
  void Start() {
    ASSERT_TRUE(data->Create());
    data->SetCurrentState(&service);
  }
  std::map<int32, CRouteLink*>& Links() { return data->GetCurrentState()->routeLinks; }
  // Waypoint clips of a 3-link route: the start link begins at x + 40
  // (after stored point 1), the destination link ends at x + 260 (after
  // point 2).
  void ClipTheEnds() {
    const int32 y = kOy + 50;
    route.clips[2].start = Local(vec2i(kOx + 40, y));
    route.clips[2].s = 1;
    route.clips[0].end = Local(vec2i(kOx + 260, y));
    route.clips[0].e = 2;
  }
  static std::vector<vec2i> Points(const CRouteLink* l) {
    return std::vector<vec2i>(l->m_pGeometry->GetPoints(), l->m_pGeometry->GetPoints() + l->m_pGeometry->GetNumPoints());
  }
};

TEST_F(RouteDrawingTest, VisibleLinksBecomeTravelOrderPolylinesInMapUnits) {
  Make(4);
  // The third travel link is driven against its stored points.
  route.links[1].m_nLinkFlags |= ePathLinkAgainst;
  std::reverse(map.roads[12].points.begin(), map.roads[12].points.end());
  Start();
  EXPECT_EQ(recti(kOx, kOy + 50, kOx + 400, kOy + 50), data->GetRouteRect()) << "converted once, normalised";
  ASSERT_TRUE(data->Culling(&view));
  ASSERT_EQ(4u, Links().size());
  for (int32 k = 0; k < 4; ++k) {
    const int32 t = 3 - k;
    const std::vector<vec2i> pts = Points(Links()[k]);
    ASSERT_EQ(5u, pts.size()) << k;
    EXPECT_EQ(vec2i(kOx + 100 * t, kOy + 50), pts.front()) << k;
    EXPECT_EQ(vec2i(kOx + 100 * t + 100, kOy + 50), pts.back()) << k;
    EXPECT_TRUE(Links()[k]->m_nFlags & kRL_Complete);
    EXPECT_EQ(k, Links()[k]->m_nRouteLinkId);
  }
  EXPECT_EQ(vec2i(kOx + 300, kOy + 50), route.links[0].m_ptLinkFirstPoint);
  // A second frame keeps the links: nothing is loaded again.
  const int loads = map.loads;
  data->Culling(&view);
  EXPECT_EQ(loads, map.loads);
  // Creating the data again does not convert the records twice.
  ASSERT_TRUE(data->Create());
  EXPECT_EQ(recti(kOx, kOy + 50, kOx + 400, kOy + 50), data->GetRouteRect());
}

TEST_F(RouteDrawingTest, SpeedClassAndDirection) {
  Make(1);
  struct Case {
    uint32 mapSpeed;
    uint8 byte, klass;
    uint16 flags;
    uint16 speed;
    uint8 routeFlags;
    uint32 direction;
  } cases[] = {
      {0, 10, 3, 0, 30, kRL_Complete, 3},
      {50, 40, 0x18, 0x4000, 50, kRL_Complete | kRL_Class8, 2},
      {20, 90, 8, 0xC000, 90, kRL_Complete | kRL_Class8, 0},
  };
  for (const Case& c : cases) {
    route.links[0].m_nLinkSpeed = c.byte;
    route.links[0].m_nLinkType = c.klass;
    route.links[0].m_nLinkFlags = c.flags;
    map.roads[10].speed = c.mapSpeed;
    CRouteLink link;
    int32 none = -1;
    ASSERT_TRUE(data->Create());
    ASSERT_TRUE(link.Create(&map, &route.links, data.get(), 0, none, true));
    EXPECT_EQ(c.speed, link.m_nSpeed);
    EXPECT_EQ(c.klass & 15, link.m_nClass);
    EXPECT_EQ(c.routeFlags, link.m_nFlags);
    EXPECT_EQ(c.direction, link.GetDirection(&route.links));
  }
  CRouteLink link;
  link.m_nRouteLinkId = 5;
  EXPECT_EQ(3u, link.GetDirection(&route.links));
  int32 none = -1;
  EXPECT_FALSE(link.Create(&map, &route.links, data.get(), 1, none, true));
  EXPECT_EQ(1, log->Count("path link size 1 < route link id 1"));
  EXPECT_FALSE(link.Create(nullptr, &route.links, data.get(), 0, none, true));
  EXPECT_EQ(1, log->Count("CRouteLink::Create error - map mgr"));
}

TEST(RouteLinkSpeedTest, TheRecordsSpeedForTheDirectionOfTravel) {
  const int32 w = 7 | 12 << 5;  // 35 km/h along the stored points, 60 against them
  struct Case {
    int32 value;
    bool against, inverted;
    uint32 speed;
  } cases[] = {
      {w, false, false, 35}, {w, true, false, 60}, {w, false, true, 60}, {w, true, true, 35},
      {-1, false, false, 0}, {31 | 31 << 5 | 0x400, true, false, 155},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.speed, RouteLinkSpeed(c.value, c.against, c.inverted)) << c.value << c.against << c.inverted;
}

TEST_F(RouteDrawingTest, SplineLinksTakeTheNavigationSplinesPoints) {
  Make(3);
  const std::vector<vec2i> curve{vec2i(32, 64), vec2i(3200, 96), vec2i(6400, 640)};
  route.spline[1] = curve;
  route.spline[2] = {};
  route.links[1].m_nLinkSpeed = 12;
  ASSERT_TRUE(data->Create());
  CRouteLink link;
  link.m_nRouteLinkId = 1;
  ASSERT_TRUE(link.CreateFromSpline(&route, &route.links, 1));
  ASSERT_NE(nullptr, link.m_pGeometry);
  EXPECT_EQ(curve, Points(&link)) << "1/32 units, unchanged";
  EXPECT_EQ(kRL_Complete | kRL_Spline, link.m_nFlags);
  EXPECT_EQ(12, link.m_nSpeed) << "the path link's byte, not raised to 30";
  EXPECT_EQ(100, link.m_nLength);
  EXPECT_EQ(1, link.m_nRouteLinkId);
  EXPECT_EQ(CRouteLink::kNoClip, link.m_StartClip.x);
  route.links[1].m_nLinkType = 8;
  ASSERT_TRUE(link.CreateFromSpline(&route, &route.links, 1));
  EXPECT_EQ(kRL_Complete | kRL_Spline | kRL_Class8, link.m_nFlags);
  route.links[1].m_nLinkType = 0x18;  // the whole byte is compared
  ASSERT_TRUE(link.CreateFromSpline(&route, &route.links, 1));
  EXPECT_EQ(kRL_Complete | kRL_Spline, link.m_nFlags);
  // An empty answer: no geometry, success.
  ASSERT_TRUE(link.CreateFromSpline(&route, &route.links, 2));
  EXPECT_EQ(nullptr, link.m_pGeometry);
  EXPECT_EQ(0, link.m_nFlags);
  // Refusals.
  EXPECT_FALSE(link.CreateFromSpline(&route, &route.links, 0));
  EXPECT_EQ(1, log->Count("CreateFromSpline error - GetSplinePoints failed for iRouteLinkID(0)!"));
  EXPECT_FALSE(link.CreateFromSpline(&route, &route.links, 3));
  EXPECT_EQ(1, log->Count("CreateFromSpline error - path link size 3 < route link id 3"));
  EXPECT_FALSE(link.CreateFromSpline(&route, nullptr, 0));
  EXPECT_EQ(1, log->Count("CreateFromSpline error - route engine"));
  for (const auto& r : route.splineRequests) {
    EXPECT_EQ(-1, r.value);
    EXPECT_FALSE(r.fromEnd);
  }
}

TEST_F(RouteDrawingTest, AugmentedRealityViewsDrawTheSplineAndSwitchBack) {
  Make(3);
  route.spline[0] = {vec2i(32, 32), vec2i(64, 32)};
  route.spline[2] = {vec2i(96, 32), vec2i(128, 32), vec2i(160, 64)};
  Start();
  view.augmentedReality = true;
  route.splineReady = false;
  ASSERT_TRUE(data->Culling(&view));
  EXPECT_TRUE(Links().empty()) << "nothing until the spline is ready";
  EXPECT_FALSE(data->GetCurrentState()->splineLinks);
  route.splineReady = true;
  const int loads = map.loads;
  data->Culling(&view);
  EXPECT_TRUE(data->GetCurrentState()->splineLinks);
  ASSERT_EQ(2u, Links().size()) << "only the links the spline covers";
  EXPECT_EQ(route.spline[2], Points(Links()[2]));
  EXPECT_TRUE(Links()[0]->m_nFlags & kRL_Spline);
  EXPECT_EQ(loads, map.loads) << "no map reads";
  // An unchanged spline keeps the links; a changed one rebuilds them.
  const size_t asked = route.splineRequests.size();
  data->Culling(&view);
  EXPECT_EQ(asked, route.splineRequests.size());
  route.splineChanged = true;
  route.spline[2] = {vec2i(96, 32), vec2i(192, 32)};
  data->Culling(&view);
  EXPECT_EQ(route.spline[2], Points(Links()[2]));
  // The spline's points of a link, from its end, for a request value.
  uint32 count = 0;
  int32 flags = kRL_Spline | 0x80;
  const vec2i* p = data->GetRouteLinkPoints(2, count, flags, 7);
  ASSERT_NE(nullptr, p);
  EXPECT_EQ(2u, count);
  EXPECT_EQ(vec2i(192, 32), p[1]);
  EXPECT_EQ(7, route.splineRequests.back().value);
  EXPECT_TRUE(route.splineRequests.back().fromEnd);
  route.splineRefused.push_back(2);
  flags = kRL_Spline;
  EXPECT_EQ(nullptr, data->GetRouteLinkPoints(2, count, flags));
  EXPECT_EQ(1, log->Count("GetRouteLinkPoints error - GetSplinePoints failed for iRouteLinkID(2)!"));
  // Without bit 0x40 the map's points are read.
  flags = 0;
  p = data->GetRouteLinkPoints(2, count, flags);
  ASSERT_NE(nullptr, p);
  EXPECT_EQ(5u, count);
  // Back to the plain view: every link from the map again.
  route.splineRefused.clear();
  view.augmentedReality = false;
  data->Culling(&view);
  EXPECT_FALSE(data->GetCurrentState()->splineLinks);
  ASSERT_EQ(3u, Links().size());
  for (auto& l : Links()) {
    EXPECT_FALSE(l.second->m_nFlags & kRL_Spline) << l.first;
    EXPECT_EQ(5, l.second->m_pGeometry->GetNumPoints()) << l.first;
  }
}

TEST_F(RouteDrawingTest, OnlineMapsPreloadTheTilesOfTheRouteAhead) {
  Make(10, 400);  // path link i lies in tile base | (9 - i) / 2
  const uint32 base = (1u << (2 * 5 + 7)) | (1u << (5 + 4));
  for (uint32 t = 0; t < 5; ++t) map.pendingTiles.push_back(base | t);
  map.pendingTiles.push_back(77);
  route.waypoints.resize(3);
  route.waypoints[0].tileId = 77;
  route.waypoints[2].tileId = base | 1;  // listed already
  Start();
  EXPECT_FALSE(data->PreloadRouteTiles(9)) << "offline";
  map.online = true;
  // From the start: 8 links of 400 pass 3000, each tile listed once.
  ASSERT_TRUE(data->PreloadRouteTiles(-1));
  ASSERT_EQ(1u, map.tileLoads.size());
  EXPECT_EQ((std::vector<uint32>{base, base | 1, base | 2, base | 3, 77}), map.tileLoads[0]);
  // Near the destination the walk stops at path link 0; read tiles are left
  // out.
  map.pendingTiles.erase(map.pendingTiles.begin());  // base
  ASSERT_TRUE(data->PreloadRouteTiles(1));
  EXPECT_EQ((std::vector<uint32>{base | 4, 77, base | 1}), map.tileLoads[1]);
  route.links.clear();
  EXPECT_FALSE(data->PreloadRouteTiles(0));
}

TEST_F(RouteDrawingTest, TileWithoutDataGivesATwoPointStandIn) {
  Make(3);
  map.roads[11].points.clear();  // travel link 1 = path link 1
  Start();
  data->Culling(&view);
  ASSERT_EQ(3u, Links().size());
  CRouteLink* l = Links()[1];
  EXPECT_EQ((std::vector<vec2i>{vec2i(kOx + 100, kOy + 50), vec2i(kOx + 200, kOy + 50)}), Points(l))
      << "its own point, then the next link's";
  EXPECT_EQ(kRL_NoTileData | kRL_OutOfView | kRL_Complete, l->m_nFlags);
  // The destination link stands in with its own point twice.
  map.roads[12].points.clear();
  CRouteLink d;
  int32 none = -1;
  ASSERT_TRUE(d.Create(&map, &route.links, data.get(), 0, none, true));
  EXPECT_EQ(2, d.m_pGeometry->GetNumPoints());
  EXPECT_EQ(d.m_pGeometry->GetPoints()[0], d.m_pGeometry->GetPoints()[1]);
}

TEST_F(RouteDrawingTest, WaypointClipsCutTheFirstAndLastLinks) {
  Make(3);
  // Path link 2 (the start) begins after stored point 1 at x + 40; path
  // link 0 (the destination) ends after point 2 at x + 60; path link 1
  // carries both clips.
  const int32 y = kOy + 50;
  ClipTheEnds();
  route.clips[1].start = Local(vec2i(kOx + 110, y));
  route.clips[1].s = 0;
  route.clips[1].end = Local(vec2i(kOx + 180, y));
  route.clips[1].e = 3;
  Start();
  data->Culling(&view);
  ASSERT_EQ(3u, Links().size());
  EXPECT_EQ((std::vector<vec2i>{vec2i(kOx + 40, y), vec2i(kOx + 50, y), vec2i(kOx + 75, y), vec2i(kOx + 100, y)}),
            Points(Links()[2]));
  EXPECT_EQ(1, Links()[2]->m_nFirstPointIndex);
  EXPECT_EQ((std::vector<vec2i>{vec2i(kOx + 110, y), vec2i(kOx + 125, y), vec2i(kOx + 150, y),
                                vec2i(kOx + 175, y), vec2i(kOx + 180, y)}),
            Points(Links()[1]))
      << "A, the inner points, B";
  EXPECT_EQ((std::vector<vec2i>{vec2i(kOx + 200, y), vec2i(kOx + 225, y), vec2i(kOx + 250, y), vec2i(kOx + 260, y)}),
            Points(Links()[0]));
  // Exact ends in 1/32 units on the clipped segments.
  EXPECT_EQ(vec2i((kOx + 40) * 32, y * 32), Links()[2]->m_StartClip);
  EXPECT_EQ(vec2i((kOx + 260) * 32, y * 32), Links()[0]->m_EndClip);
  EXPECT_EQ(CRouteLink::kNoClip, Links()[2]->m_EndClip.x);
  // A clipped link measures its own length.
  EXPECT_EQ(100, Links()[2]->m_nLength) << "no animation: the path link's length stays";
}

TEST_F(RouteDrawingTest, AStartAndDestinationOnTheSameStoredPointGiveThatPoint) {
  // A one-link route whose start and destination both lie on stored point 2
  // (x + 50), clipped on the segment before it: the start is left out as
  // the segment's end, and the destination still closes the polyline.
  Make(1);
  const int32 y = kOy + 50;
  route.clips[0].start = Local(vec2i(kOx + 50, y));
  route.clips[0].s = 1;
  route.clips[0].end = Local(vec2i(kOx + 50, y));
  route.clips[0].e = 1;
  Start();
  CRouteLink link;
  int32 none = -1;
  ASSERT_TRUE(link.Create(&map, &route.links, data.get(), 0, none, true));
  EXPECT_EQ((std::vector<vec2i>{vec2i(kOx + 50, y)}), Points(&link));
}

TEST_F(RouteDrawingTest, ClipIndexesBeyondTheLoadedPointsAreRefused) {
  Make(1);
  route.clips[0].start = Local(vec2i(kOx + 10, kOy + 50));
  route.clips[0].s = 9;  // the road has 5 points
  Start();
  CRouteLink link;
  int32 none = -1;
  EXPECT_FALSE(link.Create(&map, &route.links, data.get(), 0, none, true));
  EXPECT_EQ(1, log->Count("Loading of the route link 0 failed!"));
}

TEST_F(RouteDrawingTest, ZeroBudgetGivesTwoPointsAtTheStartMarkedPartial) {
  Make(1);
  Start();
  CRouteLink link;
  data->Culling(&view);  // hands the view over
  int32 budget = 0;
  ASSERT_TRUE(link.Create(&map, &route.links, data.get(), 0, budget, true));
  EXPECT_TRUE(link.m_nFlags & kRL_Partial);
  EXPECT_EQ((std::vector<vec2i>{vec2i(kOx, kOy + 50), vec2i(kOx, kOy + 50)}), Points(&link));
  // 60 units: cut inside the third segment.
  budget = 60;
  ASSERT_TRUE(link.Create(&map, &route.links, data.get(), 0, budget, true));
  EXPECT_EQ((std::vector<vec2i>{vec2i(kOx, kOy + 50), vec2i(kOx + 25, kOy + 50), vec2i(kOx + 50, kOy + 50),
                                vec2i(kOx + 60, kOy + 50)}),
            Points(&link));
  EXPECT_EQ(0, budget);
  budget = 500;
  ASSERT_TRUE(link.Create(&map, &route.links, data.get(), 0, budget, true));
  EXPECT_FALSE(link.m_nFlags & kRL_Partial);
  EXPECT_EQ(400, budget) << "the second length field is used up";
}

TEST_F(RouteDrawingTest, AnimationAddsLinksFromTheStartWithinItsBudget) {
  Make(6);
  Start();
  view.animationOwner = data.get();
  view.progress = 0.25f;  // of the 1000 of path link 0's segment: 250 units
  wayline_test::RecordingProgress listener;
  data->SetProgressListener(&listener);
  data->Culling(&view);
  // Travel links 0 and 1 whole (path links 5, 4), travel link 2 cut at 50.
  ASSERT_EQ(3u, Links().size());
  EXPECT_EQ(0u, Links().count(2));
  EXPECT_FALSE(Links()[5]->m_nFlags & kRL_Partial);
  EXPECT_TRUE(Links()[3]->m_nFlags & kRL_Partial);
  EXPECT_EQ(vec2i(kOx + 250, kOy + 50), Points(Links()[3]).back());
  EXPECT_EQ((std::vector<int32>{25}), listener.progress);
  // The cut link is rebuilt each frame as the animation goes on.
  view.progress = 0.45f;
  data->Culling(&view);
  EXPECT_EQ(5u, Links().size());
  EXPECT_TRUE(Links()[1]->m_nFlags & kRL_Partial);
  EXPECT_FALSE(Links()[3]->m_nFlags & kRL_Partial);
  view.progress = 1.f;
  data->Culling(&view);
  EXPECT_EQ(6u, Links().size());
  EXPECT_EQ(1u, listener.codes.size());
  EXPECT_EQ(1, view.endFreeViews);
  EXPECT_EQ(1, log->Count("Route animation completed succesfully"));
}

TEST_F(RouteDrawingTest, HighViewsKeepLinksOfARouteOutOfSight) {
  Make(3);
  Start();
  data->Culling(&view);
  ASSERT_EQ(3u, Links().size());
  view.view = recti(0, 0, 10, 10);  // far from the route
  view.altitude = 4001;
  data->Culling(&view);
  EXPECT_TRUE(data->GetCurrentState()->visible);
  // Above 4000 the links are tested one by one (and leave the view).
  EXPECT_EQ(0u, Links().size());
  view.view = recti(0, 0, 0x7fffffff, 0x7fffffff);
  data->Culling(&view);
  ASSERT_EQ(3u, Links().size());
  view.view = recti(0, 0, 10, 10);
  view.altitude = 4000;
  data->Culling(&view);
  EXPECT_FALSE(data->GetCurrentState()->visible);
  EXPECT_EQ(0u, Links().size());
}

TEST_F(RouteDrawingTest, StatesPerMapServiceAndTheirLifecycle) {
  Make(2);
  ASSERT_TRUE(data->Create());
  data->SetCurrentState(nullptr);
  EXPECT_EQ(nullptr, data->GetCurrentState());
  int other = 0;
  data->SetCurrentState(&service);
  data->Culling(&view);
  EXPECT_EQ(2u, Links().size());
  EXPECT_EQ(1, log->Count("insert new map service"));
  data->SetCurrentState(&other);
  EXPECT_EQ(0u, Links().size()) << "each view has its own links";
  data->SetCurrentState(&service);
  EXPECT_EQ(2u, Links().size());
  EXPECT_EQ(2, log->Count("insert new map service")) << "the known one is selected without a new state";
  int unknown = 0;
  data->RemoveMapService(&unknown);
  EXPECT_EQ(1, log->Count("RemoveMapService")) << "a map service without state is only logged";
  data->RemoveMapService(&service);
  EXPECT_EQ(nullptr, data->GetCurrentState());
  data->Culling(&view);  // nothing selected: nothing to do
  // Before Create, culling builds nothing.
  CRouteDrawingData fresh(&route, &map);
  fresh.SetCurrentState(&service);
  EXPECT_TRUE(fresh.Culling(&view));
  EXPECT_EQ(0u, fresh.GetCurrentState()->routeLinks.size());
}

TEST_F(RouteDrawingTest, RecreatingOrClearingTheRouteRedrawsEveryViewShowingIt) {
  Make(2);
  int other = 0;
  Start();
  data->Culling(&view);
  data->SetCurrentState(&other);
  data->Culling(&view);
  auto redrawn = [&](const void* s) {
    for (const auto& r : view.redraws)
      if (r.first == s && r.second == 3u) return true;
    return false;
  };
  view.redraws.clear();
  ASSERT_TRUE(data->Create());
  EXPECT_TRUE(redrawn(&service));
  EXPECT_TRUE(redrawn(&other));
  view.redraws.clear();
  data->Clear();
  EXPECT_TRUE(redrawn(&service));
  EXPECT_TRUE(redrawn(&other));
}

TEST_F(RouteDrawingTest, LinksMarkedNotDrawnAreSkippedAndTheirClipMoves) {
  Make(3);
  // Path link 1 is not drawn; path link 2 has a clip that moves to key 1.
  route.clips[2].start = Local(vec2i(kOx + 40, kOy + 50));
  route.clips[2].s = 1;
  route.clips[1].s = TLinkWaypointClip::kNotDrawn;
  Start();
  EXPECT_FALSE(data->IsPathLinkDrawn(2));
  ASSERT_NE(nullptr, data->FindClip(1));
  EXPECT_EQ(1, data->FindClip(1)->startIndex);
  data->Culling(&view);
  EXPECT_EQ(0u, Links().count(2));
  EXPECT_EQ(2u, Links().size());
  vec2i a, b;
  int32 s, e, v[2];
  EXPECT_FALSE(data->GetWaypointClip(0, a, b, s, e, v));
  EXPECT_EQ(TLinkWaypointClip::kNone, s);
}

TEST_F(RouteDrawingTest, PassedLinksAreDroppedFromTheEnd) {
  Make(4);
  Start();
  data->Culling(&view);
  ASSERT_EQ(4u, Links().size());
  route.links.pop_back();  // the start link was passed
  data->Culling(&view);
  EXPECT_EQ(3u, data->GetNumPathLinks());
  EXPECT_EQ(3u, Links().size());
  EXPECT_EQ(0u, Links().count(3));
  ASSERT_EQ(1u, Links().count(2));
  EXPECT_EQ(vec2i(kOx + 100, kOy + 50), Points(Links()[2]).front()) << "link n - 1 built again";
}

TEST_F(RouteDrawingTest, TilesThreeLevelsUpDecideWholeBlocksOfLinks) {
  Make(8);
  Start();
  // Level-5 tiles of columns 0..3, row 1: one level-2 ancestor, column 0,
  // row 0.
  for (const auto& t : data->GetLinkTiles()) EXPECT_EQ(1u << (2 * 2 + 7), t.id);
  ASSERT_FALSE(map.tileRects.empty());
  EXPECT_EQ(2, map.tileRects[0].first);
  EXPECT_EQ(0u, map.tileRects[0].second.first);
  // The ancestor (250 units) is wholly in view: one rectangle test for it
  // and none per link.
  view.view = recti(kOx - 10, kOy - 10, kOx + 260, kOy + 260);
  view.rectTests = 0;
  CRouteDrawingData::TTileTest ctx;
  for (int32 k = 7; k >= 0; --k) EXPECT_TRUE(data->IsLinkVisible(&view, k, ctx));
  EXPECT_EQ(1, view.rectTests);
  // Partly in view: each link is tested itself.
  view.view = recti(kOx + 150, kOy, kOx + 390, kOy + 100);
  view.rectTests = 0;
  CRouteDrawingData::TTileTest ctx2;
  int visible = 0;
  for (int32 k = 7; k >= 0; --k) visible += data->IsLinkVisible(&view, k, ctx2);
  EXPECT_EQ(1 + 8, view.rectTests);
  EXPECT_EQ(3, visible) << "travel links 1 (touching x = 200), 2 and 3";
}

TEST_F(RouteDrawingTest, ConsecutiveLinksDrawAsOnePolylinePerPass) {
  Make(4);
  Start();
  data->Culling(&view);
  RecordingCanvas canvas;
  TRouteColours c = ThreeColours();
  data->Render(&canvas, c, 6, 2);
  ASSERT_EQ(2u, canvas.lines.size()) << "outline pass, then fill pass";
  EXPECT_EQ(c.outline, canvas.lines[0].colour);
  EXPECT_EQ(8.f, canvas.lines[0].width);
  EXPECT_EQ(c.fill, canvas.lines[1].colour);
  EXPECT_EQ(6.f, canvas.lines[1].width);
  ASSERT_EQ(17u, canvas.lines[1].points.size()) << "4 links of 5 points sharing their ends";
  EXPECT_EQ(vec2i(kOx, kOy + 50), canvas.lines[1].points.front()) << "in travel order";
  EXPECT_EQ(vec2i(kOx + 400, kOy + 50), canvas.lines[1].points.back());
  EXPECT_FALSE(data->WasSplitDrawn());
  // One colour for everything: the fill pass is left out; no border: no
  // outline pass.
  canvas.lines.clear();
  c.fill = c.passed = c.outline;
  data->Render(&canvas, c, 6, 2);
  EXPECT_EQ(1u, canvas.lines.size());
  canvas.lines.clear();
  c.fill = 0xFF0000FFu;
  data->Render(&canvas, c, 6, 0);
  ASSERT_EQ(1u, canvas.lines.size());
  EXPECT_EQ(c.fill, canvas.lines[0].colour);
}

TEST_F(RouteDrawingTest, TheDrivenPartIsDrawnInThePassedColour) {
  Make(4);
  Start();
  data->Culling(&view);
  TRouteColours c = ThreeColours();
  const int32 y = kOy + 50;
  // The vehicle on travel link 1 (path link 2), segment 1 (x 125 to 150),
  // 2 units beside it at x + 140.
  data->SetVehicle(2, 1, vec2i(kOx + 140, y + 2));
  RecordingCanvas canvas;
  data->Render(&canvas, c, 6, 0);
  ASSERT_TRUE(data->WasSplitDrawn());
  // Behind: the links up to the segment, then the piece to the foot point
  // on its own in fine units; ahead: the piece from the foot point, then
  // the rest of the route.
  ASSERT_EQ(4u, canvas.lines.size());
  const vec2i foot = vec2i(kOx + 140, y) * 32;
  EXPECT_EQ(c.passed, canvas.lines[0].colour);
  EXPECT_EQ(vec2i(kOx, y), canvas.lines[0].points.front());
  EXPECT_EQ(vec2i(kOx + 125, y), canvas.lines[0].points.back());
  EXPECT_EQ(c.passed, canvas.lines[1].colour);
  EXPECT_TRUE(canvas.lines[1].scaled);
  EXPECT_EQ((std::vector<vec2i>{vec2i(kOx + 125, y) * 32, foot}), canvas.lines[1].points);
  EXPECT_EQ(c.fill, canvas.lines[2].colour);
  EXPECT_EQ((std::vector<vec2i>{foot, vec2i(kOx + 150, y) * 32}), canvas.lines[2].points);
  EXPECT_EQ(c.fill, canvas.lines[3].colour);
  EXPECT_FALSE(canvas.lines[3].scaled);
  EXPECT_EQ(vec2i(kOx + 150, y), canvas.lines[3].points.front());
  EXPECT_EQ(vec2i(kOx + 400, y), canvas.lines[3].points.back());
  // The foot point keeps its fine position between map units.
  data->SetVehicle(2, 1, vec2i(kOx + 140, y));
  canvas.lines.clear();
  data->Render(&canvas, c, 6, 0);
  ASSERT_EQ(4u, canvas.lines.size());
  EXPECT_EQ(foot, canvas.lines[1].points.back());
  // With the same fill and passed colour nothing is split.
  c.passed = c.fill;
  canvas.lines.clear();
  data->Render(&canvas, c, 6, 0);
  EXPECT_FALSE(data->WasSplitDrawn());
  EXPECT_EQ(1u, canvas.lines.size());
}

TEST_F(RouteDrawingTest, TheSplitSegmentEndsAtTheWaypointClips) {
  Make(3);
  const int32 y = kOy + 50;
  ClipTheEnds();
  Start();
  data->Culling(&view);
  TRouteColours c;
  c.fill = 0xFF0000FFu;
  c.passed = 0xFF808080u;
  RecordingCanvas canvas;
  // On the start link's clipped first segment (stored segment 1, x 25 to
  // 50, cut at x + 40): the passed piece runs from the clip point.
  data->SetVehicle(2, 1, vec2i(kOx + 45, y));
  data->Render(&canvas, c, 6, 0);
  ASSERT_EQ(3u, canvas.lines.size());
  EXPECT_EQ((std::vector<vec2i>{Links()[2]->m_StartClip, vec2i(kOx + 45, y) * 32}), canvas.lines[0].points);
  EXPECT_EQ(c.passed, canvas.lines[0].colour);
  EXPECT_EQ((std::vector<vec2i>{vec2i(kOx + 45, y) * 32, vec2i(kOx + 50, y) * 32}), canvas.lines[1].points);
  EXPECT_EQ(c.fill, canvas.lines[2].colour);
  // On the destination link's last segment (x 250 to 275, cut at 260): the
  // piece ahead ends at the clip point.
  data->SetVehicle(0, 2, vec2i(kOx + 255, y));
  canvas.lines.clear();
  data->Render(&canvas, c, 6, 0);
  ASSERT_EQ(3u, canvas.lines.size());
  EXPECT_EQ(c.fill, canvas.lines[2].colour);
  EXPECT_EQ((std::vector<vec2i>{vec2i(kOx + 255, y) * 32, Links()[0]->m_EndClip}), canvas.lines[2].points);
  // The links behind the vehicle take their exact clip points too in fine
  // views.
  view.pixelScale = 0.2f;
  data->SetVehicle(1, 1, vec2i(kOx + 140, y));
  canvas.lines.clear();
  data->Render(&canvas, c, 6, 0);
  ASSERT_GE(canvas.lines.size(), 2u);
  EXPECT_EQ(c.passed, canvas.lines[0].colour);
  EXPECT_EQ((std::vector<vec2i>{Links()[2]->m_StartClip, vec2i(kOx + 50, y) * 32}), canvas.lines[0].points);
}

// Links in the outline colour are drawn by the outline pass alone.
TEST_F(RouteDrawingTest, TheOutlinePassDrawsWhatTakesTheOutlineColour) {
  Make(4);
  Start();
  data->Culling(&view);
  const int32 y = kOy + 50;
  TRouteColours c;
  c.fill = 0xFF0000FFu;
  c.outline = c.passed = 0xFF000080u;
  data->SetVehicle(2, 1, vec2i(kOx + 140, y));
  RecordingCanvas canvas;
  data->Render(&canvas, c, 6, 2);
  // Outline pass: the whole route; fill pass: the vehicle's link split,
  // the route ahead, nothing of the links already passed.
  ASSERT_EQ(5u, canvas.lines.size());
  EXPECT_EQ(17u, canvas.lines[0].points.size());
  EXPECT_EQ(8.f, canvas.lines[0].width);
  EXPECT_EQ(vec2i(kOx + 100, y), canvas.lines[1].points.front()) << "from the vehicle's link";
  EXPECT_EQ(vec2i(kOx + 400, y), canvas.lines[4].points.back());
  EXPECT_TRUE(data->WasSplitDrawn());
  // Without a border there is no outline pass: the fill pass draws every
  // link, also in one colour for everything.
  canvas.lines.clear();
  data->Render(&canvas, c, 6, 0);
  ASSERT_EQ(4u, canvas.lines.size());
  EXPECT_EQ(vec2i(kOx, y), canvas.lines[0].points.front());
  canvas.lines.clear();
  c.fill = c.passed = c.outline;
  data->Render(&canvas, c, 6, 0);
  ASSERT_EQ(1u, canvas.lines.size());
  EXPECT_EQ(17u, canvas.lines[0].points.size());
}

// One frame of the route: the passes, the street arrows of the links up to
// the current one from the start down, the direction markers; or the band.
TEST_F(RouteDrawingTest, AFrameDrawsTheRouteItsStreetArrowsAndMarkers) {
  Make(4);
  route.links[1].m_nLinkFlags |= 0xC000;  // direction 0: a marker
  Start();
  data->Culling(&view);
  RecordingCanvas canvas;
  RecordingStreetArrows arrows;
  CRouteDrawingData::TRouteFrame f;
  f.colours.fill = f.colours.passed = 0xFF0000FFu;
  f.colours.outline = 0xFF000080u;
  f.width = 6;
  f.border = 2;
  f.streetArrows = &arrows;
  f.streetArrowColour = 0xFFFFFFFFu;
  f.currentLink = 2;
  f.markerColours[0] = 0xFF00FF00u;
  data->RenderFrame(&canvas, f);
  EXPECT_EQ(2u, canvas.lines.size()) << "outline and fill";
  // Path links 2, 1 and 0: not 3, which lies behind the current link.
  ASSERT_EQ(3u, arrows.links.size());
  EXPECT_EQ(Links()[2]->m_pGeometry, arrows.links[0]);
  EXPECT_EQ(Links()[1]->m_pGeometry, arrows.links[1]);
  EXPECT_EQ(Links()[0]->m_pGeometry, arrows.links[2]);
  EXPECT_EQ(Links()[1], arrows.routeLinks[1]) << "with the route link's clips";
  EXPECT_EQ(0xFFFFFFFFu, arrows.colour);
  EXPECT_EQ(1, arrows.begins);
  EXPECT_EQ(1, arrows.flushes);
  ASSERT_EQ(1u, canvas.areas.size()) << "the marker";
  EXPECT_EQ(0xFF00FF00u, canvas.areas[0].colour);
  // A route of kind 2: the band in place of the passes and the arrows.
  canvas.lines.clear();
  canvas.areas.clear();
  arrows.links.clear();
  route.kind = 2;
  data->RenderFrame(&canvas, f);
  EXPECT_TRUE(canvas.lines.empty());
  EXPECT_TRUE(arrows.links.empty());
  ASSERT_GT(canvas.areas.size(), 1u);
  EXPECT_EQ(int32(CRouteDrawingData::kArBandAheadIcon), canvas.areas[0].icon);
  EXPECT_NEAR(8 * 2.5 * 32, std::abs(canvas.areas[0].vertices[0].y - canvas.areas[0].vertices[1].y), 2)
      << "2.5 times the route's width";
  EXPECT_EQ(0xFF00FF00u, canvas.areas.back().colour) << "the marker last";
  // An invisible state draws nothing.
  canvas.areas.clear();
  data->GetCurrentState()->visible = false;
  data->RenderFrame(&canvas, f);
  EXPECT_TRUE(canvas.areas.empty());
}

TEST_F(RouteDrawingTest, ALinkDoublingBackStartsANewPolyline) {
  Make(2);
  // Travel link 1 (path link 0) runs back west over travel link 0, and a
  // link that only bends joins.
  const int32 y = kOy + 50;
  map.roads[11].points = {vec2i(kOx + 100, y), vec2i(kOx + 20, y + 5)};
  Start();
  data->Culling(&view);
  RecordingCanvas canvas;
  TRouteColours c;
  c.fill = 0xFF0000FFu;
  data->Render(&canvas, c, 6, 0);
  EXPECT_EQ(2u, canvas.lines.size()) << "u.v > 0.9: a new polyline";
  map.roads[11].points = {vec2i(kOx + 100, y), vec2i(kOx + 150, y + 60)};
  data->Clear();
  Start();
  data->Culling(&view);
  canvas.lines.clear();
  data->Render(&canvas, c, 6, 0);
  ASSERT_EQ(1u, canvas.lines.size());
  EXPECT_EQ(6u, canvas.lines[0].points.size());
}

TEST_F(RouteDrawingTest, ABatchNeverTakesMoreThanItsBuffer) {
  Make(1);
  Start();
  CRouteDrawingData::TPolylineInfo info;
  RecordingCanvas canvas;
  info.canvas = &canvas;
  info.capacity = 6;
  const vec2i pts[5] = {vec2i(0, 0), vec2i(1, 0), vec2i(2, 0), vec2i(3, 0), vec2i(4, 0)};
  data->AddMidVertPoints(info, pts, 0, 5);
  EXPECT_EQ(0, info.count);
  EXPECT_EQ(1, log->Count("Routing AddMidVertPoints: overflow size=6 count=5"));
  data->AddMidVertPoints(info, pts, 0, 1);
  EXPECT_EQ(0, info.count) << "a single point is not a polyline";
  data->AddMidVertPoints(info, pts, 3, 0);
  EXPECT_EQ(3, info.count) << "backwards, the end excluded";
  EXPECT_EQ(vec2i(1, 0), data->GetMidVertBuf()[2]);
  data->FlushPolyline(info);
  ASSERT_EQ(1u, canvas.lines.size());
  EXPECT_EQ((std::vector<vec2i>{vec2i(3, 0), vec2i(2, 0), vec2i(1, 0)}), canvas.lines[0].points);
}

TEST_F(RouteDrawingTest, LengthsOfDrawnLinksAddUpAlongTheRoute) {
  Make(4);
  const int32 y = kOy + 50;
  // The start link is cut at x + 40: 60 of its 100 units are drawn.
  route.clips[3].start = Local(vec2i(kOx + 40, y));
  route.clips[3].s = 1;
  Start();
  data->Culling(&view);
  EXPECT_EQ(100u, data->GetPathLinkLength(1));
  EXPECT_EQ(60u, data->GetPathLinkLength(3)) << "measured along the cut polyline";
  const int loads = map.loads;
  EXPECT_EQ(60u, data->GetPathLinkLength(3));
  EXPECT_EQ(loads, map.loads) << "the measured length is kept";
  // The lengths along the path equal the drawn polylines' lengths.
  uint32 total = 0;
  double drawn = 0;
  for (int32 k = 3; k >= 0; --k) {
    total += data->GetPathLinkLength(k);
    const std::vector<vec2i> p = Points(Links()[k]);
    for (size_t i = 0; i + 1 < p.size(); ++i) drawn += view.GetMapDistance(p[i], p[i + 1]);
  }
  EXPECT_EQ(360u, total);
  EXPECT_DOUBLE_EQ(360.0, drawn);
}

TEST_F(RouteDrawingTest, ALinkNotDrawnHasNoLength) {
  Make(3);
  route.clips[2].start = Local(vec2i(kOx + 40, kOy + 50));
  route.clips[2].s = 1;
  route.clips[1].s = TLinkWaypointClip::kNotDrawn;
  Start();
  EXPECT_EQ(0u, data->GetPathLinkLength(2));
  EXPECT_EQ(100u, data->GetPathLinkLength(0));
}

TEST_F(RouteDrawingTest, NearestRouteLinkOfAPointOnLinkK) {
  Make(4);
  for (int32 k = 0; k < 4; ++k) route.links[uint32(k)].m_nPathTurnID = 10 + k;
  Start();
  int32 segment = -1, link = 5;
  vec2i nearest;
  EXPECT_EQ(-1, data->FindNearestRouteLink(vec2i(kOx, kOy), segment, &link, &nearest)) << "nothing culled yet";
  EXPECT_EQ(vec2i(0x7fffffff, 0x7fffffff), nearest);
  EXPECT_EQ(-1, link);
  data->Culling(&view);
  for (int32 k = 0; k < 4; ++k) {
    const int32 t = 3 - k;
    const vec2i p(kOx + 100 * t + 37, kOy + 50 + 8);
    const int32 d = data->FindNearestRouteLink(p, segment, &link, &nearest);
    EXPECT_EQ(k, link);
    EXPECT_EQ(10 + k, segment);
    EXPECT_EQ(8, d);
    EXPECT_EQ(vec2i(kOx + 100 * t + 37, kOy + 50), nearest);
  }
  data->CollectRouteLinkRects(10);
  EXPECT_EQ(4u, data->GetRouteLinkRects().size());
  EXPECT_TRUE(data->IsNearRoute(vec2i(kOx + 150, kOy + 55), 6));
  EXPECT_FALSE(data->IsNearRoute(vec2i(kOx + 150, kOy + 55), 5));
  EXPECT_FALSE(data->IsNearRoute(vec2i(kOx + 150, kOy + 70), 100)) << "outside every widened box";
}

TEST_F(RouteDrawingTest, CloseViewsDrawInFineUnitsAndClipSegmentsExactly) {
  Make(3);
  const int32 y = kOy + 50;
  ClipTheEnds();
  Start();
  data->Culling(&view);
  RecordingCanvas canvas;
  TRouteColours c;
  c.fill = c.passed = 0xFF0000FFu;
  data->Render(&canvas, c, 6, 0);
  ASSERT_EQ(1u, canvas.lines.size());
  EXPECT_FALSE(canvas.lines[0].scaled);
  const std::vector<vec2i> whole = canvas.lines[0].points;
  ASSERT_EQ(vec2i(kOx + 40, y), whole.front());
  ASSERT_EQ(vec2i(kOx + 260, y), whole.back());
  // From level 100 the same polyline in 1/32 units.
  view.level = 100;
  canvas.lines.clear();
  data->Render(&canvas, c, 6, 0);
  ASSERT_EQ(1u, canvas.lines.size());
  EXPECT_TRUE(canvas.lines[0].scaled);
  ASSERT_EQ(whole.size(), canvas.lines[0].points.size());
  for (size_t i = 0; i < whole.size(); ++i) EXPECT_EQ(whole[i] * 32, canvas.lines[0].points[i]) << i;
  // Below a pixel scale of 0.3 the clipped end segments go on their own,
  // from and to the exact clip points (the last link's own points follow
  // its end segment).
  view.level = 0;
  view.pixelScale = 0.2f;
  canvas.lines.clear();
  data->Render(&canvas, c, 6, 0);
  ASSERT_EQ(4u, canvas.lines.size());
  EXPECT_TRUE(canvas.lines[0].scaled);
  EXPECT_EQ((std::vector<vec2i>{Links()[2]->m_StartClip, vec2i(kOx + 50, y) * 32}), canvas.lines[0].points);
  EXPECT_FALSE(canvas.lines[1].scaled);
  std::vector<vec2i> rest(canvas.lines[1].points);
  EXPECT_EQ(vec2i(kOx + 200, y), rest.back());
  rest.insert(rest.end(), canvas.lines[3].points.begin() + 1, canvas.lines[3].points.end());
  EXPECT_EQ(std::vector<vec2i>(whole.begin() + 1, whole.end() - 1), rest);
  EXPECT_TRUE(canvas.lines[2].scaled);
  EXPECT_EQ((std::vector<vec2i>{vec2i(kOx + 250, y) * 32, Links()[0]->m_EndClip}), canvas.lines[2].points);
  EXPECT_EQ(vec2i(kOx + 260, y) * 32, Links()[0]->m_EndClip);
}

TEST_F(RouteDrawingTest, DirectionMarkersTakeTheColourOfTheirLinksDirection) {
  Make(4);
  // Path links 0 to 2 in directions 2, 1 and 0; path link 3 has none.
  route.links[0].m_nLinkFlags |= 0x4000;
  route.links[1].m_nLinkFlags |= 0x8000;
  route.links[2].m_nLinkFlags |= 0xC000;
  Start();
  data->Culling(&view);
  const uint32 colours[3] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u};
  RecordingCanvas canvas;
  EXPECT_EQ(3, data->DrawDirectionMarkers(&canvas, 8, colours, true));
  ASSERT_EQ(3u, canvas.areas.size());
  EXPECT_EQ(int32(CRouteDrawingData::kDirectionMarkerIcon), canvas.areas[0].icon);
  EXPECT_EQ(-1, canvas.texture);
  EXPECT_EQ(1, canvas.begins);
  EXPECT_EQ(1, canvas.flushes) << "one batch";
  // In path link order: directions 2, 1, 0.
  EXPECT_EQ(colours[2], canvas.areas[0].colour);
  EXPECT_EQ(colours[1], canvas.areas[1].colour);
  EXPECT_EQ(colours[0], canvas.areas[2].colour);
  for (size_t i = 0; i < 3; ++i) {
    const auto& a = canvas.areas[i];
    ASSERT_EQ(16u, a.vertices.size()) << "4 a segment of the 5-point link";
    ASSERT_EQ(32u, a.texture.size());
    EXPECT_EQ(std::round(a.texture.back()), a.texture.back()) << "a whole period at the end";
    // Quads 0.75 x 8 = 6 map units to each side, in camera units (the
    // normals of the direction sectors lean by up to 11.25 degrees).
    const int32 t = 3 - int32(i), y = (kOy + 50) * 32;
    for (const vec2i& v : a.vertices) {
      EXPECT_NEAR(6 * 32, std::abs(v.y - y), 8) << i;
      EXPECT_GE(v.x, (kOx + 100 * t) * 32 - 40) << i;
      EXPECT_LE(v.x, (kOx + 100 * t + 100) * 32 + 40) << i;
    }
  }
  canvas.areas.clear();
  data->DrawDirectionMarkers(&canvas, 8, colours, false);
  ASSERT_EQ(3u, canvas.areas.size());
  EXPECT_TRUE(canvas.areas[0].texture.empty());
  EXPECT_EQ(-1, canvas.areas[0].icon) << "untextured";
}

TEST_F(RouteDrawingTest, TheAugmentedRealityBandRepeatsItsTexturesAlongTheRoute) {
  Make(4);  // 16 segments of 25 map units (800 camera units)
  Start();
  data->Culling(&view);
  TRouteColours colours;
  colours.fill = 0xFF0000FFu;
  colours.passed = 0xFF00FF00u;
  RecordingCanvas canvas;
  // Width 640: share 0.625, one repeat a segment, each quad 2 x 640 long
  // and 640 wide.
  EXPECT_EQ(16, data->DrawArBand(&canvas, colours, 640));
  ASSERT_EQ(16u, canvas.areas.size());
  const double s = data->GetLongitudeScale();
  for (const auto& a : canvas.areas) {
    ASSERT_EQ(4u, a.vertices.size());
    EXPECT_NEAR(1280.0, (a.vertices[2].x - a.vertices[0].x) * s, 4);
    EXPECT_NEAR(640, std::abs(a.vertices[0].y - a.vertices[1].y), 2);
    EXPECT_EQ(1.f, a.texture[5]);
    EXPECT_EQ(int32(CRouteDrawingData::kArBandAheadIcon), a.icon) << "no vehicle: all ahead";
    EXPECT_EQ(colours.fill, a.colour);
  }
  // Width 3200: share 0.125; four short segments add up to one repeat.
  canvas.areas.clear();
  EXPECT_EQ(4, data->DrawArBand(&canvas, colours, 3200));
  ASSERT_EQ(4u, canvas.areas.size());
  EXPECT_NEAR(6400.0, (canvas.areas[0].vertices[2].x - canvas.areas[0].vertices[0].x) * s, 8);
  // In an augmented-reality view the width is in map units.
  canvas.areas.clear();
  view.augmentedReality = true;
  EXPECT_EQ(16, data->DrawArBand(&canvas, colours, 20));
  view.augmentedReality = false;
  // Behind the vehicle (at x + 140 on travel link 1) the passed colour and
  // first texture; the piece from 125 to 140 is too short alone, the one
  // from 140 to 150 takes it ahead.
  data->SetVehicle(2, 1, vec2i(kOx + 140, kOy + 50));
  canvas.areas.clear();
  EXPECT_EQ(16, data->DrawArBand(&canvas, colours, 640));
  ASSERT_EQ(16u, canvas.areas.size());
  for (size_t i = 0; i < canvas.areas.size(); ++i) {
    const bool behind = i < 5;
    EXPECT_EQ(behind ? colours.passed : colours.fill, canvas.areas[i].colour) << i;
    EXPECT_EQ(behind ? int32(CRouteDrawingData::kArBandBehindIcon) : int32(CRouteDrawingData::kArBandAheadIcon),
              canvas.areas[i].icon)
        << i;
  }
}

TEST_F(RouteDrawingTest, TheCentreLineTextureRunsOnAcrossLinks) {
  Make(4);  // 16 segments of 25 map units
  Start();
  data->Culling(&view);
  RecordingCanvas canvas;
  // Width 40 map units in an augmented-reality view (1280 camera units):
  // each segment of 800 camera units (along x, scaled by the longitude
  // scale) moves the texture on by 0.625 x s.
  view.augmentedReality = true;
  EXPECT_EQ(16, data->DrawArCentreLine(&canvas, 0xFF00FFFFu, 40));
  ASSERT_EQ(16u, canvas.areas.size());
  const double s = data->GetLongitudeScale(), step = 0.625 * s;
  double phase = 0;
  for (size_t i = 0; i < canvas.areas.size(); ++i) {
    const auto& a = canvas.areas[i];
    EXPECT_EQ(int32(CRouteDrawingData::kArCentreIcon), a.icon);
    EXPECT_EQ(0xFF00FFFFu, a.colour);
    ASSERT_EQ(8u, a.texture.size());
    EXPECT_NEAR(phase, a.texture[1], 1e-5) << "each quad starts where the last ended " << i;
    EXPECT_NEAR(phase + step, a.texture[5], 1e-5) << i;
    EXPECT_NEAR(800.0, (a.vertices[2].x - a.vertices[0].x) * s, 2) << "in travel order " << i;
    EXPECT_NEAR(1280, std::abs(a.vertices[0].y - a.vertices[1].y), 2);
    phase = std::fmod(phase + step, 1.0);
  }
  // Per path link the phase where it ended: after 4 segments for travel
  // link 0 (path link 3), after 8 for path link 2.
  EXPECT_NEAR(std::fmod(4 * step, 1.0), data->GetArPhase(3), 1e-5);
  EXPECT_NEAR(std::fmod(8 * step, 1.0), data->GetArPhase(2), 1e-5);
  EXPECT_EQ(-1.f, data->GetArPhase(7));
  // The start link out of view (a plain view culls the map's links): the
  // next one still starts at its phase.
  view.augmentedReality = false;
  view.view = recti(kOx + 150, kOy, kOx + 400, kOy + 100);
  data->Culling(&view);
  ASSERT_EQ(0u, Links().count(3));
  view.augmentedReality = true;
  canvas.areas.clear();
  ASSERT_EQ(12, data->DrawArCentreLine(&canvas, 0xFF00FFFFu, 40));
  EXPECT_NEAR(std::fmod(4 * step, 1.0), canvas.areas[0].texture[1], 1e-5);
  data->Clear();
  EXPECT_EQ(-1.f, data->GetArPhase(3)) << "a new route starts afresh";
}

// An augmented-reality view draws the outline pass and the textured
// centre line instead of the fill pass.
TEST_F(RouteDrawingTest, AugmentedRealityViewsDrawTheCentreLineOverTheOutline) {
  Make(2);
  Start();
  data->Culling(&view);
  view.augmentedReality = true;
  TRouteColours c = ThreeColours();
  RecordingCanvas canvas;
  data->Render(&canvas, c, 6, 2);
  ASSERT_EQ(1u, canvas.lines.size());
  EXPECT_EQ(c.outline, canvas.lines[0].colour);
  ASSERT_EQ(8u, canvas.areas.size());
  EXPECT_EQ(c.fill, canvas.areas[0].colour);
  EXPECT_NEAR(8 * 0.82 * 32, std::abs(canvas.areas[0].vertices[0].y - canvas.areas[0].vertices[1].y), 2);
  EXPECT_EQ(-1, canvas.texture) << "the texture is let go afterwards";
  // Thin routes keep a width of at least 1.
  canvas.areas.clear();
  data->Render(&canvas, c, 0.1f, 0);
  ASSERT_EQ(8u, canvas.areas.size());
  EXPECT_NEAR(0.82 * 32, std::abs(canvas.areas[0].vertices[0].y - canvas.areas[0].vertices[1].y), 2);
}

TEST_F(RouteDrawingTest, TheCorridorRingsTheRouteAheadAt100Units) {
  Make(4);
  Start();
  std::vector<vec2i> ring(5, vec2i(1, 1));
  recti bounds(1, 1, 2, 2);
  data->GetRouteCorridor(bounds, ring, false, false);
  EXPECT_TRUE(ring.empty()) << "no pieces yet";
  EXPECT_EQ(recti(), bounds);
  // Guided: the pieces start at the vehicle's link (travel link 0) and
  // reach 150 further.
  data->SetVehicle(3, 0, vec2i(kOx + 60, kOy + 50));
  data->UpdateRoutePieces(&route.links, 3, false, 150);
  data->GetRouteCorridor(bounds, ring, true, false);
  ASSERT_GE(ring.size(), 8u);
  EXPECT_EQ(ring.front(), ring.back()) << "a closed ring";
  const float s = data->GetLongitudeScale();
  const int32 dx = int32(std::lround(100 / s));
  EXPECT_NEAR(kOx - dx, bounds.left, 2);
  EXPECT_NEAR(kOx + 300 + dx, bounds.right, 2);
  EXPECT_NEAR(kOy - 50, bounds.top, 2);
  EXPECT_NEAR(kOy + 150, bounds.bottom, 2);
  // Every ring point lies 100 units from the route's line (x scaled).
  for (const vec2i& p : ring) {
    const double x = p.x < kOx ? double(p.x - kOx) : p.x > kOx + 300 ? double(p.x - kOx - 300) : 0.0;
    const double d = std::hypot(x * s, double(p.y - (kOy + 50)));
    EXPECT_NEAR(100.0, d, 2.5) << p.x << "," << p.y;
  }
}

TEST_F(RouteDrawingTest, ForwardSimulationLinkSkipsLinksWithoutLengthOrNotDrawn) {
  Make(4);
  route.links[2].m_nLinkLength = 0;
  Start();
  uint32 index = 0;
  EXPECT_EQ(nullptr, data->GetForwardSimulationLink(index)) << "at the destination";
  index = 4;
  CRouteLink* l = data->GetForwardSimulationLink(index);
  ASSERT_NE(nullptr, l);
  EXPECT_EQ(3u, index);
  EXPECT_EQ(3, l->m_nRouteLinkId);
  ASSERT_NE(nullptr, l->m_pGeometry);
  EXPECT_EQ(5, l->m_pGeometry->GetNumPoints());
  EXPECT_FALSE(l->m_nFlags & kRL_Complete);
  index = 3;
  l = data->GetForwardSimulationLink(index);
  ASSERT_NE(nullptr, l);
  EXPECT_EQ(1u, index) << "written back past the link without length";
  EXPECT_EQ(1, l->m_nRouteLinkId);
  // Path link 1 not drawn: the walk reaches the destination link, taken as
  // it is.
  // (the engine marks the link before it, which passes its own clip on)
  route.clips[1].start = Local(vec2i(kOx + 340, kOy + 50));
  route.clips[1].s = 1;
  route.clips[0].s = TLinkWaypointClip::kNotDrawn;
  route.links[0].m_nLinkLength = 0;
  ASSERT_TRUE(data->Create());
  ASSERT_FALSE(data->IsPathLinkDrawn(1));
  index = 3;
  l = data->GetForwardSimulationLink(index);
  ASSERT_NE(nullptr, l);
  EXPECT_EQ(0u, index);
  // The destination link as the first candidate must pass.
  index = 1;
  EXPECT_EQ(nullptr, data->GetForwardSimulationLink(index));
}

// The trip tour's walk over a link's points, its steps measured on the
// ground with the map's scale factors.
TEST_F(RouteDrawingTest, TripTourStepsAreScaledByTheMapsFactors) {
  Make(1);
  Start();
  CLink link;
  link.SetMidVerticesBuffer(3);
  link.GetPoints()[0] = vec2i(kOx, kOy);
  link.GetPoints()[1] = vec2i(kOx + 10, kOy - 3);
  link.GetPoints()[2] = vec2i(kOx + 10, kOy - 3);
  link.Create(0, 3);
  EXPECT_FALSE(CRouteDrawingData::CanGetForwardPos(nullptr, 0));
  EXPECT_TRUE(CRouteDrawingData::CanGetForwardPos(&link, 1));
  EXPECT_FALSE(CRouteDrawingData::CanGetForwardPos(&link, 2));
  EXPECT_EQ(0, CRouteDrawingData::GetForwardPos(&link, -1));
  EXPECT_EQ(2, CRouteDrawingData::GetForwardPos(&link, 1));
  EXPECT_EQ(vec2i(kOx + 10, kOy - 3), CRouteDrawingData::GetLinkPoint(&link, 1));
  const double s = data->GetLongitudeScale();
  ASSERT_LT(s, 1.0);
  struct Case {
    double ground;
    int32 index;
    vec2i step;
  } cases[] = {
      {0, 0, vec2i(10, -3)},    // plain map units: 10 s rounds to 10
      {1.5, 0, vec2i(15, -5)},  // -4.5 rounds away from zero; 15 s = 14.99
      {1.5, 1, vec2i(0, 0)},    // a repeated point
      {1.5, 2, vec2i(0, 0)},    // no next point
      {100, 0, vec2i(int32(std::lround(1000 * s)), -300)},
  };
  for (const Case& c : cases) {
    map.groundScale = c.ground;
    EXPECT_EQ(c.step, data->GetScaledForwardVector(&link, c.index)) << c.ground << " " << c.index;
  }
  EXPECT_EQ(vec2i(0, 0), data->GetScaledForwardVector(nullptr, 0));
  ASSERT_FALSE(map.scalesTaken.empty());
  EXPECT_DOUBLE_EQ(s, map.scalesTaken.back()) << "the map takes the route's longitude scale";
}

TEST_F(RouteDrawingTest, WhetherARoadLinkIsDrawnInTheView) {
  Make(3);
  EXPECT_FALSE(data->IsLinkDrawnInView(10)) << "not created";
  Start();
  data->Culling(&view);
  EXPECT_TRUE(data->IsLinkDrawnInView(10));
  EXPECT_TRUE(data->IsLinkDrawnInView(12));
  EXPECT_FALSE(data->IsLinkDrawnInView(13));
}

TEST_F(RouteDrawingTest, DistanceAheadOnTheVehiclesLinkAndRoutePieces) {
  Make(4);
  Start();
  CPathLinkArray* links = &route.links;
  struct Case {
    int32 x;
    uint32 ahead;
  } cases[] = {{0, 100}, {100, 0}, {25, 75}, {60, 40}};
  for (const Case& c : cases) {
    data->SetVehicle(3, 0, vec2i(kOx + c.x, kOy + 52));
    EXPECT_EQ(c.ahead, data->GetDistanceOnLink(links, 3)) << c.x;
  }
  // Pieces from the vehicle's link with 150 units of look-ahead.
  data->SetVehicle(3, 0, vec2i(kOx + 60, kOy + 50));
  data->UpdateRoutePieces(links, 3, false, 150);
  ASSERT_EQ(3u, data->GetRoutePieces().size());
  EXPECT_EQ(3, data->GetRoutePieces()[0].link);
  EXPECT_EQ(40, data->GetRoutePieces()[0].length);
  EXPECT_EQ(2, data->GetRoutePieces()[1].link);
  EXPECT_EQ(vec2i(kOx + 100, kOy + 50), data->GetRoutePieces()[1].points.front()) << "travel order";
  // Moving on by one link drops exactly the passed link's piece.
  data->SetVehicle(2, 0, vec2i(kOx + 110, kOy + 50));
  data->UpdateRoutePieces(links, 2, false, 150);
  ASSERT_GE(data->GetRoutePieces().size(), 2u);
  EXPECT_EQ(2, data->GetRoutePieces()[0].link);
  EXPECT_EQ(90, data->GetRoutePieces()[0].length);
  EXPECT_EQ(1, data->GetRoutePieces()[1].link);
  // A link without tile data gets a two-point substitute, reloaded on
  // request once its tile has data.
  const std::vector<vec2i> saved = map.roads[11].points;
  map.roads[11].points.clear();
  data->Clear();
  Start();
  data->SetVehicle(3, 0, vec2i(kOx + 10, kOy + 50));
  data->UpdateRoutePieces(links, 3, false, 250);
  ASSERT_EQ(3u, data->GetRoutePieces().size()) << "90 + 100 ahead, then one more link";
  EXPECT_FALSE(data->GetRoutePieces()[0].substitute);
  EXPECT_TRUE(data->GetRoutePieces()[1].substitute);
  EXPECT_EQ((std::vector<vec2i>{vec2i(kOx + 100, kOy + 50), vec2i(kOx + 200, kOy + 50)}),
            data->GetRoutePieces()[1].points);
  map.roads[11].points = saved;
  data->UpdateRoutePieces(links, 3, true, 250);
  EXPECT_FALSE(data->GetRoutePieces()[1].substitute);
  EXPECT_EQ(5u, data->GetRoutePieces()[1].points.size());
  EXPECT_EQ(uint32(0xFFFFFFFFu), data->GetDistanceOnLink(links, 9));
}

using UpdateListener = wayline_test::RouteUpdateRecorder;

TEST_F(RouteDrawingTest, APassedLinkLeavesEveryView) {
  Make(3);
  Start();
  data->Culling(&view);
  int other = 0;
  data->SetCurrentState(&other);
  data->Culling(&view);
  route.links.pop_back();
  data->UpdateRouteDrawing(CRouteDrawingData::ePD_LinkPassed, nullptr);
  EXPECT_EQ(2u, data->GetNumPathLinks());
  EXPECT_EQ(2u, Links().size());
  EXPECT_EQ(0u, Links().count(2)) << "keyed by the new count";
  // The route rectangle is made again only when asked to.
  EXPECT_EQ(recti(kOx, kOy + 50, kOx + 300, kOy + 50), data->GetRouteRect(false));
  EXPECT_EQ(recti(kOx + 100, kOy + 50, kOx + 300, kOy + 50), data->GetRouteRect(true));
  EXPECT_EQ(recti(kOx + 100, kOy + 50, kOx + 300, kOy + 50), data->GetRouteRect());
  data->SetCurrentState(&service);
  EXPECT_EQ(2u, Links().size());
  EXPECT_EQ(0, log->Count("Assert - "));
  // Passing the last links empties the views and asks them to redraw.
  route.links.pop_back();
  data->UpdateRouteDrawing(CRouteDrawingData::ePD_LinkPassed, nullptr);
  route.links.pop_back();
  view.redraws.clear();
  data->UpdateRouteDrawing(CRouteDrawingData::ePD_LinkPassed, nullptr);
  EXPECT_TRUE(view.redraws.empty()) << "no redraw once the route has no links left";
}

TEST_F(RouteDrawingTest, AReplacedRouteStopsItsAnimationWithStatusMinus13) {
  Make(3);
  Start();
  data->Culling(&view);
  UpdateListener l;
  data->SetView(&view);
  data->StartRouteAnimation(5000, &l);
  EXPECT_EQ(1, l.starts);
  EXPECT_EQ(data.get(), view.animationOwner);
  EXPECT_EQ(5000, view.animationDuration);
  EXPECT_EQ(0u, Links().size()) << "rebuilt progressively by culling";
  data->UpdateRouteDrawing(CRouteDrawingData::ePD_Replaced, &l);
  EXPECT_EQ(1, l.updates);
  EXPECT_EQ((std::vector<int32>{-13}), l.codes);
  EXPECT_EQ(-3, data->GetAnimationStatus());
  EXPECT_FALSE(data->IsCreated());
  EXPECT_EQ(nullptr, view.animationOwner);
  EXPECT_FALSE(data->StopRouteAnimation()) << "nothing runs any more";
  EXPECT_EQ(1, view.endFreeViews);
}

TEST_F(RouteDrawingTest, LinkIdentifiersOfFlaggedLinksSorted) {
  Make(5);
  struct Case {
    uint16 flags;
    int32 offset, tile;
  } cases[] = {{0x3FFF, 7, 1}, {0x4000, 9, 2}, {0x8002, 3, 2}, {0xC000, 0x40000005, 1}, {0x4000, 4, 1}};
  for (uint32 i = 0; i < 5; ++i) {
    route.links[i].m_nLinkFlags = cases[i].flags;
    route.links[i].m_nLinkOffset = cases[i].offset;
    route.links[i].m_nTileID = cases[i].tile;
  }
  data->UpdateRouteDrawing(CRouteDrawingData::ePD_Replaced, nullptr);
  EXPECT_EQ((std::vector<uint64>{uint64(1) << 32 | 8, uint64(2) << 32 | 7, uint64(2) << 32 | 18,
                                 uint64(0xFFFFFFFFu) << 32 | ((0x40000005u << 1) & 0xFFFFFFFFu)}),
            data->GetLinkIdIndex());
}

TEST_F(RouteDrawingTest, RoutePointsInDrivingOrderCutAtTheWaypoint) {
  Make(3);
  // The destination link (path link 0) has a waypoint clip at x + 260.
  route.links[0].m_nWayPointNum = 1;
  route.clips[0].end = Local(vec2i(kOx + 260, kOy + 50));
  route.clips[0].e = 2;
  Start();
  std::vector<vec2i> pts;
  ASSERT_TRUE(data->GetRoutePoints(pts, 2, 0));
  std::vector<vec2i> want;
  for (int32 x = 0; x <= 250; x += 25) want.push_back(vec2i(kOx + x, kOy + 50));
  want.push_back(vec2i(kOx + 260, kOy + 50));
  EXPECT_EQ(want, pts);
  // One link from the middle: its first point is left out (it is the
  // previous link's last).
  ASSERT_TRUE(data->GetRoutePoints(pts, 1, 1));
  EXPECT_EQ(4u, pts.size());
  EXPECT_EQ(vec2i(kOx + 125, kOy + 50), pts.front());
  EXPECT_TRUE(data->GetRoutePoints(pts, 0, 1));
  EXPECT_TRUE(pts.empty());
}

using WaypointLabels = wayline_test::WaypointLabelCalls;

TEST_F(RouteDrawingTest, WaypointMarkersAreNumberedAndRebuiltOnlyWhenChanged) {
  Make(2);
  auto wp = [](int32 x, const char16_t* name, int32 icon) {
    IRouteSource::TWaypoint w;
    w.position = vec2i(kOx + x, kOy + 50);
    w.matched = true;
    w.matchedPosition = vec2i(kOx + x, kOy + 50);
    w.icon = icon;
    w.number = icon * 10;
    w.displayName = name;
    w.texts[3] = u"street";
    return w;
  };
  route.waypoints = {wp(0, u"Town;Main Street", 1), wp(200, u";Harbour", 2)};
  Start();
  data->Culling(&view);  // hands the view over
  view.redraws.clear();
  WaypointLabels labels;
  ASSERT_TRUE(data->UpdateWaypoints(0, &labels));
  ASSERT_EQ(2u, data->GetWaypointCount());
  const wchar* text = nullptr;
  ASSERT_TRUE(data->GetWaypointName(0, text, false));
  EXPECT_EQ(std::u16string(u"1. Town;Main Street"), text);
  ASSERT_TRUE(data->GetWaypointName(0, text, true));
  EXPECT_EQ(std::u16string(u"1. Town"), text) << "ends before the first ';', number included";
  ASSERT_TRUE(data->GetWaypointName(1, text, true));
  EXPECT_EQ(std::u16string(u"2. "), text);
  int32 icon = 0, number = 0;
  EXPECT_TRUE(data->GetWaypointIcon(1, icon));
  EXPECT_TRUE(data->GetWaypointNumber(1, number));
  EXPECT_EQ(2, icon);
  EXPECT_EQ(20, number);
  // Out of range: logged, nothing written.
  EXPECT_FALSE(data->GetWaypointIcon(2, icon));
  EXPECT_EQ(2, icon);
  EXPECT_EQ(1, log->Count("Waypoint index 2 is too big!"));
  EXPECT_FALSE(data->UnmarkRetainedFromPrevFrame(5));
  // A rebuild redraws the scene; unchanged waypoints under mode 6 do
  // nothing at all.
  ASSERT_EQ(1u, view.redraws.size());
  EXPECT_EQ(3u, view.redraws[0].second);
  EXPECT_TRUE(data->UpdateWaypoints(CRouteDrawingData::eWD_IfChanged, &labels));
  EXPECT_EQ(1, labels.removes);
  EXPECT_EQ(1u, view.redraws.size());
  // Texts refreshed in place: only the existing records.
  route.waypoints[0].displayName = u"Village";
  route.waypoints[0].texts[3] = u"lane";
  route.waypoints.push_back(wp(300, u"Far", 3));
  EXPECT_TRUE(data->UpdateWaypoints(CRouteDrawingData::eWD_Texts, &labels));
  EXPECT_EQ(2u, data->GetWaypointCount());
  ASSERT_TRUE(data->GetWaypointName(0, text, false));
  EXPECT_EQ(std::u16string(u"1. Village"), text);
  EXPECT_EQ(1, labels.refreshes);
  EXPECT_EQ(1, labels.removes);
  // A changed list is rebuilt by mode 6; mode 2 removes the records.
  EXPECT_TRUE(data->UpdateWaypoints(CRouteDrawingData::eWD_IfChanged, &labels));
  EXPECT_EQ(3u, data->GetWaypointCount());
  EXPECT_EQ(2, labels.removes);
  // Visibility follows the view each frame; retained marks are the label
  // manager's.
  view.view = recti(kOx - 10, kOy, kOx + 10, kOy + 100);
  data->Culling(&view);
  EXPECT_TRUE(data->IsWaypointVisible(0));
  EXPECT_FALSE(data->IsWaypointVisible(1));
  EXPECT_TRUE(data->MarkRetainedFromPrevFrame(1));
  EXPECT_TRUE(data->IsRetainedFromPrevFrame(1));
  EXPECT_TRUE(data->UpdateWaypoints(CRouteDrawingData::eWD_Remove, &labels));
  EXPECT_EQ(0u, data->GetWaypointCount());
  // A waypoint without a matched position fails the rebuild.
  route.waypoints[1].matched = false;
  EXPECT_FALSE(data->UpdateWaypoints(0, &labels));
  EXPECT_EQ(1u, data->GetWaypointCount());
  EXPECT_EQ(1, log->Count("Computing of the waypoint position failed!"));
}

TEST_F(RouteDrawingTest, DistanceAlongTheRouteToTheNearestDrawnPoint) {
  Make(4);
  Start();
  CPathLinkArray* links = &route.links;
  data->SetVehicle(3, 0, vec2i(kOx + 20, kOy + 50));
  data->UpdateRoutePieces(links, 3, false, 400);
  ASSERT_EQ(4u, data->GetRoutePieces().size());
  int32 d = -1;
  // On the vehicle's link: 40 units ahead of it.
  ASSERT_TRUE(data->GetDistanceToNearestPoint(vec2i(kOx + 60, kOy + 53), d, 10));
  EXPECT_NEAR(40, d, 1);
  // Two links on: the 80 left of the first link, 100, then 50.
  ASSERT_TRUE(data->GetDistanceToNearestPoint(vec2i(kOx + 250, kOy + 45), d, 10));
  EXPECT_NEAR(80 + 100 + 50, d, 1);
  EXPECT_FALSE(data->GetDistanceToNearestPoint(vec2i(kOx + 250, kOy + 80), d, 10)) << "beyond the limit";
}

}  // namespace

namespace {

const uint32 kBlend = IRouteCanvas::kBlendState, kOverlay = IRouteCanvas::kOverlayState,
             kTexture = IRouteCanvas::kTextureState;

// A frame switches blending on (and back off), and the overlay state around
// the route and its street arrows unless the route is of kind 2; under
// display variant 48 a route of kind 2 keeps its passes, without street
// arrows.
TEST_F(RouteDrawingTest, RenderStatesAroundAFrameFollowTheRoutesKind) {
  Make(3);
  route.links[1].m_nLinkFlags |= 0xC000;  // a direction marker
  Start();
  data->Culling(&view);
  CRouteDrawingData::TRouteFrame f;
  f.colours.fill = f.colours.passed = 0xFF0000FFu;
  f.colours.outline = 0xFF000080u;
  f.width = 6;
  f.border = 2;
  f.markerColours[0] = 0xFF00FF00u;
  f.markersTextured = true;
  struct Case {
    int32 kind, variant;
    size_t lines;  // passes drawn
    bool overlay, streetArrows, band;
  } cases[] = {
      {0, 16, 2, true, true, false},
      {0, 48, 2, true, true, false},
      {2, 16, 0, false, false, true},
      {2, 32, 0, false, false, true},
      {2, 48, 2, false, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << k.kind << " variant " << k.variant);
    route.kind = k.kind;
    view.variant = k.variant;
    RecordingCanvas canvas;
    canvas.states = kTexture;  // left on by what was drawn before
    RecordingStreetArrows arrows;
    f.streetArrows = &arrows;
    data->RenderFrame(&canvas, f);
    ASSERT_EQ(k.lines, canvas.lines.size());
    for (const auto& l : canvas.lines) {
      EXPECT_TRUE(l.states & kBlend);
      EXPECT_EQ(k.overlay, (l.states & kOverlay) != 0);
      EXPECT_FALSE(l.states & kTexture) << "the passes are drawn untextured";
    }
    EXPECT_EQ(k.streetArrows, !arrows.links.empty());
    EXPECT_EQ(1, arrows.begins) << "the street arrows' batch is begun and flushed all the same";
    EXPECT_EQ(1, arrows.flushes);
    ASSERT_FALSE(canvas.areas.empty());
    const auto& marker = canvas.areas.back();
    EXPECT_EQ(int32(CRouteDrawingData::kDirectionMarkerIcon), marker.icon);
    EXPECT_EQ(kBlend | kTexture, marker.states) << "markers blended and textured, out of the overlay state";
    EXPECT_EQ(k.band, canvas.areas.front().icon == int32(CRouteDrawingData::kArBandAheadIcon));
    if (k.band) {
      EXPECT_FALSE(canvas.areas.front().states & kOverlay);
    }
    // Blending off again; texturing as the markers found it: switched off
    // for the passes, left as it was by the band.
    EXPECT_EQ(k.band ? kTexture : 0u, canvas.states);
    EXPECT_EQ(int32(kBlend), canvas.stateLog.front());
  }
  // Markers on their own give back what they found.
  RecordingCanvas canvas;
  canvas.states = kBlend;
  data->DrawDirectionMarkers(&canvas, 4, f.markerColours, false);
  ASSERT_EQ(1u, canvas.areas.size());
  EXPECT_EQ(kBlend, canvas.areas[0].states) << "untextured markers leave texturing off";
  EXPECT_EQ(kBlend, canvas.states);
}

// While an augmented-reality view fades in, the outline takes alpha 0x96 in
// the overlay state, which ends before the centre line; a faded-out view
// (255) keeps the outline opaque.
TEST_F(RouteDrawingTest, AFadingAugmentedRealityViewDrawsASeeThroughOutline) {
  Make(2);
  Start();
  data->Culling(&view);
  view.augmentedReality = true;
  TRouteColours c = ThreeColours();
  for (int32 fade : {0, 100, 254, 255}) {
    SCOPED_TRACE(fade);
    view.fadeLevel = fade;
    RecordingCanvas canvas;
    data->Render(&canvas, c, 0.5f, 0.25f);
    ASSERT_EQ(1u, canvas.lines.size()) << "the outline pass only";
    const bool fading = fade < 255;
    EXPECT_EQ(fading ? 0x96000080u : c.outline, canvas.lines[0].colour);
    EXPECT_EQ(fading, (canvas.lines[0].states & kOverlay) != 0);
    EXPECT_FLOAT_EQ(1.f, canvas.lines[0].width) << "at least 1 wide in augmented-reality views";
    ASSERT_FALSE(canvas.areas.empty());
    EXPECT_EQ(c.fill, canvas.areas[0].colour) << "the centre line keeps its colour";
    EXPECT_FALSE(canvas.areas[0].states & kOverlay);
    EXPECT_EQ(0u, canvas.states & kOverlay);
  }
  // Outside augmented-reality views the fade level changes nothing.
  view.augmentedReality = false;
  view.fadeLevel = 100;
  RecordingCanvas canvas;
  data->Render(&canvas, c, 6, 2);
  ASSERT_EQ(2u, canvas.lines.size());
  EXPECT_EQ(c.outline, canvas.lines[0].colour);
  EXPECT_EQ(std::vector<int32>{-int32(kTexture)}, canvas.stateLog);
  // A route of kind 2 in a fading augmented-reality view: the band, out of
  // the overlay state, at least 1 x 2.5 wide.
  view.augmentedReality = true;
  route.kind = 2;
  RecordingCanvas band;
  data->Render(&band, c, 0.1f, 0);
  EXPECT_TRUE(band.lines.empty());
  ASSERT_FALSE(band.areas.empty());
  EXPECT_EQ(int32(CRouteDrawingData::kArBandAheadIcon), band.areas[0].icon);
  EXPECT_FALSE(band.areas[0].states & kOverlay);
  EXPECT_EQ((std::vector<int32>{int32(kOverlay), -int32(kOverlay)}), band.stateLog);
  EXPECT_NEAR(2.5 * 32, std::abs(band.areas[0].vertices[0].y - band.areas[0].vertices[1].y), 2);
}

// The vehicle splits the route in two colours under display variants 16
// and 48 only.
TEST_F(RouteDrawingTest, OnlySomeDisplayVariantsSplitTheRouteAtTheVehicle) {
  Make(4);
  Start();
  data->Culling(&view);
  TRouteColours c;
  c.fill = c.outline = 0xFF0000FFu;
  c.passed = 0xFF808080u;
  data->SetVehicle(2, 1, vec2i(kOx + 140, kOy + 50));
  for (int32 variant : {0, 16, 32, 48}) {
    SCOPED_TRACE(variant);
    view.variant = variant;
    RecordingCanvas canvas;
    data->Render(&canvas, c, 6, 0);
    const bool split = variant == 16 || variant == 48;
    EXPECT_EQ(split, data->WasSplitDrawn());
    ASSERT_EQ(split ? 4u : 1u, canvas.lines.size());
    EXPECT_EQ(split ? c.passed : c.fill, canvas.lines[0].colour);
  }
}

// Turn arrows: in the overlay state in augmented-reality views, blended
// when translucent, each switched back after the arrow.
TEST_F(RouteDrawingTest, TurnArrowsSwitchTheirStatesForTheirOwnDrawing) {
  Make(2);
  Start();
  data->Culling(&view);
  auto* s = data->GetCurrentState();
  s->arrowIndex[1] = 0;
  CRouteTurnArrow& arrow = s->arrows[1];
  arrow.m_bVisible = true;
  arrow.m_points = {vec2i(kOx, kOy) * 32, vec2i(kOx + 40, kOy) * 32};
  for (int i = 0; i < 4; ++i) arrow.m_head[i] = vec2i(kOx + 40 + i, kOy + i) * 32;
  data->GetTurnArrowStyle().width = 3;
  data->GetTurnArrowStyle().border = 1;
  struct Case {
    bool ar, translucent;
    uint32 states;
    size_t lines;
  } cases[] = {
      {false, false, 0, 3},
      {false, true, kBlend, 3},
      {true, false, kOverlay, 1},
      {true, true, kOverlay | kBlend, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.ar << k.translucent);
    view.augmentedReality = k.ar;
    RecordingCanvas canvas;
    data->DrawTurnArrows(&canvas, 0xFFFFFFFFu, 0xFF000000u, k.translucent);
    ASSERT_EQ(k.lines, canvas.lines.size()) << "outline only outside augmented-reality views";
    // 0.6 of the route's width in augmented-reality views.
    EXPECT_FLOAT_EQ(k.ar ? 1.8f : 3.f, canvas.lines.back().width);
    if (!k.ar) {
      EXPECT_FLOAT_EQ(4.f, canvas.lines[0].width) << "the outline with its border";
    }
    for (const auto& l : canvas.lines) EXPECT_EQ(k.states, l.states);
    ASSERT_EQ(1u, canvas.polygons.size());
    EXPECT_EQ(k.states, canvas.polygons[0].states);
    EXPECT_EQ(0u, canvas.states);
    // States already on are left on.
    RecordingCanvas on;
    on.states = kBlend | kOverlay;
    data->DrawTurnArrows(&on, 0xFFFFFFFFu, 0xFF000000u, k.translucent);
    EXPECT_TRUE(on.stateLog.empty());
  }
  // A frame makes the arrows of a route of kind 2 translucent, except under
  // display variant 48.
  view.augmentedReality = false;
  CRouteDrawingData::TRouteFrame f;
  f.colours.fill = f.colours.outline = f.colours.passed = 0xFF0000FFu;
  f.width = 2;
  f.arrowFill = 0xFFFFFFFFu;
  route.kind = 2;
  for (int32 variant : {16, 48}) {
    view.variant = variant;
    RecordingCanvas canvas;
    data->RenderFrame(&canvas, f);
    ASSERT_FALSE(canvas.polygons.empty());
    EXPECT_EQ(variant == 48 ? 0xFFFFFFFFu : 0x64FFFFFFu, canvas.polygons.back().colour) << variant;
  }
}

}  // namespace

namespace {

TEST(TurnArrowWidthTest, AugmentedRealityViewsTakeSixTenthsAndAtLeastThat) {
  const struct {
    float route;
    bool ar;
    float width;
  } cases[] = {{6, false, 6}, {0.5f, false, 0.5f}, {6, true, 3.6f}, {1, true, 0.6f}, {0.5f, true, 0.6f}, {0, true, 0.6f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(c.width, CRouteTurnArrow::GetWidth(c.route, c.ar)) << c.route << c.ar;
}

// A route that another map service shows forgets its links, its
// visibility and its waypoints' label flags in this one.
TEST_F(RouteDrawingTest, ResettingVisibilityEmptiesTheCurrentViewOnly) {
  Make(2);
  FakeRoute::TWaypoint w;
  w.position = vec2i(kOx + 10, kOy + 50);
  w.matched = true;
  w.matchedPosition = w.position;
  route.waypoints = {w, w};
  Start();
  ASSERT_TRUE(data->UpdateWaypoints(0));
  EXPECT_TRUE(data->HasCurrentState());
  data->Culling(&view);
  ASSERT_EQ(2u, Links().size());
  ASSERT_TRUE(data->GetCurrentState()->visible);
  ASSERT_TRUE(data->IsWaypointVisible(0));
  data->MarkRetainedFromPrevFrame(1);
  int other = 0;
  data->SetCurrentState(&other);
  data->Culling(&view);
  data->SetCurrentState(&service);
  data->ResetVisibility();
  EXPECT_TRUE(Links().empty());
  EXPECT_FALSE(data->GetCurrentState()->visible);
  for (uint32 i = 0; i < 2; ++i) {
    EXPECT_FALSE(data->IsWaypointVisible(i));
    EXPECT_FALSE(data->IsRetainedFromPrevFrame(i));
  }
  data->SetCurrentState(&other);
  EXPECT_EQ(2u, Links().size()) << "the other view keeps its links";
  data->RemoveMapService(&other);
  EXPECT_FALSE(data->HasCurrentState());
  data->ResetVisibility();  // without a current state: the waypoints only
}

}  // namespace

namespace {

// A snapshot of the path links keeps the route drawn while the engine
// rewrites its own array; the next creation takes the engine's array again.
TEST_F(RouteDrawingTest, ASnapshotOfThePathLinksOutlivesTheEnginesArray) {
  Make(3);
  Start();
  ASSERT_TRUE(data->SnapshotPathLinks());
  EXPECT_NE(&route.links, data->GetPathLinks());
  route.links.clear();  // the engine starts over
  data->Culling(&view);
  EXPECT_EQ(3u, Links().size());
  EXPECT_EQ(100u, data->GetPathLinkLength(1));
  std::vector<vec2i> points;
  ASSERT_TRUE(data->GetRoutePoints(points, 2, 0));
  EXPECT_EQ(vec2i(kOx + 300, kOy + 50), points.back());
  // A new route: the engine's (now shorter) array, written over the links
  // the first creation converted.
  StraightRoute(route, map, 2);
  ASSERT_TRUE(data->Create());
  EXPECT_EQ(&route.links, data->GetPathLinks());
  data->Culling(&view);
  EXPECT_EQ(2u, Links().size());
  // Created again for the same route: its links are not converted twice.
  ASSERT_TRUE(data->Create());
  data->Culling(&view);
  EXPECT_EQ(2u, Links().size());
  // Without an array there is nothing to copy.
  CRouteDrawingData empty(nullptr, &map);
  EXPECT_FALSE(empty.SnapshotPathLinks());
}

}  // namespace
