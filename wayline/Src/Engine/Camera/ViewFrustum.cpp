/*
 * Builds the volume the camera sees and finds where its edges cross a plane such as the ground.
 * SetParams stores the projection and its tangents, Update turns them into corners, planes and
 * masks for one eye position, and the crossing methods read just the corners. Update therefore has
 * to run after SetParams, and again after each change of eye or axes.
 */
#include "Engine/Camera/ViewFrustum.h"

#include <cmath>

namespace {
const double kDegToRad = 0.017453292519943295;
const int32 kEdges[6][2] = {{2, 6}, {4, 6}, {4, 0}, {1, 5}, {5, 7}, {3, 7}};

planed PlaneThrough(const vec3d& a, const vec3d& b, const vec3d& c) {
  planed p;
  // The order of the points decides which way the normal faces; swapping two of them would turn
  // the plane, and its vertex mask, inside out.
  p.n = vec3d::Cross(b - a, c - a);
  p.n.Normalize();
  p.d = -vec3d::Dot(p.n, a);
  return p;
}

int32 RoundHalfAway(double v) { return int32(v >= 0 ? v + 0.5 : v - 0.5); }
}  // namespace

CViewFrustum::CViewFrustum()
    : m_masks(),
      m_up(0), m_down(0), m_left(0), m_right(0), m_near(0), m_far(0),
      m_tanUp(0.4f), m_tanDown(0.4f), m_tanLeft(0.4f), m_tanRight(0.4f),
      m_nearWidth(0), m_nearHeight(0), m_farWidth(0), m_farHeight(0),
      m_buffer(nullptr), m_bufferCount(0) {
  for (auto& p : m_planes) p.d = 0;
}

CViewFrustum::~CViewFrustum() { TQ7Free(m_buffer); }

void CViewFrustum::SetParams(float up, float down, float left, float right, float nearDist, float farDist,
                             const rectf& rect) {
  m_up = up;
  m_down = down;
  m_left = left;
  m_right = right;
  m_near = nearDist;
  m_far = farDist;
  m_rect = rect;
  // The sizes come from the rectangle and are the same near and far. Taking absolute values makes
  // the order of its edges irrelevant.
  if (up == 0 && down == 0) {
    m_tanUp = m_tanDown = m_tanLeft = m_tanRight = 0;
    m_nearHeight = m_farHeight = std::fabs(rect.bottom - rect.top);
    m_nearWidth = m_farWidth = std::fabs(rect.right - rect.left);
    return;
  }
  m_tanUp = float(std::tan(up * kDegToRad));
  m_tanDown = float(std::tan(down * kDegToRad));
  m_tanLeft = float(std::tan(left * kDegToRad));
  m_tanRight = float(std::tan(right * kDegToRad));
  m_nearHeight = nearDist * (m_tanUp + m_tanDown);
  m_nearWidth = nearDist * (m_tanLeft + m_tanRight);
  m_farHeight = farDist * (m_tanUp + m_tanDown);
  m_farWidth = farDist * (m_tanLeft + m_tanRight);
}

int32 CViewFrustum::MaskOf(const vec3d& n) {
  // One bit per axis, with zero counted as positive: (-1, 0, 2) gives 1 + 16 + 32 = 49.
  return (n.x < 0 ? 1 : 8) | (n.y < 0 ? 2 : 16) | (n.z < 0 ? 4 : 32);
}

void CViewFrustum::Update(const vec3& right, const vec3& up, const vec3& forward, const vec3d& eye,
                          double xScale) {
  const vec3 dirs[4] = {forward + up * m_tanUp + right * m_tanRight, forward + up * m_tanUp - right * m_tanLeft,
                        forward - up * m_tanDown + right * m_tanRight,
                        forward - up * m_tanDown - right * m_tanLeft};
  for (int32 i = 0; i < 4; ++i) {
    const vec3d d(dirs[i].x, dirs[i].y, dirs[i].z);
    m_corners[i] = eye + d * double(m_near);
    m_corners[i + 4] = eye + d * double(m_far);
  }
  for (auto& c : m_corners) c.x = eye.x + xScale * (c.x - eye.x);
  // The corners are stretched in x, so the normal's x is divided by the same factor to stay
  // perpendicular; xScale must not be zero. The forward axis is used because at near distance 0
  // the four near corners coincide and span no plane.
  vec3d n(-forward.x / xScale, -forward.y, -forward.z);
  n.Normalize();
  m_planes[kNear].n = n;
  m_planes[kNear].d = -vec3d::Dot(n, m_corners[0]);
  m_planes[kFar] = PlaneThrough(m_corners[5], m_corners[7], m_corners[4]);
  m_planes[kRight] = PlaneThrough(m_corners[4], m_corners[6], m_corners[0]);
  m_planes[kLeft] = PlaneThrough(m_corners[1], m_corners[7], m_corners[5]);
  m_planes[kBottom] = PlaneThrough(m_corners[2], m_corners[6], m_corners[7]);
  m_planes[kTop] = PlaneThrough(m_corners[4], m_corners[0], m_corners[5]);
  for (int32 i = 0; i < kPlanes; ++i) m_masks[i] = MaskOf(m_planes[i].n);
}

int32 CViewFrustum::IntersectPlane(const planed& pl, int32& count, vec3d* out) const {
  // The result is 1 even without a crossing, so callers must look at count. out needs room for
  // kMaxCrossings points.
  count = 0;
  for (const auto& e : kEdges) {
    vec3d hit;
    if (IntersectSegmentPlaneD(pl, m_corners[e[0]], m_corners[e[1]], hit)) out[count++] = hit;
  }
  return 1;
}

int32 CViewFrustum::GetGroundFootprint(const planed& pl, int32& count, vec2i* out) const {
  vec3d hits[kMaxCrossings];
  IntersectPlane(pl, count, hits);
  for (int32 i = 0; i < count; ++i) out[i] = vec2i(RoundHalfAway(hits[i].x), RoundHalfAway(hits[i].z));
  return 1;
}

int32 CViewFrustum::GetGroundFootprintS(const planed& pl, int32& count, vec2i* out) const {
  vec3d hits[kMaxCrossings];
  IntersectPlane(pl, count, hits);
  auto toCamera = [](double v) {
    v *= 32;
    // Clamping comes before rounding because converting a double outside int32 is undefined. The
    // upper bound leaves room for the added half.
    if (v < -2147483647.0) v = -2147483647.0;
    if (v > 2147483646.0) v = 2147483646.0;
    return RoundHalfAway(v);
  };
  for (int32 i = 0; i < count; ++i) out[i] = vec2i(toCamera(hits[i].x), toCamera(hits[i].z));
  return 1;
}
