// The public routing interface of the navigation service and the end of a
// route computation: the request's instances (main route and alternatives)
// bound to the map that holds the landmarks, the result list the completion
// fills and orders, the roadblocks on a route's instructions, and the map
// look-ups over the installed maps.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "Engine/ApiImpl/Routes.h"
#include "Engine/JSR293/LandmarkTexts.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/JSR293/NavigationServiceCalls.h"
#include "Engine/JSR293/RouteOrder.h"
#include "Engine/MapOverlay/Traffic/TrafficManager.h"
#include "Engine/MapOverlay/Traffic/RouteTraffic.h"
#include "Engine/Navigation/NavigationInfo.h"
#include "Engine/Navigation/NavigationSys.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/QTMap/QTreeNode.h"
#include "Engine/StringRes/TrafficCheck.h"
#include "Engine/Utils/HTTPOffboardDownloadTiles.h"
#include "Platform/Timers.h"
#include "Engine/ApiImpl/Values/RoutePreferencesImpl.h"
#include "Platform/Imaging/Geometry2D.h"
#include "Platform/Logger.h"
#include "Platform/Periphery/RouteInstances.h"
#include "SearchSys/inc/Common/RoutePreferences.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "SearchSys/inc/Routing/PRWaypoints.h"

using navservice::OpenMapTraffic;
using navservice::Scene;
using navservice::TCallOut;

namespace {

// Runs route requests from the landmarks to the finished result list. CalculateRoute picks a map,
// creates and binds an instance, copies preferences and waypoints, adds up to two alternatives and
// launches the computation; EndRouteComputing later binds online results, fills and sorts the list
// and tells the listeners. The instance table ties these steps together: it holds each route's
// engine, map id, state, result list, and a flag saying that the instance holds a reference to its
// map. Better route candidates are compared with the guided route from the link where the two
// part. Path links are stored from the destination to the start, so a higher index lies earlier on
// the route.
CInstalledMapsList* InstalledMaps() {
  CSceneMgr* scene = Scene();
  return scene ? scene->GetInstalledMaps() : nullptr;
}

// Car types 0 and 1 are the ones that get alternatives, traffic in advance and a sorted result
// list.
bool IsCarRoute(const tq7Api::IRoutePreferences& p) { return p.GetCarType() == 0 || p.GetCarType() == 1; }

// Matches each waypoint again through the engine, for use once the engine has a new map reader or
// new tiles. A null engine or an empty list does nothing.
void RematchWaypoints(CRoutingEngine* engine) {
  CSSWaypoints* w = engine ? engine->GetWaypoints() : nullptr;
  for (int32 i = 0; w && i < w->GetCount(); ++i) w->SetWaypointData(i);
}

// The routing engine registered with the navigation system (its guidance
// engine follows the engine's computations).
void RegisterWithNavigation(CRoutingEngine* engine) {
  CSceneMgr* scene = Scene();
  CNavigationSys* nav = scene ? &scene->GetNavigationSys() : nullptr;
  if (engine && nav && nav->GetGpsAndNav()) nav->AttachRouting(engine);
}

}  // namespace

// ---------------------------------------------------------------------------
// Map look-ups

bool CNavigationService::CollectMapsAroundPosition(tq7std::vector<int32>& indexes, const vec2i& p, int32 radius) {
  CInstalledMapsList* maps = InstalledMaps();
  if (!maps) return false;
  // Widens a square around the position in steps of 5000 units, or 0.05 degrees, and stops at the
  // first size that hits a map. The first step runs even for a smaller radius, and the 64-bit
  // counter cannot overflow when the radius is near the int32 limit.
  for (int64 r = 5000; r == 5000 || r <= radius; r += 5000) {
    const int32 h = int32(r);
    const vec2i probes[5] = {p, vec2i(p.x - h, p.y - h), vec2i(p.x - h, p.y + h), vec2i(p.x + h, p.y - h),
                             vec2i(p.x + h, p.y + h)};
    bool hit = false;
    for (const vec2i& q : probes) {
      const int32 index = maps->FindMapAtPosition(q, h);
      if (index < 0) continue;
      // Indexes are appended without removing duplicates, because the number of hits serves as the
      // vote in MostFrequentIndex. The caller's earlier entries are kept.
      indexes.push_back(index);
      hit = true;
    }
    if (hit) return true;
  }
  return false;
}

// Returns the value that occurs most often, and the smaller one on a tie: {4, 2, 4, 2, 7} gives 2.
// An empty list gives -1.
int32 CNavigationService::MostFrequentIndex(const tq7std::vector<int32>& indexes) {
  int32 best = -1;
  uint32 bestCount = 0;
  for (uint32 i = 0; i < indexes.size(); ++i) {
    uint32 count = 0;
    for (uint32 j = 0; j < indexes.size(); ++j) count += indexes[j] == indexes[i];
    if (count > bestCount || (count == bestCount && indexes[i] < best)) {
      best = indexes[i];
      bestCount = count;
    }
  }
  return best;
}

// Returns a map id, not the position in the installed list that the vote works with. Nothing found
// within the radius gives -1.
int32 CNavigationService::FindMapForPosition(const vec2i& position, int32 radius) {
  tq7std::vector<int32> indexes;
  CollectMapsAroundPosition(indexes, position, radius);
  const int32 index = MostFrequentIndex(indexes);
  if (index < 0) return -1;
  CInstalledMapsList* maps = InstalledMaps();
  return maps ? int32(maps->GetMapId(index)) : int32(kNoMap);
}

bool CNavigationService::MatchLinkDebug(const vec2i& position, TLinkDebugData& data, uint32 tileId,
                                        uint32 routeOffset) {
  CSceneMgr* scene = Scene();
  if (!scene) return false;
  // The spare engine is created on first use and kept for later look-ups, apart from the engines
  // in the route table.
  if (!m_pSpareEngine && !(m_pSpareEngine = CRoutingEngine::Create())) return false;
  const int32 mapId = FindMapForPosition(position, 250000);
  if (mapId < 0) return false;
  CQTMultiMapMgr& maps = scene->GetMultiMapMgr();
  // This has to be read before CreateMap below, which would make every map look as if it had been
  // open already.
  const bool openedHere = maps.GetMap(uint32(mapId)) == nullptr;
  if (m_nSpareMapId != mapId) {
    // Bound to another map: that map's reference goes, this map's is taken
    // (opening it when it is not open).
    if (m_nSpareMapId >= 0) maps.ReleaseMap(uint32(m_nSpareMapId));
    // The id is cleared before the new map is opened, so if CreateMap fails, the reference just
    // released is not released a second time on the next call.
    m_nSpareMapId = -1;
    if (!maps.CreateMap(uint32(mapId))) return false;
    m_nSpareMapId = mapId;
  }
  CQTMapMgr* map = maps.GetMap(uint32(mapId));
  // Init binds the engine again when the map or its reader changed: a map
  // opened here is a new object, even where it took the address of one
  // closed before, and the map's shared reader is attached to it anew.
  const bool bound = map && m_pSpareEngine->Init(map, scene, uint32(mapId), nullptr, nullptr);
  const bool found = bound && m_pSpareEngine->DoMatchForLinkDebug(position, data, tileId, routeOffset);
  // A failed binding drops the engine; a map opened for this look-up
  // closes again, with the engine bound to it.
  if (!bound || openedHere) DestroySpareEngine();
  return found;
}

// Collects the map hits of all landmarks in one list and lets the most frequent map win. A
// landmark that cannot be read, or that lies on no installed map within the radius, makes the
// whole search return kNoMap.
uint32 CNavigationService::FindMapForLandmarks(const tq7Api::ILandmarkList& landmarks) {
  tq7std::vector<int32> indexes;
  for (uint32 i = 0; i < landmarks.GetCount(); ++i) {
    CJSRLandmark copy;
    const CJSRLandmark* landmark = LandmarkAt(landmarks, i, copy);
    if (!landmark) return kNoMap;
    CBaseWaypoint waypoint;
    FillWaypointFromLandmark(waypoint, *landmark);
    if (!CollectMapsAroundPosition(indexes, waypoint.GetPosition(), 250000)) return kNoMap;
  }
  const int32 index = MostFrequentIndex(indexes);
  CInstalledMapsList* maps = InstalledMaps();
  return index < 0 || !maps ? uint32(kNoMap) : maps->GetMapId(index);
}

int32 CNavigationService::GetRouteMapId(uint32 id) const {
  return m_pRouteInstances ? m_pRouteInstances->GetRouteMapId(id) : -1;
}

// Looks for a link with flag 0x1000, the same bit that FillRouteSegments reports for each leg. A
// route in status 2 gives false without its links being read.
bool CNavigationService::HasFlaggedLinks(uint32 id) const {
  CRoutingEngine* engine = GetRouteInstanceData(id);
  if (!engine || GetStatus(id) == 2) return false;
  const CPathLinkArray& links = engine->GetPathLinkArray();
  for (uint32 k = 0; k < uint32(engine->GetPathLinkSize()); ++k)
    if (links[k].m_nLinkFlags & 0x1000) return true;
  return false;
}

// The road class is the low four bits of the link type, and classes 9 and 10 count, as in the link
// kind test of the route queries.
bool CNavigationService::ContainsFerry(uint32 id) const {
  CRoutingEngine* engine = GetRouteInstanceData(id);
  if (!engine || !engine->IsRouteAvailable(false)) return false;
  const CPathLinkArray& links = engine->GetPathLinkArray();
  for (uint32 k = 0; k < uint32(engine->GetPathLinkSize()); ++k) {
    const uint8 roadClass = links[k].m_nLinkType & 0x0F;
    if (roadClass == 9 || roadClass == 10) return true;
  }
  return false;
}

IWaypointsEng* CNavigationService::GetRouteWaypoints(uint32 id) const {
  CRoutingEngine* engine = GetRouteInstanceData(id);
  return engine ? engine->GetWaypoints() : nullptr;
}

// Turns the table's unsigned kNoRoute into -1, so callers can test the sign.
int32 CNavigationService::GetRouteIdOfEngine(const CRoutingEngine* engine) const {
  if (!engine || !m_pRouteInstances) return -1;
  const uint32 id = m_pRouteInstances->FindByRoutingEngine(engine);
  return id == kNoRoute ? -1 : int32(id);
}

bool CNavigationService::GetRouteWaypointData(uint32 id, int32 index, TWaypointMatchData& data) const {
  CSSWaypoints* w = GetRouteInstanceData(id) ? GetRouteInstanceData(id)->GetWaypoints() : nullptr;
  // The index is checked against the list before the waypoint is fetched, and data stays untouched
  // when the result is false.
  const TWayPoint* waypoint = w && index >= 0 && index < w->GetCount() ? w->GetWaypoint(index) : nullptr;
  if (!waypoint) return false;
  waypoint->GetMatchData(data);
  return true;
}

bool CNavigationService::IsRouteAvailable(uint32 id, bool complete) const {
  CRoutingEngine* engine = GetRouteInstanceData(id);
  return engine && engine->IsRouteAvailable(complete);
}

// Hands out the engine's own array and not a copy, so the pointer is of use just as long as the
// engine keeps that result.
CPathLinkArray* CNavigationService::GetRoutePathLinks(uint32 id) const {
  CRoutingEngine* engine = GetRouteInstanceData(id);
  return engine ? &engine->GetPathLinkArray() : nullptr;
}

// Appends to the caller's list without clearing it. Null waypoints are left out, so after a gap a
// landmark's position in the list no longer equals its waypoint index.
bool CNavigationService::GetWaypointLandmarks(uint32 id, tq7Api::ILandmarkList& landmarks) const {
  CRoutingEngine* engine = GetRouteInstanceData(id);
  CSSWaypoints* waypoints = engine ? engine->GetWaypoints() : nullptr;
  if (!waypoints) return false;
  for (int32 i = 0; i < waypoints->GetCount(); ++i) {
    const CBaseWaypoint* w = waypoints->GetWaypoint(i);
    if (!w) continue;
    CJSRLandmark landmark;
    FillLandmarkFromWaypoint(landmark, *w, false);
    landmarks.Add(landmark);
  }
  return true;
}

void CNavigationService::OnTrafficTileUpdated(uint32 tileKey) {
  if (m_pRouteInstances) m_pRouteInstances->MarkTrafficTile(tileKey);
}

// ---------------------------------------------------------------------------
// Calculation requests

bool CNavigationService::BindToMap(uint32 id, bool rematch) {
  CRoutingEngine* engine = m_pRouteInstances ? m_pRouteInstances->GetRouteRoutingEngine(id) : nullptr;
  const int32 mapId = engine ? m_pRouteInstances->GetRouteMapId(id) : -1;
  CSceneMgr* scene = Scene();
  if (!engine || !scene || mapId < 0) return false;
  CQTMultiMapMgr& maps = scene->GetMultiMapMgr();
  // Takes a reference to the map, which must either be recorded with SetRouteFlag or be given
  // back.
  CQTMapMgr* map = maps.CreateMap(uint32(mapId));
  // A map that cannot be opened is not a failure here: the route stays unbound with its flag
  // unset, and EndRouteComputing binds the engine when an online result arrives.
  if (!map) return true;
  // Route calculation reads the map's traffic and roadblocks through its manager.
  CTrafficManager* traffic = map->GetTrafficManager();
  // The roadblocks are attached before Init, so the traffic manager given to the engine already
  // knows them.
  if (traffic) traffic->SetUserRoadblocks(&m_userRoadblocks);
  if (!engine->Init(map, scene, uint32(mapId), traffic, traffic)) {
    // The flag is not set yet at this point, so the reference has to be returned here.
    maps.ReleaseMap(uint32(mapId));
    return false;
  }
  if (rematch) RematchWaypoints(engine);
  // The flag records that the instance holds a map reference. MakeAlternatives reads it to decide
  // whether the alternatives need references of their own.
  m_pRouteInstances->SetRouteFlag(id, true);
  return true;
}

void CNavigationService::CopyPreferences(uint32 id, const tq7Api::IRoutePreferences& p) {
  TRouteInstance* r = m_pRouteInstances ? m_pRouteInstances->Get(id) : nullptr;
  CRoutingEngine* engine = r ? m_pRouteInstances->GetRouteRoutingEngine(id) : nullptr;
  if (!engine) return;
  // Without a services manager to make it, the instance gets a plain one
  // (the table deletes it).
  if (!m_pRouteInstances->GetRouteInstanceObject(id)) r->routePreferences = new tq7ApiImpl::CRoutePreferencesImpl();
  tq7Api::IRoutePreferences* own = m_pRouteInstances->GetRouteInstanceObject(id);
  if (!own) return;
  // The values are copied one by one into the instance's own object, so later changes to the
  // caller's preferences do not reach a running computation.
  own->SetAvoidMotorways(p.GetAvoidMotorways());
  own->SetAvoidTollRoads(p.GetAvoidTollRoads());
  own->SetAvoidFerries(p.GetAvoidFerries());
  own->SetDrivingMode(p.GetDrivingMode());
  own->SetCarType(p.GetCarType());
  own->SetUseTraffic(p.GetUseTraffic());
  own->SetAvoidTurnAroundInstructions(p.GetAvoidTurnAroundInstructions());
  engine->SetRouteOptions(own, nullptr);
  CEngine* host = navservice::Engine();
  engine->SetPreferences(own, host ? &host->GetCommonSettings() : nullptr);
  engine->SetRouteType(uint32(p.GetDrivingMode()), uint32(p.GetCarType()));
}

// The alternatives must go first, because their ids are found through the main route's engine.
void CNavigationService::DeleteWithAlternatives(uint32 id) {
  DeleteAlternatives(id);
  DeleteRouteFromStore(id);
}

// Works in three steps: collect the ids, make the main engine forget them, then delete the
// instances. Clearing first would lose the ids, and deleting first would leave the engine listing
// routes that are gone.
void CNavigationService::DeleteAlternatives(uint32 id) {
  CRoutingEngine* engine = GetRouteInstanceData(id);
  uint32 alternatives[2] = {kNoRoute, kNoRoute};
  for (uint32 k = 0; engine && k < 2; ++k) {
    CRoutingEngine* alt = nullptr;
    const uint32 altId = engine->GetAlternativeRoute(k, alt);
    if (alt) alternatives[k] = altId;
  }
  if (engine) engine->ClearAlternativeRoutes();
  for (uint32 altId : alternatives)
    if (altId != kNoRoute) DeleteRouteFromStore(altId);
}

// Creates two alternative instances beside the main route. On false the main route and the
// alternatives made so far have been deleted, so the caller must not use the id any more.
bool CNavigationService::MakeAlternatives(uint32 id, const tq7Api::IRoutePreferences& preferences,
                                          tq7Api::IProgressListener* listener) {
  CSceneMgr* scene = Scene();
  for (int32 k = 0; k < 2; ++k) {
    CRouteInstanceTable& table = *m_pRouteInstances;
    const bool holds = table.GetRouteFlag(id);
    const int32 mapId = table.GetRouteMapId(id);
    CRoutingEngine* mainEngine = table.GetRouteRoutingEngine(id);
    const uint32 altId = NewRouteInstance(listener);
    CRoutingEngine* altEngine = table.GetRouteRoutingEngine(altId);
    if (!altEngine || !mainEngine->AddAlternativeRoute(altEngine, altId)) {
      // An instance the main engine did not accept is not in its list, so DeleteWithAlternatives
      // would miss it and it is deleted here by itself.
      if (table.Find(altId)) DeleteRouteFromStore(altId);
      DeleteWithAlternatives(id);
      return false;
    }
    // The route's waypoints, matched at their insertion: the worker builds
    // the alternative's instructions along them.
    // The worker numbers the route's waypoints in order as it runs; the
    // copies carry those numbers already.
    CSSWaypoints* copies = altEngine->GetWaypoints();
    copies->CopyFrom(*mainEngine->GetWaypoints(), true);
    for (int32 i = 0; i < copies->GetCount(); ++i) copies->GetWaypoint(i)->m_nWaypointNum = uint16(i);
    table.SetRouteMapId(altId, mapId);
    // Each alternative takes its own reference to the map, so the routes can be deleted
    // independently. This happens just when the main route holds one.
    const bool altHolds = holds && scene && scene->GetMultiMapMgr().CreateMap(uint32(mapId)) != nullptr;
    table.SetRouteFlag(altId, altHolds);
    // If the main route holds the map but the alternative could not get it, the whole request is
    // given up.
    if (holds && !altHolds) {
      DeleteWithAlternatives(id);
      return false;
    }
    CopyPreferences(altId, preferences);
    RegisterWithNavigation(altEngine);
    // State 1 marks the alternative as being computed until EndRouteComputing sets it back to 0.
    table.SetRouteState(altId, 1);
  }
  m_pRouteInstances->GetRouteRoutingEngine(id)->SetAlternativeCount(2);
  return true;
}

// Checks the request, builds the instance and launches the computation. A result of 0 means
// launched, not finished: the list is filled later by EndRouteComputing, so it has to live until
// then. Fewer than two waypoints give -15, no common map -19, car type 3 -4, and a failed set-up
// -14.
int32 CNavigationService::CalculateRoute(tq7Api::IRouteList& routes, const tq7Api::ILandmarkList& waypoints,
                                         const tq7Api::IRoutePreferences& preferences,
                                         tq7Api::IProgressListener* listener, tq7Api::TCommandPriority priority,
                                         bool internalRequest) {
  const uint32 count = waypoints.GetCount();
  if (count < 2) return -15;
  const uint32 mapId = FindMapForLandmarks(waypoints);
  if (mapId == kNoMap) return -19;
  TQ7_LOG(TQ7_LOG_INFO, "CNavigationService::CalculateRoute - no of wpts %d, map id %d", int32(count), int32(mapId));
  const uint32 id = NewRouteInstance(listener);
  CRouteInstanceTable* table = m_pRouteInstances;
  if (!table || !table->GetRouteRoutingEngine(id)) {
    // The instance can exist without an engine, in which case it is removed again before the call
    // fails.
    if (table && table->Find(id)) DeleteRouteFromStore(id);
    return -14;
  }
  table->SetRouteMapId(id, int32(mapId));
  if (!BindToMap(id, false)) {
    DeleteRouteFromStore(id);
    return -14;
  }
  CopyPreferences(id, preferences);
  // This refusal comes before NotifyStart, so the listener does not hear of a computation that
  // will not run.
  if (preferences.GetCarType() == 3) {
    DeleteRouteFromStore(id);
    return -4;
  }
  if (listener) {
    NotifyStart(listener, true);
    m_nLastProgress = 0;
  }
  CRoutingEngine* engine = table->GetRouteRoutingEngine(id);
  if (!InsertRouteWaypoints(engine->GetWaypoints(), waypoints)) {
    // The listener has already been told of a start, so it gets a matching completion with the
    // error.
    if (listener) NotifyComplete(listener, -14);
    DeleteRouteFromStore(id);
    return -14;
  }
  RegisterWithNavigation(engine);
  table->SetRouteState(id, 1);
  // Alternatives are made for public requests with exactly two waypoints, driving mode 0 and a car
  // route. On failure MakeAlternatives has already deleted the instance, so nothing is left to
  // clean up here.
  if (!internalRequest && count == 2 && preferences.GetDrivingMode() == 0 && IsCarRoute(preferences) &&
      !MakeAlternatives(id, preferences, listener))
    return -14;
  // Traffic in advance around the start, from the map's traffic manager.
  if (!internalRequest && IsCarRoute(preferences)) {
    // Just a route that holds its map can ask that map's traffic manager; an unbound route skips
    // the download.
    CTrafficManager* traffic = table->GetRouteFlag(id) ? OpenMapTraffic(table->GetRouteMapId(id)) : nullptr;
    CRoutingEngine* bound = table->GetRouteRoutingEngine(id);
    CSSWaypoints* w = bound ? bound->GetWaypoints() : nullptr;
    if (traffic && w && w->GetCount() > 0) traffic->DownloadRoutingData(w->GetWaypoint(0)->GetPosition(), true);
  }
  const TAlgErrors error = RouteCalculation(id, 0, priority, false, true);
  if (error != 0) {
    // The alternatives go with the main instance: a failed call leaves none.
    DeleteWithAlternatives(id);
    // The engine's error is translated to a public code, since callers do not know the internal
    // ones.
    return PublicCode(error);
  }
  // The result list is the record's attached object (owned for the
  // service's own requests).
  if (!m_pRouteInstances->SetRouteAttachedObject(id, &routes, internalRequest)) {
    DeleteRouteFromStore(id);
    return -15;
  }
  TQ7_LOG(TQ7_LOG_INFO, "CNavigationService::CalculateRoute - route calculation launched successfully");
  return 0;
}

void CNavigationService::CancelRouteCalculation(tq7Api::IProgressListener* listener) {
  // A null listener would match the service's own computations (better
  // routes, guidance recalculations): it cancels nothing.
  if (!listener || !m_pRouteInstances) return;
  const uint32 id = m_pRouteInstances->FindByListener(listener, true);
  // FindByListener returns kNoRoute when this listener has no matching computation, and the call
  // then has no effect.
  if (id != kNoRoute) StopRouteInstance(id, 5, listener, true);
}

// Blocks the stretch of road that belongs to one instruction. It gives -18 when the route is not
// available, is still being computed or has no such instruction, and -1 when the roadblock is
// refused.
int CNavigationService::SetRouteRoadBlock(const tq7Api::IRouteInstruction& instruction) {
  const uint32 id = instruction.GetRouteId();
  CRoutingEngine* engine = m_pRouteInstances ? m_pRouteInstances->GetRouteRoutingEngine(id) : nullptr;
  if (!engine || !engine->IsRouteAvailable(false) || engine->IsComputing() || engine->HasThread()) return -18;
  const uint32 index = instruction.GetIndex();
  if (index >= uint32(engine->GetPathSegmentSize())) return -18;
  CPathSegmentArray& segments = engine->GetPathSegmentArray();
  const int32 toLink = segments[index].m_nLinkArrayID;
  // The next instruction lies closer to the destination and so has the lower link index. With this
  // one on link 40 and the next on link 25, links 26 to 40 are blocked.
  const int32 fromLink = index + 1 < segments.size() ? segments[index + 1].m_nLinkArrayID : 0;
  CSceneMgr* scene = Scene();
  // The links fromLink + 1 .. toLink of the path (they run from the
  // destination), read through the traffic manager of the route's map.
  if (!m_userRoadblocks.AddRouteRoadblock(engine, OpenMapTraffic(m_pRouteInstances->GetRouteMapId(id)),
                                          uint32(fromLink), uint32(toLink))) {
    TQ7_LOG(TQ7_LOG_ERROR, "CNavigationService::SetRouteRoadBlock - roadblock refused on route %d", int32(id));
    return -1;
  }
  // The route's traffic is invalidated before the recalculation is requested, so that the
  // roadblock is taken into account.
  m_pRouteInstances->InvalidateRouteTraffic(id, false, false, true);
  if (scene) {
    scene->GetNavigationSys().RequestRouteRecalculation();
    scene->SetRedrawFlags(3);
  }
  return 0;
}

void CNavigationService::ClearRoadBlocks() {
  // The roadblocks are cleared before any tile is reset; otherwise the tiles would be read again
  // with the old ones.
  m_userRoadblocks.Clear();
  CSceneMgr* scene = Scene();
  if (!scene) return;
  // The traffic tiles that drew the roadblocks are read again: those of the
  // maps of the routes and of the map shown, each map once.
  tq7std::vector<CTrafficManager*> refreshed;
  // Remembers the managers already handled, because several routes and the map on screen can share
  // one map.
  auto refresh = [&refreshed](CTrafficManager* traffic) {
    if (!traffic || std::find(refreshed.begin(), refreshed.end(), traffic) != refreshed.end()) return;
    refreshed.push_back(traffic);
    traffic->ResetRoadblockTiles();
  };
  if (m_pRouteInstances)
    for (const auto& entry : m_pRouteInstances->GetInstances())
      if (m_pRouteInstances->GetRouteRoutingEngine(entry.first))
        refresh(OpenMapTraffic(m_pRouteInstances->GetRouteMapId(entry.first)));
  if (CQTMapMgr* shown = scene->GetCurrentMap()) refresh(shown->GetTrafficManager());
  // A route being guided or simulated may have been led around a roadblock, so its traffic is
  // invalidated and a recalculation is requested. Other routes keep their course.
  if (IsGuidanceActive() || IsSimulating()) {
    const uint32 guided = scene->GetNavigationSys().GetRouteIndex();
    if (m_pRouteInstances && m_pRouteInstances->InvalidateRouteTraffic(guided, false, false, true))
      tq7PEmulTimer::CallLater(0, tq7std::procedure<void>(&CheckTrafficWhenRouteReady, guided, false));
    scene->GetNavigationSys().RequestRouteRecalculation();
  }
  scene->SetRedrawFlags(3);
}

void CNavigationService::OnRouteTilesDownloaded(uint32 id) {
  const int32 status = GetStatus(id);
  if (status < 0) return;  // deleted meanwhile: nothing to match again
  // Status 1 or 2 means that a computation is still using the waypoints. The call repeats itself
  // every 500 ms until the route is free or deleted.
  if (status == 1 || status == 2) {
    CallLater(500, &CNavigationService::OnRouteTilesDownloaded, id);
    return;
  }
  RefreshAllRouteDrawings();
  RematchWaypoints(GetRouteInstanceData(id));
}

// Renews the traffic of every route whose map is open and has a traffic manager. Routes with a
// closed map are skipped.
void CNavigationService::OnConnectionRestored() {
  CSceneMgr* scene = Scene();
  if (!m_pRouteInstances || !scene) return;
  for (const auto& entry : m_pRouteInstances->GetInstances()) {
    const uint32 id = entry.first;
    const int32 mapId = m_pRouteInstances->GetRouteMapId(id);
    CQTMapMgr* map = mapId >= 0 ? scene->GetMultiMapMgr().GetMap(uint32(mapId)) : nullptr;
    if (!m_pRouteInstances->GetRouteRoutingEngine(id) || !map || !map->GetTrafficManager()) continue;
    // The route's traffic is looked at again, without its old events.
    m_pRouteInstances->ResetTraffic(id, false, false, true);
  }
  CNavigationSys& nav = scene->GetNavigationSys();
  CRoutingEngine* guided = GetRouteInstanceData(nav.GetRouteIndex());
  // Marks the waypoints of the route under active navigation as changed; other routes are left
  // alone.
  if (guided && guided->GetWaypoints() && nav.IsNavigationActive()) guided->GetWaypoints()->SetChanged(true);
}

// ---------------------------------------------------------------------------
// Completion

int32 CNavigationService::GetRouteLength(uint32 id) const {
  CRoutingEngine* engine = GetRouteInstanceData(id);
  // The segment count is tested first because size() - 1 on an empty array would wrap around. An
  // unavailable route has length 0.
  if (!engine || !engine->IsRouteAvailable(false) || engine->GetPathSegmentSize() == 0) return 0;
  CPathSegmentArray& s = engine->GetPathSegmentArray();
  return int32(s[s.size() - 1].m_nCumulateDist);
}

int32 CNavigationService::GetRouteTime(uint32 id) const {
  CRoutingEngine* engine = GetRouteInstanceData(id);
  if (!engine || !engine->IsRouteAvailable(false) || engine->GetPathSegmentSize() == 0) return 0;
  CPathSegmentArray& s = engine->GetPathSegmentArray();
  return int32(s[s.size() - 1].m_nCumulateTime);
}

// Tells whether route a is at least as good as route b, weighing extra distance at 60 km/h against
// time. If a takes 600 s for 20000 m and b 700 s for 15000 m, the extra 5000 m count as 300 s
// against 100 s saved, so a is costlier. At 16000 m the 1000 m extra count as 60 s and a wins.
// Equal routes give true.
bool CNavigationService::IsRouteNotCostlier(int32 ta, int32 da, int32 tb, int32 db) {
  const float kMetresPerSecond = 16.666668f;
  if (ta <= tb) return !(float(da - db) / kMetresPerSecond > float(tb - ta));
  return float(db - da) / kMetresPerSecond > float(ta - tb);
}

// With traffic the order is by duration plus delay, without it by IsRouteNotCostlier. The entries
// are cast to CRouteImpl, so the list must hold objects of that type.
void CNavigationService::SortRouteList(tq7Api::IRouteList& list, bool useTraffic) {
  const uint32 n = list.GetCount();
  auto route = [&](uint32 i) { return static_cast<const tq7ApiImpl::CRouteImpl*>(list.GetAt(i)); };
  // Whether route i must come after route j.
  auto after = [&](uint32 i, uint32 j) {
    const tq7ApiImpl::CRouteImpl *a = route(i), *b = route(j);
    if (useTraffic)
      return a->GetDuration() + a->GetTrafficDelay() > b->GetDuration() + b->GetTrafficDelay();
    // Equal routes count as not costlier in either direction, so a tie does not ask for a swap.
    return !IsRouteNotCostlier(a->GetDuration(), a->GetLength(), b->GetDuration(), b->GetLength());
  };
  // The comparison reads the routes from the list by index, so every swap has to be made in the
  // list itself for the next comparison to see it.
  HeapSortRoutes(n, after, [&](uint32 i, uint32 j) { list.Swap(i, j); });
}

// Finishes a computation in one of three ways: a failed route, a better route candidate without a
// result, or a delivered route. False is returned just when an online result could not be bound to
// its map; an unknown id and a failed route both return true.
bool CNavigationService::EndRouteComputing(uint32 id) {
  const auto started = std::chrono::steady_clock::now();
  CRouteInstanceTable* table = m_pRouteInstances;
  if (!table || !table->Find(id)) return true;
  CRoutingEngine* engine = table->GetRouteRoutingEngine(id);
  CSceneMgr* scene = Scene();
  const int32 mapId = table->GetRouteMapId(id);
  // An online result is bound to the local map.
  if (engine && !engine->HasMapReader()) {
    // A new reference is taken just when the instance does not hold one yet, so the flag stands
    // for a single reference.
    CQTMapMgr* map = scene && mapId >= 0 && !table->GetRouteFlag(id)
                         ? scene->GetMultiMapMgr().CreateMap(uint32(mapId))
                         : nullptr;
    if (!map) {
      TQ7_LOG(TQ7_LOG_ERROR, "Online route process response failed: no cached map");
      ReportRouteFailure(id, 7);
      return false;
    }
    // The flag is set before Init here, so after a failed Init the reference stays recorded with
    // the instance. BindToMap sets it afterwards and releases the map itself.
    table->SetRouteFlag(id, true);
    // Like an offline route, it reads the map's traffic and roadblocks.
    CTrafficManager* traffic = map->GetTrafficManager();
    if (traffic) traffic->SetUserRoadblocks(&m_userRoadblocks);
    if (!engine->Init(map, scene, uint32(mapId), traffic, traffic)) {
      ReportRouteFailure(id, 7);
      return false;
    }
    // The waypoints are matched again now that the engine has a map reader.
    RematchWaypoints(engine);
  }
  tq7Api::IProgressListener* listener = table->GetRouteListener(id);
  const bool hasRoute = engine && engine->IsRouteAvailable(false);
  // A value of 0 or more is the id of the guided route for which this one was computed as a better
  // route candidate; a negative value marks an ordinary route.
  const int32 parent = table->GetRouteSecondValue(id);
  if (!hasRoute && parent < 0) {
    // A missing engine reports 7, and an engine that failed without naming an error reports 8. A
    // missing tile becomes 17 when there is no connection through which it could have been loaded.
    uint32 error = engine ? engine->GetError() : 7;
    if (error == 0) error = 8;
    if (engine && engine->IsTileMissing() && !(navservice::Engine() && navservice::Engine()->IsOffboardConnected()))
      error = 17;
    if (engine) engine->SetRouteDelivered(true);
    // The alternatives computed with the route go with it.
    uint32 alternatives[2] = {kNoRoute, kNoRoute};
    // The ids are collected before the engine forgets them and before the failure is reported; the
    // instances are deleted afterwards.
    for (uint32 k = 0; engine && k < 2; ++k) {
      CRoutingEngine* alt = nullptr;
      const uint32 altId = engine->GetAlternativeRoute(k, alt);
      if (alt) alternatives[k] = altId;
    }
    if (engine) engine->ClearAlternativeRoutes();
    ReportRouteFailure(id, TAlgErrors(error));
    for (uint32 altId : alternatives)
      if (altId != kNoRoute) DeleteRouteFromStore(altId);
  } else if (!hasRoute) {
    // A candidate the online service did not confirm: the guided route
    // keeps no candidate, and one proposed before is withdrawn.
    if (table->GetRouteComparisonValue1(uint32(parent)) >= 0) {
      // The value is reset before the listener is called, so a listener that calls back finds no
      // candidate on the guided route.
      table->SetRouteComparisonValue1(uint32(parent), -1);
      if (m_pNavigationListener) {
        navservice::TCallOut call;
        m_pNavigationListener->BetterRouteWithdrawn();
      }
    }
    TQ7_LOG(TQ7_LOG_ERROR, "### Better route not validated on server side");
    DeleteRouteFromStore(id);
  } else {
    ShowRouteDrawing(id);
    // The instance is looked up again once the drawing has been shown. If it is gone, the result
    // list is not filled and no recalculation is announced.
    const bool kept = table->Find(id) != nullptr;
    // Mode 0 is an ordinary request that fills a result list, any other mode switches navigation
    // on, and mode 2 also starts the tour over the route.
    const int32 mode = table->GetRouteCalculationMode(id);
    // A simulation flies over the new route.
    CRouteDrawingData* drawing = GetRoute(id);
    if (mode == 2 && drawing && drawing->IsCreated() && scene && table->GetRouteMapId(id) >= 0)
      m_tripTour.Init(drawing, scene->GetMultiMapMgr().GetMap(uint32(table->GetRouteMapId(id))), true);
    // A guidance computation: guidance follows the new route.
    if (mode != 0 && scene) scene->GetNavigationSys().SetNavigationActive(true);
    engine->SetRouteDelivered(true);
    const uint64 unique = uint64(uintptr_t(engine));
    TQ7_LOG(TQ7_LOG_WARNING, "### End routing with unique id: 0x%x%x", uint32(unique >> 32), uint32(unique));
    IRouteAttachment* attached = table->GetRouteAttachedObject(id);
    tq7Api::IRouteList* list = attached ? static_cast<tq7Api::IRouteList*>(attached) : nullptr;
    // Just an ordinary route with an attached list gets here; candidates and guidance computations
    // leave the list alone.
    if (kept && parent < 0 && list && mode == 0) {
      list->Clear();
      list->Add(tq7ApiImpl::CRouteImpl(this, id));
      for (uint32 k = 0; k < 2; ++k) {
        CRoutingEngine* alt = nullptr;
        const uint32 altId = engine->GetAlternativeRoute(k, alt);
        if (!alt) continue;
        // An alternative without a result, or whose instance is gone, is removed and does not
        // appear in the list. The main route is still delivered without it.
        if (!engine->HasAlternativeRoute(k) || !table->Find(altId)) {
          DeleteRouteFromStore(altId);
          continue;
        }
        RematchWaypoints(alt);
        list->Add(tq7ApiImpl::CRouteImpl(this, altId));
        ShowRouteDrawing(altId);
        // The alternatives leave the computing state here, whereas the main route keeps it until
        // its listeners have been told.
        table->SetRouteState(altId, 0);
        alt->SetRouteDelivered(true);
      }
      const tq7Api::IRoutePreferences* p = table->GetRouteInstanceObject(id);
      // Sorting needs at least two routes and the same driving mode and car types for which
      // alternatives are made, so the main route need not stay first.
      if (list->GetCount() > 1 && p && p->GetDrivingMode() == 0 && IsCarRoute(*p))
        SortRouteList(*list, p->GetUseTraffic() != 0);
    }
    // From here on the main engine no longer lists the alternatives, so each is a route of its own
    // and deleting the main route does not take them along.
    engine->ClearAlternativeRoutes();
    if (parent >= 0) {
      EndBetterRouteCandidate(id, uint32(parent));
    } else {
      // The result is announced after the list has been filled and sorted, so the listener finds
      // it complete.
      NotifyRouteResult(id, listener);
      NotifyRouteUpdated(id);
      // (A re-route: guidance asked for it from the vehicle's position.)
      if (kept && (table->GetRouteOptionBits(id) & 1)) NotifyRouteRecalculated(id);
    }
  }
  // The state goes back to idle after the notifications. If the table refuses, no traffic check is
  // scheduled.
  if (table->SetRouteState(id, 0)) {
    // With traffic in the scene, the route's traffic is looked at shortly.
    if (scene && scene->GetTraffic()) {
      table->ResetTraffic(id, false, false, false);
      tq7PEmulTimer::CallLater(500, tq7std::procedure<void>(&CheckTrafficWhenRouteReady, id, false));
    }
  }
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  TQ7_LOG(TQ7_LOG_INFO, "End route computing. Route processing time (%.2f ms)", ms);
  return true;
}

// Decides whether a finished candidate is proposed to the navigation listener. The guided route's
// comparison value holds the id of the candidate now proposed, or -1 when there is none.
void CNavigationService::EndBetterRouteCandidate(uint32 id, uint32 parent) {
  // A refused candidate stays (its route objects decide when it goes).
  if (!m_pNavigationListener) return;
  const tq7ApiImpl::CRouteImpl route(this, id);
  uint32 candidateTime = 0, candidateDelay = 0;
  int32 timeGain = 0;
  if (CompareRouteVsBetterRoute(int32(parent), int32(id), candidateTime, candidateDelay, timeGain)) {
    // The candidate loses its parent and the guided route records it instead, so from now on it is
    // found through the guided route. Both are set before the listener is called.
    m_pRouteInstances->SetRouteSecondValue(id, -1);
    m_pRouteInstances->SetRouteComparisonValue1(parent, int32(id));
    navservice::TCallOut call;
    // The listener gets -1 as the time gain when the comparison left it at 0x7fffffff.
    if (m_pNavigationListener)
      m_pNavigationListener->BetterRouteFound(route, int32(candidateTime), int32(candidateDelay),
                                              timeGain == 0x7fffffff ? -1 : timeGain);
    return;
  }
  // A candidate proposed earlier is withdrawn as well when the new one is refused, and the
  // listener hears of it just if there was one.
  if (m_pRouteInstances->GetRouteComparisonValue1(parent) >= 0) {
    m_pRouteInstances->SetRouteComparisonValue1(parent, -1);
    navservice::TCallOut call;
    if (m_pNavigationListener) m_pNavigationListener->BetterRouteWithdrawn();
  }
  TQ7_LOG(TQ7_LOG_ERROR, "### Better route not validated on client side: time diff %d", timeGain);
}

// Finds a link shared by both routes from which they can be compared, and gives its index in each.
// The indexes are left untouched when the result is false.
bool CNavigationService::FindCandidateStart(uint32 guidedId, uint32 candidateId, int32 position, int32& guidedIndex,
                                            int32& candidateIndex) const {
  CRoutingEngine* guided = GetRouteInstanceData(guidedId);
  CRoutingEngine* candidate = GetRouteInstanceData(candidateId);
  if (!guided || !candidate || candidate->GetPathLinkSize() == 0 || position < 0 ||
      position >= guided->GetPathLinkSize())
    return false;
  // The candidate takes up the guided route at the position link, or
  // starts on a link the guided route still has ahead.
  auto same = [](const TLinkPathData& a, const TLinkPathData& b) {
    // Two links are the same when tile, offset and flag bit 2 agree; the other flags may differ
    // between the routes.
    return a.m_nLinkOffset == b.m_nLinkOffset && a.m_nTileID == b.m_nTileID &&
           (a.m_nLinkFlags & 2) == (b.m_nLinkFlags & 2);
  };
  const CPathLinkArray& g = guided->GetPathLinkArray();
  const CPathLinkArray& c = candidate->GetPathLinkArray();
  // First looks for the vehicle's link in the candidate, from the candidate's start onwards, so
  // the occurrence passed first wins.
  for (int32 k = int32(c.size()) - 1; k >= 0; --k)
    if (same(c[uint32(k)], g[uint32(position)])) {
      guidedIndex = position;
      candidateIndex = k;
      return true;
    }
  // Otherwise looks for the candidate's first link on the guided route from the vehicle towards
  // the destination. With the vehicle on link 50, links 50 down to 0 are tried, and links already
  // passed are not.
  for (int32 k = position; k >= 0; --k)
    if (same(g[uint32(k)], c[c.size() - 1])) {
      guidedIndex = k;
      candidateIndex = int32(c.size()) - 1;
      return true;
    }
  return false;
}

// True when the candidate is worth proposing against the route now guided. The comparison is
// refused for any other route, since the vehicle's position is known just for that one. Each
// reason for a refusal before the traffic is read has its own log line.
bool CNavigationService::CompareRouteVsBetterRoute(int32 guidedId, int32 candidateId, uint32& candidateTime,
                                                   uint32& candidateDelay, int32& timeGain) {
  timeGain = 0;
  CSceneMgr* scene = Scene();
  if (!scene || guidedId < 0 || uint32(guidedId) != scene->GetNavigationSys().GetRouteIndex()) return false;
  CRoutingEngine* guided = GetRouteInstanceData(uint32(guidedId));
  CRoutingEngine* candidate = GetRouteInstanceData(uint32(candidateId));
  if (!guided || !candidate) return false;
  if (candidate->GetPathLinkSize() == 0) {
    TQ7_LOG(TQ7_LOG_ERROR, "### Better route validation: fails because is empty");
    return false;
  }
  const int32 position = scene->GetNavigationSys().GetNearestPathLinkIndex();
  // 0x7fffffff is tested by name although the size check would also catch it; both mean that the
  // vehicle is not on a link of the route.
  if (position < 0 || position == 0x7fffffff || position >= guided->GetPathLinkSize()) {
    TQ7_LOG(TQ7_LOG_ERROR, "### Better route validation: fails because of invalid GPS link");
    return false;
  }
  int32 guidedIndex = -1, candidateIndex = -1;
  if (!FindCandidateStart(uint32(guidedId), uint32(candidateId), position, guidedIndex, candidateIndex)) {
    TQ7_LOG(TQ7_LOG_ERROR, "### Better route validation: fails because is unreachable");
    return false;
  }
  TRouteDivergence parting;
  // Without a point where the routes part, they are identical from here on and there is nothing to
  // propose.
  if (!FindRouteDivergence(guided, candidate, GetRoute(uint32(guidedId)), GetRoute(uint32(candidateId)),
                           guidedIndex, candidateIndex, parting)) {
    TQ7_LOG(TQ7_LOG_ERROR, "### Better route validation: fails because is identical");
    return false;
  }
  // What the guided route and the candidate have left from where they part.
  m_pRouteInstances->SetRouteComparisonResults(uint32(candidateId), int32(parting.distanceA), int32(parting.timeA),
                                               int32(parting.distanceB), int32(parting.timeB));
  tq7Api::IRouteListener* listener = GetRouteListener(uint32(guidedId));
  const int32 lookAhead = listener ? listener->GetTrafficLookAhead() : 30;
  const CNavigationInfo* info = scene->GetNavigationSys().GetNavigationInfo();
  const uint32 liveTime = info ? info->GetTimeToDestination() : 0u;
  uint32 guidedDelay = 0;
  // Delays count from where each route is entered: the guided one from the vehicle's link, the
  // candidate from the link found by FindCandidateStart. Delays on links already passed stay out.
  if (ComputeRouteTrafficDelay(guided, uint32(guidedId), position, lookAhead, guidedDelay) != 0) return false;
  // The comparison results have to be stored before this call, because GetRemainingValue derives
  // the remaining time of a candidate from them.
  candidateTime = GetRemainingTime(uint32(candidateId));
  if (ComputeRouteTrafficDelay(candidate, uint32(candidateId), candidateIndex, lookAhead, candidateDelay) != 0)
    return false;
  const int32 minGain = GetBetterRouteMinTimeGain();
  return CTrafficRoutingData::CompareRouteVsBetterRoute(liveTime, guidedDelay, candidateTime, candidateDelay,
                                                        uint32(minGain), timeGain);
}

// Gives the remaining time or distance of a route: the live value for the guided route, a value
// derived from it for a candidate, and the full length or time for any other. No engine, no links
// or state 2 gives 0.
uint32 CNavigationService::GetRemainingValue(uint32 id, bool time) const {
  CRoutingEngine* engine = GetRouteInstanceData(id);
  if (!engine || m_pRouteInstances->GetRouteState(id) == 2 || engine->GetPathLinkSize() == 0) return 0;
  CSceneMgr* scene = Scene();
  CNavigationSys* nav = scene ? &scene->GetNavigationSys() : nullptr;
  const CNavigationInfo* info = nav ? nav->GetNavigationInfo() : nullptr;
  auto live = [&]() -> uint32 {
    if (!info) return 0;
    return time ? info->GetTimeToDestination() : uint32(info->GetDistanceToDestination());
  };
  if (nav && nav->IsNavigationActive() && nav->GetRouteIndex() == id) return live();
  const uint32 guided = nav && nav->IsNavigationActive() ? nav->GetRouteIndex() : kNoRoute;
  const int32 parent = m_pRouteInstances->GetRouteSecondValue(id);
  // A route is a candidate either because the guided route already proposes it or because its
  // parent is still the guided route.
  if (guided != kNoRoute && m_pRouteInstances->Find(guided) &&
      (m_pRouteInstances->GetRouteComparisonValue1(guided) == int32(id) || (parent >= 0 && uint32(parent) == guided))) {
    int32 values[4] = {0, 0, 0, 0};
    m_pRouteInstances->GetRouteComparisonResults(id, values[0], values[1], values[2], values[3]);
    const int64 own = time ? values[3] : values[2];
    const int64 theirs = time ? values[1] : values[0];
    // Replaces the guided route's part after the parting by the candidate's. With 1800 s left
    // live, 900 s of it after the parting and 700 s on the candidate, the result is 1600 s. The
    // 64-bit sum can go below zero, which becomes 0 and does not wrap.
    const int64 v = int64(live()) + own - theirs;
    return v < 0 ? 0u : uint32(v);
  }
  return uint32(time ? GetRouteTime(id) : GetRouteLength(id));
}

// Withdraws the proposed candidate once the vehicle can no longer reach it. It does nothing
// without a guided route, a listener or a recorded candidate.
void CNavigationService::CheckBetterRouteValidity() {
  CSceneMgr* scene = Scene();
  if (!scene || !m_pGuidedRoute || !m_pNavigationListener || !m_pRouteInstances) return;
  const uint32 guidedId = m_pGuidedRoute->GetRouteId();
  CRouteInstanceTable& table = *m_pRouteInstances;
  CRoutingEngine* engine = GetRouteInstanceData(guidedId);
  const int32 candidate = table.GetRouteComparisonValue1(guidedId);
  if (!engine || !engine->IsRouteAvailable(true) || candidate < 0) return;
  // The proposed route may have been deleted in the meantime. Its id is then forgotten without a
  // message to the listener.
  if (!table.Find(uint32(candidate))) {
    TQ7_LOG(TQ7_LOG_ERROR, "### Previous better doesn't exist anymore");
    table.SetRouteComparisonValue1(guidedId, -1);
    return;
  }
  const int32 position = scene->GetNavigationSys().GetNearestPathLinkIndex();
  // With no usable vehicle position the candidate is kept, since nothing can be said about whether
  // it is reachable.
  if (position < 0 || position >= engine->GetPathLinkSize()) return;
  int32 guidedIndex = -1, candidateIndex = -1;
  // Just the result matters here. The two indexes are required by the call and not read.
  if (FindCandidateStart(guidedId, uint32(candidate), position, guidedIndex, candidateIndex)) return;
  TQ7_LOG(TQ7_LOG_ERROR, "### Previous better route not reachable, invalidate it");
  {
    navservice::TCallOut call;
    m_pNavigationListener->BetterRouteWithdrawn();
  }
  table.SetRouteComparisonValue1(guidedId, -1);
  const int32 mapId = table.GetRouteMapId(guidedId);
  CQTMapMgr* map = mapId >= 0 ? scene->GetMultiMapMgr().GetMap(uint32(mapId)) : nullptr;
  if (map && map->GetTrafficManager()) {
    map->GetTrafficManager()->StampRoutingTimes();
    m_pRouteInstances->InvalidateRouteTraffic(guidedId, true, false, true);
  }
}

// Requests the map tiles around the waypoints of a route, so that the waypoints can be matched on
// them afterwards. It needs an online connection and otherwise returns without a request.
void CNavigationService::DownloadRouteMapTiles(uint32 id, uint32 mapId) {
  CSceneMgr* scene = Scene();
  CEngine* e = navservice::Engine();
  CRoutingEngine* engine = GetRouteInstanceData(id);
  if (!engine || !scene || !e || !e->IsOffboardConnected() || !e->GetOffboard()) return;
  CQTMultiMapMgr& maps = scene->GetMultiMapMgr();
  CQTMapMgr* map = maps.CreateMap(mapId);
  if (!map) return;
  CQTMap::TQTNodeVector nodes;
  CSSWaypoints* w = engine->GetWaypoints();
  IRoadNetworkReader* reader = engine->GetMapReader();
  for (int32 i = 0; w && i < w->GetCount(); ++i) {
    const TWayPoint* waypoint = w->GetWaypoint(i);
    if (!waypoint) continue;
    // TQ7INT_MAX marks a waypoint that has not been matched. Its original position is then used,
    // and otherwise the matched point is converted from the reader's local units to map units.
    const bool matched = reader && waypoint->m_vMatchPos.x != TQ7INT_MAX;
    const vec2i p = matched ? reader->ToMap(waypoint->m_vMatchPos) : waypoint->GetPosition();
    // The rectangle is a single point and the depth is the map's deepest level, so the search is
    // for the tile that holds the waypoint.
    map->GetIntRectNodes_Offbrd(recti(p.x, p.y, p.x, p.y), map->GetDepth(), &nodes, false, false);
    // Only a tile the map has neither loaded nor on disk is asked for.
    if (nodes.empty()) continue;
    CQTreeNode* last = nodes[nodes.size() - 1];
    // The node just found is dropped again when its tile is available, so that the list keeps the
    // tiles to download.
    if (last->HasResources() || map->LookupTile(last->GetTileId())) nodes.pop_back();
  }
  TQ7_LOG(TQ7_LOG_INFO, "Route %d map tiles: %d to download from map %d", int32(id), int32(nodes.size()),
          int32(mapId));
  if (!nodes.empty()) {
    HTTPOffboard::TOperationObserver observer;
    observer.success = tq7std::procedure<void>(this, &CNavigationService::OnRouteTilesDownloaded, id);
    // The failure callback holds the same shared value as the observer, so it can read the outcome
    // after this method has returned.
    observer.result = std::make_shared<int32>(0);
    observer.failure =
        tq7std::procedure<void>(this, &CNavigationService::RetryRouteTilesDownload, id, mapId, observer.result);
    e->GetOffboard()->DownloadTiles(mapId, &nodes, nullptr, this, observer);
  }
  // The reference taken above goes back (the map asked for, which may not
  // be the engine's).
  maps.ReleaseMap(mapId);
}

void CNavigationService::RetryRouteTilesDownload(uint32 id, uint32 mapId, std::shared_ptr<int32> result) {
  // Just a busy downloader is worth another try, made after 100 ms. Any other outcome ends the
  // download for this route.
  if (!result || *result != HTTPOffboardDownloadTiles::kBusy) return;
  tq7PEmulTimer::CallLater(100, tq7std::procedure<void>(this, &CNavigationService::DownloadRouteMapTiles, id, mapId));
}

// ---------------------------------------------------------------------------
// Legs

namespace {

// A route's legs are read from its engine's result once no computation
// runs on it: the listeners told of a finished computation read them while
// the route is still marked as being computed.
bool LegsReadable(const CRoutingEngine* engine) {
  return engine && !navservice::IsBusy(engine);
}

// The instructions of a route and where its legs end: instruction 0 starts
// the route and ends its own leg; every other one's leg ends at the next
// waypoint instruction.
class CRouteLegs {
 public:
  explicit CRouteLegs(CRoutingEngine& engine)
      : m_links(engine.GetPathLinkArray()), m_segments(engine.GetPathSegmentArray()) {
    // The reader's origin is rounded to whole map units once. Without a reader it stays 0, and
    // local points are taken as they are.
    if (IRoadNetworkReader* reader = engine.GetMapReader()) {
      m_ox = int32(std::lround(reader->GetOriginX()));
      m_oy = int32(std::lround(reader->GetOriginY()));
    }
  }
  int32 Count() const { return int32(m_segments.size()); }
  int32 LegEnd(int32 i) const {
    // Instruction 0 is its own leg end, which gives the first leg its starting point. The search
    // for other instructions includes the instruction itself, and Count() means that no waypoint
    // instruction follows.
    if (i == 0) return 0;
    for (int32 j = i; j < Count(); ++j)
      if (m_segments[uint32(j)].m_nTurnID == eTurnWaypoint) return j;
    return Count();
  }
  // The leg ends: instruction 0, then the end of every leg.
  bool Ends(tq7std::vector<int32>& ends) const {
    // With waypoint instructions at 4 and 9 out of 10, the ends are {0, 4, 9}, which makes two
    // legs. Instructions left over after the last waypoint make the result false.
    ends.push_back(0);
    for (int32 i = 1; i < Count();) {
      const int32 e = LegEnd(i);
      if (e >= Count()) return false;
      ends.push_back(e);
      i = e + 1;
    }
    return true;
  }
  int32 Link(int32 instruction) const { return m_segments[uint32(instruction)].m_nLinkArrayID; }
  bool HasLink(int32 instruction) const {
    // Has to be asked before Link is used as an array index, because an instruction can carry an
    // index outside the path links.
    const int32 k = Link(instruction);
    return k >= 0 && uint32(k) < m_links.size();
  }
  // The manoeuvre points are map-local; the links' points and bounds are in
  // map units already.
  vec2i Absolute(const vec2i& local) const { return vec2i(local.x + m_ox, m_oy - local.y); }
  // References into the engine's arrays, so an object of this class must not be kept beyond the
  // engine's current result.
  const CPathLinkArray& m_links;
  const CPathSegmentArray& m_segments;

 private:
  // Origin of the local coordinates in map units. Local x is added to it and local y is
  // subtracted, since the two y axes run in opposite directions.
  int32 m_ox = 0, m_oy = 0;
};

}  // namespace

// Appends one entry per leg with bounds, distance, time, flag and name. An empty route is a
// success without legs. On false, legs added before the failure stay in the list.
bool CNavigationService::FillRouteSegments(tq7std::vector<TRouteLeg>& legs, uint32 id) {
  CRoutingEngine* engine = GetRouteInstanceData(id);
  if (!LegsReadable(engine)) return false;
  if (engine->GetPathLinkSize() == 0 || engine->GetPathSegmentSize() == 0) return true;
  const CRouteLegs r(*engine);
  tq7std::vector<int32> ends;
  if (!r.Ends(ends)) return false;
  for (uint32 leg = 0; leg + 1 < ends.size(); ++leg) {
    const int32 s = ends[leg], e = ends[leg + 1];
    if (!r.HasLink(s) || !r.HasLink(e)) return false;
    recti area;
    bool first = true, flagged = false;
    // Runs downwards because the start of a leg has the higher link index. Both end links belong
    // to the leg, so neighbouring legs share the link at their waypoint.
    for (int32 k = r.Link(s); k >= r.Link(e); --k) {
      const TLinkPathData& l = r.m_links[uint32(k)];
      const vec2i a(l.m_rcLinkBounds.left, l.m_rcLinkBounds.top), b(l.m_rcLinkBounds.right, l.m_rcLinkBounds.bottom);
      recti box;
      box.SetFromTwoPoints(a, b);
      // The first box is taken over as it is; a union with the initial rectangle could stretch the
      // area beyond the leg.
      if (first)
        area = box;
      else
        area.Union(box);
      first = false;
      flagged = flagged || (l.m_nLinkFlags & 0x1000) != 0;
    }
    TRouteLeg out;
    out.leg = leg;
    out.left = area.left / 100000.0;
    out.right = area.right / 100000.0;
    // Latitude grows northwards, so the rectangle's top holds the smaller value and becomes the
    // bottom edge of the leg.
    out.bottom = area.top / 100000.0;
    out.top = area.bottom / 100000.0;
    out.flagged = flagged;
    // Difference of the running totals at both ends: a leg from 3000 to 7500 is 4500 long.
    out.distance = int32(r.m_segments[uint32(e)].m_nCumulateDist - r.m_segments[uint32(s)].m_nCumulateDist);
    out.time = int32(r.m_segments[uint32(e)].m_nCumulateTime - r.m_segments[uint32(s)].m_nCumulateTime);
    // Named after its first instruction: the route's start, else the one
    // after the waypoint that ends the leg before.
    GetInstructionSummaryText(out.name, id, uint32(leg == 0 ? 0 : s + 1));
    if (!legs.push_back(out)) return false;
  }
  return true;
}

// With the ends {0, 4, 9}, leg 0 holds instructions 0 to 4 and leg 1 holds 5 to 9, so each arrival
// belongs to the leg it closes. A leg number past the last one gives false.
bool CNavigationService::FillLegInstructions(tq7std::vector<uint32>& instructions, uint32 id, uint32 leg) const {
  CRoutingEngine* engine = GetRouteInstanceData(id);
  if (!LegsReadable(engine)) return false;
  const CRouteLegs r(*engine);
  tq7std::vector<int32> ends;
  if (!r.Ends(ends) || leg + 1 >= ends.size()) return false;
  // The first leg holds the route's start instruction.
  for (int32 i = leg == 0 ? 0 : ends[leg] + 1; i <= ends[leg + 1]; ++i) instructions.push_back(uint32(i));
  return true;
}

// Appends the points of one leg in driving order, in degrees with the latitude first. A route
// without drawing data gives false before any point is added.
bool CNavigationService::FillLegPoints(tq7std::vector<vec2d>& points, uint32 id, uint32 leg) const {
  CRoutingEngine* engine = GetRouteInstanceData(id);
  if (!LegsReadable(engine)) return false;
  const CRouteLegs r(*engine);
  tq7std::vector<int32> ends;
  if (!r.Ends(ends) || leg + 1 >= ends.size()) return false;
  const int32 s = ends[leg], e = ends[leg + 1];
  if (!r.HasLink(s) || !r.HasLink(e)) return false;
  // The leg's links as drawn: every shape point, not only where each link
  // starts, so that the leg follows the streets' bends.
  CRouteDrawingData* drawing = GetRoute(id);
  std::vector<vec2i> shape;
  if (!drawing || !drawing->GetRoutePoints(shape, r.Link(s), r.Link(e))) return false;
  auto add = [&](const vec2i& p) { points.push_back(vec2d(p.y / 100000.0, p.x / 100000.0)); };
  // Only this leg's points: its start manoeuvre, its links, its end. The
  // route's start is where its drawn links start: once guidance drops the
  // passed instructions, the first one holds the first link's point in map
  // units instead of a map-local manoeuvre.
  if (leg != 0 || shape.empty()) add(r.Absolute(r.m_segments[uint32(s)].m_ptLocalPos));
  for (const vec2i& p : shape) add(p);
  add(r.Absolute(r.m_segments[uint32(e)].m_ptLocalPos));
  return true;
}

// Tells between which stops a new waypoint belongs, by finding the leg closest to the given
// position. A result of -1 means that the route cannot be read or that the position falls behind
// the last leg start.
int32 CNavigationService::FindWaypointInsertIndex(double longitude, double latitude, uint32 id) const {
  CRoutingEngine* engine = GetRouteInstanceData(id);
  if (!LegsReadable(engine) || engine->GetPathLinkSize() == 0) return -1;
  const bool guided = IsGuidedRoute(id);
  const int32 waypoints = engine->GetWaypoints() ? engine->GetWaypoints()->GetCount() : 0;
  // With a single leg there is no choice, so the answer is 0. A guided route with two waypoints
  // goes on, because its way from the vehicle counts as a leg too.
  if (waypoints < 2 || (waypoints == 2 && !guided)) return 0;
  // The route's points from its start, and where each leg starts on them.
  const CRouteLegs r(*engine);
  tq7std::vector<vec2i> line;
  tq7std::vector<int32> legStarts;
  if (guided) legStarts.push_back(0);
  int32 previous = TQ7SHORT_MAX;
  for (int32 k = engine->GetPathLinkSize() - 1; k >= 0; --k) {
    const TLinkPathData& l = r.m_links[uint32(k)];
    // Neighbouring links can carry the same waypoint number. Comparing with the previous one
    // records a single leg start for them.
    if (l.m_nWayPointNum != TQ7SHORT_MAX && l.m_nWayPointNum != previous) {
      legStarts.push_back(int32(line.size()));
      previous = l.m_nWayPointNum;
    }
    line.push_back(l.m_ptLinkFirstPoint);
  }
  if (legStarts.size() < 2) return 0;
  const vec2i p(int32(longitude * 100000.0), int32(latitude * 100000.0));
  vec2i nearest;
  int32 segment = 0;
  tq7PGeometry2D::FindNearestPointOnPolyline(nearest, line.data(), int32(line.size()), p, &segment, false);
  for (uint32 k = 0; k + 1 < legStarts.size(); ++k)
    if (legStarts[k + 1] >= segment) return int32(k);
  return -1;
}
