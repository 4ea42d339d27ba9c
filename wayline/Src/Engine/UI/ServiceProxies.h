// What a caller gets when it asks the top-level controller for the
// navigation or simulation service: a proxy that passes every call to the
// service, except that a caller's listener is stored in the controller's
// listener proxy and the listener proxy goes to the service in its place.
#pragma once
#include "NavigationApi.h"
#include "Platform/TQ7Types.h"
#include "Platform/TQ7MemMgr.h"

namespace tq7Api {

// The controller's listener between the services and a caller's listener:
// every event goes to the target (the listener of the last proxied call
// that took one); the second and third also to the controller's inner
// listener. Without a target the seventh answers 0 and the eleventh 60.
class ProxyNavigationListener : public INavigationListener {
 public:
  // Replaces the target without telling the old one. Null is allowed: events for the target are
  // then dropped and the two queries fall back to their defaults.
  void SetTarget(INavigationListener* l) { m_pTarget = l; }
  INavigationListener* GetTarget() const { return m_pTarget; }
  // Independent of the target: a new start replaces the target but leaves this listener in place.
  void SetInnerListener(INavigationListener* l) { m_pInner = l; }
  // Hears the waypoint and destination events after the others.
  void SetSecondaryListener(INavigationListener* l) { m_pSecondary = l; }
  INavigationListener* GetSecondaryListener() const { return m_pSecondary; }

  void NavigationInfoUpdated(const CNavigationInfo* info) override {
    if (m_pTarget) m_pTarget->NavigationInfoUpdated(info);
  }
  // The order is target, inner, secondary, and each pointer is tested on its own, so a missing
  // target does not keep the event from the other two. Each is also read just before its call: if
  // the target's handler changes the inner or secondary listener, this same event goes to the new
  // one.
  void WaypointReached(const ILandmark& waypoint) override {
    if (m_pTarget) m_pTarget->WaypointReached(waypoint);
    if (m_pInner) m_pInner->WaypointReached(waypoint);
    if (m_pSecondary) m_pSecondary->WaypointReached(waypoint);
  }
  // Same order as for a waypoint. A target that starts a new navigation from its handler changes
  // m_pTarget at once, yet the inner and secondary listeners still hear of the old destination
  // afterwards.
  void DestinationReached(const ILandmark& destination) override {
    if (m_pTarget) m_pTarget->DestinationReached(destination);
    if (m_pInner) m_pInner->DestinationReached(destination);
    if (m_pSecondary) m_pSecondary->DestinationReached(destination);
  }
  // Errors go to the target alone; the inner and secondary listeners are not told.
  void NavigationError(int32 code) override {
    if (m_pTarget) m_pTarget->NavigationError(code);
  }
  void RouteRecalculated() override {
    if (m_pTarget) m_pTarget->RouteRecalculated();
  }
  void RouteUpdated() override {
    if (m_pTarget) m_pTarget->RouteUpdated();
  }
  void InstructionToPlay(int32 value) override {
    if (m_pTarget) m_pTarget->InstructionToPlay(value);
  }
  // A query has one answer, so only the target is asked. With no target the answer is 0, whatever
  // the inner or secondary listener would say.
  int32 IsSoundAllowed() override { return m_pTarget ? m_pTarget->IsSoundAllowed() : 0; }
  void OffRouteChanged(bool offRoute) override {
    if (m_pTarget) m_pTarget->OffRouteChanged(offRoute);
  }
  // The route is passed on by reference, not copied here, so a target that wants to keep it must
  // look after that itself.
  void BetterRouteFound(const IRoute& route, int32 first, int32 second, int32 gain) override {
    if (m_pTarget) m_pTarget->BetterRouteFound(route, first, second, gain);
  }
  void BetterRouteWithdrawn() override {
    if (m_pTarget) m_pTarget->BetterRouteWithdrawn();
  }
  // The target's own value is passed on unchecked, so a target answering 0 yields 0; 60 applies
  // only when there is no target.
  int32 GetBetterRouteMinTimeGain() override { return m_pTarget ? m_pTarget->GetBetterRouteMinTimeGain() : 60; }

 private:
  // Not owned, like the two below: nothing here deletes them. Whoever sets one must keep it alive
  // until it is replaced or set to null, because stopping a service through a proxy does not clear
  // it.
  INavigationListener* m_pTarget = nullptr;
  INavigationListener* m_pInner = nullptr;
  INavigationListener* m_pSecondary = nullptr;
};

// Holds no navigation state of its own: queries and stops go straight to the service, and only the
// two starts touch the listener. Since the service is given the shared listener and not the
// caller's, a later start can switch the receiver without the service noticing.
class NavigationServiceProxy : public INavigationService, public tq7Alloc {
 public:
  // The service must not be null, as no method tests it. The proxy takes over the duty to release
  // it, while the listener stays the property of its owner.
  NavigationServiceProxy(INavigationService* const service, ProxyNavigationListener& listener);
  // Does not release the service; that happens only in Release, so end a proxy through Release and
  // not with a plain delete.
  ~NavigationServiceProxy() override {}

  // A null navigationListener still gives the service a valid listener, namely the shared one with
  // no target.
  int32 StartNavigation(const ILandmarkList& waypoints, const IRoutePreferences& preferences,
                        IPositionProvider* positions, INavigationListener* navigationListener,
                        IProgressListener* progressListener) override;
  // Asks the service to stop a running guidance first (true).
  int StartNavigation(const IRoute& route, IPositionProvider* positions, INavigationListener* navigationListener,
                      IProgressListener* progressListener, bool stopRunning) override;
  bool IsNavigationActive() override { return m_pService->IsNavigationActive(); }
  int GetGuidedRoute(IRoute& route) override { return m_pService->GetGuidedRoute(route); }
  // The target stays set, so events the service sends during or after the stop still reach the
  // last caller's listener.
  void StopNavigation() override { m_pService->StopNavigation(); }
  int32 SetNavigationRoadBlock(int32 length, int32 startLink) override {
    return m_pService->SetNavigationRoadBlock(length, startLink);
  }
  int SetNavigationRoadBlock(const IRouteInstruction& i) override { return m_pService->SetNavigationRoadBlock(i); }
  int NavigationPlaceholder() override { return m_pService->NavigationPlaceholder(); }
  void RepeatVoiceInstruction() override { m_pService->RepeatVoiceInstruction(); }
  ITransferStatistics* GetTransferStatistics() override { return m_pService->GetTransferStatistics(); }
  // The service answers for itself; the proxy does not substitute its own address for the pointer
  // it gets back.
  void* GetInterface(uint32 id) override { return m_pService->GetInterface(id); }
  // Releases the service, then destroys the proxy.
  void Release() override;

 private:
  INavigationService* m_pService;
  // A reference, so it cannot be rebound: the listener has to outlive the proxy, and also the
  // service for as long as that may send events.
  ProxyNavigationListener& m_listener;
};

// The simulation counterpart, with the same ownership and listener rules. Built on the same
// listener object as a navigation proxy, it shares the target, so starting a simulation takes the
// events away from the listener of an earlier navigation start.
class SimulationServiceProxy : public ISimulationService, public tq7Alloc {
 public:
  SimulationServiceProxy(ISimulationService* const service, ProxyNavigationListener& listener);
  ~SimulationServiceProxy() override {}

  int StartSimulation(const ILandmarkList& waypoints, const IRoutePreferences& preferences,
                      INavigationListener* navigationListener, IProgressListener* progressListener) override;
  // As with the navigation start by route, stopRunning has no effect: the service is passed true.
  int StartSimulation(const IRoute& route, INavigationListener* navigationListener, IProgressListener* progressListener,
                      bool stopRunning) override;
  bool IsSimulationActive() override { return m_pService->IsSimulationActive(); }
  int GetSimulatedRoute(IRoute& route) override { return m_pService->GetSimulatedRoute(route); }
  void StopSimulation() override { m_pService->StopSimulation(); }
  int SetSimulationSpeed(double speed) override { return m_pService->SetSimulationSpeed(speed); }
  double GetSimulationSpeed() override { return m_pService->GetSimulationSpeed(); }
  int GetMaxSimulationSpeedFactor() override { return m_pService->GetMaxSimulationSpeedFactor(); }
  int GetSimulationSpeedFactor() override { return m_pService->GetSimulationSpeedFactor(); }
  // The factor is not checked against GetMaxSimulationSpeedFactor here; the service decides and
  // its result comes back unchanged.
  int SetSimulationSpeedFactor(int factor) override { return m_pService->SetSimulationSpeedFactor(factor); }
  int PauseSimulation() override { return m_pService->PauseSimulation(); }
  int ResumeSimulation() override { return m_pService->ResumeSimulation(); }
  bool IsSimulationPaused() override { return m_pService->IsSimulationPaused(); }
  int32 SetSimulationRoadBlock(int32 length, int32 startLink) override {
    return m_pService->SetSimulationRoadBlock(length, startLink);
  }
  int SetSimulationRoadBlock(const IRouteInstruction& i) override { return m_pService->SetSimulationRoadBlock(i); }
  int SimulationPlaceholder() override { return m_pService->SimulationPlaceholder(); }
  void RepeatVoiceInstruction() override { m_pService->RepeatVoiceInstruction(); }
  ITransferStatistics* GetTransferStatistics() override { return m_pService->GetTransferStatistics(); }
  void* GetInterface(uint32 id) override { return m_pService->GetInterface(id); }
  // Leaves the shared listener and its target untouched, so another proxy can go on using them.
  void Release() override;

 private:
  ISimulationService* m_pService;
  ProxyNavigationListener& m_listener;
};

}  // namespace tq7Api
