// The GL context of the renderer benchmarks: the headless llvmpipe context
// of the test support, made current on demand; a frame ends with glFinish.
#pragma once
#include <GLES2/gl2.h>

#include <memory>

#include "Engine/Graphics/Hardware/OpenGLRenderer.h"
#include "Engine/Managers/SceneMgr.h"
#include "Platform/TQ7Platform.h"
#include "test_fonts.h"
#include "testing/egl_headless.h"

namespace testing_graphics {

class BenchContext : public tq7Api::IOpenGLContext {
 public:
  explicit BenchContext(testing_support::HeadlessGL* gl) : m_gl(gl) {}
  int32 GetColorFormat() override { return 2; }
  bool Create(int32) override { return m_gl->makeCurrent(); }
  bool IsCreated() override { return true; }
  bool MakeCurrent() override { return m_gl->makeCurrent(); }
  void SwapBuffers() override { glFinish(); }
  int32 GetReadBackState(int32) override { return 0; }
  void SetReadBackState(int32) override {}

 private:
  testing_support::HeadlessGL* m_gl;
};

// The platform started and a renderer on a w x h headless context, with
// the test fonts.
struct BenchGL {
  BenchGL(int w, int h) {
    tq7Platform::Init(0);
    gl.reset(new testing_support::HeadlessGL(w, h));
    ctx.reset(new BenchContext(gl.get()));
    scene.SetGLContext(ctx.get());
    scene.SetCamera(&camera);
    TestFonts::Install("bench_fonts");
    renderer.reset(new COpenGLRenderer(&scene));
    renderer->SetScreen(0, 0, w, h, w, h);
    renderer->InitRenderingAPI();
  }
  std::unique_ptr<testing_support::HeadlessGL> gl;
  std::unique_ptr<BenchContext> ctx;
  CSceneMgr scene{nullptr, 0};
  C3DCamera camera;
  std::unique_ptr<COpenGLRenderer> renderer;
};

}  // namespace testing_graphics
