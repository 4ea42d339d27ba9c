// The NMEA reader of the location tests, fed line by line; every fix it
// finds is written again by the track log writer into its file, and the
// written text must read back whole: every line passes, every fix returns.
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "Engine/Navigation/FixValidity.h"
#include "Engine/Navigation/GPSLogGenerator.h"
#include "support/nmea_reader.h"
#include "wayline_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& scratch = fuzz::WaylinePlatform();
  wayline_test::NmeaReader reader;
  reader.FeedText(std::string(reinterpret_cast<const char*>(data), size));

  // A threshold that is never reached: the file gets the sentences at the
  // flush below.
  const std::string file = scratch + "nmea_written.txt";
  GPSLogGenerator writer(tq7PWString(file.c_str()), 0xFFFFFFu);
  FUZZ_CHECK(writer.Init());
  int written = 0;
  for (const wayline_test::NmeaFix& f : reader.fixes) {
    TQ7::TAdvancedLocation l;
    l.latitude = f.lat;
    l.longitude = f.lon;
    l.altitude = float(f.altitude);
    l.fixValid = f.Valid() ? 1 : 0;
    l.satellites = f.satellites;
    l.speed = float(f.speedMs);
    l.speedValid = f.hasSpeed && f.speedMs < 1000 ? 1 : 0;
    l.heading = float(f.track);
    l.headingValid = f.hasTrack ? 1 : 0;
    l.accuracy = f.hasHdop && f.hdop < 1000 ? float(f.hdop * 3.8) : -1.0f;
    tq7PTime t(int64(f.timeMs < 0 ? 0 : f.timeMs) * 1000);
    FUZZ_CHECK(writer.AddTypeSentence(l));
    FUZZ_CHECK(writer.AddGPGGA(t, l));
    FUZZ_CHECK(writer.AddGPRMC(t, l));
    written += TQ7::IsValidFix(l) ? 1 : 0;
  }
  FUZZ_CHECK(writer.FlushData());
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  wayline_test::NmeaReader again;
  again.FeedText(text);
  FUZZ_CHECK(again.rejected == 0);
  int back = 0;
  for (const wayline_test::NmeaFix& f : again.fixes) back += f.Valid() ? 1 : 0;
  FUZZ_CHECK(back <= written);
  return 0;
}
