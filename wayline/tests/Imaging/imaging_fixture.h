// Fixture of the imaging tests: a platform record per test, a log hook that
// keeps the lines, and helpers to fill and read images.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/Imaging/Offscreen.h"
#include "Platform/Imaging/ThickLineEngine.h"
#include "Platform/Logger.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"
// (by its path from here: the icon and image file tests build this fixture
// without the support folder on their include path)
#include "../support/capture_log.h"

namespace imaging_test {

using LogLines = wayline_test::CaptureLog;

class ImagingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, tq7Platform::Init(0));
    // The thread's soft error record exists from here on, so that later
    // failures allocate nothing.
    TQ7_RAISE(1, 0, u"test");
    ClearError();
    log = new LogLines();
    tq7Platform::Get()->GetLogger()->SetHook(log);
    // The work area that the contexts' thick-line engines link to.
    ASSERT_EQ(1, _PThickLineShared::StartUp());
  }
  void TearDown() override {
    _PThickLineShared::ShutDown();
    tq7Platform::Get()->GetLogger()->SetHook(nullptr);
    tq7Platform::Shutdown(0);
    delete log;
  }
  // Soft error type raised on this thread since the last ClearError, or 0.
  int32 LastErrorType() {
    tq7PException* e = tq7PException::GetLast();
    return e ? e->type : 0;
  }
  void ClearError() {
    if (tq7PException* e = tq7PException::GetLast()) e->type = 0;
  }
  uint32 Usage() { return tq7PMemMgr::Get()->GetUsage(); }

  LogLines* log = nullptr;
};

// Bytes of pixel (x, y) of an image.
inline uint8* PixelAt(tq7POffscreen& img, int32 x, int32 y) {
  img.Lock();
  uint8* p = img.GetBits() + int64(y) * img.GetLineSize() + int64(x) * img.GetColorDepth() / 8;
  img.Unlock();
  return p;
}
inline uint32 Read32(tq7POffscreen& img, int32 x, int32 y) {
  uint8* p = PixelAt(img, x, y);
  return uint32(p[0]) | (uint32(p[1]) << 8) | (uint32(p[2]) << 16) | (uint32(p[3]) << 24);
}
inline uint32 Read24(tq7POffscreen& img, int32 x, int32 y) {
  uint8* p = PixelAt(img, x, y);
  return uint32(p[0]) | (uint32(p[1]) << 8) | (uint32(p[2]) << 16);
}
inline uint16 Read16(tq7POffscreen& img, int32 x, int32 y) { return TQ7LoadPixel16(PixelAt(img, x, y)); }
inline void Write32(tq7POffscreen& img, int32 x, int32 y, uint32 v) {
  uint8* p = PixelAt(img, x, y);
  for (int i = 0; i < 4; ++i) p[i] = uint8(v >> (8 * i));
}
inline void Write24(tq7POffscreen& img, int32 x, int32 y, uint32 v) {
  uint8* p = PixelAt(img, x, y);
  for (int i = 0; i < 3; ++i) p[i] = uint8(v >> (8 * i));
}
inline void Write16(tq7POffscreen& img, int32 x, int32 y, uint16 v) { TQ7StorePixel16(PixelAt(img, x, y), v); }
inline void Zero(tq7POffscreen& img) {
  img.Lock();
  std::memset(img.GetBits(), 0, size_t(img.GetLineSize()) * img.GetHeight());
  img.Unlock();
}
// Fills every byte of the pixel rows with a position-dependent pattern.
inline void FillPattern(tq7POffscreen& img, uint32 seed = 1) {
  img.Lock();
  uint8* b = img.GetBits();
  size_t n = size_t(img.GetLineSize()) * img.GetHeight();
  for (size_t i = 0; i < n; ++i) b[i] = uint8((i * 37 + seed * 11) ^ (i >> 3));
  img.Unlock();
}

}  // namespace imaging_test
