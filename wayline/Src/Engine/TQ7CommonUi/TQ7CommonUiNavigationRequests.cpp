// The navigation control's requests: a request to calculate, simulate or
// guide stops the running operation first (asking when asked to), puts the
// disclaimer, driving-mode, voices and position checks, and starts the
// operation on the next tick of the request timer with the preferences taken
// from the settings. The data-connection question and the location prompt
// belong here too.
#include <CommonUiListener.h>

#include "Engine/ApiImpl/Routes.h"
#include "Engine/Camera/MapController.h"
#include "Engine/TQ7CommonUi/TQ7MapController.h"
#include "Engine/ApiImpl/Values/RoutePreferencesImpl.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/Navigation/NavigationSys.h"
#include "Engine/TQ7CommonUi/AugRealController.h"
#include "Engine/TQ7CommonUi/NavLayoutMgr.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiPositionService.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiTexts.h"
#include "Platform/Logger.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/System.h"
#include "Platform/stl_bind.h"

namespace tq7Api {

namespace {

// Settings of the common UI, by name.
const int32 kMute = 1;  // "Mute"
const int32 kAvoidMotorways = 10;  // "AvoidMotorways"
const int32 kAvoidTollRoads = 11;  // "AvoidTollRoads"
const int32 kAvoidFerries = 12;  // "AvoidFerries"
const int32 kNaviDisclaimerAccepted = 28;  // "NaviDisclaimerAccepted"
const int32 kLocationAccess = 41;  // "LocationAccess"
const int32 kNightColors = 49;  // "NightColors"
const int32 k3DView = 50;  // "3DView"
const int32 kDrivingMode = 54;  // "DrivingMode"
const int32 kSimulationSpeed = 65;  // "SimulationSpeed"

// Resource strings of the messages.
enum : int32 {
  kNoPositionString = 6,
  kRoutingFailedString = 483,
  kNoPositionRoutingString = 484,
  kNoRouteString = 485,
  kNoDataText = 813,
};

// The codes -19 and -20, for which StartRoutingReal() has messages of its own, lie outside this
// range and are shown as errors.
bool IsDataConnectionError(int32 code) { return code >= -27 && code <= -22; }

// Five minutes. It is unsigned, so PromptForPosition() converts it to int64 before comparing it
// with a time difference.
enum : uint32 { kPositionPromptIntervalMs = 300000 };

}  // namespace

// ---- Confirmations ----

void CShouldStopConfirmation::OnConfirmation(int answer) {
  lastAnswer = answer;
  TQ7_LOG(TQ7_LOG_INFO, "CShouldStopConfirmation::OnConfirmation(%d) - replied!", answer);
  // Copied before the flag is lowered, so the owner still learns what this stop asked for while a
  // new request made during the call can set its own.
  const bool clear = clearRoutesOnStop;
  if (answer == 1) clearRoutesOnStop = false;
  if (Owner()) Owner()->OnStopAnswer(answer, clear);
}

void CLocationServicesConfirmation::OnConfirmation(int answer) {
  lastAnswer = answer;
  TQ7_LOG(TQ7_LOG_INFO, "CLocationServicesConfirmation::OnConfirmation(%d) - replied!", answer);
  if (Owner()) Owner()->OnLocationServicesAnswer(answer);
}

void CAcceptDisclaimerConfirmation::OnConfirmation(int answer) {
  lastAnswer = answer;
  TQ7_LOG(TQ7_LOG_INFO, "CAcceptDisclaimerConfirmation::OnConfirmation(%d) - replied!", answer);
  if (Owner()) Owner()->OnDisclaimerAnswer(answer);
}

void CVoicesNeededConfirmation::OnConfirmation(int answer) {
  lastAnswer = answer;
  TQ7_LOG(TQ7_LOG_INFO, "CVoicesNeededConfirmation::OnConfirmation(%d) - replied!", answer);
  // Both answers let the request go on; any other value leaves it where it is.
  if ((answer == 0 || answer == 1) && Owner()) Owner()->ContinueAfterVoices();
}

void CDataConnectionRequiredForRouting::OnConfirmation(int answer) {
  lastAnswer = answer;
  // An answer that comes after the question was given up, by a stop or by the returned connection,
  // is ignored.
  if (awaitingAnswer && Owner()) Owner()->OnDataConnectionAnswer(answer);
}

// False means that no question was waiting and the change was not used here.
bool CDataConnectionRequiredForRouting::OnOnlineStatusChanged(bool connected) {
  if (!awaitingAnswer || !Owner()) return false;
  return Owner()->OnConnectionChanged(connected);
}

// ---- Settings ----

bool CTQ7CommonUiNavigation::ReadBool(int32 id, bool fallback) {
  // The fallback is returned when there is no controller, no settings, or no such value; v is
  // trusted only after GetBool() reports success.
  CNavInstructionsRenderer* c = Controller();
  CTQ7CommonUiSettings* settings = c ? c->GetSettings() : nullptr;
  bool v = fallback;
  if (!settings || !settings->GetBool(id, v)) return fallback;
  return v;
}

int32 CTQ7CommonUiNavigation::ReadInt(int32 id, int32 fallback) {
  CNavInstructionsRenderer* c = Controller();
  CTQ7CommonUiSettings* settings = c ? c->GetSettings() : nullptr;
  int32 v = fallback;
  if (!settings || !settings->GetInt(id, v)) return fallback;
  return v;
}

void CTQ7CommonUiNavigation::WriteBool(int32 id, bool value) {
  CNavInstructionsRenderer* c = Controller();
  // Without a controller or its settings the value is dropped without a report.
  if (CTQ7CommonUiSettings* settings = c ? c->GetSettings() : nullptr) settings->SetBool(id, value);
}

void CTQ7CommonUiNavigation::WriteInt(int32 id, int32 value) {
  CNavInstructionsRenderer* c = Controller();
  if (CTQ7CommonUiSettings* settings = c ? c->GetSettings() : nullptr) settings->SetInt(id, value);
}

void CTQ7CommonUiNavigation::UpdateBacklight(int32 reason) {
  CNavInstructionsRenderer* c = Controller();
  if (CTQ7CommonUiSettings* settings = c ? c->GetSettings() : nullptr) settings->UpdateBacklight(reason, -1);
}

// The two values change together. OnPositionAvailability() tells a busy mode 1 from an idle one by
// operationBusy.
void CTQ7CommonUiNavigation::SetViewMode(int32 mode, bool busy) {
  viewMode = mode;
  operationBusy = busy;
}

// The object stays the control's own, and the pointer can be null, as the starts below test for.
const IRoutePreferences* CTQ7CommonUiNavigation::GetRoutePreferences() const { return routePreferences; }

bool CTQ7CommonUiNavigation::IsValidPosition(double latitude, double longitude) {
  // The limits themselves are valid. A value that is not a number fails every comparison and so
  // counts as invalid.
  return latitude >= -90.0 && latitude <= 90.0 && longitude >= -180.0 && longitude <= 180.0;
}

// ---- Requests ----

void CTQ7CommonUiNavigation::StartRouting(bool directToGuidance, bool offerSingleRoute) {
  if (!Controller()) return;
  // A new request may put the disclaimer question again when it has not been accepted yet.
  questionAnswered = false;
  if (directToGuidance) {
    // False sends a calculation with one result straight on to guidance, as OnRoutingComplete()
    // does; true offers that one route for a look first.
    singleRouteShown = false;
    RequestNavigation(true);
    return;
  }
  singleRouteShown = offerSingleRoute;
  RequestRouting();
}

// Opens a request: the timer starts, but OnTimer() does nothing until the checks have set proceed.
// It has to run before any stop or check of the same request.
void CTQ7CommonUiNavigation::BeginRequest(int32 action) {
  // Kept so that RestorePendingAction() can go back to it when the user declines.
  previousPendingAction = pendingAction;
  pendingAction = action;
  // Makes OnStopAnswer() go on to the checks after the stop instead of settling into the idle
  // state.
  stopPending = true;
  proceed = false;
  requestInterval = kRequestIntervalMs;
  timer.Start(kRequestIntervalMs, 0, 0);
}

void CTQ7CommonUiNavigation::CancelRequest() {
  reenterSimulation = false;
  pendingAction = previousPendingAction = kActionNone;
  stopPending = proceed = false;
  timer.Stop();
}

// Undoes the last BeginRequest(): an earlier request becomes pending again and its timer runs on,
// while without one everything is cancelled. The kept action is used up, so a second call cancels.
void CTQ7CommonUiNavigation::RestorePendingAction() {
  if (previousPendingAction == kActionNone) {
    CancelRequest();
    return;
  }
  pendingAction = previousPendingAction;
  previousPendingAction = kActionNone;
}

void CTQ7CommonUiNavigation::RequestNavigation(bool ask) {
  if (!initialized) return;
  // Comes before the stop, since a stop without a question is answered inside the call:
  // OnStopAnswer() then already reads pendingAction and stopPending and continues with
  // CheckDisclaimer().
  BeginRequest(kActionNavigation);
  // A running calculation is stopped without asking, whatever ask says; the question is for
  // simulation and guidance. With nothing running the checks begin at once.
  if (IsRouting(true)) {
    StopRouting(false, false);
  } else if (IsSimulating(true)) {
    StopSimulation(ask);
  } else if (!IsNavigating(true)) {
    CheckDisclaimer();
  } else {
    StopNavigation(ask);
  }
}

void CTQ7CommonUiNavigation::RequestSimulation(bool ask) {
  if (!initialized) return;
  // The camera goes back to the simulation's kept view (the map may have
  // been moved since).
  if (Controller() && Controller()->GetSettings()) RestoreSimulationView(false);
  // From here the steps are those of RequestNavigation(), with the simulation as the pending
  // action.
  BeginRequest(kActionSimulation);
  if (IsRouting(true)) {
    StopRouting(false, false);
  } else if (IsSimulating(true)) {
    StopSimulation(ask);
  } else if (!IsNavigating(true)) {
    CheckDisclaimer();
  } else {
    StopNavigation(ask);
  }
}

void CTQ7CommonUiNavigation::RequestRouting() {
  if (!initialized || !routingService) {
    TQ7_LOG(TQ7_LOG_ERROR, "CTQ7CommonUiNavigation::RequestRouting() - not initialized!");
    return;
  }
  if (IsRouting(true)) {
    // A calculation still in progress is not interrupted: the new request is refused with an error
    // and no pending action changes.
    if (routingProgressListener.inProgress) {
      ShowError(-10, kRoutingFailedString);
      return;
    }
    BeginRequest(kActionRouting);
    StopRouting(false, false);
    return;
  }
  BeginRequest(kActionRouting);
  if (IsSimulating(true)) {
    // After an edit of the route the running simulation is stopped without a question, and
    // guidance below likewise.
    StopSimulation(!routeEdited);
  } else if (!IsNavigating(true)) {
    CheckDisclaimer();
  } else {
    StopNavigation(!routeEdited);
  }
}

void CTQ7CommonUiNavigation::StartSimulation() {
  if (!initialized) return;
  // The service states are read once, and the question, its kind and the kept mark below all rest
  // on the same values.
  const bool simulating = IsSimulating(true);
  const bool navigating = IsNavigating(true);
  // Asks first when guidance runs, or when a simulation runs with no stop under way. With neither
  // running, or with a simulation whose stop is already pending, it goes straight on to the zoom.
  if ((simulating && (navigating || !stopPending)) || (!simulating && navigating)) {
    // Notes that guidance was given up for the simulation; ReturnToGuidance() works only with this
    // mark.
    if (!simulating) guidanceBeforeSimulation = true;
    previousPendingAction = pendingAction;
    pendingAction = kActionSimulation;
    // Makes OnTimer() call this method again after the stop instead of StartSimulationReal(), so
    // the zoom to the route's start is not left out.
    reenterSimulation = true;
    stopPending = true;
    proceed = false;
    requestInterval = kRequestIntervalMs;
    timer.Start(kRequestIntervalMs, 0, 0);
    // 2 asks about guidance and 1 about a simulation, the numbers StopNavigation() and
    // StopSimulation() use.
    const int32 kind = navigating && !simulating ? 2 : 1;
    if (m_questions) m_questions->AskToStop(kind, &shouldStopConfirmation);
    if (kind == 2)
      TQ7_LOG(TQ7_LOG_INFO, "StopNavigation::ShouldStop(ENavigation) - notification sent!");
    else
      TQ7_LOG(TQ7_LOG_INFO, "StopSimulation::ShouldStop(ESimulation) - notification sent!");
    return;
  }
  // A free view is ended before the zoom, which moves the same camera.
  if (CMapController* mc = SceneMapController())
    if (mc->IsFreeViewMode()) mc->EndFreeView();
  ClearSimulationView();
  UpdateBacklight(3);
  // The map flies to the route's start first; the zoom's end requests the
  // simulation (at once when the map cannot animate).
  StartSimulationZoom(false);
}

void CTQ7CommonUiNavigation::StartNavigation() { RequestNavigation(true); }

void CTQ7CommonUiNavigation::ReturnToGuidance() {
  if (!guidanceBeforeSimulation || !IsSimulating(true)) return;
  // The route is taken from the simulation before the request is made: the request stops the
  // simulation without a question, within the call, and that empties the route list.
  ClearRouteSwitch(false);
  RebuildRoutes();
  RequestNavigation(false);
}

// Guidance follows the route the simulation drove: the stop of the
// simulation empties the route list, so the route is held for the start.
void CTQ7CommonUiNavigation::RebuildRoutes() {
  // A route kept by an earlier call is dropped first, so a failed query leaves none.
  // StartNavigationReal() uses up the new one.
  returnRoute.reset();
  if (!simulationService || !IsSimulating(true)) return;
  auto simulated = std::make_unique<tq7ApiImpl::CRouteImpl>();
  if (simulationService->GetSimulatedRoute(*simulated) == 0) returnRoute = std::move(simulated);
}

void CTQ7CommonUiNavigation::StartGuidanceOnRoute() {
  // A simulation's start zoom still running would start the simulation
  // again when it ends.
  StopSimulationZoom();
  // Without a simulation guidance starts directly. During one, a route switch is handled first;
  // otherwise the simulated route is kept and guidance restarts on it.
  if (!IsSimulating(false)) {
    StartGuidance();
    return;
  }
  if (CheckRouteSwitch()) {
    SwitchRoute();
    return;
  }
  ClearRouteSwitch(false);
  RebuildRoutes();
  RestartGuidance();
}

void CTQ7CommonUiNavigation::StopCurrent(bool ask) {
  // Stops the first operation found, in this order. A calculation is stopped without asking and
  // without clearing the route list.
  if (IsRouting(true))
    StopRouting(false, false);
  else if (IsSimulating(true))
    StopSimulation(ask);
  else if (IsNavigating(true))
    StopNavigation(ask);
}

bool CTQ7CommonUiNavigation::SetSimulationSpeed(int32 factor) {
  // True needs both the service and its result 0; without the service nothing is set.
  return simulationService && simulationService->SetSimulationSpeedFactor(factor) == 0;
}

// Stops the running operation and schedules the same one again, with no question and no disclaimer
// check. With nothing running it does nothing.
void CTQ7CommonUiNavigation::Restart() {
  if (navigationService && navigationService->IsNavigationActive()) {
    // Raised around the stop, so that an error reported meanwhile is not taken for the end of the
    // run.
    restarting = true;
    // Makes OnTimer() read the driving mode from the settings again, which lets a changed setting
    // take effect with the restart.
    reloadRouteType = true;
    navigationService->StopNavigation();
    restarting = false;
    previousPendingAction = pendingAction;
    pendingAction = kActionNavigation;
    stopPending = true;
  } else if (simulationService && simulationService->IsSimulationActive()) {
    restarting = true;
    reloadRouteType = true;
    simulationService->StopSimulation();
    restarting = false;
    previousPendingAction = pendingAction;
    pendingAction = kActionSimulation;
    stopPending = true;
  } else {
    return;
  }
  // Route types 0 and 1 go on at the next tick, and so does -1, for which the setting is read
  // there. Type 2 waits for a choice.
  proceed = routeType < 2;
  requestInterval = kRestartIntervalMs;
  timer.Start(kRestartIntervalMs, 0, 0);
}

// ---- The stop question ----

void CTQ7CommonUiNavigation::AskToStop(int32 kind, bool ask, const char* sentLog, const char* unaskedLog) {
  // Without a question the stop counts as answered with yes: all of OnStopAnswer() has then run by
  // the time this returns. With one, the answer comes through the confirmation object.
  if (ask && m_questions) {
    m_questions->AskToStop(kind, &shouldStopConfirmation);
    TQ7_LOG(TQ7_LOG_INFO, "%s", sentLog);
    return;
  }
  TQ7_LOG(TQ7_LOG_INFO, "%s", unaskedLog);
  shouldStopConfirmation.OnConfirmation(1);
}

void CTQ7CommonUiNavigation::StopRouting(bool ask, bool clearRoutes) {
  // Set before AskToStop(), which may use the value within the call.
  shouldStopConfirmation.clearRoutesOnStop = clearRoutes;
  AskToStop(0, ask, "StopSimulation::ShouldStop(ERouting) - notification sent!",
            "StopNavigation::ShouldStop(ERouting) - no confirmation is required!");
}

void CTQ7CommonUiNavigation::StopSimulation(bool ask) {
  AskToStop(1, ask, "StopSimulation::ShouldStop(ESimulation) - notification sent!",
            "StopNavigation::ShouldStop(ENavigation) - no confirmation is required!");
}

void CTQ7CommonUiNavigation::StopNavigation(bool ask) {
  AskToStop(2, ask, "StopNavigation::ShouldStop(ENavigation) - notification sent!",
            "StopNavigation::ShouldStop(ENavigation) - no confirmation is required!");
}

// Answer 0 withdraws the request and lets the running operation continue; answer 1 stops it and
// moves on to the pending request; other values change nothing.
void CTQ7CommonUiNavigation::OnStopAnswer(int32 answer, bool clearRoutes) {
  if (!navigationService) TQ7_LOG(TQ7_LOG_ERROR, "commonNavigation_->navigation_");
  if (!simulationService) TQ7_LOG(TQ7_LOG_ERROR, "commonNavigation_->simulation_");
  if (answer == 0) {
    questionAnswered = true;
    // Guidance goes on: no simulation takes its place.
    if (IsNavigating(true)) guidanceBeforeSimulation = false;
    RestorePendingAction();
    const tq7ApiImpl::CRouteImpl* r = CurrentRoute();
    // vehicleRoute is taken from the route that remains, because the withdrawn request may have
    // been for another kind: car type 2 makes it false.
    if (r) vehicleRoute = r->GetCarType() != 2;
    return;
  }
  if (answer != 1) return;
  TQ7_LOG(TQ7_LOG_INFO, "~~~ON STOP");
  // Remembers that a connection question was given up, so a pending guidance request below is not
  // mistaken for one with nothing to stop.
  bool abandoned = false;
  if (dataConnectionConfirmation.awaitingAnswer) {
    TQ7_LOG(TQ7_LOG_INFO, "~~~ON STOP - reset confirmation listener");
    dataConnectionConfirmation.forRouting = false;
    dataConnectionConfirmation.awaitingAnswer = false;
    abandoned = true;
  }
  // A stopped simulation's vehicle is followed again.
  if (simulationService && simulationService->IsSimulationActive()) FollowVehicle(true);
  if (routingService) routingService->CancelRouteCalculation(&routingProgressListener);
  bool stopped = false;
  // One answer ends one operation: the calculation comes first, then guidance, then the
  // simulation.
  if (routingActive || routingProgressListener.inProgress) {
    // With showProgress off, a completion that still arrives takes the short way out of
    // OnRoutingComplete() and draws no routes.
    routingProgressListener.showProgress = false;
    routingActive = false;
    routingProgressListener.inProgress = false;
    // Keeps a single result from starting guidance by itself after the stop.
    singleRouteShown = true;
    if (clearRoutes && routes) {
      routes->Clear();
      currentRouteIndex = 0;
      routesShown = false;
    }
    stopped = true;
    OnStopped(kActionRouting);
  } else if ((navigationService && navigationService->IsNavigationActive()) || guidanceFailed) {
    // Guidance that lost its connection counts as running in the test above even when the service
    // has stopped. The mark is cleared here because OnStopped() would otherwise keep the routes.
    guidanceFailed = false;
    if (navigationService) navigationService->StopNavigation();
    stopped = true;
    // OnStopped() clears navigationStarted. If the stop of the service has already led there, the
    // end is not handled a second time; the simulation below follows the same rule.
    if (navigationStarted) OnStopped(kActionNavigation);
  } else if (simulationService && simulationService->IsSimulationActive()) {
    // Whatever follows, the simulation that took guidance's place ends.
    guidanceBeforeSimulation = false;
    simulationService->StopSimulation();
    stopped = true;
    if (simulationStarted) OnStopped(kActionSimulation);
  }
  // A guidance request whose stop found nothing to end is cancelled, not started. CancelRequest()
  // clears stopPending, so the test below then takes the idle branch.
  if (resetRequested || (!stopped && !abandoned && stopPending && pendingAction == kActionNavigation))
    CancelRequest();
  resetRequested = false;
  // With a request pending the display stays busy and its checks begin; otherwise the map follows
  // the vehicle again and the mode goes back to 0.
  if (stopPending) {
    SetViewMode(1, true);
    CheckDisclaimer();
  } else {
    FollowVehicle(true);
    SetViewMode(0, false);
  }
  NotifyOperationStatus();
}

// ---- Checks before a start ----

void CTQ7CommonUiNavigation::CheckDisclaimer() {
  // First check of a request. The question is put when it is not accepted, not yet asked in this
  // run and not already answered; in the other cases the request passes on to the route type.
  const bool accepted = ReadBool(kNaviDisclaimerAccepted, false);
  if (!questionAnswered && !accepted && !disclaimerAsked && m_questions) {
    TQ7_LOG(TQ7_LOG_INFO, "CheckDisclaimer::AcceptNavigationDisclaimer - notification sent!");
    // Set before the question is put, so that a second request does not open it again while the
    // first is unanswered. OnStopped() clears it after a run.
    disclaimerAsked = true;
    m_questions->AskDisclaimer(&acceptDisclaimerConfirmation);
    return;
  }
  TQ7_LOG(TQ7_LOG_INFO, "CheckDisclaimer::AcceptNavigationDisclaimer - already accepted!");
  TQ7_LOG(TQ7_LOG_INFO, "CAcceptDisclaimerConfirmation::OnConfirmation(%d) - replied!", 1);
  // With nobody to ask (no screens) the request goes on, but no acceptance
  // is recorded that the user never gave.
  if (m_questions || accepted) WriteBool(kNaviDisclaimerAccepted, true);
  disclaimerAsked = true;
  CheckRouteType();
}

void CTQ7CommonUiNavigation::OnDisclaimerAnswer(int32 answer) {
  // A refusal withdraws the request and resets the control. Acceptance is stored first and the
  // request then continues with the route type.
  if (answer == 0) {
    questionAnswered = true;
    // Guidance goes on: no simulation takes its place.
    if (IsNavigating(true)) guidanceBeforeSimulation = false;
    RestorePendingAction();
    Reset();
    SetViewMode(0, false);
  } else if (answer == 1) {
    WriteBool(kNaviDisclaimerAccepted, true);
    CheckRouteType();
  }
}

void CTQ7CommonUiNavigation::CheckRouteType() {
  // 2 means undecided and opens the driving-mode screen. A type of 0 or 1 set earlier wins, and -1
  // takes the setting: with a setting of 1 the route becomes the shortest one.
  int32 type = 2;
  if (routeType == 0 || routeType == 1)
    type = routeType;
  else if (routeType == -1)
    type = ReadInt(kDrivingMode, 2);
  // Any other stored number, such as 7, is treated as undecided.
  if (type != 0 && type != 1) type = 2;
  // A route that is not for a vehicle has no choice of type, so the screen is skipped.
  if (!vehicleRoute) type = 0;
  if (type == 2) {
    // The request waits here: proceed stays false, and the timer's ticks pass without effect,
    // until a type is set.
    if (m_questions) m_questions->OpenDrivingModeScreen();
    return;
  }
  TQ7_LOG(TQ7_LOG_INFO, "CheckRouteType::NavigationRouteType - used from settings!");
  SetRouteType(type == 1);
  ContinueAfterVoices();
}

bool CTQ7CommonUiNavigation::HasPositionForRequest() {
  // Guidance asks the navigation system for its present state; the other requests rely on the last
  // value given to OnPositionAvailability().
  if (pendingAction == kActionNavigation) {
    CSceneMgr* scene = CStaticData::GetSceneMgr();
    return scene && scene->GetNavigationSys().HasUsablePosition();
  }
  return positionAvailable;
}

void CTQ7CommonUiNavigation::SetRouteType(bool shortest) {
  // questionAnswered goes with the type, so the disclaimer is not asked again within this request.
  routeType = shortest ? 1 : 0;
  questionAnswered = true;
  // Requests other than guidance are released without a look at the position when their action is
  // above kActionSimulation or when two or more waypoints are set.
  if (pendingAction != kActionNavigation && (pendingAction > kActionSimulation || waypoints.GetCount() > 1)) {
    if (routeType == 0 || routeType == 1) proceed = true;
    return;
  }
  // A missing position brings the prompt only while guidance is running; the request is released
  // by the next line all the same.
  if (!HasPositionForRequest() && IsNavigating(false)) PromptForPosition(0);
  if (routeType < 2) proceed = true;
}

void CTQ7CommonUiNavigation::ContinueAfterVoices() {
  if (IsNavigating(false) || IsSimulating(false))
    TQ7_LOG(TQ7_LOG_INFO, "CVoicesNeededConfirmation::OnConfirmation(%d) - replied!", 0);
  // Runs after the type is set as well as after the question about voices, so the voices are
  // refreshed on both ways.
  if (m_questions) m_questions->RefreshVoices();
  // A calculation with at most one waypoint has to start from the present position; with two or
  // more the first can serve as the start.
  const bool needsPosition =
      pendingAction == kActionNavigation || (pendingAction == kActionRouting && waypoints.GetCount() <= 1);
  if (needsPosition && !HasPositionForRequest() && IsNavigating(false)) {
    PromptForPosition(0);
    // The return leaves the view mode as PromptForPosition() set it, instead of making it busy
    // below.
    return;
  }
  SetViewMode(1, true);
}

// ---- The timer tick ----

void CTQ7CommonUiNavigation::OnTimer() {
  // Ticks go by without effect until a check has released the request; stopping the timer below
  // makes each release count once.
  if (!proceed) return;
  if (reloadRouteType) {
    // A setting other than 0 or 1 leaves the route type as it was.
    const int32 mode = ReadInt(kDrivingMode, 2);
    if (mode == 1) routeType = 1;
    if (mode == 0) routeType = 0;
  }
  // Comes after the route type is settled, which it copies, and before the start, which uses the
  // preferences.
  UpdatePreferencesFromSettings();
  stopPending = false;
  proceed = false;
  const int32 action = pendingAction;
  if (action == kActionNavigation) {
    StartNavigationReal();
  } else if (action == kActionSimulation) {
    if (reenterSimulation) {
      // The request is cleared and the timer stopped before StartSimulation() is called, because
      // that may open a request and start the timer itself; clearing afterwards would cancel it.
      reenterSimulation = false;
      pendingAction = previousPendingAction = kActionNone;
      timer.Stop();
      StartSimulation();
      return;
    }
    StartSimulationReal();
  } else if (action == kActionRouting) {
    StartRoutingReal();
  }
  reenterSimulation = false;
  pendingAction = previousPendingAction = kActionNone;
  timer.Stop();
}

void CTQ7CommonUiNavigation::UpdatePreferencesFromSettings() {
  if (!routePreferences) return;
  // useTraffic is the value SelectOptions() found last; the start that follows decides it anew.
  routePreferences->SetUseTraffic(useTraffic);
  // A type of -1, not chosen yet, leaves the driving mode in the preferences unchanged.
  if (routeType >= 0) routePreferences->SetDrivingMode(routeType);
  routePreferences->SetAvoidMotorways(ReadBool(kAvoidMotorways, false));
  routePreferences->SetAvoidTollRoads(ReadBool(kAvoidTollRoads, false));
  routePreferences->SetAvoidFerries(ReadBool(kAvoidFerries, false));
}

// The routing mode before the selection (written back after the start).
int32 CTQ7CommonUiNavigation::SelectOptions() {
  // Sets driving mode and traffic for one start. The caller must write the returned mode back
  // after the service call, or the change made for a route without a vehicle would stay in the
  // preferences.
  if (!routePreferences) return 0;
  const int32 remembered = routePreferences->GetDrivingMode();
  if (!vehicleRoute) {
    routePreferences->SetDrivingMode(1);
    useTraffic = false;
  } else if (remembered == 1) {
    useTraffic = false;
  } else {
    tq7CommonUi::CTQ7NavLayoutMgr* layout = CommonLayout();
    // Traffic is used only for a vehicle route whose mode is not 1; there the layout decides, and
    // without a layout the answer is yes.
    useTraffic = layout ? layout->UseTrafficForRouting() : true;
  }
  routePreferences->SetUseTraffic(useTraffic);
  return remembered;
}

bool CTQ7CommonUiNavigation::BuildWaypointList(tq7ApiImpl::CLandmarkListImpl& out) {
  return waypoints.FillWaypointList(out);
}

// Without screens the error is dropped silently. With a missing text the code is still passed on,
// together with an empty string.
void CTQ7CommonUiNavigation::ShowError(int32 code, int32 stringId) {
  if (!m_questions) return;
  const wchar* text = GetUiString(stringId);
  m_questions->DisplayMessage(code, tq7PWString(text ? text : u""));
}

void CTQ7CommonUiNavigation::StartRoutingReal() {
  if (!routingService || !routes || !routePreferences) return;
  // The mute setting holds again for the prompts of the new route (a volume
  // changed elsewhere meanwhile does not unmute them).
  if (CNavInstructionsRenderer* controller = Controller()) controller->SetMute(ReadBool(kMute, false));
  routingProgressListener.overview = false;
  // The old drawing and the old list go together, so the map does not show routes that can no
  // longer be selected.
  ClearRouteLayer();
  routes->Clear();
  currentRouteIndex = 0;
  routesShown = false;
  // Marks a calculation the user sees: OnRoutingComplete() then draws the routes and reports
  // errors.
  routingProgressListener.showProgress = true;
  // Changes the driving mode for this calculation; both ways out below write remembered back.
  const int32 remembered = SelectOptions();
  DropBetterRoute();
  tq7ApiImpl::CLandmarkListImpl list;
  BuildWaypointList(list);
  bool valid = false;
  // No last position at all counts the same as one with coordinates out of range.
  if (const IPosition* p = GetLastKnownPosition()) {
    const ICoordinates& c = p->GetQualifiedCoordinates().GetCoordinates();
    valid = IsValidPosition(c.GetLatitude(), c.GetLongitude());
  }
  routeDefinition.Waypoints().Assign(list);
  // Two waypoints are enough without a position, and one waypoint is enough with it. One waypoint
  // and no position ends here with -19 before the service is called.
  if (!valid && list.Count() < 2) {
    routePreferences->SetDrivingMode(remembered);
    StoreRouteDefinition();
    SetViewMode(0, false);
    ShowError(-19, kNoPositionString);
    return;
  }
  // Set before the call, so that a report made during it finds the calculation active; a failure
  // takes it back.
  routingActive = true;
  const int32 r = routingService->CalculateRoute(*routes, list, *routePreferences, &routingProgressListener, 1);
  routePreferences->SetDrivingMode(remembered);
  StoreRouteDefinition();
  if (r != 0) {
    routingActive = false;
    OnStopped(kActionRouting);
    TQ7_LOG(TQ7_LOG_ERROR, "CTQ7CommonUiNavigation::StartRoutingReal error=%d", r);
    SetViewMode(0, false);
    // A connection code puts the question that can repeat the calculation later. -19 and -20 have
    // texts of their own, and the rest share the general one.
    if (IsDataConnectionError(r))
      OnDataConnectionRequired(true);
    else
      ShowError(r, r == -19 ? kNoPositionRoutingString : r == -20 ? kNoRouteString : kRoutingFailedString);
    return;
  }
  // Set once the service has accepted the calculation. While it holds, RequestRouting() refuses
  // another one.
  routingProgressListener.inProgress = true;
  if (m_questions) m_questions->RefreshMenu();
  NotifyOperationStatus();
}

// The better route the user took for the restarted operation, else the
// current route of the list.
bool CTQ7CommonUiNavigation::GetSelectedRoute(tq7ApiImpl::CRouteImpl& out) {
  tq7CommonUi::CTQ7NavLayoutMgr* layout = CommonLayout();
  // An offer counts only after the user has taken it; one that is merely shown is passed over for
  // the current route.
  if (layout && layout->HasAcceptedBetterRoute() && GetBetterRoute(&out, nullptr)) return true;
  const tq7ApiImpl::CRouteImpl* r = CurrentRoute();
  if (!r) return false;
  // A copy, since the callers empty the route list before they start along the route.
  out.Assign(*r);
  return true;
}

void CTQ7CommonUiNavigation::StartSimulationReal() {
  if (!simulationService || !routes || !routePreferences) return;
  tq7ApiImpl::CRouteImpl selected;
  // False means that there is no route, and the service has to calculate one from the waypoints.
  startedFromRoute = GetSelectedRoute(selected);
  // Must follow GetSelectedRoute(), which may have taken the route from the offer deleted here.
  DropBetterRoute();
  simulationProgressListener.overview = false;
  navigationProgressListener.overview = false;
  // Marks a start that was asked for, which OnGuidanceProgressComplete() tells from a restart.
  simulationProgressListener.refresh = true;
  // The list shrinks to the route about to be driven: after a choice among three it holds one, at
  // index 0.
  routes->Clear();
  currentRouteIndex = 0;
  if (startedFromRoute) routes->Add(selected);
  ShowRoutes();
  const int32 remembered = SelectOptions();
  tq7ApiImpl::CLandmarkListImpl list;
  BuildWaypointList(list);
  simulationService->SetSimulationSpeedFactor(ReadInt(kSimulationSpeed, 1));
  int r;
  if (startedFromRoute)
    r = simulationService->StartSimulation(selected, &simulationServiceListener, &simulationProgressListener, true);
  else
    r = simulationService->StartSimulation(list, *routePreferences, &simulationServiceListener,
                                           &simulationProgressListener);
  // Written back before the result is looked at, so it holds for a failed start too.
  routePreferences->SetDrivingMode(remembered);
  if (r != 0) {
    // Undoes what was prepared. The list is emptied below once more, because OnStopped() leaves it
    // alone while guidanceFailed is set.
    OnStopped(kActionSimulation);
    reloadRouteType = false;
    routeChoiceAllowed = true;
    routes->Clear();
    currentRouteIndex = 0;
    routesShown = false;
    ShowError(r, kRoutingFailedString);
    return;
  }
  simulationStarted = true;
  // With a route in hand the destinations are known now; a start from waypoints gets them in
  // OnGuidanceProgressComplete().
  if (startedFromRoute) RefreshDestinationList();
  if (m_questions) m_questions->RefreshMenu();
  NotifyOperationStatus();
  // A simulation along a route the service has already gives no progress
  // reports: its start completes here.
  if (startedFromRoute) CompleteRouteStart(kActionSimulation);
}

void CTQ7CommonUiNavigation::StartNavigationReal() {
  if (!navigationService || !routes || !routePreferences) return;
  // Back from a simulation: guidance takes the route it drove.
  if (returnRoute) {
    // The kept route is added only if the list has no current one, and GetSelectedRoute() then
    // finds it there.
    if (!CurrentRoute()) {
      routes->Add(*returnRoute);
      currentRouteIndex = routes->Count() - 1;
    }
    returnRoute.reset();
  }
  tq7ApiImpl::CRouteImpl selected;
  startedFromRoute = GetSelectedRoute(selected);
  DropBetterRoute();
  simulationProgressListener.overview = false;
  navigationProgressListener.overview = false;
  // Cleared before the service is called, so that a value found after a failed start comes from
  // this start.
  guidanceFailed = false;
  navigationProgressListener.refresh = true;
  routes->Clear();
  currentRouteIndex = 0;
  if (startedFromRoute) routes->Add(selected);
  // The guided route in the selected route's colours.
  ShowRoutes();
  const int32 remembered = SelectOptions();
  int r;
  if (startedFromRoute) {
    r = navigationService->StartNavigation(selected, nullptr, &navigationServiceListener,
                                           &navigationProgressListener, true);
  } else {
    tq7ApiImpl::CLandmarkListImpl list;
    BuildWaypointList(list);
    r = navigationService->StartNavigation(list, *routePreferences, nullptr, &navigationServiceListener,
                                           &navigationProgressListener);
  }
  routePreferences->SetDrivingMode(remembered);
  if (r != 0) {
    OnStopped(kActionNavigation);
    // If the connection was lost during the start, the list stays for the attempt that
    // OnConnectionChanged() makes.
    if (!guidanceFailed) {
      routes->Clear();
      currentRouteIndex = 0;
    }
    routesShown = false;
    SetViewMode(0, false);
    // A connection code leads to the question about the connection, other codes to an error
    // message.
    if (IsDataConnectionError(r)) {
      UpdateBacklight(3);
      OnDataConnectionRequired(false);
    } else {
      reloadRouteType = false;
      ShowError(r, kRoutingFailedString);
      if (r != -19) TellGuidanceEventListeners();  // (not for a missing position)
    }
    return;
  }
  // Tells OnStopAnswer() that a stop has to be followed by OnStopped().
  navigationStarted = true;
  // A route handed over starts at once: its destinations are known now.
  if (startedFromRoute) RefreshDestinationList();
  if (ReadInt(kNightColors, 0) == 2) WriteInt(kNightColors, 2);
  UpdateBacklight(3);
  if (m_questions) m_questions->RefreshMenu();
  NotifyOperationStatus();
  // Guidance along a route the service has already gives no progress
  // reports: its start completes here.
  if (startedFromRoute) CompleteRouteStart(kActionNavigation);
}

void CTQ7CommonUiNavigation::CompleteRouteStart(int32 kind) {
  GuidanceProgressListener& l = kind == kActionSimulation
                                    ? static_cast<GuidanceProgressListener&>(simulationProgressListener)
                                    : static_cast<GuidanceProgressListener&>(navigationProgressListener);
  // The same pair of reports, in the same order, that a service sends for a calculated run, so
  // both kinds of start pass through one place. Code 0 takes the successful way.
  l.NotifyStart(false);
  l.NotifyComplete(0, nullptr);
}

// ---- The routing listener ----

void CTQ7CommonUiNavigation::OnRoutingStarted() {
  routingActive = true;
  routingProgressListener.inProgress = true;
  // A calculation that was stopped or is not shown leaves the view mode alone.
  if (routingProgressListener.showProgress) SetViewMode(1, true);
  NotifyRouteDescription(kDescriptionUpdating);
  if (m_questions) m_questions->RefreshMenu();
}

void CTQ7CommonUiNavigation::OnRoutingComplete(int32 code) {
  if (!initialized) return;
  routingProgressListener.inProgress = false;
  // The short way for a calculation nobody watches: states are reset and listeners told, but no
  // route is drawn and no error shown, whatever the code.
  if (!routingProgressListener.showProgress) {
    routingProgressListener.overview = false;
    routingActive = false;
    SetViewMode(0, false);
    NotifyRouteDescription(kDescriptionUpdated);
    return;
  }
  // A failure leaves the pending action and the timer as they are; the successful way below clears
  // both.
  if (code != 0) {
    TQ7_LOG(TQ7_LOG_ERROR, "RoutingProgressListener::NotifyComplete %d", code);
    routingActive = false;
    if (IsDataConnectionError(code))
      OnDataConnectionRequired(true);
    else
      ShowError(code, kRoutingFailedString);
    SetViewMode(0, false);
    routingProgressListener.overview = false;
    NotifyOperationStatus();
    NotifyRouteDescription(kDescriptionUpdated);
    return;
  }
  const int32 count = routes ? routes->Count() : 0;
  routingActive = false;
  // The first route of the new list is the current one; ShowRoutes() and ShowCurrentRoute() below
  // depend on it.
  currentRouteIndex = 0;
  // Three routes are always offered. One route is offered only with singleRouteShown; without it
  // guidance follows below. An empty list does neither.
  const bool offer = count >= 2 || singleRouteShown;
  if (offer && count > 0) {
    ShowRoutes();
    // Offered for a choice: all of them in the view.
    if (!routingProgressListener.overview) FitRoutesIntoView();
    routesShown = true;
    if (CNavInstructionsRenderer* c = Controller()) c->EnterRouteChoiceMode();
  }
  TellGuidanceEventListeners();
  reloadRouteType = false;
  if (offer && routingProgressListener.overview)
    ShowRouteOverview();
  else
    SetViewMode(0, false);
  ShowCurrentRoute(true);
  reenterSimulation = false;
  // The calculation is complete, so nothing stays pending and no later tick starts anything.
  pendingAction = previousPendingAction = kActionNone;
  timer.Stop();
  if (m_questions) m_questions->RefreshMenu();
  ListenToRoutes();
  // A single result goes to guidance without a choice.
  if (count == 1 && !singleRouteShown) {
    // Raised so that the automatic start happens once for this result.
    singleRouteShown = true;
    // Delayed to a later call, so that the guidance request does not run inside the completion
    // report of the calculation.
    tq7PEmulTimer::CallLater(0, tq7std::bind(this, &CTQ7CommonUiNavigation::NavigateSingleRoute));
  }
  NotifyOperationStatus();
  NotifyRouteDescription(kDescriptionUpdated);
}

// No question is needed: false stops whatever may have started in between without asking.
void CTQ7CommonUiNavigation::NavigateSingleRoute() { RequestNavigation(false); }

// ---- The end of an operation ----

// The offered better route ends with every start, stop and failure of an
// operation; a route the user took stays for the restart that takes it.
void CTQ7CommonUiNavigation::DropBetterRoute() {
  tq7CommonUi::CTQ7NavLayoutMgr* layout = CommonLayout();
  // The layout takes its own part of the offer down as well; without one the stored route is
  // released directly.
  if (layout)
    layout->DropBetterRoute(false);
  else
    ReleaseBetterRoute();
}

// Common end of calculation, simulation and guidance. A calculation needs just the shared steps at
// both ends; a run also gives back the routes, brightness, view and messages.
void CTQ7CommonUiNavigation::OnStopped(int32 kind) {
  tq7CommonUi::CTQ7NavLayoutMgr* layout = CommonLayout();
  // A better route the user has taken must outlive this stop, because GetSelectedRoute() reads it
  // at the start that follows.
  if (!(layout && layout->HasAcceptedBetterRoute())) DropBetterRoute();
  // A simulation still reported as running without a stop request ends its
  // zoom with it.
  if (simulationService && simulationService->IsSimulationActive()) zoomingProgressListener.zoomInProgress = false;
  reloadRouteType = false;
  TellGuidanceEventListeners();
  if (kind == kActionRouting) {
    routingProgressListener.overview = false;
  } else {
    simulationProgressListener.overview = navigationProgressListener.overview = false;
    // The names belong to the finished run and are made again by the next one.
    destinationListMade = false;
    destinationNames.clear();
    destinationDetails.clear();
    // After a lost connection the routes and their drawing stay, so that guidance can be asked for
    // again along the same route.
    if (!guidanceFailed && routes) {
      routes->Clear();
      currentRouteIndex = 0;
      ClearRouteLayer();
      // Called with the list empty, so it blanks the route display.
      ShowCurrentRoute(true);
    }
    routesShown = false;
    // The battery reports end; after guidance the screen's own brightness
    // comes back.
    CNavInstructionsRenderer* c = Controller();
    if (tq7Api::ITQ7CommonUIListener* ui = c ? c->GetUiListener() : nullptr) ui->UnregisterBatteryStateListener();
    // -1 is passed in place of a level, the counterpart of the level set in OnGuidanceStarted().
    if (kind == kActionNavigation && c && c->GetHostListener()) c->GetHostListener()->SetScreenBrightness(-1, 4.0f);
    // The instruction layer leaves the guidance: without an augmented view
    // the navigation layout resets its mode and the map screen comes back.
    if (c) {
      // The instruction of the finished run is taken from the controller before the layout and the
      // style of the map are changed.
      c->SetNavigationInfo(nullptr);
      INavMapServices* services = c->MapServices();
      tq7Api::IMapService* main = services ? services->GetMainMapService() : nullptr;
      // With any map in the camera view the layout and style are left alone here; that view is
      // ended further down.
      if (main && !services->IsAnyMapServiceInARMode()) {
        if (layout) layout->ResetRequestedMode();
        if (c->GetStyleKind(main) != eDSKMap) c->SetDisplayStyleKind(eDSKMap, nullptr);
      }
    }
    // The backlight follows half a minute later unless an update came
    // first.
    screenDimmed = true;
    // If a new run completes its start within the delay, it clears screenDimmed, and the delayed
    // call then does nothing.
    tq7PEmulTimer::CallLater(kBacklightDelayMs, tq7std::bind(this, &CTQ7CommonUiNavigation::UpdateBacklightLater));
    noDataMessageShown = false;
    noDataMessageTime = -1;
    // Lets the next request put the disclaimer question again if it was not accepted.
    disclaimerAsked = false;
    if (kind == kActionSimulation) {
      simulationStarted = false;
      LeaveSimulationView();
      // The 3D view goes off with the run, but stays when guidance is to continue after a lost
      // connection.
      if (!guidanceFailed) WriteInt(k3DView, 0);
      simulationProgressListener.refresh = true;
    } else {
      navigationStarted = false;
      if (!guidanceFailed) {
        WriteInt(k3DView, 0);
        if (ReadInt(kNightColors, 0) == 2) WriteInt(kNightColors, 2);
      }
      navigationProgressListener.refresh = true;
    }
    // Messages stored with AddPendingMessage() wait for the end of a run and are shown here.
    ShowPendingMessages();
    ReselectGuidanceOverlay();
    // The camera view of the run ends with it, and the screen is drawn
    // again without the run.
    if (c && c->IsARViewOn() && CTQ7CommonUiAugRealController::HasInstance())
      CTQ7CommonUiAugRealController::GetInstance()->ExitARMode();
    if (c) c->RequestRedraw();
  }
  // Reached by all three kinds, like the menu and the notification below.
  if (tq7CommonUi::TQ7MapController* views = tq7CommonUi::TQ7MapController::Get()) views->SetDefaultViewMode(kind);
  if (m_questions) m_questions->RefreshMenu();
  NotifyOperationStatus();
}

void CTQ7CommonUiNavigation::UpdateBacklightLater() {
  // The mark shows that no start has come in between. Clearing it makes a second delayed call from
  // another stop pass without effect.
  if (!screenDimmed) return;
  screenDimmed = false;
  UpdateBacklight(4);
}

// ---- The data connection ----

void CTQ7CommonUiNavigation::OnDataConnectionRequired(bool forRouting) {
  if (!m_questions) return;
  // One question at a time: until it is settled, further failures are logged and change neither
  // the question nor what it was asked for.
  if (dataConnectionConfirmation.awaitingAnswer) {
    TQ7_LOG(TQ7_LOG_VERBOSE,
            "CTQ7CommonUiNavigation::OnDataConnectionRequired. Still expecting confirmation - notification not sent");
    return;
  }
  // Both are set before the question goes out, since the confirmation refuses answers and
  // connection changes while awaitingAnswer is false.
  dataConnectionConfirmation.forRouting = forRouting;
  dataConnectionConfirmation.awaitingAnswer = true;
  TQ7_LOG(TQ7_LOG_INFO, " ############### CTQ7CommonUiNavigation::OnDataConnectionRequired ###############");
  // False means that the question was not taken up. The state is reset so that the next failure
  // can ask again.
  if (!m_questions->OnNetworkConnectionNeeded(&dataConnectionConfirmation)) {
    dataConnectionConfirmation.awaitingAnswer = false;
    dataConnectionConfirmation.forRouting = false;
  }
}

void CTQ7CommonUiNavigation::OnDataConnectionAnswer(int32 answer) {
  (void)answer;
  // Whatever the answer, the display becomes idle and the operation is noted as pending.
  // awaitingAnswer stays on, so OnConnectionChanged() can still start it when the connection
  // returns.
  SetViewMode(0, false);
  if (m_questions) {
    const wchar* text = GetUiString(kNoDataText);
    m_questions->ShowMessageDialog(tq7PWString(text ? text : u""));
  }
  previousPendingAction = pendingAction;
  pendingAction = dataConnectionConfirmation.forRouting ? kActionRouting : kActionNavigation;
  stopPending = true;
}

bool CTQ7CommonUiNavigation::OnConnectionChanged(bool connected) {
  if (!connected) return true;
  // Read before the reset below, because it decides which request is made again.
  const bool forRouting = dataConnectionConfirmation.forRouting;
  // The request noted by the answer is dropped first; the one made below opens its own.
  CancelRequest();
  SetViewMode(1, true);
  dataConnectionConfirmation.forRouting = false;
  // Lowered before the new request: a stop made by that request would otherwise take the question
  // as still open and count it as given up.
  dataConnectionConfirmation.awaitingAnswer = false;
  if (forRouting)
    RequestRouting();
  else
    RequestNavigation(true);
  return true;
}

// ---- The position ----

void CTQ7CommonUiNavigation::PromptForPosition(int32 mode) {
  // With mode 0, a display in mode 1 and the sound on, just the mode is taken back; nothing is
  // spoken and no dialog opens.
  if (mode == 0 && viewMode == 1 && !ReadBool(kMute, false)) {
    SetViewMode(0, false);
    return;
  }
  CNavInstructionsRenderer* c = Controller();
  if (m_questions && c && c->GetAudioStatus() == 1) {
    const wchar* text = GetUiString(kNoPositionString);
    const int64 now = int64(tq7PEmulTimer::Now() / 1000);
    // Spoken at a requested start, the first time, or more than five minutes after the last
    // prompt. One spoken at 1000 ms is repeated after 301000 ms at the earliest, unless a
    // requested start comes first.
    if (text && *text &&
        (navigationProgressListener.refresh || lastPositionPrompt < 0 ||
         now - lastPositionPrompt > int64(kPositionPromptIntervalMs))) {
      // The time is noted only when the prompt was really spoken, so a refused one does not hold
      // back the next.
      if (m_questions->SpeakPrompt(tq7PWString(text))) lastPositionPrompt = now;
    }
  }
  CSceneMgr* scene = CStaticData::GetSceneMgr();
  // Both are required: a satellite fix and a position the navigation system can use. Missing
  // either, the location question may be put.
  const bool located =
      scene && scene->GetNavigationSys().HasGpsFix(false) && scene->GetNavigationSys().HasUsablePosition();
  if (m_questions && !located && ReadBool(kLocationAccess, false) && !m_questions->IsLocationDialogShown())
    m_questions->AskLocationServices(1, &locationServicesConfirmation);
  // The overview is kept open unless the caller asks for mode 1; any mode other than 0 counts as
  // busy.
  if (viewMode != kOverviewViewMode || mode == 1) SetViewMode(mode, mode != 0);
}

void CTQ7CommonUiNavigation::OnLocationServicesAnswer(int32 answer) {
  // Any answer but 1 leaves the settings closed, and the request is not affected.
  if (answer == 1 && m_questions) m_questions->OpenLocationSettings();
}

void CTQ7CommonUiNavigation::OnPositionAvailability(bool available) {
  positionAvailable = available;
  // Kept to find out at the end whether the prompt or the finish below changed the mode, as the
  // menu is refreshed just for that.
  const int32 before = viewMode;
  if (!available) {
    if (IsNavigating(false)) PromptForPosition(0);
  } else if (IsNavigating(true)) {
    // The report alone is not enough while guiding: the navigation system must also have a usable
    // position, otherwise the prompt comes as if there were none.
    CSceneMgr* scene = CStaticData::GetSceneMgr();
    if (!(scene && scene->GetNavigationSys().HasUsablePosition()))
      PromptForPosition(0);
    else if (viewMode == 1 && !operationBusy)
      ShowFinish();
  } else if (stopPending && routeType < 2 && routeType >= 0) {
    // Releases a request that still waits with its route type settled to 0 or 1; the next tick
    // starts it.
    proceed = true;
  }
  if (before != viewMode && m_questions) m_questions->RefreshMenu();
}

}  // namespace tq7Api
