// Engine view states between map services, the online state with the
// engine's listeners, and the checks of the engine resource files.
#include "../Platform/platform_fixture.h"
#include "engine_fixture.h"
#include "Engine/MapRes/HeldMapActions.h"
#include "support/recording_nav_instructions_renderer.h"
#include "support/engine_listener_calls.h"
#include "support/connection_status_recorder.h"

namespace engine_test {
namespace {

class ViewStateTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_TRUE(MakeEngine());
  }
};

TEST_F(ViewStateTest, EngineFieldsFollowTheirMapService) {
  TestView& a = AttachView(1);
  // Give view a distinct engine state: a held zoom out (its bit in the
  // engine's camera commands) and the start-up animation.
  ASSERT_NE(nullptr, scene().GetHeldMapActions());
  scene().GetHeldMapActions()->StartZoom(1);
  ASSERT_EQ(uint32(eHA_ZoomOut), engine->GetCameraCommands());
  engine->StartRendering(1);
  engine->SetRedrawLevel(3);
  CMapController* controllerA = engine->GetMapController();

  TestView& b = AttachView(2);  // saves a, restores b
  EXPECT_EQ(b.record.mapController, engine->GetMapController());
  EXPECT_EQ(CEngine::kStartupDone, engine->GetStartupState());
  EXPECT_EQ(0u, engine->GetCameraCommands());
  EXPECT_EQ(2u, scene().GetCurrentMap()->GetMapId());
  engine->SetRedrawLevel(2);

  MakeCurrent(a, 1);
  EXPECT_EQ(controllerA, engine->GetMapController());
  EXPECT_EQ(CEngine::kStartupAnimating, engine->GetStartupState());
  EXPECT_EQ(3, engine->GetRedrawLevel());
  EXPECT_EQ(uint32(eHA_ZoomOut), engine->GetCameraCommands());
  EXPECT_TRUE(engine->IsRenderingActive());
  EXPECT_EQ(1u, scene().GetCurrentMap()->GetMapId());
  EXPECT_EQ(&a.layers, scene().GetLayerMgr());

  MakeCurrent(b, 2);
  EXPECT_EQ(2, engine->GetRedrawLevel());
  EXPECT_EQ(CEngine::kStartupDone, engine->GetStartupState());
  EXPECT_EQ(&b.layers, scene().GetLayerMgr());
}

TEST_F(ViewStateTest, SceneFieldsFollowTheirMapService) {
  TestView& a = AttachView(1);
  scene().SetMapCentre(vec2i{11, 22});
  scene().StartZoomAction(3);
  scene().SetSatelliteMode(2);
  TestView& b = AttachView(2);
  EXPECT_FALSE(a.record.arFade) << "a new view does not fade its map";
  EXPECT_FALSE(scene().GetZoomAction().running);
  EXPECT_EQ(240, scene().GetMapCentrePoint().x);
  // the view of a was kept with its map faded over the camera picture
  a.record.arFade = true;
  EXPECT_FALSE(scene().GetArFade());
  MakeCurrent(a, 1);
  EXPECT_TRUE(scene().GetZoomAction().running);
  EXPECT_EQ(3, scene().GetZoomAction().value);
  EXPECT_TRUE(scene().GetArFade());
  EXPECT_EQ(2u, scene().GetSatelliteMode());
  EXPECT_EQ(11, scene().GetMapCentrePoint().x);
  EXPECT_EQ(22, scene().GetMapCentrePoint().y);
  // leaving a keeps the fade in its view; b has none
  a.record.arFade = false;
  MakeCurrent(b, 2);
  EXPECT_TRUE(a.record.arFade);
  EXPECT_FALSE(scene().GetArFade());
}

TEST_F(ViewStateTest, MapWordsAreExchangedWithTheCurrentMap) {
  TestView& a = AttachView(1);
  CQTMapMgr* shown = scene().GetCurrentMap();
  ASSERT_NE(nullptr, shown);
  uint32* words = shown->GetVersionWords();
  words[0] = 7;
  words[1] = 6;
  engine->SaveViewState(a.record, false);
  a.record.mapWords[0] = 40;
  a.record.mapWords[1] = 41;
  a.record.mapWords[2] = 42;
  engine->LoadViewState(a.record, 1);
  EXPECT_EQ(40u, words[0]);
  EXPECT_EQ(41u, words[1]);
  EXPECT_EQ(42u, words[2]);
  EXPECT_EQ(7u, a.record.mapWords[0]);
  EXPECT_EQ(7u, a.record.mapWords[1]);  // the second word follows the first
}

TEST_F(ViewStateTest, RestoreWithoutAMapDropsTheCurrentMap) {
  TestView& a = AttachView(3);
  ASSERT_NE(nullptr, scene().GetCurrentMap());
  ASSERT_TRUE(controller().Init(false));  // set up again, not placed since
  ASSERT_FALSE(controller().IsPositioned());
  ASSERT_TRUE(scene().SetGlobeMode(true));  // as the globe view left it
  engine->SaveViewState(a.record, false);
  // Planted after the save: the restore hands the manager the saved list, so
  // this label is no longer held by anyone and the test frees it.
  TLabelItemBase* planted = PlantOrphanLabel();
  // a tilted view turned away from north, as the globe view left it (a
  // view looking straight down keeps its heading)
  ASSERT_TRUE(controller().SetViewMode(true, false, false));
  C3DCamera& camera = controller().GetCamera();
  ASSERT_FALSE(camera.IsStraightDown());
  camera.Rotate(1.0f - camera.GetAngle(C3DCamera::eAxeY), C3DCamera::eAxeY);
  engine->LoadViewState(a.record, 0);
  EXPECT_EQ(nullptr, scene().GetCurrentMap());
  // the map release sets the controller up again without turning it
  EXPECT_NEAR(1.0, camera.GetAngle(C3DCamera::eAxeY), 1e-4);
  EXPECT_TRUE(scene().IsGlobeMode());
  EXPECT_TRUE(labels().GetLabels().empty()) << "the labels were cleared";
  delete planted;

  // With the map id and an unpositioned controller the view is set up
  // again over the map: turned north at once, the map view chosen again.
  engine->LoadViewState(a.record, 3);
  EXPECT_TRUE(camera.IsNorthUp());
  EXPECT_FALSE(controller().IsFreeViewMode()) << "at once";
  ASSERT_NE(nullptr, controller().BaseMap());
  EXPECT_NE(CMapController::kUnset, controller().GetLevelLimit());
  EXPECT_FALSE(scene().IsGlobeMode());
  // Placed, the view is restored as it was left.
  controller().MoveCameraTo(vec2i(152180, 4250740), 5000, false);
  ASSERT_TRUE(controller().IsPositioned());
  camera.Rotate(1.0f - camera.GetAngle(C3DCamera::eAxeY), C3DCamera::eAxeY);
  engine->SaveViewState(a.record, false);
  engine->LoadViewState(a.record, 3);
  EXPECT_NEAR(1.0, camera.GetAngle(C3DCamera::eAxeY), 1e-4);
}

TEST_F(ViewStateTest, EachViewKeepsItsWorldSquaresAndGlobe) {
  CWorldData& world = scene().GetWorldMap().data;
  const recti view(-18000000, -9000000, 17999999, 8999999);
  TestView& a = AttachView(1);
  // (both over one map: a change of map decides between globe and map anew)
  TestView& b = AttachView(1);  // a's first save makes its list only
  MakeCurrent(a, 1);
  ASSERT_TRUE(world.Culling(view));
  const size_t shown = world.Visible().size();
  ASSERT_GT(shown, 0u);
  MakeCurrent(b, 1);  // a's squares are saved with a reference of their own
  // b's view up at the globe
  controller().SetZoomValue(controller().GetGlobeAltitude() * 1.5f);
  ASSERT_TRUE(scene().SetGlobeMode(true));
  EXPECT_TRUE(world.Visible().empty());
  ASSERT_EQ(shown, world.Provider().Entries().size());
  for (const auto& e : world.Provider().Entries()) EXPECT_EQ(1, e.references);

  MakeCurrent(a, 1);
  EXPECT_FALSE(scene().IsGlobeMode());
  EXPECT_EQ(shown, world.Visible().size());
  for (const auto& e : world.Provider().Entries()) EXPECT_EQ(2, e.references);
  MakeCurrent(b, 1);
  EXPECT_TRUE(scene().IsGlobeMode());

  // A map service that drops its view gives the saved squares back.
  engine->DiscardViewState(a.record);
  EXPECT_FALSE(a.record.worldMap.IsSaved());
  EXPECT_TRUE(world.Provider().Entries().empty());
  EXPECT_EQ(1u, scene().GetWorldMap().SavedStates());  // b's
}

TEST_F(ViewStateTest, ReleaseViewStateDropsTheViewPointers) {
  AttachView();
  ASSERT_NE(nullptr, scene().GetLayerMgr());
  engine->ReleaseViewState();
  EXPECT_EQ(nullptr, engine->GetMapController());
  EXPECT_EQ(nullptr, scene().GetLayerMgr());
}

TEST_F(ViewStateTest, CreateViewStateFailsWithTheController) {
  // no memory for the controller's display levels
  TMapViewState record;
  testing_platform::FailingHeap::InstallForBlock((CMapController::kDisplayLevels) * sizeof(float));
  EXPECT_FALSE(engine->CreateViewState(record, 0, 0, 10, 10));
  EXPECT_EQ(0, testing_platform::FailingHeap::FailLeft().load()) << "the block was refused";
  testing_platform::FailingHeap::Remove();
  EXPECT_NE(nullptr, record.mapController);
  EXPECT_EQ(1, log().CountLevel(TQ7_LOG_ERROR, "no memory for the display levels"));
  delete record.mapController;
  delete record.infoTool;
  wayline_test::journal::Reset();
  TMapViewState second;
  wayline_test::journal::SetFailing("CRenderer::CreateViewState", true);
  EXPECT_FALSE(engine->CreateViewState(second, 0, 0, 10, 10));
  EXPECT_EQ(255, second.cameraFade);
  delete second.mapController;
  delete second.infoTool;
}

using Listener = wayline_test::EngineListenerCalls;

TEST_F(ViewStateTest, ListenersAreCalledOncePerRegistration) {
  Listener once, twice;
  engine->AddListener(&twice);
  engine->AddListener(&once);
  engine->AddListener(&twice);
  engine->NotifyMapInstalled(9);
  engine->NotifyTileLoaded(1, 2, u"1_7.dat1");
  EXPECT_TRUE(engine->IsDownloadNotified());
  EXPECT_EQ((std::vector<std::string>{"installed 9", "tile 1 2 1_7.dat1"}), once.calls);
  EXPECT_EQ((std::vector<std::string>{"installed 9", "installed 9", "tile 1 2 1_7.dat1", "tile 1 2 1_7.dat1"}),
            twice.calls);
  engine->RemoveListener(&twice);
  twice.calls.clear();
  once.calls.clear();
  engine->NotifyMapInstalled(4);
  EXPECT_TRUE(twice.calls.empty());
  EXPECT_EQ((std::vector<std::string>{"installed 4"}), once.calls);
}

TEST_F(ViewStateTest, OffboardConnectedOnlyInStateTwo) {
  for (int32 state : {0, 1, 2, 3, 4}) {
    engine->GetOffboard()->state = state;
    EXPECT_EQ(state == 2, engine->IsOffboardConnected()) << state;
  }
  engine->DisconnectOffboard();
  EXPECT_FALSE(engine->IsOffboardConnected());
}

// The online services take over only while the common settings allow both
// the connection and the online services.
TEST_F(ViewStateTest, TheOnlineServicesTakeOverOnlyWhereTheSettingsAllowBoth) {
  CJSRClient* client = server->GetClient();
  ASSERT_NE(nullptr, client);
  CCommonSettingsImpl& settings = engine->GetCommonSettings();
  const struct {
    bool connection, online, takesOver;
  } cases[] = {{false, false, false}, {false, true, false}, {true, false, false}, {true, true, true}};
  for (const auto& c : cases) {
    settings.SetAllowConnection(c.connection);
    settings.SetAllowOffboardServices(c.online);
    EXPECT_EQ(c.takesOver, client->SwitchToOnlineServices()) << c.connection << " " << c.online;
  }
}

TEST_F(ViewStateTest, OnlineWithoutTheSwitchForbidsOnlineServicesAndStillTells) {
  AttachView();
  Listener listener;
  engine->AddListener(&listener);
  // The online services refuse to take over while no connection is allowed.
  CCommonSettingsImpl& settings = engine->GetCommonSettings();
  settings.SetAllowConnection(false);
  settings.SetAllowOffboardServices(true);
  engine->SetOnlineState(true);
  EXPECT_FALSE(settings.GetAllowOffboardServices());
  EXPECT_EQ((std::vector<std::string>{"online 1"}), listener.calls);
  EXPECT_EQ(1u, scene().GetMultiMapMgr().GetMapCount()) << "the offline maps stay";

  // With the switch: the maps are reloaded.
  settings.SetAllowConnection(true);
  settings.SetAllowOffboardServices(true);
  engine->SetOnlineState(true);
  EXPECT_TRUE(settings.GetAllowOffboardServices());
  // the offline maps are closed
  EXPECT_EQ(nullptr, scene().GetCurrentMap());
  EXPECT_EQ(0u, scene().GetMultiMapMgr().GetMapCount());
  EXPECT_TRUE(scene().GetMultiMapMgr().HasMapsToReload());
  engine->SetOnlineState(false);
  EXPECT_EQ("online 0", listener.calls.back());
}

using StatusListener = wayline_test::ConnectionStatusRecorder;

TEST_F(ViewStateTest, TheApplicationStatusListenerIsCalledAsACallback) {
  StatusListener app(engine);
  engine->GetOffboard()->statusListener = &app;
  CRecordingNavInstructionsRenderer instructions;
  scene().SetNavInstructions(&instructions);
  size_t mark = Mark();
  engine->SetOnlineState(false);
  EXPECT_EQ((std::vector<int32>{0}), app.states);
  EXPECT_TRUE(app.inCallback);
  EXPECT_TRUE(engine->NoCallbackInProgress());
  EXPECT_EQ(1, log().CountLevel(TQ7_LOG_ERROR, "#### Engine sent OnConnectionStatusUpdate : 0"));
  EXPECT_EQ(1, CountSince(mark, "CNavInstructionsRenderer::OnOnlineState 0"));
  scene().SetNavInstructions(nullptr);
  engine->GetOffboard()->statusListener = nullptr;
}

// Counts FindFile calls and lists with shell patterns.
struct CountingFind {
  static std::vector<std::string>& Patterns() {
    static std::vector<std::string> p;
    return p;
  }
  static int32 Find(tq7PWString& folder, const wchar* pattern) {
    std::string dir = Text(folder), pat = Text(tq7PWString(pattern));
    Patterns().push_back(pat);
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
      while (dirent* e = readdir(d))
        if (e->d_name[0] != '.' && fnmatch(pat.c_str(), e->d_name, 0) == 0) names.push_back(e->d_name);
      closedir(d);
    }
    if (names.empty()) return 0;
    std::sort(names.begin(), names.end());
    folder.AssignUTF8((dir + names[0]).c_str());
    return 1;
  }
};

class ResourceTest : public ViewStateTest {
 protected:
  void SetUp() override {
    ViewStateTest::SetUp();
    CountingFind::Patterns().clear();
    tq7PSystem::SetFindFileHandler(&CountingFind::Find);
  }
  void MakeAll(const std::string& base) {
    for (const char* f : {"atm_128.stx", "earth_2k.stx", "Fonts.chf", "Font.sys", "Icon.db", "WWM_1.mmd"})
      MakeFile(base + "Data/Res/" + f);
  }
};

TEST_F(ResourceTest, AllResourcesFoundByName) {
  MakeAll(phone);
  EXPECT_TRUE(engine->AllResourcesAvailable());
  EXPECT_EQ((std::vector<std::string>{"atm_128.stx", "earth*.stx", "Fonts.chf", "Font.sys", "Icon.db", "WWM*.mmd"}),
            CountingFind::Patterns());
}

TEST_F(ResourceTest, TheFirstMissingFileStopsTheCheck) {
  MakeAll(phone);
  ASSERT_EQ(0, unlink((phone + "Data/Res/Icon.db").c_str()));
  EXPECT_FALSE(engine->AllResourcesAvailable());
  EXPECT_EQ(1, log().CountLevel(TQ7_LOG_FATAL, "Engine resource not found: Data/Res/Icon.db"));
  EXPECT_EQ(1, log().Count("Engine resource not found"));
  EXPECT_EQ(5u, CountingFind::Patterns().size());
  EXPECT_EQ("Icon.db", CountingFind::Patterns().back());
}

TEST_F(ResourceTest, TheEarthTextureNeedsAMatchingFile) {
  MakeAll(phone);
  ASSERT_EQ(0, unlink((phone + "Data/Res/earth_2k.stx").c_str()));
  ASSERT_EQ(0, unlink((phone + "Data/Res/earth.stx").c_str()));  // the globe's, made by the fixture
  MakeFile(phone + "Data/Res/earthX.png");
  EXPECT_FALSE(engine->AllResourcesAvailable());
  EXPECT_EQ(1, log().Count("Engine resource not found: Data/Res/earth*.stx"));
}

TEST_F(ResourceTest, OnlyLiteralPathsCountOnTheMemoryCard) {
  MakeFile(card + "Data/Res/earth1.stx");
  MakeFile(card + "Data/Res/WWM1.mmd");
  EXPECT_FALSE(engine->AreResourcesOnMemoryCard());
  MakeFile(card + "Data/Res/Font.sys");
  EXPECT_TRUE(engine->AreResourcesOnMemoryCard());
  SetRoots(false);
  EXPECT_FALSE(engine->AreResourcesOnMemoryCard());
}

TEST_F(ResourceTest, SuspendStopsTheTimerWhenResourcesAreOnTheCard) {
  engine->Suspend();
  EXPECT_TRUE(engine->IsSuspended());
  EXPECT_TRUE(engine->IsAutoUpdateRunning());
  engine->Resume();
  MakeFile(card + "Data/Res/Icon.db");
  engine->Suspend();
  EXPECT_FALSE(engine->IsAutoUpdateRunning());
  engine->Resume();
  EXPECT_TRUE(engine->IsAutoUpdateRunning());
  EXPECT_FALSE(engine->IsSuspended());
  // A font file kept open also stops it, and the fonts are unloaded.
  ASSERT_EQ(0, unlink((card + "Data/Res/Icon.db").c_str()));
  renderer().GetFontRenderer()->keepsFileOpen = true;
  size_t mark = Mark();
  engine->Suspend();
  EXPECT_FALSE(engine->IsAutoUpdateRunning());
  EXPECT_EQ(1, CountSince(mark, "CRenderer::UnloadFonts"));
  engine->Resume();
  EXPECT_EQ(1, CountSince(mark, "CRenderer::ReloadFonts"));
}

TEST_F(ViewStateTest, SatelliteModeBitIsBitZero) {
  scene().SetSatelliteMode(2);
  EXPECT_FALSE(CEngine::GetSatelliteModeBit());
  scene().SetSatelliteMode(3);
  EXPECT_TRUE(CEngine::GetSatelliteModeBit());
}

TEST_F(ViewStateTest, ViewportWaitsForASurface) {
  TestView& v = AttachView(1, false);
  size_t mark = Mark();
  engine->SetViewport(0, 0, 300, 200);
  EXPECT_EQ(0, CountSince(mark, "CRenderer::SetViewport"));
  v.record.surfaceAttached = true;
  engine->LoadViewState(v.record, 1);
  engine->SetViewport(10, 20, 300, 200);
  EXPECT_EQ(1, CountSince(mark, "CRenderer::SetViewport 10 20 300 200 300 200"));
  EXPECT_EQ(300, engine->GetWidth());
  EXPECT_EQ(160, scene().GetMapCentrePoint().x);
  EXPECT_EQ(120, scene().GetMapCentrePoint().y);
}

}  // namespace
}  // namespace engine_test
