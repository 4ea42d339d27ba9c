// The reading buffers of a map reader (sized once per map, one recursive lock
// per buffer), the search work buffers, and the process-wide registry that
// holds both per map together with the process-wide route preferences.
#pragma once
#include <atomic>

#include "Platform/TQ7MemMgr.h"
#include "Platform/ThreadSync.h"
#include "Platform/stl/deque.h"
#include "SearchSys/inc/Common/LinkRecords.h"

class CMapBaseValues;
class IRoadNetworkReader;
struct TRoutePreferences;

// Lock order: lock 0 before any of 1, 2, 3; never two of 1 to 3 at once.
class CReadingBuffers : public tq7Alloc {
 public:
  enum TBufKind { EBUF_MAIN = 0, EBUF_LINK = 1, EBUF_RECORD = 2, EBUF_LINK2 = 3, kKinds = 4 };
  enum { kLockKinds = kKinds, kMatchLock = EBUF_LINK2, kMainMinimum = 2097152, kLinkFixed = 66624 };

  CReadingBuffers();
  virtual ~CReadingBuffers();

  // Buffer sizes of a map: X = 10 x points + 16 x signs + 6 x lanes; main =
  // max(X + 20, tile bound, 2 MiB (dropped with noMinimum)), link buffers X +
  // 66624, record buffer X + 20.
  static void SizesFor(uint32 maxPoints, uint32 maxSigns, uint32 maxLanes, uint32 tileBound1, uint32 tileBound2,
                       bool noMinimum, uint32 sizes[kKinds]);
  static void SizesFor(const CMapBaseValues& base, bool noMinimum, uint32 sizes[kKinds]);

  // (Re)allocates the four buffers under all four locks; nothing happens
  // when the sizes are the current ones. A failed allocation leaves that
  // buffer null with size 0.
  void SetBufferSizes(uint32 main, uint32 link, uint32 record, uint32 link2);
  void FreeBuffers();
  uint32 GetBufferSize(uint32 kind) const { return kind < kKinds ? m_sizes[kind] : 0; }
  uint8* GetBuffer(uint32 kind) const { return kind < kKinds ? m_buffers[kind] : nullptr; }
  virtual tq7PCriticalSection* GetLock(uint32 kind);
  // The main buffer's used mark (a scratch stack under lock 0).
  uint32 GetUsed() const { return m_used[EBUF_MAIN]; }
  void SetUsed(uint32 val);

  // Locking with the owner remembered, so a reader can check that its caller
  // holds the lock it needs.
  void Lock(int32 kind);
  void Unlock(int32 kind);
  bool IsHeldByCaller(int32 kind) const;

  // The decoded link work record of route calculation's link matching.
  TLinkAllData* GetLinkBuffer() { return &m_link; }
  // Clears the link work record and returns it.
  TLinkAllData* ResetLinkBuffer(TLinkAllData* link);

 private:
  uint8* m_buffers[kKinds] = {nullptr, nullptr, nullptr, nullptr};
  uint32 m_sizes[kKinds] = {0, 0, 0, 0};
  uint32 m_used[kKinds] = {0, 0, 0, 0};
  tq7PCriticalSection m_locks[kKinds];
  std::atomic<uint64> m_owners[kKinds] = {};
  int32 m_depths[kKinds] = {0, 0, 0, 0};
  TLinkAllData m_link;
};

// Holds one lock of a reader's reading buffers for a scope (none without buffers).
class CReadingBuffersLock {
 public:
  CReadingBuffersLock(CReadingBuffers* buffers, int32 kind) : m_buffers(buffers), m_kind(kind) {
    if (m_buffers) m_buffers->Lock(kind);
  }
  ~CReadingBuffersLock() {
    if (m_buffers) m_buffers->Unlock(m_kind);
  }
  CReadingBuffersLock(const CReadingBuffersLock&) = delete;
  CReadingBuffersLock& operator=(const CReadingBuffersLock&) = delete;

 private:
  CReadingBuffers* m_buffers;
  int32 m_kind;
};

// The search work buffers of a map. There is no reserved memory region on
// this platform, so every buffer comes from the engine memory manager.
class CAlgorithmsBuffer : public tq7Alloc {
 public:
  enum TBufType { EBUF_DATA = 0, EBUF_AUX = 1, EBUF_HASHTABLE = 2, EBUF_COUNT = 3 };
  // Route calculation's main work block is its hash table.
  static constexpr TBufType EBUF_MAIN = EBUF_HASHTABLE;

  CAlgorithmsBuffer() {}
  ~CAlgorithmsBuffer() { Release(); }
  // Gives buffer kind the size (data and hash table rounded up to the
  // allocation granularity, auxiliary exact); 0 releases it. True when the
  // buffer exists afterwards (or size 0 was asked).
  bool InitBuffer(TBufType kind, uint32 size, bool fromExtension);
  void Release();
  bool IsValid(TBufType kind) const { return kind < EBUF_COUNT && m_blocks[kind] != nullptr; }
  // Handing a block out forgets the state its last user left it in.
  void* GetBuffer(TBufType kind) const {
    if (kind >= EBUF_COUNT) return nullptr;
    m_cleanStamps[kind] = 0;
    return m_blocks[kind];
  }
  // A mark that the block's last user set when it left the block in a state
  // it can reuse without setting it up again (0: none). Handing the block
  // out, resizing or releasing it clears the mark.
  uint32 GetCleanStamp(TBufType kind) const { return kind < EBUF_COUNT ? m_cleanStamps[kind] : 0; }
  void SetCleanStamp(TBufType kind, uint32 stamp) {
    if (kind < EBUF_COUNT && m_blocks[kind]) m_cleanStamps[kind] = stamp;
  }
  uint32 GetBufferSize(TBufType kind) const { return kind < EBUF_COUNT ? m_sizes[kind] : 0; }
  uint32 GetSize(TBufType kind) const { return GetBufferSize(kind); }

 private:
  void* m_blocks[EBUF_COUNT] = {nullptr, nullptr, nullptr};
  uint32 m_sizes[EBUF_COUNT] = {0, 0, 0};
  mutable uint32 m_cleanStamps[EBUF_COUNT] = {0, 0, 0};
};

// One map's resources, keyed by the map id (low word; all bits set for a
// caller without a map reader) and a high word.
struct TSearchResourcesEntry : public tq7Alloc {
  CReadingBuffers readingBuffers;
  CAlgorithmsBuffer algorithmsBuffer;
  IRoadNetworkReader* sharedReader = nullptr;
  uint32 referenceCount = 0;
  uint32 keyLow = 0;
  uint32 keyHigh = 0;
};

// One per process, in static-data slot 1; entries live as long as it does.
class TSearchResourcesRegistry : public tq7Alloc {
 public:
  enum { kSlot = 1 };
  static bool Create();
  static TSearchResourcesRegistry* Get();
  static void Destroy();
  // The entry of key, created when absent (null when that fails).
  TSearchResourcesEntry* FindOrCreateEntry(uint64 key);
  TRoutePreferences* GetRoutePreferences() const { return m_pRoutePreferences; }
  uint32 GetEntryCount() const { return m_entries.size(); }

 private:
  tq7std::deque<TSearchResourcesEntry*> m_entries;
  TRoutePreferences* m_pRoutePreferences = nullptr;
};
