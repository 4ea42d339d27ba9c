/*
 * Answers the next calls of a chosen bitmap function with an error and passes the others on.
 * FailNextBitmapCalls sets one counter per function; each __wrap_ function takes one from its
 * counter through TakeFailure, then returns the error or calls its __real_ counterpart. The
 * counters are atomic, so arming and calling may happen on different threads.
 */
#include "bitmap_failures.h"

#include <android/bitmap.h>

#include <atomic>

extern "C" int __real_AndroidBitmap_getInfo(JNIEnv* env, jobject jbitmap, AndroidBitmapInfo* info);
extern "C" int __real_AndroidBitmap_lockPixels(JNIEnv* env, jobject jbitmap, void** addrPtr);
extern "C" int __real_AndroidBitmap_unlockPixels(JNIEnv* env, jobject jbitmap);

namespace {

// Indexed by the value of BitmapCall, so the size must match its number of enumerators.
std::atomic<int> g_failures[3];

bool TakeFailure(pictorn_mobile_test::BitmapCall call) {
  std::atomic<int>& left = g_failures[static_cast<int>(call)];
  int n = left.load();
  while (n > 0) {
    // A failed exchange reloads n, so the loop retries with the current count and ends at 0. Armed
    // with 2, exactly two calls fail even when threads race.
    if (left.compare_exchange_weak(n, n - 1)) return true;
  }
  return false;
}

}  // namespace

extern "C" int __wrap_AndroidBitmap_getInfo(JNIEnv* env, jobject jbitmap, AndroidBitmapInfo* info) {
  if (TakeFailure(pictorn_mobile_test::BitmapCall::kGetInfo)) return ANDROID_BITMAP_RESULT_BAD_PARAMETER;
  return __real_AndroidBitmap_getInfo(env, jbitmap, info);
}

extern "C" int __wrap_AndroidBitmap_lockPixels(JNIEnv* env, jobject jbitmap, void** addrPtr) {
  if (TakeFailure(pictorn_mobile_test::BitmapCall::kLock)) return ANDROID_BITMAP_RESULT_ALLOCATION_FAILED;
  return __real_AndroidBitmap_lockPixels(env, jbitmap, addrPtr);
}

extern "C" int __wrap_AndroidBitmap_unlockPixels(JNIEnv* env, jobject jbitmap) {
  if (TakeFailure(pictorn_mobile_test::BitmapCall::kUnlock)) return ANDROID_BITMAP_RESULT_BAD_PARAMETER;
  return __real_AndroidBitmap_unlockPixels(env, jbitmap);
}

namespace pictorn_mobile_test {

void FailNextBitmapCalls(BitmapCall call, int n) { g_failures[static_cast<int>(call)].store(n > 0 ? n : 0); }

}  // namespace pictorn_mobile_test
