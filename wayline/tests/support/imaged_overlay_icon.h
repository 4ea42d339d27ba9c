// An overlay icon with an image of its own and an icon id a test may
// change; the times its id is asked for are counted.
#pragma once
#include "Engine/MapOverlay/OverlayIcon.h"
#include "Platform/Imaging/Offscreen.h"

namespace wayline_test {

class ImagedOverlayIcon : public IOverlayIcon {
 public:
  explicit ImagedOverlayIcon(uint32 iconId) : id(iconId) {}
  tq7POffscreen* GetImage() override { return &image; }
  uint32 GetIconId() const override { return ++asked, id; }

  tq7POffscreen image;
  uint32 id;
  mutable int asked = 0;
};

}  // namespace wayline_test
