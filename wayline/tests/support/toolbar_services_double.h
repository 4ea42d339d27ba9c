// The tool bars' platform services (mvc::ToolbarServices) as the tests give
// them: every request the bars make of the platform is written to an events
// text ("search bar navigation;", "bar came;", "take better route;",
// "screen 11;" ...); the view mode, the simulation, the traffic bar's default
// answer and the search bar's key answer are the test's to set.
#pragma once
#include <string>

#include "Engine/TQ7CommonUi/mvc/toolbars/Toolbars.h"

namespace wayline_test {

class RecordingToolbarServices : public mvc::ToolbarServices {
 public:
  explicit RecordingToolbarServices(std::string& events) : m_events(events) {}

  tq7Api::ITQ7CommonUiSettings* uiSettings() override { return nullptr; }
  void showSearchBar(bool navigation) override {
    m_events += navigation ? "search bar navigation;" : "search bar map;";
  }
  void hideSearchBar() override { m_events += "search bar hidden;"; }
  bool searchBarHardwareButton(int32) override { return searchBarKeys; }
  void toolbarShown() override { m_events += "bar came;"; }
  void toolbarGone() override { m_events += "bar went;"; }
  bool isViewModeAvailable() override { return viewMode; }
  int32 getViewModeIcon() override { return viewMode ? viewModeIcon : -1; }
  void cycleViewMode() override { m_events += "view mode;"; }
  void takeBetterRoute() override { m_events += "take better route;"; }
  void keepCurrentRoute() override { m_events += "keep current route;"; }
  void hideTrafficProposal() override {}
  int32 trafficDefaultAnswer() override { return answer; }
  bool isSimulationActive() override { return simulation; }
  void startGuidance() override { m_events += "start guidance;"; }
  void stopRoute() override { m_events += "stop route;"; }
  void navigationBack() override { m_events += "back;"; }
  void openScreen(int32 screen) override { m_events += "screen " + std::to_string(screen) + ";"; }

  bool viewMode = false, simulation = false, searchBarKeys = false;
  int32 viewModeIcon = 22067;
  // 1: take the better route unless the user answers.
  int32 answer = 1;

 private:
  std::string& m_events;
};

}  // namespace wayline_test
