// The alarm service's ranked table and check geometry: ranks by store
// kind, distance within a kind, the bound of 20 with record pointers moved
// and never copied, kinds outside the rank table; the distance scales at
// the equator and in the north, metres between points, and the trapezoid
// ahead.
#include <gtest/gtest.h>

#include <set>

#include "Engine/JSR293/AlarmTable.h"

namespace {

std::vector<std::pair<int32, int32>> KindsAndDistances(const CLandmarkAlarmTable& t) {
  std::vector<std::pair<int32, int32>> out;
  for (int32 i = 0; i < t.GetCount(); ++i) out.push_back({t.At(i).kind, t.At(i).distance});
  return out;
}

TEST(LandmarkAlarmTable, KeepsTheTwentyBestByRankThenDistance) {
  CLandmarkAlarmTable t;
  std::set<const CJSRLandmark*> pool;
  for (int32 i = 0; i < 20; ++i) pool.insert(t.At(i).landmark);
  ASSERT_EQ(20u, pool.size());
  // 21 landmarks of one persistent store, farthest first
  for (int32 d = 2100; d >= 100; d -= 100) {
    CJSRLandmark* l = t.Insert(d, 1);
    ASSERT_NE(nullptr, l) << d;
    l->SetName(u"filled");
  }
  ASSERT_EQ(20, t.GetCount());
  EXPECT_EQ(100, t.At(0).distance);
  EXPECT_EQ(2000, t.At(19).distance) << "the farthest dropped out";
  // a kind ranking first enters at the top and drops the farthest
  ASSERT_NE(nullptr, t.Insert(5000, 8));
  EXPECT_EQ(8, t.At(0).kind);
  EXPECT_EQ(5000, t.At(0).distance);
  EXPECT_EQ(1900, t.At(19).distance);
  EXPECT_EQ(20, t.GetCount());
  // a kind ranking after all of a full table is refused
  EXPECT_EQ(nullptr, t.Insert(1, 0));
  EXPECT_EQ(20, t.GetCount());
  // records were moved, never copied: the same 20, and the chosen one emptied
  std::set<const CJSRLandmark*> now;
  for (int32 i = 0; i < 20; ++i) now.insert(t.At(i).landmark);
  EXPECT_EQ(pool, now);
  EXPECT_TRUE(t.At(0).landmark->GetName().IsEmpty());
  EXPECT_EQ("filled", std::string(tq7PAString(t.At(1).landmark->GetName().GetBuffer()).GetString()));
}

TEST(LandmarkAlarmTable, KindsOfEqualRankNeverSortAgainstEachOther) {
  // kinds 4 and 7 share the last rank: a new one goes before every entry
  // of the other kind, whatever the distances
  CLandmarkAlarmTable t;
  t.Insert(100, 4);
  t.Insert(300, 4);
  t.Insert(500, 7);
  EXPECT_EQ((std::vector<std::pair<int32, int32>>{{7, 500}, {4, 100}, {4, 300}}), KindsAndDistances(t));
  // a kind outside the rank table (a landmark of an unknown store) ranks
  // last and is still measured within its kind
  CLandmarkAlarmTable u;
  u.Insert(900, 1);
  u.Insert(50, 200);
  u.Insert(20, 200);
  u.Insert(700, 13);
  EXPECT_EQ(1, u.At(0).kind);
  EXPECT_EQ(INT_MAX, CLandmarkAlarmTable::Rank(200));
  EXPECT_EQ(INT_MAX, CLandmarkAlarmTable::Rank(-1));
  EXPECT_EQ(0, CLandmarkAlarmTable::Rank(8));
  std::vector<int32> outside;
  for (int32 i = 0; i < u.GetCount(); ++i)
    if (u.At(i).kind == 200) outside.push_back(u.At(i).distance);
  EXPECT_EQ((std::vector<int32>{20, 50}), outside);
}

TEST(AlarmGeometry, ScalesDistancesAndTheTrapezoidAhead) {
  CAlarmGeometry g;
  // the single-precision cosine times the factor in double precision
  struct {
    int32 latitude;
    int64 eastWest;
  } scales[] = {{0, 1034574435}, {2000000, 1034574435}, {-2999999, 1034574435}, {7000000, 597311803},
                {-9000000, 597311803}, {4500000, 844726489}};
  for (const auto& s : scales) {
    g.SetLatitude(s.latitude);
    EXPECT_EQ(s.eastWest, g.EastWest()) << s.latitude;
    EXPECT_EQ(CAlarmGeometry::kScale, g.NorthSouth());
  }
  g.SetLatitude(0);
  EXPECT_EQ(1112, g.Distance(vec2i(0, 0), vec2i(0, 1000)));
  EXPECT_EQ(1112, g.Distance(vec2i(150000, 4250000), vec2i(150000, 4251000)));
  EXPECT_EQ(0, g.Distance(vec2i(5, 5), vec2i(5, 5)));
  // east-west at the clamped 30 degrees: 1000 units are cos 30 as far
  EXPECT_EQ(963, g.Distance(vec2i(0, 0), vec2i(1000, 0)));

  // heading north, r = 100 at 45 degrees
  std::vector<vec2i> polygon;
  recti bounds;
  const vec2i c(150000, 4500000);
  CAlarmGeometry::BuildTrapezoid(c, 100, 1.0f, 0.0f, polygon, bounds);
  ASSERT_EQ(5u, polygon.size());
  EXPECT_EQ(vec2i(c.x + 35, c.y), polygon[0]);
  EXPECT_EQ(vec2i(c.x - 35, c.y), polygon[1]);
  EXPECT_EQ(vec2i(c.x - 141, c.y + 100), polygon[2]);
  EXPECT_EQ(vec2i(c.x + 141, c.y + 100), polygon[3]);
  EXPECT_EQ(polygon[0], polygon[4]);
  EXPECT_EQ(c.x - 141, bounds.left);
  EXPECT_EQ(c.x + 141, bounds.right);
  EXPECT_EQ(c.y, bounds.top);
  EXPECT_EQ(c.y + 100, bounds.bottom);
  // heading east: the far edge lies east (scaled), spanning north-south
  const vec2i* before = polygon.data();
  CAlarmGeometry::BuildTrapezoid(c, 100, 0.0f, 1.0f, polygon, bounds);
  EXPECT_EQ(before, polygon.data()) << "five points already: not reallocated";
  EXPECT_EQ(vec2i(c.x, c.y - 25), polygon[0]);
  EXPECT_EQ(vec2i(c.x + 141, c.y + 100), polygon[2]);
  EXPECT_EQ(vec2i(c.x + 141, c.y - 100), polygon[3]);
}

}  // namespace
