// 3x3 matrices, the scene icon fetch and the alert-area renderer's reset.
#include <IconApi.h>
#include "Icon/IconHandles.h"
#include "Platform/Imaging/Offscreen.h"
#include "Platform/Periphery/Mat3.h"
#include "periphery_fixture.h"
#include "support/file_reads.h"
#include "support/generated_icons.h"
#include "support/icon_engine_services.h"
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

// (The icon file is read through the platform's file system.)
class SceneIcon : public PeripheryTest {};

TEST_F(SceneIcon, AsksTheIconDatabaseForThirtyTwoBits) {
  const tq7Api::IconImpl icon(42);
  EXPECT_EQ(nullptr, GetSceneIcon(icon, 16, 16));  // no services
  {
    wayline_test::GeneratedIcons icons({42});
    ASSERT_TRUE(icons.ok);
    const int32 size[2] = {24, 48};
    tq7POffscreen* image = GetSceneIcon(icon, size);
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(24, image->GetWidth());
    EXPECT_EQ(48, image->GetHeight());
    EXPECT_EQ(32, image->GetColorDepth());
    // The image is the service's own at 32 bits: asked for again, the same
    // image comes without a read of the icon file; at 24 bits the record
    // is read and decoded anew.
    wayline_test::FileReads reads((icons.dir / "Icon.db").string());
    EXPECT_EQ(image, icons.service.GetIconImage(icon, 24, 48, 32)) << "asked of the service at 32 bits";
    EXPECT_EQ(0u, reads.calls.load());
    const tq7POffscreen* other = icons.service.GetIconImage(icon, 24, 48, 24);
    ASSERT_NE(nullptr, other);
    EXPECT_NE(image, other);
    EXPECT_EQ(24, other->GetColorDepth());
    EXPECT_GT(reads.calls.load(), 0u) << "no 24-bit image was made before";
  }
  wayline_test::IconEngineServices noDatabase(nullptr);
  EXPECT_EQ(nullptr, GetSceneIcon(icon, 8, 8));
}

}  // namespace
}  // namespace periphery_test
