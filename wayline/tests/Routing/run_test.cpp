// Whole route runs on the worker thread over the town: the route, its
// segments, the pair loop, the work buffer, the traffic wait and the
// failure paths.
#include <algorithm>

#include "support/roadnet/TownPicture.h"
#include "Routing/routing_fixture.h"
#include "Routing/search_fixture.h"
#include "support/free_memory.h"

namespace routing_test {
namespace {

std::atomic<int64> g_free{int64(1) << 40};
int64 FreeMemory() { return g_free.load(); }

struct TrafficOptions : FixedRouteOptions {
  TrafficOptions() { SetUseTraffic(true); }
};

class RunTest : public RoutingTest {
 protected:
  void SetUp() override {
    RoutingTest::SetUp();
    town = roadnet_test::MakeTown();
    net = Install(BuildNetwork(town.plan));
    g_free = int64(1) << 40;
    wayline_test::ReplaceFreeMemory(&FreeMemory);
  }
  void TearDown() override {
    wayline_test::ReplaceFreeMemory(nullptr);
    RoutingTest::TearDown();
  }
  // A point metres east of a grid node, 5 m south of the street.
  vec2i At(int c, int r, double east) { return net->MapNear(town.grid[c][r], east, 5); }
  void Add(CRoutingEngine* e, const vec2i& p) {
    ASSERT_TRUE(e->GetWaypoints()->InsertWaypoint(Waypoint(p), e->GetWaypoints()->GetCount(), true));
  }
  void RunToEnd(CRoutingEngine* e, IProgress* progress = nullptr) {
    ASSERT_TRUE(e->StartRouteComputing(progress, false));
    WaitForThreadEnd(e);
  }
  std::vector<int32> LinkIndexes(CRoutingEngine* e) { return DrivingOrder(*net, e->GetPathLinkArray()); }
  void DrawRoute(CRoutingEngine* e, const std::string& name) {
    roadnet_test::PicturePath path;
    path.colour = 0x0000FFFF;
    CPathLinkArray& links = e->GetPathLinkArray();
    for (int32 i = int32(links.size()) - 1; i >= 0; --i) {
      int32 l = net->LinkIndex(uint32(links[uint32(i)].m_nTileID), uint32(links[uint32(i)].m_nLinkOffset));
      if (l < 0) continue;
      const TLinkRoutingData& r = net->RouteRecord(l);
      bool against = (links[uint32(i)].m_nLinkFlags & 0x0002) != 0;
      path.points.push_back(net->ToLocal(against ? r.ptLastNode : r.ptFirstNode));
      path.points.push_back(net->ToLocal(against ? r.ptFirstNode : r.ptLastNode));
    }
    std::vector<roadnet_test::PictureMark> marks;
    for (int32 i = 0; i < e->GetWaypoints()->GetCount(); ++i) {
      TWayPoint* w = e->GetWaypoints()->GetWaypoint(i);
      marks.push_back({w->m_vLocalPos, w->m_vMatchPos});
    }
    roadnet_test::DrawTown(*net, name, marks, {path});
  }

  Town town;
  RoadNetworkDouble* net = nullptr;
};

// Along the bottom row: 150 m of the first block, a whole block, 150 m of
// the third. Class 5 on layer 2 is driven at 40 km/h: a 200 m block takes
// 18 s; entering a street at a junction with two other streets costs 10 s,
// with one other street 2 s.
TEST_F(RunTest, RouteAlongTheBottomRowHasALegStartAndAnArrival) {
  CRoutingEngine* e = BoundEngine();
  Add(e, At(0, 3, 50));
  Add(e, At(2, 3, 150));
  LatchProgress progress;
  RunToEnd(e, &progress);
  ASSERT_EQ(0u, e->GetError());
  EXPECT_TRUE(e->IsRouteAvailable(false));
  DrawRoute(e, "route_bottom_row");
  std::vector<int32> seq = LinkIndexes(e);
  ASSERT_EQ(3u, seq.size());
  CPathLinkArray& links = e->GetPathLinkArray();
  EXPECT_EQ(1, links[0].m_nWayPointNum);
  EXPECT_EQ(0, links[2].m_nWayPointNum);
  EXPECT_EQ(TQ7SHORT_MAX, links[1].m_nWayPointNum);
  EXPECT_EQ(uint32(links[2].m_nLinkLength), links[2].m_nLinkDist) << "a departure link counts whole";
  CPathSegmentArray& segs = e->GetPathSegmentArray();
  ASSERT_EQ(2u, segs.size());
  EXPECT_EQ(uint32(eTurnStart), segs[0].m_nTurnID);
  EXPECT_EQ(uint32(eTurnWaypoint), segs[1].m_nTurnID);
  EXPECT_NEAR(500.0, double(segs[0].m_nDist), 2.0);
  EXPECT_NEAR(14.0 + 18 + 2 + 14 + 10, double(segs[0].m_nTime), 1.0);
  EXPECT_EQ(segs[0].m_nDist, segs[1].m_nCumulateDist);
  EXPECT_EQ(segs[0].m_nTime, segs[1].m_nCumulateTime);
  EXPECT_EQ(0u, segs[1].m_nDist);
  EXPECT_EQ(0u, segs[1].m_nTime);
  EXPECT_EQ(1, segs[0].m_nNextWpSeg);
  // The end of the run: 100, then End, and the flag cleared last.
  ASSERT_FALSE(progress.values.empty());
  EXPECT_EQ(0, progress.values.front());
  EXPECT_EQ(100, progress.values.back());
  EXPECT_TRUE(progress.m_bFinished);
  EXPECT_FALSE(e->IsComputing());
  EXPECT_EQ(1, log->Count("On board route computing finished. Time "));
  EXPECT_EQ(1, log->Count("error 0"));
  EXPECT_EQ(1, log->Count("DoSearchPath Finish: NewAlgo(0) Success(1)"));
  // The main work buffer is given back after the run; the data buffer stays.
  EXPECT_FALSE(C3DFile::GetSearchBuffer(e->GetMapId())->IsValid(CAlgorithmsBuffer::EBUF_MAIN));
  EXPECT_EQ(76604u, C3DFile::GetSearchBuffer(e->GetMapId())->GetSize(CAlgorithmsBuffer::EBUF_DATA));
}

// A straight road of sixty 100 m links: the two searches meet about
// half-way, and the tracing of their two halves shows as two stretches of
// the progress. With one pair the search's share is 80 of 100: its first
// pass goes to 48 (60 % of it), the tracing of the forward half from 48 to
// 64 (the next 20 %), that of the backward half from 64 to 80; building
// the segments takes 80 to 100.
TEST_F(RunTest, TheTracingOfEachSearchHalfShowsInItsOwnStretchOfTheProgress) {
  TownPlan plan;
  const int32 first = plan.AddNode(0, 0);
  int32 last = first;
  for (int32 k = 1; k <= 60; ++k) {
    const int32 next = plan.AddNode(100 * k, 0);
    plan.AddLink(last, next, u"Long Road");
    last = next;
  }
  net = Install(BuildNetwork(plan), kMapId + 1);
  CRoutingEngine* e = BoundEngine(kMapId + 1);
  Add(e, net->MapNear(first, 50, 5));
  Add(e, net->MapNear(last, -50, 5));
  LatchProgress progress;
  RunToEnd(e, &progress);
  ASSERT_EQ(0u, e->GetError());
  ASSERT_EQ(60u, e->GetPathLinkArray().size());
  const std::vector<int32>& v = progress.values;
  EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
  auto within = [&v](int32 low, int32 high) {
    return std::count_if(v.begin(), v.end(), [&](int32 x) { return x > low && x < high; });
  };
  EXPECT_LT(0, within(48, 64)) << "the forward half";
  EXPECT_LT(0, within(64, 80)) << "the backward half";
  EXPECT_EQ(100, v.back());
}

TEST_F(RunTest, TheOneWayStreetAndTheTurnBanAreRespected) {
  CRoutingEngine* e = BoundEngine();
  // Northwards up column 1 from row 3 to row 2: the street is southbound only.
  Add(e, At(1, 3, 5));
  Add(e, net->MapNear(town.grid[1][2], 5, -5));
  RunToEnd(e);
  ASSERT_EQ(0u, e->GetError());
  DrawRoute(e, "route_around_the_one_way");
  for (int32 l : LinkIndexes(e)) EXPECT_NE(town.oneWay, l);
  CRoutingEngine* f = BoundEngine();
  // From the avenue into column 3 with the left turn banned.
  Add(f, net->MapNear(town.plan.links[size_t(town.turnBanFrom)].from, 60, 3));
  Add(f, net->MapNear(town.plan.links[size_t(town.turnBanTo)].to, 3, 0));
  RunToEnd(f);
  ASSERT_EQ(0u, f->GetError());
  DrawRoute(f, "route_past_the_turn_ban");
  std::vector<int32> seq = LinkIndexes(f);
  for (size_t i = 0; i + 1 < seq.size(); ++i)
    EXPECT_FALSE(seq[i] == town.turnBanFrom && seq[i + 1] == town.turnBanTo) << "banned turn taken";
}

TEST_F(RunTest, WaypointsAtOnePlaceAreSearchedOnce) {
  struct Case {
    int firstTwoSame;
    int searches;
  } cases[] = {{1, 1}, {0, 2}};
  for (const Case& c : cases) {
    log->lines.clear();
    CRoutingEngine* e = BoundEngine();
    if (c.firstTwoSame) {
      Add(e, At(0, 3, 50));
      Add(e, At(0, 3, 50));
      Add(e, At(2, 3, 150));
    } else {
      Add(e, At(0, 3, 50));
      Add(e, At(2, 3, 150));
      Add(e, At(2, 3, 150));
    }
    RunToEnd(e);
    EXPECT_EQ(0u, e->GetError());
    EXPECT_EQ(c.searches, log->Count("DoSearchPath Finish:")) << c.firstTwoSame;
  }
}

// Through an intermediate waypoint the route goes on in the direction it
// arrived in; the run gives the caller's directions back at its end.
TEST_F(RunTest, TheNextLegLeavesAWaypointTheWayTheRouteArrived) {
  CRoutingEngine* e = BoundEngine();
  Add(e, At(0, 3, 50));
  Add(e, At(2, 3, 100));
  Add(e, At(1, 3, 100));  // behind: the route has to go round, not turn on the spot
  RunToEnd(e);
  ASSERT_EQ(0u, e->GetError());
  DrawRoute(e, "route_through_a_waypoint");
  CPathLinkArray& links = e->GetPathLinkArray();
  int32 arrival = -1;
  for (uint32 i = 0; i + 1 < links.size(); ++i)
    if (links[i].m_nWayPointNum == 1 && links[i + 1].m_nWayPointNum == 1) arrival = int32(i + 1);
  ASSERT_GE(arrival, 1) << "the first leg's arrival and the second leg's start";
  EXPECT_EQ(links[uint32(arrival)].m_nLinkFlags & 0x0002, links[uint32(arrival - 1)].m_nLinkFlags & 0x0002);
  EXPECT_EQ(0, e->GetRoutingInfo().nStartDir);
  CPathSegmentArray& segs = e->GetPathSegmentArray();
  // Each leg: its start, its turns, its arrival.
  std::vector<int32> starts, arrivals;
  for (uint32 s = 0; s < segs.size(); ++s) {
    if (segs[s].m_nTurnID == eTurnStart) starts.push_back(int32(s));
    if (segs[s].m_nTurnID == eTurnWaypoint) arrivals.push_back(int32(s));
  }
  ASSERT_EQ(2u, starts.size());
  ASSERT_EQ(2u, arrivals.size());
  EXPECT_EQ(0, starts[0]);
  EXPECT_EQ(arrivals[0] + 1, starts[1]);
  EXPECT_EQ(int32(segs.size()) - 1, arrivals[1]);
  EXPECT_GT(arrivals[1] - starts[1], 1) << "the second leg turns to go round";
  EXPECT_EQ(arrivals[0], segs[0].m_nNextWpSeg);
  EXPECT_EQ(arrivals[1], segs[uint32(starts[1])].m_nNextWpSeg);
  EXPECT_EQ(segs[uint32(arrivals[0])].m_nCumulateDist, segs[uint32(starts[1])].m_nCumulateDist);
}

TEST_F(RunTest, TheNewerMapFormatGoesToItsOwnSearch) {
  net->formatVersion = 364;
  CRoutingEngine* e = BoundEngine();
  Add(e, At(0, 3, 50));
  Add(e, At(2, 3, 150));
  RunToEnd(e);
  EXPECT_EQ(1u, e->GetError());
  EXPECT_GE(log->Count("DoSearchPath Finish: NewAlgo(1) Success(0)"), 1);
  EXPECT_EQ(1, log->Count("Execute(): try-catch: Route computing failed!"));
}

TEST_F(RunTest, UnmatchedWaypointsEndTheRun) {
  struct Case {
    bool servesOffsets;
    uint32 code;
    const char* text;
  } cases[] = {{true, 15, "Execute(): Waypoint is not matched (tile missing)!"},
               {false, 1, "Execute(): Waypoint is not matched (no street nearby)!"}};
  for (const Case& c : cases) {
    log->lines.clear();
    net->servesRoutingOffsets = c.servesOffsets;
    CRoutingEngine* e = BoundEngine();
    Add(e, At(0, 3, 50));
    Add(e, At(2, 3, 150));
    e->GetWaypoints()->GetWaypoint(1)->m_nLinkId = -1;
    e->GetWaypoints()->SetChanged(true);
    RunToEnd(e);
    EXPECT_EQ(c.code, e->GetError());
    EXPECT_EQ(1, log->Count(c.text));
    EXPECT_FALSE(e->GetWaypoints()->IsChanged());
  }
}

// A failed run drops the old route without telling the observer.
TEST_F(RunTest, AFailedRunLeavesNoRouteAndTellsNoObserver) {
  CRoutingEngine* e = BoundEngine();
  Add(e, At(0, 3, 50));
  Add(e, At(2, 3, 150));
  RunToEnd(e);
  ASSERT_EQ(0u, e->GetError());
  ASSERT_GT(e->GetPathLinkSize(), 0);
  const size_t events = observer.events.size();
  net->FailNext(RoadNetworkDouble::kReadRoute, 1000);
  e->GetWaypoints()->SetChanged(true);
  RunToEnd(e);
  EXPECT_NE(0u, e->GetError());
  EXPECT_EQ(0, e->GetPathLinkSize());
  EXPECT_EQ(0, e->GetPathSegmentSize());
  EXPECT_EQ(0u, e->GetConLinkInfoArray().size());
  EXPECT_EQ(events, observer.events.size());
  EXPECT_EQ(1, log->Count("Execute(): DoSearchPath() failed first time!"));
}

// The end of a run is reported on the worker thread: the listener reads
// that thread's soft error record there.
class ErrorRecordAtEnd : public IProgress {
 public:
  void End() override {
    const tq7PException* e = tq7PException::GetLast();
    type = e ? e->type : -1;
    code = e ? e->code : -1;
    IProgress::End();
  }
  int32 type = -1, code = -1;
};

// A failed run records its failure in the worker thread's error record:
// type 1 when the run could not be set up, 31 when a step of the
// computation failed; a run that succeeds records nothing.
TEST_F(RunTest, AFailedRunLeavesItsKindInTheWorkersErrorRecord) {
  auto* map = static_cast<roadnet_test::MaplessReader*>(roadnet_test::FakeReader());
  struct Restore {
    roadnet_test::MaplessReader* map;
    ~Restore() { map->SetResizeFails(false); }
  } restore{map};
  enum Failure { kNone, kCaches, kNoMemory, kUnmatched, kSearch };
  struct Case {
    Failure failure;
    uint32 error;
    int32 type, code;
  } cases[] = {{kNone, 0, -1, -1},
               {kCaches, 7, 1, 7},
               {kNoMemory, 7, 1, 7},
               {kUnmatched, 1, 31, 1},
               // An unreadable link sets no code: the record is made before the
               // failure path gives the run its 15.
               {kSearch, 15, 31, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.failure));
    g_free = c.failure == kNoMemory ? 900000 : int64(1) << 40;
    map->SetResizeFails(c.failure == kCaches);
    net->servesRoutingOffsets = false;
    CRoutingEngine* e = BoundEngine();
    Add(e, At(0, 3, 50));
    Add(e, At(2, 3, 150));
    if (c.failure == kUnmatched) e->GetWaypoints()->GetWaypoint(1)->m_nLinkId = -1;
    if (c.failure == kSearch) net->FailNext(RoadNetworkDouble::kReadRoute, 1000);
    ErrorRecordAtEnd end;
    RunToEnd(e, &end);
    EXPECT_EQ(c.error, e->GetError());
    EXPECT_TRUE(end.m_bFinished);
    EXPECT_EQ(c.type, end.type);
    EXPECT_EQ(c.code, end.code);
    net->FailNext(RoadNetworkDouble::kReadRoute, 0);
  }
}

TEST_F(RunTest, TrafficIsAwaitedOnlyForFastestRoutesAndATimeOutGoesOn) {
  wayline_test::RouteTraffic slow;
  slow.arrives = false;  // traffic that never arrives: every wait times out
  TrafficOptions withTraffic;
  for (int32 type : {1, 0}) {
    log->lines.clear();
    slow.waited = 0;
    CRoutingEngine* e = NewEngine();
    ASSERT_TRUE(e->Init(roadnet_test::FakeReader(), &strings, kMapId, &slow, &roadblocks));
    withTraffic.SetDrivingMode(type);
    e->SetRouteOptions(&withTraffic, nullptr);
    Add(e, At(0, 3, 50));
    Add(e, At(2, 3, 150));
    RunToEnd(e);
    EXPECT_EQ(0u, e->GetError());
    EXPECT_EQ(type == 0 ? 5000 : 0, slow.waited);
    EXPECT_EQ(type == 0 ? 1 : 0, log->Count("Download traffic for routing failed with error -29"));
  }
}

TEST_F(RunTest, WorkBufferFollowsTheLinkCountsAndTheFreeMemory) {
  EXPECT_EQ(6793600u, CRoutingEngine::WorkBufferSize(100000, 600000));
  // Below 475,005 links the floor is 95,000 entries whatever the upper levels hold.
  EXPECT_EQ(5461600u, CRoutingEngine::WorkBufferSize(10, 400000));
  EXPECT_EQ(5461600u, CRoutingEngine::WorkBufferSize(0, 95000));
  struct Case {
    int64 freeBytes;
    bool runs;
  } cases[] = {{int64(1) << 40, true}, {1048576 + 4000000, true}, {900000, false}, {1048576 + 20000, false}};
  for (const Case& c : cases) {
    log->lines.clear();
    g_free = c.freeBytes;
    CRoutingEngine* e = BoundEngine();
    Add(e, At(0, 3, 50));
    Add(e, At(2, 3, 150));
    RunToEnd(e);
    if (c.runs) {
      EXPECT_EQ(0u, e->GetError()) << c.freeBytes;
    } else {
      // Too little room for the queues, or nothing left after the reserve.
      EXPECT_EQ(7u, e->GetError()) << c.freeBytes;
    }
  }
}

// The map's file caches are grown for the run and given back their size
// between runs at its end; a map that cannot grow them ends the run with 7.
TEST_F(RunTest, TheMapsFileCachesGrowForTheRunOrTheRunEnds) {
  auto* map = static_cast<roadnet_test::MaplessReader*>(roadnet_test::FakeReader());
  struct Restore {
    roadnet_test::MaplessReader* map;
    ~Restore() { map->SetResizeFails(false); }
  } restore{map};
  typedef std::vector<std::pair<uint32, uint32>> Sizes;
  for (bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "refused" : "granted");
    log->lines.clear();
    map->SetResizeFails(refused);
    const size_t from = map->Resizes().size();
    CRoutingEngine* e = BoundEngine();
    Add(e, At(0, 3, 50));
    Add(e, At(2, 3, 150));
    RunToEnd(e);
    const Sizes all = map->Resizes(), made(all.begin() + long(from), all.end());
    EXPECT_EQ(refused ? 7u : 0u, e->GetError());
    EXPECT_EQ(refused ? 1 : 0, log->Count("Failed to set routing cache!"));
    EXPECT_EQ(refused ? Sizes{} : (Sizes{{1200, 10}, {50, 10}}), made);
    EXPECT_EQ(refused, e->GetPathLinkSize() == 0);
  }
}

// A run searches its leg with the leg's straight-line length: the backward
// search assumes a trip of 1.5 times it at speed 5 (30 km/h). Every run
// starts the next window change afresh at 365 days; the link costs lower it.
TEST_F(RunTest, ARunTakesItsLegLengthAndStartsTheNextWindowChangeAfresh) {
  CRoutingEngine* e = BoundEngine();
  Add(e, At(0, 0, 10));
  Add(e, At(3, 0, 190));
  RunToEnd(e);
  ASSERT_EQ(0u, e->GetError());
  EXPECT_NEAR(780, e->GetLegDistance(), 2) << "from x 210 to x 990 along the top row";
  const int64 afterRun = e->GetNextChangeTime();
  EXPECT_GT(afterRun, int64(10) * 60000000) << "the school street's next change is tomorrow morning";
  EXPECT_LE(afterRun, int64(31536000000000000));
  // A window starting ten minutes after the test clock's 09:20 lowers the
  // next change to it.
  const TLinkRoutingData& school = net->RouteRecord(town.schoolStreet);
  ASSERT_FALSE(school.arrRestrictions.empty());
  TRestrictionEntry window = school.arrRestrictions[0];
  window.arrWindows[0].nStartMinute = 9 * 60 + 30;
  window.arrWindows[0].nEndMinute = 9 * 60 + 40;
  EXPECT_FALSE(e->IsTimeConditionActive(window, 1, 0));
  EXPECT_EQ(int64(10) * 60000000, e->GetNextChangeTime());
  // The backward search of the 780 m leg assumes 1170 m at 30 km/h: 140 s
  // on from 09:20, 09:22:20.
  window.arrWindows[0].nStartMinute = 9 * 60 + 21;
  window.arrWindows[0].nEndMinute = 9 * 60 + 23;
  EXPECT_FALSE(e->IsTimeConditionActive(window, 0, 0)) << "nothing elapsed: now";
  EXPECT_TRUE(e->IsTimeConditionActive(window, 0, 1));
  EXPECT_FALSE(e->IsTimeConditionActive(window, 1, 1)) << "forward: now";
  RunToEnd(e);
  ASSERT_EQ(0u, e->GetError());
  EXPECT_EQ(afterRun, e->GetNextChangeTime()) << "the next run starts afresh";
}

TEST_F(RunTest, ARunNeedsABoundReader) {
  CRoutingEngine* e = NewEngine();
  EXPECT_FALSE(e->StartRouteComputing(nullptr, false));
  EXPECT_FALSE(e->HasThread());
}

}  // namespace
}  // namespace routing_test
