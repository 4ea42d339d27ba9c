// A turn arrow over the route at a manoeuvre: a thick polyline through the
// junction (1/32 map units) that ends in an arrow head.
#pragma once
#include <vector>

#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"

class IRouteView;

// Line widths of the routes layer group used by turn arrows.
struct TTurnArrowStyle {
  float width = 6.f;   // layer 0, selection 0
  float border = 1.f;  // layer 4, selection 1
  float head = 1.5f;   // layer 5: half the head's width, in line widths
  float apex = 1.f;    // layer 6: the head's length factor
};

class CRouteTurnArrow {
 public:
  static constexpr float kMaxAltitude = 1960.f;
  CRouteTurnArrow() { Clear(); }
  // Stores the arrow from a polyline whose first and last points are its
  // direction points (both removed from the caller's vector).
  bool Create(const vec2i& position, std::vector<vec2i>& polyline);
  void Clear();
  bool HasPoints() const { return !m_points.empty(); }
  // Visible at altitudes up to 1960 with its box in view; then the head.
  bool UpdateVisibility(IRouteView* view, const TTurnArrowStyle& style, float lonScale);
  // The head at the arrow's width (that of an augmented-reality view when
  // ar) plus its border.
  bool ComputeHead(const TTurnArrowStyle& style, float lonScale, bool ar = false);
  // Line width of turn arrows: the route's width, in augmented-reality
  // views 0.6 of it (0.6 for a route thinner than 1).
  static float GetWidth(float routeWidth, bool ar) { return ar ? (routeWidth < 1.f ? 0.6f : routeWidth * 0.6f) : routeWidth; }

  bool m_bVisible = false;
  std::vector<vec2i> m_points;
  vec2i m_head[4];
  vec2i m_position;
  recti m_box;
  vec2i m_first, m_last;
};
