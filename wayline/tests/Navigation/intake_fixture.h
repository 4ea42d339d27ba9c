// Shared set-up of the location intake tests: a fresh platform record with
// a log capture, a fixed wall clock, and a temporary resource folder.
#pragma once
#include <unistd.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Platform/System.h"
#include "Platform/TQ7Platform.h"
#include "Platform/TQ7Time.h"
#include "support/capture_log.h"
#include "support/clock_calls.h"

namespace intake_test {

// Microseconds of the wall clock the tests move by hand.
inline int64& WallClock() {
  static int64 now = 0;
  return now;
}
inline int64 ReadWallClock() { return WallClock(); }

class IntakeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, tq7Platform::Init(0));
    tq7Platform::Get()->GetLogger()->SetHook(&log);
    WallClock() = int64(1554595200) * 1000000;  // 2019-04-07 00:00:00 UTC
    wayline_test::SetNowFunction(&ReadWallClock);
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = std::filesystem::path(::testing::TempDir()) / (std::string("intake_") + info->name() + "_" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::string root = folder.string() + "/";
    std::u16string wroot(root.begin(), root.end());
    tq7PSystem::Get()->SetPaths(wroot.c_str(), uint32(wroot.size()), false, nullptr, 0, false);
  }
  void TearDown() override {
    wayline_test::SetNowFunction(nullptr);
    tq7Platform::Get()->GetLogger()->SetHook(nullptr);
    tq7Platform::Shutdown(0);
    std::filesystem::remove_all(folder);
  }
  static void AdvanceMs(int64 ms) { WallClock() += ms * 1000; }
  static std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::filesystem::path folder;
  wayline_test::CaptureLog log;
};

}  // namespace intake_test
