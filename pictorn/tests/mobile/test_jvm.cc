/*
 * Starts the Java VM inside a function-local static, so the first call creates it, later calls
 * only attach their thread, and a failed start ends the process.
 */
#include "test_jvm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace pictorn_test {

JNIEnv* TestJvmEnv() {
  static JavaVM* vm = [] {
    std::vector<std::string> strings = {std::string("-Djava.class.path=") + PICTORN_TEST_CLASS_PATH, "-Xcheck:jni"};
#ifdef PICTORN_TEST_JVM_OPTIONS
    // Further options, separated by '|' (for example the library path).
    std::string extra = PICTORN_TEST_JVM_OPTIONS;
    // Empty parts are dropped: "a||b" adds a and b. When no separator is left, end is the string's
    // size, so start passes it and the loop ends.
    for (size_t start = 0; start <= extra.size();) {
      const size_t end = std::min(extra.find('|', start), extra.size());
      if (end > start) strings.push_back(extra.substr(start, end - start));
      start = end + 1;
    }
#endif
    std::vector<JavaVMOption> options(strings.size());
    // The options point into strings, which must stay unchanged until the VM has been created.
    for (size_t i = 0; i < strings.size(); ++i) options[i].optionString = const_cast<char*>(strings[i].c_str());
    JavaVMInitArgs args;
    args.version = JNI_VERSION_10;
    args.nOptions = static_cast<jint>(options.size());
    args.options = options.data();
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
  // A thread that is already attached just gets its environment back.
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
