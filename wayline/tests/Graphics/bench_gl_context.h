// The GL set-up of the renderer benchmarks: the headless llvmpipe context
// of the test support (a frame ends with glFinish), a scene, a camera and a
// renderer on them.
#pragma once
#include <GLES2/gl2.h>

#include <memory>

#include "Engine/Graphics/Hardware/OpenGLRenderer.h"
#include "Engine/Managers/SceneMgr.h"
#include "Platform/TQ7Platform.h"
#include "support/headless_gl_context.h"
#include "test_fonts.h"
#include "testing/egl_headless.h"

namespace testing_graphics {

// The platform started and a renderer on a w x h headless context, with
// the test fonts.
struct BenchGL {
  BenchGL(int w, int h) {
    tq7Platform::Init(0);
    gl.reset(new testing_support::HeadlessGL(w, h));
    ctx.reset(new HeadlessContext(gl.get()));
    scene.SetGLContext(ctx.get());
    scene.SetCamera(&camera);
    TestFonts::Install("bench_fonts");
    renderer.reset(new COpenGLRenderer(&scene));
    renderer->SetScreen(0, 0, w, h, w, h);
    renderer->InitRenderingAPI();
  }
  std::unique_ptr<testing_support::HeadlessGL> gl;
  std::unique_ptr<HeadlessContext> ctx;
  CSceneMgr scene{nullptr, 0};
  C3DCamera camera;
  std::unique_ptr<COpenGLRenderer> renderer;
};

}  // namespace testing_graphics
