#include "Engine/TQ7CommonUi/TQ7CommonUiNmea.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Platform/TQ7Time.h"

namespace tq7CommonUi {

const float kNmeaKnotsToMs = 0.514444f;

namespace {

bool Present(const char* field) { return field && *field; }

// Whole-number value of a field (its leading number, as the log's own
// readers take it), held to the 32-bit range; 0 without digits.
int32 IntegerOf(const char* field) {
  if (!field) return 0;
  long v = std::strtol(field, nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return int32(v);
}

// As IntegerOf, -1 for a missing or empty field.
int32 IntegerOrMinusOne(const char* field) { return Present(field) ? IntegerOf(field) : -1; }

bool OneLetter(const char* field, char a, char b) {
  return field && (field[0] == a || field[0] == b) && field[1] == 0;
}

int32 HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Index of the line end: the CR of CR LF, or a lone LF; -1 when the text
// does not end a line.
int32 LineEnd(const TNmeaSentence& s) {
  const int32 n = s.length;
  if (n < 1 || s.text[n - 1] != '\n') return -1;
  return n >= 2 && s.text[n - 2] == '\r' ? n - 2 : n - 1;
}

// Form and checksum; the field count (commas plus 2) on success, else 0.
int32 Check(const TNmeaSentence& s) {
  const char* t = s.text;
  const int32 end = LineEnd(s);
  if (end < 5 || t[0] != '$' || t[end - 3] != '*') return 0;
  uint32 sum = 0;
  int32 commas = 0;
  for (int32 i = 1; i < end - 3; ++i) {
    sum ^= uint8(t[i]);
    if (t[i] == ',') ++commas;
  }
  uint32 given = 0;
  for (int32 i = end - 2; i < end; ++i) {
    int32 d = HexDigit(t[i]);
    if (d < 0) return 0;
    given = given * 16 + uint32(d);
  }
  return given == sum ? commas + 2 : 0;
}

// '$' and the line end become terminators, '*' a comma; each comma ends a
// field.
void Split(TNmeaSentence& s, int32 fieldCount) {
  char* t = s.text;
  const int32 end = LineEnd(s);
  t[0] = 0;
  t[end - 3] = ',';
  for (int32 i = end; i <= s.length; ++i) t[i] = 0;
  int32 f = 0;
  s.fields[f++] = t + 1;
  for (int32 i = 1; i < end; ++i) {
    if (t[i] == ',') {
      t[i] = 0;
      if (f < fieldCount) s.fields[f++] = t + i + 1;
    }
  }
  s.fieldCount = fieldCount;
}

bool Gga(const TNmeaSentence& s, TNmeaPosition& p) {
  const char* lat = NmeaField(s, 2);
  const char* ns = NmeaField(s, 3);
  const char* lon = NmeaField(s, 4);
  const char* ew = NmeaField(s, 5);
  const char* quality = NmeaField(s, 6);
  const char* used = NmeaField(s, 7);
  if (!Present(lat) || !OneLetter(ns, 'N', 'S') || !Present(lon) || !OneLetter(ew, 'E', 'W') ||
      !Present(quality) || !Present(used) || !NmeaIsCoordinate(lat) || !NmeaIsCoordinate(lon)) {
    p.fixStatus = 0;
    return true;
  }
  p.latitude = NmeaCoordinate(lat, ns[0]);
  p.longitude = NmeaCoordinate(lon, ew[0]);
  p.satellitesUsed = IntegerOf(used);
  const char* altitude = NmeaField(s, 9);
  p.altitude = s.fieldCount >= 10 && Present(altitude) ? std::strtof(altitude, nullptr) : 0.0f;
  int32 q = IntegerOf(quality);
  p.fixStatus = q >= 0 && q <= 2 ? q : 0;
  return true;
}

bool Gsa(TNmeaSatelliteState& st, const TNmeaSentence& s, TNmeaPosition& p) {
  if (s.fieldCount < 3 || !Present(NmeaField(s, 2))) return false;
  p.fixType = IntegerOf(NmeaField(s, 2));
  for (int32 i = 3; i <= 14; ++i) {
    const char* f = NmeaField(s, i);
    if (!Present(f)) continue;
    int32 n = IntegerOf(f);
    if (n < 1 || n > kNmeaSatellites) continue;
    uint16& code = st.satellites[n - 1].code;
    if (code >= 100 && code < 200) code = uint16(code - 100);
    else if (code >= 200) code = 0;
    st.updateFlags |= kNmeaUpdatedByGsa;
  }
  int32 pdop = IntegerOrMinusOne(NmeaField(s, 15));
  int32 hdop = IntegerOrMinusOne(NmeaField(s, 16));
  if (hdop < 7) p.accuracy = float(hdop) * 3.8f;
  if (pdop <= 6) p.secondAccuracy = float(pdop) * 1.7f;
  return true;
}

bool Gsv(TNmeaSatelliteState& st, const TNmeaSentence& s) {
  for (int32 g = 4; g <= 16; g += 4) {
    const char* number = NmeaField(s, g);
    if (!Present(number)) continue;
    int32 n = IntegerOf(number);
    if (n < 1 || n > kNmeaSatellites) continue;
    TNmeaSatellite& sat = st.satellites[n - 1];
    const char* elevation = NmeaField(s, g + 1);
    const char* azimuth = NmeaField(s, g + 2);
    const char* signal = NmeaField(s, g + 3);
    if (Present(elevation)) {
      int32 v = IntegerOf(elevation);
      if (v >= 0 && v <= 90) {
        sat.elevation = uint8(v);
        st.updateFlags |= kNmeaUpdatedByGsv;
      }
    }
    if (Present(azimuth)) {
      int32 v = IntegerOf(azimuth);
      if (v >= 0 && v < 361) {
        sat.azimuth = uint16(v);
        st.updateFlags |= kNmeaUpdatedByGsv;
      }
    }
    if (Present(signal)) {
      int32 v = IntegerOf(signal);
      if (v >= 0 && v < 100) {
        sat.code = uint16(sat.code >= 100 ? v + 100 : v);
        st.updateFlags |= kNmeaUpdatedByGsv;
      }
    }
  }
  return true;
}

int32 Clamp(int32 v, int32 lo, int32 hi) { return v < lo ? lo : (v > hi ? hi : v); }

int32 MonthLength(int32 year, int32 month) {
  static const int32 kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && year % 4 == 0 ? 29 : kDays[month - 1];
}

bool Rmc(TNmeaSatelliteState& st, const TNmeaSentence& s, TNmeaPosition& p, int64 logTime) {
  if (st.updateFlags & kNmeaUpdatedByGsv) {
    for (int32 i = 0; i < kNmeaSatellites; ++i) p.satellites[i] = TNmeaSatellite();
    for (int32 i = 0; i < kNmeaSatellites; ++i)
      if (st.satellites[i].code < 200) p.satellites[i] = st.satellites[i];
    st.updateFlags = 0;
    for (int32 i = 0; i < kNmeaSatellites; ++i) st.satellites[i].code = kNmeaNoSignal;
  }
  const char* status = NmeaField(s, 2);
  if (!status || std::strcmp(status, "A") != 0) {
    p.fixStatus = 0;
    return true;
  }
  // A coordinate field that holds no number: the sentence gives no fix.
  const char* lat = NmeaField(s, 3);
  const char* lon = NmeaField(s, 5);
  if ((Present(lat) && !NmeaIsCoordinate(lat)) || (Present(lon) && !NmeaIsCoordinate(lon))) {
    p.fixStatus = 0;
    return true;
  }
  if (p.fixStatus == 0) p.fixStatus = 1;

  const char* date = NmeaField(s, 9);
  if (s.fieldCount >= 10 && Present(date)) {
    int32 d = IntegerOf(date);
    // Two-digit years are those of 2000 to 2099.
    int32 yy = d % 100;
    int32 year = 2000 + (yy < 0 ? -yy : yy);
    int32 month = Clamp((d / 100) % 100, 1, 12);
    int32 day = d < 10000 ? 1 : Clamp(d / 10000, 1, MonthLength(year, month));
    int32 hour = 0, minute = 0, second = 0;
    const char* clock = NmeaField(s, 1);
    if (Present(clock)) {
      int32 t = IntegerOf(clock);
      hour = t < -9999 ? 0 : (t > 239999 ? 23 : t / 10000);
      if (hour < 0) hour = 0;
      minute = (t / 100) % 100;
      second = t % 100;
      minute = minute < 0 ? 0 : (minute >= 60 ? 59 : minute);
      second = second < 0 ? 0 : (second >= 60 ? 59 : second);
    }
    tq7PTime when;
    when.FromFields(uint32(year), uint32(month), day, uint32(hour), uint32(minute), uint32(second), 0);
    p.fixTime = when.GetValue() / 1000;
  }
  if (!st.compass) p.positionTime = logTime;
  st.compass = false;

  const char* ns = NmeaField(s, 4);
  if (s.fieldCount >= 5 && Present(lat) && OneLetter(ns, 'N', 'S')) p.latitude = NmeaCoordinate(lat, ns[0]);
  const char* ew = NmeaField(s, 6);
  if (s.fieldCount >= 7 && Present(lon) && OneLetter(ew, 'E', 'W')) p.longitude = NmeaCoordinate(lon, ew[0]);
  const char* speed = NmeaField(s, 7);
  if (Present(speed)) {
    p.speed = std::strtof(speed, nullptr) * kNmeaKnotsToMs;
    p.speedValid = true;
  } else {
    p.speed = 0.0f;
    p.speedValid = false;
  }
  const char* course = NmeaField(s, 8);
  if (Present(course)) {
    p.course = std::strtod(course, nullptr);
    p.courseValid = true;
  } else {
    p.course = 0.0;
    p.courseValid = false;
  }
  return true;
}

bool Compass(TNmeaSatelliteState& st, const TNmeaSentence& s, TNmeaPosition& p, int64 logTime) {
  for (int32 i = 0; i < 3; ++i) p.compass[i] = double(uint16(uint32(IntegerOf(NmeaField(s, 2 + i)))));
  p.compassScale = 32768.0;
  p.positionTime = logTime;
  st.compass = true;
  return true;
}

}  // namespace

void NmeaReset(TNmeaSentence& sentence) {
  sentence.length = 0;
  sentence.fieldCount = 0;
}

TNmeaSentence* NmeaNextSentence(TNmeaSentence& s, const char*& cursor) {
  if (s.fieldCount > 0) NmeaReset(s);  // the held one was returned
  while (cursor) {
    if (s.length == 0) {
      cursor = std::strchr(cursor, '$');
      if (!cursor) return nullptr;
    }
    const char* lf = std::strchr(cursor, '\n');
    size_t piece = lf ? size_t(lf - cursor) + 1 : std::strlen(cursor);
    const char* next = lf ? lf + 1 : nullptr;
    if (next && *next == 0) next = nullptr;
    // Every '$' starts a sentence, wherever the text was cut: the line runs
    // from its last one.
    const char* start = cursor;
    for (const char* c = cursor; c < cursor + piece; ++c)
      if (*c == '$') start = c;
    if (*start == '$') {
      s.length = 0;
      piece -= size_t(start - cursor);
      cursor = start;
    }
    // The bound is checked on every append, a kept piece included.
    if (size_t(s.length) + piece > size_t(kNmeaLongestSentence)) {
      NmeaReset(s);
      cursor = next;
      continue;
    }
    std::memcpy(s.text + s.length, cursor, piece);
    s.length += int32(piece);
    s.text[s.length] = 0;
    cursor = next;
    if (!lf) return nullptr;  // kept for the next call
    int32 fields = Check(s);
    if (fields > 0) {
      Split(s, fields);
      return &s;
    }
    NmeaReset(s);
  }
  return nullptr;
}

const char* NmeaField(const TNmeaSentence& sentence, int32 index) {
  if (index < 0 || index >= sentence.fieldCount) return nullptr;
  return sentence.fields[index];
}

bool NmeaDispatch(TNmeaSatelliteState& state, const TNmeaSentence& sentence, TNmeaPosition& position,
                  int64 logTime) {
  const char* type = NmeaField(sentence, 0);
  if (!type) return false;
  if (std::strcmp(type, "GPGGA") == 0) return Gga(sentence, position);
  if (std::strcmp(type, "GPGSA") == 0) return Gsa(state, sentence, position);
  if (std::strcmp(type, "GPGSV") == 0) return Gsv(state, sentence);
  if (std::strcmp(type, "GPRMC") == 0) return Rmc(state, sentence, position, logTime);
  if (std::strcmp(type, "COMPASS") == 0) return Compass(state, sentence, position, logTime);
  return false;
}

void NmeaSetPositionTime(TNmeaPosition& position, int64 time) { position.positionTime = time; }

void NmeaSetFixTime(TNmeaPosition& position, int64 time) { position.fixTime = time; }

bool NmeaIsCoordinate(const char* value) {
  if (!value) return false;
  int32 digits = 0, points = 0;
  for (const char* c = value; *c; ++c) {
    if (*c >= '0' && *c <= '9') ++digits;
    else if (*c == '.' && ++points == 1) continue;
    else return false;
  }
  return digits > 0 && std::strtof(value, nullptr) < 2.0e9f;
}

double NmeaCoordinate(const char* value, char hemisphere) {
  if (!NmeaIsCoordinate(value)) return 0.0;
  float f = std::strtof(value, nullptr);
  int32 i = int32(f);
  float degrees = float(i / 100);
  float minutes = float(i % 100) + (f - float(i));
  float result = degrees + minutes / 60.0f;
  if (hemisphere == 'S' || hemisphere == 'W') result = -result;
  return double(result);
}

}  // namespace tq7CommonUi
