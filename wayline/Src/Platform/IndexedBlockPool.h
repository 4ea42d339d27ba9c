// A fixed number of reusable memory blocks for arrays that live for one
// call (screen points, sample grids). Each block starts at a given size; a
// block handed out for a larger request first grows to that request,
// rounded up to the growth step, and keeps its size afterwards. When every
// block is out, Alloc gives null.
#pragma once
#include "Platform/ThreadSync.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

class TIndexedBlockPool : public tq7Alloc {
 public:
  // Fails (IsValid false) when the first blocks cannot be had.
  TIndexedBlockPool(uint32 blockCount, uint32 blockSize, uint32 growth);
  ~TIndexedBlockPool();
  TIndexedBlockPool(const TIndexedBlockPool&) = delete;
  TIndexedBlockPool& operator=(const TIndexedBlockPool&) = delete;

  bool IsValid() const { return m_pBlocks != nullptr; }
  // A free block of at least size bytes, or null when all are out or the
  // block cannot grow to the size.
  void* Alloc(uint32 size);
  // Gives back a block of this pool; anything else is ignored.
  void Free(void* block);

 private:
  struct TBlock {
    void* data;
    uint32 size;
    bool used;
  };
  TBlock* m_pBlocks = nullptr;
  uint32 m_count = 0;
  uint32 m_growth = 1;
  tq7PCriticalSection m_lock;
};
