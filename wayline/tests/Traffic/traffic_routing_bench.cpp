// The traffic of one routing use: an upper-level record of 5,000 links (both
// directions) loaded into the routing data, every key looked up, and the
// maps emptied (their nodes given back at once), against the same keys put
// into and found in a std::map emptied node by node.
//   <build>/wayline/Src/Engine/MapOverlay/Traffic/tests/wayline_traffic_routing_bench
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Engine/MapOverlay/Traffic/TrafficRoutingData.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/Streams/MemStream.h"
#include "Platform/TQ7Platform.h"
#include "support/traffic_writer.h"

namespace {

const uint32 kLinks = 5000, kTile = 0x40;

const std::string& MakeRecord() {
  static const std::string record = [] {
    tq7Platform::Init(0);
    std::vector<traffic_test::UFLink> links;
    for (uint32 i = 0; i < kLinks; ++i) links.push_back({i * 5 + 3, int32(10 + i % 90), int32(15 + i % 70)});
    return traffic_test::Record(traffic_test::UFBody(links));
  }();
  return record;
}

void BM_RoutingUseWithBlockMaps(benchmark::State& state) {
  const std::string& rec = MakeRecord();
  CTrafficRoutingData d;
  uint64 sum = 0;
  for (auto _ : state) {
    tq7PBinMem in(const_cast<char*>(rec.data()), uint32(rec.size()));
    if (!d.LoadUFTileRoutingData(kTile, in, -1)) state.SkipWithError("record not loaded");
    for (uint32 i = 0; i < kLinks; ++i) {
      uint32 event = 0;
      const uint32 link = i * 5 + 3;
      sum += uint32(d.FindLinkTraffic(kTile, link * 2, event, 0xFFFFFFFFu, nullptr));
      sum += uint32(d.FindLinkTraffic(kTile, link * 2 + 1, event, 0xFFFFFFFFu, nullptr));
    }
    d.Clear();
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kLinks * 2);
}

// The same record decoded as the routing data decodes it, into a std::map.
void BM_RoutingUseWithStdMap(benchmark::State& state) {
  const std::string& rec = MakeRecord();
  std::map<std::pair<uint32, uint32>, std::pair<uint32, uint32>> m;
  uint64 sum = 0;
  for (auto _ : state) {
    tq7PBinMem in(const_cast<char*>(rec.data()), uint32(rec.size()));
    uint32 length = 0, value = 0;
    uint16 count = 0;
    in.ReadUInt32(&length);
    in.ReadUInt32(&value);
    in.ReadUInt16(&count);
    uint32 link = 0;
    for (uint32 i = 0; i < count; ++i) {
      uint32 v = 0;
      uint8 speed = 0;
      if (!tq7PBinFile::ReadCompactInt(in, &v, false)) state.SkipWithError("record not read");
      link += v >> 2;
      if ((v & 1) && in.ReadUInt8(&speed)) m.emplace(std::make_pair(kTile, link * 2 + 1), std::make_pair(0u, speed));
      if ((v & 2) && in.ReadUInt8(&speed)) m.emplace(std::make_pair(kTile, link * 2), std::make_pair(0u, speed));
    }
    for (uint32 i = 0; i < kLinks; ++i) {
      const uint32 l = i * 5 + 3;
      auto a = m.find({kTile, l * 2}), b = m.find({kTile, l * 2 + 1});
      sum += a == m.end() ? 0xFFFFFFFFu : a->second.second;
      sum += b == m.end() ? 0xFFFFFFFFu : b->second.second;
    }
    m.clear();
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kLinks * 2);
}

BENCHMARK(BM_RoutingUseWithBlockMaps);
BENCHMARK(BM_RoutingUseWithStdMap);

}  // namespace

BENCHMARK_MAIN();
