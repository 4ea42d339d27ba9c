// The frame pieces the sign frames are drawn from, for pictures: each piece
// white inside a dark two-pixel edge (the frame takes their brightness as
// the fill's cover), drawn at the size asked for; the ids drawn recorded.
#pragma once
#include <set>

#include "Platform/Imaging/Offscreen.h"
#include "Platform/Imaging/SignFrame.h"

namespace wayline_test {

struct EdgedTemplateIcons : ISignTemplateIcons {
  int32 DrawIcon(tq7POffscreen& image, int32 id) override {
    drawn.insert(id);
    image.Lock();
    const int32 w = image.GetWidth(), h = image.GetHeight();
    for (int32 y = 0; y < h; ++y)
      for (int32 x = 0; x < w; ++x) {
        uint8* p = image.GetBits() + y * image.GetLineSize() + 4 * x;
        const uint8 v = (x < 2 || y < 2 || x >= w - 2 || y >= h - 2) ? 0x20 : 0xFF;
        p[0] = p[1] = p[2] = v, p[3] = 0xFF;
      }
    image.Unlock();
    return 0;
  }
  void SetCacheBypass(int32) override {}
  std::set<int32> drawn;
};

}  // namespace wayline_test
