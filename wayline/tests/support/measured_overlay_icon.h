// An overlay icon as the label pass sees one (no image, icon id 1).
#pragma once
#include "Engine/MapOverlay/OverlayIcon.h"

namespace overlay_test {

// An icon whose box the label manager measured (given again after every
// start of a pass) and whose priority is its own.
class BoxIcon : public IOverlayIcon {
 public:
  BoxIcon(int32 x, int32 y, const TScreenBox& measured) : IOverlayIcon(x, y), measured(measured) {
    m_pScreenBox = &box;
  }
  tq7POffscreen* GetImage() override { return nullptr; }
  uint32 GetIconId() const override { return 1; }
  TScreenBox* GetScreenBox() override {
    if (box.x1 == box.x0 || box.y1 == box.y0) {
      const uint32 group = box.group;
      box = measured;
      box.group = group;
    }
    return &box;
  }
  uint32 GetPriority() const override { return measured.priority; }
  uint32 GetGroup() const override { return group; }
  void SetGroup(uint32 g) override { group = g; }
  void BeginPass() override {
    box = TScreenBox();
    m_Flags &= ~uint32(kDrawn | kOverlapping);
  }
  TScreenBox box, measured;
  uint32 group = 0;
};

}  // namespace overlay_test
