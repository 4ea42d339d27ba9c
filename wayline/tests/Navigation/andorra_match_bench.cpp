// Map matching on the recorded Andorra drive: the guidance engine's matching
// against putting each fix on the nearest street segment and against a
// hidden-Markov matcher over the whole track (which, unlike the engine,
// sees the fixes still to come), per fix, at 5 m and 10 m of seeded
// position noise. Two counters: "right" is the fraction of fixes on the
// street driven as the record nearest to the noiseless track point names
// it; "right_drivable" the fraction on the streets of the noiseless track
// matched as a drivable sequence (the hidden-Markov matcher over the
// noiseless points). The two differ where the recorded track runs beside
// a street it cannot have been driven on: east of the junction at the
// drive's 18th fix the track follows one street for about 110 m and then
// goes on along the other of the two that fork there, which do not meet
// again. The reference ways of the noiseless fixes are worked out once
// before the runs: each run times the matching of its fixes, and its scoring
// against the reference is a look-up per fix.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "Platform/Streams/PlatformRegistries.h"
#include "Platform/TQ7Platform.h"
#include "andorra_replay.h"
#include "hidden_markov_matcher.h"

namespace {

// The matcher's settings: the emission's deviation is the noise's (5 m for
// the noiseless track, the recorded track's own error), the transition's
// scale 5 m, candidates within 60 m.
const double kBeta = 5.0, kRadius = 60.0;

struct Andorra {
  std::unique_ptr<andorra_drive::Replay> replay;
  std::vector<size_t> nearest, drivable;  // the way of each noiseless fix
  Andorra() {
    tq7Platform::Init(0);
    tq7PRegistries::Init();
    replay.reset(new andorra_drive::Replay);
    const andorra_drive::Replay& r = *replay;
    std::vector<vec2d> points;
    for (const andorra_drive::Fix& f : r.track) points.emplace_back(f.x, f.y);
    // the scoring's reference, before any timing
    nearest = replay->DrivenWays();
    drivable = Ways(andorra_drive::HiddenMarkovMatcher(*r.map, 5.0, kBeta, kRadius).Match(points));
    size_t differ = 0;
    for (size_t i = 0; i < nearest.size(); ++i) differ += nearest[i] != drivable[i];
    std::fprintf(stderr, "the nearest street and the drivable match of the noiseless track differ at %zu of %zu fixes\n",
                 differ, nearest.size());
  }
  ~Andorra() {
    replay.reset();
    tq7PRegistries::Shutdown();
    tq7Platform::Shutdown(0);
  }
  static Andorra& Get() {
    static Andorra a;
    return a;
  }
  // The ways of matched records (SIZE_MAX stays).
  std::vector<size_t> Ways(const std::vector<size_t>& records) const {
    std::vector<size_t> out;
    for (size_t k : records) out.push_back(k == SIZE_MAX ? SIZE_MAX : replay->net.links[replay->map->records[k].link].way);
    return out;
  }
  // The fraction of fixes whose way is the reference's.
  static double Share(const std::vector<size_t>& ways, const std::vector<size_t>& reference) {
    size_t same = 0;
    for (size_t i = 0; i < ways.size() && i < reference.size(); ++i) same += ways[i] != SIZE_MAX && ways[i] == reference[i];
    return reference.empty() ? 0.0 : double(same) / double(reference.size());
  }
};

void BM_AndorraMatching(benchmark::State& state, bool engine) {
  Andorra& a = Andorra::Get();
  andorra_drive::Replay& r = *a.replay;
  const double sigma = double(state.range(0));
  double right = 0, drivable = 0;
  std::vector<size_t> ways;
  for (auto _ : state) {
    right += engine ? r.Engine(sigma, 7, nullptr, nullptr, &ways) : r.Nearest(sigma, 7, &ways);
    drivable += Andorra::Share(ways, a.drivable);
  }
  state.counters["right"] = right / double(state.iterations());
  state.counters["right_drivable"] = drivable / double(state.iterations());
  state.SetItemsProcessed(int64_t(state.iterations() * r.track.size()));
}
BENCHMARK_CAPTURE(BM_AndorraMatching, engine, true)->Arg(5)->Arg(10)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AndorraMatching, nearest_segment, false)
    ->Arg(5)
    ->Arg(10)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The same noisy fixes as the other two (the same seed and draws), matched
// together by the hidden-Markov model with the noise's deviation.
void BM_AndorraMatchingHiddenMarkov(benchmark::State& state) {
  Andorra& a = Andorra::Get();
  andorra_drive::Replay& r = *a.replay;
  const double sigma = double(state.range(0));
  // the junction graph is built once, as the engine's map is written once
  const andorra_drive::HiddenMarkovMatcher matcher(*r.map, sigma, kBeta, kRadius);
  double right = 0, drivable = 0;
  for (auto _ : state) {
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, sigma);
    std::vector<vec2d> fixes;
    for (const andorra_drive::Fix& f : r.track) {
      const double east = noise(random), north = noise(random);
      fixes.emplace_back(f.x + east / andorra_drive::MetresPerUnitEast(f.y),
                         f.y + north / andorra_drive::kMetresPerUnitNorth);
    }
    const std::vector<size_t> ways = a.Ways(matcher.Match(fixes));
    right += Andorra::Share(ways, a.nearest);
    drivable += Andorra::Share(ways, a.drivable);
  }
  state.counters["right"] = right / double(state.iterations());
  state.counters["right_drivable"] = drivable / double(state.iterations());
  state.SetItemsProcessed(int64_t(state.iterations() * r.track.size()));
}
BENCHMARK(BM_AndorraMatchingHiddenMarkov)->Arg(5)->Arg(10)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
