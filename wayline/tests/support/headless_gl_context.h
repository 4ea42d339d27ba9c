// The engine's GL context interface over the headless Mesa context, its
// answers and the calls made of it settable and counted by a test.
#pragma once
#include <GLES2/gl2.h>

#include <vector>

#include "OpenGLContext.h"
#include "Platform/TQ7Types.h"
#include "testing/egl_headless.h"

namespace testing_graphics {

// The engine's context interface over the headless helper.
class HeadlessContext : public tq7Api::IOpenGLContext {
 public:
  explicit HeadlessContext(testing_support::HeadlessGL* gl, int32 width = 0, int32 height = 0)
      : area{0, 0, width, height}, m_gl(gl) {}
  // The surface's drawing area {x, y, width, height}.
  const int* GetDrawingArea() override { return area; }
  int32 GetColorFormat() override { return colorFormat; }
  bool Create(int32) override {
    ++creates;
    created = createResult && m_gl->ok() && m_gl->makeCurrent();
    return created;
  }
  bool IsCreated() override { return created; }
  bool MakeCurrent() override { return makeCurrentResult && m_gl && m_gl->makeCurrent(); }
  void SwapBuffers() override {
    ++swaps;
    glFinish();
  }
  int32 GetReadBackState(int32) override { return readBack; }
  void SetReadBackState(int32 s) override { readBackSets.push_back(s); readBack = s; }

  int32 colorFormat = 2;
  bool created = false;
  bool createResult = true;
  bool makeCurrentResult = true;
  int32 readBack = 0;
  std::vector<int32> readBackSets;
  int creates = 0, swaps = 0;
  int32 area[4];

 private:
  testing_support::HeadlessGL* m_gl;
};

}  // namespace testing_graphics
