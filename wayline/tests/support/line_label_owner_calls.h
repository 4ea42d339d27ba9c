// A line labeller's owner over a 480 x 800 label mask (sampling 96): the
// camera's right vector, perspective and pitch a test sets; it keeps the
// colours set, the glyph runs drawn with their outlines and whether the
// last ones were tilted.
#pragma once
#include <vector>

#include "Engine/Managers/Labeller.h"

namespace wayline_test {

struct LineLabelOwnerCalls : ILineLabelOwner {
  TLabelMask mask;
  vec2 right{1, 0};
  uint32 colour = 0xFF102030u;
  std::vector<uint32> coloursSet;
  std::vector<std::vector<TLabelGlyph>> drawn;
  std::vector<uint32> outlines;
  bool tilted = false;
  bool perspective = false;
  float pitch = 0;
  LineLabelOwnerCalls() {
    mask.Resize(recti(0, 0, 480, 800));
    mask.SetSampling(96);
    mask.Clear();
  }
  TLabelMask& GetLabelMask() override { return mask; }
  vec2 GetCameraRight() override { return right; }
  bool IsPerspective() override { return perspective; }
  float GetCameraPitch() override { return pitch; }
  uint32 GetColor() override { return colour; }
  void SetColor(uint32 c) override {
    coloursSet.push_back(c);
    colour = c;
  }
  void DrawGlyphRuns(const TLabelGlyph* runs, uint32 n, float, uint32 outline, const TLabelTilt* tilt) override {
    drawn.emplace_back(runs, runs + n);
    outlines.push_back(outline);
    tilted = tilt != nullptr;
  }
};

}  // namespace wayline_test
