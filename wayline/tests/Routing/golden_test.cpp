// Golden routes over the town: the segment and text dumps of a few routes
// (turns on the grid with the avenue's lanes, the roundabout in both traffic
// sides, the signposted motorway exit), with the junction pictures of their
// segments, compared with the files kept in golden/ beside this test. Set
// WAYLINE_UPDATE_GOLDEN=1 to write the files afresh (then review the
// difference, and the pictures written to golden_png in the build folder:
// the clock faces of each route, and the route on the town with its turn
// kinds, "<file>_route.png").
// The same routes count how often the segment building reads
// the roads of the junctions.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "Engine/Navigation/LaneIcon.h"
#include "Engine/Navigation/MapServiceStyle.h"
#include "GuidanceIcons/guidance_artwork.h"
#include "GuidanceIcons/icon_pictures.h"
#include "support/roadnet/TownPicture.h"
#include "Routing/routing_fixture.h"
#include "SearchSys/src/Routing/Manoeuvres.h"
#include "png_dump.h"
#include "support/heap_counter.h"

#ifndef ROUTING_GOLDEN_DIR
#error "ROUTING_GOLDEN_DIR names the folder of the golden route files"
#endif

namespace routing_test {
namespace {

struct GoldenCase {
  const char* file;
  bool mirrored;
  // Start and destination: a node of the town and metres east and south of it.
  int32 (*from)(const Town&);
  double east1, south1;
  int32 (*to)(const Town&);
  double east2, south2;
  std::vector<uint32> kinds;  // checked beside the file, to read the file by
  // Per segment its lane pictures, the followed arrows in angle brackets.
  std::vector<std::string> lanes;
};

int32 Grid00(const Town& t) { return t.grid[0][0]; }
int32 Grid11(const Town& t) { return t.grid[1][1]; }
int32 Grid01(const Town& t) { return t.grid[0][1]; }
int32 Grid22(const Town& t) { return t.grid[2][2]; }
int32 Grid23(const Town& t) { return t.grid[2][3]; }
int32 Interchange(const Town& t) { return t.interchange; }

const GoldenCase kCases[] = {
    {"grid_right_at_t.txt", false, Grid00, 100, 5, Grid11, 5, 100, {eTurnStart, eTurnRight, eTurnWaypoint},
     {"", "", ""}},
    // The avenue's three lanes before Church Road: only the third leads
    // into it, bearing right.
    {"avenue_lanes_right.txt", false, Grid01, 50, 5, Grid22, 5, 100, {eTurnStart, eTurnRight, eTurnWaypoint},
     {"", "|ST|ST|ST-<SR>|", ""}},
    {"roundabout_third_exit_rht.txt", true, Grid22, 5, 100, Grid23, 80, 232,
     {eTurnStart, eTurnEnterRoundabout, eTurnLeaveRoundaboutRight, eTurnWaypoint}, {"", "", "", ""}},
    // North on the motorway, off at the exit and west along the avenue
    // (against the approach's lanes, which are given for the other way).
    {"motorway_exit.txt", false, Interchange, 100, 600, Interchange, -400, 5,
     {eTurnStart, eTurnBearLeft, eTurnWaypoint}, {"", "", ""}},
};

// The junction pictures of a route for a person to look at, one clock face
// per segment side by side: arms grey (a road across a roundabout as a
// chord), the route red from where it comes in to where it leaves, waypoint
// markers blue, a roundabout as a ring. Gives the file written, or "".
std::string DrawPictures(const std::string& name, CPathSegmentArray& segs) {
  const int32 cell = 160, n = int32(segs.size());
  tq7POffscreen img;
  if (n == 0 || !img.Create(cell * n, cell, 32, tq7POffscreen::clrTypeRGB, 4)) return "";
  img.Lock();
  auto put = [&](int32 x, int32 y, uint32 rgb) {
    if (x < 0 || y < 0 || x >= cell * n || y >= cell) return;
    uint8* p = img.GetBits() + int64(y) * img.GetLineSize() + x * 4;
    p[0] = uint8(rgb >> 16);
    p[1] = uint8(rgb >> 8);
    p[2] = uint8(rgb);
  };
  for (int32 y = 0; y < cell; ++y)
    for (int32 x = 0; x < cell * n; ++x) put(x, y, 0xFFFFFF);
  auto line = [&](double x0, double y0, double x1, double y1, uint32 rgb) {
    const int32 steps = int32(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))) + 1;
    for (int32 k = 0; k <= steps; ++k)
      for (int32 d = -1; d <= 1; ++d) {
        const double t = double(k) / steps;
        put(int32(x0 + (x1 - x0) * t) + d, int32(y0 + (y1 - y0) * t), rgb);
        put(int32(x0 + (x1 - x0) * t), int32(y0 + (y1 - y0) * t) + d, rgb);
      }
  };
  for (int32 s = 0; s < n; ++s) {
    const double cx = s * cell + cell / 2.0, cy = cell / 2.0, r = 60;
    auto at = [&](int32 clock, double radius, double& x, double& y) {
      const double t = clock * 30.0 * 3.14159265358979323846 / 180.0;
      x = cx + radius * std::sin(t);
      y = cy - radius * std::cos(t);
    };
    const CAbstractGeometryRecord& g = segs[uint32(s)].m_AbstractGeometry;
    if (g.m_nGeometryKind == CAbstractGeometryRecord::eRoundabout)
      for (int32 k = 0; k < 360; ++k) {
        const double t0 = k * 3.14159265358979323846 / 180, t1 = (k + 1) * 3.14159265358979323846 / 180;
        line(cx + 20 * std::sin(t0), cy - 20 * std::cos(t0), cx + 20 * std::sin(t1), cy - 20 * std::cos(t1), 0x808080);
      }
    for (uint32 i = 0; i < g.m_arrItems.size(); ++i) {
      const CAbstractGeometryItemRecord& v = g.m_arrItems[i];
      const int32 from = v.m_nFromClock, to = v.m_nToClock;
      double x0 = cx, y0 = cy, x1 = cx, y1 = cy;
      if (v.m_nShapeForm == 2) {
        at(from, r, x0, y0);
        for (int32 d = -4; d <= 4; ++d) line(x0 - 4, y0 + d, x0 + 4, y0 + d, 0x2040FF);
        continue;
      }
      const bool route = v.m_nItemKind == 0;
      if (route) {
        if (from >= 1) at(from, r, x0, y0);
        if (to >= 1) at(to, r, x1, y1);
        line(x0, y0, cx, cy, 0xE02020);
        line(cx, cy, x1, y1, 0xE02020);
      } else if (from >= 1 && to >= 1) {
        at(from, r, x0, y0);
        at(to, r, x1, y1);
        line(x0, y0, x1, y1, 0x909090);
      } else {
        at(from >= 1 ? from : to, r, x1, y1);
        line(cx, cy, x1, y1, 0x909090);
      }
    }
  }
  img.Unlock();
  return imaging_test::DumpPng(name, img);
}

// The route on a picture of the town's roads near it, with each segment's
// turn kind at its place (kinds of manoeuvres red, the start and the arrival blue).
// Gives the file written ("" when none) and fills anchors with the
// picture positions of the labels.
std::string DrawRouteOnTown(const std::string& name, RoadNetworkDouble& net, CRoutingEngine& e,
                            std::vector<vec2i>& anchors) {
  roadnet_test::PicturePath path;
  path.colour = 0x0000A0FF;
  if (!roadnet_test::RoutePath(net, e, path)) return "";
  std::vector<roadnet_test::PictureLabel> labels;
  CPathSegmentArray& segs = e.GetPathSegmentArray();
  for (uint32 s = 0; s < segs.size(); ++s) {
    roadnet_test::PictureLabel l;
    l.local = segs[s].m_ptLocalPos;
    l.text = std::to_string(segs[s].m_nTurnID);
    const bool ends = segs[s].m_nTurnID == eTurnStart || segs[s].m_nTurnID == eTurnWaypoint;
    l.colour = ends ? 0x00C04020 : 0x002020D0;
    labels.push_back(l);
  }
  // The roads near the route.
  std::vector<vec2i> ends;
  const std::vector<roadnet_test::PictureLink> near = roadnet_test::LinksNear(net, path.points, &ends);
  const std::string file = roadnet_test::DrawNetwork(near, ends, name, {}, {path}, nullptr, {}, &labels);
  anchors.clear();
  for (const roadnet_test::PictureLabel& l : labels) anchors.push_back(l.placed);
  return file;
}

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
  // edit (when given) changes the town before it is installed.
  void Compute(const GoldenCase& c, const std::function<void(TownPlan&)>& edit = nullptr) {
    town = roadnet_test::MakeTown();
    if (edit) edit(town.plan);
    if (c.mirrored) {
      for (auto& node : town.plan.nodes) node.at.x = 4000 - node.at.x;
      for (auto& link : town.plan.links)
        for (auto& p : link.via) p.x = 4000 - p.x;
    }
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
      out << s << " kind " << g.m_nGeometryKind << (g.m_bClockwise ? " clockwise" : "") << ":";
      for (uint32 i = 0; i < g.m_arrItems.size(); ++i) {
        const CAbstractGeometryItemRecord& v = g.m_arrItems[i];
        out << " [" << v.m_nItemKind << " " << v.m_nLineStyle << " " << v.m_bNoExit << " " << v.m_nFromClock << "->"
            << v.m_nToClock << " x" << v.m_nCount << "]";
      }
      out << "\r\n";
    }
    return out.str();
  }
  static std::vector<std::string> Lanes(CRoutingEngine* e) {
    std::vector<std::string> lanes;
    CPathSegmentArray& segs = e->GetPathSegmentArray();
    for (uint32 s = 0; s < segs.size(); ++s) {
      std::string pictures;
      for (const CLaneDetailsRecord& r : segs[s].m_arrLaneDetails) pictures += LanePicture(r);
      lanes.push_back(pictures);
    }
    return lanes;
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
    EXPECT_EQ(c.kinds, Kinds(e)) << c.file;
    EXPECT_EQ(c.lanes, Lanes(e)) << c.file;
    const std::string got = Golden();
    const std::string picture = std::string(c.file).substr(0, std::string(c.file).size() - 4);
    EXPECT_FALSE(DrawPictures(picture, e->GetPathSegmentArray()).empty()) << c.file;
    // The route on the town with its kinds; each label's dot is drawn.
    std::vector<vec2i> anchors;
    const std::string town = DrawRouteOnTown(picture + "_route", *net, *e, anchors);
    EXPECT_FALSE(town.empty()) << c.file;
    EXPECT_EQ(e->GetPathSegmentArray().size(), anchors.size()) << c.file;
    EXPECT_TRUE(roadnet_test::OnDrawnPixels(town, anchors)) << c.file;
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
  for (const GoldenCase& c : {kCases[0], kCases[1], kCases[3]}) {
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

// The turn analysis and the straight-on rules allocate nothing for the
// roads they compare: with a further road at every junction of the route
// the segment building makes as many heap calls as without. The further
// road is one-way into the junction and lies 25 degrees beside the road the
// route leaves by, so the junction pictures leave it out (they would grow by
// an arm) and no manoeuvre changes; the turn analysis reads and compares it.
// Counted on a second build, once the engine's work records have grown.
TEST_F(GoldenRouteTest, ComparingMoreRoadsAtTheJunctionsAllocatesNothing) {
  // The avenue's turn and the roundabout (the grid and motorway routes take
  // other ways once the further roads are there).
  for (const GoldenCase& c : {kCases[1], kCases[2]}) {
    SCOPED_TRACE(c.file);
    auto build = [&]() -> uint32 {
      CPathLinkArray& links = e->GetPathLinkArray();
      e->GetPathSegmentArray().clear();
      EXPECT_TRUE(e->BuildPathSegments(links, e->GetPathSegmentArray()));
      e->GetPathSegmentArray().clear();
      net->ResetDrawReads();
      wayline_test::HeapCounter::Arm();
      const bool built = e->BuildPathSegments(links, e->GetPathSegmentArray());
      const uint32 calls = wayline_test::HeapCounter::Disarm();
      EXPECT_TRUE(built);
      return calls;
    };
    Compute(c);
    const uint32 plain = build();
    const std::vector<uint32> kinds = Kinds(e);
    // Where each route link begins and the way it leaves (metres).
    struct Leaving {
      int32 node;
      double dx, dy;
    };
    std::vector<Leaving> leaving;
    CPathLinkArray& links = e->GetPathLinkArray();
    for (uint32 i = 0; i < links.size(); ++i) {
      const int32 k = net->LinkIndex(uint32(links[i].m_nTileID), uint32(links[i].m_nLinkOffset));
      ASSERT_GE(k, 0);
      const roadnet_test::TownLink& l = town.plan.links[size_t(k)];
      const bool against = (links[i].m_nLinkFlags & ePathLinkAgainst) != 0;
      const int32 node = against ? l.to : l.from;
      const roadnet_test::TownPoint at = town.plan.nodes[size_t(node)].at;
      const roadnet_test::TownPoint next =
          l.via.empty() ? town.plan.nodes[size_t(against ? l.from : l.to)].at : (against ? l.via.back() : l.via.front());
      const double len = std::hypot(next.x - at.x, next.y - at.y);
      leaving.push_back({node, (next.x - at.x) / len, (next.y - at.y) / len});
    }
    std::vector<int32> stubs;
    Compute(c, [&](TownPlan& plan) {
      const double turn = 25 * 3.14159265358979323846 / 180;
      for (const Leaving& w : leaving) {
        const roadnet_test::TownPoint at = plan.nodes[size_t(w.node)].at;
        const double x = w.dx * std::cos(turn) - w.dy * std::sin(turn), y = w.dx * std::sin(turn) + w.dy * std::cos(turn);
        roadnet_test::TownLink& l = plan.AddLink(w.node, plan.AddNode(at.x + 40 * x, at.y + 40 * y));
        l.oneWay = 2;
        l.linkAttributes |= eLinkAttrNoTravelAlong;
        stubs.push_back(int32(plan.links.size()) - 1);
      }
    });
    ASSERT_EQ(kinds, Kinds(e)) << "the further roads change no manoeuvre";
    const uint32 more = build();
    int32 read = 0;
    for (int32 k : stubs) read += net->DrawReadsOf(k, manoeuvres::kReadNeighbour);
    EXPECT_GT(read, 0) << "the further roads are compared";
    EXPECT_EQ(plain, more) << stubs.size() << " further roads, read " << read << " times";
  }
}

// The avenue's lanes before Church Road as the route gives them, drawn by
// the guidance's lane icon over the tests' drawn icon set, written as an
// icon file (lanes_town_avenue.png): three lanes with their straight arrows,
// the third's bear-right arrow in the strong colour (the route takes it),
// the others grey.
TEST_F(GoldenRouteTest, TheAvenuesLanesAsTheLaneIconDrawsThem) {
  Compute(kCases[1]);
  CPathSegmentArray& segs = e->GetPathSegmentArray();
  ASSERT_GE(segs.size(), 2u);
  ASSERT_EQ(1u, segs[1].m_arrLaneDetails.size());
  const CLaneDetailsRecord lanes = segs[1].m_arrLaneDetails[0];
  ASSERT_EQ("|ST|ST|ST-<SR>|", LanePicture(lanes));

  guidance_test::SyntheticPieces pieces;
  guidance_test::AddLaneArtwork(pieces, 20, 10);
  tq7Api::Icon::Service* service = pieces.Open();
  ASSERT_NE(nullptr, service) << "the lane pieces' icon file";
  CurrentMapServiceStyle() = TMapServiceStyle();
  CLaneIcon icon;
  icon.SetIconService(service);
  icon.SetLanes(&lanes);
  int32 total = 0;
  ASSERT_TRUE(icon.MeasureWidth(total));
  guidance_test::Bitmap32 bitmap(total * 4, 96);
  ASSERT_EQ(0, icon.Render(bitmap, false));
  // the arrow pieces the icon lays out, back to their kinds
  std::map<uint32, std::pair<int32, bool>> kinds;
  for (int32 kind = 0; kind <= 8; ++kind) {
    for (int32 mode = 2; mode <= 4; ++mode) kinds[CLaneIcon::ArrowPiece(kind, mode)] = {kind, true};
    kinds[CLaneIcon::SingleArrowPiece(kind, true)] = {kind, false};
  }
  tq7std::vector<CLaneIcon::TPieceDraw> plan;
  ASSERT_TRUE(icon.Plan(bitmap.w, false, plan));
  const float sx = float(bitmap.w - 1) / float(total), sy = float(bitmap.h) / 24.0f;
  std::vector<std::pair<int32, uint32>> arrows;  // kind and the colour at its head
  for (uint32 i = 0; i < plan.size(); ++i) {
    auto it = kinds.find(plan[i].id);
    if (it == kinds.end()) continue;
    const int32 kind = it->second.first;
    const guidance_test::ArrowShape a = guidance_test::LaneArrow(
        kind, guidance_test::LaneArrowStart(kind, 20, 10, it->second.second), !it->second.second);
    const float hx = plan[i].x + sx * (a.path.back().x + a.tip.x) / 2, hy = sy * (a.path.back().y + a.tip.y) / 2;
    arrows.push_back({kind, bitmap.At(int32(hx), int32(hy))});
  }
  const uint32 strong = 0xFF000000u, grey = 0xFFAFAFAFu;
  EXPECT_EQ((std::vector<std::pair<int32, uint32>>{{0, grey}, {0, grey}, {0, grey}, {1, strong}}), arrows);
  const std::string path = guidance_test::DumpIcon("lanes_town_avenue", bitmap);
  int32 w = 0, h = 0;
  ASSERT_TRUE(guidance_test::PngSize(path, w, h));
  EXPECT_EQ(bitmap.w, w);
  if (std::getenv("DEMO_OUTPUT"))
    std::printf("avenue lanes picture: %s (the test town's avenue before Church Road, %s: three straight lanes, the "
                "third also bearing right, the way the route takes in black)\n",
                path.c_str(), LanePicture(lanes).c_str());
}

}  // namespace
}  // namespace routing_test
