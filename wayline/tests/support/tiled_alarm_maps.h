// The POI alarm's maps: one map of tiles 10000 x 10000 from x = 0 whose
// POIs a test puts; records the maps opened and released and the tiles
// loaded and freed.
#pragma once
#include <gtest/gtest.h>

#include <vector>
#include <map>
#include <set>
#include <algorithm>

#include "Engine/MapRes/MapPOIAlarm.h"

namespace wayline_test {

struct TiledAlarmMaps : IPoiAlarmMaps {
  uint32 mapAt = 3;
  bool openFails = false;
  std::vector<uint32> opened, released, freed;
  int32 trims = 0, kind = 1;
  std::map<uint32, std::vector<TMapPoi>> nodes;  // tile id -> POIs
  std::set<uint32> withRoads;

  uint32 FindMapAtPosition(const vec2i&) override { return mapAt; }
  bool OpenMap(uint32 id) override {
    opened.push_back(id);
    return !openFails;
  }
  void ReleaseMap(uint32 id) override { released.push_back(id); }
  bool HasMap(uint32) override { return true; }
  void TrimMemory(double f) override {
    EXPECT_DOUBLE_EQ(0.3, f);
    ++trims;
  }
  // tiles of 10000 x 10000 from x = 0
  bool GetTiles(uint32, const recti& area, std::vector<TTile>& out) override {
    out.clear();
    for (int32 col = std::max(0, area.left / 10000); col <= area.right / 10000; ++col)
      out.push_back({uint32(col), recti(col * 10000, -10000, col * 10000 + 9999, 9999)});
    return true;
  }
  bool LoadNodes(uint32, uint32 tile, const std::vector<TMapPoi>*& pois) override {
    auto it = nodes.find(tile);
    pois = it == nodes.end() ? nullptr : &it->second;
    return true;
  }
  bool FreeNodesIfAlone(uint32, uint32 tile) override {
    if (withRoads.count(tile)) return false;
    freed.push_back(tile);
    return true;
  }
  int32 GetMapKind(uint32) override { return kind; }
};

}  // namespace wayline_test
