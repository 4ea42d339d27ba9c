// Icon images for label tests: an icon of any size whose texels spell its
// id (red = low byte, green = high byte, blue = x + y, alpha opaque), so a
// texel read from the wrong atlas place shows. Ids can be left without an
// image or given a 24-bit image.
#pragma once
#include <set>

#include "Platform/Imaging/Offscreen.h"
#include "support/icon_pictures.h"

struct NumberedIcons : wayline_test::IconPictures {
  std::set<uint32> missing, rgb24;
  // A fixed size for every icon (0: the size asked for).
  int32 fixedW = 0, fixedH = 0;
  uint32 requests = 0;

  static uint32 Texel(uint32 id, int32 x, int32 y) {
    return 0xFF000000u | uint32((x + y) & 0xFF) << 16 | (id >> 8 & 0xFF) << 8 | (id & 0xFF);
  }
  bool GetIconImage(uint32 id, int32 w, int32 h, tq7POffscreen& out) override {
    ++requests;
    if (missing.count(id)) return false;
    if (fixedW) w = fixedW, h = fixedH;
    const bool rgb = rgb24.count(id) != 0;
    if (!out.Create(w, h, rgb ? 24 : 32, tq7POffscreen::clrTypeRGB, 4)) return false;
    out.Lock();
    for (int32 y = 0; y < h; ++y) {
      uint8* row = out.GetBits() + size_t(y) * size_t(out.GetLineSize());
      for (int32 x = 0; x < w; ++x) {
        const uint32 t = Texel(id, x, y);
        uint8* p = row + size_t(x) * (rgb ? 3 : 4);
        p[0] = uint8(t), p[1] = uint8(t >> 8), p[2] = uint8(t >> 16);
        if (!rgb) p[3] = uint8(t >> 24);
      }
    }
    out.Unlock();
    return true;
  }
};
