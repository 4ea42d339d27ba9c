/*
 * Checks the log lines, the time values and the stopwatch against a clock and time zone that the
 * tests control. Tests set g_fixedNow and install FixedNow, after which the platform's notion of
 * now is that value until the function is reset. Log output is read in two places, the hook's list
 * of prefixed lines and the captured Android log with the bare text. Clock function, zone and log
 * hook are shared by the whole process, so whatever a test changes must be put back.
 */
#include <android/log_capture.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "Platform/DString.h"
#include "Platform/System.h"
#include "Platform/TQ7Time.h"
#include "platform_fixture.h"
#include "support/clock_calls.h"
#include "support/deletion_tracked_log.h"

using testing_platform::CaptureLog;
using testing_platform::PlatformTest;

namespace {

// Kept outside the tests because the clock is installed as a plain function pointer, which cannot
// carry state.
int64 g_fixedNow = 0;
int64 FixedNow() { return g_fixedNow; }

// UTC microseconds of a calendar time.
int64 At(int y, int mo, int d, int h, int mi, int s, int ms) {
  tq7PTime t;
  t.FromFields(uint32(y), uint32(mo), d, uint32(h), uint32(mi), uint32(s), uint32(ms));
  return t.GetValue();
}

// Sets TZ for one scope and restores it afterwards. The environment belongs to the process, so
// scopes must not overlap between threads.
class ZoneScope {
 public:
  explicit ZoneScope(const char* tz) {
    const char* old = std::getenv("TZ");
    m_had = old != nullptr;
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    if (old) m_old = old;
    setenv("TZ", tz, 1);
    // The C library keeps its own parsed zone, so a change of TZ needs tzset to take effect
    // reliably.
    tzset();
  }
  ~ZoneScope() {
    if (m_had) {
      setenv("TZ", m_old.c_str(), 1);
    } else {
      // A variable that was absent is removed again; setting it to an empty text would be a
      // different state.
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  bool m_had;
  std::string m_old;
};

// Takes the captured text and frees it, with null read as empty. Calling it also discards earlier
// output, so the next call returns just what came later.
std::string Drain() {
  char* text = android_log_capture_drain();
  std::string s = text ? text : "";
  std::free(text);
  return s;
}

class LoggerTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // Capture starts after the platform is up and stops before it goes down, which keeps start-up
    // and shutdown lines out of the comparisons.
    android_log_capture_start();
  }
  void TearDown() override {
    android_log_capture_stop();
    wayline_test::SetNowFunction(nullptr);
    PlatformTest::TearDown();
  }
};

}  // namespace

TEST_F(LoggerTest, MessageLinesArePiecesWithPrefixAndSuffix) {
  ZoneScope zone("UTC0");
  g_fixedNow = At(2026, 3, 3, 7, 5, 9, 42);
  wayline_test::SetNowFunction(&FixedNow);
  // Drops what was logged before the message under test, so the indexes below start at 0.
  log->lines.clear();
  // The text is split at line breaks, each piece is trimmed, and blank pieces vanish: two lines
  // remain here.
  tq7PLogRecord::Begin(TQ7_LOG_ERROR, "void f()", "src/f.cpp", 12, "E").Write("  a \n\n b\t");
  ASSERT_EQ(2u, log->lines.size());
  // The first letter comes from the level and the second from the last argument of Begin.
  // Milliseconds are padded, so 42 reads .042.
  EXPECT_EQ("E/E March 03 07:05:09.042 a [src/f.cpp:12 void f()]", log->lines[0].second);
  EXPECT_EQ("E/E March 03 07:05:09.042 b [src/f.cpp:12 void f()]", log->lines[1].second);
  EXPECT_EQ(TQ7_LOG_ERROR, log->lines[0].first);
  EXPECT_EQ("I/TQ7Log: a\nI/TQ7Log: b\n", Drain());  // bare, always priority 4

  log->lines.clear();
  tq7PLogRecord::Begin(TQ7_LOG_WARNING, "g", nullptr, 12, "X").Write("n=%d", 5);
  tq7PLogRecord::Begin(TQ7_LOG_WARNING, "g", "file", 0, "X").Write("m");
  ASSERT_EQ(2u, log->lines.size());
  EXPECT_EQ("W/X March 03 07:05:09.042 n=5", log->lines[0].second);  // no suffix
  EXPECT_EQ("W/X March 03 07:05:09.042 m", log->lines[1].second);
}

TEST_F(LoggerTest, HookLevelSuppressesEverything) {
  log->lines.clear();
  Drain();
  // At 4, info is held back from the hook and from the Android log alike, while warnings pass.
  log->minLevel = 4;
  tq7PLogRecord::Begin(TQ7_LOG_INFO, "", "f", 1, "E").Write("hidden");
  EXPECT_TRUE(log->lines.empty());
  EXPECT_EQ("", Drain());
  EXPECT_TRUE(tq7Platform::Get()->GetLogger()->IsSuppressed(TQ7_LOG_INFO));
  EXPECT_FALSE(tq7Platform::Get()->GetLogger()->IsSuppressed(TQ7_LOG_WARNING));

  // Without a hook there is no minimum level to ask for, so even verbose text reaches the Android
  // log.
  tq7Platform::Get()->GetLogger()->SetHook(nullptr);
  tq7PLogRecord::Begin(TQ7_LOG_VERBOSE, "", "f", 1, "E").Write("shown");
  EXPECT_EQ("I/TQ7Log: shown\n", Drain());
  tq7Platform::Get()->GetLogger()->SetHook(log);
}

TEST_F(LoggerTest, LongMessagesAreKeptWhole) {
  log->lines.clear();
  std::string big(5000, 'x');
  tq7PLogRecord::Begin(TQ7_LOG_INFO, "", nullptr, 0, "E").Write("%s!", big.c_str());
  ASSERT_EQ(1u, log->lines.size());
  EXPECT_NE(std::string::npos, log->lines[0].second.find(big + "!"));
}

TEST_F(LoggerTest, BannerCarriesDateZoneAndVersion) {
  struct Case {
    const char* tz;
    const char* zone;
  };
  // POSIX zone strings count westwards, so the sign is reversed: "EET-2" lies two hours east and
  // prints as UTC+02:00.
  for (Case c : {Case{"EET-2", "UTC+02:00"}, Case{"EST5", "UTC-05:00"}, Case{"UTC0", "UTC+00:00"},
                 Case{"<+0530>-5:30", "UTC+05:30"}}) {
    SCOPED_TRACE(c.tz);
    ZoneScope zone(c.tz);
    g_fixedNow = At(2026, 1, 15, 12, 0, 0, 0);
    wayline_test::SetNowFunction(&FixedNow);
    CaptureLog* hook = new CaptureLog();
    tq7Platform::Get()->GetLogger()->SetHook(hook);
    // Installing a hook writes the banner to it at once, before other messages.
    ASSERT_EQ(1u, hook->lines.size());
    const std::string& banner = hook->lines[0].second;
    EXPECT_EQ(TQ7_LOG_INFO, hook->lines[0].first);
    EXPECT_NE(std::string::npos, banner.find("Tarsel log"));
    EXPECT_NE(std::string::npos, banner.find(c.zone)) << banner;
    EXPECT_NE(std::string::npos, banner.find("Engine version 06.66.15.48.97CA016.1   #"));
    EXPECT_EQ("\n\n", banner.substr(banner.size() - 2));
    // The logger must let go of hook before it is deleted, or it would keep a dangling pointer.
    tq7Platform::Get()->GetLogger()->SetHook(log);
    delete hook;
  }
}

TEST(LoggerLifetime, ClosingLineAndHookDeletion) {
  using Tracked = wayline_test::DeletionTrackedLog;
  bool deleted = false;
  std::string last;
  // No fixture is used because the test must watch a complete start and shutdown.
  ASSERT_EQ(1, tq7Platform::Init(0));
  Tracked* hook = new Tracked();
  // The results live in the test, since Shutdown deletes the hook and its members can no longer be
  // read.
  hook->deleted = &deleted;
  hook->last = &last;
  tq7Platform::Get()->GetLogger()->SetHook(hook);
  tq7Platform::Shutdown(0);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(std::string(78, '+'), last);
}

TEST(TimeValues, FieldsAreClampedBeforeConversion) {
  struct Case {
    uint32 y, mo;
    int32 d;
    uint32 h, mi, s, ms;
    int ey, emo, ed, eh, emi, es, ems;
  };
  // Fields are clamped one by one: in the first row day 30 becomes 29 as 2012 is a leap year, hour
  // 25 becomes 23 and 1500 ms becomes 999. Years below 1601 are raised to it. For 1900 the clamp
  // lets 29 February through, and the conversion then moves it to 1 March.
  const Case cases[] = {
      {2012, 2, 30, 25, 61, 61, 1500, 2012, 2, 29, 23, 59, 59, 999},
      {1500, 0, 0, 0, 0, 0, 0, 1601, 1, 1, 0, 0, 0, 0},
      {1900, 2, 29, 0, 0, 0, 0, 1900, 3, 1, 0, 0, 0, 0},  // no century rule, then the calendar
      {2100, 13, 40, 0, 0, 0, 0, 2100, 12, 31, 0, 0, 0, 0},
      {2500, 6, 15, 12, 30, 0, 0, 2500, 6, 15, 12, 30, 0, 0},  // far beyond 2038
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    tq7PTime t;
    t.FromFields(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms);
    TQ7SystemTime st;
    EXPECT_EQ(1, t.ToSystemTime(st));
    EXPECT_EQ(c.ey, st.year);
    EXPECT_EQ(c.emo, st.month);
    EXPECT_EQ(c.ed, st.day);
    EXPECT_EQ(c.eh, st.hour);
    EXPECT_EQ(c.emi, st.minute);
    EXPECT_EQ(c.es, st.second);
    EXPECT_EQ(c.ems, st.millisecond);
  }
}

TEST(TimeValues, EpochEdgesAndText) {
  TQ7SystemTime st;
  tq7PTime(0).ToSystemTime(st);
  EXPECT_EQ(1970, st.year);
  // Days count from Sunday as 0; 1 January 1970 was a Thursday.
  EXPECT_EQ(4, st.dayOfWeek);
  // One microsecond before the epoch reads as the epoch itself, not as the last moment of 1969.
  tq7PTime(-1).ToSystemTime(st);
  EXPECT_EQ(1970, st.year);
  EXPECT_EQ(0, st.second);
  EXPECT_EQ(0, st.millisecond);

  tq7PTime t;
  t.FromFields(2014, 3, 7, 9, 5, 3, 0);
  tq7PWString text;
  t.ToIsoText(text);
  // The text is written without leading zeros, while the parser below also takes padded fields.
  EXPECT_EQ(u"2014-3-7T9:5:3", std::u16string(text.GetString()));

  TQ7SystemTime parsed;
  EXPECT_EQ(1, tq7PTime::ParseIsoText(u"2014-03-07T09:05:03Z", parsed));
  EXPECT_EQ(2014, parsed.year);
  EXPECT_EQ(3, parsed.month);
  EXPECT_EQ(7, parsed.day);
  EXPECT_EQ(9, parsed.hour);
  EXPECT_EQ(5, parsed.minute);
  EXPECT_EQ(3, parsed.second);
  TQ7SystemTime partial;
  EXPECT_EQ(0, tq7PTime::ParseIsoText(u"2014-03-07 09:05", partial));
  EXPECT_EQ(2014, partial.year);  // fields before the missing separator stay written
  // A number too long for its field is refused, not wrapped.
  EXPECT_EQ(0, tq7PTime::ParseIsoText(u"2014-03-07T09:05:3000000000Z", partial));
  // 32767 is the largest year accepted; one more is refused.
  EXPECT_EQ(0, tq7PTime::ParseIsoText(u"32768-03-07T09:05:03Z", partial));
  EXPECT_EQ(1, tq7PTime::ParseIsoText(u"32767-03-07T09:05:03Z", partial));
  EXPECT_EQ(32767, partial.year);
  t.FromSystemTime(parsed);
  EXPECT_EQ(At(2014, 3, 7, 9, 5, 3, 0), t.GetValue());

  t.SetSecondsAfter(90, 1);
  EXPECT_EQ(90, t.GetSeconds());
  t.FromSeconds(-5);
  // Values are kept in microseconds, and negative ones are allowed.
  EXPECT_EQ(-5000000, t.GetValue());
}

TEST(TimeValues, LocalTimeAndOffsetFollowTheZone) {
  g_fixedNow = At(2026, 7, 1, 10, 0, 0, 0);
  wayline_test::SetNowFunction(&FixedNow);
  struct Case {
    const char* tz;
    int16 minutes;
  };
  // None of these zones has a daylight rule, so the July date does not shift the offsets.
  for (Case c : {Case{"UTC0", 0}, Case{"EET-2", 120}, Case{"EST5", -300}, Case{"<+0545>-5:45", 345}}) {
    ZoneScope zone(c.tz);
    EXPECT_EQ(c.minutes, tq7PTime::GetUTCOffsetMinutes()) << c.tz;
    tq7PTime local;
    local.SetNowLocal();
    // Widened before multiplying: 345 minutes are 20700000000 microseconds, beyond 32 bits.
    EXPECT_EQ(g_fixedNow + int64(c.minutes) * 60000000, local.GetValue()) << c.tz;
  }
  // Plain tests have no TearDown to drop the fixed clock.
  wayline_test::SetNowFunction(nullptr);
}

TEST(Chronometer, StoresAtMost128Intervals) {
  g_fixedNow = 1000000;
  wayline_test::SetNowFunction(&FixedNow);
  tq7PChronometer c;
  c.Start();
  // 2500 microseconds. The last argument picks the unit: 0 for microseconds, 1 for milliseconds, 2
  // for seconds.
  g_fixedNow += 2500;
  EXPECT_DOUBLE_EQ(2.5, c.GetCurrent(1));
  c.Stop();
  EXPECT_DOUBLE_EQ(2.5, c.GetInterval(0, 1));
  EXPECT_DOUBLE_EQ(2500.0, c.GetInterval(0, 0));
  EXPECT_DOUBLE_EQ(0.0025, c.GetInterval(0, 2));
  // One interval is already stored, so 127 more fill the 128 slots.
  for (int i = 1; i < 128; ++i) {
    c.Start();
    c.Stop();
  }
  EXPECT_EQ(128u, c.GetCount());
  c.Start();  // the 129th: ignored
  EXPECT_FALSE(c.IsRunning());
  // With the stopwatch not running, Stop stores nothing.
  c.Stop();
  EXPECT_EQ(128u, c.GetCount());
  EXPECT_DOUBLE_EQ(0.0, c.GetInterval(200, 1));  // reported, never read past the slots
  wayline_test::SetNowFunction(nullptr);
}
