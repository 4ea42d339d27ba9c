// The country selector's list as a test holds it: it loads as the
// selector's screen loads it, and its owner deletes it (its release, which
// the screen's close makes, leaves it be).
#pragma once
#include "Engine/TQ7CommonUi/mvc/search/CountrySelector.h"

namespace wayline_test {

struct HeldCountryList : mvc::CountrySelectorModel {
  void release() override {}
};

}  // namespace wayline_test
