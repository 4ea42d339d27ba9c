// A map service of no display whose cursor is at a fixed screen point
// (240, 420) and place (42.5 N, 1.5 W); with a view, places map to the
// screen around the cursor's point at 1000 pixels a degree, north up, moved
// by the pan a centring makes, and a centring brings the place to the point
// at once.
#pragma once
#include <cmath>

#include "support/idle_map_service.h"

namespace wayline_test {

class CursorMap : public IdleMapService {
 public:
  int32 GetCursorPosition(tq7Api::ICoordinates& out) const override {
    out.Set(42.5, -1.5, 0);
    return 0;
  }
  int32 GetCursorScreenPosition(vec2i& out) const override {
    out = vec2i(240, 420);
    return 0;
  }
  // With a view: the cursor's place at the cursor's point moved by the pan,
  // 1000 pixels a degree, north up.
  int32 GetScreenPosition(vec2i& out, const tq7Api::ICoordinates& at) const override {
    if (!view) return IdleMapService::GetScreenPosition(out, at);
    out = vec2i(240 + int32(std::lround((at.GetLongitude() + 1.5) * 1000)) + pan.x,
                420 - int32(std::lround((at.GetLatitude() - 42.5) * 1000)) + pan.y);
    return 0;
  }
  // With a view the place comes to the point at once.
  void CentreOnPosition(const tq7Api::ICoordinates& at, int32 level, int32 x, int32 y, int32 animation) override {
    if (!view) return;
    (void)level, (void)animation;
    vec2i now;
    pan = vec2i(0, 0);
    GetScreenPosition(now, at);
    pan = vec2i(x - now.x, y - now.y);
  }
  bool view = false;
  vec2i pan{0, 0};
};

}  // namespace wayline_test
