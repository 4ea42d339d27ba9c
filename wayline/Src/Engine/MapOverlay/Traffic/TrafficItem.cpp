#include "Engine/MapOverlay/Traffic/TrafficItem.h"

#include <climits>
#include <cmath>
#include <vector>

#include "Engine/Managers/RenderStyleMgr.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapOverlay/OverlayCanvas.h"
#include "Engine/MapRes/LineQuads.h"
#include "Platform/Startup/StaticData.h"

namespace {

// Rounded half away from zero and held within int32 (points come from the
// network: their camera units may lie outside it).
int32 RoundAway(double v) {
  const double r = v < 0 ? v - 0.5 : v + 0.5;
  if (!(r > -2147483648.0)) return INT32_MIN;
  if (!(r < 2147483647.0)) return INT32_MAX;
  return int32(r);
}

vec2 Direction(const vec2i& from, const vec2i& to) {
  vec2 d(float(double(to.x) - from.x), float(double(to.y) - from.y));
  const float n = std::sqrt(d.x * d.x + d.y * d.y);
  return n > 0 ? vec2(d.x / n, d.y / n) : vec2(0, 0);
}

// The drawing's vertices, reused frame after frame on the drawing thread
// (the process heap's: they may outlive the engine's memory manager).
thread_local std::vector<vec2i> t_vertices;
thread_local std::vector<vec2i> t_drawPoints;
thread_local std::vector<float> t_texture;  // two floats a vertex

}  // namespace

float TrafficRoadLineWidth(uint32 roadClass) {
  CSceneMgr* scene = CStaticData::GetSceneMgr();
  CRenderStyleMgr* styles = scene ? scene->GetRenderStyleMgr() : nullptr;
  if (!styles) return 0;
  const float fill = styles->GetLineWidth(CRenderStyleMgr::eRoads, int32(roadClass), CRenderStyleMgr::eFill);
  return fill != 0 ? fill : styles->GetLineWidth(CRenderStyleMgr::eRoads, int32(roadClass), CRenderStyleMgr::eOutline);
}

CTrafficItem* MakeTrafficItem(int32 kind, bool detailed, uint32 colour, uint8 roadClass) {
  switch (kind) {
    case CTrafficItem::eFlow:
      return detailed ? static_cast<CTrafficItem*>(new CHDFlowItem_DetLevel(colour, roadClass))
                      : new CHDFlowItem(colour, roadClass);
    case CTrafficItem::eEvent:
      return detailed ? new CTrafficItem_DetLevel(colour, roadClass) : new CTrafficItem(colour, roadClass);
    case CTrafficItem::eUserRoadblock:
      return new CUserRoadblockItem(colour, roadClass);
    default:
      return nullptr;
  }
}

bool CTrafficItem::SetPoints(const vec2i* points, uint32 count) {
  m_Points.clear();
  m_PointsCount = 0;
  // The offsets belong to the old line.
  m_SideOffsets.clear();
  m_SideOffsetsCount = 0;
  m_Rect = recti();
  if (!points || count == 0) return true;
  tq7std::vector<vec2i> copy;
  if (!copy.reserve(count)) return false;
  recti r(points[0].x, points[0].y, points[0].x, points[0].y);
  for (uint32 i = 0; i < count; ++i) {
    copy.push_back(points[i]);
    if (points[i].x < r.left) r.left = points[i].x;
    if (points[i].x > r.right) r.right = points[i].x;
    if (points[i].y < r.top) r.top = points[i].y;
    if (points[i].y > r.bottom) r.bottom = points[i].y;
  }
  m_Points.swap(copy);
  m_PointsCount = count;
  m_Rect = r;
  return true;
}

bool CTrafficItem::ComputeSideOffsets(bool reverse) {
  const uint32 n = m_PointsCount;
  if (n < 2) return true;
  m_SideOffsets.clear();
  m_SideOffsetsCount = 0;
  if (!m_SideOffsets.resize(n, vec2(0, 0))) {
    m_SideOffsets.clear_failed();
    return false;
  }
  m_SideOffsetsCount = n;
  auto d = [&](uint32 i) {
    return reverse ? Direction(m_Points[i + 1], m_Points[i]) : Direction(m_Points[i], m_Points[i + 1]);
  };
  const vec2 first = d(0);
  m_SideOffsets[0] = vec2(first.y, -first.x);
  for (uint32 i = 1; i + 1 < n; ++i) {
    const vec2 p = d(i - 1), q = d(i);
    const vec2 s = p - q;
    const float c = s.x * p.y - s.y * p.x;
    if (std::fabs(c) < 1e-5f) {
      m_SideOffsets[i] = vec2(p.y, -p.x);
      continue;
    }
    vec2 o(s.x / c, s.y / c);
    const float big = std::max(std::fabs(o.x), std::fabs(o.y));
    if (big > 2) o = vec2(o.x * 2 / big, o.y * 2 / big);
    m_SideOffsets[i] = o;
  }
  const vec2 last = d(n - 2);
  m_SideOffsets[n - 1] = vec2(last.y, -last.x);
  return true;
}

const vec2i* CTrafficItem::GetDrawPoints(uint32& count, float width, float inverseScale, vec2i* out,
                                         uint32 capacity) const {
  count = m_PointsCount;
  if (m_SideOffsetsCount == 0) return m_Points.data();
  // Counts come from the network: a polyline longer than the room is not drawn.
  if (!out || count > capacity) return nullptr;
  for (uint32 i = 0; i < count; ++i) {
    const vec2& o = m_SideOffsets[i];
    out[i] = vec2i(RoundAway(double(m_Points[i].x) * 32 + double(width) * 32 * inverseScale * o.x),
                   RoundAway(double(m_Points[i].y) * 32 + double(width) * 32 * o.y));
  }
  return out;
}

float CTrafficItem::DrawnWidth(float w, bool textured) const {
  float drawn = m_SideOffsetsCount == 0 ? w * 2 / 3 : w / 2;
  return textured ? drawn / 2 : drawn;
}

bool CTrafficItem::Draw(IOverlayCanvas& canvas) {
  CSceneMgr* scene = CStaticData::GetSceneMgr();
  CRenderStyleMgr* styles = scene ? scene->GetRenderStyleMgr() : nullptr;
  return DrawStrips(canvas, styles && styles->GetZoomLevel() <= 5);
}

bool CTrafficItem::DrawStrips(IOverlayCanvas& canvas, bool textured) const {
  const float w = TrafficRoadLineWidth(m_RoadClass);
  const float half = DrawnWidth(w, textured) / 2;
  // Counts come from the network: a longer polyline than kMaxDrawPoints is
  // not drawn beside its road.
  if (t_drawPoints.size() < m_PointsCount && m_PointsCount <= kMaxDrawPoints) t_drawPoints.resize(m_PointsCount);
  // The side shift is laid out on the ground: east-west it takes the
  // view's inverse longitude scale.
  CSceneMgr* scene = CStaticData::GetSceneMgr();
  CMapController* controller = scene ? scene->GetMapController() : nullptr;
  const float inverseScale = controller ? controller->GetCamera().GetInverseLongitudeScale() : 1.0f;
  uint32 n = 0;
  const vec2i* points = GetDrawPoints(n, w, inverseScale, t_drawPoints.data(), uint32(t_drawPoints.size()));
  if (!points || n < 2) return true;
  // Textured, the strips carry coordinates along the line for the flow
  // pattern the drawing loop has bound; plain strips draw untextured.
  if (!textured) canvas.DisableState(IOverlayCanvas::kTextureState);
  // Four camera-unit vertices a segment (side-offset points already are in
  // camera units), each quad drawn as it is: a quad narrower than a map
  // unit keeps its width.
  const uint32 need = 4 * (n - 1);
  if (t_vertices.size() < need) t_vertices.resize(need);
  if (textured && t_texture.size() < 2 * need) t_texture.resize(2 * need);
  uint32 made = 0;
  BuildLineQuads(points, n, half * 2, made, t_vertices.data(), textured ? t_texture.data() : nullptr,
                 m_SideOffsetsCount != 0);
  for (uint32 q = 0; q + 4 <= made; q += 4) {
    vec2i* v = &t_vertices[q];
    if (v[0].x == v[2].x && v[0].y == v[2].y && v[1].x == v[3].x && v[1].y == v[3].y) continue;
    canvas.DrawArea(v, textured ? &t_texture[2 * q] : nullptr, 4);
  }
  return true;
}
