/*
 * Keeps search state in two fixed-size containers: an open-addressing hash table of link records
 * under 64-bit keys, and a queue that hands out its lowest-priority element. The table notes which
 * slots it fills, so that emptying it can touch just those instead of the whole array. The queue
 * is an unsorted set of parallel arrays: adding goes to the end, while finding a key or the
 * minimum scans one array. Bind must come before other queue calls, and Lookup gives null until
 * the table has slots.
 */
#include "SearchSys/inc/Routing/PRObjectsExt.h"

#include <cstring>

#include "Platform/System.h"

// Mixes the key in byte by byte, lowest first, by shifting the value, so the result does not
// depend on the machine's byte order.
uint32 CRoutingHashTable::Hash(int64 key) {
  uint64 k = uint64(key);
  uint32 h = 0x8601B7DFu ^ uint32(k & 0xFF);
  for (int i = 1; i < 8; ++i) {
    h *= 0x1B3u;
    h ^= uint32((k >> (8 * i)) & 0xFF);
  }
  return h;
}

// Steps down from n to the first prime, so 100 gives 97; below 2 there is none and the result is
// 0. Lookup's probing relies on a prime capacity.
uint32 CRoutingHashTable::CapacityFor(uint32 n) {
  for (uint32 c = n; c >= 2; --c) {
    bool prime = true;
    for (uint32 d = 2; d * d <= c; ++d)
      if (c % d == 0) {
        prime = false;
        break;
      }
    if (prime) return c;
  }
  return 0;
}

// Lookup knows a free slot by TQ7INT64_MAX in nIndex, so a default TLinkInfo has to carry that
// value.
void CRoutingHashTable::Clear(TLinkInfo* slots, uint32 count) {
  for (uint32 i = 0; i < count; ++i) slots[i] = TLinkInfo();
}

namespace {
// The reciprocal of d (d >= 1) for Remainder.
inline uint64 Reciprocal(uint32 d) { return ~uint64(0) / d + 1; }
// a mod d from d's reciprocal: exact for every 32-bit a and d, without a
// division where the compiler has 128-bit products.
inline uint32 Remainder(uint32 a, uint64 reciprocal, uint32 d) {
#if defined(__SIZEOF_INT128__)
  __extension__ typedef unsigned __int128 TWide;
  // The low 64 bits hold the fraction of a / d, and multiplying by d brings the remainder into the
  // high half: 7 mod 3 gives 1. For d = 1 the reciprocal wraps to 0, which still yields the right
  // remainder, 0.
  const uint64 low = reciprocal * a;
  return uint32((TWide(low) * d) >> 64);
#else
  (void)reciprocal;
  return a % d;
#endif
}
}  // namespace

void CRoutingHashTable::PrepareDivisors() {
  const uint32 c = m_nCapacity;
  if (m_nDivisorsFor == c) return;
  m_nInvCapacity = Reciprocal(c);
  m_nInvStepBase = Reciprocal(c - 2);
  m_nDivisorsFor = c;
}

// Without insert, a missing key returns the free slot where its probe ended, so the caller must
// compare nIndex. TQ7INT64_MAX itself cannot serve as a key.
TLinkInfo* CRoutingHashTable::Lookup(int64 key, bool insert) {
  const uint32 c = m_nCapacity;
  if (!m_pSlots || c < 3) return nullptr;
  PrepareDivisors();
  const uint32 h = Hash(key);
  uint32 i = Remainder(h, m_nInvCapacity, c);
  // The step lies between 1 and c - 2, so with a prime c the probe visits every slot: c = 7 and h
  // = 12 give start 5, step 3 and the order 5, 1, 4, 0, 3, 6, 2.
  const uint32 step = c - 2 - Remainder(h, m_nInvStepBase, c - 2);
  TLinkInfo* const slots = m_pSlots;
  // i and step stay below c, so one subtraction keeps i + step in range.
  while (slots[i].nIndex != key && slots[i].nIndex != TQ7INT64_MAX) {
    i += step;
    if (i >= c) i -= c;
  }
  TLinkInfo* slot = &slots[i];
  if (slot->nIndex == key || !insert) return slot;
  // Free slots must remain, since they are what ends the probe for an absent key. With c = 101 an
  // insert is refused once 91 keys are in.
  if (m_nCount > (c / 10) * 9) return nullptr;
  slot->nIndex = key;
  ++m_nCount;
  if (m_nFilled < m_nFilledRoom)
    m_pFilled[m_nFilled++] = i;
  else
    m_bFilledLost = true;
  return slot;
}

void CRoutingHashTable::EmptyFilled() {
  // Once the list of filled slots has overflowed it is incomplete, and only a full clear reaches
  // them all.
  if (FilledLost()) {
    Clear(m_pSlots, m_nCapacity);
  } else {
    for (uint32 k = 0; k < m_nFilled; ++k) m_pSlots[m_pFilled[k]] = TLinkInfo();
  }
  m_nFilled = 0;
  m_bFilledLost = false;
  SetSlots(m_pSlots);
}

void CLinkPQ::Bind(TPqElementLink* elements) {
  // The parallel arrays take 37 of the 40 bytes per element the storage has.
  static_assert(3 * sizeof(int64) + 2 * sizeof(int32) + sizeof(float) + sizeof(uint8) <= sizeof(TPqElementLink),
                "the queue's fields fit in its storage");
  // Widest fields come first, which keeps each array aligned: with n elements they begin at bytes
  // 0, 8n, 16n, 24n, 28n, 32n and 36n.
  uint8* base = reinterpret_cast<uint8*>(elements);
  const size_t n = kMAX_PQ_ELEMENTS;
  m_pKey = reinterpret_cast<int64*>(base);
  m_pSeek = reinterpret_cast<int64*>(base + n * sizeof(int64));
  m_pUFLink = reinterpret_cast<int64*>(base + 2 * n * sizeof(int64));
  m_pPriority = reinterpret_cast<int32*>(base + 3 * n * sizeof(int64));
  m_pReach = reinterpret_cast<int32*>(base + 3 * n * sizeof(int64) + n * sizeof(int32));
  m_pFactor = reinterpret_cast<float*>(base + 3 * n * sizeof(int64) + 2 * n * sizeof(int32));
  m_pLayer = base + 3 * n * sizeof(int64) + n * (2 * sizeof(int32) + sizeof(float));
  m_nLast = -1;
}

TPqElementLink CLinkPQ::At(int32 i) const {
  TPqElementLink e;
  e.nKey = m_pKey[i];
  e.nSeekPosition = m_pSeek[i];
  e.nUFLink = m_pUFLink[i];
  e.nPriority = m_pPriority[i];
  e.nReach = m_pReach[i];
  e.fCostFactor = m_pFactor[i];
  e.uiLayer = m_pLayer[i];
  return e;
}

CLinkPQ::TPushResult CLinkPQ::Push(const TPqElementLink& element) {
  int32 i = Find(element.nKey);
  if (i >= 0) {
    // A known key takes only a strictly lower priority, along with its reach; its other fields
    // stay as first appended. With no sorted order to restore, writing in place is enough.
    if (element.nPriority < m_pPriority[i]) {
      m_pPriority[i] = element.nPriority;
      m_pReach[i] = element.nReach;
      return ePushLowered;
    }
    return ePushUnchanged;
  }
  return Append(element);
}

// Does not look for the key; Push does that first. Of two entries with one key, Find would see
// only the earlier.
CLinkPQ::TPushResult CLinkPQ::Append(const TPqElementLink& element) {
  // Never past the queue's last element: the caller fails the search.
  TQ7_ASSERT_TEXT(m_nLast < int32(kMAX_PQ_ELEMENTS) - 1, "N < kMAX_PQ_ELEMENTS - 1");
  if (m_nLast >= int32(kMAX_PQ_ELEMENTS) - 1) return ePushFull;
  const int32 i = ++m_nLast;
  m_pKey[i] = element.nKey;
  m_pSeek[i] = element.nSeekPosition;
  m_pUFLink[i] = element.nUFLink;
  m_pPriority[i] = element.nPriority;
  m_pReach[i] = element.nReach;
  m_pFactor[i] = element.fCostFactor;
  m_pLayer[i] = element.uiLayer;
  return ePushAppended;
}

namespace {
// Four priorities side by side: the compiler keeps them in one vector register.
typedef int32 TFourPriorities __attribute__((vector_size(16)));

inline TFourPriorities LoadFour(const int32* p) {
  TFourPriorities v;
  // Copying avoids any alignment demand on p, which a direct vector load would make.
  std::memcpy(&v, p, sizeof(v));
  return v;
}

inline TFourPriorities Least(TFourPriorities a, TFourPriorities b) { return b < a ? b : a; }

// The smallest of the n (n >= 1) priorities at p.
int32 LeastPriority(const int32* p, int32 n) {
  int32 least = p[0];
  int32 i = 0;
  if (n >= 16) {
    TFourPriorities m0 = LoadFour(p), m1 = LoadFour(p + 4), m2 = LoadFour(p + 8), m3 = LoadFour(p + 12);
    // With n = 37 the vectors cover indexes 0 to 31 and the last loop takes 32 to 36.
    for (i = 16; i + 16 <= n; i += 16) {
      m0 = Least(m0, LoadFour(p + i));
      m1 = Least(m1, LoadFour(p + i + 4));
      m2 = Least(m2, LoadFour(p + i + 8));
      m3 = Least(m3, LoadFour(p + i + 12));
    }
    const TFourPriorities m = Least(Least(m0, m1), Least(m2, m3));
    for (int32 j = 0; j < 4; ++j) least = m[j] < least ? m[j] : least;
  }
  for (; i < n; ++i) least = p[i] < least ? p[i] : least;
  return least;
}
}  // namespace

// Needs a non-empty queue, because LeastPriority reads the first entry unconditionally.
int32 CLinkPQ::LeastReach() const { return LeastPriority(m_pReach, m_nLast + 1); }

bool CLinkPQ::PopMin(TPqElementLink& out) {
  if (m_nLast < 0) return false;
  // The smallest priority first, then its first index.
  const int32* p = m_pPriority;
  const int32 least = LeastPriority(p, m_nLast + 1);
  int32 best = 0;
  while (p[best] != least) ++best;
  out = At(best);
  // The last element fills the hole, so the arrays stay dense but change order: equal priorities
  // need not leave in the order they came.
  const int32 last = m_nLast;
  m_pKey[best] = m_pKey[last];
  m_pSeek[best] = m_pSeek[last];
  m_pUFLink[best] = m_pUFLink[last];
  m_pPriority[best] = m_pPriority[last];
  m_pReach[best] = m_pReach[last];
  m_pFactor[best] = m_pFactor[last];
  m_pLayer[best] = m_pLayer[last];
  --m_nLast;
  return true;
}

int32 CLinkPQ::Find(int64 key) const {
  const int64* k = m_pKey;
  for (int32 i = 0; i <= m_nLast; ++i)
    if (k[i] == key) return i;
  return -1;
}
