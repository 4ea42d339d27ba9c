// One Java VM per test process, started in-process from libjvm with the
// photo engine's jars on its class path and JNI checking on.
#pragma once

#include <jni.h>

#include <string>

namespace pictorn_test {

// The environment of the calling thread (attached on first use).
JNIEnv* TestJvmEnv();

// Local references made inside the scope are freed when it ends.
class LocalFrame {
 public:
  explicit LocalFrame(JNIEnv* env, int capacity = 512) : env_(env) { env_->PushLocalFrame(capacity); }
  ~LocalFrame() { env_->PopLocalFrame(nullptr); }
  LocalFrame(const LocalFrame&) = delete;
  LocalFrame& operator=(const LocalFrame&) = delete;

 private:
  JNIEnv* env_;
};

// Fails the current test (and clears it) when a Java exception is pending.
bool NoPendingException(JNIEnv* env);

}  // namespace pictorn_test
