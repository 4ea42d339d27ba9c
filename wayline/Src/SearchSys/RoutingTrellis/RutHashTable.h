// The settled-edge table of the Trellis search: up to three chunks made one
// after the other as the search fills them (no rehashing); lookups probe the
// older chunks first, so each costs at most three probe sequences.
#pragma once
#include "SearchSys/RoutingTrellis/RutHTCore.h"

class CRutHashTable {
 public:
  enum { kMaxChunks = 3 };
  CRutHashTable() {}
  ~CRutHashTable() {}
  CRutHashTable(const CRutHashTable&) = delete;
  CRutHashTable& operator=(const CRutHashTable&) = delete;

  void SetInitialSize(uint32 size) { m_nInitialSize = size; }
  void SetLoadFactor(double f) { m_dLoadFactor = f; }
  void SetGrowthAllowed(bool on) { m_bGrowthAllowed = on; }
  uint32 GetInitialSize() const { return m_nInitialSize; }
  uint32 GetChunkCount() const { return m_nChunks; }
  const CRutHTCore& GetChunk(uint32 k) const { return m_arrChunks[k]; }

  // Opens the next chunk with its share (0.5, 0.2, 0.3) of the initial size.
  bool MoveToNextHT();
  // Closes every chunk for a new search; their slots stay for reuse.
  void Reset() { m_nChunks = 0; }
  // The entry of the key, inserted (key only, found false) when absent;
  // null when the table takes no further entry.
  SSetlEdge* FindOrInsert(uint32 tileId, uint32 linkWord, bool& found) {
    found = false;
    if (m_nChunks == 0 || m_arrChunks[m_nChunks - 1].m_nRemaining < 1) {
      if (!MoveToNextHT()) return nullptr;
    }
    for (uint32 k = 0; k + 1 < m_nChunks; ++k) {
      if (SSetlEdge* e = m_arrChunks[k].Probe(tileId, linkWord, false)) {
        found = true;
        return e;
      }
    }
    CRutHTCore& last = m_arrChunks[m_nChunks - 1];
    SSetlEdge* e = last.Probe(tileId, linkWord, true);
    if (!e) return nullptr;
    if (e->nLink != CRutHTCore::kEmptyWord) {
      found = true;
      return e;
    }
    e->nTileId = tileId;
    e->nLink = linkWord;
    last.NoteFilled(e);
    ++last.m_nCount;
    --last.m_nRemaining;
    return e;
  }
  SSetlEdge* Find(uint32 tileId, uint32 linkWord) {
    for (uint32 k = 0; k < m_nChunks; ++k)
      if (SSetlEdge* e = m_arrChunks[k].Probe(tileId, linkWord, false)) return e;
    return nullptr;
  }
  // Bytes of the chunks' slots together.
  uint64 GetTableBytes() const {
    uint64 bytes = 0;
    for (uint32 k = 0; k < m_nChunks; ++k) bytes += m_arrChunks[k].GetBytes();
    return bytes;
  }

  static uint32 ChunkAllowance(uint32 k, uint32 initialSize);

 private:
  CRutHTCore m_arrChunks[kMaxChunks];
  uint32 m_nChunks = 0;
  uint32 m_nInitialSize = 0;
  double m_dLoadFactor = 0.7;
  uint8 m_bGrowthAllowed = 0;
};


inline uint32 CRutHashTable::ChunkAllowance(uint32 k, uint32 initialSize) {
  static const double kShare[kMaxChunks] = {0.5, 0.2, 0.3};
  return k < kMaxChunks ? uint32(kShare[k] * double(initialSize)) : 0;
}

inline bool CRutHashTable::MoveToNextHT() {
  if (m_nChunks >= 1 && (!m_bGrowthAllowed || m_nChunks >= kMaxChunks)) return false;
  const uint32 k = m_nChunks;
  CRutHTCore& chunk = m_arrChunks[k];
  const uint32 allowance = ChunkAllowance(k, m_nInitialSize);
  if (!chunk.Init(allowance, float(m_dLoadFactor))) {
    ROUTING_LOG_E("Routing: HashTable Allocation failed: %d chunk, InitSize[%d]", int32(k), int32(m_nInitialSize));
    return false;
  }
  chunk.m_nRemaining = int32(allowance);
  uint64 totalBytes = 0, totalAllowance = 0;
  for (uint32 i = 0; i <= k; ++i) {
    totalBytes += m_arrChunks[i].GetBytes();
    totalAllowance += ChunkAllowance(i, m_nInitialSize);
  }
  const double mb = 1048576.0;
  ROUTING_LOG_I("Routing: HashTable Resize: %d chunk, Alloc: %.2fMB  Total: %.2fMB;  Cur Space: %dk, Total Space: %dk",
                int32(k), double(chunk.GetBytes()) / mb, double(totalBytes) / mb, int32(allowance / 1024),
                int32(totalAllowance / 1024));
  m_nChunks = k + 1;
  return true;
}
