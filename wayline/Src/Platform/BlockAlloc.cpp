/*
 * Hands out large blocks from a fixed region or the heap and carves small allocations from them.
 * The manager keeps all blocks in one list, free ones first in ascending size and those in use
 * behind them; its searches and trimming rely on that order. An arena takes blocks from the
 * manager, cuts pieces off its front block and returns everything in one reset. A scope object
 * makes an arena current for its thread and puts the previous one back at the end.
 */
#include "Platform/BlockAlloc.h"

#include "Platform/Logger.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"

tq7PBlockAllocMgr::tq7PBlockAllocMgr(void* regionBase, uint32 regionSize, uint32 minBlockSize, uint32 limit)
    : m_head(nullptr), m_tail(nullptr), m_minBlockSize(minBlockSize), m_limit(limit), m_heapBytes(0),
      m_regionBytes(0), m_freeHeapBytes(0), m_freeRegionBytes(0), m_regionBase(regionBase),
      m_regionSize(regionBase ? regionSize : 0), m_regionUsed(0) {}

tq7PBlockAllocMgr::~tq7PBlockAllocMgr() {
  bool leaks = false;
  for (tq7PBlockDesc* d = m_head; d;) {
    tq7PBlockDesc* next = d->next;
    if (!d->IsFree()) leaks = true;
    // Only heap blocks are freed; region memory belongs to whoever supplied it. The descriptors
    // come from the heap in both cases.
    if (d->IsHeap()) TQ7Free(d->block);
    TQ7Free(d);
    d = next;
  }
  m_head = m_tail = nullptr;
  if (leaks) {
    tq7PLogRecord::Begin(TQ7_LOG_FATAL, "virtual tq7PBlockAllocMgr::~tq7PBlockAllocMgr()", __FILE__, __LINE__, "E")
        .Write("Block allocator leaks detected");
  }
}

uint32 tq7PBlockAllocMgr::GetBlockCount() const {
  uint32 n = 0;
  for (tq7PBlockDesc* d = m_head; d; d = d->next) ++n;
  return n;
}

void tq7PBlockAllocMgr::Unlink(tq7PBlockDesc* d) {
  if (d->prev) {
    d->prev->next = d->next;
  } else {
    m_head = d->next;
  }
  if (d->next) {
    d->next->prev = d->prev;
  } else {
    m_tail = d->prev;
  }
  // Cleared so that the descriptor can be inserted again anywhere.
  d->prev = d->next = nullptr;
}

void tq7PBlockAllocMgr::InsertBefore(tq7PBlockDesc* d, tq7PBlockDesc* before) {
  if (!before) {
    d->prev = m_tail;
    d->next = nullptr;
    if (m_tail) {
      m_tail->next = d;
    } else {
      m_head = d;
    }
    m_tail = d;
    return;
  }
  d->next = before;
  d->prev = before->prev;
  if (before->prev) {
    before->prev->next = d;
  } else {
    m_head = d;
  }
  before->prev = d;
}

tq7PBlockDesc* tq7PBlockAllocMgr::AcquireBlock(uint32 size) {
  if (size > tq7PBlockDesc::kSizeMask) return nullptr;
  tq7PAutoLock lock(m_lock);
  uint32 want = size > m_minBlockSize ? size : m_minBlockSize;
  // Tested again because the minimum block size may have raised the request.
  if (want > tq7PBlockDesc::kSizeMask) return nullptr;
  // The free blocks ascend in size, so the first that is large enough is also the smallest. With
  // 4096 and 16384 free, a request for 5000 takes the 16384 block.
  tq7PBlockDesc* d = m_head;
  while (d && d->IsFree() && d->Size() < want) d = d->next;
  if (d && d->IsFree()) {
    if (d->IsHeap()) {
      m_freeHeapBytes -= d->Size();
    } else {
      m_freeRegionBytes -= d->Size();
    }
  } else {
    // The limit covers every byte held, free blocks included; the sum is made in 64 bits so that
    // it cannot wrap.
    if (m_limit && uint64(m_heapBytes) + m_regionBytes + want > m_limit) return nullptr;
    d = static_cast<tq7PBlockDesc*>(TQ7Alloc(sizeof(tq7PBlockDesc)));
    if (!d) return nullptr;
    d->prev = d->next = nullptr;
    // The region is used up before the heap. m_regionUsed only grows: a released region block is
    // reused as a block, never merged back.
    if (m_regionBase && uint64(m_regionUsed) + want <= m_regionSize) {
      d->block = static_cast<char*>(m_regionBase) + m_regionUsed;
      d->bits = want;
      m_regionUsed += want;
      m_regionBytes += want;
    } else {
      d->block = TQ7Alloc(want);
      if (!d->block) {
        TQ7Free(d);
        return nullptr;
      }
      d->bits = want | tq7PBlockDesc::kHeap;
      m_heapBytes += want;
    }
    InsertBefore(d, nullptr);
  }
  // Moves a reused block from the free run at the front to the blocks in use at the back; a new
  // block is already there.
  Unlink(d);
  InsertBefore(d, nullptr);
  d->bits &= ~tq7PBlockDesc::kFree;
  return d;
}

void tq7PBlockAllocMgr::ReleaseBlock(tq7PBlockDesc* desc) {
  if (!desc) return;
  tq7PAutoLock lock(m_lock);
  // Each acquired block must be released once only, since every call adds its size to the free
  // totals.
  desc->bits |= tq7PBlockDesc::kFree;
  if (desc->IsHeap()) {
    m_freeHeapBytes += desc->Size();
  } else {
    m_freeRegionBytes += desc->Size();
  }
  // Taken out first so that the search below does not meet the block itself.
  Unlink(desc);
  tq7PBlockDesc* at = m_head;
  while (at && at->IsFree() && at->Size() < desc->Size()) at = at->next;
  InsertBefore(desc, at);
}

void tq7PBlockAllocMgr::Trim(float ratio, uint32 keepBytes) {
  tq7PAutoLock lock(m_lock);
  uint32 total = m_heapBytes + m_regionBytes;
  if (m_heapBytes == 0 || total <= keepBytes) return;
  uint32 freeBytes = m_freeHeapBytes + m_freeRegionBytes;
  uint32 inUse = total - freeBytes;
  // With nothing in use the ratio has no meaning and the division is skipped.
  if (inUse != 0 && !(float(freeBytes) / float(inUse) > ratio)) return;
  int64 release = int64(freeBytes) - int64(uint32(float(inUse) * ratio));
  // With 60 KB free, 40 KB in use and ratio 0.5, the target is 60 - 20 = 40 KB; keepBytes of 80 KB
  // lowers it to 100 - 80 = 20 KB.
  if (release > int64(total) - int64(keepBytes)) release = int64(total) - int64(keepBytes);
  for (tq7PBlockDesc* d = m_head; d && release >= 1 && d->IsFree();) {
    tq7PBlockDesc* next = d->next;
    // Region blocks are passed over, as they cannot go back to the heap.
    if (d->IsHeap()) {
      uint32 size = d->Size();
      release -= size;
      m_heapBytes -= size;
      m_freeHeapBytes -= size;
      TQ7Free(d->block);
      Unlink(d);
      TQ7Free(d);
    }
    d = next;
  }
}

tq7PBlockAlloc::tq7PBlockAlloc(tq7PBlockAllocMgr* manager, uint8 resetAtScopeEnd)
    : m_pMgr(manager), m_resetAtScopeEnd(resetAtScopeEnd) {
  TQ7_ASSERT_TEXT(m_pMgr != nullptr, "m_pMgr != NULL");
}

tq7PBlockAlloc::tq7PBlockAlloc(uint8 resetAtScopeEnd)
    : tq7PBlockAlloc(tq7Platform::GetBlockAllocMgr(), resetAtScopeEnd) {}

tq7PBlockAlloc::~tq7PBlockAlloc() { Reset(); }

void tq7PBlockAlloc::Reset() {
  for (uint32 i = 0; i < m_nodes.size(); ++i) {
    if (m_pMgr) m_pMgr->ReleaseBlock(m_nodes[i].desc);
  }
  // Every pointer handed out by Alloc is invalid from here on.
  m_nodes.clear();
}

void* tq7PBlockAlloc::Alloc(uint32 size) {
  if (!m_pMgr || size > tq7PBlockDesc::kSizeMask) return nullptr;
  // Rounds up to the granule: 13 becomes (13 + 7) & ~7 = 16.
  size = (size + (kGranule - 1)) & ~uint32(kGranule - 1);
  bool fits = !m_nodes.empty() && m_nodes[0].left >= size;
  if (!fits && m_nodes.size() >= 2 && m_nodes[1].left > m_nodes[0].left) {
    // Move the front node back behind the nodes with more room.
    Node front = m_nodes[0];
    uint32 at = 1;
    // With 16, 200 and 40 bytes left and 64 wanted, the order becomes 200, 40, 16 and the new
    // front fits.
    while (at < m_nodes.size() && m_nodes[at].left > front.left) {
      m_nodes[at - 1] = m_nodes[at];
      ++at;
    }
    m_nodes[at - 1] = front;
    fits = m_nodes[0].left >= size;
  }
  if (!fits) {
    tq7PBlockDesc* d = m_pMgr->AcquireBlock(size);
    if (!d) return nullptr;
    if (!m_nodes.insert(m_nodes.begin(), Node{d, d->Size()})) {
      m_pMgr->ReleaseBlock(d);
      return nullptr;
    }
  }
  Node& n = m_nodes[0];
  // Pieces are cut from the start of the block: 4096 bytes with 4000 left puts the next one at
  // offset 96.
  void* p = static_cast<char*>(n.desc->block) + (n.desc->Size() - n.left);
  n.left -= size;
  if (n.left <= 8 && m_nodes.size() > 1) {
    // Copied because n refers into the vector and the erase moves its elements.
    Node full = n;
    m_nodes.erase(m_nodes.begin());
    m_nodes.push_back(full);  // cannot fail: the erase left room
  }
  return p;
}

tq7PBlockAllocScope::tq7PBlockAllocScope(tq7PBlockAlloc* arena) : m_pArena(arena), m_pPrevious(nullptr) {
  TQ7_ASSERT_TEXT(arena != nullptr, "pAlloc != NULL");
  tq7PThreadData* data = tq7Platform::GetThreadData();
  if (data) {
    // Remembering the previous arena lets scopes nest; they must end in reverse order on the same
    // thread.
    m_pPrevious = data->currentArena;
    data->currentArena = arena;
  }
}

tq7PBlockAllocScope::~tq7PBlockAllocScope() {
  // The arena is still used here, so it must outlive the scope.
  if (m_pArena && m_pArena->ResetsAtScopeEnd()) m_pArena->Reset();
  tq7PThreadData* data = tq7Platform::GetThreadData();
  if (data) data->currentArena = m_pPrevious;
}
