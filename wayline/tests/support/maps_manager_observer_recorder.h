// The host's observer of the common UI maps manager: the results of the
// catalogue openings it is told and the last catalogue, and how often it
// heard that the available maps changed.
#pragma once
#include <CommonUiMaps.h>

#include <vector>

namespace wayline_test {

struct MapsManagerObserverRecorder : tq7Api::ITQ7CommonUiMapsManagerObserver {
  void OnCatalogOpened(tq7Api::IMapsCatalog* c, int32_t r) override { results.push_back(r), catalogue = c; }
  void OnAvailableMapsChanged() override { ++available; }
  int available = 0;
  std::vector<int32_t> results;
  tq7Api::IMapsCatalog* catalogue = nullptr;
};

}  // namespace wayline_test
