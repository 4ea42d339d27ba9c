// The map views' answer on tiles: every tile is shown in another view, or
// none is, as a test says.
#pragma once
#include "Engine/Managers/MapScene.h"

namespace wayline_test {

struct FixedTileViews : ITileViews {
  bool IsTileShownElsewhere(uint32, const CQTreeNode&) override { return shown; }
  bool shown = false;
};

}  // namespace wayline_test
