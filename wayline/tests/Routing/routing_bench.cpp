// Waypoint matching of 10,000 random points on a 100 x 100 grid of streets,
// beside a plain nearest-segment search over the same links. Both run over
// the tests' in-memory road network, whose nearest-object query projects the
// point on every segment of every link: these time that scan, not the map
// reader's search of the tiles around a point (the waypoint matching on the
// Andorra map, beside the second router's library, is
// waypoint_match_bench.cpp).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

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

// The same 10,000 random points on the same network for both sides: ours
// matches each to its link through the routing engine's waypoint matching
// (SetWaypointData); the peer scans every segment of every link for the
// nearest one. The set-up checks that both find the same link for nearly
// every point (a point halfway between two streets may go either way).
struct MatchCase {
  MatchCase() {
    tq7Platform::Init(0);
    net = BuildNetwork(Grid(100, 40));
    install.reset(new ScopedMapInstall(5, net.get()));
    engine = CRoutingEngine::Create();
    engine->Init(FakeReader(), &strings, 5, nullptr, nullptr);
    std::mt19937 rng(42);
    std::uniform_int_distribution<int32> coord(20, 20 + 99 * 40);
    for (int32 i = 0; i < kPoints; ++i) points.push_back(vec2i(coord(rng), coord(rng)));
  }
  ~MatchCase() {
    CRoutingEngine::Destroy(engine);
    install.reset();
    net.reset();
    tq7Platform::Shutdown(0);
  }
  int32 Match(const vec2i& p) {
    TWayPoint t;
    t.SetPosition(net->ToMap(p));
    engine->SetWaypointData(&t, true, true, true, false, false);
    return t.m_nLinkId;
  }
  static constexpr int32 kPoints = 10000;
  std::unique_ptr<RoadNetworkDouble> net;
  std::unique_ptr<ScopedMapInstall> install;
  TestStrings strings;
  CRoutingEngine* engine = nullptr;
  std::vector<vec2i> points;
};

// Both sides' links agree for this share of the points, or the pair is no
// pair.
bool SameLinks(MatchCase& c, benchmark::State& state) {
  int32 agree = 0;
  for (const vec2i& p : c.points) agree += c.net->RouteOffset(PlainNearest(*c.net, p)) == c.Match(p) ? 1 : 0;
  const double share = double(agree) / double(c.points.size());
  state.counters["same_link"] = share;
  if (share < 0.95) {
    state.SkipWithError("the two sides match different links");
    return false;
  }
  return true;
}

void BM_WaypointMatching(benchmark::State& state) {
  MatchCase c;
  if (!SameLinks(c, state)) return;
  for (auto _ : state)
    for (const vec2i& p : c.points) benchmark::DoNotOptimize(c.Match(p));
  state.SetItemsProcessed(int64_t(state.iterations()) * MatchCase::kPoints);
}
BENCHMARK(BM_WaypointMatching)->Unit(benchmark::kMillisecond);

void BM_PlainNearestSegment(benchmark::State& state) {
  MatchCase c;
  if (!SameLinks(c, state)) return;
  for (auto _ : state)
    for (const vec2i& p : c.points) benchmark::DoNotOptimize(PlainNearest(*c.net, p));
  state.SetItemsProcessed(int64_t(state.iterations()) * MatchCase::kPoints);
}
BENCHMARK(BM_PlainNearestSegment)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
