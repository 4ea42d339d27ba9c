/*
 * Decodes PNG, JPEG, BMP and TGA bytes into one kind of target. Each loader checks its header and
 * sides, gets the bitmap from CreateTarget and writes rows from the top, stepping by GetLineSize
 * because rows are padded to four bytes. The PNG and JPEG loaders leave errors to their library,
 * which jumps back to the loader's setjmp; BMP and TGA test lengths by hand. A failure after the
 * bitmap has been created ends in Destroy, so no half-filled image is handed back.
 */
#include "Platform/Imaging/ImageReaders.h"

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace {
// Sides read from files are checked before anything is allocated.
const int32 kMaxSide = 16384;

bool SideOk(int64 w, int64 h) { return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide; }

// Writes one RGBA pixel into the bitmap at its depth (24 or 32).
inline void Put(uint8* row, int32 x, int32 depth, const uint8* rgba) {
  // Any depth other than 32 writes three bytes and drops the alpha, so 8-bit targets must be
  // filled without this helper.
  if (depth == 32) std::memcpy(row + 4 * x, rgba, 4);
  else std::memcpy(row + 3 * x, rgba, 3);
}

bool CreateTarget(tq7POffscreen& bitmap, int32 w, int32 h, int32& depth) {
  if (depth == 0) depth = 24;
  if (depth != 8 && depth != 24 && depth != 32) return false;
  return bitmap.Create(w, h, depth, tq7POffscreen::clrTypeRGB, 4);
}

struct PngSource {
  const uint8* data;
  uint32 size, pos;
};
// Feeds libpng from memory. Comparing n with what is left avoids a sum that could wrap: with size
// 100 and pos 90, a request for 12 bytes fails. png_error does not return, so the copy is reached
// only with enough data.
void PngRead(png_structp png, png_bytep out, png_size_t n) {
  PngSource* s = static_cast<PngSource*>(png_get_io_ptr(png));
  if (n > s->size - s->pos) png_error(png, "short");
  std::memcpy(out, s->data + s->pos, n);
  s->pos += uint32(n);
}

// mgr must stay the first member, because JpegFail casts libjpeg's pointer to it back to the whole
// struct.
struct JpegError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
};
// Replaces libjpeg's default handler, which would end the process.
void JpegFail(j_common_ptr c) { longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); }
}  // namespace

int32 tq7LoadPNGFromMemory(tq7POffscreen& bitmap, const uint8* data, uint32 size, int32 bpp) {
  if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) return 0;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return 0;
  }
  PngSource src{data, size, 0};
  // Declared ahead of setjmp, so a jump back from libpng still leaves it to be destroyed at
  // return.
  std::vector<uint8> row;
  int32 ok = 0;
  if (!setjmp(png_jmpbuf(png))) {
    png_set_read_fn(png, &src, PngRead);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    const int type = png_get_color_type(png, info);
    int32 depth = bpp;
    const bool keepIndices = depth == 8;
    if (keepIndices && type != PNG_COLOR_TYPE_PALETTE) png_error(png, "not paletted");
    if (SideOk(w, h) && CreateTarget(bitmap, int32(w), int32(h), depth)) {
      png_set_strip_16(png);
      // Indices of 1, 2 or 4 bits become one byte each, which the copy of w bytes per row relies
      // on.
      png_set_packing(png);
      if (!keepIndices) {
        if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
        if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
        if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
        // Rows that still lack alpha get 0xFF, so each pixel is four bytes for Put whatever the
        // file's colour type.
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);  // RGBA rows
      }
      // Must follow the transformations above, since png_get_rowbytes then reports the converted
      // row length.
      png_read_update_info(png, info);
      row.resize(png_get_rowbytes(png, info));
      if (keepIndices) {
        png_colorp palette = nullptr;
        int n = 0;
        png_get_PLTE(png, info, &palette, &n);
        uint32* table = bitmap.GetInfo().pColorTable;
        // Stops at the shorter of the file's palette and the table. Red 255, green 128, blue 0 is
        // stored as 0xFF0080FF.
        for (int i = 0; table && i < n && i < bitmap.GetColorTableSize(); ++i)
          table[i] = palette[i].red | palette[i].green << 8 | palette[i].blue << 16 | 0xFF000000u;
      }
      for (png_uint_32 y = 0; y < h; ++y) {
        png_read_row(png, row.data(), nullptr);
        uint8* dst = bitmap.GetBits() + size_t(y) * bitmap.GetLineSize();
        if (keepIndices) std::memcpy(dst, row.data(), w);
        else for (png_uint_32 x = 0; x < w; ++x) Put(dst, int32(x), depth, &row[4 * x]);
      }
      ok = 1;
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) bitmap.Destroy();
  return ok;
}

int32 LoadJPGFromMemory(tq7POffscreen& bitmap, const uint8* data, uint32 size, int32 bpp) {
  if (!data || size < 4) return 0;
  jpeg_decompress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegFail;
  std::vector<uint8> row;
  int32 ok = 0;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    bitmap.Destroy();
    return 0;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, size);
  if (jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK) {
    // Set after the header is read, which picks a default, and before decompression starts, which
    // fixes the row format.
    cinfo.out_color_space = JCS_RGB;
    int32 depth = bpp;
    if (depth != 8 && SideOk(cinfo.image_width, cinfo.image_height) &&
        CreateTarget(bitmap, int32(cinfo.image_width), int32(cinfo.image_height), depth)) {
      jpeg_start_decompress(&cinfo);
      row.resize(size_t(cinfo.output_width) * 3);
      while (cinfo.output_scanline < cinfo.output_height) {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline.
        uint8* dst = bitmap.GetBits() + size_t(cinfo.output_scanline) * bitmap.GetLineSize();
        JSAMPROW r = row.data();
        jpeg_read_scanlines(&cinfo, &r, 1);
        for (uint32 x = 0; x < cinfo.output_width; ++x) {
          const uint8 px[4] = {row[3 * x], row[3 * x + 1], row[3 * x + 2], 0xFF};
          Put(dst, int32(x), depth, px);
        }
      }
      jpeg_finish_decompress(&cinfo);
      ok = 1;
    }
  }
  jpeg_destroy_decompress(&cinfo);
  if (!ok) bitmap.Destroy();
  return ok;
}

namespace {
uint32 LE16(const uint8* p) { return uint32(p[0]) | uint32(p[1]) << 8; }
uint32 LE32(const uint8* p) { return LE16(p) | LE16(p + 2) << 16; }

// Bit position and width of a channel mask.
void MaskShift(uint32 mask, int32& shift, int32& bits) {
  // 0x07E0 gives shift 5 and 6 bits. A zero mask leaves early, as the first loop would never end.
  shift = bits = 0;
  if (!mask) return;
  while (!(mask & 1u)) { mask >>= 1; ++shift; }
  while (mask & 1u) { mask >>= 1; ++bits; }
}
// Scales a channel to 8 bits: wide ones keep their top eight, narrow ones are rounded, so 16 out
// of 31 gives (4080 + 15) / 31 = 132.
uint8 Channel(uint32 v, uint32 mask) {
  int32 s, b;
  MaskShift(mask, s, b);
  if (!b) return 0;
  uint32 c = (v & mask) >> s;
  return uint8(b >= 8 ? c >> (b - 8) : (c * 255 + ((1u << b) - 1) / 2) / ((1u << b) - 1));
}
}  // namespace

int32 LoadBMPFromMemory(tq7POffscreen& bitmap, const uint8* data, uint32 size, int32 bpp) {
  if (!data || size < 54 || data[0] != 'B' || data[1] != 'M') return 0;
  const uint32 offset = LE32(data + 10), headerSize = LE32(data + 14);
  const int32 w = int32(LE32(data + 18)), hs = int32(LE32(data + 22));
  const uint32 bits = LE16(data + 28), compression = LE32(data + 30);
  if (compression != 0 && compression != 3) return 0;
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return 0;
  // A negative height marks rows stored from the top. The negation is done in 64 bits because the
  // smallest int32 has no positive counterpart.
  const int64 h = hs < 0 ? -int64(hs) : int64(hs);
  if (!SideOk(w, h) || headerSize < 40 || offset > size) return 0;
  // Rows are padded to four bytes: five 24-bit pixels take 15 bytes and a stride of 16.
  const uint64 stride = (uint64(w) * bits / 8 + 3) & ~uint64(3);
  if (uint64(offset) + stride * uint64(h) > size) return 0;
  // Default channel layouts; the alpha mask stays 0 unless the file supplies one, which leaves
  // pixels opaque.
  uint32 masks[4] = {0, 0, 0, 0};
  if (bits == 16) { masks[0] = 0x7C00; masks[1] = 0x03E0; masks[2] = 0x001F; }
  if (bits == 32) { masks[0] = 0xFF0000; masks[1] = 0xFF00; masks[2] = 0xFF; }
  if (compression == 3 && 14 + 40 + 12 <= size) {
    for (int k = 0; k < 3; ++k) masks[k] = LE32(data + 54 + 4 * k);
    if (headerSize >= 56) masks[3] = LE32(data + 54 + 12);
  }
  // A request of 0 keeps the file's own depth here, with 16 widened to 24.
  int32 depth = bpp ? bpp : int32(bits);
  if (depth == 16) depth = 24;
  if (depth == 8 && bits != 8) return 0;
  if (!CreateTarget(bitmap, w, int32(h), depth)) return 0;
  const uint8* palette = data + 14 + headerSize;
  // The count comes from the gap between header and pixels: offset 1078 after a 40-byte header
  // gives 1024 / 4 = 256 entries.
  const uint32 paletteEntries = uint32(std::min<uint64>(256, (offset - std::min(offset, 14 + headerSize)) / 4));
  if (depth == 8) {
    uint32* table = bitmap.GetInfo().pColorTable;
    for (uint32 i = 0; table && i < paletteEntries; ++i)
      table[i] = palette[4 * i + 2] | palette[4 * i + 1] << 8 | palette[4 * i] << 16 | 0xFF000000u;
  }
  for (int64 y = 0; y < h; ++y) {
    const uint8* src = data + offset + stride * uint64(hs < 0 ? y : h - 1 - y);
    uint8* dst = bitmap.GetBits() + size_t(y) * bitmap.GetLineSize();
    if (depth == 8) {
      std::memcpy(dst, src, size_t(w));
      continue;
    }
    for (int32 x = 0; x < w; ++x) {
      uint8 px[4] = {0, 0, 0, 0xFF};
      if (bits == 8) {
        const uint32 i = src[x];
        // An index beyond the palette stays opaque black.
        if (i < paletteEntries) { px[0] = palette[4 * i + 2]; px[1] = palette[4 * i + 1]; px[2] = palette[4 * i]; }
      } else if (bits == 24) {
        px[0] = src[3 * x + 2]; px[1] = src[3 * x + 1]; px[2] = src[3 * x];
      } else {
        const uint32 v = bits == 16 ? LE16(src + 2 * x) : LE32(src + 4 * x);
        px[0] = Channel(v, masks[0]); px[1] = Channel(v, masks[1]); px[2] = Channel(v, masks[2]);
        if (masks[3]) px[3] = Channel(v, masks[3]);
      }
      Put(dst, x, depth, px);
    }
  }
  return 1;
}

int32 LoadTGAFromMemory(tq7POffscreen& bitmap, const uint8* data, uint32 size, int32 bpp) {
  if (!data || size < 18) return 0;
  const uint32 idLength = data[0], mapType = data[1], type = data[2];
  const int32 w = int32(LE16(data + 12)), h = int32(LE16(data + 14));
  const uint32 bits = data[16], descriptor = data[17];
  if (mapType != 0 || (type != 2 && type != 10) || (bits != 24 && bits != 32) || !SideOk(w, h)) return 0;
  int32 depth = bpp;
  if (depth == 8 || !CreateTarget(bitmap, w, h, depth)) return 0;
  const uint32 bytes = bits / 8;
  const bool topDown = (descriptor & 0x20) != 0;
  uint32 pos = 18 + idLength;
  uint8 px[4] = {0, 0, 0, 0xFF};
  // Reads one pixel and turns blue-first order into red-first. When too few bytes are left it
  // returns false without moving pos.
  auto fetch = [&](uint8* out) {
    if (pos + bytes > size) return false;
    out[0] = data[pos + 2];
    out[1] = data[pos + 1];
    out[2] = data[pos];
    out[3] = bytes == 4 ? data[pos + 3] : 0xFF;
    pos += bytes;
    return true;
  };
  const int64 total = int64(w) * h;
  int64 i = 0;
  // i counts pixels over the whole image, so a packet may run across a row end.
  while (i < total) {
    uint32 run = 1;
    bool repeat = false;
    if (type == 10) {
      if (pos >= size) { bitmap.Destroy(); return 0; }
      const uint8 head = data[pos++];
      // A head of 0x82 repeats one pixel three times; 0x02 is followed by three separate pixels.
      run = (head & 0x7Fu) + 1;
      repeat = (head & 0x80u) != 0;
      if (repeat && !fetch(px)) { bitmap.Destroy(); return 0; }
    }
    for (uint32 k = 0; k < run && i < total; ++k, ++i) {
      if (!repeat && !fetch(px)) { bitmap.Destroy(); return 0; }
      // With w = h = 4 and i = 5, x is 1 and the file row is 1, which is output row 2 when
      // bottom-up.
      const int32 x = int32(i % w), yFile = int32(i / w);
      const int32 y = topDown ? yFile : h - 1 - yFile;
      Put(bitmap.GetBits() + size_t(y) * bitmap.GetLineSize(), x, depth, px);
    }
  }
  return 1;
}
