// The engine's 64-byte data-file header: "TQ7", content type, content
// identifier, flags, two 16-bit values and the file size, little-endian.
#pragma once
#include "Platform/Streams/Stream.h"

struct TDataFileHeader {
  enum { kSize = 64, kSizeMatches = 0x20000 };
  uint32 contentType = 0;
  uint32 contentId = 0;
  int32 flags = 0;
  int16 value1 = 0;
  int16 value2 = 0;
  int64 fileSize = 0;
};

// Reads the header from the stream's next 64 bytes (the caller positions
// the stream and zeroes out). Without the magic only the content type is
// set (to 0) and the result is 1; kSizeMatches tells whether the stream's
// size is the recorded one. 0 when fewer than 64 bytes or a field fails.
int32 ReadDataFileHeader(tq7PStream& stream, TDataFileHeader& out);
