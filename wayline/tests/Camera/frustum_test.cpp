// The view frustum: parameters, corners, planes with their box masks, and
// the crossing of its edges with the ground.
#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Camera/ViewFrustum.h"

namespace {

const vec3 kRight(1, 0, 0), kUpNorth(0, 0, 1), kDown(0, -1, 0);
const rectf kNoRect;

planed Ground(double height = 0) {
  planed p;
  p.n = vec3d(0, 1, 0);
  p.d = -height;
  return p;
}

TEST(Frustum, ParametersGiveTangentsAndPlaneSizes) {
  CViewFrustum f;
  EXPECT_EQ(0.4f, f.GetTanUp());
  f.SetParams(45, 45, 30, 60, 2, 100, kNoRect);
  EXPECT_NEAR(1, f.GetTanUp(), 1e-6);
  EXPECT_NEAR(2 * 2, f.GetNearHeight(), 1e-5);
  EXPECT_NEAR(2 * (std::tan(M_PI / 6) + std::tan(M_PI / 3)), f.GetNearWidth(), 1e-5);
  EXPECT_NEAR(100 * 2, f.GetFarHeight(), 1e-3);
  // Up and down of 0: the rectangle's sizes and no tangents.
  f.SetParams(0, 0, 20, 20, 1, 50, rectf(-24, 32, 24, -32));
  EXPECT_EQ(0, f.GetTanUp());
  EXPECT_EQ(0, f.GetTanLeft());
  EXPECT_EQ(64, f.GetNearHeight());
  EXPECT_EQ(64, f.GetFarHeight());
  EXPECT_EQ(48, f.GetNearWidth());
  EXPECT_EQ(48, f.GetFarWidth());
}

TEST(Frustum, StraightDownOverTheGroundGivesTheSideEdges) {
  CViewFrustum f;
  f.SetParams(45, 45, 45, 45, 10, 2000, kNoRect);
  f.Update(kRight, kUpNorth, kDown, vec3d(1000, 1000, 5000), 1.0);
  EXPECT_NEAR(1010, f.GetCorner(0).x, 1e-9);  // near top-right: east and north
  EXPECT_NEAR(5010, f.GetCorner(0).z, 1e-9);
  EXPECT_NEAR(990, f.GetCorner(0).y, 1e-9);
  int32 n = 0;
  vec2i pts[6];
  f.GetGroundFootprint(Ground(), n, pts);
  ASSERT_EQ(4, n);
  // Edges (2,6), (4,0), (1,5), (3,7): south-east, north-east, north-west, south-west.
  EXPECT_EQ(vec2i(2000, 4000), pts[0]);
  EXPECT_EQ(vec2i(2000, 6000), pts[1]);
  EXPECT_EQ(vec2i(0, 6000), pts[2]);
  EXPECT_EQ(vec2i(0, 4000), pts[3]);
  // The x scale stretches the x offsets from the eye.
  f.Update(kRight, kUpNorth, kDown, vec3d(1000, 1000, 5000), 2.0);
  f.GetGroundFootprint(Ground(), n, pts);
  EXPECT_EQ(vec2i(3000, 4000), pts[0]);
  vec2i s[6];
  f.GetGroundFootprintS(Ground(), n, s);
  EXPECT_EQ(vec2i(3000 * 32, 4000 * 32), s[0]);
}

TEST(Frustum, TopRaysAboveTheHorizonGiveTheFarEdges) {
  CViewFrustum f;
  f.SetParams(20, 20, 30, 30, 1, 6000, kNoRect);
  // Looking north, 10 degrees down: the top rays rise.
  const double t = 10 * M_PI / 180;
  const vec3 fw(0, float(-std::sin(t)), float(std::cos(t))), up(0, float(std::cos(t)), float(std::sin(t)));
  f.Update(kRight, up, fw, vec3d(0, 1000, 0), 1.0);
  vec3d hits[6];
  int32 n = 0;
  f.IntersectPlane(Ground(), n, hits);
  ASSERT_EQ(4, n);
  // The second and third crossings lie on the far rectangle's side edges.
  const vec3d& c4 = f.GetCorner(4);
  const vec3d& c5 = f.GetCorner(5);
  EXPECT_NEAR(c4.x, hits[1].x, 1e-6);
  EXPECT_NEAR(c5.x, hits[2].x, 1e-6);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(0, hits[i].y, 1e-6);
}

// Six crossings are possible, so callers need room for six points.
TEST(Frustum, APlaneThroughTwoCornersCrossesAllSixEdges) {
  CViewFrustum f;
  f.SetParams(20, 20, 30, 30, 1, 6000, kNoRect);
  const double t = 80 * M_PI / 180;
  const vec3 fw(0, float(-std::sin(t)), float(std::cos(t))), up(0, float(std::cos(t)), float(std::sin(t)));
  f.Update(kRight, up, fw, vec3d(0, 1000, 0), 1.0);
  vec3d hits[6];
  int32 n = 0;
  f.IntersectPlane(Ground(f.GetCorner(4).y), n, hits);  // corners 4 and 5 on the plane
  EXPECT_EQ(6, n);
}

TEST(Frustum, PlanesPointOutAndCarryTheirBoxMasks) {
  CViewFrustum f;
  f.SetParams(45, 45, 45, 45, 10, 2000, kNoRect);
  f.Update(kRight, kUpNorth, kDown, vec3d(0, 1000, 0), 1.0);
  const vec3d inside(0, 500, 0), outside(0, 1500, 0);
  for (int i = 0; i < CViewFrustum::kPlanes; ++i)
    EXPECT_LT(PlaneDistance(f.GetPlane(i), inside), 0) << i;
  EXPECT_GT(PlaneDistance(f.GetPlane(CViewFrustum::kNear), outside), 0);
  // Near plane normal (0, 1, 0): x and z not below 0.
  EXPECT_EQ(8 | 16 | 32, f.GetVertexMask(CViewFrustum::kNear));
  EXPECT_EQ(1 | 2 | 4, CViewFrustum::MaskOf(vec3d(-1, -1, -1)));
  EXPECT_EQ(8 | 2 | 32, CViewFrustum::MaskOf(vec3d(0.5, -0.1, 0)));
}

TEST(Frustum, CameraUnitFootprintIsClampedToInt32) {
  CViewFrustum f;
  f.SetParams(45, 45, 45, 45, 10, 2e8f, kNoRect);
  f.Update(kRight, kUpNorth, kDown, vec3d(1e8, 1e8, -1e8), 1.0);
  vec2i s[6];
  int32 n = 0;
  f.GetGroundFootprintS(Ground(), n, s);
  ASSERT_EQ(4, n);
  EXPECT_EQ(2147483646, s[0].x);
  EXPECT_EQ(-2147483647, s[0].y);
}

}  // namespace
