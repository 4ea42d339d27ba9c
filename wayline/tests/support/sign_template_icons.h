// Frame pieces the sign frames are drawn from, for tests.
#pragma once
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "Platform/Imaging/Offscreen.h"
#include "Platform/Imaging/SignFrame.h"

namespace wayline_test {

// For pictures: each piece white inside a dark two-pixel edge (the frame
// takes their brightness as the fill's cover), drawn at the size asked
// for; the ids drawn recorded.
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

// Frame pieces painted by a test: each pixel of a piece the word the paint
// function gives for it (its bytes in memory order). Every call is kept in
// order with the piece's size and the cache bypass in force; the ids in
// failing are refused (-1) without drawing.
class PaintedTemplateIcons : public ISignTemplateIcons {
 public:
  typedef std::function<uint32(int32 x, int32 y, int32 w, int32 h)> Paint;
  explicit PaintedTemplateIcons(Paint paint) : m_paint(std::move(paint)) {}
  int32 DrawIcon(tq7POffscreen& image, int32 id) override {
    calls.push_back(id);
    drawn.insert(id);
    sizes[id] = recti(0, 0, image.GetWidth(), image.GetHeight());
    bypassDuringDraw.insert(bypass);
    if (failing.count(id)) return -1;
    image.Lock();
    const int32 w = image.GetWidth(), h = image.GetHeight();
    for (int32 y = 0; y < h; ++y)
      for (int32 x = 0; x < w; ++x) {
        uint8* p = image.GetBits() + y * image.GetLineSize() + 4 * x;
        const uint32 v = m_paint(x, y, w, h);
        for (int i = 0; i < 4; ++i) p[i] = uint8(v >> (8 * i));
      }
    image.Unlock();
    return 0;
  }
  void SetCacheBypass(int32 b) override { bypass = b; }

  std::vector<int32> calls;
  std::set<int32> drawn;
  std::map<int32, recti> sizes;
  std::set<int32> failing, bypassDuringDraw;
  int32 bypass = 0;

 private:
  Paint m_paint;
};

}  // namespace wayline_test
