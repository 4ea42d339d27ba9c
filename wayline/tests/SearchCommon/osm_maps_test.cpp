// Maps of real streets: the Andorra and Monaco extracts (and a small
// hand-written one) written by the OpenStreetMap-fed writer, opened through
// the map database and read back with the road-network reader; checked
// against the extracts' own ways, nodes and tags and GeographicLib lengths.
#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <set>

#include "Camera/camera_fixture.h"
#include "Engine/Camera/MapController.h"
#include "Engine/Managers/MapScene.h"
#include "Engine/MapRes/AraTileData.h"
#include "Engine/MapRes/MapDB.h"
#include "Engine/MapRes/NodTileData.h"
#include "Engine/MapRes/WorldMap/SquareData.h"
#include "Engine/MapRes/WorldMap/WwmReader.h"
#include "Engine/MapRes/RoaTileData.h"
#include "Platform/BlockAlloc.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "InstalledOsmMap.h"
#include "OsmMap.h"
#include "OsmShortest.h"
#include "Platform/Imaging/Geometry2D.h"
#include "support/roadnet/TownPicture.h"
#include "RoutinoRoute.h"
#include "SearchSys/inc/Common/DBReading_3D.h"
#include "SearchSys/inc/Navigation/MatchCandidate.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "Platform/LanguageCode.h"
#include "Platform/StrOps.h"
#include "platform_fixture.h"
#include "support/heap_calls.h"

namespace {

typedef osmmap::RecordKey Key;

int64 IdOf(uint32 tile, uint32 offset) { return osmmap::RecordId(tile, offset); }

// A map written once per program into a temporary folder.
struct Written {
  osmroads::Network net;
  std::unique_ptr<osmmap::OsmMap> map;
  std::string root;
  ~Written() {
    if (!root.empty()) std::filesystem::remove_all(root);
  }
};

std::unique_ptr<Written> Write(osmroads::Network net, const osmmap::Options& o = osmmap::Options()) {
  std::unique_ptr<Written> w(new Written);
  w->net = std::move(net);
  w->map.reset(new osmmap::OsmMap(w->net, o));
  char tmpl[] = "/tmp/wayline_osm_mapXXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("no temporary folder");
  w->root = tmpl;
  w->map->WriteTo(w->root);
  return w;
}

const Written& Extract(const std::string& name) {
  static std::map<std::string, std::unique_ptr<Written>> maps;
  auto& m = maps[name];
  if (!m) {
    const std::string path = std::string(WAYLINE_OSM_DATA) + "/" + name;
    osmroads::Network net = osmroads::Read(path);
    net.features = osmroads::ReadFeatures(path);
    net.places = osmroads::ReadPlaces(path, &net.addresses);
    net.admins = osmroads::ReadAdminAreas(path);
    osmmap::Options o;
    o.country = uint8_t(CountryIndexFromIso3(name == "monaco.osm.gz" ? "MCO" : "AND"));
    m = Write(std::move(net), o);
  }
  return *m;
}

// Four ways meet at node 2 (a through road split there, a side street and a
// one-way lane), a ref-only road crosses a tile border, and a restriction
// forbids turning from the side street into the lane; the through road has
// turn markings along it, the ref-only road against it and a signpost.
std::string Fixture() {
  const std::string path = std::string(testing::TempDir()) + "osm_map_fixture.osm";
  std::ofstream(path) << R"(<?xml version="1.0" encoding="UTF-8"?>
<osm version="0.6" generator="hand">
 <node id="1" lat="42.5071" lon="1.5338"/>
 <node id="2" lat="42.5082" lon="1.5341"/>
 <node id="3" lat="42.5094" lon="1.5339"/>
 <node id="4" lat="42.5083" lon="1.5356"/>
 <node id="5" lat="42.5080" lon="1.5322"/>
 <node id="6" lat="42.5086" lon="1.5601"/>
 <way id="10"><nd ref="1"/><nd ref="2"/><nd ref="3"/><tag k="highway" v="primary"/><tag k="name" v="Avinguda Meritxell"/>
  <tag k="ref" v="CG-1"/><tag k="maxspeed" v="50"/><tag k="turn:lanes" v="left|through;right"/></way>
 <way id="11"><nd ref="5"/><nd ref="2"/><tag k="highway" v="residential"/><tag k="name" v="Carrer Major"/></way>
 <way id="12"><nd ref="2"/><nd ref="4"/><tag k="highway" v="service"/><tag k="oneway" v="-1"/><tag k="tunnel" v="yes"/></way>
 <way id="13"><nd ref="4"/><nd ref="6"/><tag k="highway" v="secondary"/><tag k="ref" v="CS-200"/>
  <tag k="turn:lanes:backward" v="reverse;left||merge_to_right"/><tag k="destination" v="Encamp; Canillo"/>
  <tag k="destination:ref" v="CG-2"/></way>
 <relation id="20"><member type="way" ref="11" role="from"/><member type="node" ref="2" role="via"/>
  <member type="way" ref="12" role="to"/><tag k="type" v="restriction"/><tag k="restriction" v="no_left_turn"/>
 </relation>
</osm>
)";
  return path;
}

class OsmMapTest : public testing_platform::PlatformTest {
 protected:
  void TearDown() override {
    reader.reset();
    scene.reset();
    PlatformTest::TearDown();
  }
  void Open(const Written& w) {
    written = &w;
    scene.reset(new CMapScene(std::u16string(w.root.begin(), w.root.end()).c_str()));
    map = scene->GetMultiMapMgr().CreateMap(w.map->options.mapId);
    ASSERT_NE(nullptr, map);
    reader.reset(new C3DFile(map->GetMapId(), 0));
    ASSERT_TRUE(reader->InitPrivate(map, nullptr, true));
  }
  // Opens the Andorra map and lists the tiles its records lie in.
  void OpenAndorraTiles(std::set<uint32>& tiles) {
    const Written& w = Extract("andorra.osm.pbf");
    ASSERT_NO_FATAL_FAILURE(Open(w));
    for (const auto& r : w.map->records) tiles.insert(r.tile);
    ASSERT_GT(tiles.size(), 4u);
    ASSERT_NE(nullptr, reader->GetReader());
  }
  TLinkRoutingData Route(const osmmap::Record& r) {
    TLinkRoutingData d;
    EXPECT_TRUE(reader->ReadLinkRouteData(&d, IdOf(r.tile, r.offset), nullptr));
    return d;
  }
  // The records named at one end of a routing record (none when the end
  // names the record itself: a dead end).
  std::set<Key> End(const TLinkRoutingData& d, bool last, const osmmap::Record& self) {
    return osmmap::NamedAtEnd(d, last, self);
  }
  size_t LinkOf(const Key& k) {
    const osmmap::Record* r = written->map->Find(k.first, k.second);
    EXPECT_NE(nullptr, r) << "no record at tile " << k.first << " offset " << k.second;
    return r ? r->link : SIZE_MAX;
  }

  // The node section of a tile through the map's node loader.
  void LoadNodes(uint32 tile, CNodTileData* got) {
    CQTreeNode* n = map->GetNode(tile, true, false);
    ASSERT_TRUE(n && n->IsHeaderRead());
    std::vector<uint8> data(n->m_nodeSize);
    ASSERT_EQ(int32(data.size()), map->GetMapDB().ReadMapData_Offbrd(tile, data.data(), 0, uint32(data.size()),
                                                                    kMDT_Nodes, false, true, nullptr));
    bool leaveOut = false;
    ASSERT_TRUE(got->Load(map, n, data.data(), uint32(data.size()), leaveOut));
  }

  const Written* written = nullptr;
  std::unique_ptr<CMapScene> scene;
  CQTMapMgr* map = nullptr;
  std::unique_ptr<C3DFile> reader;
};

const char* const kExtracts[] = {"monaco.osm.gz", "andorra.osm.pbf"};

TEST_F(OsmMapTest, UpperLevelStreetsOfTheStringTilesFollowTheirWays) {
  // The tile-contents loader decodes the upper-level streets of the string
  // tiles and of the tiles one level below them: every record of classes
  // 0-4, on the tile's grid, within a grid step of its way's own points,
  // with fewer points than the way, named from the string tile's strings.
  const Written& w = Extract("andorra.osm.pbf");
  Open(w);
  tq7PBlockAlloc arena(uint8(0));
  struct Level {
    const std::map<uint32_t, std::vector<osmmap::UpperStreet>>* tiles;
    uint32 shift;
    int32 reach;  // simplification + grid rounding
  } levels[] = {{&w.map->upperStreets, 2, 5}, {&w.map->middleStreets, 1, 3}};
  for (const Level& level : levels) {
    SCOPED_TRACE(level.shift);
    uint32 records = 0, points = 0, original = 0, named = 0;
    for (const auto& t : *level.tiles) {
      SCOPED_TRACE(testing::Message() << "tile " << t.first);
      CQTreeNode* n = map->GetNode(t.first, true, false);
      ASSERT_TRUE(n && n->IsHeaderRead());
      EXPECT_EQ(osmmap::OsmMap::kLevels - level.shift, n->GetLevel());
      std::vector<uint8> data(n->m_roadSize);
      ASSERT_EQ(int32(data.size()), map->GetMapDB().ReadMapData_Offbrd(t.first, data.data(), 0, uint32(data.size()),
                                                                      kMDT_Roads, false, true, nullptr));
      CRoaTileData roads(&arena);
      ASSERT_TRUE(roads.LoadUpperLevelsStreets(map, n, data.data(), uint32(data.size()), false));
      EXPECT_EQ(level.shift, roads.GetCoordinateShift());
      size_t k = 0;
      for (uint32 cls = 0; cls < 11; ++cls)
        for (uint32 i = 0; i < roads.GetLinkCount(cls); ++i, ++k) {
          ASSERT_LT(k, t.second.size());
          CLink& l = roads.GetLinks(cls)[i];
          const osmmap::UpperStreet& u = t.second[k];
          EXPECT_EQ(u.roadClass, cls);
          EXPECT_LE(cls, 4u);
          ASSERT_GE(l.GetNumPoints(), 2u);
          const auto& way = w.net.links[u.link].points;
          for (uint32 j = 0; j < l.GetNumPoints(); ++j) {
            const vec2i p = l.GetPoints()[j];
            int32 nearest = 0x7FFFFFFF;
            for (size_t q = 0; q + 1 < way.size(); ++q)
              nearest = std::min(nearest,
                                 tq7PGeometry2D::DistanceToSegment(vec2i(way[q].first, way[q].second),
                                                                   vec2i(way[q + 1].first, way[q + 1].second), p));
            EXPECT_LE(nearest, level.reach) << "point " << j << " of link " << u.link;
          }
          const std::string& wayName = w.net.ways[w.net.links[u.link].way].name;
          // a named record reads its way's name from the string tile above it
          ASSERT_TRUE(l.FillValidNames(&roads));
          if (!wayName.empty() && l.GetNames()->count > 0) {
            const std::u16string want(tq7PWString(tq7PAString(wayName.c_str())).GetString());
            bool found = false;
            for (uint32 q = 0; q < l.GetNames()->count; ++q)
              found = found || std::u16string(l.GetNames()->items[q].text) == want;
            EXPECT_TRUE(found) << wayName;
            ++named;
          }
          points += l.GetNumPoints();
          original += uint32(way.size());
          ++records;
        }
      EXPECT_EQ(t.second.size(), k);
    }
    EXPECT_GT(records, 100u);
    EXPECT_GT(named, 50u);
    EXPECT_LT(points, original) << "simplified";
    std::printf("andorra upper-level streets (shift %u): %u records, %u points (ways: %u points)\n", level.shift,
                records, points, original);
  }
}

// The house numbers of both extracts come back in the address parts of the
// records of their streets: every number lies in the range of one side
// (odd numbers on the first, even ones on the second), and Avinguda
// Meritxell 11 is on a record of Avinguda Meritxell.
TEST_F(OsmMapTest, HouseNumbersReadBackOnTheirStreets) {
  for (const char* name : kExtracts) {
    SCOPED_TRACE(name);
    const Written& w = Extract(name);
    Open(w);
    ASSERT_FALSE(w.net.addresses.empty());
    uint32 placed = 0;
    bool meritxell = false;
    for (const auto& rec : w.map->records) {
      if (rec.houseNumbers.empty()) continue;
      const osmroads::Way& way = w.net.ways[w.net.links[rec.link].way];
      SCOPED_TRACE(way.name);
      TLinkAllData a;
      TLocAddressRecord addr;
      uint32 size = 0;
      ASSERT_EQ(0, reader->ReadLinkDraw(nullptr, rec.offset, &a, &addr, size, kRLT_ADDRESS, rec.tile));
      ASSERT_GE(a.nAddressRecord, 0);
      for (uint32 n : rec.houseNumbers) {
        const TLocAddressRecord::TSide& s = addr.side[n % 2 ? 0 : 1];
        EXPECT_LE(s.nFirst, n);
        EXPECT_GE(s.nLast, n);
        meritxell |= way.name == "Avinguda Meritxell" && n == 11;
        ++placed;
      }
    }
    EXPECT_GT(placed * 2, uint32(w.net.addresses.size())) << "most numbers find their street";
    if (std::string(name) == "andorra.osm.pbf") {
      EXPECT_TRUE(meritxell);
    }
    std::printf("%s: %u of %zu house numbers on their streets\n", name, placed, w.net.addresses.size());
  }
}

// The settlements of the extract come back from the node sections of the
// string tiles and of the tiles one level below them (the tile-contents
// loader): each with its type, its position on the tile's grid (within a
// grid step of the place node) and its name, read through the string
// tile's strings; Encamp and Andorra la Vella among them.
TEST_F(OsmMapTest, SettlementsComeBackAsNamedNodes) {
  const Written& w = Extract("andorra.osm.pbf");
  Open(w);
  tq7PBlockAlloc arena(uint8(0));
  struct Level {
    const std::map<uint32_t, std::vector<osmmap::PlaceNode>>* tiles;
    uint32 below;  // levels under the string tile
    int32 step;
  } levels[] = {{&w.map->placeNodes, 0, 8}, {&w.map->middleNodes, 1, 4}};
  for (const Level& level : levels) {
    SCOPED_TRACE(level.below);
    std::set<std::string> seen;
    uint32 nodes = 0;
    for (const auto& t : *level.tiles) {
      SCOPED_TRACE(testing::Message() << "tile " << t.first);
      CNodTileData got(&arena);
      ASSERT_NO_FATAL_FAILURE(LoadNodes(t.first, &got));
      uint32 c = 0, r = 0, l = 0;
      TQ7DecodeTileId(t.first, c, r, l);
      EXPECT_EQ(osmmap::OsmMap::kLevels - 2 + level.below, l);
      EXPECT_EQ(mapwriter::MakeTileId(c >> level.below, r >> level.below, l - level.below), got.GetStringTileId());
      size_t k = 0;
      for (uint32 type = 0; type < 15; ++type)
        for (uint32 i = 0; i < got.GetNodeCount(type); ++i, ++k) {
          ASSERT_LT(k, t.second.size());
          const osmmap::PlaceNode& want = t.second[k];
          const osmroads::Place& place = w.net.places[want.place];
          EXPECT_EQ(osmmap::PlaceNodeType(place.value), int32(type)) << place.name;
          const CNodData& d = got.GetNodes(type)[i];
          EXPECT_EQ(want.pos.first, d.x);
          EXPECT_EQ(want.pos.second, d.y);
          EXPECT_LE(std::abs(d.x - place.point.first), level.step) << place.name;
          EXPECT_LE(std::abs(d.y - place.point.second), level.step) << place.name;
          wchar name[256] = {0}, detail[256] = {0};
          ASSERT_TRUE(d.GetNameAndDetail(map, 1, name, detail, 256)) << place.name;
          EXPECT_EQ(std::u16string(tq7PWString(tq7PAString(place.name.c_str())).GetString()), std::u16string(name))
              << place.name;
          seen.insert(place.name);
          ++nodes;
        }
      EXPECT_EQ(t.second.size(), k);
    }
    EXPECT_GT(nodes, 20u);
    EXPECT_TRUE(seen.count("Encamp"));
    EXPECT_TRUE(seen.count("Andorra la Vella"));
    std::printf("andorra settlements as nodes (%u below the string tiles): %u\n", level.below, nodes);
  }
}

// The settlements come back from the node sections of the detailed tiles
// with streets as well: each at its own map unit, with its type and its
// name; every settlement of a string tile that lies in such a tile is there.
TEST_F(OsmMapTest, SettlementsComeBackFromTheirDetailedTiles) {
  const Written& w = Extract("andorra.osm.pbf");
  Open(w);
  tq7PBlockAlloc arena(uint8(0));
  const std::set<uint32_t> withStreets(w.map->detailedTiles.begin(), w.map->detailedTiles.end());
  std::map<uint32, std::vector<const osmmap::PlaceNode*>> byTile;
  size_t expected = 0;
  for (const auto& t : w.map->placeNodes)
    for (const osmmap::PlaceNode& pn : t.second) {
      const osmroads::Place& p = w.net.places[pn.place];
      const uint32_t tile = mapwriter::MakeTileId(uint32_t(p.point.first - w.map->west) / osmmap::OsmMap::kDetailSide,
                                                  uint32_t(p.point.second - w.map->south) / osmmap::OsmMap::kDetailSide,
                                                  osmmap::OsmMap::kLevels);
      EXPECT_EQ(withStreets.count(tile) != 0, pn.inDetailedTile) << p.name;
      if (!pn.inDetailedTile) continue;
      EXPECT_EQ(tile, pn.detailedTile) << p.name;
      byTile[tile].push_back(&pn);
      ++expected;
    }
  std::set<std::string> seen;
  for (const auto& t : byTile) {
    SCOPED_TRACE(testing::Message() << "detailed tile " << t.first);
    CNodTileData got(&arena);
    ASSERT_NO_FATAL_FAILURE(LoadNodes(t.first, &got));
    for (const osmmap::PlaceNode* pn : t.second) {
      const osmroads::Place& place = w.net.places[pn->place];
      ASSERT_LT(uint32(pn->type), uint32(osmmap::kPoiNodeType));
      const CNodData* d = nullptr;
      for (uint32 i = 0; i < got.GetNodeCount(pn->type); ++i) {
        const CNodData& n = got.GetNodes(pn->type)[i];
        if (n.x == place.point.first && n.y == place.point.second) d = &n;
      }
      ASSERT_NE(nullptr, d) << place.name << " at its own map unit";
      wchar name[256] = {0}, detail[256] = {0};
      ASSERT_TRUE(d->GetNameAndDetail(map, 1, name, detail, 256)) << place.name;
      EXPECT_EQ(std::u16string(tq7PWString(tq7PAString(place.name.c_str())).GetString()), std::u16string(name));
      seen.insert(place.name);
    }
    size_t settlements = 0;
    for (uint32 type = 0; type < osmmap::kPoiNodeType; ++type) settlements += got.GetNodeCount(type);
    EXPECT_EQ(t.second.size(), settlements) << "no other nodes below the points of interest";
  }
  EXPECT_GT(expected, 20u);
  EXPECT_TRUE(seen.count("Andorra la Vella"));
  EXPECT_TRUE(seen.count("Encamp"));
}

// The named amenities, shops and tourism nodes of the extract come back
// from the node sections of their detailed tiles: through the road-network
// reader's tile points of interest (class, category, exact position, how
// many per tile, and the category filter) and through the map's node loader
// (type and name). Every one lying in a detailed tile with named streets is
// there.
TEST_F(OsmMapTest, PointsOfInterestComeBackAsTileNodes) {
  const Written& w = Extract("andorra.osm.pbf");
  Open(w);
  ASSERT_FALSE(w.map->poiNodes.empty());
  const recti& r = reader->GetMapRect();
  uint32 count = 0;
  map->ClearCollectedTiles();
  ASSERT_TRUE(map->CollectVisibleTiles(recti(r.left, std::min(r.top, r.bottom), r.right, std::max(r.top, r.bottom), true),
                                       count, false, true));
  std::map<uint32, int32> indexOf;
  for (uint32 i = 0; i < count; ++i) indexOf[map->GetTileData(i, true)->GetTileId()] = int32(i);
  tq7PBlockAlloc arena(uint8(0));
  std::set<size_t> found;
  uint32 shops = 0;
  // the settlements of a detailed tile, classes below the points of interest
  std::map<uint32, uint32> settlementsOf;
  for (const auto& t : w.map->placeNodes)
    for (const osmmap::PlaceNode& pn : t.second) settlementsOf[pn.detailedTile] += pn.inDetailedTile;
  for (const auto& t : w.map->poiNodes) {
    SCOPED_TRACE(testing::Message() << "detailed tile " << t.first);
    ASSERT_TRUE(indexOf.count(t.first));
    const uint32 settlements = settlementsOf[t.first];
    std::vector<TPoiStruct> pois(settlements + t.second.size() + 1);
    int32 n = int32(pois.size());
    uint32 tileId = 0;
    ASSERT_TRUE(reader->GetTilePOIs(indexOf[t.first], pois.data(), n, tileId, nullptr, 0, 12));
    EXPECT_EQ(t.first, tileId);
    ASSERT_EQ(int32(settlements + t.second.size()), n);
    for (uint32 k = 0; k < settlements; ++k) EXPECT_LT(pois[k].nClass, osmmap::kPoiNodeType);
    for (size_t k = 0; k < t.second.size(); ++k) {
      const osmmap::PoiNode& want = t.second[k];
      const TPoiStruct& got = pois[settlements + k];
      EXPECT_EQ(osmmap::kPoiNodeType, got.nClass);
      EXPECT_EQ(want.category, got.nCategory);
      EXPECT_EQ(want.category, osmmap::PoiCategoryOf(w.net.places[want.place].key, w.net.places[want.place].value));
      EXPECT_EQ(vec2i(want.pos.first - r.left, r.top - want.pos.second), got.ptPosition);
      EXPECT_EQ(w.net.places[want.place].point, want.pos);
    }
    // only the shops (the category filter passes the other classes)
    uint8 accepted[32] = {};
    accepted[osmmap::kPoiShop >> 3] = uint8(1 << (osmmap::kPoiShop & 7));
    n = int32(pois.size());
    ASSERT_TRUE(reader->GetTilePOIs(indexOf[t.first], pois.data(), n, tileId, accepted, 0, 12));
    const auto tileShops = std::count_if(t.second.begin(), t.second.end(),
                                         [](const osmmap::PoiNode& p) { return p.category == osmmap::kPoiShop; });
    EXPECT_EQ(int32(settlements + tileShops), n);
    shops += uint32(tileShops);
    // names through the node loader
    CNodTileData got(&arena);
    ASSERT_NO_FATAL_FAILURE(LoadNodes(t.first, &got));
    ASSERT_EQ(t.second.size(), got.GetNodeCount(osmmap::kPoiNodeType));
    for (size_t k = 0; k < t.second.size(); ++k) {
      const osmroads::Place& place = w.net.places[t.second[k].place];
      const CNodData& d = got.GetNodes(osmmap::kPoiNodeType)[k];
      EXPECT_EQ(t.second[k].category, d.category);
      wchar name[256] = {0}, detail[256] = {0};
      ASSERT_TRUE(d.GetNameAndDetail(map, 1, name, detail, 256)) << place.name;
      EXPECT_EQ(std::u16string(tq7PWString(tq7PAString(place.name.c_str())).GetString()), std::u16string(name));
      found.insert(t.second[k].place);
    }
  }
  // every point of interest in a detailed tile with streets whose string
  // tile (4 x 4 detailed tiles) names streets (by name or number)
  std::set<uint32> withStreets;
  std::set<std::pair<uint32, uint32>> namedCells;
  for (const auto& rec : w.map->records) {
    withStreets.insert(rec.tile);
    const osmroads::Way& way = w.net.ways[w.net.links[rec.link].way];
    if (!way.name.empty() || !way.ref.empty())
      namedCells.insert({(rec.tile & 0x3FF) >> 2, ((rec.tile >> 10) & 0x1FF) >> 2});
  }
  uint32 expected = 0;
  for (size_t i = 0; i < w.net.places.size(); ++i) {
    const osmroads::Place& p = w.net.places[i];
    if (p.key == "place") continue;
    const uint32 c = uint32(p.point.first - w.map->west) / 1600, row = uint32(p.point.second - w.map->south) / 1600;
    if (!withStreets.count(mapwriter::MakeTileId(c, row, 6)) || !namedCells.count({c >> 2, row >> 2})) continue;
    ++expected;
    EXPECT_TRUE(found.count(i)) << p.key << "=" << p.value << " " << p.name;
  }
  EXPECT_EQ(expected, found.size());
  EXPECT_GT(found.size(), 50u);
  EXPECT_GT(shops, 10u);
  std::printf("andorra points of interest as nodes: %zu (%u shops)\n", found.size(), shops);
}

// The streets name their administrative areas through the road-network
// reader: the drawing record's admin area, read in its string tile, gives
// the name of the parish (admin_level 7) that holds the street and the
// country's code: "Encamp" and "Andorra la Vella" for streets at their
// centres, and for every street a parish of the extract or the country
// alone (the extract's country border and one parish are not closed rings;
// roads over the border lie outside).
TEST_F(OsmMapTest, StreetsNameTheirAdministrativeAreas) {
  const Written& w = Extract("andorra.osm.pbf");
  Open(w);
  std::set<std::string> parishes;
  for (const auto& a : w.net.admins)
    if (a.adminLevel == 7) parishes.insert(a.name);
  ASSERT_TRUE(parishes.count("Encamp"));
  ASSERT_TRUE(parishes.count("Andorra la Vella"));
  auto textOf = [&](const osmmap::Record& rec) {
    TLinkAllData a;
    uint32 size = 0;
    EXPECT_EQ(0, reader->ReadLinkDraw(nullptr, rec.offset, &a, nullptr, size, kRLT_POINTS | kRLT_TEXTS | kRLT_NAME,
                                      rec.tile));
    tq7PWString text;
    EXPECT_TRUE(reader->GetAdminAreaText(int32(a.dwAdminRef), reader->GetStringTileId(rec.tile), text, 0x1F));
    return std::string(tq7PAString(text).GetString());
  };
  std::map<std::string, uint32> streets;
  for (const auto& rec : w.map->records) {
    const std::string text = textOf(rec);
    ++streets[text];
    EXPECT_TRUE(text == "[AND]" || std::any_of(parishes.begin(), parishes.end(), [&](const std::string& p) {
                  return text == "[" + p + "; AND]";
                })) << text;
  }
  EXPECT_GE(streets["[Encamp; AND]"], 100u);
  EXPECT_GE(streets["[Andorra la Vella; AND]"], 100u);
  EXPECT_LE(streets["[AND]"] * 4, uint32(w.map->records.size()));
  const struct {
    double lon, lat;
    const char* parish;
  } centres[] = {{1.5797, 42.5345, "Encamp"}, {1.5218, 42.5063, "Andorra la Vella"}};
  for (const auto& c : centres) {
    const int64_t node = osmmap::NearestJunction(*w.map, w.net, c.lon, c.lat);
    for (const auto& rec : w.map->records)
      if (rec.nodeA == node || rec.nodeB == node) {
        EXPECT_EQ("[" + std::string(c.parish) + "; AND]", textOf(rec));
      }
  }
  for (const auto& s : streets) std::printf("andorra street records in \"%s\": %u\n", s.first.c_str(), s.second);
}

// Areas and line features come back from the string tiles' area sections
// as written, inside their tile; the pieces of a polygon cover its whole
// surface and the pieces of a line its whole length wherever every tile
// under it holds names (cut points are rounded to whole units).
TEST_F(OsmMapTest, AreaPiecesCoverTheirFeatures) {
  typedef std::vector<std::pair<int32_t, int32_t>> Pts;
  const Written& w = Extract("andorra.osm.pbf");
  Open(w);
  ASSERT_FALSE(w.map->areas.empty());
  auto surface = [](const Pts& p) {
    double twice = 0;
    for (size_t i = 0; i < p.size(); ++i) {
      const auto& a = p[i];
      const auto& b = p[(i + 1) % p.size()];
      twice += double(a.first) * b.second - double(b.first) * a.second;
    }
    return std::fabs(twice) / 2;
  };
  auto length = [](const Pts& p) {
    double d = 0;
    for (size_t i = 1; i < p.size(); ++i) d += std::hypot(p[i].first - p[i - 1].first, p[i].second - p[i - 1].second);
    return d;
  };
  tq7PBlockAlloc arena(uint8(0));
  std::map<size_t, double> covered;  // feature -> surface or length of its pieces
  std::set<uint8_t> types;
  for (const auto& t : w.map->areas) {
    SCOPED_TRACE(testing::Message() << "string tile " << t.first);
    CQTreeNode* n = map->GetNode(t.first, true, false);
    ASSERT_TRUE(n && n->IsHeaderRead());
    std::vector<uint8> data(n->m_areaSize);
    ASSERT_EQ(int32(data.size()), map->GetMapDB().ReadMapData_Offbrd(t.first, data.data(), 0, uint32(data.size()),
                                                                    kMDT_Areas, false, true, nullptr));
    CAraTileData areas(&arena);
    ASSERT_TRUE(areas.Load(map, n, data.data(), uint32(data.size())));
    const recti& r = n->GetRect();
    std::map<uint32, uint32> seen;
    for (const osmmap::AreaPiece& piece : t.second) {
      CSMPAraData* got = areas.GetArea(piece.type, seen[piece.type]++);
      ASSERT_NE(nullptr, got);
      const bool polygon = piece.type < 10;
      Pts want = piece.points;
      if (polygon) want.push_back(want.front());
      Pts back;
      for (uint32 i = 0; i < got->m_numPoints; ++i) back.push_back({got->m_pPoints[i].x, got->m_pPoints[i].y});
      ASSERT_EQ(want, back) << "type " << int(piece.type);
      const int32 lowY = std::min(r.top, r.bottom), highY = std::max(r.top, r.bottom);
      for (const auto& p : back) {
        ASSERT_TRUE(p.first >= r.left && p.first <= r.right && p.second >= lowY && p.second <= highY)
            << p.first << "," << p.second;
      }
      covered[piece.feature] += polygon ? surface(piece.points) : length(piece.points);
      types.insert(piece.type);
    }
    for (uint32 type = 0; type < 15; ++type) EXPECT_EQ(seen[type], areas.GetCount(type)) << "type " << type;
  }
  // water, wood, residential land, industry, parks and rivers (the extract has no railway)
  EXPECT_EQ((std::set<uint8_t>{2, 3, 4, 6, 9, 10}), types);
  const std::set<uint32_t> named(w.map->stringTiles.begin(), w.map->stringTiles.end());
  const int32_t side = int32_t(osmmap::OsmMap::kDetailSide) << 2;
  size_t checked = 0;
  for (size_t i = 0; i < w.net.features.size(); ++i) {
    const osmroads::Feature& f = w.net.features[i];
    int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
    for (const auto& p : f.points) {
      x0 = std::min(x0, p.first), y0 = std::min(y0, p.second), x1 = std::max(x1, p.first), y1 = std::max(y1, p.second);
    }
    if (x0 <= w.map->west || y0 <= w.map->south) continue;
    bool under = true;
    for (int32_t c = (x0 - w.map->west) / side; c <= (x1 - w.map->west) / side; ++c)
      for (int32_t rr = (y0 - w.map->south) / side; rr <= (y1 - w.map->south) / side; ++rr)
        under = under && named.count(mapwriter::MakeTileId(uint32_t(c), uint32_t(rr), osmmap::OsmMap::kLevels - 2));
    const double whole = f.type < 10 ? surface(f.points) : length(f.points);
    if (!under || whole < (f.type < 10 ? 10000 : 100)) continue;
    EXPECT_NEAR(whole, covered[i], whole * 0.01 + 50) << "feature " << f.id << " type " << int(f.type);
    ++checked;
  }
  EXPECT_GT(checked, 100u);
}

// A tilted view looking south over Andorra's largest wood: while the far
// horizon line crosses the wood, its south edge lies beyond the line and its
// north edge before it, and the wood stays drawn; once the whole wood lies
// beyond the line it is hidden.
TEST_F(OsmMapTest, AWoodReachingInFrontOfTheFarHorizonStaysDrawn) {
  const Written& w = Extract("andorra.osm.pbf");
  Open(w);
  tq7PBlockAlloc arena(uint8(0));
  std::unique_ptr<CAraTileData> best;
  CSMPAraData* wood = nullptr;
  int64 largest = 0;
  for (const auto& t : w.map->areas) {
    CQTreeNode* n = map->GetNode(t.first, true, false);
    ASSERT_TRUE(n && n->IsHeaderRead());
    std::vector<uint8> data(n->m_areaSize);
    ASSERT_EQ(int32(data.size()), map->GetMapDB().ReadMapData_Offbrd(t.first, data.data(), 0, uint32(data.size()),
                                                                    kMDT_Areas, false, true, nullptr));
    std::unique_ptr<CAraTileData> areas(new CAraTileData(&arena));
    ASSERT_TRUE(areas->Load(map, n, data.data(), uint32(data.size())));
    bool taken = false;
    for (uint32 i = 0; i < areas->GetCount(2); ++i) {
      CSMPAraData* a = areas->GetArea(2, i);
      const int64 size = int64(a->m_bounds.right - a->m_bounds.left) * (a->m_bounds.bottom - a->m_bounds.top);
      if (size > largest) largest = size, wood = a, taken = true;
    }
    if (taken) best = std::move(areas);
  }
  ASSERT_NE(nullptr, wood);
  const recti box = wood->m_bounds;
  ASSERT_GT(box.bottom - box.top, 400);

  CMapController mc;
  camera_test::BaseTiles tiles(1000);
  ASSERT_TRUE(mc.Init(false));
  mc.SetViewport(480, 640, nullptr);
  mc.SetBaseMap(&tiles.base);
  C3DCamera& cam = mc.GetCamera();
  TAreaView view;
  view.controller = &mc;
  const vec2i corners[4] = {vec2i(box.left, box.top), vec2i(box.right, box.top), vec2i(box.left, box.bottom),
                            vec2i(box.right, box.bottom)};
  // The camera backs away northwards: the far line moves north over the wood.
  bool crossed = false, beyond = false;
  for (int32 back = 100; back < 400000 && !beyond; back += 100) {
    cam.SetPositionS((box.left + box.right) / 2 * 32, 2000 * 32, (box.bottom + back) * 32, nullptr, true);
    camera_test::Turn(cam, 20, 180);
    cam.Set3DMode();
    mc.UpdateView(false);
    ASSERT_FALSE(mc.IsFlatView());
    if (!mc.IsRectVisible(box, false)) continue;
    // beyond the far line's cross segment with all four corners
    const CMapController::TTileDisplayController::TSegment& far =
        mc.GetTileDisplay().GetSegment(CMapController::THorizonType(6), 0);
    uint32 cornersBeyond = 0;
    for (const vec2i& c : corners) cornersBeyond += tq7PGeometry2D::GetSide(far.S[3], far.S[2], c) == 1;
    const bool southBeyond = mc.IsPointBeyondHorizon(corners[0], 6), northBeyond = cornersBeyond == 4;
    // the south-west corner beyond the line and the north side in front of it
    const bool straddles = southBeyond && !mc.IsPointBeyondHorizon(corners[2], 6) &&
                           !mc.IsPointBeyondHorizon(corners[3], 6);
    if (!straddles && !(crossed && northBeyond)) continue;
    SCOPED_TRACE(testing::Message() << "camera " << back << " north of the wood");
    wood->m_flags = 0;
    ASSERT_TRUE(best->Culling(scene.get(), 1, view));
    if (!northBeyond) {
      EXPECT_TRUE(wood->m_flags & kAF_Visible);
      crossed = true;
    } else {
      EXPECT_FALSE(wood->m_flags & kAF_Visible);
      beyond = true;
    }
  }
  EXPECT_TRUE(crossed);
  EXPECT_TRUE(beyond);
}

// The same tilted view over Andorra's longest north-south street whose first
// point is its southern end: while horizon line 4 crosses the street, its
// first point lies beyond the line and its northern part in front of it, and
// the street stays drawn; once its whole rectangle lies beyond the line it is
// hidden.
TEST_F(OsmMapTest, AStreetReachingInFrontOfHorizonLineFourStaysDrawn) {
  const Written& w = Extract("andorra.osm.pbf");
  Open(w);
  tq7PBlockAlloc arena(uint8(0));
  std::unique_ptr<CRoaTileData> best;
  const CLink* street = nullptr;
  int32 tallest = 0;
  for (const auto& t : w.map->upperStreets) {
    CQTreeNode* n = map->GetNode(t.first, true, false);
    ASSERT_TRUE(n && n->IsHeaderRead());
    std::vector<uint8> data(n->m_roadSize);
    ASSERT_EQ(int32(data.size()), map->GetMapDB().ReadMapData_Offbrd(t.first, data.data(), 0, uint32(data.size()),
                                                                    kMDT_Roads, false, true, nullptr));
    std::unique_ptr<CRoaTileData> roads(new CRoaTileData(&arena));
    ASSERT_TRUE(roads->LoadUpperLevelsStreets(map, n, data.data(), uint32(data.size()), false));
    bool taken = false;
    for (uint32 cls = 0; cls < 11; ++cls)
      for (uint32 i = 0; i < roads->GetLinkCount(cls); ++i) {
        const CLink& l = roads->GetLinks(cls)[i];
        const recti box = l.GetBoundingBox();
        if (l.GetNumPoints() < 2 || l.GetPoints()[0].y != box.top) continue;
        if (box.bottom - box.top > tallest) tallest = box.bottom - box.top, street = &l, taken = true;
      }
    if (taken) best = std::move(roads);
  }
  ASSERT_NE(nullptr, street);
  ASSERT_GT(tallest, 400);
  const recti box = street->GetBoundingBox();

  CMapController mc;
  camera_test::BaseTiles tiles(1000);
  ASSERT_TRUE(mc.Init(false));
  mc.SetViewport(480, 640, nullptr);
  mc.SetBaseMap(&tiles.base);
  C3DCamera& cam = mc.GetCamera();
  const vec2i corners[4] = {vec2i(box.left, box.top), vec2i(box.right, box.top), vec2i(box.left, box.bottom),
                            vec2i(box.right, box.bottom)};
  // The camera backs away northwards: line 4 moves north over the street.
  bool crossed = false, beyond = false;
  for (int32 back = 100; back < 400000 && !beyond; back += 100) {
    cam.SetPositionS((box.left + box.right) / 2 * 32, 2000 * 32, (box.bottom + back) * 32, nullptr, true);
    camera_test::Turn(cam, 20, 180);
    cam.Set3DMode();
    mc.UpdateView(false);
    ASSERT_FALSE(mc.IsFlatView());
    if (!mc.IsRectVisible(box, false)) continue;
    // a point of the street in view and in front of the line
    bool inFront = false;
    for (uint32 j = 0; j < street->GetNumPoints(); ++j) {
      const vec2i p = street->GetPoints()[j];
      inFront = inFront || (mc.IsPointVisible(p) && !mc.IsPointBeyondHorizon(p, 4));
    }
    const CMapController::TTileDisplayController::TSegment& line =
        mc.GetTileDisplay().GetSegment(CMapController::THorizonType(4), 0);
    uint32 cornersBeyond = 0;
    for (const vec2i& c : corners) cornersBeyond += tq7PGeometry2D::GetSide(line.S[3], line.S[2], c) == 1;
    const bool allBeyond = cornersBeyond == 4;
    const bool straddles = mc.IsPointBeyondHorizon(street->GetPoints()[0], 4) && inFront;
    if (!straddles && !(crossed && allBeyond)) continue;
    SCOPED_TRACE(testing::Message() << "camera " << back << " north of the street");
    best->CullLinks(mc, 1, CRoaTileData::kCullTest);
    if (!allBeyond) {
      EXPECT_TRUE(street->m_flags & kLF_Visible);
      crossed = true;
    } else {
      EXPECT_FALSE(street->m_flags & kLF_Visible);
      beyond = true;
    }
  }
  EXPECT_TRUE(crossed);
  EXPECT_TRUE(beyond);
}

TEST_F(OsmMapTest, EveryRecordReadsBackWithTheTagsOfItsWay) {
  for (const char* name : kExtracts) {
    SCOPED_TRACE(name);
    const Written& w = Extract(name);
    Open(w);
    ASSERT_GT(w.map->records.size(), w.net.links.size()) << "links are cut at tile borders";
    for (const auto& rec : w.map->records) {
      const osmroads::Way& way = w.net.ways[w.net.links[rec.link].way];
      SCOPED_TRACE(testing::Message() << "way " << way.id << " tile " << rec.tile << " offset " << rec.offset);
      TLinkRoutingData d = Route(rec);
      ASSERT_EQ(rec.offset, d.dwLinkOffset);
      EXPECT_EQ(osmmap::RoadClassOf(way.highway), d.nAuxClass);
      EXPECT_EQ(uint32(way.oneWay), uint32(d.wAttributes & eRouteAttrOneWayMask));
      EXPECT_EQ(way.maxspeed ? way.maxspeed : osmmap::DefaultSpeed(d.nAuxClass), d.nSpeedAlong);
      EXPECT_EQ(std::min<uint32>(d.nAuxClass, 4), d.uiLayer);
      TLinkAllData a;
      uint32 size = 0;
      ASSERT_EQ(0, reader->ReadLinkDraw(nullptr, rec.offset, &a, nullptr, size, kRLT_POINTS | kRLT_TEXTS | kRLT_NAME,
                                        rec.tile));
      std::vector<vec2i> want;
      for (const auto& p : rec.points)
        want.push_back(vec2i(p.first - reader->GetMapRect().left, reader->GetMapRect().top - p.second));
      EXPECT_EQ(want, std::vector<vec2i>(a.arrPoints.begin(), a.arrPoints.end()));
      EXPECT_EQ(rec.name, std::u16string(a.wszName.GetString() ? a.wszName.GetString() : u""));
      EXPECT_EQ(way.name.empty() && way.ref.empty(), rec.name.empty());
      EXPECT_EQ(way.tunnel, (d.wAttributes & 0x0100) != 0);
    }
  }
}

TEST_F(OsmMapTest, WayLengthsAreTheGeodesicLengthsOfTheirNodes) {
  const GeographicLib::Geodesic& g = GeographicLib::Geodesic::WGS84();
  for (const char* name : kExtracts) {
    SCOPED_TRACE(name);
    const Written& w = Extract(name);
    Open(w);
    std::vector<double> decoded(w.net.ways.size(), 0);
    std::vector<uint32> records(w.net.ways.size(), 0);
    for (const auto& rec : w.map->records) {
      decoded[w.net.links[rec.link].way] += Route(rec).nLength;
      ++records[w.net.links[rec.link].way];
    }
    double worst = 0;
    for (size_t i = 0; i < w.net.ways.size(); ++i) {
      const osmroads::Way& way = w.net.ways[i];
      double length = 0;
      for (size_t k = 1; k < way.nodes.size(); ++k) {
        const auto& a = w.net.lonLat.at(way.nodes[k - 1]);
        const auto& b = w.net.lonLat.at(way.nodes[k]);
        double s = 0;
        g.Inverse(a.second, a.first, b.second, b.first, s);
        length += s;
      }
      // half a map unit (at most 0.7 m here) at each end of every segment,
      // and half a metre per record
      const double slack = 1.4 * double(way.nodes.size() + records[i]) + 0.5 * records[i];
      EXPECT_NEAR(length, decoded[i], slack) << "way " << way.id;
      worst = std::max(worst, std::abs(length - decoded[i]) / double(way.nodes.size()));
    }
    std::printf("%s: %zu ways, %zu records, largest length difference %.3f m per node\n", name, w.net.ways.size(),
                w.map->records.size(), worst);
  }
}

TEST_F(OsmMapTest, JunctionsConnectTheWaysMeetingAtTheirNode) {
  for (const char* name : kExtracts) {
    SCOPED_TRACE(name);
    const Written& w = Extract(name);
    Open(w);
    // the links of the data ending at each node; a link shorter than a map
    // unit is not written and its two nodes count as one
    const GeographicLib::Geodesic& g = GeographicLib::Geodesic::WGS84();
    std::map<int64, int64> same;
    std::function<int64(int64)> node = [&](int64 n) { return same.count(n) ? node(same[n]) : n; };
    for (size_t i : w.map->collapsedLinks) {
      const auto& l = w.net.links[i];
      const auto &a = w.net.lonLat.at(l.nodes.front()), &b = w.net.lonLat.at(l.nodes.back());
      double s = 0;
      g.Inverse(a.second, a.first, b.second, b.first, s);
      EXPECT_LT(s, 1.5) << "link " << i << " is left out";
      if (node(l.nodes.front()) != node(l.nodes.back())) same[node(l.nodes.front())] = node(l.nodes.back());
    }
    std::set<size_t> collapsed(w.map->collapsedLinks.begin(), w.map->collapsedLinks.end());
    std::map<int64, std::multiset<size_t>> ending;
    for (size_t i = 0; i < w.net.links.size(); ++i) {
      if (collapsed.count(i)) continue;
      ending[node(w.net.links[i].nodes.front())].insert(i);
      ending[node(w.net.links[i].nodes.back())].insert(i);
    }
    uint32 ends = 0, crowded = 0;
    for (const auto& rec : w.map->records) {
      TLinkRoutingData d = Route(rec);
      for (bool last : {false, true}) {
        const int64 at = last ? rec.nodeB : rec.nodeA;
        if (at == 0) continue;  // a cut at a tile border or a record split
        SCOPED_TRACE(testing::Message() << "node " << at << " tile " << rec.tile << " offset " << rec.offset);
        // each record is named once; a record closed on itself (a loop in
        // one piece) does not name itself
        const std::multiset<size_t>& here = ending[node(at)];
        std::set<size_t> want(here.begin(), here.end());
        if (rec.nodeA == rec.nodeB || here.count(rec.link) == 1) want.erase(rec.link);
        std::set<size_t> got;
        for (const Key& k : End(d, last, rec)) got.insert(LinkOf(k));
        EXPECT_EQ(want, got);
        ++ends;
        crowded += got.size() > 2 ? 1 : 0;
      }
    }
    EXPECT_GT(ends, w.net.links.size());
    EXPECT_GT(crowded, 0u) << "some ends meet more than two links (long headers)";
  }
}

TEST_F(OsmMapTest, TheGraphReadBackHasTheComponentsOfTheStreets) {
  for (const char* name : kExtracts) {
    SCOPED_TRACE(name);
    const Written& w = Extract(name);
    Open(w);
    // components of the data: links joined at shared end nodes
    std::vector<size_t> parent(w.net.links.size());
    for (size_t i = 0; i < parent.size(); ++i) parent[i] = i;
    std::function<size_t(size_t)> root = [&](size_t i) { return parent[i] == i ? i : parent[i] = root(parent[i]); };
    std::map<int64, size_t> firstAt;
    for (size_t i = 0; i < w.net.links.size(); ++i)
      for (int64 n : {w.net.links[i].nodes.front(), w.net.links[i].nodes.back()}) {
        auto it = firstAt.emplace(n, i).first;
        parent[root(i)] = root(it->second);
      }
    // components walked only through the reader
    std::set<Key> seen;
    std::set<std::set<size_t>> components;
    for (const auto& rec : w.map->records) {
      if (seen.count({rec.tile, rec.offset})) continue;
      std::set<size_t> links;
      std::vector<Key> todo{{rec.tile, rec.offset}};
      seen.insert(todo.back());
      while (!todo.empty()) {
        Key k = todo.back();
        todo.pop_back();
        links.insert(LinkOf(k));
        TLinkRoutingData d;
        ASSERT_TRUE(reader->ReadLinkRouteData(&d, IdOf(k.first, k.second), nullptr));
        for (const auto& c : d.arrConnected) {
          Key n{uint32(uint64(c.nLinkId) >> 32), uint32(c.nLinkId)};
          if (seen.insert(n).second) todo.push_back(n);
        }
      }
      components.insert(links);
    }
    // a link shorter than a map unit joins its nodes but has no record
    std::map<size_t, std::set<size_t>> byRoot;
    std::set<size_t> collapsed(w.map->collapsedLinks.begin(), w.map->collapsedLinks.end());
    for (size_t i = 0; i < parent.size(); ++i)
      if (!collapsed.count(i)) byRoot[root(i)].insert(i);
    std::set<std::set<size_t>> want;
    for (auto& c : byRoot) want.insert(c.second);
    EXPECT_EQ(want.size(), components.size());
    EXPECT_TRUE(want == components);
  }
}

TEST_F(OsmMapTest, PictureOfAndorraAsReadBack) {
  // Every record as the reader gives it: its shape in its class colour, an
  // arrow on one-way records, junctions (ends where three or more records
  // meet) as dots.
  const Written& w = Extract("andorra.osm.pbf");
  Open(w);
  std::vector<roadnet_test::PictureLink> links;
  std::vector<vec2i> junctions;
  for (const auto& rec : w.map->records) {
    TLinkAllData a;
    uint32 size = 0;
    ASSERT_EQ(0, reader->ReadLinkDraw(nullptr, rec.offset, &a, nullptr, size, kRLT_POINTS, rec.tile));
    TLinkRoutingData d = Route(rec);
    links.push_back({std::vector<vec2i>(a.arrPoints.begin(), a.arrPoints.end()), uint8(d.wAttributes & 3),
                     roadnet_test::RoadClassColour(d.nAuxClass)});
    if (rec.nodeA && End(d, false, rec).size() >= 2) junctions.push_back(a.arrPoints.front());
    if (rec.nodeB && End(d, true, rec).size() >= 2) junctions.push_back(a.arrPoints.back());
  }
  // under the roads, the areas and rivers of the string tiles as written (in
  // the records' local units: east from the west edge, south from the north edge)
  std::vector<roadnet_test::PictureArea> areas;
  for (const auto& t : w.map->areas)
    for (const osmmap::AreaPiece& piece : t.second) {
      static const std::map<uint8_t, uint32> colours = {{2, 0x0080C090}, {3, 0x00E0E0E8}, {4, 0x00D8C8E0},
                                                        {6, 0x00A0E0B0}, {9, 0x00F0C080}, {10, 0x00E0A060},
                                                        {11, 0x00404040}};
      roadnet_test::PictureArea a;
      for (const auto& p : piece.points) a.points.push_back(vec2i(p.first - w.map->west, w.map->south + osmmap::OsmMap::kSide - p.second));
      a.polygon = piece.type < 10;
      auto c = colours.find(piece.type);
      if (c != colours.end()) a.colour = c->second;
      areas.push_back(a);
    }
  // The junctions are counted, not drawn: their dots would hide the streets.
  std::vector<vec2i> placed;
  const std::string path = roadnet_test::DrawNetwork(links, {}, "andorra_read_back", {}, {}, &placed, areas);
  ASSERT_FALSE(path.empty());
  EXPECT_TRUE(roadnet_test::OnDrawnPixels(path, placed));
  EXPECT_GT(junctions.size(), 100u);
  std::printf("andorra picture: %s (a plot of the streets read back, coloured by road class, one-way arrows, over "
              "the areas and rivers; %zu records, %zu junction ends, %zu area pieces)\n",
              path.c_str(), links.size(), junctions.size(), areas.size());
  // the demo keeps a copy of the map
  if (const char* keep = std::getenv("OSM_MAP_DEMO_DIR")) {
    std::printf("andorra map: %s\n", w.map->WriteTo(keep).c_str());
  }
}

TEST_F(OsmMapTest, NearestLinkIsTheNearestOfAllRecords) {
  // Points around Andorra la Vella: the ring search over the tiles finds the
  // link a search over every written record finds (same flat metres).
  const Written& w = Extract("andorra.osm.pbf");
  Open(w);
  const CWGS84Utils& m = *reader->GetWGS84();
  auto local = [&](const std::pair<int32, int32>& p) {
    return vec2i(p.first - reader->GetMapRect().left, reader->GetMapRect().top - p.second);
  };
  uint32 checked = 0;
  for (int32 i = 0; i < 40; ++i) {
    const std::pair<int32, int32> abs{152100 + (i % 8) * 230 - 900, 4250600 + (i / 8) * 170 - 300};
    const vec2i p = local(abs), pm = m.MapUnitsToMetres(p);
    int32 best = 0x7FFFFFFF;
    for (const auto& r : w.map->records)
      for (size_t k = 0; k + 1 < r.points.size(); ++k) {
        vec2i foot;
        tq7PGeometry2D::ProjectPointOnSegment(foot, m.MapUnitsToMetres(local(r.points[k])),
                                              m.MapUnitsToMetres(local(r.points[k + 1])), pm);
        best = std::min(best, tq7PGeometry2D::Distance(foot, pm));
      }
    SCOPED_TRACE(testing::Message() << "point " << abs.first << "," << abs.second << ", nearest " << best << " m");
    TLinkAllData* link = nullptr;
    TNodeAllData node;
    TNodeAllData* nodeOut = &node;
    int32 linkDistance = 0, nodeDistance = 0;
    ASSERT_TRUE(reader->FindNearestMapObjects(p, link, linkDistance, nodeOut, nodeDistance, kRLT_POINTS | kRLT_TEXTS |
                                              kRLT_NAME, true, eMatchWaypoint));
    if (best > 4000) {
      EXPECT_EQ(nullptr, link);
      continue;
    }
    ASSERT_NE(nullptr, link);
    EXPECT_NEAR(best, linkDistance, 1);
    // the link comes back decoded, with its nearest segment and foot point
    const osmmap::Record* rec = w.map->Find(link->nTileId, link->dwDrawOffset);
    ASSERT_NE(nullptr, rec);
    EXPECT_EQ(rec->name, std::u16string(link->wszName.GetString() ? link->wszName.GetString() : u""));
    ASSERT_LT(link->nLowestDistSegment + 1, link->nNumPoints);
    const vec2i foot = local({link->ptMatchPoint.x, link->ptMatchPoint.y});
    EXPECT_LE(std::abs(tq7PGeometry2D::Distance(m.MapUnitsToMetres(foot), pm) - linkDistance), 2);
    ++checked;
  }
  EXPECT_GT(checked, 30u);
  EXPECT_EQ(0u, reader->GetReadingBuffers()->GetUsed());
}

// The nearest links of 600 seeded points near the Andorra roads (each a
// point of a record moved by up to 180 units on each axis), searched over
// any link and, where the link found has a name, over the links of that
// name: the link, its distance, nearest segment and foot point, as kept in
// golden/andorra_nearest_links.txt (WAYLINE_UPDATE_GOLDEN=1 writes it).
TEST_F(OsmMapTest, NearestLinksOfSeededPointsAsKept) {
  const Written& w = Extract("andorra.osm.pbf");
  Open(w);
  std::mt19937 rng(23);
  std::uniform_int_distribution<size_t> pick(0, w.map->records.size() - 1);
  std::uniform_int_distribution<int32> offset(-180, 180);
  std::string got;
  auto line = [&](const std::pair<int32, int32>& abs, bool anyName, const TLinkAllData* link, int32 distance) {
    char text[160];
    std::snprintf(text, sizeof text, "%d %d %s %d %d %d %d %d %d\n", abs.first, abs.second, anyName ? "any" : "named",
                  link ? int32(link->nTileId) : -1, link ? int32(link->dwDrawOffset) : -1, distance,
                  link ? link->nLowestDistSegment : -1, link ? link->ptMatchPoint.x : 0, link ? link->ptMatchPoint.y : 0);
    got += text;
  };
  for (int32 i = 0; i < 600; ++i) {
    const osmmap::Record& r = w.map->records[pick(rng)];
    if (r.points.empty()) continue;
    const auto& at = r.points[std::uniform_int_distribution<size_t>(0, r.points.size() - 1)(rng)];
    const std::pair<int32, int32> abs{at.first + offset(rng), at.second + offset(rng)};
    const vec2i p(abs.first - reader->GetMapRect().left, reader->GetMapRect().top - abs.second);
    TLinkAllData* link = nullptr;
    TNodeAllData node;
    TNodeAllData* nodeOut = &node;
    int32 linkDistance = 0, nodeDistance = 0;
    ASSERT_TRUE(reader->FindNearestMapObjects(p, link, linkDistance, nodeOut, nodeDistance, 0x1242, true,
                                              eMatchWaypoint));
    line(abs, true, link, linkDistance);
    const osmmap::Record* rec = link ? w.map->Find(link->nTileId, link->dwDrawOffset) : nullptr;
    ASSERT_TRUE(!link || rec);
    if (!rec || rec->name.empty()) continue;
    // the record's name (after its kind digit) as the filter, folded as the
    // waypoint matching folds a street
    tq7PWString name(rec->name.c_str() + 1);
    TQ7StrNormalizeForSearch(name.GetBuffer(), false);
    name.Trim();
    const uint32 n = std::min<uint32>(name.GetLength(), kNODE_NAME_CHARS - 1);
    for (uint32 k = 0; k < n; ++k) node.wszName[k] = name[k];
    node.wszName[n] = 0;
    ASSERT_TRUE(reader->FindNearestMapObjects(p, link, linkDistance, nodeOut, nodeDistance, 0x1242, false,
                                              eMatchWaypoint));
    line(abs, false, link, linkDistance);
  }
  const std::string path = std::string(OSM_MAPS_GOLDEN_DIR) + "/andorra_nearest_links.txt";
  if (std::getenv("WAYLINE_UPDATE_GOLDEN")) {
    std::ofstream(path, std::ios::binary) << got;
    return;
  }
  std::ifstream f(path, std::ios::binary);
  ASSERT_TRUE(f.good()) << path << " (write it with WAYLINE_UPDATE_GOLDEN=1)";
  const std::string want((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(want, got);
}

TEST_F(OsmMapTest, MatchCandidatesAlongTheRecordedDriveIncludeTheNearestSegment) {
  const Written& w = Extract("andorra.osm.pbf");
  Open(w);
  const CWGS84Utils& m = *reader->GetWGS84();
  auto local = [&](const std::pair<int32, int32>& p) {
    return vec2i(p.first - reader->GetMapRect().left, reader->GetMapRect().top - p.second);
  };
  auto distance = [&](const vec2i& a, const vec2i& b, const vec2i& pm) {
    vec2i foot;
    tq7PGeometry2D::ProjectPointOnSegment(foot, m.MapUnitsToMetres(a), m.MapUnitsToMetres(b), pm);
    return tq7PGeometry2D::Distance(foot, pm);
  };
  const auto track = osmmap::TrackPoints(std::string(WAYLINE_OSM_DATA) + "/andorra_for_map_matching.gpx");
  ASSERT_GT(track.size(), 10u);
  CRoutingEngine* walker = CRoutingEngine::Create();
  walker->SetRouteType(0, 2);
  std::vector<TLinkMapMatchInfo> table(kGPS_NUM_MATCH_LINKS);
  for (const auto& abs : track) {
    const vec2i p = local(abs), pm = m.MapUnitsToMetres(p);
    int32 best = 0x7FFFFFFF;
    for (const auto& r : w.map->records)
      for (size_t k = 0; k + 1 < r.points.size(); ++k)
        best = std::min(best, distance(local(r.points[k]), local(r.points[k + 1]), pm));
    SCOPED_TRACE(testing::Message() << "point " << abs.first << "," << abs.second << ", nearest " << best << " m");
    int32 count = 0;
    ASSERT_TRUE(reader->FindNearestLinksForNavigation(p, table.data(), kGPS_NUM_MATCH_LINKS, count, nullptr));
    ASSERT_GT(count, 0) << "candidates at every point of the drive";
    int32 nearest = 0x7FFFFFFF;
    for (int32 i = 0; i < count; ++i) {
      const TLinkMapMatchInfo& c = table[size_t(i)];
      nearest = std::min(nearest, distance(c.ptStart, c.ptEnd, pm));
      // one-way links: only the directions they allow
      const bool forward = (c.nFlags & eMatchLinkOrder) != 0;
      EXPECT_EQ(0, c.nAttributes & (forward ? eLinkAttrNoTravelAlong : eLinkAttrNoTravelAgainst));
      const osmmap::Record* rec = w.map->Find(uint32(c.nTileID), uint32(c.nLinkID));
      ASSERT_NE(nullptr, rec);
      const size_t s = size_t(c.nRouteStreetSegment);
      ASSERT_LT(s + 1, rec->points.size());
      EXPECT_EQ(local(rec->points[forward ? s : s + 1]), c.ptStart);
      // a named street's candidates refer to its name (guidance reads the
      // street shown from it), an unnamed one's to none
      EXPECT_EQ(!rec->name.empty(), c.nNameRecord != -1) << std::string(rec->name.begin(), rec->name.end());
      EXPECT_GE(c.dHeading, 0.0);
      EXPECT_LT(c.dHeading, 360.0);
    }
    EXPECT_NEAR(best, nearest, 1);
    // A pedestrian gets both directions of every segment.
    int32 walking = 0;
    ASSERT_TRUE(reader->FindNearestLinksForNavigation(p, table.data(), kGPS_NUM_MATCH_LINKS, walking, walker));
    EXPECT_GE(walking, count);
    EXPECT_EQ(0, walking % 2);
  }
  // On one-way streets: the one direction a car may take, both on foot.
  int32 oneWays = 0;
  for (const auto& r : w.map->records) {
    // (two-point links under 3 map units are no candidates)
    if (r.oneWay == 0 || r.points.size() != 2 || oneWays == 20) continue;
    if (std::hypot(r.points[1].first - r.points[0].first, r.points[1].second - r.points[0].second) < 3) continue;
    const std::pair<int32, int32> mid{(r.points[0].first + r.points[1].first) / 2,
                                      (r.points[0].second + r.points[1].second) / 2};
    int32 count = 0, walking = 0;
    ASSERT_TRUE(reader->FindNearestLinksForNavigation(local(mid), table.data(), kGPS_NUM_MATCH_LINKS, count, nullptr));
    int32 own = 0;
    for (int32 i = 0; i < count; ++i) {
      const TLinkMapMatchInfo& c = table[size_t(i)];
      if (uint32(c.nTileID) != r.tile || uint32(c.nLinkID) != r.offset) continue;
      ++own;
      EXPECT_EQ(r.oneWay == 1, (c.nFlags & eMatchLinkOrder) != 0) << "one-way code " << r.oneWay;
    }
    EXPECT_EQ(1, own) << "record " << r.tile << "/" << r.offset << " " << r.points[0].first << "," << r.points[0].second
                      << " " << r.points[1].first << "," << r.points[1].second << " count " << count;
    ASSERT_TRUE(reader->FindNearestLinksForNavigation(local(mid), table.data(), kGPS_NUM_MATCH_LINKS, walking, walker));
    own = 0;
    for (int32 i = 0; i < walking; ++i)
      own += uint32(table[size_t(i)].nTileID) == r.tile && uint32(table[size_t(i)].nLinkID) == r.offset;
    EXPECT_EQ(2, own);
    ++oneWays;
  }
  EXPECT_EQ(20, oneWays);
  CRoutingEngine::Destroy(walker);
  EXPECT_EQ(0u, reader->GetReadingBuffers()->GetUsed());
}

TEST_F(OsmMapTest, PictureOfTheDriveMatchedToTheMap) {
  // The recorded drive (blue) over the streets around it, each point with a
  // line to the foot of its nearest match candidate: a jump to a wrong
  // street shows as a long line.
  const Written& w = Extract("andorra.osm.pbf");
  Open(w);
  const CWGS84Utils& m = *reader->GetWGS84();
  auto local = [&](const std::pair<int32, int32>& p) {
    return vec2i(p.first - reader->GetMapRect().left, reader->GetMapRect().top - p.second);
  };
  const auto track = osmmap::TrackPoints(std::string(WAYLINE_OSM_DATA) + "/andorra_for_map_matching.gpx");
  ASSERT_FALSE(track.empty());
  recti box(local(track[0]).x, local(track[0]).y, local(track[0]).x, local(track[0]).y);
  roadnet_test::PicturePath drive;
  drive.colour = 0x00FF4000;
  for (const auto& abs : track) {
    const vec2i p = local(abs);
    drive.points.push_back(p);
    box = recti(std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x), std::max(box.bottom, p.y));
  }
  const int32 pad = 1500;
  std::vector<roadnet_test::PictureLink> links;
  for (const auto& rec : w.map->records) {
    std::vector<vec2i> pts;
    bool near = false;
    for (const auto& q : rec.points) {
      pts.push_back(local(q));
      near = near || (pts.back().x > box.left - pad && pts.back().x < box.right + pad && pts.back().y > box.top - pad &&
                      pts.back().y < box.bottom + pad);
    }
    if (near) links.push_back({pts, uint8(rec.oneWay), roadnet_test::RoadClassColour(rec.roadClass)});
  }
  std::vector<roadnet_test::PictureMark> marks;
  std::vector<TLinkMapMatchInfo> table(kGPS_NUM_MATCH_LINKS);
  int32 longest = 0;
  for (const auto& abs : track) {
    const vec2i p = local(abs), pm = m.MapUnitsToMetres(p);
    int32 count = 0;
    ASSERT_TRUE(reader->FindNearestLinksForNavigation(p, table.data(), kGPS_NUM_MATCH_LINKS, count, nullptr));
    int32 best = 0x7FFFFFFF;
    vec2i foot = p;
    for (int32 i = 0; i < count; ++i) {
      vec2i f;
      tq7PGeometry2D::ProjectPointOnSegment(f, m.MapUnitsToMetres(table[size_t(i)].ptStart),
                                            m.MapUnitsToMetres(table[size_t(i)].ptEnd), pm);
      const int32 d = tq7PGeometry2D::Distance(f, pm);
      if (d < best) {
        best = d;
        foot = table[size_t(i)].ptProjection;
      }
    }
    longest = std::max(longest, best);
    marks.push_back({p, foot});
  }
  std::vector<vec2i> placed;
  const std::string path = roadnet_test::DrawNetwork(links, {}, "andorra_drive_matched", marks, {drive}, &placed);
  ASSERT_FALSE(path.empty());
  EXPECT_TRUE(roadnet_test::OnDrawnPixels(path, placed));
  EXPECT_LT(longest, 60) << "every point of the drive lies near a street";
  std::printf("andorra matching picture: %s (%zu points, farthest match %d m)\n", path.c_str(), track.size(), longest);
}

TEST_F(OsmMapTest, MatchCandidateSlotsAndMargins) {
  const Written& w = Extract("andorra.osm.pbf");
  Open(w);
  const auto track = osmmap::TrackPoints(std::string(WAYLINE_OSM_DATA) + "/andorra_for_map_matching.gpx");
  ASSERT_FALSE(track.empty());
  const vec2i p(track[0].first - reader->GetMapRect().left, reader->GetMapRect().top - track[0].second);
  std::vector<TLinkMapMatchInfo> table(kGPS_NUM_MATCH_LINKS);
  for (int32 used : {598, 599}) {
    int32 count = used;
    EXPECT_TRUE(reader->FindNearestLinksForNavigation(p, table.data(), kGPS_NUM_MATCH_LINKS, count, nullptr));
    EXPECT_EQ(used, count) << "fewer than three free slots: segments are skipped";
  }
  int32 count = 597;
  EXPECT_TRUE(reader->FindNearestLinksForNavigation(p, table.data(), kGPS_NUM_MATCH_LINKS, count, nullptr));
  EXPECT_LE(count, 599);
  struct Margin {
    uint32 v;
    int32 units;
  } margins[] = {{0, 700}, {100, 1288}, {254, 2194}, {255, 2200}, {1000, 2200}};
  for (const Margin& c : margins) EXPECT_EQ(c.units, C3DFile::MatchMarginUnits(c.v)) << c.v;
  // Far outside the map the search rectangle is empty.
  count = 0;
  EXPECT_TRUE(reader->FindNearestLinksForNavigation(vec2i(-10000000, -10000000), table.data(), kGPS_NUM_MATCH_LINKS,
                                                    count, nullptr));
  EXPECT_EQ(0, count);
}

TEST_F(OsmMapTest, NearestLinkOfAName) {
  // With a name, one ring: only links whose folded name holds it count.
  const Written& w = Extract("andorra.osm.pbf");
  Open(w);
  const osmmap::Record* named = nullptr;
  for (const auto& r : w.map->records)
    if (r.name == u"0Avinguda Meritxell") named = &r;
  ASSERT_NE(nullptr, named);
  const auto& q = named->points[named->points.size() / 2];
  const vec2i p(q.first - reader->GetMapRect().left + 30, reader->GetMapRect().top - q.second + 20);
  TNodeAllData node;
  const std::u16string wanted = u"meritxell";
  std::copy(wanted.begin(), wanted.end(), node.wszName);
  TNodeAllData* nodeOut = &node;
  TLinkAllData* link = nullptr;
  int32 linkDistance = 0, nodeDistance = 0;
  ASSERT_TRUE(reader->FindNearestMapObjects(p, link, linkDistance, nodeOut, nodeDistance, kRLT_POINTS | kRLT_TEXTS |
                                            kRLT_NAME, false, eMatchWaypoint));
  ASSERT_NE(nullptr, link);
  EXPECT_EQ(u"0Avinguda Meritxell", std::u16string(link->wszName.GetString()));
  EXPECT_EQ(0x7FFFFFFF, nodeDistance) << "nodes are searched only for any name";
  const char16_t zzz[] = u"zzz";
  std::copy(zzz, zzz + 4, node.wszName);
  ASSERT_TRUE(reader->FindNearestMapObjects(p, link, linkDistance, nodeOut, nodeDistance, kRLT_POINTS, false,
                                            eMatchWaypoint));
  EXPECT_EQ(nullptr, link);
  EXPECT_EQ(0x7FFFFFFF, linkDistance);
}

// The installed maps list over the written folders: the server maps list
// beside the map file and the region file in the maps folder list the map
// (on the device), its region (map id, rectangle) and its country, so that
// a position inside it finds it; the map opened with the list in its scene
// serves the location index of the street names from the region file's
// location section through the product reader.
// The world file written beside the map, read by the world map's reader:
// one land of the map's country, the map rectangle as a closed ring in its
// level-0 square.
TEST_F(OsmMapTest, TheWorldFileHoldsTheMapRectangleAsALandOfItsCountry) {
  const Written& w = Extract("andorra.osm.pbf");
  const osmmap::OsmMap& m = *w.map;
  const std::string path = w.root + "/Data/Res/WWM.mmd";
  CTQ7WwmReader world;
  ASSERT_TRUE(world.Open(tq7PWString(std::u16string(path.begin(), path.end()).c_str()).GetString()));
  const int32 side = world.GetSquareSize(0);
  ASSERT_GT(side, 0);
  const int32 left = -18000000, bottom = -9000000, east = m.west + osmmap::OsmMap::kSide,
              north = m.south + osmmap::OsmMap::kSide;
  const uint32 column = uint32((m.west - left) / side), row = uint32((m.south - bottom) / side);
  const uint32 index = row * uint32(36000000 / side) + column;
  CSquareData::TLands lands;
  ASSERT_TRUE(world.ReadLands(lands, index, 0, true));
  ASSERT_EQ(1u, lands.size());
  EXPECT_EQ(int32(m.options.country), lands[0].country);
  const std::vector<vec2i> ring = {{m.west, m.south}, {east, m.south}, {east, north}, {m.west, north}, {m.west, m.south}};
  ASSERT_EQ(ring.size(), lands[0].points.size());
  for (size_t i = 0; i < ring.size(); ++i) {
    EXPECT_EQ(ring[i].x, lands[0].points[i].x) << i;
    EXPECT_EQ(ring[i].y, lands[0].points[i].y) << i;
  }
  // the square loaded from the file answers the country inside the map only
  CSquareData square;
  square.SetIndex(index);
  ASSERT_TRUE(square.LoadLands(world, 0));
  square.SetLoaded();
  EXPECT_EQ(int32(m.options.country), square.FindLandAreaAt(vec2i(m.west + 100, north - 100), 0));
  EXPECT_EQ(-1, square.FindLandAreaAt(vec2i(east + 100, m.south + 100), 0));
  world.Close();
}

TEST_F(OsmMapTest, TheInstalledMapsListFindsTheMapAndItsLocationIndex) {
  const Written& w = Extract("andorra.osm.pbf");
  const osmmap::OsmMap& m = *w.map;
  // The scene's world map answers the country of a position: its one land
  // is the map rectangle, of the map's country (255: none).
  osmmap::RectangleWorldHost host;
  host.country = m.options.country;
  EXPECT_EQ(std::string("AND"), CountryIso3FromIndex(m.options.country));
  const std::string online = w.root + "/Data/Temporary/Tiles/", maps = w.root + "/Data/Maps/";
  host.online.assign(online.begin(), online.end());
  host.land = recti(m.west, m.south, m.west + osmmap::OsmMap::kSide, m.south + osmmap::OsmMap::kSide);
  CInstalledMapsList* list = CInstalledMapsList::Create(&host, tq7PWString(std::u16string(maps.begin(), maps.end()).c_str()));
  ASSERT_NE(nullptr, list);
  std::unique_ptr<CInstalledMapsList, void (*)(CInstalledMapsList*)> keep(list, CInstalledMapsList::Destroy);
  ASSERT_TRUE(list->Reload(true, nullptr));
  ASSERT_EQ(1u, list->GetCount());
  const CInstalledMapsList::TMapEntry* e = list->GetEntry(0);
  EXPECT_EQ(m.options.mapId, e->mapId);
  EXPECT_EQ(m.options.version, e->version);
  EXPECT_EQ(u"OpenStreetMap extract", std::u16string(e->name.GetString()));
  EXPECT_TRUE(e->onDevice);
  ASSERT_EQ(1u, list->GetRegionCount());
  const CInstalledMapsList::TRegion* region = list->GetRegion(0, true);
  ASSERT_NE(nullptr, region);
  EXPECT_EQ(m.options.mapId, region->mapId);
  EXPECT_NE(0u, region->locationStart);
  // Andorra la Vella lies on the map; a point 2 degrees south does not
  EXPECT_EQ(0, list->FindMapAtPosition(vec2i(152180, 4250630), 0));
  EXPECT_EQ(-1, list->FindMapAtPosition(vec2i(152180, 4050630), 0));
  bool found = false;
  EXPECT_EQ(0, list->FindMapByCountry(m.options.country, found));
  EXPECT_TRUE(found);
  // offline, the country is available through the region's country block
  EXPECT_TRUE(list->IsCountryAvailable(m.options.country, m.options.mapId));
  EXPECT_FALSE(list->IsCountryAvailable(m.options.country + 1, m.options.mapId));
  tq7std::vector<uint8> countries;
  ASSERT_TRUE(list->GetMapCountries(m.options.mapId, countries));
  EXPECT_EQ(std::vector<uint8>{m.options.country}, std::vector<uint8>(countries.begin(), countries.end()));

  scene.reset(new CMapScene(std::u16string(w.root.begin(), w.root.end()).c_str()));
  scene->SetInstalledMaps(list);
  map = scene->GetMultiMapMgr().CreateMap(m.options.mapId);
  ASSERT_NE(nullptr, map);
  CMultiFileLocations& locations = map->GetMapDB().GetLocations();
  ASSERT_TRUE(locations.Build(0xFFFFFFFFu, vec2i(152180, 4250630)));
  ASSERT_EQ(1u, locations.GetCount());
  locations.GetSections(0);
  const mapwriter::LocationIndex& index = m.locations;
  ASSERT_GT(index.names.size(), 100u);
  EXPECT_EQ(index.largest, map->GetMapBaseVal()->GetMaxLocationRecordSize());
  {
    C3DFile r(map->GetMapId(), 0);
    ASSERT_TRUE(r.InitPrivate(map, nullptr, false));
    bool accented = false;
    uint32 repeated = 0;
    for (size_t i = 0; i < index.names.size(); ++i) {
      const std::string& name = index.names[i];
      accented |= name.find('\xC3') != std::string::npos;
      EXPECT_EQ(0, r.CompareLocRecord(tq7PAString(name.c_str()), index.offsets[i], true)) << name;
      int32 first = -1, last = -1;
      ASSERT_TRUE(r.SearchLocIndexTable(tq7PWString(name.c_str()), first, last, true, false, nullptr, nullptr));
      // the entries of the name (one per kind it names), and only those
      EXPECT_LE(first, int32(i)) << name;
      EXPECT_GE(last, int32(i)) << name;
      EXPECT_TRUE(first == 0 || index.names[size_t(first) - 1] != name) << name;
      EXPECT_TRUE(size_t(last) + 1 == index.names.size() || index.names[size_t(last) + 1] != name) << name;
      for (int32 k = std::max(first, 0); k <= last; ++k) EXPECT_EQ(name, index.names[size_t(k)]);
      repeated += i > 0 && index.names[i - 1] == name;
    }
    std::printf("andorra installed map %u: %zu location entries, %u names of two kinds\n", m.options.mapId,
                index.names.size(), repeated);
    EXPECT_TRUE(accented) << "names with letters beyond ASCII";
    // prefixes: the range of names that start with them
    for (const char* prefix : {"Carrer", "Avinguda", "Pl", "Carretera de"}) {
      int32 first = -1, last = -1;
      ASSERT_TRUE(r.SearchLocIndexTable(tq7PWString(prefix), first, last, false, false, nullptr, nullptr));
      std::vector<int32> hits;
      for (size_t i = 0; i < index.names.size(); ++i)
        if (index.names[i].rfind(prefix, 0) == 0) hits.push_back(int32(i));
      ASSERT_FALSE(hits.empty()) << prefix;
      EXPECT_EQ(hits.front(), first) << prefix;
      EXPECT_EQ(hits.back(), last) << prefix;
      std::printf("andorra installed map %u: %zu names starting with \"%s\" in its region file's location index\n",
                  m.options.mapId, hits.size(), prefix);
    }
    // a town, a street and a shop of the extract by their whole names, and a
    // settlement by its French name
    const osmroads::Place* shop = nullptr;
    for (const auto& p : w.net.places)
      if (p.key == "shop" && !shop) shop = &p;
    ASSERT_NE(nullptr, shop) << "a named shop in the extract";
    std::string french;  // a settlement's name:fr that differs from its name
    for (const auto& p : w.net.places)
      if (p.key == "place" && french.empty() && p.names.count("fr") && p.names.at("fr") != p.name) french = p.names.at("fr");
    ASSERT_FALSE(french.empty()) << "a settlement with a French name in the extract";
    for (const std::string& name : {std::string("Encamp"), std::string("Avinguda Meritxell"), shop->name, french}) {
      int32 first = -1, last = -1;
      bool found = false;
      ASSERT_TRUE(r.SearchLocIndexTable(tq7PWString(name.c_str()), first, last, true, false, nullptr, &found)) << name;
      EXPECT_TRUE(found) << name;
      ASSERT_GE(first, 0) << name;
      EXPECT_EQ(name, index.names[size_t(first)]);
      std::printf("andorra installed map %u: \"%s\" found in the location index\n", m.options.mapId, name.c_str());
    }
  }
  scene.reset();
}

#ifdef WAYLINE_ROUTINO_ROUTER
// The second router's shortest car route between two nodes (lon, lat), in
// metres (its text output gives the total in hundredths of a kilometre); -1
// without one, or when it starts or ends at another node (it snaps to the
// nearest node it keeps).
// The second router's drive measured on the ellipsoid from the nodes it
// lists (its own total sums whole metres per way segment); -1 without one.
double RoutinoMetres(const std::string& name, const std::pair<double, double>& a, const std::pair<double, double>& b) {
  const routino_test::Route r = routino_test::ShortestDrive(WAYLINE_ROUTINO_ROUTER, WAYLINE_ROUTINO_ROOT, name, a, b);
  return r.ok() ? routino_test::GeodesicMetres(r.points) : -1;
}

// The reader places a tile on its level's grid (its column and row); an id
// that is no grid id has no place.
TEST_F(OsmMapTest, TilesHaveTheirColumnAndRowOnTheirLevelsGrid) {
  std::set<uint32> seen;
  ASSERT_NO_FATAL_FAILURE(OpenAndorraTiles(seen));
  IReader* tiles = reader->GetReader();
  recti first;
  tiles->GetTileBounds(*seen.begin(), first, false);
  const int32 side = first.right - first.left;
  ASSERT_GT(side, 0);
  int32 c0 = 0, r0 = 0;
  ASSERT_TRUE(reader->GetTileGridPosition(*seen.begin(), c0, r0));
  for (uint32 t : seen) {
    SCOPED_TRACE(t);
    int32 c = -1, r = -1;
    ASSERT_TRUE(reader->GetTileGridPosition(t, c, r));
    uint32 dc = 0, dr = 0, level = 0;
    TQ7DecodeTileId(t, dc, dr, level);
    EXPECT_EQ(t, TQ7MakeTileId(uint32(c), uint32(r), level));
    // Neighbouring columns stand one tile side apart.
    recti b;
    tiles->GetTileBounds(t, b, false);
    EXPECT_EQ(int64(c - c0) * side, int64(b.left) - first.left);
  }
  int32 c = 7, r = 7;
  EXPECT_FALSE(reader->GetTileGridPosition(0, c, r));
  EXPECT_EQ(0, c);
  EXPECT_EQ(0, r);
}

// Tile distances: tiles counted across and down (1 for the same tile), or
// kilometres between the tiles' origins; tiles of different levels have none.
TEST_F(OsmMapTest, TileDistancesCountTilesOrKilometres) {
  std::set<uint32> seen;
  ASSERT_NO_FATAL_FAILURE(OpenAndorraTiles(seen));
  IReader* tiles = reader->GetReader();
  // A tile's origin in degrees (map units are 1e-5 degrees from the map's
  // origin, rows growing southwards).
  auto Degrees = [&](const recti& r) {
    return std::make_pair((r.left + reader->GetOriginX()) / 1e5, (reader->GetOriginY() - r.top) / 1e5);
  };
  const uint32 a = *seen.begin();
  recti ba;
  tiles->GetTileBounds(a, ba, false);
  bool far = false;
  for (uint32 b : seen) {
    SCOPED_TRACE(b);
    uint32 ca = 0, ra = 0, la = 0, cb = 0, rb = 0, lb = 0;
    TQ7DecodeTileId(a, ca, ra, la);
    TQ7DecodeTileId(b, cb, rb, lb);
    ASSERT_EQ(la, lb);
    EXPECT_EQ(int32(std::abs(int32(ca) - int32(cb)) + std::abs(int32(ra) - int32(rb)) + 1),
              reader->GetTileDistance(a, b, false));
    recti bb;
    tiles->GetTileBounds(b, bb, false);
    const double km = routino_test::GeodesicMetres({Degrees(ba), Degrees(bb)}) / 1000.0;
    far = far || km > 5;
    EXPECT_NEAR(km, reader->GetTileDistance(a, b, true), km * 0.01 + 0.5);
  }
  EXPECT_TRUE(far) << "tiles some way apart";
  uint32 column = 0, row = 0, level = 0;
  TQ7DecodeTileId(a, column, row, level);
  const uint32 upper = TQ7MakeTileId(column >> 1, row >> 1, level - 1);
  EXPECT_EQ(TQ7INT_MAX, reader->GetTileDistance(a, upper, false));
  EXPECT_EQ(TQ7INT_MAX, reader->GetTileDistance(upper, a, true));
  EXPECT_EQ(1, reader->GetTileDistance(upper, upper, false));
}

TEST_F(OsmMapTest, ShortestRoutesThroughTheMapMatchTheSecondRouter) {
  // Shortest drives between junctions found by a plain search over the
  // records as the reader gives them (lengths, one-way codes, ends), against
  // the second router on the same extract.
  const struct {
    const char* extract;
    const char* database;
    double lon1, lat1, lon2, lat2;
  } cases[] = {{"andorra.osm.pbf", "andorra", 1.5218, 42.5063, 1.5383, 42.5096},
               {"andorra.osm.pbf", "andorra", 1.5330, 42.5080, 1.5980, 42.5430},
               {"andorra.osm.pbf", "andorra", 1.4870, 42.4650, 1.5300, 42.5070},
               {"monaco.osm.gz", "monaco", 7.4246, 43.7384, 7.4194, 43.7315},
               {"monaco.osm.gz", "monaco", 7.4210, 43.7400, 7.4330, 43.7460}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.extract << " " << c.lon1 << "," << c.lat1 << " -> " << c.lon2 << "," << c.lat2);
    const Written& w = Extract(c.extract);
    Open(w);
    const int64 from = osmmap::NearestJunction(*w.map, w.net, c.lon1, c.lat1);
    const int64 to = osmmap::NearestJunction(*w.map, w.net, c.lon2, c.lat2);
    double ours = -1;
    ASSERT_TRUE(osmmap::ShortestMetres(*w.map, *reader, from, to, &ours));
    const double theirs = RoutinoMetres(c.database, w.net.lonLat.at(from), w.net.lonLat.at(to));
    std::printf("%s: %lld -> %lld: %.0f m through the map, %.0f m by the second router\n", c.database,
                (long long)from, (long long)to, ours, theirs);
    ASSERT_GT(theirs, 0) << "the second router found no route between these nodes";
    ASSERT_GT(ours, 0) << "no route through the map";
    // every drive of the second router is open in the map, so ours is never
    // longer; it refuses a few passages that the map keeps (gates, some
    // turns), so its drive can be somewhat longer
    EXPECT_LE(ours, theirs * 1.005 + 2);
    EXPECT_GE(ours, theirs * 0.95);
  }
}
#endif

std::atomic<uint32> g_heapCalls{0};
void* CountingMalloc(size_t n) {
  ++g_heapCalls;
  return std::malloc(n);
}
void* CountingRealloc(void* p, size_t n) {
  ++g_heapCalls;
  return std::realloc(p, n);
}

TEST_F(OsmMapTest, ReadingEveryAndorraLinkAllocatesNothing) {
  // Every detailed tile is a zone file of its own and the map keeps ten zone
  // files open, so a walk of the whole map reopens files (the map's own
  // allocations); each tile's records are read once to have its zone open
  // and its blocks cached, then read again while the heap calls are counted.
  const Written& w = Extract("andorra.osm.pbf");
  Open(w);
  std::map<uint32, std::vector<const osmmap::Record*>> byTile;
  for (const auto& r : w.map->records) byTile[r.tile].push_back(&r);
  TLinkRoutingData d;
  for (const auto& r : w.map->records) reader->ReadLinkRouteData(&d, IdOf(r.tile, r.offset), nullptr);  // lists at their largest
  uint32 reads = 0, calls = 0;
  for (const auto& t : byTile) {
    for (const osmmap::Record* r : t.second) ASSERT_TRUE(reader->ReadLinkRouteData(&d, IdOf(r->tile, r->offset), nullptr));
    g_heapCalls = 0;
    wayline_test::ReplaceHeap(&CountingMalloc, &CountingRealloc);
    for (const osmmap::Record* r : t.second) reads += reader->ReadLinkRouteData(&d, IdOf(r->tile, r->offset), nullptr);
    wayline_test::ReplaceHeap(nullptr, nullptr);
    calls += g_heapCalls.load();
  }
  EXPECT_EQ(w.map->records.size(), reads);
  EXPECT_EQ(0u, calls) << "heap calls over " << byTile.size() << " tiles";
}

// The same extract written at format versions 363 (records without the
// routing tail), 364 and 400 (with it) reads back whole through the product
// reader at each: every record's routing part and drawing part (points,
// name, speed value), the km/h bytes only where the tail is.
TEST_F(OsmMapTest, EveryFormatVersionReadsBack) {
  for (uint16 version : {uint16(363), uint16(364), uint16(400)}) {
    SCOPED_TRACE(version);
    osmmap::Options o;
    o.formatVersion = version;
    std::unique_ptr<Written> w = Write(osmroads::Read(std::string(WAYLINE_OSM_DATA) + "/monaco.osm.gz"), o);
    Open(*w);
    ASSERT_EQ(version, reader->GetFormatVersion());
    for (const auto& rec : w->map->records) {
      SCOPED_TRACE(testing::Message() << "tile " << rec.tile << " offset " << rec.offset);
      const TLinkRoutingData d = Route(rec);
      ASSERT_EQ(rec.offset, d.dwLinkOffset);
      EXPECT_EQ(rec.length, d.nLength);
      EXPECT_EQ(rec.attributes & 0x0FFF, d.wAttributes);
      for (bool last : {false, true}) {
        std::set<Key> joined;
        for (size_t j : last ? rec.joinsB : rec.joinsA) joined.insert({w->map->records[j].tile, w->map->records[j].offset});
        EXPECT_EQ(joined, End(d, last, rec));
      }
      EXPECT_EQ(version > 363 ? rec.speed : 0u, d.nSpeedAlong);
      EXPECT_EQ(version > 363 ? rec.speedBackward : 0u, d.nSpeedAgainst);
      TLinkAllData a;
      uint32 size = 0;
      ASSERT_EQ(0, reader->ReadLinkDraw(nullptr, rec.offset, &a, nullptr, size, kRLT_POINTS | kRLT_TEXTS | kRLT_NAME,
                                        rec.tile));
      ASSERT_EQ(rec.points.size(), size_t(a.nNumPoints));
      EXPECT_EQ(rec.points.back().first - reader->GetMapRect().left, a.arrPoints[a.nNumPoints - 1].x);
      EXPECT_EQ(rec.name, std::u16string(a.wszName.GetString() ? a.wszName.GetString() : u""));
      EXPECT_EQ(int32(std::min(rec.speed / 5, 31) | std::min(rec.speedBackward / 5, 31) << 5), a.nSpeedValue);
    }
  }
}

// A bridge crossing a street exactly on a tile border (x = 153600, the map's
// west edge 45 tiles west of it): both are cut at the same border point, yet
// only the pieces of one way are joined there, so the two stay apart (no
// drive from the bridge onto the street) while each still runs on across
// the border.
TEST_F(OsmMapTest, WaysCutAtOneBorderPointStayApart) {
  const std::string path = std::string(testing::TempDir()) + "osm_border_fixture.osm";
  std::ofstream(path) << R"(<?xml version="1.0" encoding="UTF-8"?>
<osm version="0.6" generator="hand">
 <node id="1" lat="42.5080" lon="1.5340"/>
 <node id="2" lat="42.5080" lon="1.5380"/>
 <node id="3" lat="42.5070" lon="1.5350"/>
 <node id="4" lat="42.5090" lon="1.5370"/>
 <way id="10"><nd ref="1"/><nd ref="2"/><tag k="highway" v="primary"/><tag k="bridge" v="yes"/><tag k="layer" v="1"/></way>
 <way id="11"><nd ref="3"/><nd ref="4"/><tag k="highway" v="residential"/></way>
</osm>
)";
  osmmap::Options o;
  o.fixedEdges = true;
  o.west = 153600 - 45 * int32_t(osmmap::OsmMap::kDetailSide);
  o.south = 4242000;
  std::unique_ptr<Written> w = Write(osmroads::Read(path), o);
  Open(*w);
  const osmmap::OsmMap& m = *w->map;
  ASSERT_EQ(4u, m.records.size());
  for (const auto& r : m.records) {
    const int64_t way = w->net.ways[w->net.links[r.link].way].id;
    SCOPED_TRACE(testing::Message() << "way " << way << " tile " << r.tile);
    const TLinkRoutingData d = Route(r);
    for (bool last : {false, true})
      for (const Key& k : End(d, last, r))
        EXPECT_EQ(way, w->net.ways[w->net.links[LinkOf(k)].way].id) << "joined to another way";
    EXPECT_EQ(1u, End(d, r.nodeA != 0, r).size()) << "the piece across the border";
  }
  double metres = 0;
  ASSERT_TRUE(osmmap::ShortestMetres(m, *reader, 1, 4, &metres));
  EXPECT_EQ(-1, metres);
  ASSERT_TRUE(osmmap::ShortestMetres(m, *reader, 1, 2, &metres));
  EXPECT_GT(metres, 300);
}

// Ways tagged for who may use them and how fast, each from a shared node:
// the access bits and speed bytes the product reader decodes.
TEST_F(OsmMapTest, AccessAndSpeedTagsReadBackAsAccessBitsAndSpeeds) {
  const struct {
    const char* tags;
    bool car, truck, foot, through;
    uint32 along, against;  // km/h
    uint16 more;            // further attribute bits (motorway, toll)
  } cases[] = {
      {R"(<tag k="highway" v="residential"/>)", true, true, true, true, 40, 40, 0},
      {R"(<tag k="highway" v="residential"/><tag k="access" v="private"/>)", false, false, false, true, 40, 40, 0},
      {R"(<tag k="highway" v="service"/><tag k="access" v="no"/>)", false, false, false, true, 20, 20, 0},
      {R"(<tag k="highway" v="tertiary"/><tag k="motor_vehicle" v="no"/>)", false, false, true, true, 60, 60, 0},
      {R"(<tag k="highway" v="unclassified"/><tag k="access" v="no"/><tag k="motorcar" v="yes"/>)", true, false,
       false, true, 50, 50, 0},
      {R"(<tag k="highway" v="residential"/><tag k="access" v="destination"/>)", true, true, true, false, 40, 40, 0},
      {R"(<tag k="highway" v="residential"/><tag k="hgv" v="no"/><tag k="maxspeed" v="30 mph"/>)", true, false,
       true, true, 48, 48, 0},
      {R"(<tag k="highway" v="primary"/><tag k="maxspeed:forward" v="50"/><tag k="maxspeed:backward" v="30"/>)",
       true, true, true, true, 50, 30, 0},
      {R"(<tag k="highway" v="secondary"/><tag k="maxspeed" v="AD:urban"/><tag k="toll" v="yes"/>)", true, true,
       true, true, 50, 50, osmmap::kAttrToll},
      {R"(<tag k="highway" v="motorway"/><tag k="oneway" v="no"/><tag k="maxspeed" v="110"/>)", true, true, false,
       true, 110, 110, osmmap::kAttrMotorway},
  };
  const std::string path = std::string(testing::TempDir()) + "osm_access_fixture.osm";
  {
    std::ofstream f(path);
    f << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<osm version=\"0.6\" generator=\"hand\">\n"
      << " <node id=\"1\" lat=\"42.5080\" lon=\"1.5340\"/>\n";
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
      f << " <node id=\"" << 10 + i << "\" lat=\"" << 42.5080 + 0.0012 * std::cos(0.6 * double(i)) << "\" lon=\""
        << 1.5340 + 0.0012 * std::sin(0.6 * double(i)) << "\"/>\n";
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
      f << " <way id=\"" << 100 + i << "\"><nd ref=\"1\"/><nd ref=\"" << 10 + i << "\"/>" << cases[i].tags << "</way>\n";
    f << "</osm>\n";
  }
  std::unique_ptr<Written> w = Write(osmroads::Read(path));
  Open(*w);
  ASSERT_EQ(sizeof cases / sizeof cases[0], w->map->records.size());
  for (const osmmap::Record& r : w->map->records) {
    const size_t i = size_t(w->net.ways[w->net.links[r.link].way].id - 100);
    ASSERT_LT(i, sizeof cases / sizeof cases[0]);
    SCOPED_TRACE(cases[i].tags);
    const TLinkRoutingData d = Route(r);
    EXPECT_EQ(cases[i].car, (d.wAttributes & eRouteAttrCar) != 0);
    EXPECT_EQ(cases[i].truck, (d.wAttributes & eRouteAttrSecondVehicle) != 0);
    EXPECT_EQ(cases[i].foot, (d.wAttributes & eRouteAttrPedestrian) != 0);
    EXPECT_EQ(cases[i].through, (d.wAttributes & eRouteAttrThroughTraffic) != 0);
    EXPECT_EQ(cases[i].more, d.wAttributes & (eRouteAttrMotorway | eRouteAttrToll));
    EXPECT_EQ(cases[i].along, d.nSpeedAlong);
    EXPECT_EQ(cases[i].against, d.nSpeedAgainst);
    // the drawing side's speed value (steps of 5 km/h) and vehicle bit
    TLinkAllData a;
    uint32 size = 0;
    ASSERT_EQ(0, reader->ReadLinkDraw(nullptr, r.offset, &a, nullptr, size, kRLT_NAME, r.tile));
    EXPECT_EQ(int32(cases[i].along / 5 | cases[i].against / 5 << 5), a.nSpeedValue);
    EXPECT_EQ(cases[i].car, (a.wLinkAttributes & eLinkAttrVehicle) != 0);
  }
}

TEST_F(OsmMapTest, SmallExtractJunctionRestrictionAndTileBorder) {
  std::unique_ptr<Written> w = Write(osmroads::Read(Fixture()));
  Open(*w);
  const osmmap::OsmMap& m = *w->map;
  // the CS-200 road crosses tile columns: one record per tile, each joined
  // to the next across the border
  std::map<int64, std::vector<const osmmap::Record*>> ofWay;
  for (const auto& r : m.records) ofWay[w->net.ways[w->net.links[r.link].way].id].push_back(&r);
  const auto& road = ofWay[13];
  ASSERT_GE(road.size(), 2u);
  std::set<uint32> tiles;
  for (const osmmap::Record* r : road) {
    tiles.insert(r->tile);
    EXPECT_EQ(u"2CS-200", r->name);
  }
  EXPECT_EQ(road.size(), tiles.size());
  for (const osmmap::Record* r : road) {
    const std::set<Key> a = End(Route(*r), false, *r), b = End(Route(*r), true, *r);
    uint32 borders = 0;
    for (const osmmap::Record* o : road)
      if (o != r) borders += uint32(a.count({o->tile, o->offset}) + b.count({o->tile, o->offset}));
    EXPECT_EQ(r->nodeA && r->nodeB ? 0u : (r->nodeA || r->nodeB ? 1u : 2u), borders);
  }
  // four records end at node 2: each names the three others
  uint32 atNode2 = 0;
  for (const auto& r : m.records)
    for (bool last : {false, true}) {
      if ((last ? r.nodeB : r.nodeA) != 2) continue;
      ++atNode2;
      EXPECT_EQ(3u, End(Route(r), last, r).size());
    }
  EXPECT_EQ(4u, atNode2);
  // the one-way tunnel lane
  TLinkRoutingData lane = Route(*ofWay[12][0]);
  EXPECT_EQ(2u, lane.wAttributes & 3u);
  EXPECT_EQ(8, lane.nAuxClass);
  // the restriction: a leaving entry on the side street's record naming the
  // lane's, an entering entry on the lane's naming the side street's, both
  // for cars and lorries
  ASSERT_EQ(2u, m.restrictions.size());
  EXPECT_TRUE(m.droppedRestrictions.empty());
  const osmmap::WrittenRestriction& rule = m.restrictions[0];
  TLinkRoutingData from = Route(*ofWay[11][0]), to = Route(*ofWay[12][0]);
  EXPECT_EQ(ofWay[11][0]->offset, rule.fromOffset);
  ASSERT_EQ(1u, from.arrRestrictions.size());
  EXPECT_EQ(ofWay[12][0]->offset, from.arrRestrictions[0].dwWord0);
  EXPECT_EQ(ofWay[12][0]->tile, from.arrRestrictions[0].dwWord1);
  EXPECT_EQ(eRestrLeaving | eRestrClassCar | eRestrClassSecondVehicle, from.arrRestrictions[0].wFlags);
  ASSERT_EQ(1u, to.arrRestrictions.size());
  EXPECT_EQ(ofWay[11][0]->offset, to.arrRestrictions[0].dwWord0);
  EXPECT_EQ(ofWay[11][0]->tile, to.arrRestrictions[0].dwWord1);
  EXPECT_EQ(eRestrEntering | eRestrClassCar | eRestrClassSecondVehicle, to.arrRestrictions[0].wFlags);
  EXPECT_TRUE(from.wAttributes & eRouteAttrRestrictions);
  EXPECT_TRUE(Route(*ofWay[10][0]).arrRestrictions.empty());
  // the names: with a ref, the ref as a typed part leading the name, and
  // the name flag
  TLinkAllData a;
  uint32 size = 0;
  ASSERT_EQ(0, reader->ReadLinkDraw(nullptr, ofWay[10][0]->offset, &a, nullptr, size, kRLT_TEXTS | kRLT_NAME,
                                    ofWay[10][0]->tile));
  EXPECT_EQ(u"2CG-1,0Avinguda Meritxell", std::u16string(a.wszName.GetString()));
}

}  // namespace

namespace {

// The lanes of a map through the map reader's lane pattern lookups: a lane
// byte and a figure (its arrows) per lane.
std::pair<std::vector<uint8>, std::vector<uint16>> LanesOf(IReader* map, uint32 k) {
  const uint8* bytes = nullptr;
  const uint16* figures = nullptr;
  const uint16 n = map->GetLanePattern(k, bytes);
  const uint16 f = map->GetLaneFigPattern(k, figures);
  return {std::vector<uint8>(bytes, bytes + n), std::vector<uint16>(figures, figures + f)};
}

// The turn markings of the ways (turn:lanes, :forward and :backward) are the
// map's lane patterns, one per distinct value, served by the map reader:
// one lane per '|'-separated part with the arrows of its markings.
// A way's destination and destination:ref are a signpost on the records of
// the other ways that reach its entry node: read with the record's lanes and
// signs, the sign points to the way's record there, and its text parses into
// the places and the route number, in order, towards.
// A name read for the voice brings its tail: the language tag of the name
// chosen (its own language record's), which a display read does not give.
TEST_F(OsmMapTest, NamesReadForTheVoiceCarryTheirLanguageTagBehindThem) {
  const Written& w = Extract("andorra.osm.pbf");
  ASSERT_NO_FATAL_FAILURE(Open(w));
  const std::regex tag(R"(S\[(eng-USA|cat-AND|fra-FRA|spa-ESP)-Latn\])");
  size_t named = 0;
  for (const osmmap::Record& r : w.map->records) {
    if (r.name.empty()) continue;
    SCOPED_TRACE(testing::Message() << r.tile << "/" << r.offset);
    TLinkAllData shown, spoken;
    uint32 size = 0;
    ASSERT_EQ(0, reader->ReadLinkDraw(nullptr, r.offset, &shown, nullptr, size, kRLT_TEXTS | kRLT_NAME, r.tile));
    EXPECT_FALSE(shown.wszName.IsEmpty());
    EXPECT_TRUE(shown.wszSecondName.IsEmpty()) << "a display read has no tail";
    ASSERT_EQ(0, reader->ReadLinkDraw(nullptr, r.offset, &spoken, nullptr, size, kRLT_TEXTS | kRLT_NAME | kRLT_VOICE,
                                      r.tile));
    const tq7PAString tail(spoken.wszSecondName.GetString());
    EXPECT_TRUE(std::regex_match(std::string(tail.GetString()), tag)) << tail.GetString();
    // the record read again for the display drops the tail of the voice read
    ASSERT_EQ(0, reader->ReadLinkDraw(nullptr, r.offset, &spoken, nullptr, size, kRLT_TEXTS | kRLT_NAME, r.tile));
    EXPECT_TRUE(spoken.wszSecondName.IsEmpty());
    if (++named == 200) break;
  }
  EXPECT_EQ(200u, named);
}

TEST_F(OsmMapTest, DestinationsAreSignpostsOfTheRecordsBeforeThem) {
  std::unique_ptr<Written> w = Write(osmroads::Read(Fixture()));
  Open(*w);
  const osmmap::OsmMap& m = *w->map;
  auto wayOf = [&](const osmmap::Record& r) { return w->net.ways[w->net.links[r.link].way].id; };
  std::vector<const osmmap::Record*> signed_;
  for (const auto& r : m.records)
    if (!r.signs.empty()) signed_.push_back(&r);
  // the lane (way 12) is the one other way at node 4, where way 13 starts
  ASSERT_EQ(1u, signed_.size());
  const osmmap::Record& from = *signed_[0];
  EXPECT_EQ(12, wayOf(from));
  ASSERT_EQ(1u, from.signs.size());
  const osmmap::Record& to = m.records[from.signs[0].first];
  EXPECT_EQ(13, wayOf(to));
  EXPECT_EQ(4, to.nodeA);
  EXPECT_EQ(1u, map->GetMapBaseVal()->GetMaxSignCount());
  TLinkAllData a;
  uint32 size = 0;
  ASSERT_EQ(0, reader->ReadLinkDraw(nullptr, from.offset, &a, nullptr, size, kRLT_TEXTS | kRLT_LANES_SIGNS, from.tile));
  ASSERT_EQ(1u, a.arrSigns.size());
  EXPECT_EQ(to.offset, a.arrSigns[0].nLinkOffset);
  EXPECT_EQ(to.tile, a.arrSigns[0].nTileId);
  EXPECT_EQ(from.signs[0].second, std::u16string(a.arrSigns[0].wszText.GetString()));
  EXPECT_TRUE(a.arrSigns[0].wszDescription.IsEmpty());  // a display read has no phoneme text
  // Read for the voice, the sign brings its phoneme text: the language tag
  // of a text without a spoken form, which every item takes as its
  // pronunciation, with 'R' for the route number.
  TLinkAllData spoken;
  ASSERT_EQ(0, reader->ReadLinkDraw(nullptr, from.offset, &spoken, nullptr, size,
                                    kRLT_TEXTS | kRLT_LANES_SIGNS | kRLT_NAME | kRLT_VOICE, from.tile));
  ASSERT_EQ(1u, spoken.arrSigns.size());
  EXPECT_EQ(from.signs[0].second, std::u16string(spoken.arrSigns[0].wszText.GetString()));
  const std::u16string phonemes(spoken.arrSigns[0].wszDescription.GetString());
  ASSERT_EQ(u"S[eng-USA-Latn]", phonemes);
  {
    CRoutingEngine* parser = CRoutingEngine::Create();
    CSignDetailRecord voiced;
    ASSERT_TRUE(parser->ParseSignpostInformation(spoken.arrSigns[0].wszDescription, spoken.arrSigns[0].wszText, voiced));
    CRoutingEngine::Destroy(parser);
    ASSERT_EQ(3u, voiced.arrItems.size());
    const std::u16string group = phonemes;
    EXPECT_EQ(group + u"Encamp", std::u16string(voiced.arrItems[0].wszPhoneme.GetString()));
    EXPECT_EQ(group + u"Canillo", std::u16string(voiced.arrItems[1].wszPhoneme.GetString()));
    EXPECT_EQ(u"R" + group.substr(1) + u"CG-2", std::u16string(voiced.arrItems[2].wszPhoneme.GetString()));
  }
  // the records without signs read none
  const osmmap::Record& plain = to;
  ASSERT_EQ(0, reader->ReadLinkDraw(nullptr, plain.offset, &a, nullptr, size, kRLT_TEXTS | kRLT_LANES_SIGNS, plain.tile));
  EXPECT_TRUE(a.arrSigns.empty());
  // the route engine's signpost reader
  CRoutingEngine* engine = CRoutingEngine::Create();
  CSignDetailRecord sign;
  ASSERT_TRUE(engine->ParseSignpostInformation(tq7PWString(u""), tq7PWString(from.signs[0].second.c_str()), sign));
  CRoutingEngine::Destroy(engine);
  ASSERT_EQ(3u, sign.arrItems.size());
  const struct {
    uint32 type;
    const char16_t* text;
    uint32 shield;
  } want[] = {{TSignDetailItem::ePlaceName, u"Encamp", 0},
              {TSignDetailItem::ePlaceName, u"Canillo", 0},
              {TSignDetailItem::eRouteNumber, u"CG-2", 0}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(want[i].type, sign.arrItems[i].nType);
    EXPECT_EQ(std::u16string(want[i].text), std::u16string(sign.arrItems[i].wszText.GetString()));
    EXPECT_EQ(uint32(TSignDetailItem::eTowards), sign.arrItems[i].nConnection);
    EXPECT_EQ(want[i].shield, sign.arrItems[i].nShieldType);
    EXPECT_EQ(i, sign.arrItems[i].nRow);
    EXPECT_EQ(0, sign.arrItems[i].nColumn);
  }
  // The link's debug description shows the parsed sign item by item, each
  // with its pronunciation from the sign's phoneme text.
  CRoutingEngine* bound = CRoutingEngine::Create();
  ASSERT_TRUE(bound->Init(map, nullptr, map->GetMapId(), nullptr, nullptr));
  C3DFile::GetSearchBuffer(bound->GetMapId())->InitBuffer(CAlgorithmsBuffer::EBUF_MAIN, 2000000, false);
  TLinkDebugData d;
  const vec2i at(from.points[0].first, from.points[0].second);
  const bool described = bound->DoMatchForLinkDebug(at, d, from.tile, from.offset);
  const std::u16string text = d.nSignCount == 1 && !d.arrSigns[0].wszText.IsEmpty()
                                  ? std::u16string(d.arrSigns[0].wszText.GetString())
                                  : std::u16string();
  CRoutingEngine::Destroy(bound);
  ASSERT_TRUE(described);
  // The drawing record's attribute word, and its low byte on its own.
  ASSERT_NE(0, d.nLinkFlags & 0xFF);
  EXPECT_EQ(d.nLinkFlags & 0xFF, d.nDrawAttrByte);
  EXPECT_EQ(1, d.nSignCount);
  EXPECT_EQ(u"<Type: PlaceName; Con: Towards; Row: 0; Column: 0>,Encamp{S[eng-USA-Latn]Encamp}, "
            u"<Type: PlaceName; Con: Towards; Row: 1; Column: 0>,Canillo{S[eng-USA-Latn]Canillo}, "
            u"<Type: RouteNumber; Con: Towards; Row: 2; Column: 0>,[0]CG-2{R[eng-USA-Latn]CG-2}",
            text);
}

TEST_F(OsmMapTest, TurnMarkingsAreTheMapsLanePatterns) {
  std::unique_ptr<Written> w = Write(osmroads::Read(Fixture()));
  Open(*w);
  const osmmap::OsmMap& m = *w->map;
  ASSERT_EQ(2u, m.lanePatterns.size());
  EXPECT_EQ(2u, map->GetMapBaseVal()->LINK_MAX_LANE_PATTERN);
  EXPECT_EQ(2u, map->GetMapBaseVal()->LINK_MAX_LANE_FIG_PATTERN);
  size_t through = SIZE_MAX, refOnly = SIZE_MAX;
  for (size_t i = 0; i < w->net.ways.size(); ++i) {
    if (w->net.ways[i].id == 10) through = i;
    if (w->net.ways[i].id == 13) refOnly = i;
  }
  ASSERT_TRUE(m.wayLanes.count(through) && m.wayLanes.count(refOnly));
  // left | through;right along way 10; nothing against it
  EXPECT_EQ(0u, m.wayLanes.at(through).second);
  EXPECT_EQ((std::pair<std::vector<uint8>, std::vector<uint16>>{{1, 1}, {1 << 6, 1 << 0 | 1 << 2}}),
            LanesOf(map, m.wayLanes.at(through).first));
  // reverse;left | (none) | merge_to_right against way 13
  EXPECT_EQ(0u, m.wayLanes.at(refOnly).first);
  EXPECT_EQ((std::pair<std::vector<uint8>, std::vector<uint16>>{{1, 1, 1}, {1 << 8 | 1 << 6, 1 << 0, 1 << 10}}),
            LanesOf(map, m.wayLanes.at(refOnly).second));
  // index 0 is no pattern
  EXPECT_TRUE(LanesOf(map, 0).first.empty());

  // The road-network reader serves the same tables to route calculation:
  // per kind (0 lane bytes, 1 figures) the count, the reference and the
  // entries; index 0, an index past the table and an unknown kind none.
  const uint16 k = uint16(m.wayLanes.at(refOnly).second);
  const struct {
    int32 kind;
    uint16 index;
    std::vector<uint16> entries;
    uint32 reference;
  } cases[] = {{0, k, {1, 1, 1}, uint32(k)},
               {1, k, {1 << 8 | 1 << 6, 1 << 0, 1 << 10}, 1u << 16 | k},
               {0, 0, {}, 0},
               {1, 3, {}, 1u << 16 | 3},
               {2, 1, {(2 << 5) | 1}, 2u << 16 | 1},
               {2, 2, {}, 2u << 16 | 2},
               {5, k, {}, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " index " << c.index);
    uint16 count = 99;
    uint32 reference = 99;
    reader->GetLanePattern(c.kind, c.index, count, reference);
    EXPECT_EQ(c.entries.size(), count);
    EXPECT_EQ(c.reference, reference);
    tq7std::vector<uint16> entries;
    entries.push_back(7);
    EXPECT_EQ(!c.entries.empty(), reader->GetLanePatternEntries(c.kind, c.index, entries));
    EXPECT_EQ(c.entries, std::vector<uint16>(entries.begin(), entries.end()));
  }
}

// The arrows of each lane of a turn:lanes value, from the left: what the
// map's figure pattern of that value must hold.
std::vector<uint16> ArrowsOfValue(const std::string& value) {
  std::vector<uint16> out;
  size_t from = 0;
  while (from <= value.size()) {
    size_t end = value.find('|', from);
    if (end == std::string::npos) end = value.size();
    out.push_back(osmmap::LaneArrowsOf(value.substr(from, end - from)));
    from = end + 1;
  }
  return out;
}

// The records of a way with turn markings carry, for each marked travel
// direction, the lane and figure pattern of its value; a record leaving the
// junction such a way leads into names the way's record there with the
// lanes that point its way. In the fixture: way 13 against its nodes
// (westwards into node 4) goes on straight into the one-way lane (way 12,
// entered at node 4): its second lane, the one without a marking.
TEST_F(OsmMapTest, RecordsCarryTheirLanesAndTheLanesLeadingIntoThem) {
  std::unique_ptr<Written> w = Write(osmroads::Read(Fixture()));
  Open(*w);
  const osmmap::OsmMap& m = *w->map;
  auto wayOf = [&](const osmmap::Record& r) { return w->net.ways[w->net.links[r.link].way].id; };
  const uint16 kAll = kRLT_LANES_SIGNS | kRLT_POINTS;
  const osmmap::Record *lane = nullptr, *refOnly = nullptr;
  for (const auto& r : m.records) {
    TLinkAllData a;
    uint32 size = 0;
    ASSERT_EQ(0, reader->ReadLinkDraw(nullptr, r.offset, &a, nullptr, size, kAll, r.tile));
    const int64_t way = wayOf(r);
    SCOPED_TRACE(testing::Message() << "way " << way);
    if (way == 12) lane = &r;
    if (way == 13 && r.nodeA == 4) refOnly = &r;  // the way's record at node 4
    const uint16 along = way == 10 ? 1 : 0, against = way == 13 ? 2 : 0;
    EXPECT_EQ(along, a.arrLanePatterns[0]);
    EXPECT_EQ(along, a.arrLaneFigures[0]);
    EXPECT_EQ(against, a.arrLanePatterns[1]);
    EXPECT_EQ(against, a.arrLaneFigures[1]);
    EXPECT_EQ(way == 12 ? 1u : 0u, a.arrLaneCons.size());
    EXPECT_EQ(a.arrLaneCons.size(), a.nLanes);
    // without the lanes flag nothing of them is decoded
    TLinkAllData plain;
    ASSERT_EQ(0, reader->ReadLinkDraw(nullptr, r.offset, &plain, nullptr, size, kRLT_POINTS, r.tile));
    EXPECT_EQ(0, plain.arrLanePatterns[0] | plain.arrLanePatterns[1] | plain.arrLaneFigures[0] | plain.arrLaneFigures[1]);
    EXPECT_TRUE(plain.arrLaneCons.empty());
  }
  ASSERT_TRUE(lane && refOnly);
  TLinkAllData a;
  uint32 size = 0;
  ASSERT_EQ(0, reader->ReadLinkDraw(nullptr, lane->offset, &a, nullptr, size, kAll, lane->tile));
  ASSERT_EQ(1u, a.arrLaneCons.size());
  const TLaneConnection& c = a.arrLaneCons[0];
  EXPECT_EQ(refOnly->offset, c.nLinkOffset);
  EXPECT_EQ(refOnly->tile, c.nTileId);
  EXPECT_EQ(1, c.nFlags);  // way 13 is driven against its nodes
  EXPECT_EQ(1, c.nPatternIndex);
  EXPECT_EQ(c.nPatternIndex, c.wValue);
  tq7std::vector<uint16> entries;
  ASSERT_TRUE(reader->GetLanePatternEntries(2, c.nPatternIndex, entries));
  EXPECT_EQ(std::vector<uint16>{(2 << 5) | 1}, std::vector<uint16>(entries.begin(), entries.end()));
  EXPECT_EQ(1u, map->GetMapBaseVal()->LINK_MAX_LANE_CON_PATTERN);
  EXPECT_EQ(1, map->GetMapBaseVal()->GetMaxLaneCount());
}

// On Andorra every record of a way with turn markings reads back, for each
// direction its way is marked in and may be driven in, the patterns whose
// lanes and arrows are the way's turn:lanes value; every other record reads
// none. Every lane connection names a record of a marked way that ends at
// one of the record's ends, with lanes that way has. The extract's ways
// carry no turn:lanes (nor :forward, :backward), so its major roads get
// markings here (osmmap::MarkMajorRoads), on their real geometry:
// junctions of many roads, one-way roads, approaches at tile borders.
TEST_F(OsmMapTest, TheLanesOfAndorrasMarkedApproachesAreTheirTurnMarkings) {
  const std::string path = std::string(WAYLINE_OSM_DATA) + "/andorra.osm.pbf";
  osmroads::Network net = osmroads::Read(path);
  for (const osmroads::Way& way : net.ways)
    EXPECT_TRUE(way.turnLanes.empty() && way.turnLanesBackward.empty()) << "way " << way.id;
  EXPECT_GT(osmmap::MarkMajorRoads(net), 100u);
  std::unique_ptr<Written> written = Write(std::move(net));
  const Written& w = *written;
  Open(w);
  const osmmap::OsmMap& m = *w.map;
  ASSERT_FALSE(m.wayLanes.empty());
  uint32 marked = 0, connections = 0;
  std::map<std::pair<uint32, uint32>, const osmmap::Record*> byId;
  for (const auto& r : m.records) byId[{r.tile, r.offset}] = &r;
  for (const auto& r : m.records) {
    const size_t wi = w.net.links[r.link].way;
    const osmroads::Way& way = w.net.ways[wi];
    SCOPED_TRACE(testing::Message() << "way " << way.id);
    TLinkAllData a;
    uint32 size = 0;
    ASSERT_EQ(0, reader->ReadLinkDraw(nullptr, r.offset, &a, nullptr, size, kRLT_LANES_SIGNS, r.tile));
    const std::string values[2] = {way.turnLanes, way.turnLanesBackward};
    for (int d = 0; d < 2; ++d) {
      const bool drivable = way.oneWay != (d == 0 ? 2 : 1);
      if (values[d].empty() || !drivable) {
        EXPECT_EQ(0, a.arrLanePatterns[d]);
        EXPECT_EQ(0, a.arrLaneFigures[d]);
        continue;
      }
      ++marked;
      tq7std::vector<uint16> lanes, figures;
      ASSERT_TRUE(reader->GetLanePatternEntries(0, a.arrLanePatterns[d], lanes));
      ASSERT_TRUE(reader->GetLanePatternEntries(1, a.arrLaneFigures[d], figures));
      const std::vector<uint16> want = ArrowsOfValue(values[d]);
      EXPECT_EQ(want, std::vector<uint16>(figures.begin(), figures.end())) << values[d];
      EXPECT_EQ(want.size(), lanes.size());
    }
    for (const TLaneConnection& c : a.arrLaneCons) {
      ++connections;
      auto it = byId.find({c.nTileId, c.nLinkOffset});
      ASSERT_NE(byId.end(), it);
      const osmmap::Record& from = *it->second;
      const osmroads::Way& fromWay = w.net.ways[w.net.links[from.link].way];
      const std::string& value = c.nFlags ? fromWay.turnLanesBackward : fromWay.turnLanes;
      ASSERT_FALSE(value.empty()) << "way " << fromWay.id;
      const int64_t end = c.nFlags ? from.nodeA : from.nodeB;
      EXPECT_TRUE(end && (end == r.nodeA || end == r.nodeB)) << "way " << fromWay.id;
      tq7std::vector<uint16> entries;
      ASSERT_TRUE(reader->GetLanePatternEntries(2, c.nPatternIndex, entries));
      for (uint16 e : entries) {
        EXPECT_GE(e >> 5, 1);
        EXPECT_LE(size_t(e >> 5), ArrowsOfValue(value).size());
      }
    }
  }
  EXPECT_GT(marked, 0u);
  EXPECT_GT(connections, 0u);
  std::printf("andorra lanes: %u marked record directions, %u lane connections, %zu connection patterns\n", marked,
              connections, m.laneConnections.size());
}

}  // namespace

// One upper level over Andorra's main roads: the detailed records name their
// upper-level links, the map database serves the parts from the installed
// region file's level tile index, and each upper-level link reads back with
// its records' values (the length their sum), the upper-level links joined
// to its two ends, and its records in driving order as its components.
TEST_F(OsmMapTest, UpperLevelLinksReadBackFromTheRegionFile) {
  osmmap::Options o;
  o.upperLevels = true;
  std::unique_ptr<Written> w = Write(osmroads::Read(std::string(WAYLINE_OSM_DATA) + "/andorra.osm.pbf"), o);
  const osmmap::OsmMap& m = *w->map;
  osmmap::RectangleWorldHost host;
  const std::string online = w->root + "/Data/Temporary/Tiles/", maps = w->root + "/Data/Maps/";
  host.online.assign(online.begin(), online.end());
  std::unique_ptr<CInstalledMapsList, void (*)(CInstalledMapsList*)> list(
      CInstalledMapsList::Create(&host, tq7PWString(std::u16string(maps.begin(), maps.end()).c_str())),
      CInstalledMapsList::Destroy);
  ASSERT_TRUE(list && list->Reload(true, nullptr));
  CInstalledMapsList::TLevelTileIndex index;
  ASSERT_TRUE(list->LoadLevelTileIndex(index, m.options.mapId));
  ASSERT_EQ(m.upperParts.size(), index.GetCount(0));
  ASSERT_GT(m.upperParts.size(), 10u);
  // the map as installed: its database reads the parts from the list's region files
  written = w.get();
  scene.reset(new CMapScene(std::u16string(w->root.begin(), w->root.end()).c_str()));
  scene->SetInstalledMaps(list.get());
  map = scene->GetMultiMapMgr().CreateMap(m.options.mapId);
  ASSERT_NE(nullptr, map);
  reader.reset(new C3DFile(map->GetMapId(), 0));
  ASSERT_TRUE(reader->InitPrivate(map, nullptr, true));
  C3DFile& upper = *reader;
  const CMapBaseValues* mbv = map->GetMapBaseVal();
  ASSERT_EQ(1, mbv->GetUpperLevelCount());
  ASSERT_EQ(1, mbv->GetUpperLevelDepth());
  size_t most = 0;
  for (const auto& l : m.upperLinks) most = std::max(most, l.size());
  EXPECT_GT(most, 2u) << "links of several records";
  EXPECT_EQ(uint32(most), mbv->GetMaxUpperLevelComponents());

  const auto upperTile = [&](const osmmap::Record& r) { return upper.GetUFTileId(r.tile); };
  std::map<int64, size_t> linkOf;     // upper-level link -> index in upperLinks
  std::map<size_t, int64> linkIdOf;   // record -> its upper-level link
  for (size_t k = 0; k < m.upperLinks.size(); ++k) {
    const size_t first = m.upperLinks[k].front();
    const int64 id = IdOf(upperTile(m.records[first]), uint32(m.upperOffsets[first]) << 2);
    linkOf[id] = k;
    for (size_t i : m.upperLinks[k]) linkIdOf[i] = id;
  }
  ASSERT_GT(linkOf.size(), 300u);
  size_t joined = 0, acrossTiles = 0, records = 0;
  for (const auto& e : linkOf) {
    const std::vector<size_t>& chain = m.upperLinks[e.second];
    const osmmap::Record &r = m.records[chain.front()], &last = m.records[chain.back()];
    SCOPED_TRACE(testing::Message() << "link of record " << chain.front());
    int32 length = 0;
    std::vector<int64> want;
    for (size_t i : chain) {
      EXPECT_EQ(uint32(e.first), Route(m.records[i]).dwUFIndex) << "each record names its upper-level link";
      EXPECT_EQ(m.upperOffsets[chain.front()], m.upperOffsets[i]);
      length += int32(m.records[i].length);
      want.push_back(IdOf(m.records[i].tile, m.records[i].offset));
    }
    records += chain.size();
    const TLinkRoutingData d = Route(r);
    TLinkRoutingData u;
    ASSERT_TRUE(upper.ReadLinkRouteData(&u, e.first, nullptr));
    ASSERT_EQ(uint32(uint64(e.first) >> 32), u.nTileId);
    EXPECT_EQ(1, u.bIsUFLink);
    EXPECT_EQ(0x80, u.nUFComposed);
    EXPECT_EQ(length, u.nLength);
    EXPECT_EQ(d.wAttributes & 0x0FFB & ~0x0800, u.wAttributes & 0x0FFF);
    EXPECT_EQ(r.speed, u.nSpeedAlong);
    EXPECT_EQ(r.speedBackward, u.nSpeedAgainst);
    EXPECT_LE(std::abs(u.ptFirstNode.x - r.points.front().first), 1);
    EXPECT_LE(std::abs(u.ptFirstNode.y - r.points.front().second), 1);
    EXPECT_LE(std::abs(u.ptLastNode.x - last.points.back().first), 1);
    EXPECT_LE(std::abs(u.ptLastNode.y - last.points.back().second), 1);
    // the upper-level links at each end: those of the upper records joined
    // to the first record's first end and the last record's last end
    for (int end = 0; end < 2; ++end) {
      std::set<int64> wantJoined, got;
      for (size_t j : end ? last.joinsB : r.joinsA)
        if (m.upperOffsets[j] >= 0) wantJoined.insert(linkIdOf[j]);
      const size_t from = end ? u.nConnectedAtStart : 0, to = end ? u.arrConnected.size() : u.nConnectedAtStart;
      for (size_t k = from; k < to; ++k) {
        ASSERT_EQ(1u, linkOf.count(u.arrConnected[k].nLinkId)) << "no upper-level link " << u.arrConnected[k].nLinkId;
        got.insert(u.arrConnected[k].nLinkId);
        acrossTiles += uint32(uint64(u.arrConnected[k].nLinkId) >> 32) != u.nTileId;
      }
      EXPECT_EQ(wantJoined, got) << "end " << end;
      joined += got.size();
    }
    std::vector<int64> components(most);
    const uint32 n = upper.ReadUFComposedData(IdOf(u.nTileId, u.dwLinkOffset), components.data(), nullptr);
    ASSERT_EQ(chain.size(), n);
    components.resize(n);
    EXPECT_EQ(want, components) << "its records in driving order";
  }
  size_t upperRecords = 0;
  for (int32 offset : m.upperOffsets) upperRecords += offset >= 0;
  EXPECT_EQ(upperRecords, records) << "every upper record in one link";
  EXPECT_GT(upperRecords, linkOf.size());
  EXPECT_GT(joined, linkOf.size());
  EXPECT_GT(acrossTiles, 0u);
  // a tile without upper-level data has no parts
  TLinkRoutingData none;
  const uint32 empty = TQ7MakeTileId(0, 0, 5);
  ASSERT_EQ(0u, m.upperParts.count(empty));
  ASSERT_TRUE(upper.ReadLinkRouteData(&none, IdOf(empty, 0), nullptr));
  EXPECT_EQ(0x7FFFFFFFu, none.dwLinkOffset);
  reader.reset();
  scene.reset();
}
