// The public navigation and simulation service interfaces, in slot order,
// and the top-level controller's listener proxy (its target listener only),
// until the services and the controller are built. Argument types the
// proxies only pass on are declared, not defined.
#pragma once
#include "Platform/TQ7Types.h"

namespace tq7Api {

class ILandmarkList;
class IRoutePreferences;
class IPositionProvider;
class IProgressListener;
class IRoute;
class IRouteInstruction;
class ITransferStatistics;
class IRouteList;
typedef int32 TCommandPriority;

// The public routing interface (its transfer statistics come with the
// online data services' interface).
class IRoutingService {
 public:
  virtual ~IRoutingService() {}
  virtual int32 CalculateRoute(IRouteList& routes, const ILandmarkList& waypoints, const IRoutePreferences& preferences,
                               IProgressListener* listener, TCommandPriority priority) = 0;
  virtual void CancelRouteCalculation(IProgressListener* listener) = 0;
  virtual int SetRouteRoadBlock(const IRouteInstruction& instruction) = 0;
  virtual void ClearRoadBlocks() = 0;
  virtual void Release() = 0;
};

// The guidance events, in interface order (their arguments come with the
// public interface); the seventh and the eleventh answer a value.
class INavigationListener {
 public:
  virtual ~INavigationListener() {}
  virtual void OnNavigationEvent1() {}
  virtual void OnNavigationEvent2() {}
  virtual void OnNavigationEvent3() {}
  virtual void OnNavigationEvent4() {}
  virtual void OnNavigationEvent5() {}
  virtual void OnNavigationEvent6() {}
  virtual int32 OnNavigationEvent7() { return 0; }
  virtual void OnNavigationEvent8() {}
  virtual void OnNavigationEvent9() {}
  virtual void OnNavigationEvent10() {}
  virtual int32 OnNavigationEvent11() { return 60; }
  // A guidance error with its public code.
  virtual void NavigationError(int32 code) { (void)code; }
};

class INavigationService {
 public:
  virtual ~INavigationService() {}
  virtual int32 StartNavigation(const ILandmarkList& waypoints, const IRoutePreferences& preferences,
                                IPositionProvider* positions, INavigationListener* navigationListener,
                                IProgressListener* progressListener) = 0;
  virtual int StartNavigation(const IRoute& route, IPositionProvider* positions, INavigationListener* navigationListener,
                              IProgressListener* progressListener, bool stopRunning) = 0;
  virtual bool IsNavigationActive() = 0;
  virtual int GetGuidedRoute(IRoute& route) = 0;
  virtual void StopNavigation() = 0;
  virtual int32 SetNavigationRoadBlock(int32 length, int32 startLink) = 0;
  virtual int SetNavigationRoadBlock(const IRouteInstruction& instruction) = 0;
  virtual int NavigationPlaceholder() = 0;
  virtual void RepeatVoiceInstruction() = 0;
  virtual ITransferStatistics* GetTransferStatistics() = 0;
  virtual void* GetInterface(uint32 id) = 0;
  virtual void Release() = 0;
};

class ISimulationService {
 public:
  virtual ~ISimulationService() {}
  virtual int StartSimulation(const ILandmarkList& waypoints, const IRoutePreferences& preferences,
                              INavigationListener* navigationListener, IProgressListener* progressListener) = 0;
  virtual int StartSimulation(const IRoute& route, INavigationListener* navigationListener,
                              IProgressListener* progressListener, bool stopRunning) = 0;
  virtual bool IsSimulationActive() = 0;
  virtual int GetSimulatedRoute(IRoute& route) = 0;
  virtual void StopSimulation() = 0;
  virtual int SetSimulationSpeed(double speed) = 0;
  virtual double GetSimulationSpeed() = 0;
  virtual int GetMaxSimulationSpeedFactor() = 0;
  virtual int GetSimulationSpeedFactor() = 0;
  virtual int SetSimulationSpeedFactor(int factor) = 0;
  virtual int PauseSimulation() = 0;
  virtual int ResumeSimulation() = 0;
  virtual bool IsSimulationPaused() = 0;
  virtual int32 SetSimulationRoadBlock(int32 length, int32 startLink) = 0;
  virtual int SetSimulationRoadBlock(const IRouteInstruction& instruction) = 0;
  virtual int SimulationPlaceholder() = 0;
  virtual void RepeatVoiceInstruction() = 0;
  virtual ITransferStatistics* GetTransferStatistics() = 0;
  virtual void* GetInterface(uint32 id) = 0;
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

  void OnNavigationEvent1() override {
    if (m_pTarget) m_pTarget->OnNavigationEvent1();
  }
  void OnNavigationEvent2() override {
    if (m_pTarget) m_pTarget->OnNavigationEvent2();
    if (m_pInner) m_pInner->OnNavigationEvent2();
  }
  void OnNavigationEvent3() override {
    if (m_pTarget) m_pTarget->OnNavigationEvent3();
    if (m_pInner) m_pInner->OnNavigationEvent3();
  }
  void OnNavigationEvent4() override {
    if (m_pTarget) m_pTarget->OnNavigationEvent4();
  }
  void OnNavigationEvent5() override {
    if (m_pTarget) m_pTarget->OnNavigationEvent5();
  }
  void OnNavigationEvent6() override {
    if (m_pTarget) m_pTarget->OnNavigationEvent6();
  }
  int32 OnNavigationEvent7() override { return m_pTarget ? m_pTarget->OnNavigationEvent7() : 0; }
  void OnNavigationEvent8() override {
    if (m_pTarget) m_pTarget->OnNavigationEvent8();
  }
  void OnNavigationEvent9() override {
    if (m_pTarget) m_pTarget->OnNavigationEvent9();
  }
  void OnNavigationEvent10() override {
    if (m_pTarget) m_pTarget->OnNavigationEvent10();
  }
  int32 OnNavigationEvent11() override { return m_pTarget ? m_pTarget->OnNavigationEvent11() : 60; }

 private:
  INavigationListener* m_pTarget = nullptr;
  INavigationListener* m_pInner = nullptr;
};

}  // namespace tq7Api
