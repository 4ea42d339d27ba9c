#include <android/bitmap.h>
#include <android/log.h>

namespace {

constexpr const char* kTag = "bitmap";

// Reads an int field; false (with any pending exception cleared) when the
// object has no such field.
bool getInt(JNIEnv* env, jobject obj, jclass cls, const char* name, jint* out) {
  jfieldID id = env->GetFieldID(cls, name, "I");
  if (!id) {
    env->ExceptionClear();
    return false;
  }
  *out = env->GetIntField(obj, id);
  return true;
}

// Local class reference of a bitmap, deleted at scope end.
class BitmapClass {
 public:
  BitmapClass(JNIEnv* env, jobject bitmap) : env_(env), cls_(env->GetObjectClass(bitmap)) {}
  ~BitmapClass() {
    if (cls_) env_->DeleteLocalRef(cls_);
  }
  BitmapClass(const BitmapClass&) = delete;
  BitmapClass& operator=(const BitmapClass&) = delete;
  jclass get() const { return cls_; }

 private:
  JNIEnv* env_;
  jclass cls_;
};

}  // namespace

extern "C" int AndroidBitmap_getInfo(JNIEnv* env, jobject jbitmap, AndroidBitmapInfo* info) {
  if (!env || !jbitmap || !info) return ANDROID_BITMAP_RESULT_BAD_PARAMETER;
  BitmapClass cls(env, jbitmap);
  if (!cls.get()) return ANDROID_BITMAP_RESULT_BAD_PARAMETER;
  jint width = 0, height = 0, stride = 0, format = 0;
  if (!getInt(env, jbitmap, cls.get(), "width", &width) ||
      !getInt(env, jbitmap, cls.get(), "height", &height) ||
      !getInt(env, jbitmap, cls.get(), "stride", &stride) ||
      !getInt(env, jbitmap, cls.get(), "format", &format) || width < 0 || height < 0 ||
      stride < 0) {
    return ANDROID_BITMAP_RESULT_BAD_PARAMETER;
  }
  info->width = static_cast<uint32_t>(width);
  info->height = static_cast<uint32_t>(height);
  info->stride = static_cast<uint32_t>(stride);
  info->format = format;
  info->flags = 0;
  return ANDROID_BITMAP_RESULT_SUCCESS;
}

extern "C" int AndroidBitmap_lockPixels(JNIEnv* env, jobject jbitmap, void** addrPtr) {
  if (!env || !jbitmap) return ANDROID_BITMAP_RESULT_BAD_PARAMETER;
  BitmapClass cls(env, jbitmap);
  if (!cls.get()) return ANDROID_BITMAP_RESULT_BAD_PARAMETER;
  jfieldID pixelsId = env->GetFieldID(cls.get(), "pixels", "Ljava/nio/ByteBuffer;");
  jfieldID countId = env->GetFieldID(cls.get(), "lockCount", "I");
  if (!pixelsId || !countId) {
    env->ExceptionClear();
    return ANDROID_BITMAP_RESULT_BAD_PARAMETER;
  }
  jobject pixels = env->GetObjectField(jbitmap, pixelsId);
  void* address = pixels ? env->GetDirectBufferAddress(pixels) : nullptr;
  if (pixels) env->DeleteLocalRef(pixels);
  if (!address) return ANDROID_BITMAP_RESULT_BAD_PARAMETER;
  env->SetIntField(jbitmap, countId, env->GetIntField(jbitmap, countId) + 1);
  if (addrPtr) *addrPtr = address;
  return ANDROID_BITMAP_RESULT_SUCCESS;
}

extern "C" int AndroidBitmap_unlockPixels(JNIEnv* env, jobject jbitmap) {
  if (!env || !jbitmap) return ANDROID_BITMAP_RESULT_BAD_PARAMETER;
  BitmapClass cls(env, jbitmap);
  if (!cls.get()) return ANDROID_BITMAP_RESULT_BAD_PARAMETER;
  jfieldID countId = env->GetFieldID(cls.get(), "lockCount", "I");
  if (!countId) {
    env->ExceptionClear();
    return ANDROID_BITMAP_RESULT_BAD_PARAMETER;
  }
  jint count = env->GetIntField(jbitmap, countId);
  if (count <= 0) {
    __android_log_write(ANDROID_LOG_ERROR, kTag, "AndroidBitmap_unlockPixels: bitmap is not locked.");
    jfieldID unbalancedId = env->GetStaticFieldID(cls.get(), "unbalancedUnlocks", "I");
    if (unbalancedId) {
      env->SetStaticIntField(cls.get(), unbalancedId, env->GetStaticIntField(cls.get(), unbalancedId) + 1);
    } else {
      env->ExceptionClear();
    }
    return ANDROID_BITMAP_RESULT_BAD_PARAMETER;
  }
  env->SetIntField(jbitmap, countId, count - 1);
  return ANDROID_BITMAP_RESULT_SUCCESS;
}
