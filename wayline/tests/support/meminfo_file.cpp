/*
 * Swaps the path of an fopen of exactly "/proc/meminfo" for the stored one, then hands the call to
 * the real fopen.
 */
#include "support/meminfo_file.h"

#include <atomic>
#include <cstdio>
#include <cstring>

extern "C" FILE* __real_fopen(const char* path, const char* mode);

namespace {
std::atomic<const char*> g_memInfo{nullptr};
}  // namespace

extern "C" FILE* __wrap_fopen(const char* path, const char* mode) {
  // Loaded once, so the test and the use see one value.
  const char* memInfo = g_memInfo.load();
  if (memInfo && path && std::strcmp(path, "/proc/meminfo") == 0) path = memInfo;
  return __real_fopen(path, mode);
}

namespace wayline_test {

void ReadMemInfoFrom(const char* path) { g_memInfo.store(path); }

}  // namespace wayline_test
