// NMEA sentences of a fix as a receiver sends them: GGA and RMC with their
// checksums, for drives a test replays.
#pragma once
#include <cmath>
#include <cstdio>
#include <string>

namespace wayline_test {

// "$GPGGA,...*hh" with its checksum.
inline std::string NmeaSentence(const std::string& body) {
  unsigned sum = 0;
  for (char c : body) sum ^= unsigned(static_cast<unsigned char>(c));
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X", sum);
  return "$" + body + tail;
}

// ddmm.mmmm / dddmm.mmmm with the hemisphere letter.
inline std::string NmeaAngle(double degrees, bool latitude) {
  const char hemi = latitude ? (degrees < 0 ? 'S' : 'N') : (degrees < 0 ? 'W' : 'E');
  degrees = std::fabs(degrees);
  const int whole = int(degrees);
  char out[32];
  std::snprintf(out, sizeof out, latitude ? "%02d%07.4f,%c" : "%03d%07.4f,%c", whole, (degrees - whole) * 60.0, hemi);
  return out;
}

// The GGA and RMC sentences of one fix (time of day in seconds, on
// 7 April 2019).
inline std::string NmeaOf(double lat, double lon, double speedMs, double track, int second) {
  char time[16];
  std::snprintf(time, sizeof time, "%02d%02d%02d.00", (second / 3600) % 24, (second / 60) % 60, second % 60);
  char rest[64];
  std::snprintf(rest, sizeof rest, ",%.1f,%.1f,070419,,,A", speedMs / 0.514444, track);
  return NmeaSentence(std::string("GPGGA,") + time + "," + NmeaAngle(lat, true) + "," + NmeaAngle(lon, false) +
                      ",1,08,0.9,1100.0,M,50.0,M,,") +
         "\r\n" +
         NmeaSentence(std::string("GPRMC,") + time + ",A," + NmeaAngle(lat, true) + "," + NmeaAngle(lon, false) +
                      rest) +
         "\r\n";
}

}  // namespace wayline_test
