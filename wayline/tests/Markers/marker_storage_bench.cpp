// 1,000 icon look-ups in an overlay init file (its tables of contents held,
// each record read from the file when asked for) against a std::map of the
// same records in memory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "Engine/MapOverlay/Markers/MarkerOverlayStorage.h"
#include "Platform/TQ7Platform.h"

namespace {

constexpr int kIcons = 400;

struct Fixture {
  Fixture() {
    tq7Platform::Init(0);
    char tmpl[] = "/tmp/wayline_init_benchXXXXXX";
    folder = mkdtemp(tmpl) ? tmpl : "/tmp";
    path.reset(new tq7PWString((folder + "/overlay.1.info").c_str()));
    OverlayInitFileWriter w(1, path);
    w.Begin();
    for (int i = 0; i < kIcons; ++i) {
      tq7std::vector<uint8> bytes;
      for (int k = 0; k < 600 + i % 50; ++k) bytes.push_back(uint8(i + k));
      w.AddIcon(uint16(i * 3), 3, bytes);
      memory[uint16(i * 3)] = std::vector<uint8>(bytes.begin(), bytes.end());
    }
    w.Finish();
  }
  ~Fixture() {
    std::system(("rm -rf " + folder).c_str());
    tq7Platform::Shutdown(0);
  }
  std::string folder;
  TSharedPath path;
  std::map<uint16, std::vector<uint8>> memory;
};

void BM_InitFileIcons(benchmark::State& state) {
  Fixture f;
  OverlayInitFileStorage store(f.path);
  if (!store.Load()) state.SkipWithError("load failed");
  uint64 bytes = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      TSharedIcon icon = store.GetIcon(uint16((i * 7 % kIcons) * 3));
      bytes += icon ? icon->GetSize() : 0;
    }
  }
  benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_InitFileIcons)->Unit(benchmark::kMicrosecond);

void BM_MapIcons(benchmark::State& state) {
  Fixture f;
  uint64 bytes = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      auto it = f.memory.find(uint16((i * 7 % kIcons) * 3));
      // A copy, as the store hands out each icon as its own object.
      std::vector<uint8> copy = it->second;
      bytes += copy.size();
    }
  }
  benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_MapIcons)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
