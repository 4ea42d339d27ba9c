// The engine started with the product's GL renderer on a Mesa context of a
// given size over the written Andorra map, for tests that read the engine's
// own frames back: the GL side named and the test fonts in the resource
// roots before the engine starts. A derived TearDown drops what uses the
// scene and then calls this one.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Graphics/EngineRendererGL.h"
#include "Graphics/gl_picture.h"
#include "Graphics/graphics_fixture.h"
#include "Graphics/test_fonts.h"
#include "routing_service_host.h"
#include "testing/egl_headless.h"

namespace jsr_test {

class GLFrameHost : public RoutingServiceHost {
 protected:
  GLFrameHost(int width, int height) : frameWidth(width), frameHeight(height) {}

  void SetUp() override {
    gl.reset(new testing_support::HeadlessGL(frameWidth, frameHeight));
    ASSERT_TRUE(gl->ok()) << gl->error();
    context.reset(new testing_graphics::HeadlessContext(gl.get(), frameWidth, frameHeight));
    manager.SetGLContext(context.get());
    rendererMaker = &CEngineRendererGL::Make;
    RoutingServiceHost::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    MakeResourceFiles();
  }
  void BeforeEngine() override {
    RoutingServiceHost::BeforeEngine();
    CEngineRendererGL::NameAsEngineRenderer();
    for (const std::string& res : {phone + "Data/Res/", card + "Data/Res/"}) testing_graphics::TestFonts::CopyInto(res);
  }
  void TearDown() override {
    RoutingServiceHost::TearDown();
    manager.SetGLContext(nullptr);
    context.reset();
    gl.reset();
  }
  // Ticks n frames, each redrawn.
  void DrawFrames(int n) {
    for (int i = 0; i < n; ++i) {
      scene().SetRedrawFlags(3);
      Tick(50);
    }
  }
  // Ticks n frames and reads the pixels back.
  void Frames(int n) {
    DrawFrames(n);
    pixels = gl->readPixels();
  }
  uint32 Pixel(int x, int y) const { return testing_graphics::PixelAt(pixels, frameWidth, frameHeight, x, y); }

  const int frameWidth, frameHeight;
  std::unique_ptr<testing_support::HeadlessGL> gl;
  std::unique_ptr<testing_graphics::HeadlessContext> context;
  std::vector<uint8_t> pixels;
};

}  // namespace jsr_test
