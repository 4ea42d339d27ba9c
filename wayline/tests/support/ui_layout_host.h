// The host of the UI layout renderer: every UI text is "#<id>", the unit
// system and separators are the test's, and each layout element drawn is
// noted ("layout:element@x"); the element the test names fails to draw.
#pragma once
#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/UILayoutRenderer.h"
#include "Platform/DString.h"

namespace wayline_test {

class UILayoutHost : public IUITextSource, public IUILayoutHost {
 public:
  tq7PWString GetUIString(int32 id) override { return tq7PWString(("#" + std::to_string(id)).c_str()); }
  int32 GetUnitSystem() override { return units; }
  tq7PWString GetDecimalSeparator() override { return tq7PWString(decimal.c_str()); }
  tq7PWString GetGroupingSeparator() override { return tq7PWString(grouping.c_str()); }
  bool DrawLayoutElement(int32 layout, int32 e, const int32 r[4]) override {
    drawn.push_back(std::to_string(layout) + ":" + std::to_string(e) + "@" + std::to_string(r[0]));
    return e != failing;
  }
  int32 units = 0, failing = -1;
  std::string decimal, grouping;
  std::vector<std::string> drawn;
};

}  // namespace wayline_test
