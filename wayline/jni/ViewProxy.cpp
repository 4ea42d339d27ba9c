/*
 * Copies native text and pixels into new Java objects, answering null when there is nothing to
 * copy.
 */
#include "ViewProxy.h"

#include "Engine/TQ7CommonUi/mvc/OffBitmap.h"
#include "JNIEngineWrapper.h"

namespace TQ7 {

jstring JavaText(JNIEnv* env, const tq7Api::IString* text) { return text ? NewJavaString(env, *text) : nullptr; }

jbyteArray JavaPixels(JNIEnv* env, const uint32* pixels, jint width, jint height) {
  if (!pixels || !mvc::OffBitmap::isAcceptedSize(width, height)) return nullptr;
  // Accepted sizes stay below 2^28 pixels, so the byte count stays below 2^30 and fits jsize.
  const jsize bytes = jsize(width) * jsize(height) * 4;
  jbyteArray array = env->NewByteArray(bytes);
  if (!array) {
    env->ExceptionClear();
    return nullptr;
  }
  env->SetByteArrayRegion(array, 0, bytes, reinterpret_cast<const jbyte*>(pixels));
  return array;
}

}  // namespace TQ7
