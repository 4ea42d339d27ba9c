// The view footprint's corners and panning, a new tile display controller,
// and putting the camera over a point.
#include <gtest/gtest.h>

#include <cmath>

#include "controller_fixture.h"

namespace {

using Footprint = CMapController::TViewFootprint;
using TTDC = CMapController::TTileDisplayController;

TEST(ViewFootprint, CameraCornersRoundToMapUnitsAndBound) {
  // (v + 16) >> 5, an arithmetic shift: halves round up, also below zero.
  struct {
    // In the last two rows the sum needs more than 32 bits: INT32_MAX + 16 would wrap in int32,
    // yet 67108864 is expected.
    int32 camera, map;
  } cases[] = {{15, 0}, {16, 1}, {47, 1}, {48, 2}, {-16, 0}, {-17, -1}, {-48, -1}, {-49, -2},
               {INT32_MAX, 67108864}, {INT32_MIN, -67108864}};
  for (const auto& c : cases) {
    // The value sits on x alone, on y alone and on both, with the fourth corner at the origin, so
    // each bound is the smaller or larger of the value and 0.
    const vec2i corners[4] = {vec2i(c.camera, 0), vec2i(0, c.camera), vec2i(c.camera, c.camera), vec2i(0, 0)};
    Footprint f;
    f.SetFromCamera(corners);
    EXPECT_EQ(vec2i(c.map, 0), f.pts[0]) << c.camera;
    EXPECT_EQ(vec2i(0, c.map), f.pts[1]) << c.camera;
    // A fifth point repeats the first, so edge i can be walked from pts[i] to pts[i + 1].
    EXPECT_EQ(f.pts[0], f.pts[4]) << c.camera;
    EXPECT_EQ(std::min(0, c.map), f.rect.left) << c.camera;
    EXPECT_EQ(std::max(0, c.map), f.rect.right) << c.camera;
    // rectS bounds the corners in camera units, rect in map units.
    EXPECT_EQ(std::min(0, c.camera), f.rectS.left) << c.camera;
    // The near edge is taken from corners 0 and 3, so the order in which the corners are passed
    // matters.
    EXPECT_EQ(f.pts[0], f.nearEdge[0]);
    EXPECT_EQ(f.pts[3], f.nearEdge[1]);
  }
}

TEST(ViewFootprint, PanMovesCameraAndMapCornersByTheRoundedFraction) {
  const vec2i corners[4] = {vec2i(3200, 3200), vec2i(6400, 3200), vec2i(6400, 9600), vec2i(3200, 9600)};
  struct {
    vec2i from, to;
    double fraction;
    // In camera units, 32 to a map unit. A quarter of the way from (500, 0) to (0, 500) is (-125,
    // 125); a negative fraction moves backwards.
    vec2i cameraShift;
  } cases[] = {
      {vec2i(0, 0), vec2i(1000, -300), 0.0, vec2i(0, 0)},
      {vec2i(0, 0), vec2i(1000, -300), 1.0, vec2i(1000, -300)},
      {vec2i(0, 0), vec2i(1000, -300), 0.5, vec2i(500, -150)},
      {vec2i(100, 100), vec2i(101, 98), 0.5, vec2i(1, -1)},  // halves away from zero
      {vec2i(500, 0), vec2i(0, 500), 0.25, vec2i(-125, 125)},
      {vec2i(0, 0), vec2i(64, 64), -0.75, vec2i(-48, -48)},
  };
  for (const auto& c : cases) {
    // Pan changes the footprint in place, so each case starts from a fresh one.
    Footprint f;
    f.SetFromCamera(corners);
    f.Pan(c.from, c.to, c.fraction);
    for (int32 i = 0; i < 5; ++i) {
      const vec2i want = corners[i % 4] + c.cameraShift;
      EXPECT_EQ(want, f.ptsS[i]) << i << " " << c.fraction;
      // Map corners come from the shifted camera corners, rounded once: 3200 + 500 = 3700 gives
      // (3700 + 16) >> 5 = 116.
      EXPECT_EQ(vec2i((want.x + 16) >> 5, (want.y + 16) >> 5), f.pts[i]) << i << " " << c.fraction;
    }
    EXPECT_EQ(3200 + c.cameraShift.x, f.rectS.left);
    EXPECT_EQ(9600 + c.cameraShift.y, f.rectS.bottom);
    EXPECT_EQ((6400 + c.cameraShift.x + 16) >> 5, f.rect.right);
  }
}

TEST(ViewFootprint, PanOfAnEmptyFootprintOrAtTheEdgeOfTheRange) {
  Footprint empty;
  empty.Pan(vec2i(0, 0), vec2i(1000, 1000), 1.0);
  EXPECT_EQ(0x7FFFFFFF, empty.ptsS[0].x);
  // 0x7FFFFFFF marks an unset corner. Converted like a real corner it would become 67108864, so
  // this shows that the pan leaves an empty footprint alone.
  EXPECT_EQ(0x7FFFFFFF, empty.pts[2].y);

  const vec2i corners[4] = {vec2i(INT32_MAX - 10, 0), vec2i(INT32_MIN + 10, 0), vec2i(0, 0), vec2i(0, 0)};
  Footprint f;
  f.SetFromCamera(corners);
  f.Pan(vec2i(0, 0), vec2i(100, 0), 1.0);
  EXPECT_EQ(INT32_MAX, f.ptsS[0].x);  // held at the range, not wrapped
  EXPECT_EQ(INT32_MIN + 110, f.ptsS[1].x);
  // The second pan starts from the held values: corner 0 lost 90 of its 100 units at the limit, so
  // it ends at INT32_MAX - 300, not INT32_MAX - 210.
  f.Pan(vec2i(0, 0), vec2i(-300, 0), 1.0);
  EXPECT_EQ(INT32_MIN, f.ptsS[1].x);
  EXPECT_EQ(INT32_MAX - 300, f.ptsS[0].x);
}

TEST(TileDisplay, NewControllerHasEverySegmentUnset) {
  CMapController mc;
  const TTDC& t = mc.GetTileDisplay();
  EXPECT_EQ(0, t.GetSegmentCount());
  EXPECT_EQ(nullptr, t.FirstSegment());
  const vec2i p(1000000, 4500000);
  const recti r(p.x - 10, p.y - 10, p.x + 10, p.y + 10);
  for (int32 type = 0; type <= 8; ++type) {
    for (int32 index = 0; index < 4; ++index) {
      const TTDC::TSegment& s = t.GetSegment(CMapController::THorizonType(type), index);
      for (const vec2i& q : s.S) EXPECT_EQ(vec2i(0x7FFFFFFF, 0x7FFFFFFF), q) << type << " " << index;
      // An unset segment bounds nothing, so no rectangle or point counts as beyond it.
      EXPECT_FALSE(t.IsRectBeyond(index, r, CMapController::THorizonType(type), false)) << type;
    }
    EXPECT_FALSE(t.IsPointBeyond(p, CMapController::THorizonType(type))) << type;
  }
}

using MoveCamera = camera_test::ControllerTest;

TEST_F(MoveCamera, PutsTheCameraOverThePointWithTheCurrentAngles) {
  struct {
    double tilt, heading;
    bool northUp;
    double wantHeading;
  } cases[] = {{40, 30, false, 30}, {40, 30, true, 0}, {90, 120, false, 120}, {65, -45, true, 0}};
  for (const auto& c : cases) {
    Place(1000000, 4000, 4500000, c.tilt, c.heading);
    // Cleared after placing the camera, so the flags checked below come from the move and its
    // update.
    host.redrawFlags = 0;
    const vec2i point(1012345, 4493210);
    mc.MoveCameraTo(point, 2500, c.northUp);
    mc.UpdateView(false);
    EXPECT_FALSE(mc.IsAnimating());
    EXPECT_NEAR(2500, cam().GetAltitude(), 0.1) << c.tilt;
    EXPECT_NEAR(c.tilt, cam().GetTiltAngle(), 1e-3) << c.tilt;
    double heading = cam().GetAngleDegrees(C3DCamera::eAxeY) - c.wantHeading;
    // Folds the difference into -180 to 180, so headings a full turn apart, such as 315 and -45,
    // compare as equal.
    heading = std::remainder(heading, 360.0);
    EXPECT_NEAR(0, heading, 1e-3) << c.tilt << " " << c.heading;
    // The point must appear at this screen position; in a tilted view the eye itself is not above
    // it.
    const vec2i g = Ground(240, 320);
    EXPECT_LE(std::abs(g.x - point.x * 32) + std::abs(g.y - point.y * 32), 3 * 32) << c.tilt << " " << c.heading;
    EXPECT_EQ(3u, host.redrawFlags & 3);
  }
}

}  // namespace
