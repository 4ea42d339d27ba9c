/*
 * Expands one list of GL functions several times: into declarations of the real entry points,
 * default fakes that return zero, templates that choose a fake, and the __wrap_ functions the
 * linker sends calls to. While the recorder is inactive a wrapper goes straight to the real
 * function. Otherwise it notes the call first, then passes it on or answers with a fake, depending
 * on the mode. The fakes read the recorder's public fields, so a test steers their answers there.
 */
#include "support/gl_recorder.h"

#include <functional>

extern "C" {
#define TQ7_REAL_DECL(ret, name, params, args) ret GL_APIENTRY __real_##name params;
TQ7_GL_FUNCTIONS(TQ7_REAL_DECL)
#undef TQ7_REAL_DECL
}

namespace testing_support {

void GLRecorder::Linked() {}

namespace {
inline GLRecorder& R() { return GLRecorder::Get(); }
inline bool Fake() { return R().mode_ == GLRecorder::kFake; }

// Fake answers of the calls that return something or fill outputs.
inline void FakeGen(GLsizei n, GLuint* out) {
  // Textures, buffers, shaders and programs share this counter, so their fake names differ across
  // kinds until Install sets it back to 1.
  for (GLsizei i = 0; i < n; ++i) out[i] = R().nextName++;
}

// Default fakes: nothing happens, zero comes back.
template <typename... A>
inline void Unused(A&&...) {}
#define TQ7_FAKE_DEFAULT(ret, name, params, args) \
  inline ret fake_default_##name params {  \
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
  // One queued error is handed out per call, oldest first; the 0 of an empty queue is GL_NO_ERROR,
  // which ends a loop that drains errors.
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
// The location lies in 0 to 63, never -1, but two names can fall on the same one.
inline GLint fake_glGetUniformLocation(GLuint, const GLchar* name) {
  // Every uniform exists; a stable location per name.
  return GLint(std::hash<std::string>()(name) % 64);
}
inline GLint fake_glGetAttribLocation(GLuint, const GLchar* name) {
  std::string n = name;
  return n == "g_Position" ? 0 : n == "g_Texture" ? 1 : n == "g_Normal" ? 2 : n == "g_Color" ? 3 : -1;
}
// Only the terminator is written, so the log reads as empty; the length output is left untouched.
inline void fake_glGetShaderInfoLog(GLuint, GLsizei n, GLsizei*, GLchar* s) { if (n > 0) s[0] = 0; }
inline void fake_glGetProgramInfoLog(GLuint, GLsizei n, GLsizei*, GLchar* s) { if (n > 0) s[0] = 0; }

// Functions without a special fake use the default.
#define TQ7_FAKE_PICK(ret, name, params, args) \
  template <typename... A>                     \
  inline auto fake_##name(A... a) -> decltype(fake_default_##name(a...)) { return fake_default_##name(a...); }
// (overload resolution prefers the non-template specials above)
TQ7_GL_FUNCTIONS(TQ7_FAKE_PICK)
#undef TQ7_FAKE_PICK

}  // namespace

}  // namespace testing_support

// Strips the parentheses from args and puts a comma in front only when there are arguments, so
// glCreateProgram, which has none, still expands to a valid Note call.
#define TQ7_REC_ARGS(...) __VA_OPT__(, ) __VA_ARGS__
// The note is taken before the call is answered, so it shows the arguments as passed in; an output
// pointer appears as "p", not as what was filled in.
#define TQ7_WRAP_FN(ret, name, params, args)        \
  extern "C" ret GL_APIENTRY __wrap_##name params { \
    using namespace testing_support;                \
    if (!R().active) return __real_##name args;     \
    R().Note(#name TQ7_REC_ARGS args);              \
    if (!Fake()) return __real_##name args;         \
    return fake_##name args;                        \
  }
TQ7_GL_FUNCTIONS(TQ7_WRAP_FN)
#undef TQ7_WRAP_FN
#undef TQ7_REC_ARGS
