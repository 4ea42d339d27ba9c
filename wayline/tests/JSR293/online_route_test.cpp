// Online route calculation through the service host: the real engine's
// online connection pointed at the scripted loopback server by the engine's
// service address setting, a route instance whose waypoints lie off every
// installed map, the request as the server records it and the replies the
// navigation service decodes and reports.
#include <unistd.h>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Engine/ApiImpl/Routes.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/Navigation/NavigationSys.h"
#include "Engine/Utils/HTTPOffboard.h"
#include "Platform/LanguageCode.h"
#include "andorra_host.h"
#include "online_replies.pb.h"
#include "support/monaco_region.h"
#include "support/offboard_listener_recorder.h"
#include "support/online_server.h"
#include "support/services_list_reply.h"

namespace jsr_test {
namespace {

using wayline_test::OnlineServer;
using wayline_test::ProgressRecorder;
using wayline_test::ServerRequest;

std::string Framed(const std::string& body) { return std::string("\x03", 1) + body + std::string("\x04", 1); }

// A route of three links as the service sends it.
std::string RouteReplyBytes() {
  online_test::RouteReply reply;
  online_test::Route* route = reply.add_routes();
  route->set_driving_mode(1);
  route->set_exists(true);
  for (int i = 0; i < 3; ++i) {
    online_test::PathLink* l = route->add_links();
    l->set_x0(235000 + i * 100);
    l->set_y0(4885000);
    l->set_x1(235100 + i * 100);
    l->set_y1(4885050);
    l->set_length(120);
    l->set_speed(50);
  }
  return Framed(reply.SerializeAsString());
}

// protoc's raw reading of a request body stripped of its 03 ... 04 frame.
std::string DecodeRaw(const std::string& body) {
  if (body.size() < 2) return std::string();
  // One file per test process: the cases run side by side under ctest.
  const std::string in = ::testing::TempDir() + "route_request." + std::to_string(getpid()) + ".bin";
  std::ofstream(in, std::ios::binary) << body.substr(1, body.size() - 2);
  std::string out;
  if (FILE* p = popen(("protoc --decode_raw < '" + in + "'").c_str(), "r")) {
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

class OnlineRouteTest : public AndorraHost {
 protected:
  static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_ALL); }
  static void TearDownTestSuite() { curl_global_cleanup(); }

  void SetUp() override {
    AndorraHost::SetUp();
    if (HasFatalFailure()) return;
    online.reset(new OnlineServer());
    ASSERT_NE(0, online->Port());
    engine->GetCommonSettings().SetServicesDirectory(online->Base().c_str());
  }
  void TearDown() override {
    if (engine) engine->GetCommonSettings().SetAllowConnection(false);
    guidedRoute = tq7ApiImpl::CRouteImpl();
    AndorraHost::TearDown();
    online.reset();
  }
  // The engine's connection opened against the loopback server, whose
  // services list names it for the map and route services and whose map
  // list names the written map and a map elsewhere; the server then forgets
  // the requests.
  void Connect() {
    const std::string maps = online->MapsList("[" + this->WrittenMapListEntry() +
                                              ", {\"id\": 99, \"version\": 1, \"name\": \"Elsewhere\"}]");
    ASSERT_TRUE(online->Script("/listmap_terra6", "[" + OnlineServer::Reply(200, maps) + "]"));
    const std::string list = wayline_test::Record(1, online->Base()) + wayline_test::Record(7, online->Base());
    ASSERT_TRUE(online->Script("/services_list", "[" + OnlineServer::Reply(200, list) + "]"));
    engine->GetCommonSettings().SetAllowConnection(true);
    ASSERT_TRUE(TickUntil([&] { return engine->IsOffboardConnected(); }, 5000));
    online->Clear();
    // The reload of the installed maps reopened the maps: the Andorra map
    // is looked up anew.
    map = scene().GetMultiMapMgr().GetMap(kMapId);
    if (!map) map = scene().GetMultiMapMgr().CreateMap(kMapId);
    ASSERT_NE(nullptr, map);
  }
  // Waits (real time, the fake clock held) until the service has counted
  // the reply of a request as received.
  static bool WaitForReply(CNavigationService& nav, uint32 replies, int limitMs = 5000) {
    for (int i = 0; i < limitMs; ++i) {
      if (nav.GetTransferStatistics()->GetReceivedCount() >= replies) return true;
      usleep(1000);
    }
    return false;
  }
  // Once the reply is in, the route's end: each round gives the worker real
  // time, ticks at the clock's time (a call posted in that round runs at the
  // earliest 1 ms later: never on this tick, checked), then moves the clock
  // on by 1 ms and ticks again. True when the end came within limitMs.
  bool TickUntilRouteEnd(const ProgressRecorder& progress, int limitMs = 5000) {
    for (int i = 0; i < limitMs; ++i) {
      usleep(1000);
      Tick(0);
      EXPECT_EQ(0u, progress.Count("NotifyComplete")) << "not before 1 ms has passed";
      if (progress.Count("NotifyComplete") != 0) return false;
      Tick(1);
      if (progress.Count("NotifyComplete") != 0) return true;
    }
    return false;
  }
  // A route across the Andorra map, calculated.
  uint32 CalculatedAndorraRoute() {
    CNavigationService& nav = navigation();
    const uint32 id = AndorraRoute(nullptr, {{1.5218, 42.5063}, {1.5805, 42.5343}});
    EXPECT_EQ(0, nav.RouteCalculation(id, 0, 1, false, false));
    EXPECT_TRUE(TickUntil([&] { return nav.GetRoute(id) != nullptr && nav.GetStatus(id) == 0; }));
    return id;
  }
  // Guidance along route id started through the navigation service as the
  // host starts it (a run going on is stopped first), with this listener
  // (none: a run nobody listens to); the host's handle of the route is kept.
  void Guide(uint32 id, tq7Api::INavigationListener* listener) {
    CNavigationService& nav = navigation();
    guidedRoute = tq7ApiImpl::CRouteImpl(&nav, id);
    ASSERT_EQ(0, nav.StartNavigation(guidedRoute, nullptr, listener, nullptr, nav.IsGuidanceActive()));
    ASSERT_EQ(id, scene().GetNavigationSys().GetRouteIndex());
  }
  tq7ApiImpl::CRouteImpl guidedRoute;
  // A route instance on the Andorra map with waypoints off it.
  uint32 OffMapRoute(tq7Api::IProgressListener* listener) {
    return AndorraRoute(listener, {{2.3500, 48.8500}, {2.3600, 48.8600}});
  }

  std::unique_ptr<OnlineServer> online;
};

// A newer version of the installed map in the server's list: the
// application's online listener is asked first (action 0, the alpha-3 code
// of the map's country, inside a callback of the engine); a refusal keeps the installed
// version, an acceptance takes the new one.
TEST_F(OnlineRouteTest, TheApplicationIsAskedBeforeTheInstalledMapTakesANewerVersion) {
  wayline_test::OffboardListenerRecorder listener;
  listener.engine = engine;
  engine->GetOffboard()->offboardListener = &listener;
  const osmmap::Options o = MapOptions();
  CInstalledMapsList& installed = *scene().GetInstalledMaps();
  const int32 index = installed.FindMapIndex(kMapId);
  ASSERT_GE(index, 0);
  ASSERT_TRUE(installed.GetEntry(uint32(index))->onDevice);
  ASSERT_EQ(o.version, installed.GetEntry(uint32(index))->version);
  const std::string newer = "{\"id\": " + std::to_string(o.mapId) + ", \"version\": " + std::to_string(o.version + 1) +
                            ", \"kind\": 4, \"name\": \"OpenStreetMap extract\", \"countries\": [[" +
                            std::to_string(unsigned(o.country)) + ", 0]]}";
  const std::string maps = online->MapsList("[" + WrittenMapListEntry() + ", " + newer + "]");
  ASSERT_TRUE(online->Script("/listmap_terra6", "[" + OnlineServer::Reply(200, maps) + "]"));
  const std::string list = wayline_test::Record(1, online->Base()) + wayline_test::Record(7, online->Base());
  ASSERT_TRUE(online->Script("/services_list", "[" + OnlineServer::Reply(200, list) + "]"));
  struct Case {
    bool answer;
    uint32 version;
  } cases[] = {{false, o.version}, {true, o.version + 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer ? "accepted" : "refused");
    listener.answer = c.answer;
    listener.actions.clear();
    engine->GetCommonSettings().SetAllowConnection(true);
    ASSERT_TRUE(TickUntil([&] { return !listener.actions.empty(); }, 5000));
    EXPECT_EQ(std::vector<int32_t>{0}, listener.actions) << "an update is offered";
    EXPECT_EQ(std::set<std::string>{CountryIso3FromIndex(o.country)}, listener.codes) << "the map's country";
    EXPECT_TRUE(listener.inCallback);
    EXPECT_TRUE(engine->NoCallbackInProgress());
    const int32 now = installed.FindMapIndex(kMapId);
    ASSERT_GE(now, 0);
    EXPECT_EQ(c.version, installed.GetEntry(uint32(now))->version);
    engine->GetCommonSettings().SetAllowConnection(false);
    ASSERT_TRUE(TickUntil([&] { return !engine->IsOffboardConnected(); }, 5000));
  }
  engine->GetOffboard()->offboardListener = nullptr;
}

// The server's maps list is empty, or it withdraws the installed map and
// the application refuses: the application's online listener hears the
// failure (reason 2 for the empty list, 0 for the refusal) inside a
// callback of the engine, online services are forbidden and the connection
// stays closed.
TEST_F(OnlineRouteTest, AnEmptyOrRefusedServerMapsListFailsTheOnlineModeAndForbidsOnlineServices) {
  wayline_test::OffboardListenerRecorder listener;
  listener.engine = engine;
  engine->GetOffboard()->offboardListener = &listener;
  struct Case {
    const char* what;
    std::string entries;
    int32_t reason;
    std::vector<int32_t> actions;
  } cases[] = {
      {"empty", "[]", 2, {}},
      {"the installed map withdrawn, refused", "[{\"id\": 99, \"version\": 1, \"name\": \"Elsewhere\"}]", 0, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    listener.reasons.clear();
    listener.actions.clear();
    ASSERT_TRUE(online->Script("/listmap_terra6", "[" + OnlineServer::Reply(200, online->MapsList(c.entries)) + "]"));
    const std::string list = wayline_test::Record(1, online->Base()) + wayline_test::Record(7, online->Base());
    ASSERT_TRUE(online->Script("/services_list", "[" + OnlineServer::Reply(200, list) + "]"));
    ASSERT_TRUE(engine->GetCommonSettings().GetAllowOffboardServices());
    engine->GetCommonSettings().SetAllowConnection(true);
    ASSERT_TRUE(TickUntil([&] { return !listener.reasons.empty(); }, 5000));
    Ticks(20);
    EXPECT_EQ(std::vector<int32_t>{c.reason}, listener.reasons);
    EXPECT_EQ(c.actions, listener.actions);
    EXPECT_TRUE(listener.inCallback);
    EXPECT_TRUE(engine->NoCallbackInProgress());
    EXPECT_FALSE(engine->GetCommonSettings().GetAllowOffboardServices());
    EXPECT_FALSE(engine->IsOffboardConnected());
    EXPECT_EQ(0, engine->GetOffboard()->GetState()) << "not left connecting";
    // The next case starts from a closed connection with online services allowed.
    engine->GetCommonSettings().SetAllowConnection(false);
    engine->GetCommonSettings().SetAllowOffboardServices(true);
    Ticks(20);
  }
  engine->GetOffboard()->offboardListener = nullptr;
}

// A region file of a map the server's list does not name, loaded by a
// reload of the installed maps while online (as after a content download):
// the online connection closes; online services stay allowed.
TEST_F(OnlineRouteTest, ARegionOfAMapTheServerDoesNotListClosesTheConnection) {
  Connect();
  if (HasFatalFailure()) return;
  CInstalledMapsList* installed = scene().GetInstalledMaps();
  ASSERT_NE(nullptr, installed);
  ASSERT_LT(installed->FindMapIndex(12), 0);
  const std::string& monaco = wayline_test::MonacoRegion();
  const std::string path = wayline_test::Text(installed->GetFolder()) + "Monaco.cmap";
  std::ofstream(path, std::ios::binary).write(monaco.data(), std::streamsize(monaco.size()));
  EXPECT_TRUE(installed->Reload(false, nullptr));
  EXPECT_GE(installed->FindMapIndex(12), 0) << "the region's map listed";
  Ticks(20);
  EXPECT_FALSE(engine->IsOffboardConnected());
  EXPECT_EQ(0, engine->GetOffboard()->GetState());
  EXPECT_TRUE(engine->GetCommonSettings().GetAllowOffboardServices());
  std::remove(path.c_str());
}

TEST_F(OnlineRouteTest, TheProductDefaultHasNoServiceAddressAndStaysOffline) {
  EXPECT_FALSE(engine->GetOffboard()->Connect());
  EXPECT_FALSE(engine->IsOffboardConnected());
  EXPECT_EQ(0, online->WaitRequests(1, 50));
}

TEST_F(OnlineRouteTest, OffMapWaypointsGoOnlineAtOnceAndTheReplyEndsTheRouteOneMillisecondLater) {
  Connect();
  CNavigationService& nav = navigation();
  ProgressRecorder progress;
  const uint32 id = OffMapRoute(&progress);
  ASSERT_FALSE(nav.AreWaypointsInMap(id));
  const std::string reply = RouteReplyBytes();
  const size_t piece = reply.size() / 3 + 1;
  ASSERT_TRUE(online->Script("/route_terra6",
                             "[" + OnlineServer::Reply(200, reply, "\"split\": " + std::to_string(piece)) + "]"));
  EXPECT_EQ(0, nav.RouteCalculation(id, 1, 1, false, false));
  EXPECT_EQ(0u, server->GetQueuedCount()) << "online requests are not queued";
  EXPECT_EQ(nullptr, server->GetCurrentCommand());
  EXPECT_EQ(2, nav.GetStatus(id));
  EXPECT_EQ((std::vector<std::string>{"NotifyStart 0"}), progress.Lines());

  // The request as the server got it.
  ASSERT_EQ(1, online->WaitRequests(1));
  const std::vector<ServerRequest> requests = online->Requests();
  ASSERT_EQ(1u, requests.size());
  EXPECT_EQ("POST", requests[0].method);
  EXPECT_EQ("/route_terra6", requests[0].path);
  const std::string& body = requests[0].body;
  ASSERT_GE(body.size(), 2u);
  EXPECT_EQ('\x03', body.front());
  EXPECT_EQ('\x04', body.back());
  if (std::system("command -v protoc >/dev/null 2>&1") == 0) {
    const std::string raw = DecodeRaw(body);
    CInstalledMapsList* installed = scene().GetInstalledMaps();
    ASSERT_NE(nullptr, installed);
    const int64 files = installed->GetMaxFileNumber(kMapId, false);
    // Map id, its highest file number, the mode, both languages "qaa"
    // without a scene language, and the guided route's remaining time and
    // delay unknown (-1: this is no better-route request); the route id
    // travels as the transfer's tag.
    for (const std::string& field :
         {"1: " + std::to_string(kMapId), "2: " + std::to_string(uint32(files)), std::string("5: 1"),
          std::string("10: \"qaa\""), std::string("11: \"qaa\""), std::string("19: 4294967295"),
          std::string("26: 4294967295")})
      EXPECT_NE(std::string::npos, ("\n" + raw).find("\n" + field + "\n")) << field << "\n" << raw;
    if (getenv("SERVICE_HOST_DEMO")) printf("online route request fields as the server got them:\n%s", raw.c_str());
  }

  // The pieces arrive on the connection's worker with the clock held: the
  // end of the reply posts the route's end, which runs 1 ms later.
  ASSERT_TRUE(WaitForReply(nav, 1));
  EXPECT_EQ((std::vector<std::string>{"NotifyStart 0"}), progress.Lines()) << "the reply alone ends nothing";
  ASSERT_TRUE(TickUntilRouteEnd(progress));
  EXPECT_EQ((std::vector<std::string>{"NotifyStart 0", "NotifyComplete 0"}), progress.Lines());
  EXPECT_EQ(0, nav.GetStatus(id));
  CRoutingEngine* routed = nav.GetRouteInstanceData(id);
  ASSERT_NE(nullptr, routed);
  EXPECT_EQ(0u, routed->GetError());
  EXPECT_EQ(3, routed->GetPathLinkSize());
  // The request went through the service's own counters; the map tiles
  // around the waypoints were looked for once (they are off the map).
  EXPECT_EQ(1u, nav.GetTransferStatistics()->GetSentCount());
  EXPECT_EQ(1u, nav.GetTransferStatistics()->GetReceivedCount());
  EXPECT_EQ(1, LogSince(0, "Route " + std::to_string(id) + " map tiles: 0 to download from map 20"));
}

// Each failure is reported once to the progress listener, with its public
// code, and the instance goes; without a connection the request is refused
// at once.
TEST_F(OnlineRouteTest, FailuresReachTheListenerOnceWithTheirPublicCodes) {
  struct Case {
    const char* name;
    bool connected;
    std::string reply;  // the scripted /route_terra6 reply
    TAlgErrors result;
    int32 code;
    bool kept;  // the instance stays
  } cases[] = {
      {"not connected", false, "", 17, -25, true},
      {"conflict", true, OnlineServer::Reply(409, "no"), 0, -10, false},
      {"server error", true, OnlineServer::Reply(500, "no"), 0, -15, false},
      {"a reply the decoder rejects", true, OnlineServer::Reply(200, std::string("\x07\x01\x02", 3)), 0, -19,
       false},
      {"closed before the headers", true, "{\"no_headers\": true}", 0, -22, false},
  };
  CNavigationService& nav = navigation();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.connected && !engine->IsOffboardConnected()) Connect();
    if (!c.reply.empty()) {
      ASSERT_TRUE(online->Script("/route_terra6", "[" + c.reply + "]"));
    }
    ProgressRecorder progress;
    const uint32 id = OffMapRoute(&progress);
    const size_t logMark = log().lines.size();
    EXPECT_EQ(c.result, nav.RouteCalculation(id, 1, 1, false, true));
    EXPECT_EQ(0u, server->GetQueuedCount());
    ASSERT_TRUE(TickUntil([&] { return progress.Count("NotifyComplete") > 0; }, 5000));
    Ticks(20);  // nothing more comes
    EXPECT_EQ((std::vector<std::string>{"NotifyComplete " + std::to_string(c.code)}), progress.Lines());
    EXPECT_EQ(c.kept, nav.GetRouteInstanceData(id) != nullptr);
    if (c.code == -19) {
      EXPECT_EQ(1, LogSince(logMark, "EndRouteCommand error - the route was wrongly loaded or the route was wrong!"));
    }
    for (const wayline_test::ListenerCall& call : progress.Calls()) {
      EXPECT_EQ(std::this_thread::get_id(), call.thread) << call.name;
      EXPECT_TRUE(call.inCallback) << call.name;
    }
    online->Clear();
  }
}

// Guidance's recalculation of a route that needs the online service while
// the engine is not connected: while the user lets the engine connect (and
// use online services) the route stays for the connection to come back, its
// progress listener told -25; otherwise guidance stops on it with -25 and
// it goes.
// A connection withdrawn sends no more requests.
TEST_F(OnlineRouteTest, AGuidedRouteWaitsForTheConnectionOnlyWhileConnectingIsAllowed) {
  struct Case {
    const char* name;
    bool allowConnection;
    bool allowServices;
    bool kept;
    std::vector<std::string> guidance;
  } cases[] = {
      {"connecting allowed", true, true, true, {}},
      {"connecting not allowed", false, true, false, {"NavigationError -25"}},
      {"online services not allowed", true, false, false, {"NavigationError -25"}},
  };
  CNavigationService& nav = navigation();
  CCommonSettingsImpl& settings = engine->GetCommonSettings();
  // Guidance runs (on a route of the map) when it turns to the route that
  // needs the online service.
  const uint32 onMap = CalculatedAndorraRoute();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No services list is scripted: the engine never gets connected.
    settings.SetAllowOffboardServices(c.allowServices);
    settings.SetAllowConnection(c.allowConnection);
    Ticks(10);
    ASSERT_FALSE(engine->IsOffboardConnected());
    ProgressRecorder progress;
    wayline_test::NavigationRecorder guidance;
    const uint32 id = OffMapRoute(&progress);
    Guide(onMap, &guidance);
    scene().GetNavigationSys().SetRoutingObj(nav.GetRouteInstanceData(id), id, &client(), kMapId);
    EXPECT_FALSE(scene().GetNavigationSys().ComputeRoute(0, false, true));
    EXPECT_EQ(c.kept, nav.GetRouteInstanceData(id) != nullptr);
    EXPECT_EQ(c.guidance, guidance.Events());
    EXPECT_EQ(c.kept ? std::vector<std::string>{"NotifyComplete -25"} : std::vector<std::string>{}, progress.Lines());
    if (c.kept) {
      EXPECT_EQ(0, nav.GetStatus(id));
      EXPECT_EQ(17u, nav.GetRouteInstanceData(id)->GetError());
      EXPECT_EQ(id, scene().GetNavigationSys().GetRouteIndex()) << "guidance stays on it";
      nav.DeleteRouteFromStore(id);
    }
    nav.StopNavigation();
    EXPECT_EQ(nullptr, nav.GetNavigationListener());
    EXPECT_EQ(CNavigationSys::kNoRoute, scene().GetNavigationSys().GetRouteIndex());
    settings.SetAllowConnection(false);
    settings.SetAllowOffboardServices(true);
  }

  // Connected, then the connection withdrawn: an off-map request fails at
  // once and the server hears nothing more.
  Connect();
  settings.SetAllowConnection(false);
  Ticks(10);
  EXPECT_FALSE(engine->IsOffboardConnected());
  ProgressRecorder progress;
  const uint32 id = OffMapRoute(&progress);
  EXPECT_EQ(17, nav.RouteCalculation(id, 0, 1, false, true));
  EXPECT_EQ((std::vector<std::string>{"NotifyComplete -25"}), progress.Lines());
  EXPECT_EQ(0, online->WaitRequests(1, 50));
}

// An offline computation on the Andorra map that ends without a route (its
// waypoints unchanged: the worker answers "no route" at once; the code is
// then set to the one under test before the server's poll) is retried online
// while connected when its code allows it, or always for a re-route: the
// command finishes on that poll and the online reply ends the route with
// its result. Any other code is reported as it is.
TEST_F(OnlineRouteTest, AnOfflineFailureIsRetriedOnlineWhenItsCodeAllowsIt) {
  struct Case {
    const char* name;
    uint32 offlineError;
    bool reRoute;
    bool online;
    std::string lines;
  } cases[] = {
      {"error 4", 4, false, true, "NotifyStart 1|NotifyComplete 0"},
      {"no route on a re-route", 1, true, true, "NotifyStart 1|NotifyComplete 0"},
      {"no route", 1, false, false, "NotifyStart 1|NotifyComplete -19"},
      {"tile missing", 15, false, true, "NotifyStart 1|NotifyComplete 0"},
      {"error 5", 5, false, false, "NotifyStart 1|NotifyComplete -3"},
  };
  Connect();
  CNavigationService& nav = navigation();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(online->Script("/route_terra6", "[" + OnlineServer::Reply(200, RouteReplyBytes()) + "]"));
    ProgressRecorder progress;
    const uint32 id = AndorraRoute(&progress, {{1.5218, 42.5063}, {1.5805, 42.5343}});
    CRoutingEngine* routing = nav.GetRouteInstanceData(id);
    routing->GetWaypoints()->SetChanged(false);
    ASSERT_TRUE(nav.AreWaypointsInMap(id));
    EXPECT_EQ(0, nav.RouteCalculation(id, 0, 1, c.reRoute, false));
    Tick();  // started: no route at once, no worker
    ASSERT_EQ(2, nav.GetStatus(id));
    ASSERT_FALSE(routing->HasThread());
    EXPECT_EQ(1u, routing->GetError());
    routing->SetError(c.offlineError);
    Tick();  // the poll: the command finishes on it
    EXPECT_EQ(nullptr, server->GetCurrentCommand());
    if (c.online) {
      EXPECT_EQ(2, nav.GetStatus(id)) << "the request in flight";
    }
    EXPECT_EQ(c.online ? 1 : 0, online->WaitRequests(1, c.online ? 5000 : 50));
    ASSERT_TRUE(TickUntil([&] { return progress.Count("NotifyComplete") > 0; }, 5000));
    Ticks(10);
    std::string lines;
    for (const std::string& l : progress.Lines()) lines += (lines.empty() ? "" : "|") + l;
    EXPECT_EQ(c.lines, lines);
    if (c.online) {
      ASSERT_NE(nullptr, nav.GetRouteInstanceData(id));
      EXPECT_EQ(3, nav.GetRouteInstanceData(id)->GetPathLinkSize());
    } else {
      EXPECT_EQ(nullptr, nav.GetRouteInstanceData(id)) << "a failed route goes";
    }
    online->Clear();
  }
}

// The user's roadblocks on an Andorra route computed offline go into the next
// online request as its blocked links: every link once, ascending, as raw
// tile << 32 | link key values.
TEST_F(OnlineRouteTest, RoadblocksOnTheRouteTravelInTheOnlineRequest) {
  Connect();
  CNavigationService& nav = navigation();
  ProgressRecorder offline;
  const uint32 first = AndorraRoute(&offline, {{1.5218, 42.5063}, {1.5805, 42.5343}});
  EXPECT_EQ(0, nav.RouteCalculation(first, 0, 1, false, false));
  ASSERT_TRUE(TickUntil([&] { return offline.Count("NotifyComplete") == 1; }));
  Tick();
  CRoutingEngine* routed = nav.GetRouteInstanceData(first);
  ASSERT_NE(nullptr, routed);
  ASSERT_TRUE(routed->IsRouteAvailable(false));
  const CPathLinkArray& links = routed->GetPathLinkArray();
  ASSERT_GT(links.size(), 12u);
  COpenLR_ClientTraffic* client = COpenLR_ClientTraffic::Create(map, nullptr);
  ASSERT_NE(nullptr, client);
  CUserRoadblocks& blocks = nav.GetUserRoadblocks();
  const uint32 last = links.size() - 1;
  // 100 m from the start of the route (the end of the first link's shape the
  // route enters by), and the links 3 .. 8 (twice over)
  int32 n = 0;
  const vec2i* shape = client->GetLinkShape(uint32(links[last].m_nTileID), uint32(links[last].m_nLinkOffset), n);
  ASSERT_NE(nullptr, shape);
  ASSERT_GE(n, 2);
  const vec2i start = (links[last].m_nLinkFlags & ePathLinkAgainst) ? shape[n - 1] : shape[0];
  ASSERT_TRUE(blocks.AddRoadblockAhead(&links, client, last, &start, 100));
  ASSERT_TRUE(blocks.AddRoadblockRange(&links, client, 2, 8));
  ASSERT_TRUE(blocks.AddRoadblockRange(&links, client, 4, 6));
  client->Release();
  std::set<uint64> want;
  auto add = [&](uint32 i) {
    want.insert((uint64(uint32(links[i].m_nTileID)) << 32) | (uint32(links[i].m_nLinkOffset) << 1) |
                ((links[i].m_nLinkFlags >> 1) & 1u));
  };
  for (uint32 i = 3; i <= 8; ++i) add(i);
  uint32 ahead = 0;
  for (int64 d = 100; d > 0 && ahead <= last; ++ahead) {
    d -= links[last - ahead].m_nLinkDist;
    add(last - ahead);
  }
  ASSERT_GT(ahead, 0u);
  std::string expected;
  for (uint64 v : want)
    for (int b = 0; b < 8; ++b) expected.push_back(char(uint8(v >> (8 * b))));

  ASSERT_TRUE(online->Script("/route_terra6", "[" + OnlineServer::Reply(200, RouteReplyBytes()) + "]"));
  ProgressRecorder progress;
  const uint32 id = OffMapRoute(&progress);
  EXPECT_EQ(0, nav.RouteCalculation(id, 0, 1, false, false));
  ASSERT_EQ(1, online->WaitRequests(1));
  const std::string body = online->Requests()[0].body;
  EXPECT_NE(std::string::npos, body.find(expected)) << want.size() << " links";
  ASSERT_TRUE(TickUntil([&] { return progress.Count("NotifyComplete") > 0; }, 5000));

  // cleared: the next request carries none of them
  blocks.Clear();
  online->Clear();
  ASSERT_TRUE(online->Script("/route_terra6", "[" + OnlineServer::Reply(200, RouteReplyBytes()) + "]"));
  ProgressRecorder again;
  const uint32 next = OffMapRoute(&again);
  EXPECT_EQ(0, nav.RouteCalculation(next, 0, 1, false, false));
  ASSERT_EQ(1, online->WaitRequests(1));
  EXPECT_EQ(std::string::npos, online->Requests()[0].body.find(expected.substr(0, 8)));
  ASSERT_TRUE(TickUntil([&] { return again.Count("NotifyComplete") > 0; }, 5000));
}

// A better-route candidate is asked for only while its parent is guided
// and a navigation listener is there; the request starts on the guided
// route's link ahead (its ids and direction; a start past the last link is
// taken at the last), carries the listener's minimum gain, and the guided
// route's remaining time and delay as unknown.
TEST_F(OnlineRouteTest, ABetterRouteRequestStartsOnTheGuidedRoutesLinkAhead) {
  Connect();
  CNavigationService& nav = navigation();
  const uint32 guided = CalculatedAndorraRoute();
  ASSERT_FALSE(HasFailure());
  CRoutingEngine* g = nav.GetRouteInstanceData(guided);
  ASSERT_GT(g->GetPathLinkSize(), 1);
  nav.GetRouteInstances()->Get(guided)->candidateStart = g->GetPathLinkSize() + 3;
  wayline_test::NavigationRecorder listener;
  ASSERT_TRUE(online->Script("/route_terra6", "[" + OnlineServer::Reply(500, "") + "]"));

  ProgressRecorder progress;
  const uint32 unasked = OffMapRoute(&progress);
  nav.GetRouteInstances()->Get(unasked)->betterRouteParent = int32(guided);
  // Not guided, then guided without a listener: not asked for.
  EXPECT_EQ(17, nav.RouteCalculation(unasked, 0, 1, false, false));
  Guide(guided, nullptr);
  EXPECT_EQ(17, nav.RouteCalculation(unasked, 0, 1, false, false));
  EXPECT_EQ(0, online->WaitRequests(1, 50));
  EXPECT_EQ(17u, nav.GetRouteInstanceData(unasked)->GetError());

  // Guided with a listener (the run started again, which drops the
  // guided route's candidates): a new candidate is asked for.
  Guide(guided, &listener);
  EXPECT_EQ(nullptr, nav.GetRouteInstances()->Find(unasked));
  nav.GetRouteInstances()->Get(guided)->candidateStart = g->GetPathLinkSize() + 3;
  const TLinkPathData last = g->GetPathLinkArray()[uint32(g->GetPathLinkSize() - 1)];
  const uint32 id = OffMapRoute(&progress);
  nav.GetRouteInstances()->Get(id)->betterRouteParent = int32(guided);
  EXPECT_EQ(0, nav.RouteCalculation(id, 0, 1, false, false));
  ASSERT_EQ(1, online->WaitRequests(1));
  if (std::system("command -v protoc >/dev/null 2>&1") == 0) {
    const std::string raw = "\n" + DecodeRaw(online->Requests()[0].body);
    for (const std::string& field :
         {"21: " + std::to_string(uint32(last.m_nLinkOffset)), "22: " + std::to_string(uint32(last.m_nTileID)),
          std::string("23: ") + ((last.m_nLinkFlags & 2) ? "2" : "1"), std::string("27: 60"),
          std::string("19: 4294967295"), std::string("26: 4294967295")})
      EXPECT_NE(std::string::npos, raw.find("\n" + field + "\n")) << field << raw;
  }
  nav.StopNavigation();
}

// With traffic on the guided route's map, a better-route request carries
// the guided route's time and traffic delay from the candidate's link to the
// destination, and is not sent when even those cannot reach the listener's
// minimum gain (60 s).
TEST_F(OnlineRouteTest, ABetterRouteRequestCarriesTheGuidedRoutesTimeFromItsLink) {
  Connect();
  CNavigationService& nav = navigation();
  ASSERT_TRUE(map->CreateTraffic());
  const uint32 guided = CalculatedAndorraRoute();
  ASSERT_FALSE(HasFailure());
  CRoutingEngine* g = nav.GetRouteInstanceData(guided);
  const int32 links = g->GetPathLinkSize();
  ASSERT_GT(links, 1);
  // Seconds from each link to the destination (links run from it).
  std::vector<uint32> toEnd;
  uint32 sum = 0;
  for (int32 i = 0; i < links; ++i) toEnd.push_back(sum += g->GetPathLinkArray()[uint32(i)].m_nLinkTime);
  ASSERT_GE(toEnd.back(), 60u);
  ASSERT_LT(toEnd.front(), 60u);
  int32 near = 0;
  while (toEnd[uint32(near + 1)] < 60u) ++near;
  wayline_test::NavigationRecorder listener;
  Guide(guided, &listener);
  struct Case {
    int32 start;
    bool sent;
  } cases[] = {{links - 1, true}, {near + 1, true}, {near, false}};
  int32 requests = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    ASSERT_TRUE(online->Script("/route_terra6", "[" + OnlineServer::Reply(500, "") + "]"));
    nav.GetRouteInstances()->Get(guided)->candidateStart = c.start;
    ProgressRecorder progress;
    const uint32 id = OffMapRoute(&progress);
    nav.GetRouteInstances()->Get(id)->betterRouteParent = int32(guided);
    if (!c.sent) {
      EXPECT_EQ(17, nav.RouteCalculation(id, 0, 1, false, false));
      EXPECT_EQ(requests, online->WaitRequests(requests + 1, 50));
      continue;
    }
    EXPECT_EQ(0, nav.RouteCalculation(id, 0, 1, false, false));
    ++requests;
    ASSERT_EQ(requests, online->WaitRequests(requests));
    if (std::system("command -v protoc >/dev/null 2>&1") == 0) {
      const std::string raw = "\n" + DecodeRaw(online->Requests()[uint32(requests - 1)].body);
      const std::string field = "19: " + std::to_string(toEnd[uint32(c.start)]);
      EXPECT_NE(std::string::npos, raw.find("\n" + field + "\n")) << field << raw;
      EXPECT_EQ(std::string::npos, raw.find("\n26: 4294967295\n")) << "the delay is known";
    }
    ASSERT_TRUE(TickUntil([&] { return progress.Count("NotifyComplete") == 1; }));
  }
  nav.StopNavigation();
  map->DestroyTraffic();
}

// A better-route candidate that ends without a route withdraws the
// candidate the guided route had proposed, once, and goes.
TEST_F(OnlineRouteTest, AnUnconfirmedCandidateWithdrawsTheProposedBetterRoute) {
  CNavigationService& nav = navigation();
  const uint32 guided = CalculatedAndorraRoute();
  const uint32 proposed = AndorraRoute(nullptr, {{1.5218, 42.5063}, {1.5805, 42.5343}});
  wayline_test::NavigationRecorder listener;
  Guide(guided, &listener);
  for (const bool hadProposal : {true, false}) {
    SCOPED_TRACE(hadProposal);
    nav.GetRouteInstances()->Get(guided)->candidate = hadProposal ? int32(proposed) : -1;
    const uint32 id = AndorraRoute(nullptr, {{1.5218, 42.5063}, {1.5805, 42.5343}});
    nav.GetRouteInstances()->Get(id)->betterRouteParent = int32(guided);
    ASSERT_FALSE(nav.GetRouteInstanceData(id)->IsRouteAvailable(false));
    EXPECT_TRUE(nav.EndRouteComputing(id));
    EXPECT_EQ(nullptr, nav.GetRouteInstances()->Find(id));
    EXPECT_EQ(-1, nav.GetRouteInstances()->GetRouteComparisonValue1(guided));
    EXPECT_EQ(1u, listener.Count("BetterRouteWithdrawn"));
  }
  nav.StopNavigation();
}

// A tiles download the online map service refused as busy (-10) is asked
// again 100 ms later for the same map; any other code ends it.
TEST_F(OnlineRouteTest, ABusyTilesDownloadIsAskedAgainAHundredMillisecondsLater) {
  Connect();
  CNavigationService& nav = navigation();
  const uint32 id = AndorraRoute(nullptr, {{1.5218, 42.5063}, {1.5805, 42.5343}});
  const std::string again = "Route " + std::to_string(id) + " map tiles: 0 to download from map 20";
  const uint32 refs = scene().GetMultiMapMgr().GetRefCount(kMapId);
  for (int32 code : {-10, -21, 0}) {
    SCOPED_TRACE(code);
    const size_t from = log().lines.size();
    nav.RetryRouteTilesDownload(id, kMapId, std::make_shared<int32>(code));
    Ticks(19);  // 95 ms
    EXPECT_EQ(0, LogSince(from, again));
    Ticks(2);
    EXPECT_EQ(code == -10 ? 1 : 0, LogSince(from, again));
    EXPECT_EQ(refs, scene().GetMultiMapMgr().GetRefCount(kMapId)) << "the map reference of the look goes back";
  }
}

}  // namespace
}  // namespace jsr_test
