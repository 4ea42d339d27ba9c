// The screens a setting's handler opens, on the platform's timer service
// ticked on the fake clock: the choices list in its two modes, the one-value
// and several-value forms, and the confirmation dialog; every result seen
// through a handler that records its calls.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/mvc/settings/OptionScreens.h"
#include "mvc_fixture.h"
#include "settings_views.h"

namespace {

using mvc::CValue;

struct Call {
  uint32 key;
  std::string value;  // "<none>" for a value of no type
  uint32 operation;
};
// The handler is a plain function without a context argument, so its calls are collected in a
// global. SetUp and the loops below clear it, or calls from an earlier case would be counted
// again.
std::vector<Call> g_calls;

uint32 Recording(uint32 key, CValue& value, uint32 operation) {
  g_calls.push_back({key, value.getType() == mvc::IValue::None ? "<none>" : mvc_test::Shown(&value), operation});
  return 0;
}

// The written values in order.
std::vector<std::string> Written() {
  std::vector<std::string> out;
  // The handler is recorded for every operation, so only the writes are picked out here, in the
  // order they came.
  for (const Call& c : g_calls)
    if (c.operation == mvc::kSettingWrite) out.push_back(c.value);
  return out;
}

class OptionScreensTest : public mvc_test::MvcTest {
 protected:
  void SetUp() override {
    MvcTest::SetUp();
    g_calls.clear();
    scope.reset(new mvc_test::SettingsScreensScope());
  }
  // Closing the views leaves work for the timer. The ticks finish it while the factory in the
  // scope still exists; only then may the scope go.
  void TearDown() override {
    scope->factory.CloseAll();
    Tick(5);
    scope.reset();
    MvcTest::TearDown();
  }

  // A launched choices screen of the values 10, 20, 30... (allIndex: the
  // all-choice's index, -1 none).
  mvc::OptionsListController* OpenChoices(const std::string& checked, bool multiple, int allIndex) {
    // The controller is handed to the launcher and not deleted by the test. The returned pointer
    // is good until its view has closed and the timer has ticked.
    mvc::OptionsListController* c = mvc::OptionsListController::create(nullptr);
    c->setTitle(tq7ApiImpl::TStringImpl("Choices"));
    mvc::OptionsListModel* m = c->getOptionsModel();
    m->addOptionsChapter(tq7ApiImpl::TStringImpl());
    // Each character of checked makes one choice, and choice i has the value 10 * (i + 1). So
    // "100" gives 10, 20 and 30 with just the first one checked.
    for (size_t i = 0; i < checked.size(); ++i) {
      const std::string label = "choice " + std::to_string(i);
      m->addOption(tq7ApiImpl::TStringImpl(label.c_str()), checked[i] == '1', CValue(int32(10 * (i + 1))),
                   int(i) == allIndex);
    }
    m->setMultipleChoice(multiple);
    m->setHandler(7, Recording);
    mvc::ControllerLauncher::Instance().Launch(c);
    return c;
  }
  // The checked flags as the list view reads them.
  std::string Checked() {
    wayline_test::RecordingListView* v = scope->factory.Last();
    std::string out;
    // The flags are read through the view's data, so a change that the list does not show is
    // missed. Without a view the result is an empty string.
    for (int32 r = 0; v && v->data && r < v->data->getItemsCount(0); ++r) out += v->data->isChecked(0, r) ? '1' : '0';
    return out;
  }

  std::unique_ptr<mvc_test::SettingsScreensScope> scope;
};

TEST_F(OptionScreensTest, OneChoiceWritesTheNewChoiceAndAlwaysCloses) {
  struct Case {
    std::string checked;
    int tap;
    std::string after;
    std::vector<std::string> written;
  };
  const Case cases[] = {
      {"100", 0, "100", {}},      // the checked choice: no handler call
      {"100", 2, "001", {"30"}},  // the old choice unchecked
      {"000", 1, "010", {"20"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.checked + " tap " + std::to_string(k.tap));
    g_calls.clear();
    mvc::OptionsListController* c = OpenChoices(k.checked, false, -1);
    wayline_test::RecordingListView* view = scope->factory.Last();
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(3, view->data->getStyleType());
    EXPECT_EQ("Choices", wayline_test::UiText(view->data->getTitle()));
    // In the second case, tap 2 hits the third choice, so 10 * (2 + 1) = 30 is written and the
    // flag moves from the first row to the third.
    view->delegate->onTap(0, k.tap);
    EXPECT_EQ(k.after, Checked());
    EXPECT_EQ(k.written, Written());
    for (const Call& call : g_calls) EXPECT_EQ(7u, call.key);
    // The list asks to be closed even when the checked choice is tapped again, although nothing is
    // written then.
    EXPECT_EQ(1, view->closeRequests);
    // The request alone destroys nothing: the controller lives on until the view has really closed
    // and the timer has run.
    EXPECT_TRUE(mvc::Displayable::isValidDisplayable(c));
    view->Close();
    Tick(2);
    EXPECT_FALSE(mvc::Displayable::isValidDisplayable(c));
  }
}

TEST_F(OptionScreensTest, SeveralChoicesStartFromNothingAndHearEveryCheckedChoice) {
  // Choice 0 stands for all of them (value 10), then 20 and 30.
  OpenChoices("000", true, 0);
  wayline_test::RecordingListView* view = scope->factory.Last();
  ASSERT_NE(nullptr, view);
  struct Step {
    int tap;
    std::string after;
    std::vector<std::string> written;
  };
  // The steps build on each other. A typeless value comes first each time and then one write for
  // each checked choice, but "all" is written as its own 10 alone. In the fourth step "111" first
  // loses "all" and becomes "011", then the tap switches choice 2 off, which leaves "010" and a
  // single 20.
  const Step steps[] = {
      {1, "010", {"<none>", "20"}},
      {1, "000", {"<none>"}},               // nothing checked: the empty value alone
      {0, "111", {"<none>", "10"}},         // "all" checks every choice
      {2, "010", {"<none>", "20"}},         // a single tap unchecks "all" and toggles that choice
      {2, "011", {"<none>", "20", "30"}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE("tap " + std::to_string(s.tap) + " -> " + s.after);
    // Only the records are cleared between steps; the checked flags carry over, since each step
    // starts from the state before it.
    g_calls.clear();
    view->notices.clear();
    view->delegate->onTap(0, s.tap);
    EXPECT_EQ(s.after, Checked());
    EXPECT_EQ(s.written, Written());
    // The tapped row is redrawn last.
    ASSERT_FALSE(view->notices.empty());
    // The last notice has to name the tapped row, whatever other rows were announced before it.
    EXPECT_EQ("item 0," + std::to_string(s.tap), view->notices.back());
  }
  EXPECT_EQ(0, view->closeRequests);
}

TEST_F(OptionScreensTest, EveryWayOutOfTheOneValueFormStoresTheEditOnce) {
  enum Exit { kBack, kSubmitThenBack, kButton };
  // Each way out gets a fresh form. Submitting and then going back matters most, because both
  // could store the value and just one of them may.
  for (Exit exit : {kBack, kSubmitThenBack, kButton}) {
    SCOPED_TRACE(int(exit));
    g_calls.clear();
    CValue start(1.25);
    tq7ApiImpl::TStringImpl format("%.2f m");
    start.setFormat(format);
    auto* form = new mvc::EditOptionFormController(5, Recording, tq7ApiImpl::TStringImpl("Height"), start);
    form->keyboardType = 2;
    mvc::ControllerLauncher::Instance().Launch(form);
    wayline_test::RecordingFormView* view = scope->factory.LastForm();
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(3, view->data->getStyleType());
    EXPECT_EQ(2, view->data->getKeyboardType(0, 0));
    // There is only one field, so the place 0, 1 is outside the form and gets the default keyboard
    // 0 instead of the 2 set above.
    EXPECT_EQ(0, view->data->getKeyboardType(0, 1));
    EXPECT_EQ("Height", wayline_test::UiText(view->data->getGroupHeader(0)));
    EXPECT_EQ("1.25 m", mvc_test::Shown(view->data->getValue(0, 0)));
    CValue edited(2.5);
    view->delegate->didChangeValue(0, 0, &edited);
    // An edit is only remembered by the form; the handler hears nothing until the user leaves.
    EXPECT_TRUE(g_calls.empty());
    if (exit == kSubmitThenBack) view->delegate->notifySubmitButtonPressed();
    if (exit == kButton) {
      view->delegate->notifyButtonPressed(0);
      EXPECT_EQ(1, view->closeRequests);
    }
    view->Close();
    Tick(2);
    ASSERT_EQ(1u, g_calls.size());
    EXPECT_EQ(5u, g_calls[0].key);
    // The text may carry the unit after a space, so it is cut at the first one: "2.50 m" gives
    // "2.50". Without a space, find returns npos and substr keeps the whole text.
    EXPECT_EQ(2.5, std::stod(g_calls[0].value.substr(0, g_calls[0].value.find(' '))));
  }
}

TEST_F(OptionScreensTest, TheSeveralValuesFormKeepsTheGroupsWithAHandler) {
  auto* form = new mvc::GenericEditOptionFormController(tq7ApiImpl::TStringImpl("Thresholds"));
  form->addOptionGroup(1, Recording, tq7ApiImpl::TStringImpl("inside"), CValue(int32(4)), 4);
  // A group without a handler has nowhere to store its value and is left out. The groups after it
  // move up, so "outside" is found at index 1 with its keyboard type 6.
  form->addOptionGroup(2, nullptr, tq7ApiImpl::TStringImpl("lost"), CValue(int32(5)), 5);
  form->addOptionGroup(3, Recording, tq7ApiImpl::TStringImpl("outside"), CValue(int32(6)), 6);
  mvc::ControllerLauncher::Instance().Launch(form);
  wayline_test::RecordingFormView* view = scope->factory.LastForm();
  ASSERT_NE(nullptr, view);
  EXPECT_EQ("Thresholds", wayline_test::UiText(view->data->getTitle()));
  ASSERT_EQ(2, view->data->getGroupsCount());
  EXPECT_EQ("outside", wayline_test::UiText(view->data->getGroupHeader(1)));
  EXPECT_EQ(4, view->data->getKeyboardType(0, 0));
  EXPECT_EQ(6, view->data->getKeyboardType(1, 0));
  // Just two groups remain, so index 2 is out of range and gives 0.
  EXPECT_EQ(0, view->data->getKeyboardType(2, 0));
  CValue changed(int32(9));
  view->delegate->didChangeValue(1, 0, &changed);
  view->delegate->notifySubmitButtonPressed();
  view->Close();
  Tick(2);
  // Each group is written once, although the form is both submitted and closed. The untouched
  // first group is written too, with its starting value 4.
  ASSERT_EQ(2u, g_calls.size());
  EXPECT_EQ(1u, g_calls[0].key);
  EXPECT_EQ("4", g_calls[0].value);
  EXPECT_EQ(3u, g_calls[1].key);
  EXPECT_EQ("9", g_calls[1].value);
}

TEST_F(OptionScreensTest, OnlyTheConfirmButtonHasTheHandlerWriteOnceTheDialogIsGone) {
  enum Answer { kConfirm, kOther, kBackKey };
  // The confirm button is tried in both positions, so code that always takes button 0 as the
  // confirmation would fail. The back key closes the dialog with no button pushed at all.
  for (int32 confirmIndex : {0, 1})
    for (Answer answer : {kConfirm, kOther, kBackKey}) {
      SCOPED_TRACE(std::to_string(confirmIndex) + " answer " + std::to_string(int(answer)));
      g_calls.clear();
      mvc::ConfirmationDialogController* d =
          mvc::ConfirmationDialogController::create(confirmIndex, 14, Recording, CValue(int32(3)));
      d->setTexts(tq7ApiImpl::TStringImpl("Remove"), tq7ApiImpl::TStringImpl("Sure?"));
      d->show();
      wayline_test::RecordingDialogView* view = scope->factory.LastDialog();
      ASSERT_NE(nullptr, view);
      EXPECT_EQ("Sure?", wayline_test::UiText(view->data->getMessage()));
      EXPECT_EQ(2, view->data->getButtonsCount());
      EXPECT_EQ(confirmIndex, d->confirmIndex());
      EXPECT_EQ(1 - confirmIndex, d->otherIndex());
      if (answer != kBackKey) {
        view->delegate->didPushButton(answer == kConfirm ? confirmIndex : 1 - confirmIndex);
        EXPECT_EQ(1, view->closeRequests);
      }
      view->Close();
      // Even after the confirmation, the handler waits for the timer, so whatever it opens or
      // changes happens once the dialog is gone.
      EXPECT_TRUE(g_calls.empty());
      Tick(2);
      if (answer == kConfirm) {
        ASSERT_EQ(1u, g_calls.size());
        EXPECT_EQ(14u, g_calls[0].key);
        // The handler receives the value as "on", not as the 3 the dialog was created with.
        EXPECT_EQ("on", g_calls[0].value);
      } else {
        EXPECT_TRUE(g_calls.empty());
      }
    }
}

}  // namespace
