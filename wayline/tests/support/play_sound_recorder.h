// The host's listener of the common UI's sound player: how many plays it
// was told started and finished.
#pragma once
#include "Engine/Graphics/NavInstructions/NavInstructionsServices.h"

namespace wayline_test {

struct PlaySoundRecorder : tq7Api::ITQ7PlaySoundListener {
  void OnPlaySoundStarted() override { ++started; }
  void OnPlaySoundFinished() override { ++finished; }
  int started = 0, finished = 0;
};

}  // namespace wayline_test
