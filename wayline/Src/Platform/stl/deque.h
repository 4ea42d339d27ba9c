// tq7std::deque: elements in fixed blocks of about 512 bytes (at least 10
// elements) reached through a map of block pointers; growing never moves the
// elements themselves. Nothing throws: a failed allocation leaves the deque
// unchanged and sets its failure flag.
#pragma once
#include <cstring>
#include <new>

#include "Platform/stl/vector.h"

namespace tq7std {

// Keeps a sequence in blocks that are added or freed at either end, so pushes and pops shift no
// elements. Element i sits at position m_start + i, counted across the blocks from map entry
// m_firstNode on; Slot does that arithmetic for the other methods. Pushes ask AddBlock for space,
// which asks MakeMapRoom for a free map entry, and pops free emptied blocks but keep one.
// Insertion, erasing, resizing and copying are built on these pushes and pops.
template <typename T, typename A = allocator<_ptr_provider_heap>>
class deque {
 public:
  typedef T value_type;
  // 8-byte elements give 64 per block; 100-byte ones would give 5 and are raised to 10, a block of
  // 1000 bytes.
  static constexpr uint32 kBlockElements = (512 / sizeof(T)) >= 10 ? uint32(512 / sizeof(T)) : 10u;
  static constexpr uint32 block_bytes() { return uint32(kBlockElements * sizeof(T)); }

  // Holds an index, not an address, so after push_front or pop_front the same iterator names a
  // different element.
  class iterator {
   public:
    iterator() : m_d(nullptr), m_i(0) {}
    iterator(deque* d, uint32 i) : m_d(d), m_i(i) {}
    T& operator*() const { return (*m_d)[m_i]; }
    T* operator->() const { return &(*m_d)[m_i]; }
    iterator& operator++() {
      ++m_i;
      return *this;
    }
    iterator& operator--() {
      --m_i;
      return *this;
    }
    iterator operator+(int32 k) const { return iterator(m_d, m_i + k); }
    int32 operator-(const iterator& o) const { return int32(m_i) - int32(o.m_i); }
    bool operator==(const iterator& o) const { return m_i == o.m_i && m_d == o.m_d; }
    bool operator!=(const iterator& o) const { return !(*this == o); }
    uint32 index() const { return m_i; }

   private:
    deque* m_d;
    uint32 m_i;
  };

  deque() : m_map(nullptr), m_mapSize(0), m_firstNode(0), m_lastNode(0), m_start(0), m_size(0), m_failed(false) {
    m_map = static_cast<T**>(A::allocate(sizeof(T*)));
    if (!m_map) {
      m_failed = true;
      return;
    }
    m_mapSize = 1;
    // One block exists from the start and stays while the deque is empty. If it cannot be had,
    // m_map goes back to null, which makes pushes fail.
    m_map[0] = static_cast<T*>(A::allocate(block_bytes()));
    if (!m_map[0]) {
      m_failed = true;
      A::deallocate(m_map);
      m_map = nullptr;
      m_mapSize = 0;
    }
  }
  deque(const deque& other) : deque() {
    for (uint32 i = 0; i < other.size(); ++i) push_back(other[i]);
  }
  deque& operator=(const deque& other) {
    if (this != &other) {
      clear();
      for (uint32 i = 0; i < other.size(); ++i) push_back(other[i]);
    }
    return *this;
  }
  ~deque() {
    clear();
    if (m_map) {
      for (uint32 n = m_firstNode; n <= m_lastNode; ++n) A::deallocate(m_map[n]);
      A::deallocate(m_map);
    }
  }

  // Exchanges the contents without copying an element.
  void swap(deque& other) {
    T** map = m_map; m_map = other.m_map; other.m_map = map;
    uint32 t = m_mapSize; m_mapSize = other.m_mapSize; other.m_mapSize = t;
    t = m_firstNode; m_firstNode = other.m_firstNode; other.m_firstNode = t;
    t = m_lastNode; m_lastNode = other.m_lastNode; other.m_lastNode = t;
    t = m_start; m_start = other.m_start; other.m_start = t;
    t = m_size; m_size = other.m_size; other.m_size = t;
    bool f = m_failed; m_failed = other.m_failed; other.m_failed = f;
  }

  uint32 size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  bool failed() const { return m_failed; }
  void clear_failed() { m_failed = false; }
  // Entries of the block map (allocated, used or not).
  uint32 map_size() const { return m_mapSize; }

  T& operator[](uint32 i) { return *Slot(i); }
  const T& operator[](uint32 i) const { return *const_cast<deque*>(this)->Slot(i); }
  T& front() { return *Slot(0); }
  T& back() { return *Slot(m_size - 1); }
  iterator begin() { return iterator(this, 0); }
  iterator end() { return iterator(this, m_size); }

  bool push_back(const T& value) {
    if (!m_map) return Fail();
    T copy(value);
    if (m_start + m_size == (m_lastNode - m_firstNode + 1) * kBlockElements) {
      if (!AddBlock(false)) return false;
    }
    new (Slot(m_size)) T(copy);
    ++m_size;
    return true;
  }

  bool push_front(const T& value) {
    if (!m_map) return Fail();
    T copy(value);
    if (m_start == 0) {
      if (!AddBlock(true)) return false;
      // Set only once the block exists, so a failure leaves the positions intact. With 64 per
      // block, the decrement below puts the new element at 63, the last place of the new block.
      m_start = kBlockElements;
    }
    --m_start;
    new (Slot(0)) T(copy);
    ++m_size;
    return true;
  }

  void pop_back() {
    if (m_size == 0) return;
    Slot(m_size - 1)->~T();
    --m_size;
    // Give back a last block that no element uses any more.
    while (m_lastNode > m_firstNode && m_start + m_size <= (m_lastNode - m_firstNode) * kBlockElements) {
      A::deallocate(m_map[m_lastNode]);
      m_map[m_lastNode--] = nullptr;
    }
    // Only one block remains here; restarting at 0 gives its full length to later push_back calls.
    if (m_size == 0) m_start = 0;
  }

  void pop_front() {
    if (m_size == 0) return;
    Slot(0)->~T();
    ++m_start;
    --m_size;
    if (m_start == kBlockElements && m_firstNode < m_lastNode) {
      A::deallocate(m_map[m_firstNode]);
      m_map[m_firstNode++] = nullptr;
      m_start = 0;
    }
    if (m_size == 0) m_start = 0;
  }

  // Inserts before index, moving the shorter side.
  bool insert(uint32 index, const T& value) {
    if (index >= m_size) return push_back(value);
    // Copied first because value may refer to an element that the shifting below overwrites.
    T copy(value);
    if (index < m_size / 2) {
      // Doubling the first element opens a place: inserting x at 1 in a b c d gives a a b c d,
      // then a x b c d.
      if (!push_front(*Slot(0))) return false;
      for (uint32 i = 1; i < index; ++i) *Slot(i) = *Slot(i + 1);
      *Slot(index) = copy;
    } else {
      if (!push_back(*Slot(m_size - 1))) return false;
      for (uint32 i = m_size - 2; i > index; --i) *Slot(i) = *Slot(i - 1);
      *Slot(index) = copy;
    }
    return true;
  }

  // Removes the element at index, moving the shorter side.
  void erase(uint32 index) {
    if (index >= m_size) return;
    if (index < m_size / 2) {
      for (uint32 i = index; i > 0; --i) *Slot(i) = *Slot(i - 1);
      pop_front();
    } else {
      for (uint32 i = index; i + 1 < m_size; ++i) *Slot(i) = *Slot(i + 1);
      pop_back();
    }
  }
  iterator erase(iterator pos) {
    erase(pos.index());
    // The unchanged index now names the element after the erased one, or equals end().
    return pos;
  }

  // Grows with copies of value (one block at a time, keeping the old size
  // when a block cannot be had) or shrinks from the back.
  bool resize(uint32 n, const T& value = T()) {
    uint32 old = m_size;
    while (m_size > n) pop_back();
    while (m_size < n) {
      if (!push_back(value)) {
        while (m_size > old) pop_back();
        return false;
      }
    }
    return true;
  }

  void clear() {
    while (m_size) pop_back();
  }

 private:
  // With 64 per block and m_start 63, i = 1 gives position 64: the second block, offset 0. The
  // index is not checked; i may equal m_size only after a push has made room.
  T* Slot(uint32 i) {
    uint32 pos = m_start + i;
    return m_map[m_firstNode + pos / kBlockElements] + pos % kBlockElements;
  }

  bool Fail() {
    m_failed = true;
    return false;
  }

  // Makes room for one more map entry at the front or the back.
  bool MakeMapRoom(bool atFront) {
    uint32 used = m_lastNode - m_firstNode + 1;
    bool room = atFront ? m_firstNode > 0 : m_lastNode + 1 < m_mapSize;
    if (room) return true;
    // The wanted side is full but the other has spare entries, so the pointers slide over there;
    // the ranges may overlap, hence memmove. Entries outside m_firstNode to m_lastNode may keep
    // stale pointers.
    uint32 freeOther = m_mapSize - used;
    if (freeOther >= 1) {
      uint32 target = atFront ? m_mapSize - used : 0;
      std::memmove(m_map + target, m_map + m_firstNode, used * sizeof(T*));
      m_firstNode = target;
      m_lastNode = target + used - 1;
      return true;
    }
    // Doubles while below 100 entries, then adds 100 at a time: 64 becomes 128, then 228.
    uint32 g = m_mapSize < 100 ? m_mapSize : 100;
    uint32 grown = m_mapSize + (g > 1 ? g : 1);
    T** fresh = static_cast<T**>(A::allocate(size_t(grown) * sizeof(T*)));
    if (!fresh) return Fail();
    std::memset(fresh, 0, size_t(grown) * sizeof(T*));
    // For the front, the new entries all go before the old ones: a full map of 4 becomes 8 with
    // its blocks at 4 to 7.
    uint32 target = atFront ? grown - used : m_firstNode;
    std::memcpy(fresh + target, m_map + m_firstNode, used * sizeof(T*));
    A::deallocate(m_map);
    m_map = fresh;
    m_mapSize = grown;
    m_firstNode = target;
    m_lastNode = target + used - 1;
    return true;
  }

  bool AddBlock(bool atFront) {
    if (!MakeMapRoom(atFront)) return false;
    T* block = static_cast<T*>(A::allocate(block_bytes()));
    if (!block) return Fail();
    // Getting a block clears an earlier failure, so failed() reflects the latest attempt to grow.
    m_failed = false;
    if (atFront) {
      m_map[--m_firstNode] = block;
    } else {
      m_map[++m_lastNode] = block;
    }
    return true;
  }

  T** m_map;
  uint32 m_mapSize;
  // First and last map entry that own a block, both inclusive; meaningful only while m_map is set.
  uint32 m_firstNode;
  uint32 m_lastNode;
  uint32 m_start;  // index of the first element inside the first block
  uint32 m_size;
  bool m_failed;
};

}  // namespace tq7std
