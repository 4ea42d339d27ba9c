// Interface strings that hold only the unit words: "m", "km", "yd", "mi",
// "ft" (ids 285 to 289) and "h", "min", "s" (706 to 708); no other id has
// a text.
#pragma once
#include "SearchSys/inc/Common/UIString.h"

namespace wayline_test {

class UnitWords : public IUIString {
 public:
  void GetLanguage(TLanguageCode&, bool) override {}
  void GetResourceLanguage(TLanguageCode&) override {}
  const wchar* GetUIString(uint32 id) override {
    switch (id) {
      case 285: return u"m";
      case 286: return u"km";
      case 287: return u"yd";
      case 288: return u"mi";
      case 289: return u"ft";
      case 706: return u"h";
      case 707: return u"min";
      case 708: return u"s";
    }
    return nullptr;
  }
};

}  // namespace wayline_test
