// The sky of a tilted view: panels and band built from a hand-made frustum,
// day and night choice, colours and gradient, and both passes drawn on Mesa
// and read back.
#include <cmath>
#include <cstring>

#include "../Graphics/graphics_fixture.h"
#include "Engine/Navigation/HorizonData.h"
#include "Platform/Imaging/Offscreen.h"
#include "frame_picture.h"
#include "support/frustum_horizon_view.h"

using testing_graphics::GraphicsTest;

namespace {

constexpr uint32 Rgba(uint32 r, uint32 g, uint32 b, uint32 a) { return r | g << 8 | b << 16 | a << 24; }

using FrustumView = wayline_test::FrustumHorizonView;

class HorizonTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    MakeRenderer();
    horizon.Init(renderer.get());
    horizon.SetView(&view);
  }
  void TearDown() override {
    if (renderer) horizon.ReleaseTextures(*renderer);
    GraphicsTest::TearDown();
  }
  static void ExpectVertex(const float* v, double x, double y, double z, const char* what) {
    EXPECT_NEAR(x, v[0], 1e-4) << what;
    EXPECT_NEAR(y, v[1], 1e-4) << what;
    EXPECT_NEAR(z, v[2], 1e-4) << what;
  }
  FrustumView view;
  CHorizonData horizon;
};

TEST_F(HorizonTest, PanelsStandOnTheFarGroundEdgeAndTheBandLiesBeforeThem) {
  // Ground hits: P0 (-18, 0, 20), P1 (-50, 0, 60), P2 (50, 0, 60), P3 (18, 0, 20);
  // level 159 pushes C and D 0.0275 x 100 = 2.75 further.
  horizon.Update();
  ASSERT_TRUE(horizon.IsActive());
  ASSERT_TRUE(horizon.IsBandVisible());
  // Horizon line: screen y of D (140) less that of B (100).
  EXPECT_EQ(40, horizon.GetHorizonLine());
  const THorizonQuad& band = horizon.GetBand();
  ExpectVertex(band.xyz[0], 45.2, 0, 54, "near, second side");
  ExpectVertex(band.xyz[1], -45.2, 0, 54, "near, first side");
  ExpectVertex(band.xyz[2], 50, 0, 62.75, "D");
  ExpectVertex(band.xyz[3], -50, 0, 62.75, "C");
  // 146 - trunc(137.25) = 9; the map starts at 40 + 9 / 5.
  EXPECT_EQ(9, horizon.GetBandHeight());
  EXPECT_EQ(recti(0, 41, 320, 240), view.mapRect);
  // Each panel is 0.34 x 80 high, stacked straight up from C-D.
  for (int i = 0; i < 3; ++i) {
    const THorizonQuad& q = horizon.GetPanel(i);
    const double bottom = 27.2 * i, top = 27.2 * (i + 1);
    ExpectVertex(q.xyz[0], -50, top, 62.75, "panel top, first side");
    ExpectVertex(q.xyz[1], 50, top, 62.75, "panel top, second side");
    ExpectVertex(q.xyz[2], -50, bottom, 62.75, "panel bottom, first side");
    ExpectVertex(q.xyz[3], 50, bottom, 62.75, "panel bottom, second side");
  }
  // The second scale value stretches x of what is drawn, not the screen values.
  view.secondScale = 0.5f;
  horizon.Update();
  ExpectVertex(horizon.GetBand().xyz[0], 22.6, 0, 54, "scaled");
  ExpectVertex(horizon.GetPanel(2).xyz[1], 25, 81.6, 62.75, "scaled panel");
  EXPECT_EQ(9, horizon.GetBandHeight());
}

TEST_F(HorizonTest, AFrustumMissingTheGroundHidesTheBand) {
  for (auto& c : view.corners) c[1] += 100.0;  // the whole frustum above the ground
  view.level = 0;
  view.farDistance = 0.0;
  horizon.Update();
  EXPECT_TRUE(horizon.IsActive());
  EXPECT_FALSE(horizon.IsBandVisible());
  EXPECT_EQ(recti(0, 0, 320, 240), view.mapRect);
  // The panels stand on the far plane's bottom edge (corners 6 and 7).
  ExpectVertex(horizon.GetPanel(0).xyz[2], -50, 60, 60, "on corner 6");
  ExpectVertex(horizon.GetPanel(0).xyz[3], 50, 60, 60, "on corner 7");
  // Four hits but the scene asks for no band.
  for (auto& c : view.corners) c[1] -= 100.0;
  view.noBand = true;
  horizon.Update();
  EXPECT_FALSE(horizon.IsBandVisible());
  EXPECT_EQ(recti(0, 0, 320, 240), view.mapRect);
}

TEST_F(HorizonTest, WithoutASkyTheMapGetsTheWholeScreen) {
  horizon.Update();
  ASSERT_EQ(41, view.mapRect.top);
  struct Case {
    const char* what;
    bool threeD, enabled;
  } cases[] = {{"flat controller", false, true}, {"sky switched off", true, false}};
  for (const Case& c : cases) {
    view.threeD = c.threeD;
    horizon.Enable(c.enabled);
    horizon.Update();
    EXPECT_FALSE(horizon.IsActive()) << c.what;
    EXPECT_FALSE(horizon.IsBandVisible()) << c.what;
    EXPECT_EQ(0, horizon.GetHorizonLine()) << c.what;
    EXPECT_EQ(0, horizon.GetBandHeight()) << c.what;
    EXPECT_EQ(recti(0, 0, 320, 240), view.mapRect) << c.what;
  }
  // A frame that forbids the horizon leaves everything as it was.
  view.threeD = true;
  horizon.Enable(true);
  horizon.Update();
  view.forbidden = true;
  view.threeD = false;
  view.mapRect = recti(1, 2, 3, 4);
  horizon.Update();
  EXPECT_TRUE(horizon.IsActive());
  EXPECT_EQ(recti(1, 2, 3, 4), view.mapRect);
}

TEST_F(HorizonTest, PushBackFollowsTheLevel) {
  // The push shows in C's z (60 + k x 100).
  struct Case {
    int32 level;
    bool option;
    double k;
  } cases[] = {{159, false, 0.0275}, {5120, false, 0.1}, {160, true, 0.01}, {1000000, false, 0.02}};
  for (const Case& c : cases) {
    view.level = c.level;
    view.displayOption = c.option;
    horizon.Update();
    EXPECT_NEAR(60 + 100 * c.k, horizon.GetPanel(0).xyz[2][2], 1e-4) << c.level;
  }
}

TEST_F(HorizonTest, PanoramaTurnsWithTheHeading) {
  struct Case {
    float heading;
    double u[3];
  } cases[] = {{300.0f, {300.0 / 360, 30.0 / 360, 120.0 / 360}}, {-10.0f, {0.0, 80.0 / 360, 170.0 / 360}}};
  const double w = 128.0 / 512;
  for (const Case& c : cases) {
    view.heading = c.heading;
    horizon.Update();
    for (int i = 0; i < 3; ++i) {
      const THorizonQuad& q = horizon.GetPanel(i);
      EXPECT_NEAR(c.u[i], q.uv[1].x, 1e-4) << c.heading << " panel " << i;
      EXPECT_NEAR(c.u[i] + w, q.uv[0].x, 1e-4) << c.heading << " panel " << i;
      // The middle panel is mirrored upside down.
      const float top = i == 1 ? 1.0f : 0.0f;
      EXPECT_EQ(top, q.uv[0].y);
      EXPECT_EQ(1.0f - top, q.uv[3].y);
    }
  }
}

TEST_F(HorizonTest, DayAndNightPhaseChoosesTheSkyAndScalesItsAlpha) {
  view.alpha = 200;
  struct Case {
    int32 phase;
    bool night;
    int32 alpha;
  } cases[] = {{0, false, 200}, {64, false, 200 * 64 / 128}, {127, false, 200 / 128}, {128, true, 0},
               {200, true, 200 * 72 / 128}, {255, true, 200 * 127 / 128}, {0xFFFF, false, 200}};
  for (const Case& c : cases) {
    view.phase = c.phase;
    EXPECT_EQ(c.night, horizon.IsNight()) << c.phase;
    EXPECT_EQ(c.alpha, horizon.GetScaledAlpha()) << c.phase;
  }
}

TEST_F(HorizonTest, ColoursAndTheirGradient) {
  EXPECT_EQ(Rgba(147, 203, 255, 255), horizon.GetDayColors()[0]);
  EXPECT_EQ(Rgba(147, 203, 255, 0), horizon.GetDayColors()[1]);
  horizon.SetDayColor(Rgba(100, 100, 100, 7));
  EXPECT_EQ(Rgba(100, 100, 100, 255), horizon.GetDayColors()[0]);
  EXPECT_EQ(Rgba(123, 123, 123, 0), horizon.GetDayColors()[1]);
  horizon.SetDayColor(Rgba(255, 0, 254, 0));
  EXPECT_EQ(Rgba(255, 38, 254, 0), horizon.GetDayColors()[1]) << "0.15 x 1 rounds to 0";
  horizon.SetNightColor(Rgba(2, 14, 21, 9));
  EXPECT_EQ(Rgba(2, 14, 21, 255), horizon.GetNightColors()[0]);
  EXPECT_EQ(Rgba(2, 14, 21, 0), horizon.GetNightColors()[1]);

  const uint32 pair[2] = {Rgba(255, 0, 100, 255), Rgba(0, 255, 100, 0)};
  std::vector<uint8> g(CHorizonData::kGradientWidth * CHorizonData::kGradientHeight * 4);
  horizon.MakeGradient(pair, g.data());
  auto texel = [&](int col, int row) {
    uint32 v;
    std::memcpy(&v, &g[size_t(row * CHorizonData::kGradientWidth + col) * 4], 4);
    return v;
  };
  EXPECT_EQ(pair[1], texel(0, 0));
  EXPECT_EQ(pair[0], texel(127, 0));
  // Column 64: t = 64/127, channels truncated.
  EXPECT_EQ(Rgba(128, 126, 100, 128), texel(64, 0));
  for (int row = 1; row < CHorizonData::kGradientHeight; ++row) EXPECT_EQ(texel(64, 0), texel(64, row));
}

TEST_F(HorizonTest, ViewStateKeepsFlagsOrEverything) {
  horizon.Update();
  THorizonState full, flags;
  horizon.Save(full, false);
  horizon.Save(flags, true);
  EXPECT_TRUE(flags.active && flags.bandVisible && flags.enabled);
  EXPECT_EQ(0, flags.horizonLine) << "flags only";
  EXPECT_EQ(40, full.horizonLine);
  EXPECT_EQ(9, full.bandHeight);
  CHorizonData other;
  other.Restore(full);
  EXPECT_EQ(40, other.GetHorizonLine());
  EXPECT_TRUE(other.IsBandVisible());
  EXPECT_EQ(0, std::memcmp(&full.panels[2], &other.GetPanel(2), sizeof(THorizonQuad)));
  other.Restore(THorizonState());
  EXPECT_FALSE(other.IsActive());
  EXPECT_EQ(0, other.GetHorizonLine());
}

// A view where a point (x, y, z) in render units lies at pixel column x / 32
// and row (y + z) / 32 from the bottom: the ground runs up the screen and the
// panels stand above it.
void SkyIsScreen(CRenderer& r, int width, int height) {
  float p[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float m[16] = {0};
  m[0] = 1.f / (16.f * float(width));
  m[3] = -1.f;
  m[5] = m[6] = 1.f / (16.f * float(height));
  m[7] = -1.f;
  m[15] = 1.f;
  r.SetCameraMatrices(p, m, nullptr);
}

class HorizonDrawTest : public HorizonTest {
 protected:
  void SetUp() override {
    HorizonTest::SetUp();
    // In pixels: ground from row 8.8 to 40, band from 35.3, panels up to 48.2.
    const double c[8][3] = {{-10, 6, 1},   {10, 6, 1},   {-10, 1, 1},   {10, 1, 1},
                            {-31, 4, 40},  {31, 4, 40},  {-31, -4, 40}, {31, -4, 40}};
    for (int i = 0; i < 8; ++i)
      for (int k = 0; k < 3; ++k) view.corners[i][k] = c[i][k] + (k == 0 ? 32 : 0);
    view.unit = 32.0;
    view.farDistance = 0.0;
  }
  void Frame() {
    horizon.Update();
    renderer->BeginFrame();
    SkyIsScreen(*renderer, W, H);
    renderer->ApplyMatrices();
    horizon.DrawSky(*renderer);
    horizon.DrawBand(*renderer);
    renderer->EndFrame();
    Read();
  }
  uint32 Row(int row, int x = 32) const { return At(x, H - 1 - row); }
  static int Ch(uint32 c, int i) { return int((c >> (8 * i)) & 0xFF); }
};

TEST_F(HorizonDrawTest, DaySkyAndBandFadeTheFarGround) {
  Frame();
  frame_picture::Save("sky_day", pixels, W, H);
  ASSERT_TRUE(horizon.IsBandVisible());
  const uint32 black = 0xFF000000u;
  EXPECT_EQ(black, Row(20)) << "near ground is left to the map";
  EXPECT_EQ(0xFF0000FFu, Row(41)) << std::hex << Row(41);
  EXPECT_EQ(0xFF0000FFu, Row(47)) << std::hex << Row(47);
  // The band: nearly the day colour at its far edge, almost clear near.
  const uint32 far = Row(39), near = Row(36);
  EXPECT_GT(Ch(far, 2), 150) << std::hex << far;
  EXPECT_GT(Ch(far, 2), Ch(far, 0));
  EXPECT_GT(Ch(far, 1), Ch(far, 0));
  EXPECT_GT(Ch(far, 2), Ch(near, 2) + 60) << std::hex << far << " " << near;
  EXPECT_EQ(1, view.loads);
  Frame();
  EXPECT_EQ(1, view.loads) << "the sky texture is kept";
}

TEST_F(HorizonDrawTest, NightSkyIsFadedInByThePhase) {
  view.phase = 200;  // alpha 255 x 72 / 128 = 143
  Frame();
  frame_picture::Save("sky_night", pixels, W, H);
  const uint32 sky = Row(41);
  EXPECT_NEAR(143, Ch(sky, 1), 10) << std::hex << sky;
  EXPECT_LT(Ch(sky, 0), 10);
  // The night band is the night colour, much darker than the day's.
  EXPECT_LT(Ch(Row(39), 2), 40) << std::hex << Row(39);
  // A new day colour is seen at the next day frame.
  view.phase = 0;
  horizon.SetDayColor(Rgba(255, 0, 0, 255));
  Frame();
  EXPECT_GT(Ch(Row(39), 0), 150) << std::hex << Row(39);
  EXPECT_LT(Ch(Row(39), 2), 60) << std::hex << Row(39);
}

TEST_F(HorizonDrawTest, ContextResetMakesTheTexturesAgain) {
  Frame();
  horizon.OnContextReset();
  Frame();
  EXPECT_EQ(2, view.loads);
  EXPECT_EQ(0xFF0000FFu, Row(41));
}

}  // namespace
