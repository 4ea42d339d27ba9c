/*
 * Keeps one turn arrow and works out its head. Create takes the direction points off the polyline
 * and stores the rest with its box in whole map units; UpdateVisibility tests that box against the
 * view and computes the head for an arrow that is shown.
 */
#include "Engine/MapRes/RouteTurnArrow.h"

#include <algorithm>
#include <cmath>

#include "Engine/MapRes/RouteDrawingData.h"

void CRouteTurnArrow::Clear() {
  m_bVisible = false;
  m_points.clear();
  m_box = recti(0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff);
}

bool CRouteTurnArrow::Create(const vec2i& position, std::vector<vec2i>& polyline) {
  if (polyline.empty()) {
    Clear();
    return true;
  }
  m_first = polyline.front();
  m_last = polyline.back();
  polyline.erase(polyline.begin());
  if (!polyline.empty()) polyline.pop_back();
  Clear();
  m_position = position;
  m_points = polyline;
  if (m_points.empty()) {
    // Left greater than right marks a box without points, which UpdateVisibility rejects.
    m_box = recti(67108863, 67108863, -67108864, -67108864);
    return true;
  }
  int32 l = 0x7fffffff, t = 0x7fffffff, r = int32(0x80000000), b = int32(0x80000000);
  for (const vec2i& p : m_points) {
    l = std::min(l, p.x >> 5), r = std::max(r, p.x >> 5);
    t = std::min(t, p.y >> 5), b = std::max(b, p.y >> 5);
  }
  m_box = recti(l, t, r, b);
  return true;
}

bool CRouteTurnArrow::UpdateVisibility(IRouteView* view, const TTurnArrowStyle& style, float lonScale) {
  m_bVisible = view && !m_points.empty() && m_box.left <= m_box.right && view->GetAltitude() <= kMaxAltitude &&
               view->IsRectVisible(m_box);
  if (m_bVisible) ComputeHead(style, lonScale, view->IsAugmentedReality());
  return true;
}

// The direction runs from Q to m_last if that lies nearer to P than to Q, else to P. For width 6,
// border 1 and head 1.5, L = 7 * 64 * 1.5 = 672; heading along +x with lonScale 1 and apex 1, the
// corners are P + (0, -672), P + (1344, 0) and P + (0, 672).
bool CRouteTurnArrow::ComputeHead(const TTurnArrowStyle& style, float lonScale, bool ar) {
  if (m_points.size() < 2) return true;
  const float xs = lonScale, ys = lonScale != 0 ? 1.f / lonScale : 1.f;
  const float w = GetWidth(style.width, ar) + style.border;
  const vec2i& P = m_points.back();
  const vec2i& Q = m_points[m_points.size() - 2];
  vec2i E = P;
  const int32 d1 = vec2i::Distance(m_last, P), d2 = vec2i::Distance(m_last, Q);
  if (d2 != 0 && d1 < d2) E = m_last;
  double dx = double(xs) * (double(E.x) - Q.x), dy = double(E.y) - Q.y;
  const double len = std::sqrt(dx * dx + dy * dy);
  if (len > 0) dx /= len, dy /= len;
  const double L = double(w) * 64.0 * style.head;
  const vec2i o(int32(ys * L * dy), -int32(L * dx));
  m_head[0] = P + o;
  m_head[1] = vec2i(int32(ys * 2 * L * style.apex * dx) + P.x, int32(2 * L * style.apex * dy) + P.y);
  m_head[2] = P - o;
  m_head[3] = m_head[0];
  return true;
}
