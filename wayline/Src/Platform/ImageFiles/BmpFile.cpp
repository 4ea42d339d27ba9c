// BMP reader: uncompressed and bit-field files with the 40-byte info header
// or its longer successors. 16-bit pixels without masks are 5-6-5; files
// with bit-field masks other than 5-6-5 (16 bits) and 8-8-8 at bits 16, 8, 0
// (32 bits) are read by their masks, each channel widened to 8 bits by
// repeating its high bits.
#include <cstring>

#include "Platform/ImageFiles/ImageFiles.h"
#include "Platform/ImageFiles/ImageFilesCommon.h"

using namespace imagefiles;

namespace {
inline uint32 U32(const uint8* p) { return uint32(p[0]) | p[1] << 8 | p[2] << 16 | uint32(p[3]) << 24; }
inline uint16 U16(const uint8* p) { return uint16(p[0] | p[1] << 8); }

bool Fail() {
  Raise(9);
  return false;
}

// One colour channel of a bit-field pixel: its lowest bit and width (at
// most the mask's top 8 bits are taken).
struct Channel {
  uint32 shift = 0, width = 0;
  // False for a mask whose bits are not one run.
  bool Set(uint32 mask) {
    if (!mask) return true;
    while (!(mask & 1)) {
      mask >>= 1;
      ++shift;
    }
    while (mask & 1) {
      mask >>= 1;
      ++width;
    }
    if (mask) return false;
    if (width > 8) {
      shift += width - 8;
      width = 8;
    }
    return true;
  }
  // The channel of pixel p as 8 bits, its high bits repeated below it.
  uint8 Of(uint32 p) const {
    if (!width) return 0;
    uint32 v = (p >> shift) & ((1u << width) - 1);
    uint32 out = v << (8 - width);
    for (uint32 filled = width; filled < 8; filled += width) out |= out >> filled;
    return uint8(out);
  }
};

// Reads the rows of a bit-field file one at a time, converts them into
// 24-bit blue-green-red rows by their masks and hands those on.
bool ReadMaskedRows(tq7PStream& stream, tq7POffscreen& image, int32 width, int32 height, bool upward, int32 bits,
                    uint64 fileStride, const Channel channels[3], bool swap) {
  ScratchHalf scratch;
  Block row(uint64(width) * 3);
  if (!scratch.Get() || !row.Get() || fileStride > kWorkBytes) return false;
  const uint32 bytes = uint32(fileStride);
  for (int32 done = 0; done < height; ++done) {
    if (stream.Read(scratch.Get(), bytes) != bytes) return false;
    const uint8* in = scratch.Get();
    uint8* out = row.Get();
    for (int32 x = 0; x < width; ++x, out += 3) {
      const uint32 p = bits == 16 ? U16(in + 2 * x) : U32(in + 4 * x);
      out[0] = channels[2].Of(p);
      out[1] = channels[1].Of(p);
      out[2] = channels[0].Of(p);
    }
    const int32 at = upward ? height - 1 - done : done;
    if (!ConvertRowsInto(image, at, upward, 1, row.Get(), 24, 0, nullptr, swap)) return false;
  }
  return true;
}
}  // namespace

bool LoadBMP(tq7PStream& stream, tq7POffscreen& image, int32 kind, int32 depth, int32 colorType,
             int32 alignment) {
  if (!stream.IsOpen()) return Fail();
  stream.SeekToBegin();
  const uint64 fileSize = stream.GetSize();
  uint8 head[14 + 40];
  if (stream.Read(head, sizeof head) != sizeof head) return Fail();
  if (head[0] != 0x42 || head[1] != 0x4D) return Fail();
  const uint32 pixelOffset = U32(head + 10);
  const uint8* info = head + 14;
  const uint32 headerSize = U32(info);
  const int32 width = int32(U32(info + 4));
  const int32 heightField = int32(U32(info + 8));
  const int32 bits = U16(info + 14);
  const uint32 compression = U32(info + 16);
  const uint32 colorsUsed = U32(info + 32);
  // Every field below comes from the file: check it before it sizes
  // anything.
  if (pixelOffset < 54 || pixelOffset > fileSize || headerSize < 40 ||
      uint64(14) + headerSize > pixelOffset || width <= 0 || heightField == 0 ||
      heightField == int32(0x80000000u)) {
    return Fail();
  }
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return Fail();
  if (compression != 0 && compression != 3) return Fail();
  const int32 height = heightField < 0 ? -heightField : heightField;
  const uint64 fileStride = ((uint64(width) * uint32(bits) + 31) / 32) * 4;
  if (fileStride * uint64(height) > tq7POffscreen::kMaxPixelBytes) return Fail();

  // The palette follows the info header of whatever size it is.
  uint32 palette[256];
  std::memset(palette, 0, sizeof palette);
  if (bits <= 8) {
    uint32 count = colorsUsed ? colorsUsed : (1u << bits);
    if (count > 256) count = 256;
    const uint64 start = 14 + uint64(headerSize);
    const uint64 room = (pixelOffset - start) / 4;
    if (count > room) count = uint32(room);
    if (count && (!stream.Seek(int64(start), 0) || stream.Read(palette, count * 4) != count * 4)) {
      return Fail();
    }
    for (uint32 i = 0; i < count; ++i) palette[i] &= 0xFFFFFF;
  }
  // Bit-field masks (red, green, blue) follow the 40-byte header, inside
  // the longer ones.
  bool masked = false;
  Channel channels[3];
  if (compression == 3 && (bits == 16 || bits == 32)) {
    uint8 m[12];
    if (pixelOffset < 66 || !stream.Seek(54, 0) || stream.Read(m, 12) != 12) return Fail();
    const uint32 red = U32(m), green = U32(m + 4), blue = U32(m + 8);
    const bool usual = bits == 16 ? (red == 0xF800 && green == 0x07E0 && blue == 0x001F)
                                  : (red == 0xFF0000 && green == 0xFF00 && blue == 0xFF);
    if (!usual) {
      if (!channels[0].Set(red) || !channels[1].Set(green) || !channels[2].Set(blue)) return Fail();
      masked = true;
    }
  }
  if (!stream.Seek(int64(pixelOffset), 0)) return Fail();

  if (!depth) depth = bits;
  int32 type = colorType;
  if (!MakeTarget(image, kind, width, height, depth, type, alignment)) return false;
  if (depth == bits && bits <= 8) {
    FillColorTable(image, palette, 256, type != tq7POffscreen::clrTypeBGR);
  }

  if (masked) {
    return ReadMaskedRows(stream, image, width, height, heightField > 0, bits, fileStride, channels,
                          type != tq7POffscreen::clrTypeBGR);
  }
  if (kind == tq7POffscreen::ptMemory && colorType == tq7POffscreen::clrTypeBGR && alignment == 4 &&
      bits == depth) {
    // The file's rows are the image's rows.
    image.Lock();
    const uint32 bytes = uint32(fileStride * uint64(height));
    bool ok = stream.Read(image.GetBits(), bytes) == bytes;
    image.Unlock();
    if (ok && heightField > 0) ok = image.FlipVertical(nullptr);
    return ok;
  }

  ScratchHalf scratch;
  if (!scratch.Get() || fileStride > kWorkBytes) return false;
  const int32 perChunk = int32(kWorkBytes / fileStride);
  const bool upward = heightField > 0;
  const bool swap = type != tq7POffscreen::clrTypeBGR;
  const int32 srcPad = int32(fileStride - (uint64(width) * uint32(bits) + 7) / 8);
  int32 done = 0;
  while (done < height) {
    int32 n = height - done < perChunk ? height - done : perChunk;
    uint32 bytes = uint32(fileStride) * uint32(n);
    if (stream.Read(scratch.Get(), bytes) != bytes) return false;
    int32 first = upward ? height - 1 - done : done;
    if (!ConvertRowsInto(image, first, upward, n, scratch.Get(), bits, srcPad, palette, swap)) {
      return false;
    }
    done += n;
  }
  return true;
}
