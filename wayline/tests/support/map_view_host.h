// The view-mode controller's host for tests: answers as the main map
// service, its camera controller, the navigation control and the screen
// controller would, from fields the test sets, and records what is asked.
#pragma once
#include <vector>

#include "Engine/TQ7CommonUi/TQ7MapController.h"

namespace wayline_test {

// Plays the surroundings of the view-mode controller from plain public fields: a test sets the
// state, runs the controller and then reads the counters and lists. Queries return a field, while
// commands either change the matching field, as SetCameraMode does with mode, or append to a list
// in call order. No call changes the camera or draws anything, so what the controller asked for is
// seen only in these members.
struct ScriptedMapViewHost : tq7CommonUi::ITQ7MapControllerHost {
  bool mainMap = true;
  int32 mode = 0, rotation = 0, zoom = 40;
  bool following = false, cameraFlag = false, cameraFollowing = true;
  bool navigating = false, simulating = false, vehicle = false, overview = false;
  bool pendingTarget = false;
  tq7Api::IProgressListener* listener = nullptr;
  std::vector<int32> compass, follows, layouts, sysModes;
  int northUps = 0, layoutNotes = 0;

  bool HasMainMap() override { return mainMap; }
  int32 GetCameraMode() override { return mode; }
  void SetCameraMode(int32 m) override { mode = m; }
  int32 GetRotation() override { return rotation; }
  bool IsFollowingPosition() override { return following; }
  void StopFollowPosition() override { following = false; }
  // The request takes effect at once: the level is recorded, IsFollowingPosition answers true from
  // here on, and the listener hears its start inside this call, before control returns to the
  // controller. A null listener is allowed.
  void FollowPosition(tq7Api::IProgressListener* l, int32 level) override {
    follows.push_back(level);
    following = true;
    if (l) l->NotifyStart(true);
  }
  void SetProgressListener(tq7Api::IProgressListener* l) override { listener = l; }
  // The stored listener is cleared only if it is the one named, so dropping an older listener
  // leaves a newer one in place.
  void DropProgressListener(const tq7Api::IProgressListener* l) override {
    if (listener == l) listener = nullptr;
  }
  bool SetCompassImage(int32 id) override {
    compass.push_back(id);
    return true;
  }
  bool CameraFollowFlag() override { return cameraFlag; }
  bool CameraIsFollowing() override { return cameraFollowing; }
  int32 CameraZoomLevel() override { return zoom; }
  void StartNorthUp(const float angles[2]) override {
    (void)angles;
    ++northUps;
  }
  bool IsNavigating(bool strict) override {
    (void)strict;
    return navigating;
  }
  bool IsSimulating(bool strict) override {
    (void)strict;
    return simulating;
  }
  bool IsVehicleRoute() override { return vehicle; }
  bool IsRouteOverviewShown() override { return overview; }
  void SetNavigationSysMode(int32 m) override { sysModes.push_back(m); }
  void NotifyNavLayoutFollow() override { ++layoutNotes; }
  void UpdateLayout(bool reset) override { layouts.push_back(reset ? 1 : 0); }
  // A pending target is handed out once: the flag is cleared on the way, so a second call answers
  // false until the test sets it again. The angles are zeroed in both cases.
  bool TakePendingNorthUpTarget(float angles[2]) override {
    angles[0] = angles[1] = 0;
    const bool had = pendingTarget;
    pendingTarget = false;
    return had;
  }
  void GetNorthUpTarget(float angles[2]) override { angles[0] = angles[1] = 0; }
};

}  // namespace wayline_test
