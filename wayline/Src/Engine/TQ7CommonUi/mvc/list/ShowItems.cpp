/*
 * Keeps no copy of the setting: the constructor resolves the row's text once, while isChecked
 * reads the store at each call and toggle writes the opposite of that reading.
 */
#include "Engine/TQ7CommonUi/mvc/list/ShowItems.h"

#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"

namespace {
tq7ApiImpl::TStringImpl LocalText(int32 id) {
  const tq7PWString text = GetLocalizedString(id);
  tq7ApiImpl::TStringImpl out;
  out.Assign(text.GetString(), int32(text.GetLength()));
  return out;
}
}  // namespace

ShowSettingItem::ShowSettingItem(tq7Api::ITQ7CommonUiSettings* settings, int32 settingId, int32 textId,
                                 int32 iconId)
    : SimpleModelItem(nullptr, iconId), m_settings(settings), m_settingId(settingId) {
  setText(LocalText(textId));
}

bool ShowSettingItem::isChecked() {
  bool on = false;
  if (!m_settings || !m_settings->GetBool(m_settingId, on)) return false;
  return on;
}

void ShowSettingItem::toggle() {
  if (!m_settings) return;
  const bool on = isChecked();
  // A refused write leaves the state unchanged, so the drawn mark is kept.
  if (m_settings->SetBool(m_settingId, !on)) releaseStatusImage();
}
