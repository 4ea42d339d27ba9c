/*
 * Keeps the replacement answer in one atomic pointer, which the wrapper loads once per call, so a
 * concurrent reset to null cannot fall between the check and the call.
 */
#include "support/volume_space.h"

#include <atomic>

extern "C" uint64 __real_TQ7VolumeSpace(const wchar* path, int32 kind);

namespace {
std::atomic<wayline_test::TFreeSpace> g_freeSpace{nullptr};
}  // namespace

extern "C" uint64 __wrap_TQ7VolumeSpace(const wchar* path, int32 kind) {
  wayline_test::TFreeSpace freeSpace = g_freeSpace.load();
  if (freeSpace && kind == 0) return freeSpace(path);
  return __real_TQ7VolumeSpace(path, kind);
}

namespace wayline_test {

void ReplaceFreeSpace(TFreeSpace freeSpace) { g_freeSpace.store(freeSpace); }

}  // namespace wayline_test
