// A listener of a simple text list's taps: each tapped row, in order.
#pragma once
#include <vector>

#include "Engine/TQ7CommonUi/mvc/simpletextlist/SimpleTextListControllerImpl.h"

namespace wayline_test {

struct TapItemRecorder : mvc::ITQ7TapItemListener {
  void didTapItem(int32 item) override { taps.push_back(item); }
  std::vector<int32> taps;
};

}  // namespace wayline_test
