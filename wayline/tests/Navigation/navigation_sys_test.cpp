// The navigation system inside a running engine over the test town: route
// results and calculations reported to the navigation service, map binding
// as the vehicle moves, the published position status, GPS availability,
// road alarms and day and night told to the alarm services.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../Engine/engine_fixture.h"
#include "Engine/JSR293/AlarmService.h"
#include "SearchSys/inc/Common/SunriseSunset.h"
#include "SearchSys/inc/Navigation/Smoother.h"
#include "Engine/Navigation/GPSLogGenerator.h"
#include "Engine/Navigation/TripTour.h"
#include "../Engine/town_route.h"
#include "Engine/MapRes/IMultiFileLocations.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/MapRes/RouteSnapshot.h"
#include "Engine/MapRes/TurnArrowMgr.h"
#include "support/alarm_listener.h"
#include "support/guidance_events.h"
#include "support/position_recorders.h"
#include "support/progress_calls.h"
#include "support/route_fakes.h"
#include "support/camera_calls.h"
#include "support/run_command.h"
#include "support/sized_gl_context.h"
#include "support/solar_answers.h"
#include "support/sound_id_recorder.h"
#include "Engine/ApiImpl/Routes.h"
#include "Engine/ApiImpl/Values/RoutePreferencesImpl.h"
#include "SearchSys/inc/Navigation/MatchInfo.h"
#include "support/clock_calls.h"

namespace navsys_test {
namespace {

int64 ReadFakeClock() { return int64(engine_test::FakeClock::Read()); }

// A sun that sets at this hour (UTC) and rises an hour later, everywhere.
double g_sunsetHour = 0;
int32 HourLongNight(TQ7SpaData& s) {
  s.zenith = 45;
  s.azimuth = 180;
  s.sunset = g_sunsetHour;
  s.sunrise = std::fmod(g_sunsetHour + 1.0, 24.0);
  s.suntransit = std::fmod(g_sunsetHour + 12.5, 24.0);
  return 0;
}

// The country of the land the tests' world map has under the fixes they
// feed (longitudes 4 to 12, latitudes 48 to 53: both test towns).
constexpr uint8_t kLandCountry = 0x51;

// The world map's land of that country, in its square of level 0 (45
// degrees a side, corner at longitude 0, latitude 45).
void WriteLandWorldMap(const std::string& path) {
  wwm_test::Area land;
  land.cls = kLandCountry;
  land.stored = {{400000, 300000}, {1200000, 300000}, {1200000, 800000}, {400000, 800000}};
  land.count = uint32(land.stored.size() + 1);
  wwm_test::Writer world;
  world.blocks[wwm_test::Writer::kLands][0][3 * 8 + 4] = wwm_test::AreaRecord(land);
  wayline_test::WriteFile(path, world.Build());
}

// An installed map; with onLand its country is the land's, so the map is
// the one found under the fixes.
void AddMap(CInstalledMapsList& maps, uint32 mapId, bool onLand = false) {
  auto* e = new CInstalledMapsList::TMapEntry();
  e->mapId = mapId;
  e->version = 1;
  if (onLand) e->pairs.push_back(kLandCountry);
  ASSERT_TRUE(maps.Append(e));
}

using Listener = wayline_test::AlarmEvents;

std::u16string Str(const tq7PWString& s) { return std::u16string(s.GetString()); }

// The events of a guided drive as the navigation service passes them on.
using GuidanceRecorder = wayline_test::GuidanceEvents;

class NavigationSysTest : public engine_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    wayline_test::SetNowFunction(&ReadFakeClock);
    InstallGuidanceMap();
    WriteLandWorldMap(phone + "Data/Res/WWM.mmd");
    ASSERT_TRUE(MakeEngine());
    ASSERT_TRUE(InitNavigation());
    alarm = client().CreateAlarmService();
    ASSERT_NE(nullptr, alarm);
    alarm->SetListener(&listener);
    ASSERT_NE(nullptr, scene().GetNavigationService());
  }
  GuidanceRecorder guidance;
  void TearDown() override {
    wayline_test::AnswerSolarPositionWith(nullptr);
    for (uint32 id : adopted)
      if (CNavigationService* s = server && server->GetClient() ? client().GetNavigationService(false) : nullptr)
        wayline_test::DisownEngine(*s, id);
    guided = tq7ApiImpl::CRouteImpl();
    EngineTest::TearDown();
    wayline_test::SetNowFunction(nullptr);
  }
  CNavigationSys& nav() { return scene().GetNavigationSys(); }
  CNavigationService& service() { return *scene().GetNavigationService(); }
  // Route instance id holds the test's engine (none: a record only).
  void Adopt(uint32 id, CRoutingEngine* engine) {
    if (service().GetRouteInstances()->Find(id)) wayline_test::DisownEngine(service(), id);
    ASSERT_TRUE(wayline_test::AdoptEngine(service(), id, -1, engine));
    adopted.push_back(id);
  }
  // The calculation status of route instance 5 (the tests' bound route).
  void SetRouteStatus(int32 status) {
    const uint32 id = 5;
    if (!service().GetRouteInstances()->Find(id)) Adopt(id, nullptr);
    service().GetRouteInstances()->SetStatus(id, status);
  }
  std::vector<uint32> adopted;
  // The host's handle of the route it guides along (holding the instance).
  tq7ApiImpl::CRouteImpl guided;
  // Guidance started through the navigation service along route instance
  // id, as the host starts it, with `guidance` as its listener (a run going
  // on is stopped first). The instance is on the map the guidance engine is
  // bound to while it starts (the service refuses a route of another map)
  // and names none again afterwards.
  void Guide(uint32 id) {
    TRouteInstance* record = service().GetRouteInstances()->Get(id);
    ASSERT_NE(nullptr, record);
    const int32 mapId = record->mapId;
    record->mapId = nav().GetEngineMapId();
    guided = tq7ApiImpl::CRouteImpl(&service(), id);
    const int started = service().StartNavigation(guided, nullptr, &guidance, nullptr, nav().IsNavigationActive());
    record->mapId = mapId;
    ASSERT_EQ(0, started);
    ASSERT_EQ(&guidance, service().GetNavigationListener());
  }
  // How often the navigation listener heard an event.
  size_t Heard(const std::string& event) const {
    return size_t(std::count(guidance.events.begin(), guidance.events.end(), event));
  }
  CSmoother& smoother() { return *nav().GetGpsAndNav()->GetEngine()->GetSmoother(); }
  // A location that passes the engine's off-map test unless offRoad.
  void Feed(TQ7::TAdvancedLocation l, bool onRoad = true, bool bindMap = true) {
    nav().GetGpsAndNav()->GetEngine()->GetProgress().match.nLinkID = onRoad ? 7 : -1;
    if (guidanceMap) guidanceMap->SetWorldCovered(onRoad);
    nav().GpsDataUpdated(l, bindMap);
  }
  static TQ7::TAdvancedLocation Fix(double lat, double lon) { return NavigationFix(lat, lon); }
  // The town as map 6 (installed) with its map file, which the engine
  // binds (with a work buffer) at the next fix.
  void BindTownMap() {
    boundMap.reset(new nav_test::GuidanceMap(false, 6));
    WriteMap(6);
  }
  std::unique_ptr<nav_test::GuidanceMap> boundMap;
  // A point of the town's first street, 300 m east and 200 m south of the
  // town's origin.
  static constexpr double kStreetLat = 48.1582, kStreetLon = 11.55405;
  tq7GpsAndNav& gn() { return *nav().GetGpsAndNav()->GetEngine(); }
  CNavigationInfo& info() { return *nav().GetNavigationInfo(); }
  // Guidance along a calculated route of the town, bound as route 5.
  // With startAhead the route's start stays a waypoint to reach (the start
  // guidance takes from the list is put back): the drive reaches a waypoint
  // before the destination.
  void StartGuidance(bool startAhead = false) {
    CRoutingEngine* routed = guidanceMap->RoutedEngine();
    ASSERT_NE(nullptr, routed);
    server->GetClient()->GetNavigationService(true);
    if (!service().GetRouteInstances()->Find(5)) Adopt(5, routed);
    const int waypoints = guidanceMap->WaypointCount();
    Guide(5);
    if (startAhead && guidanceMap->WaypointCount() < waypoints) {
      ASSERT_TRUE(routed->RestoreStartWaypoint());
    }
    ASSERT_TRUE(nav().IsGuidanceRunning());
    gn().GetProgress().nGuidanceState = 7;
    gn().GetProgress().match.nPathLinkID = 3;
  }
  // A record the guidance engine has filled for the next location.
  void FillRecord() {
    TNavInfo& r = gn().NavInfo();
    r.wszCurrentCountry = u"NLD";
    r.wszCurrentStreet = u"Main Street";
    r.arrCurrentNames.resize(1);
    r.arrCurrentNames[0].m_wszText = u"N201";
    r.nCurrentRoadClass = 3;
    r.bLinkData = 0;
    r.wszNextCountry = u"NLD";
    r.wszNextStreet = u"Oak Lane";
    r.nNextExitNumber = 2;
    r.nNextType = 25;
    r.nNextCount = 1;
    r.nFollowingType = 22;
    r.nDistToNextTurn = 420;
    r.nTimeToNextTurn = 31;
    r.nDistNextToFollowing = 900;
    r.arrSegmentWords[0] = 7;
    r.arrSegmentWords[1] = 8;
    r.nextJunction.m_nGeometryKind = 4;
    r.signpost.wszText = u"Centrum";
    r.signpost.arrItems.resize(1);
    r.signpost.arrItems[0].wszText = u"A4";
    r.wszNextDestination = u"Oak Lane (N44)";
    r.nTimeToDestination = 300;
    r.nTimeToWaypoint = 200;
    r.nDistToDestination = 4000;
    r.nDistToWaypoint = 2500;
    r.nBearingToWaypoint = 170;
    r.nStraightDistance = 3100;
  }
  CAlarmService* alarm = nullptr;
  Listener listener;
};

TEST_F(NavigationSysTest, RouteResultsReachTheNavigationListener) {
  struct Case {
    int32 result;
    std::vector<std::string> heard;
    bool listenerKept;
  } cases[] = {
      {3, {"waypoint"}, true},     {0, {"destination"}, false}, {-1, {"error -20"}, false}, {-2, {"error -19"}, false},
      {-3, {"error -3"}, false},   {-4, {"error -21"}, false},  {-9, {"error -1"}, false},
  };
  CJSRClient* client = server->GetClient();
  client->GetNavigationService(true);
  Feed(Fix(52.5, 4.9));
  CRoutingEngine* routed = guidanceMap->RoutedEngine();
  ASSERT_NE(nullptr, routed);
  Adopt(5, routed);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    // (a run ended by an error leaves the error on its route: each case's
    // run starts on the route made sound again)
    routed->SetError(0);
    Guide(5);
    guidance.events.clear();
    nav().OnRouteCalculated(c.result);
    EXPECT_EQ(c.heard, guidance.events);
    EXPECT_EQ(c.listenerKept, service().GetNavigationListener() == &guidance);
    // A waypoint keeps the route; the destination and errors end the run
    // (the navigation system lets go of the route, guidance stops).
    EXPECT_EQ(c.listenerKept ? 5u : CNavigationSys::kNoRoute, nav().GetRouteIndex());
    EXPECT_EQ(c.result >= 0, nav().IsNavigationActive()) << "errors stop guidance";
    if (c.result < 0) {
      EXPECT_EQ(std::stoi(c.heard[0].substr(6)), service().GetLastNavigationError());
    }
  }
  // Without a bound route the waypoint has no landmark to tell (the
  // listener of the run stays).
  routed->SetError(0);
  Guide(5);
  nav().SetRoutingObj(nullptr, CNavigationSys::kNoRoute, nullptr, 0xFFFFFFFFu);
  guidance.events.clear();
  nav().OnRouteCalculated(2);
  EXPECT_TRUE(guidance.events.empty());
  EXPECT_EQ(&guidance, service().GetNavigationListener());
}

TEST_F(NavigationSysTest, RouteCalculationNeedsABoundRoute) {
  EXPECT_FALSE(nav().ComputeRoute(1, true, false));
  EXPECT_EQ(1, log().CountLevel(TQ7_LOG_ERROR, "CNavigationSys::ComputeRoute - route calculation failed because "
                                               "navigation route index is not set"));
  EXPECT_TRUE(nav().IsRouteCalculationIdle());
  CJSRClient* client = server->GetClient();
  client->GetNavigationService(true);
  // A bound route without waypoints is refused (8) and its instance goes
  // with the failure.
  const uint32 id = service().NewRouteInstance(nullptr);
  nav().SetRoutingObj(nullptr, id, client, 0xFFFFFFFFu);
  EXPECT_FALSE(nav().ComputeRoute(2, false, true));
  EXPECT_EQ(1, log().Count("CNavigationService::RouteCalculation end with error code 8"));
  EXPECT_EQ(-1, service().GetStatus(id));
  // Busy while the bound route is being calculated.
  const uint32 busy = service().NewRouteInstance(nullptr);
  nav().SetRoutingObj(nullptr, busy, client, 0xFFFFFFFFu);
  service().GetRouteInstances()->SetStatus(busy, 2);
  EXPECT_FALSE(nav().IsRouteCalculationIdle());
  EXPECT_EQ(2, nav().GetRouteCalculationState());
  service().GetRouteInstances()->SetStatus(busy, 1);
  EXPECT_TRUE(nav().IsRouteCalculationIdle());
}

// Each search that finds the installed map under the fix tries to bind the
// guidance engine to it; the engine cannot bind here, so every search is
// a logged failure.
TEST_F(NavigationSysTest, TheMapIsSearchedAgainAfterMovingMoreThanAThousandUnits) {
  nav().InitGpsAndNav(0xFFFFFFFFu);
  guidanceMap.reset();
  guidanceMap.reset(new nav_test::GuidanceMap(true));
  CInstalledMapsList* maps = scene().GetInstalledMaps();
  ASSERT_NE(nullptr, maps);
  AddMap(*maps, 77, true);
  auto searches = [&] { return log().CountLevel(TQ7_LOG_ERROR, "Error initialising gps and nav with map id 77"); };
  Feed(Fix(52.5, 4.9));
  Feed(Fix(52.5, 4.91));      // 1000 units on
  EXPECT_EQ(1, searches());
  Feed(Fix(52.5, 4.90001 + 0.01));  // 1001 from the last binding
  EXPECT_EQ(2, searches());
  // Not a valid fix (too near the equator), or no binding asked: no search.
  Feed(Fix(0.0000005, 7.0));
  Feed(Fix(52.0, 7.0), true, false);
  EXPECT_EQ(2, searches());
  // The search is around the fix: a map of another land is not found.
  Feed(Fix(30.0, 4.9));
  EXPECT_EQ(2, searches());
}

TEST_F(NavigationSysTest, AFailedBindingIsLoggedAndWaitsForTheVehicleToMove) {
  CInstalledMapsList* maps = scene().GetInstalledMaps();
  ASSERT_NE(nullptr, maps);
  // A map whose country is not under the fix is not taken.
  AddMap(*maps, 78);
  Feed(Fix(52.5, 4.9));
  EXPECT_EQ(0, log().CountLevel(TQ7_LOG_ERROR, "CNavigationSys: m_pGpsAndNav initialization failed! "));
  // The guidance engine cannot start on the enabled one (its reader does not bind).
  nav().InitGpsAndNav(0xFFFFFFFFu);
  guidanceMap.reset();
  guidanceMap.reset(new nav_test::GuidanceMap(true));
  AddMap(*maps, 77, true);
  Feed(Fix(52.5, 4.92));
  EXPECT_EQ(1, log().CountLevel(TQ7_LOG_ERROR, "Error initialising gps and nav with map id 77"));
  // 500 units on: no new search, so no new try.
  Feed(Fix(52.5, 4.925));
  EXPECT_EQ(1, log().CountLevel(TQ7_LOG_ERROR, "Error initialising gps and nav with map id 77"));
}

TEST_F(NavigationSysTest, AFailedBindingDropsTheMapReferenceItTook) {
  // The scene opens the written town, but the guidance engine has no road
  // reader that binds to it, so every binding fails.
  nav_test::GuidanceMap failing(true, 6);
  WriteMap(6);
  CQTMultiMapMgr& mm = scene().GetMultiMapMgr();
  for (double lat : {48.1612, 48.1713, 48.1814}) Feed(Fix(lat, 11.5521));
  EXPECT_EQ(3, log().CountLevel(TQ7_LOG_ERROR, "Error initialising gps and nav with map id 6"));
  EXPECT_EQ(0u, mm.GetRefCount(6));
}

// Before the scene releases its maps (going online, for one) the guidance
// engine lets go of the map it reads, with the reference it took; the next
// fix binds the map under the vehicle again, even at the same place.
TEST_F(NavigationSysTest, TheGuidanceEngineLetsGoOfItsMapBeforeTheSceneReleasesIt) {
  BindTownMap();
  CQTMultiMapMgr& mm = scene().GetMultiMapMgr();
  Feed(Fix(kStreetLat, kStreetLon));
  ASSERT_EQ(6, nav().GetEngineMapId());
  const uint32 held = mm.GetRefCount(6);
  ASSERT_GT(held, 0u);
  nav().ReleaseEngineMap();
  EXPECT_EQ(-1, nav().GetEngineMapId());
  EXPECT_EQ(held - 1, mm.GetRefCount(6)) << "the engine's reference went back";
  Feed(Fix(kStreetLat, kStreetLon));
  EXPECT_EQ(6, nav().GetEngineMapId()) << "bound again at the next fix";
  EXPECT_EQ(held, mm.GetRefCount(6));
  // Without a bound map there is nothing to let go of.
  nav().ReleaseEngineMap();
  nav().ReleaseEngineMap();
  EXPECT_EQ(-1, nav().GetEngineMapId());
  EXPECT_EQ(held - 1, mm.GetRefCount(6));
}

TEST_F(NavigationSysTest, PositionStatusTable) {
  struct Case {
    const char* name;
    void (*change)(TQ7::TAdvancedLocation&, CSmoother&);
    bool onRoad;
    int32 status;
    int speedChecks;
  } cases[] = {
      {"satellite fix on the road", [](TQ7::TAdvancedLocation&, CSmoother&) {}, true, 0, 1},
      {"cell network", [](TQ7::TAdvancedLocation& l, CSmoother&) { l.locationKind = 1; }, true, 2, 0},
      {"wifi network", [](TQ7::TAdvancedLocation& l, CSmoother&) { l.locationKind = 2; }, true, 2, 0},
      {"off the map", [](TQ7::TAdvancedLocation&, CSmoother&) {}, false, 2, 0},
      {"dead reckoning",
       [](TQ7::TAdvancedLocation& l, CSmoother& s) {
         s.EnterDeadReckoning();
         l.satellites = 3;  // a weak fix keeps dead reckoning on
         // Stamped now: a fix a second old is not dead-reckoned ahead.
         l.deviceTime = int64(engine_test::FakeClock::Read());
       },
       true, 3, 1},
      {"fix lost", [](TQ7::TAdvancedLocation& l, CSmoother&) { l.fixValid = 0; }, true, 3, 1},
  };
  BindTownMap();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // On a street of the town, or far away from it.
    double lat = c.onRoad ? kStreetLat : 52.5, lon = c.onRoad ? kStreetLon : 4.9;
    // A recent fix first, a second before (the shown position blends from
    // one fix to the next over a second).
    engine_test::FakeClock::Advance(1000);
    TQ7::TAdvancedLocation recent = Fix(lat, lon);
    // Dead reckoning carries on from a recent, stamped fix; the other cases
    // keep an unstamped one (long past, so that a lost fix counts as lost).
    if (std::string(c.name) == "dead reckoning") recent.deviceTime = int64(engine_test::FakeClock::Read());
    Feed(recent);
    engine_test::FakeClock::Advance(1000);
    TQ7::TAdvancedLocation l = Fix(lat, lon);
    c.change(l, smoother());
    // A second-speed value no vehicle reaches: every speed check raises it.
    alarm->SetMinSpeed(1000.0);
    const size_t checks = listener.Count("below");
    Feed(l, c.onRoad);
    smoother().SetFlag(CSmoother::eDeadReckoning, false);
    EXPECT_EQ(c.status, nav().GetPosition().GetPositionState());
    EXPECT_EQ(size_t(c.speedChecks), listener.Count("below") - checks);
  }
  // A lost fix is published as a fix without satellites.
  Feed(Fix(kStreetLat, kStreetLon));
  TQ7::TAdvancedLocation lost = Fix(kStreetLat, kStreetLon);
  lost.fixValid = 0;
  Feed(lost);
  EXPECT_TRUE(nav().GetPosition().IsValid());
  EXPECT_EQ(0, nav().GetPosition().GetSatelliteCount());
  // More than ten seconds without a fix: no recent fix.
  engine_test::FakeClock::Advance(10001);
  Feed(lost);
  EXPECT_EQ(4, nav().GetPosition().GetPositionState());
  EXPECT_FALSE(nav().HasGpsFix(false));
}

TEST_F(NavigationSysTest, AlarmServicesHearGpsAvailabilityOnlyOnChange) {
  Feed(Fix(52.5, 4.9));
  Feed(Fix(52.5, 4.9));
  TQ7::TAdvancedLocation lost = Fix(52.5, 4.9);
  lost.fixValid = 0;
  Feed(lost);
  Feed(lost);
  Feed(Fix(52.5, 4.9));
  nav().OnRoadAlarmStarted();
  EXPECT_TRUE(nav().IsRoadAlarmOn());
  nav().OnRoadAlarmEnded();
  EXPECT_FALSE(nav().IsRoadAlarmOn());
  EXPECT_EQ((std::vector<std::string>{"gps on", "gps off", "gps on", "road start", "road end"}), listener.events);
  // A service without a listener is told nothing, and keeps the state it
  // told last: the next usable fix is no news.
  alarm->SetListener(nullptr);
  Feed(lost);
  alarm->SetListener(&listener);
  Feed(Fix(52.5, 4.9));
  EXPECT_EQ(5u, listener.events.size());
  Feed(lost);
  EXPECT_EQ("gps off", listener.events.back());
}

// Speeds are compared in whole km/h: 55.4 km/h counts as 55 against a fixed
// limit of 15.3 m/s (55.08 km/h), 55.5 as 56. A second speed is raised below
// it; the normal event follows only a raised one.
TEST_F(NavigationSysTest, SpeedAlarmsCompareWholeKilometresPerHour) {
  struct Case {
    double kmh;
    double maxMs, minMs;
    std::vector<std::string> heard;
  } cases[] = {
      {55.4, 15.3, -1.0, {}},
      {55.5, 15.3, -1.0, {"above 15.3"}},
      {20.0, -1.0, 10.0, {"below 10.0"}},
      {40.0, -1.0, 10.0, {"normal"}},
      {40.0, 10.0, 20.0, {"above 10.0", "below 20.0"}},  // over the maximum and below the minimum: both told
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kmh);
    alarm->SetMaxSpeed(c.maxMs);
    alarm->SetMinSpeed(c.minMs);
    listener.events.clear();
    TQ7::TAdvancedLocation l = Fix(52.5, 4.9);
    l.speed = float(c.kmh / 3.6);
    l.speedValid = 1;
    engine_test::FakeClock::Advance(1000);
    Feed(l);
    ASSERT_NEAR(c.kmh, gn().GetSpeedKmh(), 0.01);
    std::vector<std::string> speeds;
    for (const std::string& e : listener.events)
      if (e.compare(0, 4, "gps ") != 0) speeds.push_back(e);
    EXPECT_EQ(c.heard, speeds);
  }
}

TEST_F(NavigationSysTest, SunsetAndSunriseAreReportedAtMostOncePerMinute) {
  int64 start = int64(engine_test::FakeClock::Read());
  int64 sunset = start + int64(90) * 1000000;
  g_sunsetHour = double((sunset / 1000000) % 86400) / 3600.0;
  wayline_test::AnswerSolarPositionWith(&HourLongNight);
  TQ7::TAdvancedLocation l = Fix(52.5, 4.9);
  auto feedAt = [&](int64 ms) {
    engine_test::FakeClock::Advance(uint64(ms));
    l.fixTime = int64(engine_test::FakeClock::Read());
    Feed(l);
  };
  feedAt(0);       // arms the clock: day
  EXPECT_EQ(0, nav().GetNightFlag());
  feedAt(59999);   // not yet due
  feedAt(1);       // due, still day (60 s)
  feedAt(29999);   // 89.999 s: not due
  feedAt(1000);    // 91 s: night, but the next test is due at 120 s
  EXPECT_EQ(0, nav().GetNightFlag());
  EXPECT_TRUE(listener.events.end() == std::find(listener.events.begin(), listener.events.end(), "night"));
  feedAt(29001);   // 120 s
  EXPECT_EQ(1, nav().GetNightFlag());
  EXPECT_EQ(1, log().CountLevel(TQ7_LOG_PERF, "Sunset at position (4.90000,52.50000); Satellite time: "));
  feedAt(60000);   // still night: nothing new
  feedAt(3600000); // an hour on: day again
  EXPECT_EQ(0, nav().GetNightFlag());
  EXPECT_EQ(1, log().CountLevel(TQ7_LOG_PERF, "Sunrise at position (4.90000,52.50000); Satellite time: "));
  EXPECT_EQ((std::vector<std::string>{"gps on", "night", "day"}), listener.events);
}

TEST_F(NavigationSysTest, WaypointDirectionTable) {
  struct Case {
    double heading;
    float bearing;
    float shown;
  } cases[] = {{0.0, 170.0f, 190.0f}, {1.5707963267948966, 0.0f, 270.0f}, {0.0, 0.0f, 360.0f},
               {0.0, -170.0f, 170.0f}, {3.141592653589793, 90.0f, 90.0f}};
  for (const Case& c : cases) EXPECT_NEAR(c.shown, CNavigationSys::WaypointDirection(c.heading, c.bearing), 1e-4);
}

TEST_F(NavigationSysTest, ALocationFromTheSourceIsPublishedEachFrame) {
  AttachPositions();
  BindTownMap();
  // A run listens.
  StartGuidance();
  wayline_test::GpsFix l;
  l.latitude = kStreetLat;
  l.longitude = kStreetLon;
  l.fixTime = l.deviceTime = int64(1554642000) * 1000000;
  l.timeValid = l.hasPositionStatus = l.hasAccuracy = l.validFix = true;
  l.satellites = 8;
  l.accuracy = 8.0f;
  positions.Deliver(l);
  engine->GetSensorSys().SensorDataUpdate();
  // Matched to the street and snapped onto it (a few metres at most).
  EXPECT_NEAR(kStreetLat, nav().GetPosition().GetQualifiedCoordinates().GetCoordinates().GetLatitude(), 5e-5);
  EXPECT_NEAR(kStreetLon, nav().GetPosition().GetQualifiedCoordinates().GetCoordinates().GetLongitude(), 5e-5);
  EXPECT_EQ(0, nav().GetPosition().GetPositionState());
  EXPECT_TRUE(nav().HasGpsFix(true));
  vec2i p;
  nav().GetCurrentPosition(&p);
  EXPECT_NEAR(1155405, p.x, 5);
  EXPECT_NEAR(4815820, p.y, 5);
  EXPECT_TRUE(service().GetOffRouteFlag()) << "not on the route guided";
  EXPECT_EQ((std::vector<std::string>{"gps on"}), listener.events);
  // The feed stops: the default record after the matcher forgot the
  // position, so no recent fix; the services are told.
  engine->GetSensorSys().SetSensorFeed(CSensorSys::eSensorPosition, false, 0);
  engine->GetSensorSys().SensorDataUpdate();
  EXPECT_TRUE(guidance.events.empty()) << "off the route since the start: nothing to tell";
  EXPECT_EQ(&guidance, service().GetNavigationListener());
  EXPECT_EQ((std::vector<std::string>{"gps on", "gps off"}), listener.events);
  EXPECT_EQ(4, nav().GetPosition().GetPositionState());
}

TEST_F(NavigationSysTest, RotatedPointTable) {
  struct Case {
    int32 x, y;
    float sinA, cosA;
    bool above;
  } cases[] = {
      {100, 110, 0.0f, 1.0f, true},  // straight below the centre stays there
      {100, 90, 0.0f, 1.0f, false},
      {110, 100, 1.0f, 0.0f, true},  // a quarter turn brings the east point down
      {90, 100, 1.0f, 0.0f, false},
      {100, 110, 0.0f, -1.0f, false},
      {100, 100, 0.7071f, 0.7071f, false},  // the centre itself
      {101, 100, 0.5f, 0.8660254f, true},   // 512 / 1024 rounds up to 1
      {101, 100, 0.4995f, 0.8660254f, false},  // 511 / 1024 rounds down to 0
      {99, 100, 0.5f, 0.8660254f, false},
  };
  const vec2i centre(100, 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.sinA << " " << c.cosA);
    EXPECT_EQ(c.above, CNavigationSys::IsRotatedPointAbove(centre, c.x, c.y, c.sinA, c.cosA));
  }
}

TEST_F(NavigationSysTest, FollowingTheRouteNeedsGuidanceOrASimulationOnARouteOfTypeTwo) {
  CJSRClient* client = server->GetClient();
  client->GetNavigationService(true);
  // Route 3 of driving mode 2 (the route's own stored speeds).
  CRoutingEngine* routed = guidanceMap->RoutedEngine();
  ASSERT_NE(nullptr, routed);
  routed->SetRouteType(2, 0);
  Adopt(3, routed);
  EXPECT_FALSE(nav().IsFollowingRoute());  // no route bound
  nav().SetRoutingObj(nullptr, 3, client, 0xFFFFFFFFu);
  EXPECT_FALSE(nav().IsFollowingRoute());  // neither guiding nor simulating
  // A fly-over along the bound route, then stopped (which unbinds it).
  ASSERT_EQ(0, service().GetTripTour().StartFly(false));
  EXPECT_TRUE(service().IsSimulating());
  EXPECT_TRUE(nav().IsFollowingRoute());
  service().GetTripTour().StopFly(false);
  EXPECT_FALSE(service().IsSimulating());
  EXPECT_FALSE(nav().IsFollowingRoute());
  nav().SetRoutingObj(nullptr, 3, client, 0xFFFFFFFFu);
  nav().SetNavigationActive(true);
  EXPECT_TRUE(nav().IsFollowingRoute());
  routed->SetRouteType(1, 0);
  EXPECT_FALSE(nav().IsFollowingRoute());
  // (bound twice: before the fly-over and again after it)
  EXPECT_EQ(2, log().CountLevel(TQ7_LOG_ERROR, "CNavigationSys::SetRoutingObj - route index 3, route draw data"));
}

TEST_F(NavigationSysTest, WithoutAnEngineEveryQueryIsNeutral) {
  DestroyEngine();
  CNavigationSys nav;
  nav.GpsDataUpdated(Fix(52.5, 4.9), true);
  EXPECT_FALSE(nav.HasGpsFix(false));
  EXPECT_FALSE(nav.IsNavigationActive());
  EXPECT_FALSE(nav.IsPositionOffMap());
  EXPECT_EQ(-1, nav.GetEngineMapId());
  EXPECT_EQ(-1, nav.GetNearestPathLinkIndex());
  EXPECT_EQ(0, nav.ResetMatching());
  EXPECT_EQ(0.0f, nav.GetLookAheadDistance());
  // The arrow's position (kept at 32 per map unit) stands in.
  nav.GetArrow()->SetPosition(vec2d(100.0, -200.5), 0.0, 0.0, 0.0, false, 0.0f);
  vec2i p;
  nav.GetCurrentPosition(&p);
  EXPECT_EQ(100, p.x);
  EXPECT_EQ(-201, p.y);
}

TEST_F(NavigationSysTest, TheGuidanceEngineSpeaksThroughThePromptOfTheScene) {
  wayline_test::SoundIdRecorder prompt;
  prompt.strings = {{12, "turn left"}, {40, "in"}};
  ASSERT_TRUE(scene().InitNavSys(&prompt));
  tq7Api::Audio::IPrompt* p = nav().GetGpsAndNav()->GetEngine()->GetAudioPrompt();
  ASSERT_EQ(&prompt, p);
  const uint16 ids[] = {40, 7};
  p->AddSoundId(12);
  p->AddSoundIds(ids, 2);
  p->AddText(u"200 m", u"200 m");
  EXPECT_EQ(4u, p->GetItemsCount());
  EXPECT_EQ(1000, p->GetItem(3));
  p->Play();
  EXPECT_EQ(0u, p->GetItemsCount());
  EXPECT_EQ((std::vector<std::string>{"turn left|in|#7|200 m"}), prompt.RenderAll());
  // The engine is made again on a second start; the routing engine is kept.
  EXPECT_TRUE(scene().InitNavSys(nullptr));
  EXPECT_EQ(nullptr, nav().GetGpsAndNav()->GetEngine()->GetAudioPrompt());
}

// The published position names the place guidance matched it to: the
// street of the matched road and the areas around it in its address, as the
// instruction and the position service's listeners read it.
TEST_F(NavigationSysTest, ThePublishedPositionCarriesTheAddressOfTheMatchedRoad) {
  AttachPositions();
  BindTownMap();
  CPositionService& published = *client().GetPositionService(true);
  wayline_test::PositionRecorder heard;
  ASSERT_EQ(0, published.AddListener(&heard, 1000));
  auto street = [](const tq7Api::IPosition& p) {
    const tq7Api::IAddressInfo* a = p.GetAddress();
    return a ? std::u16string(a->GetField(5).GetBuffer(), a->GetField(5).GetLength()) : u"(none)";
  };
  auto deliver = [&](double lat, double lon, int64 second) {
    wayline_test::GpsFix l;
    l.latitude = lat;
    l.longitude = lon;
    l.fixTime = l.deviceTime = (int64(1554642000) + second) * 1000000;
    l.timeValid = l.hasPositionStatus = l.hasAccuracy = l.validFix = true;
    l.satellites = 8;
    l.accuracy = 8.0f;
    positions.Deliver(l);
    engine->GetSensorSys().SensorDataUpdate();
  };
  deliver(kStreetLat, kStreetLon, 0);
  ASSERT_NE(-1, gn().GetProgress().match.nLinkID) << "matched to the street";
  EXPECT_EQ(u"North Street", street(nav().GetPosition()));
  EXPECT_EQ(u"North Street", street(published.GetPosition()));
  ASSERT_NE(nullptr, info().GetInstructionPosition());
  EXPECT_EQ(u"North Street", street(*info().GetInstructionPosition()));
  // Kilometres from every street the position names no street.
  deliver(kStreetLat + 0.2, kStreetLon + 0.2, 1);
  EXPECT_EQ(u"", street(nav().GetPosition()));
  EXPECT_EQ(u"", street(published.GetPosition()));
  published.RemoveListener(&heard);
}

TEST_F(NavigationSysTest, WithoutGuidanceOnlyTheCurrentRoadReachesTheInstruction) {
  // A run's listener is there, but the navigation system does not guide.
  StartGuidance();
  nav().SetNavigationActive(false);
  const int handed = guidance.infos;
  FillRecord();
  Feed(Fix(52.5, 4.9));
  EXPECT_EQ(u"NLD", Str(info().currentCountry));
  EXPECT_EQ(u"Main Street", Str(info().currentStreet));
  ASSERT_EQ(1u, info().currentNumbers.GetCount());
  EXPECT_EQ(u"N201", Str(info().currentNumbers.At(0)->m_wszText));
  EXPECT_EQ(3, info().currentRoadClass);
  EXPECT_FALSE(info().linkData);
  EXPECT_EQ(u"", Str(info().nextStreet));
  EXPECT_EQ(0.0, info().distToNextTurn);
  EXPECT_FALSE(info().IsChanged()) << "the change is taken by the step";
  EXPECT_EQ(handed, guidance.infos) << "handed to the service only while guiding";
  EXPECT_EQ(&guidance, service().GetNavigationListener());
}

TEST_F(NavigationSysTest, WhileGuidingTheNextInstructionIsFilledAndPublished) {
  StartGuidance();
  FillRecord();
  gn().GetProgress().nNextTurnSegID = 2;
  // The application that shows waypoint turns with their own icon.
  tq7Platform::SetProductCode(uint16(CNavigationInfo::kWaypointIconApp));
  Feed(Fix(52.5, 4.9));
  tq7Platform::SetProductCode(uint16(0));
  CNavigationInfo& i = info();
  EXPECT_EQ(u"Oak Lane", Str(i.nextStreet));
  EXPECT_EQ(2, i.nextExitNumber);
  EXPECT_EQ(16019u, i.icons[0].GetIndex()) << "type 25, second variant";
  EXPECT_EQ(5, i.turns[0].GetKind());
  EXPECT_EQ(uint32(kWaypointTurnIcon), i.icons[1].GetIndex()) << "a waypoint ahead of the destination";
  EXPECT_EQ(1, i.turns[1].GetKind());
  EXPECT_EQ(420.0, i.distToNextTurn);
  EXPECT_EQ(31u, i.timeToNextTurn);
  EXPECT_EQ(900.0, i.distToSecondTurn);
  EXPECT_EQ(7, i.turns[0].GetValue());
  EXPECT_EQ(8, i.turns[1].GetValue());
  EXPECT_EQ(4, i.turns[0].GetGeometry().GetMode());
  EXPECT_EQ(u"Centrum", Str(i.signpostText));
  ASSERT_EQ(1u, i.signpost.GetItemCount());
  EXPECT_EQ(u"Oak Lane (N44)", Str(i.destinationText));
  EXPECT_EQ(300u, i.timeToDestination);
  EXPECT_EQ(4000.0, i.distToDestination);
  EXPECT_EQ(2500.0, i.distToWaypoint);
  EXPECT_NEAR(190.0f, i.waypointDirection, 1e-4) << "bearing 170 at heading 0";
  EXPECT_EQ(3100.0, i.straightDistance);
  EXPECT_EQ(0, i.status);
  EXPECT_GE(i.passedInstructions, 0);
  EXPECT_GE(i.linkIndex, 0);
  EXPECT_EQ(1, guidance.infos);
  EXPECT_EQ(&i, guidance.last);
  EXPECT_FALSE(i.IsChanged()) << "the change is taken by the step";
  // Without lanes in the record the lanes are cleared; with lanes on a
  // route that is not of type 2 they are taken with the instruction text.
  gn().NavInfo().lanes.m_arrItems.resize(2);
  gn().NavInfo().wszNextInstruction = u"Turn left onto Oak Lane";
  int published = guidance.infos;
  Feed(Fix(52.5, 4.9));
  EXPECT_EQ(2u, i.lanes.m_arrItems.size());
  EXPECT_EQ(u"Turn left onto Oak Lane", Str(i.nextInstruction));
  EXPECT_EQ(published + 1, guidance.infos) << "each changed instruction is published once";
  published = guidance.infos;
  guidanceMap->RoutedEngine()->SetRouteType(2, 0);
  Feed(Fix(52.5, 4.9));
  EXPECT_EQ(0u, i.lanes.m_arrItems.size());
  EXPECT_EQ(published + 1, guidance.infos);
  EXPECT_EQ(&i, guidance.last);
}

// The compass heading that turns the waypoint direction is also the
// heading the map service shows, whatever view the map service is in.
TEST_F(NavigationSysTest, TheCompassHeadingOfTheWaypointDirectionReachesTheMapService) {
  CMapService mapService;
  mapService.viewMode = 0;
  TStaticDataLinks links;
  links.engine = CStaticData::GetEngine();
  links.sceneMgr = CStaticData::GetSceneMgr();
  links.renderer = CStaticData::GetRenderer();
  links.labelMgr = CStaticData::GetLabelMgr();
  links.jsrServer = CStaticData::GetJSRServer();
  CMapService* before = CStaticData::GetMapService();
  links.mapService = &mapService;
  CStaticData::SetEngineLinks(links);
  StartGuidance();
  FillRecord();
  TQ7::TAdvancedLocation l = Fix(52.5, 4.9);
  l.compass[0] = 90.0;
  l.compass[1] = 5.0;
  Feed(l);
  links.mapService = before;
  CStaticData::SetEngineLinks(links);
  EXPECT_NEAR(M_PI / 2, mapService.shownHeading, 1e-9);
  EXPECT_NEAR(100.0f, info().waypointDirection, 1e-3) << "bearing 170 at heading 90";
}

TEST_F(NavigationSysTest, OffTheRouteWhileGuidingNeitherRoadBlockIsRefreshed) {
  StartGuidance();
  FillRecord();
  Feed(Fix(52.5, 4.9));
  ASSERT_EQ(u"Oak Lane", Str(info().nextStreet));
  TNavInfo& r = gn().NavInfo();
  r.bNoRoute = 1;
  r.wszCurrentStreet = u"Elm Road";
  r.wszNextStreet = u"Birch Way";
  r.nDistToNextTurn = 50;
  Feed(Fix(52.5, 4.9));
  EXPECT_EQ(u"Main Street", Str(info().currentStreet));
  EXPECT_EQ(u"Oak Lane", Str(info().nextStreet));
  EXPECT_EQ(420.0, info().distToNextTurn);
  EXPECT_EQ((std::vector<std::string>{"on route", "off route"}), guidance.events);
  // Back on the route both blocks follow again.
  r.bNoRoute = 0;
  Feed(Fix(52.5, 4.9));
  EXPECT_EQ(u"Elm Road", Str(info().currentStreet));
  EXPECT_EQ(u"Birch Way", Str(info().nextStreet));
  EXPECT_EQ(50.0, info().distToNextTurn);
}

TEST_F(NavigationSysTest, GuidanceFollowsTheEngineQueries) {
  EXPECT_FALSE(nav().GetGpsAndNav()->IsGuiding());
  EXPECT_FALSE(nav().IsBoundRouteAvailable());
  StartGuidance();
  CGpsAndNavEng& facade = *nav().GetGpsAndNav();
  EXPECT_TRUE(facade.IsRouteAvailable(true));
  EXPECT_TRUE(facade.IsGuiding());
  gn().GetProgress().match.nPathLinkID = TQ7INT_MAX;
  EXPECT_FALSE(facade.IsGuiding()) << "off the route";
  gn().GetProgress().match.nPathLinkID = 3;
  gn().GetProgress().nGuidanceState = 6;
  EXPECT_FALSE(facade.IsGuiding());
  // The bound route is asked of the route instance's own routing engine.
  Adopt(5, guidanceMap->RoutedEngine());
  EXPECT_TRUE(nav().IsBoundRouteAvailable());
  // The next turn held while frozen.
  int32 out = -1;
  gn().GetProgress().nNextTurnSegID = 4;
  EXPECT_EQ(4, facade.GetNextTurnSegmentIndex(&out));
  gn().GetProgress().bNextTurnFrozen = 1;
  gn().GetProgress().nFrozenNextTurnSegID = 3;
  EXPECT_EQ(3, facade.GetNextTurnSegmentIndex(&out));
  EXPECT_EQ(3, out);
}

TEST_F(NavigationSysTest, SpeedLimitOfTheCurrentLink) {
  struct Case {
    int32 linkId;
    int8 roadClass;
    uint8 limit;
    int32 kmh;
  } cases[] = {{7, 3, 50, 50}, {-1, 3, 50, -1}, {7, 11, 50, -1}, {7, 10, 80, 80}, {7, 3, 255, -1}};
  for (const Case& c : cases) {
    CGPSInfo& g = gn().GetProgress();
    g.match.nLinkID = c.linkId;
    g.nRoadClass = c.roadClass;
    g.nSpeedLimit = c.limit;
    EXPECT_EQ(c.kmh, nav().GetGpsAndNav()->GetSpeedLimit()) << c.linkId << " " << int(c.roadClass);
  }
  EXPECT_EQ(-1.0f, nav().GetRoadSpeedLimitMs(-1));
  EXPECT_NEAR(50 / 3.6, nav().GetRoadSpeedLimitMs(50), 1e-5);
  // Without a bound map the country of the road is not asked.
  gn().NavInfo().wszCurrentCountry = u"GBR";
  Feed(Fix(52.5, 4.9));
  EXPECT_NEAR(50 / 3.6, nav().GetRoadSpeedLimitMs(50), 1e-5);
  // Unguided satellite fixes hand the limit to the instruction in m/s.
  gn().GetProgress().nSpeedLimit = 100;
  gn().GetProgress().nRoadClass = 2;
  Feed(Fix(52.5, 4.9));
  EXPECT_NEAR(100 / 3.6, info().speedLimit, 1e-4);
}

TEST_F(NavigationSysTest, RoadsOfMilesCountriesRoundToFiveMilesPerHour) {
  nav_test::GuidanceMap bound(false, 6);
  WriteMap(6);
  Feed(Fix(52.5, 4.9));
  ASSERT_EQ(6, nav().GetEngineMapId());
  struct Case {
    const char16_t* country;
    int32 kmh;
    double ms;
  } cases[] = {
      {u"GBR", 50, 30 * 0.44702778961997003},   // 31.07 mph
      {u"USA", 100, 60 * 0.44702778961997003},  // 62.14 mph
      {u"USA", 90, 55 * 0.44702778961997003},   // 55.93 mph
      {u"VIR", 40, 25 * 0.44702778961997003},   // 24.86 mph
      {u"PRI", 8, 5 * 0.44702778961997003},     // 4.97 mph
      {u"NLD", 50, 50 / 3.6},
  };
  for (const Case& c : cases) {
    gn().NavInfo().wszCurrentCountry = c.country;
    Feed(Fix(52.5, 4.9));
    EXPECT_NEAR(c.ms, nav().GetRoadSpeedLimitMs(c.kmh), 1e-5) << c.kmh;
  }
}

TEST_F(NavigationSysTest, PositionIsPublishedToThePositionServiceOfTheClient) {
  CPositionService& positions = *client().GetPositionService(true);
  wayline_test::PositionRecorder listener;
  ASSERT_EQ(0, positions.AddListener(&listener, 1000));
  Feed(Fix(52.5, 4.9));
  ASSERT_EQ(1u, listener.methods.size());
  EXPECT_EQ(3, listener.methods[0]) << "a satellite fix";
  EXPECT_EQ(52.5, positions.GetPosition().GetQualifiedCoordinates().GetCoordinates().GetLatitude());
  // An emulated location changes the position only, and tells nobody.
  TQ7::TAdvancedLocation emulated = Fix(52.5, 4.9);
  emulated.locationKind = TQ7::kLocationEmulator;
  Feed(emulated);
  EXPECT_EQ(1u, listener.methods.size());
  EXPECT_EQ(1, positions.GetPosition().GetMethod());
  EXPECT_EQ(52.5, positions.GetLastValidPosition().GetQualifiedCoordinates().GetCoordinates().GetLatitude());
  positions.RemoveListener(&listener);
}

// The selected match is the candidate the matching of the last fix chose,
// read through the match view: on the town's street it is the current
// match; far from every street nothing is chosen.
TEST_F(NavigationSysTest, SelectedMatchComesFromTheMatchView) {
  int32 link = -1, segment = -1;
  EXPECT_FALSE(nav().GetSelectedMatch(&link, &segment)) << "no candidates";
  BindTownMap();
  Feed(Fix(kStreetLat, kStreetLon));
  Feed(Fix(kStreetLat, kStreetLon + 0.0001));
  ASSERT_EQ(6, nav().GetEngineMapId());
  const CGPSInfo& g = gn().GetProgress();
  ASSERT_NE(-1, g.match.nLinkID) << "matched to the street";
  IMatchInfo* view = gn().GetMatchInfo();
  ASSERT_LT(0, view->GetCount());
  const int32 selected = view->GetSelectedIndex();
  ASSERT_TRUE(selected >= 0 && selected < view->GetCount());
  ASSERT_TRUE(nav().GetSelectedMatch(&link, &segment));
  EXPECT_EQ(g.arrCandidates[selected].nLinkID, g.match.nLinkID);
  EXPECT_EQ(g.match.nPathLinkID, link);
  EXPECT_EQ(g.match.nShapeSeg, segment);
  EXPECT_EQ(view->GetItem(selected)->GetPathLinkIndex(), link);
  // Kilometres from every street: candidates may stand, none is chosen.
  Feed(Fix(kStreetLat + 0.2, kStreetLon + 0.2));
  EXPECT_FALSE(nav().GetSelectedMatch(&link, &segment)) << "nothing near";
  // A reset of the matching empties the view.
  Feed(Fix(kStreetLat, kStreetLon));
  Feed(Fix(kStreetLat, kStreetLon + 0.0001));
  nav().ResetMatching();
  EXPECT_EQ(0, gn().GetMatchInfo()->GetCount());
  EXPECT_FALSE(nav().GetSelectedMatch(&link, &segment));
}

// Tiles of the scene's map whose download has ended bring new road data:
// the next position starts the matching afresh. A position without a valid
// fix matches nothing, so what it leaves shows whether the matching was
// reset.
TEST_F(NavigationSysTest, ArrivedTilesOfTheShownMapRestartTheMatching) {
  BindTownMap();
  AttachView(6);
  CQTMapMgr* map = scene().GetCurrentMap();
  ASSERT_NE(nullptr, map);
  Feed(Fix(kStreetLat, kStreetLon));
  Feed(Fix(kStreetLat, kStreetLon + 0.0001));
  ASSERT_EQ(6, nav().GetEngineMapId());
  const int32 candidates = gn().GetMatchInfo()->GetCount();
  ASSERT_LT(0, candidates) << "matched to the street";
  auto lostFix = [](double lon) {
    TQ7::TAdvancedLocation l = Fix(kStreetLat, lon);
    l.fixValid = 0;
    return l;
  };
  Feed(lostFix(kStreetLon + 0.0002));
  EXPECT_EQ(candidates, gn().GetMatchInfo()->GetCount()) << "nothing arrived: the candidates stay";

  // a tile asked for earlier has arrived (it is no longer pending)
  const vec2i street(int32(kStreetLon * 100000), int32(kStreetLat * 100000));
  CQTreeNode* node = map->GetNode(map->GetTileId(street, 0xFFFFFFFFu), true, false);
  ASSERT_NE(nullptr, node);
  ASSERT_FALSE(node->GetStatus() & kTS_Pending);
  map->GetDownloadList().push_back(node);
  Feed(lostFix(kStreetLon + 0.0003));
  EXPECT_TRUE(map->GetDownloadList().empty()) << "the arrived tile left the list";
  EXPECT_EQ(0, gn().GetMatchInfo()->GetCount()) << "the matching started afresh";
  // nothing new: the next positions match as before
  Feed(Fix(kStreetLat, kStreetLon));
  Feed(Fix(kStreetLat, kStreetLon + 0.0001));
  EXPECT_LT(0, gn().GetMatchInfo()->GetCount());
}

TEST_F(NavigationSysTest, SpeakingTheCurrentInstructionNeedsTheBoundRoute) {
  wayline_test::SoundIdRecorder prompt;
  ASSERT_TRUE(scene().InitNavSys(&prompt));
  CGPSInfo& g = gn().GetProgress();
  g.bRouteStart = 0;
  g.arrAnnounced[2] = 1;
  EXPECT_FALSE(nav().SpeakCurrentInstruction());
  EXPECT_EQ(1, g.bRouteStart) << "the announcements start again";
  EXPECT_EQ(0, g.arrAnnounced[2]);
  EXPECT_EQ(0, prompt.textSupportQuestions) << "no spoken turns decided without a route";
  StartGuidance();
  Adopt(5, guidanceMap->RoutedEngine());
  EXPECT_FALSE(nav().SpeakCurrentInstruction()) << "the prompt was not busy";
  EXPECT_EQ(1, prompt.textSupportQuestions) << "the spoken turns are decided for the voice once";
}

TEST_F(NavigationSysTest, RoutePreferencesOfTheReservedRoutingEngine) {
  tq7Api::IRoutePreferences* prefs = nav().GetRoutePreferences();
  ASSERT_NE(nullptr, prefs);
  EXPECT_FALSE(gn().HasTransportPreference());
  nav().SetRoutePreferenceValue(2);
  EXPECT_EQ(2, prefs->GetCarType());
  EXPECT_TRUE(gn().HasTransportPreference());
  // Without an engine the value goes nowhere.
  DestroyEngine();
  CNavigationSys bare;
  bare.SetRoutePreferenceValue(1);
  EXPECT_EQ(nullptr, bare.GetRoutePreferences());
}

TEST_F(NavigationSysTest, TheArrowTravelsWithTheSavedView) {
  TMapViewState a, b;
  nav().GetArrow()->SetMapPosition(120, -340);
  nav().SaveState(&a);
  nav().GetArrow()->SetMapPosition(TQ7INT_MAX, TQ7INT_MAX);
  nav().SaveState(&b);
  nav().RestoreState(&a);
  EXPECT_EQ(120, nav().GetArrow()->GetMapPosition().x);
  EXPECT_EQ(-340, nav().GetArrow()->GetMapPosition().y);
  nav().RestoreState(&b);
  EXPECT_EQ(TQ7INT_MAX, nav().GetArrow()->GetMapPosition().x) << "a hidden arrow stays hidden";
}

TEST_F(NavigationSysTest, StoppingNavigationResetsAndHandsOnTheInstruction) {
  StartGuidance();
  FillRecord();
  Feed(Fix(52.5, 4.9));
  ASSERT_EQ(u"Main Street", Str(info().currentStreet));
  int before = guidance.infos;
  nav().SetNavigationActive(false);
  EXPECT_EQ(u"", Str(info().currentStreet));
  EXPECT_EQ(-1.0f, info().speedLimit);
  EXPECT_EQ(before + 1, guidance.infos);
  // A new start keeps the object and resets it.
  CNavigationInfo* kept = nav().GetNavigationInfo();
  Feed(Fix(52.5, 4.9));
  ASSERT_TRUE(scene().InitNavSys(nullptr));
  EXPECT_EQ(kept, nav().GetNavigationInfo());
  EXPECT_EQ(u"", Str(info().currentStreet));
}

// Sunset and polar night at real places and dates, the reference astronomy
// library against the engine's own sun: the navigation system reports the
// change within its one-minute spacing.
std::string Ephem(const std::string& program) {
  return wayline_test::RunCommand("/usr/bin/python3 -c '" + program + "'");
}

TEST_F(NavigationSysTest, SunsetAtAmsterdamIsReportedWithinAMinute) {
  std::string out = Ephem(
      "import ephem, calendar\n"
      "o = ephem.Observer(); o.lat = \"52.37\"; o.lon = \"4.90\"; o.pressure = 0; o.horizon = \"-0:34\"\n"
      "o.date = \"2026/12/27 06:00\"\n"
      "s = o.next_setting(ephem.Sun()); r = o.next_rising(ephem.Sun(), start=s)\n"
      "print(calendar.timegm(s.datetime().timetuple()), calendar.timegm(r.datetime().timetuple()))\n");
  int64 sunset = 0, sunrise = 0;
  ASSERT_EQ(2, sscanf(out.c_str(), "%lld %lld", reinterpret_cast<long long*>(&sunset),
                      reinterpret_cast<long long*>(&sunrise)))
      << out;
  EXPECT_LT(sunset, sunrise);
  // From five minutes before to five minutes after the sunset, a fix a second.
  int64 start = (sunset - 300) * 1000000;
  engine_test::FakeClock::Advance(uint64(start - int64(engine_test::FakeClock::Read())) / 1000);
  TQ7::TAdvancedLocation l = Fix(52.37, 4.90);
  int64 reported = 0;
  for (int s = 0; s <= 600; ++s) {
    l.fixTime = int64(engine_test::FakeClock::Read());
    Feed(l);
    if (!reported && nav().GetNightFlag()) reported = l.fixTime / 1000000;
    engine_test::FakeClock::Advance(1000);
  }
  // The sun test runs once a minute and its sunset lies within a minute of
  // the reference.
  ASSERT_NE(0, reported);
  EXPECT_GE(reported, sunset - 60);
  EXPECT_LE(reported, sunset + 120);
  EXPECT_EQ(1, std::count(listener.events.begin(), listener.events.end(), "night"));
  EXPECT_EQ(0, std::count(listener.events.begin(), listener.events.end(), "day"));
}

TEST_F(NavigationSysTest, PolarNightAtTromsoBringsNoSunrise) {
  std::string out = Ephem(
      "import ephem\n"
      "o = ephem.Observer(); o.lat = \"69.65\"; o.lon = \"18.96\"; o.date = \"2026/12/27 00:00\"\n"
      "try:\n  o.next_rising(ephem.Sun()); print(\"rises\")\n"
      "except ephem.NeverUpError:\n  print(\"never up\")\n");
  ASSERT_EQ("never up\n", out);
  int64 day = int64(1798329600);  // 2026-12-27 00:00 UTC
  engine_test::FakeClock::Advance(uint64(day * 1000000 - int64(engine_test::FakeClock::Read())) / 1000);
  TQ7::TAdvancedLocation l = Fix(69.65, 18.96);
  for (int minute = 0; minute < 24 * 60 - 1; minute += 10) {
    l.fixTime = int64(engine_test::FakeClock::Read());
    Feed(l);
    EXPECT_EQ(1, nav().GetNightFlag()) << minute;
    engine_test::FakeClock::Advance(600000);
  }
  EXPECT_EQ(0, std::count(listener.events.begin(), listener.events.end(), "day"));
  EXPECT_EQ(0, std::count(listener.events.begin(), listener.events.end(), "night"));
}

}  // namespace
}  // namespace navsys_test

namespace navsys_test {
namespace {

// Drives along the last street of the town route towards the destination.
class RouteEndTest : public NavigationSysTest {
 protected:
  void SetUp() override {
    NavigationSysTest::SetUp();
    ASSERT_TRUE(scene().InitNavSys(&prompt));
    // The route instance names no open map, so a recalculation asks the
    // online service: with connecting allowed (to a port nobody serves) the
    // guided route waits for the connection instead of ending.
    CEngine* e = CStaticData::GetEngine();
    ASSERT_NE(nullptr, e);
    e->GetCommonSettings().SetServicesDirectory("http://127.0.0.1:1");
    e->GetCommonSettings().SetAllowOffboardServices(true);
    e->GetCommonSettings().SetAllowConnection(true);
    connecting = true;
    BindTownMap();
    Feed(Fix(kStreetLat, kStreetLon));
    ASSERT_EQ(6, nav().GetEngineMapId());
    StartGuidance(true);
    int fx, fy, tx, ty;
    ASSERT_TRUE(guidanceMap->LastStretch(fx, fy, tx, ty));
    a = vec2d(fx, fy), b = vec2d(tx, ty);
    // Local frame: x east, y south, 1e-5 degrees; metres per unit by axis.
    ex = (b.x - a.x) * mx, ey = (b.y - a.y) * my, len = std::sqrt(ex * ex + ey * ey);
    ASSERT_LT(45.0, len);
  }
  void TearDown() override {
    if (CEngine* e = connecting ? CStaticData::GetEngine() : nullptr) e->GetCommonSettings().SetAllowConnection(false);
    NavigationSysTest::TearDown();
  }
  bool connecting = false;
  std::vector<std::vector<uint16>> Played() const {
    std::vector<std::vector<uint16>> out;
    for (const auto& p : prompt.played) out.push_back(p.ids);
    return out;
  }
  // The fly-over drives the routed town with no fix source: its locations
  // (kind 3) take the road of real fixes, guidance announces the drive and
  // arrives. (Before the end the route progress asks for the segments of
  // "no next turn", whose walk must end.)
  void FlyOver() {
    CRouteDrawingData* drawing = guidanceMap->RouteDrawing();
    ASSERT_NE(nullptr, drawing);
    // Spoken turns need the map in a guidance view.
    CMapService mapService;
    mapService.viewMode = 1;
    ShowMapService(&mapService);
    CTripTour tour(&scene());
    ASSERT_EQ(0, tour.SetFixedSpeed(10.0));
    ASSERT_TRUE(tour.Init(drawing, nullptr, true));
    int ticks = 0;
    for (; ticks < 400 && nav().IsNavigationActive(); ++ticks) {
      engine_test::FakeClock::Advance(950);
      tour.TimerEvent();
      TQ7::TAdvancedLocation l = tour.GetLocation();
      ASSERT_EQ(3, l.locationKind);
      const size_t heard = prompt.played.size();
      Feed(l);
      if (std::getenv("DEMO_OUTPUT") && prompt.played.size() > heard)
        std::printf("fly-over announcement at %.1f s (%.5f, %.5f): %s\n", (ticks + 1) * 0.95, l.latitude, l.longitude,
                    prompt.Spoken(prompt.played.back()).c_str());
    }
    if (std::getenv("DEMO_OUTPUT")) std::printf("fly-over arrived after %d ticks of 950 ms\n", ticks);
    ShowMapService(nullptr);
    EXPECT_FALSE(nav().IsNavigationActive()) << "arrived after " << ticks << " ticks";
    EXPECT_TRUE(tour.IsEndReached());
    EXPECT_EQ(1u, Heard("destination"));
  }
  // One fix a second, metres before the destination point (negative: past it).
  void Before(double metres, float speed = 10.0f) {
    double t = (len - metres) / len;
    double x = a.x + t * (b.x - a.x), y = a.y + t * (b.y - a.y);
    TQ7::TAdvancedLocation l = Fix((4816000.0 - y) / 100000.0, (1155000.0 + x) / 100000.0);
    l.speed = speed;
    l.speedValid = l.headingValid = 1;
    double heading = std::atan2(ex, -ey) * 180.0 / M_PI;
    l.heading = float(heading < 0 ? heading + 360.0 : heading);
    engine_test::FakeClock::Advance(1000);
    Feed(l);
  }
  // GeodSolve's geodesic distance in metres and the azimuth at the first
  // point, between two positions in degrees.
  static bool Geodesic(double lat1, double lon1, double lat2, double lon2, double& metres, double& azimuth) {
    char cmd[200];
    std::snprintf(cmd, sizeof cmd, "echo %.9f %.9f %.9f %.9f | /usr/bin/GeodSolve -i -p 9", lat1, lon1, lat2, lon2);
    double azi2 = 0;
    return std::sscanf(wayline_test::RunCommand(cmd).c_str(), "%lf %lf %lf", &azimuth, &azi2, &metres) == 3;
  }
  // A fix the whole metres given before the point on the ellipsoid
  // (negative: past it): GeodSolve's direct problem from the point back
  // along the stretch, then of the fix positions (1e-5 degrees) next to
  // that place the one whose geodesic distance from the point rounds to
  // the metres, nearest the stretch.
  void BeforeOnTheEllipsoid(int metres) {
    const double lat2 = (4816000.0 - b.y) / 100000.0, lon2 = (1155000.0 + b.x) / 100000.0;
    const double lat1 = (4816000.0 - a.y) / 100000.0, lon1 = (1155000.0 + a.x) / 100000.0;
    double length = 0, back = 0;
    ASSERT_TRUE(Geodesic(lat2, lon2, lat1, lon1, length, back));
    char cmd[200];
    std::snprintf(cmd, sizeof cmd, "echo %.9f %.9f %.9f %d | /usr/bin/GeodSolve -p 9", lat2, lon2, back, metres);
    double lat = 0, lon = 0, azi2 = 0;
    ASSERT_EQ(3, std::sscanf(wayline_test::RunCommand(cmd).c_str(), "%lf %lf %lf", &lat, &lon, &azi2));
    double bestLat = 0, bestLon = 0, bestAside = 1e9;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const double la = (std::round(lat * 1e5) + dy) / 1e5, lo = (std::round(lon * 1e5) + dx) / 1e5;
        double d = 0, azimuth = 0, aside = 0, ignored = 0;
        ASSERT_TRUE(Geodesic(lat2, lon2, la, lo, d, azimuth));
        ASSERT_TRUE(Geodesic(la, lo, lat, lon, aside, ignored));
        if (std::lround(d) == std::abs(metres) && aside < bestAside) bestLat = la, bestLon = lo, bestAside = aside;
      }
    ASSERT_LT(bestAside, 1.0) << metres << " m";
    TQ7::TAdvancedLocation l = Fix(bestLat, bestLon);
    l.speed = 10.0f;
    l.speedValid = l.headingValid = 1;
    l.heading = float(std::fmod(back + 540.0, 360.0));  // towards the point
    engine_test::FakeClock::Advance(1000);
    Feed(l);
  }
  // Makes service the engine's map service (null: the one before).
  void ShowMapService(CMapService* service) {
    TStaticDataLinks links;
    links.engine = CStaticData::GetEngine();
    links.sceneMgr = CStaticData::GetSceneMgr();
    links.renderer = CStaticData::GetRenderer();
    links.labelMgr = CStaticData::GetLabelMgr();
    links.jsrServer = CStaticData::GetJSRServer();
    if (service && !shownBefore) shownBefore = CStaticData::GetMapService();
    links.mapService = service ? service : shownBefore;
    CStaticData::SetEngineLinks(links);
  }
  CMapService* shownBefore = nullptr;
  const double my = 111132.94444444444 / 100000.0, mx = my * std::cos(48.16 * M_PI / 180.0);
  wayline_test::SoundIdRecorder prompt;
  vec2d a, b;
  double ex = 0, ey = 0, len = 0;
};

// The record counts down the metres left; a fix 25 m past the point
// (with none within 20 m before) counts the waypoint as passed: state 3,
// since the preferences ask for no U-turn wait.
TEST_F(RouteEndTest, RecordCountsDownAndThePointIsPassed) {
  for (double m : {44.0, 40.0, 36.0}) Before(m);
  const TNavInfo& r = gn().GetNavInfo();
  EXPECT_EQ(0, gn().GetProgress().match.nPathLinkID);
  EXPECT_NEAR(36.0, double(r.nDistToDestination), 3.0);
  EXPECT_NEAR(36.0, double(r.nDistToNextTurn), 3.0);
  Before(29.0);
  EXPECT_NEAR(29.0, double(r.nDistToDestination), 3.0);
  Before(23.0);
  EXPECT_EQ(0, gn().GetProgress().bWaypointReached);
  EXPECT_EQ(7, gn().GetProgress().nGuidanceState);
  Before(-25.0);
  EXPECT_EQ(0, gn().GetProgress().bWaypointReached);
  EXPECT_EQ(3, gn().GetProgress().nGuidanceState);
  EXPECT_TRUE(prompt.played.empty());
}

// The edges of the point, placed on the ellipsoid with GeodSolve. Before
// it: the record's metres agree with the geodesic ones to a metre (the
// route's link lengths and the fix positions are whole units), 20 m is not
// yet reached and the point is reached as soon as the record shows less
// than 20 m. Beyond it: 19 m is not yet passed, 20 m is (state 3).
TEST_F(RouteEndTest, NineteenAndTwentyMetresOnTheEllipsoid) {
  for (double m : {44.0, 40.0, 36.0, 29.0, 23.0}) Before(m);
  for (int m : {22, 21, 20, 19, 18, 17}) {
    BeforeOnTheEllipsoid(m);
    const int32 shown = int32(gn().GetNavInfo().nDistToDestination);
    EXPECT_NEAR(m, shown, 1) << m << " m";
    EXPECT_EQ(shown < 20, !prompt.played.empty()) << m << " m";
    if (m == 20) {
      EXPECT_TRUE(prompt.played.empty());
    }
    if (!prompt.played.empty()) break;
  }
  ASSERT_EQ(1u, prompt.played.size());
  EXPECT_EQ((std::vector<uint16>{5}), prompt.played[0].ids);
}

// Beyond the point along the route's last link, on the ellipsoid: the last
// whole-unit fix short of 19 m leaves the waypoint unpassed, the first one
// 20 m beyond passes it (state 3). (A fix between the two falls on either
// side as the route's whole-metre reckoning rounds it.)
TEST_F(RouteEndTest, PassedTwentyMetresBeyondOnTheEllipsoid) {
  for (double m : {44.0, 40.0, 36.0, 29.0, 23.0}) Before(m);
  const double lat2 = (4816000.0 - b.y) / 100000.0, lon2 = (1155000.0 + b.x) / 100000.0;
  struct Beyond {
    double lat = 0, lon = 0, metres = -1;
  } shortOf19, from20;
  for (double t = 15.0 / len; from20.metres < 0 && t < 25.0 / len; t += 0.25 / len) {
    Beyond f;
    f.lat = (4816000.0 - std::round(b.y + t * (b.y - a.y))) / 100000.0;
    f.lon = (1155000.0 + std::round(b.x + t * (b.x - a.x))) / 100000.0;
    double azimuth = 0;
    ASSERT_TRUE(Geodesic(lat2, lon2, f.lat, f.lon, f.metres, azimuth));
    if (f.metres < 19.0) shortOf19 = f;
    if (f.metres >= 20.0) from20 = f;
  }
  ASSERT_GT(shortOf19.metres, 18.0);
  ASSERT_LT(from20.metres, 21.0);
  for (const Beyond& f : {shortOf19, from20}) {
    TQ7::TAdvancedLocation l = Fix(f.lat, f.lon);
    l.speed = 10.0f;
    l.speedValid = l.headingValid = 1;
    const double heading = std::atan2(ex, -ey) * 180.0 / M_PI;
    l.heading = float(heading < 0 ? heading + 360.0 : heading);
    engine_test::FakeClock::Advance(1000);
    Feed(l);
    EXPECT_EQ(f.metres < 19.0 ? 7 : 3, gn().GetProgress().nGuidanceState) << f.metres << " m";
  }
  EXPECT_EQ(0, gn().GetProgress().bWaypointReached);
}

// Within 20 m the waypoint is reached: the first one of the list (the
// start) goes with id 5 and report 1; the destination, one fix later,
// plays id 6, reports 0 and ends guidance.
TEST_F(RouteEndTest, ReachingTheDestinationEndsGuidance) {
  ASSERT_EQ(2, guidanceMap->WaypointCount());
  for (double m : {44.0, 40.0, 36.0, 29.0, 23.0}) Before(m);
  EXPECT_TRUE(prompt.played.empty());
  Before(17.0);
  ASSERT_EQ(1u, prompt.played.size());
  EXPECT_EQ((std::vector<uint16>{5}), prompt.played[0].ids);
  EXPECT_EQ(1, guidanceMap->WaypointCount());
  EXPECT_TRUE(nav().IsNavigationActive());
  EXPECT_EQ(1u, Heard("waypoint"));
  Before(15.0);
  ASSERT_EQ(2u, prompt.played.size());
  EXPECT_EQ((std::vector<uint16>{6}), prompt.played[1].ids);
  EXPECT_FALSE(nav().IsNavigationActive());
  EXPECT_EQ(1u, Heard("destination"));
  // Nothing more once guidance has ended.
  Before(12.0);
  EXPECT_EQ(2u, prompt.played.size());
}

// Leaving the route across a block: once matching has left the route's
// segments, guidance gives the route up (state 4) and asks the navigation service for a
// recalculation of route 5 in mode 1, with the distance offset of 36 km/h
// (80 m and 2 s of travel) and a U-turn direction in the request.
TEST_F(RouteEndTest, LeavingTheRouteRecalculates) {
  // Along the last link from its start, then from 14 m along it across
  // the block beside the link the route came by (on the side where that
  // link starts), heading away from the last link.
  for (double m : {6.0, 10.0}) Before(len - m);
  ASSERT_EQ(7, gn().GetProgress().nGuidanceState);
  // The route came by link 1 and turned into the last link there.
  const CPathSegmentArray& segments = guidanceMap->RoutedEngine()->GetPathSegmentArray();
  ASSERT_GE(segments.size(), 2u);
  ASSERT_EQ(0, segments[segments.size() - 2].m_nLinkArrayID) << "a turn into the last link";
  int px = 0, py = 0;
  ASSERT_TRUE(guidanceMap->PathLinkFirstPoint(1, px, py));
  const double side = (-ey * (px - a.x) * mx + ex * (py - a.y) * my) < 0 ? -1.0 : 1.0;
  const size_t logMark = log().lines.size();
  std::vector<int32> states;
  for (double aside : {20.0, 40.0, 60.0, 80.0, 100.0, 120.0, 140.0, 160.0, 180.0}) {
    const double t = 14.0 / len;
    const double x = a.x + t * (b.x - a.x) - side * aside * ey / len / mx,
                 y = a.y + t * (b.y - a.y) + side * aside * ex / len / my;
    TQ7::TAdvancedLocation l = Fix((4816000.0 - y) / 100000.0, (1155000.0 + x) / 100000.0);
    l.speed = 10.0f;
    l.speedValid = l.headingValid = 1;
    const double heading = std::atan2(-side * ey, -side * ex) * 180.0 / M_PI;
    l.heading = float(heading < 0 ? heading + 360.0 : heading);
    engine_test::FakeClock::Advance(1000);
    Feed(l);
    states.push_back(gn().GetProgress().nGuidanceState);
  }
  // Near the route only the route's own segments are candidates: the match
  // keeps to the link beside the fixes (14 m away, driven the other way)
  // until it leaves the route's segments.
  EXPECT_EQ((std::vector<int32>{7, 7, 7, 7, 7, 7, 7, 4, 4}), states);
  // The guided route's recalculation is asked of the navigation service.
  EXPECT_GE(LogSince(logMark, "CNavigationService::RouteCalculation start"), 1);
  int radius = 0, offset = 0, direction = 0;
  guidanceMap->RecalculationRequest(radius, offset, direction);
  EXPECT_EQ(100, offset);
  EXPECT_NE(0, direction);
  EXPECT_GE(radius, 2000);
}

// The map's location files take their reference from the vehicle: the
// navigation system's current position while it has a fix, none before.
// The installed map offered for the country under the map view: without a
// stored position it is the country under the vehicle while the position
// source has a fix, else the one under the scene's map centre.
TEST_F(NavigationSysTest, TheCountrysMapIsOfferedForTheVehiclesPositionWhileItHasAFix) {
  BindTownMap();
  CSceneWorldMap& world = scene().GetWorldMap();
  ASSERT_FALSE(nav().HasGpsFix(false));
  const vec2i centre = scene().GetMapCentrePoint();
  ASSERT_EQ(-1, world.data.GetCountryAt(centre, 0)) << "no land under the map centre";
  EXPECT_EQ(-1, world.GetCountryMapIndex(false));
  Feed(Fix(kStreetLat, kStreetLon));
  ASSERT_TRUE(nav().HasGpsFix(false));
  vec2i vehicle;
  nav().GetCurrentPosition(&vehicle);
  ASSERT_EQ(int32(kLandCountry), world.data.GetCountryAt(vehicle, 0));
  bool found = false;
  const int32 index = scene().GetInstalledMaps()->FindMapByCountry(kLandCountry, found);
  ASSERT_TRUE(found);
  EXPECT_EQ(index, world.GetCountryMapIndex(false));
}

TEST_F(NavigationSysTest, TheMapsLocationsTakeTheVehiclesPositionWhileItHasAFix) {
  BindTownMap();
  CQTMapMgr* map = scene().GetMultiMapMgr().CreateMap(6);
  ASSERT_NE(nullptr, map);
  IMultiFileLocations* locations = map->GetMultiFileLocations();
  ASSERT_NE(nullptr, locations);
  vec2i p;
  ASSERT_FALSE(nav().HasGpsFix(false));
  EXPECT_EQ(0x7FFFFFFF, locations->GetReferencePosition(false, p)) << "no fix yet";
  EXPECT_EQ(vec2i(0x7FFFFFFF, 0x7FFFFFFF), p);
  Feed(Fix(kStreetLat, kStreetLon));
  ASSERT_TRUE(nav().HasGpsFix(false));
  vec2i vehicle;
  nav().GetCurrentPosition(&vehicle);
  EXPECT_NEAR(kStreetLon * 100000.0, vehicle.x, 1.0);
  EXPECT_EQ(vehicle.x, locations->GetReferencePosition(false, p));
  EXPECT_EQ(vehicle, p);
  scene().GetMultiMapMgr().ReleaseMap(6);
}

// Once the spline lies along the guided route, the heading read with the
// correction turns for the view: its east-west part is scaled by the
// camera's longitude scale over the shown route's, while the route's
// instance is being calculated or queued; otherwise it stays as the engine
// gives it.
TEST_F(RouteEndTest, TheCorrectedHeadingTurnsForTheViewsLongitudeScale) {
  AttachView();
  // the bound route on the town map, shown by the navigation service
  wayline_test::DisownEngine(service(), 5);
  ASSERT_TRUE(wayline_test::AdoptEngine(service(), 5, 6, guidanceMap->RoutedEngine()));
  // (The drawing makes the service the engine's route observer; the town's
  // engine outlives the service, so both are given back at the end.)
  struct GiveBack {
    CNavigationService& service;
    CRoutingEngine* engine;
    ~GiveBack() {
      service.SyncRouteDrawings(nullptr, 0, false);
      engine->SetRouteDrawingObserver(nullptr);
      wayline_test::DisownEngine(service, 5);
    }
  } giveBack{service(), guidanceMap->RoutedEngine()};
  uint32 shown[] = {5};
  ASSERT_TRUE(service().SyncRouteDrawings(shown, 1, false));
  const CRouteDrawingData* drawing = service().GetRouteDrawingData(5);
  ASSERT_NE(nullptr, drawing);
  for (double m : {48.0, 44.0, 40.0}) Before(m, 4.0f);
  ASSERT_TRUE(smoother().HasSpline());
  // the camera far north of the route, so the two scales differ
  C3DCamera& camera = scene().GetMapController()->GetCamera();
  scene().GetMapController()->MoveCameraTo(vec2i(1155000, 6500000), 2000.f, true);
  camera.Update();
  const double k = camera.GetLongitudeScale(), q = drawing->GetLongitudeScale();
  ASSERT_GT(std::fabs(k - q), 0.05);
  struct Case {
    int32 status;
    bool turned;
  } cases[] = {{2, true}, {1, true}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    service().GetRouteInstances()->SetStatus(5, c.status);
    double raw = 0, corrected = 0;
    ASSERT_TRUE(nav().GetHeading(&raw, false, false));
    ASSERT_TRUE(nav().GetHeading(&corrected, false, true));
    ASSERT_GT(std::fabs(std::sin(raw)), 0.1) << "a heading with an east-west part";
    double expected = raw;
    if (c.turned) {
      expected = std::atan2(k * std::sin(raw) / q, std::cos(raw));
      if (expected < 0) expected += 6.283185307179586;
    }
    EXPECT_NEAR(expected, corrected, 1e-9);
  }
  service().GetRouteInstances()->SetStatus(5, 0);
}

// Along the route the smoother matches to the route's own segments, lays
// the spline through the chain of streets it gathered, shows the position
// on it, and places the follow car further along it.
TEST_F(RouteEndTest, TheShownPositionFollowsTheRouteSpline) {
  // Fixes 4 m apart at 4 m/s.
  for (double m : {48.0, 44.0, 40.0}) Before(m, 4.0f);
  CRouteSplineProcessor& rsp = smoother().GetProcessor();
  ASSERT_TRUE(smoother().HasSpline());
  ASSERT_FALSE(rsp.GetStreets().empty());
  // Every candidate is a route segment.
  const CGPSInfo& g = gn().GetProgress();
  ASSERT_GT(g.nFreeMatchLinkID, 0);
  for (int32 i = 0; i < g.nFreeMatchLinkID; ++i) {
    EXPECT_NE(TQ7INT_MAX, g.arrCandidates[i].nPathLinkID) << i;
  }
  // Point ids fall along each chain; a street's last point carries the id
  // of the next path link's first vertex.
  const TSplineInputPoint* pts = rsp.GetPoints();
  for (const TGeometryStreet& st : rsp.GetStreets()) {
    for (uint32 i = st.first + 1; i < st.end; ++i) EXPECT_LT(int32(pts[i].id), int32(pts[i - 1].id)) << i;
    if (st.pathLink != 0) {
      EXPECT_EQ((st.pathLink - 1) * 100000u, pts[st.end - 1].id);
    }
  }
  // Metres along the last stretch of a point in degrees.
  auto along = [&](double lon, double lat) {
    const double x = lon * 100000.0 - 1155000.0, y = 4816000.0 - lat * 100000.0;
    return ((x - a.x) * mx * ex + (y - a.y) * my * ey) / len;
  };
  // Matched on path link 0 (of the route's 8): the search looked at path
  // links 2 down to 0 only.
  ASSERT_EQ(0, g.match.nPathLinkID);
  ASSERT_FALSE(rsp.GetCollected().empty());
  for (size_t i = 0; i < rsp.GetCollected().size(); ++i) {
    EXPECT_LE(rsp.GetCollected()[i], 2u);
    if (i > 0) {
      EXPECT_LT(rsp.GetCollected()[i], rsp.GetCollected()[i - 1]);
    }
  }
  // The destination's street runs straight ahead, but the route's points
  // end with it: not for a kilometre.
  EXPECT_TRUE(smoother().IsRouteStraightAhead(20));
  EXPECT_FALSE(smoother().IsRouteStraightAhead(1000));
  const TGpsPositionEx& shown = smoother().GetLastOutput();
  EXPECT_EQ(1, shown.fromSpline);
  const double at = along(shown.longitude, shown.latitude);
  EXPECT_NEAR(len - 40.0, at, 3.0);
  // The follow car: 2 s at 4 m/s, clamped by the limits, once the ramp
  // has had a full second.
  struct Case {
    double minimum, maximum, ahead;
  } cases[] = {{0, 100, 8}, {0, 5, 5}, {30, 100, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ahead);
    TFollowCar car;
    car.nLookAheadKind = 0;
    car.dLookAhead = 2.0;
    car.dMinimum = c.minimum;
    car.dMaximum = c.maximum;
    engine_test::FakeClock::Advance(1000);
    ASSERT_TRUE(smoother().ComputeFollowCarInfo(&car));
    EXPECT_NEAR(at + c.ahead, along(car.ptPosition.x, car.ptPosition.y), 1.0);
    EXPECT_NEAR(4.0, car.dSpeed, 1e-6);
  }
}

// Following the route, dead reckoning lasts 30 s instead of 5 s.
TEST_F(RouteEndTest, DeadReckoningOnTheRouteLastsThirtySeconds) {
  // Slowly (0.6 m/s), so that 30 s of dead reckoning stay short of the
  // destination, and for more than 10 s, so that the speed is trusted.
  for (int i = 0; i < 14; ++i) Before(48.0 - 0.6 * i, 0.6f);
  ASSERT_EQ(7, gn().GetProgress().nGuidanceState);
  TQ7::TAdvancedLocation lost = Fix(52.5, 4.9);
  lost.fixValid = 0;
  lost.speedValid = 0;
  int64 sinceStart = 0;
  for (int i = 0; i < 40 && !smoother().IsFlagSet(CSmoother::eDeadReckoningExpired); ++i) {
    engine_test::FakeClock::Advance(1000);
    lost.fixTime = int64(engine_test::FakeClock::Read());
    Feed(lost);
    if (smoother().IsFlagSet(CSmoother::eDeadReckoning)) sinceStart += 1000;
    EXPECT_EQ(7, gn().GetProgress().nGuidanceState) << i;
  }
  EXPECT_TRUE(smoother().IsFlagSet(CSmoother::eDeadReckoningExpired));
  // Counted from the first step with dead reckoning on: expired once more
  // than 30 000 ms have passed.
  EXPECT_EQ(32000, sinceStart);
}

// A drive through a 10 s tunnel on the route: while no fix comes the shown
// position goes on along the route, never back and never off it; once fixes
// are back the blend brings it to them.
TEST_F(RouteEndTest, ThroughATunnelTheShownPositionGoesOnAlongTheRoute) {
  const double v = 0.6;
  auto along = [&](const TGpsPositionEx& p, double* across) {
    const double x = p.longitude * 100000.0 - 1155000.0, y = 4816000.0 - p.latitude * 100000.0;
    const double dx = (x - a.x) * mx, dy = (y - a.y) * my;
    *across = std::fabs(dx * ey - dy * ex) / len;
    return (dx * ex + dy * ey) / len;
  };
  double metres = 48.0;
  for (int i = 0; i < 14; ++i, metres -= v) Before(metres, float(v));
  double across = 0;
  const double entry = along(smoother().GetLastOutput(), &across);
  double last = entry;
  TQ7::TAdvancedLocation lost = Fix(52.5, 4.9);
  lost.fixValid = 0;
  lost.speedValid = 0;
  for (int i = 0; i < 10; ++i, metres -= v) {
    SCOPED_TRACE(i);
    engine_test::FakeClock::Advance(1000);
    lost.fixTime = int64(engine_test::FakeClock::Read());
    Feed(lost);
    const double at = along(smoother().GetLastOutput(), &across);
    EXPECT_GE(at, last) << "never back";
    EXPECT_LT(across, 2.0) << "on the route";
    last = at;
  }
  EXPECT_TRUE(smoother().IsFlagSet(CSmoother::eDeadReckoning));
  EXPECT_FALSE(smoother().IsFlagSet(CSmoother::eDeadReckoningExpired));
  EXPECT_GT(last - entry, 1.0) << "carried on through the tunnel";
  // Out of the tunnel: dead reckoning ends with the first fix and each fix
  // brings the shown position closer to the fixes.
  double gap = 1e9;
  for (int i = 0; i < 5; ++i, metres -= v) {
    Before(metres, float(v));
    EXPECT_FALSE(smoother().IsFlagSet(CSmoother::eDeadReckoning));
    const double now = (len - metres) - along(smoother().GetLastOutput(), &across);
    EXPECT_LT(now, gap) << i;
    gap = now;
  }
  EXPECT_LT(gap, 1.5) << "as close as before the tunnel";
}

// A route that has just started is spoken once: "follow the road" on the
// first step of the spoken turns, then nothing until the destination.
TEST_F(RouteEndTest, TheRouteStartIsSpokenOnce) {
  // Spoken turns need the map in a guidance view.
  CMapService mapService;
  mapService.viewMode = 1;
  ShowMapService(&mapService);
  gn().GetProgress().nAnnounceState = 2;
  for (double m : {44.0, 40.0, 36.0}) Before(m);
  ASSERT_EQ(1u, prompt.played.size());
  EXPECT_EQ((std::vector<uint16>{27}), prompt.played[0].ids);
  EXPECT_EQ(5, gn().GetProgress().nAnnounceState);  // played (4), then moved on by the step
  EXPECT_EQ(0, gn().GetProgress().bRouteStart);
  ShowMapService(nullptr);
}

}  // namespace
}  // namespace navsys_test

namespace navsys_test {
namespace {

// The same drive, starting from no guidance with the computed route bound.
class GuidanceStatesTest : public RouteEndTest {
 protected:
  void SetUp() override {
    RouteEndTest::SetUp();
    NoGuidance();
    ASSERT_TRUE(guidanceMap->RouteTotals(L, T));
  }
  void NoGuidance() {
    CGPSInfo& g = gn().GetProgress();
    g.nGuidanceState = g.nAnnounceState = 0;
    g.bRouteAccepted = g.bRouteSeen = g.bFirstRoute = 0;
    g.nRemainingDist = g.nRemainingTime = 0;
    g.nSmallestDist = g.nSmallestTime = TQ7INT_MAX;
    prompt.played.clear();
  }
  int L = 0, T = 0;
};

// A complete route is announced (3, with the first route's notice 8 when
// the routing engine gives one), accepted and followed; the following fixes
// announce nothing more.
TEST_F(GuidanceStatesTest, CompleteRouteIsAnnouncedAndFollowed) {
  struct Case {
    int32 firstRoute;
    uint8 notice;
    std::vector<uint16> ids;
  } cases[] = {{0, 1, {3}}, {1, 0, {3}}, {1, 1, {3, 8}}};
  // The route as computed from the position: the 44 m to the destination.
  guidanceMap->SetRouteTotals(50, 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "first " << c.firstRoute << " notice " << int(c.notice));
    NoGuidance();
    gn().GetProgress().bFirstRoute = c.firstRoute;
    guidanceMap->SetFirstRouteNotice(c.notice != 0);
    Before(44.0);
    const CGPSInfo& g = gn().GetProgress();
    EXPECT_EQ(7, g.nGuidanceState);
    EXPECT_EQ(1, g.bRouteAccepted);
    EXPECT_EQ(0, g.bFirstRoute);
    EXPECT_EQ(3, g.nAnnounceState) << "ready to be announced, one fix on";
    EXPECT_EQ((std::vector<std::vector<uint16>>{c.ids}), Played());
    Before(40.0);
    EXPECT_EQ(7, g.nGuidanceState);
    EXPECT_EQ(1u, prompt.played.size());
  }
}

// A fly-over that guidance starts from no route: the route is computed
// from the position, accepted and driven. Every manoeuvre of the route is
// heard in its order, the left turn at the end of the start link too (the
// first direction word of each prompt, repeats joined); then the
// destination. The start waypoint the first link carries is not taken as
// reached at that link's end.
TEST_F(GuidanceStatesTest, AFlyOverFromNoGuidanceAnnouncesEveryManoeuvreOfTheRoute) {
  std::vector<uint16> manoeuvres;
  CRoutingEngine* routed = guidanceMap->RoutedEngine();
  CPathSegmentArray& segments = routed->GetPathSegmentArray();
  for (uint32 i = 0; i < segments.size(); ++i) {
    if (segments[i].m_nTurnID == eTurnRight) manoeuvres.push_back(92);
    if (segments[i].m_nTurnID == eTurnLeft) manoeuvres.push_back(93);
  }
  ASSERT_EQ((std::vector<uint16>{93, 92, 93}), manoeuvres) << "left onto the avenue, right and left again";
  // The first manoeuvre lies where the start link ends.
  ASSERT_EQ(routed->GetPathLinkSize() - 2, segments[1].m_nLinkArrayID);
  FlyOver();
  std::vector<uint16> heard;
  for (const std::vector<uint16>& ids : Played()) {
    const auto word = std::find_if(ids.begin(), ids.end(), [](uint16 id) { return id == 92 || id == 93; });
    if (word != ids.end() && (heard.empty() || heard.back() != *word)) heard.push_back(*word);
  }
  EXPECT_EQ(manoeuvres, heard);
  const std::vector<std::vector<uint16>> played = Played();
  ASSERT_GE(played.size(), 3u);
  EXPECT_EQ((std::vector<uint16>{3}), played[0]) << "the route";
  // The first turn lies within the medium distance from the start: it is
  // announced at once, with no "follow the road" before it.
  EXPECT_EQ((std::vector<uint16>{75, 100, 93}), played[1]) << "200 metres turn left";
  EXPECT_EQ((std::vector<uint16>{6}), played.back()) << "the destination";
  // No waypoint is reached on the way: a waypoint prompt comes only after
  // the last manoeuvre.
  size_t lastTurn = 0, firstWaypoint = played.size();
  for (size_t i = 0; i < played.size(); ++i) {
    const std::vector<uint16>& ids = played[i];
    if (std::find(ids.begin(), ids.end(), uint16(92)) != ids.end() ||
        std::find(ids.begin(), ids.end(), uint16(93)) != ids.end())
      lastTurn = i;
    if (ids == std::vector<uint16>{5} && firstWaypoint == played.size()) firstWaypoint = i;
  }
  EXPECT_GT(firstWaypoint, lastTurn);
}

// What the routing engine reports while a route is awaited: failures play
// 1 (and 7), report -4 and end guidance; a cancellation plays 1 twice and
// reports nothing; status 2 waits in state 1.
TEST_F(GuidanceStatesTest, RoutingFailuresEndGuidance) {
  struct Case {
    uint32 status;
    std::vector<std::vector<uint16>> played;
    int32 state;
    size_t reports;
  } cases[] = {
      {0u, {}, 2, 0},
      {1u, {{1, 7}}, 0, 1},
      {17u, {{1, 1}}, 0, 0},
      {2u, {}, 1, 0},
      {6u, {{1}}, 0, 1},
  };
  guidanceMap->SetRouteDelivered(false);
  // Nothing to route to, so that no new computation starts after a failure.
  guidanceMap->SetWaypointsRoutable(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "status " << c.status);
    // A failure before ended the run: each case binds the route afresh.
    if (!nav().IsNavigationActive()) {
      guidanceMap->SetRouteDelivered(true);
      guidanceMap->RoutedEngine()->SetError(0);
      StartGuidance(true);
      guidanceMap->SetRouteDelivered(false);
    }
    NoGuidance();
    gn().GetProgress().nGuidanceState = 2;
    guidanceMap->SetRoutingStatus(c.status);
    guidance.events.clear();
    Before(44.0);
    EXPECT_EQ(c.played, Played());
    EXPECT_EQ(c.state, gn().GetProgress().nGuidanceState);
    EXPECT_EQ(c.reports, Heard("error -21"));
    guidanceMap->SetRoutingStatus(0);
  }
}

// A computed route against what remained before: much slower or longer
// than the smallest remaining route seen asks for a recalculation (state
// 4, full recalculation flagged); near the waypoint a route 19 s slower
// than what remained waits for a U-turn (state 3); otherwise it is accepted.
TEST_F(GuidanceStatesTest, NewRouteIsCheckedAgainstWhatRemained) {
  L = 6000, T = 900;
  guidanceMap->SetRouteTotals(L, T);
  struct Case {
    const char* what;
    int32 smallestTime, smallestDist, remainingTime, longer, uTurns;
    int32 state, fullRecalc;
  } cases[] = {
      {"181 s slower", T - 181, 0, 0, 0, 0, 4, 1},
      {"180 s slower", T - 180, 0, 0, 0, 0, 7, 0},
      {"1001 m longer", 0, L - 1001, 0, 0, 0, 4, 1},
      {"1000 m longer", 0, L - 1000, 0, 0, 0, 7, 0},
      {"fifth longer route", T - 1, 0, 0, 4, 0, 4, 1},
      {"19 s over what remained", 0, 0, T - 19, 0, 0, 3, 1},
      {"18 s over what remained", 0, 0, T - 18, 0, 0, 7, 0},
      {"19 s over, U-turns counted", 0, 0, T - 19, 0, 3, 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CGPSInfo& g = gn().GetProgress();
    g.nGuidanceState = 6;
    g.bRouteAccepted = g.bFullRecalc = 0;
    g.nSmallestTime = c.smallestTime;
    g.nSmallestDist = c.smallestDist;
    g.nRemainingTime = c.remainingTime;
    g.nRemainingDist = 0;
    g.nLongerRoutes = c.longer;
    g.nUTurnCounter = c.uTurns;
    g.nUTurnFlag = 0;
    g.nDistToWaypoint = 150;
    g.nRoadClass = 2;
    EXPECT_TRUE(gn().EvaluateNewRoute());
    EXPECT_EQ(c.state, g.nGuidanceState);
    EXPECT_EQ(c.fullRecalc, g.bFullRecalc);
    EXPECT_EQ(c.state == 7, g.bRouteAccepted != 0);
  }
}

}  // namespace
}  // namespace navsys_test

namespace navsys_test {
namespace {

// The follow steps the display asked of the camera controller, and the
// scene redraws asked with the display's two reasons (6 and 7), in this test.
int32 Follows() { return wayline_test::SeenCameraCalls().follows; }
int32 DisplayRedraws() {
  int32 n = 0;
  for (uint32_t flags : wayline_test::SeenCameraCalls().redraws) n += flags == 6 || flags == 7 ? 1 : 0;
  return n;
}

// Off the map with a destination set and no guidance: the step plays 7
// and reports -2, which reaches the listener as -19 and ends the run (the
// navigation system lets go of the route); the next step says nothing.
TEST_F(GuidanceStatesTest, OffTheMapTheDestinationIsUnreachableAndTheRunEnds) {
  guidanceMap->SetWorldCovered(false);
  guidanceMap->SetRouteDelivered(false);
  for (int step = 1; step <= 2; ++step) {
    SCOPED_TRACE(step);
    if (step == 2) {
      // The run ended: a listener of a new run hears nothing while the
      // navigation system has no route.
      guidanceMap->SetRouteDelivered(true);
      guidanceMap->RoutedEngine()->SetError(0);
      StartGuidance(true);
      guidanceMap->SetRouteDelivered(false);
      nav().SetRoutingObj(nullptr, CNavigationSys::kNoRoute, nullptr, 0xFFFFFFFFu);
    }
    guidance.events.clear();
    engine_test::FakeClock::Advance(1000);
    TQ7::TAdvancedLocation l = Fix(48.40, 11.90);
    l.speed = 10.0f;
    l.speedValid = 1;
    Feed(l);
    EXPECT_TRUE(gn().IsPositionOffMap());
    EXPECT_EQ(0, gn().GetProgress().nGuidanceState);
    EXPECT_EQ((std::vector<std::vector<uint16>>{{7}}), Played());
    EXPECT_EQ(step == 1 ? 1u : 0u, Heard("error -19"));
    EXPECT_EQ(CNavigationSys::kNoRoute, nav().GetRouteIndex());
  }
}

}  // namespace
}  // namespace navsys_test

namespace navsys_test {
namespace {

// The display follows the vehicle: losing the fix for ten seconds clears it
// with exactly one redraw (reason 7 in the main map service's special view,
// else 6); later locations without a fix ask for none.
TEST_F(NavigationSysTest, LosingTheFixClearsTheDisplayWithOneRedraw) {
  AttachView();
  CMapService* main = server->GetAppMapService();
  ASSERT_NE(nullptr, main);
  TQ7::TAdvancedLocation lost = Fix(kStreetLat, kStreetLon);
  lost.fixValid = 0;
  for (bool special : {false, true}) {
    SCOPED_TRACE(special);
    main->specialView = special;
    Feed(Fix(kStreetLat, kStreetLon));
    ASSERT_TRUE(nav().IsDisplayActive());
    const vec2d p = nav().GetGpsAndNav()->GetCurrentPosition();
    EXPECT_EQ(int32(std::lround(p.x)), nav().GetArrow()->GetMapPosition().x);
    EXPECT_EQ(int32(std::lround(p.y)), nav().GetArrow()->GetMapPosition().y);
    const int32 moves = Follows(), redraws = DisplayRedraws();
    engine_test::FakeClock::Advance(10001);
    Feed(lost);
    EXPECT_FALSE(nav().IsDisplayActive());
    EXPECT_EQ(redraws + 1, DisplayRedraws());
    EXPECT_EQ(special ? 7u : 6u, wayline_test::SeenCameraCalls().redraws.back());
    Feed(lost);
    engine_test::FakeClock::Advance(1000);
    Feed(lost);
    EXPECT_EQ(redraws + 1, DisplayRedraws()) << "no redraw once the display is clear";
    EXPECT_EQ(moves, Follows());
  }
}

// While the scene shows the world map alone (no detailed map), a move of
// the vehicle moves the camera and the arrow but the display update asks
// for no redraw of the vehicle (with the main view's special view on, its
// redraw has reason 7, the arrow's own 6); with the detailed map back, the
// next move asks for one.
TEST_F(NavigationSysTest, WhileTheWorldMapIsShownAloneTheVehicleAsksForNoRedraw) {
  AttachView();
  CMapService* main = server->GetAppMapService();
  ASSERT_NE(nullptr, main);
  main->specialView = true;
  Feed(Fix(kStreetLat, kStreetLon));
  ASSERT_TRUE(nav().IsDisplayActive());
  CGPSInfo& g = gn().GetProgress();
  g.ClearHeadings();
  g.arrHeadings[0] = 90.0;
  g.nHeadings = 1;
  // the camera over the vehicle
  vec2i vehicle;
  nav().GetCurrentPosition(&vehicle);
  scene().GetMapController()->MoveCameraTo(vehicle, 2000.f, true);
  scene().GetMapController()->UpdateView(false);
  ASSERT_TRUE(scene().GetMapController()->IsPointVisible(vehicle));
  auto vehicleRedraws = [] {
    const auto& r = wayline_test::SeenCameraCalls().redraws;
    return std::count(r.begin(), r.end(), 7u);
  };
  for (bool alone : {true, false}) {
    SCOPED_TRACE(alone ? "world map alone" : "detailed map");
    scene().GetWorldMap().worldView = alone;
    const auto redraws = vehicleRedraws();
    const int32 moves = Follows();
    g.arrHeadings[0] += 90.0;
    nav().UpdateNavigationDisplay();
    EXPECT_EQ(moves + 1, Follows()) << "the camera follows";
    EXPECT_EQ(redraws + (alone ? 0 : 1), vehicleRedraws());
  }
}

// While the scene does not follow the vehicle (a screen shows something
// else over a running simulation), the arrow keeps moving with the fixes and
// the camera stays; once the scene follows again, the next change moves it.
TEST_F(NavigationSysTest, TheCameraFollowsTheVehicleOnlyWhileTheSceneFollowsIt) {
  AttachView();
  Feed(Fix(kStreetLat, kStreetLon));
  ASSERT_TRUE(nav().IsDisplayActive());
  CGPSInfo& g = gn().GetProgress();
  g.ClearHeadings();
  g.arrHeadings[0] = 90.0;
  g.nHeadings = 1;
  nav().UpdateNavigationDisplay();
  const int32 moves = Follows();
  scene().ClearFollowFlag();
  nav().GetArrow()->SetMapPosition(1, 1);
  g.arrHeadings[0] = 180.0;
  nav().UpdateNavigationDisplay();
  EXPECT_EQ(moves, Follows()) << "the camera stays";
  EXPECT_NE(vec2i(1, 1), nav().GetArrow()->GetMapPosition()) << "the arrow is placed";
  scene().SetFollowFlags();
  g.arrHeadings[0] = 270.0;
  nav().UpdateNavigationDisplay();
  EXPECT_EQ(moves + 1, Follows());
}

// Standing (below 1 km/h) with heading, position, look-ahead and flag as at
// the last move, neither camera nor arrow move; a heading change of any
// size moves them.
TEST_F(NavigationSysTest, AStandingVehicleMovesTheCameraOnlyOnAChange) {
  AttachView();
  Feed(Fix(kStreetLat, kStreetLon));
  ASSERT_LT(gn().GetSpeedKmh(), 1.0f);
  CGPSInfo& g = gn().GetProgress();
  g.ClearHeadings();
  g.arrHeadings[0] = 90.0;
  g.nHeadings = 1;
  nav().UpdateNavigationDisplay();
  const int32 moves = Follows();
  nav().GetArrow()->SetMapPosition(1, 1);
  nav().UpdateNavigationDisplay();
  nav().UpdateNavigationDisplay();
  EXPECT_EQ(moves, Follows()) << "nothing changed";
  EXPECT_EQ(vec2i(1, 1), nav().GetArrow()->GetMapPosition()) << "the arrow was not placed again";
  struct Change {
    const char* what;
    std::function<void()> apply;
  } changes[] = {
      {"heading by 1e-9 degrees", [&] { g.arrHeadings[0] = 90.0 + 1e-9; }},
      {"heading back by 1e-9 degrees", [&] { g.arrHeadings[0] = 90.0; }},
      {"heading to 270 degrees", [&] { g.arrHeadings[0] = 270.0; }},
  };
  for (const Change& c : changes) {
    const int32 before = Follows();
    c.apply();
    nav().UpdateNavigationDisplay();
    EXPECT_EQ(before + 1, Follows()) << c.what;
    nav().UpdateNavigationDisplay();
    EXPECT_EQ(before + 1, Follows()) << c.what << ", then unchanged";
  }
  EXPECT_NE(vec2i(1, 1), nav().GetArrow()->GetMapPosition());
}

// The accuracy circle of the arrow follows the fixes the engine processes:
// the first accuracy shows at once, a change grows the circle linearly over
// 900 ms from the fix that brings it, and an unchanged accuracy at the next
// position leaves it as it is.
TEST_F(NavigationSysTest, TheAccuracyCircleMovesOverNineHundredMillisecondsBetweenFixes) {
  AttachView();
  CNavigationArrow& arrow = *nav().GetArrow();
  auto fixWith = [&](double lon, float accuracy) {
    TQ7::TAdvancedLocation l = Fix(kStreetLat, lon);
    l.accuracy = accuracy;
    const vec2i before = arrow.GetMapPosition();
    engine_test::FakeClock::Advance(1000);
    Feed(l);
    ASSERT_TRUE(nav().IsDisplayActive());
    ASSERT_NE(before, arrow.GetMapPosition()) << "the display placed the arrow";
  };
  fixWith(kStreetLon, 10.0f);
  EXPECT_DOUBLE_EQ(10.0, arrow.GetShownAccuracy());
  EXPECT_EQ(200, arrow.GetCircleRy());
  EXPECT_FALSE(arrow.IsAnimating());
  fixWith(kStreetLon + 0.0002, 30.0f);
  struct At {
    uint64 advanceMs;
    int32 ry;
    bool animating;
  } times[] = {{0, 200, true}, {450, 400, true}, {225, 500, true}, {225, 600, false}, {1000, 600, false}};
  for (const At& t : times) {
    engine_test::FakeClock::Advance(t.advanceMs);
    arrow.GetShownAccuracy();
    EXPECT_EQ(t.ry, arrow.GetCircleRy()) << "after " << t.advanceMs << " ms more";
    EXPECT_EQ(t.animating, arrow.IsAnimating()) << "after " << t.advanceMs << " ms more";
  }
  fixWith(kStreetLon + 0.0004, 30.0f);
  EXPECT_FALSE(arrow.IsAnimating()) << "the same accuracy at the next position";
  EXPECT_EQ(600, arrow.GetCircleRy());
  fixWith(kStreetLon + 0.0006, 20.0f);
  engine_test::FakeClock::Advance(450);
  arrow.GetShownAccuracy();
  EXPECT_EQ(500, arrow.GetCircleRy()) << "halfway from 30 down to 20";
}

// Centring takes positions inside the world only; the last fix stands in
// while none is recent, and nothing happens without one.
TEST_F(NavigationSysTest, CentringKeepsToTheWorld) {
  AttachView();
  CMapController& controller = *scene().GetMapController();
  // The map point under the screen pivot, as the camera now stands.
  auto underPivot = [&] {
    vec2i pivot = controller.GetScreenPivot();
    C3DCamera& camera = controller.GetCamera();
    if (pivot.x == CMapController::kUnset || pivot.y == CMapController::kUnset)
      pivot = vec2i(camera.GetScreenWidth() / 2, camera.GetScreenHeight() / 2);
    vec2i under;
    EXPECT_TRUE(camera.TransformToWorld(pivot, under));
    return under;
  };
  struct Case {
    double x, y;
    bool moves;
  } cases[] = {{18000001.0, 0.0, false}, {18000000.0, 0.0, true},   {-18000000.4, 0.0, true},
               {-18000000.5, 0.0, false}, {0.0, 9000000.0, true},   {0.0, -9000001.0, false},
               {1155405.0, 4815820.0, true}};
  for (const Case& c : cases) {
    // From a camera away from every case's point.
    controller.GetCamera().SetPositionS(32 * 500000, controller.GetCamera().GetPosition().y, 32 * 2000000, nullptr,
                                        false);
    const vec3i before = controller.GetCamera().GetPosition();
    nav().CenterMapOnPosition(vec2d(c.x, c.y), 0, 105, false, nullptr, -1);
    if (c.moves) {
      const vec3i now = controller.GetCamera().GetPosition();
      EXPECT_FALSE(now.x == before.x && now.y == before.y && now.z == before.z) << c.x << " " << c.y;
      // Away from the world's edges, where the camera's own limits hold it,
      // the point lies under the pivot.
      if (std::fabs(c.x) < 17000000 && std::fabs(c.y) < 8000000) {
        const vec2i under = underPivot();
        EXPECT_NEAR(c.x, under.x, 2) << c.x << " " << c.y;
        EXPECT_NEAR(c.y, under.y, 2) << c.x << " " << c.y;
      }
    } else {
      const vec3i now = controller.GetCamera().GetPosition();
      EXPECT_TRUE(now.x == before.x && now.y == before.y && now.z == before.z) << c.x << " " << c.y;
    }
  }
  // No fix yet and no last fix: nothing, but the answer is true.
  const vec3i before = controller.GetCamera().GetPosition();
  EXPECT_TRUE(nav().CenterOnCurrentPosition(0, 105, false, nullptr, -1));
  const vec3i now = controller.GetCamera().GetPosition();
  EXPECT_TRUE(now.x == before.x && now.y == before.y && now.z == before.z);
  Feed(Fix(kStreetLat, kStreetLon));
  controller.GetCamera().SetPositionS(32 * 500000, before.y, 32 * 2000000, nullptr, false);
  EXPECT_TRUE(nav().CenterOnCurrentPosition(0, 105, false, nullptr, -1));
  const vec2d fix = nav().GetGpsAndNav()->GetCurrentPosition();
  const vec2i under = underPivot();
  EXPECT_NEAR(fix.x, under.x, 2);
  EXPECT_NEAR(fix.y, under.y, 2);
}

// Centred without a tilt of its own, the view keeps its 2D or 3D mode;
// coming down from the globe, the 2D view asked for up there decides.
TEST_F(NavigationSysTest, CentringKeepsTheViewModeAskedFor) {
  AttachView();
  CMapController& controller = *scene().GetMapController();
  C3DCamera& camera = controller.GetCamera();
  const float below = controller.GetLevelValue(90), globe = controller.GetGlobeAltitude() * 1.5f;
  struct Case {
    const char* name;
    float altitude;
    bool flat, asked2DAtGlobe, expectFlat;
  } cases[] = {
      {"3D map view", below, false, true, false},
      {"2D map view", below, true, false, true},
      {"globe, 2D asked there", globe, true, true, true},
      {"globe, 3D asked there", globe, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.flat) {
      controller.SetFlatView(false);
    } else {
      controller.SetViewMode(true, false, false);
    }
    camera.SetPositionS(32 * 500000, int32(c.altitude * 32), 32 * 2000000, nullptr, false);
    ASSERT_EQ(c.altitude > below, controller.IsAboveAltitudeThreshold());
    scene().Set2DAboveThreshold(c.asked2DAtGlobe);
    nav().CenterMapOnPosition(vec2d(1155405.0, 4815820.0), 0, 105, false, nullptr, -1);
    ASSERT_LT(controller.GetAltitude(), controller.GetGlobeAltitude());
    const float tilt = camera.GetAngle(C3DCamera::eAxeX);
    if (c.expectFlat) {
      EXPECT_NEAR(1.5707964f, tilt, 1e-3f);
    } else {
      EXPECT_NEAR(controller.GetTiltAngle() * 0.017453292f, tilt, 1e-3f);
    }
  }
  // A tilt given by the caller is taken as it is.
  float given = 50.0f;
  nav().CenterMapOnPosition(vec2d(1155405.0, 4815820.0), 0, 105, false, &given, -1);
  EXPECT_NEAR(50.0f * 0.017453292f, camera.GetAngle(C3DCamera::eAxeX), 1e-3f);
}

using ProgressRecorder = wayline_test::ProgressCalls;

// A route of the town along street 5: from near its west end east, back
// west and east again (a waypoint at each turn), calculated, shown by a map
// service of the engine and bound to the navigation. The town is installed
// with its countries and the world map has its land, so the scene finds the
// shown town under the route.
class ShownRouteTest : public engine_test::TownRouteHost<NavigationSysTest> {
 protected:
  void SetUp() override {
    engine_test::TownRouteHost<NavigationSysTest>::SetUp();
    if (HasFatalFailure()) return;
    engine_test::TestView& v = AttachView(1, true, 480, 640, true);
    ASSERT_NO_FATAL_FAILURE(CalculateTownRoute(1, {West(), East(), West(), East()}, id));
    ASSERT_NO_FATAL_FAILURE(ShowTownRoute(v.service, id));
    shownBy = &v.service;
    data = service().GetRoute(id);
    idle = service().GetStatus(id);
    Bind(id);
    // As the service's route calculation does, the route's engine is
    // registered with the navigation (its guidance follows the engine).
    nav().AttachRouting(&routing());
    controller = scene().GetMapController();
    ASSERT_NE(nullptr, controller);
  }
  void TearDown() override {
    if (server) nav().SetRoutingObj(nullptr, CNavigationSys::kNoRoute, nullptr, 0xFFFFFFFFu);
    engine_test::TownRouteHost<NavigationSysTest>::TearDown();
  }
  static vec2i West() { return engine_test::OnStreet(5, 20); }
  static vec2i East() { return engine_test::OnStreet(5, 1690); }
  void Bind(uint32 route) { nav().SetRoutingObj(nullptr, route, server->GetClient(), 0xFFFFFFFFu); }
  CRoutingEngine& routing() { return *service().GetRouteInstanceData(id); }
  const CPathLinkArray& links() { return routing().GetPathLinkArray(); }
  int32 FirstLink() { return int32(links().size()) - 1; }
  int32 Instructions() { return routing().GetPathSegmentSize(); }
  CNavigationService::TTurnInstructionInfo Instruction(int32 entry) {
    CNavigationService::TTurnInstructionInfo i;
    EXPECT_TRUE(service().GetTurnInstructionInfo(id, entry, &i)) << entry;
    return i;
  }
  static vec2i Point(const CNavigationService::TTurnInstructionInfo& i) {
    return vec2i(int32(i.position.x), int32(i.position.y));
  }
  void SetBusy(bool busy) { service().GetRouteInstances()->SetStatus(id, busy ? 2 : idle); }
  // The view shows a second town (map 2, installed, of the town's
  // countries) in place of the route's.
  void ShowSecondTown() {
    WriteMap(2);
    ASSERT_EQ(1, shownBy->SetMap(2));
    ASSERT_EQ(2u, scene().GetCurrentMap()->GetMapId());
  }
  uint32 id = 0;
  int32 idle = 0;
  CMapService* shownBy = nullptr;
  CRouteDrawingData* data = nullptr;
  CMapController* controller = nullptr;
};

// While the bound route is not being calculated each fix goes to the
// driven track of the route's snapshot (a repeat once) and the map service
// that shows the route is asked to redraw it.
TEST_F(ShownRouteTest, DrivenTrackAndRouteDisplayWhileTheCalculationIsIdle) {
  ASSERT_NE(nullptr, data);
  CRouteSnapshot* snapshot = data->GetSnapshot();
  ASSERT_NE(nullptr, snapshot);
  ASSERT_TRUE(snapshot->GetTrack().empty());
  route_fakes::FakeView view;  // what the drawing asks of its view
  IRouteView* scenes = data->GetView();
  data->SetView(&view);
  // Fixes a second apart: the shown position has reached each fix.
  auto feed = [&](double lon) {
    engine_test::FakeClock::Advance(1000);
    Feed(Fix(52.5, lon));
  };
  feed(4.9);
  feed(4.9);  // a repeat is not appended
  feed(4.901);
  feed(4.901055);  // 490,105.5 units: the unit is 490,105
  SetBusy(true);
  feed(4.902);  // busy: neither
  SetBusy(false);
  data->SetView(scenes);
  const std::vector<vec2i>& track = snapshot->GetTrack();
  ASSERT_EQ(3u, track.size());
  EXPECT_EQ(vec2i(490000, 5250000), track[0]);
  EXPECT_EQ(vec2i(490100, 5250000), track[1]);
  EXPECT_EQ(vec2i(490105, 5250000), track[2]);
  ASSERT_EQ(4u, view.redraws.size());
  for (const auto& r : view.redraws) {
    EXPECT_EQ(static_cast<const void*>(shownBy), r.first);
    EXPECT_EQ(3u, r.second);
  }
}

// The map moved to the shown route's instructions and traffic events.
class InstructionCentringTest : public ShownRouteTest {
 protected:
  bool Show(int32 entry, int32 animation, tq7Api::IProgressListener* l = nullptr) {
    return nav().ShowRouteDescOnMap(int32(id), entry, -1, nullptr, nullptr, animation, l);
  }
  // The camera stands over the instruction of entry (no animation).
  void StandAt(int32 entry) {
    ASSERT_TRUE(Show(entry, 0));
    controller->LeaveFreeViewMode();
  }
  // The map point under the screen's centre.
  vec2i Centre() {
    C3DCamera& camera = controller->GetCamera();
    vec2i under;
    EXPECT_TRUE(camera.TransformToWorld(vec2i(camera.GetScreenWidth() / 2, camera.GetScreenHeight() / 2), under));
    return under;
  }
};

TEST_F(InstructionCentringTest, FailuresReachTheListener) {
  struct Case {
    const char* name;
    bool busy;
    int32 entry;
    std::string complete;
  } cases[] = {
      {"route being calculated", true, 1, "complete -18"},
      {"unknown entry", false, Instructions(), "complete -12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StandAt(0);
    SetBusy(c.busy);
    ProgressRecorder l;
    EXPECT_FALSE(Show(c.entry, 2, &l));
    ASSERT_FALSE(l.Without("status").empty());
    EXPECT_EQ(c.complete, l.Without("status").back());
    EXPECT_EQ(0, wayline_test::SeenCameraCalls().flights);
    SetBusy(false);
  }
  // Without an animation kind the listener hears nothing.
  SetBusy(true);
  ProgressRecorder quiet;
  EXPECT_FALSE(Show(1, 0, &quiet));
  EXPECT_TRUE(quiet.Without("status").empty());
  SetBusy(false);
}

// The waypoint at the street's east end and the turn back there are
// neighbouring instructions at one point.
TEST_F(InstructionCentringTest, NeighbouringEntriesAtOnePointMoveDirectly) {
  int32 k = -1;
  for (int32 e = 1; e + 1 < Instructions() && k < 0; ++e)
    if (Point(Instruction(e)) == Point(Instruction(e + 1))) k = e;
  ASSERT_GE(k, 1) << "no two neighbouring instructions at one point";
  StandAt(0);
  ProgressRecorder l;
  ASSERT_TRUE(Show(k, 1, &l));
  EXPECT_EQ(1, wayline_test::SeenCameraCalls().flights) << "the start to entry " << k << " flies along the route";
  EXPECT_EQ(2, nav().GetCentringRequest().animation) << "animation 1 is kept as 2";
  EXPECT_EQ("start 1", l.Without("status").front());
  controller->LeaveFreeViewMode();
  ASSERT_TRUE(Show(k + 1, 2));
  EXPECT_EQ(1, wayline_test::SeenCameraCalls().flights) << "no flight to the neighbouring entry";
  controller->StepAnimation(true);  // the move's end
  const vec2i under = Centre(), p = Point(Instruction(k + 1));
  EXPECT_NEAR(p.x, under.x, 2);
  EXPECT_NEAR(p.y, under.y, 2);
}

// A flight along up to 2999 m of the route follows every drawn point of
// it, a longer one the first points of its links (and the target): the
// start's flight to the first waypoint is shorter, the one to the
// destination longer.
TEST_F(InstructionCentringTest, LongStretchesAreFlownAlongSampledLinkPoints) {
  const int32 start = Instruction(0).link;
  ASSERT_EQ(FirstLink(), start);
  bool shorter = false, longer = false;
  for (int32 entry : {1, Instructions() - 1}) {
    SCOPED_TRACE(entry);
    const CNavigationService::TTurnInstructionInfo target = Instruction(entry);
    int32 length = 0;
    for (int32 k = target.link; k <= start; ++k) length += links()[uint32(k)].m_nLinkLength;
    StandAt(0);
    const int32 flights = wayline_test::SeenCameraCalls().flights;
    ASSERT_TRUE(Show(entry, 2));
    EXPECT_EQ(flights + 1, wayline_test::SeenCameraCalls().flights);
    if (length <= 2999) {
      shorter = true;
      std::vector<vec2i> drawn;
      ASSERT_TRUE(data->GetRoutePoints(drawn, start, target.link));
      EXPECT_EQ(int32(drawn.size()) + 2, wayline_test::SeenCameraCalls().lastFlightPoints) << "camera, route points, target";
    } else {
      longer = true;
      const int32 target2 = links()[uint32(target.link)].m_ptLinkFirstPoint != Point(target) ? 1 : 0;
      EXPECT_EQ(1 + (start - target.link + 1) + target2, wayline_test::SeenCameraCalls().lastFlightPoints)
          << "camera, the links' first points, target";
    }
    ASSERT_TRUE(controller->IsFreeViewMode());
    EXPECT_EQ(7, controller->GetAnimation()->m_iTag) << "a flight along points";
    controller->LeaveFreeViewMode();
  }
  EXPECT_TRUE(shorter && longer) << "the two flights lie on both sides of 3000 m";
}

TEST_F(InstructionCentringTest, AFarCameraMovesDirectly) {
  // The camera two degrees west of the town: a flight along the route
  // would be shorter than a tenth of the distance.
  StandAt(0);
  C3DCamera& camera = controller->GetCamera();
  const vec3i eye = camera.GetPosition();
  camera.SetPositionS(eye.x - 32 * 200000, eye.y, eye.z, nullptr, false);
  ASSERT_LT(Centre().x, engine_test::kTownX0 - 150000);
  ASSERT_TRUE(Show(1, 2));
  EXPECT_EQ(0, wayline_test::SeenCameraCalls().flights);
}

// A request whose map is not found stays pending (the view shows a second
// installed town of the same countries, and the scene finds the route's
// town under the instruction, not the shown one); the user's pan of 3 camera
// units drops it and takes down the route's highlighted instruction (the
// route's drawing asks its view for a redraw), 2 do not.
TEST_F(InstructionCentringTest, PanningDropsAPendingInstruction) {
  const int32 entry = Instructions() / 2;
  ASSERT_NO_FATAL_FAILURE(ShowSecondTown());
  for (int32 pan : {2, 3}) {
    SCOPED_TRACE(pan);
    StandAt(entry);
    ASSERT_EQ(entry, nav().GetCentringRequest().pendingEntry) << "no map found under the instruction";
    nav().UpdateFrame();  // first check: the camera start
    C3DCamera& camera = controller->GetCamera();
    const vec3i eye = camera.GetPosition();
    camera.SetPositionS(eye.x + pan, eye.y, eye.z, nullptr, false);
    route_fakes::FakeView view;
    IRouteView* scenes = data->GetView();
    data->SetView(&view);
    nav().UpdateFrame();
    data->SetView(scenes);
    const bool dropped = pan >= 3;
    EXPECT_EQ(dropped ? CNavigationSys::TCentringRequest::kNone : entry, nav().GetCentringRequest().pendingEntry);
    EXPECT_EQ(dropped ? 1u : 0u, view.redraws.size());
  }
}

// A pending instruction belongs to the view that asked for it: another
// view (never saved into) has none, and switching back brings it again
// (the instruction is pending while the view shows a second installed
// town).
TEST_F(InstructionCentringTest, APendingInstructionStaysWithItsView) {
  const int32 entry = Instructions() / 2;
  ASSERT_NO_FATAL_FAILURE(ShowSecondTown());
  StandAt(entry);
  ASSERT_EQ(entry, nav().GetCentringRequest().pendingEntry) << "no map found under the instruction";
  const int32 route = nav().GetCentringRequest().route;
  TMapViewState first, second;
  nav().SaveState(&first);
  nav().RestoreState(&second);
  EXPECT_EQ(CNavigationSys::TCentringRequest::kNone, nav().GetCentringRequest().pendingEntry);
  EXPECT_EQ(CNavigationSys::TCentringRequest::kNone, nav().GetCentringRequest().route);
  EXPECT_EQ(-1, nav().GetLastTrafficRequest().routeInstanceId);
  nav().SaveState(&second);
  nav().RestoreState(&first);
  EXPECT_EQ(entry, nav().GetCentringRequest().pendingEntry);
  EXPECT_EQ(route, nav().GetCentringRequest().route);
  nav().RestoreState(&second);
  EXPECT_EQ(CNavigationSys::TCentringRequest::kNone, nav().GetCentringRequest().pendingEntry);
}

// Before guidance centres the view on an instruction, a camera restore
// that is still pending ends the application view's position lock (and
// its free view); without one the lock stays.
TEST_F(InstructionCentringTest, APendingCameraRestoreEndsThePositionLockOfTheApplicationsView) {
  // The view's record is the fixture's, set up at 480 x 640.
  shownBy->GetViewState().width = 480;
  shownBy->GetViewState().height = 640;
  wayline_test::SizedGLContext area(480, 640);
  ASSERT_EQ(0, shownBy->AttachRenderingArea(&area, 0));
  ASSERT_EQ(shownBy, server->GetAppMapService());
  for (bool pending : {false, true}) {
    SCOPED_TRACE(pending ? "a restore pending" : "none");
    shownBy->LockOnCurrentPosition();
    ASSERT_TRUE(shownBy->IsPositionLocked());
    // (A pan step keeps the point under the centre for a restore.)
    if (pending) controller->PanStep(0);
    ASSERT_EQ(pending, controller->HasPendingRestore());
    ASSERT_TRUE(Show(1, 0));
    EXPECT_EQ(!pending, shownBy->IsPositionLocked());
    controller->LeaveFreeViewMode();
  }
  shownBy->UnlockPosition();
  shownBy->DetachRenderingArea();
}

// A flat camera stands higher over an instruction than a tilted one: a
// waypoint at level 110 instead of 112 (below the lowest altitude of 120),
// a turn framed with its item's full size around it instead of half of it
// (framed into a small screen rectangle, so that the fit lies above 120).
TEST_F(InstructionCentringTest, AFlatCameraShowsMoreAroundTheInstruction) {
  recti small(230, 310, 250, 330);
  int32 waypoints = 0, turns = 0;
  for (int32 e = 1; e < Instructions(); ++e) {
    SCOPED_TRACE(e);
    float altitude[2] = {0, 0};
    for (int32 flat : {0, 1}) {
      if (flat) {
        controller->SetFlatView(false);
      } else {
        controller->SetViewMode(true, false, false);
      }
      ASSERT_EQ(flat, controller->GetViewModeSetting());
      ASSERT_TRUE(nav().ShowRouteDescOnMap(int32(id), e, -1, nullptr, &small, 0, nullptr));
      controller->LeaveFreeViewMode();
      altitude[flat] = controller->GetAltitude();
    }
    if (std::fabs(altitude[1] - controller->GetLevelValue(110)) < 0.5f) {
      ++waypoints;
      EXPECT_EQ(120.0f, altitude[0]) << "level 112 lies below 120";
    } else {
      ++turns;
      EXPECT_GT(altitude[0], 120.0f);
      EXPECT_GT(altitude[1], altitude[0] * 1.3f) << "three times the item's size against two";
    }
  }
  EXPECT_GT(waypoints, 0);
  EXPECT_GT(turns, 0);
  EXPECT_TRUE(nav().IsMapControllerFlagSet());
  controller->SetViewMode(true, false, false);
  EXPECT_FALSE(nav().IsMapControllerFlagSet());
}

TEST_F(InstructionCentringTest, TrafficEventsAreShownAtTheirAltitude) {
  const int32 from = 1, to = FirstLink() - 1;
  const vec2i a = links()[uint32(from)].m_ptLinkFirstPoint, b = links()[uint32(to)].m_ptLinkFirstPoint;
  CNavigationSys::TRouteTrafficEvent event;
  event.route = int32(id);
  event.pathLink = from;
  event.angle = 0.5f;
  event.longitude = (a.x + 0.6) / 100000.0;  // rounds to the next unit
  event.latitude = a.y / 100000.0;
  const double tiny[4] = {event.longitude, event.latitude, event.longitude + 1e-5, event.latitude + 1e-5};
  std::copy(tiny, tiny + 4, event.extent);
  const recti screen(0, 0, 480, 640);
  ASSERT_TRUE(nav().CenterOnTrafficEvent(event, -1, screen, 0, nullptr));
  const CNavigationSys::TTrafficEventCenteringInfo& kept = nav().GetLastTrafficRequest();
  EXPECT_EQ(vec2i(a.x + 1, a.y), kept.mapPoint);
  EXPECT_EQ(vec2i(240, 320), kept.screenPoint);
  EXPECT_EQ(120.0f, kept.cameraAltitude) << "a tiny extent still gets 120";
  EXPECT_EQ(from, kept.pathIndex);
  ASSERT_TRUE(nav().CenterOnTrafficEvent(event, 105, screen, 0, nullptr));
  EXPECT_EQ(controller->GetLevelValue(105), nav().GetLastTrafficRequest().cameraAltitude);
  EXPECT_EQ(0, wayline_test::SeenCameraCalls().flights);
  // Animated from the event there to one on a link nearer the start: a
  // flight along the links between them.
  event.pathLink = to;
  event.longitude = b.x / 100000.0;
  event.latitude = b.y / 100000.0;
  ProgressRecorder l;
  ASSERT_TRUE(nav().CenterOnTrafficEvent(event, 105, screen, 2, &l));
  EXPECT_EQ(1, wayline_test::SeenCameraCalls().flights);
  EXPECT_EQ(std::vector<std::string>{"start 1"}, l.Without("status"));
  // Being calculated: nothing, and nobody is told.
  SetBusy(true);
  EXPECT_FALSE(nav().CenterOnTrafficEvent(event, 105, screen, 2, &l));
  EXPECT_EQ(std::vector<std::string>{"start 1"}, l.Without("status"));
  SetBusy(false);
}

TEST(TrafficCentringRecord, ResetOverwritesEveryField) {
  ProgressRecorder someone;
  CNavigationSys::TTrafficEventCenteringInfo info{7, 8, 1.5f, vec2i(1, 2), vec2i(3, 4), 9.0f, 2, &someone};
  CNavigationSys::ResetCenteringInfo(info);
  EXPECT_EQ(-1, info.routeInstanceId);
  EXPECT_EQ(-1, info.pathIndex);
  EXPECT_EQ(0.0f, info.cameraAngle);
  EXPECT_EQ(vec2i(0x7FFFFFFF, 0x7FFFFFFF), info.mapPoint);
  EXPECT_EQ(vec2i(0x7FFFFFFF, 0x7FFFFFFF), info.screenPoint);
  EXPECT_EQ(200.0f, info.cameraAltitude);
  EXPECT_EQ(0, info.animate);
  EXPECT_EQ(nullptr, info.listener);
}

// The fly-over along the shown route.
class TripTourTest : public ShownRouteTest {
 protected:
  void SetUp() override {
    ShownRouteTest::SetUp();
    if (HasFatalFailure()) return;
    tour.reset(new CTripTour(&scene()));
  }
  void TearDown() override {
    tour.reset();
    ShownRouteTest::TearDown();
  }
  std::unique_ptr<CTripTour> tour;
};

TEST_F(TripTourTest, StartingPausingAndResuming) {
  // A route of one waypoint (planned, not calculated) starts no fly-over.
  uint32 single = 0;
  ASSERT_NO_FATAL_FAILURE(engine_test::PlanTownRoute(service(), scene(), 1, {West()}, nullptr, single));
  Bind(single);
  EXPECT_EQ(-15, tour->StartFly(true));
  EXPECT_FALSE(tour->IsTimerActive()) << "one waypoint starts no timer";
  EXPECT_FALSE(tour->IsRunning());
  // From the first leg the route's guidance starts again: the guidance
  // engine the route's routing engine reports to goes back to no guidance;
  // a start that goes on from the current leg leaves it as it was.
  tq7GpsAndNav attached;
  for (bool fromFirstLeg : {false, true}) {
    Bind(id);
    routing().SetGpsAndNav(&attached);
    attached.GetProgress().nGuidanceState = 7;  // following the route
    attached.GetProgress().nUTurnCounter = 2;
    EXPECT_EQ(0, tour->StartFly(fromFirstLeg));
    EXPECT_EQ(fromFirstLeg ? 0 : 7, attached.GetProgress().nGuidanceState) << fromFirstLeg;
    EXPECT_EQ(fromFirstLeg ? 0 : 2, attached.GetProgress().nUTurnCounter) << fromFirstLeg;
    routing().SetGpsAndNav(&gn());
    if (!fromFirstLeg) tour->StopFly(false);
  }
  EXPECT_TRUE(tour->IsTimerActive());
  EXPECT_EQ(-10, tour->StartFly(false)) << "already running";
  // Before the route is ready the vehicle stands at the first waypoint.
  tour->TimerEvent();
  EXPECT_NEAR(West().x / 100000.0, tour->GetLocation().longitude, 1e-9);
  EXPECT_NEAR(West().y / 100000.0, tour->GetLocation().latitude, 1e-9);
  EXPECT_EQ(0, tour->GetLocation().headingValid);
  EXPECT_EQ(3, service().simulatedLocation.locationKind) << "handed to the service as an emulator fix";
  ASSERT_TRUE(tour->Init(data, nullptr, false));
  EXPECT_TRUE(tour->IsMoving());
  EXPECT_EQ(-10, tour->StartFly(false)) << "moving";
  tour->BreakFly();
  EXPECT_TRUE(tour->IsPaused());
  EXPECT_EQ(0.0f, tour->GetLocation().speed);
  EXPECT_EQ(0, tour->StartFly(false)) << "a paused fly-over resumes";
  EXPECT_TRUE(tour->IsMoving());
  EXPECT_FALSE(tour->IsPaused());
  // The stop makes the route's drawing again (a fresh snapshot: the track
  // driven so far goes) and unbinds the route.
  service().AppendDrivenTrack(id, West().y / 100000.0, West().x / 100000.0);
  ASSERT_EQ(1u, data->GetSnapshot()->GetTrack().size());
  tour->StopFly(false);
  EXPECT_FALSE(tour->IsTimerActive());
  EXPECT_FALSE(tour->IsRunning());
  ASSERT_NE(nullptr, data->GetSnapshot());
  EXPECT_TRUE(data->GetSnapshot()->GetTrack().empty());
  EXPECT_EQ(CNavigationSys::kNoRoute, nav().GetRouteIndex());
  EXPECT_EQ(FLT_MAX, tour->GetLocation().altitude) << "the reset location";
  EXPECT_EQ(CNavigationArrow::kNone, nav().GetArrow()->GetMapPosition().x) << "the arrow is hidden";
}

TEST_F(TripTourTest, SpeedsTable) {
  ASSERT_TRUE(tour->Init(data, nullptr, true));
  const float kmh = float(links()[uint32(FirstLink())].m_nLinkSpeed);
  EXPECT_FLOAT_EQ(std::max(kmh * 0.2777778f, 1.388889f), tour->GetNextSpeed()) << "at 5 km/h at least";
  struct Case {
    double asked;
    int32 result;
    double fixed;
  } cases[] = {{0.0, 0, 0.0001}, {2000.0, 0, 1000.0}, {12.5, 0, 12.5}, {-5.0, -15, 12.5}, {-1.0, 0, -1.0}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.result, tour->SetFixedSpeed(c.asked)) << c.asked;
    EXPECT_EQ(c.fixed, tour->GetFixedSpeed()) << c.asked;
  }
  struct Level {
    int32 level, shown;
  } levels[] = {{4, 4}, {1, 1}, {0, 0}, {20, 20}};
  for (const Level& l : levels) {
    tour->SetSpeedLevel(l.level);
    EXPECT_EQ(l.shown, tour->GetSpeedLevel()) << l.level;
  }
  EXPECT_EQ(20, tour->GetMaxSpeedLevel());
}

// The walk goes along each link's points in driving order, as the route is
// drawn (links cut at the waypoints); a street link of the town is one
// straight segment.
class TripWalkTest : public TripTourTest {
 protected:
  // The stored points of path link k in driving order.
  std::vector<vec2i> StoredPoints(int32 k) {
    uint32 count = 0;
    int32 flags = 0;
    const vec2i* p = data->GetRouteLinkPoints(k, count, flags);
    std::vector<vec2i> out(p, p + (p ? count : 0));
    if (links()[uint32(k)].m_nLinkFlags & ePathLinkAgainst) std::reverse(out.begin(), out.end());
    return out;
  }
  // Path link k as the route draws it (the route data's forward simulation
  // link).
  std::vector<vec2i> LinkPoints(int32 k) {
    uint32 index = uint32(k) + 1;
    const CRouteLink* drawn = data->GetForwardSimulationLink(index);
    if (!drawn || index != uint32(k) || !drawn->m_pGeometry) return {};
    const CLink& g = *drawn->m_pGeometry;
    return std::vector<vec2i>(g.GetPoints(), g.GetPoints() + g.GetNumPoints());
  }
  // A segment's length on the ground (metres, whole).
  float Ground(const vec2i& from, const vec2i& to) {
    const vec2i step = data->GetScaledStep(from, to);
    return std::trunc(std::hypot(float(step.x), float(step.y)));
  }
};

// Segments are timed by their length on the ground (at the town's
// latitude a unit east is shorter than the map's unit). At a speed that
// takes 1.5 s over the first segment, the walk that has spent 1 s on it
// (the first tick counts one second) and ticks one more second carries
// half a second's way into what follows, where the next tick places the
// vehicle. Each tick shows the position reached at the previous one.
TEST_F(TripWalkTest, TimeBeyondASegmentCarriesIntoTheNext) {
  const std::vector<vec2i> one = LinkPoints(FirstLink()), two = LinkPoints(FirstLink() - 1);
  ASSERT_EQ(2u, one.size());
  ASSERT_EQ(2u, two.size());
  ASSERT_EQ(one[1], two[0]);
  const vec2i a = one[0], b = one[1], c = two[1];
  // The route starts at the first waypoint, 20 units into its street: not
  // at the start of the stored link.
  const std::vector<vec2i> stored = StoredPoints(FirstLink());
  ASSERT_EQ(2u, stored.size());
  EXPECT_NEAR(West().x, a.x, 2);
  EXPECT_GT(a.x - stored[0].x, 15);
  EXPECT_EQ(stored[1], b);
  const float first = Ground(a, b), second = Ground(b, c);
  ASSERT_LT(first, float(std::abs(b.x - a.x)) - 10.0f) << "shorter on the ground";
  const float v = first / 1.5f;
  ASSERT_EQ(0, tour->SetFixedSpeed(v));
  ASSERT_TRUE(tour->Init(data, nullptr, true));
  EXPECT_FLOAT_EQ(float(a.x), tour->GetCurrentPoint().x);
  EXPECT_EQ(0.0f, tour->GetCarriedDistance());
  engine_test::FakeClock::Advance(1000);
  tour->TimerEvent();
  EXPECT_NEAR(v * 0.5f, tour->GetCarriedDistance(), v * 1e-3f);
  EXPECT_NEAR(a.x + (b.x - a.x) / 1.5, tour->GetCurrentPoint().x, 0.5) << "a second of 1.5 along the first";
  engine_test::FakeClock::Advance(950);
  tour->TimerEvent();
  EXPECT_EQ(0.0f, tour->GetCarriedDistance());
  // The carried way along the next link, which ends at the second
  // waypoint (the route turns there and drives on over the same stored
  // link: the walk goes on from the waypoint, not from that link's start).
  const double along = (v * 0.5) / second;
  EXPECT_NEAR(b.x + (c.x - b.x) * along, tour->GetCurrentPoint().x, 1.0) << "the carried way past the first link";
  const std::vector<vec2i> third = LinkPoints(FirstLink() - 2);
  ASSERT_FALSE(third.empty());
  EXPECT_EQ(c, third.front()) << "the link after the waypoint starts at it";
  const TQ7::TAdvancedLocation& l = tour->GetLocation();
  EXPECT_EQ(3, l.locationKind);
  EXPECT_EQ(1, l.fixValid);
  EXPECT_FLOAT_EQ(v, l.speed);
  EXPECT_NEAR(90.0, l.heading, 1e-4) << "driving east";
  EXPECT_NEAR(tour->GetCurrentPoint().x / 100000.0, l.longitude, 1e-6);
}

// The walk's path link is the one its segment ends on: on the first link
// the next one's start.
TEST_F(TripWalkTest, JumpsGoOnlyAhead) {
  ASSERT_TRUE(tour->Init(data, nullptr, true));
  ASSERT_EQ(FirstLink() - 1, tour->GetPathLink());
  EXPECT_EQ(-15, tour->SetJump(FirstLink(), West())) << "behind";
  // A point a tenth along a link further on.
  const int32 to = FirstLink() - 3;
  const std::vector<vec2i> p = LinkPoints(to);
  ASSERT_EQ(2u, p.size());
  const vec2i point(p[0].x + (p[1].x - p[0].x) / 10, p[0].y);
  ASSERT_EQ(0, tour->SetJump(to, point));
  engine_test::FakeClock::Advance(950);
  tour->TimerEvent();
  EXPECT_EQ(to - 1, tour->GetPathLink());
  EXPECT_NEAR(point.x, tour->GetCurrentPoint().x, 30.0);
}

// Stopping the fly-over stops a calculation of its route that is running:
// the route's listener hears the calculation cancelled and the instance
// goes. A route at rest is left as it is.
TEST_F(TripTourTest, StoppingTheFlyOverStopsTheRunningCalculationOfItsRoute) {
  for (bool computing : {false, true}) {
    SCOPED_TRACE(computing ? "computing" : "at rest");
    wayline_test::ProgressRecorder progress;
    uint32 other = 0;
    ASSERT_NO_FATAL_FAILURE(engine_test::PlanTownRoute(service(), scene(), 1, {West(), East()}, &progress, other));
    if (computing) service().GetRouteInstances()->SetStatus(other, 2);
    Bind(other);
    tour->StopFly(false);
    if (computing) {
      ASSERT_EQ(1, progress.Count("NotifyComplete"));
      EXPECT_EQ(-3, progress.Calls().back().a);
      EXPECT_EQ(nullptr, service().GetRouteInstances()->Find(other));
    } else {
      EXPECT_EQ(0, progress.Count("NotifyComplete"));
      EXPECT_EQ(0, service().GetStatus(other));
      EXPECT_EQ(0, service().DeleteRouteFromStore(other));
    }
  }
}

// Guidance hands the distance to the next waypoint to the service's
// fly-over: once it is within one step's way the fly-over reports the
// waypoint itself as its position, a fix of quality 1.
TEST_F(TripTourTest, WithinAStepOfTheNextWaypointTheFlyOverReportsTheWaypoint) {
  CTripTour& flying = service().GetTripTour();
  const struct {
    uint32 metres;
    int32 quality;
  } cases[] = {{100000, 3}, {0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.metres);
    Bind(id);
    ASSERT_TRUE(flying.Init(data, nullptr, false));
    service().SetFlyOverWaypointDistance(c.metres);
    engine_test::FakeClock::Advance(1000);
    flying.TimerEvent();
    const TQ7::TAdvancedLocation& l = flying.GetLocation();
    EXPECT_EQ(c.quality, l.fixQuality);
    // the second waypoint, or the way along the first leg (the same street)
    EXPECT_EQ(c.quality == 1, std::fabs(l.longitude - East().x / 100000.0) < 1e-9) << l.longitude;
    EXPECT_NEAR(East().y / 100000.0, l.latitude, 1e-6);
    flying.StopFly(false);
  }
}

// Waypoint names reach the log's header line with the characters that
// would start or end a sentence replaced.
TEST_F(TripTourTest, TheSimulationLogHeaderCannotCarrySentences) {
  EXPECT_EQ(u"A   GPRMC,1 2", CTripTour::LogSafe(u"A\r\n$GPRMC,1*2"));
  CSSWaypoints* list = service().GetRouteWaypointList(id);
  ASSERT_NE(nullptr, list);
  list->GetWaypoint(0)->SetText(0, tq7PWString(u"Home\r\n$GPRMC,0,A*00"));
  list->GetWaypoint(list->GetCount() - 1)->SetText(0, tq7PWString(u"End"));
  ASSERT_EQ(0, tour->StartFly(true));
  ASSERT_TRUE(tour->Init(data, nullptr, false));
  tour->SetLogEnabled(true);
  engine_test::FakeClock::Advance(950);
  tour->TimerEvent();
  // The log is written out when the fly-over stops: the one file of the
  // run in the resource folder.
  tour->StopFly(false);
  tq7PWString base;
  tq7PSystem::GetAppResBasePath(base, tq7PSystem::ertRootA, false);
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(std::string(tq7PAString(base).GetString())))
    if (e.path().filename().string().rfind("TripTour_", 0) == 0) files.push_back(e.path());
  ASSERT_EQ(1u, files.size());
  std::ifstream in(files[0], std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(std::string::npos, log.find("$TQ7LOG,"));
  EXPECT_NE(std::string::npos, log.find("$TQ7MAP, None, from Home   GPRMC,0,A 00 to End *"));
  EXPECT_EQ(4, std::count(log.begin(), log.end(), '\n')) << "two header lines and one fix\n" << log;
  EXPECT_NE(std::string::npos, log.find("$GPGGA,"));
  EXPECT_EQ(std::string::npos, log.find("\r\n$GPRMC,0,A")) << "no injected sentence";
}

}  // namespace
}  // namespace navsys_test
