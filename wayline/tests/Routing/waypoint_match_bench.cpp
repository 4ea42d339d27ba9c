// Waypoint matching on the Andorra map written from OpenStreetMap: 2,000
// seeded points, each a road node moved by up to 200 m in a seeded
// direction, matched to the nearest road by the routing engine's waypoint
// matching (SetWaypointData, as the waypoint list's test of a waypoint
// calls it: link ids and the matched point, no texts), beside the second
// router's library finding the same points' waypoints on its database of
// the same extract (Routino_FindWaypoint, car profile). The set-up checks
// that both sides put nearly every point at the same place on a road.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <vector>
extern "C" {
#include <routino.h>
}

#include "Platform/Streams/PlatformRegistries.h"
#include "Platform/TQ7Platform.h"
#include "osm_routes.h"

namespace {

const int kPoints = 2000;
const double kMaxOffsetMetres = 200;
const double kAgreeMetres = 10;
const double kAgreeShare = 0.95;
const double kMetresPerDegree = 111320;

struct LonLat {
  double lon = 0, lat = 0;  // degrees
};

double MetresBetween(const LonLat& a, const LonLat& b) {
  const double k = std::cos((a.lat + b.lat) / 2 * M_PI / 180);
  const double dx = (a.lon - b.lon) * k * kMetresPerDegree, dy = (a.lat - b.lat) * kMetresPerDegree;
  return std::sqrt(dx * dx + dy * dy);
}

struct Andorra {
  osm_routes::Router router;
  std::vector<LonLat> points;
  Routino_Database* db = nullptr;
  Routino_Profile* car = nullptr;
  Routino_Translation* words = nullptr;
  std::string error;  // why the pair cannot run, empty when it can

  Andorra() {
    tq7Platform::Init(0);
    tq7PRegistries::Init();
    const osm_routes::ExtractMap& m = osm_routes::ExtractMap::Get("andorra.osm.pbf");
    if (!router.Open(m)) throw std::runtime_error("the Andorra map does not open");
    // road nodes of the map's records, each moved by a seeded offset
    std::mt19937 rng(19);
    std::uniform_int_distribution<size_t> pick(0, m.map->records.size() - 1);
    std::uniform_real_distribution<double> offset(0, kMaxOffsetMetres), angle(0, 2 * M_PI);
    while (points.size() < size_t(kPoints)) {
      const osmmap::Record& r = m.map->records[pick(rng)];
      if (r.points.empty()) continue;
      const auto& node = r.points[std::uniform_int_distribution<size_t>(0, r.points.size() - 1)(rng)];
      LonLat p{node.first / 100000.0, node.second / 100000.0};
      const double d = offset(rng), a = angle(rng);
      p.lat += d * std::cos(a) / kMetresPerDegree;
      p.lon += d * std::sin(a) / (kMetresPerDegree * std::cos(p.lat * M_PI / 180));
      points.push_back(p);
    }
    if (Routino_CheckAPIVersion() != ROUTINO_ERROR_NONE) {
      error = "the second router's library API version";
      return;
    }
    const std::string dir = std::string(WAYLINE_ROUTINO_ROOT) + "/andorra";
    db = Routino_LoadDatabase(dir.c_str(), "andorra");
    if (!db || Routino_ParseXMLProfiles("/usr/share/routino/profiles.xml") ||
        Routino_ParseXMLTranslations("/usr/share/routino/translations.xml")) {
      error = "the second router's database or profiles do not load";
      return;
    }
    car = Routino_GetProfile("motorcar");
    words = Routino_GetTranslation("en");
    if (!car || !words || Routino_ValidateProfile(db, car) != ROUTINO_ERROR_NONE) error = "no car profile";
  }
  ~Andorra() {
    if (db) {
      Routino_FreeXMLTranslations();
      Routino_FreeXMLProfiles();
      Routino_UnloadDatabase(db);
    }
    router.Close();
    tq7PRegistries::Shutdown();
    tq7Platform::Shutdown(0);
  }
  static Andorra& Get() {
    static Andorra a;
    return a;
  }

  // Ours: the waypoint of the point matched by the routing engine; false
  // when the matching fails or finds no link.
  bool Match(const LonLat& p, TWayPoint& t) {
    t = TWayPoint();
    t.SetPosition(vec2i(TQ7RoundHalfAway(p.lon * 100000), TQ7RoundHalfAway(p.lat * 100000)));
    return router.engine->SetWaypointData(&t, false, true, true, false, false) && t.m_nLinkId != -1;
  }
  // The matched point of ours, in degrees (the local frame's y grows southwards).
  LonLat MatchedPlace(const TWayPoint& t) const {
    const IRoadNetworkReader* reader = router.engine->GetMapReader();
    const double x = t.m_vMatchPos.x + TQ7RoundHalfAway(reader->GetOriginX());
    const double y = TQ7RoundHalfAway(reader->GetOriginY()) - t.m_vMatchPos.y;
    return LonLat{x / 100000.0, y / 100000.0};
  }
  // The library's waypoint of the point (null when it finds none; freed by
  // the caller).
  Routino_Waypoint* Find(const LonLat& p) const { return Routino_FindWaypoint(db, car, p.lat, p.lon); }
  // The library's matched place of a waypoint: the start of the route from
  // the waypoint to itself, which begins at the waypoint's place on its
  // segment; false when it gives no route.
  bool FoundPlace(Routino_Waypoint* w, LonLat* out) const {
    Routino_Waypoint* both[2] = {w, w};
    Routino_Output* route = Routino_CalculateRoute(db, car, words, both, 2,
                                                   ROUTINO_ROUTE_SHORTEST | ROUTINO_ROUTE_LIST_TEXT_ALL, nullptr);
    if (!route) return false;
    *out = LonLat{route->lon * 180 / M_PI, route->lat * 180 / M_PI};
    Routino_DeleteRoute(route);
    return true;
  }
};

// Both sides match every point, and their matched places agree within
// kAgreeMetres for kAgreeShare of the points, or the pair is no pair. The
// two maps are processed differently (the map writer keeps every routable
// highway and splits the ways at tile borders, the library's database
// keeps the roads open to cars and stores its nodes at its own
// resolution), so a point about as near to two roads may go either way.
// (The check runs once per program: the benchmark library calls each
// benchmark more than once.)
struct Agreement {
  int agree = 0, ours = 0, theirs = 0;
};
const Agreement& CheckedPlaces(Andorra& a) {
  static Agreement c = [&a] {
    Agreement r;
    TWayPoint t;
    for (const LonLat& p : a.points) {
      const bool matched = a.Match(p, t);
      r.ours += matched;
      Routino_Waypoint* w = a.Find(p);
      LonLat found;
      const bool placed = w && a.FoundPlace(w, &found);
      r.theirs += placed;
      if (matched && placed && MetresBetween(a.MatchedPlace(t), found) <= kAgreeMetres) ++r.agree;
      free(w);
    }
    return r;
  }();
  return c;
}

bool SamePlaces(Andorra& a, benchmark::State& state) {
  if (!a.error.empty()) {
    state.SkipWithError(a.error.c_str());
    return false;
  }
  const Agreement& c = CheckedPlaces(a);
  const double share = double(c.agree) / double(a.points.size());
  state.counters["same_place"] = share;
  state.counters["matched"] = c.ours;
  state.counters["library_matched"] = c.theirs;
  if (share < kAgreeShare) {
    state.SkipWithError("the two sides put the points at different places");
    return false;
  }
  return true;
}

void BM_WaypointMatchingAndorra(benchmark::State& state) {
  Andorra& a = Andorra::Get();
  if (!SamePlaces(a, state)) return;
  TWayPoint t;
  for (auto _ : state)
    for (const LonLat& p : a.points) {
      benchmark::DoNotOptimize(a.Match(p, t));
      benchmark::DoNotOptimize(t.m_vMatchPos);
    }
  state.SetItemsProcessed(int64_t(state.iterations()) * kPoints);
}
BENCHMARK(BM_WaypointMatchingAndorra)->Unit(benchmark::kMillisecond);

void BM_RoutinoFindWaypointAndorra(benchmark::State& state) {
  Andorra& a = Andorra::Get();
  if (!SamePlaces(a, state)) return;
  for (auto _ : state)
    for (const LonLat& p : a.points) {
      Routino_Waypoint* w = a.Find(p);
      benchmark::DoNotOptimize(w);
      free(w);
    }
  state.SetItemsProcessed(int64_t(state.iterations()) * kPoints);
}
BENCHMARK(BM_RoutinoFindWaypointAndorra)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
