// A vehicle arrow's view: a top view where one map unit is one pixel (render
// units, 32 a map unit, divided by 32 give the pixel; map y grows upwards).
// Its states are what a test puts here; it keeps the icon requests (icons
// are drawn as the test scene draws them) and counts redraw requests.
#pragma once
#include <vector>

#include "Engine/Navigation/NavigationArrow.h"
#include "support/graphics_test_scene.h"

namespace wayline_test {

class LinearArrowView : public INavigationArrowView {
 public:
  bool HasController() override { return controller; }
  void GetScreenSize(int32* w, int32* h) override {
    *w = width;
    *h = height;
  }
  vec2i GetReferencePoint() override { return vec2i(width / 2, height / 2); }
  bool Unproject(const vec2i& s, vec2d* out) override {
    *out = vec2d(s.x * 32.0 * unitsPerPixel, (height - 1 - s.y) * 32.0 * unitsPerPixel);
    return true;
  }
  bool Is2D() override { return flat; }
  float GetTilt() override { return tilt; }
  bool IsBelowAltitudeThreshold() override { return low; }
  float GetFirstScale() override { return 1.0f; }
  float GetSecondScale() override { return 1.0f; }
  float GetScaleValue() override { return scaleValue; }
  bool IsTopView() override { return false; }
  bool IsRectVisible(const recti& r) override { return r.right >= 0 && r.left < width && r.bottom >= 0 && r.top < height; }
  int32 GetViewMode() override { return viewMode; }
  bool IsAugmentedReality() override { return augmented; }
  bool IsAugmentedRealityReady() override { return arReady; }
  bool IsGuidanceRunning() override { return guiding; }
  void GetAnchor(float* f, float* g) override {
    *f = anchor[0];
    *g = anchor[1];
  }
  bool IsGuidanceOrRouteActive() override { return guidance; }
  bool HasRouteActivity() override { return false; }
  bool IsFollowingRoute() override { return false; }
  float GetSpeedKmh() override { return 0.0f; }
  uint32 GetProductCode() override { return 0; }
  bool GetIconImage(uint32 id, int32 w, int32 h, tq7POffscreen& out) override {
    icons.push_back(id);
    return testing_graphics::TestScene::SyntheticIcon(id, w, h, out);
  }
  uint32 GetLayerColor(int32 layer) override { return layer == 2 ? circleColour : coneColour; }
  uint8 GetSceneAlpha() override { return 255; }
  void RequestRedraw() override { ++redraws; }

  bool controller = true, flat = true, low = true, guidance = false;
  bool augmented = false, arReady = false, guiding = false;
  int32 width = 720, height = 1280, viewMode = 1;
  float tilt = 90.0f, scaleValue = 1.0f;
  double unitsPerPixel = 1.0;
  float anchor[2] = {0.5f, 0.5f};
  uint32 circleColour = 0xFFFFFFFFu, coneColour = 0xFF00FF00u;
  std::vector<uint32> icons;
  int redraws = 0;
};

}  // namespace wayline_test
