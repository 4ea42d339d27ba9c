// The traffic manager's requests on the real engine with the Andorra map
// and the scripted loopback server: the tiles the map shows go out once in
// one batch, the routing data around a point is asked in full with its
// squares and countries, the server's validity postpones the next routing
// refresh, and the routing areas and details addresses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <ctime>
#include <pthread.h>
#include <string>
#include <vector>

#include "Engine/MapOverlay/Traffic/TrafficManager.h"
#include "Engine/QTMap/QTreeNode.h"
#include "Engine/MapOverlay/Traffic/TrafficTile.h"
#include "Engine/MapRes/MapFormat.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "traffic_service_host.h"
#include "support/online_server.h"
#include "support/thread_pauses.h"
#include "support/traffic_writer.h"

namespace jsr_test {
namespace {

using wayline_test::OnlineServer;
using wayline_test::ServerRequest;

std::string Narrow(const tq7PWString& w) {
  std::string s;
  for (uint32 i = 0; i < w.GetLength(); ++i) s += char(w.GetString()[i]);
  return s;
}

class TrafficRequestsTest : public TrafficServiceHost<AndorraHost> {
 protected:
  // Traffic on with its texts arrived; the server's requests cleared.
  CTrafficManager* TrafficOn() {
    Connect();
    if (HasFatalFailure()) return nullptr;
    ScriptEnglishTexts({{401, "Closed"}});
    scene().GetMultiMapMgr().SetTraffic(true);
    CTrafficManager* traffic = map->GetTrafficManager();
    EXPECT_NE(nullptr, traffic);
    if (!traffic) return nullptr;
    EXPECT_TRUE(TickUntil([&] { return traffic->GetTranslations()->GetPendingLanguage().language == 0; }, 5000));
    online->Clear();
    return traffic;
  }
  // The detailed traffic tile under a point (map units) and its key.
  COverlayTrafficTile* TileAt(CTrafficManager* traffic, const vec2i& p, uint32& key) {
    const TQuadtreeDefinition& d = *traffic->GetDefinition();
    const int32 x = (p.x - d.m_OriginX) / d.m_TileWidth, y = (p.y - d.m_OriginY) / d.m_TileHeight;
    key = d.GetTileId(x, y, d.m_MaxLevel);
    COverlayQuadtreeTilePtr tile = traffic->GetTile(traffic->GetDefinition(), x, y, d.m_MaxLevel);
    held.push_back(tile);
    return tile ? AsTrafficTile(tile.get()) : nullptr;
  }

  static constexpr int32 kCentreX = 152180, kCentreY = 4250630;  // Andorra la Vella
  std::vector<COverlayQuadtreeTilePtr> held;
};

// Resetting the maps' tiles (or their tile states, when their data sources
// start again) forgets the tiles still to be asked for: the next batch asks
// for nothing the old view wanted. A change of the map
// language resets them; the same language again keeps them.
TEST_F(TrafficRequestsTest, ResetTilesForgetTheMissingOnes) {
  CTrafficManager* traffic = TrafficOn();
  ASSERT_NE(nullptr, traffic);
  // The centre's tile read while its data is missing.
  auto missCentreTile = [&]() {
    uint32 key = 0;
    COverlayTrafficTile* a = TileAt(traffic, vec2i(kCentreX, kCentreY), key);
    ASSERT_NE(nullptr, a);
    TOverlayItemList items;
    TOverlayIconList icons;
    EXPECT_FALSE(traffic->LoadTileData(items, icons, a));
    ASSERT_EQ(1u, traffic->GetMissingTiles().size());
  };
  struct Case {
    const char* what;
    std::function<void()> reset;
    bool forgets;
  } cases[] = {
      {"maps' tiles reset", [&] { scene().GetMultiMapMgr().ResetTiles(); }, true},
      {"maps' tile states reset with their data sources",
       [&] { ASSERT_TRUE(scene().GetMultiMapMgr().ReconnectDataSources()); }, true},
      {"native names chosen", [&] { engine->GetCommonSettings().SetNativeMapLanguage(true); }, true},
      {"native names again", [&] { engine->GetCommonSettings().SetNativeMapLanguage(true); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(missCentreTile());
    c.reset();
    EXPECT_EQ(c.forgets, traffic->GetMissingTiles().empty());
  }
  engine->GetCommonSettings().SetNativeMapLanguage(false);
  ASSERT_TRUE(traffic->GetMissingTiles().empty());
  traffic->RequestMissingData();
  Ticks(30);
  EXPECT_TRUE(TrafficRequests().empty());
}

TEST_F(TrafficRequestsTest, TheMapsMissingTilesGoOutOnceInOneBatchWithoutCountries) {
  CTrafficManager* traffic = TrafficOn();
  ASSERT_NE(nullptr, traffic);
  uint32 keyA = 0, keyB = 0;
  COverlayTrafficTile* a = TileAt(traffic, vec2i(kCentreX, kCentreY), keyA);
  COverlayTrafficTile* b = TileAt(traffic, vec2i(kCentreX + traffic->GetDefinition()->m_TileWidth, kCentreY), keyB);
  ASSERT_NE(nullptr, a);
  ASSERT_NE(nullptr, b);
  ASSERT_NE(keyA, keyB);
  ASSERT_NE(nullptr, map->LookupTile(keyA));
  ASSERT_NE(nullptr, map->LookupTile(keyB));

  // The first reply fails: the keys it did not deliver are released.
  ASSERT_TRUE(online->Script("/tr/rawtraffic", "[" + OnlineServer::Reply(500) + "]"));

  // Without records both tiles stay unloaded and are listed as missing.
  TOverlayItemList items;
  TOverlayIconList icons;
  EXPECT_FALSE(traffic->LoadTileData(items, icons, a));
  EXPECT_FALSE(traffic->LoadTileData(items, icons, b));
  ASSERT_EQ(2u, traffic->GetMissingTiles().size());
  // One batch, then nothing more while the reply is awaited, however often
  // the tiles are read.
  traffic->RequestMissingData();
  EXPECT_FALSE(traffic->LoadTileData(items, icons, a));
  traffic->RequestMissingData();
  ASSERT_TRUE(TickUntil([&] { return traffic->GetDownloader().GetBusySessionCount() == 0; }, 5000));
  std::vector<ServerRequest> sent = TrafficRequests();
  ASSERT_EQ(1u, sent.size());
  TilesRequest request;
  ASSERT_TRUE(ParseTilesRequest(sent[0].body, request));
  EXPECT_EQ(0x11, request.flags);  // tiles, no ranges, no countries (detailed tiles only)
  EXPECT_EQ(kMapId, request.mapId);
  EXPECT_EQ(traffic->GetMapFileNumber(), request.fileNumber);
  EXPECT_EQ(2u, request.count);
  EXPECT_EQ(std::min(keyA, keyB), request.firstKey);
  // The timer applies the failure: the keys leave the set.
  Ticks(30);
  EXPECT_TRUE(traffic->GetMissingTiles().empty());

  // The next reading asks for both again; this reply has A's record.
  online->Clear();
  // (a point event: its icon needs no road of the map, only the map tile
  // read, which the culling of the map does)
  const std::string payload = traffic_test::EventsSection({{600, 0x10, 5, 401, 0, 0, {}}});
  CQTreeNode* node = map->GetNode(keyA, true, false);
  ASSERT_NE(nullptr, node);
  ASSERT_TRUE(node->LoadResources_Offbrd(map));
  ASSERT_TRUE(online->Script(
      "/tr/rawtraffic",
      "[" + OnlineServer::Reply(200, traffic_test::TilesReply(300, {{keyA, 0x05, payload}})) + "]"));
  EXPECT_FALSE(traffic->LoadTileData(items, icons, a));
  EXPECT_FALSE(traffic->LoadTileData(items, icons, b));
  traffic->RequestMissingData();
  ASSERT_TRUE(TickUntil([&] { return traffic->GetDownloader().GetBusySessionCount() == 0; }, 5000));
  sent = TrafficRequests();
  ASSERT_EQ(1u, sent.size());
  ASSERT_TRUE(ParseTilesRequest(sent[0].body, request));
  EXPECT_EQ(2u, request.count);
  Ticks(30);
  EXPECT_TRUE(traffic->GetMissingTiles().empty());
  // A is shown with its record's expiry and events value.
  EXPECT_TRUE(traffic->LoadTileData(items, icons, a));
  ASSERT_EQ(1u, icons.size());
  EXPECT_EQ(0u, items.size());
  EXPECT_EQ(0x51u, a->m_EventsValue);
  EXPECT_EQ(0u, a->m_FlowsValue);
  EXPECT_NE(0, a->m_ExpirationTime.GetValue());
}

TEST_F(TrafficRequestsTest, AFullRoutingDownloadAsksTheSquaresAroundThePointWithTheCountries) {
  CTrafficManager* traffic = TrafficOn();
  ASSERT_NE(nullptr, traffic);
  ASSERT_TRUE(online->Script("/tr/rawtraffic",
                             "[" + OnlineServer::Reply(200, traffic_test::TilesReply(300, {})) + "]"));
  const vec2i point(kCentreX, kCentreY);
  ASSERT_TRUE(traffic->DownloadRoutingData(point, true));
  EXPECT_NE(0u, traffic->GetPendingRoutingRequest());
  EXPECT_NE(0, traffic->GetLastFullRoutingDownload().GetValue());
  // Route calculation waits for it.
  EXPECT_EQ(0, traffic->WaitForDownload(5000));
  std::vector<ServerRequest> sent = TrafficRequests();
  ASSERT_EQ(1u, sent.size());
  TilesRequest request;
  ASSERT_TRUE(ParseTilesRequest(sent[0].body, request));
  EXPECT_EQ(0x01 | 0x08 | 0x10 | 0x20 | 0x40, request.flags);
  EXPECT_EQ(0u, request.count);  // the store holds nothing: the server sends the areas whole
  recti range, square;
  traffic->GetRoutingArea(range, point, false, &square);
  EXPECT_EQ(range.left, request.range.left);
  EXPECT_EQ(range.top, request.range.top);
  EXPECT_EQ(range.right, request.range.right);
  EXPECT_EQ(range.bottom, request.range.bottom);
  EXPECT_LT(range.left, range.right);
  // 40 km around the point: about 72000 map units north-south each way.
  EXPECT_NEAR(double(square.bottom - square.top), 2 * 40000 * 100000.0 / 111132.944, 2.0);
  // Then the countries (count, bytes) and the wide square's range.
  const tq7std::vector<uint8>& countries = traffic->GetCountries();
  ASSERT_FALSE(countries.empty());
  ASSERT_EQ(1 + countries.size() + 16, request.rest.size());
  EXPECT_EQ(countries.size(), size_t(uint8(request.rest[0])));
  EXPECT_EQ(countries[0], uint8(request.rest[1]));
  recti wide;
  traffic->GetRoutingArea(wide, point, true, nullptr);
  EXPECT_EQ(wide.left, int32(Le32(request.rest, 1 + countries.size())));
  EXPECT_EQ(wide.bottom, int32(Le32(request.rest, 1 + countries.size() + 12)));
  // The reply arrived: the timer has the navigation service check the
  // traffic of all routes over the routing data, which it clears after.
  traffic->GetLinkTrafficMap().insert(TTrafficLinkKey{7, 9}, TTrafficLinkValue{1, 40});
  ASSERT_TRUE(TickUntil([&] { return traffic->GetLinkTrafficMap().empty(); }, 5000));
}

// The pauses of the thread waiting for routing data, counted; at the
// pause endAt the held routing reply is let go and taken. Other threads
// pause as always.
pthread_t g_waiter;
int g_pauses = 0, g_endAt = 0;
std::function<void()> g_letReplyGo;
void CountingPause(uint32 ms) {
  if (!pthread_equal(pthread_self(), g_waiter)) {
    timespec t{time_t(ms / 1000), long(ms % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0) {
    }
    return;
  }
  EXPECT_EQ(100u, ms);
  if (++g_pauses == g_endAt && g_letReplyGo) g_letReplyGo();
}

// Route calculation waiting for the routing data of a full download sleeps
// 100 ms at a time without the manager's lock, ends once the reply is taken
// and times out after the steps; with no request asked it returns at once.
TEST_F(TrafficRequestsTest, WaitingForRoutingDataSleepsInStepsOf100MsUntilTheReplyIsTaken) {
  CTrafficManager* traffic = TrafficOn();
  ASSERT_NE(nullptr, traffic);
  struct Case {
    int32 timeout;
    int endAt;  // the pause after which the reply comes (0: never; -1: nothing asked)
    int32 result;
    int pauses;
  };
  const Case cases[] = {
      {250, -1, 0, 0}, {250, 0, -29, 3}, {100, 1, -29, 1}, {250, 1, 0, 1}, {250, 2, 0, 2}, {0, 0, -29, 0},
  };
  const std::string held = OnlineServer::Reply(200, traffic_test::TilesReply(300, {}), "\"hold\": true");
  auto taken = [&] {
    return wayline_test::TickWhileWaiting([&] { return traffic->GetPendingRoutingRequest() == 0; },
                                          [&] { Tick(0); }, 20000);
  };
  g_waiter = pthread_self();
  g_letReplyGo = [&] {
    EXPECT_EQ(1, online->Release());
    taken();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.timeout << " " << c.endAt);
    if (c.endAt >= 0) {
      online->Clear();
      ASSERT_TRUE(online->Script("/tr/rawtraffic", "[" + held + "]"));
      ASSERT_TRUE(traffic->DownloadRoutingData(vec2i(kCentreX, kCentreY), true));
      ASSERT_EQ(1, online->WaitHeld(1));
      ASSERT_NE(0u, traffic->GetPendingRoutingRequest());
    } else {
      ASSERT_EQ(0u, traffic->GetPendingRoutingRequest());
    }
    g_pauses = 0;
    g_endAt = c.endAt;
    wayline_test::ReplaceThreadPauses(&CountingPause);
    const int32 result = traffic->WaitForRoutingData(c.timeout);
    wayline_test::ReplaceThreadPauses(nullptr);
    EXPECT_EQ(c.result, result);
    EXPECT_EQ(c.pauses, g_pauses);
    // A reply still held goes before the next case.
    if (traffic->GetPendingRoutingRequest() != 0) {
      online->Release(true);
      ASSERT_TRUE(taken());
    }
  }
  g_letReplyGo = nullptr;
}

// A shown tile past its expiry is asked for again with the values it holds
// while the service is there; offline it is shown on until the expiry
// tolerance (240 s) has passed, then read again.
TEST_F(TrafficRequestsTest, ExpiredShownTilesAreRefreshedOnlineAndDroppedOfflineAfterTheTolerance) {
  CTrafficManager* traffic = TrafficOn();
  ASSERT_NE(nullptr, traffic);
  uint32 key = 0;
  COverlayTrafficTile* tile = TileAt(traffic, vec2i(kCentreX, kCentreY), key);
  ASSERT_NE(nullptr, tile);
  tq7PTime now;
  now.SetNowLocal();
  auto show = [&](int64 agoSeconds) {
    tile->m_Loaded = 1;
    tile->m_EventsValue = 5;
    tile->m_FlowsValue = 6;
    tile->m_ExpirationTime.SetValue(now.GetValue() - agoSeconds * 1000000);
  };
  // online: an expired tile goes into the missing set with its values
  show(10);
  traffic->UpdateTile(held.back());
  CTrafficManager::TMissingTiles missing = traffic->GetMissingTiles();
  ASSERT_EQ(1u, missing.size());
  EXPECT_EQ(key, missing.begin()->first);
  EXPECT_EQ(5u, missing.begin()->second.events);
  EXPECT_EQ(6u, missing.begin()->second.flows);
  EXPECT_EQ(1, tile->m_Loaded);
  // offline
  engine->GetOffboard()->Disconnect();
  ASSERT_TRUE(TickUntil([&] { return !engine->IsOffboardConnected(); }, 5000));
  show(200);
  traffic->UpdateTile(held.back());
  EXPECT_EQ(1, tile->m_Loaded);
  show(300);
  traffic->UpdateTile(held.back());
  EXPECT_EQ(0, tile->m_Loaded);
}

// The validity of the routing reply postpones the next routing refresh by
// 5 to 55 s more than it, unless it is 60 s or more, or not below the
// update interval.
TEST_F(TrafficRequestsTest, TheServersValidityPostponesTheNextRoutingRefresh) {
  CTrafficManager* traffic = TrafficOn();
  ASSERT_NE(nullptr, traffic);
  srand48(7);
  struct Case {
    uint16 validity;
    uint32 interval;
    bool postponed;
  } cases[] = {{30, 240, true}, {59, 240, true}, {60, 240, false}, {45, 3600, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.validity) + " s, interval " + std::to_string(c.interval));
    online->Clear();
    Preferences().SetUpdateInterval(int(c.interval));
    ASSERT_EQ(c.interval, traffic->GetUpdateInterval());
    ASSERT_TRUE(online->Script(
        "/tr/rawtraffic", "[" + OnlineServer::Reply(200, traffic_test::TilesReply(c.validity, {})) + "]"));
    ASSERT_TRUE(traffic->DownloadRoutingData(vec2i(kCentreX, kCentreY), true));
    tq7PTime asked;
    asked.SetNowUTC();
    ASSERT_TRUE(TickUntil([&] { return traffic->GetPendingRoutingRequest() == 0; }, 5000));
    Ticks(4);
    tq7PTime answered;
    answered.SetNowUTC();
    // The reply is taken somewhere between the request and now (seconds on
    // a loaded machine): the bounds hold from either end.
    const int64 waited = (answered.GetValue() - asked.GetValue()) / 1000000;
    const int64 ahead = (traffic->GetLastRoutingCheck().GetValue() - asked.GetValue()) / 1000000;
    if (c.postponed) {
      EXPECT_GE(ahead, int64(c.validity) + 5 - 1);
      EXPECT_LE(ahead, waited + int64(c.validity) + 55 + 1);
      EXPECT_EQ(traffic->GetLastRoutingCheck().GetValue(), traffic->GetLastFullRoutingDownload().GetValue());
    } else {
      EXPECT_LE(ahead, waited + 1);
    }
  }
}

// A failed routing reply is asked again 5 s later: both routing times are
// reset, so the next refresh check downloads.
TEST_F(TrafficRequestsTest, AFailedRoutingReplyIsRetriedAfterFiveSeconds) {
  CTrafficManager* traffic = TrafficOn();
  ASSERT_NE(nullptr, traffic);
  ASSERT_TRUE(online->Script("/tr/rawtraffic", "[" + OnlineServer::Reply(500) + "]"));
  ASSERT_TRUE(traffic->DownloadRoutingData(vec2i(kCentreX, kCentreY), true));
  // The clock stands while the reply comes, however slow the machine, so
  // the five seconds are counted from the failure.
  ASSERT_TRUE(wayline_test::TickWhileWaiting([&] { return traffic->GetPendingRoutingRequest() == 0; }, [&] { Tick(0); }, 20000));
  EXPECT_NE(0, traffic->GetLastFullRoutingDownload().GetValue());
  Tick(4900);
  EXPECT_NE(0, traffic->GetLastFullRoutingDownload().GetValue());
  Tick(200);
  Ticks(2);
  EXPECT_EQ(0, traffic->GetLastFullRoutingDownload().GetValue());
}

TEST_F(TrafficRequestsTest, RoutingAreasAndDetailsAddresses) {
  setenv("TZ", "UTC-2", 1);  // two hours ahead of UTC
  tzset();
  CTrafficManager* traffic = TrafficOn();
  ASSERT_NE(nullptr, traffic);
  // The manager reads the radius of the traffic preferences (clamped
  // there); without the feature it is 40 km.
  EXPECT_EQ(40000, traffic->GetRoutingRadius());
  Preferences().SetDownloadRadius(1000);
  EXPECT_EQ(5000, traffic->GetRoutingRadius());
  Preferences().SetDownloadRadius(400000);
  EXPECT_EQ(300000, traffic->GetRoutingRadius());
  Preferences().SetDownloadRadius(5000);

  // Group 0 around the centre: its tile is in both areas; a tile 15 km east
  // only in the wide one.
  traffic->SetRoutingArea(kCentreX, kCentreY, false);
  const CTrafficManager::TRoutingArea area = traffic->GetRoutingAreaRanges(false);
  recti range;
  traffic->GetRoutingArea(range, vec2i(kCentreX, kCentreY), false, nullptr);
  EXPECT_EQ(range.left, area.range[0].left);
  EXPECT_EQ(range.bottom, area.range[0].bottom);
  const uint32 depth = traffic->GetDefinition()->m_MaxLevel;
  recti wide;
  traffic->GetRoutingArea(wide, vec2i(kCentreX, kCentreY), true, nullptr);
  EXPECT_EQ(wide.left >> (depth - 6), area.range[2].left);
  EXPECT_EQ(((wide.right - 1) >> (depth - 6)) + 1, area.range[2].right);
  uint32 centre = 0, east = 0;
  ASSERT_NE(nullptr, TileAt(traffic, vec2i(kCentreX, kCentreY), centre));
  ASSERT_NE(nullptr, TileAt(traffic, vec2i(kCentreX + 20000, kCentreY), east));
  EXPECT_TRUE(traffic->IsTileInRoutingArea(centre, true, false));
  EXPECT_TRUE(traffic->IsTileInRoutingArea(centre, false, false));
  EXPECT_FALSE(traffic->IsTileInRoutingArea(east, true, false));
  EXPECT_TRUE(traffic->IsTileInRoutingArea(east, false, false));
  // Group 1 is apart.
  EXPECT_FALSE(traffic->IsTileInRoutingArea(centre, true, true));

  // The details addresses lie on the service's "/prevtraffic" address,
  // which a request makes known.
  ASSERT_TRUE(online->Script("/tr/rawtraffic", "[" + OnlineServer::Reply(200, traffic_test::TilesReply(300, {})) + "]"));
  ASSERT_TRUE(DownloadTiles(traffic, {centre}));
  const std::string prev = traffic->GetDownloader().GetPrevTrafficUrl();
  ASSERT_NE(std::string::npos, prev.find("/prevtraffic"));
  // The language is the scene's interface language, taken when the texts
  // are asked; English while the scene has none.
  traffic->OpenTranslations();
  TLanguageCode language;
  scene().GetInterfaceLanguage(language);
  if (language.language == 0) language.language = TLanguageCode::Letters("eng");
  const std::string lang = std::to_string(int32(language.language)) + "_" + std::to_string(int32(language.region)) +
                           "_" + std::to_string(int32(language.script)) + "_" +
                           std::to_string(int32(language.variant));
  const std::string ids = "/?Map=" + std::to_string(kMapId) + "_" + std::to_string(traffic->GetMapFileNumber());
  tq7PWString url;
  traffic->FormatFullDetailsURL(url, 77);
  EXPECT_EQ(prev + ids + "&Event=77&Lang=" + lang + "&Flags=2&Tz=120&Metric=metric&Day=1", Narrow(url));
  traffic->FormatDetailsURL(url, 77);
  EXPECT_EQ(prev + ids + "&Event=77&Lang=" + lang + "&Flags=2&Tz=120", Narrow(url));
}

}  // namespace
}  // namespace jsr_test

namespace jsr_test {
namespace {

// Neighbouring entries whose values differ by 2^29 or more cannot be
// written as differences (the whole batch would fail, and be made again
// at every culling): such an entry goes with values 0, which asks the
// server for the tile whole; the rest keep theirs.
TEST(TrafficRequestValues, EntriesTooFarFromTheirNeighbourGoWithValuesZero) {
  struct Case {
    const char* name;
    std::vector<CTrafficDownloader::TReqTileEntry> in, out;
  } cases[] = {
      {"near values stay", {{1, 5, 7}, {2, 9, 1}}, {{1, 5, 7}, {2, 9, 1}}},
      {"a far second", {{1, 0, 0}, {2, 1u << 29, 3}, {3, 4, 4}}, {{1, 0, 0}, {2, 0, 0}, {3, 4, 4}}},
      {"a far first", {{1, 0x7FFFFFFF, 0}, {2, 6, 6}}, {{1, 0, 0}, {2, 6, 6}}},
      {"a far flows value", {{1, 1, 0}, {2, 1, 0xC0000000u}}, {{1, 1, 0}, {2, 0, 0}}},
      {"a climb that 0 cannot follow",
       {{1, (1u << 29) - 1, 0}, {2, (1u << 30) - 2, 0}, {3, 0, 0}},
       {{1, (1u << 29) - 1, 0}, {2, 0, 0}, {3, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTrafficDownloader::TReqTilesLits list;
    for (const auto& e : c.in) list.push_back(e);
    tq7PBinMem before;
    const bool writable = CTrafficDownloader::WriteTilesRequest(before, 20, 1, list, nullptr, nullptr, true, nullptr, 0);
    EXPECT_EQ(!writable, CTrafficManager::FitRequestValues(list));
    ASSERT_EQ(c.out.size(), list.size());
    for (uint32 i = 0; i < list.size(); ++i) {
      EXPECT_EQ(c.out[i].nTileKey, list[i].nTileKey);
      EXPECT_EQ(c.out[i].nEvtValue, list[i].nEvtValue) << i;
      EXPECT_EQ(c.out[i].nFlowValue, list[i].nFlowValue) << i;
    }
    tq7PBinMem m;
    EXPECT_TRUE(CTrafficDownloader::WriteTilesRequest(m, 20, 1, list, nullptr, nullptr, true, nullptr, 0));
  }
}

}  // namespace
}  // namespace jsr_test
