// The traffic map-data client over the town written by the map writer and
// read by a reader of the client's own: link shapes in map units, name
// indexes, the side flag, and the upper-level links of a link list with
// their time budgets.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "Engine/MapRes/MapBaseValues.h"
#include "QTMap/qtmap_fixture.h"
#include "SearchSys/inc/Common/DBReading_3D.h"
#include "SearchSys/src/TMC/OpenLR_ClientTraffic.h"
#include "Platform/Timers.h"
#include "support/clock_calls.h"

namespace {

// A clock for the client's budgets, the timers' clock: each reading moves
// it on by step, and the readings are counted (one at the start of a list,
// one per listed link, one per step along a road).
struct StepClock {
  static uint64& Now() {
    static uint64 now = 0;
    return now;
  }
  static uint64& Step() {
    static uint64 step = 0;
    return step;
  }
  static uint64& Readings() {
    static uint64 readings = 0;
    return readings;
  }
  static uint64 Read() {
    ++Readings();
    return Now() += Step();
  }
  // The readings of one collection of the client.
  static uint64 ReadingsOf(COpenLR_ClientTraffic* client, const std::vector<TTrafficLinkRef>& links) {
    TUFLinkList out;
    const uint64 before = Readings();
    client->CollectUFLinks(links.data(), uint32(links.size()), out);
    EXPECT_TRUE(out.empty()) << "the town has no upper-level network";
    return Readings() - before;
  }
};

class TrafficClientTest : public TownTest {
 protected:
  void SetUp() override {
    TownTest::SetUp();
    mapwriter::TownOptions o;
    o.upperLevelComponents = 4;
    Write(o);
    map = Open();
    ASSERT_NE(nullptr, map);
    client = COpenLR_ClientTraffic::Create(map, nullptr);
    ASSERT_NE(nullptr, client);
    StepClock::Now() = 0;
    StepClock::Step() = 0;
    wayline_test::SetTimerClock(&StepClock::Read);
  }
  void TearDown() override {
    wayline_test::SetTimerClock(nullptr);
    if (client) client->Release();
    TownTest::TearDown();
  }
  const mapwriter::TownLink& LinkOf(uint32 id) const {
    for (const auto& l : town->links)
      if (l.id == id) return l;
    throw std::runtime_error("no such link");
  }
  TLinkRoutingData Route(const mapwriter::TownStreet& s) {
    TLinkRoutingData r;
    EXPECT_TRUE(client->GetReader()->ReadLinkRouteData(&r, int64((uint64(s.tile) << 32) | s.offset), nullptr));
    return r;
  }
  CQTMapMgr* map = nullptr;
  COpenLR_ClientTraffic* client = nullptr;
};

TEST_F(TrafficClientTest, ShapesAreTheWrittenPointsInMapUnits) {
  EXPECT_EQ(nullptr, COpenLR_ClientTraffic::Create(nullptr, nullptr));
  EXPECT_EQ(client->GetReader()->MapBaseValues()->LINK_MAX_SHAPE_POINTS, client->GetShapeCapacity());
  EXPECT_TRUE(client->GetReader()->IsPrivate()) << "a reader of its own";
  ASSERT_FALSE(town->streets.empty());
  for (const auto& s : town->streets) {
    SCOPED_TRACE(testing::Message() << "tile " << s.tile << " offset " << s.offset);
    int32 n = -1;
    const vec2i* p = client->GetLinkShape(s.tile, s.offset, n);
    ASSERT_NE(nullptr, p);
    ASSERT_EQ(int32(s.points.size()), n);
    for (int32 i = 0; i < n; ++i) {
      EXPECT_EQ(s.points[size_t(i)].first, p[i].x);
      EXPECT_EQ(s.points[size_t(i)].second, p[i].y);
    }
    EXPECT_FALSE(client->GetLinkFlag(s.tile, s.offset)) << "right-hand traffic";
  }
  // a link that cannot be decoded: no shape, and the flag set
  const mapwriter::TownStreet& s = town->streets.front();
  int32 n = 7;
  EXPECT_EQ(nullptr, client->GetLinkShape(s.tile, 0x100000, n));
  EXPECT_EQ(0, n);
  EXPECT_TRUE(client->GetLinkFlag(s.tile, 0x100000));
  EXPECT_EQ(nullptr, client->GetLinkShape(TQ7MakeTileId(40, 40, 6), 0, n));
  EXPECT_TRUE(client->GetLinkFlag(TQ7MakeTileId(40, 40, 6), 0));
}

TEST_F(TrafficClientTest, NameIndexesNameTheStreets) {
  int named = 0;
  for (const auto& s : town->streets) {
    SCOPED_TRACE(testing::Message() << "tile " << s.tile << " offset " << s.offset);
    uint32 value = 0xDEADu;
    int32 index = -2;
    ASSERT_TRUE(client->GetLinkNameIndex(s.tile, s.offset, value, index));
    const std::u16string& name = LinkOf(s.link).name;
    if (name.empty() || !s.master) continue;
    ASSERT_GE(index, 0);
    const uint32 nameTile = client->GetReader()->GetStringTileId(s.tile, false);
    const wchar* text = map->ReadString(uint32(index), false, nameTile, nullptr, nullptr);
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(name, std::u16string(text));
    ++named;
  }
  EXPECT_GT(named, 0);
  uint32 value = 0;
  int32 index = 0;
  EXPECT_FALSE(client->GetLinkNameIndex(town->streets.front().tile, 0x100000, value, index));
}

TEST_F(TrafficClientTest, UpperLevelLinksOfALinkList) {
  // the town has no upper-level network: every road below class 3 is
  // followed once per run of its class group, and nothing is found
  std::vector<TTrafficLinkRef> high, low;
  std::map<uint32, int> classes;
  for (const auto& s : town->streets) {
    const TLinkRoutingData r = Route(s);
    EXPECT_EQ(s.roadClass, r.nAuxClass);
    ++classes[r.nAuxClass];
    (r.nAuxClass >= 3 ? high : low).push_back(TTrafficLinkRef{s.offset << 1, s.tile});
  }
  ASSERT_FALSE(high.empty());
  ASSERT_FALSE(low.empty());
  // roads of class 3 and above are not followed: a reading per link
  EXPECT_EQ(1 + high.size(), StepClock::ReadingsOf(client, high));
  std::vector<TTrafficLinkRef> run;
  for (const TTrafficLinkRef& l : low) {
    TLinkRoutingData r;
    ASSERT_TRUE(client->GetReader()->ReadLinkRouteData(&r, int64((uint64(l.tile) << 32) | (l.key >> 1)), nullptr));
    if (r.nAuxClass < 2) run.push_back(l);
  }
  ASSERT_GE(run.size(), 2u);
  // the steps along the road from each of the run's first two links alone,
  // at most N - 1 each, N the most components of an upper-level link
  const uint32 n = client->GetReader()->MapBaseValues()->GetMaxUpperLevelComponents();
  const uint64 first = StepClock::ReadingsOf(client, {run[0]}) - 2, second = StepClock::ReadingsOf(client, {run[1]}) - 2;
  EXPECT_LE(first, n > 0 ? n - 1 : 0);
  EXPECT_LE(second, n > 0 ? n - 1 : 0);
  ASSERT_GT(second, 0u) << "the second link's road is followed when it starts a run";
  // a run of one group: the road is followed from its first link only
  EXPECT_EQ(1 + run.size() + first, StepClock::ReadingsOf(client, run));
  // a class-3 link between two of the run ends the run: both are followed
  EXPECT_EQ(1 + 3 + first + second, StepClock::ReadingsOf(client, {run[0], high[0], run[1]}));
}

TEST_F(TrafficClientTest, TimeBudgets) {
  std::vector<TTrafficLinkRef> run;
  for (const auto& s : town->streets)
    if (Route(s).nAuxClass < 2) run.push_back(TTrafficLinkRef{s.offset << 1, s.tile});
  ASSERT_GE(run.size(), 2u);
  // 2 s pass at every reading: the list's budget is spent before its first
  // link (the start and the first link's reading)
  StepClock::Step() = 2000000;
  EXPECT_EQ(2u, StepClock::ReadingsOf(client, run));
  // 1.999999 s is still within it; the road is followed, and the 3 s of
  // following end it before a step (one reading more, no step)
  StepClock::Step() = 1999999;
  EXPECT_EQ(3u, StepClock::ReadingsOf(client, {run[0]}));
  // a still clock: the road is followed to its step limit
  StepClock::Step() = 0;
  const uint32 n = client->GetReader()->MapBaseValues()->GetMaxUpperLevelComponents();
  const uint64 readings = StepClock::ReadingsOf(client, {run[0]});
  EXPECT_GT(readings, 3u) << "steps were taken";
  EXPECT_LE(readings, 2 + (n > 0 ? n - 1 : 0));
}

}  // namespace
