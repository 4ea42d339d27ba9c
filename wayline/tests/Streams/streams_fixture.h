// Shared fixture of the stream tests: a fresh platform record with the
// registries, two temporary folders as storage roots A and B, a log hook
// that keeps the lines.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/DString.h"
#include "Platform/Streams/PlatformRegistries.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"
#include "support/capture_log.h"

namespace streams_test {

using wayline_test::CaptureLog;

// Each byte becomes one UTF-16 unit, so this suits ASCII text; a multi-byte UTF-8 character would
// come out as several units.
inline std::u16string W(const std::string& s) { return std::u16string(s.begin(), s.end()); }

inline std::vector<uint8> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string& path, const std::vector<uint8>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class StreamsTest : public ::testing::Test {
 protected:
  // The platform record has to exist before the logger and the registries can be reached. A failed
  // assertion here skips the test body, but TearDown still runs.
  void SetUp() override {
    ASSERT_EQ(1, tq7Platform::Init(0));
    log = new CaptureLog();
    tq7Platform::Get()->GetLogger()->SetHook(log);
    ASSERT_EQ(1, tq7PRegistries::Init());
    // mkdtemp replaces the X characters in place, so the templates are writable arrays and not
    // pointers to literals.
    char a[] = "/tmp/wl_streams_A_XXXXXX";
    char b[] = "/tmp/wl_streams_B_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(a));
    ASSERT_NE(nullptr, mkdtemp(b));
    rootA = std::string(a) + "/";
    rootB = std::string(b) + "/";
    SetRoots(rootA, rootB);
  }
  // Undoes SetUp in reverse. The hook is taken off before log is deleted, so the logger is not
  // left with a dangling pointer.
  void TearDown() override {
    tq7PRegistries::Shutdown();
    tq7Platform::Get()->GetLogger()->SetHook(nullptr);
    tq7Platform::Shutdown(0);
    delete log;
    // With an error code, remove_all reports a failure through ec instead of throwing out of
    // TearDown.
    std::error_code ec;
    std::filesystem::remove_all(rootA, ec);
    std::filesystem::remove_all(rootB, ec);
  }
  void SetRoots(const std::string& a, const std::string& b) {
    // Named locals keep both buffers alive during the call; the lengths count units without the
    // terminator.
    std::u16string wa = W(a), wb = W(b);
    ASSERT_EQ(1, tq7PSystem::Get()->SetPaths(wa.c_str(), uint32(wa.size()), false, wb.c_str(),
                                             uint32(wb.size()), false));
  }
  // Soft error type last raised on this thread; 0 when none.
  int32 ErrorType() {
    tq7PException* e = tq7PException::GetLast();
    return e ? e->type : 0;
  }
  // The record itself stays in place; with its type at 0, ErrorType gives the same answer as with
  // no record.
  void ClearError() {
    tq7PException* e = tq7PException::GetLast();
    if (e) e->type = 0;
  }
  uint8 LastFailure() { return tq7PSystem::Get()->GetLastFailure(); }
  uint32 Usage() { return tq7Platform::Get()->GetMemMgr()->GetUsage(); }

  CaptureLog* log = nullptr;
  std::string rootA, rootB;
};

}  // namespace streams_test
