// The NMEA log writer: sentence bodies, the truncating coordinate pieces,
// checksums and line ends, batching by the counted sentences and the file
// failures.
#include <cstdio>
#include <string>

#include "Engine/Navigation/GPSLogGenerator.h"
#include "Platform/Streams/FileStream.h"
#include "intake_fixture.h"

namespace intake_test {
namespace {

TQ7::TAdvancedLocation Fix(double lat, double lon) {
  TQ7::TAdvancedLocation l;
  l.latitude = lat;
  l.longitude = lon;
  l.altitude = 12.5f;
  l.fixValid = 1;
  l.satellites = 7;
  l.accuracy = 19.0f;
  return l;
}

tq7PWString Path(const std::filesystem::path& p) { return tq7PWString(p.string().c_str()); }

class NmeaLogTest : public IntakeTest {
 protected:
  // What the writer has written to its file once it wrote out what it holds.
  std::string Written(GPSLogGenerator& g) {
    EXPECT_TRUE(g.FlushData());
    return ReadFile(file);
  }
  std::filesystem::path file;
  void SetUp() override {
    IntakeTest::SetUp();
    file = folder / "x.txt";
  }
};

TEST_F(NmeaLogTest, CoordinatePiecesTruncateEachStep) {
  struct Case {
    double value;
    int32 degrees, minutes, fraction;
  } cases[] = {
      {52.5, 52, 30, 0}, {4.9, 4, 54, 0}, {-33.8567, 33, 51, 4019}, {0.0, 0, 0, 0}, {179.99999, 179, 59, 9993},
  };
  for (const Case& c : cases) {
    int32 d, m, f;
    GPSLogGenerator::SplitDegrees(c.value, d, m, f);
    EXPECT_EQ(c.degrees, d) << c.value;
    EXPECT_EQ(c.minutes, m) << c.value;
    EXPECT_EQ(c.fraction, f) << c.value;
  }
}

TEST_F(NmeaLogTest, ChecksumIsTheXorOfTheBody) {
  EXPECT_EQ(0x60, GPSLogGenerator::Checksum("abc"));
  EXPECT_EQ(0x00, GPSLogGenerator::Checksum(""));
  GPSLogGenerator g(Path(file), 300);
  ASSERT_TRUE(g.AddSentence("abc"));
  EXPECT_EQ("$abc*60\r\n", Written(g));
}

// Whole lines for a valid fix: GGA ends with the altitude, "M", three empty
// fields and the station "0000"; RMC with the date and two commas.
TEST_F(NmeaLogTest, ValidFixSentences) {
  // (threshold 1: the RMC, the one counted sentence, writes the two)
  GPSLogGenerator g(Path(file), 1);
  tq7PTime t;
  t.FromFields(2019, 4, 7, 13, 5, 9, 250);
  TQ7::TAdvancedLocation l = Fix(52.5, 4.9);
  l.speed = 10.0f;
  l.speedValid = 1;
  l.heading = 5.5f;
  l.headingValid = 1;
  ASSERT_TRUE(g.AddGPGGA(t, l));
  EXPECT_EQ("", ReadFile(file)) << "the GGA is not counted";
  ASSERT_TRUE(g.AddGPRMC(t, l));
  std::string gga = "GPGGA,130509.250,5230.0000,N,00454.0000,E,1,07,5.0,12.5,M,,,,0000";
  std::string rmc = "GPRMC,130509.250,A,5230.0000,N,00454.0000,E,19.4,005.5,070419,,";
  char sums[2][8];
  std::snprintf(sums[0], sizeof sums[0], "*%.2x\r\n", GPSLogGenerator::Checksum(gga.c_str()));
  std::snprintf(sums[1], sizeof sums[1], "*%.2x\r\n", GPSLogGenerator::Checksum(rmc.c_str()));
  EXPECT_EQ("$" + gga + sums[0] + "$" + rmc + sums[1], ReadFile(file));
}

TEST_F(NmeaLogTest, OptionalFieldsAndSouthWest) {
  GPSLogGenerator g(Path(file), 300);
  tq7PTime t;
  t.FromFields(2021, 12, 31, 23, 59, 59, 999);
  TQ7::TAdvancedLocation l = Fix(-33.8567, -70.25);
  l.accuracy = -1.0f;
  ASSERT_TRUE(g.AddGPGGA(t, l));
  ASSERT_TRUE(g.AddGPRMC(t, l));
  std::string text = Written(g);
  EXPECT_NE(std::string::npos, text.find("$GPGGA,235959.999,3351.4019,S,07015.0000,W,1,07,-1.0,12.5,M,,,,0000*"))
      << text;
  // Without speed and heading both fields stay empty, each with its comma.
  EXPECT_NE(std::string::npos, text.find("$GPRMC,235959.999,A,3351.4019,S,07015.0000,W,,,311221,,*")) << text;
}

TEST_F(NmeaLogTest, NoPositionBodies) {
  // (threshold 5: the no-position RMC is counted too, the fifth writes all)
  GPSLogGenerator g(Path(file), 5);
  tq7PTime t;
  t.FromFields(2019, 4, 7, 1, 2, 3, 0);
  struct Case {
    double lat, lon;
    int32 fixValid;
  } cases[] = {{52.5, 4.9, 0}, {0.0000005, 4.9, 1}, {52.5, 0.0, 1}, {90.5, 4.9, 1}, {52.5, 2147483647.0, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ("", ReadFile(file)) << "fewer than five counted";
    TQ7::TAdvancedLocation l = Fix(c.lat, c.lon);
    l.fixValid = c.fixValid;
    ASSERT_TRUE(g.AddTypeSentence(l));  // nothing written for a non-position
    g.AddGPGGA(t, l);
    g.AddGPRMC(t, l);
  }
  char line[64];
  std::string expected;
  for (int i = 0; i < 5; ++i) {
    std::snprintf(line, sizeof line, "$GPGGA,,,,,,0,,,,,,,,*%.2x\r\n", GPSLogGenerator::Checksum("GPGGA,,,,,,0,,,,,,,,"));
    expected += line;
    std::snprintf(line, sizeof line, "$GPRMC,,V,,,,,,,,,,N*%.2x\r\n", GPSLogGenerator::Checksum("GPRMC,,V,,,,,,,,,,N"));
    expected += line;
  }
  EXPECT_EQ(expected, ReadFile(file));
}

TEST_F(NmeaLogTest, TypeSentenceNamesTheKindWithTheCurrentTime) {
  // (threshold 1: a counted sentence would write the batch at once)
  GPSLogGenerator g(Path(file), 1);
  AdvanceMs((13 * 3600 + 14 * 60 + 15) * 1000 + 16);
  const char* expected[] = {"$TYPE New Satellite,131415.016================*",
                            "$TYPE New NetworkCellId,131415.016================*",
                            "$TYPE New NetworkWifi,131415.016================*",
                            "$TYPE New Emulator,131415.016================*",
                            "$TYPE New Turn,131415.016================*",
                            "$TYPE Unknown*",
                            "$TYPE Unknown*"};
  int32 kinds[] = {0, 1, 2, 3, 4, 5, -1};
  for (int i = 0; i < 7; ++i) {
    TQ7::TAdvancedLocation l = Fix(52.5, 4.9);
    l.locationKind = kinds[i];
    g.AddTypeSentence(l);
    EXPECT_EQ("", ReadFile(file)) << "a TYPE sentence is not counted";
    std::string text = Written(g);
    size_t start = text.rfind('$');
    EXPECT_EQ(0u, text.compare(start, std::string(expected[i]).size(), expected[i])) << text.substr(start);
    std::filesystem::remove(file);
  }
}

TEST_F(NmeaLogTest, HeaderSentences) {
  GPSLogGenerator g(Path(file), 300);
  tq7PTime t;
  t.FromFields(2020, 2, 9, 8, 0, 0, 0);
  ASSERT_TRUE(g.AddHeader(t, u"Nederland", u"Amsterdam", u"Delft"));
  std::string text = Written(g);
  EXPECT_EQ(0u, text.find("$TQ7LOG,generated by TARSEL Corsade during simulation on 09.02.2020 *")) << text;
  EXPECT_NE(std::string::npos, text.find("\r\n$TQ7MAP, Nederland, from Amsterdam to Delft *")) << text;
}

// The 300th counted sentence writes the batch; the other kinds never do.
TEST_F(NmeaLogTest, TheThresholdSentenceWritesTheBatch) {
  std::filesystem::path file = folder / "log.txt";
  GPSLogGenerator* g = new GPSLogGenerator(Path(file), 300);
  ASSERT_TRUE(g->Init());
  EXPECT_EQ("", ReadFile(file));
  tq7PTime t;
  t.FromFields(2019, 4, 7, 1, 2, 3, 0);
  TQ7::TAdvancedLocation l = Fix(52.5, 4.9);
  for (int i = 0; i < 1000; ++i) g->AddGPGGA(t, l), g->AddTypeSentence(l);
  EXPECT_EQ("", ReadFile(file));
  for (int i = 0; i < 299; ++i) g->AddGPRMC(t, l);
  EXPECT_EQ("", ReadFile(file));
  g->AddGPRMC(t, l);
  std::string written = ReadFile(file);
  size_t lines = 0;
  for (size_t p = written.find("\r\n"); p != std::string::npos; p = written.find("\r\n", p + 2)) ++lines;
  EXPECT_EQ(2300u, lines);
  // The batch written left nothing behind: the next 299 counted sentences
  // write nothing, and what is left then is appended by the destructor.
  for (int i = 0; i < 299; ++i) g->AddGPRMC(t, l);
  EXPECT_EQ(written, ReadFile(file));
  delete g;
  const std::string all = ReadFile(file);
  ASSERT_EQ(0u, all.find(written));
  const std::string rest = all.substr(written.size());
  size_t rmc = 0;
  for (size_t p = rest.find("$GPRMC"); p != std::string::npos; p = rest.find("$GPRMC", p + 1)) ++rmc;
  EXPECT_EQ(299u, rmc);
  EXPECT_EQ(std::string::npos, rest.find("$GPGGA"));
}

TEST_F(NmeaLogTest, FileFailuresAreLoggedAndTheBufferIsCapped) {
  std::filesystem::path missing = folder / "no_such_folder" / "log.txt";
  {
    GPSLogGenerator g(Path(missing), 2);
    EXPECT_FALSE(g.Init());
    EXPECT_EQ(1, log.CountLevel(TQ7_LOG_ERROR, "Failed to create GPSLog file!"));
    tq7PTime t;
    t.FromFields(2019, 4, 7, 1, 2, 3, 0);
    TQ7::TAdvancedLocation l = Fix(52.5, 4.9);
    for (int i = 0; i < 100; ++i) {
      g.AddGPGGA(t, l);
      g.AddGPRMC(t, l);
    }
    EXPECT_LE(1, log.CountLevel(TQ7_LOG_ERROR, "Failed to open GPSLogFile!"));
    EXPECT_FALSE(std::filesystem::exists(missing));
    // The folder comes back: the writer's last write takes what it kept.
    std::filesystem::create_directories(missing.parent_path());
  }
  // Ten thresholds of counted sentences at most, the newest ones.
  const std::string text = ReadFile(missing);
  size_t rmc = 0;
  for (size_t p = text.find("$GPRMC"); p != std::string::npos; p = text.find("$GPRMC", p + 1)) ++rmc;
  EXPECT_EQ(20u, rmc);
  EXPECT_GT(4000u, text.size());
  EXPECT_EQ(0u, text.find("$GPGGA")) << "whole lines kept";
}

TEST_F(NmeaLogTest, LogFileNameIsTheLocalDateAndTime) {
  tq7PWString name;
  AdvanceMs(((9 * 3600) + 8 * 60 + 7) * 1000);
  GPSLogGenerator::MakeLogFileName(name, u"GpsLog_");
  tq7PAString narrow;
  narrow.AssignW(name.GetString());
  std::string s = narrow.GetString();
  tq7PTime local;
  local.SetNowLocal();
  TQ7SystemTime st;
  local.ToSystemTime(st);
  char expected[64];
  std::snprintf(expected, sizeof expected, "GpsLog_%.4d.%.2d.%.2d_%.2d.%.2d.%.2d.txt", st.year, st.month, st.day,
                st.hour, st.minute, st.second);
  EXPECT_EQ(folder.string() + "/" + expected, s);
}

// The marker file switches on a log of the whole position history in
// clear; nothing in the tree may ship it.
TEST_F(NmeaLogTest, NoTrackLogMarkerShipsWithTheSources) {
  namespace fs = std::filesystem;
  int found = 0;
  for (const char* folder : {"wayline", "scripts"}) {
    fs::path root = fs::path(SOURCE_ROOT) / folder;
    ASSERT_TRUE(fs::is_directory(root)) << root;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied);
         it != fs::recursive_directory_iterator(); ++it) {
      std::string name = it->path().filename().string();
      for (char& c : name) c = char(tolower(c));
      found += name == "trackgps.txt";
    }
  }
  EXPECT_EQ(0, found);
}

}  // namespace
}  // namespace intake_test
