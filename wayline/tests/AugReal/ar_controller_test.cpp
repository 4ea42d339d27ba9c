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
#include "support/common_ui_settings_double.h"
#include "support/fake_clock.h"
#include "support/headless_map_screen.h"
#include "support/installed_services_manager.h"
#include "support/map_preferences_double.h"
#include "testing/egl_headless.h"

using tq7Api::TScreenRect;
using wayline_test::FakeClock;

namespace {

typedef std::vector<std::string> Journal;

std::string Str(const TScreenRect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
         std::to_string(r.height);
}

// A GL context of one screen area, on the shared headless context.
using AreaContext = wayline_test::HeadlessAreaContext;

class FakeCameraSource : public tq7Api::ICamera {
 public:
  bool IsRunning() override { return running; }
  bool IsCropEnabled() override { return false; }
  void EnablePreview(bool) override {}
  bool IsPreviewEnabled() override { return false; }
  const uint8* RequestFrame(tq7Api::TCameraFrameInfo&) override { return nullptr; }
  void ReleaseFrame(const uint8*) override {}
  void SetCrop(int32, int32, int32, int32) override {}
  bool running = false;
};

class FakeScreen : public tq7Api::IScreen {
 public:
  FakeScreen(testing_support::HeadlessGL* gl, Journal* j) : m_gl(gl), m_journal(j) {}
  ~FakeScreen() override { EXPECT_TRUE(live.empty()) << "GL contexts not given back"; }
  int32 GetOrientation() override { return width > height ? 2 : 1; }
  void GetSize(int32* w, int32* h) override { *w = width, *h = height; }
  tq7Api::ICamera* GetCamera() override { return &camera; }
  bool IsStarted() override { return started; }
  bool IsBackgroundViewVisible() override { return true; }
  bool IsPopoverGridViewVisible() override { return false; }
  void StartCamera(tq7Api::IProgressListener*) override { m_journal->push_back("camera start"); }
  void StopCamera() override { m_journal->push_back("camera stop"); }
  void RestartCamera(tq7Api::IProgressListener*) override { m_journal->push_back("camera restart"); }
  tq7Api::IScreenGLContext* CreateGLContext(const TScreenRect& rect) override {
    ++created;
    if (failContexts) return nullptr;
    live.push_back(std::make_unique<AreaContext>(m_gl, rect));
    return live.back().get();
  }
  void ReleaseGLContext(tq7Api::IScreenGLContext* c) override {
    auto it = std::find_if(live.begin(), live.end(), [c](const std::unique_ptr<AreaContext>& p) { return p.get() == c; });
    ASSERT_NE(it, live.end()) << "released a context this screen did not make";
    live.erase(it);
  }
  void SetPropertiesListener(IScreenPropertiesListener* l) override { listener = l; }
  void RemovePropertiesListener(IScreenPropertiesListener* l) override {
    if (listener == l) listener = nullptr;
  }
  bool IsRenderingActive() override { return renderingActive; }
  void RequestRender(tq7Api::IMapService*) override { ++renderRequests; }

  int32 width = 1000, height = 600;
  bool started = true, renderingActive = true, failContexts = false;
  int created = 0, renderRequests = 0;
  IScreenPropertiesListener* listener = nullptr;
  FakeCameraSource camera;
  std::vector<std::unique_ptr<AreaContext>> live;

 private:
  testing_support::HeadlessGL* m_gl;
  Journal* m_journal;
};

class RecordingLayers : public tq7Api::IMapLayers {
 public:
  int32 GetZoomLimit(int32 g, int32 i) override { return Read(0, g, i); }
  int32 GetDefaultZoomLimit(int32, int32) override { return 0; }
  int32 SetZoomLimit(int32 g, int32 i, int32 v) override { return Write(0, g, i, v); }
  int32 GetZoomingZoomLimit(int32 g, int32 i) override { return Read(1, g, i); }
  int32 GetDefaultZoomingZoomLimit(int32, int32) override { return 0; }
  int32 SetZoomingZoomLimit(int32 g, int32 i, int32 v) override { return Write(1, g, i, v); }
  int32 GetMovingZoomLimit(int32 g, int32 i) override { return Read(2, g, i); }
  int32 GetDefaultMovingZoomLimit(int32, int32) override { return 0; }
  int32 SetMovingZoomLimit(int32 g, int32 i, int32 v) override { return Write(2, g, i, v); }
  int32 LoadVisibilities(const tq7Api::IString&) override { return -4; }
  int32 SaveVisibilities(const tq7Api::IString&, bool) override { return -4; }

  int32 values[3] = {7, 8, 9};  // layer 12 of group 3
  std::vector<std::string> writes;

 private:
  int32 Read(int k, int32 g, int32 i) { return g == 3 && i == 12 ? values[k] : -11; }
  int32 Write(int k, int32 g, int32 i, int32 v) {
    writes.push_back(std::to_string(k) + ":" + std::to_string(g) + "/" + std::to_string(i) + "=" + std::to_string(v));
    if (g != 3 || i != 12) return -11;
    values[k] = v;
    return 0;
  }
};

class RouteList : public tq7Api::IRoutesCollection {
 public:
  int32 GetCount() override { return int32(routes.size()); }
  const tq7Api::IRoute* GetRoute(int32 i) override { return routes[size_t(i)]; }
  int32 AddRoute(const tq7Api::IRoute& r, uint32, uint32, uint32, int32 mode, int32 index, const tq7Api::IString*,
                 uint32, uint32, uint32) override {
    EXPECT_EQ(0, mode);
    EXPECT_EQ(-1, index);
    routes.push_back(&r);
    return 0;
  }
  // The display values are not kept: the controller only hands routes on.
  tq7Api::TRgba GetColor1(int32) const override { return 0; }
  tq7Api::TRgba GetColor2(int32) const override { return 0; }
  tq7Api::TRgba GetColor3(int32) const override { return 0; }
  TDisplayMode GetDisplayMode(int32) const override { return 0; }
  tq7Api::TRgba GetLabelColor1(int32) const override { return 0; }
  tq7Api::TRgba GetLabelColor2(int32) const override { return 0; }
  tq7Api::TRgba GetLabelColor3(int32) const override { return 0; }
  const tq7Api::IString* GetLabel(int32) const override { return nullptr; }
  int32 GetLabelValue(int32) const override { return -1; }
  int32 UpdateRoute(const tq7Api::IRoute&, bool, uint32, uint32, uint32, TDisplayMode, int32, const tq7Api::IString*,
                    uint32, uint32, uint32) override {
    return -11;
  }
  int32 RemoveRoute(int32 index) override {
    if (index < 0 || size_t(index) >= routes.size()) return -11;
    routes.erase(routes.begin() + index);
    return 0;
  }
  int32 RemoveRoute(const tq7Api::IRoute& r) override {
    for (size_t i = 0; i < routes.size(); ++i)
      if (routes[i] == &r) return RemoveRoute(int32(i));
    return -11;
  }
  void Clear() override { routes.clear(); }
  // The list slots: the controller uses none of them.
  int Assign(const tq7Api::IList<tq7Api::IRoute>&) override { return -4; }
  const tq7Api::IRoute* GetAt(int i) const override {
    return i >= 0 && size_t(i) < routes.size() ? routes[size_t(i)] : nullptr;
  }
  tq7Api::IRoute* GetAt(int) override { return nullptr; }
  int CopyAt(tq7Api::IRoute&, int) override { return -11; }
  int Remove(int index) override { return RemoveRoute(index); }
  int Insert(const tq7Api::IRoute&, int) override { return -4; }
  int Add(const tq7Api::IRoute& r) override { return AddRoute(r, 0, 0, 0, 0, -1, nullptr, 0, 0, 0); }
  tq7Api::IRoute* AddNew() override { return nullptr; }
  void Release() override {}
  std::vector<const tq7Api::IRoute*> routes;
};

class FakeMapService : public tq7Api::IMapService, public wayline_test::MapPreferencesDouble {
 public:
  FakeMapService(const std::string& name, Journal* j) : name(name), m_journal(j) {}
  int32 AttachRenderingArea(tq7Api::IOpenGLContext* a, int32) override {
    area = a;
    Log("attach");
    return 0;
  }
  void DetachRenderingArea() override {
    area = nullptr;
    Log("detach");
  }
  void ResetRenderingArea() override { Log("reset"); }
  int32 StartRendering(bool, tq7Api::IProgressListener*) override {
    rendering = true;
    Log("render on");
    return 0;
  }
  void StopRendering() override {
    rendering = false;
    Log("render off");
  }
  bool IsRendering() override { return rendering; }
  void Release() override { Log("release"); released = true; }
  bool SetAugmentedRealityMode(bool on, bool fading) override {
    Log(std::string(on ? "ar on" : "ar off") + (fading ? " fading" : ""));
    if (failSwitch) return false;
    ar = on;
    return true;
  }
  bool IsAugmentedRealityMode() override { return ar; }
  void SetCamera(tq7Api::ICamera* c) override { camera = c; }
  void ShowCurrentPosition(bool, tq7Api::IProgressListener*, int32 level) override {
    following = true;
    Log("follow " + std::to_string(level));
  }
  void UnlockPosition() override { following = false; }
  bool IsPositionLocked() const override { return following; }
  IMapServicePreferences* GetPreferences() override { return this; }
  tq7Api::IRoutesCollection* GetRoutesCollection() override { return &routes; }
  tq7Api::IMapLayers* GetMapLayers() override { return mapLayers ? mapLayers : &layers; }
  // The automatic zoom switch (as a service with its rendering context).
  void SetUserOption1(int32 on) override { autoZoom = on != 0; }
  bool GetUserOption1() override { return autoZoom; }

  std::string name;
  tq7Api::IOpenGLContext* area = nullptr;
  tq7Api::ICamera* camera = nullptr;
  bool rendering = false, ar = false, following = false, autoZoom = false, failSwitch = false, released = false;
  RouteList routes;
  RecordingLayers layers;
  tq7Api::IMapLayers* mapLayers = nullptr;  // a map view's layer manager, when set

 private:
  void Log(const std::string& what) { m_journal->push_back(name + " " + what); }
  Journal* m_journal;
};

// The engine's manager with map services of the test, which journal what
// the controller asks of them.
class FakeServicesManager : public tq7Api::CServicesManager {
 public:
  using tq7Api::CServicesManager::Produce;
  explicit FakeServicesManager(Journal* j) : m_journal(j) {}
  int32 Produce(tq7Api::IMapService*& out, tq7Api::IMapServiceListener* l) override {
    listener = l;
    made.push_back(std::make_unique<FakeMapService>("ms" + std::to_string(made.size()), m_journal));
    out = made.back().get();
    return 0;
  }
  FakeMapService* At(size_t i) { return i < made.size() ? made[i].get() : nullptr; }
  std::vector<std::unique_ptr<FakeMapService>> made;
  tq7Api::IMapServiceListener* listener = nullptr;

 private:
  Journal* m_journal;
};

class Settings : public wayline_test::RefusingCommonUiSettings {
 public:
  bool GetBool(int id, bool& out) override {
    if (id != 25 || !hasShowBuildings) return false;
    out = showBuildings;
    return true;
  }
  bool hasShowBuildings = false, showBuildings = false;
};

// Navigation control, navigation layout, main menu and top-level controller.
class FakeTopLevel : public ITopLevelScreenServices,
                     public tq7Api::ITQ7CommonUiNavigation,
                     public CTQ7NavLayoutMgr,
                     public mvc::IMenuRefresh {
 public:
  explicit FakeTopLevel(Journal* j) : m_journal(j) {}
  tq7Api::ITQ7CommonUiNavigation* GetNavigation() override { return this; }
  CTQ7NavLayoutMgr* GetNavLayout() override { return this; }
  tq7Api::ITQ7CommonUiSettings* GetCommonUiSettings() override { return &settings; }
  void ClearMainMapService() override { m_journal->push_back("main cleared"); }
  bool HasUiPreferences() override { return hasUiPreferences; }
  int32 GetCameraSide() override { return cameraSide; }
  bool IsFollowFlagSet() override { return false; }
  void RefreshMapServiceDisplay() override { ++displayRefreshes; }
  void Relayout() override { ++relayouts; }
  void UpdateInstructionLayout() override { ++instructionLayouts; }
  void CloseInfoBubbles() override { ++bubbleCloses; }
  void RelayoutInstructions(tq7Api::IMapService*) override {}
  void SetViewVisibility(bool, bool) override {}
  void RedrawAllMapServices() override {}
  void ScheduleNavDisplayRefresh() override {}

  void AddOperationStatusListener(IOperationStatusListener* l) override {
    if (std::find(statusListeners.begin(), statusListeners.end(), l) == statusListeners.end())
      statusListeners.push_back(l);
  }
  void RemoveOperationStatusListener(IOperationStatusListener* l) override {
    statusListeners.erase(std::remove(statusListeners.begin(), statusListeners.end(), l), statusListeners.end());
  }
  int32 GetOperationStatus() override { return operationStatus; }
  int32 IsGuidanceRunning(bool query) override { return query ? 0 : guidance; }

  void SetDisplayMode(int32 mode) override { m_journal->push_back("layout mode " + std::to_string(mode)); }
  bool IsARToggleBlocked() override { return blocked; }

  int32 GetState() override { return menuState; }
  void refresh() override { ++menuRefreshes; }

  Settings settings;
  bool hasUiPreferences = true, blocked = false;
  int32 cameraSide = 1, operationStatus = 1, guidance = 1, menuState = 0;
  int displayRefreshes = 0, relayouts = 0, instructionLayouts = 0, bubbleCloses = 0, menuRefreshes = 0;
  std::vector<IOperationStatusListener*> statusListeners;

 private:
  Journal* m_journal;
};

class RecordingListener : public ITQ7AugRealListener {
 public:
  explicit RecordingListener(Journal* j) : m_journal(j) {}
  bool OnMapServiceCreated(tq7Api::IMapService* s) override { return Log("created", s); }
  bool OnMapServiceDestroyed(tq7Api::IMapService* s) override { return Log("destroyed", s); }
  bool OnStartARMode(tq7Api::IMapService* s) override { return Log("AR started", s); }
  bool OnStopARMode(tq7Api::IMapService* s) override { return Log("AR stopped", s); }
  bool OnStartRendering(tq7Api::IMapService* s) override { return Log("rendering", s); }
  bool OnStopRendering(tq7Api::IMapService* s) override { return Log("not rendering", s); }

 private:
  bool Log(const char* what, tq7Api::IMapService* s) {
    m_journal->push_back(std::string("listener ") + what + " " + static_cast<FakeMapService*>(s)->name);
    return true;
  }
  Journal* m_journal;
};

class ARController : public wayline_test::FakeClockTest<testing_platform::PlatformTest> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(wayline_test::InstallServicesManager(&services));
    FakeClockTest::SetUp();
    ASSERT_TRUE(gl.ok()) << gl.error();
    ITopLevelScreenServices::Instance() = &top;
    mvc::IMenuRefresh::Live() = &top;
    log->minLevel = TQ7_LOG_VERBOSE;
    c = CTQ7CommonUiAugRealController::GetInstance();
    c->AddListener(&listener);
  }
  void TearDown() override {
    CTQ7CommonUiAugRealController::DestroyInstance();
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
  FakeScreen screen{&gl, &journal};
  FakeServicesManager services{&journal};
  FakeTopLevel top{&journal};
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
    ms(0)->routes.routes.push_back(reinterpret_cast<const tq7Api::IRoute*>(&k));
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
    EXPECT_EQ(1u, ms(1)->routes.routes.size()) << "the main service's routes are copied";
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
  top.settings.hasShowBuildings = true;
  top.settings.showBuildings = true;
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
  top.settings.showBuildings = false;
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
    top.settings.hasShowBuildings = true;
    top.settings.showBuildings = true;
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
