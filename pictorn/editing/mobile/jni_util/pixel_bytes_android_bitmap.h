// Image exchange with android.graphics.Bitmap: a bitmap handed in by Java is
// wrapped as a pipeline descriptor without copying; result images become new
// ARGB_8888 bitmaps created through the Java API.
#ifndef PICTORN_EDITING_MOBILE_JNI_UTIL_PIXEL_BYTES_ANDROID_BITMAP_H_
#define PICTORN_EDITING_MOBILE_JNI_UTIL_PIXEL_BYTES_ANDROID_BITMAP_H_

#include <jni.h>

#include <vector>

#include "pictorn_halide/buffer_t.h"

namespace orvane_editing_mobile_jni_util {

// Locks the pixels of an RGBA_8888 (4 interleaved channels R, G, B, A) or
// A_8 (1 channel) bitmap with tightly packed rows and describes them in
// `buffer` for the wrapper's life. Any other format or a padded row is
// refused with a log line and leaves `buffer` all zero; a failed lock leaves
// `host` null. Must be destroyed on the thread that created it.
class PixelBytesAndroidBitmap {
 public:
  PixelBytesAndroidBitmap(JNIEnv* env, jobject bitmap);
  virtual ~PixelBytesAndroidBitmap();
  PixelBytesAndroidBitmap(const PixelBytesAndroidBitmap&) = delete;
  PixelBytesAndroidBitmap& operator=(const PixelBytesAndroidBitmap&) = delete;

  JNIEnv* env = nullptr;     // null when wrapping failed
  jobject bitmap = nullptr;  // global reference; null when wrapping failed
  buffer_t buffer;           // view of the locked pixels
};

// Local references that are deleted, in the order added, when the scope ends.
class ScopedLocalRefs {
 public:
  explicit ScopedLocalRefs(JNIEnv* env) : env_(env) {}
  ~ScopedLocalRefs();
  ScopedLocalRefs(const ScopedLocalRefs&) = delete;
  ScopedLocalRefs& operator=(const ScopedLocalRefs&) = delete;

  // Keeps `reference` when it is a local reference; null is ignored.
  void Add(jobject reference);

 private:
  JNIEnv* env_;
  std::vector<jobject> refs_;
};

// JNI static call with a variable argument list.
jobject CallStaticObjectMethod(JNIEnv* env, jclass cls, jmethodID method, ...);

// A new ARGB_8888 bitmap (local reference) of source's width and height
// holding its samples: channel c goes to byte c of each pixel (R, G, B, A);
// a 3-channel source gets alpha 255. Null when the bitmap cannot be created
// or filled (its pixels cannot be locked, or the samples are not bytes).
jobject AndroidBitmapFromBuffer(JNIEnv* env, const buffer_t* source);

}  // namespace orvane_editing_mobile_jni_util

#endif  // PICTORN_EDITING_MOBILE_JNI_UTIL_PIXEL_BYTES_ANDROID_BITMAP_H_
