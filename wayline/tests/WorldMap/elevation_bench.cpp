// Elevation records against zlib on the same samples: the packed size and
// the time of a whole record write and read, for a smooth 129 x 129 tile.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Engine/MapRes/WorldMap/ElvBase.h"
#include "Platform/Streams/MemStream.h"
#include "Platform/TQ7Platform.h"
#include "support/terrain_mesh.h"

namespace {

using BenchMeshMgr = wayline_test::TerrainMesh;

// The wave stays between 500 and 1100 and the last term adds 0 to 4, so the samples lie in
// 500..1104 and fit an int16 with room to spare.
std::vector<int16> Terrain() {
  // The static initialiser runs the platform start once per process, although both benchmarks call
  // this function.
  static bool ready = (tq7Platform::Init(0), true);
  (void)ready;
  std::vector<int16> t(129 * 129);
  for (int y = 0; y < 129; ++y)
    for (int x = 0; x < 129; ++x)
      t[y * 129 + x] = int16(800 + 300 * std::sin(x * 0.05) * std::cos(y * 0.07) + (x * 31 + y * 17) % 5);
  return t;
}

void BM_ElevationRecord(benchmark::State& state) {
  const std::vector<int16> heights = Terrain();
  BenchMeshMgr mgr;
  CElvLoader writer(&mgr), reader(&mgr);
  size_t bytes = 0;
  for (auto _ : state) {
    CElvBase::TRecord& w = writer.Record();
    // The record owns its grid and keeps it between passes, so the allocation happens only when
    // the sample count differs.
    if (w.m_nHeights != heights.size()) {
      delete[] w.m_pHeights;
      w.m_pHeights = new uint16[heights.size()];
      w.m_nHeights = uint32(heights.size());
    }
    std::memcpy(w.m_pHeights, heights.data(), heights.size() * sizeof(uint16));
    // Fixed bounds that enclose the 500..1104 of Terrain(); no scan for the real range is part of
    // the timed loop.
    w.m_Header.m_nMinHeight = 400;
    w.m_Header.m_nMaxHeight = 1200;
    w.m_Header.m_nStepShift = 0;
    tq7PBinMem out;
    if (!w.Write(out)) state.SkipWithError("write failed");
    // Write leaves the position behind the record; the read has to start at its header.
    out.SeekToBegin();
    if (!reader.Record().Read(out)) state.SkipWithError("read failed");
    bytes = size_t(out.GetSize());
  }
  state.counters["bytes"] = double(bytes);
  state.counters["ratio"] = double(bytes) / double(heights.size() * 2);
}
BENCHMARK(BM_ElevationRecord);

void BM_ZlibSamples(benchmark::State& state) {
  const std::vector<int16> heights = Terrain();
  const uLong raw = uLong(heights.size() * 2);
  std::vector<Bytef> packed(compressBound(raw));
  std::vector<int16> back(heights.size());
  uLongf packedSize = 0;
  for (auto _ : state) {
    // compress() takes the capacity in packedSize and returns the packed length in it, so the full
    // capacity is restored before each pass.
    packedSize = uLongf(packed.size());
    compress(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(heights.data()), raw);
    uLongf backSize = raw;
    uncompress(reinterpret_cast<Bytef*>(back.data()), &backSize, packed.data(), packedSize);
  }
  state.counters["bytes"] = double(packedSize);
  state.counters["ratio"] = double(packedSize) / double(raw);
}
BENCHMARK(BM_ZlibSamples);

}  // namespace

BENCHMARK_MAIN();
