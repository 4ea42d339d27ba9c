// The guidance panel and its bottom boxes laid out and drawn through the
// engine's GL renderer on Mesa's llvmpipe over a grey map: portrait by day
// at 480 x 800 and landscape by night at 800 x 480 (240 dpi), with the
// panel's pieces, clock, battery and turn icons read from an icon database
// written here. Pictures: guidance_portrait_day.png,
// guidance_landscape_night.png.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Engine/TQ7CommonUi/NavGuidancePanel.h"
#include "Engine/TQ7CommonUi/NavPanelDrawer.h"
#include "Engine/TQ7CommonUi/UILayoutRenderer.h"
#include "gl_picture.h"
#include "graphics_fixture.h"
#include "real_icons.h"
#include "support/layout_calls.h"
#include "support/ui_text_sources.h"

namespace {

using testing_graphics::PixelAt;
using testing_graphics::TestScene;

constexpr uint32 kTurnIcon = 22032;

std::vector<uint32> Icons() {
  std::vector<uint32> ids(NavPanel::kDefaultPieces, NavPanel::kDefaultPieces + 9);
  for (uint32 id : {kTurnIcon, 22148u, 20111u, 20112u, 20113u, 22169u, 22172u, 22158u, 22159u, 6038u, 6039u, 6041u, 6043u, 6044u, 6045u, 6046u, 6047u, 6048u, 6049u,
                    6050u, 6059u})
    ids.push_back(id);
  return ids;
}

TGuidanceFacts Facts(bool night) {
  TGuidanceFacts f;
  f.turnIcon = int32(kTurnIcon);
  f.distanceValue = tq7PWString("300");
  f.distanceUnit = tq7PWString("M");
  f.nextStreet = tq7PWString("Avinguda Meritxell");
  f.currentStreet = tq7PWString("Carrer de la Unio");
  f.speedValue = tq7PWString("48");
  f.speedUnit = tq7PWString("KM/H");
  f.speedLimit = tq7PWString("50");
  f.arrivalValue = tq7PWString("12:05");
  f.arrivalUnit = tq7PWString("PM");
  f.batteryLevel = 95;
  f.night = night;
  return f;
}

class GuidancePanelTest : public testing_graphics::GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    if (HasFatalFailure()) return;
    icons.reset(new testing_graphics::RealIcons(Icons(), 64));
    ASSERT_TRUE(icons->ok);
    scene.realIcons = true;
    scene.SetDpi(240, 240);
  }
  void Display(int w, int h) {
    W = w, H = h;
    panel.reset();
    drawer.reset();
    ASSERT_NO_FATAL_FAILURE(UseDisplay(w, h));
    ASSERT_TRUE(renderer->AdjustOnScreenResolution());
    ASSERT_NEAR(240 / 25.4, renderer->GetPixelsPerMm(), 0.5);
    drawer.reset(new CNavPanelDrawer(renderer.get(), &scene));
    panel.reset(new CNavGuidancePanel(renderer.get(), drawer.get()));
    panel->SetScreen(w, h, 240);
    panel->SetLayout(CNavGuidancePanel::eLTNavigation, 0);
    wayline_test::ClearTextureUploads();
    passesBefore = wayline_test::PanelLayoutPasses();
  }
  // The textures the renderer made and the panel's layout passes since the
  // display was set.
  static int Uploads() { return int(wayline_test::TextureUploads().size()); }
  int LayoutPasses() const { return wayline_test::PanelLayoutPasses() - passesBefore; }
  int passesBefore = 0;
  void TearDown() override {
    panel.reset();
    drawer.reset();
    icons.reset();
    GraphicsTest::TearDown();
  }
  // One frame over a mid-grey map at time now.
  bool Frame(const TGuidanceFacts& f, int64 now, const char* picture) {
    Begin();
    const bool ok = panel->Draw(f, now);
    Finish(picture);
    return ok;
  }
  void Begin() {
    renderer->BeginFrame();
    glClearColor(0.5f, 0.5f, 0.5f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    renderer->Set2DMode(true);
  }
  void Finish(const char* picture) {
    glFinish();
    frame = gl->readPixels();
    if (picture) testing_graphics::DumpFramebuffer(*gl, picture);
  }
  uint32 Px(int x, int y) const {
    EXPECT_TRUE(x >= 0 && y >= 0 && x < W && y < H && frame.size() == size_t(W) * H * 4) << x << ", " << y;
    return x >= 0 && y >= 0 && x < W && y < H && frame.size() == size_t(W) * H * 4 ? PixelAt(frame, W, H, x, y) : 0;
  }
  int Grey(int x, int y) const { return int(Px(x, y) & 0xFF); }
  // Pixels of a rectangle darker (or brighter) than level.
  int Count(const recti& r, bool darker, int level) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += darker ? Grey(x, y) < level : Grey(x, y) > level;
    return n;
  }

  int W = 0, H = 0;
  std::unique_ptr<testing_graphics::RealIcons> icons;
  std::unique_ptr<CNavPanelDrawer> drawer;
  std::unique_ptr<CNavGuidancePanel> panel;
  std::vector<uint8_t> frame;
  recti rects[3][4];
};

TEST_F(GuidancePanelTest, PortraitByDayShowsPanelAndBottomBoxes) {
  ASSERT_NO_FATAL_FAILURE(Display(480, 800));
  const TGuidanceFacts f = Facts(false);
  ASSERT_TRUE(Frame(f, 1000, nullptr));
  const int32 uploads = Uploads();
  ASSERT_TRUE(Frame(f, 2000, "guidance_portrait_day.png"));  // the fade has ended
  EXPECT_EQ(1, LayoutPasses());
  EXPECT_EQ(uploads, Uploads()) << "an unchanged frame makes no texture";
  // Icons are asked at power-of-two sides; the panel pieces at their own.
  int icons = 0;
  for (const auto& s : scene.iconSizes)
    if (s[0] == int32(kTurnIcon) || s[0] == 22158 || s[0] == 6039) {
      EXPECT_EQ(0, s[1] & (s[1] - 1)) << s[0] << " " << s[1];
      EXPECT_EQ(0, s[2] & (s[2] - 1)) << s[0] << " " << s[2];
      ++icons;
    }
  EXPECT_EQ(3, icons);
  EXPECT_EQ(255, panel->GetAlpha());
  // 2 whole inches: 4.8 mm; panel 3 x 4.8 mm high, margins 0.8 mm.
  EXPECT_EQ(8, panel->GetMargin());
  EXPECT_EQ(136, panel->GetPanelHeight());
  EXPECT_EQ(46, panel->GetBottomRowHeight());
  const recti icon = panel->GetElement(3), dist = panel->GetElement(2), lines = panel->GetElement(4);
  const recti bg = panel->GetElement(1);
  EXPECT_LE(icon.bottom, dist.top) << "the icon above the distance";
  EXPECT_EQ(bg.top + 2 * 45, dist.top) << "the distance in the third row";
  EXPECT_EQ((480 - panel->GetPanelWidth()) / 2, bg.left) << "centred";
  EXPECT_GE(lines.left, dist.right);
  // Pixels: the day panel light over the grey map, beside it the map.
  EXPECT_GT(Grey(bg.right - 6, bg.bottom - 4), 200);
  EXPECT_NEAR(128, Grey(bg.left + 20, bg.bottom + 20), 2) << "the map under the panel";
  EXPECT_GT(Count(lines, true, 100), 80) << "dark text on the panel";
  EXPECT_GT(Count(recti(dist.left, dist.top, dist.right, dist.bottom), true, 100), 40) << "the distance";
  // The turn icon's own colour in its lower right.
  const uint32 turn = TestScene::IconColor(kTurnIcon) & 0xFFFFFF;
  const uint32 got = Px(icon.right - 4, icon.bottom - 4);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(int(turn >> (8 * k) & 0xFF), int(got >> (8 * k) & 0xFF), 4) << std::hex << got;
  // Bottom boxes: the arrival box right, the distance/speed box left with
  // its limit box, the battery in the corner; the map between them.
  const recti arrival = panel->GetElement(9), speed = panel->GetElement(10), battery = panel->GetElement(11);
  EXPECT_EQ(800, arrival.bottom);
  EXPECT_EQ(800 - 46, arrival.top);
  EXPECT_EQ(0, speed.left);
  EXPECT_EQ(4, panel->GetDistanceBoxStyle()) << "with the limit box";
  EXPECT_EQ(480, battery.right);
  EXPECT_EQ(arrival.right + 8, battery.left + 8) << "battery right of the arrival box";
  EXPECT_GT(Grey(speed.left + 4, 800 - 4), 200);
  EXPECT_GT(Count(arrival, true, 100), 40) << "the arrival time";
  EXPECT_GT(Count(battery, true, 60), 10) << "the battery icon in the text colour";
  EXPECT_NEAR(128, Grey((speed.right + arrival.left) / 2, 800 - 20), 2) << "the map between the boxes";
  // Touches: the boxes answer, the map between them does not.
  const auto hit = panel->HitTestInput();
  EXPECT_EQ(10, NavLayoutMetrics::HitTest(hit, speed.left + 10, speed.top + 10));
  EXPECT_EQ(9, NavLayoutMetrics::HitTest(hit, arrival.left + 10, arrival.top + 10));
  EXPECT_EQ(-1, NavLayoutMetrics::HitTest(hit, (speed.right + arrival.left) / 2, 800 - 20));
}

// In portrait the distance column under the turn icon, of the panel and of
// the step-by-step card, is as wide for a turn metres away as for one
// kilometres away: it makes room for the kilometre's unit, so the panel
// keeps its width while the unit changes.
TEST_F(GuidancePanelTest, ThePortraitDistanceColumnKeepsItsWidthWhenTheUnitChanges) {
  const tq7PWString kilometres("KILOMETRES");
  int32 panelWidths[2] = {0, 0}, cardWidths[2] = {0, 0};
  const char* units[2] = {"M", "KILOMETRES"};
  for (int k = 0; k < 2; ++k) {
    ASSERT_NO_FATAL_FAILURE(Display(480, 800));
    TGuidanceFacts f = Facts(false);
    f.distanceUnit = tq7PWString(units[k]);
    f.columnUnit = kilometres;
    ASSERT_TRUE(Frame(f, 1000, nullptr));
    panelWidths[k] = panel->GetElement(2).Width();
    std::vector<TStepItem> card(1);
    card[0].icon = int32(kTurnIcon);
    card[0].text = f.nextStreet;
    card[0].distanceValue = f.distanceValue;
    card[0].distanceUnit = f.distanceUnit;
    panel->SetColumnUnit(kilometres);
    Begin();
    ASSERT_TRUE(panel->DrawStepByStep(card, 0, 0, false));
    Finish(nullptr);
    cardWidths[k] = panel->GetElement(2).Width();
  }
  EXPECT_GT(panelWidths[0], 0);
  EXPECT_EQ(panelWidths[1], panelWidths[0]);
  EXPECT_GT(cardWidths[0], 0);
  EXPECT_EQ(cardWidths[1], cardWidths[0]);
}

// A better route's saving in a green-bordered box at the arrival box's left
// end; a touch there is the better-route box, the clock part stays the
// arrival box. Picture: guidance_better_route.png.
TEST_F(GuidancePanelTest, TheBetterRoutesSavingWidensTheArrivalBoxOnItsLeft) {
  auto Text = [](const tq7PWString& t) { return std::string(tq7PAString(t).GetString()); };
  EXPECT_EQ("", Text(CNavGuidancePanel::SavingText(0)));
  EXPECT_EQ("-<1", Text(CNavGuidancePanel::SavingText(29)));
  EXPECT_EQ("-1", Text(CNavGuidancePanel::SavingText(30)));
  EXPECT_EQ("-5", Text(CNavGuidancePanel::SavingText(299)));
  EXPECT_EQ("-4", Text(CNavGuidancePanel::SavingText(269)));

  ASSERT_NO_FATAL_FAILURE(Display(480, 800));
  TGuidanceFacts f = Facts(false);
  ASSERT_TRUE(Frame(f, 1000, nullptr));
  ASSERT_TRUE(Frame(f, 2000, nullptr));
  const recti plain = panel->GetElement(9);
  EXPECT_EQ(-1, panel->GetSavingBoxWidth());
  EXPECT_EQ(9, NavLayoutMetrics::HitTest(panel->HitTestInput(), plain.left + 4, plain.top + 10));

  f.betterRouteSaving = tq7PWString("-5");
  ASSERT_TRUE(Frame(f, 3000, nullptr));
  ASSERT_TRUE(Frame(f, 4000, "guidance_better_route.png"));
  const recti wide = panel->GetElement(9);
  EXPECT_EQ(plain.right, wide.right);
  EXPECT_LT(wide.left, plain.left) << "widened on its left";
  const int32 box = panel->GetSavingBoxWidth();
  ASSERT_GT(box, 0);
  EXPECT_EQ(plain.left, wide.left + box) << "the saving box ends where the plain box began";
  const auto hit = panel->HitTestInput();
  EXPECT_EQ(22, NavLayoutMetrics::HitTest(hit, wide.left + box / 2, wide.top + 10));
  EXPECT_EQ(9, NavLayoutMetrics::HitTest(hit, wide.left + box + 10, wide.top + 10));
  // The box tinted with the better route's green (the pieces take both
  // colours), its figures dark inside; the clock part stays light grey.
  auto Greenish = [this](const recti& r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const uint32 p = Px(x, y);
        const int red = int(p & 0xFF), g = int(p >> 8 & 0xFF), blue = int(p >> 16 & 0xFF);
        n += g > red + 40 && g > blue + 40;
      }
    return n;
  };
  EXPECT_GT(Greenish(recti(wide.left, wide.top, wide.left + box, wide.bottom)), box * (wide.bottom - wide.top) / 3)
      << "the better route's green";
  EXPECT_EQ(0, Greenish(recti(plain.left + 4, wide.top, plain.right, wide.bottom)));
  EXPECT_GT(Count(recti(wide.left, wide.top + 6, wide.left + box, wide.bottom - 6), true, 100), 20) << "the saving";
  // The saving gone: the plain box again.
  f.betterRouteSaving = tq7PWString();
  ASSERT_TRUE(Frame(f, 5000, nullptr));
  EXPECT_EQ(-1, panel->GetSavingBoxWidth());
  EXPECT_EQ(plain, panel->GetElement(9));
}

TEST_F(GuidancePanelTest, LandscapeByNightShowsTheCurrentStreet) {
  ASSERT_NO_FATAL_FAILURE(Display(800, 480));
  const TGuidanceFacts f = Facts(true);
  ASSERT_TRUE(Frame(f, 1000, nullptr));
  ASSERT_TRUE(Frame(f, 2000, "guidance_landscape_night.png"));
  EXPECT_EQ(92, panel->GetPanelHeight()) << "2 x 4.8 mm";
  const recti icon = panel->GetElement(3), dist = panel->GetElement(2), bg = panel->GetElement(1);
  EXPECT_LE(icon.right, dist.left + 1) << "icon left of the distance";
  EXPECT_EQ(bg.top, dist.top);
  EXPECT_LT(Grey(bg.right - 6, bg.bottom - 4), 40) << "the night panel is dark";
  EXPECT_GT(Count(panel->GetElement(4), false, 200), 60) << "white text";
  ASSERT_TRUE(panel->HasHandler(13));
  const recti street = panel->GetElement(13);
  EXPECT_GT(Count(street, false, 200), 30) << "the current street's name";
  EXPECT_EQ(480, street.bottom);
}

// This map in augmented mode beside a second map in it too: the landscape
// screen is laid out as portrait (three rows), and as landscape again once
// the second map leaves augmented mode.
TEST_F(GuidancePanelTest, ALandscapeScreenCountsAsPortraitWhileBothMapsAreInAugmentedMode) {
  ASSERT_NO_FATAL_FAILURE(Display(800, 480));
  const TGuidanceFacts f = Facts(false);
  panel->SetModeIndex(2, false);
  ASSERT_TRUE(Frame(f, 1000, nullptr));
  EXPECT_TRUE(panel->IsLandscape());
  EXPECT_EQ(92, panel->GetPanelHeight()) << "2 x 4.8 mm";
  const int32 passes = LayoutPasses();
  panel->SetModeIndex(2, true);
  ASSERT_TRUE(Frame(f, 2000, "guidance_landscape_both_maps_augmented.png"));
  EXPECT_FALSE(panel->IsLandscape());
  EXPECT_EQ(passes + 1, LayoutPasses()) << "laid out again";
  EXPECT_GT(panel->GetPanelHeight(), 92) << "three rows";
  panel->SetModeIndex(1, true);
  EXPECT_TRUE(panel->IsLandscape()) << "another map in augmented mode: the screen's own shape";
  panel->SetModeIndex(2, false);
  ASSERT_TRUE(Frame(f, 3000, nullptr));
  EXPECT_TRUE(panel->IsLandscape());
  EXPECT_EQ(92, panel->GetPanelHeight());
}

TEST_F(GuidancePanelTest, LayoutRunsOnlyOnChangesAndFades) {
  ASSERT_NO_FATAL_FAILURE(Display(480, 800));
  TGuidanceFacts f = Facts(false);
  for (int i = 0; i < 5; ++i) Frame(f, 1000 + i, nullptr);
  EXPECT_EQ(1, LayoutPasses());
  EXPECT_TRUE(panel->IsFading());
  EXPECT_FLOAT_EQ(350.0f, panel->GetFadeDuration());
  Frame(f, 1000 + 175, nullptr);
  EXPECT_EQ(191, panel->GetAlpha()) << "half way";
  Frame(f, 1000 + 350, nullptr);
  EXPECT_FALSE(panel->IsFading());
  EXPECT_EQ(255, panel->GetAlpha());
  // The same street again: nothing to lay out.
  f.nextStreet = tq7PWString("Avinguda Meritxell");
  Frame(f, 1400, nullptr);
  EXPECT_EQ(1, LayoutPasses());
  // Another street of another width: a pass, the old panel fades out under the new.
  const int32 before = panel->GetPanelWidth();
  f.nextStreet = tq7PWString("Carretera General de Canillo a la Cortinada");
  Frame(f, 2000, nullptr);
  EXPECT_EQ(2, LayoutPasses());
  ASSERT_NE(before, panel->GetPanelWidth());
  EXPECT_TRUE(panel->HasHandler(0));
  EXPECT_EQ(before, panel->GetElement(0).right - panel->GetElement(0).left);
  EXPECT_FLOAT_EQ(350.0f, panel->GetFadeDuration());
  Frame(f, 2175, "guidance_fade_half.png");
  // Day to night with the same width: a pass and a 2 s fade.
  Frame(f, 3000, nullptr);
  f.night = true;
  Frame(f, 4000, nullptr);
  EXPECT_EQ(3, LayoutPasses());
  EXPECT_FLOAT_EQ(2000.0f, panel->GetFadeDuration());
  Frame(f, 5000, nullptr);
  EXPECT_EQ(191, panel->GetAlpha());
}

TEST_F(GuidancePanelTest, LayoutSwitchesDragAndDirtyState) {
  ASSERT_NO_FATAL_FAILURE(Display(480, 800));
  Frame(Facts(false), 1000, nullptr);
  EXPECT_FALSE(panel->IsDirty());
  panel->SetLayout(CNavGuidancePanel::eLTNavigation, 0);
  EXPECT_FALSE(panel->IsDirty()) << "the same layout and variant mark nothing";
  Frame(Facts(false), 1010, nullptr);
  EXPECT_EQ(1, LayoutPasses());
  EXPECT_TRUE(panel->IsFading());
  panel->SetLayout(CNavGuidancePanel::eLTStepByStep, 0);
  EXPECT_TRUE(panel->IsDirty());
  EXPECT_FALSE(panel->IsFading()) << "leaving the navigation layout ends the fade";
  EXPECT_EQ(255, panel->GetAlpha());
  panel->SetDragOffset(20);
  EXPECT_EQ(20, panel->GetDragOffset());
  panel->SetLayout(CNavGuidancePanel::eLTNone, 0);
  EXPECT_EQ(0, panel->GetDragOffset());
  panel->SetDragOffset(20);
  EXPECT_EQ(0, panel->GetDragOffset()) << "no drag without a panel layout";
  EXPECT_TRUE(Frame(Facts(false), 1020, nullptr));
  EXPECT_EQ(1, LayoutPasses()) << "the empty layout draws no panel";
  EXPECT_NEAR(128, Grey(240, 40), 2);
}

TEST_F(GuidancePanelTest, ShortTextLimitDropAndVariantTwo) {
  ASSERT_NO_FATAL_FAILURE(Display(480, 800));
  TGuidanceFacts f = Facts(false);
  f.nextStreet = tq7PWString("A");
  Frame(f, 1000, nullptr);
  EXPECT_EQ(int32(renderer->GetPixelsPerMm() * 24), panel->GetPanelWidth()) << "at least 24 mm";
  // A speed text so wide that the limit box would reach the arrival box.
  f.speedValue = tq7PWString("1888888888");
  Frame(f, 1001, nullptr);
  EXPECT_EQ(6, panel->GetDistanceBoxStyle());
  EXPECT_LE(panel->GetElement(10).right, panel->GetElement(9).left + 1000);
  // Variant 2: the distance/speed box and the map control square only.
  panel->SetTopInset(30);
  panel->SetLayout(CNavGuidancePanel::eLTNavigation, 2);
  Frame(f, 1002, nullptr);
  for (int32 e = 0; e < CNavGuidancePanel::kElementCount; ++e)
    EXPECT_EQ(e == 10 || e == 21, panel->HasHandler(e)) << e;
  EXPECT_EQ(30 + panel->GetMargin(), panel->GetElement(21).top);
  EXPECT_EQ(480 - panel->GetMargin(), panel->GetElement(21).right);
}

// The screens of the handsets: the panel's height follows the size table
// (whole inches of the screen side), it lies centred at the top, the boxes
// along the bottom edge.
TEST_F(GuidancePanelTest, ListedScreens) {
  struct Screen {
    int w, h, dpi;
    double mm;
  } screens[] = {{480, 800, 240, 4.8}, {800, 480, 240, 4.8}, {1080, 1920, 480, 4.8}, {1080, 1920, 400, 4.8},
                 {1024, 768, 160, 6.2}};
  for (const Screen& s : screens) {
    SCOPED_TRACE(::testing::Message() << s.w << " x " << s.h << " at " << s.dpi);
    scene.SetDpi(s.dpi, s.dpi);
    W = s.w, H = s.h;
    panel.reset();
    drawer.reset();
    ASSERT_NO_FATAL_FAILURE(UseDisplay(s.w, s.h));
    ASSERT_TRUE(renderer->AdjustOnScreenResolution());
    drawer.reset(new CNavPanelDrawer(renderer.get(), &scene));
    panel.reset(new CNavGuidancePanel(renderer.get(), drawer.get()));
    panel->SetScreen(s.w, s.h, s.dpi);
    panel->SetLayout(CNavGuidancePanel::eLTNavigation, 0);
    ASSERT_TRUE(Frame(Facts(false), 1000, nullptr));
    ASSERT_TRUE(Frame(Facts(false), 2000, nullptr));
    const double ppmm = renderer->GetPixelsPerMm();
    const bool landscape = s.w > s.h;
    int32 height = NavLayoutMetrics::RoundHalfAway((landscape ? 2 : 3) * s.mm * ppmm);
    height += height & 1;
    EXPECT_EQ(height, panel->GetPanelHeight());
    const recti bg = panel->GetElement(1);
    EXPECT_NEAR(s.w / 2, (bg.left + bg.right) / 2, 1);
    EXPECT_GT(Grey(bg.right - 6, bg.bottom - 4), 200);
    EXPECT_EQ(s.h, panel->GetElement(9).bottom);
    EXPECT_EQ(s.w, panel->GetElement(11).right);
    EXPECT_GT(Grey(4, s.h - 4), 200) << "the distance box";
    EXPECT_NEAR(128, Grey(s.w / 2, s.h / 2), 2) << "the map in the middle";
  }
}

TEST(StepCardTextTest, OnlyTrailingFullStopsGo) {
  struct Case {
    const char *in, *out;
  } cases[] = {{"Turn right.", "Turn right"}, {"Exit 3...", "Exit 3"}, {"Exit. ", "Exit. "}, {"...", ""}, {"", ""}};
  for (const Case& c : cases) EXPECT_STREQ(c.out, tq7PAString(TrimFullStops(tq7PWString(c.in))).GetString()) << c.in;
}

std::vector<TStepItem> Steps() {
  std::vector<TStepItem> items(3);
  const char* texts[3] = {"Turn left onto Carrer Major.", "Traffic jam on CG-2.", "Turn right onto Avinguda Meritxell."};
  const char* values[3] = {"120", "1.5", "300"};
  for (int i = 0; i < 3; ++i) {
    items[size_t(i)].kind = i == 1 ? 2 : 1;
    items[size_t(i)].icon = int32(i == 1 ? 22148 : kTurnIcon);
    items[size_t(i)].text = tq7PWString(texts[i]);
    items[size_t(i)].distanceValue = tq7PWString(values[i]);
    items[size_t(i)].distanceUnit = tq7PWString(i == 1 ? "KM" : "M");
  }
  return items;
}

TEST_F(GuidancePanelTest, StepCardBetweenItsNeighbours) {
  ASSERT_NO_FATAL_FAILURE(Display(480, 800));
  const auto items = Steps();
  Begin();
  ASSERT_TRUE(panel->DrawStepByStep(items, 1, 0, false));
  Finish("step_card.png");
  const recti card = panel->GetElement(1);
  EXPECT_NEAR(240, (card.left + card.right) / 2, 1) << "the shown card centred";
  for (const tq7PWString& line : panel->GetTextLines()) {
    const std::string l(tq7PAString(line).GetString());
    EXPECT_FALSE(!l.empty() && l.back() == '.') << l;
  }
  EXPECT_GT(Grey(card.left + 6, card.bottom - 4), 200) << "the card";
  EXPECT_GT(Count(panel->GetElement(4), true, 100), 80) << "its text";
  const int32 Mt = int32(renderer->GetPixelsPerMm() * 0.8);
  const int y = card.bottom - 4;
  EXPECT_GT(Grey(Mt / 2, y), 200) << "the previous card's right end at the left edge";
  EXPECT_GT(Grey(480 - Mt / 2, y), 200) << "the next card's left end at the right edge";
  EXPECT_NEAR(128, Grey(Mt + 3, y), 2);
  EXPECT_NEAR(128, Grey(480 - Mt - 3, y), 2);
  // A drag moves the row; the first item has no previous neighbour.
  Begin();
  ASSERT_TRUE(panel->DrawStepByStep(items, 0, 0, false));
  Finish(nullptr);
  EXPECT_NEAR(128, Grey(Mt / 2, y), 2) << "nothing before the first card";
  EXPECT_GT(Grey(480 - Mt / 2, y), 200);
  Begin();
  ASSERT_TRUE(panel->DrawStepByStep(items, 2, 0, false));
  Finish(nullptr);
  EXPECT_NEAR(128, Grey(480 - Mt / 2, y), 2) << "nothing after the last card";
  Begin();
  ASSERT_TRUE(panel->DrawStepByStep(items, 1, 40, false));
  Finish(nullptr);
  EXPECT_GT(Grey(Mt + 30, y), 200) << "the previous card dragged right";
  EXPECT_FALSE(panel->DrawStepByStep(items, 3, 0, false));
  EXPECT_FALSE(panel->DrawStepByStep(items, -1, 0, false));
  // A short card is 24 mm wide.
  std::vector<TStepItem> one(1);
  one[0].icon = int32(kTurnIcon);
  one[0].text = tq7PWString("Go");
  Begin();
  ASSERT_TRUE(panel->DrawStepByStep(one, 0, 0, false));
  Finish(nullptr);
  EXPECT_GE(panel->GetPanelWidth(), int32(renderer->GetPixelsPerMm() * 24));
}


TEST_F(GuidancePanelTest, RouteStripOfThreeAlternatives) {
  ASSERT_NO_FATAL_FAILURE(Display(480, 800));
  wayline_test::UnitTextSource source;
  // In comparison mode the active route keeps absolute values; one 90 s
  // slower and 1,200 m longer shows +2 minutes and +1.2.
  const TRouteStripTexts active = RouteStripTexts(&source, 1800, 12000, 0, true, true, 0, 0);
  TRouteStripTexts slower = RouteStripTexts(&source, 1890, 13200, 4, true, false, 90, 1200);
  TRouteStripTexts faster = RouteStripTexts(&source, 1500, 11000, 12, true, false, -300, -1000);
  EXPECT_STREQ("+2", tq7PAString(slower.timeValue).GetString());
  EXPECT_STREQ("+1.2", tq7PAString(slower.distanceValue).GetString());
  EXPECT_STREQ("-5", tq7PAString(faster.timeValue).GetString());
  EXPECT_EQ('-', tq7PAString(faster.distanceValue).GetString()[0]);
  EXPECT_NE('+', tq7PAString(active.distanceValue).GetString()[0]);
  EXPECT_EQ(2, RoundedMinutes(90));
  EXPECT_EQ(1, RoundedMinutes(89));
  EXPECT_EQ(2, RoundedMinutes(-90));
  // Outside its layout the strip has no size; both marks widen it by 2 (sm + M).
  int32 w0 = 1, h0 = 1, w2 = 0, h2 = 0;
  panel->GetRouteDescriptionSize(slower, w0, h0);
  EXPECT_EQ(0, w0);
  EXPECT_EQ(0, h0);
  panel->SetLayout(CNavGuidancePanel::eLTRouteDescription, 1);
  panel->GetRouteDescriptionSize(slower, w0, h0);
  slower.mark1 = slower.mark2 = true;
  panel->GetRouteDescriptionSize(slower, w2, h2);
  const int32 M = panel->GetMargin(), h = h0, sm = NavLayoutMetrics::RoundHalfAway(h * 0.8 * 0.5);
  EXPECT_EQ(h0, h2);
  EXPECT_EQ(w0 + 2 * (sm + M), w2);
  EXPECT_EQ(NavLayoutMetrics::RoundHalfAway(4.8 * renderer->GetPixelsPerMm()), h) << "one row of the size table";

  // The host places the three strips on plates of its own.
  Begin();
  const TRouteStripTexts strips[3] = {active, slower, faster};
  for (int i = 0; i < 3; ++i) {
    int32 w = 0, hh = 0;
    panel->GetRouteDescriptionSize(strips[i], w, hh);
    const int32 x = (480 - w) / 2, y = 200 + i * (hh + 20);
    drawer->DrawPanel(recti(x - 8, y, x + w + 8, y + hh), nullptr, NavPanel::kCornerSize, 9, 0xFFFFFFFFu, 0xFFFFFFFFu);
    panel->DrawRouteDescription(strips[i], x, y, false);
    rects[i][0] = panel->GetElement(9), rects[i][1] = panel->GetElement(10), rects[i][2] = panel->GetElement(16);
    rects[i][3] = panel->GetElement(17);
  }
  Finish("route_strip.png");
  const uint32 traffic[3] = {20111, 20113, 20112};
  for (int i = 0; i < 3; ++i) {
    EXPECT_GT(Count(rects[i][0], true, 100), 30) << "time of route " << i;
    EXPECT_GT(Count(rects[i][1], true, 100), 30) << "distance of route " << i;
    const recti& t = rects[i][2];
    const uint32 want = TestScene::IconColor(traffic[i]) & 0xFFFFFF, got = Px(t.right - 3, (t.top + t.bottom) / 2 + 2);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(int(want >> (8 * k) & 0xFF), int(got >> (8 * k) & 0xFF), 6) << "traffic symbol " << i << std::hex << " " << got;
  }
  const recti& mark = rects[1][3];
  ASSERT_LT(mark.left, mark.right);
  const uint32 want = TestScene::IconColor(22169) & 0xFFFFFF, got = Px(mark.right - M - 3, (mark.top + mark.bottom) / 2 + 2);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(int(want >> (8 * k) & 0xFF), int(got >> (8 * k) & 0xFF), 6) << "mark" << std::hex << " " << got;
}

}  // namespace
