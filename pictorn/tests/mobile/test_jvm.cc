#include "test_jvm.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace pictorn_test {

JNIEnv* TestJvmEnv() {
  static JavaVM* vm = [] {
    std::string class_path = std::string("-Djava.class.path=") + PICTORN_TEST_CLASS_PATH;
    JavaVMOption options[2];
    options[0].optionString = const_cast<char*>(class_path.c_str());
    options[1].optionString = const_cast<char*>("-Xcheck:jni");
    JavaVMInitArgs args;
    args.version = JNI_VERSION_10;
    args.nOptions = 2;
    args.options = options;
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* created = nullptr;
    JNIEnv* env = nullptr;
    if (JNI_CreateJavaVM(&created, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
      std::fprintf(stderr, "cannot start the Java VM\n");
      std::abort();
    }
    return created;
  }();
  JNIEnv* env = nullptr;
  vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr);
  return env;
}

bool NoPendingException(JNIEnv* env) {
  if (!env->ExceptionCheck()) return true;
  env->ExceptionDescribe();
  env->ExceptionClear();
  ADD_FAILURE() << "a Java exception is pending";
  return false;
}

}  // namespace pictorn_test
