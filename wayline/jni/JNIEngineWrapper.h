// The bridge's Java-string utilities and its process-wide Java state.
#pragma once
#include <jni.h>

namespace tq7Api {
class IString;
}

namespace TQ7 {

constexpr const char* kNativeClass = "com/tarsel/terra5/engine/Native";

// The environment of the thread that started the engine.
JNIEnv* CachedEnv();
// Copies a Java string into an engine string; a null string leaves it as it
// is. When Java could not hand over the characters, an
// IllegalArgumentException ("thrown from C code") is left pending for Java
// and false returned.
bool CopyJavaString(JNIEnv* env, tq7Api::IString& target, jstring text);
// A Java string of the engine string's units (null without a buffer).
jstring NewJavaString(JNIEnv* env, const tq7Api::IString& text);
// Registers the methods on the class; 0, or -1 after logging why not (no
// exception is left pending).
int RegisterNatives(JNIEnv* env, const char* className, const JNINativeMethod* methods, int count);
int NativeMethodCount();

}  // namespace TQ7
