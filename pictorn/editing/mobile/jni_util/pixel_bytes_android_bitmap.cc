// The path this file's log records name.
#define PICTORN_LOG_SOURCE "orvane/editing/mobile/jni_util/pixel_bytes_android_bitmap"

#include "editing/mobile/jni_util/pixel_bytes_android_bitmap.h"

#include <android/bitmap.h>

#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "editing/mobile/log_message.h"
#include "editing/mobile/pixel_bytes.h"

namespace orvane_editing_mobile_jni_util {

// Carries images between android.graphics.Bitmap and buffer_t in both directions. The wrapper
// class locks a Java bitmap in its constructor, describes the pixels in place and unlocks them in
// its destructor, holding a global reference in between. AndroidBitmapFromBuffer goes the other
// way: it finds the Java classes and methods, creates a bitmap, locks it and lets CopyBuffer fill
// it. References needed on the way go into a ScopedLocalRefs, so an early return releases them,
// while the resulting bitmap is kept out of it because the caller receives it.
PixelBytesAndroidBitmap::PixelBytesAndroidBitmap(JNIEnv* jni_env, jobject java_bitmap) {
  std::memset(&buffer, 0, sizeof(buffer));
  AndroidBitmapInfo info;
  std::memset(&info, 0, sizeof(info));
  if (AndroidBitmap_getInfo(jni_env, java_bitmap, &info) != ANDROID_BITMAP_RESULT_SUCCESS) {
    PICTORN_LOG_ERROR << "Unsupported image format.";
    return;
  }
  int channels;
  if (info.format == ANDROID_BITMAP_FORMAT_RGBA_8888) {
    channels = 4;
  } else if (info.format == ANDROID_BITMAP_FORMAT_A_8) {
    channels = 1;
  } else {
    PICTORN_LOG_ERROR << "Unsupported image format.";
    return;
  }
  // Row and pixel offsets must fit the descriptor's int32 strides.
  const uint64_t row_bytes = static_cast<uint64_t>(info.width) * channels;
  // Rows must be tight: an RGBA bitmap 100 pixels wide needs a stride of exactly 400. The width
  // and height tests come before the product, which keeps it within 64 bits; 40000 x 20000 RGBA
  // gives 3,200,000,000 and is refused.
  if (info.stride != row_bytes || info.width > INT32_MAX || info.height > INT32_MAX ||
      row_bytes * info.height > INT32_MAX) {
    PICTORN_LOG_ERROR << "Unsupported image layout.";
    return;
  }
  buffer.stride[0] = channels;
  buffer.stride[1] = static_cast<int32_t>(row_bytes);
  buffer.stride[2] = 1;
  void* pixels = nullptr;
  // A failed lock is recognised by pixels still being null. The extents and strides are filled in
  // even then, so users of the descriptor must test host and not the size.
  AndroidBitmap_lockPixels(jni_env, java_bitmap, &pixels);
  buffer.host = static_cast<uint8_t*>(pixels);
  buffer.extent[2] = channels;
  buffer.elem_size = 1;
  buffer.extent[0] = static_cast<int32_t>(info.width);
  buffer.extent[1] = static_cast<int32_t>(info.height);
  if (!pixels) return;  // nothing locked: nothing to unlock later
  // Set only once the pixels are locked, because the destructor takes these two members as the
  // sign that there is something to unlock.
  env = jni_env;
  // The caller's reference may end with its native call, whereas the destructor still needs the
  // bitmap later.
  bitmap = jni_env->NewGlobalRef(java_bitmap);
}

PixelBytesAndroidBitmap::~PixelBytesAndroidBitmap() {
  if (env && bitmap) {
    AndroidBitmap_unlockPixels(env, bitmap);
    env->DeleteGlobalRef(bitmap);
  }
}

ScopedLocalRefs::~ScopedLocalRefs() {
  // DeleteLocalRef is one of the few JNI calls allowed while an exception is pending, so this may
  // run on an error path.
  for (jobject ref : refs_) env_->DeleteLocalRef(ref);
}

void ScopedLocalRefs::Add(jobject reference) {
  if (!reference) return;
  if (env_->GetObjectRefType(reference) == JNILocalRefType) refs_.push_back(reference);
}

jobject CallStaticObjectMethod(JNIEnv* env, jclass cls, jmethodID method, ...) {
  va_list args;
  va_start(args, method);
  // A variable argument list cannot be passed on through another "...", hence the V form that
  // takes a va_list.
  jobject result = env->CallStaticObjectMethodV(cls, method, args);
  va_end(args);
  return result;
}

namespace {

// Clears a pending Java exception; true when there was one.
bool ClearPendingException(JNIEnv* env) {
  if (!env->ExceptionCheck()) return false;
  env->ExceptionClear();
  return true;
}

// The static method `name` of the class `class_name`, the class itself going
// to *cls and into refs. Null, with the pending exception cleared, when the
// class or the method cannot be had.
jmethodID StaticMethod(JNIEnv* env, ScopedLocalRefs* refs, const char* class_name,
                       const char* name, const char* signature, jclass* cls) {
  *cls = env->FindClass(class_name);
  // After a failed FindClass, Add returns on the null before it makes a JNI call, so the exception
  // can wait for the branch below.
  refs->Add(*cls);
  if (!*cls) {
    ClearPendingException(env);
    return nullptr;
  }
  jmethodID method = env->GetStaticMethodID(*cls, name, signature);
  if (!method) ClearPendingException(env);
  return method;
}

}  // namespace

jobject AndroidBitmapFromBuffer(JNIEnv* env, const buffer_t* source) {
  if (!env || !source) return nullptr;
  ScopedLocalRefs refs(env);

  jclass config_class = nullptr;
  jmethodID value_of =
      StaticMethod(env, &refs, "android/graphics/Bitmap$Config", "valueOf",
                   "(Ljava/lang/String;)Landroid/graphics/Bitmap$Config;", &config_class);
  if (!value_of) return nullptr;
  jstring config_name = env->NewStringUTF("ARGB_8888");
  refs.Add(config_name);
  jobject config = config_name ? CallStaticObjectMethod(env, config_class, value_of, config_name) : nullptr;
  // Cleared before refs.Add, which calls GetObjectRefType, a call not allowed with an exception
  // pending.
  const bool config_failed = ClearPendingException(env);
  refs.Add(config);
  if (config_failed || !config) return nullptr;

  jclass bitmap_class = nullptr;
  jmethodID create =
      StaticMethod(env, &refs, "android/graphics/Bitmap", "createBitmap",
                   "(IILandroid/graphics/Bitmap$Config;)Landroid/graphics/Bitmap;", &bitmap_class);
  if (!create) return nullptr;
  // createBitmap throws for a width or height of zero or less, so such a source ends in the null
  // return below.
  jobject bitmap = CallStaticObjectMethod(env, bitmap_class, create, static_cast<jint>(source->extent[0]),
                                          static_cast<jint>(source->extent[1]), config);
  if (ClearPendingException(env)) {
    if (bitmap) env->DeleteLocalRef(bitmap);
    return nullptr;
  }
  if (!bitmap) return nullptr;

  AndroidBitmapInfo info;
  std::memset(&info, 0, sizeof(info));
  void* pixels = nullptr;
  // The lock is tried last, so a failure in this condition leaves no locked pixels and the
  // reference is all there is to release.
  if (AndroidBitmap_getInfo(env, bitmap, &info) != ANDROID_BITMAP_RESULT_SUCCESS ||
      info.width > INT32_MAX || info.height > INT32_MAX || info.stride > INT32_MAX ||
      AndroidBitmap_lockPixels(env, bitmap, &pixels) != ANDROID_BITMAP_RESULT_SUCCESS || !pixels) {
    PICTORN_LOG_ERROR << "AndroidBitmapFromBuffer: cannot lock the new bitmap.";
    env->DeleteLocalRef(bitmap);
    return nullptr;
  }
  buffer_t view;
  std::memset(&view, 0, sizeof(view));
  view.host = static_cast<uint8_t*>(pixels);
  view.extent[0] = static_cast<int32_t>(info.width);
  view.extent[1] = static_cast<int32_t>(info.height);
  view.extent[2] = 4;
  view.stride[0] = 4;
  // The row step comes from the bitmap itself, so padded rows work here, unlike in the wrapper.
  view.stride[1] = static_cast<int32_t>(info.stride);
  view.stride[2] = 1;
  view.elem_size = 1;
  const bool copied = orvane_editing_mobile::CopyBuffer(source, &view);
  // CopyBuffer writes three of the four bytes of each pixel in this case. The alpha byte of pixel
  // x is at 4 * x + 3, so 11 for x = 2.
  if (copied && source->extent[2] == 3) {
    for (int32_t y = 0; y < view.extent[1]; ++y) {
      uint8_t* row = view.host + static_cast<size_t>(y) * view.stride[1];
      for (int32_t x = 0; x < view.extent[0]; ++x) row[4 * x + 3] = 255;
    }
  }
  // Unlocked ahead of the check so that the bitmap is released from the lock whether it is
  // returned or dropped.
  AndroidBitmap_unlockPixels(env, bitmap);
  if (!copied) {
    PICTORN_LOG_ERROR << "AndroidBitmapFromBuffer: CopyBuffer failed.";
    env->DeleteLocalRef(bitmap);
    return nullptr;
  }
  return bitmap;
}

}  // namespace orvane_editing_mobile_jni_util
