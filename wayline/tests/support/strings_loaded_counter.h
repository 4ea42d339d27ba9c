// A listener of the string resource manager that counts the loads it is
// told of.
#pragma once
#include "Engine/StringRes/StringResourceManager.h"

namespace wayline_test {

struct StringsLoadedCounter : IStringResourceListener {
  int calls = 0;
  void OnStringsLoaded() override { ++calls; }
};

}  // namespace wayline_test
