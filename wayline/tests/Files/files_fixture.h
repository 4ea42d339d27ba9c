// Shared fixture of the file tests: a fresh platform record, two temporary
// folders as storage roots A and B, a log hook that keeps the lines, and
// helpers to make files with given bytes and modification times.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/DString.h"
#include "Platform/Logger.h"
#include "Platform/Streams/PlatformRegistries.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"

namespace files_test {

class LogLines : public tq7PLogInterface {
 public:
  void Write(int32 level, const char* text, uint32 length) override {
    std::lock_guard<std::mutex> g(m_mutex);
    lines.emplace_back(level, std::string(text, length));
  }
  int32 GetMinLevel() override { return 0; }
  int Count(const std::string& needle) {
    std::lock_guard<std::mutex> g(m_mutex);
    int n = 0;
    for (auto& l : lines) n += l.second.find(needle) != std::string::npos;
    return n;
  }
  std::vector<std::pair<int32, std::string>> lines;

 private:
  std::mutex m_mutex;
};

inline std::u16string W(const std::string& s) {
  tq7PWString w(s.c_str());
  return std::u16string(w.GetString());
}
inline std::string N(const wchar* s) { return s ? std::string(tq7PAString(s).GetString()) : std::string(); }

inline std::vector<uint8> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string& path, const std::vector<uint8>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline void WriteText(const std::string& path, const std::string& text) {
  WriteAll(path, std::vector<uint8>(text.begin(), text.end()));
}

// Bytes 0, 1, 2, ... of a pattern that does not repeat every 256 bytes.
inline std::vector<uint8> Pattern(size_t n, uint32 seed = 1) {
  std::vector<uint8> v(n);
  uint32 x = seed * 2654435761u + 12345;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    v[i] = uint8(x >> 16);
  }
  return v;
}

inline void SetMTime(const std::string& path, time_t seconds) {
  struct utimbuf t{seconds, seconds};
  utime(path.c_str(), &t);
}

// Runs one of the independent Python writers and readers of this folder;
// the lines it printed.
inline std::vector<std::string> RunPython(const std::string& script, const std::string& args) {
  std::string cmd = "/usr/bin/python3 " FILES_TEST_DIR "/" + script + " " + args;
  std::vector<std::string> lines;
  FILE* p = popen(cmd.c_str(), "r");
  EXPECT_NE(nullptr, p) << cmd;
  if (!p) return lines;
  std::string line;
  int c;
  while ((c = fgetc(p)) != EOF) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += char(c);
    }
  }
  if (!line.empty()) lines.push_back(line);
  EXPECT_EQ(0, pclose(p)) << cmd;
  return lines;
}

inline bool PathExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, tq7Platform::Init(0));
    log = new LogLines();
    tq7Platform::Get()->GetLogger()->SetHook(log);
    ASSERT_EQ(1, tq7PRegistries::Init());
    char a[] = "/tmp/wl_files_A_XXXXXX";
    char b[] = "/tmp/wl_files_B_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(a));
    ASSERT_NE(nullptr, mkdtemp(b));
    rootA = std::string(a) + "/";
    rootB = std::string(b) + "/";
    std::u16string wa = W(rootA), wb = W(rootB);
    ASSERT_EQ(1, tq7PSystem::Get()->SetPaths(wa.c_str(), uint32(wa.size()), false, wb.c_str(),
                                             uint32(wb.size()), false));
  }
  void TearDown() override {
    tq7PRegistries::Shutdown();
    tq7Platform::Get()->GetLogger()->SetHook(nullptr);
    tq7Platform::SetExternalFunctions(nullptr);
    tq7Platform::Shutdown(0);
    delete log;
    std::error_code ec;
    std::filesystem::remove_all(rootA, ec);
    std::filesystem::remove_all(rootB, ec);
  }
  int32 ErrorType() {
    tq7PException* e = tq7PException::GetLast();
    return e ? e->type : 0;
  }
  int32 ErrorCode() {
    tq7PException* e = tq7PException::GetLast();
    return e ? e->code : 0;
  }
  void ClearError() {
    tq7PException* e = tq7PException::GetLast();
    if (e) e->type = e->code = 0;
  }
  int Asserts(const std::string& text) { return log->Count(text); }

  LogLines* log = nullptr;
  std::string rootA, rootB;
};

}  // namespace files_test
