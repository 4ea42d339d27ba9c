// The host's GL context as the engine sees it: the Java side owns the surface
// and the context; the renderer only asks it to be created, made current and
// swapped.
#pragma once

namespace tq7Api {

class IOpenGLContext {
 public:
  virtual ~IOpenGLContext() {}
  // 1: 16-bit RGB 565, 0: 24-bit RGB, anything else: 32-bit RGBA.
  virtual int GetColorFormat() = 0;
  virtual bool Create(int options) = 0;
  virtual bool IsCreated() = 0;
  virtual bool MakeCurrent() = 0;
  virtual void SwapBuffers() = 0;
  // Read-back state: asked with 1; set to 0 before and 1 after a read-back
  // when the query answered 1.
  virtual int GetReadBackState(int query) = 0;
  virtual void SetReadBackState(int state) = 0;
};

}  // namespace tq7Api
