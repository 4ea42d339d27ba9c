// The test town's outline buildings read from its map-file blocks, built
// into the building vertex buffers on the builder thread and drawn on GL
// from above, read back as pixels.
#include <memory>

#include "Engine/Graphics/MapVBOCanvasGL.h"
#include "Engine/MapResExt/Buildings.h"
#include "MapWriter.h"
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
  std::unique_ptr<CMapVBOCanvasGL> canvas;
  std::unique_ptr<vbo_test::FakeVBOScene> vscene;
  std::unique_ptr<TBuildingNodeData> data;
  std::unique_ptr<vbo_test::TestNode> node;
};
}  // namespace

TEST_F(BuildingsRenderTest, TownOutlineBuildingsDrawFromTheirBuffers) {
  mapwriter::TownOptions o;
  o.buildings = true;
  const mapwriter::Town town(o);
  const mapwriter::Bytes& section = town.blocks.buildings;
  tq7PBinMem stream(const_cast<uint8*>(section.data()), uint32(section.size()));
  CBuildingDataset* loaded = nullptr;
  ASSERT_TRUE(CBuildingDataset::LoadBuildingsRes(nullptr, &stream, uint32(section.size()), loaded));
  std::unique_ptr<CBuildingDataset> dataset(loaded);
  const uint32 tile = mapwriter::MakeTileId(42, 18, 6);
  const mapwriter::Bytes& block = town.buildingBlocks.at(tile);
  NoScene scene;
  data.reset(new TBuildingNodeData());
  ASSERT_TRUE(dataset->LoadTileBlock(&scene, block.data(), uint32(block.size()), *data));
  ASSERT_TRUE(CBuildingDataset::BuildVertexList(*data));
  // the first house's corner (x0 + 15, y0 + 15) at (15, 15) of the picture
  const auto& first = town.outlines.at(tile)[0][0].points[0];
  const int32 x0 = first.first - 15, y0 = first.second - 15;
  MakeRenderer();
  canvas.reset(new CMapVBOCanvasGL(renderer.get()));
  vscene.reset(new vbo_test::FakeVBOScene(canvas.get()));
  renderer->BeginFrame();
  camera.m_gridOffset = vec2i(x0 * 32, y0 * 32);
  testing_graphics::MapIsScreen(*renderer, W, H);
  renderer->ApplyMatrices();
  const int32 left = town.west + 42 * 1600, top = mapwriter::Town::kSouth + 18 * 1600;
  node.reset(new vbo_test::TestNode(recti(left, top, left + 1600, top + 1600), 2, kTS_LoadBuildings));
  node->SetBuildings(&data->vertexList);
  node->SetVBO(kVBO_Buildings, new CBuildingsVBO(vscene.get(), node.get()));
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
