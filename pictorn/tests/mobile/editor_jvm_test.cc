// NativeRenderer driven from native threads of a Java VM hosted in this
// process: the races of the application's threads (estimation on a worker,
// cancel from a third thread, parameter reads and writes from the GL thread)
// and the life of parsed edit lists, all through libpictorn.so under
// -Xcheck:jni.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "log_capture.h"
#include "test_jvm.h"

namespace {

using pictorn_test::LocalFrame;
using pictorn_test::NoPendingException;
using pictorn_test::TestJvmEnv;

// Two spellings of a Java name: FindClass wants the bare slashed path, while a method signature
// wants the descriptor form with a leading L and a closing semicolon.
constexpr char kRenderer[] = "com/zembra/android/apps/vellumcraft/nativebridge/NativeRenderer";
constexpr char kParamsSig[] = "Lcom/zembra/android/apps/vellumcraft/renderer/PipelineParams;";

// Calls of one NativeRenderer object, from any attached thread.
class Renderer {
 public:
  // The object is promoted to a global reference because a local one is valid only in the thread
  // that made it, and the tests call one Renderer from several threads. It ends by running
  // allocate, so a constructed Renderer is ready for the other calls.
  explicit Renderer(JNIEnv* env) {
    jclass cls = env->FindClass(kRenderer);
    jobject local = env->NewObject(cls, env->GetMethodID(cls, "<init>", "()V"));
    EXPECT_TRUE(NoPendingException(env));
    object_ = env->NewGlobalRef(local);
    Call(env, "allocate", "()V");
  }
  // There is no destructor to do this, as the clean-up needs the calling thread's JNIEnv. The Java
  // object must still be referenced while its dispose runs, so the global reference goes last; no
  // call may follow on this Renderer.
  void Dispose(JNIEnv* env) {
    Call(env, "dispose", "()V");
    env->DeleteGlobalRef(object_);
  }
  // Runs a void or object method; returns the object (null for void).
  jobject Call(JNIEnv* env, const char* name, const char* signature, ...) {
    jclass cls = env->GetObjectClass(object_);
    jmethodID m = env->GetMethodID(cls, name, signature);
    // Freed at once because Call runs in loops on native threads, where a local reference
    // otherwise lives until its frame is popped or the thread detaches.
    env->DeleteLocalRef(cls);
    va_list args;
    va_start(args, signature);
    jobject result = nullptr;
    // The character after the closing bracket selects the JNI call: "(Z)Z" gives Z, "()V" gives V,
    // and "()[B" gives [, which falls through to the object call. A signature must therefore
    // return void, boolean or a reference type; other primitives have no branch here.
    const char* ret = std::strchr(signature, ')') + 1;
    if (*ret == 'V') {
      env->CallVoidMethodV(object_, m, args);
    } else if (*ret == 'Z') {
      // A boolean is folded into the pointer result: true becomes object_, false becomes null.
      // Callers compare with nullptr and must not delete the reference they get, as it is the
      // Renderer's own.
      result = env->CallBooleanMethodV(object_, m, args) ? object_ : nullptr;
    } else {
      result = env->CallObjectMethodV(object_, m, args);
    }
    va_end(args);
    // Checked after every call, because most JNI functions may not be entered while an exception
    // is pending; the method name tells which call raised it.
    EXPECT_TRUE(NoPendingException(env)) << name;
    return result;
  }
  // Reads a Java long straight from the object, so a test can see whether a native handle is held
  // (non-zero) without going through a native method.
  jlong LongField(JNIEnv* env, const char* name) {
    jclass cls = env->GetObjectClass(object_);
    jlong value = env->GetLongField(object_, env->GetFieldID(cls, name, "J"));
    env->DeleteLocalRef(cls);
    return value;
  }

 private:
  jobject object_;
};

// A small opaque bitmap and the host context over the generated assets.
jobject Photo(JNIEnv* env, int width, int height) {
  jclass bitmap = env->FindClass("android/graphics/Bitmap");
  jclass config = env->FindClass("android/graphics/Bitmap$Config");
  jobject argb = env->GetStaticObjectField(config, env->GetStaticFieldID(config, "ARGB_8888",
                                                                          "Landroid/graphics/Bitmap$Config;"));
  jobject b = env->CallStaticObjectMethod(
      bitmap, env->GetStaticMethodID(bitmap, "createBitmap", "(IILandroid/graphics/Bitmap$Config;)Landroid/graphics/Bitmap;"),
      width, height, argb);
  EXPECT_TRUE(NoPendingException(env));
  // The pixels are written in place through the address of the direct buffer, so nothing has to be
  // copied back into the Java object.
  jobject pixels = env->GetObjectField(b, env->GetFieldID(bitmap, "pixels", "Ljava/nio/ByteBuffer;"));
  auto* p = static_cast<uint8_t*>(env->GetDirectBufferAddress(pixels));
  // The index runs on across rows, which takes rows to be packed without padding. At width 900
  // neither period divides the row (900 % 251 is 147, 900 % 127 is 11), so each row is shifted
  // against the one above and the picture varies in both directions.
  for (int i = 0; i < width * height; ++i) {
    p[4 * i] = static_cast<uint8_t>(i % 251);
    p[4 * i + 1] = static_cast<uint8_t>(i % 127);
    p[4 * i + 2] = 90;
    p[4 * i + 3] = 255;
  }
  return b;
}

jobject Context(JNIEnv* env) {
  jclass host = env->FindClass("com/zembra/android/apps/vellumcraft/host/HostContext");
  jstring root = env->NewStringUTF(PICTORN_TEST_ASSETS);
  jobject context = env->CallStaticObjectMethod(
      host, env->GetStaticMethodID(host, "create", "(Ljava/lang/String;)Landroid/content/Context;"), root);
  EXPECT_TRUE(NoPendingException(env));
  return context;
}

// An edit list with empty face data, so that no face model is needed.
jbyteArray FaceDataList(JNIEnv* env) {
  // EditList { edit_list_data (5) { face_data (1) {} } }
  const jbyte bytes[] = {0x2a, 0x02, 0x0a, 0x00};
  jbyteArray array = env->NewByteArray(sizeof(bytes));
  env->SetByteArrayRegion(array, 0, sizeof(bytes), bytes);
  return array;
}

// The outcome of each round is left open, since cancel may or may not win. What must hold is that
// no call leaves an exception behind and that the edit list agrees with what the computation
// returned.
TEST(EditorFromNativeThreads, CancelAndParameterTrafficDuringTheRun) {
  JNIEnv* env = TestJvmEnv();
  LocalFrame frame(env);
  jobject photo = env->NewGlobalRef(Photo(env, 900, 700));
  jobject context = env->NewGlobalRef(Context(env));
  ASSERT_TRUE(NoPendingException(env));
  for (int round = 0; round < 8; ++round) {
    Renderer r(env);
    r.Call(env, "initializeEditList", "([BZ)Landroid/graphics/Point;", FaceDataList(env), JNI_TRUE);
    r.Call(env, "initializeImage",
           "(Ljava/lang/Object;Landroid/graphics/Bitmap;)"
           "Lcom/zembra/android/apps/vellumcraft/renderer/EditProcessorInitializationResult;",
           context, photo);
    std::atomic<bool> ok{false};
    std::thread worker([&] {
      // A JNIEnv belongs to one thread, so each lambda fetches its own and does not use the
      // captured env.
      JNIEnv* e = TestJvmEnv();
      ok = r.Call(e, "computeEditingData", "(Z)Z", JNI_TRUE) != nullptr;
    });
    std::thread cancel([&, round] {
      JNIEnv* e = TestJvmEnv();
      // The delay grows with the round, from no yields in round 0 to 14000 in round 7, so that
      // cancel arrives at different points of the computation, possibly before it starts or after
      // it ends.
      for (int i = 0; i < round * 2000; ++i) std::this_thread::yield();
      r.Call(e, "cancelComputeEditingData", "()V");
    });
    std::thread gl([&] {
      JNIEnv* e = TestJvmEnv();
      for (int i = 0; i < 100; ++i) {
        // A frame for each pass keeps the parameter objects fetched here from piling up over the
        // 100 passes.
        LocalFrame f(e, 16);
        // The temporary string lives until the end of the full expression, so the pointer from
        // c_str() stays valid for the whole call.
        jobject p = r.Call(e, "getPipelineParams", (std::string("()") + kParamsSig).c_str());
        r.Call(e, "setPipelineParams", (std::string("(") + kParamsSig + ")Z").c_str(), p);
      }
    });
    // All three threads must be finished before the result is read and before Dispose drops the
    // global reference they call through.
    worker.join();
    cancel.join();
    gl.join();
    jobject bytes = r.Call(env, "getEditListBytes", "()[B");
    // Bytes must exist exactly when the computation reported success: a cancelled run may not
    // leave a list, and a completed one may not lose it.
    EXPECT_EQ(ok.load(), bytes != nullptr) << "round " << round;
    r.Dispose(env);
  }
  env->DeleteGlobalRef(photo);
  env->DeleteGlobalRef(context);
}

TEST(EditorFromNativeThreads, PendingEditListsAreReplacedAndFreedWithTheRenderer) {
  JNIEnv* env = TestJvmEnv();
  LocalFrame frame(env);
  Renderer r(env);
  r.Call(env, "initializeEditList", "([BZ)Landroid/graphics/Point;", FaceDataList(env), JNI_TRUE);
  // A non-zero handle means that a parsed list is waiting in the renderer; no image has been
  // given, so nothing has used it yet.
  const jlong first = r.LongField(env, "editListHandle");
  EXPECT_NE(first, 0);
  // A second list arrives while the first still waits. Only non-zero is required of the new
  // handle, so one equal to the first would pass too.
  r.Call(env, "initializeEditList", "([BZ)Landroid/graphics/Point;", FaceDataList(env), JNI_TRUE);
  EXPECT_NE(r.LongField(env, "editListHandle"), 0);
  r.Call(env, "initializeEditList", "([BZ)Landroid/graphics/Point;", nullptr, JNI_TRUE);
  EXPECT_EQ(r.LongField(env, "editListHandle"), 0);  // a null list drops the waiting one
  r.Call(env, "initializeEditList", "([BZ)Landroid/graphics/Point;", FaceDataList(env), JNI_TRUE);
  // Disposing while a list waits must release it as well, so both handles are expected to read
  // zero afterwards.
  r.Call(env, "dispose", "()V");
  EXPECT_EQ(r.LongField(env, "editListHandle"), 0);
  EXPECT_EQ(r.LongField(env, "editProcessorHandle"), 0);
  r.Dispose(env);  // a second dispose is harmless
}

// A native reached with an object that is not a renderer: every field
// look-up fails, is logged, leaves no exception pending and gives the
// failure value.
TEST(EditorFromNativeThreads, MissingMembersAreLoggedAndFailQuietly) {
  JNIEnv* env = TestJvmEnv();
  LocalFrame frame(env);
  Renderer r(env);  // loads libpictorn.so
  r.Dispose(env);
  // RTLD_NOLOAD opens nothing new: it returns a handle only if the library is already in the
  // process, so the symbols below come from the copy the VM uses. The handle still counts as a
  // reference, which dlclose gives back at the end.
  void* library = dlopen("libpictorn.so", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr);
  using BytesNative = jbyteArray (*)(JNIEnv*, jobject);
  using ListNative = jobject (*)(JNIEnv*, jobject, jbyteArray, jboolean);
  // JNI exports a native method under Java_, the package and class with underscores, then the
  // method name. Calling that symbol directly bypasses the VM's method dispatch, which is what
  // lets an object of another class be passed as the receiver.
  auto get_bytes = reinterpret_cast<BytesNative>(
      dlsym(library, "Java_com_zembra_android_apps_vellumcraft_nativebridge_NativeRenderer_getEditListBytes"));
  auto init_list = reinterpret_cast<ListNative>(
      dlsym(library, "Java_com_zembra_android_apps_vellumcraft_nativebridge_NativeRenderer_initializeEditList"));
  ASSERT_NE(get_bytes, nullptr);
  ASSERT_NE(init_list, nullptr);
  jclass object_class = env->FindClass("java/lang/Object");
  jobject stranger = env->NewObject(object_class, env->GetMethodID(object_class, "<init>", "()V"));
  pictorn_test::LogCapture capture;
  EXPECT_EQ(get_bytes(env, stranger), nullptr);
  // A failed GetFieldID raises NoSuchFieldError, so a clean state here shows that the native
  // cleared it before returning.
  EXPECT_FALSE(env->ExceptionCheck());
  // The list itself is well formed, so the failure can only come from the receiver.
  EXPECT_EQ(init_list(env, stranger, FaceDataList(env), JNI_TRUE), nullptr);
  EXPECT_FALSE(env->ExceptionCheck());
  const std::string log = capture.Drain();
  EXPECT_NE(log.find("Could not get renderer editProcessorHandle field id"), std::string::npos) << log;
  EXPECT_NE(log.find("Could not get renderer isNDEEnabled field id"), std::string::npos) << log;
  EXPECT_NE(log.find("initializeEditList: SetIsNDEEnabled failed."), std::string::npos) << log;
  dlclose(library);
}

}  // namespace
