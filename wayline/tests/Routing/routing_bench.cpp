// Waypoint matching of 10,000 random points on a 100 x 100 grid, per point,
// against a plain nearest-segment search over the same links, as a ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

#include "Platform/Imaging/Geometry2D.h"
#include "Platform/TQ7Platform.h"
#include "support/roadnet/RoadNetworkDouble.h"
#include "support/roadnet/TestStrings.h"
#include "SearchSys/inc/Routing/PRRouting.h"

namespace {

using namespace roadnet_test;

TownPlan Grid(int32 n, int32 spacing) {
  TownPlan s;
  s.localUnits = true;
  for (int32 y = 0; y < n; ++y)
    for (int32 x = 0; x < n; ++x) s.AddNode(20 + x * spacing, 20 + y * spacing);
  for (int32 y = 0; y < n; ++y)
    for (int32 x = 0; x < n; ++x) {
      if (x + 1 < n) s.AddLink(y * n + x, y * n + x + 1, u"Row");
      if (y + 1 < n) s.AddLink(y * n + x, (y + 1) * n + x, u"Column");
    }
  return s;
}

// The plain answer: every segment of every link, projected.
int32 PlainNearest(const RoadNetworkDouble& net, const vec2i& p) {
  int64 best = -1;
  int32 bestLink = -1;
  for (int32 i = 0; i < net.LinkCount(); ++i) {
    const TLinkAllData& d = net.DrawRecord(i);
    for (int32 s = 0; s + 1 < d.nNumPoints; ++s) {
      vec2i f;
      tq7PGeometry2D::ProjectPointOnSegment(f, d.arrPoints[uint32(s)], d.arrPoints[uint32(s + 1)], p);
      int64 dx = int64(f.x) - p.x, dy = int64(f.y) - p.y, sq = dx * dx + dy * dy;
      if (best < 0 || sq < best) {
        best = sq;
        bestLink = i;
      }
    }
  }
  return bestLink;
}

void BM_MatchAgainstPlainSearch(benchmark::State& state) {
  tq7Platform::Init(0);
  {
    auto net = BuildNetwork(Grid(100, 40));
    ScopedMapInstall install(5, net.get());
    TestStrings strings;
    CRoutingEngine* engine = CRoutingEngine::Create();
    engine->Init(FakeReader(), &strings, 5, nullptr, nullptr);
    std::mt19937 rng(42);
    std::uniform_int_distribution<int32> coord(20, 20 + 99 * 40);
    const int32 kPoints = 10000;
    std::vector<vec2i> points;
    for (int32 i = 0; i < kPoints; ++i) points.push_back(vec2i(coord(rng), coord(rng)));
    double matchSeconds = 0, plainSeconds = 0;
    int32 agree = 0;
    for (auto _ : state) {
      auto t0 = std::chrono::steady_clock::now();
      std::vector<int32> matched;
      for (const vec2i& p : points) {
        TWayPoint t;
        t.SetPosition(net->ToMap(p));
        engine->SetWaypointData(&t, true, true, true, false, false);
        matched.push_back(t.m_nLinkId);
      }
      auto t1 = std::chrono::steady_clock::now();
      for (size_t i = 0; i < points.size(); ++i) {
        int32 link = PlainNearest(*net, points[i]);
        agree += net->RouteOffset(link) == matched[i] ? 1 : 0;
      }
      auto t2 = std::chrono::steady_clock::now();
      matchSeconds += std::chrono::duration<double>(t1 - t0).count();
      plainSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    double n = double(state.iterations()) * kPoints;
    state.counters["match_us_per_point"] = matchSeconds / n * 1e6;
    state.counters["plain_us_per_point"] = plainSeconds / n * 1e6;
    state.counters["ratio"] = plainSeconds > 0 ? matchSeconds / plainSeconds : 0;
    state.counters["same_link"] = agree / n;
    CRoutingEngine::Destroy(engine);
  }
  tq7Platform::Shutdown(0);
}
BENCHMARK(BM_MatchAgainstPlainSearch)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
