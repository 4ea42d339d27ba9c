/*
 * Measures distances and builds rectangles on map coordinates in 1e-5 degree, shrinking x by the
 * cosine of the latitude. The distance methods work with integer factors and a cosine held to
 * 30..60 degrees, and leave the stored scales alone. The rectangle uses the double scales in the
 * object and replaces the x scale on each call.
 */
#include "Engine/QTMap/WGS84Transf.h"

#include <cmath>

namespace {
// Latitude in degrees held to 30..60 in magnitude (-30 for 0).
float Clamp(float phi) {
  if (std::fabs(phi) < 30.0f) phi = phi > 0.0f ? 30.0f : -30.0f;
  if (std::fabs(phi) > 60.0f) phi = phi > 0.0f ? 60.0f : -60.0f;
  return phi;
}
float ClampedCos(float phi) { return std::cos(Clamp(phi) * float(M_PI) / 180.0f); }
int64 RoundAway(double v) { return int64(v < 0 ? v - 0.5 : v + 0.5); }
// Fixed-point product with 29 fraction bits; the 64-bit cast comes first because the product
// overflows 32 bits.
int64 Scaled(int32 v, int64 f) { return (int64(v) * f + CWGS84Transf::kRound) >> 29; }
}  // namespace

bool CWGS84Transf::SetMapParams(float x, float y) {
  m_mapX = int32(RoundAway(float(x * 100000.0f)));
  m_mapY = int32(RoundAway(float(y * 100000.0f)));
  return true;
}

double CWGS84Transf::ComputeScale(float y0, float y1) {
  // Mean latitude in radians, capped near 60 degrees but, unlike Clamp, with no lower limit: 0
  // gives 1, not 0.866.
  double phi = std::fabs(double(y0) + double(y1)) / 2.0 / 100000.0 * M_PI / 180.0;
  if (phi > 1.0471975803375244) phi = 1.0471975803375244;
  return std::cos(phi);
}

void CWGS84Transf::SetScale(const double& c) {
  m_xScale = m_yScale * c;
  // Must follow each change of m_xScale, since GetRectAroundPoint scales with one and returns with
  // the other.
  m_xInv = 1.0 / m_xScale;
}

bool CWGS84Transf::UpdateScale(float y0, float y1) {
  double c = ComputeScale(y0, y1);
  SetScale(c);
  return true;
}

double CWGS84Transf::GetSquaredDistance(int32 x1, int32 y1, int32 x2, int32 y2) const {
  float phi = float(y1 + y2) * 0.5f * 1e-5f;
  int64 fy = m_yFactor;
  int64 fx = RoundAway(double(ClampedCos(phi)) * double(m_yFactor));
  int64 dx = Scaled(x2, fx) - Scaled(x1, fx);
  int64 dy = Scaled(y2, fy) - Scaled(y1, fy);
  return double(dx * dx + dy * dy);
}

int32 CWGS84Transf::GetDistance(int32 x1, int32 y1, int32 x2, int32 y2) const {
  return int32(std::sqrt(GetSquaredDistance(x1, y1, x2, y2)));
}

void CWGS84Transf::GetFactorsForLatitude(int32 y, int64& fx, int64& fy) {
  fy = kStaticFactor;
  fx = RoundAway(double(ClampedCos(float(y) * 1e-5f)) * double(kStaticFactor));
}

int32 CWGS84Transf::GetDistanceWithFactors(int32 x1, int32 y1, int32 x2, int32 y2, const int64& fx,
                                           const int64& fy) {
  int64 dx = Scaled(x2, fx) - Scaled(x1, fx);
  int64 dy = Scaled(y2, fy) - Scaled(y1, fy);
  // Shifting the squared sum by 2 halves the length: dx 6 and dy 8 give 100, then 25, so 5.
  return int32(std::sqrt(double((dx * dx + dy * dy) >> 2)));
}

int32 CWGS84Transf::GetDistanceStatic(int32 x1, int32 y1, int32 x2, int32 y2) {
  float phi = float(y1 + y2) * 0.5f * 1e-5f;
  int64 fx = RoundAway(double(ClampedCos(phi)) * double(kStaticFactor)), fy = kStaticFactor;
  return GetDistanceWithFactors(x1, y1, x2, y2, fx, fy);
}

float CWGS84Transf::GetClampedCos(int32 y) { return ClampedCos(float(y) / 100000.0f); }

void CWGS84Transf::GetRectAroundPoint(recti& out, int32 x, int32 y, int32 w, int32 h) {
  UpdateScale(float(y), float(y));
  // w and h are half extents in scaled units, so they are applied before converting back.
  int64 xm = RoundAway(double(x) * m_xScale), ym = RoundAway(double(y) * m_yScale);
  int32 ax = int32(RoundAway(double(xm - w) * m_xInv)), ay = int32(RoundAway(double(ym - h) * m_yInv));
  int32 bx = int32(RoundAway(double(xm + w) * m_xInv)), by = int32(RoundAway(double(ym + h) * m_yInv));
  out = recti(ax, ay, bx, by, true);
}
