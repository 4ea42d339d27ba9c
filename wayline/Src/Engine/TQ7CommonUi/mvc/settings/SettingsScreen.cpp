/*
 * Builds the main settings screen and holds the handlers that give its rows their behaviour. The
 * model's constructor ties a title, a store key and a handler to each row; the handler then reads
 * or writes the settings store, or answers a tap by opening an options screen, a form, a dialog or
 * a content list. Option screens and forms are given a handler from here too, so a choice made
 * there can come back as a write. Handlers reach the open screen through g_current and skip its
 * redraw when there is none. Some rows are addressed by position, so the order in which they are
 * added matters.
 */
#include "Engine/TQ7CommonUi/mvc/settings/SettingsScreen.h"

#include <CommonUiListener.h>
#include <TQ7CommonUiSettings.h>

#include <cmath>
#include <string>
#include <vector>

#include "Engine/Extras/ContentManager.h"
#include "Engine/Extras/ContentStoreItem.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/MapServicePreferences.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/TQ7CommonUi/ExtrasDownloadManager.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSettings.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/mvc/list/ShopController.h"
#include "Engine/TQ7CommonUi/mvc/settings/OptionScreens.h"
#include "Engine/TQ7CommonUi/mvc/settings/SafetyCamerasSettings.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"

namespace mvc {

using namespace settings_keys;

namespace {

// The screen the handlers redraw and use as parent for what they open. Not owned: the constructor
// sets it and the destructor clears it.
SettingsControllerImpl* g_current = nullptr;

// kNotFound is a UI string id, while the two row constants are positions in chapter 0 and must
// match the order in which the model's constructor adds its rows.
enum { kNotFound = 423, kAccountNameRow = 2, kSignOutRow = 3 };

tq7ApiImpl::TStringImpl Text(int32 id) { return tq7ApiImpl::TStringImpl(GetLocalizedString(id).GetString()); }
tq7Api::ITQ7CommonUiSettings* Store() { return GetSettingsStore(); }

// Null while no settings screen exists or its model is of another type; callers then store the
// change without redrawing anything.
SettingsModelImpl* CurrentModel() {
  SettingsControllerImpl* c = SettingsControllerImpl::instance();
  return c ? dynamic_cast<SettingsModelImpl*>(c->getSettingsModel()) : nullptr;
}

tq7Api::ITQ7CommonUIListener* UiListener() {
  return CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance()->GetUiListener() : nullptr;
}

// ---- rows of fixed choices ----

struct Choice {
  // The UI string id shown for the value. The text itself is looked up when a row is read or an
  // options screen is built.
  int32 text;
  int32 value;
};

struct ChoiceSetting {
  uint32 key;
  int32 title;
  // Selects GetBool and SetBool instead of the integer calls. The table still lists such values as
  // 0 and 1.
  bool boolean;
  std::vector<Choice> status;
  // The text of a stored value outside the status list (-1: the row keeps
  // its previous text).
  int32 otherStatus;
  // A stored value above the last status value reads as the last.
  bool atLeastLast;
  // Kept apart from the status list because the options screen can use another order or offer
  // more: the unit system has two status entries but three options.
  std::vector<Choice> options;
};

const std::vector<ChoiceSetting>& ChoiceSettings() {
  static const std::vector<ChoiceSetting> table = {
      {kUnitSystem, 417, false, {{418, 0}, {657, 1}}, 658, false, {{418, 0}, {657, 1}, {658, 2}}},
      {kSaveMapsOnExternalStorage, 776, true, {{777, 0}, {778, 1}}, -1, false, {{778, 1}, {777, 0}}},
      {kNightColors, 190, false, {{421, 0}, {420, 1}, {429, 2}}, -1, true, {{429, 2}, {420, 1}, {421, 0}}},
      {kMapLanguage, 428, true, {{429, 0}, {430, 1}}, -1, false, {{429, 0}, {430, 1}}},
      {kDrivingMode, 431, false, {{517, 0}, {518, 1}, {432, 2}}, -1, false, {{517, 0}, {518, 1}, {432, 2}}},
      {kTrafficInformation, 659, false, {{429, 0}, {432, 1}, {421, 2}}, -1, false, {{429, 0}, {432, 1}, {421, 2}}},
  };
  return table;
}

// Null for a key without a table entry, in which case ChoiceHandler does nothing.
const ChoiceSetting* FindChoiceSetting(uint32 key) {
  for (const ChoiceSetting& s : ChoiceSettings())
    if (s.key == key) return &s;
  return nullptr;
}

// Writes out only on success, so a caller's preset value survives a missing store or a failed
// read. Booleans come back as 0 or 1 to be comparable with the table's values.
bool ReadStored(const ChoiceSetting& s, int32& out) {
  tq7Api::ITQ7CommonUiSettings* store = Store();
  if (!store) return false;
  if (s.boolean) {
    bool on = false;
    if (!store->GetBool(int(s.key), on)) return false;
    out = on ? 1 : 0;
    return true;
  }
  int v = 0;
  if (!store->GetInt(int(s.key), v)) return false;
  out = v;
  // For night colours the last status value is 2, so a stored 5 reads as 2 and shows text 429.
  if (s.atLeastLast && !s.status.empty() && out > s.status.back().value) out = s.status.back().value;
  return true;
}

// Gives an option the type its setting is stored in, so that choosing it hands ChoiceHandler a
// boolean or an integer to write.
CValue ChoiceValue(bool boolean, int32 v) { return boolean ? CValue(v != 0) : CValue(v); }

// An options screen titled titleId under the settings screen, launched.
OptionsListController* OpenOptions(int32 titleId, uint32 key, SettingHandler handler) {
  // The screen is only built here. The calling handler adds its options and launches it
  // afterwards, so it opens with its rows in place.
  OptionsListController* c = OptionsListController::create(SettingsControllerImpl::instance());
  c->setTitle(Text(titleId));
  c->getOptionsModel()->addOptionsChapter(tq7ApiImpl::TStringImpl());
  c->getOptionsModel()->setHandler(key, handler);
  return c;
}

void Launch(Displayable* d) { ControllerLauncher::Instance().Launch(d); }

// Serves every setting in the ChoiceSettings table, both as the handler of the row and as the
// handler of the options screen the row opens.
uint32 ChoiceHandler(uint32 key, CValue& value, uint32 operation) {
  const ChoiceSetting* s = FindChoiceSetting(key);
  tq7Api::ITQ7CommonUiSettings* store = Store();
  if (!s) return 0;
  if (operation == kSettingRead) {
    int32 v = 0;
    if (!ReadStored(*s, v)) return 0;
    // A unit system of 1 finds text 657 in the status list. A stored 2 is not listed there, so the
    // fallback 658 stays. A fallback of -1 leaves the value untouched.
    int32 text = s->otherStatus;
    for (const Choice& c : s->status)
      if (c.value == v) text = c.text;
    if (text >= 0) value.setValueAsString(Text(text));
  } else if (operation == kSettingWrite) {
    if (!store || !value.isValid()) return 0;
    if (s->boolean)
      store->SetBool(int(key), value.getValueAsBoolean());
    else
      store->SetInt(int(key), value.getValueAsInt());
    // Other rows depend on the unit system, such as the camera height with its unit text, so they
    // are redrawn together with this one.
    if (key == kUnitSystem)
      if (SettingsModelImpl* model = CurrentModel()) model->notifyUnitRows();
  } else if (operation == kSettingActivate) {
    int32 v = -1;
    // When the setting cannot be read, no option is marked as the current one.
    const bool known = ReadStored(*s, v);
    OptionsListController* c = OpenOptions(s->title, key, ChoiceHandler);
    for (const Choice& o : s->options)
      c->getOptionsModel()->addOption(Text(o.text), known && o.value == v, ChoiceValue(s->boolean, o.value), false);
    Launch(c);
  }
  return 0;
}

// ---- the backlight: a bit mask of several choices ----

uint32 BacklightHandler(uint32 key, CValue& value, uint32 operation) {
  tq7Api::ITQ7CommonUiSettings* store = Store();
  int stored = 0;
  const bool known = store && store->GetInt(int(key), stored);
  if (operation == kSettingRead) {
    // The whole mask is compared, not its single bits: 3 shows text 416 and 7 shows text 412. A
    // mask outside this list leaves the row's text as it was.
    static const Choice kStatus[] = {{413, 0}, {414, 1}, {415, 2}, {416, 3}, {412, 7}};
    if (!known) return 0;
    for (const Choice& c : kStatus)
      if (c.value == stored) value.setValueAsString(Text(c.text));
  } else if (operation == kSettingWrite) {
    // Integer writes add bits to the stored mask and cannot remove one; only an empty value clears
    // it. An empty value, then 1, then 2 therefore stores 0, 1 and finally 3.
    if (!store) return 0;
    // An empty value starts again from nothing.
    if (value.getType() == IValue::None)
      store->SetInt(int(key), 0);
    else if (value.getType() == IValue::Integer)
      store->SetInt(int(key), (known ? stored : 0) | value.getValueAsInt());
  } else if (operation == kSettingActivate) {
    OptionsListController* c = OpenOptions(411, key, BacklightHandler);
    OptionsListModel* m = c->getOptionsModel();
    // The full mask has an option of its own, while the other two test one bit each. A stored 7
    // marks all three options, and a stored 3 marks only texts 414 and 415.
    m->addOption(Text(412), known && stored == 7, CValue(int32(7)), true);
    m->addOption(Text(414), known && (stored & 1) != 0, CValue(int32(1)), false);
    m->addOption(Text(415), known && (stored & 2) != 0, CValue(int32(2)), false);
    m->setMultipleChoice(true);
    Launch(c);
  }
  return 0;
}

// ---- the navigation layout's scale: three steps of a real ----

int32 ScaleIndex(double factor) { return factor < 1.15 ? 0 : (factor > 1.35 ? 2 : 1); }

// The row and its options work with an index from 0 to 2, while the store keeps a factor. The
// written factors 1.0, 1.25 and 1.5 fall on different sides of the limits 1.15 and 1.35, so each
// reads back as the index it was written for. Another stored factor shows as the step whose range
// it lies in: 1.3 is index 1.
uint32 ScaleHandler(uint32 key, CValue& value, uint32 operation) {
  tq7Api::ITQ7CommonUiSettings* store = Store();
  double stored = 0;
  const bool known = store && store->GetDouble(int(key), stored);
  static const int32 kTexts[3] = {709, 710, 711};
  if (operation == kSettingRead) {
    if (known) value.setValueAsString(Text(kTexts[ScaleIndex(stored)]));
  } else if (operation == kSettingWrite) {
    if (!store || !value.isValid()) return 0;
    const int32 index = value.getValueAsInt();
    // Any index other than 0 and 1 stores the largest factor.
    store->SetDouble(int(key), index == 0 ? 1.0 : (index == 1 ? 1.25 : 1.5));
  } else if (operation == kSettingActivate) {
    OptionsListController* c = OpenOptions(708, key, ScaleHandler);
    for (int32 i = 0; i < 3; ++i)
      c->getOptionsModel()->addOption(Text(kTexts[i]), known && ScaleIndex(stored) == i, CValue(i), false);
    Launch(c);
  }
  return 0;
}

// ---- the account rows ----

uint32 AccountHandler(uint32, CValue& value, uint32 operation) {
  ShopController* shop = ShopController::getInstance();
  if (operation == kSettingRead) {
    tq7ApiImpl::TStringImpl name;
    // Without a shop or a login the name stays empty, and that empty text replaces the account
    // name shown before.
    if (shop && shop->IsLoggedIn()) shop->getAccountName(name);
    value.setValueAsString(name);
  } else if (operation == kSettingActivate) {
    if (shop) shop->showAccountProviders();
  }
  return 0;
}

uint32 SignOutHandler(uint32, CValue& value, uint32 operation) {
  if (operation == kSettingRead) {
    value.setValueAsString(tq7ApiImpl::TStringImpl());
  } else if (operation == kSettingActivate) {
    ShopController* shop = ShopController::getInstance();
    // The row is enabled as soon as an account exists, but signing out also needs a login, so this
    // is checked again on the tap.
    if (!shop || !shop->IsLoggedIn()) return 0;
    shop->signOut();
    // The refresh goes through the model's own reload, which also chooses the account row's title
    // anew.
    if (SettingsModelImpl* model = CurrentModel()) model->refresh();
  }
  return 0;
}

uint32 CarModeHandler(uint32 key, CValue& value, uint32 operation) {
  // The shared boolean handler does the reading and storing. Only a write goes on to the listener,
  // so drawing the row does not switch the detection.
  SettingBoolHandler(key, value, operation);
  if (operation == kSettingWrite)
    if (tq7Api::ITQ7CommonUIListener* ui = UiListener()) ui->SetMagneticFieldDetectionState(value.getValueAsBoolean());
  return 0;
}

// ---- rows opening the content lists ----

std::u16string Lower(const tq7PWString& s) {
  // Makes paths and names comparable: only the letters A to Z are lowered, all other characters
  // keep their case. "Data\CarModels" and "data/carmodels" both become "data/carmodels".
  std::u16string out;
  for (uint32 i = 0; i < s.GetLength(); ++i) {
    char16_t c = s.GetString()[i];
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    // Either folder separator names the same folder.
    if (c == u'\\') c = u'/';
    out += c;
  }
  return out;
}

bool SameText(const tq7PWString& a, const tq7PWString& b) { return Lower(a) == Lower(b); }

// Returns the text stored under the key, or an empty text when there is no store.
tq7PWString Stored(uint32 key) {
  tq7ApiImpl::TStringImpl text;
  tq7Api::ITQ7CommonUiSettings* store = Store();
  if (store) store->GetString(int(key), text);
  return tq7PWString(text.GetBuffer(), uint32(text.GetLength()));
}

// The installed colour scheme whose identifier (the built-in one's
// "Default", else its file) or title is the stored text.
bool ColorSchemeName(const tq7PWString& stored, tq7PWString& out) {
  CSceneMgr* scene = CStaticData::GetSceneMgr();
  CInstalledColorSchemesList* list = scene ? scene->GetInstalledColorSchemes() : nullptr;
  if (!list) return false;
  for (int i = 0; i < list->Count(); ++i) {
    // An empty or null path marks the built-in scheme, which is matched by the word "Default" and
    // not by its title. The other schemes match by file or by title.
    const wchar* path = list->GetPath(uint32(i));
    const tq7PWString file(path ? path : u"");
    const tq7PWString title = CMapServicePreferences::GetColorSchemeTitle(file.GetString(), *scene);
    const bool match = file.GetLength() == 0 ? SameText(stored, tq7PWString(u"Default"))
                                              : SameText(stored, file) || SameText(stored, title);
    if (match) {
      out = title;
      return true;
    }
  }
  return false;
}

uint32 ColorSchemeHandler(uint32 key, CValue& value, uint32 operation) {
  if (operation == kSettingRead) {
    tq7PWString name;
    // A stored scheme that is not in the installed list shows the not-found text; the stored
    // setting itself is left as it is.
    if (!ColorSchemeName(Stored(key), name)) name = GetLocalizedString(kNotFound);
    value.setValueAsString(tq7ApiImpl::TStringImpl(name.GetString() ? name.GetString() : u""));
  } else if (operation == kSettingActivate) {
    ControllerLauncher::Instance().CreateController(ShopController::kColorSchemes);
  }
  return 0;
}

uint32 VoiceHandler(uint32, CValue& value, uint32 operation) {
  if (operation == kSettingRead) {
    tq7ApiImpl::TStringImpl name;
    if (::CTQ7CommonUiUtil* util = ::CTQ7CommonUiUtil::Get()) util->GetCurrentVoiceName(name);
    value.setValueAsString(name);
  } else if (operation == kSettingActivate) {
    ControllerLauncher::Instance().CreateController(ShopController::kVoices);
  }
  return 0;
}

// The name of the installed car model of that file, if any.
bool CarModelName(const tq7PWString& file, tq7PWString& out) {
  // The list is reached through the download manager and its content manager, and each link may be
  // null. The result is then the same as for a model that was not found.
  ExtrasDownloadManager* extras = ExtrasDownloadManager::Instance();
  CContentManager* content = extras ? extras->GetContentManager() : nullptr;
  CExtrasList* cars = content ? content->GetCarModelsList() : nullptr;
  if (!cars) return false;
  for (int32 i = 0; i < cars->Count(); ++i) {
    CContentStoreItem* item = cars->GetAt(i);
    // An entry counts only when it is installed, so a listed car model that is not installed
    // cannot supply the name.
    if (item && item->IsInstalled() && SameText(item->GetFilePath(), file)) {
      out = item->GetName();
      return true;
    }
  }
  return false;
}

tq7PWString CarBasePath() {
  tq7PWString base;
  tq7PSystem::GetAppResBasePath(base, tq7PSystem::ertRootB, true);
  return base;
}

// The stored car model's name; a stored path of another data folder or
// the default model found is written back as the installed one's path.
bool CarName(tq7PWString& out) {
  const tq7PWString stored = Stored(kCar);
  // First choice: the stored path names an installed model as it stands, and nothing is written.
  if (stored.GetLength() > 0 && CarModelName(stored, out)) return true;
  const std::u16string text(stored.GetString() ? stored.GetString() : u"");
  // Looks for the part of the path that does not depend on the data folder. For
  // "/old/Data/CarModels/x.3dm" the position is 5, and the tail from there is appended to the
  // current base path. The search starts at 1, so a path that begins with this folder goes on to
  // the default model instead.
  const size_t at = text.size() > 1 ? text.find(u"Data/CarModels", 1) : std::u16string::npos;
  if (at != std::u16string::npos) {
    tq7PWString rebuilt = CarBasePath();
    rebuilt.Append(stored.GetString() + at);
    if (CarModelName(rebuilt, out)) {
      // Reading the row can thus change the store. The write happens only after the rebuilt path
      // was found among the installed models, and the next read then succeeds at the first test.
      if (tq7Api::ITQ7CommonUiSettings* store = Store())
        store->SetString(int(kCar), tq7ApiImpl::TStringImpl(rebuilt.GetString()));
      return true;
    }
  }
  // Last choice: the default model. It also replaces an empty or unknown stored path, but only
  // when it is installed; otherwise the setting stays and the caller shows the not-found text.
  tq7PWString fallback = CarBasePath();
  fallback.Append(u"Data\\CarModels\\MINI_Cooper_2001.3dm");
  if (CarModelName(fallback, out)) {
    if (tq7Api::ITQ7CommonUiSettings* store = Store())
      store->SetString(int(kCar), tq7ApiImpl::TStringImpl(fallback.GetString()));
    return true;
  }
  return false;
}

uint32 CarHandler(uint32, CValue& value, uint32 operation) {
  if (operation == kSettingRead) {
    tq7PWString name;
    if (!CarName(name)) name = GetLocalizedString(kNotFound);
    value.setValueAsString(tq7ApiImpl::TStringImpl(name.GetString() ? name.GetString() : u""));
  } else if (operation == kSettingActivate) {
    ControllerLauncher::Instance().CreateController(ShopController::kCarModels);
  }
  return 0;
}

// ---- number rows ----

void OpenValueForm(uint32 key, SettingHandler handler, int32 titleId) {
  CValue v;
  // Reading through the row's own handler gives the form the current number together with its
  // bounds, step and format. If that read fails, the form starts from an empty value.
  handler(key, v, kSettingRead);
  EditOptionFormController* form = new EditOptionFormController(key, handler, tq7ApiImpl::TStringImpl(), v);
  form->setValue(0, 0, v);
  form->GenericFormModelImpl::setTitle(GetLocalizedString(titleId).GetString());
  form->keyboardType = 2;
  form->setParent(SettingsControllerImpl::instance());
  Launch(form);
}

uint32 CameraHeightHandler(uint32 key, CValue& value, uint32 operation) {
  tq7Api::ITQ7CommonUiSettings* store = Store();
  if (operation == kSettingRead) {
    double stored = 0, low = 0, high = 0;
    if (!store || !store->GetDouble(int(key), stored)) return 0;
    // Both limits come from the store. If either is unavailable the value is left alone, so a
    // height is not offered without its range.
    if (!store->GetMinCameraHeight(low) || !store->GetMaxCameraHeight(high)) return 0;
    MakeBoundedValue(value, true, stored, low, high, 0.05, 0.05, "%.2f ", UnitTextId(StoredUnitSystem()));
  } else if (operation == kSettingWrite) {
    if (store && value.isValid()) store->SetDouble(int(key), value.getValueAsReal(false));
  } else if (operation == kSettingActivate) {
    OpenValueForm(key, CameraHeightHandler, 523);
  }
  return 0;
}

uint32 SimulationSpeedHandler(uint32 key, CValue& value, uint32 operation) {
  tq7Api::ITQ7CommonUiSettings* store = Store();
  if (operation == kSettingRead) {
    int stored = 0;
    if (!store || !store->GetInt(int(key), stored)) return 0;
    CValue made;
    MakeBoundedValue(made, false, stored, tq7CommonUi::CTQ7CommonUiSettings::GetSimulationSpeedMin(),
                     tq7CommonUi::CTQ7CommonUiSettings::GetSimulationSpeedMax(), 1, 1, "%d", -1);
    value = made;
  } else if (operation == kSettingWrite) {
    // The number is taken as a real and cut to a whole one, so 2.9 is stored as 2.
    if (store && value.isValid()) store->SetInt(int(key), int32(value.getValueAsReal(false)));
  } else if (operation == kSettingActivate) {
    OpenValueForm(key, SimulationSpeedHandler, 800);
  }
  return 0;
}

// The speed-warning thresholds: whole numbers, written only when changed.
struct RememberedThreshold {
  bool known = false;
  int32 value = 0;
};
// The last whole number read or written for each threshold, index 0 for inside and 1 for outside.
// It outlives the form and lets a write see whether anything changed.
RememberedThreshold g_thresholds[2];

RememberedThreshold& Remembered(uint32 key) { return g_thresholds[key == kThresholdInside ? 0 : 1]; }

// Halves move away from zero on both sides: 2.5 gives floor(3.0) = 3, and -2.5 gives ceil(-3.0) =
// -3.
int32 RoundHalfAway(double v) { return int32(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

uint32 ThresholdHandler(uint32 key, CValue& value, uint32 operation) {
  tq7Api::ITQ7CommonUiSettings* store = Store();
  if (!store || (key != kThresholdInside && key != kThresholdOutside)) return 0;
  if (operation == kSettingRead) {
    double stored = 0;
    // An unreadable threshold counts as 0 and is shown and remembered as such.
    if (!store->GetDouble(int(key), stored)) stored = 0;
    const int32 n = RoundHalfAway(stored);
    // Range and unit text follow the unit system: -5 to 20 for system 0, and -3 to 12 for the
    // others. The stored number itself is not converted.
    const bool metric = StoredUnitSystem() == 0;
    MakeBoundedValue(value, false, n, metric ? -5 : -3, metric ? 20 : 12, 1, 0, "%d ", metric ? 244 : 243);
    Remembered(key).known = true;
    Remembered(key).value = n;
  } else if (operation == kSettingWrite) {
    if (!value.isValid()) return 0;
    const int32 n = value.getValueAsInt();
    RememberedThreshold& r = Remembered(key);
    // Keeps an untouched fraction in the store. A stored 2.4 is shown and remembered as 2; writing
    // 2 back changes nothing, while writing 3 stores 3.0.
    if (r.known && r.value == n) return 0;
    store->SetDouble(int(key), double(n));
    r.known = true;
    r.value = n;
  }
  return 0;
}

uint32 ThresholdsRowHandler(uint32, CValue& value, uint32 operation) {
  if (operation == kSettingRead) {
    value.setValueAsString(tq7ApiImpl::TStringImpl());
  } else if (operation == kSettingActivate) {
    GenericEditOptionFormController* form = new GenericEditOptionFormController(Text(808));
    CValue inside, outside;
    // These reads also renew the remembered thresholds before the form can write. After a reset,
    // for example, a write is compared with the new stored values and not with the old ones.
    ThresholdHandler(kThresholdInside, inside, kSettingRead);
    ThresholdHandler(kThresholdOutside, outside, kSettingRead);
    form->addOptionGroup(kThresholdInside, ThresholdHandler, Text(817), inside, 0);
    form->addOptionGroup(kThresholdOutside, ThresholdHandler, Text(818), outside, 0);
    form->setParent(SettingsControllerImpl::instance());
    Launch(form);
  }
  return 0;
}

// ---- safety cameras and reset ----

uint32 SafetyInstalledHandler(uint32 key, CValue& value, uint32 operation) {
  tq7Api::ITQ7CommonUiSettings* store = Store();
  bool installed = true;
  // Cameras count as installed unless the store clearly says otherwise. The value is set again
  // here so that a failed read cannot leave another one behind.
  if (!store || !store->GetBool(int(key), installed)) installed = true;
  if (operation == kSettingRead) {
    value.setValueAsString(Text(installed ? 759 : 760));
  } else if (operation == kSettingWrite) {
    if (store && value.isValid()) store->SetBool(int(key), value.getValueAsBoolean());
  } else if (operation == kSettingActivate) {
    // After removal the row still shows its status, but a tap no longer opens the second screen.
    if (!installed) return 0;
    // No launch follows, because create already launches the screen; only the parent is still to
    // be set.
    SafetyCamerasSettingsControllerImpl* screen = SafetyCamerasSettingsControllerImpl::create();
    if (screen) screen->setParent(SettingsControllerImpl::instance());
  }
  return 0;
}

uint32 ResetHandler(uint32, CValue& value, uint32 operation) {
  if (operation == kSettingRead) {
    value.setValueAsString(tq7ApiImpl::TStringImpl());
  } else if (operation == kSettingWrite) {
    // The reset is a function of the concrete store class, not of the interface, hence the cast.
    // With another kind of store, or none, nothing is reset, but the rows are still redrawn.
    if (auto* store = dynamic_cast<tq7CommonUi::CTQ7CommonUiSettings*>(Store())) store->ResetToDefaults();
    if (SettingsModelImpl* model = CurrentModel()) model->refresh();
  } else if (operation == kSettingActivate) {
    // A tap only asks. The dialog receives this same handler, and the reset is done by its write
    // operation.
    ConfirmationDialogController* dialog = ConfirmationDialogController::create(0, kNone, ResetHandler, CValue());
    dialog->setTexts(Text(762), Text(763));
    dialog->setParent(SettingsControllerImpl::instance());
    dialog->show();
  }
  return 0;
}

}  // namespace

// Makes the simulation speed handler, which is local to this source, callable from other sources.
uint32 SimulationSpeedSetting(uint32 key, CValue& value, uint32 operation) {
  return SimulationSpeedHandler(key, value, operation);
}

// Unit system 0 gives text 238, 1 gives 240, and any other value gives 242.
int32 UnitTextId(int32 unitSystem) { return unitSystem == 0 ? 238 : (unitSystem == 1 ? 240 : 242); }

// Falls back to unit system 0 without a store or a readable value, so callers always have a unit
// to show.
int32 StoredUnitSystem() {
  int v = 0;
  tq7Api::ITQ7CommonUiSettings* store = Store();
  if (!store || !store->GetInt(int(kUnitSystem), v)) return 0;
  return v;
}

namespace {
void SetNumber(IValue& v, bool real, double n) {
  if (real)
    v.setValueAsReal(n);
  else
    v.setValueAsInt(int32(n));
}

// A bound whose own bounds lie within slack of it.
void SetBound(IValue* bound, bool real, double n, double step, double slack) {
  // The number is set first, so a bound that is not a CValue still has its limit and merely lacks
  // bounds of its own. With a limit of 2.0 and a slack of 0.05, the bound itself ranges from 1.95
  // to 2.05. A slack of 0 pins it to one number.
  SetNumber(*bound, real, n);
  CValue* own = dynamic_cast<CValue*>(bound);
  if (!own) return;
  own->setBounded(true);
  SetNumber(*own->GetMinValue(), real, n - slack);
  SetNumber(*own->GetMaxValue(), real, n + slack);
  SetNumber(*own->GetStepValue(), real, step);
}
}  // namespace

void MakeBoundedValue(CValue& out, bool real, double value, double low, double high, double step, double slack,
                      const char* numberFormat, int32 unitTextId) {
  // The value is put together in a local object and assigned at the end, so out changes in one
  // step and keeps no bounds or format from before.
  CValue v;
  v.setBounded(true);
  SetBound(v.GetMinValue(), real, low, step, slack);
  SetBound(v.GetMaxValue(), real, high, step, slack);
  SetNumber(*v.GetStepValue(), real, step);
  SetNumber(v, real, value);
  tq7ApiImpl::TStringImpl format;
  // A negative id means a number without a unit, as for the simulation speed; the number format is
  // then used unchanged.
  if (unitTextId >= 0)
    CValue::MakeUnitFormat(numberFormat, Text(unitTextId), &format);
  else
    format.Assign(tq7ApiImpl::TStringImpl(numberFormat));
  v.setFormat(format);
  out = v;
}

// ---- the model ----

SettingsModelImpl::SettingsModelImpl() {
  setTitle(GetLocalizedString(kTitle).GetString());
  // Chapter 0: the device and the account.
  int32 ch = addChapter(GetLocalizedString(406).GetString(), -1);
  addSetting(ch, 411, kBacklightOn, BacklightHandler);
  addSetting(ch, 417, kUnitSystem, ChoiceHandler);
  // Remembered by position: the unit row is the second one in its chapter. Inserting a row before
  // it means changing this pair, and the same holds for the other two entries of m_unitRows.
  m_unitRows[0] = {ch, 1};
  // This row and the next must stay at positions 2 and 3, where reload and isEnabled expect them.
  // The title is provisional; reload chooses between kNoAccount and kSignIn.
  addSetting(ch, kNoAccount, kNone, AccountHandler);
  addSetting(ch, 801, kNone, SignOutHandler);
  addSetting(ch, 848, kLocationAccess, SettingBoolHandler);
  addSetting(ch, 787, kCloudBackup, SettingBoolHandler);
  tq7Api::ITQ7CommonUIListener* ui = UiListener();
  // The two conditional rows come last in the chapter, so their absence does not shift the rows
  // addressed by position.
  if (ui && ui->IsFeatureSupported(3)) addSetting(ch, 732, kCarMode, CarModeHandler);
  // Only with two different writable data roots to choose between (their
  // texts compared).
  tq7PWString rootA, rootB;
  tq7PSystem::GetAppResBasePath(rootA, tq7PSystem::ertRootA, true);
  tq7PSystem::GetAppResBasePath(rootB, tq7PSystem::ertRootB, true);
  if (TQ7StrCmp(rootA.GetString(), rootB.GetString()) != 0)
    addSetting(ch, 776, kSaveMapsOnExternalStorage, ChoiceHandler);
  // Chapter 1: the map.
  ch = addChapter(GetLocalizedString(121).GetString(), -1);
  addSetting(ch, 190, kNightColors, ChoiceHandler);
  addSetting(ch, 422, kColorScheme, ColorSchemeHandler);
  addSetting(ch, 428, kMapLanguage, ChoiceHandler);
  // Chapter 2: navigation.
  ch = addChapter(GetLocalizedString(142).GetString(), -1);
  addSetting(ch, 431, kDrivingMode, ChoiceHandler);
  addSetting(ch, 708, kNavLayoutScaleFactor, ScaleHandler);
  addSetting(ch, 810, kFullScreen, SettingBoolHandler);
  addSetting(ch, 434, kVoiceLanguage, VoiceHandler);
  addSetting(ch, 514, kCar, CarHandler);
  addSetting(ch, 523, kCameraHeight, CameraHeightHandler);
  // Camera height is the sixth row of this chapter, hence 5. Its displayed unit changes with the
  // unit system.
  m_unitRows[1] = {ch, 5};
  addSetting(ch, 438, kAvoidMotorways, SettingBoolHandler);
  addSetting(ch, 439, kAvoidTollRoads, SettingBoolHandler);
  addSetting(ch, 440, kAvoidFerries, SettingBoolHandler);
  addSetting(ch, 659, kTrafficInformation, ChoiceHandler);
  // Chapter 3: the simulation.
  ch = addChapter(GetLocalizedString(799).GetString(), -1);
  addSetting(ch, 800, kSimulationSpeed, SimulationSpeedHandler);
  // Chapter 4: warnings.
  ch = addChapter(GetLocalizedString(407).GetString(), -1);
  addSetting(ch, 444, kSpeedOn, SettingBoolHandler);
  addSetting(ch, 808, kNone, ThresholdsRowHandler);
  m_unitRows[2] = {ch, 1};
  addSetting(ch, 704, kSafetyInstalled, SafetyInstalledHandler);
  // Chapter 5: reset.
  ch = addChapter(GetLocalizedString(761).GetString(), -1);
  addSetting(ch, 762, kNone, ResetHandler);
}

void SettingsModelImpl::reload() {
  ShopController* shop = ShopController::getInstance();
  // The title is corrected before the base class announces the change, so the redraw already finds
  // the right text.
  if (SettingItem* account = getSetting(0, kAccountNameRow))
    account->setTitle(Text(shop && shop->hasAccount() ? kSignIn : kNoAccount));
  SettingsListModel::reload();
}

bool SettingsModelImpl::isEnabled(int32 chapter, int32 row) {
  // Only signing out can be disabled: there is nothing to sign out of without a shop or an
  // account.
  if (chapter == 0 && row == kSignOutRow) {
    ShopController* shop = ShopController::getInstance();
    return shop && shop->hasAccount();
  }
  return true;
}

void SettingsModelImpl::notifyUnitRows() {
  for (const auto& r : m_unitRows) notifyRow(r.first, r.second);
}

// ---- the controller ----

SettingsControllerImpl::SettingsControllerImpl() : SettingsListController(true) {
  // The first screen stays current while it lives; a second one created meanwhile does not take
  // its place. The true passed to the base class defers redraws after a changed value to the next
  // timer call.
  if (!g_current) g_current = this;
}

SettingsControllerImpl::~SettingsControllerImpl() {
  // A screen that never became current must not clear the pointer to the one that is.
  if (g_current == this) g_current = nullptr;
}

SettingsControllerImpl* SettingsControllerImpl::instance() { return g_current; }

SettingsControllerImpl* SettingsControllerImpl::open() {
  SettingsControllerImpl* controller = new SettingsControllerImpl();
  SettingsModelImpl* model = new SettingsModelImpl();
  // The model is initialised and attached before the launch, so the screen has its rows from the
  // start. The reload afterwards sets the account title and tells an attached delegate to update
  // all rows.
  model->initialize();
  controller->setModel(model);
  ControllerLauncher::Instance().Launch(controller);
  model->reload();
  return controller;
}

}  // namespace mvc
