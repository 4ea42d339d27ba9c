// The 64-byte content header that opens content files: "TQ7", content
// type, id, flags, minor and major version and the size of the whole file.
#pragma once
#include "Platform/Streams/Stream.h"
#include "Platform/TQ7Types.h"

namespace Products {
struct TContentHeader {
  enum { kSize = 64, kFlagSizeMatches = 0x20000 };
  uint32 contentType = 0;
  uint32 contentId = 0;
  int32 flags = 0;
  int16 minorVersion = 0;
  int16 majorVersion = 0;
  int64 contentSize = 0;
};
}  // namespace Products

// 1 read (content type 0 when the magic is missing), 0 when fewer than 64
// bytes could be read. Sets flag 0x20000 when the stated size is the
// stream's size.
int32 ReadContentHeader(tq7PStream& stream, Products::TContentHeader& header);
// Writes the 64 bytes at the start of the stream.
bool WriteContentHeader(tq7PStream& stream, const Products::TContentHeader& header);
// The header's 64 bytes.
void EncodeContentHeader(const Products::TContentHeader& header, uint8 out[64]);
