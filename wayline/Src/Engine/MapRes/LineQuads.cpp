/*
 * Widens each segment of a polyline into a quad by offsetting its ends along the segment's normal,
 * in double until the final rounding, while a running texture coordinate links one segment to the
 * next.
 */
#include "Engine/MapRes/LineQuads.h"

#include <climits>
#include <cmath>

namespace {

// Rounded half away from zero, held within int32 (points may come from the
// network, far outside the map).
int32 RoundHalfAway(double v) {
  const double r = v < 0 ? v - 0.5 : v + 0.5;
  // The negated test also sends NaN to INT32_MIN, since converting NaN or an out-of-range double
  // to int32 is undefined.
  if (!(r > -2147483648.0)) return INT32_MIN;
  if (r >= 2147483647.0) return INT32_MAX;
  return int32(r);
}

}  // namespace

void BuildLineQuads(const vec2i* points, uint32 count, float width, uint32& vertexCount, vec2i* vertices,
                    float* texture, bool pointsInCameraUnits, float longitudeScale) {
  vertexCount = 0;
  if (!points || !vertices || count < 2) return;
  const double unit = pointsInCameraUnits ? 1.0 : 32.0;
  const double half = double(width) * 32 / 2;
  // A width of 1 gives a half width of 16 and one texture repeat per 256 camera units.
  const double repeat = 2.0 * double(width) * 32 * 4;
  double a = 0;
  for (uint32 i = 0; i + 1 < count; ++i) {
    const double ax = points[i].x * unit, ay = points[i].y * unit;
    const double bx = points[i + 1].x * unit, by = points[i + 1].y * unit;
    const double dx = bx - ax, dy = by - ay;
    const double len = std::sqrt(dx * dx + dy * dy);
    double nx = 0, ny = 0;
    if (len > 0) nx = -dy / len * half, ny = dx / len * half;
    vec2i* v = vertices + 4 * i;
    v[0] = vec2i(RoundHalfAway(ax + nx), RoundHalfAway(ay + ny));
    v[1] = vec2i(RoundHalfAway(ax - nx), RoundHalfAway(ay - ny));
    v[2] = vec2i(RoundHalfAway(bx + nx), RoundHalfAway(by + ny));
    v[3] = vec2i(RoundHalfAway(bx - nx), RoundHalfAway(by - ny));
    if (texture) {
      const double sx = dx * double(longitudeScale);
      double b = a + (repeat > 0 ? std::sqrt(sx * sx + dy * dy) / repeat : 0);
      // Ending on a whole repeat can stretch or squeeze the last segment's texture: from a = 2, b
      // = 2.6 becomes 3.
      if (i + 2 == count) b = std::floor(b + 0.5);
      float* t = texture + 8 * i;
      t[0] = 0, t[1] = float(a), t[2] = 1, t[3] = float(a), t[4] = 0, t[5] = float(b), t[6] = 1, t[7] = float(b);
      a = b;
    }
  }
  vertexCount = 4 * (count - 1);
}
