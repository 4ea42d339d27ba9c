// The 3-D camera: positions and their wrap, angle limits, clip planes,
// longitude scale, screen projection and screen rays.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>

#include "camera_fixture.h"
#include "platform_fixture.h"

using namespace camera_test;

namespace {

TEST(Camera, InitLooksStraightDownNorthUp) {
  C3DCamera cam;
  SetUpCamera(cam);
  const vec3 &r = *cam.GetAxis(C3DCamera::eAxeX), &u = *cam.GetAxis(C3DCamera::eAxeY),
             &f = *cam.GetAxis(C3DCamera::eAxeZ);
  ExpectVec(vec3(1, 0, 0), r);
  ExpectVec(vec3(0, 0, 1), u);
  ExpectVec(vec3(0, -1, 0), f);
  EXPECT_EQ(0, r.y);  // components below 1e-5 are zero
  EXPECT_EQ(0, u.y);
  EXPECT_EQ(0, f.z);
  EXPECT_NEAR(90, cam.GetTiltAngle(), 1e-4);
  EXPECT_EQ(vec3i(0, 32000000, 0), cam.GetPosition());
  EXPECT_TRUE(cam.GetFlags() & C3DCamera::kWrapX);
  const CViewFrustum& second = *cam.GetSecondaryFrustum();
  EXPECT_EQ(30, second.GetUp());
  EXPECT_EQ(37, second.GetRight());
  EXPECT_EQ(100, second.GetFar());
}

TEST(Camera, XWrapsAroundTheWorld) {
  C3DCamera cam;
  SetUpCamera(cam);
  cam.SetPositionS(576000001, 32000, 0, nullptr, false);
  cam.Update();
  EXPECT_EQ(-575999999, cam.GetPosition().x);
  cam.SetPositionS(-576000001, 32000, 0, nullptr, false);
  cam.Update();
  EXPECT_EQ(575999999, cam.GetPosition().x);
  // Beyond a limit of +-18,000,000 map units: one full range round.
  cam.SetPosition(18000100.f, 1000.f, 0.f);
  EXPECT_EQ(-17999900 * 32, cam.GetPosition().x);
  cam.SetPosition(-18000100.f, 1000.f, 0.f);
  EXPECT_EQ(17999900 * 32, cam.GetPosition().x);
  // Heights and latitudes are clamped, not wrapped.
  cam.SetPosition(0.f, 0.f, 9500000.f);
  EXPECT_EQ(64, cam.GetPosition().y);
  EXPECT_EQ(9000000 * 32, cam.GetPosition().z);
  cam.Set3DMode();  // the 3-D mode widens the latitude range by 1.2
  cam.SetPosition(0.f, 1000.f, 11000000.f);
  EXPECT_EQ(int32(9000000LL * 32 * 12 / 10), cam.GetPosition().z);
}

TEST(Camera, TiltStopsAtStraightDownHeadingIsNeverClamped) {
  C3DCamera cam;
  SetUpCamera(cam);
  cam.Rotate(0.5f, C3DCamera::eAxeX);
  EXPECT_NEAR(90, cam.GetTiltAngle(), 1e-4);
  ExpectVec(vec3(0, -1, 0), *cam.GetAxis(C3DCamera::eAxeZ));
  cam.Rotate(-float(kPi / 6), C3DCamera::eAxeX);
  EXPECT_NEAR(60, cam.GetTiltAngle(), 1e-3);
  cam.Rotate(-4.f, C3DCamera::eAxeX);
  EXPECT_NEAR(-90, cam.GetTiltAngle(), 1e-3);
  cam.Rotate(float(3 * kPi), C3DCamera::eAxeY);  // 540 degrees
  EXPECT_NEAR(180, cam.GetAngleDegrees(C3DCamera::eAxeY), 1e-2);
  EXPECT_TRUE(cam.GetFlags() & C3DCamera::kRotatedY);
}

TEST(Camera, TiltThenHeadingAxes) {
  C3DCamera cam;
  SetUpCamera(cam);
  Turn(cam, 30, 90);  // looking east, 30 degrees below the horizon
  const vec3& f = *cam.GetAxis(C3DCamera::eAxeZ);
  EXPECT_NEAR(std::cos(kPi / 6), f.x, 1e-5);
  EXPECT_NEAR(-0.5, f.y, 1e-5);
  EXPECT_NEAR(0, f.z, 1e-5);
  const vec3& r = *cam.GetAxis(C3DCamera::eAxeX);
  EXPECT_NEAR(-1, r.z, 1e-5);  // right points south
  vec3 g;
  cam.GetGroundForward(g);
  EXPECT_NEAR(1, g.x, 1e-5);
  EXPECT_NEAR(30, cam.GetTiltAngle(), 1e-3);
  EXPECT_NEAR(90, cam.GetAngleDegrees(C3DCamera::eAxeY), 1e-3);
  EXPECT_FALSE(cam.IsNorthUp());
}

TEST(Camera, LongitudeScale) {
  struct Case {
    double lat;
    float height;
    bool round;
    float want;
  } cases[] = {
      {45, 1000000.5f, true, 0.8f},   {80, 2000000, false, 0.8f},
      {80, 400000, false, 0.34f},     {89, 100, true, 0.34f},
      {60, 100, false, 0.5f},         {60, 750000, false, 0.65f},  // halfway from 0.5 to 0.8
      {45, 100, true, 0.71f},         {0, 100, true, 1.0f},
      {41.2, 100, true, 0.75f},  // cos = 0.7522: 0.75 is nearer than 0.76
  };
  for (const Case& c : cases)
    EXPECT_NEAR(c.want, C3DCamera::ComputeLongitudeScale(c.lat, c.height, c.round), 1e-5) << c.lat << " " << c.height;
}

TEST(Camera, LongitudeScaleFollowsTheLatitudeOnUpdate) {
  C3DCamera cam;
  SetUpCamera(cam);
  cam.SetPosition(0, 1000, 6000000);  // 60 degrees north, straight down
  cam.Update();
  EXPECT_NEAR(0.5f, cam.GetLongitudeScale(), 1e-6);
  EXPECT_NEAR(2.0f, cam.GetInverseLongitudeScale(), 1e-5);
  // A change of less than 0.005 keeps the scale.
  cam.SetPosition(0, 1000, 5970000);  // cos(59.7) = 0.5045: rounds to 0.50
  cam.Update();
  EXPECT_NEAR(0.5f, cam.GetLongitudeScale(), 1e-6);
}

TEST(Camera, ClipPlanesFromTheHeight) {
  C3DCamera cam;
  SetUpCamera(cam);
  cam.SetPosition(0, 4, 0);  // below 5 map units
  cam.Update();
  EXPECT_EQ(0.5f, cam.GetFrustum()->GetNear());
  EXPECT_EQ(800.f, cam.GetFrustum()->GetFar());
  cam.SetPosition(0, 100, 0);  // far from the corners would be about 120
  cam.Update();
  EXPECT_EQ(2.4f, cam.GetFrustum()->GetNear());
  EXPECT_EQ(1200.f, cam.GetFrustum()->GetFar());
  cam.SetPosition(0, 100000, 0);
  cam.Update();
  const float far = cam.GetFrustum()->GetFar();
  EXPECT_GT(far, 110000.f);
  EXPECT_NEAR(far * 0.01f, cam.GetFrustum()->GetNear(), 1e-2);
  // Looking at the horizon the factor is 6.
  Turn(cam, 0, 0);
  cam.Update();
  EXPECT_NEAR(6 * 110000.f, cam.GetFrustum()->GetFar(), 1);
}

TEST(Camera, PixelSize) {
  C3DCamera zero;
  SetUpCamera(zero, 0, 0);
  EXPECT_EQ(1.0f, zero.GetPixelSize(false));
  C3DCamera cam;
  SetUpCamera(cam, 480, 640);
  const float t = float(std::tan(22.5 * kPi / 180));
  EXPECT_NEAR(1000000.f * 2 * t / 640, cam.GetPixelSize(false), 1e-2);
  Turn(cam, 60, 0);
  EXPECT_NEAR(1000000.f * 2 * t / 640 * 1.3f, cam.GetPixelSize(true), 1e-1);
}

TEST(Camera, UpdateWithoutChangesReturnsAtOnce) {
  C3DCamera cam;
  SetUpCamera(cam);
  cam.Update();
  EXPECT_NE(0u, cam.GetLastChangeMask());
  EXPECT_TRUE(cam.GetFlags() & C3DCamera::kUpdated);
  const mat4 view = cam.GetViewMatrix();
  cam.Update();
  cam.Update();
  EXPECT_EQ(0u, cam.GetLastChangeMask());
  cam.MoveAlongAxis(10, C3DCamera::eAxeZ);  // forward = down
  EXPECT_EQ(C3DCamera::kChangedZ, cam.GetPendingBits());
  cam.Update();
  EXPECT_EQ(C3DCamera::kChangedZ, cam.GetLastChangeMask());
  EXPECT_NE(0, std::memcmp(view.m, cam.GetViewMatrix().m, sizeof view.m)) << "the new height is in the view";
  EXPECT_EQ(vec3i(0, 32000000 - 320, 0), cam.GetPosition());
}

TEST(Camera, BearingAndGroundDistance) {
  C3DCamera cam;
  SetUpCamera(cam);
  EXPECT_EQ(0, cam.ComputeBearing(vec2i(5, 5), vec2i(5, 5)));
  EXPECT_NEAR(kPi / 2, cam.ComputeBearing(vec2i(0, 0), vec2i(1000, 0)), 1e-6);
  // At 80 degrees the cosine 0.17 is raised to 0.34.
  EXPECT_NEAR(std::atan2(1000 * 0.34, 1000.0), cam.ComputeBearing(vec2i(0, 8000000), vec2i(1000, 8001000)), 1e-6);
  EXPECT_NEAR(std::atan2(1000 * std::cos(60.005 * kPi / 180), 1000.0),
              cam.ComputeBearing(vec2i(0, 6000000), vec2i(1000, 6001000)), 1e-5);
  cam.SetPositionS(32 * 100 + 31, 32000, 32 * 200, nullptr, false);  // ground point (100, 200)
  struct Case {
    vec2i p;
    int32 want;
  } cases[] = {
      {vec2i(1100, 200), 1000},            // m = 0
      {vec2i(1100, 600), 1000 - 125 + 200},  // 3m = 1200 > M = 1000: M - M/8 + m/2
      {vec2i(100 - 800, 200 + 100), 812},  // 3m = 300 < M = 800: M + m/8
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, cam.GetGroundDistance(c.p)) << c.p.x << "," << c.p.y;
}

// A ground point east of the view centre lands in the right half of the
// screen, with a symmetric and with an off-centre frustum.
TEST(Camera, EastProjectsToTheRight) {
  struct Case {
    float up, down, left, right;
    double tilt, heading;
  } cases[] = {
      {22.5f, 22.5f, 17.f, 17.f, 90, 0},
      {10.f, 35.f, 12.f, 30.f, 90, 0},
      {10.f, 35.f, 30.f, 12.f, 60, 0},
      {22.5f, 22.5f, 17.f, 17.f, 45, 0},
  };
  for (const Case& c : cases) {
    C3DCamera cam;
    SetUpCamera(cam, 400, 600);
    cam.SetPerspective(c.up, c.down, c.left, c.right, 1, 1000);
    cam.SetPosition(1000000, 5000, 4000000);
    Turn(cam, c.tilt, c.heading);
    cam.Set3DMode();
    cam.Update();
    vec2i centre;
    ASSERT_TRUE(cam.TransformToWorld(vec2(200, 300), centre, 0));
    vec2i s, east, west, north;
    ASSERT_TRUE(cam.TransformToScreen(centre, s));
    EXPECT_NEAR(200, s.x, 1) << c.left << "/" << c.right;
    EXPECT_NEAR(300, s.y, 1) << c.up << "/" << c.down;
    ASSERT_TRUE(cam.TransformToScreen(centre + vec2i(500, 0), east));
    ASSERT_TRUE(cam.TransformToScreen(centre - vec2i(500, 0), west));
    ASSERT_TRUE(cam.TransformToScreen(centre + vec2i(0, 500), north));
    EXPECT_GT(east.x, 200) << c.left << "/" << c.right;
    EXPECT_LT(west.x, 200);
    EXPECT_LT(north.y, 300);  // north is up on the screen
    // The screen ray of the projected point comes back to the point.
    vec2i back;
    ASSERT_TRUE(cam.TransformToWorld(vec2(float(east.x), float(east.y)), back, 0));
    EXPECT_NEAR(centre.x + 500, back.x, 30);
  }
}

// Integer camera units keep the precision near the date line: float map
// units would round 18,000,001 to an even number.
TEST(Camera, ProjectsPreciselyFarFromTheOrigin) {
  C3DCamera cam;
  SetUpCamera(cam, 400, 400, 1.f);  // the lowest eye of the augmented-reality view
  cam.SetPerspective(45, 45, 70, 70, 1, 1000);
  cam.SetPositionS(17999999 * 32, 32, 0, nullptr, true);
  cam.Update();
  EXPECT_EQ(32, cam.GetPosition().y);
  EXPECT_EQ(1.0f, cam.GetLongitudeScale());
  vec2 s;
  ASSERT_TRUE(cam.TransformToScreenS(vec2i((17999999 + 2) * 32, 0), s));
  const double want = 200 + 200 * 2 / std::tan(70 * kPi / 180);
  EXPECT_NEAR(want, s.x, 0.01);
  EXPECT_NEAR(200, s.y, 0.01);
  vec2i p;
  ASSERT_TRUE(cam.TransformToScreen(vec2i(17999999 + 2, 0), p));
  EXPECT_EQ(int32(std::floor(want + 0.5)), p.x);
  const int32 in[2] = {(17999999 + 2) * 32, 0};
  int32 out[2];
  float outF[2];
  ASSERT_TRUE(cam.ProjectToScreen(in, out));
  ASSERT_TRUE(cam.ProjectToScreenF(in, outF));
  EXPECT_EQ(p.x, out[0]);
  EXPECT_FLOAT_EQ(s.x, outF[0]);
}

class CameraRays : public testing_platform::PlatformTest {};

TEST_F(CameraRays, AboveTheHorizonBelowTheGroundAndParallel) {
  C3DCamera cam;
  SetUpCamera(cam, 400, 600);
  cam.SetPosition(0, 1000, 0);
  Turn(cam, 20, 0);
  cam.Set3DMode();
  cam.Update();
  // Above the horizon: the far point of the ray, on the ground height.
  vec3 sky;
  ASSERT_TRUE(cam.TransformToWorld(vec2(200, 0), sky, 0));
  EXPECT_EQ(0, sky.y);
  EXPECT_GT(sky.z, 1000);
  EXPECT_LT(sky.z, FLT_MAX);
  vec3i skyS;
  ASSERT_TRUE(cam.TransformToWorldS(vec2(200, 0), skyS, 0));
  EXPECT_NEAR(sky.z * 32, skyS.z, 64);
  // The eye below the requested ground height.
  vec3 below;
  EXPECT_FALSE(cam.TransformToWorld(vec2(200, 300), below, 2000));
  EXPECT_EQ(FLT_MAX, below.x);
  // A ray that descends too little to meet the ground.
  C3DCamera flat;
  SetUpCamera(flat, 400, 2);
  flat.SetPerspective(0.001f, 0.001f, 30, 30, 1, 1000);
  flat.SetPosition(0, 4, 0);
  Turn(flat, 0, 0);
  flat.Update();
  vec3 none;
  EXPECT_FALSE(flat.TransformToWorld(vec2(200, 1.0000001f), none, 0));
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_ERROR, "PlaneIntersectLine failed!"));
}

TEST(Camera, CameraRelativePoints) {
  C3DCamera cam;
  SetUpCamera(cam);
  cam.SetPositionS(3200, 32000, 6400, nullptr, false);
  const vec3i in[1] = {vec3i(110, 5, 220)};
  vec3 out[1];
  cam.ToCameraRelative(in, 1, out, false, true);
  EXPECT_EQ(vec3(110 * 32 - 3200, 160, 220 * 32 - 6400), out[0]);
  const vec3 pending(10, 0, 20);
  cam.SetPositionS(3200, 32000, 6400, &pending, false);
  cam.ToCameraRelative(in, 1, out, true, true);
  EXPECT_EQ(vec3(110 - 3210, 5, 220 - 6420), out[0]);
  EXPECT_FALSE(cam.IsSoftwareRendering()) << "hardware without a services manager";
  double x = 200, z = 300;
  cam.ToCameraRelative(x, z);
  EXPECT_EQ(100, x);
  EXPECT_EQ(100, z);
}

}  // namespace
