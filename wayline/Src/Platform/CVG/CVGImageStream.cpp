/*
 * Decodes what differs between the kinds of CVG image: the header, the compact numbers and the
 * deflated body. ReadCVGHeader yields the kind, by which a caller picks the stream class. The lite
 * stream overrides the number reads, so a caller's code is the same for every kind, and the zlib
 * stream inherits them. Zlib data is inflated once, in CopyFrom, which leaves a header and body
 * that later reads take like a lite image.
 */
#include "Platform/CVG/CVGImageStream.h"

#include <strings.h>

#include "Platform/Streams/Compression.h"

namespace {

const char kOldMagic[] = "Quiblo.cvg ver.1";
const uint32 kOldMagicLength = 16;
const char kMagic[] = "Quiblo.cvg";
const uint32 kMagicLength = 10;
const uint32 kFormatNumber = 2;
// Header texts are 10 or 16 bytes; a longer length is not a CVG file (and
// must not size a buffer).
const uint32 kMaxMagicBytes = 256;
// The sum of what ReadCVGHeader consumes: 4 bytes of length, 10 of text, 4 of format, 4 of the
// second word and 1 of kind.
const int32 kHeaderSize = 23;
// The u32 inflated length that follows the header of a zlib file.
const uint32 kZlibLengthBytes = 4;

}  // namespace

bool ReadCVGHeader(tq7PStream& stream, uint8& kind) {
  uint32 length = 0;
  if (!stream.ReadUInt32(&length)) return false;
  uint64 pos = stream.GetPosition();
  uint64 size = stream.GetSize();
  if (length > kMaxMagicBytes || pos > size || length > size - pos) return false;
  char text[kMaxMagicBytes];
  if (length > 0 && stream.Read(text, length) != length) return false;
  // The old text begins with the current one, so it is tested first; otherwise an old file would
  // match the short text and its body would be read as a format number.
  if (length >= kOldMagicLength && strncasecmp(text, kOldMagic, kOldMagicLength) == 0) {
    kind = CVG_KIND_LITE;
    return true;
  }
  if (length < kMagicLength || strncasecmp(text, kMagic, kMagicLength) != 0) return false;
  uint32 format = 0, second = 0;
  if (!stream.ReadUInt32(&format)) return false;
  bool haveSecond = stream.ReadUInt32(&second) != 0;
  if (format != kFormatNumber || !haveSecond) return false;
  uint8 k = 0;
  if (!stream.ReadUInt8(&k)) return false;
  kind = k;
  return true;
}

int32 GetCVGHeaderSize() { return kHeaderSize; }

// 0x89 0x60 is the short form: 0x0960 = 2400, which stands for 24.00. In 0xFF 0x9C the 15-bit
// number 0x7F9C has its top bit set, so 0x8000 is taken off and -100 remains.
bool ReadCVGCompact(tq7PStream& stream, int32& value) {
  uint8 b[3];
  if (stream.Read(b, 2) != 2) return false;
  if (b[0] & 0x80) {
    int32 v = ((b[0] & 0x7F) << 8) | b[1];
    if (v & 0x4000) v -= 0x8000;
    value = v;
    return true;
  }
  if (stream.Read(b + 2, 1) != 1) return false;
  int32 v = (b[0] << 16) | (b[1] << 8) | b[2];
  if (v & 0x400000) v -= 0x800000;
  value = v;
  return true;
}

uint32 CLiteCompressedCVGImageStream::ReadInt32(int32* v) {
  int32 raw;
  if (!ReadCVGCompact(*this, raw)) return 0;
  *v = raw / 100;
  return 1;
}

uint32 CLiteCompressedCVGImageStream::ReadFloat(float* v) {
  int32 raw;
  if (!ReadCVGCompact(*this, raw)) return 0;
  *v = static_cast<float>(static_cast<double>(raw) / 100.0);
  return 1;
}

bool CZlibCompressedCVGImageStream::IsPlausibleInflatedSize(uint32 n, uint32 compressedBytes) {
  if (n > kMaxInflatedBytes) return false;
  // Ten compressed bytes may claim at most 10 * 1032 + 64 = 10384. The product is formed in 64
  // bits so that it cannot wrap.
  return uint64(n) <= uint64(compressedBytes) * kMaxDeflateRatio + 64u;
}

uint32 CZlibCompressedCVGImageStream::CopyFrom(tq7PStream& source, uint64 sourcePos,
                                               uint64 destinationPos, uint32 count) {
  const uint32 header = uint32(kHeaderSize);
  if (&source == this) return 0;
  // The header, the length word and some deflate data.
  if (count < header + kZlibLengthBytes) return 0;
  const uint32 packed = count - header - kZlibLengthBytes;
  if (packed == 0) return 0;
  tq7PBinMem* memory =
      source.GetStreamType() == TQ7_STREAM_MEMORY ? dynamic_cast<tq7PBinMem*>(&source) : nullptr;
  // A memory stream grows when it is positioned past its end: stay inside.
  if (sourcePos > source.GetSize() || count > source.GetSize() - sourcePos) return 0;
  if (!source.Seek(int64(sourcePos + header), 0)) return 0;
  uint32 inflated = 0;
  if (!source.ReadUInt32(&inflated)) return 0;
  if (!IsPlausibleInflatedSize(inflated, packed)) return 0;
  if (destinationPos > kMaxBytes || uint64(header) + inflated > kMaxBytes - destinationPos) return 0;
  if (!SetSize(destinationPos + header + inflated)) return 0;
  // The qualified call copies the header bytes as they are; an unqualified one would come back to
  // this override.
  if (!tq7PBinMem::CopyFrom(source, sourcePos, destinationPos, header)) return 0;

  const uint8* compressed = nullptr;
  tq7PBinMem temp;
  if (memory) {
    compressed = memory->GetData() + sourcePos + header + kZlibLengthBytes;
  } else {
    if (!temp.CopyFrom(source, sourcePos + header + kZlibLengthBytes, 0, packed)) return 0;
    compressed = temp.GetData();
  }
  // Goes in as the room available and comes back as the bytes written. A body that falls short of
  // the stated length fails, though this stream has been resized by then.
  uint32 produced = inflated;
  uint8* out = GetData() + destinationPos + header;
  bool ok = ZLibUncompress(compressed, packed, out, produced, 0, nullptr);
  return ok && produced == inflated ? 1 : 0;
}
