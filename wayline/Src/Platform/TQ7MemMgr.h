// The engine memory manager: every engine block goes through it so that the
// engine knows how many bytes it holds and the most it ever held.
#pragma once
#include <atomic>
#include <new>

#include "Platform/TQ7Types.h"

class tq7PMemMgr {
 public:
  tq7PMemMgr();
  virtual ~tq7PMemMgr();

  // Records nothing (the limit is not enforced) and returns 1.
  int32 SetMemoryLimit(uint32 bytes);

  // A block of size bytes, or null after the out-of-memory steps.
  void* Alloc(uint32 size);
  void* Malloc(uint32 size) { return Alloc(size); }
  void Free(void* block);
  // Null block: Alloc. On failure the old block stays valid and null is returned.
  void* Realloc(void* block, uint32 size);
  // count x size bytes set to 0; null when the product does not fit 32 bits.
  void* Calloc(uint32 count, uint32 size);

  // Memory the engine holds outside the manager (system bitmaps).
  void AddExternalUsage(int32 delta);

  uint32 GetUsage() const { return m_inUse.load(std::memory_order_acquire); }
  uint32 GetBytesInUse() const { return GetUsage(); }
  uint32 GetPeak() const { return m_peak.load(std::memory_order_relaxed); }
  uint32 GetLastingPeak() const { return m_lastingPeak.load(std::memory_order_relaxed); }
  uint32 ResetPeak();

  // Logs the peak; with onlyWhenHigher only when it rose since the last log.
  void TrackAllocations(bool onlyWhenHigher);

  // Size recorded in front of a block from this manager.
  static uint32 BlockSize(const void* block);

  // The process-wide manager: the platform record's, or a fallback instance
  // while no platform record exists.
  static tq7PMemMgr* Get();

 private:
  void AllocFail(size_t size);
  void Account(uint32 size);
  void* RetryAlloc(size_t bytes);
  void* RetryRealloc(void* raw, size_t bytes);

  // Each counter on its own cache line: every allocation adds to the bytes
  // in use, while the marks are mostly only read.
  alignas(64) std::atomic<uint32> m_peak;
  uint32 m_loggedPeak;
  alignas(64) std::atomic<uint32> m_lastingPeak;
  alignas(64) std::atomic<uint32> m_inUse;
};

// Base of engine classes: their objects come from the engine memory manager.
// The operators never throw: a failed allocation makes `new` give null.
struct tq7Alloc {
  static void* operator new(size_t size) noexcept { return tq7PMemMgr::Get()->Alloc(static_cast<uint32>(size)); }
  static void* operator new[](size_t size) noexcept { return tq7PMemMgr::Get()->Alloc(static_cast<uint32>(size)); }
  static void* operator new(size_t, void* where) noexcept { return where; }
  static void operator delete(void* p) noexcept { tq7PMemMgr::Get()->Free(p); }
  static void operator delete[](void* p) noexcept { tq7PMemMgr::Get()->Free(p); }
  static void operator delete(void*, void*) noexcept {}
};

// Shorthands for plain blocks.
inline void* TQ7Alloc(uint32 size) { return tq7PMemMgr::Get()->Alloc(size); }
inline void TQ7Free(void* p) { tq7PMemMgr::Get()->Free(p); }
inline void* TQ7Realloc(void* p, uint32 size) { return tq7PMemMgr::Get()->Realloc(p, size); }
