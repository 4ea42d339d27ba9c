// Screen overlays over the map frame on the GL renderer: the speed-alarm
// sign and the version watermark, read back from llvmpipe and seen through
// the GL recorder.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Engine/Graphics/CursorRenderer.h"
#include "Engine/Graphics/ScreenOverlays.h"
#include "Engine/Graphics/Software/CompassRenderer.h"
#include "Engine/Graphics/VisualAlarm.h"
#include "support/call_journal.h"
#include "support/file_reads.h"
#include "graphics_fixture.h"
#include "real_icons.h"

using testing_graphics::GraphicsTest;
using testing_graphics::TestScene;
using testing_support::GLRecorder;

namespace {
const uint32 kBackground = 0xFF808080u;
bool Near(uint32 a, uint32 b, int tolerance = 2) {
  for (int s = 0; s < 32; s += 8)
    if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > tolerance) return false;
  return true;
}
// Channel-wise product, as a texture tinted by the drawing colour.
uint32 Tint(uint32 a, uint32 b) {
  uint32 out = 0;
  for (int s = 0; s < 32; s += 8) out |= (((a >> s) & 0xFF) * ((b >> s) & 0xFF) + 127) / 255 << s;
  return out;
}
}  // namespace

class OverlayTest : public GraphicsTest {
 protected:
  // A frame of sw x sh cleared to the background, a renderer drawing into it.
  void Screen(int sw, int sh) {
    renderer.reset();
    context.reset();
    gl.reset();
    gl.reset(new testing_support::HeadlessGL(sw, sh));
    ASSERT_TRUE(gl->ok());
    SW = sw;
    SH = sh;
    context.reset(new testing_graphics::HeadlessContext(gl.get(), sw, sh));
    scene.SetGLContext(context.get());
    renderer.reset(new COpenGLRenderer(&scene));
    renderer->SetScreen(0, 0, sw, sh, sw, sh);
    ASSERT_TRUE(renderer->InitRenderingAPI());
    r = renderer.get();
    r->BeginFrame();
    r->Set2DMode(true);
    glClearColor(0.5020f, 0.5020f, 0.5020f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // Clears the frame to the background again.
  void Clear() {
    glClearColor(0.5020f, 0.5020f, 0.5020f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  void ReadScreen() { px = gl->readPixels(); }
  uint32 Px(int x, int y) const {
    const uint8_t* p = &px[(size_t(SH - 1 - y) * SW + x) * 4];
    return uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16 | uint32(p[3]) << 24;
  }
  int Changed() const {
    int n = 0;
    for (int y = 0; y < SH; ++y)
      for (int x = 0; x < SW; ++x) n += Px(x, y) != kBackground;
    return n;
  }
  // The box of pixels at most `limit` in every colour channel inside rect.
  recti DarkBox(const recti& in, int limit) const {
    recti b(1 << 20, 1 << 20, -1, -1);
    for (int y = in.top; y < in.bottom; ++y)
      for (int x = in.left; x < in.right; ++x) {
        const uint32 c = Px(x, y);
        if ((c & 0xFF) <= uint32(limit) && ((c >> 8) & 0xFF) <= uint32(limit) && ((c >> 16) & 0xFF) <= uint32(limit)) {
          b.left = std::min(b.left, x);
          b.top = std::min(b.top, y);
          b.right = std::max(b.right, x + 1);
          b.bottom = std::max(b.bottom, y + 1);
        }
      }
    return b;
  }
  void ShowAlarm(int32 x, int32 y, const char* text, uint32 colour) {
    CMapService::TSpeedAlarm& a = mapService.speedAlarm;
    a.x = x;
    a.y = y;
    a.text = tq7PWString(text);
    a.color = colour;
    a.shown = true;
  }
  // Textures made from 128 x 128 icons.
  static int IconUploads() {
    int n = 0;
    for (const std::string& c : GLRecorder::Get().Matching("glTexImage2D(")) n += c.find(",128,128,") != std::string::npos;
    return n;
  }
  int SW = 0, SH = 0;
  COpenGLRenderer* r = nullptr;
  std::vector<uint8_t> px;
};

TEST_F(OverlayTest, SpeedAlarmPlateSignAndTextFollowTheTextWidth) {
  struct Case {
    const char* text;
    bool wide;  // wider than the sign's least side
  } cases[] = {{"5", false}, {"50", true}, {"8888888", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Screen(240, 160);
    const uint32 plateColour = 0xFF2040E0u;
    ShowAlarm(12, 10, c.text, plateColour);
    CVisualAlarm alarm(&scene, r);
    r->SetColor(0xFF112233u, true);
    alarm.RenderSpeedAlarmH();
    ReadScreen();

    const int32 F = int32(20.f * r->GetDensityFactor()) + 2;
    const int32 m = int32(5.f * r->GetHorizontalScale()), n = int32(3.f * r->GetVerticalScale());
    const int32 w = r->GetTextWidth(mapService.speedAlarm.text, -1, nullptr, false);
    ASSERT_GT(w, 0);
    EXPECT_EQ(c.wide, w + 4 * m > 2 * F);
    const int32 S = std::max(2 * F, w + 4 * m);
    const recti plate(12, 10, 12 + S + 2 * m, 10 + S + 2 * n), sign(12 + m, 10 + n, 12 + m + S, 10 + n + S);
    // The plate's black corner was turned white, so it shows the plate colour alone;
    // elsewhere the plate icon is tinted by it.
    EXPECT_TRUE(Near(plateColour, Px(plate.left + 1, plate.top + 1))) << std::hex << Px(plate.left + 1, plate.top + 1);
    EXPECT_TRUE(Near(Tint(TestScene::IconColor(24089), plateColour), Px(plate.right - 2, plate.bottom - 2)));
    EXPECT_EQ(kBackground, Px(plate.right, plate.bottom)) << "nothing beyond the plate";
    EXPECT_EQ(kBackground, Px(plate.left - 1, plate.top));
    // The sign in its own colours (its black corner stays black), the text black on it.
    EXPECT_TRUE(Near(0xFF000000u, Px(sign.left + 1, sign.top + 1)));
    EXPECT_TRUE(Near(TestScene::IconColor(20105), Px(sign.right - 2, sign.bottom - 2)));
    const recti ink = DarkBox(recti(sign.left, sign.top + S / 4 + 1, sign.right, sign.bottom), 40);
    ASSERT_GE(ink.right, 0) << "text drawn";
    const int32 cx = (plate.left + plate.right) / 2, cy = (plate.top + plate.bottom) / 2;
    EXPECT_NEAR(cx, (ink.left + ink.right) / 2, 2) << "centred across";
    EXPECT_NEAR(cy, (ink.top + ink.bottom) / 2, 4) << "centred down";
    EXPECT_LE(ink.right - ink.left, w) << "ink inside the advance";
    EXPECT_GT(ink.right - ink.left, w / 2);
    EXPECT_GE(ink.left, sign.left + 2 * m - 2);
    EXPECT_LE(ink.right, sign.right - 2 * m + 2);
    EXPECT_EQ(0xFF112233u, r->GetColorWord()) << "the colour in effect before is set again";
  }
}

TEST_F(OverlayTest, SpeedAlarmWithoutItsIcons) {
  // No plate icon: sign and text without the plate, tried again next frame.
  Screen(160, 120);
  ShowAlarm(10, 10, "50", 0xFF2040E0u);
  scene.missingIcons = {24089};
  CVisualAlarm alarm(&scene, r);
  alarm.RenderSpeedAlarmH();
  ReadScreen();
  EXPECT_EQ(0xFFFFFFFFu, alarm.GetBackgroundTexture());
  EXPECT_NE(0xFFFFFFFFu, alarm.GetSignTexture());
  const int32 m = int32(5.f * r->GetHorizontalScale()), n = int32(3.f * r->GetVerticalScale());
  EXPECT_EQ(kBackground, Px(10, 10)) << "no plate";
  EXPECT_TRUE(Near(TestScene::IconColor(20105), Px(10 + m + 40, 10 + n + 40)));
  EXPECT_EQ(0, log->Count("Alarm background texture loading error"));
  const int before = scene.iconRequests;
  alarm.RenderSpeedAlarmH();
  EXPECT_EQ(before + 1, scene.iconRequests) << "only the missing plate is asked for again";

  // No sign icon: the error and nothing but the plate.
  Screen(160, 120);
  scene.missingIcons = {20105};
  CVisualAlarm noSign(&scene, r);
  noSign.RenderSpeedAlarmH();
  ReadScreen();
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_ERROR, "SpeedAlarm textures error"));
  EXPECT_EQ(kBackground, Px(10 + m + 40, 10 + n + 40));
}

TEST_F(OverlayTest, SpeedAlarmDrawsOnlyWhileShownWithTheEngineReady) {
  Screen(160, 120);
  ShowAlarm(10, 10, "50", 0xFF2040E0u);
  mapService.speedAlarm.shown = false;
  CVisualAlarm alarm(&scene, r);
  alarm.RenderSpeedAlarmH();
  mapService.speedAlarm.shown = true;
  scene.SetLabelMgr(nullptr);
  alarm.RenderSpeedAlarmH();
  scene.SetLabelMgr(&labels);
  scene.mapService = nullptr;
  alarm.RenderSpeedAlarmH();
  ReadScreen();
  EXPECT_EQ(0, Changed());
  EXPECT_EQ(0, scene.iconRequests);

  // Shown: textures made once, then kept; a lost context makes them again.
  scene.mapService = &mapService;
  GLRecorder::Get().Install(GLRecorder::kPassThrough);
  alarm.RenderSpeedAlarmH();
  alarm.RenderSpeedAlarmH();
  EXPECT_EQ(2, IconUploads());
  alarm.OnContextReset();
  EXPECT_EQ(0xFFFFFFFFu, alarm.GetBackgroundTexture());
  alarm.RenderSpeedAlarmH();
  EXPECT_EQ(4, IconUploads());
  EXPECT_NE(0xFFFFFFFFu, alarm.GetSignTexture());
}

TEST_F(OverlayTest, WatermarkOnlyInBuildsThatShowIt) {
  Screen(96, 64);
  // Application 16 has none and touches nothing.
  CWatermarkText off(&scene, r, 16);
  r->SetColor(0xFF00FF00u, true);
  EXPECT_FALSE(off.Render()) << "application 16";
  EXPECT_EQ(0xFF00FF00u, r->GetColorWord());
  // The engine's version record, as configured, shows none either: the
  // colour is black again and no texture is made.
  CWatermarkText configured(&scene, r, 0);
  r->Enable(PF_Texture);
  EXPECT_FALSE(configured.Render()) << "build kind 1";
  EXPECT_EQ(0xFF000000u, r->GetColorWord());
  ReadScreen();
  EXPECT_EQ(0, Changed());
  EXPECT_EQ(0xFFFFFFFFu, configured.GetTexture());
  EXPECT_EQ(0, configured.GetTextWidth());
}

TEST_F(OverlayTest, WatermarkTextureFitsTheSurfaceAndFollowsItsSize) {
  Screen(480, 800);
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  GLRecorder::Get().Install(GLRecorder::kPassThrough);
  CWatermarkText mark(&scene, r, 0);
  ASSERT_TRUE(mark.GenerateTexture());
  EXPECT_EQ(std::u16string(u"TARSEL 6.66.15.48.97CA016"), std::u16string(mark.GetText().GetString()));
  EXPECT_EQ(480, mark.GetTextWidth());
  EXPECT_EQ(38, mark.GetTextHeight());
  EXPECT_EQ(10, mark.GetOriginX());
  EXPECT_EQ(36, mark.GetOriginY());
  EXPECT_FLOAT_EQ(480.f / 512.f, mark.GetUExtent());
  EXPECT_FLOAT_EQ(38.f / 64.f, mark.GetVExtent());
  std::vector<std::string> uploads = GLRecorder::Get().Matching("glTexImage2D(");
  ASSERT_EQ(1u, uploads.size());
  EXPECT_NE(std::string::npos, uploads[0].find(",512,64,")) << uploads[0];
  EXPECT_NE(std::string::npos, uploads[0].find(std::to_string(GL_ALPHA))) << uploads[0];

  // The texture's picture at the top of the screen: faint dark text within
  // the top band, from the text origin on.
  const int32 corners[8] = {0, 0, 0, 38, 480, 38, 480, 0};
  const vec2 uv[4] = {vec2(0, 0), vec2(0, mark.GetVExtent()), vec2(mark.GetUExtent(), mark.GetVExtent()),
                      vec2(mark.GetUExtent(), 0)};
  r->SetColor(0xFF000000u, true);
  r->Enable(PF_Texture);
  r->Enable(PF_AlphaTexture);
  r->DrawTexturedQuad(corners, mark.GetTexture(), uv, true, false, true);
  r->Disable(PF_AlphaTexture);
  r->Disable(PF_Texture);
  ReadScreen();
  int inked = 0, below = 0, dark = 0;
  for (int y = 0; y < 800; ++y)
    for (int x = 0; x < 480; ++x) {
      const uint32 c = Px(x, y);
      if (c == 0xFFFFFFFFu) continue;
      if (y >= 38) ++below;
      else ++inked;
      if ((c & 0xFF) < 0xB0) ++dark;
    }
  EXPECT_GT(inked, 200);
  EXPECT_EQ(0, below);
  EXPECT_EQ(0, dark) << "the watermark is faint";
  const recti ink = DarkBox(recti(0, 0, 480, 38), 0xFE);
  EXPECT_GE(ink.left, 8) << "from the origin, less the outline";
  EXPECT_LE(ink.bottom, 38);

  // A turned surface: the texture is made again and the old one given up.
  const uint32 first = mark.GetTexture();
  context->area[2] = 800;
  context->area[3] = 480;
  ASSERT_TRUE(mark.GenerateTexture());
  EXPECT_EQ(2, GLRecorder::Get().Count("glTexImage2D("));
  EXPECT_TRUE(glIsTexture(mark.GetTexture()));
  r->GetTextureManager()->ReleasePendingObjects();
  EXPECT_EQ(1, GLRecorder::Get().Count("glDeleteTextures"));
  EXPECT_FALSE(glIsTexture(first)) << "the old texture is given up";
  EXPECT_EQ(480, mark.GetTextWidth()) << "the shorter side";
  // A lost context forgets the texture.
  mark.OnContextReset();
  EXPECT_EQ(0, mark.GetTextWidth());
  EXPECT_EQ(0xFFFFFFFFu, mark.GetTexture());
}

TEST_F(OverlayTest, CrossHairScalesRoundingAwayFromZero) {
  CCursorRenderer cursor(nullptr, 0);
  EXPECT_TRUE(cursor.IsShown());
  EXPECT_EQ(0, cursor.GetPoint(3).x) << "no cross-hair before the first scale";
  cursor.SetScale(1.5f, 1.5f);
  EXPECT_EQ(-30, cursor.GetPoint(3).x);
  EXPECT_EQ(-2, cursor.GetPoint(3).y) << "-1.5 rounds to -2";
  EXPECT_EQ(recti(-30, -30, 30, 30), cursor.GetBounds());
  cursor.SetScale(1.f, 2.f);
  EXPECT_EQ(recti(-20, -40, 20, 40), cursor.GetBounds());
  scene.SetCursorPosition(vec2i(100, 50));
  recti onScreen;
  cursor.GetScreenRect(&scene, onScreen);
  EXPECT_EQ(recti(80, 10, 120, 90), onScreen);
  EXPECT_FALSE(CCursorRenderer(nullptr, 48).IsShown()) << "application 48 starts hidden";
}

TEST_F(OverlayTest, CrossHairOutlinesItsArmsAroundAFreeCentre) {
  Screen(96, 64);
  CCursorRenderer cursor(r, 0);
  cursor.SetScale(1.f, 1.f);
  scene.SetCursorPosition(vec2i(48, 32));
  GLRecorder::Get().Install(GLRecorder::kPassThrough);
  EXPECT_TRUE(cursor.Render(&scene));
  EXPECT_EQ(1, GLRecorder::Get().Count("glDrawElements(" + std::to_string(GL_LINES)));
  ReadScreen();
  const int cx = 48, cy = 32;
  // Mid-points of outline edges are black; inside the bars and the centre stay free.
  const int edges[][2] = {{-13, -1}, {-13, 1}, {13, -1}, {13, 1}, {-1, -13}, {1, -13}, {-1, 13}, {1, 13},
                          {-6, -2}, {6, 2}, {-20, 0}, {20, 0}, {0, -20}, {0, 20}};
  for (auto& e : edges) EXPECT_EQ(0xFF000000u, Px(cx + e[0], cy + e[1])) << e[0] << "," << e[1];
  const int free[][2] = {{0, 0}, {2, 2}, {-2, -2}, {-4, 0}, {0, 4}, {-13, 0}, {0, 13}, {-22, 0}, {10, 10}};
  for (auto& f : free) EXPECT_EQ(kBackground, Px(cx + f[0], cy + f[1])) << f[0] << "," << f[1];
  EXPECT_EQ(0xFF000000u, r->GetColorWord());

  Clear();
  cursor.SetShown(false);
  cursor.Render(&scene);
  ReadScreen();
  EXPECT_EQ(0, Changed());
}

TEST_F(OverlayTest, CursorIconFillsItsSquareFromAPowerOfTwoTexture) {
  Screen(160, 120);
  CCursorRenderer cursor(r, 0);
  scene.SetCursorPosition(vec2i(80, 60));
  tq7Api::IconImpl icon(7001), other(7002);
  const int32 size[2] = {48, 32};
  EXPECT_TRUE(cursor.SetIcon(&icon, size));
  EXPECT_EQ(64, cursor.GetTextureWidth());
  EXPECT_EQ(32, cursor.GetTextureHeight());
  GLRecorder::Get().Install(GLRecorder::kPassThrough);
  cursor.Render(&scene);
  ASSERT_NE(0xFFFFFFFFu, cursor.GetTexture());
  std::vector<std::string> uploads = GLRecorder::Get().Matching("glTexImage2D(");
  ASSERT_EQ(1u, uploads.size());
  EXPECT_NE(std::string::npos, uploads[0].find(",64,32,")) << uploads[0];
  EXPECT_EQ((std::array<int32, 3>{7001, 48, 32}), scene.iconSizes.back());
  ReadScreen();
  // The icon's own corner is black; the rest its colour, up to the square's edges.
  EXPECT_EQ(0xFF000000u, Px(80 - 45, 60 - 45));
  EXPECT_TRUE(Near(TestScene::IconColor(7001), Px(80 + 45, 60 + 45)));
  EXPECT_TRUE(Near(TestScene::IconColor(7001), Px(80 + 46, 60 - 46)));
  EXPECT_EQ(kBackground, Px(80 + 51, 60));
  EXPECT_EQ(kBackground, Px(80, 60 - 51));

  // Another id of the same size is made on the next draw; a new size gives the texture up at once.
  const uint32 first = cursor.GetTexture();
  EXPECT_TRUE(cursor.SetIcon(&other, size));
  EXPECT_EQ(first, cursor.GetTexture());
  cursor.Render(&scene);
  EXPECT_EQ(2, GLRecorder::Get().Count("glTexImage2D("));
  const int32 larger[2] = {64, 64};
  EXPECT_TRUE(cursor.SetIcon(&other, larger));
  EXPECT_EQ(0xFFFFFFFFu, cursor.GetTexture());
  // Sizes below one pixel are refused and change nothing.
  const int32 bad[][2] = {{0, 32}, {48, -1}};
  for (auto& b : bad) EXPECT_FALSE(cursor.SetIcon(&icon, b));
  EXPECT_EQ(64, cursor.GetTextureWidth());
  // A lost context or a missing image: nothing drawn, tried again next frame.
  scene.missingIcons = {7002};
  cursor.Render(&scene);
  EXPECT_EQ(0xFFFFFFFFu, cursor.GetTexture());
  scene.missingIcons.clear();
  cursor.Render(&scene);
  EXPECT_NE(0xFFFFFFFFu, cursor.GetTexture());
  cursor.OnContextReset();
  EXPECT_EQ(0xFFFFFFFFu, cursor.GetTexture());
}

TEST_F(OverlayTest, CompassIconsFollowTheApplicationAndTheElementSize) {
  EXPECT_EQ(64, CCompassRenderer::IconSide(50));
  EXPECT_EQ(32, CCompassRenderer::IconSide(45));
  EXPECT_EQ(64, CCompassRenderer::IconSide(46));
  EXPECT_EQ(0, CCompassRenderer::IconSide(0));
  EXPECT_EQ(64, GetScreenElementBaseSize(48));
  EXPECT_EQ(64, GetScreenElementBaseSize(0));

  struct Case {
    bool needleOnly;
    int32 w, h;
    std::vector<std::array<int32, 3>> requests;
  } cases[] = {
      {false, 50, 46, {{24006, 64, 64}, {24007, 64, 64}}},
      {true, 44, 92, {{6001, 32, 128}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.needleOnly);
    Screen(160, 120);
    scene.iconSizes.clear();
    const int32 area[4] = {20, 10, c.w, c.h};
    mapService.SetElementArea(4, area);
    mapService.m_nScreenElements |= 4u;
    CCompassRenderer compass(r);
    ASSERT_TRUE(compass.Init(c.needleOnly));
    compass.Render(&scene);
    EXPECT_EQ(c.requests, scene.iconSizes);
    EXPECT_NE(0xFFFFFFFFu, compass.GetNeedleTexture());
    EXPECT_EQ(c.needleOnly, compass.GetBackgroundTexture() == 0xFFFFFFFFu);
    ReadScreen();
    const uint32 needle = TestScene::IconColor(c.needleOnly ? 6001 : 24007);
    EXPECT_TRUE(Near(needle, Px(20 + c.w - 3, 10 + c.h - 3)));
    EXPECT_EQ(0xFF000000u, Px(21, 11)) << "the needle's black corner, unturned at heading 0";
    EXPECT_EQ(kBackground, Px(19, 10));
    EXPECT_EQ(kBackground, Px(20 + c.w, 10 + c.h));
    // Kept: the next frame asks for nothing.
    compass.Render(&scene);
    EXPECT_EQ(c.requests.size(), scene.iconSizes.size());
  }
}

TEST_F(OverlayTest, CompassNeedleTurnsWithTheHeading) {
  Screen(160, 120);
  const int32 area[4] = {40, 20, 64, 64};
  mapService.SetElementArea(4, area);
  mapService.m_nScreenElements |= 4u;
  camera.Rotate(float(M_PI), C3DCamera::eAxeY);
  ASSERT_NEAR(M_PI, std::fabs(camera.GetAngle(C3DCamera::eAxeY)), 1e-3);
  CCompassRenderer compass(r);
  compass.Init(true);
  compass.Render(&scene);
  ReadScreen();
  // Half a turn puts the black corner bottom-right.
  EXPECT_EQ(0xFF000000u, Px(40 + 62, 20 + 62));
  EXPECT_TRUE(Near(TestScene::IconColor(6001), Px(41, 21)));
}

TEST_F(OverlayTest, CompassHiddenMissingOrReplaced) {
  Screen(160, 120);
  const int32 area[4] = {20, 10, 50, 46};
  mapService.SetElementArea(4, area);
  mapService.m_nScreenElements |= 4u;
  CCompassRenderer compass(r);
  compass.Init(false);
  compass.Render(&scene);
  const uint32 background = compass.GetBackgroundTexture(), needle = compass.GetNeedleTexture();
  ASSERT_NE(0xFFFFFFFFu, needle);

  // Hidden element or the world map alone: nothing drawn, textures kept.
  Clear();
  mapService.m_nScreenElements = ~4u;
  compass.Render(&scene);
  mapService.m_nScreenElements = 4u;
  scene.GetWorldMap().worldView = true;
  compass.Render(&scene);
  scene.GetWorldMap().worldView = false;
  ReadScreen();
  EXPECT_EQ(0, Changed());
  EXPECT_EQ(needle, compass.GetNeedleTexture());

  // The same needle id changes nothing; another id makes both textures again.
  tq7Api::IconImpl same(24007), other(24100);
  compass.SetIcons(nullptr, &same);
  EXPECT_EQ(needle, compass.GetNeedleTexture());
  EXPECT_EQ(background, compass.GetBackgroundTexture());
  compass.SetIcons(nullptr, &other);
  EXPECT_EQ(0xFFFFFFFFu, compass.GetNeedleTexture());
  EXPECT_EQ(0xFFFFFFFFu, compass.GetBackgroundTexture());
  EXPECT_EQ(24006u, compass.GetBackgroundIcon()->GetId());
  scene.iconSizes.clear();
  compass.Render(&scene);
  EXPECT_EQ(2u, scene.iconSizes.size());
  EXPECT_EQ(24100, scene.iconSizes.back()[0]);
  ReadScreen();
  EXPECT_TRUE(Near(TestScene::IconColor(24100), Px(20 + 47, 10 + 43)));

  // A missing image: the error, no compass, a new attempt every frame.
  Clear();
  compass.OnContextReset();
  scene.missingIcons = {24100};
  compass.Render(&scene);
  compass.Render(&scene);
  EXPECT_EQ(2, log->CountLevel(TQ7_LOG_ERROR, "Loading compass renderer resources failed !"));
  EXPECT_EQ(2, log->Count("CCompassRenderer LoadTextures failed"));
  ReadScreen();
  EXPECT_EQ(0, Changed());
}

// The scene's own overlay pass, run by the renderer's frame end, draws the
// GL overlays: compass, speed-alarm sign and watermark; a screenshot leaves
// the compass out. Resetting the alarm through the scene hides the sign.
// Run with the synthetic icons and with the engine's icon service over an
// icon file of the same pictures.
class OverlayPassTest : public OverlayTest, public ::testing::WithParamInterface<bool> {};

TEST_P(OverlayPassTest, TheScenesOverlayPassDrawsOnTheGLRenderer) {
  std::unique_ptr<testing_graphics::RealIcons> icons;
  if (GetParam()) {
    icons.reset(new testing_graphics::RealIcons({CCompassRenderer::kNeedleOnlyIcon, CVisualAlarm::kPlateIcon,
                                                 CVisualAlarm::kSignIcon}));
    ASSERT_TRUE(icons->ok);
    scene.realIcons = true;
  }
  Screen(480, 320);
  CScreenOverlays overlays(&scene, r, 0);
  scene.SetScreenOverlays(&overlays);
  ASSERT_TRUE(overlays.InitCompass(true));
  const int32 area[4] = {400, 100, 64, 64};
  mapService.SetElementArea(4, area);
  mapService.m_nScreenElements |= 4u;
  ShowAlarm(20, 200, "50", 0xFF3030E0u);
  bool screenshot = false;
  scene.drawOverlays = [&] { scene.CSceneMgr::DrawScreenLayer(screenshot); };
  struct Case {
    bool screenshot, alarmReset;
    bool compass, alarm;
  } cases[] = {{false, false, true, true}, {true, false, false, true}, {false, true, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.screenshot ? "screenshot" : "frame") + (c.alarmReset ? ", alarm reset" : ""));
    if (c.alarmReset) scene.ResetSpeedAlarm();
    EXPECT_EQ(!c.alarmReset, mapService.speedAlarm.shown);
    screenshot = c.screenshot;
    r->BeginFrame();
    Clear();
    r->EndFrame();
    ReadScreen();
    EXPECT_EQ(c.compass, Near(TestScene::IconColor(6001), Px(430, 130))) << std::hex << Px(430, 130);
    EXPECT_EQ(c.alarm, Px(30, 210) != kBackground) << std::hex << Px(30, 210);
    if (c.alarm) {
      EXPECT_TRUE(Near(0xFF000000u, Px(27, 205))) << "the sign's black corner" << std::hex << Px(27, 205);
    }
    // No watermark at the top: the engine's build shows none.
    int inked = 0;
    for (int y = 0; y < 38; ++y)
      for (int x = 0; x < 480; ++x) inked += Px(x, y) != kBackground;
    EXPECT_EQ(0, inked);
    ShowAlarm(20, 200, "50", 0xFF3030E0u);
  }
  scene.drawOverlays = nullptr;
  scene.SetScreenOverlays(nullptr);
  scene.realIcons = false;
  if (icons) {
    // The needle came from the service at 64 x 64: that image is in its
    // cache, given again without a read of the icon file.
    wayline_test::FileReads reads((icons->dir / "Icon.db").string());
    const tq7POffscreen* needle =
        icons->service.GetIconImage(tq7Api::IconImpl(CCompassRenderer::kNeedleOnlyIcon), 64, 64, 32);
    ASSERT_NE(nullptr, needle);
    EXPECT_EQ(0u, reads.calls.load());
    uint32 pixel = 0;  // beside the picture's black quarter: the icon's colour
    std::memcpy(&pixel, needle->GetBits() + 40 * needle->GetLineSize() + 40 * 4, 4);
    EXPECT_TRUE(Near(TestScene::IconColor(6001), pixel)) << std::hex << pixel;
  }
}

INSTANTIATE_TEST_SUITE_P(Icons, OverlayPassTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "IconService" : "Synthetic"; });

// The display's scale factors reach the cursor of the scene's overlays:
// the cross-hair's left arm end (-20, -1) and its bounds follow them.
TEST_F(OverlayTest, TheScreenResolutionScalesTheScenesCursor) {
  Screen(96, 64);
  CScreenOverlays overlays(&scene, r, 0);
  scene.SetScreenOverlays(&overlays);
  struct Case {
    int32 dpi;
    float scale;
    int32 x, y, half;
  } cases[] = {{160, 1.1f, -22, -1, 22}, {210, 1.5f, -30, -2, 30}, {96, 1.0f, -20, -1, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    scene.SetDpi(c.dpi, c.dpi);
    ASSERT_TRUE(r->AdjustOnScreenResolution());
    ASSERT_FLOAT_EQ(c.scale, r->GetHorizontalScale());
    const CCursorRenderer& cursor = overlays.GetCursorRenderer();
    EXPECT_EQ(vec2i(c.x, c.y), cursor.GetPoint(3));
    EXPECT_EQ(recti(-c.half, -c.half, c.half, c.half), cursor.GetBounds());
  }
  scene.SetScreenOverlays(nullptr);
}
