// A map controller's host that keeps what the controller tells the map
// service (animation ends, follow starts) and holds a scene's world map in
// its globe state or showing the maps.
#pragma once
#include <string>
#include <vector>

#include "support/controller_host.h"

namespace wayline_test {

struct GlobeViewsHost : ControllerHost {
  void AnimationEnded(int32 result) override { heard.push_back("ended " + std::to_string(result)); }
  void StartFollowPosition(int32 level) override { heard.push_back("follow " + std::to_string(level)); }
  void SetGlobeState(bool on) override {
    globeState = on;
    ++globeStateChanges;
  }
  void ShowGlobe() override { mapsShown = false; }
  void ShowMaps() override { mapsShown = true; }
  void ChooseMapView() override { mapsShown = cover; }
  bool MapsCoverView() override { return cover; }
  std::vector<std::string> heard;
  bool mapsShown = true, cover = true;
  int globeStateChanges = 0;
};

}  // namespace wayline_test
