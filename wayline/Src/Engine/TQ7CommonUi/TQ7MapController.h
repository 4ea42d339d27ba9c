// The common UI's map view-mode controller: the main map view follows the
// GPS position north-up (camera modes 0, 1, 4) or heading-up (2, 3), the
// compass image follows the mode (6001 north-up, 6003 heading-up), the map
// turns back to north with an animation, and the rest of the UI asks it
// whether the map follows the position.
#pragma once
#include <ProgressListener.h>

#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

namespace tq7CommonUi {

// What the controller drives: the main map service, the main view's map
// camera controller, the navigation control and the screen controller.
class ITQ7MapControllerHost {
 public:
  virtual ~ITQ7MapControllerHost() {}
  // Whether a main map service exists (the controller lives only then).
  virtual bool HasMainMap() = 0;
  // Map service: camera mode, rotation in whole degrees, following.
  virtual int32 GetCameraMode() = 0;
  virtual void SetCameraMode(int32 mode) = 0;
  virtual int32 GetRotation() = 0;
  virtual bool IsFollowingPosition() = 0;
  virtual void StopFollowPosition() = 0;
  // Starts following with animation; the listener hears its start and end.
  virtual void FollowPosition(tq7Api::IProgressListener* listener, int32 level) = 0;
  virtual void SetProgressListener(tq7Api::IProgressListener* listener) = 0;
  // Forgets the listener wherever it is still installed (the follow
  // animation's or the service's progress listener).
  virtual void DropProgressListener(const tq7Api::IProgressListener* listener) = 0;
  // The compass extension's image from the icon source, then a refresh;
  // false without the extension or the icon.
  virtual bool SetCompassImage(int32 iconId) = 0;
  // Map camera controller: its follow flag, its following state, its zoom
  // level (-1 without one), the north-up rotation to the target angles.
  virtual bool CameraFollowFlag() = 0;
  virtual bool CameraIsFollowing() = 0;
  virtual int32 CameraZoomLevel() = 0;
  virtual void StartNorthUp(const float angles[2]) = 0;
  // Navigation control.
  virtual bool IsNavigating(bool strict) = 0;
  virtual bool IsSimulating(bool strict) = 0;
  virtual bool IsVehicleRoute() = 0;
  virtual bool IsRouteOverviewShown() = 0;
  virtual void SetNavigationSysMode(int32 mode) = 0;
  // The navigation layout hears that the map goes back to the position.
  virtual void NotifyNavLayoutFollow() = 0;
  // Screen controller: its layout update ("reset" or for the main map),
  // the pending north-up target (consumed) or the current one.
  virtual void UpdateLayout(bool reset) = 0;
  virtual bool TakePendingNorthUpTarget(float angles[2]) = 0;
  virtual void GetNorthUpTarget(float angles[2]) = 0;
};

class TQ7MapController {
 public:
  virtual ~TQ7MapController() {}
  virtual bool IsFollowingPosition() = 0;              // 0
  virtual void ToggleViewMode() = 0;                   // 1
  virtual void StopFollowing() = 0;                    // 2
  virtual void Reserved3() {}                          // 3
  virtual void OnGuidanceStarted(int32 started) = 0;   // 4
  virtual void SetDefaultViewMode(int32 kind) = 0;     // 5
  virtual void ApplyViewMode() = 0;                    // 6
  virtual void ApplyViewModeAgain() = 0;               // 7
  virtual void CheckHeadingMode() = 0;                 // 8
  virtual bool IsFollowAnimationRunning() = 0;         // 9
  // A tool bar came over the map or went: the map is laid out again.
  virtual void OnToolbarShown() = 0;                   // 10
  virtual void OnToolbarHidden() = 0;                  // 11

  // The host every instance works over (set by the screen controller).
  static void SetHost(ITQ7MapControllerHost* host);
  // The instance, made on first call; null without a host or a main map.
  static TQ7MapController* Get();
  // Frees the instance (the screen controller's teardown).
  static void Destroy();
};

class TQ7MapControllerImpl;

class TQ7FollowGpsProgressListener : public tq7Api::IProgressListener {
 public:
  explicit TQ7FollowGpsProgressListener(TQ7MapControllerImpl& owner) : m_owner(owner) {}
  void NotifyStart(bool value) override;
  void NotifyProgress(int value) override { (void)value; }
  void NotifyStatusChanged() override {}
  void NotifyComplete(int code, const tq7Api::IString* message) override;

 private:
  TQ7MapControllerImpl& m_owner;
};

class TQ7NorthUpProgressListener : public tq7Api::IProgressListener {
 public:
  explicit TQ7NorthUpProgressListener(TQ7MapControllerImpl& owner) : m_owner(owner) {}
  void NotifyStart(bool value) override { (void)value; }
  void NotifyProgress(int value) override { (void)value; }
  void NotifyStatusChanged() override {}
  void NotifyComplete(int code, const tq7Api::IString* message) override;

 private:
  TQ7MapControllerImpl& m_owner;
};

class TQ7MapControllerImpl : public tq7Alloc, public TQ7MapController {
 public:
  enum { kNorthUpIcon = 6001, kHeadingUpIcon = 6003 };
  explicit TQ7MapControllerImpl(ITQ7MapControllerHost& host) : m_host(host) {}
  ~TQ7MapControllerImpl() override;

  bool IsFollowingPosition() override;
  void ToggleViewMode() override;
  void StopFollowing() override;
  void OnGuidanceStarted(int32 started) override;
  void SetDefaultViewMode(int32 kind) override;
  void ApplyViewMode() override { Apply(); }
  void ApplyViewModeAgain() override { Apply(); }
  void CheckHeadingMode() override;
  bool IsFollowAnimationRunning() override;
  void OnToolbarShown() override { m_host.UpdateLayout(true); }
  void OnToolbarHidden() override { m_host.UpdateLayout(true); }

  static bool IsHeadingUp(int32 mode) { return mode == 2 || mode == 3; }
  // The target camera mode of the decision.
  int32 Decide(bool headingUp);

 private:
  friend class TQ7FollowGpsProgressListener;
  friend class TQ7NorthUpProgressListener;
  bool Guidance(bool strict) { return m_host.IsNavigating(strict) || m_host.IsSimulating(strict); }
  void Apply();
  void UpdateCompass();
  void FollowPosition(bool zoom);
  void EnterHeadingUp(bool zoom);
  void LeaveHeadingUp(bool zoom);

  ITQ7MapControllerHost& m_host;
  TQ7FollowGpsProgressListener m_followListener{*this};
  TQ7NorthUpProgressListener m_northUpListener{*this};
  bool m_followAnimation = false;
  bool m_northUpAnimation = false;
  bool m_followZoom = false;
};

}  // namespace tq7CommonUi
