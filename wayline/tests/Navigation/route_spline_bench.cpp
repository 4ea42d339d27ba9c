// The route spline processor per fix on a long route (a straight street of
// 400 or 2000 links of 50 m, 20 or 100 km, routed end to end): the search of the route's
// streets near the fix with the candidate table, and the spline of the
// matched chain; beside it the nearest-segment matcher that measures every
// shape segment of the route for each fix.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "../Routing/routing_fixture.h"
#include "Platform/Streams/PlatformRegistries.h"
#include "Platform/TQ7Platform.h"
#include "support/roadnet/RoadNetworkDouble.h"
#include "support/roadnet/TestStrings.h"
#include "support/roadnet/TownPlan.h"
#include "SearchSys/inc/Navigation/GpsAndNav.h"
#include "SearchSys/inc/Navigation/RouteSplineProcessor.h"
#include "SearchSys/inc/Routing/PRRouting.h"

namespace {

constexpr double kLinkMetres = 50.0;

// The routing engine is given the addresses of strings, traffic, roadblocks and options, so a
// LongRoute has to stay where it was built. install is declared after net and is therefore
// destroyed before the network it points to.
struct LongRoute {
  roadnet_test::TownPlan plan;
  std::unique_ptr<roadnet_test::RoadNetworkDouble> net;
  std::unique_ptr<roadnet_test::ScopedMapInstall> install;
  roadnet_test::TestStrings strings;
  routing_test::InstantTraffic traffic;
  routing_test::NoRoadblocks roadblocks;
  routing_test::FixedRouteOptions options;
  CRoutingEngine* routing = nullptr;
  std::vector<vec2i> fixes;               // frame units, one every 10 m
  std::vector<std::vector<vec2i>> shapes;  // frame units, per street link

  explicit LongRoute(int kLinks) {
    int32 previous = plan.AddNode(0.0, 0.0);
    for (int i = 1; i <= kLinks; ++i) {
      const int32 node = plan.AddNode(i * kLinkMetres, 0.0);
      roadnet_test::TownLink& l = plan.AddLink(previous, node, u"Long Street");
      // The via point sits halfway along the link and 2 m to the side, which gives each link two
      // shape segments: 800 for 400 links, 4000 for 2000.
      l.via.push_back(roadnet_test::TownPoint{(i - 0.5) * kLinkMetres, 2.0});
      previous = node;
    }
    net = roadnet_test::BuildNetwork(plan);
    // Get() keeps the routes of both lengths alive together, so each needs its own map id: 409 and
    // 2009.
    const uint32 mapId = 9 + uint32(kLinks);
    install.reset(new roadnet_test::ScopedMapInstall(mapId, net.get()));
    routing = CRoutingEngine::Create();
    if (!routing || !routing->Init(roadnet_test::FakeReader(), &strings, mapId, &traffic, &roadblocks))
      throw std::runtime_error("no routing engine");
    routing->SetRouteOptions(&options, nullptr);
    CBaseWaypoint a, b;
    a.SetPosition(net->MapNear(0, 20, 0));
    b.SetPosition(net->MapNear(kLinks, -20, 0));
    if (!routing->GetWaypoints()->InsertWaypoint(a, 0, true) || !routing->GetWaypoints()->InsertWaypoint(b, 1, true))
      throw std::runtime_error("no waypoints");
    // The route is computed on a thread; its result is tested only once HasThread() turns false.
    if (!routing->StartRouteComputing(nullptr, false)) throw std::runtime_error("no route computation");
    while (routing->HasThread()) tq7PThread::Sleep(1);
    if (!routing->IsRouteAvailable(false)) throw std::runtime_error("no route");
    routing->SetRouteDelivered(true);
    // Frame units count from the plan's origin with y flipped: a map y of originY - 5 becomes 5.
    auto frame = [&](const vec2i& map) { return vec2i(map.x - int32(plan.originX), int32(plan.originY) - map.y); };
    // The fixes lie 3 m beside the street's axis and start and stop inside the two waypoints,
    // which are 20 m from the ends. 400 links give 1994 fixes, from 30 m to 19960 m.
    for (double m = 30.0; m < kLinks * kLinkMetres - 30.0; m += 10.0) fixes.push_back(frame(net->MapNear(0, m, 3)));
    for (const roadnet_test::TownLink& l : plan.links) {
      std::vector<vec2i> s;
      s.push_back(frame(net->MapNear(l.from, 0, 0)));
      // Via points are plan coordinates, and node 0 lies at (0, 0), so they serve directly as
      // offsets from that node.
      for (const roadnet_test::TownPoint& v : l.via) s.push_back(frame(net->MapNear(0, v.x, v.y)));
      s.push_back(frame(net->MapNear(l.to, 0, 0)));
      shapes.push_back(s);
    }
  }
  // Builds a route at its first use and hands the same one to both benchmarks. They call it ahead
  // of their timed loops, so the platform start and the route computation are not measured.
  static LongRoute& Get(int links) {
    static bool started = false;
    if (!started) {
      tq7Platform::Init(0);
      tq7PRegistries::Init();
      started = true;
    }
    static std::map<int, std::unique_ptr<LongRoute>> routes;
    std::unique_ptr<LongRoute>& r = routes[links];
    if (!r) r.reset(new LongRoute(links));
    return *r;
  }
};

double SegmentDistance(const vec2i& p, const vec2i& a, const vec2i& b) {
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, L = dx * dx + dy * dy;
  // t is the projection of p on the segment, clamped to its ends; a segment of zero length takes t
  // = 0, the distance to a. For a (0, 0), b (10, 0) and p (14, 3), t = 1.4 becomes 1 and the
  // distance is 5.
  double t = L > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / L : 0.0;
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
  return std::sqrt(ex * ex + ey * ey);
}

void BM_RouteSplineProcessorPerFix(benchmark::State& state) {
  LongRoute& r = LongRoute::Get(int(state.range(0)));
  CRouteSplineProcessor processor;
  processor.SetSources(r.routing, r.net.get());
  CGPSInfo info;
  int64_t candidates = 0, splines = 0;
  for (auto _ : state) {
    int32 previous = -1;
    // Each iteration drives the route afresh, with no state or previous path link left from the
    // last pass.
    processor.Reset(true);
    for (const vec2i& p : r.fixes) {
      for (TLinkMapMatchInfo& c : info.arrCandidates) c.Clear();
      // The search appends at this index, so it must return to 0 for each fix; afterwards it is
      // the number of candidates found.
      info.nFreeMatchLinkID = 0;
      processor.FindNearestRoutesSegments(p, info, previous);
      candidates += info.nFreeMatchLinkID;
      if (info.nFreeMatchLinkID > 0) {
        // The first candidate stands in for the match, without any choice among them. A fix
        // without candidates leaves previous as it was.
        previous = info.arrCandidates[0].nPathLinkID;
        splines += processor.UpdateSpline(info.arrCandidates[0]) ? 1 : 0;
      }
    }
  }
  state.counters["candidates"] = double(candidates) / double(state.iterations() * r.fixes.size());
  state.counters["splines"] = double(splines) / double(state.iterations() * r.fixes.size());
  state.SetItemsProcessed(int64_t(state.iterations() * r.fixes.size()));
}
// One iteration is a pass over all fixes, so the reported time is per route; the item rate gives
// the cost per fix.
BENCHMARK(BM_RouteSplineProcessorPerFix)->Arg(400)->Arg(2000)->Iterations(3)->Unit(benchmark::kMicrosecond);

void BM_NearestSegmentPerFix(benchmark::State& state) {
  LongRoute& r = LongRoute::Get(int(state.range(0)));
  double sum = 0;
  for (auto _ : state) {
    // The work grows with fixes times segments: 1994 x 800 distances a pass for 400 links, 9994 x
    // 4000 for 2000, about 25 times as many.
    for (const vec2i& p : r.fixes) {
      double best = 1e300;
      for (const std::vector<vec2i>& s : r.shapes)
        for (size_t k = 0; k + 1 < s.size(); ++k) best = std::fmin(best, SegmentDistance(p, s[k], s[k + 1]));
      sum += best;
    }
  }
  // Using the sum keeps the compiler from dropping the distance loops.
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(int64_t(state.iterations() * r.fixes.size()));
}
BENCHMARK(BM_NearestSegmentPerFix)->Arg(400)->Arg(2000)->Iterations(3)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
