// 3x3 float matrices (row-major, element row * 3 + column, vectors as
// columns), the scene manager's icon fetch and the alert-area icon
// renderer's GL reset.
#pragma once
#include "Engine/Graphics/OpenGLStatus.h"
#include "Platform/Imaging/Matrix.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/Periphery/EngineServices.h"

struct mat3 {
  float m[9];

  float& operator[](int i) { return m[i]; }
  float operator[](int i) const { return m[i]; }

  // The upper-left 3x3 block of m.
  static void FromMat4(mat3& out, const mat4& m);
  // out = a x v; out may be v.
  static void Transform(vec3& out, const mat3& a, const vec3& v);
  // The inverse into out (not m); false when |det| <= threshold, with the
  // unscaled adjugate left in out.
  static bool Invert(const mat3& m, mat3& out, float threshold);
};

// The icon at the size, 32 bits per pixel; null without an icon database.
tq7POffscreen* GetSceneIcon(const tq7Api::IIcon& icon, const int32 size[2]);
tq7POffscreen* GetSceneIcon(const tq7Api::IIcon& icon, int32 width, int32 height);

// The GPS icon renderer's state: two texture handles and the icon size.
struct GpsIconRenderer {
  int32 textures[2] = {-1, -1};
  int32 iconWidth = 64;
  int32 iconHeight = 64;
};

// Told of a lost GL context like every GL resource of the engine, it
// forgets its first texture without deleting it.
class CAlertAreaRenderer : public IOpenGLStatus, public GpsIconRenderer {
 public:
  ~CAlertAreaRenderer() override {}
  void OnContextReset() override { ResetGLResources(); }
  int32 ResetGLResources();
};
