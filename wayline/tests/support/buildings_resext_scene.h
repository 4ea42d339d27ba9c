// The buildings resource's side of a scene: the outline layer ("3DOL")
// shown or hidden, terrain mode, the camera at a point (distance measured
// from it), the controller level, margin flag and building distance limit a
// test sets, the visible tiles a test lists, and one tile whose buildings
// block the map holds (three other bytes before it). It keeps the drawing
// calls ("begin", "model <type>", "outline buffers", "end", "forget ids")
// and the balance of map data locks.
#pragma once
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Engine/MapResExt/Buildings.h"
#include "Platform/Streams/MemStream.h"
#include "support/resext_scene.h"

namespace wayline_test {

struct BuildingsResExtScene : PlainResExtScene {
  bool IsLayerVisible(const char* name) override { return std::string(name) == "3DOL" ? outlines : true; }
  bool IsTerrainMode() override { return terrain; }
  float GetCameraDistance(float x, float h, float y) override {
    return std::sqrt((x - camera[0]) * (x - camera[0]) + (h - camera[1]) * (h - camera[1]) +
                     (y - camera[2]) * (y - camera[2]));
  }
  int32 GetControllerLevel() override { return level; }
  bool GetMarginFlag() override { return margin; }
  int32 GetBuildingDistanceLimit() override { return limit; }
  uint32 GetVisibleTileCount() override { return uint32(tiles.size()); }
  TBuildingNodeData* GetVisibleTile(uint32 i, uint32& id) override {
    id = tiles[i].first;
    return tiles[i].second;
  }
  void BeginBuildings() override { drawn.push_back("begin"); }
  void EndBuildings() override { drawn.push_back("end"); }
  void DrawModel(CBuildingItem* item, int32) override { drawn.push_back("model " + std::to_string(item->GetType())); }
  void DrawOutlineBuffers() override { drawn.push_back("outline buffers"); }
  void ForgetSurfaceIds() override { drawn.push_back("forget ids"); }
  void LockMapData() override { ++locks; }
  void UnlockMapData() override { --locks; }
  tq7PStream* OpenBuildingsBlock(uint32 tile, uint64& start) override {
    start = 3;  // the block sits after three other bytes
    if (tile != blockTile) return nullptr;
    stored.assign(3, 0xEE);
    stored.insert(stored.end(), block.begin(), block.end());
    stream.reset(new tq7PBinMem(stored.data(), uint32(stored.size())));
    return stream.get();
  }
  bool outlines = true, terrain = false, margin = false;
  int32 level = 0, limit = 0x7FFFFFFF;
  float camera[3] = {0, 0, 0};
  std::vector<std::pair<uint32, TBuildingNodeData*>> tiles;
  std::vector<std::string> drawn;
  int locks = 0;
  uint32 blockTile = 0;
  std::vector<uint8> block, stored;
  std::unique_ptr<tq7PBinMem> stream;
};

}  // namespace wayline_test
