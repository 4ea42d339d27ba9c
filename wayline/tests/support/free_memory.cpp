/*
 * Answers the wrapped free-memory call from a replaceable function pointer, falling back to the
 * real implementation while the pointer is null.
 */
#include "support/free_memory.h"

#include <atomic>

// tq7PSystem::GetFreeMemory(), by its linker name.
extern "C" uint64 __real__ZN10tq7PSystem13GetFreeMemoryEv();

namespace {
std::atomic<wayline_test::TFreeMemory> g_freeMemory{nullptr};
}  // namespace

extern "C" uint64 __wrap__ZN10tq7PSystem13GetFreeMemoryEv() {
  // Loaded once, so a concurrent reset cannot null the pointer between test and call.
  if (wayline_test::TFreeMemory freeMemory = g_freeMemory.load()) return uint64(freeMemory());
  return __real__ZN10tq7PSystem13GetFreeMemoryEv();
}

namespace wayline_test {

void ReplaceFreeMemory(TFreeMemory freeMemory) { g_freeMemory.store(freeMemory); }

}  // namespace wayline_test
