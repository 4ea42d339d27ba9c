// A street arrows' screen where a map point is its offset from an origin
// in pixels, map y upwards on a screen of a given height; the label area and
// the occupied boxes are what a test sets. It keeps the points projected
// and the boxes tested.
#pragma once
#include <vector>

#include "Engine/Graphics/StreetDirections.h"

namespace wayline_test {

struct OffsetArrowScreen : public IStreetArrowScreen {
  OffsetArrowScreen(int32 w, int32 h, vec2i origin) : area{0, 0, w, h}, height(h), origin(origin) {}
  recti area;
  int32 height;
  vec2i origin;
  std::vector<recti> occupied, tested;
  std::vector<vec2> projected;
  bool Project(const vec2i& m, vec2& s) override {
    s = vec2(float(m.x - origin.x), float(height - 1 - (m.y - origin.y)));
    projected.push_back(s);
    return true;
  }
  recti GetLabelArea() override { return area; }
  bool IsOccupied(const recti& b) override {
    tested.push_back(b);
    for (const recti& o : occupied)
      if (b.left <= o.right && o.left <= b.right && b.top <= o.bottom && o.top <= b.bottom) return true;
    return false;
  }
};

}  // namespace wayline_test
