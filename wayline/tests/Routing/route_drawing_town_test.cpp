// A route computed on the writer's town and prepared for drawing: the route
// links come from the map's own road records through the shared reader.
#include "Engine/MapRes/RouteDrawingSources.h"
#include "QTMap/qtmap_fixture.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "support/route_fakes.h"

#include <algorithm>

namespace {

class RouteDrawingTownTest : public TownTest {
 protected:
  void TearDown() override {
    data.reset();
    if (engine) CRoutingEngine::Destroy(engine);
    engine = nullptr;
    TownTest::TearDown();
  }
  CRoutingEngine* engine = nullptr;
  std::unique_ptr<CRouteDrawingData> data;
};

TEST_F(RouteDrawingTownTest, AComputedRouteBecomesConnectedRouteLinks) {
  Write();
  CQTMapMgr* map = Open();
  ASSERT_NE(nullptr, map);
  engine = CRoutingEngine::Create();
  ASSERT_TRUE(engine->Init(map, nullptr, map->GetMapId(), nullptr, nullptr));
  engine->SetRouteType(1, 0);
  engine->GetWorkBuffer()->InitBuffer(CAlgorithmsBuffer::EBUF_MAIN, 2000000, false);
  // Waypoints halfway along street records, described as the reader
  // gives them.
  auto halfway = [&](size_t i, uint16 number) {
    const mapwriter::TownStreet& s = town->streets[i];
    TLinkRoutingData r;
    EXPECT_TRUE(engine->GetMapReader()->ReadLinkRouteData(&r, int64((uint64(s.tile) << 32) | s.offset), nullptr));
    TWayPoint w;
    w.m_nLinkId = int32(s.offset);
    w.m_nLinkTileId = int32(s.tile);
    w.m_nDistTotal = r.nLength;
    w.m_nDistFromStart = w.m_nDistToEnd = 0.5 * r.nLength;
    w.m_vLocalPos = w.m_vMatchPos = r.ptFirstNode;
    w.m_bRoutingPossible = 1;
    w.m_nWaypointNum = number;
    return w;
  };
  const size_t count = town->streets.size();
  ASSERT_GE(count, 4u);
  int32 routes = 0;
  for (size_t pair = 0; pair < count * count && routes < 3; ++pair) {
    // Pairs far apart in record order first.
    const size_t a = pair % count, b = (a + count / 2 + pair / count) % count;
    if (a == b) continue;
    TWayPoint w1 = halfway(a, 0), w2 = halfway(b, 1);
    engine->GetPathLinkArray().clear();
    if (!engine->DoSearchPath_Original(0, engine->GetPathLinkArray(), &w1, &w2)) continue;
    CPathLinkArray& links = engine->GetPathLinkArray();
    if (links.size() < 3) continue;
    ++routes;
    SCOPED_TRACE(testing::Message() << "route from street " << a << " to " << b << ", " << links.size() << " links");
    CRouteEngineSource source(engine);
    CRoadNetworkRouteMap roads(engine->GetMapReader(), map);
    data.reset(new CRouteDrawingData(&source, &roads));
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

}  // namespace
