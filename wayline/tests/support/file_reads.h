// The reads the product makes of one file while the object lives: the calls
// (fread, pread) and their bytes, from any thread. It watches through the
// file-call stand-in (file_calls.h): the test program links
// wayline_test_file_calls. The file is named by the path it is opened by.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

#include "support/file_calls.h"

namespace wayline_test {

class FileReads : public FileCalls {
 public:
  explicit FileReads(std::string path) : path(std::move(path)) { SetFileCalls(this); }
  ~FileReads() override { SetFileCalls(nullptr); }
  FileReads(const FileReads&) = delete;
  FileReads& operator=(const FileReads&) = delete;

  Action OnWrite(uint64_t) override { return kProceed; }
  void OnReadOf(const char* of, uint64_t count) override {
    if (path != of) return;
    ++calls;
    bytes += count;
  }

  const std::string path;
  std::atomic<uint64_t> calls{0};
  std::atomic<uint64_t> bytes{0};
};

}  // namespace wayline_test
