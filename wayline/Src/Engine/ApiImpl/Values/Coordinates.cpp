/*
 * Holds positions in degrees, compares them, measures distance and direction between them and
 * streams them as scaled 32-bit integers. The reading and writing methods are pairs that must keep
 * the same order: latitude, longitude, altitude, then for qualified coordinates the vertical and
 * the horizontal accuracy as plain doubles.
 */
#include "Engine/ApiImpl/Values/Coordinates.h"

#include <cmath>

#include "Platform/Services/Numeric.h"
#include "Platform/Streams/Stream.h"

namespace tq7ApiImpl {

// Rounds to the nearest ten-millionth, halves away from zero: 1.23456789 becomes 12345678.9, then
// 12345679. A longitude of 180 gives 1800000000 and fits; values beyond about 214.7 saturate.
int32 ScaleCoordinate(double value) {
  double v = value * 1e7;
  v = v > 0 ? v + 0.5 : v - 0.5;
  // NaN and out-of-range values must be caught before the cast, whose result would be undefined
  // for them.
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return int32(-2147483647 - 1);
  return int32(v);
}

// ---------------------------------------------------------------------------
// Plain coordinates

void TCoordinates::Assign(const tq7Api::ICoordinates& other) {
  m_lat = other.GetLatitude();
  m_lon = other.GetLongitude();
  m_alt = other.GetAltitude();
}

// The margin of a millionth of a degree admits 90 and 180 themselves with some rounding noise. NaN
// fails the comparisons and is invalid.
bool TCoordinates::IsValid() const {
  return m_lat > -90.000001 && m_lat < 90.000001 && m_lon > -180.000001 && m_lon < 180.000001;
}

bool TCoordinates::IsEqual(const tq7Api::ICoordinates& other) const {
  // An invalid position equals nothing, not even itself.
  if (!IsValid() || !other.IsValid()) return false;
  auto near = [](double own, double v) { return v >= own - 1e-6 && v <= own + 1e-6; };
  return near(m_lat, other.GetLatitude()) && near(m_lon, other.GetLongitude()) && near(m_alt, other.GetAltitude());
}

// Altitudes play no part; the azimuth the routine also yields is dropped.
double TCoordinates::DistanceTo(const tq7Api::ICoordinates& other) const {
  double azimuth = 0, distance = 0;
  TQ7VincentyInverse(GetLatitude(), GetLongitude(), other.GetLatitude(), other.GetLongitude(), azimuth, distance);
  return distance;
}

double TCoordinates::AzimuthTo(const tq7Api::ICoordinates& other) const {
  const double lat1 = GetLatitude(), lon1 = GetLongitude();
  const double lat2 = other.GetLatitude(), lon2 = other.GetLongitude();
  // Compared on a grid of 1/100 arc second.
  // (Values beyond the int32 range, such as invalid coordinates, saturate.)
  auto grid = [](double degrees) {
    const double v = degrees * 360000 + 0.5;
    // Written as a negation so that NaN lands here too and never reaches the cast.
    if (!(v > -2147483648.0)) return int32(-2147483647 - 1);
    if (v >= 2147483647.0) return int32(2147483647);
    return int32(v);
  };
  const int32 gLat1 = grid(lat1), gLon1 = grid(lon1), gLat2 = grid(lat2), gLon2 = grid(lon2);
  // Also takes coinciding points, for which sin(c) below would be 0; they give 0.
  if (gLon1 == gLon2) return gLat1 > gLat2 ? 180.0 : 0.0;
  const double toRad = 0.017453292519943295;
  const double p1 = lat1 * toRad, p2 = lat2 * toRad, dlon = (lon2 - lon1) * toRad;
  const double c = std::acos(std::sin(p2) * std::sin(p1) + std::cos(p2) * std::cos(p1) * std::cos(dlon));
  // Rounding can put the ratio a hair outside the arc sine's domain (two
  // points on the equator due east or west of each other).
  double ratio = std::cos(p2) * std::sin(dlon) / std::sin(c);
  if (ratio > 1.0) ratio = 1.0;
  if (ratio < -1.0) ratio = -1.0;
  const double a = std::asin(ratio) * 57.29577951308232;
  // The arc sine gives -90 to 90 and can't tell north from south. For a target to the south, 30
  // becomes 150 and -30 becomes 210; otherwise an eastern 30 stays and a western -30 becomes 330.
  if (gLat2 < gLat1) return 180.0 - a;
  return gLon2 > gLon1 ? a : a + 360.0;
}

// Returns 0 at the first failed write; the values written before it remain in the stream.
int TCoordinates::Write(tq7PStream& stream, const tq7Api::ICoordinates& c) {
  if (!stream.WriteInt32(ScaleCoordinate(c.GetLatitude()))) return 0;
  if (!stream.WriteInt32(ScaleCoordinate(c.GetLongitude()))) return 0;
  return int(stream.WriteInt32(ScaleCoordinate(c.GetAltitude())));
}

// Each value is set as soon as it is read, so a failure midway leaves c partly changed.
int TCoordinates::Read(tq7PStream& stream, tq7Api::ICoordinates& c) {
  int32 v = 0;
  if (!stream.ReadInt32(&v)) return 0;
  c.SetLatitude(UnscaleCoordinate(v));
  if (!stream.ReadInt32(&v)) return 0;
  c.SetLongitude(UnscaleCoordinate(v));
  if (!stream.ReadInt32(&v)) return 0;
  c.SetAltitude(UnscaleCoordinate(v));
  return 1;
}

int TCoordinates::Deserialize(tq7PStream& stream) { return Read(stream, *this); }
int TCoordinates::Serialize(tq7PStream& stream) const { return Write(stream, *this); }

// ---------------------------------------------------------------------------
// Coordinates with accuracies

void TQualifiedCoordinates::Assign(const tq7Api::IQualifiedCoordinates& other) {
  m_coordinates.Assign(other.GetCoordinates());
  m_vAcc = other.GetVerticalAccuracy();
  m_hAcc = other.GetHorizontalAccuracy();
}

// A failure here can likewise leave new coordinates beside old accuracies.
int TQualifiedCoordinates::Deserialize(tq7PStream& stream) {
  if (!m_coordinates.Deserialize(stream)) return 0;
  if (!stream.ReadDouble(&m_vAcc)) return 0;
  return stream.ReadDouble(&m_hAcc) ? 1 : 0;
}

int TQualifiedCoordinates::Serialize(tq7PStream& stream) const {
  if (!m_coordinates.Serialize(stream)) return 0;
  if (!stream.WriteDouble(m_vAcc)) return 0;
  return int(stream.WriteDouble(m_hAcc));
}

}  // namespace tq7ApiImpl
