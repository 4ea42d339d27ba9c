/*
 * Lends heap blocks as scratch memory and takes them back, keeping the free ones in a list
 * threaded through their headers by index. Init builds that list, Get takes its head and Release
 * puts a block back at the head, so the block given back last is lent first. Because the links are
 * indexes into m_blocks, a block can move when it grows and only its own entry has to change.
 */
#include "Platform/BuffSystem/BufferPool.h"

#include "Platform/Logger.h"
#include "Platform/TQ7MemMgr.h"

namespace {
// Header plus data area, or 0 when that does not fit 32 bits.
uint32 BlockBytes(int32 capacity, uint32 header) {
  if (capacity < 0 || uint32(capacity) > 0xFFFFFFFFu - header) return 0;
  return header + uint32(capacity);
}
}  // namespace

bool tq7PBufferPool::Init(int32 count, int32 size, int32 growth, int32 allowNew) {
  Clear();
  if (count < 0 || size < 0) return false;
  if (!m_blocks.resize(uint32(count), nullptr)) {
    m_blocks.clear_failed();
    return false;
  }
  for (int32 i = count - 1; i >= 0; --i) {
    const uint32 bytes = BlockBytes(size, sizeof(Block));
    Block* b = bytes ? static_cast<Block*>(TQ7Alloc(bytes)) : nullptr;
    if (!b) {
      Clear();
      return false;
    }
    b->capacity = size;
    b->index = i;
    // Links run in index order: three blocks give 0, 1, 2, then kNone.
    b->nextFree = i + 1 < count ? i + 1 : kNone;
    b->pad = 0;
    m_blocks[uint32(i)] = b;
  }
  m_freeHead = count > 0 ? 0 : kNone;
  m_growth = growth;
  m_newBlockSize = allowNew == 1 ? size : -1;
  return true;
}

void* tq7PBufferPool::Get(int32 minSize) {
  if (m_freeHead == kNone) {
    if (m_newBlockSize == -1) return nullptr;
    const uint32 bytes = BlockBytes(m_newBlockSize, sizeof(Block));
    Block* b = bytes ? static_cast<Block*>(TQ7Alloc(bytes)) : nullptr;
    if (!b) return nullptr;
    b->capacity = m_newBlockSize;
    b->index = int32(m_blocks.size());
    b->nextFree = kNone;
    b->pad = 0;
    if (!m_blocks.push_back(b)) {
      m_blocks.clear_failed();
      TQ7Free(b);
      return nullptr;
    }
    m_freeHead = b->index;
  }
  Block* b = m_blocks[uint32(m_freeHead)];
  if (minSize > b->capacity) {
    int32 grown = b->capacity;
    // With capacity 100 and growth 50, a request for 120 gives 150 and one for 400 gives 400. The
    // sum is held at 0x7FFFFFFF so that it cannot overflow int32.
    grown = (m_growth > 0 && grown > 0x7FFFFFFF - m_growth) ? 0x7FFFFFFF : grown + (m_growth > 0 ? m_growth : 0);
    const int32 capacity = minSize > grown ? minSize : grown;
    const uint32 bytes = BlockBytes(capacity, sizeof(Block));
    Block* nb = bytes ? static_cast<Block*>(TQ7Realloc(b, bytes)) : nullptr;
    if (!nb) return nullptr;
    nb->capacity = capacity;
    // Reallocation may move the block, so its entry must follow; index and nextFree came along
    // with the header.
    m_blocks[uint32(nb->index)] = nb;
    b = nb;
  }
  // Unlinked only now, so that a failed growth above leaves the free list as it was.
  m_freeHead = b->nextFree;
  b->nextFree = kBorrowed;
  return b->Data();
}

void tq7PBufferPool::Release(void* data) {
  if (!data) return;
  Block* b = BlockOf(data);
  // Only a borrowed block of this pool: its index lies in the list, the
  // entry there is this block, and it is not free already (a second release
  // would link it twice and hand the same memory to two borrowers).
  const int32 index = b->index;
  if (index < 0 || uint32(index) >= m_blocks.size() || m_blocks[uint32(index)] != b || b->nextFree != kBorrowed) {
    TQ7_LOG(TQ7_LOG_ERROR, "tq7PBufferPool::Release - not a borrowed block of this pool (%p)", data);
    return;
  }
  b->nextFree = m_freeHead;
  m_freeHead = index;
}

void tq7PBufferPool::Clear() {
  for (uint32 i = 0; i < m_blocks.size(); ++i) TQ7Free(m_blocks[i]);
  m_blocks.clear();
  m_freeHead = kNone;
}
