/*
 * Packs integers into few bytes: the low tag bits of the first byte hold the number of bytes that
 * follow, and the value sits above them. CompactSizeCode picks the size for the writers; the
 * readers take the first byte, fetch what its tag announces and rebuild the value with Gather and
 * Untag. Varints, digit parsing and an XOR checksum stand apart from this.
 */
#include "Platform/Files/CompactInt.h"

using tq7PCompactDetail::Untag;

// With 2 tag bits one byte leaves 6 value bits: 40 fits unsigned (below 64), giving 0, but not
// signed (-32 to 31), giving 1.
int CompactSizeCode(int32 value, uint32 tagBits, bool isSigned) {
  for (int k = 0; k < 4; ++k) {
    uint32 bits = 8 - tagBits + 8 * uint32(k);
    if (isSigned) {
      int64 limit = int64(1) << (bits - 1);
      if (value >= -limit && value < limit) return k;
    } else {
      if (uint64(uint32(value)) < (uint64(1) << bits)) return k;
    }
  }
  return -1;
}

namespace {

int EncodeTagged(uint8* out, int32 value, bool isSigned) {
  int code = CompactSizeCode(value, 2, isSigned);
  if (code < 0) return -1;
  // Signed 100 needs code 1: 100 * 4 + 1 = 0x191, stored as 91 01.
  uint32 raw = (uint32(value) << 2) | uint32(code);
  for (int i = 0; i <= code; ++i) out[i] = uint8(raw >> (8 * i));
  return code + 1;
}

uint32 Gather(const uint8* bytes, uint32 n) {
  uint32 raw = 0;
  for (uint32 i = 0; i < n; ++i) raw |= uint32(bytes[i]) << (8 * i);
  return raw;
}

}  // namespace

int EncodeCompactInt(uint8* out, const int32* value) { return EncodeTagged(out, *value, true); }

int EncodeCompactUInt(uint8* out, const uint32* value) { return EncodeTagged(out, int32(*value), false); }

int DecodeVarUInt32(const uint8* data, const uint8* end, uint32* value) {
  uint32 v = 0;
  for (int k = 0; k < TQ7_VARINT32_MAX_BYTES && data + k < end; ++k) {
    uint8 b = data[k];
    // Low groups come first: C8 01 gives 72 + 128 = 200. The fifth byte is shifted by 28, so only
    // its low 4 bits reach the result.
    if (7 * k < 32) v |= uint32(b & 0x7F) << (7 * k);
    if (!(b & 0x80)) {
      *value = v;
      return k + 1;
    }
  }
  return 0;
}

bool TQ7WriteCompactInt(tq7PStream& stream, int32 value, bool isSigned) {
  uint8 bytes[4];
  int n = EncodeTagged(bytes, value, isSigned);
  if (n < 0) return false;
  return stream.Write(bytes, uint32(n)) == uint32(n);
}

bool TQ7ReadCompactInt(tq7PStream& stream, uint32* value, bool isSigned) {
  uint8 bytes[4];
  if (!stream.ReadUInt8(&bytes[0])) return false;
  uint32 code = bytes[0] & 3;
  if (code && stream.Read(bytes + 1, code) != code) return false;
  *value = Untag(Gather(bytes, code + 1), code + 1, 2, isSigned);
  return true;
}

bool TQ7SkipCompactInt(tq7PStream& stream) {
  uint8 b;
  if (!stream.ReadUInt8(&b)) return false;
  return (b & 3) == 0 || stream.Skip(b & 3) != 0;
}

bool TQ7ReadCompactInt16(tq7PStream& stream, uint16* value, bool isSigned) {
  uint8 bytes[2];
  if (!stream.ReadUInt8(&bytes[0])) return false;
  uint32 n = 1;
  // The single tag bit chooses between 7 value bits in one byte and 15 in two.
  if (bytes[0] & 1) {
    if (!stream.ReadUInt8(&bytes[1])) return false;
    n = 2;
  }
  *value = uint16(Untag(Gather(bytes, n), n, 1, isSigned));
  return true;
}

bool TQ7WriteCompactInt3(tq7PStream& stream, int32 value, bool isSigned) {
  int code = CompactSizeCode(value, 3, isSigned);
  // Values beyond 29 bits take the escape: a byte 4, then the plain 32-bit value.
  if (code < 0) return stream.WriteUInt8(4) && stream.WriteInt32(value);
  uint32 raw = (uint32(value) << 3) | uint32(code);
  uint8 bytes[4];
  for (int i = 0; i <= code; ++i) bytes[i] = uint8(raw >> (8 * i));
  return stream.Write(bytes, uint32(code + 1)) == uint32(code + 1);
}

bool TQ7ReadCompactInt3(tq7PStream& stream, uint32* value, bool isSigned) {
  uint8 bytes[4];
  if (!stream.ReadUInt8(&bytes[0])) return false;
  uint32 code = bytes[0] & 7;
  if (code == 4) {
    int32 v;
    if (!stream.ReadInt32(&v)) return false;
    *value = uint32(v);
    return true;
  }
  if (code > 4) return false;
  if (code && stream.Read(bytes + 1, code) != code) return false;
  *value = Untag(Gather(bytes, code + 1), code + 1, 3, isSigned);
  return true;
}

bool TQ7ReadVarUInt32(tq7PStream& stream, uint32* value) {
  uint32 v = 0;
  for (int k = 0; k < TQ7_VARINT32_MAX_BYTES; ++k) {
    uint8 b;
    if (!stream.ReadUInt8(&b)) return false;
    if (7 * k < 32) v |= uint32(b & 0x7F) << (7 * k);
    if (!(b & 0x80)) {
      *value = v;
      return true;
    }
  }
  return false;
}

// "v2.13" gives 213; a null text gives 0, and large numbers wrap at 32 bits.
uint32 ParseDigits(const char* text) {
  uint32 v = 0;
  for (const char* p = text; p && *p; ++p) {
    if (*p >= '0' && *p <= '9') v = v * 10 + uint32(*p - '0');
  }
  return v;
}

uint32 ParseHex(const char* text) {
  if (!text) return 0;
  uint32 v = 0;
  uint32 multiplier = 1;
  const char* p = text;
  while (*p) ++p;
  while (p-- > text) {
    char c = *p;
    uint32 d = c >= '0' && c <= '9' ? uint32(c - '0')
               : c >= 'a' && c <= 'f' ? uint32(c - 'a' + 10)
               : c >= 'A' && c <= 'F' ? uint32(c - 'A' + 10)
                                      : 0;
    // "1G2" gives 2 + 0 + 256 = 258. After eight characters the multiplier wraps to 0, so only the
    // last eight count.
    v += d * multiplier;
    multiplier *= 16;
  }
  return v;
}

uint32 XorWords(const uint32* words, uint32 count) {
  uint32 x = 0;
  for (uint32 i = 0; i < count; ++i) x ^= words[i];
  return x;
}
