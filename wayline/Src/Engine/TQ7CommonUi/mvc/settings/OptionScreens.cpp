/*
 * Implements the screens that edit a setting and report back by calling its handler with the key,
 * a value and kSettingWrite. The options list writes as soon as a choice is tapped. The two forms
 * write on a button or on submit, and otherwise when they close, with m_committed telling whether
 * that has happened. Each form is controller and model in one object and sets itself as its own
 * model. The confirmation only notes the pressed button and writes from its destructor.
 */
#include "Engine/TQ7CommonUi/mvc/settings/OptionScreens.h"

#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"

namespace mvc {

// ---- options list ----

OptionsListModel::OptionItem* OptionsListModel::option(int32 chapter, int32 row) {
  // Gives null for a missing row and for a row of another type, so callers must test the result.
  return dynamic_cast<OptionItem*>(getItem(chapter, row));
}

bool OptionsListModel::isChecked(int32 chapter, int32 row) {
  OptionItem* o = option(chapter, row);
  return o && o->isChecked();
}

void OptionsListModel::addOption(const tq7Api::IString& label, bool checked, const IValue& value, bool isAll) {
  // A choice needs a chapter to go into, so an untitled one is made when the caller added none.
  if (m_chapters.empty()) addOptionsChapter(tq7ApiImpl::TStringImpl());
  OptionItem* o = new OptionItem(label, value);
  o->setChecked(checked);
  // One pointer is kept, so the last choice added with isAll is the one selectItem treats as
  // standing for all.
  if (isAll) m_allOption = o;
  addItem(int32(m_chapters.size()) - 1, o, -1);
}

void OptionsListModel::write(const IValue& value) {
  if (!m_handler) return;
  // The handler takes a changeable reference. It gets a copy, so it cannot alter the value held by
  // the choice.
  CValue v;
  v = value;
  m_handler(m_key, v, kSettingWrite);
}

void OptionsListModel::selectItem(int32 chapter, int32 row) {
  OptionItem* tapped = option(chapter, row);
  if (!tapped) return;
  if (!m_multipleChoice) {
    // Tapping the chosen row again writes nothing, though the controller still closes the list.
    if (tapped->isChecked()) return;
    for (ItemIterator it = beginItems(); !it.atEnd(); ++it) {
      ModelItem* item = *it;
      if (item && item->isChecked()) {
        if (OptionItem* o = dynamic_cast<OptionItem*>(item)) o->setChecked(false);
        notify(it.chapter(), it.item());
        // The search stops at the first checked row, which relies on at most one being checked in
        // single-choice mode.
        break;
      }
    }
    tapped->setChecked(true);
    write(tapped->getOptionValue());
    notify(chapter, row);
    return;
  }
  // Several choices: the handler starts again from nothing, then hears
  // every choice that stays checked.
  if (m_handler) {
    CValue empty;
    m_handler(m_key, empty, kSettingWrite);
  }
  // Toggled before the loop, because the branches below decide by the new state of the tapped row.
  tapped->setChecked(!tapped->isChecked());
  const bool tappedIsAll = tapped == m_allOption;
  // Values are written in row order. With All, A and B checked, tapping A clears A, then clears
  // All without writing it, and writes B: the handler hears the empty value, then B.
  for (ItemIterator it = beginItems(); !it.atEnd(); ++it) {
    OptionItem* o = dynamic_cast<OptionItem*>(*it);
    if (!o) continue;
    if (o == tapped) {
      if (o->isChecked()) write(o->getOptionValue());
      continue;
    }
    if (o == m_allOption && o->isChecked() && !tappedIsAll) {
      o->setChecked(false);
      notify(it.chapter(), it.item());
    } else if (tappedIsAll && tapped->isChecked() && !o->isChecked()) {
      // Rows switched on here are not written themselves; the all choice writes its own value when
      // the loop reaches it. Clearing the all choice leaves the other rows as they are.
      o->setChecked(true);
      notify(it.chapter(), it.item());
    } else if (o->isChecked()) {
      write(o->getOptionValue());
    }
  }
  // The loop skips the tapped row's notification, so it is sent here.
  notify(chapter, row);
}

OptionsListController* OptionsListController::create(Displayable* parent) {
  OptionsListController* controller = new OptionsListController(parent);
  controller->setModel(new OptionsListModel());
  return controller;
}

void OptionsListController::onTap(int32 chapter, int32 row) {
  OptionsListModel* model = getOptionsModel();
  if (!model) return;
  model->selectItem(chapter, row);
  // Closing comes last, after the model has written the choice.
  if (!model->isMultipleChoice()) closeView(true);
}

// ---- one-value form ----

EditOptionFormController::EditOptionFormController(uint32 key, SettingHandler handler,
                                                   const tq7Api::IString& groupTitle, const IValue& value)
    : GenericFormController(nullptr), m_key(key), m_handler(handler) {
  // Kept so that commit still has a value to write if the row returns none.
  m_value = value;
  setModel(static_cast<GenericFormModelImpl*>(this));
  const tq7PWString header(groupTitle.GetBuffer(), uint32(groupTitle.GetLength()));
  addGroup(header.GetString(), u"", false, false, false);
  addRow(0, true, u"", &value, kNoImage, kNoImage, false);
}

void EditOptionFormController::commit() {
  // Set before the handler runs, so a close arriving meanwhile does not write a second time.
  m_committed = true;
  if (IValue* edited = GenericFormModelImpl::getValue(0, 0)) m_value = *edited;
  if (m_handler) m_handler(m_key, m_value, kSettingWrite);
}

void EditOptionFormController::notifyButtonPressed(int32) {
  commit();
  closeView(true);
}

void EditOptionFormController::notifyCloseView() {
  // Leaving without a button or submit stores the edit too; after either of those the flag
  // prevents a repeat.
  if (!m_committed) commit();
  GenericFormController::notifyCloseView();
}

// ---- several values ----

GenericEditOptionFormController::GenericEditOptionFormController(const tq7Api::IString& screenTitle)
    : GenericFormController(nullptr) {
  setModel(static_cast<GenericFormModelImpl*>(this));
  const tq7PWString title(screenTitle.GetBuffer(), uint32(screenTitle.GetLength()));
  GenericFormModelImpl::setTitle(title.GetString());
}

void GenericEditOptionFormController::addOptionGroup(uint32 key, SettingHandler handler, const tq7Api::IString& label,
                                                     const IValue& value, int32 keyboardType) {
  // Returning before anything is added keeps the three vectors in step with the groups: entry g
  // belongs to group g, which commit and getKeyboardType rely on.
  if (!handler) return;
  m_keys.push_back(key);
  m_handlers.push_back(handler);
  m_keyboardTypes.push_back(keyboardType);
  const tq7PWString header(label.GetBuffer(), uint32(label.GetLength()));
  addGroup(header.GetString(), u"", false, false, false);
  addRow(GenericFormModelImpl::getGroupsCount() - 1, true, u"", &value, kNoImage, kNoImage, false);
}

int32 GenericEditOptionFormController::getKeyboardType(int32 g, int32 r) {
  if (r != 0 || g < 0 || g >= int32(m_keyboardTypes.size())) return 0;
  return m_keyboardTypes[size_t(g)];
}

void GenericEditOptionFormController::commit() {
  m_committed = true;
  for (size_t g = 0; g < m_handlers.size(); ++g) {
    // Every group is written, edited or not. A fresh value per group means a row without one sends
    // an empty value and not the previous group's.
    CValue v;
    if (IValue* edited = GenericFormModelImpl::getValue(int32(g), 0)) v = *edited;
    m_handlers[g](m_keys[g], v, kSettingWrite);
  }
}

void GenericEditOptionFormController::notifyButtonPressed(int32) {
  commit();
  closeView(true);
}

void GenericEditOptionFormController::notifyCloseView() {
  if (!m_committed) commit();
  GenericFormController::notifyCloseView();
}

// ---- confirmation ----

ConfirmationDialogController::ConfirmationDialogController(int32 confirmIndex, uint32 key, SettingHandler handler,
                                                           const IValue& value)
    : m_key(key), m_handler(handler), m_confirmIndex(confirmIndex == 0 ? 0 : 1), m_otherIndex(confirmIndex == 0 ? 1 : 0) {
  m_value = value;
  const tq7PWString confirm = GetLocalizedString(kConfirmText), other = GetLocalizedString(kOtherText);
  // Buttons are added in index order to match didPushButton. Confirm index 0 gives confirm, other;
  // index 1 gives other, confirm.
  addButton(m_confirmIndex == 0 ? confirm.GetString() : other.GetString());
  addButton(m_confirmIndex == 0 ? other.GetString() : confirm.GetString());
}

ConfirmationDialogController* ConfirmationDialogController::create(int32 confirmIndex, uint32 key,
                                                                   SettingHandler handler, const IValue& value) {
  return new ConfirmationDialogController(confirmIndex, key, handler, value);
}

ConfirmationDialogController::~ConfirmationDialogController() {
  // Closing the dialog in any way other than the confirm button leaves the flag false and writes
  // nothing.
  if (!m_confirmed || !m_handler) return;
  // Replaces whatever value the creator passed in.
  m_value.setValueAsBoolean(true);
  m_handler(m_key, m_value, kSettingWrite);
}

void ConfirmationDialogController::show() { ControllerLauncher::Instance().Launch(this); }

void ConfirmationDialogController::didPushButton(int32 index) {
  if (index == m_confirmIndex) m_confirmed = true;
  closeView(true);
}

}  // namespace mvc
