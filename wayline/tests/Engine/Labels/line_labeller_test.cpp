// Line labels: paths from polylines, chords across bends, glyph runs along
// a path with their bend, turn and collision checks, turning round,
// visibility and the marked boxes, in the world and the screen labeller.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../Platform/platform_fixture.h"
#include "Engine/Managers/Labeller.h"
#include "support/line_label_owner_calls.h"

namespace {

using testing_platform::PlatformTest;

const float kDeg = 3.14159265f / 180;

using Owner = wayline_test::LineLabelOwnerCalls;

TLabelPath Path(std::vector<vec2> pts) {
  TLabelPath p;
  EXPECT_EQ(1, BuildLabelPath(pts.data(), int32(pts.size()), 0, p));
  return p;
}

// A path of n segments of the given length, each turning by the angle.
TLabelPath Turning(int32 n, float len, float turnDeg, vec2 start = vec2(100, 400)) {
  TLabelPath p;
  p.points.push_back(TLabelPathPoint{start.x, start.y, 0});
  for (int32 i = 0; i < n; ++i) {
    const float a = float(i) * turnDeg * kDeg;
    p.points.push_back(TLabelPathPoint{std::cos(a), std::sin(a), len});
    p.length += len;
  }
  return p;
}

class LineLabellerTest : public PlatformTest {
 protected:
  template <class L>
  void SetUp(L& l, const char16_t* text, float advance) {
    l.m_pLabeller = &owner;
    l.SetFontHeight(10);
    l.m_pText = text;
    advances.assign(std::char_traits<char16_t>::length(text), advance);
    l.m_pAdvances = advances.data();
    l.m_textWidth = advance * float(advances.size());
    l.m_maxBend = 3.0f;
    l.m_bStrict = 1;
  }
  Owner owner;
  std::vector<float> advances;
  CScreenLineLabeller screen;
  CWorldLineLabeller world;
};

TEST_F(LineLabellerTest, PathsFromPolylines) {
  TLabelPath p;
  const vec2 one[1] = {vec2(1, 1)};
  EXPECT_EQ(0, BuildLabelPath(one, 1, 0, p));
  // zero-length segments are never written
  p = Path({vec2(0, 0), vec2(0, 0), vec2(3, 4), vec2(3, 4), vec2(3, 10)});
  ASSERT_EQ(3u, p.points.size());
  EXPECT_FLOAT_EQ(0.6f, p.points[1].x);
  EXPECT_FLOAT_EQ(0.8f, p.points[1].y);
  EXPECT_FLOAT_EQ(5, p.points[1].len);
  EXPECT_FLOAT_EQ(6, p.points[2].len);
  EXPECT_FLOAT_EQ(11, p.length);
  // with a tolerance a right angle stays when its first leg is at least t / sqrt 2
  struct Case {
    float leg;
    uint32 elements;
  } cases[] = {{7.1f, 3}, {7.0f, 2}};
  for (const Case& c : cases) {
    const vec2 pts[3] = {vec2(0, 0), vec2(c.leg, 0), vec2(c.leg, c.leg)};
    ASSERT_EQ(1, BuildLabelPath(pts, 3, 10, p));
    EXPECT_EQ(c.elements, p.points.size()) << c.leg;
    EXPECT_NEAR(c.elements == 3 ? 2 * c.leg : std::sqrt(2.0f) * c.leg, p.length, 1e-4) << c.leg;
  }
  // a slight kink is dropped, a zero-length step after a vertex keeps it
  const vec2 kink[4] = {vec2(0, 0), vec2(10, 0), vec2(20, 0.5f), vec2(30, 0.5f)};
  ASSERT_EQ(1, BuildLabelPath(kink, 4, 1, p));
  EXPECT_EQ(2u, p.points.size());
  const vec2 stop[4] = {vec2(0, 0), vec2(10, 0), vec2(10, 0), vec2(20, 0.5f)};
  ASSERT_EQ(1, BuildLabelPath(stop, 4, 1, p));
  EXPECT_EQ(3u, p.points.size());
}

TEST_F(LineLabellerTest, ChordsAndReversedPaths) {
  vec2 q;
  ASSERT_TRUE(ChordPoint(vec2(0, 0), 5, vec2(3, -10), vec2(3, 10), q));
  EXPECT_FLOAT_EQ(3, q.x);
  EXPECT_FLOAT_EQ(4, q.y);  // the larger root: forward along the segment
  EXPECT_FALSE(ChordPoint(vec2(0, 0), 5, vec2(3, 3), vec2(3, 3), q));
  EXPECT_FALSE(ChordPoint(vec2(0, 0), 1, vec2(3, -10), vec2(3, 10), q));  // no crossing
  EXPECT_EQ(2, log->Count("\"0\""));

  TLabelPath p = Path({vec2(0, 0), vec2(10, 0), vec2(10, 5)});
  ReverseLabelPath(p, true);
  ASSERT_EQ(3u, p.points.size());
  EXPECT_FLOAT_EQ(10, p.points[0].x);
  EXPECT_FLOAT_EQ(5, p.points[0].y);
  EXPECT_FLOAT_EQ(-1, p.points[1].y);
  EXPECT_FLOAT_EQ(5, p.points[1].len);
  EXPECT_FLOAT_EQ(-1, p.points[2].x);
  EXPECT_FLOAT_EQ(10, p.points[2].len);
}

TEST_F(LineLabellerTest, GlyphRunsFollowThePath) {
  struct Run {
    int32 first, count;
    float x, y, dx, dy, width;
  };
  struct Case {
    const char* name;
    std::vector<vec2> path;
    const char16_t* text;
    float advance;
    std::vector<Run> runs;
  } cases[] = {
      // exactly as long as the path: one run, no overhang
      {"exact", {vec2(100, 100), vec2(200, 100)}, u"abcd", 25, {{0, 4, 100, 105, 1, 0, 100}}},
      // straight up (dx = 0): the reference point moves along x only
      {"vertical", {vec2(100, 100), vec2(100, 150)}, u"ab", 20, {{0, 2, 95, 100, 0, 1, 40}}},
      // a right angle: two characters, one chord across the bend, then the second leg
      {"bend",
       {vec2(100, 100), vec2(125, 100), vec2(125, 130)},
       u"abcd",
       10,
       {{0, 2, 100, 105, 1, 0, 20}, {2, 1, 100 + 20 - 0.866025f * 5, 100 + 0.5f * 5, 0.5f, 0.866025f, 10},
        {3, 1, 125 - 5, 108.660254f, 0, 1, 10}}},
      // past the last vertex: the rest in one run along the last direction
      {"past the end", {vec2(100, 100), vec2(125, 100)}, u"abcde", 10, {{0, 2, 100, 105, 1, 0, 20}, {2, 3, 120, 105, 1, 0, 30}}},
  };
  for (const Case& c : cases) {
    SetUp(screen, c.text, c.advance);
    screen.m_bCheck = 0;
    const TLabelPath p = Path(c.path);
    tq7std::vector<TLabelGlyph> out;
    EXPECT_EQ(0u, screen.FitGlyphs(p, 0, out)) << c.name;
    ASSERT_EQ(c.runs.size(), out.size()) << c.name;
    for (size_t i = 0; i < c.runs.size(); ++i) {
      const Run& r = c.runs[i];
      const TLabelGlyph& g = out[uint32(i)];
      EXPECT_EQ(c.text + r.first, g.text) << c.name << i;
      EXPECT_EQ(r.count, g.count) << c.name << i;
      EXPECT_NEAR(r.x, g.x, 1e-3) << c.name << i;
      EXPECT_NEAR(r.y, g.y, 1e-3) << c.name << i;
      EXPECT_NEAR(r.dx, g.dx, 1e-4) << c.name << i;
      EXPECT_NEAR(r.dy, g.dy, 1e-4) << c.name << i;
      EXPECT_NEAR(r.width, g.width, 1e-3) << c.name << i;
    }
  }
}

TEST_F(LineLabellerTest, TurnsAreLimitedOneByOneAndInTotal) {
  // every vertex turns 48 degrees the same way; the chords split each turn in two
  struct Case {
    int32 segments;
    float maxBendDeg;
    uint32 flags;
  } cases[] = {
      {5, 50, 0},                   // 4 x 48 = 192 degrees
      {7, 50, kLabelTotalTurn},     // the sixth vertex passes 270
      {3, 10, kLabelBend},          // one piece of a turn above 10 degrees
  };
  for (const Case& c : cases) {
    const int32 chars = c.segments * 2;
    std::u16string text(size_t(chars), u'x');
    SetUp(screen, text.c_str(), 4.5f);
    screen.m_maxBend = c.maxBendDeg * kDeg;
    const TLabelPath p = Turning(c.segments, 10, 48);
    tq7std::vector<TLabelGlyph> out;
    EXPECT_EQ(c.flags, screen.FitGlyphs(p, 0, out)) << c.segments;
    uint32 placed = 0;
    for (const TLabelGlyph& g : out) placed += uint32(g.count);
    if (c.flags)
      EXPECT_LT(placed, uint32(chars)) << "strict stops at the failure";
    else
      EXPECT_EQ(uint32(chars), placed);
    // not strict: the whole label is laid out, the flag stays
    screen.m_bStrict = 0;
    EXPECT_EQ(c.flags, screen.FitGlyphs(p, 0, out)) << c.segments;
    placed = 0;
    for (const TLabelGlyph& g : out) placed += uint32(g.count);
    EXPECT_EQ(uint32(chars), placed);
  }
}

TEST_F(LineLabellerTest, FlippedLabelsTurnBackOnlyBeyondTheirMargin) {
  SetUp(screen, u"a", 1);
  SetUp(world, u"a", 1);
  struct Case {
    float angleDeg;  // of the direction
    uint32 flipped;
    bool screenAnswer, worldAnswer;
  } cases[] = {
      // screen: x component against +-0.15; world: cross with the right vector (1, 0) against +-0.1
      {0, 0, false, false},   {180, 0, true, false},   {180, 1, true, true},
      {85, 1, true, false},   {80, 1, false, false},   {95, 0, false, false},
      {-90, 0, false, true},  {5, 1, false, true},     {7, 1, false, false},
      {-5, 0, false, false},  {-7, 0, false, true},
  };
  for (const Case& c : cases) {
    const vec2 d(std::cos(c.angleDeg * kDeg), std::sin(c.angleDeg * kDeg));
    EXPECT_EQ(c.screenAnswer, screen.IsUpsideDown(d, c.flipped)) << c.angleDeg << " " << c.flipped;
    EXPECT_EQ(c.worldAnswer, world.IsUpsideDown(d, c.flipped)) << c.angleDeg << " " << c.flipped;
  }
}

TEST_F(LineLabellerTest, AnUpsideDownLabelIsLaidOutTurnedRound) {
  SetUp(screen, u"abcd", 10);
  screen.m_screenRect[0] = 0, screen.m_screenRect[1] = 0, screen.m_screenRect[2] = 480, screen.m_screenRect[3] = 800;
  screen.m_alpha = 128;
  const TLabelPath p = Path({vec2(200, 100), vec2(100, 100)});  // right to left
  const float offsets[2] = {0, 40};
  const uint32 flags = screen.Place(p, offsets, 0, 0);
  EXPECT_EQ(kLabelFlipped, flags);
  ASSERT_EQ(1u, screen.m_glyphs.size());
  // the text now reads left to right and ends where it started: 160 .. 200
  EXPECT_FLOAT_EQ(160, screen.m_glyphs[0].x);
  EXPECT_FLOAT_EQ(105, screen.m_glyphs[0].y);
  EXPECT_FLOAT_EQ(1, screen.m_glyphs[0].dx);
  ASSERT_EQ(1u, owner.drawn.size());
  // drawn at the labeller's alpha, the colour given back afterwards
  EXPECT_EQ((std::vector<uint32>{0x80102030u, 0xFF102030u}), owner.coloursSet);
  EXPECT_EQ(0x80FFFFFFu, owner.outlines[0]);
  // with alpha 0 nothing is drawn
  screen.m_alpha = 0;
  screen.Place(p, offsets, 0, 0);
  EXPECT_EQ(1u, owner.drawn.size());
  // off the screen rectangle by more than half the height: not visible
  screen.m_screenRect[0] = 206;
  EXPECT_EQ(uint32(kLabelInvisible), screen.Place(p, offsets, 0, 0));
  screen.m_screenRect[0] = 205;
  EXPECT_EQ(uint32(kLabelFlipped), screen.Place(p, offsets, 0, 0));
}

TEST_F(LineLabellerTest, TakenSpaceStopsAStrictLabelAndCommittedRunsTakeTheirBox) {
  SetUp(screen, u"abcd", 10);
  screen.m_screenRect[2] = 480, screen.m_screenRect[3] = 800;
  const TLabelPath p = Path({vec2(100, 100), vec2(200, 100)});
  const float offsets[2] = {10, 50};
  // free: placed, then its runs marked: the text box grown by the margin, on the path
  ASSERT_EQ(0u, screen.Place(p, offsets, 0, 0));
  screen.CommitGlyphs();
  EXPECT_NE(0, owner.mask.TestRect(recti(108, 93, 152, 107)));
  EXPECT_EQ(0, owner.mask.TestRect(recti(60, 80, 100, 120)));   // before the label
  EXPECT_EQ(0, owner.mask.TestRect(recti(160, 80, 200, 120)));  // after it
  EXPECT_EQ(0, owner.mask.TestRect(recti(100, 112, 200, 130)));  // below the box
  // the same place again: a collision; strict draws nothing
  const size_t drawn = owner.drawn.size();
  EXPECT_EQ(uint32(kLabelCollision), screen.Place(p, offsets, 0, 0) & kLabelAllFailures);
  EXPECT_EQ(drawn, owner.drawn.size());
  // not strict: laid out and drawn, the flag reported
  screen.m_bStrict = 0;
  EXPECT_NE(0u, screen.Place(p, offsets, 0, 0) & kLabelCollision);
  EXPECT_EQ(drawn + 1, owner.drawn.size());
  // unchecked (fading out): no tests at all
  screen.m_bCheck = 0;
  EXPECT_EQ(0u, screen.Place(p, offsets, 0, 0));
}

TEST_F(LineLabellerTest, ALabelThatFailsBeforeItIsFittedLeavesNoGlyphsToCommit) {
  SetUp(screen, u"abcd", 10);
  screen.m_screenRect[2] = 480, screen.m_screenRect[3] = 800;
  const TLabelPath first = Path({vec2(100, 100), vec2(200, 100)});
  const float offsets[2] = {10, 50};
  ASSERT_EQ(0u, screen.Place(first, offsets, 0, 0));
  EXPECT_EQ(1u, screen.m_glyphs.size());
  EXPECT_EQ(1, screen.m_bDrawn);
  // the box the run marks: its text box grown by the margin (1.4 heights across)
  vec2 c[4];
  screen.GlyphBox(screen.m_glyphs[0], c);
  EXPECT_NEAR(14, std::fabs(c[0].y - c[3].y), 1e-4);
  EXPECT_NEAR(44, std::fabs(c[1].x - c[0].x), 1e-4);
  // a second name out of view, and one where the first took the space: no
  // glyphs of the first are left to be marked for them
  struct Case {
    TLabelPath path;
    uint32 failure;
  } cases[] = {{Path({vec2(100, 700), vec2(200, 700)}), kLabelInvisible}, {first, kLabelCollision}};
  screen.m_screenRect[3] = 600;
  for (const Case& k : cases) {
    owner.mask.Clear();
    ASSERT_EQ(0u, screen.Place(first, offsets, 0, 0)) << k.failure;
    if (k.failure == kLabelCollision) screen.CommitGlyphs();
    EXPECT_NE(0u, screen.Place(k.path, offsets, 0, 0) & k.failure) << k.failure;
    EXPECT_TRUE(screen.m_glyphs.empty()) << k.failure;
    EXPECT_EQ(0, screen.m_bDrawn) << k.failure;
    owner.mask.Clear();
    screen.CommitGlyphs();
    EXPECT_EQ(0, owner.mask.TestRect(recti(0, 0, 480, 600))) << k.failure;
  }
}

TEST_F(LineLabellerTest, WorldLabelsTiltTowardsTheCameraUnlessAcross) {
  SetUp(world, u"ab", 10);
  tq7std::vector<TLabelGlyph> g;
  g.push_back(TLabelGlyph{u"ab", 2, 0, 0, 0, 1, 20});
  TLabelTilt t;
  ASSERT_EQ(1, world.ComputeLabelTilt(g, t, vec2(1, 0), 0.5f));
  EXPECT_FLOAT_EQ(0, t.dx);
  EXPECT_FLOAT_EQ(1, t.dy);
  EXPECT_NEAR(std::cos(3.14159265f / 2 - 0.5f), t.c, 1e-5);
  EXPECT_NEAR(std::sin(3.14159265f / 2 - 0.5f), t.s, 1e-5);
  EXPECT_EQ(0, world.ComputeLabelTilt(g, t, vec2(1, 0), 61 * kDeg));  // too steep
  g[0].dx = 1, g[0].dy = 0;
  EXPECT_EQ(0, world.ComputeLabelTilt(g, t, vec2(1, 0), 0.5f));  // along the right vector
  // drawn in a perspective view: with the tilt
  owner.perspective = true;
  owner.pitch = 0.5f;
  const TLabelPath p = Path({vec2(100, 100), vec2(100, 200)});
  const float offsets[2] = {0, 20};
  world.m_bCheck = 0;
  world.Place(p, offsets, 0, 0);
  EXPECT_TRUE(owner.tilted);
}

}  // namespace
