// The photo engine's PNG decoder over fuzzed files: the one-call decoding
// and the decoder object with its samples. Headers of more than a million
// pixels are skipped: the decoder takes up to 8192 x 8192 and allocates the
// whole image before it reads the rows, which would only slow the run down.
#include <string>
#include <vector>

#include "editing/mobile/png_decoder.h"
#include "fuzz_support.h"

using orvane_editing_mobile::DecodePng;
using orvane_editing_mobile::kMaxPngDimension;
using orvane_editing_mobile::PngDecoder;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 18) return 0;
  if (size >= 24) {
    auto be32 = [&](size_t at) {
      return uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 | uint32_t(data[at + 2]) << 8 | data[at + 3];
    };
    if (uint64_t(be32(16)) * be32(20) > (1u << 20)) return 0;
  }
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  unsigned width = 0, height = 0;
  std::vector<uint8_t> rgba;
  if (DecodePng(bytes, &width, &height, &rgba)) {
    FUZZ_CHECK(width <= kMaxPngDimension && height <= kMaxPngDimension);
    FUZZ_CHECK(rgba.size() == size_t(width) * height * 4);
  } else {
    FUZZ_CHECK(width == 0 && height == 0 && rgba.empty());
  }
  PngDecoder decoder(bytes);
  if (!decoder.failed() && decoder.width() > 0 && decoder.height() > 0) {
    const unsigned x = decoder.width() - 1, y = decoder.height() - 1;
    decoder.pixel(x, y);
    for (unsigned c = 0; c < decoder.channels(); ++c) decoder.sample(x, y, c);
  }
  return 0;
}
