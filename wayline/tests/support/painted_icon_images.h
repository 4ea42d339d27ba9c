// Icon pictures painted by a test (a test scene hands them to the label
// manager): every icon the painter has (all, without a filter) is a 32-bit
// image of the size asked for whose pixels the paint function gives (the
// four bytes of the word in memory order: red, green, blue, alpha); an
// empty size gives none. The ids asked for are kept in order.
#pragma once
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "Platform/Imaging/Offscreen.h"
#include "support/icon_pictures.h"

namespace wayline_test {

class PaintedIconImages : public IconPictures {
 public:
  typedef std::function<uint32(uint32 id, int32 x, int32 y, int32 w, int32 h)> Paint;
  typedef std::function<bool(uint32 id)> Has;

  explicit PaintedIconImages(Paint paint, Has has = nullptr) : m_paint(std::move(paint)), m_has(std::move(has)) {}

  // One word for the whole icon.
  static Paint Solid(std::function<uint32(uint32 id)> colour) {
    return [colour](uint32 id, int32, int32, int32, int32) { return colour(id); };
  }
  // A quarter disc whose centre is the far corner: inside, the colour.
  static uint32 QuarterDisc(int32 x, int32 y, int32 w, int32 h, uint32 colour) {
    const double dx = 1.0 - (x + 0.5) / w, dy = 1.0 - (y + 0.5) / h;
    return dx * dx + dy * dy <= 1.0 ? colour : 0;
  }

  bool GetIconImage(uint32 id, int32 w, int32 h, tq7POffscreen& out) override {
    if ((m_has && !m_has(id)) || w <= 0 || h <= 0 || !out.Create(w, h, 32, tq7POffscreen::clrTypeRGB, 4))
      return false;
    requested.push_back(id);
    out.Lock();
    for (int32 y = 0; y < h; ++y) {
      uint8* row = out.GetBits() + size_t(y) * size_t(out.GetLineSize());
      for (int32 x = 0; x < w; ++x) {
        const uint32 v = m_paint(id, x, y, w, h);
        std::memcpy(row + 4 * x, &v, 4);
      }
    }
    out.Unlock();
    return true;
  }

  std::vector<uint32> requested;

 private:
  Paint m_paint;
  Has m_has;
};

}  // namespace wayline_test
