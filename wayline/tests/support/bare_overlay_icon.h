// An overlay icon with nothing of its own: no image, icon id 0, the base's
// position, flags and screen box.
#pragma once
#include "Engine/MapOverlay/OverlayIcon.h"

namespace wayline_test {

struct BareOverlayIcon : IOverlayIcon {
  tq7POffscreen* GetImage() override { return nullptr; }
  uint32 GetIconId() const override { return 0; }
};

}  // namespace wayline_test
