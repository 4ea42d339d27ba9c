// The image-file readers over fuzzed bytes, as the texture manager feeds
// them: the first byte picks the reader (low 3 bits: BMP, JPEG, GIF, PNG,
// TGA) and the asked depth (next 2 bits: 0, 8, 24, 32); the rest is the
// encoded image. What a reader accepts is written back as PNG.
#include <vector>

#include "Platform/ImageFiles/ImageFiles.h"
#include "Platform/Streams/MemStream.h"
#include "wayline_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WaylinePlatform();
  if (size < 1) return 0;
  const int32 kDepths[4] = {0, 8, 24, 32};
  const int32 reader = data[0] & 7, depth = kDepths[(data[0] >> 3) & 3];
  const uint8* bytes = data + 1;
  const uint32 n = uint32(size - 1);
  const int32 kind = tq7POffscreen::ptMemory, type = tq7POffscreen::clrTypeRGB;
  tq7POffscreen image;
  bool ok = false;
  if (reader == 0) {
    tq7PBinMem stream(const_cast<uint8*>(bytes), n);
    ok = LoadBMP(stream, image, kind, depth ? depth : 24, type, 4);
  } else if (reader == 1) {
    ok = LoadJPGFromMemory(bytes, n, image, kind, depth ? depth : 24, type, 4);
  } else if (reader == 2) {
    ok = LoadGIFFromMemory(bytes, n, image, kind, depth ? depth : 8, type, 4);
  } else if (reader == 3) {
    ok = tq7LoadPNGFromMemory(bytes, n, image, kind, depth, type, 4);
  } else if (reader == 4) {
    tq7PBinMem stream(const_cast<uint8*>(bytes), n);
    ok = LoadTGA(stream, image, kind, depth ? depth : 24, type, 4);
  }
  if (ok && image.HasBits() && image.GetWidth() > 0 && image.GetHeight() > 0 &&
      uint64(image.GetWidth()) * uint32(image.GetHeight()) <= (1u << 20)) {
    std::vector<uint8> out(size_t(image.GetWidth()) * size_t(image.GetHeight()) * 5 + 4096);
    uint32 written = uint32(out.size());
    FUZZ_CHECK(tq7SavePNGToMemory(out.data(), written, image));
    FUZZ_CHECK(written <= out.size());
  }
  return 0;
}
