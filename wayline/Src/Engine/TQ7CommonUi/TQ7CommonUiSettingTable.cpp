/*
 * Answers what kind of value a setting id holds, which text key and default it has and whether it
 * may be read or written, and turns list values into text and back. KindOf and Accepts work from
 * fixed id ranges, while KeyOf and DefaultOf search a separate table, so adding a setting means
 * keeping the two in step. SplitList and JoinList agree on one format in which a separator ends
 * each item, and PoiCategories saves its flags in that format too. A PoiCategories object needs a
 * successful Init before Load can succeed.
 */
#include "Engine/TQ7CommonUi/TQ7CommonUiSettingTable.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace tq7CommonUi {

// Must stay an array: SplitList and JoinList take its length as sizeof minus one, which a pointer
// would break.
const char kListSeparator[] = "<TQ7>";
// Lies far outside the -5 to 20 range that MoveLegacyThreshold accepts, so a threshold already
// moved is not moved again.
const double kMovedThresholdMarker = -2147483648.0;

namespace {

struct Entry {
  int32 id;
  const char* key;
  SettingDefault def;
};

// B, I, D and S each fill one field and leave the others as SettingDefault initialises them.
SettingDefault B(bool v) {
  SettingDefault d;
  d.b = v;
  return d;
}
SettingDefault I(int32 v) {
  SettingDefault d;
  d.i = v;
  return d;
}
SettingDefault D(double v) {
  SettingDefault d;
  d.d = v;
  return d;
}
SettingDefault S(const char* v) {
  SettingDefault d;
  d.s = v;
  return d;
}

// Built on the first call and kept for the life of the program, so pointers from Find stay valid.
// Ids must be unique, since Find stops at the first match. Ids 31, 57 and 99 have no row although
// Accepts allows reading them; they get an empty key and a plain SettingDefault.
const std::vector<Entry>& Table() {
  static const std::vector<Entry> table = {
      {1, "Mute", B(false)},
      {2, "CarMode", B(false)},
      {3, "ShowScale", B(false)},
      {4, "MapLanguage", B(false)},
      {5, "Phoneme", B(true)},
      {6, "LaneInfo", B(true)},
      {7, "ShowDistanceToDestination", B(true)},
      {8, "ShowETA", B(true)},
      {9, "DynamicVolume", B(true)},
      {10, "AvoidMotorways", B(false)},
      {11, "AvoidTollRoads", B(false)},
      {12, "AvoidFerries", B(false)},
      {13, "AutoZoom", B(true)},
      {14, "SafetyInstalled", B(true)},
      {15, "SafetyOn", B(true)},
      {16, "SafetyVisualOn", B(true)},
      {17, "SafetyAlongRoute", B(true)},
      {18, "SpeedOn", B(true)},
      {19, "SpeedAuto", B(true)},
      {20, "Online", B(true)},
      {21, "StartupFollowGps", B(true)},
      {22, "ShowSafetyCameras", B(true)},
      {23, "ShowTraffic", B(true)},
      {24, "ShowFavorites", B(true)},
      {25, "ShowBuildings", B(true)},
      {26, "ShowWeather", B(true)},
      {27, "ShowRecents", B(true)},
      {28, "NaviDisclaimerAccepted", B(false)},
      {29, "FirstRun", B(true)},
      {30, "AugmentedReality", B(true)},
      {32, "AllowDownloadUsing3G", B(false)},
      {33, "CameraAutomaticFOV", B(true)},
      {34, "UseMapColorSchemeDuringNavigation", B(false)},
      {35, "SaveMapsOnExternalStorage", B(true)},
      {36, "Home", B(false)},
      {37, "Work", B(false)},
      {38, "CloudBackup", B(false)},
      {39, "FullScreen", B(true)},
      {40, "TermsAndConditionsAccepted", B(false)},
      {41, "LocationAccess", B(false)},
      {42, "DontShowAgainLocationAccessDialog", B(false)},
      {43, "ShouldSetDefaultLocationAccessValue", B(true)},
      {46, "Volume", I(9)},
      {47, "BacklightOn", I(3)},
      {48, "UnitSystem", I(0)},
      {49, "NightColors", I(2)},
      {50, "3DView", I(0)},
      {51, "3DAngle", I(30)},
      {52, "BuildingsTransparency", I(30)},
      {53, "CarType", I(0)},
      {54, "DrivingMode", I(0)},
      {55, "NaviBarTransparency", I(15)},
      {56, "TrafficInterval", I(2)},
      {58, "MapStyle", I(0)},
      {59, "InstrRendLayout", I(2)},
      {60, "MapCacheSize", I(0)},
      {61, "TrafficInformation", I(1)},
      {62, "MaxFavoritesNo", I(50)},
      {63, "SortFavouritesType", I(0)},
      {64, "SortAlertsType", I(0)},
      {65, "SimulationSpeed", I(1)},
      {66, "CloudBackupUpdateMask", I(0)},
      {69, "SafetyDistance", D(500.0)},
      {70, "LowSpeed", D(5.56)},
      {71, "HighSpeed", D(13.89)},
      {72, "CameraHeight", D(1.2)},
      {73, "CameraHorizontalFOVAngle", D(52.0)},
      {74, "CameraVerticalFOVAngle", D(40.0)},
      {75, "NavLayoutScaleFactor", D(1.25)},
      {76, "AlarmSpeedThreshold", D(0.0)},
      {77, "AlarmSpeedThresholdInsideBuildUpAreas", D(0.0)},
      {78, "AlarmSpeedThresholdOutsideBuildUpAreas", D(0.0)},
      {81, "ColorScheme", S("Default")},
      {82, "VoiceLanguage", S("Automatic_TTS")},
      {83, "SpeedSound", S("speeding_warning")},
      {84, "SafetySound", S("speed_camera")},
      {85, "LastCountry", S("")},
      {86, "StartupCameraState", S("")},
      {87, "AddressSearchSelectedCountryISO", S("")},
      {88, "LastKnownPosition", S("")},
      {89, "AugmentedRealityCar", S("")},
      {90, "PushNotificationId", S("")},
      {93, "ShowPois", SettingDefault()},
      {96, "RecentSearch", SettingDefault()},
      {97, "RecentCities", SettingDefault()},
      {98, "RecentStreets", SettingDefault()},
      {104, "RecentTrips", SettingDefault()},
      {107, "RoutePref", SettingDefault()},
  };
  return table;
}

const Entry* Find(int32 id) {
  for (const Entry& e : Table())
    if (e.id == id) return &e;
  return nullptr;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The leading decimal integer of a text (0 when there is none), kept within int32.
int32 LeadingInt(const std::string& text) {
  errno = 0;
  // Text such as "12abc" gives 12. A number too long even for strtoll comes back as its largest or
  // smallest value, which the two checks below then clamp.
  const long long v = std::strtoll(text.c_str(), nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int32>(v);
}

}  // namespace

const std::vector<RoutePreferenceKey>& RoutePreferenceKeys() {
  static const std::vector<RoutePreferenceKey> keys = {
      {"AvoidFerries", false, 0},  {"AvoidTollRoads", false, 0}, {"AvoidMotorways", false, 0},
      {"AvoidTurnAroundInstructions", false, 0}, {"DrivingMode", true, 0}, {"CarType", true, 0},
      {"UseTraffic", false, 1},
  };
  return keys;
}

// Folds only the letters A to Z, byte by byte, so accented letters that differ in case count as
// different.
bool SameNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// These ranges are wider than the usable ids: 44 is Bool here, yet Accepts refuses it.
SettingKind KindOf(int32 id) {
  if (id >= 0 && id <= 44) return SettingKind::Bool;
  if (id >= 45 && id <= 67) return SettingKind::Int;
  if (id >= 68 && id <= 79) return SettingKind::Double;
  if (id >= 80 && id <= 91) return SettingKind::String;
  if (id >= 92 && id <= 94) return SettingKind::PoiSet;
  if (id >= 95 && id <= 100) return SettingKind::StringList;
  if (id == 104) return SettingKind::RecentTrips;
  if (id >= 106 && id <= 108) return SettingKind::RoutePrefs;
  return SettingKind::None;
}

// The caller's kind must match the id's own before the narrower range is tested. Ids 57 and 99 can
// be read but not written.
bool Accepts(SettingKind kind, int32 id, bool write) {
  if (KindOf(id) != kind) return false;
  switch (kind) {
    case SettingKind::Bool: return id >= 1 && id <= 43;
    case SettingKind::Int: return id >= 46 && id <= 66 && !(write && id == 57);
    case SettingKind::Double: return id >= 69 && id <= 78;
    case SettingKind::String: return id >= 81 && id <= 90;
    case SettingKind::PoiSet: return id == 93;
    case SettingKind::StringList: return id >= 96 && id <= (write ? 98 : 99);
    case SettingKind::RecentTrips: return id == 104;
    case SettingKind::RoutePrefs: return id == 107;
    // An unknown id such as 200 has kind None and so passes the first test when None is asked for;
    // it is refused here.
    case SettingKind::None: return false;
  }
  return false;
}

// Never returns null: an id without a row gives an empty text.
const char* KeyOf(int32 id) {
  const Entry* e = Find(id);
  return e ? e->key : "";
}

SettingDefault DefaultOf(int32 id) {
  const Entry* e = Find(id);
  return e ? e->def : SettingDefault();
}

// Text after the last separator is dropped: "a<TQ7>b<TQ7>c" gives a and b.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> items;
  const size_t sepLen = sizeof(kListSeparator) - 1;
  size_t at = 0;
  for (;;) {
    const size_t sep = text.find(kListSeparator, at);
    // A separator right at the start of an item means an empty item and ends the list, whatever
    // follows it.
    if (sep == std::string::npos || sep == at) break;
    items.push_back(text.substr(at, sep - at));
    at = sep + sepLen;
  }
  return items;
}

// Swaps characters one for one, so the length stays the same and a "\r\n" pair becomes two spaces.
std::string OneLine(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  return out;
}

std::string JoinList(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) {
    if (item == kListSeparator) continue;
    std::string clean = OneLine(item);
    // Searches from the start after each removal, because an erase can join the pieces around it
    // into a new separator: "<T<TQ7>Q7>" becomes "<TQ7>" and then nothing.
    for (size_t at; (at = clean.find(kListSeparator)) != std::string::npos;)
      clean.erase(at, sizeof(kListSeparator) - 1);
    if (clean.empty()) continue;  // an empty item would end the list when read
    out += clean;
    out += kListSeparator;
  }
  return out;
}

// Puts the new items in front of the stored ones, at most ten in all; an empty items list clears
// everything. Stored {Paris, Rome} with items {rome, Oslo} gives {rome, Oslo, Paris}: duplicates
// are matched without case and the new spelling wins.
std::vector<std::string> MergeRecent(const std::vector<std::string>& stored, const std::vector<std::string>& items) {
  std::vector<std::string> list = items.empty() ? std::vector<std::string>() : stored;
  // Walks backwards because each item goes in at the front, which leaves items[0] first. The test
  // comes before the decrement, so the unsigned counter is safe at zero.
  for (size_t n = items.size(); n-- > 0;) {
    const std::string& item = items[n];
    // The index stays put after an erase, since the next entry has moved into that place.
    for (size_t i = 0; i < list.size();) {
      if (SameNoCase(list[i], item))
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      else
        ++i;
    }
    list.insert(list.begin(), item);
    while (list.size() > 10) list.pop_back();  // a longer stored list (an edited file) is cut too
  }
  return list;
}

// Splits the single threshold into the inside and outside ones, and returns true when it changed
// something. With 10, 0 and 0 both new values become 10 and the old one becomes the marker, so a
// second call returns false.
bool MoveLegacyThreshold(double& old76, double& inside77, double& outside78) {
  // Written as a negated range so that NaN is refused as well.
  if (!(old76 >= -5.0 && old76 <= 20.0)) return false;
  // If either new value is already non-zero, both are kept and the old one is just retired.
  if (inside77 == 0.0 && outside78 == 0.0) {
    inside77 = old76;
    outside78 = old76;
  }
  old76 = kMovedThresholdMarker;
  return true;
}

// Flags run parallel to the ids, and the other methods address them by position, not by category
// id. Default ids not found among the categories are ignored; an empty category list leaves the
// object empty and returns false.
bool PoiCategories::Init(const std::vector<int32>& categoryIds, const std::vector<int32>& defaultIds) {
  m_ids.clear();
  m_flags.clear();
  if (categoryIds.empty()) return false;
  m_ids = categoryIds;
  m_flags.assign(m_ids.size(), 0);
  for (int32 id : defaultIds) {
    for (size_t i = 0; i < m_ids.size(); ++i) {
      if (m_ids[i] == id) {
        m_flags[i] = 1;
        break;
      }
    }
  }
  return true;
}

bool PoiCategories::IsVisible(int32 index) const {
  return index >= 0 && index < Count() && m_flags[static_cast<size_t>(index)] != 0;
}

// The result is not a success flag: an index out of range returns Count(), a flag already in the
// wanted state returns that state, and an actual change returns 0 in either direction.
int32 PoiCategories::SetVisible(bool visible, int32 index) {
  if (index < 0 || index >= Count()) return Count();
  int32& flag = m_flags[static_cast<size_t>(index)];
  // Compared as shown or hidden, because Load may have left a non-zero value other than 1.
  if ((flag != 0) == visible) return flag != 0 ? 1 : 0;
  flag = visible ? 1 : 0;
  return 0;
}

// Changes nothing unless the text has exactly one piece per category. Pieces are matched by
// position, so the category order must be the one used when the text was stored.
bool PoiCategories::Load(const std::string& text) {
  const std::vector<std::string> pieces = SplitList(text);
  if (m_flags.empty() || pieces.size() != m_flags.size()) return false;
  for (size_t i = 0; i < pieces.size(); ++i) m_flags[i] = LeadingInt(pieces[i]);
  return true;
}

// Writes any non-zero flag as 1: flags 1, 0 and 5 give "1<TQ7>0<TQ7>1<TQ7>". Without categories
// the text is empty, which Load refuses.
std::string PoiCategories::Store() const {
  std::string out;
  char buf[16];
  for (int32 i = 0; i < Count(); ++i) {
    std::snprintf(buf, sizeof(buf), "%d", IsVisible(i) ? 1 : 0);
    out += buf;
    out += kListSeparator;
  }
  return out;
}

}  // namespace tq7CommonUi
