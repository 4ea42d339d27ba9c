// An NMEA 0183 reader for tests: checks each sentence's checksum, accepts
// any talker, and folds the GGA, RMC and GSA sentences of one time of day
// into one fix. Untrusted text: every field is range-checked.
#pragma once
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace wayline_test {

// Turns NMEA text into a list of fixes, one for each run of sentences with the same time of day.
// Feed checks a line, splits it at the commas and passes it to the handler of its kind. The GGA
// and RMC handlers fill the fix that Epoch gives them, and Epoch stores the previous fix when the
// time differs. The newest fix stays in m_current until Finish, so direct callers of Feed must end
// with Finish, while FeedText does so itself. The has flags tell a missing value from a real zero.
struct NmeaFix {
  int timeMs = -1;  // time of day, milliseconds
  int year = 0, month = 0, day = 0;  // from RMC, 0 unknown
  bool hasPosition = false;
  double lat = 0.0, lon = 0.0;
  bool hasAltitude = false;
  double altitude = 0.0;
  bool hasSpeed = false;
  double speedMs = 0.0;
  bool hasTrack = false;
  double track = 0.0;
  int quality = 0;     // GGA fix indicator, 0 none
  bool rmcValid = false;
  int mode = 1;        // 1 no fix, 2 two-, 3 three-dimensional
  int satellites = 0;
  bool hasHdop = false;
  double hdop = 0.0;
  bool Valid() const { return hasPosition && (quality > 0 || rmcValid); }
};

class NmeaReader {
 public:
  // One line (with or without its line end). True when it was a well-formed
  // sentence with a correct checksum.
  bool Feed(const char* text, size_t length) {
    while (length && (text[length - 1] == '\n' || text[length - 1] == '\r')) --length;
    // The length test comes first, so that text[0] is not read from an empty line.
    if (length < 4 || text[0] != '$' || length > 200) return Reject();
    const char* star = static_cast<const char*>(std::memchr(text, '*', length));
    // Exactly two characters must follow the star: the distance from the star to the end is then
    // 3.
    if (!star || size_t(text + length - star) != 3) return Reject();
    unsigned sum = 0;
    // The checksum is the XOR of the bytes between '$' and '*'. "$A*41" passes, as 'A' is 0x41.
    // The cast to uint8_t keeps bytes above 0x7F from being sign-extended.
    for (const char* p = text + 1; p < star; ++p) sum ^= unsigned(uint8_t(*p));
    int hi = Hex(star[1]), lo = Hex(star[2]);
    if (hi < 0 || lo < 0 || unsigned(hi * 16 + lo) != sum) return Reject();
    ++checksumsPassed;
    std::vector<std::string> f = Split(std::string(text + 1, star));
    // Two talker characters and three of the kind: "GPGGA" becomes "GGA". Other lengths and kinds
    // still return true, as their checksum was correct.
    if (f.empty() || f[0].size() != 5) return true;
    std::string kind = f[0].substr(2);
    if (kind == "GGA") Gga(f);
    else if (kind == "RMC") Rmc(f);
    else if (kind == "GSA") Gsa(f);
    return true;
  }
  // Reads a whole text, line by line.
  void FeedText(const std::string& text) {
    // A blank line reaches Feed with length 0 and counts as rejected. Finish closes the epoch, so
    // one time of day split over two calls gives two fixes.
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      Feed(text.data() + start, end - start);
      start = end + 1;
    }
    Finish();
  }
  // Closes the last epoch.
  void Finish() {
    // Clearing m_open makes a second call harmless. m_current keeps its mode for the next epoch.
    if (m_open) fixes.push_back(m_current);
    m_open = false;
  }

  std::vector<NmeaFix> fixes;
  int checksumsPassed = 0, rejected = 0;

 private:
  bool Reject() {
    ++rejected;
    return false;
  }
  static int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  }
  // Empty fields are kept so that the field indexes stay right: "a,,b" gives three entries.
  static std::vector<std::string> Split(const std::string& body) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
      size_t comma = body.find(',', start);
      out.push_back(body.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
      if (comma == std::string::npos) return out;
      start = comma + 1;
    }
  }
  // The whole text must be a finite number; an empty field is false, not 0. out may be written
  // even on failure.
  static bool Number(const std::string& s, double& out) {
    if (s.empty() || s.size() > 32) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == 0 && std::isfinite(out);
  }
  static bool Digits(const std::string& s, size_t at, size_t n, int& out) {
    if (s.size() < at + n) return false;
    out = 0;
    for (size_t i = at; i < at + n; ++i) {
      if (s[i] < '0' || s[i] > '9') return false;
      out = out * 10 + (s[i] - '0');
    }
    return true;
  }
  // "hhmmss[.sss]" to milliseconds of the day, -1 when malformed.
  static int Time(const std::string& s) {
    int h, m, sec;
    // Second 60 is let through for a leap second. "123519.50" gives 45319 seconds and 500 ms, so
    // 45319500.
    if (!Digits(s, 0, 2, h) || !Digits(s, 2, 2, m) || !Digits(s, 4, 2, sec) || h > 23 || m > 59 || sec > 60)
      return -1;
    double frac = 0.0;
    if (s.size() > 6 && (s[6] != '.' || !Number("0" + s.substr(6), frac))) return -1;
    return ((h * 60 + m) * 60 + sec) * 1000 + int(std::lround(frac * 1000.0));
  }
  // "ddmm.mmmm" or "dddmm.mmmm" with its hemisphere.
  static bool Coordinate(const std::string& value, const std::string& hemisphere, int degreeDigits, double limit,
                         double& out) {
    int degrees;
    double minutes;
    // The degrees have a fixed width and the rest is minutes: "4807.038" with two digits is 48 +
    // 7.038 / 60 = 48.1173. The limit is tested before the sign is applied.
    if (!Digits(value, 0, size_t(degreeDigits), degrees) || !Number(value.substr(size_t(degreeDigits)), minutes) ||
        minutes < 0 || minutes >= 60)
      return false;
    out = degrees + minutes / 60.0;
    if (out > limit) return false;
    if (hemisphere == "S" || hemisphere == "W") out = -out;
    else if (hemisphere != "N" && hemisphere != "E") return false;
    return true;
  }
  // The epoch of time t, opening a new one when the time changes.
  NmeaFix& Epoch(int t) {
    if (m_open && m_current.timeMs != t) {
      fixes.push_back(m_current);
      m_open = false;
    }
    if (!m_open) {
      // GSA carries no time of day, so its mode is carried over into the new fix while everything
      // else starts afresh.
      int mode = m_current.mode;
      m_current = NmeaFix();
      m_current.timeMs = t;
      m_current.mode = mode;
      m_open = true;
    }
    return m_current;
  }
  // Both coordinates are parsed into locals first, so a bad longitude cannot leave a new latitude
  // beside an old longitude.
  bool Position(const std::vector<std::string>& f, size_t at, NmeaFix& fix) {
    double lat, lon;
    if (f.size() < at + 4 || !Coordinate(f[at], f[at + 1], 2, 90.0, lat) ||
        !Coordinate(f[at + 2], f[at + 3], 3, 180.0, lon))
      return false;
    fix.lat = lat;
    fix.lon = lon;
    fix.hasPosition = true;
    return true;
  }
  void Gga(const std::vector<std::string>& f) {
    if (f.size() < 10) return;
    // The time is checked before Epoch is called, so a malformed one neither closes the open fix
    // nor starts another.
    int t = Time(f[1]);
    if (t < 0) return;
    NmeaFix& fix = Epoch(t);
    double q = 0;
    fix.quality = Number(f[6], q) && q >= 0 && q <= 9 ? int(q) : 0;
    if (fix.quality > 0) Position(f, 2, fix);
    double v;
    if (Number(f[7], v) && v >= 0 && v < 100) fix.satellites = int(v);
    if (Number(f[8], v) && v >= 0) fix.hasHdop = true, fix.hdop = v;
    if (fix.quality > 0 && Number(f[9], v)) fix.hasAltitude = true, fix.altitude = v;
  }
  void Rmc(const std::vector<std::string>& f) {
    if (f.size() < 10) return;
    int t = Time(f[1]);
    if (t < 0) return;
    NmeaFix& fix = Epoch(t);
    fix.rmcValid = f[2] == "A";
    // A position already set, for example by GGA, is kept; a later GGA of the same time does
    // overwrite one from RMC.
    if (fix.rmcValid && !fix.hasPosition) Position(f, 3, fix);
    double v;
    // Knots to metres per second: 10 knots give 5.14444.
    if (fix.rmcValid && Number(f[7], v) && v >= 0) fix.hasSpeed = true, fix.speedMs = v * 0.514444;
    if (fix.rmcValid && Number(f[8], v) && v >= 0 && v <= 360) fix.hasTrack = true, fix.track = v;
    int d, m, y;
    // The date is "ddmmyy", read even when the status is not "A": "230324" is 23 March 2024.
    if (Digits(f[9], 0, 2, d) && Digits(f[9], 2, 2, m) && Digits(f[9], 4, 2, y) && d >= 1 && d <= 31 && m >= 1 &&
        m <= 12)
      fix.day = d, fix.month = m, fix.year = 2000 + y;
  }
  void Gsa(const std::vector<std::string>& f) {
    double v;
    if (f.size() < 3 || !Number(f[2], v) || v < 1 || v > 3) return;
    // Written straight to m_current, with or without an open epoch, and kept until another GSA
    // changes it.
    m_current.mode = int(v);
  }

  NmeaFix m_current;
  bool m_open = false;
};

}  // namespace wayline_test
