// The map view-mode controller's view of the running screen controller:
// the main map service of the map-services controller (camera mode,
// rotation, following, the animated return to the position), the
// navigation control and the controller's layout update.
#pragma once
#include "Engine/TQ7CommonUi/TQ7MapController.h"

class CMapService;
class CNavInstructionsRenderer;

class CControllerMapViewHost : public tq7CommonUi::ITQ7MapControllerHost, public tq7Alloc {
 public:
  explicit CControllerMapViewHost(CNavInstructionsRenderer& controller) : m_controller(controller) {}

  // The compass image last set on the map service's compass extension (0
  // before any).
  int32 GetCompassImage() const { return m_compassImage; }

  bool HasMainMap() override;
  int32 GetCameraMode() override;
  void SetCameraMode(int32 mode) override;
  int32 GetRotation() override;
  bool IsFollowingPosition() override;
  void StopFollowPosition() override;
  void FollowPosition(tq7Api::IProgressListener* listener, int32 level) override;
  void SetProgressListener(tq7Api::IProgressListener* listener) override;
  void DropProgressListener(const tq7Api::IProgressListener* listener) override;
  bool SetCompassImage(int32 iconId) override;
  bool CameraFollowFlag() override;
  bool CameraIsFollowing() override { return IsFollowingPosition() || CameraFollowFlag(); }
  int32 CameraZoomLevel() override;
  void StartNorthUp(const float angles[2]) override;
  bool IsNavigating(bool strict) override;
  bool IsSimulating(bool strict) override;
  bool IsVehicleRoute() override;
  bool IsRouteOverviewShown() override;
  void SetNavigationSysMode(int32 mode) override;
  void NotifyNavLayoutFollow() override;
  void UpdateLayout(bool reset) override;
  bool TakePendingNorthUpTarget(float angles[2]) override;
  void GetNorthUpTarget(float angles[2]) override;

 private:
  CMapService* Map();
  CNavInstructionsRenderer& m_controller;
  int32 m_compassImage = 0;
};
