// The fixed city models view with a camera, a view rectangle, detail ranges
// by distance from the camera and a renderer side that keeps the textures
// (16-bit images only) and vertex buffers it holds and the parts it draws
// ("<texture>:<first>+<count>@<origin x>", between "begin" and "end").
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "support/city_models_view.h"

namespace wayline_test {

struct RangedCityView : FixedCityView {
  bool busy = false;
  int32 ranges[3] = {3000, 1000, 2000};  // beyond range r: farther than ranges[r]
  recti view{0, 0, 64000, 64000};
  int32 nextId = 1;
  std::map<uint32, int32> textures;  // id -> width
  std::map<uint32, uint32> buffers;  // id -> bytes
  std::vector<std::string> draws;

  RangedCityView() {
    camera = vec2i(20500, 5500);
    tiles = {{2049, {5, 6}}};
  }
  bool IsBusy() override { return busy; }
  bool IsBoxVisible(const recti& b) override {
    return b.left <= view.right && b.right >= view.left && b.top <= view.bottom && b.bottom >= view.top;
  }
  double Dist(const recti& b) {
    const double cx = (b.left + b.right) / 2.0 - camera.x, cy = (b.top + b.bottom) / 2.0 - camera.y;
    return std::sqrt(cx * cx + cy * cy);
  }
  bool IsBeyondRange(const recti& b, int32 r) override { return Dist(b) > ranges[r]; }
  uint32 CreateTexture(const tq7POffscreen& image) override {
    textures[uint32(nextId)] = image.GetWidth();
    EXPECT_EQ(16, image.GetColorDepth());
    return uint32(nextId++);
  }
  void DeleteTexture(uint32 id) override { textures.erase(id); }
  uint32 CreateVertexBuffer(const void*, uint32 bytes) override {
    buffers[uint32(nextId)] = bytes;
    return uint32(nextId++);
  }
  void DeleteVertexBuffer(uint32 id) override { buffers.erase(id); }
  void BeginModels() override { draws.push_back("begin"); }
  void EndModels() override { draws.push_back("end"); }
  void DrawPart(uint32, uint32 texture, uint32 first, uint32 count, const vec2i& origin) override {
    draws.push_back(std::to_string(texture) + ":" + std::to_string(first) + "+" + std::to_string(count) + "@" +
                    std::to_string(origin.x));
  }
};

}  // namespace wayline_test
