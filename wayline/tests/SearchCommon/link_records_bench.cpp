// Benchmark of the routing-record reads: ReadLinkRouteData over every link
// of the writer's town and of the Andorra map written from OpenStreetMap
// (records read from the map through the block cache and decoded) against
// walking the same adjacency from a plain vector graph built from the
// writer's record of the map; and the location-index prefix search over the
// Andorra map's index, installed as on the device (every probe reads and
// decodes a record), against std::lower_bound and std::upper_bound over the
// same names decoded once into memory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Engine/Managers/MapScene.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "MapWriter.h"
#ifdef WAYLINE_OSM_DATA
#include "InstalledOsmMap.h"
#include "OsmMap.h"
#endif
#include "Platform/Streams/PlatformRegistries.h"
#include "Platform/TQ7Platform.h"
#include "support/bench_scope.h"
#include "SearchSys/inc/Common/DBReading_3D.h"
#include "SearchSys/inc/Navigation/MatchCandidate.h"
#include "Platform/Imaging/Geometry2D.h"

namespace {

// A map written into a temporary folder for the benchmark's run.
struct Scope : wayline_test::BenchScope {
  Scope() : BenchScope("wl_links_bench") {}
};

// The writer's record of a map: per record its (tile, offset), length and
// the records joined at its ends.
struct Graph {
  // The three lists run in parallel: entry i of each belongs to record i, and the numbers in ends
  // are again indexes into them.
  std::vector<std::pair<uint32, uint32>> keys;
  std::vector<uint32> lengths;
  std::vector<std::vector<size_t>> ends;
};

// Works in two passes, because a street may join one that comes later in the list: first each
// (tile, offset) gets its number, then the joins are looked up by it.
Graph TownGraph(const mapwriter::Town& town) {
  Graph g;
  std::map<std::pair<uint32, uint32>, size_t> index;
  for (const auto& st : town.streets) {
    index[{st.tile, st.offset}] = g.keys.size();
    g.keys.push_back({st.tile, st.offset});
    g.lengths.push_back(st.length);
  }
  for (const auto& st : town.streets) {
    // One row per street, added even when it has no joins, keeps ends in step with keys. The joins
    // of both ends go into the same row.
    g.ends.emplace_back();
    for (const auto* js : {&st.joinsA, &st.joinsB})
      for (const auto& j : *js) g.ends.back().push_back(index[{j.tile, j.offset}]);
  }
  return g;
}

// Opens the map and binds a reader before the timed loop, so that only the record reads are
// measured. Each byte of dir becomes one UTF-16 unit, which suits ASCII paths.
void WalkRecords(benchmark::State& state, const std::string& dir, uint32 mapId, const Graph& g) {
  CMapScene scene(std::u16string(dir.begin(), dir.end()).c_str());
  IReader* map = scene.GetMultiMapMgr().CreateMap(mapId);
  C3DFile reader(mapId, 0);
  // A map that cannot be opened or bound marks the benchmark as failed and leaves before the loop
  // instead of timing failed reads.
  if (!map || !reader.InitPrivate(map, nullptr, true)) {
    state.SkipWithError("map not opened");
    return;
  }
  std::vector<int64> ids;
  // An id holds the tile in its upper 32 bits and the offset in the lower: tile 2, offset 5 is
  // 0x0000000200000005. The widening comes before the shift, which a 32-bit value could not take.
  for (const auto& k : g.keys) ids.push_back(int64((uint64(k.first) << 32) | k.second));
  // One record serves all reads, so the storage its lists have grown to is used again and
  // allocation stays out of the steady state.
  TLinkRoutingData r;
  uint64 connected = 0;
  for (auto _ : state) {
    for (int64 id : ids) {
      reader.ReadLinkRouteData(&r, id, nullptr);
      connected += r.arrConnected.size();
    }
  }
  benchmark::DoNotOptimize(connected);
  // Items are links, not passes, which makes the rates of maps of different sizes comparable.
  state.SetItemsProcessed(int64_t(state.iterations() * ids.size()));
}

// The counterpart of WalkRecords: it adds up row sizes and lengths and hands each row's data
// pointer to DoNotOptimize, so the compiler cannot drop the walk. The joined indexes themselves
// are not read.
void WalkVectors(benchmark::State& state, const Graph& g) {
  uint64 connected = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < g.ends.size(); ++i) {
      connected += g.ends[i].size() + g.lengths[i];
      benchmark::DoNotOptimize(g.ends[i].data());
    }
  }
  benchmark::DoNotOptimize(connected);
  state.SetItemsProcessed(int64_t(state.iterations() * g.ends.size()));
}

void BM_ReadLinkRouteDataEveryLink(benchmark::State& state) {
  Scope s;
  mapwriter::Town town;
  town.WriteTo(s.dir);
  WalkRecords(state, s.dir, town.options.mapId, TownGraph(town));
}
BENCHMARK(BM_ReadLinkRouteDataEveryLink)->Unit(benchmark::kMicrosecond);

void BM_VectorGraphEveryLink(benchmark::State& state) {
  Scope s;
  // The town is a temporary; TownGraph copies what it needs, so the graph stays valid after the
  // town is gone.
  WalkVectors(state, TownGraph(mapwriter::Town()));
}
BENCHMARK(BM_VectorGraphEveryLink)->Unit(benchmark::kMicrosecond);

#ifdef WAYLINE_OSM_DATA
// The member order matters: map is built from net, and the constructor body then fills graph from
// map.
struct Andorra {
  osmroads::Network net = osmroads::Read(std::string(WAYLINE_OSM_DATA) + "/andorra.osm.pbf");
  osmmap::OsmMap map{net};
  Graph graph;
  // Joins are already record indexes here, so one pass is enough and no lookup by tile and offset
  // is needed as in TownGraph. The second end's joins are appended to the first's.
  Andorra() {
    for (const auto& r : map.records) {
      graph.keys.push_back({r.tile, r.offset});
      graph.lengths.push_back(r.length);
      graph.ends.emplace_back(r.joinsA);
      graph.ends.back().insert(graph.ends.back().end(), r.joinsB.begin(), r.joinsB.end());
    }
  }
};

void BM_AndorraReadLinkRouteDataEveryLink(benchmark::State& state) {
  Scope s;
  Andorra a;
  a.map.WriteTo(s.dir);
  WalkRecords(state, s.dir, a.map.options.mapId, a.graph);
}
BENCHMARK(BM_AndorraReadLinkRouteDataEveryLink)->Unit(benchmark::kMicrosecond);

void BM_AndorraVectorGraphEveryLink(benchmark::State& state) {
  Andorra a;
  WalkVectors(state, a.graph);
}
BENCHMARK(BM_AndorraVectorGraphEveryLink)->Unit(benchmark::kMicrosecond);

// Match candidates at the points of the recorded drive: the reader's tile
// search against measuring every segment of every written record.
void BM_AndorraMatchCandidatesAlongTheDrive(benchmark::State& state) {
  Scope s;
  Andorra a;
  a.map.WriteTo(s.dir);
  CMapScene scene(std::u16string(s.dir.begin(), s.dir.end()).c_str());
  IReader* map = scene.GetMultiMapMgr().CreateMap(a.map.options.mapId);
  C3DFile reader(a.map.options.mapId, 0);
  if (!map || !reader.InitPrivate(map, nullptr, true)) return state.SkipWithError("map not opened");
  const auto points = osmmap::TrackPoints(std::string(WAYLINE_OSM_DATA) + "/andorra_for_map_matching.gpx");
  // The table is allocated once, outside the timing, and has as many entries as the capacity
  // passed to the search.
  std::vector<TLinkMapMatchInfo> table(kGPS_NUM_MATCH_LINKS);
  int64 found = 0;
  for (auto _ : state)
    for (const auto& p : points) {
      int32 count = 0;
      // Track points are absolute map units, while the reader takes offsets from the map's top
      // left corner with y growing downwards: left 1000000 and top 5002400 turn (1000100, 4999000)
      // into (100, 3400).
      reader.FindNearestLinksForNavigation(vec2i(p.first - reader.GetMapRect().left, reader.GetMapRect().top - p.second),
                                           table.data(), kGPS_NUM_MATCH_LINKS, count, nullptr);
      found += count;
    }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(int64_t(state.iterations() * points.size()));
}
BENCHMARK(BM_AndorraMatchCandidatesAlongTheDrive)->Unit(benchmark::kMicrosecond);

void BM_AndorraBruteForceNearestSegment(benchmark::State& state) {
  Scope s;
  Andorra a;
  CWGS84Utils geo;
  const auto points = osmmap::TrackPoints(std::string(WAYLINE_OSM_DATA) + "/andorra_for_map_matching.gpx");
  int64 sum = 0;
  for (auto _ : state)
    for (const auto& p : points) {
      // Starting at the largest int32 lets the first measured distance replace it.
      int32 best = 0x7FFFFFFF;
      const vec2i pm = geo.MapUnitsToMetres(vec2i(p.first, p.second));
      // The inner loop's bound k + 1 < size passes over records with no segment; size - 1 would
      // wrap around for an empty list.
      for (const auto& r : a.map.records)
        for (size_t k = 0; k + 1 < r.points.size(); ++k) {
          vec2i foot;
          tq7PGeometry2D::ProjectPointOnSegment(foot, geo.MapUnitsToMetres(vec2i(r.points[k].first, r.points[k].second)),
                                                geo.MapUnitsToMetres(vec2i(r.points[k + 1].first, r.points[k + 1].second)),
                                                pm);
          best = std::min(best, tq7PGeometry2D::Distance(foot, pm));
        }
      sum += best;
    }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(int64_t(state.iterations() * points.size()));
}
BENCHMARK(BM_AndorraBruteForceNearestSegment)->Unit(benchmark::kMicrosecond);
#endif

#ifdef WAYLINE_OSM_DATA
// The names of the Andorra map's location index and the prefixes searched
// (three to six letters of names of the index).
struct Names {
  std::vector<std::string> names, keys;
  // The fixed seed makes the choice repeatable: the same list of names gives the same keys in each
  // run. An empty list gives no keys and avoids a modulo by zero.
  explicit Names(const std::vector<std::string>& indexed) : names(indexed) {
    std::mt19937 random(11);
    for (int i = 0; i < 1000 && !names.empty(); ++i) {
      const std::string& n = names[random() % names.size()];
      // 3 + random() % 4 lies between 3 and 6; substr takes a shorter name whole.
      keys.push_back(n.substr(0, 3 + random() % 4));
    }
  }
};

void BM_AndorraLocationIndexPrefixSearch(benchmark::State& state) {
  Andorra a;
  osmmap::InstalledOsmMap installed(a.net);
  IReader* map = installed.Open();
  if (!map) return state.SkipWithError("map not opened");
  const Names names(installed.written.locations.names);
  C3DFile reader(installed.written.options.mapId, 0);
  if (!reader.InitPrivate(map, nullptr, false)) return state.SkipWithError("reader not bound");
  std::vector<tq7PWString> keys;
  // The keys are converted before the loop, so the search is timed without the conversion.
  for (const std::string& k : names.keys) keys.emplace_back(k.c_str());
  int64 matches = 0;
  for (auto _ : state) {
    for (const tq7PWString& key : keys) {
      int32 first = 0, last = 0;
      reader.SearchLocIndexTable(key, first, last, false, false, nullptr, nullptr);
      // first and last are both part of the range, hence the + 1: 4 to 6 are three names.
      matches += last - first + 1;
    }
  }
  benchmark::DoNotOptimize(matches);
  state.SetItemsProcessed(int64(state.iterations()) * int64(keys.size()));
}
BENCHMARK(BM_AndorraLocationIndexPrefixSearch)->Unit(benchmark::kMicrosecond);

void BM_AndorraDecodedNamesLowerBound(benchmark::State& state) {
  Andorra a;
  const Names names(a.map.locations.names);
  std::vector<std::string> sorted = names.names;
  // Both binary searches need this order, the byte order that std::string compares by.
  std::sort(sorted.begin(), sorted.end());
  int64 matches = 0;
  for (auto _ : state) {
    for (const std::string& key : names.keys) {
      auto lo = std::lower_bound(sorted.begin(), sorted.end(), key);
      // Each name is cut to the key's length, so names that begin with the key count as equal to
      // it and the bound falls behind the last of them. For the key "and", "andorra" is cut to
      // "and" and is not greater, while "anyos" becomes "any" and ends the range.
      auto hi = std::upper_bound(lo, sorted.end(), key, [](const std::string& k, const std::string& n) {
        return k < n.substr(0, k.size());
      });
      matches += hi - lo;
    }
  }
  benchmark::DoNotOptimize(matches);
  state.SetItemsProcessed(int64(state.iterations()) * int64(names.keys.size()));
}
BENCHMARK(BM_AndorraDecodedNamesLowerBound)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace

BENCHMARK_MAIN();
