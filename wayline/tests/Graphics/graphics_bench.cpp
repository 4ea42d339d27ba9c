// Benchmarks of the renderer: a frame of the primitives sheet (areas, 1,000
// wide lines, textured quads) through the renderer against the same vertex
// arrays with bare GLES calls on the same context; the tessellator against
// the GLU tessellator on polygons of 100, 1,000 and 10,000 points; a text
// pass of 500 labels of 12 characters on a warm glyph cache against the same
// quads from a prepared vertex array, and cold glyph rasterisation into the
// atlas against FreeType's load and render alone; 1,000 icons packed into an
// icon atlas as sub-rectangle uploads against re-uploading the whole atlas
// for each icon. A route frame of 1,000 links (culling and drawing through
// the primitive buffer) against the same outline strips drawn one draw call
// each, and margin points against the link outline strips of the same
// polylines. A tile of 2,000 roads drawn from its vertex buffers (compact
// 4-byte vertices on a 1600-unit tile, float vertices on a 3200-unit one)
// against outlining the same links and drawing each strip every frame.
#include <GL/glu.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Engine/Graphics/Hardware/FontManagerOGL.h"
#include "Engine/Graphics/MapVBOCanvasGL.h"
#include "Engine/Graphics/RouteCanvasGL.h"
#include "Engine/MapRes/LinksVBO.h"
#include "Engine/Graphics/Hardware/OpenGLRenderer.h"
#include "Engine/Graphics/Tessellation.h"
#include "bench_gl_context.h"
#include "Platform/Imaging/TextureAtlas.h"
#include "Platform/TQ7Platform.h"
#include "map_view.h"
#include "support/route_fakes.h"
#include "support/vbo_fakes.h"
#include "test_fonts.h"
#include "testing/egl_headless.h"

namespace {

// Times the renderer's ways of drawing beside a plainer way of doing the same work, mostly in
// pairs that share their input. The GL benchmarks draw through one fixture, built on the first
// call of F() and kept until the program ends, and the route pair also shares the data behind R().
// Input is prepared before the timed loop, and loops that draw or upload end a pass with glFinish,
// so the time covers the finished work and not just the queueing of commands. Camera positions are
// put back after the loop, because the next benchmark meets the same fixture.
const int kW = 256, kH = 256;

// An area is eight numbers, four x, y pairs in triangle strip order. Areas and quads are in screen
// pixels and lines are in map units, so the two kinds need different modes of the renderer.
struct Sheet {
  std::vector<std::vector<int32>> areas;   // screen strips
  std::vector<std::vector<vec2i>> lines;   // polylines in map units
  std::vector<recti> quads;
};

Sheet MakeSheet() {
  Sheet s;
  // A fixed seed gives the same sheet on a later run of the same build, so timings can be
  // compared.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> coord(0, kW - 1);
  for (int i = 0; i < 50; ++i) {
    // The remainder keeps the corner within 0..235, so the far edge of the 16 pixel square is at
    // most 251 and the area stays inside the 256 pixel screen.
    int x = coord(rng) % (kW - 20), y = coord(rng) % (kH - 20);
    // The order is bottom left, bottom right, top left, top right, which a strip of two triangles
    // needs to cover the square. For x = 10, y = 20 it is (10,36), (26,36), (10,20), (26,20).
    s.areas.push_back({x, y + 16, x + 16, y + 16, x, y, x + 16, y});
  }
  for (int i = 0; i < 1000; ++i) {
    std::vector<vec2i> l;
    for (int k = 0; k < 4; ++k) l.push_back(vec2i(coord(rng), coord(rng)));
    s.lines.push_back(l);
  }
  for (int i = 0; i < 100; ++i) {
    // The corner is at most 239 here, so right and bottom end at 255 or less.
    int x = coord(rng) % (kW - 16), y = coord(rng) % (kH - 16);
    s.quads.push_back(recti(x, y, x + 16, y + 16));
  }
  return s;
}

// The base class sets up the GL side first, so the renderer exists when the body uploads the
// texture. The texture is 16 x 16 texels of four bytes, 1,024 bytes with the value 200.
struct Fixture : testing_graphics::BenchGL {
  Fixture() : BenchGL(kW, kH) {
    testing_graphics::MapIsScreen(*renderer, kW, kH);
    std::vector<uint8> texels(16 * 16 * 4, 200);
    CRenderer::TTextureParam tp;
    tp.width = tp.height = 16;
    texture = renderer->LoadTexture(tp, texels.data(), ETO_Engine);
    sheet = MakeSheet();
  }
  uint32 texture = 0;
  Sheet sheet;
};

// A local static is built on the first call, which comes from a running benchmark and not from the
// registration before main. Benchmarks that use both F() and R() call F() first, so at exit the
// route data is destroyed before the fixture.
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
    // The lines above are in map units, while areas and quads are in pixels, so the mode changes
    // between them. It is switched back at the end of the pass, or the lines of the next one would
    // be taken as pixels.
    r.Set2DMode(true);
    r.SetColor(0xFF20C020u, true);
    for (auto& a : f.sheet.areas) r.DrawAreaOGL(a.data(), 4, 10, false, false, nullptr, false);
    r.SetColor(0xFFFFFFFFu, true);
    for (auto& q : f.sheet.quads) r.DrawTexture(q, f.texture);
    r.Set2DMode(false);
    // GL may return before the drawing is done. Without this wait an iteration would time little
    // more than the handing over of commands.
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
    // Map units are scaled by 32 here, the same factor the camera origins in this program use.
    for (auto& p : l) pts.push_back(p * 32);
    // There is room for six strip points per line point, 24 for a line of 4. BuildWideLineStrip
    // returns how many it wrote, and the copy below stops there.
    std::vector<vec2i> strip(pts.size() * 6);
    int n = CRenderer::BuildWideLineStrip(pts.data(), int32(pts.size()), 1.f, 64.f, strip.data());
    std::vector<float> v;
    // A strip point (x, y) becomes (x, 0, y), since the ground lies in x and z. The areas below
    // are screen points and become (x, y, 0) instead.
    for (int i = 0; i < n; ++i) { v.push_back(float(strip[size_t(i)].x)); v.push_back(0); v.push_back(float(strip[size_t(i)].y)); }
    lineVerts.push_back(v);
  }
  for (auto& a : f.sheet.areas) {
    std::vector<float> v;
    for (int i = 0; i < 4; ++i) { v.push_back(float(a[size_t(2 * i)])); v.push_back(float(a[size_t(2 * i + 1)])); v.push_back(0); }
    areaVerts.push_back(v);
  }
  r.BeginFrame();
  // The program has to be selected before its name, its locations and the matrix are read. The
  // loop then uses these values and does not go through the renderer.
  r.SelectProgram();
  const GLuint prog = r.GetCurrentProgram();
  const GLint loc = glGetAttribLocation(prog, "g_Position"), mat = glGetUniformLocation(prog, "g_muTransfMatrix"),
              col = glGetUniformLocation(prog, "g_EnvColor");
  const float* world = r.GetCombinedMatrix();
  // The values are copied because the pointer leads into the renderer, and the switch to 2D below
  // is made to get a different matrix from the same call.
  std::vector<float> worldM(world, world + 16);
  r.Set2DMode(true);
  // Selected again after the mode switch, so that the matrix read next is the one for screen
  // pixels.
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
      // With no vertex buffer bound the last argument is an address in main memory, which the draw
      // call reads. The vector must therefore stay unchanged until glDrawArrays returns. The
      // stride of 12 bytes is three floats.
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
      // The array lives for one turn of the loop, which is enough because glDrawArrays takes the
      // client memory before it returns.
      const float v[12] = {float(q.right), float(q.bottom), 0, float(q.right), float(q.top), 0,
                           float(q.left), float(q.bottom), 0, float(q.left), float(q.top), 0};
      glVertexAttribPointer(GLuint(loc), 3, GL_FLOAT, GL_FALSE, 12, v);
      glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    glFinish();
  }
}
BENCHMARK(BM_SheetBareGles)->Unit(benchmark::kMillisecond);

const char16_t kLabel[] = u"Hauptstr. 12";

void BM_TextPassThroughRenderer(benchmark::State& state) {
  Fixture& f = F();
  COpenGLRenderer& r = *f.renderer;
  CFontManagerHW* fm = r.GetFontManager();
  CFontManagerHW::CFontRenderer* fr = r.GetFontRenderer();
  r.BeginFrame();
  r.Set2DMode(true);
  r.SetColor(0xFF000000u, true);
  // The font is set once outside the loop. Glyphs missing from the cache cost time in the first
  // pass, and the later passes find them there.
  fr->SetFont(14, tq7PFontRenderer::fsRegular);
  for (auto _ : state) {
    // Between the begin and end calls the glyph quads gather in a batch, which BM_TextPassBareGles
    // reads to get its own vertices.
    fm->BeginTextBatch(0);
    // The labels form 10 columns 24 pixels apart and 50 rows 5 pixels apart. Label 237 is in
    // column 7 and row 23, at x = 168, y = 12 + 115 = 127. Overlap is no concern, as just the cost
    // counts.
    for (int i = 0; i < 500; ++i) fr->DrawText(kLabel, 0, float(i % 10 * 24), float(12 + i / 10 * 5), 1, 0, 0, 0, 0);
    fm->EndTextBatch();
    glFinish();
  }
  r.Set2DMode(false);
}
BENCHMARK(BM_TextPassThroughRenderer)->Unit(benchmark::kMillisecond);

void BM_TextPassBareGles(benchmark::State& state) {
  Fixture& f = F();
  COpenGLRenderer& r = *f.renderer;
  CFontManagerHW* fm = r.GetFontManager();
  CFontManagerHW::CFontRenderer* fr = r.GetFontRenderer();
  r.BeginFrame();
  r.Set2DMode(true);
  fr->SetFont(14, tq7PFontRenderer::fsRegular);
  // The quads of the pass, taken once from the text batch.
  fm->BeginTextBatch(0);
  for (int i = 0; i < 500; ++i) fr->DrawText(kLabel, 0, float(i % 10 * 24), float(12 + i / 10 * 5), 1, 0, 0, 0, 0);
  // The batch is a view of the buffer's own arrays, so they are copied before EndTextBatch
  // finishes with them.
  const THWBatch& b = r.GetHWBuffer(0)->GetBatch();
  std::vector<float> pos(b.pPositions, b.pPositions + b.nPositionValues);
  // nPositionValues counts floats, three to a vertex, while a texture coordinate has two. The 12
  // position values of a four-vertex quad thus go with 12 / 3 * 2 = 8 texture values.
  std::vector<float> tex(b.pTexCoords, b.pTexCoords + b.nPositionValues / 3 * 2);
  std::vector<uint16> idx(b.pIndices, b.pIndices + b.nIndices);
  fm->EndTextBatch();
  // These states are set before SelectProgram so that the program picked is the one for alpha
  // textures. The loop sets no uniforms and binds no texture, so it relies on what the renderer
  // has left in place.
  r.Enable(PF_AlphaTexture);
  r.Enable(PF_Blend);
  r.SelectProgram();
  const GLuint prog = r.GetCurrentProgram();
  const GLint lp = glGetAttribLocation(prog, "g_Position"), lt = glGetAttribLocation(prog, "g_Texture");
  for (auto _ : state) {
    glUseProgram(prog);
    glEnableVertexAttribArray(GLuint(lp));
    glEnableVertexAttribArray(GLuint(lt));
    glVertexAttribPointer(GLuint(lp), 3, GL_FLOAT, GL_FALSE, 12, pos.data());
    glVertexAttribPointer(GLuint(lt), 2, GL_FLOAT, GL_FALSE, 8, tex.data());
    glDrawElements(GL_TRIANGLES, GLsizei(idx.size()), GL_UNSIGNED_SHORT, idx.data());
    glFinish();
  }
  r.Disable(PF_AlphaTexture);
  r.Set2DMode(false);
}
BENCHMARK(BM_TextPassBareGles)->Unit(benchmark::kMillisecond);

// Each iteration rasterises 94 glyphs of a size not met before.
void BM_ColdGlyphsIntoTheAtlas(benchmark::State& state) {
  Fixture& f = F();
  CFontManagerHW::CFontRenderer* fr = f.renderer->GetFontRenderer();
  uint32 size = 8;
  for (auto _ : state) {
    fr->SetFont(size, tq7PFontRenderer::fsRegular);
    // The sizes run from 8 to 40 and then start again, 33 in all. The cache is reset in each pass,
    // so a size that comes round again is not served from earlier work.
    size = size >= 40 ? 8 : size + 1;
    fr->ResetCache();
    // Codes 33 to 126 are the printable ASCII characters without the space, 94 of them. The item
    // count after the loop must follow if this range changes.
    for (int32 c = 33; c < 127; ++c) {
      float uv[4];
      bool found;
      CFontManagerHW::CFontRenderer::TextureCacheData* e;
      benchmark::DoNotOptimize(fr->GetGlyphTexture(fr->GetCurrentMetrics(), c, uv, found, e, false));
    }
  }
  // Reported as glyphs per second, so the figure can be set against that of FreeType alone, which
  // counts the same way.
  state.SetItemsProcessed(state.iterations() * 94);
}
BENCHMARK(BM_ColdGlyphsIntoTheAtlas)->Unit(benchmark::kMicrosecond);

void BM_FreeTypeLoadAndRenderAlone(benchmark::State& state) {
  FT_Library lib;
  FT_Face face;
  FT_Init_FreeType(&lib);
  FT_New_Face(lib, testing_graphics::TestFonts::kRegular, 0, &face);
  uint32 size = 8;
  for (auto _ : state) {
    // A width of 0 tells FreeType to use the height for both. The sizes and characters follow the
    // same cycle as in the atlas benchmark.
    FT_Set_Pixel_Sizes(face, 0, size);
    size = size >= 40 ? 8 : size + 1;
    for (FT_ULong c = 33; c < 127; ++c) {
      // Bitmaps embedded in the font are ignored, so the outline is loaded and the render call has
      // real work to do. Each load replaces the glyph in the face's single slot.
      FT_Load_Char(face, c, FT_LOAD_NO_BITMAP);
      benchmark::DoNotOptimize(FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL));
    }
  }
  state.SetItemsProcessed(state.iterations() * 94);
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}
BENCHMARK(BM_FreeTypeLoadAndRenderAlone)->Unit(benchmark::kMicrosecond);

// The angle grows steadily and just the radius is random, so the outline goes once round the
// origin without crossing itself. The seed is n, which gives both tessellators the same polygon
// for a size. At 10,000 points, neighbours at the smallest radius are still about 31 units apart
// (2 pi * 50,000 / 10,000), so rounding to whole numbers does not merge them.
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
  // A simple polygon of n points splits into n - 2 triangles, so 3 * (n - 2) indexes fit: 29,994
  // of the 30,003 entries for n = 10,000. Point numbers up to 9,999 fit in 16 bits too.
  std::vector<uint16> out(size_t(3 * n + 3));
  for (auto _ : state) {
    // Init belongs to the timed work, while the object itself is reused. count and nn are set
    // afresh, so a pass does not depend on what the last one left in them.
    t.Init(uint32(n), uint32(2 * n));
    uint16 count = 0;
    int32 nn = n;
    benchmark::DoNotOptimize(t.Triangulate(&nn, p.data(), out.data(), &count));
  }
}
BENCHMARK(BM_Tessellator)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The callback drops its vertices, so GLU's time is spent on tessellating and not on storing a
// result.
void GLAPIENTRY GluVertex(void*) {}
void BM_GluTessellator(benchmark::State& state) {
  const int n = int(state.range(0));
  const std::vector<vec2i> p = StarPolygon(n);
  std::vector<GLdouble> v;
  // gluTessVertex wants three doubles for a point, hence the added z of 0.
  for (auto& q : p) { v.push_back(q.x); v.push_back(q.y); v.push_back(0); }
  for (auto _ : state) {
    GLUtesselator* t = gluNewTess();
    // The registration function takes a pointer to a function without arguments, and GLU calls it
    // back with the vertex data. No combine callback is set: GLU needs one just where edges meet
    // or cross, and the star outline has no crossings.
    gluTessCallback(t, GLU_TESS_VERTEX, reinterpret_cast<void(GLAPIENTRY*)()>(&GluVertex));
    gluTessBeginPolygon(t, nullptr);
    gluTessBeginContour(t);
    // The second pointer is what the vertex callback receives. GLU may read the coordinates as
    // late as gluTessEndPolygon, so v must not be resized while a polygon is open.
    for (int i = 0; i < n; ++i) gluTessVertex(t, &v[size_t(3 * i)], &v[size_t(3 * i)]);
    gluTessEndContour(t);
    gluTessEndPolygon(t);
    gluDeleteTess(t);
  }
}
BENCHMARK(BM_GluTessellator)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A serpentine route of 1,000 links of 3 points over the whole screen.
struct RouteBench {
  // route and map are declared before data, which gets pointers to them, so they are destroyed
  // after it.
  route_fakes::FakeRoute route;
  route_fakes::FakeMap map;
  route_fakes::FakeView view;
  std::unique_ptr<CRouteDrawingData> data;
  CLineTables tables;
  int service = 0;
  RouteBench() {
    using route_fakes::kOx;
    using route_fakes::kOy;
    std::vector<vec2i> p;
    // 1,001 points bound 1,000 links. Odd rows run backwards, so a row starts below the end of the
    // one before: points 24 and 25 both have x offset 8 + 24 * 9 = 224, with y offsets 8 and 14.
    // The last point is in row 40, at y offset 248, still on the screen.
    for (int32 t = 0; t <= 1000; ++t) {
      const int32 row = t / 25, col = t % 25;
      p.push_back(vec2i(kOx + 8 + (row % 2 ? 24 - col : col) * 9, kOy + 8 + row * 6));
    }
    // The links are stored from the last to the first, so links[0] is link 999. m_nLinkOffset
    // keeps the number t, which is also the key of the road in the map.
    for (int32 t = 999; t >= 0; --t) {
      TLinkPathData r;
      r.m_rcLinkBounds = recti(route_fakes::Local(p[size_t(t)]).x, route_fakes::Local(p[size_t(t)]).y,
                               route_fakes::Local(p[size_t(t) + 1]).x, route_fakes::Local(p[size_t(t) + 1]).y, true);
      r.m_ptLinkFirstPoint = route_fakes::Local(p[size_t(t)]);
      r.m_nLinkOffset = t;
      r.m_nLinkLength = 9;
      r.m_nLinkDist = 9;
      // Fifty links in a row share a tile number, so the low bits run from 0 for links 0 to 49 up
      // to 19 for links 950 to 999.
      r.m_nTileID = int32((1u << 17) | uint32(t / 50));
      route.links.push_back(r);
      route_fakes::FakeMap::Road road;
      const vec2i a = p[size_t(t)], b = p[size_t(t) + 1];
      // The middle point is moved by one unit in y, which gives the links along a row a slight
      // bend instead of three points on one line.
      road.points = {a, vec2i((a.x + b.x) / 2, (a.y + b.y) / 2 + 1), b};
      map.roads[t] = road;
    }
    // This comes after the links and roads are filled in, because Create works on the route and
    // map given here.
    data.reset(new CRouteDrawingData(&route, &map));
    data->Create();
    data->SetCurrentState(&service);
    tables.SetLongitudeScale(1.f);
  }
};

RouteBench& R() {
  static RouteBench r;
  return r;
}

void BM_RouteFrameBatched(benchmark::State& state) {
  Fixture& f = F();
  RouteBench& rb = R();
  // The route starts near (kOx, kOy) in map units, so the camera origin is moved there, times 32.
  // It goes back to zero after the loop for the benchmarks that draw the sheet.
  f.camera.m_origin = vec2(float(route_fakes::kOx) * 32.f, float(route_fakes::kOy) * 32.f);
  CRouteCanvasGL canvas(f.renderer.get(), &rb.tables);
  TRouteColours c;
  c.fill = 0xFF2070E0u;
  c.outline = 0xFF103080u;
  c.passed = c.fill;
  for (auto _ : state) {
    f.renderer->BeginFrame();
    // Culling is inside the loop, so it is part of the measured frame. The one-draw-each benchmark
    // below culls once beforehand and times the drawing alone.
    rb.data->Culling(&rb.view);
    rb.data->Render(&canvas, c, 2, 1);
    glFinish();
  }
  f.camera.m_origin = vec2();
}
BENCHMARK(BM_RouteFrameBatched)->Unit(benchmark::kMillisecond);

void BM_RouteStripsOneDrawEach(benchmark::State& state) {
  Fixture& f = F();
  RouteBench& rb = R();
  // This fills routeLinks of the current state, from which the strips are built, so it has to come
  // first.
  rb.data->Culling(&rb.view);
  f.camera.m_origin = vec2(float(route_fakes::kOx) * 32.f, float(route_fakes::kOy) * 32.f);
  // The same two passes, each link's strip drawn by itself.
  std::vector<std::vector<vec2i>> strips[2];
  for (int pass = 0; pass < 2; ++pass) {
    rb.tables.SetWidths(0, pass == 0 ? 3.f : 2.f);
    for (auto& e : rb.data->GetCurrentState()->routeLinks) {
      const CLink* g = e.second->m_pGeometry;
      std::vector<vec2i> s(size_t(LineOutline::Capacity(g->GetNumPoints())));
      int32 count = 0;
      LineOutline::Outline2D(rb.tables, g->GetPoints(), g->GetNumPoints(), count, s.data(), nullptr, false);
      // The strip drawn is one point shorter than count. The line needs a count of at least 1,
      // since 0 - 1 would become a huge size_t.
      s.resize(size_t(count - 1));
      strips[pass].push_back(s);
    }
  }
  for (auto _ : state) {
    f.renderer->BeginFrame();
    // The wider outline strips go first and the narrower fill is drawn over them, which leaves a
    // rim of the outline colour on both sides.
    for (int pass = 0; pass < 2; ++pass) {
      f.renderer->SetColor(pass == 0 ? 0xFF103080u : 0xFF2070E0u, true);
      for (auto& s : strips[pass]) {
        TPolygonDesc d;
        d.nVertices = int32(s.size());
        d.pPositions = s.data();
        d.nFlags = 0x158 | 0x200 | 0x2;
        f.renderer->DrawPolygon3D(d, false);
      }
    }
    glFinish();
  }
  f.camera.m_origin = vec2();
}
BENCHMARK(BM_RouteStripsOneDrawEach)->Unit(benchmark::kMillisecond);

void BM_MarginPoints(benchmark::State& state) {
  Fixture& f = F();
  CLineTables tables;
  std::vector<vec2i> out(64);
  for (auto _ : state) {
    int32 total = 0;
    for (auto& l : f.sheet.lines) {
      int32 count = 0;
      // The buffer size of 64 is passed as the limit, and the buffer is overwritten for the next
      // line. Just the sum of the counts is kept, to give the compiler a result it cannot drop.
      LineOutline::MarginPoints(tables, l.data(), int32(l.size()), count, 64, out.data(), 0, nullptr, false, true);
      total += count;
    }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_MarginPoints)->Unit(benchmark::kMicrosecond);

void BM_LinkOutlineStrips(benchmark::State& state) {
  Fixture& f = F();
  CLineTables tables;
  tables.SetWidths(0, 2);
  // Outline2D is not told the size of this buffer, so 64 points must be enough for the sheet's
  // lines of 4. Longer lines would need a size from LineOutline::Capacity.
  std::vector<vec2i> out(64);
  for (auto _ : state) {
    int32 total = 0;
    for (auto& l : f.sheet.lines) {
      int32 count = 0;
      LineOutline::Outline2D(tables, l.data(), int32(l.size()), count, out.data(), nullptr, false);
      total += count;
    }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_LinkOutlineStrips)->Unit(benchmark::kMicrosecond);

}  // namespace

// 1,000 icon blocks of 26 x 26 texels (RGBA 4444) placed in a fresh
// 1024 x 512 atlas per iteration; upload writes each placed block.
template <class Upload>
void PackThousandIcons(benchmark::State& state, Upload upload) {
  ITextureAtlasHost* host = F().renderer->GetAtlasHost();
  for (auto _ : state) {
    // The atlas is made and destroyed inside the loop, so packing starts empty and both steps are
    // part of the time.
    CTextureAtlas atlas(host, 1024, 512, 0x4100);
    for (int i = 0; i < 1000; ++i) {
      recti r;
      // An area of 1024 x 512 has room for at most 39 x 19 = 741 blocks of this size at once. The
      // result is therefore tested, and a refused block uploads nothing.
      if (atlas.Allocate(26, 26, r)) upload(*host, atlas.GetTexture(), r);
    }
    glFinish();
  }
}

void BM_IconAtlasSubRectangles(benchmark::State& state) {
  // A block is 676 texels of two bytes, so an upload is 1,352 bytes, against 1,048,576 bytes for
  // the whole atlas in the other benchmark.
  std::vector<uint16> block(26 * 26, 0xF0F0);
  PackThousandIcons(state, [&](ITextureAtlasHost& host, uint32 tex, const recti& r) {
    host.UpdateTexture(tex, r, 0x4100, block.data());
  });
}
BENCHMARK(BM_IconAtlasSubRectangles)->Unit(benchmark::kMillisecond);

void BM_IconAtlasWholeReupload(benchmark::State& state) {
  std::vector<uint16> whole(1024 * 512, 0);
  PackThousandIcons(state, [&](ITextureAtlasHost& host, uint32 tex, const recti& r) {
    // The block is written into the copy in main memory first, whose rows are 1,024 texels long:
    // texel (30, 2) is entry 2 * 1024 + 30 = 2078. right and bottom are exclusive.
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) whole[size_t(y) * 1024 + size_t(x)] = 0xF0F0;
    host.UpdateTexture(tex, recti(0, 0, 1024, 512), 0x4100, whole.data());
  });
}
BENCHMARK(BM_IconAtlasWholeReupload)->Unit(benchmark::kMillisecond);

// 2,000 links of 4 points in classes 0..10 over the 256 x 256 screen, on a
// tile of the given width at the map corner.
struct RoadTileBench {
  // canvas, scene and node are declared in the order they depend on each other. They are destroyed
  // in reverse, so the node goes while the scene and canvas still exist.
  static constexpr int32 kX = 1060000, kY = 4920000;
  std::unique_ptr<CMapVBOCanvasGL> canvas;
  std::unique_ptr<vbo_test::FakeVBOScene> scene;
  std::unique_ptr<vbo_test::TestNode> node;
  std::vector<std::vector<vec2i>> links[11];
  explicit RoadTileBench(int32 width) {
    Fixture& f = F();
    canvas.reset(new CMapVBOCanvasGL(f.renderer.get()));
    scene.reset(new vbo_test::FakeVBOScene(canvas.get()));
    scene->tables.SetLongitudeScale(1.f);
    node.reset(new vbo_test::TestNode(recti(kX, kY, kX + width, kY + width), 1, kTS_LoadRoads));
    // The seed is the same for both tile widths, and the roads start within the first 256 units
    // whatever the width. The two sizes therefore draw the same roads.
    std::mt19937 rng(7);
    for (int i = 0; i < 2000; ++i) {
      std::vector<vec2i> p;
      int32 x = kX + int32(rng() % 256), y = kY + int32(rng() % 256);
      for (int k = 0; k < 4; ++k) {
        p.push_back(vec2i(x, y));
        // The remainder is turned into a signed number before 10 is taken off, or a value below 10
        // would wrap round. A step is -10 to 10, so a road may end up to 30 units outside the
        // square its start lies in.
        x += int32(rng() % 21) - 10;
        y += int32(rng() % 21) - 10;
      }
      // 2,000 = 11 * 181 + 9, so classes 0 to 8 get 182 links and classes 9 and 10 get 181.
      links[i % 11].push_back(p);
    }
    CRoaTileData* roads = node->MakeRoads();
    for (uint32 c = 0; c < 11; ++c) {
      CLink* l = roads->NewClassLinks(c, uint32(links[c].size()));
      for (size_t i = 0; i < links[c].size(); ++i) {
        l[i].m_pPoints = node->Points(links[c][i]);
        l[i].m_uiNumPoints = 4;
        l[i].m_flags = kLF_Visible;
      }
    }
    for (int32 c = 0; c < 11; ++c) {
      // Width 3 belongs to the casing and 2 to the fill, as in the SetWidths call of the outlining
      // benchmark. They are set before the buffers are built.
      scene->widths[std::make_tuple(0, c, 1)] = 3.f;
      scene->widths[std::make_tuple(0, c, 0)] = 2.f;
    }
    CLinksVBO* v = new CLinksVBO(scene.get(), node.get());
    node->SetVBO(kVBO_Roads, v);
    v->Create();
    v->Upload();
    node->SetVBOBuildFlag(kVBO_Roads, 0);
  }
};

void BM_RoadTileFromVertexBuffers(benchmark::State& state) {
  Fixture& f = F();
  // The tile and its buffers are built before the loop and are not timed. The library may call
  // this function several times while it settles the number of iterations, and the tile is then
  // built again.
  RoadTileBench b(int32(state.range(0)));
  f.camera.m_gridOffset = vec2i(RoadTileBench::kX * 32, RoadTileBench::kY * 32);
  CQTreeNode* list[] = {b.node.get()};
  for (auto _ : state) {
    f.renderer->BeginFrame();
    CLinksVBO::RenderLinks(b.scene.get(), list, 1);
    glFinish();
  }
  // The result line names the vertex format the tile really got, so a change in the choice between
  // the two shows up there.
  state.SetLabel(static_cast<CLinksVBO*>(b.node->GetVBO(kVBO_Roads))->IsCompact() ? "compact" : "float");
  f.camera.m_gridOffset = vec2i();
}
BENCHMARK(BM_RoadTileFromVertexBuffers)->Arg(1600)->Arg(3200)->Unit(benchmark::kMillisecond);

void BM_RoadTileOutlinedEachFrame(benchmark::State& state) {
  Fixture& f = F();
  RoadTileBench b(1600);
  // Both numbers are below 2^24, so a float holds them exactly, and multiplying by 32 changes just
  // the exponent.
  f.camera.m_origin = vec2(float(RoadTileBench::kX) * 32.f, float(RoadTileBench::kY) * 32.f);
  std::vector<vec2i> casing(size_t(LineOutline::Capacity(4))), fill(casing.size());
  for (auto _ : state) {
    f.renderer->BeginFrame();
    // The casings of all classes are drawn before the first fill, so at a crossing no casing is
    // drawn after a fill. Within a pass class 10 comes first and class 0 last.
    for (int pass = 1; pass <= 2; ++pass)
      for (int32 c = 10; c >= 0; --c) {
        f.renderer->SetColor(b.scene->GetRoadColour(pass - 1, c), true);
        b.scene->tables.SetWidths(2.f, 3.f);
        for (auto& p : b.links[c]) {
          int32 count = 0;
          // The call works out casing and fill together although a pass draws one of them. A frame
          // thus makes 4,000 outline calls and 4,000 draws for the 2,000 links.
          LineOutline::Outline2D(b.scene->tables, p.data(), 4, count, casing.data(), fill.data(), false);
          TPolygonDesc d;
          d.nVertices = count - 1;
          d.pPositions = pass == 1 ? casing.data() : fill.data();
          d.nFlags = 0x158 | 0x200 | 0x2;
          f.renderer->DrawPolygon3D(d, false);
        }
      }
    glFinish();
  }
  f.camera.m_origin = vec2();
}
BENCHMARK(BM_RoadTileOutlinedEachFrame)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
