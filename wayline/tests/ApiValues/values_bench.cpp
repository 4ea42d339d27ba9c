// The value types' costs beside what a user would run instead:
// - BM_DistanceTo / BM_GeographicLibInverse: distances from Andorra la
//   Vella to 1,000 points up to 2,000 km away, the coordinates' single-pass
//   ellipsoid formula against GeographicLib's iterated geodesic;
// - BM_AzimuthTo / BM_GeographicLibAzimuth: the bearings of the same pairs;
// - BM_PolygonContains / BM_BoostWithin: 100,000 points tested against a
//   polygon of 1,000 vertices, the interface's polygon against
//   boost::geometry's within.
// One run (this build): distances 158 us against 1570 us (0.10), bearings
// 132 us against 1669 us (0.08; GeographicLib solves the ellipsoid, the
// bearing here is the sphere's), containment 340 ms against 625 ms (0.54;
// the polygon copies its ring into a point array on every test).
// Build and run (benchmarks on):
//   cmake --build <build> --target wayline_apivalues_bench && <build>/wayline/Src/Engine/ApiImpl/Values/tests/wayline_apivalues_bench
#include <benchmark/benchmark.h>

#include <GeographicLib/Geodesic.hpp>
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <cmath>
#include <random>
#include <vector>

#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/ApiImpl/Values/GeographicAreas.h"
#include "Platform/Periphery/ApiList.h"

namespace {

using tq7ApiImpl::TCoordinates;

const TCoordinates kFrom(42.5078, 1.5211);

std::vector<TCoordinates> Targets() {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> lat(25, 60), lon(-15, 20);
  std::vector<TCoordinates> out;
  for (int i = 0; i < 1000; ++i) out.push_back(TCoordinates(lat(rng), lon(rng)));
  return out;
}

void BM_DistanceTo(benchmark::State& state) {
  const std::vector<TCoordinates> to = Targets();
  for (auto _ : state)
    for (const TCoordinates& t : to) benchmark::DoNotOptimize(kFrom.DistanceTo(t));
}
BENCHMARK(BM_DistanceTo);

void BM_GeographicLibInverse(benchmark::State& state) {
  const std::vector<TCoordinates> to = Targets();
  const GeographicLib::Geodesic& g = GeographicLib::Geodesic::WGS84();
  for (auto _ : state)
    for (const TCoordinates& t : to) {
      double s12;
      g.Inverse(kFrom.GetLatitude(), kFrom.GetLongitude(), t.GetLatitude(), t.GetLongitude(), s12);
      benchmark::DoNotOptimize(s12);
    }
}
BENCHMARK(BM_GeographicLibInverse);

void BM_AzimuthTo(benchmark::State& state) {
  const std::vector<TCoordinates> to = Targets();
  for (auto _ : state)
    for (const TCoordinates& t : to) benchmark::DoNotOptimize(kFrom.AzimuthTo(t));
}
BENCHMARK(BM_AzimuthTo);

void BM_GeographicLibAzimuth(benchmark::State& state) {
  const std::vector<TCoordinates> to = Targets();
  const GeographicLib::Geodesic& g = GeographicLib::Geodesic::WGS84();
  for (auto _ : state)
    for (const TCoordinates& t : to) {
      double azi1, azi2;
      g.Inverse(kFrom.GetLatitude(), kFrom.GetLongitude(), t.GetLatitude(), t.GetLongitude(), azi1, azi2);
      benchmark::DoNotOptimize(azi1);
    }
}
BENCHMARK(BM_GeographicLibAzimuth);

// A star of 1,000 vertices around the town, and 100,000 points over its box.
std::vector<TCoordinates> Star() {
  std::vector<TCoordinates> out;
  for (int i = 0; i < 1000; ++i) {
    const double a = 2 * M_PI * i / 1000, r = i % 2 ? 0.05 : 0.1;
    out.push_back(TCoordinates(42.5 + r * std::sin(a), 1.5 + r * std::cos(a)));
  }
  return out;
}
std::vector<TCoordinates> Points() {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> d(-0.11, 0.11);
  std::vector<TCoordinates> out;
  for (int i = 0; i < 100000; ++i) out.push_back(TCoordinates(42.5 + d(rng), 1.5 + d(rng)));
  return out;
}

void BM_PolygonContains(benchmark::State& state) {
  tq7ApiImpl::CListImpl<tq7Api::ICoordinates, TCoordinates> list;
  for (const TCoordinates& c : Star()) list.Add(c);
  tq7ApiImpl::TPolygonGeographicArea polygon(list);
  const std::vector<TCoordinates> points = Points();
  for (auto _ : state) {
    int inside = 0;
    for (const TCoordinates& p : points) inside += polygon.Contains(p);
    benchmark::DoNotOptimize(inside);
  }
}
BENCHMARK(BM_PolygonContains)->Unit(benchmark::kMillisecond);

void BM_BoostWithin(benchmark::State& state) {
  namespace bg = boost::geometry;
  using Point = bg::model::d2::point_xy<double>;
  bg::model::polygon<Point, false> polygon;
  for (const TCoordinates& c : Star()) bg::append(polygon.outer(), Point(c.GetLongitude(), c.GetLatitude()));
  bg::correct(polygon);
  std::vector<Point> points;
  for (const TCoordinates& c : Points()) points.push_back(Point(c.GetLongitude(), c.GetLatitude()));
  for (auto _ : state) {
    int inside = 0;
    for (const Point& p : points) inside += bg::within(p, polygon);
    benchmark::DoNotOptimize(inside);
  }
}
BENCHMARK(BM_BoostWithin)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
