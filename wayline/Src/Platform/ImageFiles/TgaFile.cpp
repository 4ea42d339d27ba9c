// TGA reader: uncompressed and run-length encoded, true colour and colour
// mapped.
#include <cstring>

#include "Platform/ImageFiles/ImageFiles.h"
#include "Platform/ImageFiles/ImageFilesCommon.h"
#include "Platform/Logger.h"
#include "Platform/Streams/FileStream.h"

using namespace imagefiles;

namespace {
// Decodes a TGA stream row by row into a tq7POffscreen. LoadTGA reads the 18-byte header, turns
// away type and depth pairs it cannot convert, makes the target, loads the colour map if the
// pixels are indices, then seeks to the pixel data and hands each row to ConvertRowsInto. Seek
// offsets count the header from byte 0, so the TGA must begin at the start of the stream. The
// scanline readers work from the current position, so rows have to be read in file order.
inline int32 BytesPerPixel(const TgaHeader& h) { return (h.pixelDepth + 7) / 8; }
// Low byte first: 0x34, 0x12 gives 0x1234.
inline uint16 U16(const uint8* p) { return uint16(p[0] | p[1] << 8); }

// The header is read as bytes and put together by hand, so struct padding and host byte order play
// no part. Values are not judged here; LoadTGA does that.
bool ReadHeader(tq7PStream& f, TgaHeader& h) {
  uint8 a[3], map[5], spec[10];
  if (f.Read(a, 3) != 3 || f.Read(map, 5) != 5 || f.Read(spec, 10) != 10) return false;
  h.idLength = a[0];
  h.colorMapType = a[1];
  h.imageType = a[2];
  h.firstEntry = U16(map);
  h.colorMapLength = U16(map + 2);
  h.colorMapEntrySize = map[4];
  h.xOrigin = U16(spec);
  h.yOrigin = U16(spec + 2);
  h.width = U16(spec + 4);
  h.height = U16(spec + 6);
  h.pixelDepth = spec[8];
  h.descriptor = spec[9];
  return true;
}

bool Fail31() {
  Raise(31);
  return false;
}
}  // namespace

// On success the caller owns table and must release it with TQ7Free; on failure table is null.
bool ReadTgaColorMap(tq7PStream& file, TgaHeader& header, uint32*& table) {
  table = nullptr;
  const int32 size = header.colorMapEntrySize;
  if (size != 15 && size != 16 && size != 24 && size != 32) {
    TQ7_ASSERT_TEXT(false, "false");
    return false;
  }
  if (!file.Seek(18 + header.idLength, 0)) return false;
  // Takes 256 zeroed entries whatever the length of the map, so an 8-bit index has a slot even
  // where the file defines no colour.
  uint32* t = static_cast<uint32*>(TQ7Alloc(256 * 4));
  if (!t) return false;
  std::memset(t, 0, 256 * 4);
  const int32 bytes = (size - 1) / 8 + 1;
  for (uint32 i = 0; i < header.colorMapLength; ++i) {
    uint8 e[4] = {0, 0, 0, 0};
    if (file.Read(e, uint32(bytes)) != uint32(bytes)) {
      TQ7Free(t);
      return false;
    }
    uint32 v;
    if (bytes == 4) {
      v = uint32(e[0]) | e[1] << 8 | e[2] << 16 | uint32(e[3]) << 24;
    } else if (bytes == 3) {
      v = uint32(e[0]) | e[1] << 8 | e[2] << 16;
    } else {
      uint32 w = U16(e);
      // Each 5-bit channel moves to the top of its byte, blue lowest: 0x7C00, full red, gives
      // 0xF80000.
      v = ((w & 31) << 3) | (((w >> 5) & 31) << 3) << 8 | (((w >> 10) & 31) << 3) << 16;
      if (size == 16 && (w & 0x8000)) v |= 1u << 24;
    }
    // Entries beyond the 256 an 8-bit index reaches are never used.
    uint32 slot = uint32(header.firstEntry) + i;
    // With firstEntry 250 and ten entries, slots 250 to 255 are filled and the last four are read
    // but dropped.
    if (slot < 256) t[slot] = v;
  }
  table = t;
  return true;
}

bool ReadUncompressedScanline(tq7PStream& file, TgaHeader& header, uint8* row) {
  uint32 n = uint32(header.width) * uint32(BytesPerPixel(header));
  return file.Read(row, n) != 0;
}

bool ReadCompressedScanline(tq7PStream& file, TgaHeader& header, uint8* row) {
  const int32 b = BytesPerPixel(header);
  const int32 width = header.width;
  int32 n = 0;
  while (n < width) {
    uint8 h;
    if (file.Read(&h, 1) != 1) {
      TQ7_LOG(TQ7_LOG_ERROR, "Could not read RLE header");
      return false;
    }
    // 0x83 announces a run of 4 copies of one stored pixel, 0x03 announces 4 separate pixels.
    const int32 count = (h & 127) + 1;
    // Checked before any pixel is stored: a packet never runs past the row.
    if (n + count > width) {
      TQ7_LOG(TQ7_LOG_ERROR, "Too many pixels read");
      return false;
    }
    if (h >= 128) {
      uint8* first = row + n * b;
      if (file.Read(first, uint32(b)) != uint32(b)) {
        TQ7_LOG(TQ7_LOG_ERROR, "Could not read from file");
        return false;
      }
      for (int32 i = 1; i < count; ++i) std::memcpy(first + i * b, first, size_t(b));
    } else if (file.Read(row + n * b, uint32(count * b)) != uint32(count * b)) {
      TQ7_LOG(TQ7_LOG_ERROR, "Could not open the image data");
      return false;
    }
    n += count;
  }
  return true;
}

bool LoadTGA(const wchar* path, tq7POffscreen& image, int32 kind, int32 depth, int32 colorType,
             int32 alignment) {
  tq7PBinFile file(path, 2);
  if (!file.IsOpen()) {
    TQ7_LOG(TQ7_LOG_ERROR, "Could not open the image file");
    return false;
  }
  return LoadTGA(file, image, kind, depth, colorType, alignment);
}

bool LoadTGA(tq7PStream& file, tq7POffscreen& image, int32 kind, int32 depth, int32 colorType,
             int32 alignment) {
  TgaHeader h;
  if (!ReadHeader(file, h)) {
    TQ7_LOG(TQ7_LOG_ERROR, "Could not read file header");
    return false;
  }
  const bool mapped = h.imageType == 1 || h.imageType == 9;
  const bool rle = h.imageType == 9 || h.imageType == 10;
  if (!mapped && h.imageType != 2 && h.imageType != 10) return Fail31();
  // Pixel depths the converter can take; colour-mapped files index with
  // 8 bits.
  const int32 pd = h.pixelDepth;
  if (pd != 8 && pd != 15 && pd != 16 && pd != 24 && pd != 32) return Fail31();
  // Ties indices to 8 bits in both directions: 16-bit indices and 8-bit true colour are both
  // refused.
  if (mapped != (pd == 8)) return Fail31();
  // An image without pixels is damaged data, not an empty picture.
  if (h.width == 0 || h.height == 0) return Fail31();
  if (!depth) depth = 24;
  int32 type = colorType;
  if (!MakeTarget(image, kind, h.width, h.height, depth, type, alignment)) return false;
  const int32 b = BytesPerPixel(h);
  Block row(uint64(h.width) * uint32(b));
  if (!row.Get()) {
    Raise(1);
    return false;
  }
  uint32* table = nullptr;
  if (mapped && !ReadTgaColorMap(file, h, table)) return Fail31();
  // Frees the colour map on each return below, including a failure halfway through the rows.
  struct TableFree {
    uint32* t;
    ~TableFree() {
      if (t) TQ7Free(t);
    }
  } freeTable{table};
  // True-colour files can carry a map too, so it is stepped over by size: 256 entries of 24 bits
  // take 768 bytes. With entry size 0 the formula gives 1 byte, which a length of 0 cancels.
  const int64 mapBytes = int64(h.colorMapLength) * ((h.colorMapEntrySize - 1) / 8 + 1);
  if (!file.Seek(18 + h.idLength + mapBytes, 0)) return Fail31();
  const bool topFirst = (h.descriptor & 0x20) != 0;
  // TGA stores blue first, the reverse of the rows in the PNG reader, so here it is the targets
  // other than BGR that need the swap.
  const bool swap = type != tq7POffscreen::clrTypeBGR;
  // 15-bit pixels fill 2 bytes and are therefore passed on as 16.
  const int32 srcDepth = b * 8;
  for (int32 y = 0; y < h.height; ++y) {
    bool ok = rle ? ReadCompressedScanline(file, h, row.Get()) : ReadUncompressedScanline(file, h, row.Get());
    if (!ok) return Fail31();
    // Without the flag the file starts with the bottom row: in an image of 100 rows, y 0 lands in
    // row 99.
    int32 dst = topFirst ? y : h.height - 1 - y;
    if (!ConvertRowsInto(image, dst, false, 1, row.Get(), srcDepth, 0, table, swap)) return Fail31();
  }
  return true;
}
