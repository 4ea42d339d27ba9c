// The common UI's navigation control: the one object through which the
// screens start and stop route calculation, simulation and guidance. It
// keeps the waypoints of the route being prepared, the route definition
// stored as a recent trip, the calculated alternatives and the selected one,
// the listeners it hands to the routing, simulation and navigation services
// and the questions it puts before an operation. Everything runs on the
// thread that ticks the engine's timer service.
#pragma once
#include <memory>

#include <CommonUiApi.h>
#include <LandmarkApi.h>
#include <NavigationApi.h>
#include <ProgressListener.h>
#include <ServicesManager.h>

#include "Engine/TQ7CommonUi/ITQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/RouteDescriptionListener.h"
#include "Engine/TQ7CommonUi/TQ7WaypointsMgr.h"
#include "Platform/DString.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"
#include "Platform/Timers.h"
#include "Platform/stl/vector.h"

class CNavInstructionsRenderer;
class CNavigationService;
class CMapService;
class CMapController;
namespace tq7CommonUi {
class CRecentTripsFolder;
class CTQ7NavLayoutMgr;
}  // namespace tq7CommonUi
namespace tq7ApiImpl {
class CLandmarkListImpl;
class CRoutePreferencesImpl;
class CRouteListImpl;
class CRouteImpl;
}  // namespace tq7ApiImpl

namespace tq7Api {

class IRoute;
class IRouteTrafficEvent;
class IRouteList;
class IRoutePreferences;
class IRoutesCollection;
class IIconBase;
class CTQ7CommonUiNavigation;

// The trip record passed between the navigation control and the settings
// store: preferences, waypoints and description are owned by the record.
class CRouteDefinition : public tq7Alloc {
 public:
  CRouteDefinition();
  ~CRouteDefinition();
  CRouteDefinition(const CRouteDefinition&) = delete;
  CRouteDefinition& operator=(const CRouteDefinition&) = delete;
  // A new route: empty description, no start given, second flag set.
  void Reset();
  IRoutePreferences& Preferences();
  ILandmarkList& Waypoints();
  tq7PWString description;
  bool startGiven = false;
  bool secondFlag = true;
  int64 timestamp = 0;

 private:
  tq7ApiImpl::CRoutePreferencesImpl* m_pPreferences;
  tq7ApiImpl::CLandmarkListImpl* m_pWaypoints;
};

// The progress tuning the control's listeners give the services: a report
// at most every 100 percent and 200 ms.
class ProgressHelper : public IProgressListener {
 public:
  int GetProgressStep() override { return 100; }
  int GetProgressInterval() override { return 200; }
};

// The routing listeners the control hands to the routing service; the
// reactions to offered routes belong to the listeners' own code.
class RoutingProgressListener : public ProgressHelper {
 public:
  explicit RoutingProgressListener(CTQ7CommonUiNavigation* owner) : m_owner(owner) {}
  void NotifyStart(bool offline) override;
  void NotifyProgress(int value) override { progress = value; }
  void NotifyStatusChanged() override {}
  void NotifyComplete(int code, const IString* message) override;
  bool showProgress = false;
  bool inProgress = false;
  bool overview = false;
  int32 progress = 0;

 private:
  CTQ7CommonUiNavigation* m_owner;
};

// The listener of one offered route: its traffic changes reach the
// navigation control.
class RoutingServiceListener : public IRouteListener {
 public:
  bool RouteTrafficEventsUpdated(int32 delayChange) override;
  int32 GetTrafficLookAhead() override { return kTrafficLookAhead; }
  void SetOwner(CTQ7CommonUiNavigation* owner) { m_owner = owner; }
  enum : int32 { kTrafficLookAhead = 30 };
  int32 routeIndex = 0;
  bool overview = false;

 private:
  CTQ7CommonUiNavigation* m_owner = nullptr;
};

// The progress and drive listeners of simulation and navigation: they hand
// every report to the navigation control (kind 1 simulation, 2 navigation).
class GuidanceProgressListener : public ProgressHelper {
 public:
  GuidanceProgressListener(CTQ7CommonUiNavigation* owner, int32 kind) : m_owner(owner), m_kind(kind) {}
  void NotifyStart(bool offline) override;
  void NotifyProgress(int value) override { (void)value; }
  void NotifyStatusChanged() override {}
  void NotifyComplete(int code, const IString* message) override;
  bool overview = false;
  bool refresh = false;

 private:
  CTQ7CommonUiNavigation* m_owner;
  int32 m_kind;
};
class SimulationProgressListener : public GuidanceProgressListener {
 public:
  explicit SimulationProgressListener(CTQ7CommonUiNavigation* owner) : GuidanceProgressListener(owner, 1) {}
};
class NavigationProgressListener : public GuidanceProgressListener {
 public:
  explicit NavigationProgressListener(CTQ7CommonUiNavigation* owner) : GuidanceProgressListener(owner, 2) {}
};
class GuidanceServiceListener : public INavigationListener {
 public:
  GuidanceServiceListener(CTQ7CommonUiNavigation* owner, int32 kind) : m_owner(owner), m_kind(kind) {}
  void NavigationInfoUpdated(const CNavigationInfo* info) override;
  void WaypointReached(const ILandmark& waypoint) override;
  void DestinationReached(const ILandmark& destination) override;
  void NavigationError(int32 code) override;
  void RouteUpdated() override;
  void RouteRecalculated() override;
  void InstructionToPlay(int32 value) override;
  int32 IsSoundAllowed() override;
  void BetterRouteFound(const IRoute& route, int32 first, int32 second, int32 gain) override;
  int32 GetBetterRouteMinTimeGain() override { return 300; }

 private:
  CTQ7CommonUiNavigation* m_owner;
  int32 m_kind;
};
class SimulationServiceListener : public GuidanceServiceListener {
 public:
  explicit SimulationServiceListener(CTQ7CommonUiNavigation* owner) : GuidanceServiceListener(owner, 1) {}
};
class NavigationServiceListener : public GuidanceServiceListener {
 public:
  explicit NavigationServiceListener(CTQ7CommonUiNavigation* owner) : GuidanceServiceListener(owner, 2) {}
};
// The map's zoom to the route before a simulation (re)starts: its end
// starts the simulation or brings its view back.
class ZoomingProgressListener : public IProgressListener {
 public:
  explicit ZoomingProgressListener(CTQ7CommonUiNavigation* owner) : m_owner(owner) {}
  void NotifyStart(bool offline) override;
  void NotifyProgress(int value) override { (void)value; }
  void NotifyStatusChanged() override {}
  void NotifyComplete(int code, const IString* message) override;
  bool zoomInProgress = false;
  bool resumeAfterZoom = false;

 private:
  CTQ7CommonUiNavigation* m_owner;
};

// The map data of a traffic event's ends loaded for the control's events
// whose places were not yet known: a load that completes refreshes the
// traffic display.
class TrafficPlacesListener : public IProgressListener {
 public:
  explicit TrafficPlacesListener(CTQ7CommonUiNavigation* owner) : m_owner(owner) {}
  void NotifyStart(bool offline) override { (void)offline; }
  void NotifyProgress(int value) override { (void)value; }
  void NotifyStatusChanged() override {}
  void NotifyComplete(int code, const IString* message) override;
  int32 started = 0;
  int32 completed = 0;

 private:
  CTQ7CommonUiNavigation* m_owner;
};

// Who puts the control's questions to the user and shows its messages: the
// common UI's notifications object with the host's UI listener, the
// driving-mode screen and the menu. Every answer comes back through the
// confirmation handed over with the question.
class INavigationQuestions {
 public:
  virtual ~INavigationQuestions() {}
  // Stop the running operation? kind 0 routing, 1 simulation, 2 navigation.
  virtual void AskToStop(int32 kind, ITQ7CommonUiConfirmationListener* answer) = 0;
  virtual void AskDisclaimer(ITQ7CommonUiConfirmationListener* answer) = 0;
  // The driving-mode screen; its answer calls SetRouteType, then
  // ContinueAfterVoices.
  virtual void OpenDrivingModeScreen() = 0;
  virtual bool IsLocationDialogShown() = 0;
  virtual void AskLocationServices(int32 kind, ITQ7CommonUiConfirmationListener* answer) = 0;
  virtual void OpenLocationSettings() = 0;
  // A message of a service's code with its text.
  virtual void DisplayMessage(int32 code, const tq7PWString& text) = 0;
  // A message dialog with one text.
  virtual void ShowMessageDialog(const tq7PWString& text) = 0;
  // The host UI listener's data-connection question; false without a host
  // UI listener.
  virtual bool OnNetworkConnectionNeeded(ITQ7CommonUiConfirmationListener* answer) = 0;
  virtual void RefreshMenu() = 0;
  // A yes/no dialog of a title and a text with its two button texts.
  virtual void AskYesNo(const tq7PWString& title, const tq7PWString& text, const tq7PWString& yes,
                        const tq7PWString& no, ITQ7CommonUiConfirmationListener* answer) {
    (void)title, (void)text, (void)yes, (void)no, (void)answer;
  }
  // The common-UI utility's voice component.
  virtual void RefreshVoices() = 0;
  // The spoken prompt of a resource string; whether it was spoken.
  virtual bool SpeakPrompt(const tq7PWString& text) {
    (void)text;
    return false;
  }
  // The host UI listener's backlight and screen switches.
  virtual void OnSwitchBacklight(bool on) { (void)on; }
  virtual void SetScreenState(bool on) { (void)on; }
};

// A question's answer comes back to the navigation control through these.
class CConfirmationBaseClass {
 public:
  virtual ~CConfirmationBaseClass() {}
  void SetOwner(CTQ7CommonUiNavigation* owner) { m_owner = owner; }
  CTQ7CommonUiNavigation* Owner() const { return m_owner; }

 private:
  CTQ7CommonUiNavigation* m_owner = nullptr;
};
class CShouldStopConfirmation : public ITQ7CommonUiConfirmationListener, public CConfirmationBaseClass {
 public:
  void OnConfirmation(int answer) override;
  bool clearRoutesOnStop = false;
  int lastAnswer = -1;
};
class CLocationServicesConfirmation : public ITQ7CommonUiConfirmationListener, public CConfirmationBaseClass {
 public:
  void OnConfirmation(int answer) override;
  int lastAnswer = -1;
};
class CAcceptDisclaimerConfirmation : public ITQ7CommonUiConfirmationListener, public CConfirmationBaseClass {
 public:
  void OnConfirmation(int answer) override;
  int lastAnswer = -1;
};
class CVoicesNeededConfirmation : public ITQ7CommonUiConfirmationListener, public CConfirmationBaseClass {
 public:
  void OnConfirmation(int answer) override;
  int lastAnswer = -1;
};
// The answer to a kept message that offers a web page.
class CPendingMessageConfirmation : public ITQ7CommonUiConfirmationListener, public CConfirmationBaseClass {
 public:
  void OnConfirmation(int answer) override;
  tq7PWString page;
};
// Told when the data connection comes or goes.
class ITQ7CommonUiOnlineStatusListener {
 public:
  virtual ~ITQ7CommonUiOnlineStatusListener() {}
  // The data connection changed; true when handled.
  virtual bool OnOnlineStatusChanged(bool connected) = 0;
};
class CDataConnectionRequiredForRouting : public ITQ7CommonUiConfirmationListener,
                                          public ITQ7CommonUiOnlineStatusListener,
                                          public CConfirmationBaseClass {
 public:
  void OnConfirmation(int answer) override;
  bool OnOnlineStatusChanged(bool connected) override;
  bool forRouting = false;
  bool awaitingAnswer = false;
  int lastAnswer = -1;
};

class CTQ7CommonUiNavigation : public ITQ7CommonUiNavigation, public tq7PTimer::PTimerObserver, public tq7Alloc {
 public:
  enum : int32 { kActionNone = -1, kActionRouting = 0, kActionSimulation = 1, kActionNavigation = 2 };
  // The guidance instruction's status while guidance has no map data (the
  // "no data" message).
  enum : int32 { kNoDataStatus = -17 };
  enum : uint32 {
    kRequestIntervalMs = 500,
    kRestartIntervalMs = 50,
    kFirstTrimMs = 10000,
    kNextTrimMs = 5000,
    kBacklightDelayMs = 30000
  };
  enum : int32 { kMaxOfferedRoutes = 3 };

  // The waypoints' list is produced through the engine's services manager
  // when there is one.
  CTQ7CommonUiNavigation();
  ~CTQ7CommonUiNavigation() override;
  CTQ7CommonUiNavigation(const CTQ7CommonUiNavigation&) = delete;
  CTQ7CommonUiNavigation& operator=(const CTQ7CommonUiNavigation&) = delete;

  // The services, the route list and the preferences; false (everything
  // produced released again) when one of them is missing.
  bool Initialize() override;
  // What Initialize produced goes back; the object can be initialized again.
  void Release() override;
  bool IsInitialized() const { return initialized; }

  // ITQ7CommonUiNavigation
  int32 SetRouteWaypoints(const IList<ILandmark>* list, bool vehicle) override;
  int32 SetRoute(const IRoute* route, bool vehicle, bool merge, bool secondFlag) override;
  void StartRouting(bool directToGuidance, bool offerSingleRoute) override;
  void ResumeGuidance() override;
  void Reset() override;
  int32 ResetQuietly() override;
  bool IsRouting(bool strict) override;
  bool IsSimulating(bool strict) override;
  bool IsNavigating(bool strict) override;
  bool IsGuidancePossible() override;
  int32 GetWaypointCount() override { return waypoints.GetCount(); }
  int32 GetCurrentRoute(IRoute* out) override;
  bool GetMarkedItem(int32* out) override;
  int32 ShowRouteOverview() override;
  bool IsRouteOverviewShown() override;
  void GetTransportType(int32* out) override;
  void StartSimulation() override;
  void StartNavigation() override;
  // The running simulation took the place of guidance (guidance ran when
  // it was asked for).
  bool IsSimulationAfterGuidance() const { return guidanceBeforeSimulation; }
  // Leaves such a simulation for guidance along the route, without a
  // question; nothing otherwise.
  void ReturnToGuidance();
  // The route-switch check and switch of the route overview's start
  // (IsSimulationAfterGuidance, ReturnToGuidance), and the restart of a
  // simulation as guidance in its three steps: the switch flag set or
  // cleared, the simulated route held for the guidance start (it joins the
  // route list, which the simulation's stop empties), and guidance requested
  // (the running simulation stops after asking).
  bool CheckRouteSwitch() { return IsSimulating(false) && IsSimulationAfterGuidance(); }
  void SwitchRoute() { ReturnToGuidance(); }
  void ClearRouteSwitch(bool on) { guidanceBeforeSimulation = on; }
  void RebuildRoutes();
  void RestartGuidance() { RequestNavigation(true); }
  // Guidance on the calculated route.
  void StartGuidance() { RequestNavigation(true); }
  void StartGuidanceOnRoute() override;
  // Guidance is to start after the route overview, at the screen
  // controller's next layout change.
  void SetPendingStart(bool on) { pendingStart = on; }
  bool IsPendingStart() const { return pendingStart; }
  bool TakePendingStart() override {
    const bool was = pendingStart;
    pendingStart = false;
    return was;
  }
  // The overview leaves the screen: the listeners' overview flags are
  // cleared and the view mode goes back from the overview's.
  void HideRouteOverview() override;
  void SetRoadblock(int32 a, int32 b) override;
  int32 SetRoadblockAhead(int32 distance) override;
  int32 GetRouteTotals(int32* length, int32* time, int32* delay, const IRoute* route) override;
  int32 GetWaypointTexts(int32 index, IString* name, IString* details) override;
  int32 GetWaypointTextCount() override;
  bool GetOriginText(IString* out) override;
  bool GetDestinationText(IString* out) override;
  bool GetRouteSummaryText(IString* out) override;
  void OnTimer() override;

  // Outside the interface.
  tq7CommonUi::CTQ7WaypointsMgr& GetWaypointsManager() { return waypoints; }
  CRouteDefinition& GetRouteDefinition() { return routeDefinition; }
  // 0 without a route list, for an index out of range or when the current
  // route is not in the list; the outputs are the route's totals minus the
  // current route's (0, 0, 0 for the current one); 1 on success.
  int32 GetRouteDifferences(int32 index, int32* length, int32* time, int32* delay);
  // The index of the first offered route equal to route; 0 when none.
  int32 FindRouteIndex(const IRoute* route, int32* index);
  bool FindCurrentRouteIndex(int32* index);
  // Whether the offered route at index passes a road of class 9 or 10, and
  // whether one of its road links carries flag 0x10 (read from the route's
  // path links); false without that route.
  bool RoutePassesLinkClass9Or10(int32 index);
  bool RouteHasFlaggedLink(int32 index);
  // 1 while the scene's map service follows the position, else 2.
  int32 GetMainMapServiceState();
  bool IsAutoReturnEnabled() { return false; }
  bool IsAnyOperationActive() { return IsRouting(false) || IsSimulating(false) || IsNavigating(false); }
  bool IsVehicleRoute() const { return vehicleRoute; }
  void SetUseTraffic(bool on) { useTraffic = on; }
  bool GetUseTraffic() const { return useTraffic; }
  bool AreRoutesShown() const { return routesShown; }
  void SetRoutesShown(bool on) { routesShown = on; }
  // The position service's report: a waiting request may go on.
  void OnPositionAvailability(bool available) override;
  // The engine navigation system's mode.
  void SetNavigationSysMode(int32 mode);
  // The car kit's "suspend guidance" answer: guidance stops, its route stays
  // offered as the only route, backlight and screen go off.
  void SuspendGuidance() override;
  bool IsGuidanceSuspended() override { return guidanceSuspended; }
  bool IsCarModeGuidance() override { return carModeGuidance; }
  void ClearCarModeGuidance() override { carModeGuidance = false; }
  // The current route's waypoints without its departure, routed again from
  // the current position: the running operation stops, the waypoints become
  // the route's, and a new calculation offers its result for a choice.
  bool RouteThroughRemainingWaypoints() override;
  void ClearGuidanceSuspended() { guidanceSuspended = false; }
  // The flag that an interrupted navigation may be resumed (the suspended
  // guidance), and its resumption: guidance starts again along the kept
  // route; nothing when the flag is not set.
  bool IsResumePending() const { return guidanceSuspended; }
  void SetResumePending(bool on) { guidanceSuspended = on; }
  void ResumeInterruptedNavigation();
  // The travel-mode question: its answer (second mode: the shortest route)
  // marks it answered; the flag alone; the pending start continued after the
  // answer; and a route start abandoned (the waiting request dropped, the
  // screens back to the map).
  void SetTravelModeAnswer(bool secondMode) { SetRouteType(secondMode); }
  void SetTravelModeAnswered(bool answered) { questionAnswered = answered; }
  bool IsTravelModeAnswered() const { return questionAnswered; }
  CVoicesNeededConfirmation& GetVoicesNeededConfirmation() { return voicesNeededConfirmation; }
  void DropPendingRequest() { RestorePendingAction(); }
  void AbandonRouteStart();
  // The zoom before a simulation: started on the map service with the
  // zooming listener (resume: bring the running simulation's view back,
  // else start the simulation); a touch cancels it and the continuation
  // runs at once; a stop ends it without continuation.
  bool StartSimulationZoom(bool resume);
  void CancelZoom();
  void StopSimulationZoom();
  bool IsZoomInProgress() const { return zoomingProgressListener.zoomInProgress; }
  bool IsZoomRunning() override { return IsZoomInProgress(); }
  void CancelRunningZoom() override { CancelZoom(); }
  void ClearRoutesShown() override { SetRoutesShown(false); }
  bool ReturnsToPositionAutomatically() override { return IsAutoReturnEnabled(); }
  ZoomingProgressListener& GetZoomingProgressListener() { return zoomingProgressListener; }
  void OnZoomStarted();
  void OnZoomComplete(int32 code);
  // The simulation's view back after a zoom or a free view; the view left
  // when a simulation ends.
  void ResumeSimulationView();
  void LeaveSimulationView();
  // The navigating half of the guidance display's return.
  void ResumeNavigationView();
  // The simulation's view: the scene camera's position (x, height, z) kept
  // when a simulation's display starts, put back when its view resumes
  // (the camera follows again unless the view is free); 2147483647 in each
  // value while none is kept.
  static constexpr int32 kNoSavedView = 2147483647;
  void SaveSimulationView();
  void ClearSimulationView() { savedView[0] = savedView[1] = savedView[2] = kNoSavedView; }
  bool HasSimulationView() const {
    return savedView[0] != kNoSavedView && savedView[1] != kNoSavedView && savedView[2] != kNoSavedView;
  }
  // The kept simulation view back on the camera (following again unless
  // follow is false or the view is free); false without one.
  bool RestoreSimulationView(bool follow = true);
  // The scene's camera follows a run's vehicle (and heading), or not.
  void FollowVehicle(bool on);
  // The guidance screen after a start: postponed (finish pending) while
  // the controller has no navigation layout yet, the map alone while the
  // no-data message is up.
  void ShowFinish();
  bool IsFinishPending() const { return finishPending; }
  // Traffic: the delay in seconds of a route's events (kind 1 counts 3,600 s
  // once; all: also events behind the vehicle), its spoken announcement and
  // a route listener's report of a change.
  int32 GetTrafficDelay(const IRoute* route, bool all);
  static int32 SumTrafficDelay(const IList<IRouteTrafficEvent>& events);
  bool AnnounceTrafficDelay();
  bool OnRouteTrafficChanged(bool listenerFlag, int32 seconds);
  // The held events whose places are not known yet load their ends' map
  // data; the loads they hold are ended before they are let go.
  void UpdateTrafficEventPlaces();
  void ReleaseTrafficEvents();
  void OnTrafficPlacesLoaded();
  static bool TrafficEventPlacesKnown(const IRouteTrafficEvent& event);
  TrafficPlacesListener& GetTrafficPlacesListener() { return trafficPlacesListener; }
  const IList<IRouteTrafficEvent>* GetHeldTrafficEvents() const { return trafficEvents; }
  // The layout's request to announce the delay on the next change.
  void RequestDelayAnnouncement() { delayAnnouncementAsked = true; }
  // The destinations of the current route (a route keeps its destinations,
  // not its start) as name and details texts.
  void RefreshDestinationList();
  // The route listeners on the offered routes (each route i heard by
  // listener i); given back before new ones and at tear-down.
  void ListenToRoutes();
  void StopListeningToRoutes();
  // The map service the control's view changes go to: the controller's
  // current one, else the scene's current one, else the application's.
  CMapService* ViewMapService();
  // The scene's camera controller (null without a scene).
  static CMapController* SceneMapController();
  // The controller's navigation layout (null without one).
  tq7CommonUi::CTQ7NavLayoutMgr* CommonLayout();
  void AddGuidanceEventListener(IGuidanceEventListener* listener) override;
  void RemoveGuidanceEventListener(IGuidanceEventListener* listener) override;
  void TellGuidanceEventListeners();
  bool GetRouteTypeForDisplay(bool* out);
  int32 GetCurrentRouteIndexValue() const { return currentRouteIndex; }
  // The routes of the last calculation (null before Initialize).
  tq7ApiImpl::CRouteListImpl* GetRoutes() const { return routes; }
  IRoutingService* GetRoutingService() const { return routingService; }
  INavigationService* GetNavigationService() const { return navigationService; }
  const IRoutePreferences* GetRoutePreferences() const;
  ISimulationService* GetSimulationService() const { return simulationService; }
  RoutingProgressListener& GetRoutingProgressListener() { return routingProgressListener; }
  NavigationServiceListener& GetNavigationServiceListener() { return navigationServiceListener; }
  SimulationServiceListener& GetSimulationServiceListener() { return simulationServiceListener; }
  CDataConnectionRequiredForRouting& GetDataConnectionConfirmation() { return dataConnectionConfirmation; }
  // The last known position the waypoints manager adds as start or end.
  virtual const IPosition* GetLastKnownPosition();
  // The distance as value and unit texts.
  virtual void FormatDistance(int32 metres, tq7PWString& value, tq7PWString& unit);
  // The top-level controller (null without one).
  virtual CNavInstructionsRenderer* Controller();
  // The routing listener's start and completion.
  void OnRoutingStarted();
  void OnRoutingComplete(int32 code);

  // The requests: each stops the running operation first (asking when ask
  // is set), puts the questions that precede a start and starts on the
  // next tick of the request timer.
  void SetQuestions(INavigationQuestions* questions) { m_questions = questions; }
  INavigationQuestions* GetQuestions() const { return m_questions; }
  void RequestNavigation(bool ask) override;
  void RequestSimulation(bool ask) override;
  void RequestRouting() override;
  // Stops what runs without changing the waiting request.
  void StopCurrent(bool ask);
  // Each stops its operation (asking first when ask is set and someone can
  // ask); the routing's stop with clearRoutes forgets the offered routes.
  void StopRouting(bool ask, bool clearRoutes);
  void StopSimulation(bool ask);
  void StopNavigation(bool ask) override;
  // A route setting changed during guidance: guidance stops quietly and
  // starts again on 50 ms ticks.
  void Restart() override;
  // The simulation's speed factor ("SimulationSpeed"): true when the
  // simulation service took it.
  bool SetSimulationSpeed(int32 factor);
  // The driving-mode screen's answer.
  void SetRouteType(bool shortest);
  void ContinueAfterVoices();
  // The answers of the questions.
  void OnStopAnswer(int32 answer, bool clearRoutes);
  void OnDisclaimerAnswer(int32 answer);
  void OnLocationServicesAnswer(int32 answer);
  void OnDataConnectionAnswer(int32 answer);
  bool OnConnectionChanged(bool connected);
  // A route calculation or guidance start needs a data connection.
  void OnDataConnectionRequired(bool forRouting);
  // No usable position: the spoken prompt and the location question.
  void PromptForPosition(int32 mode);
  // The waiting request's state.
  int32 GetPendingAction() const { return pendingAction; }
  int32 GetPreviousPendingAction() const { return previousPendingAction; }
  bool IsStopPending() const { return stopPending; }
  bool IsProceeding() const { return proceed; }
  bool IsRestarting() const { return restarting; }
  int32 GetRouteType() const { return routeType; }
  // The screens' mode the control asked for (0 map, 1 operation in
  // progress) and whether an operation keeps it busy.
  int32 GetViewMode() const { return viewMode; }
  bool IsOperationBusy() const { return operationBusy; }
  bool IsScreenDimmed() const { return screenDimmed; }
  // A backlight decision made now takes the place of the delayed one.
  void ClearScreenDimmed() { screenDimmed = false; }
  uint32 GetRequestInterval() const { return requestInterval; }
  // Latitude within -90..90 and longitude within -180..180 degrees.
  static bool IsValidPosition(double latitude, double longitude);
  // What ended: 0 routing, 1 simulation, 2 navigation.
  void OnStopped(int32 kind);

  // The offered routes on the current map service's route layer: the
  // selected (or only) one in orange with a yellow border, the others grey.
  enum : uint32 {
    kSelectedRouteFill = 0xFFFF7200u,
    kSelectedRouteBorder = 0xFFFFDB00u,
    kRouteOutline = 0xFF808080u,
    kAlternativeFill = 0xFF4B4B4Bu,
    kAlternativeFillLight = 0xFF969696u,
    kAlternativeBorder = 0xFFFFFFFFu
  };
  void ShowRoutes();
  void RefreshRouteColours();
  // The offered routes fitted into the main view, 20 pixels inside its edges.
  void FitRoutesIntoView();
  // The controller displays the current route (its index among the offered
  // ones and its instructions; none without a current route).
  void ShowCurrentRoute(bool reset);
  void ClearRouteLayer();
  // Every drawn route but the current one leaves the map; resetMark also
  // forgets the marked item.
  void RemoveRouteDrawings(bool resetMark);
  static void GetRouteColours(bool selected, uint32& fill, uint32& border, uint32& outline, bool light = false);
  // The alternatives' lighter grey (the engine's colour-scheme state 1).
  void SetAlternativeSchemeColours(bool light) { alternativeSchemeColours = light; }
  IRoutesCollection* RouteLayer();

  // The guidance listeners' reports (kind 1 simulation, 2 navigation).
  void OnGuidanceProgressStart(int32 kind);
  void OnGuidanceProgressComplete(int32 kind, int32 code);
  // A start along a route the service already has gets no progress reports
  // from the service: the control's own listener hears its start and its
  // completion.
  void CompleteRouteStart(int32 kind);
  void OnGuidanceStarted(int32 kind);
  // The route of a run started from waypoints joins the route list.
  void AdoptGuidedRoute(int32 kind);
  // The live guidance instruction changed: the screen controller's
  // instruction layer shows it; the guidance screen stays up while data
  // comes, the "no data" message when none does.
  void OnNavigationInfo(int32 kind, const CNavigationInfo* info);
  void OnWaypointReached(int32 kind, const ILandmark& landmark);
  void OnDestinationReached(int32 kind, const ILandmark& landmark);
  void OnNavigationError(int32 kind, int32 code);
  void OnRouteUpdated(int32 kind);
  // A recalculation of the guided route: the layout, the operation and prompt 1081.
  void OnRouteRecalculated(int32 kind);
  void OnInstruction(int32 kind, int32 value);
  void OnBetterRoute(const IRoute& route, int32 seconds);
  // The current route and the offered better one shown together on the
  // route layer (the offer in the selected route's colours) with the route
  // overview; nothing without an offer, a current route or a route layer.
  void ShowBetterRoute();
  bool IsBetterRouteShown() const { return betterRouteShown; }
  // Back from the comparison: only the current route stays drawn and a
  // running drive resumes its display.
  void ReturnToCurrentRoute() override;
  // A route's drawings leave the route layer of every map service; a route
  // drawn on the main map in the selected route's colours.
  void RemoveRouteFromMaps(const IRoute& route) override;
  void DrawRouteForGuidance(const IRoute& route) override;
  // The better-route choice the screen controller carries out at its next
  // layout change.
  void SetDeferredRouteChoice(int32 choice) override { deferredRouteChoice = choice; }
  int32 TakeDeferredRouteChoice() override {
    const int32 choice = deferredRouteChoice;
    deferredRouteChoice = kDeferNone;
    return choice;
  }
  int32 GetDeferredRouteChoice() const { return deferredRouteChoice; }
  // Whether the overview holds its better-route question back; it never
  // does (the flag keeps its initial false).
  bool IsBetterRouteQuestionSuppressed() override { return betterRouteQuestionSuppressed; }
  // The online overlay of the guidance kind switched on through the online
  // overlays controller; false when there is none (or no controller).
  enum : int32 { kGuidanceOverlay = 33280 };
  bool SelectGuidanceOverlay();
  // At the end of an operation: the overlay of that kind again when one was
  // shown, else the first overlay of the list; false when none is shown.
  bool ReselectGuidanceOverlay();
  bool IsGuidanceOverlayShown() const { return overlayShown; }
  // The side of a reached waypoint or destination spoken from its
  // "landmark_orientation = " description; whether a text was spoken.
  bool AnnounceSide(const ILandmark& landmark, bool waypoint);
  // The resource string of the side a description names (1115 to 1118),
  // 0 when it names none.
  static int32 SideStringId(const IString& description, bool waypoint);
  // Messages kept during an operation, shown when it ends: a title and a
  // text (a web page offered), a title alone, or a page alone. Only http
  // and https pages open.
  void AddPendingMessage(const tq7PWString& title, const tq7PWString& text);
  void ShowPendingMessages();
  int32 GetPendingMessageCount() const { return int32(pendingTitles.size()); }
  void OpenPendingPage(const tq7PWString& page);
  // The "no data" dialog, at most once per 10 s and not while shown.
  void ShowNoDataMessage();
  // The spoken text of a delay or gain of minutes (683 to 686).
  static tq7PWString FormatMinutesText(int32 minutes);
  // Whole minutes of seconds, a remainder over 29 s counting one more.
  static int32 RoundMinutes(int32 seconds);
  // The delay is announced when the layout asks, or when it changed by
  // more than a minute at least 121 s after the last announcement.
  static bool ShouldAnnounceDelay(int32 seconds, int64 sinceLastMs, bool layoutAsks);
  // Speaks a text (the screens' prompt first, else the engine's prompt).
  bool Speak(const tq7PWString& text);
  int32 GetLastInstruction() const { return lastInstruction; }
  int32 GetBetterRouteGain() const { return betterRouteGain; }
  bool HasBetterRoute() const { return betterRoute != nullptr; }
  int32 GetOfferedBetterRouteSaving() override { return betterRoute ? betterRouteGain : 0; }
  // The better route offered during guidance copied into out with its time
  // gain in seconds; false (out and gain untouched) when none is offered.
  bool GetBetterRoute(IRoute* out, int32* gain) override;
  // The offered better route dropped.
  void ReleaseBetterRoute() override;
  // The offered better route becomes the route (guidance or simulation
  // go on along it); false when none is offered.
  bool AcceptBetterRoute();
  // The navigation layout drops the offered better route (the control
  // releases it itself without a layout).
  void DropBetterRoute();
  // The route description's listeners: adding one already listed does
  // nothing, removing drops the first match. Told in list order; a listener
  // may remove itself while it is told.
  void AddRouteDescriptionListener(ITQ7RouteDescriptionListener* listener);
  void RemoveRouteDescriptionListener(ITQ7RouteDescriptionListener* listener);
  enum : int32 { kDescriptionUpdating = 0, kDescriptionUpdated = 1, kDescriptionRemoved = 2 };
  void NotifyRouteDescription(int32 kind);
  // The current route's summary (distance and time), start and destination
  // names; false without a route.
  bool GetRouteDescription(IString* summary, IString* start, IString* destination);
  bool IsGuidanceFailed() const { return guidanceFailed; }
  bool IsNoDataMessageShown() const { return noDataMessageShown; }

  // What the top-level screen controller asks of the navigation control.
  void AddOperationStatusListener(IOperationStatusListener* listener) override;
  void RemoveOperationStatusListener(IOperationStatusListener* listener) override;
  int32 GetOperationStatus() override { return GetMainMapServiceState(); }
  // 1 while simulation or navigation runs (query 1: counting a waiting start).
  int32 IsGuidanceRunning(bool query) override { return IsNavigating(!query) || IsSimulating(!query) ? 1 : 0; }
  bool HasGpsFix() override;
  // The last fix state the position listener handed over, and the fixes counted.
  void UpdateFixState(bool fix, int32 positionState) override {
    lastFixState = fix;
    lastPositionState = positionState;
    ++fixUpdates;
  }
  bool lastFixState = false;
  int32 lastPositionState = -1;
  int32 fixUpdates = 0;
  void ReenterFollowing() override {}
  // The map view's tilt and perspective: for guidance tilt 20 and 3D (2D
  // for transport type 2), else "3DAngle" and "3DView" of the settings.
  void RestoreViewAngle(bool animate, bool forGuidance) override;
  // The perspective to switch to (0 2D, 1 3D), -1 to keep the current one.
  static int32 ChooseViewPerspective(bool forGuidance, bool walking, int32 current, int32 setting);
  void RefreshInstructionView() override {}
  void RefreshState() override {}
  // Route alternatives: travel time in seconds, length in metres and the
  // traffic delay.
  int32 GetRouteCount() override;
  void GetRouteValues(int32 index, int32& seconds, int32& metres, int32& delay) override;
  int32 GetGuidanceState(int32 query) override {
    (void)query;
    return 0;
  }
  bool IsGuidanceView() override { return false; }
  bool HasDeferredUpdateMark() override { return false; }
  void ClearDeferredUpdateMark() override {}
  // The one stored (key, value) navigation request, and acting on it (which
  // empties the store).
  void StoreNavigationRequest(const tq7PWString& key, const tq7PWString& value) override;
  void ActOnNavigationRequest() override;
  void HandleLink(const tq7PWString& link) override;
  bool HasRoute() override;
  // Guidance to a place (from the current position), its follow-up, and a
  // route through two places; both go through SetRouteWaypoints and
  // StartRouting.
  void StartGuidance(double latitude, double longitude, int32 a, int32 b, int32 c) override;
  void GuidanceFollowUp(int32 a, int32 b) override { (void)a, (void)b; }
  void CalculateRoute(double fromLatitude, double fromLongitude, double toLatitude, double toLongitude,
                              int32 a) override;
  int32 GetTripCount() override;
  // The trip's title (empty when it has none).
  tq7PWString GetTripName(int32 index) override;
  void DeleteTrip(int32 index) override { DeleteRecentTrip(index); }
  // The main map shows the route information page over offered routes, a
  // simulation or a guidance.
  bool IsRouteInfoView() override;
  int32 GetCurrentRouteIndex() override;
  void SelectRoute(int32 index) override;
  int32 GetRouteId(int32 index) override;
  int32 GetRouteChoice() override { return routesShown ? 1 : 0; }
  void TrafficDelayAction() override {}
  void ColourRoutes(int32 style) override {
    (void)style;
    RefreshRouteColours();
  }
  // Guidance ends with the application.
  void Shutdown() override;

  // The recent trips (slots 4 to 17 and 41). Indexes count from the newest.
  bool LoadRecentTrip(int32 index);
  bool GetRecentTripName(int32 index, IString* out, bool* generated);
  bool GetRecentTripTitle(int32 index, IString* out);
  bool GetRecentTripTitleKind(int32 index, bool* custom);
  bool GetRecentTripStartFlag(int32 index, bool* out);
  bool DeleteRecentTrip(int32 index);
  bool DeleteAllRecentTrips();
  // 0; -15 for an empty name, a name holding ";" or an unreadable trip; -5
  // when another trip has that title (ignoring case and accents).
  int32 RenameRecentTrip(int32 index, const IString* name);
  // The trip's start and second flags rewritten into its description.
  bool SetRecentTripFlags(int32 index, bool startGiven, bool secondFlag);
  // The trip's custom name dropped: its title is made from its waypoints.
  bool ClearRecentTripName(int32 index);
  bool GetRecentTripWaypoints(int32 index, IList<ILandmark>* out);
  bool SetRecentTripWaypoints(int32 index, const IList<ILandmark>* list);
  int32 UpdateRecentTrip(int32 index, const IString* name, const IList<ILandmark>* list);
  bool RemoveRecentTripWaypoint(int32 trip, int32 index);
  bool InsertRecentTripWaypoint(int32 trip, const ILandmark* landmark, int32 index);
  bool MoveRecentTripWaypoint(int32 trip, int32 index, int32 step, bool up);
  // -21 without services manager or folder, -15 for a bad index, -11
  // without "<trip file>.jpeg", else the icon's production result.
  int32 GetRecentTripImage(int32 index, IIconBase*& out);
  // Deletes the oldest trips while more than 50 are stored, at most
  // maxRemovals of them; whether one was removed.
  bool RemoveTheOldestTrip(int32 maxRemovals);
  // The route being prepared kept as the newest trip (or the stored trip it
  // matches refreshed).
  void StoreRouteDefinition();
  // Stores trip as a new trip or refreshes the stored trip it matches;
  // false without folder.
  bool AddRecentTrip(CRouteDefinition& trip);
  // Trip index into out with the flags parsed from its description.
  bool ReadTrip(int32 index, CRouteDefinition& out);
  // The trip's title: its custom name, or one made from its waypoints.
  bool GetTripTitle(int32 index, tq7PWString& out, bool& custom);
  // The title made from waypoints with the trip's flags (no custom name).
  bool MakeTripTitle(const IList<ILandmark>& points, bool startGiven, bool secondFlag, tq7PWString& out);
  // The recent-trips folder the settings store keeps (null before it starts).
  tq7CommonUi::CRecentTripsFolder* GetTripsFolder() { return Trips(); }
  // The settings' trip count (setting 57) follows the folder.
  void CountTripsInSettings();
  // A place as the route screens show it: its address, else its
  // coordinates with their hemisphere words; icon 22064 for an address,
  // 6008 for coordinates. False when neither gives a text.
  static bool DescribeLocation(const ILandmark& landmark, tq7PWString& text, int32& icon);
  enum : int32 { kAddressIcon = 22064, kCoordinatesIcon = 6008 };
  enum : int32 { kMaxTrips = 50 };

 protected:
  // The request machinery.
  void BeginRequest(int32 action);
  void CancelRequest();
  void RestorePendingAction();
  // Asks the stop question of the kind (0 routing, 1 simulation, 2
  // navigation) when asked to and someone can ask it, else answers yes.
  void AskToStop(int32 kind, bool ask, const char* sentLog, const char* unaskedLog);
  void CheckDisclaimer();
  void CheckRouteType();
  bool HasPositionForRequest();
  void UpdatePreferencesFromSettings();
  int32 SelectOptions();
  bool BuildWaypointList(tq7ApiImpl::CLandmarkListImpl& out);
  bool GetSelectedRoute(tq7ApiImpl::CRouteImpl& out);
  void StartRoutingReal();
  void StartSimulationReal();
  void StartNavigationReal();
  void ShowError(int32 code, int32 stringId);
  bool ReadBool(int32 id, bool fallback);
  int32 ReadInt(int32 id, int32 fallback);
  void WriteBool(int32 id, bool value);
  void WriteInt(int32 id, int32 value);
  void UpdateBacklight(int32 reason);
  void SetViewMode(int32 mode, bool busy);
  void UpdateBacklightLater();
  void NavigateSingleRoute();
  void NotifyOperationStatus();
  void Teardown();
  const tq7ApiImpl::CRouteImpl* CurrentRoute();
  const tq7ApiImpl::CRouteImpl* RouteAt(int32 index);

  // Members, in the order of their roles.
  tq7CommonUi::CTQ7WaypointsMgr waypoints;
  bool initialized = false;
  IServicesManager* servicesManager = nullptr;
  IRoutingService* routingService = nullptr;
  INavigationService* navigationService = nullptr;
  ISimulationService* simulationService = nullptr;
  CNavInstructionsRenderer* commonUiManager = nullptr;
  tq7ApiImpl::CRoutePreferencesImpl* routePreferences = nullptr;
  tq7ApiImpl::CRouteListImpl* routes = nullptr;
  int32 currentRouteIndex = 0;
  IList<IRouteTrafficEvent>* trafficEvents = nullptr;
  bool routingActive = false;
  bool questionAnswered = false;
  bool operationBusy = false;
  bool positionAvailable = false;
  int32 routeType = -1;
  int32 loadedTripIndex = -1;
  bool vehicleRoute = true;
  bool screenDimmed = false;
  int32 markedItem = -1;
  bool reenterSimulation = false;
  bool guidanceBeforeSimulation = false;
  // The route a return from a simulation gives to guidance's start.
  std::unique_ptr<tq7ApiImpl::CRouteImpl> returnRoute;
  bool pendingStart = false;
  bool stopPending = false;
  bool proceed = false;
  bool resetRequested = false;
  int32 pendingAction = kActionNone;
  int32 previousPendingAction = kActionNone;
  tq7PEmulTimer timer;
  bool navigationStarted = false;
  RoutingProgressListener routingProgressListener;
  RoutingServiceListener routeListeners[kMaxOfferedRoutes];
  SimulationProgressListener simulationProgressListener;
  SimulationServiceListener simulationServiceListener;
  NavigationProgressListener navigationProgressListener;
  NavigationServiceListener navigationServiceListener;
  ZoomingProgressListener zoomingProgressListener;
  TrafficPlacesListener trafficPlacesListener{this};
  CShouldStopConfirmation shouldStopConfirmation;
  CLocationServicesConfirmation locationServicesConfirmation;
  CAcceptDisclaimerConfirmation acceptDisclaimerConfirmation;
  CVoicesNeededConfirmation voicesNeededConfirmation;
  CDataConnectionRequiredForRouting dataConnectionConfirmation;
  bool noDataMessageShown = false;
  int64 noDataMessageTime = -1;
  bool restarting = false;
  int32 deferredRouteChoice = kDeferNone;
  bool reloadRouteType = false;
  bool disclaimerAsked = false;
  bool guidanceFailed = false;
  bool simulationStarted = false;
  bool routeEdited = false;
  bool routesShown = false;
  bool quietReset = false;
  CRouteDefinition routeDefinition;
  tq7std::vector<IOperationStatusListener*> operationStatusListeners;
  tq7std::vector<ITQ7RouteDescriptionListener*> routeDescriptionListeners;
  bool useTraffic = false;
  tq7ApiImpl::CRouteImpl* betterRoute = nullptr;
  int32 betterRouteGain = 0;
  bool routeChoiceAllowed = true, startedFromRoute = false, singleRouteShown = false, overlayShown = false,
       betterRouteQuestionSuppressed = false, betterRouteShown = false;
  int64 lastDelayAnnouncement = 0;
  int64 lastPositionPrompt = -1;
  tq7std::vector<IGuidanceEventListener*> guidanceEventListeners;
  bool carModeGuidance = false;
  // The stored navigation request (key, value).
  tq7PWString storedRequestKey, storedRequestValue;
  // The recent-trips folder, made at Initialize.
  tq7CommonUi::CRecentTripsFolder* Trips();
  INavigationQuestions* m_questions = nullptr;
  int32 lastInstruction = -1;
  tq7std::vector<tq7PWString> pendingTitles, pendingTexts;
  CPendingMessageConfirmation pendingMessageConfirmation;
  bool alternativeSchemeColours = false;
  bool guidanceSuspended = false;
  bool finishPending = false, delayAnnouncementAsked = false;
  int32 savedView[3] = {kNoSavedView, kNoSavedView, kNoSavedView};
  tq7std::vector<tq7PWString> destinationNames, destinationDetails;
  bool destinationListMade = false;
  struct TListenedRoute {
    CNavigationService* service;
    uint32 id;
  };
  tq7std::vector<TListenedRoute> listenedRoutes;
  // 0 map, 1 operation in progress, 4 route overview.
  int32 viewMode = 0;
  static constexpr int32 kOverviewViewMode = 4;
  uint32 requestInterval = kRequestIntervalMs;

 private:
  void ScheduleTrim(uint32 delayMs);
  void TrimTrips();
};

}  // namespace tq7Api
