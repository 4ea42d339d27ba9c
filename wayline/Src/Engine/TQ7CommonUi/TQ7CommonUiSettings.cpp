/*
 * Keeps the settings in one array per type, indexed by id minus the group's first id, and mirrors
 * them to the settings file and the engine. Initialize takes defaults, lays the file's values over
 * them and builds the POI sets and route preferences; the typed accessors refuse until a file is
 * open. A set runs the id's change handler first, which may correct or refuse the value, then
 * updates array and file, writes one follow-up setting and saves unless a batch is running.
 * AttachMapService sends the stored values through the same setters to reach a new view, with a
 * single save at the end. Uninitialize writes the arrays back and releases what was acquired, the
 * manager last.
 */
#include "Engine/TQ7CommonUi/TQ7CommonUiSettings.h"

#include "Engine/TQ7CommonUi/TQ7CommonUiRecentTrips.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"

#include <sys/stat.h>

#include <memory>
#include <new>

#include <strings.h>

#include <CommonUiApi.h>
#include <CommonUiListener.h>
#include <CommonSettings.h>
#include <MapCustomizationApi.h>
#include <PositionApi.h>

#include "Engine/Graphics/EngineRenderer.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/Graphics/NavInstructions/TopLevelScreenServices.h"
#include "Engine/StringRes/StringResourceManager.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiResourceFile.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiBacklight.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSettingHandlers.h"
#include "Platform/Startup/StaticData.h"
#include "SearchSys/inc/Common/SunriseSunset.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSettingFile.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiTexts.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSettingTable.h"
#include "Engine/TQ7CommonUi/ExtrasDownloadManager.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSounds.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUnits.h"
#include "Engine/TQ7CommonUi/TQ7PoiCategories.h"
#include "Platform/Files/FileUtils.h"
#include "Platform/Logger.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/System.h"

namespace tq7CommonUi {

namespace {

// The screen controller's navigation control: it keeps the recent trips'
// files and runs the simulation.
tq7Api::CTQ7CommonUiNavigation* TripKeeper() {
  // Null both without a controller and when its navigation is of another class, so callers have to
  // test the result.
  if (!CNavInstructionsRenderer::HasInstance()) return nullptr;
  return dynamic_cast<tq7Api::CTQ7CommonUiNavigation*>(CNavInstructionsRenderer::GetInstance()->GetNavigation());
}

// The settings folder of the stores initialised from now on.
std::unique_ptr<tq7PWString>& SettingsFolder() {
  // Built at the first call and shared by all stores of the process; a null pointer means that no
  // folder was set.
  static std::unique_ptr<tq7PWString> folder;
  return folder;
}

// The text put in front of "Settings.ini" in place of the folder.
std::string& SettingsFilePrefix() {
  static std::string prefix;
  return prefix;
}

// The prefix wins over the folder and is joined as plain text, with no separator added: "/data/a_"
// gives "/data/a_Settings.ini".
tq7PWString SettingsFilePath() {
  tq7PWString path;
  if (!SettingsFilePrefix().empty()) {
    path.AssignUTF8((SettingsFilePrefix() + "Settings.ini").c_str());
    return path;
  }
  if (SettingsFolder()) path = SettingsFolder()->GetString();
  tq7PFiles::AppendPath(path, u"Settings.ini");
  return path;
}

// The base path as narrow text ending in '/', so that a relative path can be put straight behind
// it. An empty base stays empty; a slash added there would turn it into the file system's root.
std::string BasePath(tq7PSystem::EResourceType type) {
  tq7PWString path;
  tq7PSystem::GetAppResBasePath(path, type, false);
  std::string text = tq7PAString(path.GetString()).GetString() ? tq7PAString(path.GetString()).GetString() : "";
  if (!text.empty() && text.back() != '/') text += '/';
  return text;
}

DataRoots Roots() { return DataRoots{BasePath(tq7PSystem::ertRootA), BasePath(tq7PSystem::ertRootB)}; }

// True for a regular file alone: a folder of that name does not count, while a symbolic link is
// followed to its target.
bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// The defaults are in place before any file is open, so UnitSystem has a value for 48 even without
// a manager. The timer is only bound here, not started.
CTQ7CommonUiSettings::CTQ7CommonUiSettings() {
  LoadDefaults();
  m_nightTimer.SetCallback(tq7std::bind(this, &CTQ7CommonUiSettings::RefreshAutomaticNightColors));
}

CTQ7CommonUiSettings::~CTQ7CommonUiSettings() {
  Uninitialize();
  // Uninitialize returns early when there is no manager and then does not reach its own timer
  // stop, so the timer is stopped here too. The callback holds this object and must be gone before
  // the object is.
  m_nightTimer.Stop();
  m_nightTimer.ClearCallback();
}

// One flag for all stores of the process, handed out by reference so that callers can change it;
// Initialize sets it back to false.
bool& CTQ7CommonUiSettings::AngleChangedWhileAutomatic() {
  static bool changed = false;
  return changed;
}

// Read when a store opens its file, so a change does not move a store that is already initialised.
// Null forgets the folder.
void CTQ7CommonUiSettings::SetSettingsFolder(const tq7Api::IString* folder) {
  if (folder)
    SettingsFolder().reset(new tq7PWString(folder->GetBuffer()));
  else
    SettingsFolder().reset();
}

// Null or an empty text switches back to the folder.
void CTQ7CommonUiSettings::SetSettingsFilePrefix(const char* prefix) { SettingsFilePrefix() = prefix ? prefix : ""; }

std::string CTQ7CommonUiSettings::GetSettingsFilePrefix() { return SettingsFilePrefix(); }

// Worked out from the prefix and folder as they are now, which can differ from the file a store
// opened earlier.
std::string CTQ7CommonUiSettings::GetSettingsPath() {
  const tq7PAString narrow(SettingsFilePath().GetString());
  return narrow.GetString() ? std::string(narrow.GetString()) : std::string();
}

// The string defaults are kept in an array of their own because Initialize may replace the one of
// 89; reading and resetting both use that array instead of the table.
void CTQ7CommonUiSettings::LoadDefaults() {
  for (int32 i = 0; i < kBools; ++i) m_bools[i] = DefaultOf(kBoolFirst + i).b;
  for (int32 i = 0; i < kInts; ++i) m_ints[i] = DefaultOf(kIntFirst + i).i;
  for (int32 i = 0; i < kDoubles; ++i) m_doubles[i] = DefaultOf(kDoubleFirst + i).d;
  for (int32 i = 0; i < kStrings; ++i) m_stringDefaults[i] = m_strings[i] = DefaultOf(kStringFirst + i).s;
  for (auto& list : m_lists) list.clear();
}

// Does nothing when already initialised, so other methods can call it first, as AttachMapService
// and SaveViewState do. The steps build on each other: file, defaults, stored values, then the
// objects made from them, and at last the handlers that pass values on.
bool CTQ7CommonUiSettings::Initialize() {
  if (m_initialized) return true;
  m_manager = tq7Api::IServicesManager::ServicesManager(true);
  if (!m_manager) {
    TQ7_LOG(TQ7_LOG_ERROR, "CTQ7CommonUiSettings::Initialize() - Invalid service manager!");
    return false;
  }
  const tq7PWString path = SettingsFilePath();
  const tq7ApiImpl::TStringImpl name(path.GetString());
  m_file = nullptr;
  if (m_manager->Produce(m_file, &name) != 0 || !m_file) {
    // Only the manager has been obtained at this point, so dropping its pointer is enough; with it
    // null, Uninitialize has nothing to release.
    m_file = nullptr;
    TQ7_LOG(TQ7_LOG_ERROR, "CTQ7CommonUiSettings::Initialize() - Invalid setting service!");
    m_manager = nullptr;
    return false;
  }
  if (m_manager->Produce(m_tmpString) != 0 || !m_tmpString) {
    m_tmpString = nullptr;
    TQ7_LOG(TQ7_LOG_ERROR, "CTQ7CommonUiSettings::Initialize() - m_pTmpString cannot be created!");
    Uninitialize();
    return false;
  }
  // The number of saved trips (57) is counted in this folder, so the store does not start without
  // it.
  if (!m_routesFolder) m_routesFolder = new CRecentTripsFolder(CRecentTripsFolder::DefaultFolder());
  if (!tq7PFiles::Exists(m_routesFolder->GetFolder().GetString())) {
    TQ7_LOG(TQ7_LOG_ERROR, "CTQ7CommonUiSettings::Initialize() - Routes folder cannot be produced!");
    Uninitialize();
    return false;
  }
  // After an Uninitialize the arrays still hold the values of the earlier session. They are reset
  // so that nothing of it shows through where the file has no value.
  LoadDefaults();
  AngleChangedWhileAutomatic() = false;
  // The car model shipped with the data is the default of the AR car.
  std::string car = "MINI_Cooper_2001";
  // Has to come before ReadValues, which passes this default on as the fallback for 89. If the
  // model is not found, the table's default stays.
  if (ResolveResourceFile(car, "Data/CarModels/", ".3dm", Roots(), FileExists))
    m_stringDefaults[89 - kStringFirst] = car;
  ReadValues();
  MoveOldSpeedThreshold();
  if (!CreatePoiSets()) {
    Uninitialize();
    return false;
  }
  // After ReadValues, because 57 is among the ints read from the file and the counted number has
  // to replace the stored one.
  UpdateRecentTripCount();
  if (!CreateRoutePreferences()) {
    Uninitialize();
    return false;
  }
  // Set before the calls below: ApplyWarnings and UpdateBacklight both return at once while the
  // store is not initialised.
  m_initialized = true;
  ApplyWarnings();
  // Setting the value it already has runs the handler and so brings the engine in line. Indexing
  // m_bools with the bare id, here and below, relies on kBoolFirst being 0.
  SetBool(1, m_bools[1]);
  // On the first run the online switch is offered the other way round (in
  // memory only, until the user sets it).
  if (m_bools[29]) m_bools[20] = !m_bools[20];
  ApplyStoredEngineSettings();
  UpdateBacklight(0, -1);
  return true;
}

// The stored values of the settings the engine keeps itself (lane
// information, map language, voice, traffic interval, map cache, units)
// handed to it, as a set would; nothing is written.
void CTQ7CommonUiSettings::ApplyStoredEngineSettings() {
  // The handlers get copies, so one that corrects its value does not alter the stored setting.
  // Their answers are ignored: a refusal does not keep the next setting from being applied.
  for (int32 id : {6, 4}) {
    bool on = m_bools[id - kBoolFirst];
    RunHandler(id, true, &on);
  }
  std::string voice = m_strings[82 - kStringFirst];
  RunHandler(82, true, &voice);
  for (int32 id : {56, 60, 48}) {
    int32 value = m_ints[id - kIntFirst];
    RunHandler(id, true, &value);
  }
  // A handler may have asked for a follow-up write; it is dropped, as nothing is to be written
  // here.
  m_followUp = -1;
}

// Runs at the end of Initialize and again at each attach of another map service, since the
// handlers are given the service that is attached at the time.
void CTQ7CommonUiSettings::ApplyWarnings() {
  if (!m_initialized) return;
  // A warning sound no longer on the device becomes the first one there
  // (or none): "SpeedSound", then "SafetySound".
  if (CNavInstructionsRenderer::HasInstance())
    for (int32 id : {83, 84})
      m_strings[id - kStringFirst] = CheckedSound(m_strings[id - kStringFirst], m_lists[99 - kListFirst]);
  // (Through the handlers, the stored values unchanged: nothing is written.)
  for (int32 id : {15, 16, 17}) {
    bool on = m_bools[id - kBoolFirst];
    RunHandler(id, true, &on);
  }
  // Stored metres go straight to the handler. SetDouble would take the number for one in display
  // units and convert it.
  double distance = m_doubles[69 - kDoubleFirst];
  RunHandler(69, true, &distance);
  // One of the two handlers runs, not both. With 18 off and 19 on, just "off" for 18 is passed on;
  // with 18 on, the value of 19 decides.
  bool speed = m_bools[18 - kBoolFirst], automatic = m_bools[19 - kBoolFirst];
  if (!speed)
    RunHandler(18, true, &speed);
  else
    RunHandler(19, true, &automatic);
  for (int32 id : {77, 78}) {
    // Already km/h, so HandleDouble with its conversion from display units is bypassed here as
    // well.
    double kmh = m_doubles[id - kDoubleFirst];
    RunHandler(id, true, &kmh);
  }
  m_followUp = -1;
}

// The ranges leave out the bound ids of each group (0, 44, 45, 67, 68, 79, 80), which have no key.
// Uninitialize and WriteFollowUp use the same ranges, so a new id has to be added in all three
// places.
void CTQ7CommonUiSettings::ReadValues() {
  for (int32 id = 1; id <= 43; ++id) ReadBool(*m_file, id, m_bools[id - kBoolFirst]);
  for (int32 id = 46; id <= 66; ++id) ReadInt(*m_file, id, m_ints[id - kIntFirst]);
  for (int32 id = 69; id <= 78; ++id) ReadDouble(*m_file, id, m_doubles[id - kDoubleFirst]);
  for (int32 id = 81; id <= 90; ++id)
    ReadString(*m_file, id, m_strings[id - kStringFirst], m_stringDefaults[id - kStringFirst].c_str());
  for (int32 id = 96; id <= 98; ++id) ReadList(*m_file, id, m_lists[id - kListFirst]);
  // The warning sounds are listed from the data folders at each start and not read from the file,
  // which is why 99 cannot be set.
  m_lists[99 - kListFirst] = ListWarningSounds(Roots());
}

// The three references point into the array, so the move changes the settings in place. With 76 at
// 10 and 77 and 78 at 0.0, both become 10 and all three keys are written. With 77 at 5, the newer
// two stay and only the marker for 76 is written.
void CTQ7CommonUiSettings::MoveOldSpeedThreshold() {
  double& old76 = m_doubles[76 - kDoubleFirst];
  double& inside = m_doubles[77 - kDoubleFirst];
  double& outside = m_doubles[78 - kDoubleFirst];
  const double inside0 = inside, outside0 = outside;
  if (!MoveLegacyThreshold(old76, inside, outside)) return;
  if (inside != inside0 || outside != outside0) {
    WriteDouble(*m_file, 77, inside);
    WriteDouble(*m_file, 78, outside);
  }
  WriteDouble(*m_file, 76, old76);
  // Saved directly and not through SaveIfAtOnce, so the marker is stored even if a batch is
  // running and the move is not repeated at the next start.
  SaveFile(*m_file);
}

// Called by Initialize and again after a language change. Stops at the first set it cannot make;
// Initialize then uninitialises, which releases those already made.
bool CTQ7CommonUiSettings::CreatePoiSets() {
  // Pointers handed out earlier by GetPoiCategories end here, so their users have to fetch the
  // sets again.
  ReleasePoiSets();
  // Set 93 starts with every category whose id is below the category count
  // shown; the others with every category hidden.
  std::vector<int32> all;
  tq7Api::ITQ7CommonUiUtil* util = tq7Api::ITQ7CommonUiUtil::Instance();
  tq7Api::ITQ7LandmarkCategoryHelper* helper = util ? util->GetLandmarkCategoryHelper() : nullptr;
  tq7Api::IList<tq7Api::ILandmarkCategory>* source = helper ? helper->GetSourceCategories() : nullptr;
  // The ids are simply the positions: three source categories give 0, 1 and 2. Without a helper or
  // a list nothing is added, and set 93 starts with no category shown.
  for (int32 i = 0; source && i < source->Count(); ++i) all.push_back(i);
  for (int32 id = kPoiFirst; id < kPoiFirst + kPoiSets; ++id) {
    CTQ7PoiCategories* set = new CTQ7PoiCategories();  // null when out of memory
    if (!set) {
      TQ7_LOG(TQ7_LOG_ERROR, "CTQ7CommonUiSettings::CreatePoiSets() - no memory for set %d", id);
      return false;
    }
    set->Init(id == 93 ? all : std::vector<int32>());
    PoiSet(id) = set;
  }
  // The stored flags are laid over the starting ones, so this has to follow Init. The key is the
  // one SavePoiCategories writes.
  if (m_file) {
    const tq7ApiImpl::TStringImpl key("ShowPois"), none("");
    tq7ApiImpl::TStringImpl text;
    m_file->GetStringValue(key, none, text);
    PoiSet(93)->Load(Utf8Text(text));
  }
  return true;
}

// Each pointer is cleared after its delete, so a second call does no harm and GetPoiCategories
// refuses until the sets are made again.
void CTQ7CommonUiSettings::ReleasePoiSets() {
  for (CTQ7PoiCategories*& set : m_poiSets) {
    delete set;
    set = nullptr;
  }
}

bool CTQ7CommonUiSettings::ApplyPoiSet() {
  // The landmark filter of the attached map service; none is attached
  // before the map screen attaches its service.
  if (!PoiSet(93) || !m_mapService) return false;
  // The handler receives the set object itself as its value, where the other groups pass a pointer
  // to a bool, number or text.
  return RunHandler(93, true, PoiSet(93));
}

// Ends both a normal run and an Initialize that failed halfway, so each part is tested before it
// is released. Without a manager nothing else was acquired, and a repeated call stops there.
void CTQ7CommonUiSettings::Uninitialize() {
  ReleasePoiSets();
  if (!m_manager) return;
  // Cleared first, so that the timer's refresh and UpdateBacklight refuse while the parts are
  // being taken down.
  m_initialized = false;
  // The alarms the controller shows end with the settings they follow.
  if (CNavInstructionsRenderer::HasInstance()) CNavInstructionsRenderer::GetInstance()->GetAlarms().Release(true);
  if (m_file) {
    // Needs the file still open, as SetBool refuses without one. It ends the first-run state, so
    // the next start restores the saved view.
    SetBool(29, false);
    // The arrays are written without handlers. This also stores values that were changed in memory
    // only, such as the perspective and tilt taken by LoadViewAngle.
    for (int32 id = 1; id <= 43; ++id) WriteBool(*m_file, id, m_bools[id - kBoolFirst]);
    for (int32 id = 46; id <= 66; ++id) WriteInt(*m_file, id, m_ints[id - kIntFirst]);
    for (int32 id = 69; id <= 78; ++id) WriteDouble(*m_file, id, m_doubles[id - kDoubleFirst]);
    for (int32 id = 81; id <= 90; ++id) WriteString(*m_file, id, m_strings[id - kStringFirst]);
    for (int32 id = 96; id <= 98; ++id) WriteList(*m_file, id, m_lists[id - kListFirst]);
    SaveFile(*m_file);
    m_manager->Release(m_file);
    m_file = nullptr;
  }
  if (m_tmpString) m_manager->Release(m_tmpString);
  m_tmpString = nullptr;
  if (m_routePreferences) m_manager->Release(m_routePreferences);
  m_routePreferences = nullptr;
  delete m_routesFolder;
  m_routesFolder = nullptr;
  // The map service is only borrowed: the attach takes no reference, so none is released here.
  m_mapService = nullptr;
  m_nightTimer.Stop();
  // Last, because the file, the temporary text and the route preferences are all released through
  // the manager.
  m_manager = nullptr;
}

// Does nothing during ResetToDefaults and AttachMapService, which switch saving off and end with
// one Flush.
void CTQ7CommonUiSettings::SaveIfAtOnce() {
  if (m_saveAtOnce && m_file) SaveFile(*m_file);
}

// --- typed access ------------------------------------------------------------

bool CTQ7CommonUiSettings::GetBool(int id, bool& out) {
  // A refusal leaves the caller's variable untouched.
  if (!m_file || !Accepts(SettingKind::Bool, id, false)) return false;
  out = m_bools[id - kBoolFirst];
  // The handler works on the caller's copy and may put the engine's live value there; the stored
  // setting stays as it is. Its answer is not looked at, so the get succeeds with the stored
  // value.
  HandleBool(id, false, out);
  return true;
}

bool CTQ7CommonUiSettings::GetInt(int id, int& out) {
  if (!m_file || !Accepts(SettingKind::Int, id, false)) return false;
  out = m_ints[id - kIntFirst];
  HandleInt(id, false, out);
  return true;
}

bool CTQ7CommonUiSettings::GetDouble(int id, double& out) {
  if (!m_file || !Accepts(SettingKind::Double, id, false)) return false;
  out = m_doubles[id - kDoubleFirst];
  // For 69, 72, 77 and 78 this turns the stored metres or km/h into the units shown to the user.
  HandleDouble(id, false, out);
  return true;
}

// No handler runs when a text is read, so this is the stored text itself.
bool CTQ7CommonUiSettings::GetString(int id, tq7Api::IString& out) {
  if (!m_file || !Accepts(SettingKind::String, id, false)) return false;
  const std::string& text = m_strings[id - kStringFirst];
  out.AssignUtf8(text.c_str(), int(text.size()));
  return true;
}

bool CTQ7CommonUiSettings::GetStringList(int id, tq7Api::IList<tq7Api::IString>& out) {
  if (!m_file || !Accepts(SettingKind::StringList, id, false)) return false;
  // The warning sounds are added behind what the caller's list already holds; the other lists
  // replace its content.
  if (id != 99) out.Clear();
  for (const std::string& item : m_lists[id - kListFirst]) {
    const std::string text = id == 99 ? SoundName(item) : item;
    out.Add(tq7ApiImpl::TStringImpl(text.c_str()));
  }
  return true;
}

bool CTQ7CommonUiSettings::SetBool(int id, bool value) {
  if (!m_file || !Accepts(SettingKind::Bool, id, true)) return false;
  // Cleared so that a follow-up left from an earlier call is not written with this setting.
  m_followUp = -1;
  // The handler comes before array and file, so a refusal leaves both unchanged. It gets the value
  // by reference, and what it leaves there is what is stored.
  if (!HandleBool(id, true, value)) return false;
  m_bools[id - kBoolFirst] = value;
  WriteBool(*m_file, id, value);
  // Before the save, so that one save covers both settings.
  WriteFollowUp();
  SaveIfAtOnce();
  return true;
}

// Refuses 57, which is counted from the trips folder. The stored number can differ from the one
// passed in: a simulation speed (65) beyond its limits is stored as the limit.
bool CTQ7CommonUiSettings::SetInt(int id, int value) {
  if (!m_file || !Accepts(SettingKind::Int, id, true)) return false;
  m_followUp = -1;
  if (!HandleInt(id, true, value)) return false;
  m_ints[id - kIntFirst] = value;
  WriteInt(*m_file, id, value);
  WriteFollowUp();
  SaveIfAtOnce();
  return true;
}

// Takes 69, 72, 77 and 78 in display units; HandleDouble converts them in place before they are
// stored. A caller that holds a stored value must convert it for display first, as
// ApplyViewSettings does.
bool CTQ7CommonUiSettings::SetDouble(int id, double value) {
  if (!m_file || !Accepts(SettingKind::Double, id, true)) return false;
  m_followUp = -1;
  if (!HandleDouble(id, true, value)) return false;
  m_doubles[id - kDoubleFirst] = value;
  WriteDouble(*m_file, id, value);
  WriteFollowUp();
  SaveIfAtOnce();
  return true;
}

bool CTQ7CommonUiSettings::SetString(int id, const tq7Api::IString& value) {
  if (!m_file || !Accepts(SettingKind::String, id, true)) return false;
  // Kept as the file keeps it: one line.
  std::string text = OneLine(Utf8Text(value));
  // Unlike the number setters, the array is changed only after the file has accepted the text, so
  // a refused text leaves the earlier one in memory.
  m_followUp = -1;
  if (!HandleString(id, true, text)) return false;
  // A text the file refuses (one that would not read back the same) is not
  // taken either.
  if (!WriteString(*m_file, id, text)) return false;
  m_strings[id - kStringFirst] = text;
  WriteFollowUp();
  SaveIfAtOnce();
  return true;
}

// A refused id and an empty setting give the same answer, an empty text.
std::string CTQ7CommonUiSettings::GetText(int32 id) {
  tq7ApiImpl::TStringImpl text;
  return GetString(id, text) ? Utf8Text(text) : std::string();
}

bool CTQ7CommonUiSettings::SetText(int32 id, const std::string& text) {
  return SetString(id, tq7ApiImpl::TStringImpl(text.c_str()));
}

// Adds to the list instead of replacing it; only an empty list of items clears it. With A, B
// stored, adding b, C gives b, C, A, since b equals B but for case. An item "x<TQ7>y" is kept as
// "xy". No handler runs for lists, so there is no follow-up to write.
bool CTQ7CommonUiSettings::SetStringList(int id, const tq7Api::IList<tq7Api::IString>& items) {
  if (!m_file || !Accepts(SettingKind::StringList, id, true)) return false;
  std::vector<std::string>& stored = m_lists[id - kListFirst];
  if (items.Count() == 0) stored.clear();
  std::vector<std::string> added;
  for (int i = 0; i < items.Count(); ++i)
    if (const tq7Api::IString* item = items.GetAt(i)) added.push_back(Utf8Text(*item));
  // Stored as the file reads it back: each item one line, without separators.
  stored = SplitList(JoinList(MergeRecent(stored, added)));
  WriteList(*m_file, id, stored);
  SaveIfAtOnce();
  return true;
}

// --- change handlers -------------------------------------------------------------

bool CTQ7CommonUiSettings::RunHandler(int32 id, bool set, void* value) {
  // An id without a handler counts as accepted, so its value is just stored. The value travels as
  // a void pointer and must point to the type of the id's group.
  tq7CommonUiSettings::THandler handler = tq7CommonUiSettings::HandlerOf(id);
  if (!handler) return true;
  tq7CommonUi::THandlerContext context;
  context.mode = set ? 1 : 0;
  context.mapService = m_mapService;
  context.store = this;
  const bool ok = handler(value, &context, this);
  // The request sits in this call's own context and is taken over only after the handler has
  // returned. A setter that the handler calls on the store therefore cannot clear it.
  if (set && ok && context.followUp >= 0) m_followUp = context.followUp;
  return ok;
}

bool CTQ7CommonUiSettings::HandleBool(int32 id, bool set, bool& value) { return RunHandler(id, set, &value); }

bool CTQ7CommonUiSettings::HandleString(int32 id, bool set, std::string& value) {
  return RunHandler(id, set, &value);
}

bool CTQ7CommonUiSettings::HandleInt(int32 id, bool set, int32& value) {
  switch (id) {
    case 65:  // SimulationSpeed: a running simulation goes on at the new speed
      if (!set) return true;
      // Clamped in place, so SetInt stores the limited speed. Without a navigation control it is
      // stored all the same.
      value = value < GetSimulationSpeedMin() ? GetSimulationSpeedMin()
                                              : (value > GetSimulationSpeedMax() ? GetSimulationSpeedMax() : value);
      if (tq7Api::CTQ7CommonUiNavigation* navigation = TripKeeper()) navigation->SetSimulationSpeed(value);
      return true;
    default:
      return RunHandler(id, set, &value);
  }
}

// Distances, heights and speed tolerances are shown in the units of the unit
// system and kept in metres and km/h.
bool CTQ7CommonUiSettings::HandleDouble(int32 id, bool set, double& value) {
  // Asked anew at each call, so a change of units alters what is shown without touching the stored
  // values.
  const int32 u = UnitSystem();
  switch (id) {
    case 69:  // SafetyDistance
      if (!set) {
        value = SafetyDistanceForDisplay(u, value);
        return true;
      }
      // Converted before the handler runs, so the handler and the array both get metres.
      value = SafetyDistanceToMetres(u, value);
      return RunHandler(id, set, &value);
    case 72:  // CameraHeight: the shown view's metres (else the stored ones)
      if (!set) {
        // The order is the reverse of a set: the handler first puts the view's height in metres,
        // and only then is it converted for display. If it gives none, the stored height is
        // converted.
        RunHandler(id, set, &value);
        value = CameraHeightForDisplay(u, value);
        return true;
      }
      value = CameraHeightToMetres(u, value);
      return RunHandler(id, set, &value);
    case 77:  // AlarmSpeedThresholdInsideBuildUpAreas
    case 78:  // AlarmSpeedThresholdOutsideBuildUpAreas
      if (!set) {
        value = SpeedToleranceForDisplay(u, value);
        return true;
      }
      value = SpeedToleranceToKmh(u, value);
      return RunHandler(id, set, &value);
    default:
      return RunHandler(id, set, &value);
  }
}

// Writes what the array holds for the id a handler asked for; no handler runs for it, so one
// follow-up cannot start another. The id is cleared first, and -1 or an id outside the four ranges
// writes nothing.
void CTQ7CommonUiSettings::WriteFollowUp() {
  const int32 id = m_followUp;
  m_followUp = -1;
  if (id >= 1 && id <= 43)
    WriteBool(*m_file, id, m_bools[id - kBoolFirst]);
  else if (id >= 46 && id <= 66)
    WriteInt(*m_file, id, m_ints[id - kIntFirst]);
  else if (id >= 69 && id <= 78)
    WriteDouble(*m_file, id, m_doubles[id - kDoubleFirst]);
  else if (id >= 81 && id <= 90)
    WriteString(*m_file, id, m_strings[id - kStringFirst]);
}

// Built with the POI categories, the recent trips, the route preferences and
// the voices: refused until then.
bool CTQ7CommonUiSettings::GetPoiCategories(int id, tq7Api::ITQ7PoiCategories*& out) {
  // The set stays the store's own: the caller must not delete it and may use it only until the
  // sets are made again.
  if (id < kPoiFirst || id >= kPoiFirst + kPoiSets || !PoiSet(id)) return false;
  out = PoiSet(id);
  return true;
}

// The trip is read from the navigation's files, so this is refused while there is no controller or
// it has no trips folder.
bool CTQ7CommonUiSettings::GetRecentTrip(int id, tq7Api::CRouteDefinition& out, int index) {
  tq7Api::CTQ7CommonUiNavigation* navigation = TripKeeper();
  if (id != 104 || !m_file || !navigation || !navigation->GetTripsFolder()) return false;
  return navigation->ReadTrip(index, out);
}

bool CTQ7CommonUiSettings::AddRecentTrip(int id, tq7Api::CRouteDefinition& trip) {
  tq7Api::CTQ7CommonUiNavigation* navigation = TripKeeper();
  if (id != 104 || !m_file || !navigation || !navigation->GetTripsFolder()) return false;
  navigation->AddRecentTrip(trip);
  // The count cannot be set through SetInt, so it is taken again from the folder. It changes in
  // memory here and is counted anew at the next start.
  UpdateRecentTripCount();
  SaveIfAtOnce();
  return true;
}

bool CTQ7CommonUiSettings::CreateRoutePreferences() {
  // An object made earlier is kept, and only its values are read again.
  if (!m_routePreferences && (m_manager->Produce(m_routePreferences) != 0 || !m_routePreferences)) {
    m_routePreferences = nullptr;
    TQ7_LOG(TQ7_LOG_ERROR, "CTQ7CommonUiSettings::Initialize() - No memory(route preferences)!");
    return false;
  }
  LoadRoutePreferences();
  return true;
}

// A missing key gives false or 0, except for UseTraffic, which is on by default. The values come
// from the file because some of these keys are also settings whose own setters write them.
void CTQ7CommonUiSettings::LoadRoutePreferences() {
  if (!m_file || !m_routePreferences) return;
  auto flag = [this](const char* key, bool def) { return m_file->GetBoolValue(tq7ApiImpl::TStringImpl(key), def); };
  auto number = [this](const char* key) { return m_file->GetIntValue(tq7ApiImpl::TStringImpl(key), 0); };
  m_routePreferences->SetAvoidFerries(flag("AvoidFerries", false));
  m_routePreferences->SetAvoidTollRoads(flag("AvoidTollRoads", false));
  m_routePreferences->SetAvoidMotorways(flag("AvoidMotorways", false));
  m_routePreferences->SetAvoidTurnAroundInstructions(flag("AvoidTurnAroundInstructions", false));
  m_routePreferences->SetDrivingMode(number("DrivingMode"));
  m_routePreferences->SetCarType(number("CarType"));
  m_routePreferences->SetUseTraffic(flag("UseTraffic", true));
}

bool CTQ7CommonUiSettings::GetRoutePreferences(int id, tq7Api::IRoutePreferences& out) {
  if (id != 107 || !m_file || !m_routePreferences) return false;
  // Read again at each get, so a change made through one of those separate settings is seen.
  LoadRoutePreferences();
  out.Assign(*m_routePreferences);
  return true;
}
bool CTQ7CommonUiSettings::SavePoiCategories(int id) {
  if (id < kPoiFirst || id >= kPoiFirst + kPoiSets || !PoiSet(id)) return false;
  // Only set 93 is shown on the map and kept in the file.
  if (id != 93) return true;
  // With no map service attached this refuses, and the flags are not written to the file either.
  if (!ApplyPoiSet()) return false;
  if (!m_file) return false;
  const tq7ApiImpl::TStringImpl key("ShowPois"), text(PoiSet(93)->Store().c_str());
  m_file->SetStringValue(key, text);
  SaveIfAtOnce();
  return true;
}
// (None of the seven keys is written: five of them are settings of their
// own that their setters write.)
bool CTQ7CommonUiSettings::SetRoutePreferences(int id, const tq7Api::IRoutePreferences& prefs) {
  if (id != 107 || !m_file || !m_routePreferences) return false;
  m_routePreferences->Assign(prefs);
  SaveIfAtOnce();
  return true;
}
bool& CTQ7CommonUiSettings::ApiLanguageSet() {
  static bool set = false;
  return set;
}

bool CTQ7CommonUiSettings::SetAPILanguage(const tq7Api::IString& language) {
  TQ7_LOG(TQ7_LOG_DEBUG, "CTQ7CommonUiSettings::SetAPILanguage(): languageName = %s", Utf8Text(language).c_str());
  // Set before anything can fail, so it records that a language was asked for, not that it was
  // accepted.
  ApiLanguageSet() = true;
  tq7Api::ICommonSettings* common = m_manager ? m_manager->GetCommonSettings() : nullptr;
  if (!common || common->SetLanguage(language) != 0) return false;
  // The voice setting is run again with its stored value so that its handler sees the new
  // language.
  ReapplyVoice();
  CTQ7CommonUiUtil* util = CTQ7CommonUiUtil::Get();
  if (util && util->IsFirstLanguage() && m_regionUnits) {
    tq7Api::ILanguage* current = nullptr;
    if (common->GetLanguage(current) == 0 && current) {
      // Cleared before the units are set, so the region picks the units once and later language
      // changes leave them alone.
      m_regionUnits = false;
      const char* code = current->GetLanguageCode().GetStringA();
      const char* region = current->GetRegionCode().GetStringA();
      const std::string c = code ? code : "", r = region ? region : "";
      TQ7_LOG(TQ7_LOG_INFO, "CTQ7CommonUiSettings::SetAPILanguage: languageCode = %s, languageRegion = %s", c.c_str(),
              r.c_str());
      if (strcasecmp(c.c_str(), "eng") == 0) {
        // Only English has a rule: "eng" with "GBR" gives unit system 1, with "USA" 2. Any other
        // pair keeps the current units.
        if (strcasecmp(r.c_str(), "GBR") == 0) SetInt(48, 1);
        if (strcasecmp(r.c_str(), "USA") == 0) SetInt(48, 2);
      }
      current->Release();
    }
  }
  // The screen controller's texts follow the language (it has the POI sets,
  // named in the interface language, made again).
  CNavInstructionsRenderer* controller = CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance()
                                                                                 : nullptr;
  // Refreshing the controller already makes the POI sets again, so they are made here only when
  // this store is not the controller's.
  if (controller && controller->GetSettings() == this)
    controller->RefreshRouteInstructions();
  else
    CreatePoiSets();
  return true;
}

// Goes through SetString so that the handler runs although the text is unchanged; the key is
// written again as well.
void CTQ7CommonUiSettings::ReapplyVoice() {
  const tq7ApiImpl::TStringImpl voice(m_strings[82 - kStringFirst].c_str());
  SetString(82, voice);
}

bool CTQ7CommonUiSettings::TTSVoiceUpdated() {
  TQ7_LOG(TQ7_LOG_DEBUG, "~~~ TTS voice updated");
  ReapplyVoice();
  return true;
}

bool CTQ7CommonUiSettings::UpdateRecentTripCount() {
  if (!m_routesFolder) return false;
  m_ints[57 - kIntFirst] = m_routesFolder->GetCount();
  return true;
}

// False while a batch is running. The batches therefore switch saving on again before they call
// it.
bool CTQ7CommonUiSettings::Flush() {
  if (!m_file || !m_saveAtOnce) return false;
  SaveFile(*m_file);
  return true;
}

// --- raw keys ------------------------------------------------------------------

bool CTQ7CommonUiSettings::SetRawString(const tq7Api::IString& key, const tq7Api::IString& value) {
  // Raw keys pass by arrays and handlers. Writing the key of a numbered setting this way leaves
  // its array value as it was, and Uninitialize later writes that value over it. Nothing is saved
  // here either.
  return m_file && m_file->SetStringValue(key, value) == 1;
}
bool CTQ7CommonUiSettings::SetRawBool(const tq7Api::IString& key, bool value) {
  return m_file && m_file->SetBoolValue(key, value) == 1;
}
bool CTQ7CommonUiSettings::SetRawInt(const tq7Api::IString& key, int value) {
  return m_file && m_file->SetIntValue(key, value) == 1;
}
bool CTQ7CommonUiSettings::SetRawDouble(const tq7Api::IString& key, double value) {
  return m_file && m_file->SetDoubleValue(key, value) == 1;
}
tq7Api::IString& CTQ7CommonUiSettings::GetRawString(const tq7Api::IString& key, const tq7Api::IString& def,
                                                   tq7Api::IString& out) {
  // Without a file the default is copied into the caller's text, so the returned reference is
  // valid in both cases.
  if (!m_file) {
    out.Assign(def);
    return out;
  }
  return m_file->GetStringValue(key, def, out);
}
bool CTQ7CommonUiSettings::GetRawBool(const tq7Api::IString& key, bool def) {
  return m_file ? m_file->GetBoolValue(key, def) : def;
}
int CTQ7CommonUiSettings::GetRawInt(const tq7Api::IString& key, int def) {
  return m_file ? m_file->GetIntValue(key, def) : def;
}
double CTQ7CommonUiSettings::GetRawDouble(const tq7Api::IString& key, double def) {
  return m_file ? m_file->GetDoubleValue(key, def) : def;
}

// --- display bounds ---------------------------------------------------------

bool CTQ7CommonUiSettings::GetMinSafetyDistance(int& out) {
  // The four bounds are in display units and depend on the unit system, so a caller should ask
  // again after the units change.
  if (!m_initialized) return false;
  out = MinSafetyDistance(UnitSystem());
  return true;
}
bool CTQ7CommonUiSettings::GetMaxSafetyDistance(int& out) {
  if (!m_initialized) return false;
  out = MaxSafetyDistance(UnitSystem());
  return true;
}
bool CTQ7CommonUiSettings::GetMinCameraHeight(double& out) {
  if (!m_initialized) return false;
  out = MinCameraHeight(UnitSystem());
  return true;
}
bool CTQ7CommonUiSettings::GetMaxCameraHeight(double& out) {
  if (!m_initialized) return false;
  out = MaxCameraHeight(UnitSystem());
  return true;
}

// --- batches ---------------------------------------------------------------------

void CTQ7CommonUiSettings::ResetToDefaults() {
  // Each setter would otherwise save the file; switching this off leaves one save at the end.
  m_saveAtOnce = false;
  for (int32 id = 0; id <= 44; ++id) SetBool(id, DefaultOf(id).b);
  // The ranges include the bound ids and 57, which the setters refuse without effect. The ints,
  // with the unit system (48), come before the doubles because SetDouble reads its values in the
  // units then in force.
  for (int32 id = 45; id <= 67; ++id) SetInt(id, DefaultOf(id).i);
  for (int32 id = 68; id <= 79; ++id) SetDouble(id, DefaultOf(id).d);
  // The store's own defaults and not the table's, so that 89 returns to the car model found at the
  // start.
  for (int32 id = 80; id <= 91; ++id) SetString(id, tq7ApiImpl::TStringImpl(m_stringDefaults[id - kStringFirst].c_str()));
  m_saveAtOnce = true;
  Flush();
}


// --- the attached map view --------------------------------------------------

namespace {

// The view's camera state as the text the service gives (up to its end).
std::string CameraStateText(tq7Api::IMapService* service) {
  // Another kind of service, or null, gives an empty text.
  CMapService* ms = dynamic_cast<CMapService*>(service);
  if (!ms) return std::string();
  const tq7std::vector<uint8>& bytes = ms->GetViewState64();
  std::string text;
  // Ends at the first zero byte or at the size, whichever comes first, so the text loses nothing
  // when it is passed on as a C string.
  for (uint32 i = 0; i < bytes.size() && bytes[i]; ++i) text += char(bytes[i]);
  return text;
}

// Degrees in units of 1e-5, rounded half away from zero.
int64 FifthDecimals(double degrees) { return int64(RoundHalfAway(degrees * 100000.0)); }

}  // namespace

// Null detaches: lock state and camera are stored and the service is forgotten. A new service gets
// the stored settings; attaching the same one again changes nothing.
bool CTQ7CommonUiSettings::AttachMapService(tq7Api::IMapService* service) {
  if (service && service == m_mapService) return true;
  if (!Initialize()) return false;
  // The controller's position listener follows the attached view.
  if (CNavInstructionsRenderer::HasInstance()) {
    CTQ7CommonUiPositionListener* listener = CNavInstructionsRenderer::GetInstance()->GetPositionListener();
    // Refused before anything of the store has changed, so the earlier service stays attached.
    if (!listener) return false;
    listener->SetMapService(service);
  }
  if (!service) {
    SetBool(29, false);
    if (!m_mapService) return false;
    // Lock state and camera have to be read while the pointer is still there. SaveViewState stores
    // the same values without detaching.
    SetBool(21, m_mapService->IsPositionLocked());
    SetString(86, tq7ApiImpl::TStringImpl(CameraStateText(m_mapService).c_str()));
    m_mapService = nullptr;
    return true;
  }
  // The setters below would each save the file; they only fill it, and the Flush at the end saves
  // once.
  m_saveAtOnce = false;
  // Before the settings are applied, since RunHandler hands this pointer to each handler.
  m_mapService = service;
  // The online overlays controller shows on the new map the overlays whose
  // switches are on.
  if (OverlaysController* overlays = OverlaysController::Instance()) overlays->updateMapOverlays(service);
  CMapService* ms = dynamic_cast<CMapService*>(service);
  // After the first run the stored camera is put back; on the first run there is none, and the
  // perspective and tilt settings shape the view instead.
  if (!m_bools[29]) {
    const std::string& state = m_strings[86 - kStringFirst];
    if (ms && !state.empty()) ms->SetViewState(reinterpret_cast<const uint8*>(state.c_str()), uint32(state.size()));
    int32 width = 0, height = 0;
    ViewSize(width, height);
    tq7ApiImpl::TCoordinates centre;
    // The world position in the middle of the restored view: for 800 by 480 pixels that is the
    // point 400, 240.
    if (ms && ms->ScreenToWorld(centre, vec2i(width / 2, height / 2)) == 0) {
      const int64 lat = FifthDecimals(centre.GetLatitude()), lon = FifthDecimals(centre.GetLongitude());
      // The limits are 90 and 180 degrees in units of 1e-5. A centre outside them is not passed
      // on; the longitude goes in as x and the latitude as y.
      if (lat >= -9000000 && lat <= 9000000 && lon >= -18000000 && lon <= 18000000)
        ms->SetMapId(vec2i(int32(lon), int32(lat)), -1);
    }
    PlaceFocusForLayout(service);
  } else {
    SetInt(50, m_ints[50 - kIntFirst]);
    // The tilt is applied only with a perspective other than 0.
    if (m_ints[50 - kIntFirst] != 0) SetInt(51, m_ints[51 - kIntFirst]);
  }
  ApplyViewSettings();
  ApplyWarnings();
  ApplyCarModel();
  m_saveAtOnce = true;
  Flush();
  return true;
}

// Sets each value to what it already is, so that the handlers carry it to the newly attached view.
// The caller has switched saving off; without that, each line would save the file.
void CTQ7CommonUiSettings::ApplyViewSettings() {
  SetInt(49, m_ints[49 - kIntFirst]);
  SetBool(3, m_bools[3]);
  SetBool(13, m_bools[13]);
  SetString(81, tq7ApiImpl::TStringImpl(m_strings[81 - kStringFirst].c_str()));
  SetBool(25, m_bools[25]);
  // Off unlocks the view at once. On is left to the controller, which is told to follow from the
  // start.
  if (!m_bools[21] && m_mapService)
    m_mapService->UnlockPosition();
  else if (m_bools[21] && CNavInstructionsRenderer::HasInstance())
    CNavInstructionsRenderer::GetInstance()->SetFollowAtStart(true);
  for (int32 id : {22, 23, 24, 26}) SetBool(id, m_bools[id]);
  SetInt(58, m_ints[58 - kIntFirst]);
  SavePoiCategories(93);
  // (Every attach starts at volume 10.)
  SetInt(46, 10);
  SetBool(34, m_bools[34]);
  SetBool(35, m_bools[35]);
  for (int32 id : {62, 63, 64}) SetInt(id, m_ints[id - kIntFirst]);
  // 75 has no unit conversion in HandleDouble, so its stored value can be passed as it is.
  SetDouble(75, m_doubles[75 - kDoubleFirst]);
  const int32 u = UnitSystem();
  // SetDouble expects display units and converts back to metres. Passing the stored metres
  // directly would convert them once too often whenever the two units differ; the same holds for
  // 77 and 78 below.
  SetDouble(72, CameraHeightForDisplay(u, m_doubles[72 - kDoubleFirst]));
  SetDouble(77, SpeedToleranceForDisplay(u, m_doubles[77 - kDoubleFirst]));
  SetDouble(78, SpeedToleranceForDisplay(u, m_doubles[78 - kDoubleFirst]));
  // The view's own cursor option off and its view flag on, as a new view has them.
  if (tq7Api::IMapServicePreferences* p = m_mapService ? m_mapService->GetPreferences() : nullptr) {
    p->SetUserOption3(false);
    p->SetUserOption4(true);
  }
}

// Calls the handler directly with a copy of the name: nothing is written, and both its answer and
// any follow-up are ignored.
void CTQ7CommonUiSettings::ApplyCarModel() {
  std::string car = m_strings[89 - kStringFirst];
  tq7CommonUiSettings::THandler handler = tq7CommonUiSettings::HandlerOf(89);
  tq7CommonUi::THandlerContext context;
  context.mode = 1;
  context.mapService = m_mapService;
  context.store = this;
  if (handler) handler(&car, &context, this);
}

void CTQ7CommonUiSettings::PlaceFocusForLayout(tq7Api::IMapService* service) {
  if (!service || !CNavInstructionsRenderer::HasInstance()) return;
  CNavInstructionsRenderer* controller = CNavInstructionsRenderer::GetInstance();
  TScreenPoint point;
  int32 percent = 0;
  // The position's point is preferred and the general focus point is the fallback; with neither,
  // the view keeps its own.
  if (!controller->GetPositionPoint(service, point, percent) && !controller->GetFocusPoint(point, service)) return;
  auto* customization =
      static_cast<tq7Api::IMapCustomization*>(service->QueryInterface(tq7Api::kMapCustomizationInterfaceId));
  if (!customization) return;
  tq7Api::TXy at;
  at.x = point.x;
  at.y = point.y;
  customization->SetScreenFocusPoint(at);
}

bool CTQ7CommonUiSettings::SaveViewState() {
  // May be called before any attach: the store is then initialised and the first-run state ended,
  // but the answer is false as there is no view to save.
  if (!Initialize()) return false;
  SetBool(29, false);
  if (!m_mapService) return false;
  SetBool(21, m_mapService->IsPositionLocked());
  SetString(86, tq7ApiImpl::TStringImpl(CameraStateText(m_mapService).c_str()));
  return true;
}

bool CTQ7CommonUiSettings::LoadViewAngle() {
  tq7Api::IMapServicePreferences* p = m_mapService ? m_mapService->GetPreferences() : nullptr;
  if (!p) return false;
  const int32 perspective = p->GetMapViewPerspective();
  // Another perspective leaves 50 as it was, while the tilt is taken in any case. Both go straight
  // into the array, without handlers, because the view already shows them.
  if (perspective == 0 || perspective == 1) m_ints[50 - kIntFirst] = perspective;
  m_ints[51 - kIntFirst] = p->GetTiltAngle();
  return true;
}

// --- what the handlers ask of the engine ---------------------------------------

int32 CTQ7CommonUiSettings::UnitSystem() {
  tq7Api::ICommonSettings* common = m_manager ? m_manager->GetCommonSettings() : nullptr;
  // The engine's unit system comes first; the stored one serves while there are no common
  // settings.
  return common ? common->GetUnitSystem() : m_ints[48 - kIntFirst];
}

void CTQ7CommonUiSettings::StartNightColorsTimer() {
  // A running timer is left alone, so repeated calls do not put off its next tick.
  if (!m_nightTimer.IsActive()) m_nightTimer.Start(5000, 0, 0);
}

void CTQ7CommonUiSettings::StopNightColorsTimer() {
  if (m_nightTimer.IsActive()) m_nightTimer.Stop();
}

void CTQ7CommonUiSettings::RefreshAutomaticNightColors() {
  // The timer may still fire after the setting has changed; only the value 2, the automatic
  // colours, is refreshed.
  if (!m_initialized || m_ints[49 - kIntFirst] != 2) return;
  CEngine* engine = CStaticData::Exists() ? CStaticData::GetEngine() : nullptr;
  vec2d fix;
  if (!engine || !engine->GetSensorSys().GetLastFixPositionExact(&fix)) return;
  // Setting the same value again makes the handler decide anew between day and night for the
  // current time and place.
  SetInt(49, 2);
}

bool CTQ7CommonUiSettings::AutomaticNightAt(int32& night) {
  // The answer has three states: 1 for night, 0 for day and -1 for not known. The last comes with
  // false, when no guidance is running or there is no position fix.
  night = -1;
  ITopLevelScreenServices* top = ITopLevelScreenServices::Instance();
  tq7Api::ITQ7CommonUiNavigation* navigation = top ? top->GetNavigation() : nullptr;
  if (!navigation || !navigation->IsNavigating(false) || navigation->IsGuidanceRunning(true) <= 0) return false;
  CEngine* engine = CStaticData::Exists() ? CStaticData::GetEngine() : nullptr;
  vec2d fix;
  if (!engine || !engine->GetSensorSys().GetLastFixPositionExact(&fix)) return false;
  tq7PTime now;
  now.SetNowUTC();
  // The fix is in units of 1e-5 degrees with the latitude in y, so 5212346 stands for 52.12346
  // degrees. The time passed along is UTC.
  night = IsNightAt(fix.y / 100000.0, fix.x / 100000.0, 0.0f, now) ? 1 : 0;
  return true;
}

void CTQ7CommonUiSettings::OnColorsSwitched(bool day) {
  ITopLevelScreenServices* top = ITopLevelScreenServices::Instance();
  if (top) top->RedrawAllMapServices();
  // The host is told after the redraw was asked for, and only if one has registered a listener.
  if (tq7Api::ITQ7CommonUIListener* host = HostListener()) host->OnAutomaticColorsNotification(day);
}

tq7Api::ITQ7CommonUIListener* CTQ7CommonUiSettings::HostListener() {
  return CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance()->GetUiListener() : nullptr;
}

bool CTQ7CommonUiSettings::UpdateBacklight(int32 reason, int32 mode) {
  tq7Api::ITQ7CommonUIListener* host = HostListener();
  tq7Api::ITQ7CommonUiNavigation* navigation =
      CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance()->GetNavigation() : nullptr;
  // False means that no decision was possible. True also covers the case where the decision was to
  // leave the backlight as it is.
  if (!host || !navigation || !m_initialized) return false;
  // Preset, so that it has a defined value if the call leaves it alone.
  int32 transport = 0;
  navigation->GetTransportType(&transport);
  const bool guiding = navigation->IsNavigating(false) || navigation->IsSimulating(false);
  const int32 g = BacklightGuidanceState(reason, guiding, transport == 0);
  // (The update half a minute after an operation ended is not needed any more.)
  if (auto* control = dynamic_cast<tq7Api::CTQ7CommonUiNavigation*>(navigation)) control->ClearScreenDimmed();
  switch (DecideBacklight(reason, mode, m_ints[47 - kIntFirst], g)) {
    case BacklightCall::On:
      TQ7_LOG(TQ7_LOG_INFO, "%s", kBacklightOnLog);
      host->OnSwitchBacklight(true);
      break;
    case BacklightCall::Off:
      TQ7_LOG(TQ7_LOG_INFO, "%s", kBacklightOffLog);
      host->OnSwitchBacklight(false);
      break;
    case BacklightCall::None:
      break;
  }
  return true;
}

bool CTQ7CommonUiSettings::ReadDeviceTilt(double& pitch, double& roll) {
  // The compass reading carries the device's pitch and roll after its
  // heading and accuracy; none while the compass reports no data.
  pitch = roll = 0;
  tq7Api::ICompassService* compass = m_manager ? m_manager->GetCompassService() : nullptr;
  if (!compass || compass->GetStatus() != 0) return false;
  const tq7Api::TCompassData& data = compass->GetCompassData();
  pitch = data.value3;
  roll = data.value4;
  return true;
}

void CTQ7CommonUiSettings::ViewSize(int32& width, int32& height) {
  // Both stay 0 without a renderer, so the caller gets defined values in that case too.
  width = height = 0;
  IEngineRenderer* renderer = CStaticData::Exists() ? CStaticData::GetRenderer() : nullptr;
  if (!renderer) return;
  const recti& r = renderer->GetViewportRect();
  width = r.Width();
  height = r.Height();
}

std::string CTQ7CommonUiSettings::UiText(int32 id) {
  const wchar* text = GetUiString(id);
  // A text that is missing and one that is empty both give an empty string, so callers need no
  // null test.
  if (!text || !*text) return std::string();
  const tq7PAString utf8(text);
  return utf8.GetString() ? std::string(utf8.GetString()) : std::string();
}

tq7CommonUi::DataRoots CTQ7CommonUiSettings::DataRoots() { return Roots(); }

}  // namespace tq7CommonUi
