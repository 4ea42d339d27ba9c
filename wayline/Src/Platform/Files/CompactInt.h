// Compact integer codings of the engine's own file formats (little-endian):
// the 2-bit-tag form (1 to 4 bytes), its 1-bit-tag 16-bit sibling, the
// 3-bit-tag form with a 5-byte escape and base-128 varints; text and
// checksum helpers of the file readers.
#pragma once
#include "Platform/Streams/Stream.h"
#include "Platform/TQ7Types.h"

// The longest varint the 32-bit readers accept.
enum { TQ7_VARINT32_MAX_BYTES = 5 };

// Bytes after the first one (0 to 3) that value needs when tagBits low bits
// of the first byte hold the tag; -1 when 4 bytes are not enough.
int CompactSizeCode(int32 value, uint32 tagBits, bool isSigned);

// The shortest 2-bit-tag form into out (room for 4 bytes): its length, or
// -1 when the value is out of range (nothing written).
int EncodeCompactInt(uint8* out, const int32* value);
int EncodeCompactUInt(uint8* out, const uint32* value);

// A varint of the bytes [data, end): the number of bytes it took, or 0 when
// it does not end within the bytes or within TQ7_VARINT32_MAX_BYTES.
int DecodeVarUInt32(const uint8* data, const uint8* end, uint32* value);

// Stream forms. Reads fail (false) when the stream ends inside a value;
// writes of values out of range fail without writing anything.
bool TQ7WriteCompactInt(tq7PStream& stream, int32 value, bool isSigned);
bool TQ7ReadCompactInt(tq7PStream& stream, uint32* value, bool isSigned);
bool TQ7SkipCompactInt(tq7PStream& stream);
bool TQ7ReadCompactInt16(tq7PStream& stream, uint16* value, bool isSigned);
bool TQ7WriteCompactInt3(tq7PStream& stream, int32 value, bool isSigned);
// Codes 5 to 7 are never written: they are refused as damaged data.
bool TQ7ReadCompactInt3(tq7PStream& stream, uint32* value, bool isSigned);
bool TQ7ReadVarUInt32(tq7PStream& stream, uint32* value);

// The decimal number of all digits of text in their order (others skipped).
uint32 ParseDigits(const char* text);
// Hexadecimal from the last character backwards; a non-digit counts 0 but
// takes its position.
uint32 ParseHex(const char* text);
uint32 XorWords(const uint32* words, uint32 count);

namespace tq7PCompactDetail {
// The value of a tagged form: raw >> tagBits, sign-extended from the top
// value bit of byteCount bytes when isSigned.
inline uint32 Untag(uint32 raw, uint32 byteCount, uint32 tagBits, bool isSigned) {
  uint32 bits = byteCount * 8 - tagBits;
  uint32 v = (raw >> tagBits) & (bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1));
  if (isSigned && bits < 32 && (v & (1u << (bits - 1)))) v |= ~((1u << bits) - 1);
  return v;
}
}  // namespace tq7PCompactDetail
