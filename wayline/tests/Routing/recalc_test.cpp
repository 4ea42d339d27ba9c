// Recalculation with a radius: where the old route is cut, how it is
// trimmed, the temporary target on the first kept link, and a whole
// recalculation against a computation from the GPS position.
#include <vector>

#include "Routing/routing_fixture.h"
#include "Routing/search_fixture.h"
#include "support/roadnet/TownPicture.h"

namespace routing_test {
namespace {

// An old route of 20 links of `dist` metres (index 0 at the destination):
// links 19-15 lead to segment 1, 14-10 to segment 2, 9-0 to segment 3.
void OldRoute(CRoutingEngine* e, uint32 dist = 1000, uint32 kind2 = eTurnLeft) {
  CPathLinkArray& links = e->GetPathLinkArray();
  CPathSegmentArray& segs = e->GetPathSegmentArray();
  links.clear();
  segs.clear();
  for (int32 i = 0; i < 20; ++i) {
    TLinkPathData l;
    l.m_nLinkOffset = 100 + i;
    l.m_nTileID = 1;
    l.m_nLinkDist = dist;
    l.m_nLinkTime = dist / 10;
    l.m_nPathTurnID = i >= 15 ? 1 : i >= 10 ? 2 : 3;
    ASSERT_TRUE(links.push_back(l));
  }
  const uint32 kinds[4] = {eTurnStart, eTurnRight, kind2, eTurnWaypoint};
  const int32 at[4] = {19, 14, 9, 0};
  for (int32 k = 0; k < 4; ++k) {
    TPathSegmentData s;
    s.m_nTurnID = kinds[k];
    s.m_nLinkArrayID = at[k];
    s.m_nNextWpSeg = 3;
    s.m_nCumulateDist = uint32(19 - at[k]) * dist;
    s.m_nCumulateTime = uint32(19 - at[k]) * dist / 10;
    ASSERT_TRUE(segs.push_back(s));
  }
}

class RecalcTest : public RoutingTest {
 protected:
  void SetUp() override {
    RoutingTest::SetUp();
    e = NewEngine();
  }
  CRoutingEngine* e = nullptr;
};

TEST_F(RecalcTest, TheCutKeepsClearOfManoeuvresWaypointsAndSecondPassages) {
  struct Case {
    const char* what;
    int32 radius;
    int32 flaggedLink;   // link with the manoeuvre bit (-1 none)
    int32 repeatedLink;  // link that is link 19 again (-1 none)
    bool legStartAt2;    // segment 2 is the leg start at an intermediate waypoint
    int32 cut;
    bool atWaypoint;
    int32 segment;
  } cases[] = {
      {"radius past the destination", 100000, -1, -1, false, 0, true, 0},
      {"moved on to the first link clear of segment ends", 2500, -1, -1, false, 13, false, 0},
      {"a manoeuvre's link moves it on", 2500, 13, -1, false, 8, false, 0},
      {"a link driven twice is not cut again", 2500, -1, 13, false, 8, false, 0},
      {"3,000 m before a waypoint: at the waypoint", 2500, -1, -1, true, 14, true, 2},
      {"far enough on: inside", 13000, -1, -1, false, 7, false, 0},
  };
  for (const Case& c : cases) {
    OldRoute(e, 1000, c.legStartAt2 ? uint32(eTurnStart) : uint32(eTurnLeft));
    if (c.flaggedLink >= 0) e->GetPathLink(c.flaggedLink).m_nLinkFlags |= ePathLinkManoeuvre;
    if (c.repeatedLink >= 0) e->GetPathLink(c.repeatedLink).m_nLinkOffset = 119;
    const CRoutingEngine::TRecalcCut cut = e->FindRecalcCut(c.radius);
    EXPECT_EQ(c.cut, cut.nLink) << c.what;
    EXPECT_EQ(c.atWaypoint, cut.bAtWaypoint) << c.what;
    EXPECT_EQ(c.segment, cut.nSegment) << c.what;
  }
}

TEST_F(RecalcTest, TheRadiusCountsFromTheOldStartWhenTheRejoinLinkIsNear) {
  struct Case {
    uint32 dist;
    int32 rejoin;
    int32 want;
  } cases[] = {{1000, 17, 500 + 2000}, {1000, -1, 500}, {6000, 10, 500}, {6000, 11, 500 + 48000}};
  for (const Case& c : cases) {
    OldRoute(e, c.dist);
    e->GetRoutingInfo().nRejoinLinkId = c.rejoin >= 0 ? 100 + c.rejoin : TQ7INT_MAX;
    e->GetRoutingInfo().nRejoinTileId = 1;
    EXPECT_EQ(c.want, e->RecalcRadiusFromStart(500)) << c.dist << "/" << c.rejoin;
  }
  e->GetRoutingInfo().nRejoinLinkId = 12345;  // not on the route
  OldRoute(e);
  EXPECT_EQ(500, e->RecalcRadiusFromStart(500));
}

TEST_F(RecalcTest, TrimmingDropsThePassedLinksAndSegmentsAndRecountsFromTheCut) {
  // Inside, cut at link 13: links 19-13 go; the new start link 12 leads to
  // segment 2, so segments 0 and 1 go; d = links 12-10 of segment 2.
  OldRoute(e);
  ASSERT_TRUE(e->TrimPassedRoute(false, 7, 0));
  ASSERT_EQ(13, e->GetPathLinkSize());
  ASSERT_EQ(2, e->GetPathSegmentSize());
  EXPECT_EQ(0, e->GetPathLink(12).m_nPathTurnID);
  EXPECT_EQ(1, e->GetPathLink(0).m_nPathTurnID);
  EXPECT_EQ(1, e->GetPathSegmentArray()[0].m_nNextWpSeg);
  // Segment 2 (now 0) was at 10,000 m: kept values count from link 12.
  EXPECT_EQ(3000u, e->GetPathSegmentArray()[0].m_nCumulateDist);
  EXPECT_EQ(300u, e->GetPathSegmentArray()[0].m_nCumulateTime);
  EXPECT_EQ(19000u - 7000u, e->GetPathSegmentArray()[1].m_nCumulateDist);
  // At a waypoint: K is the cut's segment, nothing added back.
  OldRoute(e);
  ASSERT_TRUE(e->TrimPassedRoute(true, 6, 2));
  ASSERT_EQ(2, e->GetPathSegmentSize());
  EXPECT_EQ(0u, e->GetPathSegmentArray()[0].m_nCumulateDist) << "the cut's segment starts the count";
  EXPECT_EQ(19000u - 10000u, e->GetPathSegmentArray()[1].m_nCumulateDist);
}

// A street of k links of `len` metres west to east (0 .. k - 1) and a
// parallel one north of it (k .. 2k - 1), linked at both ends.
TownPlan Streets(int32 k = 4, double len = 200) {
  TownPlan plan;
  plan.tileWidth = 1 << 22;
  std::vector<int32> s, n;
  for (int i = 0; i <= k; ++i) s.push_back(plan.AddNode(len * i, 0));
  for (int i = 0; i <= k; ++i) n.push_back(plan.AddNode(len * i, -300));
  for (int i = 0; i < k; ++i) plan.AddLink(s[size_t(i)], s[size_t(i) + 1]);
  for (int i = 0; i < k; ++i) plan.AddLink(n[size_t(i)], n[size_t(i) + 1]);
  plan.AddLink(s[0], n[0]);
  plan.AddLink(s[size_t(k)], n[size_t(k)]);
  for (TownLink& l : plan.links) l.speedAlong = l.speedAgainst = 36;
  return plan;
}

TEST_F(RecalcTest, TheTargetOnTheFirstKeptLinkFollowsItsDirection) {
  RoadNetworkDouble* net = Install(BuildNetwork(Streets()));
  CRoutingEngine* b = BoundEngine();
  for (bool against : {false, true}) {
    b->GetPathLinkArray().clear();
    TLinkPathData F;
    F.m_nLinkOffset = net->RouteOffset(2);
    F.m_nTileID = int32(net->TileOfLink(2));
    F.m_nLinkLength = net->RouteRecord(2).nLength;
    F.m_nLinkFlags = against ? ePathLinkAgainst : 0;
    ASSERT_TRUE(b->GetPathLinkArray().push_back(F));
    TWayPoint t;
    ASSERT_TRUE(b->PlaceRecalcTarget(t));
    const TLinkRoutingData& r = net->RouteRecord(2);
    EXPECT_EQ(against ? r.ptLastNode : r.ptFirstNode, net->ToMap(t.m_vMatchPos));
    EXPECT_EQ(net->ToMap(t.m_vMatchPos), t.GetPosition());
    EXPECT_EQ(against ? 2 : 1, b->GetRoutingInfo().nDestDir);
    EXPECT_EQ(against ? double(F.m_nLinkLength) : 0.0, t.m_nDistFromStart);
    EXPECT_EQ(32767, t.m_nWaypointNum);
    EXPECT_EQ(int32(r.dwLinkOffset), t.m_nLinkId);
  }
  net->SetTileMissing(net->TileOfLink(2), true);
  TWayPoint t;
  EXPECT_FALSE(b->PlaceRecalcTarget(t));
  EXPECT_EQ(15u, b->GetError());
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_ERROR, "Execute(): Tile missing to complete route calculation"));
  net->SetTileMissing(net->TileOfLink(2), false);
  net->FailNext(RoadNetworkDouble::kReadLinkDraw);
  EXPECT_FALSE(b->PlaceRecalcTarget(t));
  EXPECT_EQ(5u, b->GetError());
  char text[80];
  snprintf(text, sizeof text, "Execute(): GetLinkDrawData(%i) failed! ", net->RouteOffset(2));
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_ERROR, text));
}

TEST_F(RecalcTest, ARadiusPastTheRouteSearchesTheWholeRouteFromThePositionAgain) {
  RoadNetworkDouble* net = Install(BuildNetwork(Streets()));
  CRoutingEngine* a = BoundEngine();
  CRoutingEngine* b = BoundEngine();
  for (CRoutingEngine* x : {a, b}) {
    x->SetRouteType(1, 0);
    C3DFile::GetSearchBuffer(x->GetMapId())->InitBuffer(CAlgorithmsBuffer::EBUF_MAIN, 2000000, false);
    x->GetWaypoints()->SetRoutingEngine(nullptr);
    ASSERT_TRUE(x->GetWaypoints()->InsertWaypoint(CBaseWaypoint(), 0, true));
    x->GetWaypoints()->SetRoutingEngine(x);
    x->GetRoutingInfo().bGPSMode = 1;
    *x->GetWaypoints()->GetWaypoint(0) = WaypointOn(*net, 3, 0.9, 0);
  }
  const TWayPoint start = WaypointOn(*net, 0, 0.2, 32767);
  const TWayPoint moved = WaypointOn(*net, 0, 0.6, 32767);  // the vehicle drove on
  // a: the old route from the start, then recalculated from `moved`.
  *a->GetGPSWaypoint() = start;
  ASSERT_TRUE(a->DoSearchPath(0, a->GetPathLinkArray(), a->GetGPSWaypoint(), a->GetWaypoints()->GetWaypoint(0), 0));
  ASSERT_TRUE(a->BuildPathSegments(a->GetPathLinkArray(), a->GetPathSegmentArray()));
  ASSERT_EQ(4, a->GetPathLinkSize());
  *a->GetGPSWaypoint() = moved;
  a->GetRoutingInfo().nRecalcRadius = -150;
  a->GetRoutingInfo().nRejoinLinkId = net->RouteOffset(0);
  a->GetRoutingInfo().nRejoinTileId = int32(net->TileOfLink(0));
  EXPECT_EQ(0, a->FindRecalcCut(a->RecalcRadiusFromStart(150)).nLink) << "no 6,000 m to keep";
  ASSERT_TRUE(a->ExecuteRecalculation()) << a->GetError();
  EXPECT_EQ(1, log->Count("Recalculation radius 150"));
  // b: the whole route from `moved`.
  *b->GetGPSWaypoint() = moved;
  ASSERT_TRUE(b->DoSearchPath(0, b->GetPathLinkArray(), b->GetGPSWaypoint(), b->GetWaypoints()->GetWaypoint(0), 0));
  ASSERT_TRUE(b->BuildPathSegments(b->GetPathLinkArray(), b->GetPathSegmentArray()));
  EXPECT_EQ(DrivingOrder(*net, b->GetPathLinkArray()), DrivingOrder(*net, a->GetPathLinkArray()));
  ASSERT_EQ(b->GetPathLinkSize(), a->GetPathLinkSize());
  for (int32 i = 0; i < a->GetPathLinkSize(); ++i) {
    EXPECT_EQ(b->GetPathLink(i).m_nLinkDist, a->GetPathLink(i).m_nLinkDist) << i;
    EXPECT_EQ(b->GetPathLink(i).m_nLinkTime, a->GetPathLink(i).m_nLinkTime) << i;
  }
  ASSERT_EQ(b->GetPathSegmentSize(), a->GetPathSegmentSize());
  for (uint32 i = 0; i < uint32(a->GetPathSegmentSize()); ++i) {
    EXPECT_EQ(b->GetPathSegmentArray()[i].m_nCumulateDist, a->GetPathSegmentArray()[i].m_nCumulateDist) << i;
    EXPECT_EQ(b->GetPathSegmentArray()[i].m_nCumulateTime, a->GetPathSegmentArray()[i].m_nCumulateTime) << i;
  }
}

}  // namespace
}  // namespace routing_test

namespace routing_test {
namespace {

// Two streets side by side: A (nodes A0-A20 on y = 0, links 0-19, 1000 m)
// and B (links 20-39, zigzagging between y = 2000 and 2500), joined by rungs
// A_i - B_i (links 40-60); 50 km/h everywhere.
TownPlan Ladder() {
  TownPlan plan;
  plan.tileWidth = 1 << 20;
  for (int i = 0; i <= 20; ++i) plan.AddNode(1000.0 * i, 0);
  for (int i = 0; i <= 20; ++i) plan.AddNode(1000.0 * i, 2000.0 + 500.0 * (i % 2));
  for (int i = 0; i < 20; ++i) plan.AddLink(i, i + 1);
  for (int i = 0; i < 20; ++i) plan.AddLink(21 + i, 22 + i);
  for (int i = 0; i <= 20; ++i) plan.AddLink(i, 21 + i);
  for (TownLink& l : plan.links) l.speedAlong = l.speedAgainst = 50;
  return plan;
}

// The vehicle turned off the old route (A from link 0 to link 19) onto the
// rung at A1; radius 3000 m. The cut lies inside the route (link 10: the
// first 10,000 m of one segment are never cut, and 6,000 m stay ahead); the
// new part from the position rejoins A at A1 and runs to the cut link's
// start. The merged route equals the whole route computed from the
// position: links, their distances, times and segments, the segments'
// kinds, links and cumulated figures. Both searches: the bidirectional one
// directly, the Trellis one (format 364) through the run's recalculation.
TEST_F(RecalcTest, AnInsideCutMergesIntoTheRouteAFullComputationGives) {
  for (uint16 format : {uint16(0), uint16(4 * 91)}) {
    SCOPED_TRACE(format);
    log->lines.clear();
    std::unique_ptr<RoadNetworkDouble> built = BuildNetwork(Ladder());
    built->formatVersion = format;
    RoadNetworkDouble* net = Install(std::move(built), kMapId + format);
    CRoutingEngine* a = BoundEngine(kMapId + format);
    CRoutingEngine* b = BoundEngine(kMapId + format);
    // Waypoints with their map positions (the Trellis search measures the
    // crow-fly distance between them).
    auto placed = [net](int32 link, double t, uint16 number) {
      TWayPoint w = WaypointOn(*net, link, t, number);
      w.SetPosition(net->ToMap(w.m_vLocalPos));
      return w;
    };
    const TWayPoint start = placed(0, 0.1, 32767);
    const TWayPoint moved = placed(41, 0.5, 32767);  // on the rung at A1
    auto search = [format](CRoutingEngine* x, TWayPoint* from) {
      TWayPoint* to = x->GetWaypoints()->GetWaypoint(0);
      return format ? x->DoSearchPath_Trellis(0, x->GetPathLinkArray(), from, to)
                    : x->DoSearchPath(0, x->GetPathLinkArray(), from, to, 0);
    };
    for (CRoutingEngine* x : {a, b}) {
      x->SetRouteType(1, 0);
      C3DFile::GetSearchBuffer(x->GetMapId())->InitBuffer(CAlgorithmsBuffer::EBUF_MAIN, 2000000, false);
      x->GetWaypoints()->SetRoutingEngine(nullptr);
      ASSERT_TRUE(x->GetWaypoints()->InsertWaypoint(CBaseWaypoint(), 0, true));
      x->GetWaypoints()->SetRoutingEngine(x);
      x->GetRoutingInfo().bGPSMode = 1;
      *x->GetWaypoints()->GetWaypoint(0) = placed(19, 0.9, 0);
      *x->GetGPSWaypoint() = x == a ? start : moved;
      ASSERT_TRUE(search(x, x->GetGPSWaypoint())) << x->GetError();
      ASSERT_TRUE(x->BuildPathSegments(x->GetPathLinkArray(), x->GetPathSegmentArray()));
    }
    ASSERT_EQ(20, a->GetPathLinkSize());
    // The recalculation request guidance fills.
    *a->GetGPSWaypoint() = moved;
    a->GetRoutingInfo().nRecalcRadius = -3000;
    const CRoutingEngine::TRecalcCut cut = a->FindRecalcCut(a->RecalcRadiusFromStart(3000));
    EXPECT_EQ(10, cut.nLink);
    EXPECT_FALSE(cut.bAtWaypoint);
    const std::vector<int32> old = DrivingOrder(*net, a->GetPathLinkArray());
    const int32 cutLink = net->LinkIndex(uint32(a->GetPathLink(cut.nLink).m_nTileID),
                                         uint32(a->GetPathLink(cut.nLink).m_nLinkOffset));
    if (format) {
      ASSERT_TRUE(a->StartRouteComputing(nullptr, true));
      WaitForThreadEnd(a);
      ASSERT_EQ(0u, a->GetError());
      EXPECT_EQ(1, log->Count("Recalculation radius 3000"));
    } else {
      ASSERT_TRUE(a->ExecuteRecalculation()) << a->GetError();
    }
    EXPECT_EQ((std::vector<int32>{41, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}),
              DrivingOrder(*net, a->GetPathLinkArray()));
    EXPECT_EQ(DrivingOrder(*net, b->GetPathLinkArray()), DrivingOrder(*net, a->GetPathLinkArray()));
    ASSERT_EQ(b->GetPathLinkSize(), a->GetPathLinkSize());
    for (int32 i = 0; i < a->GetPathLinkSize(); ++i) {
      EXPECT_EQ(b->GetPathLink(i).m_nLinkDist, a->GetPathLink(i).m_nLinkDist) << i;
      EXPECT_EQ(b->GetPathLink(i).m_nLinkTime, a->GetPathLink(i).m_nLinkTime) << i;
      EXPECT_EQ(b->GetPathLink(i).m_nPathTurnID, a->GetPathLink(i).m_nPathTurnID) << i;
    }
    ASSERT_EQ(b->GetPathSegmentSize(), a->GetPathSegmentSize());
    for (uint32 i = 0; i < uint32(a->GetPathSegmentSize()); ++i) {
      const TPathSegmentData &x = a->GetPathSegmentArray()[i], &y = b->GetPathSegmentArray()[i];
      EXPECT_EQ(y.m_nTurnID, x.m_nTurnID) << i;
      EXPECT_EQ(y.m_nLinkArrayID, x.m_nLinkArrayID) << i;
      EXPECT_EQ(y.m_nCumulateDist, x.m_nCumulateDist) << i;
      EXPECT_EQ(y.m_nCumulateTime, x.m_nCumulateTime) << i;
    }
    // The old route (blue), the new part up to the cut (red) and the cut
    // link (green).
    std::vector<roadnet_test::PicturePath> paths;
    auto stroke = [&](int32 l, uint32 colour, int32 width) {
      roadnet_test::PicturePath p;
      p.points = {net->ToLocal(net->RouteRecord(l).ptFirstNode), net->ToLocal(net->RouteRecord(l).ptLastNode)};
      p.colour = colour;
      p.width = width;
      paths.push_back(p);
    };
    for (int32 l : old) stroke(l, 0x00E02000, 9);
    const std::vector<int32> merged = DrivingOrder(*net, a->GetPathLinkArray());
    for (int32 l : merged) {
      if (l == cutLink) break;
      stroke(l, 0x000000E0, 5);
    }
    stroke(cutLink, 0x0000A000, 5);
    const std::string png = roadnet_test::DrawTown(
        *net, format ? "recalculation_inside_cut_trellis" : "recalculation_inside_cut",
        {{start.m_vLocalPos, start.m_vMatchPos}, {moved.m_vLocalPos, moved.m_vMatchPos}}, paths);
    EXPECT_FALSE(png.empty());
    std::printf("inside cut (%s): %d links, %d segments; picture: %s\n", format ? "Trellis" : "bidirectional",
                a->GetPathLinkSize(), a->GetPathSegmentSize(), png.c_str());
  }
}

}  // namespace
}  // namespace routing_test
