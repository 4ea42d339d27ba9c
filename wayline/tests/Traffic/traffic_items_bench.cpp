// Reading a stored traffic tile of 500 overview events (8 points each)
// with the reader's reused decode buffers, against copying the same points
// alone (the lower bound of any decoding).
//   <build>/wayline/Src/Engine/MapOverlay/Traffic/tests/wayline_traffic_items_bench
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/MapOverlay/Traffic/TrafficTileReader.h"
#include "Platform/Files/CompactInt.h"
#include "Platform/Streams/MemStream.h"
#include "Platform/TQ7Platform.h"
#include "support/traffic_tile_recorder.h"
#include "support/traffic_writer.h"

namespace {

// Each read therefore delivers 4,000 points, the figure the check after the loop relies on.
const uint32 kEvents = 500, kPoints = 8;

std::string Compact(int32 v, bool isSigned) {
  tq7PBinMem m;
  TQ7WriteCompactInt(m, v, isSigned);
  return traffic_test::Bytes(m);
}

// The payload and the decoded points it holds.
struct Tile {
  std::string payload;
  std::vector<vec2i> points;
};

const Tile& MakeTile() {
  static const Tile tile = [] {
    tq7Platform::Init(0);
    Tile t;
    // The section opens with its value, the number of events and a 32-bit base, here 0.
    std::string ev = traffic_test::U32(0x61) + traffic_test::U16(uint16(kEvents)) + traffic_test::U32(0);
    for (uint32 e = 0; e < kEvents; ++e) {
      ev += traffic_test::U32(e) + char(0x40) + char(50) + char(e % 8) + traffic_test::U16(uint16(kPoints));
      int32 x = 1000, y = 2000;
      for (uint32 p = 0; p < kPoints; ++p) {
        // The first point is an unsigned offset from the tile's corner (1000, 2000), and the later
        // ones are signed steps from the point before. Event 0 runs (1000, 2000), (1004, 1999),
        // (1011, 1997).
        const int32 dx = p == 0 ? int32(e % 97) : int32(p * 3 + 1), dy = p == 0 ? int32(e % 89) : -int32(p);
        ev += Compact(dx, p > 0) + Compact(dy, p > 0);
        x += dx, y += dy;
        t.points.push_back(vec2i(x, y));
      }
    }
    // The events length goes in front, and the payload ends after the events, so there is no flows
    // section.
    t.payload = traffic_test::U32(uint32(ev.size())) + ev;
    return t;
  }();
  return tile;
}

using Sink = wayline_test::PolylinePointCounter;

void BM_ReadOverviewTile(benchmark::State& state) {
  const Tile& t = MakeTile();
  // The reader lives outside the loop, so its decode buffers are reused from one iteration to the
  // next.
  CTrafficTileReader reader;
  Sink sink;
  CTrafficTileReader::TSections sections;
  for (auto _ : state) {
    const bool ok = reader.Read(reinterpret_cast<const uint8*>(t.payload.data()), uint32(t.payload.size()), false,
                                recti(1000, 2000, 9000, 9000), sink, sections);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(sink.last);
  }
  // The sink counts over all iterations: 10 iterations must give 40,000 points.
  if (sink.points != uint64(state.iterations()) * kEvents * kPoints) state.SkipWithError("points lost");
  state.SetItemsProcessed(state.iterations() * kEvents);
}

void BM_CopyPointsAlone(benchmark::State& state) {
  const Tile& t = MakeTile();
  std::vector<vec2i> out(t.points.size());
  for (auto _ : state) {
    std::memcpy(out.data(), t.points.data(), t.points.size() * sizeof(vec2i));
    benchmark::DoNotOptimize(out.data());
    // Makes the compiler treat the copied memory as read, so the memcpy cannot be dropped.
    benchmark::ClobberMemory();
  }
  // Counted in events, as in the reading benchmark, so the two rates compare directly.
  state.SetItemsProcessed(state.iterations() * kEvents);
}

BENCHMARK(BM_ReadOverviewTile);
BENCHMARK(BM_CopyPointsAlone);

}  // namespace

BENCHMARK_MAIN();
