// The common UI's settings store as the screens, the UI models and the host
// bridge see it: every setting by its numeric id in a typed group (bools
// 1-43, ints 46-66, doubles 69-78, texts 81-90, the POI category set 93, the
// lists 96-99, the recent trips 104, the route preferences 107), raw keys of
// the same file, and the display bounds of the settings screens. Bool results
// are true on success; an id outside its group is refused (false).
#pragma once
#include "ApiList.h"
#include "ApiString.h"

namespace tq7Api {

class CRouteDefinition;
class IRoutePreferences;
class ILandmarkCategory;

// Which POI categories the map shows: one flag per category of the list.
class ITQ7PoiCategories {
 public:
  // The categories (not a copy), parallel to the flags.
  virtual const IList<ILandmarkCategory>* GetCategories() const = 0;
  // False for an index outside the list.
  virtual bool IsVisible(int index) const = 0;
  // 0 after a change; the flag count for an index outside the list; the
  // current flag (1 or 0) when it already is what is asked.
  virtual int SetVisible(bool visible, int index) = 0;
  virtual ~ITQ7PoiCategories() {}
};

class ITQ7CommonUiSettings {
 public:
  // Setting ids the engine's callers name.
  enum {
    EUCSMute = 1,
    EUCSCarMode = 2,
    EUCSShowScale = 3,
    EUCSShowDistanceToDestination = 7,
    EUCSShowETA = 8,
    EUCSSafetyOn = 15,
    EUCSSpeedOn = 18,
    EUCSOnline = 20,
    EUCSStartupFollowGps = 21,
    EUCSShowBuildings = 25,
    EUCSNaviDisclaimerAccepted = 28,
    EUCSFirstRun = 29,
    EUCSAugmentedReality = 30,
    EUCSCameraAutomaticFOV = 33,
    EUCSHome = 36,
    EUCSWork = 37,
    EUCSCloudBackup = 38,
    EUCSFullScreen = 39,
    EUCSTermsAndConditionsAccepted = 40,
    EUCSLocationAccess = 41,
    EUCSDontShowAgainLocationAccessDialog = 42,
    EUCSShouldSetDefaultLocationAccessValue = 43,
    EUCSVolume = 46,
    EUCSBacklightOn = 47,
    EUCSUnitSystem = 48,
    EUCSMapNightColors = 49,
    EUCSMap3DView = 50,
    EUCSMap3DAngle = 51,
    EUCSDrivingMode = 54,
    EUCSNaviBarTransparency = 55,
    EUCSInstrRendLayout = 59,
    EUCSTrafficInformation = 61,
    EUCSSortFavouritesType = 63,
    EUCSSortAlertsType = 64,
    EUCSCloudBackupUpdateMask = 66,
    EUCSCameraHeight = 72,
    EUCSCameraHorizontalFOVAngle = 73,
    EUCSCameraVerticalFOVAngle = 74,
    EUCSNavLayoutScaleFactor = 75,
    EUCSAlarmSpeedThresholdInsideBuildUpAreas = 77,
    EUCSAlarmSpeedThresholdOutsideBuildUpAreas = 78,
    EUCSColorScheme = 81,
    EUCSVoiceLanguage = 82,
    EUCSStartupCameraState = 86,
    EUCSAddressSearchSelectedCountryISO = 87,
    EUCSPushNotificationId = 90,
    EUCSShowPois = 93
  };
  virtual ~ITQ7CommonUiSettings() {}                                                  // 0, 1
  virtual bool GetBool(int id, bool& out) = 0;                                         // 2
  virtual bool GetInt(int id, int& out) = 0;                                           // 3
  virtual bool GetDouble(int id, double& out) = 0;                                     // 4
  virtual bool GetString(int id, IString& out) = 0;                                    // 5
  // The store's own set (not a copy): change it, then SavePoiCategories.
  virtual bool GetPoiCategories(int id, ITQ7PoiCategories*& out) = 0;                  // 6
  virtual bool GetStringList(int id, IList<IString>& out) = 0;                         // 7
  // Recent trip index (0 the newest) of setting 104 into out.
  virtual bool GetRecentTrip(int id, CRouteDefinition& out, int index) = 0;            // 8
  virtual bool GetRoutePreferences(int id, IRoutePreferences& out) = 0;                // 9
  virtual bool SetBool(int id, bool value) = 0;                                        // 10
  virtual bool SetInt(int id, int value) = 0;                                          // 11
  virtual bool SetDouble(int id, double value) = 0;                                    // 12
  virtual bool SetString(int id, const IString& value) = 0;                            // 13
  virtual bool SavePoiCategories(int id) = 0;                                          // 14
  // Adds the items in front of the recent list (see the store).
  virtual bool SetStringList(int id, const IList<IString>& items) = 0;                 // 15
  // Stores trip as the newest recent trip or refreshes the stored trip it
  // matches; a new trip's description becomes its stored name.
  virtual bool AddRecentTrip(int id, CRouteDefinition& trip) = 0;                      // 16
  virtual bool SetRoutePreferences(int id, const IRoutePreferences& prefs) = 0;        // 17
  virtual bool SetAPILanguage(const IString& language) = 0;                            // 18
  virtual bool TTSVoiceUpdated() = 0;                                                  // 19
  // Writes the file (unless a batch of changes is running).
  virtual bool Flush() = 0;                                                            // 20
  // Keys of the file as they stand, past the settings' cells and handlers.
  virtual bool SetRawString(const IString& key, const IString& value) = 0;             // 21
  virtual bool SetRawBool(const IString& key, bool value) = 0;                         // 22
  virtual bool SetRawInt(const IString& key, int value) = 0;                           // 23
  virtual bool SetRawDouble(const IString& key, double value) = 0;                     // 24
  virtual IString& GetRawString(const IString& key, const IString& def, IString& out) = 0;  // 25
  virtual bool GetRawBool(const IString& key, bool def) = 0;                           // 26
  virtual int GetRawInt(const IString& key, int def) = 0;                              // 27
  virtual double GetRawDouble(const IString& key, double def) = 0;                     // 28
  // The bounds the settings screens offer, in display units.
  virtual bool GetMinSafetyDistance(int& out) = 0;                                     // 29
  virtual bool GetMaxSafetyDistance(int& out) = 0;                                     // 30
  virtual bool GetMinCameraHeight(double& out) = 0;                                    // 31
  virtual bool GetMaxCameraHeight(double& out) = 0;                                    // 32
  virtual bool IsDayColors() = 0;                                                      // 33
  virtual void SetDayColors(bool day) = 0;                                             // 34
  virtual void RefreshAutomaticNightColors() = 0;                                      // 35
};

}  // namespace tq7Api
