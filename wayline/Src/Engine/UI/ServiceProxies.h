// What a caller gets when it asks the top-level controller for the
// navigation or simulation service: a proxy that passes every call to the
// service, except that a caller's listener is stored in the controller's
// listener proxy and the listener proxy goes to the service in its place.
#pragma once
#include "Engine/Standins/NavigationServices.h"
#include "Platform/TQ7MemMgr.h"

namespace tq7Api {

class NavigationServiceProxy : public INavigationService, public tq7Alloc {
 public:
  NavigationServiceProxy(INavigationService* const service, ProxyNavigationListener& listener);
  ~NavigationServiceProxy() override {}

  int32 StartNavigation(const ILandmarkList& waypoints, const IRoutePreferences& preferences,
                        IPositionProvider* positions, INavigationListener* navigationListener,
                        IProgressListener* progressListener) override;
  // Asks the service to stop a running guidance first (true).
  int StartNavigation(const IRoute& route, IPositionProvider* positions, INavigationListener* navigationListener,
                      IProgressListener* progressListener, bool stopRunning) override;
  bool IsNavigationActive() override { return m_pService->IsNavigationActive(); }
  int GetGuidedRoute(IRoute& route) override { return m_pService->GetGuidedRoute(route); }
  void StopNavigation() override { m_pService->StopNavigation(); }
  int32 SetNavigationRoadBlock(int32 length, int32 startLink) override {
    return m_pService->SetNavigationRoadBlock(length, startLink);
  }
  int SetNavigationRoadBlock(const IRouteInstruction& i) override { return m_pService->SetNavigationRoadBlock(i); }
  int NavigationPlaceholder() override { return m_pService->NavigationPlaceholder(); }
  void RepeatVoiceInstruction() override { m_pService->RepeatVoiceInstruction(); }
  ITransferStatistics* GetTransferStatistics() override { return m_pService->GetTransferStatistics(); }
  void* GetInterface(uint32 id) override { return m_pService->GetInterface(id); }
  // Releases the service, then destroys the proxy.
  void Release() override;

 private:
  INavigationService* m_pService;
  ProxyNavigationListener& m_listener;
};

class SimulationServiceProxy : public ISimulationService, public tq7Alloc {
 public:
  SimulationServiceProxy(ISimulationService* const service, ProxyNavigationListener& listener);
  ~SimulationServiceProxy() override {}

  int StartSimulation(const ILandmarkList& waypoints, const IRoutePreferences& preferences,
                      INavigationListener* navigationListener, IProgressListener* progressListener) override;
  int StartSimulation(const IRoute& route, INavigationListener* navigationListener, IProgressListener* progressListener,
                      bool stopRunning) override;
  bool IsSimulationActive() override { return m_pService->IsSimulationActive(); }
  int GetSimulatedRoute(IRoute& route) override { return m_pService->GetSimulatedRoute(route); }
  void StopSimulation() override { m_pService->StopSimulation(); }
  int SetSimulationSpeed(double speed) override { return m_pService->SetSimulationSpeed(speed); }
  double GetSimulationSpeed() override { return m_pService->GetSimulationSpeed(); }
  int GetMaxSimulationSpeedFactor() override { return m_pService->GetMaxSimulationSpeedFactor(); }
  int GetSimulationSpeedFactor() override { return m_pService->GetSimulationSpeedFactor(); }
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
  void Release() override;

 private:
  ISimulationService* m_pService;
  ProxyNavigationListener& m_listener;
};

}  // namespace tq7Api
