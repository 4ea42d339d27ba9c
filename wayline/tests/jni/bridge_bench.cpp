// The bridge's share of a tick: an idle JNIEngineNotifyObservers (no timer
// running) called from Java against an empty static native of the host. The
// ratio of the two is the figure; both are registered natives called the
// same way.
#include <benchmark/benchmark.h>
#include <jni.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

namespace {

JNIEnv* g_env = nullptr;
jclass g_native = nullptr, g_clock = nullptr;
jmethodID g_tick = nullptr, g_empty = nullptr;

void Empty(JNIEnv*, jclass) {}

bool StartVm() {
  std::string classPath = std::string("-Djava.class.path=") + WAYLINE_BENCH_CLASS_PATH;
  JavaVMOption options[1];
  options[0].optionString = const_cast<char*>(classPath.c_str());
  JavaVMInitArgs args;
  args.version = JNI_VERSION_10;
  args.nOptions = 1;
  args.options = options;
  args.ignoreUnrecognized = JNI_FALSE;
  JavaVM* vm = nullptr;
  if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&g_env), &args) != JNI_OK) return false;
  jclass system = g_env->FindClass("java/lang/System");
  jmethodID load = system ? g_env->GetStaticMethodID(system, "load", "(Ljava/lang/String;)V") : nullptr;
  if (!load) return false;
  g_env->CallStaticVoidMethod(system, load, g_env->NewStringUTF(WAYLINE_BENCH_LIBRARY));
  if (g_env->ExceptionCheck()) {
    g_env->ExceptionDescribe();
    return false;
  }
  g_native = g_env->FindClass("com/tarsel/terra5/engine/Native");
  g_clock = g_env->FindClass("com/tarsel/terra5/host/HostClock");
  // The yardstick is bound as the engine's natives are: registered.
  JNINativeMethod empty = {const_cast<char*>("empty"), const_cast<char*>("()V"), reinterpret_cast<void*>(&Empty)};
  if (!g_clock || g_env->RegisterNatives(g_clock, &empty, 1) != 0) return false;
  g_tick = g_native ? g_env->GetStaticMethodID(g_native, "JNIEngineNotifyObservers", "()V") : nullptr;
  g_empty = g_clock ? g_env->GetStaticMethodID(g_clock, "empty", "()V") : nullptr;
  return g_tick && g_empty;
}

void BM_EmptyStaticNative(benchmark::State& state) {
  for (auto _ : state) g_env->CallStaticVoidMethod(g_clock, g_empty);
}
BENCHMARK(BM_EmptyStaticNative);

void BM_IdleEngineTick(benchmark::State& state) {
  for (auto _ : state) g_env->CallStaticVoidMethod(g_native, g_tick);
}
BENCHMARK(BM_IdleEngineTick);

}  // namespace

int main(int argc, char** argv) {
  if (!StartVm()) {
    fprintf(stderr, "cannot start the Java VM with the engine's library\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
