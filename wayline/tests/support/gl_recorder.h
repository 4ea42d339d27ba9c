// The renderer's GL calls seen on their way to the driver: a test program
// that links wayline_test_gl_recorder has the calls of the functions of
// gl_functions.h routed through the recorder by the linker (--wrap). While
// installed, every call is recorded as text ("glEnable(2884)") and then
// either passed on to Mesa or, in fake mode, answered without a driver
// (names 1, 2, 3..., compile and link status as the test sets them, errors
// queued by the test). Not installed, the calls go to Mesa unrecorded.
#pragma once
#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "support/gl_functions.h"

namespace testing_support {

class GLRecorder {
 public:
  enum Mode { kPassThrough, kFake };

  static GLRecorder& Get() {
    static GLRecorder r;
    return r;
  }
  // Routes the renderer's GL calls through the recorder.
  void Install(Mode mode) {
    std::lock_guard<std::mutex> g(m);
    mode_ = mode;
    calls.clear();
    nextName = 1;
    compileStatus = linkStatus = 1;
    errors.clear();
    active = true;
    Linked();
  }
  void Remove() { active = false; }
  void Clear() {
    std::lock_guard<std::mutex> g(m);
    calls.clear();
  }
  // Calls whose text starts with prefix.
  int Count(const std::string& prefix) {
    std::lock_guard<std::mutex> g(m);
    int n = 0;
    for (auto& c : calls) n += c.compare(0, prefix.size(), prefix) == 0;
    return n;
  }
  std::vector<std::string> Matching(const std::string& prefix) {
    std::lock_guard<std::mutex> g(m);
    std::vector<std::string> out;
    for (auto& c : calls)
      if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
    return out;
  }
  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> g(m);
    return calls;
  }

  std::atomic<bool> active{false};
  Mode mode_ = kPassThrough;
  std::vector<std::string> calls;
  unsigned nextName = 1;
  int compileStatus = 1, linkStatus = 1;
  std::deque<unsigned> errors;
  const char* extensions = "GL_OES_compressed_ETC1_RGB8_texture GL_OES_packed_depth_stencil";
  std::mutex m;

  template <typename T>
  static std::string Arg(T v) {
    char b[64];
    if constexpr (std::is_pointer_v<T>) return v ? "p" : "0";
    else if constexpr (std::is_floating_point_v<T>) std::snprintf(b, sizeof b, "%g", double(v));
    else if constexpr (std::is_unsigned_v<T>) std::snprintf(b, sizeof b, "%llu", (unsigned long long)v);
    else std::snprintf(b, sizeof b, "%lld", (long long)v);
    return b;
  }
  template <typename... A>
  void Note(const char* name, A... args) {
    std::string s = name;
    s += "(";
    bool first = true;
    ((s += (first ? "" : ","), s += Arg(args), first = false), ...);
    s += ")";
    std::lock_guard<std::mutex> g(m);
    calls.push_back(s);
  }

 private:
  // Defined by the recorder's stand-ins only: a program that installs the
  // recorder without them does not link.
  static void Linked();
};

}  // namespace testing_support

