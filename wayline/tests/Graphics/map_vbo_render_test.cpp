// Map vertex buffers on GL: a tile's areas and roads built on the builder
// thread, uploaded at the hand-over and drawn from their buffers, read back
// as pixels.
#include <memory>

#include "Engine/Graphics/MapVBOCanvasGL.h"
#include "Engine/MapRes/AreasVBO.h"
#include "Engine/MapRes/LinksVBO.h"
#include "graphics_fixture.h"
#include "map_view.h"
#include "support/vbo_fakes.h"
#include "support/colour_vbo_scene.h"

using testing_graphics::GraphicsTest;

namespace {
const int32 kOx = 1060000, kOy = 4920000;
const uint32 kCasing = 0xFF0000FFu, kFill = 0xFF00FFFFu, kMajorFill = 0xFFFFFFFFu, kPark = 0xFF00C000u,
             kWater = 0xFFFF8000u;

// Casings, major and other fills, parks and water in their own colours.
uint32 RoadColour(int32 kind, int32 cls) {
  if (kind == 0) return kCasing;
  if (kind == 1) return cls == 0 ? kMajorFill : kFill;
  return 0xFF808080u;
}
uint32 AreaColour(int32 pass) { return pass == 1 ? kPark : kWater; }

class MapVBORenderTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    MakeRenderer();
    canvas.reset(new CMapVBOCanvasGL(renderer.get()));
    vscene.reset(new wayline_test::ColourVBOScene(canvas.get(), RoadColour, AreaColour));
    vscene->tables.SetLongitudeScale(1.f);
    renderer->BeginFrame();
    // one map unit is one pixel, the map corner (kOx, kOy) at the bottom left
    camera.m_gridOffset = vec2i(kOx * 32, kOy * 32);
    testing_graphics::MapIsScreen(*renderer, W, H);
    renderer->ApplyMatrices();
  }
  void TearDown() override {
    nodes.clear();  // the builders give their GL buffers back first
    vscene.reset();
    canvas.reset();
    GraphicsTest::TearDown();
  }
  // A tile at (kOx + dx, kOy) of the given width with a park, a lake and two roads.
  vbo_test::TestNode* Tile(int32 dx, int32 width) {
    const recti r(kOx + dx, kOy, kOx + dx + width, kOy + width);
    nodes.emplace_back(new vbo_test::TestNode(r, 1, kTS_LoadRoads | kTS_LoadAreas));
    vbo_test::TestNode* n = nodes.back().get();
    CRoaTileData* roads = n->MakeRoads();
    auto link = [&](uint32 cls, std::vector<vec2i> pts) {
      for (auto& p : pts) p = vec2i(p.x + kOx, p.y + kOy);
      CLink* l = roads->NewClassLinks(cls, 1);
      l->m_pPoints = n->Points(pts);
      l->m_uiNumPoints = uint16(pts.size());
      l->m_flags = kLF_Visible;
    };
    link(0, {{2, 20}, {62, 20}});  // a major road along y = 20
    link(5, {{30, 2}, {30, 46}});  // a minor road across it along x = 30
    void* mem = n->arena.Alloc(uint32(sizeof(CAraTileData)));
    CAraTileData* areas = new (mem) CAraTileData(&n->arena);
    n->SetAreas(areas);
    n->ownedAreas = areas;
    auto square = [&](uint32 type, int32 x0, int32 y0, int32 x1, int32 y1) {
      CSMPAraData** a = areas->NewAreas(type, 1);
      const std::vector<vec2i> ring = {{kOx + x0, kOy + y0}, {kOx + x1, kOy + y0}, {kOx + x1, kOy + y1},
                                       {kOx + x0, kOy + y1}, {kOx + x0, kOy + y0}};
      a[0]->m_pPoints = n->Points(ring);
      a[0]->m_numPoints = 5;
      for (uint16 i : {0, 1, 2, 0, 2, 3}) a[0]->m_triangles.push_back(i);
    };
    square(1, 4, 28, 24, 44);   // park, above the major road, left of the minor one
    square(2, 40, 2, 60, 14);   // lake, below it, right of the minor one
    n->SetVBO(kVBO_Roads, new CLinksVBO(vscene.get(), n));
    n->SetVBO(kVBO_Areas, new CAreasVBO(vscene.get(), n));
    return n;
  }
  // A tile over map x from x0 to x1 (the whole height) filled with one area.
  vbo_test::TestNode* AreaTile(int32 x0, int32 x1, uint32 type, uint16 status) {
    const recti r(kOx + x0, kOy, kOx + x1, kOy + H);
    nodes.emplace_back(new vbo_test::TestNode(r, 1, status));
    vbo_test::TestNode* n = nodes.back().get();
    void* mem = n->arena.Alloc(uint32(sizeof(CAraTileData)));
    CAraTileData* areas = new (mem) CAraTileData(&n->arena);
    n->SetAreas(areas);
    n->ownedAreas = areas;
    CSMPAraData** a = areas->NewAreas(type, 1);
    const std::vector<vec2i> ring = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom},
                                     {r.left, r.top}};
    a[0]->m_pPoints = n->Points(ring);
    a[0]->m_numPoints = 5;
    for (uint16 i : {0, 1, 2, 0, 2, 3}) a[0]->m_triangles.push_back(i);
    n->SetVBO(kVBO_Areas, new CAreasVBO(vscene.get(), n));
    return n;
  }
  void Frame() {
    std::vector<CQTreeNode*> list;
    for (auto& n : nodes) list.push_back(n.get());
    CAreasVBO::RenderAreas(vscene.get(), list.data(), int32(list.size()));
    CLinksVBO::RenderLinks(vscene.get(), list.data(), int32(list.size()));
    Read();
  }
  uint32 Map(int x, int y) const { return At(x, H - 1 - y); }

  std::unique_ptr<CMapVBOCanvasGL> canvas;
  std::unique_ptr<wayline_test::ColourVBOScene> vscene;
  std::vector<std::unique_ptr<vbo_test::TestNode>> nodes;
};
}  // namespace

TEST_F(MapVBORenderTest, AreasAndRoadsDrawFromTheirBuffers) {
  // compact vertices (1600-unit tile) and float vertices (3200) draw alike
  for (int32 width : {1600, 3200}) {
    nodes.clear();
    renderer->BeginFrame();
    renderer->ApplyMatrices();
    Tile(0, width);
    vscene->widths[std::make_tuple(0, 0, 1)] = 6;
    vscene->widths[std::make_tuple(0, 0, 0)] = 3;
    vscene->widths[std::make_tuple(0, 5, 1)] = 4;
    vscene->widths[std::make_tuple(0, 5, 0)] = 2;
    Frame();
    EXPECT_EQ(width < 2000, static_cast<CLinksVBO*>(nodes[0]->GetVBO(kVBO_Roads))->IsCompact());
    EXPECT_EQ(kPark, Map(10, 36)) << width;
    EXPECT_EQ(kWater, Map(50, 8)) << width;
    EXPECT_EQ(kMajorFill, Map(10, 20)) << width;
    EXPECT_EQ(kFill, Map(30, 36)) << width;
    EXPECT_EQ(kCasing, Map(32, 36)) << width << " the minor road's casing";
    // the major road lies on top of the minor one where they cross
    EXPECT_EQ(kMajorFill, Map(30, 20)) << width;
    EXPECT_EQ(0xFF000000u, Map(50, 36)) << width << " background";
    // the second frame draws the same from the uploaded buffers
    renderer->BeginFrame();
    renderer->ApplyMatrices();
    Frame();
    EXPECT_EQ(kPark, Map(10, 36)) << width;
    EXPECT_EQ(kMajorFill, Map(30, 20)) << width;
  }
}

// A coarse tile standing in for its children turns the stencil on: every
// tile keeps out of the rectangles of the tiles drawn before it (the list is
// drawn last to first), so where the two overlap the coarse tile's lake
// stays; without the stencil the park drawn later covers it.
TEST_F(MapVBORenderTest, StencilKeepsLaterTilesOutOfTheRectanglesDrawnBefore) {
  AreaTile(24, 64, 1, kTS_LoadAreas);                          // park, drawn second
  AreaTile(0, 40, 2, kTS_LoadAreas | kTS_InPlaceOfChildren);  // lake, drawn first
  struct Case {
    int32 levels;  // the coarse tile (level 0) is below levels - 2 only for 8
    uint32 overlap;
  } cases[] = {{8, kWater}, {2, kPark}};
  for (const Case& c : cases) {
    vscene->levels = c.levels;
    renderer->BeginFrame();
    renderer->ApplyMatrices();
    Frame();
    EXPECT_EQ(kWater, Map(12, 24)) << c.levels;
    EXPECT_EQ(c.overlap, Map(32, 24)) << c.levels;
    EXPECT_EQ(kPark, Map(52, 24)) << c.levels;
  }
}

// A waiting tile's checkerboard on GL: light grey at half alpha over the
// black background in the cells of even i + j, background in the others.
TEST_F(MapVBORenderTest, APendingTilesCheckerboardIsHalfTransparentGrey) {
  vbo_test::TestNode node(recti(kOx, kOy, kOx + 40, kOy + 40), 1, kTS_HeaderUnread);
  vscene->unitsPerPixel = 1.0;  // cells of 10 pixels: 4 x 4 over the tile
  node.DrawPlaceholder(vscene.get(), nullptr);
  Read();
  auto grey = [](uint32 c) {
    const uint32 r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    return r == g && g == b && r > 0x60 && r < 0x78;
  };
  EXPECT_TRUE(grey(Map(5, 5))) << std::hex << Map(5, 5);    // cell (0, 0)
  EXPECT_TRUE(grey(Map(15, 15))) << std::hex << Map(15, 15);  // cell (1, 1)
  EXPECT_EQ(0xFF000000u, Map(15, 5));                         // cell (1, 0)
  EXPECT_EQ(0xFF000000u, Map(5, 35));                         // cell (0, 3)
  EXPECT_EQ(0xFF000000u, Map(50, 5)) << "beyond the tile";
}
