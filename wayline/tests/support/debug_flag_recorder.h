// A listener of the screen controller's debug mode: each switch it is told.
#pragma once
#include <vector>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"

namespace wayline_test {

struct DebugFlagRecorder : CNavInstructionsRenderer::IDebugListener {
  void OnDebugChanged(bool on) override { values.push_back(on); }
  std::vector<bool> values;
};

}  // namespace wayline_test
