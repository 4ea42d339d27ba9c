// The landmark stores' host of the UI models' tests: the settings the
// stores read and the map a test gives (none by default), no position,
// cloud or alert zones.
#pragma once
#include <sys/stat.h>

#include <memory>
#include <string>

#include "Engine/TQ7CommonUi/TQ7CommonUiLandmarkStore.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSettings.h"

namespace wayline_test {

struct StoreHost : tq7CommonUi::ILandmarkStoreHost {
  tq7Api::ITQ7CommonUiSettings* GetSettings() override { return settings; }
  int32 GetCurrentPosition(tq7Api::ICoordinates&) override { return -21; }
  tq7Api::IMapService* GetMapService() override { return map; }
  tq7PWString GetCloudFolder() override { return tq7PWString(); }
  void UpdateContentOnCloud(const tq7PWString&) override {}
  void AddAlertZone(double, double, int32, const tq7PWString&) override {}
  void RemoveAlertZone(const tq7PWString&) override {}
  tq7Api::ITQ7CommonUiSettings* settings = nullptr;
  tq7Api::IMapService* map = nullptr;

  // The settings the stores read, in root's "settings" folder, made and
  // set on this host, which becomes the stores' host; null on failure.
  std::unique_ptr<tq7CommonUi::CTQ7CommonUiSettings> Start(const std::string& root) {
    const std::string folder = root + "/settings";
    mkdir(folder.c_str(), 0755);
    const tq7ApiImpl::TStringImpl f(folder.c_str());
    tq7CommonUi::CTQ7CommonUiSettings::SetSettingsFolder(&f);
    std::unique_ptr<tq7CommonUi::CTQ7CommonUiSettings> made(new tq7CommonUi::CTQ7CommonUiSettings);
    if (!made->Initialize()) return nullptr;
    settings = made.get();
    tq7CommonUi::CTQ7CommonUiLandmarkStore::SetHost(this);
    return made;
  }
};

}  // namespace wayline_test
