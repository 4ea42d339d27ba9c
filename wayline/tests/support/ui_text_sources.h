// Screen texts for the guidance panels' tests, metric units: the unit
// words in capitals ("M", "KM", "KM/H", "MIN", "S", "H"; "?" for any other
// id), or every id as "u<id>".
#pragma once
#include <string>

#include "Engine/TQ7CommonUi/UILayoutRenderer.h"

namespace wayline_test {

class UnitTextSource : public IUITextSource {
 public:
  tq7PWString GetUIString(int32 id) override { return tq7PWString(Unit(id)); }
  int32 GetUnitSystem() override { return 0; }
  static const char* Unit(int32 id) {
    switch (id) {
      case 238: return "M";
      case 239: return "KM";
      case 244: return "KM/H";
      case 679: return "MIN";
      case 680: return "S";
      case 699: return "H";
      default: return "?";
    }
  }
};

class NumberedTextSource : public IUITextSource {
 public:
  tq7PWString GetUIString(int32 id) override { return tq7PWString(("u" + std::to_string(id)).c_str()); }
  int32 GetUnitSystem() override { return 0; }
};

}  // namespace wayline_test
