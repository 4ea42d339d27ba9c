/*
 * Does the 3x3 matrix arithmetic and passes icon requests on to the installed services object,
 * which is held as a plain pointer in one global and not owned here. Until one is installed, icon
 * requests answer null.
 */
#include "Platform/Periphery/Mat3.h"

#include <cmath>

namespace {
tq7Api::IEngineServices* g_services = nullptr;
}

void TQ7SetEngineServices(tq7Api::IEngineServices* services) { g_services = services; }
tq7Api::IEngineServices* TQ7GetEngineServices() { return g_services; }

void mat3::FromMat4(mat3& out, const mat4& m) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out.m[r * 3 + c] = m.m[r * 4 + c];
}

void mat3::Transform(vec3& out, const mat3& a, const vec3& v) {
  // Copied first, so that writing out.x cannot spoil the later rows when out is v.
  const float x = v.x, y = v.y, z = v.z;
  out.x = a.m[0] * x + a.m[1] * y + a.m[2] * z;
  out.y = a.m[3] * x + a.m[4] * y + a.m[5] * z;
  out.z = a.m[6] * x + a.m[7] * y + a.m[8] * z;
}

bool mat3::Invert(const mat3& src, mat3& out, float threshold) {
  const float* m = src.m;
  float* o = out.m;
  o[0] = m[4] * m[8] - m[5] * m[7];
  o[1] = m[2] * m[7] - m[1] * m[8];
  o[2] = m[1] * m[5] - m[2] * m[4];
  o[3] = m[5] * m[6] - m[3] * m[8];
  o[4] = m[0] * m[8] - m[2] * m[6];
  o[5] = m[2] * m[3] - m[0] * m[5];
  o[6] = m[3] * m[7] - m[4] * m[6];
  o[7] = m[1] * m[6] - m[0] * m[7];
  o[8] = m[0] * m[4] - m[1] * m[3];
  // Row 0 of the source times column 0 of the adjugate. For a diagonal of 2, 4, 5 the adjugate's
  // diagonal is 20, 10, 8, det is 40 and the inverse's diagonal is 0.5, 0.25, 0.2.
  const float det = m[0] * o[0] + m[1] * o[3] + m[2] * o[6];
  if (std::fabs(det) <= threshold) return false;
  const double inv = 1.0 / double(det);
  for (int i = 0; i < 9; ++i) o[i] = float(inv * double(o[i]));
  return true;
}

tq7POffscreen* GetSceneIcon(const tq7Api::IIcon& icon, const int32 size[2]) {
  return GetSceneIcon(icon, size[0], size[1]);
}

tq7POffscreen* GetSceneIcon(const tq7Api::IIcon& icon, int32 width, int32 height) {
  tq7Api::IIconDatabase* db = g_services ? g_services->GetIconDatabase() : nullptr;
  if (!db) return nullptr;
  return db->GetIcon(icon, width, height, 32);
}

int32 CAlertAreaRenderer::ResetGLResources() {
  textures[0] = -1;
  return 1;
}
