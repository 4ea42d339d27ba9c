// Map areas downloaded for use without the network, through the product
// start: the test town is served by the loopback map service (its map list,
// its map file and its tiles); the downloader initialises the map, fetches
// every tile of the area at every level in batches and lists the files that
// hold them, and a new engine started offline reads those tiles.
#include <MapDownloaderApi.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Engine/ApiImpl/MapDownloaderService.h"
#include "Engine/ApiImpl/Values/GeographicAreas.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/QTMap/QTMultiMapMgr.h"
#include "Engine/QTMap/QTreeNode.h"
#include "Engine/Utils/HTTPOffboard.h"
#include "MapWriter.h"
#include "product_root.h"
#include "support/online_server.h"
#include "support/services_list_reply.h"
#include "support/wire_fields.h"
#include "support/wwm_writer.h"

namespace apiimpl_test {
namespace {

using tq7ApiImpl::CMapDownloaderServiceImpl;
using tq7ApiImpl::TRectangleGeographicArea;
using wayline_test::OnlineServer;
using wayline_test::ProgressRecorder;
using wayline_test::ServerRequest;

// The town's country, as the world map and the map list give it.
uint8_t TownCountry() { return uint8_t(CountryIndexFromIso3("DEU")); }

// A world map whose one land, of the town's country, lies round the town
// (the same at the three levels).
std::vector<uint8_t> TownWorld() {
  wwm_test::Writer w;
  const int64_t sides[3] = {4500000, 18000000, 36000000};
  const uint32_t columns[3] = {8, 2, 1};
  const int32_t ring[4][2] = {{990000, 4890000}, {1120000, 4890000}, {1120000, 5020000}, {990000, 5020000}};
  for (int level = 0; level < 3; ++level) {
    const int64_t side = sides[level];
    const uint32_t square =
        uint32_t((int64_t(ring[0][1]) + 9000000) / side) * columns[level] + uint32_t((ring[0][0] + 18000000) / side);
    const int64_t x0 = -18000000 + int64_t(square % columns[level]) * side;
    const int64_t y0 = -9000000 + int64_t(square / columns[level]) * side;
    wwm_test::Area a;
    a.cls = TownCountry();
    for (const auto& p : ring) a.stored.push_back({int32_t(p[0] - x0), int32_t(p[1] - y0)});
    a.count = uint32_t(a.stored.size() + 1);
    w.blocks[wwm_test::Writer::kLands][level][square] = wwm_test::AreaRecord(a);
  }
  return w.Build();
}

std::string Utf8(const tq7Api::IString& s) { return tq7PAString(s.GetBuffer()).GetString(); }

// The areas of a download, held by the test.
class AreaList : public tq7Api::IList<tq7Api::IGeographicArea> {
 public:
  void Push(double north, double west, double south, double east) {
    m_areas.emplace_back(new TRectangleGeographicArea(north, west, south, east));
  }
  int Assign(const IList&) override { return -4; }
  int Count() const override { return int(m_areas.size()); }
  const tq7Api::IGeographicArea* GetAt(int i) const override {
    return i >= 0 && i < Count() ? m_areas[size_t(i)].get() : nullptr;
  }
  tq7Api::IGeographicArea* GetAt(int i) override { return i >= 0 && i < Count() ? m_areas[size_t(i)].get() : nullptr; }
  int CopyAt(tq7Api::IGeographicArea&, int) override { return -4; }
  void Clear() override { m_areas.clear(); }
  int Remove(int) override { return -4; }
  int Add(const tq7Api::IGeographicArea&) override { return -4; }
  tq7Api::IGeographicArea* AddNew() override { return nullptr; }
  int Insert(const tq7Api::IGeographicArea&, int) override { return -4; }
  void Release() override {}

 private:
  std::vector<std::unique_ptr<TRectangleGeographicArea>> m_areas;
};

// The tile ids a tile request asked for (field 3, packed).
std::vector<uint32> Asked(const ServerRequest& r) {
  std::vector<uint32> out;
  for (const wayline_test::Field& f : wayline_test::Fields(r.body)) {
    if (f.tag != 0x1A) continue;
    size_t i = 0;
    uint64 v;
    while (i < f.bytes.size() && wayline_test::ReadVarint(f.bytes, i, v)) out.push_back(uint32(v));
  }
  return out;
}

class MapDownloaderTest : public wayline_test::ProductHost {
 protected:
  // The area of the download: round the town's streets, away from tile
  // edges (map units).
  static constexpr int32 kWest = 1066000, kEast = 1071300, kSouth = 4927900, kNorth = 4931700;

  void SetUp() override {
    ProductHost::SetUp();
    for (const std::string& base : {phone, card}) {
      ASSERT_TRUE(FillProductRoot(base));
      // The world of the town: its country as the one land.
      wayline_test::WriteFile(base + "Data/Res/WWM.mmd", TownWorld());
    }
    ASSERT_EQ(0, StartProduct());
    m = Manager();
    ASSERT_NE(nullptr, m);
    engine = m->GetEngine();
    ASSERT_NE(nullptr, engine);
    server.reset(new OnlineServer());
    ASSERT_NE(0, server->Port());
    ASSERT_EQ(0, m->Produce(downloader));
    ASSERT_NE(nullptr, downloader);
    ASSERT_EQ(0, m->Produce(files));
  }
  void TearDown() override {
    if (m) {
      m->Release(downloader);
      m->Release(files);
      if (engine) engine->GetCommonSettings().SetAllowConnection(false);
    }
    ProductHost::TearDown();
    server.reset();
  }
  CSceneMgr& scene() { return *engine->GetSceneMgr(); }
  CMapDownloaderServiceImpl& impl() { return *static_cast<CMapDownloaderServiceImpl*>(downloader); }

  // The town's tile records by id (empty tiles are left for the service to
  // leave out).
  std::map<uint32, std::string> Records() const {
    std::map<uint32, std::string> out;
    for (const mapwriter::TownTile& t : town.tiles) {
      if (t.empty) continue;
      const mapwriter::Bytes& z = town.zoneFiles.at(t.zone);
      out[t.id] = std::string(z.begin() + t.fileOffset, z.begin() + t.fileOffset + t.size);
    }
    return out;
  }
  // The tile service's reply: the records of the asked tiles.
  std::string TilesReply(const std::string& more = "") const {
    std::string tiles;
    for (const auto& r : Records()) {
      if (!tiles.empty()) tiles += ", ";
      tiles += "\"" + std::to_string(r.first) + "\": \"" + wayline_test::Hex(r.second) + "\"";
    }
    return "{\"status\": 200, \"tiles\": {" + tiles + "}" + (more.empty() ? "" : ", " + more) + "}";
  }
  // The engine online against the loopback server, which serves the town
  // (map list, map file, tiles); the server then forgets the requests.
  void GoOnline(const std::string& tileReplies = "") {
    const std::string list = wayline_test::Record(1, server->Base());
    ASSERT_TRUE(server->Script("/services_list", "[" + OnlineServer::Reply(200, list) + "]"));
    const std::string maps = server->MapsList("[{\"id\": " + std::to_string(town.options.mapId) +
                                              ", \"version\": " + std::to_string(town.options.version) +
                                              ", \"kind\": 4, \"name\": \"Town\", \"countries\": [[" +
                                              std::to_string(unsigned(TownCountry())) + ", 0]]}]");
    ASSERT_TRUE(server->Script("/listmap_terra6", "[" + OnlineServer::Reply(200, maps) + "]"));
    const std::string mapFile(town.mapFile.begin(), town.mapFile.end());
    ASSERT_TRUE(server->Script("/initmap_terra6", "[" + OnlineServer::Reply(200, mapFile, "\"split\": 4096") + "]"));
    ASSERT_TRUE(server->Script("/tilemap_terra6", "[" + (tileReplies.empty() ? TilesReply() : tileReplies) + "]"));
    engine->GetCommonSettings().SetServicesDirectory(server->Base().c_str());
    engine->GetCommonSettings().SetAllowConnection(true);
    ASSERT_TRUE(TickUntil([&] { return engine->IsOffboardConnected(); }));
    ASSERT_EQ(1u, scene().GetOnlineDataMode());
    CInstalledMapsList* installed = scene().GetInstalledMaps();
    ASSERT_NE(nullptr, installed);
    ASSERT_NE(-1, installed->FindMapIndex(town.options.mapId));
    ASSERT_EQ(-1, installed->GetMaxFileNumber(town.options.mapId, true)) << "no map file on the device yet";
    server->Clear();
  }
  void AddTownArea(AreaList& areas) const {
    areas.Push(kNorth / 100000.0, kWest / 100000.0, kSouth / 100000.0, kEast / 100000.0);
  }
  // Every tile of the town's map meeting the area, at every level: tile
  // sides halve from the map's square at level 0.
  std::set<uint32> AreaTiles() const {
    std::set<uint32> out;
    for (uint32 level = 0; level <= town.base.levels; ++level) {
      const int32 side = mapwriter::Town::kSide >> level;
      for (uint32 c = 0; c < (1u << level); ++c)
        for (uint32 r = 0; r < (1u << level); ++r) {
          const int32 x0 = town.west + int32(c) * side, y0 = mapwriter::Town::kSouth + int32(r) * side;
          if (x0 < kEast && x0 + side > kWest && y0 < kNorth && y0 + side > kSouth) out.insert(TQ7MakeTileId(c, r, level));
        }
    }
    return out;
  }
  std::vector<std::string> FileNames() const {
    std::vector<std::string> out;
    for (int i = 0; i < files->Count(); ++i) out.push_back(Utf8(*files->GetAt(i)));
    return out;
  }
  std::string OnlineFolder() { return tq7PAString(scene().GetMapScene().GetOnlineDataFolder()).GetString(); }
  bool Done() {
    return TickUntil([&] { return listener.Count("NotifyComplete") == 1; });
  }

  mapwriter::Town town;
  tq7Api::CServicesManager* m = nullptr;
  CEngine* engine = nullptr;
  std::unique_ptr<OnlineServer> server;
  tq7Api::IMapDownloaderService* downloader = nullptr;
  tq7Api::IList<tq7Api::IString>* files = nullptr;
  ProgressRecorder listener;
};

// The town's area: the map initialised, every tile asked once in batches of
// at most 10, the files listed once each; a new engine started offline with
// the server gone reads every tile from the disk cache.
TEST_F(MapDownloaderTest, TheTownsAreaIsFetchedInBatchesAndReadOfflineLater) {
  GoOnline();
  AreaList areas;
  AddTownArea(areas);
  // The tiles in flight at each progress report: a batch of 10 is added
  // only when fewer than 6 are left in flight.
  struct InFlight : ProgressRecorder {
    void NotifyProgress(int32 value) override {
      ProgressRecorder::NotifyProgress(value);
      counts.push_back(service->GetTilesInFlight());
    }
    CMapDownloaderServiceImpl* service = nullptr;
    std::vector<uint32> counts;
  } inFlight;
  inFlight.service = &impl();
  ASSERT_EQ(0, downloader->DownloadMaps(&areas, &inFlight, files));
  ASSERT_TRUE(TickUntil([&] { return inFlight.Count("NotifyComplete") == 1; }));
  EXPECT_EQ(15u, *std::max_element(inFlight.counts.begin(), inFlight.counts.end()))
      << ::testing::PrintToString(inFlight.counts);
  const std::vector<std::string> lines = inFlight.Lines();
  const std::vector<int32> percent = inFlight.Percentages();
  ASSERT_GE(lines.size(), 3u) << ::testing::PrintToString(lines);
  EXPECT_EQ("NotifyStart 1", lines.front());
  EXPECT_EQ((std::vector<std::string>{"NotifyProgress 100", "NotifyComplete 0"}),
            std::vector<std::string>(lines.end() - 2, lines.end()));
  EXPECT_TRUE(std::is_sorted(percent.begin(), percent.end()));

  const std::set<uint32> want = AreaTiles();
  ASSERT_GT(want.size(), 20u) << "more than two batches";
  std::vector<ServerRequest> requests = server->Requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ("/initmap_terra6", requests[0].path);
  std::multiset<uint32> asked;
  size_t batches = 0;
  for (size_t i = 1; i < requests.size(); ++i) {
    ASSERT_EQ("/tilemap_terra6", requests[i].path);
    const std::vector<uint32> ids = Asked(requests[i]);
    EXPECT_LE(ids.size(), 10u);
    EXPECT_FALSE(ids.empty());
    asked.insert(ids.begin(), ids.end());
    ++batches;
  }
  EXPECT_EQ(std::multiset<uint32>(want.begin(), want.end()), asked) << "every tile of the area once";
  EXPECT_EQ((want.size() + 9) / 10, batches);
  EXPECT_EQ(batches, impl().GetSentCount()) << "the service's own counters";
  EXPECT_EQ(batches, impl().GetReceivedCount());
  EXPECT_GT(impl().GetReceivedKilobytes(), 0u);

  // The map file and the zone files, each once, all on the device.
  const std::string folder = OnlineFolder();
  const std::vector<std::string> names = FileNames();
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(folder + "7_100.map", names[0]);
  EXPECT_EQ(names.size(), std::set<std::string>(names.begin(), names.end()).size());
  for (size_t i = 1; i < names.size(); ++i) {
    EXPECT_EQ(0u, names[i].rfind(folder + "7_", 0)) << names[i];
    EXPECT_EQ(".dat1", names[i].substr(names[i].size() - 5)) << names[i];
  }
  for (const std::string& n : names) {
    struct stat st;
    EXPECT_EQ(0, stat(n.c_str(), &st)) << n;
  }
  // The clean-up 1 ms after the end gives the map back and leaves the
  // engine's listeners.
  ASSERT_TRUE(TickUntil([&] { return !impl().IsRunning(); }));

  // Offline in a new engine, the server gone: every tile is there.
  server.reset();
  m->Release(downloader);
  m->Release(files);
  downloader = nullptr;
  files = nullptr;
  m = nullptr;
  ASSERT_EQ(1, Release());
  ASSERT_EQ(0, StartProduct());
  m = Manager();
  ASSERT_NE(nullptr, m);
  engine = m->GetEngine();
  ASSERT_FALSE(engine->IsOffboardConnected());
  CQTMapMgr* map = scene().GetMultiMapMgr().CreateMap(town.options.mapId);
  ASSERT_NE(nullptr, map);
  const std::map<uint32, std::string> records = Records();
  size_t withData = 0;
  for (uint32 id : want) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(map->IsTileDataAvailable(id));
    CQTreeNode* node = map->GetNode(id, true, false);
    ASSERT_NE(nullptr, node);
    EXPECT_TRUE(node->IsHeaderRead());
    withData += records.count(id);
  }
  EXPECT_GT(withData, 4u) << "the town's own tiles among them";
  scene().GetMultiMapMgr().ReleaseMap(town.options.mapId);
  ASSERT_EQ(0, m->Produce(downloader));
}

// With every tile on the device the download ends at once, asks nothing and
// lists the same files once.
TEST_F(MapDownloaderTest, TilesOnTheDeviceEndTheDownloadAtOnce) {
  GoOnline();
  AreaList areas;
  AddTownArea(areas);
  ASSERT_EQ(0, downloader->DownloadMaps(&areas, &listener, files));
  ASSERT_TRUE(Done());
  ASSERT_TRUE(TickUntil([&] { return !impl().IsRunning(); }));
  const std::vector<std::string> first = FileNames();
  server->Clear();

  ProgressRecorder again;
  ASSERT_EQ(0, downloader->DownloadMaps(&areas, &again, files));
  EXPECT_EQ((std::vector<std::string>{"NotifyStart 1", "NotifyProgress 100", "NotifyComplete 0"}), again.Lines());
  EXPECT_EQ(first, FileNames()) << "nothing added twice";
  EXPECT_EQ(0, server->WaitRequests(1, 100));
}

// Start refusals: offline, outside online data, areas above the maximum
// (equality allowed); areas no map covers end at once.
TEST_F(MapDownloaderTest, StartsAreCheckedAndEmptyDownloadsEndAtOnce) {
  AreaList none;
  EXPECT_EQ(-25, downloader->DownloadMaps(&none, &listener, files)) << "offline";
  GoOnline();
  scene().LeaveOnlineData();
  EXPECT_EQ(-9, downloader->DownloadMaps(&none, &listener, files));
  scene().SwitchToOnlineData();
  EXPECT_TRUE(listener.Lines().empty()) << "refused starts tell nothing";

  ASSERT_EQ(0, downloader->DownloadMaps(&none, &listener, files));
  EXPECT_EQ((std::vector<std::string>{"NotifyStart 1", "NotifyComplete 0"}), listener.Lines());
  ASSERT_TRUE(TickUntil([&] { return !impl().IsRunning(); }));

  // Two equal areas far from the town (in no map).
  AreaList two;
  two.Push(1.0, 20.0, 0.0, 21.0);
  two.Push(1.0, 20.0, 0.0, 21.0);
  const int64 size = CMapDownloaderServiceImpl::AreaSize(recti(2000000, 100000, 2100000, 0));
  ASSERT_GT(size, 10000);
  EXPECT_EQ(20000, downloader->GetMaxArea());
  struct Case {
    int64 max;
    int result;
  } cases[] = {{2 * size - 1, -12}, {2 * size, 0}, {size, -12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.max);
    ProgressRecorder heard;
    downloader->SetMaxArea(int(c.max));
    EXPECT_EQ(int(c.max), downloader->GetMaxArea());
    EXPECT_EQ(c.result, downloader->DownloadMaps(&two, &heard, files));
    EXPECT_EQ(c.result == 0 ? 2u : 0u, heard.Lines().size());
    EXPECT_FALSE(c.result != 0 && impl().IsRunning()) << "a refused start is cleaned up at once";
    ASSERT_TRUE(TickUntil([&] { return !impl().IsRunning(); }));
  }
  EXPECT_EQ(0, files->Count());
}

// A cancel waits for the tiles in flight, asks no more and ends with -3.
// Tiles the service did not ask for (a map
// view's own) change no counter, and never drive "in flight" below zero.
TEST_F(MapDownloaderTest, CancelOfflineAndForeignTiles) {
  GoOnline(TilesReply("\"hold\": true"));
  AreaList areas;
  AddTownArea(areas);
  ASSERT_EQ(0, downloader->DownloadMaps(&areas, &listener, files));
  ASSERT_TRUE(TickUntil([&] { return server->WaitHeld(1, 5) == 1; }));
  ASSERT_TRUE(TickUntil([&] { return impl().GetTilesInFlight() == 10u; }));
  const uint32 total = impl().GetTotalTiles(), remaining = impl().GetRemainingTiles();
  EXPECT_EQ(total, remaining);
  const std::vector<uint32> first = Asked(server->Requests().back());
  ASSERT_EQ(10u, first.size());
  // A pending tile not asked for yet arrives through another transfer, then
  // a tile of no download: progress either way, in flight unchanged.
  uint32 foreign = 0;
  for (uint32 id : AreaTiles())
    if (std::find(first.begin(), first.end(), id) == first.end()) foreign = id;
  ASSERT_NE(0u, foreign);
  const size_t before = listener.Percentages().size();
  impl().OnTileLoaded(town.options.mapId, foreign, nullptr);
  EXPECT_EQ(remaining - 1, impl().GetRemainingTiles());
  EXPECT_EQ(10u, impl().GetTilesInFlight());
  impl().OnTileLoaded(town.options.mapId, 0x7FFFFFF0u, nullptr);
  impl().OnTileLoaded(99, first[0], nullptr);
  EXPECT_EQ(remaining - 1, impl().GetRemainingTiles());
  EXPECT_EQ(10u, impl().GetTilesInFlight());
  EXPECT_EQ(before + 3, listener.Percentages().size());

  downloader->CancelDownload();
  ASSERT_EQ(1, server->Release(true));
  ASSERT_TRUE(Done());
  EXPECT_EQ("NotifyComplete -3", listener.Lines().back());
  size_t batches = 0;
  for (const ServerRequest& r : server->Requests()) batches += r.path == "/tilemap_terra6";
  EXPECT_EQ(1u, batches) << "no batch after the cancel";
  ASSERT_TRUE(TickUntil([&] { return !impl().IsRunning(); }));
}

// Going offline while tiles are in flight ends the download with -25.
TEST_F(MapDownloaderTest, GoingOfflineEndsTheDownload) {
  GoOnline(TilesReply("\"hold\": true"));
  AreaList areas;
  AddTownArea(areas);
  ASSERT_EQ(0, downloader->DownloadMaps(&areas, &listener, files));
  ASSERT_TRUE(TickUntil([&] { return server->WaitHeld(1, 5) == 1; }));
  engine->GetCommonSettings().SetAllowConnection(false);
  EXPECT_EQ("NotifyComplete -25", listener.Lines().back());
  EXPECT_EQ(1u, listener.Count("NotifyComplete"));
  EXPECT_EQ(0u, impl().GetTilesInFlight());
  server->Release(true);
  ASSERT_TRUE(TickUntil([&] { return !impl().IsRunning(); }));
  EXPECT_EQ(1u, listener.Count("NotifyComplete"));
  EXPECT_EQ(-25, downloader->DownloadMaps(&areas, &listener, files));
}

// The service's counters: kilobytes rounded down.
TEST(MapDownloaderStatistics, KilobytesAreRoundedDown) {
  CMapDownloaderServiceImpl service;
  tq7Api::ITransferStatistics* s = service.GetTransferStatistics();
  ASSERT_EQ(static_cast<tq7Api::ITransferStatistics*>(&service), s);
  s->AddSentBytes(int32(1023));
  EXPECT_EQ(0u, s->GetSentKilobytes());
  s->AddSentBytes(int32(1));
  EXPECT_EQ(1u, s->GetSentKilobytes());
  static_cast<HTTPConnectionPool::ITransfer&>(service).AddReceivedBytes(2048u);
  s->CountSent();
  s->CountReceived();
  EXPECT_EQ(2u, s->GetReceivedKilobytes());
  EXPECT_EQ(1u, s->GetSentCount());
  EXPECT_EQ(1u, s->GetReceivedCount());
  // Without an engine nothing starts.
  AreaList none;
  EXPECT_EQ(-1, service.DownloadMaps(&none, nullptr, nullptr));
}

}  // namespace
}  // namespace apiimpl_test
