// The form model and the form controller on the platform's timer service,
// with a recording form view from a view factory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/mvc/form/controller/GenericFormController.h"
#include "mvc_fixture.h"
#include "support/ui_model_listeners.h"
#include "support/ui_views.h"
#include "support/coordinates_form.h"

namespace {

using mvc::CValue;
using mvc::IValue;

// A null string, or one without a buffer, reads as empty text, so the checks against u"" accept
// both and compare contents, not pointers.
std::u16string Text(const tq7Api::IString* s) { return s && s->GetBuffer() ? std::u16string(s->GetBuffer()) : u""; }

using Form = wayline_test::CoordinatesForm;

// Fixture that puts a recording view factory in place for each test, on top of the base fixture's
// timer and log. The factory is a member, so it is unregistered before it is destroyed.
class FormsTest : public mvc_test::MvcTest {
 protected:
  void SetUp() override {
    mvc_test::MvcTest::SetUp();
    mvc::SetViewFactory(&factory);
  }
  void TearDown() override {
    mvc::SetViewFactory(nullptr);
    // The list is static and would carry a leftover view into the next test.
    mvc::Displayable::cleanActiveViewsList();
    mvc_test::MvcTest::TearDown();
  }
  wayline_test::RecordingViewFactory factory;
};

TEST_F(FormsTest, RowsAddWithOrWithoutANoticeAndRemovalSendsOne) {
  mvc::GenericFormModelImpl model;
  wayline_test::RecordingFormNotices notices;
  model.setDelegate(&notices);
  model.addGroup(u"h", u"f", true, false, false);
  CValue v(u"x");
  // The last argument decides about the notice: false adds the row silently, true on the next row
  // sends one.
  model.addRow(0, true, nullptr, &v, -1, -1, false);
  EXPECT_EQ(0, notices.all);
  model.addRow(0, false, u"Second", &v, 5, -1, true);
  EXPECT_EQ(1, notices.all);
  EXPECT_EQ(2, model.getRowsCount(0));
  EXPECT_EQ(u"", Text(model.getLabel(0, 0)));
  EXPECT_FALSE(model.isRowEnabled(0, 1));
  // The second row was given 5 as content image and -1 as status image; -1 means that the row has
  // none.
  EXPECT_TRUE(model.hasContentImage(0, 1));
  EXPECT_FALSE(model.hasStatusImage(0, 1));
  EXPECT_TRUE(model.getGroupFirstFlag(0));
  EXPECT_FALSE(model.getGroupSecondFlag(0));
  // Replaces the value as a whole, so the row's type changes from string to integer.
  model.setValue(0, 0, CValue(int32(4)));
  EXPECT_EQ(1, notices.all) << "setValue sends nothing";
  EXPECT_EQ(IValue::Integer, model.getValue(0, 0)->getType());
  CValue hint(u"type here");
  // Added silently, so the count is still 1 when the three rows are removed together and becomes
  // 2.
  model.addRowWithHint(0, true, u"Hinted", &v, &hint, false);
  EXPECT_TRUE(model.hasHint(0, 2));
  EXPECT_FALSE(model.hasHint(0, 0));
  EXPECT_EQ(u"type here", Text(model.getHint(0, 2)->getValueAsString()));
  model.removeAllRows(0, true);
  EXPECT_EQ(2, notices.all) << "exactly one notice for the removal";
  EXPECT_EQ(0, model.getRowsCount(0));
  model.removeAllGroups();
  EXPECT_EQ(2, notices.all);
  EXPECT_EQ(0, model.getGroupsCount());
  EXPECT_TRUE(notices.values.empty());
}

TEST_F(FormsTest, OutOfRangeIndexesAnswerNeutrallyAfterTheirReport) {
  Form form;
  mvc::GenericFormViewData& data = form.data();
  mvc::GenericFormModelImpl& model = form.model();
  const int asserts = log->Count("out of range");
  // One step outside on every side: group 0 has rows 0 to 3 and group 1 has row 0 alone, so {0, 4}
  // and {1, 1} are just past the end.
  struct {
    int32 g, r;
  } bad[] = {{-1, 0}, {2, 0}, {0, -1}, {0, 4}, {1, 1}};
  for (auto& b : bad) {
    EXPECT_EQ(u"", Text(data.getLabel(b.g, b.r)));
    EXPECT_EQ(u"", Text(data.getDetailedText(b.g, b.r)));
    EXPECT_FALSE(data.getValue(b.g, b.r)->isValid());
    EXPECT_FALSE(data.hasHint(b.g, b.r));
    EXPECT_FALSE(data.isRowEnabled(b.g, b.r));
    EXPECT_EQ(nullptr, data.getContentImage(b.g, b.r, {40, 30}));
    EXPECT_EQ(0, data.getItemActionsCount(b.g, b.r));
    // The setters get the same bad indexes and must leave the real rows as they are.
    model.setRowEnabled(b.g, b.r, false);
    model.setDetailedText(b.g, b.r, tq7ApiImpl::TStringImpl(u"d"));
    model.setValue(b.g, b.r, CValue(int32(1)));
  }
  EXPECT_GT(log->Count("out of range"), asserts);
  EXPECT_EQ(0, data.getRowsCount(7));
  EXPECT_EQ(u"", Text(data.getButtonLabel(1)));
  EXPECT_EQ(u"Go", Text(data.getButtonLabel(0)));
  // Writing through the neutral value changes no row.
  data.getValue(9, 9)->setValueAsInt(5);
  // A fresh read is still invalid, so the 5 written above did not stick to the answer for later
  // bad indexes.
  EXPECT_FALSE(data.getValue(9, 9)->isValid());
  EXPECT_EQ(IValue::String, data.getValue(0, 0)->getType());
}

TEST_F(FormsTest, ItemActionsAnswerFiveOutsideTheirRangeAndButtonsCountFromZero) {
  Form form;
  mvc::GenericFormViewData& data = form.data();
  // Index 0 and action 2 differ on purpose, so that a mix-up of the two would show.
  form.model().addItemAction(0, 0, 2, tq7ApiImpl::TStringImpl(u"Delete"));
  EXPECT_EQ(1, data.getItemActionsCount(0, 0));
  EXPECT_EQ(2, data.getItemAction(0, 0, 0));
  EXPECT_EQ(u"Delete", Text(data.getItemActionLabel(0, 0, 0)));
  // Below the range, just past the single action, and far beyond it.
  for (int32 i : {-1, 1, 50}) {
    EXPECT_EQ(5, data.getItemAction(0, 0, i)) << i;
    EXPECT_EQ(u"", Text(data.getItemActionLabel(0, 0, i))) << i;
  }
  EXPECT_TRUE(form.isFirstButton(0));
  EXPECT_FALSE(form.isFirstButton(1));
  EXPECT_FALSE(form.isFirstButton(-1));
  EXPECT_FALSE(form.isGenericFormScrollListWithMoveAction());
  EXPECT_TRUE(form.checkIsValueAllowed(0, 0, data.getValue(0, 0)));
}

TEST_F(FormsTest, TheNextTextRowSkipsBooleanRealAndBoundedRowsAcrossGroups) {
  Form form;
  int32 g = -1, r = -1;
  ASSERT_TRUE(form.data().findNextTextRow(0, 0, &g, &r));
  // From row 0 of group 0 the walk passes rows 1 to 3 and goes on into group 1.
  EXPECT_EQ(1, g);
  EXPECT_EQ(0, r);
  EXPECT_FALSE(form.data().findNextTextRow(1, 0, &g, &r)) << "the last text row";
  EXPECT_FALSE(form.data().findNextTextRow(0, 1, &g, &r)) << "a boolean row starts no walk";
  CValue unboundedInt(7);
  // Appended to group 0 as row 4, so the walk now stops there before it reaches group 1.
  form.addRow(0, true, u"Count", &unboundedInt, -1, -1, false);
  ASSERT_TRUE(form.data().findNextTextRow(0, 0, &g, &r));
  EXPECT_EQ(0, g);
  EXPECT_EQ(4, r) << "an unbounded integer row takes text";
}

TEST_F(FormsTest, DisplayBindsTheViewAndTheUsersChangeReachesTheModelSilently) {
  int destroyed = 0;
  // Allocated with new and never deleted here: the form ends itself after its view has closed, and
  // the counter tells when.
  Form* form = new Form(&destroyed);
  form->display();
  ASSERT_EQ(1u, factory.forms.size());
  wayline_test::RecordingFormView& view = *factory.forms[0];
  ASSERT_EQ(static_cast<mvc::GenericFormViewData*>(form), factory.formData.back());
  ASSERT_EQ(static_cast<mvc::GenericFormViewDelegate*>(form), view.delegate);
  // Java changes the row's own value in place and reports it.
  IValue* lat = form->data().getValue(0, 0);
  // This is the row's own value, so the report that follows passes the model the very object it
  // already holds.
  lat->setValueAsString(tq7ApiImpl::TStringImpl(u"42.5063"));
  view.delegate->didChangeValue(0, 0, lat);
  EXPECT_EQ(u"42.5063", Text(form->data().getValue(0, 0)->getValueAsString()));
  // Here the value is a separate object, so the model has to take its content over into the row.
  CValue proposed(u"1.5218");
  view.delegate->didChangeValue(1, 0, &proposed);
  EXPECT_EQ(u"1.5218", Text(form->data().getValue(1, 0)->getValueAsString()));
  // The view already shows what the user typed, so the change is not sent back to it; updates come
  // from the explicit calls below.
  EXPECT_EQ(0, view.updates);
  EXPECT_EQ(0, view.allUpdates);
  form->notifyDidUpdateValue(1, 0);
  form->notifyDidUpdateAllValues();
  EXPECT_EQ(1, view.updates);
  EXPECT_EQ(1, view.allUpdates);
  view.delegate->notifyButtonPressed(0);
  EXPECT_EQ(std::vector<int32>{0}, form->pressed);
  form->closeView(true);
  EXPECT_EQ(1, view.closeRequests);
  EXPECT_EQ(0, destroyed) << "alive until the view reports its closing";
  view.delegate->notifyCloseView();
  // A second report must not end the form twice. Destruction waits for the next tick, so the form
  // is still alive during both calls.
  view.delegate->notifyCloseView();
  EXPECT_EQ(0, destroyed);
  Tick(1);
  EXPECT_EQ(1, destroyed);
  // The factory keeps the view, so its counters can still be read after the form is gone.
  EXPECT_EQ(1, view.releases);
  Tick(5);
  EXPECT_EQ(1, destroyed);
}

TEST_F(FormsTest, AFormWithoutAViewCallsNoView) {
  // The factory is asked but returns no view, so every later call on the form has to cope without
  // one.
  factory.makeForms = false;
  int destroyed = 0;
  Form* form = new Form(&destroyed);
  form->display();
  EXPECT_EQ(1, log->Count("m_view"));
  form->closeView(true);
  form->notifyDidUpdateAllValues();
  // Without a view nobody reports a closing, so the form is ended directly.
  form->destroy();
  EXPECT_EQ(1, destroyed);
  ASSERT_EQ(1u, factory.formData.size()) << "the view was asked for";
  EXPECT_TRUE(factory.forms.empty()) << "none was made, none was called";
  // Now there is no factory at all, a different case with its own report in the log.
  mvc::SetViewFactory(nullptr);
  Form* lone = new Form();
  lone->display();
  EXPECT_EQ(1, log->Count("viewFactory"));
  lone->destroy();
}

}  // namespace
