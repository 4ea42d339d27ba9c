// The full-screen host of the navigation layout's rules: whether full screen
// is allowed (as a test sets it), each full-screen switch it is asked for
// and the bar flag clears; it can show the bars again, once, while it is
// asked for full screen (as a user's tap during the switch does).
#pragma once
#include <vector>

#include "Engine/TQ7CommonUi/NavLayoutRules.h"

namespace wayline_test {

class FullScreenHostRecorder : public NavLayout::IFullScreenHost {
 public:
  bool FullScreenAllowed() override { return allowed; }
  void OnSetFullScreenMode(bool on) override {
    calls.push_back(on);
    if (on && reshow) {
      reshow = false;
      rules->SetBarsShown(*this, true);
    }
  }
  void ClearBarFlag() override { ++barFlagClears; }
  bool allowed = true;
  std::vector<bool> calls;
  int barFlagClears = 0;
  // Shows the bars again while it is asked for full screen (once).
  bool reshow = false;
  NavLayout::CNavLayoutRules* rules = nullptr;
};

}  // namespace wayline_test
