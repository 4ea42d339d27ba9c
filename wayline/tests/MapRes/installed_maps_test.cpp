// The installed maps list: the server maps list and its backup file, the
// maps on the device, merging the server's reply, unique indexes, finding
// maps by id, version, country and position. Every test checks afterwards
// which files of its online folder are left.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Engine/MapRes/ListInstalledMaps.h"
#include "MapWriter.h"
#include "Platform/Files/BuffBinFile.h"
#include "Platform/LanguageCode.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/Streams/MemStream.h"
#include "platform_fixture.h"
#include "support/online_folder_host.h"

using namespace mapwriter;

namespace {
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

using Host = wayline_test::OnlineFolderHost;

ListEntry Entry(uint32_t id, uint32_t version, std::vector<std::pair<uint8_t, uint8_t>> countries = {},
                std::u16string name = u"Map") {
  ListEntry e;
  e.mapId = id;
  e.version = version;
  e.kind = 4;
  e.name = name;
  e.countries = countries;
  e.codes = {1, 2};
  return e;
}

class InstalledMapsTest : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    char tmpl[] = "/tmp/wayline_mapsXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    dir = std::string(tmpl) + "/";
    host.folder = Wide(dir);
    list = CInstalledMapsList::Create(&host, tq7PWString(u"/tmp/maps"));
    ASSERT_NE(nullptr, list);
  }
  void TearDown() override {
    CInstalledMapsList::Destroy(list);
    std::system(("rm -rf " + dir).c_str());
    PlatformTest::TearDown();
  }
  void Put(const std::string& name, const Bytes& b = Bytes{1}) {
    std::ofstream f(dir + name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  }
  Bytes Get(const std::string& name) {
    std::ifstream f(dir + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  std::set<std::string> Files() {
    std::set<std::string> out;
    std::string cmd = "ls -1 " + dir;
    FILE* p = popen(cmd.c_str(), "r");
    char line[512];
    while (p && fgets(line, sizeof line, p)) {
      std::string s(line);
      s.erase(s.find_last_not_of("\n") + 1);
      out.insert(s);
    }
    if (p) pclose(p);
    return out;
  }
  // The server's reply in memory.
  bool Reply(const std::vector<ListEntry>& entries) {
    Bytes b = ServerMapsList(entries);
    tq7PBinMem m(b.data(), uint32(b.size()));
    return list->Load(m);
  }
  bool ReloadWithBackup(const std::vector<ListEntry>& entries) {
    Put("MapsListBackup.txt", ServerMapsList(entries));
    return list->Reload(true, nullptr);
  }

  std::string dir;
  Host host;
  CInstalledMapsList* list = nullptr;
};
}  // namespace

TEST_F(InstalledMapsTest, BackupLoadsAndSavesByteForByte) {
  std::vector<ListEntry> entries = {Entry(7, 100, {{3, 1}, {14, 0}}, u"Town"), Entry(7, 101), Entry(9, 5, {{200, 2}})};
  Put("7_100.map");
  ASSERT_TRUE(ReloadWithBackup(entries));
  ASSERT_EQ(3u, list->GetCount());
  EXPECT_EQ(u"Town", std::u16string(list->GetEntry(0)->name.GetString()));
  EXPECT_EQ(4, list->GetEntry(0)->kind);
  EXPECT_EQ(uint16(14), list->GetEntry(0)->pairs[1]);
  EXPECT_EQ(uint16(200 | 2 << 8), list->GetEntry(2)->pairs[0]);
  EXPECT_TRUE(list->GetEntry(0)->onDevice);
  EXPECT_FALSE(list->GetEntry(1)->onDevice);
  // 8 + sum of 21 + 2n + 2p + b
  tq7PBinMem out;
  ASSERT_TRUE(list->Save(out));
  uint32 expected = 8 + (21 + 8 + 4 + 2) + (21 + 6 + 0 + 2) + (21 + 6 + 2 + 2);
  ASSERT_EQ(expected, out.GetSize());
  Bytes saved(expected);
  out.SeekToBegin();
  out.Read(saved.data(), expected);
  EXPECT_EQ(ServerMapsList(entries), saved);
  EXPECT_EQ((std::set<std::string>{"7_100.map", "MapsListBackup.txt"}), Files());
}

TEST_F(InstalledMapsTest, DuplicatesAreDroppedAndVersionsKept) {
  ASSERT_TRUE(ReloadWithBackup({Entry(7, 100), Entry(7, 101), Entry(7, 100, {}, u"Again"), Entry(8, 1)}));
  ASSERT_EQ(3u, list->GetCount());
  EXPECT_EQ(1, list->FindEntry(7, 101));
  EXPECT_EQ(0, list->FindEntry(7, CInstalledMapsList::kAnyVersion));
  EXPECT_EQ(-1, list->FindEntry(7, 102));
  EXPECT_EQ(2, list->FindMapIndex(8));
  EXPECT_EQ(u"Map", std::u16string(list->GetEntry(0)->name.GetString()));
  EXPECT_EQ((std::set<std::string>{"MapsListBackup.txt"}), Files());
}

TEST_F(InstalledMapsTest, ANameOf256UnitsStopsTheLoadAndTheCacheIsCleared) {
  std::vector<ListEntry> entries = {Entry(7, 100), Entry(8, 1, {}, std::u16string(256, u'x')), Entry(9, 1)};
  Put("7_100.map");
  Put("7_3.dat1");
  Put("7.db");
  Put("notes.txt");
  Put("keep.cmap");
  ASSERT_TRUE(ReloadWithBackup(entries));
  // the entry before it stays; the online cache goes with the backup
  ASSERT_EQ(1u, list->GetCount());
  EXPECT_EQ(7u, list->GetEntry(0)->mapId);
  EXPECT_EQ(1, log->Count("Offboard maps list corrupted - clear offboard cache"));
  EXPECT_EQ((std::set<std::string>{"keep.cmap"}), Files());
  // 255 units are fine
  entries[1].name = std::u16string(255, u'x');
  CInstalledMapsList::Destroy(list);
  list = CInstalledMapsList::Create(&host, tq7PWString(u"/tmp/maps"));
  ASSERT_TRUE(ReloadWithBackup(entries));
  EXPECT_EQ(3u, list->GetCount());
  EXPECT_EQ((std::set<std::string>{"keep.cmap", "MapsListBackup.txt"}), Files());
}

TEST_F(InstalledMapsTest, ShortOrOversizedCountsFail) {
  Bytes good = ServerMapsList({Entry(7, 100, {{1, 0}})});
  for (size_t cut = 0; cut < good.size(); ++cut) {
    Bytes b(good.begin(), good.begin() + cut);
    tq7PBinFile f;
    Put("list.bin", b);
    ASSERT_TRUE(f.Open(Wide(dir + "list.bin").c_str(), 2, 1024, 0));
    EXPECT_FALSE(list->Load(f)) << cut;
  }
  Bytes huge = good;
  PatchU32(huge, 4, 0x7FFFFFFF);  // entry count far beyond the bytes
  Put("list.bin", huge);
  tq7PBinFile f;
  ASSERT_TRUE(f.Open(Wide(dir + "list.bin").c_str(), 2, 1024, 0));
  EXPECT_FALSE(list->Load(f));
  EXPECT_EQ((std::set<std::string>{"list.bin"}), Files());
}

TEST_F(InstalledMapsTest, AnEmptyServerReplyKeepsTheList) {
  ASSERT_TRUE(ReloadWithBackup({Entry(7, 100)}));
  Bytes backup = Get("MapsListBackup.txt");
  EXPECT_TRUE(Reply({}));
  EXPECT_EQ(1, log->Count("Server maps list empty! Perhaps no server is available for current client version"));
  EXPECT_EQ(std::vector<int32>{2}, host.failures);
  EXPECT_EQ(1, host.offline);
  EXPECT_EQ(1u, list->GetCount());
  EXPECT_EQ(backup, Get("MapsListBackup.txt"));
  EXPECT_EQ((std::set<std::string>{"MapsListBackup.txt"}), Files());
}

TEST_F(InstalledMapsTest, ServerReplyUpdatesWithdrawsAndAdds) {
  Put("7_100.map");
  Put("7_5.dat1");
  Put("8_1.map");
  ASSERT_TRUE(ReloadWithBackup({Entry(7, 100, {{2, 0}}), Entry(8, 1, {{3, 0}}), Entry(10, 4)}));
  ASSERT_TRUE(list->GetEntry(0)->onDevice);
  ASSERT_TRUE(list->GetEntry(1)->onDevice);
  // map 8 left the server: the listener is asked about withdrawn maps
  host.answer = false;
  EXPECT_TRUE(Reply({Entry(7, 100), Entry(7, 101, {{2, 0}}, u"Newer"), Entry(10, 4)}));
  EXPECT_EQ(std::vector<int>{2}, host.actions);
  EXPECT_EQ(std::vector<std::u16string>{u"DZA"}, host.codes);  // country 3, of the map that left
  EXPECT_EQ(std::vector<int32>{0}, host.failures);
  EXPECT_EQ(3u, list->GetCount());
  EXPECT_EQ((std::set<std::string>{"7_100.map", "7_5.dat1", "8_1.map", "MapsListBackup.txt"}), Files());
  // accepted: map 8 goes with its files, map 11 is added; map 7 keeps its
  // version (only the withdrawal was asked about)
  host.answer = true;
  host.actions.clear();
  std::vector<ListEntry> server = {Entry(7, 100), Entry(7, 101, {{2, 0}}, u"Newer"), Entry(10, 4), Entry(11, 1)};
  EXPECT_TRUE(Reply(server));
  EXPECT_EQ(std::vector<int>{2}, host.actions);
  ASSERT_EQ(3u, list->GetCount());
  EXPECT_EQ(100u, list->GetEntry(0)->version);
  EXPECT_EQ(11u, list->GetEntry(2)->mapId);
  EXPECT_EQ((std::vector<uint32>{8}), host.dropped);
  EXPECT_EQ(1, log->Count("Delete old version data for map 8"));
  EXPECT_EQ((std::set<std::string>{"7_100.map", "7_5.dat1", "MapsListBackup.txt"}), Files());
  // the same reply again: now the update is asked about and taken
  host.actions.clear();
  EXPECT_TRUE(Reply(server));
  EXPECT_EQ(std::vector<int>{0}, host.actions);
  EXPECT_EQ(101u, list->GetEntry(0)->version);
  EXPECT_EQ(u"Newer", std::u16string(list->GetEntry(0)->name.GetString()));
  EXPECT_EQ((std::vector<uint32>{8, 7}), host.dropped);
  EXPECT_EQ((std::set<std::string>{"MapsListBackup.txt"}), Files());
  // the backup holds the merged list
  CInstalledMapsList* again = CInstalledMapsList::Create(&host, tq7PWString(u"/tmp/maps"));
  ASSERT_TRUE(again->Reload(true, nullptr));
  EXPECT_EQ(3u, again->GetCount());
  EXPECT_EQ(0, again->FindEntry(7, 101));
  CInstalledMapsList::Destroy(again);
}

TEST_F(InstalledMapsTest, MapsOnTheDeviceByFileName) {
  ASSERT_TRUE(ReloadWithBackup({Entry(12, 3), Entry(12, 4), Entry(13, 0)}));
  EXPECT_EQ(-1, list->GetMaxFileNumber(12, true));
  EXPECT_EQ(4, list->GetMaxFileNumber(12, false));
  EXPECT_EQ(-1, list->GetMaxFileNumber(13, false));  // its only version is 0
  Put("12_0.map");
  Put("12_.map");
  Put("12_4.map");
  Put("x_4.map");
  ASSERT_TRUE(list->Reload(true, nullptr));
  EXPECT_FALSE(list->GetEntry(0)->onDevice);
  EXPECT_TRUE(list->GetEntry(1)->onDevice);
  EXPECT_FALSE(list->GetEntry(2)->onDevice);
  EXPECT_EQ(4, list->GetMaxFileNumber(12, true));
  tq7PWString path;
  list->GetNewestMapFilePath(12, path);
  EXPECT_EQ(Wide(dir + "12_4.map"), std::u16string(path.GetString()));
  tq7PWString untouched(u"keep");
  list->GetNewestMapFilePath(13, untouched);
  EXPECT_EQ(u"keep", std::u16string(untouched.GetString()));
  EXPECT_EQ((std::set<std::string>{"12_0.map", "12_.map", "12_4.map", "x_4.map", "MapsListBackup.txt"}), Files());
}

TEST_F(InstalledMapsTest, UniqueIndexesStayBelow32) {
  std::vector<ListEntry> entries;
  for (uint32_t id = 100; id < 132; ++id) entries.push_back(Entry(id, 1));
  ASSERT_TRUE(ReloadWithBackup(entries));
  EXPECT_EQ(0u, list->GetMapUniqueId(100));
  EXPECT_EQ(31u, list->GetMapUniqueId(131));
  // the 33rd id: no index is free, none is given (nothing shares another's)
  auto* e = new CInstalledMapsList::TMapEntry();
  e->mapId = 500;
  ASSERT_TRUE(list->Append(e));
  EXPECT_EQ(CInstalledMapsList::kNoUniqueId, list->GetMapUniqueId(500));
  EXPECT_EQ(1, log->Count("it != m_MapUniqueId.end() && it->second < 32"));
  EXPECT_EQ(1, log->Count("No unique index left for map 500"));
  EXPECT_EQ(CInstalledMapsList::kNoUniqueId, list->GetMapUniqueId(999));
  // once a map has left the list its index is given to the next new id
  entries.erase(entries.begin() + 5);  // id 105 (index 5)
  CInstalledMapsList::Destroy(list);
  list = CInstalledMapsList::Create(&host, tq7PWString(u"/tmp/maps"));
  ASSERT_TRUE(ReloadWithBackup(entries));
  std::set<uint32> used;
  for (uint32_t id = 100; id < 132; ++id)
    if (id != 105) used.insert(list->GetMapUniqueId(id));
  EXPECT_EQ(31u, used.size());
  EXPECT_EQ(0u, used.count(CInstalledMapsList::kNoUniqueId));
  EXPECT_EQ((std::set<std::string>{"MapsListBackup.txt"}), Files());
}

TEST_F(InstalledMapsTest, MapsAtAPositionAndByCountry) {
  ASSERT_TRUE(ReloadWithBackup({Entry(7, 1, {{20, 0}}), Entry(8, 1, {{21, 0}, {20, 0}}), Entry(9, 1, {{22, 0}})}));
  Put("8_1.map");
  ASSERT_TRUE(list->Reload(true, nullptr));
  bool found = false;
  EXPECT_EQ(1, list->FindMapByCountry(20, found));  // the one on the device
  EXPECT_TRUE(found);
  EXPECT_EQ(2, list->FindMapByCountry(22, found));
  EXPECT_EQ(-1, list->FindMapByCountry(23, found));
  EXPECT_FALSE(found);
  tq7std::vector<uint8> countries;
  ASSERT_TRUE(list->GetMapCountries(8, countries));
  ASSERT_EQ(2u, countries.size());
  EXPECT_EQ(20, countries[0]);
  EXPECT_FALSE(list->GetMapCountries(99, countries));

  // radius 0 searches with 5000: the point, then eight probes 2500 away
  host.country = 22;
  host.rect = recti(1002500, 2002500, 1002501, 2002501);  // only the probe (x + h, y + h)
  EXPECT_EQ(2, list->FindMapAtPosition(vec2i(1000000, 2000000), 0));
  ASSERT_FALSE(host.probes.empty());
  for (auto& p : host.probes) EXPECT_EQ(5000, p[2]);
  EXPECT_EQ((std::vector<int32>{1000000, 2000000, 5000}), host.probes[0]);
  EXPECT_EQ((std::vector<int32>{1002500, 2002500, 5000}), host.probes.back());
  // the point against 3 maps, then probes 1 to 4 against 3 maps each, the 5th hits the third map
  EXPECT_EQ(size_t(3 + 4 * 3 + 3), host.probes.size());
  host.probes.clear();
  host.rect = recti(0, 0, 10, 10);
  EXPECT_EQ(-1, list->FindMapAtPosition(vec2i(1000000, 2000000), 0));
  EXPECT_EQ(size_t(9 * 3), host.probes.size());
  EXPECT_EQ(-1, list->FindNearestMapId(vec2i(1000000, 2000000), false));
  host.rect = recti(1000000, 2000000, 1000001, 2000001);
  EXPECT_EQ(9, list->FindNearestMapId(vec2i(1000000, 2000000), false));
  // outside the world no country is asked for
  host.probes.clear();
  EXPECT_FALSE(list->IsMapAtPosition(vec2i(18000001, 0), 0, -1));
  EXPECT_TRUE(host.probes.empty());
  // a country is available online when any map has it
  EXPECT_FALSE(list->IsCountryAvailable(21, 7));
  host.online = true;
  EXPECT_TRUE(list->IsCountryAvailable(21, 7));
  EXPECT_FALSE(list->IsCountryAvailable(23, 7));
  // showing another map
  host.shown = 7;
  list->SelectMap(2);
  EXPECT_EQ(9, host.shown);
  EXPECT_EQ(2, list->GetCurrentMapIndex());
  EXPECT_EQ((std::set<std::string>{"8_1.map", "MapsListBackup.txt"}), Files());
}

// ---- region files ----------------------------------------------------------------------------
namespace {
class RegionFilesTest : public InstalledMapsTest {
 protected:
  void SetUp() override {
    InstalledMapsTest::SetUp();
    std::system(("mkdir -p " + dir + "maps").c_str());
    CInstalledMapsList::Destroy(list);
    list = CInstalledMapsList::Create(&host, tq7PWString(Wide(dir + "maps").c_str()));
    region = town.Region(&layout);
  }
  // A second region of the town's map with countries 0x51 and 0x22.
  Bytes Neighbour() {
    RegionSpec r;
    r.contentId = 78;
    MapFileBlocks all = town.blocks;
    all.flags = 0x7C;
    r.mapFile = MapFile(all);
    MapInfoRecord info;
    info.countries = {0x22, 0x51};
    CountryOutline o;
    o.country = 0x22;
    o.rings[0] = {{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}};
    info.outlines = {o};
    Bytes record = info.Serialize();
    r.countryList.assign(record.begin() + 4, record.end());
    r.countries = {RegionCountry{3, 0x51, 1, 2, 3, 4}, RegionCountry{4, 0x22, 5, 6, 7, 8}};
    return RegionFile(r);
  }
  std::set<std::string> MapsFiles() {
    std::set<std::string> out;
    for (const std::string& f : Files())
      if (f == "maps") {
        FILE* p = popen(("ls -1 " + dir + "maps").c_str(), "r");
        char line[512];
        while (p && fgets(line, sizeof line, p)) {
          std::string s(line);
          out.insert(s.substr(0, s.find('\n')));
        }
        if (p) pclose(p);
      }
    return out;
  }
  Town town;
  RegionLayout layout;
  Bytes region;
};
}  // namespace

TEST_F(RegionFilesTest, ARegionAloneListsItsMap) {
  Put("maps/town.cmap", region);
  ASSERT_TRUE(list->Reload(true, nullptr));
  ASSERT_EQ(1u, list->GetRegionCount());
  CInstalledMapsList::TRegion* r = list->GetRegion(0, false);
  EXPECT_EQ(7u, r->mapId);
  EXPECT_EQ(100u, r->version);
  EXPECT_EQ(77u, r->contentId);
  EXPECT_EQ(u"Town", std::u16string(r->name.GetString()));
  EXPECT_EQ(layout.locationStart, r->locationStart);
  EXPECT_EQ(0x22222222u, r->reserved);
  EXPECT_EQ(layout.tileIndex, r->tileIndexPosition);
  EXPECT_EQ(layout.countryList, r->countryListPosition);
  EXPECT_EQ(layout.levelIndex, r->levelIndexPosition);
  EXPECT_EQ(uint32(region.size()), r->fileSize);
  ASSERT_EQ(1u, r->outlines.size());
  EXPECT_EQ(5u, r->outlines[0].points.size());  // closed
  EXPECT_EQ(recti(Town::kWest, Town::kSouth, Town::kWest + Town::kSide, Town::kSouth + Town::kSide), r->box);
  // the map's entry: on the device, its countries with the blocks' attributes
  ASSERT_EQ(1u, list->GetCount());
  const CInstalledMapsList::TMapEntry* e = list->GetEntry(0);
  EXPECT_TRUE(e->onDevice);
  EXPECT_EQ(100u, e->version);
  ASSERT_EQ(2u, e->pairs.size());
  EXPECT_EQ(uint16(0x0E | 1 << 8), e->pairs[0]);
  EXPECT_EQ(uint16(0x51 | 2 << 8), e->pairs[1]);
  // the country blocks
  ASSERT_EQ(2u, list->GetCountryBlockCount());
  const CInstalledMapsList::TCountryBlock* b = list->GetCountryBlock(1);
  EXPECT_EQ(0x51u, b->country);
  EXPECT_EQ(0, b->owner);
  EXPECT_EQ(70001u, b->compact);
  EXPECT_EQ(0x060504u, b->value24);
  EXPECT_EQ(11u, b->first);
  EXPECT_EQ(-1, b->fValue);
  EXPECT_EQ(-1, b->optional[4]);
  EXPECT_EQ(list->GetCountryBlock(0)->end, b->start);
  EXPECT_EQ(layout.countryEnd - layout.countryDirectory, b->start + b->length);
  EXPECT_TRUE(list->SelectCountryBlock(1));
  EXPECT_EQ(b, list->GetSelectedCountryBlock());
  EXPECT_FALSE(list->SelectCountryBlock(2));
  EXPECT_EQ(nullptr, list->GetSelectedCountryBlock());
  // found by position, content id, nearest centre, country
  vec2i inside(Town::kWest + 100, Town::kSouth + 100);
  EXPECT_EQ(r, list->FindRegionAtPosition(inside));
  EXPECT_EQ(nullptr, list->FindRegionAtPosition(vec2i(Town::kWest - 1, Town::kSouth)));
  EXPECT_EQ(0, list->FindRegionByContentId(77));
  EXPECT_EQ(-1, list->FindRegionByContentId(78));
  EXPECT_EQ(7, list->FindNearestMapId(vec2i(0, 0), true));
  EXPECT_TRUE(list->IsCountryAvailable(0x51, 7));
  EXPECT_FALSE(list->IsCountryAvailable(0x22, 7));
  EXPECT_EQ(1u, host.boxes);
  // the list was written; a reload with the same file changes nothing
  EXPECT_EQ(1u, list->GetMapUniqueId(7) + 1);
  ASSERT_TRUE(list->Reload(false, nullptr));
  EXPECT_EQ(1u, list->GetRegionCount());
  EXPECT_EQ(1u, host.boxes);
  // without the online map file the region wrote it and the level-0 zone
  EXPECT_EQ((std::set<std::string>{"7_100.map", "7_128.dat1", "maps", "MapsListBackup.txt"}), Files());
  EXPECT_EQ((std::set<std::string>{"town.cmap"}), MapsFiles());
  MapFileBlocks all = town.blocks;
  all.flags = 0x7C;
  EXPECT_EQ(MapFile(all), Get("7_100.map"));
  Bytes zone = Get("7_128.dat1");
  ASSERT_EQ(1024u, zone.size());  // the 21-entry table in 512 bytes, the record padded to 512
  EXPECT_EQ(512u, GetU32(zone, 20 * 4));
  for (uint32 i = 0; i < 20; ++i) EXPECT_EQ(0u, GetU32(zone, 4 * i));
  const TownTile* root = town.Tile(128);
  ASSERT_NE(nullptr, root);
  const Bytes& own = town.zoneFiles.at(128);
  uint32 size = GetU32(own, root->fileOffset);
  EXPECT_EQ(Bytes(own.begin() + root->fileOffset, own.begin() + root->fileOffset + size),
            Bytes(zone.begin() + 512, zone.begin() + 512 + size));
}

TEST_F(RegionFilesTest, AClearedCacheIsWrittenAgainFromTheRegions) {
  Put("maps/town.cmap", region);
  ASSERT_TRUE(list->Reload(true, nullptr));
  ASSERT_EQ(1u, list->GetRegionCount());
  // a damaged backup clears the online cache, the map file among it; the
  // same reload writes it again from the region
  Bytes backup = Get("MapsListBackup.txt");
  backup[4] = 9;  // nine entries announced
  Put("MapsListBackup.txt", backup);
  ASSERT_TRUE(list->Reload(false, nullptr));
  EXPECT_EQ(1, log->Count("Offboard maps list corrupted - clear offboard cache"));
  EXPECT_EQ(1u, list->GetRegionCount());
  // (the list itself did not change, so no backup is written)
  EXPECT_EQ((std::set<std::string>{"7_100.map", "7_128.dat1", "maps"}), Files());
  EXPECT_EQ((std::set<std::string>{"town.cmap"}), MapsFiles());
  ASSERT_EQ(1u, list->GetCount());
  EXPECT_TRUE(list->GetEntry(0)->onDevice);
}

TEST_F(RegionFilesTest, DamagedRegionFiles) {
  struct Case {
    const char* name;
    size_t at;
    int flip;  // xor into the byte; 0: the file is cut by one byte
    const char* message;
    bool deleted;
  } cases[] = {
      {"size", 0, 0, "Corrupted cmap", true},
      {"type", 3, 0x01, "Corrupted cmap", true},
      {"version", 17, 0x01, "Unsupported cmap version", true},
      {"map id", 68, 0x01, "CRC failed for", false},
      {"check", 96, 0x80, "CRC failed for", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes b = region;
    if (c.flip) {
      b[c.at] ^= uint8(c.flip);
    } else {
      b.push_back(0);
    }
    Put("maps/town.cmap", b);
    log->lines.clear();
    ASSERT_TRUE(list->Reload(true, nullptr));
    EXPECT_EQ(0u, list->GetRegionCount());
    EXPECT_EQ(1, log->Count(c.message));
    EXPECT_EQ(1, log->Count("Fail loading region:"));
    if (c.flip == 0) {
      EXPECT_EQ(1, log->Count("valid size: 0"));
    }
    EXPECT_EQ(c.deleted ? std::set<std::string>{} : std::set<std::string>{"town.cmap"}, MapsFiles());
    EXPECT_EQ(0u, list->GetCount());
    std::remove((dir + "maps/town.cmap").c_str());
  }
  EXPECT_EQ(3, host.contentRefreshes);
}

TEST_F(RegionFilesTest, ARegionOlderThanTheMapOnTheDeviceIsDeleted) {
  Put("7_200.map");
  Put("maps/town.cmap", region);
  ASSERT_TRUE(ReloadWithBackup({Entry(7, 200, {{0x51, 0}})}));
  EXPECT_EQ(0u, list->GetRegionCount());
  EXPECT_EQ(1, log->Count("Unsupported cmap version"));
  EXPECT_EQ(std::set<std::string>{}, MapsFiles());
  EXPECT_EQ((std::set<std::string>{"7_200.map", "maps", "MapsListBackup.txt"}), Files());
}

TEST_F(RegionFilesTest, RegionsShareCountryBlocks) {
  Put("maps/a.cmap", region);
  Put("maps/b.cmap", Neighbour());
  ASSERT_TRUE(list->Reload(true, nullptr));
  ASSERT_EQ(2u, list->GetRegionCount());
  // a.cmap: 0x0E, 0x51; b.cmap: 0x51 (a's record), 0x22
  ASSERT_EQ(3u, list->GetCountryBlockCount());
  CInstalledMapsList::TRegion* a = list->GetRegion(0, false);
  CInstalledMapsList::TRegion* b = list->GetRegion(1, false);
  ASSERT_EQ(2u, b->blocks.size());
  EXPECT_EQ(a->blocks[1], b->blocks[0]);
  EXPECT_EQ(0x22u, list->GetCountryBlock(b->blocks[1])->country);
  EXPECT_EQ(1, list->GetCountryBlock(b->blocks[1])->owner);
  EXPECT_EQ(0, list->GetCountryBlock(a->blocks[1])->owner);
  tq7std::vector<int32> codes;
  list->CollectCountryBlockCodes(codes);
  ASSERT_EQ(3u, codes.size());
  std::string iso = CountryIso3FromIndex(0x22);
  EXPECT_EQ(int32(uint8(iso[0]) | uint8(iso[1]) << 8 | uint8(iso[2]) << 16), codes[2]);
  EXPECT_EQ(1u, list->GetCount());  // the second region's map is already listed
  EXPECT_EQ(u"", std::u16string(b->name.GetString()));
  // deleting region 0: its blocks go, b's own block is numbered again and,
  // once the refresh ran, owned by region 0
  host.refreshOk = false;
  EXPECT_FALSE(list->DeleteRegion(0));
  ASSERT_EQ(1u, list->GetRegionCount());
  ASSERT_EQ(1u, list->GetCountryBlockCount());
  b = list->GetRegion(0, false);
  ASSERT_EQ(1u, b->blocks.size());
  EXPECT_EQ(0u, b->blocks[0]);
  EXPECT_EQ(0x22u, list->GetCountryBlock(0)->country);
  EXPECT_EQ(1, list->GetCountryBlock(0)->owner);  // until a refresh succeeds
  host.refreshOk = true;
  list->ResetCountryBlockOwners();
  EXPECT_EQ(0, list->GetCountryBlock(0)->owner);
  EXPECT_EQ((std::set<std::string>{"b.cmap"}), MapsFiles());
  // the map's online cache and its regions go together
  Put("7_100.map");
  list->DeleteOffboardMapCache(7, true);
  EXPECT_EQ(std::set<std::string>{}, MapsFiles());
  EXPECT_EQ(0u, list->GetCountryBlockCount());
  EXPECT_EQ((std::set<std::string>{"maps", "MapsListBackup.txt"}), Files());
}

TEST_F(RegionFilesTest, TheTileIndexIsReadWholeAndTheFileLeftAsFound) {
  Put("maps/town.cmap", region);
  ASSERT_TRUE(list->Reload(true, nullptr));
  ASSERT_EQ(1u, list->GetRegionCount());
  CInstalledMapsList::TRegion* r = list->GetRegion(0, false);
  ASSERT_FALSE(layout.zoneTables.empty());
  std::vector<uint64> expected;
  for (auto& z : layout.zoneTables) expected.push_back(uint64(z.second) << 32 | z.first);
  auto read = [&](tq7std::vector<uint64>& out) {
    bool ok = CInstalledMapsList::ReadRegionTileIndex(r, out);
    return std::make_pair(ok, std::vector<uint64>(out.begin(), out.end()));
  };
  // a closed file is opened for the read and closed again
  ASSERT_EQ(nullptr, r->file);
  tq7std::vector<uint64> out;
  EXPECT_EQ(std::make_pair(true, expected), read(out));
  EXPECT_EQ(nullptr, r->file);
  // an open one stays open; a longer vector is cut to the records
  ASSERT_TRUE(r->Open());
  for (int i = 0; i < 9; ++i) out.push_back(0);
  EXPECT_EQ(std::make_pair(true, expected), read(out));
  ASSERT_NE(nullptr, r->file);
  EXPECT_TRUE(r->file->IsOpen());
  r->Close();
  // a count beyond the end of the file is refused before anything is read
  Bytes damaged = region;
  damaged[layout.tileIndex + 3] = 0x10;
  Put("maps/town.cmap", damaged);
  tq7std::vector<uint64> none;
  EXPECT_FALSE(CInstalledMapsList::ReadRegionTileIndex(r, none));
  EXPECT_EQ(0u, none.size());
  EXPECT_EQ(nullptr, r->file);
}

TEST_F(RegionFilesTest, LevelTileIndexOfTheMapsRegions) {
  // the same region twice: every key has a record of each region
  Put("maps/a.cmap", region);
  Put("maps/b.cmap", region);
  Put("maps/c.cmap", Neighbour());  // no level index of its own
  ASSERT_TRUE(list->Reload(true, nullptr));
  ASSERT_EQ(3u, list->GetRegionCount());
  CInstalledMapsList::TLevelTileIndex index;
  ASSERT_TRUE(list->LoadLevelTileIndex(index, 7));
  std::vector<const TownTile*> detailed;
  for (auto& t : town.tiles)
    if (t.level == uint32(town.base.levels - 1)) detailed.push_back(&t);  // the local link level
  ASSERT_FALSE(detailed.empty());
  EXPECT_EQ(2 * detailed.size(), index.GetCount(0));
  EXPECT_EQ(0u, index.GetCount(1));
  const TownTile* t = detailed[detailed.size() / 2];
  uint32 regionIndex = 99, values[4] = {};
  ASSERT_TRUE(index.Find(0, t->id, regionIndex, values));
  EXPECT_EQ(t->id, values[0]);
  EXPECT_EQ(t->zone, values[1]);
  EXPECT_EQ(t->index, values[2]);
  EXPECT_EQ(t->empty ? 9u : t->size, values[3]);
  uint32 first = regionIndex;
  EXPECT_TRUE(index.NextSame(0, t->id));
  EXPECT_NE(first, index.Current(0).region);
  EXPECT_FALSE(index.NextSame(0, t->id));  // the next key differs: the cursor stays
  EXPECT_EQ(t->id, index.Current(0).key);
  EXPECT_TRUE(index.Previous(0));
  EXPECT_EQ(first, index.Current(0).region);
  EXPECT_FALSE(index.Find(0, 12345, regionIndex, values));
  EXPECT_EQ(0xFFFFFFFFu, index.Current(0).key);
  EXPECT_FALSE(index.Find(1, t->id, regionIndex, values));
  index.Clear();
  EXPECT_EQ(0u, index.GetCount(0));
  // a region with more levels than the index holds is refused
  Bytes b = region;
  b[layout.levelIndex] = 4;
  Put("maps/a.cmap", b);
  Put("maps/b.cmap", b);
  ASSERT_TRUE(list->Reload(true, nullptr));
  EXPECT_FALSE(list->LoadLevelTileIndex(index, 7));
}
