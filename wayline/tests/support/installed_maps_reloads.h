// The application's installed-maps listener: it counts the reloads of the
// installed maps list it hears.
#pragma once
#include <InstalledMapsListener.h>

namespace wayline_test {

struct InstalledMapsReloads : tq7Api::IInstalledMapsListener {
  void OnInstalledMapsReloaded() override { ++calls; }
  int calls = 0;
};

}  // namespace wayline_test
