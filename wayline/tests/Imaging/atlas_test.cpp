// Shelf packing of the texture atlas over a recording texture host.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Platform/Imaging/TextureAtlas.h"
#include "png_dump.h"
#include "testing/egl_headless.h"
#include "imaging_fixture.h"
#include "support/atlas_texture_calls.h"
#include "support/gl_atlas_host.h"

// gcc says so with __SANITIZE_ADDRESS__, clang with __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define WAYLINE_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The __has_feature test sits in an #if of its own because a preprocessor without that operator
// could not parse it as part of the #elif condition.
#define WAYLINE_UNDER_ASAN 1
#endif
#endif
#ifndef WAYLINE_UNDER_ASAN
// From here on the macro is defined as 0 or 1, so the test below can use a plain #if on its value.
#define WAYLINE_UNDER_ASAN 0
#endif

namespace {
using imaging_test::ImagingTest;

using RecordingHost = wayline_test::AtlasTextureCalls;

class AtlasTest : public ImagingTest {};

// Widths are chosen so that two rectangles fit on the first shelf (100 + 100 = 200) and the third
// does not (300 > 256). The new shelf starts at y = 10, the height of the tallest rectangle above
// it, not at 6, the height of the last one.
TEST_F(AtlasTest, ShelvesFillLeftToRightThenDown) {
  RecordingHost host;
  CTextureAtlas atlas(&host, 256, 256, 0x4200);
  recti r;
  ASSERT_TRUE(atlas.Allocate(100, 10, r));
  EXPECT_EQ(recti(0, 0, 100, 10), r);
  ASSERT_TRUE(atlas.Allocate(100, 6, r));
  EXPECT_EQ(recti(100, 0, 200, 6), r);
  ASSERT_TRUE(atlas.Allocate(100, 10, r));
  EXPECT_EQ(recti(0, 10, 100, 20), r);
  EXPECT_EQ(3, atlas.GetCount());
  // One texture, zero-filled, of the atlas's size and format, made active.
  ASSERT_EQ(1u, host.params.size());
  EXPECT_EQ(256, host.params[0].width);
  EXPECT_EQ(0x4200, host.params[0].format);
  EXPECT_EQ(1, host.params[0].levels);
  EXPECT_EQ(0x2601, host.params[0].minFilter);
  EXPECT_TRUE(host.allZero);
  EXPECT_EQ(7u, host.active);
  EXPECT_EQ(7u, atlas.GetTexture());
}

// Each refused size breaks one limit: 300 is wider than 256 and 257 is one row too tall. The empty
// params list shows that the size check comes before the host is asked for a texture. With
// host.fail set, a size that fits fails too, and the atlas holds no texture.
TEST_F(AtlasTest, TooLargeFailsBeforeAnyTexture) {
  RecordingHost host;
  CTextureAtlas atlas(&host, 256, 256, 0x4200);
  recti r;
  EXPECT_FALSE(atlas.Allocate(300, 10, r));
  EXPECT_FALSE(atlas.Allocate(10, 257, r));
  EXPECT_TRUE(host.params.empty());
  host.fail = true;
  EXPECT_FALSE(atlas.Allocate(10, 10, r));
  EXPECT_EQ(CTextureAtlas::kNoTexture, atlas.GetTexture());
}

TEST_F(AtlasTest, FullAtlasStartsOverAndSaysSo) {
  RecordingHost host;
  CTextureAtlas atlas(&host, 64, 64, 0x4200);
  recti r;
  // Four rectangles of 64 by 16 use all 64 rows exactly, so filling the atlas to its last row does
  // not yet count as a reset.
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(atlas.Allocate(64, 16, r));
    EXPECT_FALSE(atlas.WasReset());
  }
  ASSERT_TRUE(atlas.Allocate(20, 5, r));
  EXPECT_EQ(recti(0, 0, 20, 5), r);
  EXPECT_TRUE(atlas.WasReset());
  EXPECT_EQ(1, atlas.GetCount());
  // WasReset describes the latest Allocate only: the next one fits beside the first rectangle and
  // the flag is false again. An owner has to look at it after each call to learn that its earlier
  // rectangles are gone.
  ASSERT_TRUE(atlas.Allocate(20, 5, r));
  EXPECT_EQ(recti(20, 0, 40, 5), r);
  EXPECT_FALSE(atlas.WasReset());
  // The texture is kept across the start-over.
  EXPECT_EQ(1u, host.params.size());
  EXPECT_TRUE(host.deleted.empty());
}

TEST_F(AtlasTest, TexCoordsIncludePadding) {
  RecordingHost host;
  CTextureAtlas atlas(&host, 64, 64, 0x4200);
  float c[4];
  // The corner is moved inwards by the padding before it is divided by the atlas size: (0 + 1) /
  // 64 for the near edge and (0 + 1 + 8) / 64 for the far one. No allocation is needed for this.
  atlas.GetTexCoords(vec2i(0, 0), c, 1, 8, 8);
  EXPECT_FLOAT_EQ(1.f / 64, c[0]);
  EXPECT_FLOAT_EQ(1.f / 64, c[1]);
  EXPECT_FLOAT_EQ(9.f / 64, c[2]);
  EXPECT_FLOAT_EQ(9.f / 64, c[3]);
}

TEST_F(AtlasTest, RecreatingDeletesTheOldTexture) {
  RecordingHost host;
  CTextureAtlas atlas(&host, 32, 32, 0x4200);
  recti r;
  ASSERT_TRUE(atlas.Allocate(4, 4, r));
  // A direct call while texture 7 exists must hand 7 back to the host and take up the next handle,
  // 8.
  ASSERT_TRUE(atlas.CreateTexture());
  ASSERT_EQ(1u, host.deleted.size());
  EXPECT_EQ(7u, host.deleted[0]);
  EXPECT_EQ(8u, atlas.GetTexture());
}

// Real GL textures on the headless context, read back through a framebuffer.
using GlHost = wayline_test::GlAtlasHost;

std::vector<uint8> ReadTexture(uint32 id, int32 w, int32 h) {
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, id, 0);
  // The 0xEE fill stays in place if the framebuffer is incomplete. It equals neither 0 nor 0x7B,
  // so the pixel checks of the caller then fail instead of passing by accident.
  std::vector<uint8> px(size_t(w) * h * 4, 0xEE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  }
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
  glDeleteFramebuffers(1, &fbo);
  return px;
}

TEST_F(AtlasTest, RealTextureStartsZeroAndTakesUploadsAtItsRectangles) {
#if WAYLINE_UNDER_ASAN
  // The GL driver, loaded at run time, keeps allocations the leak checker
  // reports when it is unloaded.
  GTEST_SKIP() << "not run under the address sanitizer";
#endif
  // Declared before the host and the atlas, so it is destroyed after them and the context outlives
  // both.
  testing_support::HeadlessGL gl(16, 16);
  if (!gl.ok()) GTEST_SKIP() << gl.error();
  GlHost host;
  CTextureAtlas atlas(&host, 64, 32, 0x4200);
  recti a, b;
  ASSERT_TRUE(atlas.Allocate(20, 8, a));
  ASSERT_TRUE(atlas.Allocate(10, 4, b));
  EXPECT_EQ(1, host.made);
  // The owner uploads into its rectangle.
  std::vector<uint8> patch(size_t(b.Width()) * b.Height() * 4, 0x7B);
  glBindTexture(GL_TEXTURE_2D, atlas.GetTexture());
  glTexSubImage2D(GL_TEXTURE_2D, 0, b.left, b.top, b.Width(), b.Height(), GL_RGBA, GL_UNSIGNED_BYTE,
                  patch.data());
  std::vector<uint8> px = ReadTexture(atlas.GetTexture(), 64, 32);
  for (int32 y = 0; y < 32; ++y)
    for (int32 x = 0; x < 64; ++x) {
      bool inB = x >= b.left && x < b.right && y >= b.top && y < b.bottom;
      // Only byte 0 of each four-byte pixel is compared. Pixels outside b, those of the allocated
      // but unwritten a among them, must still be zero.
      ASSERT_EQ(inB ? 0x7B : 0, px[(size_t(y) * 64 + size_t(x)) * 4]) << x << "," << y;
    }
  // A filled atlas for a person to look at: rectangles of varied sizes in
  // colours of their order, until the atlas starts over.
  int32 n = 0;
  recti r;
  // Widths run from 6 to 18 and heights from 3 to 11. The allocation that starts the atlas over
  // ends the loop before its rectangle is painted, so it does not cover the earlier ones.
  while (atlas.Allocate(6 + (n * 7) % 13, 3 + (n * 5) % 9, r) && !atlas.WasReset()) {
    std::vector<uint8> fill(size_t(r.Width()) * r.Height() * 4);
    for (size_t i = 0; i < fill.size(); i += 4) {
      // The channels wrap at 256, for instance 40 + 10 * 23 = 270 gives 14.
      fill[i] = uint8(40 + n * 23);
      fill[i + 1] = uint8(200 - n * 11);
      fill[i + 2] = uint8(n * 57);
      fill[i + 3] = 255;
    }
    glBindTexture(GL_TEXTURE_2D, atlas.GetTexture());
    glTexSubImage2D(GL_TEXTURE_2D, 0, r.left, r.top, r.Width(), r.Height(), GL_RGBA, GL_UNSIGNED_BYTE, fill.data());
    ++n;
  }
  EXPECT_GT(n, 10);
  px = ReadTexture(atlas.GetTexture(), 64, 32);
  tq7POffscreen img;
  ASSERT_TRUE(img.Create(64, 32, 32, tq7POffscreen::clrTypeRGB, 1));
  // One copy is enough because both sides hold 64 * 32 * 4 bytes: the image has 32 bits per pixel
  // and a line alignment of 1, so no padding separates its rows.
  std::memcpy(img.GetBits(), px.data(), px.size());
  imaging_test::DumpPng("atlas_filled", img);
}

}  // namespace
