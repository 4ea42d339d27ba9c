// The car-kit listener's decisions: which one reaction an attach report
// picks from the 22 flags (the reports kept, the guidance state read), the
// screen switched on during suspended guidance, the idle question and the
// bounds of the flag vector.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/CUIQuenzelListener.h"
#include "support/car_kit_listener_host.h"

namespace {

using State = wayline_test::CarKitState;

using RecordingHost = wayline_test::CarKitHostRecorder;

// Call names in the order the host records them. Whole vectors are compared, so a missing,
// additional or reordered call fails a test.
typedef std::vector<std::string> Calls;

// An attach report with a pending change, as the screen controller sends it.
void Report(CUIQuenzelListener& listener, bool attached) {
  // The attached value goes in before the pending flag, so it is already stored when the report
  // that decides arrives.
  listener.SetState(CUIQuenzelListener::kAttached, attached ? 1 : 0);
  listener.SetState(CUIQuenzelListener::kAttachPending, 1);
}

// Each row gets a fresh host and listener, so no flag or recorded call carries over from the row
// before.
TEST(CarKitListenerTest, EachAttachReportPicksOneReaction) {
  // One row: the report sent, the state the host shows, and the exact calls expected. An empty
  // list means that the report must cause no reaction.
  struct Case {
    const char* name;
    bool attached;
    State s;
    Calls expected;
  };
  // Starts from the default State and changes only the named fields, so a row shows just what
  // matters to it. The defaults count too: the row "with the screen on" sets only suspended.
  auto with = [](auto change) {
    State s;
    change(s);
    return s;
  };
  // Neighbouring rows mostly differ in a flag or two, which shows what that flag decides. Adding
  // gridView to the first row, for example, drops "exit" from its four calls, and the third row
  // leaves standingStill unset and so expects no "save car".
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
    // The state is set after the listener was made, so a row passes only if the listener reads the
    // host when the report comes in.
    host.s = c.s;
    Report(listener, c.attached);
    EXPECT_EQ(c.expected, host.calls) << c.name;
    // A report uses up the inputs even when its row expects no call. The loop relies on the inputs
    // having the indices from 0 to kScreenSwitchedOff, with kAttached outside that range, since
    // the next check expects it to be kept.
    for (uint32 input = 0; input <= CUIQuenzelListener::kScreenSwitchedOff; ++input)
      EXPECT_EQ(0, listener.GetState(input)) << c.name << " input " << input;
    EXPECT_EQ(c.attached ? 1 : 0, listener.GetState(CUIQuenzelListener::kAttached)) << c.name;
  }
}

// Covers both sides of the pending flag: without one an input stays stored and nothing runs, and
// after one a repeated report runs the rules again.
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
  // The first report gives the first four calls and the repeat only the last "save car". The car
  // is saved again at a standstill, but the steps that end car mode do not come twice.
  EXPECT_EQ((Calls{"save car", "clear car mode", "screen off", "exit", "save car"}), host.calls);
  EXPECT_EQ(0, listener.GetState(CUIQuenzelListener::kForeground));
}

// The search for the car's place is still made first; only its failure leads to "clear car", so
// the order of the two calls matters.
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
  // This input serves as a probe: a run of the rules would reset it to 0, so its still being 1 at
  // the end shows that they did not run.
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
  // The grid view is up while the flag is set and down again before the question, so only the
  // attached flag is left to make the answer false.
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
  // With 22 flags the last valid index is 21, so 22 is the first one outside. 0xFFFFFFFF is the
  // largest uint32 and would pass a check that took the index as a signed -1.
  for (uint32 index : {22u, 23u, 1000u, 0xFFFFFFFFu}) {
    listener.SetState(index, 1);
    EXPECT_EQ(0, listener.GetState(index)) << index;
  }
  EXPECT_TRUE(host.calls.empty());
  // The first update reads a host that is not standing still, the second one that is. The flag
  // must follow the change, and the refused indices must not have disturbed the vector.
  listener.UpdateState();
  host.s.standingStill = true;
  listener.UpdateState();
  EXPECT_EQ(1, listener.GetState(CUIQuenzelListener::kStandingStill));
}

TEST(CarKitListenerTest, TheProcessListenerIsMadeOnceAndDestroyed) {
  RecordingHost host, other;
  // The listener is shared by the whole process, so a test that leaves one behind would make this
  // one report to the wrong host.
  ASSERT_EQ(nullptr, CUIQuenzelListener::Get());
  CUIQuenzelListener* made = CUIQuenzelListener::Instance(&host);
  // The second host is ignored: a later Instance call gives back the existing listener, still tied
  // to the first host, as the report below confirms.
  EXPECT_EQ(made, CUIQuenzelListener::Instance(&other));
  Report(*made, true);
  EXPECT_EQ((Calls{"grid menu"}), host.calls);
  EXPECT_TRUE(other.calls.empty());
  // The listener was made with a pointer to the local host, so it has to go before this test
  // returns. The second Destroy below finds none left and must cope with that.
  CUIQuenzelListener::Destroy();
  EXPECT_EQ(nullptr, CUIQuenzelListener::Get());
  CUIQuenzelListener::Destroy();
}

}  // namespace
