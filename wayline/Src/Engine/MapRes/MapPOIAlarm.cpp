/*
 * Each search keeps one map open, goes through its tiles around the alarm area and turns suitable
 * points into alarm landmarks. SearchAlarm drives this: SelectMap settles the held map, the tile
 * list is fetched for the area's bounding box, and CheckTile filters the points of the tiles that
 * meet the area. The tile ids belong to the held map, so dropping that map also empties the
 * current list. The maps object must outlive this one, because the destructor releases through it.
 */
#include "Engine/MapRes/MapPOIAlarm.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Platform/Logger.h"

CMapPoiAlarm::~CMapPoiAlarm() { ReleaseHeld(); }

void CMapPoiAlarm::ReleaseHeld() {
  if (m_held) m_pMaps->ReleaseMap(m_held);
  m_held = 0;
  m_pMaps->TrimMemory(0.3);
  m_current.clear();
}

// Unlike ReleaseHeld, this drops the id without calling ReleaseMap; the next search then selects a
// map afresh.
void CMapPoiAlarm::OnMapsChanged() {
  m_held = 0;
  m_pMaps->TrimMemory(0.3);
  m_current.clear();
}

// True with m_held at 0 means that no map lies here, which is no error; false means that a map was
// found but did not open.
bool CMapPoiAlarm::SelectMap(const vec2i& position) {
  const uint32 id = m_pMaps->FindMapAtPosition(position);
  if (!id) {
    if (m_held) ReleaseHeld();
    return true;
  }
  if (id == m_held) return true;
  if (m_held) ReleaseHeld();
  if (m_pMaps->OpenMap(id)) {
    m_held = id;
    return true;
  }
  m_pMaps->ReleaseMap(id);
  m_pMaps->TrimMemory(0.3);
  m_current.clear();
  return false;
}

// Category 80 gets 2 on every map kind except 13, where it gets 100.
int32 CMapPoiAlarm::RouteTolerance(uint8 category, int32 mapKind) {
  if (category == 12 || category == 81 || (category == 80 && mapKind != 13)) return 2;
  return 100;
}

// Projects the offset on the direction of travel in 1/1024 steps. An offset of (10, 0) with c =
// 0.5 gives 10 * 512 / 1024 = 5, so it is ahead; anything rounding to 0, such as a point exactly
// abeam, is not.
bool CMapPoiAlarm::IsAhead(const vec2i& d, double c, double s) {
  const int64 C = int64(c * 1024), S = int64(s * 1024);
  const double forward = double(int64(d.x) * C + int64(d.y) * S) / 1024.0;
  return std::llround(forward) > 0;
}

// Even-odd rule: each edge crossed to the right of p flips the result. An empty polygon contains
// nothing.
bool CMapPoiAlarm::InPolygon(const std::vector<vec2i>& poly, const vec2i& p) {
  bool inside = false;
  const size_t n = poly.size();
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const vec2i& a = poly[i];
    const vec2i& b = poly[j];
    // Using the same strict comparison for both ends counts a shared vertex once and skips
    // horizontal edges, so the division below never has a zero divisor.
    if ((a.y > p.y) != (b.y > p.y)) {
      const double x = a.x + double(p.y - a.y) * double(b.x - a.x) / double(b.y - a.y);
      if (p.x < x) inside = !inside;
    }
  }
  return inside;
}

// The vertex test covers an area lying wholly inside the tile, the corner test a tile lying wholly
// inside the area.
bool CMapPoiAlarm::TileMeetsArea(const recti& r, const std::vector<vec2i>& area) const {
  for (const vec2i& v : area)
    if (v.x >= r.left && v.x <= r.right && v.y >= r.top && v.y <= r.bottom) return true;
  const vec2i corners[4] = {vec2i(r.left, r.top), vec2i(r.right, r.top), vec2i(r.right, r.bottom),
                            vec2i(r.left, r.bottom)};
  for (const vec2i& c : corners)
    if (InPolygon(area, c)) return true;
  return false;
}

void CMapPoiAlarm::CheckTile(const std::vector<TMapPoi>& pois, IPoiAlarmService& service, int32 mapKind) {
  const vec2i p = service.GetPosition();
  double c = 0, s = 0;
  service.GetDirection(c, s);
  const std::vector<vec2i>& area = service.GetAlarmArea();
  const bool alongRoute = service.MeasureAlongRoute();
  for (const TMapPoi& poi : pois) {
    if (poi.nodeType != 11 && poi.nodeType != 12) continue;
    const uint32 layer = uint32(poi.category) | 0x100;
    if (!InPolygon(area, poi.position) || !service.IsLayerSelected(kStore, layer)) continue;
    const bool ahead = IsAhead(vec2i(poi.position.x - p.x, poi.position.y - p.y), c, s);
    // Stays at the maximum for a point behind the vehicle or off the route, which then fails the
    // distance test below.
    int32 d = kNoDistance;
    if (alongRoute) {
      int32 along = 0;
      if (ahead && service.RouteDistanceTo(poi.position, RouteTolerance(poi.category, mapKind), along)) d = along;
    } else if (ahead) {
      d = service.StraightDistanceTo(poi.position);
    }
    if (!(double(d) < service.GetAlarmDistance())) continue;
    TPoiAlarmLandmark* l = service.NewAlarmLandmark(6, d);
    if (!l) continue;
    l->name = poi.name;
    l->description = poi.detail;
    l->latitude = poi.position.y / 100000.0;
    l->longitude = poi.position.x / 100000.0;
    l->icon = service.GetCategoryIcon(poi.category);
    l->store = kStore;
    l->layer = layer;
    l->distance = d;
  }
}

bool CMapPoiAlarm::SearchAlarm(IPoiAlarmService& service) {
  if (!service.WantsMapPois()) return true;
  if (!SelectMap(service.GetPosition())) {
    TQ7_LOG(TQ7_LOG_ERROR, "Error selecting map for POI alarms");
    return false;
  }
  if (!m_held) return true;
  if (!m_pMaps->HasMap(m_held)) {
    TQ7_LOG(TQ7_LOG_ERROR, "Error getting map for POI alarms");
    return false;
  }
  const std::vector<vec2i>& area = service.GetAlarmArea();
  if (area.empty()) return true;
  recti box(area[0].x, area[0].y, area[0].x, area[0].y);
  for (const vec2i& v : area) {
    box.left = std::min(box.left, v.x), box.right = std::max(box.right, v.x);
    box.top = std::min(box.top, v.y), box.bottom = std::max(box.bottom, v.y);
  }
  std::vector<IPoiAlarmMaps::TTile> tiles;
  if (!m_pMaps->GetTiles(m_held, box, tiles)) {
    TQ7_LOG(TQ7_LOG_ERROR, "Error loading map tiles for POI alarms");
    return false;
  }
  // The swap keeps the last search's tiles for the clean-up at the end; after a change of map that
  // list is empty, so ids of another map are not freed here.
  m_previous.swap(m_current);
  m_current = tiles;
  const int32 kind = m_pMaps->GetMapKind(m_held);
  for (const IPoiAlarmMaps::TTile& t : m_current) {
    if (!TileMeetsArea(t.rect, area)) continue;
    const std::vector<TMapPoi>* pois = nullptr;
    if (!m_pMaps->LoadNodes(m_held, t.id, pois)) {
      TQ7_LOG(TQ7_LOG_ERROR, "Error loading nodes for POI alarms");
      return false;
    }
    if (pois) CheckTile(*pois, service, kind);
  }
  // Freeing comes after loading, so tiles in both lists keep their node data.
  bool freed = false;
  for (const IPoiAlarmMaps::TTile& old : m_previous) {
    bool kept = false;
    for (const IPoiAlarmMaps::TTile& t : m_current) kept = kept || t.id == old.id;
    if (!kept && m_pMaps->FreeNodesIfAlone(m_held, old.id)) freed = true;
  }
  if (freed) m_pMaps->TrimMemory(0.3);
  return true;
}
