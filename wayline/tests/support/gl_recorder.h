// A GL function table for renderer tests: every call is recorded as text
// ("glEnable(2884)") and then either passed on to Mesa or, in fake mode,
// answered without a driver (names 1, 2, 3..., compile and link status as
// the test sets them, errors queued by the test).
#pragma once
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "Engine/Graphics/Hardware/GLFunctions.h"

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
    TGLFunctions::Install(&Table());
  }
  void Remove() { TGLFunctions::Install(nullptr); }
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

  static const TGLFunctions& Table();
};

namespace gl_recorder_detail {
inline GLRecorder& R() { return GLRecorder::Get(); }
inline bool Fake() { return R().mode_ == GLRecorder::kFake; }

// Fake answers of the calls that return something or fill outputs.
inline void FakeGen(GLsizei n, GLuint* out) {
  for (GLsizei i = 0; i < n; ++i) out[i] = R().nextName++;
}

#define TQ7_REC_FN(ret, name, params, args)                                  \
  inline ret GL_APIENTRY rec_##name params {                                 \
    R().Note(#name TQ7_REC_ARGS args);                                       \
    if (!Fake()) return TGLFunctions::System().name args;                    \
    return fake_##name args;                                                 \
  }
#define TQ7_REC_ARGS(...) __VA_OPT__(, ) __VA_ARGS__

// Default fakes: nothing happens, zero comes back.
template <typename... A>
inline void Unused(A&&...) {}
#define TQ7_FAKE_DEFAULT(ret, name, params, args) \
  inline ret fake_default_##name params {         \
    Unused args;                                  \
    return static_cast<ret>(0);                   \
  }
TQ7_GL_FUNCTIONS(TQ7_FAKE_DEFAULT)
#undef TQ7_FAKE_DEFAULT

inline void fake_glGenTextures(GLsizei n, GLuint* t) { FakeGen(n, t); }
inline void fake_glGenBuffers(GLsizei n, GLuint* t) { FakeGen(n, t); }
inline GLuint fake_glCreateShader(GLenum) { return R().nextName++; }
inline GLuint fake_glCreateProgram() { return R().nextName++; }
inline GLenum fake_glGetError() {
  if (R().errors.empty()) return 0;
  GLenum e = R().errors.front();
  R().errors.pop_front();
  return e;
}
inline void fake_glGetShaderiv(GLuint, GLenum q, GLint* v) {
  *v = q == GL_COMPILE_STATUS ? R().compileStatus : 0;
}
inline void fake_glGetProgramiv(GLuint, GLenum q, GLint* v) { *v = q == GL_LINK_STATUS ? R().linkStatus : 0; }
inline void fake_glGetIntegerv(GLenum p, GLint* v) { *v = p == GL_MAX_TEXTURE_SIZE ? 4096 : 0; }
inline const GLubyte* fake_glGetString(GLenum) { return reinterpret_cast<const GLubyte*>(R().extensions); }
inline GLint fake_glGetUniformLocation(GLuint, const GLchar* name) {
  // Every uniform exists; a stable location per name.
  return GLint(std::hash<std::string>()(name) % 64);
}
inline GLint fake_glGetAttribLocation(GLuint, const GLchar* name) {
  std::string n = name;
  return n == "g_Position" ? 0 : n == "g_Texture" ? 1 : n == "g_Normal" ? 2 : n == "g_Color" ? 3 : -1;
}
inline void fake_glGetShaderInfoLog(GLuint, GLsizei n, GLsizei*, GLchar* s) { if (n > 0) s[0] = 0; }
inline void fake_glGetProgramInfoLog(GLuint, GLsizei n, GLsizei*, GLchar* s) { if (n > 0) s[0] = 0; }

// Functions without a special fake use the default.
#define TQ7_FAKE_PICK(ret, name, params, args) \
  template <typename... A>                     \
  inline auto fake_##name(A... a) -> decltype(fake_default_##name(a...)) { return fake_default_##name(a...); }
// (overload resolution prefers the non-template specials above)
TQ7_GL_FUNCTIONS(TQ7_FAKE_PICK)
#undef TQ7_FAKE_PICK

TQ7_GL_FUNCTIONS(TQ7_REC_FN)
#undef TQ7_REC_FN
#undef TQ7_REC_ARGS
}  // namespace gl_recorder_detail

inline const TGLFunctions& GLRecorder::Table() {
  using namespace gl_recorder_detail;
  static const TGLFunctions table = {
#define TQ7_REC_ENTRY(ret, name, params, args) &rec_##name,
      TQ7_GL_FUNCTIONS(TQ7_REC_ENTRY)
#undef TQ7_REC_ENTRY
  };
  return table;
}

}  // namespace testing_support
