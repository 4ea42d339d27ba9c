// The scale bar of the screen layer: a bar of the length the scale text
// gives, with the text above it, in the view's bottom-left corner.
#pragma once
#include "Platform/TQ7Types.h"

class CSceneMgr;

class CScaleBar {
 public:
  static constexpr float kMargin = 12, kBarHeight = 3;
  static constexpr int32 kMaxBarPixels = 120, kFontSize = 11;
  // Draws the bar with the scene's scale text of the current zoom (nothing
  // while the world map is drawn alone or without a scale). The current map
  // service's scale-bar text, when set, gives the text's font size and its
  // place: 0 at the bar's left end, 2 at its right end, others centred.
  void Draw(CSceneMgr* scene);
};
