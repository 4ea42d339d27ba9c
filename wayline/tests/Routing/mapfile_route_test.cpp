// Routes over map files: the writer's town is written, opened and read by
// the map's shared road-network reader, and the bidirectional search runs
// on what the reader decodes. The oracle is the plain Dijkstra of the
// search tests over the writer's own record of the graph (its street
// records, their lengths, one-way codes and joins), so a decoding fault
// shows as a route or a cost that differs.
//
// What the map files give the search differently from the road-network
// double: the writer's turn restrictions carry a flag word of 0 (no vehicle
// class), so no search applies them; an end of a record that meets no other
// record names the record itself as its connected link, so the search
// leaves a dead end by a second entry of the link where over the double it
// turns back on it; the attribute word carries neither the vehicles' access
// bits nor the through-traffic bit, so every link reads as closed and the
// search only gets through because both waypoint links are "closed" too
// (the relaxed counters); the speed class (bits 12-15) is 0 outside the
// ferries and every layer is 0, so the fastest type and the layer pruning
// have nothing to work with; the reader's tile distance is 0, which leaves
// the corridor open. Hence the shortest type only.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "support/roadnet/TestStrings.h"
#include "support/roadnet/TownPicture.h"
#include "Routing/search_fixture.h"
#include "SearchSys/inc/Common/DBReading_3D.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "Engine/MapRes/RouteDrawingSources.h"
#include "Routing/mapfile_route_fixture.h"
#include "support/route_fakes.h"
#include "support/capture_log.h"
#include "support/free_memory.h"

#ifndef ROUTING_GOLDEN_DIR
#error "ROUTING_GOLDEN_DIR names the folder of the golden route files"
#endif

namespace routing_test {
namespace {

// Every ordered pair of street records: the engine finds a route exactly
// when the writer's graph has one, the route is a route of that graph, and
// it costs no less than the oracle's optimum and at most one link more.
TEST_F(MapFileRouteTest, RoutesOverTheDecodedTownAreTheWritersOptimum) {
  OpenTown();
  ASSERT_GT(town->streets.size(), 4u);
  LinkStateDijkstra oracle(plan, lengths, CostRules{});
  // Records with an open end (see the file comment).
  std::set<int32> deadEnds;
  for (size_t i = 0; i < town->streets.size(); ++i)
    if (town->streets[i].joinsA.empty() || town->streets[i].joinsB.empty()) deadEnds.insert(int32(i));
  int32 pairs = 0, exact = 0;
  for (int32 a = 0; a < int32(town->streets.size()); ++a)
    for (int32 b = 0; b < int32(town->streets.size()); ++b) {
      if (a == b) continue;
      SCOPED_TRACE(testing::Message() << "from record " << a << " to " << b);
      TWayPoint w1 = HalfwayOn(a, 0), w2 = HalfwayOn(b, 1);
      engine->GetPathLinkArray().clear();
      std::vector<int32> best;
      const int64 optimum = oracle.Run(a, 0.5 * lengths[size_t(a)], b, 0.5 * lengths[size_t(b)], &best);
      const bool found = engine->DoSearchPath_Original(0, engine->GetPathLinkArray(), &w1, &w2);
      ASSERT_EQ(optimum >= 0, found) << "error " << engine->GetError();
      if (!found) continue;
      ++pairs;
      std::vector<int32> route;
      CPathLinkArray& arr = engine->GetPathLinkArray();
      for (int32 i = int32(arr.size()) - 1; i >= 0; --i)
        route.push_back(StreetOf(uint32(arr[uint32(i)].m_nTileID), uint32(arr[uint32(i)].m_nLinkOffset)));
      const int64 cost = oracle.Price(route, 0.5 * lengths[size_t(a)], 0.5 * lengths[size_t(b)]);
      ASSERT_GE(cost, 0) << "not a route of the writer's graph";
      EXPECT_GE(cost, optimum);
      // The search may stop at a meeting up to one link worse (see the search tests).
      int32 longest = 0;
      for (int32 l : route) longest = std::max(longest, lengths[size_t(l)]);
      EXPECT_LE(cost, optimum + longest);
      exact += cost == optimum;
    }
  EXPECT_GT(pairs, 0);
  std::printf("map-file town: %zu records (%zu with an open end), %d routes, %d exact\n", town->streets.size(),
              deadEnds.size(), pairs, exact);
}

// A waypoint on a street matches that street through the map's reader: the
// nearest-object search measures in metres, and the area texts come through
// the street's administrative-area reference.
TEST_F(MapFileRouteTest, WaypointsMatchTheirStreetWithItsAreaTexts) {
  OpenTown();
  auto text = [](const tq7PWString& t) { return std::u16string(t.GetString() ? t.GetString() : u""); };
  int32 checked = 0;
  for (const auto& s : town->streets) {
    if (!s.master || s.points.size() < 2) continue;
    SCOPED_TRACE(testing::Message() << "record at tile " << s.tile << " offset " << s.offset);
    const vec2i mid((s.points[0].first + s.points[1].first) / 2, (s.points[0].second + s.points[1].second) / 2);
    TWayPoint w;
    w.SetPosition(mid);
    ASSERT_TRUE(engine->SetWaypointData(&w, true, true, true, false, false));
    EXPECT_EQ(1, w.m_bRoutingPossible);
    EXPECT_EQ(int32(s.tile), w.m_nLinkTileId);
    EXPECT_EQ(int32(s.offset), w.m_nLinkId);
    EXPECT_EQ(u"Town District", text(w.GetText(14)));
    EXPECT_EQ(u"Town", text(w.GetText(17)));
    ++checked;
  }
  EXPECT_GT(checked, 3);
}

// The longest route of the town over its map files, with the leg start
// and arrival segments built from the records the reader decodes, drawn
// into the build folder (the demo script prints the line).
TEST_F(MapFileRouteTest, DemoRouteAcrossTheTown) {
  OpenTown();
  TWayPoint w[2];
  int64 longest = -1;
  wayline_test::CaptureLog log;
  ComputeLongestRoute(w, longest, &log);
  ASSERT_FALSE(HasFatalFailure());
  CPathSegmentArray& segs = engine->GetPathSegmentArray();
  ASSERT_EQ(2u, segs.size()) << "a leg start and an arrival";
  EXPECT_EQ(21, segs[0].m_nTurnID);
  EXPECT_EQ(22, segs[1].m_nTurnID);
  // The leg start's distance to the arrival is the route's length.
  EXPECT_NEAR(double(longest), double(segs[0].m_nDist), double(engine->GetPathLinkArray().size()));
  std::vector<roadnet_test::PictureMark> marks = {{w[0].m_vLocalPos, w[0].m_vMatchPos}, {w[1].m_vLocalPos, w[1].m_vMatchPos}};
  const std::string png = DrawRoute("mapfile_route", marks);
  CPathLinkArray& arr = engine->GetPathLinkArray();
  EXPECT_FALSE(png.empty());
  std::string end;
  for (const auto& l : log.lines)
    if (l.second.find("DoSearchPath Finish") != std::string::npos) end = l.second;
  EXPECT_FALSE(end.empty());
  std::printf("route over the map file: %u links, %u m, %u s; %s; picture: %s\n", arr.size(), segs[0].m_nDist,
              segs[0].m_nTime, end.c_str(), png.c_str());
}

// The longest route of the town drawn by the route drawing data: route
// links from the map's records, culled and rendered as the batched
// polylines of the outline and fill passes, over the town as read back
// (written into the build folder; the demo script prints the line).
TEST_F(MapFileRouteTest, DemoRouteDrawnOverTheTown) {
  OpenTown();
  TWayPoint w[2];
  int64 longest = -1;
  ComputeLongestRoute(w, longest, nullptr);
  ASSERT_FALSE(HasFatalFailure());
  CPathLinkArray& arr = engine->GetPathLinkArray();
  // The waypoints stand at their streets' first nodes without a match:
  // the links are drawn whole.
  WholeLinksSource source(engine);
  CRoadNetworkRouteMap roads(engine->GetMapReader(), scene->GetMultiMapMgr().GetMap(7));
  CRouteDrawingData data(&source, &roads);
  ASSERT_TRUE(data.Create());
  int service = 0;
  data.SetCurrentState(&service);
  route_fakes::FakeView view;
  ASSERT_TRUE(data.Culling(&view));
  route_fakes::RecordingCanvas canvas;
  TRouteColours colours;
  colours.fill = colours.passed = 0xFFFF0000u;
  colours.outline = 0xFF800000u;
  data.Render(&canvas, colours, 4, 2);
  std::vector<roadnet_test::PictureLink> links;
  std::vector<vec2i> ends;
  std::map<std::pair<uint32, uint32>, std::vector<vec2i>> shapes;
  ReadTownPicture(links, ends, shapes);
  ASSERT_FALSE(HasFatalFailure());
  // Map units to the reader's local frame.
  const int32 ox = int32(std::lround(engine->GetMapReader()->GetOriginX()));
  const int32 oy = int32(std::lround(engine->GetMapReader()->GetOriginY()));
  // The connected route is one polyline per pass, through the records'
  // points in driving order, each joint once.
  ASSERT_EQ(2u, canvas.lines.size());
  std::vector<vec2i> want;
  for (int32 i = int32(arr.size()) - 1; i >= 0; --i) {
    std::vector<vec2i> pts = shapes[{uint32(arr[uint32(i)].m_nTileID), uint32(arr[uint32(i)].m_nLinkOffset)}];
    if (arr[uint32(i)].m_nLinkFlags & ePathLinkAgainst) std::reverse(pts.begin(), pts.end());
    for (const vec2i& p : pts)
      if (want.empty() || want.back() != vec2i(p.x + ox, oy - p.y)) want.push_back(vec2i(p.x + ox, oy - p.y));
  }
  EXPECT_EQ(want, canvas.lines[1].points);
  EXPECT_EQ(canvas.lines[0].points, canvas.lines[1].points) << "outline and fill follow the same line";
  // The trip tour's steps are metres by the map's own scale: the chord
  // from the route's start to its farthest point against the great-circle
  // distance of the two.
  {
    const std::vector<vec2i>& line = canvas.lines[1].points;
    const vec2i a = line.front();
    vec2i b = a;
    for (const vec2i& p : line)
      if (std::hypot(double(p.x - a.x), double(p.y - a.y)) > std::hypot(double(b.x - a.x), double(b.y - a.y))) b = p;
    const vec2i step = data.GetScaledStep(a, b);
    const double rad = M_PI / 180.0 / 100000.0, p1 = a.y * rad, p2 = b.y * rad;
    const double h = std::pow(std::sin((p2 - p1) / 2), 2) +
                     std::cos(p1) * std::cos(p2) * std::pow(std::sin((b.x - a.x) * rad / 2), 2);
    const double metres = 2 * 6371008.8 * std::asin(std::sqrt(h));
    ASSERT_GT(metres, 200.0);
    EXPECT_NEAR(metres, std::hypot(double(step.x), double(step.y)), metres * 0.01);
  }
  roadnet_test::PicturePath drawn;
  drawn.colour = 0x000000FF;
  for (const vec2i& p : canvas.lines[1].points) drawn.points.push_back(vec2i(p.x - ox, oy - p.y));
  std::vector<roadnet_test::PictureMark> marks = {{w[0].m_vLocalPos, w[0].m_vMatchPos},
                                                  {w[1].m_vLocalPos, w[1].m_vMatchPos}};
  const std::string png = roadnet_test::DrawNetwork(links, ends, "mapfile_route_drawn", marks, {drawn});
  EXPECT_FALSE(png.empty());
  std::printf("route drawn over the map file: %u route links, %zu points in %zu polylines; picture: %s\n",
              uint32(data.GetCurrentState()->routeLinks.size()), canvas.lines[1].points.size(), canvas.lines.size(),
              png.c_str());
}

int64 HostFreeMemory() { return int64(512) << 20; }

// Whole runs over the town written in the older format (version 363, no
// routing tail in the records): the run matches the two points to their
// streets, takes the bidirectional search, traces the path and builds a leg
// start and an arrival; its route is the one the search alone gives for the
// same matched waypoints, and it has one exactly when the writer's graph has
// one. In the newer format (400) the run takes the other search, which fails
// with 1 here.
TEST_F(MapFileRouteTest, WholeRunsOverOlderFormatFiles) {
  mapwriter::TownOptions older;
  older.formatVersion = 363;
  OpenTown(older);
  ASSERT_EQ(363, engine->GetMapReader()->GetFormatVersion());
  wayline_test::ReplaceFreeMemory(&HostFreeMemory);
  LinkStateDijkstra oracle(plan, lengths, CostRules{});
  const std::vector<int32> masters = Masters();
  uint32 runs = 0, unreachable = 0;
  for (size_t a = 0; a < masters.size(); a += 3)
    for (size_t b = 1; b < masters.size(); b += 4) {
      if (masters[a] == masters[b]) continue;
      SCOPED_TRACE(testing::Message() << "street " << masters[a] << " to street " << masters[b]);
      Run(masters[a], masters[b]);
      CSSWaypoints* list = engine->GetWaypoints();
      // the writer's optimum between the matched points
      TWayPoint w1 = *list->GetWaypoint(0), w2 = *list->GetWaypoint(1);
      EXPECT_EQ(int32(town->streets[size_t(masters[a])].offset), w1.m_nLinkId);
      EXPECT_EQ(int32(town->streets[size_t(masters[b])].offset), w2.m_nLinkId);
      const int32 sa = StreetOf(uint32(w1.m_nLinkTileId), uint32(w1.m_nLinkId));
      const int32 sb = StreetOf(uint32(w2.m_nLinkTileId), uint32(w2.m_nLinkId));
      ASSERT_GE(sa, 0);
      ASSERT_GE(sb, 0);
      // the matched distances are measured on the shape, the records' lengths are the writer's
      auto along = [&](const TWayPoint& w, int32 street) {
        return w.m_nDistTotal > 0 ? w.m_nDistFromStart / w.m_nDistTotal * lengths[size_t(street)] : 0.0;
      };
      const int64 best = oracle.Run(sa, along(w1, sa), sb, along(w2, sb));
      if (best < 0) {
        EXPECT_EQ(1u, engine->GetError());  // no route: the writer's graph has none either
        ++unreachable;
        continue;
      }
      ASSERT_EQ(0u, engine->GetError());
      CPathSegmentArray& segs = engine->GetPathSegmentArray();
      ASSERT_EQ(2u, segs.size());
      EXPECT_EQ(21, segs[0].m_nTurnID);
      EXPECT_EQ(22, segs[1].m_nTurnID);
      // the search alone on the run's matched waypoints
      std::vector<std::pair<int32, int32>> run;
      for (uint32 i = 0; i < engine->GetPathLinkArray().size(); ++i)
        run.push_back({engine->GetPathLinkArray()[i].m_nTileID, engine->GetPathLinkArray()[i].m_nLinkOffset});
      C3DFile::GetSearchBuffer(engine->GetMapId())->InitBuffer(CAlgorithmsBuffer::EBUF_MAIN, 2000000, false);
      CPathLinkArray alone;
      ASSERT_TRUE(engine->DoSearchPath_Original(0, alone, &w1, &w2));
      C3DFile::GetSearchBuffer(engine->GetMapId())->Release();
      std::vector<std::pair<int32, int32>> searched;
      for (uint32 i = 0; i < alone.size(); ++i) searched.push_back({alone[i].m_nTileID, alone[i].m_nLinkOffset});
      EXPECT_EQ(searched, run);
      // the leg start carries the distance to the arrival, the arrival none
      EXPECT_GT(segs[0].m_nDist, 0u);
      EXPECT_EQ(0u, segs[1].m_nDist);
      ++runs;
    }
  EXPECT_GE(runs, 10u);
  std::printf("whole runs over the older format: %u routes, %u pairs without one\n", runs, unreachable);

  // the same town in the newer format: the run takes the other search
  TearDown();
  SetUp();
  OpenTown();
  ASSERT_EQ(400, engine->GetMapReader()->GetFormatVersion());
  for (int32 s : {masters.front(), masters.back()}) {
    CBaseWaypoint w;
    w.SetPosition(Midpoint(s));
    ASSERT_TRUE(engine->GetWaypoints()->InsertWaypoint(w, engine->GetWaypoints()->GetCount(), true));
  }
  ASSERT_TRUE(engine->StartRouteComputing(nullptr, false));
  while (engine->HasThread()) tq7PThread::Sleep(1);
  EXPECT_EQ(1u, engine->GetError());
  wayline_test::ReplaceFreeMemory(nullptr);
}

// Golden routes over the map file: whole runs over the town written in the
// older format, their link, segment and text dumps compared with the files
// kept in golden/ (WAYLINE_UPDATE_GOLDEN=1 writes them afresh; then review
// the difference). The writer's streets are parallel rows that meet only
// at the edges of their blocks, so the routes are the writer's longest
// (round the block, bends at ends where only two records meet), one across
// the end where three records meet, and one along the bent diagonals. Each
// is a leg start and an arrival: a bend with no other road is no manoeuvre,
// and straight on is none. The files hold what the map's reader decoded:
// the links' offsets, lengths, directions, speeds and first points, the
// segments' road names, distances and times, and the positions in degrees.
TEST_F(MapFileRouteTest, WholeRunsMatchTheirGoldenDumps) {
  mapwriter::TownOptions older;
  older.formatVersion = 363;
  roadnet_test::TestStrings strings;
  OpenTown(older, &strings);
  const std::string base = root + "/";
  const std::u16string w(root.begin(), root.end());
  ASSERT_EQ(1, tq7PSystem::Get()->SetPaths(w.c_str(), uint32(w.size()), true, w.c_str(), uint32(w.size()), true));
  mkdir((base + "Data").c_str(), 0755);
  ASSERT_EQ(0, mkdir((base + "Data/Searching").c_str(), 0755));
  wayline_test::ReplaceFreeMemory(&HostFreeMemory);
  // The longest route between the masters' middles, by the oracle.
  LinkStateDijkstra oracle(plan, lengths, CostRules{});
  const std::vector<int32> masters = Masters();
  std::pair<int64, std::pair<int32, int32>> longest{-1, {-1, -1}};
  for (int32 a : masters)
    for (int32 b : masters)
      if (a != b) longest = std::max(longest, {oracle.Run(a, 0.5 * lengths[size_t(a)], b, 0.5 * lengths[size_t(b)]), {a, b}});
  ASSERT_GT(longest.first, 0);
  // The row whose east end meets two records, to the row beyond that end;
  // the diagonal from the north-east to the one from the east.
  ASSERT_EQ(2u, town->streets[54].joinsB.size());
  ASSERT_EQ(2u, town->streets[82].joinsA.size());
  ASSERT_EQ(3u, town->streets[20].points.size());
  ASSERT_EQ(3u, town->streets[70].points.size());
  const std::pair<int32, int32> routes[3] = {longest.second, {54, 82}, {20, 70}};
  const bool update = std::getenv("WAYLINE_UPDATE_GOLDEN") != nullptr;
  auto file = [&](const std::string& name) {
    std::ifstream f(base + "Data/Searching/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  };
  for (int32 k = 0; k < 3; ++k) {
    const int32 from = routes[k].first, to = routes[k].second;
    const std::string name = "mapfile_route_" + std::to_string(k + 1) + ".txt";
    SCOPED_TRACE(testing::Message() << name << ": street " << from << " to street " << to);
    Run(from, to);
    ASSERT_EQ(0u, engine->GetError());
    ASSERT_EQ(1, engine->DumpRouteToFiles(0, 1, 1, 1));
    std::ostringstream got;
    got << "== Links\r\n" << file("Links0.txt") << "== Segments\r\n" << file("Segments0.txt") << "== Text\r\n"
        << file("Text0.txt");
    // The dump follows the run: its first link is the route's last.
    CPathLinkArray& links = engine->GetPathLinkArray();
    ASSERT_GT(links.size(), 1u);
    EXPECT_EQ(int32(town->streets[size_t(to)].offset), links[0].m_nLinkOffset);
    EXPECT_EQ(int32(town->streets[size_t(from)].offset), links[links.size() - 1].m_nLinkOffset);
    // The route on the town with its segments' kinds, for a person to look at.
    std::vector<roadnet_test::PictureLabel> labels;
    for (uint32 i = 0; i < engine->GetPathSegmentArray().size(); ++i) {
      roadnet_test::PictureLabel l;
      l.local = engine->GetPathSegmentArray()[i].m_ptLocalPos;
      l.text = std::to_string(engine->GetPathSegmentArray()[i].m_nTurnID);
      labels.push_back(l);
    }
    const std::string png = DrawRoute(name.substr(0, name.size() - 4), {}, &labels);
    std::vector<vec2i> anchors;
    for (const roadnet_test::PictureLabel& l : labels) anchors.push_back(l.placed);
    EXPECT_TRUE(roadnet_test::OnDrawnPixels(png, anchors)) << png;
    const std::string path = std::string(ROUTING_GOLDEN_DIR) + "/" + name;
    if (update) {
      std::ofstream f(path, std::ios::binary);
      f << got.str();
      continue;
    }
    std::ifstream f(path, std::ios::binary);
    ASSERT_TRUE(f.good()) << path << " (write it with WAYLINE_UPDATE_GOLDEN=1)";
    const std::string want((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(want, got.str());
  }
  wayline_test::ReplaceFreeMemory(nullptr);
}

// A link read with each flag word gives the same answers from the map file
// and from the road-network double holding the same record: what the flags
// leave out (points, lanes and signs, the address, the name text) is left
// out by both, so a caller asking with the wrong flags fails over the double
// as it would over a map. Master records only: the double has no slaves.
TEST_F(MapFileRouteTest, LinkReadsAnswerAlikeFromTheMapAndTheDouble) {
  OpenTown();
  IRoadNetworkReader* reader = engine->GetMapReader();
  TownPlan one;
  one.AddLink(one.AddNode(0, 0), one.AddNode(100, 0));
  std::unique_ptr<roadnet_test::RoadNetworkDouble> net = roadnet_test::BuildNetwork(one);
  const uint16 kAll = kRLT_POINTS | kRLT_LANES_SIGNS | kRLT_ADDRESS | kRLT_NAME | kRLT_ADMIN | kRLT_TEXTS;
  const uint16 kFlags[] = {0,
                           kRLT_POINTS,
                           kRLT_TEXTS,
                           kRLT_NAME | kRLT_TEXTS,
                           kRLT_POINTS | kRLT_NAME | kRLT_ADMIN | kRLT_TEXTS,
                           kRLT_LANES_SIGNS | kRLT_ADDRESS,
                           kRLT_ADDRESS | kRLT_ADMIN | kRLT_REFS | kRLT_POINTS,  // the map searches'
                           0x32D2,                                               // link data, mode 1
                           kAll};
  auto text = [](const tq7PWString& t) { return std::u16string(t.GetString() ? t.GetString() : u""); };
  int32 named = 0, addressed = 0;
  for (const auto& s : town->streets) {
    if (!s.master) continue;
    SCOPED_TRACE(testing::Message() << "record at tile " << s.tile << " offset " << s.offset);
    TLinkAllData full;
    TLocAddressRecord address;
    uint32 size = 0;
    ASSERT_EQ(0, reader->ReadLinkDraw(nullptr, s.offset, &full, &address, size, kAll, s.tile));
    ASSERT_FALSE(full.arrPoints.empty());
    named += !full.wszName.IsEmpty();
    addressed += full.nAddressRecord != -1;
    net->EditDrawRecord(0) = full;
    for (uint16 flags : kFlags) {
      SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << flags);
      TLinkAllData fromMap, fromDouble;
      fromMap.wszName = fromDouble.wszName = tq7PWString(u"left by the caller");
      TLocAddressRecord a1, a2;
      ASSERT_EQ(0, reader->ReadLinkDraw(nullptr, s.offset, &fromMap, &a1, size, flags, s.tile));
      ASSERT_EQ(0, net->ReadLinkDraw(nullptr, uint32(net->RouteOffset(0)), &fromDouble, &a2, size, flags,
                                     net->TileOfLink(0)));
      EXPECT_EQ(fromMap.nNumPoints, fromDouble.nNumPoints);
      EXPECT_EQ(std::vector<vec2i>(fromMap.arrPoints.begin(), fromMap.arrPoints.end()),
                std::vector<vec2i>(fromDouble.arrPoints.begin(), fromDouble.arrPoints.end()));
      EXPECT_EQ(text(fromMap.wszName), text(fromDouble.wszName));
      EXPECT_EQ(fromMap.nAddressRecord, fromDouble.nAddressRecord);
      EXPECT_EQ(fromMap.arrSigns.size(), fromDouble.arrSigns.size());
      EXPECT_EQ(fromMap.arrLaneCons.size(), fromDouble.arrLaneCons.size());
      EXPECT_EQ(fromMap.nLanes, fromDouble.nLanes);
      EXPECT_EQ(fromMap.wLinkAttributes, fromDouble.wLinkAttributes);
      EXPECT_EQ(fromMap.dwAdminRef, fromDouble.dwAdminRef);
    }
  }
  EXPECT_GT(named, 0);
  EXPECT_GT(addressed, 0);
}

}  // namespace

// A route computed on the town, prepared for drawing: the route links come
// from the map's own road records through the shared reader.
TEST_F(MapFileRouteTest, AComputedRouteBecomesConnectedRouteLinks) {
  OpenTown();
  CQTMapMgr* map = scene->GetMultiMapMgr().GetMap(7);
  ASSERT_NE(nullptr, map);
  const size_t count = town->streets.size();
  ASSERT_GE(count, 4u);
  int32 routes = 0;
  for (size_t pair = 0; pair < count * count && routes < 3; ++pair) {
    // Pairs far apart in record order first.
    const size_t a = pair % count, b = (a + count / 2 + pair / count) % count;
    if (a == b) continue;
    TWayPoint w1 = HalfwayOn(int32(a), 0), w2 = HalfwayOn(int32(b), 1);
    engine->GetPathLinkArray().clear();
    if (!engine->DoSearchPath_Original(0, engine->GetPathLinkArray(), &w1, &w2)) continue;
    CPathLinkArray& links = engine->GetPathLinkArray();
    if (links.size() < 3) continue;
    ++routes;
    SCOPED_TRACE(testing::Message() << "route from street " << a << " to " << b << ", " << links.size() << " links");
    CRouteEngineSource source(engine);
    CRoadNetworkRouteMap roads(engine->GetMapReader(), map);
    std::unique_ptr<CRouteDrawingData> data(new CRouteDrawingData(&source, &roads));
    ASSERT_TRUE(data->Create());
    int service = 0;
    data->SetCurrentState(&service);
    route_fakes::FakeView view;
    ASSERT_TRUE(data->Culling(&view));
    auto& built = data->GetCurrentState()->routeLinks;
    ASSERT_EQ(links.size(), built.size());
    for (uint32 k = 0; k < links.size(); ++k) {
      const CLink* g = built[int32(k)]->m_pGeometry;
      ASSERT_NE(nullptr, g) << k;
      ASSERT_GE(g->GetNumPoints(), 2) << k;
      // The writer's points of the street record (map units), in travel
      // order.
      const mapwriter::TownStreet* street = nullptr;
      for (const auto& t : town->streets)
        if (t.tile == uint32(links[k].m_nTileID) && t.offset == uint32(links[k].m_nLinkOffset)) street = &t;
      ASSERT_NE(nullptr, street) << k;
      std::vector<vec2i> want;
      for (const auto& p : street->points) want.push_back(vec2i(p.first, p.second));
      if (links[k].m_nLinkFlags & ePathLinkAgainst) std::reverse(want.begin(), want.end());
      EXPECT_EQ(want, std::vector<vec2i>(g->GetPoints(), g->GetPoints() + g->GetNumPoints())) << k;
      // The record's speed for the direction of travel (the town's streets
      // are as fast both ways), at least the path link's, at least 30.
      uint32 speed = 0;
      for (const auto& l : town->links)
        if (l.id == street->link) speed = l.speed;
      speed = std::max<uint32>(std::max<uint32>(speed, links[k].m_nLinkSpeed), 30);
      EXPECT_EQ(speed, built[int32(k)]->m_nSpeed) << k;
      EXPECT_EQ((street->attributes & 0x80) ? 0 : kRL_AttrClear, built[int32(k)]->m_nFlags & kRL_AttrClear) << k;
      // Each link ends where the next one in travel order begins.
      if (k > 0) {
        const CLink* before = built[int32(k)]->m_pGeometry;
        const CLink* after = built[int32(k - 1)]->m_pGeometry;
        EXPECT_EQ(before->GetPoints()[before->GetNumPoints() - 1], after->GetPoints()[0]) << k;
      }
    }
    // A point on a link's polyline is nearest to that link.
    for (uint32 k = 0; k < links.size(); ++k) {
      const CLink* g = built[int32(k)]->m_pGeometry;
      const vec2i p0 = g->GetPoints()[0], p1 = g->GetPoints()[1];
      if (p0 == p1) continue;
      const vec2i on((p0.x + p1.x) / 2, (p0.y + p1.y) / 2);
      int32 segment = -1, link = -1;
      EXPECT_LE(data->FindNearestRouteLink(on, segment, &link, nullptr), 1);
      EXPECT_EQ(int32(k), link);
    }
  }
  EXPECT_GT(routes, 0);
}

}  // namespace routing_test
