// The navigation screen's panels and bubble backgrounds drawn through the
// engine's GL renderer on Mesa's llvmpipe, their icon pieces read from an
// icon database written here: the tinted panel pieces of two colour pairs
// (each pair its own textures, made once), the panel fade half way, and a
// three-row bubble with its tail. Pictures: panel_tint.png, panel_fade.png,
// bubble_background.png.
#include <gtest/gtest.h>

#include <cfloat>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "Engine/TQ7CommonUi/BackgroundRenderer.h"
#include "Engine/TQ7CommonUi/NavLayoutMetrics.h"
#include "Engine/TQ7CommonUi/NavPanelDrawer.h"
#include "gl_picture.h"
#include "graphics_fixture.h"
#include "real_icons.h"
#include "support/layout_calls.h"

namespace {

using testing_graphics::PixelAt;
using testing_graphics::TestScene;

constexpr int kW = 480, kH = 800;

// The colour pair key of a 12-bit cache: ((((((r1 37 + g1) 37 + b1) 37 +
// a1) 37 + r2) 37 + g2) 37 + b2) 37 + a2, cut to 12 bits after the second
// and the last step. Pairs that meet in it must still get their own pieces.
uint32 TwelveBitKey(uint32 c1, uint32 c2) {
  const uint32 b[8] = {c1 & 0xFF, c1 >> 8 & 0xFF, c1 >> 16 & 0xFF, c1 >> 24,
                       c2 & 0xFF, c2 >> 8 & 0xFF, c2 >> 16 & 0xFF, c2 >> 24};
  uint32 k = b[0];
  for (int i = 1; i < 8; ++i) {
    k = k * 37 + b[i];
    if (i == 1) k &= 0xFFF;
  }
  return k & 0xFFF;
}

bool Near(uint32 a, uint32 b, int tol = 3) {
  for (int k = 0; k < 3; ++k)
    if (std::abs(int(a >> (8 * k) & 0xFF) - int(b >> (8 * k) & 0xFF)) > tol) return false;
  return true;
}

std::vector<uint32> AllIcons() {
  std::vector<uint32> ids(NavPanel::kDefaultPieces, NavPanel::kDefaultPieces + 9);
  for (uint32 id : {22197u, 22198u, 22199u, 22200u, 22201u, 22203u, 22204u, 22205u, 22206u, 22207u, 22208u, 22209u,
                    22210u, 22211u, 22212u, 22215u, 22216u, 22217u, 22220u, 22221u, 22224u, 22228u, 22239u, 22242u,
                    22243u, 20078u})
    ids.push_back(id);
  return ids;
}

class NavPanelPictureTest : public testing_graphics::GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    if (HasFatalFailure()) return;
    icons.reset(new testing_graphics::RealIcons(AllIcons(), 64));
    ASSERT_TRUE(icons->ok);
    scene.realIcons = true;
    ASSERT_NO_FATAL_FAILURE(UseDisplay(kW, kH));
    drawer.reset(new CNavPanelDrawer(renderer.get(), &scene));
    wayline_test::ClearTextureUploads();
  }
  void TearDown() override {
    drawer.reset();
    icons.reset();
    GraphicsTest::TearDown();
  }
  // The textures the renderer made since the drawer was made.
  static int Uploads() { return int(wayline_test::TextureUploads().size()); }
  void Begin() {
    renderer->BeginFrame();
    renderer->Set2DMode(true);
  }
  void End(const char* picture) {
    glFinish();
    frame = gl->readPixels();
    if (picture) testing_graphics::DumpFramebuffer(*gl, picture);
  }
  uint32 Px(int x, int y) const { return PixelAt(frame, kW, kH, x, y); }

  std::unique_ptr<testing_graphics::RealIcons> icons;
  std::unique_ptr<CNavPanelDrawer> drawer;
  std::vector<uint8_t> frame;
};

TEST_F(NavPanelPictureTest, ColourPairsMeetingInATwelveBitKeyKeepTheirOwnPieces) {
  // Two border colours, far apart, whose pairs with the day fill share a
  // 12-bit key.
  const uint32 fill = NavLayoutMetrics::PanelBackground(false);
  uint32 first = 0, second = 0;
  std::vector<uint32> seen(4096, 0xFFFFFFFFu);
  for (uint32 g = 0; g < 256 && !second; g += 5)
    for (uint32 r = 0; r < 256 && !second; ++r) {
      const uint32 border = 0xFF000000u | g << 8 | r;
      const uint32 k = TwelveBitKey(fill, border);
      if (seen[k] != 0xFFFFFFFFu && !Near(seen[k], border, 90)) first = seen[k], second = border;
      else if (seen[k] == 0xFFFFFFFFu) seen[k] = border;
    }
  ASSERT_NE(0u, second);
  ASSERT_EQ(TwelveBitKey(fill, first), TwelveBitKey(fill, second));

  const recti a(40, 100, 440, 220), b(40, 300, 440, 420);
  for (int pass = 0; pass < 2; ++pass) {
    Begin();
    EXPECT_TRUE(drawer->DrawPanel(a, nullptr, NavPanel::kCornerSize, 0, fill, first));
    EXPECT_TRUE(drawer->DrawPanel(b, nullptr, NavPanel::kCornerSize, 0, fill, second));
    End(pass == 0 ? "panel_tint.png" : nullptr);
    EXPECT_EQ(18, Uploads()) << "nine pieces per pair, made once";
    // Each piece's dark quarter shows the border colour of its own panel:
    // the top-left corner and the centre of both panels.
    EXPECT_TRUE(Near(first & 0xFFFFFF, Px(a.left + 1, a.top + 1))) << std::hex << Px(a.left + 1, a.top + 1);
    EXPECT_TRUE(Near(second & 0xFFFFFF, Px(b.left + 1, b.top + 1))) << std::hex << Px(b.left + 1, b.top + 1);
    EXPECT_TRUE(Near(first & 0xFFFFFF, Px(a.left + 16, a.top + 16))) << std::hex << Px(a.left + 16, a.top + 16);
    EXPECT_TRUE(Near(second & 0xFFFFFF, Px(b.left + 16, b.top + 16))) << std::hex << Px(b.left + 16, b.top + 16);
    // The light rest of the centre mixes towards the fill; outside: black.
    EXPECT_NE(Px(a.left + 300, a.top + 90), Px(b.left + 300, b.top + 90));
    EXPECT_EQ(0u, Px(20, 250));
    EXPECT_EQ(0u, Px(460, 160));
  }
}

TEST_F(NavPanelPictureTest, PanelLeaningOnTheScreenEdgeDrawsNoPiecesThere) {
  // Style 6 (left and bottom against the edges): the bottom-left corner
  // falls off screen; the panel's left column at its bottom is centre.
  const recti box(0, 700, 200, 800);
  Begin();
  drawer->DrawPanel(box, nullptr, NavPanel::kCornerSize, 6, 0xFF0000FFu, 0xFFFF0000u);
  End(nullptr);
  EXPECT_EQ(4, Uploads()) << "pieces 1, 4, 7 and 8 only";
  // The top-right corner's dark quarter in the border colour; the bottom
  // left is the centre piece's light part, as in the middle of the panel.
  EXPECT_TRUE(Near(0xFF0000u, Px(box.right - 13, box.top + 1))) << std::hex << Px(box.right - 13, box.top + 1);
  EXPECT_TRUE(Near(Px(100, 780), Px(box.left + 2, box.bottom - 2))) << std::hex << Px(box.left + 2, box.bottom - 2);
  EXPECT_FALSE(Near(0xFF0000u, Px(box.left + 2, box.bottom - 2)));
}

TEST_F(NavPanelPictureTest, PanelFadesInFromHalfOpacity) {
  // A width change from 300 to 400 pixels half way through its fade: the
  // old panel at 255 - alpha widened by t x half the change, the new one
  // at alpha over it.
  const uint32 fill = NavLayoutMetrics::PanelBackground(false), border = 0xFF404040u;
  const double t = NavLayoutMetrics::FadeProgress(1175, 1000, 350.0);
  const uint8 alpha = NavLayoutMetrics::FadeAlpha(t);
  ASSERT_EQ(191, alpha);
  const int32 change = (400 - 300) / 2, inset = NavLayoutMetrics::RoundHalfAway(t * change);
  const recti oldPanel((kW - 300) / 2 - inset, 40, (kW + 300) / 2 + inset, 160);
  const recti newPanel((kW - 400) / 2, 40, (kW + 400) / 2, 160);
  const int cx = kW / 2, cy = 120;

  Begin();
  drawer->DrawPanel(newPanel, nullptr, NavPanel::kCornerSize, 0, fill, border);
  End(nullptr);
  const int full = int(Px(cx, cy) & 0xFF);
  Begin();
  drawer->DrawPanel(oldPanel, nullptr, NavPanel::kCornerSize, 0, fill, border, uint8(255 - alpha));
  End(nullptr);
  const int old = int(Px(cx, cy) & 0xFF);
  Begin();
  drawer->DrawPanel(oldPanel, nullptr, NavPanel::kCornerSize, 0, fill, border, uint8(255 - alpha));
  drawer->DrawPanel(newPanel, nullptr, NavPanel::kCornerSize, 0, fill, border, alpha);
  End("panel_fade.png");
  const int faded = int(Px(cx, cy) & 0xFF);
  EXPECT_GT(full, 100);
  EXPECT_LT(old, full / 2);
  EXPECT_GT(faded, old);
  EXPECT_LT(faded, full);
  EXPECT_GT(faded, full / 2) << full << " " << old << " " << faded;
  // The new panel's ends lie outside the old one: there it is the new panel alone.
  EXPECT_NE(0u, Px(newPanel.left + 20, cy));
  EXPECT_EQ(0u, Px(newPanel.left - 3, cy));
}

TEST_F(NavPanelPictureTest, ThreeRowBubbleBackgroundWithItsTail) {
  const double scale = NavLayoutMetrics::LayoutScale(kW, kH);
  const recti R(100, 300, 380, 390);
  BackgroundRenderer::TRow row;
  row.present = true;
  const std::vector<BackgroundRenderer::TRow> rows(3, row);
  BackgroundRenderer background;
  scene.iconSizes.clear();
  Begin();
  EXPECT_TRUE(background.DrawBubbleBackground(*drawer, R, recti(), rows, 1, 240, false, scale));
  End("bubble_background.png");
  // Each row's middle in its own piece colour (the selected one differs),
  // away from the pieces' black top-left quarter.
  const uint32 middles[3] = {22198, 22208, 22200};
  for (int i = 0; i < 3; ++i) {
    const int y = R.top + 30 * i + 20;
    EXPECT_TRUE(Near(TestScene::IconColor(middles[i]) & 0xFFFFFF, Px(300, y))) << "row " << i << std::hex << " "
                                                                                 << Px(300, y);
  }
  EXPECT_TRUE(Near(TestScene::IconColor(22201) & 0xFFFFFF, Px(R.right - 2, R.top + 80))) << "right cap";
  EXPECT_TRUE(Near(TestScene::IconColor(22204) & 0xFFFFFF, Px(240 + 6, R.bottom + 12))) << "tail";
  EXPECT_EQ(0u, Px(240 + 40, R.bottom + 12)) << "beside the tail";
  EXPECT_EQ(0u, Px(R.left - 3, R.top + 40));
  // Every cap and middle texture is asked at the whole bubble's height.
  int whole = 0;
  for (const auto& s : scene.iconSizes)
    if (s[0] != 22204 && s[0] != 22228) {
      EXPECT_EQ(90, s[2]) << s[0];
      ++whole;
    }
  EXPECT_EQ(9, whole) << "three pieces a row";
  const int uploads = Uploads();
  Begin();
  background.DrawBubbleBackground(*drawer, R, recti(), rows, 1, 240, false, scale);
  End(nullptr);
  EXPECT_EQ(uploads, Uploads()) << "the next frame makes no texture";
}

// A colour multiplies the texture's own, channel by channel.
uint32 Modulated(uint32 c, uint32 tint) {
  uint32 out = 0;
  for (int k = 0; k < 3; ++k) out |= ((c >> (8 * k) & 0xFF) * (tint >> (8 * k) & 0xFF) / 255) << (8 * k);
  return out;
}

// A texture in a colour over a 64 pixel square: white or the colour given,
// its whole area or a part, mirrored, or turned half round. The icon's
// black corner tells which way the texture lies.
TEST_F(NavPanelPictureTest, TintedTextureInItsColourMirroredPartOrTurned) {
  const uint32 icon = 22228, c = TestScene::IconColor(icon) & 0xFFFFFF, tint = BackgroundRenderer::kSegmentHighlight;
  const float none[2] = {FLT_MAX, FLT_MAX}, halfTurn[2] = {0.0f, -1.0f};
  const rectf lowerRight(0.5f, 0.5f, 1.0f, 1.0f);
  struct Case {
    const char* name;
    recti rect;
    const float* rotation;
    const rectf* part;
    const uint32* colour;
    uint32 inside;                   // the texture's colour as drawn
    int blackX, blackY;              // where the black corner shows (-1 none)
  } cases[] = {
      {"white", recti(100, 100, 164, 164), none, nullptr, nullptr, c, 102, 102},
      {"coloured", recti(100, 100, 164, 164), none, nullptr, &tint, Modulated(c, tint), 102, 102},
      {"mirrored", recti(164, 100, 100, 164), none, nullptr, nullptr, c, 161, 102},
      {"lower right part", recti(100, 100, 164, 164), none, &lowerRight, nullptr, c, -1, -1},
      {"half turned", recti(100, 100, 164, 164), halfTurn, nullptr, &tint, Modulated(c, tint), 161, 161},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const uint32 tex = drawer->GetPlainTexture(icon, 64, 64, false);
    ASSERT_NE(0xFFFFFFFFu, tex);
    Begin();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    drawer->DrawTintedTexture(tex, k.rect, 255, k.rotation, k.part, k.colour);
    End(nullptr);
    EXPECT_TRUE(Near(k.inside, Px(132, 132))) << std::hex << Px(132, 132);
    for (int corner : {0, 1, 2, 3}) {
      const int x = corner & 1 ? 161 : 102, y = corner & 2 ? 161 : 102;
      if (x == k.blackX && y == k.blackY)
        EXPECT_EQ(0u, Px(x, y) & 0xFFFFFF) << "black corner at " << x << "," << y;
      else
        EXPECT_TRUE(Near(k.inside, Px(x, y))) << x << "," << y << " " << std::hex << Px(x, y);
    }
    EXPECT_EQ(0u, Px(96, 132) & 0xFFFFFF) << "nothing beside the square";
  }
}

// A one-row bubble with an icon segment and its tail left of the segment's
// end: the base line under the tail is drawn again in the highlight colour
// over the segment's part.
TEST_F(NavPanelPictureTest, OneRowBubbleHighlightsTheBaseLineUnderTheSegment) {
  const double scale = NavLayoutMetrics::LayoutScale(kW, kH);
  const BackgroundRenderer::TSizes z = BackgroundRenderer::Sizes(scale);
  const recti R(100, 300, 380, 340), I(0, 0, 60, 40);
  BackgroundRenderer::TRow row;
  row.present = true;
  row.hasSecondIcon = true;
  row.mainIcon = 22184;
  ASSERT_TRUE(row.HasIconSegment());
  const int32 xi = R.left + z.cap + I.right, anchorX = xi - 2;
  const int32 tl = anchorX - z.tailW / 2;
  BackgroundRenderer background;
  Begin();
  EXPECT_TRUE(background.DrawBubbleBackground(*drawer, R, I, {row}, -1, anchorX, false, scale));
  End("bubble_highlight.png");
  const uint32 base = TestScene::IconColor(22228) & 0xFFFFFF;
  const uint32 lit = Modulated(base, BackgroundRenderer::kSegmentHighlight);
  ASSERT_FALSE(Near(base, lit));
  // The highlight's lower right, left of the segment's end: the base line
  // in the highlight colour; right of the end the tail's own base line.
  EXPECT_TRUE(Near(lit, Px(xi - 2, R.bottom - 1))) << std::hex << Px(xi - 2, R.bottom - 1);
  EXPECT_TRUE(Near(base, Px(xi + 2, R.bottom - 2))) << std::hex << Px(xi + 2, R.bottom - 2);
  EXPECT_LT(tl, xi);
}

TEST_F(NavPanelPictureTest, StatusBackgroundIsDarkenedAtNight) {
  BackgroundRenderer background;
  const recti r(0, 740, kW, 800);
  Begin();
  EXPECT_TRUE(background.DrawStatusBackground(*drawer, r, false));
  EXPECT_TRUE(background.DrawStatusBackground(*drawer, recti(0, 600, kW, 660), true));
  End(nullptr);
  const uint32 plain = TestScene::IconColor(20078) & 0xFFFFFF;
  EXPECT_TRUE(Near(plain, Px(400, 780))) << std::hex << Px(400, 780);
  // The darkened form: the icon's grey mixed with black, darker than the plain one.
  const uint32 dark = Px(400, 640);
  int sumPlain = 0, sumDark = 0;
  for (int k = 0; k < 3; ++k) sumPlain += int(plain >> (8 * k) & 0xFF), sumDark += int(dark >> (8 * k) & 0xFF);
  EXPECT_LT(sumDark, sumPlain) << std::hex << dark;
  EXPECT_TRUE(Near(dark, (dark & 0xFF) * 0x010101u, 2)) << "grey " << std::hex << dark;
  EXPECT_EQ(0u, Px(400, 700));
  EXPECT_EQ(2, Uploads()) << "the plain and the darkened form";
}

}  // namespace
