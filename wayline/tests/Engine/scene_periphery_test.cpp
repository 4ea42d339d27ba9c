// The scene's periphery inside a running engine: held zoom, move and camera
// actions moving the view's camera frame by frame through the engine's
// camera commands, and the city models the scene owns over its current map
// and storage root.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Engine/MapRes/3DCityModels.h"
#include "Engine/MapRes/HeldMapActions.h"
#include "engine_fixture.h"
#include "support/counting_models_renderer.h"

namespace engine_test {
namespace {

class ScenePeripheryTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_TRUE(MakeEngine());
    AttachView();
    Ticks(4);
    ASSERT_FALSE(controller().IsFreeViewMode());
  }
  // One wanted frame.
  void Frame() {
    scene().SetRedrawFlags(3);
    Tick();
  }
  C3DCamera& camera() { return controller().GetCamera(); }
};

TEST_F(ScenePeripheryTest, HeldZoomRunsEveryFrameUntilItsStop) {
  CHeldMapActions* held = scene().GetHeldMapActions();
  ASSERT_NE(nullptr, held);
  EXPECT_EQ(held, scene().GetHeldMapActions()) << "made once";
  const float start = camera().GetAltitude();
  held->StartZoom(0);
  EXPECT_EQ(uint32(eHA_ZoomIn), engine->GetCameraCommands());
  std::vector<float> altitudes;
  for (int i = 0; i < 3; ++i) {
    Frame();
    altitudes.push_back(camera().GetAltitude());
  }
  EXPECT_LT(altitudes[0], start);
  EXPECT_LT(altitudes[1], altitudes[0]);
  EXPECT_LT(altitudes[2], altitudes[1]);
  held->StopZoom();
  EXPECT_EQ(0u, engine->GetCameraCommands());
  EXPECT_FALSE(held->Zoom().active);
  Frame();
  EXPECT_EQ(altitudes[2], camera().GetAltitude()) << "nothing moves after the stop";
  // zooming out from there climbs again
  held->StartZoom(1);
  Frame();
  EXPECT_GT(camera().GetAltitude(), altitudes[2]);
  // reaching the limit while held ends the zoom
  const vec3i& eye = camera().GetPosition();
  camera().SetPositionS(eye.x, int32(std::lround(controller().ZoomOutLimitAltitude() * 32)), eye.z, nullptr, true);
  const float top = camera().GetAltitude();
  Frame();
  EXPECT_EQ(top, camera().GetAltitude());
  EXPECT_FALSE(held->Zoom().active);
  EXPECT_EQ(0u, engine->GetCameraCommands());
  // and a held zoom does not start at its limit
  held->StartZoom(1);
  EXPECT_FALSE(held->Zoom().active);
  EXPECT_EQ(0u, engine->GetCameraCommands());
}

TEST_F(ScenePeripheryTest, HeldCameraTurnsAndAMoveTakesOver) {
  CHeldMapActions* held = scene().GetHeldMapActions();
  ASSERT_NE(nullptr, held);
  // turn left about the pivot: the heading changes frame by frame
  const float heading = camera().GetAngleDegrees(C3DCamera::eAxeY);
  held->StartCamera(2);
  EXPECT_EQ(uint32(eHA_Camera0) << 2, engine->GetCameraCommands());
  Frame();
  const float once = camera().GetAngleDegrees(C3DCamera::eAxeY);
  EXPECT_NE(heading, once);
  Frame();
  EXPECT_NE(once, camera().GetAngleDegrees(C3DCamera::eAxeY));
  // a held move stops the turn first: its bit goes, the move's comes
  const vec3i before = camera().GetPosition();
  held->StartMove(0);
  EXPECT_FALSE(held->Camera().active);
  EXPECT_EQ(uint32(eHA_Move0), engine->GetCameraCommands());
  Frame();
  const vec3i after = camera().GetPosition();
  EXPECT_TRUE(after.x != before.x || after.z != before.z) << "the view moved";
  EXPECT_TRUE(controller().IsStepAccelerating()) << "a held move grows its step";
  EXPECT_EQ(before.y, after.y) << "a move keeps the height";
  held->StopMove();
  EXPECT_EQ(0u, engine->GetCameraCommands());
  // every stop puts the step records back to their defaults
  EXPECT_EQ(1.0f, controller().GetPanStep().fCurrent);
  EXPECT_EQ(20.0f, controller().GetPanStep().fLimit);
  EXPECT_EQ(6000000.0f, controller().GetZoomStep().fLimit);
  EXPECT_EQ(0.005f, controller().GetRotateStep().fScale);
  EXPECT_FALSE(controller().IsStepAccelerating());
}

using wayline_test::CountingModelsRenderer;

// Compact numbers of the city index: two low bits count the further bytes.
void PutCompact(std::string& out, uint32 v) {
  const uint32 w = v << 2 | 3u;
  for (int k = 0; k < 4; ++k) out += char(w >> (8 * k));
}

TEST_F(ScenePeripheryTest, TheSceneOwnsCityModelsOverItsMapAndStorageRoot) {
  CCityModels* models = scene().GetCityModels();
  ASSERT_NE(nullptr, models) << "made with the scene";
  CQTMapMgr* map = scene().GetCurrentMap();
  ASSERT_NE(nullptr, map);
  // the tile id of a cell follows the current map's geometry
  const recti& r = *map->GetMapRect();
  const int32 L = int32(map->GetDepth());
  const int32 side = (r.right - r.left) / int32(map->GetColumns()) / (1 << L);
  const int32 x = r.left + 3 * side + side / 2, y = r.top + 2 * side + side / 2;
  uint32 id = 0;
  ASSERT_TRUE(models->TileIdOf(x, y, id));
  EXPECT_EQ((1u << (2 * L + 7)) | (2u << (L + 4)) | 3u, id);
  // Close above the cell and no index yet: an update finds nothing to load
  // and goes idle; a lost GL context (the renderer tells the scene) makes
  // the scene's own models look again.
  controller().MoveCameraTo(vec2i(x, y), 300.f, true);
  Ticks(4);  // the frames asked for are drawn
  ASSERT_EQ(0u, scene().GetRedrawMask());
  ASSERT_TRUE(models->Update());
  ASSERT_TRUE(models->IsIdle());
  scene().ResetCityModels();
  EXPECT_FALSE(models->IsIdle()) << "the context reset reached the scene's city models";
  // an index under the storage root: one model in that cell
  tq7PWString folder;
  ASSERT_TRUE(models->QualityFolder(folder, 0));
  std::string path;
  for (uint32 i = 0; i < folder.GetLength(); ++i) path += char(folder.GetString()[i]);
  for (char& c : path)
    if (c == '\\') c = '/';
  const std::string cities = path.substr(0, path.size() - std::string("Q1/").size());
  ASSERT_EQ(0, system(("mkdir -p '" + cities + "'").c_str()));
  std::string record;
  PutCompact(record, uint32(x));
  PutCompact(record, uint32(y));
  record += char(1 << 1);  // one model
  for (int k = 0; k < 8; ++k) record += char(k == 0 ? 42 : 0);
  for (int32 v : {x - 5, y - 5, x + 5, y + 5}) PutCompact(record, uint32(v));
  std::ofstream(cities + "town.3dcity", std::ios::binary) << record;
  // without a renderer side the scene draws no models and reads nothing
  scene().DrawCityModels();
  EXPECT_EQ(nullptr, models->GetTileModels(id));
  CountingModelsRenderer drawer;
  scene().SetCityModelsRenderer(&drawer);
  scene().DrawCityModels();
  const std::vector<CCityModels::TileInfo>* listed = models->GetTileModels(id);
  ASSERT_NE(nullptr, listed) << cities;
  ASSERT_EQ(1u, listed->size());
  EXPECT_EQ(42u, (*listed)[0].id);
  EXPECT_EQ(0, drawer.begins) << "no model loaded yet";
  scene().SetCityModelsRenderer(nullptr);
}

}  // namespace
}  // namespace engine_test
