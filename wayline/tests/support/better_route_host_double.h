// The better-route choice's host (NavLayout::IBetterRouteHost) as the tests
// give it: the map, overview, route and guidance states and the settings
// are the test's to set; every action the choice takes is noted in calls
// ("toolbar", "remove better", "navigate asking" ...), an action that
// fails (no such route) is not.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/NavBetterRouteChoice.h"

namespace wayline_test {

class RecordingBetterRouteHost : public NavLayout::IBetterRouteHost {
 public:
  typedef std::vector<std::string> Calls;

  bool HasMapService() override { return mapService; }
  bool IsRouteOverviewShown() override { return overview; }
  bool HasBetterRoute() override { return betterRoute; }
  int32 RefreshTopToolbar() override {
    calls.push_back("toolbar");
    return 7;
  }
  bool GetCurrentRouteType(int32& type) override {
    type = routeType;
    return currentRoute;
  }
  bool ReadBool(int32 id, bool& value) override {
    auto it = bools.find(id);
    if (it == bools.end()) return false;
    value = it->second;
    return true;
  }
  bool ReadInt(int32 id, int32& value) override {
    auto it = ints.find(id);
    if (it == ints.end()) return false;
    value = it->second;
    return true;
  }
  bool RemoveBetterRouteDrawings() override { return Note("remove better", betterRoute); }
  bool RemoveCurrentRouteDrawings() override { return Note("remove current", currentRoute); }
  bool DrawCurrentRouteForGuidance() override { return Note("draw current", currentRoute); }
  void ReleaseBetterRoute() override { Note("release better", true), betterRoute = false; }
  void ReturnToCurrentRoute() override { Note("return", true); }
  void DeferReturnToCurrentRoute() override { Note("defer return", true); }
  void DeferBetterRoute() override { Note("defer better", true); }
  void EnterFullScreen() override { Note("full screen", true); }
  void CloseBubble() override { Note("close bubble", true); }
  bool IsSimulating() override { return simulating; }
  bool IsSimulationPaused() override { return paused; }
  bool IsNavigating() override { return navigating; }
  void SetViewModeLock(bool on) override { Note(on ? "lock" : "unlock", true); }
  void StopNavigation(bool ask) override { Note(ask ? "stop asking" : "stop", true); }
  void RequestNavigation(bool ask) override { Note(ask ? "navigate asking" : "navigate", true); }
  void RequestSimulation(bool ask) override { Note(ask ? "simulate asking" : "simulate", true); }
  void RequestRouting() override { Note("route", true); }

  bool Note(const char* what, bool result) {
    if (result) calls.push_back(what);
    return result;
  }
  bool mapService = true, overview = true, betterRoute = true, currentRoute = true;
  bool simulating = false, paused = false, navigating = true;
  int32 routeType = 0;
  // Settings by id: 23 ShowTraffic, 39 FullScreen, 61 TrafficInformation.
  std::map<int32, bool> bools;
  std::map<int32, int32> ints;
  Calls calls;
};

}  // namespace wayline_test
