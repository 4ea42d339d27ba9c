// The host of the common UI as a shopping application answers it: the
// network question is answered with yes at once (and counted); the
// catalogue's opening and the map list's changes are noted.
#pragma once
#include <CommonUiListener.h>
#include <CommonUiMaps.h>

#include <cstdint>
#include <vector>

namespace wayline_test {

class CatalogueHost : public tq7Api::ITQ7CommonUIListener, public tq7Api::ITQ7CommonUiMapsManagerObserver {
 public:
  void OnNetworkConnectionNeeded(tq7Api::ITQ7CommonUiConfirmationListener* l) override {
    ++questions;
    if (l) l->OnConfirmation(1);
  }
  void OnCatalogOpened(tq7Api::IMapsCatalog* c, int32_t result) override {
    catalogue = c;
    results.push_back(result);
  }
  void OnAvailableMapsChanged() override { ++available; }
  int questions = 0, available = 0;
  tq7Api::IMapsCatalog* catalogue = nullptr;
  std::vector<int32_t> results;
};

}  // namespace wayline_test
