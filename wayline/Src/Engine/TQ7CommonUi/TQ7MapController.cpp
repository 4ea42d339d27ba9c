/*
 * Drives the map's camera mode through one lazily created controller that works over a host
 * interface. The mode is not kept here: methods read it from the host, let Decide choose a target,
 * write that back and usually refresh the compass. What the controller keeps is three animation
 * flags, shared with two listener members that the host calls as an animation runs. A host has to
 * be set before Get can return anything.
 */
#include "Engine/TQ7CommonUi/TQ7MapController.h"

#include <cstdlib>

namespace tq7CommonUi {

namespace {

ITQ7MapControllerHost* g_host = nullptr;
TQ7MapControllerImpl* g_instance = nullptr;

// The rotation as a turn away from north, in whole degrees (0 to 180).
int32 TurnFromNorth(int32 degrees) {
  // The remainder keeps the sign of its operand, so negatives are shifted first: -90 becomes 270
  // and then 90, while 350 becomes 10.
  int32 d = degrees % 360;
  if (d < 0) d += 360;
  return d > 180 ? 360 - d : d;
}

}  // namespace

void TQ7MapController::SetHost(ITQ7MapControllerHost* host) {
  // The instance holds a reference to its host and calls it from its destructor, so it has to go
  // while the old host is still alive.
  if (host != g_host) Destroy();
  g_host = host;
}

TQ7MapController* TQ7MapController::Get() {
  if (!g_host || !g_host->HasMainMap()) return nullptr;
  if (!g_instance) g_instance = new TQ7MapControllerImpl(*g_host);
  return g_instance;
}

void TQ7MapController::Destroy() {
  delete g_instance;
  g_instance = nullptr;
}

void TQ7FollowGpsProgressListener::NotifyStart(bool value) {
  (void)value;
  m_owner.m_followAnimation = true;
}

void TQ7FollowGpsProgressListener::NotifyComplete(int code, const tq7Api::IString* message) {
  (void)code, (void)message;
  if (m_owner.m_followZoom) return;
  m_owner.m_followAnimation = false;
  m_owner.m_followZoom = false;
}

void TQ7NorthUpProgressListener::NotifyComplete(int code, const tq7Api::IString* message) {
  (void)code, (void)message;
  m_owner.m_northUpAnimation = false;
  m_owner.m_host.UpdateLayout(false);
}

TQ7MapControllerImpl::~TQ7MapControllerImpl() {
  // The listeners are members of this object, so the host must let go of their addresses before
  // they die.
  m_host.DropProgressListener(&m_followListener);
  m_host.DropProgressListener(&m_northUpListener);
}

bool TQ7MapControllerImpl::IsFollowingPosition() {
  return m_host.IsFollowingPosition() || m_host.CameraFollowFlag();
}

int32 TQ7MapControllerImpl::Decide(bool headingUp) {
  if (headingUp) return 3;
  const bool vehicle = m_host.IsVehicleRoute();
  const bool s = vehicle && Guidance(true);
  const bool g = Guidance(false) && !vehicle;
  // A vehicle route gets 4, or 0 while the overview is shown without strict guidance. A pedestrian
  // route under guidance gets 0, or 4 when simulated with no overview shown.
  const bool overviewAside = !m_host.IsRouteOverviewShown() || s;
  if (!g) return overviewAside ? 4 : 0;
  if (overviewAside && m_host.IsSimulating(false)) return vehicle ? 0 : 4;
  return 0;
}

void TQ7MapControllerImpl::UpdateCompass() {
  m_host.SetCompassImage(IsHeadingUp(m_host.GetCameraMode()) ? kHeadingUpIcon : kNorthUpIcon);
}

void TQ7MapControllerImpl::Apply() {
  const int32 m = m_host.GetCameraMode();
  const int32 target = Decide(IsHeadingUp(m));
  if (target == m) return;
  m_host.SetCameraMode(target);
  UpdateCompass();
}

void TQ7MapControllerImpl::FollowPosition(bool zoom) {
  if (zoom) {
    m_host.StopFollowPosition();
    m_followAnimation = true;
    // The camera's own flag can still report following after the stop; then no new follow is
    // started.
    if (IsFollowingPosition()) return;
  } else if (!Guidance(false)) {
    m_host.NotifyNavLayoutFollow();
  }
  int32 level = -1;
  if (zoom) {
    m_followZoom = true;
    const int32 z = m_host.CameraZoomLevel();
    // A camera zoom of 60 is passed on as 43, while a missing one stays -1.
    level = z < 0 ? -1 : z - 17;
  }
  m_host.FollowPosition(&m_followListener, level);
}

void TQ7MapControllerImpl::EnterHeadingUp(bool zoom) {
  if (IsHeadingUp(m_host.GetCameraMode())) return;
  if (Guidance(false) && m_host.IsVehicleRoute()) return;
  m_host.SetCameraMode(Decide(true));
  UpdateCompass();
  if (zoom || !IsFollowingPosition()) FollowPosition(zoom);
}

void TQ7MapControllerImpl::LeaveHeadingUp(bool zoom) {
  if (!IsHeadingUp(m_host.GetCameraMode())) return;
  m_host.SetCameraMode(Decide(false));
  UpdateCompass();
  if (zoom && IsFollowingPosition()) FollowPosition(true);
}

void TQ7MapControllerImpl::ToggleViewMode() {
  const bool vehicle = m_host.IsVehicleRoute();
  if (IsHeadingUp(m_host.GetCameraMode())) {
    m_host.SetCameraMode(Decide(false));
    UpdateCompass();
    if (IsFollowingPosition()) FollowPosition(true);
    return;
  }
  const bool following = IsFollowingPosition();
  // A rotation of 356 is 4 degrees off and turns the map north; 357 is 3 off and falls through to
  // the heading-up switch. So does a tap during a running north-up turn.
  if (TurnFromNorth(m_host.GetRotation()) > 3 && !m_northUpAnimation) {
    if (Guidance(true) && vehicle && following) return;
    // A pedestrian route's simulation keeps its camera mode.
    const bool keeps = Guidance(false) && !vehicle && m_host.IsSimulating(false);
    if (following && !keeps) m_host.SetCameraMode(1);
    float angles[2] = {0, 0};
    if (!m_host.TakePendingNorthUpTarget(angles)) m_host.GetNorthUpTarget(angles);
    m_host.StartNorthUp(angles);
    if (following) {
      m_host.SetProgressListener(&m_northUpListener);
      m_followZoom = true;
      if (IsFollowingPosition()) m_northUpAnimation = true;
    }
    return;
  }
  if (!following || (Guidance(true) && vehicle)) return;
  // Simulated pedestrian routes and vehicle routes under guidance stay north-up in mode 4;
  // EnterHeadingUp would refuse the latter anyway.
  if ((!m_host.IsSimulating(false) || vehicle) && !(Guidance(false) && vehicle)) {
    EnterHeadingUp(true);
    m_northUpAnimation = false;
  } else {
    m_host.SetCameraMode(4);
    FollowPosition(true);
  }
}

void TQ7MapControllerImpl::StopFollowing() {
  // Mode 2 still counts as heading-up, so the compass image stays right.
  if (m_host.GetCameraMode() == 3) m_host.SetCameraMode(2);
  m_followAnimation = m_northUpAnimation = m_followZoom = false;
  m_host.UpdateLayout(true);
}

void TQ7MapControllerImpl::OnGuidanceStarted(int32 started) {
  if (started != 1) return;
  const bool vehicle = m_host.IsVehicleRoute();
  if (Guidance(false) && !vehicle && (!m_host.IsSimulating(false) || vehicle))
    EnterHeadingUp(false);
  else
    LeaveHeadingUp(false);
  // Both helpers may return early, so the mode is settled once more against the current guidance
  // state.
  Apply();
}

void TQ7MapControllerImpl::SetDefaultViewMode(int32 kind) {
  if (kind == 1 || kind == 2) m_host.SetNavigationSysMode(0);
  if (m_host.GetCameraMode() == 0) m_host.SetCameraMode(m_host.IsVehicleRoute() ? 4 : 1);
}

void TQ7MapControllerImpl::CheckHeadingMode() {
  if (!Guidance(false) || !m_host.IsVehicleRoute()) return;
  if (TurnFromNorth(m_host.GetRotation()) >= 4 && !m_northUpAnimation && m_host.GetCameraMode() != 4)
    m_host.SetCameraMode(4);
}

bool TQ7MapControllerImpl::IsFollowAnimationRunning() {
  // Asking also resets: once the camera no longer follows, both animation flags are dropped, even
  // if no completion was heard.
  if (!m_host.CameraIsFollowing()) m_followAnimation = m_northUpAnimation = false;
  return (m_followAnimation || m_northUpAnimation) && m_followZoom;
}

}  // namespace tq7CommonUi
