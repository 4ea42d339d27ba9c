// The better-route choice of the navigation layout: taking the better route
// restarts the running operation at once or at the next layout change
// (under "FullScreen"), keeping the current one releases the offer and
// announces the delay, the comparison state a map touch sets, and when
// routing uses traffic.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/NavBetterRouteChoice.h"
#include "support/better_route_host_double.h"

namespace {

using namespace NavLayout;
using Calls = wayline_test::RecordingBetterRouteHost::Calls;

using RecordingHost = wayline_test::RecordingBetterRouteHost;

TEST(BetterRouteChoiceTest, TakingTheBetterRouteRestartsAtOnceOrAtTheNextLayoutChange) {
  {
    RecordingHost host;
    // Boolean setting 39 decides the timing: false restarts within the call, while true or a
    // missing value defers the restart.
    host.bools[39] = false;
    CBetterRouteChoice choice(host);
    choice.TakeBetterRoute();
    // The calls are compared in order: the stop must happen between lock and unlock, and
    // navigation starts only after the unlock.
    EXPECT_EQ((Calls{"remove current", "draw current", "lock", "stop", "unlock", "navigate asking", "full screen",
                     "close bubble"}),
              host.calls);
    EXPECT_TRUE(choice.HasAcceptedBetterRoute());
  }
  // The second pass leaves the setting out of the host altogether, and the restart must be
  // deferred just as when it is true.
  for (bool readable : {true, false}) {
    RecordingHost host;
    if (readable) host.bools[39] = true;
    CBetterRouteChoice choice(host);
    choice.TakeBetterRoute();
    EXPECT_EQ((Calls{"remove current", "draw current", "defer better", "full screen", "close bubble"}), host.calls)
        << readable;
    EXPECT_FALSE(choice.IsBetterRouteAccepted()) << "accepted only when the restart runs";
    // The controller's layout change then restarts.
    host.calls.clear();
    // The test plays the controller's part here. Until this call the choice has only asked for the
    // deferral, so neither the stop nor the new start has been recorded.
    choice.RestartWithBetterRoute();
    EXPECT_EQ((Calls{"lock", "stop", "unlock", "navigate asking"}), host.calls);
  }
}

TEST(BetterRouteChoiceTest, TheRestartFollowsTheRunningOperation) {
  // Simulating or paused leads to a new simulation, and no running operation to a plain route
  // calculation, both without a stop. Only navigation is stopped under the lock first.
  struct Case {
    bool simulating, paused, navigating;
    Calls expected;
  } cases[] = {
      {true, false, false, {"simulate"}},
      {false, true, false, {"simulate"}},
      {false, false, false, {"route"}},
      {false, false, true, {"lock", "stop", "unlock", "navigate asking"}},
  };
  for (const Case& c : cases) {
    RecordingHost host;
    // All three flags are set for each case, so the host double's own defaults play no part.
    host.simulating = c.simulating, host.paused = c.paused, host.navigating = c.navigating;
    CBetterRouteChoice choice(host);
    choice.RestartWithBetterRoute();
    EXPECT_EQ(c.expected, host.calls) << c.simulating << c.paused << c.navigating;
    EXPECT_TRUE(choice.IsBetterRouteAccepted());
  }
}

TEST(BetterRouteChoiceTest, KeepingTheCurrentRouteReleasesTheOfferAndAnnouncesTheDelay) {
  RecordingHost host;
  host.bools[39] = false;
  CBetterRouteChoice choice(host);
  // Accepts the better route first, so that the check after KeepCurrentRoute shows the acceptance
  // being cleared. The calls this records are then dropped.
  choice.RestartWithBetterRoute();
  host.calls.clear();
  choice.KeepCurrentRoute(true);
  EXPECT_EQ((Calls{"remove better", "release better", "draw current", "return", "full screen", "close bubble"}),
            host.calls);
  EXPECT_FALSE(choice.HasAcceptedBetterRoute());
  // Reading the flag also resets it, so the second read returns false and the delay is announced
  // once.
  EXPECT_TRUE(choice.TakeAnnounceDelay());
  EXPECT_FALSE(choice.TakeAnnounceDelay()) << "read once";
  // Without release (the tool bar's own choice) the offer stays; with
  // "FullScreen" on the return waits for the layout change.
  RecordingHost other;
  // This host has no value for setting 39, which counts as on, hence "defer return" in place of
  // "return".
  CBetterRouteChoice kept(other);
  kept.KeepCurrentRoute(false);
  EXPECT_EQ((Calls{"remove better", "draw current", "defer return", "full screen", "close bubble"}), other.calls);
  EXPECT_FALSE(kept.TakeAnnounceDelay());
  // Dropping the route forgets the acceptance.
  kept.RestartWithBetterRoute();
  // The argument only decides whether a delay is to be announced: false forgets the acceptance
  // silently, true also raises the flag, even though no acceptance is left by then.
  kept.DropBetterRoute(false);
  EXPECT_FALSE(kept.IsBetterRouteAccepted());
  EXPECT_FALSE(kept.TakeAnnounceDelay());
  kept.DropBetterRoute(true);
  EXPECT_TRUE(kept.TakeAnnounceDelay());
}

TEST(BetterRouteChoiceTest, AMapTouchMarksTheComparisonOnlyWhileItShows) {
  RecordingHost host;
  CBetterRouteChoice choice(host);
  // The result is not the new state: this call returns 7 while the state becomes 1.
  EXPECT_EQ(7, choice.SetRouteComparison(1, true));
  EXPECT_EQ(1, choice.GetRouteComparison());
  EXPECT_EQ(1, choice.SetRouteComparison(0, false));
  EXPECT_EQ(0, choice.GetRouteComparison());
  choice.SetRouteComparison(1, false);
  // Each pass takes away one of the three conditions: the overview, the better route or the map
  // service. Lacking any one of them hides the comparison, so the touch returns 0, leaves the
  // state at 0 and makes no host call.
  for (int32 missing = 0; missing < 3; ++missing) {
    RecordingHost h;
    if (missing == 0) h.overview = false;
    if (missing == 1) h.betterRoute = false;
    if (missing == 2) h.mapService = false;
    CBetterRouteChoice c(h);
    EXPECT_FALSE(c.IsRouteComparisonShown()) << missing;
    EXPECT_EQ(0, c.SetRouteComparison(1, true)) << missing;
    EXPECT_EQ(0, c.GetRouteComparison()) << missing;
    EXPECT_TRUE(h.calls.empty()) << missing;
  }
}

TEST(BetterRouteChoiceTest, RoutingUsesTrafficWhenShownAndNotSwitchedOff) {
  // The two settings treat a missing value differently. Without the show setting traffic is not
  // used (sixth case), but without the information setting it still is (fourth case). Information
  // values 0 and 1 allow traffic and 2 switches it off. Route type 2 rules it out even when both
  // settings allow it (last case).
  struct Case {
    bool showReadable, show;
    bool informationReadable;
    int32 information, routeType;
    bool expected;
  } cases[] = {
      {true, true, true, 0, 0, true},   {true, true, true, 1, 0, true},    {true, true, true, 2, 0, false},
      {true, true, false, 0, 0, true},  {true, false, true, 0, 0, false},  {false, true, true, 0, 0, false},
      {true, true, true, 0, 2, false},
  };
  for (const Case& c : cases) {
    RecordingHost host;
    // A value is stored only when the case calls it readable; otherwise the key stays absent from
    // the host.
    if (c.showReadable) host.bools[23] = c.show;
    if (c.informationReadable) host.ints[61] = c.information;
    host.routeType = c.routeType;
    CBetterRouteChoice choice(host);
    EXPECT_EQ(c.expected, choice.UseTrafficForRouting())
        << c.showReadable << c.show << c.informationReadable << c.information << c.routeType;
  }
  // A route of type 2 counts only when there is a current route.
  RecordingHost host;
  host.bools[23] = true;
  host.routeType = 2;
  // Same route type as the last case above, but with no current route the type is ignored and the
  // result turns to true. The information setting is left unset, which does not switch traffic
  // off.
  host.currentRoute = false;
  CBetterRouteChoice choice(host);
  EXPECT_TRUE(choice.UseTrafficForRouting());
}

}  // namespace
