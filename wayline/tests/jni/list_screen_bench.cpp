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

namespace {

JNIEnv* g_env = nullptr;
jclass g_bench = nullptr;
jmethodID g_dump = nullptr, g_read = nullptr;
jlong g_view = -1;

std::string g_dir;

bool MakeRoot(std::string& root) {
  char dir[] = "/tmp/wayline_list_bench_XXXXXX";
  if (!mkdtemp(dir)) return false;
  g_dir = dir;
  root = g_dir + "/root";
  const std::string command = std::string("'") + WAYLINE_MAKE_ROOT + "' '" + root + "' && touch '" + root +
                              "/phone/Data/Res/atm_128.stx' '" + root + "/card/Data/Res/atm_128.stx'";
  return system(command.c_str()) == 0;
}

bool StartVm(const std::string& root) {
  std::string classPath = std::string("-Djava.class.path=") + WAYLINE_BENCH_CLASS_PATH;
  std::string libraryPath = std::string("-Djava.library.path=") + WAYLINE_BENCH_HOST_DIR;
  JavaVMOption options[2];
  options[0].optionString = const_cast<char*>(classPath.c_str());
  options[1].optionString = const_cast<char*>(libraryPath.c_str());
  JavaVMInitArgs args;
  args.version = JNI_VERSION_10;
  args.nOptions = 2;
  args.options = options;
  args.ignoreUnrecognized = JNI_FALSE;
  JavaVM* vm = nullptr;
  if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&g_env), &args) != JNI_OK) return false;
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

// The run's product root goes with the program.
void RemoveRoot() {
  if (!g_dir.empty() && system(("rm -rf '" + g_dir + "'").c_str()) != 0) fprintf(stderr, "%s was left\n", g_dir.c_str());
}

int main(int argc, char** argv) {
  std::string root;
  const bool made = MakeRoot(root);
  if (!made || !StartVm(root)) {
    fprintf(stderr, "cannot start the engine with the test list in the Java VM\n");
    RemoveRoot();
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  RemoveRoot();
  return 0;
}
