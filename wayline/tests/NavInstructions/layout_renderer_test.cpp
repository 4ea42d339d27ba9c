// The layout renderer's distance and duration texts in the three unit
// systems, with and without the host's separators, and the renderer's
// element table: hit testing, the top panel, drawing and the
// route-description strip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/UILayoutRenderer.h"
#include "Platform/DString.h"
#include "support/ui_layout_host.h"

namespace {

// The temporary tq7PAString lives until the end of this statement, so its characters are copied
// into the std::string before it goes.
std::string Narrow(const tq7PWString& w) { return std::string(tq7PAString(w).GetString()); }

using Host = wayline_test::UILayoutHost;

std::string Distance(Host& h, uint32 metres, bool longRange = false, bool upper = false) {
  tq7PWString v, u;
  FormatDistance(&h, v, u, metres, longRange, upper);
  return Narrow(v) + " " + Narrow(u);
}

std::string Duration(Host& h, uint32 s, bool hours = false, bool minutesOnly = false) {
  tq7PWString v, u;
  FormatDuration(&h, v, u, s, hours, minutesOnly, false);
  return Narrow(v) + " " + Narrow(u);
}

// Each row rounds down in its own unit and never to the nearest. With units 1, 400 m is about 437
// yards and gives 425; with units 2, 100 m is about 328 feet and gives 325. Longer distances in
// both end in the same unit text, #241. The longRange flag keeps the decimal at 20 km but not at
// 100 km.
TEST(LayoutTexts, DistancesAreRoundedDownPerUnitSystem) {
  Host h;
  struct {
    int32 units;
    uint32 metres;
    bool longRange;
    const char* text;
  } cases[] = {
      {0, 999, false, "950 #238"},     {0, 487, false, "475 #238"},    {0, 123, false, "120 #238"},
      {0, 99, false, "95 #238"},       {0, 1000, false, "1.0 #239"},   {0, 1999, false, "1.9 #239"},
      {0, 19999, false, "19.9 #239"},  {0, 20000, false, "20 #239"},   {0, 20000, true, "20.0 #239"},
      {0, 100000, true, "100 #239"},   {1, 100, false, "100 #240"},    {1, 400, false, "425 #240"},
      {1, 402, false, "425 #240"},     {1, 500, false, "0.30 #241"},   {1, 2000, false, "1.2 #241"},
      {1, 40000, false, "24 #241"},    {2, 100, false, "325 #242"},    {2, 200, false, "0.10 #241"},
  };
  for (auto& k : cases) {
    h.units = k.units;
    EXPECT_EQ(k.text, Distance(h, k.metres, k.longRange)) << k.units << " " << k.metres;
  }
  // The assignment inside the call resets the host, because the last row left its units at 2.
  EXPECT_EQ("950 #238", Distance(h = Host(), 999, false, true)) << "upper case of a unit without letters";
  // Both strings start filled, so finding them empty proves that the call without a host clears
  // them.
  tq7PWString v = u"x", u = u"y";
  FormatDistance(nullptr, v, u, 5, false, false);
  EXPECT_TRUE(v.IsEmpty() && u.IsEmpty());
}

TEST(LayoutTexts, TheHostsSeparatorsReplaceThePointAndGroupDigits) {
  Host h;
  h.decimal = ",";
  EXPECT_EQ("1,9 #239", Distance(h, 1999));
  // An empty decimal separator lets the grouping be checked alone. 123456789 m is 123456 whole
  // kilometres, grouped in threes; 100 is too short to be grouped.
  h.decimal.clear();
  h.grouping = "'";
  EXPECT_EQ("123'456 #239", Distance(h, 123456789, true));
  EXPECT_EQ("12'345 #239", Distance(h, 12345678, true));
  EXPECT_EQ("100 #239", Distance(h, 100000, true));
}

TEST(LayoutTexts, DurationsTakeTheirFormatFromTheirLength) {
  Host h;
  // Seconds drop to a multiple of five: 59 gives 55, and 61 gives 01:00. By 660 s the text is
  // hours and minutes, so 3725 s gives 1:02; the hours flag forces that form even for 45 s.
  struct {
    uint32 s;
    bool hours, minutesOnly;
    const char* text;
  } cases[] = {{0, false, false, "0 #290"},      {59, false, false, "55 #680"},   {55, false, false, "55 #680"},
               {61, false, false, "01:00 #679"}, {601, false, false, "10:00 #679"}, {601, false, true, "10 #679"},
               {660, false, false, "0:11 #699"}, {3725, false, false, "1:02 #699"}, {45, true, false, "0:00 #699"}};
  for (auto& k : cases) EXPECT_EQ(k.text, Duration(h, k.s, k.hours, k.minutesOnly)) << k.s;
}

TEST(LayoutRenderer, ElementsAreHitDrawnAndMovedWithinTheirLayout) {
  Host h;
  CUILayoutRenderer r(&h);
  EXPECT_EQ(0, r.GetTopPanelHeight());
  EXPECT_FALSE(r.Draw()) << "no layout and no context";
  // The layout must be set before the rectangles, since setting one discards the elements held.
  r.SetLayout(CUILayoutRenderer::eLTNavigation, 1);
  r.SetElementRect(CUILayoutRenderer::kPanelBackground, 0, 0, 480, 120);
  r.SetElementRect(3, 10, 130, 90, 200);
  r.SetElementRect(CUILayoutRenderer::kMapControl, 0, 0, 480, 800);
  r.SetElementRect(30, 0, 0, 10, 10);  // no such element
  EXPECT_EQ(120, r.GetTopPanelHeight());
  EXPECT_EQ(1, r.HitTest(5, 5));
  EXPECT_EQ(3, r.HitTest(50, 150));
  EXPECT_EQ(CUILayoutRenderer::kMapControl, r.HitTest(200, 500)) << "the control rectangle lies under the rest";
  EXPECT_EQ(-1, r.HitTest(480, 800)) << "right and bottom edges are outside";
  EXPECT_FALSE(r.Draw()) << "no drawing context";
  // The address of a plain int is enough as a drawing context here; it has to stay in scope for
  // the Draw calls below.
  int context = 0;
  r.SetDrawingContext(&context);
  EXPECT_TRUE(r.Draw());
  EXPECT_EQ((std::vector<std::string>{"0:1@0", "0:3@10"}), h.drawn) << "the control rectangle is not drawn";
  h.failing = 1;
  EXPECT_FALSE(r.Draw());
  // The strip is measured and moved only in the route-description layout.
  int32 w = -1, hgt = -1;
  r.GetRouteDescriptionPanelSize(w, hgt);
  EXPECT_EQ(0, w);
  r.MoveRouteDescriptionPanel(5, 5);
  EXPECT_EQ(1, r.HitTest(5, 5)) << "nothing moved";
  r.SetLayout(CUILayoutRenderer::eLTRouteDescription, 1);
  EXPECT_EQ(-1, r.HitTest(5, 5)) << "a new layout starts without elements";
  r.SetElementRect(9, 0, 700, 200, 760);
  r.SetElementRect(10, 200, 700, 400, 780);
  // The size is that of the box around both elements: 0 to 400 across and 700 to 780 down, so 400
  // by 80.
  r.GetRouteDescriptionPanelSize(w, hgt);
  EXPECT_EQ(400, w);
  EXPECT_EQ(80, hgt);
  // The arguments are offsets, not a position: element 9's top left corner goes from (0, 700) to
  // (10, 600), and that corner counts as inside.
  r.MoveRouteDescriptionPanel(10, -100);
  EXPECT_EQ(9, r.HitTest(10, 600));
  EXPECT_EQ(-1, r.HitTest(5, 700));
  r.SetLayout(CUILayoutRenderer::eLTStepByStep, 3);
  EXPECT_EQ(0, r.GetVariant()) << "the step-by-step card has no variants";
}

}  // namespace
