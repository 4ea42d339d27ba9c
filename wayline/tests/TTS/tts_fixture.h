// A temporary application root for the speech front end's tests: resource
// files are written by tts_files.py into "<root>/Data/Res".
#pragma once
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Platform/DString.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"
#include "Platform/Text/RegExp.h"
#include "support/capture_log.h"

namespace tts_test {

namespace fs = std::filesystem;

// Gives 1 and puts the full path into the folder string when the file exists; otherwise gives 0
// and leaves the folder alone.
inline int32 FindInFolder(tq7PWString& folder, const wchar* name) {
  tq7PAString f(static_cast<const wchar*>(folder)), n(name);
  std::string dir = static_cast<const char*>(f);
  // The slash is added just where it is missing; an empty folder stays empty, so the name is then
  // looked up in the working directory.
  if (!dir.empty() && dir.back() != '/') dir += '/';
  if (!fs::exists(dir + static_cast<const char*>(n))) return 0;
  folder.Assign(tq7PWString((dir + static_cast<const char*>(n)).c_str()).GetString());
  return 1;
}

class TTSTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, tq7Platform::Init(0));
    ASSERT_TRUE(tq7PRegExp::InitLibrary());
    tq7Platform::Get()->GetLogger()->SetHook(&log);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Suite, test name and process id together keep tests that run in parallel out of each other's
    // folders.
    root = fs::path(::testing::TempDir()) / (std::string("tts_") + info->test_suite_name() + "_" + info->name() + "_" +
                                            std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "Data" / "Res");
    const std::string r = root.string();
    std::u16string wroot(r.begin(), r.end());
    tq7PSystem::Get()->SetPaths(wroot.c_str(), uint32(wroot.size()), false, nullptr, 0, false);
    tq7PSystem::SetFindFileHandler(&FindInFolder);
  }
  // Handler and hook go first, while the platform still exists. The hook points at a member of
  // this object, so it must not outlast the test.
  void TearDown() override {
    tq7PSystem::SetFindFileHandler(nullptr);
    tq7Platform::Get()->GetLogger()->SetHook(nullptr);
    tq7PRegExp::ShutdownLibrary();
    tq7Platform::Shutdown(0);
    fs::remove_all(root);
  }
  // Writes "<root>/Data/Res/<name>" from a JSON description (see tts_files.py).
  std::string Write(const std::string& name, const std::string& json) {
    // The returned path is the finished resource; its description stays beside it as
    // "<name>.json". A failing script is recorded as a test failure, but the path is still
    // returned.
    const std::string path = (root / "Data" / "Res" / name).string();
    const std::string desc = path + ".json";
    // The temporary stream closes at the end of the statement, so the script sees the whole
    // description.
    std::ofstream(desc) << json;
    const std::string cmd = "/usr/bin/python3 " TTS_FILES_PY " '" + desc + "' '" + path + "'";
    EXPECT_EQ(0, std::system(cmd.c_str())) << cmd;
    return path;
  }
  static tq7PWString W(const std::string& s) { return tq7PWString(s.c_str()); }
  static std::string U(const tq7PWString& s) { return std::string(tq7PAString(s).GetString()); }

  wayline_test::CaptureLog log;
  fs::path root;
};

}  // namespace tts_test
