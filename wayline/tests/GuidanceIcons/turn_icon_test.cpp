// The junction picture over a synthetic icon set in a real icon database:
// piece numbers, the rounds and order of pieces, colours by day and night, the cache signature with
// textures, centring within the square and the per-pixel compositing rules.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "Engine/Navigation/TurnAGIcon.h"
#include "Engine/Navigation/MapServiceStyle.h"
#include "guidance_artwork.h"
#include "icon_pictures.h"
#include "platform_fixture.h"
#include "support/picture_textures.h"
#include "support/synthetic_pieces.h"

namespace {

using guidance_test::Bitmap32;
using guidance_test::SyntheticPieces;
typedef CAbstractGeometryItem Item;

constexpr uint32 kArrow = guidance_test::kArrowKey;

Item Route(int32 to, int32 shape = Item::EStraight) { return Item(shape, 0, 2, 0, 6, to, 0); }
Item Side(int32 from, int32 marked = 0) { return Item(Item::EStraight, 1, 0, marked, from, -1, 0); }

class TurnIconTest : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // Arms, ring, marks and route arrows drawn as shapes in the key colours.
    guidance_test::AddJunctionArtwork(pieces);
    ASSERT_NO_FATAL_FAILURE(Reopen());
    CurrentMapServiceStyle() = TMapServiceStyle();
  }
  void TearDown() override {
    CurrentMapServiceStyle() = TMapServiceStyle();
    PlatformTest::TearDown();
  }
  void Bind(const std::vector<Item>& items, int32 mode = 0) {
    geometry.Clear();
    for (const Item& i : items) ASSERT_TRUE(geometry.AddItem(i));
    geometry.SetValues(mode, 1, 0, 0);
    icon.SetGeometry(&geometry);
  }
  static std::set<uint32> Colours(const Bitmap32& b) {
    std::set<uint32> out;
    for (int32 y = 0; y < b.h; ++y)
      for (int32 x = 0; x < b.w; ++x)
        if (b.At(x, y) >> 24 == 0xFF) out.insert(b.At(x, y));
    return out;
  }

  // The pieces as they are now in a new icon database, the junction icon
  // drawing from it.
  void Reopen() {
    service = pieces.Open();
    ASSERT_NE(nullptr, service);
    icon.SetIconService(service);
  }
  // The picture at side x side drawn from the pieces as they are now.
  std::vector<uint8> Picture(int32 side) {
    Reopen();
    Bitmap32 b(side, side);
    EXPECT_EQ(0, icon.Render(b, false));
    return b.bytes;
  }
  // The pieces that show in the picture at side x side, found among `among`:
  // each one whose drawing clear (transparent at its natural size, so that
  // the layout stays) changes the picture. 0 stands for the pieces outside
  // `among`, all drawn clear at once. The pictures are drawn in four
  // colours of the map style's own (by day outlines and fills share one
  // grey, and a fill over its outline does not show). The icon draws from
  // the whole set again afterwards, in the style it had.
  std::set<uint32> Drawn(int32 side, const std::set<uint32>& among) {
    const TMapServiceStyle style = CurrentMapServiceStyle();
    CurrentMapServiceStyle().hasJunctionColours = true;
    const uint32 own[4] = {0xFF2040C0u, 0xFFC04020u, 0xFFFFFFFFu, 0xFF000000u};
    std::copy(own, own + 4, CurrentMapServiceStyle().junctionColours);
    const std::map<uint32, SyntheticPieces::Piece> all = pieces.pieces;
    auto clear = [&](uint32 id) {
      const tq7Api::TSize size = all.at(id).size;
      pieces.Add(id, size.width, size.height, guidance_test::kClear);
    };
    const std::vector<uint8> whole = Picture(side);
    std::set<uint32> out;
    for (const auto& p : all)
      if (!among.count(p.first)) clear(p.first);
    if (Picture(side) != whole) out.insert(0);
    pieces.pieces = all;
    for (uint32 id : among) {
      if (!all.count(id)) continue;
      clear(id);
      if (Picture(side) != whole) out.insert(id);
      pieces.pieces = all;
    }
    CurrentMapServiceStyle() = style;
    Reopen();
    return out;
  }
  // Whether, on the middle row of the pixels of colour `under`, a pixel of
  // colour `over` lies between two of them: drawn over them, not beside.
  static bool OverTheMiddleRow(const Bitmap32& b, uint32 under, uint32 over) {
    int32 top = -1, bottom = -1;
    for (int32 y = 0; y < b.h; ++y)
      for (int32 x = 0; x < b.w; ++x)
        if (b.At(x, y) == under) {
          if (top < 0) top = y;
          bottom = y;
        }
    if (top < 0) return false;
    const int32 y = (top + bottom) / 2;
    int32 left = -1, right = -1;
    for (int32 x = 0; x < b.w; ++x)
      if (b.At(x, y) == under) {
        if (left < 0) left = x;
        right = x;
      }
    for (int32 x = left + 1; x < right; ++x)
      if (b.At(x, y) == over) return true;
    return false;
  }

  // Opaque pixels of a colour between opaque colours a and b (neither of
  // them), each channel where the same mix of the two puts it.
  static int Blended(const Bitmap32& bitmap, uint32 a, uint32 b) {
    auto channel = [](uint32 c, int shift) { return float(c >> shift & 0xFF); };
    int n = 0;
    for (int32 y = 0; y < bitmap.h; ++y)
      for (int32 x = 0; x < bitmap.w; ++x) {
        const uint32 p = bitmap.At(x, y);
        if (p >> 24 != 0xFF) continue;
        const float t = (channel(p, 16) - channel(a, 16)) / (channel(b, 16) - channel(a, 16));
        bool on = t > 0.1f && t < 0.9f;
        for (int shift : {8, 0})
          on = on && std::fabs(channel(p, shift) - (channel(a, shift) + t * (channel(b, shift) - channel(a, shift)))) <= 6;
        n += on;
      }
    return n;
  }

  SyntheticPieces pieces;
  tq7Api::Icon::Service* service = nullptr;
  CAbstractGeometry geometry;
  guidance_test::PictureTextures host;  // outlives the icon, which deletes its texture there
  CTurnAGIcon icon;
};

TEST_F(TurnIconTest, PieceNumbers) {
  struct Arm {
    int32 d, v;
    bool narrow;
    uint32 want;
  } arms[] = {{0, 0, false, 28159}, {8, 0, false, 28175}, {9, 0, false, 28153}, {11, 1, false, 28156},
              {0, 0, true, 28196},  {10, 1, true, 28191},  {0, 2, false, 28058}, {10, 3, false, 28053},
              {12, 0, false, 0},    {-1, 0, false, 0}};
  for (const Arm& a : arms) EXPECT_EQ(a.want, CTurnAGIcon::JunctionArmIconNumber(a.d, a.v, a.narrow)) << a.d;
  struct Arrow {
    int32 t;
    bool styled, alternate;
    uint32 want;
  } arrows[] = {{1, false, false, 28000}, {1, false, true, 28179}, {1, true, true, 28216}, {6, false, false, 28033},
                {13, true, false, 28215}, {14, false, false, 28048}, {37, false, false, 28084},
                {38, false, false, 28048}, {61, true, false, 28084}, {62, false, false, 28127},
                {69, false, false, 28134}, {70, false, false, 0},    {0, false, false, 0}};
  for (const Arrow& a : arrows)
    EXPECT_EQ(a.want, CTurnAGIcon::JunctionArrowIconNumber(a.t, a.styled, a.alternate)) << a.t;
}

TEST_F(TurnIconTest, BelowSixtyFourOnlyTheFillRoundIsDrawn) {
  Bind({Route(12), Side(3), Side(9)});
  ASSERT_EQ(13, icon.GetTemplate());
  ASSERT_EQ((1 << 2) | (1 << 8), icon.GetArmMask());
  Bitmap32 small(48, 48);
  ASSERT_EQ(0, icon.Render(small, false));
  // The pieces of the layout variant that fills the square best.
  auto arm = [&](int32 d, int32 v) { return CTurnAGIcon::JunctionArmIconNumber(d, v, icon.IsNarrowArms()); };
  auto arrow = [&] { return CTurnAGIcon::JunctionArrowIconNumber(13, false, icon.IsAlternateArrows()); };
  const std::set<uint32> fills{arm(2, 1), arm(8, 1), arrow()};
  EXPECT_EQ(fills, Drawn(48, fills)) << "fill arms at 3 and 9 and the arrow";
  // The arrow (white by day) across the fill arms (grey).
  EXPECT_TRUE(OverTheMiddleRow(small, 0xFFAFAFAFu, 0xFFFFFFFFu)) << "the arrow drawn after the arms";
  ASSERT_NO_FATAL_FAILURE(Reopen());
  Bitmap32 big(64, 64);
  ASSERT_EQ(0, icon.Render(big, false));
  const std::set<uint32> both{arm(2, 0), arm(8, 0), arm(2, 1), arm(8, 1), arrow()};
  EXPECT_EQ(both, Drawn(64, both)) << "outline and fill arms at 3 and 9 and the arrow";
  EXPECT_TRUE(OverTheMiddleRow(big, 0xFFAFAFAFu, 0xFFFFFFFFu));
  // In the map style's own colours the outline round shows at 64 only.
  CurrentMapServiceStyle().hasJunctionColours = true;
  const uint32 own[4] = {0xFF2040C0u, 0xFFC04020u, 0xFFFFFFFFu, 0xFF000000u};
  std::copy(own, own + 4, CurrentMapServiceStyle().junctionColours);
  for (Bitmap32* b : {&small, &big}) {
    SCOPED_TRACE(b->w);
    ASSERT_EQ(0, icon.Render(*b, false));
    EXPECT_TRUE(Colours(*b).count(own[1])) << "fill arms";
    // (Fill edges over outlines blend the two colours.)
    EXPECT_EQ(b->w == 64, Blended(*b, own[0], own[1]) > 10) << "outline arms";
  }
}

TEST_F(TurnIconTest, RoundaboutDrawsTheRingFirstThenArmsThenTheArrow) {
  Bind({Route(3, Item::ECircleSegment), Side(3), Side(9)}, 1);
  ASSERT_EQ(16, icon.GetTemplate());
  Bitmap32 bitmap(64, 64);
  ASSERT_EQ(0, icon.Render(bitmap, false));
  // The rings, the arms at 3 and 9 in both rounds and the arrow.
  const std::set<uint32> drawn{28050, 28062, 28074, 28049, 28061, 28073, 28088};
  EXPECT_EQ(drawn, Drawn(64, drawn));
  EXPECT_TRUE(OverTheMiddleRow(bitmap, 0xFFAFAFAFu, 0xFFFFFFFFu)) << "the arrow drawn after the ring and arms";
  // With outlines and fills of their own colours, the soft edges of the fill
  // round, drawn over the outlines, blend the two colours; outlines drawn
  // after the fills would only raise the edges' alpha.
  CurrentMapServiceStyle().hasJunctionColours = true;
  const uint32 own[4] = {0xFF2040C0u, 0xFFC04020u, 0xFFFFFFFFu, 0xFF000000u};
  std::copy(own, own + 4, CurrentMapServiceStyle().junctionColours);
  ASSERT_NO_FATAL_FAILURE(Reopen());
  ASSERT_EQ(0, icon.Render(bitmap, false));
  EXPECT_GT(Blended(bitmap, own[0], own[1]), 10) << "fills over outlines";
}

TEST_F(TurnIconTest, DayAndNightColours) {
  Bind({Route(12), Side(3), Side(9)});
  struct Case {
    bool night;
    uint32 fill, arrow;
  } cases[] = {{false, 0xFFAFAFAFu, 0xFFFFFFFFu}, {true, 0xFF7D7D7Du, 0xFF000000u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.night ? "night" : "day");
    CurrentMapServiceStyle().night = c.night;
    Bitmap32 bitmap(64, 64);
    ASSERT_EQ(0, icon.Render(bitmap, false));
    const std::set<uint32> colours = Colours(bitmap);
    EXPECT_TRUE(colours.count(c.fill)) << "arms";
    EXPECT_TRUE(colours.count(c.arrow)) << "route arrow";
    EXPECT_FALSE(colours.count(0xFF996600u)) << "no key colour left";
    EXPECT_FALSE(colours.count(0xFF7F5B00u));
  }
  CurrentMapServiceStyle().hasJunctionColours = true;
  const uint32 own[4] = {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u};
  for (int i = 0; i < 4; ++i) CurrentMapServiceStyle().junctionColours[i] = own[i];
  Bitmap32 bitmap(64, 64);
  ASSERT_EQ(0, icon.Render(bitmap, false));
  EXPECT_TRUE(Colours(bitmap).count(0xFF405060u)) << "the map service's own fill colour";
  EXPECT_TRUE(Colours(bitmap).count(0xFF708090u));
}

// Every junction template (the route from 6 to each direction, side roads at
// 3 and 9; a roundabout exit to 3) by day and by night at 128 px, written
// into the build folder's icon pictures.
TEST_F(TurnIconTest, EveryTemplateIsDrawnByDayAndByNight) {
  struct Case {
    int32 to;
    bool roundabout;
  };
  std::vector<Case> cases;
  for (int32 to = 1; to <= 12; ++to) cases.push_back({to, false});
  cases.push_back({3, true});
  std::set<int32> templates;
  for (const Case& c : cases) {
    if (c.roundabout)
      Bind({Route(c.to, Item::ECircleSegment), Side(3), Side(9)}, 1);
    else
      Bind({Route(c.to), Side(c.to == 3 ? 2 : 3), Side(c.to == 9 ? 10 : 9)});
    ASSERT_GT(icon.GetTemplate(), 0) << c.to;
    templates.insert(icon.GetTemplate());
    for (bool night : {false, true}) {
      SCOPED_TRACE(testing::Message() << "to " << c.to << (c.roundabout ? " roundabout" : "") << (night ? " night" : ""));
      CurrentMapServiceStyle().night = night;
      Bitmap32 bitmap(128, 128);
      ASSERT_EQ(0, icon.Render(bitmap, true));
      EXPECT_TRUE(Colours(bitmap).count(night ? 0xFF000000u : 0xFFFFFFFFu)) << "route arrow";
      const std::string path = guidance_test::DumpIcon(
          "junction_t" + std::to_string(icon.GetTemplate()) + "_to" + std::to_string(c.to) + (night ? "_night" : "_day"),
          bitmap);
      int32 w = 0, h = 0;
      ASSERT_TRUE(guidance_test::PngSize(path, w, h)) << path;
      EXPECT_EQ(128, w);
      EXPECT_EQ(128, h);
    }
  }
  CurrentMapServiceStyle().night = false;
  EXPECT_GE(templates.size(), 6u) << "the directions give different templates";
}

// Where the arrow of an instruction points. The junction has side roads at 6
// and 9 (3 when the route leaves to 9): the bottom end of the arm at 6 gives
// the centre's column, the far end of the arm at 9 (or 3) its row and the
// scale. The arrow's colour must lie on the entry, on the exit and, round a
// roundabout, on the side of the ring it drives past, and nowhere else at the
// same distance from the centre.
TEST_F(TurnIconTest, TheArrowLeavesTheJunctionTowardsTheInstructionsExit) {
  struct Case {
    const char* what;
    int32 to;
    bool roundabout;
    int32 alternative;
    int32 wantTemplate;
  } cases[] = {
      {"straight on", 12, false, 1, 13},   {"slight right", 2, false, 1, 2}, {"right", 3, false, 1, 3},
      {"sharp right", 4, false, 1, 4},     {"sharp right, far", 5, false, 1, 5},
      {"sharp left", 8, false, 1, 9},      {"left", 9, false, 1, 10},        {"slight left", 11, false, 1, 12},
      {"slight right, early", 1, false, 1, 1}, {"U-turn to the left", 6, false, 1, 7},
      {"U-turn to the right", 6, false, 0, 6}, {"roundabout, first exit", 3, true, 1, 16},
      {"roundabout, straight across", 12, true, 1, 25}, {"roundabout, third exit", 9, true, 1, 22},
      {"roundabout driven clockwise, across", 12, true, 0, 37},
  };
  const uint32 arrow = 0xFFFFFFFFu;  // the day's arrow colour
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int32 side = c.to == 9 ? 3 : 9;
    geometry.Clear();
    ASSERT_TRUE(geometry.AddItem(Route(c.to, c.roundabout ? Item::ECircleSegment : Item::EStraight)));
    ASSERT_TRUE(geometry.AddItem(Side(6)));
    ASSERT_TRUE(geometry.AddItem(Side(side)));
    geometry.SetValues(c.roundabout ? 1 : 0, c.alternative, 0, 0);
    icon.SetGeometry(&geometry);
    ASSERT_EQ(c.wantTemplate, icon.GetTemplate());
    Bitmap32 bitmap(128, 128);
    ASSERT_EQ(0, icon.Render(bitmap, true));
    auto drawn = [&](int32 x, int32 y) { return (bitmap.At(x, y) >> 24) != 0; };
    int32 bottom = -1;
    for (int32 y = 0; y < 128; ++y)
      for (int32 x = 0; x < 128; ++x)
        if (drawn(x, y)) bottom = y;
    ASSERT_GE(bottom, 0);
    int32 first = 128, last = -1;
    for (int32 x = 0; x < 128; ++x)
      if (drawn(x, bottom)) first = std::min(first, x), last = std::max(last, x);
    const float cx = float(first + last) / 2;
    int32 end = side == 9 ? 128 : -1;
    for (int32 y = 0; y < 128; ++y)
      for (int32 x = 0; x < 128; ++x)
        if (drawn(x, y)) end = side == 9 ? std::min(end, x) : std::max(end, x);
    first = 128, last = -1;
    for (int32 y = 0; y < 128; ++y)
      if (drawn(end, y)) first = std::min(first, y), last = std::max(last, y);
    const float cy = float(first + last) / 2;
    const float arm = icon.IsNarrowArms() && !c.roundabout ? guidance_test::kNarrowArmLength : guidance_test::kArmLength;
    const float unit = (float(bottom) + 0.5f - cy) / arm;
    ASSERT_GT(unit, 1.5f) << "the junction fills the square";
    EXPECT_NEAR(std::fabs(float(end) + 0.5f - cx) / arm, unit, 0.15f) << "both arms measure the same";
    // Arrow colour within a pixel of a point given in artwork units.
    auto arrowAt = [&](guidance_test::Point p) {
      const int32 x = int32(std::lround(cx + p.x * unit)), y = int32(std::lround(cy + p.y * unit));
      for (int32 j = y - 1; j <= y + 1; ++j)
        for (int32 i = x - 1; i <= x + 1; ++i)
          if (i >= 0 && j >= 0 && i < 128 && j < 128 && bitmap.At(i, j) == arrow) return true;
      return false;
    };
    const float r = 13.5f;
    auto onClock = [&](int32 h) {
      const guidance_test::Point u = guidance_test::Clock(float(h));
      return arrowAt(guidance_test::Point{u.x * r, u.y * r});
    };
    EXPECT_TRUE(onClock(6)) << "the arrow comes in on the entry arm";
    const bool uTurn = !c.roundabout && c.to == 6;
    if (uTurn) {
      const float back = c.alternative == 1 ? -10.0f : 10.0f;
      EXPECT_TRUE(arrowAt({back, r})) << "turning back beside the entry";
      EXPECT_FALSE(arrowAt({-back, r})) << "not on the other side";
    } else {
      EXPECT_TRUE(onClock(c.to)) << "out towards " << c.to;
    }
    // A U-turn's way back runs beside the entry, down its turning side.
    for (int32 h = 1; h <= 12; ++h) {
      const bool besideTheWayBack = uTurn && (c.alternative == 1 ? h == 7 || h == 8 : h == 4 || h == 5);
      if (h != 6 && h != c.to && !besideTheWayBack) {
        EXPECT_FALSE(onClock(h)) << "nothing towards " << h;
      }
    }
    if (c.roundabout && c.to == 12) {
      const bool ccw = c.alternative == 1;
      EXPECT_EQ(ccw, arrowAt({guidance_test::kRingRadius, 0})) << "past the ring's right side";
      EXPECT_EQ(!ccw, arrowAt({-guidance_test::kRingRadius, 0})) << "past the ring's left side";
    }
    guidance_test::DumpIcon(std::string("junction_exit_") + std::to_string(c.to) + (c.roundabout ? "_roundabout" : "") +
                                (c.alternative ? "" : "_other_way"),
                            bitmap);
  }
}

TEST_F(TurnIconTest, TheComposedPictureStaysInsideTheSquareAndIsCentred) {
  Bind({Route(3), Side(9), Side(12)});
  // Solid pieces, so that every placed piece shows its whole box.
  for (auto& entry : pieces.pieces) entry.second = {entry.second.size, kArrow, nullptr};
  pieces.Add(28029, 400, 90, kArrow);  // an arrow far larger than the arms
  ASSERT_NO_FATAL_FAILURE(Reopen());
  Bitmap32 bitmap(96, 64);
  ASSERT_EQ(0, icon.Render(bitmap, false));
  int32 left = 1000, right = -1, top = 1000, bottom = -1;
  for (int32 y = 0; y < bitmap.h; ++y)
    for (int32 x = 0; x < bitmap.w; ++x) {
      if (bitmap.At(x, y) == 0x00FFFFFFu) continue;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  ASSERT_GE(right, 0);
  EXPECT_LT(right, 64) << "nothing beyond S";
  EXPECT_LT(bottom, 64);
  EXPECT_LE(std::abs(left - (63 - right)), 1) << "centred across";
  EXPECT_LE(std::abs(top - (63 - bottom)), 1) << "centred down";
}

TEST_F(TurnIconTest, UnclassifiableGeometryAndMissingPieces) {
  Bitmap32 bitmap(64, 64);
  EXPECT_EQ(-11, icon.Render(bitmap, false)) << "no geometry";
  Bind({Side(13)});
  EXPECT_EQ(0, icon.GetTemplate());
  const std::vector<uint8> before = bitmap.bytes;
  EXPECT_EQ(-15, icon.Render(bitmap, false));
  EXPECT_EQ(before, bitmap.bytes) << "bitmap untouched";
  Bind({Route(3)});
  Bitmap32 none(0, 0);
  EXPECT_EQ(-15, icon.Render(none, false));
  pieces.pieces.erase(28029);
  ASSERT_NO_FATAL_FAILURE(Reopen());
  EXPECT_EQ(-11, icon.Render(bitmap, false)) << "the arrow's size is unknown";
}

TEST_F(TurnIconTest, CopiesClonesAndItsIdentity) {
  Bind({Route(3), Side(9)});
  Bitmap32 bitmap(64, 64);
  ASSERT_EQ(0, icon.Render(bitmap, false));
  // The engine's guidance icon identifier, of kind -2, reached as an engine icon.
  EXPECT_EQ(0xFF000004u, icon.GetId());
  EXPECT_EQ(0xFFFFFFFEu, icon.GetKind());
  EXPECT_EQ(&icon, tq7Api::IIconBase::ToAGIcon(&icon));
  CTurnAGIcon copy;
  copy.CopyFrom(icon);
  EXPECT_EQ(&geometry, copy.GetGeometry());
  EXPECT_EQ(icon.GetTemplate(), copy.GetTemplate());
  EXPECT_TRUE(copy.IsEqual(icon));
  tq7Api::IIcon* clone = icon.Clone();
  ASSERT_NE(nullptr, clone);
  CTurnAGIcon* turn = tq7Api::IIconBase::ToAGIcon(clone);
  ASSERT_NE(nullptr, turn);
  EXPECT_TRUE(turn->IsEqual(icon));
  EXPECT_EQ(icon.GetArmMask(), turn->GetArmMask());
  clone->Release();
}

TEST_F(TurnIconTest, TexturesAreMadeAgainOnlyWhenThePictureChanges) {
  // Colours whose red and blue differ, so that the texels' order shows.
  CurrentMapServiceStyle().hasJunctionColours = true;
  const uint32 colours[4] = {0xFF2050E0u, 0xFFE05020u, 0xFF808080u, 0xFF000000u};
  std::copy(colours, colours + 4, CurrentMapServiceStyle().junctionColours);
  Bind({Route(3), Side(9)});
  const tq7Api::TRect rect{0, 0, 100, 80};
  EXPECT_EQ(1, icon.MakeTexture(host, rect));
  EXPECT_EQ((std::vector<std::pair<int32, int32>>{{128, 128}}), host.sizes);
  EXPECT_FLOAT_EQ(80.0f / 128.0f, icon.GetTextureScale()[0]);
  EXPECT_EQ(128, icon.GetSize().width);
  EXPECT_EQ(1, icon.MakeTexture(host, rect)) << "nothing changed";
  EXPECT_EQ(1u, host.sizes.size());
  Bitmap32 bitmap(80, 80);
  EXPECT_EQ(-5, icon.Render(bitmap, false));
  EXPECT_EQ(0, icon.Render(bitmap, true)) << "forced";
  {
    // The texture holds the picture red first; the bitmap keeps blue first.
    Bitmap32 whole(80, 80);
    ASSERT_EQ(0, icon.Render(whole, true));
    ASSERT_EQ(size_t(128 * 128 * 4), host.last.size());
    // (Compared over the picture's own 80 x 80.)
    int same = 0, differ = 0, coloured = 0;
    for (int32 y = 0; y < 80; ++y)
      for (int32 x = 0; x < 80; ++x) {
        const uint8* b = &whole.bytes[(size_t(y) * 80 + size_t(x)) * 4];
        const uint8* t = &host.last[(size_t(y) * 128 + size_t(x)) * 4];
        const bool match = t[0] == b[2] && t[1] == b[1] && t[2] == b[0] && t[3] == b[3];
        (match ? same : differ)++;
        coloured += b[3] != 0 && b[0] != b[2];
      }
    EXPECT_EQ(0, differ);
    EXPECT_EQ(80 * 80, same);
    EXPECT_GT(coloured, 80) << "the picture has colours whose order shows";
  }
  CurrentMapServiceStyle().night = true;
  EXPECT_EQ(2, icon.MakeTexture(host, rect)) << "night draws again";
  EXPECT_EQ((std::vector<uint32>{1}), host.deleted);
  EXPECT_EQ(1, icon.ResetGLResources());
  EXPECT_EQ(-1, icon.GetTexture());
  EXPECT_EQ(3, icon.MakeTexture(host, rect)) << "after a context loss";
  EXPECT_EQ((std::vector<uint32>{1}), host.deleted) << "a lost texture is not deleted";
  EXPECT_EQ(-1, icon.MakeTexture(host, tq7Api::TRect{0, 0, 0, 10}));
}

TEST_F(TurnIconTest, CompositingRules) {
  CTurnAGIcon::TColours c = {{0xFFFFFFFFu, 0xFF996600u, 0xFF7F5B00u, 0xFFFFFFFFu},
                             {0xFFAFAFAFu, 0xFFAFAFAFu, 0xFFFFFFFFu, 0xFF000000u},
                             true};
  struct Case {
    const char* what;
    int32 mode;
    uint32 s, d, want;
  } cases[] = {
      {"outline, clear on clear: recoloured copy", 0, 0x00123456u, 0x00FFFFFFu, 0x00AFAFAFu},
      {"outline key colour on clear", 0, 0xFFFFFFFFu, 0x00FFFFFFu, 0xFFAFAFAFu},
      {"outline never covers an opaque pixel", 0, 0xFFFFFFFFu, 0xFF112233u, 0xFF112233u},
      {"outline raises a partial alpha", 0, 0xC8FFFFFFu, 0x64112233u, 0xC8112233u},
      {"clear source leaves a drawn pixel", 1, 0x00996600u, 0x80112233u, 0x80112233u},
      {"fill over the fill colour: kept", 1, 0xFF996600u, 0xFFAFAFAFu, 0xFFAFAFAFu},
      {"fill blends over opaque black", 1, 0x80996600u, 0xFF000000u, 0xFF585858u},
      {"fill key colour on clear", 1, 0xFF996600u, 0x00FFFFFFu, 0xFFAFAFAFu},
      {"arrow light key", 2, 0xFFFFFFFFu, 0xFFAFAFAFu, 0xFF000000u},
      {"arrow dark key", 2, 0xFF7F5B00u, 0xFFAFAFAFu, 0xFFFFFFFFu},
      {"arrow between the keys", 2, 0xFFBFADFFu, 0x00FFFFFFu, 0xFF555555u},
      {"marks keep their colours", 3, 0xFF00FF00u, 0xFFAFAFAFu, 0xFF00FF00u},
  };
  for (const Case& k : cases)
    EXPECT_EQ(k.want, CTurnAGIcon::CompositePixel(k.mode, k.s, k.d, c)) << k.what << std::hex;
}

}  // namespace
