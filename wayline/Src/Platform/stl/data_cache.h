// data_cache: a fixed pool of entries reached through a hash table of 64-bit
// keys, with a most- to least-recently-used order. A new key takes the least
// recently used entry that may be reused; an entry can be unbound from its
// key. Storage comes from the engine memory manager; nothing throws.
#pragma once
#include <new>

#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/mru_ring.h"

namespace tq7std {

// Smallest prime not below n (n >= 2).
inline uint32 next_prime(uint32 n) {
  if (n <= 2) return 2;
  for (uint32 c = n | 1;; c += 2) {
    bool prime = true;
    for (uint32 d = 3; uint64(d) * d <= c; d += 2)
      if (c % d == 0) {
        prime = false;
        break;
      }
    if (prime) return c;
  }
}

template <typename T>
class data_cache {
 public:
  enum : uint32 { kNone = 0xFFFFFFFFu };
  data_cache() {}
  virtual ~data_cache() { Free(); }
  data_cache(const data_cache&) = delete;
  data_cache& operator=(const data_cache&) = delete;

  // Buckets: the smallest prime >= max(3, trunc(wanted / loadFactor)); the
  // pool holds trunc(buckets x loadFactor) entries. wanted 0 frees all.
  bool Resize(uint32 wanted, float loadFactor) {
    Free();
    if (wanted == 0) return true;
    if (!(loadFactor > 0.0f && loadFactor <= 1.1f)) return false;
    uint32 w = uint32(double(wanted) / loadFactor);
    uint32 buckets = next_prime(w < 3 ? 3 : w);
    uint32 entries = uint32(double(buckets) * loadFactor);
    if (entries == 0) entries = 1;
    m_pBuckets = static_cast<uint32*>(TQ7Alloc(buckets * 4));
    m_pEntries = static_cast<Entry*>(TQ7Alloc(entries * uint32(sizeof(Entry))));
    if (!m_pBuckets || !m_pEntries) {
      Free();
      return false;
    }
    for (uint32 i = 0; i < buckets; ++i) m_pBuckets[i] = kNone;
    for (uint32 i = 0; i < entries; ++i) {
      Entry* e = new (&m_pEntries[i]) Entry();
      e->prev = i == 0 ? entries - 1 : i - 1;
      e->next = i + 1 == entries ? 0 : i + 1;
    }
    m_head = 0;
    m_buckets = buckets;
    m_entries = entries;
    return true;
  }
  uint32 BucketCount() const { return m_buckets; }
  uint32 EntryCount() const { return m_entries; }
  uint32 UsedCount() const { return m_used; }

  // The entry of key, or null; touch makes it the most recent.
  T* Find(uint64 key, bool touch) {
    uint32 i = Lookup(key);
    if (i == kNone) return nullptr;
    if (touch) MoveToHead(i);
    return &m_pEntries[i].value;
  }
  // The entry of key; a new key takes the least recently used reusable entry
  // (isNew set), null when none may be reused.
  T* Get(uint64 key, bool& isNew) {
    isNew = false;
    if (!m_entries) return nullptr;
    uint32 i = Lookup(key);
    if (i != kNone) {
      MoveToHead(i);
      return &m_pEntries[i].value;
    }
    uint32 c = m_pEntries[m_head].prev;
    for (uint32 n = 0; n < m_entries; ++n, c = m_pEntries[c].prev) {
      Entry& e = m_pEntries[c];
      if (e.bucket == kNone || CanReuse(e.value)) break;
    }
    Entry& e = m_pEntries[c];
    if (e.bucket != kNone && !CanReuse(e.value)) return nullptr;
    if (e.bucket != kNone) Unlink(c);
    Bind(c, key);
    MoveToHead(c);
    isNew = true;
    return &e.value;
  }
  // Drops the binding of an entry and makes it the next one reused.
  void Unbind(T* value) {
    uint32 i = IndexOf(value);
    if (i == kNone || m_pEntries[i].bucket == kNone) return;
    Unlink(i);
    MoveToTail(i);
  }
  bool IsBound(const T* value) const {
    uint32 i = IndexOf(value);
    return i != kNone && m_pEntries[i].bucket != kNone;
  }
  uint64 KeyOf(const T* value) const { return m_pEntries[IndexOf(value)].key; }
  // Every entry bound to a key, in pool order.
  template <typename F>
  void ForEachBound(F f) {
    for (uint32 i = 0; i < m_entries; ++i)
      if (m_pEntries[i].bucket != kNone) f(m_pEntries[i].value);
  }
  template <typename F>
  void ForEachEntry(F f) {
    for (uint32 i = 0; i < m_entries; ++i) f(m_pEntries[i].value);
  }
  // Unbinds every entry.
  void UnbindAll() {
    for (uint32 i = 0; i < m_entries; ++i)
      if (m_pEntries[i].bucket != kNone) Unlink(i);
  }

 protected:
  // Whether a bound entry may be given to another key.
  virtual bool CanReuse(const T&) { return true; }

 private:
  struct Entry {
    T value;
    uint64 key = 0;
    uint32 bucket = kNone;  // its slot, kNone when free
    uint32 chain = kNone;   // next entry of the same slot
    uint32 prev = 0, next = 0;
  };
  uint32 IndexOf(const T* v) const {
    if (!m_pEntries) return kNone;
    const Entry* e = reinterpret_cast<const Entry*>(v);  // the value is the entry's first member
    if (e < m_pEntries || e >= m_pEntries + m_entries) return kNone;
    return uint32(e - m_pEntries);
  }
  uint32 Slot(uint64 key) const { return uint32((key ^ (key >> 29)) % m_buckets); }
  uint32 Lookup(uint64 key) const {
    if (!m_buckets) return kNone;
    for (uint32 i = m_pBuckets[Slot(key)]; i != kNone; i = m_pEntries[i].chain)
      if (m_pEntries[i].key == key) return i;
    return kNone;
  }
  void Bind(uint32 i, uint64 key) {
    uint32 s = Slot(key);
    m_pEntries[i].key = key;
    m_pEntries[i].bucket = s;
    m_pEntries[i].chain = m_pBuckets[s];
    m_pBuckets[s] = i;
    ++m_used;
  }
  void Unlink(uint32 i) {
    uint32 s = m_pEntries[i].bucket;
    uint32* link = &m_pBuckets[s];
    while (*link != kNone && *link != i) link = &m_pEntries[*link].chain;
    if (*link == i) *link = m_pEntries[i].chain;
    m_pEntries[i].bucket = kNone;
    m_pEntries[i].chain = kNone;
    --m_used;
  }
  void MoveToHead(uint32 i) { ring_move_to_head(m_pEntries, m_entries, m_head, i); }
  void MoveToTail(uint32 i) { ring_move_to_tail(m_pEntries, m_entries, m_head, i); }
  void Free() {
    if (m_pEntries)
      for (uint32 i = 0; i < m_entries; ++i) m_pEntries[i].~Entry();
    TQ7Free(m_pEntries);
    TQ7Free(m_pBuckets);
    m_pEntries = nullptr;
    m_pBuckets = nullptr;
    m_entries = m_buckets = m_used = 0;
    m_head = 0;
  }

  Entry* m_pEntries = nullptr;
  uint32* m_pBuckets = nullptr;
  uint32 m_entries = 0, m_buckets = 0, m_used = 0, m_head = 0;
};

}  // namespace tq7std
