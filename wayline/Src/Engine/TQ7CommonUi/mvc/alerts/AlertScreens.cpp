/*
 * Builds the two parts of the alert editor's screen and carries the user's input to the editor.
 * The settings live in the editor: the form's rows are filled from it, and each change goes back
 * through its change methods. showChannel rebuilds the form for another tab, while syncState only
 * refreshes the rows already there. Rows are known by chapter and index alone, so the order in
 * which showChannel adds them must agree with didChangeValue, getKeyboardType and the editor.
 */
#include "Engine/TQ7CommonUi/mvc/alerts/AlertScreens.h"

#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/mvc/Value.h"
#include "Engine/TQ7CommonUi/mvc/alerts/AlertController.h"

namespace mvc {

namespace {

CValue Switch(bool on) { return CValue(on); }
CValue Text(const tq7PWString& text) { return CValue(text.GetString() ? text.GetString() : u""); }

}  // namespace

// Sets only the title, the Save button and the delegate. The form has no rows until showChannel
// runs, and m_tab stays -1 until then.
AlertTopViewController::AlertTopViewController(AlertController* editor)
    : GenericFormController(nullptr), m_editor(editor), m_form(new GenericFormModelImpl()) {
  m_form->setTitle(GetLocalizedString(kTitleText).GetString());
  m_form->addButton(GetLocalizedString(kSaveText).GetString());
  m_form->setDelegate(this);
  setModel(m_form);
}

AlertTopViewController::~AlertTopViewController() {
  // Detached before the form is destroyed, so the base class is not left pointing at a dead model.
  setModel(nullptr);
  if (m_form) m_form->destroy();
  m_form = nullptr;
}

// The tab has to be checked as well, because row 1 of chapter 1 is the address only on the e-mail
// tab; on the other two it is the arriving text.
int32 AlertTopViewController::getKeyboardType(int32 g, int32 r) {
  return m_tab == AlertController::kEmail && g == 1 && r == 1 ? kEmailKeyboard : kPlainKeyboard;
}

void AlertTopViewController::showChannel(int32 key) {
  // Asking for the tab already shown changes nothing, so changed settings on the same tab need
  // syncState instead.
  if (key == m_tab || !m_editor) return;
  m_tab = key;
  const bool enabled = m_editor->IsEnabled();
  const TAlertChannel& c = m_editor->Channel(key);
  m_form->removeAllGroups();
  // Chapter 0: the alert's switch, its name and the radius of its area.
  m_form->addGroup(u"", u"", false, false, false);
  const CValue on = Switch(enabled);
  // Enabled regardless of the alert's state, otherwise an alert that is switched off could not be
  // switched on again.
  m_form->addRow(0, true, GetLocalizedString(kEnabledText).GetString(), &on, -1, -1, false);
  const CValue name = Text(m_editor->GetName());
  m_form->addRow(0, enabled, GetLocalizedString(kNameText).GetString(), &name, -1, -1, false);
  // Bounds, step, value and unit text all come from the editor, so the choice of distance unit
  // stays there.
  const TAlertRadiusRow r = m_editor->BuildRadiusRow();
  CValue radius;
  radius.setBounded(true);
  radius.GetMinValue()->setValueAsInt(r.low);
  radius.GetMaxValue()->setValueAsInt(r.high);
  radius.GetStepValue()->setValueAsInt(r.step);
  radius.setValueAsInt(r.value);
  const tq7ApiImpl::TStringImpl unit(GetLocalizedString(r.unitTextId).GetString());
  tq7ApiImpl::TStringImpl format;
  CValue::MakeUnitFormat("%d ", unit, &format);
  radius.setFormat(format);
  m_form->addRow(0, enabled, GetLocalizedString(kRadiusText).GetString(), &radius, -1, -1, false);
  // Chapter 1: the channel's switch and texts.
  m_form->addGroup(u"", u"", false, false, false);
  const int32 title = key == AlertController::kEmail ? kEmailText : key == AlertController::kTwitter ? kTwitterText : kFacebookText;
  const CValue channel = Switch(c.enabled);
  m_form->addRow(1, enabled, GetLocalizedString(title).GetString(), &channel, -1, -1, false);
  // This extra row shifts the ones below: arriving and leaving are rows 2 and 3 on the e-mail tab,
  // but 1 and 2 on the others.
  if (key == AlertController::kEmail) {
    const CValue address = Text(m_editor->GetAddressText());
    m_form->addRow(1, enabled, GetLocalizedString(kAddressText).GetString(), &address, -1, -1, false);
  }
  const CValue arriving = Text(c.arriving), leaving = Text(c.leaving);
  m_form->addRow(1, enabled, GetLocalizedString(kArrivingText).GetString(), &arriving, -1, -1, false);
  m_form->addRow(1, enabled, GetLocalizedString(kLeavingText).GetString(), &leaving, -1, -1, false);
  const tq7PWString& detail = m_editor->GetSwitchDetail();
  m_form->setDetailedText(1, 0, tq7ApiImpl::TStringImpl(detail.GetString() ? detail.GetString() : u""));
  m_form->notifyDidUpdateAllValues();
}

// Tells the form model's side first and then the platform view, which is skipped while the editor
// has none.
void AlertTopViewController::Notify(int32 g, int32 r) {
  m_form->notifyDidUpdateValue(g, r);
  if (AlertView* view = m_editor ? m_editor->GetAlertView() : nullptr) view->didUpdateValue(AlertController::kFormPart, g, r);
}

// Does nothing before the first showChannel, as no rows exist yet. Name, radius and message values
// are left as they are; only the enabled states, the channel's switch and its detail are
// refreshed.
void AlertTopViewController::syncState() {
  if (!m_editor || m_tab < 0) return;
  const bool enabled = m_editor->IsEnabled();
  // Starts at row 1 to leave the alert's own switch usable, whereas chapter 1 is covered from row
  // 0.
  for (int32 r = 1; r < m_form->getRowsCount(0); ++r) m_form->setRowEnabled(0, r, enabled);
  for (int32 r = 0; r < m_form->getRowsCount(1); ++r) m_form->setRowEnabled(1, r, enabled);
  const CValue channel = Switch(m_editor->Channel(m_tab).enabled);
  m_form->setValue(1, 0, channel);
  const tq7PWString& detail = m_editor->GetSwitchDetail();
  m_form->setDetailedText(1, 0, tq7ApiImpl::TStringImpl(detail.GetString() ? detail.GetString() : u""));
  Notify(1, 0);
  if (AlertView* view = m_editor->GetAlertView()) view->didUpdateAllValues(AlertController::kFormPart);
}

// Sorts a change by position: row 0 of either chapter is a switch, row 2 of chapter 0 the radius,
// and the rest is text. The editor gets the bare chapter and row, so for (1, 1) it must know the
// tab to tell an address from an arriving text.
void AlertTopViewController::didChangeValue(int32 g, int32 r, IValue* value) {
  GenericFormController::didChangeValue(g, r, value);
  if (!value || !m_editor) return;
  const bool switchRow = r == 0;
  if (switchRow) {
    m_editor->changeSwitch(g, r, value->getValueAsBoolean());
  } else if (g == 0 && r == 2) {
    m_editor->changeRadius(value->getValueAsInt());
  } else {
    const tq7Api::IString* text = value->getValueAsString();
    m_editor->changeText(g, r, text ? tq7PWString(text->GetBuffer(), text->GetLength()) : tq7PWString(u""));
  }
}

void AlertTopViewController::notifyButtonPressed(int32 index) {
  if (index == 0 && m_editor) m_editor->save();
}

void AlertTopViewController::notifyCloseView() {
  // Destruction is deferred because the editor owns this controller, whose method is still
  // running.
  if (m_editor) m_editor->asyncDestroy();
}

// Clearing first keeps a repeated call from doubling the icons. Their order fixes the item numbers
// that reach tapTab: 0 e-mail, 1 Twitter, 2 Facebook.
bool AlertBottomViewModel::initialize() {
  clear();
  addChapter(u"", -1);
  for (int32 icon : {kEmailIcon, kTwitterIcon, kFacebookIcon}) addItem(0, new TabItem(icon), -1);
  return true;
}

AlertBottomViewController::AlertBottomViewController(AlertController* editor) : GenericControllerImpl(nullptr), m_editor(editor) {
  AlertBottomViewModel* model = new AlertBottomViewModel();
  // Filled before it is attached, so the controller never holds a model without its tabs.
  model->initialize();
  setModel(model);
}

void AlertBottomViewController::didTapItem(int32 chapter, int32 item) {
  if (chapter != 0 || !m_editor || !tabs()) return;
  m_editor->tapTab(item);
  // The selection is read back from the editor instead of taken from the tapped item, since the
  // editor may refuse the change; the bar is then redrawn with the tab that really applies.
  tabs()->setSelected(m_editor->GetSelectedTab());
  if (AlertView* view = m_editor->GetAlertView()) view->didUpdateAllValues(AlertController::kTabsPart);
}

void AlertBottomViewController::notifyCloseView() {
  if (m_editor) m_editor->asyncDestroy();
}

}  // namespace mvc
