/*
 * Hands out memory from a fixed table of blocks, marking entries used or free under one lock. The
 * constructor publishes the table after every allocation has succeeded; until then the count is
 * zero, so Alloc finds nothing and returns null.
 */
#include "Platform/IndexedBlockPool.h"

TIndexedBlockPool::TIndexedBlockPool(uint32 blockCount, uint32 blockSize, uint32 growth)
    : m_growth(growth ? growth : 1) {
  if (blockCount == 0 || blockCount > 0xFFFF) return;
  TBlock* blocks = static_cast<TBlock*>(TQ7Alloc(blockCount * uint32(sizeof(TBlock))));
  if (!blocks) return;
  for (uint32 i = 0; i < blockCount; ++i) {
    blocks[i].size = blockSize;
    blocks[i].used = false;
    blocks[i].data = blockSize ? TQ7Alloc(blockSize) : nullptr;
    if (blockSize && !blocks[i].data) {
      for (uint32 j = 0; j < i; ++j) TQ7Free(blocks[j].data);
      TQ7Free(blocks);
      return;
    }
  }
  m_pBlocks = blocks;
  m_count = blockCount;
}

TIndexedBlockPool::~TIndexedBlockPool() {
  for (uint32 i = 0; i < m_count; ++i) TQ7Free(m_pBlocks[i].data);
  TQ7Free(m_pBlocks);
}

void* TIndexedBlockPool::Alloc(uint32 size) {
  if (size == 0) size = 1;
  tq7PAutoLock lock(m_lock);
  TBlock* pick = nullptr;
  for (uint32 i = 0; i < m_count; ++i) {
    TBlock& b = m_pBlocks[i];
    if (b.used) continue;
    // The first free block that fits wins, even if a later one fits more closely.
    if (b.size >= size) {
      pick = &b;
      break;
    }
    if (!pick || b.size > pick->size) pick = &b;  // the largest one grows least
  }
  if (!pick) return nullptr;
  if (pick->size < size) {
    // Rounds up to a multiple of m_growth: 5000 bytes with a step of 4096 become 8192. The sum is
    // done in 64 bits so that a size near the uint32 limit cannot wrap to a small one.
    const uint64 rounded = (uint64(size) + m_growth - 1) / m_growth * m_growth;
    if (rounded > 0x7FFFFFFF) return nullptr;
    void* grown = TQ7Realloc(pick->data, uint32(rounded));
    if (!grown) return nullptr;  // the block keeps its old memory
    pick->data = grown;
    pick->size = uint32(rounded);
  }
  pick->used = true;
  return pick->data;
}

void TIndexedBlockPool::Free(void* block) {
  if (!block) return;
  tq7PAutoLock lock(m_lock);
  for (uint32 i = 0; i < m_count; ++i)
    if (m_pBlocks[i].data == block) m_pBlocks[i].used = false;
}
