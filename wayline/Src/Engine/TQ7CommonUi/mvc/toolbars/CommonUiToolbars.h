// The tool bars' services over the common UI itself: the top-level
// controller's UI settings, the map screen's search bar, the
// augmented-reality controller's view mode and the navigation control's
// route actions. The engine's platform installs the one object when the
// engine is up (SetToolbarServices).
#pragma once
#include "Engine/TQ7CommonUi/mvc/toolbars/Toolbars.h"

namespace mvc {

class CommonUiToolbarServices : public ToolbarServices {
 public:
  static CommonUiToolbarServices& Instance();

  tq7Api::ITQ7CommonUiSettings* uiSettings() override;
  void showSearchBar(bool navigation) override;
  void hideSearchBar() override;
  bool searchBarHardwareButton(int32 button) override;
  // The map controller lays the map out again.
  void toolbarShown() override;
  void toolbarGone() override;
  bool isViewModeAvailable() override;
  int32 getViewModeIcon() override;
  void cycleViewMode() override;
  // (The navigation layout answers the proposal itself while it exists.)
  void takeBetterRoute() override {}
  void keepCurrentRoute() override {}
  void hideTrafficProposal() override;
  // Setting 61 (traffic information) read with the selected alternative:
  // 1 takes the better route, 0 keeps the current one; 0 when the setting
  // cannot be read or is 2.
  int32 trafficDefaultAnswer() override;
  bool isSimulationActive() override;
  // Guidance on the route shown in the overview (nothing while guidance
  // runs or waits to start): the overview is withdrawn and the map's
  // interaction ended first; with the
  // "FullScreen" setting on (or unreadable) guidance waits for the screen
  // controller's next layout change, else it starts at once (a simulation
  // that took guidance's place gives guidance back, another simulation is
  // restarted as guidance).
  void startGuidance() override;
  // Guidance stops at once; a calculated route is dropped after asking.
  // Outside a simulation the map's interaction ends first.
  void stopRoute() override;
  // The overview's back key: what runs stops after asking.
  void navigationBack() override;
  void openScreen(int32 screen) override;
};

}  // namespace mvc
