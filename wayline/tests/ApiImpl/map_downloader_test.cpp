// Map areas downloaded for use without the network, through the product
// start: the test town is served by the loopback map service (its map list,
// its map file and its tiles); the downloader initialises the map, fetches
// every tile of the area at every level in batches and lists the files that
// hold them, and a new engine started offline reads those tiles.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "Engine/JSR293/JSRClient.h"
#include "Engine/JSR293/JSRServer.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/QTMap/QTMultiMapMgr.h"
#include "Engine/QTMap/QTreeNode.h"
#include "Engine/Utils/HTTPOffboard.h"
#include "support/sized_gl_context.h"
#include "town_online_host.h"

namespace apiimpl_test {
namespace {

class MapDownloaderTest : public StartedTownHost {
 protected:
  // The clean-up 1 ms after an operation's end: the map given back and the
  // engine's listeners left, so that the next operation may start.
  void LetTheCleanUpRun() {
    timer.Tick();
    timer.Tick();
  }
};

// A map view over the town while its area is downloaded: the view looks at
// its data again when the tiles of an area it shows arrive, so its next
// frame tells it whether data are still missing; before they arrive its
// frames tell nothing.
TEST_F(MapDownloaderTest, AViewOverTheTownHearsItsDataArrive) {
  // The first batch of tiles is held until the view shows the town.
  GoOnline(TilesReply("\"hold\": true") + ", " + TilesReply());
  wayline_test::MapServiceRecorder heard;
  wayline_test::SizedGLContext context;
  CMapService* view = AttachedView(&context, &heard);
  ASSERT_NE(nullptr, view);

  AreaList areas;
  AddTownArea(areas);
  ASSERT_EQ(0, downloader->DownloadMaps(&areas, &listener, files));
  ASSERT_TRUE(TickUntil([&] { return server->WaitHeld(1, 5) == 1; })) << "the map initialised, its first tiles asked for";
  ASSERT_EQ(1, view->SetMap(town.options.mapId));
  const double lat = (kNorth + kSouth) / 2 / 100000.0, lon = (kWest + kEast) / 2 / 100000.0;
  view->SetCenterEx(tq7ApiImpl::TCoordinates(lat, lon, 2500), nullptr, nullptr, -1, vec2i(240, 400), 0, nullptr);
  view->ForceRedraw();
  EXPECT_EQ(0u, heard.Count("OnMapDataStatus")) << "nothing arrived yet";

  server->Release(true);
  ASSERT_TRUE(Done());
  view->ForceRedraw();
  EXPECT_GE(heard.Count("OnMapDataStatus"), 1u) << ::testing::PrintToString(heard.Lines());
  view->Release();
}

// A map view asked for the town while the map service only lists it: the
// view waits for it, the engine fetches the map's file, and the view shows
// the town once the file is on the device. A map the service does not list
// is waited for too but asks the server for nothing.
TEST_F(MapDownloaderTest, AViewWaitsForAListedMapUntilItsFileArrives) {
  GoOnline();
  wayline_test::SizedGLContext context;
  CMapService* view = AttachedView(&context);
  ASSERT_NE(nullptr, view);
  const uint32 id = town.options.mapId;
  EXPECT_FALSE(scene().IsMapInstalled(id));

  EXPECT_EQ(1, view->SetMap(987));
  EXPECT_EQ(987u, view->GetPendingMapId());
  EXPECT_EQ(0, server->WaitRequests(1, 100)) << "an unlisted map has no file to fetch";

  ASSERT_EQ(1, view->SetMap(id));
  EXPECT_EQ(0u, view->GetMapId()) << "not shown before its file is there";
  EXPECT_EQ(id, view->GetPendingMapId());
  ASSERT_TRUE(TickUntil([&] { return view->GetMapId() == id; }));
  EXPECT_EQ(0u, view->GetPendingMapId());
  EXPECT_TRUE(scene().IsMapInstalled(id));
  EXPECT_NE(-1, scene().GetInstalledMaps()->GetMaxFileNumber(id, true));
  std::vector<ServerRequest> r = server->Requests();
  ASSERT_FALSE(r.empty());
  EXPECT_EQ("/initmap_terra6", r[0].path);
  EXPECT_EQ(id, scene().GetCurrentMap()->GetMapId()) << "the current view loads it into the scene";
  view->Release();
}

// The town's area: the map initialised, every tile asked once in batches of
// at most 10, the files listed once each; a new engine started offline with
// the server gone reads every tile from the disk cache.
TEST_F(MapDownloaderTest, TheTownsAreaIsFetchedInBatchesAndReadOfflineLater) {
  GoOnline();
  AreaList areas;
  AddTownArea(areas);
  ASSERT_EQ(0, downloader->DownloadMaps(&areas, &listener, files));
  ASSERT_TRUE(Done());
  const std::vector<std::string> lines = listener.Lines();
  const std::vector<int32> percent = listener.Percentages();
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
  LetTheCleanUpRun();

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
  LetTheCleanUpRun();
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
  EXPECT_EQ(-10, downloader->DownloadMaps(&none, &listener, files)) << "one operation at a time";
  LetTheCleanUpRun();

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
    if (c.result != 0) {
      EXPECT_EQ(c.result, downloader->DownloadMaps(&two, &heard, files)) << "a refused start is cleaned up at once";
    }
    LetTheCleanUpRun();
  }
  EXPECT_EQ(0, files->Count());
}

// A cancel waits for the tiles in flight, asks no more and ends with -3.
// A pending tile that arrives through another transfer (a map view's own)
// counts as progress but not as one of those in flight; tiles of no
// download change nothing.
TEST_F(MapDownloaderTest, CancelOfflineAndForeignTiles) {
  GoOnline(TilesReply("\"hold\": true"));
  AreaList areas;
  AddTownArea(areas);
  ASSERT_EQ(0, downloader->DownloadMaps(&areas, &listener, files));
  ASSERT_TRUE(TickUntil([&] { return server->WaitHeld(1, 5) == 1; }));
  const double total = double(AreaTiles().size());
  const std::vector<uint32> first = Asked(server->Requests().back());
  ASSERT_EQ(10u, first.size());
  // A pending tile not asked for yet arrives through another transfer, then
  // a tile of no download: progress either way, in flight unchanged.
  uint32 foreign = 0;
  for (uint32 id : AreaTiles())
    if (std::find(first.begin(), first.end(), id) == first.end()) foreign = id;
  ASSERT_NE(0u, foreign);
  EXPECT_TRUE(listener.Percentages().empty());
  impl().OnTileLoaded(town.options.mapId, foreign, nullptr);
  impl().OnTileLoaded(town.options.mapId, 0x7FFFFFF0u, nullptr);
  impl().OnTileLoaded(99, first[0], nullptr);
  const int32 one = int32(100.0 - (total - 1) * 100.0 / total);
  EXPECT_EQ((std::vector<int32>{one, one, one}), listener.Percentages()) << "one tile of " << total;

  // After the cancel the ten asked tiles arrive: the first nine are
  // progress, the tenth ends the operation.
  downloader->CancelDownload();
  ASSERT_EQ(1, server->Release(true));
  ASSERT_TRUE(Done());
  std::vector<int32> expected = {one, one, one};
  for (int i = 2; i <= 10; ++i) expected.push_back(int32(100.0 - (total - i) * 100.0 / total));
  EXPECT_EQ(expected, listener.Percentages());
  EXPECT_EQ("NotifyComplete -3", listener.Lines().back());
  size_t batches = 0;
  for (const ServerRequest& r : server->Requests()) batches += r.path == "/tilemap_terra6";
  EXPECT_EQ(1u, batches) << "no batch after the cancel";
  LetTheCleanUpRun();
}

// Going offline while tiles are in flight ends the download with -25. The
// batch the server still holds ends with the operation: the service can go
// at once, and the late reply touches nothing of it.
TEST_F(MapDownloaderTest, GoingOfflineEndsTheDownload) {
  GoOnline(TilesReply("\"hold\": true"));
  AreaList areas;
  AddTownArea(areas);
  ASSERT_EQ(0, downloader->DownloadMaps(&areas, &listener, files));
  ASSERT_TRUE(TickUntil([&] { return server->WaitHeld(1, 5) == 1; }));
  engine->GetCommonSettings().SetAllowConnection(false);
  EXPECT_EQ("NotifyComplete -25", listener.Lines().back());
  EXPECT_EQ(1u, listener.Count("NotifyComplete"));
  LetTheCleanUpRun();
  EXPECT_EQ(1u, listener.Count("NotifyComplete"));
  EXPECT_EQ(-25, downloader->DownloadMaps(&areas, &listener, files));
  const std::vector<std::string> heard = listener.Lines();
  m->Release(downloader);
  downloader = nullptr;
  server->Release(true);
  for (int i = 0; i < 20; ++i) {
    timer.Tick();
    usleep(5000);
  }
  EXPECT_EQ(heard, listener.Lines()) << "the late reply tells nothing";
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
