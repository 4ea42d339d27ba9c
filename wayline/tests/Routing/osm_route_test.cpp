// Routes over real streets: the Andorra extract written by the
// OpenStreetMap-fed writer, opened through the map database, and the
// bidirectional search run directly on what the map's shared road-network
// reader decodes (shortest type). The oracle is the plain shortest-drive
// search over the same decoded records (support/osm/OsmShortest.h).
//
// The map gives the search what the town's map files give it (see
// mapfile_route_test.cpp): dead ends name the record itself, no access or
// through-traffic bits (the relaxed counters let the search through), a tile
// distance of 0 (open corridor). Waypoints sit at junction nodes: at the
// start or end of a record touching the node.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>

#include "Engine/Managers/MapScene.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "OsmMap.h"
#include "OsmShortest.h"
#include "SearchSys/inc/Common/DBReading_3D.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "platform_fixture.h"

namespace {

// The Andorra map, written once per program.
struct AndorraMap {
  osmroads::Network net;
  std::unique_ptr<osmmap::OsmMap> map;
  std::string root;
  AndorraMap() {
    net = osmroads::Read(std::string(WAYLINE_OSM_DATA) + "/andorra.osm.pbf");
    map.reset(new osmmap::OsmMap(net));
    char tmpl[] = "/tmp/wayline_osm_routeXXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("no temporary folder");
    root = tmpl;
    map->WriteTo(root);
  }
  ~AndorraMap() { std::filesystem::remove_all(root); }
  static const AndorraMap& Get() {
    static AndorraMap m;
    return m;
  }
};

class OsmRouteTest : public testing_platform::PlatformTest {
 protected:
  void TearDown() override {
    if (engine) CRoutingEngine::Destroy(engine);
    engine = nullptr;
    scene.reset();
    PlatformTest::TearDown();
  }
  void Open(const AndorraMap& m) {
    scene.reset(new CMapScene(std::u16string(m.root.begin(), m.root.end()).c_str()));
    CQTMapMgr* map = scene->GetMultiMapMgr().CreateMap(m.map->options.mapId);
    ASSERT_NE(nullptr, map);
    engine = CRoutingEngine::Create();
    ASSERT_TRUE(engine->Init(map, nullptr, map->GetMapId(), nullptr, nullptr));
    engine->SetRouteType(1, 0);
    engine->GetWorkBuffer()->InitBuffer(CAlgorithmsBuffer::EBUF_MAIN, 4000000, false);
  }
  // A waypoint at junction `node`, on the first two-way record ending there
  // (a one-way record only when there is none: its waypoint rules would
  // refuse leaving by the other records at the node); *atStart tells whether
  // the node is that record's first point.
  TWayPoint At(const osmmap::OsmMap& m, int64_t node, uint16 number, const osmmap::Record** rec, bool* atStart) {
    TWayPoint w;
    *rec = nullptr;
    for (const auto& r : m.records)
      if ((r.nodeA == node || r.nodeB == node) && (!*rec || ((*rec)->oneWay && !r.oneWay))) {
        *rec = &r;
        *atStart = r.nodeA == node;
      }
    TLinkRoutingData d;
    EXPECT_TRUE(engine->GetMapReader()->ReadLinkRouteData(&d, osmmap::RecordId((*rec)->tile, (*rec)->offset), nullptr));
    w.m_nLinkId = int32((*rec)->offset);
    w.m_nLinkTileId = int32((*rec)->tile);
    w.m_nDistTotal = d.nLength;
    w.m_nDistFromStart = *atStart ? 0 : d.nLength;
    w.m_nDistToEnd = *atStart ? d.nLength : 0;
    w.m_vLocalPos = d.ptFirstNode;
    w.m_vMatchPos = d.ptFirstNode;
    w.m_bRoutingPossible = 1;
    w.m_nWaypointNum = number;
    return w;
  }

  std::unique_ptr<CMapScene> scene;
  CRoutingEngine* engine = nullptr;
};

// A route exactly when the oracle finds one; its length (the driven parts
// of the end records and the whole records between) is no shorter than the
// optimum and within one record of it: the search may stop at a meeting up
// to one link worse (see the search tests).
TEST_F(OsmRouteTest, ShortestRoutesAcrossAndorraAreNearTheOptimum) {
  const AndorraMap& a = AndorraMap::Get();
  Open(a);
  const osmmap::OsmMap& m = *a.map;
  std::vector<std::pair<int64_t, int64_t>> pairs;
  // the pairs of the second-router test, then seeded junction pairs
  const double fixed[][4] = {
      {1.5218, 42.5063, 1.5383, 42.5096}, {1.5330, 42.5080, 1.5980, 42.5430}, {1.4870, 42.4650, 1.5300, 42.5070}};
  for (const auto& f : fixed)
    pairs.push_back({osmmap::NearestJunction(m, a.net, f[0], f[1]), osmmap::NearestJunction(m, a.net, f[2], f[3])});
  std::mt19937 rng(26);
  std::uniform_int_distribution<size_t> pick(0, m.records.size() - 1);
  while (pairs.size() < 40) {
    const osmmap::Record &r = m.records[pick(rng)], &s = m.records[pick(rng)];
    if (r.nodeA && s.nodeB && r.nodeA != s.nodeB) pairs.push_back({r.nodeA, s.nodeB});
  }
  uint32 routes = 0, exact = 0;
  double worst = 0;
  for (const auto& p : pairs) {
    SCOPED_TRACE(testing::Message() << "node " << p.first << " to node " << p.second);
    double optimum = -1;
    ASSERT_TRUE(osmmap::ShortestMetres(m, *engine->GetMapReader(), p.first, p.second, &optimum));
    const osmmap::Record *r1 = nullptr, *r2 = nullptr;
    bool s1 = false, s2 = false;
    TWayPoint w1 = At(m, p.first, 0, &r1, &s1), w2 = At(m, p.second, 1, &r2, &s2);
    if (r1 == r2) continue;
    CPathLinkArray& arr = engine->GetPathLinkArray();
    arr.clear();
    const bool found = engine->DoSearchPath_Original(0, arr, &w1, &w2);
    ASSERT_EQ(optimum >= 0, found) << "error " << engine->GetError() << ", optimum " << optimum;
    if (!found) continue;
    ++routes;
    ASSERT_GE(arr.size(), 2u);
    // destination first: arr[size-1] is the start record, arr[0] the destination's
    double metres = 0, longest = 0;
    for (uint32 i = 0; i < arr.size(); ++i) {
      const osmmap::Record* r = m.Find(uint32(arr[i].m_nTileID), uint32(arr[i].m_nLinkOffset));
      ASSERT_NE(nullptr, r) << "path link " << i;
      const bool against = (arr[i].m_nLinkFlags & ePathLinkAgainst) != 0;
      double driven = r->length;
      if (i + 1 == arr.size()) driven = (against == s1) ? 0 : r->length;  // leaving the start node
      else if (i == 0) driven = (against == s2) ? r->length : 0;          // arriving at the destination node
      metres += driven;
      longest = std::max(longest, double(r->length));
    }
    EXPECT_EQ(r1, m.Find(uint32(arr[arr.size() - 1].m_nTileID), uint32(arr[arr.size() - 1].m_nLinkOffset)));
    EXPECT_EQ(r2, m.Find(uint32(arr[0].m_nTileID), uint32(arr[0].m_nLinkOffset)));
    EXPECT_GE(metres, optimum);
    EXPECT_LE(metres, optimum + longest);
    exact += metres == optimum;
    worst = std::max(worst, (metres - optimum) / std::max(optimum, 1.0));
    std::printf("andorra %lld -> %lld: %.0f m searched, %.0f m optimum, %zu links\n", (long long)p.first,
                (long long)p.second, metres, optimum, size_t(arr.size()));
  }
  EXPECT_GT(routes, 3u);
  std::printf("andorra: %zu pairs, %u routes, %u exact, largest excess %.2f %%\n", pairs.size(), routes, exact,
              100 * worst);
}

}  // namespace
