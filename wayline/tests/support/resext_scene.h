// The extension resources' side of a scene with the least answers: an empty
// view rectangle, no labels to drop, a current map, every layer shown, the
// camera at every point (distance 0) and the display variant the test sets.
#pragma once
#include "Engine/MapResExt/MapResExt.h"

namespace wayline_test {

struct PlainResExtScene : IMapResExtScene {
  bool GetViewRect(recti& r) override {
    r = recti();
    return true;
  }
  void DropLabels(IMapResExt*) override {}
  bool HasCurrentMap() override { return true; }
  float GetCameraDistance(float, float, float) override { return 0; }
  int32 GetDisplayVariant() override { return variant; }
  int32 variant = 0;
};

}  // namespace wayline_test
