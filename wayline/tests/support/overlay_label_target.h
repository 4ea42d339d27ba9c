// The label pass of overlay icons: records the icons labelled (by their x)
// and their first style value, and hands out a one-shot a test arms.
#pragma once
#include <vector>

#include "Engine/MapOverlay/OverlayQuadtree.h"

namespace overlay_test {

class OverlayLabelTarget : public IOverlayLabelTarget {
 public:
  bool AddOverlayLabel(const IOverlayIconPtr& icon, const uint32* style) override {
    added.push_back(icon->m_X);
    styles.push_back(style[0]);
    return true;
  }
  bool TakeOneShot() override {
    const bool was = oneShot;
    oneShot = false;
    return was;
  }
  std::vector<int32> added;
  std::vector<uint32> styles;
  bool oneShot = false;
};

}  // namespace overlay_test
