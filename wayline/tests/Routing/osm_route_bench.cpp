// Route queries over the Andorra map written from OpenStreetMap: 200 seeded
// pairs of junction nodes searched by the engine (bidirectional search and
// Trellis leg search, shortest type) against a plain Dijkstra over the
// records the same reader decodes, and beside the second router's library
// (its Andorra database loaded once) on the same pairs: time per route and
// the ratio engine / library.
#include <benchmark/benchmark.h>

#include <chrono>
#ifdef WAYLINE_ROUTINO_ROOT
extern "C" {
#include <routino.h>
}
#endif

#include "Platform/Streams/PlatformRegistries.h"
#include "Platform/TQ7Platform.h"
#include "osm_routes.h"

namespace {

// One lazily built fixture holds the open map and the node pairs, and the benchmarks all fetch it
// through Get before their timed loops, so loading the map is not part of the measured time. An
// iteration runs the whole list of pairs, which makes the times of the different searches
// comparable. The routes counter tells how many pairs got a route per iteration, so a search that
// is fast because it gives up early shows in the results.
struct Andorra {
  osm_routes::Router router;
  // Not owned: points at the map that ExtractMap::Get returns by reference, kept for the
  // coordinate lookups.
  const osm_routes::ExtractMap* map = nullptr;
  std::vector<std::pair<int64_t, int64_t>> pairs;
  Andorra() {
    tq7Platform::Init(0);
    tq7PRegistries::Init();
    const osm_routes::ExtractMap& m = osm_routes::ExtractMap::Get("andorra.osm.pbf");
    map = &m;
    if (!router.Open(m)) throw std::runtime_error("the Andorra map does not open");
    pairs = osm_routes::SeededPairs(*m.map, 100, 200);
  }
  // Teardown mirrors the constructor: the router closes while the registries and the platform are
  // still up.
  ~Andorra() {
    router.Close();
    tq7PRegistries::Shutdown();
    tq7Platform::Shutdown(0);
  }
  static Andorra& Get() {
    // Built on the first call and destroyed at program exit, so a run that selects none of these
    // benchmarks never opens the map.
    static Andorra a;
    return a;
  }
};

void BM_AndorraPairsEngine(benchmark::State& state) {
  Andorra& a = Andorra::Get();
  uint32 found = 0;
  for (auto _ : state)
    for (const auto& p : a.pairs) found += a.router.Search(p.first, p.second).found;
  // The count runs over all iterations, so it is divided back: 2 iterations finding 190 routes
  // each give 380 / 2 = 190.
  state.counters["routes"] = double(found) / double(state.iterations());
  state.SetItemsProcessed(int64_t(state.iterations() * a.pairs.size()));
}
// The count is fixed because one iteration is already a full pass over the pairs; the reported
// time is per pass, not per route.
BENCHMARK(BM_AndorraPairsEngine)->Iterations(2)->Unit(benchmark::kMillisecond);

// Differs from the engine benchmark only in the third argument of Search, which selects the
// Trellis leg search.
void BM_AndorraPairsTrellis(benchmark::State& state) {
  Andorra& a = Andorra::Get();
  uint32 found = 0;
  for (auto _ : state)
    for (const auto& p : a.pairs) found += a.router.Search(p.first, p.second, true).found;
  state.counters["routes"] = double(found) / double(state.iterations());
  state.SetItemsProcessed(int64_t(state.iterations() * a.pairs.size()));
}
BENCHMARK(BM_AndorraPairsTrellis)->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_AndorraPairsPlainDijkstra(benchmark::State& state) {
  Andorra& a = Andorra::Get();
  uint32 found = 0;
  for (auto _ : state)
    for (const auto& p : a.pairs) {
      // Starts negative so that a success which leaves no distance behind is not counted as a
      // route.
      double metres = -1;
      found += a.router.Optimum(p.first, p.second, &metres) && metres >= 0;
    }
  state.counters["routes"] = double(found) / double(state.iterations());
  state.SetItemsProcessed(int64_t(state.iterations() * a.pairs.size()));
}
BENCHMARK(BM_AndorraPairsPlainDijkstra)->Iterations(2)->Unit(benchmark::kMillisecond);

#ifdef WAYLINE_ROUTINO_ROOT
// The engine's searches and the library's shortest car route on the same
// pairs, one run each: milliseconds per route and the ratios.
void BM_AndorraBesideTheSecondRouter(benchmark::State& state) {
  Andorra& a = Andorra::Get();
  if (Routino_CheckAPIVersion() != ROUTINO_ERROR_NONE) return state.SkipWithError("library API version");
  const std::string dir = std::string(WAYLINE_ROUTINO_ROOT) + "/andorra";
  Routino_Database* db = Routino_LoadDatabase(dir.c_str(), "andorra");
  if (!db || Routino_ParseXMLProfiles("/usr/share/routino/profiles.xml") ||
      Routino_ParseXMLTranslations("/usr/share/routino/translations.xml"))
    return state.SkipWithError("the second router's database or profiles do not load");
  Routino_Profile* car = Routino_GetProfile("motorcar");
  Routino_Translation* words = Routino_GetTranslation("en");
  if (!car || !words || Routino_ValidateProfile(db, car) != ROUTINO_ERROR_NONE)
    return state.SkipWithError("no car profile");
  using Clock = std::chrono::steady_clock;
  // Milliseconds since t0. The phases are timed by hand because the benchmark's own timer covers
  // all three together.
  auto ms = [](Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); };
  double engine = 0, trellis = 0, theirs = 0;
  uint32 found = 0, trellisFound = 0, theirsFound = 0;
  for (auto _ : state) {
    Clock::time_point t0 = Clock::now();
    for (const auto& p : a.pairs) found += a.router.Search(p.first, p.second).found;
    engine += ms(t0);
    t0 = Clock::now();
    for (const auto& p : a.pairs) trellisFound += a.router.Search(p.first, p.second, true).found;
    trellis += ms(t0);
    t0 = Clock::now();
    for (const auto& p : a.pairs) {
      // The stored pair is longitude, latitude, while the library takes latitude first, hence
      // second before first below.
      const auto& from = a.map->net.lonLat.at(p.first);
      const auto& to = a.map->net.lonLat.at(p.second);
      Routino_Waypoint* w[2] = {Routino_FindWaypoint(db, car, from.second, from.first),
                                Routino_FindWaypoint(db, car, to.second, to.first)};
      // A route is calculated only when both ends were matched to the library's network; otherwise
      // the null output counts as no route.
      Routino_Output* out = w[0] && w[1] ? Routino_CalculateRoute(db, car, words, w, 2,
                                                                  ROUTINO_ROUTE_SHORTEST | ROUTINO_ROUTE_LIST_TEXT_ALL,
                                                                  nullptr)
                                         : nullptr;
      theirsFound += out != nullptr;
      if (out) Routino_DeleteRoute(out);
      free(w[0]);
      free(w[1]);
    }
    theirs += ms(t0);
  }
  // Routes tried in total: 200 pairs in 1 iteration give 200, so 900 ms become 4.5 ms per route.
  const double n = double(a.pairs.size()) * double(state.iterations());
  state.counters["engine_ms"] = engine / n;
  state.counters["trellis_ms"] = trellis / n;
  state.counters["library_ms"] = theirs / n;
  // Totals suffice here since n would cancel; a value below 1 means the engine took less time. The
  // library's share includes its waypoint searches and the release of its results.
  state.counters["ratio_engine"] = engine / theirs;
  state.counters["ratio_trellis"] = trellis / theirs;
  state.counters["routes"] = double(found) / double(state.iterations());
  state.counters["trellis_routes"] = double(trellisFound) / double(state.iterations());
  state.counters["library_routes"] = double(theirsFound) / double(state.iterations());
  Routino_FreeXMLTranslations();
  Routino_FreeXMLProfiles();
  Routino_UnloadDatabase(db);
}
BENCHMARK(BM_AndorraBesideTheSecondRouter)->Iterations(1)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
