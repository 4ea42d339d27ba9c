/*
 * Loads PNG photos as separate 8-bit planes through libpng's simplified API, and saves two grey
 * planes next to each other as one PNG. The luminance loader builds on the plane loader: it packs
 * the three planes into one planar buffer, runs the colour conversion pipeline on it and keeps the
 * first output channel. Success is the return value; the results go through the pointer
 * parameters.
 */
#include "photo_io.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>

#include "pictorn_halide/pipelines.h"
#include "test_support.h"

namespace pictorn_halide_test {

// Only a null from getenv moves on to the next variable, so one that is set but empty still
// decides the path. Empty when none is set.
std::string PhotoDir() {
  if (const char* dir = std::getenv("PICTORN_PHOTO_CACHE")) return dir;
  if (const char* dir = std::getenv("XDG_CACHE_HOME")) return std::string(dir) + "/pictorn-photos";
  if (const char* dir = std::getenv("HOME")) return std::string(dir) + "/.cache/pictorn-photos";
  return "";
}

bool LoadPlanes(const std::string& path, int* w, int* h, std::vector<std::vector<uint8_t>>* planes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Has to be set before PNG_IMAGE_SIZE, which derives the byte count from it: three bytes per
  // pixel here.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  // The out parameters are written only after this succeeds, so a failed load leaves them
  // untouched.
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
  *w = static_cast<int>(image.width);
  *h = static_cast<int>(image.height);
  const size_t n = static_cast<size_t>(*w) * *h;
  planes->assign(3, std::vector<uint8_t>(n));
  for (size_t i = 0; i < n; ++i) {
    for (int c = 0; c < 3; ++c) (*planes)[c][i] = rgb[i * 3 + c];
  }
  return true;
}

bool LoadLuminance(const std::string& path, int* w, int* h, std::vector<uint8_t>* luma) {
  std::vector<std::vector<uint8_t>> planes;
  if (!LoadPlanes(path, w, h, &planes)) return false;
  const size_t n = static_cast<size_t>(*w) * *h;
  Image<uint8_t> in({*w, *h, 3}), ycbcr({*w, *h, 3});
  for (int c = 0; c < 3; ++c) std::copy(planes[c].begin(), planes[c].end(), in.data().begin() + c * n);
  if (rgb_to_ycbcr(in.buf(), ycbcr.buf()) != 0) return false;
  // Channel 0 fills the first n bytes of the planar output.
  luma->assign(ycbcr.data().begin(), ycbcr.data().begin() + static_cast<std::ptrdiff_t>(n));
  return true;
}

bool WriteSheet(const std::string& path, const std::vector<uint8_t>& before,
                const std::vector<uint8_t>& after, int w, int h) {
  std::vector<uint8_t> sheet(static_cast<size_t>(2 * w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      sheet[static_cast<size_t>(y) * 2 * w + x] = before[static_cast<size_t>(y) * w + x];
      // With w = 3, row 1 of `after` starts at 1 * 6 + 3 = 9.
      sheet[static_cast<size_t>(y) * 2 * w + w + x] = after[static_cast<size_t>(y) * w + x];
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(2 * w);
  image.height = static_cast<png_uint_32>(h);
  image.format = PNG_FORMAT_GRAY;
  // Speed before size: a full-resolution sheet takes seconds of compression otherwise.
  image.flags = PNG_IMAGE_FLAG_FAST;
  return png_image_write_to_file(&image, path.c_str(), 0, sheet.data(), 0, nullptr) != 0;
}

}  // namespace pictorn_halide_test
