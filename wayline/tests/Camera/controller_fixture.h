// A map controller set up as the engine sets it up (its engine side a
// ControllerHost), on the fake clock, with
// helpers to place the eye, read ground points and play animations.
#pragma once
#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Camera/MapController.h"
#include "camera_fixture.h"
#include "platform_fixture.h"
#include "support/controller_host.h"
#include "support/fake_clock.h"

namespace camera_test {

using wayline_test::FakeClock;

class ControllerTest : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    FakeClock::InstallForStopwatches();
    ASSERT_TRUE(mc.Init(false));
    mc.SetHost(&host);
    mc.SetViewport(480, 640, nullptr);
  }
  void TearDown() override {
    FakeClock::RemoveAll();
    PlatformTest::TearDown();
  }
  C3DCamera& cam() { return mc.GetCamera(); }
  // Eye in map units, tilt and heading in degrees; the mode follows the tilt.
  void Place(double x, double h, double z, double tilt, double heading) {
    cam().SetPositionS(int32(std::lround(x * 32)), int32(std::lround(h * 32)), int32(std::lround(z * 32)), nullptr,
                       true);
    camera_test::Turn(cam(), tilt, heading);
    if (std::fabs(tilt - 90) < 0.001) cam().SetFlatMode();
    else cam().Set3DMode();
    mc.UpdateView(false);
  }
  // The ground point (camera units) under a screen point.
  vec2i Ground(int sx, int sy) {
    vec2i g;
    EXPECT_TRUE(cam().TransformToWorldS(vec2(float(sx), float(sy)), g, 0.f));
    return g;
  }
  // Runs the running animation to its end on the fake clock.
  void Play() {
    for (int i = 0; i < 400 && mc.IsAnimating(); ++i) {
      FakeClock::Advance(50);
      mc.UpdateView(false);
    }
    ASSERT_FALSE(mc.IsAnimating());
  }
  double HeadingRad() { return cam().GetAngle(C3DCamera::eAxeY); }
  wayline_test::ControllerHost host;
  CMapController mc;
};

}  // namespace camera_test
