// Road numbers on shields: the number each country writes, the shield and
// its text colour, two-line numbers, the width of short numbers, repeat
// suppression, fading, and where along the road a shield is placed.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "../../Platform/platform_fixture.h"
#include "Engine/Managers/LabelMgr.h"
#include "support/recording_renderer.h"
#include "support/label_scene.h"
#include "support/plain_label.h"
#include "support/fake_clock.h"
#include "support/road_shape_host.h"
#include "support/test_icons.h"

namespace {

using testing_platform::PlatformTest;
using wayline_test::FakeClock;

// kNoRow stands for a country without a shield of its own; the first test expects it to get icon
// 10157 and black text, the same as the Romanian case.
enum { kDEU = 82, kIND = 100, kROU = 177, kMDA = 141, kUSA = 227, kNoRow = 50 };

class RoadShieldTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    FakeClock::Install();
    renderer.charWidth = 10;
    renderer.textHeight = 16;
    // The manager is handed the address of pRenderer, not its value, so that member has to outlive
    // the manager. TearDown resets the manager first, while the renderer and the fake clock are
    // still there.
    mgr.reset(new CLabelMgr(&pRenderer));
    host.country = kDEU;
    ASSERT_TRUE(mgr->Init());
    mgr->SetScreenRect(recti(0, 0, 480, 800));
    // One empty frame is run before the test body, and what it recorded is thrown away.
    Frame();
  }
  void TearDown() override {
    mgr.reset();
    FakeClock::Remove();
    PlatformTest::TearDown();
  }
  // Moves the clock, lets the manager draw its labels, then clears the recorded texts and quads.
  // What a test counts afterwards therefore comes from its own calls, and indexes into the lists
  // start at 0 again.
  void Frame(uint64 ms = 0) {
    FakeClock::Advance(ms);
    mgr->DrawLabels(true, true);
    renderer.texts.clear();
    renderer.quads.clear();
  }
  // Takes x and y in pixels and shifts them by 5 to map units of 1/32 pixel, so 240 becomes 7680.
  // Both fade times start at -1, meaning no fade; the fade-out time is lost after the call unless
  // the caller passes fadeOut.
  bool Draw(const wchar* text, int32 x, int32 y, int32 cls, int32 country, bool shown = false, bool* suppressed = nullptr,
            int64* fadeOut = nullptr) {
    int64 out = -1, in = -1;
    return mgr->DrawRoadShield(text, vec2i(x << 5, y << 5), cls, suppressed, country, shown, fadeOut ? fadeOut : &out, &in);
  }

  // The scene and the renderer are given addresses of members declared further down. Those are not
  // constructed yet at that point, so the addresses may be stored but not used during
  // construction.
  wayline_test::LabelScene scene{&host, nullptr, &icons};
  CRecordingRenderer renderer{&scene};
  IEngineRenderer* pRenderer = &renderer;
  NumberedIcons icons;
  wayline_test::RoadShapeHost host;
  std::unique_ptr<CLabelMgr> mgr;
};

TEST_F(RoadShieldTest, CountriesWriteTheirNumbersOnTheirShields) {
  struct Case {
    int32 country, cls;
    const char16_t* text;
    std::vector<std::u16string> lines;
    int32 icon;
    uint32 color;
  } cases[] = {
      {kDEU, 2, u"B 27a", {u"27"}, 10066, 0xFFFFFFFFu},
      {kDEU, 1, u"A 7", {u"A 7"}, 10068, 0xFFFFFFFFu},
      {kIND, 1, u"NH-48", {u"NH", u"48"}, 10115, 0xFF000000u},
      {kROU, 3, u"DN1A", {u"1A"}, 10157, 0xFF000000u},
      {kNoRow, 2, u"R 5", {u"R 5"}, 10157, 0xFF000000u},
      {kMDA, 4, u"L 12", {u"L 12"}, 10157, 0xFFFFFFFFu},
      {kUSA, 1, u"I-95", {u"95"}, 10267, 0xFFFFFFFFu},
  };
  // The shields share one frame, so each is drawn 100 pixels below the last to keep them from
  // colliding: seven cases run from y 60 to 660, inside the 800 pixel screen.
  int32 y = 60;
  for (const Case& c : cases) {
    renderer.texts.clear();
    ASSERT_TRUE(Draw(c.text, 240, y, c.cls, c.country)) << c.country;
    ASSERT_EQ(c.lines.size(), renderer.texts.size()) << c.country;
    for (size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(c.lines[i], renderer.texts[i].text) << c.country;
      // The drawn colour is compared without its top byte, the alpha; the style's own colour is
      // compared in full below.
      EXPECT_EQ(c.color & 0xFFFFFFu, renderer.texts[i].color & 0xFFFFFFu) << c.country;
    }
    if (c.lines.size() == 2) {
      // The second line starts one text height (16) plus a gap of 2 below the first.
      EXPECT_EQ(renderer.texts[0].pos.y + 16 + 2, renderer.texts[1].pos.y);
    }
    rectf rc(0, 0, 10, 10);
    const CLabelMgr::TShieldStyle st = mgr->SelectShieldStyle(c.country, c.cls, rc, c.lines.size() == 2);
    EXPECT_EQ(c.icon, st.icon) << c.country;
    EXPECT_EQ(c.color, st.color) << c.country;
    y += 100;
  }
}

TEST_F(RoadShieldTest, NumbersAndTwoLineSplits) {
  struct Case {
    int32 country, cls;
    const char16_t* in;
    bool fromFirstDigit;
    const char16_t* out;
    bool twoLines;
    // Index in the normalized text where the second line starts, just after the first hyphen:
    // "BR-116" and "SH-7-A" both give 3. The text keeps its hyphens. One-line numbers give 0.
    int32 split;
  } cases[] = {
      {kDEU, 3, u"L 1234 x", false, u"1234", false, 0}, {kDEU, 3, u"L 12a", true, u"12a", false, 0},
      {kDEU, 4, u"K 7", false, u"K 7", false, 0},        {kDEU, 2, u"B", false, u"B", false, 0},
      {kROU, 4, u"DJ 107E", false, u"107E", false, 0},   {kIND, 6, u"SH-7-A", false, u"SH-7-A", true, 3},
      {kIND, 2, u"NH 8", false, u"NH 8", false, 0},      {30, 1, u"BR-116", false, u"BR-116", true, 3},
      {30, 2, u"SP 55", false, u"55", false, 0},
  };
  for (const Case& c : cases) {
    tq7PWString t(c.in);
    // Both results start with values that a one-line number must not return, so the checks show
    // that they are written even when there is nothing to split.
    bool two = true;
    int32 split = -1;
    EXPECT_TRUE(CLabelMgr::NormalizeRoadNumber(t, c.country, c.cls, &two, &split, c.fromFirstDigit));
    EXPECT_EQ(std::u16string(c.out), std::u16string(t.GetString())) << c.country << " " << c.cls;
    EXPECT_EQ(c.twoLines, two);
    EXPECT_EQ(c.split, split);
  }
}

TEST_F(RoadShieldTest, ShortNumbersGetTheWidthOf88AndRepeatsAreLeftOut) {
  ASSERT_TRUE(Draw(u"A 7", 100, 100, 1, kNoRow));
  ASSERT_TRUE(Draw(u"A 88", 100, 300, 1, kNoRow));
  ASSERT_TRUE(Draw(u"A 888", 100, 500, 1, kNoRow));
  ASSERT_EQ(3u, renderer.quads.size());
  auto width = [&](size_t i) { return renderer.quads[i].rc.right - renderer.quads[i].rc.left; };
  // "A 7" and "A 88" are wider than "88" already: compare one and two digits alone
  Frame(16);
  // At 10 per character the texts measure 10, 20 and 30. The first is widened to the 20 of "88",
  // so quads 0 and 1 match, while "888" stays wider.
  ASSERT_TRUE(Draw(u"7", 100, 100, 1, kNoRow));
  ASSERT_TRUE(Draw(u"88", 100, 300, 1, kNoRow));
  ASSERT_TRUE(Draw(u"888", 100, 500, 1, kNoRow));
  ASSERT_EQ(3u, renderer.quads.size());
  EXPECT_EQ(width(0), width(1));
  EXPECT_GT(width(2), width(1));
  // the same number of the same class near by: left out
  bool suppressed = false;
  // The shield lies 200 pixels to the right of the first "7", well clear of it, so the refusal
  // comes from the repeated number and not from a collision. The flag tells the two apart.
  EXPECT_FALSE(Draw(u"7", 300, 100, 1, kNoRow, false, &suppressed));
  EXPECT_TRUE(suppressed);
  // another class is another road
  EXPECT_TRUE(Draw(u"7", 300, 200, 2, kNoRow, false, &suppressed));
  // The flag still held true from the call before, so this also shows that a successful draw
  // resets it.
  EXPECT_FALSE(suppressed);
}

TEST_F(RoadShieldTest, AShownShieldThatCollidesFadesOut) {
  // With the whole screen marked as taken, any shield collides wherever it is put.
  mgr->GetMask().MarkRect(0, 0, 480, 800);
  mgr->GetMask().SetDirty();
  int64 fade = -1;
  EXPECT_FALSE(Draw(u"9", 200, 200, 1, kNoRow, false, nullptr, &fade));
  EXPECT_EQ(-1, fade);
  // A shield that was already shown returns false as well, yet it is still drawn, and the frame
  // time is stored as the start of its fade. False therefore does not mean that nothing was drawn.
  EXPECT_FALSE(Draw(u"9", 200, 200, 1, kNoRow, true, nullptr, &fade));
  EXPECT_EQ(mgr->GetFrameTimeMs(), fade);
  EXPECT_EQ(1u, renderer.quads.size());  // drawn fading
  // 251 ms after that start the fade is over: the time goes back to -1 and no quad is recorded.
  Frame(251);
  EXPECT_FALSE(Draw(u"9", 200, 200, 1, kNoRow, true, nullptr, &fade));
  EXPECT_EQ(-1, fade);
  EXPECT_TRUE(renderer.quads.empty());
}

TEST_F(RoadShieldTest, HighAboveTheLongestSegmentCarriesTheShield) {
  // the longest segment lies where the view clips the road off
  host.road = {vec2i(20, 400), vec2i(400, 400), vec2i(400, 450), vec2i(420, 450)};
  // Cuts off the first segment, 380 long, and leaves those of 50 and 20. At altitude 10000 the
  // shield sits in the middle of the 50 one, at (400, 425); just above, the whole road counts and
  // the middle of the long one wins, at (210, 400).
  host.clipFront = 1;
  struct Case {
    float altitude;
    vec2i anchor;  // map units x 32
  } cases[] = {
      {10000.0f, vec2i(400 * 32, 425 * 32)},
      {10000.5f, vec2i(210 * 32, 400 * 32)},
  };
  for (const Case& c : cases) {
    host.altitude = c.altitude;
    // A new label without an anchor for each altitude, so that the place is chosen afresh and not
    // carried over.
    PlainLabel shield(58, TLabelItemBase::kNoAnchor, TLabelItemBase::kNoAnchor, 0, u"A 3");
    Frame(16);
    ASSERT_TRUE(mgr->PlaceRoadShield(shield)) << c.altitude;
    EXPECT_EQ(c.anchor, shield.m_WorldPos) << c.altitude;
    // anchored now: drawn there again in the next frame
    Frame(16);
    EXPECT_TRUE(mgr->PlaceRoadShield(shield));
    EXPECT_EQ(c.anchor, shield.m_WorldPos);
  }
}

// A road of 1,200 points (more than 256 candidates, more points than one
// 8 KB block holds) takes grown blocks of the renderer's point pool and
// gives them back; with every block out no shield is placed.
TEST_F(RoadShieldTest, ALongRoadsCandidatesComeFromThePointPool) {
  host.road.clear();
  // Short zigzag steps, x growing by 1 every 8 points. The last one, i = 1199, is (169, 401).
  for (int32 i = 0; i < 1200; ++i) host.road.push_back(vec2i(20 + i / 8, 400 + (i % 2)));
  host.road.push_back(vec2i(400, 400));  // the longest segment, from (169, 401)
  host.altitude = 10000.0f;
  TIndexedBlockPool* pool = renderer.GetPointPool();
  void* out[5];
  // Takes all five blocks, so the placement below has none left for its points and must fail.
  for (void*& b : out) ASSERT_NE(nullptr, b = pool->Alloc(8));
  PlainLabel blocked(58, TLabelItemBase::kNoAnchor, TLabelItemBase::kNoAnchor, 0, u"A 3");
  Frame(16);
  EXPECT_FALSE(mgr->PlaceRoadShield(blocked));
  for (void* b : out) pool->Free(b);
  PlainLabel shield(58, TLabelItemBase::kNoAnchor, TLabelItemBase::kNoAnchor, 0, u"A 3");
  Frame(16);
  ASSERT_TRUE(mgr->PlaceRoadShield(shield));
  // The middle in map units is the sum of both ends times 32 / 2, hence the 16; this keeps the
  // half pixels of (284.5, 400.5) exact.
  EXPECT_EQ(vec2i((169 + 400) * 16, (401 + 400) * 16), shield.m_WorldPos);
  // A block that the placement had kept would make one of these five requests return null.
  for (void*& b : out) EXPECT_NE(nullptr, b = pool->Alloc(24000));  // all back, grown or not
  for (void* b : out) pool->Free(b);
}

}  // namespace

// The candidate order is std::stable_sort's by falling length at every list
// size around the short-run and merge boundaries, with many equal lengths.
TEST_F(RoadShieldTest, CandidatesSortLongestFirstKeepingTheWalkingOrderOfEqualLengths) {
  // A fixed seed and wrapping unsigned arithmetic give the same lengths on each run, so a failure
  // can be repeated.
  uint32 seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (uint32 n : {0u, 1u, 2u, 31u, 32u, 33u, 64u, 100u, 256u, 257u, 1000u, 2048u}) {
    tq7std::vector<TShieldCandidate> c;
    std::vector<TShieldCandidate> expected;
    for (uint32 i = 0; i < n; ++i) {
      // The point's x holds the item's original index, and lengths are limited to 0 to 16, so
      // lists of more than 17 items are bound to contain ties.
      TShieldCandidate item{vec2i(int32(i), 0), vec2i(0, 0), int32(next() % 17)};
      ASSERT_TRUE(c.push_back(item));
      expected.push_back(item);
    }
    std::stable_sort(expected.begin(), expected.end(),
                     [](const TShieldCandidate& a, const TShieldCandidate& b) { return a.length > b.length; });
    TQ7SortShieldCandidates(c);
    ASSERT_EQ(c.size(), n);
    for (uint32 i = 0; i < n; ++i) {
      ASSERT_EQ(c[i].length, expected[i].length) << "n=" << n << " at " << i;
      // Equal lengths alone would not reveal swapped ties; the index does. If items 3 and 9 have
      // the same length, 3 must still come first.
      ASSERT_EQ(c[i].a.x, expected[i].a.x) << "n=" << n << " at " << i << ": equal lengths left their order";
    }
  }
}
