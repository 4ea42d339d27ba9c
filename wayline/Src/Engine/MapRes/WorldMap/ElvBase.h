// Elevation records: the heights of one square terrain tile of N x N 16-bit
// samples, stored as a 32-bit header (height range, step shift, direction),
// the auxiliary codes and value, and the samples of a fixed traversal
// delta-packed by CElvPacker. The traversal keeps the tile's whole border
// and every 2^s-th row and column inside, row by row or column by column,
// whichever packs smaller.
//
// Stored record (little-endian):
//   uint32  bits 0-13 max height + 450, 14-27 min height + 450,
//           28-30 step shift, 31 column-wise
//   bytes   the aux codes, 3 bits each (list 1 then list 2), last byte padded
//   uint16  aux value
//   uint16  packed size P (at most 32768)
//   P bytes packed samples
// The empty record of the loader is the header alone with bits 0-27 zero.
#pragma once
#include <vector>

#include "Engine/MapRes/WorldMap/ElevationMesh.h"
#include "Engine/MapRes/WorldMap/ElvPacker.h"
#include "Platform/Database/db_record.h"
#include "Platform/TQ7Types.h"

class CElvBase : public tq7Alloc {
 public:
  enum : uint32 {
    kHeightBias = 450,
    kMaxPackedSize = 32768,
    kMaxStepShift = 7,
  };

  class CElvDataCallback {
   public:
    virtual ~CElvDataCallback() {}
    virtual void OnValue(int16 value) = 0;
  };

  struct TTileHeader : public CElvDataCallback {
    int16 m_nMinHeight = -int16(kHeightBias);
    int16 m_nMaxHeight = -int16(kHeightBias);
    uint8 m_nStepShift = 0;
    uint8 m_bVertical = 0;
    // Widens the range to take in value.
    void OnValue(int16 value) override;
    uint32 Encode() const;
    void Decode(uint32 header);
  };

  struct TAuxData {
    uint16 m_nAuxValue = 0;
    // Codes 0 to 7; the counts are the owner's, not stored in the record.
    std::vector<uint8> m_aAuxCodes1;
    std::vector<uint8> m_aAuxCodes2;
  };

  // Compression statistics of written records; off unless switched on.
  struct TProfiler {
    bool m_bEnabled = false;
    uint32 m_nTileId = 0;
    uint32 m_nLastRawSize = 0;
    uint32 m_nLastPackedSize = 0;
    uint32 m_nRecords = 0;
    uint64 m_nTotalRaw = 0;
    uint64 m_nTotalPacked = 0;
    uint64 m_nStartPosition = 0;
    uint32 m_aLevelCounts[13] = {};
    double m_aLevelRatios[13] = {};
    int32 m_nLevel = -1;
    void Begin(tq7PStream& stream, uint32 nDataSize);
    void End(tq7PStream& stream);
  };

  class TRecord : public dbrecord {
   public:
    explicit TRecord(CElvBase* owner) : m_pOwner(owner) {}
    ~TRecord() override;
    TRecord(const TRecord&) = delete;
    TRecord& operator=(const TRecord&) = delete;

    bool read(tq7PStream& stream) override { return Read(stream); }
    bool write(tq7PStream& stream) override { return Write(stream); }
    bool Read(tq7PStream& stream);
    // Compresses first when no packed samples are pending.
    bool Write(tq7PStream& stream);
    // Packs the grid both ways and keeps the shorter (row-wise on a tie).
    // The packed bytes stay pending until the next Write.
    bool Compress();

    int16 GetHeight(uint32 x, uint32 y) const;

    TTileHeader m_Header;
    TAuxData m_Aux;
    uint16* m_pHeights = nullptr;
    uint32 m_nHeights = 0;
    bool m_bEmpty = true;
    uint16 m_nPackedSize = 0;
    TProfiler m_Profiler;
    CElvPacker m_Packer;
    CElvBase* m_pOwner;

   private:
    bool AllocateGrid(uint32 n);
    std::vector<uint8> m_aPacked;
    bool m_bPending = false;
  };

  CElvBase() : m_Record(this) {}
  virtual ~CElvBase() {}
  virtual uint32 GetTileSize() const = 0;
  // Mode 1 takes a record of heights 0 for empty; every other mode one of
  // heights -450.
  virtual uint32 GetMode() const = 0;

  TRecord& Record() { return m_Record; }

  // Samples of the traversal of an N x N tile with step shift s.
  static uint32 SequenceCount(uint32 n, uint32 stepShift);
  // Calls visit(x, y) for each sample of the traversal, in order.
  template <typename Visit>
  static void Traverse(uint32 n, uint32 stepShift, bool vertical, Visit visit);

 private:
  TRecord m_Record;
};

template <typename Visit>
void CElvBase::Traverse(uint32 n, uint32 stepShift, bool vertical, Visit visit) {
  auto emit = [&](uint32 column, uint32 row) {
    if (vertical)
      visit(row, column);
    else
      visit(column, row);
  };
  if (n < 2) return;
  const uint32 last = n - 1;
  for (uint32 x = 0; x < n; ++x) emit(x, 0);
  if (last >= 2) {
    const uint32 step = 1u << stepShift;
    const uint32 k = last / step;
    for (uint32 i = 1; i < last; ++i) {
      const bool odd = (i & 1) != 0;
      if (i % step != 0) {
        emit(odd ? last : 0, i);
        emit(odd ? 0 : last, i);
      } else {
        for (uint32 j = 0; j <= k; ++j) emit(odd ? last - j * step : j * step, i);
      }
    }
  }
  for (uint32 x = 0; x < n; ++x) emit(x, last);
}

class CElvLoader : public CElvBase {
 public:
  explicit CElvLoader(tq7PElevationMeshMgr* meshMgr) : m_pMeshMgr(meshMgr) {}
  uint32 GetTileSize() const override { return m_pMeshMgr ? m_pMeshMgr->m_nTileSamples : 0; }
  uint32 GetMode() const override { return 0; }

 private:
  tq7PElevationMeshMgr* m_pMeshMgr;
};
