// The natives of com.zembra.android.apps.vellumcraft.nativebridge.NativeRenderer,
// exported by name. Each method catches every C++ exception at its boundary,
// logs it and returns its failure value: nothing unwinds into the JVM and
// nothing is thrown into Java. Every class, field and method look-up is
// checked; a missing member is logged, its pending exception cleared, and the
// method fails.
#include <android/asset_manager_jni.h>
#include <android/bitmap.h>
#include <jni.h>

#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "editing/mobile/edit_processor.h"
#include "editing/mobile/editlist/magic_rectangle.h"
#include "editing/mobile/gpu_renderer.h"
#include "editing/mobile/jni/asset_loader.h"
#include "editing/mobile/jni/pipeline_params_jni.h"
#include "editing/mobile/jni_util/pixel_bytes_android_bitmap.h"
#include "editing/mobile/log_message.h"

// The JVM finds these functions by their exported names, which encode the package, class and
// method. Moving or renaming the Java class or one of its native methods requires the same change
// here.
#define NATIVE(name) Java_com_zembra_android_apps_vellumcraft_nativebridge_NativeRenderer_##name

using orvane_editing_filters::EditList;
using orvane_editing_mobile::CropRect;
using orvane_editing_mobile::EditProcessor;
using orvane_editing_mobile::GPURenderer;
using orvane_editing_mobile::GPURendererStyle;
using orvane_editing_mobile::LookThumbnail;
using orvane_editing_mobile::PipelineParams;
using orvane_editing_mobile::PixelBytes;
using orvane_editing_mobile_jni::PipelineParamsFromJava;
using orvane_editing_mobile_jni::PipelineParamsToJava;
using orvane_editing_mobile_jni_util::AndroidBitmapFromBuffer;
using orvane_editing_mobile_jni_util::PixelBytesAndroidBitmap;

namespace {

// Edit lists larger than this are refused before parsing.
constexpr jsize kMaxEditListBytes = 64 * 1024 * 1024;

// FindClass takes names with slashes instead of dots. Both classes are looked up by these strings,
// so they must keep their names in the Java build.
const char kResultClass[] = "com/zembra/android/apps/vellumcraft/renderer/EditProcessorInitializationResult";
const char kLookClass[] = "com/zembra/android/apps/vellumcraft/renderer/Look";

// Runs `body`; a C++ exception is logged and gives `failure`.
template <typename R, typename F>
R Guarded(const char* method, R failure, F body) {
  // The failure value is returned only after an exception; a failure that `body` detects itself is
  // whatever it returns.
  try {
    return body();
  } catch (const std::exception& e) {
    PICTORN_LOG_ERROR << method << ": " << e.what();
  } catch (...) {
    PICTORN_LOG_ERROR << method << ": unknown exception";
  }
  return failure;
}

template <typename F>
void GuardedVoid(const char* method, F body) {
  // Guarded needs a value to return, so the body is wrapped in one that yields a dummy 0.
  Guarded<int>(method, 0, [&] {
    body();
    return 0;
  });
}

// Clears a pending exception of a failed look-up; true when one was pending.
bool ClearException(JNIEnv* env) {
  // Most JNI functions must not be called while an exception is pending, so failed look-ups have
  // to pass through here before the next JNI call or the return to Java.
  if (!env->ExceptionCheck()) return false;
  env->ExceptionClear();
  return true;
}

// The identifier of a field of the renderer object, or null after logging.
// `class_text` and `field_text` are the two log lines of the failures.
jfieldID RendererField(JNIEnv* env, jobject renderer, const char* name, const char* type,
                       const char* class_text = "Could not get renderer object class") {
  jclass cls = env->GetObjectClass(renderer);
  if (!cls) {
    ClearException(env);
    PICTORN_LOG_ERROR << class_text;
    return nullptr;
  }
  jfieldID id = env->GetFieldID(cls, name, type);
  // A field id is not a reference; it stays usable after the local class reference is gone, as
  // long as the class stays loaded.
  env->DeleteLocalRef(cls);
  if (!id) {
    ClearException(env);
    PICTORN_LOG_ERROR << "Could not get renderer " << name << " field id";
  }
  return id;
}

// The return value tells whether the field exists and `value` receives its content. On failure
// `value` is left as the caller set it.
bool GetBooleanField(JNIEnv* env, jobject renderer, const char* name, bool* value) {
  jfieldID id = RendererField(env, renderer, name, "Z");
  if (!id) return false;
  *value = env->GetBooleanField(renderer, id) != JNI_FALSE;
  return true;
}

// False means that the field was not found and nothing was written.
bool SetBooleanField(JNIEnv* env, jobject renderer, const char* name, bool value) {
  jfieldID id = RendererField(env, renderer, name, "Z");
  if (!id) return false;
  env->SetBooleanField(renderer, id, value ? JNI_TRUE : JNI_FALSE);
  return true;
}

// The renderer's edit processor, or null; `text` is logged for a zero handle.
EditProcessor* Processor(JNIEnv* env, jobject renderer, const char* text) {
  jfieldID id = RendererField(env, renderer, "editProcessorHandle", "J");
  if (!id) return nullptr;
  // Java holds the pointer in a 64-bit long. The step through intptr_t narrows it correctly where
  // pointers have 32 bits.
  auto* processor = reinterpret_cast<EditProcessor*>(static_cast<intptr_t>(env->GetLongField(renderer, id)));
  if (!processor) PICTORN_LOG_ERROR << text;
  return processor;
}

// Frees the parsed edit list the renderer holds and sets the handle to 0.
void FreePendingEditList(JNIEnv* env, jobject renderer) {
  // The editListHandle field owns the list between initializeEditList and initializeImage. A zero
  // handle needs no special case, since deleting a null pointer does nothing.
  jfieldID id = RendererField(env, renderer, "editListHandle", "J");
  if (!id) return;
  delete reinterpret_cast<EditList*>(static_cast<intptr_t>(env->GetLongField(renderer, id)));
  // Without the reset, a later dispose or initializeEditList would delete the same list again.
  env->SetLongField(renderer, id, 0);
}

// A class and one of its methods, or nulls after clearing the exception.
struct ClassMethod {
  // `cls` can be set while `method` is null, so callers test `method` before use. `cls` is a local
  // reference that the caller may release once it has made its objects.
  jclass cls = nullptr;
  jmethodID method = nullptr;
};

// Instance methods and constructors can be found this way, a constructor under the name "<init>".
ClassMethod FindMethod(JNIEnv* env, const char* class_name, const char* name, const char* signature) {
  ClassMethod cm;
  cm.cls = env->FindClass(class_name);
  if (!cm.cls) {
    ClearException(env);
    PICTORN_LOG_ERROR << "Could not find class " << class_name;
    return cm;
  }
  cm.method = env->GetMethodID(cm.cls, name, signature);
  if (!cm.method) {
    ClearException(env);
    PICTORN_LOG_ERROR << "Could not find method " << name << signature << " of " << class_name;
  }
  return cm;
}

jobject NewRectF(JNIEnv* env, float left, float top, float right, float bottom) {
  ClassMethod cm = FindMethod(env, "android/graphics/RectF", "<init>", "(FFFF)V");
  jobject rect = cm.method ? env->NewObject(cm.cls, cm.method, left, top, right, bottom) : nullptr;
  // The constructor can fail with a pending exception, for example when memory runs out; it is
  // cleared and the caller gets null.
  if (!rect) ClearException(env);
  if (cm.cls) env->DeleteLocalRef(cm.cls);
  return rect;
}

// Fills the RectF that the Java caller supplied, so no new object is made; a null `out` is
// ignored.
void SetRectF(JNIEnv* env, jobject out, const CropRect& r) {
  if (!out) return;
  jclass cls = env->GetObjectClass(out);
  jmethodID set = cls ? env->GetMethodID(cls, "set", "(FFFF)V") : nullptr;
  // `set` is null both when the class and when the method could not be obtained, so one branch
  // handles both.
  if (!set) {
    ClearException(env);
    PICTORN_LOG_ERROR << "Could not find RectF.set";
  } else {
    env->CallVoidMethod(out, set, r.left, r.top, r.right, r.bottom);
    // An exception thrown by the call itself is cleared too, so that none is left pending on
    // return to Java.
    ClearException(env);
  }
  if (cls) env->DeleteLocalRef(cls);
}

// A scoped lock of a bitmap's RGBA 8888 pixels; `pixels` stays null when a
// step fails (each failure is logged).
class ScopedBitmapLock {
 public:
  // `pixels` is assigned only after a successful lock, and the destructor relies on that to unlock
  // exactly the bitmaps that were locked. The environment and the bitmap reference are kept as
  // given, so the object must stay within the native call that created it.
  ScopedBitmapLock(JNIEnv* env, jobject bitmap) : env_(env), bitmap_(bitmap) {
    // Zeroing keeps `info` readable even when the query fails or there is no bitmap.
    std::memset(&info, 0, sizeof(info));
    if (!bitmap || AndroidBitmap_getInfo(env, bitmap, &info) != ANDROID_BITMAP_RESULT_SUCCESS) {
      PICTORN_LOG_ERROR << "ScopedBitmapLock: AndroidBitmap_getInfo failed.";
      return;
    }
    if (info.format != ANDROID_BITMAP_FORMAT_RGBA_8888) {
      PICTORN_LOG_ERROR << "ScopedBitmapLock: Wrong bitmap format.";
      return;
    }
    void* address = nullptr;
    if (AndroidBitmap_lockPixels(env, bitmap, &address) != ANDROID_BITMAP_RESULT_SUCCESS) {
      PICTORN_LOG_ERROR << "ScopedBitmapLock: AndroidBitmap_lockPixels failed.";
      return;
    }
    pixels = static_cast<uint8_t*>(address);
  }
  ~ScopedBitmapLock() {
    if (pixels && AndroidBitmap_unlockPixels(env_, bitmap_) != ANDROID_BITMAP_RESULT_SUCCESS) {
      PICTORN_LOG_ERROR << "ScopedBitmapLock: AndroidBitmap_unlockPixels failed.";
    }
  }
  // A copy would unlock the same bitmap a second time in its destructor.
  ScopedBitmapLock(const ScopedBitmapLock&) = delete;
  ScopedBitmapLock& operator=(const ScopedBitmapLock&) = delete;

  uint8_t* pixels = nullptr;
  AndroidBitmapInfo info;

 private:
  JNIEnv* env_;
  jobject bitmap_;
};

// The asset manager of `context` (context.getAssets()), or null.
AAssetManager* AssetManagerOf(JNIEnv* env, jobject context) {
  // A null result is possible for a null context, a missing method or an exception in getAssets.
  // ReadAsset accepts a null manager and then returns empty content.
  if (!context) return nullptr;
  jclass cls = env->GetObjectClass(context);
  jmethodID get_assets = cls ? env->GetMethodID(cls, "getAssets", "()Landroid/content/res/AssetManager;") : nullptr;
  if (cls) env->DeleteLocalRef(cls);
  if (!get_assets) {
    ClearException(env);
    PICTORN_LOG_ERROR << "Could not find getAssets of the context";
    return nullptr;
  }
  jobject assets = env->CallObjectMethod(context, get_assets);
  if (ClearException(env) || !assets) return nullptr;
  AAssetManager* manager = AAssetManager_fromJava(env, assets);
  env->DeleteLocalRef(assets);
  return manager;
}

// Shared by all renderer objects of the process, so the assets are read once however many
// processors exist. If loading throws, std::call_once leaves the flag unset and the next call
// tries again; a load that returns normally is not repeated.
std::once_flag assets_once;

// The preview texture size as floats.
void TextureSize(float* width, float* height) {
  // The size is 0 x 0 until a preview image has been set, so the crop helpers that use it depend
  // on setGPUInputImage having run.
  int w = 0, h = 0;
  GPURenderer::GetTextureSize(&w, &h);
  *width = static_cast<float>(w);
  *height = static_cast<float>(h);
}

// A static int field of a class, or `fallback` (logged) when it is missing.
int StaticInt(JNIEnv* env, const char* class_name, const char* field, int fallback) {
  jclass cls = env->FindClass(class_name);
  jfieldID id = cls ? env->GetStaticFieldID(cls, field, "I") : nullptr;
  int value = fallback;
  // A null id stands for a missing class as well as a missing field, since the field look-up is
  // skipped without a class.
  if (id) {
    value = env->GetStaticIntField(cls, id);
  } else {
    ClearException(env);
    PICTORN_LOG_ERROR << "Could not find " << class_name << "." << field;
  }
  if (cls) env->DeleteLocalRef(cls);
  return value;
}

// Returns false both for a field that is false and for one that cannot be found; only the second
// case is logged.
bool StaticBoolean(JNIEnv* env, const char* class_name, const char* field) {
  jclass cls = env->FindClass(class_name);
  jfieldID id = cls ? env->GetStaticFieldID(cls, field, "Z") : nullptr;
  bool value = false;
  if (id) {
    value = env->GetStaticBooleanField(cls, id) != JNI_FALSE;
  } else {
    ClearException(env);
    PICTORN_LOG_ERROR << "Could not find " << class_name << "." << field;
  }
  if (cls) env->DeleteLocalRef(cls);
  return value;
}

// The preview style from the application's resources.
GPURendererStyle StyleFromResources(JNIEnv* env, jobject context) {
  // Nothing in here makes the style fail: a resource that cannot be read is replaced by the
  // fallback given with its name.
  GPURendererStyle style;
  // A negative value keeps the margins of the parameters; only values from 0 upwards replace them.
  style.fixedMargin = -1;
  style.cornerWidth = 2;
  style.frameScale = 1.0f;
  jobject resources = nullptr;
  jmethodID dimension = nullptr, color = nullptr;
  if (context) {
    jclass cls = env->GetObjectClass(context);
    jmethodID get = cls ? env->GetMethodID(cls, "getResources", "()Landroid/content/res/Resources;") : nullptr;
    if (cls) env->DeleteLocalRef(cls);
    resources = get ? env->CallObjectMethod(context, get) : nullptr;
    // An exception from getResources is cleared and treated like a missing context, so the
    // fallbacks below apply.
    if (ClearException(env)) resources = nullptr;
  }
  if (resources) {
    jclass cls = env->GetObjectClass(resources);
    dimension = env->GetMethodID(cls, "getDimensionPixelSize", "(I)I");
    color = env->GetMethodID(cls, "getColor", "(I)I");
    env->DeleteLocalRef(cls);
    ClearException(env);
  } else {
    PICTORN_LOG_ERROR << "surfaceCreated: no resources";
  }
  const char* kDimen = "com/zembra/android/apps/vellumcraft/fragments/R$dimen";
  const char* kColor = "com/zembra/android/apps/vellumcraft/fragments/R$color";
  // Two look-ups follow each other: the static field of the R class gives the resource id, and the
  // Resources method turns that id into a value. A missing field gives id 0, which Resources
  // rejects with an exception, so this case also ends in the fallback.
  auto value = [&](jmethodID method, const char* cls, const char* field, int fallback) {
    if (!resources || !method) return fallback;
    const int id = StaticInt(env, cls, field, 0);
    const int v = env->CallIntMethod(resources, method, id);
    if (ClearException(env)) {
      PICTORN_LOG_ERROR << "surfaceCreated: no resource " << field;
      return fallback;
    }
    return v;
  };
  // Android packs a colour as alpha, red, green, blue from the top byte down, while the style
  // stores red first and alpha last. The fallback 0xFF000000 therefore becomes {0, 0, 0, 255}. The
  // casts to uint8_t keep only the lowest byte of each shifted value.
  const uint32_t bg = static_cast<uint32_t>(value(color, kColor, "zub_main_background", static_cast<int>(0xFF000000u)));
  style.backgroundColor[0] = static_cast<uint8_t>(bg >> 16);
  style.backgroundColor[1] = static_cast<uint8_t>(bg >> 8);
  style.backgroundColor[2] = static_cast<uint8_t>(bg);
  style.backgroundColor[3] = static_cast<uint8_t>(bg >> 24);
  // This colour has three components in the style, so the alpha byte is not used.
  const uint32_t fixed = static_cast<uint32_t>(value(color, kColor, "zub_crop_fixed_aspect_ratio", 0));
  style.fixedAspectRatioColor[0] = static_cast<uint8_t>(fixed >> 16);
  style.fixedAspectRatioColor[1] = static_cast<uint8_t>(fixed >> 8);
  style.fixedAspectRatioColor[2] = static_cast<uint8_t>(fixed);
  style.aspectRatioSupportEnabled = StaticBoolean(
      env, "com/zembra/android/apps/vellumcraft/fragments/CropToolbarFragment", "IS_ASPECT_RATIO_SUPPORT_ENABLED");
  // The flag selects between two sets of resource names; the ones ending in _old belong to the
  // frame without aspect ratio support.
  const bool support = style.aspectRatioSupportEnabled;
  style.borderWidth = value(dimension, kDimen,
                            support ? "zub_crop_rectangle_border_width" : "zub_crop_rectangle_border_width_old", 2);
  style.cornerSize = value(dimension, kDimen,
                           support ? "zub_crop_rectangle_corner_size" : "zub_crop_rectangle_corner_size_old", 10);
  // Without the support the corner width keeps the 2 assigned at the top.
  if (support) style.cornerWidth = value(dimension, kDimen, "zub_crop_frame_corner_width", 2);
  style.ruleOfThirdsWidth = value(dimension, kDimen, "zub_crop_rectangle_rule_of_thirds_width", 1);
  style.easterEggSize = value(dimension, kDimen, "zub_easter_egg_size", 0);
  // True for SDK 15 and lower. The fallback of 16 means that an unreadable SDK_INT leaves the
  // compatibility mode off.
  style.compatibilityMode = StaticInt(env, "android/os/Build$VERSION", "SDK_INT", 16) < 16;
  if (resources) env->DeleteLocalRef(resources);
  return style;
}

// Runs a processor getter that fills a record read from `params`, and
// returns the record as a new Java object.
template <typename Getter>
jobject AutoParams(JNIEnv* env, jobject renderer, jobject params, const char* handle_text, const char* failure_text,
                   Getter getter) {
  EditProcessor* processor = Processor(env, renderer, handle_text);
  if (!processor) return nullptr;
  // The getter works on a record that starts with the caller's values, so fields it does not write
  // reach Java as they were passed in.
  PipelineParams record = PipelineParamsFromJava(env, params);
  if (!(processor->*getter)(&record)) {
    PICTORN_LOG_ERROR << failure_text;
    return nullptr;
  }
  return PipelineParamsToJava(env, record);
}

// The params with only the crop rectangle replaced.
jobject WithCrop(JNIEnv* env, PipelineParams p, float left, float top, float right, float bottom) {
  // `p` is taken by value, so the caller's record is not touched.
  p.cropLeft = left;
  p.cropTop = top;
  p.cropRight = right;
  p.cropBottom = bottom;
  return PipelineParamsToJava(env, p);
}

}  // namespace

extern "C" {

// The four edges arrive by value, and their addresses go to MagicMove, which makes them both the
// requested rectangle and the place of the result. The crop inside `params` is passed separately
// as the current one, and the other fields of `params` are returned unchanged.
JNIEXPORT jobject JNICALL NATIVE(magicMove)(JNIEnv* env, jobject, jobject params, jfloat image_scale,
                                            jint moving_corners, jfloat forced_ratio, jboolean snap_to_square,
                                            jfloat left, jfloat top, jfloat right, jfloat bottom) {
  return Guarded<jobject>("magicMove", nullptr, [&] {
    const PipelineParams p = PipelineParamsFromJava(env, params);
    int w = 0, h = 0;
    GPURenderer::GetTextureSize(&w, &h);
    // The flag is read from Java on each call instead of from the renderer's style, so this method
    // does not depend on surfaceCreated having run.
    const bool support = StaticBoolean(env, "com/zembra/android/apps/vellumcraft/fragments/CropToolbarFragment",
                                       "IS_ASPECT_RATIO_SUPPORT_ENABLED");
    orvane_editing_mobile::MagicMove(p.rotateAngle, p.straightenAngle, w, h, p.zoomScale, image_scale, moving_corners,
                                     forced_ratio, snap_to_square != JNI_FALSE, support,
                                     {p.cropLeft, p.cropTop, p.cropRight, p.cropBottom}, &left, &top, &right, &bottom);
    return WithCrop(env, p, left, top, right, bottom);
  });
}

// Uses its edge arguments as input and output in the same way as magicMove, but takes no corner,
// forced ratio or snapping settings.
JNIEXPORT jobject JNICALL NATIVE(magicPinch)(JNIEnv* env, jobject, jobject params, jfloat image_scale, jfloat left,
                                             jfloat top, jfloat right, jfloat bottom) {
  return Guarded<jobject>("magicPinch", nullptr, [&] {
    const PipelineParams p = PipelineParamsFromJava(env, params);
    int w = 0, h = 0;
    GPURenderer::GetTextureSize(&w, &h);
    orvane_editing_mobile::MagicPinch(p.rotateAngle, p.straightenAngle, w, h, image_scale,
                                      {p.cropLeft, p.cropTop, p.cropRight, p.cropBottom}, &left, &top, &right,
                                      &bottom);
    return WithCrop(env, p, left, top, right, bottom);
  });
}

JNIEXPORT jobject JNICALL NATIVE(magicStraighten)(JNIEnv* env, jobject, jobject params, jfloat angle_change,
                                                  jfloat forced_ratio) {
  return Guarded<jobject>("magicStraighten", nullptr, [&] {
    const PipelineParams p = PipelineParamsFromJava(env, params);
    int w = 0, h = 0;
    GPURenderer::GetTextureSize(&w, &h);
    // There are no edge arguments here, so the crop of the params is both the starting point and
    // the place of the result.
    float left = p.cropLeft, top = p.cropTop, right = p.cropRight, bottom = p.cropBottom;
    // The params already hold the new angle, and the old one is recovered from the change: an
    // angle of 5 with a change of 2 means that the previous angle was 3.
    orvane_editing_mobile::MagicStraighten(p.rotateAngle, p.straightenAngle - angle_change, p.straightenAngle, w, h,
                                           forced_ratio, &left, &top, &right, &bottom);
    return WithCrop(env, p, left, top, right, bottom);
  });
}


JNIEXPORT void JNICALL NATIVE(allocate)(JNIEnv* env, jobject renderer) {
  GuardedVoid("allocate", [&] {
    jfieldID id = RendererField(env, renderer, "editProcessorHandle", "J");
    if (!id) return;
    // The new processor is made before the old one is deleted. If the constructor throws, the
    // field still holds a valid handle.
    auto processor = std::make_unique<EditProcessor>();
    // Calling allocate again replaces the processor; the previous one is freed here, and a zero
    // handle makes this a no-op.
    delete reinterpret_cast<EditProcessor*>(static_cast<intptr_t>(env->GetLongField(renderer, id)));
    // release() passes ownership to the Java field. From here on only dispose or another allocate
    // frees the processor.
    env->SetLongField(renderer, id, static_cast<jlong>(reinterpret_cast<intptr_t>(processor.release())));
  });
}

JNIEXPORT void JNICALL NATIVE(dispose)(JNIEnv* env, jobject renderer) {
  GuardedVoid("dispose", [&] {
    jclass cls = env->GetObjectClass(renderer);
    if (!cls) {
      ClearException(env);
      PICTORN_LOG_ERROR << "dispose: could not get renderer object class";
      return;
    }
    jfieldID id = env->GetFieldID(cls, "editProcessorHandle", "J");
    env->DeleteLocalRef(cls);
    if (!id) {
      ClearException(env);
      PICTORN_LOG_ERROR << "dispose: could not get renderer editProcessorHandle fieldID";
      return;
    }
    // A list parsed but never applied is freed with the processor.
    FreePendingEditList(env, renderer);
    auto* processor = reinterpret_cast<EditProcessor*>(static_cast<intptr_t>(env->GetLongField(renderer, id)));
    // After a first dispose the handle is 0, so a repeated call ends here.
    if (!processor) return;
    // The handle is cleared before the delete, so the field does not hold the address of a
    // destroyed processor.
    env->SetLongField(renderer, id, 0);
    delete processor;
  });
}

JNIEXPORT jobject JNICALL NATIVE(initializeImage)(JNIEnv* env, jobject renderer, jobject context, jobject image) {
  return Guarded<jobject>("initializeImage", nullptr, [&]() -> jobject {
    // The asset setters are static and need no processor, so loading comes before the handle is
    // checked.
    std::call_once(assets_once, [&] { orvane_editing_mobile_jni::LoadAssets(AssetManagerOf(env, context)); });
    EditProcessor* processor = Processor(env, renderer, "initialize: invalid edit processor handle.");
    if (!processor) return nullptr;
    bool initialized;
    {
      // The inner scope ends the bitmap wrapper as soon as Initialize has returned, before the
      // remaining JNI work.
      PixelBytesAndroidBitmap pixels(env, image);
      initialized = processor->Initialize(pixels.buffer);
    }
    processor->SetComputeAutoOrientation(true);

    // Stays true unless a list was refused. When the image itself fails to initialize, no list is
    // tried and only the first flag of the result is false.
    bool verdict = true;
    if (initialized) {
      bool valid = false;
      if (!GetBooleanField(env, renderer, "isEditListValid", &valid)) {
        PICTORN_LOG_ERROR << "initialize: Failed to get IsEditListValid.";
        return nullptr;
      }
      // initializeEditList recorded that the bytes could not be parsed. The image is still usable,
      // so this is reported in the result instead of ending the call.
      if (!valid) {
        verdict = false;
      } else if (jfieldID id = RendererField(env, renderer, "editListHandle", "J")) {
        // The pointer takes over the list and the handle is zeroed before the list is applied. The
        // list is thus freed exactly once, also when SetEditList fails or throws, and it cannot be
        // applied a second time.
        std::unique_ptr<EditList> list(
            reinterpret_cast<EditList*>(static_cast<intptr_t>(env->GetLongField(renderer, id))));
        env->SetLongField(renderer, id, 0);
        // With no list waiting, the verdict remains true.
        if (list) verdict = processor->SetEditList(*list);
      }
    }

    ClassMethod cm = FindMethod(env, kResultClass, "<init>", "()V");
    if (!cm.method) return nullptr;
    jobject result = env->NewObject(cm.cls, cm.method);
    jfieldID success = env->GetFieldID(cm.cls, "jniInitializationSuccess", "Z");
    jfieldID list_success = env->GetFieldID(cm.cls, "setEditListSuccess", "Z");
    env->DeleteLocalRef(cm.cls);
    // One test covers the object and both fields, so a result with only one of its flags set is
    // not handed out.
    if (!result || !success || !list_success) {
      ClearException(env);
      PICTORN_LOG_ERROR << "initialize: Cannot make the initialization result.";
      return nullptr;
    }
    env->SetBooleanField(result, success, initialized ? JNI_TRUE : JNI_FALSE);
    env->SetBooleanField(result, list_success, verdict ? JNI_TRUE : JNI_FALSE);
    return result;
  });
}

// Parses the edit list ahead of the image and parks it in editListHandle for initializeImage. The
// returned Point is the image size stored in the list. Null does not by itself mean failure, since
// a list without a size and a call without bytes give it too; isEditListValid tells whether the
// bytes were accepted.
JNIEXPORT jobject JNICALL NATIVE(initializeEditList)(JNIEnv* env, jobject renderer, jbyteArray bytes,
                                                     jboolean is_nde_enabled) {
  return Guarded<jobject>("initializeEditList", nullptr, [&]() -> jobject {
    if (!SetBooleanField(env, renderer, "isNDEEnabled", is_nde_enabled != JNI_FALSE)) {
      PICTORN_LOG_ERROR << "initializeEditList: SetIsNDEEnabled failed.";
      return nullptr;
    }
    // A new call replaces a list that is still waiting.
    FreePendingEditList(env, renderer);
    // No bytes means that there is nothing to restore. That counts as valid, and the handle stays
    // 0.
    if (!bytes) {
      if (!SetBooleanField(env, renderer, "isEditListValid", true)) {
        PICTORN_LOG_ERROR << "initializeEditList: Failed to set IsEditListValid.";
      }
      return nullptr;
    }
    const jsize length = env->GetArrayLength(bytes);
    auto list = std::make_unique<EditList>();
    bool parsed = false;
    // The size is checked before the copy is allocated, so an oversized array costs no memory
    // here.
    if (length > kMaxEditListBytes) {
      PICTORN_LOG_ERROR << "initializeEditList: the editlist of " << length << " bytes is larger than "
                        << kMaxEditListBytes << " bytes.";
    } else {
      std::vector<jbyte> copy(static_cast<size_t>(length));
      if (length > 0) env->GetByteArrayRegion(bytes, 0, length, copy.data());
      // If copying from the Java array raised an exception, it is cleared and the parser is not
      // run on the incomplete copy.
      parsed = !ClearException(env) && list->ParseFromArray(copy.data(), length);
    }
    // The flag is written for both outcomes before a parse failure returns, because
    // initializeImage reads it later and would otherwise see the value of an earlier call.
    if (!SetBooleanField(env, renderer, "isEditListValid", parsed)) {
      PICTORN_LOG_ERROR << "initializeEditList: Failed to set IsEditListValid.";
      return nullptr;
    }
    if (!parsed) {
      PICTORN_LOG_ERROR << "initializeEditList: Cannot parse editlist from string.";
      return nullptr;
    }
    // With the mode off, the filters and the rotation are not restored, but the rest of the list,
    // including its image size, is kept.
    if (is_nde_enabled == JNI_FALSE) {
      list->clear_filters();
      list->clear_rotation();
    }
    // `list` still owns the parsed message here, so the early returns below free it.
    jobject point = nullptr;
    if (list->has_edit_list_data() && list->edit_list_data().has_image_size()) {
      ClassMethod cm = FindMethod(env, "android/graphics/Point", "<init>", "(II)V");
      if (!cm.method) {
        PICTORN_LOG_ERROR << "Failed to get Point constructor";
        return nullptr;
      }
      const auto& size = list->edit_list_data().image_size();
      point = env->NewObject(cm.cls, cm.method, size.x(), size.y());
      env->DeleteLocalRef(cm.cls);
      if (!point) {
        ClearException(env);
        return nullptr;
      }
    }
    jfieldID id = RendererField(env, renderer, "editListHandle", "J");
    // Without the field the size is still returned, and the list is freed when this body ends.
    if (!id) return point;
    // Ownership moves to the renderer object. FreePendingEditList above has already emptied the
    // field, so no earlier list is overwritten.
    env->SetLongField(renderer, id, static_cast<jlong>(reinterpret_cast<intptr_t>(list.release())));
    return point;
  });
}

JNIEXPORT jbyteArray JNICALL NATIVE(getEditListBytes)(JNIEnv* env, jobject renderer) {
  return Guarded<jbyteArray>("getEditListBytes", nullptr, [&]() -> jbyteArray {
    EditProcessor* processor = Processor(env, renderer, "getEditListBytes: invalid edit processor handle.");
    if (!processor) return nullptr;
    bool nde = false;
    if (!GetBooleanField(env, renderer, "isNDEEnabled", &nde)) {
      PICTORN_LOG_ERROR << "Cannot get is_nde_enabled.";
      return nullptr;
    }
    EditList list;
    // With the mode off the processor is not asked, and the empty list declared above is what gets
    // serialized.
    if (nde && !processor->GetEditList(&list)) {
      PICTORN_LOG_ERROR << "Cannot get the editlist.";
      return nullptr;
    }
    std::string serialized;
    if (!list.SerializeToString(&serialized)) {
      PICTORN_LOG_ERROR << "Cannot get the serialize the editlist to string.";
      return nullptr;
    }
    const jsize length = static_cast<jsize>(serialized.size());
    jbyteArray array = env->NewByteArray(length);
    if (!array) {
      ClearException(env);
      return nullptr;
    }
    // The bytes are copied into the Java array, so `serialized` may go out of scope afterwards.
    env->SetByteArrayRegion(array, 0, length, reinterpret_cast<const jbyte*>(serialized.data()));
    return array;
  });
}

JNIEXPORT jboolean JNICALL NATIVE(computeEditingData)(JNIEnv* env, jobject renderer, jboolean needs_estimation) {
  return Guarded<jboolean>("computeEditingData", JNI_FALSE, [&]() -> jboolean {
    EditProcessor* processor = Processor(env, renderer, "computeEditingData: invalid edit processor handle.");
    if (!processor) return JNI_FALSE;
    // The mode has to be set before the computation below that it is meant for. When estimation is
    // wanted, the mode the processor already has is left alone.
    if (needs_estimation == JNI_FALSE) processor->SetEstimationMode(orvane_editing_mobile::kEstimationNone);
    return processor->ComputeEditingData() ? JNI_TRUE : JNI_FALSE;
  });
}

JNIEXPORT void JNICALL NATIVE(cancelComputeEditingData)(JNIEnv* env, jobject renderer) {
  GuardedVoid("cancelComputeEditingData", [&] {
    EditProcessor* processor =
        Processor(env, renderer, "cancelComputeEditingData: invalid edit processor handle.");
    // A missing processor is logged by the look-up and otherwise ignored; Java gets no result
    // either way.
    if (processor) processor->CancelComputeEditingData();
  });
}

JNIEXPORT jobject JNICALL NATIVE(computeResultImage)(JNIEnv* env, jobject renderer, jobject params,
                                                     jboolean finalize) {
  return Guarded<jobject>("computeResultImage", nullptr, [&]() -> jobject {
    EditProcessor* processor = Processor(env, renderer, "renderResult: invalid edit processor handle.");
    if (!processor) return nullptr;
    // The parameters are stored in the processor first, since neither pipeline call takes them as
    // an argument.
    processor->SetPipelineParams(PipelineParamsFromJava(env, params));
    std::unique_ptr<PixelBytes> result;
    const bool ok = finalize != JNI_FALSE ? processor->RunPipelineAndFinalize(&result) : processor->RunPipeline(&result);
    // Success is accepted only together with an image, because the buffer is dereferenced below.
    if (!ok || !result) {
      PICTORN_LOG_ERROR << "Cannot compute result image from the EditProcessor.";
      return nullptr;
    }
    // The bitmap is made while `result` still owns the pixels; they are freed when the body
    // returns.
    return AndroidBitmapFromBuffer(env, &result->buffer);
  });
}

JNIEXPORT jboolean JNICALL NATIVE(setPipelineParams)(JNIEnv* env, jobject renderer, jobject params) {
  return Guarded<jboolean>("setPipelineParams", JNI_FALSE, [&]() -> jboolean {
    EditProcessor* processor = Processor(env, renderer, "setPipelineParams: invalid edit processor handle.");
    if (!processor) return JNI_FALSE;
    // The processor and the preview renderer each keep their own parameters, and both are updated
    // here so that the preview and the computed image use the same values. The return value
    // reflects the renderer only.
    processor->SetPipelineParams(PipelineParamsFromJava(env, params));
    return GPURenderer::SetPipelineParams(PipelineParamsFromJava(env, params), processor) ? JNI_TRUE : JNI_FALSE;
  });
}

JNIEXPORT jobject JNICALL NATIVE(getPipelineParams)(JNIEnv* env, jobject renderer) {
  return Guarded<jobject>("getPipelineParams", nullptr, [&]() -> jobject {
    EditProcessor* processor = Processor(env, renderer, "getPipelineParams: invalid edit processor handle.");
    if (!processor) return nullptr;
    // These are the processor's parameters, not the renderer's copy.
    return PipelineParamsToJava(env, processor->GetPipelineParams());
  });
}

// Returns the adjusted record without storing it; the caller has to pass it to setPipelineParams
// for it to take effect in the preview.
JNIEXPORT jobject JNICALL NATIVE(getAdjustmentsAutoParams)(JNIEnv* env, jobject renderer, jobject params) {
  return Guarded<jobject>("getAdjustmentsAutoParams", nullptr, [&] {
    return AutoParams(env, renderer, params, "getAdjustmentsAutoParams: invalid edit processor handle.",
                      "getAdjustmentsAutoParams failed.", &EditProcessor::GetAdjustmentsAutoParams);
  });
}

JNIEXPORT jobject JNICALL NATIVE(getCropAndRotateAutoParams)(JNIEnv* env, jobject renderer, jobject params) {
  return Guarded<jobject>("getCropAndRotateAutoParams", nullptr, [&] {
    return AutoParams(env, renderer, params, "getCropAndRotateAutoParams: invalid edit processor handle.",
                      "getCropAndRotateAutoParams failed.", &EditProcessor::GetCropAndRotateAutoParams);
  });
}

JNIEXPORT jobjectArray JNICALL NATIVE(getLooks)(JNIEnv* env, jobject renderer, jint size) {
  return Guarded<jobjectArray>("getLooks", nullptr, [&]() -> jobjectArray {
    EditProcessor* processor = Processor(env, renderer, "getLooks: invalid edit processor handle.");
    if (!processor) return nullptr;
    // The constructor is resolved before the thumbnails are computed, so a missing class costs no
    // image work. Its signature must match the Java class: bitmap, name, then colour, first id and
    // second id as ints.
    ClassMethod cm = FindMethod(env, kLookClass, "<init>", "(Landroid/graphics/Bitmap;Ljava/lang/String;III)V");
    if (!cm.method) return nullptr;
    std::vector<LookThumbnail> thumbnails;
    if (!processor->GetLookThumbnails(size, &thumbnails)) {
      PICTORN_LOG_ERROR << "Cannot get look thumbnails from the EditProcessor";
      return nullptr;
    }
    jobjectArray array = env->NewObjectArray(static_cast<jsize>(thumbnails.size()), cm.cls, nullptr);
    if (!array) {
      ClearException(env);
      return nullptr;
    }
    for (size_t i = 0; i < thumbnails.size(); ++i) {
      const LookThumbnail& t = thumbnails[i];
      jobject bitmap = AndroidBitmapFromBuffer(env, &t.thumbnail->buffer);
      jstring name = env->NewStringUTF(t.name.c_str());
      // A bitmap or name that could not be made leads to the same failure path as a failed
      // constructor.
      jobject look = (bitmap && name) ? env->NewObject(cm.cls, cm.method, bitmap, name, t.color, t.firstId, t.secondId)
                                      : nullptr;
      // Local references are released in each round, because otherwise they would pile up until
      // the native method returns and the JVM limits their number. The array itself keeps the look
      // alive.
      if (bitmap) env->DeleteLocalRef(bitmap);
      if (name) env->DeleteLocalRef(name);
      // One failed look gives up the whole array, so Java does not receive an array with null
      // entries.
      if (!look) {
        ClearException(env);
        PICTORN_LOG_ERROR << "Cannot make look " << i;
        return nullptr;
      }
      env->SetObjectArrayElement(array, static_cast<jsize>(i), look);
      env->DeleteLocalRef(look);
    }
    env->DeleteLocalRef(cm.cls);
    return array;
  });
}

JNIEXPORT jboolean JNICALL NATIVE(setGPUInputImage)(JNIEnv* env, jobject renderer, jobject image, jobject banner,
                                                    jfloat forced_aspect_ratio) {
  return Guarded<jboolean>("setGPUInputImage", JNI_FALSE, [&]() -> jboolean {
    EditProcessor* processor = Processor(env, renderer, "setGPUInputImage: invalid edit processor handle.");
    if (!processor) return JNI_FALSE;
    // This setting is not undone when one of the later steps fails.
    GPURenderer::SetForcedAspectRatio(forced_aspect_ratio);
    {
      // The inner scope unlocks the banner before the photo is locked. A missing banner or one of
      // another format ends the call, so both bitmaps are required.
      ScopedBitmapLock lock(env, banner);
      if (!lock.pixels) {
        PICTORN_LOG_ERROR << "setGPUInputImage: nullptr banner data.";
        return JNI_FALSE;
      }
      // The stride is in bytes, so a bitmap 100 pixels wide must have a stride of 400; rows with
      // padding are refused.
      if (lock.info.stride != 4 * lock.info.width) {
        PICTORN_LOG_ERROR << "Unsupported image layout.";
        return JNI_FALSE;
      }
      if (!GPURenderer::SetBanner(lock.pixels, static_cast<int>(lock.info.width), static_cast<int>(lock.info.height))) {
        PICTORN_LOG_ERROR << "setGPUInputImage: SetBanner failed.";
        return JNI_FALSE;
      }
    }
    ScopedBitmapLock lock(env, image);
    if (!lock.pixels) {
      PICTORN_LOG_ERROR << "setGPUInputImage: nullptr bitmap data.";
      return JNI_FALSE;
    }
    // The texture upload reads tightly packed rows.
    if (lock.info.stride != 4 * lock.info.width) {
      PICTORN_LOG_ERROR << "Unsupported image layout.";
      return JNI_FALSE;
    }
    // The photo stays locked until this function returns, which keeps `pixels` valid during the
    // upload.
    if (!GPURenderer::SetTexture(processor, lock.pixels, static_cast<int>(lock.info.width),
                                 static_cast<int>(lock.info.height))) {
      PICTORN_LOG_ERROR << "setGPUInputImage: SetTexture failed.";
      return JNI_FALSE;
    }
    return JNI_TRUE;
  });
}

// Maps the displayed crop to user-friendly coordinates with the angles of the params and the size
// of the preview texture, and returns it as a new RectF.
JNIEXPORT jobject JNICALL NATIVE(getUserFriendlyCropCoordinates)(JNIEnv* env, jobject, jobject params) {
  return Guarded<jobject>("getUserFriendlyCropCoordinates", nullptr, [&] {
    const PipelineParams p = PipelineParamsFromJava(env, params);
    float w, h;
    TextureSize(&w, &h);
    CropRect r;
    orvane_editing_mobile::ComputeUserFriendlyCropCoordinates(p.cropLeft, p.cropTop, p.cropRight, p.cropBottom,
                                                              p.straightenAngle, p.rotateAngle, w, h, &r.left,
                                                              &r.top, &r.right, &r.bottom);
    return NewRectF(env, r.left, r.top, r.right, r.bottom);
  });
}

JNIEXPORT jobject JNICALL NATIVE(followCrop)(JNIEnv* env, jobject, jobject params, jfloat straighten) {
  return Guarded<jobject>("followCrop", nullptr, [&] {
    PipelineParams p = PipelineParamsFromJava(env, params);
    int w = 0, h = 0;
    GPURenderer::GetTextureSize(&w, &h);
    // Only the crop edges are passed by address. The returned record keeps its old
    // straightenAngle, so a caller that adopts `straighten` has to set it itself.
    orvane_editing_mobile::FollowCrop(p.rotateAngle, p.straightenAngle, straighten, w, h, &p.cropLeft, &p.cropTop,
                                      &p.cropRight, &p.cropBottom);
    return PipelineParamsToJava(env, p);
  });
}

JNIEXPORT jobject JNICALL NATIVE(fitAndRotateRect)(JNIEnv* env, jobject, jobject from, jobject to, jfloat width,
                                                   jfloat height) {
  return Guarded<jobject>("fitAndRotateRect", nullptr, [&] {
    // `from` contributes only its straightening angle. The crop and all other fields of the result
    // come from `to`, and the size is the caller's instead of the texture's.
    const PipelineParams old_params = PipelineParamsFromJava(env, from);
    PipelineParams p = PipelineParamsFromJava(env, to);
    const CropRect r = orvane_editing_mobile::FitAndRotateRect(
        width, height, old_params.straightenAngle, p.straightenAngle,
        {p.cropLeft, p.cropTop, p.cropRight, p.cropBottom});
    p.cropLeft = r.left;
    p.cropTop = r.top;
    p.cropRight = r.right;
    p.cropBottom = r.bottom;
    return PipelineParamsToJava(env, p);
  });
}

// The straightening angle is a whole number on the Java side and becomes a float only for the
// computation. The result is written into `out`.
JNIEXPORT void JNICALL NATIVE(resizeCropRectWithForcedAspectRatio)(JNIEnv* env, jobject, jfloat ratio,
                                                                   jint straighten, jfloat l1, jfloat t1, jfloat r1,
                                                                   jfloat b1, jfloat l2, jfloat t2, jfloat r2,
                                                                   jfloat b2, jobject out) {
  GuardedVoid("resizeCropRectWithForcedAspectRatio", [&] {
    int w = 0, h = 0;
    GPURenderer::GetTextureSize(&w, &h);
    SetRectF(env, out,
             orvane_editing_mobile::ResizeCropRectWithForcedAspectRatio(ratio, static_cast<float>(straighten), w, h,
                                                                        {l1, t1, r1, b1}, {l2, t2, r2, b2}));
  });
}

JNIEXPORT void JNICALL NATIVE(changeToDesiredCropRect)(JNIEnv* env, jobject, jfloat rotate_angle, jfloat invert,
                                                       jfloat aspect_ratio, jfloat left, jfloat top, jfloat right,
                                                       jfloat bottom, jobject out) {
  GuardedVoid("changeToDesiredCropRect", [&] {
    float w, h;
    TextureSize(&w, &h);
    // The aspect ratio of the image comes from the preview texture, so a texture has to be set
    // before this call. `invert` is a flag sent as a float, where 0 means false.
    SetRectF(env, out,
             orvane_editing_mobile::ChangeToDesiredCropRect(w / h, rotate_angle, invert != 0.0f, aspect_ratio,
                                                            {left, top, right, bottom}));
  });
}

JNIEXPORT jobject JNICALL NATIVE(computeRotationAnimationPipelineParams)(JNIEnv* env, jobject, jobject start,
                                                                         jobject end, jfloat t, jfloatArray factors,
                                                                         jobject out) {
  return Guarded<jobject>("computeRotationAnimationPipelineParams", nullptr, [&]() -> jobject {
    // `factors` has to hold exactly two values, the form in which
    // computeSmoothFactorForResetRotateAnimation returns them. Another length gives null before
    // the array is read.
    if (!factors || env->GetArrayLength(factors) != 2) return nullptr;
    jfloat f[2];
    env->GetFloatArrayRegion(factors, 0, 2, f);
    if (ClearException(env)) return nullptr;
    // `out` only supplies the initial values of the record; the frame for time `t` is returned as
    // an object.
    PipelineParams result = PipelineParamsFromJava(env, out);
    GPURenderer::ComputeRotationAnimationPipelineParams(PipelineParamsFromJava(env, start),
                                                        PipelineParamsFromJava(env, end), t, f[0], f[1], &result);
    return PipelineParamsToJava(env, result);
  });
}

JNIEXPORT jint JNICALL NATIVE(surfaceCreated)(JNIEnv* env, jobject, jobject context) {
  return Guarded<jint>("surfaceCreated", 0, [&]() -> jint {
    // The style has to be in place before the programs are built, because its compatibility flag
    // decides whether marked shader sections are removed.
    GPURenderer::SetStyle(StyleFromResources(env, context));
    // A failed build is only logged, and the texture size is still queried and returned, so the
    // result does not tell whether the programs exist.
    if (!GPURenderer::BuildPrograms()) PICTORN_LOG_ERROR << "surfaceCreated failed.";
    int32_t size = 0;
    GPURenderer::GetMaxTextureSize(&size);
    return size;
  });
}

// Needs a processor as well as a size, so allocate must have been called for this renderer object
// first.
JNIEXPORT jboolean JNICALL NATIVE(surfaceChanged)(JNIEnv* env, jobject renderer, jint width, jint height) {
  return Guarded<jboolean>("surfaceChanged", JNI_FALSE, [&]() -> jboolean {
    EditProcessor* processor = Processor(env, renderer, "surfaceChanged: invalid edit processor handle.");
    if (!processor) return JNI_FALSE;
    return GPURenderer::SurfaceChanged(processor, width, height) ? JNI_TRUE : JNI_FALSE;
  });
}

// Draws from the renderer's process-wide state alone, so no handle is read and the arguments are
// unused.
JNIEXPORT jboolean JNICALL NATIVE(drawFrame)(JNIEnv*, jobject) {
  return Guarded<jboolean>("drawFrame", JNI_FALSE, [] { return GPURenderer::DrawFrame() ? JNI_TRUE : JNI_FALSE; });
}

// Unlike loadLookupTable, this needs the processor, which is passed on to the renderer along with
// the request.
JNIEXPORT jboolean JNICALL NATIVE(loadPopImageTexture)(JNIEnv* env, jobject renderer) {
  return Guarded<jboolean>("loadPopImageTexture", JNI_FALSE, [&]() -> jboolean {
    EditProcessor* processor = Processor(env, renderer, "loadPopImageTexture: invalid edit processor handle.");
    if (!processor) return JNI_FALSE;
    return GPURenderer::SetPopImageTexture(processor) ? JNI_TRUE : JNI_FALSE;
  });
}

JNIEXPORT jboolean JNICALL NATIVE(loadLookupTable)(JNIEnv*, jobject) {
  return Guarded<jboolean>("loadLookupTable", JNI_FALSE,
                           [] { return GPURenderer::SetLookupTableTexture() ? JNI_TRUE : JNI_FALSE; });
}

JNIEXPORT jobject JNICALL NATIVE(getScreenShot)(JNIEnv* env, jobject) {
  return Guarded<jobject>("getScreenShot", nullptr, [&]() -> jobject {
    std::unique_ptr<PixelBytes> shot;
    if (!GPURenderer::GetScreenShot(&shot) || !shot) {
      PICTORN_LOG_ERROR << "GetScreenShot failed.";
      return nullptr;
    }
    // The pixels belong to `shot`, so the bitmap has to be made before the body returns.
    return AndroidBitmapFromBuffer(env, &shot->buffer);
  });
}

JNIEXPORT void JNICALL NATIVE(markProcessorInitialized)(JNIEnv*, jobject, jboolean initialized) {
  // The flag is kept by the renderer for the whole process and not per renderer object.
  GuardedVoid("markProcessorInitialized", [&] { GPURenderer::MarkProcessorInitialized(initialized != JNI_FALSE); });
}

JNIEXPORT void JNICALL NATIVE(setForcedAspectRatio)(JNIEnv*, jobject, jfloat ratio) {
  GuardedVoid("setForcedAspectRatio", [&] { GPURenderer::SetForcedAspectRatio(ratio); });
}

JNIEXPORT jobject JNICALL NATIVE(getImageScreenRect)(JNIEnv* env, jobject, jobject params) {
  return Guarded<jobject>("getImageScreenRect", nullptr, [&] {
    // The rectangle starts at zero because the result of the call is not checked.
    float x = 0, y = 0, w = 0, h = 0;
    GPURenderer::GetImageScreenRect(PipelineParamsFromJava(env, params), &x, &y, &w, &h);
    // RectF wants edges instead of a size: x = 10 with a width of 200 gives a right edge of 210.
    return NewRectF(env, x, y, x + w, y + h);
  });
}

JNIEXPORT jobject JNICALL NATIVE(zoomCenterForMove)(JNIEnv* env, jobject, jobject params) {
  return Guarded<jobject>("zoomCenterForMove", nullptr, [&] {
    PipelineParams p = PipelineParamsFromJava(env, params);
    float cx, cy;
    // The centre variables have no initial values and are read only on success; otherwise the
    // params go back with their old zoom centre.
    if (GPURenderer::ZoomCenterForMove(p, &cx, &cy)) {
      p.zoomCenterX = cx;
      p.zoomCenterY = cy;
    }
    return PipelineParamsToJava(env, p);
  });
}

// The rectangle to test is given by the four arguments, apart from the crop stored in `params`.
// False is also the answer when an exception was caught.
JNIEXPORT jboolean JNICALL NATIVE(isCropWidthConstrained)(JNIEnv* env, jobject, jobject params, jfloat left, jfloat top,
                                                          jfloat right, jfloat bottom) {
  return Guarded<jboolean>("isCropWidthConstrained", JNI_FALSE, [&]() -> jboolean {
    return GPURenderer::IsCropWidthConstrained(PipelineParamsFromJava(env, params), left, top, right, bottom)
               ? JNI_TRUE
               : JNI_FALSE;
  });
}

JNIEXPORT jobject JNICALL NATIVE(computeEndPipelineParamsForResetRotateAnimation)(JNIEnv* env, jobject, jobject start,
                                                                                  jfloat rotate_angle,
                                                                                  jboolean clockwise, jobject end) {
  return Guarded<jobject>("computeEndPipelineParamsForResetRotateAnimation", nullptr, [&] {
    // `end` provides the initial contents of the record, which the computation then updates for a
    // turn from `start`.
    PipelineParams result = PipelineParamsFromJava(env, end);
    GPURenderer::ComputeEndPipelineParamsForResetRotateAnimation(PipelineParamsFromJava(env, start), rotate_angle,
                                                                 clockwise != JNI_FALSE, &result);
    return PipelineParamsToJava(env, result);
  });
}

JNIEXPORT jfloatArray JNICALL NATIVE(computeSmoothFactorForResetRotateAnimation)(JNIEnv* env, jobject, jobject start,
                                                                                 jobject end) {
  return Guarded<jfloatArray>("computeSmoothFactorForResetRotateAnimation", nullptr, [&]() -> jfloatArray {
    // The factors start at zero, so Java gets defined numbers even if the computation, whose
    // result is not checked, leaves them alone. The array keeps the order that
    // computeRotationAnimationPipelineParams reads back.
    float f[2] = {0.0f, 0.0f};
    GPURenderer::ComputeSmoothFactorForResetRotateAnimation(PipelineParamsFromJava(env, start),
                                                            PipelineParamsFromJava(env, end), &f[0], &f[1]);
    jfloatArray array = env->NewFloatArray(2);
    if (!array) {
      ClearException(env);
      return nullptr;
    }
    env->SetFloatArrayRegion(array, 0, 2, f);
    return array;
  });
}

}  // extern "C"
