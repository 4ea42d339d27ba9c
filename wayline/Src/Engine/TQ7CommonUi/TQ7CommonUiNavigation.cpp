/*
 * Brings the navigation control's services, route list and waypoints into being, takes them down
 * again, and answers the screens' questions about routes and running operations. Initialize has to
 * succeed before the services and the route list can be used; Teardown, which Release and the
 * destructor share, sets those pointers back to null, and the queries check for that. Waypoints
 * enter through SetRouteWaypoints or SetRoute, and StartGuidance and CalculateRoute then pass
 * control to StartRouting. The calculated alternatives sit in one list with a selected index, and
 * lookups through RouteAt turn a missing list or a bad index into null. Whether something is
 * running is worked out from the services, the listeners' flags and the waiting request together.
 */
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"

#include "Engine/ApiImpl/Routes.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/Landmarks/LandmarkStore.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/Managers/SceneMgr.h"
#include "Platform/Startup/StaticData.h"
#include "Engine/Navigation/NavigationSys.h"
#include "Engine/ApiImpl/Values/RoutePreferencesImpl.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiPositionService.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiRecentTrips.h"
#include "Engine/TQ7CommonUi/AugRealController.h"
#include "Engine/TQ7CommonUi/RouteLinkChecks.h"
#include "Engine/TQ7CommonUi/UILayoutRenderer.h"
#include "Platform/Files/FileUtils.h"
#include "Platform/Logger.h"
#include "Platform/System.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/stl_bind.h"
#include "SearchSys/inc/Routing/PRRouting.h"

namespace tq7Api {

// ---- Route definition ----

CRouteDefinition::CRouteDefinition()
    : m_pPreferences(new tq7ApiImpl::CRoutePreferencesImpl()), m_pWaypoints(new tq7ApiImpl::CLandmarkListImpl()) {}

CRouteDefinition::~CRouteDefinition() {
  delete m_pPreferences;
  delete m_pWaypoints;
}

// Only the description and the two flags go back to their initial values. Preferences, waypoints
// and timestamp keep what they hold, so a caller that reuses the record has to replace those
// itself.
void CRouteDefinition::Reset() {
  description.Empty();
  startGiven = false;
  secondFlag = true;
}

IRoutePreferences& CRouteDefinition::Preferences() { return *m_pPreferences; }
ILandmarkList& CRouteDefinition::Waypoints() { return *m_pWaypoints; }

// ---- Routing listener ----

void RoutingProgressListener::NotifyStart(bool offline) {
  (void)offline;
  // The flags change before the owner is told, so that IsRouting already answers true inside
  // OnRoutingStarted.
  inProgress = true;
  progress = 0;
  if (m_owner) m_owner->OnRoutingStarted();
}

void RoutingProgressListener::NotifyComplete(int code, const IString* message) {
  (void)message;
  // Cleared before the owner hears of the end: during OnRoutingComplete this listener no longer
  // makes IsRouting true, and only the control's own routingActive or a waiting request still can.
  inProgress = false;
  if (m_owner) m_owner->OnRoutingComplete(code);
}

// ---- Navigation control ----

CTQ7CommonUiNavigation::CTQ7CommonUiNavigation()
    : waypoints(IServicesManager::ServicesManager(true), this),
      routingProgressListener(this),
      simulationProgressListener(this),
      simulationServiceListener(this),
      navigationProgressListener(this),
      navigationServiceListener(this),
      zoomingProgressListener(this) {
  // The array's listeners are default-constructed with index 0 and no owner, so each gets its own
  // index and this object here.
  for (int32 i = 0; i < kMaxOfferedRoutes; ++i) {
    routeListeners[i].routeIndex = i;
    routeListeners[i].SetOwner(this);
  }
}

CTQ7CommonUiNavigation::~CTQ7CommonUiNavigation() {
  // A trim scheduled by ScheduleTrim is bound to this object and would run on a destroyed one if
  // it were left waiting.
  tq7PEmulTimer::CancelCalls(this);
  timer.RemoveObserver(this);
  // Teardown calls the virtual Controller(). From a destructor that call reaches this class's
  // version, not one overridden in a derived class.
  Teardown();
}

CNavInstructionsRenderer* CTQ7CommonUiNavigation::Controller() {
  return CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
}

bool CTQ7CommonUiNavigation::Initialize() {
  // A repeated call changes nothing. After Release the flag is false again and the whole sequence
  // runs anew.
  if (initialized) return true;
  servicesManager = IServicesManager::ServicesManager(true);
  if (!servicesManager) {
    TQ7_LOG(TQ7_LOG_ERROR, "CTQ7CommonUiNavigation::Initialize() - Invalid service manager!");
    return false;
  }
  commonUiManager = Controller();
  if (!commonUiManager) {
    TQ7_LOG(TQ7_LOG_ERROR, "CTQ7CommonUiNavigation::Initialize() - Invalid navigation instructions renderer!");
    return false;
  }
  initialized = true;
  // Release leaves the waypoints bound to no manager, and the manager found at construction may
  // differ from today's, so the binding is brought up to date before waypoints are used.
  if (waypoints.GetManager() != servicesManager) waypoints.Rebind(servicesManager);
  noDataMessageShown = false;
  noDataMessageTime = -1;
  // Only services still null are produced, and a failed production is turned into null. The
  // failures are not handled one by one: the joint check at the end of this method finds them and
  // undoes everything.
  if (!routingService && (servicesManager->Produce(routingService) != 0)) routingService = nullptr;
  if (!navigationService && commonUiManager->CreateNavigationService(navigationService) != 0)
    navigationService = nullptr;
  if (!simulationService && commonUiManager->CreateSimulationService(simulationService) != 0)
    simulationService = nullptr;
  if (!routePreferences) routePreferences = new tq7ApiImpl::CRoutePreferencesImpl();
  if (!routes) {
    routes = new tq7ApiImpl::CRouteListImpl();
  } else if (routes->Count() > 0) {
    routes->Clear();
  }
  currentRouteIndex = 0;
  if (CNavInstructionsRenderer* c = Controller()) c->SetRouteDisplayIndex(0);
  // Teardown stops the timer but leaves the observer registered. Removing before adding keeps a
  // single registration when the object is initialized a second time.
  timer.RemoveObserver(this);
  timer.AddObserver(this, 0);
  shouldStopConfirmation.SetOwner(this);
  locationServicesConfirmation.SetOwner(this);
  acceptDisclaimerConfirmation.SetOwner(this);
  voicesNeededConfirmation.SetOwner(this);
  dataConnectionConfirmation.SetOwner(this);
  // The engine's online state reaches the data-connection confirmation: a
  // request that waits for a connection is issued again once connected.
  if (CNavInstructionsRenderer* c = Controller()) {
    c->RemoveOnlineStatusListener(&dataConnectionConfirmation);
    c->AddOnlineStatusListener(&dataConnectionConfirmation);
  }
  // The initialized flag is already set at this point; Teardown clears it again along with
  // whatever was produced, so a failed start leaves the object ready for another attempt.
  if (!routingService || !routePreferences || !navigationService || !simulationService || !routes) {
    Teardown();
    TQ7_LOG(TQ7_LOG_ERROR, "CTQ7CommonUiNavigation::Initialize() - Memory!");
    return false;
  }
  ScheduleTrim(kFirstTrimMs);
  return initialized;
}

// Order matters here: the calculation is cancelled while its service still exists, and the route
// listeners are given back before the navigation service and the route list go. The routing
// service returns through the services manager, the other two release themselves. Pointers are
// nulled as they go, which lets the destructor run this again after Release.
void CTQ7CommonUiNavigation::Teardown() {
  initialized = false;
  if (CNavInstructionsRenderer* c = Controller()) c->RemoveOnlineStatusListener(&dataConnectionConfirmation);
  routingProgressListener.showProgress = false;
  if (routingService) {
    routingService->CancelRouteCalculation(&routingProgressListener);
    if (servicesManager) servicesManager->Release(routingService);
  }
  routingService = nullptr;
  StopListeningToRoutes();
  if (navigationService) navigationService->Release();
  navigationService = nullptr;
  if (simulationService) simulationService->Release();
  simulationService = nullptr;
  delete routes;
  routes = nullptr;
  ReleaseTrafficEvents();
  waypoints.Clear();
  delete routePreferences;
  routePreferences = nullptr;
  delete betterRoute;
  betterRoute = nullptr;
  routingActive = false;
  timer.Stop();
}

// Null while there is no controller, no settings store or no folder yet, so callers have to test
// the result.
tq7CommonUi::CRecentTripsFolder* CTQ7CommonUiNavigation::Trips() {
  CNavInstructionsRenderer* c = Controller();
  CTQ7CommonUiSettings* settings = c ? c->GetSettings() : nullptr;
  return settings ? settings->GetRoutesFolder() : nullptr;
}

void CTQ7CommonUiNavigation::Release() {
  tq7PEmulTimer::CancelCalls(this);
  Teardown();
  // The engine may go next: its waypoint list goes back now.
  waypoints.Rebind(nullptr);
}

// Ends running guidance and simulation only. The services stay produced until Release or the
// destructor.
void CTQ7CommonUiNavigation::Shutdown() {
  if (navigationService && navigationService->IsNavigationActive()) navigationService->StopNavigation();
  if (simulationService && simulationService->IsSimulationActive()) simulationService->StopSimulation();
}

// The oldest trips go while there are more than the limit; the trim runs
// again while it removes something.
void CTQ7CommonUiNavigation::ScheduleTrim(uint32 delayMs) {
  tq7PEmulTimer::CallLater(delayMs, tq7std::bind(this, &CTQ7CommonUiNavigation::TrimTrips));
}

void CTQ7CommonUiNavigation::TrimTrips() {
  // One trip goes per call, and the chain ends at the first call that removes nothing. With 53
  // trips stored and a limit of 50, trips go about 10, 15 and 20 seconds after Initialize; the
  // call at 25 seconds finds 50 and schedules no other.
  if (RemoveTheOldestTrip(1)) ScheduleTrim(kNextTrimMs);
}

int32 CTQ7CommonUiNavigation::SetRouteWaypoints(const IList<ILandmark>* list, bool vehicle) {
  if (!list) return 0;
  // The old waypoints go before the new list is read, so the list passed in must not be a view of
  // this manager's own waypoints.
  waypoints.Clear();
  routeType = -1;
  loadedTripIndex = -1;
  for (int32 i = 0; i < list->Count(); ++i)
    if (const ILandmark* l = list->GetAt(i)) waypoints.Insert(*l, -1);
  vehicleRoute = vehicle;
  if (routePreferences) routePreferences->SetCarType(vehicle ? 0 : 2);
  // Reset clears startGiven and sets secondFlag, so it has to come before the next line. For the
  // same reason SetRoute writes its own secondFlag only after this method has returned.
  routeDefinition.Reset();
  // More than one place means that the first is the departure. StartGuidance passes one landmark
  // and leaves the flag false; CalculateRoute passes two and gets it set.
  if (list->Count() > 1) routeDefinition.startGiven = true;
  routeEdited = false;
  return 1;
}

// Without merge the given route's waypoints replace the present ones. With merge the present route
// is extended by one destination, and the secondFlag argument is not used.
int32 CTQ7CommonUiNavigation::SetRoute(const IRoute* route, bool vehicle, bool merge, bool secondFlag) {
  if (!route) return 0;
  tq7ApiImpl::CLandmarkListImpl list;
  if (!merge) {
    if (!waypoints.GetRouteWaypoints(*route, list)) return 0;
    SetRouteWaypoints(&list, vehicle);
    routeDefinition.secondFlag = secondFlag;
    return 1;
  }
  // With merge: the current route's remaining waypoints while guidance runs,
  // then the given route's destination.
  const tq7ApiImpl::CRouteImpl* current = CurrentRoute();
  const bool guiding = IsNavigating(true) || IsSimulating(true);
  if (current && guiding) waypoints.GetRouteWaypoints(*current, list);
  // The list is empty when no current route is being guided or simulated. The waypoints then stay
  // as they are, and the result only tells whether the route was already marked as edited.
  if (list.Count() == 0) return routeEdited ? 1 : 0;
  waypoints.SetWaypoints(list);
  vehicleRoute = vehicle;
  if (routePreferences) routePreferences->SetCarType(vehicle ? 0 : 2);
  // During real guidance the vehicle has left the given start, so entry 0 is dropped; a simulation
  // keeps it. Waypoints A, B, C merged with a route ending at D become B, C, D under guidance and
  // A, B, C, D under simulation.
  if (routeDefinition.startGiven && IsNavigating(true) && waypoints.GetCount() > 0) {
    tq7ApiImpl::CLandmarkListImpl rest;
    waypoints.CopyTo(rest);
    rest.Remove(0);
    waypoints.SetWaypoints(rest);
  }
  tq7ApiImpl::CLandmarkListImpl given;
  // Of the given route only its last landmark is taken; its start and intermediate stops are
  // ignored.
  if (waypoints.GetRouteWaypoints(*route, given) && given.Count() > 0)
    waypoints.Insert(*given.GetAt(given.Count() - 1), -1);
  routeEdited = true;
  return 1;
}

void CTQ7CommonUiNavigation::NotifyOperationStatus() {
  for (IOperationStatusListener* l : operationStatusListeners) l->OnOperationStatusChanged();
}

// The running operation stops without a question; the stop's answer then
// cancels the waiting request too (it runs at once, so the flag goes again
// here and no later answer sees it).
void CTQ7CommonUiNavigation::Reset() {
  resetRequested = true;
  // Remembered before the list is emptied, because the display update and the closing notification
  // are due only if there was a route to remove.
  const bool hadRoute = routes && routes->Count() > 0;
  if (routes) routes->Clear();
  currentRouteIndex = 0;
  routesShown = false;
  // Runs with the list already empty, so CurrentRoute() is null and the controller is left
  // displaying no route.
  if (hadRoute) ShowCurrentRoute(true);
  if (initialized) StopCurrent(false);
  if (routingService && routingActive) routingService->CancelRouteCalculation(&routingProgressListener);
  routingActive = false;
  routingProgressListener.inProgress = false;
  markedItem = -1;
  ClearRouteLayer();
  disclaimerAsked = false;
  resetRequested = false;
  // Told last, when the route and the operation state are already cleared, so a listener that asks
  // HasRoute gets false.
  if (hadRoute) NotifyRouteDescription(kDescriptionRemoved);
}

int32 CTQ7CommonUiNavigation::ResetQuietly() {
  // The flag is up only while Reset runs, so it marks just the stops and notifications made inside
  // that call.
  quietReset = true;
  Reset();
  quietReset = false;
  return 0;
}

// Strict asks for a calculation that is really under way. Without strict, a calculation that still
// waits for another operation to stop counts as well. IsSimulating and IsNavigating use the flag
// in the same way.
bool CTQ7CommonUiNavigation::IsRouting(bool strict) {
  if (routingProgressListener.inProgress) return true;
  if (!strict && stopPending && pendingAction == kActionRouting) return true;
  return routingActive;
}

bool CTQ7CommonUiNavigation::IsSimulating(bool strict) {
  if (simulationService && simulationService->IsSimulationActive()) return true;
  if (!strict && stopPending && pendingAction == kActionSimulation) return true;
  // The zoom that precedes a simulation counts as simulating even for a strict query, although the
  // service is not active yet.
  return zoomingProgressListener.zoomInProgress;
}

bool CTQ7CommonUiNavigation::IsNavigating(bool strict) {
  if (navigationService && navigationService->IsNavigationActive()) return true;
  return !strict && stopPending && pendingAction == kActionNavigation;
}

bool CTQ7CommonUiNavigation::IsGuidancePossible() {
  CSceneMgr* scene = CStaticData::GetSceneMgr();
  return CurrentRoute() && scene && scene->GetNavigationSys().HasUsablePosition();
}

// The returned route belongs to the list. The pointer must not be kept across Reset or Teardown,
// which empty or delete that list.
const tq7ApiImpl::CRouteImpl* CTQ7CommonUiNavigation::RouteAt(int32 index) {
  if (!routes || index < 0 || index >= routes->Count()) return nullptr;
  return routes->GetRoute(uint32(index));
}

const tq7ApiImpl::CRouteImpl* CTQ7CommonUiNavigation::CurrentRoute() { return RouteAt(currentRouteIndex); }

int32 CTQ7CommonUiNavigation::GetCurrentRoute(IRoute* out) {
  const tq7ApiImpl::CRouteImpl* r = CurrentRoute();
  // The copy needs the engine's own route class as its target. Null or another IRoute
  // implementation gives 0 and leaves out unchanged.
  tq7ApiImpl::CRouteImpl* target = dynamic_cast<tq7ApiImpl::CRouteImpl*>(out);
  if (!r || !target) return 0;
  target->Assign(*r);
  return 1;
}

bool CTQ7CommonUiNavigation::GetMarkedItem(int32* out) {
  if (out) *out = markedItem;
  return markedItem != -1;
}

int32 CTQ7CommonUiNavigation::ShowRouteOverview() {
  if (!CurrentRoute()) return 0;
  // All three flags are set because the overview may outlast the operation it was opened in;
  // IsRouteOverviewShown later reads the flag of whichever one is running.
  routingProgressListener.overview = true;
  simulationProgressListener.overview = true;
  navigationProgressListener.overview = true;
  // The overview shows the route, not the vehicle: the main map lets go of
  // the position so that guidance does not take the camera back.
  if (CTQ7CommonUiAugRealController::HasInstance()) CTQ7CommonUiAugRealController::GetInstance()->StopFollowingMainMap();
  SetViewMode(kOverviewViewMode, operationBusy);
  return 1;
}

void CTQ7CommonUiNavigation::HideRouteOverview() {
  routingProgressListener.overview = false;
  simulationProgressListener.overview = false;
  navigationProgressListener.overview = false;
  // The mode changes only if the overview is still the current one, so a mode set in the meantime
  // survives. It returns to 1 while an operation is busy, else to 0.
  if (viewMode == kOverviewViewMode) SetViewMode(operationBusy ? 1 : 0, operationBusy);
}

bool CTQ7CommonUiNavigation::IsRouteOverviewShown() {
  if (viewMode != kOverviewViewMode) return false;
  // The first running operation decides, in the order routing, navigation, simulation. With none
  // running the answer is false even in the overview's view mode.
  if (IsRouting(true)) return routingProgressListener.overview;
  if (IsNavigating(true)) return navigationProgressListener.overview;
  if (IsSimulating(true)) return simulationProgressListener.overview;
  return false;
}

void CTQ7CommonUiNavigation::GetTransportType(int32* out) {
  if (out) *out = vehicleRoute ? 0 : 2;
}

void CTQ7CommonUiNavigation::SetRoadblock(int32 a, int32 b) {
  int32 r = 0;
  if (navigationService && navigationService->IsNavigationActive()) r = navigationService->SetNavigationRoadBlock(a, b);
  if (simulationService && simulationService->IsSimulationActive()) r = simulationService->SetSimulationRoadBlock(a, b);
  if (r != 0) TQ7_LOG(TQ7_LOG_ERROR, "CTQ7CommonUiNavigation::SetRoadblock() - failed (%d)", r);
}

// The instruction walk stops at the route's end: a distance beyond the
// route is refused.
int32 CTQ7CommonUiNavigation::SetRoadblockAhead(int32 distance) {
  const tq7ApiImpl::CRouteImpl* r = CurrentRoute();
  if (!r || distance < 0) return -15;
  // The route's end itself is refused too: on a route of length 5000, a distance of 4999 is passed
  // on and 5000 gives -15.
  if (distance >= r->GetLength()) return -15;
  int32 result = 0;
  if (navigationService && navigationService->IsNavigationActive())
    result = navigationService->SetNavigationRoadBlock(distance, 0);
  else if (simulationService && simulationService->IsSimulationActive())
    result = simulationService->SetSimulationRoadBlock(distance, 0);
  return result;
}

// A null route stands for the current one. The time includes the traffic delay: a duration of 1800
// s with 240 s of delay gives time 2040 and delay 240. Each output may be null, and none is
// written when 0 is returned.
int32 CTQ7CommonUiNavigation::GetRouteTotals(int32* length, int32* time, int32* delay, const IRoute* route) {
  const tq7ApiImpl::CRouteImpl* r =
      route ? dynamic_cast<const tq7ApiImpl::CRouteImpl*>(route) : CurrentRoute();
  if (!r) return 0;
  const int32 d = GetTrafficDelay(r, true);
  if (length) *length = r->GetLength();
  if (time) *time = r->GetDuration() + d;
  if (delay) *delay = d;
  return 1;
}

int32 CTQ7CommonUiNavigation::GetRouteDifferences(int32 index, int32* length, int32* time, int32* delay) {
  if (!routes || index < 0 || index >= routes->Count()) return 0;
  int32 current = 0;
  if (!FindCurrentRouteIndex(&current)) return 0;
  int32 l = 0, t = 0, d = 0, cl = 0, ct = 0, cd = 0;
  // For the current route itself all values stay 0 without computing totals. Otherwise a positive
  // result means more than the current route: 2100 s against 1800 s gives a time of 300.
  if (index != current) {
    GetRouteTotals(&l, &t, &d, RouteAt(index));
    GetRouteTotals(&cl, &ct, &cd, RouteAt(current));
  }
  if (length) *length = l - cl;
  if (time) *time = t - ct;
  if (delay) *delay = d - cd;
  return 1;
}

int32 CTQ7CommonUiNavigation::FindRouteIndex(const IRoute* route, int32* index) {
  if (!route || !routes || routes->Count() == 0) return 0;
  for (int32 i = 0; i < routes->Count(); ++i) {
    // Routes are matched through IsEqual, not by address, so a copy can be looked up. Without a
    // match, index is left untouched.
    if (routes->GetRoute(uint32(i))->IsEqual(*route)) {
      if (index) *index = i;
      return 1;
    }
  }
  return 0;
}

bool CTQ7CommonUiNavigation::FindCurrentRouteIndex(int32* index) {
  if (!CurrentRoute()) return false;
  if (index) *index = currentRouteIndex;
  return true;
}

bool CTQ7CommonUiNavigation::RoutePassesLinkClass9Or10(int32 index) {
  const tq7ApiImpl::CRouteImpl* route =
      routes && index >= 0 && index < routes->Count() ? routes->GetRoute(uint32(index)) : nullptr;
  return tq7CommonUi::RoutePassesRoadClass9Or10(route);
}

bool CTQ7CommonUiNavigation::RouteHasFlaggedLink(int32 index) {
  const tq7ApiImpl::CRouteImpl* route =
      routes && index >= 0 && index < routes->Count() ? routes->GetRoute(uint32(index)) : nullptr;
  return tq7CommonUi::RouteHasLinkFlagged10(route);
}

bool CTQ7CommonUiNavigation::GetOriginText(IString* out) { return out && waypoints.GetOriginText(*out); }
bool CTQ7CommonUiNavigation::GetDestinationText(IString* out) { return out && waypoints.GetDestinationText(*out); }
bool CTQ7CommonUiNavigation::GetRouteSummaryText(IString* out) {
  return out && waypoints.GetRouteSummaryText(*out);
}

int32 CTQ7CommonUiNavigation::GetMainMapServiceState() {
  CSceneMgr* scene = CStaticData::GetSceneMgr();
  CMapService* ms = scene ? scene->GetCurrentMapService() : nullptr;
  // A missing scene or map service also gives 2, the same answer as a map that does not follow the
  // position.
  return ms && ms->IsPositionLocked() ? 1 : 2;
}

// A listener already listed is not added again, so it hears each event once and a single removal
// is enough. The list holds plain pointers: a listener has to remove itself before it is
// destroyed.
void CTQ7CommonUiNavigation::AddGuidanceEventListener(IGuidanceEventListener* listener) {
  for (IGuidanceEventListener* l : guidanceEventListeners)
    if (l == listener) return;
  guidanceEventListeners.push_back(listener);
}

void CTQ7CommonUiNavigation::TellGuidanceEventListeners() {
  // (A listener may remove itself while it is told.)
  const tq7std::vector<IGuidanceEventListener*> told = guidanceEventListeners;
  // The copy keeps this loop valid while the member list changes. A listener added during the
  // round is first told at the next event.
  for (IGuidanceEventListener* l : told) l->OnGuidanceEvent();
}

void CTQ7CommonUiNavigation::RemoveGuidanceEventListener(IGuidanceEventListener* listener) {
  for (size_t i = 0; i < guidanceEventListeners.size(); ++i) {
    if (guidanceEventListeners[i] == listener) {
      guidanceEventListeners.erase(guidanceEventListeners.begin() + i);
      // Leaves at once, since the erase has shifted the later entries; their order is kept.
      return;
    }
  }
}

void CTQ7CommonUiNavigation::AddOperationStatusListener(IOperationStatusListener* listener) {
  if (!listener) return;
  for (IOperationStatusListener* l : operationStatusListeners)
    if (l == listener) return;
  operationStatusListeners.push_back(listener);
}

void CTQ7CommonUiNavigation::RemoveOperationStatusListener(IOperationStatusListener* listener) {
  for (size_t i = 0; i < operationStatusListeners.size(); ++i) {
    if (operationStatusListeners[i] == listener) {
      operationStatusListeners.erase(operationStatusListeners.begin() + i);
      return;
    }
  }
}

bool CTQ7CommonUiNavigation::GetRouteTypeForDisplay(bool* out) {
  // A calculation counts only once its routes are shown, and a waiting one does not count. A
  // waiting simulation or guidance does, because its route type is already settled.
  const bool active = (IsRouting(true) && routesShown) || IsNavigating(true) || IsSimulating(true) ||
                      (stopPending && (pendingAction == kActionSimulation || pendingAction == kActionNavigation));
  if (!active) return false;
  if (out) *out = vehicleRoute;
  return true;
}

bool CTQ7CommonUiNavigation::HasGpsFix() {
  CSceneMgr* scene = CStaticData::GetSceneMgr();
  return scene && scene->GetNavigationSys().HasGpsFix(false);
}

int32 CTQ7CommonUiNavigation::GetRouteCount() { return routes ? routes->Count() : 0; }

void CTQ7CommonUiNavigation::GetRouteValues(int32 index, int32& seconds, int32& metres, int32& delay) {
  seconds = metres = delay = 0;
  // GetRouteTotals takes length before time, while this method lists seconds first, hence the
  // swapped arguments. The outputs are zeroed beforehand because GetRouteTotals writes nothing
  // when it finds no route.
  GetRouteTotals(&metres, &seconds, &delay, RouteAt(index));
}

void CTQ7CommonUiNavigation::StoreNavigationRequest(const tq7PWString& key, const tq7PWString& value) {
  storedRequestKey = key;
  storedRequestValue = value;
}

void CTQ7CommonUiNavigation::ActOnNavigationRequest() {
  storedRequestKey.Empty();
  storedRequestValue.Empty();
}

void CTQ7CommonUiNavigation::HandleLink(const tq7PWString& link) {
  TQ7_LOG(TQ7_LOG_DEBUG, "CTQ7CommonUiNavigation::HandleLink() - %s", tq7PAString(link.GetString()).GetString());
}

bool CTQ7CommonUiNavigation::HasRoute() { return CurrentRoute() != nullptr; }

void CTQ7CommonUiNavigation::StartGuidance(double latitude, double longitude, int32 a, int32 b, int32 c) {
  (void)a, (void)b, (void)c;
  tq7ApiImpl::CLandmarkListImpl list;
  if (ILandmark* l = list.AddNew()) l->GetQualifiedCoordinates().GetCoordinates().Set(latitude, longitude, 0);
  SetRouteWaypoints(&list, true);
  // The first argument asks to go straight on to guidance; CalculateRoute passes false there.
  StartRouting(true, false);
}

void CTQ7CommonUiNavigation::CalculateRoute(double fromLatitude, double fromLongitude, double toLatitude,
                                            double toLongitude, int32 a) {
  (void)a;
  tq7ApiImpl::CLandmarkListImpl list;
  if (ILandmark* l = list.AddNew()) l->GetQualifiedCoordinates().GetCoordinates().Set(fromLatitude, fromLongitude, 0);
  if (ILandmark* l = list.AddNew()) l->GetQualifiedCoordinates().GetCoordinates().Set(toLatitude, toLongitude, 0);
  SetRouteWaypoints(&list, true);
  StartRouting(false, false);
}

// The stored index is 0 after a reset, which alone would look like a selected first route; -1
// tells the caller that there is none.
int32 CTQ7CommonUiNavigation::GetCurrentRouteIndex() { return CurrentRoute() ? currentRouteIndex : -1; }

int32 CTQ7CommonUiNavigation::GetRouteId(int32 index) {
  const tq7ApiImpl::CRouteImpl* r = RouteAt(index);
  return r ? int32(r->GetRouteId()) : -1;
}

const IPosition* CTQ7CommonUiNavigation::GetLastKnownPosition() {
  CNavInstructionsRenderer* controller = Controller();
  // A position service of another class casts to null and counts as no known position. The
  // returned pointer refers to the service's own data, so the caller must not delete it or keep it
  // beyond the service's life.
  tq7CommonUi::CTQ7CommonUiPositionService* service =
      controller ? dynamic_cast<tq7CommonUi::CTQ7CommonUiPositionService*>(controller->GetPositionService()) : nullptr;
  if (!service || !service->LastKnown().IsValid()) return nullptr;
  return &service->LastKnown();
}

// The screens' distance text, in the units of the engine's unit setting.
void CTQ7CommonUiNavigation::FormatDistance(int32 metres, tq7PWString& value, tq7PWString& unit) {
  ::FormatDistance(value, unit, metres > 0 ? uint32(metres) : 0u, false, false);
}

}  // namespace tq7Api
