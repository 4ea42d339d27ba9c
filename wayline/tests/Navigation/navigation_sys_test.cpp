// The navigation system inside a running engine over the test town: route
// results and calculations reported to the navigation service, map binding
// as the vehicle moves, the published position status, GPS availability,
// road alarms and day and night told to the alarm services.
#include <algorithm>
#include <string>
#include <vector>

#include "../Engine/engine_fixture.h"
#include "SearchSys/inc/Navigation/Smoother.h"
#include "Engine/Standins/Sun.h"
#include "support/sound_id_recorder.h"

namespace navsys_test {
namespace {

int64 ReadFakeClock() { return int64(engine_test::FakeClock::Read()); }

void AddMap(CInstalledMapsList& maps, uint32 mapId) {
  auto* e = new CInstalledMapsList::TMapEntry();
  e->mapId = mapId;
  e->version = 1;
  ASSERT_TRUE(maps.Append(e));
}

class Listener : public tq7Api::IAlarmListener {
 public:
  void OnGpsAvailability(bool a) override { events.push_back(a ? "gps on" : "gps off"); }
  void OnRoadAlarm(bool s) override { events.push_back(s ? "road start" : "road end"); }
  void OnDayNight(bool n) override { events.push_back(n ? "night" : "day"); }
  std::vector<std::string> events;
};

class NavigationSysTest : public engine_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    tq7PTime::SetNowFunction(&ReadFakeClock);
    ASSERT_TRUE(MakeEngine());
    ASSERT_TRUE(InitNavigation());
    alarm.listener = &listener;
    server.GetClient()->alarms.push_back(&alarm);
  }
  void TearDown() override {
    NightTable().clear();
    EngineTest::TearDown();
    tq7PTime::SetNowFunction(nullptr);
  }
  CNavigationSys& nav() { return scene().GetNavigationSys(); }
  CNavigationService& service() { return *scene().GetNavigationService(); }
  CSmoother& smoother() { return *nav().GetGpsAndNav()->GetEngine()->GetSmoother(); }
  // A location on a matched road (off-map test passed) unless offRoad.
  void Feed(TQ7::TAdvancedLocation l, bool onRoad = true, bool bindMap = true) {
    nav().GetGpsAndNav()->GetEngine()->GetProgress().match.nLinkID = onRoad ? 7 : -1;
    nav().GpsDataUpdated(l, bindMap);
  }
  static TQ7::TAdvancedLocation Fix(double lat, double lon) { return NavigationFix(lat, lon); }
  CAlarmService alarm;
  Listener listener;
};

TEST_F(NavigationSysTest, RouteResultsReachTheNavigationService) {
  struct Case {
    int32 result;
    const char* report;
  } cases[] = {
      {3, "CNavigationService::OnRouteCalculationDone 0 0"},   {0, "CNavigationService::OnRouteCalculationDone 0 1"},
      {-1, "CNavigationService::OnRouteCalculationDone -20 0"}, {-2, "CNavigationService::OnRouteCalculationDone -19 0"},
      {-3, "CNavigationService::OnRouteCalculationDone -3 0"},  {-4, "CNavigationService::OnRouteCalculationDone -21 0"},
      {-9, "CNavigationService::OnRouteCalculationDone -1 0"},
  };
  CJSRClient* client = server.GetClient();
  client->GetNavigationService(true);
  Feed(Fix(52.5, 4.9));
  nav().SetRoutingObj(nullptr, 5, client, 0xFFFFFFFFu);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    size_t mark = Mark();
    nav().OnRouteCalculated(c.result);
    std::vector<std::string> expected;
    if (c.result > 0) expected.push_back("CNavigationService::OnRouteUpdated 5 490000 5250000");
    if (c.result == 0) expected.push_back("CNavigationService::OnRouteFinished 5");
    expected.push_back(c.report);
    EXPECT_EQ(expected, Filter(Since(mark), {"CNavigationService::OnRoute"}));
  }
  // Without a bound route only the completion is reported.
  nav().SetRoutingObj(nullptr, CNavigationSys::kNoRoute, nullptr, 0xFFFFFFFFu);
  size_t mark = Mark();
  nav().OnRouteCalculated(2);
  EXPECT_EQ((std::vector<std::string>{"CNavigationService::OnRouteCalculationDone 0 0"}),
            Filter(Since(mark), {"CNavigationService::OnRoute"}));
}

TEST_F(NavigationSysTest, RouteCalculationNeedsABoundRoute) {
  EXPECT_FALSE(nav().ComputeRoute(1, true, false));
  EXPECT_EQ(1, log().CountLevel(TQ7_LOG_ERROR, "CNavigationSys::ComputeRoute - route calculation failed because "
                                               "navigation route index is not set"));
  EXPECT_TRUE(nav().IsRouteCalculationIdle());
  CJSRClient* client = server.GetClient();
  client->GetNavigationService(true);
  nav().SetRoutingObj(nullptr, 4, client, 0xFFFFFFFFu);
  size_t mark = Mark();
  EXPECT_TRUE(nav().ComputeRoute(2, false, true));
  EXPECT_EQ(1, CountSince(mark, "CNavigationService::RouteCalculation 4 2 1 1 0"));
  // A refused calculation goes to the failure handler with the route.
  service().calculationResult = 17;
  EXPECT_FALSE(nav().ComputeRoute(1, false, false));
  EXPECT_EQ(1, CountSince(mark, "CNavigationService::OnRouteCalculationFailed 17 4"));
  // Busy while the bound route is being calculated.
  service().calculationStatus = 2;
  EXPECT_FALSE(nav().IsRouteCalculationIdle());
  EXPECT_EQ(2, nav().GetRouteCalculationState());
  service().calculationStatus = 1;
  EXPECT_TRUE(nav().IsRouteCalculationIdle());
}

TEST_F(NavigationSysTest, TheMapIsSearchedAgainAfterMovingMoreThanAThousandUnits) {
  CInstalledMapsList* maps = scene().GetInstalledMaps();
  ASSERT_NE(nullptr, maps);
  AddMap(*maps, 77);
  service().mapAtPosition = 77;
  size_t mark = Mark();
  Feed(Fix(52.5, 4.9));
  Feed(Fix(52.5, 4.91));      // 1000 units on
  EXPECT_EQ(1, CountSince(mark, "CNavigationService::FindMapIdAtPosition 490000 5250000 50000"));
  EXPECT_EQ(1, CountSince(mark, "CNavigationService::FindMapIdAtPosition"));
  Feed(Fix(52.5, 4.90001 + 0.01));  // 1001 from the last binding
  EXPECT_EQ(2, CountSince(mark, "CNavigationService::FindMapIdAtPosition"));
  // Not a valid fix (too near the equator), or no binding asked: no search.
  Feed(Fix(0.0000005, 7.0));
  Feed(Fix(52.0, 7.0), true, false);
  EXPECT_EQ(2, CountSince(mark, "CNavigationService::FindMapIdAtPosition"));
  EXPECT_EQ(0, log().CountLevel(TQ7_LOG_ERROR, "Error initialising gps and nav with map id"));
}

TEST_F(NavigationSysTest, AFailedBindingIsLoggedAndWaitsForTheVehicleToMove) {
  CInstalledMapsList* maps = scene().GetInstalledMaps();
  ASSERT_NE(nullptr, maps);
  AddMap(*maps, 77);
  // A map that the list does not have is not taken.
  service().mapAtPosition = 78;
  Feed(Fix(52.5, 4.9));
  EXPECT_EQ(0, log().CountLevel(TQ7_LOG_ERROR, "CNavigationSys: m_pGpsAndNav initialization failed! "));
  // The guidance engine cannot start on the enabled one (its reader does not bind).
  nav().InitGpsAndNav(0xFFFFFFFFu);
  guidanceMap.reset();
  guidanceMap.reset(new nav_test::GuidanceMap(true));
  service().mapAtPosition = 77;
  size_t mark = Mark();
  Feed(Fix(52.5, 4.92));
  EXPECT_EQ(1, log().CountLevel(TQ7_LOG_ERROR, "Error initialising gps and nav with map id 77"));
  Feed(Fix(52.5, 4.925));
  EXPECT_EQ(1, CountSince(mark, "CNavigationService::FindMapIdAtPosition"));
  EXPECT_EQ(1, log().CountLevel(TQ7_LOG_ERROR, "Error initialising gps and nav with map id 77"));
}

TEST_F(NavigationSysTest, AFailedBindingDropsTheMapReferenceItTook) {
  // The scene opens the written town, but the guidance engine has no road
  // reader that binds to it, so every binding fails.
  nav_test::GuidanceMap failing(true, 6);
  WriteMap(6);
  CInstalledMapsList* maps = scene().GetInstalledMaps();
  ASSERT_NE(nullptr, maps);
  AddMap(*maps, 6);
  CQTMultiMapMgr& mm = scene().GetMultiMapMgr();
  service().mapAtPosition = 6;
  for (double lat : {48.1612, 48.1713, 48.1814}) Feed(Fix(lat, 11.5521));
  EXPECT_EQ(3, log().CountLevel(TQ7_LOG_ERROR, "Error initialising gps and nav with map id 6"));
  EXPECT_EQ(0u, mm.GetRefCount(6));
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
      {"dead reckoning", [](TQ7::TAdvancedLocation&, CSmoother& s) { s.deadReckoning = true; }, true, 3, 1},
      {"fix lost", [](TQ7::TAdvancedLocation& l, CSmoother&) { l.fixValid = 0; }, true, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Feed(Fix(52.5, 4.9));  // a recent fix first
    TQ7::TAdvancedLocation l = Fix(52.5, 4.9);
    c.change(l, smoother());
    size_t mark = Mark();
    Feed(l, c.onRoad);
    smoother().deadReckoning = false;
    EXPECT_EQ(c.status, nav().GetPosition().status);
    EXPECT_EQ(c.speedChecks, CountSince(mark, "CNavigationSys::CheckSpeedAlarms"));
  }
  // A lost fix is published as a fix of quality 1 without satellites.
  Feed(Fix(52.5, 4.9));
  TQ7::TAdvancedLocation lost = Fix(52.5, 4.9);
  lost.fixValid = 0;
  Feed(lost);
  EXPECT_EQ(1, nav().GetPosition().location.fixQuality);
  EXPECT_EQ(1, nav().GetPosition().location.fixValid);
  EXPECT_EQ(0, nav().GetPosition().location.satellites);
  // More than ten seconds without a fix: no recent fix.
  engine_test::FakeClock::Advance(10001);
  Feed(lost);
  EXPECT_EQ(4, nav().GetPosition().status);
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
  // A service without a listener is told nothing and keeps working.
  alarm.listener = nullptr;
  Feed(lost);
  EXPECT_EQ(0, alarm.lastAvailable);
}

TEST_F(NavigationSysTest, SunsetAndSunriseAreReportedAtMostOncePerMinute) {
  int64 start = int64(engine_test::FakeClock::Read());
  int64 sunset = start + int64(90) * 1000000;
  NightTable().push_back({sunset, sunset + int64(3600) * 1000000});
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
  tq7Api::IGpsLocation l;
  l.latitude = 48.1612;
  l.longitude = 11.5521;
  l.fixTime = l.deviceTime = int64(1554642000) * 1000000;
  l.timeValid = l.hasPositionStatus = l.hasAccuracy = l.validFix = true;
  l.satellites = 8;
  l.accuracy = 8.0f;
  positions.Deliver(l);
  nav().GetGpsAndNav()->GetEngine()->GetProgress().match.nLinkID = 7;
  engine->GetSensorSys().SensorDataUpdate();
  EXPECT_EQ(48.1612, nav().GetPosition().location.latitude);
  EXPECT_EQ(0, nav().GetPosition().status);
  EXPECT_TRUE(nav().HasGpsFix(true));
  vec2i p;
  nav().GetCurrentPosition(&p);
  EXPECT_EQ(vec2i(1155210, 4816120), p);
  EXPECT_EQ(0, service().offRoute);
  EXPECT_EQ((std::vector<std::string>{"gps on"}), listener.events);
  // The feed stops: the default record after the matcher forgot the
  // position, so no recent fix; the services are told.
  engine->GetSensorSys().SetSensorFeed(CSensorSys::eSensorPosition, false, 0);
  engine->GetSensorSys().SensorDataUpdate();
  EXPECT_EQ(2, service().offRouteReports);
  EXPECT_EQ((std::vector<std::string>{"gps on", "gps off"}), listener.events);
  EXPECT_EQ(4, nav().GetPosition().status);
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
  CJSRClient* client = server.GetClient();
  client->GetNavigationService(true);
  service().routeType = 2;
  EXPECT_FALSE(nav().IsFollowingRoute());  // no route bound
  nav().SetRoutingObj(nullptr, 3, client, 0xFFFFFFFFu);
  EXPECT_FALSE(nav().IsFollowingRoute());  // neither guiding nor simulating
  service().simulationFlags[1] = 1;
  EXPECT_TRUE(nav().IsFollowingRoute());
  service().simulationFlags[1] = 0;
  nav().SetNavigationActive(true);
  EXPECT_TRUE(nav().IsFollowingRoute());
  service().routeType = 1;
  EXPECT_FALSE(nav().IsFollowingRoute());
  EXPECT_EQ(1, log().CountLevel(TQ7_LOG_ERROR, "CNavigationSys::SetRoutingObj - route index 3, route draw data"));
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
  // The arrow's camera position (32 per map unit) stands in.
  nav.GetArrow()->SetPosition(3200, -6416);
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

}  // namespace
}  // namespace navsys_test
