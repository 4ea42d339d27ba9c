// A double-ended queue of overlay pointers stored in blocks of 64 entries,
// with an allocation-failed flag that every append sets when a block cannot
// be had. Emptied lists keep one block for the next frame.
#pragma once
#include <new>

#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"

// Entry i lives at position m_start + i, counted across all blocks: with m_start 60, entry 10 is
// at 70, which is block 1, slot 6. Blocks are raw memory, and only the m_size slots from m_start
// on hold constructed objects. Entries do not move when blocks are added.
template <class T>
class TOverlayBlockList {
 public:
  enum : uint32 { kBlockEntries = 64 };
  TOverlayBlockList() = default;
  ~TOverlayBlockList() {
    clear();
    for (uint32 i = 0; i < m_blocks.size(); ++i) TQ7Free(m_blocks[i]);
  }
  // A copy would share the blocks, and both destructors would free them.
  TOverlayBlockList(const TOverlayBlockList&) = delete;
  TOverlayBlockList& operator=(const TOverlayBlockList&) = delete;

  uint32 size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  bool failed() const { return m_failed; }
  void clear_failed() { m_failed = false; }
  T& operator[](uint32 i) { return *Slot(i); }
  const T& operator[](uint32 i) const { return *const_cast<TOverlayBlockList*>(this)->Slot(i); }

  bool push_back(const T& value) {
    // Slots in front of m_start count as used: start 60 and size 4 need 65 slots, hence a second
    // block.
    if (!Reserve(m_start + m_size + 1)) return Fail();
    new (Slot(m_size)) T(value);
    ++m_size;
    return true;
  }
  bool push_front(const T& value) {
    if (m_start == 0) {
      // a block in front
      void* raw = TQ7Alloc(uint32(sizeof(T) * kBlockEntries));
      if (!raw || !m_blocks.insert(m_blocks.begin(), static_cast<T*>(raw))) {
        if (raw) TQ7Free(raw);
        m_blocks.clear_failed();
        return Fail();
      }
      // The new block shifts every old entry by 64 positions, so m_start moves along; the new
      // entry then takes slot 63.
      m_start = kBlockEntries;
    }
    --m_start;
    new (Slot(0)) T(value);
    ++m_size;
    return true;
  }
  void pop_front() {
    if (!m_size) return;
    Slot(0)->~T();
    ++m_start, --m_size;
    // Appends cannot reuse popped slots until the list is empty and starts at 0 again.
    if (!m_size) m_start = 0;
  }
  // Destroys the entries but keeps the blocks for refilling. The failure flag also stays until
  // clear_failed.
  void clear() {
    for (uint32 i = 0; i < m_size; ++i) Slot(i)->~T();
    m_size = 0;
    m_start = 0;
  }
  uint32 BlockCount() const { return m_blocks.size(); }
  void swap(TOverlayBlockList& other) {
    m_blocks.swap(other.m_blocks);
    const uint32 start = m_start, size = m_size;
    const bool failed = m_failed;
    m_start = other.m_start, m_size = other.m_size, m_failed = other.m_failed;
    other.m_start = start, other.m_size = size, other.m_failed = failed;
  }

 private:
  T* Slot(uint32 i) {
    const uint32 at = m_start + i;
    return m_blocks[at / kBlockEntries] + at % kBlockEntries;
  }
  bool Reserve(uint32 entries) {
    while (m_blocks.size() * kBlockEntries < entries) {
      void* raw = TQ7Alloc(uint32(sizeof(T) * kBlockEntries));
      if (!raw) return false;
      if (!m_blocks.push_back(static_cast<T*>(raw))) {
        TQ7Free(raw);
        m_blocks.clear_failed();
        return false;
      }
    }
    return true;
  }
  bool Fail() {
    m_failed = true;
    return false;
  }
  tq7std::vector<T*> m_blocks;
  uint32 m_start = 0, m_size = 0;
  bool m_failed = false;
};
