// The writer's town opened by the map's shared road-network reader with a
// routing engine bound to it: waypoints on its street records, whole runs
// and the longest route by the plain Dijkstra oracle.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "QTMap/qtmap_fixture.h"
#include "support/roadnet/TownPicture.h"
#include "support/whole_links_route_source.h"
#include "Routing/search_fixture.h"
#include "Engine/MapRes/RouteDrawingSources.h"
#include "SearchSys/inc/Common/DBReading_3D.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "support/capture_log.h"

namespace routing_test {
namespace {

// The engine's route without its waypoint cuts: every link drawn whole.
using wayline_test::WholeLinksSource;

int64 IdOf(uint32 tile, uint32 offset) { return int64((uint64(tile) << 32) | offset); }

class MapFileRouteTest : public TownTest {
 protected:
  void TearDown() override {
    if (engine) CRoutingEngine::Destroy(engine);
    engine = nullptr;
    TownTest::TearDown();
  }
  // Writes and opens the town and binds an engine to the map's shared reader.
  // strings: the interface texts of the engine (none when null).
  void OpenTown(const mapwriter::TownOptions& o = mapwriter::TownOptions(), IUIString* strings = nullptr) {
    Write(o);
    CQTMapMgr* map = Open();
    ASSERT_NE(nullptr, map);
    engine = CRoutingEngine::Create();
    ASSERT_TRUE(engine->Init(map, strings, map->GetMapId(), nullptr, nullptr));
    engine->SetRouteType(1, 0);
    C3DFile::GetSearchBuffer(engine->GetMapId())->InitBuffer(CAlgorithmsBuffer::EBUF_MAIN, 2000000, false);
    // The writer's graph as a plan: one node per distinct end point.
    std::map<std::pair<int32_t, int32_t>, int32> nodes;
    auto node = [&](const std::pair<int32_t, int32_t>& p) {
      auto it = nodes.find(p);
      if (it != nodes.end()) return it->second;
      int32 n = plan.AddNode(p.first, p.second);
      nodes[p] = n;
      return n;
    };
    plan.localUnits = true;
    for (const auto& s : town->streets) {
      TownLink& l = plan.AddLink(node(s.points.front()), node(s.points.back()));
      l.oneWay = uint8(s.attributes & 3);
      lengths.push_back(int32(s.length));
    }
  }
  // The route between points halfway on the two street records farthest
  // apart by the oracle, computed with its segments (log: the search's
  // lines).
  void ComputeLongestRoute(TWayPoint w[2], int64& longest, wayline_test::CaptureLog* log) {
    LinkStateDijkstra oracle(plan, lengths, CostRules{});
    int32 from = -1, to = -1;
    longest = -1;
    for (int32 a = 0; a < int32(town->streets.size()); ++a)
      for (int32 b = 0; b < int32(town->streets.size()); ++b) {
        if (a == b) continue;
        int64 c = oracle.Run(a, 0.5 * lengths[size_t(a)], b, 0.5 * lengths[size_t(b)]);
        if (c > longest) {
          longest = c;
          from = a;
          to = b;
        }
      }
    ASSERT_GE(from, 0);
    if (log) tq7Platform::Get()->GetLogger()->SetHook(log);
    // The map's reader finds no nearest link yet, so the waypoints go into
    // the list unmatched and are given their places on the links.
    w[0] = HalfwayOn(from, 0);
    w[1] = HalfwayOn(to, 1);
    engine->GetWaypoints()->SetRoutingEngine(nullptr);
    for (int32 k = 0; k < 2; ++k) ASSERT_TRUE(engine->GetWaypoints()->InsertWaypoint(CBaseWaypoint(), k, true));
    engine->GetWaypoints()->SetRoutingEngine(engine);
    for (int32 k = 0; k < 2; ++k) *engine->GetWaypoints()->GetWaypoint(k) = w[k];
    const bool found = engine->DoSearchPath(0, engine->GetPathLinkArray(), &w[0], &w[1], 0);
    const bool built = found && engine->BuildPathSegments(engine->GetPathLinkArray(), engine->GetPathSegmentArray());
    if (log) tq7Platform::Get()->GetLogger()->SetHook(nullptr);
    ASSERT_TRUE(found) << engine->GetError();
    ASSERT_TRUE(built) << engine->GetError();
  }
  // The town's street records as the reader gives them back (local units):
  // picture links, their end points and the shapes by (tile, offset).
  void ReadTownPicture(std::vector<roadnet_test::PictureLink>& links, std::vector<vec2i>& ends,
                       std::map<std::pair<uint32, uint32>, std::vector<vec2i>>& shapes) {
    for (const auto& st : town->streets) {
      TLinkAllData d;
      uint32 size = 0;
      ASSERT_EQ(0, engine->GetMapReader()->ReadLinkDraw(nullptr, st.offset, &d, nullptr, size, kRLT_POINTS, st.tile));
      std::vector<vec2i> pts(d.arrPoints.begin(), d.arrPoints.end());
      links.push_back({pts, uint8(st.attributes & 3)});
      ends.push_back(pts.front());
      ends.push_back(pts.back());
      shapes[{st.tile, st.offset}] = pts;
    }
  }
  // The index of the street record (tile, offset), -1 when none.
  int32 StreetOf(uint32 tile, uint32 offset) const {
    for (size_t i = 0; i < town->streets.size(); ++i)
      if (town->streets[i].tile == tile && town->streets[i].offset == offset) return int32(i);
    return -1;
  }
  // The master records with a shape, and the middle of a record's first
  // piece (a waypoint position on it).
  std::vector<int32> Masters() const {
    std::vector<int32> masters;
    for (int32 i = 0; i < int32(town->streets.size()); ++i)
      if (town->streets[size_t(i)].master && town->streets[size_t(i)].points.size() >= 2) masters.push_back(i);
    return masters;
  }
  vec2i Midpoint(int32 i) const {
    const auto& p = town->streets[size_t(i)].points;
    return vec2i((p[0].first + p[1].first) / 2, (p[0].second + p[1].second) / 2);
  }
  // A whole run from the middle of one street to the middle of another.
  void Run(int32 from, int32 to) {
    CSSWaypoints* list = engine->GetWaypoints();
    list->DeleteAllWaypoints();
    for (int32 s : {from, to}) {
      CBaseWaypoint w;
      w.SetPosition(Midpoint(s));
      ASSERT_TRUE(list->InsertWaypoint(w, list->GetCount(), true));
    }
    ASSERT_TRUE(engine->StartRouteComputing(nullptr, false));
    while (engine->HasThread()) tq7PThread::Sleep(1);
  }
  // The town as the reader gives it back with the engine's route over it,
  // and the marks and labels given; the file written ("" when none).
  std::string DrawRoute(const std::string& name, const std::vector<roadnet_test::PictureMark>& marks,
                        std::vector<roadnet_test::PictureLabel>* labels = nullptr) {
    std::vector<roadnet_test::PictureLink> links;
    std::vector<vec2i> ends;
    std::map<std::pair<uint32, uint32>, std::vector<vec2i>> shapes;
    ReadTownPicture(links, ends, shapes);
    if (testing::Test::HasFatalFailure()) return "";
    roadnet_test::PicturePath route;
    route.colour = 0x0000FFFF;
    CPathLinkArray& arr = engine->GetPathLinkArray();
    for (int32 i = int32(arr.size()) - 1; i >= 0; --i) {
      std::vector<vec2i> pts = shapes[{uint32(arr[uint32(i)].m_nTileID), uint32(arr[uint32(i)].m_nLinkOffset)}];
      if (arr[uint32(i)].m_nLinkFlags & 0x0002) std::reverse(pts.begin(), pts.end());
      route.points.insert(route.points.end(), pts.begin(), pts.end());
    }
    return roadnet_test::DrawNetwork(links, ends, name, marks, {route}, nullptr, {}, labels);
  }
  // A waypoint halfway along street record i, as the reader describes it.
  TWayPoint HalfwayOn(int32 i, uint16 number) {
    const mapwriter::TownStreet& s = town->streets[size_t(i)];
    TLinkRoutingData r;
    EXPECT_TRUE(engine->GetMapReader()->ReadLinkRouteData(&r, IdOf(s.tile, s.offset), nullptr));
    TWayPoint w;
    w.m_nLinkId = int32(s.offset);
    w.m_nLinkTileId = int32(s.tile);
    w.m_nDistTotal = r.nLength;
    w.m_nDistFromStart = 0.5 * r.nLength;
    w.m_nDistToEnd = 0.5 * r.nLength;
    w.m_vLocalPos = r.ptFirstNode;
    w.m_vMatchPos = r.ptFirstNode;
    w.m_bRoutingPossible = 1;
    w.m_nWaypointNum = number;
    return w;
  }

  CRoutingEngine* engine = nullptr;
  TownPlan plan;
  std::vector<int32> lengths;
};

}  // namespace
}  // namespace routing_test
