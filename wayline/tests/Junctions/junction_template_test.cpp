// Junction pictures from their records, their comparison and the icon
// template each one selects.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Navigation/AbstractGeometry.h"
#include "platform_fixture.h"

namespace {

// Builds small junction pictures by hand, passes them to TQ7ClassifyJunction and checks the
// template number, side-road masks and style that come back. The helpers make one route arm or
// side road, and Geometry gathers them with a mode, an alternative and two styles. The last test
// fills a picture from a record instead and checks equality.
typedef CAbstractGeometryItem Item;

// A route arm from 6 to `to`.
Item Route(int32 to, int32 variant, int32 shape = Item::EStraight) { return Item(shape, 0, variant, 0, 6, to, 0); }
// A second constructor argument of 1 makes a side road, where a route arm has 0. With `to` left at
// -1, `from` alone places the road on the clock.
Item Side(int32 from, int32 marked = 0, int32 to = -1) { return Item(Item::EStraight, 1, 0, marked, from, to, 0); }

CAbstractGeometry Geometry(int32 mode, int32 alternative, const std::vector<Item>& items, int32 styleA = 0,
                           int32 styleB = 0) {
  CAbstractGeometry g;
  for (const Item& i : items) EXPECT_TRUE(g.AddItem(i));
  g.SetValues(mode, alternative, styleA, styleB);
  return g;
}

class JunctionTest : public testing_platform::PlatformTest {};

TEST_F(JunctionTest, TemplatesOfTurnsRoundaboutsAndWaypoints) {
  struct Case {
    const char* what;
    CAbstractGeometry g;
    // Direction 6 takes two numbers, 6 and 7, one per alternative, so 9 and 12 expect 10 and 13.
    // The roundabout rows with exit 3 lie 12 apart: 16, 28, 40 and 52.
    int32 want;
  } cases[] = {
      {"ahead", Geometry(0, 1, {Route(12, 2)}), 13},
      {"right", Geometry(0, 1, {Route(3, 2)}), 3},
      {"left", Geometry(0, 1, {Route(9, 2)}), 10},
      {"back, alternative 1", Geometry(0, 1, {Route(6, 2)}), 7},
      {"back, alternative 0", Geometry(0, 0, {Route(6, 2)}), 6},
      {"roundabout 3, variant 2 alt 1", Geometry(1, 1, {Route(3, 2, Item::ECircleSegment)}), 16},
      {"roundabout 3, variant 2 alt 0", Geometry(1, 0, {Route(3, 2, Item::ECircleSegment)}), 28},
      {"roundabout 3, variant 1 alt 1", Geometry(1, 1, {Route(3, 1, Item::ECircleSegment)}), 40},
      {"roundabout 3, variant 1 alt 0", Geometry(1, 0, {Route(3, 1, Item::ECircleSegment)}), 52},
      {"roundabout, variant 3 leaves none", Geometry(1, 1, {Route(3, 3, Item::ECircleSegment)}), 0},
      {"waypoint ahead", Geometry(2, 1, {Item(0, 0, 2, 0, 6, 12, 0)}), 66},
      {"waypoint start", Geometry(2, 1, {Item(0, 0, 2, 0, -1, 12, 0)}), 62},
      {"waypoint with the piece from 3", Geometry(2, 1, {Item(0, 0, 1, 0, 6, -1, 0), Item(2, 0, 0, 0, 3, 12, 0)}), 65},
      {"no route arm", Geometry(0, 1, {Side(3)}), 0},
  };
  for (const Case& c : cases) {
    TJunctionTemplate t;
    // A picture that selects no template still classifies as true, with template 0; the return
    // value is what tells it from a refused direction.
    EXPECT_TRUE(TQ7ClassifyJunction(c.g, t)) << c.what;
    EXPECT_EQ(c.want, t.nTemplate) << c.what;
  }
}

TEST_F(JunctionTest, SideRoadMasksAndStyle) {
  TJunctionTemplate t;
  // Direction d sets bit d - 1: 3 gives 0x0004 and 9 gives 0x0100. The road from 11 to 12 has both
  // ends set and appears in neither mask, though it is marked.
  ASSERT_TRUE(TQ7ClassifyJunction(Geometry(0, 1, {Side(3), Side(9, 1), Side(11, 1, 12), Route(12, 2)}, 2, 1), t));
  EXPECT_EQ(0x0004 | 0x0100, t.wArmMask);
  EXPECT_EQ(0x0100, t.wMarkedMask);
  EXPECT_EQ(3, t.nStyle);
  ASSERT_TRUE(TQ7ClassifyJunction(Geometry(0, 1, {Route(12, 2)}, 2, 0), t));
  EXPECT_EQ(2, t.nStyle);
  // directions outside the clock (online geometry) give no template and no shift out of range
  for (int32 bad : {0, -2, 13, 40}) {
    // t still holds an earlier result when the loop starts, so the zeros show that a refused
    // picture does not leave old values behind.
    EXPECT_FALSE(TQ7ClassifyJunction(Geometry(0, 1, {Side(bad), Route(12, 2)}), t)) << bad;
    EXPECT_EQ(0, t.nTemplate);
    EXPECT_EQ(0, t.wArmMask);
    EXPECT_FALSE(TQ7ClassifyJunction(Geometry(0, 1, {Route(bad, 2)}), t)) << bad;
    EXPECT_EQ(0, t.nTemplate);
  }
}

TEST_F(JunctionTest, RecordsAndEquality) {
  CAbstractGeometryRecord record;
  CAbstractGeometryItemRecord a, b;
  a.m_nLineStyle = 2;
  a.m_nFromClock = 6;
  a.m_nToClock = 12;
  a.m_nCount = 5;
  b.m_nItemKind = 1;
  b.m_bNoExit = 1;
  b.m_nFromClock = 3;
  b.m_nToClock = -1;
  record.m_arrItems.push_back(a);
  record.m_arrItems.push_back(b);
  record.m_nGeometryKind = 1;
  record.m_bClockwise = true;
  record.m_nGeometryAux1 = 2;
  record.m_nGeometryAux2 = 1;
  CAbstractGeometry g;
  g.SetFromRecord(record);
  ASSERT_EQ(2u, g.GetItemCount());
  EXPECT_EQ(1, g.GetMode());
  EXPECT_EQ(0, g.GetAlternative()) << "a record flag of 1 is alternative 0";
  EXPECT_EQ(2, g.GetStyleA());
  EXPECT_EQ(1, g.GetStyleB());
  EXPECT_EQ(5, g.GetItem(0).GetExtra());
  EXPECT_EQ(3, g.GetItem(1).GetFromDirection());
  EXPECT_EQ(1, g.GetItem(1).GetMarked());
  CAbstractGeometry copy;
  copy.CopyFrom(g);
  EXPECT_TRUE(copy.IsEqual(g));
  // the same items in another order are another picture
  std::swap(record.m_arrItems[0], record.m_arrItems[1]);
  CAbstractGeometry swapped;
  swapped.SetFromRecord(record);
  EXPECT_FALSE(swapped.IsEqual(g));
  // With the items swapped back below, the record differs from the first one only in this flag, so
  // the alternative alone must make two pictures unequal.
  record.m_bClockwise = false;
  std::swap(record.m_arrItems[0], record.m_arrItems[1]);
  swapped.SetFromRecord(record);
  EXPECT_FALSE(swapped.IsEqual(g));
  EXPECT_EQ(1, swapped.GetAlternative());
  // Clear has to restore the values that equality compares as well as drop the items.
  swapped.Clear();
  EXPECT_EQ(0u, swapped.GetItemCount());
  EXPECT_TRUE(swapped.IsEqual(CAbstractGeometry()));
}

}  // namespace
