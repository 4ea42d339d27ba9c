// The map's distance measures on 4096 point pairs around Andorra: the flat
// fixed-point distance and Andoyer's ellipsoidal distance against
// GeographicLib's inverse geodesic on the same pairs. The two measures also
// report their error against the geodesic (metres, the largest over eight
// directions) at 1, 10 and 100 km from Andorra la Vella, beside their times.
#include <GeographicLib/Geodesic.hpp>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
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

// The largest error of measure against the geodesic over pairs from
// Andorra la Vella at the given distance in eight directions.
template <typename Measure>
void ReportErrors(benchmark::State& state, const Measure& measure) {
  const GeographicLib::Geodesic& g = GeographicLib::Geodesic::WGS84();
  const double lat0 = 42.5063, lon0 = 1.5218;
  for (int km : {1, 10, 100}) {
    double worst = 0;
    for (int d = 0; d < 8; ++d) {
      double lat1 = 0, lon1 = 0;
      g.Direct(lat0, lon0, 45.0 * d, km * 1000.0, lat1, lon1);
      const vec2i a(int32(std::lround(lon0 * 1e5)), int32(std::lround(lat0 * 1e5)));
      const vec2i b(int32(std::lround(lon1 * 1e5)), int32(std::lround(lat1 * 1e5)));
      double s12 = 0;
      g.Inverse(a.y / 1e5, a.x / 1e5, b.y / 1e5, b.x / 1e5, s12);
      worst = std::max(worst, std::fabs(double(measure(a, b)) - s12));
    }
    state.counters["err_m_at_" + std::to_string(km) + "km"] = worst;
  }
}

void FlatDistance(benchmark::State& state) {
  const Pairs& p = Points();
  for (auto _ : state) {
    int64 sum = 0;
    for (size_t i = 0; i < p.a.size(); ++i) sum += p.utils.GetFlatDistM(p.a[i], p.b[i]);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(p.a.size()));
  ReportErrors(state, [&p](const vec2i& a, const vec2i& b) { return p.utils.GetFlatDistM(a, b); });
}

void EllipsoidalApproximation(benchmark::State& state) {
  const Pairs& p = Points();
  for (auto _ : state) {
    double sum = 0;
    for (size_t i = 0; i < p.a.size(); ++i) sum += p.utils.GetApproxDistMFromWGS84D(p.a[i], p.b[i]);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(p.a.size()));
  ReportErrors(state, [&p](const vec2i& a, const vec2i& b) { return p.utils.GetApproxDistMFromWGS84D(a, b); });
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
