// The tests' NMEA reader against the reference decoder's records of real
// receiver logs: time of day, position, speed, track and the fix count.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "replay.h"
#include "support/shared_data.h"

namespace intake_test {
namespace {

TEST(NmeaReader, AgreesWithTheReferenceDecoder) {
  SKIP_WITHOUT_SHARED_DATA(NMEA_DATA_DIR);
  const char* logs[] = {"haicom-305N.log", "telit-he910.log", "gp-320fw-2019-04-07-coldboot.log", "nl2008u.log"};
  for (const char* name : logs) {
    std::map<int, Reference> refs = ReadReference(NmeaLogPath(std::string(name) + ".chk"));
    ASSERT_FALSE(refs.empty()) << name;
    std::vector<wayline_test::NmeaFix> fixes = ReadLog(NmeaLogPath(name));
    std::map<int, const wayline_test::NmeaFix*> ours;
    for (const auto& f : fixes)
      if (f.Valid()) ours[f.timeMs] = &f;
    // The reference decoder reports its first fix one epoch later (it waits
    // for a satellite status); every later fix is in both.
    EXPECT_LE(refs.size(), ours.size()) << name;
    EXPECT_GE(refs.size() + 1, ours.size()) << name;
    for (const auto& [ms, ref] : refs) {
      auto it = ours.find(ms);
      ASSERT_NE(ours.end(), it) << name << " " << ms;
      const wayline_test::NmeaFix& f = *it->second;
      EXPECT_NEAR(ref.lat, f.lat, 1e-6) << name << " " << ms;
      EXPECT_NEAR(ref.lon, f.lon, 1e-6) << name << " " << ms;
      if (ref.hasTrack) {
        EXPECT_TRUE(f.hasSpeed && f.hasTrack) << name << " " << ms;
        EXPECT_NEAR(ref.speed, f.speedMs, 2e-3) << name << " " << ms;
        EXPECT_NEAR(ref.track, f.track, 1e-3) << name << " " << ms;
      }
    }
  }
}

TEST(NmeaReader, RefusesDamagedSentences) {
  auto sentence = [](const std::string& body) {
    unsigned sum = 0;
    for (char c : body) sum ^= unsigned(uint8_t(c));
    char line[128];
    snprintf(line, sizeof line, "$%s*%.2X\r\n", body.c_str(), sum);
    return std::string(line);
  };
  wayline_test::NmeaReader r;
  std::string good = sentence("GPGGA,095258.809,2712.6404,S,15303.1201,E,1,05,2.0,4.0,M,42.2,M,,");
  EXPECT_TRUE(r.Feed(good.data(), good.size()));
  std::string wrongSum = good;
  wrongSum[wrongSum.size() - 3] ^= 1;
  const char* bad[] = {
      wrongSum.c_str(),
      "GPGGA,095258.809*00",                                                  // no dollar
      "$GPGGA,095258.809,2712.6404",                                          // no checksum
      "$GPGGA,1*7",                                                           // short checksum
  };
  for (const char* b : bad) EXPECT_FALSE(r.Feed(b, strlen(b))) << b;
  // A well-formed sentence with nonsense fields is taken but gives no fix.
  std::string odd = sentence("GNRMC,256000,A,9912.0,N,00000.0,E,x,,991399,,");
  EXPECT_TRUE(r.Feed(odd.data(), odd.size()));
  r.Finish();
  ASSERT_EQ(1u, r.fixes.size());
  EXPECT_TRUE(r.fixes[0].Valid());
  EXPECT_NEAR(-27.21067333, r.fixes[0].lat, 1e-8);
}

}  // namespace
}  // namespace intake_test
