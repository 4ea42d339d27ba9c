#include "SearchSys/inc/Routing/PRObjectsExt.h"

#include "Platform/System.h"

uint32 CRoutingHashTable::Hash(int64 key) {
  uint64 k = uint64(key);
  uint32 h = 0x8601B7DFu ^ uint32(k & 0xFF);
  for (int i = 1; i < 8; ++i) {
    h *= 0x1B3u;
    h ^= uint32((k >> (8 * i)) & 0xFF);
  }
  return h;
}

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

void CRoutingHashTable::Clear(TLinkInfo* slots, uint32 count) {
  for (uint32 i = 0; i < count; ++i) slots[i] = TLinkInfo();
}

TLinkInfo* CRoutingHashTable::Lookup(int64 key, bool insert) {
  const uint32 c = m_nCapacity;
  if (!m_pSlots || c < 3) return nullptr;
  const uint32 h = Hash(key);
  uint32 i = h % c;
  const uint32 step = c - 2 - (h % (c - 2));
  while (m_pSlots[i].nIndex != key && m_pSlots[i].nIndex != TQ7INT64_MAX) i = (i + step) % c;
  TLinkInfo* slot = &m_pSlots[i];
  if (slot->nIndex == key || !insert) return slot;
  if (m_nCount > (c / 10) * 9) return nullptr;
  slot->nIndex = key;
  ++m_nCount;
  return slot;
}

void CLinkPQ::Bind(TPqElementLink* elements) {
  // The parallel arrays take 33 of the 40 bytes per element the storage has.
  static_assert(3 * sizeof(int64) + sizeof(int32) + sizeof(float) + sizeof(uint8) <= sizeof(TPqElementLink),
                "the queue's fields fit in its storage");
  uint8* base = reinterpret_cast<uint8*>(elements);
  const size_t n = kMAX_PQ_ELEMENTS;
  m_pKey = reinterpret_cast<int64*>(base);
  m_pSeek = reinterpret_cast<int64*>(base + n * sizeof(int64));
  m_pUFLink = reinterpret_cast<int64*>(base + 2 * n * sizeof(int64));
  m_pPriority = reinterpret_cast<int32*>(base + 3 * n * sizeof(int64));
  m_pFactor = reinterpret_cast<float*>(base + 3 * n * sizeof(int64) + n * sizeof(int32));
  m_pLayer = base + 3 * n * sizeof(int64) + n * (sizeof(int32) + sizeof(float));
  m_nLast = -1;
}

TPqElementLink CLinkPQ::At(int32 i) const {
  TPqElementLink e;
  e.nKey = m_pKey[i];
  e.nSeekPosition = m_pSeek[i];
  e.nUFLink = m_pUFLink[i];
  e.nPriority = m_pPriority[i];
  e.fCostFactor = m_pFactor[i];
  e.uiLayer = m_pLayer[i];
  return e;
}

CLinkPQ::TPushResult CLinkPQ::Push(const TPqElementLink& element) {
  int32 i = Find(element.nKey);
  if (i >= 0) {
    if (element.nPriority < m_pPriority[i]) {
      m_pPriority[i] = element.nPriority;
      return ePushLowered;
    }
    return ePushUnchanged;
  }
  return Append(element);
}

CLinkPQ::TPushResult CLinkPQ::Append(const TPqElementLink& element) {
  // Never past the queue's last element: the caller fails the search.
  TQ7_ASSERT_TEXT(m_nLast < int32(kMAX_PQ_ELEMENTS) - 1, "N < kMAX_PQ_ELEMENTS - 1");
  if (m_nLast >= int32(kMAX_PQ_ELEMENTS) - 1) return ePushFull;
  const int32 i = ++m_nLast;
  m_pKey[i] = element.nKey;
  m_pSeek[i] = element.nSeekPosition;
  m_pUFLink[i] = element.nUFLink;
  m_pPriority[i] = element.nPriority;
  m_pFactor[i] = element.fCostFactor;
  m_pLayer[i] = element.uiLayer;
  return ePushAppended;
}

bool CLinkPQ::PopMin(TPqElementLink& out) {
  if (m_nLast < 0) return false;
  // The smallest priority first (four independent minima), then its first index.
  const int32* p = m_pPriority;
  const int32 n = m_nLast + 1;
  int32 m0 = p[0], m1 = m0, m2 = m0, m3 = m0;
  int32 i = 1;
  for (; i + 3 < n; i += 4) {
    m0 = p[i] < m0 ? p[i] : m0;
    m1 = p[i + 1] < m1 ? p[i + 1] : m1;
    m2 = p[i + 2] < m2 ? p[i + 2] : m2;
    m3 = p[i + 3] < m3 ? p[i + 3] : m3;
  }
  for (; i < n; ++i) m0 = p[i] < m0 ? p[i] : m0;
  m0 = m1 < m0 ? m1 : m0;
  m2 = m3 < m2 ? m3 : m2;
  const int32 least = m2 < m0 ? m2 : m0;
  int32 best = 0;
  while (p[best] != least) ++best;
  out = At(best);
  const int32 last = m_nLast;
  m_pKey[best] = m_pKey[last];
  m_pSeek[best] = m_pSeek[last];
  m_pUFLink[best] = m_pUFLink[last];
  m_pPriority[best] = m_pPriority[last];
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
