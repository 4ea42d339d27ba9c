// What the link-labelling Dijkstra search of route calculation offers its
// helpers: the hash table of settled edges, the queued edge, the pool of
// extended edge records and the relax operation. The search itself builds on
// these; until it exists the relax operation offers nothing.
#pragma once
#include "Platform/stl/deque.h"
#include "Platform/stl/vector.h"
#include "SearchSys/inc/Common/RouteEstimates.h"

// A transition from a settled edge into the next link.
struct SEdgeTransition {
  SSetlEdge* from = nullptr;
  const TLinkRoutingData* fromLink = nullptr;
  const TConnectedLink* connection = nullptr;  // the to-link's entry in fromLink
  uint32 toTileId = 0;
  uint32 toLink = 0;  // bit 31: direction bit
  uint8 flags[2] = {0, 0};
};

// An edge waiting in a queue of the search.
struct SQueuedEdge {
  SSetlEdge* predecessor = nullptr;  // null for a search root
  uint32 nTileId = 0;
  uint32 nLink = 0;
  uint32 nCost = 0;
};

// Settled edges in up to three sub-tables of m slots (open addressing with a
// second hash step); an empty slot has the link word all bits.
class CRutHashTable {
 public:
  enum { kMaxSubTables = 3 };
  // m below 3 has no second hash step and is refused (no sub-table made).
  explicit CRutHashTable(uint32 slots) : m_slots(slots) {}
  bool AddSubTable() {
    if (m_slots < 3 || m_count == kMaxSubTables) return false;
    if (!m_tables[m_count].resize(m_slots, SSetlEdge())) return false;
    ++m_count;
    return true;
  }
  // The slot of (tile, word) in the first sub-table holding it; null when none does.
  SSetlEdge* Find(uint32 tile, uint32 word) {
    for (uint32 t = 0; t < m_count; ++t) {
      SSetlEdge* s = Probe(t, tile, word, false);
      if (s && s->nLink != kEmpty) return s;
    }
    return nullptr;
  }
  // The slot for (tile, word): found, or the empty slot it goes to in the
  // first sub-table with room; null when all are full.
  SSetlEdge* Insert(uint32 tile, uint32 word) {
    if (SSetlEdge* s = Find(tile, word)) return s;
    for (uint32 t = 0; t < m_count; ++t) {
      if (SSetlEdge* s = Probe(t, tile, word, true)) {
        s->nTileId = tile;
        s->nLink = word;
        return s;
      }
    }
    return nullptr;
  }

 private:
  enum : uint32 { kEmpty = 0xFFFFFFFFu };
  SSetlEdge* Probe(uint32 t, uint32 tile, uint32 word, bool wantEmpty) {
    tq7std::vector<SSetlEdge>& slots = m_tables[t];
    const uint32 m = m_slots;
    uint32 h = (word ^ (tile << 16)) % m;
    const uint32 step = m - 2 - (h % (m - 2));
    for (uint32 tries = 0; tries < m; ++tries) {
      SSetlEdge& s = slots[h];
      if (s.nLink == kEmpty) return wantEmpty ? &s : nullptr;
      if (!wantEmpty && s.nTileId == tile && s.nLink == word) return &s;
      h = (h + step) % m;
    }
    return nullptr;
  }
  uint32 m_slots;
  uint32 m_count = 0;
  tq7std::vector<SSetlEdge> m_tables[kMaxSubTables];
};

class CRoutingDijkstra {
 public:
  virtual ~CRoutingDijkstra() {}
  // Checks the transition, prices the to-link and queues it.
  virtual bool Relax(int32 direction, const SEdgeTransition& t, uint32 extraCost) {
    (void)direction;
    (void)t;
    (void)extraCost;
    return false;
  }
  // Extended edge records; nothing is freed before the search ends.
  tq7std::deque<SSetlEdgeExt>& GetExtPool() { return m_extPool; }

 private:
  tq7std::deque<SSetlEdgeExt> m_extPool;
};
