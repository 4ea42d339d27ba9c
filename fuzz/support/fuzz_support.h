// Helpers of the fuzz harnesses: a check that stops the run like a crash,
// and a private scratch folder for readers that take file paths.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// A broken promise of the code under test: reported and stopped as a crash.
#define FUZZ_CHECK(cond)                                                              \
  do {                                                                                \
    if (!(cond)) {                                                                    \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                   \
    }                                                                                 \
  } while (0)

namespace fuzz {

// A folder of this process under /tmp, removed at exit; ends with '/'.
inline const std::string& ScratchDir() {
  static const std::string dir = [] {
    char name[] = "/tmp/fuzz_XXXXXX";
    std::string made = mkdtemp(name) ? std::string(name) + "/" : std::string("/tmp/");
    static std::string keep = made;
    std::atexit([] {
      std::error_code ec;
      if (keep != "/tmp/") std::filesystem::remove_all(keep, ec);
    });
    return made;
  }();
  return dir;
}

inline void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

// Little-endian field of the harness parameters at the front of an input.
inline uint32_t Le16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }

}  // namespace fuzz
