// The navigation layout's decisions on a better route offered during
// guidance: keep the current route, take the better one (at once, or at
// the controller's next layout change while the bars are hidden),
// restart the running operation on it, remember the accepted route until
// the next start, the comparison state a touch on the map sets, and
// whether routing takes traffic into account.
#pragma once
#include "Platform/TQ7Types.h"

namespace NavLayout {

class IBetterRouteHost {
 public:
  virtual ~IBetterRouteHost() {}
  virtual bool HasMapService() = 0;
  virtual bool IsRouteOverviewShown() = 0;
  virtual bool HasBetterRoute() = 0;
  // The tool bars' refresh of the top tool bar, and its result.
  virtual int32 RefreshTopToolbar() = 0;
  // The type value of the current route; false without a current route.
  virtual bool GetCurrentRouteType(int32& type) = 0;
  // Settings reads by id; false when the setting cannot be read.
  virtual bool ReadBool(int32 id, bool& value) = 0;
  virtual bool ReadInt(int32 id, int32& value) = 0;
  // Drawings: the better or the current route removed from every map
  // service, the current route drawn in the main view with the guidance
  // colours (each false without such a route).
  virtual bool RemoveBetterRouteDrawings() = 0;
  virtual bool RemoveCurrentRouteDrawings() = 0;
  virtual bool DrawCurrentRouteForGuidance() = 0;
  virtual void ReleaseBetterRoute() = 0;
  virtual void ReturnToCurrentRoute() = 0;
  // The controller's deferred flags, acted on at its next layout change.
  virtual void DeferReturnToCurrentRoute() = 0;
  virtual void DeferBetterRoute() = 0;
  // The full-screen sequence of the layout and the bubble closed.
  virtual void EnterFullScreen() = 0;
  virtual void CloseBubble() = 0;
  // The operations.
  virtual bool IsSimulating() = 0;
  virtual bool IsSimulationPaused() = 0;
  virtual bool IsNavigating() = 0;
  virtual void SetViewModeLock(bool on) = 0;
  virtual void StopNavigation(bool ask) = 0;
  virtual void RequestNavigation(bool ask) = 0;
  virtual void RequestSimulation(bool ask) = 0;
  virtual void RequestRouting() = 0;
};

class CBetterRouteChoice {
 public:
  enum { kGuidanceFill = 0xFFFF7200u, kGuidanceBorder = 0xFFFFDB00u, kGuidanceOutline = 0xFF808080u };
  explicit CBetterRouteChoice(IBetterRouteHost& host) : m_host(host) {}

  bool IsRouteComparisonShown();
  int32 SetRouteComparison(int32 value, bool notify);
  int32 GetRouteComparison() const { return m_routeComparison; }
  bool UseTrafficForRouting();
  void KeepCurrentRoute(bool release);
  void TakeBetterRoute();
  void RestartWithBetterRoute();
  void DropBetterRoute(bool announce);
  bool IsBetterRouteAccepted() const { return m_betterRouteAccepted; }
  // The accepted better route is still held (the restarted operation takes it).
  bool HasAcceptedBetterRoute() { return m_betterRouteAccepted && m_host.HasBetterRoute(); }
  // Read and cleared by the navigation control at the next traffic change.
  bool GetAnnounceDelay() const { return m_announceDelay; }
  void SetAnnounceDelay(bool on) { m_announceDelay = on; }
  bool TakeAnnounceDelay() {
    const bool was = m_announceDelay;
    m_announceDelay = false;
    return was;
  }

 private:
  // "FullScreen" readable and false.
  bool FullScreenOff();
  IBetterRouteHost& m_host;
  bool m_betterRouteAccepted = false, m_announceDelay = false;
  int32 m_routeComparison = 0;
};

}  // namespace NavLayout
