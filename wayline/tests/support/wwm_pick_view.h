// The world map reader's view for picks in tests.
#pragma once
#include <cmath>

#include "Engine/MapRes/WorldMap/WwmReader.h"

namespace wayline_test {

// A camera of 1000 map units per pixel with its origin at the map's.
struct WwmPickView : CTQ7WwmReader::IPickView {
  bool mapInfo = false;
  int projections = 0;
  bool ToScreen(const vec2i& p, vec2& s) override {
    ++projections;
    s = vec2(p.x / 1000.0f, -p.y / 1000.0f);
    return true;
  }
  bool ToMap(const vec2& s, vec2i& p) override {
    p = vec2i(int32(std::lround(s.x * 1000.0)), int32(std::lround(-s.y * 1000.0)));
    return true;
  }
  float ScreenDpi() override { return 254.0f; }  // a pick radius of 102 pixels
  bool HasCurrentMapInfo() override { return mapInfo; }
};

}  // namespace wayline_test
