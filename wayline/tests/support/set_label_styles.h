// The render style's say on labels as a test sets it: house numbers shown
// or not, one area type whose names are refused, one POI layer hidden, the
// POI icons shown from a screen row on, one line width for every layer.
// It keeps the rows and node types the icons were asked about and the
// (group, selection) of every line width asked for; the tile jobs ask from
// their threads.
#pragma once
#include <mutex>
#include <utility>
#include <vector>

#include "Engine/Managers/MapScene.h"

namespace wayline_test {

struct SetLabelStyles : ILabelStyles {
  bool AreHouseNumbersShown() override { return houseNumbers; }
  bool IsAreaLabelAllowed(int32, int32 type) override { return type != refusedArea; }
  bool IsPoiLayerShown(int32 layer) override { return layer != hiddenPoiLayer; }
  bool IsPoiIconShownAtRow(float row, int32 layer, bool) override {
    std::lock_guard<std::mutex> hold(lock);
    rows.push_back(row);
    layers.push_back(layer);
    return row >= firstRow;
  }
  float GetLineWidth(uint32 group, int32, int32 selection) override {
    std::lock_guard<std::mutex> hold(lock);
    widthsAsked.emplace_back(group, selection);
    return width;
  }
  bool houseNumbers = true;
  int32 refusedArea = -1, hiddenPoiLayer = -1;
  float firstRow = -1e9f, width = 1.0f;
  std::vector<float> rows;
  std::vector<int32> layers;
  std::vector<std::pair<uint32, int32>> widthsAsked;
  std::mutex lock;
};

}  // namespace wayline_test
