// What the navigation service answers about its routes to the public route
// objects, guidance, the traffic managers and the common UI: link tests over
// a route or one instruction, traffic delays, the events still ahead, the
// end of guidance that cannot go on and calculations that ended at once.
#include "Engine/JSR293/NavigationService.h"
#include "Engine/JSR293/NavigationServiceCalls.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "LandmarkApi.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapOverlay/Traffic/RouteTraffic.h"
#include "Engine/MapOverlay/Traffic/TrafficManager.h"
#include "Engine/Navigation/NavigationInfo.h"
#include "Engine/Navigation/NavigationSys.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Platform/Periphery/RouteInstances.h"
#include "SearchSys/inc/Routing/PRRouting.h"

namespace {

// Answers route queries by combining the engine's path links and segments, the traffic manager of
// the route's map and the live navigation state. Link tests share one scan that takes the test as
// a function, over the whole route or one instruction. Traffic delays go from the route to its map
// and on to the event collection, and events are filtered against the distance the guidance still
// has to cover. The remaining methods end guidance, report instant completions, store the two
// instruction strings and find an open map for a set of waypoints.
enum : int32 { kDefaultLookAhead = 30 };

bool IsTollLink(const TLinkPathData& link) { return (link.m_nLinkFlags & ePathLinkToll) != 0; }
// Link kinds 9 and 10: ferry and car-train links.
bool IsFerryLink(const TLinkPathData& link) {
  // The kind is the low four bits of the type byte: 0x29 gives 9 and counts, whatever the upper
  // bits hold.
  const uint8 kind = link.m_nLinkType & 0x0F;
  return kind == 9 || kind == 10;
}

}  // namespace

// True when active navigation runs on a route that is available and also has drawing data.
bool CNavigationService::FollowsRoute(bool complete) const {
  CSceneMgr* scene = navservice::Scene();
  if (!scene || !scene->GetNavigationSys().IsNavigationActive()) return false;
  const uint32 id = scene->GetNavigationSys().GetRouteIndex();
  return IsRouteAvailable(id, complete) && GetRoute(id);
}

bool CNavigationService::GetRouteDistanceToPoint(uint32 id, const vec2i& point, int32& distance,
                                                 int32 tolerance) const {
  CRouteDrawingData* drawing = GetRoute(id);
  if (!drawing || !IsRouteAvailable(id, false)) return false;
  CSceneMgr* scene = navservice::Scene();
  const bool guided = scene && scene->GetNavigationSys().IsNavigationActive() &&
                      scene->GetNavigationSys().GetRouteIndex() == id && drawing->GetVehicleLink() >= 0;
  // For the route being guided, the pieces are updated from the vehicle's link before measuring,
  // so the distance is taken on the current drawing. This changes the drawing although the method
  // is const.
  if (guided) drawing->UpdateRoutePieces(drawing->GetPathLinks(), drawing->GetVehicleLink(), false);
  return drawing->GetDistanceToNearestPoint(point, distance, tolerance);
}

// A negative instruction scans the whole route. Otherwise the scan covers the links that lead up
// to the instruction. Routes in status 1 or 2 are refused before their links are read.
bool CNavigationService::HasLinksInRange(uint32 id, int32 instruction, bool (*test)(const TLinkPathData&)) const {
  CRoutingEngine* engine = GetRouteInstanceData(id);
  if (!engine || !engine->IsRouteAvailable(false) || GetStatus(id) == 1 || GetStatus(id) == 2) return false;
  const CPathLinkArray& links = engine->GetPathLinkArray();
  const int32 n = int32(links.size());
  int32 from = 0, to = n;  // [from, to)
  if (instruction >= 0) {
    CPathSegmentArray& segments = engine->GetPathSegmentArray();
    if (instruction >= int32(segments.size())) return false;
    from = segments[uint32(instruction)].m_nLinkArrayID;
    // Path links run from the destination, so the previous instruction has the higher index. With
    // this one on link 25 and the previous on 40, links 25 to 39 are tested; instruction 0 scans
    // to the end of the array.
    to = instruction == 0 ? n : segments[uint32(instruction - 1)].m_nLinkArrayID;
    if (from < 0) from = 0;
    if (to > n) to = n;
  }
  for (int32 k = from; k < to; ++k)
    if (test(links[uint32(k)])) return true;
  return false;
}

bool CNavigationService::HasTollLinksInRange(uint32 id, int32 instruction) const {
  return HasLinksInRange(id, instruction, IsTollLink);
}

bool CNavigationService::HasLinkKindInRange(uint32 id, int32 instruction) const {
  return HasLinksInRange(id, instruction, IsFerryLink);
}

// Returns 0 with the summed delay, or -1 with a delay of 0 when the engine, scene, map or traffic
// manager is missing or the collection fails.
int32 CNavigationService::ComputeRouteTrafficDelay(CRoutingEngine* engine, uint32 id, int32 startLink,
                                                   int32 lookAhead, uint32& delay) {
  delay = 0;
  CSceneMgr* scene = navservice::Scene();
  const int32 mapId = m_pRouteInstances ? m_pRouteInstances->GetRouteMapId(id) : -1;
  if (!engine || !scene || mapId < 0) return -1;
  CQTMapMgr* map = scene->GetMultiMapMgr().GetMap(uint32(mapId));
  CTrafficManager* traffic = map ? map->GetTrafficManager() : nullptr;
  if (!traffic) return -1;
  int32 total = 0;
  const int32 result = CollectRouteTrafficEvents(nullptr, engine, traffic, GetRoute(id), total, lookAhead, nullptr,
                                                 nullptr, startLink);
  if (result != 0) return -1;
  delay = uint32(total);
  return 0;
}

int32 CNavigationService::GetRouteTrafficDelay(uint32 id, uint32& delay) {
  CRoutingEngine* engine = GetRouteInstanceData(id);
  if (!engine) return -1;
  CSceneMgr* scene = navservice::Scene();
  const int32 mapId = m_pRouteInstances ? m_pRouteInstances->GetRouteMapId(id) : -1;
  CQTMapMgr* map = scene && mapId >= 0 ? scene->GetMultiMapMgr().GetMap(uint32(mapId)) : nullptr;
  if (!map || !map->GetTrafficManager()) return 0;
  tq7Api::IRouteListener* listener = GetRouteListener(id);
  // The route's listener decides how far ahead traffic is considered; 30 applies when there is
  // none.
  const int32 lookAhead = listener ? listener->GetTrafficLookAhead() : int32(kDefaultLookAhead);
  return ComputeRouteTrafficDelay(engine, id, -1, lookAhead, delay);
}

bool CNavigationService::IsTrafficEventAhead(const TRouteTrafficEvent& e, uint32 remaining) {
  // An event longer than its distance to the destination ends there.
  const uint32 length = e.length > 0 ? uint32(e.length) : 0u;
  // The distance runs from the event to the destination, so subtracting the length gives where it
  // ends. An event at 8000 with length 3000 ends at 5000 and is kept until fewer than 5000 remain.
  const uint32 end = e.distanceToEnd > length ? e.distanceToEnd - length : 0u;
  return end <= remaining;
}

bool CNavigationService::IsTrafficEventAhead(const tq7Api::IRouteTrafficEvent& e, uint32 remaining) {
  const uint32 length = e.GetLength() > 0 ? uint32(e.GetLength()) : 0u;
  const uint32 distance = uint32(e.GetDistanceToDestination());
  return (distance > length ? distance - length : 0u) <= remaining;
}

// Filters just for the route under active guidance; other routes keep their full list. False means
// the events could not be read.
bool CNavigationService::GetRouteTrafficEventsAhead(uint32 id, tq7std::vector<TRouteTrafficEvent>& out) const {
  if (!GetRouteTrafficEvents(id, out)) return false;
  CSceneMgr* scene = navservice::Scene();
  if (!scene || !scene->GetNavigationSys().IsNavigationActive() || scene->GetNavigationSys().GetRouteIndex() != id)
    return true;
  const CNavigationInfo* info = scene->GetNavigationSys().GetNavigationInfo();
  const uint32 remaining = info ? uint32(info->GetDistanceToDestination()) : 0u;
  // A remaining distance of 0 also stands for missing navigation info, so the list is left
  // unfiltered instead of being emptied.
  if (remaining == 0) return true;
  tq7std::vector<TRouteTrafficEvent> kept;
  for (uint32 i = 0; i < out.size(); ++i)
    if (IsTrafficEventAhead(out[i], remaining)) kept.push_back(out[i]);
  out.swap(kept);
  return true;
}

void CNavigationService::AbortGuidance() {
  CNavigationSys* nav = navservice::Scene() ? &navservice::Scene()->GetNavigationSys() : nullptr;
  // The route index is read while navigation still has its route, before ClearNavigationRoute
  // runs.
  StopGuidanceOnRoute(nav ? nav->GetRouteIndex() : kNoRoute);
  SetGuidedRoute(nullptr);
  ClearNavigationRoute();
  if (m_pNavigationListener) {
    navservice::TCallOut call;
    m_pNavigationListener->NavigationError(-2);
  }
  // The listener is dropped after it has received the error -2, since the call above needs it.
  m_pNavigationListener = nullptr;
  m_nLastNavigationError = -2;
}

// Gives a listener the usual pair of start and completion when there was nothing to compute.
void CNavigationService::NotifyImmediateCompletion(uint32 id) {
  tq7Api::IProgressListener* listener = m_pRouteInstances ? m_pRouteInstances->GetRouteListener(id) : nullptr;
  if (!listener) return;
  NotifyStart(listener, false);
  NotifyComplete(listener, 0);
}

// Holds the table lock while it walks the instances. Just car types 0 and 1 count, and one match
// ends the search.
bool CNavigationService::HasTrafficRoutes(bool onlyWithTrafficUse) const {
  std::lock_guard<std::recursive_mutex> lock(m_tableLock);
  if (!m_pRouteInstances) return false;
  for (const auto& entry : m_pRouteInstances->GetInstances()) {
    const tq7Api::IRoutePreferences* p = m_pRouteInstances->GetRouteInstanceObject(entry.first);
    if (!p || (p->GetCarType() != 0 && p->GetCarType() != 1)) continue;
    if (!onlyWithTrafficUse || p->GetUseTraffic()) return true;
  }
  return false;
}

void CNavigationService::SetInstructionStrings(const tq7PWString& first, const tq7PWString& second) {
  m_instructionTexts[0] = first;
  m_instructionTexts[1] = second;
}

// Looks for the first installed map that is open and contains every waypoint. Closed maps are
// skipped and not opened.
uint32 CNavigationService::GetMapForWaypoints(const tq7Api::ILandmarkList& waypoints) {
  CEngine* e = navservice::Engine();
  CSceneMgr* scene = e ? e->GetSceneMgr() : nullptr;
  CInstalledMapsList* installed = scene ? scene->GetInstalledMaps() : nullptr;
  if (!installed || waypoints.Count() == 0) return kNoWaypointMap;
  for (uint32 i = 0; const CInstalledMapsList::TMapEntry* entry = installed->GetEntry(i); ++i) {
    CQTMapMgr* map = scene->GetMultiMapMgr().GetMap(entry->mapId);
    if (!map) continue;
    bool all = true;
    for (int32 w = 0; all && w < waypoints.Count(); ++w) {
      const tq7Api::ILandmark* waypoint = waypoints.GetAt(w);
      const tq7Api::ICoordinates* at = waypoint ? &waypoint->GetQualifiedCoordinates().GetCoordinates() : nullptr;
      // Degrees become map units by truncation, so 8.123456 gives 812345. A null waypoint fails
      // the test on each map and leads to kNoWaypointMap.
      all = at && scene->IsPositionOnMap(map, vec2i(int32(at->GetLongitude() * 100000.0),
                                                    int32(at->GetLatitude() * 100000.0)));
    }
    if (all) return entry->mapId;
  }
  return kNoWaypointMap;
}
