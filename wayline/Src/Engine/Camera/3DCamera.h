// The 3-D camera until the camera subsystem is built: what the renderer uses
// (grid offset and origin of the camera-unit space, world wrap, scale, the
// wide-line factors, the three matrices it hands over; camera units are map
// units x 32) and what the engine and the scene read (mode, zoom, pending
// command bits, screen size and scales, screen-to-ground transform), as
// settable values.
#pragma once
#include <cmath>
#include <cstring>

#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7MemMgr.h"

class IHardwareComputation;

class C3DCamera : public tq7Alloc {
 public:
  C3DCamera() {
    for (int i = 0; i < 16; ++i) m_projection[i] = m_modelView[i] = m_alternate[i] = (i % 5 == 0) ? 1.f : 0.f;
  }

  // Converts n map points into camera-relative float triples (x, height, y).
  // int32Points: int32 values (else float); twoD: (x, y) pairs (height 0).
  // Flag 0x200: already in camera units; 0x2: no grid offset.
  void ConvertPoints(const void* points, int32 n, bool int32Points, bool twoD, uint32 flags,
                     float* out) const {
    const int32 step = twoD ? 2 : 3;
    const float mul = (flags & 0x200) ? 1.f : 32.f;
    const float gx = (flags & 0x2) ? 0.f : float(m_gridOffset.x);
    const float gy = (flags & 0x2) ? 0.f : float(m_gridOffset.y);
    for (int32 i = 0; i < n; ++i) {
      float v[3] = {0, 0, 0};
      for (int32 k = 0; k < step; ++k)
        v[k] = int32Points ? float(static_cast<const int32*>(points)[i * step + k])
                           : static_cast<const float*>(points)[i * step + k];
      float x = v[0], h = twoD ? 0.f : v[1], y = twoD ? v[1] : v[2];
      float* o = out + 3 * i;
      o[0] = x * mul - gx - m_origin.x;
      o[1] = h * mul;
      o[2] = y * mul - gy - m_origin.y;
      if (m_scaleOn) { o[0] *= m_scale; o[1] *= m_scale; o[2] *= m_scale; }
    }
  }

  void SetPhysicalSize(int32 w, int32 h) { m_physical = vec2i(w, h); }

  int32 GetMode() const { return mode; }
  float GetZoomValue() const { return zoom; }
  uint32 GetPendingBits() const { return pendingBits; }
  // The ground point under a screen point (map units).
  bool TransformToWorld(const vec2i& screen, vec2i& world) const {
    world.x = screen.x * 10;
    world.y = screen.y * 10;
    return true;
  }
  // Hands the three matrices (row order) to the renderer.
  void SetMatrices(const float* projection, const float* modelView, const float* alternate) {
    std::memcpy(m_projection, projection, sizeof m_projection);
    std::memcpy(m_modelView, modelView, sizeof m_modelView);
    std::memcpy(m_alternate, alternate ? alternate : modelView, sizeof m_alternate);
  }

  // The eye (x, height, z in camera units) and its height in map units.
  void GetPosition(int32 out[3]) const {
    out[0] = eye[0];
    out[1] = eye[1];
    out[2] = eye[2];
  }
  float GetAltitude() const { return float(eye[1]) / 32.0f; }
  // A camera-unit point (x, z) to the screen through the settable affine
  // projection screenAffine (sx = a0 x + a1 z + a2, sy = a3 x + a4 z + a5),
  // rounded half away from zero, respectively unrounded.
  void ProjectToScreenF(const int32 point[2], float out[2]) const {
    const double x = point[0], z = point[1];
    out[0] = float(screenAffine[0] * x + screenAffine[1] * z + screenAffine[2]);
    out[1] = float(screenAffine[3] * x + screenAffine[4] * z + screenAffine[5]);
  }
  void ProjectToScreen(const int32 point[2], int32 out[2]) const {
    const double x = point[0], z = point[1];
    out[0] = int32(std::round(screenAffine[0] * x + screenAffine[1] * z + screenAffine[2]));
    out[1] = int32(std::round(screenAffine[3] * x + screenAffine[4] * z + screenAffine[5]));
  }

  int32 eye[3] = {0, 0, 0};
  double screenAffine[6] = {1, 0, 0, 0, 1, 0};
  // The longitude scale and its inverse.
  float longitudeScale = 1.0f;
  float inverseLongitudeScale = 1.0f;
  vec2i m_gridOffset;
  vec2 m_origin;
  bool m_wraps = false;
  int32 m_wrapThreshold = 0;
  bool m_scaleOn = false;
  float m_scale = 1.f;
  // Wide lines: width scale and aspect factor.
  float m_widthScale = 1.f;
  float m_aspect = 1.f;
  vec2i m_physical;
  float m_projection[16];
  float m_modelView[16];
  float m_alternate[16];

  int32 mode = 1;
  float zoom = 1.0f;
  uint32 pendingBits = 0;
  int32 width = 480, height = 640;
  float horizontalScale = 1.0f;  // k
  float mapScale = 1.0f;         // s
  float surfaceA = 0.0f, surfaceB = 0.0f;
  bool straightDown = false;
};
