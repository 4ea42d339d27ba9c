// The common UI's settings store: every setting of the table by id, its value
// held in memory from start-up and written to "Settings.ini" through the
// engine's settings service at once after each change (a batch of changes,
// such as a reset, writes once at its end). Owned by the top-level screen
// controller; everything runs on the thread that ticks the engine.
#pragma once
#include <ServicesManager.h>
#include <SettingsService.h>
#include <TQ7CommonUiSettings.h>

#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/TQ7CommonUiResourceFile.h"
#include "Platform/DString.h"
#include "Platform/Timers.h"
#include "Platform/TQ7Types.h"

class CTQ7PoiCategories;

namespace tq7Api {
class IMapService;
class ITQ7CommonUIListener;
class CRouteDefinition;
}

namespace tq7CommonUi {

class CRecentTripsFolder;

class CTQ7CommonUiSettings : public tq7Api::ITQ7CommonUiSettings {
 public:
  CTQ7CommonUiSettings();
  CTQ7CommonUiSettings(const CTQ7CommonUiSettings&) = delete;
  CTQ7CommonUiSettings& operator=(const CTQ7CommonUiSettings&) = delete;
  ~CTQ7CommonUiSettings() override;

  // The folder of "Settings.ini" for the stores initialised later (null:
  // the bare file name, placed by the settings service).
  static void SetSettingsFolder(const tq7Api::IString* folder);
  // A text put in front of "Settings.ini" in place of the folder (a
  // process-wide copy; null or empty discards it).
  static void SetSettingsFilePrefix(const char* prefix);
  static std::string GetSettingsFilePrefix();
  // The path of "Settings.ini" the next Initialize opens (the bare name
  // without folder or prefix).
  static std::string GetSettingsPath();
  static int32 GetSimulationSpeedMin() { return 1; }
  static int32 GetSimulationSpeedMax() { return 10; }

  // Opens the file and reads every setting (its default when the file has
  // none); true at once when already initialised.
  bool Initialize();
  // Writes every setting and closes the file; the store can be initialised again.
  void Uninitialize();
  bool IsInitialized() const { return m_initialized; }
  // Every bool, int, double and text setting back to its default, written
  // once; lists, POI categories, trips and route preferences stay.
  void ResetToDefaults();
  // The map view the settings act on (null detaches it). A detach keeps the
  // view's camera state and follow flag; an attach gives them back, selects
  // the map under the screen centre and applies every view setting again,
  // writing the file once.
  bool AttachMapService(tq7Api::IMapService* service);
  tq7Api::IMapService* GetMapService() const { return m_mapService; }
  // The first run ends; the view's camera state and follow flag are kept;
  // false while no map service is attached.
  bool SaveViewState();
  // 3DView and 3DAngle take the attached view's perspective and angle
  // (no handler, nothing written); false without a map service.
  bool LoadViewAngle();
  // The three POI sets (92-94) made again from the category helper's
  // current categories, 93 then loaded from "ShowPois" (after the
  // interface language changed); false when a set cannot be made.
  bool CreatePoiSets();
  // Called after a display-state change.
  bool OnStateChanged() { return true; }

  // The number of recent trips (setting 57) taken from the routes folder;
  // false without folder.
  bool UpdateRecentTripCount();
  // The folder of the recent trips, from Initialize to Uninitialize.
  CRecentTripsFolder* GetRoutesFolder() { return m_routesFolder; }
  // Two trips are the same when their car types are equal and their
  // waypoints, at least one, lie at the same places (within 0.0001 degree,
  // or on the same route waypoint); flags, names and times do not count.
  static bool SameTrip(tq7Api::CRouteDefinition& a, tq7Api::CRouteDefinition& b);
  // The trip number of a stored trip's name (after the last "Route" of its
  // first field) put into the ascending numbers (the last entry drops out);
  // nothing when the trip could not be read (ok false) or has no number.
  static void CollectTripNumber(std::vector<int32>& numbers, const tq7PWString& name, bool ok);

  bool GetBool(int id, bool& out) override;
  bool GetInt(int id, int& out) override;
  bool GetDouble(int id, double& out) override;
  bool GetString(int id, tq7Api::IString& out) override;
  bool GetPoiCategories(int id, tq7Api::ITQ7PoiCategories*& out) override;
  bool GetStringList(int id, tq7Api::IList<tq7Api::IString>& out) override;
  bool GetRecentTrip(int id, tq7Api::CRouteDefinition& out, int index) override;
  bool GetRoutePreferences(int id, tq7Api::IRoutePreferences& out) override;
  bool SetBool(int id, bool value) override;
  bool SetInt(int id, int value) override;
  bool SetDouble(int id, double value) override;
  bool SetString(int id, const tq7Api::IString& value) override;
  bool SavePoiCategories(int id) override;
  bool SetStringList(int id, const tq7Api::IList<tq7Api::IString>& items) override;
  bool AddRecentTrip(int id, tq7Api::CRouteDefinition& trip) override;
  bool SetRoutePreferences(int id, const tq7Api::IRoutePreferences& prefs) override;
  bool SetAPILanguage(const tq7Api::IString& language) override;
  bool TTSVoiceUpdated() override;
  // The stored voice chosen again, as a set of it would (once the
  // controller has its sound player).
  void ReapplyVoice();
  bool Flush() override;
  // Whether each change is written to the file at once (on by default); a
  // gesture that changes a setting many times writes it once at its end.
  void SetSaveAtOnce(bool on) { m_saveAtOnce = on; }
  bool IsSaveAtOnce() const { return m_saveAtOnce; }
  bool SetRawString(const tq7Api::IString& key, const tq7Api::IString& value) override;
  bool SetRawBool(const tq7Api::IString& key, bool value) override;
  bool SetRawInt(const tq7Api::IString& key, int value) override;
  bool SetRawDouble(const tq7Api::IString& key, double value) override;
  tq7Api::IString& GetRawString(const tq7Api::IString& key, const tq7Api::IString& def,
                                tq7Api::IString& out) override;
  bool GetRawBool(const tq7Api::IString& key, bool def) override;
  int GetRawInt(const tq7Api::IString& key, int def) override;
  double GetRawDouble(const tq7Api::IString& key, double def) override;
  bool GetMinSafetyDistance(int& out) override;
  bool GetMaxSafetyDistance(int& out) override;
  bool GetMinCameraHeight(double& out) override;
  bool GetMaxCameraHeight(double& out) override;
  bool IsDayColors() override { return m_dayColors; }
  void SetDayColors(bool day) override { m_dayColors = day; }
  // The screen backlight decided again for a reason (0 start-up, 1 host
  // listener set, 2 the setting changed, 3 an operation started or failed,
  // 4 an operation stopped a while ago, 5 entering the background, 6 the
  // foreground) and a mode (-1: the stored one); the host is told. False
  // without host listener or navigation control.
  bool UpdateBacklight(int32 reason, int32 mode);
  // The warning sounds checked against the sounds on the device, then the
  // engine alarms set from the stored warnings: the safety-camera
  // warning (on, shown, along the route, its distance), the speed warning
  // (off, automatic or its two speeds) and the speed tolerances. Run at
  // Initialize, at every attach and when the alarms are made.
  void ApplyWarnings();

  // Conveniences of the engine's callers: a bool read as false when it
  // cannot be read; a text setting as UTF-8 (empty when refused) and set
  // from UTF-8.
  bool IsOn(int32 id) {
    bool on = false;
    return GetBool(id, on) && on;
  }
  std::string GetText(int32 id);
  bool SetText(int32 id, const std::string& text);
  // Automatic night colours asked again (the timer's call).
  void RefreshAutomaticNightColors() override;

  // What the change handlers use of the store: its cells by id (no handler
  // runs, nothing is written), the night-colours timer, and the engine's
  // answers they need.
  bool& BoolCell(int32 id) { return m_bools[id - kBoolFirst]; }
  int32& IntCell(int32 id) { return m_ints[id - kIntFirst]; }
  double& DoubleCell(int32 id) { return m_doubles[id - kDoubleFirst]; }
  std::string& StringCell(int32 id) { return m_strings[id - kStringFirst]; }
  std::vector<std::string>& StringListCell(int32 id) { return m_lists[id - kListFirst]; }
  void StartNightColorsTimer();
  void StopNightColorsTimer();
  bool IsNightColorsTimerActive() { return m_nightTimer.IsActive(); }
  // 1 night, 0 day at the guided position now; false (and -1) while there
  // is no guidance or no valid position.
  bool AutomaticNightAt(int32& night);
  // The routes redrawn in the new colours, the host told of them.
  void OnColorsSwitched(bool day);
  // The device's pitch and roll in degrees; false when no tilt reading exists.
  bool ReadDeviceTilt(double& pitch, double& roll);
  void ViewSize(int32& width, int32& height);
  // The UI text of a string id ("" without a string table).
  std::string UiText(int32 id);
  tq7CommonUi::DataRoots DataRoots();
  // Set by the first SetAPILanguage of the process; the voice is applied only then.
  static bool& ApiLanguageSet();
  // Set when the 3D angle changed while the view follows the device's tilt.
  static bool& AngleChangedWhileAutomatic();

 private:
  static constexpr int32 kBoolFirst = 0, kIntFirst = 45, kDoubleFirst = 68, kStringFirst = 80, kListFirst = 95;
  static constexpr int32 kPoiFirst = 92, kPoiSets = 3;
  static constexpr int32 kBools = 45, kInts = 23, kDoubles = 12, kStrings = 12, kLists = 6;

  // The change handlers: in set mode (set true) false refuses the value,
  // which the handler may change; in get mode the value read may be replaced
  // by the one in force. A handler may name another setting to be written
  // with it (m_followUp).
  bool HandleBool(int32 id, bool set, bool& value);
  bool HandleInt(int32 id, bool set, int32& value);
  bool HandleDouble(int32 id, bool set, double& value);
  bool HandleString(int32 id, bool set, std::string& value);
  bool RunHandler(int32 id, bool set, void* value);
  void ApplyViewSettings();
  // The car model of "AugmentedRealityCar" handed to the attached view.
  void ApplyCarModel();
  // The view's focus at the point the controller gives its current layout.
  void PlaceFocusForLayout(tq7Api::IMapService* service);
  void WriteFollowUp();

  void LoadDefaults();
  void ReadValues();
  void MoveOldSpeedThreshold();
  void SaveIfAtOnce();
  void ReleasePoiSets();
  CTQ7PoiCategories*& PoiSet(int32 id) { return m_poiSets[id - kPoiFirst]; }
  // The change handler of set 93: the flags into the attached map
  // service's landmark filter.
  bool ApplyPoiSet();
  // The route preferences of setting 107, made at Initialize; Load reads
  // them from their seven keys.
  bool CreateRoutePreferences();
  void LoadRoutePreferences();
  // The handlers of the settings the engine keeps run on the stored values.
  void ApplyStoredEngineSettings();
  // The host's UI listener: the one set, else the controller's.
  tq7Api::ITQ7CommonUIListener* HostListener();
  // The engine's unit system (the cell's without common settings).
  int32 UnitSystem();

  tq7Api::IServicesManager* m_manager = nullptr;
  tq7Api::ISettingsService* m_file = nullptr;
  tq7Api::IString* m_tmpString = nullptr;
  tq7Api::IRoutePreferences* m_routePreferences = nullptr;
  CRecentTripsFolder* m_routesFolder = nullptr;
  bool m_initialized = false;
  bool m_saveAtOnce = true;
  bool m_dayColors = true;
  bool m_regionUnits = true;
  tq7Api::IMapService* m_mapService = nullptr;
  int32 m_followUp = -1;
  tq7PEmulTimer m_nightTimer;

  bool m_bools[kBools];
  int32 m_ints[kInts];
  double m_doubles[kDoubles];
  std::string m_strings[kStrings];
  std::string m_stringDefaults[kStrings];
  std::vector<std::string> m_lists[kLists];
  CTQ7PoiCategories* m_poiSets[kPoiSets] = {};
};

}  // namespace tq7CommonUi
