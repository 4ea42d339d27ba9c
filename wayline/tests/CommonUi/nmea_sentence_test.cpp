// The NMEA log reader of the demonstration position source: cutting and
// checking sentences, the parsers of the fix and satellite sentences, and
// the receiver logs of gpsd read against gpsdecode and the tests' reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/TQ7CommonUiNmea.h"
#include "Platform/TQ7Time.h"
#include "support/nmea_reader.h"
#include "support/run_command.h"
#include "support/shared_data.h"

using namespace tq7CommonUi;

namespace {

// "$" body "*hh" CR LF with the right checksum (upper-case digits unless
// asked otherwise).
std::string Line(const std::string& body, bool lowerCase = false) {
  // The checksum is the XOR of the bytes between "$" and "*", both excluded. It stays within one
  // byte, so two digits suffice: the body "AB" gives 0x41 ^ 0x42 = 0x03 and the line "$AB*03".
  unsigned sum = 0;
  for (char c : body) sum ^= unsigned(uint8_t(c));
  char tail[8];
  std::snprintf(tail, sizeof tail, lowerCase ? "*%02x\r\n" : "*%02X\r\n", sum);
  return "$" + body + tail;
}

// Every sentence the reader returns for a series of texts, each as its
// fields joined by "|".
std::vector<std::string> Cut(const std::vector<std::string>& texts) {
  // One reader state serves all the texts of a call, so a line left unfinished by one text can be
  // completed by the next. Each call to Cut starts with a fresh state.
  TNmeaSentence s;
  NmeaReset(s);
  std::vector<std::string> out;
  for (const std::string& text : texts) {
    const char* cursor = text.c_str();
    while (TNmeaSentence* got = NmeaNextSentence(s, cursor)) {
      std::string joined;
      // The checksum digits count as the last field, so "GPRMC,1,A" comes out as four parts, not
      // three.
      for (int32 i = 0; i < got->fieldCount; ++i) joined += (i ? "|" : "") + std::string(NmeaField(*got, i));
      out.push_back(joined);
    }
    // The reader sets the cursor to null once a text is used up, even when it keeps an unfinished
    // piece for later.
    EXPECT_EQ(nullptr, cursor);
  }
  return out;
}

// A body of the given total line length (with "$", "*hh" and CR LF).
std::string BodyOfLength(size_t total) { return "GPTXT," + std::string(total - 12, 'x'); }

TEST(NmeaSentenceTest, CuttingAndChecking) {
  std::string rmc = Line("GPRMC,1,A");
  // The two checksum digits stand just before CR LF, hence four characters from the end.
  std::string rmcFields = "GPRMC|1|A|" + rmc.substr(rmc.size() - 4, 2);
  std::string bad = rmc;
  // Changes the last checksum digit to another valid hex digit, so the line can fail only because
  // the value is wrong. The wrongHex line covers a digit that cannot be read.
  bad[bad.size() - 3] = bad[bad.size() - 3] == '0' ? '1' : '0';
  std::string lfOnly = rmc.substr(0, rmc.size() - 2) + "\n";
  std::string crOnly = rmc.substr(0, rmc.size() - 1);
  // BodyOfLength subtracts 12 for what is not filler: "GPTXT," takes 6, "$" 1, "*hh" 3 and CR LF
  // 2. A total of 83 thus has 71 filler letters, one more than the longest accepted line.
  std::string tooLong = Line(BodyOfLength(83));
  ASSERT_EQ(83u, tooLong.size());
  std::string longest = Line(BodyOfLength(82));
  ASSERT_EQ(82u, longest.size());
  // In an 82-byte line, CR and LF sit at 80 and 81, so the checksum digits are at 78 and 79.
  // Dropping six characters of the body leaves the filler as the second field.
  std::string longestFields = "GPTXT|" + BodyOfLength(82).substr(6) + "|" + longest.substr(78, 2);
  std::string wrongHex = "$GPRMC,1,A*G0\r\n";
  // The texts of a case are fed one after another into the same reader, so a case with two texts
  // tests a line split between them. An empty sentence list means the input is dropped without any
  // sentence being returned.
  struct Case {
    const char* name;
    std::vector<std::string> texts;
    std::vector<std::string> sentences;
  } cases[] = {
      {"fields and checksum text", {rmc}, {rmcFields}},
      {"wrong checksum", {bad}, {}},
      {"lower-case digits of the right value", {Line("GPGSA,M,3", true)}, {"GPGSA|M|3|" + Line("GPGSA,M,3", true).substr(11, 2)}},
      {"digit that is no hex digit", {wrongHex}, {}},
      {"LF without CR", {lfOnly + lfOnly}, {rmcFields, rmcFields}},
      {"CR LF and LF lines mixed", {lfOnly + rmc + lfOnly}, {rmcFields, rmcFields, rmcFields}},
      {"CR without LF never ends a line", {crOnly + crOnly}, {}},
      {"shorter than 7 bytes", {"$*00\r\n", "$*00\n"}, {}},
      {"82 bytes accepted", {longest}, {longestFields}},
      {"82 bytes with LF alone accepted", {longest.substr(0, 80) + "\n"}, {longestFields}},
      {"83 bytes dropped, the next line read", {tooLong + rmc}, {rmcFields}},
      {"noise before the dollar", {"junk" + rmc}, {rmcFields}},
      {"last line without LF never returned", {rmc + rmc.substr(0, rmc.size() - 1)}, {rmcFields}},
      {"a kept piece continued by the next text", {rmc.substr(0, 5), rmc.substr(5)}, {rmcFields}},
      {"a dollar at the start of the continuation restarts", {"$GPGGA,12", rmc}, {rmcFields}},
      {"a dollar inside a continuation restarts", {"$GPGGA,12", "3" + rmc}, {rmcFields}},
      {"a dollar inside a line restarts", {"$GPGGA,123" + rmc}, {rmcFields}},
      {"an overlong line restarts at its last dollar", {tooLong.substr(0, 83 - 2) + rmc}, {rmcFields}},
      // The kept piece and its continuation together exceed the room.
      {"continuation past the room dropped", {tooLong.substr(0, 60), tooLong.substr(60)}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.sentences, Cut(c.texts)) << c.name;
  }
}

// The same bytes give the same sentences wherever the text is cut: receiver
// logs with both line ends and noise, fed in slices of every size up to a
// line and a half.
TEST(NmeaSentenceTest, SentencesDoNotDependOnTheCut) {
  SKIP_WITHOUT_SHARED_DATA(NMEA_DATA_DIR);
  // Joins the awkward cases in one stream: a sentence broken off by the next dollar, noise before
  // a doubled dollar, a line one byte too long, and a longest line ending in LF alone.
  std::string text = Line("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,") + "$GPGSV,bro" +
                     Line("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W") + "noise\n$$" +
                     Line("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1").substr(1) + Line(BodyOfLength(83)) +
                     Line(BodyOfLength(82)).substr(0, 80) + "\n";
  for (const char* name : {"garmin48.log", "bu353s4.log", "mt3339.log", "ublox-lea-5h.log"}) {
    std::ifstream in(std::string(NMEA_DATA_DIR) + "/" + name, std::ios::binary);
    ASSERT_TRUE(in) << name;
    std::stringstream buf;
    buf << in.rdbuf();
    // The first 4000 bytes may end in the middle of a line, so the next log can begin right behind
    // a broken sentence.
    text += buf.str().substr(0, 4000);
  }
  // The reader takes C strings, so a zero byte would end the text early. The uncut text would then
  // lose everything behind it, while the slices would lose only their own rest.
  text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
  const std::vector<std::string> whole = Cut({text});
  // Without this bound, two empty lists would compare equal and the test would prove nothing.
  ASSERT_LT(100u, whole.size());
  // Slices of one byte put a cut at every position. Those above 82 bytes can hold a whole line
  // together with part of another.
  for (size_t slice = 1; slice <= 130; ++slice) {
    std::vector<std::string> pieces;
    for (size_t at = 0; at < text.size(); at += slice) pieces.push_back(text.substr(at, slice));
    ASSERT_EQ(whole, Cut(pieces)) << "slices of " << slice;
  }
}

TEST(NmeaSentenceTest, FieldsOutsideTheCountAreNull) {
  TNmeaSentence s;
  NmeaReset(s);
  std::string text = Line("GPRMC,,A");
  const char* cursor = text.c_str();
  ASSERT_NE(nullptr, NmeaNextSentence(s, cursor));
  // The four fields are the name, the empty field, "A" and the checksum. The empty one reads as
  // "", while null is kept for indices outside 0 to 3.
  EXPECT_EQ(4, s.fieldCount);
  EXPECT_STREQ("", NmeaField(s, 1));
  EXPECT_EQ(nullptr, NmeaField(s, -1));
  EXPECT_EQ(nullptr, NmeaField(s, 4));
}

// The outcome of a run of sentences: the position gathers what all of them stored, but handled
// tells only about the last one.
struct Parsed {
  bool handled = false;
  TNmeaPosition position;
};

// Feeds the lines in order into one record and satellite state.
Parsed Parse(const std::vector<std::string>& bodies, TNmeaPosition start = TNmeaPosition(),
             TNmeaSatelliteState* keep = nullptr, int64 logTime = 777) {
  // A caller that passes its own satellite state can carry it from one Parse call to the next.
  // Otherwise each call starts with an empty one. The default log time of 777 is easy to recognise
  // when it turns up as a position time.
  TNmeaSatelliteState local;
  TNmeaSatelliteState& state = keep ? *keep : local;
  Parsed out;
  out.position = start;
  TNmeaSentence s;
  NmeaReset(s);
  for (const std::string& b : bodies) {
    std::string text = Line(b);
    const char* cursor = text.c_str();
    // Each body must give a sentence at the first call, since a refused line would leave handled
    // and the position as the previous body left them.
    TNmeaSentence* got = NmeaNextSentence(s, cursor);
    EXPECT_NE(nullptr, got) << b;
    if (got) out.handled = NmeaDispatch(state, *got, out.position, logTime);
  }
  return out;
}

int64 Ms(int y, int mo, int d, int h, int mi, int s) {
  tq7PTime t;
  t.FromFields(uint32(y), uint32(mo), d, uint32(h), uint32(mi), uint32(s), 0);
  // The time value is in microseconds, and the division gives the milliseconds used by fixTime.
  return t.GetValue() / 1000;
}

TEST(NmeaSentenceTest, RecommendedMinimum) {
  float f = 4807.038f;
  // Repeats the conversion in 32-bit floats, because the exact comparisons below would fail
  // against a result worked out in doubles. 4807.038 splits into 48 degrees and 7.038 minutes,
  // about 48.1173 degrees.
  double lat48 = double(48.0f + (7.0f + (f - 4807.0f)) / 60.0f);
  // The rows also cover clock fields out of range and short dates: 12:60:75 is held to 12:59:59,
  // 99:99:99 to 23:59:59, and "101" reads as 010101, 1 January 2001. An empty speed or course
  // gives 0 marked invalid, whereas a written "0" is a valid value.
  struct Case {
    const char* body;
    int32 fixStatus;
    int64 fixTime;
    double lat, lon, speed, course;
    bool speedValid, courseValid;
  } cases[] = {
      // Two-digit years are those of 2000 to 2099; the day is held to the
      // month's length.
      {"GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W", 1, Ms(2094, 3, 23, 12, 35, 19), lat48,
       double(11.0f + 31.0f / 60.0f), 22.4f * kNmeaKnotsToMs, 84.4, true, true},
      {"GPRMC,000000,A,4807.038,S,01131.000,W,,,010100,,", 1, Ms(2000, 1, 1, 0, 0, 0), -lat48,
       -double(11.0f + 31.0f / 60.0f), 0.0, 0.0, false, false},
      {"GPRMC,235959,A,4807.038,N,01131.000,E,0,0,310221,,", 1, Ms(2021, 2, 28, 23, 59, 59), lat48,
       double(11.0f + 31.0f / 60.0f), 0.0, 0.0, true, true},
      {"GPRMC,235959,A,4807.038,N,01131.000,E,0,0,310200,,", 1, Ms(2000, 2, 29, 23, 59, 59), lat48,
       double(11.0f + 31.0f / 60.0f), 0.0, 0.0, true, true},
      {"GPRMC,126075,A,4807.038,N,01131.000,E,1,2,311299,,", 1, Ms(2099, 12, 31, 12, 59, 59), lat48,
       double(11.0f + 31.0f / 60.0f), kNmeaKnotsToMs, 2.0, true, true},
      {"GPRMC,999999,A,4807.038,N,01131.000,E,1,2,101,,", 1, Ms(2001, 1, 1, 23, 59, 59),
       lat48, double(11.0f + 31.0f / 60.0f), kNmeaKnotsToMs, 2.0, true, true},
  };
  for (const Case& c : cases) {
    Parsed p = Parse({c.body});
    EXPECT_TRUE(p.handled) << c.body;
    EXPECT_EQ(c.fixStatus, p.position.fixStatus) << c.body;
    EXPECT_EQ(c.fixTime, p.position.fixTime) << c.body;
    // The position time comes from the log time handed to the dispatcher, not from the clock in
    // the sentence.
    EXPECT_EQ(777, p.position.positionTime) << c.body;
    EXPECT_DOUBLE_EQ(c.lat, p.position.latitude) << c.body;
    EXPECT_DOUBLE_EQ(c.lon, p.position.longitude) << c.body;
    EXPECT_FLOAT_EQ(float(c.speed), p.position.speed) << c.body;
    EXPECT_DOUBLE_EQ(c.course, p.position.course) << c.body;
    EXPECT_EQ(c.speedValid, p.position.speedValid) << c.body;
    EXPECT_EQ(c.courseValid, p.position.courseValid) << c.body;
  }
  // Ties the float result to the plain formula, so that a mistake shared by the parser and the
  // expected value would still show.
  EXPECT_NEAR(48.0 + 7.038 / 60.0, lat48, 1e-5);
  // A drive recorded today lies today, by the calendar's own count.
  std::tm day{};
  // The fields of tm count years from 1900 and months from 0, so 2 is March. timegm reads them as
  // UTC.
  day.tm_year = 2094 - 1900;
  day.tm_mon = 2;
  day.tm_mday = 23;
  day.tm_hour = 12;
  day.tm_min = 35;
  day.tm_sec = 19;
  EXPECT_EQ(int64(timegm(&day)) * 1000, Ms(2094, 3, 23, 12, 35, 19));
}

// A coordinate field that holds no number gives no fix: the status drops and
// nothing of the sentence is stored.
TEST(NmeaSentenceTest, ACoordinateThatIsNoNumberGivesNoFix) {
  // Several of these would pass a C number parser: "1e3", "0x10" and "inf" are valid for strtod,
  // and "4807.03.8" would be read up to its second dot. The coordinate check must therefore look
  // at the whole field.
  for (const char* value : {"48O7.038", "4807.03.8", "-4807.038", "4807.038 ", "1e3", "0x10", "inf", ".", "99999999999"}) {
    for (int lonField = 0; lonField < 2; ++lonField) {
      std::string lat = lonField ? "4807.038" : value, lon = lonField ? value : "01131.000";
      // The start values differ from anything the sentences hold, so a partly stored sentence
      // would be noticed. Each bad value is tried as latitude and as longitude beside a good one,
      // because the good one must not be stored alone.
      TNmeaPosition start;
      start.fixStatus = 1;
      start.latitude = 1.5;
      start.longitude = 2.5;
      start.fixTime = 99;
      start.satellitesUsed = 3;
      Parsed p = Parse({"GPGGA,123519," + lat + ",N," + lon + ",E,1,08,0.9,545.4,M,46.9,M,,"}, start);
      EXPECT_EQ(0, p.position.fixStatus) << value;
      EXPECT_EQ(1.5, p.position.latitude) << value;
      EXPECT_EQ(2.5, p.position.longitude) << value;
      EXPECT_EQ(3, p.position.satellitesUsed) << value;
      // Starts again from the untouched start values, so the result of the GPGGA sentence cannot
      // hide a fault in GPRMC.
      p = Parse({"GPRMC,123519,A," + lat + ",N," + lon + ",E,022.4,084.4,230394,003.1,W"}, start);
      EXPECT_EQ(0, p.position.fixStatus) << value;
      EXPECT_EQ(1.5, p.position.latitude) << value;
      EXPECT_EQ(2.5, p.position.longitude) << value;
      EXPECT_EQ(99, p.position.fixTime) << value;
      EXPECT_EQ(0.0, NmeaCoordinate(value, 'N')) << value;
    }
  }
  // Numbers of every form a receiver writes are read.
  for (const char* value : {"4807.038", "4807", "4807.", "0000.0000", "00000.000"}) {
    EXPECT_TRUE(NmeaIsCoordinate(value)) << value;
    Parsed p = Parse({std::string("GPRMC,123519,A,") + value + ",S,01131.000,E,022.4,084.4,230394,003.1,W"});
    // The status separates a real zero from a refused field: "0000.0000" and "." both give the
    // coordinate 0.0, but only the first is a fix.
    EXPECT_EQ(1, p.position.fixStatus) << value;
    EXPECT_DOUBLE_EQ(-NmeaCoordinate(value, 'N'), p.position.latitude) << value;
  }
}

TEST(NmeaSentenceTest, VoidFixChangesNothingButTheStatus) {
  // Starts from a differential fix with known values. The void sentence carries a complete
  // position, time and speed, so whatever it stored by mistake would replace one of them.
  TNmeaPosition start;
  start.fixStatus = 2;
  start.latitude = 1.5;
  start.fixTime = 99;
  start.speed = 3.0f;
  start.speedValid = true;
  Parsed p = Parse({"GPRMC,123519,V,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"}, start);
  EXPECT_TRUE(p.handled);
  EXPECT_EQ(0, p.position.fixStatus);
  EXPECT_EQ(1.5, p.position.latitude);
  EXPECT_EQ(99, p.position.fixTime);
  // The log time of 777 is not taken either, since a void fix leaves the position time alone.
  EXPECT_EQ(0, p.position.positionTime);
  EXPECT_EQ(3.0f, p.position.speed);
  // A differential fix stays differential under status "A".
  p = Parse({"GPRMC,123519,A,,,,,,,,,"}, start);
  // Empty coordinate fields are not treated like unreadable ones: the fix is kept, and "A" does
  // not lower status 2 to 1.
  EXPECT_EQ(2, p.position.fixStatus);
}

TEST(NmeaSentenceTest, FixData) {
  // Qualities 1 and 2 become the fix status, while 6 gives status 0 although its position,
  // altitude and satellite count are still stored. A missing altitude is written as 0 and replaces
  // the old 7.
  struct Case {
    const char* body;
    int32 fixStatus, used;
    float altitude;
    bool positionSet;
  } cases[] = {
      {"GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", 1, 8, 545.4f, true},
      {"GPGGA,123519,4807.038,N,01131.000,E,2,05,0.9,545.4,M,46.9,M,,", 2, 5, 545.4f, true},
      {"GPGGA,123519,4807.038,N,01131.000,E,6,08,0.9,545.4,M,46.9,M,,", 0, 8, 545.4f, true},
      // Fewer than 10 fields: no altitude.
      {"GPGGA,123519,4807.038,N,01131.000,E,1,08", 1, 8, 0.0f, true},
      {"GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,,M", 1, 8, 0.0f, true},
      // A hemisphere of two letters or a missing satellite count: only the status.
      {"GPGGA,123519,4807.038,NN,01131.000,E,1,08,0.9,545.4,M", 0, 3, 7.0f, false},
      {"GPGGA,123519,4807.038,N,01131.000,E,1,,0.9,545.4,M", 0, 3, 7.0f, false},
  };
  for (const Case& c : cases) {
    TNmeaPosition start;
    start.fixStatus = 1;
    start.satellitesUsed = 3;
    start.altitude = 7.0f;
    Parsed p = Parse({c.body}, start);
    EXPECT_TRUE(p.handled) << c.body;
    EXPECT_EQ(c.fixStatus, p.position.fixStatus) << c.body;
    EXPECT_EQ(c.used, p.position.satellitesUsed) << c.body;
    EXPECT_FLOAT_EQ(c.altitude, p.position.altitude) << c.body;
    // The start position has latitude 0, so a value other than 0 proves that the sentence's
    // coordinates were stored.
    EXPECT_EQ(c.positionSet, p.position.latitude != 0.0) << c.body;
  }
}

TEST(NmeaSentenceTest, DilutionAndActiveSatellites) {
  // The dilutions lose their fraction before scaling: HDOP 1.3 counts as 1 and gives an accuracy
  // of 3.8, PDOP 2.5 counts as 2 and gives 3.4 for the second. Without a fix type the sentence is
  // not handled and changes none of the three values.
  struct Case {
    const char* body;
    bool handled;
    float accuracy, second;
    int32 fixType;
  } cases[] = {
      {"GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1", true, 1 * 3.8f, 2 * 1.7f, 3},
      // HDOP 7 and PDOP 7 keep the previous values.
      {"GPGSA,A,3,04,05,,09,12,,,24,,,,,7.0,7.0,2.1", true, 10.0f, 20.0f, 3},
      // Fewer than 16 fields: both read as -1.
      {"GPGSA,A,2,04", true, -3.8f, -1.7f, 2},
      {"GPGSA,A,,04", false, 10.0f, 20.0f, 9},
      {"GPGSA", false, 10.0f, 20.0f, 9},
  };
  for (const Case& c : cases) {
    // Values that no row computes, so that a kept value can be told from a written one.
    TNmeaPosition start;
    start.accuracy = 10.0f;
    start.secondAccuracy = 20.0f;
    start.fixType = 9;
    Parsed p = Parse({c.body}, start);
    EXPECT_EQ(c.handled, p.handled) << c.body;
    EXPECT_FLOAT_EQ(c.accuracy, p.position.accuracy) << c.body;
    EXPECT_FLOAT_EQ(c.second, p.position.secondAccuracy) << c.body;
    EXPECT_EQ(c.fixType, p.position.fixType) << c.body;
  }
}

// Satellites in view, then the ones used, published with the next fix; the
// state is emptied after each publication.
TEST(NmeaSentenceTest, SatelliteTablePublishedWithTheFix) {
  TNmeaSatelliteState state;
  Parsed p = Parse({"GPGSV,2,1,08,01,40,083,46,02,17,308,41,12,91,200,42,33,10,100,30",
                    "GPGSV,2,2,08,15,05,400,,,,,,17,-3,10,120"},
                   TNmeaPosition(), &state);
  EXPECT_TRUE(p.handled);
  EXPECT_EQ(uint32(kNmeaUpdatedByGsv), state.updateFlags);
  // Satellite n is stored at index n - 1. While it is in view but not used, its code is the signal
  // plus 100, so 46 becomes 146. The code 255 stands for no usable signal.
  EXPECT_EQ(146, state.satellites[0].code);  // in view, not used
  EXPECT_EQ(40, state.satellites[0].elevation);
  EXPECT_EQ(83, state.satellites[0].azimuth);
  // Elevation 91 ignored, azimuth and signal kept.
  EXPECT_EQ(0, state.satellites[11].elevation);
  EXPECT_EQ(200, state.satellites[11].azimuth);
  EXPECT_EQ(142, state.satellites[11].code);
  // Azimuth 400 and an empty signal: only the elevation.
  EXPECT_EQ(5, state.satellites[14].elevation);
  EXPECT_EQ(0, state.satellites[14].azimuth);
  EXPECT_EQ(255, state.satellites[14].code);
  // Negative elevation and signal 120 refused, azimuth kept.
  EXPECT_EQ(0, state.satellites[16].elevation);
  // Satellite 17 comes after a block of four empty fields, so this also shows that an empty block
  // does not end the reading of the sentence.
  EXPECT_EQ(10, state.satellites[16].azimuth);
  EXPECT_EQ(255, state.satellites[16].code);

  p = Parse({"GPGSA,A,3,01,12,,,,,,,,,,,2,1,1"}, p.position, &state);
  // Being listed in GPGSA takes the 100 off again, and 146 becomes 46. Satellite 2 is not listed
  // and keeps its 141.
  EXPECT_EQ(46, state.satellites[0].code);  // used now
  EXPECT_EQ(42, state.satellites[11].code);
  // The flags add up over the sentences until a fix publishes the table.
  EXPECT_EQ(uint32(kNmeaUpdatedByGsv | kNmeaUpdatedByGsa), state.updateFlags);

  p = Parse({"GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"}, p.position, &state);
  EXPECT_EQ(46, p.position.satellites[0].code);
  EXPECT_EQ(42, p.position.satellites[11].code);
  EXPECT_EQ(141, p.position.satellites[1].code);
  EXPECT_EQ(255, p.position.satellites[2].code);
  // Cleared flags tell the next fix that there is nothing new. Without that, it would publish the
  // emptied table, all 255, over the good one.
  EXPECT_EQ(0u, state.updateFlags);
  for (const TNmeaSatellite& s : state.satellites) EXPECT_EQ(255, s.code);
  // Without a new satellite sentence the published table stays.
  p = Parse({"GPRMC,123520,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"}, p.position, &state);
  EXPECT_EQ(46, p.position.satellites[0].code);
}

TEST(NmeaSentenceTest, CompassAndOtherTalkers) {
  TNmeaSatelliteState state;
  Parsed p = Parse({"COMPASS,1,70000,-1,"}, TNmeaPosition(), &state, 5);
  EXPECT_TRUE(p.handled);
  // Readings are cut to 16 bits without sign: 70000 becomes 4464 and -1 becomes 65535.
  EXPECT_EQ(double(70000 & 0xFFFF), p.position.compass[0]);
  EXPECT_EQ(65535.0, p.position.compass[1]);
  EXPECT_EQ(0.0, p.position.compass[2]);  // missing
  EXPECT_EQ(32768.0, p.position.compassScale);
  EXPECT_EQ(5, p.position.positionTime);
  EXPECT_TRUE(state.compass);
  // The fix after a compass reading keeps its time; the one after that takes its own.
  p = Parse({"GPRMC,123519,A,,,,,,,,,"}, p.position, &state, 6);
  // The compass flag holds the position time for one fix only. This fix comes with log time 6 but
  // leaves the 5 of the compass reading, and clears the flag.
  EXPECT_EQ(5, p.position.positionTime);
  EXPECT_FALSE(state.compass);
  p = Parse({"GPRMC,123519,A,,,,,,,,,"}, p.position, &state, 7);
  EXPECT_EQ(7, p.position.positionTime);

  for (const char* other : {"GNRMC,123519,A,4807.038,N,01131.000,E,1,1,230394,,", "GLGSV,1,1,01,65,10,10,10",
                            "GPZDA,1,2,3"}) {
    // Each sentence gets a fresh state and position. GPRMC and GPGSV are known under the GP
    // talker, but their GN and GL forms are refused here, as is GPZDA.
    p = Parse({other});
    EXPECT_FALSE(p.handled) << other;
    EXPECT_EQ(0.0, p.position.latitude) << other;
  }
}

// ---- The receiver logs of gpsd ----

struct LogFix {
  // One fix taken from a log, matched with the other decoders by time of day alone. The date is
  // not kept, so equal clock times on different days count as the same moment.
  int64 msOfDay;
  double lat, lon;
  float speed;
  bool speedValid;
  bool ambiguous;  // a GGA of the same time gives another place
};

// Splits hhmmss by decimal digits: "123519.25" gives 12, 35 and 19, that is 45319 seconds, and
// with the fraction 45319250 ms. The fraction is rounded because a double may hold it slightly too
// small.
int64 MsOfDay(const char* clock) {
  double t = std::atof(clock);
  int whole = int(t);
  return int64(whole / 10000 * 3600 + whole / 100 % 100 * 60 + whole % 100) * 1000 +
         int64(std::lround((t - whole) * 1000.0));
}

// Every GPRMC fix with status "A" that the reader publishes from a whole log.
std::vector<LogFix> ReadLog(const std::string& text) {
  TNmeaSentence s;
  NmeaReset(s);
  TNmeaSatelliteState state;
  TNmeaPosition position;
  std::vector<LogFix> fixes;
  const char* cursor = text.c_str();
  while (TNmeaSentence* got = NmeaNextSentence(s, cursor)) {
    bool rmc = std::string(NmeaField(*got, 0)) == "GPRMC";
    // Compares a GPGGA with the fixes collected so far and marks those of the same time that lie
    // elsewhere. Another decoder may report the GGA's place for that time, so such a fix is no
    // fair comparison. The field count guards the reads up to field 5.
    if (std::string(NmeaField(*got, 0)) == "GPGGA" && got->fieldCount > 5 && *NmeaField(*got, 1)) {
      int64 ms = MsOfDay(NmeaField(*got, 1));
      double lat = NmeaCoordinate(NmeaField(*got, 2), NmeaField(*got, 3)[0]);
      double lon = NmeaCoordinate(NmeaField(*got, 4), NmeaField(*got, 5)[0]);
      for (LogFix& f : fixes)
        if (f.msOfDay == ms && (std::fabs(f.lat - lat) > 1e-6 || std::fabs(f.lon - lon) > 1e-6)) f.ambiguous = true;
    }
    // A sentence of fewer than three fields gives null here, and building a std::string from null
    // is undefined, so the pointer is tested first.
    const char* status = NmeaField(*got, 2);
    bool active = rmc && status && std::string(status) == "A";
    NmeaDispatch(state, *got, position, 0);
    const char* clock = NmeaField(*got, 1);
    // Looks at the status after the dispatch, because a GPRMC marked "A" still loses its fix when
    // a coordinate cannot be read.
    if (active && clock && *clock && position.fixStatus > 0) {
      fixes.push_back({MsOfDay(clock), position.latitude, position.longitude, position.speed, position.speedValid,
                       false});
    }
  }
  return fixes;
}

double JsonNumber(const std::string& rec, const char* key, bool& found) {
  size_t at = rec.find(std::string("\"") + key + "\":");
  found = at != std::string::npos;
  // The 3 covers the two quotes and the colon around the key. A missing key also gives 0.0, so
  // callers must look at found before they use the number.
  return found ? std::atof(rec.c_str() + at + std::strlen(key) + 3) : 0.0;
}

TEST(NmeaSentenceTest, ReceiverLogsAgreeWithTheReferenceDecoders) {
  SKIP_WITHOUT_SHARED_DATA(NMEA_DATA_DIR);
  std::vector<std::string> logs;
  for (const auto& e : std::filesystem::directory_iterator(NMEA_DATA_DIR))
    if (e.path().extension() == ".log") logs.push_back(e.path().string());
  // Guards against a data directory that is present but nearly empty.
  ASSERT_LT(20u, logs.size());
  int logsCompared = 0, fixesCompared = 0, decoderCompared = 0;
  for (const std::string& path : logs) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    std::string text = buf.str();
    std::vector<LogFix> fixes = ReadLog(text);  // every log, binary ones too, reads through
    if (fixes.empty()) continue;
    ++logsCompared;

    // The tests' reader folds by time of day; its RMC fixes must match.
    wayline_test::NmeaReader oracle;
    oracle.FeedText(text);
    std::map<int64, const wayline_test::NmeaFix*> byTime;
    // The map points into the oracle's own list, which stays unchanged for the rest of this pass.
    // When a time occurs twice, the later fix wins.
    for (const wayline_test::NmeaFix& f : oracle.fixes)
      if (f.rmcValid && f.hasPosition && f.timeMs >= 0) byTime[f.timeMs] = &f;
    for (const LogFix& f : fixes) {
      auto it = byTime.find(f.msOfDay);
      // Times that only one reader knows are skipped, not failed, which is why the number of
      // comparisons is checked at the end.
      if (it == byTime.end() || f.ambiguous) continue;
      ++fixesCompared;
      // Coordinates go through 32-bit floats: about 1e-5 degree.
      EXPECT_NEAR(it->second->lat, f.lat, 2e-5) << path << " " << f.msOfDay;
      EXPECT_NEAR(it->second->lon, f.lon, 2e-5) << path << " " << f.msOfDay;
      if (it->second->hasSpeed && f.speedValid) {
        EXPECT_NEAR(it->second->speedMs, f.speed, 1e-3) << path;
      }
    }

    // gpsdecode: its position reports at the same time of day.
    std::string out = wayline_test::RunCommand("gpsdecode < '" + path + "' 2>/dev/null");
    std::map<int64, std::string> reports;
    size_t at = 0;
    while ((at = out.find("\"class\":\"TPV\"", at)) != std::string::npos) {
      size_t end = out.find('\n', at);
      std::string rec = out.substr(at, end == std::string::npos ? std::string::npos : end - at);
      size_t t = rec.find("\"time\":\"");
      // The value starts 8 characters after the key's opening quote, and the date with its "T"
      // takes 11 more. Hours are therefore at 19, minutes at 22 and seconds at 25, and the length
      // check makes sure both digits of the seconds exist.
      if (t != std::string::npos && rec.size() > t + 27) {
        int h = std::atoi(rec.c_str() + t + 19), m = std::atoi(rec.c_str() + t + 22);
        double sec = std::atof(rec.c_str() + t + 25);
        // Uses the same milliseconds of the day as MsOfDay, so 12:35:19.25 becomes 45319250 in
        // both and the map lookup can match exactly.
        reports[int64(h * 3600 + m * 60) * 1000 + int64(std::lround(sec * 1000.0))] = rec;
      }
      // When the last record has no line end, this is npos. The next search then finds nothing and
      // the loop stops.
      at = end;
    }
    for (const LogFix& f : fixes) {
      auto it = reports.find(f.msOfDay);
      if (it == reports.end() || f.ambiguous) continue;
      bool hasLat, hasLon, hasSpeed;
      double lat = JsonNumber(it->second, "lat", hasLat);
      double lon = JsonNumber(it->second, "lon", hasLon);
      double speed = JsonNumber(it->second, "speed", hasSpeed);
      // A report may carry a time without a position. JsonNumber gave 0.0 for the missing parts,
      // which must not be compared.
      if (!hasLat || !hasLon) continue;
      ++decoderCompared;
      EXPECT_NEAR(lat, f.lat, 2e-5) << path << " " << f.msOfDay;
      EXPECT_NEAR(lon, f.lon, 2e-5) << path << " " << f.msOfDay;
      if (hasSpeed && f.speedValid) {
        EXPECT_NEAR(speed, f.speed, 2e-3) << path << " " << f.msOfDay;
      }
    }
  }
  // These bounds keep the test from passing on skipped comparisons. If gpsdecode is not installed,
  // for example, there are no reports, no fix is compared with it, and the last bound fails.
  EXPECT_LT(15, logsCompared);
  EXPECT_LT(200, fixesCompared);
  EXPECT_LT(100, decoderCompared);
}

}  // namespace
