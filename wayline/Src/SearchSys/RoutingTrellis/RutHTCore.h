// One fixed-size chunk of the settled-edge table: open addressing with a
// second hash step over a prime number of slots.
#pragma once
#include <vector>

#include "Platform/TQ7Types.h"
#include "Platform/TQ7MemMgr.h"
#include "SearchSys/inc/Common/RouteEstimates.h"
#include "SearchSys/src/Routing/RoutingLog.h"

class CRutHTCore {
 public:
  enum : uint32 { kEmptyWord = 0xFFFFFFFFu };
  CRutHTCore() {}
  ~CRutHTCore() { Free(); }
  CRutHTCore(const CRutHTCore&) = delete;
  CRutHTCore& operator=(const CRutHTCore&) = delete;

  // Prepares the chunk for `allowance` insertions at the load factor: the
  // capacity is the smallest prime not below allowance / loadFactor. False
  // (logged) when the slots cannot be allocated. Slots of that capacity
  // left from an earlier search are kept, only the ones it filled emptied.
  bool Init(uint32 allowance, float loadFactor);
  // Notes a slot a key was just put in (the slots Init empties again).
  void NoteFilled(const SSetlEdge* e) { m_filled.push_back(uint32(e - m_pTable)); }
  void Free();
  // The slot holding the key, or the free slot where its probe ended (insert
  // true), or null (insert false, or a chunk without slots).
  SSetlEdge* Probe(uint32 tileId, uint32 linkWord, bool insert) {
    const uint32 c = m_nCapacity;
    if (!m_pTable || c < 3) return nullptr;
    uint32 h = (linkWord ^ (tileId << 16)) % c;
    const uint32 step = c - 2 - (h % (c - 2));
    // The allowance keeps the load below one, so a free slot ends every
    // probe; the bound only guards a chunk filled past it.
    for (uint32 tries = 0; tries < c; ++tries) {
      SSetlEdge& e = m_pTable[h];
      if (e.nLink == kEmptyWord) return insert ? &e : nullptr;
      if (e.nLink == linkWord && e.nTileId == tileId) return &e;
      h += step;
      if (h >= c) h -= c;
    }
    return nullptr;
  }
  uint64 GetBytes() const { return uint64(m_nCapacity) * sizeof(SSetlEdge); }

  // The smallest prime >= n (2 below 2).
  static uint32 NextPrime(uint32 n);
  // truncate(allowance / loadFactor) in single precision.
  static uint32 SlotsFor(uint32 allowance, float loadFactor);

  SSetlEdge* m_pTable = nullptr;
  std::vector<uint32> m_filled;  // slots filled since Init
  uint32 m_nCount = 0;
  uint32 m_nCapacity = 0;
  int32 m_nRemaining = 0;
};

inline uint32 CRutHTCore::NextPrime(uint32 n) {
  if (n <= 2) return 2;
  for (uint32 c = n;; ++c) {
    bool prime = (c & 1u) != 0;
    for (uint32 d = 3; prime && uint64(d) * d <= c; d += 2)
      if (c % d == 0) prime = false;
    if (prime) return c;
  }
}

inline uint32 CRutHTCore::SlotsFor(uint32 allowance, float loadFactor) {
  const float n = float(allowance) / loadFactor;
  return n >= 4294967040.0f ? 0xFFFFFFFBu : uint32(n);
}

inline void CRutHTCore::Free() {
  if (m_pTable) TQ7Free(m_pTable);
  m_pTable = nullptr;
  m_nCapacity = 0;
  m_nCount = 0;
  m_filled.clear();
}

inline bool CRutHTCore::Init(uint32 allowance, float loadFactor) {
  const uint32 capacity = NextPrime(SlotsFor(allowance, loadFactor));
  SSetlEdge empty;
  empty.nTileId = kEmptyWord;
  empty.nLink = kEmptyWord;
  empty.state = kEdgeNone;
  empty.nFlags = 0;
  if (m_pTable && capacity == m_nCapacity) {
    for (uint32 i : m_filled) m_pTable[i] = empty;
    m_filled.clear();
    m_nCount = 0;
    return true;
  }
  Free();
  const uint64 bytes64 = uint64(capacity) * sizeof(SSetlEdge);
  const uint32 bytes = bytes64 > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32(bytes64);
  // A product above 32 bits asks for all bits, which no allocator grants.
  m_pTable = bytes64 > 0xFFFFFFFFull ? nullptr : static_cast<SSetlEdge*>(TQ7Alloc(bytes));
  if (!m_pTable) {
    ROUTING_LOG_E("Failed to allocate %d bytes for routing hash table", int32(bytes));
    return false;
  }
  m_nCapacity = capacity;
  for (uint32 i = 0; i < capacity; ++i) m_pTable[i] = empty;
  return true;
}
