// The smoothing spline's cost: a full fit (smoothing and knot insertion)
// over 1,000 and 10,000 shape points, reported per knot, and one banded
// solve of the smoothing system beside a plain dense solve of the same
// system.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Platform/TQ7Platform.h"
#include "SearchSys/inc/Common/WGS84Utils.h"
#include "SearchSys/inc/Navigation/SmoothSpline.h"

namespace {

// A winding road: points about 10 m apart near 45 degrees north.
std::vector<TSplineInputPoint> Road(int n) {
  std::vector<TSplineInputPoint> p(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    p[size_t(i)].x = 1000000 + i * 12;
    p[size_t(i)].y = 4500000 + int32(std::lround(40.0 * std::sin(i / 15.0)));
    p[size_t(i)].id = uint32(i);
  }
  return p;
}

void BM_FitPerKnot(benchmark::State& state) {
  tq7Platform::Init(0);
  CWGS84Utils wgs;
  wgs.Init(10.0, 45.0, 1.0, 4500000, 4500000);
  const std::vector<TSplineInputPoint> p = Road(int(state.range(0)));
  TSplineWorkspace work;
  CSmoothSpline spline;
  size_t knots = 0;
  for (auto _ : state) {
    CSmoothSpline::ComputeSpline(work, p.data(), uint32(p.size()), wgs, spline);
    knots = spline.Knots().size();
  }
  state.counters["knots"] = double(knots);
  state.counters["per_knot_ns"] =
      benchmark::Counter(double(knots), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  tq7Platform::Shutdown(0);
}
BENCHMARK(BM_FitPerKnot)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Abscissae and values of n knots.
void Knots(int n, std::vector<double>& t, std::vector<double>& v, std::vector<double>& dy) {
  t.resize(size_t(n));
  v.resize(size_t(n));
  dy.assign(size_t(n), 0.5);
  for (int i = 0; i < n; ++i) {
    t[size_t(i)] = i * 10.0 + (i % 3);
    v[size_t(i)] = 40.0 * std::sin(i / 15.0);
  }
}

// One banded solve (the interpolating case runs the factorisation once).
void BM_BandedSolve(benchmark::State& state) {
  const int n = int(state.range(0));
  std::vector<double> t, v, dy, rows(size_t(n) * 7);
  Knots(n, t, v, dy);
  CSmoothSpline::TCoefficients c;
  c.Resize(uint32(n));
  for (auto _ : state) {
    CSmoothSpline::Smooth(t.data(), v.data(), dy.data(), uint32(n), 0.0, rows.data(), c);
    benchmark::DoNotOptimize(c.c2.data());
  }
}
BENCHMARK(BM_BandedSolve)->Arg(250)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The same interpolating system (R u = Q-transpose v, tridiagonal R) as a
// full matrix, by Gaussian elimination.
void BM_DenseSolve(benchmark::State& state) {
  const int n = int(state.range(0));
  std::vector<double> t, v, dy;
  Knots(n, t, v, dy);
  const int m = n - 2;
  std::vector<double> a(static_cast<size_t>(m) * static_cast<size_t>(m)), b(static_cast<size_t>(m));
  for (auto _ : state) {
    std::fill(a.begin(), a.end(), 0.0);
    for (int i = 0; i < m; ++i) {
      const double h0 = t[size_t(i) + 1] - t[size_t(i)], h1 = t[size_t(i) + 2] - t[size_t(i) + 1];
      a[size_t(i) * size_t(m) + size_t(i)] = 2.0 * (h0 + h1);
      if (i + 1 < m) a[size_t(i) * size_t(m) + size_t(i) + 1] = a[size_t(i + 1) * size_t(m) + size_t(i)] = h1;
      b[size_t(i)] = (v[size_t(i) + 2] - v[size_t(i) + 1]) / h1 - (v[size_t(i) + 1] - v[size_t(i)]) / h0;
    }
    for (int k = 0; k < m; ++k)
      for (int i = k + 1; i < m; ++i) {
        const double f = a[size_t(i) * size_t(m) + size_t(k)] / a[size_t(k) * size_t(m) + size_t(k)];
        if (f == 0.0) continue;
        for (int j = k; j < m; ++j) a[size_t(i) * size_t(m) + size_t(j)] -= f * a[size_t(k) * size_t(m) + size_t(j)];
        b[size_t(i)] -= f * b[size_t(k)];
      }
    for (int i = m - 1; i >= 0; --i) {
      double s = b[size_t(i)];
      for (int j = i + 1; j < m; ++j) s -= a[size_t(i) * size_t(m) + size_t(j)] * b[size_t(j)];
      b[size_t(i)] = s / a[size_t(i) * size_t(m) + size_t(i)];
    }
    benchmark::DoNotOptimize(b.data());
  }
}
BENCHMARK(BM_DenseSolve)->Arg(250)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
