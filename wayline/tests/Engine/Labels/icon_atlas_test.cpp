// Icons packed into the two atlases: one upload per new block with the
// pixels converted and bordered, cache hits, sizes the atlases cannot hold,
// the restart of a full atlas, missing and wrong-depth images, and the
// whole-icon textures with their greyed variant.
#include <gtest/gtest.h>

#include <memory>

#include "../../Platform/platform_fixture.h"
#include "Engine/Managers/LabelMgr.h"
#include "support/recording_renderer.h"
#include "support/label_scene.h"
#include "support/test_icons.h"

namespace {

using testing_platform::PlatformTest;

class IconAtlasTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    wayline_test::journal::Reset();
    mgr.reset(new CLabelMgr(&pRenderer));
    ASSERT_TRUE(mgr->Init());
  }
  void TearDown() override {
    mgr.reset();
    PlatformTest::TearDown();
  }
  int32 Pack(uint32 id, int32 w, int32 h, int32 batch = 0, rectf* out = nullptr) {
    rectf rc;
    const int32 t = mgr->PackIcon(id, rc, w, h, batch, 0);
    if (out) *out = rc;
    return t;
  }
  // Texel (x, y) of an uploaded block, as 16 or 32 bits.
  static uint32 At(const CRecordingRenderer::TUpload& u, int32 x, int32 y) {
    const uint32 bytes = u.format == 0x4200 ? 4 : 2;
    const uint32 line = uint32(u.rect.right - u.rect.left) * bytes;
    const uint8* p = u.pixels.data() + size_t(y) * line + size_t(x) * bytes;
    return bytes == 4 ? uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16 | uint32(p[3]) << 24
                      : uint32(p[0]) | uint32(p[1]) << 8;
  }
  static uint32 To4444(uint32 t) {
    const uint32 r = t & 0xFF, g = t >> 8 & 0xFF, b = t >> 16 & 0xFF, a = t >> 24;
    return (r & 0xF0) << 8 | (g & 0xF0) << 4 | (b & 0xF0) | a >> 4;
  }

  wayline_test::LabelScene scene{nullptr, nullptr, &icons};
  CRecordingRenderer renderer{&scene};
  IEngineRenderer* pRenderer = &renderer;
  NumberedIcons icons;
  std::unique_ptr<CLabelMgr> mgr;
};

TEST_F(IconAtlasTest, AnIconIsUploadedOncePerSize) {
  rectf a, b, c;
  ASSERT_NE(-1, Pack(300, 10, 10, 0, &a));
  EXPECT_EQ(rectf(1.f / 1024, 1.f / 512, 11.f / 1024, 11.f / 512), a);
  ASSERT_NE(-1, Pack(300, 10, 10, 0, &b));
  EXPECT_EQ(a, b);
  ASSERT_EQ(1u, renderer.uploads.size());
  EXPECT_EQ(recti(0, 0, 12, 12), renderer.uploads[0].rect);
  // another size is another block, starting right after the first
  ASSERT_NE(-1, Pack(300, 16, 16, 0, &c));
  ASSERT_EQ(2u, renderer.uploads.size());
  EXPECT_EQ(12, renderer.uploads[1].rect.left);
  EXPECT_EQ(13.f / 1024, c.left);
}

TEST_F(IconAtlasTest, BlocksAreConvertedAndBorderedByRepeatingTheEdge) {
  for (int32 batch : {0, 1}) {
    renderer.uploads.clear();
    ASSERT_NE(-1, Pack(0x1234, 5, 3, batch));
    ASSERT_EQ(1u, renderer.uploads.size());
    const CRecordingRenderer::TUpload& u = renderer.uploads[0];
    EXPECT_EQ(batch ? 0x4200 : 0x4100, u.format);
    auto texel = [&](int32 x, int32 y) {
      const uint32 t = NumberedIcons::Texel(0x1234, x, y);
      return batch ? t : To4444(t);
    };
    for (int32 y = 0; y < 3; ++y)
      for (int32 x = 0; x < 5; ++x) EXPECT_EQ(texel(x, y), At(u, x + 1, y + 1)) << batch << " " << x << "," << y;
    // the border: edge texels repeated, corners included
    EXPECT_EQ(texel(0, 0), At(u, 0, 0));
    EXPECT_EQ(texel(4, 0), At(u, 6, 0));
    EXPECT_EQ(texel(0, 1), At(u, 0, 2));
    EXPECT_EQ(texel(4, 2), At(u, 6, 4));
    EXPECT_EQ(texel(2, 2), At(u, 3, 4));
  }
}

TEST_F(IconAtlasTest, SizesTheAtlasCannotHoldAreRefusedBeforeTheCache) {
  ASSERT_NE(-1, Pack(5, 10, 10));
  struct Case {
    int32 w, h, batch;
    int32 imageW, imageH;  // the image the icon service gives (0: as asked)
  } cases[] = {
      {10 + 1024, 10, 0, 0, 0},  // would share the key of the 10 x 10 icon
      {10, 511, 0, 0, 0},        // taller than 510 texels
      {10, 511, 1, 0, 0},
      {127, 10, 1, 0, 0},        // wider than the second atlas
      {20, 20, 0, 20, 511},      // an image larger than asked
  };
  for (const Case& c : cases) {
    icons.fixedW = c.imageW, icons.fixedH = c.imageH;
    const size_t uploads = renderer.uploads.size();
    EXPECT_EQ(-1, Pack(5, c.w, c.h, c.batch)) << c.w << "x" << c.h;
    EXPECT_EQ(uploads, renderer.uploads.size());
  }
  icons.fixedW = icons.fixedH = 0;
  // nothing was left behind: the bad image is asked for again
  const uint32 asked = icons.requests;
  icons.fixedW = 20, icons.fixedH = 511;
  EXPECT_EQ(-1, Pack(5, 20, 20));
  EXPECT_EQ(asked + 1, icons.requests);
}

TEST_F(IconAtlasTest, MissingAndWrongDepthImagesGiveNothingAndAreAskedAgain) {
  icons.missing.insert(77);
  icons.rgb24.insert(78);
  for (int32 i = 0; i < 3; ++i) {
    EXPECT_EQ(-1, Pack(77, 24, 24));
    EXPECT_EQ(-1, Pack(78, 24, 24));
    EXPECT_EQ(-1, mgr->GetIconTextureId(77, vec2i(24, 24), false));
  }
  EXPECT_EQ(9u, icons.requests);
  EXPECT_EQ(3, log->Count("off->GetColorDepth() == tq7POffscreen::clrDepthRGBA"));
  EXPECT_TRUE(renderer.uploads.empty());
}

TEST_F(IconAtlasTest, AFullAtlasFlushesQueuedQuadsAndStartsAgain) {
  // 64 x 64 icons: 15 per row of 1024, 7 rows of 66 in 512
  mgr->BeginIconBatch();
  rectf first;
  ASSERT_NE(-1, Pack(1, 64, 64, 0, &first));
  uint32 id = 2;
  for (; id < 200; ++id) {
    wayline_test::journal::Reset();
    ASSERT_NE(-1, Pack(id, 64, 64));
    if (renderer.uploads.back().rect.left == 0 && renderer.uploads.back().rect.top == 0) break;
  }
  ASSERT_LT(id, 200u);
  EXPECT_EQ(15u * 7u + 1u, id);
  // the queued quads were drawn before the overwrite, a new batch begun
  const auto& j = wayline_test::journal::Journal();
  ASSERT_GE(j.size(), 2u);
  EXPECT_NE(std::find(j.begin(), j.end(), "CHWBuffer::Flush"), j.end());
  EXPECT_NE(std::find(j.begin(), j.end(), "CHWBuffer::Begin 4 1 1 1"), j.end());
  // the first icon's place is forgotten: packed again, after the newest
  const size_t uploads = renderer.uploads.size();
  rectf again;
  ASSERT_NE(-1, Pack(1, 64, 64, 0, &again));
  EXPECT_EQ(uploads + 1, renderer.uploads.size());
  EXPECT_EQ(67.f / 1024, again.left);
}

TEST_F(IconAtlasTest, GreyedIconsAreTheirOwnDarkerColourlessTexture) {
  const int32 normal = mgr->GetIconTextureId(0x4080, vec2i(8, 8), false);
  const int32 greyed = mgr->GetIconTextureId(0x4080, vec2i(8, 8), true);
  ASSERT_NE(-1, normal);
  ASSERT_NE(-1, greyed);
  EXPECT_NE(normal, greyed);
  EXPECT_EQ(normal, mgr->GetIconTextureId(0x4080, vec2i(8, 8), false));  // cached
  // the last two whole-icon textures loaded: normal, then greyed
  ASSERT_GE(renderer.loadedPixels.size(), 2u);
  const std::vector<uint8>& n = renderer.loadedPixels[renderer.loadedPixels.size() - 2];
  const std::vector<uint8>& g = renderer.loadedPixels.back();
  ASSERT_EQ(8u * 8u * 4u, g.size());
  for (size_t i = 0; i < g.size(); i += 4) {
    EXPECT_EQ(g[i], g[i + 1]) << i;
    EXPECT_EQ(g[i], g[i + 2]) << i;
    EXPECT_LE(g[i] + g[i + 1] + g[i + 2], n[i] + n[i + 1] + n[i + 2]) << i;
  }
  // grey of (0x80, 0x40, x + y) mixed 30 % with black: 0.7 x the mean
  EXPECT_EQ(uint8((0x80 + 0x40 + 0) * 0.7 / 3 + 0.5), g[0]);
}

}  // namespace
