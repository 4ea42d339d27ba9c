// The scene manager: view records, map choice, key actions, the redraw
// mask and culling, the drawing order of map and screen layers (read back
// from the recording renderer), the watermark, fades, view operations and
// the screen geometry.
#include <cstdio>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "Engine/Managers/NodeServices.h"
#include "Engine/Managers/SceneRoadLabels.h"
#include "Engine/Managers/SceneMapResExt.h"
#include "Engine/MapResExt/BuildingItems.h"
#include "Engine/MapResExt/Buildings.h"
#include "Engine/Managers/LayerHost.h"
#include "Engine/Managers/RenderStyleMgr.h"
#include "Engine/Navigation/FollowCar.h"
#include "Engine/QTMap/QTreeNode.h"
#include "../Platform/platform_fixture.h"
#include "engine_fixture.h"
#include "support/overlay_owner.h"
#include "support/recording_nav_instructions_renderer.h"
#include "SearchSys/inc/Common/SunriseSunset.h"
#include "support/vbo_fakes.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "support/clock_calls.h"
#include "support/journal_overlay_owner.h"
#include "support/landmark_draw_counter.h"
#include "support/recording_alarm_query.h"
#include "support/resext_scene.h"
#include "support/journal_overlay_owner.h"

namespace engine_test {
namespace {

// The camera's eye over a map point (map units), at its altitude.
void PlaceEyeAt(CMapController& mc, const vec2i& p) {
  C3DCamera& cam = mc.GetCamera();
  cam.SetPositionS(p.x * 32, cam.GetPosition().y, p.y * 32, nullptr, false);
}

using JournalOverlay = wayline_test::JournalOverlayOwner;

class SceneTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_TRUE(MakeEngine());
    ASSERT_TRUE(scene().GetMapResExtMgr().AddResource(new RecordingExtraResource()));
  }
  void TearDown() override {
    if (engine && engine->GetSceneMgr()) {
      if (overlay) scene().GetMapOverlays()->RemoveQuadtree(overlay);
      scene().SetOverlayCanvas(nullptr);
    }
    overlay.reset();
    overlayOwner.reset();
    EngineTest::TearDown();
  }
  // A quadtree of a journalling owner registered with the scene's overlay
  // manager, drawn through a canvas that only keeps a journal.
  void RegisterOverlay() {
    overlayOwner = std::make_shared<JournalOverlay>();
    overlay = COverlayQuadtreePtr(new COverlayQuadtree());
    TQuadtreeDefinitionPtr d(new TQuadtreeDefinition());
    d->Init(u"Test quadtree", -18000000, -9000000, 16, 8, 281250, 281250, 3, 0);
    ASSERT_TRUE(overlay->Init(d, overlayOwner));
    ASSERT_TRUE(scene().GetMapOverlays()->AddQuadtree(overlay));
    scene().SetOverlayCanvas(&overlayCanvas);
  }
  std::shared_ptr<JournalOverlay> overlayOwner;
  COverlayQuadtreePtr overlay;
  overlay_test::JournalCanvas overlayCanvas;
  // A view of map mapId whose record carries its service's render styles,
  // as a map service's own record does, with those styles at zoom level 0
  // and a low altitude (where the buildings' layers show), as the scene's
  // view update sets them.
  TestView& AttachBuildingsView(uint32 mapId) {
    TestView& view = AttachView(mapId);
    view.record.renderStyleMgr = view.styles();
    engine->SaveViewState(view.record, false);
    engine->LoadViewState(view.record, mapId);
    EXPECT_EQ(view.styles(), scene().GetRenderStyleMgr());
    TLayerHost* host = view.styles()->Host();
    host->altitude = 100;
    host->zoomLevel = 0;
    view.styles()->Update();
    return view;
  }
  // Tile (42, 18) of the map with its buildings asked for (as the map's
  // culling asks for them); null when its header cannot be read.
  static CQTreeNode* BuildingsTile(CQTMapMgr* map) {
    CQTreeNode* node = map->GetNode(TQ7MakeTileId(42, 18, 6), true, false);
    if (!node || !node->IsHeaderRead()) return nullptr;
    node->SetStatus(kTS_LoadBuildings);
    return node;
  }
  // The outline buildings the tile hands to its building buffers.
  static uint32 Listed(CQTreeNode* node) {
    const auto* list = static_cast<const TBuildingList*>(node->GetBuildings());
    return list ? list->count : 0u;
  }
  // The town with its buildings written as map id (MapsRoot).
  std::unique_ptr<mapwriter::Town> WriteTownWithBuildings(uint32 id) {
    mapwriter::TownOptions o;
    o.mapId = id;
    o.buildings = true;
    auto town = std::make_unique<mapwriter::Town>(o);
    town->WriteTo(MapsRoot());
    return town;
  }
  // Map 4 drawn through the vertex-buffer renderer, the flat view over the
  // town's centre at display level 6.
  void ViewTownThrough(vbo_test::FakeVBORenderer& vboRenderer) {
    AttachView(4);
    ASSERT_TRUE(vboRenderer.Start());
    scene().SetMapVBORenderer(&vboRenderer);
    Ticks(4);
    controller().SetView(recti(1068000, 4929600, 1068900, 4931300), 6);
    controller().unitsPerPixel = 2.0;
  }
  // The town viewed through the renderer with its visible tiles read; null
  // when that failed.
  CQTMapMgr* ViewTownRead(vbo_test::FakeVBORenderer& vboRenderer) {
    ViewTownThrough(vboRenderer);
    CQTMapMgr* map = HasFatalFailure() ? nullptr : scene().GetCurrentMap();
    if (map) ReadVisibleHeaders(map);
    return HasFatalFailure() ? nullptr : map;
  }
  // Map 29 (the town with buildings) drawn through the renderer with drawer
  // as the landmark drawer, the camera low over the tiles where the
  // buildings' layers show, the visible tiles read; null when that failed.
  CQTMapMgr* ViewTownBuildingsRead(const mapwriter::Town& town, vbo_test::FakeVBORenderer& vboRenderer,
                                   ILandmarkDrawer& drawer) {
    AttachBuildingsView(29);
    EXPECT_TRUE(scene().InitExtras());
    EXPECT_TRUE(vboRenderer.Start());
    scene().SetMapVBORenderer(&vboRenderer);
    scene().SetLandmarkDrawer(&drawer);
    const int32 left = town.west + 42 * 1600, south = mapwriter::Town::kSouth + 18 * 1600;
    controller().GetCamera().SetPosition(float(left + 1600), 200, float(south + 800));
    Ticks(4);
    controller().SetView(recti(left, south, left + 3200, south + 1600), 6);
    controller().unitsPerPixel = 2.0;
    scene().UpdateViewData(true);
    CQTMapMgr* map = scene().GetCurrentMap();
    if (!map || HasFailure()) return nullptr;
    ReadVisibleHeaders(map);
    return HasFatalFailure() ? nullptr : map;
  }
  // The navigation colour scheme switched in (from a scheme file the colour
  // scheme writes) or out again by the scene's own update, as guidance
  // starting or ending does.
  void SwitchNavigationScheme(bool on) {
    if (on) {
      const std::string file = phone + "Data/Res/Navigation.lgd";
      MakeFile(file);
      tq7ApiImpl::TStringImpl path(file.c_str());
      ASSERT_EQ(CColorScheme::kOk, scene().GetLayerMgr()->GetColorScheme().Save(path, true));
    }
    SetNavigating(on);
    scene().UpdateNavigationScheme();
    ASSERT_EQ(on, scene().IsNavSchemeActive());
  }
  // Culling passes of the map until its visible tiles' headers are read,
  // the test reading the headers the frame asks for, as the loader would.
  void ReadVisibleHeaders(CQTMapMgr* map) {
    bool allLoaded = false;
    for (int pass = 0; pass < 10 && !allLoaded; ++pass) {
      ASSERT_TRUE(map->Culling(allLoaded, controller()));
      for (CQTreeNode* n : map->GetVisibleTiles())
        if (!n->IsHeaderRead()) map->GetNode(n->GetTileId(), true, false);
    }
  }
  // Writes the frame into the build folder for a person to read.
  static void Dump(const char* name, const std::vector<std::string>& frame) {
    std::ofstream out(std::string("frame_") + name + ".txt");
    for (const auto& l : frame) out << l << "\n";
  }
  static std::vector<std::string> Drawing(const std::vector<std::string>& frame) {
    std::vector<std::string> out;
    for (const auto& l : frame)
      if (l.find("CRenderer::Set") != 0 && l.find("CRenderer::PushState") != 0 &&
          l.find("CRenderer::PopState") != 0 && l.find("CRenderer::EnableState") != 0 &&
          l.find("CFontManagerHW") != 0 && l.find("CRenderer::DrawText") != 0 && l.find("CMapService::") != 0 &&
          // the label pass's render state
          l.find("CRenderer::ResetModelTransform") != 0 && l.find("CRenderer::ClearTextBatchFlag") != 0 &&
          l.find("CRenderer::DisableState") != 0 && l.find("CHWBuffer::Flush") != 0)
        out.push_back(l);
    return out;
  }
};

// A map service's layers start from the layer visibilities file in the
// application's resources: limits one view saved there are those of the
// next view made; the 3D buildings' limit switches the render style's
// building layers.
TEST_F(SceneTest, ANewViewTakesTheLayerLimitsSavedInTheResources) {
  TestView& first = AttachView(1, true, 480, 640, true);
  int32 item = 0;
  while (item < 64 && first.layers.GetZoomLimit(CLayerMgr::eRoads, item) == -11) ++item;
  ASSERT_LT(item, 64);
  const int32 limit = first.layers.GetDefaultZoomLimit(CLayerMgr::eRoads, item) == 40 ? 41 : 40;
  ASSERT_EQ(0, first.layers.SetZoomLimit(CLayerMgr::eRoads, item, limit));
  const std::string file = phone + "Data/Res/LayersVisibilities.dat";
  const std::u16string path(file.begin(), file.end());
  tq7ApiImpl::TStringImpl where;
  where.Assign(path.c_str(), int(path.size()));
  ASSERT_EQ(0, first.layers.SaveVisibilities(where, true));

  TestView& second = AttachView(1, true, 480, 640, true);
  EXPECT_EQ(limit, second.layers.GetZoomLimit(CLayerMgr::eRoads, item));
  EXPECT_EQ(limit, second.layers.GetDefaultZoomLimit(CLayerMgr::eRoads, item)) << "read as the file's limits";

  ASSERT_TRUE(second.styles()->GetVisibility(CRenderStyleMgr::eAreas, 16, 0));
  ASSERT_EQ(0, second.layers.SetZoomLimit(CLayerMgr::eAreas, 12, -1));
  EXPECT_FALSE(second.styles()->GetVisibility(CRenderStyleMgr::eAreas, 16, 0)) << "the buildings go with their layer";
}

// A client's change of a layer's zoom limit on a map service of the engine
// updates the visibility of the scene's extension resources as well, at
// the view's altitude.
TEST_F(SceneTest, AZoomLimitChangeUpdatesTheExtensionResourcesToo) {
  TestView& view = AttachView(1, true, 480, 640, true);
  view.layers.Host()->altitude = 250.0f;
  size_t mark = Mark();
  int32 items = 0;
  for (int32 item = 0; item < 64 && items == 0; ++item) items += view.layers.SetZoomLimit(CLayerMgr::eRoads, item, 60) == 0;
  ASSERT_EQ(1, items);
  EXPECT_EQ(1, CountSince(mark, "ExtraResource::UpdateVisibility 250.00"));
  mark = Mark();
  EXPECT_EQ(-4, view.layers.SetZoomLimit(7, 0, 60));
  EXPECT_EQ(0, CountSince(mark, "ExtraResource::UpdateVisibility")) << "a refused change updates nothing";
}

TEST_F(SceneTest, CreateViewStateSetsTheViewDefaults) {
  TMapViewState record;
  record.showMapLayers = record.cursorVisible = record.arFade = true;
  record.redrawMask = 7;
  ASSERT_TRUE(engine->CreateViewState(record, 0, 0, 481, 641));
  EXPECT_EQ(240, record.mapCentre.x);
  EXPECT_EQ(320, record.mapCentre.y);
  EXPECT_FALSE(record.cursorVisible);
  EXPECT_FALSE(record.zoomAction.running);
  EXPECT_FALSE(record.moveAction.running);
  EXPECT_EQ(4, record.moveAction.value);
  EXPECT_FALSE(record.turnAction.running);
  EXPECT_EQ(8, record.turnAction.value);
  EXPECT_FALSE(record.arFade);
  EXPECT_FALSE(record.showMapLayers);
  EXPECT_EQ(0u, record.redrawMask);
  EXPECT_EQ(0.0, record.mapScale);
  EXPECT_EQ(255, record.cameraFade);
  EXPECT_EQ(0.0f, record.cameraAlpha);
  EXPECT_EQ(CEngine::kStartupDone, record.startupState);
  EXPECT_FALSE(record.renderingActive);
  EXPECT_NE(nullptr, record.mapController);
  EXPECT_NE(nullptr, record.infoTool);
  EXPECT_EQ(FLT_MAX, scene().GetStoredArView()[0]);
  delete record.mapController;
  delete record.infoTool;
}

TEST_F(SceneTest, TheInfoToolOfTheShownViewReadsThisScene) {
  TMapViewState record;
  ASSERT_TRUE(engine->CreateViewState(record, 0, 0, 481, 641));
  ASSERT_NE(nullptr, record.infoTool);
  scene().RestoreViewState(record);
  scene().SetCursorPosition(vec2i{30, 40});
  IInfoToolHost& host = record.infoTool->Host();
  EXPECT_EQ(30, host.GetCursor().x);
  EXPECT_EQ(40, host.GetCursor().y);
  EXPECT_TRUE(host.IsPickingOn());
  EXPECT_EQ(scene().GetLabelMgr(), host.GetLabelMgr());
  // a view state put away no longer reads the scene
  scene().ReleaseViewState();
  EXPECT_FALSE(record.infoTool->Host().IsPickingOn());
  EXPECT_EQ(nullptr, record.infoTool->Host().GetLabelMgr());
  delete record.mapController;
  delete record.infoTool;
}

// The info tool's pulse keeps the shown view redrawing while it runs and
// lets the frames stop when it is over.
TEST_F(SceneTest, AnInfoToolPulseRedrawsTheSceneWhileItRuns) {
  TestView& v = AttachView(7);
  Ticks(40);
  CInfoToolMgr* tool = v.record.infoTool;
  ASSERT_NE(nullptr, tool);
  ASSERT_EQ(0u, scene().GetRedrawMask());
  tool->StartPulse(600000, true);
  EXPECT_EQ(3u, scene().GetRedrawMask() & 3u) << "the start asks for a frame";
  Tick();
  ASSERT_TRUE(tool->IsPulsing());
  ASSERT_EQ(0u, scene().GetRedrawMask() & 1u);
  tool->GetPulsePercent();
  EXPECT_EQ(3u, scene().GetRedrawMask() & 3u) << "a running pulse asks for the next frame";
  tool->StopPulse();
  Tick();
  ASSERT_EQ(0u, scene().GetRedrawMask() & 1u);
  EXPECT_EQ(100u, tool->GetPulsePercent());
  EXPECT_EQ(0u, scene().GetRedrawMask() & 3u) << "an ended pulse asks for nothing";
}

// A house number stays among the kept labels while the camera looks
// steeply down from low above the street, and goes once it does not.
TEST_F(SceneTest, HouseNumbersAreKeptOnlyInALowSteepView) {
  AttachView(7);
  Ticks(10);
  ASSERT_NE(nullptr, scene().GetCurrentMap());
  THouseNumberLabel::TAltObject visible;
  visible.flags = 1;
  struct Case {
    float altitude, tilt;
    bool kept;
  } cases[] = {{120.0f, 60.0f, true}, {400.0f, 60.0f, false}, {120.0f, 40.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.altitude << " " << c.tilt);
    controller().MoveCameraTo(vec2i(1068300, 4929900), c.altitude, true);  // over the town
    controller().SetTilt(c.tilt, false, false);
    controller().UpdateView(false);
    ASSERT_NEAR(c.altitude, controller().GetCamera().GetAltitude(), 1.0f);
    ASSERT_NEAR(c.tilt, controller().GetCamera().GetTiltAngle(), 0.5f);
    THouseNumberLabel* number = new THouseNumberLabel();
    number->m_nLayer = kLayerHNRS;
    number->m_nMapId = 7;
    number->m_pAltObject = &visible;
    labels().AddLabel(number);
    labels().UpdateKeptLabels();
    EXPECT_EQ(c.kept, HasLabel(number));
    if (HasLabel(number)) labels().ClearLabels(false);
  }
}

TEST_F(SceneTest, TheCurrentMapCoversItsWorldSquares) {
  AttachView(7);
  ASSERT_TRUE(scene().CullWorldData());  // the town's covered squares are taken
  CWorldData& world = scene().GetWorldMap().data;
  // No frame has updated the world data's grid level from the camera yet:
  // it is still level 1.
  EXPECT_EQ(1u, world.GetLevel());
  world.SetLevel(0, true);
  // Level 0 squares 0 to 2 of the bottom row; the town covers 1 and 2.
  ASSERT_TRUE(world.Culling(recti(-18000000, -9000000, -4500001, -4500001)));
  ASSERT_EQ(3u, world.Visible().size());
  EXPECT_EQ(-1, world.Visible()[0]->GetCoverId());
  EXPECT_EQ(7, world.Visible()[1]->GetCoverId());
  EXPECT_EQ(7, world.Visible()[2]->GetCoverId());
  // Without the map layers no map covers the world.
  scene().HideMapLayers();
  ASSERT_TRUE(world.Culling(recti(-18000000, -9000000, -4500001, -4500001)));
  for (const CSquareData* s : world.Visible()) EXPECT_EQ(-1, s->GetCoverId());
}

// The current map's own world-map database reads the world squares the map
// covers: their covered lands are the map's, the others' lands the world
// file's; without a current map the world file alone is read.
TEST_F(SceneTest, TheCurrentMapsWorldDatabaseReadsTheSquaresItCovers) {
  auto worldWithLand = [](int country) {
    wwm_test::Writer w;
    wwm_test::Area land;
    land.cls = country;
    land.count = 5;
    land.stored = {{1000, 1000}, {200000, 1000}, {200000, 200000}, {1000, 200000}};
    for (uint32 square : {0u, 1u}) w.blocks[wwm_test::Writer::kLands][0][square] = wwm_test::AreaRecord(land);
    return w.Build();
  };
  DestroyEngine();
  views.clear();
  wayline_test::WriteFile(phone + "Data/Res/WWM.mmd", worldWithLand(17));
  ASSERT_TRUE(MakeEngine());
  mapwriter::TownOptions o;
  o.mapId = 7;
  o.mmd = worldWithLand(0x22);
  writtenMaps.insert(7);
  mapwriter::Town(o).WriteTo(MapsRoot());
  AttachView(7);
  ASSERT_TRUE(scene().CullWorldData());
  CWorldData& world = scene().GetWorldMap().data;
  world.SetLevel(0, true);
  auto countries = [](const CSquareData::TLands& lands) {
    std::vector<int32> out;
    for (const auto& l : lands) out.push_back(l.country);
    return out;
  };
  // level 0 squares 0 and 1 of the bottom row: the town covers square 1
  ASSERT_TRUE(world.Culling(recti(-18000000, -9000000, -9000001, -4500001)));
  ASSERT_EQ(2u, world.Visible().size());
  const CSquareData& open = *world.Visible()[0];
  const CSquareData& covered = *world.Visible()[1];
  ASSERT_EQ(-1, open.GetCoverId());
  ASSERT_EQ(7, covered.GetCoverId());
  EXPECT_EQ(std::vector<int32>{17}, countries(open.m_Lands));
  EXPECT_EQ(std::vector<int32>{17}, countries(covered.m_Lands));
  EXPECT_EQ(std::vector<int32>{0x22}, countries(covered.m_CoveredLands)) << "the map's own world database";

  // the map goes: the world file alone
  scene().ReleaseMap(false);
  ASSERT_TRUE(scene().CullWorldData());
  ASSERT_TRUE(world.Culling(recti(-18000000, -9000000, -9000001, -4500001)));
  ASSERT_EQ(2u, world.Visible().size());
  for (const CSquareData* s : world.Visible()) {
    EXPECT_EQ(-1, s->GetCoverId());
    EXPECT_TRUE(s->m_CoveredLands.empty());
  }
}

TEST_F(SceneTest, AFlatCameraTakesTheWholeNearThreshold) {
  AttachView(7);
  CWorldData& world = scene().GetWorldMap().data;
  C3DCamera& camera = controller().GetCamera();
  const float nearAltitude = controller().WorldDetailAltitude();
  // Above 0.6 of the near threshold: level 0 only for a flat camera.
  camera.SetPosition(0, nearAltitude * 0.75f, 0);
  ASSERT_FLOAT_EQ(nearAltitude * 0.75f, camera.GetAltitude());
  camera.Set3DMode();
  scene().GetWorldMap().UpdateLevel();
  EXPECT_EQ(1u, world.GetLevel());
  camera.SetFlatMode();
  scene().GetWorldMap().UpdateLevel();
  EXPECT_EQ(0u, world.GetLevel());
  camera.SetPosition(0, nearAltitude * 0.5f, 0);
  camera.Set3DMode();
  scene().GetWorldMap().UpdateLevel();
  EXPECT_EQ(0u, world.GetLevel());
}

// A world square whose lands cannot be read leaves the view empty and
// records a square-read failure (type 7) of the world data in the calling
// thread's error record.
TEST_F(SceneTest, AnUnreadableWorldSquareRecordsASquareReadError) {
  wwm_test::Writer w;
  w.blocks[wwm_test::Writer::kLands][0][20] = wwm_test::Bytes{};  // present, but of size 0
  DestroyEngine();
  views.clear();
  wayline_test::WriteFile(phone + "Data/Res/WWM.mmd", w.Build());
  ASSERT_TRUE(MakeEngine());
  AttachView(7);
  CWorldData& world = scene().GetWorldMap().data;
  world.SetLevel(0, true);
  tq7PException* before = tq7PException::GetLast();
  const int32 typeBefore = before ? before->type : 0;
  ASSERT_NE(7, typeBefore);
  // square 20 of level 0: column 4, row 2
  ASSERT_TRUE(world.Culling(recti(0, 0, 4499999, 4499999)));
  EXPECT_TRUE(world.Visible().empty());
  tq7PException* record = tq7PException::GetLast();
  ASSERT_NE(nullptr, record);
  EXPECT_EQ(7, record->type);
  EXPECT_NE(std::u16string::npos, std::u16string(record->file).find(u"WorldData")) << "the world data's source";
}

TEST_F(SceneTest, IsPositionOnMapWidensTheRadiusUntilAHit) {
  struct Case {
    int32 country, distance;  // the country's land starts this far east of the position
    bool expected;
  } cases[] = {
      {17, 1000000, false},
      {17, 0, true},
      {17, 25000, true},  // a probe 10000 east reaches it with radius 20000 only
      {13, 0, false},     // another map found first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    // The world map's square at the origin holds the country's land.
    wwm_test::Writer w;
    wwm_test::Area land;
    land.cls = c.country;
    land.count = 5;
    land.stored = {{100 + c.distance, 0}, {200000 + c.distance, 0}, {200000 + c.distance, 1000}, {100 + c.distance, 1000}};
    w.blocks[wwm_test::Writer::kLands][0][20] = wwm_test::AreaRecord(land);
    DestroyEngine();
    // the views of the engine that went (a new engine would overwrite their records)
    views.clear();
    wayline_test::WriteFile(phone + "Data/Res/WWM.mmd", w.Build());
    ASSERT_TRUE(MakeEngine());
    AttachView(7);
    CInstalledMapsList& maps = *scene().GetInstalledMaps();
    for (uint32 id : {3u, 7u}) {
      auto* e = new CInstalledMapsList::TMapEntry();
      e->mapId = id;
      e->pairs.push_back(uint16(id + 10));  // map 3 has country 13, map 7 country 17
      ASSERT_TRUE(maps.Append(e));
    }
    EXPECT_EQ(c.expected, scene().IsPositionOnMap(nullptr, vec2i{100, 200}));
    EXPECT_EQ(c.distance == 0 ? c.country : -1, scene().GetWorldMap().data.GetCountryAt(vec2i{100, 200}, 5000));
  }
  // Without a map given and none current: no search.
  scene().ReleaseMap(false);
  EXPECT_FALSE(scene().IsPositionOnMap(nullptr, vec2i{100, 200}));
}

TEST_F(SceneTest, MapCreationReadsTheBuildingsSection) {
  const std::string root = MapsRoot();
  struct Case {
    uint32 mapId;
    int cut;  // bytes of the written section kept; -1 all of it
    bool opens;
    bool dataset;
  } cases[] = {{21, -1, true, true}, {22, 9, false, false}, {23, 0, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mapId);
    mapwriter::TownOptions o;
    o.mapId = c.mapId;
    o.buildings = true;
    mapwriter::Town town(o);
    if (c.cut >= 0) {
      town.blocks.buildings.resize(size_t(c.cut));
      town.mapFile = mapwriter::MapFile(town.blocks);
    }
    town.WriteTo(root);
    log().lines.clear();
    CQTMultiMapMgr& maps = scene().GetMultiMapMgr();
    CQTMapMgr* map = maps.CreateMap(c.mapId);
    EXPECT_EQ(c.opens, map != nullptr);
    EXPECT_EQ(c.opens ? 0 : 1, log().CountLevel(TQ7_LOG_ERROR, "CreateMap() : LoadBuildingsRes failed"));
    if (!map) continue;
    CBuildingDataset* buildings = nullptr;
    maps.GetMapData(c.mapId, nullptr, &buildings);
    ASSERT_EQ(c.dataset, buildings != nullptr);
    if (buildings) {
      EXPECT_EQ(recti(town.buildingsRect[0], town.buildingsRect[1], town.buildingsRect[2], town.buildingsRect[3]),
                buildings->GetRect());
      ASSERT_EQ(3u, buildings->Keys().size());
      EXPECT_EQ(10u, buildings->Keys()[0].key);
      EXPECT_EQ(30u, buildings->Keys()[2].key);
      EXPECT_EQ(c.mapId, buildings->GetMapId());
    }
    maps.ReleaseMap(c.mapId);
  }
}

// The detailed tiles of a map with buildings read their buildings blocks
// into the map's dataset: the outline buildings of tile (42, 18) reach the
// vertex buffers' list; releasing the tile's contents gives them back.
TEST_F(SceneTest, DetailedTilesLoadTheirOutlineBuildings) {
  mapwriter::TownOptions o;
  o.mapId = 24;
  o.buildings = true;
  mapwriter::Town town(o);
  town.WriteTo(MapsRoot());
  AttachBuildingsView(5);
  CQTMultiMapMgr& maps = scene().GetMultiMapMgr();
  CQTMapMgr* map = maps.CreateMap(24);
  ASSERT_NE(nullptr, map);
  CQTreeNode* node = map->GetNode(TQ7MakeTileId(42, 18, 6), true, false);
  ASSERT_TRUE(node && node->IsHeaderRead());
  node->SetStatus(kTS_LoadBuildings);  // the map's culling asks for the buildings
  ASSERT_TRUE(node->LoadResources_Offbrd(map));
  const auto* list = static_cast<const TBuildingList*>(node->GetBuildings());
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(town.outlines.at(node->GetTileId()).size(), list->count);
  auto* data = static_cast<TBuildingNodeData*>(node->GetBuildingData());
  ASSERT_NE(nullptr, data);
  EXPECT_EQ(node->GetRect(), data->rect);
  node->ReleaseResources();
  EXPECT_EQ(nullptr, node->GetBuildings());
  EXPECT_EQ(nullptr, node->GetBuildingData());
  maps.ReleaseMap(24);
}

// The buildings loader on later frames: the outline buildings go while
// layer "3DOL" is hidden (the landmarks stay) and are read again from the
// tile's block when it shows; a map without a buildings dataset fails the
// tile with its own error kind.
TEST_F(SceneTest, HiddenOutlineBuildingsAreDroppedAndReadAgainWhenShown) {
  const auto town = WriteTownWithBuildings(25);
  CQTMultiMapMgr& maps = scene().GetMultiMapMgr();
  CQTMapMgr* map = maps.CreateMap(25);
  ASSERT_NE(nullptr, map);
  wayline_test::PlainResExtScene layers;  // everything in view
  layers.view = recti(-1000000000, -1000000000, 1000000000, 1000000000);
  CSceneBuildingsLoader loader(&layers, nullptr);
  IMapBuildingsLoader* before = map->GetScene()->GetBuildingsLoader();
  map->GetScene()->SetBuildingsLoader(&loader);
  CQTreeNode* node = BuildingsTile(map);
  ASSERT_NE(nullptr, node);
  const uint32 outlines = uint32(town->outlines.at(node->GetTileId()).size());
  ASSERT_GT(outlines, 0u);
  auto listed = [&] { return Listed(node); };
  ASSERT_TRUE(node->LoadResources_Offbrd(map));
  EXPECT_EQ(outlines, listed());
  const void* record = node->GetBuildingData();
  struct Frame {
    bool shown;
    uint32 listed;
  } frames[] = {{false, 0}, {false, 0}, {true, outlines}, {true, outlines}, {false, 0}, {true, outlines}};
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.shown);
    if (f.shown)
      layers.hiddenLayers.erase("3DOL");
    else
      layers.hiddenLayers.insert("3DOL");
    ASSERT_TRUE(node->LoadResources_Offbrd(map));
    EXPECT_EQ(f.listed, listed());
    EXPECT_EQ(record, node->GetBuildingData());  // the same record throughout
  }
  node->ReleaseResources();
  EXPECT_EQ(nullptr, node->GetBuildingData());
  map->GetScene()->SetBuildingsLoader(before);
  maps.ReleaseMap(25);
}

TEST_F(SceneTest, ATileOfAMapWithoutBuildingsDatasetFailsItsBuildingsLoad) {
  WriteTownWithBuildings(26);
  CQTMultiMapMgr& maps = scene().GetMultiMapMgr();
  // the map is made without a loader, so it holds no buildings dataset
  CMapScene& mapScene = scene().GetMapScene();
  IMapBuildingsLoader* before = mapScene.GetBuildingsLoader();
  mapScene.SetBuildingsLoader(nullptr);
  CQTMapMgr* map = maps.CreateMap(26);
  mapScene.SetBuildingsLoader(before);
  ASSERT_NE(nullptr, map);
  CQTreeNode* node = map->GetNode(TQ7MakeTileId(42, 18, 6), true, false);
  ASSERT_TRUE(node && node->IsHeaderRead());
  node->SetStatus(kTS_LoadBuildings);
  EXPECT_FALSE(node->LoadResources_Offbrd(map));
  EXPECT_EQ(CQTreeNode::kTE_NoBuildings, node->GetLoadError());
  EXPECT_EQ(nullptr, node->GetBuildingData());
  maps.ReleaseMap(26);
}

// The buildings resource follows the current map: selecting a map with
// buildings makes that map's dataset current, a map without them or no map
// makes none current, and a closed map's dataset leaves the resource's list.
TEST_F(SceneTest, TheBuildingsResourceTakesTheCurrentMapsDataset) {
  AttachView(5);
  ASSERT_TRUE(scene().InitExtras());
  auto* resource = dynamic_cast<CBuildings*>(scene().GetMapResExtMgr().GetResource(CBuildings::kKind));
  ASSERT_NE(nullptr, resource);
  mapwriter::TownOptions o;
  o.mapId = 27;
  o.buildings = true;
  mapwriter::Town(o).WriteTo(MapsRoot());
  ASSERT_TRUE(scene().SelectMap(27));
  CBuildingDataset* dataset = nullptr;
  scene().GetMultiMapMgr().GetMapData(27, nullptr, &dataset);
  ASSERT_NE(nullptr, dataset);
  EXPECT_EQ(dataset, resource->GetCurrent());
  EXPECT_EQ(dataset, resource->GetCurrentDataset());
  EXPECT_EQ(dataset, resource->FindDataset(27));
  // map 5 has no buildings section: nothing current, and map 27 was closed
  ASSERT_TRUE(scene().SelectMap(5));
  EXPECT_EQ(nullptr, resource->GetCurrent());
  EXPECT_EQ(nullptr, resource->FindDataset(27));
  for (uint32 i = 0; i < resource->GetDatasetCount(); ++i) EXPECT_NE(dataset, resource->GetDataset(i));
  // back on 27 (a new dataset of the reopened map), then no map at all
  ASSERT_TRUE(scene().SelectMap(27));
  ASSERT_NE(nullptr, resource->GetCurrent());
  EXPECT_EQ(27u, resource->GetCurrent()->GetMapId());
  EXPECT_TRUE(scene().ReleaseMap(false));
  EXPECT_EQ(nullptr, resource->GetCurrent());
  EXPECT_EQ(nullptr, resource->FindDataset(27));
}

// The buildings follow the scene's layer table: layer "3DBL" shows or hides
// the whole resource, layer "3DOL" keeps the outline buildings of a tile in
// memory (hidden: the tile's record drops them, shown: they are read again
// from the tile's block).
TEST_F(SceneTest, TheLayerTableShowsAndHidesTheBuildings) {
  TestView& view = AttachBuildingsView(5);
  ASSERT_TRUE(scene().InitExtras());
  auto* resource = dynamic_cast<CBuildings*>(scene().GetMapResExtMgr().GetResource(CBuildings::kKind));
  ASSERT_NE(nullptr, resource);
  const auto town = WriteTownWithBuildings(28);
  ASSERT_TRUE(scene().SelectMap(28));
  CQTMapMgr* map = scene().GetCurrentMap();
  ASSERT_NE(nullptr, map);
  CQTreeNode* node = BuildingsTile(map);
  ASSERT_NE(nullptr, node);
  const uint32 outlines = uint32(town->outlines.at(node->GetTileId()).size());
  ASSERT_GT(outlines, 0u);
  auto listed = [&] { return Listed(node); };
  const struct {
    bool buildings, outlines;
    int32 visible;
    uint32 listed;
  } frames[] = {{true, true, 1, outlines}, {true, false, 1, 0}, {false, false, 0, 0},
                {false, true, 0, outlines}, {true, true, 1, outlines}};
  for (const auto& f : frames) {
    SCOPED_TRACE(testing::Message() << f.buildings << f.outlines);
    view.styles()->SetAreaVisible(CRenderStyleMgr::eAreas, 16, f.buildings);
    view.styles()->SetAreaVisible(CRenderStyleMgr::eAreas, 17, f.outlines);

    ASSERT_TRUE(resource->UpdateVisibility(0));
    EXPECT_EQ(f.visible, resource->GetVisible());
    ASSERT_TRUE(node->LoadResources_Offbrd(map));
    EXPECT_EQ(f.listed, listed());
  }
}

// The scene's view state carries the buildings' visibility: restoring a
// state gives back the visibility it was saved with, whatever the layer
// table made of it since.
TEST_F(SceneTest, AViewStateGivesBackTheBuildingsVisibilityItWasSavedWith) {
  TestView& view = AttachBuildingsView(5);
  ASSERT_TRUE(scene().InitExtras());
  auto* resource = dynamic_cast<CBuildings*>(scene().GetMapResExtMgr().GetResource(CBuildings::kKind));
  ASSERT_NE(nullptr, resource);
  for (const bool saved : {false, true}) {
    SCOPED_TRACE(saved);
    view.styles()->SetAreaVisible(CRenderStyleMgr::eAreas, 16, saved);
    ASSERT_TRUE(resource->UpdateVisibility(0));
    ASSERT_EQ(int32(saved), resource->GetVisible());
    scene().SaveViewState(view.record, false);
    view.styles()->SetAreaVisible(CRenderStyleMgr::eAreas, 16, !saved);
    ASSERT_TRUE(resource->UpdateVisibility(0));
    ASSERT_EQ(int32(!saved), resource->GetVisible());
    scene().RestoreViewState(view.record);
    EXPECT_EQ(int32(saved), resource->GetVisible());
    EXPECT_EQ(saved, resource->IsActive());
  }
}

// The outline buildings get their edge indices only in the edge variant of
// the platform (mode value 48; the scene runs without a services manager,
// so the hardware switch counts as on).
TEST_F(SceneTest, OutlineEdgesFollowThePlatformsModeValue) {
  AttachBuildingsView(5);
  const auto town = WriteTownWithBuildings(30);
  CQTMapMgr* map = scene().GetMultiMapMgr().CreateMap(30);
  ASSERT_NE(nullptr, map);
  const struct {
    uint32 variant;
    bool edges;
  } cases[] = {{0x10030, true}, {0x10010, false}, {0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.variant);
    tq7Platform::SetAppVariant(c.variant);
    CQTreeNode* node = BuildingsTile(map);
    ASSERT_NE(nullptr, node);
    ASSERT_TRUE(node->LoadResources_Offbrd(map));
    const auto* data = static_cast<const TBuildingNodeData*>(node->GetBuildingData());
    ASSERT_TRUE(data && data->count > 0);
    uint32 edges = 0;
    for (uint32 i = 0; i < data->count; ++i) {
      if (data->items[i]->GetType() != CBuildingItem::kOutline) continue;
      const auto* item = static_cast<const CBuildingOutlineItem*>(data->items[i]);
      for (int32 k = 0; k < item->GetPolygonCount(); ++k) edges += item->GetPolygons()[k].edgeCount;
    }
    EXPECT_EQ(c.edges, edges > 0);
    node->ReleaseResources();
  }
  tq7Platform::SetAppVariant(0);
  scene().GetMultiMapMgr().ReleaseMap(30);
}

// The culling of a tile's 3D landmark follows the engine's camera: seen
// from above it is shown, with the camera far beside it it is not.
TEST_F(SceneTest, TheTileLandmarkIsCulledByTheEnginesView) {
  AttachView(5);
  ASSERT_TRUE(scene().InitExtras());
  mapwriter::TownOptions o;
  o.mapId = 28;
  o.buildings = true;
  const mapwriter::Town town(o);
  town.WriteTo(MapsRoot());
  ASSERT_TRUE(scene().SelectMap(28));
  CQTMapMgr* map = scene().GetCurrentMap();
  ASSERT_NE(nullptr, map);
  CQTreeNode* node = map->GetNode(town.landmarkTile, true, false);
  ASSERT_TRUE(node && node->IsHeaderRead());
  node->SetStatus(kTS_LoadBuildings);
  ASSERT_TRUE(node->LoadResources_Offbrd(map));
  auto* data = static_cast<TBuildingNodeData*>(node->GetBuildingData());
  ASSERT_NE(nullptr, data);
  CBuildingItem* landmark = nullptr;
  for (uint32 i = 0; i < data->count; ++i)
    if (data->items[i]->GetType() == CBuildingItem::kLandmark) landmark = data->items[i];
  ASSERT_NE(nullptr, landmark);
  const recti at = landmark->GetRect();
  IMapBuildingsLoader* loader = map->GetScene()->GetBuildingsLoader();
  ASSERT_NE(nullptr, loader);
  const vec2i centre((at.left + at.right) / 2, (at.top + at.bottom) / 2);
  struct Case {
    const char* name;
    vec2i eye;
    float altitude;
    bool shown;
  } cases[] = {
      {"above it", centre, 1500.f, true},
      {"beside it", centre + vec2i(20000, 0), 1500.f, false},
      {"above it again", centre + vec2i(10, 10), 800.f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    controller().MoveCameraTo(c.eye, c.altitude, true);
    controller().UpdateView(false);
    ASSERT_TRUE(loader->CullTileBuildings(map, *node));
    EXPECT_EQ(c.shown, landmark->IsVisible());
  }
  node->ReleaseResources();
}

// A landmark's texture is read again under the scene's map-data lock: the
// extension resources' host takes and gives back that lock.
TEST_F(SceneTest, TheExtensionResourcesTakeTheScenesMapDataLock) {
  IMapResExtScene& host = scene().GetMapResExtScene();
  tq7PCriticalSection& lock = *scene().GetCriticalSection();
  auto freeElsewhere = [&] {
    int32 got = 0;
    std::thread other([&] {
      got = lock.Lock(0);
      if (got) lock.Unlock();
    });
    other.join();
    return got != 0;
  };
  ASSERT_TRUE(freeElsewhere());
  host.LockMapData();
  EXPECT_FALSE(freeElsewhere()) << "held by the resource";
  host.LockMapData();  // the lock is recursive
  host.UnlockMapData();
  EXPECT_FALSE(freeElsewhere());
  host.UnlockMapData();
  EXPECT_TRUE(freeElsewhere());
}

TEST_F(SceneTest, SelectMapOfTheCurrentIdTouchesNothing) {
  AttachView(5);
  ASSERT_NE(nullptr, scene().GetCurrentMap());
  // the controller is not set up again: its level limit stays as it was
  const int32 limit = controller().GetLevelLimit();
  controller().SetBaseMap(nullptr);
  size_t mark = Mark();
  EXPECT_TRUE(scene().SelectMap(5));
  EXPECT_TRUE(Since(mark).empty());
  EXPECT_EQ(limit, controller().GetLevelLimit());
  EXPECT_EQ(nullptr, controller().BaseMap());
  // Another id: detach, take, reset the world map, re-initialise the
  // controller, attach.
  WriteMap(6);
  CQTMapMgr* before = scene().GetCurrentMap();
  EXPECT_TRUE(before->IsAttached());
  scene().GetMultiMapMgr().CreateMap(5);  // held beyond the switch, to look at
  ASSERT_TRUE(scene().SetGlobeMode(true));  // as the globe view left it
  EXPECT_TRUE(scene().SelectMap(6));
  // set up over the new map's base map, and the map view chosen again below
  // the globe altitude
  ASSERT_NE(nullptr, controller().BaseMap());
  EXPECT_NE(CMapController::kUnset, controller().GetLevelLimit());
  EXPECT_FALSE(scene().IsGlobeMode());
  EXPECT_FALSE(before->IsAttached());
  scene().GetMultiMapMgr().ReleaseMap(5);
  ASSERT_NE(nullptr, scene().GetCurrentMap());
  EXPECT_EQ(6u, scene().GetCurrentMap()->GetMapId());
  EXPECT_TRUE(scene().GetCurrentMap()->IsAttached());
  // the map left is closed; the one shown is held once
  EXPECT_EQ(0u, scene().GetMultiMapMgr().GetRefCount(5));
  EXPECT_EQ(1u, scene().GetMultiMapMgr().GetRefCount(6));
  // no map file of the id: nothing is shown
  EXPECT_FALSE(scene().SelectMap(8));
  EXPECT_EQ(nullptr, scene().GetCurrentMap());
  EXPECT_EQ(0u, scene().GetMultiMapMgr().GetMapCount());
}

TEST_F(SceneTest, KeyActionStopsAndTheirRedraws) {
  AttachView();
  Ticks(4);
  scene().StartZoomAction(2);
  EXPECT_TRUE(scene().GetZoomAction().running);
  engine->StopRendering();  // clears the engine's redraw flag
  scene().StopZoomAction();
  EXPECT_FALSE(scene().GetZoomAction().running);
  EXPECT_EQ(3u, scene().GetRedrawMask() & 3u);
  EXPECT_TRUE(engine->NeedsRedraw());

  TestView& v = *views[0];
  engine->SaveViewState(v.record, false);
  v.record.redrawMask = 0;
  engine->LoadViewState(v.record, 1);
  engine->StopRendering();
  scene().StartTurnAction(3);
  scene().StopTurnAction(0);
  EXPECT_FALSE(scene().GetTurnAction().running);
  EXPECT_EQ(8, scene().GetTurnAction().value);
  EXPECT_EQ(0u, scene().GetRedrawMask());
  EXPECT_FALSE(engine->NeedsRedraw());
  scene().StartMoveAction(1);
  scene().StopMoveAction();
  EXPECT_EQ(4, scene().GetMoveAction().value);
  EXPECT_EQ(3u, scene().GetRedrawMask());
}

TEST_F(SceneTest, ARequestedStopIsCarriedOutByTheNextFrame) {
  AttachView();
  StartFreeView();
  scene().StartZoomAction(1);
  scene().StartMoveAction(2);
  scene().StartTurnAction(3);
  for (int i = 0; i < 3; ++i) scene().RequestActionStop(i);
  Tick();
  EXPECT_FALSE(scene().GetZoomAction().running);
  EXPECT_FALSE(scene().GetMoveAction().running);
  EXPECT_FALSE(scene().GetTurnAction().running);
  EXPECT_EQ(0, scene().GetTurnAction().stopRequest);
}

TEST_F(SceneTest, NavigationFlagsUpdateOnlyTheNavigationDisplay) {
  AttachView();
  Ticks(4);
  scene().SetRedrawFlags(2);
  const TLabelItemBase* orphan = PlantOrphanLabel();
  size_t mark = Mark();
  Tick();
  EXPECT_TRUE(HasLabel(orphan)) << "no label collection";
  EXPECT_EQ(0u, scene().GetRedrawMask());
  // Level 2 asked for and drawn.
  EXPECT_EQ(1, Frames(mark));
  EXPECT_EQ(0, engine->GetRedrawLevel());
}

TEST_F(SceneTest, FullFlagsRunTheCullingInOrder) {
  AttachView(4);
  RegisterOverlay();
  Ticks(4);
  scene().SetRedrawFlags(3);
  const TLabelItemBase* orphan = PlantOrphanLabel();
  size_t mark = Mark();
  const int drawn = views[0]->service.framesDrawn;
  Tick();
  EXPECT_FALSE(HasLabel(orphan)) << "the labels were collected";
  std::vector<std::string> culling =
      Filter(Since(mark), {"Overlay::Cull", "ExtraResource::", "CRenderer::BeginFrame"});
  culling.resize(std::find(culling.begin(), culling.end(), "CRenderer::BeginFrame") - culling.begin() + 1);
  std::vector<std::string> expected = {"Overlay::Cull", "ExtraResource::Culling", "CRenderer::BeginFrame"};
  EXPECT_EQ(expected, culling);
  // the map culled: its top-level tiles read
  EXPECT_TRUE(scene().GetCurrentMap()->AreVisibleTilesLoaded());
  EXPECT_EQ(0u, scene().GetRedrawMask());
  EXPECT_EQ(drawn + 1, views[0]->service.framesDrawn);
  EXPECT_EQ(0, views[0]->service.GetTilesInViewStatus(false)) << "all loaded";
}

TEST_F(SceneTest, AllDataLoadedNeedsWorldMapAndOverlays) {
  AttachView(4, true, 480, 640, true);
  RegisterOverlay();
  Ticks(4);
  // The tiles status of the frame the service was told of: 0 all loaded.
  CMapService& service = views[0]->service;
  auto frameStatus = [&]() {
    const int drawn = service.framesDrawn;
    OneFrame();
    EXPECT_EQ(drawn + 1, service.framesDrawn);
    return service.GetTilesInViewStatus(false);
  };
  EXPECT_EQ(0, frameStatus());
  overlayOwner->failCollect = true;
  EXPECT_EQ(1, frameStatus());
  overlayOwner->failCollect = false;
  // Online, a map that is not installed is waited for.
  engine->GetOffboard()->state = 2;
  EXPECT_EQ(1, service.SetMap(7));
  EXPECT_EQ(7u, service.GetPendingMapId());
  EXPECT_EQ(1, frameStatus());
}

TEST_F(SceneTest, MapModeFrameOrder) {
  AttachView(4);
  RegisterOverlay();
  ASSERT_TRUE(controller().SetViewMode(true, false, false));  // the 3-D view
  ASSERT_EQ(0, controller().GetCamera().GetMode());
  views[0]->service.ShowWatermark();
  scene().ShowCursor(true);
  Ticks(4);
  MarkLabelPass();
  std::vector<std::string> frame = OneFrame();
  EXPECT_TRUE(LabelPassRan());
  Dump("map_mode", frame);
  std::vector<std::string> expected = {
      "CRenderer::BeginFrame",
      "Overlay::Draw",
      "ExtraResource::Render",
      "CSurfaceRenderer::DrawShadows",
      "CSurfaceRenderer::EndFrame 0 0",
      "CNavigationSys::DrawSymbols",
      "CCompassRenderer::Render",
      "CVisualAlarm::RenderSpeedAlarmH",
      "CCursorRenderer::Render",
      "CWatermarkText::Render",
      "CRenderer::EndFrame",
  };
  EXPECT_EQ(expected, Drawing(frame));
  // The watermark text is drawn between the selection and the compass (the
  // label pass has its own text batches before).
  // (the scale bar's text comes after the compass)
  const auto symbols = std::find(frame.begin(), frame.end(), "CNavigationSys::DrawSymbols");
  const auto begin = std::find(symbols, frame.end(), "CFontManagerHW::BeginTextBatch");
  const auto end = std::find(begin, frame.end(), "CFontManagerHW::EndTextBatch");
  const auto compass = std::find(frame.begin(), frame.end(), "CCompassRenderer::Render");
  ASSERT_NE(frame.end(), end);
  EXPECT_LT(end, compass);
}

TEST_F(SceneTest, NavigationSchemeLeavesOutTheFinalLayer) {
  vbo_test::FakeVBORenderer vboRenderer;
  CQTMapMgr* map = ViewTownRead(vboRenderer);
  ASSERT_NE(nullptr, map);
  vbo_test::ArrowRecorder arrows;
  scene().SetStreetArrowCanvas(&arrows);
  SwitchNavigationScheme(true);
  MarkLabelPass();
  OneFrame();
  EXPECT_TRUE(arrows.calls.empty()) << "no one-way arrows under the navigation scheme";
  EXPECT_TRUE(LabelPassRan());
  SwitchNavigationScheme(false);
  OneFrame();
  EXPECT_FALSE(arrows.calls.empty());
  scene().SetStreetArrowCanvas(nullptr);
  scene().SetMapVBORenderer(nullptr);
  vbo_test::DropBuilders(map->GetVisibleTiles());
}

// With the renderer's arrow canvas the frame's last map layer is the map's
// one-way arrows of road classes 0 to 10, in one batch.
// The map data draw with the layer manager's colours: after a frame, the
// current map's route line colour of each direction is the routes' layer 4
// colour of that direction (directions 0, 1, 2: properties 3, 2, 1; 3 and
// 4: property 0).
TEST_F(SceneTest, TheMapsRouteLineColoursAreTheLayerManagersAfterAFrame) {
  AttachView(4);
  CQTMapMgr* map = scene().GetCurrentMap();
  ASSERT_NE(nullptr, map);
  CLayerMgr* layers = scene().GetLayerMgr();
  ASSERT_NE(nullptr, layers);
  const uint32 colours[4] = {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u};
  for (uint32 p = 0; p < 4; ++p)
    ASSERT_TRUE(layers->SetLayerColor(CLayerMgr::eRoutes, CLayerMgr::eRouteRoadBlock, false, colours[p],
                                      CLayer::EProperty(p)));
  OneFrame();
  struct Case {
    uint32 direction, property;
  } cases[] = {{0, 3}, {1, 2}, {2, 1}, {3, 0}, {4, 0}};
  for (const Case& c : cases) EXPECT_EQ(colours[c.property], map->GetRouteLineColor(c.direction, 0)) << c.direction;
}

TEST_F(SceneTest, TheFrameDrawsTheOneWayArrowsOfTheVisibleRoads) {
  vbo_test::FakeVBORenderer vboRenderer;
  CQTMapMgr* map = ViewTownRead(vboRenderer);
  ASSERT_NE(nullptr, map);
  vbo_test::ArrowRecorder arrows;
  scene().SetStreetArrowCanvas(&arrows);
  OneFrame();
  ASSERT_GE(arrows.calls.size(), 4u);
  EXPECT_EQ("colour", arrows.calls.front());
  EXPECT_EQ("begin 16", arrows.calls[1]);
  EXPECT_EQ("flush", arrows.calls.back());
  // the one-way links of the visible tiles, class by class, each with its
  // class as its road layer
  std::vector<const CLink*> want;
  std::vector<uint8> layers;
  for (uint32 cls = 0; cls <= 10; ++cls)
    for (CQTreeNode* n : map->GetVisibleTiles())
      if (CRoaTileData* roads = n->GetRoads())
        for (uint32 i = 0; i < roads->GetLinkCount(cls); ++i) {
          const CLink& l = roads->GetLinks(cls)[i];
          if (l.m_flags & (kLF_OneWayForward | kLF_OneWayBackward)) want.push_back(&l), layers.push_back(uint8(cls));
        }
  EXPECT_FALSE(want.empty());
  EXPECT_EQ(want, arrows.links);
  EXPECT_EQ(layers, arrows.layers);
  // the navigation scheme leaves the layer out
  SwitchNavigationScheme(true);
  arrows.calls.clear();
  OneFrame();
  EXPECT_TRUE(arrows.calls.empty());
  SwitchNavigationScheme(false);
  scene().SetStreetArrowCanvas(nullptr);
  scene().SetMapVBORenderer(nullptr);
  vbo_test::DropBuilders(map->GetVisibleTiles());
}

TEST_F(SceneTest, GlobeModeDrawsTheGlobeAndLabelsOnly) {
  AttachView(4);
  Ticks(4);
  scene().SetGlobeMode(true);
  MarkLabelPass();
  std::vector<std::string> frame = OneFrame();
  EXPECT_TRUE(LabelPassRan());
  Dump("globe_mode", frame);
  std::vector<std::string> expected = {
      "CRenderer::BeginFrame",
      "CCompassRenderer::Render", "CVisualAlarm::RenderSpeedAlarmH",
      "CWatermarkText::Render", "CRenderer::EndFrame",
  };
  EXPECT_EQ(expected, Drawing(frame));
}

namespace {
int64 SceneNoon() {
  tq7PTime t;
  t.FromFields(2026, 6, 21, 10, 0, 0, 0);
  return t.GetValue();
}
}  // namespace

// The scene makes its surface renderer with the maker the GL side names: the
// globe frame lights the earth from the map centre (map y the latitude), the
// map frame ends with the shadow pass and the end of the surfaces' frame,
// which gives back the frame's vertex memory; the walls take the colour in
// effect of area layer 17, and the terrain of the satellite mode.
TEST_F(SceneTest, TheSurfaceRendererFollowsTheFramesAndTheMapCentre) {
  auto* surfaces = dynamic_cast<testing_support::SurfaceRecorder*>(scene().GetSurfaceRenderer());
  ASSERT_NE(nullptr, surfaces);
  wayline_test::SetNowFunction(&SceneNoon);
  AttachView(4);
  Ticks(4);
  const vec3 light = surfaces->GetBuildingLight();
  EXPECT_EQ(light.y, surfaces->GetSunDirection().y);
  scene().SetGlobeMode(true);
  PlaceEyeAt(controller(), vec2i{1150000, 4810000});
  OneFrame();
  TSunRequest r;
  r.latitude = 48.1, r.longitude = 11.5;
  r.time = tq7PTime(SceneNoon());
  ASSERT_TRUE(ComputeSunPosition(r));
  const double z = r.zenith * 0.017453292519943295, a = r.azimuth * 0.017453292519943295;
  const vec3 d = surfaces->GetSunDirection();
  EXPECT_NEAR(-std::sin(z) * std::sin(a), d.x, 1e-5);
  EXPECT_NEAR(-std::cos(z), d.y, 1e-5);
  EXPECT_NEAR(-std::sin(z) * std::cos(a), d.z, 1e-5);
  wayline_test::SetNowFunction(nullptr);

  scene().SetGlobeMode(false);
  ASSERT_NE(nullptr, surfaces->Take(256));
  EXPECT_GT(surfaces->GetArenaBlockCount(), 0u);
  std::vector<std::string> frame = OneFrame();
  const auto shadows = std::find(frame.begin(), frame.end(), "CSurfaceRenderer::DrawShadows");
  ASSERT_NE(frame.end(), shadows);
  EXPECT_EQ("CSurfaceRenderer::EndFrame 0 0", *(shadows + 1));
  EXPECT_EQ(0u, surfaces->GetArenaBlockCount());

  uint32 colour = 0;
  ASSERT_TRUE(scene().GetLayerMgr()->GetLayerColor(CLayerMgr::eAreas, 17, false, colour, CLayer::eColor1));
  EXPECT_EQ(colour, surfaces->GetHost().GetWallLayerColour());
  EXPECT_EQ(scene().GetSatelliteMode() & 1u, surfaces->GetHost().Get3DDisplayFlags());
}

TEST_F(SceneTest, ScreenshotLeavesOutTheInteractiveElements) {
  AttachView(4);
  Ticks(4);
  CRecordingNavInstructionsRenderer instructions;
  scene().SetNavInstructions(&instructions);
  scene().ShowCursor(true);
  size_t mark = Mark();
  ASSERT_TRUE(scene().DrawScreenLayer(true));
  std::vector<std::string> shot = Since(mark);
  Dump("screenshot", shot);
  std::vector<std::string> expected = {
      "CNavigationSys::DrawSymbols", "CNavInstructionsRenderer::PreOverlay", "CVisualAlarm::RenderSpeedAlarmH",
      "CWatermarkText::Render"};
  EXPECT_EQ(expected, shot);
  mark = Mark();
  ASSERT_TRUE(scene().DrawScreenLayer(false));
  EXPECT_EQ(1, CountSince(mark, "CCompassRenderer::Render"));
  EXPECT_EQ(1, CountSince(mark, "CNavInstructionsRenderer::Overlay"));
  EXPECT_EQ(1, CountSince(mark, "CCursorRenderer::Render"));
  scene().SetNavInstructions(nullptr);
}

TEST_F(SceneTest, AFailingDrawEndsTheSceneButNotTheFrame) {
  struct Case {
    const char* failing;
    const char* message;
    const char* lastDrawn;
  } cases[] = {
      {"ExtraResource::Render", "External map resources drawing failed!", "ExtraResource::Render"},
  };
  AttachView(4);
  Ticks(4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    wayline_test::journal::SetFailing(c.failing, true);
    log().lines.clear();
    MarkLabelPass();
    std::vector<std::string> frame = OneFrame();
    EXPECT_EQ(1, log().CountLevel(TQ7_LOG_ERROR, c.message));
    auto last = std::find(frame.begin(), frame.end(), c.lastDrawn);
    ASSERT_NE(frame.end(), last);
    EXPECT_EQ("CNavigationSys::DrawSymbols", *(last + 1));
    EXPECT_EQ("CRenderer::EndFrame", frame.back());
    EXPECT_FALSE(LabelPassRan());
    wayline_test::journal::SetFailing(c.failing, false);
  }
  // an overlay with nothing to draw through
  RegisterOverlay();
  scene().SetOverlayCanvas(nullptr);
  MarkLabelPass();
  std::vector<std::string> frame = OneFrame();
  EXPECT_EQ(1, log().CountLevel(TQ7_LOG_ERROR, "Map overlays render failed!"));
  EXPECT_TRUE(LabelPassRan());
}

TEST_F(SceneTest, MapHiddenBehindTheCameraDrawsOnlyTheRoute) {
  TestView& v = AttachView(4);
  Ticks(4);
  v.service.m_bAugmentedRealityMode = true;  // no fading: the map is hidden at once
  StartFreeView();
  std::vector<std::string> frame = OneFrame();
  std::vector<std::string> expected = {"CRenderer::BeginFrame", "CNavigationSys::DrawSymbols"};
  ASSERT_GE(frame.size(), 2u);
  EXPECT_EQ(expected, std::vector<std::string>(frame.begin(), frame.begin() + 2));
  EXPECT_EQ(1, std::count(frame.begin(), frame.end(), "CVisualAlarm::Render"));
}

// Behind the camera picture a map whose data version moved on since it was
// last drawn reloads its tiles (its labels go) and takes the version as drawn.
TEST_F(SceneTest, ANewDataVersionReloadsTheMapsTilesBehindTheCamera) {
  TestView& v = AttachView(4);
  Ticks(4);
  CQTMapMgr* map = scene().GetCurrentMap();
  ASSERT_NE(nullptr, map);
  v.service.m_bAugmentedRealityMode = true;
  StartFreeView();
  OneFrame();
  const TLabelItemBase* orphan = PlantOrphanLabel();
  uint32* version = map->GetVersionWords();
  version[0] = version[1];
  OneFrame();
  EXPECT_TRUE(HasLabel(orphan)) << "the same version keeps the labels";
  version[0] = version[1] + 1;
  OneFrame();
  EXPECT_FALSE(HasLabel(orphan)) << "the labels were cleared";
  EXPECT_EQ(version[0], version[1]);
}

TEST_F(SceneTest, WatermarkPositions) {
  AttachView(4);
  TestView& v = *views[0];
  v.service.ShowWatermark();
  struct Case {
    recti rect;
    bool centred;
    int32 w, h, x, y;
  } cases[] = {
      {{-1, -1, -1, -1}, true, 150, 20, 162, 595},
      {{10, 10, 110, 50}, true, 60, 20, 30, 20},
      {{10, 10, 110, 50}, false, 60, 20, 10, 20},
  };
  renderer().SetColor(0x11223344, 1);
  for (const Case& c : cases) {
    scene().SetWatermarkRect(c.rect, 12, c.centred);
    renderer().textWidth = c.w;
    renderer().textHeight = c.h;
    size_t mark = Mark();
    scene().DrawWatermark();
    EXPECT_EQ(c.x, scene().GetWatermarkPosition().x);
    EXPECT_EQ(c.y, scene().GetWatermarkPosition().y);
    EXPECT_EQ(1, CountSince(mark, "CRenderer::SetTextPosition " + std::to_string(c.x) + " " + std::to_string(c.y)));
    EXPECT_EQ(1, CountSince(mark, "CRenderer::SetTextAlign 9"));
    EXPECT_EQ(1, CountSince(mark, "CRenderer::SetColor ffffffff 1"));
    EXPECT_EQ(0x11223344u, renderer().GetColor());  // restored
  }
  // The position is kept; a reset clears it only without a rectangle.
  renderer().textWidth = 10;
  scene().DrawWatermark();
  EXPECT_EQ(10, scene().GetWatermarkPosition().x);
  scene().ResetWatermarkPosition();
  EXPECT_EQ(10, scene().GetWatermarkPosition().x);
  scene().SetWatermarkRect(recti{-1, -1, -1, -1}, 10, true);
  scene().DrawWatermark();
  scene().ResetWatermarkPosition();
  EXPECT_EQ(-1, scene().GetWatermarkPosition().x);
  // Hidden, or shown but disabled: nothing drawn.
  v.service.HideWatermark();
  size_t mark = Mark();
  scene().DrawWatermark();
  v.service.ShowWatermark();
  v.service.EnableWatermark(false);
  scene().DrawWatermark();
  EXPECT_EQ(0, CountSince(mark, "CRenderer::DrawText"));
  // A permanent watermark of the variant shows at full alpha while enabled,
  // hidden or not.
  v.service.HideWatermark();
  v.service.EnableWatermark(true);
  const uint32 variant = tq7Platform::GetAppVariant();
  tq7Platform::SetAppVariant(32);
  scene().DrawWatermark();
  EXPECT_EQ(1, CountSince(mark, "CRenderer::DrawText 1.0 ff000000"));
  // (the tests after this one run with the variant they started with)
  tq7Platform::SetAppVariant(variant);
}

TEST_F(SceneTest, ShowFadeWithoutDurationJumps) {
  TestView& v = AttachView();
  TMapServiceFades& f = v.service.fades;
  f.showDuration = 0;
  scene().StartShowFade(true);
  scene().AdvanceShowFade();
  EXPECT_EQ(256, scene().GetShowFadeLevel());
  EXPECT_FALSE(f.showRunning);
  scene().StartShowFade(false);
  scene().AdvanceShowFade();
  EXPECT_EQ(0, scene().GetShowFadeLevel());
  // Hiding what is hidden does not start the stopwatch.
  scene().StartShowFade(false);
  EXPECT_FALSE(f.showRunning);
}

TEST_F(SceneTest, ShowFadeFollowsTheClock) {
  TestView& v = AttachView();
  TMapServiceFades& f = v.service.fades;
  f.showDuration = 100;
  scene().StartShowFade(true);
  FakeClock::Advance(25);
  scene().AdvanceShowFade();
  EXPECT_EQ(64, scene().GetShowFadeLevel());
  FakeClock::Advance(100);
  scene().AdvanceShowFade();
  EXPECT_EQ(256, scene().GetShowFadeLevel());
  EXPECT_FALSE(f.showRunning);
  scene().StartShowFade(false);
  FakeClock::Advance(50);
  scene().AdvanceShowFade();
  EXPECT_EQ(128, scene().GetShowFadeLevel());
  FakeClock::Advance(60);
  scene().AdvanceShowFade();
  EXPECT_EQ(0, scene().GetShowFadeLevel());
  EXPECT_FALSE(f.showRunning);
}

TEST_F(SceneTest, TransitionFadeReachesZeroAndStops) {
  TestView& v = AttachView();
  scene().StartTransitionFade(200);
  EXPECT_EQ(256, scene().GetTransitionFadeLevel());
  FakeClock::Advance(50);
  scene().AdvanceTransitionFade();
  EXPECT_EQ(192, scene().GetTransitionFadeLevel());
  EXPECT_TRUE(v.service.fades.transitionRunning);
  FakeClock::Advance(150);
  scene().AdvanceTransitionFade();
  EXPECT_EQ(0, scene().GetTransitionFadeLevel());
  EXPECT_FALSE(v.service.fades.transitionRunning);
  scene().StartTransitionFade(0);
  scene().AdvanceTransitionFade();
  EXPECT_EQ(0, scene().GetTransitionFadeLevel());
  EXPECT_FALSE(v.service.fades.transitionRunning);
}

TEST_F(SceneTest, FadesWithoutAnApplicationMapServiceAreZero) {
  scene().StartShowFade(true);
  scene().StartTransitionFade(10);
  EXPECT_EQ(0, scene().GetShowFadeLevel());
  EXPECT_EQ(0, scene().GetTransitionFadeLevel());
}

TEST_F(SceneTest, CursorMoveDuringADragOrOnTheGlobeChangesNothing) {
  AttachView(4);
  AttachView(4);
  for (int which = 0; which < 2; ++which) {
    if (which == 0)
      scene().BeginDrag();
    else
      scene().EndDrag();
    scene().SetGlobeMode(which == 1);
    size_t mark = Mark();
    EXPECT_TRUE(scene().CursorMove());
    EXPECT_TRUE(Since(mark).empty());
  }
  scene().SetGlobeMode(false);
  // the info tool picks (its pick always succeeds), then the extensions hear of the move
  size_t mark = Mark();
  EXPECT_TRUE(scene().CursorMove());
  std::vector<std::string> expected = {"ExtraResource::ReleaseItems"};
  EXPECT_EQ(expected, Since(mark));
  EXPECT_EQ(0, log().CountLevel(TQ7_LOG_ERROR, "Infotool selection error"));
}

TEST_F(SceneTest, GetMapCentre) {
  vec2i world;
  EXPECT_FALSE(scene().GetMapCentre(world, false));  // no controller
  AttachView();
  PlaceEyeAt(controller(), vec2i{123, 456});
  scene().SetMapCentre(vec2i{int32(CSceneMgr::kUnsetCoordinate), int32(CSceneMgr::kUnsetCoordinate)});
  ASSERT_TRUE(scene().GetMapCentre(world, false));
  EXPECT_EQ(123, world.x);
  EXPECT_EQ(456, world.y);
  scene().SetMapCentre(vec2i{3, 4});
  vec2i ground;  // the ground point under the screen point
  ASSERT_TRUE(controller().GetCamera().TransformToWorld(vec2{3, 4}, ground, 0.f));
  ASSERT_TRUE(scene().GetMapCentre(world, true));
  EXPECT_EQ(ground, world);  // through the camera
  EXPECT_LT(world.x, 123);   // left of the camera's point
  EXPECT_GT(world.y, 456);   // above it
  scene().SetGlobeMode(true);
  ASSERT_TRUE(scene().GetMapCentre(world, true));
  // Through the globe, which has no view below its altitude: no position.
  EXPECT_EQ(vec2i(CWorldSphere::kNoPosition, CWorldSphere::kNoPosition), world);
  ASSERT_TRUE(scene().GetMapCentre(world, false));
  EXPECT_EQ(ground, world);
}

TEST_F(SceneTest, ViewportChangeCentresTheMap) {
  AttachView();
  renderer().SetViewport(0, 0, 200, 100, 200, 100);
  controller().UpdateView(false);
  ASSERT_FALSE(controller().IsViewUpdatePending());
  log().lines.clear();
  EXPECT_TRUE(scene().OnViewportChanged());
  EXPECT_EQ(100, scene().GetMapCentrePoint().x);
  EXPECT_EQ(50, scene().GetMapCentrePoint().y);
  EXPECT_TRUE(controller().IsViewUpdatePending());
  // The AR view starts its vanishing point over (no camera source: no cropping).
  EXPECT_EQ(1, log().CountLevel(TQ7_LOG_WARNING, "ResetVanishingPoint - reason(2)"));
  EXPECT_EQ(3u, scene().GetRedrawMask() & 3u);
}

TEST_F(SceneTest, OppositeDirectionsAreSharpWithBothOffsets) {
  AttachView();
  controller().camera.horizontalScale = 1.5f;
  controller().camera.mapScale = 0.75f;
  scene().UpdateScreenGeometry();
  scene().BuildDirectionTables();
  const TScreenGeometry& g = scene().GetGeometry();
  double a0 = 11.25 * M_PI / 180;
  EXPECT_EQ(int32(std::sin(a0) * 1.5 * 32), g.a[0].x);
  EXPECT_EQ(int32(std::cos(a0) * 32), g.a[0].y);
  for (int i = 0; i < 16; ++i) {
    int j = (i + 8) % 16;
    EXPECT_TRUE(g.sharp[i][j]) << i;
    EXPECT_EQ(g.a[i].x, g.join[i][j].x);
    EXPECT_EQ(-g.a[i].y, g.join[i][j].y);
    EXPECT_EQ(g.a[j].x, g.join2[i][j].x);
    EXPECT_EQ(-g.a[j].y, g.join2[i][j].y);
    EXPECT_FALSE(g.sharp[i][i]);
    EXPECT_EQ(g.a[i].x, g.join[i][i].x);
  }
  // Neighbours are a proper join: 32 k (cos ai - cos aj) / c.
  double a1 = 33.75 * M_PI / 180;
  double c = std::cos(a0) * std::sin(a1) - std::sin(a0) * std::cos(a1);
  EXPECT_FALSE(g.sharp[0][1]);
  EXPECT_EQ(int32(32 * 1.5 * (std::cos(a0) - std::cos(a1)) / c), g.join[0][1].x);
  EXPECT_EQ(-375, g.Offset0()[-500]);
  EXPECT_EQ(1, g.Offset0()[1]);   // 0.75 rounds to 1
  EXPECT_EQ(-2, g.Offset0()[-2]);  // -1.5 rounds away from zero
  EXPECT_EQ(768, g.scaled1024);
}

TEST_F(SceneTest, GeometryCachesAreEmptiedOnlyWhenTheWidthsChange) {
  TScreenGeometry& g = const_cast<TScreenGeometry&>(scene().GetGeometry());
  scene().InvalidateGeometryCaches(1.0f, 2.0f);
  g.smallCache[0][3].x = 5;
  g.largeCache[1][200].x = 6;
  scene().InvalidateGeometryCaches(1.0f, 2.0f);
  EXPECT_EQ(5, g.smallCache[0][3].x);
  scene().InvalidateGeometryCaches(1.0f, 3.0f);
  EXPECT_EQ(int32(0x80000001u), g.smallCache[0][3].x);
  EXPECT_EQ(int32(0x80000001u), g.largeCache[1][200].x);
}

TEST_F(SceneTest, AlarmAreaAheadOfAPosition) {
  struct Case {
    int32 x, y, length;
    float c, s;
    std::vector<std::pair<int32, int32>> outline;
    recti bounds;
  } cases[] = {
      {0, 0, 1000, 1.0f, 0.0f, {{289, 0}, {-289, 0}, {-1155, 1000}, {1155, 1000}, {289, 0}}, {-1155, 0, 1155, 1000}},
      // Heading east at 60 degrees north: k = 0.5.
      {0, 6000000, 100, 0.0f, 1.0f,
       {{0, 5999975}, {0, 6000025}, {200, 6000100}, {200, 5999900}, {0, 5999975}},
       {0, 5999900, 200, 6000100}},
  };
  for (const Case& c : cases) {
    tq7std::vector<vec2i> outline;
    outline.push_back(vec2i{7, 7});
    recti bounds;
    CSceneMgr::ComputeAlarmArea(c.x, c.y, c.length, c.c, c.s, bounds, outline);
    ASSERT_EQ(5u, outline.size());
    for (uint32 i = 0; i < 5; ++i) {
      EXPECT_EQ(c.outline[i].first, outline[i].x) << i;
      EXPECT_EQ(c.outline[i].second, outline[i].y) << i;
    }
    EXPECT_EQ(c.bounds.left, bounds.left);
    EXPECT_EQ(c.bounds.top, bounds.top);
    EXPECT_EQ(c.bounds.right, bounds.right);
    EXPECT_EQ(c.bounds.bottom, bounds.bottom);
  }
}

TEST_F(SceneTest, DeferredRedrawFlagsArriveOnALaterTick) {
  AttachView();
  Ticks(4);
  engine->StopRendering();
  scene().SetRedrawFlagsLater(20, 3);
  Tick();
  EXPECT_EQ(0u, scene().GetRedrawMask());
  Ticks(4);
  EXPECT_EQ(3u, scene().GetRedrawMask());
  EXPECT_TRUE(engine->NeedsRedraw());
}

// A pending change of the redraw flags is withdrawn with the scene: the
// ticks after it never run it on the freed scene.
TEST_F(SceneTest, DeferredRedrawFlagsDieWithTheSceneWithNoUseAfterFree) {
  engine->StopAutoUpdateMode();
  scene().SetRedrawFlagsLater(20, 3);
  Ticks(4);
  ASSERT_EQ(3u, scene().GetRedrawMask());  // the change is posted and runs on a tick
  scene().SetRedrawFlagsLater(20, 4);
  DestroyEngine();
  Ticks(10);
}

TEST_F(SceneTest, LayerColoursComeInTheirOrder) {
  AttachView();
  scene().LoadLayerColors();
  const uint32* c = scene().GetColorCache();
  // Day colours of the built-in look: two-way arrows, tunnel, road fills
  // and outlines, then the areas (green, rail, border, rail outline).
  EXPECT_EQ(0xFF2828B0u, c[0]);
  EXPECT_EQ(0xFFA0A0A0u, c[1]);
  EXPECT_EQ(0xFF9BAFBDu, c[2 + 4]);
  EXPECT_EQ(0xFFF8FCF8u, c[13 + 4]);
  EXPECT_EQ(0xFFAAE0CAu, c[24 + 2]);
  EXPECT_EQ(0xFFF0F4F0u, c[24 + 11]);
  EXPECT_EQ(0xFF808078u, c[24 + 13]);
  EXPECT_EQ(0xFF585858u, c[24 + 15]);
}

TEST_F(SceneTest, LateStartUpFailuresAreLoggedInTurn) {
  CRecordingNavInstructionsRenderer instructions;
  scene().SetNavInstructions(&instructions);
  struct Case {
    const char* failing;
    const char* message;
  } cases[] = {
      {"CNavInstructionsRenderer::Initialize", "CNavInstructionsRenderer Initialize failed"},
  };
  for (const Case& c : cases) {
    wayline_test::journal::SetFailing(c.failing, true);
    EXPECT_FALSE(scene().LateInit()) << c.failing;
    EXPECT_EQ(1, log().CountLevel(TQ7_LOG_ERROR, c.message));
    EXPECT_TRUE(engine->StartRendering(0));  // starts all the same
    wayline_test::journal::SetFailing(c.failing, false);
  }
  EXPECT_TRUE(scene().LateInit());
  scene().SetNavInstructions(nullptr);
}

// The late start makes the arrow's following car once; when memory for the
// car or for the arrow's hold of it runs out, the start fails and says so,
// keeps nothing of the half-made car, and the next start makes it.
TEST_F(SceneTest, TheLateStartMakesTheFollowingCarOrFailsWithoutMemory) {
  CNavigationArrow* arrow = scene().GetNavigationSys().GetArrow();
  ASSERT_EQ(nullptr, arrow->GetFollowCar()) << "no car before the late start";
  for (size_t block : {sizeof(CFollowCar), sizeof(CArrowFollowCar)}) {
    SCOPED_TRACE(block);
    const uint32 before = mm()->GetUsage();
    bool started = false, carRefused = false;
    // Blocks of that size asked for before the car's are refused in turn
    // (each such start fails without a car) until the car's is.
    for (int skip = 0; skip < 32 && !started && !carRefused; ++skip) {
      log().lines.clear();
      testing_platform::FailingHeap::InstallForBlock(block, skip);
      started = scene().LateInit();
      testing_platform::FailingHeap::Remove();
      carRefused = log().CountLevel(TQ7_LOG_ERROR, "Allocation for m_pFollowCar failed!") == 1;
    }
    ASSERT_FALSE(started) << "the car was made before its block was refused";
    ASSERT_TRUE(carRefused);
    EXPECT_EQ(1, log().CountLevel(TQ7_LOG_ERROR, "CNavigationArrow LateInit failed"));
    EXPECT_EQ(nullptr, arrow->GetFollowCar());
    EXPECT_EQ(before, mm()->GetUsage()) << "nothing kept of the half-made car";
  }
  ASSERT_TRUE(scene().LateInit());
  auto* follow = dynamic_cast<CArrowFollowCar*>(arrow->GetFollowCar());
  ASSERT_NE(nullptr, follow);
  ASSERT_NE(nullptr, follow->GetCar());
  EXPECT_FALSE(follow->IsModelLoaded()) << "no archive yet";
  EXPECT_TRUE(scene().LateInit());
  EXPECT_EQ(follow, arrow->GetFollowCar()) << "made once";
}

// The scene's arrow takes its size and icons from the application the host
// started the engine with: the application 48 draws a sprite of 100 x 100
// pixels with its own icons (none without a map service), the others one
// that follows the screen's shorter side with the common icons.
TEST_F(SceneTest, TheArrowFollowsTheApplicationTheEngineStartedWith) {
  AttachView(1, true, 480, 640);
  CNavigationArrow* arrow = scene().GetNavigationSys().GetArrow();
  const int32 screenBased = 81;  // round(2 x 0.08485 x 480)
  ASSERT_EQ(nullptr, CStaticData::GetMapService());
  struct Case {
    uint16 application;
    int32 size;
    uint32 icon;
  } cases[] = {{0, screenBased, 6022u}, {16, screenBased, 6022u}, {48, 100, CIconTexture::kNone}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.application);
    tq7Platform::SetProductCode(c.application);
    arrow->SetPosition(vec2d(151500.0, 4250630.0), 0.0, 5.0, 0.0, false, 0.0f);
    int32 w = 0, h = 0;
    arrow->GetSize(&w, &h);
    EXPECT_EQ(c.size, w);
    EXPECT_EQ(c.size, h);
    EXPECT_EQ(c.icon, arrow->ChooseTexture());
  }
  tq7Platform::SetProductCode(0);
}

TEST_F(SceneTest, ExtrasAndNavigationStartUp) {
  // The buildings and landmarks resources join the recording one, once.
  CMapResExtMgr& extras = scene().GetMapResExtMgr();
  for (int round = 0; round < 2; ++round) {
    EXPECT_TRUE(scene().InitExtras());
    EXPECT_EQ(3u, extras.GetResourceCount());
  }
  ASSERT_NE(nullptr, extras.GetResource(3));
  EXPECT_EQ(3u, extras.GetResource(3)->GetKind());
  ASSERT_NE(nullptr, extras.GetResource(2));
  EXPECT_EQ(0, log().CountLevel(TQ7_LOG_ERROR, "Error initializing extras databases"));
  // No map reader for the guidance engine: the navigation system does not
  // start, and the command server with it.
  DestroyEngine();
  nav_test::GuidanceMap failing(true);
  EXPECT_FALSE(MakeEngine());
  EXPECT_EQ(nullptr, server);
  EXPECT_EQ(1, log().CountLevel(TQ7_LOG_ERROR, "CNavigationSys: m_pGpsAndNav initialization failed! "));
  EXPECT_EQ(1, log().CountLevel(TQ7_LOG_ERROR, "initNavSys: failed navigation sys initialization!"));
  EXPECT_EQ(1, log().CountLevel(TQ7_LOG_ERROR, "Navigation sys init failed"));
}

TEST_F(SceneTest, MapScaleIsOneOverTheGroundLengthOfAScreenLength) {
  AttachView();
  renderer().displayDensity = 160;
  renderer().densityFactor = 1.5;
  // 2 map units (2.2227 m) per pixel of 1/240 inch: 1 : 21001.8 -> 21001
  controller().unitsPerPixel = 2.0;
  scene().UpdateViewData(false);
  EXPECT_DOUBLE_EQ(1.0 / 21001, scene().GetMapScale());
  // A changed camera altitude updates the layer and extension visibility.
  const vec3i eye = controller().GetCamera().GetPosition();
  controller().GetCamera().SetPosition(eye.x / 32.f, 300.f, eye.z / 32.f);
  TestView& view = *views.back();
  view.MarkVisibility();
  size_t mark = Mark();
  scene().UpdateViewData(false);
  EXPECT_TRUE(view.VisibilityUpdated());
  EXPECT_EQ(1, CountSince(mark, "ExtraResource::UpdateVisibility 300.00"));
  view.MarkVisibility();
  scene().UpdateViewData(false);
  EXPECT_FALSE(view.VisibilityUpdated());
  scene().UpdateViewData(true);
  EXPECT_TRUE(view.VisibilityUpdated());
}

// The view update shows a zoom-limited layer only while the camera is below
// the altitude of its limit's level, and hands the extension resources the
// same altitude.
TEST_F(SceneTest, TheViewUpdateShowsAZoomLimitedLayerOnlyBelowItsLimitAltitude) {
  TestView& view = AttachView();
  CLayerMgr& layers = view.layers;
  const TLayerHost& host = *layers.Host();
  // a road layer shown from a level between the lowest and the highest
  uint32 road = 0;
  while (road < CLayerMgr::eRoadsLayerAll &&
         (layers.Current(CLayerMgr::eRoads, road).m_zoomLimits[0] <= TLayerHost::kLowestLevel ||
          layers.Current(CLayerMgr::eRoads, road).m_zoomLimits[0] >= TLayerHost::kHighestLevel))
    ++road;
  ASSERT_LT(road, uint32(CLayerMgr::eRoadsLayerAll));
  const float limitAltitude = host.GetLevelValue(layers.Current(CLayerMgr::eRoads, road).m_zoomLimits[0]);
  const vec3i eye = controller().GetCamera().GetPosition();
  const struct {
    float altitude;
    bool shown;
  } cases[] = {{limitAltitude * 1.05f, false}, {limitAltitude * 0.95f, true}, {limitAltitude * 3.0f, false}};
  for (const auto& c : cases) {
    controller().GetCamera().SetPosition(eye.x / 32.f, c.altitude, eye.z / 32.f);
    const float altitude = controller().GetAltitude();
    size_t mark = Mark();
    scene().UpdateViewData(false);
    EXPECT_EQ(c.shown, layers.IsVisible(CLayerMgr::eRoads, road)) << altitude << " limit " << limitAltitude;
    char text[64];
    std::snprintf(text, sizeof text, "ExtraResource::UpdateVisibility %.2f", altitude);
    EXPECT_EQ(1, CountSince(mark, text)) << altitude;
  }
}

// While the user holds a zoom, a move or a turn of the view the layers take
// their zooming or moving limits; the still limit comes back once it ends.
TEST_F(SceneTest, AHeldViewChangeShowsTheLayersOfItsZoomLimit) {
  TestView& view = AttachView();
  CLayerMgr& layers = view.layers;
  const TLayerHost& host = *layers.Host();
  // a layer shown further out while the view is still than while it changes
  uint32 group = 0, index = 0;
  bool found = false;
  for (group = 0; group < CLayerMgr::ePois && !found; ++group)
    for (index = 0; index < kLayersInGroup[group] && !found; ++index) {
      const CLayer& l = layers.Current(group, index);
      found = l.m_zoomLimits[0] > TLayerHost::kLowestLevel && l.m_zoomLimits[0] < l.m_zoomLimits[1] &&
              l.m_zoomLimits[0] < l.m_zoomLimits[2];
    }
  ASSERT_TRUE(found);
  --group, --index;
  const CLayer& layer = layers.Current(group, index);
  const int32 changing = std::min(layer.m_zoomLimits[1], layer.m_zoomLimits[2]);
  // an altitude below the still limit's and above the other two
  const float between = (host.GetLevelValue(layer.m_zoomLimits[0]) + host.GetLevelValue(changing)) / 2;
  const vec3i eye = controller().GetCamera().GetPosition();
  controller().GetCamera().SetPosition(eye.x / 32.f, between, eye.z / 32.f);
  scene().UpdateViewData(false);
  ASSERT_TRUE(layers.IsVisible(group, index)) << group << " " << index;
  const struct {
    const char* name;
    std::function<void()> start, stop;
  } cases[] = {
      {"zoom", [&] { scene().StartZoomAction(1); }, [&] { scene().StopZoomAction(); }},
      {"move", [&] { scene().StartMoveAction(2); }, [&] { scene().StopMoveAction(); }},
      {"turn", [&] { scene().StartTurnAction(6); }, [&] { scene().StopTurnAction(0); }},
  };
  for (const auto& c : cases) {
    c.start();
    scene().UpdateViewData(false);
    EXPECT_FALSE(layers.IsVisible(group, index)) << c.name;
    c.stop();
    scene().UpdateViewData(false);
    EXPECT_TRUE(layers.IsVisible(group, index)) << c.name;
  }
}

// The view update gives the layers the line widths of the camera altitude's
// zoom step.
TEST_F(SceneTest, TheViewUpdateGivesTheLineWidthsOfTheCameraAltitude) {
  TestView& view = AttachView();
  renderer().pixelsPerMm = 4.0f;
  CLayerMgr& layers = view.layers;
  const TLayerHost& host = *layers.Host();
  // a road layer shown from a level between the lowest and the highest
  uint32 road = 0;
  while (road < CLayerMgr::eRoadsLayerAll &&
         (layers.Current(CLayerMgr::eRoads, road).m_zoomLimits[0] <= TLayerHost::kLowestLevel ||
          layers.Current(CLayerMgr::eRoads, road).m_zoomLimits[0] >= TLayerHost::kHighestLevel))
    ++road;
  ASSERT_LT(road, uint32(CLayerMgr::eRoadsLayerAll));
  const float limitAltitude = host.GetLevelValue(layers.Current(CLayerMgr::eRoads, road).m_zoomLimits[0]);
  const vec3i eye = controller().GetCamera().GetPosition();
  for (const float a : {limitAltitude * 1.05f, limitAltitude * 0.3f}) {
    controller().GetCamera().SetPosition(eye.x / 32.f, a, eye.z / 32.f);
    const float altitude = controller().GetAltitude();
    scene().UpdateViewData(false);
    // the zoom step: the thresholds below the altitude's level
    const int32 level = host.GetLevelOfAltitude(altitude);
    int32 step = 0;
    for (int32 k = 0; k < KNumZoomLevels - 1; ++k) step += kZoomStepThresholds[k] < level;
    ASSERT_EQ(step, layers.GetLineWidthZoomStep()) << altitude;
    // a road's drawn width is half its layer's width at that step, in pixels
    float width = 0, outline = 0;
    int32 stored = 0;
    CLayerProperty* p = layers.Current(CLayerMgr::eRoads, 0).At(CLayer::eLineWidth, uint32(step));
    ASSERT_NE(nullptr, p);
    ASSERT_EQ(0, p->currentValue.GetWidth(width, outline, stored));
    ASSERT_GT(width, 0.01f);
    EXPECT_FLOAT_EQ(width * 0.5f * 4.0f, layers.GetScaledLineWidth(CLayerMgr::eRoads, 0, true)) << altitude;
  }
}

TEST_F(SceneTest, ReloadMapsOnlyWhenTheMultiMapManagerAsks) {
  size_t mark = Mark();
  EXPECT_FALSE(scene().ReloadMaps());
  EXPECT_TRUE(Since(mark).empty());
  scene().GetMultiMapMgr().Reload();
  MakeResourceFiles();
  // The client's map services select their maps again: one without a
  // rendering area keeps none.
  CMapService* service = client().CreateMapService();
  ASSERT_NE(nullptr, service);
  EXPECT_TRUE(scene().ReloadMaps());
  EXPECT_TRUE(Since(mark).empty());
  EXPECT_FALSE(scene().GetMultiMapMgr().HasMapsToReload()) << "the reload finished";
  EXPECT_EQ(0u, service->GetMapId());
  // the installed maps are numbered again in list order
  CInstalledMapsList& maps = *scene().GetInstalledMaps();
  for (uint32 id : {40u, 41u}) {
    auto* e = new CInstalledMapsList::TMapEntry();
    e->mapId = id;
    ASSERT_TRUE(maps.Append(e));
  }
  scene().GetMultiMapMgr().Reload();
  EXPECT_TRUE(scene().ReloadMaps());
  EXPECT_EQ(0u, maps.GetMapUniqueId(40));
  EXPECT_EQ(1u, maps.GetMapUniqueId(41));
}

TEST_F(SceneTest, DeletingAMapsCacheDropsTheOpenMapFirst) {
  AttachView(4);
  ASSERT_NE(nullptr, scene().GetMultiMapMgr().GetMap(4));
  ASSERT_NE(nullptr, scene().GetInstalledMaps());
  // the online files of the map go: the multi-map manager lets the map go
  // before, and the scene no longer draws it
  scene().GetInstalledMaps()->DeleteOffboardMapCache(4, false);
  EXPECT_EQ(nullptr, scene().GetMultiMapMgr().GetMap(4));
  EXPECT_EQ(nullptr, scene().GetCurrentMap());
  OneFrame();  // the view goes on without its map
}

TEST_F(SceneTest, CountriesComeFromTheServersListWhileOnline) {
  AttachView(4);
  CInstalledMapsList& maps = *scene().GetInstalledMaps();
  auto* e = new CInstalledMapsList::TMapEntry();
  e->mapId = 40;
  e->pairs.push_back(uint16(17));
  ASSERT_TRUE(maps.Append(e));
  // off line only the region files count (map 40 has none here)
  EXPECT_FALSE(maps.IsCountryAvailable(17, 40));
  engine->GetOffboard()->state = 2;  // the online map service connected
  EXPECT_TRUE(maps.IsCountryAvailable(17, 40));
  EXPECT_FALSE(maps.IsCountryAvailable(18, 40));
  engine->GetOffboard()->state = 0;
  EXPECT_FALSE(maps.IsCountryAvailable(17, 40));
}

TEST_F(SceneTest, ShowingTheCursorCentresOnARecentFix) {
  TestView& v = AttachView(4);
  // a fix on the map's rectangle (a little off its centre)
  const recti area = *scene().GetCurrentMap()->GetMapRect();
  const vec2i fix((area.left + area.right) / 2 + 500, (area.top + area.bottom) / 2 + 600);
  ASSERT_TRUE(GiveNavigationAFix(fix.y / 100000.0, fix.x / 100000.0));
  const vec3i before = controller().GetCamera().GetPosition();
  scene().ShowCursor(true);
  EXPECT_TRUE(scene().IsCursorVisible());
  // the camera flies over the fix at its altitude
  EXPECT_TRUE(controller().IsAnimating());
  controller().StepAnimation(true);
  const vec3i after = controller().GetCamera().GetPosition();
  EXPECT_NE(before.x, after.x);
  EXPECT_EQ(before.y, after.y);
  EXPECT_EQ(3u, scene().GetRedrawMask() & 3u);
  scene().ShowCursor(true);  // unchanged: nothing
  EXPECT_FALSE(controller().IsAnimating());
  scene().ShowCursor(false);
  v.service.routeAnimation = true;
  scene().ShowCursor(true);
  EXPECT_FALSE(controller().IsAnimating());
  // During the start-up animation the flag is only stored.
  v.service.routeAnimation = false;
  scene().ShowCursor(false);
  engine->StartRendering(1);
  const vec3i started = controller().GetCamera().GetPosition();
  scene().ShowCursor(true);
  EXPECT_TRUE(scene().IsCursorVisible());
  EXPECT_EQ(started.x, controller().GetCamera().GetPosition().x);
}

TEST_F(SceneTest, AMapVertexBufferRendererCullsAndDrawsTheCurrentMapsTiles) {
  vbo_test::FakeVBORenderer vboRenderer;
  ViewTownThrough(vboRenderer);
  if (HasFatalFailure()) return;
  OneFrame();
  CQTMapMgr* map = scene().GetCurrentMap();
  ASSERT_NE(nullptr, map);
  ASSERT_FALSE(map->GetVisibleTiles().empty());
  size_t built = 0;
  for (CQTreeNode* n : map->GetVisibleTiles()) built += n->GetVBO(kVBO_Roads) != nullptr;
  EXPECT_GT(built, 0u) << "the render step gave the tiles their builders";
  const CSceneVBOScene::TParts& parts = scene().GetVBOScene().GetParts();
  EXPECT_EQ(&vboRenderer, parts.renderer);
  EXPECT_EQ(scene().GetLayerMgr(), parts.layers);
  EXPECT_EQ(&controller(), parts.controller);
  EXPECT_EQ(int32(map->GetMapBaseVal()->QTREE_LEVELS), parts.levels);
  EXPECT_EQ(scene().GetColorCache(), parts.colours);
  // The view as the controller sees it, and the online state of the map
  // service (no online service here: no waiting patterns).
  CSceneVBOScene& vbo = scene().GetVBOScene();
  EXPECT_EQ(controller().GetMapUnitsPerPixel(), vbo.GetMapUnitsPerPixel());
  EXPECT_NE(1.0, vbo.GetMapUnitsPerPixel());
  EXPECT_EQ(int32(controller().GetCamera().GetMode()), vbo.GetViewMode());
  EXPECT_EQ(controller().GetTiltAngle() == 0.0f, vbo.IsPitchZero());
  EXPECT_FALSE(vbo.IsOnlineConnected());
  EXPECT_EQ(0, vbo.GetDisplayVariant());
  EXPECT_FALSE(vbo.ArePlaceholdersSuppressed());
  // The application variant's low half reaches the tiles' builders; 16
  // draws no waiting patterns.
  tq7Platform::SetAppVariant(0x10030);
  OneFrame();
  EXPECT_EQ(48, vbo.GetDisplayVariant());
  EXPECT_FALSE(vbo.ArePlaceholdersSuppressed());
  tq7Platform::SetAppVariant(0x10010);
  OneFrame();
  EXPECT_TRUE(vbo.ArePlaceholdersSuppressed());
  tq7Platform::SetAppVariant(0);
  scene().SetMapVBORenderer(nullptr);
  vbo_test::DropBuilders(map->GetVisibleTiles());
}

// The buildings of the shown tiles in a frame: the extras' drawing step
// draws the outline buildings through the tiles' building vertex buffers on
// the scene's vertex-buffer renderer and hands the visible 3D landmark to
// the landmark drawer, whose texture reload reads the landmark's tile block
// from the map again.
TEST_F(SceneTest, AFrameDrawsTheShownTilesOutlineBuildingsAndLandmarks) {
  auto town = WriteTownWithBuildings(29);
  writtenMaps.insert(29);
  wayline_test::LandmarkDrawCounter drawer;
  drawer.reloadTextures = true;
  vbo_test::FakeVBORenderer vboRenderer;
  CQTMapMgr* map = ViewTownBuildingsRead(*town, vboRenderer, drawer);
  ASSERT_NE(nullptr, map);
  for (int i = 0; i < 4; ++i) OneFrame();
  EXPECT_GT(drawer.draws, 0);
  EXPECT_EQ(town->landmarkTile, drawer.tile);
  EXPECT_EQ(drawer.draws, drawer.reloaded) << "the block read again from the map";
  int faces = 0;
  for (const vbo_test::Draw& d : vboRenderer.draws) faces += d.stride == 16;
  EXPECT_GT(faces, 0) << "the outline buildings' faces";
  scene().SetLandmarkDrawer(nullptr);
  vbo_test::DropBuilders(map->GetVisibleTiles());
}

// In terrain mode the ground under the buildings is never known: the 3D
// landmarks of the shown tiles are culled away and no longer drawn, and come
// back once the terrain is off again.
TEST_F(SceneTest, TerrainModeHidesTheBuildings) {
  auto town = WriteTownWithBuildings(29);
  writtenMaps.insert(29);
  wayline_test::LandmarkDrawCounter drawer;
  vbo_test::FakeVBORenderer vboRenderer;
  struct Restore {
    CSceneMgr& scene;
    ~Restore() {
      scene.SetSatelliteMode(0);
      scene.SetLandmarkDrawer(nullptr);
      if (CQTMapMgr* map = scene.GetCurrentMap()) vbo_test::DropBuilders(map->GetVisibleTiles());
    }
  } restore{scene()};
  CQTMapMgr* map = ViewTownBuildingsRead(*town, vboRenderer, drawer);
  ASSERT_NE(nullptr, map);
  IMapResExtScene& host = scene().GetMapResExtScene();
  for (int i = 0; i < 4; ++i) OneFrame();
  ASSERT_GT(drawer.draws, 0) << "the landmarks in the flat view";
  EXPECT_FALSE(host.IsTerrainMode());

  scene().SetSatelliteMode(1);
  ASSERT_EQ(1u, scene().GetSatelliteMode()) << "the terrain came up";
  EXPECT_TRUE(host.IsTerrainMode());
  int32 low = -1, high = -1;
  host.GetTerrainHeights(low, high);
  EXPECT_EQ(0, low);
  EXPECT_EQ(0, high);
  for (int i = 0; i < 4; ++i) OneFrame();
  drawer.draws = 0;
  OneFrame();
  EXPECT_EQ(0, drawer.draws) << "no landmark on unknown ground";

  scene().SetSatelliteMode(0);
  EXPECT_FALSE(host.IsTerrainMode());
  for (int i = 0; i < 4; ++i) OneFrame();
  EXPECT_GT(drawer.draws, 0) << "the landmarks once the terrain is off";
}

TEST_F(SceneTest, TheRoadLabellerSeesTheNamedRoadsOfTheVisibleTiles) {
  vbo_test::FakeVBORenderer vboRenderer;
  ViewTownThrough(vboRenderer);
  if (HasFatalFailure()) return;
  // the visible tiles read and loaded
  CQTMapMgr* map = scene().GetCurrentMap();
  ASSERT_NE(nullptr, map);
  ReadVisibleHeaders(map);
  if (HasFatalFailure()) return;
  labels().SetScreenRect(recti(0, 0, 480, 640));  // the pass's collision mask
  // the camera straight above the view's centre
  C3DCamera& camera = controller().GetCamera();
  camera.SetPositionS(1068450 * 32, int32(camera.GetAltitude() * 32), 4930450 * 32, nullptr, false);
  camera.Update();
  for (int i = 0; i < 3; ++i) OneFrame();
  // the town's name is placed before the road names, and takes the few
  // places the town's short streets offer
  EXPECT_GE(labels().GetPlacedNameCount(), 1u) << "the town's name";
  CRoadLabeller* roads = labels().GetLineLabeller();
  ASSERT_NE(nullptr, roads);
  CSceneRoadLabelHost* host = scene().GetRoadLabelHost();
  ASSERT_NE(nullptr, host);
  tq7std::vector<TRoadLabelTile*> tiles;
  host->GetVisibleTiles(tiles);
  ASSERT_FALSE(tiles.empty());
  std::set<std::u16string> names;
  for (TRoadLabelTile* t : tiles)
    for (auto& list : t->lists)
      for (TRoadLabelItem* item : list) names.insert(item->m_pText);
  EXPECT_FALSE(names.empty()) << "the town's named streets";
  // the road names alone: the labeller's frames over a free collision mask
  // (its items start again from the reset), the second when the names
  // placed by the first have faded in
  auto roadsAlone = [&] {
    roads->Reset();
    labels().GetMask().Clear();
    roads->DrawFrame();
    FakeClock::Advance(TRoadLabelRecord::kFadeMs + 50);
    labels().GetMask().Clear();
    renderer().texts.clear();
    roads->DrawFrame();
  };
  roadsAlone();
  EXPECT_FALSE(roads->Records().empty());
  for (const TRoadLabelRecord& r : roads->Records()) EXPECT_TRUE(names.count(r.m_pItem->m_pText)) << "a road of the view";
  // the shown names reach the renderer as texts on the screen
  size_t drawn = 0;
  for (const auto& t : renderer().texts) {
    bool part = false;
    for (const std::u16string& name : names) part = part || name.find(t.text) != std::u16string::npos;
    drawn += part;
    if (part) {
      EXPECT_GE(t.pos.x, -100);
      EXPECT_LE(t.pos.x, 580);
      EXPECT_GE(t.pos.y, -100);
      EXPECT_LE(t.pos.y, 740);
    }
  }
  EXPECT_GT(drawn, 0u);
  // a reset forgets the records and the tiles' items; the next frame makes them again
  roads->Reset();
  EXPECT_TRUE(roads->Records().empty());
  roadsAlone();
  EXPECT_FALSE(roads->Records().empty());
  scene().SetMapVBORenderer(nullptr);
  vbo_test::DropBuilders(scene().GetCurrentMap()->GetVisibleTiles());
}

// The road names' local frame reaches the screen through the label
// projection the host sets at each frame: the view's centre as origin, x
// scaled by the camera's inverse longitude scale, y against the map's axis;
// a camera moved to another latitude marks the scale as changed for one frame.
TEST_F(SceneTest, TheRoadLabelsProjectThroughTheFramesLabelProjection) {
  vbo_test::FakeVBORenderer vboRenderer;
  ViewTownThrough(vboRenderer);
  if (HasFatalFailure()) return;
  labels().SetScreenRect(recti(0, 0, 480, 640));
  struct Restore {
    CSceneMgr& scene;
    ~Restore() {
      scene.SetMapVBORenderer(nullptr);
      vbo_test::DropBuilders(scene.GetCurrentMap()->GetVisibleTiles());
    }
  } restore{scene()};
  // low enough for the longitude scale to follow the latitude
  const int32 height = 20000 * 32;
  C3DCamera& camera = controller().GetCamera();
  camera.SetPositionS(1068450 * 32, height, 4930450 * 32, nullptr, false);
  camera.Update();
  for (int i = 0; i < 2; ++i) OneFrame();
  CSceneRoadLabelHost* host = scene().GetRoadLabelHost();
  ASSERT_NE(nullptr, host);
  const TLabelProjection& p = host->GetLabelProjection();
  ASSERT_EQ(&camera, p.camera);
  vec2i centre;
  controller().GetViewCentre(centre);
  EXPECT_EQ(centre.x, p.origin[0]);
  EXPECT_EQ(centre.y, p.origin[1]);
  EXPECT_EQ(camera.GetInverseLongitudeScale(), p.inverseScale);
  EXPECT_FALSE(host->HasScaleChanged()) << "the same camera frame after frame";
  const float inv = camera.GetInverseLongitudeScale();
  struct Case {
    float x, y;
  } cases[] = {{0, 0}, {120, 0}, {0, -80}, {-64.5f, 33.25f}};
  for (const Case& c : cases) {
    // the map point the local point stands for, in camera units
    const vec2i cameraPoint(centre.x * 32 + int32(c.x * inv * 32), centre.y * 32 - int32(c.y * 32));
    vec2 expected;
    ASSERT_TRUE(camera.TransformToScreenS(cameraPoint, expected));
    const vec2 f = host->ProjectToScreen(vec2(c.x, c.y), false);
    EXPECT_FLOAT_EQ(expected.x, f.x) << c.x << "," << c.y;
    EXPECT_FLOAT_EQ(expected.y, f.y) << c.x << "," << c.y;
    vec2i rounded;
    ASSERT_TRUE(camera.TransformToScreenS(cameraPoint, rounded));
    const vec2 r = host->ProjectToScreen(vec2(c.x, c.y), true);
    EXPECT_EQ(float(rounded.x), r.x);
    EXPECT_EQ(float(rounded.y), r.y);
  }
  // far north the longitude scale is smaller: the next frame sees the change,
  // the one after it no longer
  const float before = camera.GetLongitudeScale();
  camera.SetPositionS(1068450 * 32, height, 6500000 * 32, nullptr, false);
  camera.Update();
  ASSERT_LT(camera.GetLongitudeScale(), before);
  OneFrame();
  EXPECT_TRUE(host->HasScaleChanged());
  EXPECT_EQ(camera.GetLongitudeScale(), p.scale);
  OneFrame();
  EXPECT_FALSE(host->HasScaleChanged());
}

// The scale bar of the screen layer: its text above a bar in the view's
// bottom-left corner, left out of a screenshot and of a view without a scale.
TEST_F(SceneTest, TheScaleBarDrawsItsTextAboveItsBar) {
  AttachView(4);
  CRecordingRenderer& r = renderer();
  r.texts.clear();
  r.fills.clear();
  ASSERT_TRUE(scene().DrawScreenLayer(false));
  EXPECT_TRUE(r.texts.empty()) << "no scale yet";
  controller().unitsPerPixel = 16;  // about 1 : 112000 on the display's 160 dpi
  scene().UpdateViewData(true);
  ASSERT_GT(scene().GetMapScale(), 0.0);
  ASSERT_TRUE(scene().DrawScreenLayer(true));
  EXPECT_TRUE(r.texts.empty()) << "a screenshot has no scale bar";
  ASSERT_TRUE(scene().DrawScreenLayer(false));
  ASSERT_EQ(1u, r.texts.size());
  tq7PAString text;
  uint8 bar = 0;
  ASSERT_TRUE(scene().GetScaleBarText(r.GetDisplayDensity(), 0, true, text, bar, CScaleBar::kMaxBarPixels));
  EXPECT_EQ(std::string(text.GetString()), std::string(r.texts[0].text.begin(), r.texts[0].text.end()));
  ASSERT_EQ(3u, r.fills.size());
  const recti& v = r.GetViewportRect();
  EXPECT_FLOAT_EQ(float(bar), r.fills[0].rc.right - r.fills[0].rc.left);
  EXPECT_LT(r.fills[0].rc.left, v.left + 40.f);
  EXPECT_GT(r.fills[0].rc.bottom, v.bottom - 40.f);
  EXPECT_LT(r.texts[0].pos.y, r.fills[0].rc.top) << "the text stands above the bar";
}

}  // namespace
}  // namespace engine_test

namespace engine_test {
namespace {

using TownAlarmQuery = wayline_test::RecordingAlarmQuery;

TEST_F(SceneTest, OverlaysRunWithTheEngine) {
  AttachView(4);
  RegisterOverlay();
  overlayOwner->interval = 30000;
  Ticks(4);
  // every frame culled the quadtree and re-armed the manager's timer
  COverlayQuadtreesManager* overlays = scene().GetMapOverlays();
  EXPECT_GE(CountSince(0, "Overlay::Cull"), 1);
  EXPECT_TRUE(overlays->IsActive());
  EXPECT_EQ(30000u, overlays->GetInterval());
  EXPECT_GE(overlayOwner->requests, 1) << "missing data requested after each culling";
  // the map drawing asks the manager for the online POI version and countries
  INodeServices* services = scene().GetMapScene().GetNodeServices();
  ASSERT_NE(nullptr, services);
  EXPECT_EQ(0u, services->GetOverlayDataStamp());
  const uint32 andorra = 'A' | 'N' << 8 | 'D' << 16;
  overlays->SetOnlinePoiCountries(5, &andorra, 1);
  EXPECT_EQ(5u, services->GetOverlayDataStamp());
  const uint8 countries[] = {uint8(CountryIndexFromIso3("AND")), 0}, others[] = {uint8(CountryIndexFromIso3("ITA")), 0};
  EXPECT_TRUE(services->CoversCountry(countries));
  EXPECT_FALSE(services->CoversCountry(others));
}

TEST_F(SceneTest, OverlayAlarmsMeasureOnTheCurrentMap) {
  AttachView(4);
  RegisterOverlay();
  Ticks(4);
  ASSERT_NE(nullptr, scene().GetCurrentMap());
  overlayOwner->itemsPerTile = false;
  const vec2i ref(1068400, 4930000);
  overlayOwner->iconsAt = {vec2i(1068400, 4930500), vec2i(1068400, 4929500)};
  TownAlarmQuery query;
  query.rect = recti(1060000, 4920000, 1080000, 4940000);
  query.ref = ref;
  scene().CollectOverlayAlarms(query);
  // the icon north of the reference only (the other lies behind it), at
  // the map's distance
  ASSERT_EQ(1u, query.accepted.size());
  EXPECT_EQ(1068400, query.accepted[0].first);
  EXPECT_EQ(double(scene().GetCurrentMap()->GetDistance(ref.x, ref.y, 1068400, 4930500)), query.accepted[0].second);
  EXPECT_GT(query.accepted[0].second, 0);
  // no route is followed: the distance along the route is the straight one
  query.accepted.clear();
  query.alongRoute = true;
  scene().CollectOverlayAlarms(query);
  EXPECT_EQ(1u, query.accepted.size());
}

}  // namespace
}  // namespace engine_test
