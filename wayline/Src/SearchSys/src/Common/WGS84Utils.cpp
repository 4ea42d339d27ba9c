/*
 * Converts between map units (degrees times 100000) and a flat metric plane, and measures
 * distances and angles on that plane, on a sphere and on the ellipsoid. Init derives the scale,
 * the origin and the 28-bit fixed-point factors that the instance conversions and flat
 * measurements depend on, so it has to succeed first. The conversions use one stored reference
 * cosine for the whole map, whereas the flat measurements take a new cosine at the middle latitude
 * of each pair of points. When an origin is set, the flat, angle and Andoyer calculations first
 * turn map-relative coordinates, whose y grows southwards, into absolute ones; the sphere and
 * geodesic distances expect absolute coordinates.
 */
#include "SearchSys/inc/Common/WGS84Utils.h"

#include <cmath>

#include "Engine/MapRes/MapBaseValues.h"
#include "Platform/Services/Numeric.h"
#include "Platform/Logger.h"

namespace {
const double kPi = 3.141592653589793;
const double kSphereRadius = 6370693.485653059;
const double kFlattening = 0.0033528106647474805;

// Half away from zero, truncated, saturated at the int32 limits.
int32 Round32(double v) {
  double r = v > 0 ? v + 0.5 : v - 0.5;
  // The negated comparison also catches NaN, which becomes 0, while large values saturate.
  if (!(r < 2147483647.0)) return r != r ? 0 : TQ7INT_MAX;
  if (r <= -2147483648.0) return int32(-2147483647 - 1);
  return int32(r);
}

// (v x k + 2^27) >> 28, low 32 bits.
int32 Fixed(int32 v, int32 k) { return int32(uint32(uint64((int64(v) * int64(k) + (int64(1) << 27)) >> 28))); }

void LogDivideByZero() {
  tq7PLogRecord::Begin(TQ7_LOG_ERROR, __PRETTY_FUNCTION__, __FILE__, __LINE__, "E")
      .Write("GetApproxDistMFromWGS84D(): Divide by 0!");
}
}  // namespace

bool CWGS84Utils::Init(const CMapBaseValues* base) {
  // Without map values there is no origin and the cosine is 1, so x and y share the same factor.
  if (!base) {
    m_originX = m_originY = 0;
    m_metresPerDegree = 222516.0;
    m_scale = 1.0;
    m_fixedOne = 268435456.0;
    m_k = 597311839.27296;
    m_fixedHalf = 134217728.0;
    m_cos = 1.0;
    m_kx = 597311839;
    return true;
  }
  return Init(base->GetOriginLongitude(), base->GetOriginLatitude(), base->GetMapScale(), base->MAP_RECT[1],
              base->MAP_RECT[3]);
}

bool CWGS84Utils::Init(double originLongitude, double originLatitude, double scale, int32 rectTop,
                       int32 rectBottom) {
  m_metresPerDegree = kMetresPerDegree / scale;
  m_scale = scale;
  m_originX = originLongitude * 100000.0;
  m_originY = originLatitude * 100000.0;
  m_fixedOne = 268435456.0;
  m_k = m_metresPerDegree / 100000.0 * 268435456.0;
  // The factor has to fit an int32, because Round32 would otherwise saturate it and every
  // conversion would be wrong without notice. The negated test also rejects NaN. Scale, origin and
  // m_k are already overwritten by then, so another Init has to succeed before the object is used.
  if (!(m_k >= -2147483648.0 && m_k < 2147483648.0)) {
    tq7PLogRecord::Begin(TQ7_LOG_WARNING, __PRETTY_FUNCTION__, __FILE__, __LINE__, "E")
        .Write("Init(): Possible overflow!");
    return false;
  }
  m_fixedHalf = 134217728.0;
  const uint32 h = uint32(rectBottom) - uint32(rectTop);
  // The reference latitude is the middle of the map: half of h / 100000 degrees below the origin.
  // An origin at 55 degrees and a height of 1000000 units give 50.
  double phi = originLatitude - double(h) / 200000.0;
  // The magnitude is held between 30 and 60 degrees, which keeps the cosine between 0.5 and about
  // 0.87. The sign given to 0 does not matter, as the cosine is even.
  if (std::fabs(phi) < 30) phi = phi > 0 ? 30 : -30;
  if (std::fabs(phi) > 60) phi = phi > 0 ? 60 : -60;
  m_cos = std::cos(phi * kPi / 180.0);
  m_kx = Round32(m_cos * m_k);
  return true;
}

int32 CWGS84Utils::GetFactorY() const { return Round32(m_k); }

// m_kx is derived from the cosine and m_k, so both are set together: the integer conversion reads
// m_kx, the floating-point one m_cos. Init sets both again, so a cosine set here has to come after
// it.
void CWGS84Utils::SetReferenceCosine(double c) {
  m_cos = c;
  m_kx = Round32(c * m_k);
}

void CWGS84Utils::FlatDelta(int32 x1, int32 y1, int32 x2, int32 y2, int32& dx, int32& dy) const {
  if (HasOrigin()) {
    const int32 ox = Round32(m_originX), oy = Round32(m_originY);
    x1 = int32(uint32(x1) + uint32(ox));
    x2 = int32(uint32(x2) + uint32(ox));
    // The y axis is flipped here, and the unsigned arithmetic lets sums wrap without signed
    // overflow.
    y1 = int32(uint32(oy) - uint32(y1));
    y2 = int32(uint32(oy) - uint32(y2));
  }
  const int32 ym = y1 + int32((int64(y2) - int64(y1)) / 2);
  // 18000000 is 180 degrees in map units, so a middle latitude of 6000000 is 60 degrees and halves
  // the x factor.
  const int32 k = Round32(std::cos(double(ym) * kPi / 18000000.0) * m_k);
  const int32 ky = Round32(m_k);
  // Fixed keeps only the low 32 bits, yet the unsigned difference is still right if a single end
  // wrapped, as long as the difference itself fits an int32.
  dx = int32(uint32(Fixed(x2, k)) - uint32(Fixed(x1, k)));
  dy = int32(uint32(Fixed(y2, ky)) - uint32(Fixed(y1, ky)));
}

double CWGS84Utils::GetFlatDistMD(int32 x1, int32 y1, int32 x2, int32 y2) const {
  return double(GetFlatDistM(x1, y1, x2, y2));
}

int32 CWGS84Utils::GetFlatDistM(int32 x1, int32 y1, int32 x2, int32 y2) const {
  int32 dx, dy;
  FlatDelta(x1, y1, x2, y2, dx, dy);
  const double d = std::sqrt(double(dx) * double(dx) + double(dy) * double(dy));
  // Init divided the metres per degree by the scale; multiplying by it here returns to real
  // metres.
  return Round32(d * m_scale);
}

// Each segment is already rounded to whole metres before it is added, so the sum can differ
// slightly from the rounded length of the whole line.
int32 CWGS84Utils::GetPolylineLengthM(const vec2i* points, int32 count) const {
  if (!points || count < 2) return 0;
  double sum = 0;
  for (int32 i = 0; i + 1 < count; ++i)
    sum += GetFlatDistMD(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y);
  return Round32(sum);
}

static const double kRadiansPerDegree = 0.017453292519943295;

// Holds the sine and cosine of one end, so that many points can be measured against it without
// computing them again. The longitude stays in degrees because GetSphereDistM converts only the
// difference.
CWGS84Utils::TSpherePoint CWGS84Utils::SpherePoint(const vec2i& p) {
  TSpherePoint s;
  const double latitude = p.y / 100000.0 * kRadiansPerDegree;
  s.longitude = p.x / 100000.0;
  s.sinLatitude = std::sin(latitude);
  s.cosLatitude = std::cos(latitude);
  return s;
}

double CWGS84Utils::GetSphereDistM(const vec2i& a, const vec2i& b) { return GetSphereDistM(a, SpherePoint(b)); }

double CWGS84Utils::GetSphereDistM(const vec2i& a, const TSpherePoint& b) {
  const double r = kRadiansPerDegree;
  const double p1 = a.y / 100000.0 * r;
  const double dl = (a.x / 100000.0 - b.longitude) * r;
  double c = std::sin(p1) * b.sinLatitude + std::cos(p1) * b.cosLatitude * std::cos(dl);
  // Rounding can push the sum of nearly equal points past 1.
  if (c > 1) c = 1;
  // Outside -1 to 1 std::acos would return NaN.
  if (c < -1) c = -1;
  return std::acos(c) * kSphereRadius;
}

// The distance is cut to whole metres, not rounded, and the azimuth is discarded.
int32 CWGS84Utils::GetGeodesicDistM(const vec2i& a, const vec2i& b) const {
  double azimuth = 0, distance = 0;
  TQ7VincentyInverse(a.y / 100000.0, a.x / 100000.0, b.y / 100000.0, b.x / 100000.0, azimuth, distance);
  return int32(distance);
}

// The x factor comes from the reference cosine, not from the point's own latitude, so all points
// share one plane and can be compared with each other.
void CWGS84Utils::MapUnitsToMetres(vec2i& out, int32 x, int32 y) const {
  out = vec2i(Fixed(x, m_kx), Fixed(y, Round32(m_k)));
}

void CWGS84Utils::MapUnitsToMetres(vec2d& out, double x, double y) const {
  out = vec2d(x * m_metresPerDegree * m_cos * 0.00001, y * m_metresPerDegree * 0.00001);
}

// This is the inverse of MapUnitsToMetres, so both directions must use the same reference cosine;
// it is a divisor here and must not be 0.
void CWGS84Utils::MetresToMapUnits(vec2i& out, int32 x, int32 y) const {
  const double u = m_metresPerDegree / 100000.0;
  out = vec2i(Round32(double(x) / u / m_cos), Round32(double(y) / u));
}

void CWGS84Utils::MetresToMapUnits(vec2d& out, double x, double y) const {
  const double u = m_metresPerDegree * 0.00001;
  out = vec2d(x / u / m_cos, y / u);
}

// Mode 1 takes the azimuth on the ellipsoid, any other mode the direction on the flat plane. Both
// are clockwise from north and are negated on return, so due east gives -90.
double CWGS84Utils::GetAngleDeg(int32 x1, int32 y1, int32 x2, int32 y2, int32 mode) const {
  double alpha = 0;
  if (mode == 1) {
    double lon1 = x1 / 100000.0, lat1 = y1 / 100000.0, lon2 = x2 / 100000.0, lat2 = y2 / 100000.0;
    if (HasOrigin()) {
      lon1 = (x1 + m_originX) / 100000.0;
      lat1 = (m_originY - y1) / 100000.0;
      lon2 = (x2 + m_originX) / 100000.0;
      lat2 = (m_originY - y2) / 100000.0;
    }
    double distance = 0;
    TQ7VincentyInverse(lat1, lon1, lat2, lon2, alpha, distance);
  } else {
    int32 dx, dy;
    FlatDelta(x1, y1, x2, y2, dx, dy);
    // Directions along an axis are set directly, and two points that coincide on the plane get 0.
    if (dx != 0 && dy != 0)
      alpha = std::atan2(double(dx), double(dy)) / kPi * 180.0;
    else if (dx == 0)
      alpha = dy > 0 ? 0 : dy < 0 ? 180 : 0;
    else
      alpha = dx > 0 ? 90 : -90;
  }
  return -alpha;
}

double CWGS84Utils::Andoyer(double lon1, double lat1, double lon2, double lat2) const {
  if (HasOrigin()) {
    lon1 = m_originX + lon1;
    lon2 = m_originX + lon2;
    lat1 = m_originY - lat1;
    lat2 = m_originY - lat2;
  }
  const double r = 0.01745329252;
  lon1 = lon1 / 100000.0 * r;
  lon2 = lon2 / 100000.0 * r;
  lat1 = lat1 / 100000.0 * r;
  lat2 = lat2 / 100000.0 * r;
  const double g = (lat1 - lat2) / 2, l = (lon2 - lon1) / 2, f = (lat1 + lat2) / 2;
  const double sg = std::sin(g), cg = std::cos(g), sl = std::sin(l), cl = std::cos(l), sf = std::sin(f),
               cf = std::cos(f);
  // s and c are the squared sine and cosine of half the angle between the points, and w is that
  // half angle. The last line corrects the spherical length for the flattening and turns
  // kilometres into metres.
  const double s = sg * sg * cl * cl + cf * cf * sl * sl;
  const double c = cg * cg * cl * cl + sf * sf * sl * sl;
  const double w = std::atan2(std::sqrt(s), std::sqrt(c));
  if (w == 0 || s == 0 || c == 0) {
    // Coincident (or numerically coincident) points: the divisors vanish.
    LogDivideByZero();
    return 0;
  }
  const double rr = std::sqrt(s * c) / w;
  const double h1 = (3 * rr - 1) / (2 * c), h2 = (3 * rr + 1) / (2 * s);
  const double d = 2 * w * 6378.137;
  return d * (1 + kFlattening * h1 * sf * sf * cg * cg - kFlattening * h2 * cf * cf * sg * sg) * 1000;
}

double CWGS84Utils::GetApproxDistMFromWGS84D(const vec2i& a, const vec2i& b) const {
  // Equal points are answered here, so that they do not reach the error log in Andoyer.
  if (a.x == b.x && a.y == b.y) return 0;
  return Andoyer(a.x, a.y, b.x, b.y);
}

double CWGS84Utils::GetApproxDistMFromWGS84D(const vec2d& a, const vec2d& b) const {
  if (a.x == b.x && a.y == b.y) return 0;
  return Andoyer(a.x, a.y, b.x, b.y);
}
