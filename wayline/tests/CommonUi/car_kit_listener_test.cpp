// The car-kit listener's decisions: which one reaction an attach report
// picks from the 22 flags (the reports kept, the guidance state read), the
// screen switched on during suspended guidance, the idle question and the
// bounds of the flag vector.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/CUIQuenzelListener.h"

namespace {

// The system's state as the listener reads it; its reactions recorded.
struct State {
  bool screenOn = true, defaultScreen = false, defaultApplication = false, gridView = false, carModeGuidance = false;
  bool background = false, routing = false, simulating = false, paused = false, navigating = false;
  bool statusLayoutIdle = false, suspended = false, overview = false, betterRoute = false, trafficReached = false;
  bool standingStill = false;
};

class RecordingHost : public ICUIQuenzelHost {
 public:
  bool IsScreenOn() override { return s.screenOn; }
  bool GetDefaultScreenState() override { return s.defaultScreen; }
  bool GetDefaultApplicationState() override { return s.defaultApplication; }
  bool IsPopoverGridViewVisible() override { return s.gridView; }
  bool IsCarModeGuidance() override { return s.carModeGuidance; }
  bool IsInBackground() override { return s.background; }
  bool IsRouting() override { return s.routing; }
  bool IsSimulating() override { return s.simulating; }
  bool IsSimulationPaused() override { return s.paused; }
  bool IsNavigating() override { return s.navigating; }
  bool IsNavigatingInStatusLayout() override { return s.statusLayoutIdle; }
  bool IsGuidanceSuspended() override { return s.suspended; }
  bool IsRouteOverviewShown() override { return s.overview; }
  bool IsBetterRouteOnOverview() override { return s.betterRoute; }
  bool IsTrafficItemReached() override { return s.trafficReached; }
  bool IsStandingStill() override { return s.standingStill; }

  void ClearCarModeGuidance() override { calls.push_back("clear car mode"), s.carModeGuidance = false; }
  void SetScreenState(bool on) override { calls.push_back(on ? "screen on" : "screen off"); }
  void ExitApplication() override { calls.push_back("exit"); }
  void ReturnToGuidanceDisplay(bool navigating) override {
    calls.push_back(navigating ? "guidance display" : "navigation request");
  }
  void ApplyTrafficToolbarChoice() override { calls.push_back("toolbar choice"); }
  bool SaveCarPlace() override {
    calls.push_back("save car");
    return placeFound;
  }
  void ClearCarPlace() override { calls.push_back("clear car"); }
  void RerouteRemaining() override { calls.push_back("reroute"); }
  void AskSuspend() override { calls.push_back("ask suspend"); }
  bool HasResumeQuestion() override { return resumeShown; }
  void ShowResumeQuestion() override { calls.push_back("resume question"), resumeShown = true; }
  void OpenGridMenu() override { calls.push_back("grid menu"); }

  State s;
  bool placeFound = true, resumeShown = false;
  std::vector<std::string> calls;
};

typedef std::vector<std::string> Calls;

// An attach report with a pending change, as the screen controller sends it.
void Report(CUIQuenzelListener& listener, bool attached) {
  listener.SetState(CUIQuenzelListener::kAttached, attached ? 1 : 0);
  listener.SetState(CUIQuenzelListener::kAttachPending, 1);
}

TEST(CarKitListenerTest, EachAttachReportPicksOneReaction) {
  struct Case {
    const char* name;
    bool attached;
    State s;
    Calls expected;
  };
  auto with = [](auto change) {
    State s;
    change(s);
    return s;
  };
  const Case cases[] = {
      {"detached idle at a standstill after guidance in car mode", false,
       with([](State& s) { s.standingStill = true, s.carModeGuidance = true; }),
       {"save car", "clear car mode", "screen off", "exit"}},
      {"the same with the grid view up", false,
       with([](State& s) { s.standingStill = true, s.carModeGuidance = true, s.gridView = true; }),
       {"save car", "clear car mode", "screen off"}},
      {"the same as the default application on the default screen", false,
       with([](State& s) { s.carModeGuidance = true, s.defaultApplication = true, s.defaultScreen = true; }),
       {"clear car mode"}},
      {"detached idle without car-mode guidance", false, State(), {}},
      {"detached while routing at a standstill", false,
       with([](State& s) { s.routing = true, s.standingStill = true; }), {"save car"}},
      {"detached in guidance at the first traffic item", false,
       with([](State& s) { s.navigating = true, s.trafficReached = true; }), {"reroute"}},
      {"detached in guidance while moving", false, with([](State& s) { s.navigating = true; }), {}},
      {"detached in guidance at a standstill", false,
       with([](State& s) { s.navigating = true, s.standingStill = true; }), {"save car", "ask suspend"}},
      {"the same in the status layout, not busy", false,
       with([](State& s) { s.navigating = true, s.standingStill = true, s.statusLayoutIdle = true; }),
       {"save car"}},
      {"attached in guidance with the overview", true,
       with([](State& s) { s.navigating = true, s.overview = true; }), {"guidance display"}},
      {"attached in guidance with a better route on the overview", true,
       with([](State& s) { s.navigating = true, s.overview = true, s.betterRoute = true; }), {"toolbar choice"}},
      {"attached in guidance without the overview", true, with([](State& s) { s.navigating = true; }), {}},
      {"attached in guidance with the screen off", true,
       with([](State& s) { s.navigating = true, s.overview = true, s.screenOn = false; }), {"screen on"}},
      {"attached while suspended with the screen off", true,
       with([](State& s) { s.suspended = true, s.screenOn = false; }), {"screen on"}},
      {"attached while suspended with the screen on", true, with([](State& s) { s.suspended = true; }), {}},
      {"attached while idle", true, State(), {"grid menu"}},
      {"attached while idle with the grid view up", true, with([](State& s) { s.gridView = true; }), {}},
      {"attached with the overview shown and nothing guided", true, with([](State& s) { s.overview = true; }), {}},
  };
  for (const Case& c : cases) {
    RecordingHost host;
    CUIQuenzelListener listener(&host);
    host.s = c.s;
    Report(listener, c.attached);
    EXPECT_EQ(c.expected, host.calls) << c.name;
    for (uint32 input = 0; input <= CUIQuenzelListener::kScreenSwitchedOff; ++input)
      EXPECT_EQ(0, listener.GetState(input)) << c.name << " input " << input;
    EXPECT_EQ(c.attached ? 1 : 0, listener.GetState(CUIQuenzelListener::kAttached)) << c.name;
  }
}

TEST(CarKitListenerTest, ReportsWithoutAPendingChangeDoNothing) {
  RecordingHost host;
  host.s.standingStill = true;
  host.s.carModeGuidance = true;
  CUIQuenzelListener listener(&host);
  // The first detached report equals the start state: no change pending.
  listener.SetState(CUIQuenzelListener::kAttached, 0);
  listener.SetState(CUIQuenzelListener::kAttachPending, 0);
  listener.SetState(CUIQuenzelListener::kForeground, 1);
  EXPECT_TRUE(host.calls.empty());
  EXPECT_EQ(1, listener.GetState(CUIQuenzelListener::kForeground)) << "inputs wait for a report that decides";
  // Once a change was seen every report runs the rules, even a repeat.
  Report(listener, false);
  Report(listener, false);
  EXPECT_EQ((Calls{"save car", "clear car mode", "screen off", "exit", "save car"}), host.calls);
  EXPECT_EQ(0, listener.GetState(CUIQuenzelListener::kForeground));
}

TEST(CarKitListenerTest, ANotFoundCarPlaceRemovesTheStoredOne) {
  RecordingHost host;
  host.placeFound = false;
  host.s.standingStill = true;
  CUIQuenzelListener listener(&host);
  Report(listener, false);
  EXPECT_EQ((Calls{"save car", "clear car"}), host.calls);
}

TEST(CarKitListenerTest, TheScreenSwitchedOnAsksToResumeSuspendedGuidanceOnce) {
  RecordingHost host;
  CUIQuenzelListener listener(&host);
  listener.SetState(CUIQuenzelListener::kForeground, 1);
  listener.SetState(CUIQuenzelListener::kScreenSwitchedOn, 1);
  EXPECT_TRUE(host.calls.empty()) << "without suspended guidance nothing runs";
  host.s.suspended = true;
  listener.SetState(CUIQuenzelListener::kScreenSwitchedOn, 1);
  listener.SetState(CUIQuenzelListener::kScreenSwitchedOn, 1);
  EXPECT_EQ((Calls{"resume question"}), host.calls) << "no second dialog while one is up";
  EXPECT_EQ(1, listener.GetState(CUIQuenzelListener::kForeground)) << "the rules did not run";
  EXPECT_EQ(1, listener.GetState(CUIQuenzelListener::kScreenSwitchedOn));
}

TEST(CarKitListenerTest, IdleOnlyWhileDetachedAndNothingGoesOn) {
  RecordingHost host;
  CUIQuenzelListener listener(&host);
  EXPECT_TRUE(listener.IsIdle());
  host.s.overview = true;
  EXPECT_FALSE(listener.IsIdle()) << "the state is read again";
  host.s.overview = false;
  host.s.gridView = true;
  listener.SetState(CUIQuenzelListener::kAttached, 1);
  host.s.gridView = false;
  EXPECT_FALSE(listener.IsIdle()) << "attached";
  listener.SetState(CUIQuenzelListener::kAttached, 0);
  host.s.screenOn = false;  // the screen and the background are no activity
  host.s.background = true;
  EXPECT_TRUE(listener.IsIdle());
}

TEST(CarKitListenerTest, IndicesPastTheVectorAnswerZeroAndStoreNothing) {
  RecordingHost host;
  CUIQuenzelListener listener(&host);
  for (uint32 index : {22u, 23u, 1000u, 0xFFFFFFFFu}) {
    listener.SetState(index, 1);
    EXPECT_EQ(0, listener.GetState(index)) << index;
  }
  EXPECT_TRUE(host.calls.empty());
  listener.UpdateState();
  host.s.standingStill = true;
  listener.UpdateState();
  EXPECT_EQ(1, listener.GetState(CUIQuenzelListener::kStandingStill));
}

TEST(CarKitListenerTest, TheProcessListenerIsMadeOnceAndDestroyed) {
  RecordingHost host, other;
  ASSERT_EQ(nullptr, CUIQuenzelListener::Get());
  CUIQuenzelListener* made = CUIQuenzelListener::Instance(&host);
  EXPECT_EQ(made, CUIQuenzelListener::Instance(&other));
  Report(*made, true);
  EXPECT_EQ((Calls{"grid menu"}), host.calls);
  EXPECT_TRUE(other.calls.empty());
  CUIQuenzelListener::Destroy();
  EXPECT_EQ(nullptr, CUIQuenzelListener::Get());
  CUIQuenzelListener::Destroy();
}

}  // namespace
