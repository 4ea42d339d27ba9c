// Shared fixture of the file tests: the stream tests' fixture (a fresh
// platform record with the registries, two temporary folders as storage roots
// A and B, a log hook that keeps the lines) plus helpers to make files with
// given bytes and modification times.
#pragma once
#include <sys/stat.h>
#include <sys/wait.h>
#include <utime.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../Streams/streams_fixture.h"

namespace files_test {

using LogLines = streams_test::CaptureLog;
using streams_test::ReadAll;
using streams_test::WriteAll;

// UTF-16 of UTF-8 text.
inline std::u16string W(const std::string& s) {
  tq7PWString w(s.c_str());
  return std::u16string(w.GetString());
}

inline std::string N(const wchar* s) { return s ? std::string(tq7PAString(s).GetString()) : std::string(); }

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

// The lines a shell command printed; its exit status in status (or checked
// to be 0 when status is null).
inline std::vector<std::string> RunLines(const std::string& cmd, int* status = nullptr) {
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
  int st = pclose(p);
  if (status)
    *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  else
    EXPECT_EQ(0, st) << cmd;
  return lines;
}

// Runs one of the independent Python writers and readers of this folder;
// the lines it printed.
inline std::vector<std::string> RunPython(const std::string& script, const std::string& args) {
  return RunLines("/usr/bin/python3 " FILES_TEST_DIR "/" + script + " " + args);
}

inline bool PathExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

class FilesTest : public streams_test::StreamsTest {
 protected:
  void TearDown() override {
    tq7Platform::SetExternalFunctions(nullptr);
    StreamsTest::TearDown();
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
};

}  // namespace files_test
