// The displayed route drawings of the navigation service: one entry per
// shown route instance, in id order, each with its drawing bound to the
// instance's routing engine and map, and the (link, tile) pairs of the
// drawn route for the map content's look-ups.
#include <algorithm>
#include <cmath>

#include "Engine/ApiImpl/Routes.h"
#include "Engine/JSR293/JSRServer.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/JSR293/NavigationServiceCalls.h"
#include "Engine/MapRes/RouteDrawingSources.h"
#include "Engine/MapRes/TurnArrowMgr.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/Managers/RenderStyleMgr.h"
#include "Engine/Graphics/EngineRenderer.h"
#include "Engine/Managers/LabelMgr.h"
#include "Engine/Managers/LayerMgr.h"
#include "Engine/Managers/SceneMgr.h"
#include "Platform/Periphery/RouteInstances.h"
#include "Platform/System.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "SearchSys/inc/Routing/PRWaypoints.h"

// The instance engine's route with its waypoint list: each waypoint's
// position, icon, reference number, address texts, its display name as the
// service names waypoints and its position matched onto the road (map
// units).
class CInstanceRouteSource : public CRouteEngineSource {
 public:
  // The base class gets the same engine; the copy kept here serves the waypoint overrides. The
  // engine is not owned and must outlive the source.
  explicit CInstanceRouteSource(CRoutingEngine* engine) : CRouteEngineSource(engine), m_pEngine(engine) {}
  int32 GetWaypointCount() override {
    CSSWaypoints* list = m_pEngine->GetWaypoints();
    return list ? list->GetCount() : 0;
  }
  // Fills out for waypoint i. A missing list, an index outside 0 to count - 1 or a null waypoint
  // gives false before anything is written, so out then keeps its former contents.
  bool GetWaypoint(int32 i, TWaypoint& out) override {
    CSSWaypoints* list = m_pEngine->GetWaypoints();
    const TWayPoint* w = list && i >= 0 && i < list->GetCount() ? list->GetWaypoint(i) : nullptr;
    if (!w) return false;
    out.position = w->GetPosition();
    out.icon = *w->GetValueAddress();
    out.number = w->GetData();
    out.tileId = uint32(w->GetLinkTileId());
    // The return value tells whether a road position was found; readers of matchedPosition have to
    // look at matched first.
    out.matched = m_pEngine->GetWaypointMapPosition(w, out.matchedPosition, 1);
    tq7PWString name;
    CNavigationService::GetWaypointName(*w, name, false);
    // A null string pointer becomes an empty text, as assigning null to a string would be
    // undefined. The address texts below get the same treatment.
    out.displayName = name.GetString() ? name.GetString() : u"";
    for (int32 t = 0; t < CBaseWaypoint::kTexts; ++t) {
      const wchar* text = w->GetText(t).GetString();
      out.texts[t] = text ? text : u"";
    }
    return true;
  }
  // Without a scene the look-ahead is 0.
  int32 GetRouteLookAhead() override {
    CSceneMgr* scene = navservice::Scene();
    return scene ? scene->GetRouteLookAhead() : 0;
  }

 private:
  CRoutingEngine* m_pEngine;
};

// What a drawing is bound to: the instance engine's route and the road
// links of its map.
struct TRouteBinding {
  // The road links are built from the engine's map reader, which is why CreateRouteDrawing turns
  // down an engine without one before it gets here.
  TRouteBinding(CRoutingEngine* engine, CQTMap* map) : source(engine), roads(engine->GetMapReader(), map) {}
  CInstanceRouteSource source;
  CRoadNetworkRouteMap roads;
};

// The order of the base classes matters. TRouteBinding comes first, so source and roads are
// constructed before CRouteDrawingData receives their addresses, and they are destroyed after it.
// With the bases swapped, the drawing would be handed pointers to objects that do not exist yet.
class CBoundRouteDrawing : private TRouteBinding, public CRouteDrawingData, public tq7Alloc {
 public:
  CBoundRouteDrawing(CRoutingEngine* engine, CQTMap* map)
      : TRouteBinding(engine, map), CRouteDrawingData(&source, &roads) {}
};

// One displayed route.
struct TRouteDrawingEntry : public tq7Alloc {
  // Sort key of the entry in CRouteDrawingSet; it must not change once the entry has been
  // inserted.
  uint32 id = 0xFFFFFFFFu;
  // Compared with the current map's id before the route is styled, drawn or labelled: an entry of
  // another map stays in the set but is passed over.
  int32 mapId = -1;
  CBoundRouteDrawing* drawing = nullptr;
  // Owned by the entry and deleted with it.
  IRouteAttachment* extra = nullptr;
  // Made by the route label manager while the route is shown with a label.
  CRouteLabel* label = nullptr;
  // A fill of 0 means that the route has no colours of its own: RenderDisplayedRoutes then keeps
  // the colours of the frame.
  TRouteColours style;
  // (tile << 32 | link) of every path link, ascending.
  std::vector<uint64> pairs;
  // The entry owns all three objects. The tour may still know the drawing, so entries are deleted
  // through CRouteDrawingSet::Drop and not directly.
  ~TRouteDrawingEntry() {
    delete label;
    delete drawing;
    delete extra;
  }
};

// Owns the entries and keeps them in ascending id order without duplicates. Find and
// SyncRouteDrawings search by bisection, so an entry appended out of order could no longer be
// found.
class CRouteDrawingSet : public tq7Alloc {
 public:
  explicit CRouteDrawingSet(CTripTour* tour) : tour(tour) {}
  ~CRouteDrawingSet() { Clear(); }
  // The cursor keeps its value here; GetFirstRouteDrawing resets it and GetNextRouteDrawing checks
  // it against the new size.
  void Clear() {
    for (TRouteDrawingEntry* e : entries) Drop(e);
    entries.clear();
  }
  // Deletes an entry; the simulation's tour forgets its drawing first.
  void Drop(TRouteDrawingEntry* e) {
    // After the delete the tour would be left with a pointer to freed memory. The entry's slot in
    // entries is not touched: the caller has to erase or overwrite it.
    if (e && tour) tour->ForgetRoute(e->drawing);
    delete e;
  }
  // Not owned. It is the service's own trip tour, passed in by SyncRouteDrawings, and has to exist
  // until the set is destroyed, as the destructor still calls it through Drop.
  CTripTour* tour;
  // Bisection by id; null when no entry has this id.
  TRouteDrawingEntry* Find(uint32 id) const {
    auto it = std::lower_bound(entries.begin(), entries.end(), id,
                               [](const TRouteDrawingEntry* e, uint32 v) { return e->id < v; });
    return it != entries.end() && (*it)->id == id ? *it : nullptr;
  }
  std::vector<TRouteDrawingEntry*> entries;
  // Position of the walk through the entries, shared by GetFirstRouteDrawing, GetNextRouteDrawing
  // and RefreshAllRouteDrawings. Only one such walk can run at a time.
  size_t cursor = 0;
  // Outcome of the latest entry allocation in SyncRouteDrawings; the next new entry overwrites it.
  bool allocationFailed = false;
};

namespace {

// Puts the tile in the upper and the link in the lower 32 bits, so keys sort by tile first and by
// link within a tile. Link 7 on tile 2 gives 0x0000000200000007. A tile of -1 is taken as tile 0,
// and both the stored keys and the looked-up ones must go through here to agree on that.
uint64 PairKey(uint32 linkId, int32 tileId) {
  const uint32 tile = uint32(tileId) == 0xFFFFFFFFu ? 0u : uint32(tileId);
  return uint64(tile) << 32 | linkId;
}

// The pairs are a copy of the path links at this moment, so they have to be rebuilt whenever the
// engine's route changes. Without an engine the list ends up empty and the look-ups find nothing.
void RebuildPairs(TRouteDrawingEntry& e, CRoutingEngine* engine) {
  e.pairs.clear();
  if (!engine) return;
  CPathLinkArray& links = engine->GetPathLinkArray();
  e.pairs.reserve(links.size());
  for (uint32 i = 0; i < links.size(); ++i)
    e.pairs.push_back(PairKey(uint32(links[i].m_nLinkOffset), links[i].m_nTileID));
  // The look-ups bisect this list and need it sorted. Links that occur twice on the route may stay
  // in twice.
  std::sort(e.pairs.begin(), e.pairs.end());
}

// The current map service and its map id (0 counts as none).
CMapService* CurrentMapService(int32& mapId) {
  // Each step of the chain may be missing, which gives a null service and the map id -1. A service
  // can also be returned together with -1, when its own map id is 0.
  CJSRServer* server = CStaticData::Exists() ? CStaticData::GetJSRServer() : nullptr;
  CMapService* service = server ? server->GetCurrentMapService() : nullptr;
  mapId = service && service->GetMapId() != 0 ? int32(service->GetMapId()) : -1;
  return service;
}

}  // namespace

IRouteView* CNavigationService::RouteView() {
  CSceneMgr* scene = navservice::Scene();
  return scene ? scene->GetRouteView() : nullptr;
}

// Builds a drawing for a route instance and hands it to the caller, who owns it. Null comes back
// when the instance has no engine, no map or no map reader, or when the map is not open.
CRouteDrawingData* CNavigationService::CreateRouteDrawing(uint32 id) {
  CRoutingEngine* engine = GetRouteInstanceData(id);
  CSceneMgr* scene = navservice::Scene();
  const int32 mapId = m_pRouteInstances ? m_pRouteInstances->GetRouteMapId(id) : -1;
  if (!engine || !scene || mapId < 0 || !engine->GetMapReader()) return nullptr;
  CQTMapMgr* map = scene->GetMultiMapMgr().GetMap(uint32(mapId));
  if (!map) return nullptr;
  CBoundRouteDrawing* drawing = new CBoundRouteDrawing(engine, map);
  if (!drawing) return nullptr;
  drawing->SetView(RouteView());
  // The service gets itself registered as observer only once the drawing exists, so a failed
  // attempt leaves the engine as it was.
  engine->SetRouteDrawingObserver(this);
  return drawing;
}

// Brings the set in line with ids. The caller's array is sorted in place. With entries 2, 5, 9,
// ids {9, 2, 7} and dropOthers set, the array becomes 2, 7, 9, entry 5 is dropped and 7 is
// inserted before 9. An id whose drawing cannot be created is skipped, and the result is true in
// that case as well.
bool CNavigationService::SyncRouteDrawings(uint32* ids, uint32 count, bool dropOthers) {
  // The set is made on first use; the other methods take a null set as no drawings.
  if (!m_pDrawings && !(m_pDrawings = new CRouteDrawingSet(&m_tripTour))) return true;
  std::vector<TRouteDrawingEntry*>& entries = m_pDrawings->entries;
  // An empty list removes every entry, even when dropOthers is false.
  if (!ids || count == 0) {
    m_pDrawings->Clear();
    return true;
  }
  std::sort(ids, ids + count);
  if (dropOthers) {
    // Compacts the vector in place. kept never runs ahead of i, so only slots already dealt with
    // are overwritten, and the ascending order survives. The resize cuts off the tail, whose
    // pointers were either moved forward or deleted.
    size_t kept = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
      if (std::binary_search(ids, ids + count, entries[i]->id))
        entries[kept++] = entries[i];
      else
        m_pDrawings->Drop(entries[i]);
    }
    entries.resize(kept);
  }
  for (uint32 k = 0; k < count; ++k) {
    const uint32 id = ids[k];
    // The position serves both as the test for an existing entry and as the place of insertion
    // that keeps the order. Nothing between here and the insert may change entries, or the
    // iterator becomes invalid.
    auto at = std::lower_bound(entries.begin(), entries.end(), id,
                               [](const TRouteDrawingEntry* e, uint32 v) { return e->id < v; });
    // Covers an id that is given twice as well: the second one finds the entry made for the first.
    if (at != entries.end() && (*at)->id == id) continue;
    // The cast relies on CreateRouteDrawing making CBoundRouteDrawing objects only.
    CBoundRouteDrawing* drawing = static_cast<CBoundRouteDrawing*>(CreateRouteDrawing(id));
    if (!drawing) continue;
    TRouteDrawingEntry* entry = new TRouteDrawingEntry();
    m_pDrawings->allocationFailed = !entry;
    if (!entry) {
      // No entry owns the drawing yet, so it has to be deleted here.
      delete drawing;
      continue;
    }
    entry->id = id;
    entry->mapId = m_pRouteInstances ? m_pRouteInstances->GetRouteMapId(id) : -1;
    entry->drawing = drawing;
    entries.insert(at, entry);
  }
  return true;
}

// An unknown id changes nothing.
void CNavigationService::RemoveRouteDrawing(uint32 id) {
  if (!m_pDrawings) return;
  std::vector<TRouteDrawingEntry*>& entries = m_pDrawings->entries;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i]->id != id) continue;
    m_pDrawings->Drop(entries[i]);
    entries.erase(entries.begin() + long(i));
    // The entries behind the removed one move down by one. With the cursor at 2, removing entry 0
    // puts the current entry at index 1; without the step back the walk would leave out the entry
    // after it.
    if (m_pDrawings->cursor > i) --m_pDrawings->cursor;
    return;
  }
}

// The set's destructor drops each entry and so still calls the trip tour. The null pointer makes
// later queries answer as for no drawings, until SyncRouteDrawings makes a new set.
void CNavigationService::DestroyRouteDrawings() {
  delete m_pDrawings;
  m_pDrawings = nullptr;
}

// Adds the drawing if it is missing, leaves the others alone and builds it anew. An entry that is
// already there is rebuilt too, so this also serves for a replaced route. Nothing happens when no
// drawing can be made for the id.
void CNavigationService::ShowRouteDrawing(uint32 id) {
  uint32 one = id;
  SyncRouteDrawings(&one, 1, false);
  TRouteDrawingEntry* e = m_pDrawings ? m_pDrawings->Find(id) : nullptr;
  if (!e) return;
  e->drawing->UpdateRouteDrawing(CRouteDrawingData::ePD_Replaced, nullptr);
  e->drawing->Create();
  // The waypoints inserted before the drawing existed get their records.
  e->drawing->UpdateWaypoints(CRouteDrawingData::eWD_IfChanged, waypointLabels);
  // Last, so that IsLinkOnDisplayedRoute and IsTileOnDisplayedRoute answer for the route just
  // built.
  RebuildPairs(*e, GetRouteInstanceData(id));
}

void CNavigationService::RefreshAllRouteDrawings() {
  if (!m_pDrawings) return;
  // The set's cursor is the loop variable on purpose: if a call inside the loop leads to
  // RemoveRouteDrawing for an earlier entry, that method corrects the cursor and no entry is left
  // out. A full walk leaves the cursor at the end, so GetNextRouteDrawing gives null until
  // GetFirstRouteDrawing is called.
  for (m_pDrawings->cursor = 0; m_pDrawings->cursor < m_pDrawings->entries.size(); ++m_pDrawings->cursor) {
    TRouteDrawingEntry* e = m_pDrawings->entries[m_pDrawings->cursor];
    if (!e->drawing) break;
    CRoutingEngine* engine = GetRouteInstanceData(e->id);
    if (!engine) continue;
    // The waypoint data is set again before the drawing is created, for each waypoint the engine
    // has.
    if (IWaypointsEng* w = engine->GetWaypoints())
      for (int32 i = 0; i < w->GetCount(); ++i) w->SetWaypointData(i);
    e->drawing->Create();
    RebuildPairs(*e, engine);
  }
}

// Null for a route that is not displayed. The drawing stays owned by its entry: the pointer ends
// with RemoveRouteDrawing, with DestroyRouteDrawings or with a sync that drops the id.
CRouteDrawingData* CNavigationService::GetRoute(uint32 id) const {
  TRouteDrawingEntry* e = m_pDrawings ? m_pDrawings->Find(id) : nullptr;
  return e ? e->drawing : nullptr;
}

recti CNavigationService::GetRouteDrawingBounds(uint32 id, bool update) const {
  TRouteDrawingEntry* e = m_pDrawings ? m_pDrawings->Find(id) : nullptr;
  // A route without a drawing gives the rectangle of zeros, which callers have to tell from real
  // bounds.
  if (!e || !e->drawing) return recti(0, 0, 0, 0);
  return e->drawing->GetRouteRect(update);
}

// An entry alone is not enough: SyncRouteDrawings adds entries whose drawing has not been created
// yet.
bool CNavigationService::IsRouteDrawingReady(uint32 id) const {
  const CRouteDrawingData* drawing = GetRoute(id);
  return drawing && drawing->IsCreated();
}

IRouteAttachment* CNavigationService::GetRouteDrawingExtra(uint32 id) const {
  TRouteDrawingEntry* e = m_pDrawings ? m_pDrawings->Find(id) : nullptr;
  return e ? e->extra : nullptr;
}

// Without a drawing the result is 0, and point and link keep what the caller had in them.
int32 CNavigationService::GetRouteDrawingPoint(uint32 id, uint32 index, vec2i& point, int32& link) const {
  CRouteDrawingData* drawing = GetRoute(id);
  return drawing ? drawing->GetRoutePoint(index, point, link) : 0;
}

// The missing drawing is -1 here, not 0 as in the queries around it.
int32 CNavigationService::GetRouteDrawingLevel(uint32 id, bool culling) const {
  const CRouteDrawingData* drawing = GetRoute(id);
  return drawing ? drawing->GetLevelRecord(culling) : -1;
}

int32 CNavigationService::GetRouteDrawingProgressIndex(uint32 id) const {
  CRouteDrawingData* drawing = GetRoute(id);
  if (!drawing) return 0;
  CSceneMgr* scene = navservice::Scene();
  // The nearest path link of the navigation system belongs to the guided route. Any other route
  // gets -1, or it would show the progress of a route it does not follow. guided is true only with
  // a scene, so the next line can use the scene unchecked.
  const bool guided = scene && scene->GetNavigationSys().IsNavigationActive() && IsGuidedRoute(id);
  return drawing->GetProgressIndex(guided ? scene->GetNavigationSys().GetNearestPathLinkIndex() : -1);
}

uint32 CNavigationService::GetRouteDrawingSize(uint32 id, bool points) const {
  CRouteDrawingData* drawing = GetRoute(id);
  return drawing ? drawing->GetSizeValue(points) : 0;
}

// The pointer is compared and not dereferenced, so a caller can ask about a drawing that may have
// been deleted. The entries are ordered by id and not by address, hence the linear search.
bool CNavigationService::HasRouteDrawing(const CRouteDrawingData* drawing) const {
  if (!m_pDrawings || !drawing) return false;
  for (const TRouteDrawingEntry* e : m_pDrawings->entries)
    if (e->drawing == drawing) return true;
  return false;
}

// A copy in ascending order; it stays usable while the caller adds or removes drawings.
tq7std::vector<uint32> CNavigationService::GetRouteDrawingIds() const {
  tq7std::vector<uint32> ids;
  if (m_pDrawings)
    for (const TRouteDrawingEntry* e : m_pDrawings->entries) ids.push_back(e->id);
  return ids;
}

// Starts a walk that GetNextRouteDrawing goes on with. The cursor is reset even when there are no
// entries.
CRouteDrawingData* CNavigationService::GetFirstRouteDrawing() {
  if (!m_pDrawings) return nullptr;
  m_pDrawings->cursor = 0;
  return m_pDrawings->entries.empty() ? nullptr : m_pDrawings->entries[0]->drawing;
}

CRouteDrawingData* CNavigationService::GetNextRouteDrawing() {
  // Written as cursor + 1 because size() - 1 would wrap around to a huge number for an empty set.
  // At the end the cursor stays on the last entry, so further calls go on returning null.
  if (!m_pDrawings || m_pDrawings->cursor + 1 >= m_pDrawings->entries.size()) return nullptr;
  return m_pDrawings->entries[++m_pDrawings->cursor]->drawing;
}

// Goes by the current map service's route collection: a drawing that is not listed there is left
// as it is. RenderDisplayedRoutes skips drawings without a current state, so a route has to pass
// through here before it can appear.
void CNavigationService::UpdateRouteDrawingsState() {
  if (!m_pDrawings || m_pDrawings->entries.empty()) return;
  int32 mapId = -1;
  CMapService* service = CurrentMapService(mapId);
  tq7ApiImpl::CRoutesCollection* routes = service ? service->GetRoutesCollection() : nullptr;
  if (!routes) return;
  for (int32 i = 0; i < routes->GetCount(); ++i) {
    const tq7ApiImpl::CRouteImpl* route = routes->Route(i);
    TRouteDrawingEntry* e = route ? m_pDrawings->Find(route->GetRouteIndex()) : nullptr;
    if (!e || !e->drawing) continue;
    if (e->mapId == mapId) {
      // The state is set only when there is none, so an existing one is not set up again with each
      // update.
      if (!e->drawing->HasCurrentState()) e->drawing->SetCurrentState(service);
      e->drawing->SetWaypointDisplay(routes->GetDisplayValue(i, 3), routes->GetDisplayValue(i, 4));
      e->drawing->Culling(RouteView());
    } else {
      // The route belongs to another map than the current one, so its visibility is reset and not
      // culled against this view.
      e->drawing->ResetVisibility();
    }
  }
}

// Only stores the colours in the entries; RenderDisplayedRoutes puts them into the frame at the
// next drawing. Routes of other maps keep their last colours.
void CNavigationService::UpdateRouteDrawingsStyle() {
  if (!m_pDrawings || m_pDrawings->entries.empty()) return;
  int32 mapId = -1;
  CMapService* service = CurrentMapService(mapId);
  tq7ApiImpl::CRoutesCollection* routes = service ? service->GetRoutesCollection() : nullptr;
  if (!routes) return;
  for (int32 i = 0; i < routes->GetCount(); ++i) {
    const tq7ApiImpl::CRouteImpl* route = routes->Route(i);
    TRouteDrawingEntry* e = route ? m_pDrawings->Find(route->GetRouteIndex()) : nullptr;
    if (!e || !e->drawing || e->mapId != mapId) continue;
    TRouteColours& style = e->style;
    // The display values are not in the order of the struct: 0 is the fill, 1 the outline and 2
    // the passed part.
    style.outline = uint32(routes->GetDisplayValue(i, 1));
    style.fill = uint32(routes->GetDisplayValue(i, 0));
    style.passed = uint32(routes->GetDisplayValue(i, 2));
  }
}

// Only routes in the current map service's collection count, even if other drawings hold the link.
// The answer comes from the stored pairs, not from the engine, so it is as recent as the last
// RebuildPairs.
bool CNavigationService::IsLinkOnDisplayedRoute(uint32 linkId, int32 tileId) const {
  if (!m_pDrawings || m_pDrawings->entries.empty()) return false;
  int32 mapId = -1;
  CMapService* service = CurrentMapService(mapId);
  tq7ApiImpl::CRoutesCollection* routes = service ? service->GetRoutesCollection() : nullptr;
  if (!routes) return false;
  const uint64 key = PairKey(linkId, tileId);
  for (int32 i = 0; i < routes->GetCount(); ++i) {
    const tq7ApiImpl::CRouteImpl* route = routes->Route(i);
    const TRouteDrawingEntry* e = route ? m_pDrawings->Find(route->GetRouteIndex()) : nullptr;
    if (e && std::binary_search(e->pairs.begin(), e->pairs.end(), key)) return true;
  }
  return false;
}

bool CNavigationService::IsTileOnDisplayedRoute(int32 tileId) const {
  if (!m_pDrawings || m_pDrawings->entries.empty()) return false;
  int32 mapId = -1;
  CMapService* service = CurrentMapService(mapId);
  tq7ApiImpl::CRoutesCollection* routes = service ? service->GetRoutesCollection() : nullptr;
  if (!routes) return false;
  // Link 0 gives the smallest key the tile can have, so the first pair not below it is on this
  // tile or on a later one. For tile 5 and the pairs (4,9), (5,3), (6,1) the search stops at (5,3)
  // and the upper halves agree. Without (5,3) it stops at (6,1), and 6 is not 5.
  const uint64 first = PairKey(0, tileId);
  for (int32 i = 0; i < routes->GetCount(); ++i) {
    const tq7ApiImpl::CRouteImpl* route = routes->Route(i);
    const TRouteDrawingEntry* e = route ? m_pDrawings->Find(route->GetRouteIndex()) : nullptr;
    if (!e) continue;
    auto it = std::lower_bound(e->pairs.begin(), e->pairs.end(), first);
    if (it != e->pairs.end() && (*it >> 32) == (first >> 32)) return true;
  }
  return false;
}

// A route without a drawing is ignored, and the listener is then not passed on.
void CNavigationService::StartRouteAnimation(uint32 routeId, int32 mode, tq7Api::IProgressListener* listener) {
  const TRouteDrawingEntry* e = m_pDrawings ? m_pDrawings->Find(routeId) : nullptr;
  if (!e || !e->drawing) return;
  e->drawing->StartRouteAnimation(mode, listener);
  // StopRouteAnimation and CheckRouteAnimation get no id and find the drawing through this one.
  m_nAnimatedRoute = routeId;
}

void CNavigationService::StopRouteAnimation() {
  const TRouteDrawingEntry* e = m_pDrawings ? m_pDrawings->Find(m_nAnimatedRoute) : nullptr;
  if (!e || !e->drawing) return;
  e->drawing->StopRouteAnimation();
  m_nAnimatedRoute = kNoRoute;
}

// Asks for another redraw while the animation runs, which keeps its frames coming. The result is
// true in either case and does not tell whether an animation is running.
bool CNavigationService::CheckRouteAnimation() {
  const TRouteDrawingEntry* e = m_pDrawings ? m_pDrawings->Find(m_nAnimatedRoute) : nullptr;
  CEngine* engine = navservice::Engine();
  if (e && e->drawing && e->drawing->IsAnimationRunning() && engine && engine->GetSceneMgr())
    engine->GetSceneMgr()->SetRedrawFlags(3);
  return true;
}

// Draws the listed routes of the current map in collection order and returns how many were drawn.
// The route mainId is held back and drawn last, so that it lies on top where routes share a road.
int32 CNavigationService::RenderDisplayedRoutes(IRouteCanvas* canvas, const CRouteDrawingData::TRouteFrame& frame,
                                                uint32 mainId) {
  if (!m_pDrawings || !canvas) return 0;
  int32 mapId = -1;
  CMapService* service = CurrentMapService(mapId);
  tq7ApiImpl::CRoutesCollection* routes = service ? service->GetRoutesCollection() : nullptr;
  if (!routes) return 0;
  int32 drawn = 0;
  const TRouteDrawingEntry* top = nullptr;
  auto draw = [&](const TRouteDrawingEntry* e) {
    // Each route gets its own copy of the frame; otherwise the colours and the link limit set for
    // one route would carry over to the next.
    CRouteDrawingData::TRouteFrame f = frame;
    if (e->style.fill) f.colours = e->style;
    // only the guided route has a current link: the others show all arrows
    if (e->id != mainId) f.currentLink = 0x7fffffff;
    e->drawing->RenderFrame(canvas, f);
    ++drawn;
  };
  for (int32 i = 0; i < routes->GetCount(); ++i) {
    const tq7ApiImpl::CRouteImpl* route = routes->Route(i);
    const TRouteDrawingEntry* e = route ? m_pDrawings->Find(route->GetRouteIndex()) : nullptr;
    // A drawing without a current state has not been through UpdateRouteDrawingsState for this
    // service yet.
    if (!e || !e->drawing || e->mapId != mapId || !e->drawing->HasCurrentState()) continue;
    if (e->id == mainId) {
      top = e;
      continue;
    }
    draw(e);
  }
  if (top) draw(top);
  return drawn;
}

// Collects the widths, colours and arrow settings that the routes have in common and leaves the
// drawing to RenderDisplayedRoutes. A missing style or layer manager only leaves the frame's
// defaults in place, while a missing scene or canvas means that nothing is drawn.
int32 CNavigationService::DrawRoute() {
  CSceneMgr* scene = navservice::Scene();
  if (!scene) return 0;
  IRouteCanvas* canvas = scene->GetRouteCanvas();
  if (!canvas) return 0;
  CRouteDrawingData::TRouteFrame frame;
  if (CRenderStyleMgr* style = scene->GetRenderStyleMgr()) {
    frame.width = style->GetLineWidth(CRenderStyleMgr::eRoutes, 0, CRenderStyleMgr::eFill);
    frame.border = style->GetLineWidth(CRenderStyleMgr::eRoutes, 0, CRenderStyleMgr::eOutline);
    // the direction markers are textured up to zoom level 5
    frame.markersTextured = style->GetZoomLevel() <= 5;
  }
  // The turn arrows in the colours of the routes' turn-arrow layer.
  CLayerMgr* layers = scene->GetLayerMgr();
  if (layers) {
    // Colour 1 is the fill and colour 0 the outline; the two calls are easily swapped.
    layers->GetLayerColor(CLayerMgr::eRoutes, CLayerMgr::eTurnArrow, false, frame.arrowFill, CLayer::eColor1);
    layers->GetLayerColor(CLayerMgr::eRoutes, CLayerMgr::eTurnArrow, false, frame.arrowOutline, CLayer::eColor0);
    // The direction markers in the route lines' colours (routes, layer 4) of
    // their directions 0, 1 and 2: properties 3, 2 and 1.
    for (uint32 direction = 0; direction < 3; ++direction)
      layers->GetLayerColor(CLayerMgr::eRoutes, CLayerMgr::eRouteRoadBlock, false, frame.markerColours[direction],
                            CLayer::EProperty(CLayer::eColor3 - direction));
  }
  // The direction arrows along the routes on the map's arrow canvas, while
  // their layer (symbols, layer 1) is shown, in the colour of the street
  // arrows' layer (symbols, layer 2); the guided route's only up to the
  // navigation system's current path link.
  enum : uint32 { kRouteArrowLayer = 1, kStreetArrowLayer = 2 };
  IStreetArrowCanvas* arrows = scene->GetVBOScene().GetParts().arrows;
  // The colour is asked for last, when the canvas is there and the layer is shown. If any part
  // fails, frame.streetArrows stays unset.
  if (arrows && layers && scene->GetMapScene().GetLayerVisibility(CLayerMgr::eSymbols, kRouteArrowLayer) &&
      layers->GetLayerColor(CLayerMgr::eSymbols, kStreetArrowLayer, false, frame.streetArrowColour, CLayer::eColor1)) {
    frame.streetArrows = arrows;
    CNavigationSys& nav = scene->GetNavigationSys();
    // Without running guidance the current link keeps the frame's default. RenderDisplayedRoutes
    // overrides this value for every route but the guided one.
    if (nav.IsGuidanceRunning()) frame.currentLink = nav.GetNearestPathLinkIndex();
  }
  return RenderDisplayedRoutes(canvas, frame, scene->GetNavigationSys().GetRouteIndex());
}

namespace {

// Two path links are one link when their ids and tiles agree (no tile
// counts as tile 0).
bool SameLink(const TLinkPathData& x, const TLinkPathData& y) {
  // The same rule as in PairKey: -1 and 0 name the same tile, so a plain comparison of the tile
  // ids would see two links where there is one.
  const uint32 tx = uint32(x.m_nTileID) == 0xFFFFFFFFu ? 0u : uint32(x.m_nTileID);
  const uint32 ty = uint32(y.m_nTileID) == 0xFFFFFFFFu ? 0u : uint32(y.m_nTileID);
  return x.m_nLinkOffset == y.m_nLinkOffset && tx == ty;
}

}  // namespace

// Finds the stretch in which two routes differ. Index 0 is the destination and the last index the
// start. For a = [D, C, X, B, A] and b = [D, C, Y, Z, B, A] the walk from the destination stops at
// index 2 and the walk from the start at X and Z, so firstA = firstB = 2, lastA = 2 and lastB = 3.
// Returns 0 with the outputs set, else -15 with the outputs untouched.
int32 CNavigationService::FindRouteDifference(const CPathLinkArray& a, const CPathLinkArray& b, int32& firstA,
                                              int32& firstB, int32& lastA, int32& lastB) {
  const int32 na = int32(a.size()), nb = int32(b.size());
  if (na == 0 || nb == 0) return -15;
  // The start pair: the start of b found on a, walking a from its start,
  // else the start of a found on b.
  int32 startA = -1, startB = -1;
  // One route may begin further along the other, for instance when its first links are missing, so
  // the starts need not pair up at the last indices. The condition on startA ends the loop at the
  // first match.
  for (int32 i = na - 1; i >= 0 && startA < 0; --i)
    if (SameLink(a[size_t(i)], b[size_t(nb - 1)])) startA = i, startB = nb - 1;
  // Skipped when the first loop has found a pair, as startA is then no longer negative.
  for (int32 j = nb - 1; j >= 0 && startA < 0; --j)
    if (SameLink(a[size_t(na - 1)], b[size_t(j)])) startA = na - 1, startB = j;
  if (startA < 0) return -15;
  // Both routes are expected to end on the same link; the walk from the destination below builds
  // on that.
  TQ7_ASSERT_TEXT(SameLink(a[0], b[0]), "itFirst1->GetDrawOff64() == itFirst2->GetDrawOff64()");
  TQ7_ASSERT_TEXT(SameLink(a[size_t(startA)], b[size_t(startB)]),
                  "itLast1->GetDrawOff64() == itLast2->GetDrawOff64()");
  // From the destinations towards the start while the links agree.
  int32 k = 0;
  while (k < na && k < nb && SameLink(a[size_t(k)], b[size_t(k)])) ++k;
  // The shorter route agrees in full with the end of the other one, so there is no stretch between
  // two common parts.
  if (k >= na || k >= nb) return -15;
  // From the start pair towards the destination while the links agree.
  int32 ia = startA, ib = startB;
  // The two indices move together but may differ, since the stretch in between can have a
  // different number of links on each route.
  while (ia >= 0 && ib >= 0 && SameLink(a[size_t(ia)], b[size_t(ib)])) {
    // Still the same at a's destination (or b's): no stretch differs.
    if (ia == 0 || ib == 0) return -15;
    --ia, --ib;
  }
  // One value serves both routes because the walk from the destination compared equal indices.
  firstA = firstB = k;
  lastA = ia;
  lastB = ib;
  return 0;
}

// Gives the box around both differing stretches. Both routes must be displayed, although only
// their engines' links are read. On failure bounds keeps its value.
int32 CNavigationService::GetRouteDifferenceBounds(uint32 routeA, uint32 routeB, recti& bounds) const {
  CRoutingEngine* ea = GetRouteInstanceData(routeA);
  CRoutingEngine* eb = GetRouteInstanceData(routeB);
  if (!ea || !eb || !GetRoute(routeA) || !GetRoute(routeB)) return -15;
  const CPathLinkArray& a = ea->GetPathLinkArray();
  const CPathLinkArray& b = eb->GetPathLinkArray();
  if (a.empty() || b.empty()) return -15;
  int32 firstA = 0, firstB = 0, lastA = 0, lastB = 0;
  const int32 result = FindRouteDifference(a, b, firstA, firstB, lastA, lastB);
  if (result != 0) return result;
  // Each stretch walked in index order, whichever end is the lower one.
  auto add = [](recti& box, const CPathLinkArray& links, int32 from, int32 to) {
    // first can lie above last. For a = [D, B, A] and b = [D, Y, B, A] the result is firstA = 1
    // and lastA = 0, as a has no links of its own there. Ordering the ends makes the loop take in
    // a's links 0 and 1, the two on either side of b's detour.
    const int32 lo = std::max<int32>(0, std::min(from, to));
    const int32 hi = std::min<int32>(int32(links.size()) - 1, std::max(from, to));
    for (int32 i = lo; i <= hi; ++i) box.Union(links[size_t(i)].m_rcLinkBounds);
  };
  // Started from a real link's bounds, so the box is made of link rectangles only.
  recti box = a[size_t(firstA)].m_rcLinkBounds;
  add(box, a, firstA, lastA);
  add(box, b, firstB, lastB);
  bounds = box;
  return 0;
}

// The route labels.

namespace {

// The engine's scene as the label manager's host: the current map service's
// routes, the label manager's density, the engine's renderer and the GL
// side's label drawing. The scene's UI customisation measures the contents
// of "CUSTOM" routes' labels; without one they get name labels.
class CSceneRouteLabelHost : public CNavigationService::CRouteLabelMgr::IHost {
 public:
  // This and the other methods fetch the scene again at each call and store nothing, so the host
  // has no pointer that could go stale when the scene or the map service changes.
  int32 GetMapId() override {
    CSceneMgr* scene = navservice::Scene();
    CMapService* service = scene ? scene->GetCurrentMapService() : nullptr;
    return service ? int32(service->GetMapId()) : -1;
  }
  tq7Api::IRoutesCollection* GetRoutes() override {
    CSceneMgr* scene = navservice::Scene();
    CMapService* service = scene ? scene->GetCurrentMapService() : nullptr;
    return service ? service->GetRoutesCollection() : nullptr;
  }
  bool GetRouteTrafficValues(uint32 route, int32& a, int32& b) override {
    CSceneMgr* scene = navservice::Scene();
    tq7Api::ITQ7UICustomization* ui = scene ? scene->GetNavInstructions() : nullptr;
    if (!ui) return false;
    // A temporary handle for the route id; it lives only until this method returns.
    const tq7ApiImpl::CRouteImpl handle(scene->GetNavigationService(), route);
    // Cleared first, so that a size the customisation does not fill in reads as 0.
    // CRouteLabelMgr::Update shows no label for such a size.
    a = b = 0;
    ui->GetRouteDescriptionSize(&handle, a, b);
    return true;
  }
  int32 GetDpi() override {
    CSceneMgr* scene = navservice::Scene();
    // 160 dpi stands in when there is no label manager.
    return scene && scene->GetLabelMgr() ? scene->GetLabelMgr()->GetDpi() : 160;
  }
  void SetLabelFont(int32 height) override {
    if (IEngineRenderer* r = Renderer()) {
      IEngineRenderer::TFont font;
      font.size = height;
      r->SetFont(font);
    }
  }
  // Measures in the font set last, so SetLabelFont has to come first; Update calls it before it
  // looks at any text.
  int32 GetTextWidth(const tq7PWString& text) override {
    IEngineRenderer* r = Renderer();
    return r ? r->GetTextWidth(text, int32(text.GetLength()), nullptr, 0) : 0;
  }
  int32 GetFontHeight() override { return Renderer() ? Renderer()->GetFontHeight() : 0; }
  rectf GetViewRect() override {
    IEngineRenderer* r = Renderer();
    // The empty rectangle makes BoxInside accept every box, so a missing renderer does not count
    // against any placement.
    if (!r) return rectf(0, 0, 0, 0);
    const recti& v = r->GetViewportRect();
    return rectf(float(v.left), float(v.top), float(v.right), float(v.bottom));
  }
  bool IsLayoutDone() override { return true; }
  void SetRedrawFlags(uint32 flags) override {
    if (CSceneMgr* scene = navservice::Scene()) scene->SetRedrawFlags(flags);
  }
  IRouteLabelRenderer* GetLabelRenderer() override {
    CSceneMgr* scene = navservice::Scene();
    return scene ? scene->GetRouteLabelRenderer() : nullptr;
  }

 private:
  IEngineRenderer* Renderer() {
    CSceneMgr* scene = navservice::Scene();
    return scene ? scene->GetRenderer() : nullptr;
  }
};

}  // namespace

CNavigationService::CRouteLabelMgr::IHost* CNavigationService::CRouteLabelMgr::SceneHost() {
  // One host for the whole program, made at the first call. It can be shared because it has no
  // state.
  static CSceneRouteLabelHost host;
  return &host;
}

CRouteLabel* CNavigationService::FindRouteLabel(uint32 id) const {
  const TRouteDrawingEntry* e = m_pDrawings ? m_pDrawings->Find(id) : nullptr;
  return e ? e->label : nullptr;
}

int32 CNavigationService::CRouteLabelMgr::FontHeightForDpi(int32 dpi) {
  // 4 mm in pixels, at 25.4 mm to the inch, plus 2. At 160 dpi that is 25.2, rounded to 25, so 27;
  // at 320 dpi it is 50.4, so 52.
  return int32(std::lround(double(dpi) * 4.0 / 25.4)) + 2;
}

bool CNavigationService::CRouteLabelMgr::BoxesOverlap(const rectf& a, const rectf& b) {
  // Boxes that only touch count as overlapping: with a.right = 10 and b.left = 10 neither
  // comparison is true.
  return !(a.right < b.left || b.right < a.left || a.bottom < b.top || b.bottom < a.top);
}

bool CNavigationService::CRouteLabelMgr::BoxInside(const rectf& box, const rectf& view) {
  // A view without width or height means that no view is to be considered. Update makes use of
  // this when no text has changed.
  if (view.right - view.left == 0 || view.bottom - view.top == 0) return true;
  return box.left >= view.left && box.right <= view.right && box.top >= view.top && box.bottom <= view.bottom;
}

// Marks the layout as ready, so the next Update does not ask the host about it, and requests the
// redraw that leads to that Update.
void CNavigationService::CRouteLabelMgr::NotifyComplete(int, const tq7Api::IString*) {
  m_bLabelsReady = true;
  if (m_pHost) m_pHost->SetRedrawFlags(3);
}

namespace {

// The lengths are compared first, which keeps the loop below within both buffers.
bool SameText(const tq7PWString& a, const tq7Api::IString& b) {
  const uint32 n = a.GetLength();
  if (int32(n) != b.GetLength()) return false;
  const wchar* pa = a;
  const char16_t* pb = b.GetBuffer();
  for (uint32 i = 0; i < n; ++i)
    if (pa[i] != pb[i]) return false;
  return true;
}

// The point at fraction f of a polyline's length.
vec2i PointAlong(const vec2i* p, uint32 n, double f) {
  // For the points (0,0), (10,0), (10,10) and f = 0.75 the total is 20 and the wanted distance 15.
  // The first piece uses up 10, the remaining 5 are half of the second piece, and the result is
  // (10,5).
  double total = 0;
  for (uint32 i = 1; i < n; ++i) total += std::hypot(double(p[i].x - p[i - 1].x), double(p[i].y - p[i - 1].y));
  if (n == 0) return vec2i(0, 0);
  // All points coincide, so there is no length to divide.
  if (total <= 0) return p[0];
  double want = f * total;
  for (uint32 i = 1; i < n; ++i) {
    const double d = std::hypot(double(p[i].x - p[i - 1].x), double(p[i].y - p[i - 1].y));
    // The test for d > 0 passes over repeated points, which would lead to a division by zero.
    if (want <= d && d > 0) {
      const double t = want / d;
      return vec2i(int32(std::lround(p[i - 1].x + t * (p[i].x - p[i - 1].x))),
                   int32(std::lround(p[i - 1].y + t * (p[i].y - p[i - 1].y))));
    }
    want -= d;
  }
  // Reached when rounding errors leave a small remainder after the last piece.
  return p[n - 1];
}

// Points already listed are left out: Search tries four boxes for each candidate, so a duplicate
// would only use up its tries.
void AddCandidatePoint(CRouteLabel& label, const vec2i& p) {
  for (const vec2i& q : label.m_anchors)
    if (q.x == p.x && q.y == p.y) return;
  label.m_anchors.push_back(p);
}

}  // namespace

// Spreads candidate points over the links between from and to, given in either order. Level 1
// gives the middle and level 2 the quarter points: for a length of 100 these are 50, then 25 and
// 75. The label keeps them in this order, so a label without an earlier place tries the middle
// first.
void CNavigationService::CRouteLabelMgr::AddCandidates(TRouteDrawingEntry* e, int32 from, int32 to, int32 levels) {
  CRoutingEngine* engine = m_pOwner->GetRouteInstanceData(e->id);
  if (!engine || !e->drawing || !e->label) return;
  const CPathLinkArray& links = engine->GetPathLinkArray();
  const int32 n = int32(links.size());
  const int32 lo = std::max<int32>(0, std::min(from, to)), hi = std::min<int32>(n - 1, std::max(from, to));
  if (lo > hi) return;
  // The stretch walked from its start side (the higher index) on.
  uint64 sum = 0;
  for (int32 k = hi; k >= lo; --k) sum += e->drawing->GetPathLinkLength(k);
  // Finds the link that holds the distance and the point within it. Links of zero length are
  // passed over, as they would be divided by. A link without drawn points is represented by its
  // first point.
  auto pointAt = [&](uint64 distance) {
    uint64 at = 0;
    for (int32 k = hi; k >= lo; --k) {
      const uint64 len = e->drawing->GetPathLinkLength(k);
      if (len > 0 && distance < at + len) {
        uint32 count = 0;
        int32 flags = 0;
        const vec2i* points = e->drawing->GetRouteLinkPoints(k, count, flags);
        if (points && count > 0) return PointAlong(points, count, double(distance - at) / double(len));
        return links[size_t(k)].m_ptLinkFirstPoint;
      }
      at += len;
    }
    return links[size_t(lo)].m_ptLinkFirstPoint;
  };
  // A length of 0 or 1 cannot be halved, so the single link point has to do.
  if (sum < 2) {
    AddCandidatePoint(*e->label, links[size_t(lo)].m_ptLinkFirstPoint);
    return;
  }
  for (int32 level = 1; level <= levels; ++level) {
    const uint64 step = sum >> level;
    // A step of 0 would never move d forward, and the loop below would not end. This happens when
    // a short stretch has fewer halvings than levels.
    if (step == 0 || step >= sum) continue;
    // Only odd multiples of the step are taken; the even ones are points of the lower levels.
    for (uint64 d = step; d < sum; d += 2 * step) AddCandidatePoint(*e->label, pointAt(d));
  }
}

// Puts the candidates where a route differs from the others, so that a label stands on a part that
// belongs to its route. Each pair of routes is compared once and gives candidates to both.
void CNavigationService::CRouteLabelMgr::ComputeCandidates(const std::vector<TRouteDrawingEntry*>& entries) {
  auto usable = [&](const TRouteDrawingEntry* e) {
    CRoutingEngine* engine = m_pOwner->GetRouteInstanceData(e->id);
    return e->label && e->label->m_active && e->drawing && engine && !engine->GetPathLinkArray().empty();
  };
  for (size_t i = 0; i < entries.size(); ++i) {
    TRouteDrawingEntry* a = entries[i];
    if (!usable(a)) continue;
    const CPathLinkArray& la = m_pOwner->GetRouteInstanceData(a->id)->GetPathLinkArray();
    for (size_t j = i + 1; j < entries.size(); ++j) {
      TRouteDrawingEntry* b = entries[j];
      if (!usable(b)) continue;
      const CPathLinkArray& lb = m_pOwner->GetRouteInstanceData(b->id)->GetPathLinkArray();
      int32 firstA = 0, firstB = 0, lastA = 0, lastB = 0;
      if (FindRouteDifference(la, lb, firstA, firstB, lastA, lastB) != 0) continue;
      AddCandidates(a, firstA, lastA, 2);
      AddCandidates(b, firstB, lastB, 2);
    }
    // Every pair with this route has been handled by now: those with earlier routes in earlier
    // rounds, those with later ones just above. A route that differs from none gets candidates
    // along its whole length.
    if (a->label->m_anchors.empty()) AddCandidates(a, 0, int32(la.size()) - 1, 2);
  }
  // The candidates are now up to date; Update does not compute them again until a label's text or
  // size changes.
  m_bTextsChanged = false;
}

// candidate is an index into the label's points, and anchor is the value from 1 to 4 that sets how
// the box lies at the point. In the label, m_anchor holds the former and m_kind the latter. False
// means a bad index or no screen box.
bool CNavigationService::CRouteLabelMgr::BoxAt(const CRouteLabel& label, int32 candidate, int32 anchor,
                                               rectf& out) const {
  if (candidate < 0 || size_t(candidate) >= label.m_anchors.size()) return false;
  const vec2i& p = label.m_anchors[size_t(candidate)];
  return label.GetScreenRect(out, vec2(float(p.x), float(p.y)), anchor);
}

// Places the labels one after the other by backtracking; k is the entry to place and score the
// number of placed labels inside the view. Returning false ends the whole search, while true lets
// the caller try its next position. The best complete placement is kept in the labels' chosen
// fields.
bool CNavigationService::CRouteLabelMgr::Search(const std::vector<TRouteDrawingEntry*>& entries, size_t k,
                                                uint32 score) {
  if (k == entries.size()) {
    uint32 kept = 0;
    for (const TRouteDrawingEntry* e : entries) {
      const CRouteLabel* l = e->label;
      if (!l || !l->m_active) continue;
      // Counts labels that stay where they were. A label that has no committed place yet counts as
      // staying, since nothing visible moves.
      if (l->m_committedKind == 0 || (l->m_kind == l->m_committedKind && l->m_anchor == l->m_committedAnchor))
        ++kept;
    }
    // More labels inside the view win, and on a tie the placement that moves fewer labels. The
    // first complete placement is taken whatever its score, so there is a result even if all
    // labels lie outside.
    if (score > m_nBestScore || (score == m_nBestScore && kept > m_nBestKept) || !m_bFound) {
      m_bFound = true;
      m_nBestScore = score;
      m_nBestKept = kept;
      for (TRouteDrawingEntry* e : entries)
        if (e->label && e->label->m_active)
          e->label->m_chosenKind = e->label->m_kind, e->label->m_chosenAnchor = e->label->m_anchor;
    }
    // The maximum is 2 for each active label, one point for lying inside and one for staying. With
    // three labels that is 6; once it is reached nothing better can follow, and the search ends.
    return m_nBestScore + m_nBestKept != m_nMaxScore;
  }
  CRouteLabel* label = entries[k]->label;
  if (!label || !label->m_active) return Search(entries, k + 1, score);
  const int32 n = int32(label->m_anchors.size());
  if (n == 0) return true;
  const bool placedBefore = label->m_kind != 0;
  const int32 startCandidate = label->m_anchor >= 0 && label->m_anchor < n ? label->m_anchor : 0;
  // Labels without an earlier place start with different anchors, 1, 2, 3, 4 and then 1 again by
  // entry index, so that neighbours collide less often at the first try.
  const int32 startAnchor = placedBefore ? label->m_kind : int32(k % 4) + 1;
  for (int32 c = 0; c < n; ++c) {
    // Begins at the label's present point and wraps around: with three points and a start at 2 the
    // order is 2, 0, 1.
    const int32 candidate = (startCandidate + c) % n;
    int32 anchor = c == 0 ? startAnchor : 1;
    // Goes through all four anchors from any start, for example 3, 4, 1, 2.
    for (int32 t = 0; t < 4; ++t, anchor = anchor % 4 + 1) {
      // The number of combinations grows with each label, so the tries are limited across all
      // recursion levels together. The best placement found so far remains.
      if (++m_nTries > kMaxTries) return false;
      rectf box;
      if (!BoxAt(*label, candidate, anchor, box)) continue;
      if (!(c == 0 && t == 0 && placedBefore)) {
        // A new position needs one unit of room on each side, while the present one is tested at
        // its true size. Without this difference a label at the limit could jump back and forth
        // between frames.
        box.left -= 1, box.top -= 1, box.right += 1, box.bottom += 1;
      }
      bool clear = true;
      // Only the entries before k have a position on this path; the later ones check themselves
      // against this label when their turn comes.
      for (size_t j = 0; j < k && clear; ++j) {
        const CRouteLabel* other = entries[j]->label;
        if (!other || !other->m_active || other->m_anchors.empty()) continue;
        rectf otherBox;
        if (BoxAt(*other, other->m_anchor, other->m_kind, otherBox) && BoxesOverlap(box, otherBox)) clear = false;
      }
      if (!clear) continue;
      label->m_kind = anchor;
      label->m_anchor = candidate;
      if (!Search(entries, k + 1, score + (BoxInside(box, m_view) ? 1u : 0u))) return false;
    }
  }
  return true;
}

void CNavigationService::CRouteLabelMgr::SetHost(IHost* host) {
  // Setting the same host again must not throw away the labels.
  if (host == m_pHost) return;
  if (CRouteDrawingSet* set = m_pOwner->m_pDrawings) {
    for (TRouteDrawingEntry* e : set->entries) {
      // The labels were made with the old host's renderer, so none may survive the change. Update
      // makes new ones with the new host, and with a null host it does nothing.
      delete e->label;
      e->label = nullptr;
    }
  }
  m_pRoutes = nullptr;
  m_bLabelsReady = false;
  m_pHost = host;
}

// Runs one round of labelling: brings each label's text, size and colours up to date, deletes
// labels no longer wanted, searches for positions without overlaps and draws. Candidates are
// computed only after a text or size has changed; the search itself runs each time.
void CNavigationService::CRouteLabelMgr::Update() {
  // Labels are drawn only where something can draw them.
  if (!m_pHost || !m_pHost->GetLabelRenderer()) return;
  CRouteDrawingSet* set = m_pOwner->m_pDrawings;
  if (!set || set->entries.empty()) {
    m_pRoutes = nullptr;
    m_bLabelsReady = false;
    return;
  }
  const std::vector<TRouteDrawingEntry*>& entries = set->entries;
  m_pRoutes = &entries;
  // Has to come before the loop, which measures the texts in this font.
  m_pHost->SetLabelFont(FontHeightForDpi(m_pHost->GetDpi()));
  int32 mapId = m_pHost->GetMapId();
  // Map id 0 counts as no map, as in CurrentMapService.
  if (mapId == 0) mapId = -1;
  tq7Api::IRoutesCollection* routes = m_pHost->GetRoutes();
  m_nBestScore = m_nMaxScore = m_nBestKept = 0;
  // Every label starts as inactive and is marked again in the loop below. Those still inactive
  // afterwards belong to routes that have left the collection or the map, and are deleted.
  for (TRouteDrawingEntry* e : entries)
    if (e->label) e->label->m_active = false;
  const int32 count = routes ? routes->GetCount() : 0;
  for (int32 i = 0; i < count; ++i) {
    const tq7Api::IRoute* route = routes->GetRoute(i);
    if (!route) continue;
    // The cast requires the host's collection to contain CRouteImpl routes only.
    const uint32 id = static_cast<const tq7ApiImpl::CRouteImpl*>(route)->GetRouteId();
    TRouteDrawingEntry* e = set->Find(id);
    if (!e || e->mapId != mapId) continue;
    const tq7Api::IString* text = routes->GetLabel(i);
    if (!text || text->GetLength() == 0) {
      delete e->label;
      e->label = nullptr;
      continue;
    }
    if (!e->label) {
      e->label = new CRouteLabel(int32(id), m_pHost->GetLabelRenderer());
      if (!e->label) continue;
      e->label->m_routeId = id;
      // Neither 0 (text) nor 1 (customised contents), so the comparison below fails the first time
      // and the new label gets its size.
      e->label->m_labelKind = -1;
    }
    CRouteLabel& label = *e->label;
    int32 a = 0, b = 0;
    // The host is asked for a size only if the text is CUSTOM. If it has none to give, the label
    // is treated as an ordinary text label.
    const bool traffic = text->Compare("CUSTOM") == 0 && m_pHost->GetRouteTrafficValues(id, a, b);
    // A new size makes both the old position and the drawn texture useless. The ready flag is
    // cleared only at the first change, so a later label in the same round does not clear it
    // again.
    auto changed = [&]() {
      label.ResetPlacement();
      label.DropTexture();
      if (!m_bTextsChanged) m_bTextsChanged = true, m_bLabelsReady = false;
    };
    uint32 colours[3];
    if (!traffic) {
      if (label.m_labelKind != 0 || !SameText(label.m_text, *text)) {
        label.m_text.AssignN(text->GetBuffer(), uint32(text->GetLength()));
        label.SetSize(m_pHost->GetTextWidth(label.m_text), m_pHost->GetFontHeight());
        label.m_contentA = label.m_contentB = 0;
        label.m_labelKind = 0;
        label.m_drawnExternally = 0;
        changed();
      }
      colours[0] = routes->GetLabelColor1(i), colours[1] = routes->GetLabelColor2(i),
      colours[2] = routes->GetLabelColor3(i);
    } else {
      // The label stays inactive, so one left from an earlier frame is deleted after the loop.
      if (a < 1 || b <= 0) continue;  // no label this frame
      if (label.m_labelKind != 1 || a != label.m_contentA || b != label.m_contentB) {
        label.SetSize(a, b);
        label.m_contentA = a, label.m_contentB = b;
        label.m_text.Assign(u"");
        label.m_labelKind = 1;
        label.m_drawnExternally = 1;
        changed();
      }
      colours[0] = 0xFF000000u;
      // Keeps the lower 24 bits and sets the top byte: 0x00336699 becomes 0xE6336699.
      colours[1] = (routes->GetColor1(i) & 0x00FFFFFFu) | 0xE6000000u;
      colours[2] = (routes->GetColor2(i) & 0x00FFFFFFu) | 0xE6000000u;
    }
    // Colours do not affect the size, so only the texture is renewed and the label keeps its
    // place.
    if (label.m_textColour != colours[0] || label.m_fillColour != colours[1] || label.m_borderColour != colours[2]) {
      label.m_textColour = colours[0], label.m_fillColour = colours[1], label.m_borderColour = colours[2];
      label.DropTexture();
    }
    label.m_active = true;
    // Must precede Search, which compares each tried position with the committed one to count the
    // labels that stay.
    label.CommitPlacement();
    // One point for lying inside the view and one for staying in place, as Search counts them.
    m_nMaxScore += 2;
  }
  bool any = false;
  for (TRouteDrawingEntry* e : entries) {
    if (e->label && !e->label->m_active) {
      delete e->label;
      e->label = nullptr;
    }
    any = any || e->label;
  }
  if (!any) {
    m_bLabelsReady = m_bTextsChanged = false;
    return;
  }
  if (!m_bTextsChanged) {
    // With the empty view every box counts as inside. Between text changes the position in the
    // view therefore does not matter, and labels move only to avoid each other.
    m_view = rectf(0, 0, 0, 0);
  } else {
    if (!m_bLabelsReady) {
      // Nothing is drawn in this round. m_bTextsChanged remains set, so the next Update comes back
      // to this point.
      if (!m_pHost->IsLayoutDone()) return;
      m_bLabelsReady = true;
    }
    ComputeCandidates(entries);
    m_view = m_pHost->GetViewRect();
  }
  // The try counter and the found flag apply to one search; the best scores were reset above.
  m_nTries = 0;
  m_bFound = false;
  Search(entries, 0, 0);
  // Drawing waits until the search is over, because a later label can still move an earlier one.
  for (TRouteDrawingEntry* e : entries)
    if (e->label) e->label->Draw();
}

// ---------------------------------------------------------------------------
// The route description and the display of the followed route

bool CNavigationService::GetTurnInstructionInfo(uint32 route, int32 entry, TTurnInstructionInfo* out) const {
  // Answers only for an engine at rest, as its links must not be read during a computation. out is
  // written at the very end, so a false result leaves it unchanged.
  CRoutingEngine* engine = GetRouteInstanceData(route);
  if (!engine || engine->IsComputing() || engine->HasThread() || entry < 0 ||
      entry >= engine->GetPathSegmentSize())
    return false;
  vec3 point;
  int32 link = -1;
  if (!engine->GetTurnPosition(entry, &point, nullptr, &link)) return false;
  TTurnInstructionInfo info;
  info.link = link;
  // The map plane is x and z of the turn position; its y is not used.
  info.position = vec2d(point.x, point.z);
  const CPathLinkArray& links = engine->GetPathLinkArray();
  const int32 n = int32(links.size());
  info.arrow = link >= 0 && link < n;
  // The bearing of the route from the manoeuvre's link on (the links run
  // from the destination: the next one in driving order has index - 1).
  if (link >= 0 && link < n && n > 1) {
    // Link 0 is the last one and has no next link, so the bearing of the step from link 1 to link
    // 0 is used. For link 5 the step goes from 5 to 4.
    const int32 from = link > 0 ? link : 1, to = from - 1;
    info.orientation = CTurnArrowMgr::Bearing(links[uint32(from)].m_ptLinkFirstPoint, links[uint32(to)].m_ptLinkFirstPoint);
  }
  *out = info;
  return true;
}

// Slot 1 of the state's arrows is the highlighted one. An index without arrow points counts as no
// highlight, as there would be nothing to show.
int32 CNavigationService::GetHighlightedItemIndex(uint32 route) const {
  CRouteDrawingData* drawing = GetRoute(route);
  const CRouteDrawingData::TMapServiceState* state = drawing ? drawing->GetCurrentState() : nullptr;
  if (!state || state->arrowIndex[1] < 0 || !state->arrows[1].HasPoints()) return -1;
  return state->arrowIndex[1];
}

bool CNavigationService::GetHighlightedItemRect(uint32 route, recti* rect) const {
  // An index of 0 or more also proves that the drawing and its state exist, so the next line can
  // follow both pointers unchecked.
  if (GetHighlightedItemIndex(route) < 0) return false;
  *rect = GetRoute(route)->GetCurrentState()->arrows[1].m_box;
  return true;
}

void CNavigationService::ResetHighlightedInstruction(uint32 route) {
  CRouteDrawingData* drawing = GetRoute(route);
  CRouteDrawingData::TMapServiceState* state = drawing ? drawing->GetCurrentState() : nullptr;
  if (!state) return;
  // The index and the points are both reset, since GetHighlightedItemIndex looks at the two; the
  // redraw then removes the arrow from the screen.
  drawing->SetTurnArrowIndex(-1, 1);
  state->arrows[1].Clear();
  drawing->RequestRedraw(3);
}

bool CNavigationService::HasRouteDisplayListener(uint32 route) const {
  const CRouteDrawingData* drawing = GetRoute(route);
  return drawing && drawing->GetMapServiceStateCount() != 0;
}

void CNavigationService::RefreshRouteDisplay(uint32 route) {
  // A route that is not displayed needs no redraw and is ignored.
  if (CRouteDrawingData* drawing = GetRoute(route)) drawing->RequestRedraw(3);
}
