#include "editing/mobile/png_decoder.h"

#include <png.h>

#include <cstddef>
#include <cstring>

#include "editing/mobile/log_message.h"

namespace orvane_editing_mobile {

namespace {

// The bytes libpng reads from. Past the end it hands out zeros, so that a
// truncated file fails in libpng's own chunk and CRC checks.
struct MemoryInput {
  const std::string* input = nullptr;
  size_t offset = 0;
};

void ReadFromMemory(png_structp png_ptr, png_bytep data, png_size_t length) {
  auto* m = static_cast<MemoryInput*>(png_get_io_ptr(png_ptr));
  const std::string& in = *m->input;
  if (m->offset <= in.size() && length <= in.size() - m->offset) {
    std::memcpy(data, in.data() + m->offset, length);
    m->offset += length;
  } else {
    std::memset(data, 0, length);
    m->offset = in.size();
  }
}

}  // namespace

struct PngDecoder::Impl : MemoryInput {
  png_structp png_ptr = nullptr;
  png_infop info_ptr = nullptr;
  png_infop end_info = nullptr;
  std::vector<png_bytep> rows;
  std::vector<uint8_t> row_data;
  std::vector<uint32_t> pixels;
  bool too_large = false;

  // Reads and transforms the whole image into `rows`. False when libpng
  // reported an error. Holds no object with a destructor in its own frame,
  // since libpng leaves it through longjmp.
  bool Read();
};

bool PngDecoder::Impl::Read() {
  if (setjmp(png_jmpbuf(png_ptr))) return false;
  png_set_read_fn(png_ptr, static_cast<MemoryInput*>(this), &ReadFromMemory);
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

namespace {

// Straight to R, G, B, A bytes: libpng's own transforms do what PngDecoder
// does by hand (16 bits stripped, small samples unpacked, palettes and
// transparency expanded, grey copied to red, green and blue, an opaque alpha
// added), and the rows are read into the caller's buffer. No object with a
// destructor lives in this frame, since libpng leaves it through longjmp.
struct DirectRead : MemoryInput {
  png_structp png_ptr = nullptr;
  png_infop info_ptr = nullptr;
  unsigned width = 0, height = 0;
  bool too_large = false;
};

bool ReadHeader(DirectRead* r) {
  if (setjmp(png_jmpbuf(r->png_ptr))) return false;
  png_set_read_fn(r->png_ptr, static_cast<MemoryInput*>(r), &ReadFromMemory);
  png_read_info(r->png_ptr, r->info_ptr);
  r->width = png_get_image_width(r->png_ptr, r->info_ptr);
  r->height = png_get_image_height(r->png_ptr, r->info_ptr);
  if (r->width > kMaxPngDimension || r->height > kMaxPngDimension) {
    r->too_large = true;
    return true;
  }
  png_set_strip_16(r->png_ptr);
  png_set_packing(r->png_ptr);
  png_set_expand(r->png_ptr);
  png_set_gray_to_rgb(r->png_ptr);
  png_set_filler(r->png_ptr, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(r->png_ptr);
  png_read_update_info(r->png_ptr, r->info_ptr);
  return png_get_rowbytes(r->png_ptr, r->info_ptr) == size_t(r->width) * 4;
}

bool ReadRows(DirectRead* r, png_bytepp rows) {
  if (setjmp(png_jmpbuf(r->png_ptr))) return false;
  png_read_image(r->png_ptr, rows);
  png_read_end(r->png_ptr, nullptr);
  return true;
}

}  // namespace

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
  DirectRead r;
  r.png_ptr = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  PICTORN_CHECK(r.png_ptr != NULL);
  r.info_ptr = png_create_info_struct(r.png_ptr);
  PICTORN_CHECK(r.info_ptr != NULL);
  r.input = &png_bytes;
  bool ok = ReadHeader(&r);
  if (!ok) {
    // A header that was read may still announce a refused size.
    PICTORN_LOG_INFO << "png error";
    r.too_large = png_get_image_width(r.png_ptr, r.info_ptr) > kMaxPngDimension ||
                  png_get_image_height(r.png_ptr, r.info_ptr) > kMaxPngDimension;
  }
  if (r.too_large) {
    PICTORN_LOG_ERROR << "DecodePng: PNG dimension larger than 8129.";
    ok = false;
  } else if (ok) {
    rgba->resize(static_cast<size_t>(r.width) * r.height * 4);
    std::vector<png_bytep> rows(r.height);
    for (unsigned y = 0; y < r.height; ++y) rows[y] = rgba->data() + static_cast<size_t>(y) * r.width * 4;
    ok = ReadRows(&r, rows.data());
    if (!ok) PICTORN_LOG_INFO << "png error";
  }
  png_destroy_read_struct(&r.png_ptr, &r.info_ptr, nullptr);
  if (!ok) {
    *width = *height = 0;
    rgba->clear();
    return false;
  }
  *width = r.width;
  *height = r.height;
  return true;
}

}  // namespace orvane_editing_mobile
