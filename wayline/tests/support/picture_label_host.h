// A label pass host for label pictures: map units are screen pixels from an
// origin (y up), the style level 9, and the layer colours of a picture
// (areas dark green on a white halo, water names blue, settlements near
// black on white and underlined, signs white without halo).
#pragma once
#include "Engine/Managers/LabelMgr.h"

namespace wayline_test {

struct PictureLabelHost : ILabelPassHost {
  vec2i origin;
  bool WorldToScreen(const vec2i& map, vec2& screen) override {
    screen = vec2(float(map.x - origin.x), float(origin.y - map.y));
    return true;
  }
  bool ScreenToWorld(const vec2i& screen, vec2i& map) override {
    map = vec2i(screen.x + origin.x, origin.y - screen.y);
    return true;
  }
  int32 GetStyleLevelValue() override { return 9; }
  void GetLayerColors(int32 group, int32 index, uint32& text, bool& halo, uint32& haloColor) override {
    halo = true;
    haloColor = 0xFFFFFFFFu;
    if (group == 3)
      text = index == 9 ? 0xFFA04010u : 0xFF206020u;
    else if (group == 4)
      text = 0xFF202020u;
    else if (group == 5)
      text = 0xFF101010u, halo = false;
    else
      text = 0xFF5050A0u;
  }
  bool IsLayerUnderlined(int32 group, int32) override { return group == 4; }
};

}  // namespace wayline_test
