// The traffic tile store's owner as the traffic manager keeps it: the base
// address (the test's, a closed loopback port by default), its restorations,
// and the cache clearings and storage clean-ups asked for, counted.
#pragma once
#include <string>

#include "Engine/MapOverlay/Traffic/TrafficTileStore.h"

namespace wayline_test {

struct TrafficTileStoreHost : CTrafficTileStore::IHost {
  const char* GetBaseUrl() override { return url.c_str(); }
  void SetBaseUrl(const char* u) override {
    url = u;
    ++restored;
  }
  void ClearCachedTiles() override { ++cleared; }
  void CleanUpStorage() override { ++cleanUps; }
  std::string url = "http://127.0.0.1:1/tr";
  int restored = 0, cleared = 0, cleanUps = 0;
};

}  // namespace wayline_test
