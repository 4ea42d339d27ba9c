/*
 * Creates, computes, reports and deletes route instances, with their engines and listeners held in
 * m_pRouteInstances. RouteCalculation either queues a command for the client's worker path or
 * sends an online request, depending on whether the waypoints lie on the route's map. Worker runs
 * are polled by GetCommandStatus, which may hand a failed one over to the online path; online
 * replies are decoded under m_tableLock on the service's thread and finished through CallLater.
 * Stopping a computation can report to the listeners and delete the instance, so callers read the
 * listener and the guided state beforehand. Init must succeed before routes can be created.
 */
#include "Engine/JSR293/NavigationService.h"

#include <algorithm>

#include "Engine/MapOverlay/Traffic/TrafficManager.h"

#include "Engine/Camera/3DCamera.h"
#include "Engine/JSR293/JSRClient.h"
#include "Engine/JSR293/NavigationServiceCalls.h"
#include "Engine/Managers/Engine.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/MapRes/RouteDrawingData.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/Utils/HTTPOffboard.h"
#include "Engine/Utils/HTTPOffboardCalculateRoute.h"
#include "Platform/Internet/ProgressListener.h"
#include "Platform/Logger.h"
#include "Platform/Periphery/EngineServices.h"
#include "Platform/Periphery/RouteInstances.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/System.h"
#include "Platform/Timers.h"
#include "SearchSys/inc/Common/RoutePreferences.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "SearchSys/inc/Routing/PRWaypoints.h"

using navservice::Engine;
using navservice::OpenMapTraffic;
using navservice::TCallOut;

namespace {

bool IsOnlineConnected() {
  CEngine* e = Engine();
  return e && e->IsOffboardConnected();
}

void RaiseException(int32 type) { tq7PException::Raise(tq7PSystem::Get(), type, 0, __LINE__, nullptr, nullptr); }

// The codes after which an offline computation without route is retried online.
bool AllowsOnlineRetry(uint32 error) {
  return error == 2 || error == 3 || error == 4 || error == 6 || error == 7 || error == 15;
}

}  // namespace

// Turns an internal error into the code listeners receive, using the error as index: 8 (no
// waypoints) gives -15 and 17 (no online route possible) gives -25. Values outside 0 to 18 give
// -1, so a new internal code needs its own table entry to be told apart.
int32 CNavigationService::PublicCode(TAlgErrors error) {
  static const int32 kCodes[19] = {0, -19, -14, -20, -19, -3, -20, -14, -15, -2,
                                   -25, -1, -1, -1, -37, -25, -22, -25, -10};
  return error >= 0 && error <= 18 ? kCodes[error] : -1;
}

CNavigationService::CNavigationService() : m_tripTour(Engine() ? Engine()->GetSceneMgr() : nullptr) {
  CEngine* engine = Engine();
  if (engine && engine->GetSceneMgr()) {
    m_pMaps = &engine->GetSceneMgr()->GetMultiMapMgr();
    // m_pMaps stays set only when the registration succeeded, because the destructor takes a
    // non-null value as the sign that an observer has to be removed.
    if (!m_pMaps->AddObserver(this)) m_pMaps = nullptr;
  }
}

// Takes or gives back one reference, returning false when there is no table or the count comes
// back negative. Giving back the last one deletes the instance, so after a true result with add
// false the id may no longer exist.
bool CNavigationService::ReferenceRouteInstance(uint32 id, bool add) {
  const int32 count = m_pRouteInstances ? m_pRouteInstances->Reference(id, add ? 1 : -1) : -1;
  if (count < 0) return false;
  // An instance being deleted (its owned list giving back its own route)
  // is not deleted again.
  if (count == 0 && !add && id != m_nDeleting) DeleteRouteFromStore(id);
  return true;
}

CNavigationService::~CNavigationService() {
  // Calls queued by CallLater are bound to this object, so they are cancelled before any of the
  // state they use is torn down.
  tq7PEmulTimer::CancelCalls(this);
  // The voice output is cleared only while it is still this object's; one set by somebody else
  // stays in place.
  if (m_pVoice && m_pVoice->GetOutput() == &m_voiceOutput) m_pVoice->SetOutput(nullptr);
  ReleaseGuidedRoute();
  CEngine* engine = Engine();
  if (m_pMaps) m_pMaps->RemoveObserver(this);
  if (engine && engine->GetSceneMgr()) {
    CNavigationSys& nav = engine->GetSceneMgr()->GetNavigationSys();
    // Navigation is detached only if it still works for this service's client, so a client that
    // has since taken over keeps its route.
    if (nav.GetClient() == m_pClient) nav.SetRoutingObj(nullptr, CNavigationSys::kNoRoute, nullptr, 0xFFFFFFFFu);
  }
  {
    std::lock_guard<std::recursive_mutex> lock(m_tableLock);
    // A worker still running reads the progress object: let it end first.
    CRouteInstanceTable* routes = m_pRouteInstances;
    if (routes)
      for (const auto& entry : routes->GetInstances())
        if (CRoutingEngine* engine = routes->GetRouteRoutingEngine(entry.first)) engine->StopRouteComputing(true);
    DestroyRouteDrawings();
    CSceneMgr* scene = navservice::Scene();
    // Instances whose flag is set hold their map, so the maps are given back here while the table
    // can still name them; once it is deleted the ids are lost.
    if (routes && scene)
      for (const auto& entry : routes->GetInstances())
        if (routes->GetRouteFlag(entry.first) && routes->GetRouteMapId(entry.first) >= 0)
          scene->GetMultiMapMgr().ReleaseMap(uint32(routes->GetRouteMapId(entry.first)));
    // Route objects an owned list gives back find no table any more.
    CRouteInstanceTable* table = m_pRouteInstances;
    m_pRouteInstances = nullptr;
    CRouteInstanceTable::Delete(table);
  }
  DestroySpareEngine();
  m_pNavigationListener = nullptr;
}

// Returns the id of the map rather than its index in the installed list, or -1 when there is no
// scene, no list or no map within the radius.
int32 CNavigationService::FindMapIdAtPosition(int32 x, int32 y, int32 radius) {
  CSceneMgr* scene = navservice::Scene();
  CInstalledMapsList* maps = scene ? scene->GetInstalledMaps() : nullptr;
  const int32 index = maps ? maps->FindMapAtPosition(vec2i(x, y), radius) : -1;
  return index < 0 ? -1 : int32(maps->GetMapId(index));
}

int32 CNavigationService::GetRouteType(uint32 route) const {
  const CRoutingEngine* engine = GetRouteInstanceData(route);
  return engine ? int32(engine->GetRouteType()) : -1;
}

// The engine goes before the map it reads is released. Setting m_nSpareMapId to -1 afterwards
// keeps a second call from releasing the same map twice.
void CNavigationService::DestroySpareEngine() {
  CRoutingEngine::Destroy(m_pSpareEngine);
  m_pSpareEngine = nullptr;
  CSceneMgr* scene = navservice::Scene();
  if (m_nSpareMapId >= 0 && scene) scene->GetMultiMapMgr().ReleaseMap(uint32(m_nSpareMapId));
  m_nSpareMapId = -1;
}

bool CNavigationService::Init(CJSRClient* client) {
  m_pRouteInstances = CRouteInstanceTable::Create(TQ7GetEngineServices());
  // On failure m_pClient stays unset and the table stays null, which the other methods answer with
  // their failure values.
  if (!m_pRouteInstances) return false;
  m_pClient = client;
  return true;
}

uint32 CNavigationService::NewRouteInstance(tq7Api::IProgressListener* listener) {
  std::lock_guard<std::recursive_mutex> lock(m_tableLock);
  const uint32 id = m_pRouteInstances ? m_pRouteInstances->NewInstance(listener) : kNoRoute;
  if (id != kNoRoute) TQ7_LOG(TQ7_LOG_INFO, "Create route %d", int32(id));
  return id;
}

// Rereads street names of instances that are idle (state 0) and have a route; those queued or
// computing are skipped because their links are not final. A map that cannot be read leaves the
// old names and does not stop the loop.
void CNavigationService::RebuildRouteTexts() {
  {
    std::lock_guard<std::recursive_mutex> lock(m_tableLock);
    if (m_pRouteInstances)
      for (auto& entry : m_pRouteInstances->GetInstances()) {
        const TRouteInstance& route = entry.second;
        if (route.status != 0 || !route.routingEngine || !route.routingEngine->IsRouteAvailable(false)) continue;
        if (!route.routingEngine->RereadStreetNames())
          TQ7_LOG(TQ7_LOG_WARNING, "Route %d keeps its road names: its map could not be read", int32(entry.first));
      }
  }
  // The generation moves on even when no route was reread, so a comparison with an earlier value
  // shows that texts were rebuilt, not that they changed.
  ++m_textsGeneration;
}

int32 CNavigationService::GetStatus(uint32 id) const {
  return m_pRouteInstances ? m_pRouteInstances->GetRouteState(id) : -1;
}

CRoutingEngine* CNavigationService::GetRouteInstanceData(uint32 id) const {
  return m_pRouteInstances ? m_pRouteInstances->GetRouteRoutingEngine(id) : nullptr;
}

tq7Api::IRoutePreferences* CNavigationService::GetRouteInstance(uint32 id) const {
  return m_pRouteInstances ? m_pRouteInstances->GetRouteInstanceObject(id) : nullptr;
}

tq7Api::IRouteListener* CNavigationService::GetRouteListener(uint32 id) const {
  const TRouteInstance* r = m_pRouteInstances ? m_pRouteInstances->Find(id) : nullptr;
  return r ? r->routeListener : nullptr;
}

bool CNavigationService::SetRouteListener(uint32 id, tq7Api::IRouteListener* listener) {
  TRouteInstance* r = m_pRouteInstances ? m_pRouteInstances->Get(id) : nullptr;
  if (!r) return false;
  r->routeListener = listener;
  // The new listener hears the route's traffic: it is looked at again.
  return m_pRouteInstances->ResetTraffic(id, false, false, false);
}

// Reaches the service through the scene instead of through its own members. False can mean that no
// listener was found as well as being the listener's own answer.
bool CNavigationService::NotifyRouteTrafficEvents(uint32 id, int32 value) {
  CSceneMgr* scene = navservice::Scene();
  CNavigationService* service = scene ? scene->GetNavigationService() : nullptr;
  tq7Api::IRouteListener* listener = service ? service->GetRouteListener(id) : nullptr;
  if (!listener) return false;
  TCallOut call;
  return listener->RouteTrafficEventsUpdated(value);
}

void CNavigationService::CallLater(uint32 delayMs, void (CNavigationService::*fn)(uint32), uint32 id) {
  tq7PEmulTimer::CallLater(delayMs, tq7std::procedure<void>(this, fn, id));
}

// Compares with the index navigation holds now, so the answer can change once guidance is
// detached; callers that need it after a stop read it first.
bool CNavigationService::IsGuidedRoute(uint32 id) const {
  CEngine* e = Engine();
  return e && e->GetSceneMgr() && e->GetSceneMgr()->GetNavigationSys().GetRouteIndex() == id;
}


void CNavigationService::NotifyStart(tq7Api::IProgressListener* l, bool offline) {
  TCallOut call;
  l->NotifyStart(offline);
}

void CNavigationService::NotifyComplete(tq7Api::IProgressListener* l, int32 code) {
  // With the last progress at 100, percentages up to 100 no longer pass the step test in
  // GetCommandStatus, so no progress follows completion until RouteCalculation sets the value back
  // to 0.
  m_nLastProgress = 100;
  TCallOut call;
  l->NotifyComplete(code, nullptr);
}

void CNavigationService::NotifyProgress(tq7Api::IProgressListener* l, int32 percent) {
  TCallOut call;
  l->NotifyProgress(percent);
}

void CNavigationService::SendNavigationError(int32 code) {
  // The code is kept even when nobody listens.
  m_nLastNavigationError = code;
  if (!m_pNavigationListener) return;
  TCallOut call;
  m_pNavigationListener->NavigationError(code);
}

void CNavigationService::OnMapRemoved(uint32 mapId) {
  // The spare engine must not keep reading a removed map.
  if (m_nSpareMapId == int32(mapId)) {
    // Unlike DestroySpareEngine this does not release the map, since the map itself is being
    // removed.
    CRoutingEngine::Destroy(m_pSpareEngine);
    m_pSpareEngine = nullptr;
    m_nSpareMapId = -1;
  }
  CEngine* e = Engine();
  if (!e || !e->GetSceneMgr() || !m_pRouteInstances) return;
  CNavigationSys& nav = e->GetSceneMgr()->GetNavigationSys();
  const uint32 guided = nav.GetRouteIndex();
  // The guided route is handled ahead of the scan below, because ending it also means stopping
  // guidance and telling the navigation listener -13, which the other routes on the map do not
  // need.
  if (m_pRouteInstances->GetRouteMapId(guided) == int32(mapId)) {
    StopRouteInstance(guided, 1, nullptr, true);
    StopGuidanceOnRoute(guided);
    DeleteRouteFromStore(guided);
    SendNavigationError(-13);
    // The run ended: its listener hears nothing more (the host may let go
    // of it now).
    m_pNavigationListener = nullptr;
  }
  for (uint32 id = m_pRouteInstances->First(); id != kNoRoute;) {
    if (m_pRouteInstances->GetRouteMapId(id) == int32(mapId)) {
      StopRouteInstance(id, 1, nullptr, true);
      DeleteRouteFromStore(id);
      // Deletion changes the table under the running iteration, so the scan starts over from the
      // first instance instead of asking for the next.
      id = m_pRouteInstances->First();
    } else {
      id = m_pRouteInstances->Next();
    }
  }
  if (nav.GetEngineMapId() == int32(mapId)) nav.InitGpsAndNav(0xFFFFFFFFu);
}

// Removes the better-route candidate of the given route unless somebody else still holds it.
// Returns the references left, the result of the deletion, or -1 when there is no candidate.
int32 CNavigationService::DropBetterRouteCandidate(uint32 id) {
  if (!m_pRouteInstances) return -1;
  const uint32 candidate = m_pRouteInstances->FindCandidateOf(id);
  if (candidate == kNoRoute) return -1;
  // A candidate that is still computing (state 2) is already deleted inside this call, because
  // code 5 becomes -3 and NotifyRouteResult deletes on a nonzero code.
  StopRouteInstance(candidate, 5, nullptr, false);
  // Adding and taking back one reference reads the count without ReferenceRouteInstance's
  // automatic deletion. A candidate with no holder goes 0, 1, 0 and is deleted; one with a single
  // holder goes 1, 2, 1 and is kept, returning 1.
  if (m_pRouteInstances->Reference(candidate, 1) < 0) return DeleteRouteFromStore(candidate);
  const int32 left = m_pRouteInstances->Reference(candidate, -1);
  if (left > 0) return left;
  return DeleteRouteFromStore(candidate);
}

// Does nothing for a route that is not guided, so callers need not ask first. A live run is
// detached from navigation and loses its road blocks, while a simulated one only has its flight
// stopped; both then drop the candidate and switch navigation off.
bool CNavigationService::StopGuidanceOnRoute(uint32 id) {
  CEngine* e = Engine();
  if (!IsGuidedRoute(id) || !e) return true;
  CNavigationSys& nav = e->GetSceneMgr()->GetNavigationSys();
  if (!IsSimulationActive()) {
    ClearRoadBlocks();
    nav.SetRoutingObj(nullptr, CNavigationSys::kNoRoute, nullptr, 0xFFFFFFFFu);
    e->GetSensorSys().SensorDataUpdate();
  } else {
    m_tripTour.StopFly(false);
  }
  DropBetterRouteCandidate(id);
  // Guidance ends with its route.
  nav.SetNavigationActive(false);
  return true;
}

// Stops the engine, then removes drawing and instance under the table lock, which keeps the online
// decoder off the engine meanwhile. Returns 0, or -11 when the id is unknown, so deleting an id
// that is already gone does no harm.
int32 CNavigationService::DeleteRouteFromStore(uint32 id) {
  TQ7_LOG(TQ7_LOG_INFO, "Delete route %d", int32(id));
  int32 mapId = -1;
  bool holdsMap = false;
  {
    std::lock_guard<std::recursive_mutex> lock(m_tableLock);
    CRouteInstanceTable* routes = m_pRouteInstances;
    if (!routes || !routes->Find(id)) return -11;
    // Map id and hold flag are read now because they vanish with the instance, while the map can
    // only be released once the engine reading it is gone.
    mapId = routes->GetRouteMapId(id);
    holdsMap = routes->GetRouteFlag(id);
    if (CRoutingEngine* engine = routes->GetRouteRoutingEngine(id)) engine->StopRouteComputing(true);
    // The drawing reads the engine: it goes first.
    RemoveRouteDrawing(id);
    // The outer id is saved because deleting one instance can lead to deleting another.
    // ReferenceRouteInstance compares with m_nDeleting to avoid deleting the same instance from
    // within its own deletion.
    const uint32 outer = m_nDeleting;
    m_nDeleting = id;
    const bool deleted = m_pRouteInstances->DeleteInstance(id);
    m_nDeleting = outer;
    if (!deleted) return -11;
  }
  CSceneMgr* scene = navservice::Scene();
  // Released after the lock has been left, and only if this instance held the map.
  if (holdsMap && scene && mapId >= 0) scene->GetMultiMapMgr().ReleaseMap(uint32(mapId));
  return 0;
}

// ---------------------------------------------------------------------------
// Calculation

TAlgErrors CNavigationService::RouteCalculation(uint32 id, TRouteCalcMode mode, tq7Api::TCommandPriority priority,
                                                bool reRoute, bool reportToListener) {
  TQ7_LOG(TQ7_LOG_INFO, "CNavigationService::RouteCalculation start");
  CRouteInstanceTable* routes = m_pRouteInstances;
  // With reportToListener the listener hears about early failures too, but gets no start call.
  // Without it, codes 8 and 17 found before the start are only returned, and the listener joins in
  // once the calculation really begins.
  tq7Api::IProgressListener* failureListener = reportToListener && routes ? routes->GetRouteListener(id) : nullptr;
  TAlgErrors result = 0;
  CRoutingEngine* engine = routes ? routes->GetRouteRoutingEngine(id) : nullptr;
  if (!engine || !engine->GetWaypoints() || engine->GetWaypoints()->GetCount() == 0) {
    result = 8;
  } else {
    const uint64 unique = uint64(uintptr_t(engine));
    TQ7_LOG(TQ7_LOG_WARNING, "### Begin routing with unique id: 0x%x%x", uint32(unique >> 32), uint32(unique));
    routes->SetRouteCalculationMode(id, mode);
    if (reRoute) {
      // Bit 1 marks a recalculation. GetCommandStatus reads it later and then retries online
      // whatever the error code was. The old better-route candidate is dropped because it was
      // compared with the route being replaced.
      routes->SetRouteOptionBits(id, uint8(routes->GetRouteOptionBits(id) | 1));
      DropBetterRouteCandidate(id);
    } else {
      routes->SetRouteOptionBits(id, uint8(routes->GetRouteOptionBits(id) & ~1));
    }
    // One waypoint off the route's map is enough to need the online service; without a connection
    // the request then ends with 17.
    bool offline = AreWaypointsInMap(id);
    if (!offline && !IsOnlineConnected()) {
      result = 17;
    } else {
      failureListener = routes->GetRouteListener(id);
      if (failureListener && !reportToListener) {
        NotifyStart(failureListener, offline);
        m_nLastProgress = 0;
      }
      tq7Api::IRoutePreferences* preferences = routes->GetRouteInstanceObject(id);
      TQ7_LOG(TQ7_LOG_ERROR, "Route calculation %s traffic",
              preferences && preferences->GetUseTraffic() ? "with" : "without");
      if (!offline) {
        if (!StartRouteCalculation_Online(id, engine, true)) return 17;
        result = 0;
      } else {
        // Nothing is computed yet: the command is only queued, and a refused command becomes 7,
        // which the listener receives as -14.
        result = m_pClient && m_pClient->QueueRouteCommand(id, priority) ? 0 : 7;
      }
    }
  }
  if (failureListener && result != 0) NotifyComplete(failureListener, PublicCode(result));
  TQ7_LOG(TQ7_LOG_INFO, "CNavigationService::RouteCalculation end with error code %d", result);
  return result;
}

// Decides whether the route can be computed on its own map. A missing engine, map id or map gives
// false, while an empty waypoint list does not by itself prevent true.
bool CNavigationService::AreWaypointsInMap(uint32 id) {
  CRoutingEngine* engine = m_pRouteInstances ? m_pRouteInstances->GetRouteRoutingEngine(id) : nullptr;
  const int32 mapId = engine ? m_pRouteInstances->GetRouteMapId(id) : -1;
  CEngine* e = Engine();
  if (!engine || !e || mapId < 0) return false;
  CQTMapMgr* map = e->GetSceneMgr()->GetMultiMapMgr().GetMap(uint32(mapId));
  if (!map) return false;
  CSSWaypoints* list = engine->GetWaypoints();
  for (int32 i = 0; list && i < list->GetCount(); ++i)
    if (!map->IsPositionOnMap(list->GetWaypoint(i)->GetPosition())) return false;
  // A guidance recalculation starts where the vehicle is: that must be on
  // the map too.
  if (m_pRouteInstances->GetRouteCalculationMode(id) != 1) return true;
  // Starts at the largest coordinates so that a position navigation does not fill in is not
  // mistaken for a real place.
  vec2i position(TQ7INT_MAX, TQ7INT_MAX);
  e->GetSceneMgr()->GetNavigationSys().GetCurrentPosition(&position);
  return map->IsPositionOnMap(position);
}

namespace {

// Where a route's traffic is looked at: the current position for a
// guidance computation inside the map, else the first waypoint.
vec2i TrafficReference(const CRouteInstanceTable& routes, uint32 id, CQTMapMgr* map) {
  CEngine* e = Engine();
  const int32 mode = routes.GetRouteCalculationMode(id);
  if ((mode == 1 || mode == 2) && e) {
    vec2i p;
    e->GetSceneMgr()->GetNavigationSys().GetCurrentPosition(&p);
    const recti* box = map ? map->GetMapRect() : nullptr;
    // Left and top belong to the map, right and bottom do not: with left 0 and right 100, x = 99
    // is inside and x = 100 falls through to the first waypoint.
    if (box && p.x >= box->left && p.x < box->right && p.y >= box->top && p.y < box->bottom) return p;
  }
  CRoutingEngine* engine = routes.GetRouteRoutingEngine(id);
  CSSWaypoints* w = engine ? engine->GetWaypoints() : nullptr;
  return w && w->GetCount() > 0 ? w->GetWaypoint(0)->GetPosition() : vec2i(0, 0);
}

}  // namespace

int32 CNavigationService::GetBetterRouteMinTimeGain() const {
  // The listener's minimum time gain (seconds).
  return m_pNavigationListener ? m_pNavigationListener->GetBetterRouteMinTimeGain() : -1;
}

// Finds the link of the guided route at which a better-route candidate starts. The candidate's
// second value names its parent, and the parent's comparison value is the link index. With 10
// links and index 12, clamp gives link 9 and no clamp gives null. The pointer leads into the
// parent's own array, so use it before that route changes.
const TLinkPathData* CNavigationService::BetterRouteStartLink(uint32 id, bool clamp) const {
  const CRouteInstanceTable* routes = m_pRouteInstances;
  const int32 parent = routes ? routes->GetRouteSecondValue(id) : -1;
  CRoutingEngine* engine = parent >= 0 ? routes->GetRouteRoutingEngine(uint32(parent)) : nullptr;
  const int32 start = engine ? routes->GetRouteComparisonValue2(uint32(parent)) : -1;
  if (!engine || start < 0 || engine->GetPathLinkSize() == 0) return nullptr;
  int32 index = start;
  if (index >= engine->GetPathLinkSize()) {
    if (!clamp) return nullptr;
    index = engine->GetPathLinkSize() - 1;
  }
  return &engine->GetPathLinkArray()[uint32(index)];
}

bool CNavigationService::StartRouteCalculation_Offline(uint32 id) {
  CRouteInstanceTable* routes = m_pRouteInstances;
  tq7Api::IProgressListener* listener = routes ? routes->GetRouteListener(id) : nullptr;
  CRoutingEngine* engine = routes ? routes->GetRouteRoutingEngine(id) : nullptr;
  bool started = false;
  if (engine) {
    CSSWaypoints* list = engine->GetWaypoints();
    // The vehicle's waypoint is matched afresh; the route shown meanwhile
    // keeps drawing its own copy of the links the worker now rewrites.
    if (list) list->UpdateGPSWaypoint(false);
    if (CRouteDrawingData* drawing = GetRoute(id)) drawing->SnapshotPathLinks();
    // The middle latitude of the waypoints sets the longitude scale, with 100000 units to a
    // degree: y values 5200000 and 5300000 give 5250000, or 52.5 degrees. The sum is taken in 64
    // bits so it cannot overflow, and without waypoints the two start values cancel out to
    // latitude 0.
    int32 low = 0x7fffffff, high = -0x7fffffff;
    for (int32 i = 0; list && i < list->GetCount(); ++i) {
      const int32 y = list->GetWaypoint(i)->GetPosition().y;
      if (y < low) low = y;
      if (y > high) high = y;
    }
    const double latitude = double((int64(low) + int64(high)) / 2) / 100000.0;
    engine->SetLongitudeScale(double(C3DCamera::ComputeLongitudeScale(latitude, 0.0f, false)));
    engine->SetOnlineConnected(IsOnlineConnected() ? 1 : 0);
    engine->SetRouteDelivered(false);
    // A better-route candidate starts on the guided route's link ahead.
    if (const TLinkPathData* start = BetterRouteStartLink(id, false))
      engine->SetStartLinkHint(start->m_nLinkOffset, start->m_nTileID, (start->m_nLinkFlags & 2) ? 2 : 1);
    CQTMapMgr* map = nullptr;
    // Old routing data is cleared before the new area is set, so the worker does not mix traffic
    // from an earlier computation into this one. Without a traffic manager the route is computed
    // all the same.
    if (CTrafficManager* traffic = OpenMapTraffic(routes->GetRouteMapId(id), &map)) {
      traffic->ClearRoutingData();
      traffic->SetRoutingArea(TrafficReference(*routes, id, map));
    }
    TQ7_LOG(TQ7_LOG_INFO, "Start route %d on client side", int32(id));
    // State 2 is set before the worker starts, since StopRouteInstance reports to the listener
    // only for that state; a failed start sets it back to 0 below.
    routes->SetRouteState(id, 2);
    const int32 mode = routes->GetRouteCalculationMode(id);
    started = engine->StartRouteComputing(&m_routeProgress, mode == 1 || mode == 2);
  }
  if (started) return true;
  // The instance is stopped and reported once, with the listener read
  // before the stop deletes it.
  RaiseException(31);
  // Asked before the instance is deleted, for the navigation error sent at the end.
  const bool guided = IsGuidedRoute(id);
  if (engine) {
    routes->SetRouteState(id, 0);
    engine->SetError(1);
    DeleteRouteFromStore(id);
  }
  if (listener) NotifyComplete(listener, -18);
  if (guided) SendNavigationError(-18);
  return false;
}

bool CNavigationService::StartRouteCalculation_Online(uint32 id, CRoutingEngine* engine, bool fromRequest) {
  CRouteInstanceTable* routes = m_pRouteInstances;
  CEngine* e = Engine();
  // Fails here without telling any listener or changing the instance.
  if (!routes || !routes->Find(id) || !engine || !e) return false;
  tq7Api::IProgressListener* listener = routes->GetRouteListener(id);
  const int32 mapId = routes->GetRouteMapId(id);
  TRouteParams params;
  CSSWaypoints* list = engine->GetWaypoints();
  for (int32 i = 0; list && i < list->GetCount(); ++i) {
    const vec2i& p = list->GetWaypoint(i)->GetPosition();
    TOnlinePoint point;
    point.x = p.x;
    point.y = p.y;
    params.waypoints.push_back(point);
  }
  TLanguageCode language;
  e->GetSceneMgr()->GetLanguage(language, false);
  // The language code sent when the scene has none; ISO 639 reserves it for local use.
  char text[24] = "qaa";
  if (language.language) language.ToString(text);
  params.interfaceLanguage = tq7PAString(text);
  params.textLanguage = params.interfaceLanguage;
  params.mode = uint32(routes->GetRouteCalculationMode(id));
  params.mapId = uint32(mapId);
  CInstalledMapsList* installed = e->GetSceneMgr()->GetInstalledMaps();
  params.mapFileNumber = installed && mapId >= 0 ? uint32(installed->GetMaxFileNumber(uint32(mapId), false))
                                                 : 0x7fffffffu;
  params.routeInstanceId = id;
  // The traffic around the reference position, when the map has it.
  CQTMapMgr* map = nullptr;
  CTrafficManager* traffic = OpenMapTraffic(mapId, &map);
  if (traffic) {
    const vec2i reference = TrafficReference(*routes, id, map);
    recti nearArea, farArea;
    // When this returns false the request goes out without traffic areas and the routing area
    // stays as it was.
    if (traffic->GetRoutingTrafficBlock(reference, nearArea, farArea, params.trafficData, params.trafficDataLength,
                                        params.trafficText)) {
      const recti* areas[2] = {&nearArea, &farArea};
      int32* fields[2] = {params.trafficA, params.trafficB};
      for (int k = 0; k < 2; ++k) {
        fields[k][0] = areas[k]->left;
        fields[k][1] = areas[k]->top;
        fields[k][2] = areas[k]->right;
        fields[k][3] = areas[k]->bottom;
      }
      traffic->SetRoutingArea(reference);
    }
  }
  // The guided route's remaining time and traffic delay are known for no
  // request but a better route's (and there only with traffic routing data).
  params.remainingValue = 0xFFFFFFFFu;
  params.trafficValue = 0xFFFFFFFFu;
  // A better-route candidate goes from the guided route's link ahead; it
  // is asked for only while that route is guided and someone listens.
  const int32 parent = routes->GetRouteSecondValue(id);
  // A parent id of 0 or more marks a better-route candidate; ordinary routes skip this block and
  // keep both values at 0xFFFFFFFF, meaning unknown.
  if (parent >= 0) {
    const TLinkPathData* start = BetterRouteStartLink(id, true);
    if (!start || !IsGuidedRoute(uint32(parent)) || !m_pNavigationListener) {
      // This call may delete the instance and its engine, so nothing of either may be touched
      // afterwards.
      StopRouteInstance(id, 17, listener, true);
      return false;
    }
    // The guided route's traffic delay and remaining time from that link
    // (known only where its map has traffic); a candidate that cannot gain
    // the listener's minimum even then is not asked for.
    CRoutingEngine* guided = GetRouteInstanceData(uint32(parent));
    // (the link BetterRouteStartLink gave: the candidate link index clamped
    // to the guided route's last link)
    const int32 index = std::min(routes->GetRouteComparisonValue2(uint32(parent)), guided->GetPathLinkSize() - 1);
    uint32 delay = 0;
    bool known = false;
    if (traffic) {
      tq7Api::IRouteListener* routeListener = GetRouteListener(uint32(parent));
      // Without a route listener a look-ahead of 30 is used.
      const int32 lookAhead = routeListener ? routeListener->GetTrafficLookAhead() : 30;
      known = ComputeRouteTrafficDelay(guided, uint32(parent), index, lookAhead, delay) == 0;
      traffic->ClearRoutingData();
    }
    const int32 minGain = GetBetterRouteMinTimeGain();
    if (known) {
      uint64 remaining = 0;
      // Links 0 up to and including index count as still to be driven, so the array runs from the
      // destination backwards. Times 40, 50 and 60 with index 1 leave 90.
      for (int32 i = 0; i <= index; ++i) remaining += guided->GetPathLinkArray()[uint32(i)].m_nLinkTime;
      params.remainingValue = uint32(remaining);
      params.trafficValue = delay;
      // Even a candidate taking no time at all could save only this sum: 90 remaining plus 20
      // delay is below a minimum gain of 120, so no request is sent. The sum is signed 64 bit
      // because the minimum can be negative.
      if (int64(remaining) + int64(delay) < int64(minGain)) {
        StopRouteInstance(id, 17, listener, true);
        return false;
      }
    }
    params.listenerValue = minGain;
    params.linkValueA = start->m_nLinkOffset;
    params.linkValueB = start->m_nTileID;
    params.linkKind = (start->m_nLinkFlags & 2) ? 2 : 1;
  }
  m_userRoadblocks.WriteRoadblockLinks(params.roadblocks);
  // Only a fresh request clears the old route, and the drawing takes its copy of the links before
  // they go. A retry after a failed offline run leaves the engine's route data alone.
  if (fromRequest) {
    if (CRouteDrawingData* drawing = GetRoute(id)) drawing->SnapshotPathLinks();
    engine->ResetRoute(true, false);
  }
  {
    // OnlineRouteResponseUpdated decodes on another thread under this lock, so the decoder is
    // reset under it too, and before the request that will feed it.
    std::lock_guard<std::recursive_mutex> lock(m_tableLock);
    engine->ResetOnlineRouteDecoder();
  }
  HTTPOffboard* offboard = e->GetOffboard();
  if (!offboard || offboard->CalculateRoute(&params, this) != 0) {
    StopRouteInstance(id, 17, listener, true);
    if (IsGuidedRoute(id)) SendNavigationError(-25);
    return false;
  }
  routes->SetRouteState(id, 2);
  return true;
}

// Polled while a route command is in the queue: reports progress as long as the worker runs, then
// either retries online or finishes the route. A route deleted meanwhile counts as finished, not
// failed.
int32 CNavigationService::GetCommandStatus(int32 type, uint32 id) {
  if (type != IQueableObject::eQRoute) return IQueableObject::eQFailed;
  CRoutingEngine* engine = m_pRouteInstances ? m_pRouteInstances->GetRouteRoutingEngine(id) : nullptr;
  if (!engine) return IQueableObject::eQFinished;
  if (engine->HasThread()) {
    tq7Api::IProgressListener* l = m_pRouteInstances->GetRouteListener(id);
    if (!l) return IQueableObject::eQRunning;
    const int32 total = m_routeProgress.m_nRangeEnd, current = m_routeProgress.m_nPosition;
    // A position of 30 in a range of 120 gives 25 percent; an empty range or negative position
    // gives 0 instead of a division by zero.
    const int32 percent = total < 1 || current < 0 ? 0 : int32(float(current) / float(total) * 100.0f);
    const int32 step = tq7Platform::GetAppVariant() == 32 ? 5 : 1;
    // With a step of 5 and 20 reported last, 24 stays silent and 25 is sent, which limits how
    // often the listener is called.
    if (percent - m_nLastProgress >= step) {
      m_nLastProgress = percent;
      NotifyProgress(l, percent);
    }
    return IQueableObject::eQRunning;
  }
  // A retry needs no route, a connection and no cancellation by the user, plus either a
  // recalculation or a suitable error: a first calculation failing with 3 is retried, one failing
  // with 5 is not.
  const bool retry = !engine->IsRouteAvailable(false) && IsOnlineConnected() && !engine->IsUserExit() &&
                     ((m_pRouteInstances->GetRouteOptionBits(id) & 1) || AllowsOnlineRetry(engine->GetError()));
  TQ7_LOG(TQ7_LOG_INFO, "Finish route %d on client side. %s", int32(id), "");
  if (retry) {
    StartRouteCalculation_Online(id, engine, false);
    // The queued command is over either way; from here on the online reply drives the route.
    return IQueableObject::eQFinished;
  }
  return EndRouteComputing(id) ? IQueableObject::eQFinished : IQueableObject::eQFailed;
}

// Runs on the online service's worker: the decoder is reached under the
// table lock, and a rejection is only answered here (the transfer then
// ends); the stop and its report go to the tick thread.
bool CNavigationService::OnlineRouteResponseUpdated(uint32 id, const uint8* data, uint32 size) {
  std::lock_guard<std::recursive_mutex> lock(m_tableLock);
  CRoutingEngine* engine = m_pRouteInstances ? m_pRouteInstances->GetRouteRoutingEngine(id) : nullptr;
  if (!engine || !engine->DecodeOnlineRouteResponse(data, size)) {
    RaiseException(engine ? 9 : 31);
    TQ7_LOG(TQ7_LOG_ERROR, "EndRouteCommand error - the route was wrongly loaded or the route was wrong!");
    CallLater(0, &CNavigationService::OnOnlineRouteRejected, id);
    return false;
  }
  // Null data that the decoder accepted ends the transfer, and only then is the route handed over
  // for finishing. Earlier blocks are just decoded.
  if (!data) {
    if (engine->GetWaypoints()) engine->GetWaypoints()->SetChanged(true);
    CallLater(1, &CNavigationService::OnOnlineRouteReceived, id);
  }
  return true;
}

void CNavigationService::OnOnlineRouteRejected(uint32 id) {
  // The instance may have been deleted between the rejection on the worker and this delayed call.
  if (!m_pRouteInstances || !m_pRouteInstances->Find(id)) return;
  const bool guided = IsGuidedRoute(id);
  StopRouteInstance(id, 1, m_pRouteInstances->GetRouteListener(id), true);
  if (guided) SendNavigationError(-18);
}

void CNavigationService::OnOnlineRouteReceived(uint32 id) {
  // A reply taken whole with path links is the route: the code an offline
  // attempt left (a failure retried online) is not its result.
  CRoutingEngine* engine = GetRouteInstanceData(id);
  // Without path links the error stays as it is, so EndRouteComputing does not see an empty reply
  // as a success.
  if (engine && engine->GetPathLinkSize() > 0) {
    engine->SetError(0);
    engine->SetRouteAvailable(true);
  }
  EndRouteComputing(id);
  // The engine is looked up again because finishing the route may have deleted the instance.
  if (CRoutingEngine* bound = GetRouteInstanceData(id)) DownloadRouteMapTiles(id, bound->GetMapId());
}

// Ends a computation, returning 0 only for an unknown id. The listener is told only if the state
// was 2; otherwise the error is merely stored, and only when record is set. For state 2 with a
// nonzero public code the instance is deleted before this returns.
int32 CNavigationService::StopRouteInstance(uint32 id, TAlgErrors error, tq7Api::IProgressListener* listener,
                                            bool record) {
  CRouteInstanceTable* routes = m_pRouteInstances;
  if (!routes || !routes->Find(id)) return 0;
  const int32 status = routes->GetRouteState(id);
  CRoutingEngine* engine = routes->GetRouteRoutingEngine(id);
  const bool workerRan = engine && engine->HasThread();
  if (engine) engine->StopRouteComputing(true);
  // State 2 without a worker thread means the online service has the request, so it is cancelled
  // there. That is why workerRan is read before the engine is stopped.
  if (status == 2 && !workerRan && IsOnlineConnected()) Engine()->GetOffboard()->CancelCalculateRoute(id);
  // Set before anyone is notified, so a listener that stops the same route again from its callback
  // does not cause a second report.
  routes->SetRouteState(id, 0);
  if (status != 2) {
    if (record && engine) engine->SetError(uint32(error));
    return 1;
  }
  if (engine) engine->SetError(uint32(error));
  NotifyRouteResult(id, listener);
  return 1;
}

// The listener hears the result while the instance still exists. Code 0 leaves everything in
// place; any other code ends guidance if this route is guided and deletes the instance. A missing
// engine counts as error 7, so -14 is sent.
void CNavigationService::NotifyRouteResult(uint32 id, tq7Api::IProgressListener* listener) {
  CRoutingEngine* engine = GetRouteInstanceData(id);
  const int32 code = engine ? PublicCode(TAlgErrors(engine->GetError())) : PublicCode(7);
  if (listener) NotifyComplete(listener, code);
  if (code == 0) return;
  if (IsGuidedRoute(id)) {
    SendNavigationError(code);
    m_pNavigationListener = nullptr;
    StopGuidanceOnRoute(id);
  }
  DeleteRouteFromStore(id);
}

void CNavigationService::ReportRouteFailure(uint32 id, TAlgErrors error) {
  if (!m_pRouteInstances || !m_pRouteInstances->Find(id)) return;
  tq7Api::IProgressListener* listener = m_pRouteInstances->GetRouteListener(id);
  CEngine* e = Engine();
  const bool guided = IsGuidedRoute(id);
  // A guided route that needs the online service while the user lets the
  // engine connect keeps its instance: the connection may come back.
  const CCommonSettingsImpl* settings = e ? &e->GetCommonSettings() : nullptr;
  // Error 17 alone is treated this way; other errors on a guided route end it below.
  if (settings && settings->GetAllowConnection() && settings->GetAllowOffboardServices() && guided && error == 17) {
    FailForNoConnection(id, listener);
    return;
  }
  DeleteAlternatives(id);
  // If the route was computing, it is already deleted here, and the DeleteRouteFromStore calls
  // below just return -11. They matter for a route that was not in state 2.
  StopRouteInstance(id, error, listener, true);
  if (!guided) {
    DeleteRouteFromStore(id);
    return;
  }
  StopGuidanceOnRoute(id);
  DeleteRouteFromStore(id);
  SendNavigationError(PublicCode(error));
  m_pNavigationListener = nullptr;
}

// Reports -25, the public form of error 17, but keeps the instance and any guidance on it so the
// route can be computed again.
void CNavigationService::FailForNoConnection(uint32 id, tq7Api::IProgressListener* listener) {
  if (!m_pRouteInstances || !m_pRouteInstances->Find(id)) return;
  if (CRoutingEngine* engine = m_pRouteInstances->GetRouteRoutingEngine(id)) {
    engine->SetError(17);
    if (CSSWaypoints* list = engine->GetWaypoints())
      if (list->GetCount()) list->SetChanged(false);
  }
  m_pRouteInstances->SetRouteState(id, 0);
  if (listener) NotifyComplete(listener, -25);
}

// Stops only the engine: the instance keeps its state and no listener is told. True means there
// was nothing to stop or the engine recorded a user exit.
bool CNavigationService::CancelRouteComputing(uint32 id) {
  CRoutingEngine* engine = GetRouteInstanceData(id);
  if (!engine) return true;
  engine->StopRouteComputing(true);
  return engine->IsUserExit();
}

// True while the state is 2, which both start methods set for a running computation; with
// alsoQueued state 1 counts as well. A finished route, back in state 0, gives false.
bool CNavigationService::IsRouteInstanceReady(uint32 id, bool alsoQueued) const {
  const int32 status = GetStatus(id);
  return status == 2 || (alsoQueued && status == 1);
}

void CNavigationService::UpdateWaypoints(CRoutingEngine* engine, TWpDraw event) {
  if (!engine || !m_pRouteInstances) return;
  const uint32 route = m_pRouteInstances->FindByEngine(engine);
  // An engine that belongs to no instance has no drawing to update.
  if (route == kNoRoute) return;
  if (CRouteDrawingData* data = GetRouteDrawingData(route)) data->UpdateWaypoints(int32(event), waypointLabels);
}
