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

#include "support/public_api_host.h"
#include "testing/egl_headless.h"

namespace {

using Text = wayline_test::PublicText;
using Context = wayline_test::PublicGLContext;
using Timer = wayline_test::PublicTimer;
using Progress = wayline_test::PublicProgress;
using Logger = wayline_test::PublicLogger;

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
