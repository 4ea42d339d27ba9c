// Map services made through the service client over the real engine with
// two written Andorra maps installed: registrations, the current-view
// switch, map selection and map-data events, the landmark-store observer,
// landmark display modes, the rendering set-up on the recording renderer's
// fixed metrics and the posted progress notifications.
#include <gtest/gtest.h>

#include <fstream>

#include "Engine/Camera/3DCamera.h"
#include "Engine/Camera/MapController.h"
#include "Engine/Managers/AugReal.h"
#include "Engine/Managers/EngineStatus.h"
#include "Engine/Managers/ViewState.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/MapRes/DrawnPaths.h"
#include "Engine/MapResExt/MapResExt.h"
#include "Engine/Standins/Api.h"
#include "andorra_host.h"

namespace jsr_test {
namespace {

using wayline_test::LandmarkStoreRecorder;
using wayline_test::MapServiceRecorder;
using wayline_test::ProgressRecorder;

std::string Ptr(const void* p) {
  char text[32];
  snprintf(text, sizeof text, "%p", p);
  return text;
}

// A context of the host's surface that is always usable.
class FakeContext : public tq7Api::IOpenGLContext {
 public:
  int32 GetColorFormat() override { return 2; }
  bool Create(int32) override { return true; }
  bool IsCreated() override { return true; }
  bool MakeCurrent() override { return true; }
  void SwapBuffers() override {}
  int32 GetReadBackState(int32) override { return 0; }
  void SetReadBackState(int32) override {}
};

class MapServiceTest : public AndorraHost {
 protected:
  static constexpr uint32 kOtherId = 21;

  void SetUp() override {
    AndorraHost::SetUp();
    if (HasFatalFailure()) return;
    // The engine's resource files, which a map service's start checks.
    MakeResourceFiles();
    // A second copy of the extract under another id; both maps entered in
    // the scene's installed-maps list (the harness's world map has no land,
    // so the list finds no map at a position).
    static const osmroads::Network net = osmroads::Read(std::string(WAYLINE_OSM_DATA) + "/andorra.osm.pbf");
    osmmap::Options o21;
    o21.mapId = kOtherId;
    osmmap::OsmMap(net, o21).WriteTo(MapsRoot());
    installed = scene().GetInstalledMaps();
    ASSERT_NE(nullptr, installed);
    for (uint32 id : {kMapId, kOtherId}) {
      auto* e = new CInstalledMapsList::TMapEntry();
      e->mapId = id;
      e->onDevice = true;
      ASSERT_TRUE(installed->Append(e));
    }
    ASSERT_NE(-1, installed->FindMapIndex(kMapId));
    ASSERT_NE(-1, installed->FindMapIndex(kOtherId));
    renderer = static_cast<CRecordingRenderer*>(engine->GetRenderer());
    renderer->charWidth = 7;
  }

  CMapService* Make(tq7Api::IMapServiceListener* listener = nullptr) {
    CMapService* s = client().CreateMapService(listener);
    EXPECT_NE(nullptr, s);
    return s;
  }
  // A service with a rendering area of 480 x 800, made current by the set-up's scope.
  CMapService* Attached(tq7Api::IMapServiceListener* listener = nullptr) {
    CMapService* s = Make(listener);
    if (s) {
      EXPECT_EQ(0, s->AttachRenderingArea(&context, 0, 480, 800));
    }
    return s;
  }
  uint32 Refs(uint32 id) { return scene().GetMultiMapMgr().GetRefCount(id); }
  // The map point the view centre shows, placed on a point.
  void CentreOn(CMapService* s, int32 x, int32 y) {
    CMapServiceScope scope(s);
    CMapController* mc = engine->GetMapController();
    ASSERT_NE(nullptr, mc);
    mc->MoveCameraTo(vec2i(x, y), 100000.0f, true);
    mc->UpdateView(false);
  }
  std::vector<std::string> SwitchLines(size_t mark) {
    return Filter(Since(mark), {"CMapService::", "CMapServiceMarkerOverlayCollection::"});
  }

  CInstalledMapsList* installed = nullptr;
  CRecordingRenderer* renderer = nullptr;
  FakeContext context;
};

TEST_F(MapServiceTest, EachServiceRegistersItsOwnListenerAndObserverAndShowsTheBuiltInStore) {
  CLandmarkStoreMgr& stores = client().GetLandmarkStoreMgr();
  const uint32 before = stores.GetListenerCount();
  CMapService* a = Attached();
  CMapService* b = Make();
  ASSERT_NE(nullptr, b);
  EXPECT_EQ(before + 2, stores.GetListenerCount());
  EXPECT_TRUE(stores.HasListener(a));
  EXPECT_TRUE(a->GetLandmarkStores().IsStoreSelected(0x7000000));
  EXPECT_EQ(1u, b->GetLandmarkStores().GetStoreCount());
  EXPECT_EQ(-90, a->GetMinTiltAngle());
  EXPECT_EQ(90, a->GetMaxTiltAngle());
  EXPECT_NE(nullptr, a->GetMarkerOverlays());
  EXPECT_EQ(nullptr, CMapService().GetMarkerOverlays()) << "no overlays before the start";
  // B goes: exactly its registrations go with it; A still hears of a removed map.
  ASSERT_EQ(1, a->SetMap(kOtherId));
  client().ReleaseMapService(b);
  EXPECT_EQ(before + 1, stores.GetListenerCount());
  EXPECT_FALSE(stores.HasListener(b));
  EXPECT_TRUE(stores.HasListener(a));
  scene().GetMultiMapMgr().RemoveMap(kOtherId);
  EXPECT_EQ(kOtherId, a->GetRemovedMapId());
  EXPECT_EQ(0u, a->GetMapId());
}

TEST_F(MapServiceTest, TheReleaseLeavesTheClientAndTheCameraGoesToTheAugmentedRealityView) {
  CMapService* s = Make();
  ASSERT_NE(nullptr, s);
  tq7Api::ICamera* camera = reinterpret_cast<tq7Api::ICamera*>(&context);  // stored as is, never called
  s->SetCamera(camera);
  ASSERT_NE(nullptr, scene().GetAugReal());
  EXPECT_EQ(camera, scene().GetAugReal()->GetCamera());
  const uint32 count = client().GetMapServiceCount();
  const size_t from = log().lines.size();
  s->Release();
  EXPECT_EQ(count - 1, client().GetMapServiceCount());
  EXPECT_EQ(1, LogSince(from, "CMapService::Release - 0x"));
}

TEST_F(MapServiceTest, AFailedStartIsTheEnginesLastErrorAndNoServiceComesBack) {
  unlink((phone + "Data/Res/Icon.db").c_str());
  const uint32 count = client().GetMapServiceCount();
  EXPECT_EQ(nullptr, client().CreateMapService(nullptr));
  EXPECT_EQ(-36, status->GetErrorCode());
  EXPECT_EQ(count, client().GetMapServiceCount());
}

TEST_F(MapServiceTest, TheListenerIsReplacedAndNullSilencesTheService) {
  MapServiceRecorder first;
  CMapService* s = Attached(&first);
  ASSERT_NE(nullptr, s);
  s->NotifyMapDataState(1);
  EXPECT_EQ(1u, first.Count("OnFrameRendered"));
  EXPECT_EQ(&first, s->SetMapServiceListener(nullptr));
  EXPECT_EQ(nullptr, s->SetMapServiceListener(nullptr));
  s->NotifyMapDataState(1);
  s->OnMapDataChanged(nullptr, 0, 0);
  EXPECT_EQ(1u, first.Calls().size());
}

TEST_F(MapServiceTest, AScopeSwitchesTheEnginesViewAndRestoresThePreviousOne) {
  CMapService* a = Attached();
  CMapService* b = Attached();
  ASSERT_NE(nullptr, b);
  a->ActivateView();
  ASSERT_EQ(a, server->GetCurrentMapService());
  const void* oa = a->GetMarkerOverlays();
  const void* ob = b->GetMarkerOverlays();
  auto attach = [](const void* o) { return "CMapServiceMarkerOverlayCollection::AttachOverlays " + Ptr(o); };
  auto detach = [](const void* o) { return "CMapServiceMarkerOverlayCollection::DetachOverlays " + Ptr(o); };
  size_t mark = Mark();
  {
    CMapServiceScope scope(b);
    EXPECT_EQ(b, server->GetCurrentMapService());
    EXPECT_EQ(b->GetViewState().mapController, engine->GetMapController());
    EXPECT_EQ((std::vector<std::string>{"CMapService::DeactivateView", detach(oa), "CMapService::ActivateView",
                                        attach(ob)}),
              SwitchLines(mark));
    mark = Mark();
    {
      CMapServiceScope same(b);  // already current: nothing at either end
      CMapServiceScope inner(a);
    }
    // The inner scope unwound first: B is current again.
    EXPECT_EQ(b, server->GetCurrentMapService());
    EXPECT_EQ(b->GetViewState().mapController, engine->GetMapController());
    EXPECT_EQ(8u, SwitchLines(mark).size());
    mark = Mark();
  }
  EXPECT_EQ((std::vector<std::string>{"CMapService::DeactivateView", detach(ob), "CMapService::ActivateView",
                                      attach(oa)}),
            SwitchLines(mark));
  EXPECT_EQ(a, server->GetCurrentMapService());
  EXPECT_EQ(a->GetViewState().mapController, engine->GetMapController());
  // Without a current service the scoped one stays current, its state saved.
  server->SetCurrentMapService(nullptr);
  mark = Mark();
  { CMapServiceScope scope(b); }
  EXPECT_EQ(b, server->GetCurrentMapService());
  EXPECT_EQ((std::vector<std::string>{"CMapService::ActivateView", attach(ob), "CMapService::DeactivateView",
                                      detach(ob)}),
            SwitchLines(mark));
}

TEST_F(MapServiceTest, ARedrawOfAServiceThatIsNotCurrentWaitsInItsRecord) {
  CMapService* a = Attached();
  CMapService* b = Attached();
  ASSERT_NE(nullptr, b);
  a->ActivateView();
  engine->UpdateFrame(true);  // the pending redraws of the set-ups are drawn
  const uint32 maskBefore = a->GetViewState().redrawMask;
  b->GetViewState().redraw = false;
  b->GetViewState().redrawMask = 0;
  b->RequestRedraw(3);
  EXPECT_TRUE(b->GetViewState().redraw);
  EXPECT_EQ(3u, b->GetViewState().redrawMask);
  // The engine is untouched until B's record is loaded.
  a->DeactivateView();
  EXPECT_EQ(maskBefore, a->GetViewState().redrawMask);
  b->ActivateView();
  EXPECT_TRUE(engine->NeedsRedraw());
  b->DeactivateView();
  EXPECT_EQ(3u, b->GetViewState().redrawMask & 3u);
}

TEST_F(MapServiceTest, GeoToScreenTruncatesTheMapUnitsAndProjectsWithTheServicesCamera) {
  CMapService* s = Attached();
  ASSERT_NE(nullptr, s);
  server->SetCurrentMapService(nullptr);
  CentreOn(s, 225000, 4850000);
  struct Case {
    double latitude, longitude;
    vec2i mapPoint;
  } cases[] = {{48.5, 2.25, {225000, 4850000}}, {48.5, -0.000019, {-1, 4850000}}, {48.5, 2.34345, {234344, 4850000}}};
  for (const Case& c : cases) {
    vec2i got, want;
    const bool projected = CMapService::GeoToScreen(got, s, c.latitude, c.longitude);
    CMapServiceScope scope(s);
    EXPECT_EQ(projected, engine->GetMapController()->GetCamera().TransformToScreen(c.mapPoint, want));
    EXPECT_EQ(want.x, got.x) << c.longitude;
    EXPECT_EQ(want.y, got.y) << c.longitude;
  }
}

TEST_F(MapServiceTest, MapSelectionKeepsTheReferencesBalanced) {
  CMapService* a = Attached();
  CMapService* b = Attached();
  ASSERT_NE(nullptr, b);
  // A current: selecting loads the map into the scene.
  a->ActivateView();
  const uint32 refs20 = Refs(kMapId);
  ASSERT_EQ(1, a->SetMap(kMapId));
  EXPECT_EQ(refs20 + 2, Refs(kMapId)) << "the service's reference and the scene's";
  EXPECT_EQ(kMapId, scene().GetCurrentMap()->GetMapId());
  // The same id again: nothing changes.
  EXPECT_EQ(1, a->SetMap(kMapId));
  EXPECT_EQ(refs20 + 2, Refs(kMapId));
  // B is not current: it takes its reference, the scene does not load it.
  const uint32 refs21 = Refs(kOtherId);
  ASSERT_EQ(1, b->SetMap(kOtherId));
  EXPECT_EQ(refs21 + 1, Refs(kOtherId));
  EXPECT_EQ(kMapId, scene().GetCurrentMap()->GetMapId());
  // B moves to A's map and back: each time its old reference goes.
  ASSERT_EQ(1, b->SetMap(kMapId));
  EXPECT_EQ(refs21, Refs(kOtherId));
  EXPECT_EQ(refs20 + 3, Refs(kMapId));
  ASSERT_EQ(1, b->SetMap(kOtherId));
  EXPECT_EQ(refs20 + 2, Refs(kMapId));
  // The shown map is removed; offline, a map that is not installed then
  // changes nothing but the removed id.
  scene().GetMultiMapMgr().RemoveMap(kOtherId);
  EXPECT_EQ(kOtherId, b->GetRemovedMapId());
  EXPECT_EQ(0u, b->GetMapId());
  EXPECT_EQ(1, b->SetMap(77));
  EXPECT_EQ(0u, b->GetMapId());
  EXPECT_EQ(0u, b->GetPendingMapId());
  EXPECT_EQ(0u, b->GetRemovedMapId());
  // The map waited for arrives through the server's relay.
  b->SetPendingMapId(kOtherId);
  EXPECT_TRUE(server->OnMapDataReady(int32(kOtherId)));
  EXPECT_EQ(kOtherId, b->GetMapId());
  EXPECT_EQ(0u, b->GetPendingMapId());
  EXPECT_EQ(1u, Refs(kOtherId));
  // The detach of the rendering area gives the references back.
  a->DetachRenderingArea();
  b->DetachRenderingArea();
  EXPECT_EQ(0u, Refs(kOtherId));
  EXPECT_EQ(refs20 + 1, Refs(kMapId)) << "only the scene's";
}

TEST_F(MapServiceTest, ARemovedMapIsReplacedByTheMapUnderTheViewOrByNone) {
  CMapService* s = Attached();
  ASSERT_NE(nullptr, s);
  ASSERT_EQ(1, s->SetMap(kOtherId));
  scene().GetMultiMapMgr().RemoveMap(kOtherId);
  ASSERT_EQ(kOtherId, s->GetRemovedMapId());
  // Still installed: selected again.
  client().RestoreRemovedMaps();
  EXPECT_EQ(kOtherId, s->GetMapId());
  EXPECT_EQ(0u, s->GetRemovedMapId());
  // Gone from an empty list: no map, the removed id cleared.
  scene().GetMultiMapMgr().RemoveMap(kOtherId);
  installed->Clear(true);
  ASSERT_EQ(0u, installed->GetCount());
  s->ReplaceRemovedMap();
  EXPECT_EQ(0u, s->GetMapId());
  EXPECT_EQ(0u, s->GetRemovedMapId());
  // With an empty list the view centre selects nothing either.
  s->SelectMapAtViewCentre();
  EXPECT_EQ(0u, s->GetMapId());
}

TEST_F(MapServiceTest, OfflineTheDataStateIsTwoOutsideEveryMapAndTheListenerIsNotReEntered) {
  MapServiceRecorder listener;
  CMapService* s = Attached(&listener);
  ASSERT_NE(nullptr, s);
  ASSERT_EQ(1, s->SetMap(kMapId));
  CentreOn(s, Units(1.55), Units(42.52));
  CMapServiceScope scope(s);
  // Offline, any mode but 1 answers 2. With mode 1 the view centre must lie
  // in the shown map; the harness's world map has no land, so the list
  // finds no map under any point and the answer is 2 as outside every map.
  EXPECT_EQ(2, s->GetMapDataState(0));
  EXPECT_EQ(2, s->GetMapDataState(1));
  EXPECT_EQ(-1, installed->FindMapAtPosition(vec2i(Units(1.55), Units(42.52)), 5000));
  s->NotifyMapDataState(1);
  EXPECT_EQ((std::vector<std::string>{"OnFrameRendered 2"}), listener.Lines());
  // A listener calling back from the frame notification gets no nested call.
  listener.onFrame = [&](int32) { s->NotifyMapDataState(1); };
  s->NotifyMapDataState(1);
  EXPECT_EQ(2u, listener.Count("OnFrameRendered"));
  const std::vector<wayline_test::ListenerCall> calls = listener.Calls();
  for (const wayline_test::ListenerCall& c : calls) EXPECT_EQ(std::this_thread::get_id(), c.thread);
}

TEST_F(MapServiceTest, ABroadcastOfAVisibleAreaArrivingIsReEvaluatedByTheNextFrame) {
  MapServiceRecorder listener;
  CMapService* s = Attached(&listener);
  ASSERT_NE(nullptr, s);
  ASSERT_EQ(1, s->SetMap(kMapId));
  CentreOn(s, Units(1.55), Units(42.52));
  // An area around the whole world is in view whatever the camera shows.
  const recti area(-18000000, -9000000, 18000000, 9000000);
  ASSERT_EQ(0, s->GetDataNotificationState());
  server->BroadcastToMapServices(&area, false, 1);
  EXPECT_EQ(2, s->GetDataNotificationState());
  EXPECT_EQ(0u, listener.Count("OnMapDataStatus"));
  // The next frame re-evaluates without an area: offline, the state idles
  // and the missing data is told as offline.
  s->NotifyMapDataState(1);
  EXPECT_EQ(0, s->GetDataNotificationState());
  EXPECT_EQ((std::vector<std::string>{"OnFrameRendered 2", "OnMapDataStatus 0"}), listener.Lines());
  // A service without a rendering area hears no broadcast.
  MapServiceRecorder other;
  CMapService* detached = Make(&other);
  ASSERT_NE(nullptr, detached);
  server->BroadcastToMapServices(nullptr, false, 0);
  EXPECT_TRUE(other.Calls().empty());
  EXPECT_EQ(2u, listener.Count("OnMapDataStatus")) << "the attached one re-evaluates";
}

TEST_F(MapServiceTest, LandmarkStoreEventsRedrawOnlyWhatTheServiceShows) {
  CMapService* a = Attached();
  CMapService* b = Make();
  ASSERT_NE(nullptr, b);
  a->ActivateView();
  CLandmarkStoreMgr& stores = client().GetLandmarkStoreMgr();
  const int32 shown = 0x7000000;
  LandmarkStoreRecorder other;
  stores.AddListener(&other);
  // A landmark written in a store B shows: B's saved mask becomes exactly 3.
  b->GetViewState().redrawMask = 4;
  b->GetViewState().redraw = false;
  stores.Notify(shown, 1, 55);
  EXPECT_EQ(3u, b->GetViewState().redrawMask);
  EXPECT_TRUE(b->GetViewState().redraw);
  EXPECT_EQ(55, b->lastRefreshedLandmark);
  EXPECT_EQ((std::vector<std::string>{"OnStoreItemUpdated 117440512"}), other.Lines());
  // A category added never redraws.
  b->GetViewState().redrawMask = 0;
  b->GetViewState().redraw = false;
  stores.Notify(shown, 3, 9);
  EXPECT_FALSE(b->GetViewState().redraw);
  // A new store: every service records a redraw, with or without a context.
  stores.Notify(12, 6, 0);
  EXPECT_TRUE(b->GetViewState().redraw);
  EXPECT_EQ(3u, b->GetViewState().redrawMask);
  // A store that is not shown is never redrawn through the host.
  b->ActivateView();
  a->GetViewState().redraw = false;
  a->GetViewState().redrawMask = 0;
  server->AddActiveMapService(a);
  server->RedrawMapServicesOfStore(12);
  EXPECT_FALSE(a->GetViewState().redraw);
  server->RedrawMapServicesOfStore(shown);
  EXPECT_TRUE(a->GetViewState().redraw);
  EXPECT_EQ(b, server->GetCurrentMapService()) << "the redraw switched back";
  stores.RemoveListener(&other);
}

TEST_F(MapServiceTest, APathChangeRedrawsTheRenderingServicesThatShowIt) {
  CMapService* a = Attached();
  CMapService* b = Attached();
  ASSERT_NE(nullptr, b);
  ASSERT_EQ(0, a->StartRendering(nullptr));
  ASSERT_EQ(0, b->StartRendering(nullptr));
  b->ActivateView();
  std::vector<vec2d> points{{1.52, 42.50}, {1.58, 42.53}};
  CCoordListPath path(&points, nullptr, false);
  ASSERT_EQ(0, a->GetPaths().Add(&path, 0xFF0000FFu, 0xFFFFFFFFu));
  a->GetViewState().redraw = false;
  b->GetViewState().redraw = false;
  server->RedrawMapServicesOfPath(&path);
  EXPECT_TRUE(a->GetViewState().redraw);
  EXPECT_EQ(b, server->GetCurrentMapService());
  a->GetPaths().Remove(0);
}

TEST(LandmarkDisplayModes, OneSortedEntryPerStoreAndADefaultForTheRest) {
  TLandmarkDisplayCustomization modes(nullptr);
  EXPECT_EQ(0, modes.GetDisplayMode(7));
  modes.SetDisplayMode(7, 2);
  EXPECT_EQ(2, modes.GetDisplayMode(7));
  EXPECT_EQ(0, modes.GetDisplayMode(8));
  modes.SetDisplayMode(7, 1);
  EXPECT_EQ(1u, modes.GetEntries().size());
  EXPECT_EQ(1, modes.GetDisplayMode(7));
  TLandmarkDisplayCustomization sorted(nullptr);
  for (int32 store : {9, 2, 5, TQ7INT_MAX, -3}) sorted.SetDisplayMode(store, store & 3);
  std::vector<int32> order;
  for (uint32 i = 0; i < sorted.GetEntries().size(); ++i) order.push_back(sorted.GetEntries()[i].storeId);
  EXPECT_EQ((std::vector<int32>{-3, 2, 5, 9, TQ7INT_MAX}), order);
  EXPECT_EQ(TQ7INT_MAX & 3, sorted.GetDisplayMode(TQ7INT_MAX));
  sorted.SetDefaultDisplayMode(1);
  EXPECT_EQ(1, sorted.GetDisplayMode(5));
  EXPECT_EQ(1, sorted.GetDisplayMode(9));
  EXPECT_TRUE(sorted.GetEntries().empty());
}

TEST_F(MapServiceTest, ADisplayModeChangeRedrawsOnlyAShownStore) {
  CMapService* a = Attached();
  CMapService* b = Attached();
  ASSERT_NE(nullptr, b);
  b->ActivateView();
  a->GetViewState().redraw = false;
  a->GetLandmarkDisplayCustomization().SetDisplayMode(12, 2);
  EXPECT_FALSE(a->GetViewState().redraw);
  a->GetLandmarkDisplayCustomization().SetDisplayMode(0x7000000, 2);
  EXPECT_TRUE(a->GetViewState().redraw);
}

TEST_F(MapServiceTest, TheFirstSetUpLaysOutTheElementsOnTheRenderersMetrics) {
  const size_t mark = Mark();
  CMapService* s = Attached();
  ASSERT_NE(nullptr, s);
  // Fonts: density 1.0 gives 13 (frame rate) and 11 (scale bar).
  EXPECT_EQ((std::vector<std::string>{"CRenderer::SetFont 13 0 1 8", "CRenderer::SetFont 11 0 1 8"}),
            Filter(Since(mark), {"CRenderer::SetFont"}));
  EXPECT_EQ(18, CMapService::FontSizeFor(1.5, 11));
  EXPECT_EQ(15, CMapService::FontSizeFor(1.5, 9));
  int32 area[4];
  s->GetElementArea(CMapService::kFrameRate, area);
  EXPECT_EQ((std::vector<int32>{10, 100, 18 * 7, 20}), std::vector<int32>(area, area + 4));
  s->GetElementArea(CMapService::kScaleBar, area);
  EXPECT_EQ((std::vector<int32>{10, 130, 7 * 7, 30}), std::vector<int32>(area, area + 4));
  s->GetElementArea(CMapService::kCompass, area);
  EXPECT_EQ((std::vector<int32>{10, 170, 64, 64}), std::vector<int32>(area, area + 4));
  EXPECT_EQ(400, s->m_nUserOption5);
  EXPECT_TRUE(s->IsElementShown(CMapService::kCompass));
  // The camera starts over the set-up's point, looking straight down.
  CMapServiceScope scope(s);
  const vec3i at = engine->GetMapController()->GetCamera().GetPosition();  // camera units: 1/32
  EXPECT_NEAR(234345, at.x / 32, 2);
  EXPECT_NEAR(4885460, at.z / 32, 2);
  // A re-attach keeps what the user changed since.
  s->m_nUserOption5 = 5;
  s->m_nScreenElements = 0;
  s->DetachRenderingArea();
  ASSERT_EQ(0, s->AttachRenderingArea(&context, 0, 480, 800));
  EXPECT_EQ(5, s->m_nUserOption5);
  EXPECT_FALSE(s->IsElementShown(CMapService::kCompass));
}

TEST_F(MapServiceTest, CompassSizeFollowsTheScaleAndTheVariant) {
  struct Case {
    double density;
    uint32 variant;
    int32 side;
  } cases[] = {{1.0, 0, 64}, {1.5, 0, 96}, {1.5, 48, 80}};
  for (const Case& c : cases) {
    renderer->densityFactor = c.density;
    tq7Platform::SetAppVariant(c.variant);
    CMapService* s = Attached();
    ASSERT_NE(nullptr, s);
    int32 area[4];
    s->GetElementArea(CMapService::kCompass, area);
    EXPECT_EQ(c.side, area[2]) << c.density << " " << c.variant;
    EXPECT_EQ(c.side, area[3]);
    client().ReleaseMapService(s);
  }
  tq7Platform::SetAppVariant(0);
}

TEST_F(MapServiceTest, PendingCustomisationsReplayInOrderAfterTheSetUp) {
  CMapService* s = Make();
  ASSERT_NE(nullptr, s);
  s->GetPendingSettings().mask = CMapService::kPendingTilt | CMapService::kPendingFocus;
  s->GetPendingSettings().tilt = 30.0f;
  ASSERT_EQ(0, s->AttachRenderingArea(&context, 0, 480, 800));
  EXPECT_EQ((std::vector<int32>{16, 64}),
            std::vector<int32>(s->replayedSettings.begin(), s->replayedSettings.end()));
  EXPECT_EQ(0, s->GetPendingSettings().mask);
}

TEST_F(MapServiceTest, ProgressNotificationsArriveOnTheNextTick) {
  CMapService* s = Make();
  ASSERT_NE(nullptr, s);
  ProgressRecorder first, second;
  // Nothing stored: nothing posted.
  s->NotifyProgressListener(0, 0);
  s->SetProgressListener(&first);
  s->NotifyProgressListener(1, 0);
  EXPECT_TRUE(first.Calls().empty()) << "never inside the call";
  EXPECT_EQ(&first, s->GetProgressListener());
  Tick();
  EXPECT_EQ((std::vector<std::string>{"NotifyStart 1"}), first.Lines());
  // A completion forgets the listener; a second one posts nothing.
  s->NotifyProgressListener(0, -3);
  EXPECT_EQ(nullptr, s->GetProgressListener());
  s->NotifyProgressListener(0, -3);
  // A listener replaced after a post still gets the posted call.
  s->SetProgressListener(&second);
  Tick();
  EXPECT_EQ((std::vector<std::string>{"NotifyStart 1", "NotifyComplete -3"}), first.Lines());
  EXPECT_TRUE(second.Calls().empty());
  EXPECT_EQ(first.Calls()[1].thread, std::this_thread::get_id());
}

// A resource whose database records being closed.
struct ClosingDatabase : IMapResExt, IDatabaseItem {
  explicit ClosingDatabase(int* closed) : IMapResExt(9, u"closing"), closed(closed) {}
  bool Init() override { return true; }
  uint32 CountEntries(int32) override { return 0; }
  bool ReleaseItems(bool) override { return true; }
  IDatabaseItem* GetDatabaseItem() override { return this; }
  bool AddDataset(void*, int32) override { return true; }
  void Close() override { ++*closed; }
  int* closed;
};

TEST_F(MapServiceTest, ShutdownClosesTheExtrasDatabasesAndDeletesTheServices) {
  // Counted past the test body: the engine's tear-down shuts down again.
  static int closed;
  closed = 0;
  ASSERT_TRUE(scene().GetMapResExtMgr().AddResource(new ClosingDatabase(&closed)));
  Make();
  server->Shutdown();
  EXPECT_EQ(1, closed);
  EXPECT_EQ(nullptr, server->GetClient());
}

TEST_F(MapServiceTest, ARemovedMapTakesTheRouteInstancesOnIt) {
  CNavigationService& nav = navigation();
  EXPECT_EQ(&scene(), nav.GetTripTour().GetScene()) << "the fly-over is made with the scene";
  wayline_test::NavigationRecorder guidance;
  nav.SetNavigationListener(&guidance);
  const uint32 a = AndorraRoute(nullptr, {{1.5218, 42.5063}, {1.5805, 42.5343}});
  const uint32 b = AndorraRoute(nullptr, {{1.5218, 42.5063}, {1.5805, 42.5343}});
  const uint32 other = nav.NewRouteInstance(nullptr);
  nav.GetRouteInstances()->Get(other)->mapId = int32(kOtherId);
  // Guidance follows b.
  scene().GetNavigationSys().SetRoutingObj(nav.GetRouteInstanceData(b), b, &client(), kMapId);
  scene().GetMultiMapMgr().RemoveMap(kMapId);
  map = nullptr;
  EXPECT_EQ(nullptr, nav.GetRouteInstances()->Get(a));
  EXPECT_EQ(nullptr, nav.GetRouteInstances()->Get(b));
  EXPECT_NE(nullptr, nav.GetRouteInstances()->Get(other));
  EXPECT_EQ((std::vector<std::string>{"NavigationError -13"}), guidance.Lines());
  EXPECT_TRUE(guidance.Calls()[0].inCallback);
}

}  // namespace
}  // namespace jsr_test
