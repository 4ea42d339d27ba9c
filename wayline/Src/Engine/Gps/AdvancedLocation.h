// The location record that flows from the sensor system through the
// navigation system into guidance and into the NMEA writer.
#pragma once
#include <cstring>

#include "Platform/TQ7Types.h"

namespace TQ7 {

enum : int32 {
  kLocationSatellite = 0,
  kLocationNetworkCellId = 1,
  kLocationNetworkWifi = 2,
  kLocationEmulator = 3,
  kLocationTurn = 4,
};

// The leading fields of a location.
struct TGpsPosition {
  double latitude = 2147483647.0;   // degrees
  double longitude = 2147483647.0;  // degrees
  float altitude = 2147483648.0f;   // metres
  int64 deviceTime = 0;             // device clock, microseconds since 1970
  int64 fixTime = 0;                // satellite time of the fix, same unit
};

struct TAdvancedLocation : TGpsPosition {
  enum { kSatellites = 32 };
  int32 satellites = 0;   // in use
  float speed = 0.0f;     // m/s, 0..255
  uint8 speedValid = 0;
  uint8 headingValid = 0;
  int32 locationKind = kLocationSatellite;
  int32 fixQuality = 1;   // 1 none or network, 2 two-, 3 three-dimensional
  int32 fixValid = 0;
  float heading = 0.0f;   // degrees, 0..360
  uint8 satSignals[kSatellites];     // satellite n at n - 1; 0xFF none
  uint8 satElevations[kSatellites];
  uint16 satAzimuths[kSatellites];
  // Everything above is the part a matched or simulated location replaces.
  double compass[4] = {32768.0, 32768.0, 32768.0, 32768.0};  // 32768.0 none
  double motion[3] = {0.0, 0.0, 0.0};
  int64 motionTime = 0;
  float accuracy = -1.0f;        // horizontal, metres; -1 unknown
  float secondAccuracy = -1.0f;

  TAdvancedLocation() {
    std::memset(satSignals, 0xFF, sizeof satSignals);
    std::memset(satElevations, 0, sizeof satElevations);
    std::memset(satAzimuths, 0, sizeof satAzimuths);
  }
  // Copies latitude through the satellite azimuths from other.
  void CopyLeadingPart(const TAdvancedLocation& other) {
    TGpsPosition::operator=(other);
    satellites = other.satellites;
    speed = other.speed;
    speedValid = other.speedValid;
    headingValid = other.headingValid;
    locationKind = other.locationKind;
    fixQuality = other.fixQuality;
    fixValid = other.fixValid;
    heading = other.heading;
    std::memcpy(satSignals, other.satSignals, sizeof satSignals);
    std::memcpy(satElevations, other.satElevations, sizeof satElevations);
    std::memcpy(satAzimuths, other.satAzimuths, sizeof satAzimuths);
  }
};

}  // namespace TQ7
