// 3x3 matrices, the scene icon fetch and the alert-area renderer's reset.
#include <IconApi.h>
#include "Platform/Imaging/Offscreen.h"
#include "Platform/Periphery/Mat3.h"
#include "periphery_fixture.h"
#include "Platform/TQ7Types.h"

namespace periphery_test {
namespace {

mat3 M(std::initializer_list<float> v) {
  mat3 m;
  int i = 0;
  for (float f : v) m.m[i++] = f;
  return m;
}

TEST(Mat3, InverseTimesMatrixIsTheIdentity) {
  const mat3 id = M({1, 0, 0, 0, 1, 0, 0, 0, 1});
  mat3 out;
  ASSERT_TRUE(mat3::Invert(id, out, 1e-5f));
  for (int i = 0; i < 9; ++i) EXPECT_EQ(id.m[i], out.m[i]) << i;

  // A rotation with scale and shear: m x inverse(m) is the identity.
  const mat3 m = M({2, -1, 0.5f, 0.25f, 3, -2, 1, 0, 4});
  ASSERT_TRUE(mat3::Invert(m, out, 1e-5f));
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      float s = 0;
      for (int k = 0; k < 3; ++k) s += m.m[r * 3 + k] * out.m[k * 3 + c];
      EXPECT_NEAR(r == c ? 1.0f : 0.0f, s, 1e-6f) << r << "," << c;
    }
}

TEST(Mat3, NearlySingularMatricesAreRefusedWithTheAdjugate) {
  mat3 out;
  // det is exactly the threshold: refused (<=); just above it: accepted.
  EXPECT_FALSE(mat3::Invert(M({1e-5f, 0, 0, 0, 1, 0, 0, 0, 1}), out, 1e-5f));
  EXPECT_TRUE(mat3::Invert(M({2e-5f, 0, 0, 0, 1, 0, 0, 0, 1}), out, 1e-5f));
  EXPECT_FLOAT_EQ(50000.0f, out.m[0]);

  // Rows 0 and 1 equal: det 0; out keeps the unscaled adjugate.
  const mat3 m = M({1, 2, 3, 1, 2, 3, 4, 5, 7});
  ASSERT_FALSE(mat3::Invert(m, out, 1e-5f));
  const float adj[9] = {2 * 7 - 3 * 5, 3 * 5 - 2 * 7, 2 * 3 - 3 * 2,
                        3 * 4 - 1 * 7, 1 * 7 - 3 * 4, 3 * 1 - 1 * 3,
                        1 * 5 - 2 * 4, 2 * 4 - 1 * 5, 1 * 2 - 2 * 1};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(adj[i], out.m[i]) << i;
}

TEST(Mat3, TransformInPlaceAndTheBlockOfAFourByFour) {
  const mat3 a = M({1, 2, 3, 4, 5, 6, 7, 8, 9});
  vec3 v(1, -1, 2);
  mat3::Transform(v, a, v);
  EXPECT_EQ(1 - 2 + 6, v.x);
  EXPECT_EQ(4 - 5 + 12, v.y);
  EXPECT_EQ(7 - 8 + 18, v.z);

  mat4 m4;
  for (int i = 0; i < 16; ++i) m4.m[i] = float(100 + i);
  mat3 b;
  mat3::FromMat4(b, m4);
  const float want[9] = {100, 101, 102, 104, 105, 106, 108, 109, 110};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(want[i], b.m[i]) << i;
  // And back: the 4x4 made from the block holds the same block.
  mat4 back;
  mat4::FromMat3(back, b.m);
  mat3 again;
  mat3::FromMat4(again, back);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(b.m[i], again.m[i]);
}

TEST(AlertAreaRenderer, ResetForgetsOnlyTheFirstTexture) {
  CAlertAreaRenderer r;
  EXPECT_EQ(1, r.ResetGLResources());
  EXPECT_EQ(-1, r.textures[0]);
  r.textures[0] = 7;
  r.textures[1] = 9;
  IOpenGLStatus* status = &r;  // as the renderer tells its GL observers
  status->OnContextReset();
  EXPECT_EQ(-1, r.textures[0]);
  EXPECT_EQ(9, r.textures[1]);
  EXPECT_EQ(64, r.iconWidth);
  EXPECT_EQ(64, r.iconHeight);
}

class FakeIcons : public tq7Api::IIconDatabase, public tq7Api::IEngineServices {
 public:
  tq7POffscreen* GetIcon(const tq7Api::IIcon& icon, int32 w, int32 h, int32 bits) override {
    asked = {int32(icon.GetId()), w, h, bits};
    return &image;
  }
  tq7Api::IIconDatabase* GetIconDatabase() override { return hasDatabase ? this : nullptr; }
  tq7Api::IInstalledContent* GetContentManager() override { return nullptr; }
  int32 ProduceRoutePreferences(tq7Api::IRoutePreferences*& out) override {
    out = nullptr;
    return -14;
  }
  void ReleaseRoutePreferences(tq7Api::IRoutePreferences*) override {}

  bool hasDatabase = true;
  std::vector<int32> asked;
  tq7POffscreen image;
};

// A named icon as the scene hands it over.
class NamedIcon : public tq7Api::IIcon {
 public:
  uint32 GetId() const override { return 42; }
  tq7Api::IIcon* Clone() const override { return new NamedIcon(); }
};

TEST(SceneIcon, AsksTheIconDatabaseForThirtyTwoBits) {
  NamedIcon icon;
  EXPECT_EQ(nullptr, GetSceneIcon(icon, 16, 16));  // no services
  FakeIcons fake;
  TQ7SetEngineServices(&fake);
  const int32 size[2] = {24, 48};
  EXPECT_EQ(&fake.image, GetSceneIcon(icon, size));
  EXPECT_EQ((std::vector<int32>{42, 24, 48, 32}), fake.asked);
  fake.hasDatabase = false;
  EXPECT_EQ(nullptr, GetSceneIcon(icon, 8, 8));
  TQ7SetEngineServices(nullptr);
}

}  // namespace
}  // namespace periphery_test
