/*
 * Compares each request with the usable size of its block while a process-wide flag is on.
 */
#include "support/refused_growth.h"

#include <malloc.h>

#include <atomic>
#include <cstddef>

extern "C" void* __real_realloc(void* block, size_t bytes);

namespace {
std::atomic<bool> g_refuse{false};
}  // namespace

extern "C" void* __wrap_realloc(void* block, size_t bytes) {
  // A null block holds 0 bytes, so a first allocation is refused too.
  const size_t held = block ? malloc_usable_size(block) : 0;
  if (g_refuse.load() && bytes > held) return nullptr;
  return __real_realloc(block, bytes);
}

namespace wayline_test {

void RefuseHeapGrowth(bool refuse) { g_refuse.store(refuse); }

}  // namespace wayline_test
