// A stand-in between the photo engine and the bitmap calls.
//
// A test program that links the target pictorn_bitmap_failures has every call
// of AndroidBitmap_getInfo, AndroidBitmap_lockPixels and
// AndroidBitmap_unlockPixels made from another object routed through this
// stand-in by the linker (--wrap): a test can make the next calls of one of
// them fail with the result the bitmap layer gives for that failure (a bad
// parameter, or no memory for the lock); every other call goes to the bitmap
// layer unchanged.
#ifndef PICTORN_TESTS_SUPPORT_BITMAP_FAILURES_H
#define PICTORN_TESTS_SUPPORT_BITMAP_FAILURES_H

namespace pictorn_mobile_test {

enum class BitmapCall { kGetInfo, kLock, kUnlock };

// The next n calls of call fail (0 disarms it).
void FailNextBitmapCalls(BitmapCall call, int n);

}  // namespace pictorn_mobile_test

#endif  // PICTORN_TESTS_SUPPORT_BITMAP_FAILURES_H
