// The host's drawing surfaces as the engine sees them. A render context
// answers its drawing area; the GL context is the one the Java side owns
// with its surface: the renderer only asks it to be created, made current
// and swapped.
#pragma once

namespace tq7Api {

class IRenderContext {
 public:
  virtual ~IRenderContext() {}
  // The drawing area {x, y, width, height} in pixels.
  virtual const int* GetDrawingArea() = 0;
  // The pixel buffer to draw into, locked until Unlock (null: none).
  virtual void* Lock() = 0;
  virtual void Unlock() = 0;
  virtual void GetSize(int& width, int& height) = 0;
};

class IOpenGLContext : public IRenderContext {
 public:
  ~IOpenGLContext() override {}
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

  // A context that does not know its surface answers an empty area (a map
  // service refuses it); a GL surface has no pixel buffer of its own to
  // lock, and its size is its area's.
  const int* GetDrawingArea() override {
    static const int kNone[4] = {0, 0, 0, 0};
    return kNone;
  }
  void* Lock() override { return nullptr; }
  void Unlock() override {}
  void GetSize(int& width, int& height) override {
    const int* area = GetDrawingArea();
    width = area ? area[2] : 0;
    height = area ? area[3] : 0;
  }
};

}  // namespace tq7Api
