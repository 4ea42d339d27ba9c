/*
 * Builds the safety camera settings screen and the handlers behind two of its rows. Each of these
 * handlers plays both sides: activating the row opens a form or a dialog that is given the same
 * handler, which is later called again to write. The screen registers itself in g_current, so the
 * handlers can use it as parent and close it. The distance handler also remembers the number its
 * form opened with, to recognise an unchanged one.
 */
#include "Engine/TQ7CommonUi/mvc/settings/SafetyCamerasSettings.h"

#include <TQ7CommonUiSettings.h>

#include <cmath>

#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/mvc/settings/OptionScreens.h"
#include "Engine/TQ7CommonUi/mvc/settings/SettingsScreen.h"

namespace mvc {

using namespace settings_keys;

namespace {

SafetyCamerasSettingsControllerImpl* g_current = nullptr;

tq7ApiImpl::TStringImpl Text(int32 id) { return tq7ApiImpl::TStringImpl(GetLocalizedString(id).GetString()); }

// The distance when the form opened: written back only when changed.
bool g_rememberedKnown = false;
int32 g_remembered = 0;

uint32 DistanceHandler(uint32 key, CValue& value, uint32 operation) {
  tq7Api::ITQ7CommonUiSettings* store = GetSettingsStore();
  if (!store) return 0;
  if (operation == kSettingRead) {
    double stored = 0;
    if (!store->GetDouble(int(key), stored)) return 0;
    // Rounds to the nearest whole number, halves away from zero: 72.5 becomes 73 and -72.5 becomes
    // -73.
    const int32 n = int32(stored < 0 ? std::ceil(stored - 0.5) : std::floor(stored + 0.5));
    const int32 units = StoredUnitSystem();
    // The limits follow the unit system: 0 gives 50 to 1000, 1 gives 55 to 1094, any other 164 to
    // 3281. The stored number itself is not converted here.
    const int32 low = units == 0 ? 50 : (units == 1 ? 55 : 164);
    const int32 high = units == 0 ? 1000 : (units == 1 ? 1094 : 3281);
    MakeBoundedValue(value, false, n, low, high, 1, 0, "%d ", UnitTextId(units));
  } else if (operation == kSettingWrite) {
    if (!value.isValid()) return 0;
    const int32 n = value.getValueAsInt();
    // The form commits even when nothing was edited. Skipping an equal number keeps the stored
    // fraction: 99.6 is shown as 100, and closing the form leaves 99.6 in place.
    if (g_rememberedKnown && n == g_remembered) return 0;
    store->SetDouble(int(key), double(n));
    g_rememberedKnown = true;
    g_remembered = n;
  } else if (operation == kSettingActivate) {
    CValue v;
    DistanceHandler(key, v, kSettingRead);
    // Must be set before the launch, since the form's write compares against it.
    g_rememberedKnown = true;
    g_remembered = v.getValueAsInt();
    EditOptionFormController* form = new EditOptionFormController(key, DistanceHandler, tq7ApiImpl::TStringImpl(), v);
    form->setValue(0, 0, v);
    form->GenericFormModelImpl::setTitle(GetLocalizedString(446).GetString());
    form->keyboardType = 2;
    form->setParent(SafetyCamerasSettingsControllerImpl::instance());
    ControllerLauncher::Instance().Launch(form);
  }
  return 0;
}

uint32 RemovalHandler(uint32 key, CValue& value, uint32 operation) {
  if (operation == kSettingRead) {
    value.setValueAsString(tq7ApiImpl::TStringImpl());
  } else if (operation == kSettingWrite) {
    // The value is not looked at: the dialog calls this only after the confirm button.
    if (tq7Api::ITQ7CommonUiSettings* store = GetSettingsStore()) store->SetBool(int(key), false);
    // The removal row is chosen when the model is built, so the screen is closed rather than left
    // showing it.
    if (SafetyCamerasSettingsControllerImpl* screen = SafetyCamerasSettingsControllerImpl::instance())
      screen->closeView(true);
  } else if (operation == kSettingActivate) {
    // Index 0 puts the confirm button first. An empty value is enough, as the dialog sets it to
    // true before writing.
    ConfirmationDialogController* dialog = ConfirmationDialogController::create(0, key, RemovalHandler, CValue());
    dialog->setTexts(tq7ApiImpl::TStringImpl(), Text(758));
    dialog->setParent(SafetyCamerasSettingsControllerImpl::instance());
    dialog->show();
  }
  return 0;
}

}  // namespace

SafetyCamerasSettingsModelImpl::SafetyCamerasSettingsModelImpl() {
  setTitle(GetLocalizedString(kTitle).GetString());
  const int32 ch = addChapter(GetLocalizedString(407).GetString(), -1);
  addSetting(ch, 445, kSafetyAlongRoute, SettingBoolHandler);
  addSetting(ch, 446, kSafetyDistance, DistanceHandler);
  bool installed = false;
  tq7Api::ITQ7CommonUiSettings* store = GetSettingsStore();
  // The removal row appears only when the setting can be read and is true.
  if (store && store->GetBool(int(kSafetyInstalled), installed) && installed)
    addSetting(ch, 757, kSafetyInstalled, RemovalHandler);
}

SafetyCamerasSettingsControllerImpl::SafetyCamerasSettingsControllerImpl() : SettingsListController(false) {
  // The first live screen stays registered; a further one does not replace it.
  if (!g_current) g_current = this;
}

SafetyCamerasSettingsControllerImpl::~SafetyCamerasSettingsControllerImpl() {
  // Only the registered screen clears the pointer, so the end of another one leaves it valid.
  if (g_current == this) g_current = nullptr;
}

SafetyCamerasSettingsControllerImpl* SafetyCamerasSettingsControllerImpl::instance() { return g_current; }

SafetyCamerasSettingsControllerImpl* SafetyCamerasSettingsControllerImpl::create() {
  SafetyCamerasSettingsControllerImpl* controller = new SafetyCamerasSettingsControllerImpl();
  SafetyCamerasSettingsModelImpl* model = new SafetyCamerasSettingsModelImpl();
  model->initialize();
  controller->setModel(model);
  ControllerLauncher::Instance().Launch(controller);
  return controller;
}

}  // namespace mvc
