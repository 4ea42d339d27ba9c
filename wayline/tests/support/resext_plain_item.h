// An extension resource item that draws nothing (drawing succeeds) and
// whose position a test may put into camera units.
#pragma once
#include "Engine/MapResExt/MapResExt.h"

namespace wayline_test {

struct PlainResExtItem : CMapResExtItem {
  bool Render(IMapResExtScene*) override { return true; }
  void Camera() { m_flags |= kCameraUnits; }
};

}  // namespace wayline_test
