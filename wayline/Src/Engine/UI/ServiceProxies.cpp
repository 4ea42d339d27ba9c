/*
 * Puts a shared listener between a caller and the navigation or simulation service. Each Start
 * overload first makes the caller's listener the target and then gives the service m_listener, so
 * events raised during the start call already reach the new target. Proxies built on the same
 * ProxyNavigationListener share that one target: the latest start through either of them takes
 * over the events. Release ends the service and the proxy together.
 */
#include "Engine/UI/ServiceProxies.h"

#include "Platform/Logger.h"

namespace tq7Api {

NavigationServiceProxy::NavigationServiceProxy(INavigationService* const service, ProxyNavigationListener& listener)
    : m_pService(service), m_listener(listener) {
  TQ7_LOG(TQ7_LOG_VERBOSE, "NavigationServiceProxy - ctor");
}

int32 NavigationServiceProxy::StartNavigation(const ILandmarkList& waypoints, const IRoutePreferences& preferences,
                                              IPositionProvider* positions, INavigationListener* navigationListener,
                                              IProgressListener* progressListener) {
  m_listener.SetTarget(navigationListener);
  return m_pService->StartNavigation(waypoints, preferences, positions, &m_listener, progressListener);
}

// The caller's bool is ignored: false still reaches the service as true.
int NavigationServiceProxy::StartNavigation(const IRoute& route, IPositionProvider* positions,
                                            INavigationListener* navigationListener,
                                            IProgressListener* progressListener, bool) {
  m_listener.SetTarget(navigationListener);
  return m_pService->StartNavigation(route, positions, &m_listener, progressListener, true);
}

// The delete comes last because m_pService is a member; the proxy must come from new and not be
// used afterwards.
void NavigationServiceProxy::Release() {
  m_pService->Release();
  delete this;
}

SimulationServiceProxy::SimulationServiceProxy(ISimulationService* const service, ProxyNavigationListener& listener)
    : m_pService(service), m_listener(listener) {
  TQ7_LOG(TQ7_LOG_VERBOSE, "SimulationServiceProxy - ctor");
}

int SimulationServiceProxy::StartSimulation(const ILandmarkList& waypoints, const IRoutePreferences& preferences,
                                            INavigationListener* navigationListener,
                                            IProgressListener* progressListener) {
  m_listener.SetTarget(navigationListener);
  return m_pService->StartSimulation(waypoints, preferences, &m_listener, progressListener);
}

int SimulationServiceProxy::StartSimulation(const IRoute& route, INavigationListener* navigationListener,
                                            IProgressListener* progressListener, bool) {
  m_listener.SetTarget(navigationListener);
  return m_pService->StartSimulation(route, &m_listener, progressListener, true);
}

void SimulationServiceProxy::Release() {
  m_pService->Release();
  delete this;
}

}  // namespace tq7Api
