// The map view's touch handler over a scripted host on the platform's timer
// service (a fake clock): the windows and distances that tell a tap from a
// pan and a double tap from two taps, the two-finger double tap, the pinch
// speed, the thresholds that keep rotation and pinch apart, the 100 ms
// hold-back, the bubble's 400 ms and the follow-GPS timer. Screen points are
// those of a 240 dpi screen (1 mm is 9.45 pixels).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/TQ7CommonUiTouchHandler.h"
#include "Platform/TQ7Platform.h"
#include "platform_fixture.h"
#include "support/fake_clock.h"
#include "support/touch_handler_host.h"

namespace {

using tq7CommonUi::CTQ7CommonUiTouchHandler;

int Px(double mm) { return int(std::lround(mm * 240 / 25.4)); }

using ScriptedHost = wayline_test::ScriptedTouchHost;

class TouchHandlerTest : public wayline_test::FakeClockTest<testing_platform::PlatformTest> {
 protected:
  void SetUp() override {
    FakeClockTest::SetUp();
    handler.reset(new CTQ7CommonUiTouchHandler(reinterpret_cast<tq7Api::IMapService*>(&host), &host));
  }
  void TearDown() override {
    handler.reset();
    FakeClockTest::TearDown();
  }
  void Touch(int32 kind, int32 id, int32 x, int32 y) { handler->TouchEvent(kind, id, x, y); }
  void Tap(int32 x, int32 y, int32 id = 0) {
    Touch(0, id, x, y);
    TickAfter(50);
    Touch(2, id, x, y);
  }
  void Elapse(uint64 ms) {
    for (uint64 t = 0; t < ms; t += 10) TickAfter(10);
  }
  void TwoFingerDoubleTap() {
    for (int round = 0; round < 2; ++round) {
      Touch(0, 0, 200, 400);
      Touch(0, 1, 280, 400);
      TickAfter(40);
      Touch(2, 0, 200, 400);
      Touch(2, 1, 280, 400);
      TickAfter(60);
    }
  }
  ScriptedHost host;
  std::unique_ptr<CTQ7CommonUiTouchHandler> handler;
};

TEST_F(TouchHandlerTest, AFingerMovingLessThanOneMillimetreIsATapAndMoreIsAPan) {
  struct {
    double mmX, mmY;
    bool pans;
  } cases[] = {{0.9, 0.9, false}, {0.9, 0, false}, {1.1, 0, true}, {0, 1.1, true}, {0, -1.5, true}};
  int id = 0;
  for (const auto& k : cases) {
    host.journal.clear();
    Touch(0, id, 240, 400);
    TickAfter(20);
    Touch(1, id, 240 + Px(k.mmX), 400 + Px(k.mmY));
    TickAfter(20);
    Touch(2, id, 240 + Px(k.mmX), 400 + Px(k.mmY));
    EXPECT_EQ(k.pans, host.Has("drag 240,400 ")) << k.mmX << " " << k.mmY;
    EXPECT_EQ(k.pans, host.Has("end drag")) << "a begun drag ends with the finger";
    Elapse(1000);
    ++id;
  }
}

TEST_F(TouchHandlerTest, EventsWaitAHundredMillisecondsForASecondFinger) {
  Touch(0, 0, 100, 500);
  EXPECT_FALSE(host.Has("hit")) << "held back";
  TickAfter(90);
  EXPECT_FALSE(host.Has("hit")) << "held back";
  TickAfter(20);
  EXPECT_TRUE(host.Has("hit 100,500"));
  // Processed, the down is no longer held: later ticks leave it alone.
  TickAfter(100);
  TickAfter(100);
  EXPECT_EQ(1, std::count_if(host.journal.begin(), host.journal.end(),
                             [](const std::string& s) { return s.rfind("hit", 0) == 0; }));
  // A second finger within the window: the first down is never processed alone.
  Touch(2, 0, 100, 500);
  Elapse(1000);
  host.journal.clear();
  Touch(0, 1, 100, 500);
  TickAfter(30);
  Touch(0, 2, 200, 500);
  TickAfter(200);
  EXPECT_FALSE(host.Has("hit"));
  EXPECT_TRUE(handler->IsTwoFingerMode());
  // A cancel forgets both fingers; the next down starts anew.
  Touch(3, 0, 0, 0);
  EXPECT_EQ(0, handler->GetPointerCount());
}

TEST_F(TouchHandlerTest, TwoTapsWithinTheWindowAndTenMillimetresZoomInEightLevels) {
  struct {
    uint64 gapMs;
    double apartMm;
    int32 window, level;
    const char* zoom;
  } cases[] = {{100, 3, 400, 40, "zoom 48"},  {100, 9.5, 400, 40, "zoom 48"}, {100, 10.5, 400, 40, nullptr},
               {400, 1, 400, 40, nullptr},    {100, 1, 5, 40, nullptr},       {100, 1, 400, 90, "zoom 95"}};
  for (const auto& k : cases) {
    host.journal.clear();
    host.level = k.level;
    handler->SetPressDelay(k.window);
    Tap(240, 400);
    TickAfter(k.gapMs);
    Tap(240 + Px(k.apartMm), 400);
    Elapse(500);
    const std::string what = std::to_string(k.gapMs) + " ms, " + std::to_string(k.apartMm) + " mm, window " +
                             std::to_string(k.window);
    if (k.zoom) {
      EXPECT_TRUE(host.Has(k.zoom)) << what;
      EXPECT_FALSE(host.Has("select")) << "the zoom replaces the bubble's move: " << what;
    } else {
      EXPECT_FALSE(host.Has("zoom")) << what;
      EXPECT_TRUE(host.Has("select")) << "a single tap moves the bubble: " << what;
    }
    Elapse(1000);
  }
}

TEST_F(TouchHandlerTest, ASingleTapMovesTheBubbleFourHundredMillisecondsLater) {
  Tap(300, 500);
  EXPECT_TRUE(handler->IsBubblePending());
  Elapse(390);
  EXPECT_FALSE(host.Has("select"));
  Elapse(20);
  EXPECT_TRUE(host.Has("select 300,500"));
  EXPECT_TRUE(handler->tap.pending);
  EXPECT_TRUE(handler->tapToProcess);
  EXPECT_EQ(500.0, handler->tap.latitude) << "the map place under the finger at its down";
  // A tap on a control presses it and moves no bubble.
  Elapse(1000);
  host.journal.clear();
  Tap(440, 40);
  Elapse(500);
  EXPECT_TRUE(host.Has("press 4"));
  EXPECT_FALSE(host.Has("select"));
}

TEST_F(TouchHandlerTest, TwoFingerDoubleTapsZoomOutEightLevelsDownToZero) {
  struct {
    int32 level;
    bool claimed;
    const char* zoom;
  } cases[] = {{40, false, "zoom 32"}, {9, false, "zoom 1"}, {8, false, "zoom 0"}, {3, false, "zoom 0"},
               {40, true, nullptr}};
  for (const auto& k : cases) {
    host.journal.clear();
    host.level = k.level;
    host.claimed = k.claimed;
    TwoFingerDoubleTap();
    if (k.zoom)
      EXPECT_TRUE(host.Has(k.zoom)) << k.level;
    else
      EXPECT_FALSE(host.Has("zoom")) << "the controller's buttons claim the view";
    Elapse(1000);
  }
}

TEST_F(TouchHandlerTest, APinchBegunInTheSameMillisecondZoomsAtTheHighestSpeed) {
  // Both fingers down and apart by 20 mm in one millisecond: the speed
  // factor, with no time elapsed, is counted over one millisecond and
  // capped at 5.
  Touch(0, 0, 200, 400);
  Touch(0, 1, 280, 400);
  Touch(1, 0, 200 - Px(10.0), 400);
  Touch(1, 1, 280 + Px(10.0), 400);
  EXPECT_TRUE(host.Has("zoom 45 in 1100")) << (host.journal.empty() ? "" : host.journal.back());
  EXPECT_EQ(50.0f, handler->GetRotationThreshold()) << "once a pinch runs a turn needs 50 degrees";
  EXPECT_EQ(1.0f, handler->GetPinchThreshold());
  // A slow pinch lets the map follow the fingers.
  Touch(2, 0, 0, 0);
  Touch(2, 1, 0, 0);
  host.journal.clear();
  Touch(0, 0, 200, 400);
  Touch(0, 1, 280, 400);
  for (int s = 1; s <= 6; ++s) {
    TickAfter(100);
    Touch(1, 0, 200 - 6 * s, 400);
    Touch(1, 1, 280 + 6 * s, 400);
  }
  EXPECT_TRUE(host.Has("fingers"));
  EXPECT_FALSE(host.Has("zoom"));
}

TEST_F(TouchHandlerTest, ARotationRaisesThePinchThresholdAndATiltDownSnapsToNinetyDegrees) {
  Touch(0, 0, 140, 400);
  Touch(0, 1, 340, 400);
  for (int s = 1; s <= 4; ++s) {
    const double a = s * 5.0 * 3.14159265358979 / 180.0;
    TickAfter(50);
    Touch(1, 0, 240 - int(std::lround(100 * std::cos(a))), 400 + int(std::lround(100 * std::sin(a))));
    Touch(1, 1, 240 + int(std::lround(100 * std::cos(a))), 400 - int(std::lround(100 * std::sin(a))));
  }
  // The turn counts from the first move the handler analyses: the first
  // step (under 1 mm for each finger) is not turned.
  EXPECT_EQ(15, host.rotation);
  EXPECT_EQ(9.0f, handler->GetPinchThreshold()) << "once a turn runs a pinch needs 9 mm";
  EXPECT_EQ(1.0f, handler->GetRotationThreshold());
  Touch(2, 0, 0, 0);
  Touch(2, 1, 0, 0);

  // Two fingers moving down from a tilt of 60 degrees: from 75 on, 90.
  host.tilt = 60;
  Touch(0, 0, 140, 200);
  Touch(0, 1, 340, 200);
  int32 y = 200;
  while (host.tilt < 75 && y < 700) {
    y += 10;
    TickAfter(20);
    Touch(1, 0, 140, y);
    Touch(1, 1, 340, y);
  }
  EXPECT_EQ(90.0, host.tilt);
  EXPECT_EQ(90, host.storedTilt);
  EXPECT_EQ(0, host.flushes) << "the settings are written when the fingers lift";
  Touch(2, 0, 140, y);
  Touch(2, 1, 340, y);
  EXPECT_EQ(1, host.flushes);
}

TEST_F(TouchHandlerTest, TheFollowGpsTimerRestartsWithEachTouchAndReturnsOnlyWhenAllowed) {
  for (bool allowed : {false, true}) {
    host.journal.clear();
    host.following = true;
    host.autoReturn = allowed;
    Touch(0, 0, 240, 400);
    TickAfter(20);
    Touch(1, 0, 240, 400 + Px(5.0));
    Touch(2, 0, 240, 400 + Px(5.0));
    EXPECT_FALSE(host.following) << "the pan left the position";
    ASSERT_TRUE(handler->IsFollowTimerRunning());
    Elapse(4000);
    Touch(0, 1, 100, 100);  // a touch restarts the timer
    Touch(2, 1, 100, 100);
    Elapse(4000);
    EXPECT_TRUE(handler->IsFollowTimerRunning());
    EXPECT_FALSE(host.Has("return"));
    Elapse(1100);
    EXPECT_FALSE(handler->IsFollowTimerRunning());
    EXPECT_EQ(allowed, host.Has("return")) << allowed;
    Elapse(1000);
  }
}

}  // namespace
