/*
 * Reads and writes the elevation record of one tile: a packed header word, 3-bit auxiliary codes,
 * a 16-bit value and the packed height samples. Read and Write use the same field order and must
 * change together. Heights pass through a linear sequence that Traverse fills or empties row-wise
 * or column-wise, as the header's direction bit says. Compress tries both directions and keeps the
 * shorter result in the record until Write sends it out. Scratch memory serves as work space
 * inside a single call only.
 */
#include "Engine/MapRes/WorldMap/ElvBase.h"

#include <cstring>
#include <new>

#include "Engine/MapRes/WorldMap/ScratchScope.h"
#include "Platform/Logger.h"
#include "Platform/Streams/MemStream.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"

namespace {
const uint32 kHeightMask = 0x3FFF;

// The sequence area holds every sample of the tile.
uint32 SequenceBytes(uint32 n) { return 2 * n * n; }

// The lower bound keeps n - 2 from wrapping below zero; the upper one limits the sequence area to
// 2 MiB.
bool TileSizeOk(uint32 n) { return n >= 2 && n <= 1024; }
}  // namespace

void CElvBase::TTileHeader::OnValue(int16 value) {
  if (value > m_nMaxHeight) m_nMaxHeight = value;
  if (value < m_nMinHeight) m_nMinHeight = value;
}

// Bits 0-13 hold the maximum, 14-27 the minimum, 28-30 the step shift and 31 the direction.
// Heights are biased to be non-negative and must fit 14 bits, since the mask cuts off anything
// above. A step shift of 2 with vertical order contributes 0xA0000000.
uint32 CElvBase::TTileHeader::Encode() const {
  const uint32 high = uint32(int32(m_nMaxHeight) + int32(kHeightBias)) & kHeightMask;
  const uint32 low = uint32(int32(m_nMinHeight) + int32(kHeightBias)) & kHeightMask;
  return high | low << 14 | uint32(m_nStepShift & 7) << 28 | uint32(m_bVertical ? 1 : 0) << 31;
}

void CElvBase::TTileHeader::Decode(uint32 header) {
  m_nMaxHeight = int16(int32(header & kHeightMask) - int32(kHeightBias));
  m_nMinHeight = int16(int32((header >> 14) & kHeightMask) - int32(kHeightBias));
  m_nStepShift = uint8((header >> 28) & 7);
  m_bVertical = uint8(header >> 31);
}

void CElvBase::TProfiler::Begin(tq7PStream& stream, uint32 nDataSize) {
  if (!m_bEnabled) return;
  m_nLastPackedSize = 0;
  TQ7_ASSERT_TEXT(nDataSize, "nDataSize");
  m_nLastRawSize = nDataSize;
  m_nTotalRaw += nDataSize;
  m_nStartPosition = stream.GetPosition();
}

// Pairs with Begin, which noted the stream position. A level's entry in m_aLevelRatios is a sum
// while tiles of that level arrive and is divided into an average when another level follows.
void CElvBase::TProfiler::End(tq7PStream& stream) {
  if (!m_bEnabled) return;
  m_nLastPackedSize = uint32(stream.GetPosition() - m_nStartPosition);
  m_nTotalPacked += m_nLastPackedSize;
  ++m_nRecords;
  int32 level = int32(m_nTileId >> 28);
  if (level > 12) level = 12;
  if (level != m_nLevel && m_nLevel >= 0 && m_aLevelCounts[m_nLevel])
    m_aLevelRatios[m_nLevel] /= m_aLevelCounts[m_nLevel];
  m_nLevel = level;
  ++m_aLevelCounts[level];
  if (m_nLastRawSize) m_aLevelRatios[level] += double(m_nLastPackedSize) / double(m_nLastRawSize);
  m_nTileId = 0;
}

// Counts the full border, 4n - 4 samples, plus an interior thinned by the step. For n = 17, shift
// 0 gives 15 * 15 + 64 = 289, which is every sample, and shift 1 gives 7 * 7 + 64 = 113. Invalid
// arguments give 0.
uint32 CElvBase::SequenceCount(uint32 n, uint32 stepShift) {
  if (n < 2 || stepShift > kMaxStepShift) return 0;
  const uint32 q = (n - 2) >> stepShift;
  return q * q + 4 * n - 4;
}

CElvBase::TRecord::~TRecord() { delete[] m_pHeights; }

bool CElvBase::TRecord::AllocateGrid(uint32 n) {
  if (m_pHeights && m_nHeights == n * n) return true;
  delete[] m_pHeights;
  // The count is cleared before allocating, so a failure leaves a null grid with size 0.
  m_nHeights = 0;
  m_pHeights = new (std::nothrow) uint16[n * n];
  if (!m_pHeights) return false;
  m_nHeights = n * n;
  return true;
}

int16 CElvBase::TRecord::GetHeight(uint32 x, uint32 y) const {
  const uint32 n = m_pOwner->GetTileSize();
  if (!m_pHeights || x >= n || y >= n || m_nHeights != n * n) return 0;
  return int16(m_pHeights[y * n + x]);
}

bool CElvBase::TRecord::Read(tq7PStream& stream) {
  uint32 header;
  if (stream.ReadUInt32(&header) != 1) return false;
  m_Header.Decode(header);
  m_bPending = false;
  // In modes other than 1, a tile whose two heights both equal -kHeightBias has no data, and its
  // record ends after the header.
  const int16 none = m_pOwner->GetMode() == 1 ? 0 : -int16(kHeightBias);
  const bool empty = m_Header.m_nMinHeight == none && m_Header.m_nMaxHeight == none;
  if (empty && m_pOwner->GetMode() != 1) {
    m_bEmpty = true;
    return true;
  }
  m_bEmpty = empty;
  TQ7_ASSERT_TEXT(!m_bEmpty, "m_bEmpty == false");

  {
    tq7PBitStream bits(&stream, nullptr, 0);
    bits.StartReading();
    // The stream carries no count for these codes, so both lists must already have their right
    // sizes when Read is called.
    for (std::vector<uint8>* list : {&m_Aux.m_aAuxCodes1, &m_Aux.m_aAuxCodes2})
      for (uint8& code : *list) {
        code = 0;
        if (!bits.ReadBits(&code, 3)) return false;
      }
  }
  if (stream.ReadUInt16(&m_Aux.m_nAuxValue) != 1) return false;

  const uint32 n = m_pOwner->GetTileSize();
  if (!TileSizeOk(n)) return false;
  TScratchScope area(0, kMaxPackedSize + SequenceBytes(n));
  if (!area.Data()) return false;
  uint16 packedSize;
  if (stream.ReadUInt16(&packedSize) != 1) return false;
  // The packed samples of a tile never exceed their input area.
  if (packedSize == 0 || packedSize > kMaxPackedSize) return false;
  if (stream.Read(area.Data(), packedSize) != packedSize) return false;
  m_nPackedSize = packedSize;

  const uint32 count = SequenceCount(n, m_Header.m_nStepShift);
  int16* sequence = reinterpret_cast<int16*>(area.Data() + kMaxPackedSize);
  // The record has no field for this setting; both directions derive it from the sign of the
  // minimum height, so the packer is set up alike.
  m_Packer.SetSignedCounts(m_Header.m_nMinHeight < 0);
  tq7PBinMem packed(area.Data(), packedSize);
  tq7PBitStream bits(&packed, nullptr, 0);
  bits.StartReading();
  if (!m_Packer.Unpack(bits, sequence, count)) return false;

  if (!AllocateGrid(n)) return false;
  // With a step shift above 0 the sequence lacks some interior samples, and those stay 0 in the
  // grid.
  std::memset(m_pHeights, 0, m_nHeights * sizeof(uint16));
  uint32 i = 0;
  Traverse(n, m_Header.m_nStepShift, m_Header.m_bVertical != 0,
           [&](uint32 x, uint32 y) { m_pHeights[y * n + x] = uint16(sequence[i++]); });
  return true;
}

// Needs a filled grid and a header with its minimum height and step shift set. It changes the
// header's direction bit, so the header may be encoded only afterwards.
bool CElvBase::TRecord::Compress() {
  const uint32 n = m_pOwner->GetTileSize();
  if (!TileSizeOk(n)) return false;
  const uint32 sequenceBytes = SequenceBytes(n);
  // The area holds the sequence first, then one output buffer for each direction.
  TScratchScope area(0, sequenceBytes + 2 * kMaxPackedSize);
  if (!area.Data()) return false;
  if (!m_pHeights || m_nHeights != n * n || m_Header.m_nStepShift > kMaxStepShift) return false;
  m_Packer.SetSignedCounts(m_Header.m_nMinHeight < 0);
  const uint32 count = SequenceCount(n, m_Header.m_nStepShift);
  int16* sequence = reinterpret_cast<int16*>(area.Data());
  if (count * 2 > sequenceBytes) {
    TQ7_LOG(TQ7_LOG_ERROR, "Read buffer size %d is too small for elevation data %d", int32(sequenceBytes),
            int32(count * 2));
    return false;
  }

  uint32 lengths[2] = {0, 0};
  for (uint32 vertical = 0; vertical < 2; ++vertical) {
    uint32 i = 0;
    Traverse(n, m_Header.m_nStepShift, vertical != 0,
             [&](uint32 x, uint32 y) { sequence[i++] = int16(m_pHeights[y * n + x]); });
    if (i == 0) {
      TQ7_LOG(TQ7_LOG_ERROR, vertical ? "Failed to prepare limited vertical data"
                                      : "Failed to prepare limited horizontal data");
      return false;
    }
    tq7PBinMem out(area.Data() + sequenceBytes + vertical * kMaxPackedSize, kMaxPackedSize);
    out.SetSize(0);
    tq7PBitStream bits(&out, nullptr, 0);
    bits.StartWriting();
    if (!m_Packer.Pack(sequence, i, bits)) {
      TQ7_LOG(TQ7_LOG_ERROR, vertical ? "Failed to pack vertical data" : "Failed to pack horizontal data");
      return false;
    }
    lengths[vertical] = uint32(out.GetPosition());
  }
  // On equal lengths the horizontal order is kept.
  const uint32 kept = lengths[1] < lengths[0] ? 1 : 0;
  m_Header.m_bVertical = uint8(kept);
  m_nPackedSize = uint16(lengths[kept]);
  // The packed bytes leave the scratch buffer: the record keeps them until
  // Write, whatever the thread does with its scratch buffer in between.
  const uint8* from = area.Data() + sequenceBytes + kept * kMaxPackedSize;
  m_aPacked.assign(from, from + lengths[kept]);
  m_bPending = true;
  return true;
}

bool CElvBase::TRecord::Write(tq7PStream& stream) {
  m_Profiler.Begin(stream, uint32(m_Aux.m_aAuxCodes1.size() + m_Aux.m_aAuxCodes2.size() + m_nHeights * 2 + 14));
  // Packed data from an earlier Compress is used as it is, so heights changed since then are not
  // in it.
  if (!m_bPending && !Compress()) return false;
  if (stream.WriteUInt32(m_Header.Encode()) != 1) return false;
  {
    tq7PBitStream bits(&stream, nullptr, 0);
    bits.StartWriting();
    for (const std::vector<uint8>* list : {&m_Aux.m_aAuxCodes1, &m_Aux.m_aAuxCodes2})
      for (uint8 code : *list) {
        const uint8 c = code & 7;
        if (!bits.WriteBits(&c, 3)) return false;
      }
    // The last partial byte must be out before the 16-bit fields go directly to the stream.
    if (!bits.Flush()) return false;
  }
  if (stream.WriteUInt16(m_Aux.m_nAuxValue) != 1 || stream.WriteUInt16(m_nPackedSize) != 1) return false;
  if (stream.Write(m_aPacked.data(), m_nPackedSize) != m_nPackedSize) return false;
  // The next Write packs the grid anew.
  m_bPending = false;
  m_Profiler.End(stream);
  return true;
}
