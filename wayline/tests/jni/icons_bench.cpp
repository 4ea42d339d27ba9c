// The bridge's icons for Java: 1,000 icons of 48 x 48 drawn into the shared
// pixel area that Java sees as a direct byte buffer and read by Java from
// it, against the same icons drawn by the engine's icon service and handed
// to Java as a new byte array each (NewByteArray and SetByteArrayRegion, the
// way a bridge without the shared area returns pixels). The ratio of the two
// is the figure. The engine is started over a product root made for the
// run, in a VM this program embeds.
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
jmethodID g_shared = nullptr, g_arrays = nullptr;
std::string g_dir;

const jint kIcons = 1000;

bool StartVm(const std::string& root) {
  if (!bench_vm::StartVm(g_env)) return false;
  g_bench = g_env->FindClass("com/tarsel/terra5/host/IconsBench");
  jmethodID start =
      g_bench ? g_env->GetStaticMethodID(g_bench, "start", "(Ljava/lang/String;Ljava/lang/String;)Z") : nullptr;
  g_shared = g_bench ? g_env->GetStaticMethodID(g_bench, "throughTheSharedArea", "(I)I") : nullptr;
  g_arrays = g_bench ? g_env->GetStaticMethodID(g_bench, "asNewArrays", "(I)I") : nullptr;
  if (!start || !g_shared || !g_arrays) return false;
  const jboolean started = g_env->CallStaticBooleanMethod(g_bench, start, g_env->NewStringUTF(WAYLINE_BENCH_LIBRARY),
                                                          g_env->NewStringUTF(root.c_str()));
  if (g_env->ExceptionCheck()) {
    g_env->ExceptionDescribe();
    return false;
  }
  // Both ways draw and read the same icons.
  return started && g_env->CallStaticIntMethod(g_bench, g_shared, 12) ==
                        g_env->CallStaticIntMethod(g_bench, g_arrays, 12);
}

void BM_IconsReadFromTheSharedArea(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(g_env->CallStaticIntMethod(g_bench, g_shared, kIcons));
  state.SetItemsProcessed(state.iterations() * kIcons);
}
BENCHMARK(BM_IconsReadFromTheSharedArea);

void BM_IconsCopiedOutAsNewArrays(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(g_env->CallStaticIntMethod(g_bench, g_arrays, kIcons));
  state.SetItemsProcessed(state.iterations() * kIcons);
}
BENCHMARK(BM_IconsCopiedOutAsNewArrays);

}  // namespace

int main(int argc, char** argv) {
  // The root's icon file holds icons 1 to 12.
  const std::string icons = std::string("rm -f $1/phone/Data/Res/Icon.db && ") + WAYLINE_ICON_DB +
                            " $1/phone/Data/Res/Icon.db 48 && cp $1/phone/Data/Res/Icon.db $1/card/Data/Res/Icon.db";
  const std::string root = bench_vm::MakeRoot(g_dir, "/tmp/wayline_icons_bench_XXXXXX", icons);
  // (The run's product root goes with the program.)
  return bench_vm::Run(argc, argv, g_dir, !root.empty() && StartVm(root),
                       "cannot start the engine with its icons in the Java VM");
}
