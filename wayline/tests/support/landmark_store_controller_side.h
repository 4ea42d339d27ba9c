// The landmark stores' host as the screen controller answers it: the
// settings, the current position (none until a test gives one), the map, the
// cloud folder, the uploads (each uploaded file copied into the outbox when
// one is named) and the alert zones added and removed, journaled.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/TQ7CommonUiLandmarkStoreHost.h"
#include "Platform/Periphery/ApiString.h"

namespace wayline_test {

// The screen controller's side: settings, position, map, the cloud folder
// and a recorder of uploads that copies each uploaded file into the outbox.
class LandmarkStoreControllerSide : public tq7CommonUi::ILandmarkStoreHost {
 public:
  tq7Api::ITQ7CommonUiSettings* GetSettings() override { return settings; }
  int32 GetCurrentPosition(tq7Api::ICoordinates& out) override {
    if (!hasPosition) return -21;
    out.Set(lat, lon, 0);
    return 0;
  }
  tq7Api::IMapService* GetMapService() override { return map; }
  tq7PWString GetCloudFolder() override { return tq7PWString(cloud.c_str()); }
  void UpdateContentOnCloud(const tq7PWString& path) override {
    const std::filesystem::path from(Narrow(path));
    uploads.push_back(from.filename().string());
    if (!outbox.empty())
      std::filesystem::copy_file(from, std::filesystem::path(outbox) / from.filename(),
                                 std::filesystem::copy_options::overwrite_existing);
  }
  void AddAlertZone(double la, double lo, int32 radius, const tq7PWString& id) override {
    zones[Narrow(id)] = {la, lo, double(radius)};
    journal.push_back("add " + Narrow(id) + " " + std::to_string(radius));
  }
  void RemoveAlertZone(const tq7PWString& id) override {
    zones.erase(Narrow(id));
    journal.push_back("remove " + Narrow(id));
  }
  uint32 GetAppVariant() override { return variant; }

  tq7Api::ITQ7CommonUiSettings* settings = nullptr;
  tq7Api::IMapService* map = nullptr;
  bool hasPosition = false;
  double lat = 0, lon = 0;
  std::string cloud, outbox;
  std::vector<std::string> uploads, journal;
  std::map<std::string, std::vector<double>> zones;
  uint32 variant = 48;

 private:
  static std::string Narrow(const tq7PWString& s) { return std::string(tq7PAString(s.GetString()).GetString()); }
};

}  // namespace wayline_test
