// Vector images: the nominal size query, then a rendering into small 32-bit
// bitmaps of two sizes.
#include "Platform/CVG/CVGRenderer.h"
#include "wayline_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WaylinePlatform();
  static CCVGRenderer* renderer = [] {
    CCVGRenderer* r = new CCVGRenderer();
    FUZZ_CHECK(r->Init());
    return r;
  }();
  if (size > 1 << 16) return 0;
  tq7PBinMem image;
  if (size > 0) image.Write(data, uint32(size));
  image.SeekToBegin();
  float w = 0, h = 0;
  GetCVGSize(image, w, h);
  for (float side : {16.0f, 32.0f}) {
    tq7POffscreen bitmap;
    FUZZ_CHECK(bitmap.Create(1, 1, 32, 0, 1));
    image.SeekToBegin();
    const float request[2] = {side, side};
    renderer->RenderCVG(bitmap, image, request);
  }
  return 0;
}
