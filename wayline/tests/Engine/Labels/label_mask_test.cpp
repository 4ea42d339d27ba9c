// The label collision mask (bits read directly) and the placed-name index.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Managers/Labeller.h"

namespace {

// A 64 x 32 cell mask: 16 bytes a row, screen pixel (x, y) is cell
// (16 + x / 2, 8 + y / 2).
struct Mask : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(mask.Resize(recti(0, 0, 64, 32)));
    mask.SetSampling(96);
    mask.Clear();
  }
  // Screen x of a cell column, y of a cell row.
  static int32 Sx(int32 cell) { return 2 * (cell - 16); }
  static int32 Sy(int32 cell) { return 2 * (cell - 8); }
  std::vector<uint8> Row(int32 y) const {
    return std::vector<uint8>(mask.GetBits() + y * 16, mask.GetBits() + y * 16 + 16);
  }
  int32 SetCells() const {
    int32 n = 0;
    for (int32 i = 0; i < 16 * 32; ++i) n += __builtin_popcount(mask.GetBits()[i]);
    return n;
  }
  TLabelMask mask;
};

TEST_F(Mask, SetUpValues) {
  EXPECT_EQ(16, mask.GetStride());
  EXPECT_EQ(16, mask.GetOffsetX());
  EXPECT_EQ(8, mask.GetOffsetY());
  EXPECT_EQ(2, mask.GetRowStep());  // round(1.89) + 2 = 4
  EXPECT_EQ(4 * 65536, mask.GetPathStep());
  EXPECT_EQ(0, SetCells());
}

TEST_F(Mask, RectSpansSetTheirBytes) {
  struct Case {
    int32 c1, c2;  // cells, c2 exclusive
    std::vector<std::pair<int, uint8>> bytes;
  } cases[] = {
      {17, 21, {{2, 0x1E}}},                                   // inside one byte
      {22, 26, {{2, 0xC0}, {3, 0x03}}},                        // across two
      {20, 44, {{2, 0xF0}, {3, 0xFF}, {4, 0xFF}, {5, 0x0F}}},  // across many
      {16, 24, {{2, 0xFF}}},                                   // one whole byte
  };
  for (const Case& c : cases) {
    mask.SetDirty();
    mask.Clear();
    mask.MarkRect(Sx(c.c1), Sy(10), Sx(c.c2), Sy(12));
    std::vector<uint8> want(16, 0);
    for (auto& b : c.bytes) want[b.first] = b.second;
    EXPECT_EQ(want, Row(10)) << c.c1;
    EXPECT_EQ(want, Row(11)) << c.c1;
    EXPECT_EQ(std::vector<uint8>(16, 0), Row(12)) << c.c1;
    EXPECT_EQ(std::vector<uint8>(16, 0), Row(9)) << c.c1;
  }
}

TEST_F(Mask, RectsOutsideOrEmptyMarkAndTestNothing) {
  const recti rects[] = {recti(-200, -200, -100, -100), recti(500, 0, 600, 10), recti(10, 10, 10, 20),
                         recti(10, 10, 20, 10), recti(0, 200, 10, 300)};
  for (const recti& r : rects) {
    mask.MarkRect(r.left, r.top, r.right, r.bottom);
    EXPECT_EQ(0, SetCells());
  }
  mask.MarkRect(-64, -16, 100, 50);  // the whole mask
  EXPECT_EQ(64 * 32, SetCells());
  for (const recti& r : rects) EXPECT_EQ(0, mask.TestRect(r));
}

TEST_F(Mask, TestRectSamplesRowsAndAlwaysTheLast) {
  mask.SetSampling(600);  // k = 14: every seventh row
  ASSERT_EQ(7, mask.GetRowStep());
  mask.MarkRect(Sx(30), Sy(13), Sx(31), Sy(14));  // one cell in row 13
  EXPECT_EQ(1, mask.TestRect(recti(Sx(20), Sy(9), Sx(40), Sy(14))));   // rows 9..13: the last
  EXPECT_EQ(1, mask.TestRect(recti(Sx(20), Sy(13), Sx(40), Sy(15))));  // the first
  EXPECT_EQ(0, mask.TestRect(recti(Sx(20), Sy(10), Sx(40), Sy(16))));  // 10 and 15 only
  EXPECT_EQ(0, mask.TestRect(recti(Sx(31), Sy(13), Sx(40), Sy(14))));  // column beside
  EXPECT_EQ(1, mask.TestRect(recti(Sx(30), Sy(13), Sx(31), Sy(14))));
}

// The label manager's mask reaches a margin beyond the screen's top-left
// corner: its bits start at that corner, and marks and tests at the
// mask's first and last cells stay inside the bitmap and find each other.
TEST(MaskWithMargin, CornerCellsAreTheBitmapsFirstAndLast) {
  TLabelMask mask;
  const recti rc(-8, -8, 72, 40);  // 80 x 48 cells
  ASSERT_TRUE(mask.Resize(rc));
  mask.SetSampling(96);
  mask.Clear();
  const int32 stride = mask.GetStride(), ox = mask.GetOffsetX(), oy = mask.GetOffsetY();
  // Screen pixel of a cell.
  auto sx = [&](int32 cell) { return 2 * (cell - ox); };
  auto sy = [&](int32 cell) { return 2 * (cell - oy); };
  mask.MarkRect(sx(rc.left), sy(rc.top), sx(rc.left + 1), sy(rc.top + 1));
  EXPECT_EQ(0x01, mask.GetBits()[0]) << "the top-left cell is the first bit";
  EXPECT_TRUE(mask.IsSet(rc.left, rc.top));
  EXPECT_EQ(1, mask.TestRect(recti(sx(rc.left), sy(rc.top), sx(rc.left + 2), sy(rc.top + 2))));
  mask.MarkRect(sx(rc.right - 1), sy(rc.bottom - 1), sx(rc.right), sy(rc.bottom));
  const int32 last = (rc.bottom - rc.top - 1) * stride + (rc.right - 1 - rc.left) / 8;
  EXPECT_EQ(0x80, mask.GetBits()[last]) << "the bottom-right cell is the last bit";
  EXPECT_TRUE(mask.IsSet(rc.right - 1, rc.bottom - 1));
  EXPECT_EQ(0, mask.TestRect(recti(sx(rc.left + 10), sy(rc.top + 10), sx(rc.left + 20), sy(rc.top + 20))));
}

TEST(MaskNoSampling, ZeroStepsStillFinish) {
  TLabelMask mask;
  ASSERT_TRUE(mask.Resize(recti(0, 0, 64, 32)));
  mask.Clear();
  mask.MarkRect(0, 10, 4, 12);
  EXPECT_EQ(0, mask.TestRect(recti(0, 0, 20, 8)));
  EXPECT_EQ(1, mask.TestRect(recti(0, 0, 20, 12)));
  TMaskProbe p{0, 11, 1, 0, 10};
  uint32 flags = 0;
  EXPECT_EQ(1, mask.TestPath(&p, 1, flags));
}

TEST_F(Mask, ClosedAndOpenPolygonsFillAlike) {
  const vec2i open[] = {{2, 2}, {40, 6}, {30, 30}, {4, 20}};
  const vec2i closed[] = {{2, 2}, {40, 6}, {30, 30}, {4, 20}, {2, 2}};
  mask.MarkPolygon(open, 4);
  std::vector<uint8> a(mask.GetBits(), mask.GetBits() + 16 * 32);
  ASSERT_GT(SetCells(), 50);
  mask.Clear();
  ASSERT_EQ(0, SetCells());
  mask.MarkPolygon(closed, 5);
  EXPECT_EQ(a, std::vector<uint8>(mask.GetBits(), mask.GetBits() + 16 * 32));
  EXPECT_TRUE(mask.IsSet(16 + 10, 8 + 8));   // inside
  EXPECT_FALSE(mask.IsSet(16 + 25, 8 + 1));  // beyond the top edge
}

TEST_F(Mask, AnAxisAlignedSquareFillsItsCells) {
  const vec2i sq[] = {{0, 0}, {20, 0}, {20, 10}, {0, 10}};
  mask.MarkPolygon(sq, 4);
  // cells 16..26 x 8..13: rows 8..12 filled from column 16 to 26 inclusive
  for (int32 y = 6; y < 16; ++y)
    for (int32 x = 12; x < 30; ++x)
      EXPECT_EQ(y >= 8 && y < 13 && x >= 16 && x <= 26, mask.IsSet(x, y)) << x << "," << y;
}

TEST_F(Mask, ManyCrossingsInOneRowStayInBounds) {
  // a comb of 6 teeth: 12 edges cross the rows near its top
  std::vector<vec2i> comb;
  for (int32 i = 0; i < 6; ++i) {
    comb.push_back(vec2i(i * 12, 0));
    comb.push_back(vec2i(i * 12 + 6, 30));
  }
  comb.push_back(vec2i(72, 40));
  comb.push_back(vec2i(0, 40));
  mask.MarkPolygon(comb.data(), int32(comb.size()));
  EXPECT_GT(SetCells(), 0);
  for (int32 y = 0; y < 32; ++y)
    for (int32 x = 0; x < 64; ++x)
      if (mask.IsSet(x, y)) {
        EXPECT_GE(y, 8);
        EXPECT_LE(y, 8 + 20);
        EXPECT_GE(x, 16);
      }
}

TEST_F(Mask, PolylineBandsCoverTheirSegments) {
  const vec2i line[] = {{0, 20}, {60, 20}, {60, 40}};
  mask.MarkPolyline(line, 3, 6.0f);
  EXPECT_EQ(1, mask.TestRect(recti(10, 18, 12, 22)));
  EXPECT_EQ(0, mask.TestRect(recti(10, 0, 50, 14)));
  EXPECT_EQ(1, mask.TestRect(recti(58, 30, 62, 32)));
  EXPECT_EQ(0, mask.TestRect(recti(66, 28, 80, 36)));
  mask.Clear();
  const vec2i dot[] = {{10, 10}, {10, 10}};
  mask.MarkPolyline(dot, 2, 6.0f);  // a zero-length segment gives a degenerate band
  EXPECT_LE(SetCells(), 1);
}

TEST_F(Mask, PathsHitMarksAndStopAtTheMaskEdge) {
  mask.MarkRect(20, 10, 24, 14);
  uint32 flags = 0;
  TMaskProbe across{0, 12, 1, 0, 40};
  EXPECT_EQ(1, mask.TestPath(&across, 1, flags));
  EXPECT_EQ(TLabelMask::kFlagHit, flags);
  flags = 0;
  TMaskProbe beside{0, 30, 1, 0, 40};
  EXPECT_EQ(0, mask.TestPath(&beside, 1, flags));
  EXPECT_EQ(0u, flags);
  // starts on the mark and leaves the mask
  TMaskProbe leaving[] = {{0, 30, 1, 0, 10}, {22, 12, 1, 0, 500}};
  EXPECT_EQ(0, mask.TestPath(leaving, 2, flags));
  EXPECT_EQ(TLabelMask::kFlagOutside, flags);
}

TEST(MaskAllocation, NoBitmapMarksAndTestsNothing) {
  TLabelMask mask;
  const vec2i sq[] = {{0, 0}, {20, 0}, {20, 10}};
  mask.MarkPolygon(sq, 3);
  mask.MarkRect(0, 0, 10, 10);
  EXPECT_EQ(0, mask.TestRect(recti(0, 0, 10, 10)));
  EXPECT_EQ(nullptr, mask.GetBits());
}

// ---------------------------------------------------------------------------

TEST(NameIndex, HashRunsOverTheUtf16Bytes) {
  EXPECT_EQ(2892765u, TLabelNameIndex::HashText(u"ab"));
  EXPECT_EQ(0u, TLabelNameIndex::HashText(u""));
  // a character above 0xFF contributes both bytes
  EXPECT_EQ((0x34u * 31 + 0x12u), TLabelNameIndex::HashText(u"\u1234"));
}

TEST(NameIndex, DuplicatesByRangeAndOwner) {
  TLabelNameIndex index;
  int32 unit = 1;
  index.SetRanges(unit, 480, 800, false);
  EXPECT_EQ(300, index.NearRange());
  EXPECT_EQ(800, index.FarRange());
  index.Add(u"Main Street", vec2i(100, 100), 5);
  index.Add(u"Elm", vec2i(0, 0), TLabelNameIndex::kAnyOwner);
  struct Case {
    const char16_t* text;
    vec2i pos;
    bool check;
    uint32 owner;
    int32 want;
  } cases[] = {
      {u"Main Street", {850, 100}, false, TLabelNameIndex::kAnyOwner, 1},   // within the screen
      {u"Main Street", {900, 100}, false, TLabelNameIndex::kAnyOwner, 0},   // 800 away: not strictly within
      {u"Main Street", {350, 100}, true, 5, 1},                             // near, same owner
      {u"Main Street", {450, 100}, true, 5, 0},                             // beyond the near range
      {u"Main Street", {350, 100}, true, 6, 0},                             // other owner
      {u"Main Street", {350, 100}, false, 6, 1},                            // owner given, not checked: near range
      {u"Main Street", {450, 100}, false, 6, 0},
      {u"Elm", {200, 200}, true, 77, 1},                                    // stored for any owner
      {u"Oak", {100, 100}, false, TLabelNameIndex::kAnyOwner, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.want, index.Contains(c.text, c.pos, c.check, c.owner)) << c.pos.x << " " << c.owner;
  index.SetRanges(unit, 480, 800, true);
  EXPECT_EQ(75, index.NearRange());
}

TEST(NameIndex, EqualHashesKeepInsertionOrderAndCopy) {
  TLabelNameIndex index;
  index.SetRanges(2, 10, 20, false);
  index.AddHash(9, vec2i(1, 1), 1);
  index.AddHash(3, vec2i(2, 2), 2);
  index.AddHash(9, vec2i(3, 3), 3);
  index.AddHash(5, vec2i(4, 4), 4);
  index.AddHash(9, vec2i(5, 5), 5);
  ASSERT_EQ(5u, index.Count());
  const uint32 owners[] = {2, 4, 1, 3, 5};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(owners[i], index.Entries()[i].m_nOwner);
  TLabelNameIndex copy;
  copy.AddHash(1, vec2i(0, 0), 0);
  copy.CopyFrom(index);
  ASSERT_EQ(5u, copy.Count());
  EXPECT_EQ(600, copy.NearRange());
  EXPECT_EQ(20, copy.FarRange());
  for (int i = 0; i < 5; ++i) EXPECT_EQ(owners[i], copy.Entries()[i].m_nOwner);
  EXPECT_EQ(1, copy.ContainsHash(9, 4, 4, true, 3));
  EXPECT_EQ(0, copy.ContainsHash(1, 0, 0, false, TLabelNameIndex::kAnyOwner));
  copy.Clear();
  EXPECT_EQ(0u, copy.Count());
  EXPECT_EQ(0, copy.ContainsHash(9, 4, 4, false, TLabelNameIndex::kAnyOwner));
}

}  // namespace
