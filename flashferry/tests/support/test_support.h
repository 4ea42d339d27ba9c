// Shared fixtures of the downloader's tests: a scratch folder with the log
// and the property store redirected into it, and readers for both.
#pragma once
#include "firmware.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace flashferry::test {

// The folder lives as long as the object. The environment variables belong to the whole process,
// so the Scratch built last decides where log and properties go.
class Scratch {
 public:
  Scratch() {
    // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/flashferry-test-XXXXXX";
    dir_ = mkdtemp(tmpl);
    setenv("ANDROID_LOG_FILE", log_path().c_str(), 1);
    setenv("ANDROID_PROPERTY_DIR", (dir_ + "/props").c_str(), 1);
  }
  ~Scratch() {
    const std::string cmd = "rm -rf '" + dir_ + "'";
    // A failed removal is ignored and leaves the folder behind.
    if (std::system(cmd.c_str()) != 0) {
    }
  }
  const std::string& dir() const { return dir_; }
  std::string log_path() const { return dir_ + "/log.txt"; }
  std::string history_path() const { return dir_ + "/props/history"; }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  std::string log() const { return slurp(log_path()); }
  bool log_has(const std::string& text) const { return log().find(text) != std::string::npos; }

  // Values written to the progress property, in order.
  std::vector<std::string> progress_history() const {
    std::vector<std::string> out;
    std::istringstream in(slurp(history_path()));
    std::string line;
    const std::string key = "persist.sys.extmddlprogress=";
    while (std::getline(in, line)) {
      // rfind with position 0 matches only at the start of the line; a line ending in "=050_0000"
      // after the key yields "050_0000".
      if (line.rfind(key, 0) == 0) out.push_back(line.substr(key.size()));
    }
    return out;
  }

  // A file that cannot be opened reads as an empty string, so a log not yet written simply
  // contains nothing.
  static std::string slurp(const std::string& path) {
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }

 private:
  std::string dir_;
};

// Builds the list to compare with progress_history: {5, 100} with result 0 gives "005_0000" and
// "100_0000".
inline std::vector<std::string> progress_values(const std::vector<int>& progress, int result = 0) {
  std::vector<std::string> out;
  for (int p : progress) {
    char buf[16];
    std::snprintf(buf, sizeof(buf), "%03d_%04d", p, result);
    out.push_back(buf);
  }
  return out;
}

// Bytes 12 34 56 78 (hex) give 0x12345678. The caller must ensure at + 3 is inside d, as
// operator[] does not check.
inline uint32_t be32(const std::vector<uint8_t>& d, size_t at) {
  return (uint32_t{d[at]} << 24) | (uint32_t{d[at + 1]} << 16) | (uint32_t{d[at + 2]} << 8) |
         d[at + 3];
}
inline uint16_t be16(const std::vector<uint8_t>& d, size_t at) {
  return static_cast<uint16_t>((d[at] << 8) | d[at + 1]);
}
// Lowest byte first: 12 34 56 78 (hex) give 0x78563412.
inline uint32_t le32v(const std::vector<uint8_t>& d, size_t at) {
  return uint32_t{d[at]} | (uint32_t{d[at + 1]} << 8) | (uint32_t{d[at + 2]} << 16) |
         (uint32_t{d[at + 3]} << 24);
}
// The sum wraps at 65536: 258 bytes of 0xFF add up to 65790 and return 254. Empty input gives 0.
inline uint16_t sum16(const std::vector<uint8_t>& d) {
  uint32_t s = 0;
  for (uint8_t b : d) s += b;
  return static_cast<uint16_t>(s);
}

}  // namespace flashferry::test
