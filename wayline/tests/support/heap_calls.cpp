/*
 * Each wrapper calls the function stored for it, or the real heap when that is null; the two are
 * replaced independently.
 */
#include "support/heap_calls.h"

#include <atomic>

extern "C" void* __real_TQ7HeapAlloc(size_t bytes);
extern "C" void* __real_TQ7HeapResize(void* raw, size_t bytes);

namespace {
std::atomic<wayline_test::THeapAlloc> g_alloc{nullptr};
std::atomic<wayline_test::THeapResize> g_resize{nullptr};
}  // namespace

extern "C" void* __wrap_TQ7HeapAlloc(size_t bytes) {
  // Loaded once into a local, so a ReplaceHeap(nullptr, ...) on another thread cannot null the
  // pointer between test and call.
  if (wayline_test::THeapAlloc alloc = g_alloc.load()) return alloc(bytes);
  return __real_TQ7HeapAlloc(bytes);
}

extern "C" void* __wrap_TQ7HeapResize(void* raw, size_t bytes) {
  if (wayline_test::THeapResize resize = g_resize.load()) return resize(raw, bytes);
  return __real_TQ7HeapResize(raw, bytes);
}

namespace wayline_test {

void ReplaceHeap(THeapAlloc alloc, THeapResize resize) {
  g_alloc.store(alloc);
  g_resize.store(resize);
}

}  // namespace wayline_test
