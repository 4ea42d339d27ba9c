// The navigation service's side of traffic: the traffic pass over the
// calculated routes of a map, the answers the map's traffic manager asks of
// the routes (reference point, tiles crossed, changed tiles), and the event
// ahead that guidance shows.
#include <cmath>
#include <memory>
#include <mutex>

#include "Engine/JSR293/NavigationService.h"
#include "Engine/ApiImpl/Routes.h"
#include "Engine/JSR293/Landmarks/LandmarkStore.h"
#include "Engine/JSR293/NavigationServiceCalls.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapOverlay/Traffic/RouteTraffic.h"
#include "Engine/MapOverlay/Traffic/TrafficManager.h"
#include "Engine/MapRes/RouteDrawingData.h"
#include "Engine/Navigation/NavigationInfo.h"
#include "Engine/Navigation/NavigationSys.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Platform/Logger.h"
#include "Platform/Periphery/RouteInstances.h"
#include "SearchSys/inc/Common/RoutePreferences.h"
#include "SearchSys/inc/Navigation/GpsAndNav.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "SearchSys/inc/Routing/PRWaypoints.h"

namespace {

// Applies only to routes without a listener; a listener gives its own look-ahead.
enum : int32 { kDefaultLookAhead = 30 };

// The routes as a traffic manager asks about them.
class CServiceRouteTraffic : public CTrafficManager::IRouteTraffic {
 public:
  // Only a reference is held, so the service must outlive this object. It does, because
  // GetRouteTraffic keeps the object in a member of the service.
  explicit CServiceRouteTraffic(CNavigationService& service) : m_service(service) {}
  bool HasReadyRoute(bool complete) override { return m_service.HasReadyRoute(complete) != 0; }
  vec2i GetTrafficReferencePosition() override { return m_service.GetTrafficReferencePosition(); }
  // Keys are appended and the vector is not cleared, so earlier entries stay. The set in between
  // keeps a tile crossed by several links or routes from being listed twice.
  bool CollectRouteTrafficTiles(CTrafficManager* manager, tq7std::vector<uint32>& keys) override {
    if (!manager) return false;
    recti range;
    manager->GetRoutingArea(range, m_service.GetTrafficReferencePosition(), false, nullptr);
    tq7std::set<uint32> tiles;
    m_service.CollectRouteTiles(range, manager, tiles);
    for (tq7std::set<uint32>::iterator it = tiles.begin(); it != tiles.end(); ++it) keys.push_back(*it);
    return !tiles.empty();
  }
  void OnTrafficTileChanged(CTrafficManager*, uint32 tileKey) override { m_service.OnTrafficTileChanged(tileKey); }

 private:
  CNavigationService& m_service;
};

// Whether a route's vehicle takes traffic (cars: types 0 and 1).
bool IsCarRoute(const tq7Api::IRoutePreferences* preferences) {
  // Missing preferences count as type 0 and so as a car. RequestRunTraffic differs: it refuses a
  // route without preferences.
  const int32 car = preferences ? preferences->GetCarType() : 0;
  return car == 0 || car == 1;
}

// The minimum and maximum make the test independent of which way round the rectangle is stored.
// The upper edges are outside: between 0 and 100, 0 is in and 100 is not. Without a map or
// rectangle no point is inside.
bool InMapRect(CQTMapMgr* map, const vec2i& p) {
  const recti* r = map ? map->GetMapRect() : nullptr;
  if (!r) return false;
  return p.x >= std::min(r->left, r->right) && p.x < std::max(r->left, r->right) &&
         p.y >= std::min(r->top, r->bottom) && p.y < std::max(r->top, r->bottom);
}

}  // namespace

// The adapter is made on first use and handed out again afterwards. It stays owned by the service,
// so the caller must not delete it.
CTrafficManager::IRouteTraffic* CNavigationService::GetRouteTraffic() {
  if (!m_routeTraffic) m_routeTraffic.reset(new CServiceRouteTraffic(*this));
  return m_routeTraffic.get();
}

// One ready route is enough. Routes in state 1 or 2, or without an engine, are passed over, and
// strict additionally demands IsRouteAvailable(true). The table lock is recursive, so a thread
// already holding it may call this.
int32 CNavigationService::HasReadyRoute(bool strict) const {
  std::lock_guard<std::recursive_mutex> lock(m_tableLock);
  if (!m_pRouteInstances) return 0;
  for (const auto& entry : m_pRouteInstances->GetInstances()) {
    const int32 state = m_pRouteInstances->GetRouteState(entry.first);
    CRoutingEngine* engine = m_pRouteInstances->GetRouteRoutingEngine(entry.first);
    if (state == 1 || state == 2 || !engine) continue;
    if (engine->IsRouteAvailable(false) && (!strict || engine->IsRouteAvailable(true))) return 1;
  }
  return 0;
}

// The newest route decides. If guidance is following it the answer is the current position,
// otherwise its first waypoint. An x of TQ7INT_MAX marks a waypoint without a position; like every
// other failure it gives (0, 0).
vec2i CNavigationService::GetTrafficReferencePosition() const {
  std::lock_guard<std::recursive_mutex> lock(m_tableLock);
  if (!m_pRouteInstances || m_pRouteInstances->Count() == 0) return vec2i(0, 0);
  const uint32 id = m_pRouteInstances->GetNewestId();
  CSceneMgr* scene = navservice::Scene();
  if (scene && scene->GetNavigationSys().IsNavigationActive() && IsGuidedRoute(id)) {
    vec2i p(0, 0);
    scene->GetNavigationSys().GetCurrentPosition(&p);
    return p;
  }
  CRoutingEngine* e = m_pRouteInstances->GetRouteRoutingEngine(id);
  CSSWaypoints* w = e ? e->GetWaypoints() : nullptr;
  TWayPoint* first = w ? w->GetWaypoint(0) : nullptr;
  if (first && first->GetPosition().x != TQ7INT_MAX) return first->GetPosition();
  return vec2i(0, 0);
}

// Adds the tiles crossed by the car routes of this manager's map. The area is in tile columns and
// rows, not in map coordinates, because it is compared with decoded tile ids. Tiles already in the
// set stay.
void CNavigationService::CollectRouteTiles(const recti& area, CTrafficManager* manager,
                                           tq7std::set<uint32>& tiles) const {
  if (!manager || !manager->GetDefinition()) return;
  std::lock_guard<std::recursive_mutex> lock(m_tableLock);
  if (!m_pRouteInstances) return;
  // The definition is held while it is used.
  const TQuadtreeDefinitionPtr definition = manager->GetDefinition();
  const CRouteInstanceTable& routes = *m_pRouteInstances;
  for (const auto& entry : m_pRouteInstances->GetInstances()) {
    const uint32 id = entry.first;
    CRoutingEngine* engine = routes.GetRouteRoutingEngine(id);
    if (!engine || routes.GetRouteMapId(id) != int32(manager->GetMapId()) || !GetRoute(id)) continue;
    const int32 state = routes.GetRouteState(id);
    if (state == 1 || state == 2 || !IsCarRoute(routes.GetRouteInstanceObject(id))) continue;
    const CPathLinkArray& path = engine->GetPathLinkArray();
    // The walk goes from the end of the array to index 0, which is from the route's start towards
    // its destination.
    for (int32 k = int32(path.size()) - 1; k >= 0; --k) {
      const uint32 tile = uint32(path[uint32(k)].m_nTileID);
      // A link on another level is skipped without ending the walk, since its columns and rows
      // cannot be compared with an area given for the deepest level.
      if (definition->GetTileLevel(tile) != definition->m_MaxLevel) continue;
      int32 x = 0, y = 0;
      uint32 level = 0;
      definition->DecodeTileId(tile, x, y, level);
      // The first tile outside the area ends the walk for this route, so just the unbroken stretch
      // from the start is taken. Right and bottom edges count as outside.
      if (x < area.left || x >= area.right || y < area.top || y >= area.bottom) break;
      tiles.insert(tile);
    }
  }
}

// Only marks the tile in the route table. No events are rebuilt here; that is left to the traffic
// pass.
void CNavigationService::OnTrafficTileChanged(uint32 tileKey) {
  std::lock_guard<std::recursive_mutex> lock(m_tableLock);
  if (m_pRouteInstances) m_pRouteInstances->MarkTrafficTile(tileKey);
}

// For each route of the manager's map this picks a traffic area, rebuilds the events and applies
// them. A fresh pass handles every eligible route and may start a better-route search; a stale one
// handles only routes that need an update. The result is false only when StartBetterRouteSearch
// fails; a missing manager, scene or route gives true.
bool CNavigationService::CheckTrafficOnAllRoutes(CTrafficManager* manager, bool fresh) {
  CSceneMgr* scene = navservice::Scene();
  if (!manager || !scene) return true;
  CNavigationSys& nav = scene->GetNavigationSys();
  const bool guiding = nav.IsNavigationActive();
  // Read once, so that the guided route is measured from the same link throughout the pass.
  const int32 positionLink = nav.GetNearestPathLinkIndex();
  std::lock_guard<std::recursive_mutex> lock(m_tableLock);
  if (!m_pRouteInstances || m_pRouteInstances->Count() == 0) return true;
  // Next takes no argument, so the table itself remembers the place in the walk. Code called from
  // the loop body must not begin another First and Next walk on it.
  for (uint32 id = m_pRouteInstances->First(); id != CRouteInstanceTable::kNoRoute; id = m_pRouteInstances->Next()) {
    CRouteInstanceTable& routes = *m_pRouteInstances;
    CRoutingEngine* engine = routes.GetRouteRoutingEngine(id);
    CRouteDrawingData* drawing = GetRoute(id);
    if (!engine || !drawing || routes.GetRouteMapId(id) != int32(manager->GetMapId())) continue;
    const CPathLinkArray& path = engine->GetPathLinkArray();
    const bool guided = guiding && nav.GetRouteIndex() == id;
    // Without a valid link under the vehicle there is no point from which to count events, so the
    // guided route waits for a later pass.
    if (guided && (positionLink < 0 || positionLink >= int32(path.size()))) continue;
    const int32 state = routes.GetRouteState(id);
    if (state == 1 || state == 2 || !IsCarRoute(routes.GetRouteInstanceObject(id))) continue;
    // The traffic area: around the position while guided, else around the
    // route's start.
    vec2i centre(0, 0);
    if (guided) {
      nav.GetCurrentPosition(&centre);
      if (!InMapRect(manager->GetMap(), centre)) continue;
    } else {
      if (!drawing->IsCreated() || path.size() == 0) continue;
      centre = path[path.size() - 1].m_ptLinkFirstPoint;
    }
    // The rectangle is stored before the update test, so it follows the vehicle even on passes
    // that then skip the route.
    routes.SetRouteTrafficRectangle(id, manager->GetTrafficRect(centre));
    if (!fresh && !routes.IsTrafficUpdateNeeded(id)) continue;
    // A start of -1 means that no position on the route is known. Among the routes not being
    // followed, only those tied to the guided one get a link: with route 7 guided, a candidate 9
    // whose second value is 7 is searched for the link being driven. The parent is tested for its
    // sign before it is compared as unsigned.
    int32 start = -1;
    if (guided) {
      start = positionLink;
    } else if (guiding) {
      const int32 parent = routes.GetRouteSecondValue(id);
      if (routes.GetRouteComparisonValue1(nav.GetRouteIndex()) == int32(id) ||
          (parent >= 0 && uint32(parent) == nav.GetRouteIndex()))
        start = FindGuidedLinkOnRoute(path);
    }
    TRouteTrafficEvents found;
    TRouteDelays delays;
    tq7std::set<uint32> items;
    int32 total = 0;
    tq7Api::IRouteListener* listener = GetRouteListener(id);
    const int32 lookAhead = listener ? listener->GetTrafficLookAhead() : int32(kDefaultLookAhead);
    // A non-zero result skips the update, and the route keeps the events and delays it had.
    if (BuildRouteTrafficEvents(&found, engine, manager, drawing, total, lookAhead, &items, &delays, start) == 0) {
      CRouteInstanceTable::TTrafficEvents events;
      bool full = false;
      for (uint32 i = 0; i < found.size() && !full; ++i) {
        tq7ApiImpl::CTrafficEventImpl e;
        e.SetRouteEvent(found[i], int32(id));
        full = events.Add(e) != 0;
      }
      if (full) {
        // An event list cut short would read as a change: the route keeps
        // what it had.
        TQ7_LOG(TQ7_LOG_ERROR, "Route %u: no room for its traffic events", id);
      } else {
        ApplyRouteTraffic(id, events, items, delays, uint32(total), start, guided, fresh, manager);
      }
    }
    // The route is looked up again because ApplyRouteTraffic calls the application's listener,
    // which may have removed it.
    if (fresh && guided && m_pNavigationListener && m_pRouteInstances->Find(id)) {
      const tq7Api::IRoutePreferences* p = m_pRouteInstances->GetRouteInstanceObject(id);
      const CNavigationInfo* info = nav.GetNavigationInfo();
      const uint32 remaining = info ? info->GetTimeToDestination() : 0u;
      // The required gain must be smaller than the time left: with 300 required and 250 remaining
      // no search starts. Both are widened to 64 bits so that a negative setting is not turned
      // into a huge unsigned number.
      const int32 minGain = GetBetterRouteMinTimeGain();
      vec2i position(0, 0);
      nav.GetCurrentPosition(&position);
      // The armed flag is read and cleared only once the other conditions
      // hold.
      if (InMapRect(manager->GetMap(), position) && p && p->GetUseTraffic() == 1 && p->GetDrivingMode() == 0 &&
          int64(minGain) < int64(remaining) && remaining > 60 && m_pRouteInstances->TakeNotificationDue(id)) {
        // A false result ends the whole pass, and the routes after this one are not visited.
        if (!StartBetterRouteSearch(id, positionLink, position, nav.GetSpeed())) return false;
      }
    }
  }
  return true;
}

// Stores a route's new traffic and informs those who depend on it. The caller must hold the table
// lock, as CheckTrafficOnAllRoutes does.
void CNavigationService::ApplyRouteTraffic(uint32 id, CRouteInstanceTable::TTrafficEvents& events,
                                           tq7std::set<uint32>& items, const TRouteDelays& delays, uint32 total,
                                           int32 start, bool guided, bool fresh, CTrafficManager* manager) {
  CSceneMgr* scene = navservice::Scene();
  TRouteInstance* r = m_pRouteInstances->Get(id);
  if (!r || !scene) return;
  // Computed before UpdateRouteTraffic, which is given the new total. The comparison guards the
  // unsigned subtraction: going from 300 down to 120 gives 0 and not a number near four billion.
  const uint32 increase = total > r->totalDelay ? total - r->totalDelay : 0u;
  bool changed = false;
  m_pRouteInstances->UpdateRouteTraffic(id, events, items, total, changed);
  CNavigationSys& nav = scene->GetNavigationSys();
  if (changed) {
    scene->SetRedrawFlags(3);
    // The route's listener hears the change of the delay ahead (against the
    // delays it last took) and decides whether the new delays are taken.
    if (tq7Api::IRouteListener* listener = GetRouteListener(id)) {
      // The queue keeps signed pairs, so they are turned into the index and delay form that
      // GetRouteDelayChange compares with the new delays.
      TRouteDelays stored;
      for (const TRouteInstance::TPair& p : *m_pRouteInstances->GetRouteTrafficQueue(id))
        stored.push_back({uint32(p.a), uint32(p.b)});
      const int32 change = GetRouteDelayChange(stored, delays, start);
      TQ7_LOG(TQ7_LOG_ERROR, "### RouteTrafficEventsUpdated : %d", change);
      bool take = false;
      {
        navservice::TCallOut call;
        take = listener->RouteTrafficEventsUpdated(change);
      }
      // The queue is fetched again after the listener call, because the route may have been
      // removed during it and the earlier pointer would then be stale.
      tq7std::deque<TRouteInstance::TPair>* queue = m_pRouteInstances->GetRouteTrafficQueue(id);
      if (!queue) return;
      // If the listener declines, the stored delays stay, and the next change is measured against
      // the same older values. Small changes can therefore add up until one is taken.
      if (take) {
        queue->clear();
        for (uint32 i = 0; i < delays.size(); ++i) queue->push_back({int32(delays[i].index), int32(delays[i].delay)});
      }
    }
    if (guided) nav.OnRouteTrafficChanged();
  }
  // A stale pass that sees the delay grow arms the better-route search for
  // the next fresh one.
  if (fresh || !guided || increase == 0 || !m_pNavigationListener) return;
  const int32 minGain = GetBetterRouteMinTimeGain();
  const tq7Api::IRoutePreferences* p = m_pRouteInstances->GetRouteInstanceObject(id);
  const CNavigationInfo* info = nav.GetNavigationInfo();
  const uint32 remaining = info ? info->GetTimeToDestination() : 0u;
  // With a required gain of 300, a total rising from 200 to 550 grows by 350 and qualifies,
  // provided that more than 300 of travel time remains.
  if (int64(increase) >= int64(minGain) && p && p->GetUseTraffic() == 1 && p->GetDrivingMode() == 0 &&
      int64(minGain) < int64(remaining)) {
    manager->StampRoutingTimes();
    m_pRouteInstances->InvalidateRouteTraffic(id, true, false, false);
  }
}

// Calculates a rival route from a point ahead of the vehicle through the waypoints not yet
// reached. It runs under the caller's table lock. False is returned only for a failed allocation;
// broken route data is logged and gives true, so the traffic pass goes on.
bool CNavigationService::StartBetterRouteSearch(uint32 id, int32 positionLink, const vec2i& position, float speed) {
  CRoutingEngine* engine = GetRouteInstanceData(id);
  if (!engine) return true;
  CPathLinkArray& path = engine->GetPathLinkArray();
  // Begins as the vehicle's link and goes into FindBetterRouteStart. The value it holds afterwards
  // is the one stored with the route and used for the segment lookup.
  int32 link = positionLink;
  const vec2i from = FindBetterRouteStart(path, GetRoute(id), position, speed, 30, link);
  if (!m_pRouteInstances->SetRouteComparisonValue2(id, link)) return true;
  const CPathSegmentArray& segments = engine->GetPathSegmentArray();
  const int32 count = int32(segments.size());
  // A link outside the path becomes segment -1, so that the one check below catches both a bad
  // link and a bad segment.
  const int32 segment = link >= 0 && link < int32(path.size()) ? path[uint32(link)].m_nPathTurnID : -1;
  if (segment < 0 || segment >= count) {
    TQ7_LOG(TQ7_LOG_ERROR, "Could not start better route calculation because GPS route link has wrong segment %d out of %d",
            segment, count);
    return true;
  }
  // The next waypoint is found by a chain of indices, each checked before use. Link 80 may lie in
  // segment 3, whose next waypoint segment is 5; segment 5 names link 40, and that link carries
  // waypoint number 2. The new route then runs from the start point through waypoints 2, 3 and so
  // on.
  const int32 next = segments[uint32(segment)].m_nNextWpSeg;
  if (next < 0 || next >= count) {
    TQ7_LOG(TQ7_LOG_ERROR,
            "Could not start better route calculation because next waypoint segment %d out of %d is wrong", next, count);
    return true;
  }
  const int32 nextLink = segments[uint32(next)].m_nLinkArrayID;
  if (nextLink < 0 || nextLink >= int32(path.size())) {
    TQ7_LOG(TQ7_LOG_ERROR,
            "Could not start better route calculation because next waypoint segment %d out of %d has wrong link id %d",
            next, count, nextLink);
    return true;
  }
  const int32 firstAhead = path[uint32(nextLink)].m_nWayPointNum;
  std::unique_ptr<tq7ApiImpl::CLandmarkListImpl> landmarks(new tq7ApiImpl::CLandmarkListImpl());
  if (!landmarks) {
    TQ7_LOG(TQ7_LOG_ERROR, "Failed to allocate memory for waypoints list - when searching for better routes");
    return false;
  }
  auto add = [&](const vec2i& p) {
    CJSRLandmark l;
    // Map units are 1e-5 degrees with longitude in x, while the landmark takes latitude first: y
    // 5250000 and x 1340000 become 52.5 and 13.4.
    l.SetPosition(p.y / 100000.0, p.x / 100000.0);
    landmarks->Add(l);
  };
  add(from);
  CSSWaypoints* waypoints = engine->GetWaypoints();
  for (int32 i = firstAhead; waypoints && i >= 0 && i < waypoints->GetCount(); ++i)
    if (TWayPoint* w = waypoints->GetWaypoint(i)) add(w->GetPosition());
  // The earlier candidate goes before the new calculation starts, so candidates for the same route
  // do not pile up.
  DropBetterRouteCandidate(id);
  const tq7Api::IRoutePreferences* preferences = GetRouteInstance(id);
  tq7ApiImpl::CRouteListImpl* routes = new tq7ApiImpl::CRouteListImpl();
  if (!routes || !preferences) {
    delete routes;
    return true;
  }
  if (CalculateRoute(*routes, *landmarks, *preferences, nullptr, 0, true) == 0) {
    // CalculateRoute has just added the candidate, and the lock held by the caller keeps other
    // threads from adding a newer one, so the newest id is the candidate's. Its second value names
    // the route it competes with, which the traffic pass reads to find its start link.
    const uint32 candidate = m_pRouteInstances->GetNewestId();
    m_pRouteInstances->SetRouteSecondValue(candidate, int32(id));
    TQ7_LOG(TQ7_LOG_ERROR, "### Start search for better route");
  } else {
    delete routes;
  }
  return true;
}

// False leaves the output untouched. A known route without events gives true and an empty vector.
bool CNavigationService::GetRouteTrafficEvents(uint32 id, tq7std::vector<TRouteTrafficEvent>& out) const {
  std::lock_guard<std::recursive_mutex> lock(m_tableLock);
  const CRouteInstanceTable::TTrafficEvents* events =
      m_pRouteInstances ? m_pRouteInstances->GetRouteTrafficEvents(id) : nullptr;
  if (!events) return false;
  out.clear();
  for (int32 i = 0; i < int32(events->GetCount()); ++i)
    if (const tq7ApiImpl::CTrafficEventImpl* e = events->At(i)) out.push_back(e->GetRouteEvent());
  return true;
}

// The caller receives a new list and has to release it. An unknown route also gives 0, with the
// list empty.
int32 CNavigationService::GetRouteTrafficEvents(uint32 id, tq7Api::IList<tq7Api::IRouteTrafficEvent>*& out) const {
  TRouteInstance::TTrafficEvents* list = new TRouteInstance::TTrafficEvents();
  out = list;
  if (!list) return -14;
  std::lock_guard<std::recursive_mutex> lock(m_tableLock);
  const CRouteInstanceTable::TTrafficEvents* events =
      m_pRouteInstances ? m_pRouteInstances->GetRouteTrafficEvents(id) : nullptr;
  if (!events) return 0;
  // Zero stands for a route that is not being followed, and then all its events are copied. During
  // guidance on this route only events still ahead are added.
  uint32 remaining = 0;
  CSceneMgr* scene = navservice::Scene();
  if (scene && scene->GetNavigationSys().IsNavigationActive() && scene->GetNavigationSys().GetRouteIndex() == id &&
      scene->GetNavigationSys().GetNavigationInfo())
    remaining = uint32(scene->GetNavigationSys().GetNavigationInfo()->GetDistanceToDestination());
  if (remaining == 0) {
    list->Assign(*events);
    return 0;
  }
  for (int32 i = 0; i < events->Count(); ++i) {
    const tq7ApiImpl::CTrafficEventImpl* e = events->At(i);
    // A failing Add ends the loop, and the caller keeps the events that did fit.
    if (e && IsTrafficEventAhead(*e, remaining) && list->Add(*e) != 0) break;
  }
  return 0;
}

// There are three outcomes: false when there is no distance left or no scene, true with found
// false when nothing lies ahead, and true with found set when out holds an event. The event is
// taken from the route that guidance has selected.
bool CNavigationService::GetNextRouteTrafficEvent(uint32 remaining, TRouteTrafficEvent& out, bool& found) const {
  found = false;
  if (remaining == 0) return false;
  CSceneMgr* scene = navservice::Scene();
  if (!scene) return false;
  // Nothing ahead leaves the defaults: no distance, no places, level 4.
  out = TRouteTrafficEvent();
  out.distanceToEnd = 0x7FFFFFFFu;
  out.position = out.start = out.end = vec2i(0x7FFFFFFF, 0x7FFFFFFF);
  out.level = 4;
  std::lock_guard<std::recursive_mutex> lock(m_tableLock);
  const CRouteInstanceTable::TTrafficEvents* events =
      m_pRouteInstances ? m_pRouteInstances->GetRouteTrafficEvents(scene->GetNavigationSys().GetRouteIndex()) : nullptr;
  if (!events) return true;
  for (int32 i = 0; i < int32(events->GetCount()); ++i) {
    const tq7ApiImpl::CTrafficEventImpl* e = events->At(i);
    // Distances count down towards the destination, so an event is ahead when its distance is no
    // greater than the vehicle's. With 5000 remaining and events at 8000, 4200 and 1000, the first
    // is behind and 4200 is chosen. This is the nearest one only as long as the list runs from
    // start to destination.
    if (e && uint32(e->GetDistanceToDestination()) <= remaining) {
      out = e->GetRouteEvent();
      found = true;
      break;
    }
  }
  return true;
}

// Turns the index of the nearest link into a remaining distance and looks up the next event with
// it. Both outputs are optional, and neither is written when the result is false.
bool CNavigationService::QueryRouteInstance(uint32 nearest, float* value, void* reply) {
  CSceneMgr* scene = navservice::Scene();
  CRoutingEngine* engine = scene ? GetRouteInstanceData(scene->GetNavigationSys().GetRouteIndex()) : nullptr;
  // The index is unsigned, so a caller's -1 arrives as a huge number and fails the size test.
  if (!engine || nearest >= engine->GetPathLinkArray().size()) return false;
  const uint32 remaining = GetRouteDistanceToEnd(engine, GetRoute(scene->GetNavigationSys().GetRouteIndex()),
                                                 int32(nearest));
  TRouteTrafficEvent e;
  bool found = false;
  if (!GetNextRouteTrafficEvent(remaining, e, found) || !found) return false;
  if (value) *value = float(e.distanceToEnd);
  // The untyped pointer must refer to a TRouteEventReply; nothing here can check it.
  if (TRouteEventReply* out = static_cast<TRouteEventReply*>(reply)) {
    // The record guidance keeps: the event code as its kind; its length,
    // the middle, start and end points (1e-5 degrees); the area; the speed
    // class; whether details exist; the event id. The text is the event's.
    TNavRouteEvent& v = out->event;
    // The record is reset first, so nothing from an earlier event survives in fields that are not
    // filled below.
    v = TNavRouteEvent();
    v.nKind = int32(e.code);
    v.arrValues[0] = e.length;
    v.arrValues[1] = e.position.x;
    v.arrValues[2] = e.position.y;
    v.arrValues[3] = e.start.x;
    v.arrValues[4] = e.start.y;
    v.arrValues[5] = e.delay;
    v.nWord1 = e.end.x;
    v.nWord2 = e.end.y;
    v.rcBounds = e.area;
    // The edges are put in order after the copy, because the event's area may have them either way
    // round.
    v.rcBounds.Normalize();
    v.nClass = int8(e.speedClass);
    v.nByte = int8(e.detailsUrl.IsEmpty() ? 0 : 1);
    v.nValue = int32(e.eventId);
    out->text = e.text;
  }
  return true;
}
