// Route preferences: the speed profile and the packed option mask of the
// online services through the bound option objects.
#include <gtest/gtest.h>

#include "Engine/ApiImpl/Values/RoutePreferencesImpl.h"
#include "Platform/Periphery/ApiString.h"
#include "SearchSys/inc/Common/RoutePreferences.h"
#include "support/unit_settings.h"

namespace {

using Options = tq7ApiImpl::CRoutePreferencesImpl;

using Settings = wayline_test::UnitSettings;

// The tests check the speed profile and the 11-bit mask into which the route options are packed.
// Bound ties a preferences object to its own options and unit settings, so that Serialize reads
// from them and Deserialize writes to them. Tests set a value on one side and look at the other,
// up to a round trip of every possible mask.
struct Bound {
  Bound() {
    // The pointers lead to members of this same object, so a Bound has to stay where it was built
    // for as long as prefs is in use.
    prefs.pOptions = &options;
    prefs.pCommonSettings = &settings;
  }
  uint64 Pack() {
    // Both outputs start with all bits set, so a bit that Serialize leaves unwritten would show up
    // in the mask.
    uint8 bits = 0xFF;
    uint64 mask = ~uint64(0);
    EXPECT_TRUE(prefs.Serialize(bits, mask));
    EXPECT_EQ(11, bits);
    return mask;
  }
  Options options;
  Settings settings;
  TRoutePreferences prefs;
};

TEST(RoutePreferencesTest, FreshSpeedProfile) {
  TRoutePreferences p;
  const double kmh[12] = {110, 90, 80, 60, 40, 30, 20, 8, 5, 5, 20, 30};
  for (int32 i = 0; i < 12; ++i) EXPECT_NEAR(kmh[i], p.GetSpeed(i), 1e-12) << i;
  EXPECT_EQ(0.8, p.GetFactor(0));
  EXPECT_EQ(0.5, p.GetFactor(1));
  EXPECT_TRUE(p.bOnline);
  p.SetSpeed(3, 72);
  // Speeds go in and out in km/h but are stored in m/s: 72 / 3.6 = 20. The conversion may round,
  // hence the small tolerance.
  EXPECT_NEAR(72, p.GetSpeed(3), 1e-12);
  EXPECT_NEAR(20, p.arrSpeeds[3], 1e-12) << "kept in metres per second";
  ISpeedSettings& s = p;
  s.SetFactor(1, 0.25);
  EXPECT_EQ(0.25, s.GetFactor(1));
}

TEST(RoutePreferencesTest, PackingOfSingleOptions) {
  struct Case {
    const char* what;
    void (*set)(Bound&);
    // The whole mask is compared, so each case also proves that its option touches no other bit.
    // Car type 7 fills just bits 1 and 2, and unit setting 2 sets bits 6 and 7 together.
    uint64 mask;
  } cases[] = {
      {"nothing", [](Bound&) {}, 0},
      {"driving mode 2", [](Bound& b) { b.options.SetDrivingMode(2); }, 0x001},
      {"car type 7", [](Bound& b) { b.options.SetCarType(7); }, 0x006},
      {"motorways", [](Bound& b) { b.options.SetAvoidMotorways(true); }, 0x008},
      {"tolls", [](Bound& b) { b.options.SetAvoidTollRoads(true); }, 0x010},
      {"ferries", [](Bound& b) { b.options.SetAvoidFerries(true); }, 0x020},
      {"imperial-uk", [](Bound& b) { b.settings.units = 1; }, 0x040},
      {"imperial-us", [](Bound& b) { b.settings.units = 2; }, 0x0C0},
      {"turn-around", [](Bound& b) { b.options.SetAvoidTurnAroundInstructions(true); }, 0x100},
      {"flag byte", [](Bound& b) { b.prefs.nOptionFlag = 1; }, 0x200},
      {"traffic", [](Bound& b) { b.options.SetUseTraffic(true); }, 0x400},
  };
  for (const Case& c : cases) {
    Bound b;
    c.set(b);
    EXPECT_EQ(c.mask, b.Pack()) << c.what;
  }
}

TEST(RoutePreferencesTest, UnpackingWritesTheBoundObjects) {
  Bound b;
  b.options.SetDrivingMode(2);
  ASSERT_TRUE(b.prefs.Deserialize(b.Pack()));
  // Packing does not keep the mode's number: mode 2 became bit 0, and that bit is read back as
  // mode 1.
  EXPECT_EQ(1, b.options.GetDrivingMode());
  b.settings.units = 2;
  ASSERT_TRUE(b.prefs.Deserialize(0x080));
  EXPECT_EQ(0, b.settings.units) << "bit 7 without bit 6 is metric";
  // Every mask of 11 bits comes back packed as it was, but for bit 7 alone;
  // bits above 10 change nothing.
  for (uint64 m = 0; m < 0x800; ++m) {
    Bound r;
    ASSERT_TRUE(r.prefs.Deserialize(m | (uint64(0xABCD) << 11)));
    // Bit 7 counts only together with bit 6: 0x0C5 returns unchanged, while 0x085 comes back as
    // 0x005.
    const uint64 expected = (m & 0x40) ? m : (m & ~uint64(0x80));
    ASSERT_EQ(expected, r.Pack()) << std::hex << m;
  }
}

}  // namespace
