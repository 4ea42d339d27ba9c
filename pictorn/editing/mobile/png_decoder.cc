#include "editing/mobile/png_decoder.h"

#include <png.h>

#include <cstddef>
#include <cstring>

#include "editing/mobile/log_message.h"

namespace orvane_editing_mobile {

struct PngDecoder::Impl {
  png_structp png_ptr = nullptr;
  png_infop info_ptr = nullptr;
  png_infop end_info = nullptr;
  std::vector<png_bytep> rows;
  std::vector<uint8_t> row_data;
  std::vector<uint32_t> pixels;
  // Memory reader state, valid while the constructor runs.
  const std::string* input = nullptr;
  size_t offset = 0;
  bool too_large = false;

  // Reads and transforms the whole image into `rows`. False when libpng
  // reported an error. Holds no object with a destructor in its own frame,
  // since libpng leaves it through longjmp.
  bool Read();
  // Copies the requested bytes; past the end it hands out zeros, so that a
  // truncated file fails in libpng's own chunk and CRC checks.
  static void ReadFromMemory(png_structp png_ptr, png_bytep data, png_size_t length);
};

void PngDecoder::Impl::ReadFromMemory(png_structp png_ptr, png_bytep data, png_size_t length) {
  auto* impl = static_cast<Impl*>(png_get_io_ptr(png_ptr));
  const std::string& in = *impl->input;
  if (impl->offset <= in.size() && length <= in.size() - impl->offset) {
    std::memcpy(data, in.data() + impl->offset, length);
    impl->offset += length;
  } else {
    std::memset(data, 0, length);
    impl->offset = in.size();
  }
}

bool PngDecoder::Impl::Read() {
  if (setjmp(png_jmpbuf(png_ptr))) return false;
  png_set_read_fn(png_ptr, this, &ReadFromMemory);
  png_read_info(png_ptr, info_ptr);
  // Refuse oversized images before any pixel memory is taken.
  if (png_get_image_width(png_ptr, info_ptr) > kMaxPngDimension ||
      png_get_image_height(png_ptr, info_ptr) > kMaxPngDimension) {
    too_large = true;
    return true;
  }
  png_set_strip_16(png_ptr);
  png_set_packing(png_ptr);
  png_set_expand(png_ptr);
  png_set_interlace_handling(png_ptr);
  png_read_update_info(png_ptr, info_ptr);
  const size_t row_bytes = png_get_rowbytes(png_ptr, info_ptr);
  const size_t height = png_get_image_height(png_ptr, info_ptr);
  row_data.resize(row_bytes * height);
  rows.resize(height);
  for (size_t y = 0; y < height; ++y) rows[y] = row_data.data() + y * row_bytes;
  png_read_image(png_ptr, rows.data());
  png_read_end(png_ptr, end_info);
  return true;
}

PngDecoder::PngDecoder(const std::string& png_bytes) : pimpl_(new Impl) {
  pimpl_->png_ptr = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  PICTORN_CHECK(pimpl_->png_ptr != NULL);
  pimpl_->info_ptr = png_create_info_struct(pimpl_->png_ptr);
  PICTORN_CHECK(pimpl_->info_ptr != NULL);
  pimpl_->end_info = png_create_info_struct(pimpl_->png_ptr);

  pimpl_->input = &png_bytes;
  pimpl_->offset = 0;
  const bool read = pimpl_->Read();
  pimpl_->input = nullptr;
  if (!read) {
    PICTORN_LOG_INFO << "png error";
    failed_ = true;
    return;
  }
  if (pimpl_->too_large) {
    failed_ = true;
    return;
  }

  const unsigned w = width(), h = height();
  pimpl_->pixels.assign(static_cast<size_t>(w) * h, 0u);
  const unsigned n = channels();
  if (n < 1 || n > 4) {
    PICTORN_LOG_INFO << "png error";
    failed_ = true;
    return;
  }
  for (unsigned y = 0; y < h; ++y) {
    const uint8_t* row = pimpl_->rows[y];
    uint32_t* out = pimpl_->pixels.data() + static_cast<size_t>(y) * w;
    for (unsigned x = 0; x < w; ++x, row += n) {
      uint32_t r, g, b, a;
      switch (n) {
        case 1: r = g = b = row[0]; a = 255; break;
        case 2: r = g = b = row[0]; a = row[1]; break;
        case 3: r = row[0]; g = row[1]; b = row[2]; a = 255; break;
        default: r = row[0]; g = row[1]; b = row[2]; a = row[3]; break;
      }
      out[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
}

PngDecoder::~PngDecoder() {
  png_destroy_read_struct(&pimpl_->png_ptr, &pimpl_->info_ptr, &pimpl_->end_info);
  delete pimpl_;
}

unsigned PngDecoder::width() const { return png_get_image_width(pimpl_->png_ptr, pimpl_->info_ptr); }

unsigned PngDecoder::height() const { return png_get_image_height(pimpl_->png_ptr, pimpl_->info_ptr); }

unsigned PngDecoder::channels() const { return png_get_channels(pimpl_->png_ptr, pimpl_->info_ptr); }

uint8_t PngDecoder::sample(unsigned x, unsigned y, unsigned c) const {
  return pimpl_->rows[y][static_cast<size_t>(x) * channels() + c];
}

uint32_t PngDecoder::pixel(unsigned x, unsigned y) const {
  return pimpl_->pixels[x + static_cast<size_t>(y) * width()];
}

bool DecodePng(const std::string& png_bytes, unsigned* width, unsigned* height,
               std::vector<uint8_t>* rgba) {
  PngDecoder decoder(png_bytes);
  *width = decoder.width();
  *height = decoder.height();
  if (*width > kMaxPngDimension || *height > kMaxPngDimension) {
    PICTORN_LOG_ERROR << "DecodePng: PNG dimension larger than 8129.";
    *width = *height = 0;
    rgba->clear();
    return false;
  }
  if (decoder.failed()) {
    *width = *height = 0;
    rgba->clear();
    return false;
  }
  rgba->resize(static_cast<size_t>(*width) * *height * 4);
  uint8_t* out = rgba->data();
  for (unsigned y = 0; y < *height; ++y) {
    for (unsigned x = 0; x < *width; ++x, out += 4) {
      const uint32_t p = decoder.pixel(x, y);
      out[0] = static_cast<uint8_t>(p >> 16);
      out[1] = static_cast<uint8_t>(p >> 8);
      out[2] = static_cast<uint8_t>(p);
      out[3] = static_cast<uint8_t>(p >> 24);
    }
  }
  return true;
}

}  // namespace orvane_editing_mobile
