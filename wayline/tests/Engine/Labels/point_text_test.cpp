// Point texts: placed against the collision mask with a margin for new
// labels, faded in over 350 ms and out over 250 ms, kept off the screen
// edge and off repeats of the same name, and set on two balanced lines.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../Platform/platform_fixture.h"
#include "Engine/Managers/LabelMgr.h"
#include "support/recording_renderer.h"
#include "support/label_scene.h"
#include "support/plain_label.h"
#include "support/plain_source.h"
#include "support/fake_clock.h"
#include "support/label_pass_doubles.h"

namespace {

using testing_platform::PlatformTest;
using wayline_test::FakeClock;

class PointTextTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    FakeClock::Install();
    wayline_test::journal::Reset();
    renderer.charWidth = 10;
    renderer.textHeight = 16;
    renderer.textDescent = 4;
    mgr.reset(new CLabelMgr(&pRenderer));
    mgr->SetScreenRect(recti(0, 0, 480, 800));
    Frame();
  }
  void TearDown() override {
    mgr->ClearLabels(false);
    mgr.reset();
    FakeClock::Remove();
    PlatformTest::TearDown();
  }
  // A new frame: frame time, an empty mask and name index.
  void Frame(uint64 afterMs = 0) {
    FakeClock::Advance(afterMs);
    mgr->DrawLabels(false, false);
    renderer.texts.clear();
  }
  bool Draw(const wchar* text, bool shown, int32 x = 200, int32 y = 300) {
    return mgr->DrawPointText(kLayerLOGO, text, x, y, shown, true, false, 255, &fadeOut, &fadeIn, 0);
  }
  uint8 LastAlpha() const { return uint8(renderer.texts.back().color >> 24); }
  void Block(int32 x1, int32 y1, int32 x2, int32 y2) {
    mgr->GetMask().MarkRect(x1, y1, x2, y2);
    mgr->GetMask().SetDirty();
  }

  wayline_test::LabelPassHost host;
  PlainSource source;
  wayline_test::LabelScene scene{&host, &source};
  CRecordingRenderer renderer{&scene};
  IEngineRenderer* pRenderer = &renderer;
  std::unique_ptr<CLabelMgr> mgr;
  int64 fadeOut = -1, fadeIn = -1;
};

TEST_F(PointTextTest, ANewLabelFadesInAndABlockedOneFadesOut) {
  // "Lake" at (200, 300): 40 x 20, box (178, 290) .. (220, 310)
  EXPECT_TRUE(Draw(u"Lake", false));
  ASSERT_EQ(1u, renderer.texts.size());
  EXPECT_EQ(0, LastAlpha());
  EXPECT_EQ(mgr->GetFrameTimeMs(), fadeIn);
  EXPECT_EQ(mgr->GetFrameTimeMs() + 350, host.deadline);
  EXPECT_NE(0, mgr->GetMask().TestRect(recti(190, 295, 210, 305)));
  Frame(175);
  EXPECT_TRUE(Draw(u"Lake", true));
  EXPECT_EQ(128, LastAlpha());
  Frame(175);
  EXPECT_TRUE(Draw(u"Lake", true));
  EXPECT_EQ(255, LastAlpha());
  // blocked: drawn fading for 250 ms without marking, then gone
  Frame(16);
  Block(196, 280, 204, 320);
  EXPECT_FALSE(Draw(u"Lake", true));
  EXPECT_EQ(mgr->GetFrameTimeMs(), fadeOut);
  EXPECT_EQ(mgr->GetFrameTimeMs() + 250, host.deadline);
  EXPECT_EQ(255, LastAlpha());
  EXPECT_EQ(0, mgr->GetMask().TestRect(recti(205, 295, 215, 305)));  // not marked
  Frame(125);
  Block(196, 280, 204, 320);
  EXPECT_FALSE(Draw(u"Lake", true));
  EXPECT_EQ(127, LastAlpha());
  Frame(126);
  const size_t texts = renderer.texts.size();
  EXPECT_FALSE(Draw(u"Lake", true));  // free again, but its fade-out ran to its end
  EXPECT_EQ(texts, renderer.texts.size());
  EXPECT_EQ(-1, fadeOut);
}

TEST_F(PointTextTest, EachPassKeepsThePlacedNamesWithTheBoxesTheyMark) {
  // one line: its box grown by a pixel, as marked; two lines: a box a line
  EXPECT_TRUE(Draw(u"Lake", false));
  int64 out2 = -1, in2 = -1;
  EXPECT_TRUE(mgr->DrawPointText(kLayerLOGO, u"Alter Markt Platz Nord", 200, 500, false, true, false, 255, &out2, &in2, 0));
  ASSERT_EQ(3u, mgr->GetPlacedNameCount());
  auto placed = [&](uint32 i) -> const CLabelMgr::TPlacedNameBox& { return mgr->GetPlacedName(i); };
  EXPECT_EQ(u"Lake", std::u16string(placed(0).text.GetString()));
  EXPECT_EQ(recti(177, 289, 221, 311), placed(0).box);
  EXPECT_EQ(u"Alter Markt", std::u16string(placed(1).text.GetString()));
  EXPECT_EQ(u"Platz Nord", std::u16string(placed(2).text.GetString()));
  EXPECT_LE(placed(1).box.bottom, placed(2).box.top + 1);  // one under the other
  for (uint32 i = 0; i < 3; ++i) {
    EXPECT_EQ(0u, placed(i).colour >> 24);  // fading in: drawn transparent
    const recti& r = placed(i).box;
    EXPECT_NE(0, mgr->GetMask().TestRect(recti(r.left + 2, r.top + 2, r.right - 2, r.bottom - 2)));
    EXPECT_EQ(0, mgr->GetMask().TestRect(recti(r.right + 2, r.top + 3, r.right + 10, r.bottom - 3)));
    EXPECT_EQ(0, mgr->GetMask().TestRect(recti(r.left - 10, r.top + 3, r.left - 2, r.bottom - 3)));
  }
  // the next pass begins without them; a name fading out where it is
  // blocked marks nothing and is not kept
  Frame(400);
  EXPECT_EQ(0u, mgr->GetPlacedNameCount());
  EXPECT_TRUE(Draw(u"Lake", true));
  ASSERT_EQ(1u, mgr->GetPlacedNameCount());
  EXPECT_EQ(u"Lake", std::u16string(placed(0).text.GetString()));
  EXPECT_EQ(255u, placed(0).colour >> 24);
  Frame(16);
  Block(196, 280, 204, 320);
  EXPECT_FALSE(Draw(u"Lake", true));
  EXPECT_EQ(0u, mgr->GetPlacedNameCount());
}

TEST_F(PointTextTest, ANewLabelNeedsItsMarginFreeAShownOneOnlyItsBox) {
  Block(224, 280, 228, 320);  // a bar 4 pixels right of the box, inside the 8-pixel margin
  EXPECT_FALSE(Draw(u"Lake", false));
  EXPECT_TRUE(renderer.texts.empty());
  EXPECT_TRUE(Draw(u"Lake", true));
  // with fading off a blocked shown label goes at once
  host.noFading = true;
  Frame();
  Block(196, 280, 204, 320);
  EXPECT_FALSE(Draw(u"Lake", true));
  EXPECT_TRUE(renderer.texts.empty());
  EXPECT_EQ(-1, fadeOut);
}

TEST_F(PointTextTest, TheGrownBoxMustStayOnTheScreen) {
  const recti& s = mgr->GetScreenRect();
  struct Case {
    int32 x;
    bool shown, placed;
  } cases[] = {
      {s.left + 22 + 8, false, true},   // box left at screen left + 8: the margin just fits
      {s.left + 22 + 7, false, false},  // one pixel over the edge
      {s.left + 22, true, true},        // shown: no margin
      {s.left + 21, true, false},
  };
  for (const Case& c : cases) {
    Frame();
    fadeOut = 5;  // a running fade is reset when the label leaves the screen
    fadeIn = -1;
    EXPECT_EQ(c.placed, mgr->DrawPointText(kLayerLOGO, u"Lake", c.x, 300, c.shown, true, false, 255, nullptr, &fadeIn, 0))
        << c.x;
    if (!c.placed) {
      EXPECT_FALSE(mgr->DrawPointText(kLayerLOGO, u"Lake", c.x, 300, c.shown, true, false, 255, &fadeOut, &fadeIn, 0));
      EXPECT_EQ(-1, fadeOut);
    }
  }
}

TEST_F(PointTextTest, TheSameNameIsNotShownTwiceUnlessItWasShownBefore) {
  EXPECT_TRUE(Draw(u"Lake", false, 100, 100));
  fadeIn = -1;
  EXPECT_FALSE(Draw(u"Lake", false, 300, 600));
  fadeIn = -1;
  EXPECT_TRUE(Draw(u"Lake", true, 300, 600));
  EXPECT_TRUE(Draw(u"Pond", false, 300, 400));
}

TEST_F(PointTextTest, WordsAreMergedIntoTwoLinesOfAboutEqualWidth) {
  auto lines = [](TLabelWords& w) {
    std::vector<std::u16string> l;
    for (uint32 i = 0; i < w.Count(); ++i) l.push_back(w.Word(i));
    return l;
  };
  struct Case {
    std::vector<std::u16string> words;
    bool lastAlone;
    std::vector<std::u16string> lines;
  } cases[] = {
      {{u"Alter", u"Markt", u"Platz", u"Nord"}, false, {u"Alter Markt", u"Platz Nord"}},
      {{u"Alter", u"Markt", u"Platz", u"Nord"}, true, {u"Alter Markt Platz", u"Nord"}},
      {{u"Am", u"Hohen", u"Ufer"}, false, {u"Am Hohen", u"Ufer"}},
      {{u"Langer", u"Weg"}, false, {u"Langer", u"Weg"}},  // two words: one per line
  };
  for (const Case& c : cases) {
    TLabelWords w;
    int32 total = 0;
    for (const std::u16string& s : c.words) {
      ASSERT_TRUE(w.Append(s.c_str()));
      total += int32(s.size()) * 10;
    }
    total += int32(c.words.size() - 1) * 10;
    mgr->SplitIntoTwoLines(total, w, int32(c.words.size()), c.lastAlone);
    EXPECT_EQ(c.lines, lines(w));
  }
  // right-to-left words swap their order, left-to-right ones do not
  TLabelWords rtl;
  rtl.Append(u"\u05E8\u05D7\u05D5\u05D1");
  rtl.Append(u"\u05D4\u05E9\u05D5\u05E7");
  EXPECT_TRUE(rtl.ReverseIfRightToLeft());
  EXPECT_EQ(std::u16string(u"\u05D4\u05E9\u05D5\u05E7"), std::u16string(rtl.Word(0)));
  TLabelWords ltr;
  ltr.Append(u"Alter");
  ltr.Append(u"Markt");
  EXPECT_FALSE(ltr.ReverseIfRightToLeft());
}

TEST_F(PointTextTest, ALongNameIsDrawnOnTwoLines) {
  EXPECT_TRUE(Draw(u"Alter Markt Platz Nord", false));
  ASSERT_EQ(2u, renderer.texts.size());
  EXPECT_EQ(u"Alter Markt", renderer.texts[0].text);
  EXPECT_EQ(u"Platz Nord", renderer.texts[1].text);
  EXPECT_EQ(200, renderer.texts[0].pos.x);
  // the second line 2F lower: F = density + (height + descent) / 2 = 11
  EXPECT_EQ(22, renderer.texts[1].pos.y - renderer.texts[0].pos.y);
}

TEST_F(PointTextTest, ThePassDrawsAreaAndWaterNamesAsFadingPointTexts) {
  // an area name at a map-unit anchor, a world water name in world units
  PlainLabel* park = new PlainLabel(5, 100, 200, 0, u"Park");
  PlainLabel* sea = new PlainLabel(kLayerWWAT, 300 << 5, 400 << 5, 0, u"Sea");
  sea->m_bWorldUnits = 1;
  mgr->AddLabel(park);
  mgr->AddLabel(sea);
  auto text = [&](const char16_t* name) -> const CRecordingRenderer::TTextRecord* {
    for (const auto& t : renderer.texts)
      if (t.text == name) return &t;
    return nullptr;
  };
  mgr->DrawLabels(false, true);
  const int64 start = mgr->GetFrameTimeMs();
  for (PlainLabel* l : {park, sea}) {
    EXPECT_EQ(start, l->m_nFadeInStart) << l->m_nLayer;  // the item's own fade time
    EXPECT_NE(0, l->m_nShown) << l->m_nLayer;
  }
  const auto* p = text(u"Park");
  const auto* w = text(u"Sea");
  ASSERT_TRUE(p && w);
  EXPECT_EQ(0u, p->color >> 24);  // fading in
  EXPECT_NEAR(100, p->pos.x, 25);
  EXPECT_NEAR(200, p->pos.y, 25);
  EXPECT_NEAR(300, w->pos.x, 25);  // world units taken down to map units
  EXPECT_NEAR(400, w->pos.y, 25);
  // after the fade-in both are drawn fully opaque
  renderer.texts.clear();
  FakeClock::Advance(400);
  mgr->DrawLabels(false, true);
  p = text(u"Park");
  w = text(u"Sea");
  ASSERT_TRUE(p && w);
  EXPECT_EQ(255u, p->color >> 24);
  EXPECT_EQ(255u, w->color >> 24);
}

}  // namespace

namespace {

// House numbers are drawn along their street's angle, turned by half a
// turn where they would read upside down, without a halo.
TEST_F(PointTextTest, HouseNumbersFollowTheirAngleAndNeverReadUpsideDown) {
  const float kPi = 3.14159265f;
  struct Case {
    float angle, drawn;  // radians
  } cases[] = {{0.3f, 0.3f}, {170 * kPi / 180, -10 * kPi / 180}, {-170 * kPi / 180, 10 * kPi / 180}, {0, 0}};
  int32 x = 60;
  for (const Case& c : cases) {
    renderer.texts.clear();
    fadeOut = fadeIn = -1;
    ASSERT_TRUE(mgr->DrawPointText(kLayerHNRS, u"12", x, 300, true, true, false, 255, &fadeOut, &fadeIn, c.angle));
    ASSERT_EQ(1u, renderer.texts.size()) << c.angle;
    EXPECT_NEAR(std::cos(c.drawn), renderer.texts[0].direction.x, 1e-4) << c.angle;
    EXPECT_NEAR(-std::sin(c.drawn), renderer.texts[0].direction.y, 1e-4) << c.angle;
    EXPECT_EQ(0.f, renderer.texts[0].outlineWidth) << "no halo";
    x += 100;
  }
}

}  // namespace
