// What the benchmark programs that embed a VM share: a product root made for
// the run in a folder of its own (removed at the end), and the VM started
// with the host's classes and the folder of its test natives.
#pragma once
#include <benchmark/benchmark.h>
#include <jni.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace bench_vm {

// The folder (from the mkdtemp template) and in it "root", made by
// WAYLINE_MAKE_ROOT, then the shell command more (given the root as $1);
// the root's path, or empty when a step failed.
inline std::string MakeRoot(std::string& dir, const char* folderTemplate, const std::string& more = std::string()) {
  std::string t = folderTemplate;
  if (!mkdtemp(&t[0])) return std::string();
  dir = t;
  const std::string root = dir + "/root";
  std::string command = std::string("'") + WAYLINE_MAKE_ROOT + "' '" + root + "' && touch '" + root +
                        "/phone/Data/Res/atm_128.stx' '" + root + "/card/Data/Res/atm_128.stx'";
  if (!more.empty()) command += " && sh -c '" + more + "' sh '" + root + "'";
  return system(command.c_str()) == 0 ? root : std::string();
}

inline void RemoveDir(const std::string& dir) {
  if (!dir.empty() && system(("rm -rf '" + dir + "'").c_str()) != 0) fprintf(stderr, "%s was left\n", dir.c_str());
}

// The VM with the host's classes and its natives' folder; false when it
// could not be made.
inline bool StartVm(JNIEnv*& env) {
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
  return JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args) == JNI_OK;
}

// Runs the benchmarks once the engine started (else the failure's message),
// then removes the run's folder; the program's exit code.
inline int Run(int argc, char** argv, const std::string& dir, bool started, const char* failure) {
  if (!started) {
    fprintf(stderr, "%s\n", failure);
    RemoveDir(dir);
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  RemoveDir(dir);
  return 0;
}

}  // namespace bench_vm
