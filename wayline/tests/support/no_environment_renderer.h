// The GL renderer whose default GL state cannot be set, as on a context
// that refuses it.
#pragma once
#include "Engine/Graphics/Hardware/OpenGLRenderer.h"

namespace wayline_test {

class NoEnvironmentRenderer : public COpenGLRenderer {
 public:
  using COpenGLRenderer::COpenGLRenderer;
  bool SetDefaultEnvironment() override { return false; }
};

}  // namespace wayline_test
