// The road labeller: the order in which a road's anchors are tried, the
// screen-mode switch with its margin, text metrics in local units (widths
// from the glyph renderer over DejaVu), record fades and the reset after a
// screen rotation.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <memory>
#include <cstring>
#include <cmath>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "../../Platform/platform_fixture.h"
#include "Engine/Managers/RoadLabeller.h"
#include "support/dejavu_measure.h"
#include "support/road_label_hosts.h"
#include "support/clip_frustum_road_hosts.h"
#include "support/glyph_runs_road_host.h"
#include "support/counting_road_label_tile.h"
#include "support/straight_road_label.h"
#include "Platform/Imaging/Offscreen.h"
#include "png_dump.h"

namespace {

using testing_platform::PlatformTest;

std::vector<std::vector<int32>> Levels(int16 n, int16 centre, int16 first = 10) {
  TRoadAnchorSet set;
  set.n = n, set.centre = centre, set.first = first;
  std::vector<std::vector<int32>> levels;
  tq7std::vector<int16> out;
  for (int32 k = 0; GetLevelAnchors(k, set, out); ++k) {
    std::vector<int32> l;
    for (int16 a : out) l.push_back(a - first);
    int32 count = -1;
    EXPECT_EQ(1, CountLevelAnchors(k, set, count));
    EXPECT_EQ(int32(l.size()), count) << n << " " << centre << " level " << k;
    levels.push_back(l);
  }
  int32 count = 0;
  EXPECT_EQ(0, CountLevelAnchors(int32(levels.size()), set, count));
  return levels;
}

TEST(RoadAnchorTest, AnchorsAreTriedFromTheCentreOutwards) {
  struct Case {
    int16 n, centre;
    std::vector<std::vector<int32>> levels;
  } cases[] = {
      {7, 3, {{3}, {1, 5}, {0, 2, 4, 6}}},
      {7, 1, {{1}, {5}, {3}, {0, 2, 4, 6}}},
      {3, 1, {{1}, {0, 2}}},
      {1, 0, {{0}}},
      {0, 0, {{0}}},  // no anchors: level 0 is the first index alone
      {5, 2, {{2}, {0, 4}, {1, 3}}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.levels, Levels(c.n, c.centre)) << c.n << " " << c.centre;
  struct Bits {
    int32 v, count, mask;
  } bits[] = {{0, 1, 0}, {1, 1, 1}, {2, 2, 3}, {7, 3, 127}, {8, 4, 255}};
  for (const Bits& b : bits) {
    EXPECT_EQ(b.count, BitCount(b.v)) << b.v;
    EXPECT_EQ(b.mask, LowMask(b.v)) << b.v;
  }
  EXPECT_EQ(0x7FFFFFFF, LowMask(31));
  EXPECT_EQ(-1, LowMask(32));
}

using Host = wayline_test::ViewRoadLabelHost;

class RoadLabellerTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    roads.SetHost(&host);
  }
  Host host;
  CRoadLabeller roads{nullptr, nullptr};
};

TEST_F(RoadLabellerTest, ScreenModeStartsBelow49DegreesAndEndsAt51) {
  struct Step {
    float pitch;
    bool forced, screen;
  } steps[] = {{60, false, false}, {50, false, false}, {48, false, true}, {50, false, true},
               {50.9f, false, true}, {52, false, false}, {70, true, true}, {70, false, false}};
  for (const Step& s : steps) {
    host.pitch = s.pitch;
    host.forced = s.forced;
    roads.BeginFrame();
    EXPECT_EQ(s.screen, roads.IsScreenMode()) << s.pitch;
  }
}

TEST_F(RoadLabellerTest, PixelSizesComeFromTheTableUpTo511) {
  host.upp = 0.1f;
  EXPECT_TRUE(roads.BeginFrame());  // a new labeller starts with a changed view
  roads.EndFrame();
  float table = 0;
  for (int i = 0; i < 511; ++i) table += 0.1f;  // the table adds, it does not multiply
  host.fontHeight = 511;
  EXPECT_EQ(table, roads.FontHeightToWorld());
  host.fontHeight = 512;
  EXPECT_EQ(512 * 0.1f, roads.FontHeightToWorld());
  // a change below 1e-5 keeps the table and the scale; above it they follow
  host.upp = 0.100005f;
  EXPECT_FALSE(roads.BeginFrame());
  EXPECT_EQ(0.1f, roads.GetUnitsPerPixel());
  host.upp = 0.2f;
  EXPECT_TRUE(roads.BeginFrame());
  EXPECT_EQ(0.2f, roads.GetUnitsPerPixel());
  EXPECT_FLOAT_EQ(480.0f / 3 * 0.2f, roads.GetMinRepeatDistance());  // a third of the smaller side
}

TEST_F(RoadLabellerTest, TextsAreMeasuredPerCharacterInLocalUnits) {
  struct stat st;
  if (::stat(testing_graphics::TestFonts::kRegular, &st) != 0) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  DejaVuMeasure fonts;
  fonts.Load();
  ASSERT_TRUE(fonts.ok);
  host.fonts = &fonts;
  host.upp = 0.5f;
  roads.BeginFrame();
  // a long name: the widths buffer grows to one entry per character first
  std::u16string name;
  for (int i = 0; i < 50; ++i) name += u"Lindenweg ";
  ASSERT_EQ(500u, name.size());
  std::vector<float> advances(name.size(), -1);
  const float total = roads.MeasureText(name.c_str(), int32(name.size()), advances.data());
  ASSERT_EQ(500u, roads.GetCharWidths().size());
  std::vector<int32> px(name.size());
  const int32 totalPx = fonts.Widths(name.c_str(), int32(name.size()), px.data());
  float sum = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    EXPECT_FLOAT_EQ(px[i] * 0.5f, advances[i]) << i;
    sum += advances[i];
  }
  EXPECT_GT(totalPx, 511);  // beyond the table: multiplied
  EXPECT_FLOAT_EQ(totalPx * 0.5f, total);
  EXPECT_NEAR(sum, total, 1e-2);
  // a narrow glyph is narrower than a wide one: real advances, not a fixed width
  EXPECT_LT(advances[1], advances[0]);  // "i" against "L"
  // a missing text is reported and measures nothing
  EXPECT_EQ(-1, roads.MeasureText(nullptr, 3, advances.data()));
  EXPECT_EQ(1, log->Count("pszStr != NULL"));
}

TEST_F(RoadLabellerTest, AFadeOutStartsFromTheAlphaTheFadeInReached) {
  roads.BeginFrame();
  TRoadLabelRecord r;
  roads.StartFadeIn(r);  // placed for the first time: fades in from now
  EXPECT_TRUE(r.IsShown());
  EXPECT_EQ(host.now, r.m_stampMs);
  EXPECT_EQ(host.now + 250, host.deadline);
  EXPECT_EQ(0, r.Alpha(host.now));
  EXPECT_EQ(102, r.Alpha(host.now + 100));
  // 100 ms into the fade-in it fails: the fade-out starts at 102
  host.now += 100;
  roads.BeginFrame();
  EXPECT_EQ(1, roads.FadeOut(r));
  EXPECT_EQ(TRoadLabelRecord::kFadingOut, r.m_flags & (TRoadLabelRecord::kFadingOut | TRoadLabelRecord::kFadingIn));
  EXPECT_EQ(102, r.Alpha(host.now));
  // ... and ends 100 ms later
  host.now += 99;
  roads.BeginFrame();
  EXPECT_EQ(1, roads.FadeOut(r));
  host.now += 1;
  roads.BeginFrame();
  EXPECT_EQ(0, roads.FadeOut(r));
  EXPECT_EQ(0, r.m_stampMs);
  EXPECT_EQ(0, r.m_flags & (TRoadLabelRecord::kFadingOut | TRoadLabelRecord::kFadingIn));
}

TEST_F(RoadLabellerTest, ARecordNeitherShownNorFadingIsGone) {
  roads.BeginFrame();
  TRoadLabelRecord none;
  EXPECT_EQ(0, roads.FadeOut(none));
}

TEST_F(RoadLabellerTest, ARotationThatChangesTheSmallerSideDropsEveryRecord) {
  roads.BeginFrame();
  roads.EndFrame();
  roads.Records().push_back(TRoadLabelRecord());
  roads.Records().push_back(TRoadLabelRecord());
  // the same smaller side (a taller screen): kept
  host.h = 900;
  roads.CheckScreenSize();
  EXPECT_EQ(2u, roads.Records().size());
  EXPECT_FALSE(roads.IsViewChanged());
  // rotated to 800 x 600: the smaller side is 600 now
  host.w = 800, host.h = 600;
  roads.CheckScreenSize();
  EXPECT_TRUE(roads.Records().empty());
  EXPECT_TRUE(roads.IsViewChanged());
  EXPECT_EQ(600, roads.GetMinScreenSide());
}

}  // namespace

namespace {

TEST_F(RoadLabellerTest, AnchorsBeyondTheHorizonAreReported) {
  roads.BeginFrame();
  TLabelPath p;
  const vec2 pts[2] = {vec2(0, 0), vec2(100, 40)};
  ASSERT_EQ(1, BuildLabelPath(pts, 2, 0, p));
  // the point at 50 along the path is (46.42, 18.57) locally: map x = (742 + 32000) >> 5, y = (64000 - 594) >> 5
  host.beyondY = 1990;
  EXPECT_EQ(kLabelBehindHorizon, roads.TestHorizon(p, 50, true));
  ASSERT_EQ(1u, host.horizonAsks.size());
  EXPECT_EQ(vec2i(1023, 1981), host.horizonAsks[0].first);
  EXPECT_EQ(4, host.horizonAsks[0].second);  // shown labels ask with type 4
  host.beyondY = 1981;
  EXPECT_EQ(0u, roads.TestHorizon(p, 50, false));
  EXPECT_EQ(3, host.horizonAsks.back().second);  // new ones with 3
  host.beyondY = 1 << 30;
  host.horizonOff = true;
  EXPECT_EQ(0u, roads.TestHorizon(p, 50, true));
}

TEST_F(RoadLabellerTest, APathIsCutIntoItsRunsOnTheVisibleSideOfTheClipLine) {
  // The view's two frustum edges come down vertically on the view centre
  // (1000, 2000) and one map unit north of it, halfway to the frame's
  // corners there: the clip line runs from (0, 0) to (0, 1) locally.
  wayline_test::VerticalClipRoadLabelHost clipHost;
  roads.SetHost(&clipHost);
  roads.BeginFrame();
  ASSERT_TRUE(roads.IsClipLineActive());
  ASSERT_TRUE(roads.IsOnClipLine(vec2(0, 0)));
  ASSERT_TRUE(roads.IsOnClipLine(vec2(0, 1)));
  ASSERT_TRUE(roads.IsBeyondClipLine(vec2(1, 0)));  // beyond: x > 0
  const vec2 path[] = {vec2(-10, 0), vec2(-5, 0), vec2(5, 0), vec2(10, 0), vec2(-5, 5), vec2(-10, 5), vec2(0, 9),
                       vec2(4, 9)};
  const int32 n = int32(sizeof(path) / sizeof(path[0]));
  struct Run {
    std::vector<vec2> points;
    int32 start;
    bool entered;
  } runs[] = {
      {{vec2(-10, 0), vec2(-5, 0), vec2(0, 0)}, 0, false},                 // leaves through the line
      {{vec2(0, 10.0f / 3), vec2(-5, 5), vec2(-10, 5), vec2(0, 9)}, 4, true},  // enters, ends on the line
  };
  int32 i = 0;
  for (const Run& r : runs) {
    int32 start = -1;
    bool entered = false;
    tq7std::vector<vec2> out;
    ASSERT_EQ(int32(r.points.size()), roads.ClipPathToView(path, n, i, start, out, entered));
    for (size_t k = 0; k < r.points.size(); ++k) {
      EXPECT_NEAR(r.points[k].x, out[uint32(k)].x, 1e-4) << k;
      EXPECT_NEAR(r.points[k].y, out[uint32(k)].y, 1e-4) << k;
    }
    EXPECT_EQ(r.start, start);
    EXPECT_EQ(r.entered, entered);
  }
  // nothing visible is left
  int32 start = 0;
  bool entered = false;
  tq7std::vector<vec2> out;
  EXPECT_EQ(0, roads.ClipPathToView(path, n, i, start, out, entered));
  EXPECT_EQ(0, roads.ClipPathToView(path, 1, i, start, out, entered));
}

}  // namespace

// ---------------------------------------------------------------------------
// A frame over fake tiles: one local unit is one pixel.

namespace {

using TileHost = wayline_test::TileRoadLabelHost;

using StraightRoad = wayline_test::StraightRoadLabel;

class RoadFrameTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    roads.SetHost(&host);
    roads.GetLabelMask().Resize(recti(0, 0, 480, 800));
    roads.GetLabelMask().SetSampling(96);
    tile.lists[2].push_back(&road);
    host.tiles.push_back(&tile);
  }
  // A frame after the given time, on an empty mask.
  void Frame(int64 afterMs = 0) {
    host.now += afterMs;
    roads.GetLabelMask().Clear();
    EXPECT_EQ(0, roads.DrawFrame());
  }
  const TRoadLabelRecord* At(int16 anchor) {
    for (const TRoadLabelRecord& r : roads.Records())
      if (r.m_anchor == anchor) return &r;
    return nullptr;
  }
  TileHost host;
  CRoadLabeller roads{nullptr, nullptr};
  StraightRoad road;
  TRoadLabelTile tile;
};

TEST_F(RoadFrameTest, ANewNameGoesToTheCentreAnchorFirstAndFadesIn) {
  Frame();
  EXPECT_EQ(1, road.builds);
  EXPECT_TRUE(road.m_flags & TRoadLabelItem::kBuilt);
  EXPECT_FALSE(road.m_flags & TRoadLabelItem::kNoLabel);
  // the centre first, then the repetitions of level 1 (rank 3)
  ASSERT_EQ(3u, roads.Records().size());
  EXPECT_EQ(1, roads.Records()[0].m_anchor);
  EXPECT_EQ(0, roads.Records()[0].m_rank);
  for (int16 a : {int16(0), int16(2)}) {
    ASSERT_NE(nullptr, At(a));
    EXPECT_EQ(3, At(a)->m_rank);
  }
  for (const TRoadLabelRecord& r : roads.Records()) {
    EXPECT_TRUE(r.IsShown());
    EXPECT_TRUE(r.m_flags & TRoadLabelRecord::kFadingIn);
    EXPECT_EQ(host.now, r.m_stampMs);
    EXPECT_EQ(0, r.Alpha(host.now));
  }
  EXPECT_EQ(host.now + 250, host.deadline);
  EXPECT_EQ(3, road.m_sets[0].admitted);
  // the centre label's place is taken in the mask
  EXPECT_NE(0, roads.GetLabelMask().TestRect(recti(195, 295, 205, 305)));
  EXPECT_EQ(0, host.glyphDraws);  // fully transparent: not drawn yet

  // the next frames keep the places and the order; the fade ends
  Frame(100);
  ASSERT_EQ(3u, roads.Records().size());
  EXPECT_EQ(1, roads.Records()[0].m_anchor);
  EXPECT_EQ(32766, roads.Records()[0].m_order);
  EXPECT_EQ(102, roads.Records()[0].Alpha(host.now));
  EXPECT_EQ(3, host.glyphDraws);
  Frame(200);
  EXPECT_EQ(3u, roads.Records().size());
  for (const TRoadLabelRecord& r : roads.Records()) {
    EXPECT_TRUE(r.IsShown());
    EXPECT_EQ(0, r.m_stampMs);
    EXPECT_EQ(255, r.Alpha(host.now));
  }
  EXPECT_EQ(1, road.builds);  // built once
}

TEST_F(RoadFrameTest, EachFrameKeepsItsPlacedNamesWithTheBoxesTheMaskIsMarkedWith) {
  struct Step {
    int64 afterMs;
    uint8 alpha;  // the names are drawn with
  } steps[] = {{0, 0}, {100, 102}, {200, 255}};
  for (const Step& st : steps) {
    Frame(st.afterMs);
    const tq7std::vector<TPlacedRoadLabel>& placed = roads.PlacedLabels();
    const tq7std::vector<vec2>& corners = roads.PlacedCorners();
    ASSERT_EQ(3u, placed.size()) << st.afterMs;
    std::vector<float> starts;
    for (const TPlacedRoadLabel& p : placed) {
      EXPECT_EQ(road.m_pText, p.text);
      EXPECT_EQ(1, p.marked);
      EXPECT_EQ(0, p.screen);
      EXPECT_EQ(st.alpha, p.alpha) << st.afterMs;
      // one run along the straight road: its box 1.4 font heights across the
      // road and the text width plus 0.4 heights along it, round the anchor
      ASSERT_EQ(4u, p.count);
      ASSERT_LE(p.first + p.count, corners.size());
      float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
      for (uint32 i = p.first; i < p.first + p.count; ++i) {
        left = std::fmin(left, corners[i].x), right = std::fmax(right, corners[i].x);
        top = std::fmin(top, corners[i].y), bottom = std::fmax(bottom, corners[i].y);
      }
      EXPECT_NEAR(80 + 0.4f * 16, right - left, 0.01f);
      EXPECT_NEAR(1.4f * 16, bottom - top, 0.01f);
      EXPECT_NEAR(300, (top + bottom) / 2, 0.01f);
      starts.push_back(left + 3.2f);
      // the mask is marked inside the box and free beside it
      const int32 l = int32(std::ceil(left)), t = int32(std::ceil(top)), r = int32(right), b = int32(bottom);
      EXPECT_NE(0, roads.GetLabelMask().TestRect(recti(l + 2, t + 2, r - 2, b - 2)));
      EXPECT_EQ(0, roads.GetLabelMask().TestRect(recti(r + 3, t, r + 10, b)));
      EXPECT_EQ(0, roads.GetLabelMask().TestRect(recti(l - 10, t, l - 3, b)));
      EXPECT_EQ(0, roads.GetLabelMask().TestRect(recti(l, b + 3, r, b + 10)));
    }
    std::sort(starts.begin(), starts.end());
    ASSERT_EQ(3u, starts.size());
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(40 + 140 * k, starts[size_t(k)], 0.01f) << st.afterMs;
    // the local plane's points in map units: the view's centre at the origin
    const vec2d m = roads.LocalToMap(vec2(160, 300));
    EXPECT_DOUBLE_EQ(160, m.x);
    EXPECT_DOUBLE_EQ(-300, m.y);
  }
  // nothing of the last frame is kept once a frame places no name
  road.m_flags |= TRoadLabelItem::kDeleted;
  host.drop = true;
  Frame();
  EXPECT_TRUE(roads.PlacedLabels().empty());
  EXPECT_TRUE(roads.PlacedCorners().empty());
}

TEST_F(RoadFrameTest, AGoneOrHiddenRoadFadesOutOrIsDroppedAtOnce) {
  struct Case {
    uint32 itemFlag;
    bool drop;
    bool kept;     // still in the queue after two frames
    bool fading;   // shown and fading out after the first of them
  } cases[] = {
      {TRoadLabelItem::kDeleted, false, true, true},
      {TRoadLabelItem::kDeleted, true, false, false},
      {TRoadLabelItem::kHidden, false, true, true},
      {TRoadLabelItem::kHidden, true, true, false},
  };
  for (const Case& c : cases) {
    roads.Records().clear();
    road.m_used.clear();
    road.m_sets[0].placed = 0;
    road.m_flags = TRoadLabelItem::kActive | TRoadLabelItem::kBuilt;
    host.drop = false;
    Frame();
    ASSERT_EQ(3u, roads.Records().size());
    Frame(300);  // faded in
    road.m_flags |= c.itemFlag;
    host.drop = c.drop;
    const int32 redraws = host.redraws;
    Frame();
    const TRoadLabelRecord* r = At(1);
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(c.fading, r->IsShown() && (r->m_flags & TRoadLabelRecord::kFadingOut) != 0) << c.itemFlag << c.drop;
    if (c.itemFlag == TRoadLabelItem::kDeleted && c.drop) {
      EXPECT_EQ(-1, r->m_order);
      EXPECT_GT(host.redraws, redraws);
    }
    Frame();
    EXPECT_EQ(c.kept, At(1) != nullptr) << c.itemFlag << c.drop;
  }
}

TEST_F(RoadFrameTest, ANameThatNoLongerFitsTheBentRoadWhileTheMapMovesIsHeldBack) {
  // The centre name (anchor 200, x 180 to 260) loses its place: the road
  // turns a corner or a hairpin under it, or its place is taken in the mask.
  const vec2 straight[] = {vec2(20, 300), vec2(420, 300)};
  const vec2 corner[] = {vec2(20, 300), vec2(220, 300), vec2(220, 700)};
  const vec2 hairpin[] = {vec2(20, 300), vec2(220, 300), vec2(220, 312), vec2(20, 312), vec2(20, 700)};
  struct Case {
    const vec2* path;
    int32 n;
    bool moving, held;
  } cases[] = {{corner, 3, true, true}, {hairpin, 5, true, true}, {straight, 2, true, false},
               {corner, 3, false, false}};
  for (const Case& c : cases) {
    const std::string name = std::to_string(c.n) + (c.moving ? " moving" : " still");
    roads.Records().clear();
    road.m_used.clear();
    road.m_sets[0].placed = 0;
    road.m_flags = TRoadLabelItem::kActive | TRoadLabelItem::kBuilt;
    road.m_path = TLabelPath();
    ASSERT_EQ(1, BuildLabelPath(straight, 2, 0, road.m_path));
    host.moving = false;
    Frame();
    Frame(300);  // faded in
    ASSERT_NE(nullptr, At(1));
    ASSERT_TRUE(At(1)->IsShown());
    road.m_path = TLabelPath();
    ASSERT_EQ(1, BuildLabelPath(c.path, c.n, 0, road.m_path));
    host.moving = c.moving;
    roads.GetLabelMask().Clear();
    if (c.path == straight) roads.GetLabelMask().MarkRect(190, 290, 250, 310);  // taken
    EXPECT_EQ(0, roads.DrawFrame());
    const TRoadLabelRecord* r = At(1);
    ASSERT_NE(nullptr, r) << name;
    EXPECT_TRUE(r->IsShown()) << name;
    EXPECT_TRUE(r->m_flags & TRoadLabelRecord::kFadingOut) << name;
    EXPECT_EQ(host.now, r->m_stampMs) << name;
    EXPECT_EQ(c.held, (r->m_flags & TRoadLabelRecord::kHeldBack) != 0) << name;
    // when the fade ends a held-back record keeps its stamp (it waits 3000 ms from it)
    Frame(250);
    r = At(1);
    ASSERT_NE(nullptr, r) << name;
    EXPECT_FALSE(r->IsShown()) << name;
    EXPECT_EQ(c.held, r->m_stampMs != 0) << name;
  }
}

TEST_F(RoadFrameTest, ANameLeavesWorldModeByFadingOutAndComesBackInScreenMode) {
  Frame();
  Frame(300);
  host.pitch = 45;  // strongly tilted: screen mode
  Frame();
  const TRoadLabelRecord* r = At(1);
  ASSERT_NE(nullptr, r);
  EXPECT_TRUE(r->m_flags & TRoadLabelRecord::kFadingOut);
  EXPECT_TRUE(r->m_flags & TRoadLabelRecord::kModeChanged);
  EXPECT_FALSE(r->m_flags & TRoadLabelRecord::kScreen);
  EXPECT_GT(host.redraws, 0);
  // after the fade it is placed again in screen space (fading in)
  Frame(300);
  Frame();
  r = At(1);
  ASSERT_NE(nullptr, r);
  EXPECT_TRUE(r->IsShown());
  EXPECT_TRUE(r->m_flags & TRoadLabelRecord::kFadingIn);
  EXPECT_TRUE(r->m_flags & TRoadLabelRecord::kScreen);
}

TEST_F(RoadFrameTest, NothingIsDoneWhileTheSceneShowsAnotherMode) {
  host.sceneMode = 4;
  EXPECT_EQ(4, roads.DrawFrame());
  EXPECT_TRUE(roads.Records().empty());
  EXPECT_EQ(0, road.builds);
}

TEST_F(RoadFrameTest, LayerStylesSetFontHaloAndOverhang) {
  struct Case {
    int32 layer;
    bool screen, found, forced;
    int32 size;
    uint32 hAlign;
    float overhang, halo;
  } cases[] = {
      // 2.5 mm at 160 dpi = 16 px; +2
      {36, true, true, false, 18, 1, 18, 2},
      {36, false, true, false, 18, 1, 36, 4},   // world: x 2 local units per pixel
      {36, true, false, false, 24, 1, -1, 2},   // not found: density 2 x 11 + 2
      {52, true, true, true, 18, 1, 18, 2.8f},  // forced screen labels: halo x 1.4
      {65, true, true, false, 24, 4, 18, 2},    // not a road layer: the plain size
  };
  host.upp = 2;
  roads.BeginFrame();
  for (const Case& c : cases) {
    host.layerFound = c.found;
    host.forced = c.forced;
    const float before = roads.GetOverhang();
    roads.ApplyLayerStyle(c.layer, c.screen);
    ASSERT_FALSE(host.fonts.empty());
    const TRoadLabelFont& f = host.fonts.back();
    EXPECT_EQ(c.size, f.size) << c.layer;
    EXPECT_EQ(c.hAlign, f.hAlign) << c.layer;
    EXPECT_EQ(c.hAlign == 1 ? 16u : 32u, f.vAlign) << c.layer;
    EXPECT_FLOAT_EQ(c.overhang < 0 ? before : c.overhang, roads.GetOverhang()) << c.layer;
    EXPECT_FLOAT_EQ(c.halo, roads.GetHaloWidth()) << c.layer;
    EXPECT_EQ(0xFF000000u, f.textColour);  // no colour slot
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Screen-space labels: a view tilted to 45 degrees places names in pixels
// along the projected roads (here local units are pixels).

namespace {

float Distance(const vec2& a, const vec2& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// A road through the points with one label anchor; 8 pixels a character.
struct PathRoad : TRoadLabelItem {
  PathRoad(std::initializer_list<vec2> pts, float anchor, const wchar* text = u"Main Roads") {
    std::vector<vec2> v(pts);
    BuildLabelPath(v.data(), int32(v.size()), 0, m_path);
    m_pText = text;
    int32 n = 0;
    while (text && text[n]) ++n;
    for (int32 i = 0; i < n; ++i) m_advances.push_back(8);
    m_textWidth = 8.0f * float(n);
    m_anchors.push_back(anchor);
    TRoadAnchorSet set;
    set.n = 1;
    m_sets.push_back(set);
  }
};

class ScreenLabelTest : public RoadFrameTest {
 protected:
  void SetUp() override {
    RoadFrameTest::SetUp();
    tile.lists[2].clear();
    host.pitch = 45;
  }
  const TRoadLabelRecord* Of(const TRoadLabelItem* item) {
    for (const TRoadLabelRecord& r : roads.Records())
      if (r.m_pItem == item) return &r;
    return nullptr;
  }
  bool Shown(const TRoadLabelItem* item) {
    const TRoadLabelRecord* r = Of(item);
    return r && r->IsShown();
  }
};

TEST_F(ScreenLabelTest, ANameIsFittedInPixelsMeasuredOncePerItemAndFadesIn) {
  tile.lists[2].push_back(&road);  // three anchors 140 pixels apart
  Frame();
  ASSERT_EQ(3u, roads.Records().size());
  EXPECT_EQ(1, host.measures);  // consecutive records of one item: measured once
  EXPECT_EQ(1, host.screenBatches);
  const TRoadLabelRecord* centre = At(1);
  ASSERT_NE(nullptr, centre);
  EXPECT_TRUE(centre->m_flags & TRoadLabelRecord::kScreen);
  EXPECT_TRUE(centre->IsShown());
  EXPECT_TRUE(centre->m_flags & TRoadLabelRecord::kFadingIn);
  EXPECT_EQ(host.now + 250, host.deadline);
  // the repetitions lie closer than 40 + 480 / 3 pixels to the centre label
  for (int16 a : {int16(0), int16(2)}) {
    ASSERT_NE(nullptr, At(a));
    EXPECT_FALSE(At(a)->IsShown()) << a;
  }
  // the centre label's place is taken in pixels: x 180 .. 260 at y 300
  EXPECT_NE(0, roads.GetLabelMask().TestRect(recti(200, 295, 240, 305)));
  Frame(100);
  EXPECT_EQ(2, host.measures);
  EXPECT_EQ(102, At(1)->Alpha(host.now));
  EXPECT_EQ(1, host.glyphDraws);
  Frame(200);
  EXPECT_EQ(255, At(1)->Alpha(host.now));
  EXPECT_EQ(0, At(1)->m_stampMs);
}

TEST_F(ScreenLabelTest, EqualNamesOfOneLayerKeepTheirDistance) {
  // the names' span ends lie 40 pixels left and right of the anchors
  struct Case {
    float dy;
    bool second;
  } cases[] = {{199, false}, {200, true}, {300, true}};
  for (const Case& c : cases) {
    roads.Records().clear();
    tile.lists[2].clear();
    PathRoad a({vec2(20, 300), vec2(420, 300)}, 200), b({vec2(20, 300 + c.dy), vec2(420, 300 + c.dy)}, 200);
    tile.lists[2].push_back(&a);
    tile.lists[2].push_back(&b);
    Frame();
    EXPECT_TRUE(Shown(&a)) << c.dy;
    EXPECT_EQ(c.second, Shown(&b)) << c.dy;
    roads.Records().clear();
  }
  // both shown, then the second road comes close: its name fades out
  PathRoad a({vec2(20, 300), vec2(420, 300)}, 200), b({vec2(20, 600), vec2(420, 600)}, 200);
  tile.lists[2].clear();
  tile.lists[2].push_back(&a);
  tile.lists[2].push_back(&b);
  Frame();
  Frame(300);
  ASSERT_TRUE(Shown(&a) && Shown(&b));
  const vec2 near[2] = {vec2(20, 400), vec2(420, 400)};
  BuildLabelPath(near, 2, 0, b.m_path);
  Frame();
  EXPECT_TRUE(Shown(&a));
  ASSERT_NE(nullptr, Of(&b));
  EXPECT_TRUE(Of(&b)->IsShown());
  EXPECT_TRUE(Of(&b)->m_flags & TRoadLabelRecord::kFadingOut);
  EXPECT_EQ(0, roads.GetLabelMask().TestRect(recti(200, 395, 240, 405))) << "the fading duplicate takes no space";
  Frame(300);
  Frame();
  EXPECT_FALSE(Shown(&b));
}

TEST_F(ScreenLabelTest, ARoadLeavingThroughTheClipLineKeepsItsNameOnlyWhereItsRunHoldsTheAnchor) {
  // the clip line y = 400: the screen above it (y < 400) lies beyond
  host.clip = true;
  host.clipFrom = vec2(0, 400), host.clipTo = vec2(480, 400);
  struct Case {
    float anchor;  // along the road from (200, 100) down to (200, 700)
    bool shown;
  } cases[] = {
      {400, true},   // y 500: in the visible run, 100 pixels after the crossing
      {100, false},  // y 200: beyond the line
      {320, false},  // y 420: visible, but the text runs 20 pixels past the crossing
  };
  for (const Case& c : cases) {
    roads.Records().clear();
    tile.lists[2].clear();
    PathRoad road({vec2(200, 100), vec2(200, 700)}, c.anchor);
    tile.lists[2].push_back(&road);
    const int32 draws = host.glyphDraws;
    Frame();
    Frame(100);
    EXPECT_EQ(c.shown, Shown(&road)) << c.anchor;
    EXPECT_EQ(c.shown, host.glyphDraws > draws) << c.anchor;
    roads.Records().clear();
  }
  // the line itself: two frustum edges met with the ground, averaged with the footprint corners
  roads.BeginFrame();
  vec2 line[2];
  ASSERT_TRUE(roads.ComputeClipLine(line));
  EXPECT_FLOAT_EQ(0, line[0].x);
  EXPECT_FLOAT_EQ(400, line[0].y);
  EXPECT_FLOAT_EQ(480, line[1].x);
  EXPECT_FLOAT_EQ(400, line[1].y);
}

TEST_F(ScreenLabelTest, AMissingTextIsReportedAndTheRecordSkipped) {
  PathRoad road({vec2(20, 300), vec2(420, 300)}, 200, nullptr);
  tile.lists[2].push_back(&road);
  Frame();
  Frame(300);
  EXPECT_FALSE(Shown(&road));
  EXPECT_EQ(0, host.glyphDraws);
  EXPECT_EQ(0, host.measures);
  EXPECT_LE(1, log->Count("pszStr != NULL"));
}

TEST_F(ScreenLabelTest, RaisingThePitchFadesScreenNamesOutBeforeTheyComeBackFlat) {
  StraightRoad one(0);  // the centre label only
  tile.lists[2].push_back(&one);
  Frame();
  Frame(300);
  ASSERT_TRUE(Shown(&one));
  ASSERT_TRUE(Of(&one)->m_flags & TRoadLabelRecord::kScreen);
  host.pitch = 55;
  const int32 redraws = host.redraws;
  Frame();
  const TRoadLabelRecord* r = Of(&one);
  ASSERT_NE(nullptr, r);
  EXPECT_TRUE(r->IsShown());
  EXPECT_TRUE(r->m_flags & TRoadLabelRecord::kFadingOut);
  EXPECT_TRUE(r->m_flags & TRoadLabelRecord::kModeChanged);
  EXPECT_NE(0, roads.GetLabelMask().TestRect(recti(200, 295, 240, 305))) << "its boxes stay taken while it fades";
  EXPECT_GT(host.redraws, redraws);
  Frame(300);
  Frame();
  r = Of(&one);
  ASSERT_NE(nullptr, r);
  EXPECT_TRUE(r->IsShown());
  EXPECT_FALSE(r->m_flags & TRoadLabelRecord::kScreen);
}

// A street grid named in world mode (pitches 90, 55, 50) and in screen mode
// (45, 40):
// every drawn run lies along its street, half a font height beside it; each
// frame is kept as a picture (streets grey, runs as boxes).
TEST_F(ScreenLabelTest, AStreetGridIsNamedAlongItsStreetsInBothModes) {
  struct Street {
    vec2 a, b;
    const wchar* name;
    float anchor;  // along the street
  } streets[] = {
      {vec2(20, 150), vec2(460, 150), u"Harbour Street", 150}, {vec2(20, 330), vec2(460, 330), u"Mill Lane", 150},
      {vec2(20, 510), vec2(460, 510), u"Station Road", 150},   {vec2(20, 690), vec2(460, 690), u"Bridge Row", 150},
      {vec2(120, 40), vec2(120, 760), u"North Avenue", 380},   {vec2(360, 40), vec2(360, 760), u"Chapel Walk", 240},
  };

  for (float pitch : {90.0f, 55.0f, 50.0f, 45.0f, 40.0f}) {
    wayline_test::GlyphRunsRoadLabelHost h;
    h.tiles.push_back(&tile);
    h.pitch = pitch;
    CRoadLabeller grid(nullptr, nullptr);
    grid.SetHost(&h);
    grid.GetLabelMask().Resize(recti(0, 0, 480, 800));
    grid.GetLabelMask().SetSampling(96);
    std::vector<std::unique_ptr<PathRoad>> roads;
    tile.lists[2].clear();
    for (const Street& st : streets) {
      roads.emplace_back(new PathRoad({st.a, st.b}, st.anchor, st.name));
      tile.lists[2].push_back(roads.back().get());
    }
    for (int64 t : {0, 300, 16}) {
      h.now += t;
      h.runs.clear();
      grid.GetLabelMask().Clear();
      grid.DrawFrame();
    }
    std::set<int> named;
    for (const TLabelGlyph& g : h.runs) {
      bool along = false;
      for (const Street& st : streets) {
        const vec2 d((st.b.x - st.a.x) / Distance(st.a, st.b), (st.b.y - st.a.y) / Distance(st.a, st.b));
        const float side = (g.x - st.a.x) * d.y - (g.y - st.a.y) * d.x;  // distance from the street's line
        const bool parallel = std::fabs(g.dx * d.y - g.dy * d.x) < 1e-3f;
        if (parallel && std::fabs(std::fabs(side) - 8) < 0.5f) {
          along = true;
          named.insert(int(&st - streets));
        }
      }
      EXPECT_TRUE(along) << pitch << " run at " << g.x << "," << g.y;
    }
    EXPECT_EQ(6u, named.size()) << pitch << ": every street carries its name";
    EXPECT_EQ(pitch < 49, grid.IsScreenMode()) << pitch;
    // the picture
    tq7POffscreen img;
    ASSERT_TRUE(img.Create(480, 800, 24, tq7POffscreen::clrTypeRGB, 1));
    std::memset(img.GetBits(), 0xFF, size_t(img.GetLineSize()) * 800);
    auto dot = [&](int32 x, int32 y, uint8 v) {
      if (x >= 0 && y >= 0 && x < 480 && y < 800) std::memset(img.GetBits() + size_t(y) * img.GetLineSize() + size_t(x) * 3, v, 3);
    };
    for (const Street& st : streets)
      for (float k = 0; k <= Distance(st.a, st.b); k += 0.5f)
        for (int32 w = -3; w <= 3; ++w) {
          const float ux = (st.b.x - st.a.x) / Distance(st.a, st.b), uy = (st.b.y - st.a.y) / Distance(st.a, st.b);
          dot(int32(st.a.x + ux * k - uy * float(w)), int32(st.a.y + uy * k + ux * float(w)), 0xC0);
        }
    for (const TLabelGlyph& g : h.runs)
      for (float k = 0; k < g.width; k += 0.5f)
        for (float v = 0; v < 12; v += 0.5f) dot(int32(g.x + g.dx * k + g.dy * v - g.dy * 6), int32(g.y + g.dy * k - g.dx * v + g.dx * 6), 0x20);
    EXPECT_FALSE(imaging_test::DumpPng("road_names_pitch_" + std::to_string(int(pitch)), img).empty());
    tile.lists[2].clear();
  }
}

// A name fading in, drawn at 0, 175 and 350 ms: not drawn at first, then in
// the colour's alpha of the ramp, then opaque; each frame kept as a picture.
TEST_F(ScreenLabelTest, AFadeInIsDrawnWithTheRampsAlpha) {
  wayline_test::GlyphRunsRoadLabelHost h;
  PathRoad road({vec2(40, 100), vec2(440, 100)}, 200, u"Market Square");
  TRoadLabelTile one;
  one.lists[2].push_back(&road);
  h.tiles.push_back(&one);
  CRoadLabeller fade(nullptr, nullptr);
  fade.SetHost(&h);
  fade.GetLabelMask().Resize(recti(0, 0, 480, 800));
  fade.GetLabelMask().SetSampling(96);
  struct Step {
    int64 atMs;
    uint32 alpha;  // 0: not drawn
  } steps[] = {{0, 0}, {175, 178}, {350, 255}};
  const int64 start = h.now;
  for (const Step& st : steps) {
    h.now = start + st.atMs;
    h.alphaRuns.clear();
    fade.GetLabelMask().Clear();
    fade.DrawFrame();
    if (st.alpha == 0) {
      EXPECT_TRUE(h.alphaRuns.empty()) << st.atMs;
    } else {
      ASSERT_FALSE(h.alphaRuns.empty()) << st.atMs;
      for (const auto& r : h.alphaRuns) EXPECT_EQ(st.alpha, r.first) << st.atMs;
    }
    EXPECT_EQ(0xFF000000u, h.colour) << "the colour is given back";
    tq7POffscreen img;
    ASSERT_TRUE(img.Create(480, 200, 24, tq7POffscreen::clrTypeRGB, 1));
    std::memset(img.GetBits(), 0xFF, size_t(img.GetLineSize()) * 200);
    for (const auto& r : h.alphaRuns)
      for (float k = 0; k < r.second.width; k += 0.5f)
        for (int32 v = 0; v < 12; ++v) {
          const int32 x = int32(r.second.x + r.second.dx * k), y = int32(r.second.y) - 6 + v;
          if (x >= 0 && x < 480 && y >= 0 && y < 200)
            std::memset(img.GetBits() + size_t(y) * img.GetLineSize() + size_t(x) * 3, int(255 - r.first), 3);
        }
    EXPECT_FALSE(imaging_test::DumpPng("road_name_fade_" + std::to_string(st.atMs), img).empty());
  }
}

TEST(ClipLineTest, FlatCamerasAndEdgesAlongTheGroundGiveNone) {
  wayline_test::SlantedFrustumRoadLabelHost host;
  CRoadLabeller roads(nullptr, nullptr);
  roads.SetHost(&host);
  roads.BeginFrame();
  vec2 line[2];
  ASSERT_TRUE(roads.ComputeClipLine(line));
  // (3530 + 3000) / 2 = 3265 and (640 + 1000) / 2 = 820 in camera units
  EXPECT_FLOAT_EQ(float((3265 - 1600) / 32.0 / 0.5), line[0].x);
  EXPECT_FLOAT_EQ(float((320 - 820) / 32.0), line[0].y);
  // the second edge hits (0, 100): (0 + 0) / 2, (3200 - 2000) / 2
  EXPECT_FLOAT_EQ(float((0 - 1600) / 32.0 / 0.5), line[1].x);
  EXPECT_FLOAT_EQ(float((320 - 600) / 32.0), line[1].y);
  host.dz = 1e-10;
  EXPECT_FALSE(roads.ComputeClipLine(line));
  host.dz = -1, host.flat = true;
  EXPECT_FALSE(roads.ComputeClipLine(line));
}

TEST(RoadLabelResetTest, AResetDropsTheRecordsAndTheVisibleTilesItems) {
  wayline_test::CountingRoadLabelTile tile;
  StraightRoad road;
  tile.lists[4].push_back(&road);
  wayline_test::TileRoadLabelHost host;
  host.tiles.push_back(&tile);
  CRoadLabeller roads(nullptr, nullptr);
  roads.SetHost(&host);
  roads.Records().push_back(TRoadLabelRecord());
  roads.Reset();
  EXPECT_TRUE(roads.Records().empty());
  EXPECT_EQ(1, tile.drops);
  EXPECT_TRUE(tile.lists[4].empty());
}

}  // namespace
