// Scratch memory of the image pipelines: 32-byte aligned blocks from the C
// heap, with a running total and a peak of the bytes held.
//
// Block layout (addresses grow to the right):
//   start ... [size: 8 bytes][start: 8 bytes] aligned ... aligned+size [>= 8 bytes]
// The returned address is the first multiple of 32 at least 16 bytes into the
// block, so the requested size and the block start each have a full 8-byte
// slot just before it, and at least 8 bytes follow the requested size.
#include "pictorn_halide/pipeline_memory.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kAlignment = 32;
constexpr size_t kHeader = 16;  // size slot + start slot
constexpr size_t kTail = 8;     // readable bytes after the requested size
constexpr size_t kExtra = kHeader + (kAlignment - 1) + kTail;

std::atomic<int64_t> g_live{0};
std::atomic<int64_t> g_peak{0};

void RaisePeak(int64_t total) {
  int64_t peak = g_peak.load(std::memory_order_relaxed);
  while (total > peak && !g_peak.compare_exchange_weak(peak, total, std::memory_order_relaxed)) {
  }
}

}  // namespace

extern "C" void* halide_malloc(void* /*user_context*/, size_t size) {
  if (size > SIZE_MAX - kExtra) return nullptr;
  void* block = std::malloc(size + kExtra);
  if (!block) return nullptr;
  uintptr_t start = reinterpret_cast<uintptr_t>(block);
  uintptr_t aligned = (start + kHeader + kAlignment - 1) & ~static_cast<uintptr_t>(kAlignment - 1);
  uint64_t size64 = size;
  std::memcpy(reinterpret_cast<void*>(aligned - 16), &size64, sizeof size64);
  std::memcpy(reinterpret_cast<void*>(aligned - 8), &block, sizeof block);
  RaisePeak(g_live.fetch_add(static_cast<int64_t>(size), std::memory_order_relaxed) +
            static_cast<int64_t>(size));
  return reinterpret_cast<void*>(aligned);
}

extern "C" void halide_free(void* /*user_context*/, void* pointer) {
  if (!pointer) return;
  uintptr_t aligned = reinterpret_cast<uintptr_t>(pointer);
  uint64_t size64 = 0;
  void* block = nullptr;
  std::memcpy(&size64, reinterpret_cast<void*>(aligned - 16), sizeof size64);
  std::memcpy(&block, reinterpret_cast<void*>(aligned - 8), sizeof block);
  g_live.fetch_sub(static_cast<int64_t>(size64), std::memory_order_relaxed);
  std::free(block);
}

namespace pictorn_halide {

int64_t PipelineMemoryLive() { return g_live.load(std::memory_order_relaxed); }
int64_t PipelineMemoryPeak() { return g_peak.load(std::memory_order_relaxed); }
void ResetPipelineMemoryPeak() { g_peak.store(g_live.load(std::memory_order_relaxed)); }

}  // namespace pictorn_halide
