// The download of the tiles a traffic event's location needs: the town's
// map opened online with no tiles of its own, the tiles of the event's ends
// and their name tiles fetched from the loopback map service, the caller's
// listener told when they are there; a busy service retried, a failure
// reported, an abandoned download ended silently.
#include "Engine/ApiImpl/Values/TrafficEvent.h"
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Engine/Managers/InfoToolMgr.h"
#include "Engine/Managers/MapScene.h"
#include "Engine/MapOverlay/Traffic/TrafficDetailsDownloader.h"
#include "Engine/QTMap/QTMultiMapMgr.h"
#include "Engine/QTMap/QTreeNode.h"
#include "Engine/Utils/HTTPOffboard.h"
#include "MapWriter.h"
#include "Online/online_fixture.h"
#include "Platform/Internet/ProgressListener.h"
#include "support/recording_progress.h"

namespace {

using namespace online_test;

std::string U32(uint32 v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// What a progress listener heard, in order.
using Listener = wayline_test::RecordingProgress;

typedef std::vector<std::string> Calls;

class TrafficDetailsTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    GoOnline();
    town.WriteTo(root);
    for (auto& z : town.zoneFiles) ASSERT_EQ(0, unlink(ZonePath(z.first).c_str()));
    scene.reset(new CMapScene(tq7PWString(root.c_str()).GetString()));
    map = scene->GetMultiMapMgr().CreateMap(town.options.mapId);
    ASSERT_NE(nullptr, map);
    host.openMap = map;
    host.openMapId = town.options.mapId;
    context.maps = &scene->GetMultiMapMgr();
    context.offboard = offboard.get();
    context.statistics = &host.statistics;
    CTrafficDetailsDownloader::SetContext(&context);
    cell = std::make_shared<tq7Api::IProgressListener*>(&listener);
    // two detailed tiles of the town with roads
    for (auto& t : town.tiles)
      if (!t.empty && t.level == map->GetDepth()) detailed.push_back(&t);
    ASSERT_GE(detailed.size(), 2u);
  }
  void TearDown() override {
    // the pending steps hold the request (and the listener cell): run them out
    if (cell) *cell = nullptr;
    TickFor(600);
    CTrafficDetailsDownloader::SetContext(nullptr);
    offboard.reset();
    if (scene) scene->GetMultiMapMgr().ReleaseMap(town.options.mapId);
    scene.reset();
    OnlineTest::TearDown();
  }
  std::string ZonePath(uint32 zone) {
    return folder + std::to_string(town.options.mapId) + "_" + std::to_string(zone) + ".dat1";
  }
  const mapwriter::TownTile* Tile(uint32 id) {
    for (auto& t : town.tiles)
      if (t.id == id) return &t;
    return nullptr;
  }
  // The map service's reply holding the towns's records of ids.
  std::string Reply(const std::set<uint32>& ids) {
    std::string chunks;
    for (uint32 id : ids) {
      const mapwriter::TownTile* t = Tile(id);
      if (!t) continue;
      const mapwriter::Bytes& z = town.zoneFiles.at(t->zone);
      const uint32 size = t->empty ? 9 : t->size;
      const std::string record(z.begin() + t->fileOffset, z.begin() + t->fileOffset + size);
      if (!chunks.empty()) chunks += ", ";
      chunks += "[\"p\", \"" + wayline_test::Hex(U32(0) + record) + "\"]";
    }
    return "{\"status\": 200, \"chunks\": [" + chunks + "]}";
  }
  uint32 NameTile(uint32 id) {
    const uint32 n = map->GetStringLevelTileId(id);
    return n == kNoTile ? id : n;
  }
  // The tile ids a request of the map service asked for.
  static std::set<uint32> Asked(const wayline_test::ServerRequest& r) {
    std::set<uint32> out;
    for (const Field& f : Fields(r.body)) {
      if (f.tag != 0x1A) continue;
      uint32 v = 0, shift = 0;
      for (char c : f.bytes) {
        v |= uint32(uint8(c) & 0x7F) << shift;
        shift += 7;
        if (!(uint8(c) & 0x80)) {
          out.insert(v);
          v = shift = 0;
        }
      }
    }
    return out;
  }
  bool Present(const std::set<uint32>& ids) {
    for (uint32 id : ids)
      if (!map->IsTileDataAvailable(id)) return false;
    return true;
  }

  mapwriter::Town town;
  std::unique_ptr<CMapScene> scene;
  CQTMapMgr* map = nullptr;
  CTrafficDetailsDownloader::TContext context;
  Listener listener;
  CTrafficDetailsDownloader::TListenerCell cell;
  std::vector<const mapwriter::TownTile*> detailed;
};

// Downloads the tiles of an event from tile a to tile b and checks what went
// out, what arrived and what the listener heard.
#define EXPECT_DOWNLOAD_OF(a, b, count)                                                               \
  do {                                                                                                \
    const std::set<uint32> want = {a, b, NameTile(a), NameTile(b)};                                   \
    EXPECT_EQ(size_t(count), want.size());                                                           \
    ASSERT_TRUE(server->Script("/tilemap_terra6", "[" + Reply(want) + "]"));                          \
    EXPECT_EQ(0, CTrafficDetailsDownloader::StartDownload(town.options.mapId, a, b, cell));           \
    EXPECT_EQ(Calls({"start"}), listener.Calls());                                                    \
    ASSERT_TRUE(TickUntil([&] { return listener.Calls().size() == 2; }));                             \
    EXPECT_EQ(Calls({"start", "complete 0"}), listener.Calls());                                      \
    EXPECT_EQ(nullptr, *cell);                                                                        \
    EXPECT_TRUE(Present(want));                                                                       \
    std::vector<wayline_test::ServerRequest> r = server->Requests();                                  \
    ASSERT_EQ(1u, r.size());                                                                          \
    EXPECT_EQ("/tilemap_terra6", r[0].path);                                                          \
    EXPECT_EQ(want, Asked(r[0]));                                                                     \
  } while (0)

TEST_F(TrafficDetailsTest, TheTilesOfBothEndsAndTheirNameTilesArriveAndTheListenerHearsOfIt) {
  const uint32 a = detailed[0]->id, b = detailed[1]->id;
  ASSERT_NE(NameTile(a), a);
  EXPECT_DOWNLOAD_OF(a, b, (NameTile(a) == NameTile(b) ? 3 : 4));
}

TEST_F(TrafficDetailsTest, StartAndEndInOneTileAskTheTileAndItsNameTile) {
  const uint32 a = detailed[0]->id;
  EXPECT_DOWNLOAD_OF(a, a, 2);
}

TEST_F(TrafficDetailsTest, TilesAlreadyThereCompleteAtTheFirstCheck) {
  const uint32 a = detailed[0]->id, b = detailed[1]->id;
  const std::set<uint32> want = {a, b, NameTile(a), NameTile(b)};
  ASSERT_TRUE(server->Script("/tilemap_terra6", "[" + Reply(want) + "]"));
  ASSERT_EQ(0, CTrafficDetailsDownloader::StartDownload(town.options.mapId, a, b, cell));
  ASSERT_TRUE(TickUntil([&] { return listener.Calls().size() == 2; }));
  server->Clear();

  Listener second;
  *cell = &second;
  EXPECT_EQ(0, CTrafficDetailsDownloader::StartDownload(town.options.mapId, a, b, cell));
  EXPECT_EQ(Calls({"start"}), second.Calls());
  TickFor(450);
  EXPECT_EQ(Calls({"start"}), second.Calls());  // the check comes 500 ms later
  ASSERT_TRUE(TickUntil([&] { return second.Calls().size() == 2; }, 200));
  EXPECT_EQ(Calls({"start", "complete 0"}), second.Calls());
  EXPECT_TRUE(server->Requests().empty());
}

TEST_F(TrafficDetailsTest, ABusyServiceIsAskedAgainEvery500Ms) {
  const uint32 a = detailed[0]->id;
  const std::set<uint32> want = {a, NameTile(a)};
  // another tile download holds the service
  tq7std::vector<uint32> other, none;
  other.push_back(detailed[1]->id);
  ASSERT_TRUE(server->Script("/tilemap_terra6", "[{\"status\": 200, \"hold\": true, \"chunks\": []}, " +
                                                    Reply(want) + "]"));
  ASSERT_TRUE(offboard->DownloadTileIds(town.options.mapId, other, none, nullptr, Observer()));
  ASSERT_EQ(1, server->WaitHeld(1));
  EXPECT_EQ(0, CTrafficDetailsDownloader::StartDownload(town.options.mapId, a, a, cell));
  EXPECT_EQ(Calls({"start"}), listener.Calls());
  TickFor(1200);  // retried while busy, still waiting
  EXPECT_EQ(Calls({"start"}), listener.Calls());
  server->Release(true);
  ASSERT_TRUE(TickUntil([&] { return listener.Calls().size() == 2; }));
  EXPECT_EQ(Calls({"start", "complete 0"}), listener.Calls());
  EXPECT_TRUE(Present(want));
  std::vector<wayline_test::ServerRequest> r = server->Requests();
  ASSERT_EQ(2u, r.size());
  EXPECT_EQ(want, Asked(r[1]));
}

TEST_F(TrafficDetailsTest, AFailedDownloadIsReportedAndAnAbandonedOneEndsSilently) {
  const uint32 a = detailed[0]->id;
  // the service fails the transfer
  ASSERT_TRUE(server->Script("/tilemap_terra6", "[" + OnlineServer::Reply(500, "<html>down</html>") + "]"));
  ASSERT_EQ(0, CTrafficDetailsDownloader::StartDownload(town.options.mapId, a, a, cell));
  ASSERT_TRUE(TickUntil([&] { return listener.Calls().size() == 2; }));
  const Calls calls = listener.Calls();
  EXPECT_EQ("start", calls[0]);
  EXPECT_EQ(0u, calls[1].find("complete -"));
  EXPECT_NE("complete -10", calls[1]);
  EXPECT_EQ(nullptr, *cell);
  // the tiles are asked again by the next download
  Listener again;
  *cell = &again;
  server->Clear();
  ASSERT_TRUE(server->Script("/tilemap_terra6", "[" + Reply({a, NameTile(a)}) + "]"));
  ASSERT_EQ(0, CTrafficDetailsDownloader::StartDownload(town.options.mapId, a, a, cell));
  ASSERT_TRUE(TickUntil([&] { return again.Calls().size() == 2; }));
  EXPECT_EQ(Calls({"start", "complete 0"}), again.Calls());
  EXPECT_EQ(1u, server->Requests().size());
  EXPECT_TRUE(Present({a, NameTile(a)}));

  // the event let go of its listener while the tiles were coming
  Listener gone;
  *cell = &gone;
  const uint32 b = detailed[1]->id;
  ASSERT_TRUE(server->Script("/tilemap_terra6", "[{\"status\": 200, \"hold\": true, \"chunks\": []}]"));
  ASSERT_EQ(0, CTrafficDetailsDownloader::StartDownload(town.options.mapId, b, b, cell));
  ASSERT_EQ(1, server->WaitHeld(1));
  *cell = nullptr;
  server->Release(true);
  TickFor(1500);
  EXPECT_EQ(Calls({"start"}), gone.Calls());
}

TEST_F(TrafficDetailsTest, StartingRefusals) {
  const uint32 a = detailed[0]->id;
  EXPECT_EQ(-1, CTrafficDetailsDownloader::StartDownload(99, a, a, cell));
  // without a connection the download cannot run: said at once, not waited for
  offboard->Disconnect();
  EXPECT_EQ(-25, CTrafficDetailsDownloader::StartDownload(town.options.mapId, a, a, cell));
  TickFor(600);
  EXPECT_TRUE(listener.Calls().empty());
}

// The event's load of its ends' map data: one at a time, guarded by its
// listener cell.
TEST_F(TrafficDetailsTest, AnEventRunsOneDetailsDownloadAtATime) {
  CTrafficDetailsDownloader::InstallEventLocations();
  tq7ApiImpl::CTrafficEventImpl event;
  Listener mine;
  EXPECT_EQ(-15, event.LoadLocationData(&mine));  // no map id, tiles
  const uint32 a = detailed[0]->id, b = detailed[1]->id;
  const tq7ApiImpl::TCoordinates here(42.5, 1.5);
  event.SetStretch(town.options.mapId, here, {1, a}, here, {2, 0});
  EXPECT_EQ(-15, event.LoadLocationData(&mine));  // no end tile
  event.SetStretch(town.options.mapId, here, {1, a}, here, {2, b});
  EXPECT_EQ(-15, event.LoadLocationData(nullptr));  // nobody to tell
  ASSERT_TRUE(server->Script("/tilemap_terra6", "[" + Reply({a, b, NameTile(a), NameTile(b)}) + "]"));
  EXPECT_EQ(0, event.LoadLocationData(&mine));
  EXPECT_EQ(&mine, *event.GetListenerCell());
  Listener other;
  tq7ApiImpl::CTrafficEventImpl copy(event);
  EXPECT_EQ(-10, copy.LoadLocationData(&other)) << "a copy shares the running load";
  EXPECT_EQ(&mine, *event.GetListenerCell());
  ASSERT_TRUE(TickUntil([&] { return mine.Calls().size() == 2; }));
  EXPECT_EQ(Calls({"start", "complete 0"}), mine.Calls());
  EXPECT_TRUE(other.Calls().empty());
  // done: the cell is free again; a failing start clears it at once
  EXPECT_EQ(nullptr, *event.GetListenerCell());
  event.SetStretch(99, here, {1, a}, here, {2, b});
  EXPECT_EQ(-1, event.LoadLocationData(&other));
  EXPECT_EQ(nullptr, *event.GetListenerCell());
  // without map, the locations cannot be told
  tq7Api::ILandmark* where = nullptr;
  EXPECT_EQ(-1, event.GetStartLandmark(where));
  EXPECT_EQ(nullptr, where);
  event.SetStretch(0, here, {1, a}, here, {2, b});
  EXPECT_EQ(-15, event.GetEndLandmark(where));
}

// The public traffic event's values: the cleared state, the area round the
// stretch, a clone equal in every getter, refusals without map data.
TEST(TrafficEventValues, ClearedClonedAndRefusedWithoutMapData) {
  tq7ApiImpl::CTrafficEventImpl event;
  EXPECT_EQ(14000u, event.GetIcon().GetId());
  EXPECT_FALSE(event.GetPosition().IsValid());
  EXPECT_FALSE(event.GetStartPosition().IsValid());
  EXPECT_FALSE(event.GetEndPosition().IsValid());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(0, event.GetExtent()[i]);
  EXPECT_EQ(0, event.GetDescription().GetLength());
  EXPECT_EQ(0, event.GetDelay());
  EXPECT_FALSE(event.IsDelayUnknown());
  EXPECT_EQ(4, event.GetLevel());
  EXPECT_EQ(-1, event.GetExtra());
  EXPECT_EQ(-1, event.GetRouteValues()[0]);
  EXPECT_EQ(-1, event.GetRouteValues()[1]);
  EXPECT_EQ(0, event.GetRouteValues()[2]);
  ASSERT_NE(nullptr, event.GetListenerCell());
  EXPECT_EQ(nullptr, *event.GetListenerCell());

  // A blocked road as the traffic manager's route walk gives it: the delay
  // unknown.
  TRouteTrafficEvent walked;
  walked.delay = -1;
  event.SetRouteEvent(walked, 0);
  EXPECT_TRUE(event.IsDelayUnknown());

  // Widened by a tenth each way, cut to whole map units: 0.02173 wide gives
  // 217 units, 0.0109 high 109.
  tq7ApiImpl::TCoordinates start(42.5, 1.5), end(42.5109, 1.52173);
  event.SetStretch(7, start, {11, 21}, end, {12, 22});
  EXPECT_NEAR(1.5 - 0.00217, event.GetExtent()[0], 1e-9);
  EXPECT_NEAR(1.52173 + 0.00217, event.GetExtent()[1], 1e-9);
  EXPECT_NEAR(42.5109 + 0.00109, event.GetExtent()[2], 1e-9);
  EXPECT_NEAR(42.5 - 0.00109, event.GetExtent()[3], 1e-9);
  event.SetLength(800);
  event.SetDistanceToDestination(300);
  EXPECT_EQ(800, event.GetDistanceToDestination()) << "never less than the length";
  event.SetDistanceToDestination(5000);
  event.SetCategory(100);
  EXPECT_TRUE(event.IsCategory100());
  event.SetCode(1234);
  event.SetLevel(2);
  event.SetRouteValues(3, 4, 5);
  event.Icon().SetId(14007);
  event.SetPosition(tq7ApiImpl::TCoordinates(42.505, 1.51));
  event.SetDescription(u"Roadworks");

  tq7Api::ITrafficEvent* cloned = event.Clone();
  ASSERT_NE(nullptr, cloned);
  auto* copy = dynamic_cast<tq7ApiImpl::CTrafficEventImpl*>(cloned);
  ASSERT_NE(nullptr, copy);
  EXPECT_EQ(event.GetDelay(), copy->GetDelay());
  EXPECT_EQ(event.GetLength(), copy->GetLength());
  EXPECT_TRUE(event.GetPosition().IsEqual(copy->GetPosition()));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(event.GetExtent()[i], copy->GetExtent()[i]);
  EXPECT_EQ(0, event.GetDescription().Compare(copy->GetDescription()));
  EXPECT_EQ(0, event.GetDetailText().Compare(copy->GetDetailText()));
  EXPECT_EQ(event.GetCategory(), copy->GetCategory());
  EXPECT_EQ(event.GetLevel(), copy->GetLevel());
  EXPECT_EQ(14007u, copy->GetIcon().GetId());
  EXPECT_EQ(1234, copy->GetCode());
  EXPECT_EQ(5000, copy->GetDistanceToDestination());
  EXPECT_TRUE(event.GetStartPosition().IsEqual(copy->GetStartPosition()));
  EXPECT_TRUE(event.GetEndPosition().IsEqual(copy->GetEndPosition()));
  EXPECT_EQ(5, copy->GetRouteValues()[2]);
  EXPECT_EQ(7u, copy->GetMapId());
  EXPECT_EQ(event.GetListenerCell(), copy->GetListenerCell()) << "one shared load";

  // The common values alone leave the route's values.
  tq7ApiImpl::CTrafficEventImpl common;
  common.Assign(static_cast<const tq7Api::ITrafficEvent&>(event));
  EXPECT_EQ(1234, common.GetCode());
  EXPECT_EQ(0, common.GetDistanceToDestination());
  EXPECT_EQ(0u, common.GetMapId());
  EXPECT_NE(event.GetListenerCell(), common.GetListenerCell());

  // A cleared copy gives up the shared cell and keeps an unshared one.
  const auto shared = copy->GetListenerCell();
  copy->Clear();
  EXPECT_NE(shared, copy->GetListenerCell());
  const void* own = copy->GetListenerCell().get();
  copy->Clear();
  EXPECT_EQ(own, copy->GetListenerCell().get());
  cloned->Release();

  // Without a map id: -15, out untouched.
  tq7ApiImpl::CTrafficEventImpl bare;
  tq7Api::ILandmark* out = reinterpret_cast<tq7Api::ILandmark*>(&bare);
  EXPECT_EQ(-15, bare.GetStartLandmark(out));
  EXPECT_EQ(-15, bare.GetEndLandmark(out));
  EXPECT_EQ(reinterpret_cast<tq7Api::ILandmark*>(&bare), out);
  Listener listener;
  EXPECT_EQ(-15, bare.LoadLocationData(&listener));
  bare.CancelLoadLocationData();
  EXPECT_TRUE(listener.Calls().empty());
}

// The public event loads the map data of its ends through the details
// download; its clone shares the load, so cancelling the clone's ends the
// source's and the load reports nothing more; a later load completes.
TEST_F(TrafficDetailsTest, APublicEventLoadsItsEndsAndItsCloneSharesTheLoad) {
  const uint32 a = detailed[0]->id, b = detailed[1]->id;
  tq7ApiImpl::CTrafficEventImpl event;
  tq7ApiImpl::TCoordinates start(42.5, 1.5), end(42.51, 1.52);
  event.SetStretch(town.options.mapId, start, {0, a}, end, {0, b});
  // The map shows no traffic here: its ends cannot be told (-1, out
  // untouched).
  tq7Api::ILandmark* out = nullptr;
  EXPECT_EQ(-1, event.GetStartLandmark(out));
  EXPECT_EQ(nullptr, out);

  std::unique_ptr<tq7Api::ITrafficEvent> clone(event.Clone());
  auto* copy = static_cast<tq7ApiImpl::CTrafficEventImpl*>(clone.get());
  Listener first, second;
  // The first load waits for a busy service; its clone cancels it.
  ASSERT_TRUE(server->Script("/tilemap_terra6", "[{\"status\": 503}]"));
  ASSERT_EQ(0, event.LoadLocationData(&first));
  EXPECT_EQ(-10, copy->LoadLocationData(&second)) << "the shared load runs";
  EXPECT_EQ(&first, *event.GetListenerCell());
  copy->CancelLoadLocationData();
  EXPECT_EQ(Calls({"start", "complete -3"}), first.Calls());
  EXPECT_EQ(nullptr, *event.GetListenerCell());
  TickFor(1200);
  EXPECT_EQ(Calls({"start", "complete -3"}), first.Calls()) << "nothing more after the cancel";
  EXPECT_TRUE(second.Calls().empty());

  server->Clear();
  ASSERT_TRUE(server->Script("/tilemap_terra6", "[" + Reply({a, b, NameTile(a), NameTile(b)}) + "]"));
  ASSERT_EQ(0, copy->LoadLocationData(&second));
  ASSERT_TRUE(TickUntil([&] { return second.Calls().size() == 2; }));
  EXPECT_EQ(Calls({"start", "complete 0"}), second.Calls());
  EXPECT_EQ(nullptr, *event.GetListenerCell());
  EXPECT_TRUE(Present({a, b}));
  // Another map id: the map is not open.
  tq7ApiImpl::CTrafficEventImpl elsewhere;
  elsewhere.SetStretch(99, start, {0, a}, end, {0, b});
  EXPECT_EQ(-1, elsewhere.LoadLocationData(&second));
  EXPECT_EQ(nullptr, *elsewhere.GetListenerCell());
}

}  // namespace
