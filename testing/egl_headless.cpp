/*
 * Sets up an EGL display without a window and an OpenGL ES 2.0 context that draws into its own
 * framebuffer object. The constructor finds the display and a config once; createContext then
 * builds the context, colour texture and depth buffer on them. recreate tears the context down and
 * runs createContext again on the same display and config. The GL calls act on whichever context
 * is current, so makeCurrent has to come first when another context was used in between.
 */
#include "testing/egl_headless.h"

#include <EGL/eglext.h>
#include <GLES2/gl2ext.h>

#include <cstring>

namespace testing_support {

HeadlessGL::HeadlessGL(int width, int height) : width_(width), height_(height) {
  // An extension function has to be looked up at run time; a null pointer leads to the default
  // display below.
  auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (getPlatformDisplay)
    display_ = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display_ == EGL_NO_DISPLAY) display_ = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  EGLint major = 0, minor = 0;
  if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, &major, &minor)) {
    error_ = "eglInitialize failed";
    return;
  }
  eglBindAPI(EGL_OPENGL_ES_API);
  // A surface type of 0 asks for no surface kind. Left out, it would default to window support and
  // drop configs that lack it.
  const EGLint configAttrs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
  EGLint count = 0;
  eglChooseConfig(display_, configAttrs, &config_, 1, &count);
  // Without a match the context is tried with no config at all; if the driver refuses,
  // createContext reports it.
  if (count <= 0) config_ = EGL_NO_CONFIG_KHR;
  ok_ = createContext();
}

bool HeadlessGL::createContext() {
  const EGLint ctxAttrs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  context_ = eglCreateContext(display_, config_, EGL_NO_CONTEXT, ctxAttrs);
  if (context_ == EGL_NO_CONTEXT ||
      !eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) {
    error_ = "no surfaceless GLES2 context";
    return false;
  }
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glGenTextures(1, &color_);
  glBindTexture(GL_TEXTURE_2D, color_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  // This query needs the current context made above.
  stencil_ = ext && std::strstr(ext, "GL_OES_packed_depth_stencil") != nullptr;
  if (stencil_) {
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width_, height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    // ES 2.0 has no combined attachment point, so the one renderbuffer is attached twice.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
  } else {
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width_, height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    error_ = "framebuffer incomplete";
    return false;
  }
  // A context first made current without a surface starts with an empty viewport.
  glViewport(0, 0, width_, height_);
  return true;
}

void HeadlessGL::destroyContext() {
  if (context_ == EGL_NO_CONTEXT) return;
  // GL names are deleted in the current context, so this one must be current first.
  eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (color_) glDeleteTextures(1, &color_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  fbo_ = color_ = depth_ = 0;
  // Released before it is destroyed, as EGL defers destroying a context that is still current.
  eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(display_, context_);
  context_ = EGL_NO_CONTEXT;
}

HeadlessGL::~HeadlessGL() {
  destroyContext();
  if (display_ != EGL_NO_DISPLAY) eglTerminate(display_);
}

bool HeadlessGL::makeCurrent() {
  return context_ != EGL_NO_CONTEXT &&
         eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
}

bool HeadlessGL::recreate() {
  if (display_ == EGL_NO_DISPLAY) return false;
  destroyContext();
  ok_ = createContext();
  return ok_;
}

std::vector<uint8_t> HeadlessGL::readPixels() const {
  // The bytes stay zero when setup failed; 64 x 64 gives 16384 of them.
  std::vector<uint8_t> px(static_cast<size_t>(width_) * height_ * 4);
  if (ok_) {
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  }
  return px;
}

}  // namespace testing_support
