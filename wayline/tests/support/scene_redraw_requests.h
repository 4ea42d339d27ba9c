// The scene manager's frame as the map scene sees it: records each later
// redraw it is asked for (the delay in ms and the reasons).
#pragma once
#include <utility>
#include <vector>

#include "Engine/Managers/MapScene.h"

namespace wayline_test {

struct SceneRedrawRequests : ISceneRedraw {
  void RedrawLater(uint32 delayMs, uint32 reasons) override { asked.push_back({delayMs, reasons}); }
  std::vector<std::pair<uint32, uint32>> asked;
};

}  // namespace wayline_test
