// Pictures of read-back frames for a person to look at: the bound
// framebuffer written as a PNG file into the pictures folder
// (GRAPHICS_DUMP_DIR from the environment, else the one the build names).
#pragma once
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/TQ7Types.h"
#include "testing/egl_headless.h"

namespace testing_graphics {

inline std::string DumpDir() {
  const char* env = std::getenv("GRAPHICS_DUMP_DIR");
  std::string dir = env && *env ? env : GRAPHICS_DUMP_DIR;
  std::filesystem::create_directories(dir);
  return dir + "/";
}

// Writes the bound framebuffer (bottom row first from GL) top row first.
inline void DumpFramebuffer(const testing_support::HeadlessGL& gl, const std::string& name) {
  std::vector<uint8_t> px = gl.readPixels();
  const std::string path = DumpDir() + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, f) << path;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_IHDR(png, info, uint32(gl.width()), uint32(gl.height()), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = gl.height() - 1; y >= 0; --y) png_write_row(png, px.data() + size_t(y) * gl.width() * 4);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  std::printf("picture: %s\n", path.c_str());
}

// A pixel of a read-back frame of w x h (bottom row first, as GL gives it)
// counted from the top row, as 0xBBGGRR.
inline uint32 PixelAt(const std::vector<uint8_t>& px, int w, int h, int x, int y) {
  const uint8_t* p = &px[(size_t(h - 1 - y) * w + x) * 4];
  return uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16;
}

// Every channel within tolerance of level.
inline bool IsGrey(uint32 c, int level, int tolerance = 3) {
  for (int k = 0; k < 3; ++k)
    if (std::abs(int((c >> (8 * k)) & 0xFF) - level) > tolerance) return false;
  return true;
}

// Dark grey pixels (red below 128, the channels within 40 of it) of the
// rectangle [left, right) x [top, bottom): a text's ink.
inline int InkIn(const std::vector<uint8_t>& px, int w, int h, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      const uint32 c = PixelAt(px, w, h, x, y);
      n += (c & 0xFF) < 128 && IsGrey(c, c & 0xFF, 40);
    }
  return n;
}

}  // namespace testing_graphics
