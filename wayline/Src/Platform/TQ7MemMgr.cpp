/*
 * Hands out heap blocks with their size stored in front, which lets Free and Realloc correct the
 * byte count without being told the size. Alloc, Realloc and positive external usage go through
 * Account, which adds to the bytes in use and lifts both peaks. When the heap refuses, the retry
 * functions ask the host hook whether to try again; if that ends without a block, AllocFail logs
 * it and the caller gets null.
 */
#include "Platform/TQ7MemMgr.h"

#include <cstdlib>
#include <cstring>

#include "Platform/Logger.h"
#include "Platform/System.h"
#include "Platform/TQ7Heap.h"
#include "Platform/TQ7Platform.h"

namespace {

// Every block carries its requested size in front. The prefix is as wide as
// the strictest fundamental alignment so the caller's address stays aligned.
constexpr size_t kPrefix = alignof(std::max_align_t);
static_assert(kPrefix >= sizeof(uint32), "prefix must hold the size");

// block must be an address this manager returned; for any other pointer the size read here is
// garbage.
inline uint32* PrefixOf(const void* block) {
  return reinterpret_cast<uint32*>(static_cast<char*>(const_cast<void*>(block)) - kPrefix);
}

// Raises a high-water mark to value unless it is already at least as high.
inline void RaiseMark(std::atomic<uint32>& mark, uint32 value) {
  uint32 seen = mark.load(std::memory_order_relaxed);
  // A failed exchange reloads seen, so the loop ends once another thread has set a higher mark.
  // With value 150 and a mark just raised to 200, it stops and leaves 200.
  while (seen < value && !mark.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
  }
}

}  // namespace

tq7PMemMgr::tq7PMemMgr() : m_peak(0), m_loggedPeak(0), m_lastingPeak(0), m_inUse(0) {}

tq7PMemMgr::~tq7PMemMgr() {}

int32 tq7PMemMgr::SetMemoryLimit(uint32) { return 1; }

// The fallback also serves early in the platform's Init, when the record is published but its
// manager is not yet made.
tq7PMemMgr* tq7PMemMgr::Get() {
  tq7Platform* platform = tq7Platform::Get();
  if (platform && platform->GetMemMgr()) return platform->GetMemMgr();
  static tq7PMemMgr fallback;
  return &fallback;
}

uint32 tq7PMemMgr::BlockSize(const void* block) { return block ? *PrefixOf(block) : 0; }

// The counters order no other memory: their atomic operations are relaxed
// (on the handset's processor an ordered one adds a barrier to every call).
void tq7PMemMgr::Account(uint32 size) {
  // fetch_add returns the count before the addition, so size is added again to get the total this
  // call reached.
  uint32 total = m_inUse.fetch_add(size, std::memory_order_relaxed) + size;
  RaiseMark(m_peak, total);
  RaiseMark(m_lastingPeak, total);
}

void* tq7PMemMgr::RetryAlloc(size_t bytes) {
  tq7Platform* platform = tq7Platform::Get();
  tq7PExternalFunctions* hook = platform ? tq7Platform::GetExternalFunctions() : nullptr;
  if (!hook) return nullptr;
  // The loop has no limit of its own: it goes on while the hook returns 1 and the heap still
  // refuses.
  for (;;) {
    if (tq7PSystem* system = platform->GetSystem()) system->CompactMemory();
    void* raw = TQ7HeapAlloc(bytes);
    if (raw) return raw;
    if (hook->OnOutOfMemory() != 1) return nullptr;
  }
}

void* tq7PMemMgr::RetryRealloc(void* raw, size_t bytes) {
  tq7Platform* platform = tq7Platform::Get();
  tq7PExternalFunctions* hook = platform ? tq7Platform::GetExternalFunctions() : nullptr;
  if (!hook) return nullptr;
  for (;;) {
    if (tq7PSystem* system = platform->GetSystem()) system->CompactMemory();
    // A failed realloc leaves raw untouched, so the same pointer can be tried again.
    void* moved = TQ7HeapResize(raw, bytes);
    if (moved) return moved;
    if (hook->OnOutOfMemory() != 1) return nullptr;
  }
}

void tq7PMemMgr::AllocFail(size_t size) {
  tq7PLogRecord::Begin(TQ7_LOG_FATAL, "void tq7PMemMgr::AllocFail(size_t)", __FILE__, __LINE__, "E")
      .Write("Out of memory allocating %d bytes", static_cast<int>(size));
  TQ7_ASSERT(false);
}

void* tq7PMemMgr::Alloc(uint32 size) {
  // Widened first, so that with a 64-bit size_t a size near 4 GiB does not wrap when the prefix is
  // added. With a 16-byte prefix, size 100 asks for 116 bytes, counts 100 and returns raw + 16.
  size_t bytes = size_t(size) + kPrefix;
  void* raw = TQ7HeapAlloc(bytes);
  if (!raw) raw = RetryAlloc(bytes);
  if (!raw) {
    // The device's figure: the size with its 4-byte prefix.
    AllocFail(size_t(size) + 4);
    return nullptr;
  }
  *static_cast<uint32*>(raw) = size;
  Account(size);
  return static_cast<char*>(raw) + kPrefix;
}

void tq7PMemMgr::Free(void* block) {
  if (!block) return;
  uint32* prefix = PrefixOf(block);
  // The size has to be read before the block is released.
  m_inUse.fetch_sub(*prefix, std::memory_order_relaxed);
  std::free(prefix);
}

void* tq7PMemMgr::Realloc(void* block, uint32 size) {
  if (!block) return Alloc(size);
  uint32* prefix = PrefixOf(block);
  uint32 old = *prefix;
  // The old size is read and taken off before the resize, as the prefix may move. Growing 100 to
  // 150 thus lifts the peak by 50 and not by 150; a failure adds the 100 back.
  m_inUse.fetch_sub(old, std::memory_order_relaxed);
  size_t bytes = size_t(size) + kPrefix;
  void* raw = TQ7HeapResize(prefix, bytes);
  if (!raw) raw = RetryRealloc(prefix, bytes);
  if (!raw) {
    m_inUse.fetch_add(old, std::memory_order_relaxed);
    AllocFail(size_t(size) + 4);
    return nullptr;
  }
  *static_cast<uint32*>(raw) = size;
  Account(size);
  return static_cast<char*>(raw) + kPrefix;
}

void* tq7PMemMgr::Calloc(uint32 count, uint32 size) {
  uint64 total = uint64(count) * uint64(size);
  // 65536 x 65536 is 2^32, one too many for 32 bits, and returns null before anything is allocated
  // or logged.
  if (total > 0xFFFFFFFFull) return nullptr;
  void* block = Alloc(static_cast<uint32>(total));
  if (block) std::memset(block, 0, static_cast<size_t>(total));
  return block;
}

void tq7PMemMgr::AddExternalUsage(int32 delta) {
  if (delta >= 0) {
    Account(static_cast<uint32>(delta));
  } else {
    // Negating in unsigned arithmetic also works for the lowest int32, where -delta would
    // overflow.
    m_inUse.fetch_sub(uint32(0) - static_cast<uint32>(delta), std::memory_order_relaxed);
  }
}

uint32 tq7PMemMgr::ResetPeak() {
  // Starts from 0, not from the present usage; the next Account brings it up to the current total.
  // The lasting peak is left alone.
  m_peak.store(0, std::memory_order_relaxed);
  return 0;
}

void tq7PMemMgr::TrackAllocations(bool onlyWhenHigher) {
  uint32 peak = GetPeak();
  if (onlyWhenHigher) {
    // Only calls with onlyWhenHigher compare and update the logged mark.
    if (m_loggedPeak >= peak) return;
    m_loggedPeak = peak;
  }
  tq7PLogRecord rec = tq7PLogRecord::Begin(TQ7_LOG_INFO, "void tq7PMemMgr::TrackAllocations(bool)",
                                           __FILE__, __LINE__, "E");
  if (peak < 1048576u) {
    rec.Write("Engine memory peak : %d bytes", static_cast<int>(peak));
  } else if (peak < 1073741824u) {
    // A peak of 1572864 prints as 1.50 MB.
    rec.Write("Engine memory peak : %.2f MB", double(peak) / 1048576.0);
  } else {
    rec.Write("Engine memory peak : %.2f GB", double(peak) / 1073741824.0);
  }
}
