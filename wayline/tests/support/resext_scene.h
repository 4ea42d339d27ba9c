// The extension resources' side of a scene with the least answers: a view
// rectangle a test sets (empty unless set), a current map unless a test
// takes it away, every layer shown but those a test hides, the camera at
// every point (distance 0) and the display variant the test sets; the kinds
// of the resources whose labels were dropped are recorded.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "Engine/MapResExt/MapResExt.h"

namespace wayline_test {

struct PlainResExtScene : IMapResExtScene {
  bool GetViewRect(recti& r) override {
    r = view;
    return true;
  }
  void DropLabels(IMapResExt* r) override { dropped.push_back(r->GetKind()); }
  bool HasCurrentMap() override { return currentMap; }
  bool IsLayerVisible(const char* name) override { return hiddenLayers.count(name) == 0; }
  float GetCameraDistance(float, float, float) override { return 0; }
  int32 GetDisplayVariant() override { return variant; }
  recti view;
  std::vector<uint32> dropped;
  bool currentMap = true;
  std::set<std::string> hiddenLayers;
  int32 variant = 0;
};

}  // namespace wayline_test
