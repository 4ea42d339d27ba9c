// The deferred traffic check of a route instance: run at once unless
// guidance runs on that route with its position not yet matched to one of
// the route's path links, then put off by 500 ms again and again.
#include <gtest/gtest.h>

#include "Engine/MapOverlay/Traffic/TrafficManager.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/StringRes/TrafficCheck.h"
#include "engine_fixture.h"

namespace engine_test {
// A route of three path links (traffic_check_route.cpp).
CRoutingEngine* MakeThreeLinkRoute();
void DeleteRoute(CRoutingEngine* route);

namespace {

class TrafficCheckTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_TRUE(MakeEngine());
    AttachView(5);
    map = scene().GetMultiMapMgr().GetMap(5);
    ASSERT_NE(nullptr, map);
    // The map's own traffic manager.
    ASSERT_TRUE(map->CreateTraffic());
    traffic = map->GetTrafficManager();
    service = scene().GetNavigationService();
    ASSERT_NE(nullptr, service);
    route = MakeThreeLinkRoute();
    ASSERT_EQ(3u, PathLinkCount(route));
    ASSERT_TRUE(wayline_test::AdoptEngine(*service, 3, 5, route));
    ASSERT_TRUE(InitNavigation());
  }
  void TearDown() override {
    if (map) map->DestroyTraffic();
    if (service) wayline_test::DisownEngine(*service, 3);
    EngineTest::TearDown();
    DeleteRoute(route);
  }
  // A link speed in the routing data, which a check clears.
  void SeedRoutingData() { traffic->GetLinkTrafficMap().insert(TTrafficLinkKey{7, 9}, TTrafficLinkValue{1, 40}); }
  bool RoutingDataCleared() { return traffic->GetLinkTrafficMap().empty(); }
  void Guidance(bool active, uint32 routeIndex, int32 pathLink) {
    CNavigationSys& nav = scene().GetNavigationSys();
    nav.SetRoutingObj(nullptr, routeIndex, nullptr, 0xFFFFFFFFu);
    nav.GetGpsAndNav()->GetEngine()->SetNavigationActive(active);
    MatchedPathLink(pathLink);
  }
  void MatchedPathLink(int32 pathLink) {
    scene().GetNavigationSys().GetGpsAndNav()->GetEngine()->GetProgress().match.nPathLinkID = pathLink;
  }

  CRoutingEngine* route = nullptr;
  CTrafficManager* traffic = nullptr;
  CQTMapMgr* map = nullptr;
  CNavigationService* service = nullptr;
};

TEST_F(TrafficCheckTest, RunsAtOnceUnlessGuidanceOnThisRouteIsNotYetMatched) {
  const struct {
    bool active;
    uint32 routeIndex;
    int32 pathLink;
    bool runs;
  } cases[] = {
      {false, 3, -1, true},  // no guidance
      {true, 4, -1, true},   // guidance on another route instance
      {true, 3, 2, true},    // guidance here, on a path link of the route
      {true, 3, -1, false},  // guidance here, not matched yet
      {true, 3, 3, false},   // guidance here, the index equal to the link count
  };
  for (const auto& c : cases) {
    Guidance(c.active, c.routeIndex, c.pathLink);
    SeedRoutingData();
    CheckTrafficWhenRouteReady(3, false);
    // The routing data is cleared around the check.
    EXPECT_EQ(c.runs, RoutingDataCleared()) << c.active << " " << c.routeIndex << " " << c.pathLink;
    traffic->ClearRoutingData();
    Ticks(120, 5);  // a put-off check comes due (and is put off again while it must wait)
  }
}

TEST_F(TrafficCheckTest, PutOffEvery500MsUntilThePositionIsOnTheRoute) {
  Guidance(true, 3, -1);
  SeedRoutingData();
  CheckTrafficWhenRouteReady(3, false);
  for (int round = 0; round < 4; ++round) {
    Ticks(99, 5);  // 495 ms: not yet
    EXPECT_FALSE(RoutingDataCleared());
    Ticks(2, 5);  // 505 ms: put off again
    EXPECT_FALSE(RoutingDataCleared());
  }
  MatchedPathLink(1);
  Ticks(101, 5);
  EXPECT_TRUE(RoutingDataCleared());
  SeedRoutingData();
  Ticks(300, 5);  // nothing posted any more
  EXPECT_FALSE(RoutingDataCleared());
}

TEST_F(TrafficCheckTest, NothingWithoutRouteMapOrTrafficManager) {
  Guidance(false, 3, 0);
  SeedRoutingData();
  CheckTrafficWhenRouteReady(9, false);  // unknown route instance
  service->GetRouteInstances()->Get(3)->mapId = 8;    // a map that is not open
  CheckTrafficWhenRouteReady(3, false);
  service->GetRouteInstances()->Get(3)->mapId = 5;
  Ticks(300, 5);
  EXPECT_FALSE(RoutingDataCleared());
  // The map's traffic switched off: the map has no traffic manager.
  map->DestroyTraffic();
  traffic = nullptr;
  ASSERT_EQ(nullptr, map->GetTrafficManager());
  CheckTrafficWhenRouteReady(3, false);
  Ticks(300, 5);
  // With all three the check runs.
  ASSERT_TRUE(map->CreateTraffic());
  traffic = map->GetTrafficManager();
  ASSERT_NE(nullptr, traffic);
  SeedRoutingData();
  CheckTrafficWhenRouteReady(3, true);
  EXPECT_TRUE(RoutingDataCleared());
}

}  // namespace
}  // namespace engine_test
