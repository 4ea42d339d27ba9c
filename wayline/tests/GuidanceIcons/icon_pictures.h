// Pictures of the guidance icons for a person to look at: a 32-bit client
// bitmap laid over a dark grey backdrop (white pieces stay visible) and
// written as an RGB PNG into the build folder's icon picture folder.
#pragma once
#include <png.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/synthetic_pieces.h"

#ifndef GUIDANCE_ICON_DUMP_DIR
#define GUIDANCE_ICON_DUMP_DIR "."
#endif

namespace guidance_test {

// The path written, empty when the file could not be written.
// The folder is GUIDANCE_ICON_DUMP_DIR of the environment when set (the demo
// script's), else the build folder's.
inline std::string DumpIcon(const std::string& name, const Bitmap32& bitmap) {
  const char* env = std::getenv("GUIDANCE_ICON_DUMP_DIR");
  const std::string folder = env && *env ? env : GUIDANCE_ICON_DUMP_DIR;
  ::mkdir(folder.c_str(), 0755);
  const std::string path = folder + "/" + name + ".png";
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(bitmap.w);
  image.height = png_uint_32(bitmap.h);
  image.format = PNG_FORMAT_BGR;
  std::vector<uint8> rgb(size_t(bitmap.w) * bitmap.h * 3);
  for (size_t i = 0; i < size_t(bitmap.w) * bitmap.h; ++i) {
    const uint8* p = &bitmap.bytes[i * 4];
    for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = uint8((p[c] * p[3] + 0x40 * (255 - p[3])) / 255);
  }
  if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), bitmap.w * 3, nullptr)) return "";
  return path;
}

// The size of a PNG file as libpng reads it back; false when it cannot.
inline bool PngSize(const std::string& path, int32& w, int32& h) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  w = int32(image.width);
  h = int32(image.height);
  png_image_free(&image);
  return true;
}

}  // namespace guidance_test
