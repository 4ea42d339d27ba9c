// The fixed questions on the engine started through the common UI with the
// written Andorra map: resuming a suspended navigation, the travel mode of a
// route start, and replacing the stored Home or Work place. Each acts on the
// top-level controller's real navigation control and stores.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApiImpl/product_root.h"
#include "Engine/Graphics/NavInstructions/CarKitHost.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/TQ7CommonUi/AugRealController.h"
#include "Engine/TQ7CommonUi/CUIQuenzelListener.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/mvc/ApplicationController.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/mvc/dialog/Dialogs.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/Periphery/RouteInstances.h"
#include "support/ui_views.h"
#include "support/common_ui_host.h"
#include "support/navigation_questions_recorder.h"
#include "support/wwm_writer.h"

namespace {

using tq7Api::CTQ7CommonUiNavigation;
using tq7ApiImpl::TStringImpl;
using wayline_test::UiText;

// Fixture that starts the engine with its own texts, world file and Andorra map, then puts two
// recorders in place: questions stands in for the screens the navigation asks for, views for the
// platform's dialog views. A test brings the navigation or a store into a state, launches a
// dialog, answers with didPushButton and reads the effect back from the engine. Dialogs close in
// two steps, so a test that opens a second dialog of the same type first waits for Dismissed.
class FixedDialogsTest : public wayline_test::CommonUiHost {
 protected:
  void SetUp() override {
    CommonUiHost::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone, so without this check
    // the set-up would go on with an engine that never started.
    if (HasFatalFailure()) return;
    WriteUiStrings({{2, u"Yes"},
                    {3, u"No"},
                    {139, u"Cancel"},
                    {431, u"Travel mode"},
                    {517, u"Fastest"},
                    {518, u"Shortest"},
                    {665, u"Resume the navigation?"},
                    {718, u"Home"},
                    {719, u"Work"},
                    {725, u"Replace your Home?"},
                    {726, u"Replace your Work?"},
                    {1001073, u"Attention"}});
    const wwm_test::Bytes world = wwm_test::AndorraWorld(apiimpl_test::AndorraCountry());
    // The same world file goes under both data roots, the phone's and the card's.
    for (const std::string& base : {phone, card}) wayline_test::WriteFile(base + "Data/Res/WWM.mmd", world);
    ASSERT_NE(nullptr, CNavInstructionsRenderer::GetInstance());
    ASSERT_EQ(0, StartCommonUi());
    // (The controller readies its stores at its first frame.)
    ASSERT_TRUE(CNavInstructionsRenderer::GetInstance()->InitializeStores());
    ASSERT_NE(nullptr, apiimpl_test::WriteAndorraMap(*Manager(), true));
    // The cast yields null if the navigation is of another type; the next check stops the test
    // before control is used.
    control = dynamic_cast<CTQ7CommonUiNavigation*>(CNavInstructionsRenderer::GetInstance()->GetNavigation());
    ASSERT_NE(nullptr, control);
    ASSERT_TRUE(control->IsInitialized());
    // The engine now holds a pointer to a member of this fixture, so TearDown has to take it back
    // before the fixture is destroyed.
    control->SetQuestions(&questions);
    Settings()->SetBool(28, true);
    // With 0 here a route start goes on without an answer, which SuspendedGuidance relies on. The
    // travel mode test sets 2 and is then asked for the mode.
    Settings()->SetInt(54, 0);
    // Installed last, so views records nothing from the engine's own start and messages[0] is the
    // first dialog of the test body.
    mvc::SetViewFactory(&views);
  }
  // Dialogs go first, with ticks for their deferred removal, while the view factory and the
  // navigation still exist.
  void TearDown() override {
    views.DestroyOpenDialogs();
    timer.Tick(5);
    mvc::SetViewFactory(nullptr);
    // GoogleTest runs TearDown even when SetUp stopped at a failed ASSERT, so control may still be
    // null here.
    if (control) {
      control->SetQuestions(nullptr);
      control->ResetQuietly();
    }
    // The list came from the Manager and goes back to it before the base class takes the host
    // down.
    if (places) Manager()->Release(places);
    places = nullptr;
    CommonUiHost::TearDown();
  }
  CTQ7CommonUiSettings* Settings() { return CNavInstructionsRenderer::GetInstance()->GetSettings(); }

  // Andorra la Vella up the valley to Canillo.
  void SetWaypoints() {
    // The list is produced once per test and then reused. Clearing it keeps a second call from
    // appending: without it the second round of the other-answers test would route over four
    // waypoints instead of two.
    if (!places) {
      ASSERT_EQ(0, Manager()->Produce(places));
    }
    places->Clear();
    Add("Andorra la Vella", 42.5063, 1.5218);
    Add("Canillo", 42.5343, 1.5805);
    ASSERT_EQ(1, control->SetRouteWaypoints(places, true));
  }
  void Add(const char* name, double lat, double lon) {
    // AddNew creates the landmark inside the list, so the name and coordinates set through the
    // pointer are the list's own.
    tq7Api::ILandmark* l = places->AddNew();
    ASSERT_NE(nullptr, l);
    l->SetName(TStringImpl(name));
    l->GetQualifiedCoordinates().GetCoordinates().Set(lat, lon, 0);
  }
  bool RoutesOffered() {
    // Both conditions are needed. No running calculation alone also describes a dropped start, as
    // after Cancel, where IsRouting is false and the route count is 0.
    return TickFor([&] { return !control->IsRouting(false) && control->GetRouteCount() > 0; });
  }
  bool Navigating() {
    // Asks the navigation service itself, so a true answer means running guidance and not merely a
    // request for it.
    return TickFor([&] { return control->GetNavigationService()->IsNavigationActive(); });
  }
  // Guidance along the calculated route, then suspended (the car kit's
  // answer): the navigation waits to be resumed.
  void SuspendedGuidance() {
    // The order matters: waypoints, then the calculation, then its routes, and guidance must
    // really run before it can be suspended.
    SetWaypoints();
    control->StartRouting(false, true);
    ASSERT_TRUE(RoutesOffered());
    control->StartNavigation();
    ASSERT_TRUE(Navigating());
    control->SuspendGuidance();
    ASSERT_TRUE(control->IsResumePending());
    // Checked so that a later Navigating() proves that guidance came back, not that it had never
    // stopped.
    ASSERT_FALSE(control->GetNavigationService()->IsNavigationActive());
  }
  // The dialog launched as the controller launches it, with its shown texts.
  template <class D>
  D* Launch(D* dialog) {
    // EXPECT, because ASSERT cannot be used in a function that returns a value. A null dialog is
    // passed back, so callers repeat the check with ASSERT before they use it.
    EXPECT_NE(nullptr, dialog);
    if (dialog) mvc::ControllerLauncher::Instance().Launch(dialog);
    return dialog;
  }
  // Labels come in index order, and the index is what didPushButton takes: in Fastest, Shortest,
  // Cancel the Cancel button is 2.
  static std::vector<std::string> Buttons(GenericDialogImpl& d) {
    std::vector<std::string> out;
    for (int32 i = 0; i < d.getButtonsCount(); ++i) out.push_back(UiText(d.getButtonLabel(i)));
    return out;
  }
  // The platform's view reports the dialog closed; it goes on a later tick.
  template <class D>
  bool Dismissed(D* dialog) {
    // The dialog may already be gone, and then the pointer must not be used; only a still
    // registered one is told. An empty getInstance() afterwards shows that create() can make a new
    // one.
    if (mvc::Displayable::isValidDisplayable(dialog)) dialog->notifyCloseView();
    return TickFor([] { return D::getInstance() == nullptr; });
  }

  // Borrowed from the top-level controller; the fixture resets it but never deletes it.
  CTQ7CommonUiNavigation* control = nullptr;
  wayline_test::NavigationQuestionsRecorder questions;
  tq7Api::IList<tq7Api::ILandmark>* places = nullptr;
  wayline_test::RecordingViewFactory views;
};

TEST_F(FixedDialogsTest, ResumingTheSuspendedNavigationStartsGuidanceAgainAlongItsRoute) {
  // An ASSERT inside the helper leaves just the helper, so the wrapper is what stops the test when
  // the preparation fails.
  ASSERT_NO_FATAL_FAILURE(SuspendedGuidance());
  ResumeNavigationDialog* dialog = Launch(ResumeNavigationDialog::create());
  ASSERT_NE(nullptr, dialog);
  EXPECT_EQ(nullptr, ResumeNavigationDialog::create()) << "one at a time";
  ASSERT_EQ(1u, views.messages.size());
  EXPECT_EQ("Resume the navigation?", views.messages[0]);
  EXPECT_EQ("", views.titles[0]);
  EXPECT_EQ((std::vector<std::string>{"No", "Yes"}), Buttons(*dialog));
  EXPECT_FALSE(dialog->getStyleFlag());

  dialog->didPushButton(ResumeNavigationDialog::kYesButton);
  EXPECT_FALSE(control->IsResumePending());
  // The answer takes effect at once, but the dialog merely asks its view to close. The object
  // stays until the view reports the closing, which Dismissed plays.
  EXPECT_EQ(1, views.dialogs.back()->closeRequests);
  ASSERT_TRUE(Navigating()) << "guidance runs again";
  EXPECT_EQ(1, control->GetRouteCount()) << "along the kept route";
  ASSERT_TRUE(Dismissed(dialog));
  EXPECT_NE(nullptr, ResumeNavigationDialog::create()) << "a new one once the old one went";
}

// The car kit asks to resume the suspended guidance: the top-level
// controller opens the resume question once the application controller
// exists, only one at a time.
TEST_F(FixedDialogsTest, TheCarKitsResumeQuestionIsTheResumeDialog) {
  CNavInstructionsRenderer* c = CNavInstructionsRenderer::GetInstance();
  EXPECT_FALSE(c->HasResumeQuestion());
  c->ShowResumeQuestion();
  EXPECT_EQ(nullptr, ResumeNavigationDialog::getInstance()) << "no UI models, no dialog";
  // Created after the first request on purpose: the same call above found no application
  // controller and opened nothing.
  ApplicationController::createInstance();
  ASSERT_NO_FATAL_FAILURE(SuspendedGuidance());
  c->StartCarKitListener();
  CUIQuenzelListener* carKit = CUIQuenzelListener::Get();
  ASSERT_NE(nullptr, carKit);
  // Asked twice in a row, so that the single recorded message below shows the second request
  // opened no other dialog.
  carKit->ShowResumeQuestion();
  carKit->ShowResumeQuestion();
  // This dialog was not launched by the test, so it is fetched through its instance.
  ResumeNavigationDialog* dialog = ResumeNavigationDialog::getInstance();
  ASSERT_NE(nullptr, dialog);
  EXPECT_TRUE(c->HasResumeQuestion());
  ASSERT_EQ(1u, views.messages.size()) << "one question";
  EXPECT_EQ("Resume the navigation?", views.messages[0]);
  dialog->didPushButton(ResumeNavigationDialog::kYesButton);
  ASSERT_TRUE(Navigating());
  ASSERT_TRUE(Dismissed(dialog));
  // HasResumeQuestion follows the dialog: true while it was open, false again once it is
  // dismissed.
  EXPECT_FALSE(c->HasResumeQuestion());
  // Started by this test, so ended by it too, the listener before the application controller.
  c->StopCarKitListener();
  ApplicationController::destroyInstance();
}

TEST_F(FixedDialogsTest, TheResumeQuestionsOtherAnswersStopOrOnlyClose) {
  // Three ways not to resume: No while a resume is pending, Yes when nothing is pending any more,
  // and 7, which is neither button. All three must end with nothing pending and no guidance.
  struct Case {
    int32 button;
    bool pending;
  } cases[] = {{ResumeNavigationDialog::kNoButton, true},
               {ResumeNavigationDialog::kYesButton, false},
               {7, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // Clears what the round before left in the navigation, so that each case starts alike.
    control->ResetQuietly();
    ASSERT_NO_FATAL_FAILURE(SuspendedGuidance());
    // SuspendedGuidance leaves the resume pending, so this changes something just in the Yes case,
    // where it takes the pending resume away.
    control->SetResumePending(c.pending);
    ResumeNavigationDialog* dialog = Launch(ResumeNavigationDialog::create());
    ASSERT_NE(nullptr, dialog);
    // Counted before the push, so earlier reports do not matter: 7 must add exactly one, the two
    // real buttons none.
    const int asserts = log().Count("Assert - \"false\"");
    dialog->didPushButton(c.button);
    EXPECT_EQ(asserts + (c.button == 7 ? 1 : 0), log().Count("Assert - \"false\"")) << "an unknown button is reported";
    EXPECT_FALSE(control->IsResumePending());
    EXPECT_FALSE(control->IsNavigating(false));
    // Guidance may start on a later tick. A check straight after the push would pass even if a
    // resume were on its way.
    for (int i = 0; i < 20; ++i) timer.Tick(50);
    EXPECT_FALSE(control->GetNavigationService()->IsNavigationActive()) << "nothing resumed";
    ASSERT_TRUE(Dismissed(dialog));
  }
}

TEST_F(FixedDialogsTest, TheTravelModeAnswerContinuesTheRouteStartAndCancelAbandonsIt) {
  // Makes the route start wait for a travel mode, unlike the 0 from SetUp.
  Settings()->SetInt(54, 2);
  SetWaypoints();
  control->StartRouting(false, true);
  // The recorder just counts the request and opens nothing, so the test launches the dialog
  // itself.
  ASSERT_TRUE(TickFor([&] { return questions.drivingModeScreens > 0; })) << "the start asks for the mode";
  TravelModeDialog* dialog = Launch(TravelModeDialog::create());
  ASSERT_NE(nullptr, dialog);
  EXPECT_EQ(nullptr, TravelModeDialog::create());
  EXPECT_EQ("Travel mode", views.titles.back());
  EXPECT_EQ("", views.messages.back());
  EXPECT_EQ((std::vector<std::string>{"Fastest", "Shortest", "Cancel"}), Buttons(*dialog));
  EXPECT_TRUE(dialog->getStyleFlag());
  // Cancel: the waiting start is dropped and the screens return to the map.
  dialog->didPushButton(2);
  // Cancel counts as an answer as well; what sets it apart is that no pending action is left to
  // carry on.
  EXPECT_TRUE(control->IsTravelModeAnswered());
  EXPECT_EQ(CTQ7CommonUiNavigation::kActionNone, control->GetPendingAction());
  EXPECT_EQ(0, control->GetViewMode());
  // Gives a start that was only delayed the time to show up before the checks that nothing was
  // calculated.
  for (int i = 0; i < 20; ++i) timer.Tick(50);
  EXPECT_FALSE(control->IsRouting(false));
  EXPECT_EQ(0, control->GetRouteCount());
  ASSERT_TRUE(Dismissed(dialog));

  // An index past the buttons only closes.
  control->StartRouting(false, true);
  // The counter runs on from the first start, so waiting for more than 0 would succeed at once
  // without a new question.
  ASSERT_TRUE(TickFor([&] { return questions.drivingModeScreens > 1; }));
  dialog = Launch(TravelModeDialog::create());
  ASSERT_NE(nullptr, dialog);
  dialog->didPushButton(3);
  // The buttons end at index 2, so 3 answers nothing. The route start keeps waiting, and the next
  // dialog can still answer it.
  EXPECT_FALSE(control->IsTravelModeAnswered());
  EXPECT_EQ(1, views.dialogs.back()->closeRequests);
  ASSERT_TRUE(Dismissed(dialog));

  // The second mode: the shortest route, and the start goes on.
  dialog = Launch(TravelModeDialog::create());
  ASSERT_NE(nullptr, dialog);
  dialog->didPushButton(1);
  // Button 1 sets route type 1.
  EXPECT_EQ(1, control->GetRouteType());
  EXPECT_TRUE(control->IsTravelModeAnswered());
  // StartRouting is not called again: these routes belong to the second start, which was still
  // waiting.
  ASSERT_TRUE(RoutesOffered()) << "the start went on";
  ASSERT_TRUE(Dismissed(dialog));
}

TEST_F(FixedDialogsTest, ReplacingTheHomePlaceStoresTheLandmarkInItsPlace) {
  CNavInstructionsRenderer* c = CNavInstructionsRenderer::GetInstance();
  CTQ7CommonUiLandmarkStore& home = c->GetStore(CNavInstructionsRenderer::kStoreHome);
  CTQ7CommonUiLandmarkStore& work = c->GetStore(CNavInstructionsRenderer::kStoreWork);
  CTQ7CommonUiLandmarkStore& favourites = c->GetFavourites();
  // The old Home lies elsewhere than the new one. Since the name stays Home, the latitude going
  // from 42.5063 to 42.5343 is what shows the replacement.
  TStoredLandmark old;
  old.name = u"Home";
  old.latitude = 42.5063;
  old.longitude = 1.5218;
  ASSERT_TRUE(CNavInstructionsRenderer::AddPlace(home, old));
  // Same name and coordinates as the landmark offered below, so that the replacement finds it
  // among the favourites and moves it.
  TStoredLandmark favourite;
  favourite.name = u"Canillo";
  favourite.latitude = 42.5343;
  favourite.longitude = 1.5805;
  ASSERT_TRUE(CNavInstructionsRenderer::AddPlace(favourites, favourite));
  const int32 favouritesBefore = CNavInstructionsRenderer::GetPlaceCount(favourites);
  CJSRLandmark place;
  place.SetName(TStringImpl("Canillo"));
  place.GetQualifiedCoordinates().GetCoordinates().Set(42.5343, 1.5805, 0);
  place.GetAddressInfo().SetField(9, TStringImpl("Canillo"));

  // No keeps everything.
  ReplaceCustomPlaceDialog* dialog = Launch(ReplaceCustomPlaceDialog::create());
  ASSERT_NE(nullptr, dialog);
  // The flag picks the question, true for Home and false for Work. It is set after the launch, so
  // title and message are read from the dialog itself.
  dialog->setup(true, &place);
  EXPECT_EQ("Attention", UiText(dialog->getTitle()));
  EXPECT_EQ("Replace your Home?", UiText(dialog->getMessage()));
  EXPECT_EQ((std::vector<std::string>{"No", "Yes"}), Buttons(*dialog));
  EXPECT_EQ(nullptr, ReplaceCustomPlaceDialog::create());
  dialog->didPushButton(0);
  EXPECT_EQ(1, CNavInstructionsRenderer::GetPlaceCount(home));
  EXPECT_EQ(favouritesBefore, CNavInstructionsRenderer::GetPlaceCount(favourites));
  EXPECT_EQ(0, views.popsToMap);
  ASSERT_TRUE(Dismissed(dialog));

  // Yes: the old place goes, the favourite leaves the favourites and is the
  // new Home under its name; back to the map.
  dialog = Launch(ReplaceCustomPlaceDialog::create());
  ASSERT_NE(nullptr, dialog);
  dialog->setup(true, &place);
  dialog->didPushButton(1);
  // Still one place: adding the new one without removing the old would give 2.
  ASSERT_EQ(1, CNavInstructionsRenderer::GetPlaceCount(home));
  TStoredLandmark stored;
  ASSERT_TRUE(CNavInstructionsRenderer::GetPlaceAt(home, 0, stored));
  EXPECT_EQ(std::u16string(u"Home"), std::u16string(stored.name.GetString()));
  EXPECT_DOUBLE_EQ(42.5343, stored.latitude);
  EXPECT_DOUBLE_EQ(1.5805, stored.longitude);
  // The address is read from the store's own landmark, as the checks on the copy above cover name
  // and coordinates.
  const tq7Api::ILandmark* storedHome = CNavInstructionsRenderer::GetStoredLandmark(home, 0);
  ASSERT_NE(nullptr, storedHome);
  EXPECT_EQ("Canillo", UiText(&storedHome->GetAddressInfo().GetField(9))) << "the new Home keeps its address";
  EXPECT_EQ(favouritesBefore - 1, CNavInstructionsRenderer::GetPlaceCount(favourites));
  EXPECT_EQ(1, views.popsToMap);
  ASSERT_TRUE(Dismissed(dialog));

  // Work, without a landmark: yes only returns to the map.
  dialog = Launch(ReplaceCustomPlaceDialog::create());
  ASSERT_NE(nullptr, dialog);
  dialog->setup(false, nullptr);
  EXPECT_EQ("Replace your Work?", UiText(dialog->getMessage()));
  const int32 workBefore = CNavInstructionsRenderer::GetPlaceCount(work);
  dialog->didPushButton(1);
  EXPECT_EQ(workBefore, CNavInstructionsRenderer::GetPlaceCount(work));
  // The count runs on: one return from the Home answer and one from this.
  EXPECT_EQ(2, views.popsToMap);
  ASSERT_TRUE(Dismissed(dialog));
}

// The application controller keeps what Java reports in the top-level
// controller and counts a running guidance as busy.
TEST_F(FixedDialogsTest, TheApplicationControllerKeepsTheDeviceFactsAndCountsGuidanceAsBusy) {
  ApplicationController::createInstance();
  ApplicationController* app = ApplicationController::getInstance();
  ASSERT_NE(nullptr, app);
  CNavInstructionsRenderer* c = CNavInstructionsRenderer::GetInstance();
  app->setBatteryLevel(57);
  app->updateBatteryStatus(2);
  EXPECT_EQ(57, c->GetBatteryLevel());
  EXPECT_EQ(2, c->GetBatteryStatus());
  EXPECT_FALSE(c->HasHourNotationChanged());
  app->hourNotationChanged();
  EXPECT_TRUE(c->HasHourNotationChanged());
  app->setDefaultScreenState(true);
  app->setDefaultApplicationState(true);
  EXPECT_TRUE(c->GetDefaultScreenState());
  EXPECT_TRUE(c->GetDefaultApplicationState());
  // Switched back to show that the state follows the last report and does not stay on once set.
  app->setDefaultScreenState(false);
  EXPECT_FALSE(c->GetDefaultScreenState());
  app->quenzelrimState(true, true);
  EXPECT_TRUE(c->GetCarKitIndicator());
  EXPECT_TRUE(c->HasCarKitIndicatorChanged());
  // The keyboard shows when a request is set and its value is not negative: 0 counts as a value,
  // -1 does not, and 3 without the set flag shows nothing.
  struct Keyboard {
    int32 value;
    bool set, visible;
  } keyboards[] = {{-1, false, false}, {3, false, false}, {-1, true, false}, {3, true, true}, {0, true, true}};
  for (const Keyboard& k : keyboards) {
    c->SetKeyboardRequest(k.value, k.set);
    EXPECT_EQ(k.visible, app->makeKeyboardVisible()) << k.value << k.set;
  }

  // The holder's magnet is watched in car mode.
  Settings()->SetBool(CTQ7CommonUiSettings::EUCSCarMode, false);
  EXPECT_FALSE(app->magneticFieldDetectionIsDesired());
  Settings()->SetBool(CTQ7CommonUiSettings::EUCSCarMode, true);
  EXPECT_TRUE(app->magneticFieldDetectionIsDesired());
  // The car mode's grid: only with the car-kit listener running and the
  // phone idle in its holder, while the grid is not shown yet.
  c->StopCarKitListener();
  EXPECT_FALSE(app->showCarModeGridView()) << "no car-kit listener";
  c->StartCarKitListener();
  // (Not a change of the holder: the listener only takes the state.)
  c->SetCarKitIndicator(true, false);
  EXPECT_TRUE(app->showCarModeGridView()) << "in the holder, idle";
  c->SetCarKitIndicator(false, false);
  EXPECT_FALSE(app->showCarModeGridView()) << "out of the holder";
  c->SetCarKitIndicator(true, false);
  EXPECT_TRUE(app->showCarModeGridView()) << "no screen reports the grid shown";

  // Without a main map service nothing shows night colours.
  ASSERT_EQ(nullptr, CTQ7CommonUiAugRealController::GetInstance()->GetMapService());
  EXPECT_FALSE(app->isNightColors());

  int32 flags = 0;
  ASSERT_TRUE(app->getBusyState(&flags));
  // The idle value. Running guidance adds 1 to it below, 4 becoming 5, so the part already there
  // must stay.
  EXPECT_EQ(4, flags);
  SetWaypoints();
  control->StartRouting(false, true);
  ASSERT_TRUE(RoutesOffered());
  control->StartNavigation();
  ASSERT_TRUE(Navigating());
  ASSERT_TRUE(app->getBusyState(&flags));
  EXPECT_EQ(5, flags) << "guidance runs";
  // The holder state is the same as when the grid was wanted above; the running guidance makes the
  // difference.
  EXPECT_FALSE(app->showCarModeGridView()) << "guided";
  c->StopCarKitListener();
  ApplicationController::destroyInstance();
}

}  // namespace
