// The bridge's cost per list screen: the test list's whole screen read by
// Java's screen dumper through the list natives, against the same reads made
// on the model in the engine (one call into the host's library). The ratio
// of the two is the figure. The engine is started over a product root made
// for the run, in a VM this program embeds.
#include <benchmark/benchmark.h>
#include <jni.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "bench_vm.h"

namespace {

JNIEnv* g_env = nullptr;
jclass g_bench = nullptr;
jmethodID g_dump = nullptr, g_read = nullptr;
jlong g_view = -1;

std::string g_dir;

bool StartVm(const std::string& root) {
  if (!bench_vm::StartVm(g_env)) return false;
  g_bench = g_env->FindClass("com/tarsel/terra5/host/ListScreenBench");
  jmethodID start =
      g_bench ? g_env->GetStaticMethodID(g_bench, "start", "(Ljava/lang/String;Ljava/lang/String;)J") : nullptr;
  g_dump = g_bench ? g_env->GetStaticMethodID(g_bench, "dumpThroughNatives", "(J)I") : nullptr;
  g_read = g_bench ? g_env->GetStaticMethodID(g_bench, "readInEngine", "(J)I") : nullptr;
  if (!start || !g_dump || !g_read) return false;
  g_view = g_env->CallStaticLongMethod(g_bench, start, g_env->NewStringUTF(WAYLINE_BENCH_LIBRARY),
                                       g_env->NewStringUTF(root.c_str()));
  if (g_env->ExceptionCheck()) {
    g_env->ExceptionDescribe();
    return false;
  }
  return g_view >= 0;
}

void BM_ScreenDumpThroughTheNatives(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(g_env->CallStaticIntMethod(g_bench, g_dump, g_view));
}
BENCHMARK(BM_ScreenDumpThroughTheNatives);

void BM_TheSameReadsOnTheModel(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(g_env->CallStaticIntMethod(g_bench, g_read, g_view));
}
BENCHMARK(BM_TheSameReadsOnTheModel);

}  // namespace

int main(int argc, char** argv) {
  const std::string root = bench_vm::MakeRoot(g_dir, "/tmp/wayline_list_bench_XXXXXX");
  // (The run's product root goes with the program.)
  return bench_vm::Run(argc, argv, g_dir, !root.empty() && StartVm(root),
                       "cannot start the engine with the test list in the Java VM");
}
