// The host application's listeners of alert zones and local notifications:
// each zone added ("add <lat>,<lon> <radius> <id>", four decimals) or
// removed ("remove <id>"), and each notification ("<text> <id> <kind>").
// whenAdded, when set, runs after a zone was recorded (a listener that
// changes the registrations while it is told).
#pragma once
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Graphics/NavInstructions/NavInstructionsServices.h"
#include "Platform/Periphery/ApiString.h"

namespace wayline_test {

struct AlertZonesRecorder : tq7Api::ITQ7AlertsListener, tq7Api::ITQ7LocalNotificationsListener {
  void OnAlertZoneAdded(double la, double lo, int32 radius, const tq7PWString& id) override {
    char b[96];
    snprintf(b, sizeof b, "add %.4f,%.4f %d ", la, lo, radius);
    areas.push_back(b + Text(id));
    if (whenAdded) whenAdded();
  }
  void OnAlertZoneRemoved(const tq7PWString& id) override { areas.push_back("remove " + Text(id)); }
  void OnNotification(int32 id, int32 kind, const tq7PWString& text) override {
    notices.push_back(Text(text) + " " + std::to_string(id) + " " + std::to_string(kind));
  }
  std::vector<std::string> areas, notices;
  std::function<void()> whenAdded;

 private:
  static std::string Text(const tq7PWString& s) { return std::string(tq7PAString(s.GetString()).GetString()); }
};

}  // namespace wayline_test
