// The application's navigation listener as guidance reaches it: the
// events it hears, in order, as text ("off route", "on route", "waypoint",
// "destination", "error N"), the number of navigation information updates
// and the last one, and the least time gain of a better route it asks for
// (the interface's 60 s unless the test sets another).
#pragma once
#include <NavigationApi.h>

#include <algorithm>
#include <string>
#include <vector>

namespace wayline_test {

class GuidanceEvents : public tq7Api::INavigationListener {
 public:
  void NavigationInfoUpdated(const CNavigationInfo* info) override {
    last = info;
    ++infos;
  }
  void OffRouteChanged(bool off) override { events.push_back(off ? "off route" : "on route"); }
  void WaypointReached(const tq7Api::ILandmark&) override { events.push_back("waypoint"); }
  void DestinationReached(const tq7Api::ILandmark&) override { events.push_back("destination"); }
  void NavigationError(int32 code) override { events.push_back("error " + std::to_string(code)); }
  int32 GetBetterRouteMinTimeGain() override { return gain; }
  // The waypoints and destinations heard.
  int32 Reached() const {
    return int32(std::count(events.begin(), events.end(), "waypoint") +
                 std::count(events.begin(), events.end(), "destination"));
  }
  const CNavigationInfo* last = nullptr;
  int infos = 0;
  int32 gain = 60;
  std::vector<std::string> events;
};

}  // namespace wayline_test
