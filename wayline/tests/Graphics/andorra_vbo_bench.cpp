// Benchmarks of the detailed tiles of the Andorra map on llvmpipe (the map
// written from the extract, the whole map in a 256 x 256 frame): building
// and uploading the roads' and areas' vertex buffers of every detailed tile
// (builders dropped, then the hand-over, upload and drawing frames), a frame
// drawn from the uploaded buffers, against drawing the same road polylines
// (outlined each frame, one draw per casing and per fill) and area polygons
// (tessellated each frame with the GLU tessellator, one draw each) directly.
#include <GL/glu.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Camera/MapController.h"
#include "Engine/Graphics/MapVBOCanvasGL.h"
#include "Engine/Managers/LayerGroups.h"
#include "Engine/Managers/LayerMgr.h"
#include "Engine/Managers/MapScene.h"
#include "Engine/Managers/RenderStyleMgr.h"
#include "Engine/Managers/SceneVBOScene.h"
#include "Engine/MapRes/AraTileData.h"
#include "Engine/MapRes/LineOutline.h"
#include "Engine/MapRes/RoaTileData.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/QTMap/QTreeNode.h"
#include "OsmMap.h"
#include "bench_gl_context.h"
#include "map_view.h"
#include "support/vbo_fakes.h"

namespace {

// The frame is square, as is the view built below, so one units-per-pixel value serves both axes.
const int kW = 256, kH = 256;

// Fixture shared by the three benchmarks: the constructor writes the map to a temporary directory,
// loads it back through the engine and collects its detailed tiles. The base class supplies the GL
// context, camera and renderer.
struct Andorra : testing_graphics::BenchGL {
  Andorra() : BenchGL(kW, kH) {
    char d[] = "/tmp/wl_andorra_benchXXXXXX";
    // mkdtemp overwrites the X's in place, so the template must be a writable array, not a string
    // literal.
    if (!mkdtemp(d)) std::abort();
    root = d;
    host.resourceBase = std::u16string(root.begin(), root.end()) + u"/res/";
    host.resourceBaseWrite = host.resourceBase;
    TLayerHost::Current() = &host;
    if (!InitLayersDefaultData()) std::abort();
    layers.reset(new CLayerMgr(&host));
    layers->Init(true);
    host.zoomLevel = 100;
    styles.reset(new CRenderStyleMgr(&host));
    styles->Update();
    layers->UpdateVisibility(host.GetLevelValue(100), true);
    // Each road class and area type gets its own colour. For c = 3 the second set holds 0xFF000043
    // and the first 0xFF004300; area type 2 gets 0xFF420000.
    for (uint32 c = 0; c < 11; ++c) {
      colours[CSceneVBOScene::kRoadSecondSet + c] = 0xFF000040u + c;
      colours[CSceneVBOScene::kRoadFirstSet + c] = 0xFF004000u + (c << 8);
    }
    colours[CSceneVBOScene::kTunnelColour] = 0xFF808080u;
    for (uint32 p = 0; p < 16; ++p) colours[CSceneVBOScene::kAreaColours + p] = 0xFF400000u + (p << 16);

    const osmmap::OsmMap map(osmroads::Read(std::string(WAYLINE_OSM_DATA) + "/andorra.osm.pbf"));
    map.WriteTo(root);
    mapScene.reset(new CMapScene(std::u16string(root.begin(), root.end()).c_str()));
    qtMap = mapScene->GetMultiMapMgr().CreateMap(map.options.mapId);
    if (!qtMap) std::abort();
    // the whole map, square
    int32 l = INT32_MAX, b = INT32_MAX, r = INT32_MIN, t = INT32_MIN;
    for (const osmmap::Record& rec : map.records)
      for (const auto& p : rec.points) {
        l = std::min(l, p.first), r = std::max(r, p.first);
        b = std::min(b, p.second), t = std::max(t, p.second);
      }
    // The larger extent plus 2 leaves one unit of margin on each side of that axis: l = 100 and r
    // = 300 give side 202 and a view from 99 to 301. The shorter axis has its spare room at the
    // far end.
    side = std::max(r - l, t - b) + 2;
    view = recti(l - 1, b - 1, l - 1 + side, b - 1 + side);
    controller.SetView(view, 6);
    controller.unitsPerPixel = double(side) / kW;
    bool allLoaded = false;
    // Culling lists the visible tiles, and those without a header are requested so that the next
    // pass can use them. The limit of 20 ends the loop even if allLoaded stays false.
    for (int pass = 0; pass < 20 && !allLoaded; ++pass) {
      qtMap->Culling(allLoaded, controller);
      for (CQTreeNode* n : qtMap->GetVisibleTiles())
        if (!n->IsHeaderRead()) qtMap->GetNode(n->GetTileId(), true, false);
    }
    for (CQTreeNode* n : qtMap->GetVisibleTiles())
      if (n->GetLevelKind() == 2) detailed.push_back(n);

    canvas.reset(new CMapVBOCanvasGL(renderer.get()));
    vbo.SetParts({.renderer = canvas.get(), .layers = layers.get(), .styles = styles.get(), .colours = colours,
                  .controller = &controller, .levels = int32(qtMap->GetMapBaseVal()->QTREE_LEVELS)});
  }
  // The order matters: builders hold GL buffers and go while the renderer and context still exist,
  // the canvas goes before the renderer it was made on, and the directory goes once the map is
  // released. The base class's context outlives this body.
  ~Andorra() {
    vbo_test::DropBuilders(qtMap->GetVisibleTiles());
    mapScene->GetMultiMapMgr().Release();
    mapScene.reset();
    canvas.reset();
    renderer.reset();
    std::filesystem::remove_all(root);
  }
  // Sets the camera for one of two ways of placing the map: an integer grid offset for the vertex
  // buffers, a float origin for direct drawing. Both count 32 steps to a map unit, so a view.left
  // of 1000 becomes 32000. The camera has to be set before ApplyMatrices.
  void BeginFrame(bool vertexBuffers) {
    renderer->BeginFrame();
    if (vertexBuffers) {
      camera.m_gridOffset = vec2i(view.left * 32, view.top * 32);
      camera.m_origin = vec2();
    } else {
      camera.m_gridOffset = vec2i();
      camera.m_origin = vec2(float(view.left) * 32.f, float(view.top) * 32.f);
    }
    testing_graphics::MapIsScreen(*renderer, side, side);
    renderer->ApplyMatrices();
  }
  // Every builder of a tile with data of its kind has built; some have.
  bool AllBuilt() const {
    int built = 0;
    for (CQTreeNode* n : detailed)
      for (int32 kind : {kVBO_Roads, kVBO_Areas}) {
        // A tile without a builder or without data of this kind has nothing to wait for and must
        // not hold back the result.
        if (!n->GetVBO(kind) || !VBONodeHasData(*n, kind)) continue;
        if (n->GetVBOBuildFlag(kind)) return false;
        ++built;
      }
    // With no builder counted the answer is false, so freshly dropped builders don't pass as
    // built.
    return built > 0;
  }

  std::string root;
  TLayerHost host;
  std::unique_ptr<CLayerMgr> layers;
  std::unique_ptr<CRenderStyleMgr> styles;
  uint32 colours[CSceneVBOScene::kColourCount] = {};
  std::unique_ptr<CMapScene> mapScene;
  // Not owned here; the destructor releases it through mapScene's map manager.
  CQTMapMgr* qtMap = nullptr;
  int32 side = 0;
  recti view;
  CMapController controller;
  std::vector<CQTreeNode*> detailed;
  std::unique_ptr<CMapVBOCanvasGL> canvas;
  CSceneVBOScene vbo;
};

Andorra* g_andorra = nullptr;
// Made on first use, before a benchmark's timed loop, so loading the map is not measured. Later
// benchmarks get the same object, with whatever buffers the earlier ones left.
Andorra& A() {
  if (!g_andorra) g_andorra = new Andorra();
  return *g_andorra;
}

void Counters(benchmark::State& state, const Andorra& a) {
  state.counters["tiles"] = double(a.detailed.size());
}

// Every detailed tile's builders made again: frames until all are built,
// uploaded and drawn.
void BM_AndorraBuildAndUploadAllTiles(benchmark::State& state) {
  Andorra& a = A();
  int frames = 0;
  for (auto _ : state) {
    vbo_test::DropBuilders(a.qtMap->GetVisibleTiles());
    // Runs 3 to 10 frames. AllBuilt looks only at the build flags, not at upload or drawing, hence
    // the minimum of 3.
    for (int k = 0; k < 10 && (k < 3 || !a.AllBuilt()); ++k, ++frames) {
      a.BeginFrame(true);
      a.qtMap->Render(&a.vbo, 1000.f, false);
      // Waits until GL has finished, so that the measured time includes the rendering and not just
      // the issuing of commands.
      glFinish();
    }
  }
  if (!a.AllBuilt()) state.SkipWithError("the tiles' buffers were not built");
  Counters(state, a);
  // Divided by the iterations: 40 frames in 10 iterations are reported as 4.
  state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AndorraBuildAndUploadAllTiles)->Unit(benchmark::kMillisecond);

// A frame of every detailed tile from its uploaded buffers.
void BM_AndorraFrameFromVertexBuffers(benchmark::State& state) {
  Andorra& a = A();
  // Builds the buffers outside the timed loop, so this benchmark also works when a filter runs it
  // alone.
  for (int k = 0; k < 10 && (k < 3 || !a.AllBuilt()); ++k) {
    a.BeginFrame(true);
    a.qtMap->Render(&a.vbo, 1000.f, false);
  }
  // An error set before the loop makes the range-for below run no iterations.
  if (!a.AllBuilt()) state.SkipWithError("the tiles' buffers were not built");
  for (auto _ : state) {
    a.BeginFrame(true);
    a.qtMap->Render(&a.vbo, 1000.f, false);
    glFinish();
  }
  Counters(state, a);
}
BENCHMARK(BM_AndorraFrameFromVertexBuffers)->Unit(benchmark::kMillisecond);

// Receives one polygon's tessellation; every three entries of out form a triangle.
struct GluTriangles {
  std::vector<vec2i> out;
  std::deque<GLdouble> extra;  // points the tessellator makes at crossings
};
void GLAPIENTRY OnBegin(GLenum) {}
// Does nothing, but must be registered: with an edge flag callback GLU emits only separate
// triangles, no fans or strips. That is why OnBegin can ignore the primitive type.
void GLAPIENTRY OnEdge(GLboolean) {}
// v is the data pointer given to gluTessVertex or set by OnCombine, user the pointer given to
// gluTessBeginPolygon. A corner at x = 10 is stored as 320.
void GLAPIENTRY OnVertex(void* v, void* user) {
  const GLdouble* p = static_cast<const GLdouble*>(v);
  static_cast<GluTriangles*>(user)->out.push_back(vec2i(int32(p[0]) * 32, int32(p[1]) * 32));
}
void GLAPIENTRY OnCombine(GLdouble c[3], void*[4], GLfloat[4], void** out, void* user) {
  auto* t = static_cast<GluTriangles*>(user);
  for (int i = 0; i < 3; ++i) t->extra.push_back(c[i]);
  *out = &t->extra[t->extra.size() - 3];
}

// The same roads and areas drawn directly: every polyline outlined and every
// polygon tessellated again each frame, one draw call each.
void BM_AndorraFrameDrawnDirectly(benchmark::State& state) {
  Andorra& a = A();
  CLineTables tables = a.vbo.GetLineTables();
  std::vector<vec2i> casing, fill;
  std::vector<GLdouble> coords;
  GluTriangles tri;
  GLUtesselator* tess = gluNewTess();
  gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<void(GLAPIENTRY*)()>(&OnBegin));
  gluTessCallback(tess, GLU_TESS_EDGE_FLAG, reinterpret_cast<void(GLAPIENTRY*)()>(&OnEdge));
  gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(&OnVertex));
  // Without a combine callback GLU reports an error for outlines that cross themselves instead of
  // tessellating them.
  gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(&OnCombine));
  int64_t draws = 0;
  for (auto _ : state) {
    a.BeginFrame(false);
    for (CQTreeNode* n : a.detailed) {
      const CAraTileData* areas = n->GetAreas();
      for (uint32 type = 0; areas && type < 10; ++type)
        for (uint32 i = 0; i < areas->GetCount(type); ++i) {
          const CSMPAraData* ar = areas->GetArea(type, i);
          if (ar->m_numPoints < 3) continue;
          // Sized before the first corner is passed, because GLU keeps pointers into coords until
          // the polygon ends and a reallocation would leave them dangling.
          coords.resize(size_t(ar->m_numPoints) * 3);
          tri.out.clear();
          tri.extra.clear();
          gluTessBeginPolygon(tess, &tri);
          gluTessBeginContour(tess);
          for (uint32 k = 0; k + 1 < ar->m_numPoints; ++k) {  // the last point repeats the first
            GLdouble* c = &coords[size_t(k) * 3];
            c[0] = ar->m_pPoints[k].x, c[1] = ar->m_pPoints[k].y, c[2] = 0;
            // The first c is the position, the second the pointer that comes back in OnVertex.
            gluTessVertex(tess, c, c);
          }
          gluTessEndContour(tess);
          gluTessEndPolygon(tess);
          if (tri.out.size() < 3) continue;
          a.renderer->SetColor(a.vbo.GetAreaColour(int32(type)), true);
          TPolygonDesc d;
          d.nVertices = int32(tri.out.size());
          d.pPositions = tri.out.data();
          d.nFlags = 0x58 | 0x200 | 0x2;
          a.renderer->DrawPolygon3D(d, false);
          ++draws;
        }
    }
    // All casings are drawn before any fill, so that fills cover the casings where roads meet.
    // Within a pass class 0 comes last, on top of the others.
    for (int pass = 1; pass <= 2; ++pass)
      for (int32 c = 10; c >= 0; --c) {
        const float cw = a.vbo.GetLineWidth(0, c, 1), fw = a.vbo.GetLineWidth(0, c, 0);
        if ((pass == 1 ? cw : fw) <= 0) continue;
        // Both widths are set in either pass, because Outline2D writes casing and fill together;
        // the pass then draws just one of them.
        tables.SetWidths(fw > 0 ? fw : 0, cw > 0 ? cw : 0);
        a.renderer->SetColor(a.vbo.GetRoadColour(pass - 1, c), true);
        for (CQTreeNode* n : a.detailed) {
          const CRoaTileData* roads = n->GetRoads();
          for (uint32 i = 0; roads && i < roads->GetLinkCount(uint32(c)); ++i) {
            const CLink& l = roads->GetLinks(uint32(c))[i];
            if (!(l.m_flags & kLF_Visible) || l.m_uiNumPoints < 2) continue;
            const size_t cap = size_t(LineOutline::Capacity(l.m_uiNumPoints));
            // The two arrays grow together, so checking one is enough, and they are kept between
            // roads and frames to avoid reallocating.
            if (casing.size() < cap) casing.resize(cap), fill.resize(cap);
            int32 count = 0;
            if (!LineOutline::Outline2D(tables, l.m_pPoints, l.m_uiNumPoints, count, casing.data(), fill.data(),
                                        false) ||
                count < 2)
              continue;
            TPolygonDesc d;
            d.nVertices = count - 1;
            d.pPositions = pass == 1 ? casing.data() : fill.data();
            d.nFlags = 0x158 | 0x200 | 0x2;
            a.renderer->DrawPolygon3D(d, false);
            ++draws;
          }
        }
      }
    glFinish();
  }
  gluDeleteTess(tess);
  Counters(state, a);
  state.counters["draws"] = benchmark::Counter(double(draws), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AndorraFrameDrawnDirectly)->Unit(benchmark::kMillisecond);

}  // namespace

// Written out instead of using BENCHMARK_MAIN because g_andorra is a plain pointer: without the
// delete its destructor would not run and the temporary directory would remain. If no benchmark
// ran, it is null and the delete does nothing.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  delete g_andorra;  // the builders give their GL buffers back, the written map goes
  return 0;
}
