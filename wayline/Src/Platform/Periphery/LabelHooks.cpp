/*
 * Projects label points given relative to an origin. Set stores the camera, the origin and the
 * factors derived from the camera's scale, and both screen variants then convert through
 * CameraPoint and ask the camera. Set must run first, and again when the camera's scale changes,
 * because the factors are kept.
 */
#include "Platform/Periphery/LabelHooks.h"

#include <cmath>

#include "Platform/StrOps.h"
#include "Platform/System.h"

void TLabelProjection::Set(C3DCamera* cam, const int32 originPoint[2]) {
  camera = cam;
  origin[0] = originPoint[0];
  origin[1] = originPoint[1];
  // Shifted as unsigned so that a negative origin is well defined: -3 becomes -96.
  origin32[0] = int32(uint32(origin[0]) << 5);
  origin32[1] = int32(uint32(origin[1]) << 5);
  const float s = cam->GetLongitudeScale();
  const float t = cam->GetInverseLongitudeScale();
  // Compared before scale is overwritten; scale starts at 0, so a first nonzero value counts as
  // changed.
  scaleChanged = scale != s;
  scale = s;
  inverseScale = t;
  inverseScale32 = t * 32.0f;
  scaleBy32 = s * 0.03125f;
  const vec3i& eye = cam->GetPosition();
  eyeOffset[0] = int32(s * (float(origin32[0]) - float(eye.x)));
  eyeOffset[1] = origin32[1] - eye.z;
}

void TLabelProjection::CameraPoint(const float local[2], int32 out[2]) const {
  out[0] = origin32[0] + int32(local[0] * inverseScale32);
  out[1] = origin32[1] - int32(local[1] * 32.0f);
}

bool TLabelProjection::ToScreen(const float local[2], int32 screen[2]) const {
  int32 p[2];
  CameraPoint(local, p);
  int32 s[2];
  if (!camera || !camera->ProjectToScreen(p, s)) return false;
  screen[0] = s[0];
  screen[1] = s[1];
  return true;
}

bool TLabelProjection::ToScreenF(const float local[2], float screen[2]) const {
  int32 p[2];
  CameraPoint(local, p);
  float s[2];
  if (!camera || !camera->ProjectToScreenF(p, s)) return false;
  screen[0] = s[0];
  screen[1] = s[1];
  return true;
}

bool TQ7StrOpsLoadData() { return true; }
void TQ7StrOpsFreeData() {}


