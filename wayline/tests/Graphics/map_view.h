// A camera for renderer tests: one map unit is one pixel of a width x height
// screen, map x grows to the right and map y upwards (screen row
// height - 1 - y), origin at the bottom-left corner.
#pragma once
#include "Engine/Graphics/Renderer.h"

namespace testing_graphics {

inline void MapIsScreen(CRenderer& r, int width, int height) {
  float p[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float m[16] = {0};
  // Rows of the camera's matrix: camera units (map x 32) to clip space.
  m[0] = 1.f / (16.f * float(width));
  m[3] = -1.f;
  m[6] = 1.f / (16.f * float(height));
  m[7] = -1.f;
  m[15] = 1.f;
  r.SetCameraMatrices(p, m, nullptr);
}

}  // namespace testing_graphics
