// An icon handed out or accepted by the engine: it draws itself into a
// client's bitmap.
#pragma once
#include <cstdint>

#include "BitmapApi.h"

namespace tq7Api {

// Engine icons report a kind tag with a non-zero top byte; others report 0.
class IIcon {
 public:
  virtual ~IIcon() {}
  virtual uint32_t GetKind() const { return 0; }
  virtual uint32_t GetId() const = 0;
  virtual void CopyFrom(const IIcon&) {}
  virtual int32_t Render(IBitmap& bitmap, bool blend) {
    (void)blend;
    return Draw(bitmap);
  }
  virtual int32_t RenderWithMask(IBitmap&, IBitmap&, int32_t) { return -4; }
  virtual TSize GetSize() const { return TSize{0, 0}; }
  virtual void Release() { delete this; }
  virtual IIcon* Clone() const = 0;
  // The record index of a database icon and the engine's own drawing call.
  virtual uint32_t GetIndex() const { return GetId() & 0x3FFFFu; }
  virtual int32_t Draw(IBitmap&) { return -1; }
};

}  // namespace tq7Api
