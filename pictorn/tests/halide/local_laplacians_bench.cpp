// The local-Laplacian members at sizes the dispatcher gives them, on all
// cores and on one worker, against the scalar reference and the plain
// double-precision filter. Reports ms per megapixel and the peak pipeline
// memory; prints the ratios after the runs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "HalideRuntime.h"
#include "local_laplacians_reference.h"
#include "pictorn_halide/local_laplacians_pop.h"
#include "pictorn_halide/pipeline_memory.h"
#include "pictorn_halide/pipelines.h"
#include "test_support.h"

namespace {

using pictorn_halide_test::Image;
namespace ref = pictorn_halide_ref;

struct Size {
  int w, h;
};
// Indexed by the number of levels the dispatcher gives the size.
const std::map<int, Size> kSizes = {{3, {64, 48}},     {4, {128, 96}},    {5, {256, 192}},
                                    {6, {400, 300}},   {7, {640, 480}},   {8, {1024, 1024}},
                                    {9, {2048, 2048}}, {10, {4096, 4096}}};

// The remapping-level-0 member of each depth (offset 7 reaches deeper
// remapping from 9 levels on).
orvane_editing_filters::LocalLaplaciansEntry Member(int levels) {
  // The key is remapping level x 256 + number of levels, so a bare level count such as 9 selects
  // remapping level 0.
  return orvane_editing_filters::LocalLaplaciansEntryFor(static_cast<uint16_t>(levels));
}

// Gives each size one noise plane, filled on first request, so the member and the filters it is
// compared with read the same pixels. Map nodes do not move, so a returned reference stays valid
// while planes of other sizes are added.
Image<uint8_t>& Plane(int w, int h) {
  static std::map<std::pair<int, int>, Image<uint8_t>> planes;
  auto it = planes.find({w, h});
  if (it == planes.end()) {
    it = planes.emplace(std::make_pair(w, h), Image<uint8_t>({w, h})).first;
    it->second.FillRandom(static_cast<uint32_t>(w));
  }
  return it->second;
}

// Results by key, "<name>/member", "<name>/reference" or "<name>/double", which main reads after
// the runs. The library may call a benchmark several times while it settles the iteration count;
// each call overwrites the entry, so the last one counts.
std::map<std::string, double>& MsPerMp() {
  static std::map<std::string, double> m;
  return m;
}

// Keyed by the bare name without a suffix, since peaks are recorded for the members alone.
std::map<std::string, double>& PeakMb() {
  static std::map<std::string, double> m;
  return m;
}

// Takes the total seconds of all iterations and scales them to one call and one megapixel. For 640
// x 480 (0.3072 MP), 10 iterations in 0.03072 s are 3.072 ms a call, so 10 ms/MP.
void Report(benchmark::State& state, const std::string& key, Size s, double seconds) {
  const double mp = static_cast<double>(s.w) * s.h / 1e6;
  const double ms = seconds * 1e3 / static_cast<double>(state.iterations()) / mp;
  state.counters["ms/MP"] = ms;
  MsPerMp()[key] = ms;
}

void BM_Member(benchmark::State& state) {
  const int levels = static_cast<int>(state.range(0));
  // at() throws for a depth missing from kSizes, so the registered ranges must stay within its
  // keys, 3 to 10.
  const Size s = kSizes.at(levels);
  Image<uint8_t>& in = Plane(s.w, s.h);
  Image<uint8_t> out({s.w, s.h});
  // The peak is reset so that an earlier, larger member does not show in this one's figure, and
  // what is already live is subtracted below.
  pictorn_halide::ResetPipelineMemoryPeak();
  const int64_t base = pictorn_halide::PipelineMemoryLive();
  double seconds = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(Member(levels)(in.buf(), s.w, s.h, 10, 0.4f, 2.0f, 1.5f, out.buf()));
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  state.counters["peak_MB"] =
      static_cast<double>(pictorn_halide::PipelineMemoryPeak() - base) / (1 << 20);
  const std::string name = "0_" + std::to_string(levels);
  Report(state, name + "/member", s, seconds);
  PeakMb()[name] = state.counters["peak_MB"];
}

template <bool kDouble>
void BM_Plain(benchmark::State& state) {
  const int levels = static_cast<int>(state.range(0));
  const Size s = kSizes.at(levels);
  Image<uint8_t>& in = Plane(s.w, s.h);
  ref::PlaneView view{in.data().data(), s.w, s.w, s.h};
  double seconds = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    // The result is built inside the timed span and destroyed after the clock is read, whereas the
    // members write into an output made before the loop.
    auto out = kDouble ? ref::LocalLaplacianDouble(view, levels, {}, 0, 0, s.w, s.h)
                       : ref::LocalLaplacian(view, levels, {}, 0, 0, s.w, s.h);
    benchmark::DoNotOptimize(out.data());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  Report(state, "0_" + std::to_string(levels) + (kDouble ? "/double" : "/reference"), s, seconds);
}

// The members that remap above level 0, at sizes that select them (the
// 4096 x 4096 ones with offsets 6, 5 and 4).
struct Deep {
  // r is the remapping level and n the number of levels; BM_Deep joins them into the dispatcher
  // key, so {1, 9} becomes 1 x 256 + 9 = 265.
  int r, n;
  Size size;
};
// Benchmarks pick an entry by index, so the DenseRange(0, 5) registrations must change with the
// number of entries.
const Deep kDeep[] = {{0, 9, {4000, 3000}}, {1, 9, {4000, 3000}}, {2, 10, {5200, 3300}},
                      {3, 10, {4096, 4096}}, {4, 10, {4096, 4096}}, {5, 10, {4096, 4096}}};

// Named with the size: 0_9 also runs at its own size above.
std::string Name(const Deep& d) {
  // The first deep entry gives 0_9@4000x3000. The name must hold no slash, where main cuts the
  // key, and no space, where the parent stops reading it back.
  return std::to_string(d.r) + "_" + std::to_string(d.n) + "@" + std::to_string(d.size.w) + "x" +
         std::to_string(d.size.h);
}

void BM_Deep(benchmark::State& state) {
  const Deep& d = kDeep[state.range(0)];
  Image<uint8_t>& in = Plane(d.size.w, d.size.h);
  Image<uint8_t> out({d.size.w, d.size.h});
  auto entry = orvane_editing_filters::LocalLaplaciansEntryFor(static_cast<uint16_t>(d.r * 256 + d.n));
  pictorn_halide::ResetPipelineMemoryPeak();
  const int64_t base = pictorn_halide::PipelineMemoryLive();
  double seconds = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(entry(in.buf(), d.size.w, d.size.h, 10, 0.4f, 2.0f, 1.5f, out.buf()));
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  state.counters["peak_MB"] =
      static_cast<double>(pictorn_halide::PipelineMemoryPeak() - base) / (1 << 20);
  Report(state, Name(d) + "/member", d.size, seconds);
  PeakMb()[Name(d)] = state.counters["peak_MB"];
}

void BM_DeepReference(benchmark::State& state) {
  const Deep& d = kDeep[state.range(0)];
  Image<uint8_t>& in = Plane(d.size.w, d.size.h);
  ref::PlaneView view{in.data().data(), d.size.w, d.size.w, d.size.h};
  double seconds = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    // The last argument is the remapping level, which has to match the member's for the ratio to
    // compare the same filter.
    auto out = ref::LocalLaplacian(view, d.n, {}, 0, 0, d.size.w, d.size.h, d.r);
    benchmark::DoNotOptimize(out.data());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  Report(state, Name(d) + "/reference", d.size, seconds);
}

// One pop call on 12 MP (offset 7 picks 1_9) against the double-precision
// filter of the same member: the wait a user sees.
template <bool kDouble>
void BM_PopCall(benchmark::State& state) {
  const Size s{4000, 3000};
  Image<uint8_t>& in = Plane(s.w, s.h);
  Image<uint8_t> out({s.w, s.h});
  ref::PlaneView view{in.data().data(), s.w, s.w, s.h};
  double seconds = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    if (kDouble) {
      // Levels 9 and remapping level 1 are written out here, while the other branch leaves the
      // choice to the dispatcher; a change of size or offset there needs the same change here.
      auto plain = ref::LocalLaplacianDouble(view, 9, {}, 0, 0, s.w, s.h, 1);
      benchmark::DoNotOptimize(plain.data());
    } else {
      benchmark::DoNotOptimize(
          extern_local_laplacians(in.buf(), s.w, s.h, 10, 0.4f, 2.0f, 1.5f, 7, out.buf()));
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  Report(state, kDouble ? "pop/double" : "pop/member", s, seconds);
}

// The members work on pool threads, so wall time rather than the main thread's CPU time decides
// the iteration count.
BENCHMARK(BM_Member)->DenseRange(3, 10)->Unit(benchmark::kMillisecond)->UseRealTime();
// Stops at 8 levels, so the rows for 9 and 10 print without these ratios. One iteration makes each
// figure a single sample.
BENCHMARK(BM_Plain<false>)->DenseRange(3, 8)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Plain<true>)->DenseRange(3, 8)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Deep)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DeepReference)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PopCall<false>)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PopCall<true>)->Unit(benchmark::kMillisecond)->Iterations(1);

// The members on one worker: the pool takes its size from HL_NUM_THREADS
// when it starts, so they run again in a child process.
std::map<std::string, double> OneWorker(const char* self) {
  std::map<std::string, double> result;
  // The variables are set for the child alone. PICTORN_BENCH_CHILD makes its main return before it
  // would start a child of its own. The slash in BM_Deep/ keeps BM_DeepReference out of the
  // filter.
  const std::string command =
      std::string("PICTORN_BENCH_CHILD=1 HL_NUM_THREADS=1 '") + self +
      "' --benchmark_filter='BM_Member|BM_Deep/' --benchmark_min_time=0.2 2>/dev/null";
  FILE* child = popen(command.c_str(), "r");
  // An empty map just drops the one-worker column from the report.
  if (!child) return result;
  char line[512];
  while (std::fgets(line, sizeof line, child)) {
    char name[64];
    double ms = 0;
    // The child's output also carries the benchmark table; only lines that yield both a name and a
    // number are taken. The width 63 leaves room for the terminator in name.
    if (std::sscanf(line, "member %63s %lf", name, &ms) == 2) result[name] = ms;
  }
  pclose(child);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  auto& m = MsPerMp();
  // Checked after the runs because the child has to fill the map before it can print it.
  if (std::getenv("PICTORN_BENCH_CHILD")) {
    for (const auto& [key, ms] : m) {
      const std::string name = key.substr(0, key.find('/'));
      if (key.ends_with("/member")) std::printf("member %s %f\n", name.c_str(), ms);
    }
    return 0;
  }
  // Started once the parent's own benchmarks are over, so the two sets of timings do not compete
  // for cores.
  std::map<std::string, double> one = OneWorker(argv[0]);
  std::printf("cores: %u\n", std::thread::hardware_concurrency());
  // The names must be spelled as BM_Member and BM_Deep spell their keys, or the lookups below find
  // nothing.
  std::vector<std::pair<std::string, Size>> rows;
  for (int levels = 3; levels <= 10; ++levels) rows.push_back({"0_" + std::to_string(levels), kSizes.at(levels)});
  for (const Deep& d : kDeep) rows.push_back({Name(d), d.size});
  for (const auto& [name, size] : rows) {
    auto get = [&](const std::string& k) {
      auto it = m.find(name + k);
      // Zero stands for a benchmark that did not run, for example because a filter left it out.
      return it == m.end() ? 0.0 : it->second;
    };
    double all = get("/member"), r = get("/reference"), d = get("/double");
    // Without a member time there is nothing to compare, and the ratios below would divide by
    // zero. A positive time also means the peak was stored, as both are recorded in the same call.
    if (all <= 0) continue;
    std::printf("%s (%d x %d): %.2f ms/MP all cores, peak %.2f MB", name.c_str(), size.w, size.h,
                all, PeakMb()[name]);
    // Tested with count first, since one[name] would insert a zero for a missing name. With 40
    // ms/MP on one worker and 10 on all cores the speed-up is 4.0x.
    if (one.count(name)) {
      std::printf(", %.2f one worker (speed-up %.1fx)", one[name], one[name] / all);
    }
    if (r > 0) std::printf(", reference %.1fx slower", r / all);
    if (d > 0) std::printf(", double filter %.1fx slower", d / all);
    std::printf("\n");
  }
  // The pop call has its own line and needs both runs, as its keys match none of the rows above.
  if (m.count("pop/member") && m.count("pop/double")) {
    std::printf("pop call on 4000 x 3000: %.2f ms/MP, double-precision filter %.1fx slower\n",
                m["pop/member"], m["pop/double"] / m["pop/member"]);
  }
  return 0;
}
