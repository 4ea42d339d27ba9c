// The augmented-reality controller over a scripted screen (GL contexts on a
// real headless GLES context), recording map services, navigation control,
// layout and top-level controller: rectangles of the split view, mode
// changes by orientation, actions kept while the GL surface is unusable,
// listener notifications, the buildings layer values, tear-down.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Graphics/NavInstructions/NavInstructionsServices.h"
#include "Engine/Managers/LayerGroups.h"
#include "Engine/Managers/LayerHost.h"
#include "Engine/Managers/LayerMgr.h"
#include "Engine/TQ7CommonUi/AugRealController.h"
#include "Platform/Imaging/ThickLineEngine.h"
#include "Platform/Streams/PlatformRegistries.h"
#include "platform_fixture.h"
#include "support/augreal_listener_journal.h"
#include "support/fake_clock.h"
#include "support/headless_map_screen.h"
#include "support/installed_services_manager.h"
#include "support/journaled_map_services.h"
#include "support/top_level_screen_double.h"
#include "testing/egl_headless.h"

using tq7Api::TScreenRect;
using wayline_test::FakeClock;

namespace {

std::string Str(const TScreenRect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
         std::to_string(r.height);
}

using wayline_test::Journal;
using FakeMapService = wayline_test::JournaledMapService;

using RecordingListener = wayline_test::AugRealListenerJournal;

class ARController : public wayline_test::FakeClockTest<testing_platform::PlatformTest> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(wayline_test::InstallServicesManager(&services));
    FakeClockTest::SetUp();
    ASSERT_TRUE(gl.ok()) << gl.error();
    // A landscape screen, its GL surface usable, the background view shown.
    screen.width = 1000, screen.height = 600;
    screen.renderingActive = screen.backgroundViewVisible = true;
    ITopLevelScreenServices::Instance() = &top;
    mvc::IMenuRefresh::Live() = &top;
    log->minLevel = TQ7_LOG_VERBOSE;
    c = CTQ7CommonUiAugRealController::GetInstance();
    c->AddListener(&listener);
  }
  void TearDown() override {
    CTQ7CommonUiAugRealController::DestroyInstance();
    EXPECT_TRUE(screen.live.empty()) << "GL contexts not given back";
    EXPECT_EQ(0, screen.strayReleases) << "released a context this screen did not make";
    ITopLevelScreenServices::Instance() = nullptr;
    mvc::IMenuRefresh::Live() = nullptr;
    FakeClockTest::TearDown();
  }
  void BeforeShutdown() override { wayline_test::RemoveServicesManager(); }
  // Hands the screen over and lets the deferred layout run.
  void Start() {
    c->SetScreen(&screen);
    ASSERT_EQ(0, c->GetMapServiceCount()) << "the layout waits for the next tick";
    TickAfter(1);
    ASSERT_EQ(1, c->GetMapServiceCount());
  }
  // A fresh controller and fresh map services, for the next case of a table.
  void Restart() {
    CTQ7CommonUiAugRealController::DestroyInstance();
    services.made.clear();
    journal.clear();
    c = CTQ7CommonUiAugRealController::GetInstance();
    c->AddListener(&listener);
  }
  bool Has(const std::string& line) { return std::find(journal.begin(), journal.end(), line) != journal.end(); }
  FakeMapService* ms(size_t i) { return services.At(i); }

  // One GL context for the whole program: the driver keeps a little memory
  // for every context it made once the display is gone.
  static testing_support::HeadlessGL& SharedGL() {
    static testing_support::HeadlessGL* shared = new testing_support::HeadlessGL(32, 32);
    return *shared;
  }
  Journal journal;
  testing_support::HeadlessGL& gl = SharedGL();
  wayline_test::HeadlessMapScreen screen{&gl, &journal};
  wayline_test::JournaledServicesManager services{&journal};
  wayline_test::ScriptedTopLevel top{&journal};
  RecordingListener listener{&journal};
  CTQ7CommonUiAugRealController* c = nullptr;
};

TEST_F(ARController, FirstScreenMakesTheMainMapServiceOverTheWholeScreen) {
  Start();
  EXPECT_EQ(ms(0), c->GetMapService());
  EXPECT_EQ("0,0,1000,600", Str(c->GetViewportRect(0)));
  EXPECT_EQ(static_cast<tq7Api::IScreen::IScreenPropertiesListener*>(c), screen.listener);
  EXPECT_EQ(1u, top.statusListeners.size());
  EXPECT_EQ(1, c->GetViewState().followState);
  EXPECT_EQ(2, c->GetViewState().orientation);
  EXPECT_TRUE(Has("ms0 attach") && Has("ms0 render on") && Has("listener created ms0") && Has("listener rendering ms0"));
  // A redraw request of the map service goes to the screen.
  services.listener->OnRedrawRequested(ms(0));
  EXPECT_EQ(1, screen.renderRequests);

  // The same screen and rectangle again: nothing is redone.
  const int contexts = screen.created;
  journal.clear();
  c->UpdateScreen(&screen);
  EXPECT_EQ(1, log->Count("CTQ7CommonUiAugRealController::MapServiceData::UpdateScreen(): same viewport, exit"));
  EXPECT_EQ(contexts, screen.created);
  EXPECT_TRUE(journal.empty());
}

// The split view on a 1,000 pixel wide screen, with the camera on either side.
TEST_F(ARController, SplitViewRectangles) {
  struct Case {
    int32 cameraSide;
    const char* main;
    const char* second;
    bool onTheRight;
  } cases[] = {
      {1, "0,0,330,600", "330,0,670,600", true},
      {0, "670,0,330,600", "0,0,670,600", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.cameraSide);
    Restart();
    top.cameraSide = k.cameraSide;
    Start();
    const tq7ApiImpl::CRouteImpl route(nullptr, 7);
    ASSERT_EQ(0, ms(0)->routes.AddRoute(route, 0, 0, 0, 0, -1, nullptr, 0, 0, 0));
    c->ToggleARMode();
    ASSERT_EQ(2, c->GetMapServiceCount());
    EXPECT_EQ(1, c->GetViewState().mode);
    EXPECT_EQ(k.main, Str(c->GetViewportRect(0)));
    EXPECT_EQ(k.second, Str(c->GetViewportRect(1)));
    int32 mainWidth = 0, secondWidth = 0;
    c->GetViewportWidths(&mainWidth, &secondWidth);
    EXPECT_EQ(330, mainWidth);
    EXPECT_EQ(670, secondWidth);
    EXPECT_EQ(k.onTheRight, c->IsCameraViewOnTheRight());
    EXPECT_TRUE(c->IsSplitView());
    EXPECT_FALSE(ms(0)->ar);
    EXPECT_TRUE(ms(1)->ar);
    EXPECT_TRUE(Has("ms1 ar on fading")) << "the camera was not running";
    EXPECT_TRUE(Has("listener AR started ms1") && Has("camera start") && Has("layout mode 2"));
    EXPECT_EQ(&screen.camera, ms(1)->camera);
    EXPECT_TRUE(ms(0)->autoZoom);
    ASSERT_EQ(1, ms(1)->routes.GetCount()) << "the main service's routes are copied";
    EXPECT_TRUE(ms(1)->routes.Route(0)->IsEqual(route));
    EXPECT_EQ(0, ms(1)->routes.GetDisplayMode(0));
    EXPECT_EQ(nullptr, c->GetMapServiceAt(-1));
    EXPECT_EQ(nullptr, c->GetMapServiceAt(2));
    EXPECT_EQ(ms(1), c->GetMapServiceAt(1));
    EXPECT_GE(top.menuRefreshes, 1);
  }
}

// Mode cycle by orientation, with the AR button's icon for each state.
TEST_F(ARController, ToggleCyclesByOrientation) {
  struct Step {
    int32 mode;
    int32 icon;
    const char* mainRect;
    const char* secondRect;  // "" without a second service
    bool mainAR, secondAR;
  };
  struct Case {
    int32 width, height;
    std::vector<Step> steps;  // the state before the first toggle, then after each
  } cases[] = {
      {600, 1000,
       {{0, 22068, "0,0,600,1000", "", false, false},
        {1, 22067, "0,0,600,1000", "", true, false},
        {0, 22068, "0,0,600,1000", "", false, false}}},
      {1000, 600,
       {{0, 22069, "0,0,1000,600", "", false, false},
        {1, 22068, "0,0,330,600", "330,0,670,600", false, true},
        {2, 22067, "0,0,1000,600", "0,0,0,0", true, false},
        {0, 22069, "0,0,1000,600", "0,0,0,0", false, false}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.width);
    Restart();
    screen.width = k.width, screen.height = k.height;
    Start();
    for (size_t i = 0; i < k.steps.size(); ++i) {
      SCOPED_TRACE(i);
      if (i) c->ToggleARMode();
      const Step& s = k.steps[i];
      EXPECT_EQ(s.mode, c->GetViewState().mode);
      EXPECT_EQ(s.icon, c->GetARToggleIconId());
      EXPECT_EQ(s.mainRect, Str(c->GetViewportRect(0)));
      EXPECT_EQ(s.mainAR, ms(0)->ar);
      if (*s.secondRect) {
        ASSERT_EQ(2, c->GetMapServiceCount());
        EXPECT_EQ(s.secondRect, Str(c->GetViewportRect(1)));
        EXPECT_EQ(s.secondAR, ms(1)->ar);
      } else {
        EXPECT_EQ(1, c->GetMapServiceCount());
      }
    }
  }
}

TEST_F(ARController, ActionsWaitForAUsableSurface) {
  screen.width = 600, screen.height = 1000;
  screen.renderingActive = false;
  screen.started = false;
  Start();
  EXPECT_NE(nullptr, ms(0)->area) << "a new service is attached at once";
  c->ToggleARMode();
  const CTQ7CommonUiAugRealController::MapServiceData* r = c->GetRecord(0);
  EXPECT_EQ(1, r->pendingARAction);
  EXPECT_TRUE(r->pendingARFading);
  EXPECT_FALSE(ms(0)->ar);
  EXPECT_FALSE(Has("listener AR started ms0"));
  c->DetachAllRenderingAreas();
  EXPECT_TRUE(r->pendingAttach);

  screen.renderingActive = true;
  screen.started = true;
  journal.clear();
  const int refreshes = top.displayRefreshes;
  screen.listener->OnDirectRenderingStatusChanged();
  EXPECT_EQ((Journal{"ms0 attach", "layout mode 2", "ms0 ar on fading", "listener AR started ms0", "ms0 render on",
                     "listener rendering ms0"}),
            journal);
  EXPECT_EQ(0, r->pendingARAction);
  EXPECT_FALSE(r->pendingAttach);
  EXPECT_EQ(refreshes + 1, top.displayRefreshes);
  EXPECT_EQ(1, log->Count("OnDirectRenderingStatusChanged(): mapServiceNr = 0, pendingAttachRenderingArea = 1, "
                          "viewport.width = 600, viewport.height = 1000"));
  // The screen stops: rendering stops and the listeners hear of it.
  screen.started = false;
  journal.clear();
  screen.listener->OnDirectRenderingStatusChanged();
  EXPECT_EQ((Journal{"ms0 render off", "listener not rendering ms0"}), journal);
}

TEST_F(ARController, SwitchesAndListenersAtTheirEdges) {
  Start();
  EXPECT_FALSE(c->StartARMode(nullptr, true));
  EXPECT_FALSE(c->StopARMode(nullptr, true));
  EXPECT_FALSE(c->IsARModeOn(nullptr));
  journal.clear();
  EXPECT_TRUE(c->StopARMode(ms(0), true)) << "not in AR";
  EXPECT_TRUE(journal.empty());
  ms(0)->ar = true;
  EXPECT_TRUE(c->StartARMode(ms(0), true)) << "already in AR";
  EXPECT_TRUE(journal.empty());
  ms(0)->ar = false;

  // A failed switch is logged and treated as done.
  ms(0)->failSwitch = true;
  EXPECT_TRUE(c->StartARMode(ms(0), false));
  EXPECT_EQ(1, log->Count("CTQ7CommonUiAugRealController::StartARMode(): start AR MODE failed!"));
  EXPECT_TRUE(Has("listener AR started ms0"));

  RecordingListener stranger(&journal);
  c->RemoveListener(&stranger);
  c->AddListener(&listener);
  c->AddListener(nullptr);
  journal.clear();
  ms(0)->failSwitch = false;
  ms(0)->ar = true;
  EXPECT_TRUE(c->StopARMode(ms(0), false));
  EXPECT_EQ(1, std::count(journal.begin(), journal.end(), "listener AR stopped ms0")) << "registered once";
  c->RemoveListener(&listener);
  journal.clear();
  c->StartARMode(ms(0), false);
  EXPECT_FALSE(Has("listener AR started ms0"));
}

TEST_F(ARController, ExitAndRestore) {
  screen.width = 600, screen.height = 1000;
  Start();
  c->RestoreARMode();
  EXPECT_EQ(0, c->GetViewState().mode) << "nothing saved";
  c->ToggleARMode();
  ASSERT_TRUE(ms(0)->ar);
  c->ExitARMode();
  EXPECT_FALSE(ms(0)->ar);
  EXPECT_EQ(0, c->GetViewState().mode);
  EXPECT_EQ(1, c->GetSavedMode());
  ms(0)->ar = true;  // a service in AR keeps the saved mode
  c->RestoreARMode();
  EXPECT_EQ(1, c->GetSavedMode());
  EXPECT_EQ(0, c->GetViewState().mode);
  ms(0)->ar = false;
  c->RestoreARMode();
  EXPECT_EQ(1, c->GetViewState().mode);
  EXPECT_TRUE(ms(0)->ar);
  EXPECT_EQ(-1, c->GetSavedMode());
  // Suspended status updates ignore an exit and follow-state changes.
  c->SetStatusUpdatesSuspended(true);
  c->ExitARMode();
  c->SetFollowState(2);
  EXPECT_TRUE(ms(0)->ar);
  EXPECT_EQ(1, c->GetViewState().followState);
}

// The instruction layer sees the camera view as shown in both AR modes
// (it then neither saves the camera state nor takes a tap on the camera
// picture for the map), and not on the plain map.
TEST_F(ARController, TheInstructionLayerSeesTheCameraView) {
  INavMapServices* views = AugRealMapServices();
  Start();
  EXPECT_FALSE(views->IsCameraViewShown());
  c->ToggleARMode();
  ASSERT_EQ(1, c->GetViewState().mode);
  EXPECT_TRUE(views->IsCameraViewShown());
  c->ToggleARMode();
  ASSERT_EQ(2, c->GetViewState().mode);
  EXPECT_TRUE(views->IsCameraViewShown());
  c->ToggleARMode();
  ASSERT_EQ(0, c->GetViewState().mode);
  EXPECT_FALSE(views->IsCameraViewShown());
}

TEST_F(ARController, FollowStateLeavesFullScreenAR) {
  Start();
  c->ToggleARMode();
  c->ToggleARMode();
  ASSERT_EQ(2, c->GetViewState().mode);
  ASSERT_TRUE(ms(0)->ar);
  top.operationStatus = 2;
  for (auto* l : top.statusListeners) l->OnOperationStatusChanged();
  EXPECT_EQ(2, c->GetViewState().followState);
  EXPECT_EQ(0, c->GetViewState().mode);
  EXPECT_FALSE(ms(0)->ar);
  EXPECT_EQ(1, top.instructionLayouts);
}

TEST_F(ARController, TurningTheSplitViewToPortraitShowsOneARService) {
  Start();
  c->ToggleARMode();
  ASSERT_TRUE(c->IsSplitView());
  screen.width = 600, screen.height = 1000;
  screen.listener->OnScreenOrientationChanged();
  EXPECT_EQ(1, log->Count("OnScreenOrientationChanged(): oldScreenOrientation = 2, newScreenOrientation = 1"));
  EXPECT_EQ(1, c->GetViewState().orientation);
  EXPECT_EQ("0,0,600,1000", Str(c->GetViewportRect(0)));
  EXPECT_EQ("0,0,0,0", Str(c->GetViewportRect(1)));
  EXPECT_TRUE(ms(0)->ar);
  EXPECT_FALSE(ms(1)->ar);
  EXPECT_TRUE(ms(0)->following);
  EXPECT_EQ(1, top.bubbleCloses);
  EXPECT_EQ(1, top.relayouts);
}

TEST_F(ARController, BuildingsLayerValues) {
  top.settings.bools[25] = true;  // the buildings shown
  Start();
  c->StartARMode(ms(0), false);
  EXPECT_EQ((std::vector<int32>{-1, -1, -1}), std::vector<int32>(ms(0)->layers.values, ms(0)->layers.values + 3));
  ms(0)->layers.writes.clear();
  c->StopARMode(ms(0), false);
  // The limits from before AR mode come back, not the hidden ones.
  EXPECT_EQ((std::vector<int32>{7, 8, 9}), std::vector<int32>(ms(0)->layers.values, ms(0)->layers.values + 3));
  EXPECT_EQ(3u, ms(0)->layers.writes.size());
  for (const char* w : {"0:3/12=7", "1:3/12=8", "2:3/12=9"})
    EXPECT_NE(ms(0)->layers.writes.end(), std::find(ms(0)->layers.writes.begin(), ms(0)->layers.writes.end(), w)) << w;
  // Without the setting the layers stay as they are.
  top.settings.bools[25] = false;
  ms(0)->layers.writes.clear();
  c->StartARMode(ms(0), false);
  c->StopARMode(ms(0), false);
  EXPECT_TRUE(ms(0)->layers.writes.empty());
}

// The map view's own layer manager: AR mode hides the 3D buildings in all
// three view states and leaving it gives the layer its zoom limits back.
TEST_F(ARController, LeavingARModeRestoresTheBuildingsZoomLimits) {
  ASSERT_EQ(1, tq7PRegistries::Init());
  ASSERT_EQ(1, _PThickLineShared::StartUp());
  TLayerHost host;
  TLayerHost::Current() = &host;
  ASSERT_TRUE(InitLayersDefaultData());
  {
    CLayerMgr mgr(&host);
    ASSERT_TRUE(mgr.Init(true));
    top.settings.bools[25] = true;  // the buildings shown
    Start();
    ms(0)->mapLayers = &mgr;
    const int32 before[3] = {mgr.GetZoomLimit(3, 12), mgr.GetZoomingZoomLimit(3, 12), mgr.GetMovingZoomLimit(3, 12)};
    for (int32 v : before) ASSERT_NE(-1, v) << "the buildings layer is shown by default";
    ASSERT_TRUE(c->StartARMode(ms(0), false));
    EXPECT_EQ(-1, mgr.GetZoomLimit(3, 12));
    EXPECT_EQ(-1, mgr.GetZoomingZoomLimit(3, 12));
    EXPECT_EQ(-1, mgr.GetMovingZoomLimit(3, 12));
    ASSERT_TRUE(c->StopARMode(ms(0), false));
    EXPECT_EQ(before[0], mgr.GetZoomLimit(3, 12));
    EXPECT_EQ(before[1], mgr.GetZoomingZoomLimit(3, 12));
    EXPECT_EQ(before[2], mgr.GetMovingZoomLimit(3, 12));
    ms(0)->mapLayers = nullptr;
  }
  ReleaseLayersDefaultData();
  TLayerHost::Current() = nullptr;
  _PThickLineShared::ShutDown();
  tq7PRegistries::Shutdown();
}

TEST_F(ARController, NoContextNoRecord) {
  screen.failContexts = true;
  c->SetScreen(&screen);
  TickAfter(1);
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_ERROR, "CTQ7CommonUiAugRealController::CreateMapService(): could not create context!"));
  EXPECT_EQ(0, c->GetMapServiceCount());
  EXPECT_EQ(ms(0), c->GetMapService()) << "the first service made stays the main one";
  EXPECT_FALSE(Has("listener created ms0"));
  EXPECT_EQ(0, c->GetViewportWidth(ms(0)));
  EXPECT_GE(log->Count("false"), 1) << "unknown services assert";
}

TEST_F(ARController, TearDownGivesEverythingBack) {
  Start();
  c->ToggleARMode();
  ASSERT_EQ(2, c->GetMapServiceCount());
  journal.clear();
  CTQ7CommonUiAugRealController::DestroyInstance();
  EXPECT_FALSE(CTQ7CommonUiAugRealController::HasInstance());
  EXPECT_TRUE(ms(0)->released && ms(1)->released);
  EXPECT_TRUE(screen.live.empty());
  EXPECT_TRUE(top.statusListeners.empty());
  EXPECT_EQ(nullptr, screen.listener);
  for (const char* line : {"listener destroyed ms0", "listener destroyed ms1", "main cleared"})
    EXPECT_TRUE(Has(line)) << line;
  EXPECT_EQ(1, std::count(journal.begin(), journal.end(), "main cleared"));
}

// The area a map service draws into is the screen's GL context: drawing
// through it reaches the real framebuffer.
TEST_F(ARController, RenderingAreaDrawsThroughTheScreenContext) {
  Start();
  tq7Api::IOpenGLContext* area = ms(0)->area;
  ASSERT_NE(nullptr, area);
  ASSERT_TRUE(area->Create(0));
  ASSERT_TRUE(area->MakeCurrent());
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  area->SwapBuffers();
  const std::vector<uint8_t> px = gl.readPixels();
  ASSERT_FALSE(px.empty());
  EXPECT_EQ(0, px[0]);
  EXPECT_EQ(255, px[1]);
  auto* deco = static_cast<TQ7::OpenGLContextDecorator*>(area);
  EXPECT_FALSE(deco->IsSharing());
  EXPECT_EQ("0,0,1000,600", Str(deco->GetRect()));
}



// A layout still waiting for its tick when the controller goes away is
// withdrawn with it.
TEST_F(ARController, DeferredLayoutDoesNotOutliveTheController) {
  c->SetScreen(&screen);
  CTQ7CommonUiAugRealController::DestroyInstance();
  TickAfter(1);
  EXPECT_EQ(nullptr, screen.listener);
  EXPECT_EQ(0, screen.created);
  EXPECT_TRUE(services.made.empty());
}

TEST_F(ARController, ARButtonAvailability) {
  struct Case {
    int32 guidance;
    bool blocked, available;
  } cases[] = {{1, false, true}, {0, false, false}, {1, true, false}};
  for (const Case& k : cases) {
    top.guidance = k.guidance;
    top.blocked = k.blocked;
    EXPECT_EQ(k.available, c->IsARToggleAvailable()) << k.guidance << k.blocked;
  }
}
// A new screen size lays the split view out again on the next tick and
// restarts the camera of the AR service.
TEST_F(ARController, SizeChangeRedoesTheSplitView) {
  Start();
  c->ToggleARMode();
  ASSERT_TRUE(c->IsSplitView());
  screen.width = 1200, screen.height = 700;
  journal.clear();
  screen.listener->OnScreenSizeChanged();
  EXPECT_EQ(1, top.relayouts);
  EXPECT_EQ("0,0,330,600", Str(c->GetViewportRect(0))) << "not before the tick";
  TickAfter(1);
  EXPECT_EQ("0,0,396,700", Str(c->GetViewportRect(0)));
  EXPECT_EQ("396,0,804,700", Str(c->GetViewportRect(1)));
  EXPECT_TRUE(ms(1)->ar) << "the AR view is switched on again over its new area";
  EXPECT_TRUE(Has("camera restart"));
  EXPECT_EQ(1, log->Count("UpdateScreen(): nRegisteredMapServices = 2, isSplitView = 1, IsARModeEnabled() = 1"));
  EXPECT_EQ(2u, screen.live.size()) << "the old contexts went back to the screen";
}

}  // namespace
