// The recorded Andorra drive as fixes: the GPX track (map units, degrees x
// 100000) resampled at a fixed step along its polyline, with the heading of
// the stretch each fix lies on; local metres for distances to street
// segments.
#pragma once
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"

namespace andorra_drive {

constexpr double kMetresPerUnitNorth = 1.1113294444444444;
inline double MetresPerUnitEast(double y) { return kMetresPerUnitNorth * std::cos(y / 100000.0 * M_PI / 180.0); }

struct Fix {
  double x = 0, y = 0;  // map units
  double heading = 0;   // degrees clockwise from north
};

inline std::vector<Fix> Resample(const std::vector<std::pair<int32_t, int32_t>>& points, double stepMetres) {
  std::vector<Fix> out;
  double along = 0;
  for (size_t i = 1; i < points.size(); ++i) {
    const double ax = points[i - 1].first, ay = points[i - 1].second;
    const double bx = points[i].first, by = points[i].second;
    const double e = (bx - ax) * MetresPerUnitEast(ay), n = (by - ay) * kMetresPerUnitNorth;
    const double len = std::sqrt(e * e + n * n);
    if (len <= 0) continue;
    double heading = std::atan2(e, n) * 180.0 / M_PI;
    if (heading < 0) heading += 360.0;
    for (; along < len; along += stepMetres) {
      const double t = along / len;
      out.push_back(Fix{ax + t * (bx - ax), ay + t * (by - ay), heading});
    }
    along -= len;
  }
  return out;
}

// Metres from p to the segment a-b (map units); the nearest point of the
// segment into foot when given.
inline double SegmentMetres(const vec2d& p, const std::pair<int32_t, int32_t>& a, const std::pair<int32_t, int32_t>& b,
                            vec2d* foot = nullptr) {
  const double k = MetresPerUnitEast(p.y);
  const double ax = (a.first - p.x) * k, ay = (a.second - p.y) * kMetresPerUnitNorth;
  const double bx = (b.first - p.x) * k, by = (b.second - p.y) * kMetresPerUnitNorth;
  const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? -(ax * dx + ay * dy) / l2 : 0;
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  const double fx = ax + t * dx, fy = ay + t * dy;
  if (foot) *foot = vec2d(a.first + t * (b.first - a.first), a.second + t * (b.second - a.second));
  return std::sqrt(fx * fx + fy * fy);
}

// The nearest point of a polyline (map units) to p.
inline vec2d NearestOnLine(const vec2d& p, const std::vector<std::pair<int32_t, int32_t>>& line) {
  vec2d best = p, foot;
  double bestMetres = 1e300;
  for (size_t k = 0; k + 1 < line.size(); ++k) {
    const double d = SegmentMetres(p, line[k], line[k + 1], &foot);
    if (d < bestMetres) bestMetres = d, best = foot;
  }
  return best;
}

}  // namespace andorra_drive
