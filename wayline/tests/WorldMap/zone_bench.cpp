// Reading 1000 stored satellite squares from their zone files against
// reading the same image bytes from one file per square.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Engine/MapRes/WorldMap/SatZoneFiles.h"
#include "Platform/TQ7Platform.h"

namespace {

// One pass in either benchmark covers 1000 * 6000 bytes, so 6 MB of image data.
const uint32 kSquares = 1000;
const uint32 kImageBytes = 6000;

// Holds the same squares in both layouts, written once by the constructor. zones stands before
// cache because the cache gets its address in Init, and members are destroyed in reverse order.
struct Store {
  std::string dir;
  CSatQTreeZones zones;
  TSquareCache cache;
  std::vector<uint64> keys;

  Store() {
    static bool ready = (tq7Platform::Init(0), true);
    (void)ready;
    // mkdtemp writes the chosen name into its argument, so this has to be a writable array.
    char tmpl[] = "/tmp/wayline_zone_bench_XXXXXX";
    dir = mkdtemp(tmpl) ? std::string(tmpl) + "/" : std::string("/tmp/");
    tq7PWString folder;
    folder.AssignUTF8(dir.c_str());
    cache.Init(&zones, folder.GetString());
    // A record is the key in 8 bytes and the image size in 4, both lowest byte first, then the
    // image: 6012 bytes.
    std::vector<uint8> record(12 + kImageBytes);
    // x runs over 0..99 and y over 0..9. A zone of this level is 32 squares wide, so x / 32 gives
    // four zones: three with 320 squares and one with 40.
    for (uint32 i = 0; i < kSquares; ++i) {
      // 1000 squares of level 12 spread over a few zones
      const uint64 key = CSatQTreeZones::MakeKey(i % 100, i / 100, 12);
      keys.push_back(key);
      for (int b = 0; b < 8; ++b) record[b] = uint8(key >> (8 * b));
      for (int b = 0; b < 4; ++b) record[8 + b] = uint8(kImageBytes >> (8 * b));
      for (uint32 b = 0; b < kImageBytes; ++b) record[12 + b] = uint8(i + b);
      const int32 start = cache.NewSquareStart(key, uint32(record.size()), ISatelliteSquareCache::kImagery);
      uint32 n = uint32(record.size());
      // Passing start as the last argument, not -1, marks the only chunk as the final one.
      cache.NewSquareData(key, uint32(start), record.data(), n, ISatelliteSquareCache::kImagery, start);
      // the same bytes in a file of their own
      FILE* f = std::fopen((dir + std::to_string(i) + ".jpg").c_str(), "wb");
      if (f) {
        std::fwrite(record.data() + 12, 1, kImageBytes, f);
        std::fclose(f);
      }
    }
    cache.TakeCompletions();
  }
  ~Store() {
    cache.Close();
    // If mkdtemp failed, dir is the shared /tmp/ itself, which must not be removed.
    if (dir != "/tmp/") std::system(("rm -rf '" + dir + "'").c_str());
  }
};

Store& Shared() {
  // Built by the first call, which both benchmarks make ahead of their timed loop, so writing the
  // files is not measured.
  static Store store;
  return store;
}

void BM_SquaresFromZoneFiles(benchmark::State& state) {
  Store& s = Shared();
  std::vector<uint8> image;
  size_t bytes = 0;
  for (auto _ : state) {
    for (uint64 key : s.keys) {
      if (s.cache.ReadSquareBytes(key, image) != TSquareCache::kRead) state.SkipWithError("read failed");
      bytes += image.size();
    }
  }
  state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(BM_SquaresFromZoneFiles);

void BM_SquaresFromOneFileEach(benchmark::State& state) {
  Store& s = Shared();
  std::vector<uint8> image(kImageBytes);
  size_t bytes = 0;
  for (auto _ : state) {
    for (uint32 i = 0; i < kSquares; ++i) {
      FILE* f = std::fopen((s.dir + std::to_string(i) + ".jpg").c_str(), "rb");
      if (!f) {
        state.SkipWithError("open failed");
        break;
      }
      // Opening and closing stay inside the timed loop, as they are part of the cost of one file
      // per square.
      bytes += std::fread(image.data(), 1, image.size(), f);
      std::fclose(f);
    }
  }
  state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(BM_SquaresFromOneFileEach);

}  // namespace
