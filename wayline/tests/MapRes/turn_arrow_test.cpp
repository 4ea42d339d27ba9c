// Turn arrows: the arrow record, points along a polyline, the head trim and
// the arrow polyline through a manoeuvre of a scripted route.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Engine/MapRes/TurnArrowMgr.h"
#include "platform_fixture.h"
#include "support/route_fakes.h"

using namespace route_fakes;

namespace {

class TurnArrowTest : public testing_platform::PlatformTest {
 protected:
  FakeRoute route;
  FakeMap map;
  FakeView view;
  int service = 0;
  std::unique_ptr<CRouteDrawingData> data;

  // Five links of 100 going east; the manoeuvre of segment 1 lies at path
  // link 2 (travel link 2, x 200..300); segment 0 is the start.
  void Make() {
    StraightRoute(route, map, 5);
    route.segments = {{4, 21, vec2d()}, {2, 24, vec2d(kOx + 200, kOy + 50)}};
    data.reset(new CRouteDrawingData(&route, &map));
    ASSERT_TRUE(data->Create());
    data->SetCurrentState(&service);
  }
  static std::vector<int32> Xs(const std::vector<vec2i>& p) {
    std::vector<int32> x;
    for (const vec2i& v : p) x.push_back(v.x == CTurnArrowMgr::kMarker ? -1 : v.x / 32 - kOx);
    return x;
  }
};

TEST_F(TurnArrowTest, ArrowRecordKeepsTheInnerPointsAndItsBox) {
  TTurnArrowStyle style;
  CRouteTurnArrow a;
  std::vector<vec2i> two = {vec2i(0, 0), vec2i(3200, 0)};
  ASSERT_TRUE(a.Create(vec2i(1, 2), two));
  EXPECT_FALSE(a.HasPoints());
  EXPECT_EQ(recti(67108863, 67108863, -67108864, -67108864), a.m_box);
  a.UpdateVisibility(&view, style, 1.f);
  EXPECT_FALSE(a.m_bVisible) << "an empty arrow is never visible";
  std::vector<vec2i> line = {vec2i(0, 0), vec2i(320, 64), vec2i(640, 64), vec2i(960, 0)};
  ASSERT_TRUE(a.Create(vec2i(1, 2), line));
  EXPECT_EQ((std::vector<vec2i>{vec2i(320, 64), vec2i(640, 64)}), a.m_points);
  EXPECT_EQ(2u, line.size()) << "the caller's vector loses its ends";
  EXPECT_EQ(recti(10, 2, 20, 2), a.m_box);
  for (float altitude : {1960.f, 1961.f}) {
    view.altitude = altitude;
    a.UpdateVisibility(&view, style, 1.f);
    EXPECT_EQ(altitude <= 1960.f, a.m_bVisible) << altitude;
  }
  // The head sits at the last stored point and, since the removed last
  // point is nearer to it than the point before, points towards that one.
  EXPECT_EQ(a.m_head[0], a.m_head[3]);
  const vec2i apex = a.m_head[1];
  EXPECT_GT(apex.x, 640);
  EXPECT_LT(apex.y, 64) << "down towards (960, 0)";
  EXPECT_EQ(vec2i(640, 64), vec2i((a.m_head[0].x + a.m_head[2].x) / 2, (a.m_head[0].y + a.m_head[2].y) / 2));
}

TEST_F(TurnArrowTest, PointsAlongAPolylineAvoidItsVertices) {
  const vec2i p[3] = {vec2i(0, 0), vec2i(100, 0), vec2i(112, 0)};
  int32 s = 9;
  EXPECT_EQ(p[0], CTurnArrowMgr::PointAtPercent(p, 3, 0, s, false, false));
  EXPECT_EQ(0, s);
  EXPECT_EQ(p[2], CTurnArrowMgr::PointAtPercent(p, 3, 100, s, false, false));
  EXPECT_EQ(1, s);
  // 4 units into the 12-unit last segment: no point, or 10 from its start
  // with the fallback.
  const double t = 104.0 / 112.0 * 100.0;
  CTurnArrowMgr::PointAtPercent(p, 3, t, s, false, false);
  EXPECT_EQ(-1, s);
  EXPECT_EQ(vec2i(110, 0), CTurnArrowMgr::PointAtPercent(p, 3, t, s, false, true));
  EXPECT_EQ(1, s);
  // A 12-unit segment continued in the same direction: 10 from its start.
  const vec2i q[3] = {vec2i(0, 0), vec2i(12, 0), vec2i(40, 1)};
  EXPECT_EQ(vec2i(10, 0), CTurnArrowMgr::PointAtPercent(q, 3, 4.0 / 40.0 * 100.0, s, false, false));
  EXPECT_EQ(0, s);
  // Near a segment's end the point is pulled back.
  EXPECT_EQ(vec2i(85, 0), CTurnArrowMgr::PointAtPercent(p, 3, 98.0 / 112.0 * 100.0, s, false, false));
  // Measured from the end, the segment is counted in the caller's order.
  const vec2i r = CTurnArrowMgr::GetPointFromPercent(3, p, 50, s, true, true);
  EXPECT_EQ(0, s);
  EXPECT_EQ(vec2i(56, 0), r);
}

TEST_F(TurnArrowTest, HeadTrimDropsShortEndsAndHalvesTheFirstLongOne) {
  std::vector<vec2i> p = {vec2i(0, 0), vec2i(0, 50), vec2i(0, 60), vec2i(0, 75)};
  CTurnArrowMgr::TrimHead(p);
  EXPECT_EQ((std::vector<vec2i>{vec2i(0, 0), vec2i(0, 25)}), p);
  std::vector<vec2i> shortOnes = {vec2i(0, 0), vec2i(0, 10), vec2i(0, 19)};
  CTurnArrowMgr::TrimHead(shortOnes);
  EXPECT_TRUE(shortOnes.empty());
}

TEST_F(TurnArrowTest, ArrowRunsThroughTheManoeuvre) {
  Make();
  CTurnArrowMgr mgr(data.get());
  std::vector<vec2i> pts;
  float heading = 0;
  ASSERT_TRUE(mgr.GetTurnArrowPoints(1, pts, heading));
  // Tail direction point, 30 % into the incoming link from its end, the
  // manoeuvre, 30 % into the outgoing link, head direction point.
  EXPECT_EQ((std::vector<int32>{150, 170, 175, 200, 225, 230, 250}), Xs(pts));
  EXPECT_NEAR(M_PI / 2, heading, 1e-6) << "east";
  // Built into turn arrow B of the view.
  bool atWaypoint = true;
  ASSERT_TRUE(mgr.UpdateTurnArrow(1, atWaypoint, true, heading));
  EXPECT_FALSE(atWaypoint);
  EXPECT_EQ(1, data->GetCurrentState()->arrowIndex[1]);
  EXPECT_EQ(5u, data->GetCurrentState()->arrows[1].m_points.size());
  data->Culling(&view);
  EXPECT_TRUE(data->GetCurrentState()->arrows[1].m_bVisible);
  // A waypoint instruction clears the arrow.
  ASSERT_TRUE(mgr.UpdateTurnArrow(0, atWaypoint, true, heading));
  EXPECT_TRUE(atWaypoint);
}

TEST_F(TurnArrowTest, ShortOrMarkedManoeuvreLinksAreTakenWhole) {
  struct Case {
    int32 length;
    uint16 flags;
    int32 nextSegment;  // route segment of path link 1
    int32 lastX;        // head direction point
  } cases[] = {
      {29, 0, 0, 350},    // short: whole, the next link gives the head
      {100, 0x04, 0, 350},
      {100, 0, 2, 350},   // the next link belongs to another instruction
      {125, 0, 2, 225},   // long enough to give the head itself (30 of 125)
      {100, 0, 0, 250},
  };
  for (const Case& c : cases) {
    Make();
    route.links[2].m_nLinkLength = c.length;
    route.links[2].m_nLinkFlags = c.flags;
    route.links[1].m_nPathTurnID = c.nextSegment;
    CTurnArrowMgr mgr(data.get());
    std::vector<vec2i> pts;
    float heading = 0;
    ASSERT_TRUE(mgr.GetTurnArrowPoints(1, pts, heading));
    ASSERT_FALSE(pts.empty());
    EXPECT_EQ(c.lastX, Xs(pts).back()) << c.length << " " << c.flags << " " << c.nextSegment;
  }
}

TEST_F(TurnArrowTest, ShortIncomingLinkGivesA99PercentTailAndNotDrawnLinksEmptyIt) {
  Make();
  route.links[3].m_nLinkLength = 20;  // the incoming link
  CTurnArrowMgr mgr(data.get());
  std::vector<vec2i> pts;
  float heading = 0;
  ASSERT_TRUE(mgr.GetTurnArrowPoints(1, pts, heading));
  // 99 % of the incoming link from its end: near its start at x 100.
  ASSERT_GE(pts.size(), 2u);
  EXPECT_LE(Xs(pts)[1], 110);
  // A link marked not drawn empties the arrow.
  // (Path link 2 is marked, and takes path link 3's clip: 3 is not drawn.)
  route.clips[2].s = TLinkWaypointClip::kNotDrawn;
  route.clips[3].start = Local(vec2i(kOx + 110, kOy + 50));
  route.clips[3].s = 0;
  ASSERT_TRUE(data->Create());
  ASSERT_TRUE(mgr.GetTurnArrowPoints(1, pts, heading));
  EXPECT_TRUE(pts.empty());
  EXPECT_FALSE(mgr.GetTurnArrowPoints(7, pts, heading));
  EXPECT_EQ(1, log->Count("Invalid entry ID = 7"));
}

TEST_F(TurnArrowTest, OnlyArrowBIsDrawnWhenBothShareAPoint) {
  Make();
  CTurnArrowMgr mgr(data.get());
  bool atWaypoint = false;
  float heading = 0;
  ASSERT_TRUE(mgr.UpdateTurnArrow(1, atWaypoint, true, heading));
  ASSERT_TRUE(mgr.UpdateTurnArrow(1, atWaypoint, false, heading));
  data->Culling(&view);
  RecordingCanvas canvas;
  data->DrawTurnArrows(&canvas, 0xFF00FFFFu, 0xFF000000u);
  EXPECT_EQ(3u, canvas.lines.size()) << "one arrow: outline, head outline, fill";
  // Apart, both are drawn.
  auto& A = data->GetCurrentState()->arrows[0];
  for (vec2i& p : A.m_points) p.y += 32 * 500;
  A.m_box.top += 500, A.m_box.bottom += 500;
  canvas.lines.clear();
  data->DrawTurnArrows(&canvas, 0xFF00FFFFu, 0xFF000000u);
  EXPECT_EQ(6u, canvas.lines.size());
}

// Arrows over the band, and in augmented-reality views, are translucent;
// there they have no outline.
TEST_F(TurnArrowTest, TranslucentArrowsTakeAlpha100) {
  Make();
  CTurnArrowMgr mgr(data.get());
  bool atWaypoint = false;
  float heading = 0;
  ASSERT_TRUE(mgr.UpdateTurnArrow(1, atWaypoint, false, heading));
  data->Culling(&view);
  struct Case {
    bool translucent, ar;
    size_t lines;
    uint32 fill;
  } cases[] = {
      {false, false, 3, 0xFF00FFFFu},
      {true, false, 3, 0x6400FFFFu},
      {false, true, 1, 0x6400FFFFu},
  };
  for (const Case& c : cases) {
    view.augmentedReality = c.ar;
    RecordingCanvas canvas;
    data->DrawTurnArrows(&canvas, 0xFF00FFFFu, 0xFF000000u, c.translucent);
    ASSERT_EQ(c.lines, canvas.lines.size()) << c.translucent << c.ar;
    EXPECT_EQ(c.fill, canvas.lines.back().colour) << c.translucent << c.ar;
    if (c.lines == 3) {
      EXPECT_EQ(c.translucent ? 0x64000000u : 0xFF000000u, canvas.lines[0].colour) << "the outline";
    }
  }
}

TEST_F(TurnArrowTest, WaypointOrientationFollowsTheRouteAtTheWaypoint) {
  Make();
  // A waypoint instruction (kind 22) on path link 2, mid-link.
  route.segments.push_back({2, 22, vec2d(kOx + 250, kOy + 50)});
  route.clips[2].start = Local(vec2i(kOx + 240, kOy + 50));
  route.clips[2].s = 1;
  ASSERT_TRUE(data->Create());
  float o = 9;
  ASSERT_TRUE(CTurnArrowMgr::GetWaypointOrientation(data.get(), 2, o));
  EXPECT_NEAR(M_PI / 2, o, 1e-3) << "east";
  // Driven against its points (stored east to west here): still the way
  // of travel.
  std::reverse(map.roads[12].points.begin(), map.roads[12].points.end());
  route.links[2].m_nLinkFlags |= ePathLinkAgainst;
  route.clips[2].s = 2;
  ASSERT_TRUE(CTurnArrowMgr::GetWaypointOrientation(data.get(), 2, o));
  EXPECT_NEAR(M_PI / 2, o, 1e-3);
  route.links[2].m_nLinkFlags = 0;
  std::reverse(map.roads[12].points.begin(), map.roads[12].points.end());
  // At the very start of its link: the previous link's last segment, here
  // turned to run north.
  map.roads[11].points.back() = vec2i(kOx + 200, kOy + 50);
  map.roads[11].points[3] = vec2i(kOx + 200, kOy + 20);
  route.clips[2].start = Local(vec2i(kOx + 200, kOy + 50));
  route.clips[2].s = 0;
  ASSERT_TRUE(data->Create());
  ASSERT_TRUE(CTurnArrowMgr::GetWaypointOrientation(data.get(), 2, o));
  EXPECT_NEAR(0.0, o, 1e-3) << "north";
  // Turn arrow B at a waypoint instruction takes the orientation.
  bool atWaypoint = false;
  float heading = 5;
  ASSERT_TRUE(CTurnArrowMgr(data.get()).UpdateTurnArrow(2, atWaypoint, true, heading));
  EXPECT_TRUE(atWaypoint);
  EXPECT_NEAR(0.0, heading, 1e-3);
  EXPECT_FALSE(CTurnArrowMgr::GetWaypointOrientation(data.get(), 9, o));
  EXPECT_EQ(1, log->Count("turn id too large"));
  EXPECT_FLOAT_EQ(0.f, CTurnArrowMgr::Bearing(vec2i(5, 5), vec2i(5, 5)));
}

}  // namespace
