// The public routing, guidance and simulation interfaces: the route
// request, the listener of a guided or simulated drive, the navigation
// service that guides along a route, the simulation service that drives a
// route by itself and the route snapshot. Operations are in interface order.
#pragma once
#include "OpenGLContext.h"
#include "Platform/TQ7Types.h"

class CNavigationInfo;

namespace tq7Api {

class ILandmark;
class ILandmarkList;
class IRoutePreferences;
class IPositionProvider;
class IProgressListener;
class IRoute;
class IRouteInstruction;
class ITransferStatistics;
class IRouteList;
typedef int32 TCommandPriority;

// The public routing interface: a route request over landmarks (the
// routes come to the list, the progress to the listener), its cancel,
// roadblocks on an instruction's links.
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

// The events of a guided or simulated drive. The service calls them on the
// engine thread, with the engine's callback mark set.
class INavigationListener {
 public:
  virtual ~INavigationListener() {}
  // The guidance information changed (position, next instruction, signal
  // state).
  virtual void NavigationInfoUpdated(const CNavigationInfo* info) { (void)info; }
  // An intermediate waypoint was passed; its side, when known, is the text
  // property "landmark_orientation = left" or "... = right".
  virtual void WaypointReached(const ILandmark& waypoint) { (void)waypoint; }
  virtual void DestinationReached(const ILandmark& destination) { (void)destination; }
  // The drive ended with a public error code (-3 stopped by the caller).
  virtual void NavigationError(int32 code) { (void)code; }
  // The guided route changed (a recalculation ended).
  virtual void RouteUpdated() {}
  // The guided route was calculated again from the vehicle's position
  // (guidance asked for it, the vehicle having left the route); follows
  // RouteUpdated.
  virtual void RouteRecalculated() {}
  // An instruction the application plays itself.
  virtual void InstructionToPlay(int32 value) { (void)value; }
  // Whether guidance may play its sounds now.
  virtual int32 IsSoundAllowed() { return 0; }
  // The vehicle left (true) or rejoined (false) the route.
  virtual void OffRouteChanged(bool offRoute) { (void)offRoute; }
  // A better route was found: the route, two values of the comparison and
  // the seconds saved (-1 unknown).
  virtual void BetterRouteFound(const IRoute& route, int32 first, int32 second, int32 gain) {
    (void)route;
    (void)first;
    (void)second;
    (void)gain;
  }
  // A better route proposed before is no longer valid.
  virtual void BetterRouteWithdrawn() {}
  // The time gain (seconds) below which a better route is not proposed.
  virtual int32 GetBetterRouteMinTimeGain() { return 60; }
};

// The listener a route object takes for its traffic: the change of the
// route's traffic delay (seconds), answered true to take the new delays, and
// the look-ahead the route's traffic delay is estimated with.
class IRouteListener {
 public:
  virtual ~IRouteListener() {}
  virtual bool RouteTrafficEventsUpdated(int32 delayChange) = 0;
  virtual int32 GetTrafficLookAhead() = 0;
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

class IRouteSnapshotPreferences {
 public:
  virtual ~IRouteSnapshotPreferences() {}
  virtual int SetSnapshotLineWidth(int32 width) = 0;
  virtual int GetSnapshotLineWidth(int32& width) = 0;
  virtual int SetSnapshotBorderWidth(int32 width) = 0;
  virtual int GetSnapshotBorderWidth(int32& width) = 0;
  virtual int SetSnapshotRouteColors(uint32 lineColor, uint32 borderColor) = 0;
  virtual int GetSnapshotRouteColors(uint32& lineColor, uint32& borderColor) = 0;
  virtual int SetSnapshotTrackColors(uint32 lineColor, uint32 borderColor) = 0;
  virtual int GetSnapshotTrackColors(uint32& lineColor, uint32& borderColor) = 0;
  virtual int SetSnapshotBackground(bool transparent, uint32 color) = 0;
  virtual int GetSnapshotBackground(bool& transparent, uint32& color) = 0;
};

// The picture of the guided route with the track driven, drawn into an
// application's surface (the navigation service's interface 0x013290EF).
class IRouteSnapshot {
 public:
  enum : uint32 { kInterfaceId = 0x013290EF };
  virtual ~IRouteSnapshot() {}
  virtual int DrawRouteSnapshot(IRenderContext& target) = 0;
  virtual void SetSnapshotUserData(void* data) = 0;
  virtual IRouteSnapshotPreferences* GetSnapshotPreferences() = 0;
};

}  // namespace tq7Api
