// PNG files made with libpng for the decoder tests, the benchmarks and the
// Java host's assets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pictorn_test {

struct PngImage {
  uint32_t width = 0;
  uint32_t height = 0;
  int color_type = 0;  // PNG_COLOR_TYPE_*
  int bit_depth = 8;
  // Rows exactly as stored in the file: packed below 8 bits, big-endian
  // 16-bit samples.
  std::vector<uint8_t> data;
  std::vector<uint8_t> palette_rgb;  // 3 bytes per entry (palette images)
  std::vector<uint8_t> trns_alpha;   // alpha per palette entry
  bool interlaced = false;
};

// The encoded file.
std::string EncodePng(const PngImage& image);

// An 8-bit RGB image whose pixel (x, y) is (x, y, x + y) modulo 256.
PngImage GradientRgb(uint32_t width, uint32_t height);

// A look-up-table image as the looks use it: 34 x 289 RGB, two 17 x 17 x 17
// tables side by side; table `variant` shifts the colours.
PngImage LookupTableImage(int variant);

// Writes luts/0.png .. luts/14.png and easter_egg.png below `root`.
bool WriteAssets(const std::string& root);

}  // namespace pictorn_test
