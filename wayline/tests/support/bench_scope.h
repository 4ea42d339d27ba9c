// The platform of one benchmark run with a temporary folder for its files.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "Platform/Streams/PlatformRegistries.h"
#include "Platform/TQ7Platform.h"

namespace wayline_test {

class BenchScope {
 public:
  // prefix: the folder's name before its random part.
  explicit BenchScope(const std::string& prefix) {
    tq7Platform::Init(0);
    tq7PRegistries::Init();
    std::string pattern = "/tmp/" + prefix + "_XXXXXX";
    dir = std::string(mkdtemp(&pattern[0]));
  }
  ~BenchScope() {
    tq7PRegistries::Shutdown();
    tq7Platform::Shutdown(0);
    std::filesystem::remove_all(dir);
  }
  BenchScope(const BenchScope&) = delete;
  BenchScope& operator=(const BenchScope&) = delete;
  std::string dir;
};

}  // namespace wayline_test
