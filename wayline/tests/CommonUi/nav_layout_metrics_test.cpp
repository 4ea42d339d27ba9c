// The instruction layer's sizes and rules: the panel size table over
// screens and dpi, the size setting's scales, the fade, touch margins, the
// traffic and battery pictures, the 12-hour clock, icon texture sizes, the
// arrow's steps, the demo panel's fade, the layout scale, the panel pieces
// per style and the bubble background's pieces.
#include <gtest/gtest.h>

#include <string>

#include "Engine/TQ7CommonUi/BackgroundRenderer.h"
#include "Engine/TQ7CommonUi/NavGuidancePanel.h"
#include "Engine/TQ7CommonUi/NavLayoutMetrics.h"
#include "Engine/TQ7CommonUi/NavPanelDrawer.h"

namespace {

using namespace NavLayoutMetrics;

// std::string copies the characters before the temporary tq7PAString dies at the end of the return
// expression, so the result owns its text.
std::string Narrow(const tq7PWString& s) { return std::string(tq7PAString(s).GetString()); }

// The expected sizes follow px / dpi cut to whole inches, times 25.4, then limits that depend on
// the orientation. 1080 px at 400 dpi is 2.7 inches but counts as 2, so 50.8 mm. The same 76.2 mm
// gives 4.8 in landscape and 6.2 in portrait, which is why both orientations need their own rows.
TEST(NavLayoutMetricsTest, PanelSizeFollowsTheWholeInchesOfTheScreenSide) {
  struct Case {
    int32 px, dpi;
    bool landscape;
    float mm;
  } cases[] = {
      {1080, 480, false, 4.8f},  // 2 inches = 50.8 mm
      {1080, 400, false, 4.8f},  // still 2 whole inches
      {480, 240, false, 4.8f},   // 50.8 mm
      {800, 240, true, 4.8f},    // 3 inches = 76.2 mm < 102
      {800, 160, true, 6.2f},    // 5 inches = 127 mm
      {1024, 96, true, 9.0f},    // 10 inches = 254 mm
      {1024, 50, true, 9.0f},    // dpi taken at least 96
      {768, 96, false, 9.0f},    // 8 inches = 203.2 mm
      {480, 160, false, 6.2f},   // 3 inches = 76.2 mm
      {400, 160, false, 4.8f},   // 2 inches
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(c.mm, PanelSizeMm(c.px, c.dpi, c.landscape)) << c.px << " px at " << c.dpi << " dpi";
  // Limits are exclusive: 4 inches in landscape is 101.6 mm (4.8), 5 in portrait 127 mm (7.5).
  EXPECT_FLOAT_EQ(4.8f, PanelSizeMm(400, 100, true));
  EXPECT_FLOAT_EQ(7.5f, PanelSizeMm(500, 100, false));
}

TEST(NavLayoutMetricsTest, ScaleFactorIsClampedAndReportsOnlyChanges) {
  float font = 1.0f, panel = 1.0f;
  // 0.5 is raised to 1.0, which equals the stored factor, so no change is reported.
  EXPECT_FALSE(ApplyScaleFactor(0.5f, font, panel));
  EXPECT_FLOAT_EQ(1.0f, font);
  EXPECT_FLOAT_EQ(1.0f, panel);
  EXPECT_TRUE(ApplyScaleFactor(3.0f, font, panel));
  EXPECT_FLOAT_EQ(1.75f, font);
  EXPECT_FLOAT_EQ(1.375f, panel);
  // The request is compared after clamping: 3.0 becomes 1.75 again, which is already stored.
  EXPECT_FALSE(ApplyScaleFactor(3.0f, font, panel));
  EXPECT_TRUE(ApplyScaleFactor(1.5f, font, panel));
  EXPECT_FLOAT_EQ(1.25f, panel);
}

TEST(NavLayoutMetricsTest, FadeGoesFromHalfToFullOpacity) {
  EXPECT_EQ(128, FadeAlpha(0.0));  // 127.5 rounds up
  // Halfway through the fade the opacity is 0.75, and 0.75 * 255 = 191.25 rounds down.
  EXPECT_EQ(191, FadeAlpha(0.5));
  EXPECT_EQ(255, FadeAlpha(1.0));
  EXPECT_EQ(255, FadeAlpha(7.0));
  // Arguments are now, start and duration: (1175 - 1000) / 350 = 0.5. A time before the start
  // stays at 0 and one past the end at 1, as the next two lines check.
  EXPECT_DOUBLE_EQ(0.5, FadeProgress(1175, 1000, 350.0));
  EXPECT_DOUBLE_EQ(0.0, FadeProgress(900, 1000, 350.0));
  EXPECT_DOUBLE_EQ(1.0, FadeProgress(4000, 1000, 2000.0));
}

// Holds the arrays that the hit-test input refers to. Changing rects or handler after SetUp
// therefore changes what HitTest sees, and the tests rely on this when they clear a handler later.
class HitTestTest : public testing::Test {
 protected:
  void SetUp() override {
    // The array has no initial values, so it must be cleared before Set marks the four elements
    // under test; the other elements then have no handler.
    for (auto& h : handler) h = false;
    in.rects = rects;
    in.hasHandler = handler;
    in.layout = 0;
    // This is the M of the margins below: 2M is 8 px, 4M is 16 px and 5M is 20 px.
    in.margin = 4;
    Set(9, recti(300, 700, 460, 760));
    Set(10, recti(20, 700, 160, 760));
    Set(2, recti(20, 20, 100, 80));
    Set(19, recti(200, 300, 240, 340));
  }
  void Set(int e, const recti& r) {
    rects[e] = r;
    handler[e] = true;
  }
  recti rects[kElementCount];
  bool handler[kElementCount];
  THitTestInput in;
};

// Each pair of points lies on both sides of a widened edge. Elements 9 and 10 follow the scale
// setting while element 2 does not. The gap between 10 and 9 runs from 160 to 300, so even two 20
// px margins can't meet and a hit is unambiguous.
TEST_F(HitTestTest, MarginsFollowTheScaleSetting) {
  // No settings store: every element 2M (8 px) wide.
  EXPECT_EQ(9, HitTest(in, 300 - 8, 730));
  // The widened left edge is inclusive: 292 hits and 291 misses.
  EXPECT_EQ(-1, HitTest(in, 300 - 9, 730));
  EXPECT_EQ(2, HitTest(in, 20 - 8, 50));
  EXPECT_EQ(-1, HitTest(in, 20 - 9, 50));
  in.hasSettings = true;
  in.scaleRead = true;
  in.scale = 1.25;  // 5M
  EXPECT_EQ(9, HitTest(in, 300 - 20, 730));
  EXPECT_EQ(-1, HitTest(in, 300 - 21, 730));
  EXPECT_EQ(10, HitTest(in, 160 + 19, 730));  // right < x + widen: exclusive
  EXPECT_EQ(-1, HitTest(in, 160 + 20, 730));
  EXPECT_EQ(-1, HitTest(in, 20 - 9, 50)) << "other elements keep 2M";
  in.scale = 1.5;  // 4M
  EXPECT_EQ(9, HitTest(in, 300 - 16, 730));
  EXPECT_EQ(-1, HitTest(in, 300 - 17, 730));
  in.scaleRead = false;  // unreadable: 4M as well
  EXPECT_EQ(9, HitTest(in, 300 - 16, 730));
  EXPECT_EQ(-1, HitTest(in, 300 - 17, 730));
}

// The steps build on each other: savingBoxWidth, layout, mode and the cleared handler keep their
// values until they are set again.
TEST_F(HitTestTest, BetterRouteBoxLayoutsAndModes) {
  EXPECT_EQ(9, HitTest(in, 298, 730)) << "no better-route box";
  // The box is tried ahead of element 9, since it wins at 298, which lies in that element's
  // margin. Its right end is exclusive at 300 + 40 = 340, where element 9 takes over.
  in.savingBoxWidth = 40;
  EXPECT_EQ(kBetterRouteBox, HitTest(in, 298, 730));
  EXPECT_EQ(kBetterRouteBox, HitTest(in, 339, 730));
  EXPECT_EQ(9, HitTest(in, 340, 730));
  in.layout = 2;
  EXPECT_EQ(-1, HitTest(in, 340, 730)) << "route description";
  in.layout = -1;
  EXPECT_EQ(-1, HitTest(in, 340, 730));
  in.layout = 1;
  EXPECT_EQ(2, HitTest(in, 50, 50));
  in.mode = 1;  // only 19, 20, 23
  EXPECT_EQ(-1, HitTest(in, 50, 50));
  EXPECT_EQ(19, HitTest(in, 210, 310));
  in.mode = 2;  // only up to 14
  EXPECT_EQ(-1, HitTest(in, 210, 310));
  EXPECT_EQ(2, HitTest(in, 50, 50));
  handler[2] = false;
  EXPECT_EQ(-1, HitTest(in, 50, 50)) << "no handler";
  // Mode is still 2 and handler[2] still false here, so this hit shows that the flag overrides the
  // handler check.
  in.secondServiceInAR = true;
  EXPECT_EQ(2, HitTest(in, 50, 50)) << "the second service in AR tries every element";
  EXPECT_EQ(-1, HitTest(THitTestInput(), 50, 50));
}

// The alpha sits in the top byte of the colour: 0x80 gives 0x80000000 for text, and 0x40 gives
// 0x407D7D7D for units.
TEST(NavLayoutMetricsTest, ColoursOfPanelTrafficAndUnits) {
  EXPECT_EQ(0xE8FFFFFFu, PanelBackground(false));
  EXPECT_EQ(0xE8000000u, PanelBackground(true));
  EXPECT_EQ(0x80000000u, TextColour(false, 0x80));
  EXPECT_EQ(0xFFFFFFFFu, TextColour(true, 0xFF));
  EXPECT_EQ(0xFFAFAFAFu, UnitColour(false, false, 255));
  EXPECT_EQ(0x407D7D7Du, UnitColour(true, false, 0x40));
  EXPECT_EQ(0xFF7D7D7Du, UnitColour(false, true, 255));
  EXPECT_EQ(0xFF2D2D2Du, UnitColour(true, true, 255));
  // The values sit on the edges of the delay bands: 0 has its own colour, 1 to 9 share one, and 10
  // starts the next.
  EXPECT_EQ(0xFF00AF32u, TrafficDelayColour(0, true));
  EXPECT_EQ(0xFF1F95F7u, TrafficDelayColour(1, true));
  EXPECT_EQ(0xFF1F95F7u, TrafficDelayColour(9, true));
  EXPECT_EQ(0xFF0000FFu, TrafficDelayColour(10, true));
  // With the second argument false, a delay of 12 doesn't get the colour that 10 gets above.
  EXPECT_EQ(0xFF00B837u, TrafficDelayColour(12, false));
}

// The icons fit a charge rounded to tens, (percent + 5) / 10: 94 gives step 9, 95 gives 10 and 104
// still gives 10, while 105 gives 11 and has no icon.
TEST(NavLayoutMetricsTest, BatteryIconsAndTwelveHourClock) {
  EXPECT_EQ(6039, BatteryIcon(95));
  EXPECT_EQ(6050, BatteryIcon(94));
  EXPECT_EQ(6038, BatteryIcon(0));
  EXPECT_EQ(6038, BatteryIcon(4));
  EXPECT_EQ(6043, BatteryIcon(5));
  EXPECT_EQ(6039, BatteryIcon(104));
  EXPECT_EQ(-1, BatteryIcon(105));
  // A negative charge needs its own check, because (-1 + 5) / 10 is 0 and would pass for an empty
  // battery.
  EXPECT_EQ(-1, BatteryIcon(-1));
  // Noon keeps its 12, while midnight is written as 0 and not 12. Minutes have two digits and
  // hours no leading zero.
  struct Case {
    int h, m;
    const char *value, *unit;
  } cases[] = {{12, 5, "12:05", "PM"}, {0, 30, "0:30", "AM"}, {23, 59, "11:59", "PM"}, {11, 0, "11:00", "AM"}};
  for (const Case& c : cases) {
    tq7PWString v, u;
    FormatClock12(c.h, c.m, v, u);
    // The std::string operand makes this a comparison of the text and not of pointers.
    EXPECT_EQ(c.value, Narrow(v));
    EXPECT_EQ(c.unit, Narrow(u));
  }
}

TEST(NavLayoutMetricsTest, ElementIconsTexturesAndArrowSteps) {
  struct Side {
    int32 in, out;
  } sides[] = {{100, 128}, {89, 64}, {90, 128}, {64, 64}, {0, 16}, {16, 16}, {22, 16}, {23, 32}, {1, 1}};
  for (const Side& s : sides) EXPECT_EQ(s.out, IconTextureSide(s.in)) << s.in;
  for (int32 id : {25, 42, 45, 46}) EXPECT_EQ(255, ElementIconAlpha(id)) << id;
  for (int32 id : {0, 6, 24, 26, 47}) EXPECT_EQ(228, ElementIconAlpha(id)) << id;
  const int32 darkened[] = {9, 11, 12, 16, 18, 21, 22, 27, 29, 31, 34, 35};
  // The loop runs one id past each end of 0 to 46, so an id wrongly added to or dropped from the
  // darkened set within that range fails here.
  for (int32 id = -1; id < 48; ++id) {
    bool expected = false;
    for (int32 d : darkened) expected |= d == id;
    EXPECT_EQ(expected, IsDarkenedElementId(id)) << id;
  }
  // Angles go to multiples of 5, with halves away from zero on both sides: 2.5 gives 5 and -2.5
  // gives -5.
  EXPECT_EQ(5, RoundArrowAngle(2.5));
  EXPECT_EQ(0, RoundArrowAngle(2.49));
  EXPECT_EQ(-5, RoundArrowAngle(-2.5));
  EXPECT_EQ(180, RoundArrowAngle(178.0));
  EXPECT_EQ(-90, RoundArrowAngle(-91.0));
}

// The arguments are the milliseconds since the switch and the current alpha. The rise is 255 * t /
// 2500, so 1000 gives 102. It starts at 1 and not 0, and stops at 254.
TEST(NavLayoutMetricsTest, DemoPanelFadesInAndOutThenHolds) {
  EXPECT_EQ(1, DemoPanelAlpha(0, 0));
  EXPECT_EQ(102, DemoPanelAlpha(1000, 0));
  EXPECT_EQ(254, DemoPanelAlpha(2499, 0));
  EXPECT_EQ(254, DemoPanelAlpha(2500, 254));
  EXPECT_EQ(0, DemoPanelAlpha(4999, 254));
  // From 5000 ms on the current alpha is handed back, whatever it is.
  EXPECT_EQ(0, DemoPanelAlpha(5000, 0)) << "unchanged";
  EXPECT_EQ(77, DemoPanelAlpha(5000, 77));
  EXPECT_EQ(255, DemoPanelAlpha(3000, 255)) << "at 255 the fade-out waits for the next switch";
}

// The scale is the width divided by the base that is returned: 1080 / 480 = 2.25 and 1920 / 800 =
// 2.4. For 1024 x 768 the base lies between 480 and 800, and 1024 / 699 is about 1.465.
TEST(NavLayoutMetricsTest, LayoutScaleOfTheScreens) {
  int32 base = 0;
  EXPECT_DOUBLE_EQ(1.0, LayoutScale(480, 800, &base));
  EXPECT_EQ(480, base);
  EXPECT_DOUBLE_EQ(1.0, LayoutScale(800, 480, &base));
  EXPECT_EQ(800, base);
  EXPECT_NEAR(1.465, LayoutScale(1024, 768, &base), 0.001);
  EXPECT_EQ(699, base);
  EXPECT_DOUBLE_EQ(2.25, LayoutScale(1080, 1920, &base));
  EXPECT_DOUBLE_EQ(2.4, LayoutScale(1920, 1, &base)) << "a height below 2 counts as 1";
}

// The expected masks give the piece numbers: corners 0 top left, 1 top right, 2 bottom left, 3
// bottom right; edges 4 top, 5 bottom, 6 left, 7 right; 8 is the centre. Style 1 widens left and
// top by 14, to 86 and 186, and drops every piece touching those sides: 0, 1, 2, 4 and 6.
TEST(NavPanelPiecesTest, EachStyleWidensItsSidesAndLeavesTheirPiecesOut) {
  const recti r(100, 200, 300, 260);
  struct Case {
    int32 style;
    recti outer;  // the widened rectangle
    uint16 pieces;
  } cases[] = {
      {0, recti(100, 200, 300, 260), 0x1FF},
      {1, recti(86, 186, 300, 260), 1 << 3 | 1 << 5 | 1 << 7 | 1 << 8},
      {2, recti(100, 186, 300, 260), 1 << 2 | 1 << 3 | 1 << 5 | 1 << 6 | 1 << 7 | 1 << 8},
      {3, recti(100, 186, 314, 260), 1 << 2 | 1 << 5 | 1 << 6 | 1 << 8},
      {4, recti(86, 200, 300, 260), 1 << 1 | 1 << 3 | 1 << 4 | 1 << 5 | 1 << 7 | 1 << 8},
      {5, recti(100, 200, 314, 260), 1 << 0 | 1 << 2 | 1 << 4 | 1 << 5 | 1 << 6 | 1 << 8},
      {6, recti(86, 200, 300, 274), 1 << 1 | 1 << 4 | 1 << 7 | 1 << 8},
      {7, recti(100, 200, 300, 274), 1 << 0 | 1 << 1 | 1 << 4 | 1 << 6 | 1 << 7 | 1 << 8},
      {8, recti(100, 200, 314, 274), 1 << 0 | 1 << 4 | 1 << 6 | 1 << 8},
  };
  for (const Case& c : cases) {
    // Nine entries are the most a style fills in, as style 0 does.
    NavPanel::TPiece p[9];
    const int32 n = NavPanel::LayoutPieces(r, 14, c.style, p);
    uint16 mask = 0;
    int32 area = 0;
    for (int32 i = 0; i < n; ++i) {
      mask |= uint16(1 << p[i].index);
      area += (p[i].rect.right - p[i].rect.left) * (p[i].rect.bottom - p[i].rect.top);
    }
    EXPECT_EQ(c.pieces, mask) << "style " << c.style;
    // The centre piece lies r inside the widened rectangle.
    for (int32 i = 0; i < n; ++i)
      if (p[i].index == 8) {
        // Widening by 14 and insetting by 14 cancel out, so on a widened side the centre reaches
        // the panel's original edge: 86 + 14 = 100.
        EXPECT_EQ(c.outer.left + 14, p[i].rect.left) << c.style;
        EXPECT_EQ(c.outer.top + 14, p[i].rect.top) << c.style;
        EXPECT_EQ(c.outer.right - 14, p[i].rect.right) << c.style;
        EXPECT_EQ(c.outer.bottom - 14, p[i].rect.bottom) << c.style;
      }
    if (c.style == 0) {
      // An area sum of 12000 with all nine bits set leaves no room for a gap unless pieces overlap
      // by the same amount.
      EXPECT_EQ(200 * 60, area) << "the nine pieces tile the panel";
    }
  }
  NavPanel::TPiece p[9];
  // This has to be an ASSERT: without a piece, the reads of p[0] below would mean nothing.
  ASSERT_EQ(1, NavPanel::LayoutPieces(r, 14, 9, p));
  EXPECT_EQ(8, p[0].index);
  EXPECT_EQ(r.left, p[0].rect.left);
  EXPECT_EQ(r.bottom, p[0].rect.bottom) << "style 9 is the plain rectangle";
  EXPECT_EQ(0, NavPanel::LayoutPieces(r, 14, 10, p));
  EXPECT_EQ(0, NavPanel::LayoutPieces(r, 14, -1, p));
}

TEST(NavPanelPiecesTest, ColourPairsKeepTheirWholeValueInTheKey) {
  EXPECT_NE(NavPanel::TintKey(0xE8FFFFFFu, 0xFF0000FFu), NavPanel::TintKey(0xFF0000FFu, 0xE8FFFFFFu));
  // The second colour fills the upper 32 bits and the first the lower, so swapping a pair gives
  // another key.
  EXPECT_EQ(0xFF0000FFE8FFFFFFull, NavPanel::TintKey(0xE8FFFFFFu, 0xFF0000FFu));
}

using Row = BackgroundRenderer::TRow;

// A row counts only when present is set; a bubble whose first row is left at its defaults gets no
// pieces at all.
Row Plain() {
  Row r;
  r.present = true;
  return r;
}

TEST(BubbleBackgroundTest, PieceSizesFollowTheLayoutScale) {
  const auto a = BackgroundRenderer::Sizes(1.0), b = BackgroundRenderer::Sizes(1.5);
  EXPECT_EQ(6, a.cap);
  EXPECT_EQ(20, a.tailW);
  EXPECT_EQ(17, a.tailH);
  EXPECT_EQ(9, b.cap);
  EXPECT_EQ(30, b.tailW);
  EXPECT_EQ(26, b.tailH) << "25.5 rounds up";
}

// The 90 px height is split into three rows of 30, each with a left, middle and right piece in
// that order; the tail and its base line come last, at 9 and 10. Selections 3 and -1 match no row
// and give the plain icons.
TEST(BubbleBackgroundTest, ThreeRowsAskWholeHeightTexturesAndTheSelectionPicksPieces) {
  const recti R(100, 300, 300, 390);
  const std::vector<Row> rows = {Plain(), Plain(), Plain()};
  for (int32 sel : {3, -1, 2}) {
    const auto pieces = BackgroundRenderer::BubblePieces(R, recti(), rows, sel, 200, false, 1.0);
    // The fixed indices below are valid only with this count, so a wrong size must end the test.
    ASSERT_EQ(3u * 3u + 2u, pieces.size()) << sel;
    for (int32 i = 0; i < 3; ++i) {
      const auto& left = pieces[size_t(3 * i)];
      EXPECT_EQ(300 + 30 * i, left.rect.top);
      EXPECT_EQ(30, left.rect.bottom - left.rect.top);
      for (int32 k = 0; k < 3; ++k) EXPECT_EQ(90, pieces[size_t(3 * i + k)].texH) << "row " << i;
    }
    const bool last = sel == 2;
    EXPECT_EQ(last ? 22207 : 22199, pieces[6].icon);
    EXPECT_EQ(last ? 22208 : 22200, pieces[7].icon);
    EXPECT_EQ(last ? 22209 : 22201, pieces[8].icon);
    EXPECT_EQ(22239, pieces[0].icon);
    EXPECT_EQ(22198, pieces[1].icon);
    EXPECT_EQ(22203, pieces[2].icon);
    // The tail hangs from the last row and so takes the highlighted icons when that row is
    // selected.
    EXPECT_EQ(last ? 22211 : 22204, pieces[9].icon);
    EXPECT_EQ(last ? 22243 : 22228, pieces[10].icon);
    // The tail is centred on x = 200 with width 20, and ends 17 px below the bubble: 390 + 17 =
    // 407.
    EXPECT_EQ(recti(190, 389, 210, 407), pieces[9].rect) << "the tail overlaps the bottom by one pixel";
    EXPECT_EQ(recti(190, 387, 210, 389), pieces[10].rect);
    EXPECT_EQ(6, pieces[1].rect.left - R.left);
    EXPECT_EQ(R.right, pieces[2].rect.right);
  }
  EXPECT_EQ(9u, BackgroundRenderer::BubblePieces(R, recti(), rows, 0, 200, true, 1.0).size()) << "no tail";
  EXPECT_TRUE(BackgroundRenderer::BubblePieces(R, recti(), {}, 0, 200, false, 1.0).empty());
  EXPECT_TRUE(BackgroundRenderer::BubblePieces(R, recti(), {Row(), Plain()}, 0, 200, false, 1.0).empty());
}

// The order is left cap, segment, middle, right cap, tail, base line, highlight. Only the width of
// the second rectangle matters to the result here: the segment runs from 100 + 6 to 146, and the
// middle takes the remaining 148 px.
TEST(BubbleBackgroundTest, OneRowWithIconSegmentRedrawsTheBaseLineHighlighted) {
  Row seg = Plain();
  seg.hasSecondIcon = true;
  seg.mainIcon = 22184;
  const recti R(100, 300, 300, 340);
  const auto pieces = BackgroundRenderer::BubblePieces(R, recti(0, 0, 40, 0), {seg}, 0, 140, false, 1.0);
  ASSERT_EQ(7u, pieces.size());
  EXPECT_EQ(22215, pieces[0].icon);
  EXPECT_EQ(22216, pieces[1].icon);
  EXPECT_EQ(recti(106, 300, 146, 340), pieces[1].rect);
  EXPECT_EQ(40, pieces[1].texH) << "the segment at its own size";
  EXPECT_EQ(22206, pieces[2].icon);
  EXPECT_EQ(200 - 12 - 40, pieces[2].rect.right - pieces[2].rect.left);
  EXPECT_EQ(22212, pieces[3].icon);
  EXPECT_EQ(22211, pieces[4].icon);
  const auto& hl = pieces[6];
  EXPECT_TRUE(hl.tinted);
  EXPECT_EQ(0xFFFF7B03u, hl.colour);
  // The left end is the tail's, 140 - 10 = 130, and the right end is cut at the segment's 146
  // instead of running to the tail's 150.
  EXPECT_EQ(recti(130, 337, 146, 340), hl.rect) << "up to the segment's end, one pixel taller";
  // A segment icon that is not one of the four kinds, or two rows: no highlight.
  Row other = seg;
  other.mainIcon = 5;
  EXPECT_EQ(3u + 2u, BackgroundRenderer::BubblePieces(R, recti(0, 0, 40, 0), {other}, 0, 140, false, 1.0).size());
  // Two rows keep their segment pieces, four per row; only the highlight is gone.
  EXPECT_EQ(2u * 4u + 2u, BackgroundRenderer::BubblePieces(R, recti(0, 0, 40, 0), {seg, seg}, 0, 140, false, 1.0).size());
}

// Distances are measured back from the destination, so an item lies at remaining distance minus
// eventDistance: 6000 - 5000 = 1000. Once that turns negative the length is added, as in -300 +
// 800 = 500.
TEST(TrafficItemsTest, AheadInsideAndReached) {
  TStepItem turn, jam;
  jam.kind = 2;
  jam.eventDistance = 5000;  // 5 km before the destination
  jam.eventLength = 800;
  const std::vector<TStepItem> items = {turn, jam};
  EXPECT_DOUBLE_EQ(1000, TrafficEventDistance(6000, jam));
  EXPECT_DOUBLE_EQ(500, TrafficEventDistance(4700, jam)) << "inside the jam: its length counts";
  EXPECT_TRUE(IsAnyTrafficItemAhead(&items, 6000));
  EXPECT_TRUE(IsAnyTrafficItemAhead(&items, 4300)) << "d = -700, d + l = 100";
  EXPECT_FALSE(IsAnyTrafficItemAhead(&items, 4100)) << "past its end";
  EXPECT_FALSE(IsAnyTrafficItemAhead(nullptr, 6000));
  const std::vector<TStepItem> turns = {turn};
  EXPECT_FALSE(IsAnyTrafficItemAhead(&turns, 6000));
  // A missing list counts as reached, although it has nothing ahead.
  EXPECT_TRUE(IsTrafficItemReached(nullptr, 0, 6000)) << "without a list";
  // 1.5 is cut to 1, which isn't below 1, while 0.9 in the next check is cut to 0.
  EXPECT_FALSE(IsTrafficItemReached(&items, 1, 5001.5));
  EXPECT_TRUE(IsTrafficItemReached(&items, 1, 5000.9)) << "(int)(r - d) below 1, no length";
  // Reached leaves the length out, so a jam being driven through can be both reached and still
  // ahead.
  EXPECT_TRUE(IsTrafficItemReached(&items, 1, 4000));
  EXPECT_FALSE(IsTrafficItemReached(&items, 0, 4000)) << "an instruction";
  // Indices equal to the size or negative are answered with false.
  EXPECT_FALSE(IsTrafficItemReached(&items, 2, 4000));
  EXPECT_FALSE(IsTrafficItemReached(&items, -1, 4000));
}

}  // namespace
