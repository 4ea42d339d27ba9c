// Sound preferences as a caller may hand them to a player: any volume kept
// as given (5 until set; the engine's own preferences ignore one above 10),
// no extra setting.
#pragma once
#include "Sound/SoundSources.h"

namespace wayline_test {

struct RawSoundPreferences : tq7Api::ISoundPreferences {
  int32 GetVolume() const override { return volume; }
  void SetVolume(int32 v) override { volume = v; }
  int32 GetExtraSetting() const override { return 0; }
  void SetExtraSetting(int32) override {}
  int32 volume = 5;
};

}  // namespace wayline_test
