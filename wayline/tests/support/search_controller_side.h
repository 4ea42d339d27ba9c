// The screen controller's side as the common UI's search sees it: the
// country setting (87, unreadable when told), the last fix, the operating
// mode, the position (Andorra la Vella unless moved), the navigation's
// answers and its destination, the main map service's state, distances in
// metres, texts "text <id>", the connection and the installed maps.
#pragma once
#include <string>

#include "Engine/TQ7CommonUi/TQ7CommonUiSearch.h"

namespace wayline_test {

class SearchControllerSide : public tq7CommonUi::ISearchHost {
 public:
  bool ReadSearchCountry(tq7PWString& out) override {
    if (!settingsReadable) return false;
    out.Assign(country.c_str());
    return true;
  }
  void WriteSearchCountry(const tq7PWString& iso) override { country = iso.GetString(); }
  bool GetLastFix(double& la, double& lo) override {
    la = lat, lo = lon;
    return hasFix;
  }
  int32 GetOperatingMode() override { return mode; }
  bool GetCurrentCoordinates(tq7Api::ICoordinates& out) override {
    out.Set(lat, lon, 0);
    return true;
  }
  bool HasNavigation() override { return navigation; }
  bool IsRouting() override { return routing; }
  bool IsNavigating() override { return navigating; }
  bool GetActiveRoute(tq7Api::IRoute&) override { return activeRoute; }
  bool GetDestination(tq7Api::ICoordinates& out) override {
    if (!activeRoute) return false;
    out.Set(destLat, destLon, 0);
    return true;
  }
  int32 GetMainMapServiceState() override { return mapState; }
  void FormatDistance(int32 metres, tq7Api::IString& value, tq7Api::IString& unit) override {
    value.SetUTF8(std::to_string(metres).c_str());
    unit.SetUTF8("m");
  }
  void GetUiString(int32 id, tq7Api::IString& out) override { out.SetUTF8(("text " + std::to_string(id)).c_str()); }
  bool IsOnlineConnected() override { return online; }
  int32 GetInstalledMapCount() override { return maps; }

  bool settingsReadable = true, hasFix = false;
  std::u16string country;
  double lat = 42.5063, lon = 1.5218, destLat = 42.4640, destLon = 1.4910;
  int32 mode = 0, mapState = 2, maps = 1;
  bool navigation = true, routing = false, navigating = false, activeRoute = false, online = false;
};

}  // namespace wayline_test
