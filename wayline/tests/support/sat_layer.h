// The satellite layer as the satellite square cache sees it: mode bits and
// level the test sets, and a record of what the cache tells it (on the
// thread that ticks the engine).
#pragma once
#include <vector>

#include "Engine/MapRes/WorldMap/SatZoneFiles.h"

namespace wayline_test {

struct RecordingLayer : ISatSquareHost {
  uint32 mode = kImages;
  int32 level = 10;
  bool hasClient = true;
  std::vector<uint64> cleared, elvRemoved;
  std::vector<uint32> deletedTextures;
  std::vector<recti> broadcasts;
  int redraws = 0, cleanUps = 0;

  uint32 GetModeBits() override { return mode; }
  int32 GetLevel() override { return level; }
  void ClearPending(uint64 key) override { cleared.push_back(key); }
  void RemoveElvHeader(uint64 key) override { elvRemoved.push_back(key); }
  void SetRedrawFlags(uint32 flags) override { redraws += flags == 3; }
  bool BroadcastChangedArea(const recti& area) override {
    if (hasClient) broadcasts.push_back(area);
    return hasClient;
  }
  void CleanUpStorage() override { ++cleanUps; }
  void DeleteTexture(uint32 id) override { deletedTextures.push_back(id); }
};

}  // namespace wayline_test
