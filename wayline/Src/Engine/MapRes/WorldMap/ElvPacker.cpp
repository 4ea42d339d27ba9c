/*
 * Turns a series of 16-bit samples into difference entries and back. Pack walks the samples,
 * collects equal neighbouring differences and hands each group to WriteRun, which picks single
 * entries or one run entry; Unpack reads entry by entry and sums the differences up again. Both
 * directions rely on the same width table, so changing it makes packed data already stored
 * unreadable.
 */
#include "Engine/MapRes/WorldMap/ElvPacker.h"

#include "Platform/Logger.h"
#include "Platform/System.h"

namespace {
// Each width includes the sign bit: code 3 has 4 bits, 3 of them magnitude. The 0 at index 0 marks
// the run code, which has no difference of its own.
const uint8 kWidths[8] = {0, 2, 3, 4, 5, 7, 10, 14};

bool ReadUInt(tq7PBitStream& stream, uint32 bits, uint32& value) {
  uint8 raw[4] = {0, 0, 0, 0};
  if (!stream.ReadBits(raw, bits)) return false;
  value = uint32(raw[0]) | uint32(raw[1]) << 8 | uint32(raw[2]) << 16 | uint32(raw[3]) << 24;
  if (bits < 32) value &= (1u << bits) - 1;
  return true;
}

bool WriteUInt(tq7PBitStream& stream, uint32 bits, uint32 value) {
  const uint8 raw[4] = {uint8(value), uint8(value >> 8), uint8(value >> 16), uint8(value >> 24)};
  return stream.WriteBits(raw, bits);
}
}  // namespace

uint32 CElvPacker::CodeWidth(uint8 code) { return code < 8 ? kWidths[code] : 0; }

uint8 CElvPacker::CodeFor(uint32 magnitude) {
  // Starts at 1 so that magnitude 0 gets code 1. Magnitude 20 needs 5 bits and takes code 5, whose
  // 7 bits hold 6 of magnitude and the sign.
  uint32 bits = 1;
  while (bits < 32 && (magnitude >> bits) != 0) ++bits;
  if (bits <= 4) return uint8(bits);
  if (bits <= 6) return 5;
  if (bits <= 9) return 6;
  return magnitude <= kMaxMagnitude ? 7 : 0;
}

bool CElvPacker::ReadBitStreamVal(int16& difference, uint8 code, tq7PBitStream& stream) const {
  const uint32 width = CodeWidth(code);
  if (width == 0) {
    TQ7_LOG(TQ7_LOG_ERROR, "Elevation unpacker: Too long number of bits");
    return false;
  }
  uint32 p;
  if (!ReadUInt(stream, width, p)) return false;
  const int32 magnitude = int32(p >> 1);
  difference = int16((p & 1) ? -magnitude : magnitude);
  return true;
}

bool CElvPacker::ReadBitStreamVal(int16& difference, uint32& repeat, tq7PBitStream& stream) const {
  uint32 code;
  if (!ReadUInt(stream, 3, code)) return false;
  repeat = 1;
  if (code != 0) return ReadBitStreamVal(difference, uint8(code), stream);
  // The count is byte aligned; the code after it starts a new byte.
  if (!stream.ReadCompactUInt32(&repeat, false)) return false;
  if (!ReadUInt(stream, 3, code)) return false;
  if (code == 0) {
    TQ7_LOG(TQ7_LOG_ERROR, "Elevation unpacker: Invalid header");
    return false;
  }
  return ReadBitStreamVal(difference, uint8(code), stream);
}

bool CElvPacker::Unpack(tq7PBitStream& stream, int16* out, uint32 n) const {
  uint32 first;
  if (!ReadUInt(stream, 16, first)) return false;
  // The first sample's 16 bits are consumed even when n is 0, and that call succeeds.
  if (n == 0 || !out) return n == 0;
  out[0] = int16(uint16(first));
  uint32 have = 1;
  while (have < n) {
    int16 difference;
    uint32 repeat;
    if (!ReadBitStreamVal(difference, repeat, stream)) return false;
    TQ7_ASSERT_TEXT(repeat > 0, "nValues > 0");
    for (uint32 i = 0; i < repeat && have < n; ++i, ++have) out[have] = int16(out[have - 1] + difference);
  }
  return true;
}

bool CElvPacker::WriteBitStreamVal(int16 difference, tq7PBitStream& stream) const {
  // Widened before negation, so -32768 becomes 32768, which CodeFor rejects, instead of
  // overflowing. A difference of -3 gives magnitude 3, code 2 and the bits 3 << 1 | 1 = 7.
  const uint32 magnitude = difference < 0 ? uint32(-int32(difference)) : uint32(difference);
  const uint8 code = CodeFor(magnitude);
  if (code == 0) {
    TQ7_LOG(TQ7_LOG_ERROR, "Elevation packer: difference %d does not fit", int32(difference));
    return false;
  }
  const uint32 width = CodeWidth(code);
  TQ7_ASSERT_TEXT(width && width <= 16, "nRecBits && nRecBits <= 16");
  return WriteUInt(stream, 3, code) && WriteUInt(stream, width, magnitude << 1 | (difference < 0 ? 1u : 0u));
}

bool CElvPacker::WriteRun(int16 difference, uint32 count, tq7PBitStream& stream) const {
  if (count < 4) {
    for (uint32 i = 0; i < count; ++i)
      if (!WriteBitStreamVal(difference, stream)) return false;
    return true;
  }
  // Counts at or above 2^30 (2^29 signed) have no compact form: the write fails.
  return WriteUInt(stream, 3, 0) && stream.WriteCompactInt(int32(count), m_bSignedCounts) &&
         WriteBitStreamVal(difference, stream);
}

bool CElvPacker::Pack(const int16* values, uint32 n, tq7PBitStream& stream) const {
  if (!values || n == 0) return false;
  if (!WriteUInt(stream, 16, uint16(values[0]))) return false;
  // A lone sample is still followed by a zero difference; Unpack with n = 1 stops before reading
  // it.
  if (n == 1) return WriteBitStreamVal(0, stream) && stream.Flush();
  int16 current = int16(values[1] - values[0]);
  uint32 count = 1;
  for (uint32 i = 2; i < n; ++i) {
    // The difference wraps at 16 bits, and Unpack wraps the same way: 32767 to -32768 is stored as
    // 1.
    const int16 d = int16(values[i] - values[i - 1]);
    if (d == current) {
      ++count;
      continue;
    }
    if (!WriteRun(current, count, stream)) return false;
    current = d;
    count = 1;
  }
  // The loop writes a group when the next one begins, so the last group is still open here.
  return WriteRun(current, count, stream) && stream.Flush();
}
