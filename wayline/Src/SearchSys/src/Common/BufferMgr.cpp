/*
 * Owns the memory that map reading and route search work in, and the registry that shares it per
 * map. CReadingBuffers holds the read buffers, each with its own re-entrant lock; SizesFor derives
 * their sizes from the map's limits and SetBufferSizes swaps them while holding all those locks.
 * CAlgorithmsBuffer keeps the search blocks. TSearchResourcesRegistry sits in a platform data slot
 * and finds the entry of a 64-bit key.
 */
#include "SearchSys/inc/Common/BufferMgr.h"

#include <pthread.h>

#include "Engine/MapRes/MapBaseValues.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"
#include "SearchSys/inc/Common/RoadNetwork.h"
#include "SearchSys/inc/Common/RoutePreferences.h"

CReadingBuffers::CReadingBuffers() {}

CReadingBuffers::~CReadingBuffers() { FreeBuffers(); }

void CReadingBuffers::SizesFor(uint32 maxPoints, uint32 maxSigns, uint32 maxLanes, uint32 tileBound1,
                               uint32 tileBound2, bool noMinimum, uint32 sizes[kKinds]) {
  // With 100 points, 10 signs and 8 lanes x is 1000 + 160 + 48 = 1208, so the record buffer gets
  // 1228 bytes. The main buffer also takes whole tile blocks, hence the larger of the two bounds.
  const uint32 x = 10 * maxPoints + 16 * maxSigns + 6 * maxLanes;
  uint32 bound = (tileBound1 < 1024 || tileBound1 == 0xFFFFFFFFu) ? 1024 : tileBound1;
  if (tileBound2 != 0xFFFFFFFFu && tileBound2 > bound) bound = tileBound2;
  uint32 main = x + 20;
  if (bound > main) main = bound;
  if (!noMinimum && main < kMainMinimum) main = kMainMinimum;
  sizes[EBUF_MAIN] = main;
  sizes[EBUF_LINK] = x + kLinkFixed;
  sizes[EBUF_RECORD] = x + 20;
  sizes[EBUF_LINK2] = x + kLinkFixed;
}

void CReadingBuffers::SizesFor(const CMapBaseValues& base, bool noMinimum, uint32 sizes[kKinds]) {
  // The map's largest link record is X + 20.
  SizesFor(base.LINK_MAX_SHAPE_POINTS, base.LANE_COUNT_A, base.LANE_COUNT_B, base.GetTileBlockSizeBound1(),
           base.GetTileBlockSizeBound2(), noMinimum, sizes);
}

void CReadingBuffers::SetBufferSizes(uint32 main, uint32 link, uint32 record, uint32 link2) {
  const uint32 wanted[kKinds] = {main, link, record, link2};
  bool same = true;
  for (int32 k = 0; k < kKinds; ++k) same = same && wanted[k] == m_sizes[k];
  // Equal sizes leave the buffers, and any data in them, untouched. A failed allocation leaves its
  // size at 0, so the same request tries again next time.
  if (same) return;
  // Taken in rising order and held until the new buffers are in place, so no other thread loses a
  // buffer while it holds the lock.
  for (int32 k = 0; k < kKinds; ++k) Lock(k);
  FreeBuffers();
  for (int32 k = 0; k < kKinds; ++k) {
    if (!wanted[k]) continue;
    m_buffers[k] = static_cast<uint8*>(TQ7Alloc(wanted[k]));
    if (m_buffers[k]) m_sizes[k] = wanted[k];
  }
  for (int32 k = kKinds - 1; k >= 0; --k) Unlock(k);
}

void CReadingBuffers::FreeBuffers() {
  for (int32 k = 0; k < kKinds; ++k) {
    m_sizes[k] = 0;
    m_used[k] = 0;
    TQ7Free(m_buffers[k]);
    m_buffers[k] = nullptr;
  }
}

tq7PCriticalSection* CReadingBuffers::GetLock(uint32 kind) { return kind < kKinds ? &m_locks[kind] : nullptr; }

void CReadingBuffers::SetUsed(uint32 val) {
  TQ7_ASSERT_TEXT(val <= m_sizes[EBUF_MAIN], "(uint32)val<=m_nSize1");
  m_used[EBUF_MAIN] = val;
}

void CReadingBuffers::Lock(int32 kind) {
  if (kind < 0 || kind >= kKinds) return;
  // The holder locking again only counts (only the holder sees itself as owner).
  if (m_owners[kind].load(std::memory_order_relaxed) == uint64(pthread_self())) {
    ++m_depths[kind];
    return;
  }
  m_locks[kind].Lock(1);
  // Owner and depth are written under the lock; another thread may read a stale owner, but not its
  // own id.
  m_owners[kind].store(uint64(pthread_self()));
  ++m_depths[kind];
}

void CReadingBuffers::Unlock(int32 kind) {
  if (kind < 0 || kind >= kKinds) return;
  if (--m_depths[kind] != 0) return;
  // Cleared before the mutex opens, or it could wipe the id the next holder has just stored.
  m_owners[kind].store(0);
  m_locks[kind].Unlock();
}

bool CReadingBuffers::IsHeldByCaller(int32 kind) const {
  if (kind < 0 || kind >= kKinds) return false;
  return m_owners[kind].load() == uint64(pthread_self());
}

TLinkAllData* CReadingBuffers::ResetLinkBuffer(TLinkAllData* link) {
  if (link) link->Reset();
  return link;
}

bool CAlgorithmsBuffer::InitBuffer(TBufType kind, uint32 size, bool) {
  if (kind >= EBUF_COUNT) return false;
  uint32 rounded = size;
  if (kind != EBUF_AUX && size) {
    tq7PSystem* system = tq7PSystem::Get();
    const uint32 shift = system ? system->GetGranularityShift() : 2;
    const uint32 mask = (uint32(1) << shift) - 1;
    // The rounding below would wrap past 32 bits. With a shift of 2, size 5 becomes (5 + 3) & ~3 =
    // 8.
    if (size > 0xFFFFFFFFu - mask) return false;
    rounded = (size + mask) & ~mask;
  }
  // An equal rounded size keeps the block and its contents; a different one frees the block first,
  // so the old contents are lost even when the new allocation fails.
  if (rounded == m_sizes[kind] && (rounded == 0 || m_blocks[kind])) return true;
  TQ7Free(m_blocks[kind]);
  m_blocks[kind] = nullptr;
  m_sizes[kind] = 0;
  m_cleanStamps[kind] = 0;
  if (!rounded) return true;
  m_blocks[kind] = TQ7Alloc(rounded);
  if (m_blocks[kind]) m_sizes[kind] = rounded;
  return m_blocks[kind] != nullptr;
}

void CAlgorithmsBuffer::Release() {
  for (int32 k = 0; k < EBUF_COUNT; ++k) {
    TQ7Free(m_blocks[k]);
    m_blocks[k] = nullptr;
    m_sizes[k] = 0;
    m_cleanStamps[k] = 0;
  }
}

bool TSearchResourcesRegistry::Create() {
  if (Get()) return true;
  TSearchResourcesRegistry* r = new TSearchResourcesRegistry();
  if (!r) return false;
  r->m_pRoutePreferences = new TRoutePreferences();
  if (!r->m_pRoutePreferences) {
    delete r;
    return false;
  }
  tq7Platform::SetStaticDataSlot(kSlot, r);
  return true;
}

TSearchResourcesRegistry* TSearchResourcesRegistry::Get() {
  return static_cast<TSearchResourcesRegistry*>(tq7Platform::GetStaticDataSlot(kSlot));
}

void TSearchResourcesRegistry::Destroy() {
  TSearchResourcesRegistry* r = Get();
  if (!r) return;
  // Emptied first: the reader destructors run below look the registry up, and must find none
  // instead of entries being torn down.
  tq7Platform::SetStaticDataSlot(kSlot, nullptr);
  delete r->m_pRoutePreferences;
  for (uint32 i = 0; i < r->m_entries.size(); ++i) {
    TSearchResourcesEntry* e = r->m_entries[i];
    // A shared reader still held goes with its entry (installed ones belong to their caller).
    if (e->sharedReader) delete e->sharedReader;
    delete e;
  }
  delete r;
}

TSearchResourcesEntry* TSearchResourcesRegistry::FindOrCreateEntry(uint64 key) {
  const uint32 low = uint32(key), high = uint32(key >> 32);
  // Entries are held by pointer, so one handed out keeps its address while the list grows.
  for (uint32 i = 0; i < m_entries.size(); ++i)
    if (m_entries[i]->keyHigh == high && m_entries[i]->keyLow == low) return m_entries[i];
  TSearchResourcesEntry* e = new TSearchResourcesEntry();
  if (!e) return nullptr;
  e->keyLow = low;
  e->keyHigh = high;
  if (!m_entries.push_back(e)) {
    delete e;
    return nullptr;
  }
  return e;
}
