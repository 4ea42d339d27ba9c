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
#include "support/graphics_test_scene.h"
#include "support/headless_gl_context.h"
#include "test_fonts.h"
#include "testing/egl_headless.h"

namespace testing_graphics {

// The texture names of the current GL context that name a texture now
// (names up to 4096; the driver hands out small names first).
inline int LiveGLTextures() {
  int live = 0;
  for (GLuint name = 1; name <= 4096; ++name) live += glIsTexture(name) ? 1 : 0;
  return live;
}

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
