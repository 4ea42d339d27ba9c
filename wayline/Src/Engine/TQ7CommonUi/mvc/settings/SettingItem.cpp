/*
 * Passes a row's read, committed write and tap to its single handler, together with the row's key
 * and its own value object.
 */
#include "Engine/TQ7CommonUi/mvc/settings/SettingItem.h"

#include <TQ7CommonUiSettings.h>

#include "Engine/StringRes/CommonUiAccessors.h"

namespace mvc {

SettingItem::SettingItem(const tq7Api::IString& title, uint32 key, SettingHandler handler)
    : m_handler(handler), m_key(key) {
  m_title.Assign(title);
  m_value.setValueAsString(title);
}

SettingItem::~SettingItem() {}

CValue& SettingItem::getValue() {
  // The handler fills m_value in place; one that leaves it alone makes the row show its previous
  // value again.
  if (m_handler) m_handler(m_key, m_value, kSettingRead);
  return m_value;
}

void SettingItem::setValue(const IValue& v, bool commit) {
  m_value = v;
  if (commit && m_handler) m_handler(m_key, m_value, kSettingWrite);
}

void SettingItem::activate() {
  if (m_handler) m_handler(m_key, m_value, kSettingActivate);
}

tq7Api::ITQ7CommonUiSettings* GetSettingsStore() { return GetCommonUiSettingsStore(); }

uint32 SettingBoolHandler(uint32 key, CValue& value, uint32 operation) {
  return CommonUiBoolSettingAccessor(key, &value, operation);
}

}  // namespace mvc
