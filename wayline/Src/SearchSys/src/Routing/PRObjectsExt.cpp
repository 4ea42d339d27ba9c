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

CLinkPQ::TPushResult CLinkPQ::Push(const TPqElementLink& element) {
  int32 i = Find(element.nKey);
  if (i >= 0) {
    if (element.nPriority < m_pElements[i].nPriority) {
      m_pElements[i].nPriority = element.nPriority;
      return ePushLowered;
    }
    return ePushUnchanged;
  }
  // Never past the queue's last element: the caller fails the search.
  TQ7_ASSERT_TEXT(m_nLast < int32(kMAX_PQ_ELEMENTS) - 1, "N < kMAX_PQ_ELEMENTS - 1");
  if (m_nLast >= int32(kMAX_PQ_ELEMENTS) - 1) return ePushFull;
  m_pElements[++m_nLast] = element;
  return ePushAppended;
}

bool CLinkPQ::PopMin(TPqElementLink& out) {
  if (m_nLast < 0) return false;
  int32 best = 0;
  for (int32 i = 1; i <= m_nLast; ++i)
    if (m_pElements[i].nPriority < m_pElements[best].nPriority) best = i;
  out = m_pElements[best];
  m_pElements[best] = m_pElements[m_nLast];
  --m_nLast;
  return true;
}

int32 CLinkPQ::Find(int64 key) const {
  for (int32 i = 0; i <= m_nLast; ++i)
    if (m_pElements[i].nKey == key) return i;
  return -1;
}
