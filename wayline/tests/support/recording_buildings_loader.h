// A map's buildings loader that keeps the buildings blocks the tiles hand
// it (by tile id) and the tiles whose buildings were released; a block is
// taken (the tile's buildings are its own record) unless a test makes it
// refuse them with an error kind. It reads no buildings section (no
// dataset), counts outline drops, and answers whether the map has a tile
// dataset and a tile needs reloading as a test says.
#pragma once
#include <map>
#include <vector>

#include "Engine/Managers/MapScene.h"
#include "Engine/QTMap/QTreeNode.h"

namespace wayline_test {

struct RecordingBuildingsLoader : IMapBuildingsLoader {
  bool LoadBuildings(CQTMapMgr*, tq7PStream*, uint32, CBuildingDataset*& out) override {
    out = nullptr;
    return true;
  }
  void DestroyBuildings(CBuildingDataset*) override {}
  int32 LoadTileBuildings(CQTMapMgr*, CQTreeNode& node, const uint8* block, uint32 size) override {
    blocks[node.GetTileId()] = std::vector<uint8>(block, block + size);
    if (refusal) return refusal;
    node.SetBuildings(this, &record, &record);
    return 0;
  }
  void ReleaseTileBuildings(CQTreeNode& node) override {
    released.push_back(node.GetTileId());
    node.SetBuildings(nullptr, nullptr, nullptr);
  }
  bool HasTileDataset(CQTMapMgr*) override { return hasDataset; }
  bool NeedsTileReload(CQTMapMgr*, CQTreeNode&) override { return reload; }
  bool DropTileOutlines(CQTMapMgr*, CQTreeNode&) override {
    ++drops;
    return true;
  }
  std::map<uint32, std::vector<uint8>> blocks;
  std::vector<uint32> released;
  int32 refusal = 0;  // the error kind of a refused block
  bool hasDataset = true, reload = false;
  int record = 0, drops = 0;
};

}  // namespace wayline_test
