// Shared fixture of the renderer tests: a fresh platform with a capturing
// log, a real Mesa GLES context (llvmpipe) behind the engine's context
// interface, a scene, a camera and a GL renderer on them.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../Platform/platform_fixture.h"
#include "Engine/Graphics/Hardware/OpenGLRenderer.h"
#include "Engine/Graphics/Hardware/TextureManager.h"
#include "Engine/Managers/LayerGroups.h"
#include "Engine/Managers/LayerHost.h"
#include "Engine/Managers/LayerMgr.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/Managers/ViewState.h"
#include "Platform/Imaging/Offscreen.h"
#include "Platform/System.h"
#include "support/gl_recorder.h"
#include "support/headless_gl_context.h"
#include "test_fonts.h"
#include "testing/egl_headless.h"

namespace testing_graphics {

// A view with its own layer manager (over the built-in layers) shown in a
// scene: the scene clears its frame with the waters' colour of that layer
// manager, set here. Declared after the scene (it leaves the scene first).
struct WaterView {
  TLayerHost host;
  std::unique_ptr<CLayerMgr> layers;
  TMapViewState record;
  CSceneMgr* scene = nullptr;
  WaterView() = default;
  WaterView(const WaterView&) = delete;
  WaterView& operator=(const WaterView&) = delete;
  ~WaterView() {
    if (!scene) return;
    scene->ReleaseViewState();
    layers.reset();
    ReleaseLayersDefaultData();
  }
  void Show(CSceneMgr& s, uint32 water) {
    if (!scene) {
      ASSERT_TRUE(InitLayersDefaultData());
      scene = &s;
      layers.reset(new CLayerMgr(&host));
      ASSERT_TRUE(layers->Init(true));
      ASSERT_TRUE(s.CreateViewState(record, 64, 64));
      // (no info tool: the view only shows)
      delete record.infoTool;
      record.infoTool = nullptr;
      record.layerMgr = layers.get();
      s.RestoreViewState(record);
    }
    ASSERT_TRUE(layers->SetLayerColor(CLayerMgr::eAreas, CSceneMgr::kWaterAreaLayer, false, water, CLayer::eColor1));
    ASSERT_EQ(water, scene->GetBackgroundColor());
  }
};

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
  bool GetIconImage(uint32 iconId, int32 width, int32 height, tq7POffscreen& out) const override {
    ++iconRequests;
    iconSizes.push_back({int32(iconId), width, height});
    for (uint32 id : missingIcons)
      if (id == iconId) return false;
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

class GraphicsTest : public testing_platform::PlatformTest {
 protected:
  static constexpr int W = 64, H = 48;
  void SetUp() override {
    testing_platform::PlatformTest::SetUp();
    gl.reset(new testing_support::HeadlessGL(W, H));
    ASSERT_TRUE(gl->ok()) << gl->error();
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    ASSERT_TRUE(renderer && std::strstr(renderer, "llvmpipe"))
        << "these tests need Mesa's llvmpipe (LIBGL_ALWAYS_SOFTWARE=1), got " << (renderer ? renderer : "none");
    context.reset(new HeadlessContext(gl.get()));
    scene.SetGLContext(context.get());
    scene.SetCamera(&camera);
    scene.mapService = &mapService;
    scene.SetLabelMgr(&labels);
    water.Show(scene, 0xFF000000u);
    fontFolder = TestFonts::Install();
  }
  void TearDown() override {
    renderer.reset();
    testing_support::GLRecorder::Get().Remove();
    context.reset();
    gl.reset();
    testing_platform::PlatformTest::TearDown();
  }
  // A renderer on the scene, initialised for a W x H screen.
  COpenGLRenderer& MakeRenderer() {
    renderer.reset(new COpenGLRenderer(&scene));
    renderer->SetScreen(0, 0, W, H, W, H);
    EXPECT_TRUE(renderer->InitRenderingAPI());
    return *renderer;
  }
  // A display of w x h pixels in place of the fixture's one (one display
  // at a time) with a renderer initialised for it.
  void UseDisplay(int w, int h) {
    context.reset();
    gl.reset();
    gl.reset(new testing_support::HeadlessGL(w, h));
    ASSERT_TRUE(gl->ok());
    context.reset(new HeadlessContext(gl.get()));
    scene.SetGLContext(context.get());
    renderer.reset(new COpenGLRenderer(&scene));
    renderer->SetScreen(0, 0, w, h, w, h);
    ASSERT_TRUE(renderer->InitRenderingAPI());
  }
  // RGBA of screen pixel (x, y) (y downwards) in the last read-back.
  std::vector<uint8_t> pixels;
  void Read() { pixels = gl->readPixels(); }
  uint32 At(int x, int y) const {
    const uint8_t* p = &pixels[(size_t(H - 1 - y) * W + x) * 4];
    return uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16 | uint32(p[3]) << 24;
  }
  int CountColor(uint32 c) const {
    int n = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) n += At(x, y) == c;
    return n;
  }

  std::unique_ptr<testing_support::HeadlessGL> gl;
  std::unique_ptr<HeadlessContext> context;
  TestScene scene;
  C3DCamera camera;
  CMapService mapService;
  CLabelMgr labels{nullptr};
  std::unique_ptr<COpenGLRenderer> renderer;
  std::string fontFolder;
  WaterView water;
};

}  // namespace testing_graphics
