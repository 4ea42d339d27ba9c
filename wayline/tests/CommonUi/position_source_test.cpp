// The demonstration position source: which log it replays, the text log's
// records, the replay through its thread on the fake clock (one fix a
// second, in order, looping), and the last-known-position text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Engine/TQ7CommonUi/TQ7CommonUiPositionSource.h"
#include "Platform/platform_fixture.h"
#include "support/fake_clock.h"
#include "support/fake_position_source.h"

using namespace tq7CommonUi;
using wayline_test::FakeClock;

namespace {

std::string Line(const std::string& body) {
  unsigned sum = 0;
  for (char c : body) sum ^= unsigned(uint8_t(c));
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
  return "$" + body + tail;
}

// A GPRMC sentence at 42.5 N and the given east minutes.
std::string Rmc(int second, const char* minutesEast, const char* status = "A") {
  char body[128];
  std::snprintf(body, sizeof body, "GPRMC,1200%02d,%s,4230.000,N,001%s,E,010.0,090.0,291226,,", second, status,
                minutesEast);
  return Line(body);
}

class PositionSourceTest : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    FakeClock::Install();
    char pattern[] = "/tmp/position_source_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    folder = std::string(pattern) + "/";
  }
  void TearDown() override {
    source.reset();
    FakeClock::Remove();
    std::string cmd = "rm -rf '" + folder + "'";
    EXPECT_EQ(0, system(cmd.c_str()));
    PlatformTest::TearDown();
  }
  void Write(const char* name, const std::string& text) { std::ofstream(folder + name, std::ios::binary) << text; }
  CommonUiGPSLogSource& Make() {
    source.reset(new CommonUiGPSLogSource(folder.c_str()));
    source->ResumeReplay();
    return *source;
  }
  // Asks for positions until one with a fix time arrives (the thread reads
  // in real time); the fake clock stands still.
  TGpsLogFix FirstFix() {
    TGpsLogFix f;
    for (int i = 0; i < 2000 && f.fixTime == 0; ++i) {
      f = source->TakeNextFix();
      if (f.fixTime == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_NE(0, f.fixTime) << "no fix within 20 s";
    return f;
  }
  // The next fix a second later, once the thread has read it.
  TGpsLogFix NextFix(const TGpsLogFix& before) {
    FakeClock::Advance(1000);
    TGpsLogFix f = before;
    for (int i = 0; i < 2000; ++i) {
      f = source->TakeNextFix();
      if (f.fixTime != before.fixTime || f.receptionTime != before.receptionTime || f.longitude != before.longitude ||
          f.fixValid != before.fixValid)
        return f;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "no new fix within 20 s";
    return f;
  }

  std::string folder;
  std::unique_ptr<CommonUiGPSLogSource> source;
};

TEST_F(PositionSourceTest, WithoutALogThereIsNoReaderAndNoThread) {
  CommonUiGPSLogSource& s = Make();
  EXPECT_FALSE(s.HasReader());
  EXPECT_FALSE(s.HasThread());
  EXPECT_EQ(CommonUiGPSLogSource::kStopped, s.GetStatus());
  EXPECT_EQ(1, log->Count("~~~ Real GPS position source"));
  EXPECT_EQ(0, log->Count("~~~ GPS log position source"));
}

TEST_F(PositionSourceTest, TextLogRecords) {
  Write("gpsdemo.txt",
        "2\t0\t100\t5\t42.5\t1.5\t6\t1000\t90\t10\t0\t0\t0\t0\t0\n"
        "101\t7\t42.6\t1.6\t8\t1100\t45\t-1\n"     // 8 fields: kind 2 carried over
        "3\t0\t102\t5\t0\t0\t6\t0\t0\t0\t0\t0\t0\t0\t0\n"  // kind 3 skipped
        "4\t0\t103\t5\t0\t0\t6\t0\t0\t0\t0\t0\t0\t0\t0\n"  // kind 4 skipped
        "-1\t0\t104\t5\t0\t0\t6\t0\t0\t0\t0\t0\t0\t0\t0\n"  // kind -1 skipped
        "1\t9\t106\t4\t-1\t1.7\t3\t900\t0\t2\t1\t2\t3\t4\t5\n");
  Write("gpsdemo.nmea", Rmc(0, "30.000"));
  CommonUiGPSLogSource& s = Make();
  ASSERT_TRUE(s.HasReader());
  EXPECT_TRUE(s.IsTextLog());
  EXPECT_EQ(1, log->Count("~~~ GPS log position source"));

  CGpsTextLog text((folder + "gpsdemo.txt").c_str());
  ASSERT_TRUE(text.Load());
  ASSERT_EQ(3u, text.GetCount());
  EXPECT_EQ(2.0f, text.GetRecord(1).kind);
  EXPECT_EQ(0.0f, text.GetRecord(1).extra1);
  EXPECT_FLOAT_EQ(42.6f, text.GetRecord(1).latitude);
  EXPECT_EQ(1.0f, text.GetRecord(0).gap);
  EXPECT_EQ(5.0f, text.GetRecord(1).gap);
  EXPECT_EQ(-1.0f, text.GetRecord(2).gap);
  EXPECT_EQ(-1.0f, text.GetRecord(2).accuracy);  // the last record's first accuracy
  EXPECT_EQ(5.0f, text.GetRecord(2).extra[4]);

  struct Expect {
    int32 quality, valid;
    bool hasSpeed;
    double latitude;
  } expect[] = {{1, 2, true, 42.5}, {1, 2, false, double(42.6f)}, {2, 0, true, -1.0}, {1, 2, true, 42.5}};
  for (const Expect& e : expect) {
    text.Advance(5000);
    const TGpsLogFix& f = text.GetFix();
    EXPECT_EQ(e.quality, f.fixQuality);
    EXPECT_EQ(e.valid, f.fixValid);
    EXPECT_EQ(e.hasSpeed, f.hasSpeed);
    EXPECT_EQ(e.latitude, f.latitude);
    EXPECT_EQ(5000, f.fixTime);
    EXPECT_FALSE(f.hasCourse);
  }
}

TEST_F(PositionSourceTest, ABrokenTextLogGivesWayToTheNmeaLog) {
  for (const char* broken : {"2\t0\t100\t5\t42.5\t1.5\t6\t1000\t90\n",  // 9 fields
                             "2\t0\t100\t5\t42.5\t1.5\t6\tx\t90\t10\t0\t0\t0\t0\t0\n"}) {
    Write("gpsdemo.txt", std::string("101\t7\t42.6\t1.6\t8\t1100\t45\t-1\n") + broken);
    Write("gpsdemo.nmea", Rmc(0, "30.000"));
    CommonUiGPSLogSource& s = Make();
    EXPECT_TRUE(s.HasReader()) << broken;
    EXPECT_FALSE(s.IsTextLog()) << broken;
  }
  // An empty text log is a log without records: it wins.
  Write("gpsdemo.txt", "");
  EXPECT_TRUE(Make().IsTextLog());
}

// A log above the size a day's drive needs is not read into memory.
TEST_F(PositionSourceTest, AnOversizedNmeaLogIsNotReplayed) {
  const std::string path = folder + "gpsdemo.nmea";
  Write("gpsdemo.nmea", Rmc(0, "30.000"));
  ASSERT_EQ(0, truncate(path.c_str(), off_t(CGpsNmeaLog::kLargestLog) + 1));  // sparse: nothing is written
  CommonUiGPSLogSource& s = Make();
  EXPECT_FALSE(s.HasReader());
  EXPECT_EQ(1, log->Count("~~~ GPS log of 268435457 bytes not replayed"));
  EXPECT_EQ(1, log->Count("~~~ Real GPS position source"));
  // A day's log (about 36 MB at six sentences a second) is read.
  ASSERT_EQ(0, truncate(path.c_str(), 36 * 1024 * 1024));
  EXPECT_TRUE(Make().HasReader());
}

// One fix per second of the clock, in file order, the log looping; an
// invalid status gives an invalid fix; the thread stays two fixes ahead.
TEST_F(PositionSourceTest, NmeaReplayPacedByTheClock) {
  Write("gpsdemo.nmea", Line("GPGGA,120000,4230.000,N,00130.000,E,1,07,1.0,1020.0,M,,,,") + Rmc(0, "30.000") +
                            "$GPXXX noise\r\n" + Line("GNRMC,120000,A,0000.000,N,00000.000,E,1,1,291226,,") +
                            Rmc(1, "31.000") + Rmc(2, "32.000", "V"));
  CommonUiGPSLogSource& s = Make();
  ASSERT_FALSE(s.IsTextLog());
  ASSERT_TRUE(s.Enable());
  TGpsLogFix f1 = FirstFix();
  EXPECT_NEAR(1.5, f1.longitude, 1e-5);
  EXPECT_NEAR(42.5, f1.latitude, 1e-5);
  EXPECT_EQ(1, f1.fixValid);
  EXPECT_TRUE(f1.hasSpeed);
  EXPECT_FLOAT_EQ(10.0f * kNmeaKnotsToMs, f1.speed);
  EXPECT_FLOAT_EQ(90.0f, f1.course);
  EXPECT_DOUBLE_EQ(1020.0, f1.altitude);
  // Within the second: the same fix.
  FakeClock::Advance(999);
  TGpsLogFix again = s.TakeNextFix();
  EXPECT_EQ(f1.fixTime, again.fixTime);
  EXPECT_EQ(f1.longitude, again.longitude);
  FakeClock::MoveBack(999);

  TGpsLogFix f2 = NextFix(f1);
  EXPECT_NEAR(1.0 + 31.0 / 60.0, f2.longitude, 1e-5);
  EXPECT_EQ(f1.fixTime + 1000, f2.fixTime);
  TGpsLogFix f3 = NextFix(f2);
  EXPECT_EQ(0, f3.fixValid);  // status "V"
  TGpsLogFix f4 = NextFix(f3);
  EXPECT_EQ(f1.fixTime, f4.fixTime);  // the log started again
  EXPECT_EQ(1, f4.fixValid);
  EXPECT_NEAR(1.5, f4.longitude, 1e-5);
  // The thread reads ahead to two queued fixes and waits there.
  for (int i = 0; i < 2000 && s.GetQueued() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(2, s.GetQueued());
  // Parked there: the next fixes still come in the log's order.
  TGpsLogFix f5 = NextFix(f4);
  EXPECT_EQ(f2.fixTime, f5.fixTime);
  EXPECT_EQ(f2.longitude, f5.longitude);
  s.StopReplay();
  EXPECT_FALSE(s.HasThread());
}

// A log of LF line ends, as many receivers write it, recorded this decade:
// every fix is replayed at its own date, and one whose latitude holds a
// letter is handed on without a fix.
TEST_F(PositionSourceTest, NmeaLogOfLineFeedsAndADamagedCoordinate) {
  auto lf = [](std::string line) { return line.erase(line.size() - 2, 1); };
  std::string damaged = Line("GPRMC,120001,A,42X0.000,N,00131.000,E,010.0,090.0,291226,,");
  Write("gpsdemo.nmea", lf(Rmc(0, "30.000")) + lf(damaged) + lf(Rmc(2, "32.000")));
  CommonUiGPSLogSource& s = Make();
  ASSERT_TRUE(s.Enable());
  TGpsLogFix f1 = FirstFix();
  std::tm day{};
  day.tm_year = 2026 - 1900;
  day.tm_mon = 11;
  day.tm_mday = 29;
  day.tm_hour = 12;
  EXPECT_EQ(int64(timegm(&day)) * 1000, f1.fixTime);
  EXPECT_EQ(1, f1.fixValid);
  EXPECT_NEAR(1.5, f1.longitude, 1e-5);
  TGpsLogFix f2 = NextFix(f1);
  EXPECT_EQ(0, f2.fixValid);
  EXPECT_NEAR(42.5, f2.latitude, 1e-5);  // nothing of the damaged sentence kept
  TGpsLogFix f3 = NextFix(f2);
  EXPECT_EQ(1, f3.fixValid);
  EXPECT_EQ(f1.fixTime + 2000, f3.fixTime);
  EXPECT_NEAR(1.0 + 32.0 / 60.0, f3.longitude, 1e-5);
  s.StopReplay();
}

TEST_F(PositionSourceTest, TextReplayLoopsAndFeedsTheSensorSide) {
  Write("gpsdemo.txt",
        "2\t0\t100\t5\t42.5\t1.5\t6\t1000\t90\t10\t0\t0\t0\t0\t0\n"
        "2\t0\t101\t5\t42.6\t1.6\t6\t1000\t90\t10\t0\t0\t0\t0\t0\n");
  CommonUiGPSLogSource& s = Make();
  ASSERT_TRUE(s.IsTextLog());
  // Stopped: positions are taken but not handed to the sensor side.
  EXPECT_EQ(nullptr, s.GetPosition());
  ASSERT_TRUE(s.StartUpdates());
  std::vector<TGpsLogFix> fixes{FirstFix()};
  std::vector<double> seen{fixes[0].latitude};
  for (int i = 1; i < 3; ++i) {
    fixes.push_back(NextFix(fixes.back()));
    seen.push_back(fixes.back().latitude);
  }
  EXPECT_EQ((std::vector<double>{double(42.5f), double(42.6f), double(42.5f)}), seen);
  const tq7Api::IPosition* l = s.GetPosition();
  ASSERT_NE(nullptr, l);
  EXPECT_TRUE(l->IsValid());
  // The position is the last fix handed on, or one the thread has read
  // since: it reads ahead in real time, and a fix it queues while none waits
  // is handed on at once (in the same millisecond, maybe). Either way it is
  // one of the log's records, with its speed, and no older than the last fix
  // handed on.
  const tq7Api::ICoordinates& c = l->GetQualifiedCoordinates().GetCoordinates();
  const bool first = c.GetLatitude() == double(42.5f) && c.GetLongitude() == double(1.5f);
  const bool second = c.GetLatitude() == double(42.6f) && c.GetLongitude() == double(1.6f);
  EXPECT_TRUE(first || second) << c.GetLatitude() << ", " << c.GetLongitude();
  EXPECT_TRUE(l->HasSpeed());
  EXPECT_FLOAT_EQ(10.0f, float(l->GetSpeed()));
  const int64 time = l->GetSourceTime().GetMillisecondsSince1970();
  EXPECT_GE(time, fixes[2].fixTime);
  EXPECT_LT(time, fixes[2].fixTime + 20000);
  // The last known position is not the replay's: its owner's, none alone.
  EXPECT_EQ(nullptr, s.GetLastKnownPosition());
  wayline_test::FakePositionSource owner;
  owner.hasLast = true;
  s.SetLastKnownOwner(&owner);
  EXPECT_EQ(&owner.last, s.GetLastKnownPosition());
}

// The thread reads ahead while fixes are taken as fast as the clock lets
// them go: however its reading and waiting fall between the takes, no fix is
// lost or given twice, round after round of the log.
TEST_F(PositionSourceTest, AFastReaderIsHandedEveryFixInTheLogsOrder) {
  Write("gpsdemo.txt",
        "2\t0\t100\t5\t42.5\t1.5\t6\t1000\t90\t10\t0\t0\t0\t0\t0\n"
        "2\t0\t101\t5\t42.6\t1.6\t6\t1000\t90\t10\t0\t0\t0\t0\t0\n"
        "2\t0\t102\t5\t42.7\t1.7\t6\t1000\t90\t10\t0\t0\t0\t0\t0\n");
  CommonUiGPSLogSource& s = Make();
  ASSERT_TRUE(s.StartUpdates());
  const float log[] = {42.5f, 42.6f, 42.7f};
  TGpsLogFix f = FirstFix();
  ASSERT_EQ(log[0], f.latitude);
  // Every take a second later: each one hands on the next fix once read.
  int taken = 1;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (taken < 3000 && std::chrono::steady_clock::now() < end) {
    FakeClock::Advance(1000);
    const TGpsLogFix next = s.TakeNextFix();
    if (next.latitude == f.latitude) {
      std::this_thread::yield();
      continue;
    }
    ASSERT_EQ(log[taken % 3], next.latitude) << "fix " << taken;
    f = next;
    ++taken;
  }
  EXPECT_EQ(3000, taken) << "fixes handed on within 20 s";
  s.StopReplay();
  EXPECT_FALSE(s.HasThread());
}

TEST(LastKnownTextTest, FormatAndParse) {
  TLastKnownText v;
  v.latitude = 42.5063123456;
  v.longitude = 1.5218987654;
  v.hasCourse = 1;
  v.course = 90;
  v.hasSpeed = 1;
  v.speed = 10;
  v.fixState = 0;
  v.fixTime = 1000;
  tq7PAString text;
  FormatLastKnownText(v, text);
  EXPECT_STREQ("42.5063123456;1.5218987654;1;90.0000000000;1;10.0000000000;0;1000", text.GetString());
  TLastKnownText back;
  ASSERT_TRUE(ParseLastKnownText(text.GetString(), back));
  // Read in double precision: nothing of the coordinate is lost.
  EXPECT_DOUBLE_EQ(v.latitude, back.latitude);
  EXPECT_DOUBLE_EQ(v.longitude, back.longitude);
  EXPECT_EQ(1, back.hasCourse);
  EXPECT_EQ(90.0, back.course);
  EXPECT_EQ(10.0, back.speed);
  EXPECT_EQ(1000, back.fixTime);

  const char* refused[] = {"", "42.5;1.5;1;90;1;10;0", "42.5;1.5;1;90;1;10;0;1000;7", "42.5;1.5;x;90;1;10;0;1000",
                           "42.5;1.5;1;90;1;10;0;10.5", "42.5x;1.5;1;90;1;10;0;1000"};
  for (const char* t : refused) {
    TLastKnownText out;
    out.fixTime = 77;
    EXPECT_FALSE(ParseLastKnownText(t, out)) << t;
    EXPECT_EQ(77, out.fixTime) << t;
  }
  // Empty tokens between separators do not count.
  EXPECT_TRUE(ParseLastKnownText(";42.5;;1.5;1;90;1;10;0;1000;", back));
}

}  // namespace
