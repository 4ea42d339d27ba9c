// Changes of a finished route while it is driven: passed segments dropped
// and the start waypoint taken out of the list and put back, on a small
// hand-built route over the town.
#include "Routing/routing_fixture.h"
#include "SearchSys/inc/Navigation/GpsAndNav.h"

namespace routing_test {
namespace {

struct LinkSpec {
  int32 turnId;
  int16 waypoint;
  int32 length;
  uint32 dist;
  uint32 time;
  uint8 speed;
};

class RouteUpdatesTest : public TownEngineTest {
 protected:
  void SetUp() override {
    TownEngineTest::SetUp();
    e->SetGpsAndNav(&guidance);
    startMap = net->MapNear(town.grid[0][0], 40, 0);
    startLocal = e->GetMapReader()->ToLocal(startMap);
  }
  // Links given in driving order (the start first); stored destination first.
  void SetLinks(const std::vector<LinkSpec>& specs) {
    CPathLinkArray& links = e->GetPathLinkArray();
    links.clear();
    for (const LinkSpec& s : specs) {
      TLinkPathData l;
      l.m_nPathTurnID = s.turnId;
      l.m_nWayPointNum = s.waypoint;
      l.m_nLinkLength = s.length;
      l.m_nLinkDist = s.dist;
      l.m_nLinkTime = s.time;
      l.m_nLinkSpeed = s.speed;
      l.m_nLinkType = 4;
      links.push_front(l);
    }
    links.back().m_ptLinkFirstPoint = startLocal;
  }
  // Segments at distinct positions, each pointing to the next waypoint segment.
  void SetSegments(int32 n) {
    CPathSegmentArray& segs = e->GetPathSegmentArray();
    segs.clear();
    for (int32 i = 0; i < n; ++i) {
      TPathSegmentData s;
      s.m_ptLocalPos = vec2i(startLocal.x + 1000 * (i + 1), startLocal.y);
      s.m_nTurnID = i == 0 ? eTurnStart : i == n - 1 ? eTurnWaypoint : eTurnRight;
      s.m_nNextWpSeg = n - 1;
      s.m_nCumulateDist = uint32(100 * i);
      s.m_nCumulateTime = uint32(10 * i);
      s.m_wszName = tq7PWString(u"name");
      s.m_nRAExitNumber = 2;
      s.m_wszRoad = tq7PWString(u"road");
      segs.push_back(s);
    }
  }
  std::vector<int32> TurnIds() {
    std::vector<int32> v;
    for (uint32 i = 0; i < e->GetPathLinkArray().size(); ++i) v.push_back(e->GetPathLinkArray()[i].m_nPathTurnID);
    return v;
  }
  std::vector<int32> LinkWaypoints() {
    std::vector<int32> v;
    for (uint32 i = 0; i < e->GetPathLinkArray().size(); ++i) v.push_back(e->GetPathLinkArray()[i].m_nWayPointNum);
    return v;
  }
  std::u16string Names() {
    std::u16string s;
    CSSWaypoints* l = e->GetWaypoints();
    for (int32 i = 0; i < l->GetCount(); ++i) s += Str(l->GetWaypoint(i)->GetText(0));
    return s;
  }

  tq7GpsAndNav guidance;
  vec2i startMap, startLocal;
};

TEST_F(RouteUpdatesTest, DroppingPassedSegmentsRebuildsTheStartSegment) {
  // Driving order: start link (waypoint 0, 40 of 100 m driven at 36 km/h),
  // a plain link of the same manoeuvre, then the next manoeuvres.
  const std::vector<LinkSpec> route = {{1, 0, 100, 40, 3, 36},
                                       {1, TQ7SHORT_MAX, 200, 200, 20, 50},
                                       {2, TQ7SHORT_MAX, 300, 300, 30, 50},
                                       {3, 1, 400, 400, 40, 0}};
  // Guidance's next turn, the turn after it and its frozen turn, as its
  // last fill left them; afterwards they name the same segments.
  struct Turns {
    int32 next, following, frozen;
  };
  struct Case {
    const char* what;
    int32 n;
    bool segmentOneAtStart;
    bool startPointInMapUnits;  // the route drawing converted the start link's point
    int32 segmentsLeft;
    std::vector<int32> turnIds;  // destination first
    uint32 dist, time;
    Turns before, after;
  } cases[] = {
      {"nothing passed, segment 1 elsewhere", 0, false, false, 4, {3, 2, 1, 1}, 240, 27, {2, 3, TQ7INT_MAX},
       {2, 3, TQ7INT_MAX}},
      {"segment 1 at the start point", 0, true, false, 3, {2, 1, 1, 1}, 540, 57, {2, 3, TQ7INT_MAX},
       {1, 2, TQ7INT_MAX}},
      {"segment 1 at the start point of a drawn route", 0, true, true, 3, {2, 1, 1, 1}, 540, 57, {2, -1, 2},
       {1, -1, 1}},
      {"two passed", 2, false, false, 2, {1, 1, 1, 1}, 940, 97 + 400, {2, 3, TQ7INT_MAX}, {1, 1, TQ7INT_MAX}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetLinks(route);
    SetSegments(4);
    if (c.segmentOneAtStart) e->GetPathSegmentArray()[1].m_ptLocalPos = startLocal;
    if (c.startPointInMapUnits) {
      TLinkPathData& first = e->GetPathLinkArray().back();
      first.m_ptLinkFirstPoint = startMap;
      first.m_bFirstPointMapUnits = true;
    }
    CGPSInfo& progress = guidance.GetProgress();
    progress.nNextTurnSegID = c.before.next;
    progress.nNextNextTurnSegID = c.before.following;
    progress.nFrozenNextTurnSegID = c.before.frozen;
    progress.bNextTurnFrozen = c.before.frozen != TQ7INT_MAX;
    observer.events.clear();
    e->GetGPSWaypoint()->SetPosition(vec2i(1, 1));
    e->DropPassedSegments(c.n);

    CPathSegmentArray& segs = e->GetPathSegmentArray();
    ASSERT_EQ(uint32(c.segmentsLeft), segs.size());
    EXPECT_EQ(c.turnIds, TurnIds());
    const TPathSegmentData& s = segs[0];
    EXPECT_EQ(uint32(eTurnStart), s.m_nTurnID);
    EXPECT_EQ(c.dist, s.m_nDist);
    EXPECT_EQ(c.time, s.m_nTime);
    EXPECT_EQ(0u, s.m_nCumulateDist);
    EXPECT_EQ(0u, s.m_nCumulateTime);
    EXPECT_EQ(3, s.m_nLinkArrayID);
    EXPECT_EQ(startLocal, s.m_ptLocalPos);
    EXPECT_TRUE(s.m_wszName.IsEmpty());
    EXPECT_EQ(-1, s.m_nRAExitNumber);
    EXPECT_EQ(u"road", Str(s.m_wszRoad)) << "the road name stays";
    EXPECT_EQ(3 - (4 - c.segmentsLeft), segs[segs.size() - 1].m_nNextWpSeg);
    // The GPS waypoint is placed at the start point in map units.
    EXPECT_EQ(startMap, e->GetGPSWaypoint()->GetPosition());
    const CAbstractGeometryRecord& g = s.m_AbstractGeometry;
    EXPECT_EQ(int32(CAbstractGeometryRecord::eWaypoint), g.m_nGeometryKind);
    ASSERT_EQ(1u, g.m_arrItems.size());
    const CAbstractGeometryItemRecord& it = g.m_arrItems[0];
    const int32 want[7] = {0, 0, 2, 0, -1, 12, 1};
    const int32 got[7] = {it.m_nShapeForm, it.m_nItemKind, it.m_nLineStyle, it.m_bNoExit,
                          it.m_nFromClock, it.m_nToClock, it.m_nCount};
    for (int k = 0; k < 7; ++k) EXPECT_EQ(want[k], got[k]) << k;
    EXPECT_EQ(c.after.next, progress.nNextTurnSegID);
    EXPECT_EQ(c.after.following, progress.nNextNextTurnSegID);
    EXPECT_EQ(c.after.frozen, progress.nFrozenNextTurnSegID);
    // what the turn arrow and the navigation system read
    EXPECT_EQ(c.after.frozen != TQ7INT_MAX ? c.after.frozen : c.after.next, guidance.GetNextTurnSegmentIndex());
    EXPECT_EQ(std::vector<int32>{103}, observer.Kinds());
  }
}

class StartWaypointTest : public RouteUpdatesTest {
 protected:
  void SetUp() override {
    RouteUpdatesTest::SetUp();
    CSSWaypoints* l = e->GetWaypoints();
    ASSERT_TRUE(l->InsertWaypoint(Waypoint(startMap, u"A"), 0, false));
    ASSERT_TRUE(l->InsertWaypoint(Waypoint(net->MapNear(town.grid[1][1], 30, 0), u"B"), 1, false));
    ASSERT_TRUE(l->InsertWaypoint(Waypoint(net->MapNear(town.grid[2][2], 30, 0), u"C"), 2, false));
    SetLinks({{1, 0, 100, 60, 6, 36},
              {1, TQ7SHORT_MAX, 200, 200, 20, 50},
              {2, 1, 300, 300, 30, 50},
              {3, 2, 400, 250, 40, 50}});
    SetSegments(3);
  }
};

TEST_F(StartWaypointTest, RemovedAndRestoredStartKeepsTheNumbersConsistent) {
  ASSERT_TRUE(e->RemoveStartWaypoint());
  EXPECT_EQ(u"BC", Names());
  EXPECT_EQ(u"A", Str(e->GetGPSWaypoint()->GetText(0)));
  EXPECT_EQ(0, e->GetWaypoints()->GetWaypoint(0)->m_nWaypointNum);
  EXPECT_EQ(1, e->GetWaypoints()->GetWaypoint(1)->m_nWaypointNum);
  EXPECT_EQ((std::vector<int32>{1, 0, TQ7SHORT_MAX, TQ7SHORT_MAX}), LinkWaypoints());
  EXPECT_EQ(200u, guidance.nTotalDist);
  EXPECT_EQ(20u, guidance.nTotalTime);

  ASSERT_TRUE(e->RestoreStartWaypoint());
  ASSERT_EQ(3, e->GetWaypoints()->GetCount());
  EXPECT_EQ(u"B", Str(e->GetWaypoints()->GetWaypoint(1)->GetText(0)));
  EXPECT_EQ(u"C", Str(e->GetWaypoints()->GetWaypoint(2)->GetText(0)));
  TWayPoint* start = e->GetWaypoints()->GetWaypoint(0);
  EXPECT_EQ(startMap, start->GetPosition());
  EXPECT_EQ(1, start->m_bRoutingPossible) << "matched on insertion";
  for (int32 i = 0; i < 3; ++i) EXPECT_EQ(i, e->GetWaypoints()->GetWaypoint(i)->m_nWaypointNum);
  EXPECT_EQ((std::vector<int32>{2, 1, TQ7SHORT_MAX, 0}), LinkWaypoints());
  EXPECT_EQ(TQ7INT_MAX, *e->GetGPSWaypoint()->GetValueAddress()) << "the GPS waypoint is reset";
  EXPECT_TRUE(e->GetGPSWaypoint()->GetText(0).IsEmpty());
}

TEST_F(StartWaypointTest, NumbersAlreadyShortenedAreLeftAlone) {
  // The destination link already carries the last number of the shortened list.
  e->GetPathLinkArray()[0].m_nWayPointNum = 1;
  e->GetPathLinkArray()[1].m_nWayPointNum = 0;
  ASSERT_TRUE(e->RemoveStartWaypoint());
  EXPECT_EQ((std::vector<int32>{1, 0, TQ7SHORT_MAX, 0}), LinkWaypoints());
}

TEST_F(StartWaypointTest, RecalculationRadiusGrowsFiveTimesForALowDestinationRoadType) {
  // The guidance engine stays bound to the route in every case; only the
  // road type of the destination link (bits 1 to 3) decides.
  struct Case {
    uint8 destinationType;
    int32 radius;
    int32 expected;
  } cases[] = {
      {0, 1000, 5000},                    // low road type
      {1, 1000, 5000},                    // only bits 1-3 count
      {17, 1000, 5000},                   // bit 4 is not a road type bit
      {2, 1000, 1000},                    // lowest type that keeps the radius
      {4, 1000, 1000},                    //
      {14, 1000, 1000},                   // all three bits
      {0, TQ7INT_MAX, TQ7INT_MAX},        // no radius stays none
      {0, 500000000, TQ7INT_MAX - 1},     // saturates instead of wrapping
  };
  for (const Case& c : cases) {
    e->GetPathLinkArray()[0].m_nLinkType = c.destinationType;
    e->GetRoutingInfo().nRecalcRadius = c.radius;
    ASSERT_TRUE(e->RemoveStartWaypoint());
    EXPECT_EQ(c.expected, e->GetRoutingInfo().nRecalcRadius) << int(c.destinationType) << " " << c.radius;
  }
}

TEST_F(StartWaypointTest, ARouteWithoutLinksChangesNothing) {
  e->GetPathLinkArray().clear();
  EXPECT_FALSE(e->RemoveStartWaypoint());
  EXPECT_EQ(u"ABC", Names()) << "the start stays in the list";
  EXPECT_FALSE(e->RestoreStartWaypoint());
  EXPECT_EQ(u"ABC", Names());
  e->DropPassedSegments(1);
  EXPECT_EQ(3u, e->GetPathSegmentArray().size());
}

}  // namespace
}  // namespace routing_test
