// tq7std_ex::shash_map: a fixed-size open-addressing table with double
// hashing. It never grows or rehashes; the key with all bits set marks a free
// slot and can never be stored.
#pragma once
#include <cstring>
#include <new>

#include "Platform/stl/vector.h"

namespace tq7std_ex {

// The low 32 bits of the key as an unsigned number.
template <typename Key>
struct _cache_hfnct {
  uint32 operator()(const Key& k) const { return static_cast<uint32>(static_cast<uint64>(k)); }
};
template <typename T>
struct _cache_hfnct<T*> {
  uint32 operator()(T* k) const { return static_cast<uint32>(reinterpret_cast<uintptr_t>(k)); }
};

template <typename Key, typename Value>
struct _shash_map_element {
  Key first;
  Value second;
};

template <typename Key>
struct _shash_set_element {
  Key first;
};

template <typename Element, typename Key, typename Hash>
class _shash {
 public:
  explicit _shash(uint32 requested)
      : m_slots(nullptr), m_count(0), m_used(0), m_longestProbe(0),
        m_empty(EmptyKey()), m_maxLoad(1.0f), m_erased(false) {
    uint32 m = NextPrime(requested);
    void* raw = tq7PMemMgr::Get()->Alloc(m * uint32(sizeof(Element)));
    if (!raw) return;
    std::memset(raw, 0, size_t(m) * sizeof(Element));
    m_slots = static_cast<Element*>(raw);
    m_count = m;
    for (uint32 i = 0; i < m; ++i) m_slots[i].first = m_empty;
  }
  virtual ~_shash() {
    tq7PMemMgr::Get()->Free(m_slots);
  }
  _shash(const _shash&) = delete;
  _shash& operator=(const _shash&) = delete;

  // Empties the element: its key becomes the empty marker.
  virtual void clear_element(Element& e) { e.first = m_empty; }

  uint32 slot_count() const { return m_count; }
  uint32 size() const { return m_used; }
  uint32 longest_probe() const { return m_longestProbe; }
  bool erased() const { return m_erased; }
  static Key EmptyKey() {
    Key k;
    std::memset(static_cast<void*>(&k), 0xFF, sizeof k);
    return k;
  }
  Element* slots() { return m_slots; }
  uint32 slot_index(const Element* e) const { return static_cast<uint32>(e - m_slots); }

  // The slot of key, or null.
  Element* find(const Key& key) {
    bool found = false;
    Element* e = Probe(key, false, found);
    return found ? e : nullptr;
  }

  // The key's slot: found tells whether it was there; a new slot holds the
  // key and the caller fills the value. Null when there is no slot.
  Element* find_or_insert(const Key& key, bool& found) {
    found = false;
    return Probe(key, true, found);
  }

  void erase(Element* e) {
    if (!e || e->first == m_empty) return;
    clear_element(*e);
    --m_used;
    m_erased = true;
  }
  // Empties every slot; the count, the longest probe and the erased mark
  // start again.
  void reset() {
    for (uint32 i = 0; i < m_count; ++i)
      if (!(m_slots[i].first == m_empty)) clear_element(m_slots[i]);
    m_used = 0;
    m_longestProbe = 0;
    m_erased = false;
  }
  // A new, empty slot array of the smallest prime >= max(requested, 3)
  // slots; false, and the table as it was, when it cannot be allocated.
  bool resize(uint32 requested) {
    uint32 m = NextPrime(requested);
    void* raw = tq7PMemMgr::Get()->Alloc(m * uint32(sizeof(Element)));
    if (!raw) return false;
    reset();
    tq7PMemMgr::Get()->Free(m_slots);
    std::memset(raw, 0, size_t(m) * sizeof(Element));
    m_slots = static_cast<Element*>(raw);
    m_count = m;
    for (uint32 i = 0; i < m; ++i) m_slots[i].first = m_empty;
    return true;
  }
  // The share of slots that may be used; accepted in (0, 1.1].
  bool set_max_load(float f) {
    if (!(f > 0.0f) || f > 1.1f) return false;
    m_maxLoad = f;
    return true;
  }
  float max_load() const { return m_maxLoad; }
  bool erase_key(const Key& key) {
    Element* e = find(key);
    if (!e) return false;
    erase(e);
    return true;
  }

 protected:
  static uint32 NextPrime(uint32 b) {
    if (b < 3) b = 3;
    for (uint32 n = b;; ++n) {
      bool prime = true;
      for (uint32 d = 2; uint64(d) * d <= n; ++d) {
        if (n % d == 0) {
          prime = false;
          break;
        }
      }
      if (prime) return n;
    }
  }

  // The next slot of a probe sequence (step is below m).
  static uint32 Next(uint32 at, uint32 step, uint32 m) {
    at += step;
    return at >= m ? at - m : at;
  }

  Element* Probe(const Key& key, bool insert, bool& found) {
    found = false;
    if (m_count == 0 || key == m_empty) return nullptr;
    uint32 m = m_count;
    uint32 h = Hash()(key) % m;
    if (m_slots[h].first == key) {
      found = true;
      return &m_slots[h];
    }
    uint32 step = m - 2 - (h % (m - 2));
    if (m_erased) {
      uint32 at = h;
      for (uint32 probes = 1; probes <= m_longestProbe; ++probes) {
        if (m_slots[at].first == key) {
          found = true;
          return &m_slots[at];
        }
        at = Next(at, step, m);
      }
      if (!insert) return nullptr;
    }
    uint32 at = h;
    for (uint32 probes = 1; probes <= m; ++probes) {
      Element& e = m_slots[at];
      if (!m_erased && e.first == key) {
        found = true;
        return &e;
      }
      if (e.first == m_empty) {
        if (!insert) return nullptr;
        if (double(m_used) > double(m) * m_maxLoad) return nullptr;
        e.first = key;
        ++m_used;
        if (probes > m_longestProbe) m_longestProbe = probes;
        return &e;
      }
      at = Next(at, step, m);
    }
    return nullptr;
  }

  Element* m_slots;
  uint32 m_count;
  uint32 m_used;
  uint32 m_longestProbe;
  Key m_empty;
  float m_maxLoad;
  bool m_erased;
};

template <typename Key, typename Value, typename Hash = _cache_hfnct<Key>>
class shash_map : public _shash<_shash_map_element<Key, Value>, Key, Hash> {
  typedef _shash<_shash_map_element<Key, Value>, Key, Hash> Base;

 public:
  typedef _shash_map_element<Key, Value> element;
  explicit shash_map(uint32 requested) : Base(requested) {}
  ~shash_map() override {}

  void clear_element(element& e) override {
    e.first = this->m_empty;
    release_value(e.second);
  }
  // Releases a value when its slot is cleared (nothing for plain values).
  virtual void release_value(Value&) {}

  // The value of key, or null.
  Value* lookup(const Key& key) {
    element* e = Base::find(key);
    return e ? &e->second : nullptr;
  }
  // Inserts or replaces; false when there is no slot.
  bool insert(const Key& key, const Value& value) {
    bool found;
    element* e = Base::find_or_insert(key, found);
    if (!e) return false;
    e->second = value;
    return true;
  }
};

template <typename Key, typename Hash = _cache_hfnct<Key>>
class shash_set : public _shash<_shash_set_element<Key>, Key, Hash> {
  typedef _shash<_shash_set_element<Key>, Key, Hash> Base;

 public:
  explicit shash_set(uint32 requested) : Base(requested) {}
  bool insert(const Key& key) {
    bool found;
    return Base::find_or_insert(key, found) != nullptr;
  }
  bool contains(const Key& key) { return Base::find(key) != nullptr; }
};

}  // namespace tq7std_ex
