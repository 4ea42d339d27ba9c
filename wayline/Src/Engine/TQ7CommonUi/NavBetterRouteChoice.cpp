/*
 * Turns the choice for or against a better route into calls on the host and keeps whether that
 * route was accepted. KeepCurrentRoute and TakeBetterRoute redraw first, then act at once or leave
 * a deferred request with the host, and finish with the full-screen sequence.
 * RestartWithBetterRoute sets the accepted flag before it requests a restart, so the flag already
 * holds when the operation begins.
 */
#include "Engine/TQ7CommonUi/NavBetterRouteChoice.h"

namespace NavLayout {

bool CBetterRouteChoice::IsRouteComparisonShown() {
  return m_host.HasMapService() && m_host.IsRouteOverviewShown() && m_host.HasBetterRoute();
}

int32 CBetterRouteChoice::SetRouteComparison(int32 value, bool notify) {
  if (!IsRouteComparisonShown()) {
    m_routeComparison = 0;
    return 0;
  }
  m_routeComparison = value;
  return notify ? m_host.RefreshTopToolbar() : 1;
}

bool CBetterRouteChoice::UseTrafficForRouting() {
  int32 type = 0;
  if (m_host.GetCurrentRouteType(type) && type == 2) return false;
  bool show = false;
  if (!m_host.ReadBool(23, show) || !show) return false;
  int32 information = 0;
  // An unreadable setting counts as 0, so traffic stays in use.
  if (!m_host.ReadInt(61, information)) information = 0;
  return information != 2;
}

bool CBetterRouteChoice::FullScreenOff() {
  bool on = true;
  // The preset true makes an unreadable setting count as full screen, so callers defer instead of
  // acting at once.
  return m_host.ReadBool(39, on) && !on;
}

void CBetterRouteChoice::KeepCurrentRoute(bool release) {
  m_host.RemoveBetterRouteDrawings();
  if (release) {
    m_host.ReleaseBetterRoute();
    m_betterRouteAccepted = false;
    m_announceDelay = true;
  }
  m_host.DrawCurrentRouteForGuidance();
  if (FullScreenOff())
    m_host.ReturnToCurrentRoute();
  else
    m_host.DeferReturnToCurrentRoute();
  m_host.EnterFullScreen();
  m_host.CloseBubble();
}

void CBetterRouteChoice::TakeBetterRoute() {
  if (m_host.RemoveCurrentRouteDrawings()) m_host.DrawCurrentRouteForGuidance();
  if (FullScreenOff())
    RestartWithBetterRoute();
  else
    m_host.DeferBetterRoute();
  m_host.EnterFullScreen();
  m_host.CloseBubble();
}

void CBetterRouteChoice::RestartWithBetterRoute() {
  m_betterRouteAccepted = true;
  if (m_host.IsSimulating() || m_host.IsSimulationPaused()) {
    m_host.RequestSimulation(false);
  } else if (!m_host.IsNavigating()) {
    m_host.RequestRouting();
  } else {
    // The lock covers just the stop and is off again before navigation is requested.
    m_host.SetViewModeLock(true);
    m_host.StopNavigation(false);
    m_host.SetViewModeLock(false);
    m_host.RequestNavigation(true);
  }
}

void CBetterRouteChoice::DropBetterRoute(bool announce) {
  m_host.ReleaseBetterRoute();
  m_betterRouteAccepted = false;
  if (announce) m_announceDelay = true;
}

}  // namespace NavLayout
