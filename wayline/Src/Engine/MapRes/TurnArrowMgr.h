// Builds the polyline of a turn arrow: the short piece of the route running
// into a manoeuvre and out of it, with a direction point at each end, and
// the heading at the manoeuvre.
#pragma once
#include <vector>

#include "Engine/MapRes/RouteDrawingData.h"

class CTurnArrowMgr {
 public:
  static constexpr int32 kMarker = 0x7fffffff;
  explicit CTurnArrowMgr(CRouteDrawingData* data) : m_pData(data) {}
  // Builds turn arrow A (which false) or B of the current view for route
  // segment `index`.
  bool UpdateTurnArrow(uint32 index, bool& atWaypoint, bool which, float& heading);
  // The arrow polyline of route segment `entry` in 1/32 map units; its first
  // and last points are direction points (or the marker).
  bool GetTurnArrowPoints(int32 entry, std::vector<vec2i>& points, float& heading);
  // The point at `percent` of a polyline's length kept clear of its
  // vertices; segment -1 when there is none. reverse: measured from the end
  // (the segment is still counted in the caller's order).
  static vec2i GetPointFromPercent(uint32 count, const vec2i* points, float percent, int32& segment, bool reverse,
                                   bool relaxed);
  static vec2i PointAtPercent(const vec2i* points, uint32 count, double t, int32& segment, bool relaxed,
                              bool fallback);
  // Orientation (bearing, radians, 0 north, clockwise) of the route at the
  // waypoint of route segment `index`.
  static bool GetWaypointOrientation(CRouteDrawingData* data, uint32 index, float& orientation);
  // Bearing from a to b (map units): 0 for equal points.
  static float Bearing(const vec2i& a, const vec2i& b);
  // Shortens the head of an arrow that ran out of route.
  static void TrimHead(std::vector<vec2i>& points);

 private:
  const vec2i* GetStreetPoints(uint32 k, uint32& count);
  CRouteDrawingData* m_pData;
  std::vector<vec2i> m_buffer;
};
