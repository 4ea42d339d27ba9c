/*
 * Converts the content header between its struct and 64 packed little-endian bytes, field by
 * field, so the struct's padding never reaches the file.
 */
#include "Platform/Files/ContentHeader.h"

#include <cstring>

#include "Platform/Streams/MemStream.h"

using tq7PMemDetail::LoadLE;
using tq7PMemDetail::StoreLE;

int32 ReadContentHeader(tq7PStream& stream, Products::TContentHeader& header) {
  uint8 buf[64];
  // The header is read from offset 0 wherever the stream stands, and the caller's position is put
  // back, also after a short read.
  uint64 keep = stream.GetPosition();
  if (!stream.Seek(0, 0)) return 0;
  uint32 got = stream.Read(buf, 64);
  stream.Seek(int64(keep), 0);
  if (got < 64) return 0;
  if (std::memcmp(buf, "TQ7", 3) != 0) {
    header.contentType = 0;
    return 1;
  }
  header.contentType = LoadLE<uint32>(buf + 3);
  header.contentId = LoadLE<uint32>(buf + 7);
  header.flags = LoadLE<int32>(buf + 11);
  header.minorVersion = LoadLE<int16>(buf + 15);
  header.majorVersion = LoadLE<int16>(buf + 17);
  header.contentSize = LoadLE<int64>(buf + 19);
  // The flag is set or cleared by this comparison, whatever the file stored.
  if (uint64(header.contentSize) == stream.GetSize() && header.contentSize >= 0)
    header.flags |= Products::TContentHeader::kFlagSizeMatches;
  else
    header.flags &= ~Products::TContentHeader::kFlagSizeMatches;
  return 1;
}

void EncodeContentHeader(const Products::TContentHeader& header, uint8 out[64]) {
  // Bytes 27 to 63 carry no field and stay zero.
  std::memset(out, 0, 64);
  std::memcpy(out, "TQ7", 3);
  StoreLE<uint32>(out + 3, header.contentType);
  StoreLE<uint32>(out + 7, header.contentId);
  StoreLE<int32>(out + 11, header.flags);
  StoreLE<int16>(out + 15, header.minorVersion);
  StoreLE<int16>(out + 17, header.majorVersion);
  StoreLE<int64>(out + 19, header.contentSize);
}

// Leaves the stream just past the header, where the content can follow.
bool WriteContentHeader(tq7PStream& stream, const Products::TContentHeader& header) {
  uint8 buf[64];
  EncodeContentHeader(header, buf);
  if (!stream.SeekToBegin()) return false;
  return stream.Write(buf, 64) == 64;
}
