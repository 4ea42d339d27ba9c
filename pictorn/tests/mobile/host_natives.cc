// Test-only natives through which the Java host tests reach the engine's
// foundations and the log capture.
#include <android/log_capture.h>
#include <testing/egl_headless.h>
#include <jni.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editing/mobile/jni/pipeline_params_jni.h"
#include "editing/mobile/jni_util/pixel_bytes_android_bitmap.h"
#include "editing/mobile/pixel_bytes.h"

namespace {

using orvane_editing_mobile::PixelBytes;

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_zembra_android_apps_vellumcraft_host_HostLog_start(JNIEnv*, jclass) {
  android_log_capture_start();
}

JNIEXPORT void JNICALL Java_com_zembra_android_apps_vellumcraft_host_HostLog_stop(JNIEnv*, jclass) {
  android_log_capture_stop();
}

// The captured text is a heap block that the caller must free. NewStringUTF makes its own copy, so
// the free may follow it; null text comes back as an empty string.
JNIEXPORT jstring JNICALL Java_com_zembra_android_apps_vellumcraft_host_HostLog_drain(JNIEnv* env, jclass) {
  char* text = android_log_capture_drain();
  jstring result = env->NewStringUTF(text ? text : "");
  std::free(text);
  return result;
}

// {host is the bitmap's pixel address ? 1 : 0, extent 0..2, stride 0..2, elem_size}
JNIEXPORT jintArray JNICALL Java_com_zembra_android_apps_vellumcraft_host_HostNatives_wrapBitmap(JNIEnv* env, jclass,
                                                                                              jobject bitmap) {
  // Declared outside the block so that the numbers outlive the wrapper, which is destroyed before
  // the Java array is allocated.
  jint values[8];
  {
    orvane_editing_mobile_jni_util::PixelBytesAndroidBitmap wrapped(env, bitmap);
    const buffer_t& b = wrapped.buffer;
    void* pixels = nullptr;
    jclass cls = env->GetObjectClass(bitmap);
    // The field is found by name and signature, so the bitmap's Java class must declare a
    // ByteBuffer called pixels. A null buffer leaves the address null, and deleting a null local
    // reference does nothing.
    jobject buffer = env->GetObjectField(bitmap, env->GetFieldID(cls, "pixels", "Ljava/nio/ByteBuffer;"));
    if (buffer) pixels = env->GetDirectBufferAddress(buffer);
    env->DeleteLocalRef(buffer);
    env->DeleteLocalRef(cls);
    // The null test on host matters: with both addresses null, the comparison alone would report a
    // match.
    const jint v[8] = {b.host && b.host == pixels ? 1 : 0, b.extent[0], b.extent[1], b.extent[2],
                       b.stride[0], b.stride[1], b.stride[2], b.elem_size};
    std::memcpy(values, v, sizeof(values));
  }
  // NewIntArray returns null with a Java exception pending when memory runs out; that null is
  // passed on unfilled.
  jintArray result = env->NewIntArray(8);
  if (result) env->SetIntArrayRegion(result, 0, 8, values);
  return result;
}

// A planar image of the given planes (channel after channel, rows packed)
// turned into a bitmap.
JNIEXPORT jobject JNICALL Java_com_zembra_android_apps_vellumcraft_host_HostNatives_bitmapFromPlanes(
    JNIEnv* env, jclass, jint width, jint height, jint channels, jbyteArray planes) {
  PixelBytes image(PixelBytes::kPlanar);
  if (!image.InitFromDimensions(width, height, channels, 1)) return nullptr;
  const jsize length = env->GetArrayLength(planes);
  // The array must hold exactly one byte per sample: a 4 by 2 image with 3 channels needs 24. Any
  // other length gives null before the bytes are touched.
  if (length != width * height * channels) return nullptr;
  jbyte* bytes = env->GetByteArrayElements(planes, nullptr);
  // The source is packed, the destination is addressed through its strides, so rows are copied one
  // at a time. In a 4 by 2 image, row 1 of channel 1 starts at source byte (1 * 2 + 1) * 4 = 12.
  for (int c = 0; c < channels; ++c)
    for (int y = 0; y < height; ++y)
      std::memcpy(image.buffer.host + c * image.buffer.stride[2] + y * image.buffer.stride[1],
                  bytes + (c * height + y) * width, static_cast<size_t>(width));
  // JNI_ABORT releases the elements without writing them back, as they were only read.
  env->ReleaseByteArrayElements(planes, bytes, JNI_ABORT);
  return orvane_editing_mobile_jni_util::AndroidBitmapFromBuffer(env, &image.buffer);
}

// Converts Java to C++ and back, so a field that either direction drops or mixes up differs
// between the argument and the result.
JNIEXPORT jobject JNICALL Java_com_zembra_android_apps_vellumcraft_host_HostNatives_echoPipelineParams(
    JNIEnv* env, jclass, jobject params) {
  return orvane_editing_mobile_jni::PipelineParamsToJava(env, orvane_editing_mobile_jni::PipelineParamsFromJava(env, params));
}

// Hands Java the values of a default-constructed C++ struct, through the same conversion as the
// echo above.
JNIEXPORT jobject JNICALL Java_com_zembra_android_apps_vellumcraft_host_HostNatives_defaultPipelineParams(JNIEnv* env,
                                                                                                        jclass) {
  return orvane_editing_mobile_jni::PipelineParamsToJava(env, orvane_editing_mobile::PipelineParams());
}

}  // extern "C"

// A GLES2 context made current on the calling Java thread, for the preview
// natives that expect the application's GL thread.
namespace {
// The one context of the process, owned here. Null means that there is none, and the natives below
// test for that before they touch GL.
testing_support::HeadlessGL* g_gl = nullptr;
}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL Java_com_zembra_android_apps_vellumcraft_host_HostGL_makeCurrent(JNIEnv*, jclass,
                                                                                          jint width, jint height) {
  // The previous context goes before its successor is created; on the first call this deletes
  // null, which does nothing.
  delete g_gl;
  g_gl = new testing_support::HeadlessGL(width, height);
  // A failed context is reported on stderr and then dropped, so that the later calls find null and
  // not a half-built object.
  if (!g_gl->ok()) {
    std::fprintf(stderr, "HostGL: %s\n", g_gl->error().c_str());
    delete g_gl;
    g_gl = nullptr;
    return JNI_FALSE;
  }
  return JNI_TRUE;
}

JNIEXPORT jbyteArray JNICALL Java_com_zembra_android_apps_vellumcraft_host_HostGL_readPixels(JNIEnv* env, jclass) {
  if (!g_gl) return nullptr;
  const std::vector<uint8_t> pixels = g_gl->readPixels();
  jbyteArray result = env->NewByteArray(static_cast<jsize>(pixels.size()));
  // SetByteArrayRegion copies the pixels into the Java array, so the local vector may go at
  // return. If the allocation failed, null is returned.
  if (result) {
    env->SetByteArrayRegion(result, 0, static_cast<jsize>(pixels.size()),
                            reinterpret_cast<const jbyte*>(pixels.data()));
  }
  return result;
}

JNIEXPORT void JNICALL Java_com_zembra_android_apps_vellumcraft_host_HostGL_clear(JNIEnv*, jclass, jfloat r, jfloat g,
                                                                                jfloat b, jfloat a) {
  // GL calls act on the context current on the calling thread, so this must run on the thread that
  // called makeCurrent.
  if (!g_gl) return;
  glClearColor(r, g, b, a);
  glClear(GL_COLOR_BUFFER_BIT);
}

JNIEXPORT jstring JNICALL Java_com_zembra_android_apps_vellumcraft_host_HostGL_renderer(JNIEnv* env, jclass) {
  if (!g_gl) return nullptr;
  // glGetString returns null on an error, which becomes an empty string; a null result therefore
  // means only that no context exists.
  const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return env->NewStringUTF(name ? name : "");
}

// Resetting the pointer makes a second release harmless and lets makeCurrent start afresh.
JNIEXPORT void JNICALL Java_com_zembra_android_apps_vellumcraft_host_HostGL_release(JNIEnv*, jclass) {
  delete g_gl;
  g_gl = nullptr;
}

}  // extern "C"
