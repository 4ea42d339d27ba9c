// The traffic routing data: upper-level and roadblock records decoded into
// link speeds, the user's roadblocks merged in, speed factors, the roadblock
// penalty and the better-route decision.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Engine/MapOverlay/Traffic/TrafficRoutingData.h"
#include "platform_fixture.h"
#include "support/heap_counter.h"
#include "support/traffic_writer.h"

namespace {

using traffic_test::Record;

class TrafficRoutingDataTest : public testing_platform::PlatformTest {
 protected:
  static bool LoadUF(CTrafficRoutingData& d, uint32 tile, const std::string& rec) {
    tq7PBinMem in(const_cast<char*>(rec.data()), uint32(rec.size()));
    return d.LoadUFTileRoutingData(tile, in, -1);
  }
  static bool LoadRB(CTrafficRoutingData& d, const std::string& rec, bool addEvent = true) {
    tq7PBinMem in(const_cast<char*>(rec.data()), uint32(rec.size()));
    return d.LoadRBTileRoutingData(0xFFF80000u | 5, in, -1, addEvent);
  }
  static int32 Speed(CTrafficRoutingData& d, uint32 tile, uint32 key, uint32* event = nullptr,
                     uint32 factor = 0xFFFFFFFFu, uint32* info = nullptr) {
    uint32 e = 77;
    const int32 s = d.FindLinkTraffic(tile, key, e, factor, info);
    if (event) *event = e;
    return s;
  }
};

TEST_F(TrafficRoutingDataTest, UpperLevelAndRoadblockRecords) {
  CTrafficRoutingData d;
  // links 10 (both ways), 300 (along only), 70000 (against only)
  ASSERT_TRUE(LoadUF(d, 0x40, Record(traffic_test::UFBody({{10, 25, 40}, {300, -1, 90}, {70000, 33, -1}}))));
  EXPECT_EQ(25, Speed(d, 0x40, 21));
  EXPECT_EQ(40, Speed(d, 0x40, 20));
  EXPECT_EQ(90, Speed(d, 0x40, 600));
  EXPECT_EQ(-1, Speed(d, 0x40, 601));
  EXPECT_EQ(33, Speed(d, 0x40, 140001));
  EXPECT_EQ(-1, Speed(d, 0x41, 21)) << "another tile";
  // a second record keeps the lower speed of a link
  ASSERT_TRUE(LoadUF(d, 0x40, Record(traffic_test::UFBody({{10, 50, 12}}))));
  EXPECT_EQ(25, Speed(d, 0x40, 21));
  EXPECT_EQ(12, Speed(d, 0x40, 20));

  // roadblock groups over three tiles (compact3 tile deltas up to a full word)
  const std::string rb = Record(traffic_test::RBBody(
      {{0x40, {{10, 1}, {11, 3}}}, {0x45, {{7, 2}}}, {0x40000045u, {{900000, 3}}}}));
  ASSERT_TRUE(LoadRB(d, rb));
  uint32 event = 0, info = 0;
  EXPECT_EQ(0, Speed(d, 0x40, 21, &event, 0xFFFFFFFFu, &info)) << "an existing entry is blocked";
  EXPECT_EQ(0u, event);
  EXPECT_EQ(401u, TrafficEventCode(info));
  EXPECT_EQ(5u, TrafficEventType(info));
  EXPECT_EQ(8u, TrafficEventClass(info));
  EXPECT_EQ(12, Speed(d, 0x40, 20)) << "bit 0 blocks only against";
  EXPECT_EQ(0, Speed(d, 0x40, 22));
  EXPECT_EQ(0, Speed(d, 0x40, 23));
  EXPECT_EQ(0, Speed(d, 0x45, 14));
  EXPECT_EQ(-1, Speed(d, 0x45, 15));
  EXPECT_EQ(0, Speed(d, 0x40000045u, 1800000));
  EXPECT_EQ(0, Speed(d, 0x40000045u, 1800001));

  // an empty record loads nothing; cut records fail with their line
  CTrafficRoutingData e;
  ASSERT_TRUE(LoadUF(e, 1, traffic_test::U32(0)));
  EXPECT_EQ(0u, e.GetLinkTrafficMap().size());
  const std::string uf = Record(traffic_test::UFBody({{10, 25, 40}}));
  EXPECT_FALSE(LoadUF(e, 1, uf.substr(0, uf.size() - 1)));
  EXPECT_EQ(1, log->Count("LoadUFTileRoutingData error !"));
  EXPECT_FALSE(LoadRB(e, rb.substr(0, rb.size() - 1)));
  EXPECT_EQ(1, log->Count("LoadRBTileRoutingData error !"));

  d.Clear();
  EXPECT_EQ(-1, Speed(d, 0x40, 21));
  EXPECT_EQ(0u, d.GetEventInfoMap().size());
}

TEST_F(TrafficRoutingDataTest, TrafficTileRecords) {
  using traffic_test::TileEvent;
  using traffic_test::TileFlow;
  const uint32 tile = 0x80001234u;
  auto load = [&](CTrafficRoutingData& d, const std::string& payload, bool addEvents = true) {
    tq7PBinMem in(const_cast<char*>(payload.data()), uint32(payload.size()));
    return d.LoadTileRoutingData(tile, recti(), in, -1, addEvents);
  };
  const std::vector<TileEvent> events = {
      // a point icon: no links; its position and values are skipped
      {7, 0x10, 2, 301, 0, 0, {}},
      // closure with an icon on links 40 (along) and 41 (against)
      {8, 0x30 | 0x03, 5, 401, 50, 0, {{40, false}, {41, true}}},
      // slow traffic on links 41..43 along: code above 7 bits
      {9, 0x00, 1, 1500, 80, 20, {{41, false}, {42, false}, {43, false}}},
  };
  const std::vector<TileFlow> flows = {
      {20, 70, 35, {{42, false}, {60, false}}},  // slow: link 42 keeps the event's 20
      {21, 50, 50, {{61, false}}},               // as fast as usual: not slow
      {22, 0, 10, {{62, false}}},                // no reference speed: not slow
  };
  CTrafficRoutingData d;
  ASSERT_TRUE(load(d, traffic_test::TilePayload(events, flows)));
  struct Expect {
    uint32 key;
    int32 speed;
    uint32 event, code, type, cls;
  };
  const Expect expect[] = {
      {81, 0, 8, 401, 5, 8},     {82, 0, 8, 401, 5, 8},    {83, 20, 9, 1500, 1, 8},
      {85, 20, 9, 1500, 1, 8},   {87, 20, 9, 1500, 1, 8},  {121, 35, 20, 108, 1, 1},
      {80, -1, 0, 0, 0, 0},      {123, -1, 0, 0, 0, 0},    {125, -1, 0, 0, 0, 0},
  };
  for (const Expect& e : expect) {
    SCOPED_TRACE(e.key);
    uint32 event = 0, info = 0;
    EXPECT_EQ(e.speed, Speed(d, tile, e.key, &event, 0xFFFFFFFFu, &info));
    EXPECT_EQ(e.event, event);
    EXPECT_EQ(e.code, TrafficEventCode(info));
    EXPECT_EQ(e.type, TrafficEventType(info));
    EXPECT_EQ(e.cls, TrafficEventClass(info));
  }
  EXPECT_EQ(nullptr, d.GetEventInfoMap().lookup(7)) << "a point event";
  EXPECT_EQ(nullptr, d.GetEventInfoMap().lookup(21)) << "a flow that is not slow";

  // A threshold below 1.0: a flow at most that share of its usual speed is
  // slow, one just above is not; without addEvents no infos.
  CTrafficRoutingData t;
  const float none[] = {0.f};
  t.SetSpeedFactors(none, 0, 0.5f);
  ASSERT_TRUE(load(t, traffic_test::TilePayload({}, {{30, 60, 30, {{5, false}}}, {31, 60, 31, {{6, true}}}}),
                   false));
  EXPECT_EQ(30, Speed(t, tile, 11));
  EXPECT_EQ(-1, Speed(t, tile, 12));
  EXPECT_EQ(0u, t.GetEventInfoMap().size());

  // An empty payload and a record with neither section load nothing; a cut
  // record fails with its line.
  CTrafficRoutingData e;
  ASSERT_TRUE(load(e, std::string()));
  ASSERT_TRUE(load(e, traffic_test::U32(0)));
  EXPECT_EQ(0u, e.GetLinkTrafficMap().size());
  const std::string full = traffic_test::TilePayload(events, flows);
  for (size_t cut : {size_t(6), size_t(20), full.size() - 1}) {
    CTrafficRoutingData c;
    EXPECT_FALSE(load(c, full.substr(0, cut))) << cut;
  }
  EXPECT_EQ(3, log->Count("LoadTileRoutingData error !"));
}

// The maps' nodes live in the routing data's blocks: emptying it gives them
// back at once, the links answer nothing, and the next routing use fills
// the maps again from the blocks kept by the block manager, without the heap.
TEST_F(TrafficRoutingDataTest, ClearingGivesTheNodesBackAtOnce) {
  std::vector<traffic_test::UFLink> many;
  for (uint32 i = 0; i < 3000; ++i) many.push_back({i * 3, int32(20 + i % 50), int32(i % 7 == 0 ? 5 : -1)});
  const std::string uf = Record(traffic_test::UFBody(many));
  const std::string rb = Record(traffic_test::RBBody({{0x40, {{10, 1}, {11, 3}}}}));
  CTrafficRoutingData d;
  auto fill = [&] {
    ASSERT_TRUE(LoadUF(d, 0x40, uf));
    ASSERT_TRUE(LoadRB(d, rb));
    ASSERT_FALSE(d.GetLoadedRecords().insert(0x40, 1).first.is_null());
  };
  fill();
  // 3000 links against, 429 of them along too, and the three blocked keys
  EXPECT_EQ(3000u + 429u + 3u, d.GetLinkTrafficMap().size());
  const uint32 blocks = d.GetBlockCount();
  EXPECT_GT(blocks, 1u) << "the nodes take more than one block";
  d.Clear();
  EXPECT_EQ(0u, d.GetBlockCount());
  EXPECT_TRUE(d.GetLinkTrafficMap().empty());
  EXPECT_TRUE(d.GetEventInfoMap().empty());
  EXPECT_TRUE(d.GetLoadedRecords().empty());
  EXPECT_EQ(-1, Speed(d, 0x40, 2 * 2999 * 3 + 1));
  EXPECT_EQ(-1, Speed(d, 0x40, 21));

  wayline_test::HeapCounter::Arm();
  fill();
  const unsigned calls = wayline_test::HeapCounter::Disarm();
  EXPECT_EQ(0u, calls) << "the blocks given back are taken again";
  EXPECT_EQ(blocks, d.GetBlockCount());
  EXPECT_EQ(int32(20 + 2999 % 50), Speed(d, 0x40, 2 * 2999 * 3 + 1));
  EXPECT_EQ(0, Speed(d, 0x40, 21));
  uint32 previous = 0;
  bool first = true, ordered = true;
  for (TTrafficLinkMap::iterator it = d.GetLinkTrafficMap().begin(); it != d.GetLinkTrafficMap().end(); ++it) {
    ordered = ordered && (first || it->first.link > previous);
    previous = it->first.link;
    first = false;
  }
  EXPECT_TRUE(ordered);
}

// A block map keeps its keys ordered and unique, answers a present key with
// its element, and without blocks refuses insertions with its failure flag.
TEST_F(TrafficRoutingDataTest, BlockMapsKeepTheirKeysOrdered) {
  TBlockAllocator block;
  TBlockMap<uint32, uint32> m(&block);
  std::vector<uint32> keys;
  for (uint32 i = 0; i < 500; ++i) keys.push_back((i * 7919u) % 1009u);
  for (uint32 k : keys) {
    const auto r = m.insert(k, k + 1);
    ASSERT_FALSE(r.first.is_null());
    EXPECT_TRUE(r.second);
  }
  const auto again = m.insert(keys[3], 0);
  EXPECT_FALSE(again.second);
  EXPECT_EQ(keys[3] + 1, again.first->second) << "the present element is kept";
  std::vector<uint32> sorted(keys);
  std::sort(sorted.begin(), sorted.end());
  std::vector<uint32> walked;
  for (auto it = m.begin(); it != m.end(); ++it) walked.push_back(it->first);
  EXPECT_EQ(sorted, walked);
  EXPECT_EQ(nullptr, m.lookup(1009u));
  EXPECT_TRUE(m.find(1009u) == m.end());
  ASSERT_NE(nullptr, m.lookup(sorted.back()));
  EXPECT_EQ(sorted.back() + 1, *m.lookup(sorted.back()));

  TBlockMap<uint32, uint32> none(nullptr);
  const auto refused = none.insert(1, 2);
  EXPECT_TRUE(refused.first.is_null());
  EXPECT_FALSE(refused.second);
  EXPECT_TRUE(none.failed());
  EXPECT_TRUE(none.empty());
  EXPECT_TRUE(none.begin() == none.end());
}

TEST_F(TrafficRoutingDataTest, SpeedFactors) {
  CTrafficRoutingData d;
  ASSERT_TRUE(LoadUF(d, 1, Record(traffic_test::UFBody({{3, 60, -1}}))));
  EXPECT_EQ(0x10000, d.GetSlowFlowThreshold());
  const float factors[] = {0.5f};
  d.SetSpeedFactors(factors, 1, 0.75f);
  EXPECT_EQ(0x8000, d.GetSpeedFactor(0));
  EXPECT_EQ(0xC000, d.GetSlowFlowThreshold());
  EXPECT_EQ(30, Speed(d, 1, 7, nullptr, 0));
  EXPECT_EQ(60, Speed(d, 1, 7, nullptr, 1)) << "an index past the factors";
  // rounding half away from zero: 0.5 / 65536 above 0 rounds to 1
  const float tiny[] = {float(0.5 / 65536.0), -float(1.5 / 65536.0)};
  d.SetSpeedFactors(tiny, 2, 1.0f);
  EXPECT_EQ(1, d.GetSpeedFactor(0));
  EXPECT_EQ(-2, d.GetSpeedFactor(1));
  d.SetSpeedFactors(nullptr, 0, 1.0f);
  EXPECT_EQ(0u, d.GetSpeedFactorCount());
}

TEST_F(TrafficRoutingDataTest, RoadblockPenalty) {
  EXPECT_EQ(500000u, CTrafficRoutingData::RoadblockPenalty(1, 0));
  EXPECT_EQ(125000u, CTrafficRoutingData::RoadblockPenalty(1, 4));
  EXPECT_EQ(72000u, CTrafficRoutingData::RoadblockPenalty(0, 0));
  EXPECT_EQ(24000u, CTrafficRoutingData::RoadblockPenalty(2, 3));
}

TEST_F(TrafficRoutingDataTest, BetterRouteDecision) {
  struct Case {
    uint32 time, delay, betterTime, betterDelay, minGain;
    int32 gain;
    bool better;
    const char* line;
  };
  const Case cases[] = {
      {600, 300, 700, 0, 240, 200, false, nullptr},
      {900, 0, 800, 0, 240, 100, true, "( better route has travel time gain 100 and no delays )"},
      {900, 0, 800, 10, 240, 90, false, nullptr},
      {900, 0, 800, 10, 160, 90, true, "( better route travel time gain 100 )"},
      {1000, 0, 500, 0, 240, 500, true, "( time gain condition met )"},
      {1000, 0xFFFFFFFFu, 5000, 0, 240, 0x7FFFFFFF, true, "( time gain condition met )"},
      // a longer better route: no wrap into a gain
      {100, 0, 4000000000u, 0, 240, -0x7FFFFFFF, false, nullptr},
      {800, 0, 800, 0, 0, 0, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.time << " " << c.delay << " " << c.betterTime << " " << c.betterDelay);
    const size_t mark = log->lines.size();
    int32 gain = 12345;
    EXPECT_EQ(c.better, CTrafficRoutingData::CompareRouteVsBetterRoute(c.time, c.delay, c.betterTime,
                                                                      c.betterDelay, c.minGain, gain));
    EXPECT_EQ(c.gain, gain);
    if (c.line) {
      ASSERT_EQ(mark + 1, log->lines.size());
      EXPECT_NE(std::string::npos, log->lines.back().second.find("### Better route detected, time gain : " +
                                                                  std::to_string(c.gain)));
      EXPECT_NE(std::string::npos, log->lines.back().second.find(c.line)) << log->lines.back().second;
    } else {
      EXPECT_EQ(mark, log->lines.size());
    }
  }
  int32 gain = 5;
  EXPECT_FALSE(CTrafficRoutingData::CompareRouteVsBetterRoute(900, 0, 100, 0xFFFFFFFFu, 1, gain));
  EXPECT_EQ(5, gain) << "untouched";
  EXPECT_EQ(1, log->Count("### Better route validation: fail because it contains roadblocks"));
}

}  // namespace
