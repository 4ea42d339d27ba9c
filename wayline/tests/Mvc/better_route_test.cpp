// The choice on a better route offered during a drive, on the engine started
// through the common UI with the written Andorra map: the navigation
// control simulates the route from Andorra la Vella to Canillo and is
// offered the calculation's other route as a better one; the navigation
// layout compares them, keeps the current route or takes the better one
// (the simulation starts again along it), at once or at the screen
// controller's next layout change with the bars hidden; the traffic tool bar
// answers through the layout and counts its time again after a touch on the
// map. The better route also comes from the engine itself: a closure served
// by the loopback traffic service on the simulated route makes the engine
// calculate one, which is compared on the drawn map, taken or kept.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "ApiImpl/product_root.h"
#include "Engine/ApiImpl/Routes.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/MapRes/RouteDrawingData.h"
#include "Platform/Periphery/RouteInstances.h"
#include "Engine/TQ7CommonUi/AugRealController.h"
#include "Engine/TQ7CommonUi/NavLayoutMgr.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiTouchHandler.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/mvc/grid/GridController.h"
#include "Engine/TQ7CommonUi/mvc/menu/MenuController.h"
#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/ApiImpl/Values/GeographicAreas.h"
#include "Engine/TQ7CommonUi/mvc/toolbars/Toolbars.h"
#include "support/common_ui_host.h"
#include "support/loopback_traffic.h"
#include "support/headless_map_screen.h"
#include "support/map_frames.h"
#include "support/toolbar_services_double.h"
#include "support/navigation_questions_recorder.h"
#include "support/ui_views.h"
#include "support/wwm_writer.h"
#include "gl_picture.h"
#include "graphics_fixture.h"
#include "testing/egl_headless.h"
#include "better_route_fixture.h"
#include "Engine/TQ7CommonUi/mvc/toolbars/CommonUiToolbars.h"

namespace {

using namespace better_route_test;
using tq7Api::ITQ7CommonUiNavigation;

// The grid's map entry brings the map the user moved away back to the
// position, once the grid has closed onto the map.
TEST_F(BetterRouteTest, TheGridsMapEntryBringsTheMovedMapBackOnceTheGridClosed) {
  mvc::RegisterMenuScreens();
  Calculate();
  ASSERT_FALSE(HasFatalFailure());
  control->StartNavigation();
  ASSERT_TRUE(TickFor([&] { return control->GetNavigationService()->IsNavigationActive(); }));
  CTQ7CommonUiTouchHandler* touch = R()->GetTouchHandler(R()->MapServices()->GetMainMapService());
  ASSERT_NE(nullptr, touch);
  touch->EnterMovedMode();
  ASSERT_TRUE(touch->IsMapMoved());
  ASSERT_EQ(1, mvc::ControllerLauncher::Instance().CreateController(mvc::GridController::kScreenId));
  wayline_test::RecordingListView* grid = factory.Last();
  ASSERT_NE(nullptr, grid);
  grid->Read();
  ASSERT_EQ(6u, grid->chapters[0].rows.size());
  grid->Tap(0, 4);
  EXPECT_TRUE(touch->IsMapMoved()) << "nothing before the close";
  factory.PlayRequestedCloses();
  timer.Tick(5);
  EXPECT_TRUE(grid->released);
  EXPECT_FALSE(touch->IsMapMoved()) << "back at the position";
}

// With "FullScreen" off the better route is taken at once: the running
// simulation stops without a question and a new one starts along the
// offer, which the start takes and then drops.
TEST_F(BetterRouteTest, TakingTheBetterRouteRestartsTheSimulationAlongItAtOnce) {
  Settings()->SetBool(kFullScreen, false);
  Simulate();
  ASSERT_FALSE(HasFatalFailure());
  Offer();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(layout->IsRouteComparisonShown());
  EXPECT_FALSE(layout->HasAcceptedBetterRoute());

  layout->TakeBetterRoute();
  EXPECT_TRUE(layout->HasAcceptedBetterRoute()) << "kept for the restarted simulation";
  EXPECT_EQ(ITQ7CommonUiNavigation::kDeferNone, control->GetDeferredRouteChoice());
  ASSERT_TRUE(TickFor([&] { return control->GetSimulationService()->IsSimulationActive() && Along(offer); }));
  EXPECT_TRUE(control->IsSimulating(true));
  EXPECT_FALSE(layout->IsBetterRouteAccepted()) << "the start dropped it";
  EXPECT_FALSE(control->HasBetterRoute());
  EXPECT_FALSE(layout->IsRouteComparisonShown());
  const auto drawn = Drawn();
  ASSERT_EQ(1u, drawn.size()) << "the taken route alone";
  EXPECT_EQ(offer.GetRouteId(), drawn[0].first);
  EXPECT_EQ(0xFFFF7200u, drawn[0].second);
  EXPECT_TRUE(layout->AreBarsShown()) << "\"FullScreen\" off leaves the bars";
}

// In guidance the better route is taken by stopping guidance without a
// question, the map-services controller's views held meanwhile, and by a
// navigation request that starts along the offer.
TEST_F(BetterRouteTest, InGuidanceTheStopAsksNothingAndGuidanceGoesOnAlongTheOffer) {
  Settings()->SetBool(kFullScreen, false);
  wayline_test::NavigationQuestionsRecorder questions;
  control->SetQuestions(&questions);
  struct Unset {
    CTQ7CommonUiNavigation* control;
    ~Unset() { control->SetQuestions(nullptr); }
  } unset{control};
  Calculate();
  ASSERT_FALSE(HasFatalFailure());
  control->StartNavigation();
  ASSERT_TRUE(TickFor([&] { return control->GetNavigationService()->IsNavigationActive(); }));
  ASSERT_TRUE(Along(first));
  control->GetNavigationServiceListener().BetterRouteFound(offer, 0, 0, 300);
  ASSERT_TRUE(layout->IsRouteComparisonShown());

  questions.asked.clear();
  layout->TakeBetterRoute();
  EXPECT_EQ(0, questions.Count("stop2")) << "stopped without a question";
  EXPECT_FALSE(CTQ7CommonUiAugRealController::GetInstance()->AreStatusUpdatesSuspended()) << "views free again";
  ASSERT_TRUE(TickFor([&] { return control->GetNavigationService()->IsNavigationActive() && Along(offer); }));
  EXPECT_TRUE(control->IsNavigating(true));
  EXPECT_FALSE(control->HasBetterRoute());
  EXPECT_FALSE(layout->IsBetterRouteAccepted());
  EXPECT_EQ(0, questions.Count("stop2"));
}

// The tool bars over the common UI: the route-overview bar over a
// calculated route starts guidance along it with its first button; in
// guidance the shortcuts under the navigation search bar offer the view
// mode and switch the map display setting.
TEST_F(BetterRouteTest, TheRouteOverviewBarStartsGuidanceAndTheShortcutsActOnTheCommonUi) {
  mvc::SetToolbarServices(&mvc::CommonUiToolbarServices::Instance());
  struct Unset {
    ~Unset() { mvc::SetToolbarServices(nullptr); }
  } unset;
  Settings()->SetBool(kFullScreen, false);
  Calculate();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(1, control->ShowRouteOverview());
  mvc::ToolbarsControllerImpl* toolbars = mvc::ToolbarsControllerImpl::getInstance();
  ASSERT_TRUE(toolbars->setTopToolbar(mvc::ToolbarsController::RouteOverview));
  mvc::RouteOverviewToolbarImpl* overview = mvc::RouteOverviewToolbarImpl::getInstance();
  ASSERT_NE(nullptr, overview);
  EXPECT_EQ(3, overview->getButtonsCount()) << "no simulation: the stop is offered";
  EXPECT_FALSE(control->IsNavigating(false));

  // A finger on the main map: the start ends its gesture first.
  INavMapServices* services = R()->MapServices();
  tq7Api::IMapService* main = services->GetMainMapService();
  CTQ7CommonUiTouchHandler* touch = R()->GetTouchHandler(main);
  ASSERT_NE(nullptr, touch);
  auto FingerDown = [&] {
    int32 ox = 0, oy = 0;
    services->GetViewportOrigin(main, ox, oy);
    R()->TouchEvent(tq7Api::INavInstructionsRenderer::kTouchDown, 0, ox + services->GetViewportWidth(main) / 2,
                    oy + services->GetViewportHeight(main) / 2);
    ASSERT_EQ(1, touch->GetPointerCount());
  };
  ASSERT_NO_FATAL_FAILURE(FingerDown());
  overview->didPushButton(0);
  EXPECT_EQ(0, touch->GetPointerCount()) << "the gesture ended";
  EXPECT_FALSE(control->IsPendingStart()) << "\"FullScreen\" off starts at once";
  EXPECT_NE(4, control->GetViewMode()) << "the overview withdrawn";
  ASSERT_TRUE(TickFor([&] { return control->GetNavigationService()->IsNavigationActive(); }));
  EXPECT_TRUE(Along(first));

  ASSERT_TRUE(toolbars->setTopToolbar(mvc::ToolbarsController::NavigationSearchbar));
  mvc::ShortcutsToolbarImpl* shortcuts = mvc::ShortcutsToolbarImpl::getInstance();
  ASSERT_NE(nullptr, shortcuts);
  CTQ7CommonUiAugRealController* views = CTQ7CommonUiAugRealController::GetInstance();
  ASSERT_EQ(views->IsARToggleAvailable(), shortcuts->getButtonsCount() == 4);
  EXPECT_TRUE(views->IsARToggleAvailable()) << "guidance runs";
  EXPECT_EQ(2, shortcuts->kindOf(2)) << "the view-mode button";
  const int32 mode = views->GetViewState().mode;
  // A finger on the main map: the view-mode button ends its gesture first.
  ASSERT_NO_FATAL_FAILURE(FingerDown());
  shortcuts->didPushButton(2);
  EXPECT_NE(mode, views->GetViewState().mode) << "the view mode moved on";
  EXPECT_EQ(0, touch->GetPointerCount()) << "the gesture ended";
  EXPECT_FALSE(touch->tapToProcess);

  Settings()->SetInt(49, 1);
  shortcuts->didPushButton(0);
  int display = -1;
  ASSERT_TRUE(Settings()->GetInt(49, display));
  EXPECT_EQ(0, display);
  shortcuts->didPushButton(0);
  ASSERT_TRUE(Settings()->GetInt(49, display));
  EXPECT_EQ(1, display);
}

// With "FullScreen" on the overview's start withdraws the overview and
// leaves guidance to the screen controller's next layout change; a second
// push meanwhile starts nothing more.
TEST_F(BetterRouteTest, WithFullScreenTheOverviewsStartWaitsForTheNextLayoutChange) {
  mvc::SetToolbarServices(&mvc::CommonUiToolbarServices::Instance());
  struct Unset {
    ~Unset() { mvc::SetToolbarServices(nullptr); }
  } unset;
  Calculate();
  ASSERT_FALSE(HasFatalFailure());
  bool fullScreen = false;
  ASSERT_TRUE(Settings()->GetBool(kFullScreen, fullScreen));
  ASSERT_TRUE(fullScreen) << "on by default";
  ASSERT_EQ(1, control->ShowRouteOverview());
  ASSERT_EQ(4, control->GetViewMode());
  mvc::ToolbarsControllerImpl* toolbars = mvc::ToolbarsControllerImpl::getInstance();
  ASSERT_TRUE(toolbars->setTopToolbar(mvc::ToolbarsController::RouteOverview));
  mvc::RouteOverviewToolbarImpl* overview = mvc::RouteOverviewToolbarImpl::getInstance();
  ASSERT_NE(nullptr, overview);

  overview->didPushButton(0);
  EXPECT_TRUE(control->IsPendingStart());
  EXPECT_EQ(0, control->GetViewMode()) << "the overview withdrawn";
  EXPECT_FALSE(control->GetRoutingProgressListener().overview);
  timer.Tick(2000);
  EXPECT_FALSE(control->IsNavigating(false)) << "nothing before the layout changes";
  overview->didPushButton(0);
  EXPECT_FALSE(control->IsNavigating(false));

  tq7Api::IMapService* main = R()->MapServices() ? R()->MapServices()->GetMainMapService() : nullptr;
  ASSERT_NE(nullptr, main);
  const int32 kind = R()->GetStyleKind(main);
  R()->SetDisplayStyleKind(kind == eDSKRouteInfo ? eDSKMap : eDSKRouteInfo, main);
  EXPECT_FALSE(control->IsPendingStart());
  ASSERT_TRUE(TickFor([&] { return control->GetNavigationService()->IsNavigationActive(); }));
  EXPECT_TRUE(Along(first));
}

// A simulation the user started from the overview becomes guidance along
// the simulated route when the overview's start is pushed.
TEST_F(BetterRouteTest, TheOverviewsStartTurnsASimulationIntoGuidanceAlongItsRoute) {
  mvc::SetToolbarServices(&mvc::CommonUiToolbarServices::Instance());
  struct Unset {
    ~Unset() { mvc::SetToolbarServices(nullptr); }
  } unset;
  Settings()->SetBool(kFullScreen, false);
  Simulate();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_FALSE(control->CheckRouteSwitch()) << "no guidance before the simulation";
  ASSERT_EQ(1, control->ShowRouteOverview());
  mvc::ToolbarsControllerImpl* toolbars = mvc::ToolbarsControllerImpl::getInstance();
  ASSERT_TRUE(toolbars->setTopToolbar(mvc::ToolbarsController::RouteOverview));
  mvc::RouteOverviewToolbarImpl* overview = mvc::RouteOverviewToolbarImpl::getInstance();
  ASSERT_NE(nullptr, overview);
  EXPECT_EQ(2, overview->getButtonsCount()) << "simulating: no stop button";

  overview->didPushButton(0);
  ASSERT_TRUE(TickFor([&] { return control->GetNavigationService()->IsNavigationActive(); }));
  EXPECT_FALSE(control->GetSimulationService()->IsSimulationActive());
  EXPECT_TRUE(Along(first));
}

// The traffic bar's answer when the user gives none, from the traffic
// information setting and the selected alternative: with information 1 the
// better route is taken only off the first route, with 0 only on it, and
// with 2 never.
TEST_F(BetterRouteTest, TheTrafficBarsDefaultAnswerFollowsTheInformationSettingAndTheAlternative) {
  Calculate();
  ASSERT_FALSE(HasFatalFailure());
  struct Case {
    int information;
    int32 alternative;
    int32 answer;
  };
  const Case cases[] = {{1, 0, 0}, {1, 1, 1}, {0, 0, 1}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}};
  mvc::ToolbarServices& services = mvc::CommonUiToolbarServices::Instance();
  for (const Case& c : cases) {
    Settings()->SetInt(kTrafficInformation, c.information);
    control->SelectRoute(c.alternative);
    int32 selected = -1;
    ASSERT_TRUE(control->FindCurrentRouteIndex(&selected));
    ASSERT_EQ(c.alternative, selected);
    EXPECT_EQ(c.answer, services.trafficDefaultAnswer()) << "information " << c.information << ", alternative "
                                                         << c.alternative;
  }
}

// With "FullScreen" on nothing restarts until the screen controller's
// layout changes next; the bars are hidden meanwhile.
TEST_F(BetterRouteTest, WithFullScreenTheBetterRouteWaitsForTheNextLayoutChange) {
  Simulate();
  ASSERT_FALSE(HasFatalFailure());
  Offer();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(layout->AreBarsShown());

  layout->TakeBetterRoute();
  EXPECT_FALSE(layout->AreBarsShown());
  EXPECT_EQ(ITQ7CommonUiNavigation::kDeferBetterRoute, control->GetDeferredRouteChoice());
  EXPECT_FALSE(layout->IsBetterRouteAccepted());
  timer.Tick(2000);
  EXPECT_TRUE(Along(first)) << "nothing restarted yet";
  EXPECT_TRUE(control->HasBetterRoute());

  tq7Api::IMapService* main = R()->MapServices() ? R()->MapServices()->GetMainMapService() : nullptr;
  ASSERT_NE(nullptr, main);
  const int32 kind = R()->GetStyleKind(main);
  R()->SetDisplayStyleKind(kind == eDSKStepByStep ? eDSKNavigation : eDSKStepByStep, main);
  EXPECT_EQ(ITQ7CommonUiNavigation::kDeferNone, control->GetDeferredRouteChoice());
  ASSERT_TRUE(TickFor([&] { return control->GetSimulationService()->IsSimulationActive() && Along(offer); }));
  EXPECT_FALSE(control->HasBetterRoute());
}

// The traffic tool bar keeps the current route through the layout: the
// offer leaves the map and the overview, the current route stays drawn as
// the guided one, and the offer is still held. Kept for good (a
// recalculated route) the offer goes and the delay is to be announced.
TEST_F(BetterRouteTest, TheTrafficBarKeepsTheCurrentRouteThroughTheLayout) {
  Settings()->SetBool(kFullScreen, false);
  Simulate();
  ASSERT_FALSE(HasFatalFailure());
  Offer();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(2u, Drawn().size());
  mvc::TrafficToolbarImpl* bar = ShowTrafficBar();
  ASSERT_NE(nullptr, bar);
  ASSERT_FALSE(factory.bars.empty());

  factory.bars.back()->delegate->didPushButton(0);
  EXPECT_FALSE(control->IsBetterRouteShown());
  auto drawn = Drawn();
  ASSERT_EQ(1u, drawn.size());
  EXPECT_EQ(first.GetRouteId(), drawn[0].first);
  EXPECT_EQ(0xFFFF7200u, drawn[0].second);
  EXPECT_TRUE(control->HasBetterRoute()) << "kept without releasing the offer";
  EXPECT_TRUE(Along(first));

  layout->SetAnnounceDelayFlag(false);
  layout->KeepCurrentRoute(true);
  EXPECT_FALSE(control->HasBetterRoute());
  EXPECT_FALSE(layout->IsBetterRouteAccepted());
  EXPECT_TRUE(layout->GetAnnounceDelayFlag());
  ASSERT_EQ(1u, Drawn().size());
  // (The way back to the current route resumes the simulation's display.)
  EXPECT_TRUE(TickFor([&] { return control->GetSimulationService()->IsSimulationActive() && Along(first); }));
}

// The traffic bar coming over the map has the map services' screen layout
// applied again: in the camera view the camera is restarted, and the main
// map keeps its place on the screen and its camera view.
TEST_F(BetterRouteTest, TheTrafficBarOverTheCameraViewLaysTheScreenOutAgain) {
  Settings()->SetBool(kFullScreen, false);
  Simulate();
  ASSERT_FALSE(HasFatalFailure());
  Offer();
  ASSERT_FALSE(HasFatalFailure());
  screen.renderingActive = true;
  CTQ7CommonUiAugRealController* ar = CTQ7CommonUiAugRealController::GetInstance();
  ar->ToggleARMode();
  ASSERT_EQ(1, ar->GetViewState().mode);
  ASSERT_TRUE(ar->IsAnyMapServiceInARMode());
  const int restarts = screen.cameraRestarts;

  ASSERT_NE(nullptr, ShowTrafficBar());
  EXPECT_EQ(restarts + 1, screen.cameraRestarts);
  ASSERT_EQ(1, ar->GetMapServiceCount());
  EXPECT_TRUE(ar->GetMapService()->IsAugmentedRealityMode());
  const tq7Api::TScreenRect r = ar->GetViewportRect(0);
  EXPECT_EQ(0, r.x);
  EXPECT_EQ(0, r.y);
  EXPECT_EQ(320, r.width);
  EXPECT_EQ(480, r.height);

  // Off the camera view a bar restarts nothing.
  mvc::TrafficToolbarImpl::answer(0);
  ar->ToggleARMode();
  ASSERT_FALSE(ar->IsAnyMapServiceInARMode());
  const int after = screen.cameraRestarts;
  mvc::TrafficToolbarImpl::show();
  ASSERT_NE(nullptr, mvc::TrafficToolbarImpl::getInstance());
  EXPECT_EQ(after, screen.cameraRestarts);
}

// A touch on the map during the comparison marks it; the tool bars refresh
// the traffic bar, which counts its 20 seconds again and clears the mark.
// Outside the overview the mark stays 0.
TEST_F(BetterRouteTest, ATouchDuringTheComparisonGivesTheTrafficBarItsTimeAgain) {
  Settings()->SetBool(kFullScreen, false);
  Simulate();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(0, layout->SetRouteComparison(1, true)) << "no comparison";
  EXPECT_EQ(0, layout->GetRouteComparison());
  Offer();
  ASSERT_FALSE(HasFatalFailure());
  mvc::TrafficToolbarImpl* bar = ShowTrafficBar();
  ASSERT_NE(nullptr, bar);
  for (int i = 0; i < 5; ++i) timer.Tick(1000);
  ASSERT_GE(bar->getTicks(), 4);
  ASSERT_LT(bar->getTicks(), 20);

  // The finger down on the middle of the main map.
  INavMapServices* services = R()->MapServices();
  tq7Api::IMapService* main = services ? services->GetMainMapService() : nullptr;
  ASSERT_NE(nullptr, main);
  int32 ox = 0, oy = 0;
  services->GetViewportOrigin(main, ox, oy);
  const int32 x = ox + services->GetViewportWidth(main) / 2, y = oy + services->GetViewportHeight(main) / 2;
  R()->TouchEvent(tq7Api::INavInstructionsRenderer::kTouchDown, 0, x, y);
  // (Lifted as a cancel: a finger up would end the simulation's start zoom,
  // which runs on while nothing draws the map.)
  R()->TouchEvent(tq7Api::INavInstructionsRenderer::kTouchCancel, 0, x, y);
  EXPECT_EQ(0, bar->getTicks()) << "counting again";
  EXPECT_EQ(0, layout->GetRouteComparison()) << "the bar took the mark";
  EXPECT_EQ(1, layout->SetRouteComparison(1, false)) << "no refresh asked";
  EXPECT_EQ(1, layout->GetRouteComparison());
  timer.Tick(1000);
  EXPECT_EQ(0, layout->GetRouteComparison()) << "the bar's next second took it";
  EXPECT_LE(bar->getTicks(), 1);

  control->ReturnToCurrentRoute();
  EXPECT_EQ(0, layout->SetRouteComparison(1, true));
  EXPECT_EQ(0, layout->GetRouteComparison());
}

// Routing takes traffic into account while "ShowTraffic" is on and
// "TrafficInformation" is not 2; the navigation control asks the layout
// when it starts.
TEST_F(BetterRouteTest, RoutingUsesTrafficOnlyWhileTrafficIsShownAndInformed) {
  struct Case {
    bool show;
    int32 information;
    bool traffic;
  } cases[] = {{true, 1, true}, {false, 1, false}, {true, 2, false}, {true, 0, true}};
  for (const Case& c : cases) {
    Settings()->SetBool(kShowTraffic, c.show);
    Settings()->SetInt(kTrafficInformation, c.information);
    EXPECT_EQ(c.traffic, layout->UseTrafficForRouting()) << c.show << " " << c.information;
  }
  Settings()->SetBool(kShowTraffic, false);
  Simulate();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_FALSE(control->GetUseTraffic()) << "the simulation's start asked the layout";
}

// The better route the engine calculates itself: traffic on, the route
// simulated, a closure on its middle served by the loopback traffic
// service. Its arrival makes the route's delay grow, which arms the search
// for a better route; the next pass over whole traffic data starts it, and
// the calculated route is offered to the navigation control, which compares
// it with the current one in the overview.
class TrafficBetterRouteTest : public BetterRouteTest {
 protected:
  static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_ALL); }
  static void TearDownTestSuite() { curl_global_cleanup(); }
  void SetUp() override {
    BetterRouteTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(traffic.Connect(Engine(), ticker));
    control->SetQuestions(&questions);
    // (The controller's store outlives a test: a muted voice speaks nothing.)
    Settings()->SetBool(1, false);
    Settings()->SetBool(kFullScreen, false);
    Settings()->SetBool(kShowTraffic, true);
  }
  void TearDown() override {
    mvc::SetToolbarServices(nullptr);
    if (control) control->SetQuestions(nullptr);
    wayline_test::LoopbackTraffic::Disconnect(Engine());
    BetterRouteTest::TearDown();
    traffic.server.reset();
  }
  // The engine's path links of a route.
  static CPathLinkArray Links(const tq7ApiImpl::CRouteImpl& route) {
    CRoutingEngine* e = route.GetNavService() ? route.GetNavService()->GetRouteInstanceData(route.GetRouteId())
                                              : nullptr;
    return e ? e->GetPathLinkArray() : CPathLinkArray();
  }
  bool UsesClosedLinks(const CPathLinkArray& path) {
    for (uint32 k = 0; k < path.size(); ++k)
      for (uint32 i : closed)
        if (path[k].m_nTileID == links[i].m_nTileID && path[k].m_nLinkOffset == links[i].m_nLinkOffset) return true;
    return false;
  }
  void OfferFromTraffic() {
    CTrafficManager* manager = wayline_test::LoopbackTraffic::On(map);
    ASSERT_NE(nullptr, manager);
    ASSERT_NO_FATAL_FAILURE(Simulate());
    ASSERT_TRUE(control->GetUseTraffic()) << "the route is calculated with traffic";
    links = Links(first);
    ASSERT_GT(links.size(), 12u);
    EXPECT_TRUE(layout->GetAnnounceDelayFlag()) << "asked from the start";
    ASSERT_NO_FATAL_FAILURE(traffic.ServeClosure(map, manager, links, 2, ticker, &closed));
    CNavigationService* service = first.GetNavService();
    TRouteInstance* record = service->GetRouteInstances()->Get(first.GetRouteId());
    ASSERT_NE(nullptr, record);
    // The closure's arrival: the delay ahead grew, the control spoke it (as
    // the layout asked) and the search is armed.
    ASSERT_TRUE(TickFor([&] { return record->trafficEvents.GetCount() > 0; }));
    ASSERT_TRUE(TickFor([&] { return !questions.spoken.empty(); }));
    EXPECT_FALSE(layout->GetAnnounceDelayFlag()) << "read and cleared";
    EXPECT_TRUE(record->notificationDue) << "the search is armed";
    EXPECT_FALSE(control->HasBetterRoute());
    // The pass the traffic manager's timer makes when a reply to its request
    // for routing data arrived whole (the request itself needs the engine's
    // online connection, which this host does not open).
    manager->ClearRoutingData();
    ASSERT_TRUE(service->CheckTrafficOnAllRoutes(manager, true));
    manager->ClearRoutingData();
    ASSERT_TRUE(TickFor([&] { return control->HasBetterRoute(); })) << "the calculated route is offered";
    ASSERT_TRUE(control->GetBetterRoute(&offer, nullptr));
    ASSERT_FALSE(offer.IsEqual(first));
    EXPECT_FALSE(UsesClosedLinks(Links(offer))) << "the better route keeps off the closure";
    EXPECT_TRUE(UsesClosedLinks(links));
  }
  // The comparison: the better route in the guidance colours, the current
  // one beside it as an alternative.
  void ExpectComparison() {
    EXPECT_TRUE(control->IsBetterRouteShown());
    EXPECT_TRUE(layout->IsRouteComparisonShown());
    tq7Api::IRoutesCollection* layer = control->RouteLayer();
    ASSERT_NE(nullptr, layer);
    ASSERT_EQ(2, layer->GetCount());
    for (int32 i = 0; i < 2; ++i) {
      const auto* r = dynamic_cast<const tq7ApiImpl::CRouteImpl*>(layer->GetRoute(i));
      ASSERT_NE(nullptr, r);
      EXPECT_EQ(0xFF808080u, layer->GetColor3(i));
      if (r->IsEqual(offer)) {
        EXPECT_EQ(0xFFFF7200u, layer->GetColor1(i));
        EXPECT_EQ(0xFFFFDB00u, layer->GetColor2(i));
      } else {
        EXPECT_TRUE(r->IsEqual(first));
        EXPECT_EQ(0xFF4B4B4Bu, layer->GetColor1(i));
        EXPECT_EQ(0xFFFFFFFFu, layer->GetColor2(i));
      }
    }
  }

  wayline_test::LoopbackTraffic traffic;
  wayline_test::LoopbackTraffic::TTicker ticker = [this](const std::function<bool()>& done) {
    return TickFor(done);
  };
  wayline_test::NavigationQuestionsRecorder questions;
  CPathLinkArray links;
  std::vector<uint32> closed;
};

// Taken through the traffic tool bar (the platform answers "take"): the
// simulation starts again along the calculated better route, whose links
// the guided route now has, and only it is drawn, in the guidance colours.
TEST_F(TrafficBetterRouteTest, TheCalculatedBetterRouteTakenOnTheTrafficBarIsSimulated) {
  ASSERT_NO_FATAL_FAILURE(OfferFromTraffic());
  ASSERT_NO_FATAL_FAILURE(ExpectComparison());
  // (The platform would take the better route.)
  std::string platform;
  wayline_test::RecordingToolbarServices services(platform);
  mvc::SetToolbarServices(&services);
  ASSERT_NE(nullptr, ShowTrafficBar());
  ASSERT_FALSE(factory.bars.empty());

  factory.bars.back()->delegate->didPushButton(0);
  EXPECT_EQ(std::string::npos, platform.find("take better route;")) << "the layout answered";
  EXPECT_EQ(std::string::npos, platform.find("keep current route;")) << "the layout answered";
  ASSERT_TRUE(TickFor([&] { return control->GetSimulationService()->IsSimulationActive() && Along(offer); }));
  tq7ApiImpl::CRouteImpl current;
  ASSERT_EQ(1, control->GetCurrentRoute(&current));
  EXPECT_EQ(offer.GetLength(), current.GetLength());
  const CPathLinkArray guided = Links(current), better = Links(offer);
  ASSERT_EQ(better.size(), guided.size());
  for (uint32 i = 0; i < guided.size(); ++i) {
    EXPECT_EQ(better[i].m_nTileID, guided[i].m_nTileID) << i;
    EXPECT_EQ(better[i].m_nLinkOffset, guided[i].m_nLinkOffset) << i;
  }
  EXPECT_FALSE(UsesClosedLinks(guided));
  EXPECT_FALSE(control->HasBetterRoute()) << "the start dropped it";
  EXPECT_FALSE(layout->IsBetterRouteAccepted());
  const auto drawn = Drawn();
  ASSERT_EQ(1u, drawn.size());
  EXPECT_EQ(offer.GetRouteId(), drawn[0].first);
  EXPECT_EQ(0xFFFF7200u, drawn[0].second);
}

// Kept through the traffic tool bar (its own default): the current route
// stays guided and drawn, the better route leaves the map. The route's
// next update ends the offer and asks for the delay to be announced; the
// next traffic change speaks it and clears the ask.
TEST_F(TrafficBetterRouteTest, TheCalculatedBetterRouteKeptOnTheTrafficBarAnnouncesTheDelayLater) {
  ASSERT_NO_FATAL_FAILURE(OfferFromTraffic());
  ASSERT_NO_FATAL_FAILURE(ExpectComparison());
  ASSERT_NE(nullptr, ShowTrafficBar());
  ASSERT_FALSE(factory.bars.empty());

  factory.bars.back()->delegate->didPushButton(0);
  EXPECT_FALSE(control->IsBetterRouteShown());
  EXPECT_FALSE(layout->IsRouteComparisonShown());
  auto drawn = Drawn();
  ASSERT_EQ(1u, drawn.size());
  EXPECT_EQ(first.GetRouteId(), drawn[0].first);
  EXPECT_EQ(0xFFFF7200u, drawn[0].second);
  EXPECT_TRUE(TickFor([&] { return control->GetSimulationService()->IsSimulationActive() && Along(first); }));
  EXPECT_FALSE(layout->GetAnnounceDelayFlag());

  control->GetSimulationServiceListener().RouteUpdated();
  EXPECT_FALSE(control->HasBetterRoute());
  EXPECT_TRUE(layout->GetAnnounceDelayFlag());
  const size_t spoken = questions.spoken.size();
  tq7Api::IRouteListener* heard = first.GetNavService()->GetRouteListener(first.GetRouteId());
  ASSERT_NE(nullptr, heard);
  EXPECT_TRUE(heard->RouteTrafficEventsUpdated(0));
  EXPECT_EQ(spoken + 1, questions.spoken.size()) << "the delay announced again";
  EXPECT_FALSE(layout->GetAnnounceDelayFlag());
  EXPECT_TRUE(Along(first));
}

// The comparison on the main map drawn by the product's GL renderer, both
// routes seen from above: the better route's line in the guidance blue
// where it goes its own way, the current route's in the alternative dark
// grey along the closed stretch it alone takes (where they share a road the
// guided route is drawn on top).
class TrafficBetterRouteFrameTest : public TrafficBetterRouteTest {
 protected:
  TrafficBetterRouteFrameTest() { drawsFrames = true; }
  // The route line pixels within r of the map point p (1e-5 degrees).
  int Near(CMapService* service, const std::vector<uint8_t>& px, const vec2i& p, int r,
           bool (*colour)(uint32)) {
    vec2i at;
    if (service->WorldToScreen(at, tq7ApiImpl::TCoordinates(p.y / 100000.0, p.x / 100000.0, 0)) != 0) return -1;
    const int w = gl.width(), h = gl.height();
    int n = 0;
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx)
        if (at.x + dx >= 0 && at.x + dx < w && at.y + dy >= 0 && at.y + dy < h)
          n += colour(testing_graphics::PixelAt(px, w, h, at.x + dx, at.y + dy));
    return n;
  }
  static bool Blue(uint32 c) {
    const int r = int(c & 0xFF), g = int((c >> 8) & 0xFF), b = int((c >> 16) & 0xFF);
    return r < 40 && g > 90 && g < 140 && b > 220;
  }
  static bool DarkGrey(uint32 c) { return testing_graphics::IsGrey(c, 0x4B, 10); }
};

TEST_F(TrafficBetterRouteFrameTest, TheComparisonShowsBothRoutesOnTheMap) {
  ASSERT_NO_FATAL_FAILURE(OfferFromTraffic());
  ASSERT_NO_FATAL_FAILURE(ExpectComparison());
  CMapService* service = dynamic_cast<CMapService*>(R()->MapServices()->GetMainMapService());
  ASSERT_NE(nullptr, service);
  const CPathLinkArray better = Links(offer);
  ASSERT_FALSE(better.empty());
  // Where the routes part: the better route's links the current one does
  // not take, and the closure.
  std::set<std::pair<int32, int32>> own;
  for (uint32 i = 0; i < links.size(); ++i) own.insert({links[i].m_nTileID, links[i].m_nLinkOffset});
  double south = 90, north = -90, west = 180, east = -180;
  auto extend = [&](const vec2i& p) {
    south = std::min(south, p.y / 100000.0), north = std::max(north, p.y / 100000.0);
    west = std::min(west, p.x / 100000.0), east = std::max(east, p.x / 100000.0);
  };
  for (uint32 i : closed) extend(links[i].m_ptLinkFirstPoint);
  for (uint32 i = 0; i < better.size(); ++i)
    if (!own.count({better[i].m_nTileID, better[i].m_nLinkOffset})) extend(better[i].m_ptLinkFirstPoint);
  // That stretch from above, north up, within the screen.
  const double heading = 0, tilt = 90;
  service->SetCenterEx(tq7ApiImpl::TCoordinates((north + south) / 2, (west + east) / 2, 0), &heading, &tilt, 76,
                       vec2i(160, 240), 0, nullptr);
  ASSERT_TRUE(gl.makeCurrent());
  wayline_test::DrawUntilTilesRead(service);
  const std::vector<uint8_t> px = gl.readPixels();
  testing_graphics::DumpFramebuffer(gl, "better_route_comparison.png");
  vec2i nw, se;
  ASSERT_EQ(0, service->WorldToScreen(nw, tq7ApiImpl::TCoordinates(north, west, 0)));
  ASSERT_EQ(0, service->WorldToScreen(se, tq7ApiImpl::TCoordinates(south, east, 0)));
  ASSERT_TRUE(nw.x > 0 && nw.y > 0 && se.x < 320 && se.y < 480 && se.x - nw.x > 100)
      << nw.x << "," << nw.y << " " << se.x << "," << se.y;

  // The better route's own way is blue.
  int blueOwn = 0, apart = 0;
  for (uint32 i = 0; i < better.size(); ++i)
    if (!own.count({better[i].m_nTileID, better[i].m_nLinkOffset})) {
      ++apart;
      blueOwn += Near(service, px, better[i].m_ptLinkFirstPoint, 2, &Blue) > 0;
    }
  ASSERT_GT(apart, 4) << "the routes part";
  EXPECT_GT(blueOwn * 2, apart) << "the better route is drawn blue along its own way";
  int grey = 0;
  for (uint32 i : closed) grey += Near(service, px, links[i].m_ptLinkFirstPoint, 3, &DarkGrey) > 0;
  EXPECT_EQ(int(closed.size()), grey) << "the current route is drawn dark grey over the closure";
  // Lines, not a flood: little of the frame is blue.
  int blue = 0;
  for (int y = 0; y < gl.height(); ++y)
    for (int x = 0; x < gl.width(); ++x) blue += Blue(testing_graphics::PixelAt(px, gl.width(), gl.height(), x, y));
  EXPECT_GT(blue, 50);
  EXPECT_LT(blue, gl.width() * gl.height() / 20);
}

}  // namespace
