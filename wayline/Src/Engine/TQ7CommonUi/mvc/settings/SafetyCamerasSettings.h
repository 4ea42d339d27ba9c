// The safety-camera settings: a second settings list, opened from the
// settings screen's safety-camera row while safety cameras are installed:
// warnings along the route, the warning distance, and their removal.
// Changed values are redrawn at once, not on the next tick.
#pragma once
#include "Engine/TQ7CommonUi/mvc/settings/SettingsList.h"

namespace mvc {

class SafetyCamerasSettingsModelImpl : public SettingsListModel {
 public:
  enum { kTitle = 704 };
  // The removal row only while safety cameras are installed.
  SafetyCamerasSettingsModelImpl();

 protected:
  ~SafetyCamerasSettingsModelImpl() override {}
};

class SafetyCamerasSettingsControllerImpl : public SettingsListController {
 public:
  // A new screen (current when none is), launched; the creator links it.
  static SafetyCamerasSettingsControllerImpl* create();
  static SafetyCamerasSettingsControllerImpl* instance();
  ~SafetyCamerasSettingsControllerImpl() override;

 private:
  SafetyCamerasSettingsControllerImpl();
};

}  // namespace mvc
