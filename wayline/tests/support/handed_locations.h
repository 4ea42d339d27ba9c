// Sees every location the sensor system hands to the navigation system.
//
// A test program that links wayline_test_handed_locations has the calls of
// CNavigationSys::GpsDataUpdated made from other objects (the sensor system)
// routed through this stand-in by the linker (--wrap): a watcher a test set
// sees the location first, then the navigation system takes it as always.
#pragma once
#include "Engine/Navigation/NavigationSys.h"

namespace wayline_test {

typedef void (*TLocationWatcher)(void* arg, const TQ7::TAdvancedLocation& location, bool bindMap);
// null stops watching.
void WatchHandedLocations(TLocationWatcher watcher, void* arg);

}  // namespace wayline_test
