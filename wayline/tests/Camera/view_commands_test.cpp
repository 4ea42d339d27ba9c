// The engine's view commands on the map controller and its camera: the held
// key steps, the scale set at once, the follow mode and the return to the
// followed vehicle, the end of a free view, the flight to the globe, the
// globe-or-map decision again and the close zoom of the camera view.
#include <cfloat>
#include <string>
#include <vector>

#include "controller_fixture.h"
#include "support/globe_views_host.h"

namespace camera_test {
namespace {

class ViewCommands : public ControllerTest {
 protected:
  wayline_test::GlobeViewsHost views;
  void SetUp() override {
    ControllerTest::SetUp();
    mc.SetHost(&views);
  }
  vec3i Eye() { return cam().GetPosition(); }
  // The map point (map units) under the screen pivot.
  vec2i UnderPivot() {
    const vec2i g = Ground(mc.GetScreenPivot().x, mc.GetScreenPivot().y);
    return vec2i(int32(std::lround(g.x / 32.0)), int32(std::lround(g.y / 32.0)));
  }
  // A fly-to that keeps running until played or stopped.
  void StartFlight() {
    const double to[3] = {600000, 20000, 4100000};
    const float angles[3] = {float(kPi / 2), 0, 0};
    ASSERT_EQ(1, mc.StartFlyTo(to, angles, false, false));
    ASSERT_TRUE(mc.IsFreeViewMode());
  }
};

// Each held key moves or turns the camera one step in its own way; a
// rotation step is the step factor the engine grows times 0.005 radians.
TEST_F(ViewCommands, HeldKeyStepsMoveAndTurnTheCamera) {
  enum Op { kMove, kZoom, kRotate };
  struct Case {
    const char* name;
    Op op;
    int32 arg;
    float step;
    int dx, dz, dAltitude;  // signs of the change
    double dTilt, dHeading;  // degrees
  } cases[] = {
      {"move 0 forward (north)", kMove, 0, 1, 0, 1, 0, 0, 0},
      {"move 1 backward", kMove, 1, 1, 0, -1, 0, 0, 0},
      {"move 2 left (west)", kMove, 2, 1, -1, 0, 0, 0, 0},
      {"move 3 right", kMove, 3, 1, 1, 0, 0, 0, 0},
      {"zoom in", kZoom, 1, 1, 0, 0, -1, 0, 0},
      {"zoom out", kZoom, 0, 1, 0, 0, 1, 0, 0},
      {"tilt down about the pivot", kRotate, 0, 1, 0, 0, 0, 0.005 * 180 / kPi, 0},
      {"tilt up about the pivot", kRotate, 1, 1, 0, 0, 0, -0.005 * 180 / kPi, 0},
      {"turn left about the pivot", kRotate, 2, 1, 0, 0, 0, 0, -0.005 * 180 / kPi},
      {"turn right about the pivot, step 2", kRotate, 3, 2, 0, 0, 0, 0, 0.01 * 180 / kPi},
      {"tilt down in place", kRotate, 4, 1, 0, 0, 0, 0.005 * 180 / kPi, 0},
      {"tilt up in place, step 1.2", kRotate, 5, 1.2f, 0, 0, 0, -0.006 * 180 / kPi, 0},
      {"turn left in place", kRotate, 6, 1, 0, 0, 0, 0, -0.005 * 180 / kPi},
      {"turn right in place", kRotate, 7, 1, 0, 0, 0, 0, 0.005 * 180 / kPi},
  };
  auto sign = [](int64 v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool turning = c.op == kRotate;
    // the moves and zooms over a flat north-up view, the turns over a tilted one
    Place(600000, 20000, 4100000, turning ? 60 : 90, turning ? 60 : 0);
    const vec3i before = Eye();
    const double tilt = cam().GetTiltAngle(), heading = cam().GetAngleDegrees(C3DCamera::eAxeY);
    if (c.op == kMove) mc.KeyMove(c.arg);
    if (c.op == kZoom) mc.ZoomStep(c.arg == 1);
    if (c.op == kRotate) mc.RotateStep(c.arg, c.step);
    const vec3i after = Eye();
    if (!turning) {
      EXPECT_EQ(c.dx, sign(int64(after.x) - before.x));
      EXPECT_EQ(c.dz, sign(int64(after.z) - before.z));
      EXPECT_EQ(c.dAltitude, sign(int64(after.y) - before.y));
    }
    EXPECT_NEAR(c.dTilt, cam().GetTiltAngle() - tilt, 1e-3);
    EXPECT_NEAR(c.dHeading, cam().GetAngleDegrees(C3DCamera::eAxeY) - heading, 1e-3);
  }
  // An unknown camera step does nothing.
  Place(600000, 20000, 4100000, 60, 60);
  const vec3i before = Eye();
  mc.RotateStep(8, 1);
  EXPECT_EQ(before.x, Eye().x);
  EXPECT_NEAR(60, cam().GetTiltAngle(), 1e-4);
}

// The held zoom stops at the zoom range: the closest level without a map
// service (level 112) and the farthest (level 17).
TEST_F(ViewCommands, ZoomLimitsAreTheZoomRangesEnds) {
  Place(600000, mc.GetLevelValue(112) * 1.5f, 4100000, 90, 0);
  EXPECT_FALSE(mc.IsAtZoomInLimit());
  for (int i = 0; i < 20 && !mc.IsAtZoomInLimit(); ++i) mc.ZoomStep(true);
  EXPECT_TRUE(mc.IsAtZoomInLimit());
  EXPECT_NEAR(mc.GetLevelValue(112), mc.GetAltitude(), 0.05);
  Place(600000, mc.GetLevelValue(17) * 0.8f, 4100000, 90, 0);
  EXPECT_FALSE(mc.IsAtZoomOutLimit());
  for (int i = 0; i < 20 && !mc.IsAtZoomOutLimit(); ++i) mc.ZoomStep(false);
  EXPECT_TRUE(mc.IsAtZoomOutLimit());
  EXPECT_NEAR(mc.GetLevelValue(17), mc.GetAltitude(), 1);
}

// The zoom value is the camera's altitude, set at once over the ground point
// under the screen centre, within the zoom range.
TEST_F(ViewCommands, TheZoomValueSetsTheCamerasAltitudeOverTheCentre) {
  struct Case {
    double tilt, heading;
    float value, altitude;
  } cases[] = {
      {90, 0, 1400000, 1400000}, {50, 30, 1400000, 1400000}, {90, 0, 3000, 3000}, {90, 0, 1e9f, 0 /* level 17 */}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Place(600000, 20000, 4100000, c.tilt, c.heading);
    const vec2i centre = Ground(240, 320);
    const double pixelSize = mc.GetMapUnitsPerPixel();
    mc.SetZoomValue(c.value);
    mc.UpdateView(false);
    const float wanted = c.altitude > 0 ? c.altitude : mc.GetLevelValue(17);
    EXPECT_NEAR(wanted, mc.GetAltitude(), wanted * 1e-6);
    EXPECT_NEAR(c.tilt, cam().GetTiltAngle(), 1e-3);
    const vec2i now = Ground(240, 320);
    EXPECT_LE(std::abs(now.x - centre.x) + std::abs(now.y - centre.y), 64 * 32);
    EXPECT_EQ(mc.GetLevelFromAltitude(wanted), mc.GetLevel());
    EXPECT_NEAR(pixelSize * wanted / 20000, mc.GetMapUnitsPerPixel(), pixelSize * wanted / 20000 * 0.01)
        << "the scale follows the altitude";
  }
}

// The follow mode puts the vehicle under the screen pivot at once and has
// the map service follow it; a running animation ends first.
TEST_F(ViewCommands, StartFollowPutsTheCameraOnTheVehicle) {
  Place(600000, 20000, 4100000, 60, 0);
  const double vehicle[2] = {601500, 4102500};
  mc.FollowPosition(vehicle, 0, 0);  // not following yet: the position is only kept
  EXPECT_NE(vec2i(601500, 4102500), UnderPivot());
  StartFlight();
  views.heard.clear();
  mc.StartFollow();
  EXPECT_FALSE(mc.IsFreeViewMode());
  mc.UpdateView(false);
  const vec2i p = UnderPivot();
  EXPECT_NEAR(601500, p.x, 2);
  EXPECT_NEAR(4102500, p.y, 2);
  EXPECT_NEAR(60, cam().GetTiltAngle(), 1e-3) << "the angles stay";
  EXPECT_EQ((std::vector<std::string>{"ended -34", "follow -1"}), views.heard);
  // Without a vehicle position the camera stays and the service still follows.
  CMapController fresh;
  ASSERT_TRUE(fresh.Init(false));
  fresh.SetViewport(480, 640, nullptr);
  fresh.SetHost(&views);
  const vec3i eye = fresh.GetCamera().GetPosition();
  views.heard.clear();
  fresh.StartFollow();
  EXPECT_EQ(eye.x, fresh.GetCamera().GetPosition().x);
  EXPECT_EQ(eye.z, fresh.GetCamera().GetPosition().z);
  EXPECT_EQ((std::vector<std::string>{"follow -1"}), views.heard);
}

// Ending a free view stops the animation where it is; returning to the
// followed vehicle also puts it back under the pivot, only while the map
// service follows it.
TEST_F(ViewCommands, EndingTheFreeViewAndReturningToTheFollowedVehicle) {
  struct Case {
    const char* name;
    bool returns, following;
    bool onVehicle;
  } cases[] = {
      {"end the free view", false, true, false},
      {"return, following", true, true, true},
      {"return, not following", true, false, false},
  };
  const double vehicle[2] = {601500, 4102500};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    views.hasMapService = true;
    views.follow = c.following;
    Place(600000, 20000, 4100000, 60, 0);
    mc.FollowPosition(vehicle, 0, 0);
    const vec3i followed = mc.GetFollowTarget();
    StartFlight();
    FakeClock::Advance(300);
    mc.UpdateView(false);
    const vec3i moving = Eye();
    views.heard.clear();
    if (c.returns) mc.ReturnToFollowed();
    else mc.EndFreeView();
    EXPECT_FALSE(mc.IsFreeViewMode());
    EXPECT_EQ((std::vector<std::string>{"ended -34"}), views.heard) << "cut short";
    mc.UpdateView(false);
    if (c.onVehicle) {
      const vec2i p = UnderPivot();
      EXPECT_NEAR(601500, p.x, 2);
      EXPECT_NEAR(4102500, p.y, 2);
      EXPECT_EQ(followed.y, Eye().y) << "at the altitude of the last follow step";
    } else {
      EXPECT_EQ(moving.x, Eye().x);
      EXPECT_EQ(moving.z, Eye().z);
    }
  }
}

// The flight to the globe rises from where the camera is to the globe
// altitude over the point looked at, ending straight down with north up.
TEST_F(ViewCommands, TheGlobeFlightEndsInTheGlobeViewOverTheCentre) {
  Place(600000, 20000, 4100000, 50, 40);
  vec2i centre;
  mc.GetViewCentre(centre);
  views.heard.clear();
  ASSERT_EQ(1, mc.StartGlobeFlight());
  EXPECT_TRUE(mc.IsFreeViewMode());
  EXPECT_EQ(0, mc.StartGlobeFlight()) << "one animation at a time";
  Play();
  EXPECT_TRUE(mc.IsAboveAltitudeThreshold());
  EXPECT_NEAR(mc.GetGlobeAltitude(), mc.GetAltitude(), mc.GetGlobeAltitude() * 1e-3);
  EXPECT_NEAR(90, cam().GetTiltAngle(), 1e-2);
  EXPECT_TRUE(cam().IsNorthUp());
  EXPECT_NEAR(centre.x, Eye().x / 32.0, 2);
  EXPECT_NEAR(centre.y, Eye().z / 32.0, 2);
  EXPECT_EQ((std::vector<std::string>{"ended 0"}), views.heard);
}

// Deciding again between the globe and the map view: below the globe
// altitude the globe state goes and the maps show where they cover the view;
// at the globe altitude a globe state is left for the scene's choice, and no
// globe state is entered.
TEST_F(ViewCommands, TheGlobeOrMapDecisionIsForced) {
  struct Case {
    const char* name;
    float altitude;
    bool globeState, cover;
    bool globeAfter, mapsShown;
    int changes;
  } cases[] = {
      {"below, in the globe state", 20000, true, true, false, true, 1},
      {"below, maps not covering", 20000, false, false, false, false, 0},
      {"at the globe altitude, in the globe state", 7000000, true, true, false, true, 1},
      {"at the globe altitude, maps shown", 7000000, false, true, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Place(600000, c.altitude, 4100000, 90, 0);
    views.globeState = c.globeState;
    views.mapsShown = !c.globeState;
    views.cover = c.cover;
    const int before = views.globeStateChanges;
    mc.DecideGlobeOrMap();
    EXPECT_EQ(c.globeAfter, views.globeState);
    EXPECT_EQ(c.mapsShown, views.mapsShown);
    EXPECT_EQ(c.changes, views.globeStateChanges - before);
  }
}

// The close zoom of the camera view makes the closest level's altitude 1.0
// and gives it its own back, also when asked twice.
TEST_F(ViewCommands, TheCloseZoomIsASwitch) {
  const float closest = mc.GetZoomAltitudes()[CMapController::kZoomLevels - 1];
  mc.SetCloseZoom(true);
  mc.SetCloseZoom(true);
  EXPECT_TRUE(mc.IsCloseZoom());
  EXPECT_FLOAT_EQ(1.0f, mc.GetZoomAltitudes()[CMapController::kZoomLevels - 1]);
  mc.SetCloseZoom(false);
  mc.SetCloseZoom(false);
  EXPECT_FALSE(mc.IsCloseZoom());
  EXPECT_FLOAT_EQ(closest, mc.GetZoomAltitudes()[CMapController::kZoomLevels - 1]);
}

}  // namespace
}  // namespace camera_test
