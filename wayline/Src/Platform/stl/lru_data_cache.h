// tq7std_ex::data_cache: a fixed pool of entries kept in a most- to
// least-recently-used ring, reached through an open-addressed shash_map from
// key to entry. Everything is allocated at construction; Find never allocates.
// A miss hands out the least recently used entry that may be evicted, still
// holding its old value, for the caller to fill.
#pragma once
#include "Platform/stl/shash_map.h"

namespace tq7std_ex {

template <typename Entry, int Mode, typename Key, typename Hash = _cache_hfnct<Key>>
class data_cache {
 public:
  struct _chunk_data {
    Entry data;
    _chunk_data* prev;
    _chunk_data* next;
    int32 bucket;  // slot in the map, -1 when free
  };
  typedef shash_map<Key, _chunk_data*, Hash> map_type;

  // Buckets: the smallest prime >= trunc(capacity / ratio) + 1 (3 when that is
  // below 4); entries: trunc(buckets x ratio). Mode 1 is the only one there is.
  data_cache(uint32 capacity, int32 mode, float ratio)
      : m_map(BucketsFor(capacity, ratio)), m_pChunks(nullptr), m_nChunks(0), m_pHead(nullptr) {
    (void)mode;
    uint32 n = m_map.slot_count() ? uint32(float(m_map.slot_count()) * ratio) : 0;
    if (n == 0) return;
    void* raw = tq7PMemMgr::Get()->Alloc(n * uint32(sizeof(_chunk_data)));
    if (!raw) return;
    m_pChunks = static_cast<_chunk_data*>(raw);
    m_nChunks = n;
    for (uint32 i = 0; i < n; ++i) {
      _chunk_data* c = new (&m_pChunks[i]) _chunk_data();
      c->data = Entry();
      c->bucket = -1;
      c->prev = &m_pChunks[i == 0 ? n - 1 : i - 1];
      c->next = &m_pChunks[i + 1 == n ? 0 : i + 1];
    }
    m_pHead = &m_pChunks[0];
  }
  virtual ~data_cache() {
    for (uint32 i = 0; i < m_nChunks; ++i) m_pChunks[i].~_chunk_data();
    tq7PMemMgr::Get()->Free(m_pChunks);
  }
  data_cache(const data_cache&) = delete;
  data_cache& operator=(const data_cache&) = delete;

  // Whether an entry in use may be given to another key.
  virtual bool CanEvict(const Entry&) { return true; }

  uint32 BucketCount() const { return m_map.slot_count(); }
  uint32 EntryCount() const { return m_nChunks; }
  uint32 UsedCount() const { return m_map.size(); }

  // True on a hit (out = the entry). On a miss out is a recycled entry bound
  // to key that the caller fills, or null when none can be given.
  bool Find(const Key& key, Entry*& out, bool bTouch) {
    out = nullptr;
    bool found = false;
    typename map_type::element* e = m_map.find_or_insert(key, found);
    if (!e) return false;
    if (found) {
      if (bTouch) MoveToHead(e->second);
      out = &e->second->data;
      return true;
    }
    _chunk_data* c = PickVictim();
    if (!c) {
      m_map.erase(e);
      return false;
    }
    if (c->bucket >= 0) m_map.erase(&m_map.slots()[c->bucket]);
    c->bucket = int32(m_map.slot_index(e));
    e->second = c;
    if (bTouch) MoveToHead(c);
    out = &c->data;
    return false;
  }

  // The entry of key without binding a new one on a miss (null then).
  Entry* Lookup(const Key& key, bool bTouch) {
    typename map_type::element* e = m_map.find(key);
    if (!e) return nullptr;
    if (bTouch) MoveToHead(e->second);
    return &e->second->data;
  }

  // Unbinds the entry of key (its value reset); it is the next to be given
  // to a new key.
  void Erase(const Key& key) {
    typename map_type::element* e = m_map.find(key);
    if (!e) return;
    _chunk_data* c = e->second;
    m_map.erase(e);
    c->bucket = -1;
    c->data = Entry();
    MoveToHead(c);
    m_pHead = c->next;
  }

  // Calls f with every entry bound to a key.
  template <typename F>
  void ForEach(F f) {
    for (uint32 i = 0; i < m_nChunks; ++i)
      if (m_pChunks[i].bucket >= 0) f(m_pChunks[i].data);
  }

  // Unbinds every entry and resets its value.
  void Clear() {
    for (uint32 i = 0; i < m_nChunks; ++i) {
      _chunk_data& c = m_pChunks[i];
      if (c.bucket >= 0) {
        m_map.erase(&m_map.slots()[c.bucket]);
        c.bucket = -1;
      }
      c.data = Entry();
    }
  }

 private:
  static uint32 BucketsFor(uint32 capacity, float ratio) {
    uint32 b = uint32(float(capacity) / ratio) + 1;
    return b < 4 ? 3 : b;
  }
  _chunk_data* PickVictim() {
    if (!m_pHead) return nullptr;
    _chunk_data* start = m_pHead->prev;
    _chunk_data* c = start;
    while (c->bucket >= 0 && !CanEvict(c->data)) {
      c = c->prev;
      if (c == start) return nullptr;
    }
    return c;
  }
  void MoveToHead(_chunk_data* c) {
    if (c == m_pHead) return;
    c->prev->next = c->next;
    c->next->prev = c->prev;
    c->next = m_pHead;
    c->prev = m_pHead->prev;
    m_pHead->prev->next = c;
    m_pHead->prev = c;
    m_pHead = c;
  }

  map_type m_map;
  _chunk_data* m_pChunks;
  uint32 m_nChunks;
  _chunk_data* m_pHead;
};

}  // namespace tq7std_ex
