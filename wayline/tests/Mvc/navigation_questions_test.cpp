// The navigation control's questions and messages as the application's
// dialogs, on the engine started through the common UI with the written
// Andorra map: the disclaimer and the travel mode of a route start, the
// stop question during guidance and a start's error message, each opened
// through the view factory and answered by pushing its buttons; the
// data-connection question goes to the host's UI listener.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApiImpl/product_root.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/mvc/dialog/Dialogs.h"
#include "Engine/TQ7CommonUi/mvc/dialog/NavigationQuestions.h"
#include "Platform/Periphery/ApiString.h"
#include "support/ui_views.h"
#include "support/common_ui_host.h"
#include "support/host_ui_listener.h"
#include "support/wwm_writer.h"

namespace {

using tq7Api::CTQ7CommonUiNavigation;
using tq7ApiImpl::TStringImpl;
using wayline_test::UiText;

// A test sets settings 28 (disclaimer accepted) and 54 (travel mode), gives the waypoints and
// starts routing. It then finds the question with DialogShown and answers it with Push. The
// factory's titles, messages and dialogModels are read with one shared index, in order of opening.
class NavigationQuestionsTest : public wayline_test::CommonUiHost {
 protected:
  void SetUp() override {
    CommonUiHost::SetUp();
    // A failed assertion in the base only leaves the base's SetUp, so it has to be asked for here
    // before the rest goes on.
    if (HasFatalFailure()) return;
    WriteUiStrings({{2, u"Yes"},
                    {3, u"No"},
                    {6, u"No position"},
                    {28, u"Stop the navigation?"},
                    {139, u"Cancel"},
                    {178, u"OK"},
                    {179, u"Disclaimer"},
                    {180, u"Mind the road"},
                    {181, u"Accept"},
                    {182, u"Decline"},
                    {431, u"Travel mode"},
                    {517, u"Fastest"},
                    {518, u"Shortest"},
                    {664, u"Stop the calculation?"},
                    {803, u"Stop the simulation?"}});
    // The world file goes under both the phone and the card folder, and before the engine starts.
    // The Andorra map can only follow the start, since writing it needs the running Manager().
    const wwm_test::Bytes world = wwm_test::AndorraWorld(apiimpl_test::AndorraCountry());
    for (const std::string& base : {phone, card}) wayline_test::WriteFile(base + "Data/Res/WWM.mmd", world);
    ASSERT_NE(nullptr, CNavInstructionsRenderer::GetInstance());
    ASSERT_EQ(0, StartCommonUi());
    ASSERT_NE(nullptr, apiimpl_test::WriteAndorraMap(*Manager(), true));
    // The cast gives null if the renderer holds another kind of navigation object, and the
    // assertion then stops the set-up before control is used.
    control = dynamic_cast<CTQ7CommonUiNavigation*>(CNavInstructionsRenderer::GetInstance()->GetNavigation());
    ASSERT_NE(nullptr, control);
    ASSERT_TRUE(control->IsInitialized());
    mvc::SetViewFactory(&views);
    CNavInstructionsRenderer::GetInstance()->SetUiListener(&host);
    // As the bridge does once the engine has started.
    mvc::UseNavigationQuestions();
    ASSERT_NE(nullptr, mvc::GetNavigationQuestions());
    // The control must ask through the very object that was just installed; with another one, no
    // question would reach the recording factory.
    ASSERT_EQ(mvc::GetNavigationQuestions(), control->GetQuestions());
  }
  // Open dialogs go first, and the ticks let their pending work run while the questions and the
  // factory are still there. The factory and the listener are members of this fixture, so the
  // engine's pointers to them are cleared before they die. The places go back while the manager
  // still lives. The null checks cover a SetUp that stopped early.
  void TearDown() override {
    views.DestroyOpenDialogs();
    timer.Tick(5);
    mvc::ForgetNavigationQuestions();
    mvc::SetViewFactory(nullptr);
    if (CNavInstructionsRenderer::HasInstance()) CNavInstructionsRenderer::GetInstance()->SetUiListener(nullptr);
    if (control) control->ResetQuietly();
    if (places) Manager()->Release(places);
    places = nullptr;
    CommonUiHost::TearDown();
  }
  CTQ7CommonUiSettings* Settings() { return CNavInstructionsRenderer::GetInstance()->GetSettings(); }

  // The list is produced once and refilled on later calls; TearDown releases it. An assertion that
  // fails in this helper ends the helper alone, and the calling test runs on.
  void SetWaypoints(bool withStart) {
    if (!places) {
      ASSERT_EQ(0, Manager()->Produce(places));
    }
    places->Clear();
    if (withStart) Add("Andorra la Vella", 42.5063, 1.5218);
    Add("Canillo", 42.5343, 1.5805);
    ASSERT_EQ(1, control->SetRouteWaypoints(places, true));
  }
  // AddNew returns the list's own element, so the name and coordinates are written in place and
  // nothing has to be added afterwards.
  void Add(const char* name, double lat, double lon) {
    tq7Api::ILandmark* l = places->AddNew();
    ASSERT_NE(nullptr, l);
    l->SetName(TStringImpl(name));
    l->GetQualifiedCoordinates().GetCoordinates().Set(lat, lon, 0);
  }
  // Both conditions are needed: a control that has not yet taken up the start is not routing
  // either, and just the route count tells the two apart.
  bool RoutesOffered() {
    return TickFor([&] { return !control->IsRouting(false) && control->GetRouteCount() > 0; });
  }
  // Ticks until a dialog of that title (or, with an empty title, of that
  // message) is opened through the view factory; its index.
  int DialogShown(const std::string& title, const std::string& message = "") {
    // The last match wins, and -1 means that none came in time. Dialogs already closed still
    // count, so a question asked twice with the same text is found at once under its old index.
    int at = -1;
    TickFor([&] {
      for (size_t i = 0; i < views.titles.size(); ++i)
        if (views.titles[i] == title && (message.empty() || views.messages[i] == message)) at = int(i);
      return at >= 0;
    });
    return at;
  }
  // An index of -1 from DialogShown ends as null here. The recorded models are plain pointers, so
  // ask only for a dialog that is still open.
  GenericDialogImpl* Dialog(int index) {
    if (index < 0 || size_t(index) >= views.dialogModels.size()) return nullptr;
    return dynamic_cast<GenericDialogImpl*>(views.dialogModels[size_t(index)]);
  }
  static std::vector<std::string> Buttons(GenericDialogImpl& d) {
    std::vector<std::string> out;
    for (int32 i = 0; i < d.getButtonsCount(); ++i) out.push_back(UiText(d.getButtonLabel(i)));
    return out;
  }
  // The user pushes a button; the platform then reports the dialog closed.
  void Push(int index, int32 button) {
    GenericDialogImpl* d = Dialog(index);
    ASSERT_NE(nullptr, d);
    d->didPushButton(button);
    // Pushing the button may already have destroyed the dialog, so the pointer is looked up among
    // the living ones before it is used again.
    if (mvc::Displayable::isValidDisplayable(d)) d->notifyCloseView();
    timer.Tick(5);
  }

  CTQ7CommonUiNavigation* control = nullptr;
  tq7Api::IList<tq7Api::ILandmark>* places = nullptr;
  wayline_test::RecordingViewFactory views;
  wayline_test::HostUiListener host;
};

TEST_F(NavigationQuestionsTest, TheDisclaimerThenTheTravelModeAreAskedAndTheirAnswersStartTheCalculation) {
  // The disclaimer is not accepted yet, and the value 2 makes the control ask for the travel mode;
  // the tests that set 0 see no such question.
  Settings()->SetBool(28, false);
  Settings()->SetInt(54, 2);
  SetWaypoints(true);
  control->StartRouting(false, true);
  const int disclaimer = DialogShown("Disclaimer");
  ASSERT_GE(disclaimer, 0) << "the disclaimer is asked first";
  EXPECT_EQ("Mind the road", views.messages[size_t(disclaimer)]);
  EXPECT_EQ((std::vector<std::string>{"Accept", "Decline"}), Buttons(*Dialog(disclaimer)));
  // Twenty ticks of 50 make 1000, time enough for a second question or a calculation to show up if
  // the open question did not hold them back.
  for (int i = 0; i < 20; ++i) timer.Tick(50);
  EXPECT_EQ(0, control->GetRouteCount()) << "nothing is calculated before the answer";
  EXPECT_EQ(size_t(disclaimer) + 1, views.titles.size()) << "one question at a time";

  Push(disclaimer, 0);
  EXPECT_TRUE(Settings()->IsOn(28)) << "the acceptance is stored";
  const int mode = DialogShown("Travel mode");
  ASSERT_GT(mode, disclaimer) << "then the travel mode is asked";
  EXPECT_EQ((std::vector<std::string>{"Fastest", "Shortest", "Cancel"}), Buttons(*Dialog(mode)));
  for (int i = 0; i < 20; ++i) timer.Tick(50);
  EXPECT_EQ(0, control->GetRouteCount()) << "nothing is calculated before the travel mode";

  // Buttons are counted from 0, so 1 is "Shortest", and the control then reports 1 as its route
  // type.
  Push(mode, 1);
  ASSERT_TRUE(RoutesOffered()) << "the shortest route is calculated";
  EXPECT_EQ(1, control->GetRouteType());
  EXPECT_EQ(nullptr, TravelModeDialog::getInstance()) << "the travel-mode dialog went";

  // The next start keeps the answered mode and the accepted disclaimer:
  // nothing more is asked.
  const size_t shown = views.titles.size();
  control->StartRouting(false, true);
  ASSERT_TRUE(RoutesOffered());
  EXPECT_EQ(shown, views.titles.size());
  EXPECT_EQ(1, control->GetRouteType());
}

TEST_F(NavigationQuestionsTest, DecliningTheDisclaimerDropsTheRequest) {
  Settings()->SetBool(28, false);
  // With the travel mode fixed, the disclaimer is the one question left, so any further dialog
  // after the refusal would be an error.
  Settings()->SetInt(54, 0);
  SetWaypoints(true);
  control->StartRouting(false, true);
  const int disclaimer = DialogShown("Disclaimer");
  ASSERT_GE(disclaimer, 0);
  Push(disclaimer, 1);
  // The refusal is checked only after time has passed, because a request still waiting would start
  // its work on a later tick.
  for (int i = 0; i < 20; ++i) timer.Tick(50);
  EXPECT_FALSE(Settings()->IsOn(28));
  EXPECT_EQ(CTQ7CommonUiNavigation::kActionNone, control->GetPendingAction());
  EXPECT_FALSE(control->IsRouting(false));
  EXPECT_EQ(0, control->GetRouteCount());
  EXPECT_EQ(size_t(disclaimer) + 1, views.titles.size()) << "nothing else is asked";
}

TEST_F(NavigationQuestionsTest, AStartWithoutPositionShowsItsMessage) {
  // The disclaimer and the travel mode are settled beforehand, so the first dialog to appear is
  // the message about the missing start.
  Settings()->SetBool(28, true);
  Settings()->SetInt(54, 0);
  SetWaypoints(false);
  control->StartRouting(false, true);
  // The message has no title, so the search goes by its text; an empty title alone would match any
  // untitled dialog.
  const int message = DialogShown("", "No position");
  ASSERT_GE(message, 0) << "the start's message: " << ::testing::PrintToString(views.messages);
  EXPECT_EQ("", views.titles[size_t(message)]);
  EXPECT_EQ((std::vector<std::string>{"OK"}), Buttons(*Dialog(message)));
  EXPECT_EQ(0, control->GetRouteCount());
  Push(message, 0);
}

TEST_F(NavigationQuestionsTest, TheStopQuestionDuringGuidanceDecides) {
  Settings()->SetBool(28, true);
  Settings()->SetInt(54, 0);
  SetWaypoints(true);
  control->StartRouting(false, true);
  ASSERT_TRUE(RoutesOffered());
  control->StartNavigation();
  // The stop question depends on running guidance, so the second start has to wait until the
  // service reports it active.
  ASSERT_TRUE(TickFor([&] { return control->GetNavigationService()->IsNavigationActive(); }));

  // Keep running: guidance goes on and the request disappears.
  control->StartRouting(false, true);
  int stop = DialogShown("", "Stop the navigation?");
  ASSERT_GE(stop, 0) << ::testing::PrintToString(views.messages);
  EXPECT_EQ((std::vector<std::string>{"Yes", "No"}), Buttons(*Dialog(stop)));
  // Button 1 is "No". The request is dropped as a whole: guidance continues and no action stays
  // pending.
  Push(stop, 1);
  for (int i = 0; i < 20; ++i) timer.Tick(50);
  EXPECT_TRUE(control->GetNavigationService()->IsNavigationActive());
  EXPECT_EQ(CTQ7CommonUiNavigation::kActionNone, control->GetPendingAction());

  // Stop it: guidance ends and the calculation runs (half a second after
  // the last answer the queue takes up the next question).
  const size_t before = views.messages.size();
  control->StartRouting(false, true);
  // The same question is already recorded from the first round, and DialogShown would return that
  // closed dialog. Growth of the list is what proves a new one, which is then the last entry.
  ASSERT_TRUE(TickFor([&] { return views.messages.size() > before; }));
  stop = int(views.messages.size()) - 1;
  EXPECT_EQ("Stop the navigation?", views.messages[size_t(stop)]);
  Push(stop, 0);
  ASSERT_TRUE(TickFor([&] { return !control->GetNavigationService()->IsNavigationActive(); }));
  ASSERT_TRUE(RoutesOffered());
}

TEST_F(NavigationQuestionsTest, TheDataConnectionQuestionGoesToTheHostsUiListener) {
  Settings()->SetBool(28, true);
  SetWaypoints(true);
  control->OnDataConnectionRequired(true);
  // The first call is still waiting for its answer, so the second must not put the same question
  // to the host again.
  control->OnDataConnectionRequired(true);
  ASSERT_EQ(1u, host.networkQuestions.size()) << "asked once";
  EXPECT_EQ(&control->GetDataConnectionConfirmation(), host.networkQuestions[0]);
  // Answering with 0 does not drop the request; the routing action stays pending.
  host.networkQuestions[0]->OnConfirmation(0);
  EXPECT_EQ(CTQ7CommonUiNavigation::kActionRouting, control->GetPendingAction()) << "the request waits";
  // Without the host's listener nobody is asked and nothing waits.
  CNavInstructionsRenderer::GetInstance()->SetUiListener(nullptr);
  // The flag is cleared by hand, since a question still marked as waiting would suppress the next
  // one anyway, and the check below would prove nothing about the missing listener.
  control->GetDataConnectionConfirmation().awaitingAnswer = false;
  control->OnDataConnectionRequired(false);
  EXPECT_EQ(1u, host.networkQuestions.size());
  EXPECT_FALSE(control->GetDataConnectionConfirmation().awaitingAnswer);
}

}  // namespace
