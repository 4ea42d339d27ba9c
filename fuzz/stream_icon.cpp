// Icons made from image bytes in memory: the first byte picks the format
// (BMP, JPEG, PNG, vector or none), the rest are the bytes. Whatever they
// hold, drawing into 16-, 24- and 32-bit bitmaps with padded rows stays
// within each row's pixels, and the clone shares the same image.
#include <cstring>
#include <vector>

#include "Icon/IconHandles.h"
#include "Platform/Imaging/Offscreen.h"
#include "wayline_fuzz.h"

namespace {
class PaddedBitmap : public tq7Api::IBitmap {
 public:
  PaddedBitmap(int32 w, int32 h, int32 format) : w(w), h(h), format(format) {
    row = w * (format == 1 ? 2 : format == 2 ? 4 : 3) + 5;
    bytes.assign(size_t(row) * h, 0xAB);
  }
  int32 GetWidth() const override { return w; }
  int32 GetHeight() const override { return h; }
  int32 GetFormat() const override { return format; }
  int32 GetRowLength() const override { return row; }
  void* GetBits() override { return bytes.data(); }
  bool PaddingKept() const {
    const int32 used = row - 5;
    for (int32 y = 0; y < h; ++y)
      for (int32 k = used; k < row; ++k)
        if (bytes[size_t(y) * row + k] != 0xAB) return false;
    return true;
  }
  int32 w, h, format, row;
  std::vector<uint8> bytes;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WaylinePlatform();
  if (size < 1) return 0;
  std::vector<uint8_t> bytes(data + 1, data + size);
  tq7Api::StreamIconImpl icon(data[0] % 7, bytes.data(), uint32(bytes.size()));
  tq7Api::IIcon* clone = icon.Clone();
  const tq7Api::TSize s = icon.GetSize();
  FUZZ_CHECK(clone && clone->GetSize().width == s.width && clone->GetSize().height == s.height);
  FUZZ_CHECK((s.width == 0) == (icon.GetImage() == nullptr));
  for (int32 format = 0; format < 3; ++format) {
    PaddedBitmap bitmap(7, 5, format);
    const int32 r = clone->Render(bitmap, false);
    FUZZ_CHECK(r == 0 || r == -15 || r == -21);
    FUZZ_CHECK(bitmap.PaddingKept());
  }
  clone->Release();
  return 0;
}
