// A camera for renderer tests: one map unit is one pixel of a width x height
// screen, map x grows to the right and map y upwards (screen row
// height - 1 - y), origin at the bottom-left corner.
#pragma once
#include <cmath>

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

// The same screen seen from the south, tilted by `degrees` from straight
// down (parallel projection): map y shrinks by the cosine and heights lift
// points by the sine; nearer points (lower y, higher up) get the smaller
// depth.
inline void TiltedMapIsScreen(CRenderer& r, int width, int height, float degrees) {
  const float a = degrees * 3.14159265f / 180.f, c = std::cos(a), s = std::sin(a);
  float p[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float m[16] = {0};
  m[0] = 1.f / (16.f * float(width));
  m[3] = -1.f;
  m[5] = s / (16.f * float(height));
  m[6] = c / (16.f * float(height));
  m[7] = -1.f;
  // the renderer takes the third row with its sign turned: depth = k (y s - h c)
  const float k = 1.f / (64.f * float(width + height));
  m[9] = k * c;
  m[10] = -k * s;
  m[15] = 1;
  r.SetCameraMatrices(p, m, nullptr);
}

}  // namespace testing_graphics
