// The show screen's rows of a map layer that the common-UI settings switch:
// traffic ("ShowTraffic", 23) and buildings ("ShowBuildings", 25). A row is
// checked while its setting is on; toggling writes the opposite.
#pragma once
#include <TQ7CommonUiSettings.h>

#include "Engine/TQ7CommonUi/mvc/SimpleModelItem.h"

class ShowSettingItem : public SimpleModelItem {
 public:
  // Text and icon of the row; settings not owned (null: the row stays
  // unchecked and toggling does nothing).
  ShowSettingItem(tq7Api::ITQ7CommonUiSettings* settings, int32 settingId, int32 textId, int32 iconId);
  // The setting's value (false when it cannot be read).
  bool isChecked() override;
  // Writes the setting as the negation of the checked state; the check mark
  // is drawn again next time.
  void toggle();
  int32 getSettingId() const { return m_settingId; }

 private:
  tq7Api::ITQ7CommonUiSettings* m_settings;
  int32 m_settingId;
};

class ShowTrafficItem : public ShowSettingItem {
 public:
  enum : int32 { kSetting = 23, kText = 143, kIcon = 22082 };
  explicit ShowTrafficItem(tq7Api::ITQ7CommonUiSettings* settings)
      : ShowSettingItem(settings, kSetting, kText, kIcon) {}
};

class ShowBuildingsItem : public ShowSettingItem {
 public:
  enum : int32 { kSetting = 25, kText = 118, kIcon = 22076 };
  explicit ShowBuildingsItem(tq7Api::ITQ7CommonUiSettings* settings)
      : ShowSettingItem(settings, kSetting, kText, kIcon) {}
};
