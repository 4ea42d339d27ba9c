// Opening a map by id: the map file's blocks, their refusals, the multi-map
// manager's reference counts and observers, and names read through the map.
#include "Engine/MapRes/MapDB.h"
#include "Engine/MapRes/MapVBO.h"
#include "Engine/Managers/InitMapData.h"
#include "Platform/Streams/MemStream.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"
#include "Engine/Utils/TilesDiskCache.h"
#include <unistd.h>
#include <algorithm>
#include <functional>
#include <map>
#include <vector>
#include "qtmap_fixture.h"
#include "support/map_removal_observer.h"
#include "support/recording_buildings_loader.h"
#include "support/fixed_tile_views.h"
#include "support/capture_log.h"

using namespace mapwriter;

// Generates a small town, puts its map and zone files into the online folder with Write, opens it
// with Open and compares what the map and its managers return with the town's own records. Tests
// of refusals damage the file bytes first and expect a null map and a logged reason. Open must
// follow Write, and an open map is shared by id, so tests that rewrite the files of an open map
// remove it or drop the scene before opening again. The log collects over a whole test, hence the
// counts taken before and after a step.
TEST_F(TownTest, OpensTheTown) {
  Write();
  CQTMapMgr* map = Open();
  ASSERT_NE(nullptr, map);
  EXPECT_EQ(7u, map->GetMapId());
  CMapBaseValues* mbv = map->GetMapBaseVal();
  ASSERT_NE(nullptr, mbv);
  EXPECT_EQ(6, mbv->QTREE_LEVELS);
  EXPECT_EQ(Town::kSide, mbv->MAP_RECT[2] - mbv->MAP_RECT[0]);
  EXPECT_EQ(1600u, map->GetTileSize(6));
  EXPECT_EQ(1000000, map->GetMapParamX());
  CMapDB& db = map->GetMapDB();
  ASSERT_NE(nullptr, db.GetMapInfo());
  EXPECT_EQ(std::u16string(u"Town"), db.GetMapInfo()->GetName());
  ASSERT_EQ(2u, db.GetMapInfo()->GetCountryCount());
  EXPECT_EQ(0x0E, db.GetMapInfo()->GetCountry(0));  // sorted after reading
  EXPECT_EQ(2u, map->GetMapInfoLevelCount());
  IReader::TDecodeTrees trees;
  map->GetDecodeTrees(trees);
  ASSERT_NE(nullptr, trees.first);
  // The first word of the route table carries its leaf count in the upper 16 bits, so the expected
  // number is taken from the written bytes.
  EXPECT_EQ(int(GetU32(town->blocks.routeHuffman, 0) >> 16), trees.first->LeafCount());
  ASSERT_NE(nullptr, trees.second);
  EXPECT_EQ(0, trees.second->InnerCount());
  const uint8* lane = nullptr;
  ASSERT_EQ(2, map->GetLanePattern(1, lane));
  EXPECT_EQ(2, lane[1]);
  // the tile countries of the writer's record
  for (auto& t : town->tiles) {
    const std::vector<uint8_t>* want = town->countries.Lookup(t.level, t.column, t.row);
    const uint8* got = map->LookupTile(t.id);
    // A tile without a country list must give null, not an empty list. A found list ends in a zero
    // byte, which lets it be read as a string.
    ASSERT_EQ(want != nullptr, got != nullptr) << t.id;
    if (want) {
      EXPECT_EQ(std::string(want->begin(), want->end()), std::string(reinterpret_cast<const char*>(got)));
    }
  }
  EXPECT_TRUE(map->AreVisibleTilesLoaded());
}

TEST_F(TownTest, CountryRuns) {
  Write();
  CQTMapMgr* map = Open();
  ASSERT_NE(nullptr, map);
  // a run covers the tiles from its key to the next key
  ASSERT_NE(nullptr, map->LookupTile(TQ7MakeTileId(43, 18, 6)));
  // Column 43 still has two countries; column 44 already belongs to a run with one, which still
  // holds at column 60.
  EXPECT_EQ(std::string("\x51\x0E"), std::string(reinterpret_cast<const char*>(map->LookupTile(TQ7MakeTileId(43, 18, 6)))));
  EXPECT_EQ(std::string("\x51"), std::string(reinterpret_cast<const char*>(map->LookupTile(TQ7MakeTileId(44, 18, 6)))));
  EXPECT_EQ(std::string("\x51"), std::string(reinterpret_cast<const char*>(map->LookupTile(TQ7MakeTileId(60, 18, 6)))));
  EXPECT_EQ(nullptr, map->LookupTile(TQ7MakeTileId(41, 18, 6)));
  EXPECT_EQ(nullptr, map->LookupTile(TQ7MakeTileId(0, 0, 7)));
}

TEST_F(TownTest, SharedByReferenceCount) {
  Write();
  wayline_test::MapRemovalObserver obs;
  CQTMultiMapMgr& mgr = scene->GetMultiMapMgr();
  obs.mgr = &mgr;
  CQTMapMgr* a = mgr.CreateMap(7);
  ASSERT_NE(nullptr, a);
  // A second CreateMap for an open id returns the same object and adds a reference.
  EXPECT_EQ(a, mgr.CreateMap(7));
  EXPECT_EQ(2u, mgr.GetRefCount(7));
  mgr.ReleaseMap(7);
  EXPECT_EQ(a, mgr.GetMap(7));
  mgr.ReleaseMap(7);
  EXPECT_EQ(nullptr, mgr.GetMap(7));
  mgr.ReleaseMap(7);
  mgr.RemoveMap(7);
  EXPECT_EQ(0u, mgr.GetMapCount());

  ASSERT_TRUE(mgr.AddObserver(&obs));
  // Adding the same observer twice is accepted, but the single call counted below shows that it is
  // notified once.
  ASSERT_TRUE(mgr.AddObserver(&obs));
  ASSERT_NE(nullptr, mgr.CreateMap(7));
  // Two references are held, yet one RemoveMap closes the map: it does not count down as
  // ReleaseMap does.
  ASSERT_NE(nullptr, mgr.CreateMap(7));
  scene->SetCurrentMap(mgr.GetMap(7));
  mgr.RemoveMap(7);
  EXPECT_EQ(1, obs.calls);
  // The observer is told while the map is still open. The scene's current map is cleared as well,
  // so that it does not go on pointing to a map that was removed.
  EXPECT_TRUE(obs.stillOpen);
  EXPECT_EQ(nullptr, mgr.GetMap(7));
  EXPECT_EQ(nullptr, scene->GetCurrentMap());
  mgr.RemoveObserver(&obs);
  ASSERT_NE(nullptr, mgr.CreateMap(7));
  mgr.RemoveMap(7);
  EXPECT_EQ(1, obs.calls);
}

TEST_F(TownTest, GreatestFileNameOpens) {
  TownOptions a;
  a.mapId = 5;
  // The two files share map id 5 and differ in version; the builder version, 104 or 106, tells
  // which of them was opened.
  a.version = 100;
  a.builderVersion = 104;
  Write(a);
  TownOptions b = a;
  b.version = 200;
  b.builderVersion = 106;
  Write(b);
  CQTMapMgr* map = Open(5);
  ASSERT_NE(nullptr, map);
  EXPECT_EQ(106, map->GetMapBaseVal()->MAP_BUILDER_VERSION);
  // string order, not numbers: 7_9.map is greater than 7_10.map
  WriteFile("7_9.map", Town().mapFile);
  // Three bytes are enough, as the choice goes by the name and not by the content. The names first
  // differ at 9 against 1, so 7_9 wins.
  WriteFile("7_10.map", Bytes{1, 2, 3});
  tq7PWString path;
  ASSERT_TRUE(TQ7SelectMapFileName(scene->GetOnlineDataFolder().GetString(), 7, path));
  std::u16string p(path.GetString());
  EXPECT_EQ(u"7_9.map", p.substr(p.size() - 7));
  EXPECT_FALSE(TQ7SelectMapFileName(scene->GetOnlineDataFolder().GetString(), 8, path));
}

TEST_F(TownTest, AMissingMapFileIsNoErrorButAMissingFolderIs) {
  Write();
  wayline_test::CaptureLog log;
  tq7Platform::Get()->GetLogger()->SetHook(&log);
  // Map 8 has no file in the online folder: no map, and nothing to report.
  EXPECT_EQ(nullptr, Open(8));
  EXPECT_EQ(0, log.Count("Invalid path for tiles cache!"));
  const std::u16string online(scene->GetOnlineDataFolder().GetString());
  struct Case {
    const char* what;
    std::u16string folder;
    uint32 mapId;
    bool opens;
    int logged;
  } cases[] = {
      {"the town's own file", online, 7, true, 0},
      {"another map id", online, 8, false, 0},
      {"a folder that is not there", Wide(root + "/nowhere/"), 7, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CInitMapData data(c.folder.c_str());
    const int before = log.Count("Invalid path for tiles cache!");
    EXPECT_EQ(c.opens, data.Load(c.mapId));
    EXPECT_EQ(c.logged, log.Count("Invalid path for tiles cache!") - before);
  }
  // The hook points to a local object, so it must be taken out before the test returns.
  tq7Platform::Get()->GetLogger()->SetHook(nullptr);
}

TEST_F(TownTest, RefusedMapFiles) {
  Write();
  // The changes hit the map file in three ways. The flag byte loses bit 0x04, 0x4C becoming 0x48,
  // so no base values are announced. Offset 5 + 60 is byte 60 of the first block, behind one flag
  // byte and four length bytes. The last case ends the file at byte 200.
  struct Case {
    const char* what;
    std::function<void(Bytes&)> change;
    const char* lastError;
  } cases[] = {
      {"no base values block", [](Bytes& f) { f[0] = 0x48; }, "This map file is wrong. Please update your maps."},
      {"flipped check byte", [](Bytes& f) { f[5 + 60] ^= 0x01; }, "This map file is wrong. Please update your maps."},
      {"truncated block", [](Bytes& f) { f.resize(200); }, "This map file is wrong. Please update your maps."},
  };
  for (auto& c : cases) {
    Bytes f = town->mapFile;
    c.change(f);
    WriteFile(MapName(), f);
    int before = log->Count("Error creating map 7");
    EXPECT_EQ(nullptr, Open()) << c.what;
    EXPECT_EQ(before + 1, log->Count("Error creating map 7")) << c.what;
    EXPECT_STREQ(c.lastError, scene->GetLastError()) << c.what;
    EXPECT_EQ(0u, scene->GetMultiMapMgr().GetMapCount());
  }
  // These are the first versions outside the accepted range of 101 to 107; they are refused by
  // their number alone, the file being written normally.
  for (uint16 version : {100, 108}) {
    TownOptions o;
    o.builderVersion = version;
    Write(o);
    EXPECT_EQ(nullptr, Open());
    EXPECT_STREQ(version == 100 ? "This map version is too old. Please update your maps."
                                : "This map version is too new. Please update your application.",
                 scene->GetLastError());
  }
}

TEST_F(TownTest, OptionalBlocks) {
  TownOptions o;
  o.withLanes = false;
  o.withTileCountries = false;  // an empty block: its length differs from the announced size
  Write(o);
  CQTMapMgr* map = Open();
  ASSERT_NE(nullptr, map);
  const uint8* lane = nullptr;
  // Lanes and tile countries are optional: a map without them opens, and their queries answer 0 or
  // null.
  EXPECT_EQ(0, map->GetLanePattern(1, lane));
  EXPECT_EQ(nullptr, map->GetMapDB().GetLanePatterns());
  EXPECT_EQ(nullptr, map->LookupTile(TQ7MakeTileId(42, 18, 6)));
}

TEST_F(TownTest, ConnectionSchemes) {
  const uint8 want[9][2] = {{2, 2}, {2, 1}, {1, 2}, {1, 1}, {2, 3}, {3, 2}, {2, 0}, {0, 2}, {0, 0}};
  for (uint8 s = 0; s < 9; ++s) {
    // Starting from 9, which no scheme yields, shows that both outputs are written, even for the
    // invalid scheme 8, which gives 0 and 0 and a log line.
    uint8 a = 9, b = 9;
    CMapDB::GetConLinks(s, a, b);
    EXPECT_EQ(want[s][0], a) << int(s);
    EXPECT_EQ(want[s][1], b) << int(s);
  }
  EXPECT_EQ(1, log->Count("Connection scheme is not valid 8"));
}

TEST_F(TownTest, NamesThroughTheMap) {
  Write();
  CQTMapMgr* map = Open();
  ASSERT_NE(nullptr, map);
  for (auto& s : town->strings) {
    // Names with alternatives depend on the language, and names starting with the marker hold two
    // texts; both kinds are checked on their own below.
    if (!s.text.alternatives.empty() || s.text.main.text[0] == u'\b') continue;
    EXPECT_EQ(s.text.main.text, std::u16string(map->ReadString(s.offset, false, s.tile, nullptr, nullptr)));
  }
  const TownString* multi = town->String(u"Hauptstraße");
  ASSERT_NE(nullptr, multi);
  EXPECT_EQ(u"Main Street", std::u16string(map->ReadString(multi->offset, false, multi->tile, nullptr, nullptr)));
  scene->SetMapLanguage(TLanguageCode("deu"));
  EXPECT_EQ(u"Hauptstraße", std::u16string(map->ReadString(multi->offset, false, multi->tile, nullptr, nullptr)));
  // the language selector picks a record; every name with the mask
  uint8 selector = 2;  // record 0: English
  // The last argument has two uses. With a null count it is read as the selector, where 2 means
  // record 0; with a count it is set to point to a mask for the returned text.
  uint8* sel = &selector;
  EXPECT_EQ(u"Main Street", std::u16string(map->ReadString(multi->offset, false, multi->tile, nullptr, &sel)));
  uint8 count = 0;
  uint8* mask = nullptr;
  wchar* all = map->ReadString(multi->offset, false, multi->tile, &count, &mask);
  EXPECT_EQ(2, count);
  EXPECT_EQ(u"Hauptstraße", std::u16string(all));
  ASSERT_NE(nullptr, mask);
  // Hauptstraße has 11 characters, so index 11 is the position of the zero that ends the first
  // name in the returned text.
  EXPECT_EQ(2, mask[11]);

  const TownString* marked = town->String(u"\bA\bB");
  ASSERT_NE(nullptr, marked);
  // The stored string holds two texts, each led by the marker. The second argument picks the first
  // or the second, and the marker is stripped.
  EXPECT_EQ(u"A", std::u16string(map->ReadString(marked->offset, false, marked->tile, nullptr, nullptr)));
  EXPECT_EQ(u"B", std::u16string(map->ReadString(marked->offset, true, marked->tile, nullptr, nullptr)));

  scene->SetMapLanguage(TLanguageCode("eng"));
  const TownString* spoken = town->String(u"0Park Lane");
  ASSERT_NE(nullptr, spoken);
  wchar* v = map->ReadVoiceString(spoken->offset, spoken->tile, 255);
  EXPECT_EQ(u"0Park Lane", std::u16string(v));
  // The spoken form follows the name's terminating zero: 0Park Lane is 10 characters, so it starts
  // at 10 + 1 = 11.
  EXPECT_EQ(u"P[eng-USA-Latn](park lein)", std::u16string(v + 11));

  // no current search location: empty, nothing read
  uint32 reads = scene->GetMultiMapMgr().GetMainCache()->GetReads();
  uint32 hits = scene->GetMultiMapMgr().GetMainCache()->GetHits();
  EXPECT_EQ(u"", std::u16string(map->ReadString(5, false, 0xFFFFFFFFu, nullptr, nullptr)));
  EXPECT_EQ(reads, scene->GetMultiMapMgr().GetMainCache()->GetReads());
  EXPECT_EQ(hits, scene->GetMultiMapMgr().GetMainCache()->GetHits());
  // a tile without strings: logged, empty
  EXPECT_EQ(u"", std::u16string(map->ReadString(5, false, TQ7MakeTileId(42, 18, 6), nullptr, nullptr)));
  EXPECT_EQ(1, log->Count("Fail read string from (5) in tile"));

  // the second decode of a name allocates nothing
  map->ReadString(multi->offset, false, multi->tile, nullptr, nullptr);
  uint32 before = mm()->GetUsage();
  map->ReadString(multi->offset, false, multi->tile, nullptr, nullptr);
  EXPECT_EQ(before, mm()->GetUsage());
}

TEST_F(TownTest, ReadMapDataResults) {
  Write();
  CQTMapMgr* map = Open();
  ASSERT_NE(nullptr, map);
  uint8 buf[16];
  const TownTile* st = town->Tile(town->stringTile);
  // The offset is in the map's numbering, so the section's base must be passed to reach its first
  // byte; the relative reads below start from 0 instead.
  EXPECT_EQ(IReader::kRME_Success, map->ReadMapData(buf, st->bases[kStrings], 4, kMDT_Strings, st->id, false));
  // the tile exists, the section does not: nothing there
  EXPECT_EQ(IReader::kRME_NoTile, map->ReadMapData(buf, 0, 4, kMDT_DetailedLinks, st->id, false));
  EXPECT_EQ(0, log->Count("CQTMapLoader::ReadMapData: error reading data!"));
  // Raw region data for tile 0 is a real failure, which is logged, unlike the missing section
  // above.
  EXPECT_EQ(IReader::kRME_Failure, map->ReadMapData(buf, 0, 4, kMDT_RegionRaw, 0, false));
  EXPECT_EQ(1, log->Count("CQTMapLoader::ReadMapData: error reading data!"));
  // relative reads start at the section's position
  const TownTile* l0 = town->Tile(0x80);
  CMapDB& db = map->GetMapDB();
  ASSERT_EQ(5, db.ReadMapData_Offbrd(0x80, buf, 0, 5, kMDT_Admin, false, true, nullptr));
  EXPECT_EQ(0, std::memcmp(buf, "ADM\x01\x02", 5));
  // With this flag set the offset includes the section's base: base + 3 skips the letters ADM and
  // reads the bytes 1 and 2.
  ASSERT_EQ(2, db.ReadMapData_Offbrd(0x80, buf, l0->bases[kAdmin] + 3, 2, kMDT_Admin, true, true, nullptr));
  EXPECT_EQ(0x01, buf[0]);
  CMapDB::TDataLocation loc = CMapDB::kNothingRead;
  ASSERT_EQ(4, db.ReadMapData_Offbrd(0x80, buf, 0, 4, kMDT_TileBlock, false, true, &loc));
  EXPECT_EQ(CMapDB::kOnlineCache, loc);
  EXPECT_EQ(l0->size, GetU32(Bytes(buf, buf + 4), 0));
  EXPECT_EQ(-1, db.ReadMapData_Offbrd(0x80, buf, 0, 4, TMapDataTypes(4), false, true, nullptr));
  EXPECT_EQ(1, log->Count("false"));
}

TEST_F(TownTest, TileCountrySections) {
  Write();
  CQTMapMgr* map = Open();
  ASSERT_NE(nullptr, map);
  // alphabet {a, b, c}; one string 0x81 0x02 (b, then c: kept as c, b);
  // level 6 entries v = 5, d = 2, i = 0 and v = 4, i = 0; the other levels empty
  Bytes good = {3, 'a', 'b', 'c', 1, 0, 2, 0, 0x81, 0x02};
  // Six empty levels, 0 to 5, take four zero bytes each; then come the count 2 and five bytes of
  // entries. The section is 10 + 24 + 4 + 5 = 43 bytes long.
  for (int l = 0; l < 6; ++l) PutU32(good, 0);
  PutU32(good, 2);
  PutBytes(good, Bytes{5, 2, 0, 4, 0});
  tq7PBinMem s(good.data(), uint32(good.size()));
  ASSERT_TRUE(map->LoadTilesCountries(&s));
  // The string's bytes are alphabet indices, the high bit meaning that more follow: 0x81 is index
  // 1 and goes on, 0x02 is index 2 and ends.
  EXPECT_EQ(std::string("cb"), std::string(reinterpret_cast<const char*>(map->LookupTile(TQ7MakeTileId(2, 2, 6)))));
  EXPECT_NE(nullptr, map->LookupTile(TQ7MakeTileId(4, 2, 6)));
  EXPECT_EQ(nullptr, map->LookupTile(TQ7MakeTileId(1, 2, 6)));
  EXPECT_NE(nullptr, map->LookupTile(TQ7MakeTileId(0, 3, 6)));  // runs go on row after row
  struct Case {
    const char* what;
    size_t at;
    Bytes bytes;
  } cases[] = {
      {"alphabet index", 8, {0x81, 0x03}},
      {"string index", good.size() - 1, {1}},
      {"entry count beyond the section", good.size() - 9, {0xFF, 0xFF, 0xFF, 0x7F}},
      {"more symbols than announced", 6, {1, 0}},
  };
  for (auto& c : cases) {
    // Each case damages a fresh copy. Index 3 is past an alphabet of 0 to 2, and string 1 is past
    // the single string 0. The count of level 6 lies 4 + 5 = 9 bytes from the end and becomes
    // 0x7FFFFFFF. One announced symbol is too few for the string's two.
    Bytes b = good;
    std::copy(c.bytes.begin(), c.bytes.end(), b.begin() + long(c.at));
    tq7PBinMem m(b.data(), uint32(b.size()));
    uint32 before = mm()->GetUsage();
    EXPECT_FALSE(map->LoadTilesCountries(&m)) << c.what;
    // A refused section must not leave behind a table sized by the count it claims; growth of less
    // than 4096 bytes is tolerated.
    EXPECT_LT(mm()->GetUsage(), before + 4096) << c.what;
  }
  for (size_t n = 0; n < good.size(); ++n) {
    tq7PBinMem m(good.data(), uint32(n));
    EXPECT_FALSE(map->LoadTilesCountries(&m)) << n;
  }
}

TEST_F(TownTest, ReadErrorLeavesTheNodeUnread) {
  Write();
  CQTMapMgr* map = Open();
  ASSERT_NE(nullptr, map);
  const TownTile* t = town->Tile(TQ7MakeTileId(43, 19, 6));
  ASSERT_NE(nullptr, t);
  // the zone table is known (opened for another read), then the file loses
  // the tile's record underneath
  EXPECT_TRUE(map->IsTileDataAvailable(t->id));
  std::string path = folder + ZoneName(t->zone);
  // Ten bytes of the record remain, too few for the 73-byte header.
  ASSERT_EQ(0, truncate(path.c_str(), t->fileOffset + 10));
  CQTreeNode* n = map->GetNode(t->id, true, false);
  ASSERT_NE(nullptr, n);
  EXPECT_FALSE(n->IsHeaderRead());
  // A failed read must not be remembered as a tile that does not exist, or the retry below would
  // not reach the restored file.
  EXPECT_FALSE(n->GetStatus() & kTS_NoTile);
  EXPECT_EQ(1, log->Count("Failed reading data with offset(0) and size(73) from tile"));
  // the data come back: the next request reads the header
  WriteFile(ZoneName(t->zone), town->zoneFiles.at(t->zone));
  n = map->GetNode(t->id, true, false);
  EXPECT_TRUE(n->IsHeaderRead());
}

TEST_F(TownTest, FileCacheSizes) {
  Write();
  CQTMultiMapMgr& mgr = scene->GetMultiMapMgr();
  ASSERT_NE(nullptr, mgr.GetMainCache());
  // The entry counts are the buckets at load 0.5, rounded down: 101 gives 50 and 23 gives 11.
  EXPECT_EQ(101u, mgr.GetMainCache()->GetBucketCount());
  EXPECT_EQ(50u, mgr.GetMainCache()->GetEntryCount());
  EXPECT_EQ(11u, mgr.GetAuxCache()->GetEntryCount());  // 23 buckets at load 0.5
  uint32 before = mm()->GetUsage();
  ASSERT_TRUE(mgr.ResizeFileCaches(0, 0));
  // The 50 main entries take at least 4112 bytes apiece, so usage must fall by 50 * 4112 = 205600
  // or more.
  EXPECT_LE(mm()->GetUsage() + 50 * 4112, before);
  EXPECT_EQ(1, log->Count("Multi map files caches size: Main 0, Aux 0"));
  // without cached blocks a map still opens; its reads give nothing
  CQTMapMgr* map = Open();
  ASSERT_NE(nullptr, map);
  EXPECT_FALSE(map->GetNode(TQ7MakeTileId(42, 18, 6), true, false)->IsHeaderRead());
}

TEST_F(TownTest, ShapePointLimit) {
  // Limits from 5 to 10000 are taken as stored; outside that range, as with 4 and 10001, 5000 is
  // used instead.
  struct Case {
    uint32 stored, used;
  } cases[] = {{4, 5000}, {5, 5}, {10000, 10000}, {10001, 5000}};
  for (auto& c : cases) {
    Write();
    town->base.maxShapePoints = c.stored;
    // The order matters: the changed base values are serialized into the blocks first, and the map
    // file is then built from the blocks.
    town->blocks.baseValues = town->base.Serialize();
    WriteFile(MapName(), MapFile(town->blocks));
    CQTMapMgr* map = Open();
    ASSERT_NE(nullptr, map) << c.stored;
    EXPECT_EQ(c.used, map->GetMapBaseVal()->LINK_MAX_SHAPE_POINTS) << c.stored;
    scene->GetMultiMapMgr().RemoveMap(7);
  }
}

TEST_F(TownTest, ShallowMapsHaveNoZones) {
  Write();
  town->base.levels = 5;
  town->blocks.baseValues = town->base.Serialize();
  WriteFile(MapName(), MapFile(town->blocks));
  EXPECT_EQ(nullptr, Open());
  EXPECT_EQ(1, log->Count("Map data loading failed!"));
  ASSERT_NE(nullptr, tq7PException::GetLast());
  EXPECT_EQ(9, tq7PException::GetLast()->type);
}

TEST_F(TownTest, FindNameAmongTheNames) {
  Write();
  CQTMapMgr* map = Open();
  ASSERT_NE(nullptr, map);
  const TownString* multi = town->String(u"Hauptstraße");
  ASSERT_NE(nullptr, multi);
  CMapDB& db = map->GetMapDB();
  auto folded = [](const char16_t* text) {
    std::u16string s(text);
    // Folding works in place on the copy. Returning through c_str cuts the text at its terminator,
    // in case folding made it shorter.
    TQ7StrNormalizeForSearch(&s[0], false);
    return std::u16string(s.c_str());
  };
  uint32 selector = 0;
  wchar* found = db.FindName(folded(u"street").c_str(), multi->offset, multi->tile, &selector);
  ASSERT_NE(nullptr, found);
  EXPECT_EQ(u"Main Street", std::u16string(found));
  // Selectors are record numbers plus 2, in the same numbering that ReadString takes: 2 for the
  // first record, 3 for the second.
  EXPECT_EQ(2u, selector);  // English, the first record
  found = db.FindName(folded(u"HAUPT").c_str(), multi->offset, multi->tile, &selector);
  ASSERT_NE(nullptr, found);
  EXPECT_EQ(u"Hauptstraße", std::u16string(found));
  EXPECT_EQ(3u, selector);  // German, the second record
  EXPECT_EQ(nullptr, db.FindName(folded(u"avenue").c_str(), multi->offset, multi->tile, &selector));
  // without a selector only the best name is searched
  EXPECT_EQ(nullptr, db.FindName(folded(u"haupt").c_str(), multi->offset, multi->tile, nullptr));
  const TownString* marked = town->String(u"\bA\bB");
  found = db.FindName(folded(u"a").c_str(), marked->offset, marked->tile, nullptr);
  ASSERT_NE(nullptr, found);
  EXPECT_EQ(u"A", std::u16string(found));
}

TEST_F(TownTest, SectionBasesOfZero) {
  // with every base 0 the map numbering is the section's own; with distinct
  // bases a read that forgot to subtract its base would land elsewhere
  for (bool zero : {true, false}) {
    TownOptions o;
    o.zeroBases = zero;
    Write(o);
    CQTMapMgr* map = Open();
    ASSERT_NE(nullptr, map);
    size_t checked = 0;
    for (auto& s : town->strings) {
      if (!s.text.alternatives.empty() || s.text.main.text[0] == u'\b') continue;
      EXPECT_EQ(s.text.main.text, std::u16string(map->ReadString(s.offset, false, s.tile, nullptr, nullptr)));
      ++checked;
    }
    // Guards against a loop that skipped nearly everything: more than 45 names must really have
    // been compared.
    EXPECT_GT(checked, 45u);
    const TownTile* st = town->Tile(town->stringTile);
    EXPECT_EQ(zero ? 0u : st->bases[kStrings], map->GetTileData(st->id, false)->GetOffset(kTT_Strings));
    scene->GetMultiMapMgr().RemoveMap(7);
  }
}

TEST_F(TownTest, BulkOperationsOverOpenMaps) {
  Write();
  CQTMapMgr* map = Open();
  ASSERT_NE(nullptr, map);
  const TownTile* t = town->Tile(TQ7MakeTileId(43, 18, 6));
  // This tile is not part of the town. Asking for its node marks it as absent, the state that
  // InvalidateTiles has to clear.
  CQTreeNode* none = map->GetNode(TQ7MakeTileId(1, 1, 6), true, false);
  ASSERT_TRUE(none->GetStatus() & kTS_NoTile);
  CQTreeNode* n = map->GetNode(t->id, true, false);
  ASSERT_TRUE(n->IsHeaderRead());
  CQTMultiMapMgr& mgr = scene->GetMultiMapMgr();
  // switching data: marks forgotten, headers kept
  mgr.InvalidateTiles(false);
  EXPECT_FALSE(none->GetStatus() & kTS_NoTile);
  EXPECT_TRUE(n->IsHeaderRead());
  // new data sources: the zone files are read again, every tile too
  Bytes changed = town->zoneFiles.at(t->zone);
  changed[t->fileOffset + 9] = 0x5A;  // the tile number
  WriteFile(ZoneName(t->zone), changed);
  // Makes sure that blocks are cached, since the 0 expected after the reconnect would otherwise
  // prove nothing.
  EXPECT_GT(mgr.GetMainCache()->GetUsedCount(), 0u);
  ASSERT_TRUE(mgr.ReconnectDataSources());
  EXPECT_FALSE(n->IsHeaderRead());
  EXPECT_EQ(0u, mgr.GetMainCache()->GetUsedCount());
  // The header is read again from the changed file, so the low byte of the tile number is now
  // 0x5A. A leftover cached block would still give the old byte.
  n = map->GetNode(t->id, true, false);
  ASSERT_TRUE(n->IsHeaderRead());
  EXPECT_EQ(0x5Au, n->m_tileNumber & 0xFF);
  mgr.ResetTiles();
  EXPECT_TRUE(map->GetGridNode(0, 0)->IsHeaderRead());
}

TEST_F(TownTest, BuilderVersionsAndTheirMessages) {
  struct Case {
    uint16 version;
    const char* log;  // null: the map opens
  } cases[] = {{100, "Map version of is too old"},
               {101, nullptr},
               {107, nullptr},
               {108, "Map version of is too new"}};
  for (const Case& c : cases) {
    TownOptions o;
    o.builderVersion = c.version;
    Write(o);
    int before = log->Count("Error opening map file: Remote map 7");
    int said = c.log ? log->Count(c.log) : 0;
    CQTMapMgr* map = Open();
    if (!c.log) {
      ASSERT_NE(nullptr, map) << c.version;
      EXPECT_EQ(c.version, map->GetMapBaseVal()->MAP_BUILDER_VERSION);
      scene->GetMultiMapMgr().RemoveMap(7);
      continue;
    }
    EXPECT_EQ(nullptr, map) << c.version;
    EXPECT_EQ(said + 1, log->Count(c.log)) << c.version;
    EXPECT_EQ(before + 1, log->Count("Error opening map file: Remote map 7")) << c.version;
    EXPECT_LE(1, log->Count("CreateMap() : InitMBV Failed"));
  }
}

TEST_F(TownTest, BlockLengthBeyondTheFileFailsEachStep) {
  Write();  // flags 0x4C: base values, strings, lanes, map information, two Huffman tables, countries
  ASSERT_EQ(0x4C, town->mapFile[0]);
  std::vector<size_t> at;  // offsets of the block lengths
  // The file is one flag byte followed by blocks, each a four-byte length and its data, so the
  // next length lies 4 + length bytes further on.
  for (size_t p = 1; p + 4 <= town->mapFile.size(); p += 4 + GetU32(town->mapFile, p)) at.push_back(p);
  ASSERT_EQ(7u, at.size());
  // first use sets up what stays: the scene's caches, the thread's error record
  ASSERT_NE(nullptr, Open());
  scene->GetMultiMapMgr().RemoveMap(7);
  TQ7_RAISE(5, 0, u"test");
  uint32 start = tq7PMemMgr::Get()->GetUsage();
  for (size_t i = 0; i < at.size(); ++i) {
    Bytes f = town->mapFile;
    // Writes 0xFFFFFFF0, low byte first, in place of the real length. The blocks before it stay
    // intact, so loading gets as far as this one.
    for (int k = 0; k < 4; ++k) f[at[i] + k] = k == 0 ? 0xF0 : 0xFF;  // nearly 4 GiB
    WriteFile(MapName(), f);
    CQTMapMgr* map = Open();
    if (i + 1 == at.size()) {
      // a country table that cannot be read is skipped
      EXPECT_NE(nullptr, map);
      scene->GetMultiMapMgr().RemoveMap(7);
    } else {
      EXPECT_EQ(nullptr, map) << "block " << i;
      EXPECT_EQ(0u, scene->GetMultiMapMgr().GetMapCount());
    }
    // Whichever step failed, the refused open must give back the memory it took.
    EXPECT_EQ(start, tq7PMemMgr::Get()->GetUsage()) << "block " << i;
  }
  EXPECT_EQ(1, log->Count("InitMapData.Load InitMapData.GetNextData() == NULL"));
  EXPECT_EQ(1, log->Count("CreateMap() : InitMapData.GetNextData() == NULL with kSendDecoder 2"));
}

TEST_F(TownTest, AHuffmanTableThatDoesNotLoadRefusesTheMap) {
  Write();  // blocks: base values, strings, lanes, map information, route and location tables, countries
  std::vector<size_t> at;
  for (size_t p = 1; p + 4 <= town->mapFile.size(); p += 4 + GetU32(town->mapFile, p)) at.push_back(p);
  ASSERT_EQ(7u, at.size());
  struct Case {
    size_t block;
    const char* log;
  } cases[] = {{4, "CreateMap() : InitRouteHuffman failed"}, {5, "CreateMap() : InitLocHuffman failed"}};
  for (const Case& c : cases) {
    Bytes f = town->mapFile;
    // Four bytes are about to be overwritten, so the block must have them, or the next block's
    // length would be damaged.
    ASSERT_LE(4u, GetU32(f, at[c.block]));
    // The block's length stays valid while the leaf count, the upper half of the first word,
    // becomes 0, so the table itself is refused.
    for (int k = 0; k < 4; ++k) f[at[c.block] + 4 + k] = 0;  // a table of no leaves
    WriteFile(MapName(), f);
    int before = log->Count(c.log);
    EXPECT_EQ(nullptr, Open()) << c.log;
    EXPECT_EQ(0u, scene->GetMultiMapMgr().GetMapCount()) << c.log;
    EXPECT_EQ(before + 1, log->Count(c.log));
  }
  WriteFile(MapName(), town->mapFile);
  EXPECT_NE(nullptr, Open());
}

TEST_F(TownTest, MapFileNamesCompareWithoutCase) {
  Write();
  WriteFile("7_a.map", Bytes{1});
  WriteFile("7_B.map", Bytes{1});
  tq7PWString path;
  ASSERT_TRUE(TQ7SelectMapFileName(scene->GetOnlineDataFolder().GetString(), 7, path));
  std::u16string p(path.GetString());
  // As plain characters B (0x42) sorts before a (0x61), and 7_a.map would win; without case, b
  // follows a.
  EXPECT_EQ(u"7_B.map", p.substr(p.size() - 7));
  // a negative id fails at once
  CInitMapData init(scene->GetOnlineDataFolder().GetString());
  EXPECT_FALSE(init.Load(uint32(-3)));
}

TEST_F(TownTest, DiskCacheCapacityFromTheLevelCounts) {
  Write();
  CMapBaseValues v;
  for (uint32 i = 0; i <= kMaxQTreeLevels; ++i) v.LEVEL_VALUES[i] = 1u << i;  // level i holds 2^i tiles
  // In the accepted cases the sum takes the deepest level, but none below 6, then the level three
  // above it, but none above 1, then level 0 and a constant 500. Nine levels give 64 + 8 + 1 + 500
  // = 573.
  struct Case {
    uint8 levels;
    bool ok;
    uint32 capacity;
  } cases[] = {
      {9, true, 64 + 8 + 1 + 500},  // levels 6, 3, 0
      {2, true, 4 + 2 + 1 + 500},   // levels 2, 1, 0
      {4, true, 16 + 2 + 1 + 500},  // levels 4, 1, 0
      {0, true, 1 + 2 + 1 + 500},   // levels 0, 1, 0
      {kMaxQTreeLevels + 1, false, 0},
      {255, false, 0},
  };
  for (const Case& c : cases) {
    v.QTREE_LEVELS = c.levels;
    uint32 capacity = 0;
    EXPECT_EQ(c.ok, CMapScene::DiskCacheCapacity(v, capacity)) << int(c.levels);
    if (c.ok) {
      EXPECT_EQ(c.capacity, capacity) << int(c.levels);
    }
  }
  // counts whose sum passes 32 bits or any sane size are refused
  v.QTREE_LEVELS = 9;
  // In 32 bits the sum 4294967040 + 8 + 1 + 500 would wrap to 253, which looks like a valid
  // capacity, so the overflow itself has to be noticed.
  v.LEVEL_VALUES[6] = 0xFFFFFF00u;
  uint32 capacity = 0;
  EXPECT_FALSE(CMapScene::DiskCacheCapacity(v, capacity));
  // This level alone reaches the limit, and the other 509 entries push the sum past it.
  v.LEVEL_VALUES[6] = CMapScene::kMaxDiskCacheEntries;
  EXPECT_FALSE(CMapScene::DiskCacheCapacity(v, capacity));
  EXPECT_EQ(nullptr, scene->CreateTilesDiskCache(&v, 7));

  // the index: the next prime of at least trunc(capacity / 0.7) + 1 buckets
  v.LEVEL_VALUES[6] = 64;
  TTilesDiskCache* cache = scene->CreateTilesDiskCache(&v, 7);
  ASSERT_NE(nullptr, cache);
  EXPECT_EQ(573u, cache->GetIndexCapacity());
  EXPECT_EQ(821u, cache->GetIndexBuckets());  // 573 / 0.7 = 818.57 -> 819 -> 821
  EXPECT_EQ(1, cache->GetIndexMode());
  EXPECT_FLOAT_EQ(0.7f, cache->GetIndexLoad());
  EXPECT_EQ(0, cache->GetState());
  EXPECT_EQ(std::u16string(scene->GetOnlineDataFolder().GetString()), std::u16string(cache->GetFolder().GetString()));
  delete cache;
}

TEST_F(TownTest, TownWithBuildingsOpensAndItsDetailedTilesLocateTheirBuildingsBlocks) {
  TownOptions o;
  o.buildings = true;
  Write(o);
  CQTMapMgr* map = Open();
  ASSERT_NE(nullptr, map);
  CMapDB& db = map->GetMapDB();
  for (uint32 column : {42u, 43u}) {
    const uint32 id = TQ7MakeTileId(column, 18, 6);
    const TownTile* t = town->Tile(id);
    ASSERT_NE(nullptr, t);
    std::vector<uint8> record(t->size);
    ASSERT_EQ(int32(t->size), db.ReadMapData_Offbrd(id, record.data(), 0, t->size, kMDT_TileBlock, false, true, nullptr));
    const Bytes header(record.begin(), record.begin() + 73);
    // In the 73-byte header offset 25 holds the start of the buildings block and offset 33 that of
    // the roads. The roads follow directly, so the difference is the block's size.
    const uint32 at = GetU32(header, 25), marker = GetU32(header, 29), roads = GetU32(header, 33);
    EXPECT_NE(0xFFFFFFFFu, marker) << column;
    const Bytes& block = town->buildingBlocks.at(id);
    ASSERT_EQ(block.size(), roads - at) << column;
    EXPECT_TRUE(std::equal(block.begin(), block.end(), record.begin() + at)) << column;
  }
}

// A tile section that cannot be read whole fails its kind as a short read
// (error kind 5), one that does not parse as bad data (kind 1); each with
// its own messages, the tile's other kinds still loading.
TEST_F(TownTest, TileSectionsThatFailLeaveTheirErrorKinds) {
  // The truncate field chooses the damage: true ends the file inside the section, false overwrites
  // the section's start. The expected kind must show up both at the node and in the last
  // exception.
  struct Case {
    const char* what;
    SectionKind section;
    bool detailed, truncate;
    const char* message;
    const char* failed;
    uint8 kind;
  } cases[] = {
      {"detailed streets cut short", kDetailed, true, true, "Reading of the road buffer failed!",
       "Fail loading link data for tile", CQTreeNode::kTE_Read},
      {"detailed streets that do not parse", kDetailed, true, false, "Parsing of the detailed level data failed!",
       "Fail loading link data for tile", CQTreeNode::kTE_Object},
      {"upper-level streets that do not parse", kRoads, false, false, "Parsing of the upper level data failed!",
       "Fail loading link data for tile", CQTreeNode::kTE_Object},
      {"areas that do not parse", kAreaOrBuildings, false, false, "Parsing of the ara data failed!",
       "Fail loading area data for tile", CQTreeNode::kTE_Object},
      {"nodes cut short", kNodes, false, true, "Reading of the node buffer failed!", "Fail loading node data for tile",
       CQTreeNode::kTE_Read},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Drops the previous case's map with its nodes and cached blocks, which could otherwise answer
    // in place of the rewritten files.
    scene.reset();
    Write();
    const TownTile* t = nullptr;
    // Takes the last tile that fits. For damaged roads it must have areas too, whose survival is
    // checked at the end, and an upper-level tile to be cut short must have roads.
    for (const TownTile& tile : town->tiles)
      if (!tile.empty && tile.present[c.section] && (tile.level == 6) == c.detailed &&
          (c.section != kRoads || tile.present[kAreaOrBuildings]) && (!c.truncate || c.detailed || tile.present[kRoads]))
        t = &tile;
    ASSERT_NE(nullptr, t);
    // (the file ends inside the section before the map reads any of it)
    const size_t at = t->fileOffset + t->offsets[c.section];
    // Truncation keeps a single byte of the section; otherwise 12 bytes of 0xFF are patched over
    // its start.
    if (c.truncate)
      ASSERT_EQ(0, truncate((folder + ZoneName(t->zone)).c_str(), off_t(at + 1)));
    else
      Patch(ZoneName(t->zone), at, Bytes(12, 0xFF));
    CQTMapMgr* map = Open();
    ASSERT_NE(nullptr, map);
    CQTreeNode* node = map->GetNode(t->id, true, false);
    // The header comes before the sections in the record, so it still reads well and the failure
    // belongs to the section.
    ASSERT_TRUE(node && node->IsHeaderRead());
    // Emptied so that the counts of 1 below belong to this load alone.
    log->lines.clear();
    EXPECT_FALSE(node->LoadResources_Offbrd(map));
    EXPECT_EQ(c.kind, node->GetLoadError());
    EXPECT_EQ(1, log->Count(c.message));
    EXPECT_EQ(1, log->Count(c.failed));
    ASSERT_NE(nullptr, tq7PException::GetLast());
    EXPECT_EQ(int32(c.kind), tq7PException::GetLast()->type);
    // the kinds that read well are there
    if (c.section == kAreaOrBuildings && t->present[kRoads]) {
      EXPECT_NE(nullptr, node->GetRoads());
    }
    if (c.section == kRoads) {
      EXPECT_NE(nullptr, node->GetAreas());
    }
  }
}

using wayline_test::RecordingBuildingsLoader;

using wayline_test::FixedTileViews;

TEST_F(TownTest, DetailedTilesHandTheirBuildingsBlocksToTheLoaderAndReleaseThem) {
  TownOptions o;
  o.buildings = true;
  Write(o);
  RecordingBuildingsLoader loader;
  scene->SetBuildingsLoader(&loader);
  CQTMapMgr* map = Open();
  ASSERT_NE(nullptr, map);
  const uint32 id = TQ7MakeTileId(42, 18, 6);
  CQTreeNode* node = map->GetNode(id, true, false);
  ASSERT_TRUE(node && node->IsHeaderRead());
  node->SetStatus(kTS_LoadBuildings);  // the map's culling asks for the buildings
  ASSERT_TRUE(node->LoadResources_Offbrd(map));
  ASSERT_EQ(1u, loader.blocks.count(id));
  EXPECT_EQ(town->buildingBlocks.at(id), loader.blocks[id]);
  EXPECT_EQ(&loader.record, node->GetBuildings());
  node->ReleaseResources();
  EXPECT_EQ(std::vector<uint32>{id}, loader.released);
  EXPECT_EQ(nullptr, node->GetBuildings());
  // a block the loader rejects, or a record it cannot make, fails the
  // tile's load with the loader's kind; nothing is kept
  CQTreeNode* other = map->GetNode(TQ7MakeTileId(43, 18, 6), true, false);
  ASSERT_TRUE(other && other->IsHeaderRead());
  for (int32 kind : {int32(CQTreeNode::kTE_Read), int32(CQTreeNode::kTE_Object)}) {
    loader.refusal = kind;
    loader.blocks.clear();
    other->SetStatus(kTS_LoadBuildings);
    EXPECT_FALSE(other->LoadResources_Offbrd(map)) << kind;
    // The block did arrive, so the failure comes from the loader and not from reading the tile.
    EXPECT_EQ(1u, loader.blocks.count(other->GetTileId())) << kind;
    EXPECT_EQ(nullptr, other->GetBuildings()) << kind;
    EXPECT_EQ(kind, other->GetLoadError());
  }
  EXPECT_EQ(2, log->Count("Fail loading building data for tile"));
  // The loader is a local object, so the scene must let go of it before it is destroyed.
  scene->SetBuildingsLoader(nullptr);
}

// On later frames a tile's buildings record follows its load flag, the
// view and the other views: it is read when the tile meets the view (again
// when the loader asks for it), its outlines are dropped in view, and it
// goes when the flag is clear or the tile leaves the view, unless another
// view shows the tile. A map without a buildings dataset fails the tile.
TEST_F(TownTest, ATilesBuildingsFollowTheLoadFlagTheViewAndTheOtherViews) {
  TownOptions o;
  o.buildings = true;
  Write(o);
  RecordingBuildingsLoader loader;
  FixedTileViews views;
  scene->SetBuildingsLoader(&loader);
  scene->SetTileViews(&views);
  CQTMapMgr* map = Open();
  ASSERT_NE(nullptr, map);
  const uint32 id = TQ7MakeTileId(42, 18, 6);
  CQTreeNode* node = map->GetNode(id, true, false);
  ASSERT_TRUE(node && node->IsHeaderRead());
  const recti r = node->GetRect();
  CMapController inside, outside;
  // One view lies just inside the tile's left and top edges, the other starts 1000 units beyond
  // its right edge.
  inside.SetView(recti(r.left + 10, r.top + 10, r.left + 100, r.top + 100), 6);
  outside.SetView(recti(r.right + 1000, r.top, r.right + 2000, r.top + 500), 6);
  enum Kept { kNone, kRecord };
  // The reads, releases and drops are running totals over the steps so far, not counts for one
  // step, so the order of the steps matters. The second, fourth and eighth steps read the block,
  // which gives 1, 2 and 3.
  struct Step {
    const char* what;
    bool flag, elsewhere, reload;
    const CMapController* view;
    Kept after;
    size_t reads, releases;
    int drops;
  } steps[] = {
      {"outside the view nothing is read", true, false, false, &outside, kNone, 0, 0, 0},
      {"meeting the view reads the block", true, false, false, &inside, kRecord, 1, 0, 0},
      {"a later frame in view drops outlines, reads nothing", true, false, false, &inside, kRecord, 1, 0, 1},
      {"outlines back: read again", true, false, true, &inside, kRecord, 2, 0, 1},
      {"shown elsewhere: nothing dropped", true, true, false, &inside, kRecord, 2, 0, 1},
      {"leaving the view while shown elsewhere keeps it", true, true, false, &outside, kRecord, 2, 0, 1},
      {"leaving the view releases it", true, false, false, &outside, kNone, 2, 1, 1},
      {"back in view", true, false, false, &inside, kRecord, 3, 1, 1},
      {"flag clear while shown elsewhere keeps it", false, true, false, &inside, kRecord, 3, 1, 1},
      {"flag clear releases it", false, false, false, &inside, kNone, 3, 2, 1},
      {"flag clear reads nothing", false, false, true, &inside, kNone, 3, 2, 1},
  };
  ASSERT_TRUE(node->LoadResources_Offbrd(map));  // the tile's roads, read once
  ASSERT_NE(nullptr, node->GetRoads());
  size_t reads = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.flag)
      node->SetStatus(kTS_LoadBuildings);
    else
      node->ClearStatus(kTS_LoadBuildings);
    views.shown = s.elsewhere;
    loader.reload = s.reload;
    // The loader's blocks are keyed by tile, so this tile counts as 0 or 1. A read in the previous
    // step is added to the total before the entry is cleared.
    if (loader.blocks.count(id)) reads += 1;
    loader.blocks.clear();
    // Cleared so that a 1 found after the load was set by this step.
    node->SetVBOBuildFlag(kVBO_Buildings, 0);
    const size_t releasesBefore = loader.released.size();
    const int dropsBefore = loader.drops;
    // The view reaches the node through its job, so SetJob has to come before the load that acts
    // on it.
    node->SetJob(map, s.view);
    EXPECT_TRUE(node->LoadResources_Offbrd(map));
    const size_t total = reads + loader.blocks.count(id);
    EXPECT_EQ(s.reads, total);
    EXPECT_EQ(s.releases, loader.released.size());
    EXPECT_EQ(s.drops, loader.drops);
    EXPECT_EQ(s.after == kRecord ? static_cast<const void*>(&loader.record) : nullptr, node->GetBuildings());
    // the buildings' vertex buffers are rebuilt whenever the record changed
    const bool changed = loader.blocks.count(id) || releasesBefore != loader.released.size() || dropsBefore != loader.drops;
    EXPECT_EQ(changed ? 1u : 0u, node->GetVBOBuildFlag(kVBO_Buildings));
    EXPECT_EQ(CQTreeNode::kTE_None, node->GetLoadError());
  }
  // no buildings dataset for the map: the tile fails with its own error kind
  loader.hasDataset = false;
  loader.blocks.clear();
  node->SetStatus(kTS_LoadBuildings);
  // The last step left no record and its view meets the tile, so the set flag calls for a read,
  // which fails before a block reaches the loader.
  EXPECT_FALSE(node->LoadResources_Offbrd(map));
  EXPECT_EQ(0u, loader.blocks.count(id));
  EXPECT_EQ(CQTreeNode::kTE_NoBuildings, node->GetLoadError());
  // Takes the view back from the node, because the controllers are locals of this test.
  node->SetJob(map, nullptr);
  scene->SetTileViews(nullptr);
  scene->SetBuildingsLoader(nullptr);
}
