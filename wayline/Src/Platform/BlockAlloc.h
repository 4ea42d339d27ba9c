// Arenas: many small allocations with one lifetime taken from large blocks,
// given back all at once. The block-allocation manager keeps released blocks
// for reuse and returns surplus ones to the heap when asked to trim.
#pragma once
#include "Platform/ThreadSync.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/stl/vector.h"

struct tq7PBlockDesc {
  enum : uint32 { kFree = 1u << 31, kHeap = 1u << 30, kSizeMask = (1u << 30) - 1 };
  void* block;
  uint32 bits;  // free, taken from the heap, size in bytes
  tq7PBlockDesc* prev;
  tq7PBlockDesc* next;

  uint32 Size() const { return bits & kSizeMask; }
  bool IsFree() const { return (bits & kFree) != 0; }
  bool IsHeap() const { return (bits & kHeap) != 0; }
};

class tq7PBlockAllocMgr : public tq7PThreadSafe, public tq7Alloc {
 public:
  // Blocks are at least minBlockSize bytes; limit 0 means none. A region
  // size without a base is ignored.
  tq7PBlockAllocMgr(void* regionBase, uint32 regionSize, uint32 minBlockSize, uint32 limit);
  ~tq7PBlockAllocMgr() override;
  tq7PCriticalSection* GetCriticalSection() override { return &m_lock; }

  // The smallest free block of at least size bytes, or a new one; null when
  // none can be had (also for sizes the 30-bit size field cannot hold).
  tq7PBlockDesc* AcquireBlock(uint32 size);
  void ReleaseBlock(tq7PBlockDesc* desc);
  // Gives free heap blocks back, smallest first, aiming at ratio x the
  // bytes in use and keeping at least keepBytes.
  void Trim(float ratio, uint32 keepBytes);

  uint32 GetRegionFree() const { return m_regionSize - m_regionUsed; }
  void* GetRegionCursor() const { return static_cast<char*>(m_regionBase) + m_regionUsed; }
  uint32 GetBlockCount() const;

 private:
  void Unlink(tq7PBlockDesc* d);
  void InsertBefore(tq7PBlockDesc* d, tq7PBlockDesc* before);

  tq7PBlockDesc* m_head;
  tq7PBlockDesc* m_tail;
  uint32 m_minBlockSize;
  uint32 m_limit;
  uint32 m_heapBytes;
  uint32 m_regionBytes;
  uint32 m_freeHeapBytes;
  uint32 m_freeRegionBytes;
  void* m_regionBase;
  uint32 m_regionSize;
  uint32 m_regionUsed;
  tq7PCriticalSection m_lock;
};

class tq7PBlockAlloc : public tq7Alloc {
 public:
  // Arena allocations are rounded to this many bytes (aligned for 8-byte
  // values on 64-bit hosts).
  enum { kGranule = 8 };
  tq7PBlockAlloc(tq7PBlockAllocMgr* manager, uint8 resetAtScopeEnd);
  // On the platform's manager.
  explicit tq7PBlockAlloc(uint8 resetAtScopeEnd = 0);
  ~tq7PBlockAlloc();
  tq7PBlockAlloc(const tq7PBlockAlloc&) = delete;
  tq7PBlockAlloc& operator=(const tq7PBlockAlloc&) = delete;

  void* Alloc(uint32 size);
  // Gives every block back to the manager; the arena stays usable.
  void Reset();
  bool ResetsAtScopeEnd() const { return m_resetAtScopeEnd != 0; }
  uint32 GetBlockCount() const { return m_nodes.size(); }

 private:
  struct Node {
    tq7PBlockDesc* desc;
    uint32 left;
  };
  tq7std::vector<Node> m_nodes;  // the front node is tried first
  tq7PBlockAllocMgr* m_pMgr;
  uint8 m_resetAtScopeEnd;
};

// Makes an arena the calling thread's current one for the scope.
class tq7PBlockAllocScope {
 public:
  explicit tq7PBlockAllocScope(tq7PBlockAlloc* arena);
  ~tq7PBlockAllocScope();
  tq7PBlockAllocScope(const tq7PBlockAllocScope&) = delete;
  tq7PBlockAllocScope& operator=(const tq7PBlockAllocScope&) = delete;

 private:
  tq7PBlockAlloc* m_pArena;
  tq7PBlockAlloc* m_pPrevious;
};
