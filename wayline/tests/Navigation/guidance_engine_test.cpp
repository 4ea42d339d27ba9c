// The per-position step of the guidance engine over the road-network
// double, with the position smoother's stand-in: the fix timer, the sensor
// heading, the look-ahead targets, the road-alarm report, positions lost
// while guiding, and the facade.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>

#include "../Platform/platform_fixture.h"
#include "support/roadnet/RoadNetworkDouble.h"
#include "support/roadnet/TownPicture.h"
#include "support/roadnet/TownPlan.h"
#include "support/routing_nav_host.h"
#include "SearchSys/inc/Navigation/GpsAndNav.h"
#include "replay.h"
#include "town_engine_fixture.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "../Routing/routing_fixture.h"
#include "support/position_generator.h"
#include "support/sound_id_recorder.h"
#include "SearchSys/inc/Navigation/Smoother.h"
#include "Platform/TQ7Time.h"
#include "support/shared_data.h"

namespace {

// A receiver's fix as the guidance engine takes it.
TQ7::TAdvancedLocation FromReceiver(const wayline_test::GpsFix& g) {
  TQ7::TAdvancedLocation l;
  l.latitude = g.latitude, l.longitude = g.longitude;
  l.fixValid = g.validFix ? 1 : 0;
  l.satellites = g.satellites;
  l.speed = g.speed, l.speedValid = g.hasSpeed;
  l.heading = g.heading, l.headingValid = g.hasHeading;
  return l;
}

using HostRecorder = wayline_test::RoutingNavHost;

class GuidanceEngineTest : public nav_test::TownEngineTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    StartEngine(&host);
  }
  static TQ7::TAdvancedLocation Fix(bool valid = true) {
    TQ7::TAdvancedLocation l;
    l.latitude = 52.01;
    l.longitude = 4.31;
    l.fixValid = valid ? 1 : 0;
    l.satellites = 6;
    l.speed = 10.0f;
    l.speedValid = l.headingValid = 1;
    l.heading = 90.0f;
    return l;
  }
  // Each location gets its own fix time unless it brings one.
  int32 Step(TQ7::TAdvancedLocation l, int64 afterMs = 0) {
    Now() += afterMs * 1000;
    if (l.fixTime == 0) l.fixTime = Now() + (++sequence);
    l.deviceTime = Now();
    return facade->ProcessLocation(&l);
  }

  HostRecorder host;
  int64 sequence = 0;
};

TEST_F(GuidanceEngineTest, EachLocationUpdatesPositionSpeedAndHeading) {
  EXPECT_TRUE(facade->HasNoRecentFix());
  EXPECT_EQ(1, Step(Fix()));
  EXPECT_FALSE(facade->HasNoRecentFix());
  EXPECT_NEAR(36.0f, facade->GetSpeedKmh(), 1e-4);
  EXPECT_NEAR(431000.0, facade->GetCurrentPosition().x, 1e-6);
  EXPECT_NEAR(5201000.0, facade->GetCurrentPosition().y, 1e-6);
  double h = 0;
  ASSERT_TRUE(facade->GetHeading(&h, false));
  EXPECT_NEAR(M_PI / 2, h, 1e-12);
  EXPECT_EQ(1, host.displays);
  EXPECT_EQ(52.01, smoother().GetCurrentRecord().latitude);
  // Without a matched link the map decides: outside the town's tiles the
  // position is off the map, inside it is not.
  EXPECT_TRUE(facade->IsPositionOffMap());
  vec2i inTown = net->MapNear(town.grid[2][2], 30, 30);
  TQ7::TAdvancedLocation l = Fix();
  l.longitude = inTown.x / 100000.0;
  l.latitude = inTown.y / 100000.0;
  Step(l);
  EXPECT_FALSE(facade->IsPositionOffMap());
}

// The fix timer: no-fix locations keep the recent-fix flag for 10 000 ms
// after the last fix; 10 001 ms clear it, and the fix is then lost. The
// smoother hands out a location without a fix at most once a second.
TEST_F(GuidanceEngineTest, NoRecentFixAfterTenSeconds) {
  for (int64 last : {10000, 10001}) {
    Step(Fix(), 1000);
    Step(Fix(false), 8999);
    EXPECT_TRUE(facade->HasLostFix());
    Step(Fix(false), last - 8999);
    EXPECT_EQ(last > 10000, facade->HasNoRecentFix()) << last;
    EXPECT_EQ(last == 10000, facade->HasLostFix()) << last;
    Step(Fix(false), 1);  // within the second: nothing handed out
    EXPECT_EQ(last > 10000, facade->HasNoRecentFix()) << last;
  }
  Step(Fix());
  EXPECT_FALSE(facade->HasNoRecentFix());
}

TEST_F(GuidanceEngineTest, SensorHeadingOnlyFromAUsableCompassBearing) {
  TQ7::TAdvancedLocation l = Fix();
  Step(l);  // no compass block: 32768.0
  EXPECT_FALSE(facade->HasSensorHeading());
  l.compass[0] = 180.0;
  l.compass[1] = 7.0;
  Step(l);
  EXPECT_TRUE(facade->HasSensorHeading());
  EXPECT_EQ(7.0, engine().GetHeadingAccuracy());
  double h;
  ASSERT_TRUE(facade->GetHeading(&h, true));
  EXPECT_NEAR(M_PI, h, 1e-12);
  ASSERT_TRUE(facade->GetHeading(&h, false));  // the travelled heading
  EXPECT_NEAR(M_PI / 2, h, 1e-12);
  host.viewMode1or4 = true;
  Step(l);
  EXPECT_FALSE(facade->HasSensorHeading());
}

TEST_F(GuidanceEngineTest, LookAheadTargetsBySpeed) {
  struct Case {
    float kmh, metres;
  } cases[] = {{-1, 300}, {0, 300}, {15, 350}, {30, 400}, {50, 450}, {70, 500}, {95, 600}, {120, 700}, {150, 700}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(c.metres, tq7GpsAndNav::LookAheadTarget(c.kmh)) << c.kmh;
  // Through the step: 50 km/h ramps towards 450 m; the facade takes the value.
  TQ7::TAdvancedLocation l = Fix();
  l.speed = float(50.0 / 3.6);
  Step(l);
  // Ten steps (twice the starting fix rate of 5) from 400 m to 450 m.
  for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(400.0f + 5.0f * i, facade->GetLookAheadDistance()) << i;
  EXPECT_FLOAT_EQ(450.0f, facade->GetLookAheadDistance());
  // Without the map service's setting the ramp is left alone.
  host.setting = 0;
  l.speed = float(150.0 / 3.6);
  l.fixTime += 1000000;
  Step(l, 6000);
  EXPECT_FLOAT_EQ(450.0f, facade->GetLookAheadDistance());
}

// The first road-attribute flag is reported on change, at most once in 5 s.
TEST_F(GuidanceEngineTest, RoadAlarmReportedOncePerFiveSeconds) {
  engine().GetProgress().arrRoadFlags[0] = 1;
  Step(Fix());
  EXPECT_EQ(1, host.alarmStarts);
  engine().GetProgress().arrRoadFlags[0] = 0;
  Step(Fix(), 2000);
  engine().GetProgress().arrRoadFlags[0] = 1;
  Step(Fix(), 2000);
  engine().GetProgress().arrRoadFlags[0] = 0;
  Step(Fix(), 1000);  // exactly 5000 ms: not yet
  EXPECT_EQ(1, host.alarmStarts);
  EXPECT_EQ(0, host.alarmEnds);
  Step(Fix(), 1);
  EXPECT_EQ(1, host.alarmEnds);
}

// Guiding (state 7) when every source is gone: the first position-less
// location keeps the last guidance, the next applies the progress reset
// once, later ones change nothing.
TEST_F(GuidanceEngineTest, PositionsLostWhileGuiding) {
  Step(Fix());
  CGPSInfo& g = engine().GetProgress();
  g.nGuidanceState = 7;
  // A next turn known before the loss: the progress reset forgets it.
  g.nNextTurnSegID = 4;
  g.nRoadClassAfterTurn = 2;
  TQ7::TAdvancedLocation none = Fix(false);
  none.satellites = 0;
  Step(none, 2500);
  EXPECT_EQ(1, g.bSignalLost);
  EXPECT_EQ(4, g.nNextTurnSegID) << "the last guidance stays";
  EXPECT_EQ(-1, g.nRoadClassAfterTurn) << "the road after the turn is unknown";
  EXPECT_EQ(1, engine().GetNavInfo().bPoorGps);
  EXPECT_EQ(-1, facade->GetEngine()->GetCurrentLinkId());
  host.viewMode1or4 = true;  // the voice view
  Step(none, 2500);
  EXPECT_EQ(TQ7INT_MAX, g.nNextTurnSegID) << "the progress reset";
  g.nNextTurnSegID = 4;
  Step(none, 2500);
  EXPECT_EQ(4, g.nNextTurnSegID) << "the reset is applied once";
}

// Without a routing engine, and without a map reader (so no work buffer),
// the record is not filled and says so.
TEST_F(GuidanceEngineTest, WithoutAMapReaderTheNavigationRecordIsNotFilled) {
  Step(Fix());
  EXPECT_EQ(0, engine().GetNavInfo().nFills);
  EXPECT_EQ(1, engine().GetNavInfo().bFillFailed);
  EXPECT_EQ(0, log->Count("m_pWorkBuffer != NULL")) << "no routing engine: stops before";
  CRoutingEngine* routing = CRoutingEngine::Create();
  facade->SetRoutingObj(routing);
  EXPECT_FALSE(engine().FillNavInfo());
  EXPECT_EQ(1, log->Count("m_pWorkBuffer != NULL"));
  EXPECT_EQ(1, log->Count("m_nBufferSize > 0")) << "nor a work buffer size";
  // Nothing made one on the way: the next fill fails the same way.
  EXPECT_FALSE(engine().FillNavInfo());
  EXPECT_EQ(2, log->Count("m_pWorkBuffer != NULL"));
  EXPECT_EQ(2, log->Count("m_nBufferSize > 0"));
  facade->SetRoutingObj(nullptr);
  CRoutingEngine::Destroy(routing);
}

TEST_F(GuidanceEngineTest, ResetsForgetThePositionUnlessKept) {
  Step(Fix());
  facade->Reset(true);
  EXPECT_FALSE(facade->HasNoRecentFix());
  EXPECT_NEAR(431000.0, facade->GetCurrentPosition().x, 1e-6);
  facade->Reset(false);
  EXPECT_TRUE(facade->HasNoRecentFix());
  EXPECT_EQ(tq7GpsAndNav::kNoValue, facade->GetCurrentPosition().x);
  EXPECT_FLOAT_EQ(400.0f, engine().GetLookAheadDistance());
  EXPECT_EQ(TQ7INT_MAX, facade->ResetMatching());
  // A restart keeps the fix only when asked to; the speed goes either way.
  facade->RestartSmoothing(3, false);
  EXPECT_EQ(1, smoother().GetCurrentRecord().fixValid);
  EXPECT_EQ(0.0f, smoother().GetCurrentRecord().speed);
  facade->RestartSmoothing(0, false);
  EXPECT_EQ(0, smoother().GetCurrentRecord().fixValid);
}

// The per-position step allocates nothing: a real drive, replayed a second
// time with every heap call counted.
TEST_F(GuidanceEngineTest, TheStepAllocatesNothingOnASteadyDrive) {
  SKIP_WITHOUT_SHARED_DATA(intake_test::NmeaLogPath("haicom-305N.log"));
  std::vector<wayline_test::NmeaFix> fixes = intake_test::ReadLog(intake_test::NmeaLogPath("haicom-305N.log"));
  ASSERT_LT(60u, fixes.size());
  std::vector<TQ7::TAdvancedLocation> drive;
  for (const wayline_test::NmeaFix& f : fixes) {
    TQ7::TAdvancedLocation l;
    l.latitude = f.lat, l.longitude = f.lon, l.altitude = float(f.altitude);
    l.fixValid = f.Valid() ? 1 : 0;
    l.satellites = f.satellites;
    l.speed = float(f.speedMs), l.speedValid = f.hasSpeed;
    l.heading = float(f.track), l.headingValid = f.hasTrack;
    drive.push_back(l);
  }
  for (const auto& l : drive) Step(l, 1000);
  testing_platform::FailingHeap::Install(0);
  for (const auto& l : drive) Step(l, 1000);
  int calls = testing_platform::FailingHeap::Calls();
  testing_platform::FailingHeap::Remove();
  EXPECT_EQ(0, calls);
}

// A generated drive through the town, drawn for a person to look at
// (wayline/town_png/guidance_drive.png): the raw fixes as marks, the
// engine's positions joined. Fixes in the town are snapped onto its
// streets.
TEST_F(GuidanceEngineTest, GeneratedDriveThroughTheTownIsDrawn) {
  auto degrees = [&](int32 node) {
    vec2i m = net->MapNear(node, 0, 0);
    return std::make_pair(m.y / 100000.0, m.x / 100000.0);
  };
  wayline_test::DriveOptions o;
  o.seed = 5;
  o.path = {degrees(town.grid[0][0]), degrees(town.grid[4][0]), degrees(town.grid[4][3]), degrees(town.grid[1][3])};
  o.noiseMetres = 6.0;
  o.dropoutRate = 0.05;
  o.jumpRate = 0.02;
  wayline_test::PositionGenerator drive(o);
  auto local = [&](double x, double y) {
    return vec2i(int32(std::lround(x - std::lround(net->GetOriginX()))),
                 int32(std::lround(std::lround(net->GetOriginY()) - y)));
  };
  std::vector<roadnet_test::PictureMark> marks;
  roadnet_test::PicturePath shown;
  wayline_test::GpsFix g;
  int valid = 0, onStreet = 0;
  while (drive.Next(g)) {
    const TQ7::TAdvancedLocation l = FromReceiver(g);
    Step(l, o.periodMs);
    vec2i raw = local(g.longitude * 100000.0, g.latitude * 100000.0);
    if (g.validFix) {
      marks.push_back({raw, raw});
      vec2d p = facade->GetCurrentPosition();
      vec2i at = local(p.x, p.y);
      shown.points.push_back(at);
      TLinkAllData* link = nullptr;
      TNodeAllData* node = nullptr;
      int32 linkDistance = 0, nodeDistance = 0;
      ASSERT_TRUE(net->FindNearestMapObjects(at, link, linkDistance, node, nodeDistance, 0, true, TMatchType()));
      ++valid;
      if (linkDistance <= 1) ++onStreet;
    }
  }
  ASSERT_LT(50u, shown.points.size());
  // Jumps of a kilometre leave the town for a fix or two.
  EXPECT_LE(valid * 9, onStreet * 10) << onStreet << " of " << valid;
  shown.colour = 0x0000C0FF;
  std::string file = roadnet_test::DrawTown(*net, "guidance_drive", marks, {shown});
  EXPECT_FALSE(file.empty());
}

TEST_F(GuidanceEngineTest, FacadeWithoutMemoryIsNotMade) {
  testing_platform::FailingHeap::Install(1 << 20);
  CGpsAndNavEng* none = CGpsAndNavEng::Make();
  testing_platform::FailingHeap::Remove();
  EXPECT_EQ(nullptr, none);
  // Without a map the engine holds the shared reader of no map (the whole
  // world) and gives it back when it goes.
  install.reset();
  CGpsAndNavEng* f = CGpsAndNavEng::Make();
  ASSERT_NE(nullptr, f);
  EXPECT_TRUE(f->Init(nullptr, nullptr, &host, nullptr, nullptr));
  EXPECT_EQ(1, C3DFile::GetReferenceCount(0xFFFFFFFFu));
  delete f;
  EXPECT_EQ(0, C3DFile::GetReferenceCount(0xFFFFFFFFu));
}

}  // namespace

namespace {

// Passing an intermediate waypoint over a route whose indexes do not move
// forward (as a route read from elsewhere may have): the renumbering walk
// ends, the waypoint is taken off the list and the others renumbered.
TEST_F(GuidanceEngineTest, WaypointPassageSurvivesIndexesThatDoNotMoveForward) {
  CRoutingEngine* routing = CRoutingEngine::Create();
  ASSERT_NE(nullptr, routing);
  roadnet_test::TestStrings strings;
  routing_test::InstantTraffic traffic;
  routing_test::NoRoadblocks roadblocks;
  ASSERT_TRUE(routing->Init(roadnet_test::FakeReader(), &strings, 0xFFFFFFFFu, &traffic, &roadblocks));
  for (int i = 0; i < 3; ++i) {
    CBaseWaypoint w;
    w.SetPosition(vec2i(1155000 + 100 * i, 4815000));
    ASSERT_TRUE(routing->GetWaypoints()->InsertWaypoint(w, i, false));
    routing->GetWaypoints()->GetWaypoint(i)->m_nWaypointNum = uint16(i);
  }
  for (int i = 0; i < 6; ++i) {
    TLinkPathData l;
    l.m_nPathTurnID = 1;
    l.m_nWayPointNum = int16(i == 0 ? 2 : i == 3 ? 1 : TQ7SHORT_MAX);
    routing->GetPathLinkArray().push_back(l);
  }
  for (int s = 0; s < 4; ++s) {
    TPathSegmentData seg;
    seg.m_nTurnID = s == 3 ? eTurnWaypoint : eTurnRight;
    seg.m_nNextWpSeg = 1;  // points back at or before the walk
    seg.m_nLinkArrayID = 4;
    routing->GetPathSegmentArray().push_back(seg);
  }
  facade->SetRoutingObj(routing);
  progress().match.nPathLinkID = 4;
  progress().bWaypointReached = 1;
  EXPECT_TRUE(engine().OnWaypointReached());
  EXPECT_EQ(0, progress().bWaypointReached);
  ASSERT_EQ(2, routing->GetWaypoints()->GetCount());
  EXPECT_EQ(0, routing->GetWaypoints()->GetWaypoint(0)->m_nWaypointNum);
  EXPECT_EQ(1, routing->GetWaypoints()->GetWaypoint(1)->m_nWaypointNum);
  EXPECT_EQ(TQ7SHORT_MAX, routing->GetPathLink(5).m_nWayPointNum) << "behind the vehicle";
  // With the list empty a reached flag does nothing.
  while (routing->GetWaypoints()->GetCount() > 0) routing->GetWaypoints()->DeleteWaypoint(0, false);
  progress().bWaypointReached = 1;
  EXPECT_TRUE(engine().OnWaypointReached());
  EXPECT_EQ(1, progress().bWaypointReached);
  facade->SetRoutingObj(nullptr);
  CRoutingEngine::Destroy(routing);
}

}  // namespace

namespace {

// Guidance with a voice prompt over a routing engine that has a
// destination but no route yet.
class RouteStartTest : public GuidanceEngineTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    StartEngine(&host, &prompt);
    net->positionOnMapOutsideTiles = true;
    routing = CRoutingEngine::Create();
    ASSERT_NE(nullptr, routing);
    ASSERT_TRUE(routing->Init(roadnet_test::FakeReader(), &strings, 0xFFFFFFFFu, &traffic, &roadblocks));
    CBaseWaypoint w;
    w.SetPosition(vec2i(1155500, 4815000));
    ASSERT_TRUE(routing->GetWaypoints()->InsertWaypoint(w, 0, false));
    facade->SetRoutingObj(routing);
    facade->SetNavigationActive(true);
  }
  void TearDown() override {
    facade->SetRoutingObj(nullptr);
    CRoutingEngine::Destroy(routing);
    TownEngineTest::TearDown();
  }
  void SetDestinationRoutable(bool routable) { routing->GetWaypoints()->GetWaypoint(0)->m_bRoutingPossible = routable; }
  std::vector<std::vector<uint16>> Played() const {
    std::vector<std::vector<uint16>> out;
    for (const auto& p : prompt.played) out.push_back(p.ids);
    return out;
  }

  wayline_test::SoundIdRecorder prompt;
  roadnet_test::TestStrings strings;
  routing_test::InstantTraffic traffic;
  routing_test::NoRoadblocks roadblocks;
  CRoutingEngine* routing = nullptr;
};

// Without a route, the first usable fix starts the computation from the
// position: the position becomes the GPS waypoint (logged), the routing
// engine computes from it (mode 2 for location kind 3, else 1) and guidance
// waits in state 2; the first route's notice is due unless the engine came
// from state 1. Nothing more is started while the computation runs.
TEST_F(RouteStartTest, RouteIsComputedFromThePosition) {
  struct Case {
    int32 kind, stateBefore;
    int32 mode, firstRoute;
  } cases[] = {{TQ7::kLocationSatellite, 0, 1, 1}, {3, 0, 2, 1}, {TQ7::kLocationSatellite, 1, 1, 0}};
  SetDestinationRoutable(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " from state " << c.stateBefore);
    host.computes.clear();
    progress().nGuidanceState = c.stateBefore;
    progress().nUTurnCounter = 4;
    routing->GetRoutingInfo().bGPSMode = 0;
    TQ7::TAdvancedLocation l = Fix();
    l.locationKind = c.kind;
    Step(l, 1000);
    const vec2d at = engine().GetCurrentPosition();
    char line[64];
    std::snprintf(line, sizeof line, "GPS waypoint (%d,%d)", int(at.x), int(at.y));
    EXPECT_EQ(1, log->CountLevel(2, line));
    EXPECT_EQ((std::vector<HostRecorder::Compute>{{c.mode, false, false}}), host.computes);
    EXPECT_EQ(2, progress().nGuidanceState);
    EXPECT_EQ(c.firstRoute, progress().bFirstRoute);
    EXPECT_EQ(0, progress().nUTurnCounter);
    EXPECT_EQ(1, routing->GetRoutingInfo().bGPSMode);
    Step(l, 1000);
    EXPECT_EQ(1u, host.computes.size()) << "no second start while waiting";
    EXPECT_EQ(2, progress().nGuidanceState);
    log->lines.clear();
    progress().nGuidanceState = 0;
  }
  EXPECT_TRUE(prompt.played.empty());
  EXPECT_TRUE(host.reports.empty());
}

// No waypoint can be routed to: when the list was to be computed from the
// position the failure is announced (1, 7) and reported (-2) once, and
// guidance waits in state 2; otherwise nothing happens.
TEST_F(RouteStartTest, UnreachableDestinationIsReportedOnce) {
  struct Case {
    uint8 computing;
    std::vector<std::vector<uint16>> played;
    std::vector<int32> reports;
    int32 state;
  } cases[] = {{1, {{1, 7}}, {-2}, 2}, {0, {}, {}, 0}};
  SetDestinationRoutable(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "computing " << int(c.computing));
    prompt.played.clear();
    host.reports.clear();
    progress().nGuidanceState = 0;
    routing->GetRoutingInfo().bWaypointsComputing = c.computing;
    for (int i = 0; i < 2; ++i) Step(Fix(), 1000);
    EXPECT_EQ(c.played, Played());
    EXPECT_EQ(c.reports, host.reports);
    EXPECT_EQ(c.state, progress().nGuidanceState);
    EXPECT_TRUE(host.computes.empty());
  }
}

// A computation from the position that fails, leaving its destination
// unreachable, is announced and reported once: the failure ends the
// waypoint list's computation, so the restart that follows in the same step
// does not report the unreachable destination a second time.
TEST_F(RouteStartTest, AFailedComputationIsReportedOnlyOnce) {
  SetDestinationRoutable(true);
  Step(Fix(), 1000);
  ASSERT_EQ(2, progress().nGuidanceState);
  ASSERT_EQ(1, routing->GetRoutingInfo().bWaypointsComputing);
  routing->GetRoutingInfo().nError.store(3);
  SetDestinationRoutable(false);
  for (int i = 0; i < 2; ++i) Step(Fix(), 1000);
  EXPECT_EQ((std::vector<std::vector<uint16>>{{1}}), Played());
  EXPECT_EQ((std::vector<int32>{-4}), host.reports);
  EXPECT_EQ(0, progress().nGuidanceState);
}

// Stopping navigation drops the route but keeps the waypoints, puts the
// states and counters back and forgets the candidates; the next start is
// a first route again.
// Guiding with the voice view when every source is gone: the spoken turns
// are decided for the voice once, when the loss is handled, and not again.
TEST_F(RouteStartTest, PositionsLostWhileGuidingDecideTheSpokenTurnsOnce) {
  SetDestinationRoutable(true);
  Step(Fix());
  CGPSInfo& g = engine().GetProgress();
  g.nGuidanceState = 7;
  TQ7::TAdvancedLocation none = Fix(false);
  none.satellites = 0;
  Step(none, 2500);
  ASSERT_EQ(1, g.bSignalLost);
  host.viewMode1or4 = true;
  const int asked = prompt.textSupportQuestions;
  Step(none, 2500);
  EXPECT_EQ(asked + 1, prompt.textSupportQuestions);
  Step(none, 2500);
  EXPECT_EQ(asked + 1, prompt.textSupportQuestions) << "the loss is handled once";
}

TEST_F(RouteStartTest, StoppingNavigationDropsTheRouteAndKeepsTheWaypoints) {
  SetDestinationRoutable(true);
  Step(Fix(), 1000);
  ASSERT_EQ(1u, host.computes.size());
  routing->GetPathLinkArray().push_back(TLinkPathData());
  routing->GetPathSegmentArray().push_back(TPathSegmentData());
  CGPSInfo& g = progress();
  g.nGuidanceState = 7;
  g.nAnnounceState = 5;
  g.nUTurnCounter = 2;
  g.bRouteAccepted = 1;
  g.bFirstRoute = 0;
  g.bFullRecalc = 1;
  g.nLongerRoutes = 3;
  g.nFreeMatchLinkID = 4;
  EXPECT_EQ(0, facade->SetNavigationActive(false));
  EXPECT_FALSE(facade->IsNavigationActive());
  EXPECT_TRUE(routing->GetPathLinkArray().empty());
  EXPECT_TRUE(routing->GetPathSegmentArray().empty());
  EXPECT_EQ(1, routing->GetWaypoints()->GetCount());
  EXPECT_EQ(0, g.nGuidanceState);
  EXPECT_EQ(0, g.nAnnounceState);
  EXPECT_EQ(0, g.nUTurnCounter);
  EXPECT_EQ(0, g.bRouteAccepted);
  EXPECT_EQ(0, g.bFullRecalc);
  EXPECT_EQ(0, g.nLongerRoutes);
  EXPECT_EQ(1, g.bFirstRoute);
  EXPECT_EQ(0, g.nFreeMatchLinkID);
  // While stopped the steps start nothing; started again, a new computation.
  Step(Fix(), 1000);
  EXPECT_EQ(1u, host.computes.size());
  EXPECT_EQ(1, facade->SetNavigationActive(true));
  Step(Fix(), 1000);
  EXPECT_EQ(2u, host.computes.size());
  EXPECT_EQ(1, g.bFirstRoute);
}

}  // namespace

namespace {

// Off the route while guiding: a route whose totals the cases compare with.
class OffRouteTest : public RouteStartTest {
 protected:
  void SetUp() override {
    RouteStartTest::SetUp();
    SetDestinationRoutable(true);
    TPathSegmentData last;
    last.m_nCumulateDist = uint32(L);
    last.m_nCumulateTime = uint32(T);
    routing->GetPathSegmentArray().push_back(last);
  }
  // Two moving fixes, then guiding (state 7) on a reliable match.
  void DriveAt(double kmh, int32 kind = TQ7::kLocationSatellite) {
    TQ7::TAdvancedLocation l = Fix();
    l.speed = float(kmh / 3.6);
    l.locationKind = kind;
    Step(l, 1000);
    Step(l, 1000);
    CGPSInfo& g = progress();
    g.nGuidanceState = 7;
    for (int32& c : g.arrMatchCosts) c = 0;
    g.nMatchCosts = 4;
    host.computes.clear();
    log->lines.clear();
  }
  const int32 L = 6000, T = 900;
};

// The radius of the recalculation: the base radius unless the last route
// came out clearly longer; then grown with what the route lost, bounded by
// the road class, and a full recalculation after five longer routes.
TEST_F(OffRouteTest, RecalculationRadius) {
  struct Case {
    const char* what;
    int32 state, fullRecalc, smallestTime, smallestDist, longer, flags, roadClass;
    int32 radius, state2;
    bool forgotten;
  } cases[] = {
      {"flag clear", 4, 0, T - 400, 0, 0, 1, 3, 2000, 4, false},
      {"flag clear, U-turn waiting", 3, 0, T - 400, 0, 0, 1, 3, 6000, 3, false},
      {"400 s more, on course", 4, 1, T - 400, 0, 0, 1, 3, 55556, 4, true},
      {"400 s more, off course", 4, 1, T - 400, 0, 0, 0, 3, 50000, 4, true},
      {"10 km more on a main road", 4, 1, 0, L - 10000, 0, 1, 2, 100000, 4, true},
      {"a little more on a main road", 4, 1, T - 100, L - 500, 0, 1, 2, 10000, 4, false},
      {"fifth longer route", 3, 1, T - 400, 0, 5, 1, 3, TQ7INT_MAX, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CGPSInfo& g = progress();
    g.nGuidanceState = c.state;
    g.bFullRecalc = c.fullRecalc;
    g.nSmallestTime = c.smallestTime;
    g.nSmallestDist = c.smallestDist;
    g.nLongerRoutes = c.longer;
    g.match.nFlags = uint8(c.flags);
    g.nRoadClass = int8(c.roadClass);
    g.nDistToWaypoint = 500000;
    log->lines.clear();
    EXPECT_EQ(c.radius, engine().ComputeRecalculationDistance());
    EXPECT_EQ(c.state2, g.nGuidanceState);
    EXPECT_EQ(c.forgotten, g.nSmallestTime == TQ7INT_MAX);
    EXPECT_EQ(c.longer >= 5 ? 1 : 0, log->CountLevel(4, "Warning: full route recalculation triggered"));
  }
}

// What the routing engine is asked for: the start at the matched point,
// the radius, the U-turn direction by the direction of travel on the
// link, the distance offset by speed and the rejoin link; an outside
// request becomes a full recalculation.
TEST_F(OffRouteTest, RecalculationRequest) {
  struct Case {
    const char* what;
    double kmh;
    int32 state, flags, announce, pathLink;
    int32 radius;
    uint8 direction;
    int32 offset, state2, rejoin, announce2;
    bool offRouteStart;
  } cases[] = {
      {"30 km/h against the link", 30, 4, 2, 0, TQ7INT_MAX, 2000, 1, 97, 4, 12, 0, true},
      {"90 km/h along the link", 90, 4, 0, 0, 3, 2000, 2, 205, 4, 12, 0, false},
      {"U-turn waiting", 30, 3, 2, 0, TQ7INT_MAX, 6000, 0, 0, 3, 12, 0, true},
      {"announced, asked from outside", 30, 8, 2, 4, TQ7INT_MAX, TQ7INT_MAX, 0, 0, 9, TQ7INT_MAX, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DriveAt(c.kmh);
    CGPSInfo& g = progress();
    g.nGuidanceState = c.state;
    g.bRouteAccepted = 0;
    g.bFullRecalc = 0;
    g.nAnnounceState = c.announce;
    g.match.nLinkID = 12;
    g.match.nTileID = 3;
    g.match.nFlags = uint8(c.flags);
    g.match.nPathLinkID = c.pathLink;
    g.match.ptProjection = vec2i(100, 200);
    routing->GetRoutingInfo().nStartDir = 0;
    EXPECT_TRUE(engine().HandleRouteRecalculation());
    const TRoutingInfo& r = routing->GetRoutingInfo();
    EXPECT_EQ(c.radius, r.nRecalcRadius);
    EXPECT_EQ(c.direction, r.nStartDir);
    EXPECT_EQ(c.offset, r.nLookAhead);
    EXPECT_EQ(c.rejoin, r.nRejoinLinkId);
    EXPECT_EQ(c.rejoin == TQ7INT_MAX ? TQ7INT_MAX : 3, r.nRejoinTileId);
    EXPECT_EQ(c.state2, g.nGuidanceState);
    EXPECT_EQ(c.announce2, g.nAnnounceState);
    EXPECT_EQ(TQ7INT_MAX, g.match.nPathLinkID);
    EXPECT_EQ((std::vector<HostRecorder::Compute>{{1, c.offRouteStart, true}}), host.computes);
    IRoadNetworkReader* reader = engine().GetReader();
    ASSERT_NE(nullptr, reader);
    char line[64];
    std::snprintf(line, sizeof line, "GPS waypoint (%d,%d)", int(std::lround(reader->GetOriginX() + 100)),
                  int(std::lround(reader->GetOriginY() - 200)));
    EXPECT_EQ(1, log->CountLevel(2, line));
  }
  // Nothing is started while following the route.
  DriveAt(30);
  EXPECT_TRUE(engine().HandleRouteRecalculation());
  EXPECT_TRUE(host.computes.empty());
  // After a jump of more than 1000 m nothing of the old route is near: the
  // whole route, without a U-turn direction.
  TQ7::TAdvancedLocation far = Fix();
  far.speed = float(30 / 3.6);
  far.latitude += 0.015;  // 1.7 km north
  Step(far, 1000);
  CGPSInfo& g = progress();
  g.nGuidanceState = 4;
  g.bRouteAccepted = 0;
  g.bFullRecalc = 0;
  g.match.nFlags = 2;
  g.match.nPathLinkID = TQ7INT_MAX;
  routing->GetRoutingInfo().nStartDir = 0;
  EXPECT_TRUE(engine().HandleRouteRecalculation());
  EXPECT_EQ(TQ7INT_MAX, routing->GetRoutingInfo().nRecalcRadius);
  EXPECT_EQ(0, routing->GetRoutingInfo().nStartDir);
  EXPECT_EQ(1u, host.computes.size());
}

// Where the position leaves the route: off every path link, or against
// the route's direction; near the waypoint a U-turn is waited for instead.
TEST_F(OffRouteTest, OffRouteDecision) {
  struct Case {
    const char* what;
    int32 nearest, flags;
    bool nearWaypoint;
    int32 state, fullRecalc;
  } cases[] = {
      {"on course", 0, 1, false, 7, 0},
      {"off every path link", TQ7INT_MAX, 1, false, 4, 0},
      {"against the route", 0, 0, false, 4, 1},
      {"against the route near the waypoint", 0, 0, true, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DriveAt(30);
    CGPSInfo& g = progress();
    g.bFullRecalc = 0;
    g.match.nFlags = uint8(c.flags);
    const vec2d at = engine().GetCurrentPosition();
    routing->GetWaypoints()->GetWaypoint(0)->SetPosition(
        c.nearWaypoint ? vec2i(int32(at.x) + 150, int32(at.y)) : vec2i(1155500, 4815000));
    EXPECT_TRUE(engine().UpdateOffRouteState(c.nearest));
    EXPECT_EQ(c.state, g.nGuidanceState);
    EXPECT_EQ(c.fullRecalc, g.bFullRecalc);
  }
}

// Waiting for a U-turn: id 60 at once, again 8 and 9 s later while the
// prompt is idle, and the wait ends on the first step 16 s after the start.
TEST_F(OffRouteTest, UTurnWaitPromptsAndEnds) {
  struct Case {
    int busyAt;
    std::vector<int> promptedAt;
  } cases[] = {{-1, {0, 8, 9}}, {8, {0, 9}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "busy at " << c.busyAt);
    DriveAt(30);
    prompt.played.clear();
    CGPSInfo& g = progress();
    g.nRemainingDist = 500;
    routing->GetRoutingInfo().bUTurnWait = 1;
    g.match.nFlags = 0;
    engine().UpdateOffRouteState(0);
    EXPECT_EQ(1, log->CountLevel(0, "Enter U Turn waiting state"));
    g.match.nFlags = 1;
    std::vector<int> at;
    size_t played = prompt.played.size();
    if (played) at.push_back(0);
    for (int s = 1; s <= 16; ++s) {
      Now() += 1000000;
      prompt.busy = s == c.busyAt;
      EXPECT_NE(0u, g.nUTurnWaitStartMs) << "still waiting at " << s;
      engine().UpdateOffRouteState(0);
      if (prompt.played.size() != played) at.push_back(s), played = prompt.played.size();
    }
    prompt.busy = false;
    EXPECT_EQ(c.promptedAt, at);
    for (const auto& p : prompt.played) EXPECT_EQ((std::vector<uint16>{60}), p.ids);
    EXPECT_EQ(0u, g.nUTurnWaitStartMs);
    EXPECT_EQ(0, g.nRemainingDist);
    EXPECT_EQ(1, log->CountLevel(0, "Exit U Turn waiting state!"));
  }
}

// A route handed over while waiting for a U-turn on the old one starts from
// the beginning: no wait (the smoother would match for a U-turn), no counts
// of the old route's recalculations, nothing known of its next road.
TEST_F(OffRouteTest, ANewRouteEndsTheUTurnWaitAndTheOldRoutesCounts) {
  DriveAt(30);
  CGPSInfo& g = progress();
  g.nRemainingDist = 500;
  routing->GetRoutingInfo().bUTurnWait = 1;
  g.match.nFlags = 0;
  engine().UpdateOffRouteState(0);
  ASSERT_NE(0u, g.nUTurnWaitStartMs);
  g.nUTurnCounter = 4;
  g.nLongerRoutes = 3;
  g.bFullRecalc = 1;
  g.bFirstRoute = 0;
  g.bRouteSeen = 1;
  g.nSmallestDist = 700;
  g.bNextRamp = g.bFollowingRamp = g.bNextRoadFlag1 = 1;
  g.nRoadClassAfterTurn = 2;
  facade->SetRoutingObj(routing);
  EXPECT_EQ(0u, g.nUTurnWaitStartMs);
  EXPECT_EQ(0, g.nUTurnCounter);
  EXPECT_EQ(0, g.nLongerRoutes);
  EXPECT_EQ(0, g.bFullRecalc);
  EXPECT_EQ(1, g.bFirstRoute);
  EXPECT_EQ(0, g.bRouteSeen);
  EXPECT_EQ(0, g.nRemainingDist);
  EXPECT_EQ(TQ7INT_MAX, g.nSmallestDist);
  EXPECT_EQ(0, g.bNextRamp + g.bFollowingRamp + g.bNextRoadFlag1);
  EXPECT_EQ(127, g.nRoadClassAfterTurn);
}

// Passing a turn: the next turn is frozen until the turn lies behind on a
// reliable match off the junction's links; then its announcements start
// again. Counts of a frozen turn are forgotten.
TEST_F(OffRouteTest, PassedTurnRestartsTheAnnouncements) {
  DriveAt(36);
  CGPSInfo& g = progress();
  g.nAnnounceState = 5;
  auto announced = [&] {
    for (uint8& a : g.arrAnnounced) a = 1;
    g.bRouteStart = 0;
    g.arrTurnCounts[0] = 2;
  };
  // Past the turn and off its links: released at once.
  announced();
  g.nPathLinkBit2 = 0;
  engine().UpdateFrozenNextTurn(3, 2, 30);
  EXPECT_EQ(0, g.bNextTurnFrozen);
  EXPECT_EQ(1, g.bRouteStart);
  EXPECT_EQ(0, g.arrAnnounced[0] + g.arrAnnounced[1] + g.arrAnnounced[2]);

  // Still on the junction's links: frozen, counts cleared, nothing restarted.
  announced();
  g.nPathLinkBit2 = 1;
  engine().UpdateFrozenNextTurn(4, 3, 30);
  EXPECT_EQ(1, g.bNextTurnFrozen);
  EXPECT_EQ(3, g.nFrozenNextTurnSegID);
  EXPECT_EQ(0, g.arrTurnCounts[0]);
  EXPECT_EQ(0, g.bRouteStart);
  g.nPathLinkBit2 = 0;
  engine().UpdateFrozenNextTurn(4, 4, 30);
  EXPECT_EQ(0, g.bNextTurnFrozen);
  EXPECT_EQ(1, g.bRouteStart);

  // Standing 15 m before the turn: frozen on it, not released while it is
  // still ahead.
  announced();
  g.arrSpeeds[1] = g.nMovingThreshold;
  engine().UpdateFrozenNextTurn(5, 5, 15);
  EXPECT_EQ(1, g.bNextTurnFrozen);
  EXPECT_EQ(0, g.bRouteStart);
}

// The walks over the path links: distance D from the first exit-count link
// (flag bit 7) towards the next turn, and whether the road after the turn
// stays fast (bit 11, ramps with bits 9/10 passed over).
TEST_F(OffRouteTest, LinkWalksBeforeAndAfterTheNextTurn) {
  DriveAt(36);
  CGPSInfo& g = progress();
  CPathLinkArray& links = routing->GetPathLinkArray();
  // Indexes run against driving order: position on 7, the turn's first
  // link after it is 2, the following turn after link 0.
  auto make = [&](std::vector<uint16> flags, std::vector<uint32> dists) {
    links.clear();
    for (size_t i = 0; i < flags.size(); ++i) {
      TLinkPathData l;
      l.m_nLinkFlags = flags[i];
      l.m_nLinkDist = dists[i];
      l.m_nPathTurnID = i <= 2 ? 1 : 0;
      links.push_back(l);
    }
    g.nNextTurnPathLink = 2;
  };
  struct Case {
    const char* what;
    std::vector<uint16> flags;
    std::vector<uint32> dists;
    int32 restricted;
    bool poorGps;
    int32 distD;
  } cases[] = {
      {"exit-count link, two links after it", {0, 0, 0, 0, 0, 0x80, 0, 0}, {0, 0, 0, 100, 100, 100, 100, 0}, 0, true, 200},
      {"no position trouble: no walk", {0, 0, 0, 0, 0, 0x80, 0, 0}, {0, 0, 0, 100, 100, 100, 100, 0}, 0, false, TQ7INT_MAX},
      {"more than 500 m before it", {0, 0, 0, 0x80, 0, 0, 0, 0}, {0, 0, 0, 50, 200, 200, 200, 0}, 0, true, TQ7INT_MAX},
      {"...walked to the end on a restricted road", {0, 0, 0, 0x80, 0, 0, 0, 0}, {0, 0, 0, 50, 200, 200, 200, 0}, 1, false, 0},
  };
  for (const Case& c : cases) {
    make(c.flags, c.dists);
    g.arrRoadFlags[0] = c.restricted;
    g.nDistD = TQ7INT_MAX;
    g.nDistToNextTurn = 1000;
    g.nDistNextToFollowing = TQ7INT_MAX;
    engine().WalkLinksForSpokenTurns(7, c.poorGps);
    EXPECT_EQ(c.distD, g.nDistD) << c.what;
  }
  g.arrRoadFlags[0] = 0;
  struct FastCase {
    std::vector<uint16> flags;  // links 0 to 2, driving order from 2
    uint8 fast;
  } fast[] = {
      {{0x800, 0x800, 0x800}, 1},
      {{0, 0x800, 0x200}, 0},      // the ramp passed over, the last link is slow
      {{0x800, 0, 0x800}, 0},
      {{0x400, 0x400, 0x400}, 0},  // only ramps
  };
  for (const FastCase& c : fast) {
    std::vector<uint16> flags = c.flags;
    flags.resize(8, 0);
    make(flags, std::vector<uint32>(8, 100));
    g.bFastRoadB = 0;
    g.nDistToNextTurn = 300;
    engine().WalkLinksForSpokenTurns(7, false);
    EXPECT_EQ(c.fast, g.bFastRoadB) << c.flags[0] << " " << c.flags[1] << " " << c.flags[2];
  }
  // Far from both turns nothing is walked.
  make({0x800, 0x800, 0x800, 0, 0, 0, 0, 0}, std::vector<uint32>(8, 100));
  g.bFastRoadB = 0;
  g.nDistToNextTurn = 400;
  g.nDistNextToFollowing = 800;
  engine().WalkLinksForSpokenTurns(7, false);
  EXPECT_EQ(0, g.bFastRoadB);
}

// State 5 (a route just accepted) becomes 6 once both speeds are above the
// threshold on a reliable, heading-stable match off junction links, unless
// the next turn is closer than a few seconds of travel.
TEST_F(OffRouteTest, RouteStartStateEndsOnceMovingSteadily) {
  struct Case {
    double kmh;
    int32 distToTurn, kind;
    uint8 bit2;
    int32 state;
  } cases[] = {
      {36, 100, TQ7::kLocationSatellite, 0, 6},
      {36, 19, TQ7::kLocationSatellite, 0, 5},  // 2 s at 10 m/s: 20 m
      {36, 20, TQ7::kLocationSatellite, 0, 6},
      {54, 70, TQ7::kLocationSatellite, 0, 5},  // 5 s at 15 m/s: 75 m
      {54, 70, 3, 0, 6},
      {36, 100, TQ7::kLocationSatellite, 1, 5},
      {0, 100, TQ7::kLocationSatellite, 0, 5},  // standing
  };
  for (const Case& c : cases) {
    DriveAt(c.kmh, c.kind);
    CGPSInfo& g = progress();
    g.nGuidanceState = 5;
    g.bHeadingStable = 1;
    g.match.nFlags = 1;
    g.nPathLinkBit2 = c.bit2;
    g.nDistToNextTurn = c.distToTurn;
    engine().LeaveRouteStartState();
    EXPECT_EQ(c.state, g.nGuidanceState) << c.kmh << " km/h, " << c.distToTurn << " m, kind " << c.kind;
  }
}

// The route ahead for the record: a start, a right turn (segment 1) and
// the destination; the position on path link 3 of 4, the turn's stretch
// on links 2 to 3.
class NextTurnRecordTest : public OffRouteTest {
 protected:
  void SetUp() override {
    OffRouteTest::SetUp();
    CPathSegmentArray& segments = routing->GetPathSegmentArray();
    segments.clear();
    for (uint32 type : {23u, 24u, 21u}) {
      TPathSegmentData s;
      s.m_nTurnID = type;
      segments.push_back(s);
    }
    CPathLinkArray& links = routing->GetPathLinkArray();
    for (int32 i = 0; i < 4; ++i) {
      TLinkPathData l;
      l.m_nPathTurnID = i >= 2 ? 1 : 2;
      l.m_nLinkDist = 100;
      links.push_back(l);
    }
  }
  static CLaneDetailsRecord Lanes(int32 distance) {
    CLaneDetailsRecord l;
    l.m_nDistance = distance;
    l.m_arrItems.resize(2);
    l.m_arrItems[1].m_bFollowed = true;
    return l;
  }
  TPathSegmentData& Segment(uint32 i) { return routing->GetPathSegmentArray()[i]; }
};

// The lanes shown for the next turn: only close to it (distance C below
// 150 m) or on a lane-guided stretch (flag bit 13), the lane pattern the
// vehicle meets next (patterns already reached, with two seconds of travel
// to spare, are passed over from the last one; a pattern without a distance
// stops the walk), and the lane advice text with them.
TEST_F(NextTurnRecordTest, LanesOfTheNextTurn) {
  DriveAt(36);
  CGPSInfo& g = progress();
  TNavInfo& r = engine().NavInfo();
  struct Case {
    const char* what;
    std::vector<int32> distances;
    int32 distToTurn, distC;
    uint16 linkFlags;
    int32 index;  // the pattern shown, -1 none
    uint8 flag1;
    bool text;
  } cases[] = {
      {"the pattern ahead", {50, 150, 300}, 200, 100, 0, 1, 0, true},
      {"two seconds to spare", {50, 150, 300}, 169, 100, 0, 0, 0, true},
      {"every pattern reached", {50, 150, 300}, 60, 100, 0, -1, 0, true},
      {"a pattern without a distance", {0, 300}, 100, 100, 0, 0, 0, true},
      {"far from the turn", {50, 150, 300}, 200, 150, 0, -1, 0, false},
      {"...on a lane-guided stretch", {50, 150, 300}, 200, 150, 0x2000, 1, 1, true},
      {"no lanes at the turn", {}, 200, 100, 0, -1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Segment(1).m_arrLaneDetails.clear();
    for (int32 d : c.distances) Segment(1).m_arrLaneDetails.push_back(Lanes(d));
    routing->GetPathLinkArray()[3].m_nLinkFlags = c.linkFlags;
    g.nDistToNextTurn = c.distToTurn;
    g.nDistC = c.distC;
    r.lanes = Lanes(999);
    r.nLaneValue = 7;
    r.wszNextInstruction = tq7PWString(u"stale");
    engine().FillLanes(1, 3);
    EXPECT_EQ(c.flag1, g.bLaneFlag1);
    EXPECT_EQ(c.index, r.nLaneValue);
    if (c.index >= 0) {
      EXPECT_EQ(c.distances[uint32(c.index)], r.lanes.m_nDistance);
      EXPECT_EQ(c.distances[uint32(c.index)], r.nLaneWord);
      EXPECT_EQ(c.distances.size(), r.nLaneByte);
      EXPECT_TRUE(r.HasLanes());
    } else {
      EXPECT_FALSE(r.HasLanes());
      EXPECT_EQ(0, r.nLaneWord);
    }
    tq7PWString advice;
    routing->GetInstructionText(advice, 3, 1, nullptr, nullptr);
    EXPECT_EQ(std::u16string(c.text ? advice.GetString() : u"stale"), std::u16string(r.wszNextInstruction.GetString()));
  }
  // A waypoint as the next turn leaves the lanes alone.
  Segment(1).m_nTurnID = 22;
  r.lanes = Lanes(999);
  engine().FillLanes(1, 3);
  EXPECT_EQ(999, r.lanes.m_nDistance);
}

// The signpost of the next turn is parsed from its sign texts; entering a
// roundabout without a sign shows the sign of its exit; a turn without a
// sign parses nothing.
TEST_F(NextTurnRecordTest, SignpostsOfTheNextTurn) {
  const std::u16string sep(1, char16_t(7));
  auto item = [&](const std::u16string& text) { return sep + char16_t(1 | 2 << 4) + text; };
  TNavInfo& r = engine().NavInfo();
  Segment(1).m_wszSign = tq7PWString((item(u"Centre") + item(u"Port")).c_str());
  engine().FillSignposts(1);
  ASSERT_EQ(2u, r.signpost.arrItems.size());
  EXPECT_EQ(u"Centre", std::u16string(r.signpost.arrItems[0].wszText.GetString()));

  Segment(1).m_nTurnID = 40;
  Segment(1).m_wszSign.Empty();
  Segment(2).m_wszSign = tq7PWString(item(u"Airport").c_str());
  engine().FillSignposts(1);
  ASSERT_EQ(1u, r.signpost.arrItems.size());
  EXPECT_EQ(u"Airport", std::u16string(r.signpost.arrItems[0].wszText.GetString()));

  Segment(1).m_nTurnID = 24;
  engine().FillSignposts(1);
  EXPECT_EQ(1u, r.signpost.arrItems.size()) << "not parsed again";
}

// The following turn carries its values and its turn counts as the next
// turn does: the exit count as count A or B by the kind of the turn (the
// second count for the ramps 48 and 49), none when the turn has a value.
TEST_F(NextTurnRecordTest, TheFollowingTurnCarriesItsTurnCounts) {
  CGPSInfo& g = progress();
  TNavInfo& r = engine().NavInfo();
  struct Case {
    uint32 type;
    int32 value;
    uint8 first, second;
    int32 countA, countB;
  } cases[] = {{25, 0, 2, 0, 2, 0}, {24, 0, 3, 0, 0, 3}, {49, 0, 1, 4, 0, 4},
               {48, 0, 1, 4, 4, 0}, {24, 6, 3, 0, 0, 0}, {23, 0, 3, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << ", value " << c.value);
    Segment(0).m_nTurnID = 25;
    Segment(0).m_nLinkArrayID = 0;
    Segment(1).m_nTurnID = c.type;
    Segment(1).m_nLinkArrayID = c.value;
    g.arrTurnCounts[0] = 1;
    g.arrTurnCounts[1] = 0;
    g.arrTurnCounts[2] = c.first;
    g.arrTurnCounts[3] = c.second;
    g.bNoFollowingTurn = 0;
    g.nDistNextToFollowing = 100;
    r.following = TNavTurnValues();
    r.following.nCountA = r.following.nCountB = 9;
    engine().FillTurnItems(0, 1);
    EXPECT_EQ(1, r.next.nCountA);
    EXPECT_EQ(int32(c.type), r.nFollowingType);
    EXPECT_EQ(c.value, r.following.nValue);
    EXPECT_EQ(c.countA, r.following.nCountA);
    EXPECT_EQ(c.countB, r.following.nCountB);
  }
}

// Product code 48 shows turn counts only for the turn kinds that count
// exits (30, 34, 38, 39), for the next and the following turn each.
TEST_F(NextTurnRecordTest, ProductCodeKeepsCountsOfExitTurnsOnly) {
  CGPSInfo& g = progress();
  TNavInfo& r = engine().NavInfo();
  struct Case {
    int32 application, nextType, followingType;
    bool nextKept, followingKept;
  } cases[] = {{48, 24, 30, false, true}, {48, 34, 25, true, false}, {48, 39, 38, true, true}, {16, 24, 25, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.application << ": " << c.nextType << ", " << c.followingType);
    tq7Platform::SetProductCode(uint16(c.application));
    for (uint8& n : g.arrTurnCounts) n = 2;
    r.nNextType = c.nextType;
    r.nFollowingType = c.followingType;
    r.next.nCountA = r.next.nCountB = r.following.nCountA = 2;
    r.nNextCount = r.nFollowingCount = 2;
    engine().ApplyProductCodeCounts();
    const int32 next = c.nextKept ? 2 : 0, following = c.followingKept ? 2 : 0;
    EXPECT_EQ(next * 5, g.arrTurnCounts[0] + g.arrTurnCounts[1] + r.next.nCountA + r.next.nCountB + r.nNextCount);
    EXPECT_EQ(following * 4, g.arrTurnCounts[2] + g.arrTurnCounts[3] + r.following.nCountA + r.nFollowingCount);
  }
  tq7Platform::SetProductCode(0);
}

// The route event is asked for when a refresh is requested and again once
// the known event lies behind (the destination is nearer than the event's
// far end); otherwise the known event is kept.
TEST_F(NextTurnRecordTest, RouteEventAskedWhenRequestedOrBehind) {
  tq7GpsAndNav& e = engine();
  host.eventAnswer = true;
  host.eventDistance = 3000;
  host.eventLength = 200;
  e.RefreshRouteEvent(3, 5000);
  EXPECT_TRUE(host.eventQueries.empty()) << "nothing asked before a request";
  e.RequestRouteEventRefresh();
  e.RefreshRouteEvent(3, 5000);
  EXPECT_EQ((std::vector<uint32>{3}), host.eventQueries);
  EXPECT_EQ(3000.0f, e.GetRouteEventDistance());
  EXPECT_EQ(3, e.GetRouteEvent().event.nKind);
  EXPECT_EQ(0, progress().bRouteEventRefresh);
  e.RefreshRouteEvent(2, 2800);  // inside the event
  EXPECT_EQ(1u, host.eventQueries.size());
  host.eventAnswer = false;
  e.RefreshRouteEvent(2, 2799);  // past its far end
  EXPECT_EQ((std::vector<uint32>{3, 2}), host.eventQueries);
  EXPECT_GT(0.0f, e.GetRouteEventDistance());
  EXPECT_EQ(-1, e.GetRouteEvent().event.nKind);
  EXPECT_EQ(-1, e.NavInfo().routeEvent.nKind);
  e.RefreshRouteEvent(1, 100);
  EXPECT_EQ(2u, host.eventQueries.size()) << "no event: nothing lies behind";
}

// Drives through the town on generated fixes with the routing engine
// answering every computation: the route from the position is computed and
// announced, the turn is announced before it, and the destination ends
// guidance.
class TownDriveTest : public RouteStartTest {
 protected:
  void SetUp() override {
    RouteStartTest::SetUp();
    // The routing engine reads the town under a map id of its own.
    facade->SetRoutingObj(nullptr);
    CRoutingEngine::Destroy(routing);
    routingNet = roadnet_test::BuildNetwork(town.plan);
    routingInstall.reset(new roadnet_test::ScopedMapInstall(kRoutingMap, routingNet.get()));
    routing = CRoutingEngine::Create();
    ASSERT_NE(nullptr, routing);
    ASSERT_TRUE(routing->Init(roadnet_test::FakeReader(), &strings, kRoutingMap, &traffic, &roadblocks));
    facade->SetRoutingObj(routing);
    host.computeWith = routing;
    host.viewMode1or4 = true;  // the map shows the route: turns are spoken
    ASSERT_TRUE(engine().SetMapReader(roadnet_test::FakeReader()));
    routing->SetRouteOptions(&options, nullptr);
    CSSWaypoints* list = routing->GetWaypoints();
    ASSERT_TRUE(list->DeleteAllWaypoints());
  }
  std::pair<double, double> Degrees(int32 node, double east = 0, double south = 0) {
    vec2i m = net->MapNear(node, east, south);
    return std::make_pair(m.y / 100000.0, m.x / 100000.0);
  }
  // Drives the path at the speed; the prompts given, each with the
  // distance to the next turn where it was given.
  // The destination is set after the first few fixes, once the position
  // and its heading are settled.
  std::vector<std::pair<int32, std::vector<uint16>>> Drive(const std::vector<std::pair<double, double>>& path,
                                                            const vec2i& destination, double ms, uint32 seed = 3,
                                                            double noise = 0.0) {
    wayline_test::DriveOptions o;
    o.seed = seed;
    o.path = path;
    o.speeds = {{0.0, ms}};
    o.noiseMetres = noise;
    if (adjustDrive) adjustDrive(o);
    wayline_test::PositionGenerator drive(o);
    std::vector<std::pair<int32, std::vector<uint16>>> said;
    wayline_test::GpsFix g;
    int32 fixes = 0;
    while (drive.Next(g)) {
      const TQ7::TAdvancedLocation l = FromReceiver(g);
      disturbed += drive.kind != wayline_test::PositionGenerator::kFix;
      rawFixes.push_back(vec2d(g.longitude * 100000.0, g.latitude * 100000.0));
      const size_t before = prompt.played.size();
      if (++fixes == 4) {
        CBaseWaypoint w;
        w.SetPosition(destination);
        EXPECT_TRUE(routing->GetWaypoints()->InsertWaypoint(w, 0, true));
        for (size_t v = via.size(); v-- > 0;) {
          CBaseWaypoint p;
          p.SetPosition(via[v]);
          EXPECT_TRUE(routing->GetWaypoints()->InsertWaypoint(p, 0, true));
        }
      }
      Step(l, o.periodMs);
      Gather();
      if (afterEachFix) afterEachFix();
      states.push_back(progress().nGuidanceState);
      const std::u16string street(engine().GetNavInfo().wszCurrentStreet.GetString());
      if (!street.empty() && (streets.empty() || streets.back() != street)) streets.push_back(street);
      for (size_t i = before; i < prompt.played.size(); ++i)
        said.push_back({engine().GetNavInfo().nDistToNextTurn, prompt.played[i].ids});
    }
    return said;
  }
  static bool Contains(const std::vector<uint16>& ids, uint16 id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  }
  vec2i Local(const vec2d& map) const {
    return vec2i(int32(std::lround(map.x - std::lround(net->GetOriginX()))),
                 int32(std::lround(std::lround(net->GetOriginY()) - map.y)));
  }
  // After each fix: the position shown (green on a street driven, red
  // elsewhere) joined to its fix, the first route once computed, and the
  // prompts of the fix in one box, apart by dashes, in a colour of its own.
  void Gather() {
    DrivePicture& p = picture;
    const vec2i at = Local(facade->GetCurrentPosition());
    const std::u16string street(progress().arrAddress[1].GetString());
    const bool onDrivenRoad = std::find(drivenStreets.begin(), drivenStreets.end(), street) != drivenStreets.end();
    p.right += onDrivenRoad;
    p.marks.push_back({at, Local(rawFixes.back()), onDrivenRoad ? kRightRoad : kWrongRoad});
    if (p.first.points.empty() && host.computes.size() == 1 && routing->IsRouteAvailable(true))
      p.firstDrawn = roadnet_test::RoutePath(*net, *routing, p.first);
    if (p.heard == prompt.played.size()) return;
    roadnet_test::PictureLabel l;
    l.local = at;
    for (; p.heard < prompt.played.size(); ++p.heard) {
      std::string ids;
      for (uint16 id : prompt.played[p.heard].ids) ids += (ids.empty() ? "" : " ") + std::to_string(id);
      l.text += (l.text.empty() ? "" : " - ") + ids;
      // the box shows the words, the ids beside them
      l.words += (l.words.empty() ? "" : " - ") + prompt.Spoken(prompt.played[p.heard]);
    }
    l.colour = kSaid[std::min(p.labels.size(), std::size(kSaid) - 1)];
    p.labels.push_back(l);
  }
  // The drive as a picture for a person to look at (wayline/town_png/
  // <name>.png): the roads around the routes (or, when the routes reach far,
  // around the positions only), the first route (pale blue), the route at
  // the end when it was recalculated (orange), the positions and the
  // announcements gathered. Read back: every announcement's dot is in its
  // colour with its box around, each route has at least the pixels given,
  // and nearly every position is on a street driven, each drawn (with the
  // green pixels given per position; fewer where the drive goes back over
  // its way).
  void DrawDrive(const std::string& name, bool aroundRoutes, int firstPixels, int lastPixels,
                 int pixelsPerPosition = 40) {
    DrivePicture& p = picture;
    ASSERT_TRUE(p.firstDrawn) << "the first route is drawn";
    roadnet_test::PicturePath last;
    if (host.computes.size() > 1) {
      ASSERT_TRUE(roadnet_test::RoutePath(*net, *routing, last));
    }
    p.first.colour = kFirstRoute;
    last.colour = kLastRoute;
    std::vector<vec2i> around;
    if (aroundRoutes) {
      around = last.points;
      around.insert(around.end(), p.first.points.begin(), p.first.points.end());
    } else {
      for (const roadnet_test::PictureMark& m : p.marks) around.push_back(m.local);
    }
    std::vector<vec2i> ends;
    const std::vector<roadnet_test::PictureLink> near = roadnet_test::LinksNear(*net, around, &ends);
    pictureFile = roadnet_test::DrawNetwork(near, ends, name, p.marks, {p.first, last}, nullptr, {}, &p.labels);
    ASSERT_FALSE(pictureFile.empty());
    if (std::getenv("DEMO_OUTPUT")) std::printf("town drive picture: %s\n", pictureFile.c_str());
    uint32 width = 0, height = 0;
    std::vector<uint8> rgb;
    ASSERT_TRUE(roadnet_test::ReadPicture(pictureFile, width, height, rgb));
    auto colourAt = [&](const vec2i& q) {
      const uint8* px = &rgb[(size_t(q.y) * width + size_t(q.x)) * 3];
      return uint32(px[0]) | uint32(px[1]) << 8 | uint32(px[2]) << 16;
    };
    std::map<uint32, int> counts;
    for (uint32 y = 0; y < height; ++y)
      for (uint32 x = 0; x < width; ++x) ++counts[colourAt(vec2i(int32(x), int32(y)))];
    std::vector<vec2i> dots;
    for (const roadnet_test::PictureLabel& l : p.labels) {
      // the dot (7 x 7) and the box's frame at least
      EXPECT_GE(counts[l.colour], 49 + 2 * 21) << l.text;
      dots.push_back(l.placed);
    }
    if (!dots.empty()) {
      EXPECT_TRUE(roadnet_test::OnDrawnPixels(pictureFile, dots));
    }
    for (const roadnet_test::PictureLabel& l : p.labels) EXPECT_EQ(l.colour, colourAt(l.placed)) << l.text;
    // Each box shows its words: inside its frame, columns of the label's
    // colour in a run for nearly every letter, over the words' length.
    for (const roadnet_test::PictureLabel& l : p.labels) {
      const auto& b = l.box;
      int runs = 0, lastInk = b[0];
      bool inRun = false;
      for (int32 x = b[0] + 1; x < b[0] + b[2]; ++x) {
        bool ink = false;
        for (int32 y = b[1] + 1; y < b[1] + b[3] && !ink; ++y) ink = colourAt(vec2i(x, y)) == l.colour;
        runs += ink && !inRun;
        inRun = ink;
        if (ink) lastInk = x;
      }
      const int letters = int(std::count_if(l.words.begin(), l.words.end(), [](char c) { return std::isalnum(uint8(c)); }));
      EXPECT_GE(runs * 10, letters * 6) << l.words;
      EXPECT_GT(lastInk - b[0], b[2] * 8 / 10) << l.words;
    }
    EXPECT_GT(counts[kFirstRoute], firstPixels);
    if (host.computes.size() > 1) {
      EXPECT_GT(counts[kLastRoute], lastPixels);
    } else {
      EXPECT_EQ(0, counts[kLastRoute]) << "no route recalculated";
    }
    EXPECT_GE(p.right * 10, int(p.marks.size()) * 9) << p.right << " of " << p.marks.size();
    EXPECT_GT(counts[kRightRoad], pixelsPerPosition * p.right);
  }
  // The guidance states of the drive, each once for a run of fixes.
  std::vector<int32> Phases() const {
    std::vector<int32> phases;
    for (int32 st : states)
      if (phases.empty() || phases.back() != st) phases.push_back(st);
    return phases;
  }
  // The texts of the announcement boxes (the prompts' sound ids), in turn.
  std::vector<std::string> SaidTexts() const {
    std::vector<std::string> texts;
    for (const roadnet_test::PictureLabel& l : picture.labels) texts.push_back(l.text);
    return texts;
  }
  static constexpr uint32 kFirstRoute = 0x00F0C080, kLastRoute = 0x0000A0FF, kRightRoad = 0x0020B020,
                          kWrongRoad = 0x002020E0;
  static constexpr uint32 kSaid[] = {0x00800080, 0x00008080, 0x00804000, 0x00000080, 0x00408000, 0x00600060};
  struct DrivePicture {
    std::vector<roadnet_test::PictureMark> marks;
    std::vector<roadnet_test::PictureLabel> labels;
    roadnet_test::PicturePath first;
    bool firstDrawn = false;
    size_t heard = 0;  // prompts put into boxes
    int right = 0;     // positions on a street driven
  };
  DrivePicture picture;
  std::vector<std::u16string> drivenStreets;  // the streets the drive takes
  std::string pictureFile;                    // written by DrawDrive
  static constexpr uint32 kRoutingMap = 9;
  std::unique_ptr<roadnet_test::RoadNetworkDouble> routingNet;
  std::unique_ptr<roadnet_test::ScopedMapInstall> routingInstall;
  routing_test::FixedRouteOptions options;
  std::vector<int32> states;
  std::vector<std::u16string> streets;  // the street names shown, in turn
  std::function<void()> afterEachFix;   // looks at the engine after each fix
  std::function<void(wayline_test::DriveOptions&)> adjustDrive;  // disturbs the fixes
  std::vector<vec2d> rawFixes;          // each fix as given (map units)
  int disturbed = 0;                    // locations not made as plain fixes
  std::vector<vec2i> via;               // waypoints before the destination (map units)
};

// The route from the position, computed without a direction, leaves the
// way the car drives (east along North Street, then right into Mill Lane):
// guidance announces it with its right turn 150 m ahead, follows it
// without a recalculation, speaks the right turn shortly before it and
// ends at the destination.
TEST_F(TownDriveTest, RightTurnToTheDestination) {
  const vec2i destination = net->MapNear(town.grid[1][1], 5, 100);
  auto said = Drive({Degrees(town.grid[0][0], 20, 0), Degrees(town.grid[1][0]), Degrees(town.grid[1][1]),
                     Degrees(town.grid[1][1], 0, 100)},
                    destination, 10.0);
  EXPECT_EQ((std::vector<HostRecorder::Compute>{{1, false, false}}), host.computes);
  EXPECT_EQ(0, log->Count("Recalculation radius"));
  const std::vector<int32> phases = Phases();
  EXPECT_EQ((std::vector<int32>{0, 2, 7}), phases);
  // The route announced with its first turn (150 m, turn right), the right
  // turn now, the destination 300 m ahead after it and the arrival.
  std::vector<std::vector<uint16>> ids;
  for (const auto& s : said) ids.push_back(s.second);
  const std::vector<std::vector<uint16>> expected = {{3}, {74, 100, 92}, {92}, {77, 100, 4}, {6}};
  ASSERT_EQ(expected, ids);
  EXPECT_GT(said[2].first, 0);
  EXPECT_LE(said[2].first, 103) << "the now announcement";
  EXPECT_LT(said[4].first, 20) << "the destination is reached";
  EXPECT_EQ(24u, routing->GetPathSegmentArray()[1].m_nTurnID);
  EXPECT_EQ((std::vector<std::u16string>{u"North Street", u"Mill Lane"}), streets);
  EXPECT_TRUE(routing->IsRouteAvailable(true));
}

// The followed route is bound again while guidance names the next turn:
// the next-turn fields of the record are emptied at once, so that nothing of the
// turn it named is shown before the route is followed again.
TEST_F(TownDriveTest, BindingTheRouteAgainEmptiesTheNextTurnOfTheRecord) {
  const vec2i destination = net->MapNear(town.grid[1][1], 5, 100);
  bool rebound = false;
  afterEachFix = [&] {
    TNavInfo& r = engine().NavInfo();
    if (rebound || progress().nGuidanceState != 7 || r.wszNextStreet.IsEmpty()) return;
    rebound = true;
    const std::u16string named(r.wszNextStreet.GetString());
    facade->SetRoutingObj(routing);
    EXPECT_EQ(u"", std::u16string(r.wszNextStreet.GetString())) << "was " << std::string(named.begin(), named.end());
    EXPECT_TRUE(r.wszNextCountry.IsEmpty());
    EXPECT_TRUE(r.arrNextNames.empty());
    EXPECT_TRUE(r.wszNextInstruction.IsEmpty());
    EXPECT_TRUE(r.wszNextDestination.IsEmpty());
    EXPECT_TRUE(r.signpost.arrItems.empty());
    EXPECT_FALSE(r.HasLanes());
    EXPECT_EQ(0, progress().nGuidanceState) << "guidance starts again";
  };
  Drive({Degrees(town.grid[0][0], 20, 0), Degrees(town.grid[1][0]), Degrees(town.grid[1][1]),
         Degrees(town.grid[1][1], 0, 100)},
        destination, 10.0);
  EXPECT_TRUE(rebound) << "the next turn's street was named while following the route";
}

// The car drives west on North Street while the route from its position,
// computed without a direction, leaves east (20 m to Mill Lane): guidance
// leaves the route against its direction, asks for a recalculation with the
// full radius (50 km), takes the new route round by West Lane and Long
// Avenue and ends at the destination on Mill Lane.
TEST_F(TownDriveTest, AgainstTheRouteARecalculationOfTheFullRadius) {
  drivenStreets = {u"North Street", u"West Lane", u"Long Avenue", u"Mill Lane"};
  Drive({Degrees(town.grid[1][0], -20, 0), Degrees(town.grid[0][0]), Degrees(town.grid[0][1]),
         Degrees(town.grid[1][1]), Degrees(town.grid[1][1], 0, 100)},
        net->MapNear(town.grid[1][1], 5, 100), 10.0);
  EXPECT_EQ((std::vector<HostRecorder::Compute>{{1, false, false}, {1, false, true}}), host.computes);
  EXPECT_EQ(1, log->Count("Recalculation radius 50000"));
  EXPECT_EQ((std::vector<int32>{0, 2, 7, 4, 7}), Phases());
  EXPECT_EQ((std::vector<std::u16string>{u"North Street", u"West Lane", u"Long Avenue", u"Mill Lane"}), streets);
  // The first route with the destination ahead; on the new route its turns
  // in turn (left into West Lane, then left into Long Avenue and right into
  // Mill Lane chained), the destination after the last, and the arrival.
  EXPECT_EQ((std::vector<std::string>{"3 - 77 100 4", "76 100 93", "93 22 92", "75 100 92 21 4", "92 21 4", "6"}),
            SaidTexts());
  EXPECT_EQ((std::vector<int32>{0}), host.reports);
  // wayline/town_png/guidance_against_route_drive.png
  DrawDrive("guidance_against_route_drive", true, 200, 500);
}

// The drive through the right turn as a picture for a person to look at
// (wayline/town_png/guidance_turn_drive.png), with 3 m of noise on the
// fixes.
TEST_F(TownDriveTest, DriveThroughTheTurnIsDrawnWithItsAnnouncements) {
  drivenStreets = {u"North Street", u"Mill Lane"};
  const auto said = Drive({Degrees(town.grid[0][0], 20, 0), Degrees(town.grid[1][0]), Degrees(town.grid[1][1]),
                           Degrees(town.grid[1][1], 0, 100)},
                          net->MapNear(town.grid[1][1], 5, 100), 10.0, 3, 3.0);
  if (std::getenv("DEMO_OUTPUT")) {
    prompt.strings = {{3, "route ready"},  {4, "the destination"}, {6, "destination reached"}, {74, "150"},
                      {77, "300"},         {92, "turn right"},     {100, "metres"}};
    for (size_t i = 0; i < said.size() && i < prompt.played.size(); ++i)
      std::printf("town drive: %d m before the next turn: %s\n", said[i].first,
                  prompt.Spoken(prompt.played[i]).c_str());
  }
  // the route and its right turn at once, then the right turn now, after
  // it the destination ahead, and the arrival
  ASSERT_EQ((std::vector<std::string>{"3 - 74 100 92", "92", "77 100 4", "6"}), SaidTexts());
  // about 400 m of route drawn 5 pixels wide at about a pixel a metre
  DrawDrive("guidance_turn_drive", true, 200, 0);
}

// The drive through the turn with disturbed fixes: missing fixes, fixes
// delivered again, a jump. Guidance takes the same course (the first route
// followed to the destination, never recalculated) and says the same; each
// drive is drawn (wayline/town_png/guidance_turn_<name>.png).
class DisturbedDriveTest : public TownDriveTest {
 protected:
  void DriveDisturbed(const std::string& name, double dropout, double frozen, double jump, uint32 seed, int minimum) {
    drivenStreets = {u"North Street", u"Mill Lane"};
    adjustDrive = [&](wayline_test::DriveOptions& o) {
      o.dropoutRate = dropout;
      o.frozenRate = frozen;
      o.jumpRate = jump;
    };
    Drive({Degrees(town.grid[0][0], 20, 0), Degrees(town.grid[1][0]), Degrees(town.grid[1][1]),
           Degrees(town.grid[1][1], 0, 100)},
          net->MapNear(town.grid[1][1], 5, 100), 10.0, seed, 3.0);
    const std::vector<int32> phases = Phases();
    EXPECT_GE(disturbed, minimum) << "locations disturbed";
    EXPECT_EQ((std::vector<HostRecorder::Compute>{{1, false, false}}), host.computes);
    EXPECT_EQ((std::vector<int32>{0, 2, 7}), phases);
    EXPECT_EQ((std::vector<std::string>{"3 - 74 100 92", "92", "77 100 4", "6"}), SaidTexts());
    DrawDrive("guidance_turn_" + name, true, 200, 0);
  }
};

TEST_F(DisturbedDriveTest, Dropouts) { DriveDisturbed("dropouts", 0.15, 0.0, 0.0, 4, 5); }
TEST_F(DisturbedDriveTest, FrozenRepeats) { DriveDisturbed("frozen", 0.0, 0.15, 0.0, 5, 5); }
TEST_F(DisturbedDriveTest, DropoutsAndFrozenRepeats) { DriveDisturbed("dropouts_frozen", 0.1, 0.1, 0.0, 6, 5); }
// A fix more than 1 km away, once, while guiding: matching passes over it.
TEST_F(DisturbedDriveTest, AJumpOfAKilometre) { DriveDisturbed("jump", 0.0, 0.0, 0.05, 7, 1); }

// Through a waypoint on Mill Lane, 100 m after the right turn, to the
// destination 100 m further on: each reached in turn, reported with the
// waypoints left.
TEST_F(TownDriveTest, ThroughAWaypointToTheDestination) {
  drivenStreets = {u"North Street", u"Mill Lane"};
  via = {net->MapNear(town.grid[1][1], 5, 100)};
  const vec2i destination = net->MapNear(town.grid[1][1], 5, 200);
  // Where guidance stands when each is reported.
  std::vector<vec2d> reportedAt;
  afterEachFix = [&] {
    if (reportedAt.size() < host.reports.size()) reportedAt.push_back(facade->GetCurrentPosition());
  };
  Drive({Degrees(town.grid[0][0], 20, 0), Degrees(town.grid[1][0]), Degrees(town.grid[1][1]),
         Degrees(town.grid[1][1], 0, 200)},
        destination, 10.0, 3, 3.0);
  ASSERT_EQ(2u, reportedAt.size());
  auto apart = [](const vec2d& a, const vec2i& b) { return std::hypot(a.x - b.x, a.y - b.y); };
  EXPECT_LT(apart(reportedAt[0], via[0]), 30.0) << "the waypoint where it lies";
  EXPECT_LT(apart(reportedAt[1], destination), 30.0) << "the destination where it lies, not at the waypoint";
  const std::vector<int32> phases = Phases();
  EXPECT_EQ((std::vector<int32>{0, 2, 7}), phases);
  EXPECT_EQ((std::vector<HostRecorder::Compute>{{1, false, false}}), host.computes);
  // The waypoint passed (one left to go), then the destination.
  EXPECT_EQ((std::vector<int32>{1, 0}), host.reports);
  // After the right turn the waypoint is announced with it; then the
  // waypoint (5) is reached, guidance goes on with the second leg's turn
  // into the destination's street and the destination (6) is reached.
  EXPECT_EQ((std::vector<std::string>{"3 - 74 100 92", "92", "77 100 4 23 93", "5", "93 21 4", "6"}), SaidTexts());
  EXPECT_EQ(1, routing->GetWaypoints()->GetCount());
  // wayline/town_png/guidance_waypoint_drive.png
  DrawDrive("guidance_waypoint_drive", true, 200, 0);
}

// A detour: past the right turn onto Mill Lane the driver goes on east,
// turns south at the next crossing and west back to the route.
TEST_F(TownDriveTest, DetourLeavesAndRejoinsTheRoute) {
  drivenStreets = {u"North Street", u"Church Road", u"Long Avenue", u"Mill Lane"};
  Drive({Degrees(town.grid[0][0], 20, 0), Degrees(town.grid[1][0]), Degrees(town.grid[2][0]), Degrees(town.grid[2][1]),
         Degrees(town.grid[1][1]), Degrees(town.grid[1][1], 0, 100)},
        net->MapNear(town.grid[1][1], 5, 100), 10.0, 3, 3.0);
  const std::vector<int32> phases = Phases();
  // Off the route once, at the missed turn, recalculated from off the route.
  EXPECT_EQ((std::vector<int32>{0, 2, 7, 4, 7}), phases);
  EXPECT_EQ((std::vector<HostRecorder::Compute>{{1, false, false}, {1, true, true}}), host.computes);
  EXPECT_EQ((std::vector<int32>{0}), host.reports);
  EXPECT_EQ((std::vector<std::u16string>{u"North Street", u"Church Road", u"Long Avenue", u"Mill Lane"}), streets);
  // The right turn missed, the new route's turns are announced one after
  // the other (then-words chaining the close ones) back to Mill Lane,
  // with the destination after its last turn. Past the missed turn the
  // route's link there, falling behind, lies outside the spread of the
  // latest offsets of fix to match and costs half its distance more: the
  // matching stays unreliable for three fixes, so the route is left a
  // little later and the first turn of the new one is 100 m ahead.
  EXPECT_EQ((std::vector<std::string>{"3 - 74 100 92", "92", "73 100 92", "92 22 92", "75 100 92", "92 22 93",
                                      "75 100 93 21 4", "93 21 4", "6"}),
            SaidTexts());
  // wayline/town_png/guidance_detour_drive.png: the first route and the
  // last one
  DrawDrive("guidance_detour_drive", true, 200, 500);
}

// Off the route of the detour above, before the new route is there: the
// record gives the straight line to the destination and the route's
// length, not the values of the last fix on the route.
TEST_F(TownDriveTest, OffTheRouteTheDestinationIsGivenStraight) {
  const vec2i destination = net->MapNear(town.grid[1][1], 5, 100);
  auto metresTo = [&destination](const vec2d& at) {
    const double lat = (at.y + destination.y) / 2e5 * M_PI / 180.0;
    const double dx = (destination.x - at.x) / 1e5 * M_PI / 180.0 * std::cos(lat) * 6371000.0;
    const double dy = (destination.y - at.y) / 1e5 * M_PI / 180.0 * 6371000.0;
    return std::hypot(dx, dy);
  };
  auto routeLength = [this](uint32& time) {
    CPathSegmentArray& segments = routing->GetPathSegmentArray();
    time = segments.size() ? segments[segments.size() - 1].m_nCumulateTime : 0;
    return segments.size() ? segments[segments.size() - 1].m_nCumulateDist : 0;
  };
  int32 offRoute = 0, straightOnly = 0;
  uint32 lengthBefore = 0;
  afterEachFix = [&] {
    const TNavInfo& r = engine().GetNavInfo();
    uint32 time = 0;
    const uint32 length = routeLength(time);
    // (A route computed in this step came after the record was filled.)
    const bool sameRoute = length == lengthBefore, noRouteBefore = lengthBefore == 0;
    lengthBefore = length;
    if (noRouteBefore && r.bNoRoute && routing->GetWaypoints()->GetCount() > 0) {
      // No route yet: the straight line, driven at no less than 15 m/s
      // while the map shows the route (at 10 m/s here).
      ++straightOnly;
      EXPECT_EQ(uint32(r.nStraightDistance), r.nDistToDestination);
      EXPECT_NEAR(r.nDistToDestination / 15.0, double(r.nTimeToDestination), 1.0);
      EXPECT_EQ(21, r.nFollowingType);
      return;
    }
    if (!sameRoute || !r.bNoRoute || !routing->IsRouteAvailable(true)) return;
    ++offRoute;
    // The straight line from the position of one of the latest fixes.
    double nearest = 1e9, straight = 0;
    for (size_t back = 1; back <= 2 && back <= rawFixes.size(); ++back) {
      const double d = metresTo(rawFixes[rawFixes.size() - back]);
      if (std::fabs(d - r.nStraightDistance) < nearest) nearest = std::fabs(d - r.nStraightDistance), straight = d;
    }
    EXPECT_LE(nearest, 2.0 + 0.01 * straight) << "fix " << rawFixes.size() << ": " << r.nStraightDistance;
    EXPECT_EQ(r.nStraightDistance, r.nDistNextToFollowing);
    EXPECT_EQ(21, r.nFollowingType);
    EXPECT_EQ(length, r.nDistToDestination);
    EXPECT_EQ(time, r.nTimeToDestination);
  };
  Drive({Degrees(town.grid[0][0], 20, 0), Degrees(town.grid[1][0]), Degrees(town.grid[2][0]), Degrees(town.grid[2][1]),
         Degrees(town.grid[1][1]), Degrees(town.grid[1][1], 0, 100)},
        destination, 10.0, 3, 3.0);
  EXPECT_GT(offRoute, 0) << "the drive leaves the route";
  EXPECT_GT(straightOnly, 0) << "the destination is set before its route is there";
}

// A stop on North Street before the right turn: ten seconds at walking
// pace over two metres, then on.
TEST_F(TownDriveTest, StopBeforeTheTurn) {
  drivenStreets = {u"North Street", u"Mill Lane"};
  adjustDrive = [](wayline_test::DriveOptions& o) { o.speeds = {{0.0, 10.0}, {150.0, 0.2}, {152.0, 10.0}}; };
  Drive({Degrees(town.grid[0][0], 20, 0), Degrees(town.grid[1][0]), Degrees(town.grid[1][1]),
         Degrees(town.grid[1][1], 0, 100)},
        net->MapNear(town.grid[1][1], 5, 100), 10.0, 3, 3.0);
  const std::vector<int32> phases = Phases();
  // Standing still keeps guidance on its route: no recalculation and no
  // prompt more than on the drive without the stop.
  EXPECT_EQ((std::vector<int32>{0, 2, 7}), phases);
  EXPECT_EQ((std::vector<HostRecorder::Compute>{{1, false, false}}), host.computes);
  EXPECT_EQ((std::vector<std::string>{"3 - 74 100 92", "92", "77 100 4", "6"}), SaidTexts());
  // wayline/town_png/guidance_stop_drive.png
  DrawDrive("guidance_stop_drive", true, 200, 0);
}

// A wrong turn close to the destination: the driver goes on east past
// the right turn onto Mill Lane, with the destination 60 m down it. So
// close, turning round is shorter than any new route: guidance waits for a
// U-turn and asks for one (id 60); the driver turns round at 150 m and
// reaches the destination down Mill Lane. (Guidance leaves the route only
// once four matches in a row are reliable, about 85 m past the turn; the
// waits need the car still within 200 map units of the destination.)
TEST_F(TownDriveTest, WrongTurnNearTheDestinationWaitsForAUTurn) {
  drivenStreets = {u"North Street", u"Mill Lane"};
  // Per fix: whether a U-turn wait runs, and whether id 60 was given.
  std::vector<std::pair<bool, bool>> waits;
  size_t heard = 0;
  afterEachFix = [&] {
    bool asked = false;
    for (; heard < prompt.played.size(); ++heard) asked |= Contains(prompt.played[heard].ids, 60);
    waits.push_back({progress().nUTurnWaitStartMs != 0, asked});
  };
  Drive({Degrees(town.grid[0][0], 20, 0), Degrees(town.grid[1][0]), Degrees(town.grid[1][0], 150, 0),
         Degrees(town.grid[1][0]), Degrees(town.grid[1][0], 0, 60)},
        net->MapNear(town.grid[1][0], 5, 60), 10.0, 3, 3.0);
  // Past the turn the new routes come out much slower than what was left
  // (round the block): off the route towards a U-turn (3) on every third
  // of them the wait starts with id 60, and the route round the block
  // follows. The driver turns round against it; the same again, and then
  // the route back, left into Mill Lane, is taken to the destination.
  EXPECT_EQ((std::vector<int32>{0, 2, 7, 3, 5, 3, 4, 7, 3, 5, 3, 5, 3, 4, 7}), Phases());
  const HostRecorder::Compute first{1, false, false}, offRoute{1, true, true}, fromRoute{1, false, true};
  EXPECT_EQ((std::vector<HostRecorder::Compute>{first, offRoute, fromRoute, fromRoute, fromRoute, fromRoute, fromRoute,
                                                offRoute, offRoute}),
            host.computes);
  EXPECT_EQ((std::vector<std::string>{"3 - 74 100 92 21 4", "92 21 4", "60", "92 22 92", "60", "93 21 4", "6"}),
            SaidTexts());
  EXPECT_EQ(2, log->CountLevel(0, "Enter U Turn waiting state"));
  // Each id 60 is given while a wait runs; each wait ends with the route
  // taken on the next fixes, before the 16 s are up.
  int asked = 0;
  for (size_t i = 0; i < waits.size(); ++i) {
    if (!waits[i].second) continue;
    ++asked;
    EXPECT_TRUE(waits[i].first) << "fix " << i;
    size_t end = i;
    while (end < waits.size() && waits[end].first) ++end;
    EXPECT_LT(end - i, 16u) << "fix " << i;
  }
  EXPECT_EQ(2, asked);
  EXPECT_FALSE(waits.back().first);
  EXPECT_EQ((std::vector<int32>{0}), host.reports);
  EXPECT_EQ(u"Mill Lane", streets.back());
  // wayline/town_png/guidance_uturn_drive.png: around the positions, the
  // way east and back drawn over each other
  DrawDrive("guidance_uturn_drive", false, 200, 500, 30);
}

// The same wrong turn with turn-around instructions avoided: no U-turn wait
// and no request for one; leaving the route goes straight to a new route.
TEST_F(TownDriveTest, WithTurnAroundInstructionsAvoidedAWrongTurnGoesStraightToANewRoute) {
  drivenStreets = {u"North Street", u"Mill Lane"};
  options.SetAvoidTurnAroundInstructions(true);
  bool asked = false;
  bool waited = false;
  size_t heard = 0;
  afterEachFix = [&] {
    for (; heard < prompt.played.size(); ++heard) asked |= Contains(prompt.played[heard].ids, 60);
    waited |= progress().nUTurnWaitStartMs != 0;
  };
  Drive({Degrees(town.grid[0][0], 20, 0), Degrees(town.grid[1][0]), Degrees(town.grid[1][0], 150, 0),
         Degrees(town.grid[1][0]), Degrees(town.grid[1][0], 0, 60)},
        net->MapNear(town.grid[1][0], 5, 60), 10.0, 3, 3.0);
  const std::vector<int32> phases = Phases();
  EXPECT_EQ(phases.end(), std::find(phases.begin(), phases.end(), 3)) << "no U-turn waiting";
  EXPECT_NE(phases.end(), std::find(phases.begin(), phases.end(), 4)) << "a new route instead";
  EXPECT_FALSE(waited);
  EXPECT_FALSE(asked);
  EXPECT_EQ(0, log->CountLevel(0, "Enter U Turn waiting state"));
}

// A long road east (twenty 1 km links) with a loop north of its start:
// Side Street up from the first junction, Back Lane east, and down again
// at the second junction. The route runs 19 km along the road; the driver
// takes the loop instead. Guidance leaves the route with the plain radius
// (2000 m), and the routing engine's recalculation keeps the old route
// beyond its cut, searching only from the position to the first kept link
// and joining the two.
class LongRoadRecalculationTest : public TownDriveTest {
 protected:
  void SetUp() override {
    adjustTown = [this](roadnet_test::Town& t) {
      roadnet_test::TownPlan plan;
      plan.tileWidth = 32768;  // all in one tile
      for (int32 k = 0; k <= 20; ++k) road[k] = plan.AddNode(1000.0 * k, 600);
      for (int32 k = 0; k < 20; ++k) plan.AddLink(road[k], road[k + 1], u"Long Road");
      north[0] = plan.AddNode(1000, 300);
      north[1] = plan.AddNode(2000, 300);
      plan.AddLink(road[1], north[0], u"Side Street");
      plan.AddLink(north[0], north[1], u"Back Lane");
      plan.AddLink(north[1], road[2], u"Side Street");
      t.plan = plan;
    };
    TownDriveTest::SetUp();
  }
  int32 road[21] = {}, north[2] = {};
};

TEST_F(LongRoadRecalculationTest, TheOldRouteBeyondTheRadiusIsKept) {
  // While the recalculation runs the old route's links carry a mark (their
  // bounds set to kMark): the links kept keep it, searched ones are new.
  // The bounds are given back before guidance sees the route.
  const recti kMark(-7, -7, -7, -7);
  std::vector<recti> bounds;  // of the old links, by index
  int32 radius = 0;
  std::vector<std::u16string> names;  // the new route's roads, start first
  std::vector<int32> kept;            // indexes of the links kept
  host.beforeRecalculation = [&] {
    radius = routing->GetRoutingInfo().nRecalcRadius;
    CPathLinkArray& links = routing->GetPathLinkArray();
    bounds.clear();
    for (uint32 i = 0; i < links.size(); ++i) {
      bounds.push_back(links[i].m_rcLinkBounds);
      links[i].m_rcLinkBounds = kMark;
    }
  };
  host.afterRecalculation = [&] {
    CPathLinkArray& links = routing->GetPathLinkArray();
    for (uint32 i = links.size(); i-- > 0;) {
      const int32 k = net->LinkIndex(uint32(links[i].m_nTileID), uint32(links[i].m_nLinkOffset));
      const std::u16string name = k < 0 ? u"?" : std::u16string(net->DrawRecord(k).wszName.GetString());
      if (names.empty() || names.back() != name) names.push_back(name);
      if (links[i].m_rcLinkBounds == kMark) {
        kept.push_back(int32(i));
        if (i < bounds.size()) links[i].m_rcLinkBounds = bounds[i];
      }
    }
  };
  drivenStreets = {u"Long Road", u"Side Street", u"Back Lane"};
  Drive({Degrees(road[0], 300, 0), Degrees(road[1]), Degrees(north[0]), Degrees(north[0], 400, 0)},
        net->MapNear(road[19], 500, 0), 10.0);
  ASSERT_EQ(2u, host.computes.size());
  EXPECT_EQ((HostRecorder::Compute{1, true, true}), host.computes[1]) << "from off the route";
  EXPECT_EQ(2000, radius) << "the radius guidance asks for";
  EXPECT_EQ(1, log->Count("Recalculation radius 2000"));
  EXPECT_EQ(20u, bounds.size()) << "19 km of road from its first 700 m";
  EXPECT_EQ(7, progress().nGuidanceState) << "the joined route is taken";
  EXPECT_EQ((std::vector<std::u16string>{u"Side Street", u"Back Lane", u"Side Street", u"Long Road"}), names);
  // Kept: the old route from 3 km on (its links 16 to 0, the destination's
  // last), the first link past the radius where a cut may lie (not next to
  // the start link's segment change); searched: the loop back to the road
  // and the road from 2 km to 3 km.
  std::vector<int32> beyond;
  for (int32 i = 16; i >= 0; --i) beyond.push_back(i);
  EXPECT_EQ(beyond, kept);
  EXPECT_EQ(21u, routing->GetPathLinkArray().size());
  // Follow the road: from 5 km on the first route, then on the joined one
  // with its next turn within 5 km.
  EXPECT_EQ((std::vector<std::string>{"3 - 28", "27"}), SaidTexts());
  // The picture (wayline/town_png/guidance_long_road_drive.png) shows the
  // roads around the positions: the loop and the road's first 3 km (about
  // 0.6 pixels a metre).
  DrawDrive("guidance_long_road_drive", false, 2000, 1500);
}

// A route event ahead (the host gives its distance before the destination):
// the record says it comes before the next turn while it lies between the
// position and that turn. On the route an event on Mill Lane,
// after the right turn (the turn lies 300 m before the destination), is
// not before the turn until the turn is passed; one on North Street, 30 m
// before the turn, is before it all the way.
class RouteEventDriveTest : public TownDriveTest {
 protected:
  // Drives to the destination with the event this far before it; checks
  // the record at every fix of the route followed before the event,
  // and draws the drive (wayline/town_png/<pictureName>.png).
  void DriveWithEvent(float event, const std::string& pictureName) {
    host.eventAnswer = true;
    host.eventDistance = event;
    host.eventLength = 0;
    drivenStreets = {u"North Street", u"Mill Lane"};
    struct Seen {
      uint32 nextKind, toDestination;
      uint8 before;
    };
    std::vector<Seen> seen;
    afterEachFix = [&] {
      if (host.computes.empty() || progress().nGuidanceState != 7) return;
      const int32 next = progress().nNextTurnSegID;
      const CPathSegmentArray& segments = routing->GetPathSegmentArray();
      if (next < 0 || next >= int32(segments.size())) return;
      seen.push_back({segments[uint32(next)].m_nTurnID, engine().GetNavInfo().nDistToDestination,
                      progress().bEventBeforeTurn});
    };
    Drive({Degrees(town.grid[0][0], 20, 0), Degrees(town.grid[1][0]), Degrees(town.grid[1][1]),
           Degrees(town.grid[1][1], 0, 100)},
          net->MapNear(town.grid[1][1], 5, 100), 10.0);
    afterEachFix = nullptr;
    // The event changes nothing of what is said.
    EXPECT_EQ((std::vector<std::string>{"3 - 74 100 92", "92", "77 100 4", "6"}), SaidTexts());
    EXPECT_EQ((std::vector<HostRecorder::Compute>{{1, false, false}}), host.computes);
    DrawDrive(pictureName, true, 200, 0);
    ASSERT_FALSE(host.eventQueries.empty()) << "the accepted route asks for its event";
    turnAhead = pastTheTurn = 0;
    for (const Seen& s : seen) {
      if (s.toDestination <= event) continue;  // the event is behind
      if (s.nextKind == 24) {
        ++turnAhead;
        EXPECT_EQ(event > 300 ? 1 : 0, s.before) << s.toDestination << " m to the destination";
      } else {
        ++pastTheTurn;
        EXPECT_EQ(1, s.before) << s.toDestination << " m to the destination";
      }
    }
  }
  // Fixes seen with the event ahead and the right turn, or a later one, next.
  int turnAhead = 0, pastTheTurn = 0;
};

TEST_F(RouteEventDriveTest, EventAfterTheTurn) {
  DriveWithEvent(150.0f, "guidance_event_after_turn_drive");
  EXPECT_GT(turnAhead, 3);
  EXPECT_GT(pastTheTurn, 3);
}

TEST_F(RouteEventDriveTest, EventBeforeTheTurn) {
  DriveWithEvent(330.0f, "guidance_event_before_turn_drive");
  EXPECT_GT(turnAhead, 2);
}

// The address of a matched position: the administrative texts of the
// link's area, read once while the area stays the same, and the link's
// street name; an area the map cannot read is logged and ends the step
// before the street is named.
class AddressTest : public GuidanceEngineTest {
 protected:
  void SetUp() override {
    adjustTown = [this](roadnet_test::Town& t) {
      t.plan.addresses[3] = {u"Upper Bavaria", u"Munich"};
      size_t north = 0;
      for (roadnet_test::TownLink& l : t.plan.links) {
        if (l.name == u"North Street") {
          l.addressRecord = 3;
          if (north < northNames.size()) l.name = northNames[north];
          ++north;
        }
        if (l.name == u"West Lane") l.addressRecord = 4;  // not in the map's table
      }
    };
    GuidanceEngineTest::SetUp();
  }
  void DriveAlong(int32 node, double east, double south, float heading) {
    for (int i = 0; i < 4; ++i) {
      vec2i m = net->MapNear(node, east * (1 + i), south * (1 + i));
      TQ7::TAdvancedLocation l = Fix();
      l.latitude = m.y / 100000.0, l.longitude = m.x / 100000.0;
      l.heading = heading;
      Step(l, 1000);
    }
  }
  std::u16string Text(int32 i) { return std::u16string(progress().arrAddress[i].GetString()); }
  // Names of North Street's blocks, west to east, before the town is built.
  std::vector<std::u16string> northNames;
  // The address texts that are not empty, by index.
  std::map<int32, std::u16string> Texts() {
    std::map<int32, std::u16string> out;
    for (int32 i = 0; i < CGPSInfo::kAddressTexts; ++i)
      if (!Text(i).empty()) out[i] = Text(i);
    return out;
  }
};

TEST_F(AddressTest, AreaTextsAndStreetOfTheMatchedLink) {
  DriveAlong(town.grid[1][0], 20, 0, 90.0f);
  EXPECT_EQ(u"North Street", Text(1));
  EXPECT_EQ(u"Upper Bavaria", Text(2));
  EXPECT_EQ(u"Munich", Text(3));
  EXPECT_EQ(0, log->Count("ReadAdminRecord"));

  log->lines.clear();
  DriveAlong(town.grid[0][1], 0, 20, 180.0f);
  EXPECT_EQ(u"", Text(1)) << "the match ends with the failed read";
  EXPECT_GE(log->CountLevel(5, "CSmoother::PostMatchProcess: ReadAdminRecord(4) failed! "), 1);
}

// A fix that matches no road (a field 150 m north of North Street) takes
// the address of the nearest administrative area: the area's name alone,
// in the text of the area's level; an unknown level or a failed search
// leaves the address empty.
TEST_F(AddressTest, UnmatchedFixNamesTheNearestArea) {
  DriveAlong(town.grid[1][0], 20, 0, 90.0f);
  ASSERT_EQ(u"North Street", Text(1));
  const struct {
    int32 level;  // -1: the search fails
    std::map<int32, std::u16string> texts;
  } cases[] = {{0, {{17, u"Upper Bavaria"}}}, {1, {{15, u"Upper Bavaria"}}}, {2, {{14, u"Upper Bavaria"}}},
               {3, {{2, u"Upper Bavaria"}}},  {4, {{13, u"Upper Bavaria"}}}, {5, {}},
               {-1, {}}};
  const vec2i field = net->MapNear(town.grid[1][0], 30, -150);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level);
    if (c.level >= 0)
      net->adminLevels[3] = uint32(c.level);
    else
      net->FailNext(roadnet_test::RoadNetworkDouble::kNearestAdmin);
    TQ7::TAdvancedLocation l = Fix();
    l.latitude = field.y / 100000.0, l.longitude = field.x / 100000.0;
    Step(l, 1000);
    EXPECT_EQ(c.texts, Texts());
  }
}

// The street shown for a link whose name holds road numbers (a digit, the
// number's kind, before each): the numbers are taken off and the plain
// name is shown; a name of numbers only shows no street. An overlong name
// is cut to 1023 characters.
class StreetNameTest : public AddressTest {
 protected:
  void SetUp() override {
    northNames = {u"North Street", u"3A7,Main Road", u"3A7,4B12", std::u16string(1100, u'x')};
    AddressTest::SetUp();
  }
};

TEST_F(StreetNameTest, RoadNumbersAreTakenOffTheName) {
  const std::u16string shown[] = {u"North Street", u"Main Road", u"", std::u16string(1023, u'x')};
  for (int32 block = 0; block < 4; ++block) {
    SCOPED_TRACE(testing::Message() << "block " << block);
    DriveAlong(town.grid[block][0], 40, 0, 90.0f);
    EXPECT_EQ(shown[block], Text(1));
    EXPECT_EQ(u"Upper Bavaria", Text(2)) << "the area's texts stay";
  }
}

}  // namespace
