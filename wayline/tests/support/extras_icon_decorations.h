// The decorator the extras download manager draws its status marks with.
#pragma once
#include <utility>
#include <vector>

#include "Engine/TQ7CommonUi/ExtrasDownloadManager.h"

namespace wayline_test {

// The icon decorator of the extras downloads: each decoration asked for is
// recorded (decoration and flag) with the icon it was asked on.
class RecordingIconDecorations : public IExtrasIconDecorator {
 public:
  void Decorate(void* icon, int32 decoration, int32 flag, int32, int32) override {
    calls.push_back({decoration, flag});
    icons.push_back(icon);
  }
  std::vector<std::pair<int32, int32>> calls;
  std::vector<void*> icons;
};

}  // namespace wayline_test
