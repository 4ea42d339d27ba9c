// The car kit and a better route offered during guidance, on the engine
// started through the common UI with the written Andorra map and the host's
// map screen: guidance from Andorra la Vella to Canillo is offered the
// calculation's other route, which the route overview compares with the
// current one. The phone put into its holder then applies the choice the
// traffic tool bar shows: keep the current route, or take the better one.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ApiImpl/product_root.h"
#include "Engine/ApiImpl/Routes.h"
#include "Engine/Graphics/NavInstructions/CarKitHost.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/TQ7CommonUi/AugRealController.h"
#include "Engine/TQ7CommonUi/CUIQuenzelListener.h"
#include "Engine/TQ7CommonUi/NavLayoutMgr.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/mvc/ApplicationController.h"
#include "Engine/TQ7CommonUi/mvc/toolbars/Toolbars.h"
#include "support/common_ui_host.h"
#include "support/headless_map_screen.h"
#include "support/navigation_questions_recorder.h"
#include "support/ui_views.h"
#include "support/wwm_writer.h"
#include "testing/egl_headless.h"

namespace {

using tq7Api::CTQ7CommonUiNavigation;
using tq7ApiImpl::TStringImpl;
using L = CUIQuenzelListener;

// The platform's tool bars: each bar's delegate as the Java side holds it.
struct Bar : mvc::ToolBarView {
  void release() override { released = true; }
  void close() override {}
  void setDelegate(mvc::ToolBarViewDelegate* d) override { delegate = d; }
  void didUpdateButton(int32) override {}
  void didUpdateAllButtons() override {}
  mvc::ToolBarViewDelegate* delegate = nullptr;
  bool released = false;
};

struct Bars : wayline_test::RecordingViewFactory {
  mvc::ToolBarView* createToolBarView(mvc::ToolBarViewData*) override {
    bars.emplace_back(new Bar());
    return bars.back().get();
  }
  std::vector<std::unique_ptr<Bar>> bars;
};

// The platform's answer for the traffic tool bar: take the better route.
struct TakingToolbarServices : mvc::ToolbarServices {
  tq7Api::ITQ7CommonUiSettings* uiSettings() override { return nullptr; }
  void showSearchBar(bool) override {}
  void hideSearchBar() override {}
  bool searchBarHardwareButton(int32) override { return false; }
  void toolbarShown() override {}
  void toolbarGone() override {}
  bool isViewModeAvailable() override { return false; }
  int32 getViewModeIcon() override { return 0; }
  void cycleViewMode() override {}
  void takeBetterRoute() override {}
  void keepCurrentRoute() override {}
  void hideTrafficProposal() override {}
  int32 trafficDefaultAnswer() override { return 1; }
  bool isSimulationActive() override { return false; }
  void startGuidance() override {}
  void stopRoute() override {}
  void navigationBack() override {}
  void openScreen(int32) override {}
};

class CarKitBetterRouteTest : public wayline_test::CommonUiHost {
 protected:
  enum { kFullScreen = 39, kTrafficInformation = 61 };
  void SetUp() override {
    CommonUiHost::SetUp();
    if (HasFatalFailure()) return;
    const wwm_test::Bytes world = wwm_test::AndorraWorld(uint8_t(osmmap::Options().country));
    for (const std::string& base : {phone, card}) wayline_test::WriteFile(base + "Data/Res/WWM.mmd", world);
    ASSERT_NE(nullptr, C());
    ASSERT_EQ(0, StartCommonUi());
    ASSERT_TRUE(C()->InitializeStores());
    if (!C()->GetNavLayout()) C()->Initialize();
    ASSERT_NE(nullptr, apiimpl_test::WriteAndorraMap(*Manager(), true));
    control = dynamic_cast<CTQ7CommonUiNavigation*>(C()->GetNavigation());
    ASSERT_NE(nullptr, control);
    layout = dynamic_cast<tq7CommonUi::CTQ7NavLayoutMgr*>(C()->GetNavLayout());
    ASSERT_NE(nullptr, layout);
    control->SetQuestions(&questions);
    Settings()->SetInt(54, 0);
    Settings()->SetBool(28, true);
    Settings()->SetBool(1, false);
    Settings()->SetBool(kFullScreen, false);
    Settings()->SetInt(kTrafficInformation, 1);
    mvc::SetViewFactory(&views);
    // The host's screen gives the map-services controller its main map,
    // which shows the routes.
    ASSERT_TRUE(gl.ok()) << gl.error();
    CTQ7CommonUiAugRealController::GetInstance()->SetScreen(&screen);
    timer.Tick(5);
    CMapService* shown = dynamic_cast<CMapService*>(CTQ7CommonUiAugRealController::GetInstance()->GetMapService());
    ASSERT_NE(nullptr, shown);
    ASSERT_TRUE(Settings()->AttachMapService(shown));
    shown->SetAsCurrent(0);
    ApplicationController::createInstance();
    C()->StartCarKitListener();
    listener = L::Get();
    ASSERT_NE(nullptr, listener);
  }
  void TearDown() override {
    if (C()) C()->StopCarKitListener();
    mvc::SetToolbarServices(nullptr);
    for (auto& b : views.bars)
      if (!b->released && b->delegate) b->delegate->notifyCloseView();
    mvc::ToolbarsControllerImpl::destroyInstance();
    timer.Tick(5);
    ApplicationController::destroyInstance();
    mvc::SetViewFactory(nullptr);
    if (control) {
      control->SetQuestions(nullptr);
      control->ResetQuietly();
    }
    first.Assign(tq7ApiImpl::CRouteImpl());
    offer.Assign(tq7ApiImpl::CRouteImpl());
    if (places) Manager()->Release(places);
    places = nullptr;
    CTQ7CommonUiAugRealController::DestroyInstance();
    CommonUiHost::TearDown();
  }
  CNavInstructionsRenderer* C() { return CNavInstructionsRenderer::GetInstance(); }
  CTQ7CommonUiSettings* Settings() { return C()->GetSettings(); }
  void Add(const char* name, double lat, double lon) {
    tq7Api::ILandmark* l = places->AddNew();
    ASSERT_NE(nullptr, l);
    l->SetName(TStringImpl(name));
    l->GetQualifiedCoordinates().GetCoordinates().Set(lat, lon, 0);
  }
  bool Along(const tq7ApiImpl::CRouteImpl& route) {
    tq7ApiImpl::CRouteImpl current;
    return control->GetCurrentRoute(&current) == 1 && current.IsEqual(route);
  }
  // Guidance along the first of the calculated routes, offered the other
  // one as a better route, compared in the overview with the screen on.
  void GuideWithOffer() {
    ASSERT_EQ(0, Manager()->Produce(places));
    Add("Andorra la Vella", 42.5063, 1.5218);
    Add("Canillo", 42.5343, 1.5805);
    ASSERT_EQ(1, control->SetRouteWaypoints(places, true));
    control->StartRouting(false, true);
    ASSERT_TRUE(TickFor([&] { return !control->IsRouting(false) && control->GetRouteCount() >= 2; }))
        << "Andorra offers alternatives";
    first.Assign(*control->GetRoutes()->GetRoute(0));
    offer.Assign(*control->GetRoutes()->GetRoute(1));
    control->SelectRoute(0);
    control->StartNavigation();
    ASSERT_TRUE(TickFor([&] { return control->GetNavigationService()->IsNavigationActive(); }));
    ASSERT_TRUE(Along(first));
    C()->OnMapScreenShown();
    listener->UpdateState();
    EXPECT_EQ(0, listener->GetState(L::kBetterRoute)) << "no offer yet";
    control->GetNavigationServiceListener().BetterRouteFound(offer, 0, 0, 300);
    ASSERT_TRUE(control->IsBetterRouteShown());
    ASSERT_TRUE(control->IsRouteOverviewShown());
  }
  // The traffic tool bar on top, as the layout's choice of bar puts it.
  void ShowTrafficBar() {
    mvc::ToolbarsControllerImpl::getInstance()->setTopToolbar(mvc::ToolbarsController::TrafficOverview);
    ASSERT_NE(nullptr, mvc::TrafficToolbarImpl::getInstance());
  }

  CTQ7CommonUiNavigation* control = nullptr;
  tq7CommonUi::CTQ7NavLayoutMgr* layout = nullptr;
  L* listener = nullptr;
  tq7Api::IList<tq7Api::ILandmark>* places = nullptr;
  tq7ApiImpl::CRouteImpl first, offer;
  wayline_test::NavigationQuestionsRecorder questions;
  Bars views;
  testing_support::HeadlessGL gl{320, 480};
  wayline_test::HeadlessMapScreen screen{&gl};
};

// The offer on the overview is what the listener reads, unless the
// overview holds its better-route question back.
TEST_F(CarKitBetterRouteTest, TheBetterRouteOnTheOverviewIsReadFromTheLayout) {
  ASSERT_NO_FATAL_FAILURE(GuideWithOffer());
  listener->UpdateState();
  EXPECT_EQ(1, listener->GetState(L::kNavigating));
  EXPECT_EQ(1, listener->GetState(L::kRouteOverview));
  EXPECT_EQ(1, listener->GetState(L::kBetterRoute));
  EXPECT_TRUE(layout->IsBetterRouteOnOverview());
  control->SetBetterRouteQuestionSuppressed(true);
  listener->UpdateState();
  EXPECT_EQ(0, listener->GetState(L::kBetterRoute)) << "held back";
  control->SetBetterRouteQuestionSuppressed(false);
  control->ReturnToCurrentRoute();
  listener->UpdateState();
  EXPECT_EQ(0, listener->GetState(L::kBetterRoute)) << "the overview left";
}

// Put into the holder during the comparison: the traffic tool bar's own
// choice (keep the current route) is applied; without a bar nothing is.
TEST_F(CarKitBetterRouteTest, IntoTheHolderTheTrafficBarKeepsTheCurrentRoute) {
  ASSERT_NO_FATAL_FAILURE(GuideWithOffer());
  C()->SetCarKitIndicator(true, true);
  EXPECT_TRUE(control->IsBetterRouteShown()) << "no traffic bar, no choice";
  C()->SetCarKitIndicator(false, false);

  ASSERT_NO_FATAL_FAILURE(ShowTrafficBar());
  C()->SetCarKitIndicator(true, true);
  EXPECT_FALSE(control->IsBetterRouteShown()) << "the offer left the comparison";
  EXPECT_TRUE(control->HasBetterRoute()) << "kept, not released";
  EXPECT_TRUE(TickFor([&] { return control->GetNavigationService()->IsNavigationActive() && Along(first); }));
}

// With the platform answering "take", the better route is guided.
TEST_F(CarKitBetterRouteTest, IntoTheHolderTheTrafficBarTakesTheBetterRoute) {
  TakingToolbarServices services;
  mvc::SetToolbarServices(&services);
  ASSERT_NO_FATAL_FAILURE(GuideWithOffer());
  ASSERT_NO_FATAL_FAILURE(ShowTrafficBar());
  C()->SetCarKitIndicator(true, true);
  ASSERT_TRUE(TickFor([&] { return control->GetNavigationService()->IsNavigationActive() && Along(offer); }));
  EXPECT_FALSE(control->HasBetterRoute());
  mvc::SetToolbarServices(nullptr);
}

}  // namespace
