// A listener of the navigation control's guidance events: how many it heard.
#pragma once
#include "Engine/TQ7CommonUi/ITQ7CommonUiNavigation.h"

namespace wayline_test {

struct GuidanceEventCounter : tq7Api::ITQ7CommonUiNavigation::IGuidanceEventListener {
  void OnGuidanceEvent() override { ++told; }
  int told = 0;
};

}  // namespace wayline_test
