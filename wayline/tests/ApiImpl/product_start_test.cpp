// The product entry through libwayline.so alone (only the public headers):
// the engine starts over the fixture's root, reports its progress, makes
// the folder trees, is released without leaving a thread and starts again.
#include <dirent.h>
#include <cstdio>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <ContentStoreApi.h>
#include <ServicesManager.h>

#include "testing/egl_headless.h"

namespace {

class Text : public tq7Api::IString {
 public:
  explicit Text(const std::string& s) : units(s.begin(), s.end()) {}
  int Assign(const IString& o) override { return Assign(o.GetBuffer(), o.GetLength()); }
  // One- to three-byte sequences (all this test needs).
  int AssignUtf8(const char* t, int n) override {
    units.clear();
    for (int i = 0; t && i < n;) {
      const unsigned char c = static_cast<unsigned char>(t[i]);
      const int extra = c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
      char16_t u = extra == 2 ? (c & 0x0F) : extra == 1 ? (c & 0x1F) : c;
      for (int k = 1; k <= extra && i + k < n; ++k) u = char16_t((u << 6) | (t[i + k] & 0x3F));
      units.push_back(u);
      i += extra + 1;
    }
    return 0;
  }
  int Assign(const char16_t* t, int n) override {
    units.assign(t ? t : u"", t ? t + n : nullptr);
    return 0;
  }
  int Assign(const char32_t* t, int n) override {
    units.clear();
    for (int i = 0; t && i < n; ++i) units.push_back(char16_t(t[i]));
    return 0;
  }
  const char16_t* GetBuffer() const override { return units.c_str(); }
  int GetLength() const override { return int(std::char_traits<char16_t>::length(units.c_str())); }
  int CompareNoCase(const IString& o) const override { return Compare(o); }
  int Compare(const IString& o) const override { return units.compare(o.GetBuffer()) < 0 ? -1 : units.compare(o.GetBuffer()) > 0; }
  int Compare(const char* t) const override { return Compare(Text(t)); }
  std::u16string units;
};

// The host's drawing surface: a surfaceless Mesa context.
class Context : public tq7Api::IOpenGLContext {
 public:
  explicit Context(testing_support::HeadlessGL* gl) : gl(gl) {}
  int GetColorFormat() override { return 2; }
  bool Create(int) override { return created = gl->ok() && gl->makeCurrent(); }
  bool IsCreated() override { return created; }
  bool MakeCurrent() override { return gl->makeCurrent(); }
  void SwapBuffers() override { ++swaps; }
  int GetReadBackState(int) override { return 0; }
  void SetReadBackState(int) override {}
  testing_support::HeadlessGL* gl;
  bool created = false;
  int swaps = 0;
};

class Timer : public tq7Api::ITimerService {
 public:
  void RegisterListener(tq7Api::ITimerListener* l) override { listener = l; }
  void UnregisterListener(tq7Api::ITimerListener* l) override {
    if (listener == l) listener = nullptr;
  }
  int StartTimer(int) override {
    running = true;
    return 0;
  }
  void StopTimer() override { running = false; }
  void Tick() {
    if (listener && running) listener->OnTimer();
  }
  tq7Api::ITimerListener* listener = nullptr;
  bool running = false;
};

class Progress : public tq7Api::IProgressListener {
 public:
  void NotifyStart(bool v) override { calls.push_back("start " + std::to_string(v)); }
  void NotifyProgress(int v) override { calls.push_back(std::to_string(v)); }
  void NotifyStatusChanged() override {}
  void NotifyComplete(int code, const tq7Api::IString* message) override {
    calls.push_back("complete " + std::to_string(code) + (message ? " text" : " null"));
  }
  std::vector<std::string> calls;
};

class Logger : public tq7Api::IApiCallLogger {
 public:
  void Write(int, const char* text, unsigned length) override {
    std::lock_guard<std::mutex> lock(m);
    lines.emplace_back(text, length);
  }
  int GetMinLevel() override { return 0; }
  std::mutex m;
  std::vector<std::string> lines;
};

std::string ThreadName(const std::string& task) {
  std::string name;
  if (FILE* f = std::fopen(("/proc/self/task/" + task + "/comm").c_str(), "r")) {
    char buffer[64] = {};
    if (std::fgets(buffer, sizeof buffer, f)) name = buffer;
    std::fclose(f);
  }
  if (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

// The process's threads that carry the program's own name (their ids): the
// engine's and those of the libraries it calls, which inherit it. The GL
// driver names the threads it starts (one per core, some only at the first
// draw, some of them gone again later), so they do not count.
std::set<std::string> Threads() {
  const std::string own = ThreadName(std::to_string(getpid()));
  std::set<std::string> ids;
  if (DIR* d = opendir("/proc/self/task")) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.' && ThreadName(e->d_name) == own) ids.insert(e->d_name);
    closedir(d);
  }
  return ids;
}

// The threads of ids now that were not there before.
std::set<std::string> NewThreads(const std::set<std::string>& before) {
  std::set<std::string> added;
  for (const std::string& id : Threads())
    if (!before.count(id)) added.insert(id);
  return added;
}

// The names of the process's threads, for a failure's message.
std::string ThreadNames() {
  std::string out;
  if (DIR* d = opendir("/proc/self/task")) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') out += (out.empty() ? "" : ", ") + ThreadName(e->d_name);
    closedir(d);
  }
  return out;
}

bool IsFolder(const std::string& p) {
  struct stat s;
  return stat(p.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

TEST(ProductStart, StartsReleasesAndStartsAgain) {
  const char* root = getenv("WAYLINE_PRODUCT_ROOT");
  ASSERT_NE(nullptr, root);
  const Text phone(std::string(root) + "/phone/"), card(std::string(root) + "/card/"), imei("123456789012");
  testing_support::HeadlessGL gl(320, 240);
  ASSERT_TRUE(gl.ok()) << gl.error();
  Context context(&gl);
  tq7Api::IServicesManager::SetHostGLContext(&context);
  const std::set<std::string> threads = Threads();
  for (int round = 0; round < 2; ++round) {
    Timer timer;
    Progress progress;
    Logger logger;
    ASSERT_EQ(0, tq7Api::IServicesManager::CreateServicesManager(1, &timer, &progress, false, true, 48, &phone, &card,
                                                                 tq7Api::IServicesManager::ECardFirst, &imei, &logger));
    const std::vector<std::string> expected = {"start 1", "10", "20", "21", "23", "25", "27", "30",
                                               "40",      "70", "90", "100", "complete 0 null"};
    EXPECT_EQ(expected, progress.calls);
    if (getenv("PRODUCT_DEMO") && round == 0) {
      std::string line;
      for (const std::string& c : progress.calls) line += (line.empty() ? "" : ", ") + c;
      printf("product start progress: %s\n", line.c_str());
      for (const std::string& l : logger.lines)
        if (l.find("CreateServicesManager(") != std::string::npos) printf("product start log: %s\n", l.c_str());
      fflush(stdout);
      const std::string cmd = "cd '" + std::string(root) + "' && find phone card -type d | sort | sed 's/^/product start folder: /'";
      if (system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
    }
    for (const char* base : {"/phone/", "/card/"})
      for (const char* f : {"Data/AudioRes", "Data/Res/Extras", "Data/Temporary/Tiles", "Data/Weather"})
        EXPECT_TRUE(IsFolder(std::string(root) + base + f)) << base << f;
    tq7Api::IServicesManager* m = tq7Api::IServicesManager::ServicesManager(false);
    ASSERT_NE(nullptr, m);
    Text latitude("");
    EXPECT_TRUE(m->FormatLatitude(latitude, 42.5063, 2));
    EXPECT_EQ(u"42\u00b0 30.378' N", latitude.units);
    // Content items' parameters made by the started engine.
    tq7Api::IParameters* parameters = nullptr;
    ASSERT_EQ(0, m->Produce(parameters));
    ASSERT_NE(nullptr, parameters);
    const Text key("gender");
    EXPECT_EQ(0, parameters->SetInt(&key, 3));
    const tq7Api::IParameters::IValue* value = parameters->GetValue(&key);
    int32_t got = 0;
    ASSERT_NE(nullptr, value);
    EXPECT_EQ(0, value->GetInt(&got));
    EXPECT_EQ(3, got);
    parameters->Release();
    ASSERT_NE(nullptr, timer.listener);
    for (int i = 0; i < 20; ++i) timer.Tick();
    EXPECT_EQ(1, tq7Api::IServicesManager::ReleaseServicesManager()) << "the platform's shutdown result";
    EXPECT_EQ(nullptr, tq7Api::IServicesManager::ServicesManager(false));
    EXPECT_EQ(nullptr, timer.listener);
    // Threads that were told to end may still be leaving on a loaded machine.
    for (int wait = 0; wait < 1000 && !NewThreads(threads).empty(); ++wait) usleep(10000);
    EXPECT_EQ(std::set<std::string>(), NewThreads(threads)) << "round " << round << ", threads: " << ThreadNames();
  }
  tq7Api::IServicesManager::SetHostGLContext(nullptr);
}

}  // namespace
