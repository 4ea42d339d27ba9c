// A city models' renderer side that makes no textures or buffers (id 0)
// and counts the model passes it is asked to begin.
#pragma once
#include "Engine/MapRes/3DCityModels.h"

namespace wayline_test {

struct CountingModelsRenderer : ICityModelsRenderer {
  int begins = 0;
  uint32 CreateTexture(const tq7POffscreen&) override { return 0; }
  void DeleteTexture(uint32) override {}
  uint32 CreateVertexBuffer(const void*, uint32) override { return 0; }
  void DeleteVertexBuffer(uint32) override {}
  void BeginModels() override { ++begins; }
  void EndModels() override {}
  void DrawPart(uint32, uint32, uint32, uint32, const vec2i&) override {}
};

}  // namespace wayline_test
