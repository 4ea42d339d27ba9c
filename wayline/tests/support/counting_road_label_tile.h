// A road label tile that counts the times its items are dropped (and drops
// them as the tile does).
#pragma once
#include "Engine/Managers/RoadLabeller.h"

namespace wayline_test {

struct CountingRoadLabelTile : TRoadLabelTile {
  int drops = 0;
  void DropItems() override {
    ++drops;
    TRoadLabelTile::DropItems();
  }
};

}  // namespace wayline_test
