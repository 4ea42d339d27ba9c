/*
 * Hands out reference counts from a pool that is made on first use. Take and AddUser each add a
 * user, Give and RemoveUser each remove one, and the last removal destroys the pool with all its
 * blocks, so every successful AddUser needs exactly one RemoveUser.
 */
#include "Engine/MapOverlay/OverlayPtr.h"

namespace {

struct TPool {
  // A slot is a count while in use and a list link while free. Both start at the same address,
  // which lets Give turn a count back into its slot.
  union TSlot {
    TSharedPtrRefAllocator_Overlay::TCount count;
    TSlot* next;
    TSlot() : next(nullptr) {}
  };
  struct TBlock {
    TBlock* next;
    TSlot slots[TSharedPtrRefAllocator_Overlay::kBlockCounts];
  };
  TSlot* free = nullptr;
  TBlock* blocks = nullptr;
  uint32 users = 0;
  uint32 blockCount = 0;

  ~TPool() {
    while (blocks) {
      TBlock* b = blocks;
      blocks = b->next;
      TQ7Free(b);
    }
  }
  bool Grow() {
    void* raw = TQ7Alloc(uint32(sizeof(TBlock)));
    if (!raw) return false;
    TBlock* b = static_cast<TBlock*>(raw);
    b->next = blocks;
    blocks = b;
    ++blockCount;
    // Links from the last slot to the first, so slot 0 is handed out first.
    for (uint32 i = TSharedPtrRefAllocator_Overlay::kBlockCounts; i-- > 0;) {
      b->slots[i].next = free;
      free = &b->slots[i];
    }
    return true;
  }
};

TPool* g_pool = nullptr;

bool EnsurePool() {
  if (g_pool) return true;
  void* raw = TQ7Alloc(uint32(sizeof(TPool)));
  if (!raw) return false;
  g_pool = new (raw) TPool();
  return true;
}

void DropUser() {
  if (!g_pool || g_pool->users == 0) return;
  if (--g_pool->users == 0) {
    g_pool->~TPool();
    TQ7Free(g_pool);
    g_pool = nullptr;
  }
}

}  // namespace

TSharedPtrRefAllocator_Overlay::TCount* TSharedPtrRefAllocator_Overlay::Take() {
  if (!EnsurePool()) return nullptr;
  if (!g_pool->free) {
    if (!g_pool->Grow()) {
      // A new pool without a block has no user to remove it later; going from 0 to 1 and back
      // destroys it.
      if (g_pool->users == 0) {
        ++g_pool->users;
        DropUser();
      }
      return nullptr;
    }
  }
  TPool::TSlot* s = g_pool->free;
  // The link must be read before the count is constructed over it.
  g_pool->free = s->next;
  TCount* c = new (&s->count) TCount(1);
  ++g_pool->users;
  return c;
}

void TSharedPtrRefAllocator_Overlay::Give(TCount* count) {
  if (!count || !g_pool) return;
  count->~TCount();
  TPool::TSlot* s = reinterpret_cast<TPool::TSlot*>(count);
  s->next = g_pool->free;
  g_pool->free = s;
  // Comes last, as it may free the block that holds s.
  DropUser();
}

bool TSharedPtrRefAllocator_Overlay::AddUser() {
  if (!EnsurePool()) return false;
  ++g_pool->users;
  return true;
}

void TSharedPtrRefAllocator_Overlay::RemoveUser() { DropUser(); }

bool TSharedPtrRefAllocator_Overlay::Exists() { return g_pool != nullptr; }
uint32 TSharedPtrRefAllocator_Overlay::UserCount() { return g_pool ? g_pool->users : 0; }
uint32 TSharedPtrRefAllocator_Overlay::BlockCount() { return g_pool ? g_pool->blockCount : 0; }
