/*
 * Turns the engine's path links into route links for each map view, draws them, and answers
 * distance and point queries on the route. Path links are indexed against travel: the highest
 * index is the start, 0 the destination, and passed links leave at the high end. Create converts
 * the records and builds the tables; SetCurrentState then picks a view's state, Culling builds or
 * frees its links, and Render or RenderFrame draws what Culling left. One vertex buffer serves
 * both polyline batching and the loading of link points, so loaded points must be used or copied
 * before the next load or draw.
 */
#include "Engine/MapRes/RouteDrawingData.h"
#include "Engine/MapRes/MapVBO.h"
#include "Engine/MapRes/RouteSnapshot.h"
#include "Engine/MapRes/TurnArrowMgr.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "Engine/Camera/3DCamera.h"
#include "Platform/Imaging/Geometry2D.h"
#include "Platform/Logger.h"
#include "Platform/System.h"
#include "Platform/TQ7MemMgr.h"

namespace {

// Degrees become units of 1/100000 degree, rounded to the nearest. PrepareRouteLinks truncates the
// same numbers for m_ClipOrigin, so the two origins can differ by one unit: 8.123456 degrees gives
// 812346 here and 812345 there.
vec2i RoundedOrigin(double lon, double lat) {
  return vec2i(int32(std::lround(lon * 100000.0)), int32(std::lround(lat * 100000.0)));
}

// Level of a tile id: its marker bit is the highest set bit of the form
// 2L + 7; -1 when there is none.
int32 TileLevel(uint32 id) {
  // Below the marker, an id of level L holds L + 3 row bits above L + 4 column bits, which puts
  // the marker at bit 2L + 7. Stepping by two from bit 31 tests marker positions only: 0x80 (bit
  // 7) is level 0, 0x200 (bit 9) is level 1. An id of all ones reads as level 12, so callers that
  // use it for "no tile" have to test for it first.
  for (int32 bit = 31; bit >= 7; bit -= 2) {
    if (id >> bit & 1u) return (bit - 7) / 2;
  }
  return -1;
}

// Grows r to take in b; the first rectangle is taken as it stands.
void GrowBounds(recti& r, const recti& b, bool first) {
  // Without this case a rectangle still at its initial value would take part in the minimum and
  // maximum and could pull the result towards a place the route does not touch.
  if (first) {
    r = b;
    return;
  }
  r.left = std::min(r.left, b.left);
  r.top = std::min(r.top, b.top);
  r.right = std::max(r.right, b.right);
  r.bottom = std::max(r.bottom, b.bottom);
}

}  // namespace

// Source and map are borrowed: the destructor deletes neither.
CRouteDrawingData::CRouteDrawingData(IRouteSource* source, IRouteMap* map) : m_pSource(source), m_pMap(map) {}

CRouteDrawingData::~CRouteDrawingData() {
  // Going away asks no view to redraw: its owner may have dropped the views
  // already.
  m_pView = nullptr;
  // Clear writes through m_pCurrent, which points into m_States, so it has to run before the map
  // is emptied.
  Clear();
  for (auto& s : m_States) ClearState(s.second);
  m_States.clear();
}

// The map holds its route links by raw pointer and owns them, so they are deleted before the
// entries go. Arrows, arrow indices and the visible flag of the state stay as they are.
void CRouteDrawingData::ClearState(TMapServiceState& s) {
  for (auto& l : s.routeLinks) delete l.second;
  s.routeLinks.clear();
}

// Index -1 stands for no arrow. Arrow 1 also records how many path segments the route had when it
// was set; RefreshInstructionMarkers acts on that arrow only if such a count was recorded. A value
// of which other than 1 addresses arrow 0, and without a current state the call is dropped.
void CRouteDrawingData::SetTurnArrowIndex(int32 index, int32 which) {
  if (!m_pCurrent) return;
  if (which == 1) {
    m_pCurrent->arrowIndex[1] = index;
    if (m_pSource) m_pCurrent->segmentsAtB = m_pSource->GetPathSegmentCount();
  } else {
    m_pCurrent->arrowIndex[0] = index;
  }
}

// Builds everything that is derived from the path links. The order matters: Clear first, then the
// conversion to map units, then the tile table, and the longitude scale only once m_RouteRect is
// known. A return of false after Clear leaves m_bCreated false, so Culling builds no links and
// Render draws nothing.
bool CRouteDrawingData::Create() {
  if (!GetPathLinks()) return false;
  // Clearing drops a snapshot of the path links: the engine's own array is
  // asked for after it.
  Clear();
  CPathLinkArray* links = GetPathLinks();
  if (!links) return false;
  uint32 maximum = 0;
  PrepareRouteLinks(*links, maximum);
  BuildLinkTileInfo();
  if (!m_pMidVertBuf) {
    // A longest link of 3000 wants 6002 points and gets them; one of 100 wants 202 and gets the
    // minimum of 2500. The upper bound is 1048576 points.
    const uint32 wanted = uint32(std::lround(2.0 * double(maximum))) + 2;
    // The longest link in map units bounds its point count; the buffer
    // also serves for batching polylines.
    const uint32 capacity = std::min<uint32>(std::max<uint32>(wanted, 2500), 1u << 20);
    m_pMidVertBuf = static_cast<vec2i*>(TQ7Alloc(capacity * uint32(sizeof(vec2i))));
    if (!m_pMidVertBuf) {
      TQ7_LOG(TQ7_LOG_ERROR, "Memory allocation failed!");
      m_uMidVertCapacity = 0;
      return false;
    }
    std::memset(static_cast<void*>(m_pMidVertBuf), 0, capacity * sizeof(vec2i));
    m_uMidVertCapacity = capacity;
  }
  // The scale is taken once for the whole route, at the middle latitude of its rectangle: 5200000
  // and 5300000 give 52.5 degrees. The absolute value lets southern latitudes use the same
  // computation.
  m_fLonScale = C3DCamera::ComputeLongitudeScale(
      std::fabs((double(m_RouteRect.top) + m_RouteRect.bottom) * 0.5 / 100000.0), 0.f, false);
  BuildWaypointClips();
  m_bCreated = true;
  RequestRedraw(3);
  // a fresh picture: empty track, default preferences
  m_pSnapshot = new CRouteSnapshot(this);
  return true;
}

// Freezes the route by keeping a private copy of the source's path links. The array is read from
// the source itself, not through GetPathLinks, and the old copy is deleted only after the new one
// exists, so a failed allocation leaves the earlier snapshot in place. Clear drops the copy again.
bool CRouteDrawingData::SnapshotPathLinks() {
  CPathLinkArray* links = m_pSource ? m_pSource->GetPathLinkArray() : nullptr;
  if (!links) return false;
  CPathLinkArray* copy = new (std::nothrow) CPathLinkArray(*links);
  if (!copy) return false;
  delete m_pPathLinkCopy;
  m_pPathLinkCopy = copy;
  return true;
}

// Frees what Create and Culling built, in each map service's state, but keeps the states
// themselves. m_Converted is left alone on purpose of the next Create: PrepareRouteLinks needs it
// to recognise records it has already converted in place. Waypoints are not touched either;
// UpdateWaypoints manages them.
void CRouteDrawingData::Clear() {
  // Back to the engine's own path links.
  delete m_pPathLinkCopy;
  m_pPathLinkCopy = nullptr;
  m_ForwardLink.Destroy();
  delete m_pSnapshot;
  m_pSnapshot = nullptr;
  m_uNumPathLinks = 0;
  m_bCreated = false;
  TQ7Free(m_pMidVertBuf);
  m_pMidVertBuf = nullptr;
  m_uMidVertCapacity = 0;
  for (auto& s : m_States) {
    ClearState(s.second);
    s.second.arrows[0].Clear();
    s.second.arrows[1].Clear();
  }
  if (m_pCurrent) m_pCurrent->arrowIndex[0] = m_pCurrent->arrowIndex[1] = -1;
  RequestRedraw(3);
  m_Pieces.clear();
  m_LinkRects.clear();
  m_ArPhase.clear();
  m_PointIndex = TRoutePointIndex();
}

// Converts bounds and first points to map units inside the source's own records and collects the
// route rectangle. As the records outlive a Create, m_Converted remembers the values written for
// each index; a record that still holds exactly those values is not converted a second time.
// maximum is raised to the largest length or distance met, from which Create sizes the vertex
// buffer.
void CRouteDrawingData::PrepareRouteLinks(CPathLinkArray& links, uint32& maximum) {
  double lon = 0, lat = 0;
  if (m_pMap && m_pMap->GetOrigin(lon, lat)) {
    m_Origin = RoundedOrigin(lon, lat);
    m_ClipOrigin = vec2i(int32(lon * 100000.0), int32(lat * 100000.0));
  } else {
    // Without a map origin, one waypoint known in both systems gives it. Local y runs against map
    // y, hence the plus: position (1000, 5000) with local (30, 40) puts the origin at (970, 5040).
    vec2i position, local;
    if (m_pSource && m_pSource->GetFirstWaypoint(position, local))
      m_Origin = vec2i(position.x - local.x, position.y + local.y);
    m_ClipOrigin = m_Origin;
  }
  const int32 n = int32(links.size());
  m_RouteRect = recti();
  m_bRouteRectStale = false;
  m_uNumPathLinks = uint32(n);
  if (int32(m_Converted.size()) < n) m_Converted.resize(size_t(n));
  bool first = true;
  // Runs from the start of the route down to the destination because a link without length copies
  // the first point of link i + 1, which must be in map units by then.
  for (int32 i = n - 1; i >= 0; --i) {
    TLinkPathData& r = links[uint32(i)];
    TConvertedLink& done = m_Converted[size_t(i)];
    const recti& held = r.m_rcLinkBounds;
    const bool converted = done.set && done.bounds == held && done.first == r.m_ptLinkFirstPoint;
    if (!converted) {
      recti& b = r.m_rcLinkBounds;
      const vec2i a = ToMap(vec2i(b.left, b.top)), c = ToMap(vec2i(b.right, b.bottom));
      b = recti(a.x, a.y, c.x, c.y, true);
    }
    GrowBounds(m_RouteRect, r.m_rcLinkBounds, first);
    first = false;
    bool mark = true;
    if (r.m_nLinkLength == 0) {
      // A link without length stands at the point of the link before it
      // in travel order; the last one keeps its own.
      if (i != n - 1) {
        r.m_ptLinkFirstPoint = links[uint32(i + 1)].m_ptLinkFirstPoint;
        r.m_bFirstPointMapUnits = links[uint32(i + 1)].m_bFirstPointMapUnits;
      } else {
        mark = false;
      }
    } else if (!converted) {
      r.m_ptLinkFirstPoint = ToMap(r.m_ptLinkFirstPoint);
      r.m_bFirstPointMapUnits = true;
    }
    done.set = mark;
    done.bounds = r.m_rcLinkBounds;
    done.first = r.m_ptLinkFirstPoint;
    // Both values count because either can be the larger one, and the buffer has to hold the
    // points of the longest link.
    maximum = std::max(maximum, std::max(uint32(r.m_nLinkLength), r.m_nLinkDist));
  }
}

// Finds for each path link the tile three levels above its own, so that IsLinkVisible can settle
// many neighbouring links with one test. One entry is pushed for each link, also for an id without
// a level, because the table is read with the path link's index. It has to be rebuilt whenever the
// array changes.
void CRouteDrawingData::BuildLinkTileInfo() {
  m_LinkTiles.clear();
  CPathLinkArray* links = GetPathLinks();
  if (!links) return;
  for (uint32 i = 0; i < links->size(); ++i) {
    const uint32 id = uint32((*links)[i].m_nTileID);
    const int32 L = TileLevel(id);
    TLinkTile t{0xFFFFFFFFu, recti()};
    if (L >= 0) {
      const uint32 column = id & ((1u << (L + 4)) - 1), row = (id >> (L + 4)) & ((1u << (L + 3)) - 1);
      // Levels 0 to 2 have no ancestor three levels up: level 0 stands in.
      const int32 up = L >= 3 ? L - 3 : 0;
      // Dropping the low bits of column and row gives the ancestor. For level 5, column 300, row
      // 100: up is 2, both are shifted by 3 to 37 and 12, and the id is 2048 + 768 + 37 = 2853. At
      // level 1 the shift is only 1, down to level 0.
      const uint32 c = column >> (L - up), rr = row >> (L - up);
      t.id = (1u << (2 * up + 7)) | (rr << (up + 4)) | c;
      if (m_pMap) t.rect = m_pMap->GetTileRect(up, c, rr);
    }
    m_LinkTiles.push_back(t);
  }
}

// Collects the cut points where waypoints lie on links. A link without a clip gets no entry, which
// the readers take as drawn in full. Link 0 starts with a known clipped length, so
// GetPathLinkLength need not build it for measuring.
void CRouteDrawingData::BuildWaypointClips() {
  m_Clips.clear();
  CPathLinkArray* links = GetPathLinks();
  if (!links) return;
  const int32 n = int32(links->size());
  for (int32 i = n - 1; i >= 0; --i) {
    TLinkWaypointClip c;
    if (i == 0) c.clippedLength = int32((*links)[0].m_nLinkDist);
    m_pSource->GetWaypointClip(i, c.start, c.end, c.startIndex, c.endIndex, c.values);
    if (c.startIndex == TLinkWaypointClip::kNone && c.endIndex == TLinkWaypointClip::kNone) continue;
    if (c.startIndex != TLinkWaypointClip::kNotDrawn && c.endIndex != TLinkWaypointClip::kNotDrawn) {
      m_Clips[i] = c;
      continue;
    }
    // Link i is not drawn: it takes the clip of link i + 1, which takes
    // this entry.
    auto next = m_Clips.find(i + 1);
    // The walk goes downwards, so the entry of i + 1 is already there. If link 5 holds clip C and
    // link 4 is not drawn, link 5 ends up marked as not drawn and link 4 carries C. When link i +
    // 1 has no entry, link i is left without one too.
    if (next == m_Clips.end()) continue;
    const TLinkWaypointClip moved = next->second;
    next->second = c;
    m_Clips[i] = moved;
  }
}

const TLinkWaypointClip* CRouteDrawingData::FindClip(int32 i) const {
  auto it = m_Clips.find(i);
  return it == m_Clips.end() ? nullptr : &it->second;
}

// Without an entry only the two indices are set, both to kNone; start, end and values keep what
// the caller had in them.
bool CRouteDrawingData::GetWaypointClip(int32 i, vec2i& start, vec2i& end, int32& startIndex, int32& endIndex,
                                        int32 values[2]) const {
  const TLinkWaypointClip* c = FindClip(i);
  if (!c) {
    startIndex = endIndex = TLinkWaypointClip::kNone;
    return false;
  }
  start = c->start;
  end = c->end;
  startIndex = c->startIndex;
  endIndex = c->endIndex;
  values[0] = c->values[0];
  values[1] = c->values[1];
  return true;
}

// The start index alone decides, and a link without an entry counts as drawn.
bool CRouteDrawingData::IsPathLinkDrawn(int32 i) const {
  const TLinkWaypointClip* c = FindClip(i);
  return !c || c->startIndex != TLinkWaypointClip::kNotDrawn;
}

// m_pCurrent points at the entry inside m_States and stays good until that entry is erased, which
// RemoveMapService takes into account. A null service changes nothing, so the previous state
// remains current.
void CRouteDrawingData::SetCurrentState(const void* mapService) {
  if (!mapService) return;
  auto it = m_States.find(mapService);
  if (it == m_States.end()) {
    it = m_States.emplace(mapService, TMapServiceState()).first;
    TQ7_LOG(TQ7_LOG_VERBOSE, "CRouteDrawingData::SetCurrentState %p - insert new map service %p",
            static_cast<const void*>(this), mapService);
  }
  m_pCurrent = &it->second;
}

// Recomputes only when the caller asks for it and a link has been passed since the last time.
// Otherwise the rectangle returned may still include links that have left the route.
const recti& CRouteDrawingData::GetRouteRect(bool refresh) {
  CPathLinkArray* links = GetPathLinks();
  if (!refresh || !m_bRouteRectStale || !links) return m_RouteRect;
  m_bRouteRectStale = false;
  m_RouteRect = recti();
  // The records were converted to map units when the route was prepared.
  for (uint32 i = 0; i < links->size(); ++i) GrowBounds(m_RouteRect, (*links)[i].m_rcLinkBounds, i == 0);
  return m_RouteRect;
}

// Links are freed for the current map service only, whereas the waypoints are shared by the
// services, so their flags are reset for the others as well.
void CRouteDrawingData::ResetVisibility() {
  if (m_pCurrent) {
    ClearState(*m_pCurrent);
    m_pCurrent->visible = false;
  }
  for (TWaypointDraw& w : m_Waypoints) w.visible = w.retained = false;
}

void CRouteDrawingData::RemoveMapService(const void* mapService) {
  TQ7_LOG(TQ7_LOG_VERBOSE, "CRouteDrawingData::RemoveMapService - %p, pMapService - %p",
          static_cast<const void*>(this), mapService);
  auto it = m_States.find(mapService);
  if (it == m_States.end()) return;
  ClearState(it->second);
  // Has to come before the erase, which would leave m_pCurrent pointing at a destroyed state. The
  // drawing methods take null as nothing to draw.
  if (m_pCurrent == &it->second) m_pCurrent = nullptr;
  m_States.erase(it);
}

// Consecutive links mostly share an ancestor tile, so ctx remembers the last tile and its verdict:
// 0 is wholly in view, 1 is out of view, 2 is partly in view, where each link's own bounds decide.
// Forty links in a tile wholly in view cost one rectangle and four corner tests in all. The
// verdict holds for one position of the view, so a walk needs a fresh ctx.
bool CRouteDrawingData::IsLinkVisible(IRouteView* view, int32 k, TTileTest& ctx) const {
  CPathLinkArray* links = GetPathLinks();
  if (!links || k < 0 || uint32(k) >= links->size()) return false;
  const recti& rect = (*links)[uint32(k)].m_rcLinkBounds;
  if (size_t(k) >= m_LinkTiles.size()) return view->IsRectVisible(rect);
  const TLinkTile& t = m_LinkTiles[size_t(k)];
  if (t.id == ctx.lastTile) {
    if (ctx.state == 0) return true;
    if (ctx.state == 1) return false;
    return view->IsRectVisible(rect);
  }
  ctx.lastTile = t.id;
  if (!view->IsRectVisible(t.rect)) {
    ctx.state = 1;
    return false;
  }
  if (view->IsPointVisible(vec2i(t.rect.left, t.rect.top)) && view->IsPointVisible(vec2i(t.rect.right, t.rect.top)) &&
      view->IsPointVisible(vec2i(t.rect.left, t.rect.bottom)) &&
      view->IsPointVisible(vec2i(t.rect.right, t.rect.bottom))) {
    ctx.state = 0;
    return true;
  }
  ctx.state = 2;
  return view->IsRectVisible(rect);
}

bool CRouteDrawingData::BuildLink(CRouteLink& link, int32 k, int32& budget, bool complete) {
  if (link.Create(m_pMap, GetPathLinks(), this, k, budget, complete)) return true;
  TQ7_LOG(TQ7_LOG_ERROR, "Creation of the route link %d failed!", k);
  return false;
}

// Brings the current state's links in line with the view: drops those out of sight, builds those
// that came into sight, and sets the visible flags that drawing reads. The view is stored even on
// an early return because later drawing calls ask it for level, variant and mode. Each path
// returns true, also when building a link fails, so the result does not tell whether the picture
// is complete.
bool CRouteDrawingData::Culling(IRouteView* view) {
  m_pView = view;
  if (!view || !m_pMap || !m_pSource) return true;
  // The animation's progress.
  float p = 1.f;
  const bool animating = view->IsRouteAnimationOf(this);
  if (animating) {
    p = view->GetRouteAnimationProgress();
    // Dropping the listener right after the call makes sure that further frames with progress 1 do
    // not report completion again.
    if (p >= 1.f) {
      view->EndFreeView();
      if (m_pListener) {
        m_pListener->NotifyComplete(0, nullptr);
        m_pListener = nullptr;
        TQ7_LOG(TQ7_LOG_INFO, "Route animation completed succesfully");
      }
    } else if (m_pListener) {
      m_pListener->NotifyProgress(int32(p * 100));
    }
  }
  const float altitude = view->GetAltitude();
  TMapServiceState* st = m_pCurrent;
  if (!st) return true;
  st->visible = false;
  // Done before the test of m_bCreated, so waypoint flags stay current even while there is no
  // prepared route.
  for (TWaypointDraw& w : m_Waypoints) {
    recti a, b;
    a.SetAround(w.position, 1, 1);
    b.SetAround(w.matchedPosition, 1, 1);
    // Just off the screen the labels still place the waypoint's marker.
    w.visible = view->IsRectVisible(a) || view->IsRectVisible(b) || view->IsNearScreen(w.position);
  }
  if (!m_bCreated) return true;
  CPathLinkArray* links = GetPathLinks();
  if (!links) return true;
  // Augmented-reality views draw the route spline: their links are built
  // again when the view switches, and when the spline changes.
  const bool ar = view->IsAugmentedReality();
  // In an augmented-reality view the links are kept only if they were built from the spline, the
  // spline has not changed and it is ready. In other views they are kept unless they came from a
  // spline.
  if (ar ? !(st->splineLinks && !m_pSource->IsSplineChanged() && m_pSource->IsSplineReady()) : st->splineLinks) {
    ClearState(*st);
    const int32 old = st->arrowIndex[0];
    st->arrowIndex[0] = -1;
    if (old != -1) {
      CTurnArrowMgr arrows(this);
      bool atWaypoint = false;
      float heading = 0;
      arrows.UpdateTurnArrow(uint32(old), atWaypoint, false, heading);
    }
    st->splineLinks = ar && m_pSource->IsSplineReady();
    // With the spline not ready yet, visible stays false and nothing is drawn, rather than mixing
    // in links built from plain map points.
    if (ar && !st->splineLinks) return true;
  }
  // Close to the ground, a route wholly out of view gives its links back. Above 4000 this test is
  // skipped and the route counts as visible.
  if (altitude <= 4000.f && !view->IsRectVisible(m_RouteRect)) {
    ClearState(*st);
    return true;
  }
  st->visible = true;
  const uint32 n = uint32(links->size());
  TQ7_ASSERT_TEXT(n <= m_uNumPathLinks, "pPathLink->size() <= m_uNumPathLinks");
  if (altitude <= 4000.f && n < m_uNumPathLinks) {
    // Passed links leave the end of the path link array.
    for (uint32 k = n == 0 ? 0 : n - 1; k < m_uNumPathLinks; ++k) {
      auto it = st->routeLinks.find(int32(k));
      if (it == st->routeLinks.end()) continue;
      delete it->second;
      st->routeLinks.erase(it);
    }
    m_uNumPathLinks = n;
  }
  TTileTest ctx;
  // Links already built: kept while visible.
  for (auto it = st->routeLinks.begin(); it != st->routeLinks.end();) {
    const int32 k = it->first;
    // An index beyond the array has no record left to test against the view, so the entry is only
    // stepped over.
    if (uint32(k) >= m_uNumPathLinks || uint32(k) >= n) {
      ++it;
      continue;
    }
    CRouteLink* link = it->second;
    // A partial link was cut off where an earlier animation frame ran out of budget. It is deleted
    // so that the walk below can build it again with the present budget.
    if (!IsLinkVisible(view, k, ctx) || (link->m_nFlags & kRL_Partial)) {
      delete link;
      it = st->routeLinks.erase(it);
      continue;
    }
    if (!link->m_pGeometry) {
      int32 none = -1;
      if (!BuildLink(*link, k, none, !animating)) return true;
    }
    ++it;
  }
  // Missing links, from the start of the route, within the budget.
  if (st->routeLinks.size() != n && n > 0) {
    // A negative budget means no limit. During an animation it is the length to show so far,
    // counted from the start: progress 0.25 of 8000 gives 2000.
    int32 budget = -1;
    if (p < 1.f) budget = int32(p * float(m_pSource->GetSegmentLength((*links)[0].m_nPathTurnID)));
    TTileTest walk;
    for (int32 k = int32(n) - 1; k >= 0; --k) {
      if (!IsLinkVisible(view, k, walk)) {
        // Links out of view use up budget too; otherwise the visible end of the growing route
        // would depend on where the view happens to be.
        if (budget >= 0) budget -= int32((*links)[uint32(k)].m_nLinkDist);
      } else {
        auto it = st->routeLinks.find(k);
        if (it == st->routeLinks.end() && !IsPathLinkDrawn(k)) continue;
        if (ar && !m_pSource->HasSplinePoints(k)) continue;
        const bool fresh = it == st->routeLinks.end();
        if (fresh) it = st->routeLinks.emplace(k, new CRouteLink()).first;
        CRouteLink* link = it->second;
        // A link that exists already is charged here; for a new one the budget goes by reference
        // into BuildLink.
        if (!fresh && budget >= 0) budget -= link->m_nLength;
        if (fresh || !link->m_pGeometry || (link->m_nFlags & kRL_Partial)) {
          if (!BuildLink(*link, k, budget, true)) return true;
        }
        // The drawing of street arrows and direction markers, and the search for the nearest route
        // link, skip links without this flag.
        link->m_nFlags |= kRL_Complete;
      }
      // The budget is used up, so the links nearer to the destination wait for a later frame.
      if (p < 1.f && budget < 1) break;
    }
  }
  for (int32 a = 0; a < 2; ++a)
    if (st->arrowIndex[a] != -1) st->arrows[a].UpdateVisibility(view, m_TurnArrowStyle, m_fLonScale);
  return true;
}

// Draws the batched points as one polyline and empties the batch; a single point is dropped.
// Scaling in place is allowed because the points are given up right afterwards: (10, -3) becomes
// (320, -96). A batch already in fine units is passed on unscaled.
void CRouteDrawingData::FlushPolyline(TPolylineInfo& info) {
  if (info.count >= 2 && info.canvas) {
    // Close views draw in 1/32 units.
    if (!info.scaled && m_pView && m_pView->GetLevel() >= 100) {
      for (int32 i = 0; i < info.count; ++i) m_pMidVertBuf[i] = m_pMidVertBuf[i] * 32;
      info.canvas->DrawPolyline(m_pMidVertBuf, info.count, info.width, true);
    } else {
      info.canvas->DrawPolyline(m_pMidVertBuf, info.count, info.width, info.scaled);
    }
  }
  info.count = 0;
}

// Draws the cut first and last segments on their own, in fine units, and narrows start and end to
// the points left for batching. Note the order of the parameters: end comes before start. Five
// points with both clips draw clip to point 1 and point 3 to clip, leaving points 1 to 3.
void CRouteDrawingData::DrawLinkClipped(TPolylineInfo& info, const CRouteLink& link, const vec2i* pts, int32& end,
                                        int32& start) {
  auto toScaled = [&](const vec2i& p) { return info.scaled ? p : p * 32; };
  const bool startClip = link.m_StartClip.x != CRouteLink::kNoClip, endClip = link.m_EndClip.x != CRouteLink::kNoClip;
  if (end - start > 1 && startClip) {
    FlushPolyline(info);
    vec2i seg[2] = {link.m_StartClip, toScaled(pts[start + 1])};
    // With two points and both clips there is one segment, from clip to clip. end and start both
    // become 1, so neither the block below nor the caller draws it again.
    if (end - start == 2 && endClip) {
      seg[1] = link.m_EndClip;
      --end;
    }
    if (info.canvas) info.canvas->DrawPolyline(seg, 2, info.width, true);
    ++start;
  }
  if (end - start >= 2 && endClip) {
    FlushPolyline(info);
    const vec2i seg[2] = {toScaled(pts[end - 2]), link.m_EndClip};
    if (info.canvas) info.canvas->DrawPolyline(seg, 2, info.width, true);
    --end;
  }
}

// Appends the points from from up to but not including to, backwards when to is smaller, and
// continues the batched polyline where the two meet. Fewer than two points are ignored, on which
// DrawLinkSplit relies. The points must not lie in m_pMidVertBuf itself, since that is what is
// written here.
void CRouteDrawingData::AddMidVertPoints(TPolylineInfo& info, const vec2i* points, int32 from, int32 to) {
  const int32 step = to > from ? 1 : -1;
  int32 n = to > from ? to - from : from - to;
  if (n < 2 || !m_pMidVertBuf) return;
  if (info.capacity <= info.count + n + 2) {
    FlushPolyline(info);
    // Flushing has made all the room there is. A buffer of 2500 takes runs of up to 2497 points; a
    // longer one is logged and left out.
    if (info.capacity <= n + 2) {
      TQ7_LOG(TQ7_LOG_ERROR, "Routing AddMidVertPoints: overflow size=%d count=%d", info.capacity, n);
      return;
    }
  }
  if (info.count > 0) {
    const vec2i& last = m_pMidVertBuf[info.count - 1];
    if (last == points[from]) {
      bool back = false;
      if (info.count >= 2) {
        // u: back along the last buffered segment; v: along the new one.
        const vec2i& before = m_pMidVertBuf[info.count - 2];
        const vec2i& next = points[from + step];
        double ux = double(before.x) - last.x, uy = double(before.y) - last.y;
        double vx = double(next.x) - last.x, vy = double(next.y) - last.y;
        const double lu = std::sqrt(ux * ux + uy * uy), lv = std::sqrt(vx * vx + vy * vy);
        // Both vectors lead away from the shared point, so a cosine near 1 means that the route
        // doubles back on itself. Above 0.9, an angle below about 26 degrees, a new polyline is
        // begun instead of a joint with a sharp spike.
        if (lu > 0 && lv > 0) back = (ux * vx + uy * vy) / (lu * lv) > 0.9;
      }
      if (!back) {
        // With a batch ending in P3 and new points P3, P4, P5, only P4 and P5 are added. A doubled
        // point would put a segment without length into the polyline.
        from += step;  // the shared point is in the buffer already
        --n;
        if (n <= 0) return;
      } else {
        FlushPolyline(info);
      }
    } else {
      FlushPolyline(info);
    }
  }
  for (int32 i = 0; i < n; ++i) m_pMidVertBuf[info.count++] = points[from + i * step];
}

// Batched points take the canvas colour in force when they are drawn, so they have to be flushed
// before the colour changes. current must hold the colour the canvas really has, or a needed
// change is skipped.
void CRouteDrawingData::SetPolylineColour(TPolylineInfo& info, uint32 colour, uint32& current) {
  if (colour == current) return;
  FlushPolyline(info);
  if (info.canvas) {
    info.canvas->Flush();
    info.canvas->SetColour(colour);
    info.canvas->Begin();
  }
  current = colour;
}

namespace {

// The strip of a band quad from a to b, half of width W to each side of
// the unit direction (ux, uy) taken with x scaled by s (x back in map
// proportions).
void BandQuad(double ax, double ay, double bx, double by, double ux, double uy, double W, double s, vec2i v[4]) {
  // The normal is built in ground proportions and its x part divided by s to return to map units.
  // With W = 10 and s = 0.5, a band running along y gets 10 units to each side in x and one
  // running along x gets 5 in y, which is the same width on the ground.
  const double nx = -uy * W * 0.5 / s, ny = ux * W * 0.5;
  v[0] = vec2i(int32(std::lround(ax + nx)), int32(std::lround(ay + ny)));
  v[1] = vec2i(int32(std::lround(ax - nx)), int32(std::lround(ay - ny)));
  v[2] = vec2i(int32(std::lround(bx + nx)), int32(std::lround(by + ny)));
  v[3] = vec2i(int32(std::lround(bx - nx)), int32(std::lround(by - ny)));
}

}  // namespace

// Finds where the vehicle divides the drawn points of its link: seg is the segment and foot the
// point on it, in 1/32 units. Both are set even when the result is false, which means the foot
// point does not divide the segment. At least two points are needed, as seg + 1 is read.
bool CRouteDrawingData::VehicleSplit(const CRouteLink& link, int32 k, CPathLinkArray& links, const vec2i* pts,
                                      int32 np, int32 scale, int32& seg, vec2i& foot) const {
  // The vehicle's segment, counted in travel order within the drawn points.
  const bool against = (links[uint32(k)].m_nLinkFlags & ePathLinkAgainst) != 0;
  // The vehicle's point is counted in stored order. On a link driven against that order it is
  // mirrored: of 6 points, stored segment 1 becomes 6 - 2 - 1 = 3. Points cut off at the front are
  // then subtracted, and the result is held within 0 to np - 2.
  seg = against ? (np - 2 - m_VehiclePoint) : m_VehiclePoint;
  seg -= link.m_nFirstPointIndex;
  seg = seg < 0 ? 0 : seg > np - 2 ? np - 2 : seg;
  // In 1/32 units with x in ground proportions.
  const double s = m_fLonScale > 0 ? m_fLonScale : 1.0, f = scale;
  const double ax = pts[seg].x * f * s, ay = pts[seg].y * f;
  const double bx = pts[seg + 1].x * f * s, by = pts[seg + 1].y * f;
  const double px = double(m_VehiclePosition.x) * 32.0 * s, py = double(m_VehiclePosition.y) * 32.0;
  const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
  // The projection is clamped to the segment, so a vehicle before its start or beyond its end gets
  // the end point. A segment without length gives t = 0 instead of a division by zero.
  double t = l2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / l2 : 0;
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  const double qx = std::round(ax + t * dx), qy = std::round(ay + t * dy);
  bool split = true;
  // A rounded foot point that has left the segment (a segment of a few
  // fine units) does not split it.
  const double ux = ax - qx, uy = ay - qy, vx = bx - qx, vy = by - qy;
  const double lu = std::sqrt(ux * ux + uy * uy), lv = std::sqrt(vx * vx + vy * vy);
  // Seen from a point between the ends, the ends lie in opposite directions, a cosine near -1.
  // Above -0.7 the rounded point is too far off the line. A foot point on one of the ends has no
  // direction to it and still splits.
  if (lu > 0.01 && lv > 0.01 && (ux * vx + uy * vy) / (lu * lv) > -0.7) split = false;
  const double x = qx / s;
  // Only x is rounded here, half away from zero, because the division by s made it fractional
  // again: -2.6 becomes -3. qy is whole already.
  foot = vec2i(int32(x < 0 ? x - 0.5 : x + 0.5), int32(qy));
  return split;
}

// Draws the vehicle's link in two colours. Here k is the segment found by VehicleSplit, not a path
// link index. For 5 points and segment 2, points 0 to 2 and the piece to foot get the passed
// colour, then the piece from foot to point 3 and points 3 to 4 get the other.
void CRouteDrawingData::DrawLinkSplit(TPolylineInfo& info, const CRouteLink& link, const vec2i* pts, int32 n,
                                      int32 k, const vec2i& foot, bool split, uint32 passed, uint32 ahead,
                                      uint32& current) {
  SetPolylineColour(info, passed, current);
  auto fine = [&](const vec2i& p) { return info.scaled ? p : p * 32; };
  auto segment = [&](const vec2i& a, const vec2i& b) {
    const vec2i seg[2] = {a, b};
    if (info.canvas) info.canvas->DrawPolyline(seg, 2, info.width, true);
  };
  if (!split) {
    // The whole link lies behind the vehicle.
    int32 start = 0, end = n;
    DrawLinkClipped(info, link, pts, end, start);
    if (end - start >= 2) AddMidVertPoints(info, pts, start, end);
    return;
  }
  // The segment's ends, the clip points where the link is cut there.
  const bool startClip = link.m_StartClip.x != CRouteLink::kNoClip, endClip = link.m_EndClip.x != CRouteLink::kNoClip;
  const vec2i a = k == 0 && startClip ? link.m_StartClip : fine(pts[k]);
  const vec2i b = k + 1 == n - 1 && endClip ? link.m_EndClip : fine(pts[k + 1]);
  // Behind the vehicle: the points up to the segment, then the piece to
  // the foot point on its own in fine units.
  AddMidVertPoints(info, pts, 0, k + 1);
  // The batched points must reach the canvas before the single pieces, which are drawn directly
  // and in fine units.
  FlushPolyline(info);
  segment(a, foot);
  // Ahead of it.
  SetPolylineColour(info, ahead, current);
  segment(foot, b);
  AddMidVertPoints(info, pts, k + 1, n);
}

// Draws the route as textured quads, one for each segment long enough, and returns their number.
// The vehicle's segment becomes two quads that meet at its foot point. The texture is taken off
// again at the end so that it does not stay on for later drawing.
int32 CRouteDrawingData::DrawArBand(IRouteCanvas* canvas, const TRouteColours& colours, float width) {
  if (!canvas || !m_pCurrent || !m_pSource) return 0;
  CPathLinkArray* links = GetPathLinks();
  const int32 n = links ? int32(links->size()) : 0;
  const bool ar = m_pView && m_pView->IsAugmentedReality();
  const double W = double(width) * (ar ? 32.0 : 1.0), s = m_fLonScale > 0 ? m_fLonScale : 1.0;
  m_fArAccumulator = 0;
  int32 quads = 0, texture = -1;
  canvas->Begin();
  // One segment (camera units): its texture repeats, or none while the
  // accumulated share of short segments stays below 0.4.
  auto segment = [&](vec2i a, vec2i b, bool behind) {
    const double dx = (double(b.x) - a.x) * s, dy = double(b.y) - a.y, len = std::sqrt(dx * dx + dy * dy);
    if (len <= 0 || W <= 0) return;
    const double share = len / W * 0.5;
    double repeats = 1, push = 0;
    // One repeat covers two band widths, and the quad is stretched or shrunk at both ends to fit
    // whole repeats. A share of 2.3 gives 2 repeats and a push of about -0.065, so the drawn
    // length is 0.87 of the segment, exactly 2 repeats.
    if (share >= 0.5) {
      repeats = std::round(share);
      push = (repeats - share) / share * 0.5;
      m_fArAccumulator = 0;
    } else {
      // Short segments are skipped until their shares add up. Two of 0.25 each: the first leaves
      // 0.25 and draws nothing, the second reaches 0.5 and is drawn with a push of 1.5, four times
      // its length, as one whole repeat.
      m_fArAccumulator += float(share);
      if (m_fArAccumulator < 0.4f) return;
      push = (1 - share) / share * 0.5;
      m_fArAccumulator = 0;
    }
    const double ex = double(b.x) - a.x, ey = double(b.y) - a.y;
    const double ax = a.x - push * ex, ay = a.y - push * ey, bx = b.x + push * ex, by = b.y + push * ey;
    vec2i v[4];
    BandQuad(ax, ay, bx, by, dx / len, dy / len, W, s, v);
    const float t[8] = {0, 0, 1, 0, 0, float(repeats), 1, float(repeats)};
    const int32 icon = behind ? kArBandBehindIcon : kArBandAheadIcon;
    if (icon != texture) {
      // Quads already handed over belong to the old colour and texture, so they are flushed before
      // either changes.
      canvas->Flush();
      canvas->SetColour(behind ? colours.passed : colours.fill);
      canvas->SetTexture(icon);
      canvas->Begin();
      texture = icon;
    }
    canvas->DrawArea(v, t, 4);
    ++quads;
  };
  const bool vehicle = m_VehicleLink >= 0 && m_VehicleLink < n;
  ForEachDrawnLink([&](int32 k, const CRouteLink& link, const vec2i* pts, int32 np, int32 scale) {
    int32 seg = -1;
    vec2i foot;
    // No split means the whole link lies behind the vehicle. With seg at np, each i is below it
    // and takes the colour for the passed part.
    if (vehicle && k == m_VehicleLink && !VehicleSplit(link, k, *links, pts, np, scale, seg, foot)) seg = np;
    for (int32 i = 0; i + 1 < np; ++i) {
      const vec2i a = pts[i] * scale, b = pts[i + 1] * scale;
      if (i == seg) {
        segment(a, foot, true);
        segment(foot, b, false);
      } else {
        segment(a, b, vehicle && (k > m_VehicleLink || (k == m_VehicleLink && i < seg)));
      }
    }
  });
  canvas->Flush();
  canvas->SetTexture(-1);
  return quads;
}

// Draws a textured line along the route whose pattern runs on over segments and links without a
// jump, and returns the number of quads. Each link's final phase is stored under its index, which
// gives the next link in travel order its start even in a later frame.
int32 CRouteDrawingData::DrawArCentreLine(IRouteCanvas* canvas, uint32 colour, float width) {
  if (!canvas || !m_pCurrent) return 0;
  const bool ar = m_pView && m_pView->IsAugmentedReality();
  const double W = double(width) * (ar ? 32.0 : 1.0), s = m_fLonScale > 0 ? m_fLonScale : 1.0;
  if (W <= 0) return 0;
  int32 quads = 0;
  canvas->StartPass();
  canvas->SetColour(colour);
  canvas->SetTexture(kArCentreIcon);
  canvas->Begin();
  ForEachDrawnLink([&](int32 k, const CRouteLink&, const vec2i* pts, int32 np, int32 scale) {
    // The texture goes on where the link before it in travel order ended,
    // also when that link has left the view since.
    auto before = m_ArPhase.find(k + 1);
    double phase = before != m_ArPhase.end() ? before->second : 0.0;
    for (int32 i = 0; i + 1 < np; ++i) {
      const vec2i a = pts[i] * scale, b = pts[i + 1] * scale;
      const double dx = (double(b.x) - a.x) * s, dy = double(b.y) - a.y, len = std::sqrt(dx * dx + dy * dy);
      if (len <= 0) continue;
      // One texture length a width of route.
      const double next = phase + len / W;
      vec2i v[4];
      BandQuad(a.x, a.y, b.x, b.y, dx / len, dy / len, W, s, v);
      const float t[8] = {0, float(phase), 1, float(phase), 0, float(next), 1, float(next)};
      canvas->DrawArea(v, t, 4);
      ++quads;
      phase = next - std::floor(next);
    }
    m_ArPhase[k] = float(phase);
  });
  canvas->Flush();
  canvas->SetTexture(-1);
  return quads;
}

// One pass over the built links, either the outline or the fill. Colour changes and changes of
// unit both end the current batch, so the number of draw calls depends on how well neighbouring
// links agree.
void CRouteDrawingData::DrawRouteLinks(IRouteCanvas* canvas, const TRouteColours& colours, float width, bool fill,
                                       bool outlined) {
  TPolylineInfo info;
  info.capacity = int32(m_uMidVertCapacity);
  info.width = width;
  info.mode = fill;
  info.canvas = canvas;
  uint32 current = fill ? colours.fill : colours.outline;
  canvas->StartPass();
  canvas->SetColour(current);
  canvas->Begin();
  CPathLinkArray* links = GetPathLinks();
  const int32 n = links ? int32(links->size()) : 0;
  // The vehicle's position splits the route under display variants 16 and
  // 48 only.
  const int32 variant = m_pView ? m_pView->GetDisplayVariant() : 0;
  const bool split = fill && colours.passed != colours.fill && (variant == 16 || variant == 48) && m_VehicleLink >= 0 &&
                     m_VehicleLink < n;
  // Travel order (from the start, the highest index, to the destination)
  // so that links that continue each other join into one polyline.
  ForEachDrawnLink([&](int32 k, const CRouteLink& link, const vec2i* pts, int32 np, int32 scale) {
    const bool scaled = scale == 1;
    // A batch holds points of one unit only, since FlushPolyline scales all of them or none.
    if (scaled != info.scaled) {
      FlushPolyline(info);
      info.scaled = scaled;
    }
    if (split && k == m_VehicleLink) {
      int32 seg = 0;
      vec2i foot;
      const bool cut = VehicleSplit(link, k, *links, pts, np, scale, seg, foot);
      m_bSplitDrawn = true;
      DrawLinkSplit(info, link, pts, np, seg, foot, cut, colours.passed, colours.fill, current);
      return;
    }
    // Higher indices come earlier in travel, so links above the vehicle's own lie behind it.
    const bool passed = split && k > m_VehicleLink;
    if (passed) m_bSplitDrawn = true;
    const uint32 colour = passed ? colours.passed : fill ? colours.fill : colours.outline;
    // A link in the outline colour is whole in the outline pass already.
    if (fill && outlined && colour == colours.outline) return;
    SetPolylineColour(info, colour, current);
    int32 start = 0, end = np;
    // Fine views draw the exact clip points of the first and last segments.
    if (m_pView && m_pView->GetPixelScale() < 0.3f) DrawLinkClipped(info, link, pts, end, start);
    if (end - start >= 2) AddMidVertPoints(info, pts, start, end);
  });
  FlushPolyline(info);
  canvas->Flush();
}

// Display variant 48 takes a kind two route out of the band drawing, so Render draws it as lines.
// RenderFrame still tests the kind itself for street arrows and the overlay state.
bool CRouteDrawingData::IsTranslucent() const {
  return IsKindTwo() && !(m_pView && m_pView->GetDisplayVariant() == 48);
}

// Draws the route line alone, in the order outline, fill, centre line. The outline is the same
// line drawn wider beneath the fill: width 6 with border 2 makes an outline 8 wide that shows 1 on
// each side. Augmented-reality views have the centre line in place of the fill pass, and a
// translucent route is drawn by DrawArBand and nothing else.
void CRouteDrawingData::Render(IRouteCanvas* canvas, const TRouteColours& colours, float w, float b) {
  if (!canvas || !m_bCreated || !m_pCurrent || !m_pCurrent->visible || !m_pSource) return;
  if (w == 0 && b == 0) return;
  m_bSplitDrawn = false;
  const bool ar = m_pView && m_pView->IsAugmentedReality();
  TRouteColours c = colours;
  // While the augmented-reality view fades in, the outline is see-through
  // in the overlay state.
  const bool fading = ar && m_pView->GetArFadeLevel() < 255;
  if (fading) {
    // Only the top byte, the alpha, is replaced (0x96 is 150 of 255); the colour stays. The change
    // is made in the local copy, so the band and the centre line use the caller's colours
    // unchanged.
    canvas->EnableState(IRouteCanvas::kOverlayState);
    c.outline = (c.outline & 0x00FFFFFFu) | 0x96u << 24;
  }
  const float total = ar ? std::max(w + b, 1.f) : w + b;
  if (IsTranslucent()) {
    if (ar) canvas->DisableState(IRouteCanvas::kOverlayState);
    // The band's width in map units in every view (the band takes camera
    // units outside augmented-reality views).
    DrawArBand(canvas, colours, total * 2.5f * (ar ? 1.f : 32.f));
    return;
  }
  canvas->DisableState(IRouteCanvas::kTextureState);
  const bool outlined = b > 0;
  if (outlined) DrawRouteLinks(canvas, c, total, false, true);
  // Without an outline pass the fill pass draws the whole route, whatever
  // its colours.
  const bool oneColour = c.outline == c.fill && c.outline == c.passed;
  if (!ar && !(outlined && oneColour)) DrawRouteLinks(canvas, c, w, true, outlined);
  if (fading) canvas->DisableState(IRouteCanvas::kOverlayState);
  if (ar) DrawArCentreLine(canvas, colours.fill, total * 0.82f);
}

// Draws a whole frame, each layer over the one before: route, street arrows, direction markers,
// turn arrows. Blending is put back at the end to how the canvas came in; the overlay state, when
// it was enabled here, is switched off before the markers.
void CRouteDrawingData::RenderFrame(IRouteCanvas* canvas, const TRouteFrame& f) {
  if (!canvas || !m_bCreated || !m_pCurrent || !m_pCurrent->visible || !m_pSource) return;
  const bool kindTwo = IsKindTwo();
  const bool blending = canvas->IsStateEnabled(IRouteCanvas::kBlendState);
  canvas->EnableState(IRouteCanvas::kBlendState);
  if (!kindTwo) canvas->EnableState(IRouteCanvas::kOverlayState);
  Render(canvas, f.colours, f.width, f.border);
  if (f.streetArrows) {
    canvas->StartPass();
    f.streetArrows->Begin(16);
    if (!kindTwo && !m_pCurrent->routeLinks.empty()) {
      f.streetArrows->SetColour(f.streetArrowColour);
      // Reversed iteration goes in travel order. Links above the current one are already passed
      // and get no arrows, nor do links that are not complete.
      for (auto it = m_pCurrent->routeLinks.rbegin(); it != m_pCurrent->routeLinks.rend(); ++it) {
        CRouteLink* link = it->second;
        if (it->first > f.currentLink || !(link->m_nFlags & kRL_Complete) || !link->m_pGeometry) continue;
        f.streetArrows->DrawRouteArrows(*link->m_pGeometry, *link);
      }
    }
    f.streetArrows->Flush();
  }
  if (!kindTwo) canvas->DisableState(IRouteCanvas::kOverlayState);
  DrawDirectionMarkers(canvas, f.width, f.markerColours, f.markersTextured);
  DrawTurnArrows(canvas, f.arrowFill, f.arrowOutline, IsTranslucent());
  if (!blending) canvas->DisableState(IRouteCanvas::kBlendState);
}

// ---------------------------------------------------------------------------
// Geometry queries.

namespace {

// Nearest point of segment a-b to p with x scaled by s; its distance.
double ProjectScaled(const vec2i& p, const vec2i& a, const vec2i& b, float s, vec2d& foot) {
  // The point returned in foot still has its x multiplied by s; a caller wanting map units has to
  // divide it out. With s = 0.5, a = (0, 0), b = (10, 0) and p = (4, 3), t is 0.4, foot is (2, 0)
  // and the distance 3. A segment without length is treated as the point a.
  const double ax = double(a.x) * s, bx = double(b.x) * s, px = double(p.x) * s;
  const double dx = bx - ax, dy = double(b.y) - a.y, l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? ((px - ax) * dx + (double(p.y) - a.y) * dy) / l2 : 0;
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  foot = vec2d(ax + t * dx, a.y + t * dy);
  const double ex = px - foot.x, ey = double(p.y) - foot.y;
  return std::sqrt(ex * ex + ey * ey);
}

}  // namespace

// Gives one link's points in stored order, so callers reverse them when the link is driven against
// it. flags is read and written: on entry kRL_Spline asks for the spline, on return from the map
// load it holds the loaded flags. If the source has no spline points for the link, the map's
// points are used instead. Points from the map lie in m_pMidVertBuf and are overwritten by the
// next load or batch; that buffer exists only after Create.
const vec2i* CRouteDrawingData::GetRouteLinkPoints(int32 i, uint32& count, int32& flags, int32 request) {
  count = 0;
  if ((flags & kRL_Spline) && m_pView && m_pView->IsAugmentedReality() && m_pSource) {
    const vec2i* points = nullptr;
    uint32 n = 0;
    if (!m_pSource->GetSplinePoints(i, points, n, request, (flags & 0x80) != 0)) {
      TQ7_LOG(TQ7_LOG_ERROR, "GetRouteLinkPoints error - GetSplinePoints failed for iRouteLinkID(%i)!", i);
      return nullptr;
    }
    if (points) {
      count = n;
      return points;
    }
  }
  flags = 0;
  CPathLinkArray* links = GetPathLinks();
  const int32 n = links ? int32(links->size()) : 0;
  if (i < 0 || i >= n) {
    TQ7_ASSERT_TEXT(false, "iRouteLinkID < (int32)pPathLink->size()");
    TQ7_LOG(TQ7_LOG_ERROR, "Invalid path segment index = %d should be smaller than %d", i, n);
    return nullptr;
  }
  if (!m_pMidVertBuf) {
    TQ7_ASSERT_TEXT(false, "m_pMidVertBuf != NULL");
    TQ7_LOG(TQ7_LOG_ERROR, "Invalid pointer buffer!");
    return nullptr;
  }
  uint8 f = 0;
  uint32 speed = 0;
  int32 record = -1;
  vec2i previous(CRouteLink::kNoClip, CRouteLink::kNoClip);
  if (!m_pMap || !m_pMap->LoadRouteLink_Offbrd((*links)[uint32(i)], m_pMidVertBuf, m_uMidVertCapacity, count, f,
                                              previous, speed, record)) {
    TQ7_LOG(TQ7_LOG_ERROR, "loading of the route points %d failed!", i);
    count = 0;
    return nullptr;
  }
  flags = f;
  return m_pMidVertBuf;
}

// Outlines the stretch of route held in m_Pieces with a margin of 100 on its sides. With guided
// set, the pieces are first moved on to the vehicle's link; otherwise those of the last update
// serve as they are.
void CRouteDrawingData::GetRouteCorridor(recti& bounds, std::vector<vec2i>& points, bool guided, bool reload) {
  CPathLinkArray* links = GetPathLinks();
  if (guided && links && m_VehicleLink >= 0) UpdateRoutePieces(links, m_VehicleLink, reload);
  if (m_Pieces.empty()) {
    points.clear();
    points.shrink_to_fit();
    bounds = recti();
    return;
  }
  std::vector<vec2i> line;
  for (const TRoutePiece& piece : m_Pieces)
    for (const vec2i& p : piece.points)
      if (line.empty() || line.back() != p) line.push_back(p);
  // Room for a point on both sides of each line point plus the ends; the vector is cut down to the
  // real count after the call.
  points.resize(2 * line.size() + 7);
  CLineTables tables;
  tables.SetLongitudeScale(m_fLonScale);
  int32 count = 0;
  if (!LineOutline::MarginPoints(tables, line.data(), int32(line.size()), count, 100.f, points.data(), 0, nullptr,
                                 true, false, int32(points.size()))) {
    bounds = recti();
    return;
  }
  points.resize(size_t(count));
  bounds = recti();
  for (const vec2i& p : points) bounds.ExtendByPoint(p);
}

// Steps a simulated drive one link further. index is the caller's cursor: it holds the link used
// last and receives the new one, so an index at or above the size starts at the route's start (50
// with 12 links gives 11). Null at index 0 marks the end. The result is the single m_ForwardLink,
// which the next call builds anew and Clear destroys, so it must not be kept or deleted.
CRouteLink* CRouteDrawingData::GetForwardSimulationLink(uint32& index) {
  if (index == 0) return nullptr;
  --index;
  CPathLinkArray* links = GetPathLinks();
  if (!links) {
    TQ7_LOG(TQ7_LOG_ERROR, "Invalid pointer to the path link object!");
    return nullptr;
  }
  const uint32 n = uint32(links->size());
  if (n == 0) return nullptr;
  if (index >= n) index = n - 1;
  // Towards the destination, past links without length or not drawn; the
  // destination link is taken when the walk reaches it.
  for (;;) {
    if ((*links)[index].m_nLinkLength >= 1 && IsPathLinkDrawn(int32(index))) break;
    if (index == 0) return nullptr;
    if (--index == 0) break;
  }
  int32 none = -1;
  if (!m_ForwardLink.Create(m_pMap, links, this, int32(index), none, false)) {
    TQ7_LOG(TQ7_LOG_ERROR, "Creation of the route link %d failed!", int32(index));
    return nullptr;
  }
  return &m_ForwardLink;
}

vec2i CRouteDrawingData::GetScaledStep(const vec2i& from, const vec2i& to) {
  double sx = m_fLonScale, sy = 1.0;
  if (m_pMap) m_pMap->GetScaleFactors(m_fLonScale, sx, sy);
  auto away = [](double v) { return int32(v < 0 ? v - 0.5 : v + 0.5); };
  return vec2i(away((double(to.x) - from.x) * sx), away((double(to.y) - from.y) * sy));
}

vec2i CRouteDrawingData::GetScaledForwardVector(const CLink* link, int32 index) {
  // The check comes first because point index + 1 is read below. A zero vector tells the caller
  // that there is no forward step.
  if (!CanGetForwardPos(link, index) || index < 0) return vec2i(0, 0);
  return GetScaledStep(link->GetPoint(index), link->GetPoint(index + 1));
}

// id is the record position of the link's geometry, not its index in the path link array, so the
// built links are searched one by one.
bool CRouteDrawingData::IsLinkDrawnInView(int32 id) const {
  if (!m_bCreated || !m_pCurrent) return false;
  for (const auto& l : m_pCurrent->routeLinks)
    if (l.second->m_pGeometry && l.second->m_pGeometry->m_recordPosition == id) return true;
  return false;
}

// Draws quads along each complete link in the colour of its direction and returns how many links
// were drawn. Directions of 3 and above have no entry in colours and are skipped. Blend and
// texture state are put back to how they were found.
int32 CRouteDrawingData::DrawDirectionMarkers(IRouteCanvas* canvas, float width, const uint32 colours[3],
                                              bool textured) {
  if (!canvas || !m_pCurrent || !m_pSource) return 0;
  CPathLinkArray* links = GetPathLinks();
  m_MarkerTables.SetLongitudeScale(m_fLonScale);
  int32 drawn = 0;
  const bool blending = canvas->IsStateEnabled(IRouteCanvas::kBlendState);
  const bool texturing = canvas->IsStateEnabled(IRouteCanvas::kTextureState);
  canvas->EnableState(IRouteCanvas::kBlendState);
  if (textured) canvas->EnableState(IRouteCanvas::kTextureState);
  if (textured) canvas->SetTexture(kDirectionMarkerIcon);
  canvas->Begin();
  for (const auto& entry : m_pCurrent->routeLinks) {
    const CRouteLink* link = entry.second;
    const CLink* g = link->m_pGeometry;
    if (!(link->m_nFlags & kRL_Complete) || !g || g->GetNumPoints() < 2) continue;
    const uint32 direction = link->GetDirection(links);
    if (direction >= 3) continue;
    const int32 n = g->GetNumPoints();
    // The vertex and texture buffers grow to the longest link and are kept for later frames. Ten
    // points need room for 47 vertices and, with two coordinates each, 94 texture values.
    const size_t room = size_t(n) * 4 + 7;
    if (m_MarkerVertices.size() < room) m_MarkerVertices.resize(room);
    if (textured && m_MarkerTexture.size() < 2 * room) m_MarkerTexture.resize(2 * room);
    int32 count = 0;
    LineOutline::TexturedQuads(m_MarkerTables, g->GetPoints(), n, width * 0.75f, count, m_MarkerVertices.data(),
                               textured ? m_MarkerTexture.data() : nullptr, (link->m_nFlags & kRL_Spline) != 0);
    if (count <= 3) continue;
    canvas->SetColour(colours[direction]);
    canvas->DrawArea(m_MarkerVertices.data(), textured ? m_MarkerTexture.data() : nullptr, count);
    ++drawn;
  }
  canvas->Flush();
  if (textured) canvas->SetTexture(-1);
  if (!blending) canvas->DisableState(IRouteCanvas::kBlendState);
  if (texturing)
    canvas->EnableState(IRouteCanvas::kTextureState);
  else
    canvas->DisableState(IRouteCanvas::kTextureState);
  return drawn;
}

// Asks the map for tiles the drive will soon need: those of the links ahead of k and those of the
// waypoints. An index out of range starts at the beginning of the route. Tiles already listed, or
// whose header is not pending, are left out.
bool CRouteDrawingData::PreloadRouteTiles(int32 k) {
  if (!m_pMap || !m_pSource || !m_pMap->IsOnlineDataConnected()) return false;
  CPathLinkArray* links = GetPathLinks();
  if (!links || links->empty()) return false;
  const int32 n = int32(links->size());
  if (k < 0 || k >= n) k = n - 1;
  std::vector<uint32> tiles;
  auto add = [&](uint32 tile) {
    if (tile == 0xFFFFFFFFu || !m_pMap->IsTileHeaderPending(tile)) return;
    if (std::find(tiles.begin(), tiles.end(), tile) == tiles.end()) tiles.push_back(tile);
  };
  uint64 sum = 0;
  for (int32 i = k;; --i) {
    const TLinkPathData& r = (*links)[uint32(i)];
    add(uint32(r.m_nTileID));
    sum += r.m_nLinkDist;
    // The sum is tested after the tile was added, so the link that crosses the limit is included:
    // distances of 1200, 1500 and 900 stop at the third link.
    if (sum > 3000 || i == 0) break;
  }
  const int32 waypoints = m_pSource->GetWaypointCount();
  for (int32 i = 0; i < waypoints; ++i) {
    IRouteSource::TWaypoint w;
    if (m_pSource->GetWaypoint(i, w)) add(w.tileId);
  }
  m_pMap->LoadTiles(tiles);
  return true;
}

// The length of link k as drawn, between its waypoint clips. Links without a clip take the
// record's value. For a clipped one a temporary link is built once to measure it, and the result
// is kept in the clip entry, so later calls are cheap until BuildWaypointClips starts over.
uint32 CRouteDrawingData::GetPathLinkLength(int32 k) {
  CPathLinkArray* links = GetPathLinks();
  if (!links || k < 0 || k >= int32(links->size())) return 0;
  auto it = m_Clips.find(k);
  if (it == m_Clips.end()) return uint32((*links)[uint32(k)].m_nLinkLength);
  if (it->second.startIndex == TLinkWaypointClip::kNotDrawn) return 0;
  if (it->second.clippedLength >= 0) return uint32(it->second.clippedLength);
  CRouteLink temp;
  int32 budget = 0x7fffffff;
  if (!temp.Create(m_pMap, links, this, k, budget, false)) return 0;
  // The entry is looked up anew instead of using the earlier iterator, as Create was handed this
  // object in between.
  it = m_Clips.find(k);
  if (it != m_Clips.end()) it->second.clippedLength = temp.m_nLength;
  return uint32(temp.m_nLength);
}

// Loads each link's points in turn, so the cost grows with the whole route, not with what is in
// view. Of equally near links the lowest index wins. Without usable points the result and element
// are -1 and foot is not written.
int32 CRouteDrawingData::GetDistanceToPoint(const vec2i& point, int32& element, vec2i* foot) {
  element = -1;
  CPathLinkArray* links = GetPathLinks();
  const int32 n = links ? int32(links->size()) : 0;
  int32 best = -1;
  for (int32 k = 0; k < n; ++k) {
    uint32 count = 0;
    int32 flags = 0;
    const vec2i* points = GetRouteLinkPoints(k, count, flags);
    if (!points || count == 0) continue;
    vec2i nearest;
    tq7PGeometry2D::FindNearestPointOnPolyline(nearest, points, int32(count), point, nullptr, false);
    const int32 d = tq7PGeometry2D::Distance(nearest, point);
    if (d >= 0 && (best < 0 || d < best)) {
      best = d;
      element = k;
      if (foot) *foot = nearest;
    }
  }
  return best;
}

// Prepares the boxes that IsNearRoute searches. The entries point at geometry owned by the current
// state's route links, so they have to be collected again once Culling or a state change has freed
// links.
void CRouteDrawingData::CollectRouteLinkRects(int32 margin) {
  m_LinkRects.clear();
  if (!m_pCurrent || m_pCurrent->routeLinks.empty()) return;
  // Map x units are shorter on the ground than y units, so the margin is widened there: 100 at a
  // scale of 0.5 becomes 200.
  const int32 mx = int32(float(margin) / (m_fLonScale > 0 ? m_fLonScale : 1.f));
  for (auto& e : m_pCurrent->routeLinks) {
    const CLink* g = e.second->m_pGeometry;
    if (!g || g->GetNumPoints() == 0) continue;
    recti b = g->GetBoundingBox();
    b.left -= mx;
    b.right += mx;
    b.top -= margin;
    b.bottom += margin;
    m_LinkRects.push_back({g, b});
  }
}

// The widened box sorts out distant links cheaply before the segments are measured. For a right
// answer distance should not exceed the margin given to CollectRouteLinkRects, because points
// outside the box are not measured at all.
bool CRouteDrawingData::IsNearRoute(const vec2i& point, int32 distance) const {
  for (const TRouteLinkRect& r : m_LinkRects) {
    if (!r.box.Contains(point) || !r.link || r.link->GetNumPoints() < 2) continue;
    const vec2i* p = r.link->GetPoints();
    for (int32 i = 0; i + 1 < r.link->GetNumPoints(); ++i) {
      vec2d foot;
      if (ProjectScaled(point, p[i], p[i + 1], m_fLonScale, foot) < distance) return true;
    }
  }
  return false;
}

// Searches the complete links of the current view only, so a part of the route out of sight is not
// found. segment receives the path link's m_nPathTurnID, not a point index, and stays as it was
// when nothing is found. The distance is cut to whole units: 12.9 returns 12.
int32 CRouteDrawingData::FindNearestRouteLink(const vec2i& point, int32& segment, int32* link, vec2i* nearest) const {
  if (nearest) *nearest = vec2i(0x7fffffff, 0x7fffffff);
  if (link) *link = -1;
  if (!m_pCurrent || m_pCurrent->routeLinks.empty()) return -1;
  double best = -1;
  int32 bestLink = -1;
  vec2d bestFoot;
  for (auto& e : m_pCurrent->routeLinks) {
    const CLink* g = e.second->m_pGeometry;
    if (!(e.second->m_nFlags & kRL_Complete) || !g || g->GetNumPoints() < 2) continue;
    const vec2i* p = g->GetPoints();
    for (int32 i = 0; i + 1 < g->GetNumPoints(); ++i) {
      vec2d foot;
      const double d = ProjectScaled(point, p[i], p[i + 1], m_fLonScale, foot);
      if (best < 0 || d < best) best = d, bestLink = e.first, bestFoot = foot;
    }
  }
  if (bestLink < 0) return -1;
  if (nearest) {
    // ProjectScaled returned x in ground proportions; dividing by the scale brings it back to map
    // units.
    const double x = m_fLonScale != 0 ? bestFoot.x / m_fLonScale : bestFoot.x;
    *nearest = vec2i(int32(std::lround(x)), int32(std::lround(bestFoot.y)));
  }
  CPathLinkArray* links = GetPathLinks();
  if (links && bestLink < int32(links->size())) segment = (*links)[uint32(bestLink)].m_nPathTurnID;
  if (link) *link = bestLink;
  return int32(best);
}

// Fills the piece with link k's points in travel order. If they cannot be loaded, a straight line
// between the first points of this link and the following one stands in, and substitute is set so
// that UpdateRoutePieces can try the load again.
void CRouteDrawingData::PiecePoints(CPathLinkArray* links, int32 k, TRoutePiece& piece) {
  const TLinkPathData& r = (*links)[uint32(k)];
  const bool against = (r.m_nLinkFlags & ePathLinkAgainst) != 0;
  uint32 count = 0;
  int32 flags = 0;
  const vec2i* p = GetRouteLinkPoints(k, count, flags);
  piece.points.clear();
  if (p && count > 0) {
    // Copied at once: the buffer is shared with the next load.
    for (uint32 i = 0; i < count; ++i) piece.points.push_back(against ? p[count - 1 - i] : p[i]);
    piece.substitute = false;
    return;
  }
  const vec2i a = r.m_ptLinkFirstPoint, b = k > 0 ? (*links)[uint32(k - 1)].m_ptLinkFirstPoint : a;
  piece.points = against ? std::vector<vec2i>{b, a} : std::vector<vec2i>{a, b};
  piece.substitute = true;
}

// Sets the length if k is already the front piece, otherwise appends. It does not look for k
// further back, so callers have to append in falling link order without gaps.
void CRouteDrawingData::UpdateRoutePiece(CPathLinkArray* links, int32 k, int32 length) {
  if (!m_Pieces.empty() && m_Pieces.front().link == k) {
    m_Pieces.front().length = length;
    return;
  }
  if (!links || k < 0 || k >= int32(links->size())) return;
  TRoutePiece piece;
  piece.link = k;
  piece.length = length;
  PiecePoints(links, k, piece);
  m_Pieces.push_back(piece);
}

// The length still ahead of the vehicle on link k. The polyline is measured before and after the
// vehicle's foot point, and the record's length is shared out in that ratio: 600 behind and 200
// ahead on a link of length 500 give 500 * 200 / 800 = 125. 0xFFFFFFFF means no result, which the
// caller has to test before using it as a length.
uint32 CRouteDrawingData::GetDistanceOnLink(CPathLinkArray* links, int32 k) {
  if (!m_pMap || !links || k < 0 || k >= int32(links->size())) return 0xFFFFFFFFu;
  TRoutePiece piece;
  PiecePoints(links, k, piece);
  const std::vector<vec2i>& p = piece.points;
  if (p.size() < 2) return 0xFFFFFFFFu;
  // The vehicle's foot point on the polyline.
  double best = -1;
  size_t seg = 0;
  vec2d foot;
  for (size_t i = 0; i + 1 < p.size(); ++i) {
    vec2d f;
    const double d = ProjectScaled(m_VehiclePosition, p[i], p[i + 1], m_fLonScale, f);
    if (best < 0 || d < best) best = d, seg = i, foot = f;
  }
  auto len = [](double ax, double ay, double bx, double by) {
    const double dx = (bx - ax), dy = by - ay;
    return std::sqrt(dx * dx + dy * dy);
  };
  double a = 0, b = 0;
  const float s = m_fLonScale;
  for (size_t i = 0; i < seg; ++i) a += len(double(p[i].x) * s, p[i].y, double(p[i + 1].x) * s, p[i + 1].y);
  a += len(double(p[seg].x) * s, p[seg].y, foot.x, foot.y);
  b += len(foot.x, foot.y, double(p[seg + 1].x) * s, p[seg + 1].y);
  for (size_t i = seg + 1; i + 1 < p.size(); ++i)
    b += len(double(p[i].x) * s, p[i].y, double(p[i + 1].x) * s, p[i + 1].y);
  const uint64 ia = uint64(std::llround(a)), ib = uint64(std::llround(b));
  if (ia + ib == 0) return 0;
  return uint32(uint64(uint32((*links)[uint32(k)].m_nLinkLength)) * ib / (ia + ib));
}

// Keeps m_Pieces as the run of links from the vehicle's link k towards the destination, the front
// piece's length being what is left of it. A front piece that lies beyond k leaves the list
// unchanged. A negative lookAhead takes the source's value.
void CRouteDrawingData::UpdateRoutePieces(CPathLinkArray* links, int32 k, bool reload, int32 lookAhead) {
  if (!links || k == 0x7fffffff) return;
  if (!m_Pieces.empty() && m_Pieces.front().link < k) return;
  if (lookAhead < 0) lookAhead = m_pSource ? m_pSource->GetRouteLookAhead() : 0;
  // Passed links leave the front.
  size_t drop = 0;
  while (drop < m_Pieces.size() && m_Pieces[drop].link > k) ++drop;
  m_Pieces.erase(m_Pieces.begin(), m_Pieces.begin() + long(drop));
  const uint32 d0 = GetDistanceOnLink(links, k);
  if (d0 == 0xFFFFFFFFu) return;
  UpdateRoutePiece(links, k, int32(d0));
  int64 d = d0;
  // Adds up the pieces already held and moves k along with them, so that the loop below goes on
  // from the last one.
  for (size_t i = 1; i < m_Pieces.size(); ++i) {
    d += m_Pieces[i].length;
    --k;
    if (reload && m_Pieces[i].substitute) PiecePoints(links, m_Pieces[i].link, m_Pieces[i]);
  }
  // With 150 left on link 20, a look-ahead of 1000 and lengths of 400, 300 and 600 for links 19,
  // 18 and 17, d goes 150, 550, 850, 1450, and the pieces end at link 17.
  while (k > 0 && d < lookAhead) {
    if (k >= int32(links->size())) break;
    const int32 length = (*links)[uint32(k - 1)].m_nLinkLength;
    UpdateRoutePiece(links, k - 1, length);
    if (k - 1 == 0) break;
    d += length;
    --k;
  }
}

// ---------------------------------------------------------------------------
// Updates and animation.

void CRouteDrawingData::RefreshInstructionMarkers(bool apply, bool reset) {
  // Asks for a redraw in each map service and, with apply, adjusts turn arrow 1. A reset forgets
  // the arrow and its segment count. 0x7fffffff means that no count was recorded, and such a state
  // is left alone.
  const int32 S = m_pSource ? m_pSource->GetPathSegmentCount() : 0;
  for (auto& e : m_States) {
    if (e.first && m_pView) m_pView->RequestRedraw(e.first, 3);
    if (!apply) continue;
    TMapServiceState& st = e.second;
    if (reset) {
      st.arrowIndex[1] = -1;
      st.segmentsAtB = 0x7fffffff;
    } else if (m_pSource && st.segmentsAtB != 0x7fffffff) {
      if (S < 1) st.arrowIndex[1] = -1;
      else if (st.arrowIndex[1] != -1) st.arrowIndex[1] = -2;
      st.segmentsAtB = S;
    }
  }
}

void CRouteDrawingData::UpdateRouteDrawing(int32 mode, IRouteUpdateListener* listener) {
  // The animation status is set before StopRouteAnimation, which hands it to the progress
  // listener. For a replaced route Clear runs before the update listener is told, so the listener
  // finds no links of the old route; Create has to follow before anything is drawn again.
  switch (mode) {
    case ePD_InPlace:
      if (listener) listener->RouteUpdated();
      if (m_pCurrent) m_pCurrent->arrowIndex[0] = -1;
      RefreshInstructionMarkers(true, false);
      m_nAnimationStatus = -13;
      StopRouteAnimation();
      break;
    case ePD_Replaced:
      Clear();
      if (listener) listener->RouteUpdated();
      RefreshInstructionMarkers(true, true);
      m_nAnimationStatus = -13;
      StopRouteAnimation();
      RebuildLinkIdIndex();
      break;
    case ePD_LinkPassed: {
      CPathLinkArray* links = GetPathLinks();
      if (!links) {
        TQ7_ASSERT_TEXT(false, "pPathLink != NULL");
        TQ7_LOG(TQ7_LOG_ERROR, "Invalid pointer to the path link object!");
        return;
      }
      const uint32 n = uint32(links->size());
      // Exactly one link may have left since the last call, because only the index n is removed
      // from the states: with 10 links going to 9, that is link 9.
      TQ7_ASSERT_TEXT(m_uNumPathLinks - 1 == n, "m_uNumPathLinks - 1 == pPathLink->size()");
      m_uNumPathLinks = n;
      m_bRouteRectStale = true;
      for (auto& e : m_States) {
        auto it = e.second.routeLinks.find(int32(n));
        if (it != e.second.routeLinks.end()) {
          delete it->second;
          e.second.routeLinks.erase(it);
        }
        // A state whose only link was the passed one would show nothing although route remains, so
        // it is asked to draw again.
        if (e.second.routeLinks.empty() && m_uNumPathLinks != 0 && m_pView) m_pView->RequestRedraw(e.first, 3);
      }
      // The passed link keeps its centre-line phase for the link after it.
      m_ArPhase.erase(m_ArPhase.upper_bound(int32(n)), m_ArPhase.end());
      RebuildLinkIdIndex();
      break;
    }
    default:
      break;
  }
  // The tile table runs parallel to the path links, so it follows each change of the array.
  BuildLinkTileInfo();
}

// Builds sorted 64-bit keys, the tile id in the high half and the doubled link offset plus bit 1
// of the flags in the low half. Tile 0x2C5, offset 0x120 and the bit set give 0x000002C500000241.
// Offsets with bit 30 set have no tile in the key but all ones. Records with flags below 0x4000
// are left out.
void CRouteDrawingData::RebuildLinkIdIndex() {
  m_LinkIds.clear();
  CPathLinkArray* links = GetPathLinks();
  if (!links) return;
  for (uint32 i = 0; i < links->size(); ++i) {
    const TLinkPathData& r = (*links)[i];
    if (r.m_nLinkFlags < 0x4000) continue;
    const uint32 low = (uint32(r.m_nLinkOffset) << 1) | ((r.m_nLinkFlags >> 1) & 1u);
    const uint32 high = (uint32(r.m_nLinkOffset) & 0x40000000u) ? 0xFFFFFFFFu : uint32(r.m_nTileID);
    m_LinkIds.push_back(uint64(high) << 32 | low);
  }
  // Keys were added in route order; sorting them allows a binary search, and later additions would
  // have to keep the order.
  std::sort(m_LinkIds.begin(), m_LinkIds.end());
}

// The current links are freed because they show the route at full length; Culling then builds them
// again within the budget of the animation's progress. -3 is the status a later stop reports
// unless UpdateRouteDrawing sets another.
void CRouteDrawingData::StartRouteAnimation(int32 duration, tq7Api::IProgressListener* listener) {
  if (m_pView) m_pView->StartRouteAnimation(this, duration);
  m_pListener = listener;
  if (listener) listener->NotifyStart(true);
  if (m_pCurrent) ClearState(*m_pCurrent);
  m_nAnimationStatus = -3;
  TQ7_LOG(TQ7_LOG_ERROR, "CRouteDrawingData::StartRouteAnimation()");
}

// Does nothing and returns false when the view is running no animation of this route. The status
// is set back to -3 only after the listener has received it, so a special value serves for one
// stop.
bool CRouteDrawingData::StopRouteAnimation() {
  if (!m_pView || !m_pView->IsRouteAnimationOf(this)) return false;
  m_pView->EndFreeView();
  m_pView->StopRouteAnimation();
  if (m_pListener) m_pListener->NotifyComplete(m_nAnimationStatus, nullptr);
  m_pListener = nullptr;
  m_nAnimationStatus = -3;
  TQ7_LOG(TQ7_LOG_ERROR, "CRouteDrawingData::StopRouteAnimation()");
  return true;
}

// Collects the route's points in travel order from link from down to link to, with the cuts at
// waypoints applied. linkOf runs parallel to out and names the link of each point. Links whose
// points cannot be loaded are logged and skipped, so true does not promise a line without gaps.
// from below to gives an empty result.
bool CRouteDrawingData::GetRoutePoints(std::vector<vec2i>& out, int32 from, int32 to, std::vector<int32>* linkOf) {
  CPathLinkArray* links = GetPathLinks();
  if (!links) return false;
  out.clear();
  if (linkOf) linkOf->clear();
  if (from < to) return true;
  const int32 L = int32(links->size()) - 1;
  if (from > L) from = L;
  int32 k = from;
  // k is captured by reference, so a point is filed under the link the loop is at.
  auto push = [&](const vec2i& p) {
    out.push_back(p);
    if (linkOf) linkOf->push_back(k);
  };
  auto add = [&](const vec2i& p) {
    if (out.empty() || out.back() != p) push(p);
  };
  for (; k >= to && k >= 0; --k) {
    const TLinkPathData& r = (*links)[uint32(k)];
    uint32 count = 0;
    int32 flags = 0;
    const vec2i* pts = GetRouteLinkPoints(k, count, flags);
    if (!pts || count == 0) {
      TQ7_LOG(TQ7_LOG_ERROR, "Could not read link points for index %d", k);
      continue;
    }
    // Copied at once: the shared buffer is overwritten by the next load.
    std::vector<vec2i> p(pts, pts + count);
    const bool against = (r.m_nLinkFlags & ePathLinkAgainst) != 0;
    if (r.m_nWayPointNum == 32767) {
      // The value tested above marks a link without a waypoint, whose points are taken whole. The
      // first one is left out except at the start of the route, since the link before it ended
      // there.
      for (uint32 i = (k == L ? 0 : 1); i < count; ++i) add(against ? p[count - 1 - i] : p[i]);
      continue;
    }
    const TLinkWaypointClip* c = FindClip(k);
    if (!c) {
      TQ7_LOG(TQ7_LOG_ERROR, "Error fetching waypoint details when processing link %d", k);
      continue;
    }
    if (c->startIndex == TLinkWaypointClip::kNotDrawn && c->endIndex == TLinkWaypointClip::kNotDrawn) continue;
    const bool hasS = c->startIndex != TLinkWaypointClip::kNone && c->startIndex != TLinkWaypointClip::kNotDrawn;
    const bool hasE = c->endIndex != TLinkWaypointClip::kNone && c->endIndex != TLinkWaypointClip::kNotDrawn;
    const vec2i A = hasS ? ClipToMap(c->start) : vec2i(), B = hasE ? ClipToMap(c->end) : vec2i();
    // Driving order: a reversed link starts at its end clip.
    const bool hasStart = against ? hasE : hasS, hasEnd = against ? hasS : hasE;
    const vec2i startClip = against ? B : A, endClip = against ? A : B;
    if (hasStart && (hasEnd || k == L)) push(startClip);
    // Stored index ranges between the clips, clamped to the points.
    const int32 n = int32(count);
    // The clip indices name the segments that hold the cuts, so the stored points between them run
    // from startIndex + 1 to endIndex: 2 and 5 give points 3, 4 and 5. Clamping guards against
    // indices beyond the loaded points, and an empty range leaves just the clip points.
    int32 lo = hasS ? c->startIndex + 1 : 0, hi = hasE ? c->endIndex : n - 1;
    lo = lo < 0 ? 0 : lo;
    hi = hi > n - 1 ? n - 1 : hi;
    std::vector<vec2i> run;
    for (int32 i = lo; i <= hi; ++i) run.push_back(p[size_t(i)]);
    if (against) std::reverse(run.begin(), run.end());
    const size_t first = (!hasStart && k != L) ? 1 : 0;
    for (size_t i = first; i < run.size(); ++i) add(run[i]);
    if (hasEnd) push(endClip);
  }
  return true;
}

const CRouteDrawingData::TRoutePointIndex& CRouteDrawingData::RoutePointIndex() {
  CPathLinkArray* links = GetPathLinks();
  // Built once per creation, again when passed links have left the array.
  if (!m_bCreated || !links || (m_PointIndex.built && m_PointIndex.pathLinks == links->size())) return m_PointIndex;
  GetRoutePoints(m_PointIndex.points, int32(links->size()) - 1, 0, &m_PointIndex.links);
  m_PointIndex.pathLinks = links->size();
  m_PointIndex.built = true;
  return m_PointIndex;
}

// Returns 0 and leaves both outputs alone for an index beyond the last point, 1 otherwise.
int32 CRouteDrawingData::GetRoutePoint(uint32 index, vec2i& point, int32& link) {
  const TRoutePointIndex& r = RoutePointIndex();
  if (index >= r.points.size()) return 0;
  point = r.points[index];
  link = r.links[index];
  return 1;
}

int32 CRouteDrawingData::GetProgressIndex(int32 positionLink) {
  if (positionLink < 0) return 0;
  const TRoutePointIndex& r = RoutePointIndex();
  // Path links fall from the start to the destination along the points:
  // the first point on the position's link or on a link after it.
  auto it = std::lower_bound(r.links.begin(), r.links.end(), positionLink,
                             [](int32 link, int32 wanted) { return link > wanted; });
  return int32(it - r.links.begin());
}

// The highest tile level in use: with culling set, that of the ancestor tiles the visibility test
// works with, otherwise that of the links' own tiles. An id of all ones has to be excluded, as
// TileLevel would read it as level 12.
int32 CRouteDrawingData::GetLevelRecord(bool culling) const {
  if (!m_bCreated || m_LinkTiles.empty()) return -1;
  int32 level = -1;
  if (culling) {
    for (const TLinkTile& t : m_LinkTiles) level = std::max(level, t.id == 0xFFFFFFFFu ? -1 : TileLevel(t.id));
    return level;
  }
  const CPathLinkArray* links = GetPathLinks();
  for (uint32 i = 0; links && i < links->size(); ++i) {
    const int32 tile = (*links)[i].m_nTileID;
    if (tile != TQ7INT_MAX && tile != -1) level = std::max(level, TileLevel(uint32(tile)));
  }
  return level;
}

uint32 CRouteDrawingData::GetSizeValue(bool points) {
  if (!m_bCreated) return 0;
  return points ? uint32(RoutePointIndex().points.size()) : m_uNumPathLinks;
}

// ---------------------------------------------------------------------------
// Waypoint markers.

namespace {

// Each byte becomes one character with no decoding, so it suits plain ASCII such as the number
// prefix and the assertion texts. Going through uint8 keeps bytes above 127 from being
// sign-extended.
std::basic_string<wchar> Widen(const char* s) {
  std::basic_string<wchar> w;
  for (; *s; ++s) w.push_back(wchar(uint8(*s)));
  return w;
}

}  // namespace

// Compares the number of waypoints and, for each, position, icon and the 18 texts. The display
// name, number and matched position are not compared.
bool CRouteDrawingData::WaypointsUnchanged() const {
  if (!m_pSource || int32(m_Waypoints.size()) != m_pSource->GetWaypointCount()) return false;
  for (uint32 i = 0; i < m_Waypoints.size(); ++i) {
    IRouteSource::TWaypoint w;
    if (!m_pSource->GetWaypoint(int32(i), w)) return false;
    const TWaypointDraw& d = m_Waypoints[i];
    if (d.position != w.position || d.icon != w.icon) return false;
    for (int32 t = 0; t < 18; ++t)
      if (d.texts[t] != w.texts[t]) return false;
  }
  return true;
}

// Rebuilds the waypoint list or, for eWD_Texts, replaces names and texts in place by index, which
// keeps positions and the visible and retained flags. In the other modes the labels are removed
// before the list they were made from is emptied.
bool CRouteDrawingData::UpdateWaypoints(int32 mode, IRouteWaypointLabels* labels) {
  if (mode == eWD_Ignore) return true;
  if ((mode == eWD_IfChanged || mode == eWD_Texts) && WaypointsUnchanged()) return true;
  if (mode != eWD_Texts) {
    if (labels) labels->RemoveWaypointLabels(this);
    m_Waypoints.clear();
    if (mode == eWD_Remove) return true;
  }
  const int32 n = m_pSource ? m_pSource->GetWaypointCount() : 0;
  for (int32 i = 0; i < n; ++i) {
    IRouteSource::TWaypoint w;
    if (!m_pSource->GetWaypoint(i, w)) continue;
    std::basic_string<wchar> name = Widen((std::to_string(i + 1) + ". ").c_str()) + w.displayName;
    // The short name ends before the first ';' (a ';' at the very start
    // keeps the whole name).
    const size_t semi = name.find(wchar(';'));
    // For the third waypoint with the display name "Station;Exit", the name is "3. Station;Exit"
    // and the short name "3. Station".
    const std::basic_string<wchar> shortName = semi != std::basic_string<wchar>::npos && semi > 0
                                                   ? name.substr(0, semi)
                                                   : name;
    if (mode == eWD_Texts) {
      if (uint32(i) >= m_Waypoints.size()) continue;
      TWaypointDraw& d = m_Waypoints[size_t(i)];
      d.name = name;
      d.shortName = shortName;
      for (int32 t = 0; t < 18; ++t) d.texts[t] = w.texts[t];
      continue;
    }
    TWaypointDraw d;
    d.position = w.position;
    d.mark = w.flag;
    d.name = name;
    d.shortName = shortName;
    d.icon = w.icon;
    d.number = w.number;
    // Stops at the first waypoint without a matched position. The waypoints before it stay in the
    // list, and no redraw is requested.
    if (!w.matched) {
      TQ7_LOG(TQ7_LOG_ERROR, "Computing of the waypoint position failed!");
      return false;
    }
    d.matchedPosition = w.matchedPosition;
    for (int32 t = 0; t < 18; ++t) d.texts[t] = w.texts[t];
    m_Waypoints.push_back(d);
  }
  if (mode == eWD_Texts && labels) labels->RefreshWaypointLabels(this);
  RequestRedraw(3);
  return true;
}

// Shared range check of the accessors below. Without an assertion text it only logs, which
// UnmarkRetainedFromPrevFrame uses for an index that may be out of range.
bool CRouteDrawingData::WaypointIndexOk(uint32 i, const char* assertion) const {
  if (i < m_Waypoints.size()) return true;
  if (assertion) Assert(false, Widen(assertion).c_str(), u"" __FILE__, __LINE__);
  TQ7_LOG(TQ7_LOG_ERROR, "Waypoint index %d is too big!", int32(i));
  return false;
}

// The text points into the stored string, so it is good only until UpdateWaypoints changes the
// list.
bool CRouteDrawingData::GetWaypointName(uint32 i, const wchar*& text, bool shortName) const {
  if (!WaypointIndexOk(i, "uIndex < (uint32)m_pWaypoint.size()")) return false;
  text = shortName ? m_Waypoints[i].shortName.c_str() : m_Waypoints[i].name.c_str();
  return true;
}

bool CRouteDrawingData::GetWaypointIcon(uint32 i, int32& icon) const {
  if (!WaypointIndexOk(i, "uIndex < (uint32)m_pWaypoint.size()")) return false;
  icon = m_Waypoints[i].icon;
  return true;
}

bool CRouteDrawingData::GetWaypointNumber(uint32 i, int32& number) const {
  if (!WaypointIndexOk(i, "uIndex < (uint32)m_pWaypoint.size()")) return false;
  number = m_Waypoints[i].number;
  return true;
}

bool CRouteDrawingData::GetWaypointPos(uint32 i, vec2i& position) const {
  if (!WaypointIndexOk(i, "uIndex < m_pWaypoint.size()")) return false;
  position = m_Waypoints[i].position;
  return true;
}

// Reports what the last Culling or ResetVisibility stored; an index out of range counts as not
// visible.
bool CRouteDrawingData::IsWaypointVisible(uint32 i) const {
  return WaypointIndexOk(i, "uIndex < m_pWaypoint.size()") && m_Waypoints[i].visible;
}

bool CRouteDrawingData::IsRetainedFromPrevFrame(uint32 i) const {
  return WaypointIndexOk(i, "uIndex < m_pWaypoint.size()") && m_Waypoints[i].retained;
}

bool CRouteDrawingData::MarkRetainedFromPrevFrame(uint32 i) {
  if (!WaypointIndexOk(i, "uIndex < m_pWaypoint.size()")) return false;
  m_Waypoints[i].retained = true;
  return true;
}

bool CRouteDrawingData::UnmarkRetainedFromPrevFrame(uint32 i) {
  if (!WaypointIndexOk(i, nullptr)) return false;
  m_Waypoints[i].retained = false;
  return true;
}

// ---------------------------------------------------------------------------
// Turn arrow drawing.

void CRouteDrawingData::DrawTurnArrow(IRouteCanvas* canvas, const CRouteTurnArrow& a, uint32 fill, uint32 outline,
                                      bool translucent) {
  // The arrow's points are in fine units, which is why the polylines here pass true for scaled. A
  // border is drawn first, as a wider line beneath the fill; augmented-reality arrows go without
  // one.
  const int32 n = int32(a.m_points.size());
  if (n < 2) return;
  const bool ar = m_pView && m_pView->IsAugmentedReality();
  // Augmented-reality arrows in the overlay state, translucent ones
  // blended; both switched back afterwards.
  const bool overlay = ar && !canvas->IsStateEnabled(IRouteCanvas::kOverlayState);
  const bool blend = translucent && !canvas->IsStateEnabled(IRouteCanvas::kBlendState);
  if (overlay) canvas->EnableState(IRouteCanvas::kOverlayState);
  if (blend) canvas->EnableState(IRouteCanvas::kBlendState);
  if (translucent || ar) {
    // Replaces the alpha byte with 100 of 255 and keeps the colour itself.
    fill = (fill & 0x00FFFFFFu) | 100u << 24;
    outline = (outline & 0x00FFFFFFu) | 100u << 24;
  }
  canvas->Begin();
  const float width = CRouteTurnArrow::GetWidth(m_TurnArrowStyle.width, ar);
  if (m_TurnArrowStyle.border > 0 && !ar) {
    canvas->SetColour(outline);
    canvas->DrawPolyline(a.m_points.data(), n, width + m_TurnArrowStyle.border, true);
    // The closed head, outlined.
    canvas->DrawPolyline(a.m_head, 4, m_TurnArrowStyle.border, true);
  }
  canvas->SetColour(fill);
  canvas->DrawPolyline(a.m_points.data(), n, width, true);
  canvas->DrawPolygon(a.m_head, 3, true, true);
  canvas->Flush();
  if (blend) canvas->DisableState(IRouteCanvas::kBlendState);
  if (overlay) canvas->DisableState(IRouteCanvas::kOverlayState);
}

void CRouteDrawingData::DrawTurnArrows(IRouteCanvas* canvas, uint32 fill, uint32 outline, bool translucent) {
  if (!canvas || !m_pCurrent) return;
  const CRouteTurnArrow& A = m_pCurrent->arrows[0];
  const CRouteTurnArrow& B = m_pCurrent->arrows[1];
  // An arrow index of -2 passes this test on purpose of keeping the arrow on screen while its turn
  // is determined anew.
  const bool aOn = m_pCurrent->arrowIndex[0] != -1 && A.m_bVisible && A.HasPoints();
  const bool bOn = m_pCurrent->arrowIndex[1] != -1 && B.m_bVisible && B.HasPoints();
  bool skipA = false;
  if (aOn && bOn && A.m_box.left <= B.m_box.right && B.m_box.left <= A.m_box.right && A.m_box.top <= B.m_box.bottom &&
      B.m_box.top <= A.m_box.bottom) {
    // A is left out when one of its points lies in B's box and is one of
    // B's points.
    for (const vec2i& p : A.m_points) {
      // Points are in 1/32 units and the box in map units, hence the shift by 5: 3200 becomes 100.
      // The cheap box test spares the search through B's points for most of A's.
      if (!B.m_box.Contains(vec2i(p.x >> 5, p.y >> 5), 1)) continue;
      if (std::find(B.m_points.begin(), B.m_points.end(), p) != B.m_points.end()) {
        skipA = true;
        break;
      }
    }
  }
  if (aOn && !skipA) {
    canvas->SetTurnArrowMode(true);
    DrawTurnArrow(canvas, A, fill, outline, translucent);
    canvas->SetTurnArrowMode(false);
  }
  if (bOn) {
    canvas->SetTurnArrowMode(true);
    DrawTurnArrow(canvas, B, fill, outline, translucent);
    canvas->SetTurnArrowMode(false);
  }
}

namespace {

// Nearest point of a polyline to p (plain metric) and its segment.
bool NearestOnPolyline(const std::vector<vec2i>& pts, const vec2i& p, vec2d& q, size_t& segment, double& d) {
  // The scale of 1 means q is in plain map units and needs no dividing afterwards. With fewer than
  // two points d stays -1 and the result is false.
  d = -1;
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    vec2d f;
    const double e = ProjectScaled(p, pts[i], pts[i + 1], 1.f, f);
    if (d < 0 || e < d) d = e, q = f, segment = i;
  }
  return d >= 0;
}

}  // namespace

// The distance along the route from the vehicle to the route point nearest to position. Only the
// pieces ahead are searched, so UpdateRoutePieces has to have filled them. A position as far away
// as limit or further gives false and leaves distance unchanged.
bool CRouteDrawingData::GetDistanceToNearestPoint(const vec2i& position, int32& distance, int32 limit) const {
  CPathLinkArray* links = GetPathLinks();
  if (!links) return false;
  double best = limit;
  int32 chosen = -1;
  vec2d bestQ;
  size_t bestSeg = 0;
  for (size_t i = 0; i < m_Pieces.size(); ++i) {
    const TRoutePiece& piece = m_Pieces[i];
    if (piece.link < 0 || uint32(piece.link) >= links->size()) continue;
    // The link's bounds, widened by limit, spare the projection onto pieces that cannot come near
    // enough.
    if (!(*links)[uint32(piece.link)].m_rcLinkBounds.Contains(position, limit)) continue;
    vec2d q;
    size_t seg = 0;
    double d = 0;
    if (!NearestOnPolyline(piece.points, position, q, seg, d)) continue;
    if (d < best) best = d, chosen = int32(i), bestQ = q, bestSeg = seg;
  }
  if (chosen < 0) return false;
  int64 sum = 0;
  // Whole pieces before the chosen one count in full. The front piece's length is already reduced
  // to what lies ahead of the vehicle.
  for (int32 i = 0; i < chosen; ++i) sum += m_Pieces[size_t(i)].length;
  const TRoutePiece& piece = m_Pieces[size_t(chosen)];
  const std::vector<vec2i>& p = piece.points;
  const double s = m_fLonScale;
  auto len = [s](double ax, double ay, double bx, double by) {
    const double dx = (bx - ax) * s, dy = by - ay;
    return std::sqrt(dx * dx + dy * dy);
  };
  // The start: the piece's first point, or the vehicle's foot point on the
  // first piece.
  vec2d start(p[0].x, p[0].y);
  size_t startSeg = 0;
  if (chosen == 0) {
    double d = 0;
    NearestOnPolyline(p, m_VehiclePosition, start, startSeg, d);
  }
  // On the front piece the nearest segment can lie behind the vehicle's; the distance is then 0,
  // as no piece comes before it.
  if (bestSeg + 1 >= p.size() || startSeg > bestSeg) {
    distance = int32(sum);
    return true;
  }
  double a = 0, b = 0;
  if (startSeg == bestSeg) {
    a = len(start.x, start.y, bestQ.x, bestQ.y);
  } else {
    a = len(start.x, start.y, p[startSeg + 1].x, p[startSeg + 1].y);
    for (size_t i = startSeg + 1; i < bestSeg; ++i) a += len(p[i].x, p[i].y, p[i + 1].x, p[i + 1].y);
    a += len(p[bestSeg].x, p[bestSeg].y, bestQ.x, bestQ.y);
  }
  b = len(bestQ.x, bestQ.y, p[bestSeg + 1].x, p[bestSeg + 1].y);
  for (size_t i = bestSeg + 1; i + 1 < p.size(); ++i) b += len(p[i].x, p[i].y, p[i + 1].x, p[i + 1].y);
  // The piece's length is what lies ahead of its start (the vehicle's foot
  // point on the first piece), so it is shared out over a + b only; over
  // the whole polyline the part behind the vehicle would shrink it.
  const uint64 total = uint64(std::llround(a + b));
  // With 120 before the piece, a = 150, b = 450 and a piece length of 400, the part is 150 * 400 /
  // 600 = 100 and the distance 220. A polyline without length adds nothing.
  const uint64 part = total ? uint64(std::llround(a)) * uint64(uint32(piece.length)) / total : 0;
  distance = int32(sum + int64(part));
  return true;
}
