// The step browser's host: answers as the layout manager does for a
// controller whose route instructions have the given distances; records what
// the browser asks.
#pragma once
#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/NavStepBrowser.h"

namespace wayline_test {

class StepBrowserHostCalls : public NavLayout::IStepBrowserHost {
 public:
  bool HasNavigationControl() override { return navigation; }
  // An index outside the list answers false and leaves distance as it was; with two instructions
  // only 0 and 1 succeed.
  bool GetInstructionDistance(int32 index, double& distance) override {
    if (index < 0 || index >= int32(instructions.size())) return false;
    distance = instructions[size_t(index)];
    return true;
  }
  void SelectInstruction(int32 index) override { calls.push_back("select " + std::to_string(index)); }
  void ShowTrafficEvent(const NavLayout::TBrowseItem& item) override { calls.push_back("traffic " + std::to_string(item.position)); }
  void SetShownItem(int32 item) override { shown = item; }
  void SetFirstTrafficItem(int32 item) override { firstTraffic = item; }
  void SetRendererDragOffset(int32 offset) override { rendererOffset = offset; }
  void Redraw() override { ++redraws; }
  bool AnyMapServiceInAR() override { return ar; }
  int32 GetScreenWidth() override { return width; }
  int32 GetStyleMode() override { return mode; }
  // Changes what GetStyleMode answers from then on. The mode starts at 3 already, so a test has to
  // set another one first to see the switch.
  bool ShowNavigationLayout() override {
    calls.push_back("step-by-step layout");
    mode = 3;
    return true;
  }
  bool IsFollowingPosition() override { return following; }
  // Leaves no entry in calls; it shows only in IsFollowingPosition answering false afterwards.
  void StopFollowingPosition() override { following = false; }
  void SelectPreviousRoute() override { calls.push_back("previous route"); }
  void SelectNextRoute() override { calls.push_back("next route"); }
  // Both clocks derive from nowMs, so they agree and stand still until a test moves it: 10000 ms
  // reads as 10000000 microseconds.
  int64 NowMicros() override { return nowMs * 1000; }
  int64 NowMs() override { return nowMs; }
  int32 GetNextStreetPanelHeight() override { return 140; }
  int32 GetArrivalPanelHeight() override { return 70; }

  bool navigation = true, ar = false, following = false;
  int32 width = 480, mode = 3, shown = -100, firstTraffic = -100, rendererOffset = 0, redraws = 0;
  int64 nowMs = 10000;
  std::vector<double> instructions;
  // Keeps selections, traffic events, layout switches and route changes in one list, so their
  // order can be checked; the Set methods keep just their last value.
  std::vector<std::string> calls;
};

}  // namespace wayline_test
