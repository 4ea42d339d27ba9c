// The test town's outline buildings read from its map-file blocks, built
// into the building vertex buffers on the builder thread and drawn on GL
// from above, read back as pixels.
#include <cmath>
#include <memory>
#include <vector>

#include "Engine/Graphics/MapVBOCanvasGL.h"
#include "Engine/MapResExt/Buildings.h"
#include "MapWriter.h"
#include "gl_picture.h"
#include "graphics_fixture.h"
#include "map_view.h"
#include "support/vbo_fakes.h"

using testing_graphics::GraphicsTest;

namespace {
struct NoScene : IMapResExtScene {
  bool GetViewRect(recti& r) override {
    r = recti();
    return true;
  }
  void DropLabels(IMapResExt*) override {}
  bool HasCurrentMap() override { return true; }
  float GetCameraDistance(float, float, float) override { return 0; }
};

class BuildingsRenderTest : public GraphicsTest {
 protected:
  void TearDown() override {
    node.reset();
    if (data) CBuildingDataset::FreeNodeData(data.get());
    vscene.reset();
    canvas.reset();
    GraphicsTest::TearDown();
  }
  static mapwriter::TownOptions Options() {
    mapwriter::TownOptions o;
    o.buildings = true;
    return o;
  }
  // Tile (42, 18) of the town's buildings read from its block into the
  // node with its building builder, on a renderer; (x0, y0) is the map
  // point 15 units below and left of the first house's first corner.
  void LoadTile(const mapwriter::Town& town, int32& x0, int32& y0) {
    const mapwriter::Bytes& section = town.blocks.buildings;
    tq7PBinMem stream(const_cast<uint8*>(section.data()), uint32(section.size()));
    CBuildingDataset* loaded = nullptr;
    ASSERT_TRUE(CBuildingDataset::LoadBuildingsRes(nullptr, &stream, uint32(section.size()), loaded));
    dataset.reset(loaded);
    const uint32 tile = mapwriter::MakeTileId(42, 18, 6);
    const mapwriter::Bytes& block = town.buildingBlocks.at(tile);
    data.reset(new TBuildingNodeData());
    ASSERT_TRUE(dataset->LoadTileBlock(&noScene, block.data(), uint32(block.size()), *data));
    ASSERT_TRUE(CBuildingDataset::BuildVertexList(*data));
    const auto& first = town.outlines.at(tile)[0][0].points[0];
    x0 = first.first - 15;
    y0 = first.second - 15;
    MakeRenderer();
    canvas.reset(new CMapVBOCanvasGL(renderer.get()));
    vscene.reset(new vbo_test::FakeVBOScene(canvas.get()));
    const int32 left = town.west + 42 * 1600, top = mapwriter::Town::kSouth + 18 * 1600;
    node.reset(new vbo_test::TestNode(recti(left, top, left + 1600, top + 1600), 2, kTS_LoadBuildings));
    node->SetBuildings(&data->vertexList);
    node->SetVBO(kVBO_Buildings, new CBuildingsVBO(vscene.get(), node.get()));
  }
  NoScene noScene;
  std::unique_ptr<CBuildingDataset> dataset;
  std::unique_ptr<CMapVBOCanvasGL> canvas;
  std::unique_ptr<vbo_test::FakeVBOScene> vscene;
  std::unique_ptr<TBuildingNodeData> data;
  std::unique_ptr<vbo_test::TestNode> node;
};
}  // namespace

TEST_F(BuildingsRenderTest, TownOutlineBuildingsDrawFromTheirBuffers) {
  const mapwriter::Town town(Options());
  int32 x0 = 0, y0 = 0;
  ASSERT_NO_FATAL_FAILURE(LoadTile(town, x0, y0));
  renderer->BeginFrame();
  camera.m_gridOffset = vec2i(x0 * 32, y0 * 32);
  testing_graphics::MapIsScreen(*renderer, W, H);
  renderer->ApplyMatrices();
  CQTreeNode* list[1] = {node.get()};
  ASSERT_TRUE(CBuildingsVBO::RenderBuildings(vscene.get(), list, 1));
  Read();
  auto map = [&](int x, int y) { return At(x, H - 1 - y); };
  EXPECT_EQ(0xFFFFFFFFu, map(30, 30)) << "inside the roofed house";
  EXPECT_EQ(0xFFFFFFFFu, map(60, 40));
  EXPECT_EQ(0xFF000000u, map(5, 5)) << "the street corner before it";
  EXPECT_EQ(0xFF000000u, map(30, 8));
  EXPECT_GT(static_cast<CBuildingsVBO*>(node->GetVBO(kVBO_Buildings))->GetVertexCount(), 0u);
}

// The same houses seen from the south, tilted by 50 degrees: their heights
// lift the roofs above where the footprints lie from straight above (the
// frames show twice the houses' surroundings); town_buildings_tilted.png.
TEST_F(BuildingsRenderTest, TownBuildingsRiseInATiltedView) {
  const mapwriter::Town town(Options());
  int32 x0 = 0, y0 = 0;
  ASSERT_NO_FATAL_FAILURE(LoadTile(town, x0, y0));
  CQTreeNode* list[1] = {node.get()};
  // the highest white row of each column, from above and tilted
  auto frame = [&](bool tilted, std::vector<int>& top) {
    for (int k = 0; k < 2; ++k) {  // hand-over and build, then the uploaded buffers
      renderer->BeginFrame();
      camera.m_gridOffset = vec2i(x0 * 32, y0 * 32);
      if (tilted) testing_graphics::TiltedMapIsScreen(*renderer, W * 2, H * 2, 50.f);
      else testing_graphics::MapIsScreen(*renderer, W * 2, H * 2);
      renderer->ApplyMatrices();
      ASSERT_TRUE(CBuildingsVBO::RenderBuildings(vscene.get(), list, 1));
      Read();
    }
    top.assign(W, H);
    for (int x = 0; x < W; ++x)
      for (int y = H - 1; y >= 0; --y)
        if (At(x, y) == 0xFFFFFFFFu) top[size_t(x)] = y;
  };
  std::vector<int> above, tilted;
  ASSERT_NO_FATAL_FAILURE(frame(false, above));
  const int whiteAbove = CountColor(0xFFFFFFFFu);
  ASSERT_NO_FATAL_FAILURE(frame(true, tilted));
  testing_graphics::DumpFramebuffer(*gl, "town_buildings_tilted.png");
  ASSERT_GT(whiteAbove, 100);
  // the tilted picture shrinks map y by cos 50 about the bottom row; a roof
  // at its height lies higher than its footprint would
  int lifted = 0;
  for (int x = 0; x < W; ++x) {
    if (above[size_t(x)] == H) continue;
    const double footprintRow = (H - 1) - (H - 1 - above[size_t(x)]) * std::cos(50.0 * 3.14159265 / 180.0);
    lifted += tilted[size_t(x)] < footprintRow - 2;
  }
  EXPECT_GT(lifted, 10) << "columns whose roofs rise above their footprints";
}
