#include "Engine/MapOverlay/Traffic/BlockAllocator.h"

#include "Platform/TQ7Platform.h"

TBlockAllocator::TBlockAllocator() {
  tq7PBlockAllocMgr* manager = tq7Platform::GetBlockAllocMgr();
  if (!manager) {
    // No platform running (a tool, a test of the routing data alone): the
    // blocks come from a manager of the allocator's own.
    m_pOwnManager = new tq7PBlockAllocMgr(nullptr, 0, tq7Platform::kArenaBlockSize, 0);
    manager = m_pOwnManager;
  }
  if (manager) m_pArena = new tq7PBlockAlloc(manager, 0);
}

TBlockAllocator::~TBlockAllocator() {
  delete m_pArena;
  delete m_pOwnManager;
}
