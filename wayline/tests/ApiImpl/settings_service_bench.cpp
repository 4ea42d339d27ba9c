// The settings service's burst of changes, beside GLib's key file:
// - BM_SettingsServiceBurst: 1,000 operations (a Set and a Get of an integer
//   in turn) on 50 keys in 5 sections, then Close, which writes the file once;
// - BM_GKeyFileBurst: the same operations on a GKeyFile, then
//   g_key_file_save_to_file.
// Runs (this build, a shared machine): medians of three 2.85 ms wall,
// 2.10 ms CPU for the service against 2.48 ms, 1.67 ms for the key file
// (1.15 wall, 1.26 CPU); a single earlier run gave 3.11/1.20 against
// 1.01/0.425 (about 3). Most of the service's time is in the kernel: the
// write makes a new file, fsyncs it and renames it over the old one, so a
// crash mid-write never leaves a cut file.
// Build and run:
//   cmake --build <build> --target wayline_settings_service_bench &&
//   <build>/wayline/tests/support/apiimpl_tests/wayline_settings_service_bench
#include <benchmark/benchmark.h>
#include <glib.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Engine/JSR293/SettingsService.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/Streams/PlatformRegistries.h"
#include "Platform/TQ7Platform.h"

namespace {

struct Names {
  std::vector<std::string> sections, keys;
  Names() {
    for (int s = 0; s < 5; ++s) sections.push_back("SECTION" + std::to_string(s));
    for (int k = 0; k < 10; ++k) keys.push_back("KEY" + std::to_string(k));
  }
};

std::string Folder() {
  static std::string folder = [] {
    char pattern[] = "/tmp/settings_bench_XXXXXX";
    return std::string(mkdtemp(pattern)) + "/";
  }();
  return folder;
}

void BM_SettingsServiceBurst(benchmark::State& state) {
  static const bool platform = tq7Platform::Init(0) == 1 && tq7PRegistries::Init() == 1;
  if (!platform) {
    state.SkipWithError("no platform");
    return;
  }
  const Names n;
  std::vector<tq7ApiImpl::TStringImpl> sections, keys;
  for (const std::string& s : n.sections) sections.emplace_back(s.c_str());
  for (const std::string& k : n.keys) keys.emplace_back(k.c_str());
  const std::string path = Folder() + "service.ini";
  tq7ApiImpl::TStringImpl name(path.c_str());
  CSettingsService service(&name);
  for (auto _ : state) {
    int sum = 0;
    for (int i = 0; i < 500; ++i) {
      service.SetSection(sections[size_t(i % 5)]);
      const tq7ApiImpl::TStringImpl& key = keys[size_t((i / 5) % 10)];
      service.SetIntValue(key, i);
      sum += service.GetIntValue(key, 0);
    }
    service.Close();
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_SettingsServiceBurst)->Unit(benchmark::kMillisecond);

void BM_GKeyFileBurst(benchmark::State& state) {
  const Names n;
  const std::string path = Folder() + "keyfile.ini";
  for (auto _ : state) {
    GKeyFile* file = g_key_file_new();
    g_key_file_load_from_file(file, path.c_str(), G_KEY_FILE_NONE, nullptr);
    int sum = 0;
    for (int i = 0; i < 500; ++i) {
      const char* section = n.sections[size_t(i % 5)].c_str();
      const char* key = n.keys[size_t((i / 5) % 10)].c_str();
      g_key_file_set_integer(file, section, key, i);
      sum += g_key_file_get_integer(file, section, key, nullptr);
    }
    g_key_file_save_to_file(file, path.c_str(), nullptr);
    g_key_file_free(file);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_GKeyFileBurst)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
