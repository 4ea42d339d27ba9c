// The map's distance measures on 4096 point pairs around Andorra: the flat
// fixed-point distance and Andoyer's ellipsoidal distance against
// GeographicLib's inverse geodesic on the same pairs.
#include <GeographicLib/Geodesic.hpp>
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "SearchSys/inc/Common/WGS84Utils.h"

namespace {

struct Pairs {
  Pairs() {
    std::mt19937 rng(24);
    std::uniform_int_distribution<int32> x(140000, 180000), y(4240000, 4270000);
    for (int i = 0; i < 4096; ++i) {
      a.push_back(vec2i(x(rng), y(rng)));
      b.push_back(vec2i(x(rng), y(rng)));
    }
    utils.Init(0.0, 0.0, 1.0, 0, 0);
  }
  std::vector<vec2i> a, b;
  CWGS84Utils utils;
};

const Pairs& Points() {
  static Pairs p;
  return p;
}

void FlatDistance(benchmark::State& state) {
  const Pairs& p = Points();
  for (auto _ : state) {
    int64 sum = 0;
    for (size_t i = 0; i < p.a.size(); ++i) sum += p.utils.GetFlatDistM(p.a[i], p.b[i]);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(p.a.size()));
}

void EllipsoidalApproximation(benchmark::State& state) {
  const Pairs& p = Points();
  for (auto _ : state) {
    double sum = 0;
    for (size_t i = 0; i < p.a.size(); ++i) sum += p.utils.GetApproxDistMFromWGS84D(p.a[i], p.b[i]);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(p.a.size()));
}

void GeographicLibInverse(benchmark::State& state) {
  const Pairs& p = Points();
  const GeographicLib::Geodesic& g = GeographicLib::Geodesic::WGS84();
  for (auto _ : state) {
    double sum = 0;
    for (size_t i = 0; i < p.a.size(); ++i) {
      double s12 = 0;
      g.Inverse(p.a[i].y / 1e5, p.a[i].x / 1e5, p.b[i].y / 1e5, p.b[i].x / 1e5, s12);
      sum += s12;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(p.a.size()));
}

BENCHMARK(FlatDistance);
BENCHMARK(EllipsoidalApproximation);
BENCHMARK(GeographicLibInverse);

}  // namespace

BENCHMARK_MAIN();
