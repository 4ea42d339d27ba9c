// The landmark stores' host for the UI models' tests: the settings the
// stores read, no position, map, cloud or alert zones.
#pragma once
#include "Engine/TQ7CommonUi/TQ7CommonUiLandmarkStore.h"

namespace mvc_test {

struct StoreHost : tq7CommonUi::ILandmarkStoreHost {
  tq7Api::ITQ7CommonUiSettings* GetSettings() override { return settings; }
  int32 GetCurrentPosition(tq7Api::ICoordinates&) override { return -21; }
  tq7Api::IMapService* GetMapService() override { return nullptr; }
  tq7PWString GetCloudFolder() override { return tq7PWString(); }
  void UpdateContentOnCloud(const tq7PWString&) override {}
  void AddAlertZone(double, double, int32, const tq7PWString&) override {}
  void RemoveAlertZone(const tq7PWString&) override {}
  tq7Api::ITQ7CommonUiSettings* settings = nullptr;
};

}  // namespace mvc_test
