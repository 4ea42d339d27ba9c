// A label pass host with the render style a test sets: layer entries and
// their fonts, the text scale, large icons, underlined layers, fading, and
// the world view with its globe.
#pragma once
#include <map>
#include <utility>

#include "Engine/Managers/LabelMgr.h"

namespace wayline_test {

struct LabelFontHost : ILabelPassHost {
  bool noFading = false, largeIcons = false, underline = false;
  float textScale = 0;
  std::map<int32, int32> entries;                  // layer code -> index
  std::map<std::pair<int32, int32>, float> sizes;  // (family, index) -> mm
  uint32 areaColor = 0xFF336699u;
  uint32 haloColor = 0xFFFFFFFEu;
  // The world view with a globe of this radius around (cx, cy), 0: none.
  bool worldView = false;
  float globeX = 0, globeY = 0, globeRadius = 0;

  bool IsFadingOff() override { return noFading; }
  bool AreLargeIconsOn() override { return largeIcons; }
  float GetTextScaleFactor() override { return textScale; }
  uint32 GetAreaCacheColor() override { return areaColor; }
  bool IsLayerUnderlined(int32, int32) override { return underline; }
  bool IsWorldView() override { return worldView; }
  bool IsOnVisibleGlobe(const vec2& p) override {
    if (globeRadius <= 0) return true;
    const float dx = p.x - globeX, dy = p.y - globeY;
    return dx * dx + dy * dy <= globeRadius * globeRadius;
  }
  bool GetLayerIndex(int32 code, int32& index) override {
    auto it = entries.find(code);
    index = it == entries.end() ? 0 : it->second;
    return it != entries.end();
  }
  bool GetStyleFont(int32 family, int32 index, float& mm, int32& face) override {
    auto it = sizes.find({family, index});
    if (it == sizes.end()) return false;
    mm = it->second;
    face = family * 100 + index;
    return true;
  }
  // Text colour from the layer's group and index (0xFF, group, index).
  void GetLayerColors(int32 group, int32 index, uint32& text, bool& halo, uint32& haloOut) override {
    text = 0xFF000000u | uint32(group) << 8 | uint32(index);
    halo = true;
    haloOut = haloColor;
  }
};

}  // namespace wayline_test
