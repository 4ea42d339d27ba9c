// The label manager's small operations: label layers of map objects, texts
// fitted into a width (measured with the glyph renderer over DejaVu, right-
// to-left texts through the bidi parser), removal of label kinds, queries.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "../../Platform/platform_fixture.h"
#include "Engine/Managers/LabelMgr.h"
#include "support/recording_renderer.h"
#include "support/label_scene.h"
#include "support/dejavu_measure.h"
#include "support/plain_label.h"
#include "support/plain_source.h"
#include "support/label_ext_recorder.h"
#include "support/dejavu_width_renderer.h"

namespace {

using testing_platform::PlatformTest;

using DejaVuRenderer = wayline_test::DejaVuWidthRenderer;

// Checks the manager's text fitting, label removal and screen tests with real glyph widths. The
// manager measures through the same renderer that Width() asks, so expected and returned widths
// can be compared exactly instead of being written as pixel numbers that depend on the font.
class LabelFitTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    struct stat st;
    // A missing font skips the test instead of failing it. GTEST_SKIP returns from SetUp before
    // the manager is made, but TearDown still runs, hence its test of mgr.
    if (::stat(testing_graphics::TestFonts::kRegular, &st) != 0) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    measure.Load();
    ASSERT_TRUE(measure.ok);
    renderer.fonts = &measure;
    // The manager gets the address of the pointer pRenderer, not the renderer itself, so pRenderer
    // has to outlive it.
    mgr.reset(new CLabelMgr(&pRenderer));
    mgr->SetScreenRect(recti(0, 0, 480, 800));
  }
  void TearDown() override {
    if (mgr) mgr->ClearLabels(false);
    mgr.reset();
    PlatformTest::TearDown();
  }
  int32 Width(const std::u16string& s) { return renderer.GetTextWidth(s.c_str(), int32(s.size()), nullptr, 0); }

  DejaVuMeasure measure;
  PlainSource source;
  wayline_test::LabelScene scene{nullptr, &source};
  DejaVuRenderer renderer{&scene};
  IEngineRenderer* pRenderer = &renderer;
  std::unique_ptr<CLabelMgr> mgr;
};

// Rows are kind, class, road-number switch and expected layer. A combination without a layer gives
// 0, as class -1 does. For kind 0 the switch leads to the road number layers: class 1 gives 58,
// class 3 gives 60 and class 7 gives 61.
TEST(LabelLayerTest, MapObjectsGetTheirLayers) {
  struct Case {
    int32 kind, cls;
    bool roadNumber;
    int32 layer;
  } cases[] = {
      {0, 0, false, 47},  {0, 8, false, 36},  {0, 11, false, 50}, {0, 12, false, 0},  {0, -1, false, 0},
      {0, 1, true, 58},   {0, 3, true, 60},   {0, 7, true, 61},   {3, 2, false, 9},   {3, 6, false, 9},
      {3, 8, false, 5},   {3, 13, false, 34}, {3, 14, false, 34}, {3, 15, false, 0},  {4, 4, false, 71},
      {4, 5, false, 0},   {5, 2, false, 53},  {6, 5, false, 98},  {6, 2, false, 92},  {6, 1, false, 0},
      {1, 0, false, 0},   {7, 0, false, 0},
  };
  for (const Case& c : cases) {
    const CLabelMgr::TLayerCode code = CLabelMgr::GetLabelLayer(c.kind, c.cls, c.roadNumber);
    EXPECT_EQ(c.layer, code.layer) << c.kind << " " << c.cls << " " << c.roadNumber;
    EXPECT_EQ(0, code.zero);
  }
}

TEST_F(LabelFitTest, ALeftToRightTextIsCutWithAnEllipsisAtItsEnd) {
  const std::u16string full = u"Hauptstrasse am Markt";
  // Half the full width forces a cut whatever the font's metrics are.
  const int32 max = Width(full) / 2;
  tq7PWString text(full.c_str());
  const int32 w = mgr->FitTextWithEllipsis(text, max, true);
  const std::u16string got(text.GetString());
  // Stops here if the text is too short, since size() - 3 would wrap around below and substr would
  // throw.
  ASSERT_GT(got.size(), 3u);
  EXPECT_EQ(u"...", got.substr(got.size() - 3));
  const std::u16string kept = got.substr(0, got.size() - 3);
  EXPECT_EQ(full.substr(0, kept.size()), kept);
  // The returned width is that of the whole result, dots included, not that of the kept
  // characters.
  EXPECT_EQ(Width(got), w);
  EXPECT_LE(w, max);
  // one character more would not have fitted
  EXPECT_GT(Width(full.substr(0, kept.size() + 1) + u"..."), max);
  // a text that fits, or the whole screen width (negative), is left alone
  tq7PWString small(u"Markt");
  EXPECT_EQ(Width(u"Markt"), mgr->FitTextWithEllipsis(small, -1, false));
  EXPECT_EQ(std::u16string(u"Markt"), std::u16string(small.GetString()));
}

// The string is in reading order, so a right-to-left text shows its first characters at the right.
// With the last argument true the cut is made at the front of the string, leaving three dots
// followed by an unchanged tail of the original.
TEST_F(LabelFitTest, ARightToLeftTextLosesCharactersAtItsFront) {
  const std::u16string full = u"\u05E8\u05D7\u05D5\u05D1 \u05D4\u05E9\u05D5\u05E7 \u05D4\u05D2\u05D3\u05D5\u05DC";
  const int32 whole = Width(full);
  ASSERT_GT(whole, 0);
  tq7PWString text(full.c_str());
  const int32 w = mgr->FitTextWithEllipsis(text, whole / 2, true);
  const std::u16string got(text.GetString());
  ASSERT_GT(got.size(), 3u);
  EXPECT_EQ(u"...", got.substr(0, 3));
  const std::u16string kept = got.substr(3);
  EXPECT_EQ(full.substr(full.size() - kept.size()), kept);
  EXPECT_LE(w, whole / 2);
  // without the right-to-left rule the end is cut instead
  tq7PWString plain(full.c_str());
  mgr->FitTextWithEllipsis(plain, whole / 2, false);
  const std::u16string cut(plain.GetString());
  EXPECT_EQ(u"...", cut.substr(cut.size() - 3));
}

// The limit is the measured width of the fitting part, and the result is the count of characters
// kept. For "Am alten Markt Nordseite" 17 characters fit, and the last break among them lies after
// the space, so 15 are kept. Where no break is found, the 17 would stand as they are, as the 8 do
// for "Marktplatzstrasse".
TEST_F(LabelFitTest, TextsAreCutAfterTheirLastWholeWord) {
  struct Case {
    std::u16string text, fitting;  // the part that must fit
    bool reverse;
    int32 kept;
  } cases[] = {
      {u"Am alten Markt Nordseite", u"Am alten Markt No", false, 15},  // three words and the space
      {u"Marktplatzstrasse", u"Marktpla", false, 8},                 // no break: the count that fits
      {u"Nord,Ost", u"Nord,O", false, 5},                            // after punctuation
      {u"Nord`Ost", u"Nord`O", false, 6},                            // the grave accent is no break
      {u"Ost Nord", u"droN t", true, 5},                             // reversed: "droN tsO"
      {u" Markt", u" Ma", false, 3},                                 // the first character is never a cut
  };
  for (const Case& c : cases) {
    // No text measures -1, so a call that leaves the width unset fails the comparison below.
    int32 width = -1;
    EXPECT_EQ(c.kept, mgr->FitTextAtWordBreak(c.text.c_str(), Width(c.fitting), width, c.reverse))
        << std::string(c.fitting.begin(), c.fitting.end());
    // In reverse the characters are counted from the end of the text: of "Ost Nord" the 5 kept
    // ones are "droN ", and the width belongs to these.
    std::u16string keptText = c.reverse ? std::u16string(c.text.rbegin(), c.text.rend()) : c.text;
    EXPECT_EQ(Width(keptText.substr(0, size_t(c.kept))), width);
  }
}

using Extension = wayline_test::LabelExtRecorder;

TEST_F(LabelFitTest, LabelKindsAreRemovedKeepingTheOrderOfTheRest) {
  int released = 0;
  // This vector owns the recorders, while the labels hold plain pointers to them. The extension
  // labels have to leave the manager before the vector is destroyed at the end of the test.
  std::vector<std::unique_ptr<Extension>> exts;
  const int32 layers[] = {92, 89, 62, 90, 103, 91, 104, 98, 62};
  for (int32 layer : layers) {
    if (layer >= 89 && layer <= 91) {
      exts.emplace_back(new Extension(&released));
      TLabelExt* e = new TLabelExt;
      e->m_nLayer = layer;
      e->m_pExtItem = exts.back().get();
      mgr->AddLabel(e);
    } else {
      mgr->AddLabel(new PlainLabel(layer, 0, 0));
    }
  }
  // Reads the layers anew on each call, in list order, so the comparisons below check the order as
  // well as the content.
  auto remaining = [this] {
    std::vector<int32> l;
    for (const TLabelItemBase* i : mgr->GetLabels()) l.push_back(i->m_nLayer);
    return l;
  };
  mgr->RemoveExtensionLabels();
  EXPECT_EQ(3, released);
  EXPECT_EQ((std::vector<int32>{92, 62, 103, 104, 98, 62}), remaining());
  // Both labels of layer 62 go, although they stand apart in the list.
  mgr->RemoveHouseNumberLabels();
  EXPECT_EQ((std::vector<int32>{92, 103, 104, 98}), remaining());
  mgr->RemoveOverlayLabels();
  EXPECT_EQ((std::vector<int32>{92, 98}), remaining());
}

// With a density factor of 2 the sideways limit of 250 units is 500 pixels, and that distance
// itself is already outside. Upwards 40 units are 80 pixels, and there the limit still counts as
// near.
TEST_F(LabelFitTest, NearTheScreenMeansBesideItByDensityUnits) {
  renderer.densityFactor = 2.0;
  const recti& s = mgr->GetScreenRect();
  struct Case {
    int32 x, y;
    bool near;
  } cases[] = {
      {s.left - 400, s.top + 10, true},    // 200 units to the left
      {s.left - 600, s.top + 10, false},   // 300 units
      {s.right + 499, s.top + 10, true},   // just inside 250 units to the right
      {s.right + 500, s.top + 10, false},
      {s.left + 10, s.top - 80, true},     // 40 units up
      {s.left + 10, s.top - 81, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.near, mgr->IsNearScreen(c.x, c.y)) << c.x << " " << c.y;
}

}  // namespace
