// Locations for the intake tests: fixes read from NMEA logs turned into
// public location objects, and the logs of the shared data folder.
#pragma once
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/gps_fix.h"
#include "Platform/TQ7Time.h"
#include "support/nmea_reader.h"
#include "support/run_command.h"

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
inline wayline_test::GpsFix ToLocation(const wayline_test::NmeaFix& f) {
  wayline_test::GpsFix l;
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

struct Reference {
  double lat, lon, speed, track;
  bool hasTrack;
  double altitude;  // metres above sea level; NAN when the record has none
};

// The decoder's fixes (mode 2 or 3) by time of day in milliseconds; the
// last record of a time wins for position, any record with a track gives
// speed and track.
inline std::map<int, Reference> ReadReference(const std::string& chk) {
  std::string out = wayline_test::RunCommand(
      "/usr/bin/python3 -c '\n"
      "import json,sys\n"
      "for l in open(sys.argv[1], errors=\"replace\"):\n"
      "  try: r=json.loads(l)\n"
      "  except Exception: continue\n"
      "  if r.get(\"class\")!=\"TPV\" or r.get(\"mode\",0)<2 or \"lat\" not in r or \"time\" not in r: continue\n"
      "  t=r[\"time\"][11:-1]; h,m,s=t.split(\":\")\n"
      "  ms=round((int(h)*3600+int(m)*60+float(s))*1000)\n"
      "  print(ms, repr(r[\"lat\"]), repr(r[\"lon\"]), r.get(\"speed\",-1), r.get(\"track\",-1), int(\"track\" in r), r.get(\"altMSL\", r.get(\"alt\", \"nan\")))\n"
      "' '" + chk + "'");
  std::map<int, Reference> refs;
  std::istringstream in(out);
  int ms, hasTrack;
  std::string altitude;
  Reference r;
  while (in >> ms >> r.lat >> r.lon >> r.speed >> r.track >> hasTrack >> altitude) {
    r.hasTrack = hasTrack != 0;
    r.altitude = altitude == "nan" ? NAN : std::strtod(altitude.c_str(), nullptr);
    Reference& slot = refs[ms];
    bool had = slot.hasTrack;
    Reference keep = slot;
    slot = r;
    if (!r.hasTrack && had) slot.hasTrack = true, slot.speed = keep.speed, slot.track = keep.track;
  }
  return refs;
}

}  // namespace intake_test
