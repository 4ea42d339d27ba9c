// PNG reader and writer over libpng.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "Platform/ImageFiles/ImageFiles.h"
#include "Platform/ImageFiles/ImageFilesCommon.h"
#include "Platform/Logger.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/Streams/MemStream.h"

using namespace imagefiles;

namespace {

// Decodes a PNG from a file or a memory block into a tq7POffscreen and encodes an image back into
// a caller's buffer. Both directions run libpng over a stream through small callbacks, and a
// libpng error long-jumps to the setjmp point in ReadPng or WritePng. Those bodies only record a
// failure code in a state struct. Their callers own that struct, release what it holds and raise
// the error, so cleanup sits in one place for success and failure. Pixels pass through a tightly
// packed intermediate buffer both ways, which keeps the image's row padding out of libpng's sight.
void OnPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnPngWarning(png_structp, png_const_charp) {}

// libpng calls this for its input; the stream is the pointer given to png_set_read_fn. A short
// read has to end in png_error, which does not return, because libpng would otherwise parse bytes
// that were never filled in. The length test comes first so that the cast to uint32 cannot cut the
// value down.
void ReadThrough(png_structp png, png_bytep out, png_size_t n) {
  tq7PStream* s = static_cast<tq7PStream*>(png_get_io_ptr(png));
  if (n > 0xFFFFFFFFu || s->Read(out, uint32(n)) != uint32(n)) png_error(png, "short read");
}
void WriteThrough(png_structp png, png_bytep data, png_size_t n) {
  tq7PStream* s = static_cast<tq7PStream*>(png_get_io_ptr(png));
  if (n > 0xFFFFFFFFu || s->Write(data, uint32(n)) != uint32(n)) png_error(png, "short write");
}
// With a null flush callback libpng would fall back on its default, which treats the io pointer as
// a FILE*; here it is a tq7PBinMem.
void FlushNothing(png_structp) {}

// Everything a read holds, owned outside the function that calls setjmp.
struct ReadState {
  png_structp png = nullptr;
  png_infop info = nullptr;
  png_bytep* rows = nullptr;
  uint8* pixels = nullptr;
  // Set once MakeTarget has succeeded, so that a failed read destroys only an image it made
  // itself.
  bool targetMade = false;
  int32 failType = 0;
  // Code reported when libpng itself gives up: 5 for a file source, 9 for memory.
  int32 libraryErrorType = 9;
};

const char* ColorTypeName(int type) {
  switch (type) {
    case PNG_COLOR_TYPE_GRAY: return "PNG image color type: PNG_COLOR_TYPE_GRAY";
    case PNG_COLOR_TYPE_PALETTE: return "PNG image color type: PNG_COLOR_TYPE_PALETTE";
    case PNG_COLOR_TYPE_RGB: return "PNG image color type: PNG_COLOR_TYPE_RGB";
    case PNG_COLOR_TYPE_GRAY_ALPHA: return "PNG image color type: PNG_COLOR_TYPE_GRAY_ALPHA";
    case PNG_COLOR_TYPE_RGB_ALPHA: return "PNG image color type: PNG_COLOR_TYPE_RGB_ALPHA";
    default: return nullptr;
  }
}

// The body of a read from a stream positioned after the signature.
bool ReadPng(ReadState& st, tq7PStream& stream, bool logging, tq7POffscreen& image, int32 kind,
             int32 depth, int32 colorType, int32 alignment) {
  st.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  if (st.png) st.info = png_create_info_struct(st.png);
  if (!st.png || !st.info) {
    st.failType = 1;
    return false;
  }
  // Arriving here a second time means OnPngError jumped back. st lives in the caller's frame, so
  // the pointers stored in it after this point can still be read; plain locals changed since
  // setjmp could not be relied on.
  if (setjmp(png_jmpbuf(st.png))) {
    st.failType = st.libraryErrorType;
    return false;
  }
  png_set_read_fn(st.png, &stream, ReadThrough);
  // LoadPngStream has already consumed the 8 signature bytes; without this call libpng would look
  // for them in the bytes that follow and reject the data.
  png_set_sig_bytes(st.png, 8);
  png_read_info(st.png, st.info);
  const png_uint_32 width = png_get_image_width(st.png, st.info);
  const png_uint_32 height = png_get_image_height(st.png, st.info);
  const int bitDepth = png_get_bit_depth(st.png, st.info);
  const int pngType = png_get_color_type(st.png, st.info);
  // Has to be requested before png_read_update_info. With tRNS present, palette and RGB images
  // come out with four channels and grey ones with two.
  if (png_get_valid(st.png, st.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(st.png);
  if (bitDepth < 8 || bitDepth % 8) {
    st.failType = 9;
    return false;
  }
  if (bitDepth == 16) png_set_strip_16(st.png);
  png_set_packing(st.png);
  // From here on, channel count and row size describe the rows png_read_image will deliver, not
  // those in the file: ten 16-bit RGB pixels take 30 bytes, not 60.
  png_read_update_info(st.png, st.info);
  const int channels = png_get_channels(st.png, st.info);
  const png_size_t rowBytes = png_get_rowbytes(st.png, st.info);
  png_colorp plte = nullptr;
  int plteCount = 0;
  if (!png_get_PLTE(st.png, st.info, &plte, &plteCount)) plteCount = 0;
  // A palette image that had tRNS now reports four channels, so it is handled as RGBA and not as
  // indices.
  const bool indexed = channels == 1 && pngType == PNG_COLOR_TYPE_PALETTE;
  if (logging) {
    TQ7_LOG(TQ7_LOG_DEBUG, "PNG image size: W:%ld px x H:%ld px", long(width), long(height));
    const char* name = ColorTypeName(pngType);
    TQ7_LOG(TQ7_LOG_DEBUG, "%s", name ? name : "Unknown PNG color type!\n");
    if (pngType == PNG_COLOR_TYPE_PALETTE && !plteCount) {
      TQ7_LOG(TQ7_LOG_DEBUG, "PNG color type is indexed, but no palette found!");
    }
    TQ7_LOG(TQ7_LOG_DEBUG, "PNG image bit depth : %d", bitDepth);
    if (plteCount) TQ7_LOG(TQ7_LOG_DEBUG, "PNG image palette: %d colors", plteCount);
    else TQ7_LOG(TQ7_LOG_DEBUG, "PNG image palette: NO");
    TQ7_LOG(TQ7_LOG_DEBUG, "PNG image row bytes : %ld", long(rowBytes));
  }
  // Grey widens to three bytes, grey and alpha to four.
  const int32 pixelSize = channels == 1 && !indexed ? 3 : channels == 2 ? 4 : channels;
  if (width > 0x7FFFFFFF || height > 0x7FFFFFFF || (indexed && !plteCount)) {
    st.failType = 9;
    return false;
  }
  // The limits above keep the product within 64 bits: fewer than 2^31 pixels of at most 4 bytes
  // times fewer than 2^31 rows stays below 2^64. A row slot must also hold at least rowBytes, or
  // libpng would write into the next row.
  const uint64 rowAlloc = uint64(width) * uint32(pixelSize);
  if (rowAlloc < rowBytes || rowAlloc * height > tq7POffscreen::kMaxPixelBytes) {
    st.failType = 9;
    return false;
  }
  const int32 targetDepth = depth ? depth : pixelSize * 8;
  int32 type = colorType;
  // Runs after the size checks, so a picture rejected by them never touches the caller's image.
  // type is read again below to choose the channel order.
  if (!MakeTarget(image, kind, int32(width), int32(height), targetDepth, type, alignment)) {
    st.failType = 1;
    return false;
  }
  st.targetMade = true;
  // Indices beyond the palette read as black.
  uint32 table[256];
  std::memset(table, 0, sizeof table);
  for (int i = 0; i < plteCount && i < 256; ++i) {
    // Red goes into the low byte: 0x10, 0x20, 0x30 becomes 0x302010.
    table[i] = uint32(plte[i].red) | plte[i].green << 8 | uint32(plte[i].blue) << 16;
  }
  const bool swap = type == tq7POffscreen::clrTypeBGR;
  // An 8-bit target keeps the indices and so needs the palette itself; for other depths the table
  // goes to ConvertRowsInto instead, to turn indices into colours.
  if (indexed && targetDepth == 8) FillColorTable(image, table, 256, swap);
  st.rows = static_cast<png_bytep*>(TQ7Alloc(uint32(sizeof(png_bytep) * height)));
  st.pixels = static_cast<uint8*>(TQ7Alloc(uint32(rowAlloc * height)));
  if (!st.rows || !st.pixels) {
    st.failType = 1;
    return false;
  }
  for (png_uint_32 y = 0; y < height; ++y) st.rows[y] = st.pixels + rowAlloc * y;
  // Needs the complete set of row pointers, because an interlaced image is filled in several
  // passes over the whole picture.
  png_read_image(st.png, st.rows);
  png_read_end(st.png, nullptr);
  if (channels <= 2 && !indexed) {
    for (png_uint_32 y = 0; y < height; ++y) {
      uint8* r = st.rows[y];
      // Widening is done in place, so it runs from right to left. In a grey row of 3 pixels, pixel
      // 2 writes bytes 6 to 8 while bytes 0 and 1 are still unread; going left to right, pixel 0
      // would overwrite both.
      for (int64 x = int64(width) - 1; x >= 0; --x) {
        if (channels == 1) {
          uint8 g = r[x];
          r[x * 3] = r[x * 3 + 1] = r[x * 3 + 2] = g;
        } else {
          uint8 g = r[x * 2], a = r[x * 2 + 1];
          r[x * 4] = r[x * 4 + 1] = r[x * 4 + 2] = g;
          r[x * 4 + 3] = a;
        }
      }
    }
  }
  if (!ConvertRowsInto(image, 0, false, int32(height), st.pixels, pixelSize * 8, 0,
                       indexed ? table : nullptr, swap)) {
    st.failType = 9;
    return false;
  }
  return true;
}

// Checks the signature before any libpng object exists. After that, a failed read passes through
// the same release code as a good one, and the error is raised only once everything is freed.
bool LoadPngStream(tq7PStream& stream, bool fromFile, tq7POffscreen& image, int32 kind, int32 depth,
                   int32 colorType, int32 alignment) {
  uint8 sig[8];
  if (stream.Read(sig, 8) != 8) {
    Raise(5);
    return false;
  }
  if (png_sig_cmp(sig, 0, 8)) {
    Raise(9);
    return false;
  }
  ReadState st;
  st.libraryErrorType = fromFile ? 5 : 9;
  bool ok = ReadPng(st, stream, fromFile, image, kind, depth, colorType, alignment);
  // The palette ReadPng obtained through plte belongs to libpng and goes away here, so nothing may
  // keep that pointer.
  png_destroy_read_struct(st.png ? &st.png : nullptr, st.info ? &st.info : nullptr, nullptr);
  if (st.rows) TQ7Free(st.rows);
  if (st.pixels) TQ7Free(st.pixels);
  if (!ok) {
    if (st.targetMade) image.Destroy();
    Raise(st.failType ? st.failType : 9);
  }
  return ok;
}
}  // namespace

bool tq7LoadPNG(const wchar* path, tq7POffscreen& image, int32 kind, int32 depth, int32 colorType,
                int32 alignment) {
  tq7PBinFile file(path, 2);
  if (!file.IsOpen()) {
    Raise(5);
    return false;
  }
  // The true turns on the debug log and selects code 5 for libpng errors, so a file that ends too
  // early counts as a read failure.
  bool ok = LoadPngStream(file, true, image, kind, depth, colorType, alignment);
  file.Close();
  return ok;
}

bool tq7LoadPNGFromMemory(const uint8* data, uint32 size, tq7POffscreen& image, int32 kind,
                          int32 depth, int32 colorType, int32 alignment) {
  if (!data) {
    Raise(9);
    return false;
  }
  tq7PBinMem mem(const_cast<uint8*>(data), size);
  return LoadPngStream(mem, false, image, kind, depth, colorType, alignment);
}

namespace {
struct WriteState {
  png_structp png = nullptr;
  png_infop info = nullptr;
  png_colorp palette = nullptr;
  uint8* pixels = nullptr;
  png_bytep* rows = nullptr;
  int32 failType = 0;
};

bool WritePng(WriteState& st, tq7PBinMem& mem, const tq7POffscreen& image) {
  st.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  if (st.png) st.info = png_create_info_struct(st.png);
  if (!st.png || !st.info) {
    st.failType = 1;
    return false;
  }
  const int32 w = image.GetWidth(), h = image.GetHeight(), d = image.GetColorDepth();
  // Depths other than 8 and 32 are written as 24-bit RGB.
  const int32 pixelSize = d == 32 ? 4 : d == 8 ? 1 : 3;
  const int pngType = d == 32 ? PNG_COLOR_TYPE_RGB_ALPHA : d == 8 ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB;
  const uint64 rowBytes = uint64(w) * uint32(pixelSize);
  if (w <= 0 || h <= 0 || rowBytes * uint32(h) > tq7POffscreen::kMaxPixelBytes) {
    st.failType = 9;
    return false;
  }
  const bool swap = image.GetColorType() == tq7POffscreen::clrTypeBGR;
  if (d == 8) {
    const int32 n = image.GetColorTableSize();
    // Asks for at least one entry, so an empty colour table does not lead to a request for zero
    // bytes.
    st.palette = static_cast<png_colorp>(TQ7Alloc(uint32(sizeof(png_color) * (n > 0 ? n : 1))));
    if (!st.palette) {
      st.failType = 1;
      return false;
    }
    const uint32* t = image.GetColorTable();
    for (int32 i = 0; i < n; ++i) {
      uint32 v = t ? (swap ? SwapRB(t[i]) : t[i]) : 0;
      st.palette[i].red = uint8(v);
      st.palette[i].green = uint8(v >> 8);
      st.palette[i].blue = uint8(v >> 16);
    }
  }
  st.pixels = static_cast<uint8*>(TQ7Alloc(uint32(rowBytes * uint32(h))));
  st.rows = static_cast<png_bytep*>(TQ7Alloc(uint32(sizeof(png_bytep) * uint32(h))));
  if (!st.pixels || !st.rows) {
    st.failType = 1;
    return false;
  }
  {
    tq7POffscreen& src = const_cast<tq7POffscreen&>(image);
    src.Lock();
    TPixelConversion c;
    c.pSrc = src.GetBits();
    c.srcDepth = d;
    c.srcBytesPerPixel = d / 8;
    c.srcRowSkip = src.GetLinePadding();
    c.pSrcColorTable = src.GetColorTable();
    c.pDst = st.pixels;
    c.dstDepth = pixelSize * 8;
    c.dstBytesPerPixel = pixelSize;
    c.dstRowSkip = 0;
    c.nRows = h;
    c.nColumns = w;
    c.flipStep = 0;
    // 8-bit pixels are indices with no channels to swap; their palette was already put in red,
    // green, blue order above.
    c.swap = swap && d != 8;
    bool ok = ConvertPixels(c);
    // Released before the result is tested, so the failure return cannot leave the image locked.
    src.Unlock();
    if (!ok) {
      st.failType = 9;
      return false;
    }
  }
  for (int32 y = 0; y < h; ++y) st.rows[y] = st.pixels + rowBytes * uint32(y);
  // Set only once the buffers and locals have their final values, so a jump back finds them
  // unchanged.
  if (setjmp(png_jmpbuf(st.png))) {
    st.failType = 9;
    return false;
  }
  png_set_write_fn(st.png, &mem, WriteThrough, FlushNothing);
  png_set_IHDR(st.png, st.info, uint32(w), uint32(h), 8, pngType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Has to come before png_write_info, which emits the palette ahead of the pixel data.
  if (d == 8) png_set_PLTE(st.png, st.info, st.palette, image.GetColorTableSize());
  png_write_info(st.png, st.info);
  png_write_image(st.png, st.rows);
  png_write_end(st.png, nullptr);
  return true;
}
}  // namespace

// On entry size is the capacity of buffer; on success it becomes the encoded length, and on
// failure it keeps its value.
bool tq7SavePNGToMemory(uint8* buffer, uint32& size, const tq7POffscreen& image) {
  if (!buffer || !image.HasBits()) {
    // An image without bits gives 11 even if buffer is null as well; 9 means that only the buffer
    // is missing.
    Raise(image.HasBits() ? 9 : 11);
    return false;
  }
  tq7PBinMem mem(buffer, size);
  WriteState st;
  bool ok = WritePng(st, mem, image);
  png_destroy_write_struct(st.png ? &st.png : nullptr, st.info ? &st.info : nullptr);
  if (st.palette) TQ7Free(st.palette);
  if (st.pixels) TQ7Free(st.pixels);
  if (st.rows) TQ7Free(st.rows);
  if (ok) {
    size = uint32(mem.GetPosition());
  } else {
    Raise(st.failType ? st.failType : 9);
  }
  return ok;
}
