// A pool of reusable heap blocks that drawing code borrows as scratch
// buffers and gives back, so that the work of a frame does not allocate and
// free memory over and over. A plain value member of its owner, used by one
// thread at a time.
#pragma once
#include "Platform/TQ7Types.h"
#include "Platform/stl/deque.h"

class tq7PBufferPool {
 public:
  tq7PBufferPool() {}
  ~tq7PBufferPool() { Clear(); }
  tq7PBufferPool(const tq7PBufferPool&) = delete;
  tq7PBufferPool& operator=(const tq7PBufferPool&) = delete;

  // Replaces the content by count free blocks of size bytes; growth is the
  // least number of bytes a too small block grows by; allowNew 1 lets Get
  // make blocks of size bytes once none is free. False (and an empty pool)
  // when memory runs out.
  bool Init(int32 count, int32 size, int32 growth, int32 allowNew);
  // A data area of at least minSize bytes, or null (no free block and no new
  // blocks allowed, or no memory).
  void* Get(int32 minSize);
  // Gives back a data area Get returned; null is ignored, and so is (with a
  // log line) anything that is not a borrowed block of this pool.
  void Release(void* data);
  // Frees every block, borrowed or not.
  void Clear();

  int32 BlockCount() const { return int32(m_blocks.size()); }

 private:
  struct Block {
    int32 capacity;
    int32 index;
    // The next free block; kBorrowed while a borrower holds the block.
    int32 nextFree;
    int32 pad;
    unsigned char* Data() { return reinterpret_cast<unsigned char*>(this + 1); }
  };
  enum : int32 { kNone = -1, kBorrowed = -2 };
  static Block* BlockOf(void* data) { return reinterpret_cast<Block*>(data) - 1; }

  tq7std::deque<Block*> m_blocks;
  int32 m_freeHead = kNone;
  int32 m_growth = 0;
  int32 m_newBlockSize = -1;
};
