// The car kit on the engine started through the common UI with the written
// Andorra map: the controller's car-kit listener over its own host, the
// holder's reports entering through the controller as the Java bridge
// sends them. Guidance from Andorra la Vella to Canillo is suspended when
// the phone leaves the holder at a standstill and resumed when the screen
// comes on again; the flags the listener reads come from the navigation
// control, the layout and the simulation; a new route runs through the
// current route's remaining waypoints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApiImpl/product_root.h"
#include "Engine/ApiImpl/PositionValues.h"
#include "Engine/ApiImpl/Routes.h"
#include "Engine/Graphics/NavInstructions/CarKitHost.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/Landmarks/LandmarkStore.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/Navigation/NavigationInfo.h"
#include "Engine/TQ7CommonUi/CUIQuenzelListener.h"
#include "Engine/TQ7CommonUi/NavLayoutMgr.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiPositionService.h"
#include "Engine/TQ7CommonUi/mvc/ApplicationController.h"
#include "Engine/TQ7CommonUi/mvc/dialog/Dialogs.h"
#include "Platform/Periphery/ApiString.h"
#include "support/ui_views.h"
#include "support/common_ui_host.h"
#include "support/nav_controller_neighbours.h"
#include "support/navigation_questions_recorder.h"
#include "support/wwm_writer.h"

namespace {

using tq7Api::CTQ7CommonUiNavigation;
using tq7ApiImpl::TStringImpl;
using L = CUIQuenzelListener;

class CarKitHostTest : public wayline_test::CommonUiHost {
 protected:
  void SetUp() override {
    CommonUiHost::SetUp();
    if (HasFatalFailure()) return;
    WriteUiStrings({{2, u"Yes"},
                    {3, u"No"},
                    {665, u"Resume the navigation?"},
                    {729, u"Car"},
                    {731, u"Suspend the navigation?"}});
    const wwm_test::Bytes world = wwm_test::AndorraWorld(apiimpl_test::AndorraCountry());
    for (const std::string& base : {phone, card}) wayline_test::WriteFile(base + "Data/Res/WWM.mmd", world);
    ASSERT_NE(nullptr, C());
    ASSERT_EQ(0, StartCommonUi());
    ASSERT_TRUE(C()->InitializeStores());
    ASSERT_NE(nullptr, apiimpl_test::WriteAndorraMap(*Manager(), true));
    control = dynamic_cast<CTQ7CommonUiNavigation*>(C()->GetNavigation());
    ASSERT_NE(nullptr, control);
    ASSERT_TRUE(control->IsInitialized());
    control->SetQuestions(&questions);
    Settings()->SetBool(28, true);
    Settings()->SetInt(54, 0);
    mvc::SetViewFactory(&views);
    // (The controller's own initialisation makes the navigation layout.)
    if (!C()->GetNavLayout()) C()->Initialize();
    ApplicationController::createInstance();
    C()->StartCarKitListener();
    listener = L::Get();
    ASSERT_NE(nullptr, listener);
    host = C()->GetCarKitHost();
    ASSERT_NE(nullptr, host);
  }
  void TearDown() override {
    if (C()) C()->StopCarKitListener();
    views.DestroyOpenDialogs();
    timer.Tick(5);
    ApplicationController::destroyInstance();
    mvc::SetViewFactory(nullptr);
    if (control) {
      control->SetQuestions(nullptr);
      control->ResetQuietly();
    }
    if (places) Manager()->Release(places);
    places = nullptr;
    CommonUiHost::TearDown();
  }
  CNavInstructionsRenderer* C() { return CNavInstructionsRenderer::GetInstance(); }
  CTQ7CommonUiSettings* Settings() { return C()->GetSettings(); }

  // The waypoints in order, the first one the route's start.
  void SetWaypoints(const std::vector<std::pair<const char*, std::pair<double, double>>>& points) {
    if (!places) {
      ASSERT_EQ(0, Manager()->Produce(places));
    }
    places->Clear();
    for (const auto& p : points) {
      tq7Api::ILandmark* l = places->AddNew();
      ASSERT_NE(nullptr, l);
      l->SetName(TStringImpl(p.first));
      l->GetQualifiedCoordinates().GetCoordinates().Set(p.second.first, p.second.second, 0);
    }
    ASSERT_EQ(1, control->SetRouteWaypoints(places, true));
  }
  void SetAndorraWaypoints() { SetWaypoints({{"Andorra la Vella", {42.5063, 1.5218}}, {"Canillo", {42.5343, 1.5805}}}); }
  bool RoutesOffered() {
    return TickFor([&] { return !control->IsRouting(false) && control->GetRouteCount() > 0; });
  }
  bool Navigating() {
    return TickFor([&] { return control->GetNavigationService()->IsNavigationActive(); });
  }
  void Guide() {
    control->StartRouting(false, true);
    ASSERT_TRUE(RoutesOffered());
    control->StartNavigation();
    ASSERT_TRUE(Navigating());
  }
  // The vehicle stands: the live guidance instruction's position has speed 0.
  void StandStill() {
    CNavigationInfo* info = Scene()->GetNavigationSys().GetNavigationInfo();
    ASSERT_NE(nullptr, info);
    if (!C()->GetNavigationInfo()) C()->SetNavigationInfo(info);
    ASSERT_NE(nullptr, C()->GetNavigationInfo());
    tq7ApiImpl::TPositionImpl stopped;
    if (const tq7Api::IPosition* p = info->GetInstructionPosition())
      stopped = *static_cast<const tq7ApiImpl::TPositionImpl*>(p);
    stopped.SetSpeed(0.0);
    info->SetPosition(stopped);
  }
  // The host reports where the phone is, as it does at the start: the last
  // known position the navigation control begins a route at.
  void PhoneAt(double latitude, double longitude) {
    auto* positions = dynamic_cast<tq7CommonUi::CTQ7CommonUiPositionService*>(C()->GetPositionService());
    ASSERT_NE(nullptr, positions);
    tq7CommonUi::CTQ7CommonUiPositionService::Loaded() = false;
    positions->SetLastKnownLocation(latitude, longitude, 1100.0, 5.0, 1554642000, 1);
    positions->LoadLastKnownPosition(static_cast<tq7Api::ITQ7CommonUIListener*>(nullptr));
    ASSERT_NE(nullptr, control->GetLastKnownPosition());
  }
  // The names of the navigation control's waypoints, in order.
  std::vector<std::string> WaypointNames() {
    tq7ApiImpl::CLandmarkListImpl list;
    std::vector<std::string> out;
    if (!control->GetWaypointsManager().CopyTo(list)) return out;
    for (int32 i = 0; i < list.Count(); ++i) {
      const tq7Api::IString& name = list.GetAt(i)->GetName();
      out.push_back(std::string(tq7PAString(name.GetBuffer() ? name.GetBuffer() : u"").GetString()));
    }
    return out;
  }
  template <class D>
  D* LastDialog() {
    return views.dialogModels.empty() ? nullptr : dynamic_cast<D*>(views.dialogModels.back());
  }

  CTQ7CommonUiNavigation* control = nullptr;
  L* listener = nullptr;
  CControllerCarKitHost* host = nullptr;
  wayline_test::NavigationQuestionsRecorder questions;
  tq7Api::IList<tq7Api::ILandmark>* places = nullptr;
  wayline_test::RecordingViewFactory views;
};

// Out of the holder while guided, standing, not in the status layout: the
// suspend question; "yes" stops guidance with its route kept and the
// screen off; the screen coming on asks to resume, whose "yes" guides
// along the kept route again.
TEST_F(CarKitHostTest, GuidanceIsSuspendedAtAStandstillAndResumedWhenTheScreenComesOn) {
  ASSERT_NO_FATAL_FAILURE(SetAndorraWaypoints());
  ASSERT_NO_FATAL_FAILURE(Guide());
  ASSERT_NO_FATAL_FAILURE(StandStill());
  tq7ApiImpl::CRouteImpl guided;
  ASSERT_EQ(1, control->GetCurrentRoute(&guided));
  C()->SetCarKitIndicator(true, true);
  ASSERT_TRUE(views.messages.empty()) << "into the holder: no question";

  C()->SetCarKitIndicator(false, true);
  EXPECT_EQ(1, listener->GetState(L::kNavigating));
  EXPECT_EQ(1, listener->GetState(L::kStandingStill));
  EXPECT_EQ(0, listener->GetState(L::kStatusLayoutIdle));
  ASSERT_EQ(1u, views.messages.size()) << "the suspend question";
  EXPECT_EQ("Suspend the navigation?", views.messages[0]);
  EXPECT_EQ("", views.titles[0]);
  mvc::YesNoDialog* ask = LastDialog<mvc::YesNoDialog>();
  ASSERT_NE(nullptr, ask);
  ASSERT_EQ(2, ask->getButtonsCount());
  EXPECT_EQ("No", wayline_test::UiText(ask->getButtonLabel(0)));
  EXPECT_EQ("Yes", wayline_test::UiText(ask->getButtonLabel(1)));
  EXPECT_FALSE(control->IsGuidanceSuspended()) << "nothing before the answer";
  EXPECT_TRUE(control->GetNavigationService()->IsNavigationActive());

  ask->didPushButton(ask->yesIndex());
  EXPECT_TRUE(control->IsGuidanceSuspended());
  EXPECT_FALSE(control->GetNavigationService()->IsNavigationActive());
  ASSERT_EQ(1, control->GetRouteCount()) << "the route kept";
  tq7ApiImpl::CRouteImpl kept;
  ASSERT_EQ(1, control->GetCurrentRoute(&kept));
  EXPECT_EQ(guided.GetLength(), kept.GetLength());
  EXPECT_EQ(std::vector<bool>{false}, questions.screen);
  EXPECT_EQ(std::vector<bool>{false}, questions.backlight);
  listener->UpdateState();
  EXPECT_EQ(1, listener->GetState(L::kSuspended)) << "read from the navigation control";
  EXPECT_EQ(0, listener->GetState(L::kNavigating));

  // Screen off and on: the resume question, once.
  C()->OnMapScreenLeft();
  C()->OnMapScreenShown();
  C()->OnMapScreenShown();
  ASSERT_EQ(2u, views.messages.size());
  EXPECT_EQ("Resume the navigation?", views.messages[1]);
  ResumeNavigationDialog* resume = ResumeNavigationDialog::getInstance();
  ASSERT_NE(nullptr, resume);
  resume->didPushButton(ResumeNavigationDialog::kYesButton);
  ASSERT_TRUE(Navigating()) << "guided again";
  EXPECT_FALSE(control->IsGuidanceSuspended());
  ASSERT_EQ(1, control->GetCurrentRoute(&kept));
  EXPECT_EQ(guided.GetLength(), kept.GetLength());
  listener->UpdateState();
  EXPECT_EQ(0, listener->GetState(L::kSuspended));
}

// "No" leaves guidance running; moving on, the phone taken out asks nothing.
TEST_F(CarKitHostTest, NoToTheSuspendQuestionOrAMovingVehicleLeavesGuidanceRunning) {
  ASSERT_NO_FATAL_FAILURE(SetAndorraWaypoints());
  ASSERT_NO_FATAL_FAILURE(Guide());
  ASSERT_NO_FATAL_FAILURE(StandStill());
  C()->SetCarKitIndicator(true, true);
  C()->SetCarKitIndicator(false, true);
  mvc::YesNoDialog* ask = LastDialog<mvc::YesNoDialog>();
  ASSERT_NE(nullptr, ask);
  ask->didPushButton(ask->noIndex());
  EXPECT_FALSE(control->IsGuidanceSuspended());
  EXPECT_TRUE(control->GetNavigationService()->IsNavigationActive());
  EXPECT_TRUE(questions.screen.empty());

  CNavigationInfo* info = Scene()->GetNavigationSys().GetNavigationInfo();
  tq7ApiImpl::TPositionImpl moving(*static_cast<const tq7ApiImpl::TPositionImpl*>(info->GetInstructionPosition()));
  moving.SetSpeed(12.5);
  info->SetPosition(moving);
  C()->SetCarKitIndicator(true, true);
  C()->SetCarKitIndicator(false, true);
  EXPECT_EQ(0, listener->GetState(L::kStandingStill));
  EXPECT_EQ(1u, views.messages.size()) << "no second question";
  EXPECT_TRUE(control->GetNavigationService()->IsNavigationActive());
}

// The recalculation the car kit asks for at a reached traffic item: the
// guidance stops and the current route's remaining waypoints (the via point
// and the destination) are routed again from where the vehicle is, not
// from the via point; without a current route nothing happens.
TEST_F(CarKitHostTest, ARouteIsCalculatedAgainThroughTheRemainingWaypoints) {
  host->RerouteRemaining();
  EXPECT_FALSE(control->IsRouting(false)) << "no current route";
  EXPECT_TRUE(WaypointNames().empty());

  ASSERT_NO_FATAL_FAILURE(PhoneAt(42.5063, 1.5218));

  ASSERT_NO_FATAL_FAILURE(SetWaypoints({{"Andorra la Vella", {42.5063, 1.5218}},
                                        {"Escaldes", {42.5096, 1.5387}},
                                        {"Canillo", {42.5343, 1.5805}}}));
  ASSERT_NO_FATAL_FAILURE(Guide());
  tq7ApiImpl::CRouteImpl before;
  ASSERT_EQ(1, control->GetCurrentRoute(&before));
  ASSERT_EQ(3u, WaypointNames().size());

  host->RerouteRemaining();
  EXPECT_FALSE(control->GetNavigationService()->IsNavigationActive()) << "guidance stopped";
  EXPECT_TRUE(control->IsRouting(false));
  ASSERT_TRUE(RoutesOffered());
  const std::vector<std::string> remaining = WaypointNames();
  ASSERT_EQ(2u, remaining.size()) << "the start is behind";
  EXPECT_EQ(0u, remaining[0].find("Escaldes"));
  EXPECT_EQ(0u, remaining[1].find("Canillo"));
  EXPECT_FALSE(control->GetRouteDefinition().startGiven) << "from the current position";
  tq7ApiImpl::CRouteImpl again;
  ASSERT_EQ(1, control->GetCurrentRoute(&again));
  EXPECT_FALSE(again.IsEqual(before)) << "a new calculation";
  // From the vehicle in Andorra la Vella through Escaldes: the whole way
  // again (from Escaldes alone it is a quarter shorter).
  EXPECT_NEAR(double(before.GetLength()), double(again.GetLength()), double(before.GetLength()) * 0.05);
}

// The flags the listener reads from the running system: the paused
// simulation, the suspended guidance, no traffic item reached without
// traffic on the route, no better route without an offer.
TEST_F(CarKitHostTest, TheStatesAreReadFromTheNavigationControlLayoutAndSimulation) {
  ASSERT_NO_FATAL_FAILURE(SetAndorraWaypoints());
  control->StartRouting(false, true);
  ASSERT_TRUE(RoutesOffered());
  control->StartSimulation();
  ASSERT_TRUE(TickFor([&] { return control->GetSimulationService()->IsSimulationActive(); }));
  listener->UpdateState();
  EXPECT_EQ(1, listener->GetState(L::kSimulating));
  EXPECT_EQ(0, listener->GetState(L::kSimulationPaused));

  CNavigationService* engine = Scene()->GetNavigationService();
  ASSERT_NE(nullptr, engine);
  ASSERT_EQ(0, engine->PauseSimulation());
  listener->UpdateState();
  EXPECT_EQ(1, listener->GetState(L::kSimulationPaused));
  EXPECT_TRUE(host->IsSimulationPaused());
  // Paused, nothing is decided at a report.
  C()->SetCarKitIndicator(true, true);
  EXPECT_TRUE(views.messages.empty());
  EXPECT_EQ(0, listener->GetState(L::kAttachPending));

  EXPECT_EQ(0, listener->GetState(L::kTrafficItemReached));
  EXPECT_EQ(0, listener->GetState(L::kBetterRoute));
  EXPECT_EQ(0, listener->GetState(L::kSuspended));
  control->StopSimulation(false);
  ASSERT_TRUE(TickFor([&] { return !control->GetSimulationService()->IsSimulationActive(); }));
  listener->UpdateState();
  EXPECT_EQ(0, listener->GetState(L::kSimulationPaused));
  EXPECT_EQ(0, listener->GetState(L::kSimulating));
}

// Guidance asked for with the phone in its holder and the car mode on is
// car-mode guidance: the phone taken out once it has ended switches the
// screen off and exits. Started outside the holder, or without the car mode,
// it is not; switching the car mode off forgets it.
TEST_F(CarKitHostTest, GuidanceStartedInTheHolderInCarModeEndsTheApplicationWhenThePhoneLeaves) {
  wayline_test::RecordingHostUi ui;
  ASSERT_TRUE(C()->SetCommonUiListener(&ui));
  ASSERT_NO_FATAL_FAILURE(SetAndorraWaypoints());
  const struct {
    bool carMode, inHolder, carModeGuidance;
  } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
  for (const auto& k : cases) {
    Settings()->SetBool(CTQ7CommonUiSettings::EUCSCarMode, k.carMode);
    if (!C()->GetCarKitHost()) C()->StartCarKitListener();
    listener = L::Get();
    ASSERT_NE(nullptr, listener);
    // (The state only: no change of the holder is reported.)
    C()->SetCarKitIndicator(k.inHolder, false);
    ASSERT_NO_FATAL_FAILURE(Guide());
    EXPECT_EQ(k.carModeGuidance, control->IsCarModeGuidance()) << k.carMode << k.inHolder;
    listener->UpdateState();
    EXPECT_EQ(k.carModeGuidance ? 1 : 0, listener->GetState(L::kCarModeGuidance));
    control->StopNavigation(false);
    ASSERT_TRUE(TickFor([&] { return !control->GetNavigationService()->IsNavigationActive(); }));
  }

  // Guided from the holder in car mode, ended, then out of the holder.
  Settings()->SetBool(CTQ7CommonUiSettings::EUCSCarMode, true);
  listener = L::Get();
  ASSERT_NE(nullptr, listener);
  C()->SetCarKitIndicator(true, false);
  ASSERT_NO_FATAL_FAILURE(Guide());
  ASSERT_TRUE(control->IsCarModeGuidance());
  control->StopNavigation(false);
  ASSERT_TRUE(TickFor([&] { return !control->GetNavigationService()->IsNavigationActive(); }));
  C()->OnMapScreenShown();
  ui.exits = 0;
  ui.screenStates.clear();
  C()->SetCarKitIndicator(false, true);
  EXPECT_EQ(std::vector<bool>{false}, ui.screenStates);
  EXPECT_EQ(1, ui.exits);
  EXPECT_FALSE(control->IsCarModeGuidance()) << "acted on once";

  // The car mode switched off forgets it.
  C()->SetCarKitIndicator(true, false);
  ASSERT_NO_FATAL_FAILURE(Guide());
  ASSERT_TRUE(control->IsCarModeGuidance());
  Settings()->SetBool(CTQ7CommonUiSettings::EUCSCarMode, false);
  EXPECT_FALSE(control->IsCarModeGuidance());
  EXPECT_EQ(nullptr, L::Get());
  C()->SetCommonUiListener(nullptr);
}

}  // namespace
