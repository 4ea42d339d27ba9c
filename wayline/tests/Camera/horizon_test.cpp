// Horizon segments: the distances of the fixed lines, where the segments of
// a tilted view lie, and the point and rectangle tests against them.
#include <gtest/gtest.h>

#include <cmath>

#include "controller_fixture.h"

namespace {

using TTDC = CMapController::TTileDisplayController;

TEST(HorizonDistances, FixedSegmentsFollowDepthHeightAndTilt) {
  // 20,000 deep, 300 above the ground, tilted 40, horizon hidden.
  TTDC::TDistances d = TTDC::Distances(20000, 300, 40, false);
  EXPECT_EQ(16666, d.type4);
  EXPECT_EQ(15832, d.type3);
  EXPECT_EQ(20000, d.type6);  // C = D, below 2 x B
  EXPECT_EQ(19000, d.type5);
  EXPECT_EQ(6000, d.type2);
  EXPECT_EQ(14000, d.near[0]);
  EXPECT_EQ(4000, d.near[1]);
  EXPECT_EQ(8000, d.near[2]);
  // Very low: the tilt is raised to 50 for the type 8 line, which is at least
  // 8,000 and at most the depth.
  d = TTDC::Distances(50000, 8, 45, false);
  EXPECT_EQ(8000, d.type8);
  EXPECT_EQ(7600, d.type7);
  d = TTDC::Distances(5000, 8, 45, false);
  EXPECT_EQ(5000, d.type8);
  // Horizon on screen, low and nearly level: e = 0.5, g = 0.8, B = 5,416.
  d = TTDC::Distances(10000, 150, 20, true);
  EXPECT_EQ(5000, d.type4);
  EXPECT_EQ(4750, d.type3);
  EXPECT_EQ(8000, d.type6);
  EXPECT_EQ(3000, d.type2);  // 150 is not below 150
  EXPECT_EQ(6000, d.near[0]);
  EXPECT_EQ(100, d.near[1]);
  EXPECT_EQ(2000, d.near[2]);
  // Steep views put the near lines at the far edge; C is capped at 2 x B.
  d = TTDC::Distances(10000, 1000, 60, true);
  EXPECT_EQ(10000, d.near[0]);
  d = TTDC::Distances(10000, 1000, 30, false);
  EXPECT_EQ(2500, d.type4);  // B = 0.25 x 10,000
  EXPECT_EQ(5000, d.type6);
}

class Horizon : public camera_test::ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    for (int l = 0; l <= 10; ++l) sizes[l] = 1000u << (10 - l);
    base.qtDepth = 10;
    base.tileSizes = sizes;
    mc.SetBaseMap(&base);
  }
  void View(double x, double h, double z, double tilt, double heading) { Place(x, h, z, tilt, heading); }
  // The footprint's near-edge midpoint and forward unit vector, x scaled by
  // the longitude scale.
  void Frame(vec2d& m03, vec2d& dir, double& D) {
    const double k = cam().GetLongitudeScale();
    const vec2i* c = mc.GetFootprint().pts;
    m03 = vec2d((c[0].x + c[3].x) / 2.0 * k, (c[0].y + c[3].y) / 2.0);
    const vec2d m12((c[1].x + c[2].x) / 2.0 * k, (c[1].y + c[2].y) / 2.0);
    D = std::hypot(m12.x - m03.x, m12.y - m03.y);
    dir = vec2d((m12.x - m03.x) / D, (m12.y - m03.y) / D);
  }
  // The map point d units ahead of the near-edge midpoint, s units to the side.
  vec2i Ahead(double d, double side = 0) {
    vec2d m, dir;
    double D;
    Frame(m, dir, D);
    const double k = cam().GetLongitudeScale();
    return vec2i(int32(std::lround((m.x + dir.x * d + dir.y * side) / k)),
                 int32(std::lround(m.y + dir.y * d - dir.x * side)));
  }
  // Distance of the cross line of a segment from the near-edge midpoint.
  double CrossLineDistance(const TTDC::TSegment& s) {
    vec2d m, dir;
    double D;
    Frame(m, dir, D);
    const double k = cam().GetLongitudeScale();
    const vec2d q((s.S[2].x + s.S[3].x) / 2.0 * k, (s.S[2].y + s.S[3].y) / 2.0);
    return (q.x - m.x) * dir.x + (q.y - m.y) * dir.y;
  }
  uint32 sizes[11];
  CMapController::TBaseMap base;
};

TEST_F(Horizon, SegmentsOfATiltedTurnedViewLieAtTheirDistances) {
  View(1000000, 3000, 4500000, 45, 30);
  vec2d m, dir;
  double D;
  Frame(m, dir, D);
  ASSERT_GT(D, 3000);
  ASSERT_LT(D, 7000);
  const TTDC& t = mc.GetTileDisplay();
  const TTDC::TDistances want = TTDC::Distances(D, cam().GetHeightAboveGround(), cam().GetTiltAngle(),
                                                mc.IsHorizonVisible());
  const struct {
    int type;
    int32 d;
  } fixed[] = {{2, want.type2}, {3, want.type3}, {4, want.type4}, {5, want.type5},
               {6, want.type6}, {7, want.type7}, {8, want.type8}};
  for (const auto& f : fixed) {
    const TTDC::TSegment& s = t.GetSegment(CMapController::THorizonType(f.type), 0);
    ASSERT_FALSE(s.IsUnset()) << f.type;
    EXPECT_NEAR(f.d, CrossLineDistance(s), 3) << f.type;
  }
  // Variable segments at one tile (1,000), then plus the next level's tile
  // (2,000): the third would lie at 7,000, beyond the view's depth.
  ASSERT_EQ(2, mc.GetFootprintSegmentCount());
  EXPECT_NEAR(1000, CrossLineDistance(t.GetSegment(CMapController::eHorizonVariable, 1)), 3);
  EXPECT_NEAR(3000, CrossLineDistance(t.GetSegment(CMapController::eHorizonVariable, 2)), 3);
}

TEST_F(Horizon, PointsAndRectanglesBeyondALine) {
  View(1000000, 3000, 4500000, 45, 30);
  const TTDC& t = mc.GetTileDisplay();
  const double d4 = CrossLineDistance(t.GetSegment(CMapController::THorizonType(4), 0));
  const CMapController::THorizonType type4 = CMapController::THorizonType(4);
  EXPECT_TRUE(t.IsPointBeyond(Ahead(d4 + 100), type4));
  EXPECT_FALSE(t.IsPointBeyond(Ahead(d4 - 100), type4));
  EXPECT_TRUE(mc.IsPointBeyondHorizon(Ahead(d4 + 100, 300), 4));
  auto around = [&](const vec2i& c, int32 r) { return recti(c.x - r, c.y - r, c.x + r, c.y + r); };
  struct Case {
    double ahead;
    int32 radius;
    bool beyond;
  } cases[] = {
      {d4 + 200, 50, true},    // wholly beyond the cross line
      {d4, 50, false},         // straddling it
      {d4 - 200, 50, false},   // in front of it
      {d4 + 500, 300, true},
  };
  for (const Case& c : cases) {
    const recti r = around(Ahead(c.ahead), c.radius);
    EXPECT_EQ(c.beyond, t.IsRectBeyond(0, r, type4, false)) << c.ahead;
    EXPECT_EQ(c.beyond, t.IsRectBeyond(0, r, type4, true)) << c.ahead;
    EXPECT_EQ(c.beyond, mc.IsRectBeyondHorizon(0, r, 4, false)) << c.ahead;
  }
  // Variable segments are asked by index (from 1); outside the list nothing
  // is beyond.
  const double d1 = CrossLineDistance(t.GetSegment(CMapController::eHorizonVariable, 1));
  const recti far = around(Ahead(d1 + 300), 20);
  EXPECT_TRUE(t.IsRectBeyond(1, far, CMapController::eHorizonVariable, false));
  EXPECT_FALSE(t.IsRectBeyond(0, far, CMapController::eHorizonVariable, false));
  EXPECT_FALSE(t.IsRectBeyond(3, far, CMapController::eHorizonVariable, false));
  EXPECT_FALSE(t.IsPointBeyond(Ahead(d1 + 300), CMapController::eHorizonVariable));
}

TEST_F(Horizon, SteepOrFlatViewsHaveNoSegments) {
  View(1000000, 3000, 4500000, 70, 0);
  const TTDC& t = mc.GetTileDisplay();
  for (int type = 1; type <= 8; ++type) {
    EXPECT_TRUE(t.GetSegment(CMapController::THorizonType(type), 0).IsUnset()) << type;
    EXPECT_FALSE(t.IsPointBeyond(Ahead(5000), CMapController::THorizonType(type))) << type;
    const vec2i p = Ahead(5000);
    EXPECT_FALSE(t.IsRectBeyond(0, recti(p.x - 10, p.y - 10, p.x + 10, p.y + 10), CMapController::THorizonType(type),
                                false));
  }
  View(1000000, 3000, 4500000, 90, 0);
  EXPECT_EQ(0, mc.GetFootprintSegmentCount());
  // Without a base map nothing is built either.
  mc.SetBaseMap(nullptr);
  View(1000000, 3000, 4500000, 45, 0);
  EXPECT_EQ(0, mc.GetFootprintSegmentCount());
}

TEST_F(Horizon, UnknownTypesAndIndexesGiveAnUnsetSegment) {
  View(1000000, 3000, 4500000, 45, 30);
  const TTDC& t = mc.GetTileDisplay();
  EXPECT_TRUE(t.GetSegment(CMapController::THorizonType(9), 0).IsUnset());
  EXPECT_EQ(1, log->Count("Wrong horizon type ( 9 )"));
  EXPECT_TRUE(t.GetSegment(CMapController::eHorizonVariable, 0).IsUnset());
  EXPECT_TRUE(t.GetSegment(CMapController::eHorizonVariable, 3).IsUnset());
  EXPECT_TRUE(t.GetSegment(CMapController::eHorizonNear, 3).IsUnset());
  EXPECT_FALSE(t.GetSegment(CMapController::eHorizonNear, 2).IsUnset());
  // An empty variable list: any index is unset, nothing logged.
  mc.SetBaseMap(nullptr);
  View(1000000, 3000, 4500000, 45, 0);
  EXPECT_TRUE(t.GetSegment(CMapController::eHorizonVariable, 1).IsUnset());
  EXPECT_EQ(1, log->Count("Wrong horizon type"));
}

}  // namespace
