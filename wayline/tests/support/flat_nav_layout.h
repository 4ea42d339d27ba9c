// Flat pictures of the navigation layout on the current GL ES 2 context:
// each element the layout is asked to draw is filled in its kind's colour.
#pragma once
#include <GLES2/gl2.h>

#include <utility>
#include <vector>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"

namespace wayline_test {

// A colour per element kind (0xAARRGGBB), strong enough to tell apart.
inline uint32 KindColour(int32 kind) {
  static const uint32 colours[] = {0xFF2E7D32u, 0xFF1565C0u, 0xFFEF6C00u, 0xFF6A1B9Au, 0xFFC62828u,
                                   0xFF00838Fu, 0xFFF9A825u, 0xFF4E342Eu, 0xFFAD1457u, 0xFF283593u,
                                   0xFF558B2Fu, 0xFF00695Cu, 0xFFFF8F00u};
  return colours[uint32(kind) % 13];
}

// Fills rectangles in screen pixels (top-left origin) with a flat colour.
class FlatQuads {
 public:
  FlatQuads(int32 screenW, int32 screenH) : m_w(screenW), m_h(screenH) {}
  bool Init() {
    const char* vs =
        "attribute vec2 p; uniform vec2 screen;"
        "void main() { gl_Position = vec4(p.x / screen.x * 2.0 - 1.0, 1.0 - p.y / screen.y * 2.0, 0.0, 1.0); }";
    const char* fs = "precision mediump float; uniform vec4 colour; void main() { gl_FragColor = colour; }";
    m_program = glCreateProgram();
    for (auto [type, src] : {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, vs}, {GL_FRAGMENT_SHADER, fs}}) {
      GLuint sh = glCreateShader(type);
      glShaderSource(sh, 1, &src, nullptr);
      glCompileShader(sh);
      GLint ok = 0;
      glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
      if (!ok) return false;
      glAttachShader(m_program, sh);
      glDeleteShader(sh);
    }
    glBindAttribLocation(m_program, 0, "p");
    glLinkProgram(m_program);
    GLint linked = 0;
    glGetProgramiv(m_program, GL_LINK_STATUS, &linked);
    return linked != 0;
  }
  void Fill(int32 x, int32 y, int32 w, int32 h, uint32 argb) {
    const float v[] = {float(x), float(y), float(x + w), float(y), float(x), float(y + h), float(x + w), float(y + h)};
    glUseProgram(m_program);
    glUniform2f(glGetUniformLocation(m_program, "screen"), float(m_w), float(m_h));
    glUniform4f(glGetUniformLocation(m_program, "colour"), float(argb >> 16 & 0xFF) / 255.f,
                float(argb >> 8 & 0xFF) / 255.f, float(argb & 0xFF) / 255.f, float(argb >> 24) / 255.f);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, v);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  }
  ~FlatQuads() {
    if (m_program) glDeleteProgram(m_program);
  }

 private:
  int32 m_w, m_h;
  GLuint m_program = 0;
};

// The navigation layout of the frame: queues the elements, fills them at the
// end of the frame.
class FlatNavLayout : public CTQ7NavLayoutMgr {
 public:
  explicit FlatNavLayout(FlatQuads& q) : m_quads(q) {}
  void SetDisplayMode(int32) override {}
  bool IsARToggleBlocked() override { return false; }
  void PrepareFrame() override { queued.clear(); }
  void DrawItem(int32 kind, int32, int32, int32 x, int32 y, int32 w, int32 h, int32) override {
    if (w > 0 && h > 0) queued.push_back({kind, x, y, w, h});
  }
  void FinishFrame() override {
    for (const TItem& i : queued) m_quads.Fill(i.x, i.y, i.w, i.h, KindColour(i.kind));
  }
  struct TItem {
    int32 kind, x, y, w, h;
  };
  std::vector<TItem> queued;

 private:
  FlatQuads& m_quads;
};

}  // namespace wayline_test
