// The viewing volume of the 3-D camera: projection parameters, their
// tangents, the eight corners in map units, the six bounding planes (normals
// pointing out of the volume) with a box-vertex mask each, and the crossing
// of its edges with a plane (the visible ground outline).
#pragma once
#include "Platform/Imaging/Plane.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7MemMgr.h"

class CViewFrustum : public tq7Alloc {
 public:
  // Corner order: near top-right, near top-left, near bottom-right, near
  // bottom-left, then the same four on the far plane.
  enum { kCorners = 8, kPlanes = 6, kMaxCrossings = 6 };
  // Plane order.
  enum { kNear, kFar, kRight, kLeft, kBottom, kTop };

  CViewFrustum();
  ~CViewFrustum();
  CViewFrustum(const CViewFrustum&) = delete;
  CViewFrustum& operator=(const CViewFrustum&) = delete;

  // Half-angles in degrees; up = down = 0 selects the rectangle (orthographic).
  void SetParams(float up, float down, float left, float right, float nearDist, float farDist,
                 const rectf& rect);
  // Axis rows of the eye, eye position in map units; xScale multiplies the
  // x offsets of the corners from the eye.
  void Update(const vec3& right, const vec3& up, const vec3& forward, const vec3d& eye, double xScale);

  // Crossings of the six edges (2,6), (4,6), (4,0), (1,5), (5,7), (3,7) with
  // the plane; up to six points.
  int32 IntersectPlane(const planed& pl, int32& count, vec3d* out) const;
  // The same as (x, z) pairs in map units, rounded half away from zero.
  int32 GetGroundFootprint(const planed& pl, int32& count, vec2i* out) const;
  // The same in camera units (x 32), clamped to the int32 range first.
  int32 GetGroundFootprintS(const planed& pl, int32& count, vec2i* out) const;

  const vec3d& GetCorner(int32 i) const { return m_corners[i]; }
  const planed& GetPlane(int32 i) const { return m_planes[i]; }
  int32 GetVertexMask(int32 i) const { return m_masks[i]; }

  float GetUp() const { return m_up; }
  float GetDown() const { return m_down; }
  float GetLeft() const { return m_left; }
  float GetRight() const { return m_right; }
  float GetNear() const { return m_near; }
  float GetFar() const { return m_far; }
  const rectf& GetRect() const { return m_rect; }
  int32 GetBufferCount() const { return m_bufferCount; }
  float GetTanUp() const { return m_tanUp; }
  float GetTanDown() const { return m_tanDown; }
  float GetTanLeft() const { return m_tanLeft; }
  float GetTanRight() const { return m_tanRight; }
  float GetNearWidth() const { return m_nearWidth; }
  float GetNearHeight() const { return m_nearHeight; }
  float GetFarWidth() const { return m_farWidth; }
  float GetFarHeight() const { return m_farHeight; }

  // The vertex mask of a plane normal.
  static int32 MaskOf(const vec3d& n);

 private:
  vec3d m_corners[kCorners];
  planed m_planes[kPlanes];
  int32 m_masks[kPlanes];
  float m_up, m_down, m_left, m_right, m_near, m_far;
  rectf m_rect;
  float m_tanUp, m_tanDown, m_tanLeft, m_tanRight;
  float m_nearWidth, m_nearHeight, m_farWidth, m_farHeight;
  void* m_buffer;
  int32 m_bufferCount;
};
