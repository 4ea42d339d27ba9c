// The test town's outline buildings read from its map-file blocks, built
// into the building vertex buffers on the builder thread and drawn on GL
// from above, read back as pixels.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Engine/Graphics/LandmarkDrawerGL.h"
#include "Engine/Graphics/MapVBOCanvasGL.h"
#include "Engine/Graphics/SceneGL.h"
#include "Engine/Managers/SceneSurfaces.h"
#include "Engine/MapResExt/Buildings.h"
#include "MapWriter.h"
#include "gl_picture.h"
#include "graphics_fixture.h"
#include "map_view.h"
#include "support/resext_scene.h"
#include "support/surface_host_answers.h"
#include "support/vbo_fakes.h"
#include "support/gl_landmark_scene.h"

using testing_graphics::GraphicsTest;

namespace {
using NoScene = wayline_test::PlainResExtScene;

class BuildingsRenderTest : public GraphicsTest {
 protected:
  void TearDown() override {
    Drop();
    GraphicsTest::TearDown();
  }
  // The tile, its buffers and their canvas gone.
  void Drop() {
    node.reset();
    if (data) CBuildingDataset::FreeNodeData(data.get());
    data.reset();
    vscene.reset();
    canvas.reset();
  }
  static mapwriter::TownOptions Options() {
    mapwriter::TownOptions o;
    o.buildings = true;
    return o;
  }
  // The town's buildings section and the block of its landmark's tile.
  void LoadLandmarkTile(const mapwriter::Town& town) {
    const mapwriter::Bytes& section = town.blocks.buildings;
    tq7PBinMem stream(const_cast<uint8*>(section.data()), uint32(section.size()));
    CBuildingDataset* loaded = nullptr;
    ASSERT_TRUE(CBuildingDataset::LoadBuildingsRes(nullptr, &stream, uint32(section.size()), loaded));
    dataset.reset(loaded);
    const mapwriter::Bytes& block = town.buildingBlocks.at(town.landmarkTile);
    data.reset(new TBuildingNodeData());
    ASSERT_TRUE(dataset->LoadTileBlock(&noScene, block.data(), uint32(block.size()), *data));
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

// With the edges variant the outline buildings' edges are drawn as lines
// over their faces in the colour of area layer 17: from above the roofs'
// rims, through the first house's first corner; without it no edge shows.
TEST_F(BuildingsRenderTest, EdgesVariantOutlinesTheHousesOnGL) {
  const mapwriter::Town town(Options());
  for (int32 variant : {48, 0}) {
    SCOPED_TRACE(variant);
    noScene.variant = variant;
    int32 x0 = 0, y0 = 0;
    ASSERT_NO_FATAL_FAILURE(LoadTile(town, x0, y0));
    vscene->variant = variant;
    CQTreeNode* list[1] = {node.get()};
    for (int k = 0; k < 2; ++k) {
      renderer->BeginFrame();
      camera.m_gridOffset = vec2i(x0 * 32, y0 * 32);
      testing_graphics::MapIsScreen(*renderer, W, H);
      renderer->ApplyMatrices();
      ASSERT_TRUE(CBuildingsVBO::RenderBuildings(vscene.get(), list, 1));
      Read();
    }
    if (variant == 48) testing_graphics::DumpFramebuffer(*gl, "town_building_edges.png");
    auto map = [&](int x, int y) { return At(x, H - 1 - y); };
    int edge = 0, nearCorner = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const uint32 c = map(x, y);
        if (c == 0xFFFFFFFFu || c == 0xFF000000u) continue;
        ++edge;
        nearCorner += std::abs(x - 15) <= 1 && std::abs(y - 15) <= 1;
      }
    EXPECT_EQ(0xFFFFFFFFu, map(30, 30)) << "the roof inside its rim";
    if (variant == 48) {
      EXPECT_GT(edge, 40) << "rim pixels";
      EXPECT_GT(nearCorner, 0) << "the rim passes the first corner";
    } else {
      EXPECT_EQ(0, edge);
    }
    Drop();
  }
}

namespace {
// The surface renderer's host of a plain map: no terrain, white walls, no
// dimming, opaque objects, no sun position.
wayline_test::SurfaceHostAnswers PlainSurfaces() {
  wayline_test::SurfaceHostAnswers host;
  host.terrain = false;
  host.colour = 0xFFFFFFFFu;
  host.sunOk = false;
  return host;
}

using LandmarkScene = wayline_test::GlLandmarkScene;
}  // namespace

// The town's textured landmark drawn by the buildings resource through the
// surface renderer, seen from above: its roof shows the texture's red left
// and blue right half, shaded by the buildings' light, where the mask keeps
// the texture and the ground where it does not. The first drawing makes the texture and releases the image;
// after a context loss the image is read again from the tile's block and
// the texture made anew; the item deletes its texture when it goes.
TEST_F(BuildingsRenderTest, TownLandmarkDrawsTexturedThroughTheSurfaceRenderer) {
  const mapwriter::Town town(Options());
  ASSERT_NO_FATAL_FAILURE(LoadLandmarkTile(town));
  const mapwriter::Bytes& block = town.buildingBlocks.at(town.landmarkTile);
  ASSERT_EQ(1u, data->count);
  ASSERT_EQ(CBuildingItem::kLandmark, data->items[0]->GetType());
  C3DLandmarkItem_v2* item = static_cast<C3DLandmarkItem_v2*>(data->items[0]);
  item->SetShown(true);
  ASSERT_TRUE(item->GetModel().image.HasBits());
  // the model as the surface renderer takes it: camera units, the faces'
  // 5-6-5 colours as colour words (red low) with their alpha, coordinates
  // scaled to the texture, the image while there is no texture
  TLandmarkModel model;
  CLandmarkDrawerGL::BuildModel(*item, model);
  ASSERT_EQ(3u * item->GetVertexCount(), model.vertices.size());
  EXPECT_EQ(item->GetVertices()[3] * 16, model.vertices[3]);
  ASSERT_EQ(5u, model.faces.size());
  EXPECT_EQ(0xFF0000F8u, model.faces[0].colour) << std::hex << model.faces[0].colour;
  EXPECT_EQ(0xFF00FC00u, model.faces[1].colour) << std::hex << model.faces[1].colour;
  EXPECT_EQ(0xFFF80000u, model.faces[2].colour) << std::hex << model.faces[2].colour;
  EXPECT_EQ(0x00F8FCF8u, model.faces[3].colour) << "alpha byte 0x80: transparent";
  ASSERT_EQ(8u, model.faces[0].texCoords.size());
  EXPECT_FLOAT_EQ(1.0f, model.faces[0].texCoords[2]);
  EXPECT_EQ(16, model.imageWidth);
  EXPECT_EQ(256u, model.image.size());
  EXPECT_TRUE(model.alpha);

  MakeRenderer();
  wayline_test::SurfaceHostAnswers host = PlainSurfaces();
  CSurfaceRendererHW surfaces(host);
  ASSERT_TRUE(surfaces.Init());
  CLandmarkDrawerGL drawer(*renderer, surfaces);
  // (the items go before the drawer that deletes their textures)
  struct FreeItems {
    TBuildingNodeData* d;
    ~FreeItems() { CBuildingDataset::FreeNodeData(d); }
  } freeItems{data.get()};
  CBuildings buildings;
  LandmarkScene lscene;
  lscene.renderer = renderer.get();
  lscene.drawer = &drawer;
  lscene.buildings = &buildings;
  lscene.data = data.get();
  lscene.block = &block;
  lscene.tile = town.landmarkTile;
  buildings.SetScene(&lscene);
  // the model's west and south corner in map units, and a view of twice its
  // side around it
  const mapwriter::LandmarkModel& m = town.landmark;
  const int32 left = town.buildingsRect[0] + m.dx, south = town.buildingsRect[1] + m.dy, side = 60;
  const int32 x0 = left - side / 2, y0 = south - side / 2;
  auto frame = [&]() {
    renderer->BeginFrame();
    camera.m_gridOffset = vec2i(x0 * 32, y0 * 32);
    testing_graphics::MapIsScreen(*renderer, 2 * side, 2 * side * H / W);
    renderer->ApplyMatrices();
    ASSERT_TRUE(buildings.Render(&lscene));
    Read();
  };
  // the pixel of map point (x, y) of the model (0 .. 60 from its corner)
  const double perPixel = 2.0 * side / W;
  auto at = [&](double x, double y) {
    const int px = int((x + side / 2) / perPixel), py = int((y + side / 2) / perPixel);
    return At(px, H - 1 - py);
  };
  // (shaded by the buildings' light: below the texture's full 0xF8)
  auto red = [](uint32 c) { return (c & 0xFF) > 120 && (c & 0xFF) < 0xF0 && (c >> 16 & 0xFF) < 60; };
  auto blue = [](uint32 c) { return (c >> 16 & 0xFF) > 120 && (c >> 16 & 0xFF) < 0xF0 && (c & 0xFF) < 60; };
  ASSERT_NO_FATAL_FAILURE(frame());
  testing_graphics::DumpFramebuffer(*gl, "town_landmark_above.png");
  EXPECT_EQ(1, lscene.models);
  EXPECT_EQ(1, lscene.drawn);
  EXPECT_TRUE(lscene.lit) << "the pass's states and light";
  EXPECT_FALSE(renderer->IsEnabled(PF_Lighting)) << "and off after it";
  EXPECT_FALSE(renderer->IsEnabled(PF_DepthTest));
  EXPECT_NE(-1, item->GetTexture()) << "the texture is made";
  EXPECT_FALSE(item->GetModel().image.HasBits()) << "and the image's pixels released";
  EXPECT_EQ(0, lscene.reads);
  EXPECT_TRUE(red(at(15, 15))) << std::hex << at(15, 15);
  EXPECT_TRUE(blue(at(45, 15))) << std::hex << at(45, 15);
  EXPECT_EQ(0xFF000000u, at(30, 45)) << "masked out: the ground shows";
  EXPECT_EQ(0xFF000000u, at(-20, -20)) << "beside the landmark";

  // a lost context: the texture is forgotten, the image read again and the
  // texture made again at the next drawing
  ASSERT_TRUE(buildings.OnContextReset());
  EXPECT_EQ(-1, item->GetTexture());
  ASSERT_NO_FATAL_FAILURE(frame());
  EXPECT_EQ(1, lscene.reads);
  EXPECT_NE(-1, item->GetTexture());
  EXPECT_TRUE(red(at(15, 15))) << std::hex << at(15, 15);
  EXPECT_TRUE(blue(at(45, 15))) << std::hex << at(45, 15);

  // the item deletes the texture it holds when its tile's buildings go
  const uint32 texture = uint32(item->GetTexture());
  ASSERT_TRUE(glIsTexture(texture));
  CBuildingDataset::FreeNodeData(data.get());
  renderer->GetTextureManager()->ReleasePendingObjects();
  EXPECT_FALSE(glIsTexture(texture));
}

// The scene's GL side: attached to a scene that started without one, it
// gives the scene a GL surface renderer; attached, the scene draws the
// map tiles, arrows and city models through the GL canvases and the town's
// landmark through its surface renderer (the texture's red and blue halves
// show); a lost context takes the surfaces' textures; detached, the scene
// draws through none of them.
TEST_F(BuildingsRenderTest, TheScenesGLSideDrawsItsLandmarksWithItsSurfaceRenderer) {
  const mapwriter::Town town(Options());
  ASSERT_NO_FATAL_FAILURE(LoadLandmarkTile(town));
  ASSERT_EQ(CBuildingItem::kLandmark, data->items[0]->GetType());
  C3DLandmarkItem_v2* item = static_cast<C3DLandmarkItem_v2*>(data->items[0]);
  item->SetShown(true);

  ASSERT_EQ(nullptr, scene.GetSurfaceRenderer()) << "the scene started without a GL side";
  MakeRenderer();
  {
    CSceneGL side(scene, *renderer);
    side.Attach();
    SetSurfaceRendererMaker(nullptr);
    ASSERT_NE(nullptr, dynamic_cast<CSurfaceRendererHW*>(scene.GetSurfaceRenderer()));
    ASSERT_NE(nullptr, side.GetSurfaces());
    EXPECT_NE(nullptr, scene.GetVBOScene().GetParts().renderer);
    EXPECT_EQ(&side.GetArrowCanvas(), scene.GetVBOScene().GetParts().arrows);
    EXPECT_NE(nullptr, scene.GetVBOScene().GetBuildingTextures()) << "the blocks take the surfaces' textures";

    const mapwriter::LandmarkModel& m = town.landmark;
    const int32 left = town.buildingsRect[0] + m.dx, south = town.buildingsRect[1] + m.dy, side60 = 60;
    renderer->BeginFrame();
    camera.m_gridOffset = vec2i((left - side60 / 2) * 32, (south - side60 / 2) * 32);
    testing_graphics::MapIsScreen(*renderer, 2 * side60, 2 * side60 * H / W);
    renderer->ApplyMatrices();
    scene.GetMapResExtScene().BeginBuildings();
    EXPECT_TRUE(renderer->IsEnabled(PF_Lighting)) << "the GL side lights the buildings";
    EXPECT_TRUE(renderer->IsEnabled(PF_DepthTest));
    scene.GetMapResExtScene().DrawModel(item, 0);
    scene.GetMapResExtScene().EndBuildings();
    EXPECT_FALSE(renderer->IsEnabled(PF_Lighting));
    EXPECT_FALSE(renderer->IsEnabled(PF_Blend));
    Read();
    testing_graphics::DumpFramebuffer(*gl, "scene_landmark_above.png");
    const double perPixel = 2.0 * side60 / W;
    auto at = [&](double x, double y) {
      return At(int((x + side60 / 2) / perPixel), H - 1 - int((y + side60 / 2) / perPixel));
    };
    EXPECT_NE(-1, item->GetTexture());
    EXPECT_TRUE((at(15, 15) & 0xFF) > 120 && (at(15, 15) >> 16 & 0xFF) < 60) << std::hex << at(15, 15);
    EXPECT_TRUE((at(45, 15) >> 16 & 0xFF) > 120 && (at(45, 15) & 0xFF) < 60) << std::hex << at(45, 15);
    EXPECT_EQ(0xFF000000u, at(-20, -20)) << "beside the landmark";
    // a lost context takes the surfaces' textures: made again at their bind
    ASSERT_TRUE(side.GetSurfaces()->BindWallTexture(*renderer));
    ASSERT_TRUE(side.GetSurfaces()->BindShadeTexture(*renderer));
    renderer->GetTextureManager()->NotifyContextReset();
    EXPECT_EQ(-1, side.GetSurfaces()->GetWallTextureId());
    EXPECT_EQ(-1, side.GetSurfaces()->GetShadeTextureId());
    // the scene's frame end gives the surfaces' frame memory back
    EXPECT_GT(side.GetSurfaces()->GetArenaBlockCount(), 0u);
    EXPECT_TRUE(side.GetSurfaces()->EndFrame(W, H));
    EXPECT_EQ(0u, side.GetSurfaces()->GetArenaBlockCount());

    // the item leaves with its tile before the GL side goes
    CBuildingDataset::FreeNodeData(data.get());
    side.Detach();
    EXPECT_EQ(nullptr, scene.GetVBOScene().GetParts().renderer);
    EXPECT_EQ(nullptr, scene.GetVBOScene().GetParts().arrows);
    EXPECT_EQ(nullptr, scene.GetVBOScene().GetBuildingTextures());
  }
}

// The town's houses drawn from their buffers with the surface renderer's
// wall texture, tilted by 50 degrees: the roofs take the walls' layer colour
// at the texture's top row, half covering (the ground shows through), and
// the walls under them fade towards their feet; the edges' pass leaves the
// surfaces in buffer mode; town_buildings_textured.png.
TEST_F(BuildingsRenderTest, TownBuildingsTakeTheWallTextureFromTheirBuffers) {
  wayline_test::SurfaceHostAnswers host = PlainSurfaces();
  host.colour = 0xFF2080E0u;  // red E0, green 80, blue 20
  const mapwriter::Town town(Options());
  int32 x0 = 0, y0 = 0;
  ASSERT_NO_FATAL_FAILURE(LoadTile(town, x0, y0));
  CSurfaceRendererHW surfaces(host);
  ASSERT_TRUE(surfaces.Init());
  CBuildingTexturesGL textures(*renderer, surfaces);
  vscene->textures = &textures;
  CQTreeNode* list[1] = {node.get()};
  auto frame = [&](bool tilted) {
    for (int k = 0; k < 2; ++k) {  // hand-over and build, then the uploaded buffers
      renderer->BeginFrame();
      camera.m_gridOffset = vec2i(x0 * 32, y0 * 32);
      if (tilted) testing_graphics::TiltedMapIsScreen(*renderer, W * 2, H * 2, 50.f);
      else testing_graphics::MapIsScreen(*renderer, W, H);
      renderer->ApplyMatrices();
      ASSERT_TRUE(CBuildingsVBO::RenderBuildings(vscene.get(), list, 1));
      Read();
    }
  };
  ASSERT_NO_FATAL_FAILURE(frame(false));
  EXPECT_NE(-1, surfaces.GetWallTextureId());
  EXPECT_NE(-1, surfaces.GetShadeTextureId());
  EXPECT_TRUE(surfaces.GetBufferMode());
  // the texture's top row: the colour with alpha byte 180 over the black ground
  const uint32 roof = At(30, H - 1 - 30);
  auto channel = [](uint32 c, int i) { return int(c >> (8 * i) & 0xFF); };
  const int want[3] = {0xE0 * 180 / 255, 0x80 * 180 / 255, 0x20 * 180 / 255};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(want[i], channel(roof, i), 4) << i << " " << std::hex << roof;
  EXPECT_EQ(0xFF000000u, At(5, H - 1 - 5)) << "the street corner before the house";

  ASSERT_NO_FATAL_FAILURE(frame(true));
  testing_graphics::DumpFramebuffer(*gl, "town_buildings_textured.png");
  // in each column the lit pixels from the highest down: the lowest lit
  // pixel under a wall is darker than the highest one of the same run
  int fading = 0, columns = 0;
  for (int x = 0; x < W; ++x) {
    int y = 0;
    while (y < H && At(x, y) == 0xFF000000u) ++y;
    if (y == H) continue;
    const int top = y;
    while (y + 1 < H && At(x, y + 1) != 0xFF000000u) ++y;
    if (y - top < 4) continue;
    ++columns;
    fading += channel(At(x, y), 0) + 8 < channel(At(x, top), 0);
  }
  ASSERT_GT(columns, 10);
  EXPECT_GT(fading, columns / 2) << "columns whose walls fade towards the ground";
  vscene->textures = nullptr;
}
