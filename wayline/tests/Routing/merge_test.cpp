// Joining a recalculated near part to the kept route: indexes, distances
// and times to the next manoeuvre, cumulated values, side-road recounts and
// the failure paths, over hand-built link and segment arrays.
#include <vector>

#include "Routing/routing_fixture.h"

namespace routing_test {
namespace {

using testing_platform::FailingHeap;

// A link with its driven distance (time = 2 x distance), turn index and an
// id in its offset.
TLinkPathData PathLink(int32 id, uint32 dist, int32 turn, uint8 sideFlags1 = 0) {
  TLinkPathData l;
  l.m_nLinkOffset = id;
  l.m_nLinkDist = dist;
  l.m_nLinkTime = 2 * dist;
  l.m_nPathTurnID = turn;
  l.m_nSideRoadFlags1 = sideFlags1;
  l.m_nSideRoadCounts = 0xEE;  // not yet counted
  return l;
}

TPathSegmentData Segment(uint32 kind, int32 linkIndex, int32 nextWp, uint32 cumDist, uint32 dist = 0) {
  TPathSegmentData s;
  s.m_nTurnID = kind;
  s.m_nLinkArrayID = linkIndex;
  s.m_nNextWpSeg = nextWp;
  s.m_nDist = dist;
  s.m_nTime = 2 * dist;
  s.m_nCumulateDist = cumDist;
  s.m_nCumulateTime = 2 * cumDist;
  return s;
}

template <typename A, typename T>
void Fill(A& a, const std::vector<T>& items) {
  a.clear();
  for (const T& t : items) ASSERT_TRUE(a.push_back(t));
}

class MergeTest : public RoutingTest {
 protected:
  void SetUp() override {
    RoutingTest::SetUp();
    e = NewEngine();
  }
  CPathLinkArray& links() { return e->GetPathLinkArray(); }
  CPathSegmentArray& segs() { return e->GetPathSegmentArray(); }
  std::vector<int32> Turns() {
    std::vector<int32> t;
    for (uint32 i = 0; i < links().size(); ++i) t.push_back(links()[i].m_nPathTurnID);
    return t;
  }
  std::vector<int32> Ids() {
    std::vector<int32> t;
    for (uint32 i = 0; i < links().size(); ++i) t.push_back(links()[i].m_nLinkOffset);
    return t;
  }
  // Kept route of the recalculation inside the route: 5 links (ids 100-104,
  // 104 the kept start link F), segment 0 (a right turn) begins at link 2,
  // so links 4 and 3 lead to it; a kept link with no segment (-1).
  void KeepFiveLinks(uint8 sideFlags1) {
    Fill(links(), std::vector<TLinkPathData>{PathLink(100, 10, -1, sideFlags1), PathLink(101, 20, 2, sideFlags1),
                                             PathLink(102, 30, 1, sideFlags1), PathLink(103, 40, 0, sideFlags1),
                                             PathLink(104, 50, 0, sideFlags1)});
    links()[4].m_nLinkFlags = ePathLinkWalkable;
    Fill(segs(), std::vector<TPathSegmentData>{Segment(eTurnRight, 2, 2, 0, 90), Segment(eTurnLeft, 1, 2, 90, 30),
                                               Segment(eTurnWaypoint, 0, 2, 150)});
  }
  // New part to F: 6 links (ids 200-205, 200 being F again), its last
  // manoeuvre A (segment 2) begins at new link 2; links 1 and 0 lead to no
  // segment.
  void NewSixLinks(CPathLinkArray& nl, CPathSegmentArray& ns, uint8 sideFlags1) {
    Fill(nl, std::vector<TLinkPathData>{PathLink(200, 7, -1, sideFlags1), PathLink(201, 5, -1, sideFlags1),
                                        PathLink(202, 9, 2, sideFlags1), PathLink(203, 11, 2, sideFlags1),
                                        PathLink(204, 13, 1, sideFlags1), PathLink(205, 17, 1, sideFlags1)});
    nl[0].m_nLinkFlags = ePathLinkAgainst;
    nl[0].m_ptLinkFirstPoint = vec2i(31, 41);
    nl[0].m_rcLinkBounds = recti(1, 2, 3, 4);
    Fill(ns, std::vector<TPathSegmentData>{Segment(eTurnStart, 5, 2, 0, 17), Segment(eTurnBearRight, 4, 2, 17, 24),
                                           Segment(eTurnLeft, 2, 2, 41)});
  }
  CRoutingEngine* e = nullptr;
};

TEST_F(MergeTest, AtAWaypointTheNewPartComesBeforeTheKeptLegStart) {
  // Kept: leg start at the waypoint on link 3, arrival at the destination.
  Fill(links(), std::vector<TLinkPathData>{PathLink(100, 10, 1), PathLink(101, 20, 1), PathLink(102, 30, 1),
                                           PathLink(103, 40, 1)});
  Fill(segs(), std::vector<TPathSegmentData>{Segment(eTurnStart, 3, 1, 0, 100), Segment(eTurnWaypoint, 0, 1, 100)});
  // New: from the vehicle to the waypoint, ending with its arrival.
  CPathLinkArray nl;
  CPathSegmentArray ns;
  Fill(nl, std::vector<TLinkPathData>{PathLink(200, 5, 1), PathLink(201, 6, 1), PathLink(202, 7, 1)});
  Fill(ns, std::vector<TPathSegmentData>{Segment(eTurnStart, 2, 1, 0, 18), Segment(eTurnWaypoint, 0, 1, 18)});
  ASSERT_TRUE(e->ReroutingMerge(nl, ns, true));
  EXPECT_EQ((std::vector<int32>{100, 101, 102, 103, 200, 201, 202}), Ids()) << "new link j is link 4 + j";
  EXPECT_EQ((std::vector<int32>{3, 3, 3, 3, 2, 1, 1}), Turns()) << "the arrival link leads to the kept leg start";
  ASSERT_EQ(4u, segs().size());
  EXPECT_EQ(eTurnStart, segs()[0].m_nTurnID);
  EXPECT_EQ(6, segs()[0].m_nLinkArrayID);
  EXPECT_EQ(4, segs()[1].m_nLinkArrayID);
  EXPECT_EQ(0u, segs()[1].m_nDist) << "the arrival keeps distance 0";
  EXPECT_EQ(0u, segs()[1].m_nTime);
  EXPECT_EQ(3, segs()[2].m_nLinkArrayID) << "kept indexes count within the kept links";
  EXPECT_EQ(3, segs()[2].m_nNextWpSeg);
  EXPECT_EQ(18u, segs()[2].m_nCumulateDist) << "kept values grow by the arrival's";
  EXPECT_EQ(36u, segs()[2].m_nCumulateTime);
  EXPECT_EQ(118u, segs()[3].m_nCumulateDist);
  EXPECT_EQ(236u, segs()[3].m_nCumulateTime);
  EXPECT_EQ(0, e->GetError());
}

TEST_F(MergeTest, InsideTheRouteTheKeptStartLinkTakesTheNewPartsValues) {
  KeepFiveLinks(0x01);
  CPathLinkArray nl;
  CPathSegmentArray ns;
  NewSixLinks(nl, ns, 0x01);
  ASSERT_TRUE(e->ReroutingMerge(nl, ns, false));
  // F occurs once: the new part's record of it is dropped.
  EXPECT_EQ((std::vector<int32>{100, 101, 102, 103, 104, 201, 202, 203, 204, 205}), Ids());
  EXPECT_EQ((std::vector<int32>{-1, 5, 4, 3, 3, 3, 3, 2, 1, 1}), Turns());
  const TLinkPathData& F = links()[4];
  EXPECT_EQ(7u, F.m_nLinkDist);
  EXPECT_EQ(14u, F.m_nLinkTime);
  EXPECT_EQ(vec2i(31, 41), F.m_ptLinkFirstPoint);
  EXPECT_TRUE(F.m_rcLinkBounds == recti(1, 2, 3, 4));
  EXPECT_EQ(ePathLinkAgainst, F.m_nLinkFlags) << "direction bit taken, walkable bit cleared";
  ASSERT_EQ(6u, segs().size());
  EXPECT_EQ(9, segs()[0].m_nLinkArrayID);
  EXPECT_EQ(8, segs()[1].m_nLinkArrayID);
  const TPathSegmentData& A = segs()[2];
  EXPECT_EQ(6, A.m_nLinkArrayID);
  // From A to the first kept manoeuvre: links 6, 5 (new) and 4, 3 (kept).
  EXPECT_EQ(9u + 5 + 7 + 40, A.m_nDist);
  EXPECT_EQ(2 * (9u + 5 + 7 + 40), A.m_nTime);
  for (uint32 i = 0; i < 3; ++i) EXPECT_EQ(5, segs()[i].m_nNextWpSeg) << "K plus kept segment 0's " << i;
  for (uint32 i = 3; i < 6; ++i) EXPECT_EQ(5, segs()[i].m_nNextWpSeg) << i;
  // Kept cumulated values count from the new start: + D1 (links 5, 6) + A's.
  EXPECT_EQ(5u + 9 + 41, segs()[3].m_nCumulateDist);
  EXPECT_EQ(2 * (5u + 9 + 41), segs()[3].m_nCumulateTime);
  EXPECT_EQ(150u + 55, segs()[5].m_nCumulateDist);
  // Side roads of links 3-6, counted from the first kept manoeuvre back.
  const uint8 want[] = {0x00, 0x11, 0x22, 0x33};
  for (uint32 i = 0; i < 4; ++i) EXPECT_EQ(want[i], links()[3 + i].m_nSideRoadCounts) << 3 + i;
  EXPECT_EQ(0xEE, links()[2].m_nSideRoadCounts) << "outside the range";
  EXPECT_EQ(0xEE, links()[7].m_nSideRoadCounts);
  EXPECT_EQ(5u, nl.size()) << "the caller's new array lost its first record";
}

TEST_F(MergeTest, SideRoadRecountsFollowTheKindAndStopAtFifteen) {
  struct Case {
    uint32 kind;
    uint8 flags1, flags2;
    uint16 linkFlags;
    uint8 afterOne, afterTwenty;
  } cases[] = {
      {eTurnRight, 0x01, 0, 0, 0x11, 0xFF},
      {eTurnRight, 0x02, 0, 0, 0x01, 0x0F},       // only the first counter
      {eTurnLeft, 0x01, 0, 0, 0x00, 0x00},        // right-side roads do not count for a left turn
      {eTurnLeft, 0, 0x01, 0, 0x11, 0xFF},
      {eTurnExitRight, 0x01, 0, ePathLinkSideRule, 0x01, 0x0F},
      {eTurnExitRight, 0x01, 0, 0, 0x00, 0x00},
      {eTurnExitLeft, 0, 0x04, ePathLinkSideRule, 0x01, 0x0F},
  };
  for (const Case& c : cases) {
    // Kept: 21 links lead to the first kept manoeuvre (segment 0 at link 0).
    std::vector<TLinkPathData> kept;
    for (int32 i = 0; i < 22; ++i) {
      kept.push_back(PathLink(100 + i, 1, i == 0 ? 1 : 0));
      kept.back().m_nSideRoadFlags1 = c.flags1;
      kept.back().m_nSideRoadFlags2 = c.flags2;
      kept.back().m_nLinkFlags = c.linkFlags;
    }
    Fill(links(), kept);
    Fill(segs(), std::vector<TPathSegmentData>{Segment(c.kind, 0, 1, 0, 21), Segment(eTurnWaypoint, 0, 1, 21)});
    CPathLinkArray nl;
    CPathSegmentArray ns;
    Fill(nl, std::vector<TLinkPathData>{PathLink(300, 1, -1), PathLink(301, 1, 0)});
    Fill(ns, std::vector<TPathSegmentData>{Segment(eTurnStart, 1, 0, 0)});
    ASSERT_TRUE(e->ReroutingMerge(nl, ns, false)) << c.kind;
    // Recounted: links 1 .. 22 (the new start link is link 22).
    EXPECT_EQ(0x00, links()[1].m_nSideRoadCounts) << c.kind;
    EXPECT_EQ(c.afterOne, links()[2].m_nSideRoadCounts) << c.kind;
    EXPECT_EQ(c.afterTwenty, links()[21].m_nSideRoadCounts) << c.kind;
    EXPECT_EQ(c.afterTwenty, links()[22].m_nSideRoadCounts) << c.kind;
  }
}

TEST_F(MergeTest, AnEmptyKeptRouteTakesTheNewArraysUnchanged) {
  CPathLinkArray nl;
  CPathSegmentArray ns;
  Fill(nl, std::vector<TLinkPathData>{PathLink(200, 5, 1), PathLink(201, 6, 0)});
  Fill(ns, std::vector<TPathSegmentData>{Segment(eTurnStart, 1, 1, 0, 6), Segment(eTurnWaypoint, 0, 1, 11)});
  ASSERT_TRUE(e->ReroutingMerge(nl, ns, true));
  EXPECT_EQ((std::vector<int32>{200, 201}), Ids());
  EXPECT_EQ((std::vector<int32>{1, 0}), Turns());
  EXPECT_EQ(0xEE, links()[0].m_nSideRoadCounts);
  ASSERT_EQ(2u, segs().size());
  EXPECT_EQ(1, segs()[0].m_nLinkArrayID);
  EXPECT_EQ(11u, segs()[1].m_nCumulateDist);
  // Inside, only link 0's side-road counts are set.
  links().clear();
  segs().clear();
  ASSERT_TRUE(e->ReroutingMerge(nl, ns, false));
  EXPECT_EQ(0, links()[0].m_nSideRoadCounts);
  EXPECT_EQ(0xEE, links()[1].m_nSideRoadCounts);
}

TEST_F(MergeTest, WithoutANewPartTheMergeFailsAndChangesNothing) {
  KeepFiveLinks(0);
  struct Case {
    uint32 newLinks, newSegments;
    bool atWaypoint;
  } cases[] = {{0, 0, false}, {0, 1, false}, {0, 1, true}, {2, 0, true}, {2, 0, false}};
  for (const Case& c : cases) {
    CPathLinkArray nl;
    CPathSegmentArray ns;
    for (uint32 i = 0; i < c.newLinks; ++i) ASSERT_TRUE(nl.push_back(PathLink(200 + i, 1, -1)));
    for (uint32 i = 0; i < c.newSegments; ++i) ASSERT_TRUE(ns.push_back(Segment(eTurnStart, 0, 0, 0)));
    e->SetError(0);
    EXPECT_FALSE(e->ReroutingMerge(nl, ns, c.atWaypoint)) << c.newLinks << "/" << c.newSegments;
    EXPECT_EQ(5u, e->GetError());
    EXPECT_EQ((std::vector<int32>{-1, 2, 1, 0, 0}), Turns());
    EXPECT_EQ(3u, segs().size());
    EXPECT_EQ(50u, links()[4].m_nLinkDist);
  }
}

TEST_F(MergeTest, AFailedLinkInsertionInsertsNoSegment) {
  // Ten kept links fill one block, so the first new link needs a new one.
  std::vector<TLinkPathData> kept;
  for (int32 i = 0; i < 10; ++i) kept.push_back(PathLink(100 + i, 1, 1));
  Fill(links(), kept);
  Fill(segs(), std::vector<TPathSegmentData>{Segment(eTurnStart, 9, 1, 0, 10), Segment(eTurnWaypoint, 0, 1, 10)});
  CPathLinkArray nl;
  CPathSegmentArray ns;
  Fill(nl, std::vector<TLinkPathData>{PathLink(200, 5, 1), PathLink(201, 6, 1)});
  Fill(ns, std::vector<TPathSegmentData>{Segment(eTurnStart, 1, 1, 0, 6), Segment(eTurnWaypoint, 0, 1, 11)});
  FailingHeap::Install(1000);
  const bool ok = e->ReroutingMerge(nl, ns, true);
  FailingHeap::Remove();
  EXPECT_FALSE(ok);
  EXPECT_EQ(7u, e->GetError());
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_ERROR, "m_ArrPathLinks.insert() failed! Stl allocation error!"));
  EXPECT_EQ(2u, segs().size()) << "no segment inserted";
  EXPECT_FALSE(links().failed()) << "the failure flag is cleared";
}

}  // namespace
}  // namespace routing_test
