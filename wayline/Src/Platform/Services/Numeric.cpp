#include "Platform/Services/Numeric.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {
constexpr double kDegPerRad = 57.29577951;
constexpr double kAxisRatio = 0.99664719;
constexpr double kSemiMajor = 6378137.0;
constexpr double kSecondEccSq = 0.006739495399318507;
}  // namespace

void TQ7VincentyInverse(double lat1, double lon1, double lat2, double lon2, double& azimuth,
                        double& distance) {
  if (lat1 == lat2 && lon1 == lon2) {
    azimuth = 0;
    distance = 0;
    return;
  }
  const double phi1 = lat1 / kDegPerRad;
  const double phi2 = lat2 / kDegPerRad;
  const double L = lon2 / kDegPerRad - lon1 / kDegPerRad;

  const double tanU1 = kAxisRatio * std::tan(phi1);
  const double tanU2 = kAxisRatio * std::tan(phi2);
  const double cosU1 = 1.0 / std::sqrt(1.0 + tanU1 * tanU1);
  const double cosU2 = 1.0 / std::sqrt(1.0 + tanU2 * tanU2);
  const double sinU1 = tanU1 * cosU1;
  const double sinU2 = tanU2 * cosU2;

  const double sinL = std::sin(L);
  const double cosL = std::cos(L);
  const double t1 = cosU2 * sinL;
  const double t2 = cosU1 * sinU2 - sinU1 * cosU2 * cosL;
  const double sinSigma = std::sqrt(t1 * t1 + t2 * t2);
  const double cosSigma = sinU1 * sinU2 + cosU1 * cosU2 * cosL;
  const double sigma = std::atan2(sinSigma, cosSigma);
  const double sinAlpha = cosU1 * cosU2 * sinL / sinSigma;
  const double cos2Alpha = 1.0 - sinAlpha * sinAlpha;
  const double cos2SigmaM =
      cos2Alpha > 0 ? cosSigma - 2.0 * sinU1 * sinU2 / cos2Alpha : 2.0 * sinU1 * sinU2;

  const double u2 = cos2Alpha * kSecondEccSq;
  const double root = std::sqrt(1.0 + u2);
  const double k1 = (root - 1.0) / (root + 1.0);
  const double A = (1.0 + k1 * k1 / 4.0) / (1.0 - k1);
  const double B = k1 * (1.0 - 3.0 * k1 * k1 / 8.0);
  const double deltaSigma =
      B * sinSigma *
      (cos2SigmaM + B / 4.0 *
                        (cosSigma * (2.0 * cos2SigmaM * cos2SigmaM - 1.0) -
                         B / 6.0 * cos2SigmaM * (4.0 * sinSigma * sinSigma - 3.0) *
                             (4.0 * cos2SigmaM * cos2SigmaM - 3.0)));
  double d = kSemiMajor * kAxisRatio * A * (sigma - deltaSigma);
  if (std::fabs(d) < 0.00000001) d = 0;
  distance = d;
  azimuth = std::atan2(t1, t2) * 180.0 / M_PI;
}

int32 TQ7RandomInRange(int32 low, int32 high) {
  double product = double(high - low) * double(lrand48()) / 2147483647.0;
  return low + static_cast<int32>(product);
}

int32 TQ7Log2Int(int32 x) {
  // ln of 0 or of a negative value has no integer logarithm.
  if (x < 1) return 0;
  return static_cast<int32>(static_cast<float>(std::log(double(x)) / std::log(2.0)));
}

float TQ7Log2Float(float x) { return static_cast<float>(std::log(double(x)) / std::log(2.0)); }

uint32 TQ7NextPowerOfTwo(uint32 x) {
  if (x == 0 || x > 0x80000000u) return 0;
  uint32 v = x - 1;
  v |= v >> 1;
  v |= v >> 2;
  v |= v >> 4;
  v |= v >> 8;
  v |= v >> 16;
  return v + 1;
}

float FastInvSqrt(float x) {
  uint32 bits;
  std::memcpy(&bits, &x, sizeof bits);
  bits = 0x5F3759DFu - (bits >> 1);
  float y;
  std::memcpy(&y, &bits, sizeof y);
  y = y * (1.5f - 0.5f * x * y * y);
  y = y * (1.5f - 0.5f * x * y * y);
  return y;
}

void TQ7SwapElementBytes(uint8* data, int32 length, uint32 elementSize) {
  if (!data || elementSize < 2 || length < 1) return;
  const uint32 count = uint32(length) / elementSize;
  for (uint32 e = 0; e < count; ++e) {
    uint8* lo = data + e * elementSize;
    uint8* hi = lo + elementSize - 1;
    while (lo < hi) {
      uint8 t = *lo;
      *lo++ = *hi;
      *hi-- = t;
    }
  }
}

bool TQ7IsIdentityMatrix(const float m[16]) {
  for (int i = 0; i < 16; ++i) {
    float expected = (i % 5 == 0) ? 1.0f : 0.0f;
    if (std::fabs(m[i] - expected) > 0.00001f) return false;
  }
  return true;
}

bool TQ7GetPixelFormatBytes(int32 format, uint32& bytes) {
  switch (format) {
    case 0x1080:
    case 0x3080:
      bytes = 1;
      return true;
    case 0x1100:
    case 0x3100:
    case 0x4100:
    case 0x4101:
      bytes = 2;
      return true;
    case 0x3180:
    case 0x3181:
      bytes = 3;
      return true;
    case 0x4200:
      bytes = 4;
      return true;
    default:
      return false;
  }
}
