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
#include "support/toolbar_services_double.h"
#include "support/ui_views.h"
#include "support/wwm_writer.h"
#include "testing/egl_headless.h"
#include "better_route_fixture.h"

namespace {

using namespace better_route_test;
using L = CUIQuenzelListener;

// The better-route fixture with "FullScreen" off, the navigation questions
// recorded and the car-kit listener started.
class CarKitBetterRouteTest : public BetterRouteTest {
 protected:
  void SetUp() override {
    BetterRouteTest::SetUp();
    if (HasFatalFailure()) return;
    control->SetQuestions(&questions);
    Settings()->SetBool(1, false);
    Settings()->SetBool(kFullScreen, false);
    ApplicationController::createInstance();
    R()->StartCarKitListener();
    listener = L::Get();
    ASSERT_NE(nullptr, listener);
  }
  void TearDown() override {
    if (R()) R()->StopCarKitListener();
    mvc::SetToolbarServices(nullptr);
    ApplicationController::destroyInstance();
    if (control) control->SetQuestions(nullptr);
    BetterRouteTest::TearDown();
  }
  // Guidance along the first of the calculated routes with the screen on.
  void Guide() {
    ASSERT_NO_FATAL_FAILURE(Calculate());
    control->StartNavigation();
    ASSERT_TRUE(TickFor([&] { return control->GetNavigationService()->IsNavigationActive(); }));
    ASSERT_TRUE(Along(first));
    R()->OnMapScreenShown();
    listener->UpdateState();
    EXPECT_EQ(0, listener->GetState(L::kBetterRoute)) << "no offer yet";
  }
  // The same guidance offered the other route as a better route, compared
  // in the overview.
  void GuideWithOffer() {
    ASSERT_NO_FATAL_FAILURE(Guide());
    control->GetNavigationServiceListener().BetterRouteFound(offer, 0, 0, 300);
    ASSERT_TRUE(control->IsBetterRouteShown());
    ASSERT_TRUE(control->IsRouteOverviewShown());
  }

  L* listener = nullptr;
  wayline_test::NavigationQuestionsRecorder questions;
};

// The offer on the overview is what the listener reads; a further offer
// found while the overview compares is compared in turn (the overview never
// holds its question back).
TEST_F(CarKitBetterRouteTest, TheBetterRouteOnTheOverviewIsReadFromTheLayout) {
  ASSERT_NO_FATAL_FAILURE(GuideWithOffer());
  listener->UpdateState();
  EXPECT_EQ(1, listener->GetState(L::kNavigating));
  EXPECT_EQ(1, listener->GetState(L::kRouteOverview));
  EXPECT_EQ(1, listener->GetState(L::kBetterRoute));
  EXPECT_TRUE(layout->IsBetterRouteOnOverview());
  control->GetNavigationServiceListener().BetterRouteFound(offer, 0, 0, 600);
  EXPECT_TRUE(control->IsBetterRouteShown());
  listener->UpdateState();
  EXPECT_EQ(1, listener->GetState(L::kBetterRoute)) << "not held back";
  control->ReturnToCurrentRoute();
  listener->UpdateState();
  EXPECT_EQ(0, listener->GetState(L::kBetterRoute)) << "the overview left";
}

// Put into the holder during the comparison: the traffic tool bar's own
// choice (keep the current route) is applied; without a bar nothing is.
TEST_F(CarKitBetterRouteTest, IntoTheHolderTheTrafficBarKeepsTheCurrentRoute) {
  ASSERT_NO_FATAL_FAILURE(GuideWithOffer());
  R()->SetCarKitIndicator(true, true);
  EXPECT_TRUE(control->IsBetterRouteShown()) << "no traffic bar, no choice";
  R()->SetCarKitIndicator(false, false);

  ASSERT_NE(nullptr, ShowTrafficBar());
  R()->SetCarKitIndicator(true, true);
  EXPECT_FALSE(control->IsBetterRouteShown()) << "the offer left the comparison";
  EXPECT_TRUE(control->HasBetterRoute()) << "kept, not released";
  EXPECT_TRUE(TickFor([&] { return control->GetNavigationService()->IsNavigationActive() && Along(first); }));
}

// Put into the holder on the overview with no offer to decide: the bars go
// (the host asked for full screen) and guidance shows its own display.
TEST_F(CarKitBetterRouteTest, IntoTheHolderOnTheOverviewWithoutAnOfferGuidanceFillsTheScreen) {
  Settings()->SetBool(kFullScreen, true);
  ASSERT_NO_FATAL_FAILURE(Guide());
  ASSERT_EQ(1, control->ShowRouteOverview());
  ASSERT_TRUE(control->IsRouteOverviewShown());
  ASSERT_FALSE(layout->IsBetterRouteOnOverview());
  R()->SetToolbarFlag(true);
  layout->SetBarsShown(true);
  ASSERT_TRUE(layout->AreBarsShown());
  EXPECT_FALSE(R()->IsMenuFlagSetValue()) << "the bars shown clear the screen controller's bar flag";
  R()->SetToolbarFlag(true);
  R()->SetCarKitIndicator(true, true);
  EXPECT_FALSE(layout->AreBarsShown()) << "the bars hidden";
  EXPECT_TRUE(R()->IsMenuFlagSetValue()) << "hiding them keeps it";
  EXPECT_FALSE(control->IsRouteOverviewShown()) << "back to the guidance display";
  EXPECT_TRUE(control->GetNavigationService()->IsNavigationActive());
}

// With the platform answering "take", the better route is guided.
TEST_F(CarKitBetterRouteTest, IntoTheHolderTheTrafficBarTakesTheBetterRoute) {
  // (The platform takes the better route.)
  std::string platform;
  wayline_test::RecordingToolbarServices services(platform);
  mvc::SetToolbarServices(&services);
  ASSERT_NO_FATAL_FAILURE(GuideWithOffer());
  ASSERT_NE(nullptr, ShowTrafficBar());
  R()->SetCarKitIndicator(true, true);
  ASSERT_TRUE(TickFor([&] { return control->GetNavigationService()->IsNavigationActive() && Along(offer); }));
  EXPECT_FALSE(control->HasBetterRoute());
  mvc::SetToolbarServices(nullptr);
}

}  // namespace
