// Area names: scan-line crossings, the anchor where the visible part of an
// area is widest, and names written inside their outline on one to three
// lines, shifted away from taken places and never repeated nearby.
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
#include "support/area_outline_host.h"
#include "support/heap_counter.h"

namespace {

using testing_platform::PlatformTest;
using wayline_test::FakeClock;

typedef std::vector<vec2i> Poly;

tq7std::vector<vec2i> Make(const Poly& p) {
  tq7std::vector<vec2i> v;
  v.assign(p.data(), p.data() + p.size());
  return v;
}
Poly Rect(int32 x1, int32 y1, int32 x2, int32 y2, bool closed = true) {
  Poly p{{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
  if (closed) p.push_back(p[0]);
  return p;
}
std::vector<int32> Crossings(const Poly& p, int32 y) {
  tq7std::vector<vec2i> out;
  ScanLineIntersections(p.data(), int32(p.size()), y, out);
  std::vector<int32> xs;
  for (uint32 i = 0; i < out.size(); ++i) xs.push_back(out[i].x);
  return xs;
}

class AreaLabelTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    FakeClock::Install();
    wayline_test::journal::Reset();
    renderer.charWidth = 10;
    renderer.textHeight = 16;  // grid cell trunc(16 x 1.3) = 20
    mgr.reset(new CLabelMgr(&pRenderer));
    mgr->SetScreenRect(recti(0, 0, 480, 800));
    mgr->DrawLabels(false, false);
    renderer.texts.clear();
  }
  void TearDown() override {
    mgr->ClearLabels(false);
    mgr.reset();
    FakeClock::Remove();
    PlatformTest::TearDown();
  }
  vec2i Anchor(const Poly& p) {
    vec2i out;
    mgr->FindAreaAnchor(out, Make(p), int32(p.size()));
    return out;
  }
  int32 Draw(const wchar* name, const Poly& p) { return mgr->DrawAreaName(name, Make(p)); }
  void Block(int32 x1, int32 y1, int32 x2, int32 y2) {
    mgr->GetMask().MarkRect(x1, y1, x2, y2);
    mgr->GetMask().SetDirty();
  }

  wayline_test::AreaOutlineHost host;
  PlainSource source;
  wayline_test::LabelScene scene{&host, &source};
  CRecordingRenderer renderer{&scene};
  IEngineRenderer* pRenderer = &renderer;
  std::unique_ptr<CLabelMgr> mgr;
};

const vec2i kNone(0x7FFFFFFF, 0x7FFFFFFF);
const int32 kPark = 4;  // "PRK1"

TEST_F(AreaLabelTest, ScanLinesCrossAtHalfPixelsSortedByX) {
  const Poly diamond{{50, 0}, {100, 50}, {50, 100}, {0, 50}, {50, 0}};
  const Poly u{{100, 100}, {150, 100}, {150, 250}, {200, 250}, {200, 100}, {300, 100},
               {300, 300}, {100, 300}, {100, 100}};
  struct Case {
    const Poly* p;
    int32 y;
    std::vector<int32> xs;
  } cases[] = {
      {&diamond, 50, {1, 100}},            // a vertex on the line: each side edge once
      {&diamond, 0, {49, 50}},             // y 0.5: the two edges right below the top vertex
      {&diamond, 100, {}},                 // below the bottom vertex
      {&u, 150, {100, 150, 200, 300}},     // two spans
      {&u, 250, {100, 300}},               // the horizontal edge never crosses
  };
  for (const Case& c : cases) EXPECT_EQ(c.xs, Crossings(*c.p, c.y)) << c.y;
  // an open or too short outline reports and yields nothing
  EXPECT_TRUE(Crossings(Rect(0, 0, 10, 10, false), 5).empty());
  EXPECT_TRUE(Crossings(Poly{{0, 0}, {10, 10}, {0, 0}}, 5).empty());
  EXPECT_EQ(2, log->Count("pgonclip"));
}

TEST_F(AreaLabelTest, TheAnchorLiesInTheWidestSpan) {
  struct Case {
    const char* what;
    Poly p;
    vec2i anchor;
  } cases[] = {
      // lines y = 150, 200, 250; equal spans keep the first line
      {"square", Rect(100, 100, 300, 300), {200, 150}},
      {"open square", Rect(100, 100, 300, 300, false), {200, 150}},
      // U: arms of 50 and 100 on every line, the wider arm wins
      {"U", {{100, 100}, {150, 100}, {150, 290}, {200, 290}, {200, 100}, {300, 100}, {300, 300}, {100, 300}},
       {250, 150}},
      // equal arms: the first span is kept
      {"even U", {{100, 100}, {200, 100}, {200, 290}, {250, 290}, {250, 100}, {350, 100}, {350, 300}, {100, 300}},
       {150, 150}},
      // 50 pixels wide on screen: below the minimum span of 60
      {"sliver", Rect(100, 100, 150, 400), kNone},
      // clamped to the view's right edge: 480 - 400 = 80 wide
      {"at the edge", Rect(400, 100, 700, 300), {440, 150}},
      {"too few points", {{0, 0}, {10, 0}, {0, 0}}, kNone},
  };
  for (const Case& c : cases) {
    const vec2i a = Anchor(c.p);
    EXPECT_EQ(c.anchor.x, a.x) << c.what;
    EXPECT_EQ(c.anchor.y, a.y) << c.what;
  }
  // seen from an angle: one line through the middle
  host.cameraMode = 0;
  const vec2i a = Anchor(Rect(100, 100, 300, 300));
  EXPECT_EQ(200, a.x);
  EXPECT_EQ(200, a.y);
}

TEST_F(AreaLabelTest, TheAnchorIsSearchedOnlyWhenItLeftTheScreen) {
  const Poly lake = Rect(100, 100, 300, 300);
  host.outline = &lake;
  PlainLabel* label = new PlainLabel(kPark, TLabelItemBase::kNoAnchor, TLabelItemBase::kNoAnchor, 0, u"Park");
  mgr->AddLabel(label);
  mgr->DrawLabels(false, true);
  EXPECT_EQ(1u, host.outlineAsks);
  EXPECT_EQ(200, label->m_WorldPos.x);
  EXPECT_EQ(150, label->m_WorldPos.y);
  for (int32 i = 0; i < 3; ++i) mgr->DrawLabels(false, true);
  EXPECT_EQ(1u, host.outlineAsks);
  // the anchor left the screen: searched again, none found, tried next frame
  const Poly away = Rect(2000, 100, 2300, 300);
  host.outline = &away;
  label->m_WorldPos = vec2i(2100, 200);
  mgr->DrawLabels(false, true);
  mgr->DrawLabels(false, true);
  EXPECT_EQ(3u, host.outlineAsks);
  EXPECT_EQ(kNone.x, label->m_WorldPos.x);
}

TEST_F(AreaLabelTest, NamesSplitIntoAtMostThreeLines) {
  struct Case {
    const wchar* name;
    int32 boxWidth;
    std::vector<std::u16string> lines;
    int32 widest;
  } cases[] = {
      {u"Lakeofthewoods", 20, {u"Lakeofthewoods"}, 140},  // one word: one line
      {u"Lake Geneva", 400, {u"Lake Geneva"}, 110},       // narrower than half the box
      {u"Lake Geneva", 100, {u"Lake", u"Geneva"}, 60},    // target 110 / 3
      {u"Aa Bb Cc Dd", 60, {u"Aa", u"Bb", u"Cc Dd"}, 40},  // the third line takes the rest
  };
  for (const Case& c : cases) {
    tq7PWString lines[3];
    int32 w = int32(std::u16string(c.name).size()) * 10, h = 20;
    const int32 n = mgr->SplitAreaName(c.name, lines, &w, &h, recti(0, 0, c.boxWidth, 50));
    ASSERT_EQ(int32(c.lines.size()), n) << std::string(c.name, c.name + 4);
    for (int32 i = 0; i < n; ++i) EXPECT_EQ(c.lines[size_t(i)], std::u16string(lines[i].GetString()));
    EXPECT_EQ(c.widest, w);
    EXPECT_EQ(20 * n, h);
  }
}

TEST_F(AreaLabelTest, BandsNeedEveryPointOfTheirRowsInside) {
  // 4 columns x 2 rows of cells (5 x 3 points); row 1 lacks point 3
  const int32 columns = 4, rows = 2;
  const char* pattern[3] = {"11111", "11101", "11111"};
  std::vector<uint8> grid(2, 0);
  for (int32 j = 0; j <= rows; ++j)
    for (int32 i = 0; i <= columns; ++i)
      if (pattern[j][i] == '1') {
        const int32 bit = j * (columns + 1) + i;
        grid[size_t(bit >> 3)] = uint8(grid[size_t(bit >> 3)] | (0x80 >> (bit & 7)));
      }
  tq7std::vector<recti> bands;
  CLabelMgr::FindFreeBands(grid.data(), columns, rows, 10, bands, 20, 1);
  // row 0-1: columns 0..2 (20 wide), column 4 alone is too narrow; row 1-2 the same
  ASSERT_EQ(2u, bands.size());
  EXPECT_TRUE(bands[0] == recti(0, 0, 2, 1));
  EXPECT_TRUE(bands[1] == recti(0, 1, 2, 2));
  bands.clear();
  CLabelMgr::FindFreeBands(grid.data(), columns, rows, 10, bands, 10, 3);  // more lines than rows
  EXPECT_TRUE(bands.empty());
  // the preferred place (top-left at the box centre) moves into the nearest band
  tq7std::vector<recti> c;
  c.push_back(recti(0, 0, 2, 1));
  const recti r = CLabelMgr::ChooseAreaLabelRect(c, 10, recti(0, 0, 40, 20), 15, 10);
  EXPECT_TRUE(c[0] == recti(0, 0, 20, 10));
  EXPECT_TRUE(r == recti(5, 0, 20, 10)) << r.left << " " << r.top;
  c.clear();
  EXPECT_TRUE(CLabelMgr::ChooseAreaLabelRect(c, 10, recti(0, 0, 40, 20), 15, 10).IsEmpty());
}

TEST_F(AreaLabelTest, ANameIsWrittenInsideItsArea) {
  // 400 x 400 square: 20 x 20 cells; "Lake" 40 x 20 at the box centre
  ASSERT_EQ(1, Draw(u"Lake", Rect(40, 40, 440, 440)));
  ASSERT_EQ(1u, renderer.texts.size());
  EXPECT_EQ(260, renderer.texts[0].pos.x);
  EXPECT_EQ(250, renderer.texts[0].pos.y);
  EXPECT_EQ(0xFF000300u, renderer.texts[0].color);  // group 3, the layer's sub-type 0
  EXPECT_EQ(0u, renderer.texts[0].outline);          // plain area layers have no outline
  EXPECT_NE(0, mgr->GetMask().TestRect(recti(245, 245, 275, 255)));
  // the same name nearby is not written twice
  EXPECT_EQ(0, Draw(u"Lake", Rect(40, 460, 440, 790)));
  // narrower than the name, or smaller than one cell
  EXPECT_EQ(0, Draw(u"Pond", Rect(10, 500, 40, 700)));
  EXPECT_EQ(0, Draw(u"Pond", Rect(300, 600, 308, 608)));
  EXPECT_EQ(1u, renderer.texts.size());
}

TEST_F(AreaLabelTest, SeveralLinesShareTheBand) {
  // box 100 wide: "Lake Geneva" on two lines of 20 pixels each
  ASSERT_EQ(1, Draw(u"Lake Geneva", Rect(100, 100, 200, 300)));
  ASSERT_EQ(2u, renderer.texts.size());
  EXPECT_EQ(u"Lake", renderer.texts[0].text);
  EXPECT_EQ(u"Geneva", renderer.texts[1].text);
  // the rectangle (140, 200) .. (200, 240): lines at top + 10 and top + 30
  EXPECT_EQ(210, renderer.texts[0].pos.y);
  EXPECT_EQ(230, renderer.texts[1].pos.y);
  EXPECT_EQ(renderer.texts[0].pos.x, renderer.texts[1].pos.x);
}

TEST_F(AreaLabelTest, ATakenPlaceShiftsDiagonally) {
  // preferred (240, 240) .. (280, 260); its top-right corner is taken
  Block(276, 236, 284, 242);
  ASSERT_EQ(1, Draw(u"Lake", Rect(40, 40, 440, 440)));
  // shifted by 20 / 3 = 6 to the left and down
  EXPECT_EQ(254, renderer.texts[0].pos.x);
  EXPECT_EQ(256, renderer.texts[0].pos.y);
  // every shift taken: no name
  Block(0, 0, 480, 800);
  EXPECT_EQ(0, Draw(u"Wood", Rect(40, 40, 440, 440)));
}

TEST_F(AreaLabelTest, NamesInsideOutlinesByLayer) {
  const tq7std::vector<vec2i> square = Make(Rect(40, 40, 440, 440));
  // world land names in capitals, once per frame
  EXPECT_TRUE(mgr->PlaceNameInArea(kLayerWLND, u"France", square, 5, false));
  ASSERT_EQ(1u, renderer.texts.size());
  EXPECT_EQ(u"FRANCE", renderer.texts[0].text);
  const tq7std::vector<vec2i> other = Make(Rect(40, 460, 440, 790));
  EXPECT_FALSE(mgr->PlaceNameInArea(kLayerWLND, u"FRANCE", other, 5, false));
  // water lines and railways only tell whether the outline shows at this scale
  EXPECT_TRUE(mgr->PlaceNameInArea(29, u"River", square, 5, false));
  host.mapScale = 0.00005;
  EXPECT_FALSE(mgr->PlaceNameInArea(52, u"Rail", square, 5, false));
  EXPECT_EQ(1u, renderer.texts.size());
  // nothing clipped from a degenerate view volume; too short outlines
  host.clipFails = true;
  EXPECT_FALSE(mgr->PlaceNameInArea(kPark, u"Park", other, 5, false));
  host.clipFails = false;
  EXPECT_FALSE(mgr->PlaceNameInArea(kPark, u"Park", other, 2, false));
  EXPECT_FALSE(mgr->PlaceNameInArea(kPark, u"", other, 5, false));
  EXPECT_TRUE(mgr->PlaceNameInArea(kPark, u"Park", other, 5, false));
}

TEST_F(AreaLabelTest, WaterNamesAreOutlined) {
  mgr->SetCurrentLayer(kLayerWWAT, 0);
  ASSERT_EQ(1, Draw(u"Sea", Rect(40, 40, 440, 440)));
  EXPECT_EQ(0xFF000309u, renderer.texts[0].color);  // group 3 entry 9
  EXPECT_EQ(0xFF00FF00u, renderer.texts[0].outline);
}

TEST_F(AreaLabelTest, PlacingNamesTakesNothingFromTheHeapOnceWarm) {
  // 500 small squares (30 x 20 pixels on screen), named by number
  std::vector<tq7std::vector<vec2i>> areas;
  std::vector<std::u16string> names;
  for (int32 i = 0; i < 500; ++i) {
    const int32 x = (i % 20) * 24, y = (i / 20) * 32;
    areas.push_back(Make(Rect(x, y, x + 60, y + 60)));
    names.push_back(u"A" + std::u16string(1, char16_t(u'a' + i % 26)) + std::u16string(1, char16_t(u'a' + i / 26)));
  }
  auto frame = [&]() {
    int32 placed = 0;
    mgr->DrawLabels(false, false);
    renderer.texts.clear();
    for (size_t i = 0; i < areas.size(); ++i) placed += mgr->PlaceNameInArea(kPark, names[i].c_str(), areas[i], 5, false);
    return placed;
  };
  const int32 first = frame();
  EXPECT_GT(first, 20);
  wayline_test::HeapCounter::Arm();
  const int32 second = frame();
  const unsigned calls = wayline_test::HeapCounter::Disarm();
  EXPECT_EQ(first, second);
  EXPECT_EQ(0u, calls);
}

}  // namespace
