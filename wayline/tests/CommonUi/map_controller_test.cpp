// The map view-mode controller over a scripted host: the compass toggle's
// turn to north (more than 3 degrees), heading-up and its compass image,
// the heading check in vehicle guidance, the decision table of the camera
// mode, the animation flags and the process-wide accessor.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/TQ7CommonUi/TQ7MapController.h"
#include "support/map_view_host.h"

namespace {

using tq7CommonUi::ITQ7MapControllerHost;
using tq7CommonUi::TQ7MapController;
using tq7CommonUi::TQ7MapControllerImpl;

using ScriptedHost = wayline_test::ScriptedMapViewHost;

TEST(MapControllerTest, TheCompassTurnsToNorthOnlyPastThreeDegrees) {
  struct Row {
    int32 rotation;
    bool turns;
  } rows[] = {{3, false}, {4, true}, {357, false}, {356, true}, {-3, false}, {-4, true}, {180, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.rotation);
    ScriptedHost host;
    host.rotation = r.rotation;
    host.following = true;
    TQ7MapControllerImpl c(host);
    c.ToggleViewMode();
    EXPECT_EQ(r.turns ? 1 : 0, host.northUps);
    if (r.turns) {
      // Following: north-up mode 1, the north-up listener installed, a
      // zoomed follow requested and the turn's animation running.
      EXPECT_EQ(1, host.mode);
      EXPECT_TRUE(host.listener != nullptr);
      EXPECT_TRUE(c.IsFollowAnimationRunning());
      host.listener->NotifyComplete(0, nullptr);
      EXPECT_EQ(std::vector<int32>{0}, host.layouts);
    } else {
      // Pointing north while following: heading-up with the compass 6003,
      // following again at the camera's level minus 17.
      EXPECT_EQ(3, host.mode);
      EXPECT_EQ(std::vector<int32>{6003}, host.compass);
      EXPECT_EQ(std::vector<int32>{40 - 17}, host.follows);
    }
  }
}

TEST(MapControllerTest, LeavingHeadingUpShowsTheNorthCompassAndFollowsAgain) {
  for (int32 start : {2, 3}) {
    ScriptedHost host;
    host.mode = start;
    host.following = true;
    host.zoom = -1;
    TQ7MapControllerImpl c(host);
    c.ToggleViewMode();
    EXPECT_EQ(4, host.mode);
    EXPECT_EQ(std::vector<int32>{6001}, host.compass);
    // No camera controller level: the follow keeps the level (-1).
    EXPECT_EQ(std::vector<int32>{-1}, host.follows);
  }
}

TEST(MapControllerTest, TheHeadingCheckInVehicleGuidanceSetsModeFourUnlessTurningNorth) {
  ScriptedHost host;
  host.navigating = host.vehicle = true;
  host.rotation = 4;
  host.mode = 1;
  TQ7MapControllerImpl c(host);
  c.CheckHeadingMode();
  EXPECT_EQ(4, host.mode);

  host.mode = 1;
  host.rotation = 3;
  c.CheckHeadingMode();
  EXPECT_EQ(1, host.mode);

  // A north-up turn started while following (outside strict guidance on a
  // vehicle route, here: a pedestrian route) keeps mode 1 until it ends.
  ScriptedHost walk;
  walk.rotation = 40;
  walk.following = true;
  TQ7MapControllerImpl w(walk);
  w.ToggleViewMode();
  ASSERT_EQ(1, walk.mode);
  walk.navigating = walk.vehicle = true;
  w.CheckHeadingMode();
  EXPECT_EQ(1, walk.mode);
  walk.listener->NotifyComplete(0, nullptr);
  w.CheckHeadingMode();
  EXPECT_EQ(4, walk.mode);

  // Outside guidance nothing changes.
  ScriptedHost idle;
  idle.vehicle = true;
  idle.rotation = 90;
  idle.mode = 1;
  TQ7MapControllerImpl i(idle);
  i.CheckHeadingMode();
  EXPECT_EQ(1, idle.mode);
}

TEST(MapControllerTest, StopFollowingEndsTheAnimationsAndResetsTheLayout) {
  ScriptedHost host;
  host.following = true;
  TQ7MapControllerImpl c(host);
  c.ToggleViewMode();  // heading-up with a zoomed follow
  ASSERT_EQ(3, host.mode);
  ASSERT_TRUE(c.IsFollowAnimationRunning());
  c.StopFollowing();
  EXPECT_FALSE(c.IsFollowAnimationRunning());
  EXPECT_EQ(2, host.mode);
  EXPECT_EQ(std::vector<int32>{1}, host.layouts);
  // The camera controller leaving its following state clears the flags too.
  c.ToggleViewMode();
  c.ToggleViewMode();
  ASSERT_TRUE(c.IsFollowAnimationRunning());
  host.cameraFollowing = false;
  EXPECT_FALSE(c.IsFollowAnimationRunning());
}

TEST(MapControllerTest, TheCameraModeFollowsTheDecisionTable) {
  struct Row {
    int32 mode;
    bool navigating, simulating, vehicle, overview;
    int32 want;
  } rows[] = {
      {3, false, false, false, false, 3},  // heading-up stays
      {1, false, false, false, false, 4},  // no guidance, no overview
      {4, false, false, false, true, 0},   // no guidance, overview
      {1, true, false, true, true, 4},     // strict vehicle guidance, overview
      {1, true, false, false, false, 0},   // pedestrian guidance
      {1, false, true, false, false, 4},   // pedestrian simulation
      {4, false, true, false, true, 0},    // pedestrian simulation, overview
  };
  for (const Row& r : rows) {
    ScriptedHost host;
    host.mode = r.mode, host.navigating = r.navigating, host.simulating = r.simulating, host.vehicle = r.vehicle,
    host.overview = r.overview;
    TQ7MapControllerImpl c(host);
    c.ApplyViewMode();
    EXPECT_EQ(r.want, host.mode) << r.mode << r.navigating << r.simulating << r.vehicle << r.overview;
    EXPECT_EQ(r.want == r.mode ? 0u : 1u, host.compass.size());
  }
}

TEST(MapControllerTest, GuidanceStartsAndDefaultModes) {
  // A pedestrian route's navigation goes heading-up (following at once).
  ScriptedHost walk;
  walk.navigating = true;
  TQ7MapControllerImpl w(walk);
  w.OnGuidanceStarted(1);
  EXPECT_EQ(3, walk.mode);
  EXPECT_EQ(std::vector<int32>{6003}, walk.compass);
  EXPECT_EQ(std::vector<int32>{-1}, walk.follows);
  // A vehicle route leaves heading-up.
  ScriptedHost car;
  car.navigating = car.vehicle = true;
  car.mode = 3;
  TQ7MapControllerImpl v(car);
  v.OnGuidanceStarted(1);
  EXPECT_EQ(4, car.mode);
  v.OnGuidanceStarted(0);
  EXPECT_EQ(4, car.mode);
  // Default view: the navigation system's mode 0; mode 0 becomes 4 or 1.
  v.SetDefaultViewMode(1);
  EXPECT_EQ(std::vector<int32>{0}, car.sysModes);
  car.mode = 0;
  v.SetDefaultViewMode(2);
  EXPECT_EQ(4, car.mode);
  car.vehicle = false;
  car.mode = 0;
  v.SetDefaultViewMode(0);
  EXPECT_EQ(1, car.mode);
  EXPECT_EQ(2u, car.sysModes.size());
}

TEST(MapControllerTest, TheAccessorNeedsAMainMap) {
  ScriptedHost host;
  host.mainMap = false;
  TQ7MapController::SetHost(&host);
  EXPECT_EQ(nullptr, TQ7MapController::Get());
  host.mainMap = true;
  TQ7MapController* c = TQ7MapController::Get();
  ASSERT_NE(nullptr, c);
  EXPECT_EQ(c, TQ7MapController::Get());
  host.following = true;
  EXPECT_TRUE(c->IsFollowingPosition());
  host.following = false;
  host.cameraFlag = true;
  EXPECT_TRUE(c->IsFollowingPosition());
  TQ7MapController::SetHost(nullptr);
  EXPECT_EQ(nullptr, TQ7MapController::Get());
}

}  // namespace
