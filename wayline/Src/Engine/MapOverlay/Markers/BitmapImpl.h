// The public bitmap interface over an off-screen image of the engine: what a
// marker's icon draws itself into.
#pragma once
#include <BitmapApi.h>
#include "Platform/Imaging/Offscreen.h"
#include "Platform/System.h"
#include "Platform/TQ7Types.h"

namespace tq7ApiImpl {

class CBitmapImpl : public tq7Api::IBitmap, public tq7POffscreen {
 public:
  CBitmapImpl() = default;
  CBitmapImpl(const CBitmapImpl&) = delete;
  CBitmapImpl& operator=(const CBitmapImpl&) = delete;

  int32 GetWidth() const override { return tq7POffscreen::GetWidth(); }
  int32 GetHeight() const override { return tq7POffscreen::GetHeight(); }
  // 1 for 16 bits per pixel, 0 for 24, 2 for any other depth.
  int32 GetFormat() const override {
    const int32 depth = GetColorDepth();
    return depth == clrDepth64k ? 1 : depth == clrDepthRGB ? 0 : 2;
  }
  int32 GetRowLength() const override { return GetLineSize(); }
  // The pixel memory; a system image stays locked until Unlock.
  void* GetBits() override {
    if (IsSysOffscreen()) {
      Lock();
      TQ7_ASSERT_TEXT(!IsSysOffscreen() || IsLocked(), "!IsSysOffscreen() || IsLocked()");
    }
    return tq7POffscreen::GetBits();
  }
  void Unlock() {
    if (IsSysOffscreen() && IsLocked()) tq7POffscreen::Unlock();
  }
};

}  // namespace tq7ApiImpl
