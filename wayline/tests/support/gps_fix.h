// A receiver fix as tests write it down, field by field, and the position
// object a position source hands the engine for it.
#pragma once
#include <vector>

#include "Engine/ApiImpl/PositionValues.h"
#include "Platform/TQ7Time.h"

namespace wayline_test {

struct GpsSatellite {
  int32 number = 0;
  int32 signal = 0;
  int32 elevation = 0;
  int32 azimuth = 0;
  bool valid = false;  // used in the fix
};

struct GpsFix {
  double latitude = 0.0, longitude = 0.0;
  float altitude = 0.0f;
  bool hasHeading = false;
  float heading = 0.0f;
  bool hasSpeed = false;
  float speed = 0.0f;    // m/s
  int64 fixTime = 0;     // microseconds since 1970, satellite time
  int64 deviceTime = 0;  // microseconds since 1970, device clock
  bool timeValid = false;
  int32 satellites = 0;
  // Without a status or an accuracy the position's accuracy is unknown.
  bool hasPositionStatus = false;
  bool hasAccuracy = false;
  float accuracy = -1.0f;
  float secondAccuracy = -1.0f;
  bool validFix = false;
  int32 sourceKind = 0;  // the position's method: 4 and 5 are network kinds
  std::vector<GpsSatellite> satelliteList;
};

// A valid fix of eight satellites within 5 m, moving at a speed (m/s) on a
// heading (degrees), taken at a time (microseconds since 1970).
inline GpsFix MovingFix(double latitude, double longitude, float speed, float heading, int64 time) {
  GpsFix l;
  l.latitude = latitude;
  l.longitude = longitude;
  l.hasSpeed = l.hasHeading = true;
  l.speed = speed;
  l.heading = heading;
  l.fixTime = l.deviceTime = time;
  l.timeValid = l.hasPositionStatus = l.hasAccuracy = l.validFix = true;
  l.satellites = 8;
  l.accuracy = 5.0f;
  return l;
}

inline void FillPosition(const GpsFix& f, tq7ApiImpl::TPositionImpl& p) {
  p.Coordinates().GetCoordinates().Set(f.latitude, f.longitude, f.altitude);
  const bool known = f.hasPositionStatus && f.hasAccuracy;
  p.Coordinates().SetHorizontalAccuracy(known ? double(f.accuracy) : -1.0);
  p.Coordinates().SetVerticalAccuracy(known ? double(f.secondAccuracy) : -1.0);
  p.SetHasCourse(f.hasHeading);
  p.SetCourse(f.heading);
  p.SetHasSpeed(f.hasSpeed);
  p.SetSpeed(f.speed);
  p.SetSourceTime(tq7PTime(f.timeValid ? f.fixTime : 0));
  p.SetTime(tq7PTime(f.deviceTime));
  p.SetSatelliteCount(f.satellites);
  p.SetValid(f.validFix);
  p.SetMethod(f.sourceKind);
  p.Satellites().Clear();
  for (const GpsSatellite& s : f.satelliteList) {
    tq7ApiImpl::TSatelliteInfoImpl info;
    info.id = s.number;
    info.signal = s.signal;
    info.elevation = s.elevation;
    info.azimuth = s.azimuth;
    info.usedInFix = s.valid;
    p.Satellites().Add(info);
  }
}

inline tq7ApiImpl::TPositionImpl ToPosition(const GpsFix& f) {
  tq7ApiImpl::TPositionImpl p;
  FillPosition(f, p);
  return p;
}

}  // namespace wayline_test
