// The generic dialog and the general dialogs on the platform's timer
// service, with a recording dialog view from a view factory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/mvc/ApplicationController.h"
#include "Engine/TQ7CommonUi/mvc/dialog/Dialogs.h"
#include "mvc_fixture.h"
#include "support/ui_model_listeners.h"
#include "support/ui_views.h"

namespace {

// Drives the yes/no, message and location services dialogs and the application controller against
// a view factory that records instead of drawing. The fixture installs the factory before a test
// body runs, so showing a dialog leaves its data in factory.dialogData and its view in
// factory.dialogs at the matching index. The tests press buttons on the dialog or through the
// view's delegate, then read back callback counters, listener answers, close requests and log
// lines. Text turns a null string and a null buffer into an empty text, so an expectation of u""
// cannot tell those apart.
std::u16string Text(const tq7Api::IString* s) { return s && s->GetBuffer() ? std::u16string(s->GetBuffer()) : u""; }

class DialogsTest : public mvc_test::MvcTest {
 protected:
  void SetUp() override {
    mvc_test::MvcTest::SetUp();
    mvc::SetViewFactory(&factory);
  }
  // The factory is a member of the fixture, so the global pointer to it is cleared before the
  // fixture dies. Emptying the list of live displayables keeps one that a failed test left behind
  // out of the next test; it writes to the log, so it runs before the base is torn down.
  void TearDown() override {
    mvc::SetViewFactory(nullptr);
    mvc::Displayable::cleanActiveViewsList();
    mvc_test::MvcTest::TearDown();
  }
  // at() throws for an index at which nothing was shown, and the cast gives null for data of
  // another class. Tests therefore assert the number of shown dialogs first.
  GenericDialogImpl* Shown(size_t i) { return dynamic_cast<GenericDialogImpl*>(factory.dialogData.at(i)); }
  wayline_test::RecordingViewFactory factory;
};

TEST_F(DialogsTest, YesNoButtonsFollowTheOrderAndTheLabelsAreReplacedOnlyByNonEmptyText) {
  struct {
    bool noFirst;
    int32 pressed;
    // With noFirst true, No takes index 0 and Yes index 1, so pressing 1 answers yes; with noFirst
    // false the same press answers no.
    bool answer;
  } cases[] = {{false, 0, true}, {false, 1, false}, {true, 0, false}, {true, 1, true}};
  for (auto& c : cases) {
    mvc::YesNoDialog* d = mvc::YesNoDialog::create(c.noFirst);
    EXPECT_EQ(2, d->getButtonsCount());
    EXPECT_EQ(c.noFirst ? 1 : 0, d->yesIndex());
    EXPECT_EQ(c.noFirst ? 0 : 1, d->noIndex());
    // The third text is for the yes button and the fourth for no. The empty one leaves its label
    // alone, while u"Never" lands at index 1 or, with noFirst, at index 0.
    d->setup(tq7ApiImpl::TStringImpl(u"Title"), tq7ApiImpl::TStringImpl(u"Sure?"), tq7ApiImpl::TStringImpl(u""),
             tq7ApiImpl::TStringImpl(u"Never"));
    EXPECT_EQ(u"Never", Text(d->getButtonLabel(d->noIndex())));
    EXPECT_EQ(u"", Text(d->getButtonLabel(d->yesIndex()))) << "the default yes label stays (no engine texts here)";
    EXPECT_FALSE(d->getStyleFlag());
    EXPECT_FALSE(d->hasBusyIndicator());
    int yes = 0, no = 0;
    // The lambdas refer to the counters of this round, so the dialog is destroyed before the round
    // ends. The last two callbacks belong to the check box, which this dialog does not have.
    d->setCallbacks([&] { ++yes; }, [&] { ++no; }, nullptr, nullptr);
    d->show();
    d->didPushButton(c.pressed);
    EXPECT_EQ(c.answer ? 1 : 0, yes);
    EXPECT_EQ(c.answer ? 0 : 1, no);
    EXPECT_EQ(1, factory.dialogs.back()->closeRequests) << "the yes/no dialog closes first";
    d->destroy();
  }
}

TEST_F(DialogsTest, AListenerAloneAnswersUnlessToldToHearEveryAnswer) {
  wayline_test::RecordingDialogAnswers listener;
  int yes = 0;
  mvc::YesNoDialog* alone = mvc::YesNoDialog::create(false);
  alone->setCallbacks([&] { ++yes; }, nullptr, nullptr, nullptr);
  alone->setListener(&listener);
  alone->show();
  alone->didPushButton(0);
  EXPECT_EQ(0, yes) << "the listener emptied the callbacks";
  EXPECT_EQ(1, log->Count("YesNoDialog::didPushButton empty yes"));
  EXPECT_EQ(std::vector<bool>{true}, listener.answers);
  // The dialog has buttons 0 and 1, so index 7 must leave the one recorded answer as it is.
  alone->didPushButton(7);
  EXPECT_EQ(1u, listener.answers.size()) << "another index answers nothing";
  alone->destroy();

  mvc::YesNoDialog* both = mvc::YesNoDialog::create(false);
  // Set before the listener, so that the callbacks survive it and both sides hear an answer.
  both->setNotifyListenerAlways(true);
  both->setCallbacks([&] { ++yes; }, [&] { --yes; }, nullptr, nullptr);
  both->setListener(&listener);
  both->show();
  both->didPushButton(0);
  EXPECT_EQ(1, yes);
  // The no callback counts yes down, so 1 and then 0 shows that one callback ran for each press.
  // The listener's first true is still the one from the dialog before.
  both->didPushButton(1);
  EXPECT_EQ(0, yes);
  EXPECT_EQ((std::vector<bool>{true, true, false}), listener.answers);
  both->destroy();

  int on = 0, off = 0;
  mvc::YesNoDialog* check = mvc::YesNoDialog::create(false);
  check->setupWithCheckBox(tq7ApiImpl::TStringImpl(u"t"), tq7ApiImpl::TStringImpl(u"m"),
                           tq7ApiImpl::TStringImpl(u"Do not ask again"), tq7ApiImpl::TStringImpl(u""),
                           tq7ApiImpl::TStringImpl(u""));
  EXPECT_TRUE(check->hasCheckBox());
  check->setCallbacks(nullptr, nullptr, [&] { ++on; }, [&] { ++off; });
  // The callbacks follow the notifications and not changes of state: true, false, false gives one
  // call for on and two for off.
  check->notifyCheckBoxStateChanged(true);
  check->notifyCheckBoxStateChanged(false);
  check->notifyCheckBoxStateChanged(false);
  EXPECT_EQ(1, on);
  EXPECT_EQ(2, off);
  check->destroy();
}

TEST_F(DialogsTest, MessagesAndTheBusyDialog) {
  MessageDialog::show(u"Maps", nullptr, true);
  ASSERT_EQ(1u, factory.dialogData.size());
  GenericDialogImpl* m = Shown(0);
  EXPECT_EQ(u"Maps", Text(m->getTitle()));
  EXPECT_EQ(u"", Text(m->getMessage()));
  EXPECT_EQ(1, m->getButtonsCount());
  EXPECT_TRUE(m->getStyleFlag());
  EXPECT_EQ(factory.dialogs[0].get(), m->getDialogView());
  // The cast makes both sides pointers to the same base, whose address may differ from that of the
  // whole dialog.
  EXPECT_EQ(static_cast<mvc::GenericDialogViewDelegate*>(m), factory.dialogs[0]->delegate);
  // A press asks the view to close but does not destroy the dialog; that waits until the view
  // reports back through notifyCloseView.
  factory.dialogs[0]->delegate->didPushButton(0);
  EXPECT_EQ(1, factory.dialogs[0]->closeRequests);
  // Java reports the closing; the dialog goes on a later tick, not at once.
  factory.dialogs[0]->delegate->notifyCloseView();
  EXPECT_TRUE(mvc::Displayable::isValidDisplayable(m));
  Tick(1);
  // From here m is just an address to look up and must not be dereferenced. The view can still be
  // read because the factory owns it.
  EXPECT_FALSE(mvc::Displayable::isValidDisplayable(m));
  EXPECT_EQ(1, factory.dialogs[0]->releases);

  MessageDialog* busy = MessageDialog::showBusy(nullptr, u"Please wait");
  EXPECT_EQ(0, busy->getButtonsCount());
  EXPECT_TRUE(busy->hasBusyIndicator());
  EXPECT_FALSE(busy->getStyleFlag());
  EXPECT_EQ(u"Please wait", Text(busy->getMessage()));
  EXPECT_EQ(nullptr, busy->getButtonLabel(0));
  busy->closeView(false);
  EXPECT_EQ(1, factory.dialogs[1]->closeRequests);
  // Called directly, destroy releases the view before it returns, with no tick in between.
  busy->destroy();
  EXPECT_EQ(1, factory.dialogs[1]->releases);
}

TEST_F(DialogsTest, TheLocationServicesQuestionAnswersTrueForItsFirstButton) {
  wayline_test::RecordingDialogAnswers listener;
  // The listener is set for the class and not for one dialog, so it has to be taken away again
  // before this local object goes out of scope.
  mvc::LocationServicesDialog::setListener(&listener);
  struct {
    bool mode;
    int32 pressed;
    std::vector<bool> answers;
  } cases[] = {{true, 0, {true}}, {false, 1, {false}}, {true, 2, {}}};
  for (auto& c : cases) {
    listener.answers.clear();
    const size_t before = factory.dialogData.size();
    mvc::LocationServicesDialog::show(c.mode);
    EXPECT_EQ(c.mode, mvc::LocationServicesDialog::lastMode());
    ASSERT_EQ(before + 1, factory.dialogData.size());
    GenericDialogImpl* d = Shown(before);
    EXPECT_EQ(2, d->getButtonsCount());
    d->didPushButton(c.pressed);
    EXPECT_EQ(c.answers, listener.answers);
    EXPECT_EQ(1, factory.dialogs.back()->closeRequests);
    d->destroy();
  }
  mvc::LocationServicesDialog::setListener(nullptr);
}

TEST_F(DialogsTest, TheCheckBoxAppearsWithItsFirstNonEmptyTextAndCloseBeforeDisplayOnlyLogs) {
  mvc::YesNoDialog* d = mvc::YesNoDialog::create(false);
  d->setCheckBoxText(u"");
  EXPECT_FALSE(d->hasCheckBox());
  d->setCheckBoxText(u"Remember");
  EXPECT_TRUE(d->hasCheckBox());
  // Once the box is there, an empty text clears its label but does not take the box away.
  d->setCheckBoxText(tq7ApiImpl::TStringImpl(u""));
  EXPECT_TRUE(d->hasCheckBox());
  EXPECT_EQ(u"", Text(d->getCheckBoxText()));
  // There is no view to close before show, so the call leaves a log line and the dialog lives on.
  d->closeView(true);
  EXPECT_EQ(1, log->Count("CLosING THE DIALOG....."));
  mvc::SetViewFactory(nullptr);
  d->show();
  EXPECT_EQ(nullptr, d->getDialogView()) << "no factory, no view";
  d->destroy();
  EXPECT_TRUE(factory.dialogData.empty());
}

}  // namespace

namespace {

TEST_F(DialogsTest, AFailedUnmanagedViewShowsItsMessageForKnownReasonsOnly) {
  ApplicationController::createInstance();
  ApplicationController* app = ApplicationController::getInstance();
  ASSERT_NE(nullptr, app);
  ApplicationController::createInstance();
  EXPECT_EQ(app, ApplicationController::getInstance()) << "one instance";
  // The loop goes one step past each end of the known range 0 to 4, so five of the seven reasons
  // show a dialog and -1 and 5 show none.
  for (int32 reason = -1; reason <= 5; ++reason) {
    const size_t before = factory.dialogData.size();
    app->createUnmanagedViewFailed(reason);
    const bool known = reason >= 0 && reason <= 4;
    ASSERT_EQ(before + (known ? 1 : 0), factory.dialogData.size()) << reason;
    if (!known) continue;
    GenericDialogImpl* d = Shown(before);
    EXPECT_EQ(1, d->getButtonsCount());
    EXPECT_FALSE(d->getStyleFlag());
    d->destroy();
  }
  int32 flags = 0;
  // The out pointer may be null; the result is true either way.
  EXPECT_TRUE(app->getBusyState(nullptr));
  EXPECT_TRUE(app->getBusyState(&flags));
  EXPECT_EQ(4, flags);
  ViewNavigationController* nav = app->getViewNavigationController();
  EXPECT_TRUE(nav->isEnabled());
  uint32* first = nav->getBackgroundBitmap(100, 50);
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(first, nav->getBackgroundBitmap(200, 100)) << "the first size's bitmap stays";
  ApplicationController::destroyInstance();
  EXPECT_EQ(nullptr, ApplicationController::getInstance());
}

}  // namespace
