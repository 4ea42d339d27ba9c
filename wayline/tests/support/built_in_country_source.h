// A label source of the built-in country rows with label positions: row i
// at (1000 + i, 2000 + i), row 3 at (0, 500); the style level, map service
// count, map language, localized strings by id (a placeholder for the
// others) and one hidden anchor are what a test sets.
#pragma once
#include <map>
#include <string>

#include "Engine/Managers/LabelMgr.h"
#include "Platform/LanguageCode.h"
#include "support/plain_source.h"

namespace wayline_test {

struct BuiltInCountrySource : PlainSource {
  int32 level = 50, services = 1;
  bool unknownLanguage = false;
  std::map<uint32, std::u16string> strings;
  std::u16string placeholder = u"???";
  vec2i hidden{0, 0};
  int32 GetStyleLevel() override { return level; }
  int32 GetMapServiceCount() override { return services; }
  bool IsMapLanguageUnknown() override { return unknownLanguage; }
  void GetLocalizedString(uint32 id, tq7PWString& out) override {
    auto it = strings.find(id);
    out.Assign(it == strings.end() ? placeholder.c_str() : it->second.c_str());
  }
  const wchar* GetPlaceholderText() override { return placeholder.c_str(); }
  bool IsCountryAnchorVisible(const vec2i& p) override { return !(p.x == hidden.x && p.y == hidden.y); }
  TCountryTableEntry rows[255];
  BuiltInCountrySource() {
    for (int32 i = 0; i < 255; ++i) {
      rows[i] = *CountryRow(i);
      rows[i].centre[0] = i == 3 ? 0 : 1000 + i;
      rows[i].centre[1] = i == 3 ? 500 : 2000 + i;
    }
  }
  const TCountryTableEntry* GetCountryRow(int32 i) override { return i >= 0 && i < 255 ? &rows[i] : nullptr; }
};

}  // namespace wayline_test
