// Fixtures of the pipeline tests: images over owned storage, empty
// descriptors for bounds queries, and the captured "halide" log.
#ifndef PICTORN_TESTS_HALIDE_TEST_SUPPORT_H
#define PICTORN_TESTS_HALIDE_TEST_SUPPORT_H

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "pictorn_halide/buffer_t.h"

namespace pictorn_halide_test {

// An image of `T` samples whose descriptor views owned, zero-filled storage.
// Dimensions beyond `extents.size()` stay 0.
template <typename T>
class Image {
 public:
  // Planar: dense in dimension order; interleaved: channels innermost;
  // row-interleaved: the planes alternate row by row.
  enum Layout { kPlanar, kInterleaved, kRowInterleaved };

  Image(std::vector<int> extents, Layout layout = kPlanar, std::vector<int> mins = {}) {
    buf_.elem_size = sizeof(T);
    int n = static_cast<int>(extents.size());
    for (int d = 0; d < n; ++d) buf_.extent[d] = extents[d];
    for (size_t d = 0; d < mins.size(); ++d) buf_.min[d] = mins[d];
    if (layout == kInterleaved && n >= 3) {
      buf_.stride[2] = 1;
      buf_.stride[0] = extents[2];
      buf_.stride[1] = extents[2] * extents[0];
      if (n >= 4) buf_.stride[3] = extents[0] * extents[1] * extents[2];
    } else if (layout == kRowInterleaved && n >= 3) {
      buf_.stride[0] = 1;
      buf_.stride[2] = extents[0];
      buf_.stride[1] = extents[0] * extents[2];
      if (n >= 4) buf_.stride[3] = extents[0] * extents[1] * extents[2];
    } else {
      int s = 1;
      for (int d = 0; d < n; ++d) {
        buf_.stride[d] = s;
        s *= extents[d];
      }
    }
    size_t total = 1;
    for (int d = 0; d < n; ++d) total *= static_cast<size_t>(extents[d] > 0 ? extents[d] : 1);
    data_.assign(total, T{});
    buf_.host = reinterpret_cast<uint8_t*>(data_.data());
  }

  buffer_t* buf() { return &buf_; }
  const buffer_t& desc() const { return buf_; }

  T& operator()(int x, int y = 0, int c = 0, int w = 0) { return data_[Offset(x, y, c, w)]; }
  T at(int x, int y = 0, int c = 0, int w = 0) const { return data_[Offset(x, y, c, w)]; }

  std::vector<T>& data() { return data_; }
  const std::vector<T>& data() const { return data_; }

  void FillRandom(uint32_t seed) {
    std::mt19937 rng(seed);
    for (T& v : data_) v = static_cast<T>(rng());
  }

 private:
  size_t Offset(int x, int y, int c, int w) const {
    int p[4] = {x, y, c, w};
    size_t off = 0;
    for (int d = 0; d < 4; ++d) {
      if (buf_.extent[d] == 0) continue;
      off += static_cast<size_t>(p[d] - buf_.min[d]) * buf_.stride[d];
    }
    return off;
  }

  buffer_t buf_{};
  std::vector<T> data_;
};

// A descriptor in bounds-query mode (host null, dev 0) with the given shape.
inline buffer_t QueryBuffer(std::vector<int> extents, std::vector<int> mins = {},
                            int elem_size = 1) {
  buffer_t b{};
  b.elem_size = elem_size;
  int s = 1;
  for (size_t d = 0; d < extents.size(); ++d) {
    b.extent[d] = extents[d];
    b.stride[d] = s;
    s *= extents[d];
  }
  for (size_t d = 0; d < mins.size(); ++d) b.min[d] = mins[d];
  return b;
}

// Redirects the Android log into a file for the life of the object.
class LogCapture {
 public:
  LogCapture() {
    char path[] = "/tmp/pictorn_halide_logXXXXXX";
    int fd = mkstemp(path);
    if (fd >= 0) close(fd);
    path_ = path;
    setenv("ANDROID_LOG_FILE", path_.c_str(), 1);
  }
  ~LogCapture() {
    unsetenv("ANDROID_LOG_FILE");
    std::remove(path_.c_str());
  }
  // Everything logged since the last Take.
  std::string Take() {
    std::ifstream in(path_);
    std::stringstream ss;
    ss << in.rdbuf();
    std::ofstream(path_, std::ios::trunc);
    return ss.str();
  }

 private:
  std::string path_;
};

// The log line of a pipeline failure with this message.
inline std::string ErrorLine(const std::string& message) {
  return "I/halide: Error: " + message + "\n";
}

}  // namespace pictorn_halide_test

#endif  // PICTORN_TESTS_HALIDE_TEST_SUPPORT_H
