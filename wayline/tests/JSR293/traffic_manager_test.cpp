// The traffic of the maps on the real engine: the Andorra map written from
// the extract, the engine's online connection pointed at the scripted
// loopback server ("<base>/tr"), traffic switched on through the multi-map
// manager. Each map's manager opens its tile store and texts database, the
// texts arrive from the server, tile records land in the store and survive
// the manager's end, and the routing engine reads the manager's roadblocks.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Engine/MapOverlay/OverlayQuadtreesManager.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/ApiImpl/Traffic.h"
#include "Engine/MapOverlay/Traffic/TrafficManager.h"
#include "Engine/MapRes/MapBaseValues.h"
#include "Engine/MapRes/MapFormat.h"
#include "Engine/Utils/HTTPOffboard.h"
#include "SearchSys/src/TMC/TrafficMapData.h"
#include "traffic_service_host.h"
#include "support/online_server.h"
#include "support/traffic_writer.h"

namespace jsr_test {
namespace {

using wayline_test::OnlineServer;

class TrafficMapTest : public TrafficServiceHost<AndorraHost> {
 protected:
  std::string OnlineFolder() {
    const tq7PWString& folder = scene().GetMapScene().GetOnlineDataFolder();
    std::string path;
    for (uint32 i = 0; i < folder.GetLength(); ++i) path += char(folder.GetString()[i]);
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
  }
  static bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
  }
  static std::string Narrow(const tq7PWString& w) {
    std::string s;
    for (uint32 i = 0; i < w.GetLength(); ++i) s += char(w.GetString()[i]);
    return s;
  }
};

TEST_F(TrafficMapTest, TrafficOnGivesTheMapAManagerWhoseTextsAndTilesComeFromTheServer) {
  Connect();
  TLanguageCode english;
  english.language = TLanguageCode::Letters("eng");
  ScriptEnglishTexts({{101, "Stationary traffic"}, {401, "Closed"}});
  scene().GetMultiMapMgr().SetTraffic(true);
  CTrafficManager* traffic = map->GetTrafficManager();
  ASSERT_NE(nullptr, traffic);
  EXPECT_EQ(kMapId, traffic->GetMapId());
  EXPECT_TRUE(traffic->IsActive());

  // The quadtree of the map's tiles among the scene's overlays.
  const auto& quadtrees = scene().GetMapOverlays()->GetQuadtrees();
  ASSERT_EQ(1u, quadtrees.size());
  EXPECT_TRUE(quadtrees[0] == traffic->GetQuadtree());
  EXPECT_EQ(map->GetDepth(), traffic->GetDefinition()->m_MaxLevel);
  EXPECT_EQ(int32(map->GetColumns()), traffic->GetDefinition()->m_TilesAcross);
  // Its answers to the quadtree and its own 100 ms timer.
  EXPECT_EQ(30000u, traffic->GetTimerInterval());
  EXPECT_EQ(5, traffic->GetHorizonType(false));
  EXPECT_EQ(6, traffic->GetHorizonType(true));
  EXPECT_EQ(103u, traffic->GetLabelStyle()[0]);
  EXPECT_EQ(0u, traffic->GetLabelStyle()[1]);
  EXPECT_TRUE(traffic->GetTimer().IsActive());
  EXPECT_EQ(100u, traffic->GetTimer().GetInterval());

  // The tile store of the map in the online folder, with its countries.
  const std::string store = OnlineFolder() + std::to_string(kMapId) + "_" +
                            std::to_string(traffic->GetMapFileNumber()) + ".olr";
  EXPECT_EQ(store, Narrow(traffic->GetTileStore().GetPath()));
  ASSERT_FALSE(traffic->GetCountries().empty());
  EXPECT_TRUE(traffic->GetTileStore().IsOpen());

  // The texts of the interface language were asked at once and arrive.
  ASSERT_TRUE(TickUntil([&] { return Exists(OnlineFolder() + "TrafficTranslations_eng.db"); }, 5000));
  ASSERT_TRUE(TickUntil([&] { return traffic->GetTranslations()->GetPendingLanguage().language == 0; }, 5000));
  traffic->RequestMissingData();  // opens the file now there
  EXPECT_STREQ("Stationary traffic", traffic->GetTranslation(101).GetString());
  EXPECT_STREQ("Closed", traffic->GetTranslation(401).GetString());
  EXPECT_STREQ("N/A", traffic->GetTranslation(9).GetString());
  std::vector<wayline_test::ServerRequest> requests = online->Requests();
  ASSERT_EQ(1u, requests.size());
  EXPECT_EQ("/tr/rawtraffic", requests[0].path);
  tq7PBinMem body;
  CTrafficDownloader::WriteTranslationRequest(body, english);
  EXPECT_EQ(wayline_test::Hex(traffic_test::Bytes(body)), wayline_test::Hex(requests[0].body));

  // A tiles reply, written in 3-byte pieces, lands record by record in the store.
  const recti& rect = *map->GetMapRect();
  const vec2i centre((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  const uint32 tileA = map->GetTileId(centre, map->GetDepth());
  const uint32 tileB = map->GetTileId(vec2i(rect.left + 1, rect.top + 1), map->GetDepth());
  ASSERT_NE(tileA, tileB);
  const uint32 lo = std::min(tileA, tileB), hi = std::max(tileA, tileB);
  const std::string events = "closure-events", flows = "slow-flows";
  online->Clear();
  ASSERT_TRUE(online->Script(
      "/tr/rawtraffic",
      "[" + OnlineServer::Reply(200,
                                traffic_test::TilesReply(300, {{lo, 0x0F, events + flows, uint32(events.size())},
                                                               {hi, 0x15, events}}),
                                "\"split\": 3") +
          "]"));
  CTrafficDownloader::TReqTilesLits tiles;
  tiles.push_back({lo, 0, 0});
  tiles.push_back({hi, 0, 0});
  size_t session = 0;
  ASSERT_TRUE(traffic->GetDownloader().RequestTiles(kMapId, traffic->GetMapFileNumber(), tiles, nullptr, nullptr,
                                                    false, nullptr, 0, traffic->GetListener(), &session));
  ASSERT_TRUE(TickUntil([&] { return traffic->GetDownloader().GetBusySessionCount() == 0; }, 5000));
  EXPECT_EQ(1, online->WaitRequests(1));
  auto read = [&](CTrafficTileStore& s, uint32 key, tq7PTime* expiry) {
    tq7PBinMem out;
    bool found = false;
    EXPECT_TRUE(s.ReadTileRecord(out, key, found, expiry));
    return found ? traffic_test::Bytes(out) : std::string("none");
  };
  tq7PTime expiry, now;
  const std::string recordA = read(traffic->GetTileStore(), lo, &expiry);
  now.SetNowLocal();
  EXPECT_NE(std::string::npos, recordA.find(events + flows));
  EXPECT_NEAR(double(now.GetValue() + 300000000ll), double(expiry.GetValue()), 10e6);
  EXPECT_NE(std::string::npos, read(traffic->GetTileStore(), hi, nullptr).find(events));

  // The records survive the manager: traffic off and on again.
  scene().GetMultiMapMgr().SetTraffic(false);
  EXPECT_EQ(nullptr, map->GetTrafficManager());
  EXPECT_EQ(0u, scene().GetMapOverlays()->GetQuadtrees().size());
  EXPECT_EQ(nullptr, CTrafficManager::GetSharedTranslations());  // freed with the last manager
  scene().GetMultiMapMgr().SetTraffic(true);
  traffic = map->GetTrafficManager();
  ASSERT_NE(nullptr, traffic);
  EXPECT_EQ(recordA, read(traffic->GetTileStore(), lo, nullptr));
  // The texts file is there: nothing is asked again.
  EXPECT_STREQ("Closed", traffic->GetTranslation(401).GetString());
  Ticks(20);
  EXPECT_EQ(1, online->WaitRequests(1, 100));
}

// The routing worker's questions reach the manager the route engine is bound
// to: a user roadblock in its routing data blocks the link, one direction.
TEST_F(TrafficMapTest, RouteCalculationReadsTheMapsManager) {
  Connect();
  scene().GetMultiMapMgr().SetTraffic(true);
  CTrafficManager* traffic = map->GetTrafficManager();
  ASSERT_NE(nullptr, traffic);
  EXPECT_FALSE(traffic->GetCountries().empty());
  EXPECT_TRUE(traffic->GetTileStore().IsOpen());
  ITrafficHelper* helper = traffic;
  IUserRoadblocks* roadblocks = traffic;
  // Keys: link id * 2 + 1 along the digitisation, * 2 against it.
  traffic->GetRoadblockMap().insert(TTrafficLinkKey{77, 40 * 2 + 1}, TTrafficLinkValue{1, 0});
  EXPECT_EQ(1, roadblocks->IsBlocked(40, 77, true));
  EXPECT_EQ(0, roadblocks->IsBlocked(40, 77, false));
  EXPECT_EQ(500000, roadblocks->GetBlockedCost(1));
  // Traffic speeds come from the store's records of the routing area: a
  // detailed tile outside every area has none, whatever the maps hold.
  const uint32 tile = map->GetTileId(vec2i(map->GetMapRect()->left + 1, map->GetMapRect()->top + 1), map->GetDepth());
  traffic->GetLinkTrafficMap().insert(TTrafficLinkKey{tile, 41 * 2}, TTrafficLinkValue{5, 20});
  EXPECT_EQ(-1, helper->GetSpeed(41, tile, false, 0, 1));
  // No routing-data request pending: no wait.
  EXPECT_EQ(0, helper->WaitForDownload(250));
  traffic->ClearRoutingData();
  EXPECT_EQ(0, roadblocks->IsBlocked(40, 77, true));
}

// Route calculation's traffic of a link comes from the store record that
// covers it in the routing area: the detailed tile's record inside range 0,
// the roadblock cell's record inside range 2, the upper-level cell's record
// inside range 1. A record is read once per routing use: one missing or
// expired (beyond the update interval) answers no traffic until the routing
// data is cleared.
TEST_F(TrafficMapTest, RouteCalculationReadsTheStoredRecordsOfItsRoutingArea) {
  ScriptEnglishTexts({{401, "Closed"}});
  scene().GetMultiMapMgr().SetTraffic(true);
  CTrafficManager* traffic = map->GetTrafficManager();
  ASSERT_NE(nullptr, traffic);
  CTrafficTileStore& store = traffic->GetTileStore();
  ASSERT_TRUE(store.IsOpen());
  const uint32 depth = map->GetDepth();
  const recti& rect = *map->GetMapRect();
  const uint32 tileA = map->GetTileId(vec2i((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2), depth);
  const uint32 tileB = map->GetTileId(vec2i(rect.left + 1, rect.top + 1), depth);
  const uint32 tileC =
      map->GetTileId(vec2i((rect.left + 3 * rect.right) / 4, (rect.top + 3 * rect.bottom) / 4), depth);
  CMapBaseValues* base = map->GetMapBaseVal();
  ASSERT_NE(nullptr, base);
  const uint32 upperLevel = std::min(uint32(base->GetUpperLevelDepth()), depth - 1);
  const uint32 tileU = map->GetTileId(vec2i(rect.left + 1, rect.top + 1), upperLevel);
  uint32 xA, yA, xB, yB, xC, yC, xU, yU, level;
  TQ7DecodeTileId(tileA, xA, yA, level);
  TQ7DecodeTileId(tileB, xB, yB, level);
  TQ7DecodeTileId(tileC, xC, yC, level);
  TQ7DecodeTileId(tileU, xU, yU, level);
  ASSERT_EQ(upperLevel, level);
  for (uint32 t : {tileA, tileB, tileC}) ASSERT_EQ(depth, TQ7TileLevel(t)) << t;
  ASSERT_TRUE(xA != xB || yA != yB);
  ASSERT_TRUE((xA != xC || yA != yC) && (xB != xC || yB != yC));
  const uint32 shift = depth > 6 ? depth - 6 : 0;
  const uint32 rbKey = MakeGridTileId9(xB >> shift, yB >> shift);
  const uint32 ufKey = MakeGridTileId(*base, xU, yU);

  tq7PTime fresh, stale;
  fresh.SetNowLocal();
  stale.SetValue(fresh.GetValue() - 600 * 1000000ll);
  fresh.SetValue(fresh.GetValue() + 300 * 1000000ll);
  auto put = [&](uint32 key, const std::string& data, const tq7PTime& expiry) {
    ASSERT_TRUE(store.ReceiveTileData(key, reinterpret_cast<const uint8*>(data.data()), uint32(data.size()), true,
                                      false, true, false, 0, &expiry, nullptr));
  };
  // A: a closure of link 40 along; B's roadblock cell: link 7 along; the
  // upper-level cell: link 3 along at 25; C: an expired slow event.
  put(tileA, traffic_test::EventsSection({{600, 0x00, 5, 401, 50, 0, {{40, false}}}}), fresh);
  put(rbKey, traffic_test::U32(0x99) + traffic_test::RBBody({{tileB, {{7, 1}}}}), fresh);
  put(ufKey, traffic_test::U32(0x98) + traffic_test::UFBody({{3, 25, -1}}), fresh);
  put(tileC, traffic_test::EventsSection({{601, 0x00, 1, 101, 50, 10, {{9, false}}}}), stale);

  traffic->SetRoutingAreaRanges(true, recti(int32(xA), int32(yA), int32(xA) + 1, int32(yA) + 1),
                                recti(int32(xU), int32(yU), int32(xU) + 1, int32(yU) + 1),
                                recti(int32(xB >> shift), int32(yB >> shift), int32(xB >> shift) + 1,
                                      int32(yB >> shift) + 1));
  const recti cOnly{int32(xC), int32(yC), int32(xC) + 1, int32(yC) + 1};
  traffic->SetRoutingAreaRanges(false, cOnly, recti(), recti());
  struct Case {
    uint32 link, tile;
    bool along, group1;
    int32 speed;
    uint32 event, code;
  };
  const Case cases[] = {
      {40, tileA, true, true, 0, 600, 401},    // the tile record
      {40, tileA, false, true, -1, 0, 0},      // the other direction
      {40, tileA, true, false, -1, 0, 0},      // outside group 0's area
      {3, tileU, true, true, 25, 0, 0},        // the upper-level record
      {7, tileB, true, true, 0, 0, 401},       // the roadblock record: event 0 {401, 5, 8}
      {7, tileB, false, true, -1, 0, 0},
      {9, tileC, true, false, -1, 0, 0},       // expired beyond the update interval
      {9, tileC, true, true, -1, 0, 0},        // outside group 1's area
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.link << " " << c.tile << " " << c.group1);
    uint32 event = 77, info = 0;
    EXPECT_EQ(c.speed, traffic->GetLinkTraffic(c.link, c.tile, c.along, event, 0xFFFFFFFFu, c.group1, &info));
    EXPECT_EQ(c.event, event);
    EXPECT_EQ(c.code, TrafficEventCode(info));
    if (c.code == 401) {
      EXPECT_EQ(5u, TrafficEventType(info));
      EXPECT_EQ(8u, TrafficEventClass(info));
    }
  }
  // C's fresh record is not read before the routing data is cleared.
  put(tileC, traffic_test::EventsSection({{601, 0x00, 1, 101, 50, 10, {{9, false}}}}), fresh);
  EXPECT_EQ(-1, traffic->GetTrafficSpeed(9, tileC, true, 0xFFFFFFFFu, false));
  traffic->ClearRoutingData();
  EXPECT_EQ(10, traffic->GetTrafficSpeed(9, tileC, true, 0xFFFFFFFFu, false));
  // An expired closure is stale beyond the age limit of the traffic
  // preferences: their update interval while the service is there, their
  // data validity otherwise.
  const bool online = traffic->GetDownloader().IsAvailable();
  tq7PTime expired = fresh;
  expired.SetValue(fresh.GetValue() - (300 + (online ? 600 : 200)) * 1000000ll);
  put(tileA, traffic_test::EventsSection({{600, 0x00, 5, 401, 50, 0, {{40, false}}}}), expired);
  if (online)
    Preferences().SetUpdateInterval(240);
  else
    Preferences().SetDataValidity(120);
  traffic->ClearRoutingData();
  EXPECT_EQ(-1, traffic->GetTrafficSpeed(40, tileA, true, 0xFFFFFFFFu, true));
  if (online)
    Preferences().SetUpdateInterval(3600);
  else
    Preferences().SetDataValidity(240);
  traffic->ClearRoutingData();
  EXPECT_EQ(0, traffic->GetTrafficSpeed(40, tileA, true, 0xFFFFFFFFu, true)) << "within a longer limit";
}

// A 404 of the traffic service turns the map's traffic off.
TEST_F(TrafficMapTest, AServiceThatIsNotThereMakesTheManagerInactive) {
  Connect();
  ASSERT_TRUE(online->Script("/tr/rawtraffic", "[" + OnlineServer::Reply(404, "no traffic here") + "]"));
  scene().GetMultiMapMgr().SetTraffic(true);
  CTrafficManager* traffic = map->GetTrafficManager();
  ASSERT_NE(nullptr, traffic);
  ASSERT_TRUE(TickUntil([&] { return !traffic->IsActive(); }, 5000));
  ASSERT_TRUE(TickUntil([&] { return traffic->GetTranslations()->GetPendingLanguage().language == 0; }, 5000));
  EXPECT_EQ(1, LogSince(0, "Error receiving traffic translations: -15"));
}


// The traffic downloads count into the traffic object's counters while
// there is one, and into none without it.
TEST_F(TrafficMapTest, TrafficDownloadsCountIntoTheTrafficObjectsCounters) {
  Connect();
  ScriptEnglishTexts({{401, "Closed"}});
  std::shared_ptr<TOffboardDataTransferStatistics> counters;
  {
    CTraffic object(&scene());
    counters = object.GetSharedTransferStatistics();
    ASSERT_NE(nullptr, counters);
    scene().GetMultiMapMgr().SetTraffic(true);
    CTrafficManager* traffic = map->GetTrafficManager();
    ASSERT_NE(nullptr, traffic);
    ASSERT_TRUE(TickUntil([&] { return counters->GetReceivedCount() == 1; }, 5000));
    EXPECT_EQ(1u, counters->GetSentCount());
    EXPECT_GT(counters->counters[0].load(), 0u);  // the request's bytes
    EXPECT_GT(counters->counters[2].load(), 0u);  // the reply's
    EXPECT_EQ(counters, traffic->GetDownloader().GetTransferStatistics());
    scene().GetMultiMapMgr().SetTraffic(false);
  }
  // no traffic object: a tiles request counts nowhere
  scene().GetMultiMapMgr().SetTraffic(true);
  CTrafficManager* traffic = map->GetTrafficManager();
  ASSERT_NE(nullptr, traffic);
  const recti& rect = *map->GetMapRect();
  const uint32 tile = map->GetTileId(vec2i((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2), map->GetDepth());
  online->Clear();
  ASSERT_TRUE(online->Script("/tr/rawtraffic",
                             "[" + OnlineServer::Reply(200, traffic_test::TilesReply(300, {{tile, 0x15, "events"}})) +
                                 "]"));
  CTrafficDownloader::TReqTilesLits tiles;
  tiles.push_back({tile, 0, 0});
  size_t session = 0;
  ASSERT_TRUE(traffic->GetDownloader().RequestTiles(kMapId, traffic->GetMapFileNumber(), tiles, nullptr, nullptr,
                                                    false, nullptr, 0, traffic->GetListener(), &session));
  ASSERT_TRUE(TickUntil([&] { return traffic->GetDownloader().GetBusySessionCount() == 0; }, 5000));
  EXPECT_EQ(1, online->WaitRequests(1));
  EXPECT_EQ(nullptr, traffic->GetDownloader().GetTransferStatistics());
  EXPECT_EQ(1u, counters->GetSentCount());
}

}  // namespace
}  // namespace jsr_test
