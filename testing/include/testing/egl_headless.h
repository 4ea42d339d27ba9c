// A surfaceless EGL display with an OpenGL ES 2.0 context and a small
// off-screen framebuffer, for tests that render and read pixels back.
#pragma once
#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

class HeadlessGL {
 public:
  // Makes the context current on the calling thread and binds a width x height
  // RGBA framebuffer with a 24-bit depth and 8-bit stencil buffer (16-bit
  // depth without stencil where packed depth-stencil is missing). ok() tells
  // whether it worked; error() says why not.
  HeadlessGL(int width = 64, int height = 64);
  ~HeadlessGL();
  HeadlessGL(const HeadlessGL&) = delete;
  HeadlessGL& operator=(const HeadlessGL&) = delete;

  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // RGBA bytes of the bound framebuffer, bottom row first (as glReadPixels gives).
  std::vector<uint8_t> readPixels() const;
  // Makes this context current again on the calling thread.
  bool makeCurrent();
  // Destroys the context with everything in it and creates a new, unshared
  // one with a fresh framebuffer of the same size (a lost context).
  bool recreate();
  bool hasStencil() const { return stencil_; }

 private:
  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLContext context_ = EGL_NO_CONTEXT;
  GLuint fbo_ = 0, color_ = 0, depth_ = 0;
  int width_, height_;
  bool ok_ = false;
  bool stencil_ = false;
  EGLConfig config_ = nullptr;
  bool createContext();
  void destroyContext();
  std::string error_;
};

}  // namespace testing_support
