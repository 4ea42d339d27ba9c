// The settings screen: the user-adjustable settings of the common UI's
// settings store in six chapters, every row a setting row over one key of
// the store; the rows open the option screens, the voices, cars and colour
// schemes lists, the safety-camera settings and the account screens. Each
// change is written to the store at once.
#pragma once
#include "Engine/TQ7CommonUi/mvc/settings/SettingsList.h"

namespace mvc {

class SettingsModelImpl : public SettingsListModel {
 public:
  enum { kTitle = 32, kSignIn = 627, kNoAccount = 629 };
  // Builds every row (the conditional rows of chapter 0 are decided here).
  SettingsModelImpl();

  // The account row's title follows the shop's account; every row changed.
  void reload() override;
  bool isEnabled(int32 chapter, int32 row) override;
  // The rows that show a unit text, redrawn after the unit system changed.
  void notifyUnitRows();

 protected:
  ~SettingsModelImpl() override {}

 private:
  std::pair<int32, int32> m_unitRows[3] = {{-1, -1}, {-1, -1}, {-1, -1}};
};

class SettingsControllerImpl : public SettingsListController {
 public:
  // A new settings screen (current when none is), launched.
  static SettingsControllerImpl* open();
  // The current settings screen or null.
  static SettingsControllerImpl* instance();
  ~SettingsControllerImpl() override;

 private:
  SettingsControllerImpl();
};

// The ids of the store's keys the screen shows.
namespace settings_keys {
enum : uint32 {
  kCarMode = 2, kMapLanguage = 4, kAvoidMotorways = 10, kAvoidTollRoads = 11, kAvoidFerries = 12,
  kSafetyInstalled = 14, kSafetyAlongRoute = 17, kSpeedOn = 18, kSaveMapsOnExternalStorage = 35, kCloudBackup = 38,
  kFullScreen = 39, kLocationAccess = 41, kBacklightOn = 47, kUnitSystem = 48, kNightColors = 49, kDrivingMode = 54,
  kTrafficInformation = 61, kSimulationSpeed = 65, kSafetyDistance = 69, kCameraHeight = 72,
  kNavLayoutScaleFactor = 75, kThresholdInside = 77, kThresholdOutside = 78, kColorScheme = 81,
  kVoiceLanguage = 82, kCar = 89,
  // Rows without a key of the store.
  kNone = 0
};
}

// The simulation-speed setting (key 65) as a bounded integer value: read,
// written, and opened as its one-value form from the settings screen.
uint32 SimulationSpeedSetting(uint32 key, CValue& value, uint32 operation);

// The unit text of a unit system (238 metric, 240 imperial, 242 any other).
int32 UnitTextId(int32 unitSystem);
// The store's unit system (0 when it cannot be read).
int32 StoredUnitSystem();
// An integer or real value with bounds and step whose own bounds lie within
// slack of them, formatted numberFormat followed by the unit text.
void MakeBoundedValue(CValue& out, bool real, double value, double low, double high, double step, double slack,
                      const char* numberFormat, int32 unitTextId);

}  // namespace mvc
