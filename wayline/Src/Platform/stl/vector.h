// tq7std::vector: a growable array whose storage comes from the engine memory
// manager. Nothing throws: a failed allocation leaves the vector unchanged
// and sets its failure flag.
#pragma once
#include <new>
#include <utility>

#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

namespace tq7std {

struct _ptr_provider_heap {};

// Provider is only a tag that distinguishes types; neither function uses it.
template <typename Provider>
struct allocator {
  static void* allocate(size_t bytes) {
    // Alloc takes a 32-bit size, so a larger request would be cut to a small block by the cast.
    if (bytes > 0xFFFFFFFFu) return nullptr;
    return tq7PMemMgr::Get()->Alloc(static_cast<uint32>(bytes));
  }
  static void deallocate(void* p) { tq7PMemMgr::Get()->Free(p); }
};

// Elements live in m_begin..m_end; the memory from m_end to m_capEnd is raw, so it needs placement
// new, not assignment. All three pointers are null until the first allocation.
template <typename T, typename A = allocator<_ptr_provider_heap>>
class vector {
 public:
  typedef T value_type;
  typedef T* iterator;
  typedef const T* const_iterator;
  typedef uint32 size_type;

  vector() : m_begin(nullptr), m_end(nullptr), m_capEnd(nullptr), m_failed(false) {}
  vector(const vector& other) : vector() { assign(other.begin(), other.end()); }
  ~vector() {
    clear();
    A::deallocate(m_begin);
  }
  vector& operator=(const vector& other) {
    if (this != &other) {
      // The storage is kept, and assign() replaces it only when it is too small.
      clear();
      assign(other.begin(), other.end());
    }
    return *this;
  }

  // Exchanges the storage of two vectors (no element is copied).
  void swap(vector& other) {
    std::swap(m_begin, other.m_begin);
    std::swap(m_end, other.m_end);
    std::swap(m_capEnd, other.m_capEnd);
    std::swap(m_failed, other.m_failed);
  }

  uint32 size() const { return static_cast<uint32>(m_end - m_begin); }
  uint32 capacity() const { return static_cast<uint32>(m_capEnd - m_begin); }
  bool empty() const { return m_end == m_begin; }
  bool failed() const { return m_failed; }
  void clear_failed() { m_failed = false; }

  T* begin() { return m_begin; }
  T* end() { return m_end; }
  const T* begin() const { return m_begin; }
  const T* end() const { return m_end; }
  T* data() { return m_begin; }
  const T* data() const { return m_begin; }
  T& operator[](uint32 i) { return m_begin[i]; }
  const T& operator[](uint32 i) const { return m_begin[i]; }
  T& front() { return *m_begin; }
  T& back() { return m_end[-1]; }
  const T& front() const { return *m_begin; }
  const T& back() const { return m_end[-1]; }

  bool push_back(const T& value) {
    if (m_end != m_capEnd) {
      new (m_end) T(value);
      ++m_end;
      return true;
    }
    // value may refer to an element of this vector; insert() copies it before the old block is
    // released.
    return insert(m_end, 1, value);
  }
  void pop_back() {
    if (m_end != m_begin) (--m_end)->~T();
  }

  // Inserts n copies of value before pos.
  bool insert(T* pos, uint32 n, const T& value) {
    if (n == 0) return true;
    // pos points into storage that may be replaced, so only its index is kept.
    uint32 index = static_cast<uint32>(pos - m_begin);
    uint32 count = size();
    uint32 cap = capacity();
    if (uint64(count) + n > cap) {
      // Capacity doubles up to 1000 and then grows by 1000, or by n when that is larger: 0 becomes
      // 1 for one element, 4 becomes 8, 5000 becomes 6000.
      uint32 g = cap < 1000 ? cap : 1000;
      uint64 newCap = uint64(cap) + (g > n ? g : n);
      T* fresh = Allocate(newCap);
      if (!fresh) return false;
      for (uint32 i = 0; i < index; ++i) new (fresh + i) T(m_begin[i]);
      for (uint32 i = 0; i < n; ++i) new (fresh + index + i) T(value);
      for (uint32 i = index; i < count; ++i) new (fresh + n + i) T(m_begin[i]);
      Release();
      m_begin = fresh;
      m_end = fresh + count + n;
      m_capEnd = fresh + newCap;
      return true;
    }
    // value may be one of the elements about to be shifted, so it is copied first.
    T copy(value);
    // Going from the back keeps a source from being overwritten before it is read. With count 5,
    // index 1 and n 2, elements 4 and 3 are constructed in raw slots 6 and 5, then 2 and 1 are
    // assigned to live slots 4 and 3.
    for (uint32 i = count; i-- > index;) {
      uint32 dest = i + n;
      if (dest >= count) {
        new (m_begin + dest) T(m_begin[i]);
      } else {
        m_begin[dest] = m_begin[i];
      }
    }
    for (uint32 j = index; j < index + n; ++j) {
      if (j >= count) {
        new (m_begin + j) T(copy);
      } else {
        m_begin[j] = copy;
      }
    }
    m_end += n;
    return true;
  }
  bool insert(T* pos, const T& value) { return insert(pos, 1, value); }

  bool reserve(uint32 n) {
    uint32 cap = capacity();
    if (n <= cap) return true;
    uint32 g = cap < 1000 ? cap : 1000;
    // The normal growth step is the minimum, so reserve(101) on a capacity of 100 gives 200.
    uint64 newCap = uint64(cap) + g;
    if (newCap < n) newCap = n;
    T* fresh = Allocate(newCap);
    if (!fresh) return false;
    uint32 count = size();
    for (uint32 i = 0; i < count; ++i) new (fresh + i) T(m_begin[i]);
    Release();
    m_begin = fresh;
    m_end = fresh + count;
    m_capEnd = fresh + newCap;
    return true;
  }

  bool resize(uint32 n, const T& value = T()) {
    uint32 count = size();
    if (n < count) {
      while (size() > n) pop_back();
      return true;
    }
    return insert(m_end, n - count, value);
  }

  T* erase(T* first, T* last) {
    if (first == last) return first;
    T* out = first;
    // Later elements move down by assignment and the leftover tail is destroyed. Capacity stays,
    // and first then points at the element after the removed range, or at the end.
    for (T* in = last; in != m_end; ++in, ++out) *out = *in;
    while (m_end != out) (--m_end)->~T();
    return first;
  }
  T* erase(T* pos) { return erase(pos, pos + 1); }

  void clear() {
    while (m_end != m_begin) (--m_end)->~T();
  }

  template <typename It>
  bool assign(It first, It last) {
    // The range must not lie in this vector, as its elements are destroyed here. A failure after
    // this point leaves the vector empty.
    clear();
    uint64 n = static_cast<uint64>(last - first);
    if (n > 0xFFFFFFFFu || !reserve(static_cast<uint32>(n))) return false;
    for (; first != last; ++first) new (m_end++) T(*first);
    return true;
  }

 private:
  T* Allocate(uint64 elements) {
    // The product is computed in 64 bits so that the size test sees the true value.
    void* p = (elements * sizeof(T) > 0xFFFFFFFFull) ? nullptr : A::allocate(size_t(elements * sizeof(T)));
    m_failed = (p == nullptr);
    return static_cast<T*>(p);
  }
  // Leaves m_begin pointing at freed memory; insert() and reserve() set all three pointers right
  // afterwards.
  void Release() {
    clear();
    A::deallocate(m_begin);
  }

  T* m_begin;
  T* m_end;
  T* m_capEnd;
  bool m_failed;
};

}  // namespace tq7std
