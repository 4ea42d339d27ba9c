// The displayed route drawings of the navigation service: one entry per
// shown route instance, in id order, each with its drawing bound to the
// instance's routing engine and map, and the (link, tile) pairs of the
// drawn route for the map content's look-ups.
#include <algorithm>

#include "Engine/ApiImpl/Routes.h"
#include "Engine/JSR293/JSRServer.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/JSR293/NavigationServiceCalls.h"
#include "Engine/MapRes/RouteDrawingSources.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/Managers/RenderStyleMgr.h"
#include "Platform/Periphery/RouteInstances.h"
#include "Platform/System.h"
#include "SearchSys/inc/Routing/PRRouting.h"

// What a drawing is bound to: the instance engine's route and the road
// links of its map.
struct TRouteBinding {
  TRouteBinding(CRoutingEngine* engine, CQTMap* map) : source(engine), roads(engine->GetMapReader(), map) {}
  CRouteEngineSource source;
  CRoadNetworkRouteMap roads;
};

class CBoundRouteDrawing : private TRouteBinding, public CRouteDrawingData, public tq7Alloc {
 public:
  CBoundRouteDrawing(CRoutingEngine* engine, CQTMap* map)
      : TRouteBinding(engine, map), CRouteDrawingData(&source, &roads) {}
};

// One displayed route.
struct TRouteDrawingEntry : public tq7Alloc {
  uint32 id = 0xFFFFFFFFu;
  int32 mapId = -1;
  CBoundRouteDrawing* drawing = nullptr;
  IRouteAttachment* extra = nullptr;
  TRouteColours style;
  // (tile << 32 | link) of every path link, ascending.
  std::vector<uint64> pairs;
  ~TRouteDrawingEntry() {
    delete drawing;
    delete extra;
  }
};

class CRouteDrawingSet : public tq7Alloc {
 public:
  ~CRouteDrawingSet() { Clear(); }
  void Clear() {
    for (TRouteDrawingEntry* e : entries) delete e;
    entries.clear();
  }
  TRouteDrawingEntry* Find(uint32 id) const {
    auto it = std::lower_bound(entries.begin(), entries.end(), id,
                               [](const TRouteDrawingEntry* e, uint32 v) { return e->id < v; });
    return it != entries.end() && (*it)->id == id ? *it : nullptr;
  }
  std::vector<TRouteDrawingEntry*> entries;
  size_t cursor = 0;
  bool allocationFailed = false;
};

namespace {

uint64 PairKey(uint32 linkId, int32 tileId) {
  const uint32 tile = uint32(tileId) == 0xFFFFFFFFu ? 0u : uint32(tileId);
  return uint64(tile) << 32 | linkId;
}

void RebuildPairs(TRouteDrawingEntry& e, CRoutingEngine* engine) {
  e.pairs.clear();
  if (!engine) return;
  CPathLinkArray& links = engine->GetPathLinkArray();
  e.pairs.reserve(links.size());
  for (uint32 i = 0; i < links.size(); ++i)
    e.pairs.push_back(PairKey(uint32(links[i].m_nLinkOffset), links[i].m_nTileID));
  std::sort(e.pairs.begin(), e.pairs.end());
}

// The current map service and its map id (0 counts as none).
CMapService* CurrentMapService(int32& mapId) {
  CJSRServer* server = CStaticData::Exists() ? CStaticData::GetJSRServer() : nullptr;
  CMapService* service = server ? server->GetCurrentMapService() : nullptr;
  mapId = service && service->GetMapId() != 0 ? int32(service->GetMapId()) : -1;
  return service;
}

}  // namespace

IRouteView* CNavigationService::RouteView() {
  if (routeView) return routeView;
  CSceneMgr* scene = navservice::Scene();
  return scene ? scene->GetRouteView() : nullptr;
}

CRouteDrawingData* CNavigationService::CreateRouteDrawing(uint32 id) {
  CRoutingEngine* engine = GetRouteInstanceData(id);
  CSceneMgr* scene = navservice::Scene();
  const TRouteInstanceRecord* r = m_pRouteInstances ? m_pRouteInstances->Find(id) : nullptr;
  if (!engine || !scene || !r || r->mapId < 0 || !engine->GetMapReader()) return nullptr;
  CQTMapMgr* map = scene->GetMultiMapMgr().GetMap(uint32(r->mapId));
  if (!map) return nullptr;
  CBoundRouteDrawing* drawing = new CBoundRouteDrawing(engine, map);
  if (!drawing) return nullptr;
  drawing->SetView(RouteView());
  engine->SetRouteDrawingObserver(this);
  return drawing;
}

bool CNavigationService::SyncRouteDrawings(uint32* ids, uint32 count, bool dropOthers) {
  if (!m_pDrawings && !(m_pDrawings = new CRouteDrawingSet())) return true;
  std::vector<TRouteDrawingEntry*>& entries = m_pDrawings->entries;
  if (!ids || count == 0) {
    m_pDrawings->Clear();
    return true;
  }
  std::sort(ids, ids + count);
  if (dropOthers) {
    size_t kept = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
      if (std::binary_search(ids, ids + count, entries[i]->id))
        entries[kept++] = entries[i];
      else
        delete entries[i];
    }
    entries.resize(kept);
  }
  for (uint32 k = 0; k < count; ++k) {
    const uint32 id = ids[k];
    auto at = std::lower_bound(entries.begin(), entries.end(), id,
                               [](const TRouteDrawingEntry* e, uint32 v) { return e->id < v; });
    if (at != entries.end() && (*at)->id == id) continue;
    CBoundRouteDrawing* drawing = static_cast<CBoundRouteDrawing*>(CreateRouteDrawing(id));
    if (!drawing) continue;
    TRouteDrawingEntry* entry = new TRouteDrawingEntry();
    m_pDrawings->allocationFailed = !entry;
    if (!entry) {
      delete drawing;
      continue;
    }
    entry->id = id;
    entry->mapId = m_pRouteInstances ? m_pRouteInstances->GetMapId(id) : -1;
    entry->drawing = drawing;
    entries.insert(at, entry);
  }
  return true;
}

void CNavigationService::RemoveRouteDrawing(uint32 id) {
  if (!m_pDrawings) return;
  std::vector<TRouteDrawingEntry*>& entries = m_pDrawings->entries;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i]->id != id) continue;
    delete entries[i];
    entries.erase(entries.begin() + long(i));
    if (m_pDrawings->cursor > i) --m_pDrawings->cursor;
    return;
  }
}

void CNavigationService::DestroyRouteDrawings() {
  delete m_pDrawings;
  m_pDrawings = nullptr;
}

void CNavigationService::ShowRouteDrawing(uint32 id) {
  uint32 one = id;
  SyncRouteDrawings(&one, 1, false);
  TRouteDrawingEntry* e = m_pDrawings ? m_pDrawings->Find(id) : nullptr;
  if (!e) return;
  e->drawing->UpdateRouteDrawing(CRouteDrawingData::ePD_Replaced, nullptr);
  e->drawing->Create();
  RebuildPairs(*e, GetRouteInstanceData(id));
}

void CNavigationService::RefreshAllRouteDrawings() {
  if (!m_pDrawings) return;
  for (m_pDrawings->cursor = 0; m_pDrawings->cursor < m_pDrawings->entries.size(); ++m_pDrawings->cursor) {
    TRouteDrawingEntry* e = m_pDrawings->entries[m_pDrawings->cursor];
    if (!e->drawing) break;
    CRoutingEngine* engine = GetRouteInstanceData(e->id);
    if (!engine) continue;
    if (IWaypointsEng* w = engine->GetWaypoints())
      for (int32 i = 0; i < w->GetCount(); ++i) w->SetWaypointData(i);
    e->drawing->Create();
    RebuildPairs(*e, engine);
  }
}

CRouteDrawingData* CNavigationService::GetRoute(uint32 id) const {
  TRouteDrawingEntry* e = m_pDrawings ? m_pDrawings->Find(id) : nullptr;
  return e ? e->drawing : nullptr;
}

recti CNavigationService::GetRouteDrawingBounds(uint32 id, bool update) const {
  TRouteDrawingEntry* e = m_pDrawings ? m_pDrawings->Find(id) : nullptr;
  if (!e || !e->drawing) return recti(0, 0, 0, 0);
  return e->drawing->GetRouteRect(update);
}

bool CNavigationService::IsRouteDrawingReady(uint32 id) const {
  const CRouteDrawingData* drawing = GetRoute(id);
  return drawing && drawing->IsCreated();
}

IRouteAttachment* CNavigationService::GetRouteDrawingExtra(uint32 id) const {
  TRouteDrawingEntry* e = m_pDrawings ? m_pDrawings->Find(id) : nullptr;
  return e ? e->extra : nullptr;
}

bool CNavigationService::HasRouteDrawing(const CRouteDrawingData* drawing) const {
  if (!m_pDrawings || !drawing) return false;
  for (const TRouteDrawingEntry* e : m_pDrawings->entries)
    if (e->drawing == drawing) return true;
  return false;
}

tq7std::vector<uint32> CNavigationService::GetRouteDrawingIds() const {
  tq7std::vector<uint32> ids;
  if (m_pDrawings)
    for (const TRouteDrawingEntry* e : m_pDrawings->entries) ids.push_back(e->id);
  return ids;
}

CRouteDrawingData* CNavigationService::GetFirstRouteDrawing() {
  if (!m_pDrawings) return nullptr;
  m_pDrawings->cursor = 0;
  return m_pDrawings->entries.empty() ? nullptr : m_pDrawings->entries[0]->drawing;
}

CRouteDrawingData* CNavigationService::GetNextRouteDrawing() {
  if (!m_pDrawings || m_pDrawings->cursor + 1 >= m_pDrawings->entries.size()) return nullptr;
  return m_pDrawings->entries[++m_pDrawings->cursor]->drawing;
}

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
      if (!e->drawing->HasCurrentState()) e->drawing->SetCurrentState(service);
      e->drawing->SetWaypointDisplay(routes->GetDisplayValue(i, 3), routes->GetDisplayValue(i, 4));
      e->drawing->Culling(RouteView());
    } else {
      e->drawing->ResetVisibility();
    }
  }
}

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
    style.outline = uint32(routes->GetDisplayValue(i, 1));
    style.fill = uint32(routes->GetDisplayValue(i, 0));
    style.passed = uint32(routes->GetDisplayValue(i, 2));
  }
}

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

void CNavigationService::StartRouteAnimation(uint32 routeId, int32 mode, tq7Api::IProgressListener* listener) {
  const TRouteDrawingEntry* e = m_pDrawings ? m_pDrawings->Find(routeId) : nullptr;
  if (!e || !e->drawing) return;
  e->drawing->StartRouteAnimation(mode, listener);
  m_nAnimatedRoute = routeId;
}

void CNavigationService::StopRouteAnimation() {
  const TRouteDrawingEntry* e = m_pDrawings ? m_pDrawings->Find(m_nAnimatedRoute) : nullptr;
  if (!e || !e->drawing) return;
  e->drawing->StopRouteAnimation();
  m_nAnimatedRoute = kNoRoute;
}

bool CNavigationService::CheckRouteAnimation() {
  const TRouteDrawingEntry* e = m_pDrawings ? m_pDrawings->Find(m_nAnimatedRoute) : nullptr;
  CEngine* engine = navservice::Engine();
  if (e && e->drawing && e->drawing->IsAnimationRunning() && engine && engine->GetSceneMgr())
    engine->GetSceneMgr()->SetRedrawFlags(3);
  return true;
}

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
    CRouteDrawingData::TRouteFrame f = frame;
    if (e->style.fill) f.colours = e->style;
    e->drawing->RenderFrame(canvas, f);
    ++drawn;
  };
  for (int32 i = 0; i < routes->GetCount(); ++i) {
    const tq7ApiImpl::CRouteImpl* route = routes->Route(i);
    const TRouteDrawingEntry* e = route ? m_pDrawings->Find(route->GetRouteIndex()) : nullptr;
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

int32 CNavigationService::DrawRoute() {
  standin::Record("CNavigationService::DrawRoute");
  CSceneMgr* scene = navservice::Scene();
  if (!scene) return 0;
  // a canvas of the service's own, else the scene's
  IRouteCanvas* canvas = routeCanvas ? routeCanvas : scene->GetRouteCanvas();
  if (!canvas) return 0;
  CRouteDrawingData::TRouteFrame frame;
  if (CRenderStyleMgr* style = scene->GetRenderStyleMgr()) {
    frame.width = style->GetLineWidth(CRenderStyleMgr::eRoutes, 0, CRenderStyleMgr::eFill);
    frame.border = style->GetLineWidth(CRenderStyleMgr::eRoutes, 0, CRenderStyleMgr::eOutline);
  }
  return RenderDisplayedRoutes(canvas, frame, scene->GetNavigationSys().GetRouteIndex());
}

namespace {

// Two path links are one link when their ids and tiles agree (no tile
// counts as tile 0).
bool SameLink(const TLinkPathData& x, const TLinkPathData& y) {
  const uint32 tx = uint32(x.m_nTileID) == 0xFFFFFFFFu ? 0u : uint32(x.m_nTileID);
  const uint32 ty = uint32(y.m_nTileID) == 0xFFFFFFFFu ? 0u : uint32(y.m_nTileID);
  return x.m_nLinkOffset == y.m_nLinkOffset && tx == ty;
}

}  // namespace

int32 CNavigationService::FindRouteDifference(const CPathLinkArray& a, const CPathLinkArray& b, int32& firstA,
                                              int32& firstB, int32& lastA, int32& lastB) {
  const int32 na = int32(a.size()), nb = int32(b.size());
  if (na == 0 || nb == 0) return -15;
  // The start pair: the start of b found on a, walking a from its start,
  // else the start of a found on b.
  int32 startA = -1, startB = -1;
  for (int32 i = na - 1; i >= 0 && startA < 0; --i)
    if (SameLink(a[size_t(i)], b[size_t(nb - 1)])) startA = i, startB = nb - 1;
  for (int32 j = nb - 1; j >= 0 && startA < 0; --j)
    if (SameLink(a[size_t(na - 1)], b[size_t(j)])) startA = na - 1, startB = j;
  if (startA < 0) return -15;
  TQ7_ASSERT_TEXT(SameLink(a[0], b[0]), "itFirst1->GetDrawOff64() == itFirst2->GetDrawOff64()");
  TQ7_ASSERT_TEXT(SameLink(a[size_t(startA)], b[size_t(startB)]),
                  "itLast1->GetDrawOff64() == itLast2->GetDrawOff64()");
  // From the destinations towards the start while the links agree.
  int32 k = 0;
  while (k < na && k < nb && SameLink(a[size_t(k)], b[size_t(k)])) ++k;
  if (k >= na || k >= nb) return -15;
  // From the start pair towards the destination while the links agree.
  int32 ia = startA, ib = startB;
  while (ia >= 0 && ib >= 0 && SameLink(a[size_t(ia)], b[size_t(ib)])) {
    // Still the same at a's destination (or b's): no stretch differs.
    if (ia == 0 || ib == 0) return -15;
    --ia, --ib;
  }
  firstA = firstB = k;
  lastA = ia;
  lastB = ib;
  return 0;
}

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
    const int32 lo = std::max<int32>(0, std::min(from, to));
    const int32 hi = std::min<int32>(int32(links.size()) - 1, std::max(from, to));
    for (int32 i = lo; i <= hi; ++i) box.Union(links[size_t(i)].m_rcLinkBounds);
  };
  recti box = a[size_t(firstA)].m_rcLinkBounds;
  add(box, a, firstA, lastA);
  add(box, b, firstB, lastB);
  bounds = box;
  return 0;
}
