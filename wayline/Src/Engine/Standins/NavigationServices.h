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

// The guidance events (their operations come with the public interface).
class INavigationListener {
 public:
  virtual ~INavigationListener() {}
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
// only the target that the service proxies set (the forwarding of events
// comes with the controller).
class ProxyNavigationListener : public INavigationListener {
 public:
  void SetTarget(INavigationListener* l) { m_pTarget = l; }
  INavigationListener* GetTarget() const { return m_pTarget; }

 private:
  INavigationListener* m_pTarget = nullptr;
};

}  // namespace tq7Api
