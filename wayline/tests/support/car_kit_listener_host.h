// The car-kit listener's host: the system's state as the listener reads it,
// set by a test, and the reactions the listener asks of it, recorded.
#pragma once
#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/CUIQuenzelListener.h"

namespace wayline_test {

// The system's state as the listener reads it; its reactions recorded.
struct CarKitState {
  // The starting state is a lit screen with every other flag false, so a test sets just the flags
  // its case needs.
  bool screenOn = true, defaultScreen = false, defaultApplication = false, gridView = false, carModeGuidance = false;
  bool background = false, routing = false, simulating = false, paused = false, navigating = false;
  // Flags are independent: setting statusLayoutIdle does not set navigating, so a test that needs
  // both sets both.
  bool statusLayoutIdle = false, suspended = false, overview = false, betterRoute = false, trafficReached = false;
  bool standingStill = false;
};

// Questions are answered from s, placeFound and resumeShown and leave no trace; reactions append a
// fixed text to calls, which tests compare word for word. Two reactions also change what a later
// question answers: clearing car mode and showing the resume question.
class CarKitHostRecorder : public ICUIQuenzelHost {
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

  // Dropping the flag as well makes the next IsCarModeGuidance answer false, as after a real
  // clearing.
  void ClearCarModeGuidance() override { calls.push_back("clear car mode"), s.carModeGuidance = false; }
  // The request is recorded but s.screenOn stays as it was; a test that wants the screen to follow
  // sets it itself.
  void SetScreenState(bool on) override { calls.push_back(on ? "screen on" : "screen off"); }
  void ExitApplication() override { calls.push_back("exit"); }
  // The argument shows only in the text: true gives "guidance display", false "navigation
  // request".
  void ReturnToGuidanceDisplay(bool navigating) override {
    calls.push_back(navigating ? "guidance display" : "navigation request");
  }
  void ApplyTrafficToolbarChoice() override { calls.push_back("toolbar choice"); }
  // The attempt is recorded even when placeFound is false and the answer is a failure.
  bool SaveCarPlace() override {
    calls.push_back("save car");
    return placeFound;
  }
  void ClearCarPlace() override { calls.push_back("clear car"); }
  void RerouteRemaining() override { calls.push_back("reroute"); }
  void AskSuspend() override { calls.push_back("ask suspend"); }
  bool HasResumeQuestion() override { return resumeShown; }
  // From here on HasResumeQuestion answers true until a test resets resumeShown, so a listener
  // that asks first can be seen not to show the question twice.
  void ShowResumeQuestion() override { calls.push_back("resume question"), resumeShown = true; }
  void OpenGridMenu() override { calls.push_back("grid menu"); }

  CarKitState s;
  bool placeFound = true, resumeShown = false;
  // Oldest first, and nothing in the class empties it; a test that checks a second step clears it
  // in between.
  std::vector<std::string> calls;
};

}  // namespace wayline_test
