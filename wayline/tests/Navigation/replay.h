// Locations for the intake tests: fixes read from NMEA logs turned into
// public location objects, and the logs of the shared data folder.
#pragma once
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Standins/Position.h"
#include "Platform/TQ7Time.h"
#include "support/nmea_reader.h"

namespace intake_test {

inline std::string NmeaLogPath(const std::string& name) { return std::string(NMEA_DATA_DIR) + "/" + name; }

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::vector<wayline_test::NmeaFix> ReadLog(const std::string& path) {
  wayline_test::NmeaReader reader;
  reader.FeedText(ReadAll(path));
  return reader.fixes;
}

// A receiver fix as the position source delivers it: HDOP × 3.8 is the
// accuracy, the date defaults to 2019-04-07.
inline tq7Api::IGpsLocation ToLocation(const wayline_test::NmeaFix& f) {
  tq7Api::IGpsLocation l;
  l.latitude = f.lat;
  l.longitude = f.lon;
  l.altitude = float(f.altitude);
  l.hasSpeed = f.hasSpeed;
  l.speed = float(f.speedMs);
  l.hasHeading = f.hasTrack;
  l.heading = float(f.track);
  tq7PTime t;
  int ms = f.timeMs < 0 ? 0 : f.timeMs;
  t.FromFields(f.year ? f.year : 2019, f.month ? f.month : 4, f.day ? f.day : 7, ms / 3600000, ms / 60000 % 60,
               ms / 1000 % 60, ms % 1000);
  l.fixTime = t.GetValue();
  l.deviceTime = t.GetValue();
  l.timeValid = f.timeMs >= 0;
  l.satellites = f.satellites;
  l.hasPositionStatus = true;
  l.hasAccuracy = f.hasHdop;
  l.accuracy = float(f.hdop * 3.8);
  l.validFix = f.Valid();
  return l;
}

}  // namespace intake_test
