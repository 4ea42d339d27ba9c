// Guidance over the map writer's town read by the map file reader: a
// position that matches no street takes the address of the nearest
// administrative area, found by the reader's area search.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "Platform/TQ7Time.h"
#include "QTMap/qtmap_fixture.h"
#include "SearchSys/inc/Navigation/GpsAndNav.h"
#include "andorra_drive.h"
#include "support/quiet_host.h"
#include "support/clock_calls.h"

namespace {

int64& Now() {
  static int64 now = 0;
  return now;
}
int64 ReadNow() { return Now(); }

class GuidanceMapFileTest : public OpenTownTest {
 protected:
  void SetUp() override {
    OpenTownTest::SetUp();
    Now() = int64(1554642000) * 1000000;
    wayline_test::SetNowFunction(&ReadNow);
    facade = CGpsAndNavEng::Make();
    ASSERT_NE(nullptr, facade);
    ASSERT_TRUE(facade->Init(map, nullptr, &host, nullptr, nullptr));
  }
  void TearDown() override {
    delete facade;
    wayline_test::SetNowFunction(nullptr);
    OpenTownTest::TearDown();
  }
  // Metres from p to the nearest street of the town (map units).
  double MetresToStreets(const vec2d& p) const {
    double best = 1e300;
    for (const mapwriter::TownStreet& s : town->streets)
      for (size_t k = 0; k + 1 < s.points.size(); ++k)
        best = std::min(best, andorra_drive::SegmentMetres(p, s.points[k], s.points[k + 1]));
    return best;
  }
  std::map<int32, std::u16string> Texts() {
    std::map<int32, std::u16string> out;
    const CGPSInfo& g = facade->GetEngine()->GetProgress();
    for (int32 i = 0; i < CGPSInfo::kAddressTexts; ++i)
      if (!g.arrAddress[i].IsEmpty()) out[i] = g.arrAddress[i].GetString();
    return out;
  }
  nav_test::QuietHost host;
  CGpsAndNavEng* facade = nullptr;
};

// The town's streets all lie in its district ("Town District", level 2
// above one named parent: level value 1), whose name goes into text 15.
TEST_F(GuidanceMapFileTest, UnmatchedPositionIsNamedByTheNearestArea) {
  // A place 150 to 250 m from every street, near the first street's start.
  const auto& start = town->streets.front().points.front();
  double px = 0, py = 0;
  bool found = false;
  for (int32 r = 1; r < 60 && !found; ++r)
    for (int32 a = 0; a < 16 && !found; ++a) {
      const double x = start.first + 20.0 * r * std::cos(a * M_PI / 8), y = start.second + 20.0 * r * std::sin(a * M_PI / 8);
      const double d = MetresToStreets(vec2d(x, y));
      if (d > 150 && d < 250) px = x, py = y, found = true;
    }
  ASSERT_TRUE(found);
  for (int32 i = 0; i < 4; ++i) {
    TQ7::TAdvancedLocation l;
    l.latitude = (py + 3 * i) / 100000.0;
    l.longitude = px / 100000.0;
    l.fixValid = 1;
    l.satellites = 8;
    l.speed = 1.0f;
    l.speedValid = l.headingValid = 1;
    l.heading = 0.0f;
    Now() += 1000000;
    l.fixTime = Now();
    l.deviceTime = Now();
    facade->ProcessLocation(&l);
  }
  EXPECT_EQ(-1, facade->GetEngine()->GetProgress().match.nLinkID) << "no street is matched";
  EXPECT_EQ((std::map<int32, std::u16string>{{15, u"Town District"}}), Texts());
}

}  // namespace
