// What the search model's result conversion reads: a result item as the
// location engine hands it out (fields the test sets; by default a place
// of kind 11, subtype 7, class 1 at a fixed place, with no entrance and no
// number), and the resources of the loaded language: the texts of a few
// string table entries ("Street" 129, "Area" 143, "City" 176, "Town" 181;
// none for any other id) and the icon id 7000 + kind * 100 + subtype.
#pragma once
#include <map>
#include <string>

#include "Engine/ApiImpl/SearchModelHelper.h"

namespace wayline_test {

struct PoiResultItem : ISearchResultsPOI::IItemPOI {
  vec3 position{152180.f, 4250630.f, 1023.f};
  bool hasEntrance = false;
  vec3 entrance{0, 0, 0};
  uint8 kind = 11, subtype = 7, level = 0, cls = 1, extra = 0x42;
  std::u16string text;
  int32 number = 0x7FFFFFFF, codeA = 5, codeB = 0x1404, side = 0;
  void GetPosition(vec3& out) const override { out = position; }
  bool GetEntrancePosition(vec3& out) const override {
    out = entrance;
    return hasEntrance;
  }
  uint8 GetKind() const override { return kind; }
  uint8 GetSubtype() const override { return subtype; }
  const wchar* GetText() const override { return text.c_str(); }
  int32 GetNumber() const override { return number; }
  int32 GetCodeA() const override { return codeA; }
  int32 GetCodeB() const override { return codeB; }
  uint8 GetLevelCode() const override { return level; }
  uint8 GetResultClass() const override { return cls; }
  int32 GetSide() const override { return side; }
  uint8 GetExtraByte() const override { return extra; }
};

struct PoiStringResources : IPoiResources {
  bool GetText(uint32 id, tq7PWString& out) const override {
    static const std::map<uint32, const char*> texts = {
        {129, "Street"}, {143, "Area"}, {176, "City"}, {181, "Town"}};
    auto it = texts.find(id);
    if (it == texts.end()) return false;
    out.AssignUTF8(it->second);
    return true;
  }
  uint32 GetIconId(uint8 kind, uint8 subtype) const override { return 7000u + kind * 100u + subtype; }
};

}  // namespace wayline_test
