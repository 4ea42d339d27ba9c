// Look-ups in a loaded world-map square: the nearest land to a position,
// the label marks of its records by kind, and the square's corner on the
// world grid.
#include <gtest/gtest.h>

#include "Engine/MapRes/WorldMap/SquareData.h"

namespace {

CSquareData::TLandArea Land(int32 country, int32 x1, int32 y1, int32 x2, int32 y2) {
  CSquareData::TLandArea land;
  land.country = country;
  land.points = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
  land.UpdateBounds();
  return land;
}

// Lands 7 (0..100), 8 (100..200, sharing the edge x = 100) and 9 far east.
class SquareLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    square.m_Lands.push_back(Land(7, 0, 0, 100, 100));
    square.m_Lands.push_back(Land(8, 100, 0, 200, 100));
    square.m_Lands.push_back(Land(9, 1000, 0, 1100, 100));
  }
  CSquareData square;
};

TEST_F(SquareLookupTest, NearestLand) {
  struct Case {
    vec2i p;
    int32 exclude;
    int32 id, distance;
  } cases[] = {
      {{50, 50}, -2, 7, 0},      // inside a land: that land at distance 0
      {{150, 50}, -2, 8, 0},
      {{50, 50}, 7, 8, 50},      // inside the excluded land: the nearest other
      {{300, 50}, -2, 8, 100},   // outside all: the nearest ring
      {{700, 50}, -2, 9, 300},
      {{700, 50}, 9, 8, 500},
  };
  for (const Case& c : cases) {
    int32 id = 0, distance = 0;
    square.FindNearestLandArea(c.p, id, distance, c.exclude);
    EXPECT_EQ(c.id, id) << c.p.x << "," << c.p.y << " without " << c.exclude;
    EXPECT_EQ(c.distance, distance) << c.p.x << "," << c.p.y << " without " << c.exclude;
  }
}

TEST_F(SquareLookupTest, NoLandLeftGivesNone) {
  CSquareData empty;
  int32 id = 0, distance = 0;
  empty.FindNearestLandArea(vec2i(5, 5), id, distance, -2);
  EXPECT_EQ(-1, id);
  EXPECT_EQ(0x7FFFFFFF, distance);
}

TEST_F(SquareLookupTest, LabelMarksByKind) {
  square.m_Nodes.resize(2);
  square.m_Waters.resize(1);
  square.m_Nodes[1].flags = CSquareData::kRecordVisible;
  square.m_Waters[0].flags = CSquareData::kRecordVisible;
  EXPECT_EQ(1u, square.IsVisible(0, 1));
  EXPECT_EQ(1u, square.IsVisible(1, 1));
  EXPECT_EQ(0u, square.IsVisible(0, 0));
  square.SetLabelCollected(0, 1);
  square.SetLabelCollected(3, 0);
  square.SetLabelCollected(2, 2);
  EXPECT_EQ(2u, square.IsLabelCollected(0, 1));
  EXPECT_EQ(3u, square.m_Nodes[1].flags);
  EXPECT_EQ(3u, square.m_Waters[0].flags);
  EXPECT_EQ(2u, square.m_Lands[2].flags);
  square.ClearLabelCollected(3, 0);
  EXPECT_EQ(1u, square.m_Waters[0].flags);
  // kinds above 3 and indexes past a list touch nothing
  for (uint32 kind : {4u, 5u, 255u}) {
    square.SetLabelCollected(kind, 0);
    EXPECT_EQ(0u, square.IsLabelCollected(kind, 1));
    EXPECT_EQ(0u, square.IsVisible(kind, 1));
  }
  square.SetLabelCollected(0, 2);
  EXPECT_EQ(0u, square.IsVisible(3, 5));
  EXPECT_EQ(3u, square.m_Nodes[1].flags);
  EXPECT_EQ(0u, square.m_Nodes[0].flags);
  EXPECT_EQ(1u, square.m_Waters[0].flags);
}

TEST(SquareOriginTest, CornersOnTheWorldGrid) {
  struct Case {
    uint32 index;
    int32 size;
    vec2i origin;
  } cases[] = {
      {0, 1000000, {-18000000, -9000000}},
      {37, 1000000, {-18000000 + 1000000, -9000000 + 1000000}},
      {35, 1000000, {-18000000 + 35000000, -9000000}},
      {3, 12000000, {-18000000, -9000000 + 12000000}},
      // a size too large for a column, or none, gives the grid corner
      {5, 40000000, {-18000000, -9000000}},
      {5, 0, {-18000000, -9000000}},
  };
  for (const Case& c : cases) {
    CSquareData square;
    square.SetIndex(c.index);
    vec2i origin;
    GetSquareOrigin(origin, square, c.size);
    EXPECT_EQ(c.origin, origin) << "square " << c.index << " of size " << c.size;
  }
}

}  // namespace
