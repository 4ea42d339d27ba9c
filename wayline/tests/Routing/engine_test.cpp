// The routing engine: binding to a map, alternatives, start and stop of its
// worker, the flags the caller follows, route resets and the backward walk.
#include <thread>

#include "Routing/routing_fixture.h"

namespace routing_test {
namespace {

class RoutingEngineTest : public RoutingTest {
 protected:
  void SetUp() override {
    RoutingTest::SetUp();
    town = roadnet_test::MakeTown();
    net = Install(BuildNetwork(town.plan));
  }
  // Two routable waypoints in the town.
  void AddTwoWaypoints(CRoutingEngine* e) {
    ASSERT_TRUE(e->GetWaypoints()->InsertWaypoint(Waypoint(net->MapNear(town.grid[0][0], 50, 5)), 0, true));
    ASSERT_TRUE(e->GetWaypoints()->InsertWaypoint(Waypoint(net->MapNear(town.grid[4][3], -50, 5)), 1, true));
  }
  // Starts a run that waits inside its first progress report.
  void StartHeld(CRoutingEngine* e, LatchProgress& progress) {
    progress.Arm();
    ASSERT_TRUE(e->StartRouteComputing(&progress, false));
    progress.WaitEntered(1);
  }

  Town town;
  RoadNetworkDouble* net = nullptr;
};

TEST_F(RoutingEngineTest, NewEngineIsIdleAndUnbound) {
  CRoutingEngine* e = NewEngine();
  EXPECT_FALSE(e->IsComputing());
  EXPECT_FALSE(e->IsRouteAvailable(false));
  EXPECT_FALSE(e->HasMapReader());
  EXPECT_EQ(0xFFFFFFFFu, e->GetMapId());
  EXPECT_EQ(~uint64(0), e->GetRefRouteId());
  EXPECT_EQ(nullptr, e->GetWaypoints());
  EXPECT_EQ(nullptr, e->GetSpeedSettings());
  EXPECT_EQ(0, e->GetPathLinkSize());
  EXPECT_EQ(0, e->GetPathSegmentSize());
}

TEST_F(RoutingEngineTest, InitBindsTheSharedReaderAndCreatesWhatTheEngineOwns) {
  CRoutingEngine* e = CRoutingEngine::Create();
  ASSERT_TRUE(e->Init(roadnet_test::FakeReader(), &strings, kMapId, &traffic, &roadblocks));
  EXPECT_TRUE(e->HasMapReader());
  EXPECT_EQ(kMapId, e->GetMapId());
  EXPECT_EQ(1, C3DFile::GetReferenceCount(kMapId));
  EXPECT_EQ(e, e->GetWaypoints()->GetRoutingEngine());
  EXPECT_NE(nullptr, e->GetGPSWaypoint());
  ISpeedSettings* speeds = e->GetSpeedSettings();
  ASSERT_NE(nullptr, speeds);
  const double kmh[12] = {110, 90, 80, 60, 40, 30, 20, 8, 5, 5, 20, 30};
  for (uint32 i = 0; i < 12; ++i) EXPECT_NEAR(kmh[i], speeds->GetSpeed(i), 1e-9) << i;
  EXPECT_DOUBLE_EQ(0.8, speeds->GetFactor(0));
  EXPECT_DOUBLE_EQ(0.5, speeds->GetFactor(1));
  EXPECT_EQ(1, e->GetRoutePreferences()->bMissingTileFails);
  EXPECT_EQ(1, e->GetRoutePreferences()->bSegments);
  // A second engine of the same map shares the reader; it is attached once.
  CRoutingEngine* second = CRoutingEngine::Create();
  ASSERT_TRUE(second->Init(roadnet_test::FakeReader(), &strings, kMapId, &traffic, &roadblocks));
  EXPECT_EQ(2, C3DFile::GetReferenceCount(kMapId));
  EXPECT_EQ(1, net->AttachCount());
  CRoutingEngine::Destroy(second);
  CRoutingEngine::Destroy(e);
  EXPECT_EQ(0, C3DFile::GetReferenceCount(kMapId));
}

TEST_F(RoutingEngineTest, AttachFailureIsLoggedAndFails) {
  net->SetAttachFails(true);
  CRoutingEngine* e = NewEngine();
  EXPECT_FALSE(e->Init(roadnet_test::FakeReader(), &strings, kMapId, &traffic, &roadblocks));
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_ERROR, "Error initialization db reader!"));
}

TEST_F(RoutingEngineTest, InitWithAnotherMapRebindsAndReleasesUnderTheRightId) {
  auto other = Install(BuildNetwork(town.plan), 8);
  (void)other;
  CRoutingEngine* e = CRoutingEngine::Create();
  ASSERT_TRUE(e->Init(roadnet_test::FakeReader(), &strings, kMapId, &traffic, &roadblocks));
  ASSERT_TRUE(e->Init(roadnet_test::FakeReader(), &strings, 8, &traffic, &roadblocks));
  EXPECT_EQ(8u, e->GetMapId());
  EXPECT_EQ(0, C3DFile::GetReferenceCount(kMapId));
  EXPECT_EQ(1, C3DFile::GetReferenceCount(8));
  // A run works in the search buffers of the map now bound: its data buffer
  // is sized there and the main buffer given back; the first map's stay empty.
  AddTwoWaypoints(e);
  ASSERT_TRUE(e->StartRouteComputing(nullptr, false));
  WaitForThreadEnd(e);
  ASSERT_EQ(0u, e->GetError());
  EXPECT_EQ(76604u, C3DFile::GetSearchBuffer(8)->GetSize(CAlgorithmsBuffer::EBUF_DATA));
  EXPECT_FALSE(C3DFile::GetSearchBuffer(8)->IsValid(CAlgorithmsBuffer::EBUF_MAIN));
  EXPECT_EQ(0u, C3DFile::GetSearchBuffer(kMapId)->GetSize(CAlgorithmsBuffer::EBUF_DATA));
  // A repeated Init with the bound map keeps everything.
  TWayPoint* gps = e->GetGPSWaypoint();
  ASSERT_TRUE(e->Init(roadnet_test::FakeReader(), &strings, 8, &traffic, &roadblocks));
  EXPECT_EQ(gps, e->GetGPSWaypoint());
  EXPECT_EQ(1, C3DFile::GetReferenceCount(8));
  CRoutingEngine::Destroy(e);
  EXPECT_EQ(0, C3DFile::GetReferenceCount(kMapId));
  EXPECT_EQ(0, C3DFile::GetReferenceCount(8));
}

TEST_F(RoutingEngineTest, SetJSRReaderRebindsOnlyWhenTheNewReaderIsThere) {
  Install(BuildNetwork(town.plan), 8);
  CRoutingEngine* e = BoundEngine();
  struct Case {
    uint32 mapId;
    bool result;
    uint32 boundAfter;
  } cases[] = {
      {0xFFFFFFFF, true, kMapId},  // no map: the binding stays
      {kMapId, true, kMapId},      // the bound map with a reader: nothing to do
      {8, true, 8},                // another map: re-bound
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.result, e->SetJSRReader(roadnet_test::FakeReader(), c.mapId, &strings, false)) << c.mapId;
    EXPECT_EQ(c.boundAfter, e->GetMapId()) << c.mapId;
  }
  EXPECT_EQ(0, C3DFile::GetReferenceCount(kMapId));
  EXPECT_EQ(1, C3DFile::GetReferenceCount(8));
  EXPECT_EQ(1, net->AttachCount());
}

TEST_F(RoutingEngineTest, AlternativesTakeTwoEntriesAndGetTheBinding) {
  CRoutingEngine* e = BoundEngine();
  AddTwoWaypoints(e);
  CRoutingEngine* a1 = NewEngine();
  CRoutingEngine* a2 = NewEngine();
  CRoutingEngine* a3 = NewEngine();
  EXPECT_TRUE(e->AddAlternativeRoute(a1, 0));
  EXPECT_TRUE(e->AddAlternativeRoute(a2, 5));
  EXPECT_FALSE(e->AddAlternativeRoute(a3, 6));
  CRoutingEngine* out = nullptr;
  EXPECT_EQ(0u, e->GetAlternativeRoute(0, out));
  EXPECT_EQ(a1, out);
  EXPECT_EQ(5u, e->GetAlternativeRoute(1, out));
  EXPECT_EQ(a2, out);
  EXPECT_EQ(0u, e->GetAlternativeRoute(2, out));
  EXPECT_EQ(nullptr, out);
  EXPECT_FALSE(a3->HasMapReader());
  // The alternative shares the map and has a bound copy of the list.
  EXPECT_EQ(kMapId, a2->GetMapId());
  EXPECT_EQ(3, C3DFile::GetReferenceCount(kMapId));
  ASSERT_NE(nullptr, a2->GetWaypoints());
  EXPECT_EQ(2, a2->GetWaypoints()->GetCount());
  EXPECT_EQ(a2, a2->GetWaypoints()->GetRoutingEngine());
  EXPECT_NE(nullptr, a2->GetGPSWaypoint());
  // Its own run works in the map's shared search buffers.
  C3DFile::GetSearchBuffer(kMapId)->Release();
  ASSERT_TRUE(a2->StartRouteComputing(nullptr, false));
  WaitForThreadEnd(a2);
  ASSERT_EQ(0u, a2->GetError());
  EXPECT_EQ(76604u, C3DFile::GetSearchBuffer(kMapId)->GetSize(CAlgorithmsBuffer::EBUF_DATA));
}

TEST_F(RoutingEngineTest, TooFewRoutableWaypointsEndWithCodeOneAndNoThread) {
  CRoutingEngine* e = BoundEngine();
  ASSERT_TRUE(e->GetWaypoints()->InsertWaypoint(Waypoint(net->MapNear(town.grid[0][0], 50, 5)), 0, true));
  LatchProgress progress;
  EXPECT_TRUE(e->StartRouteComputing(&progress, false));
  EXPECT_FALSE(e->HasThread());
  EXPECT_FALSE(e->IsComputing());
  EXPECT_EQ(1u, e->GetError());
  // In GPS mode one waypoint is enough to start a run (which here finds the
  // GPS position unmatched).
  e->GetRoutingInfo().bGPSMode = 1;
  EXPECT_TRUE(e->StartRouteComputing(&progress, true));
  WaitForThreadEnd(e);
  EXPECT_EQ(15u, e->GetError());
  EXPECT_EQ(1, log->Count("Execute(): Waypoint is not matched (tile missing)!"));
  EXPECT_FALSE(e->IsRouteAvailable(false));
  EXPECT_EQ((std::vector<int32>{0, 100}), progress.values);
  EXPECT_TRUE(progress.m_bFinished);
}

TEST_F(RoutingEngineTest, SecondStartDuringARunIsRefusedAndLeavesTheRunAlone) {
  CRoutingEngine* e = BoundEngine();
  AddTwoWaypoints(e);
  LatchProgress progress;
  StartHeld(e, progress);
  EXPECT_TRUE(e->IsComputing());
  EXPECT_FALSE(e->StartRouteComputing(nullptr, false));
  EXPECT_TRUE(e->IsComputing());
  EXPECT_FALSE(e->IsUserExit());
  progress.Open();
  WaitForThreadEnd(e);
  EXPECT_FALSE(e->IsComputing());
  EXPECT_EQ(0u, e->GetError());
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_INFO, "CRoutingEngine::StartRouteComputing on client side - created working thread"));
}

TEST_F(RoutingEngineTest, FailedRunIsNotRepeatedUntilTheListChanges) {
  CRoutingEngine* e = BoundEngine();
  AddTwoWaypoints(e);
  net->FailNext(RoadNetworkDouble::kReadRoute, 1000);  // no link can be read
  ASSERT_TRUE(e->StartRouteComputing(nullptr, false));
  WaitForThreadEnd(e);
  EXPECT_FALSE(e->GetWaypoints()->IsChanged());
  EXPECT_TRUE(e->StartRouteComputing(nullptr, false));
  EXPECT_FALSE(e->HasThread());
  EXPECT_FALSE(e->CanComputeRoute(false, false, true, false));
  ASSERT_TRUE(e->GetWaypoints()->MoveWaypoint(0, 1));
  EXPECT_TRUE(e->CanComputeRoute(false, false, false, false));
}

TEST_F(RoutingEngineTest, StopWithWaitReturnsAfterTheWorkerEnded) {
  CRoutingEngine* e = BoundEngine();
  AddTwoWaypoints(e);
  LatchProgress progress;
  StartHeld(e, progress);
  std::thread stopper([e] { e->StopRouteComputing(true); });
  while (!e->IsUserExit()) tq7PThread::Sleep(1);
  EXPECT_TRUE(e->HasThread());
  progress.Open();
  stopper.join();
  EXPECT_FALSE(e->HasThread());
  EXPECT_EQ(5u, e->GetError());
  EXPECT_FALSE(e->IsRouteAvailable(false));
  EXPECT_TRUE(e->GetWaypoints()->IsChanged()) << "a cancelled request may be started again";
}

// A stop asked while nothing runs (the navigation stops a route before it
// computes it again) must not cancel the next run, which keeps the rest of
// the routing state.
TEST_F(RoutingEngineTest, AStopBeforeAStartDoesNotCancelTheRunThatKeepsItsState) {
  CRoutingEngine* e = BoundEngine();
  AddTwoWaypoints(e);
  e->StopRouteComputing(true);
  ASSERT_TRUE(e->IsUserExit());
  ASSERT_TRUE(e->StartRouteComputing(nullptr, true));
  WaitForThreadEnd(e);
  EXPECT_EQ(0u, e->GetError());
  EXPECT_TRUE(e->IsRouteAvailable(false));
}

TEST_F(RoutingEngineTest, NoRouteIsAvailableDuringARun) {
  CRoutingEngine* e = BoundEngine();
  AddTwoWaypoints(e);
  ASSERT_TRUE(e->StartRouteComputing(nullptr, false));
  WaitForThreadEnd(e);
  ASSERT_TRUE(e->IsRouteAvailable(false));
  e->SetRouteDelivered(true);
  EXPECT_TRUE(e->IsRouteAvailable(true));
  LatchProgress progress;
  StartHeld(e, progress);
  EXPECT_FALSE(e->IsRouteAvailable(false));
  EXPECT_FALSE(e->IsRouteAvailable(true));
  progress.Open();
  WaitForThreadEnd(e);
  EXPECT_TRUE(e->IsRouteAvailable(false));
}

TEST_F(RoutingEngineTest, DestroyingASearchingEngineStopsTheRunFirst) {
  CRoutingEngine* e = CRoutingEngine::Create();
  ASSERT_TRUE(e->Init(roadnet_test::FakeReader(), &strings, kMapId, &traffic, &roadblocks));
  AddTwoWaypoints(e);
  LatchProgress progress;
  StartHeld(e, progress);
  std::thread destroyer([e] { CRoutingEngine::Destroy(e); });
  // The worker is held in its first report: the engine is alive until the
  // latch opens, so its stop request can be awaited before letting it go.
  while (!e->GetRoutingInfo().bUserExit.load()) tq7PThread::Sleep(1);
  progress.Open();
  destroyer.join();
  EXPECT_EQ(0, C3DFile::GetReferenceCount(kMapId));
  ASSERT_EQ(2u, progress.values.size());
  EXPECT_TRUE(progress.m_bFinished);
}

TEST_F(RoutingEngineTest, ResetRouteTellsTheObserverOnlyWhenLinksExisted) {
  CRoutingEngine* e = BoundEngine();
  observer.events.clear();
  e->ResetRoute(true, true);
  EXPECT_TRUE(observer.events.empty());
  e->GetPathLinkArray().push_back(TLinkPathData());
  e->GetPathSegmentArray().push_back(TPathSegmentData());
  e->ResetRoute(true, false);
  EXPECT_TRUE(observer.events.empty());
  EXPECT_EQ(0, e->GetPathLinkSize());
  e->GetPathLinkArray().push_back(TLinkPathData());
  e->ResetRoute(true, true);
  ASSERT_EQ(1u, observer.events.size());
  EXPECT_EQ(e, observer.events[0].engine);
  EXPECT_EQ(102, observer.events[0].kind);
  // Without clearing links only the segments go.
  e->GetPathLinkArray().push_back(TLinkPathData());
  e->GetPathSegmentArray().push_back(TPathSegmentData());
  e->ResetRoute(false, true);
  EXPECT_EQ(1, e->GetPathLinkSize());
  EXPECT_EQ(0, e->GetPathSegmentSize());
}

TEST_F(RoutingEngineTest, ClearRouteForgetsAlternativesAndTheHint) {
  CRoutingEngine* e = BoundEngine();
  AddTwoWaypoints(e);
  CRoutingEngine* alt = NewEngine();
  ASSERT_TRUE(e->AddAlternativeRoute(alt, 3));
  e->SetStartLinkHint(999, 5, 2);
  e->ClearRoute(true);
  CRoutingEngine* out = alt;
  EXPECT_EQ(0u, e->GetAlternativeRoute(0, out));
  EXPECT_EQ(nullptr, out);
  EXPECT_EQ(0, e->GetWaypoints()->GetCount());
  // The hint is gone: a start does not write it into the first waypoint.
  AddTwoWaypoints(e);
  ASSERT_TRUE(e->StartRouteComputing(nullptr, false));
  WaitForThreadEnd(e);
  EXPECT_NE(999, e->GetWaypoints()->GetWaypoint(0)->m_nLinkId);
}

TEST_F(RoutingEngineTest, StartWritesTheHintIntoTheFirstWaypoint) {
  CRoutingEngine* e = BoundEngine();
  AddTwoWaypoints(e);
  e->SetStartLinkHint(24, int32(net->TileOfLink(town.avenueWest)), 1);
  options.SetDrivingMode(1);
  options.SetCarType(2);
  ASSERT_TRUE(e->StartRouteComputing(nullptr, false));
  WaitForThreadEnd(e);
  // Read once the run is over: the run writes the directions it used.
  EXPECT_EQ(1, e->GetRoutingInfo().nStartDir);
  EXPECT_EQ(24, e->GetWaypoints()->GetWaypoint(0)->m_nLinkId);
  EXPECT_EQ(1u, e->GetRouteType());
  EXPECT_EQ(2u, e->GetVehicleType());
}

TEST_F(RoutingEngineTest, FindLinkBackwardsWalksTowardsTheDestination) {
  CRoutingEngine* e = BoundEngine();
  int32 index = 7;
  EXPECT_FALSE(e->FindLinkBackwards(0, 100, index));
  EXPECT_EQ(-1, index) << "empty route";
  // Driving order is index 4, 3, 2, 1, 0 (destination first).
  const uint32 dists[5] = {100, 1000, 100, 100, 100};
  for (uint32 d : dists) {
    TLinkPathData l;
    l.m_nLinkDist = d;
    l.m_nLinkFlags = ePathLinkWalkable;
    e->GetPathLinkArray().push_back(l);
  }
  struct Case {
    uint32 link;
    int32 distance;
    bool result;
    int32 index;
  } cases[] = {
      {3, -1, true, 0},           // distance -1: the destination link
      {uint32(TQ7INT_MAX), 50, false, -1},
      {9, 50, false, -1},         // a start outside the route
      {3, 50, true, 2},           // the start link covers it
      {0xFFFFFFFF, 250, true, 1}, // from the last link: 100 + 100 + 100 covers 250
      {2, 1050, true, 0},         // rest 950 is most of link 1: no stop, link 1 is taken whole
      {3, 182, true, 1},          // link 2 covers the rest: the stretch begins after it
      {3, 1090, true, 0},         // links 2 and 1 are needed
  };
  for (const Case& c : cases) {
    index = 7;
    EXPECT_EQ(c.result, e->FindLinkBackwards(c.link, c.distance, index)) << c.link << " " << c.distance;
    EXPECT_EQ(c.index, index) << c.link << " " << c.distance;
  }
  // The stopping rules: little left compared with the next link but much of the whole.
  e->GetPathLinkArray().clear();
  const uint32 stops[3] = {10000, 100, 100};
  for (uint32 d : stops) {
    TLinkPathData l;
    l.m_nLinkDist = d;
    l.m_nLinkFlags = ePathLinkWalkable;
    e->GetPathLinkArray().push_back(l);
  }
  // rest 900 of a 10000 m link: < 0.1 and 900/1000 > 0.6 -> stop there.
  EXPECT_TRUE(e->FindLinkBackwards(1, 1000, index));
  EXPECT_EQ(0, index);
  // rest 90 of 10000: < 0.01 and 90/190 > 0.02 -> stop there.
  EXPECT_TRUE(e->FindLinkBackwards(1, 190, index));
  EXPECT_EQ(0, index);
  // A link without the walk mark ends the walk in failure.
  e->GetPathLinkArray()[0].m_nLinkFlags = 0;
  EXPECT_FALSE(e->FindLinkBackwards(2, 5000, index));
}

TEST_F(RoutingEngineTest, MatchDataOfTheGPSWaypointAndOfAMissingOne) {
  CRoutingEngine* e = BoundEngine();
  ASSERT_TRUE(e->GetWaypoints()->InsertGPSWaypoint(Waypoint(net->MapNear(town.grid[0][0], 50, 3))));
  TWaypointMatchData m;
  ASSERT_TRUE(e->GetWaypointMatchData(-1, m));
  EXPECT_EQ(1, m.bRoutingPossible);
  EXPECT_NEAR(50.0f, m.fDistFromStart, 1.5f);
  EXPECT_FALSE(e->GetWaypointMatchData(3, m));
  EXPECT_EQ(32767, m.nWaypointNum);
  EXPECT_EQ(TQ7INT_MAX, m.nLinkId);
  EXPECT_EQ(1, log->Count("NULL != pWayPoint"));
  vec2i mapPos;
  EXPECT_TRUE(e->GetWaypointMapPosition(e->GetGPSWaypoint(), mapPos, 0));
  EXPECT_EQ(e->GetGPSWaypoint()->GetPosition(), mapPos);
}

TEST_F(RoutingEngineTest, CanComputeRouteWeighsTheRunTheRouteAndTheCount) {
  CRoutingEngine* e = BoundEngine();
  ASSERT_TRUE(e->GetWaypoints()->InsertWaypoint(Waypoint(net->MapNear(town.grid[0][0], 50, 5)), 0, true));
  EXPECT_TRUE(e->CanComputeRoute(false, false, false, true));
  EXPECT_FALSE(e->CanComputeRoute(false, false, false, false)) << "two waypoints needed";
  AddTwoWaypoints(e);
  ASSERT_TRUE(e->StartRouteComputing(nullptr, false));
  WaitForThreadEnd(e);
  ASSERT_TRUE(e->GetWaypoints()->MoveWaypoint(0, 1));
  EXPECT_FALSE(e->CanComputeRoute(true, false, false, false)) << "a route is there";
  EXPECT_TRUE(e->CanComputeRoute(false, false, false, false));
  EXPECT_TRUE(e->CanComputeRoute(true, false, true, false)) << "forced";
  LatchProgress progress;
  StartHeld(e, progress);
  EXPECT_FALSE(e->CanComputeRoute(false, false, false, false)) << "a run is under way";
  EXPECT_TRUE(e->CanComputeRoute(false, true, false, false));
  progress.Open();
  WaitForThreadEnd(e);
}

TEST_F(RoutingEngineTest, RefreshingNamesChangesOnlyTheTexts) {
  CRoutingEngine* e = BoundEngine();
  AddTwoWaypoints(e);
  TWayPoint* wp = e->GetWaypoints()->GetWaypoint(0);
  wp->m_nLinkId = 999;
  wp->m_nDistTotal = 3.0;
  wp->SetText(1, tq7PWString(u"Elm Grove"));
  e->RefreshWaypointNames();
  EXPECT_EQ(999, wp->m_nLinkId);
  EXPECT_EQ(3.0, wp->m_nDistTotal);
  EXPECT_EQ(u"Elm Grove", Str(wp->GetText(1))) << "another street text is kept";
  wp->SetText(1, tq7PWString());
  e->RefreshWaypointNames();
  EXPECT_EQ(u"North Street", Str(wp->GetText(1)));
}

// The route id is logged with the engine's 64-bit conversion.
TEST_F(RoutingEngineTest, LogLinesTakeSixtyFourBitValues) {
  const char* format = "route %I64u, link %I32d, %d%%";
  tq7PLogRecord::Begin(TQ7_LOG_INFO, "f", __FILE__, __LINE__, "I").Write(format, uint64(0x1234567890ull), 17, 5);
  EXPECT_EQ(1, log->Count("route 78187493520, link 17, 5%"));
}

}  // namespace
}  // namespace routing_test
