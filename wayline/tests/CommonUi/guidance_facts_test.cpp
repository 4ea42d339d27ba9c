// The guidance panel's facts taken from the engine's guidance instruction:
// distance to the turn, streets, speed or distance to the destination, the
// arrival clock in 24- and 12-hour form (a fixed clock and time zone) or
// the travel time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "Engine/Navigation/NavigationInfo.h"
#include "Engine/TQ7CommonUi/NavGuidanceFacts.h"
#include "Engine/TQ7CommonUi/UILayoutRenderer.h"
#include "Platform/TQ7Time.h"
#include "support/clock_calls.h"
#include "support/ui_text_sources.h"

namespace {

std::string Narrow(const tq7PWString& s) { return std::string(tq7PAString(s).GetString()); }

// The clock counts microseconds. The cast comes before the multiplication because the product,
// about 1.8e15, does not fit 32 bits.
int64 FixedNow() {
  // 2026-06-15 21:30:00 UTC.
  return int64(1781559000) * 1000000;
}

// The clock function and TZ are shared by the whole process, so TearDown must undo what SetUp
// changed or later tests would run with them.
class GuidanceFactsTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("TZ");
    // Copied before setenv, which may invalidate the pointer getenv returned. hadTz keeps an unset
    // TZ apart from one set to an empty text.
    saved = old ? old : "";
    hadTz = old != nullptr;
    setenv("TZ", "UTC0", 1);
    // Makes the C library take over the changed TZ; with offset zero, local time equals the UTC of
    // the fixed clock.
    tzset();
    wayline_test::SetNowFunction(&FixedNow);
  }
  void TearDown() override {
    wayline_test::SetNowFunction(nullptr);
    if (hadTz) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  std::string saved;
  bool hadTz = false;
};

TEST_F(GuidanceFactsTest, PanelTextsFromTheInstruction) {
  wayline_test::NumberedTextSource texts;
  CNavigationInfo info;
  info.SetDistanceToNextTurn(299.6);
  info.SetNextStreet(tq7PWString("Avinguda Meritxell"));
  info.SetCurrentStreet(tq7PWString("Carrer de la Unio"));
  // 2100 s are 35 minutes, added to 21:30.
  info.SetTimeToDestination(2100);  // arrival 22:05
  tq7ApiImpl::TPositionImpl at;
  // 13.9 m/s x 3.6 = 50.04 km/h, shown as "50".
  at.SetSpeed(13.9);
  info.SetPosition(at);
  TGuidanceOptions o;
  o.turnIcon = 22032;
  o.speedLimit = tq7PWString("50");
  TGuidanceFacts f = GuidanceFactsOf(&texts, info, o);
  EXPECT_EQ("300", Narrow(f.distanceValue));
  EXPECT_EQ("U238", Narrow(f.distanceUnit)) << "metres, upper case";
  EXPECT_EQ("u239", Narrow(f.columnUnit)) << "the column makes room for kilometres";
  EXPECT_EQ("Avinguda Meritxell", Narrow(f.nextStreet));
  EXPECT_EQ("Carrer de la Unio", Narrow(f.currentStreet));
  EXPECT_EQ("50", Narrow(f.speedValue)) << "13.9 m/s";
  EXPECT_EQ("22:05", Narrow(f.arrivalValue));
  EXPECT_TRUE(f.arrivalUnit.IsEmpty());
  EXPECT_EQ(22032, f.turnIcon);
  o.clock24 = false;
  f = GuidanceFactsOf(&texts, info, o);
  EXPECT_EQ("10:05", Narrow(f.arrivalValue));
  EXPECT_EQ("PM", Narrow(f.arrivalUnit));
  // 21:30 plus three hours passes midnight. The 12-hour form writes that hour as 0, not 12.
  info.SetTimeToDestination(3 * 3600);  // 00:30 the next day
  f = GuidanceFactsOf(&texts, info, o);
  EXPECT_EQ("0:30", Narrow(f.arrivalValue));
  EXPECT_EQ("AM", Narrow(f.arrivalUnit));
  // The travel time takes the arrival's place although the 12-hour clock is still chosen, so no AM
  // or PM may remain.
  o.showTravelTime = true;
  f = GuidanceFactsOf(&texts, info, o);
  EXPECT_TRUE(f.showTravelTime);
  EXPECT_FALSE(f.arrivalValue.IsEmpty());
  EXPECT_TRUE(f.arrivalUnit.IsEmpty()) << "the travel time without its unit";
  // The distance goes into the same field as the speed: 12,000 m replace "50" with "12.0", in
  // kilometres with one decimal.
  o.showDistanceToDestination = true;
  info.SetDistanceToDestination(12000);
  f = GuidanceFactsOf(&texts, info, o);
  EXPECT_EQ("12.0", Narrow(f.speedValue));
}

}  // namespace
