/*
 * Copies an image row by row into 8-bit RGB and streams it through libpng to a file named after
 * the caller's string. Images without bits, other depths and a failed open return early with an
 * empty string. A libpng error jumps back to the setjmp branch, which frees the structs and closes
 * the file.
 */
#include "png_dump.h"

#include <png.h>
#include <sys/stat.h>

#include <cstdio>
#include <vector>

#ifndef IMAGING_DUMP_DIR
#define IMAGING_DUMP_DIR "."
#endif

namespace imaging_test {

std::string DumpPng(const std::string& name, tq7POffscreen& image) {
  const int32 w = image.GetWidth(), h = image.GetHeight(), depth = image.GetColorDepth();
  if (!image.HasBits() || (depth != 16 && depth != 24 && depth != 32)) return "";
  ::mkdir(IMAGING_DUMP_DIR, 0755);
  std::string path = std::string(IMAGING_DUMP_DIR) + "/" + name + ".png";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return "";
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // setjmp yields 0 on the first pass and non-zero when a later libpng call fails, so creation and
  // write errors share this cleanup.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return "";
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, uint32(w), uint32(h), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const bool bgr = image.GetColorType() == tq7POffscreen::clrTypeBGR;
  std::vector<uint8> row(size_t(w) * 3);
  image.Lock();
  for (int32 y = 0; y < h; ++y) {
    const uint8* s = image.GetBits() + int64(y) * image.GetLineSize();
    for (int32 x = 0; x < w; ++x) {
      uint8 c[3];
      if (depth == 16) {
        uint16 v = TQ7LoadPixel16(s + x * 2);
        // Shifting up without filling the low bits turns 0xFFFF into 248, 252, 248, not pure
        // white.
        c[0] = uint8((v & 0x1F) << 3);
        c[1] = uint8(((v >> 5) & 0x3F) << 2);
        c[2] = uint8((v >> 11) << 3);
      } else {
        const uint8* p = s + x * (depth / 8);
        c[0] = p[0];
        c[1] = p[1];
        c[2] = p[2];
      }
      // PNG stores red first, so BGR images swap their outer bytes.
      row[size_t(x) * 3 + 0] = bgr ? c[2] : c[0];
      row[size_t(x) * 3 + 1] = c[1];
      row[size_t(x) * 3 + 2] = bgr ? c[0] : c[2];
    }
    png_write_row(png, row.data());
  }
  image.Unlock();
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  return path;
}

}  // namespace imaging_test
