// A sky's view over a hand-made frustum: it looks along +z with its near
// plane above the ground and its far plane crossing it; screen y = 200 -
// (y + z) of the point in map units. Sky images are filled with one texel
// for day and one for night; the loads are counted.
#pragma once
#include <cstring>

#include "Engine/Navigation/HorizonData.h"
#include "Platform/Imaging/Offscreen.h"

namespace wayline_test {

class FrustumHorizonView : public IHorizonView {
 public:
  double corners[8][3] = {{-10, 20, 10},  {10, 20, 10},  {-10, 10, 10},  {10, 10, 10},
                          {-50, 40, 60},  {50, 40, 60},  {-50, -40, 60}, {50, -40, 60}};
  double farDistance = 100.0, unit = 1.0;
  double axis[3] = {0, 0, -1};
  float firstScale = 1.0f, secondScale = 1.0f, viewWidth = 128.0f, heading = 0.0f;
  int32 level = 159, phase = 0, alpha = 255, width = 320, height = 240;
  bool forbidden = false, threeD = true, noBand = false, displayOption = false;
  recti mapRect{-1, -1, -1, -1};
  uint32 dayTexel = 0xFF0000FFu, nightTexel = 0xFF00FF00u;
  int loads = 0;

  bool IsHorizonForbidden() override { return forbidden; }
  bool IsController3D() override { return threeD; }
  bool IsBandSuppressed() override { return noBand; }
  void GetFrustum(double c[8][3], double* far) override {
    for (int i = 0; i < 8; ++i)
      for (int k = 0; k < 3; ++k) c[i][k] = corners[i][k] * unit;
    *far = farDistance;
  }
  float GetFirstScale() override { return firstScale; }
  float GetSecondScale() override { return secondScale; }
  int32 GetLevel() override { return level; }
  void GetThirdAxis(double a[3]) override { std::memcpy(a, axis, sizeof(axis)); }
  float GetViewWidth() override { return viewWidth; }
  float GetHeadingDegrees() override { return heading; }
  bool GetDisplayOption() override { return displayOption; }
  double ProjectScreenY(const int32 p[3]) override { return 200.0 - (p[1] + p[2]) / 32.0; }
  void GetScreenSize(int32* w, int32* h) override {
    *w = width;
    *h = height;
  }
  void SetMapRect(const recti& r) override { mapRect = r; }
  int32 GetDayNightPhase() override { return phase; }
  int32 GetSkyAlpha() override { return alpha; }
  bool LoadSkyImage(const char* name, tq7POffscreen& image) override {
    ++loads;
    if (!image.Create(CHorizonData::kSkyWidth, CHorizonData::kSkyHeight, 32, tq7POffscreen::clrTypeRGB, 4))
      return false;
    const uint32 texel = std::strcmp(name, "horz_n.stx") == 0 ? nightTexel : dayTexel;
    for (int32 y = 0; y < image.GetHeight(); ++y) {
      uint8* row = image.GetBits() + size_t(y) * size_t(image.GetLineSize());
      for (int32 x = 0; x < image.GetWidth(); ++x) std::memcpy(row + x * 4, &texel, 4);
    }
    return true;
  }
};

}  // namespace wayline_test
