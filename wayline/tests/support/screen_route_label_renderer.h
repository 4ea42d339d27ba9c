// The GL route label renderer where map points are screen pixels: no top
// limit, no application contents.
#pragma once
#include "Engine/Graphics/PeripheryGL.h"

namespace wayline_test {

struct ScreenRouteLabelRenderer : CRouteLabelRendererGL {
  explicit ScreenRouteLabelRenderer(COpenGLRenderer* r) : CRouteLabelRendererGL(r) {}
  bool WorldToScreen(const vec2& m, vec2& s) override {
    s = m;
    return true;
  }
  int32 GetLabelTopLimit() override { return 0; }
  bool DrawRouteLabelContents(int32, int32, int32) override { return false; }
};

}  // namespace wayline_test
