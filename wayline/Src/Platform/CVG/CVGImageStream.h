// CVG images in memory: the file header, the compact number coding of the
// lite and zlib bodies, and the three image stream classes.
#pragma once
#include "Platform/Streams/MemStream.h"
#include "Platform/TQ7Types.h"

// CVG body kinds (the header's last byte).
enum {
  CVG_KIND_PLAIN = 0,
  CVG_KIND_LITE = 1,
  CVG_KIND_ZLIB = 2,
};

// Reads a CVG header at the stream's position. The old header ("Quiblo.cvg
// ver.1") means a lite body; the current one carries format number 2, a
// second word and the kind byte. kind is left untouched on false. The kind
// value itself is not checked here.
bool ReadCVGHeader(tq7PStream& stream, uint8& kind);

// Size of the current header, which zlib images always carry.
int32 GetCVGHeaderSize();

// Compact signed number of lite bodies: 2 bytes (15 bits) when bit 7 of the
// first byte is set, else 3 bytes (23 bits); the value counts hundredths.
// Returns the integer value, false when the stream ends first.
bool ReadCVGCompact(tq7PStream& stream, int32& value);

// The plain image: numbers are raw little-endian floats.
class ICVGImageStream : public tq7PBinMem {
 public:
  ICVGImageStream() {}
};

// Lite image: numbers are compact values / 100.
class CLiteCompressedCVGImageStream : public ICVGImageStream {
 public:
  CLiteCompressedCVGImageStream() {}
  uint32 ReadInt32(int32* v) override;
  uint32 ReadFloat(float* v) override;
};

// Zlib image: the same numbers; copying a zlib CVG into it keeps the header
// and inflates the body after it.
class CZlibCompressedCVGImageStream : public CLiteCompressedCVGImageStream {
 public:
  // Largest inflated body accepted (icons are a few kilobytes).
  enum : uint32 { kMaxInflatedBytes = 16u * 1024u * 1024u };
  // deflate expands at most about 1032:1.
  enum : uint32 { kMaxDeflateRatio = 1032u };

  CZlibCompressedCVGImageStream() {}
  uint32 CopyFrom(tq7PStream& source, uint64 sourcePos, uint64 destinationPos,
                  uint32 count) override;

  // Whether a zlib body of compressedBytes may claim to inflate to n bytes.
  static bool IsPlausibleInflatedSize(uint32 n, uint32 compressedBytes);
};
