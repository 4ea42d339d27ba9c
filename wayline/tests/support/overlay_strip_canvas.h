// An overlay canvas that keeps what an item draws: its areas with their
// texture coordinates (none: empty) and whether it switched texturing off;
// every state reads as enabled.
#pragma once
#include <vector>

#include "Engine/MapOverlay/OverlayCanvas.h"

namespace wayline_test {

class OverlayStripCanvas : public IOverlayCanvas {
 public:
  void BeginBatch(int32, int32) override {}
  void FlushBatch() override {}
  bool IsStateEnabled(uint32) override { return true; }
  void EnableState(uint32) override {}
  void DisableState(uint32 state) override { textureOff = textureOff || state == kTextureState; }
  void BindTexture(int32) override {}
  void SetColour(uint32, bool) override {}
  bool DrawArea(const vec2i* v, const float* t, int32 n) override {
    areas.push_back(std::vector<vec2i>(v, v + n));
    coords.push_back(t ? std::vector<float>(t, t + 2 * n) : std::vector<float>());
    return true;
  }
  std::vector<std::vector<vec2i>> areas;
  std::vector<std::vector<float>> coords;
  bool textureOff = false;
};

}  // namespace wayline_test
