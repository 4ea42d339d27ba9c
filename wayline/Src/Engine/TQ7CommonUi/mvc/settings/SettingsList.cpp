/*
 * Connects the settings view to the setting rows. The view's reads go through the controller and
 * model to a row's handler; taps and changed values take the same path. A row that needs redrawing
 * is queued by position and redrawn at once or one timer call later.
 */
#include "Engine/TQ7CommonUi/mvc/settings/SettingsList.h"

#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Platform/Timers.h"

namespace mvc {

IValue* SettingsListModel::getViewStatusValue(int32 chapter, int32 row) {
  SettingItem* s = getSetting(chapter, row);
  return s ? &s->getValue() : nullptr;
}

void SettingsListModel::addSetting(int32 chapter, int32 titleId, uint32 key, SettingHandler handler) {
  const tq7ApiImpl::TStringImpl title(GetLocalizedString(titleId).GetString());
  addItem(chapter, new SettingItem(title, key, handler), -1);
}

// Deferred redraws are bound to this controller, so they must be cancelled before it goes away.
SettingsListController::~SettingsListController() { tq7PEmulTimer::CancelCalls(this); }

void SettingsListController::createView() {
  auto* factory = dynamic_cast<ScreenViewFactory*>(GetViewFactory());
  SettingsView* view = factory ? factory->createSettingsView(&m_side) : nullptr;
  m_settingsView = view;
  m_view = view;
  if (view) view->setDelegate(static_cast<SettingsViewDelegate*>(&m_side));
}

void SettingsListController::childDestroyed(Displayable* child) {
  GenericControllerImpl::childDestroyed(child);
  // A closing child may have changed the setting whose row opened it, so that row is redrawn.
  if (m_tappedChapter >= 0 && getSettingsView()) {
    m_pendingRows.emplace_back(m_tappedChapter, m_tappedRow);
    redrawFirstPending();
  }
  m_tappedChapter = m_tappedRow = -1;
}

void SettingsListController::onTap(int32 chapter, int32 row) {
  SettingsListModel* model = getSettingsModel();
  SettingItem* s = model ? model->getSetting(chapter, row) : nullptr;
  if (!s) return;
  m_tappedChapter = chapter;
  m_tappedRow = row;
  s->activate();
}

IValue* SettingsListController::getViewStatusValue(int32 chapter, int32 row) {
  SettingsListModel* model = getSettingsModel();
  return model ? model->getViewStatusValue(chapter, row) : nullptr;
}

void SettingsListController::onViewStatusValueChanged(int32 chapter, int32 row, IValue* value) {
  SettingsListModel* model = getSettingsModel();
  SettingItem* s = model ? model->getSetting(chapter, row) : nullptr;
  if (!s || !value) return;
  model->scratch() = *value;
  s->setValue(model->scratch(), true);
  // One entry is queued for each redraw call, and each call takes one entry off. Two changes
  // before the timer runs therefore give two calls and two redraws, oldest first.
  m_pendingRows.emplace_back(chapter, row);
  if (m_defer)
    tq7PEmulTimer::CallLater(1, tq7std::bind(this, &SettingsListController::redrawFirstPending));
  else
    redrawFirstPending();
}

void SettingsListController::redrawFirstPending() {
  if (m_pendingRows.empty()) return;
  const std::pair<int32, int32> row = m_pendingRows.front();
  m_pendingRows.pop_front();
  if (SettingsView* view = getSettingsView()) view->didUpdateItemValue(row.first, row.second);
}

}  // namespace mvc
