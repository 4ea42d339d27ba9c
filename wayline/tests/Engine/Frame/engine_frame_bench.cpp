// The engine's frame at 800 x 480 over Andorra la Vella on llvmpipe, and the
// floor the driver sets for the same picture.
//  - BM_EngineFrameCold: a new engine's first frame of the view (its tiles
//    not loaded), with the share of the tiles' decoding.
//  - BM_EngineFrameWarm: the same view again, one engine tick that draws a
//    frame (culling, the scene's state changes, the draws, the label pass),
//    finished on the driver; the shares of the culling step and the label
//    pass are timed alone outside the frame.
//  - BM_PlainGLDrawOfTheSameBuffers: one warm frame's draw calls, captured on
//    their way to the driver with all each draw ran with: the engine
//    program's matrix and colour (and texture factor), the attribute arrays
//    (buffer objects as they are; client memory, the labels' glyph quads
//    among it, copied), the bound texture and the fixed-function state
//    (blend, depth, stencil, cull, scissor, masks, line width, polygon
//    offset). They are replayed after the same clear with a plain program
//    per kind of draw (position through the matrix, uniform or vertex
//    colour, times the texel or its alpha; lighting is left out), setting
//    only the state that changes from one draw to the next. The set-up
//    fails (and the program exits with 1) unless the replayed frame covers
//    as many non-clear pixels as the engine's (within 5 %) and at most 5 %
//    of its pixels differ from the engine's.
// The ratio warm / plain is printed: what it holds above 1 is the engine's
// own work in the frame (culling, label layout, its state handling).
//   cmake --build <build> --target wayline_engine_frame_bench &&
//   LIBGL_ALWAYS_SOFTWARE=1 <build>/wayline/tests/support/wayline_engine_frame_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Frame/engine_gl_fixture.h"

namespace {

const int32 kCentreX = 152180, kCentreY = 4250740;
const float kAltitude = 1500.f;

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// The engine fixture outside a test run.
struct FrameHost : engine_test::EngineGLTest {
  void TestBody() override {}
  bool Start() {
    SetUp();
    if (!StartOverAndorra()) return false;
    LookAt(kCentreX, kCentreY, kAltitude);
    return true;
  }
  void Stop() { TearDown(); }
  // One tick that draws a frame, finished on the driver.
  void DrawFrame() {
    scene().SetRedrawFlags(3);
    Tick(50);
    glFinish();
  }
  using EngineGLTest::Frame;
  using EngineGLTest::scene;
  using EngineGLTest::engine;
  using EngineGLTest::gl;
};

// Set when a set-up found the two sides not drawing the same frame.
bool g_setUpFailed = false;

// What the engine's program reads, as the plain program that stands for it
// reads it: texture coordinates, a texel's alpha only, vertex colours.
enum : int { kTextured = 1, kAlphaTexture = 2, kVertexColours = 4, kKinds = 8 };

// One vertex attribute as the draw saw it: an array (in a buffer object or,
// when buffer is 0, copied from client memory) or a constant value.
struct TAttrib {
  bool array = false;
  GLuint buffer = 0;
  GLint size = 4;
  GLenum type = GL_FLOAT;
  GLboolean normalized = GL_FALSE;
  GLsizei stride = 0;
  const void* pointer = nullptr;
  GLfloat value[4] = {0, 0, 0, 1};
  std::shared_ptr<std::vector<uint8_t>> client;
};

// The fixed-function state a draw ran with.
struct TState {
  GLboolean blend = 0, depth = 0, cull = 0, stencil = 0, scissor = 0, offset = 0;
  GLint blendFunc[4] = {}, depthFunc = 0, cullMode = 0, frontFace = 0;
  GLboolean depthMask = 0, colorMask[4] = {};
  GLint scissorBox[4] = {}, viewport[4] = {};
  GLint stencilFunc = 0, stencilRef = 0, stencilValueMask = 0, stencilWriteMask = 0;
  GLint stencilOp[3] = {};
  GLfloat lineWidth = 1, offsetFactor = 0, offsetUnits = 0;
  GLint texture = 0;
};

// One draw call of the frame with its matrix, colour, attributes and state.
struct TDraw {
  int kind = 0;
  GLfloat matrix[16] = {}, colour[4] = {1, 1, 1, 1}, textureFactor = 1;
  TAttrib position, texture, colour4;
  TState state;
  bool indexed = false;
  GLenum mode = GL_TRIANGLES;
  GLint first = 0;
  GLsizei count = 0;
  GLenum indexType = GL_UNSIGNED_SHORT;
  GLuint element = 0;
  const void* indices = nullptr;
  // A draw's indices from client memory, copied when it was seen (the
  // engine's batch memory is reused after the draw).
  std::shared_ptr<std::vector<uint8_t>> clientIndices;
};

size_t TypeBytes(GLenum type) {
  switch (type) {
    case GL_BYTE:
    case GL_UNSIGNED_BYTE: return 1;
    case GL_SHORT:
    case GL_UNSIGNED_SHORT: return 2;
    default: return 4;
  }
}

// Copies the client vertices 0 .. last of an attribute array.
void CopyClientVertices(TAttrib& a, size_t last) {
  if (!a.array || a.buffer || !a.pointer) return;
  const size_t element = size_t(a.size) * TypeBytes(a.type);
  const size_t stride = a.stride ? size_t(a.stride) : element;
  const uint8_t* from = static_cast<const uint8_t*>(a.pointer);
  a.client = std::make_shared<std::vector<uint8_t>>(from, from + last * stride + element);
  a.pointer = a.client->data();
}

// The locations and the kind of one of the engine's programs.
struct TProgramInfo {
  GLint position = -1, texture = -1, colour = -1;
  GLint matrix = -1, envColour = -1, textureFactor = -1;
  int kind = 0;
};

TProgramInfo InfoOf(GLuint program) {
  TProgramInfo info;
  info.position = glGetAttribLocation(program, "g_Position");
  info.texture = glGetAttribLocation(program, "g_Texture");
  info.colour = glGetAttribLocation(program, "g_Color");
  info.matrix = glGetUniformLocation(program, "g_muTransfMatrix");
  info.envColour = glGetUniformLocation(program, "g_EnvColor");
  info.textureFactor = glGetUniformLocation(program, "g_TextureFactor");
  if (info.texture >= 0) info.kind |= kTextured;
  if (info.colour >= 0) info.kind |= kVertexColours;
  // a fragment shader that takes only the texel's alpha
  GLuint shaders[4] = {};
  GLsizei n = 0;
  glGetAttachedShaders(program, 4, &n, shaders);
  for (GLsizei i = 0; i < n; ++i) {
    GLint type = 0, length = 0;
    glGetShaderiv(shaders[i], GL_SHADER_TYPE, &type);
    glGetShaderiv(shaders[i], GL_SHADER_SOURCE_LENGTH, &length);
    if (type != GL_FRAGMENT_SHADER || length <= 0) continue;
    std::string source(size_t(length), '\0');
    glGetShaderSource(shaders[i], length, nullptr, &source[0]);
    if (source.find("g_vTexCoord).a") != std::string::npos) info.kind |= kAlphaTexture;
  }
  return info;
}

TAttrib AttribAt(GLint location) {
  TAttrib a;
  if (location < 0) return a;
  const GLuint i = GLuint(location);
  GLint v = 0;
  glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &v);
  a.array = v != 0;
  glGetVertexAttribfv(i, GL_CURRENT_VERTEX_ATTRIB, a.value);
  if (!a.array) return a;
  glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &v);
  a.buffer = GLuint(v);
  glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_SIZE, &a.size);
  glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_TYPE, &v);
  a.type = GLenum(v);
  glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &v);
  a.normalized = v ? GL_TRUE : GL_FALSE;
  glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &v);
  a.stride = v;
  void* p = nullptr;
  glGetVertexAttribPointerv(i, GL_VERTEX_ATTRIB_ARRAY_POINTER, &p);
  a.pointer = p;
  return a;
}

TState CurrentState() {
  TState s;
  s.blend = glIsEnabled(GL_BLEND);
  s.depth = glIsEnabled(GL_DEPTH_TEST);
  s.cull = glIsEnabled(GL_CULL_FACE);
  s.stencil = glIsEnabled(GL_STENCIL_TEST);
  s.scissor = glIsEnabled(GL_SCISSOR_TEST);
  s.offset = glIsEnabled(GL_POLYGON_OFFSET_FILL);
  glGetIntegerv(GL_BLEND_SRC_RGB, &s.blendFunc[0]);
  glGetIntegerv(GL_BLEND_DST_RGB, &s.blendFunc[1]);
  glGetIntegerv(GL_BLEND_SRC_ALPHA, &s.blendFunc[2]);
  glGetIntegerv(GL_BLEND_DST_ALPHA, &s.blendFunc[3]);
  glGetIntegerv(GL_DEPTH_FUNC, &s.depthFunc);
  glGetIntegerv(GL_CULL_FACE_MODE, &s.cullMode);
  glGetIntegerv(GL_FRONT_FACE, &s.frontFace);
  glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depthMask);
  glGetBooleanv(GL_COLOR_WRITEMASK, s.colorMask);
  glGetIntegerv(GL_SCISSOR_BOX, s.scissorBox);
  glGetIntegerv(GL_VIEWPORT, s.viewport);
  glGetIntegerv(GL_STENCIL_FUNC, &s.stencilFunc);
  glGetIntegerv(GL_STENCIL_REF, &s.stencilRef);
  glGetIntegerv(GL_STENCIL_VALUE_MASK, &s.stencilValueMask);
  glGetIntegerv(GL_STENCIL_WRITEMASK, &s.stencilWriteMask);
  glGetIntegerv(GL_STENCIL_FAIL, &s.stencilOp[0]);
  glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &s.stencilOp[1]);
  glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &s.stencilOp[2]);
  glGetFloatv(GL_LINE_WIDTH, &s.lineWidth);
  glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &s.offsetFactor);
  glGetFloatv(GL_POLYGON_OFFSET_UNITS, &s.offsetUnits);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.texture);
  return s;
}

// The engine's draws of a frame, seen on their way to the driver: the
// bench's link routes the draw calls through the stand-ins below (--wrap),
// which read the program, its matrix and colour, the attribute arrays and
// the state from GL before passing the call on.
struct Capture {
  static Capture& Get() {
    static Capture c;
    return c;
  }
  std::map<GLuint, TProgramInfo> programs;
  std::vector<TDraw> draws;
  GLfloat clearColour[4] = {};
  size_t unseen = 0;  // draws of client vertices by indices in a buffer object
  bool on = false;

  void Take(TDraw d, size_t lastVertex) {
    GLint name = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &name);
    auto found = programs.find(GLuint(name));
    if (found == programs.end()) found = programs.emplace(GLuint(name), InfoOf(GLuint(name))).first;
    const TProgramInfo& info = found->second;
    d.kind = info.kind;
    if (info.matrix >= 0) glGetUniformfv(GLuint(name), info.matrix, d.matrix);
    if (info.envColour >= 0) glGetUniformfv(GLuint(name), info.envColour, d.colour);
    if (info.textureFactor >= 0) glGetUniformfv(GLuint(name), info.textureFactor, &d.textureFactor);
    d.position = AttribAt(info.position);
    d.texture = AttribAt(info.texture);
    d.colour4 = AttribAt(info.colour);
    for (TAttrib* a : {&d.position, &d.texture, &d.colour4}) CopyClientVertices(*a, lastVertex);
    d.state = CurrentState();
    if (draws.empty()) glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    draws.push_back(std::move(d));
  }
  // Whether a draw reads a client array.
  static bool FromClient(GLint location) {
    if (location < 0) return false;
    GLint on = 0, buffer = 0;
    glGetVertexAttribiv(GLuint(location), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &on);
    glGetVertexAttribiv(GLuint(location), GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
    return on && !buffer;
  }
};

}  // namespace

extern "C" {
void GL_APIENTRY __real_glDrawArrays(GLenum m, GLint f, GLsizei n);
void GL_APIENTRY __real_glDrawElements(GLenum m, GLsizei n, GLenum t, const void* i);

void GL_APIENTRY __wrap_glDrawArrays(GLenum m, GLint f, GLsizei n) {
  Capture& c = Capture::Get();
  if (c.on && n > 0) {
    TDraw d;
    d.mode = m, d.first = f, d.count = n;
    c.Take(std::move(d), size_t(f) + size_t(n) - 1);
  }
  __real_glDrawArrays(m, f, n);
}
void GL_APIENTRY __wrap_glDrawElements(GLenum m, GLsizei n, GLenum t, const void* i) {
  Capture& c = Capture::Get();
  if (c.on && n > 0) {
    GLint element = 0, name = 0;
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &element);
    glGetIntegerv(GL_CURRENT_PROGRAM, &name);
    const GLint position = glGetAttribLocation(GLuint(name), "g_Position");
    if (element && Capture::FromClient(position)) {
      // (client vertices by indices in a buffer object: their range would
      // need the buffer's contents)
      ++c.unseen;
    } else {
      TDraw d;
      d.indexed = true, d.element = GLuint(element), d.mode = m, d.count = n, d.indexType = t, d.indices = i;
      size_t last = 0;
      if (!element) {
        const uint8_t* from = static_cast<const uint8_t*>(i);
        d.clientIndices = std::make_shared<std::vector<uint8_t>>(from, from + size_t(n) * TypeBytes(t));
        d.indices = d.clientIndices->data();
        for (GLsizei k = 0; k < n; ++k) {
          const uint8_t* at = d.clientIndices->data() + size_t(k) * TypeBytes(t);
          const size_t v = t == GL_UNSIGNED_BYTE ? *at
                           : t == GL_UNSIGNED_SHORT ? *reinterpret_cast<const uint16_t*>(at)
                                                    : *reinterpret_cast<const uint32_t*>(at);
          last = std::max(last, v);
        }
      }
      c.Take(std::move(d), last);
    }
  }
  __real_glDrawElements(m, n, t, i);
}
}

namespace {

GLuint Shader(GLenum kind, const std::string& text) {
  GLuint s = glCreateShader(kind);
  const char* source = text.c_str();
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  return s;
}

// A plain program of a kind: the position through the draw's matrix, the
// draw's colour (or the vertex colours), times the texel (or its alpha).
GLuint PlainProgram(int kind) {
  const bool tex = kind & kTextured, alpha = kind & kAlphaTexture, vc = kind & kVertexColours;
  std::string vs = "uniform mat4 m; attribute vec3 p;\n";
  if (tex) vs += "uniform float f; attribute vec2 t; varying vec2 v;\n";
  if (vc) vs += "attribute vec4 c; varying vec4 w;\n";
  vs += "void main() {\n  gl_Position = m * vec4(p, 1.0);\n";
  if (tex) vs += "  v = t * f;\n";
  if (vc) vs += "  w = c * 0.00392156;\n";
  vs += "}\n";
  std::string fs = "precision mediump float;\n";
  fs += vc ? "varying vec4 w;\n" : "uniform vec4 k;\n";
  if (tex) fs += "uniform sampler2D s; varying vec2 v;\n";
  const std::string base = vc ? "w" : "k";
  fs += "void main() { gl_FragColor = ";
  if (!tex) fs += base;
  else if (alpha) fs += "vec4(" + base + ".rgb, " + base + ".a * texture2D(s, v).a)";
  else fs += base + " * texture2D(s, v)";
  fs += "; }\n";
  const GLuint p = glCreateProgram();
  const GLuint v = Shader(GL_VERTEX_SHADER, vs), f = Shader(GL_FRAGMENT_SHADER, fs);
  glAttachShader(p, v);
  glAttachShader(p, f);
  glBindAttribLocation(p, 0, "p");
  if (tex) glBindAttribLocation(p, 1, "t");
  if (vc) glBindAttribLocation(p, 2, "c");
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint linked = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &linked);
  if (!linked) {
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

void Enable(GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); }

// Sets the state of a draw where it differs from the one before (all of it
// when there is none).
void ApplyState(const TState& s, const TState* was) {
#define CHANGED(field) (!was || std::memcmp(&s.field, &was->field, sizeof s.field) != 0)
  if (CHANGED(blend)) Enable(GL_BLEND, s.blend);
  if (CHANGED(depth)) Enable(GL_DEPTH_TEST, s.depth);
  if (CHANGED(cull)) Enable(GL_CULL_FACE, s.cull);
  if (CHANGED(stencil)) Enable(GL_STENCIL_TEST, s.stencil);
  if (CHANGED(scissor)) Enable(GL_SCISSOR_TEST, s.scissor);
  if (CHANGED(offset)) Enable(GL_POLYGON_OFFSET_FILL, s.offset);
  if (CHANGED(blendFunc))
    glBlendFuncSeparate(GLenum(s.blendFunc[0]), GLenum(s.blendFunc[1]), GLenum(s.blendFunc[2]), GLenum(s.blendFunc[3]));
  if (CHANGED(depthFunc)) glDepthFunc(GLenum(s.depthFunc));
  if (CHANGED(cullMode)) glCullFace(GLenum(s.cullMode));
  if (CHANGED(frontFace)) glFrontFace(GLenum(s.frontFace));
  if (CHANGED(depthMask)) glDepthMask(s.depthMask);
  if (CHANGED(colorMask)) glColorMask(s.colorMask[0], s.colorMask[1], s.colorMask[2], s.colorMask[3]);
  if (CHANGED(scissorBox)) glScissor(s.scissorBox[0], s.scissorBox[1], s.scissorBox[2], s.scissorBox[3]);
  if (CHANGED(viewport)) glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
  if (CHANGED(stencilFunc) || CHANGED(stencilRef) || CHANGED(stencilValueMask))
    glStencilFunc(GLenum(s.stencilFunc), s.stencilRef, GLuint(s.stencilValueMask));
  if (CHANGED(stencilWriteMask)) glStencilMask(GLuint(s.stencilWriteMask));
  if (CHANGED(stencilOp)) glStencilOp(GLenum(s.stencilOp[0]), GLenum(s.stencilOp[1]), GLenum(s.stencilOp[2]));
  if (CHANGED(lineWidth)) glLineWidth(s.lineWidth);
  if (CHANGED(offsetFactor) || CHANGED(offsetUnits)) glPolygonOffset(s.offsetFactor, s.offsetUnits);
  if (CHANGED(texture)) glBindTexture(GL_TEXTURE_2D, GLuint(s.texture));
#undef CHANGED
}

void BindAttrib(GLuint location, const TAttrib& a) {
  if (a.array) {
    glEnableVertexAttribArray(location);
    glBindBuffer(GL_ARRAY_BUFFER, a.buffer);
    glVertexAttribPointer(location, a.size, a.type, a.normalized, a.stride, a.pointer);
  } else {
    glDisableVertexAttribArray(location);
    glVertexAttrib4fv(location, a.value);
  }
}

// The plain programs with their uniforms' locations.
struct TPlain {
  GLuint program = 0;
  GLint matrix = -1, colour = -1, factor = -1, sampler = -1;
};

// Draws the captured frame with the plain programs: the same clear, then
// each draw with its state, matrix, colour and arrays.
void Replay(const std::vector<TDraw>& draws, const TPlain* plain, const GLfloat* clear) {
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFFFFFFFFu);
  glClearColor(clear[0], clear[1], clear[2], clear[3]);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  const TDraw* was = nullptr;
  for (const TDraw& d : draws) {
    const TPlain& p = plain[d.kind];
    const bool switched = !was || was->kind != d.kind;
    if (switched) glUseProgram(p.program);
    ApplyState(d.state, was ? &was->state : nullptr);
    if (switched || std::memcmp(d.matrix, was->matrix, sizeof d.matrix) != 0)
      glUniformMatrix4fv(p.matrix, 1, GL_FALSE, d.matrix);
    if (p.colour >= 0 && (switched || std::memcmp(d.colour, was->colour, sizeof d.colour) != 0))
      glUniform4fv(p.colour, 1, d.colour);
    if (p.factor >= 0 && (switched || d.textureFactor != was->textureFactor)) glUniform1f(p.factor, d.textureFactor);
    BindAttrib(0, d.position);
    if (d.kind & kTextured) BindAttrib(1, d.texture);
    else glDisableVertexAttribArray(1);
    if (d.kind & kVertexColours) BindAttrib(2, d.colour4);
    else glDisableVertexAttribArray(2);
    if (d.indexed) {
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.element);
      glDrawElements(d.mode, d.count, d.indexType, d.indices);
    } else {
      glDrawArrays(d.mode, d.first, d.count);
    }
    was = &d;
  }
}

// The pixels of an RGBA frame whose colour is not the clear colour.
size_t Covered(const std::vector<uint8_t>& rgba, const GLfloat* clear) {
  int c[3];
  for (int i = 0; i < 3; ++i) c[i] = int(clear[i] * 255.f + 0.5f);
  size_t n = 0;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4)
    if (std::abs(rgba[i] - c[0]) > 2 || std::abs(rgba[i + 1] - c[1]) > 2 || std::abs(rgba[i + 2] - c[2]) > 2) ++n;
  return n;
}

// The pixels whose colour differs between two RGBA frames.
size_t Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  size_t n = 0;
  for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
    if (std::abs(a[i] - b[i]) > 8 || std::abs(a[i + 1] - b[i + 1]) > 8 || std::abs(a[i + 2] - b[i + 2]) > 8) ++n;
  return n;
}

void BM_EngineFrameCold(benchmark::State& state) {
  double cull = 0, decode = 0, total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    FrameHost host;
    if (!host.Start()) {
      state.SkipWithError("the engine did not start");
      return;
    }
    // the camera moved to the view (as the first tick does)
    CQTMapMgr* map = host.scene().GetCurrentMap();
    CMapController* mc = host.engine->GetMapController();
    if (mc) mc->UpdateView(false);
    host.scene().UpdateViewData(true);
    host.scene().UpdateVBOScene();
    bool all = false;
    if (map && mc) map->Culling(all, *mc);
    if (all) state.SkipWithError("the view's tiles were loaded before the frame");
    state.ResumeTiming();
    // the view's tiles read from the map file as the frame's culling reads
    // them (timed alone), then the frame
    const auto t0 = std::chrono::steady_clock::now();
    while (map && mc && !all && map->ReadVisibleTiles(64) > 0) map->Culling(all, *mc);
    const auto t1 = std::chrono::steady_clock::now();
    if (!host.Frame()) state.SkipWithError("the tiles did not load");
    glFinish();
    decode += Seconds(t0, t1);
    total += Seconds(t0, std::chrono::steady_clock::now());
    state.PauseTiming();
    bool redraw = false, loaded = false;
    const auto a = std::chrono::steady_clock::now();
    host.scene().UpdateScene(redraw, loaded);
    cull += Seconds(a, std::chrono::steady_clock::now());
    host.Stop();
    state.ResumeTiming();
  }
  state.counters["warm_cull_ms"] = 1000 * cull / double(state.iterations());
  state.counters["decode_share"] = total > 0 ? decode / total : 0;
}
BENCHMARK(BM_EngineFrameCold)->Unit(benchmark::kMillisecond)->Iterations(3);


void BM_EngineFrameWarm(benchmark::State& state) {
  FrameHost host;
  if (!host.Start() || !host.Frame()) {
    state.SkipWithError("the engine did not start");
    return;
  }
  double cull = 0, labels = 0, frame = 0;
  for (auto _ : state) {
    const auto a = std::chrono::steady_clock::now();
    host.DrawFrame();
    const auto b = std::chrono::steady_clock::now();
    frame += Seconds(a, b);
    // the steps of the frame alone
    state.PauseTiming();
    bool redraw = false, loaded = false;
    const auto c = std::chrono::steady_clock::now();
    host.scene().UpdateScene(redraw, loaded);
    const auto d = std::chrono::steady_clock::now();
    host.scene().GetLabelMgr()->DrawLabels(true, true);
    glFinish();
    const auto e = std::chrono::steady_clock::now();
    cull += Seconds(c, d);
    labels += Seconds(d, e);
    state.ResumeTiming();
  }
  state.counters["cull_share"] = cull / frame;
  state.counters["label_share"] = labels / frame;
  state.counters["draw_share"] = 1 - (cull + labels) / frame;
  host.Stop();
}
BENCHMARK(BM_EngineFrameWarm)->Unit(benchmark::kMillisecond);

void BM_PlainGLDrawOfTheSameBuffers(benchmark::State& state) {
  FrameHost host;
  if (!host.Start() || !host.Frame()) {
    state.SkipWithError("the engine did not start");
    return;
  }
  Capture& capture = Capture::Get();
  // one frame's draws (each repetition captures its own on its own engine)
  capture.draws.clear();
  capture.programs.clear();
  capture.unseen = 0;
  capture.on = true;
  host.DrawFrame();
  capture.on = false;
  const std::vector<uint8_t> engineFrame = host.gl->readPixels();
  const std::vector<TDraw> draws = capture.draws;
  GLfloat clear[4];
  std::memcpy(clear, capture.clearColour, sizeof clear);
  TPlain plain[kKinds];
  for (int kind = 0; kind < kKinds; ++kind) {
    TPlain& p = plain[kind];
    if (!(p.program = PlainProgram(kind))) {
      state.SkipWithError("a plain program did not link");
      g_setUpFailed = true;
      return;
    }
    p.matrix = glGetUniformLocation(p.program, "m");
    p.colour = glGetUniformLocation(p.program, "k");
    p.factor = glGetUniformLocation(p.program, "f");
    p.sampler = glGetUniformLocation(p.program, "s");
    glUseProgram(p.program);
    if (p.sampler >= 0) glUniform1i(p.sampler, 0);
  }
  for (GLuint i = 0; i < 8; ++i) glDisableVertexAttribArray(i);
  // the plain draw covers the pixels the engine's frame covers (within 5 %,
  // non-clear pixels), in about the same colours (at most 5 % of the frame
  // differs)
  Replay(draws, plain, clear);
  glFinish();
  const size_t engineCovered = Covered(engineFrame, clear);
  const std::vector<uint8_t> plainFrame = host.gl->readPixels();
  const size_t plainCovered = Covered(plainFrame, clear);
  const size_t differing = Differing(engineFrame, plainFrame);
  const double kPixels = 800.0 * 480.0;
  if (draws.empty() || engineCovered < kPixels / 10 ||
      std::abs(double(plainCovered) - double(engineCovered)) > 0.05 * double(engineCovered) ||
      double(differing) > 0.05 * kPixels) {
    std::fprintf(stderr,
                 "the plain draw does not draw the engine's frame: %zu of %zu draws seen, pixels covered: %zu by "
                 "the engine, %zu by the plain draw; %zu pixels differ\n",
                 draws.size(), draws.size() + capture.unseen, engineCovered, plainCovered, differing);
    state.SkipWithError("the plain draw does not cover the engine's pixels");
    g_setUpFailed = true;
    return;
  }
  for (auto _ : state) {
    Replay(draws, plain, clear);
    glFinish();
  }
  state.counters["draws"] = double(draws.size());
  state.counters["unseen_draws"] = double(capture.unseen);
  state.counters["engine_covered"] = double(engineCovered) / kPixels;
  state.counters["plain_covered"] = double(plainCovered) / kPixels;
  state.counters["differing"] = double(differing) / kPixels;
  for (TPlain& p : plain) glDeleteProgram(p.program);
  host.Stop();
}
BENCHMARK(BM_PlainGLDrawOfTheSameBuffers)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // the ratio needs the two runs' own times: a reporter that keeps them
  struct Keep : benchmark::ConsoleReporter {
    double warm = 0, floor = 0;
    void ReportRuns(const std::vector<Run>& runs) override {
      for (const Run& r : runs) {
        // with repetitions: the medians (not the means, deviations or spreads)
        if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
        const double t = r.GetAdjustedRealTime();
        if (r.benchmark_name().find("BM_EngineFrameWarm") == 0) warm = t;
        if (r.benchmark_name().find("BM_PlainGLDraw") == 0) floor = t;
      }
      ConsoleReporter::ReportRuns(runs);
    }
  } reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (reporter.warm > 0 && reporter.floor > 0)
    std::printf("warm engine frame / plain GL draw of the same buffers: %.2f\n", reporter.warm / reporter.floor);
  benchmark::Shutdown();
  return g_setUpFailed ? 1 : 0;
}
