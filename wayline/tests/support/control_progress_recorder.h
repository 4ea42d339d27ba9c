// A progress listener with the navigation control's tuning (a report every
// 100 percent, 200 ms): its starts ("start") and completions ("complete N"),
// in order.
#pragma once
#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"

namespace wayline_test {

struct ControlProgressRecorder : tq7Api::ProgressHelper {
  void NotifyStart(bool) override { calls.push_back("start"); }
  void NotifyProgress(int) override {}
  void NotifyStatusChanged() override {}
  void NotifyComplete(int code, const tq7Api::IString*) override { calls.push_back("complete " + std::to_string(code)); }
  std::vector<std::string> calls;
};

}  // namespace wayline_test
