// The navigation control's view work around a run: the zoom before a
// simulation, the simulation view, the guidance screen after a start, the
// map's tilt and perspective, guidance suspended by the car kit, the traffic
// delay of a route and its announcement, and the destinations list.
#include <cmath>

#include "Engine/ApiImpl/Routes.h"
#include "Engine/ApiImpl/Values/TrafficEvent.h"
#include "Engine/Camera/MapController.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/Landmarks/LandmarkStore.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/Navigation/NavigationSys.h"
#include "Engine/TQ7CommonUi/NavLayoutMgr.h"
#include "Engine/TQ7CommonUi/NavScreenLayoutRenderer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiTexts.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Platform/Logger.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/Periphery/RouteInstances.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/Timers.h"

namespace tq7Api {

namespace {

enum : int32 { kTrafficDelayPrompt = 1079, kGuidanceTilt = 20, kGuidanceLayout = 2, kClosureSeconds = 3600 };

const int32 kLayoutSetting = 59;  // "InstrRendLayout"
const int32 k3DViewSetting = 50;  // "3DView"
const int32 k3DAngleSetting = 51;  // "3DAngle"

int64 NowMs() { return int64(tq7PEmulTimer::Now() / 1000); }

tq7PWString UiText(int32 id) {
  const wchar* t = GetUiString(id);
  return tq7PWString(t ? t : u"");
}

tq7PWString Text(const IString& s) { return tq7PWString(s.GetBuffer() ? s.GetBuffer() : u""); }

}  // namespace

// Prefers the controller's current map service, then the scene's current one, then the
// application's. A controller service of another type fails the cast and falls through as well.
// The result may be null, so callers must check it.
CMapService* CTQ7CommonUiNavigation::ViewMapService() {
  CNavInstructionsRenderer* c = Controller();
  CMapService* ms = c ? dynamic_cast<CMapService*>(c->GetCurrentMapService()) : nullptr;
  CSceneMgr* scene = CStaticData::Exists() ? CStaticData::GetSceneMgr() : nullptr;
  if (!ms && scene) ms = scene->GetCurrentMapService();
  if (!ms && scene) ms = scene->GetAppMapService();
  return ms;
}

CMapController* CTQ7CommonUiNavigation::SceneMapController() {
  CSceneMgr* scene = CStaticData::Exists() ? CStaticData::GetSceneMgr() : nullptr;
  return scene ? scene->GetMapController() : nullptr;
}

void CTQ7CommonUiNavigation::SetNavigationSysMode(int32 mode) {
  CSceneMgr* scene = CStaticData::Exists() ? CStaticData::GetSceneMgr() : nullptr;
  if (scene) scene->GetNavigationSys().SetMode(mode);
}

// ---- Guidance suspended ----

void CTQ7CommonUiNavigation::ResumeInterruptedNavigation() {
  if (!guidanceSuspended) return;
  StartNavigationReal();
}

void CTQ7CommonUiNavigation::AbandonRouteStart() {
  CancelRequest();
  SetViewMode(0, false);
}

// Ends guidance but keeps its route as the only one, ready for ResumeInterruptedNavigation. The
// service's guided route is preferred; if it has none, the first offered route is used, and
// without that guidance is left running.
void CTQ7CommonUiNavigation::SuspendGuidance() {
  if (!IsNavigating(false)) return;
  tq7ApiImpl::CRouteImpl kept;
  bool have = navigationService && navigationService->IsNavigationActive() &&
              navigationService->GetGuidedRoute(kept) == 0 && kept.GetRouteId() != tq7ApiImpl::CRouteImpl::kNoRoute;
  if (!have) {
    const tq7ApiImpl::CRouteImpl* first = RouteAt(0);
    if (!first) return;
    kept.Assign(*first);
  }
  // The route was copied into kept before this point, since the route list is emptied and refilled
  // from that copy after the reset.
  Reset();
  if (!routes) return;
  routes->Clear();
  routes->Add(kept);
  startedFromRoute = true;
  currentRouteIndex = 0;
  // The guidance screen's current item follows the kept route.
  if (CNavInstructionsRenderer* c = Controller())
    if (auto* layout = dynamic_cast<CNavScreenLayoutRenderer*>(c->GetLayoutRenderer()))
      layout->SetCurrentItem(currentRouteIndex);
  // Registration goes by the contents of routes, so it has to follow the refill.
  ListenToRoutes();
  // Set after Reset and once the kept route is in place, because ResumeInterruptedNavigation
  // starts navigation on the strength of this flag alone.
  guidanceSuspended = true;
  if (m_questions) {
    m_questions->OnSwitchBacklight(false);
    m_questions->SetScreenState(false);
  }
}

// The remaining waypoints are collected before Reset, while the current route is still at hand. If
// there is no current route or its waypoints cannot be worked out, the running state is left
// untouched.
bool CTQ7CommonUiNavigation::RouteThroughRemainingWaypoints() {
  tq7ApiImpl::CRouteImpl route;
  if (GetCurrentRoute(&route) != 1) return false;
  tq7ApiImpl::CLandmarkListImpl remaining;
  if (!waypoints.GetRouteWaypoints(route, remaining)) return false;
  Reset();
  int32 type = 0;
  GetTransportType(&type);
  SetRouteWaypoints(&remaining, type == 0);
  // The remaining waypoints are ahead of the vehicle: the new route begins
  // at the current position, not at the first of them.
  routeDefinition.startGiven = false;
  StartRouting(false, true);
  return true;
}

// ---- Zoom before a simulation ----

void ZoomingProgressListener::NotifyStart(bool offline) {
  (void)offline;
  if (m_owner) m_owner->OnZoomStarted();
}

void ZoomingProgressListener::NotifyComplete(int code, const IString* message) {
  (void)message;
  if (m_owner) m_owner->OnZoomComplete(code);
}

// The raised flag tells StartSimulationZoom that an animation really began. A new simulation
// resets the view mode here; a resumed one keeps its view.
void CTQ7CommonUiNavigation::OnZoomStarted() {
  zoomingProgressListener.zoomInProgress = true;
  if (!zoomingProgressListener.resumeAfterZoom) SetViewMode(0, false);
}

// A failed zoom does not stop the simulation: the error is logged and the view mode reset, then
// the same continuation runs as after a success.
void CTQ7CommonUiNavigation::OnZoomComplete(int32 code) {
  if (code != 0) {
    TQ7_LOG(TQ7_LOG_ERROR, "ZoomingProgressListener::NotifyComplete %d", code);
    SetViewMode(0, false);
  }
  // Lets the continuation run once per zoom. A report that arrives after the flag was lowered, for
  // instance by StopSimulationZoom, ends here.
  if (!zoomingProgressListener.zoomInProgress) return;
  zoomingProgressListener.zoomInProgress = false;
  if (zoomingProgressListener.resumeAfterZoom)
    ResumeSimulationView();
  else
    RequestSimulation(true);
}

// True means an animation is running and OnZoomComplete will continue later. False means either
// that the continuation has already run or that another zoom was in progress and this call did
// nothing.
bool CTQ7CommonUiNavigation::StartSimulationZoom(bool resume) {
  if (zoomingProgressListener.zoomInProgress) return false;
  // Must be set before SetCenter, because both zoom callbacks read it to tell a resumed simulation
  // from a new one.
  zoomingProgressListener.resumeAfterZoom = resume;
  CMapService* ms = ViewMapService();
  const tq7ApiImpl::CRouteImpl* route = CurrentRoute();
  tq7ApiImpl::CLandmarkListImpl stops;
  if (ms && ms->IsRendering() && route && route->GetWaypoints(stops) == 0 && stops.Count() > 0) {
    const ICoordinates& start = stops.GetAt(0)->GetQualifiedCoordinates().GetCoordinates();
    int32 x = 0, y = 0;
    if (CNavInstructionsRenderer* c = Controller()) c->GetPositionScreenPoint(ms, x, y);
    ms->SetCenter(start, -1, vec2i(x, y), 1, &zoomingProgressListener);
    if (zoomingProgressListener.zoomInProgress) return true;
  }
  // Nothing to animate: the continuation runs at once.
  zoomingProgressListener.zoomInProgress = true;
  OnZoomComplete(0);
  return false;
}

// Cuts the animation short but still goes on to the simulation, unlike StopSimulationZoom, which
// drops the continuation.
void CTQ7CommonUiNavigation::CancelZoom() {
  CMapService* ms = ViewMapService();
  if (!ms || !zoomingProgressListener.zoomInProgress) return;
  ms->StopMapAnimation();
  // The map reports the stop to the zooming listener when it animated;
  // otherwise the continuation runs here.
  if (zoomingProgressListener.zoomInProgress) OnZoomComplete(0);
}

void CTQ7CommonUiNavigation::StopSimulationZoom() {
  // Both flags are lowered before the animation is stopped, so that a completion report caused by
  // the stop finds no zoom in progress and starts no simulation.
  const bool was = zoomingProgressListener.zoomInProgress;
  zoomingProgressListener.zoomInProgress = false;
  zoomingProgressListener.resumeAfterZoom = false;
  if (was)
    if (CMapService* ms = ViewMapService()) ms->StopMapAnimation();
}

// ---- Simulation view and the guidance screen ----

void CTQ7CommonUiNavigation::ResumeSimulationView() {
  if (!IsSimulating(true)) return;
  routeChoiceAllowed = false;
  FollowVehicle(true);
  RestoreSimulationView();
  if (simulationService && simulationService->IsSimulationPaused()) simulationService->ResumeSimulation();
  if (CMapService* ms = ViewMapService()) ms->ShowCurrentPosition(false, nullptr, -1);
  simulationProgressListener.overview = false;
  ShowFinish();
}

// The running guidance's own display again (after the route overview, a
// better route's comparison or the car holder's return): a simulation leaves
// the map's free view and resumes its view; navigation follows the position
// on the guidance screen.
void CTQ7CommonUiNavigation::ResumeGuidance() {
  if (IsSimulating(true)) {
    // The free view has to end first: RestoreSimulationView does not start following while the map
    // is in that mode.
    if (CMapController* mc = SceneMapController())
      if (mc->IsFreeViewMode()) mc->EndFreeView();
    ResumeSimulationView();
    return;
  }
  if (IsNavigating(true)) ResumeNavigationView();
}

// The counterpart of ResumeSimulationView for real navigation. It sets view mode 1 where the
// simulation restores a saved camera position.
void CTQ7CommonUiNavigation::ResumeNavigationView() {
  if (!IsNavigating(true)) return;
  routeChoiceAllowed = false;
  navigationProgressListener.overview = false;
  SetViewMode(1, false);
  if (CMapService* ms = ViewMapService()) ms->ShowCurrentPosition(false, nullptr, -1);
  ShowFinish();
}

// Keeps the camera's position and nothing else of the view; RestoreSimulationView puts it back.
// Without a map controller the earlier saved position stays.
void CTQ7CommonUiNavigation::SaveSimulationView() {
  CMapController* mc = SceneMapController();
  if (!mc) return;
  const vec3i& p = mc->GetCamera().GetPosition();
  savedView[0] = p.x;
  savedView[1] = p.y;
  savedView[2] = p.z;
}

// Returns false when there is no map controller or no saved view, and then leaves the camera
// alone.
bool CTQ7CommonUiNavigation::RestoreSimulationView(bool follow) {
  CMapController* mc = SceneMapController();
  if (!mc || !HasSimulationView()) return false;
  mc->GetCamera().SetPositionS(savedView[0], savedView[1], savedView[2], nullptr, false);
  mc->MarkViewUpdate();
  if (follow && !mc->IsFreeViewMode()) mc->StartFollow();
  return true;
}

void CTQ7CommonUiNavigation::FollowVehicle(bool on) {
  CSceneMgr* scene = CStaticData::Exists() ? CStaticData::GetSceneMgr() : nullptr;
  if (!scene) return;
  if (on)
    scene->SetFollowFlags();
  else
    scene->ClearFollowFlag();
}

tq7CommonUi::CTQ7NavLayoutMgr* CTQ7CommonUiNavigation::CommonLayout() {
  CNavInstructionsRenderer* c = Controller();
  return c ? dynamic_cast<tq7CommonUi::CTQ7NavLayoutMgr*>(c->GetNavLayout()) : nullptr;
}

void CTQ7CommonUiNavigation::LeaveSimulationView() {
  NotifyOperationStatus();
  if (CMapService* ms = ViewMapService()) ms->UnlockPosition();
}

// Brings up the guidance screen at the end of a start or resume. Without a controller it does
// nothing; if the common layout is not there yet, finishPending records that the step is still
// owed.
void CTQ7CommonUiNavigation::ShowFinish() {
  if (!Controller()) return;
  if (!CommonLayout()) {
    finishPending = true;
    return;
  }
  finishPending = false;
  // With the no-data message up, the view mode is reset and the guidance layout is not shown.
  if (noDataMessageShown) {
    SetViewMode(0, false);
    return;
  }
  // The default of -1 differs from the guidance layout, so a missing setting is written too; an
  // equal value is not written again.
  if (ReadInt(kLayoutSetting, -1) != kGuidanceLayout) WriteInt(kLayoutSetting, kGuidanceLayout);
  // The guidance screen: a main map service that still shows the map (the
  // style of the map screen) takes the navigation style, whose layout the
  // navigation layout then keeps.
  CNavInstructionsRenderer* c = Controller();
  INavMapServices* services = c->MapServices();
  tq7Api::IMapService* main = services ? services->GetMainMapService() : nullptr;
  if (main && c->GetStyleKind(main) == eDSKMap && !services->IsAnyMapServiceInARMode())
    c->SetDisplayStyleKind(eDSKNavigation, nullptr);
  // The layout is fetched anew and not kept from the check above, since the style change comes in
  // between.
  if (tq7CommonUi::CTQ7NavLayoutMgr* layout = CommonLayout()) layout->ShowGuidanceLayout();
}

// Returns the perspective to set, or -1 to leave the view as it is. Guidance ignores the setting:
// 2D for walking, 3D otherwise. Outside guidance a change comes only when view and setting
// disagree: a 3D view with setting 0 gives 2D, with setting 1 it gives -1.
int32 CTQ7CommonUiNavigation::ChooseViewPerspective(bool forGuidance, bool walking, int32 current, int32 setting) {
  if (forGuidance) return walking ? CMapServicePreferences::EMVP_2D : CMapServicePreferences::EMVP_3D;
  const bool in3D = current == CMapServicePreferences::EMVP_3D;
  if (!in3D && setting == 1) return CMapServicePreferences::EMVP_3D;
  if (in3D && setting == 0) return CMapServicePreferences::EMVP_2D;
  return -1;
}

void CTQ7CommonUiNavigation::RestoreViewAngle(bool animate, bool forGuidance) {
  CMapService* ms = ViewMapService();
  if (!ms) return;
  CMapServicePreferences& view = ms->Preferences();
  const int32 perspective =
      ChooseViewPerspective(forGuidance, !vehicleRoute, view.GetMapViewPerspective(), ReadInt(k3DViewSetting, 0));
  // Guidance sets its fixed tilt even for walkers in 2D. Outside guidance the saved angle is
  // applied only when the view is about to switch to 3D, so a view already in 3D keeps its present
  // tilt.
  if (forGuidance) {
    view.SetTiltAngle(kGuidanceTilt);
    if (perspective == CMapServicePreferences::EMVP_3D)
      TQ7_LOG(TQ7_LOG_ERROR,
              "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~ RestoreViewAngle: "
              "SetMapViewPerspective(tq7Api::IMapServicePreferences::EMVP_3D)");
  } else if (perspective == CMapServicePreferences::EMVP_3D) {
    view.SetTiltAngle(ReadInt(k3DAngleSetting, kGuidanceTilt));
  }
  if (perspective >= 0) view.SetMapViewPerspective(perspective, animate, nullptr);
  // The settings take the guidance view's perspective and angle.
  if (forGuidance)
    if (CNavInstructionsRenderer* c = Controller())
      if (CTQ7CommonUiSettings* settings = c->GetSettings()) settings->LoadViewAngle();
}

// ---- Traffic ----

bool RoutingServiceListener::RouteTrafficEventsUpdated(int32 delayChange) {
  // The overview flag is passed on so that a traffic change during the overview refreshes the
  // status but is neither fetched nor announced.
  if (m_owner) m_owner->OnRouteTrafficChanged(overview, delayChange);
  return true;
}

// Earlier registrations are dropped first, so a rebuilt route list leaves no listener on its old
// routes. The count is capped because routeListeners is indexed by the route's position.
void CTQ7CommonUiNavigation::ListenToRoutes() {
  StopListeningToRoutes();
  if (!routes) return;
  const int32 count = routes->Count() < kMaxOfferedRoutes ? routes->Count() : int32(kMaxOfferedRoutes);
  for (int32 i = 0; i < count; ++i) {
    const tq7ApiImpl::CRouteImpl* r = routes->GetRoute(uint32(i));
    CNavigationService* service = r ? r->GetNavService() : nullptr;
    routeListeners[i].routeIndex = i;
    // Only registrations that succeeded are recorded, and StopListeningToRoutes undoes just those.
    if (service && service->SetRouteListener(r->GetRouteId(), &routeListeners[i]))
      listenedRoutes.push_back(TListenedRoute{service, r->GetRouteId()});
  }
}

void CTQ7CommonUiNavigation::StopListeningToRoutes() {
  // The engine's routes are only reached while the control still holds its
  // navigation service.
  if (navigationService) {
    for (const TListenedRoute& l : listenedRoutes) {
      const IRouteListener* now = l.service->GetRouteListener(l.id);
      // The listener is removed only if it is still one of the control's own; one that somebody
      // else has set on the route since then stays.
      for (int32 i = 0; i < kMaxOfferedRoutes; ++i)
        if (now == &routeListeners[i]) l.service->SetRouteListener(l.id, nullptr);
    }
  }
  // The records are dropped even without a navigation service, so that a later call does not reach
  // for their service pointers.
  listenedRoutes.clear();
}

// Kind 1 (a closed road) counts an hour once however many there are; a
// blocked road's unknown delay (-1) adds nothing.
int32 CTQ7CommonUiNavigation::SumTrafficDelay(const IList<IRouteTrafficEvent>& events) {
  // Delays of 120 and -1 with two closures add up to 120 + 3600 = 3720 seconds. A closure's own
  // delay value is not looked at.
  int32 total = 0;
  bool closure = false;
  for (int32 i = 0; i < events.Count(); ++i) {
    const IRouteTrafficEvent* e = events.GetAt(i);
    if (!e) continue;
    if (e->GetCategory() == 1) {
      if (!closure) total += kClosureSeconds;
      closure = true;
    } else if (e->GetDelay() > 0) {
      total += e->GetDelay();
    }
  }
  return total;
}

// Under guidance the route's events are those still ahead of the vehicle
// (the route answers only those); all adds nothing more.
int32 CTQ7CommonUiNavigation::GetTrafficDelay(const IRoute* route, bool all) {
  (void)all;
  const tq7ApiImpl::CRouteImpl* current = CurrentRoute();
  // A null route stands for the current one. A route of another implementation fails the cast and
  // counts as no delay.
  const tq7ApiImpl::CRouteImpl* r = route ? dynamic_cast<const tq7ApiImpl::CRouteImpl*>(route) : current;
  if (!r) return 0;
  const bool running = IsNavigating(true) || IsSimulating(true);
  // While guidance or a simulation runs, the events already held for the current route are summed.
  // Other routes, or a run without held events, are asked afresh.
  if (running && trafficEvents && current && r->IsEqual(*current)) return SumTrafficDelay(*trafficEvents);
  IList<IRouteTrafficEvent>* events = nullptr;
  r->GetTrafficEvents(events);
  const int32 delay = events ? SumTrafficDelay(*events) : 0;
  // The list fetched above belongs to this call and must be released here, unlike trafficEvents,
  // which stays with the control.
  if (events) events->Release();
  return delay;
}

// Speaks the current route's delay in minutes. Returns false without speaking when the audio
// status is not 1 or the delay rounds to 0 minutes; otherwise the result is that of Speak.
bool CTQ7CommonUiNavigation::AnnounceTrafficDelay() {
  CNavInstructionsRenderer* c = Controller();
  if (!c || c->GetAudioStatus() != 1) return false;
  const int32 minutes = RoundMinutes(GetTrafficDelay(nullptr, false));
  if (minutes == 0) return false;
  tq7PWString text;
  text.Format(UiText(kTrafficDelayPrompt).GetString(), FormatMinutesText(minutes).GetString());
  return Speak(text);
}

// Listeners hear of the change in every case, but the events are renewed only during a run and
// outside the overview. The result is true only if a delay was spoken.
bool CTQ7CommonUiNavigation::OnRouteTrafficChanged(bool listenerFlag, int32 seconds) {
  NotifyOperationStatus();
  if (!(IsNavigating(true) || IsSimulating(true)) || listenerFlag) return false;
  if (const tq7ApiImpl::CRouteImpl* r = CurrentRoute()) {
    // The old events go first, as this also cancels their running place loads before the pointer
    // is filled again.
    ReleaseTrafficEvents();
    r->GetTrafficEvents(trafficEvents);
    UpdateTrafficEventPlaces();
  }
  const int64 now = NowMs();
  tq7CommonUi::CTQ7NavLayoutMgr* layout = CommonLayout();
  // A request for the announcement can come from the control or from the navigation layout; both
  // flags are cleared once it has been spoken.
  const bool asked = delayAnnouncementAsked || (layout && layout->GetAnnounceDelayFlag());
  if (!ShouldAnnounceDelay(seconds, now - lastDelayAnnouncement, asked)) return false;
  // A failed announcement leaves the time stamp and the requests as they were, so the next traffic
  // change can try again.
  if (!AnnounceTrafficDelay()) return false;
  lastDelayAnnouncement = now;
  delayAnnouncementAsked = false;
  if (layout) layout->SetAnnounceDelayFlag(false);
  return true;
}

// An event's places are known when its start reads as a landmark now; an
// event without map references has none to learn.
bool CTQ7CommonUiNavigation::TrafficEventPlacesKnown(const IRouteTrafficEvent& event) {
  ILandmark* start = nullptr;
  const int32 result = event.GetStartLandmark(start);
  if (start) start->Release();
  // An error counts as known, because loading would bring nothing. Only success without a landmark
  // means that the place is still to be loaded. The landmark itself was released above; just its
  // presence matters.
  return start != nullptr || result != 0;
}

void CTQ7CommonUiNavigation::UpdateTrafficEventPlaces() {
  if (!trafficEvents) return;
  for (int32 i = 0; i < trafficEvents->Count(); ++i) {
    IRouteTrafficEvent* e = trafficEvents->GetAt(i);
    if (!e || TrafficEventPlacesKnown(*e)) continue;
    // A load already running for this event (a copy's) is left to run.
    if (e->LoadLocationData(&trafficPlacesListener) == 0) ++trafficPlacesListener.started;
  }
}

// Only the control's own loads are ended: a copy elsewhere (a list row)
// may share the event's load with its own listener.
void CTQ7CommonUiNavigation::ReleaseTrafficEvents() {
  if (!trafficEvents) return;
  for (int32 i = 0; i < trafficEvents->Count(); ++i) {
    auto* e = dynamic_cast<tq7ApiImpl::CTrafficEventImpl*>(trafficEvents->GetAt(i));
    const tq7ApiImpl::CTrafficEventImpl::TListenerCell& cell = e ? e->GetListenerCell() : nullptr;
    // The listener cell shows whose load is running. It is compared before the list is released,
    // while the event can still be reached.
    if (cell && *cell == &trafficPlacesListener) e->CancelLoadLocationData();
  }
  trafficEvents->Release();
  trafficEvents = nullptr;
}

void TrafficPlacesListener::NotifyComplete(int code, const IString* message) {
  (void)message;
  // Failed loads are counted as well, since they too have ended, but the owner hears only of
  // successful ones.
  ++completed;
  if (code == 0 && m_owner) m_owner->OnTrafficPlacesLoaded();
}

// The places of an event are now known: whoever shows the traffic reads
// them again.
void CTQ7CommonUiNavigation::OnTrafficPlacesLoaded() { NotifyOperationStatus(); }

// ---- Destinations ----

void CTQ7CommonUiNavigation::RefreshDestinationList() {
  // Rebuilds both lists from the current route. destinationListMade stays false if there is no
  // route or its waypoints cannot be read, which GetWaypointTexts reports differently from a bad
  // index.
  destinationNames.clear();
  destinationDetails.clear();
  destinationListMade = false;
  const tq7ApiImpl::CRouteImpl* r = CurrentRoute();
  tq7ApiImpl::CLandmarkListImpl stops;
  if (!r || r->GetWaypoints(stops) != 0) return;
  destinationListMade = true;
  for (int32 i = 0; i < stops.Count(); ++i) {
    const ILandmark* l = stops.GetAt(i);
    destinationNames.push_back(Text(l->GetName()));
    tq7PWString details;
    int32 icon = 0;
    // A description that is not empty ends in a comma and a space; an empty one gets no separator.
    if (DescribeLocation(*l, details, icon) && !details.IsEmpty()) details.Append(u", ");
    // Added for every stop, even when empty, so that names and details share one index.
    destinationDetails.push_back(details);
  }
}

// Returns -15 if no list was made and -12 for an index outside it. Either output may be null when
// the caller wants just the other.
int32 CTQ7CommonUiNavigation::GetWaypointTexts(int32 index, IString* name, IString* details) {
  if (!destinationListMade) return -15;
  if (index < 0 || index >= int32(destinationNames.size())) return -12;
  const tq7PWString& n = destinationNames[size_t(index)];
  const tq7PWString& d = destinationDetails[size_t(index)];
  if (name) name->Assign(n.GetString(), n.GetLength());
  if (details) details->Assign(d.GetString(), d.GetLength());
  return 0;
}

int32 CTQ7CommonUiNavigation::GetWaypointTextCount() {
  return destinationListMade ? int32(destinationNames.size()) : 0;
}

// ---- A place's text ----

bool CTQ7CommonUiNavigation::DescribeLocation(const ILandmark& landmark, tq7PWString& text, int32& icon) {
  // Tries the formatted address first and falls back on the coordinates. The icon tells which of
  // the two was used, and it stays unchanged when the result is false.
  text.Empty();
  CTQ7CommonUiUtil* util = CTQ7CommonUiUtil::Get();
  if (util) {
    tq7ApiImpl::TStringImpl address;
    if (util->FormatAddressInfo(landmark.GetAddressInfo(), address)) text = Text(address);
  }
  if (!text.IsEmpty()) {
    icon = kAddressIcon;
    return true;
  }
  const ICoordinates& c = landmark.GetQualifiedCoordinates().GetCoordinates();
  const double latitude = c.GetLatitude(), longitude = c.GetLongitude();
  // Coordinates that are not finite cannot be shown, so the place has no description and text
  // stays empty.
  if (!std::isfinite(latitude) || !std::isfinite(longitude)) return false;
  const tq7PWString ns = util ? util->GetHemisphereText(true, latitude) : tq7PWString();
  const tq7PWString ew = util ? util->GetHemisphereText(false, longitude) : tq7PWString();
  // The hemisphere word carries the sign.
  text.Format(u"%.6f %s, %.6f %s", std::fabs(latitude), ns.GetString(), std::fabs(longitude), ew.GetString());
  icon = kCoordinatesIcon;
  return true;
}

}  // namespace tq7Api
