// Lane arrows of a place on the route built from the lanes' figures and
// their selected arrows.
#include "Routing/routing_fixture.h"
#include "support/capture_log.h"

namespace routing_test {
namespace {

const uint16 ST = 1u << 0, RT = 1u << 2, LT = 1u << 6;

CLaneItemRecord Lane(uint16 figure, uint16 selected, uint16 reachable = 0) {
  CLaneItemRecord l;
  l.m_arrArrowSets[CLaneItemRecord::eFigure] = figure;
  l.m_arrArrowSets[CLaneItemRecord::eSelected] = selected;
  l.m_arrArrowSets[CLaneItemRecord::eReachable] = reachable;
  return l;
}

class LaneArrowsTest : public TownEngineTest {};

TEST_F(LaneArrowsTest, ALaneForTwoDirectionsKeepsTheTurnsSide) {
  struct Case {
    bool left, right;
    const char* picture;
    bool allFollowed;
  } cases[] = {
      {false, true, "|ST-<RT>|", false},
      {true, false, "|<ST>-RT|", false},
      {false, false, "|<ST>-RT|", false},
      {true, true, "|<ST>-<RT>|", true},
  };
  for (const Case& c : cases) {
    CLaneDetailsRecord r;
    r.m_arrItems.push_back(Lane(ST | RT, ST | RT));
    EXPECT_EQ(1, e->BuildLaneArrows(r, c.left, c.right, {}));
    EXPECT_EQ(c.picture, LanePicture(r)) << c.left << c.right;
    EXPECT_EQ(c.allFollowed, r.m_bAllFollowed);
  }
  // Left and straight on a left turn: the left arrow.
  CLaneDetailsRecord r;
  r.m_arrItems.push_back(Lane(LT | ST, LT | ST));
  e->BuildLaneArrows(r, true, false, {});
  EXPECT_EQ("|ST-<LT>|", LanePicture(r));
}

TEST_F(LaneArrowsTest, ArrowsOfUnselectedLanesAreLeftToThem) {
  CLaneDetailsRecord r;
  r.m_arrItems.push_back(Lane(ST, 0));
  r.m_arrItems.push_back(Lane(ST | RT, ST | RT));
  EXPECT_EQ(1, e->BuildLaneArrows(r, false, false, {}));
  EXPECT_EQ("|ST|ST-<RT>|", LanePicture(r));
  EXPECT_FALSE(r.m_arrItems[0].m_bFollowed);
  EXPECT_TRUE(r.m_arrItems[1].m_bFollowed);
  EXPECT_FALSE(r.m_bAllFollowed);
}

TEST_F(LaneArrowsTest, EveryArrowFollowedAndTheFigureFlag) {
  CLaneDetailsRecord r;
  r.m_arrItems.push_back(Lane(ST | 0x4000, ST));
  r.m_arrItems.push_back(Lane(ST, ST));
  EXPECT_EQ(1, e->BuildLaneArrows(r, false, false, {}));
  EXPECT_TRUE(r.m_bAllFollowed);
  EXPECT_TRUE(r.m_arrItems[0].m_arrDirections[0].m_bFigure);
  EXPECT_FALSE(r.m_arrItems[1].m_arrDirections[0].m_bFigure);
  // No lane selected: nothing followed.
  CLaneDetailsRecord none;
  none.m_arrItems.push_back(Lane(ST | RT, 0));
  EXPECT_EQ(0, e->BuildLaneArrows(none, false, true, {}));
  EXPECT_EQ("|ST-RT|", LanePicture(none));
  CLaneDetailsRecord empty;
  EXPECT_EQ(0, e->BuildLaneArrows(empty, false, false, {}));
}

// A cross road north of a two-lane approach: lane 1 for left and straight
// on, lane 2 for straight on and right. The road after the junction names
// the approach and the lanes that lead into it.
class LaneGuidanceTest : public RoutingTest {
 protected:
  enum { kSouth, kApproach, kJunction, kNorth, kEast, kWest };
  // oneLane: the approach has a single lane, for right turns only.
  void Build(bool oneLane = false) {
    TownPlan p;
    const int32 south = p.AddNode(500, 1000), approach = p.AddNode(500, 600), junction = p.AddNode(500, 300);
    const int32 north = p.AddNode(500, 0), east = p.AddNode(900, 300), west = p.AddNode(100, 300);
    p.AddLink(south, approach, u"South Road");
    roadnet_test::TownLink& in = p.AddLink(approach, junction, u"South Road");
    in.lanes = oneLane ? 1 : 2;
    in.lanePatterns[0] = 1;
    in.laneFigures[0] = 1;
    if (oneLane) {
      p.laneEntries[{0, 1}] = {0x11};
      p.laneEntries[{1, 1}] = {RT};
    } else {
      p.laneEntries[{0, 1}] = {0x11, 0x24};  // kinds 1 and 2, the second with attributes 0 and 1
      p.laneEntries[{1, 1}] = {uint16(LT | ST), uint16(ST | RT)};
    }
    const int32 out[3] = {north, east, west};
    for (int32 k = 0; k < 3; ++k) {
      roadnet_test::TownLink& l = p.AddLink(junction, out[k], u"Cross Road");
      l.lanes = 1;
      l.laneConnections.push_back({kApproach, false, uint16(k + 1)});
    }
    p.laneEntries[{2, 1}] = {(1 << 5) | 1, (2 << 5) | 1};            // north: both lanes
    p.laneEntries[{2, 2}] = {uint16(((oneLane ? 1 : 2) << 5) | 1)};  // east: the right lane
    p.laneEntries[{2, 3}] = {(1 << 5) | 1};                          // west: lane 1
    p.laneEntries[{0, 3}] = {0xF1, 0x01, 0x01};
    p.laneEntries[{1, 3}] = {RT, ST};
    net = Install(BuildNetwork(p), kMapId + ++m_builds);
    e = BoundEngine(kMapId + m_builds);
  }
  void RouteTo(int32 node, double east, double south) {
    Route(net->MapNear(kSouth, 5, -200), net->MapNear(node, east, south));
  }
  void Route(const vec2i& from, const vec2i& to) {
    ASSERT_TRUE(e->GetWaypoints()->InsertWaypoint(Waypoint(from), 0, true));
    ASSERT_TRUE(e->GetWaypoints()->InsertWaypoint(Waypoint(to), 1, true));
    ASSERT_TRUE(e->StartRouteComputing(nullptr, false));
    while (e->HasThread()) tq7PThread::Sleep(1);
    ASSERT_EQ(0u, e->GetError());
  }
  // The kind and lane pictures of every segment.
  std::vector<std::pair<uint32, std::string>> Guidance() {
    std::vector<std::pair<uint32, std::string>> out;
    CPathSegmentArray& segs = e->GetPathSegmentArray();
    for (uint32 s = 0; s < segs.size(); ++s) {
      std::string pictures;
      for (const CLaneDetailsRecord& r : segs[s].m_arrLaneDetails) pictures += LanePicture(r);
      out.push_back({segs[s].m_nTurnID, pictures});
    }
    return out;
  }
  // Lane marks of the route's links from the start to the destination.
  std::string Marks() {
    std::string m;
    CPathLinkArray& links = e->GetPathLinkArray();
    for (uint32 i = links.size(); i-- > 0;) m += (links[i].m_nLinkFlags & 0x2000) ? "L" : "-";
    return m;
  }

  RoadNetworkDouble* net = nullptr;
  CRoutingEngine* e = nullptr;
  uint32 m_builds = 0;
};

TEST_F(LaneGuidanceTest, TheLanesIntoTheRoadTakenAreFollowed) {
  struct Case {
    const char* name;
    int32 node;
    double east, south;
    std::vector<std::pair<uint32, std::string>> guidance;
    const char* marks;
  } cases[] = {
      {"left", kWest, 100, 5, {{eTurnStart, ""}, {eTurnLeft, "|ST-<LT>|ST-RT|"}, {eTurnWaypoint, ""}}, "-L-"},
      {"right", kEast, -100, 5, {{eTurnStart, ""}, {eTurnRight, "|ST-LT|ST-<RT>|"}, {eTurnWaypoint, ""}}, "-L-"},
      // Straight on is no manoeuvre: no lane guidance, no marks.
      {"straight", kNorth, 5, 100, {{eTurnStart, ""}, {eTurnWaypoint, ""}}, "---"},
  };
  for (const Case& c : cases) {
    Build();
    RouteTo(c.node, c.east, c.south);
    EXPECT_EQ(c.guidance, Guidance()) << c.name;
    EXPECT_EQ(c.marks, Marks()) << c.name;
    if (c.guidance.size() != 3) continue;
    const CLaneDetailsRecord& r = e->GetPathSegmentArray()[1].m_arrLaneDetails[0];
    EXPECT_EQ(1, r.m_nPathLinkIndex) << c.name;  // the approach carries the lanes
    EXPECT_EQ(0, r.m_nDistance) << c.name;
    EXPECT_EQ(1, r.m_arrItems[0].m_nKind);
    EXPECT_TRUE(r.m_arrItems[0].m_arrAttributes.empty());
    EXPECT_EQ(2, r.m_arrItems[1].m_nKind);
    EXPECT_EQ(std::vector<int32>({0, 1}), std::vector<int32>(r.m_arrItems[1].m_arrAttributes.begin(),
                                                              r.m_arrItems[1].m_arrAttributes.end()));
  }
}

TEST_F(LaneGuidanceTest, GuidanceWhoseEveryArrowIsFollowedIsDroppedWithItsMarks) {
  Build(true);
  RouteTo(kEast, -100, 5);
  EXPECT_EQ((std::vector<std::pair<uint32, std::string>>{{eTurnStart, ""}, {eTurnRight, ""}, {eTurnWaypoint, ""}}),
            Guidance());
  EXPECT_EQ("---", Marks());
}

TEST_F(LaneGuidanceTest, LaneAndFigureCountsThatDifferAreReported) {
  Build();
  wayline_test::CaptureLog log;
  tq7Platform::Get()->GetLogger()->SetHook(&log);
  TLinkAllData link;
  link.arrLanePatterns[1] = 3;  // three lanes, the first of kind 15
  link.arrLaneFigures[1] = 3;   // two figures
  EXPECT_EQ(3, e->ReadLinkLanes(&link, true, nullptr));
  EXPECT_EQ(1, log.Count("unLaneFigures == 0 || unLanes == 0 || unLanes == unLaneFigures"));
  EXPECT_EQ(0, e->ReadLinkLanes(&link, false, nullptr));  // the first patterns are empty
  CLaneDetailsRecord r;
  EXPECT_EQ(1, e->ReadLinkLanes(&link, true, &r));
  ASSERT_EQ(2u, r.m_arrItems.size());
  EXPECT_EQ(0, r.m_arrItems[0].m_nKind);
  EXPECT_EQ(1, log.Count("\"false\""));
  EXPECT_EQ(ST, r.m_arrItems[1].m_arrArrowSets[CLaneItemRecord::eFigure]);
  // Lanes without figures: the lane count, no record filled.
  link.arrLaneFigures[1] = 0;
  CLaneDetailsRecord untouched;
  EXPECT_EQ(3, e->ReadLinkLanes(&link, true, &untouched));
  EXPECT_TRUE(untouched.m_arrItems.empty());
  tq7Platform::Get()->GetLogger()->SetHook(nullptr);
}

// The lanes a connection names are looked for among at most ten links
// driven before the one that carries the connection.
TEST_F(LaneGuidanceTest, AConnectionTooFarBackIsNotUsed) {
  for (int32 back : {5, 11, 12}) {
    TownPlan p;
    const int32 south = p.AddNode(500, 1000), junction = p.AddNode(500, 300), north = p.AddNode(500, 0);
    const int32 east = p.AddNode(900, 300);
    int32 at = p.AddNode(500, 900);
    p.AddLink(south, at, u"South Road");
    std::vector<int32> chain;  // 50 m links, the last one ending at the junction
    for (int32 k = 0; k < 12; ++k) {
      const int32 next = k == 11 ? junction : p.AddNode(500, 900 - 50 * (k + 1));
      chain.push_back(int32(p.links.size()));
      p.AddLink(at, next, u"South Road");
      at = next;
    }
    roadnet_test::TownLink& carrier = p.links[uint32(chain[uint32(12 - back)])];
    carrier.lanes = 2;
    carrier.lanePatterns[0] = 1;
    carrier.laneFigures[0] = 1;
    p.laneEntries[{0, 1}] = {0x11, 0x11};
    p.laneEntries[{1, 1}] = {uint16(LT | ST), uint16(ST | RT)};
    p.laneEntries[{2, 1}] = {(2 << 5) | 1};
    p.AddLink(junction, north, u"North Road");
    const int32 carrierLink = chain[uint32(12 - back)];
    roadnet_test::TownLink& out = p.AddLink(junction, east, u"Cross Road");
    out.lanes = 1;
    out.laneConnections.push_back({carrierLink, false, 1});
    net = Install(BuildNetwork(p), kMapId + ++m_builds);
    e = BoundEngine(kMapId + m_builds);
    Route(net->MapNear(south, 5, -50), net->MapNear(east, -100, 5));
    if (HasFatalFailure()) return;
    const std::vector<std::pair<uint32, std::string>> g = Guidance();
    ASSERT_EQ(3u, g.size()) << back;
    EXPECT_EQ(eTurnRight, g[1].first);
    EXPECT_EQ(back <= 11 ? "|ST-LT|ST-<RT>|" : "", g[1].second) << back;
  }
}

// The road a segment leads onto: the first named road ahead that is not
// inside a complex junction.
TEST_F(LaneGuidanceTest, ASegmentIsNamedAfterTheRoadItLeadsOnto) {
  struct Case {
    const char* name;
    std::u16string firstName;
    uint16 firstAttributes;
    std::u16string road;
  } cases[] = {
      {"plain", u"Cross Road", 0, u"Cross Road"},
      {"junction link first", u"Slip", 0x2000, u"Far Road"},
      {"unnamed link first", u"", 0, u"Far Road"},
  };
  for (const Case& c : cases) {
    TownPlan p;
    const int32 south = p.AddNode(500, 1000), junction = p.AddNode(500, 300), bend = p.AddNode(530, 300);
    const int32 east = p.AddNode(900, 300), north = p.AddNode(500, 0);
    p.AddLink(south, junction, u"South Road");
    p.AddLink(junction, north, u"North Road");
    roadnet_test::TownLink& first = p.AddLink(junction, bend, c.firstName);
    first.linkAttributes |= c.firstAttributes;
    p.AddLink(bend, east, c.firstName == u"Cross Road" ? c.firstName : u"Far Road");
    net = Install(BuildNetwork(p), kMapId + ++m_builds);
    e = BoundEngine(kMapId + m_builds);
    Route(net->MapNear(south, 5, -200), net->MapNear(east, -100, 5));
    if (HasFatalFailure()) return;
    CPathSegmentArray& segs = e->GetPathSegmentArray();
    ASSERT_EQ(3u, segs.size()) << c.name;
    EXPECT_EQ(u"South Road", std::u16string(segs[0].m_wszRoad.GetString())) << c.name;
    EXPECT_EQ(c.road, std::u16string(segs[1].m_wszRoad.GetString())) << c.name;
    EXPECT_EQ(c.road, std::u16string(segs[1].m_wszRoadVoice.GetString())) << c.name;
    EXPECT_TRUE(segs[2].m_wszRoad.IsEmpty()) << "the arrival is not named";
  }
}


// Lane answers at a junction, over a road driven north in links of 400 m
// (the first one 200 m when asked): the link at the junction (index 0 of
// the path), the link before it that carries the connected lanes (index 1),
// and further links before that (indexes 2, 3, ...). Lane bytes: kind k with
// attribute 0 is (k << 4) + 2, without it (k << 4) + 1.
class LaneAnswersTest : public RoutingTest {
 protected:
  struct Road {
    std::vector<uint16> carrierLanes;  // lane bytes of the connected link
    std::vector<uint16> entries;       // connection entries
    int32 sameLanesBefore = 0;         // links before the carrier with its lanes
    int32 carrierLength = 400;
    int32 plainLinks = 1;              // links without lanes before those
    int32 signFrom = -1;               // path index of a link with a signpost to the junction link
    uint8 junctionLanes = 1;
    int32 carrierConnectsTo = -1;  // path index a lane connection of the carrier names
    int32 laneLinkAt = -1;         // path index of a further link with the carrier's lanes
  };
  void Build(const Road& r) {
    TownPlan p;
    const int32 total = 2 + r.sameLanesBefore + r.plainLinks;
    // Lengths from the start (the last path index) to the junction link.
    std::vector<int32> lengths;
    for (int32 i = total - 1; i >= 0; --i) lengths.push_back(i == 1 ? r.carrierLength : 400);
    double y = 0;
    for (int32 l : lengths) y += l;
    int32 at = p.AddNode(500, y);
    p.laneEntries[{0, 1}] = r.carrierLanes;
    std::vector<uint16> figures(r.carrierLanes.size(), 1);
    p.laneEntries[{1, 1}] = figures;
    p.laneEntries[{2, 1}] = r.entries;
    p.laneEntries[{0, 2}] = std::vector<uint16>(r.junctionLanes, 1);
    p.laneEntries[{1, 2}] = std::vector<uint16>(r.junctionLanes, 1);
    for (int32 k = 0; k < total; ++k) {
      y -= lengths[uint32(k)];
      const int32 next = p.AddNode(500, y);
      roadnet_test::TownLink& l = p.AddLink(at, next, u"Long Road");
      const int32 index = total - 1 - k;
      if ((index >= 1 && index <= 1 + r.sameLanesBefore) || index == r.laneLinkAt) {
        l.lanePatterns[0] = 1;
        l.laneFigures[0] = 1;
      }
      if (index == 1 && r.carrierConnectsTo >= 0) l.laneConnections.push_back({total - 1 - r.carrierConnectsTo, false, 1});
      if (index == 0) {
        l.lanePatterns[0] = 2;
        l.laneFigures[0] = 2;
        l.laneConnections.push_back({total - 2, false, 1});  // the carrier, a town link index
      }
      if (index == r.signFrom) l.signs.push_back({total - 1, 0, u"Sign", u""});  // to the junction link
      at = next;
    }
    net = Install(BuildNetwork(p), kMapId + ++m_builds);
    e = BoundEngine(kMapId + m_builds);
    links = CPathLinkArray();
    for (int32 index = 0; index < total; ++index) {
      TLinkPathData d;
      const int32 town = total - 1 - index;
      d.m_nLinkOffset = net->RouteOffset(town);
      d.m_nTileID = int32(net->TileOfLink(town));
      d.m_nLinkLength = lengths[uint32(town)];
      d.m_nNumConLinks = 1;
      links.push_back(d);
    }
  }

 public:
  struct Answers {
    bool ok, lead, longStretch, typed, signOnRoute, signMultiLane;
    bool operator==(const Answers& o) const {
      return ok == o.ok && lead == o.lead && longStretch == o.longStretch && typed == o.typed &&
             signOnRoute == o.signOnRoute && signMultiLane == o.signMultiLane;
    }
  };
  Answers Ask() {
    Answers a{};
    TLinkAllData work;
    a.ok = e->ProcessLinkLaneInstruction(a.lead, a.longStretch, a.typed, a.signOnRoute, a.signMultiLane, links, 0,
                                         &work, int32(sizeof(work)));
    return a;
  }

 protected:
  RoadNetworkDouble* net = nullptr;
  CRoutingEngine* e = nullptr;
  CPathLinkArray links;
  uint32 m_builds = 0;
};

std::ostream& operator<<(std::ostream& o, const LaneAnswersTest::Answers& a) {
  return o << "ok " << a.ok << " lead " << a.lead << " long " << a.longStretch << " typed " << a.typed << " sign "
           << a.signOnRoute << " multi " << a.signMultiLane;
}

const uint16 kPlain = (1 << 4) + 1, kEdge = (1 << 4) + 2, kTypedPlain = (2 << 4) + 1;

TEST_F(LaneAnswersTest, AnEdgeLaneLeadingOffOverAStretch) {
  struct Case {
    const char* name;
    Road road;
    Answers answers;
  } cases[] = {
      // The right lane of three leads off at the edge for 800 m.
      {"edge lane 800 m", {{kPlain, kPlain, kEdge}, {(3 << 5) | 1}, 1, 400, 1, -1, 1},
       {true, true, true, false, false, false}},
      // Only 200 m of it: too short for either answer.
      {"edge lane 200 m", {{kPlain, kPlain, kEdge}, {(3 << 5) | 1}, 0, 200, 1, -1, 1},
       {true, false, false, false, false, false}},
      // Two of three lanes connected, no edge lanes: the open side's lane
      // decides (the road starts at the carrier).
      {"typed beside", {{kPlain, kTypedPlain, kPlain}, {(2 << 5) | 1, (3 << 5) | 1}, 0, 400, 0, -1, 1},
       {true, false, false, true, false, false}},
      {"plain beside", {{kPlain, kPlain, kPlain}, {(2 << 5) | 1, (3 << 5) | 1}, 0, 400, 0, -1, 1},
       {true, false, false, false, false, false}},
      // A link before it with another lane count is tested too: it has none.
      {"typed, then no lanes", {{kPlain, kTypedPlain, kPlain}, {(2 << 5) | 1, (3 << 5) | 1}, 0, 400, 1, -1, 1},
       {true, false, false, false, false, false}},
      // All lanes connected: nothing beside them.
      {"all connected", {{kPlain, kPlain}, {(1 << 5) | 1, (2 << 5) | 1}, 0, 400, 1, -1, 1},
       {true, false, false, true, false, false}},
  };
  for (const Case& c : cases) {
    Build(c.road);
    EXPECT_EQ(c.answers, Ask()) << c.name;
  }
}

// The chain goes on through the carrier's own lane connection, past a
// link without lanes, to a further link with the edge lane.
TEST_F(LaneAnswersTest, TheLaneChainFollowsTheCarriersConnection) {
  Road r;
  r.carrierLanes = {kPlain, kPlain, kEdge};
  r.entries = {(3 << 5) | 1};
  r.plainLinks = 2;
  r.laneLinkAt = 3;
  r.carrierConnectsTo = 3;
  Build(r);
  EXPECT_EQ((Answers{true, true, true, false, false, false}), Ask()) << "connected";
  r.carrierConnectsTo = -1;  // the link without lanes ends the chain
  Build(r);
  EXPECT_EQ((Answers{true, true, false, false, false, false}), Ask()) << "not connected";
}

TEST_F(LaneAnswersTest, ASignpostCountsWhenItStandsLessThan1001MetresBack) {
  struct Case {
    int32 signFrom;
    uint8 lanes;
    bool onRoute, multiLane;
  } cases[] = {
      {3, 2, true, true},     // 800 m of links lie between
      {3, 1, true, false},    // one lane at the junction
      {4, 2, false, false},   // 1200 m
  };
  for (const Case& c : cases) {
    Road r;
    r.carrierLanes = {kPlain, kPlain};
    r.entries = {(1 << 5) | 1, (2 << 5) | 1};
    r.plainLinks = 3;
    r.signFrom = c.signFrom;
    r.junctionLanes = c.lanes;
    Build(r);
    const Answers a = Ask();
    EXPECT_TRUE(a.ok);
    EXPECT_EQ(c.onRoute, a.signOnRoute) << c.signFrom;
    EXPECT_EQ(c.multiLane, a.signMultiLane) << c.signFrom << " " << int32(c.lanes);
    // A sign on the route with no edge lanes counts as lanes leading off.
    EXPECT_EQ(c.onRoute, a.lead) << c.signFrom;
  }
}

TEST_F(LaneAnswersTest, ReadFailuresAndLanesTheLinkDoesNotHaveAreErrors) {
  wayline_test::CaptureLog log;
  tq7Platform::Get()->GetLogger()->SetHook(&log);
  Road r;
  r.carrierLanes = {kPlain, kPlain, kPlain};
  r.entries = {(4 << 5) | 1};
  Build(r);
  EXPECT_FALSE(Ask().ok);
  EXPECT_EQ(1, log.Count("Lane information structural problem: invalid number of lanes in relationship or missing "
                         "lane patterns!"));
  r.entries = {(3 << 5) | 1};
  Build(r);
  net->FailNext(RoadNetworkDouble::kReadLinkDraw);
  EXPECT_FALSE(Ask().ok);  // the junction link
  EXPECT_EQ(1, log.Count("ProcessLinkLaneSelection(): GetLinkDrawData(" + std::to_string(links[0].m_nLinkOffset) +
                         ") failed! "));
  EXPECT_TRUE(Ask().ok);
  tq7Platform::Get()->GetLogger()->SetHook(nullptr);
}

// Route numbers on the sign for the branch taken become the road items.
TEST_F(LaneGuidanceTest, RouteNumbersOfTheBranchOnTheSignAreTheRoadItems) {
  const char16_t sep = 0x0007;
  auto routeNumber = [&](uint32 connection, const std::u16string& payload) {
    return std::u16string(1, sep) + char16_t(0x2000 | connection << 4 | 2) + u'0' + payload;
  };
  struct Case {
    std::u16string sign;
    std::vector<std::pair<std::u16string, int32>> items;
  } cases[] = {
      {routeNumber(1, u"3A 9") + std::u16string(1, sep), {{u"A 9", 3}}},
      {routeNumber(2, u"3A 9") + std::u16string(1, sep), {}},  // towards: not the road taken
      {u"", {}},
  };
  for (const Case& c : cases) {
    Build();
    RouteTo(kEast, -100, 5);
    if (HasFatalFailure()) return;
    CPathSegmentArray& segs = e->GetPathSegmentArray();
    ASSERT_EQ(3u, segs.size());
    segs[1].m_wszSign = tq7PWString(c.sign.c_str());
    TLinkAllData work;
    ASSERT_TRUE(e->ProcessNextStreetName(e->GetPathLinkArray(), segs, &work, int32(sizeof(work))));
    std::vector<std::pair<std::u16string, int32>> items;
    for (const CRoadInfoRecord& r : segs[1].m_arrRoadInfo) items.push_back({Str(r.m_wszText), r.m_nOrder});
    EXPECT_EQ(c.items, items);
    EXPECT_EQ(u"Cross Road", Str(segs[1].m_wszRoad));
  }
}

}  // namespace
}  // namespace routing_test