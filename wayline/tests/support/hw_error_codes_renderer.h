// The GL renderer that keeps the engine codes of the hardware failures it
// reports (and reports them as the renderer does).
#pragma once
#include <vector>

#include "Engine/Graphics/Hardware/OpenGLRenderer.h"

namespace wayline_test {

class HWErrorCodesRenderer : public COpenGLRenderer {
 public:
  using COpenGLRenderer::COpenGLRenderer;
  void HandleHWError(const wchar* text, int32 engineRef) override {
    codes.push_back(engineRef);
    COpenGLRenderer::HandleHWError(text, engineRef);
  }
  std::vector<int32> codes;
};

}  // namespace wayline_test
