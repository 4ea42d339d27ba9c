// Waypoint labels of the shown routes: start, via and destination icons,
// the order they are placed in, the name sides the route's box admits, one
// label for a waypoint two routes share, and names refreshed in place.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../Platform/platform_fixture.h"
#include "Engine/Managers/LabelMgr.h"
#include "Engine/Managers/SceneLabelKinds.h"
#include "support/recording_renderer.h"
#include "support/label_scene.h"
#include "support/plain_source.h"
#include "support/route_fakes.h"
#include "support/shown_routes_label_source.h"

namespace {

using namespace route_fakes;
using testing_platform::PlatformTest;

using RouteSource = wayline_test::ShownRoutesLabelSource;

IRouteSource::TWaypoint Wp(int32 x, int32 y, const char16_t* name, int32 icon = 0, int32 number = -1) {
  IRouteSource::TWaypoint w;
  w.position = w.matchedPosition = vec2i(x, y);
  w.matched = true;
  w.displayName = name;
  w.icon = icon;
  w.number = number;
  return w;
}

// A route of 4 links east from (kOx, kOy + 50), its box reaching south to
// kOy - 350: quarters of 100 units across and down.
struct Route {
  FakeRoute route;
  FakeMap map;
  FakeView view;
  std::unique_ptr<CRouteDrawingData> data;
  int service = 0;
  explicit Route(const std::vector<IRouteSource::TWaypoint>& waypoints, IRouteWaypointLabels* relay) {
    StraightRoute(route, map, 4, 100);
    route.links[0].m_rcLinkBounds.bottom = Local(vec2i(0, kOy - 350)).y;
    route.waypoints = waypoints;
    data.reset(new CRouteDrawingData(&route, &map));
    data->Create();
    data->SetCurrentState(&service);
    data->UpdateWaypoints(0, relay);
    data->Culling(&view);
  }
};

class WaypointLabelTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    mgr.reset(new CLabelMgr(&pRenderer));
    relay.reset(new CRouteWaypointLabels(mgr.get()));
  }
  void TearDown() override {
    mgr->RemoveWaypointLabels(nullptr, nullptr);
    mgr.reset();
    routes.clear();
    PlatformTest::TearDown();
  }
  CRouteDrawingData* Add(const std::vector<IRouteSource::TWaypoint>& w, int32 kind = 0) {
    routes.emplace_back(new Route(w, relay.get()));
    CRouteDrawingData* d = routes.back()->data.get();
    source.shown.push_back(d);
    source.kinds[d] = kind;
    return d;
  }
  std::vector<const TWaypointLabel*> Labels() {
    std::vector<const TWaypointLabel*> out;
    for (TLabelItemBase* l : mgr->GetLabels())
      if (const TWaypointLabel* w = dynamic_cast<const TWaypointLabel*>(l)) out.push_back(w);
    return out;
  }

  RouteSource source;
  std::unique_ptr<CRouteWaypointLabels> relay;
  wayline_test::LabelScene scene{nullptr, &source};
  CRecordingRenderer renderer{&scene};
  IEngineRenderer* pRenderer = &renderer;
  std::unique_ptr<CLabelMgr> mgr;
  std::vector<std::unique_ptr<Route>> routes;
};

TEST_F(WaypointLabelTest, StartAndDestinationOfARoute) {
  CRouteDrawingData* r = Add({Wp(kOx, kOy + 50, u"Home"), Wp(kOx + 400, kOy - 340, u"Work")});
  ASSERT_TRUE(r->IsWaypointVisible(0));
  mgr->CollectWaypointLabels();
  std::vector<const TWaypointLabel*> l = Labels();
  ASSERT_EQ(2u, l.size());
  EXPECT_EQ(6036, l[0]->m_nIconId);
  EXPECT_EQ(6034, l[1]->m_nIconId);
  EXPECT_EQ(2, l[0]->m_nOrder);
  EXPECT_EQ(3, l[1]->m_nOrder);
  EXPECT_EQ(1, l[0]->m_nNumber);
  EXPECT_EQ(2, l[1]->m_nNumber);
  EXPECT_EQ(u"1. Home", std::u16string(l[0]->m_pText));
  EXPECT_EQ(kOx * 32, l[0]->m_WorldPos.x);
  // west and north quarter: 2 | 16; east and south: 1 | 8
  EXPECT_EQ(2 | 16, l[0]->m_nHint);
  EXPECT_EQ(1 | 8, l[1]->m_nHint);
  EXPECT_TRUE(r->IsRetainedFromPrevFrame(0));
  // the destination is placed first
  mgr->SortLabels();
  EXPECT_EQ(6034, Labels()[0]->m_nIconId);
  // retained waypoints are not labelled again
  mgr->CollectWaypointLabels();
  EXPECT_EQ(2u, Labels().size());
}

TEST_F(WaypointLabelTest, IconsByRouteKindAndNavigation) {
  const std::vector<IRouteSource::TWaypoint> three = {Wp(kOx, kOy, u"A", 7001), Wp(kOx + 200, kOy - 150, u"B", 7002),
                                                      Wp(kOx + 400, kOy, u"C", 7003)};
  CRouteDrawingData* navigated = Add(three);
  source.navigated = navigated;
  mgr->CollectWaypointLabels();
  std::vector<const TWaypointLabel*> l = Labels();
  ASSERT_EQ(3u, l.size());
  EXPECT_EQ(6035, l[0]->m_nIconId);  // the navigated route starts with a via icon
  EXPECT_EQ(6035, l[1]->m_nIconId);
  EXPECT_EQ(6034, l[2]->m_nIconId);
  EXPECT_EQ(7 | 24, l[1]->m_nHint);  // in the middle: nothing forbidden
  // a route of kind 1 shows the waypoints' own icons; kind 3 none at all
  mgr->RemoveWaypointLabels(nullptr, nullptr);
  source.shown.clear();
  source.navigated = nullptr;
  Add({Wp(kOx, kOy + 10, u"A", 7001), Wp(kOx + 50, kOy + 10, u"B", 0)}, 1);
  Add({Wp(kOx, kOy + 20, u"A"), Wp(kOx + 50, kOy + 20, u"B")}, 3);
  mgr->CollectWaypointLabels();
  l = Labels();
  ASSERT_EQ(2u, l.size());
  EXPECT_EQ(7001, l[0]->m_nIconId);
  EXPECT_EQ(6034, l[1]->m_nIconId);  // no icon of its own
}

TEST_F(WaypointLabelTest, ASharedDestinationIsLabelledOnce) {
  Add({Wp(kOx, kOy, u"A"), Wp(kOx + 400, kOy, u"Goal")});
  Add({Wp(kOx + 100, kOy - 100, u"B"), Wp(kOx + 400, kOy, u"Goal")});
  mgr->CollectWaypointLabels();
  std::vector<const TWaypointLabel*> l = Labels();
  ASSERT_EQ(3u, l.size());
  int destinations = 0;
  for (const TWaypointLabel* w : l) destinations += w->m_nIconId == 6034 ? 1 : 0;
  EXPECT_EQ(1, destinations);
}

TEST_F(WaypointLabelTest, RemovedAndRenamedWaypoints) {
  CRouteDrawingData* r = Add({Wp(kOx, kOy, u"Home"), Wp(kOx + 400, kOy, u"Work;Gate 2")});
  mgr->CollectWaypointLabels();
  TWaypointLabel* work = const_cast<TWaypointLabel*>(Labels()[1]);
  work->m_nTextState = 4;  // placed right of its icon last frame
  // new names: the labels keep their places and show the short names
  routes[0]->route.waypoints[1].displayName = u"Office;Gate 3";
  routes[0]->route.waypoints[1].texts[0] = u"Office";  // what tells the route of a change
  ASSERT_TRUE(r->UpdateWaypoints(CRouteDrawingData::eWD_Texts, relay.get()));
  ASSERT_EQ(2u, Labels().size());
  EXPECT_EQ(work, Labels()[1]);
  EXPECT_EQ(4, work->m_nTextState);
  EXPECT_EQ(u"2. Office", std::u16string(work->m_pText));
  // removed with the route's waypoints: marks cleared, labelled again later
  mgr->RemoveWaypointLabels(r, nullptr);
  EXPECT_TRUE(Labels().empty());
  EXPECT_FALSE(r->IsRetainedFromPrevFrame(0));
  mgr->CollectWaypointLabels();
  EXPECT_EQ(2u, Labels().size());
}

// A route the scene stopped showing and freed (a new route replaced it):
// the next frame drops its labels without reading it, and keeps the new
// route's.
TEST_F(WaypointLabelTest, AFreedRoutesLabelsGoWithoutReadingIt) {
  Add({Wp(kOx, kOy, u"Home"), Wp(kOx + 400, kOy, u"Work")});
  mgr->CollectWaypointLabels();
  ASSERT_EQ(2u, Labels().size());
  source.shown.clear();
  routes.clear();
  CRouteDrawingData* next = Add({Wp(kOx, kOy, u"Home"), Wp(kOx + 300, kOy, u"Shop")});
  mgr->UpdateKeptLabels();
  EXPECT_TRUE(Labels().empty());
  mgr->CollectWaypointLabels();
  std::vector<const TWaypointLabel*> l = Labels();
  ASSERT_EQ(2u, l.size());
  EXPECT_EQ(next, l[0]->m_pRouteData);
  EXPECT_EQ(u"2. Shop", std::u16string(l[1]->m_pText));
  mgr->UpdateKeptLabels();
  EXPECT_EQ(2u, Labels().size());
}

}  // namespace
