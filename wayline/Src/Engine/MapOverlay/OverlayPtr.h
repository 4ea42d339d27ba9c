// Shared pointers of the overlay objects (definitions, quadtrees, tiles,
// items, icons). Their reference counts come from one process-wide pool of
// pooled counts instead of the heap, so the many short-lived pointers of a
// frame cost no allocation.
#pragma once
#include <atomic>
#include <utility>

#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

// The pool of reference counts: free counts on a singly linked list inside
// blocks of 128 counts, grown by one block when the list is empty. The user
// counter counts the live counts plus one per overlay quadtrees manager;
// when it drops to zero the pool and its blocks go. The free list is not
// locked (all overlay work runs on the engine timer thread); the counts
// themselves change atomically.
class TSharedPtrRefAllocator_Overlay {
 public:
  enum : uint32 { kBlockCounts = 128 };
  typedef std::atomic<int32> TCount;

  // A new count of 1, null when the pool or a block cannot be had.
  static TCount* Take();
  static void Give(TCount* count);
  // A manager counts as a user; false when the pool cannot be made.
  static bool AddUser();
  static void RemoveUser();

  // For tests and the benchmarks: whether the pool exists, its users and blocks.
  static bool Exists();
  static uint32 UserCount();
  static uint32 BlockCount();
};

template <class T>
class TOverlayPtr {
 public:
  typedef TSharedPtrRefAllocator_Overlay::TCount TCount;
  TOverlayPtr() : m_p(nullptr), m_c(nullptr) {}
  TOverlayPtr(std::nullptr_t) : m_p(nullptr), m_c(nullptr) {}
  // Takes ownership of p (deleted when the count cannot be taken: the
  // pointer then stays null).
  explicit TOverlayPtr(T* p) : m_p(nullptr), m_c(nullptr) {
    if (!p) return;
    m_c = TSharedPtrRefAllocator_Overlay::Take();
    if (!m_c) {
      delete p;
      return;
    }
    m_p = p;
  }
  TOverlayPtr(const TOverlayPtr& o) : m_p(o.m_p), m_c(o.m_c) { AddRef(); }
  TOverlayPtr(TOverlayPtr&& o) noexcept : m_p(o.m_p), m_c(o.m_c) { o.m_p = nullptr, o.m_c = nullptr; }
  template <class U>
  TOverlayPtr(const TOverlayPtr<U>& o) : m_p(o.m_p), m_c(o.m_c) {
    AddRef();
  }
  ~TOverlayPtr() { Drop(); }
  TOverlayPtr& operator=(const TOverlayPtr& o) {
    TOverlayPtr copy(o);
    Swap(copy);
    return *this;
  }
  TOverlayPtr& operator=(TOverlayPtr&& o) noexcept {
    Swap(o);
    return *this;
  }
  void Swap(TOverlayPtr& o) {
    std::swap(m_p, o.m_p);
    std::swap(m_c, o.m_c);
  }
  void reset() {
    TOverlayPtr empty;
    Swap(empty);
  }
  T* get() const { return m_p; }
  T* operator->() const { return m_p; }
  T& operator*() const { return *m_p; }
  explicit operator bool() const { return m_p != nullptr; }
  int32 use_count() const { return m_c ? m_c->load() : 0; }
  bool operator==(const TOverlayPtr& o) const { return m_p == o.m_p; }
  bool operator!=(const TOverlayPtr& o) const { return m_p != o.m_p; }

  // The same object seen as U (it must be one).
  template <class U>
  TOverlayPtr<U> StaticCast() const {
    TOverlayPtr<U> out;
    out.m_p = static_cast<U*>(m_p);
    out.m_c = m_c;
    out.AddRef();
    return out;
  }

 private:
  template <class U>
  friend class TOverlayPtr;
  void AddRef() {
    if (m_c) m_c->fetch_add(1, std::memory_order_relaxed);
  }
  void Drop() {
    if (m_c && m_c->fetch_sub(1, std::memory_order_acq_rel) == 1) {
      delete m_p;
      TSharedPtrRefAllocator_Overlay::Give(m_c);
    }
    m_p = nullptr, m_c = nullptr;
  }
  T* m_p;
  TCount* m_c;
};

// Makes an object of T (an engine class) with its count from the pool;
// null when either cannot be had.
template <class T, class... A>
TOverlayPtr<T> MakeOverlayPtr(A&&... args) {
  return TOverlayPtr<T>(new T(std::forward<A>(args)...));
}
