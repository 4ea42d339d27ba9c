// The public routing interface and the top-level controller's listener
// proxy (its target listener only), until the controller is built. Argument
// types the proxies only pass on are declared, not defined.
#pragma once
#include "NavigationApi.h"
#include "Platform/TQ7Types.h"

namespace tq7Api {

// (The argument types of the navigation interfaces come with them.)
class IRouteList;
typedef int32 TCommandPriority;

// The public routing interface.
class IRoutingService {
 public:
  virtual ~IRoutingService() {}
  virtual int32 CalculateRoute(IRouteList& routes, const ILandmarkList& waypoints, const IRoutePreferences& preferences,
                               IProgressListener* listener, TCommandPriority priority) = 0;
  virtual void CancelRouteCalculation(IProgressListener* listener) = 0;
  virtual int SetRouteRoadBlock(const IRouteInstruction& instruction) = 0;
  virtual void ClearRoadBlocks() = 0;
  virtual ITransferStatistics* GetTransferStatistics() = 0;
  virtual void Release() = 0;
};

// The controller's listener between the services and a caller's listener:
// every event goes to the target (the listener of the last proxied call
// that took one); the second and third also to the controller's inner
// listener. Without a target the seventh answers 0 and the eleventh 60.
class ProxyNavigationListener : public INavigationListener {
 public:
  void SetTarget(INavigationListener* l) { m_pTarget = l; }
  INavigationListener* GetTarget() const { return m_pTarget; }
  void SetInnerListener(INavigationListener* l) { m_pInner = l; }

  void NavigationInfoUpdated(const CNavigationInfo* info) override {
    if (m_pTarget) m_pTarget->NavigationInfoUpdated(info);
  }
  void WaypointReached(const ILandmark& waypoint) override {
    if (m_pTarget) m_pTarget->WaypointReached(waypoint);
    if (m_pInner) m_pInner->WaypointReached(waypoint);
  }
  void DestinationReached(const ILandmark& destination) override {
    if (m_pTarget) m_pTarget->DestinationReached(destination);
    if (m_pInner) m_pInner->DestinationReached(destination);
  }
  void NavigationError(int32 code) override {
    if (m_pTarget) m_pTarget->NavigationError(code);
  }
  void RouteUpdated() override {
    if (m_pTarget) m_pTarget->RouteUpdated();
  }
  void InstructionToPlay(int32 value) override {
    if (m_pTarget) m_pTarget->InstructionToPlay(value);
  }
  int32 IsSoundAllowed() override { return m_pTarget ? m_pTarget->IsSoundAllowed() : 0; }
  void OffRouteChanged(bool offRoute) override {
    if (m_pTarget) m_pTarget->OffRouteChanged(offRoute);
  }
  void BetterRouteFound(const IRoute& route, int32 first, int32 second, int32 gain) override {
    if (m_pTarget) m_pTarget->BetterRouteFound(route, first, second, gain);
  }
  void BetterRouteWithdrawn() override {
    if (m_pTarget) m_pTarget->BetterRouteWithdrawn();
  }
  int32 GetBetterRouteMinTimeGain() override { return m_pTarget ? m_pTarget->GetBetterRouteMinTimeGain() : 60; }

 private:
  INavigationListener* m_pTarget = nullptr;
  INavigationListener* m_pInner = nullptr;
};

}  // namespace tq7Api
