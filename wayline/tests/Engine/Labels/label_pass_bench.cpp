// The shield candidate sort (insertion up to 256, merging above) against
// std::sort on the same candidates, and one label pass over 2,000 country
// names placed against the collision mask (reported per label), and the road
// labeller's pixel-to-local conversion of 64 per-character widths through its
// 512-entry table against the plain multiplication, and a road-name frame
// of 300 named roads in world mode against the same frame in screen mode.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Engine/Managers/LabelMgr.h"
#include "Engine/Managers/RoadLabeller.h"
#include "support/recording_renderer.h"
#include "support/label_bench_doubles.h"
#include "support/plain_label.h"

namespace {

using wayline_test::GridHost;
using wayline_test::GridRoad;
using wayline_test::WidthHost;

// The fixed seed gives the same lengths on each call with the same n, so both sort benchmarks time
// identical input. Lengths from 1 to 5000 can repeat; the two points carry the index, which keeps
// candidates of equal length distinguishable.
tq7std::vector<TShieldCandidate> Candidates(int64 n) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int32> len(1, 5000);
  tq7std::vector<TShieldCandidate> c;
  for (int64 i = 0; i < n; ++i) c.push_back(TShieldCandidate{vec2i(int32(i), 0), vec2i(int32(i), 1), len(rng)});
  return c;
}

void BM_ShieldSort(benchmark::State& state) {
  const tq7std::vector<TShieldCandidate> base = Candidates(state.range(0));
  for (auto _ : state) {
    // Sorting works in place, so each round needs a fresh unsorted copy; without it, the second
    // round would time already sorted data. The copy is timed in both sort benchmarks alike.
    tq7std::vector<TShieldCandidate> c = base;
    TQ7SortShieldCandidates(c);
    benchmark::DoNotOptimize(c.data());
  }
}
BENCHMARK(BM_ShieldSort)->Arg(16)->Arg(256)->Arg(2048);

void BM_StdSortShields(benchmark::State& state) {
  const tq7std::vector<TShieldCandidate> base = Candidates(state.range(0));
  for (auto _ : state) {
    tq7std::vector<TShieldCandidate> c = base;
    // Longest first. The strict comparison leaves equal lengths equivalent, as std::sort requires,
    // and their order among themselves is unspecified.
    std::sort(c.begin(), c.end(), [](const TShieldCandidate& a, const TShieldCandidate& b) { return a.length > b.length; });
    benchmark::DoNotOptimize(c.data());
  }
}
BENCHMARK(BM_StdSortShields)->Arg(16)->Arg(256)->Arg(2048);


void BM_LabelPass(benchmark::State& state) {
  CRecordingRenderer renderer(nullptr);
  IEngineRenderer* pr = &renderer;
  renderer.charWidth = 8;
  CLabelMgr mgr(&pr);
  mgr.SetScreenRect(recti(0, 0, 480, 800));
  std::mt19937 rng(2000);
  std::uniform_int_distribution<int32> x(0, 479), y(0, 799);
  // each its own name (a repeated one would be left out near its twin)
  std::vector<std::u16string> names(2000);
  for (int32 i = 0; i < 2000; ++i) {
    const std::string n = "Land " + std::to_string(i);
    // The vector has its full size from the start, so no string moves and the pointers passed to
    // the labels stay valid, even for short text stored inside the string object.
    names[size_t(i)].assign(n.begin(), n.end());
    mgr.AddLabel(new PlainLabel(106, x(rng), y(rng), 0, names[size_t(i)].c_str()));
  }
  for (auto _ : state) {
    // Empties the call journal before each pass, or it would carry the entries of earlier passes
    // along.
    wayline_test::journal::Reset();
    mgr.DrawLabels(true, true);
  }
  state.SetItemsProcessed(int64(state.iterations()) * 2000);
  for (TLabelItemBase* l : mgr.GetLabels()) delete l;
}
BENCHMARK(BM_LabelPass);

void BM_RoadTextTable(benchmark::State& state) {
  WidthHost host;
  CRoadLabeller roads(nullptr, nullptr);
  roads.SetHost(&host);
  roads.BeginFrame();
  const std::u16string text(64, u'x');
  float advances[64];
  for (auto _ : state) {
    benchmark::DoNotOptimize(roads.MeasureText(text.c_str(), 64, advances));
    benchmark::DoNotOptimize(advances[63]);
  }
}
BENCHMARK(BM_RoadTextTable);

void BM_RoadTextMultiply(benchmark::State& state) {
  WidthHost host;
  const std::u16string text(64, u'x');
  int32 widths[64];
  float advances[64];
  // Volatile keeps the compiler from folding the scale into a constant. It is copied to a plain
  // local once per round, so the loop over the characters does not reload it.
  volatile float upp = host.GetUnitsPerPixel();
  for (auto _ : state) {
    const int32 total = host.MeasureText(text.c_str(), 64, widths);
    const float u = upp;
    for (int32 i = 0; i < 64; ++i) advances[i] = float(widths[i]) * u;
    benchmark::DoNotOptimize(float(total) * u);
    benchmark::DoNotOptimize(advances[63]);
  }
}
BENCHMARK(BM_RoadTextMultiply);

void BM_RoadLabelFrame(benchmark::State& state) {
  std::vector<std::unique_ptr<GridRoad>> items;
  TRoadLabelTile tile;
  for (int32 row = 0; row < 100; ++row)
    for (int32 col = 0; col < 3; ++col) {
      // Columns start at x 5, 165 and 325, rows at y 4 to 796. Letters repeat every 26 rows,
      // giving 78 distinct names: row 27, column 2 is "Street Bc" at (325, 220), like row 1 at
      // (325, 12).
      items.emplace_back(new GridRoad(float(col * 160 + 5), float(row * 8 + 4),
                                      u"Street " + std::u16string(1, char16_t(u'A' + row % 26)) + char16_t(u'a' + col)));
      // The tile holds plain pointers while items owns the roads, so items must outlive the
      // frames. Growth of items moves only the owning pointers, not the roads.
      tile.lists[2].push_back(items.back().get());
    }
  GridHost host;
  host.tile = &tile;
  host.pitch = state.range(0) ? 45 : 90;
  CRoadLabeller roads(nullptr, nullptr);
  roads.SetHost(&host);
  roads.GetLabelMask().Resize(recti(0, 0, 480, 800));
  roads.GetLabelMask().SetSampling(160);
  for (auto _ : state) {
    // Time advances 16 ms a frame, about 60 frames a second, and the mask is emptied so that names
    // from the previous frame do not block this one.
    host.now += 16;
    roads.GetLabelMask().Clear();
    benchmark::DoNotOptimize(roads.DrawFrame());
  }
  state.SetLabel(state.range(0) ? "screen" : "world");
  state.SetItemsProcessed(int64(state.iterations()) * 300);
}
BENCHMARK(BM_RoadLabelFrame)->Arg(0)->Arg(1);

}  // namespace

// Stands outside the unnamed namespace because it defines the program's main function.
BENCHMARK_MAIN();
