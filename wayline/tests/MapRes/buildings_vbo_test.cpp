// Building vertex buffers: footprints extruded into bottom and top
// vertices, face and edge indexes, skipped kinds, ground heights in
// elevation mode, indexes beyond a footprint, and the pass's draw order.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "Engine/MapRes/BuildingsVBO.h"
#include "platform_fixture.h"
#include "support/vbo_fakes.h"
#include "support/building_texture_binds.h"

using namespace vbo_test;

namespace {
struct Vertex {
  float x, h, y;
  uint32 attribute;
};

class BuildingsVBOTest : public testing_platform::PlatformTest {
 protected:
  const recti r{1060000, 4920000, 1061600, 4921600};
  // A square footprint of side 10 at (dx, dy) from the origin, two faces.
  TBuildingFootprint Square(int16 dx, int16 dy, uint16 height, int32 ground) {
    points.emplace_back(new int16[8]{dx, dy, int16(dx + 10), dy, int16(dx + 10), int16(dy + 10), dx, int16(dy + 10)});
    TBuildingFootprint f;
    f.points = points.back().get();
    f.faces = kFaces;
    f.faceCount = 6;
    f.edges = kEdges;
    f.edgeCount = 2;
    f.pointCount = 4 | 0x8000;  // the high bit is not part of the count
    f.height = height;
    f.ground = ground;
    return f;
  }
  // A loaded building at the tile corner with n footprints.
  TBuildingObject Object(const TBuildingFootprint* f, uint32 n) {
    TBuildingObject b;
    b.loaded = true;
    b.origin = vec2i(r.left, r.top);
    b.footprints = f;
    b.footprintCount = n;
    return b;
  }
  CBuildingsVBO* Build(TestNode& n, const std::vector<TBuildingObject>& objects) {
    list.items = objects.data();
    list.count = uint32(objects.size());
    n.SetBuildings(&list);
    CBuildingsVBO* v = new CBuildingsVBO(&scene, &n);
    n.ReplaceVBO(kVBO_Buildings, v);
    EXPECT_TRUE(v->Create());
    v->Upload();
    n.SetVBOBuildFlag(kVBO_Buildings, 0);
    return v;
  }
  // One loaded building of one square footprint on the node, with the
  // node's builder (built by the pass).
  void OneSquare(TestNode& n) {
    square[0] = Square(0, 0, 10, 0);
    building = Object(square, 1);
    list.items = &building;
    list.count = 1;
    n.SetBuildings(&list);
    n.SetVBO(kVBO_Buildings, new CBuildingsVBO(&scene, &n));
  }
  std::vector<Vertex> Vertices(const CBuildingsVBO& v) {
    const std::vector<uint8>& b = renderer.Bytes(v.GetBufferId(0));
    std::vector<Vertex> out(b.size() / 16);
    if (!out.empty()) std::memcpy(out.data(), b.data(), b.size());
    return out;
  }
  std::vector<uint16> Indexes(const CBuildingsVBO& v, int32 set) {
    const std::vector<uint8>& b = renderer.Bytes(v.GetBufferId(1 + set));
    std::vector<uint16> out(b.size() / 2);
    if (!out.empty()) std::memcpy(out.data(), b.data(), b.size());
    return out;
  }
  static constexpr uint16 kFaces[6] = {0, 1, 2, 1, 3, 2};
  static constexpr uint16 kEdges[2] = {1, 3};
  std::vector<std::unique_ptr<int16[]>> points;
  TBuildingList list;
  TBuildingFootprint square[1];
  TBuildingObject building;
  FakeVBORenderer renderer;
  FakeVBOScene scene{&renderer};
};
constexpr uint16 BuildingsVBOTest::kFaces[6];
constexpr uint16 BuildingsVBOTest::kEdges[2];
}  // namespace

TEST_F(BuildingsVBOTest, FootprintsBecomeBottomAndTopVertices) {
  TestNode node(r, 2, kTS_LoadBuildings);
  const TBuildingFootprint f[2] = {Square(0, 0, 10, 500), Square(20, 0, 4, 0)};
  TBuildingObject house, skipped, unloaded;
  house.loaded = true;
  house.origin = vec2i(r.left + 100, r.top + 200);
  house.footprints = f;
  house.footprintCount = 2;
  skipped = house;
  skipped.kind = 3;
  unloaded = house;
  unloaded.loaded = false;
  for (int32 variant : {0, 48}) {
    scene.variant = variant;
    CBuildingsVBO* v = Build(node, {skipped, house, unloaded});
    const std::vector<Vertex> vs = Vertices(*v);
    ASSERT_EQ(16u, vs.size());
    // (point + origin - tile corner) x 32; heights x 32, ground 0 outside elevation mode
    EXPECT_EQ(100.f * 32, vs[0].x);
    EXPECT_EQ(200.f * 32, vs[0].y);
    EXPECT_EQ(0.f, vs[0].h);
    EXPECT_EQ(CBuildingsVBO::kBottom, vs[0].attribute);
    EXPECT_EQ(100.f * 32, vs[1].x);
    EXPECT_EQ(320.f, vs[1].h);
    EXPECT_EQ(CBuildingsVBO::kTop, vs[1].attribute);
    EXPECT_EQ(130.f * 32, vs[10].x);
    EXPECT_EQ(128.f, vs[11].h);
    EXPECT_EQ((std::vector<uint16>{0, 1, 2, 1, 3, 2, 8, 9, 10, 9, 11, 10}), Indexes(*v, 0));
    if (variant == 48) {
      EXPECT_EQ((std::vector<uint16>{1, 3, 9, 11}), Indexes(*v, 1));
    } else {
      EXPECT_TRUE(Indexes(*v, 1).empty());
    }
  }
}

TEST_F(BuildingsVBOTest, ElevationModeStandsBlocksOnTheirGroundAndStopsAtImpossibleHeights) {
  TestNode node(r, 2, kTS_LoadBuildings);
  scene.elevation = true;
  struct Case {
    int32 third;  // ground of the third footprint
    uint32 vertices;
  } cases[] = {{284800, 24}, {284801, 16}, {-14400, 24}, {-14401, 16}};
  for (const Case& c : cases) {
    points.clear();
    const TBuildingFootprint f[4] = {Square(0, 0, 10, 100), Square(20, 0, 10, -50), Square(40, 0, 10, c.third),
                                     Square(60, 0, 10, 0)};
    CBuildingsVBO* v = Build(node, {Object(f, 3)});
    const std::vector<Vertex> vs = Vertices(*v);
    ASSERT_EQ(c.vertices, vs.size()) << c.third;
    EXPECT_EQ(100.f * 32, vs[0].h);
    EXPECT_EQ(110.f * 32, vs[1].h);
    EXPECT_EQ(-50.f * 32, vs[8].h);
  }
}

TEST_F(BuildingsVBOTest, AFootprintWhoseIndexesLeaveItIsLeftOut) {
  TestNode node(r, 2, kTS_LoadBuildings);
  static const uint16 bad[3] = {0, 1, 8};  // 4 points: vertices 0..7
  TBuildingFootprint f[2] = {Square(0, 0, 10, 0), Square(20, 0, 10, 0)};
  f[0].faces = bad;
  f[0].faceCount = 3;
  CBuildingsVBO* v = Build(node, {Object(f, 2)});
  EXPECT_EQ(8u, v->GetVertexCount());
  EXPECT_EQ((std::vector<uint16>{0, 1, 2, 1, 3, 2}), Indexes(*v, 0));
  EXPECT_EQ(1, log->Count("Building face index 8 beyond the footprint's 8 vertices"));
}

TEST_F(BuildingsVBOTest, RenderBuildingsDrawsFacesThenEdges) {
  ASSERT_TRUE(renderer.Start());
  scene.variant = 48;
  TestNode node(r, 2, kTS_LoadBuildings);
  OneSquare(node);
  CQTreeNode* nodes[] = {&node};
  scene.alpha = 0x80;
  EXPECT_TRUE(CBuildingsVBO::RenderBuildings(&scene, nodes, 1));
  const CBuildingsVBO* v = static_cast<CBuildingsVBO*>(node.GetVBO(kVBO_Buildings));
  ASSERT_EQ(2u, renderer.draws.size());
  EXPECT_EQ(v->GetBufferId(1), renderer.draws[0].ibo);
  EXPECT_EQ(0x80FFFFFFu, renderer.draws[0].colour);
  EXPECT_EQ(6, renderer.draws[0].count);
  EXPECT_EQ(16, renderer.draws[0].stride);
  EXPECT_TRUE(renderer.draws[0].filled);
  EXPECT_EQ(v->GetBufferId(2), renderer.draws[1].ibo);
  EXPECT_EQ(0xFF100011u, renderer.draws[1].colour);
  EXPECT_EQ(2, renderer.draws[1].count);
  // the edges one pixel wide in outline mode over the faces pushed back;
  // filled mode again afterwards
  EXPECT_FALSE(renderer.draws[1].filled);
  EXPECT_EQ(1, renderer.pen);
  EXPECT_TRUE(renderer.filled);
  EXPECT_EQ(1, std::count(renderer.events.begin(), renderer.events.end(), "offset on"));
  EXPECT_EQ(1, std::count(renderer.events.begin(), renderer.events.end(), "offset off"));
}

// The building pass binds the wall texture before the faces and the shade
// texture before the edges, and switches texturing on only over a texture
// that is bound; the vertices' (u, v) are read at the 16-bit scale for the
// whole pass.
TEST_F(BuildingsVBOTest, RenderBuildingsTexturesOnlyOverBoundTextures) {
  using Textures = wayline_test::BuildingTextureBinds;
  ASSERT_TRUE(renderer.Start());
  scene.variant = 48;
  TestNode node(r, 2, kTS_LoadBuildings);
  OneSquare(node);
  CQTreeNode* nodes[] = {&node};
  typedef std::vector<std::string> Events;
  struct Case {
    bool textures, walls, shades;
    Events want;
  };
  const Case cases[] = {
      {false, false, false, {"uv16 on", "draw", "draw", "uv16 off"}},
      {true, true, true,
       {"uv16 on", "bind walls", "on 32", "draw", "off 32", "bind shades", "on 64", "draw", "off 64", "uv16 off"}},
      {true, false, true, {"uv16 on", "bind walls", "draw", "bind shades", "on 64", "draw", "off 64", "uv16 off"}},
      {true, true, false, {"uv16 on", "bind walls", "on 32", "draw", "off 32", "bind shades", "draw", "uv16 off"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.textures << c.walls << c.shades);
    Textures t;
    t.r = &renderer;
    t.walls = c.walls;
    t.shades = c.shades;
    scene.textures = c.textures ? &t : nullptr;
    renderer.events.clear();
    EXPECT_TRUE(CBuildingsVBO::RenderBuildings(&scene, nodes, 1));
    Events got;
    for (const std::string& e : renderer.events)
      if (e == "draw" || e.compare(0, 4, "uv16") == 0 || e.compare(0, 4, "bind") == 0 || e == "on 32" ||
          e == "off 32" || e == "on 64" || e == "off 64")
        got.push_back(e);
    EXPECT_EQ(c.want, got);
  }
  scene.textures = nullptr;
}
