// A landmark drawer that counts the landmarks it is asked to draw (drawing
// succeeds). When a test asks it to, it also drops each landmark's image
// and has the buildings resource read its texture again, counting the
// reloads that brought the image back, and keeps the resource's current
// tile.
#pragma once
#include "Engine/MapResExt/BuildingItems.h"
#include "Engine/MapResExt/Buildings.h"

namespace wayline_test {

struct LandmarkDrawCounter : ILandmarkDrawer {
  bool Draw(C3DLandmarkItem_v2& item, CBuildings* resource) override {
    ++draws;
    if (!reloadTextures) return true;
    tile = resource ? resource->GetCurrentTile() : 0;
    item.GetModel().image.Destroy();
    reloaded += resource && resource->ReloadTexture(&item) && item.GetModel().image.HasBits();
    return true;
  }
  bool reloadTextures = false;
  int draws = 0, reloaded = 0;
  uint32 tile = 0;
};

}  // namespace wayline_test
