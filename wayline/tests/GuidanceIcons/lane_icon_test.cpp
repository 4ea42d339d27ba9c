// The lane picture over a synthetic icon set in a real icon database: which
// pieces each lane takes, the layout widths, colours by day and night and
// the failures.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "Engine/Navigation/LaneIcon.h"
#include "Engine/Navigation/MapServiceStyle.h"
#include "Engine/Navigation/SignpostIcon.h"
#include "guidance_artwork.h"
#include "icon_pictures.h"
#include "platform_fixture.h"
#include "support/picture_textures.h"
#include "support/synthetic_pieces.h"

namespace {

using guidance_test::Bitmap32;
using guidance_test::SyntheticPieces;

struct Dir {
  int32 kind;
  bool recommended;
};

CLaneItemRecord Lane(std::vector<Dir> dirs, int32 separator = 0, bool special = false) {
  CLaneItemRecord lane;
  for (const Dir& d : dirs) {
    CLaneDirectionRecord r;
    r.m_eType = d.kind;
    r.m_bFollowed = d.recommended;
    lane.m_arrDirections.push_back(r);
  }
  lane.m_nKind = separator;
  if (special) {
    lane.m_arrAttributes.push_back(1);
    lane.m_arrAttributes.push_back(3);
  }
  return lane;
}

class LaneIconTest : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // Every lane piece drawn 20 x 24 (the stem of a lane with several
    // arrows 10 x 24), except the ones the cases size themselves.
    guidance_test::AddLaneArtwork(pieces, 20, 10);
    ASSERT_NO_FATAL_FAILURE(Reopen());
    icon.SetLanes(&lanes);
    CurrentMapServiceStyle() = TMapServiceStyle();
  }
  void TearDown() override {
    CurrentMapServiceStyle() = TMapServiceStyle();
    PlatformTest::TearDown();
  }
  std::vector<uint32> Ids(int32 width = 200) {
    tq7std::vector<CLaneIcon::TPieceDraw> plan;
    EXPECT_TRUE(icon.Plan(width, CurrentMapServiceStyle().night, plan));
    std::vector<uint32> ids;
    for (uint32 i = 0; i < plan.size(); ++i) ids.push_back(plan[i].id);
    return ids;
  }

  // The pieces as they are now in a new icon database, the lane icon drawing
  // from it.
  void Reopen() {
    service = pieces.Open();
    ASSERT_NE(nullptr, service);
    icon.SetIconService(service);
  }

  SyntheticPieces pieces;
  tq7Api::Icon::Service* service = nullptr;
  CLaneDetailsRecord lanes;
  CLaneIcon icon;
};

TEST_F(LaneIconTest, OneDirectionPerLaneUsesTheFirstTableUntilALaneHasTwo) {
  lanes.m_arrItems.push_back(Lane({{1, false}}));
  lanes.m_arrItems.push_back(Lane({{0, true}}));
  lanes.m_arrItems.push_back(Lane({{5, false}}));
  EXPECT_EQ((std::vector<uint32>{4086, 4083, 4104}), Ids());
  lanes.m_arrItems[1].m_arrDirections.push_back(lanes.m_arrItems[2].m_arrDirections[0]);
  // The middle lane: the arrows not recommended, then the recommended ones,
  // laid out on the base's width (the base itself is not drawn); the others
  // take the second one-arrow table.
  EXPECT_EQ((std::vector<uint32>{4087, 4106, 4084, 4105}), Ids());
}

TEST_F(LaneIconTest, ArrowModesAndSpecialAndEmptyLanes) {
  struct Case {
    const char* what;
    std::vector<Dir> dirs;
    bool special;
    std::vector<uint32> want;
  } cases[] = {
      {"no curved arrow: mode 2", {{1, false}, {6, false}}, false, {4088, 4111}},
      {"one curved arrow: mode 3", {{3, false}, {1, false}}, false, {4098, 4089}},
      {"two curved arrows: mode 4", {{3, false}, {7, false}}, false, {4133, 4135}},
      {"kinds beyond 8 keep their arrows", {{9, false}, {13, false}}, false, {4124, 4130}},
      {"special lane", {{3, false}, {7, false}}, true, {4132}},
      {"no directions", {}, false, {4131}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lanes.m_arrItems.clear();
    lanes.m_arrItems.push_back(Lane(c.dirs, 0, c.special));
    if (c.dirs.size() < 2) lanes.m_arrItems.push_back(Lane({{0, false}, {1, false}}));
    std::vector<uint32> ids = Ids();
    ids.resize(c.want.size());
    EXPECT_EQ(c.want, ids);
  }
}

TEST_F(LaneIconTest, WidthsFollowTheOverhangsAndSeparators) {
  pieces.Add(4084, 30, 24);  // straight: overhang (30 - 10) / 2 = 10 on both sides
  pieces.Add(4088, 16, 24);  // leaning right: right overhang 6
  pieces.Add(4111, 28, 24);  // leaning left: left overhang 18
  pieces.Add(4090, 4, 24);   // separator type 2
  ASSERT_NO_FATAL_FAILURE(Reopen());
  lanes.m_arrItems.push_back(Lane({{0, false}, {1, false}}));
  CLaneIcon::TLaneLayout l;
  ASSERT_TRUE(icon.MeasureLane(0, l));
  EXPECT_EQ(10, l.base);
  EXPECT_EQ(10, l.left);
  EXPECT_EQ(10, l.right);
  lanes.m_arrItems.push_back(Lane({{1, false}, {6, true}}, 2));
  ASSERT_TRUE(icon.MeasureLane(1, l));
  EXPECT_EQ(18, l.left);
  EXPECT_EQ(6, l.right);
  int32 total = 0;
  ASSERT_TRUE(icon.MeasureWidth(total));
  EXPECT_EQ(30 + 2 + 34 + 4 + 6, total);
  EXPECT_EQ(76, icon.GetSize().width);
  EXPECT_EQ(24, icon.GetSize().height);
}

TEST_F(LaneIconTest, AspectOfAMultipleOf24IsReduced) {
  pieces.Add(4083, 23, 24);
  ASSERT_NO_FATAL_FAILURE(Reopen());
  lanes.m_arrItems.push_back(Lane({{0, false}}));
  lanes.m_arrItems.push_back(Lane({{0, true}}));
  EXPECT_EQ(2, icon.GetSize().width) << "23 + 2 + 23 = 2 x 24";
  EXPECT_EQ(1, icon.GetSize().height);
}

TEST_F(LaneIconTest, RecommendedArrowsAreStrongByDayAndWhiteAtNight) {
  lanes.m_arrItems.push_back(Lane({{0, false}}));
  lanes.m_arrItems.push_back(Lane({{0, true}}));
  struct Case {
    bool night;
    uint32 other, recommended;
  } cases[] = {{false, 0xFFAFAFAFu, 0xFF000000u}, {true, 0xFF7D7D7Du, 0xFFFFFFFFu}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.night ? "night" : "day");
    CurrentMapServiceStyle().night = c.night;
    // Total 20 + 2 + 20 = 42 piece pixels over 85 pixels: s = 2.
    Bitmap32 bitmap(85, 24);
    ASSERT_EQ(0, icon.Render(bitmap, false));
    EXPECT_EQ(c.other, bitmap.At(20, 12));
    EXPECT_EQ(0x00FFFFFFu, bitmap.At(42, 12)) << "gap between lanes";
    EXPECT_EQ(c.recommended, bitmap.At(60, 12));
    EXPECT_EQ(0x00FFFFFFu, bitmap.At(84, 0)) << "the last column stays clear";
  }
}

// A junction of five lanes with separators: a left lane, a recommended
// straight lane, a recommended lane for straight on and right, a right lane
// and a bus lane. Each arrow's head lies on its side of its lane's stem, in
// the strong colour where the lane is recommended, grey elsewhere.
TEST_F(LaneIconTest, RecommendedLanesOfAJunctionShowTheirArrows) {
  lanes.m_arrItems.push_back(Lane({{6, false}}));
  lanes.m_arrItems.push_back(Lane({{0, true}}, 1));
  lanes.m_arrItems.push_back(Lane({{0, true}, {2, true}}, 2));
  lanes.m_arrItems.push_back(Lane({{2, false}}, 2));
  lanes.m_arrItems.push_back(Lane({{0, false}}, 1, true));
  // Arrow pieces back to their kinds, and whether they belong to a lane's
  // stem (lanes with several arrows) or are whole lanes.
  std::map<uint32, std::pair<int32, bool>> kinds;
  for (int32 kind = 0; kind <= 8; ++kind) {
    for (int32 mode = 2; mode <= 4; ++mode) kinds[CLaneIcon::ArrowPiece(kind, mode)] = {kind, true};
    kinds[CLaneIcon::SingleArrowPiece(kind, true)] = {kind, false};
  }
  for (bool night : {false, true}) {
    SCOPED_TRACE(night ? "night" : "day");
    CurrentMapServiceStyle().night = night;
    Bitmap32 bitmap(300, 48);
    ASSERT_EQ(0, icon.Render(bitmap, false));
    int32 total = 0;
    ASSERT_TRUE(icon.MeasureWidth(total));
    const float s = float(bitmap.w - 1) / float(total), sy = float(bitmap.h) / 24.0f;
    tq7std::vector<CLaneIcon::TPieceDraw> plan;
    ASSERT_TRUE(icon.Plan(bitmap.w, night, plan));
    const uint32 strong = night ? 0xFFFFFFFFu : 0xFF000000u, grey = night ? 0xFF7D7D7Du : 0xFFAFAFAFu;
    std::vector<std::pair<int32, uint32>> arrows;  // kind and colour, as drawn
    float lastHead = -1;
    for (uint32 i = 0; i < plan.size(); ++i) {
      auto it = kinds.find(plan[i].id);
      if (it == kinds.end()) continue;
      const int32 kind = it->second.first;
      const guidance_test::ArrowShape a = guidance_test::LaneArrow(
          kind, guidance_test::LaneArrowStart(kind, 20, 10, it->second.second), !it->second.second);
      const float hx = plan[i].x + s * (a.path.back().x + a.tip.x) / 2, hy = sy * (a.path.back().y + a.tip.y) / 2;
      const float fx = plan[i].x + s * a.path.front().x;
      const uint32 seen = bitmap.At(int32(hx), int32(hy));
      arrows.push_back({kind, seen});
      EXPECT_EQ(kind == 0 ? 0 : kind <= 4 ? 1 : -1, (hx > fx + s) - (hx < fx - s)) << "head beside the stem, kind " << kind;
      EXPECT_GT(hx, lastHead - 3 * s) << "lanes from left to right";
      lastHead = hx;
    }
    EXPECT_EQ((std::vector<std::pair<int32, uint32>>{{6, grey}, {0, strong}, {0, strong}, {2, strong}, {2, grey}}),
              arrows);
    // The bus lane's diamond, the solid separator before it and the stems.
    const int32 lastPiece = int32(std::round(plan[plan.size() - 1].x));
    EXPECT_EQ(grey, bitmap.At(lastPiece + int32(s * 10), int32(sy * 5))) << "top of the diamond";
    EXPECT_EQ(0x00FFFFFFu, bitmap.At(lastPiece + int32(s * 10), int32(sy * 12))) << "inside the diamond";
    EXPECT_TRUE(guidance_test::PngSize(guidance_test::DumpIcon(night ? "lanes_night" : "lanes_day", bitmap), total, total));
  }
}

TEST_F(LaneIconTest, Failures) {
  Bitmap32 bitmap(40, 24);
  CLaneIcon unbound;
  unbound.SetIconService(service);
  EXPECT_EQ(-11, unbound.Render(bitmap, false));
  EXPECT_FALSE(unbound.IsValid());
  lanes.m_arrItems.push_back(Lane({{0, false}}));
  CLaneIcon noService;
  noService.SetIconService(nullptr);
  noService.SetLanes(&lanes);
  EXPECT_EQ(-11, noService.Render(bitmap, false));
  Bitmap32 empty(0, 0);
  EXPECT_EQ(-15, icon.Render(empty, false));
  lanes.m_arrItems.push_back(Lane({{2, true}}));
  pieces.pieces.erase(4091);
  ASSERT_NO_FATAL_FAILURE(Reopen());
  const std::vector<uint8> before = bitmap.bytes;
  EXPECT_EQ(-1, icon.Render(bitmap, false)) << "piece 4091 is missing";
  EXPECT_NE(before, bitmap.bytes) << "the bitmap was cleared before the pieces";
  pieces.Add(4091, 20, 24);
  ASSERT_NO_FATAL_FAILURE(Reopen());
  EXPECT_EQ(0, icon.Render(bitmap, false));
}

TEST_F(LaneIconTest, EveryTextureRequestMakesANewTexture) {
  guidance_test::PictureTextures host;
  const tq7Api::TRect rect{0, 0, 100, 24};
  EXPECT_EQ(-1, icon.MakeTexture(host, rect)) << "no lanes";
  lanes.m_arrItems.push_back(Lane({{0, true}}));
  EXPECT_EQ(1, icon.MakeTexture(host, rect));
  EXPECT_EQ(2, icon.MakeTexture(host, rect));
  EXPECT_EQ((std::vector<std::pair<int32, int32>>{{128, 32}, {128, 32}}), host.sizes);
  // The lane sits in the top-left 100 x 24 of the texture; its arrow's stem
  // runs up the middle.
  EXPECT_EQ(0xFF000000u, host.LastTexel(49, 20)) << "the recommended arrow across the whole width";
  EXPECT_FLOAT_EQ(100.0f / 128.0f, icon.GetTextureScale()[0]);
  EXPECT_FLOAT_EQ(0.75f, icon.GetTextureScale()[1]);
  EXPECT_EQ(-1, icon.MakeTexture(host, tq7Api::TRect{0, 0, 0, 24}));
}

// The signpost picture configured for lanes draws the lane icon's row of
// arrows, laid out at its rectangle's height as wide as the lanes' aspect
// asks and at most as wide as the rectangle; it keeps its texture while
// lanes, size and day or night stay, and makes a new one (the old one
// deleted) otherwise.
TEST_F(LaneIconTest, TheSignpostPictureForLanesDrawsTheRowOfArrowsAndKeepsItsTexture) {
  guidance_test::PictureTextures host;
  lanes.m_arrItems.push_back(Lane({{6, false}}));
  lanes.m_arrItems.push_back(Lane({{0, true}}));
  lanes.m_arrItems.push_back(Lane({{2, true}}));
  CSignpostIcon picture;
  picture.SetIconService(service);
  EXPECT_EQ(-1, picture.MakeTexture(host, tq7Api::TRect{0, 0, 200, 48})) << "neither signpost nor lanes";
  picture.SetLanes(&lanes, 7);
  EXPECT_TRUE(picture.IsLanesPicture());
  EXPECT_TRUE(picture.IsValid());
  EXPECT_EQ(7u, picture.GetSignature());

  // The same pixels as the lane icon's own.
  Bitmap32 own(85, 24), row(85, 24);
  ASSERT_EQ(0, icon.Render(own, false));
  ASSERT_EQ(0, picture.Render(row, false));
  EXPECT_EQ(own.bytes, row.bytes);

  // Three lanes of 20 piece pixels, 2 between them: 64 x 24, at 48 pixels
  // high 128 wide.
  struct Case {
    const char* name;
    int32 w, h;
    uint64 signature;
    bool night;
    int32 width;    // laid out
    uint32 texture; // 1 the first
  } cases[] = {
      {"the aspect at the height", 200, 48, 7, false, 128, 1},
      {"the same again", 200, 48, 7, false, 128, 1},
      {"a wider rectangle, the same row", 300, 48, 7, false, 128, 1},
      {"cut to a narrower rectangle", 100, 48, 7, false, 100, 2},
      {"other lanes", 100, 48, 8, false, 100, 3},
      {"at night", 100, 48, 8, true, 100, 4},
      {"lower", 100, 24, 8, true, 64, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CurrentMapServiceStyle().night = c.night;
    picture.SetLanes(&lanes, c.signature);
    EXPECT_EQ(int32(c.texture), picture.MakeTexture(host, tq7Api::TRect{0, 0, c.w, c.h}));
    EXPECT_EQ(c.width, picture.GetLaidOutSize().width);
    EXPECT_EQ(c.h, picture.GetLaidOutSize().height);
    EXPECT_FLOAT_EQ(float(c.width) / float(picture.GetSize().width), picture.GetTextureScale()[0]);
    EXPECT_EQ(c.texture - 1, uint32(host.deleted.size())) << "the texture before deleted";
  }
  EXPECT_EQ(-1, picture.MakeTexture(host, tq7Api::TRect{0, 0, 0, 48}));
  // Without lanes: the signpost board again, which has no signpost here.
  picture.SetLanes(nullptr, 0);
  EXPECT_FALSE(picture.IsLanesPicture());
  EXPECT_EQ(-1, picture.MakeTexture(host, tq7Api::TRect{0, 0, 200, 48}));
  lanes.m_arrItems.clear();
  picture.SetLanes(&lanes, 9);
  EXPECT_FALSE(picture.IsValid());
  EXPECT_EQ(-1, picture.MakeTexture(host, tq7Api::TRect{0, 0, 200, 48})) << "no lanes";
}

TEST_F(LaneIconTest, CopiesAndEquality) {
  lanes.m_arrItems.push_back(Lane({{0, false}}));
  icon.SetLanesSignature(77);
  CLaneIcon copy;
  copy.CopyFrom(icon);
  EXPECT_TRUE(copy.IsEqual(icon));
  EXPECT_EQ(&lanes, copy.GetLanes());
  tq7Api::IIcon* clone = icon.Clone();
  ASSERT_NE(nullptr, clone);
  CLaneIcon* lane = tq7Api::IIconBase::ToLaneIcon(clone);
  ASSERT_NE(nullptr, lane);
  EXPECT_EQ(77u, lane->GetLanesSignature());
  clone->Release();
  // the engine's guidance icon identifier, of kind -2
  EXPECT_EQ(0xFF000004u, icon.GetId());
  EXPECT_EQ(0xFFFFFFFEu, icon.GetKind());
  EXPECT_NE(nullptr, tq7Api::IIconBase::GetIIconBase(&icon));
}

}  // namespace
