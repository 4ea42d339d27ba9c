// Distance, duration and scale-bar texts in the three unit systems, with
// fixed unit words, and the scene's own forwarding (a registered
// navigation-instructions renderer formats distances itself).
#include <string>

#include "Engine/Managers/SceneTexts.h"
#include "engine_fixture.h"
#include "support/recording_nav_instructions_renderer.h"
#include "support/unit_words.h"
#include "support/hectometre_instructions_renderer.h"

namespace engine_test {
namespace {

using wayline_test::UnitWords;

// Each UTF-16 unit is cut down to one char, so the result is faithful only for ASCII texts, which
// all the expected strings here are.
std::string Narrow(const tq7PWString& s) {
  std::string out;
  for (const wchar* p = s.GetString(); *p; ++p) out += char(*p);
  return out;
}

// Only the forwarding test calls MakeEngine; the others call the scene_texts functions directly
// with this fixture's words.
class SceneTextsTest : public EngineTest {
 protected:
  std::string Distance(uint32 metres, int32 units) {
    // The old content shows that the formatter replaces the string: 2 m in system 1 must come back
    // empty, not as "old".
    tq7PWString out(u"old");
    scene_texts::FormatDistance(words, nullptr, out, metres, units);
    return Narrow(out);
  }
  UnitWords words;
};

// Metric switches to km at 1000 m. Yard steps are not plain nearest-ten rounding: 50 m is 54.7 yd
// and gives 60, 100 m is 109.4 yd and gives 100. Feet change to miles between 297 m (974 ft) and
// 298 m (978 ft, 0.185 mi, shown as 0.19).
TEST_F(SceneTextsTest, DistancesInEachUnitSystem) {
  struct Case {
    uint32 metres;
    int32 units;
    const char* text;
  } cases[] = {
      {0, 0, "0 m"},          {999, 0, "999 m"},       {1000, 0, "1.00 km"},   {12340, 0, "12.34 km"},
      {2, 1, ""},             {9, 1, "10 yd"},         {3, 1, "5 yd"},         {50, 1, "60 yd"},
      {890, 1, "950 yd"},     {891, 1, "950 yd"},      {100, 1, "100 yd"},     {900, 1, "0.6 mi"},
      {2000000, 1, "1243 mi"}, {297, 2, "974 ft"},     {298, 2, "0.19 mi"},    {10, 2, "33 ft"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, Distance(c.metres, c.units)) << c.metres << " m, system " << c.units;
}

// From one hour on the seconds are dropped, not rounded: 7322 s is 2 h 2 min 2 s. Zero seconds
// empties the text.
TEST_F(SceneTextsTest, Durations) {
  struct Case {
    uint32 seconds;
    const char* text;
  } cases[] = {
      {0, ""}, {1, "0 min 1 s"}, {3599, "59 min 59 s"}, {3600, "1 h 0 min"}, {7322, "2 h 2 min"},
  };
  for (const Case& c : cases) {
    tq7PWString out(u"old");
    scene_texts::FormatDuration(words, out, c.seconds);
    EXPECT_EQ(c.text, Narrow(out)) << c.seconds;
  }
}

// The rounding step grows with the value: 100 for 9999, 1,000 for 25499, 10,000 for 255001. An
// exact half goes down (150 gives 100), and 9999 becomes 10000 without a comma.
TEST_F(SceneTextsTest, RatioNumbersKeepTwoFigures) {
  struct Case {
    int32 r;
    const char* text;
  } cases[] = {
      {150, "100"},           {151, "200"},           {9999, "10000"},         {25499, "25,000"},
      {25501, "26,000"},      {250000, "250,000"},    {255001, "260,000"},     {2500000, "2,500,000"},
      {25000000, "25,000,000"}, {250000000, "250,000,000"},
  };
  for (const Case& c : cases) {
    tq7PAString out;
    scene_texts::AppendRatioNumber(out, c.r);
    EXPECT_STREQ(c.text, out.GetString()) << c.r;
  }
}

// At 254 dpi a screen metre is 10,000 pixels; the longest bar of P pixels
// covers P * u / 10,000 ground metres for u map units per pixel.
TEST_F(SceneTextsTest, ScaleBarValueLengthAndRatio) {
  struct Case {
    double unitsPerPixel;
    int32 units;
    int32 maxPixels;
    double density;
    bool noRatio;
    const char* text;
    int barPixels;
  } cases[] = {
      {73000, 0, 100, 1.0, false, "700 m  (1 : 73,000)", 96},
      {40, 0, 100, 1.0, true, "40 cm", 100},
      {2000000, 0, 100, 1.0, true, "20 km", 100},
      {2000, 1, 100, 1.0, true, "20 yd", 91},
      {2000, 2, 100, 1.0, true, "60 ft", 91},
      {2000000, 2, 100, 1.0, true, "10 mi", 80},
      {73000, 0, 100, 1.6, false, "700 m  (1 : 110,000)", 96},
      {73000, 0, 100, 2.0, false, "700 m  (1 : 150,000)", 96},
      // a bar longer than a byte is held at 255 pixels
      {30000, 0, 400, 1.0, true, "1 km", 255},
  };
  for (const Case& c : cases) {
    // The text is appended after the prefix, unlike the distance text, while the bar length
    // overwrites the 7.
    tq7PAString out("scale ");
    uint8 bar = 7;
    EXPECT_TRUE(scene_texts::GetScaleBarText(1.0 / c.unitsPerPixel, c.density, 254, c.units, c.noRatio, out, bar,
                                             c.maxPixels));
    EXPECT_EQ(std::string("scale ") + c.text, out.GetString()) << c.unitsPerPixel << " system " << c.units;
    EXPECT_EQ(c.barPixels, int(bar)) << c.unitsPerPixel << " system " << c.units;
  }
}

// On failure both outputs must keep their starting values, so a caller has to look at the return
// value.
TEST_F(SceneTextsTest, ScaleBarWithoutScaleOrDensityGivesNothing) {
  struct Case {
    double mapScale;
    int32 dpi;
  } cases[] = {{0, 160}, {-1, 160}, {1.0 / 73000, 0}, {1.0 / 73000, -160}};
  for (const Case& c : cases) {
    tq7PAString out("scale");
    uint8 bar = 7;
    EXPECT_FALSE(scene_texts::GetScaleBarText(c.mapScale, 1.0, c.dpi, 0, false, out, bar, 100));
    EXPECT_STREQ("scale", out.GetString());
    EXPECT_EQ(7, int(bar));
  }
}

using WordingRenderer = wayline_test::HectometreInstructionsRenderer;

TEST_F(SceneTextsTest, TheSceneLetsARegisteredInstructionsRendererFormat) {
  ASSERT_TRUE(MakeEngine());
  tq7PWString out;
  WordingRenderer nav;
  scene().SetNavInstructions(&nav);
  scene().FormatDistance(out, 800, 0);
  // The renderer is a local of this test, so it is taken out before it goes out of scope and the
  // scene is left holding its pointer.
  scene().SetNavInstructions(nullptr);
  EXPECT_EQ("8 hm", Narrow(out));
  EXPECT_EQ(8001, nav.asked);
}

}  // namespace
}  // namespace engine_test
