#include "Engine/MapRes/RouteDrawingData.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Platform/Logger.h"
#include "Platform/System.h"
#include "Platform/TQ7MemMgr.h"

namespace {

vec2i RoundedOrigin(double lon, double lat) {
  return vec2i(int32(std::lround(lon * 100000.0)), int32(std::lround(lat * 100000.0)));
}

// Level of a tile id: its marker bit is the highest set bit of the form
// 2L + 7; -1 when there is none.
int32 TileLevel(uint32 id) {
  for (int32 bit = 31; bit >= 7; bit -= 2) {
    if (id >> bit & 1u) return (bit - 7) / 2;
  }
  return -1;
}

}  // namespace

CRouteDrawingData::CRouteDrawingData(IRouteSource* source, IRouteMap* map) : m_pSource(source), m_pMap(map) {}

CRouteDrawingData::~CRouteDrawingData() {
  Clear();
  for (auto& s : m_States) ClearState(s.second);
  m_States.clear();
}

void CRouteDrawingData::ClearState(TMapServiceState& s) {
  for (auto& l : s.routeLinks) delete l.second;
  s.routeLinks.clear();
}

bool CRouteDrawingData::Create() {
  CPathLinkArray* links = m_pSource ? m_pSource->GetPathLinkArray() : nullptr;
  if (!links) return false;
  Clear();
  uint32 maximum = 0;
  PrepareRouteLinks(*links, maximum);
  BuildLinkTileInfo();
  if (!m_pMidVertBuf) {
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
  BuildWaypointClips();
  m_bCreated = true;
  return true;
}

void CRouteDrawingData::Clear() {
  m_uNumPathLinks = 0;
  m_bCreated = false;
  TQ7Free(m_pMidVertBuf);
  m_pMidVertBuf = nullptr;
  m_uMidVertCapacity = 0;
  for (auto& s : m_States) ClearState(s.second);
  if (m_pCurrent) m_pCurrent->arrowIndex[0] = m_pCurrent->arrowIndex[1] = -1;
}

void CRouteDrawingData::PrepareRouteLinks(CPathLinkArray& links, uint32& maximum) {
  double lon = 0, lat = 0;
  if (m_pMap && m_pMap->GetOrigin(lon, lat)) {
    m_Origin = RoundedOrigin(lon, lat);
    m_ClipOrigin = vec2i(int32(lon * 100000.0), int32(lat * 100000.0));
  } else {
    vec2i position, local;
    if (m_pSource && m_pSource->GetFirstWaypoint(position, local))
      m_Origin = vec2i(position.x - local.x, position.y + local.y);
    m_ClipOrigin = m_Origin;
  }
  const int32 n = int32(links.size());
  m_RouteRect = recti();
  m_uNumPathLinks = uint32(n);
  if (int32(m_Converted.size()) < n) m_Converted.resize(size_t(n), false);
  bool first = true;
  for (int32 i = n - 1; i >= 0; --i) {
    TLinkPathData& r = links[uint32(i)];
    const bool converted = m_Converted[size_t(i)];
    if (!converted) {
      recti& b = r.m_rcLinkBounds;
      const vec2i a = ToMap(vec2i(b.left, b.top)), c = ToMap(vec2i(b.right, b.bottom));
      b = recti(a.x, a.y, c.x, c.y, true);
    }
    if (first) {
      m_RouteRect = r.m_rcLinkBounds;
      first = false;
    } else {
      m_RouteRect.left = std::min(m_RouteRect.left, r.m_rcLinkBounds.left);
      m_RouteRect.top = std::min(m_RouteRect.top, r.m_rcLinkBounds.top);
      m_RouteRect.right = std::max(m_RouteRect.right, r.m_rcLinkBounds.right);
      m_RouteRect.bottom = std::max(m_RouteRect.bottom, r.m_rcLinkBounds.bottom);
    }
    bool mark = true;
    if (r.m_nLinkLength == 0) {
      // A link without length stands at the point of the link before it
      // in travel order; the last one keeps its own.
      if (i != n - 1) r.m_ptLinkFirstPoint = links[uint32(i + 1)].m_ptLinkFirstPoint;
      else mark = false;
    } else if (!converted) {
      r.m_ptLinkFirstPoint = ToMap(r.m_ptLinkFirstPoint);
    }
    if (mark) m_Converted[size_t(i)] = true;
    maximum = std::max(maximum, std::max(uint32(r.m_nLinkLength), r.m_nLinkDist));
  }
}

void CRouteDrawingData::BuildLinkTileInfo() {
  m_LinkTiles.clear();
  CPathLinkArray* links = m_pSource ? m_pSource->GetPathLinkArray() : nullptr;
  if (!links) return;
  for (uint32 i = 0; i < links->size(); ++i) {
    const uint32 id = uint32((*links)[i].m_nTileID);
    const int32 L = TileLevel(id);
    TLinkTile t{0xFFFFFFFFu, recti()};
    if (L >= 0) {
      const uint32 column = id & ((1u << (L + 4)) - 1), row = (id >> (L + 4)) & ((1u << (L + 3)) - 1);
      // Levels 0 to 2 have no ancestor three levels up: level 0 stands in.
      const int32 up = L >= 3 ? L - 3 : 0;
      const uint32 c = column >> (L - up), rr = row >> (L - up);
      t.id = (1u << (2 * up + 7)) | (rr << (up + 4)) | c;
      if (m_pMap) t.rect = m_pMap->GetTileRect(up, c, rr);
    }
    m_LinkTiles.push_back(t);
  }
}

void CRouteDrawingData::BuildWaypointClips() {
  m_Clips.clear();
  CPathLinkArray* links = m_pSource ? m_pSource->GetPathLinkArray() : nullptr;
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

bool CRouteDrawingData::IsPathLinkDrawn(int32 i) const {
  const TLinkWaypointClip* c = FindClip(i);
  return !c || c->startIndex != TLinkWaypointClip::kNotDrawn;
}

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

void CRouteDrawingData::RemoveMapService(const void* mapService) {
  TQ7_LOG(TQ7_LOG_VERBOSE, "CRouteDrawingData::RemoveMapService - %p, pMapService - %p",
          static_cast<const void*>(this), mapService);
  auto it = m_States.find(mapService);
  if (it == m_States.end()) return;
  ClearState(it->second);
  if (m_pCurrent == &it->second) m_pCurrent = nullptr;
  m_States.erase(it);
}

bool CRouteDrawingData::IsLinkVisible(IRouteView* view, int32 k, TTileTest& ctx) const {
  CPathLinkArray* links = m_pSource->GetPathLinkArray();
  const recti& rect = (*links)[uint32(k)].m_rcLinkBounds;
  if (k < 0 || size_t(k) >= m_LinkTiles.size()) return view->IsRectVisible(rect);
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
  if (link.Create(m_pMap, m_pSource->GetPathLinkArray(), this, k, budget, complete)) return true;
  TQ7_LOG(TQ7_LOG_ERROR, "Creation of the route link %d failed!", k);
  return false;
}

bool CRouteDrawingData::Culling(IRouteView* view) {
  m_pView = view;
  if (!view || !m_pMap || !m_pSource) return true;
  // The animation's progress.
  float p = 1.f;
  const bool animating = view->IsRouteAnimationOf(this);
  if (animating) {
    p = view->GetRouteAnimationProgress();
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
  if (!m_bCreated) return true;
  CPathLinkArray* links = m_pSource->GetPathLinkArray();
  if (!links) return true;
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
    if (uint32(k) >= m_uNumPathLinks || uint32(k) >= n) {
      ++it;
      continue;
    }
    CRouteLink* link = it->second;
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
    int32 budget = -1;
    if (p < 1.f) budget = int32(p * float(m_pSource->GetSegmentLength((*links)[0].m_nPathTurnID)));
    TTileTest walk;
    for (int32 k = int32(n) - 1; k >= 0; --k) {
      if (!IsLinkVisible(view, k, walk)) {
        if (budget >= 0) budget -= int32((*links)[uint32(k)].m_nLinkDist);
      } else {
        auto it = st->routeLinks.find(k);
        if (it == st->routeLinks.end() && !IsPathLinkDrawn(k)) continue;
        const bool fresh = it == st->routeLinks.end();
        if (fresh) it = st->routeLinks.emplace(k, new CRouteLink()).first;
        CRouteLink* link = it->second;
        if (!fresh && budget >= 0) budget -= link->m_nLength;
        if (fresh || !link->m_pGeometry || (link->m_nFlags & kRL_Partial)) {
          if (!BuildLink(*link, k, budget, true)) return true;
        }
        link->m_nFlags |= kRL_Complete;
      }
      if (p < 1.f && budget < 1) break;
    }
  }
  return true;
}

void CRouteDrawingData::FlushPolyline(TPolylineInfo& info) {
  if (info.count >= 2 && info.canvas) info.canvas->DrawPolyline(m_pMidVertBuf, info.count, info.width, info.scaled);
  info.count = 0;
}

void CRouteDrawingData::AddMidVertPoints(TPolylineInfo& info, const vec2i* points, int32 from, int32 to) {
  const int32 step = to > from ? 1 : -1;
  int32 n = to > from ? to - from : from - to;
  if (n < 2 || !m_pMidVertBuf) return;
  if (info.capacity <= info.count + n + 2) {
    FlushPolyline(info);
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
        if (lu > 0 && lv > 0) back = (ux * vx + uy * vy) / (lu * lv) > 0.9;
      }
      if (!back) {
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

void CRouteDrawingData::DrawRouteLinks(IRouteCanvas* canvas, const TRouteColours& colours, float width, bool fill) {
  TPolylineInfo info;
  info.capacity = int32(m_uMidVertCapacity);
  info.width = width;
  info.mode = fill;
  info.canvas = canvas;
  uint32 current = fill ? colours.fill : colours.outline;
  canvas->SetColour(current);
  canvas->Begin();
  CPathLinkArray* links = m_pSource->GetPathLinkArray();
  const int32 n = links ? int32(links->size()) : 0;
  const bool split = fill && colours.passed != colours.fill && m_VehicleLink >= 0 && m_VehicleLink < n;
  // Travel order (from the start, the highest index, to the destination)
  // so that links that continue each other join into one polyline.
  for (auto it = m_pCurrent->routeLinks.rbegin(); it != m_pCurrent->routeLinks.rend(); ++it) {
    const int32 k = it->first;
    const CRouteLink* link = it->second;
    const CLink* g = link->m_pGeometry;
    if (!(link->m_nFlags & kRL_Complete) || !g || g->GetNumPoints() < 2) continue;
    const bool scaled = (link->m_nFlags & kRL_Spline) != 0;
    if (scaled != info.scaled) {
      FlushPolyline(info);
      info.scaled = scaled;
    }
    const vec2i* pts = g->GetPoints();
    const int32 np = g->GetNumPoints();
    if (split && k > m_VehicleLink) {
      SetPolylineColour(info, colours.passed, current);
      AddMidVertPoints(info, pts, 0, np);
      continue;
    }
    if (split && k == m_VehicleLink) {
      // The vehicle's segment, counted in travel order within the drawn
      // points.
      const bool against = ((*links)[uint32(k)].m_nLinkFlags & ePathLinkAgainst) != 0;
      int32 seg = against ? (np - 2 - m_VehiclePoint) : m_VehiclePoint;
      seg -= link->m_nFirstPointIndex;
      seg = seg < 0 ? 0 : seg > np - 2 ? np - 2 : seg;
      const vec2i& a = pts[seg];
      const vec2i& b = pts[seg + 1];
      const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, l2 = dx * dx + dy * dy;
      double t = l2 > 0 ? ((double(m_VehiclePosition.x) - a.x) * dx + (double(m_VehiclePosition.y) - a.y) * dy) / l2 : 0;
      t = t < 0 ? 0 : t > 1 ? 1 : t;
      const vec2i foot(int32(std::lround(a.x + t * (double(b.x) - a.x))), int32(std::lround(a.y + t * dy)));
      m_bSplitDrawn = true;
      SetPolylineColour(info, colours.passed, current);
      AddMidVertPoints(info, pts, 0, seg + 1);
      const vec2i tail[2] = {pts[seg], foot};
      if (foot != pts[seg]) AddMidVertPoints(info, tail, 0, 2);
      FlushPolyline(info);
      SetPolylineColour(info, colours.fill, current);
      const vec2i head[2] = {foot, pts[seg + 1]};
      if (foot != pts[seg + 1]) AddMidVertPoints(info, head, 0, 2);
      AddMidVertPoints(info, pts, seg + 1, np);
      continue;
    }
    SetPolylineColour(info, fill ? colours.fill : colours.outline, current);
    AddMidVertPoints(info, pts, 0, np);
  }
  FlushPolyline(info);
  canvas->Flush();
}

void CRouteDrawingData::Render(IRouteCanvas* canvas, const TRouteColours& colours, float w, float b) {
  if (!canvas || !m_bCreated || !m_pCurrent || !m_pCurrent->visible || !m_pSource) return;
  if (w == 0 && b == 0) return;
  m_bSplitDrawn = false;
  if (b > 0) DrawRouteLinks(canvas, colours, w + b, false);
  if (!(colours.outline == colours.fill && colours.outline == colours.passed)) DrawRouteLinks(canvas, colours, w, true);
}
