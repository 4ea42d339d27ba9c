/*
 * Passes each wrapped location call first to the watcher, if one is set, then on to the real
 * function with the same arguments, so a watcher observes but cannot hold a location back.
 */
#include "support/handed_locations.h"

// CNavigationSys::GpsDataUpdated(const TQ7::TAdvancedLocation&, bool), by
// its linker name; the object comes first as in any member call.
#define WRAPPED_GPS_DATA_UPDATED _ZN14CNavigationSys14GpsDataUpdatedERKN3TQ717TAdvancedLocationEb
#define GLUE(a, b) a##b
// The extra step lets WRAPPED_GPS_DATA_UPDATED expand before ## joins it; GLUE used directly would
// give __real_WRAPPED_GPS_DATA_UPDATED.
#define NAMED(prefix, name) GLUE(prefix, name)

extern "C" void NAMED(__real_, WRAPPED_GPS_DATA_UPDATED)(CNavigationSys* self,
                                                         const TQ7::TAdvancedLocation& location, bool bindMap);

namespace {
wayline_test::TLocationWatcher g_watcher = nullptr;
void* g_watcherArg = nullptr;
}  // namespace

extern "C" void NAMED(__wrap_, WRAPPED_GPS_DATA_UPDATED)(CNavigationSys* self,
                                                         const TQ7::TAdvancedLocation& location, bool bindMap) {
  if (g_watcher) g_watcher(g_watcherArg, location, bindMap);
  NAMED(__real_, WRAPPED_GPS_DATA_UPDATED)(self, location, bindMap);
}

namespace wayline_test {

void WatchHandedLocations(TLocationWatcher watcher, void* arg) {
  g_watcher = watcher;
  g_watcherArg = arg;
}

}  // namespace wayline_test
