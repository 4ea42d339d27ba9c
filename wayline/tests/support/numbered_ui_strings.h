// Interface strings that answer every id with "ui" and its number.
#pragma once
#include <string>

#include "SearchSys/inc/Common/UIString.h"

namespace wayline_test {

class NumberedUiStrings : public IUIString {
 public:
  const wchar* GetUIString(uint32 id) override {
    const std::string s = "ui" + std::to_string(id);
    text = std::u16string(s.begin(), s.end());
    return reinterpret_cast<const wchar*>(text.c_str());
  }

 private:
  std::u16string text;
};

}  // namespace wayline_test
