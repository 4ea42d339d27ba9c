// The host application's screen and battery side, as a device on API level
// 19 answers it: the brightness at 60 (manual), the brightness changes and
// battery listener registrations (-1: unregistered) recorded; no features.
#pragma once
#include <CommonUiListener.h>

#include <utility>
#include <vector>

#include "Engine/Graphics/NavInstructions/NavInstructionsServices.h"

namespace wayline_test {

// The host's side of the screen and the battery during a drive.
class BrightnessBatteryHost : public ITQ7CommonUiHost, public tq7Api::ITQ7CommonUIListener {
 public:
  bool IsFeatureSupported(int32) override { return false; }
  void OnUIInitialized(bool) override {}
  void OnLayoutChanged() override {}
  void OnUnmute() override {}
  bool GetAndroidAPILevel(int32& level) override {
    level = 19;
    return true;
  }
  bool GetScreenBrightnessStatus(int32& level, int32& mode) override {
    level = 60, mode = 0;
    return true;
  }
  void SetScreenBrightness(int32 level, float seconds) override { brightness.push_back({level, seconds}); }
  void RegisterBatteryStateListener(int32_t level) override { battery.push_back(level); }
  void UnregisterBatteryStateListener() override { battery.push_back(-1); }
  std::vector<std::pair<int32, float>> brightness;
  std::vector<int32> battery;
};

}  // namespace wayline_test
