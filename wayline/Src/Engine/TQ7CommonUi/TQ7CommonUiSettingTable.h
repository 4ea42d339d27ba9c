// The common UI's settings by id: every setting has a fixed integer id in a
// typed group, an INI key in "Settings.ini" and a built-in default. Each group
// has a lower and an upper bound id that carry no key and are refused by the
// accessors. Also the text forms the store writes: lists as items each
// followed by "<TQ7>", POI flags as "%d" items.
#pragma once
#include <string>
#include <vector>

#include "Platform/TQ7Types.h"

namespace tq7CommonUi {

enum class SettingKind { None, Bool, Int, Double, String, PoiSet, StringList, RecentTrips, RoutePrefs };

// The list separator of the stored texts.
extern const char kListSeparator[];

// The group of an id (None for ids carrying nothing: 101-103, 105, outside 0-108).
SettingKind KindOf(int32 id);
// Whether the typed accessors take the id (the group's inner ids). Writing
// also refuses 57 (the saved-trip count) and 99 (the warning sounds).
bool Accepts(SettingKind kind, int32 id, bool write);
// The INI key of an id; empty for bounds and ids without a key.
const char* KeyOf(int32 id);

struct SettingDefault {
  bool b = false;
  int32 i = 0;
  double d = 0.0;
  const char* s = "";
};
// The built-in default of a bool, int, double or string id (zero/empty otherwise).
SettingDefault DefaultOf(int32 id);

// The route preferences (setting 107) live in seven keys of the file, in the
// order they are applied: avoid ferries, toll roads, motorways, turn-around
// instructions, driving mode, car type, use traffic. The store writes all
// seven when the preferences are set, so each can change.
struct RoutePreferenceKey {
  const char* key;
  bool isInt;
  int32 def;  // 0/1 for the bools
};
const std::vector<RoutePreferenceKey>& RoutePreferenceKeys();

// Texts equal but for the case of ASCII letters.
bool SameNoCase(const std::string& a, const std::string& b);

// The stored text of a list split into its items: the walk stops at an empty
// item or where no separator follows, so a last item without one is dropped.
std::vector<std::string> SplitList(const std::string& text);
// Every item followed by the separator. A value must stay one line of the
// file and one item of the list: line breaks become blanks, separators
// inside an item are dropped, and an item that is nothing but a separator is
// skipped.
std::string JoinList(const std::vector<std::string>& items);
// A text value made one line of the file (line breaks become blanks).
std::string OneLine(const std::string& text);
// The recent list after adding items (most recent first): the new items in
// their own order, then the older entries not equal to one of them (ASCII
// case-insensitive), ten at most.
std::vector<std::string> MergeRecent(const std::vector<std::string>& stored, const std::vector<std::string>& items);

// The old single speed tolerance (setting 76) moved onto the two newer ones
// (77 inside, 78 outside built-up areas). Only an old value in [-5, 20] moves:
// both new ones take it when both are 0.0, and the old one becomes the marker.
// Answers whether anything changed (the caller writes the three keys then).
extern const double kMovedThresholdMarker;
bool MoveLegacyThreshold(double& old76, double& inside77, double& outside78);

// Which POI categories the map shows (setting 93): one flag per category in
// category order, parallel to the categories' ids.
class PoiCategories {
 public:
  // Every category hidden, then those whose id is in defaultIds shown (the
  // first category with that id). False without categories.
  bool Init(const std::vector<int32>& categoryIds, const std::vector<int32>& defaultIds);
  int32 Count() const { return static_cast<int32>(m_flags.size()); }
  const std::vector<int32>& CategoryIds() const { return m_ids; }
  // False for an index outside the flags (negative included).
  bool IsVisible(int32 index) const;
  // 0 after a change; the flag count for an index outside the flags (negative
  // included); the current flag (1 or 0) when it already is what is asked.
  int32 SetVisible(bool visible, int32 index);
  // The stored text's flags taken when their count is the category count;
  // otherwise the flags stay. Answers whether they were taken.
  bool Load(const std::string& text);
  // "%d" of every flag, each followed by the separator.
  std::string Store() const;

 private:
  std::vector<int32> m_ids;
  std::vector<int32> m_flags;
};

}  // namespace tq7CommonUi
