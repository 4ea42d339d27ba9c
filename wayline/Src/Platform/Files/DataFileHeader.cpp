/*
 * Reads a data-file header from the stream's current position, parsing the packed fields through a
 * memory stream, and leaves the stream 64 bytes further.
 */
#include "Platform/Files/DataFileHeader.h"

#include "Platform/Streams/MemStream.h"

int32 ReadDataFileHeader(tq7PStream& stream, TDataFileHeader& out) {
  uint8 bytes[TDataFileHeader::kSize];
  if (stream.Read(bytes, sizeof bytes) != sizeof bytes) return 0;
  tq7PBinMem mem(bytes, sizeof bytes);
  uint8 magic[3];
  if (mem.Read(magic, 3) != 3) return 0;
  if (magic[0] != 'T' || magic[1] != 'Q' || magic[2] != '7') {
    out.contentType = 0;
    return 1;
  }
  if (!mem.ReadUInt32(&out.contentType) || !mem.ReadUInt32(&out.contentId) || !mem.ReadInt32(&out.flags) ||
      !mem.ReadInt16(&out.value1) || !mem.ReadInt16(&out.value2) || !mem.ReadInt64(&out.fileSize))
    return 0;
  // Replaces the stored bit with a fresh comparison, so a file cut short or extended loses it.
  if (int64(stream.GetSize()) == out.fileSize)
    out.flags |= TDataFileHeader::kSizeMatches;
  else
    out.flags &= ~int32(TDataFileHeader::kSizeMatches);
  return 1;
}
