// The engine's frame at 800 x 480 over Andorra la Vella on llvmpipe, cold
// (the view's tiles not loaded: each run starts a new engine; with the share
// of its tiles' decoding) and warm (the same view again), with the shares
// of the culling step, the label pass and the drawing; beside it the floor for this driver: the draw calls of the
// warm frame (the same vertex buffers, counts and formats, captured from the
// GL calls; the draws the engine makes from client memory, its labels' glyph
// quads among them, replayed from copies of that memory) issued directly
// with one plain program. The ratio warm / floor is printed.
//   cmake --build <build> --target wayline_engine_frame_bench &&
//   LIBGL_ALWAYS_SOFTWARE=1 <build>/wayline/tests/support/wayline_engine_frame_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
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
};

// The draw calls of one frame: buffers, attribute format, primitive.
struct TDraw {
  GLuint array = 0, element = 0;
  GLint size = 2;
  GLenum type = GL_FLOAT;
  GLboolean normalized = GL_FALSE;
  GLsizei stride = 0;
  const void* pointer = nullptr;
  bool indexed = false;
  GLenum mode = GL_TRIANGLES;
  GLint first = 0;
  GLsizei count = 0;
  GLenum indexType = GL_UNSIGNED_SHORT;
  const void* indices = nullptr;
  // A draw from client memory: copies of its vertices and indices, taken
  // when it was seen (the engine's batch memory is reused after the draw).
  std::shared_ptr<std::vector<uint8_t>> clientVertices, clientIndices;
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

// Copies the client vertices of attribute 0 that vertices 0 .. last use.
void CopyClientVertices(TDraw& d, size_t last) {
  const size_t element = size_t(d.size) * TypeBytes(d.type);
  const size_t stride = d.stride ? size_t(d.stride) : element;
  const uint8_t* from = static_cast<const uint8_t*>(d.pointer);
  d.clientVertices = std::make_shared<std::vector<uint8_t>>(from, from + last * stride + element);
  d.pointer = d.clientVertices->data();
}

// The engine's draws of a frame, seen on their way to the driver: the
// bench's link routes the GL calls below through these stand-ins (--wrap).
struct Capture {
  static Capture& Get() {
    static Capture c;
    return c;
  }
  GLuint array = 0, element = 0;
  TDraw format;  // attribute 0's pointer as last set
  std::vector<TDraw> draws;
  bool on = false;
};

}  // namespace

extern "C" {
void GL_APIENTRY __real_glBindBuffer(GLenum t, GLuint b);
void GL_APIENTRY __real_glVertexAttribPointer(GLuint i, GLint s, GLenum t, GLboolean n, GLsizei st, const void* p);
void GL_APIENTRY __real_glDrawArrays(GLenum m, GLint f, GLsizei n);
void GL_APIENTRY __real_glDrawElements(GLenum m, GLsizei n, GLenum t, const void* i);

void GL_APIENTRY __wrap_glBindBuffer(GLenum t, GLuint b) {
  Capture& c = Capture::Get();
  (t == GL_ARRAY_BUFFER ? c.array : c.element) = b;
  __real_glBindBuffer(t, b);
}
void GL_APIENTRY __wrap_glVertexAttribPointer(GLuint i, GLint s, GLenum t, GLboolean n, GLsizei st, const void* p) {
  Capture& c = Capture::Get();
  if (i == 0) {
    c.format.array = c.array;
    c.format.size = s, c.format.type = t, c.format.normalized = n, c.format.stride = st, c.format.pointer = p;
  }
  __real_glVertexAttribPointer(i, s, t, n, st, p);
}
void GL_APIENTRY __wrap_glDrawArrays(GLenum m, GLint f, GLsizei n) {
  Capture& c = Capture::Get();
  if (c.on && n > 0) {
    TDraw d = c.format;
    d.mode = m, d.first = f, d.count = n;
    if (!d.array) CopyClientVertices(d, size_t(f) + size_t(n) - 1);
    c.draws.push_back(d);
  }
  __real_glDrawArrays(m, f, n);
}
void GL_APIENTRY __wrap_glDrawElements(GLenum m, GLsizei n, GLenum t, const void* i) {
  Capture& c = Capture::Get();
  // (client vertices with indices in a buffer object are not seen: their
  // range would need the buffer's contents)
  if (c.on && n > 0 && (c.format.array || !c.element)) {
    TDraw d = c.format;
    d.indexed = true, d.element = c.element, d.mode = m, d.count = n, d.indexType = t, d.indices = i;
    if (!c.element) {
      const uint8_t* from = static_cast<const uint8_t*>(i);
      d.clientIndices = std::make_shared<std::vector<uint8_t>>(from, from + size_t(n) * TypeBytes(t));
      d.indices = d.clientIndices->data();
      if (!d.array) {
        size_t last = 0;
        for (GLsizei k = 0; k < n; ++k) {
          const uint8_t* at = d.clientIndices->data() + size_t(k) * TypeBytes(t);
          const size_t v = t == GL_UNSIGNED_BYTE ? *at
                           : t == GL_UNSIGNED_SHORT ? *reinterpret_cast<const uint16_t*>(at)
                                                    : *reinterpret_cast<const uint32_t*>(at);
          last = std::max(last, v);
        }
        CopyClientVertices(d, last);
      }
    }
    c.draws.push_back(d);
  }
  __real_glDrawElements(m, n, t, i);
}
}

namespace {

GLuint Shader(GLenum kind, const char* source) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  return s;
}

// A plain program: positions scaled into the view, one colour.
GLuint PlainProgram() {
  const GLuint p = glCreateProgram();
  glAttachShader(p, Shader(GL_VERTEX_SHADER,
                           "attribute vec4 p; void main() { gl_Position = vec4(p.xy * 0.0001, 0.0, 1.0); }"));
  glAttachShader(p, Shader(GL_FRAGMENT_SHADER, "precision mediump float; void main() { gl_FragColor = vec4(1.0); }"));
  glBindAttribLocation(p, 0, "p");
  glLinkProgram(p);
  return p;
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
  // one frame's draws: the capture of an earlier run of this benchmark (each repetition is one)
  // does not stay in front of them
  capture.draws.clear();
  capture.on = true;
  host.DrawFrame();
  capture.on = false;
  const std::vector<TDraw> draws = capture.draws;
  const GLuint program = PlainProgram();
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program);
    glEnableVertexAttribArray(0);
    for (const TDraw& d : draws) {
      glBindBuffer(GL_ARRAY_BUFFER, d.array);
      glVertexAttribPointer(0, d.size, d.type, d.normalized, d.stride, d.pointer);
      if (d.indexed) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.element);
        glDrawElements(d.mode, d.count, d.indexType, d.indices);
      } else {
        glDrawArrays(d.mode, d.first, d.count);
      }
    }
    glFinish();
  }
  state.counters["draws"] = double(draws.size());
  state.counters["client_draws"] =
      double(std::count_if(draws.begin(), draws.end(), [](const TDraw& d) { return !d.array; }));
  glDeleteProgram(program);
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
  return 0;
}
