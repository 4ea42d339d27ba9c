// The OpenGL ES 2.0 entry points the renderer calls, as one list for the GL
// recorder: X(return type, name, (parameters), (arguments)). The recorder's
// stand-ins and the linker's --wrap options are both made from it.
#pragma once
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

// Applies the caller's macro X to each listed entry point, so one list can generate several
// matching pieces of code. The parameter and argument lists carry their own parentheses, which
// keeps their commas inside a single macro argument. With X(R, N, P, A) defined as R __wrap_##N P
// { return __real_##N A; }, the glClear entry becomes void __wrap_glClear(GLbitfield m) { return
// __real_glClear(m); }; returning a void call is legal C++, so void entries need no special case.
// Arguments must repeat the parameter names in the same order. Each line but the last needs its
// trailing backslash, also when an entry is appended.
#define TQ7_GL_FUNCTIONS(X)                                                                        \
  X(void, glAttachShader, (GLuint p, GLuint s), (p, s))                                            \
  X(void, glBindBuffer, (GLenum t, GLuint b), (t, b))                                              \
  X(void, glBindTexture, (GLenum t, GLuint x), (t, x))                                             \
  X(void, glBlendFunc, (GLenum s, GLenum d), (s, d))                                               \
  X(void, glBufferData, (GLenum t, GLsizeiptr n, const void* d, GLenum u), (t, n, d, u))           \
  X(void, glBufferSubData, (GLenum t, GLintptr o, GLsizeiptr n, const void* d), (t, o, n, d))      \
  X(void, glClear, (GLbitfield m), (m))                                                            \
  X(void, glClearColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))                \
  X(void, glClearDepthf, (GLfloat d), (d))                                                         \
  X(void, glClearStencil, (GLint s), (s))                                                          \
  X(void, glColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a), (r, g, b, a))         \
  X(void, glCompileShader, (GLuint s), (s))                                                        \
  X(void, glCompressedTexImage2D,                                                                  \
    (GLenum t, GLint l, GLenum f, GLsizei w, GLsizei h, GLint b, GLsizei n, const void* d),        \
    (t, l, f, w, h, b, n, d))                                                                      \
  X(void, glCopyTexSubImage2D,                                                                     \
    (GLenum t, GLint l, GLint xo, GLint yo, GLint x, GLint y, GLsizei w, GLsizei h),               \
    (t, l, xo, yo, x, y, w, h))                                                                    \
  X(GLuint, glCreateProgram, (), ())                                                               \
  X(GLuint, glCreateShader, (GLenum t), (t))                                                       \
  X(void, glCullFace, (GLenum m), (m))                                                             \
  X(void, glDeleteBuffers, (GLsizei n, const GLuint* b), (n, b))                                   \
  X(void, glDeleteProgram, (GLuint p), (p))                                                        \
  X(void, glDeleteShader, (GLuint s), (s))                                                         \
  X(void, glDeleteTextures, (GLsizei n, const GLuint* t), (n, t))                                  \
  X(void, glDepthFunc, (GLenum f), (f))                                                            \
  X(void, glDepthMask, (GLboolean f), (f))                                                         \
  X(void, glDetachShader, (GLuint p, GLuint s), (p, s))                                            \
  X(void, glDisable, (GLenum c), (c))                                                              \
  X(void, glDisableVertexAttribArray, (GLuint i), (i))                                             \
  X(void, glDrawArrays, (GLenum m, GLint f, GLsizei n), (m, f, n))                                 \
  X(void, glDrawElements, (GLenum m, GLsizei n, GLenum t, const void* i), (m, n, t, i))            \
  X(void, glEnable, (GLenum c), (c))                                                               \
  X(void, glEnableVertexAttribArray, (GLuint i), (i))                                              \
  X(void, glFinish, (), ())                                                                        \
  X(void, glGenBuffers, (GLsizei n, GLuint* b), (n, b))                                            \
  X(void, glGenTextures, (GLsizei n, GLuint* t), (n, t))                                           \
  X(GLint, glGetAttribLocation, (GLuint p, const GLchar* n), (p, n))                               \
  X(GLenum, glGetError, (), ())                                                                    \
  X(void, glGetIntegerv, (GLenum p, GLint* v), (p, v))                                             \
  X(void, glGetProgramInfoLog, (GLuint p, GLsizei n, GLsizei* l, GLchar* s), (p, n, l, s))         \
  X(void, glGetProgramiv, (GLuint p, GLenum q, GLint* v), (p, q, v))                               \
  X(void, glGetShaderInfoLog, (GLuint p, GLsizei n, GLsizei* l, GLchar* s), (p, n, l, s))          \
  X(void, glGetShaderiv, (GLuint s, GLenum q, GLint* v), (s, q, v))                                \
  X(const GLubyte*, glGetString, (GLenum n), (n))                                                  \
  X(GLint, glGetUniformLocation, (GLuint p, const GLchar* n), (p, n))                              \
  X(void, glLineWidth, (GLfloat w), (w))                                                           \
  X(GLboolean, glIsEnabled, (GLenum c), (c))                                                       \
  X(void, glLinkProgram, (GLuint p), (p))                                                          \
  X(void, glPixelStorei, (GLenum p, GLint v), (p, v))                                              \
  X(void, glPolygonOffset, (GLfloat f, GLfloat u), (f, u))                                         \
  X(void, glReadPixels, (GLint x, GLint y, GLsizei w, GLsizei h, GLenum f, GLenum t, void* d),     \
    (x, y, w, h, f, t, d))                                                                         \
  X(void, glScissor, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))                       \
  X(void, glShaderSource, (GLuint s, GLsizei n, const GLchar* const* t, const GLint* l),           \
    (s, n, t, l))                                                                                  \
  X(void, glStencilFunc, (GLenum f, GLint r, GLuint m), (f, r, m))                                 \
  X(void, glStencilMask, (GLuint m), (m))                                                          \
  X(void, glStencilOp, (GLenum f, GLenum z, GLenum p), (f, z, p))                                  \
  X(void, glTexImage2D,                                                                            \
    (GLenum t, GLint l, GLint i, GLsizei w, GLsizei h, GLint b, GLenum f, GLenum y, const void* d), \
    (t, l, i, w, h, b, f, y, d))                                                                   \
  X(void, glTexParameteri, (GLenum t, GLenum p, GLint v), (t, p, v))                               \
  X(void, glTexSubImage2D,                                                                         \
    (GLenum t, GLint l, GLint x, GLint y, GLsizei w, GLsizei h, GLenum f, GLenum y2, const void* d), \
    (t, l, x, y, w, h, f, y2, d))                                                                  \
  X(void, glUniform1f, (GLint l, GLfloat a), (l, a))                                               \
  X(void, glUniform3f, (GLint l, GLfloat a, GLfloat b, GLfloat c), (l, a, b, c))                   \
  X(void, glUniform4f, (GLint l, GLfloat a, GLfloat b, GLfloat c, GLfloat d), (l, a, b, c, d))     \
  X(void, glUniformMatrix4fv, (GLint l, GLsizei n, GLboolean t, const GLfloat* v), (l, n, t, v))   \
  X(void, glUseProgram, (GLuint p), (p))                                                           \
  X(void, glVertexAttribPointer,                                                                   \
    (GLuint i, GLint s, GLenum t, GLboolean n, GLsizei st, const void* p), (i, s, t, n, st, p))    \
  X(void, glViewport, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))

