// A label source of the country rows a test gives, with label positions
// (screen pixels in the pictures) and names by string id (1 for the first),
// at a style level of 70; the map language is known; missing names read
// "ERROR". It holds the one route a picture of waypoints shows, or none.
#pragma once
#include <string>
#include <vector>

#include "Engine/Managers/LabelMgr.h"
#include "support/plain_source.h"

namespace wayline_test {

struct PictureCountrySource : PlainSource {
  int32 level = 70;
  std::vector<TCountryTableEntry> rows;
  std::vector<std::u16string> names;
  int32 GetStyleLevel() override { return level; }
  bool IsMapLanguageUnknown() override { return false; }
  void GetLocalizedString(uint32 id, tq7PWString& out) override {
    out.Assign(id >= 1 && id <= names.size() ? names[id - 1].c_str() : u"");
  }
  const wchar* GetPlaceholderText() override { return u"ERROR"; }
  const TCountryTableEntry* GetCountryRow(int32 index) override {
    return index >= 0 && index < int32(rows.size()) ? &rows[size_t(index)] : nullptr;
  }
  // the route of the waypoint picture
  CRouteDrawingData* route = nullptr;
  bool HasNavigationService() override { return route != nullptr; }
  void GetShownRoutes(tq7std::vector<CRouteDrawingData*>& out) override {
    out.clear();
    if (route) out.push_back(route);
  }
};

}  // namespace wayline_test
