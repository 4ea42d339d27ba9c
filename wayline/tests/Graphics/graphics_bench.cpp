// Benchmarks of the renderer: a frame of the primitives sheet (areas, 1,000
// wide lines, textured quads) through the renderer against the same vertex
// arrays with bare GLES calls on the same context; the tessellator against
// the GLU tessellator on polygons of 100, 1,000 and 10,000 points.
#include <GL/glu.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "Engine/Graphics/Hardware/OpenGLRenderer.h"
#include "Engine/Graphics/Tessellation.h"
#include "Platform/TQ7Platform.h"
#include "map_view.h"
#include "testing/egl_headless.h"

namespace {

class BenchContext : public tq7Api::IOpenGLContext {
 public:
  explicit BenchContext(testing_support::HeadlessGL* gl) : m_gl(gl) {}
  int32 GetColorFormat() override { return 2; }
  bool Create(int32) override { return m_gl->makeCurrent(); }
  bool IsCreated() override { return true; }
  bool MakeCurrent() override { return m_gl->makeCurrent(); }
  void SwapBuffers() override { glFinish(); }
  int32 GetReadBackState(int32) override { return 0; }
  void SetReadBackState(int32) override {}

 private:
  testing_support::HeadlessGL* m_gl;
};

const int kW = 256, kH = 256;

struct Sheet {
  std::vector<std::vector<int32>> areas;   // screen strips
  std::vector<std::vector<vec2i>> lines;   // polylines in map units
  std::vector<recti> quads;
};

Sheet MakeSheet() {
  Sheet s;
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> coord(0, kW - 1);
  for (int i = 0; i < 50; ++i) {
    int x = coord(rng) % (kW - 20), y = coord(rng) % (kH - 20);
    s.areas.push_back({x, y + 16, x + 16, y + 16, x, y, x + 16, y});
  }
  for (int i = 0; i < 1000; ++i) {
    std::vector<vec2i> l;
    for (int k = 0; k < 4; ++k) l.push_back(vec2i(coord(rng), coord(rng)));
    s.lines.push_back(l);
  }
  for (int i = 0; i < 100; ++i) {
    int x = coord(rng) % (kW - 16), y = coord(rng) % (kH - 16);
    s.quads.push_back(recti(x, y, x + 16, y + 16));
  }
  return s;
}

struct Fixture {
  Fixture() {
    tq7Platform::Init(0);
    gl.reset(new testing_support::HeadlessGL(kW, kH));
    ctx.reset(new BenchContext(gl.get()));
    scene.SetGLContext(ctx.get());
    scene.SetCamera(&camera);
    renderer.reset(new COpenGLRenderer(&scene));
    renderer->SetScreen(0, 0, kW, kH, kW, kH);
    renderer->InitRenderingAPI();
    testing_graphics::MapIsScreen(*renderer, kW, kH);
    std::vector<uint8> texels(16 * 16 * 4, 200);
    CRenderer::TTextureParam tp;
    tp.width = tp.height = 16;
    texture = renderer->LoadTexture(tp, texels.data(), ETO_Engine);
    sheet = MakeSheet();
  }
  std::unique_ptr<testing_support::HeadlessGL> gl;
  std::unique_ptr<BenchContext> ctx;
  CSceneMgr scene{nullptr, 0};
  C3DCamera camera;
  std::unique_ptr<COpenGLRenderer> renderer;
  uint32 texture = 0;
  Sheet sheet;
};

Fixture& F() {
  static Fixture f;
  return f;
}

void BM_SheetThroughRenderer(benchmark::State& state) {
  Fixture& f = F();
  COpenGLRenderer& r = *f.renderer;
  for (auto _ : state) {
    r.BeginFrame();
    r.SetPenWidth(2);
    r.SetColor(0xFF3060A0u, true);
    for (auto& l : f.sheet.lines) r.DrawWideLine(l.data(), int32(l.size()), 0, false, false);
    r.Set2DMode(true);
    r.SetColor(0xFF20C020u, true);
    for (auto& a : f.sheet.areas) r.DrawAreaOGL(a.data(), 4, 10, false, false, nullptr, false);
    r.SetColor(0xFFFFFFFFu, true);
    for (auto& q : f.sheet.quads) r.DrawTexture(q, f.texture);
    r.Set2DMode(false);
    glFinish();
  }
}
BENCHMARK(BM_SheetThroughRenderer)->Unit(benchmark::kMillisecond);

void BM_SheetBareGles(benchmark::State& state) {
  Fixture& f = F();
  COpenGLRenderer& r = *f.renderer;
  // The same vertices, prepared once: what the renderer hands GL.
  std::vector<std::vector<float>> lineVerts, areaVerts;
  for (auto& l : f.sheet.lines) {
    std::vector<vec2i> pts;
    for (auto& p : l) pts.push_back(p * 32);
    std::vector<vec2i> strip(pts.size() * 6);
    int n = CRenderer::BuildWideLineStrip(pts.data(), int32(pts.size()), 1.f, 64.f, strip.data());
    std::vector<float> v;
    for (int i = 0; i < n; ++i) { v.push_back(float(strip[size_t(i)].x)); v.push_back(0); v.push_back(float(strip[size_t(i)].y)); }
    lineVerts.push_back(v);
  }
  for (auto& a : f.sheet.areas) {
    std::vector<float> v;
    for (int i = 0; i < 4; ++i) { v.push_back(float(a[size_t(2 * i)])); v.push_back(float(a[size_t(2 * i + 1)])); v.push_back(0); }
    areaVerts.push_back(v);
  }
  r.BeginFrame();
  r.SelectProgram();
  const GLuint prog = r.GetCurrentProgram();
  const GLint loc = glGetAttribLocation(prog, "g_Position"), mat = glGetUniformLocation(prog, "g_muTransfMatrix"),
              col = glGetUniformLocation(prog, "g_EnvColor");
  const float* world = r.GetCombinedMatrix();
  std::vector<float> worldM(world, world + 16);
  r.Set2DMode(true);
  r.SelectProgram();
  std::vector<float> screenM(r.GetCombinedMatrix(), r.GetCombinedMatrix() + 16);
  r.Set2DMode(false);
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glUseProgram(prog);
    glEnableVertexAttribArray(GLuint(loc));
    glUniformMatrix4fv(mat, 1, GL_FALSE, worldM.data());
    glUniform4f(col, 0.6f, 0.4f, 0.2f, 1.f);
    for (auto& v : lineVerts) {
      glVertexAttribPointer(GLuint(loc), 3, GL_FLOAT, GL_FALSE, 12, v.data());
      glDrawArrays(GL_TRIANGLE_STRIP, 0, GLsizei(v.size() / 3));
    }
    glUniformMatrix4fv(mat, 1, GL_FALSE, screenM.data());
    glUniform4f(col, 0.1f, 0.8f, 0.1f, 1.f);
    for (auto& v : areaVerts) {
      glVertexAttribPointer(GLuint(loc), 3, GL_FLOAT, GL_FALSE, 12, v.data());
      glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    for (auto& q : f.sheet.quads) {
      const float v[12] = {float(q.right), float(q.bottom), 0, float(q.right), float(q.top), 0,
                           float(q.left), float(q.bottom), 0, float(q.left), float(q.top), 0};
      glVertexAttribPointer(GLuint(loc), 3, GL_FLOAT, GL_FALSE, 12, v);
      glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    glFinish();
  }
}
BENCHMARK(BM_SheetBareGles)->Unit(benchmark::kMillisecond);

std::vector<vec2i> StarPolygon(int n) {
  std::mt19937 rng{uint32(n)};
  std::uniform_real_distribution<double> radius(5e4, 1e5);
  std::vector<vec2i> p;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n, r = radius(rng);
    p.push_back(vec2i(int32(r * std::cos(a)), int32(r * std::sin(a))));
  }
  return p;
}

void BM_Tessellator(benchmark::State& state) {
  tq7Platform::Init(0);
  const int n = int(state.range(0));
  const std::vector<vec2i> p = StarPolygon(n);
  CTessellator t;
  t.SetDisabled(0);
  std::vector<uint16> out(size_t(3 * n + 3));
  for (auto _ : state) {
    t.Init(uint32(n), uint32(2 * n));
    uint16 count = 0;
    int32 nn = n;
    benchmark::DoNotOptimize(t.Triangulate(&nn, p.data(), out.data(), &count));
  }
}
BENCHMARK(BM_Tessellator)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void GLAPIENTRY GluVertex(void*) {}
void BM_GluTessellator(benchmark::State& state) {
  const int n = int(state.range(0));
  const std::vector<vec2i> p = StarPolygon(n);
  std::vector<GLdouble> v;
  for (auto& q : p) { v.push_back(q.x); v.push_back(q.y); v.push_back(0); }
  for (auto _ : state) {
    GLUtesselator* t = gluNewTess();
    gluTessCallback(t, GLU_TESS_VERTEX, reinterpret_cast<void(GLAPIENTRY*)()>(&GluVertex));
    gluTessBeginPolygon(t, nullptr);
    gluTessBeginContour(t);
    for (int i = 0; i < n; ++i) gluTessVertex(t, &v[size_t(3 * i)], &v[size_t(3 * i)]);
    gluTessEndContour(t);
    gluTessEndPolygon(t);
    gluDeleteTess(t);
  }
}
BENCHMARK(BM_GluTessellator)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
