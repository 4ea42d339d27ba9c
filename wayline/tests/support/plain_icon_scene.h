// A scene with no engine behind it whose icon service draws each icon in
// one plain colour of its id.
#pragma once
#include <cstring>

#include "Engine/Managers/SceneMgr.h"
#include "Platform/Imaging/Offscreen.h"

namespace wayline_test {

class PlainIconScene : public CSceneMgr {
 public:
  PlainIconScene() : CSceneMgr(nullptr, 0) {}
  bool GetIconImage(uint32 id, int32 w, int32 h, tq7POffscreen& out) const override {
    if (w <= 0 || h <= 0 || !out.Create(w, h, 32, tq7POffscreen::clrTypeRGB, 4)) return false;
    const uint32 c = 0xFF000000u | (id * 2654435761u & 0x7F7F7Fu) | 0x404040u;
    for (int32 y = 0; y < h; ++y) {
      uint8* row = out.GetBits() + size_t(y) * out.GetLineSize();
      for (int32 x = 0; x < w; ++x) std::memcpy(row + 4 * x, &c, 4);
    }
    return true;
  }
};

}  // namespace wayline_test
