#include "SearchSys/inc/Common/WGS84Utils.h"

#include <cmath>

namespace {
const double kPi = 3.14159265358979323846;
int64 RoundShift28(int64 v) { return v >= 0 ? (v + (int64(1) << 27)) >> 28 : -((-v + (int64(1) << 27)) >> 28); }
int32 RoundHalfAway(double v) { return int32(v < 0 ? v - 0.5 : v + 0.5); }
}  // namespace

void CWGS84Utils::Init(double, double originY) {
  m_originY = originY;
  double lat = originY / 100000.0 * kPi / 180.0;
  m_fy = int64(std::llround(kMetresPerUnit * double(int64(1) << 28)));
  m_fx = int64(std::llround(kMetresPerUnit * std::cos(lat) * double(int64(1) << 28)));
}

vec2i CWGS84Utils::LocalToMetres(const vec2i& l) const {
  return vec2i(int32(RoundShift28(int64(l.x) * m_fx)), int32(RoundShift28(int64(l.y) * m_fy)));
}

vec2i CWGS84Utils::MetresToLocal(const vec2i& m) const {
  double one = double(int64(1) << 28);
  return vec2i(RoundHalfAway(double(m.x) * one / double(m_fx)), RoundHalfAway(double(m.y) * one / double(m_fy)));
}

int32 CWGS84Utils::Distance(const vec2i& a, const vec2i& b) const {
  // Local y grows southwards from the origin's latitude.
  double meanLat = (m_originY - (double(a.y) + double(b.y)) / 2.0) / 100000.0 * kPi / 180.0;
  double dx = (double(a.x) - double(b.x)) * kMetresPerUnit * std::cos(meanLat);
  double dy = (double(a.y) - double(b.y)) * kMetresPerUnit;
  return RoundHalfAway(std::sqrt(dx * dx + dy * dy));
}

int32 CWGS84Utils::ShapeLength(const vec2i* points, int32 count) const {
  if (!points || count < 2) return 0;
  double sum = 0;
  for (int32 i = 0; i + 1 < count; ++i) sum += Distance(points[i], points[i + 1]);
  return RoundHalfAway(sum);
}

double CWGS84Utils::Bearing(const vec2i& from, const vec2i& to) const {
  if (from == to) return 0.0;
  vec2i a = LocalToMetres(from), b = LocalToMetres(to);
  // Clockwise from north; local y grows southwards.
  double bearing = std::atan2(double(b.x) - double(a.x), double(a.y) - double(b.y)) * 180.0 / kPi;
  double negated = -bearing;
  if (negated <= -180.0) negated += 360.0;
  return negated;
}
