// The common UI's settings store writing "Settings.ini", beside GLib's key
// file in the same folder (the store over the started product, as its tests
// open it; the file holds every setting the store writes, 85 keys):
// - BM_StoreSetInt: 100 SetInt with save-at-once on, in turn on the ten
//   integer settings a set takes without a map view (46-48, 53, 54, 59-61,
//   65, 66; there are 20 settable ones), each set writing the whole file;
// - BM_GKeyFileSetInt: the same 100 keys ("[DEFAULT]", the store's key
//   names) and values set with g_key_file_set_integer on a key file holding
//   the same keys, g_key_file_save_to_file after each;
// - BM_StoreResetToDefaults: ResetToDefaults (every bool, int, double and
//   text setting back to its default through its change handler, the file
//   written once);
// - BM_GKeyFileResetAll: every key of the store's file set on the key file
//   (typed as the store writes it), saved once.
// Both sides write a new file, fsync it and rename it over the old one; the
// set-up checks (inotify) that the store replaces the file once per set and
// once per reset, and the program ends with 1 when it does not.
// Runs (this build, ext4, a shared machine at load 10-12, two cores): the
// medians of three runs, wall time (CPU time):
//   100 sets: store 231 ms (56.9 ms) against key file 253 ms (80.2 ms),
//     ratio 0.91 wall (0.71 CPU);
//   reset: store 1.68 ms (0.64 ms) against key file 1.14 ms (0.55 ms),
//     ratio 1.47 wall (1.16 CPU).
// The single runs scatter widely (sets 143-442 ms against 83-261 ms): nearly
// all of the time is the fsync of each write, on a disk other programs use.
// The store's own work beside it is small: its change handlers, and the
// settings service reading the file again after each write (it drops its
// copy when it closes the file).
// Build and run (benchmarks are built by default, -DBUILD_BENCHMARKS=ON):
//   cmake --build <build> --target wayline_commonui_settings_store_bench &&
//   <build>/wayline/tests/support/commonui_tests/wayline_commonui_settings_store_bench
#include <benchmark/benchmark.h>
#include <glib.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ApiImpl/product_root.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSettingTable.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSettings.h"

namespace {

using tq7ApiImpl::TStringImpl;
using tq7CommonUi::CTQ7CommonUiSettings;

const int kSets = 100;

// One line of the store's file: its key, its text and the typed form the
// store wrote it in.
struct Entry {
  enum Kind { Bool, Int, Double, Text } kind;
  std::string key, text;
  bool b = false;
  int i = 0;
  double d = 0.0;
};

Entry::Kind TextKind(const std::string& text) {
  if (text == "true" || text == "false") return Entry::Bool;
  if (text.empty()) return Entry::Text;
  char* end = nullptr;
  std::strtol(text.c_str(), &end, 10);
  if (*end == '\0') return Entry::Int;
  std::strtod(text.c_str(), &end);
  return *end == '\0' ? Entry::Double : Entry::Text;
}

// The keys of the "[DEFAULT]" section of a file the store wrote (CR LF lines).
std::vector<Entry> ReadEntries(const std::string& bytes) {
  std::vector<Entry> entries;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) end = bytes.size();
    const std::string line = bytes.substr(at, end - at);
    at = end + 2;
    const size_t eq = line.find('=');
    if (line.empty() || line[0] == '[' || eq == std::string::npos) continue;
    Entry e;
    e.key = line.substr(0, eq);
    e.text = line.substr(eq + 1);
    e.kind = TextKind(e.text);
    e.b = e.text == "true";
    e.i = std::atoi(e.text.c_str());
    e.d = std::strtod(e.text.c_str(), nullptr);
    entries.push_back(e);
  }
  return entries;
}

// Counts the files moved into a folder under one name: the settings
// service and GLib both replace the file by renaming a new one over it.
// (The moves out are watched too: the kernel merges an event with an equal
// one queued just before it, and a move in always follows a move out.)
class Replacements {
 public:
  Replacements(const std::string& folder, const std::string& name) : m_name(name) {
    m_fd = inotify_init1(IN_NONBLOCK);
    if (m_fd >= 0) inotify_add_watch(m_fd, folder.c_str(), IN_MOVED_FROM | IN_MOVED_TO);
  }
  ~Replacements() {
    if (m_fd >= 0) close(m_fd);
  }
  // The replacements since the last call (-1 without a watch).
  int Take() {
    if (m_fd < 0) return -1;
    int n = 0;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t got = read(m_fd, buffer, sizeof(buffer));
      if (got <= 0) break;
      for (ssize_t at = 0; at < got;) {
        const inotify_event* e = reinterpret_cast<const inotify_event*>(buffer + at);
        if ((e->mask & IN_MOVED_TO) && e->len > 0 && m_name == e->name) ++n;
        at += ssize_t(sizeof(inotify_event) + e->len);
      }
    }
    return n;
  }

 private:
  std::string m_name;
  int m_fd = -1;
};

// The product started as the store's tests start it (its set-up outside a
// running test), the store initialised over "<root>/settings/Settings.ini"
// holding every setting, the integer ids and values of the sets, and a
// key-file copy of the store's file beside it.
class Host : public apiimpl_test::StartedProduct {
 public:
  void TestBody() override {}
  bool Start() {
    SetUp();
    if (!m) return false;
    folder = root + "/settings";
    path = folder + "/Settings.ini";
    keyFilePath = folder + "/KeyFile.ini";
    mkdir(folder.c_str(), 0755);
    const TStringImpl f(folder.c_str());
    CTQ7CommonUiSettings::SetSettingsFolder(&f);
    store.reset(new CTQ7CommonUiSettings);
    if (!store->Initialize()) return false;
    // Shutting down writes every setting; the store starts again over them.
    store->Uninitialize();
    if (!store->Initialize()) return false;
    // The integer settings a set accepts without a map view, with a value
    // each that differs from its default.
    for (int id = 46; id <= 66; ++id) {
      int value = 0;
      if (!store->GetInt(id, value)) continue;
      const int other = value + 1;
      if (store->SetInt(id, other) && store->GetInt(id, value) && value == other && store->SetInt(id, other - 1))
        ids.push_back(id);
    }
    if (ids.empty()) return false;
    for (int n = 0; n < kSets; ++n) {
      const int id = ids[size_t(n) % ids.size()];
      int value = 0;
      store->GetInt(id, value);
      sets.emplace_back(id, value + (n / int(ids.size())) % 2);
    }
    store->ResetToDefaults();
    entries = ReadEntries(wayline_test::FileBytes(path));
    for (const auto& s : sets) {
      std::string key = tq7CommonUi::KeyOf(s.first);
      for (char& c : key) c = char(toupper(static_cast<unsigned char>(c)));
      setKeys.push_back(key);
    }
    return CheckWrites();
  }
  // One replacement of the file per set and one per reset.
  bool CheckWrites() {
    Replacements moved(folder, "Settings.ini");
    for (const auto& s : sets) store->SetInt(s.first, s.second);
    const int perSets = moved.Take();
    store->ResetToDefaults();
    const int perReset = moved.Take();
    std::string list;
    for (int id : ids) list += " " + std::to_string(id);
    std::printf("file replacements: %d for %d sets, %d for a reset; integer settings%s; %zu keys\n", perSets, kSets,
                perReset, list.c_str(), entries.size());
    return perSets == kSets && perReset == 1;
  }
  void Stop() {
    store.reset();
    CTQ7CommonUiSettings::SetSettingsFolder(nullptr);
    TearDown();
  }
  // A key file holding the store's keys.
  GKeyFile* KeyFile() {
    GKeyFile* file = g_key_file_new();
    for (const Entry& e : entries) g_key_file_set_value(file, "DEFAULT", e.key.c_str(), e.text.c_str());
    g_key_file_save_to_file(file, keyFilePath.c_str(), nullptr);
    return file;
  }

  std::string folder, path, keyFilePath;
  std::unique_ptr<CTQ7CommonUiSettings> store;
  std::vector<int> ids;
  std::vector<std::pair<int, int>> sets;
  std::vector<std::string> setKeys;
  std::vector<Entry> entries;
};

Host* g_host = nullptr;

void BM_StoreSetInt(benchmark::State& state) {
  if (!g_host) {
    state.SkipWithError("the store did not start");
    return;
  }
  CTQ7CommonUiSettings& store = *g_host->store;
  for (auto _ : state) {
    bool ok = true;
    for (const auto& s : g_host->sets) ok = store.SetInt(s.first, s.second) && ok;
    if (!ok) {
      state.SkipWithError("a set was refused");
      return;
    }
  }
}
BENCHMARK(BM_StoreSetInt)->Unit(benchmark::kMillisecond);

void BM_GKeyFileSetInt(benchmark::State& state) {
  if (!g_host) {
    state.SkipWithError("the store did not start");
    return;
  }
  GKeyFile* file = g_host->KeyFile();
  const char* path = g_host->keyFilePath.c_str();
  for (auto _ : state) {
    bool ok = true;
    for (size_t n = 0; n < g_host->sets.size(); ++n) {
      g_key_file_set_integer(file, "DEFAULT", g_host->setKeys[n].c_str(), g_host->sets[n].second);
      ok = g_key_file_save_to_file(file, path, nullptr) && ok;
    }
    if (!ok) {
      state.SkipWithError("a save failed");
      break;
    }
  }
  g_key_file_free(file);
}
BENCHMARK(BM_GKeyFileSetInt)->Unit(benchmark::kMillisecond);

void BM_StoreResetToDefaults(benchmark::State& state) {
  if (!g_host) {
    state.SkipWithError("the store did not start");
    return;
  }
  CTQ7CommonUiSettings& store = *g_host->store;
  for (auto _ : state) store.ResetToDefaults();
}
BENCHMARK(BM_StoreResetToDefaults)->Unit(benchmark::kMillisecond);

void BM_GKeyFileResetAll(benchmark::State& state) {
  if (!g_host) {
    state.SkipWithError("the store did not start");
    return;
  }
  GKeyFile* file = g_host->KeyFile();
  const char* path = g_host->keyFilePath.c_str();
  for (auto _ : state) {
    for (const Entry& e : g_host->entries) {
      const char* key = e.key.c_str();
      switch (e.kind) {
        case Entry::Bool: g_key_file_set_boolean(file, "DEFAULT", key, e.b); break;
        case Entry::Int: g_key_file_set_integer(file, "DEFAULT", key, e.i); break;
        case Entry::Double: g_key_file_set_double(file, "DEFAULT", key, e.d); break;
        case Entry::Text: g_key_file_set_string(file, "DEFAULT", key, e.text.c_str()); break;
      }
    }
    if (!g_key_file_save_to_file(file, path, nullptr)) {
      state.SkipWithError("the save failed");
      break;
    }
  }
  g_key_file_free(file);
}
BENCHMARK(BM_GKeyFileResetAll)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  benchmark::Initialize(&argc, argv);
  Host host;
  if (host.Start())
    g_host = &host;
  else
    std::fprintf(stderr, "the store did not start over the product, or a set or reset wrote the file more than once\n");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  host.Stop();
  return g_host ? 0 : 1;
}
