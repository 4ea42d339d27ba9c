// The surface renderer's host: records the redraw flags asked and answers
// the terrain, wall colour, dimming, transparency and sun position a test
// sets.
#pragma once
#include <vector>

#include "Engine/Graphics/SurfaceRendererHW.h"

namespace wayline_test {

class SurfaceHostAnswers : public ISurfaceHost {
 public:
  void SetRedrawFlags(uint32 f) override { redraws.push_back(f); }
  uint32 Get3DDisplayFlags() override { return terrain ? 1 : 0; }
  uint32 GetWallLayerColour() override { return colour; }
  bool AreObjectsDimmed() override { return dimmed; }
  uint8 GetObjectTransparency() override { return transparency; }
  bool ComputeSunPosition(double, double, float, int64, double& z, double& a) override {
    z = zenith, a = azimuth;
    return sunOk;
  }
  std::vector<uint32> redraws;
  bool terrain = true, sunOk = true, dimmed = false;
  uint8 transparency = 255;
  uint32 colour = 0xFF3060C0u;
  double zenith = 90, azimuth = 90;
};

}  // namespace wayline_test
