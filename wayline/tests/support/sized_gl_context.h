// A GL context of the host's surface that is always usable, with a drawing
// area of a chosen size (the map services' tests attach it).
#pragma once
#include "OpenGLContext.h"
#include "Platform/TQ7Types.h"

namespace wayline_test {

class SizedGLContext : public tq7Api::IOpenGLContext {
 public:
  explicit SizedGLContext(int32 width = 480, int32 height = 800) : area{0, 0, width, height} {}
  const int* GetDrawingArea() override { return area; }
  int32 GetColorFormat() override { return 2; }
  bool Create(int32) override { return true; }
  bool IsCreated() override { return true; }
  bool MakeCurrent() override { return true; }
  void SwapBuffers() override {}
  int32 GetReadBackState(int32) override { return 0; }
  void SetReadBackState(int32) override {}
  int32 area[4];
};

}  // namespace wayline_test
