// Guidance through the navigation service: the public navigation
// interface (start on a landmark list or a calculated route, stop, the
// roadblock ahead, the repeated instruction) and the notifications the
// navigation system sends while it guides, passed on to the run's listener.
#include <algorithm>

#include "Engine/ApiImpl/Routes.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/JSR293/LandmarkTexts.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/JSR293/NavigationServiceCalls.h"
#include "Engine/Managers/AugReal.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/ApiImpl/Values/RoutePreferencesImpl.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "Platform/Periphery/RouteInstances.h"
#include "Platform/Timers.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "SearchSys/inc/Routing/PRWaypoints.h"

using navservice::Engine;
using navservice::PollSensors;
using navservice::Scene;
using navservice::TCallOut;

namespace {

// The separator is part of the key, so the prefix comparison in SetLandmarkProperty covers the
// whole name up to the value. A stored entry reads, for example, "landmark_orientation = left".
const wchar kOrientationKey[] = u"landmark_orientation = ";

// Null while there is no scene, so each caller has to test the result before use.
CNavigationSys* NavSys() {
  CSceneMgr* scene = Scene();
  return scene ? &scene->GetNavigationSys() : nullptr;
}

// The vehicle's position when the navigation system has a fix and the
// position lies on the open map's rectangle (left and top inclusive, right
// and bottom exclusive); the map's traffic manager in traffic.
bool VehicleOnMap(CNavigationSys& nav, int32 mapId, vec2i& here, CTrafficManager*& traffic) {
  // The traffic manager is written before the fix and the rectangle are tested, so a caller can
  // receive one even when the result is false. The position is meaningful only when the result is
  // true.
  CQTMapMgr* map = nullptr;
  traffic = navservice::OpenMapTraffic(mapId, &map);
  if (!nav.HasGpsFix(true)) return false;
  here = vec2i(0, 0);
  nav.GetCurrentPosition(&here);
  const recti* rect = map ? map->GetMapRect() : nullptr;
  // The smaller of two opposite edges is the lower bound, whichever way round the map stores them.
  // With top 500 and bottom 100, y runs from 100 to 499. An open map without a rectangle, or no
  // open map, counts as outside.
  return rect && here.x >= std::min(rect->left, rect->right) && here.x < std::max(rect->left, rect->right) &&
         here.y >= std::min(rect->top, rect->bottom) && here.y < std::max(rect->top, rect->bottom);
}

}  // namespace

// ---------------------------------------------------------------------------
// The run's route handle

void CNavigationService::SetGuidedRoute(const tq7ApiImpl::CRouteImpl* route) {
  // The handle is created by the first real route and then reused. A null route resets it to a
  // default handle instead of deleting it, so the pointer stays usable until ReleaseGuidedRoute. A
  // null route with no handle does nothing.
  if (!m_pGuidedRoute) {
    if (!route) return;
    m_pGuidedRoute = new tq7ApiImpl::CRouteImpl();
    if (!m_pGuidedRoute) return;
  }
  if (route) {
    *m_pGuidedRoute = *route;
  } else {
    *m_pGuidedRoute = tq7ApiImpl::CRouteImpl();
  }
}

// The member is cleared before the delete, so nothing that runs during destruction can find the
// dying handle through it. A second call is harmless because deleting null does nothing.
void CNavigationService::ReleaseGuidedRoute() {
  tq7ApiImpl::CRouteImpl* route = m_pGuidedRoute;
  m_pGuidedRoute = nullptr;
  delete route;
}

uint32 CNavigationService::GetGuidedRouteId() const {
  return m_pGuidedRoute ? m_pGuidedRoute->GetRouteId() : kNoRoute;
}

// Takes the route away from the navigation system only. The run's own handle stays as it is, so
// callers that end a run also call SetGuidedRoute(nullptr).
void CNavigationService::ClearNavigationRoute() {
  if (CNavigationSys* nav = NavSys()) nav->SetRoutingObj(nullptr, CNavigationSys::kNoRoute, nullptr, 0xFFFFFFFFu);
  PollSensors();
}

// ---------------------------------------------------------------------------
// Notifications

void CNavigationService::NotifyNavigationInfo(const CNavigationInfo* info) {
  if (!m_pNavigationListener) return;
  TCallOut call;
  m_pNavigationListener->NavigationInfoUpdated(info);
}

// Takes over the voice output only when no one holds it. m_pVoice is set in that case alone, so it
// marks the prompt object on which this service installed its own output. Repeated starts leave an
// existing output in place.
void CNavigationService::BecomeVoiceOutput() {
  CEngine* engine = Engine();
  CJSRServer* server = engine ? engine->GetJSRServer() : nullptr;
  tq7Api::Audio::Prompt* voice = server ? server->GetAudio() : nullptr;
  if (!voice || voice->GetOutput()) return;
  voice->SetOutput(&m_voiceOutput);
  m_pVoice = voice;
}

// The sound is offered by number: m_pInstructionSound points to the caller's object only while
// InstructionToPlay runs, so the listener must fetch it inside that callback. With the counter at
// 6, the next allowed instruction is announced as 7. A refusal returns -4 and uses up no number.
int32 CNavigationService::PlayInstruction(const tq7Api::ISound& sound) {
  // The local copy keeps both calls on the same listener, even if the first callback changes the
  // member.
  tq7Api::INavigationListener* listener = m_pNavigationListener;
  if (!listener) return -4;
  TCallOut call;
  if (!listener->IsSoundAllowed()) return -4;
  const int32 number = ++m_nInstruction;
  m_pInstructionSound = &sound;
  listener->InstructionToPlay(number);
  m_pInstructionSound = nullptr;
  return 0;
}

// Only changes are passed on. The new state is stored before the callback, so a nested report of
// the same state ends at the first test. Without a listener the stored state does not move.
void CNavigationService::OffRoute(bool offRoute) {
  if (!m_pNavigationListener || offRoute == m_bOffRoute) return;
  m_bOffRoute = offRoute;
  {
    TCallOut call;
    m_pNavigationListener->OffRouteChanged(offRoute);
  }
  TQ7_LOG(TQ7_LOG_INFO, offRoute ? "CNavigationService - off route notification"
                                 : "CNavigationService - on route notification");
}

// Overwrites the first entry that begins with the key, or appends a new one. With the key
// "landmark_orientation = " and the value "right", an existing "landmark_orientation = left"
// becomes "landmark_orientation = right", so setting a property again adds no duplicate.
void CNavigationService::SetLandmarkProperty(CJSRLandmark* landmark, const tq7PWString& key,
                                             const tq7PWString& value) {
  if (!landmark) return;
  tq7PWString text = key;
  text.Append(value.GetString());
  auto& list = landmark->GetExtraTextList();
  const int32 keyLength = int32(TQ7StrLen(key.GetString()));
  for (uint32 i = 0; i < list.GetCount(); ++i) {
    tq7ApiImpl::TStringImpl* property = static_cast<tq7ApiImpl::TStringImpl*>(list.GetAt(i));
    // Entries shorter than the key cannot match. The separate test for length 0 matters only with
    // an empty key, where an empty entry would otherwise be taken as a match.
    if (!property || property->GetLength() == 0 || property->GetLength() < keyLength) continue;
    if (TQ7StrNCmp(property->GetBuffer(), key.GetString(), uint32(keyLength)) != 0) continue;
    property->Assign(text.GetString(), int32(TQ7StrLen(text.GetString())));
    return;
  }
  list.Add(tq7ApiImpl::TStringImpl(text.GetString()));
}

namespace {

// The landmark of an instance's first waypoint with its side.
bool FirstWaypointLandmark(CRoutingEngine* engine, CJSRLandmark& landmark) {
  // An instance without an engine, a waypoint list or a first waypoint gives false, and the
  // landmark is left untouched.
  CSSWaypoints* list = engine ? engine->GetWaypoints() : nullptr;
  const TWayPoint* w = list && list->GetCount() > 0 ? list->GetWaypoint(0) : nullptr;
  if (!w) return false;
  FillLandmarkFromWaypoint(landmark, *w, false);
  // Other side values add no orientation entry, so its absence means that the side is not known as
  // left or right.
  if (w->m_nSide == 1 || w->m_nSide == 2)
    CNavigationService::SetLandmarkProperty(&landmark, tq7PWString(kOrientationKey),
                                            tq7PWString(w->m_nSide == 1 ? u"left" : u"right"));
  return true;
}

}  // namespace

// The id selects the route instance, not the waypoint: what is reported is the front of its
// waypoint list at the time of the call. The landmark is a local object that ends with this
// method.
void CNavigationService::NotifyWaypointReached(uint32 id) {
  CRoutingEngine* engine = GetRouteInstanceData(id);
  if (!m_pNavigationListener || !engine) return;
  CJSRLandmark landmark;
  if (!FirstWaypointLandmark(engine, landmark)) return;
  TCallOut call;
  m_pNavigationListener->WaypointReached(landmark);
}

void CNavigationService::NotifyDestinationReached(uint32 id) {
  CRoutingEngine* engine = GetRouteInstanceData(id);
  if (m_pNavigationListener && engine) {
    CJSRLandmark landmark;
    if (FirstWaypointLandmark(engine, landmark)) {
      TCallOut call;
      m_pNavigationListener->DestinationReached(landmark);
    }
    // The run is over for the listener, even when no landmark could be built. A later
    // StopNavigation therefore sends it no -3. If the instance is not found, the listener stays
    // set.
    m_pNavigationListener = nullptr;
  }
  DropBetterRouteCandidate(id);
}

void CNavigationService::NotifyRouteUpdated(uint32 id) {
  if (m_pNavigationListener && IsGuidedRoute(id)) {
    TCallOut call;
    m_pNavigationListener->RouteUpdated();
  }
  // The redraw is requested for other routes too and without a listener; only the callback is
  // limited to the guided route.
  if (CSceneMgr* scene = Scene()) scene->SetRedrawFlags(3);
}

void CNavigationService::NotifyRouteRecalculated(uint32 id) {
  if (!m_pNavigationListener || !IsGuidedRoute(id)) return;
  TCallOut call;
  m_pNavigationListener->RouteRecalculated();
}

void CNavigationService::StopNavigationWithError(int32 error, bool dropRoute) {
  // Read once on entry, because the tour is stopped next and the guidance test further down
  // depends on what was running before that. With error 0 and dropRoute false, a call outside a
  // tour changes nothing.
  const bool touring = IsSimulationActive();
  if (touring) {
    if (error != 0) {
      m_tripTour.StopFly(false);
    } else {
      m_tripTour.OnWaypointReached(false);
    }
  }
  if (error != 0) {
    CNavigationSys* nav = NavSys();
    // The id comes from the navigation system, not from the run's handle, and is read before
    // anything is stopped.
    const uint32 guided = nav ? nav->GetRouteIndex() : kNoRoute;
    tq7Api::IProgressListener* listener = m_pRouteInstances ? m_pRouteInstances->GetRouteListener(guided) : nullptr;
    StopRouteInstance(guided, 5, listener, true);
    if (!touring && nav && nav->IsNavigationActive()) StopGuidanceOnRoute(guided);
    SendNavigationError(error);
    // The error is sent while the listener is still set; from here on no notification reaches it.
    m_pNavigationListener = nullptr;
  }
  if (dropRoute) {
    SetGuidedRoute(nullptr);
    ClearNavigationRoute();
  }
}

// ---------------------------------------------------------------------------
// The navigation interface

namespace {

// The camera view's vanishing point starts afresh.
void ResetViewAnimations(bool vanishingPoint) {
  CSceneMgr* scene = Scene();
  if (scene && vanishingPoint)
    if (CAugReal* ar = scene->GetAugReal()) ar->ResetVanishingPoint(1);
}

}  // namespace

// At most one route is without its start, and m_nStartTakenFrom names it. Calling again for the
// same route must not remove another waypoint: A, B, C becomes B, C and stays so. Starting route 8
// after route 5 first gives route 5 its start back.
void CNavigationService::TakeRouteStart(uint32 id, CRoutingEngine* engine) {
  if (m_nStartTakenFrom == id) return;
  GiveRouteStartBack(m_nStartTakenFrom, GetRouteInstanceData(m_nStartTakenFrom));
  if (engine && engine->RemoveStartWaypoint()) m_nStartTakenFrom = id;
}

// Acts only for the route whose start was taken, so it can be called for any id. The record is
// cleared even without an engine, as there is then no list left to restore.
void CNavigationService::GiveRouteStartBack(uint32 id, CRoutingEngine* engine) {
  if (id == kNoRoute || id != m_nStartTakenFrom) return;
  m_nStartTakenFrom = kNoRoute;
  if (engine) engine->RestoreStartWaypoint();
}

// Gives -11 for an unknown route and -15 for one with a calculation error or no available route.
// The engine is set to null only in the first case.
int32 CNavigationService::RunnableRoute(uint32 id, CRoutingEngine*& engine) {
  engine = m_pRouteInstances ? m_pRouteInstances->GetRouteRoutingEngine(id) : nullptr;
  if (!engine) return -11;
  if (engine->GetError() != 0 || !engine->IsRouteAvailable(true)) return -15;
  return 0;
}

bool CNavigationService::IsGuidanceActive() {
  CNavigationSys* nav = NavSys();
  return nav && nav->IsNavigationActive();
}

// The navigation system can also be active during a simulation, which IsGuidanceActive counts and
// this method does not.
bool CNavigationService::IsNavigationActive() {
  CNavigationSys* nav = NavSys();
  return nav && nav->IsNavigationActive() && !IsSimulationActive();
}

int32 CNavigationService::StartNavigation(const tq7Api::ILandmarkList& waypoints,
                                          const tq7Api::IRoutePreferences& preferences,
                                          tq7Api::IPositionProvider* positions,
                                          tq7Api::INavigationListener* navigationListener,
                                          tq7Api::IProgressListener* progressListener) {
  (void)positions;
  CNavigationSys* nav = NavSys();
  CSceneMgr* scene = Scene();
  if (!nav || !scene || !m_pRouteInstances) return -14;
  if (nav->IsNavigationActive()) return -10;
  if (waypoints.GetCount() == 0) return -15;
  const uint32 mapId = FindMapForLandmarks(waypoints);
  if (mapId == kNoMap) return -19;
  TQ7_LOG(TQ7_LOG_INFO, "CNavigationService::StartNavigation - no of wpts %d, map id %d", int32(waypoints.GetCount()),
          int32(mapId));
  // An engine map id of -1 accepts any map. Otherwise the maps must agree: an engine on map 2
  // refuses landmarks on map 5 with -19.
  if (nav->GetEngineMapId() != -1 && uint32(nav->GetEngineMapId()) != mapId) return -19;
  // From here on a new instance exists, so each failing return below first removes it from the
  // store.
  const uint32 id = NewRouteInstance(progressListener);
  CRoutingEngine* engine = m_pRouteInstances->GetRouteRoutingEngine(id);
  if (!engine) {
    if (m_pRouteInstances->Find(id)) DeleteRouteFromStore(id);
    return -14;
  }
  m_pRouteInstances->SetRouteMapId(id, int32(mapId));
  if (scene->GetMultiMapMgr().CreateMap(mapId)) {
    if (!BindToMap(id, false)) {
      DeleteRouteFromStore(id);
      return -14;
    }
    // The traffic around the vehicle, asked for before the navigation
    // system computes the route from there.
    vec2i here;
    CTrafficManager* traffic = nullptr;
    // Traffic is fetched for car types 0 and 1 only. VehicleOnMap fills the traffic pointer, so
    // the test of that pointer has to stand after the call.
    const int32 car = preferences.GetCarType();
    if ((car == 0 || car == 1) && VehicleOnMap(*nav, int32(mapId), here, traffic) && traffic)
      traffic->DownloadRoutingData(here, true);
  }
  // The instance is looked up again before the engine pointer, taken before the map steps, is
  // used. The order of the two conditions matters.
  if (!m_pRouteInstances->Find(id) || !InsertRouteWaypoints(engine->GetWaypoints(), waypoints)) {
    DeleteRouteFromStore(id);
    return -14;
  }
  CopyPreferences(id, preferences);
  // Refused with -4 before the navigation system has been given the route, so removing the
  // instance is enough.
  if (preferences.GetCarType() == 3) {
    DeleteRouteFromStore(id);
    return -4;
  }
  // With no listener set and the error at zero, a failure while the route is being set is read
  // from m_nLastNavigationError and returned as the result of the start.
  m_pNavigationListener = nullptr;
  m_nLastNavigationError = 0;
  nav->SetRoutingObj(engine, id, m_pClient, mapId);
  PollSensors();
  if (m_nLastNavigationError != 0) {
    const int32 error = m_nLastNavigationError;
    // The navigation system lets go of the engine first, before the instance it belongs to is
    // removed.
    ClearNavigationRoute();
    m_pNavigationListener = nullptr;
    DeleteRouteFromStore(id);
    return error;
  }
  // A temporary handle is enough, since SetGuidedRoute copies its contents.
  const tq7ApiImpl::CRouteImpl handle(this, id);
  SetGuidedRoute(&handle);
  m_pNavigationListener = navigationListener;
  // Starting as off route makes the first on-route report a change, so the listener hears of it;
  // an off-route report before that is not passed on.
  m_bOffRoute = true;
  BecomeVoiceOutput();
  nav->SetNavigationActive(false);
  nav->SetNavigationActive(true);
  ResetViewAnimations(true);
  return 0;
}

int CNavigationService::StartNavigation(const tq7Api::IRoute& route, tq7Api::IPositionProvider* positions,
                                        tq7Api::INavigationListener* navigationListener,
                                        tq7Api::IProgressListener* progressListener, bool stopRunning) {
  (void)positions;
  CNavigationSys* nav = NavSys();
  if (!nav || !m_pRouteInstances) return -14;
  // The stop happens before the new route is checked, so a route refused below still leaves the
  // previous run ended, and its listener has received -3. Without stopRunning a running guidance
  // is kept and the call gives -10.
  if (stopRunning) {
    StopNavigation();
  } else if (nav->IsNavigationActive()) {
    return -10;
  }
  // The route must be this implementation's own handle type, as the cast does no check at run
  // time.
  const uint32 id = static_cast<const tq7ApiImpl::CRouteImpl&>(route).GetRouteId();
  TQ7_LOG(TQ7_LOG_INFO, "CNavigationService::StartNavigation - route id %d", int32(id));
  CRoutingEngine* engine = nullptr;
  if (const int32 refused = RunnableRoute(id, engine)) return refused;
  const int32 mapId = m_pRouteInstances->GetRouteMapId(id);
  if (nav->GetEngineMapId() != -1 && nav->GetEngineMapId() != mapId) return -19;
  // Guidance drives from the route's start: the start leaves the waypoint
  // list (and the path links count their waypoints from the next one).
  TakeRouteStart(id, engine);
  // Mode 1 holds for the length of the run; a refused start and StopNavigation both set it back to
  // 0.
  m_pRouteInstances->SetRouteCalculationMode(id, 1);
  m_pNavigationListener = nullptr;
  // StopNavigation leaves -3 here. Without the reset, the test after PollSensors would take it for
  // a refusal of the new start.
  m_nLastNavigationError = 0;
  nav->SetRoutingObj(engine, id, m_pClient, uint32(mapId));
  PollSensors();
  if (m_nLastNavigationError != 0) {
    // What the start did is undone: the navigation system keeps no route
    // of a refused start.
    const int32 error = m_nLastNavigationError;
    // This route existed before the call, so it is put back in its earlier state rather than
    // deleted, as the start on a landmark list does with its own instance.
    m_pRouteInstances->SetRouteCalculationMode(id, 0);
    GiveRouteStartBack(id, GetRouteInstanceData(id));
    ClearNavigationRoute();
    return error;
  }
  SetGuidedRoute(&static_cast<const tq7ApiImpl::CRouteImpl&>(route));
  // A recalculation of the guided route keeps to it where it can.
  engine->SetRefRouteId(*engine->GetRouteId());
  m_pNavigationListener = navigationListener;
  m_bOffRoute = true;
  BecomeVoiceOutput();
  // Set only once the start is accepted, so a refused start leaves the route's earlier progress
  // listener in place.
  m_pRouteInstances->SetRouteListener(id, progressListener);
  ResetViewAnimations(true);
  nav->SetNavigationActive(true);
  nav->ResetMatching();
  nav->ResetEngineMatching(1);
  // The traffic around the vehicle, when it is on the route's map.
  if (nav->HasGpsFix(true)) {
    vec2i here;
    CTrafficManager* traffic = nullptr;
    // A vehicle with a fix but outside the route's map still leads to a traffic request, only
    // without a position.
    const bool inside = VehicleOnMap(*nav, m_pRouteInstances->GetRouteMapId(id), here, traffic);
    RequestRunTraffic(id, inside ? &here : nullptr);
  }
  TQ7_LOG(TQ7_LOG_INFO, "CNavigationService::StartNavigation - end");
  return 0;
}

// Copies the handle, not the route data. A simulation gives -11 as well, because
// IsNavigationActive excludes it.
int CNavigationService::GetGuidedRoute(tq7Api::IRoute& route) {
  if (!IsNavigationActive() || !m_pGuidedRoute) return -11;
  CRoutingEngine* engine = GetRouteInstanceData(m_pGuidedRoute->GetRouteId());
  if (!engine || !engine->IsRouteAvailable(true)) return -11;
  static_cast<tq7ApiImpl::CRouteImpl&>(route) = *m_pGuidedRoute;
  return 0;
}

void CNavigationService::StopNavigation() {
  CNavigationSys* nav = NavSys();
  // The id and the progress listener are read before anything is stopped, since the steps below
  // need both.
  const uint32 id = nav ? nav->GetRouteIndex() : kNoRoute;
  tq7Api::IProgressListener* listener = m_pRouteInstances ? m_pRouteInstances->GetRouteListener(id) : nullptr;
  // The shown drawing no longer marks the vehicle's progress.
  if (CRouteDrawingData* drawing = GetRoute(id)) drawing->SetVehicle(-1, -1, vec2i(0, 0));
  if (CRoutingEngine* engine = m_pRouteInstances ? m_pRouteInstances->GetRouteRoutingEngine(id) : nullptr) {
    GiveRouteStartBack(id, engine);
    m_pRouteInstances->SetRouteCalculationMode(id, 0);
  }
  StopRouteInstance(id, 5, listener, false);
  StopGuidanceOnRoute(id);
  SetGuidedRoute(nullptr);
  // The guided route is already cleared when the listener hears -3. After DestinationReached there
  // is no listener left, so nothing is sent.
  if (m_pNavigationListener) {
    TCallOut call;
    m_pNavigationListener->NavigationError(-3);
  }
  m_pNavigationListener = nullptr;
  m_nLastNavigationError = -3;
}

int32 CNavigationService::SetNavigationRoadBlock(int32 length, int32 startLink) {
  return AddRoadblockAhead(length, startLink, false);
}

int32 CNavigationService::SetSimulationRoadBlock(int32 length, int32 startLink) {
  return AddRoadblockAhead(length, startLink, true);
}

// Runs the whole request again, with all its checks. If the run has ended in the meantime, the
// call gives -18 and nothing is added; if the route is still busy, it is postponed once more.
void CNavigationService::RetryRoadblockAhead(uint32 simulation) {
  AddRoadblockAhead(m_nPendingBlockLength, m_nPendingBlockLink, simulation != 0);
}

// A result of 0 means added or postponed. -18 means that there is no matching run, and -1 that the
// block could not be placed.
int32 CNavigationService::AddRoadblockAhead(int32 length, int32 startLink, bool simulation) {
  const bool active = simulation ? IsSimulationActive() : IsNavigationActive();
  const uint32 id = GetGuidedRouteId();
  CRoutingEngine* engine = m_pRouteInstances ? m_pRouteInstances->GetRouteRoutingEngine(id) : nullptr;
  CNavigationSys* nav = NavSys();
  CSceneMgr* scene = Scene();
  if (!active || !engine || !nav || !scene) return -18;
  // A start link of -1 stands for the link nearest to the vehicle.
  const int32 index = startLink == -1 ? nav->GetNearestPathLinkIndex() : startLink;
  // The path links can be used only when a nearest link is known and no calculation is running on
  // the engine; otherwise the request waits.
  if (index == 0x7FFFFFFF || !engine->IsRouteAvailable(false) || engine->IsComputing() || engine->HasThread()) {
    m_nPendingBlockLength = length;
    // The link is kept as it was passed, not as the index found above, so a -1 is resolved again
    // at the retry, by which time the vehicle may have moved on.
    m_nPendingBlockLink = startLink;
    CallLater(1000, &CNavigationService::RetryRoadblockAhead, simulation ? 1u : 0u);
    return 0;
  }
  const int32 mapId = m_pRouteInstances->GetRouteMapId(id);
  CQTMapMgr* map = mapId >= 0 ? scene->GetMultiMapMgr().GetMap(uint32(mapId)) : nullptr;
  // Without an open map there is no client, and the request ends below with -1. An existing client
  // is released whether or not the block was added.
  COpenLR_ClientTraffic* client = map ? COpenLR_ClientTraffic::Create(map, nullptr) : nullptr;
  vec2i position;
  nav->GetCurrentPosition(&position);
  const bool added =
      client && m_userRoadblocks.AddRoadblockAhead(&engine->GetPathLinkArray(), client, uint32(index), &position, length);
  if (client) client->Release();
  if (!added) {
    TQ7_LOG(TQ7_LOG_ERROR, simulation ? "Error adding simulation roadblock" : "Error adding navigation roadblock");
    return -1;
  }
  // The route's traffic is looked at again, without its old events.
  m_pRouteInstances->ResetTraffic(id, false, false, true);
  // Requested after the block is stored and the traffic reset, so that the new calculation starts
  // from the changed state.
  nav->RequestRouteRecalculation();
  scene->SetRedrawFlags(3);
  return 0;
}

void CNavigationService::RepeatVoiceInstruction() {
  // Without a client or a route the request is dropped silently.
  CNavigationSys* nav = NavSys();
  // The navigation system restarts the speaking time, then speaks when it
  // guides along an available route.
  if (nav && nav->GetGpsAndNav() && nav->GetClient() && nav->GetRouteIndex() != kNoRoute)
    nav->SpeakCurrentInstruction();
}

// The cast to the interface must come before the conversion to void*: with several base classes
// its address can differ from that of the object, and the caller can only cast back to the
// interface. Other ids give null.
void* CNavigationService::GetInterface(uint32 id) {
  return id == tq7Api::IRouteSnapshot::kInterfaceId ? static_cast<tq7Api::IRouteSnapshot*>(this) : nullptr;
}
