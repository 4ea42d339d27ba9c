/*
 * Computes the datum shift in metres from polynomials and sines around 105 degrees east and 35
 * degrees north, then scales it to degrees for the given latitude. wgtochina_lb_static runs the
 * whole chain and creates the state block on first use. The block holds a generator seed and a
 * call count, and neither affects the converted coordinates.
 */
#include "Engine/Gps/NationalDatum.h"

#include <cmath>
#include <cstdlib>

namespace {

const double kPi = 3.14159265358979324;
const double kA = 6378245.0;                // Krasovsky 1940 semi-major axis
const double kEE = 0.00669342162296594323;  // its first eccentricity squared

struct TDatumState {
  uint32_t seed;
  uint32_t calls;
};

}  // namespace

extern "C" {

// Calling again with a block in place succeeds and keeps the old seed. A seed of 0 is stored as 1.
int32_t IniCasm(uintptr_t* state, uint32_t seed) {
  if (!state) return kDatumNoState;
  if (*state) return kDatumOk;
  TDatumState* s = static_cast<TDatumState*>(std::malloc(sizeof(TDatumState)));
  if (!s) return kDatumNoState;
  s->seed = seed ? seed : 1u;
  s->calls = 0;
  *state = reinterpret_cast<uintptr_t>(s);
  return kDatumOk;
}

double random_yj(uintptr_t* state) {
  if (!state || !*state) return 0.0;
  TDatumState* s = reinterpret_cast<TDatumState*>(*state);
  s->seed = s->seed * 1103515245u + 12345u;
  // Drops the low 8 bits, which repeat with short periods in a generator modulo 2^32. Dividing by
  // 0xFFFFFF makes 1.0 itself reachable.
  return double((s->seed >> 8) & 0xFFFFFF) / double(0xFFFFFF);
}

double yj_sin2(double x) {
  double s = std::sin(x);
  return s * s;
}

double Transform_yj5(double x, double y) {
  double r = -100.0 + 2.0 * x + 3.0 * y + 0.2 * y * y + 0.1 * x * y + 0.2 * std::sqrt(std::fabs(x));
  r += (20.0 * std::sin(6.0 * x * kPi) + 20.0 * std::sin(2.0 * x * kPi)) * 2.0 / 3.0;
  r += (20.0 * std::sin(y * kPi) + 40.0 * std::sin(y / 3.0 * kPi)) * 2.0 / 3.0;
  r += (160.0 * std::sin(y / 12.0 * kPi) + 320.0 * std::sin(y * kPi / 30.0)) * 2.0 / 3.0;
  return r;
}

double Transform_jy5(double x, double y) {
  double r = 300.0 + x + 2.0 * y + 0.1 * x * x + 0.1 * x * y + 0.1 * std::sqrt(std::fabs(x));
  r += (20.0 * std::sin(6.0 * x * kPi) + 20.0 * std::sin(2.0 * x * kPi)) * 2.0 / 3.0;
  r += (20.0 * std::sin(x * kPi) + 40.0 * std::sin(x / 3.0 * kPi)) * 2.0 / 3.0;
  r += (150.0 * std::sin(x / 12.0 * kPi) + 300.0 * std::sin(x / 30.0 * kPi)) * 2.0 / 3.0;
  return r;
}

// Inverts the length of a degree along the meridian, using the ellipsoid's radius of curvature
// there; at the equator a degree is about 110.6 km.
double Transform_yjy5(double latitude) {
  double magic = 1.0 - kEE * yj_sin2(latitude / 180.0 * kPi);
  double sqrtMagic = std::sqrt(magic);
  return 180.0 / ((kA * (1.0 - kEE)) / (magic * sqrtMagic) * kPi);
}

// The circle of latitude shrinks with the cosine, so the same metres give more degrees further
// north.
double Transform_jyj5(double latitude) {
  double rad = latitude / 180.0 * kPi;
  double sqrtMagic = std::sqrt(1.0 - kEE * yj_sin2(rad));
  return 180.0 / (kA / sqrtMagic * std::cos(rad) * kPi);
}

int32_t wgtochina_lb_static(uintptr_t* state, uint32_t longitude, uint32_t latitude, int32_t /*altitude*/,
                            int32_t /*gpsWeek*/, uint32_t /*timeOfWeekMs*/, uint32_t* outLongitude,
                            uint32_t* outLatitude) {
  if (!state || !outLongitude || !outLatitude) return kDatumNoState;
  if (!*state && IniCasm(state, longitude ^ latitude) != kDatumOk) return kDatumNoState;
  reinterpret_cast<TDatumState*>(*state)->calls++;
  double lon = longitude / kDatumUnitsPerDegree;
  double lat = latitude / kDatumUnitsPerDegree;
  // Refused positions leave the outputs unwritten, so the caller must check the status before
  // using them.
  if (lon < 72.004 || lon > 137.8347 || lat < 0.8293 || lat > 55.8271) return kDatumOutside;
  // Both shifts are taken from the unshifted position. At exactly 105, 35 all sine terms vanish,
  // leaving -100 m in latitude and 300 m in longitude.
  double dLat = Transform_yj5(lon - 105.0, lat - 35.0) * Transform_yjy5(lat);
  double dLon = Transform_jy5(lon - 105.0, lat - 35.0) * Transform_jyj5(lat);
  *outLongitude = uint32_t(std::llround((lon + dLon) * kDatumUnitsPerDegree));
  *outLatitude = uint32_t(std::llround((lat + dLat) * kDatumUnitsPerDegree));
  return kDatumOk;
}
}
