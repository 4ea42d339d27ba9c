// CElvPacker: a run of 16-bit elevation samples as a bit stream. The first
// sample is stored whole, every later one as its difference to the one
// before; equal differences of four or more in a row share one run entry.
//
// An entry starts with a 3-bit code. Codes 1 to 7 carry one difference of
// 2, 3, 4, 5, 7, 10 or 14 bits (sign in the lowest bit, magnitude above
// it). Code 0 is a run: a byte-aligned compact count, then a code 1 to 7
// and its difference, repeated count times.
#pragma once
#include "Platform/Files/BufferedStream.h"
#include "Platform/TQ7Types.h"

class CElvPacker {
 public:
  // The largest difference magnitude a value entry can carry (code 7).
  enum : uint32 { kMaxMagnitude = 8191 };

  CElvPacker() : m_bSignedCounts(false) {}

  // Only changes how run counts are written; readers decode both forms.
  void SetSignedCounts(bool on) { m_bSignedCounts = on; }
  bool SignedCounts() const { return m_bSignedCounts; }

  // Reads n samples into out[0 .. n-1]; never writes past out[n-1] (a run
  // longer than the samples still expected is cut at n). True when all n
  // samples were produced; on failure out keeps what was read so far.
  bool Unpack(tq7PBitStream& stream, int16* out, uint32 n) const;
  // The head of the next entry and its difference: repeat is 1 for a value
  // entry, the run count for a run entry.
  bool ReadBitStreamVal(int16& difference, uint32& repeat, tq7PBitStream& stream) const;
  // One packed difference of the width that belongs to code.
  bool ReadBitStreamVal(int16& difference, uint8 code, tq7PBitStream& stream) const;

  // Packs n samples (n >= 1) and flushes the stream. False when a write
  // fails or a difference is larger than kMaxMagnitude.
  bool Pack(const int16* values, uint32 n, tq7PBitStream& stream) const;
  // One value entry: its code and its packed difference.
  bool WriteBitStreamVal(int16 difference, tq7PBitStream& stream) const;

  // Bits of the packed difference of a code (0 for codes outside 1 to 7).
  static uint32 CodeWidth(uint8 code);
  // The code of a difference magnitude, 0 when it does not fit.
  static uint8 CodeFor(uint32 magnitude);

 private:
  bool WriteRun(int16 difference, uint32 count, tq7PBitStream& stream) const;

  bool m_bSignedCounts;
};
