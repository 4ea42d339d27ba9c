// The augmented-reality view's geometry: crop, frame-to-screen mapping,
// field of view, the off-centre split of the view angles and the glide of
// the shown point.
#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Managers/AugRealGeometry.h"
#include "platform_fixture.h"

using namespace augreal;

namespace {

const double kPi = 3.14159265358979323846;
double Rad(double deg) { return deg * kPi / 180.0; }

tq7Api::TCameraFrameInfo Frame(int w, int h, int rotation, float hAngle = 60, float vAngle = 45) {
  tq7Api::TCameraFrameInfo f;
  f.width = uint16(w);
  f.height = uint16(h);
  f.rotation = rotation;
  f.horizontalAngle = hAngle;
  f.verticalAngle = vAngle;
  return f;
}

class AugRealGeometry : public testing_platform::PlatformTest {};

TEST_F(AugRealGeometry, CropRectangles) {
  const struct {
    int fw, fh, rotation, w, h;
    bool cropping;
    vec2i point;
    recti crop;
  } cases[] = {
      {640, 480, 0, 800, 480, true, {320, 10}, {0, 0, 640, 384}},     // scale min(0.8, 1.0)
      {640, 480, 0, 800, 480, true, NoPoint(), {0, 48, 640, 432}},    // none: the frame centre
      {640, 480, 0, 800, 480, true, {320, 470}, {0, 96, 640, 480}},   // kept inside the frame
      {640, 480, 0, 800, 480, false, {320, 10}, {0, 0, 640, 480}},    // no cropping: the whole frame
      {640, 480, 90, 800, 480, true, {600, 240}, {352, 0, 640, 480}}, // turned: 480 x 800 scaled by 0.6
      {640, 480, 0, 640, 480, true, {100, 100}, {0, 0, 640, 480}},    // same aspect
  };
  for (const auto& c : cases) {
    const recti r = ComputeCropRectangle(Frame(c.fw, c.fh, c.rotation), c.w, c.h, c.cropping, c.point);
    EXPECT_EQ(c.crop.left, r.left) << c.point.x << "," << c.point.y << " rot " << c.rotation;
    EXPECT_EQ(c.crop.top, r.top);
    EXPECT_EQ(c.crop.right, r.right);
    EXPECT_EQ(c.crop.bottom, r.bottom);
  }
  // A viewport without size: logged, and the whole frame rather than an undefined crop.
  const recti r = ComputeCropRectangle(Frame(640, 480, 0), 0, 480, true, vec2i(10, 10));
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_ERROR, "GetSourceRect(): invalid destRect size!"));
  EXPECT_EQ(640, r.right);
  EXPECT_EQ(480, r.bottom);
}

TEST_F(AugRealGeometry, FramePointsOnTheScreen) {
  const recti crop(0, 48, 640, 432);
  const struct {
    int rotation;
    vec2i frame, screen;
  } cases[] = {
      {0, {320, 240}, {400, 240}}, {0, {0, 48}, {0, 0}}, {0, {640, 432}, {800, 480}},
      // A frame turned by 90: its top left shows at the screen's top right.
      {90, {0, 48}, {480, 0}}, {180, {0, 48}, {800, 480}}, {270, {0, 48}, {0, 800}},
  };
  for (const auto& c : cases) {
    const bool turned = c.rotation == 90 || c.rotation == 270;
    const vec2i s = FrameToScreen(Frame(640, 480, c.rotation), turned ? 480 : 800, turned ? 800 : 480, crop,
                                  c.frame.x, c.frame.y);
    EXPECT_EQ(c.screen.x, s.x) << c.rotation;
    EXPECT_EQ(c.screen.y, s.y) << c.rotation;
  }
}

TEST_F(AugRealGeometry, FieldOfView) {
  const recti full(0, 0, 640, 640);  // as tall as the frame is wide: no narrowing
  const struct {
    float hAngle, vAngle;
    bool automatic;
    float set, fov;
  } cases[] = {
      {60, 45, true, 40, 60}, {19.9f, 45, true, 40, 52}, {60, 91, true, 40, 52}, {20, 90, true, 40, 20},
      {60, 45, false, 40, 40},
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(c.fov, FieldOfView(Frame(640, 480, 0, c.hAngle, c.vAngle), c.automatic, c.set, full));
  // A crop of 384 rows of a 640-wide frame: the angle its rows span when 60 degrees span the width.
  const float narrowed = FieldOfView(Frame(640, 480, 0), true, 52, recti(0, 48, 640, 432));
  const double focal = 320.0 / std::tan(Rad(30));
  EXPECT_NEAR(2 * std::atan(192.0 / focal) * 180 / kPi, narrowed, 1e-3);
  // Turned frames measure the crop's width.
  EXPECT_NEAR(narrowed, FieldOfView(Frame(640, 480, 90), true, 52, recti(0, 0, 384, 480)), 1e-4);
  EXPECT_EQ(0.0f, FieldOfView(Frame(0, 480, 0), true, 52, full));
  EXPECT_EQ(0.0f, FieldOfView(Frame(640, 480, 0), true, 52, recti(0, 0, 0, 480)));
}

TEST_F(AugRealGeometry, ViewAngleSplits) {
  const struct {
    float total, f, before, after;
  } known[] = {{40, 0.5f, 20, 20}, {90, 0.25f, 30, 60}, {90, 0.75f, 60, 30}};
  for (const auto& k : known) {
    float before = 0, after = 0;
    SplitAngle(k.total, k.f, before, after);
    EXPECT_NEAR(k.before, before, 1e-3) << k.total << " " << k.f;
    EXPECT_NEAR(k.after, after, 1e-3);
  }
  // Any split keeps the total and puts the point at the fraction f of the
  // image plane: tan(before) / (tan(before) + tan(after)) = f.
  for (float total : {30.0f, 52.0f, 89.0f, 90.0f, 120.0f})
    for (float f : {0.1f, 0.3f, 0.5f, 0.62f, 0.9f}) {
      float before = 0, after = 0;
      SplitAngle(total, f, before, after);
      EXPECT_NEAR(total, before + after, 1e-3);
      const double tb = std::tan(Rad(before)), ta = std::tan(Rad(after));
      EXPECT_NEAR(f, tb / (tb + ta), 1e-4) << total << " " << f;
    }
}

TEST_F(AugRealGeometry, ProjectionAnglesAreLimited) {
  float a[4];
  ProjectionAngles(40, 60, 400, 240, 800, 480, a);  // centre: symmetric
  EXPECT_NEAR(-30, a[0], 1e-3);
  EXPECT_NEAR(-20, a[1], 1e-3);
  EXPECT_NEAR(30, a[2], 1e-3);
  EXPECT_NEAR(20, a[3], 1e-3);
  ProjectionAngles(180, 60, 400, 0, 800, 480, a);  // the point at the top edge of a 180-degree view
  EXPECT_NEAR(-85, a[1], 1e-3);
  EXPECT_NEAR(85, a[3], 1e-3);
  ProjectionAngles(100, 60, 400, 470, 800, 480, a);  // a point near the bottom: top capped, bottom the rest
  EXPECT_NEAR(-85, a[1], 1e-3);
  EXPECT_NEAR(15, a[3], 1e-3);
  ProjectionAngles(100, 60, 400, 10, 800, 480, a);  // near the top: bottom capped, top the rest
  EXPECT_NEAR(-15, a[1], 1e-3);
  EXPECT_NEAR(85, a[3], 1e-3);
  ProjectionAngles(40, 60, 400, -50, 800, 480, a);  // fractions are clamped to the view
  EXPECT_NEAR(0, a[1], 1e-3);
  EXPECT_NEAR(40, a[3], 1e-3);
}

TEST(AugRealGlide, AJumpGlidesIn3000Ms) {
  TPointGlide g;
  const vec2i centre(320, 240);
  ASSERT_TRUE(g.Move(vec2i(100, 100), centre, 10000));  // first call: the centre, gliding to the point
  EXPECT_EQ(centre, g.current);
  // Reaches (100, 100) after 3,000 ms.
  EXPECT_TRUE(g.Move(vec2i(100, 100), centre, 13000));
  EXPECT_EQ(vec2i(100, 100), g.current);
  EXPECT_FALSE(g.Move(vec2i(100, 100), centre, 13100));  // nothing left to move
  // The call that sees the jump changes nothing.
  EXPECT_FALSE(g.Move(vec2i(400, 300), centre, 20000));
  EXPECT_EQ(vec2i(100, 100), g.current);
  ASSERT_TRUE(g.Move(vec2i(400, 300), centre, 21500));
  EXPECT_EQ(vec2i(250, 200), g.current);
  ASSERT_TRUE(g.Move(vec2i(400, 300), centre, 23000));
  EXPECT_EQ(vec2i(400, 300), g.current);
  // Late calls do not overshoot; a cleared glide starts from the centre again.
  EXPECT_FALSE(g.Move(vec2i(400, 300), centre, 30000));
  g.Clear();
  ASSERT_TRUE(g.Move(vec2i(400, 300), centre, 40000));
  EXPECT_EQ(centre, g.current);
  ASSERT_TRUE(g.Move(vec2i(400, 300), centre, 50000));
  EXPECT_EQ(vec2i(400, 300), g.current);
}

}  // namespace
