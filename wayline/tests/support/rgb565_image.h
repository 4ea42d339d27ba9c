// A 240 x 240 image of 16-bit (5-6-5) pixels as the application hands it
// over for drawing, with guard pixels after it, all filled with one value;
// it answers the drawing area a test sets and counts its locks.
#pragma once
#include <vector>

#include "OpenGLContext.h"
#include "Platform/TQ7Types.h"

namespace wayline_test {

class Rgb565Image : public tq7Api::IRenderContext {
 public:
  static constexpr int kSide = 240;
  static constexpr size_t kGuard = 4096;
  static constexpr uint16 kGuardValue = 0x5A5A;
  explicit Rgb565Image(uint16 fill = kGuardValue) : pixels(size_t(kSide) * kSide + kGuard, fill), m_fill(fill) {}
  void* Lock() override {
    ++locks;
    return pixels.data();
  }
  const int* GetDrawingArea() override { return area; }
  void GetSize(int& width, int& height) override { width = height = kSide; }
  void Unlock() override { ++unlocks; }
  uint16 At(int x, int y) const { return pixels[size_t(y) * kSide + size_t(x)]; }
  // The pixels after the image still hold the fill.
  bool GuardKept() const {
    for (size_t i = size_t(kSide) * kSide; i < pixels.size(); ++i)
      if (pixels[i] != m_fill) return false;
    return true;
  }
  std::vector<uint16> pixels;
  int32 area[4] = {0, 0, kSide, kSide};
  int locks = 0, unlocks = 0;

 private:
  uint16 m_fill;
};

}  // namespace wayline_test
