// A GL ES 2 program for pictures drawn by tests: flat-coloured lines and
// 5-pixel points in clip space.
#pragma once
#include <GLES2/gl2.h>

#include <vector>

namespace wayline_test {

class FlatGLProgram {
 public:
  FlatGLProgram() {
    const GLuint v = Compile(GL_VERTEX_SHADER,
                             "attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); gl_PointSize = 5.0; }");
    const GLuint f =
        Compile(GL_FRAGMENT_SHADER, "precision mediump float; uniform vec4 c; void main() { gl_FragColor = c; }");
    program = glCreateProgram();
    glAttachShader(program, v);
    glAttachShader(program, f);
    glBindAttribLocation(program, 0, "p");
    glLinkProgram(program);
    glUseProgram(program);
  }
  // The vertices as x, y pairs, drawn as mode in the colour r, g, b.
  void Draw(GLenum mode, const std::vector<float>& xy, float r, float g, float b) const {
    glUniform4f(glGetUniformLocation(program, "c"), r, g, b, 1.f);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, xy.data());
    glDrawArrays(mode, 0, GLsizei(xy.size() / 2));
  }
  GLuint program = 0;

 private:
  static GLuint Compile(GLenum kind, const char* text) {
    const GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    return ok ? s : 0;
  }
};

}  // namespace wayline_test
