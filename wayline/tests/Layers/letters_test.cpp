// Letters icons drawn with a real font (DejaVu Sans behind a cached-font
// file), over their box and alone.
#include "Platform/Text/FontRenderer.h"
#include "layers_fixture.h"
#include "support/font_files.h"

using namespace layers_test;

class LettersTest : public LayersTest {
 protected:
  void SetUp() override {
    LayersTest::SetUp();
    if (!wayline_test::HaveDejaVuSans()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    fonts.reset(new tq7PFontRenderer());
    ASSERT_TRUE(wayline_test::LoadTestFont(dir, *fonts));
    tq7PFontRenderer::TFontMetrics* m = nullptr;
    fonts->SelectFont(m, 12, tq7PFontRenderer::fsRegular);
    ASSERT_NE(nullptr, m);
    host.fontRenderer = fonts.get();
  }
  void TearDown() override {
    host.fontRenderer = nullptr;
    fonts.reset();
    LayersTest::TearDown();
  }
  std::unique_ptr<tq7PFontRenderer> fonts;
};

TEST_F(LettersTest, LettersOverTheBoxAndAlone) {
  // "99" on a white box (eColor1) in the near-black eColor2.
  CMemoryBitmap boxed(24, 16);
  ASSERT_EQ(0, L(5, 1).GetIcon(true)->Draw(boxed));
  int inked = 0;
  for (int32 y = 2; y < 14; ++y)
    for (int32 x = 2; x < 22; ++x) inked += boxed.Pixel(x, y) != 0xFFFFFF;
  EXPECT_GT(inked, 5);
  EXPECT_EQ(0xFFFFFFu, boxed.Pixel(2, 2));  // inside the box, outside the letters
  EXPECT_EQ(0u, boxed.Pixel(0, 0));         // frame
  // "abcd" alone: no box, the letters in the text colour on the caller's pixels.
  CMemoryBitmap alone(24, 16);
  ASSERT_EQ(0, L(5, 13).GetIcon(true)->Draw(alone));
  int lit = 0;
  uint32 brightest = 0;
  for (int32 y = 0; y < 16; ++y)
    for (int32 x = 0; x < 24; ++x) {
      lit += alone.Pixel(x, y) != 0;
      if ((alone.Pixel(x, y) >> 16) > (brightest >> 16)) brightest = alone.Pixel(x, y);
    }
  EXPECT_GT(lit, 5);
  // SN10's day text colour FF532622 where a glyph covers a pixel (nearly) fully.
  for (int s = 0; s < 24; s += 8) EXPECT_NEAR(int((0x532622u >> s) & 0xFF), int((brightest >> s) & 0xFF), 3) << s;
  EXPECT_EQ(0u, alone.Pixel(0, 0));
  EXPECT_EQ(0u, alone.Pixel(23, 15));
}
