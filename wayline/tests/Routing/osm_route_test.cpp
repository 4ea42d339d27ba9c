// Routes over real streets: the Andorra and Monaco extracts written by the
// OpenStreetMap-fed writer (osm_routes.h), opened through the map database, and the
// bidirectional search run directly on what the map's shared road-network
// reader decodes (shortest type). The oracle is the plain shortest-drive
// search over the same decoded records (support/osm/OsmShortest.h).
//
// The map gives the search what the town's map files give it (see
// mapfile_route_test.cpp): dead ends name the record itself, access and
// through-traffic bits from the ways' tags, a tile distance of 0 (open
// corridor). Waypoints sit at junction nodes: at the
// start or end of a record touching the node.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>

#include "SearchSys/RoutingTrellis/RoutingDijkstra.h"
#include "SearchSys/RoutingTrellis/RoutingPathArrayGen.h"
#include "SearchSys/inc/Common/RouteEstimates.h"
#include "Engine/ApiImpl/LaneDetails.h"
#include "support/roadnet/TownPicture.h"
#include "Routing/routing_fixture.h"
#include "InstalledOsmMap.h"
#include "osm_routes.h"
#include "platform_fixture.h"
#include "support/capture_log.h"
#ifdef WAYLINE_ROUTINO_ROUTER
#include "RoutinoRoute.h"
#endif

namespace {

using osm_routes::ExtractMap;
using osm_routes::Searched;
using osm_routes::SeededPairs;

class OsmRouteTest : public testing_platform::PlatformTest {
 protected:
  void TearDown() override {
    router.Close();
    PlatformTest::TearDown();
  }
  void Open(const ExtractMap& m) { ASSERT_TRUE(router.Open(m)); }
  Searched Search(const osmmap::OsmMap&, int64_t from, int64_t to, bool trellis = false) {
    Searched s = router.Search(from, to, trellis);
    EXPECT_FALSE(s.broken);
    return s;
  }
  // The bidirectional search's route from junction `from` (on record `on`
  // when given) to `to`, its waypoints in the engine's list (the segment
  // building reads them), and its segments built; false (with a failure
  // recorded) when a step fails.
  bool RouteSegments(int64_t from, int64_t to, const osmmap::Record* on = nullptr) {
    CRoutingEngine* e = router.engine;
    TWayPoint w[2];
    const osmmap::Record* r = nullptr;
    bool atStart = false;
    if (!router.At(from, 0, &w[0], &r, &atStart, on) || !router.At(to, 1, &w[1], &r, &atStart)) {
      ADD_FAILURE() << "no waypoint at a junction";
      return false;
    }
    e->GetWaypoints()->DeleteAllWaypoints();
    for (int32 k = 0; k < 2; ++k) {
      if (!e->GetWaypoints()->InsertWaypoint(w[k], k, true)) {
        ADD_FAILURE() << "waypoint " << k << " not inserted";
        return false;
      }
      *e->GetWaypoints()->GetWaypoint(k) = w[k];
    }
    CPathLinkArray& links = e->GetPathLinkArray();
    links.clear();
    if (!e->DoSearchPath_Original(0, links, e->GetWaypoints()->GetWaypoint(0), e->GetWaypoints()->GetWaypoint(1))) {
      ADD_FAILURE() << "no route, error " << e->GetError();
      return false;
    }
    e->GetPathSegmentArray().clear();
    if (!e->BuildPathSegments(links, e->GetPathSegmentArray())) {
      ADD_FAILURE() << "no segments";
      return false;
    }
    return true;
  }
  // Routes over a small written map by both searches, each case's ways in
  // driving order (the waypoints' own records, an arm at each end node,
  // included) against what the case expects.
  struct WaysCase {
    int64_t from, to;
    std::vector<int64_t> ways;
  };
  void ExpectWaysDriven(const ExtractMap& town, const std::vector<WaysCase>& cases) {
    auto wayOf = [&](const osmmap::Record* r) { return town.net.ways[town.net.links[r->link].way].id; };
    for (bool trellis : {false, true}) {
      Open(town);
      for (const WaysCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (trellis ? "Trellis " : "bidirectional ") << c.from << " to " << c.to);
        const Searched got = Search(*town.map, c.from, c.to, trellis);
        ASSERT_TRUE(got.found) << router.engine->GetError();
        std::vector<int64_t> ways;
        for (const osmmap::Record* r : got.records)
          if (ways.empty() || ways.back() != wayOf(r)) ways.push_back(wayOf(r));
        EXPECT_EQ(c.ways, ways);
      }
    }
  }
  // The Trellis search itself (shortest type) on the leg between two
  // junctions, set up on the router's map reader.
  struct TrellisLeg {
    TWayPoint w1, w2;
    const osmmap::Record *r1 = nullptr, *r2 = nullptr;
    TRoutingInfo info;
    CRoutingDijkstra search;
  };
  // false when a junction has no waypoint or both lie on one record
  bool SetUpTrellisLeg(int64_t from, int64_t to, TrellisLeg* leg) {
    bool s1 = false, s2 = false;
    EXPECT_TRUE(router.At(from, 0, &leg->w1, &leg->r1, &s1));
    EXPECT_TRUE(router.At(to, 1, &leg->w2, &leg->r2, &s2));
    if (!leg->r1 || !leg->r2 || leg->r1 == leg->r2) return false;
    CRoutingDijkstra::TSetup setup;
    setup.start = &leg->w1;
    setup.destination = &leg->w2;
    setup.routeType = 1;
    setup.info = &leg->info;
    setup.reader = router.engine->GetMapReader();
    leg->search.Init(setup);
    return true;
  }
  // A Trellis leg (shortest) from junction `from` to `to`: its climbs onto
  // upper-level links, the best route's edges per upper level (by the link
  // word's low bits) and its cost, and whether the path generation expands
  // it into detailed records of the map from the start's record to the
  // destination's.
  struct UpperLeg {
    uint32 climbs = 0, upperEdges = 0, chainedEdges = 0;
    uint32 edgesAt[4] = {0, 0, 0, 0};
    uint32 length = 0;  // metres of the expanded path
    bool found = false, expanded = false;
  };
  void RunUpperLeg(const osmmap::OsmMap& m, int64_t from, int64_t to, UpperLeg* leg) {
    TrellisLeg t;
    if (!SetUpTrellisLeg(from, to, &t)) return;
    IRoadNetworkReader* reader = router.engine->GetMapReader();
    CRoutingDijkstra& search = t.search;
    leg->found = search.ComputeRoute();
    leg->climbs = search.GetUFClimbs();
    if (!leg->found) return;
    tq7std::deque<SPathEdgeInf> edges;
    ASSERT_TRUE(search.GetRouteEdges(true, edges));
    std::vector<int64> components(std::max<uint32>(reader->GetUFComponentCapacity(), 1));
    for (const SPathEdgeInf& e : edges) {
      if (!reader->IsUpperLevelTile(e.nTileId)) continue;
      ++leg->upperEdges;
      ++leg->edgesAt[e.nLink & 3];
      TLinkRoutingData u;
      ASSERT_TRUE(reader->ReadLinkRouteData(&u, osmmap::RecordId(e.nTileId, e.nLink & 0x7FFFFFFFu), nullptr));
      const uint32 n = reader->ReadUFComposedData(osmmap::RecordId(u.nTileId, u.dwLinkOffset), components.data(), nullptr);
      leg->chainedEdges += n != 0xFFFFFFFFu && n > 1 ? 1 : 0;
    }
    CRoutingPathArrayGen gen;
    CRoutingUFCache cache(reader);
    gen.Init(&t.w1, &t.w2, nullptr, 0, 1, &t.info, reader, 0, &cache);
    CPathLinkArray links;
    CConLinkInfoArray infos;
    uint32 length = 0;
    ASSERT_TRUE(gen.GenPathLinkArray(edges, links, infos, length));
    leg->length = length;
    // destination first; every link a detailed record of the map
    ASSERT_GE(links.size(), 2u);
    bool detailed = true;
    for (uint32 i = 0; i < links.size(); ++i)
      detailed = detailed && m.Find(uint32(links[i].m_nTileID), uint32(links[i].m_nLinkOffset)) != nullptr;
    leg->expanded = detailed &&
                    m.Find(uint32(links[links.size() - 1].m_nTileID), uint32(links[links.size() - 1].m_nLinkOffset)) ==
                        t.r1 &&
                    m.Find(uint32(links[0].m_nTileID), uint32(links[0].m_nLinkOffset)) == t.r2;
  }
  // An upper-level link read through the engine's reader is over `chain`
  // (records in driving order): their summed length, and they are its
  // components in that order.
  void ExpectLinkOver(const osmmap::OsmMap& m, uint32 ufTile, const TLinkRoutingData& u,
                      const std::vector<size_t>& chain) {
    IRoadNetworkReader* reader = router.engine->GetMapReader();
    int32 length = 0;
    std::vector<int64> records;
    for (size_t k : chain) {
      length += int32(m.records[k].length);
      records.push_back(osmmap::RecordId(m.records[k].tile, m.records[k].offset));
    }
    EXPECT_EQ(length, u.nLength);
    std::vector<int64> components(reader->GetUFComponentCapacity());
    ASSERT_GE(components.size(), chain.size());
    const uint32 n = reader->ReadUFComposedData(osmmap::RecordId(ufTile, u.dwLinkOffset), components.data(), nullptr);
    ASSERT_EQ(chain.size(), n);
    components.resize(n);
    EXPECT_EQ(records, components);
  }
  osm_routes::Router router;
};

TEST_F(OsmRouteTest, ShortestRoutesAcrossAndorraAreNearTheOptimum) {
  const ExtractMap& a = ExtractMap::Get("andorra.osm.pbf");
  Open(a);
  const osmmap::OsmMap& m = *a.map;
  std::vector<std::pair<int64_t, int64_t>> fixedPairs;
  // the pairs of the second-router test, then seeded junction pairs
  const double fixed[][4] = {
      {1.5218, 42.5063, 1.5383, 42.5096}, {1.5330, 42.5080, 1.5980, 42.5430}, {1.4870, 42.4650, 1.5300, 42.5070}};
  for (const auto& f : fixed)
    fixedPairs.push_back({osmmap::NearestJunction(m, a.net, f[0], f[1]), osmmap::NearestJunction(m, a.net, f[2], f[3])});
  const auto pairs = SeededPairs(m, 26, 40, fixedPairs);
  uint32 routes = 0, exact = 0;
  double worst = 0;
  for (const auto& p : pairs) {
    SCOPED_TRACE(testing::Message() << "node " << p.first << " to node " << p.second);
    double optimum = -1;
    ASSERT_TRUE(osmmap::ShortestMetres(m, *router.engine->GetMapReader(), p.first, p.second, &optimum));
    const Searched got = Search(m, p.first, p.second);
    if (got.oneRecord) continue;
    ASSERT_EQ(optimum >= 0, got.found) << "error " << router.engine->GetError() << ", optimum " << optimum;
    if (!got.found) continue;
    ++routes;
    EXPECT_GE(got.metres, optimum);
    EXPECT_LE(got.metres, optimum + got.longest);
    exact += got.metres == optimum;
    worst = std::max(worst, (got.metres - optimum) / std::max(optimum, 1.0));
    std::printf("andorra %lld -> %lld: %.0f m searched, %.0f m optimum, %zu links\n", (long long)p.first,
                (long long)p.second, got.metres, optimum, got.records.size());
  }
  EXPECT_GT(routes, 3u);
  std::printf("andorra: %zu pairs, %u routes, %u exact, largest excess %.2f %%\n", pairs.size(), routes, exact,
              100 * worst);
}

// The benchmark's 200 seeded pairs in the shortest type, where a route's
// cost is its metres: the bidirectional search does not end at the first
// meeting of its two sides but at the cheapest, so its route is the plain
// search's optimum but for the odd pair a few metres over (ending at the
// first meeting gave 38 of 198 over, up to 9 %).
TEST_F(OsmRouteTest, ShortestRoutesOfTheBenchmarkPairsAreTheOptimum) {
  const ExtractMap& a = ExtractMap::Get("andorra.osm.pbf");
  Open(a);
  const osmmap::OsmMap& m = *a.map;
  uint32 routes = 0, over = 0, under = 0;
  double worst = 0;
  for (const auto& p : SeededPairs(m, 100, 200)) {
    SCOPED_TRACE(testing::Message() << "node " << p.first << " to node " << p.second);
    double optimum = -1;
    ASSERT_TRUE(osmmap::ShortestMetres(m, *router.engine->GetMapReader(), p.first, p.second, &optimum));
    const Searched got = Search(m, p.first, p.second);
    if (got.oneRecord || optimum <= 0) continue;
    ASSERT_TRUE(got.found) << "error " << router.engine->GetError();
    ++routes;
    EXPECT_LE(got.metres, optimum * 1.005);
    over += got.metres > optimum + 0.5;
    // (one pair, 51399406 to 1386870609, starts on a record closed to cars,
    // which the search may drive as its waypoint's own: 380 m, where the
    // plain search, which keeps off closed records, drives 876 m)
    under += got.metres < optimum;
    worst = std::max(worst, got.metres / optimum);
  }
  std::printf("andorra shortest: %u routes, %u over the optimum, %u under, largest %.4f\n", routes, over, under, worst);
  EXPECT_GT(routes, 190u);
  EXPECT_LE(over, 2u);
  EXPECT_LE(under, 1u);
}

// A generated 14 x 14 grid (20 % one-way) written through the same writer:
// every seeded pair is found exactly when the plain search finds a route,
// never shorter than the optimum, nearly always within one record of it
// (the search may stop at a meeting one link worse) and never two over.
TEST_F(OsmRouteTest, RoutesOverAGeneratedGridAreNearTheOptimum) {
  const ExtractMap grid(osm_routes::GridNetwork(14, 0.0012, 0.2, 5));
  Open(grid);
  const osmmap::OsmMap& m = *grid.map;
  uint32 routes = 0, exact = 0, none = 0, overOneRecord = 0;
  for (const auto& p : SeededPairs(m, 11, 60)) {
    SCOPED_TRACE(testing::Message() << "node " << p.first << " to node " << p.second);
    double optimum = -1;
    ASSERT_TRUE(router.Optimum(p.first, p.second, &optimum));
    const Searched got = Search(m, p.first, p.second);
    if (got.oneRecord) continue;
    ASSERT_EQ(optimum >= 0, got.found) << "error " << router.engine->GetError() << ", optimum " << optimum;
    if (!got.found) {
      ++none;
      continue;
    }
    ++routes;
    EXPECT_GE(got.metres, optimum);
    EXPECT_LE(got.metres, optimum + 2 * got.longest);
    exact += got.metres == optimum;
    if (got.metres > optimum + got.longest) {
      ++overOneRecord;
      std::printf("grid %lld -> %lld: %.0f m searched, %.0f m optimum: more than one record over\n",
                  (long long)p.first, (long long)p.second, got.metres, optimum);
    }
  }
  EXPECT_GT(routes, 40u);
  EXPECT_LE(overOneRecord * 20, routes);  // at most one pair in twenty
  std::printf("grid: %u routes (%u exact), %u pairs without one\n", routes, exact, none);
}

// Waypoints at Andorra junctions placed on one-way records that cannot be
// driven from the junction (a start where the record's traffic arrives, a
// destination where it leaves): the waypoint stands at the junction, so
// both searches leave (or arrive) by any record there. Every route stays
// within one record of the plain node-to-node optimum, as the routes from
// two-way records do, and starts and ends on the waypoints' records. A
// start at a dead end (a record ending at a node no other record reaches,
// which names the record itself) leaves along its record without turning
// back on it: the record is listed once.
TEST_F(OsmRouteTest, WaypointsAtJunctionsLeaveOneWayRecordsEveryWay) {
  const ExtractMap& a = ExtractMap::Get("andorra.osm.pbf");
  Open(a);
  const osmmap::OsmMap& m = *a.map;
  // the records ending at each node
  std::map<int64_t, std::vector<const osmmap::Record*>> at;
  for (const auto& r : m.records) {
    if (r.nodeA) at[r.nodeA].push_back(&r);
    if (r.nodeB && r.nodeB != r.nodeA) at[r.nodeB].push_back(&r);
  }
  // a one-way record at `node` that the drive cannot leave (start) or
  // reach (destination) the node by
  auto trap = [&](int64_t node, bool start) -> const osmmap::Record* {
    if (at[node].size() < 2) return nullptr;
    for (const osmmap::Record* r : at[node]) {
      const bool enteredAtNode = (r->oneWay == 1 && r->nodeA == node) || (r->oneWay == 2 && r->nodeB == node);
      const bool leftAtNode = (r->oneWay == 1 && r->nodeB == node) || (r->oneWay == 2 && r->nodeA == node);
      if (start ? enteredAtNode : leftAtNode) return r;
    }
    return nullptr;
  };
  std::vector<std::tuple<int64_t, int64_t, const osmmap::Record*, const osmmap::Record*>> legs;
  for (const auto& p : SeededPairs(m, 73, 4000)) {
    const osmmap::Record *s = trap(p.first, true), *d = trap(p.second, false);
    if ((s || d) && legs.size() < 60) legs.emplace_back(p.first, p.second, s, d);
  }
  ASSERT_GE(legs.size(), 40u);
  for (bool trellis : {false, true}) {
    uint32 routes = 0;
    for (const auto& [from, to, s, d] : legs) {
      SCOPED_TRACE(testing::Message() << (trellis ? "Trellis, " : "bidirectional, ") << "node " << from << " to node "
                                      << to);
      double optimum = -1;
      ASSERT_TRUE(router.Optimum(from, to, &optimum));
      const Searched got = router.Search(from, to, trellis, s, d);
      EXPECT_FALSE(got.broken);
      if (got.oneRecord || optimum < 0) continue;
      ASSERT_TRUE(got.found) << "error " << router.engine->GetError() ;
      ++routes;
      EXPECT_GE(got.metres, optimum);
      EXPECT_LE(got.metres, optimum + got.longest);
    }
    EXPECT_GT(routes, 30u);
  }
  // dead ends: a node of one record whose only join there is the record itself
  uint32 deadEnds = 0;
  const auto targets = SeededPairs(m, 74, 30);
  for (const auto& [node, records] : at) {
    if (records.size() != 1 || records[0]->oneWay || deadEnds >= 15) continue;
    const osmmap::Record* r = records[0];
    const int64_t far = r->nodeA == node ? r->nodeB : r->nodeA;
    if (!far || at[far].size() < 2) continue;
    const int64_t to = targets[deadEnds].second;
    for (bool trellis : {false, true}) {
      SCOPED_TRACE(testing::Message() << (trellis ? "Trellis, " : "bidirectional, ") << "dead end " << node
                                      << " to node " << to);
      const Searched got = router.Search(node, to, trellis, r);
      if (got.oneRecord) continue;
      ASSERT_TRUE(got.found);
      EXPECT_FALSE(got.broken);
      ASSERT_GE(got.records.size(), 2u);
      EXPECT_EQ(r, got.records[0]);
      EXPECT_NE(r, got.records[1]);
    }
    ++deadEnds;
  }
  EXPECT_EQ(15u, deadEnds);
}

// The Trellis leg search on the same streets written at format 364 (the
// first with it; explicit km/h speed bytes), shortest type: on the generated
// grid and on both extracts every pair the plain search connects is found
// and never shorter than the optimum; most are exact. Longer ones: the
// reader places a link at one point quantised to its tile (1/255 of the
// side), so the crow-fly estimate is no strict lower bound; a destination
// record the forward search settles first is counted whole (the search's
// own accounting); and the plain search ignores the extracts' turn
// restrictions (Monaco's largest excess, which the bidirectional search
// shares).
TEST_F(OsmRouteTest, TrellisRoutesOverRealStreetsAreNearTheOptimum) {
  osmmap::Options o;
  o.formatVersion = 364;
  const ExtractMap grid(osm_routes::GridNetwork(14, 0.0012, 0.2, 5), o), andorra("andorra.osm.pbf", o),
      monaco("monaco.osm.gz", o);
  const struct {
    const ExtractMap* map;
    const char* name;
    uint32_t seed;
  } maps[] = {{&grid, "grid", 11}, {&andorra, "andorra", 26}, {&monaco, "monaco", 8}};
  for (const auto& x : maps) {
    Open(*x.map);
    ASSERT_EQ(364, router.engine->GetMapReader()->GetFormatVersion());
    const osmmap::OsmMap& m = *x.map->map;
    uint32 routes = 0, exact = 0;
    double worst = 0;
    for (const auto& p : SeededPairs(m, x.seed, 40)) {
      SCOPED_TRACE(testing::Message() << x.name << " node " << p.first << " to node " << p.second);
      double optimum = -1;
      ASSERT_TRUE(router.Optimum(p.first, p.second, &optimum));
      const Searched got = Search(m, p.first, p.second, true);
      if (got.oneRecord) continue;
      ASSERT_EQ(optimum >= 0, got.found) << "error " << router.engine->GetError() << ", optimum " << optimum;
      if (!got.found) continue;
      ++routes;
      EXPECT_GE(got.metres, optimum);
      exact += got.metres == optimum;
      worst = std::max(worst, (got.metres - optimum) / std::max(optimum, 1.0));
    }
    EXPECT_GE(exact * 10, routes * 8) << x.name;
    std::printf("%s (Trellis): %u routes, %u exact, largest excess %.2f %%\n", x.name, routes, exact, 100 * worst);
    EXPECT_GT(routes, 20u) << x.name;
  }
}

// Alternatives over Andorra's streets at format 364 (fastest type): the
// leg search hands out the best route and up to two others; each is a
// drive from the start record to the destination record of its own, and
// differs from the best route.
TEST_F(OsmRouteTest, TrellisAlternativesOverRealStreetsAreOtherDrives) {
  osmmap::Options o;
  o.formatVersion = 364;
  const ExtractMap andorra("andorra.osm.pbf", o);
  Open(andorra);
  CRoutingEngine* e = router.engine;
  e->SetRouteType(0, 0);
  CRoutingEngine* alt[2] = {CRoutingEngine::Create(), CRoutingEngine::Create()};
  ASSERT_TRUE(e->AddAlternativeRoute(alt[0], 11));
  ASSERT_TRUE(e->AddAlternativeRoute(alt[1], 12));
  e->SetAlternativeCount(2);
  const auto records = [&](const CPathLinkArray& arr) {
    std::vector<const osmmap::Record*> out;
    for (uint32 i = arr.size(); i-- > 0;) out.push_back(router.map->Find(uint32(arr[i].m_nTileID), uint32(arr[i].m_nLinkOffset)));
    return out;
  };
  uint32 routes = 0, withAlternatives = 0;
  for (const auto& p : SeededPairs(*andorra.map, 31, 40)) {
    SCOPED_TRACE(testing::Message() << "node " << p.first << " to node " << p.second);
    const Searched best = Search(*andorra.map, p.first, p.second, true);
    if (best.oneRecord || !best.found) continue;
    ++routes;
    const uint32 found = e->AltRouteCount();
    ASSERT_LE(found, 2u);
    withAlternatives += found > 0;
    for (uint32 k = 0; k < found; ++k) {
      const std::vector<const osmmap::Record*> r = records(alt[k]->GetPathLinkArray());
      ASSERT_GE(r.size(), 2u);
      EXPECT_EQ(best.records.front(), r.front()) << "alternative " << k << " leaves from the start record";
      EXPECT_EQ(best.records.back(), r.back()) << "alternative " << k << " arrives on the destination record";
      EXPECT_NE(best.records, r) << "alternative " << k;
      for (size_t i = 0; i < r.size(); ++i) {
        ASSERT_NE(nullptr, r[i]);
        if (i > 0) {
          const bool joined = r[i]->nodeA == r[i - 1]->nodeA || r[i]->nodeA == r[i - 1]->nodeB ||
                              r[i]->nodeB == r[i - 1]->nodeA || r[i]->nodeB == r[i - 1]->nodeB;
          EXPECT_TRUE(joined) << "alternative " << k << " record " << i;
        }
      }
    }
  }
  std::printf("andorra (Trellis, fastest): %u routes, %u with alternatives\n", routes, withAlternatives);
  EXPECT_GT(routes, 20u);
  EXPECT_GT(withAlternatives, 0u);
  router.Close();
  for (CRoutingEngine* a : alt) CRoutingEngine::Destroy(a);
}

// Random road graphs written by the map writer, routed by both searches
// (shortest type) and checked against a plain Dijkstra written here over the
// writer's own records (their end points, lengths and one-way codes, not
// what the reader decodes): every route is a drive of the graph (joined
// records, none against its one-way code), none is shorter than the
// optimum, none is missing where the optimum exists, the bidirectional
// search stays within one record of it and the Trellis search is exact but
// where its table says why not.
namespace random_graphs {

using Point = std::pair<int32_t, int32_t>;

// n junctions at random places about `spacing` degrees apart (a jittered
// grid), each joined to its right and upper neighbour and, by chance, to
// the diagonal one; a share of the ways one-way in either direction.
osmroads::Network Planar(int n, double spacing, double oneWayShare, uint32_t seed) {
  osmroads::Network net = osm_routes::GridNetwork(n, spacing, oneWayShare, seed);
  std::mt19937 rng(seed * 7 + 1);
  std::uniform_real_distribution<double> share(0, 1);
  auto id = [n](int c, int r) { return int64_t(1000 + r * n + c); };
  int64_t wayId = int64_t(net.ways.size()) + 1;
  for (int r = 0; r + 1 < n; ++r)
    for (int c = 0; c + 1 < n; ++c) {
      if (share(rng) > 0.3) continue;
      osmroads::Way w;
      w.id = wayId++;
      w.nodes = {id(c, r), id(c + 1, r + 1)};
      w.highway = "residential";
      const double x = share(rng);
      w.oneWay = x < oneWayShare / 2 ? 1 : x < oneWayShare ? 2 : 0;
      net.ways.push_back(w);
      osm_routes::AddLinkOfWay(net, net.ways.size() - 1);
    }
  return net;
}

// The map-unit point of junction `node` (an end of a record touching it).
Point NodePoint(const osmmap::OsmMap& m, int64_t node) {
  for (const osmmap::Record& r : m.records) {
    if (r.nodeA == node) return r.points.front();
    if (r.nodeB == node) return r.points.back();
  }
  return Point(0, 0);
}

// The plain Dijkstra over the records: vertices are record end points,
// a record an edge of its length that its one-way code lets drive.
double Optimum(const osmmap::OsmMap& m, const Point& from, const Point& to) {
  std::map<Point, std::vector<std::pair<Point, double>>> out;
  for (const osmmap::Record& r : m.records) {
    const Point a = r.points.front(), b = r.points.back();
    if (r.oneWay != 2) out[a].push_back({b, double(r.length)});
    if (r.oneWay != 1) out[b].push_back({a, double(r.length)});
  }
  std::map<Point, double> best{{from, 0.0}};
  std::set<std::pair<double, Point>> queue{{0.0, from}};
  while (!queue.empty()) {
    const auto [d, p] = *queue.begin();
    queue.erase(queue.begin());
    if (p == to) return d;
    for (const auto& [q, w] : out[p]) {
      auto it = best.find(q);
      if (it != best.end() && it->second <= d + w) continue;
      if (it != best.end()) queue.erase({it->second, q});
      best[q] = d + w;
      queue.insert({d + w, q});
    }
  }
  return -1;
}

// Whether the records drive from `from` to `to`, each joined to the one
// before and none against its one-way code. The waypoints' records come
// first and last; one that is left (or reached) at the waypoint's own node
// is not driven.
bool IsDrive(std::vector<const osmmap::Record*> records, const Point& from, const Point& to) {
  auto touches = [](const osmmap::Record* r, const Point& p) { return r->points.front() == p || r->points.back() == p; };
  if (records.size() > 1 && touches(records[1], from)) records.erase(records.begin());
  if (records.size() > 1 && touches(records[records.size() - 2], to)) records.pop_back();
  Point at = from;
  for (const osmmap::Record* r : records) {
    const Point a = r->points.front(), b = r->points.back();
    if (at == a && r->oneWay != 2) at = b;
    else if (at == b && r->oneWay != 1) at = a;
    else return false;
  }
  return at == to;
}

}  // namespace random_graphs

TEST_F(OsmRouteTest, RandomGraphRoutesAgainstAPlainDijkstra) {
  using namespace random_graphs;
  const struct Case {
    const char* name;
    bool planar;
    int n;  // n x n junctions
    double oneWayShare;
    uint32_t seed;
    bool mixed;              // road classes motorway ... residential at random, else all residential
    uint16_t format;         // below 364 the bidirectional search only
    uint32_t trellisLonger;  // Trellis routes allowed over the optimum, and why
  } cases[] = {
      // The Trellis search stops once both queues' keys reach the meeting's
      // estimate widened by 20 % (distance mode: twice its 10 % detour), not
      // once the best total is proven; on grids, where the crow-fly estimate
      // falls short of the drive by up to 30 %, that stop can come before the
      // optimal meeting is settled: a few routes end within a record of it.
      {"grid 15x15, no one-ways", false, 15, 0.0, 31, false, 400, 3},  // stop rule
      {"grid 20x20, 20% one-way", false, 20, 0.2, 32, false, 400, 0},
      {"planar 25x25, 10% one-way", true, 25, 0.1, 33, false, 400, 2},  // stop rule
      {"grid 45x45, 30% one-way", false, 45, 0.3, 34, false, 400, 2},   // stop rule
      {"grid 20x20, mixed classes", false, 20, 0.1, 35, true, 400, 0},
      {"planar 30x30, mixed classes", true, 30, 0.1, 36, true, 400, 1},  // stop rule
      {"planar 25x25, 20% one-way, format 363", true, 25, 0.2, 37, false, 363, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    osmroads::Network net = c.planar ? Planar(c.n, 0.0012, c.oneWayShare, c.seed)
                                     : osm_routes::GridNetwork(c.n, 0.0012, c.oneWayShare, c.seed);
    if (c.mixed) {
      static const char* const kinds[] = {"motorway", "trunk", "primary", "secondary", "tertiary", "residential"};
      std::mt19937 rng(c.seed);
      for (osmroads::Way& w : net.ways) w.highway = kinds[rng() % 6];
    }
    osmmap::Options o;
    o.formatVersion = c.format;
    const ExtractMap map(std::move(net), o);
    Open(map);
    const osmmap::OsmMap& m = *map.map;
    uint32 routes = 0, none = 0, trellisExact = 0, trellisLonger = 0;
    for (const auto& p : SeededPairs(m, c.seed, 25)) {
      SCOPED_TRACE(testing::Message() << "node " << p.first << " to node " << p.second);
      const Point from = NodePoint(m, p.first), to = NodePoint(m, p.second);
      const double optimum = Optimum(m, from, to);
      for (bool trellis : {false, true}) {
        if (trellis && c.format < 364) continue;
        SCOPED_TRACE(trellis ? "Trellis" : "bidirectional");
        const Searched got = Search(m, p.first, p.second, trellis);
        if (got.oneRecord) break;
        ASSERT_EQ(optimum >= 0, got.found) << "error " << router.engine->GetError() << ", optimum " << optimum;
        if (!got.found) {
          none += !trellis;
          continue;
        }
        EXPECT_TRUE(IsDrive(got.records, from, to));
        EXPECT_GE(got.metres + 0.5, optimum);
        if (!trellis) {
          ++routes;
          EXPECT_LE(got.metres, optimum + got.longest + 0.5);
        } else if (got.metres <= optimum + 0.5) {
          ++trellisExact;
        } else {
          ++trellisLonger;
          EXPECT_LE(got.metres, optimum + got.longest + 0.5);
        }
      }
    }
    std::printf("%s: %u routes, %u pairs without one; Trellis %u exact, %u longer\n", c.name, routes, none,
                trellisExact, trellisLonger);
    EXPECT_GT(routes, 15u);
    EXPECT_LE(trellisLonger, c.trellisLonger);
  }
}

// The Trellis search's estimate from waypoints matched by the engine (their
// positions the junctions' map coordinates, their links found by matching):
// from either node of the start's link to the destination and from either
// node of the destination's link back to the start it is the crow-fly
// distance (so the waypoints and the links' nodes share one frame) and never
// more than the shortest drive (shortest type: metres).
TEST_F(OsmRouteTest, TheEstimateFromMatchedWaypointsNeverExceedsTheRemainingDrive) {
  using namespace random_graphs;
  osmroads::Network net = osm_routes::GridNetwork(20, 0.0012, 0.2, 41);
  osmmap::Options o;
  o.formatVersion = 400;
  const ExtractMap map(std::move(net), o);
  Open(map);
  const osmmap::OsmMap& m = *map.map;
  IRoadNetworkReader* reader = router.engine->GetMapReader();
  // crow-fly metres between two map-unit points (1e-5 degrees), locally flat
  auto crowFly = [](const Point& a, const Point& b) {
    const double lat = (a.second + b.second) / 2e5 * M_PI / 180;
    const double dx = (a.first - b.first) / 1e5 * 111195.0 * std::cos(lat), dy = (a.second - b.second) / 1e5 * 111195.0;
    return std::sqrt(dx * dx + dy * dy);
  };
  uint32 checked = 0;
  for (const auto& p : SeededPairs(m, 41, 25)) {
    SCOPED_TRACE(testing::Message() << "node " << p.first << " to node " << p.second);
    const Point from = NodePoint(m, p.first), to = NodePoint(m, p.second);
    TWayPoint s, t;
    s.SetPosition(vec2i(from.first, from.second));
    t.SetPosition(vec2i(to.first, to.second));
    ASSERT_TRUE(router.engine->SetWaypointData(&s, false, true, true, false, false));
    ASSERT_TRUE(router.engine->SetWaypointData(&t, false, true, true, false, false));
    CRutCostEstimator estimate;
    ASSERT_TRUE(estimate.Init(reader, nullptr, s, t, true));
    for (int32 d : {1, 0}) {  // forward: from the start's link to t; backward: from the destination's link to s
      const TWayPoint& w = d == 1 ? s : t;
      const osmmap::Record* r = m.Find(uint32(w.m_nLinkTileId), uint32(w.m_nLinkId));
      ASSERT_NE(nullptr, r);
      TLinkRoutingData link;
      ASSERT_TRUE(reader->ReadLinkRouteData(&link, osmmap::RecordId(r->tile, r->offset), nullptr));
      for (bool atEnd : {false, true}) {
        const vec2i at = atEnd ? link.ptLastNode : link.ptFirstNode;  // map units
        const Point node = crowFly(r->points.front(), Point(at.x, at.y)) < crowFly(r->points.back(), Point(at.x, at.y))
                               ? r->points.front()
                               : r->points.back();
        const double drive = d == 1 ? Optimum(m, node, to) : Optimum(m, from, node);
        if (drive < 0) continue;
        const double e = estimate.EstimateLink(d, link, 0, atEnd);
        const double straight = crowFly(Point(at.x, at.y), d == 1 ? to : from);
        EXPECT_LE(e, drive + 0.5) << (d ? "forward" : "backward") << (atEnd ? ", last node" : ", first node");
        EXPECT_NEAR(straight, e, 1 + 0.01 * straight);
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 60u);
}

// A motorway and a residential street side by side between two junctions:
// the street is the shorter drive, the motorway (out and back in over its
// ramps) the faster one. Where the records carry km/h bytes (format 364
// on) both searches cost them by these: the fastest route takes the
// motorway, the shortest the street. At 363 a record carries no speed (its
// speed class is 0 but for ferries): every street costs the same, and only
// the bidirectional search's shortest route is checked there.
TEST_F(OsmRouteTest, FastestTakesTheMotorwayShortestTheStreet) {
  osmroads::Network net;
  // A (west) to B (east) 3 km apart; the motorway runs 600 m north of them.
  const std::map<int64_t, std::pair<double, double>> nodes = {
      {1, {1.500, 42.500}}, {2, {1.5123, 42.500}}, {3, {1.5246, 42.500}}, {4, {1.5369, 42.500}},
      {11, {1.5005, 42.5054}}, {12, {1.5364, 42.5054}}};
  for (const auto& n : nodes) net.lonLat[n.first] = n.second;
  auto way = [&](std::vector<int64_t> ids, const char* highway) {
    osmroads::Way w;
    w.id = int64_t(net.ways.size()) + 1;
    w.nodes = ids;
    w.highway = highway;
    net.ways.push_back(w);
    osm_routes::AddLinkOfWay(net, net.ways.size() - 1);
  };
  way({1, 2}, "residential");
  way({2, 3}, "residential");
  way({3, 4}, "residential");
  way({1, 11}, "motorway_link");
  way({11, 12}, "motorway");
  way({12, 4}, "motorway_link");
  for (uint16_t format : {uint16_t(363), uint16_t(400)}) {
    osmmap::Options o;
    o.formatVersion = format;
    const ExtractMap map(net, o);
    Open(map);
    const osmmap::OsmMap& m = *map.map;
    for (bool trellis : {false, true}) {
      if (trellis && format < 364) continue;
      SCOPED_TRACE(testing::Message() << "format " << format << (trellis ? ", Trellis" : ", bidirectional"));
      for (uint32 type : {0u, 1u}) {
        if (format < 364 && type == 0) continue;
        router.engine->SetRouteType(type, 0);
        const Searched got = Search(m, 1, 4, trellis);
        ASSERT_TRUE(got.found) << "error " << router.engine->GetError();
        bool motorway = false;
        // (a waypoint may sit on a ramp, driven 0 m: the carriageway counts)
        for (const osmmap::Record* r : got.records) motorway |= r->roadClass == 0 && r->length > 1000;
        EXPECT_EQ(type == 0, motorway) << (type == 0 ? "fastest" : "shortest") << ", " << got.metres << " m";
      }
    }
  }
}

// The fastest routes of the bidirectional search across Andorra (the
// benchmark's 200 seeded pairs) against two plain searches. At the search's
// own prices (the same speeds, the same turn costs in driving order): never
// cheaper than the search (it is the optimum) and every route within 0.5 %
// (a destination side that priced each turn as the mirror of the manoeuvre
// driven, joining a main road where the car leaves it, left three routes 4 %
// over). At the records' km/h speeds alone: the median within 1 % of its
// time, nineteen in twenty within 6 % and every one within 15 % (the turn
// costs, 2 to 20 s a junction, are unknown to it, so the search takes longer
// roads with cheaper turns; costed by one speed for every road, the median
// was 2 % over).
TEST_F(OsmRouteTest, FastestRoutesFollowTheRoadsSpeeds) {
  const ExtractMap& a = ExtractMap::Get("andorra.osm.pbf");
  Open(a);
  const osmmap::OsmMap& m = *a.map;
  router.engine->SetRouteType(0, 0);
  std::vector<double> ratios, pricedRatios;
  for (const auto& p : SeededPairs(m, 100, 200)) {
    SCOPED_TRACE(testing::Message() << "node " << p.first << " to node " << p.second);
    double quickest = -1;
    ASSERT_TRUE(osmmap::Cheapest(m, *router.engine->GetMapReader(), p.first, p.second, true, &quickest));
    const Searched got = Search(m, p.first, p.second);
    if (got.oneRecord || !got.found || quickest <= 0) continue;
    EXPECT_LE(got.seconds, quickest * 1.15) << got.metres << " m";
    ratios.push_back(got.seconds / quickest);
    double priced = -1;
    ASSERT_TRUE(router.Quickest(p.first, p.second, &priced));
    ASSERT_GT(priced, 0);
    EXPECT_GE(got.units, priced * 0.9999) << "the reference at the search's prices is no optimum";
    EXPECT_LE(got.units, priced * 1.005) << got.metres << " m";
    pricedRatios.push_back(got.units / priced);
  }
  ASSERT_GT(ratios.size(), 180u);
  auto report = [](const char* what, std::vector<double> r) {
    std::sort(r.begin(), r.end());
    uint32 within2 = 0, over = 0;
    for (double x : r) within2 += x <= 1.02, over += x > 1.0001;
    std::printf("andorra fastest %s: %zu routes, %u within 2 %%, %u over, median %.4f, p95 %.4f, largest %.4f\n", what,
                r.size(), within2, over, r[r.size() / 2], r[r.size() * 95 / 100], r.back());
    return std::make_pair(r[r.size() / 2], r[r.size() * 95 / 100]);
  };
  const auto [median, p95] = report("against km/h alone", ratios);
  EXPECT_LE(median, 1.01);
  EXPECT_LE(p95, 1.06);
  report("against the search's prices", pricedRatios);
}

// Ways closed to cars (access=private or no, motor_vehicle=no) carry no car
// bit, and neither search drives them: on a pair across Andorra la Vella
// once driven through way 6182054 (motor_vehicle=no) and on seeded pairs
// (two of which enter closed ways when every record is open), no route
// enters a closed record but at its waypoints.
TEST_F(OsmRouteTest, RoutesKeepOffWaysClosedToCars) {
  const ExtractMap& a = ExtractMap::Get("andorra.osm.pbf");
  Open(a);
  const osmmap::OsmMap& m = *a.map;
  uint32 closed = 0;
  for (const auto& r : m.records) closed += (r.attributes & osmmap::kAttrCar) == 0;
  EXPECT_GT(closed, 0u);
  auto pairs = SeededPairs(m, 31, 20,
                           {{osmmap::NearestJunction(m, a.net, 1.53142, 42.50822),
                             osmmap::NearestJunction(m, a.net, 1.59338, 42.56586)}});
  for (bool trellis : {false, true})
    for (size_t k = 0; k < pairs.size(); ++k) {
      SCOPED_TRACE(testing::Message() << (trellis ? "Trellis " : "bidirectional ") << pairs[k].first << " to "
                                      << pairs[k].second);
      const Searched got = Search(m, pairs[k].first, pairs[k].second, trellis);
      if (k == 0) {
        ASSERT_TRUE(got.found);
      }
      for (size_t i = 1; i + 1 < got.records.size(); ++i) {
        const osmroads::Way& way = a.net.ways[a.net.links[got.records[i]->link].way];
        EXPECT_TRUE(got.records[i]->attributes & osmmap::kAttrCar) << "way " << way.id;
        if (k == 0) {
          EXPECT_NE(6182054, way.id);
        }
      }
    }
}

// A crossing C of four arms (S, W, N, E, 100 m each) whose outer ends a
// ring of longer roads joins: no_left_turn from S onto W and
// only_straight_on from W onto E. Both searches drive S to W and W to N
// round the ring, not through the banned (and shorter) turns at C, and the
// allowed turns through C.
TEST_F(OsmRouteTest, TurnRestrictionsAreObeyed) {
  const std::string path = std::string(testing::TempDir()) + "osm_restrictions.osm";
  {
    std::ofstream f(path);
    f << R"(<?xml version="1.0" encoding="UTF-8"?>
<osm version="0.6" generator="hand">
 <node id="1" lat="42.5080" lon="1.5340"/>
 <node id="2" lat="42.5071" lon="1.5340"/>
 <node id="3" lat="42.5080" lon="1.5328"/>
 <node id="4" lat="42.5089" lon="1.5340"/>
 <node id="5" lat="42.5080" lon="1.5352"/>
 <node id="6" lat="42.50665" lon="1.53217"/>
 <node id="7" lat="42.50935" lon="1.53217"/>
 <node id="8" lat="42.50935" lon="1.53583"/>
 <node id="9" lat="42.50665" lon="1.53583"/>
 <way id="10"><nd ref="2"/><nd ref="1"/><tag k="highway" v="residential"/></way>
 <way id="11"><nd ref="3"/><nd ref="1"/><tag k="highway" v="residential"/></way>
 <way id="12"><nd ref="4"/><nd ref="1"/><tag k="highway" v="residential"/></way>
 <way id="13"><nd ref="5"/><nd ref="1"/><tag k="highway" v="residential"/></way>
 <way id="20"><nd ref="2"/><nd ref="6"/><nd ref="3"/><tag k="highway" v="residential"/></way>
 <way id="21"><nd ref="3"/><nd ref="7"/><nd ref="4"/><tag k="highway" v="residential"/></way>
 <way id="22"><nd ref="4"/><nd ref="8"/><nd ref="5"/><tag k="highway" v="residential"/></way>
 <way id="23"><nd ref="5"/><nd ref="9"/><nd ref="2"/><tag k="highway" v="residential"/></way>
 <relation id="30"><member type="way" ref="10" role="from"/><member type="node" ref="1" role="via"/>
  <member type="way" ref="11" role="to"/><tag k="type" v="restriction"/><tag k="restriction" v="no_left_turn"/></relation>
 <relation id="31"><member type="way" ref="11" role="from"/><member type="node" ref="1" role="via"/>
  <member type="way" ref="13" role="to"/><tag k="type" v="restriction"/><tag k="restriction" v="only_straight_on"/></relation>
</osm>
)";
  }
  const ExtractMap town(osmroads::Read(path));
  EXPECT_TRUE(town.map->droppedRestrictions.empty());
  ExpectWaysDriven(town, {
                             {2, 3, {10, 20, 11}},  // S to W: not left at C (200 m) but the ring (316 m)
                             {3, 4, {11, 21, 12}},  // W to N: not left at C but the ring
                             {3, 5, {11, 13}},      // W to E: straight on through C
                             {2, 4, {10, 12}},      // S to N: straight on through C
                             {4, 3, {12, 11}},      // N to W: right at C
                         });
}

// A via-way restriction (from S-P, via P-Q, to Q-E: no right turn at Q
// after coming up from S) on a square whose other way round, P-R-E, is
// longer; E-X goes on east. Both searches drive S to X the long way, but W
// to X (onto the via way from the west) through Q: only the whole
// manoeuvre is banned.
TEST_F(OsmRouteTest, AViaWayRestrictionBansOnlyTheWholeManoeuvre) {
  const std::string path = std::string(testing::TempDir()) + "osm_via_way.osm";
  std::ofstream(path) << R"(<?xml version="1.0" encoding="UTF-8"?>
<osm version="0.6" generator="hand">
 <node id="1" lat="42.5071" lon="1.5340"/>
 <node id="2" lat="42.5080" lon="1.5340"/>
 <node id="3" lat="42.5089" lon="1.5340"/>
 <node id="4" lat="42.5089" lon="1.5352"/>
 <node id="5" lat="42.5080" lon="1.5356"/>
 <node id="6" lat="42.5080" lon="1.5328"/>
 <node id="7" lat="42.5089" lon="1.5364"/>
 <way id="10"><nd ref="1"/><nd ref="2"/><tag k="highway" v="residential"/></way>
 <way id="11"><nd ref="2"/><nd ref="3"/><tag k="highway" v="residential"/></way>
 <way id="12"><nd ref="3"/><nd ref="4"/><tag k="highway" v="residential"/></way>
 <way id="13"><nd ref="2"/><nd ref="5"/><tag k="highway" v="residential"/></way>
 <way id="14"><nd ref="5"/><nd ref="4"/><tag k="highway" v="residential"/></way>
 <way id="15"><nd ref="6"/><nd ref="2"/><tag k="highway" v="residential"/></way>
 <way id="16"><nd ref="4"/><nd ref="7"/><tag k="highway" v="residential"/></way>
 <relation id="30"><member type="way" ref="10" role="from"/><member type="way" ref="11" role="via"/>
  <member type="way" ref="12" role="to"/><tag k="type" v="restriction"/><tag k="restriction" v="no_right_turn"/></relation>
</osm>
)";
  const ExtractMap town(osmroads::Read(path));
  EXPECT_TRUE(town.map->droppedRestrictions.empty());
  ExpectWaysDriven(town, {
                             {1, 7, {10, 13, 14, 16}},  // S to X past E: not through Q (396 m) but round R (434 m)
                             {6, 7, {15, 11, 12, 16}},  // W to X: through Q
                             {1, 3, {10, 11}},          // S to Q: along the via way
                         });
}

// Both ends of a via way P-Q bar their cheapest ways across it: from the
// south street (S-P) it may not go on at Q at all, and from the west
// street (W-P) not north. The one legal drive from the start south of S to
// the end north of D comes in from the west and leaves east (W-P-Q-E-D).
// The search from the start labels P-Q through the south street and the
// search from the end labels it through the north street: each finds the
// via way again by the legal way only after it is settled, and the route
// exists only because those labels are copied onto the later way in.
TEST_F(OsmRouteTest, AViaWayBarredFromItsCheapestWaysInIsCrossedTheLegalWay) {
  const std::string path = std::string(testing::TempDir()) + "osm_via_way_both_ends.osm";
  std::ofstream(path) << R"(<?xml version="1.0" encoding="UTF-8"?>
<osm version="0.6" generator="hand">
 <node id="1" lat="42.5071" lon="1.5340"/>
 <node id="2" lat="42.5080" lon="1.5340"/>
 <node id="3" lat="42.5089" lon="1.5340"/>
 <node id="4" lat="42.5089" lon="1.5352"/>
 <node id="6" lat="42.5080" lon="1.5328"/>
 <node id="7" lat="42.5098" lon="1.5346"/>
 <node id="8" lat="42.5098" lon="1.5340"/>
 <node id="9" lat="42.5062" lon="1.5340"/>
 <node id="10" lat="42.5107" lon="1.5346"/>
 <way id="9"><nd ref="9"/><nd ref="1"/><tag k="highway" v="residential"/></way>
 <way id="10"><nd ref="1"/><nd ref="2"/><tag k="highway" v="residential"/></way>
 <way id="11"><nd ref="2"/><nd ref="3"/><tag k="highway" v="residential"/></way>
 <way id="12"><nd ref="3"/><nd ref="4"/><tag k="highway" v="residential"/></way>
 <way id="15"><nd ref="6"/><nd ref="2"/><tag k="highway" v="residential"/></way>
 <way id="16"><nd ref="4"/><nd ref="7"/><tag k="highway" v="residential"/></way>
 <way id="17"><nd ref="3"/><nd ref="8"/><tag k="highway" v="residential"/></way>
 <way id="18"><nd ref="1"/><nd ref="6"/><tag k="highway" v="residential"/></way>
 <way id="19"><nd ref="8"/><nd ref="7"/><tag k="highway" v="residential"/></way>
 <way id="20"><nd ref="7"/><nd ref="10"/><tag k="highway" v="residential"/></way>
 <relation id="30"><member type="way" ref="10" role="from"/><member type="way" ref="11" role="via"/>
  <member type="way" ref="12" role="to"/><tag k="type" v="restriction"/><tag k="restriction" v="no_right_turn"/></relation>
 <relation id="31"><member type="way" ref="10" role="from"/><member type="way" ref="11" role="via"/>
  <member type="way" ref="17" role="to"/><tag k="type" v="restriction"/><tag k="restriction" v="no_straight_on"/></relation>
 <relation id="32"><member type="way" ref="15" role="from"/><member type="way" ref="11" role="via"/>
  <member type="way" ref="17" role="to"/><tag k="type" v="restriction"/><tag k="restriction" v="no_left_turn"/></relation>
</osm>
)";
  const ExtractMap town(osmroads::Read(path));
  EXPECT_TRUE(town.map->droppedRestrictions.empty());
  auto wayOf = [&](const osmmap::Record* r) { return town.net.ways[town.net.links[r->link].way].id; };
  Open(town);
  const Searched got = Search(*town.map, 9, 10, true);
  ASSERT_TRUE(got.found) << router.engine->GetError();
  std::vector<int64_t> ways;
  for (const osmmap::Record* r : got.records)
    if (ways.empty() || ways.back() != wayOf(r)) ways.push_back(wayOf(r));
  EXPECT_EQ((std::vector<int64_t>{9, 18, 15, 11, 12, 16, 20}), ways);
}

// The test town's avenue before Church Road, written from turn markings: a
// 3-lane approach from the west (straight on, straight on, straight on and
// bearing right) meets Church Road at a crossing. The map carries the
// approach's lane patterns and, on the avenue beyond and on Church Road
// southwards, the lanes that lead there (all three; the third, whose arrow
// bears right, the only one on the right). The route from the west into
// Church Road southwards turns right with the lanes the route dump draws
// as |ST|ST|ST-<SR>|, and the public lane objects made from them hold
// three lanes with the third's bear-right arrow highlighted. Straight on
// along the avenue is no manoeuvre and gives no lanes; nor does the route
// from the south into the avenue westwards (against the marked direction).
TEST_F(OsmRouteTest, TheAvenuesLanesComeFromTheWrittenMap) {
  const std::string path = std::string(testing::TempDir()) + "osm_avenue_lanes.osm";
  std::ofstream(path) << R"(<?xml version="1.0" encoding="UTF-8"?>
<osm version="0.6" generator="hand">
 <node id="1" lat="42.5080" lon="1.5300"/>
 <node id="2" lat="42.5080" lon="1.5320"/>
 <node id="3" lat="42.5080" lon="1.5340"/>
 <node id="4" lat="42.5068" lon="1.5320"/>
 <node id="5" lat="42.5092" lon="1.5320"/>
 <way id="10"><nd ref="1"/><nd ref="2"/><tag k="highway" v="secondary"/><tag k="name" v="The Avenue"/>
  <tag k="turn:lanes" v="through|through|through;slight_right"/></way>
 <way id="11"><nd ref="2"/><nd ref="3"/><tag k="highway" v="secondary"/><tag k="name" v="The Avenue"/></way>
 <way id="12"><nd ref="2"/><nd ref="4"/><tag k="highway" v="residential"/><tag k="name" v="Church Road"/></way>
 <way id="13"><nd ref="2"/><nd ref="5"/><tag k="highway" v="residential"/><tag k="name" v="Church Road"/></way>
</osm>
)";
  const ExtractMap town(osmroads::Read(path));
  Open(town);
  CRoutingEngine* e = router.engine;
  const struct {
    int64_t from, to;
    std::vector<std::string> lanes;  // the lane pictures of the route's segments, in order
  } cases[] = {
      {1, 4, {"|ST|ST|ST-<SR>|"}},      // right into Church Road: only the third lane
      {1, 3, {}},                       // straight on: no manoeuvre
      {4, 1, {}},                       // into the avenue against its marked direction
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
    ASSERT_TRUE(RouteSegments(c.from, c.to));
    CPathSegmentArray& segs = e->GetPathSegmentArray();
    std::vector<std::string> pictures;
    const CLaneDetailsRecord* first = nullptr;
    for (uint32 s = 0; s < segs.size(); ++s)
      for (const CLaneDetailsRecord& r : segs[s].m_arrLaneDetails) {
        pictures.push_back(routing_test::LanePicture(r));
        if (!first) first = &r;
      }
    EXPECT_EQ(c.lanes, pictures);
    if (c.to != 4 || !first) continue;
    CLaneDetails details;
    details.SetFromRecord(*first);
    ASSERT_EQ(3, details.GetLanes().Count());
    for (int lane = 0; lane < 3; ++lane) {
      SCOPED_TRACE(lane);
      const tq7Api::IList<tq7Api::ILaneDirection>& arrows =
          static_cast<const CLaneItem*>(details.GetLanes().GetAt(lane))->GetDirections();
      ASSERT_EQ(lane == 2 ? 2 : 1, arrows.Count());
      EXPECT_EQ(0, arrows.GetAt(0)->GetDirection());  // straight on
      EXPECT_FALSE(arrows.GetAt(0)->IsHighlighted());
      if (lane == 2) {
        EXPECT_EQ(1, arrows.GetAt(1)->GetDirection());  // bearing right
        EXPECT_TRUE(arrows.GetAt(1)->IsHighlighted());
      }
    }
  }
}

// A signpost (destination and destination:ref of the side road) on the
// main road before the turn: its route number is marked as the road's own
// ("1") only when the road it stands on carries no route number of that
// kind, otherwise "0", after the sign's texts.
TEST_F(OsmRouteTest, ASignpostsRouteNumberIsMarkedAgainstTheRoadItStandsOn) {
  const struct {
    const char* ref;  // of the road the sign stands on
    char16_t flag;
  } cases[] = {{"", u'1'}, {"CG-2", u'0'}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ref);
    const std::string path = std::string(testing::TempDir()) + "osm_signpost.osm";
    std::string refTag = *c.ref ? std::string("<tag k=\"ref\" v=\"") + c.ref + "\"/>" : std::string();
    std::ofstream(path) << R"(<?xml version="1.0" encoding="UTF-8"?>
<osm version="0.6" generator="hand">
 <node id="1" lat="42.5080" lon="1.5300"/>
 <node id="2" lat="42.5080" lon="1.5320"/>
 <node id="3" lat="42.5080" lon="1.5340"/>
 <node id="4" lat="42.5068" lon="1.5320"/>
 <way id="10"><nd ref="1"/><nd ref="2"/><tag k="highway" v="secondary"/><tag k="name" v="The Avenue"/>)"
                        << refTag << R"(</way>
 <way id="11"><nd ref="2"/><nd ref="3"/><tag k="highway" v="secondary"/><tag k="name" v="The Avenue"/></way>
 <way id="12"><nd ref="2"/><nd ref="4"/><tag k="highway" v="secondary"/><tag k="name" v="Church Road"/>
  <tag k="destination" v="Encamp"/><tag k="destination:ref" v="CG-3"/></way>
</osm>
)";
    const ExtractMap town(osmroads::Read(path));
    Open(town);
    ASSERT_TRUE(RouteSegments(1, 4));
    CPathSegmentArray& segs = router.engine->GetPathSegmentArray();
    std::u16string sign;
    for (uint32 k = 0; k < segs.size(); ++k)
      if (!segs[k].m_wszSign.IsEmpty()) sign = segs[k].m_wszSign.GetString();
    ASSERT_FALSE(sign.empty()) << "the turn into Church Road carries the signpost";
    ASSERT_NE(std::u16string::npos, sign.find(u"Encamp"));
    const std::u16string marks{u'\u0007', u'\uFFFE', c.flag};
    EXPECT_EQ(marks, sign.substr(sign.size() - 3));
    router.Close();
  }
}

// A street's spoken text begins with the language tag its name's voice read
// puts behind the name: the tag the guidance speaks the name in, then the
// stored name up to its first road number.
TEST_F(OsmRouteTest, TheSpokenStreetNameCarriesTheLanguageTagOfItsName) {
  const std::string path = std::string(testing::TempDir()) + "osm_spoken_names.osm";
  std::ofstream(path) << R"(<?xml version="1.0" encoding="UTF-8"?>
<osm version="0.6" generator="hand">
 <node id="1" lat="42.5080" lon="1.5300"/>
 <node id="2" lat="42.5080" lon="1.5320"/>
 <node id="3" lat="42.5080" lon="1.5340"/>
 <node id="4" lat="42.5068" lon="1.5320"/>
 <way id="10"><nd ref="1"/><nd ref="2"/><tag k="highway" v="secondary"/><tag k="name" v="Avinguda de les Escoles"/></way>
 <way id="11"><nd ref="2"/><nd ref="3"/><tag k="highway" v="secondary"/><tag k="name" v="Avinguda de les Escoles"/></way>
 <way id="12"><nd ref="2"/><nd ref="4"/><tag k="highway" v="secondary"/><tag k="name" v="Carrer de la Unio"/>
  <tag k="ref" v="CS-101"/></way>
</osm>
)";
  const ExtractMap town(osmroads::Read(path));
  Open(town);
  ASSERT_TRUE(RouteSegments(1, 4));
  CPathSegmentArray& segs = router.engine->GetPathSegmentArray();
  std::map<std::u16string, std::u16string> spoken;  // road -> its spoken text
  for (uint32 k = 0; k < segs.size(); ++k)
    if (!segs[k].m_wszRoad.IsEmpty()) spoken[segs[k].m_wszRoad.GetString()] = segs[k].m_wszRoadVoice.GetString();
  const std::u16string tag = u"S[eng-USA-Latn]";
  ASSERT_EQ(1u, spoken.count(u"Avinguda de les Escoles"));
  EXPECT_EQ(tag + u"0Avinguda de les Escoles", spoken[u"Avinguda de les Escoles"]);
  ASSERT_EQ(1u, spoken.count(u"Carrer de la Unio"));
  // the road number follows, marked 'R' in the same language
  EXPECT_EQ(tag + u"0Carrer de la Unio\tR[eng-USA-Latn]CS-101", spoken[u"Carrer de la Unio"]);
}

// The side road's destination is a signpost on the avenue before the turn:
// the lane answers of the side road's link find it on the route (and the
// side road's two marked lanes make it a sign over several lanes); the
// avenue straight on beyond the junction is pointed to by no signpost.
TEST_F(OsmRouteTest, TheLaneAnswersFindTheSignpostThatPointsToTheTurn) {
  const std::string path = std::string(testing::TempDir()) + "osm_signpost_lanes.osm";
  std::ofstream(path) << R"(<?xml version="1.0" encoding="UTF-8"?>
<osm version="0.6" generator="hand">
 <node id="1" lat="42.5080" lon="1.5300"/>
 <node id="2" lat="42.5080" lon="1.5320"/>
 <node id="3" lat="42.5080" lon="1.5340"/>
 <node id="4" lat="42.5068" lon="1.5320"/>
 <way id="10"><nd ref="1"/><nd ref="2"/><tag k="highway" v="secondary"/><tag k="name" v="The Avenue"/></way>
 <way id="11"><nd ref="2"/><nd ref="3"/><tag k="highway" v="secondary"/><tag k="name" v="The Avenue"/></way>
 <way id="12"><nd ref="2"/><nd ref="4"/><tag k="highway" v="secondary"/><tag k="name" v="Church Road"/>
  <tag k="destination" v="Encamp"/><tag k="turn:lanes" v="through|through"/></way>
</osm>
)";
  const ExtractMap town(osmroads::Read(path));
  Open(town);
  CRoutingEngine* e = router.engine;
  auto wayOf = [&](const TLinkPathData& l) {
    const osmmap::Record* r = town.map->Find(uint32(l.m_nTileID), uint32(l.m_nLinkOffset));
    return r ? town.net.ways[town.net.links[r->link].way].id : -1;
  };
  const struct {
    int64_t to, way;  // the destination node and the way whose link is asked
    bool onRoute;
  } cases[] = {{4, 12, true}, {3, 11, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    ASSERT_TRUE(RouteSegments(1, c.to));
    const CPathLinkArray& links = e->GetPathLinkArray();
    int32 at = -1;
    for (uint32 i = 0; i < links.size(); ++i)
      if (wayOf(links[i]) == c.way) at = int32(i);
    ASSERT_GE(at, 0);
    ASSERT_LT(at + 1, int32(links.size())) << "the avenue is driven before it";
    bool lead = false, longStretch = false, typed = false, onRoute = false, multiLane = false;
    TLinkAllData work;
    ASSERT_TRUE(e->ProcessLinkLaneInstruction(lead, longStretch, typed, onRoute, multiLane, links, at, &work, 0));
    EXPECT_EQ(c.onRoute, onRoute);
    EXPECT_EQ(c.onRoute, multiLane);
  }
}

// A roundabout written from OSM (junction=roundabout, counter-clockwise)
// with arms to the west, south, east and north. Driving in from the west
// and out to the east announces the roundabout at its entry with the
// second exit (the south arm is passed); no segment on the ring speaks.
// A route starting on the ring itself announces no entry: it leaves by a
// roundabout exit instruction, never by a turn back.
TEST_F(OsmRouteTest, RoundaboutsAreAnnouncedWithTheirExit) {
  const std::string path = std::string(testing::TempDir()) + "osm_roundabout.osm";
  std::ofstream(path) << R"(<?xml version="1.0" encoding="UTF-8"?>
<osm version="0.6" generator="hand">
 <node id="1" lat="42.5080" lon="1.5294"/>
 <node id="2" lat="42.5076" lon="1.5300"/>
 <node id="3" lat="42.5080" lon="1.5306"/>
 <node id="4" lat="42.5084" lon="1.5300"/>
 <node id="11" lat="42.5080" lon="1.5270"/>
 <node id="12" lat="42.5056" lon="1.5300"/>
 <node id="13" lat="42.5080" lon="1.5330"/>
 <node id="14" lat="42.5104" lon="1.5300"/>
 <way id="20"><nd ref="1"/><nd ref="2"/><nd ref="3"/><nd ref="4"/><nd ref="1"/><tag k="highway" v="secondary"/>
  <tag k="junction" v="roundabout"/></way>
 <way id="21"><nd ref="11"/><nd ref="1"/><tag k="highway" v="secondary"/><tag k="name" v="West Road"/></way>
 <way id="22"><nd ref="12"/><nd ref="2"/><tag k="highway" v="secondary"/><tag k="name" v="South Road"/></way>
 <way id="23"><nd ref="3"/><nd ref="13"/><tag k="highway" v="secondary"/><tag k="name" v="East Road"/></way>
 <way id="24"><nd ref="14"/><nd ref="4"/><tag k="highway" v="secondary"/><tag k="name" v="North Road"/></way>
</osm>
)";
  const ExtractMap town(osmroads::Read(path));
  Open(town);
  CRoutingEngine* e = router.engine;
  const osmmap::Record* ring = nullptr;  // the ring record from the south arm's node
  for (const auto& r : town.map->records)
    if (r.nodeA == 2 && r.nodeB == 3) ring = &r;
  ASSERT_NE(nullptr, ring);
  const struct {
    int64_t from, to;
    const osmmap::Record* on;
    std::vector<uint32> kinds;  // the segments' kinds: start, enter, leave the roundabout, arrive
    int32 exit;                 // the entry segment's exit number
  } cases[] = {{11, 13, nullptr, {21, 40, 30, 22}, 2}, {2, 13, ring, {21, 30, 22}, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
    ASSERT_TRUE(RouteSegments(c.from, c.to, c.on));
    CPathSegmentArray& segs = e->GetPathSegmentArray();
    std::vector<uint32> kinds;
    for (uint32 k = 0; k < segs.size(); ++k) kinds.push_back(segs[k].m_nTurnID);
    EXPECT_EQ(c.kinds, kinds);
    if (c.exit > 0) {
      ASSERT_GT(segs.size(), 1u);
      EXPECT_EQ(c.exit, segs[1].m_nRAExitNumber);
    }
  }
}

// Routes over Andorra with turn markings on its major roads (the extract
// has none of its own, osmmap::MarkMajorRoads): from the start of each of
// the first marked approaches with lane connections into the far end of a
// record its lanes lead into. Every lane record of the routes' segments has
// the lanes of the approach it was read from, each with the arrows of its
// part of the approach's turn:lanes value, and the route takes an arrow of
// at least one lane.
TEST_F(OsmRouteTest, LanesOnAndorraRoutesAreTheirApproachesTurnMarkings) {
  osmroads::Network net = osmroads::Read(std::string(WAYLINE_OSM_DATA) + "/andorra.osm.pbf");
  ASSERT_GT(osmmap::MarkMajorRoads(net), 0u);
  const ExtractMap a(std::move(net));
  const osmmap::OsmMap& m = *a.map;
  Open(a);
  CRoutingEngine* e = router.engine;
  IRoadNetworkReader* reader = e->GetMapReader();
  auto arrowsOf = [](const std::string& value) {
    std::vector<uint16> out;
    size_t from = 0;
    while (from <= value.size()) {
      size_t end = value.find('|', from);
      if (end == std::string::npos) end = value.size();
      out.push_back(osmmap::LaneArrowsOf(value.substr(from, end - from)));
      from = end + 1;
    }
    return out;
  };
  uint32 routes = 0, records = 0;
  for (const auto& r : m.records) {
    if (routes >= 40) break;
    TLinkAllData d;
    uint32 size = 0;
    ASSERT_EQ(0, reader->ReadLinkDraw(nullptr, r.offset, &d, nullptr, size, kRLT_LANES_SIGNS, r.tile));
    if (d.arrLaneCons.empty()) continue;
    const TLaneConnection c = d.arrLaneCons[0];
    const osmmap::Record* from = m.Find(c.nTileId, c.nLinkOffset);
    ASSERT_NE(nullptr, from);
    const int64_t start = c.nFlags ? from->nodeB : from->nodeA;
    const int64_t shared = c.nFlags ? from->nodeA : from->nodeB;
    const int64_t end = r.nodeA == shared ? r.nodeB : r.nodeA;
    if (!start || !end || start == end) continue;
    SCOPED_TRACE(testing::Message() << "node " << start << " to node " << end);
    TWayPoint w[2];
    const osmmap::Record* at = nullptr;
    bool atStart = false;
    if (!router.At(start, 0, &w[0], &at, &atStart) || !router.At(end, 1, &w[1], &at, &atStart)) continue;
    e->GetWaypoints()->DeleteAllWaypoints();
    for (int32 k = 0; k < 2; ++k) {
      ASSERT_TRUE(e->GetWaypoints()->InsertWaypoint(w[k], k, true));
      *e->GetWaypoints()->GetWaypoint(k) = w[k];
    }
    CPathLinkArray& links = e->GetPathLinkArray();
    links.clear();
    if (!e->DoSearchPath_Original(0, links, e->GetWaypoints()->GetWaypoint(0), e->GetWaypoints()->GetWaypoint(1)))
      continue;
    ++routes;
    CPathSegmentArray& segs = e->GetPathSegmentArray();
    segs.clear();
    ASSERT_TRUE(e->BuildPathSegments(links, segs));
    for (uint32 s = 0; s < segs.size(); ++s)
      for (const CLaneDetailsRecord& lanes : segs[s].m_arrLaneDetails) {
        ++records;
        SCOPED_TRACE(routing_test::LanePicture(lanes));
        ASSERT_GE(lanes.m_nPathLinkIndex, 0);
        ASSERT_LT(uint32(lanes.m_nPathLinkIndex), links.size());
        const TLinkPathData& l = links[uint32(lanes.m_nPathLinkIndex)];
        const osmmap::Record* approach = m.Find(uint32(l.m_nTileID), uint32(l.m_nLinkOffset));
        ASSERT_NE(nullptr, approach);
        const osmroads::Way& way = a.net.ways[a.net.links[approach->link].way];
        const bool against = (l.m_nLinkFlags & ePathLinkAgainst) != 0;
        const std::vector<uint16> want = arrowsOf(against ? way.turnLanesBackward : way.turnLanes);
        ASSERT_EQ(want.size(), lanes.m_arrItems.size()) << "way " << way.id;
        bool followed = false;
        for (uint32 i = 0; i < want.size(); ++i) {
          uint16 got = 0;
          for (const CLaneDirectionRecord& arrow : lanes.m_arrItems[i].m_arrDirections) {
            got = uint16(got | 1u << arrow.m_eType);
            followed = followed || arrow.m_bFollowed;
          }
          EXPECT_EQ(want[i], got) << "way " << way.id << " lane " << i + 1;
        }
        EXPECT_TRUE(followed) << "way " << way.id;
      }
  }
  EXPECT_GE(routes, 20u);
  EXPECT_GT(records, 0u);
  std::printf("andorra routes through marked approaches: %u, lane records on them: %u\n", routes, records);
}

// Long legs on the map as written at format 400 (no upper-level routing
// network, upper-level count 0): the Trellis leg search, whose level switch
// narrows the expandable road classes as a leg grows, finds a route for
// every seeded Andorra pair the bidirectional search connects, in both the
// shortest and the fastest type, and a shortest one never shorter than the
// plain search's optimum.
TEST_F(OsmRouteTest, TrellisLosesNoRouteWithoutUpperLevels) {
  const ExtractMap& a = ExtractMap::Get("andorra.osm.pbf");
  Open(a);
  ASSERT_EQ(400, router.engine->GetMapReader()->GetFormatVersion());
  ASSERT_EQ(0, router.engine->GetMapReader()->GetUpperLevelCount());
  const osmmap::OsmMap& m = *a.map;
  const auto pairs = SeededPairs(m, 41, 60);
  for (uint32 type : {1u, 0u}) {
    router.engine->SetRouteType(type, 0);
    uint32 both = 0, lost = 0, longest = 0;
    for (const auto& p : pairs) {
      SCOPED_TRACE(testing::Message() << "type " << type << ", node " << p.first << " to node " << p.second);
      const Searched plain = Search(m, p.first, p.second), trellis = Search(m, p.first, p.second, true);
      if (plain.oneRecord || !plain.found) continue;
      ++both;
      lost += !trellis.found;
      EXPECT_TRUE(trellis.found) << "error " << router.engine->GetError();
      if (!trellis.found) continue;
      longest = std::max(longest, uint32(trellis.metres));
      if (type == 1) {
        double optimum = -1;
        ASSERT_TRUE(router.Optimum(p.first, p.second, &optimum));
        EXPECT_GE(trellis.metres, optimum);
      }
    }
    std::printf("type %u: %u legs both searches ran, %u lost by Trellis, longest %u m\n", type, both, lost, longest);
    EXPECT_GT(both, 40u);
  }
}

// Andorra written with one upper routing level over its main roads, and the
// installed-maps list over its folder (the region files carry the
// upper-level data), which the router's scene takes.
class UpperLevelAndorra {
 public:
  // (levels: the upper levels written, 1 or 2)
  explicit UpperLevelAndorra(uint8_t levels = 1)
      : UpperLevelAndorra(osmroads::Read(std::string(WAYLINE_OSM_DATA) + "/andorra.osm.pbf"), levels) {}
  // Andorra's network as given (e.g. with restrictions added).
  explicit UpperLevelAndorra(osmroads::Network net, uint8_t levels = 1)
      : extract(std::move(net), WithUpperLevels(levels)), levels(levels) {
    const std::string online = extract.root + "/Data/Temporary/Tiles/", maps = extract.root + "/Data/Maps/";
    host.online.assign(online.begin(), online.end());
    list.reset(CInstalledMapsList::Create(&host, tq7PWString(std::u16string(maps.begin(), maps.end()).c_str())));
  }
  bool Open(osm_routes::Router& router) {
    return list && list->Reload(true, nullptr) && router.Open(extract, list.get()) &&
           router.engine->GetMapReader()->GetUpperLevelCount() == levels;
  }
  CInstalledMapsList* List() const { return list.get(); }
  const ExtractMap extract;

 private:
  const uint8_t levels;
  static osmmap::Options WithUpperLevels(uint8_t levels) {
    osmmap::Options o;
    o.upperLevels = levels;
    return o;
  }
  struct Destroy {
    void operator()(CInstalledMapsList* l) const { CInstalledMapsList::Destroy(l); }
  };
  osmmap::RectangleWorldHost host;
  std::unique_ptr<CInstalledMapsList, Destroy> list;
};

// The same legs on the map with one upper routing level over the main
// roads (links of the records between the upper network's junctions),
// installed through the installed-maps list: the map reader serves its
// upper-level links with their records, and the Trellis search still finds
// every route the bidirectional search finds, a shortest one never shorter
// than the optimum.
TEST_F(OsmRouteTest, TrellisRoutesWithAnUpperLevel) {
  UpperLevelAndorra a;
  ASSERT_TRUE(a.Open(router));
  IRoadNetworkReader* reader = router.engine->GetMapReader();
  const osmmap::OsmMap& m = *a.extract.map;
  // an upper-level link of several records through the engine's own reader
  const std::vector<size_t>* chain = nullptr;
  for (const auto& l : m.upperLinks)
    if (!chain && l.size() > 2) chain = &l;
  ASSERT_NE(nullptr, chain);
  const osmmap::Record& first = m.records[chain->front()];
  TLinkRoutingData u;
  const uint32 ufTile = reader->GetUFTileId(first.tile);
  ASSERT_TRUE(
      reader->ReadLinkRouteData(&u, osmmap::RecordId(ufTile, uint32(m.upperOffsets[chain->front()]) << 2), nullptr));
  EXPECT_EQ(ufTile, u.nTileId);
  ExpectLinkOver(m, ufTile, u, *chain);

  const auto pairs = SeededPairs(m, 41, 60);
  for (uint32 type : {1u, 0u}) {
    router.engine->SetRouteType(type, 0);
    uint32 both = 0, lost = 0;
    for (const auto& p : pairs) {
      SCOPED_TRACE(testing::Message() << "type " << type << ", node " << p.first << " to node " << p.second);
      const Searched plain = Search(m, p.first, p.second), trellis = Search(m, p.first, p.second, true);
      if (plain.oneRecord || !plain.found) continue;
      ++both;
      lost += !trellis.found;
      EXPECT_TRUE(trellis.found) << "error " << router.engine->GetError();
      if (!trellis.found || type != 1) continue;
      double optimum = -1;
      ASSERT_TRUE(router.Optimum(p.first, p.second, &optimum));
      EXPECT_GE(trellis.metres, optimum - 1e-6);
    }
    std::printf("upper level, type %u: %u legs both searches ran, %u lost by Trellis\n", type, both, lost);
    EXPECT_GT(both, 40u);
  }
  router.Close();
}

// Turn times at junctions are in the records the map reader decodes, on
// both levels: each upper-level link's connection to the next link carries
// the turn time of the junction below it, the time its end record's
// connection to the next link's record carries there. Many are not 0.
TEST_F(OsmRouteTest, UpperLevelLinksCarryTheTurnTimesOfTheirJunctions) {
  UpperLevelAndorra a;
  ASSERT_TRUE(a.Open(router));
  IRoadNetworkReader* reader = router.engine->GetMapReader();
  const osmmap::OsmMap& m = *a.extract.map;
  // upper-level link (tile, offset) -> its records
  std::map<std::pair<uint32, uint32>, const std::vector<size_t>*> linkAt;
  for (const auto& l : m.upperLinks)
    linkAt[{reader->GetUFTileId(m.records[l.front()].tile), uint32(m.upperOffsets[l.front()])}] = &l;
  uint32 compared = 0, turning = 0, sharper = 0;
  for (const auto& l : m.upperLinks) {
    const uint32 ufTile = reader->GetUFTileId(m.records[l.front()].tile);
    TLinkRoutingData u;
    ASSERT_TRUE(reader->ReadLinkRouteData(&u, osmmap::RecordId(ufTile, uint32(m.upperOffsets[l.front()]) << 2), nullptr));
    for (size_t c = 0; c < u.arrConnected.size(); ++c) {
      const bool atStart = c < u.nConnectedAtStart;
      const uint32 tile = uint32(uint64(u.arrConnected[c].nLinkId) >> 32), word = uint32(u.arrConnected[c].nLinkId);
      auto next = linkAt.find({tile, word >> 2});
      ASSERT_NE(linkAt.end(), next) << "an upper-level connection names no link";
      // the record the link ends in there, and its connection to the next link's records
      const osmmap::Record& end = m.records[atStart ? l.front() : l.back()];
      TLinkRoutingData d;
      ASSERT_TRUE(reader->ReadLinkRouteData(&d, osmmap::RecordId(end.tile, end.offset), nullptr));
      const size_t from = atStart ? 0 : d.nConnectedAtStart, to = atStart ? d.nConnectedAtStart : d.arrConnected.size();
      // (a link whose two ends meet at the node is entered at either)
      std::set<int> times;
      for (size_t k = from; k < to; ++k)
        for (size_t i : {next->second->front(), next->second->back()}) {
          const osmmap::Record& r = m.records[i];
          if (d.arrConnected[k].nLinkId == osmmap::RecordId(r.tile, r.offset)) times.insert(d.arrConnected[k].nTurnTime);
        }
      const bool found = !times.empty();
      if (found) {
        EXPECT_EQ(1u, times.count(u.arrConnected[c].nTurnTime))
            << "upper link at " << ufTile << ":" << m.upperOffsets[l.front()] << ", connection " << c;
      }
      if (!found) continue;  // an end the link cannot be left by carries no times
      ++compared;
      turning += u.arrConnected[c].nTurnTime > 0;
      sharper += u.arrConnected[c].nTurnTime > 4;
    }
  }
  std::printf("upper-level connections: %u compared, %u with a turn time, %u over 4 s\n", compared, turning, sharper);
  EXPECT_GT(compared, 500u);
  EXPECT_GT(turning, compared / 4);
  EXPECT_GT(sharper, 0u);
  router.Close();
}

// The Trellis search itself over the map with an upper level: on legs
// across Andorra it climbs from detailed links to the upper-level links
// that take their place, settles some of them, and the route it hands out
// runs over upper-level links that the path generation expands back into
// detailed records, start to destination. On the same map written without
// the upper level nothing climbs.
TEST_F(OsmRouteTest, TheTrellisSearchClimbsOntoTheUpperLevel) {
  UpperLevelAndorra a;
  ASSERT_TRUE(a.Open(router));
  const auto pairs = SeededPairs(*a.extract.map, 43, 30);
  uint32 found = 0, climbed = 0, overUpper = 0, overChained = 0;
  for (const auto& p : pairs) {
    SCOPED_TRACE(testing::Message() << "node " << p.first << " to node " << p.second);
    UpperLeg leg;
    RunUpperLeg(*a.extract.map, p.first, p.second, &leg);
    if (!leg.found) continue;
    ++found;
    climbed += leg.climbs > 0;
    if (leg.upperEdges == 0) continue;
    ++overUpper;
    overChained += leg.chainedEdges > 0;
    EXPECT_TRUE(leg.expanded);
  }
  std::printf("upper level: %u legs found, %u climbed, %u routed over upper-level links, %u over links of several "
              "records\n",
              found, climbed, overUpper, overChained);
  EXPECT_GT(found, 20u);
  EXPECT_GT(climbed, found / 2);
  EXPECT_GT(overUpper, 0u);
  EXPECT_GT(overChained, 0u) << "links of several records expanded into them";
  router.Close();

  const ExtractMap& plain = ExtractMap::Get("andorra.osm.pbf");
  Open(plain);
  ASSERT_EQ(0, router.engine->GetMapReader()->GetUpperLevelCount());
  for (const auto& p : SeededPairs(*plain.map, 43, 10)) {
    UpperLeg leg;
    RunUpperLeg(*plain.map, p.first, p.second, &leg);
    EXPECT_EQ(0u, leg.climbs);
    EXPECT_EQ(0u, leg.upperEdges);
  }
}

// Andorra written with two upper levels: the coarser one's links over the
// main roads span several links of the finer one (minor roads join between
// them), read through the engine's reader as the writer wrote them: the
// summed length, the records of all their finer links as components, and
// the parent fields between the levels (a record names its finer link, a
// finer link its coarser one with its place in it). On long legs across
// Andorra the Trellis search climbs from the finer level onto the coarser
// one, hands out routes over coarser links that the path generation expands
// back into detailed records, start to destination, and each leg costs what
// it costs on the map with one upper level (the same metres: the coarser
// links cost what their records cost).
TEST_F(OsmRouteTest, LongLegsRunOverASecondUpperLevel) {
  // the legs on the map with one upper level
  std::vector<std::pair<int64_t, int64_t>> pairs;
  std::vector<UpperLeg> single;
  {
    UpperLevelAndorra a(1);
    ASSERT_TRUE(a.Open(router));
    pairs = SeededPairs(*a.extract.map, 47, 40);
    for (const auto& p : pairs) {
      single.emplace_back();
      RunUpperLeg(*a.extract.map, p.first, p.second, &single.back());
    }
    router.Close();
  }
  UpperLevelAndorra a(2);
  ASSERT_TRUE(a.Open(router));
  IRoadNetworkReader* reader = router.engine->GetMapReader();
  const osmmap::OsmMap& m = *a.extract.map;
  // a coarser link over several finer links, through the engine's reader
  const std::vector<size_t>* coarse = nullptr;
  for (const auto& l : m.coarseLinks) {
    std::set<int32_t> finer;
    for (size_t k : l) finer.insert(m.upperOffsets[k]);
    if (!coarse && finer.size() > 2) coarse = &l;
  }
  ASSERT_NE(nullptr, coarse) << m.coarseLinks.size() << " coarser links, none over three finer ones";
  const osmmap::Record& first = m.records[coarse->front()];
  const uint32 ufTile = reader->GetUFTileId(first.tile);
  TLinkRoutingData u;
  ASSERT_TRUE(reader->ReadLinkRouteData(
      &u, osmmap::RecordId(ufTile, uint32(m.coarseOffsets[coarse->front()]) << 2 | 0), nullptr));
  EXPECT_EQ(255, u.uiLayer);
  EXPECT_EQ(0xFFFFFFFFu, u.dwUFIndex) << "the coarsest level has no parent";
  ExpectLinkOver(m, ufTile, u, *coarse);
  // Each finer link of a coarser one names it, the first with bit 0, the
  // last with bit 2, with bit 1 or 3 when it runs against the coarser one
  // there: some do, all of a coarser link or some (ways that meet end to
  // end).
  std::vector<size_t> finerOf(m.records.size(), SIZE_MAX);  // record -> index in upperLinks
  for (size_t f = 0; f < m.upperLinks.size(); ++f)
    for (size_t k : m.upperLinks[f]) finerOf[k] = f;
  uint32 against = 0, mixed = 0;
  for (const auto& l : m.coarseLinks) {
    // the records' driving directions: each goes on from where the one
    // before it ends
    std::vector<bool> along(l.size(), true);
    for (size_t k = 0; k < l.size(); ++k) {
      const auto& p = m.records[l[k]].points;
      if (k == 0) {
        const auto& q = l.size() > 1 ? m.records[l[1]].points : p;
        along[k] = l.size() == 1 || p.back() == q.front() || p.back() == q.back();
      } else {
        const auto& q = m.records[l[k - 1]].points;
        along[k] = p.front() == (along[k - 1] ? q.back() : q.front());
      }
    }
    std::vector<std::pair<size_t, bool>> finer;  // finer link, runs against the coarser one
    for (size_t k = 0; k < l.size(); ++k)
      if (finer.empty() || finer.back().first != finerOf[l[k]]) finer.push_back({finerOf[l[k]], !along[k]});
    mixed += std::count(along.begin(), along.end(), true) % int64_t(along.size()) != 0;
    const uint32 tile = reader->GetUFTileId(m.records[l.front()].tile);
    for (size_t f = 0; f < finer.size(); ++f) {
      SCOPED_TRACE(testing::Message() << "finer link " << f << " of the coarser link at " << tile << ":"
                                      << m.coarseOffsets[l.front()]);
      const std::vector<size_t>& records = m.upperLinks[finer[f].first];
      TLinkRoutingData fl;
      ASSERT_TRUE(
          reader->ReadLinkRouteData(&fl, osmmap::RecordId(tile, uint32(m.upperOffsets[records.front()]) << 2 | 1), nullptr));
      EXPECT_EQ(254, fl.uiLayer);
      EXPECT_EQ(uint32(m.coarseOffsets[l.front()]) << 2 | 0, fl.dwUFIndex);
      const uint32 a = finer[f].second ? 1 : 0;
      EXPECT_EQ((f == 0 ? 1 | a << 1 : 0) | (f + 1 == finer.size() ? 4 | a << 3 : 0), fl.nUFRelation);
      against += a;
    }
  }
  EXPECT_GT(against, 0u) << "finer links that run against their coarser link";
  EXPECT_GT(mixed, 0u) << "coarser links whose finer links run in both directions";
  std::vector<int32_t> finer{m.upperOffsets[coarse->front()]};
  TLinkRoutingData d;
  ASSERT_TRUE(reader->ReadLinkRouteData(&d, osmmap::RecordId(first.tile, first.offset), nullptr));
  EXPECT_EQ(uint32(finer[0]) << 2 | 1, d.dwUFIndex) << "a record's parent is its finer link";

  uint32 found = 0, overCoarse = 0, equal = 0;
  for (size_t i = 0; i < pairs.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "node " << pairs[i].first << " to node " << pairs[i].second);
    UpperLeg leg;
    RunUpperLeg(m, pairs[i].first, pairs[i].second, &leg);
    EXPECT_EQ(single[i].found, leg.found);
    if (!leg.found || !single[i].found) continue;
    ++found;
    overCoarse += leg.edgesAt[0] > 0;
    EXPECT_TRUE(leg.expanded);
    // (shortest: a link costs its metres, so the same length is the same cost)
    EXPECT_EQ(single[i].length, leg.length);
    equal += leg.length == single[i].length;
  }
  std::printf("two upper levels: %zu coarser links, %u legs found, %u over coarser links, %u of the one-level cost\n",
              m.coarseLinks.size(), found, overCoarse, equal);
  EXPECT_GT(found, 25u);
  EXPECT_GT(overCoarse, found / 4) << "legs over the coarser level";
  EXPECT_EQ(found, equal);
  router.Close();
}

// Turn restrictions hold on the upper level too. On Trellis legs across
// Andorra that run from one upper-level link straight into the next, a
// restriction is added at the junction between them (from the way of the
// first link's last record onto the way of the next one's first record,
// each the only record of its way there); on the map written again with it
// the Trellis search no longer takes that turn, and the restriction's two
// records are upper-level links of their own that carry it.
TEST_F(OsmRouteTest, TurnRestrictionsHoldOnTheUpperLevel) {
  struct Turn {
    int64_t from, to;     // the leg's nodes
    int64_t fromWay, via, toWay;
  };
  std::vector<Turn> turns;
  {
    UpperLevelAndorra a;
    ASSERT_TRUE(a.Open(router));
    const osmmap::OsmMap& m = *a.extract.map;
    IRoadNetworkReader* reader = router.engine->GetMapReader();
    const auto wayOf = [&](const osmmap::Record* r) { return a.extract.net.ways[a.extract.net.links[r->link].way].id; };
    const auto endsAt = [&](const osmmap::Record* r, int64_t node) { return r->nodeA == node || r->nodeB == node; };
    // the records of an upper-level edge in driving order
    const auto recordsOf = [&](const SPathEdgeInf& e, std::vector<const osmmap::Record*>* out) {
      TLinkRoutingData u;
      if (!reader->ReadLinkRouteData(&u, osmmap::RecordId(e.nTileId, e.nLink & 0x7FFFFFFFu), nullptr)) return false;
      std::vector<int64> c(std::max<uint32>(reader->GetUFComponentCapacity(), 1));
      const uint32 n = reader->ReadUFComposedData(osmmap::RecordId(u.nTileId, u.dwLinkOffset), c.data(), nullptr);
      if (n == 0 || n == 0xFFFFFFFFu) return false;
      out->clear();
      for (uint32 k = 0; k < n; ++k) out->push_back(m.Find(uint32(uint64(c[k]) >> 32), uint32(c[k])));
      if (!(e.nLink & 0x80000000u)) std::reverse(out->begin(), out->end());
      return std::find(out->begin(), out->end(), nullptr) == out->end();
    };
    for (const auto& p : SeededPairs(m, 47, 40)) {
      if (turns.size() >= 8) break;
      TrellisLeg leg;
      if (!SetUpTrellisLeg(p.first, p.second, &leg)) continue;
      tq7std::deque<SPathEdgeInf> edges;
      if (!leg.search.ComputeRoute() || !leg.search.GetRouteEdges(true, edges)) continue;
      for (size_t k = 0; k + 1 < edges.size(); ++k) {
        if (!reader->IsUpperLevelTile(edges[k].nTileId) || !reader->IsUpperLevelTile(edges[k + 1].nTileId)) continue;
        std::vector<const osmmap::Record*> first, next;
        if (!recordsOf(edges[k], &first) || !recordsOf(edges[k + 1], &next)) continue;
        const osmmap::Record *f = first.back(), *t = next.front();
        const int64_t via = f->nodeA && endsAt(t, f->nodeA) ? f->nodeA : f->nodeB && endsAt(t, f->nodeB) ? f->nodeB : 0;
        if (!via || wayOf(f) == wayOf(t)) continue;
        uint32 ofFrom = 0, ofTo = 0, there = 0;
        for (const osmmap::Record& r : m.records) {
          if (!endsAt(&r, via)) continue;
          ++there;
          ofFrom += wayOf(&r) == wayOf(f);
          ofTo += wayOf(&r) == wayOf(t);
        }
        if (ofFrom == 1 && ofTo == 1 && there >= 3) {
          turns.push_back(Turn{p.first, p.second, wayOf(f), via, wayOf(t)});
          break;
        }
      }
    }
    router.Close();
  }
  ASSERT_GE(turns.size(), 3u) << "legs turning from one upper-level link into the next";

  osmroads::Network net = osmroads::Read(std::string(WAYLINE_OSM_DATA) + "/andorra.osm.pbf");
  for (size_t k = 0; k < turns.size(); ++k) {
    osmroads::Restriction rs;
    rs.id = int64_t(900000 + k);
    rs.from = turns[k].fromWay;
    rs.via = turns[k].via;
    rs.to = turns[k].toWay;
    rs.kind = "no_straight_on";
    net.restrictions.push_back(rs);
  }
  // with one upper level, and with two (the restricted records are links
  // of their own on both, and the coarser level carries the bans too)
  for (uint8_t levels : {uint8_t(1), uint8_t(2)}) {
    SCOPED_TRACE(testing::Message() << int(levels) << " upper levels");
    UpperLevelAndorra b(net, levels);
    ASSERT_TRUE(b.Open(router));
    const osmmap::OsmMap& m = *b.extract.map;
    EXPECT_TRUE(m.droppedRestrictions.empty());
    const auto wayOf = [&](const osmmap::Record* r) { return b.extract.net.ways[b.extract.net.links[r->link].way].id; };
    uint32 checked = 0;
    for (const Turn& t : turns) {
      SCOPED_TRACE(testing::Message() << "node " << t.from << " to node " << t.to << ", way " << t.fromWay
                                      << " to way " << t.toWay << " at node " << t.via);
      // the restricted records are upper-level links of their own
      for (const auto* links : {&m.upperLinks, &m.coarseLinks})
        for (const auto& link : *links)
          for (size_t i : link)
            if ((wayOf(&m.records[i]) == t.fromWay || wayOf(&m.records[i]) == t.toWay) &&
                (m.records[i].nodeA == t.via || m.records[i].nodeB == t.via)) {
              EXPECT_EQ(1u, link.size());
            }
      // (a ban that leaves the destination out of reach leaves the leg out)
      if (!Search(m, t.from, t.to).found) continue;
      ++checked;
      const Searched got = Search(m, t.from, t.to, true);
      EXPECT_TRUE(got.found) << router.engine->GetError();
      for (size_t k = 0; k + 1 < got.records.size(); ++k) {
        const osmmap::Record *f = got.records[k], *n = got.records[k + 1];
        const bool atVia = (f->nodeA == t.via || f->nodeB == t.via) && (n->nodeA == t.via || n->nodeB == t.via);
        EXPECT_FALSE(atVia && wayOf(f) == t.fromWay && wayOf(n) == t.toWay) << "the banned turn, record " << k;
      }
    }
    EXPECT_GE(checked, 3u);
    router.Close();
  }
}

// The open map's parts of upper-level routing data are those of the region
// files installed: read when the map opens, taken again when the regions
// change, and a region file gone unreadable fails the reload (and the
// opening of the map) with its message.
TEST_F(OsmRouteTest, TheUpperLevelPartsFollowTheInstalledRegionFiles) {
  UpperLevelAndorra a;
  ASSERT_TRUE(a.Open(router));
  const osmmap::OsmMap& m = *a.extract.map;
  size_t first = 0;
  while (m.upperOffsets[first] < 0) ++first;
  IRoadNetworkReader* reader = router.engine->GetMapReader();
  const uint32 ufTile = reader->GetUFTileId(m.records[first].tile);
  CQTMultiMapMgr& maps = router.scene->GetMultiMapMgr();
  IReader* map = maps.GetMap(m.options.mapId);
  ASSERT_NE(nullptr, map);
  auto hasPart = [&] {
    uint32 header[4] = {};
    return map->FindMapTableRecord(0, ufTile, header) && header[0] == ufTile;
  };
  EXPECT_TRUE(hasPart()) << "parts read when the map opened";

  namespace fs = std::filesystem;
  const fs::path folder = fs::path(a.extract.root) / "Data" / "Maps";
  fs::path region;
  for (const auto& f : fs::directory_iterator(folder))
    if (f.path().extension() == ".cmap") region = f.path();
  ASSERT_FALSE(region.empty());
  const fs::path aside = fs::path(a.extract.root) / "region.aside";
  fs::rename(region, aside);
  ASSERT_TRUE(a.List()->Reload(true, nullptr));
  ASSERT_TRUE(maps.ReloadUFData());
  EXPECT_FALSE(hasPart()) << "the region went: no parts";
  fs::rename(aside, region);
  ASSERT_TRUE(a.List()->Reload(true, nullptr));
  ASSERT_TRUE(maps.ReloadUFData());
  EXPECT_TRUE(hasPart()) << "the region is back";

  wayline_test::CaptureLog log;
  tq7Platform::Get()->GetLogger()->SetHook(&log);
  fs::rename(region, aside);  // listed, but its file cannot be opened
  EXPECT_FALSE(maps.ReloadUFData());
  EXPECT_EQ(1, log.Count("Error reloading UF data for map " + std::to_string(m.options.mapId)));
  router.Close();
  osm_routes::Router again;
  EXPECT_FALSE(again.Open(a.extract, a.List()));
  EXPECT_EQ(1, log.Count("CreateMap() : ReloadUFData failed"));
  tq7Platform::Get()->GetLogger()->SetHook(nullptr);
  fs::rename(aside, region);
}

#ifdef WAYLINE_ROUTINO_ROUTER
// A point in the records' local units (east of the west edge, south of the
// north edge), as the map pictures draw them.
vec2i Local(const osmmap::OsmMap& m, int32_t x, int32_t y) {
  return vec2i(x - m.west, m.south + osmmap::OsmMap::kSide - y);
}

// The map with the engine's route (red) and the second router's (blue).
std::string DrawBothRoutes(const osmmap::OsmMap& m, const std::vector<const osmmap::Record*>& ours,
                           const std::vector<std::pair<double, double>>& theirs, const std::string& name) {
  std::vector<roadnet_test::PictureLink> links;
  for (const auto& r : m.records) {
    roadnet_test::PictureLink l;
    for (const auto& p : r.points) l.points.push_back(Local(m, p.first, p.second));
    l.oneWay = uint8(r.oneWay);
    l.colour = 0x00C8C8C8;
    links.push_back(l);
  }
  roadnet_test::PicturePath engine, second;
  for (const osmmap::Record* r : ours)
    for (const auto& p : r->points) engine.points.push_back(Local(m, p.first, p.second));
  engine.colour = 0x002020E0;
  for (const auto& ll : theirs)
    second.points.push_back(Local(m, osmroads::ToMapUnits(ll.first), osmroads::ToMapUnits(ll.second)));
  second.colour = 0x00E08020;
  return roadnet_test::DrawNetwork(links, {}, name, {}, {engine, second});
}

// Seeded junction pairs of both extracts: the engine's route, the plain
// search over the map and the second router on the same extract. The second
// router's drive is measured on the ellipsoid from the nodes it lists (its
// own total sums whole metres per way segment, which loses several per cent
// on Monaco's short segments). Every drive it takes is open in the map, so
// the plain search is never longer; the engine finds a route wherever both
// do, except past its popped-link limit on long legs, and never a shorter
// one. Pairs more than 1 % apart are drawn. The Trellis leg search runs on
// the same pairs: never shorter than the plain search, most within 1 % of
// the second router.
TEST_F(OsmRouteTest, RoutesAgreeWithTheSecondRouter) {
  const struct {
    const char* extract;
    const char* database;
    uint32_t seed;
  } extracts[] = {{"andorra.osm.pbf", "andorra", 7}, {"monaco.osm.gz", "monaco", 8}};
  for (const auto& x : extracts) {
    const ExtractMap& a = ExtractMap::Get(x.extract);
    Open(a);
    const osmmap::OsmMap& m = *a.map;
    uint32 compared = 0, within = 0, drawn = 0, trellisCompared = 0, trellisWithin = 0,
           trellisMissing = 0;
    for (const auto& p : SeededPairs(m, x.seed, 30)) {
      SCOPED_TRACE(testing::Message() << x.database << " node " << p.first << " to node " << p.second);
      double optimum = -1;
      ASSERT_TRUE(osmmap::ShortestMetres(m, *router.engine->GetMapReader(), p.first, p.second, &optimum));
      const Searched got = Search(m, p.first, p.second);
      if (got.oneRecord) continue;
      const routino_test::Route theirs = routino_test::ShortestDrive(
          WAYLINE_ROUTINO_ROUTER, WAYLINE_ROUTINO_ROOT, x.database, a.net.lonLat.at(p.first), a.net.lonLat.at(p.second));
      const double measured = theirs.ok() ? routino_test::GeodesicMetres(theirs.points) : -1;
      std::printf("%s %lld -> %lld: engine %.0f m, plain search %.0f m, second router %.0f m (its total %.0f m)\n",
                  x.database, (long long)p.first, (long long)p.second, got.found ? got.metres : -1.0, optimum,
                  measured, theirs.reportedMetres);
      EXPECT_EQ(optimum >= 0, theirs.ok());
      if (!theirs.ok() || optimum < 0) continue;
      EXPECT_LE(optimum, measured * 1.005 + 2);
      // The Trellis leg search (shortest type) on the same pair. Both
      // engine searches end on the waypoint's record: where that is a
      // one-way record whose entry no drive reaches, neither has a route
      // (the plain search and the second router arrive at the node itself).
      const Searched trellis = Search(m, p.first, p.second, true);
      std::printf("  Trellis: %.0f m\n", trellis.found ? trellis.metres : -1.0);
      if (!trellis.found) {
        EXPECT_FALSE(got.found) << "no Trellis route, error " << router.engine->GetError();
        ++trellisMissing;
      } else {
        EXPECT_GE(trellis.metres, optimum);
        ++trellisCompared;
        trellisWithin += std::fabs(trellis.metres - measured) <= 0.01 * measured;
      }
      if (!got.found) {
        EXPECT_GT(optimum, 15000) << "no route within the search's limits, error " << router.engine->GetError();
        continue;
      }
      EXPECT_GE(got.metres, optimum);
      ++compared;
      if (std::fabs(got.metres - measured) <= 0.01 * measured) {
        ++within;
      } else {
        const std::string png = DrawBothRoutes(m, got.records, theirs.points,
                                               std::string(x.database) + "_route_" + std::to_string(drawn++));
        std::printf("  more than 1 %% apart (%s): %s\n",
                    got.metres > optimum + 0.5 ? "the engine's route is longer than the shortest"
                                               : "the second router drives a longer way",
                    png.c_str());
      }
    }
    std::printf("%s: %u pairs compared, %u within 1 %%; Trellis: %u compared, %u within 1 %%, %u without a route\n",
                x.database, compared, within, trellisCompared, trellisWithin, trellisMissing);
    EXPECT_GT(compared, 20u);
    EXPECT_GT(trellisCompared, 20u);
    EXPECT_LE(trellisMissing, 2u) << x.database;
    EXPECT_GE(trellisWithin * 10, trellisCompared * 6) << x.database;
  }
}
#endif

}  // namespace

// Two scenes open the same map (one map id) with a routing engine each, as
// two services of one process do. Routes through either are those of the
// map while both are open and after either closes, also where the scene that
// closed was the last to bind the map's reader.
TEST_F(OsmRouteTest, TwoScenesOfOneMapRouteAlikeWhileEitherCloses) {
  const ExtractMap& andorra = ExtractMap::Get("andorra.osm.pbf");
  const auto pairs = SeededPairs(*andorra.map, 17, 30);
  Open(andorra);
  std::vector<Searched> alone;
  for (const auto& p : pairs) alone.push_back(Search(*andorra.map, p.first, p.second));
  router.Close();
  auto expectAlike = [&](osm_routes::Router& r, const char* when) {
    SCOPED_TRACE(when);
    for (size_t i = 0; i < pairs.size(); ++i) {
      const Searched got = r.Search(pairs[i].first, pairs[i].second);
      EXPECT_FALSE(got.broken) << "pair " << i;
      EXPECT_EQ(alone[i].found, got.found) << "pair " << i;
      EXPECT_EQ(alone[i].records, got.records) << "pair " << i;
    }
  };
  osm_routes::Router second;
  Open(andorra);
  ASSERT_TRUE(second.Open(andorra));
  second.Close();
  expectAlike(router, "the first scene after the second, opened later, closed");
  ASSERT_TRUE(second.Open(andorra));
  expectAlike(second, "the second scene beside the first");
  router.Close();
  expectAlike(second, "the second scene after the first closed");
  Open(andorra);
  expectAlike(router, "the first scene opened again");
  expectAlike(second, "the second scene beside it");
}
