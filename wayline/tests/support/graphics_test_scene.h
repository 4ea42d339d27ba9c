// A scene with no engine behind it for the renderer tests: its frame
// content, screen layer and map service come from the test; icons come from
// the engine's icon service or are drawn (one solid colour per id with a
// black top-left quarter); it keeps the icon requests, map centre requests
// and city model resets it was asked for; the label pass may read a host
// the test gives.
#pragma once
#include <array>
#include <cstring>
#include <functional>
#include <vector>

#include "Engine/Managers/SceneMgr.h"
#include "support/icon_pictures.h"
#include "Platform/Imaging/Offscreen.h"

namespace testing_graphics {

// A scene (no engine behind it) whose frame content, screen layer and map
// service the test supplies.
class TestScene : public CSceneMgr {
 public:
  TestScene() : CSceneMgr(nullptr, 0) {}
  ~TestScene() override { SetLabelMgr(nullptr); }
  bool DrawScene() override {
    if (drawScene) drawScene();
    return true;
  }
  bool DrawScreenLayer(bool screenshot) override {
    overlayFlags.push_back(screenshot);
    if (drawOverlays) drawOverlays();
    return true;
  }
  void ResetCityModels() override { ++cityResets; }
  void UpdateMapCentreDefault(bool force) override { centreRequests.push_back(force ? 1 : 0); }
  CMapService* GetCurrentMapService() const override { return mapService; }
  // What the label pass reads of the scene: the host the test gives, else
  // the scene's own.
  ILabelPassHost* GetLabelPassHost() override { return labelHost ? labelHost : CSceneMgr::GetLabelPassHost(); }
  ILabelPassHost* labelHost = nullptr;
  // The icons painted by the test (before the engine's or the synthetic ones).
  wayline_test::IconPictures* iconPictures = nullptr;
  bool GetIconImage(uint32 iconId, int32 width, int32 height, tq7POffscreen& out) const override {
    ++iconRequests;
    iconSizes.push_back({int32(iconId), width, height});
    for (uint32 id : missingIcons)
      if (id == iconId) return false;
    if (iconPictures) return iconPictures->GetIconImage(iconId, width, height, out);
    // The engine's icon service (installed by the test, RealIcons), or the
    // synthetic icons.
    if (realIcons) return CSceneMgr::GetIconImage(iconId, width, height, out);
    return SyntheticIcon(iconId, width, height, out);
  }
  // The icon service of the tests: each id a solid colour of its own
  // (IconColor) with a black top-left quarter, so that recolouring shows.
  static uint32 IconColor(uint32 id) {
    uint32 h = id * 2654435761u;
    return 0xFF000000u | (0x40u + (h & 0x7F)) | (0x40u + ((h >> 8) & 0x7F)) << 8 | (0x40u + ((h >> 16) & 0x7F)) << 16;
  }
  static bool SyntheticIcon(uint32 id, int32 w, int32 h, tq7POffscreen& out) {
    if (w <= 0 || h <= 0 || !out.Create(w, h, 32, tq7POffscreen::clrTypeRGB, 4)) return false;
    const uint32 c = IconColor(id);
    for (int32 y = 0; y < h; ++y) {
      uint8* row = out.GetBits() + size_t(y) * out.GetLineSize();
      for (int32 x = 0; x < w; ++x) {
        const uint32 v = x < w / 4 && y < h / 4 ? 0xFF000000u : c;
        std::memcpy(row + 4 * x, &v, 4);
      }
    }
    return true;
  }
  std::vector<uint32> missingIcons;
  bool realIcons = false;
  mutable int iconRequests = 0;
  mutable std::vector<std::array<int32, 3>> iconSizes;
  CMapService* mapService = nullptr;
  std::vector<int32> centreRequests;
  std::function<void()> drawScene, drawOverlays;
  std::vector<bool> overlayFlags;
  int cityResets = 0;
};

}  // namespace testing_graphics
