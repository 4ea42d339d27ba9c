// BMP reader: uncompressed and bit-field files with the 40-byte info header
// or its longer successors.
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
  if (!stream.Seek(int64(pixelOffset), 0)) return Fail();

  if (!depth) depth = bits;
  int32 type = colorType;
  if (!MakeTarget(image, kind, width, height, depth, type, alignment)) return false;
  if (depth == bits && bits <= 8) {
    FillColorTable(image, palette, 256, type != tq7POffscreen::clrTypeBGR);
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
