// Golden routes over the town: the segment and text dumps of a few routes
// (turns on the grid with the avenue's lanes, the roundabout in both traffic
// sides, the signposted motorway exit), with the junction pictures of their
// segments, compared with the files kept in golden/ beside this test. Set
// WAYLINE_UPDATE_GOLDEN=1 to write the files afresh (then review the
// difference). The same routes count how often the segment building reads
// the roads of the junctions.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "Routing/routing_fixture.h"
#include "SearchSys/src/Routing/Manoeuvres.h"

#ifndef ROUTING_GOLDEN_DIR
#error "ROUTING_GOLDEN_DIR names the folder of the golden route files"
#endif

namespace routing_test {
namespace {

struct GoldenCase {
  const char* file;
  bool mirrored, lht;
  // Start and destination: a node of the town and metres east and south of it.
  int32 (*from)(const Town&);
  double east1, south1;
  int32 (*to)(const Town&);
  double east2, south2;
  std::vector<uint32> kinds;  // checked beside the file, to read the file by
};

int32 Grid00(const Town& t) { return t.grid[0][0]; }
int32 Grid11(const Town& t) { return t.grid[1][1]; }
int32 Grid01(const Town& t) { return t.grid[0][1]; }
int32 Grid22(const Town& t) { return t.grid[2][2]; }
int32 Grid23(const Town& t) { return t.grid[2][3]; }
int32 Interchange(const Town& t) { return t.interchange; }

const GoldenCase kCases[] = {
    {"grid_right_at_t.txt", false, false, Grid00, 100, 5, Grid11, 5, 100, {eTurnStart, eTurnRight, eTurnWaypoint}},
    {"avenue_lanes_right.txt", false, false, Grid01, 50, 5, Grid22, 5, 100, {eTurnStart, eTurnRight, eTurnWaypoint}},
    {"roundabout_third_exit_lht.txt", false, true, Grid22, 5, 100, Grid23, -80, 232,
     {eTurnStart, eTurnEnterRoundabout, eTurnLeaveRoundaboutLeft, eTurnWaypoint}},
    {"roundabout_third_exit_rht.txt", true, false, Grid22, 5, 100, Grid23, 80, 232,
     {eTurnStart, eTurnEnterRoundabout, eTurnLeaveRoundaboutRight, eTurnWaypoint}},
    // North on the motorway, off at the exit and west along the avenue.
    {"motorway_exit.txt", false, false, Interchange, 100, 600, Interchange, -400, 5, {}},
};

class GoldenRouteTest : public RoutingTest {
 protected:
  void SetUp() override {
    RoutingTest::SetUp();
    char tmpl[] = "/tmp/wayline_golden_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    root = std::string(tmpl) + "/";
    std::u16string w(root.begin(), root.end() - 1);
    ASSERT_EQ(1, tq7PSystem::Get()->SetPaths(w.c_str(), uint32(w.size()), true, w.c_str(), uint32(w.size()), true));
    ASSERT_EQ(0, mkdir((root + "Data").c_str(), 0755));
    ASSERT_EQ(0, mkdir((root + "Data/Searching").c_str(), 0755));
    strings.Set(40, u"Take the %s exit");
    strings.Set(37, u"Take exit %s");
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + root + "'";
    EXPECT_EQ(0, std::system(cmd.c_str()));
    RoutingTest::TearDown();
  }
  void Compute(const GoldenCase& c) {
    town = roadnet_test::MakeTown();
    if (c.mirrored) {
      for (auto& node : town.plan.nodes) node.at.x = 4000 - node.at.x;
      for (auto& link : town.plan.links)
        for (auto& p : link.via) p.x = 4000 - p.x;
    }
    for (auto& link : town.plan.links) link.leftHandTraffic = c.lht;
    net = Install(BuildNetwork(town.plan), kMapId + ++builds);
    e = BoundEngine(kMapId + builds);
    CSSWaypoints* list = e->GetWaypoints();
    ASSERT_TRUE(list->InsertWaypoint(Waypoint(net->MapNear(c.from(town), c.east1, c.south1)), 0, true));
    ASSERT_TRUE(list->InsertWaypoint(Waypoint(net->MapNear(c.to(town), c.east2, c.south2)), 1, true));
    ASSERT_TRUE(e->StartRouteComputing(nullptr, false));
    WaitForThreadEnd(e);
    ASSERT_EQ(0u, e->GetError());
  }
  std::string File(const std::string& name) {
    std::ifstream f(root + "Data/Searching/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  // The dumps of the route and its pictures: per segment the picture's
  // kind and sense, then each item as kind, line style, no-exit mark, from
  // and to clock and merged count.
  std::string Golden() {
    EXPECT_EQ(1, e->DumpRouteToFiles(0, 0, 1, 1));
    std::ostringstream out;
    out << "== Segments\r\n" << File("Segments0.txt") << "== Text\r\n" << File("Text0.txt") << "== Pictures\r\n";
    CPathSegmentArray& segs = e->GetPathSegmentArray();
    for (uint32 s = 0; s < segs.size(); ++s) {
      const CAbstractGeometryRecord& g = segs[s].m_AbstractGeometry;
      out << s << " kind " << g.m_nKind << (g.m_bFlag ? " clockwise" : "") << ":";
      for (uint32 i = 0; i < g.m_arrItems.size(); ++i) {
        const int32* v = g.m_arrItems[i].m_arrValues;
        out << " [" << v[CAbstractGeometryItemRecord::eItemKind] << " " << v[CAbstractGeometryItemRecord::eLineStyle]
            << " " << v[CAbstractGeometryItemRecord::eNoExit] << " " << v[CAbstractGeometryItemRecord::eFromClock]
            << "->" << v[CAbstractGeometryItemRecord::eToClock] << " x" << v[CAbstractGeometryItemRecord::eCount]
            << "]";
      }
      out << "\r\n";
    }
    return out.str();
  }
  static std::vector<uint32> Kinds(CRoutingEngine* e) {
    std::vector<uint32> kinds;
    CPathSegmentArray& segs = e->GetPathSegmentArray();
    for (uint32 s = 0; s < segs.size(); ++s) kinds.push_back(segs[s].m_nTurnID);
    return kinds;
  }

  std::string root;
  Town town;
  RoadNetworkDouble* net = nullptr;
  CRoutingEngine* e = nullptr;
  uint32 builds = 0;
};

TEST_F(GoldenRouteTest, RoutesOfTheTownMatchTheirGoldenDumps) {
  const bool update = std::getenv("WAYLINE_UPDATE_GOLDEN") != nullptr;
  for (const GoldenCase& c : kCases) {
    Compute(c);
    if (!c.kinds.empty()) {
      EXPECT_EQ(c.kinds, Kinds(e)) << c.file;
    }
    const std::string got = Golden();
    const std::string path = std::string(ROUTING_GOLDEN_DIR) + "/" + c.file;
    if (update) {
      std::ofstream f(path, std::ios::binary);
      f << got;
      continue;
    }
    std::ifstream f(path, std::ios::binary);
    ASSERT_TRUE(f.good()) << path << " (write it with WAYLINE_UPDATE_GOLDEN=1)";
    const std::string want((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(want, got) << c.file;
  }
}

// Each road of a junction is read for the turn analysis when its junction
// is compared, not again for every rule that looks at it: a road beside the
// route is read at most once for each end it shares with the route, and a
// road that touches no route junction is never read. (The junction
// pictures read the arms apart, decoding only their shapes.)
TEST_F(GoldenRouteTest, TheBuildReadsEachRoadOfAJunctionOncePerJunction) {
  for (const GoldenCase& c : {kCases[0], kCases[1], kCases[4]}) {
    Compute(c);
    CPathLinkArray& links = e->GetPathLinkArray();
    std::set<int32> route;
    std::set<int32> routeNodes;
    const TownPlan& plan = net->Spec();
    for (uint32 i = 0; i < links.size(); ++i) {
      const int32 k = net->LinkIndex(uint32(links[i].m_nTileID), uint32(links[i].m_nLinkOffset));
      ASSERT_GE(k, 0);
      route.insert(k);
      routeNodes.insert(plan.links[size_t(k)].from);
      routeNodes.insert(plan.links[size_t(k)].to);
    }
    net->ResetDrawReads();
    ASSERT_TRUE(e->BuildPathSegments(links, e->GetPathSegmentArray())) << c.file;
    int32 compared = 0;
    for (int32 k = 0; k < net->LinkCount(); ++k) {
      if (route.count(k)) continue;
      const int32 ends = int32(routeNodes.count(plan.links[size_t(k)].from)) +
                         int32(routeNodes.count(plan.links[size_t(k)].to));
      const int32 reads = net->DrawReadsOf(k, manoeuvres::kReadNeighbour);
      EXPECT_LE(reads, ends) << c.file << ": link " << k << " read " << reads << " times";
      compared += reads;
    }
    EXPECT_GT(compared, 0) << c.file << ": the junctions' roads are read";
  }
}

}  // namespace
}  // namespace routing_test
