// Position values, the position service and position streams: the filler
// from the engine's location, trip statistics, listeners, ASPS files byte by
// byte (written, cut, patched, reopened), the replay in time and the track.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "Engine/ApiImpl/PositionService.h"
#include "Engine/ApiImpl/PositionStream.h"
#include "Platform/platform_fixture.h"
#include "support/fake_clock.h"
#include "support/position_recorders.h"

namespace position_test {
namespace {

using tq7ApiImpl::CPositionService;
using tq7ApiImpl::CPositionSourceStream;
using tq7ApiImpl::CPositionStream;
using tq7ApiImpl::TPositionImpl;
using tq7ApiImpl::TPosStatisticsImpl;
using tq7ApiImpl::TSatelliteInfoImpl;

// The cast comes before the multiplication because the product, about 1.36e15, does not fit 32
// bits. All times in these tests are microseconds counted from here.
const int64 kT0 = int64(1356998400) * 1000000;  // 2013-01-01 00:00:00 UTC

// Several tests call this while a CPositionStream still has the file open, so what they compare is
// what the stream has already handed to the system, not what it writes on closing. A file that
// cannot be opened gives an empty vector.
std::vector<uint8> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
// Replaces the whole file, so a shorter vector leaves no old tail behind. The stream closes on
// return, and the next Open sees every byte.
void WriteBytes(const std::string& path, const std::vector<uint8>& b) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}
// There is no bounds check: at + 3 must lie inside the vector, so tests assert the size first
// where it could differ. Each byte is widened to uint32 before its shift, which keeps the top byte
// out of a signed int.
uint32 Le32(const std::vector<uint8>& b, size_t at) {
  return uint32(b[at]) | uint32(b[at + 1]) << 8 | uint32(b[at + 2]) << 16 | uint32(b[at + 3]) << 24;
}
// Negative fields are passed in as uint32 and keep their two's complement bytes: -89 is stored as
// A7 FF FF FF.
void SetLe32(std::vector<uint8>& b, size_t at, uint32 v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8(v >> (8 * i));
}

// A valid fix at lat/lon taken at micros (source time and time).
TPositionImpl Fix(double lat, double lon, int64 micros, double speed = 0) {
  // Speed is flagged as present even at the default 0, while course and satellites are left as the
  // constructor sets them. A test that depends on either sets it itself.
  TPositionImpl p;
  p.SetValid(true);
  p.SetMethod(3);
  p.Coordinates().GetCoordinates().SetLatitude(lat);
  p.Coordinates().GetCoordinates().SetLongitude(lon);
  p.Coordinates().GetCoordinates().SetAltitude(0);
  p.SetSpeed(speed);
  p.SetHasSpeed(true);
  p.SetSourceTime(tq7PTime(micros));
  p.SetTime(tq7PTime(micros));
  return p;
}

// Each test gets its own new directory and a single file path in it, so tests running side by side
// cannot meet in the same track file.
class PositionTest : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // mkdtemp overwrites the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/wayline_pos_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    dir = tmpl;
    path = dir + "/track.asps";
  }
  void TearDown() override {
    // The file goes first because rmdir removes only an empty directory. The result is ignored, as
    // many tests never create the file.
    std::remove(path.c_str());
    rmdir(dir.c_str());
    PlatformTest::TearDown();
  }
  // Widens byte by byte, which is right only for ASCII, as the paths built in SetUp are.
  std::u16string W(const std::string& s) { return std::u16string(s.begin(), s.end()); }
  // The temporary string lives until the end of the full expression, so the pointer is valid for
  // the whole call but not after it.
  int32 Open(CPositionStream& s) { return s.Open(W(path).c_str()); }
  // A stream of n fixes a second apart along a line, closed again.
  void WriteTrack(int n) {
    // The destructor at the end of this function closes the file, so callers can read or reopen it
    // at once. A failed ASSERT here returns from the helper only; the calling test carries on.
    CPositionStream s;
    ASSERT_EQ(0, Open(s));
    // The time offset i * 1000000 is an int product and fits up to i = 2147, far above the longest
    // track used here. Point i lies at latitude 42.5 + i * 0.0001, longitude 1.5 + i * 0.0002 and
    // i seconds, so an index can be told from any of the three.
    for (int i = 0; i < n; ++i) ASSERT_EQ(0, s.Write(Fix(42.5 + i * 1e-4, 1.5 + i * 2e-4, kT0 + i * 1000000)));
  }
  std::string dir, path;
};

// The filler from the engine location: satellites by raw signal, the method
// by the location kind.
TEST_F(PositionTest, FillerTakesSatellitesBySignalAndTheMethodByKind) {
  TQ7::TAdvancedLocation l;
  l.satellites = 3;
  // The array index is the satellite id minus one. Raw 135 comes out below as signal 35 with the
  // used flag clear, while raw 35 gives the same strength with the flag set.
  l.satSignals[4] = 135;  // satellite 5: seen, not used
  l.satSignals[6] = 35;   // satellite 7: used
  l.satSignals[8] = 200;  // satellite 9: left out
  l.satAzimuths[6] = 270;
  l.satElevations[6] = 45;
  TPositionImpl p;
  p.FillFromLocation(l, 0);
  ASSERT_EQ(2, p.GetSatellites().Count());
  const tq7Api::ISatelliteInfo* a = p.GetSatellites().GetAt(0);
  const tq7Api::ISatelliteInfo* b = p.GetSatellites().GetAt(1);
  EXPECT_EQ(5, a->GetId());
  EXPECT_EQ(35, a->GetSignalStrength());
  EXPECT_FALSE(a->IsUsedInFix());
  EXPECT_EQ(7, b->GetId());
  EXPECT_EQ(35, b->GetSignalStrength());
  EXPECT_TRUE(b->IsUsedInFix());
  EXPECT_EQ(270, b->GetAzimuth());
  EXPECT_EQ(45, b->GetElevation());
  // The pointer is kept to show that a refill writes into the existing items: after satellite 5
  // drops out, the same object describes satellite 7. A caller holding an item across a fill
  // therefore sees its contents change.
  const tq7Api::ISatelliteInfo* kept = a;
  l.satSignals[4] = 0xFF;
  p.FillFromLocation(l, 0);
  ASSERT_EQ(1, p.GetSatellites().Count());
  EXPECT_EQ(kept, p.GetSatellites().GetAt(0)) << "the items are reused in order";
  EXPECT_EQ(7, p.GetSatellites().GetAt(0)->GetId());
  l.satellites = 0;
  p.FillFromLocation(l, 0);
  EXPECT_EQ(0, p.GetSatellites().Count()) << "no satellites below a count of 1";

  // Pairs of engine location kind and expected method. The second argument of the filler, 7 here,
  // must come back unchanged as the position state whatever the kind.
  const struct {
    int32 kind, method;
  } kinds[] = {{0, 3}, {1, 4}, {2, 5}, {3, 1}, {4, 0}};
  for (const auto& k : kinds) {
    l.locationKind = k.kind;
    p.FillFromLocation(l, 7);
    EXPECT_EQ(k.method, p.GetMethod()) << k.kind;
    EXPECT_EQ(7, p.GetPositionState());
  }
  p.Reset();
  // The loop ended with method 0, so the 1 found here was set by Reset and is not left over.
  EXPECT_EQ(1, p.GetMethod());
  EXPECT_FALSE(p.IsValid() || p.HasSpeed() || p.HasCourse());
}

// The coordinates stay at 0/0 throughout, so any distance comes from speed multiplied by elapsed
// time and not from movement between points.
TEST_F(PositionTest, StatisticsAddStepsOfTimeAndSpeed) {
  struct Step {
    int64 ms;  // time of the update after the first at 0
    double speed;
  };
  const struct Case {
    const char* name;
    std::vector<Step> steps;
    double distance;
    int32 durationMs;
    int32 durationS;
    double average;
  } cases[] = {
      {"one second at 10 m/s", {{1000, 10}}, 10, 1000, 1, 10},
      {"equal times count 1 ms", {{0, 10}}, 0, 1, 0, 0},
      {"a clock put back counts 1 ms", {{-5000, 10}}, 0, 1, 0, 0},
      {"2999 ms answer 2 s", {{2999, 1}}, 2, 2999, 2, 2 * 1000.0 / 2999},
      {"half a metre a second is lost to truncation", {{1000, 0.5}, {2000, 0.5}, {3000, 0.5}}, 0, 3000, 3, 0},
  };
  // The first update only sets the starting time; its speed is 0, so the 10 m in the first case
  // comes from the later fix's speed. For 2999 ms at 1 m/s the product 2.999 is cut to 2, and the
  // average is 2 * 1000 / 2999, about 0.667. At 0.5 m/s each one-second step is cut to 0 before
  // adding, so three steps still give 0 and not 1.
  for (const Case& c : cases) {
    TPosStatisticsImpl s;
    s.Update(Fix(0, 0, kT0));
    for (const Step& st : c.steps) s.Update(Fix(0, 0, kT0 + st.ms * 1000, st.speed));
    EXPECT_EQ(c.distance, s.GetDistance()) << c.name;
    EXPECT_EQ(c.durationMs, s.GetDurationMs()) << c.name;
    EXPECT_EQ(c.durationS, s.GetDuration()) << c.name;
    EXPECT_NEAR(c.average, s.GetAverageSpeed(), 1e-5) << c.name;
  }
}

TEST_F(PositionTest, SatelliteAndStatisticsByteForms) {
  TSatelliteInfoImpl s;
  s.usedInFix = true;
  // Four different bytes make the byte order visible: they must appear as 4, 3, 2, 1 in the
  // expected form.
  s.azimuth = 0x01020304;
  s.elevation = 5;
  s.signal = 40;
  s.id = 31;
  uint8 b[TSatelliteInfoImpl::kSerializedSize];
  // 17 is one flag byte plus four 32-bit integers. A buffer one byte short makes Serialize return
  // 0, so a caller has to test the result before using the bytes.
  ASSERT_EQ(17u, s.Serialize(b, sizeof b));
  const std::vector<uint8> expected = {1, 4, 3, 2, 1, 5, 0, 0, 0, 40, 0, 0, 0, 31, 0, 0, 0};
  EXPECT_EQ(expected, std::vector<uint8>(b, b + 17));
  EXPECT_EQ(0u, s.Serialize(b, 16));
  TSatelliteInfoImpl back;
  ASSERT_EQ(17u, back.Deserialize(b, 17));
  EXPECT_EQ(31, back.GetId());
  EXPECT_EQ(0x01020304, back.GetAzimuth());

  TPosStatisticsImpl st;
  st.Update(Fix(0, 0, kT0));
  st.Update(Fix(0, 0, kT0 + 2000000, 12.5));
  uint8 sb[24];
  ASSERT_EQ(24u, st.Serialize(sb, sizeof sb));
  // 12.5 m/s for 2 s gives 25 m at offset 16, and the duration in milliseconds follows at offset
  // 20. The maximum speed is checked through the round trip below instead of by offset.
  EXPECT_EQ(25u, Le32(std::vector<uint8>(sb, sb + 24), 16));
  EXPECT_EQ(2000u, Le32(std::vector<uint8>(sb, sb + 24), 20));
  TPosStatisticsImpl other;
  ASSERT_EQ(24u, other.Deserialize(sb, 24));
  EXPECT_EQ(12.5, other.GetMaxSpeed());
  EXPECT_EQ(25, other.GetDistance());
  EXPECT_EQ(0u, other.Deserialize(sb, 23));
}

using RecordingListener = wayline_test::PositionRecorder;

// The service's interval is the smallest one its present listeners asked for: 1000 and 500 give
// 500, removing the 500 brings back 1000, and with no listeners it is 0. A refused null listener
// must not leave its 100 behind.
TEST_F(PositionTest, ServiceIntervalFollowsItsListeners) {
  CPositionService service;
  RecordingListener a, b, never;
  EXPECT_EQ(-15, service.AddListener(nullptr, 100));
  EXPECT_EQ(0, service.GetUpdateInterval());
  ASSERT_EQ(0, service.AddListener(&a, 1000));
  ASSERT_EQ(0, service.AddListener(&b, 500));
  EXPECT_EQ(500, service.GetUpdateInterval());
  EXPECT_EQ(0, service.RemoveListener(&b));
  EXPECT_EQ(1000, service.GetUpdateInterval());
  EXPECT_EQ(-11, service.RemoveListener(&never));
  EXPECT_EQ(0, service.RemoveListener(&a));
  EXPECT_EQ(0, service.GetUpdateInterval());
  EXPECT_EQ(-4, service.Unsupported1());
}

TEST_F(PositionTest, ServiceUpdatesNotifyByStatusAndSilence) {
  CPositionService service;
  RecordingListener l;
  ASSERT_EQ(0, service.AddListener(&l, 1000));
  // A new service already has status 2, so the first update below, status 2 without a valid
  // position, changes nothing.
  EXPECT_EQ(2, service.GetStatus());
  TPositionImpl none;
  service.UpdatePositionAndState(none, 2, false);
  EXPECT_TRUE(l.statuses.empty()) << "no position before and none now";

  service.UpdatePositionAndState(Fix(42.5, 1.5, kT0, 10), 0, false);
  ASSERT_EQ(1u, l.statuses.size());
  EXPECT_EQ(42.5, service.GetLastValidPosition().GetQualifiedCoordinates().GetCoordinates().GetLatitude());

  // Silent: the position and the statistics move, the last valid position
  // stays and nobody is told.
  service.UpdatePositionAndState(Fix(42.6, 1.5, kT0 + 1000000, 10), 0, true);
  // The count is still 1, yet the distance below is 10: one second at 10 m/s was added by the
  // silent update.
  EXPECT_EQ(1u, l.statuses.size());
  EXPECT_EQ(42.6, service.GetPosition().GetQualifiedCoordinates().GetCoordinates().GetLatitude());
  EXPECT_EQ(42.5, service.GetLastValidPosition().GetQualifiedCoordinates().GetCoordinates().GetLatitude());
  EXPECT_EQ(10, service.GetStatistics().GetDistance());

  // Not valid: told, last valid and statistics unchanged.
  TPositionImpl lost = Fix(43, 1.5, kT0 + 2000000, 10);
  lost.SetValid(false);
  service.UpdatePositionAndState(lost, 0, false);
  EXPECT_EQ(2u, l.statuses.size());
  EXPECT_EQ(42.5, service.GetLastValidPosition().GetQualifiedCoordinates().GetCoordinates().GetLatitude());
  EXPECT_EQ(10, service.GetStatistics().GetDistance());

  // The status goes from 0 to 2 here, and that change is worth a notification even without a
  // position. The repeated call changes nothing, so the total goes from 2 to 3 and stays there.
  service.UpdatePositionAndState(none, 2, false);
  service.UpdatePositionAndState(none, 2, false);
  EXPECT_EQ(3u, l.statuses.size()) << "the second status 2 in a row tells nobody";
  service.Detach();
  EXPECT_EQ(2, service.GetStatus());
  EXPECT_EQ(0, service.GetStatistics().GetDistance());
}

// A listener that registers from inside its callback changes the list being walked. The service
// starts the round again, but only once; without that limit the second case would never finish.
TEST_F(PositionTest, RegisteringInsideTheRoundRestartsItOnce) {
  const struct {
    const char* name;
    int addsLeft;
    bool always;
    size_t calls;
  } cases[] = {
      {"one registration restarts the round", 1, false, 3},
      {"a listener registering on every call ends after one restart", 0, true, 2},
  };
  for (const auto& c : cases) {
    // Cleared for each case, otherwise the error logged in the first case would satisfy the check
    // in the second.
    log->lines.clear();
    CPositionService service;
    RecordingListener l;
    l.service = &service;
    l.addsLeft = c.addsLeft;
    l.addAlways = c.always;
    ASSERT_EQ(0, service.AddListener(&l, 1000));
    service.UpdatePositionAndState(Fix(42.5, 1.5, kT0), 0, false);
    EXPECT_EQ(c.calls, l.statuses.size()) << c.name;
    // Reads as 1 <= count: at least one such error is required, and more are accepted.
    EXPECT_LE(1, log->CountLevel(TQ7_LOG_ERROR,
                                 "Position service - Registering/Unregistering a position listener while in "
                                 "PositionInfoUpdated is not allowed"))
        << c.name;
  }
}

TEST_F(PositionTest, NewStreamIsItsHeaderAndRecordsFollowIt) {
  {
    // The inner scope closes the stream before the whole file is measured and before it is opened
    // a second time.
    CPositionStream s;
    ASSERT_EQ(0, Open(s));
    // Four bytes of signature, then version 2, record size 0x59 = 89 and interval 0x3E8 = 1000,
    // each as a little-endian 32-bit value. The header must be on disk right after Open, before
    // any record is written.
    const std::vector<uint8> header = {0x41, 0x53, 0x50, 0x53, 2, 0, 0, 0, 0x59, 0, 0, 0, 0xE8, 3, 0, 0};
    EXPECT_EQ(header, FileBytes(path));
    TPositionImpl p = Fix(42.5, 1.5, kT0);
    p.Coordinates().GetCoordinates().SetAltitude(123.4567);
    p.Coordinates().SetHorizontalAccuracy(-1);
    p.SetCourse(90.5);
    p.SetHasCourse(true);
    p.SetSatelliteCount(15);
    // 15 satellites are more than a record holds. The entries begin at offset 41 and take 4 bytes
    // each, so (89 - 41) / 4 = 12 fit and the last three are dropped.
    for (int i = 0; i < 15; ++i) {
      TSatelliteInfoImpl* sat = static_cast<TSatelliteInfoImpl*>(p.Satellites().AddNew());
      sat->id = i + 1;
      sat->azimuth = 300 + i;
      sat->elevation = 60;
      sat->signal = 40;
      sat->usedInFix = i % 2 == 0;
    }
    ASSERT_EQ(0, s.Write(p));
    TPositionImpl q = Fix(42.6, 1.6, kT0 + 1000000);
    q.SetHasCourse(false);
    ASSERT_EQ(0, s.Write(q));
    ASSERT_EQ(0, s.Write(Fix(42.7, 1.7, kT0 + 2000000)));
    EXPECT_EQ(3, s.GetCount());
  }
  const std::vector<uint8> bytes = FileBytes(path);
  // 16 header bytes plus 3 * 89 = 283. The ASSERT also guards the indexing below, which does not
  // check bounds.
  ASSERT_EQ(283u, bytes.size());
  // Offsets are relative to the record, which follows the 16-byte header. Longitude comes first,
  // then latitude, both in units of 1e-7 degree. Altitude and course are in thousandths, and
  // altitude is truncated: 123.4567 becomes 123456 and reads back as 123.456. An accuracy of -1 is
  // stored as 0x7FFFFFFF and comes back as -1.
  EXPECT_EQ(15000000u, Le32(bytes, 16 + 1));
  EXPECT_EQ(425000000u, Le32(bytes, 16 + 5));
  EXPECT_EQ(123456u, Le32(bytes, 16 + 9));
  EXPECT_EQ(0x7FFFFFFFu, Le32(bytes, 16 + 13));
  EXPECT_EQ(90500u, Le32(bytes, 16 + 21));
  EXPECT_EQ(12, bytes[16 + 39]);
  // Byte 39 is the satellite count and byte 40 the number of entries that follow. Each entry packs
  // into 32 bits: used flag in bit 0, azimuth from bit 1, elevation from bit 10, signal from bit
  // 17 and id from bit 24. Azimuth has nine bits, enough for 300.
  EXPECT_EQ(12, bytes[16 + 40]);
  // Satellite 1: used, azimuth 300, elevation 60, signal 40, id 1.
  EXPECT_EQ(1u | 300u << 1 | 60u << 10 | 40u << 17 | 1u << 24, Le32(bytes, 16 + 41));

  CPositionStream s;
  ASSERT_EQ(0, Open(s));
  EXPECT_EQ(3, s.GetCount());
  const tq7Api::IPosition* r = s.GetPosition(0);
  ASSERT_NE(nullptr, r);
  EXPECT_DOUBLE_EQ(123.456, r->GetQualifiedCoordinates().GetCoordinates().GetAltitude());
  EXPECT_EQ(-1.0, r->GetQualifiedCoordinates().GetHorizontalAccuracy());
  EXPECT_TRUE(r->HasCourse());
  EXPECT_DOUBLE_EQ(90.5, r->GetCourse());
  EXPECT_EQ(12, r->GetSatelliteCount());
  ASSERT_EQ(12, r->GetSatellites().Count());
  EXPECT_EQ(12, r->GetSatellites().GetAt(11)->GetId());
  EXPECT_FALSE(r->GetSatellites().GetAt(1)->IsUsedInFix());
  EXPECT_EQ(kT0, tq7ApiImpl::TimeToMicros(r->GetSourceTime()));
  r = s.GetPosition(1);
  ASSERT_NE(nullptr, r);
  EXPECT_FALSE(r->HasCourse());
  // Record 1 was written without satellites, so a 0 right after the read of record 0 shows that
  // the twelve entries are not carried over.
  EXPECT_EQ(0, r->GetSatellites().Count());
  EXPECT_EQ(nullptr, s.GetPosition(3));
  EXPECT_EQ(nullptr, s.GetPosition(-1));
}

// Invalid fixes and coordinates past 180 or -90 give -6, too many satellites -15. The 15
// satellites of the previous test are cut down to fit, but 33 are refused outright.
TEST_F(PositionTest, WritesOutOfRangeOrWithTooManySatellitesAreRefused) {
  CPositionStream s;
  ASSERT_EQ(0, Open(s));
  EXPECT_EQ(-6, s.Write(Fix(42.5, 180.00001, kT0)));
  EXPECT_EQ(0, s.Write(Fix(42.5, 179.99999, kT0)));
  EXPECT_EQ(-6, s.Write(Fix(-90.00001, 1, kT0)));
  TPositionImpl invalid = Fix(42.5, 1.5, kT0);
  invalid.SetValid(false);
  EXPECT_EQ(-6, s.Write(invalid));
  TPositionImpl many = Fix(42.5, 1.5, kT0);
  for (int i = 0; i < 33; ++i) many.Satellites().AddNew();
  EXPECT_EQ(-15, s.Write(many));
  EXPECT_EQ(1, s.GetCount());
  // Only the fix at 179.99999 was accepted, so exactly one record follows the header: a refused
  // write leaves no bytes behind.
  EXPECT_EQ(16u + 89u, FileBytes(path).size());
}

TEST_F(PositionTest, IntervalFollowsTheSmallestSpacingButNotRepeatedTimes) {
  CPositionStream s;
  ASSERT_EQ(0, Open(s));
  ASSERT_EQ(0, s.Write(Fix(42.5, 1.5, kT0)));
  ASSERT_EQ(0, s.Write(Fix(42.5, 1.5, kT0)));  // a receiver repeating its fix
  // Offset 12 of the header is the interval, rewritten in place as records arrive. Two fixes with
  // the same time have a spacing of 0, which is skipped; taking it as the minimum would leave an
  // interval of 0.
  EXPECT_EQ(1000u, Le32(FileBytes(path), 12));
  ASSERT_EQ(0, s.Write(Fix(42.5, 1.5, kT0 + 500000)));
  EXPECT_EQ(500u, Le32(FileBytes(path), 12));
  ASSERT_EQ(0, s.Write(Fix(42.5, 1.5, kT0 + 1500000)));
  // The last spacing was a full second, but the interval only ever shrinks here and stays at 500.
  EXPECT_EQ(500u, s.GetInterval());
}

TEST_F(PositionTest, PatchedHeadersAndCutFiles) {
  WriteTrack(3);
  const std::vector<uint8> good = FileBytes(path);
  struct Case {
    const char* name;
    size_t cut;
    int version;
    int recordSize;
    int32 open;
    int count;
  };
  // Columns are the bytes cut from the end, the patched version and record size, the result of
  // Open and the count. A last record with 89 - 22 = 67 bytes is still counted, one with 66 is
  // not.
  const Case cases[] = {
      {"whole", 0, 2, 89, 0, 3},
      {"last record short by 22 bytes still counts", 22, 2, 89, 0, 3},
      {"last record short by 23 bytes does not", 23, 2, 89, 0, 2},
      {"version 3 is refused", 0, 3, 89, -15, 0},
      {"version 1 is read", 0, 1, 89, 0, 3},
      {"record size 0", 0, 2, 0, -6, 0},
      {"record size 40", 0, 2, 40, -6, 0},
      {"record size negative", 0, 2, -89, -6, 0},
  };
  for (const Case& c : cases) {
    // Every case starts from the intact bytes, because the file on disk still carries the previous
    // case's patch.
    std::vector<uint8> b = good;
    b.resize(b.size() - c.cut);
    SetLe32(b, 4, uint32(c.version));
    SetLe32(b, 8, uint32(c.recordSize));
    WriteBytes(path, b);
    log->lines.clear();
    CPositionStream s;
    EXPECT_EQ(c.open, Open(s)) << c.name;
    if (c.open == 0) {
      EXPECT_EQ(c.count, s.GetCount()) << c.name;
    }
    if (c.version == 3) {
      EXPECT_EQ(1, log->Count("CPositionStream::Open(" + path + ") - I/O error, position(3).")) << c.name;
    }
  }
  std::vector<uint8> bad = good;
  bad[0] = 'X';
  WriteBytes(path, bad);
  CPositionStream s;
  EXPECT_EQ(-6, Open(s));
  // Open writes a header into a new file, but it must not do so over an existing file it cannot
  // recognise, or the user's data would be lost.
  EXPECT_EQ(bad, FileBytes(path)) << "a refused file is left as it was";
}

TEST_F(PositionTest, ReadsNoMoreSatelliteEntriesThanTheRecordHolds) {
  WriteTrack(1);
  std::vector<uint8> b = FileBytes(path);
  // Offset 40 is the entry count, set here to far more than the record can hold. The reader must
  // stop at (89 - 41) / 4 = 12, or it would run past the record.
  b[16 + 40] = 255;  // n claims 255 entries in an 89-byte record
  WriteBytes(path, b);
  CPositionStream s;
  ASSERT_EQ(0, Open(s));
  const tq7Api::IPosition* p = s.GetPosition(0);
  ASSERT_NE(nullptr, p);
  EXPECT_EQ(12, p->GetSatellites().Count());
}

TEST_F(PositionTest, WriteAfterATornRecordReplacesIt) {
  WriteTrack(3);
  std::vector<uint8> b = FileBytes(path);
  b.resize(b.size() - 10);
  WriteBytes(path, b);
  CPositionStream s;
  ASSERT_EQ(0, Open(s));
  // The torn record keeps 79 of its 89 bytes, enough to be counted, so GetCount may be one higher
  // than the number of readable records. Callers have to expect a null from GetPosition for the
  // last index.
  EXPECT_EQ(3, s.GetCount());
  EXPECT_EQ(nullptr, s.GetPosition(2)) << "a torn record never reads as complete";
  // The new record goes to index 2, over the torn one. Appending at the end of the file would
  // shift it by 79 bytes and break the fixed 89-byte grid by which records are found.
  ASSERT_EQ(0, s.Write(Fix(45, 2, kT0 + 9000000)));
  EXPECT_EQ(3, s.GetCount());
  EXPECT_EQ(16u + 3 * 89u, FileBytes(path).size());
  const tq7Api::IPosition* p = s.GetPosition(2);
  ASSERT_NE(nullptr, p);
  EXPECT_EQ(45, p->GetQualifiedCoordinates().GetCoordinates().GetLatitude());
  EXPECT_EQ(kT0 + 9000000, tq7ApiImpl::TimeToMicros(p->GetSourceTime()));
}

TEST_F(PositionTest, AdvanceFindsTheLastRecordBeforeTheClock) {
  WriteTrack(5);
  CPositionStream s;
  ASSERT_EQ(0, Open(s));
  const struct {
    int64 clock;
    int32 index;
    bool end;
    double lat;
  } cases[] = {
      {kT0 + 500000, 0, false, 42.5},
      {kT0 + 2500000, 2, false, 42.5002},
      {kT0 + 4000000, 3, false, 42.5003},
      {kT0 + 9000000, 4, true, 42.5004},
  };
  // The record must be strictly earlier than the clock: at exactly 4 s, record 4 has that same
  // time and record 3 is returned. Only a clock past the last record sets end, and the last
  // position is still returned then. The index is both input and output, so it restarts at 0 for
  // each case.
  for (const auto& c : cases) {
    int32 index = 0;
    bool end = false;
    const tq7Api::IPosition* p = s.Advance(index, c.clock, end);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(c.index, index) << c.clock - kT0;
    EXPECT_EQ(c.end, end) << c.clock - kT0;
    EXPECT_NEAR(c.lat, p->GetQualifiedCoordinates().GetCoordinates().GetLatitude(), 1e-9) << c.clock - kT0;
  }
  // Starting from -1 proves that the call itself stored the 0.
  int32 index = -1;
  const tq7Api::IPosition* first = s.FindFirstValid(index);
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(0, index);
}

TEST_F(PositionTest, CoordinatesOnlyReadIsReadAgainInFull) {
  WriteTrack(2);
  CPositionStream s;
  ASSERT_EQ(0, Open(s));
  ASSERT_NE(nullptr, s.GetPosition(0));  // the other slot holds a full record 0
  // The list reads only coordinates into the stream's cache. If such a partial record were taken
  // for a full one, the later GetPosition(1) would return the time left in the slot by record 0.
  tq7Api::IList<tq7Api::ICoordinates>& list = s.GetCoordinatesList();
  ASSERT_EQ(2, list.Count());
  const tq7Api::ICoordinates* c = static_cast<const tq7Api::IList<tq7Api::ICoordinates>&>(list).GetAt(1);
  ASSERT_NE(nullptr, c);
  EXPECT_NEAR(1.5002, c->GetLongitude(), 1e-9);
  tq7ApiImpl::TCoordinates out;
  EXPECT_EQ(0, list.CopyAt(out, 0));
  EXPECT_NEAR(42.5, out.GetLatitude(), 1e-9);
  EXPECT_NE(0, list.CopyAt(out, 2));
  // The list is a read-only view of the file, so adding to it is refused.
  EXPECT_EQ(-4, list.Add(out));
  const tq7Api::IPosition* p = s.GetPosition(1);
  ASSERT_NE(nullptr, p);
  EXPECT_EQ(kT0 + 1000000, tq7ApiImpl::TimeToMicros(p->GetSourceTime())) << "not record 0's time";
}

using wayline_test::CountingStreamListener;

TEST_F(PositionTest, TrackSegmentsJoinAndFollowWrites) {
  WriteTrack(150);
  CPositionStream s;
  ASSERT_EQ(0, Open(s));
  EXPECT_EQ(-15, CPositionStream().EnableTrack());
  ASSERT_EQ(0, s.EnableTrack());
  // Segments hold 100 records each. Of 150 records the first takes 0 to 99; the second takes 100
  // to 149 plus a copy of record 99 in front, hence 51 points. The copy closes the gap between the
  // two drawn lines.
  ASSERT_EQ(2, s.GetSegmentCount());
  ASSERT_EQ(2u, s.GetTrack().size());
  EXPECT_EQ(100u, s.GetTrack()[0].size());
  ASSERT_EQ(51u, s.GetTrack()[1].size());
  EXPECT_EQ(s.GetTrack()[0].back(), s.GetTrack()[1].front()) << "segment 1 begins with record 99's point";
  // Map units: the stored 1e-7 values divided by 100, truncated.
  const vec2i record100(int32(std::trunc((1.5 + 100 * 2e-4) * 1e7)) / 100, int32(std::trunc((42.5 + 100 * 1e-4) * 1e7)) / 100);
  // Index 1 is record 100, since index 0 is the repeated point; x is longitude and y latitude. The
  // expected value repeats the writer's arithmetic, because a product just below a whole number
  // would truncate one lower.
  EXPECT_EQ(record100, s.GetTrack()[1][1]);
  std::vector<vec2i> points;
  // GetSegment adds the first new point of the following segment, so 100 becomes 101. With true as
  // the last argument it returns only two points, the second being the segment's last.
  ASSERT_TRUE(s.GetSegment(0, points, false));
  ASSERT_EQ(101u, points.size()) << "the last point is the next segment's first";
  EXPECT_EQ(s.GetTrack()[1][1], points.back());
  ASSERT_TRUE(s.GetSegment(1, points, true));
  ASSERT_EQ(2u, points.size());
  EXPECT_EQ(s.GetTrack()[1].back(), points[1]);
  EXPECT_FALSE(s.GetSegment(2, points, false));

  CountingStreamListener l;
  ASSERT_TRUE(s.AddListener(&l));
  ASSERT_TRUE(s.AddListener(&l));
  // Records 150 to 200 are 51 writes. Record 200 opens a third segment, which then holds the copy
  // of record 199 and record 200 itself.
  for (int i = 150; i < 201; ++i) ASSERT_EQ(0, s.Write(Fix(42.5 + i * 1e-4, 1.5 + i * 2e-4, kT0 + i * 1000000)));
  EXPECT_EQ(51, l.calls) << "added twice, told once";
  ASSERT_EQ(3u, s.GetTrack().size());
  EXPECT_EQ(2u, s.GetTrack()[2].size());
  EXPECT_EQ(s.GetTrack()[1].back(), s.GetTrack()[2].front());
  // Longitude grows with the index, so the first point gives the left edge and the second the
  // right.
  const recti* box = s.GetChunkRect(2);
  ASSERT_NE(nullptr, box);
  EXPECT_EQ(s.GetTrack()[2][0].x, box->left);
  EXPECT_EQ(s.GetTrack()[2][1].x, box->right);
  // The listener is declared after the stream and destroyed before it, so it is taken off while
  // both still exist.
  s.RemoveListener(&l);
}

TEST_F(PositionTest, ReplaySourceStatesAndSpeed) {
  // Replay time is driven by Advance on the fake clock instead of real waiting, which makes the
  // exact clock values below possible.
  wayline_test::FakeClock::InstallForStopwatches();
  {
    CPositionStream empty;
    // Opening a path with no file creates a stream with a header and no records, so there is
    // nothing to replay and Start fails with -28.
    ASSERT_EQ(0, Open(empty));
    CPositionSourceStream none(&empty);
    EXPECT_EQ(-28, none.Start(nullptr));
    EXPECT_EQ(2, none.GetState());
    EXPECT_EQ(2, none.GetStatus());
  }
  std::remove(path.c_str());
  WriteTrack(10);
  CPositionStream s;
  ASSERT_EQ(0, Open(s));
  CPositionSourceStream source(&s);
  EXPECT_EQ(15, source.GetMaxSpeedFactor());
  EXPECT_EQ(-15, source.SetSpeedFactor(0));
  EXPECT_EQ(-15, source.SetSpeedFactor(16));
  // Pause and Stop are valid only after a Start, and a second Start while running is refused as
  // well. After a Pause, Start is accepted and resumes.
  EXPECT_EQ(-5, source.Pause());
  EXPECT_EQ(-5, source.Stop());
  EXPECT_EQ(1000, source.GetUpdateInterval());
  ASSERT_EQ(0, source.SetSpeedFactor(4));
  wayline_test::StreamEndCounter end;
  ASSERT_EQ(0, source.Start(&end));
  EXPECT_EQ(-5, source.Start(&end));
  EXPECT_EQ(0, source.GetStatus());
  wayline_test::FakeClock::Advance(1000);
  const tq7Api::IPosition* p = source.GetPosition();
  ASSERT_NE(nullptr, p);
  EXPECT_EQ(kT0 + 4000000, source.GetClock()) << "one second at factor 4";
  // The clock stands at exactly 4 s, and as in Advance only records before it count, so record 3
  // is current and not record 4.
  EXPECT_EQ(kT0 + 3000000, tq7ApiImpl::TimeToMicros(p->GetSourceTime()));
  ASSERT_EQ(0, source.Pause());
  wayline_test::FakeClock::Advance(5000);
  EXPECT_EQ(p, source.GetPosition());
  EXPECT_EQ(kT0 + 4000000, source.GetClock()) << "paused";
  ASSERT_EQ(0, source.Start(&end));
  // 3 s at factor 4 add 12 s, well past the last record at 9 s. The source stays on record 9 and
  // reports the end once.
  wayline_test::FakeClock::Advance(3000);
  p = source.GetPosition();
  EXPECT_EQ(kT0 + 9000000, tq7ApiImpl::TimeToMicros(p->GetSourceTime()));
  EXPECT_EQ(1, end.ends);
  ASSERT_EQ(0, source.Stop());
  wayline_test::FakeClock::RemoveAll();
}

// A child appends fixes, one flush each, and is killed at seeded times: the
// reopened stream reads every complete record as written and never a torn
// one.
TEST_F(PositionTest, KilledWriterLeavesCompleteRecords) {
  // The fixed seed gives the same sequence of delays on each run.
  std::mt19937 random(119);
  for (int round = 0; round < 6; ++round) {
    // Without this the child would open the previous round's file and add to it, and record i
    // would no longer match the values expected for i.
    std::remove(path.c_str());
    // The child says when its first record is out, so the kill always falls
    // inside the writing however slowly the child got going.
    int started[2];
    ASSERT_EQ(0, pipe(started));
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The child leaves only through _exit or the kill, so it never runs the parent's test
      // cleanup or exit handlers. Its exit codes tell the failing step apart.
      close(started[0]);
      CPositionStream s;
      if (s.Open(W(path).c_str()) != 0) _exit(2);
      for (int i = 0;; ++i) {
        // The coordinates repeat every 1000 records to stay in range, while the time keeps rising.
        // The int64 cast is needed because the child may pass record 2147 before it is killed.
        if (s.Write(Fix(40 + (i % 1000) * 1e-3, 1 + (i % 1000) * 1e-3, kT0 + int64(i) * 1000000)) != 0) _exit(3);
        if (i == 0 && (write(started[1], "s", 1) != 1 || close(started[1]) != 0)) _exit(4);
      }
    }
    // The parent gives up its own write end, so that read returns 0 if the child dies early. With
    // that end still open, read would wait forever.
    close(started[1]);
    char mark = 0;
    ASSERT_EQ(1, read(started[0], &mark, 1)) << round << " the writer ended before its first record";
    close(started[0]);
    // A delay from 2000 to 21999 microseconds after the first record.
    usleep(useconds_t(2000 + random() % 20000));
    kill(pid, SIGKILL);
    int status = 0;
    // Waiting for the child ensures that it is gone before the file is read. WIFSIGNALED then
    // fails if the child ended by itself through one of its error exits.
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    CPositionStream s;
    ASSERT_EQ(0, Open(s)) << round;
    const int64 size = int64(FileBytes(path).size());
    // The integer division drops a torn tail: 531 bytes give 515 / 89 = 5 complete records.
    // GetCount may say 6 there, since 70 bytes of the last one are present, and index 5 must then
    // read as null.
    const int32 complete = int32((size - 16) / 89);
    for (int32 i = 0; i < s.GetCount(); ++i) {
      const tq7Api::IPosition* p = s.GetPosition(i);
      if (i >= complete) {
        EXPECT_EQ(nullptr, p) << round << " torn record " << i;
        continue;
      }
      ASSERT_NE(nullptr, p) << round << " " << i;
      // Coordinates are stored truncated to 1e-7 degree, so the value read back may differ by up
      // to one unit.
      EXPECT_NEAR(40 + (i % 1000) * 1e-3, p->GetQualifiedCoordinates().GetCoordinates().GetLatitude(), 1e-7) << round << " " << i;
      EXPECT_EQ(kT0 + int64(i) * 1000000, tq7ApiImpl::TimeToMicros(p->GetSourceTime())) << round << " " << i;
    }
  }
}

}  // namespace
}  // namespace position_test
