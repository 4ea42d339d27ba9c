/*
 * Builds synthetic pictures and encodes them as PNG through libpng. EncodePng hands libpng a
 * callback that appends each piece of output to a string, so tests can use the bytes directly
 * while WriteAssets sends the same kind of bytes to disk. An encoding error yields an empty
 * string.
 */
#include "png_fixtures.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace pictorn_test {

namespace {

void Append(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

// Does nothing because a string needs no flushing, but it must be supplied: given a null flush
// function, libpng falls back to one that expects a FILE pointer.
void Flush(png_structp) {}

bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  // An output stream does not create missing directories, so they have to exist before it is
  // opened.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

std::string EncodePng(const PngImage& image) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    return out;
  }
  // Everything with a destructor exists before setjmp: libpng leaves
  // through longjmp.
  std::vector<png_bytep> rows(image.height);
  std::vector<png_color> palette;
  // The bound i + 2 skips an incomplete last entry and also holds for an empty palette.
  for (size_t i = 0; i + 2 < image.palette_rgb.size(); i += 3) {
    palette.push_back({image.palette_rgb[i], image.palette_rgb[i + 1], image.palette_rgb[i + 2]});
  }
  std::vector<png_byte> trns(image.trns_alpha.begin(), image.trns_alpha.end());
  // Returns zero when first called; a later libpng error jumps back here with a non-zero value.
  // Whatever had been written by then is discarded.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return std::string();
  }
  png_set_write_fn(png, &out, &Append, &Flush);
  png_set_IHDR(png, info, image.width, image.height, image.bit_depth, image.color_type,
               image.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  if (!trns.empty()) png_set_tRNS(png, info, trns.data(), static_cast<int>(trns.size()), nullptr);
  // The row length follows from the data, so the caller must supply every row in full: three 4-bit
  // pixels need 2 bytes. The test avoids dividing by a zero height.
  const size_t row_bytes = image.height ? image.data.size() / image.height : 0;
  for (uint32_t y = 0; y < image.height; ++y) {
    rows[y] = const_cast<png_bytep>(image.data.data() + y * row_bytes);
  }
  // libpng keeps these pointers without copying the pixels, so rows and image.data must outlive
  // the write call below.
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

PngImage GradientRgb(uint32_t width, uint32_t height) {
  PngImage image;
  image.width = width;
  image.height = height;
  image.color_type = PNG_COLOR_TYPE_RGB;
  image.data.resize(static_cast<size_t>(width) * height * 3);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t* p = &image.data[(static_cast<size_t>(y) * width + x) * 3];
      p[0] = static_cast<uint8_t>(x);
      p[1] = static_cast<uint8_t>(y);
      p[2] = static_cast<uint8_t>(x + y);
    }
  }
  return image;
}

PngImage LookupTableImage(int variant) {
  // Table t (0 or 1) occupies columns [17 t, 17 t + 17); row 17 b + g holds
  // the blue/green slice, column r the red level.
  constexpr int kLevels = 17;
  PngImage image;
  image.width = 2 * kLevels;
  image.height = kLevels * kLevels;
  image.color_type = PNG_COLOR_TYPE_RGB;
  image.data.resize(static_cast<size_t>(image.width) * image.height * 3);
  for (uint32_t y = 0; y < image.height; ++y) {
    for (uint32_t x = 0; x < image.width; ++x) {
      const int r = static_cast<int>(x) % kLevels, g = static_cast<int>(y) % kLevels,
                b = static_cast<int>(y) / kLevels;
      uint8_t* p = &image.data[(static_cast<size_t>(y) * image.width + x) * 3];
      // Level 16 would give 256 or more and is clamped to 255, while level 15 with variant 14
      // gives 254.
      p[0] = static_cast<uint8_t>(std::min(255, r * 16 + variant));
      // The second table shifts green twice as far, so the two halves of an image differ unless
      // the variant is 0.
      p[1] = static_cast<uint8_t>(std::min(255, g * 16 + variant * (x >= kLevels ? 2 : 1)));
      p[2] = static_cast<uint8_t>(std::min(255, b * 16));
    }
  }
  return image;
}

bool WriteAssets(const std::string& root) {
  namespace fs = std::filesystem;
  bool ok = true;
  for (int i = 0; i < 15; ++i) {
    // The write stands before ok, so a failed file does not stop the remaining ones from being
    // written.
    ok = WriteFile(fs::path(root) / "luts" / (std::to_string(i) + ".png"),
                   EncodePng(LookupTableImage(i))) && ok;
  }
  PngImage egg;
  egg.width = 16;
  egg.height = 16;
  egg.color_type = PNG_COLOR_TYPE_RGBA;
  egg.data.resize(16 * 16 * 4);
  for (size_t i = 0; i < egg.data.size(); i += 4) {
    egg.data[i] = 255;
    egg.data[i + 1] = 200;
    egg.data[i + 2] = 0;
    // i / 4 is the pixel number; odd pixels are opaque. As the width is even, this makes
    // alternating opaque and transparent columns.
    egg.data[i + 3] = static_cast<uint8_t>(i / 4 % 2 ? 255 : 0);
  }
  ok = WriteFile(fs::path(root) / "easter_egg.png", EncodePng(egg)) && ok;
  return ok;
}

}  // namespace pictorn_test
