// The keyword search over a large keyword index of the test town (street
// records named with the town's strings): one key
// whose entry list is longer than the data buffer is read in pieces (an
// entry cut by a piece's end read again from its start), with the same
// results as in fewer pieces; and the search allocates no more for a key of
// eighteen thousand candidates than for one of forty (both fill their queues).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Managers/MapScene.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/MapRes/MapDB.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "MapWriter.h"
#include "SearchSys/Search/SSearchEngine.h"
#include "SearchSys/inc/Common/BufferMgr.h"
#include "SearchSys/inc/Common/DBReading_3D.h"
#include "platform_fixture.h"
#include "support/heap_counter.h"

namespace {

constexpr uint32_t kBigEntries = 18000, kSmallEntries = 40;

// The heap refuses the data buffer's larger sizes (60,000 to 104,999 bytes)
// while installed, so that it falls back to a smaller one.
struct SmallDataBuffers {
  static bool Refuse(size_t n) {
    const bool refuse = n > 60000 && n < 105000;
    refused += refuse;
    return refuse;
  }
  static void* Malloc(size_t n) { return Refuse(n) ? nullptr : std::malloc(n); }
  static void* Realloc(void* p, size_t n) { return Refuse(n) ? nullptr : std::realloc(p, n); }
  static std::atomic<int> refused;
};
std::atomic<int> SmallDataBuffers::refused{0};

class SearchPiecesTest : public testing_platform::PlatformTest {
 protected:
  struct Host : CInstalledMapsList::IHost {
    const wchar* GetOnlineFolder() override { return folder.c_str(); }
    std::u16string folder;
  };
  void SetUp() override {
    PlatformTest::SetUp();
    char tmpl[] = "/tmp/wayline_search_piecesXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    root = tmpl;
    // the town, its location tree made for the two keys
    const std::vector<std::string> keys = {"big", "small"};
    town.reset(new mapwriter::Town());
    town->blocks.locHuffman = mapwriter::MakeLocationIndex(keys).table;
    town->base.SetExt(19, 0, 48);
    town->blocks.baseValues = town->base.Serialize();
    town->mapFile = mapwriter::MapFile(town->blocks);
    const std::string online = town->WriteTo(root);
    host.folder.assign(online.begin(), online.end());
    // street records named with the town's strings; "big" lists all of
    // them, "small" the first few
    mapwriter::Bytes strings(1, 0);
    std::vector<uint32_t> names;
    for (const mapwriter::TownString& t : town->strings) {
      names.push_back(uint32_t(strings.size()));
      strings.insert(strings.end(), t.encoded.begin(), t.encoded.end());
    }
    strings.insert(strings.end(), size_t(town->maxEncoded) + 2, 0);
    ASSERT_GE(names.size(), 20u);
    mapwriter::Bytes block;
    std::vector<uint32_t> numbers;
    for (uint32_t i = 0; i < kBigEntries; ++i) {
      numbers.push_back(uint32_t(block.size()));
      mapwriter::PutU8(block, 0);
      mapwriter::PutCompactU(block, names[i % names.size()] << 2);
      mapwriter::PutCompactU(block, i % 1000);
      mapwriter::PutCompactU(block, i / 1000);
    }
    std::map<std::string, mapwriter::Bytes> lists;
    for (const std::string& key : keys) {
      mapwriter::Bytes& b = lists[key];
      uint32_t x = 0, cell = 0;
      const uint32_t n = key == "big" ? kBigEntries : kSmallEntries;
      for (uint32_t i = 0; i < n; ++i) {
        // cell codes of 1 to 5 bytes of delta, so entries straddle the pieces
        const uint32_t code = (i * 2654435761u) >> (i % 29);
        const uint32_t nx = numbers[i] << 1 | 1;
        mapwriter::PutVarint(b, (nx - x) << 1 | (code != cell ? 1u : 0u));
        if (code != cell) mapwriter::PutVarint(b, code - cell);
        x = nx;
        cell = code;
      }
    }
    ASSERT_GT(lists["big"].size(), 60000u);
    ASSERT_LT(lists["big"].size(), 103424u);
    const mapwriter::LocationIndex index = mapwriter::MakeKeywordIndex(lists);
    const uint32_t end = uint32_t(block.size());
    const uint32_t groups[8] = {0, 0, 0, 0, 0, end, end, end};  // every record of group 5
    const int32_t x = mapwriter::Town::kWest, y = mapwriter::Town::kSouth, side = mapwriter::Town::kSide;
    const int32_t box[4] = {x, y, x + side, y + side};
    mapwriter::RegionSpec spec = town->RegionSpecOf();
    spec.locations =
        mapwriter::LocationSection({0x0E, 0x51}, box, index.index, index.records, block, strings, groups);
    const mapwriter::Bytes file = mapwriter::RegionFile(spec);
    std::ofstream(root + "/Data/Maps/77.cmap", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    list = CInstalledMapsList::Create(&host, tq7PWString(Wide(root + "/Data/Maps/").c_str()));
    ASSERT_NE(nullptr, list);
    ASSERT_TRUE(list->Reload(true, nullptr));
    scene.reset(new CMapScene(Wide(root).c_str()));
    scene->SetInstalledMaps(list);
    map = scene->GetMultiMapMgr().CreateMap(town->options.mapId);
    ASSERT_NE(nullptr, map);
    reader.reset(new C3DFile(map->GetMapId(), 0));
    ASSERT_TRUE(reader->InitPrivate(map, nullptr, false));
  }
  void TearDown() override {
    reader.reset();
    if (scene) scene->SetInstalledMaps(nullptr);
    scene.reset();
    if (list) CInstalledMapsList::Destroy(list);
    std::filesystem::remove_all(root);
    PlatformTest::TearDown();
  }
  static std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }
  // A free-text search of key; the list's positions.
  std::vector<std::pair<int32, int32>> Search(const char* key, CSearchResults& out) {
    CLocationEngine::TRequest q;
    q.text.AssignUTF8(key);
    q.objectTypeMask = 1;
    q.worldPoint = vec2i(mapwriter::Town::kWest + 500, mapwriter::Town::kSouth + 500);
    std::atomic<uint32> cancel{0};
    CAlgorithmsBuffer buffers;
    CSSearchEngine engine(reader.get(), &q, &cancel, &out, &buffers, nullptr, nullptr);
    EXPECT_TRUE(engine.Execute());
    EXPECT_EQ(0u, engine.GetError());
    std::vector<std::pair<int32, int32>> got;
    for (uint32 i = 0; i < out.GetPOICount(); ++i) got.push_back({out.results[i].X(), out.results[i].Y()});
    return got;
  }

  std::string root;
  std::unique_ptr<mapwriter::Town> town;
  Host host;
  CInstalledMapsList* list = nullptr;
  std::unique_ptr<CMapScene> scene;
  CQTMapMgr* map = nullptr;
  std::unique_ptr<C3DFile> reader;
};

TEST_F(SearchPiecesTest, ALongEntryListReadInPiecesGivesTheSameResults) {
  CSearchResults whole;
  const auto inOnePiece = Search("big", whole);
  ASSERT_EQ(15u, inOnePiece.size());
  // the data buffer of 51,712 bytes after nine refused sizes, the list read in two pieces
  SmallDataBuffers::refused = 0;
  tq7PMemMgr::SetHeapFunctions(&SmallDataBuffers::Malloc, &SmallDataBuffers::Realloc);
  CSearchResults pieces;
  const auto inPieces = Search("big", pieces);
  tq7PMemMgr::SetHeapFunctions(nullptr, nullptr);
  EXPECT_GE(SmallDataBuffers::refused.load(), 6);
  EXPECT_EQ(inOnePiece, inPieces);
}

TEST_F(SearchPiecesTest, AllocationsDoNotGrowWithTheCandidates) {
  CSearchResults warm;
  Search("small", warm);  // the map's caches filled
  CSearchResults few, many;
  wayline_test::HeapCounter::Arm();
  Search("small", few);
  const unsigned small = wayline_test::HeapCounter::Disarm();
  wayline_test::HeapCounter::Arm();
  Search("big", many);
  const unsigned big = wayline_test::HeapCounter::Disarm();
  EXPECT_EQ(15u, few.GetPOICount());
  EXPECT_EQ(15u, many.GetPOICount());
  // the same number of locations handed over; their labels differ in
  // length, and the strings grow a few times more for some
  EXPECT_LE(big, small + 16) << kBigEntries << " candidates against " << kSmallEntries;
}

}  // namespace
