// Shared fixture of the engine tests: the service host (platform, host
// double on the fake clock, temporary root, real engine and command server)
// with helpers that attach map services, write maps and read frames.
#pragma once
#include <gtest/gtest.h>
#include <dirent.h>
#include <fnmatch.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Engine/Graphics/IScreenOverlays.h"
#include "Engine/Managers/SceneSurfaces.h"
#include "support/surface_recorder.h"
#include "Engine/Managers/Engine.h"
#include "Engine/MapResExt/MapResExt.h"
#include "support/langz_writer.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "support/call_journal.h"
#include "support/extra_resource_journal.h"
#include "support/recording_renderer.h"
#include "support/screen_overlays_journal.h"
#include "MapWriter.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"
#include "../Navigation/guidance_map.h"
#include "support/capture_log.h"
#include "support/fake_clock.h"
#include "support/fake_host.h"
#include "support/fake_position_source.h"
#include "support/service_host.h"
#include "support/wwm_writer.h"

namespace engine_test {

using wayline_test::CaptureLog;
using wayline_test::FakeClock;
using wayline_test::FakeHost;
using wayline_test::HostLog;
using wayline_test::MakeFile;
using wayline_test::Text;

using wayline_test::RecordingOverlays;



// One map service with its view record and the view objects the engine
// made for it; the service's own start made its layer and style managers.
struct TestView {
  // The view starts without its branding watermark (a test that wants one
  // shows it), so frames come only when something asks for them. A service
  // of the engine shows maps by their ids (SetMap).
  explicit TestView(CEngine* engine = nullptr) : service(nullptr, engine, nullptr) { service.HideWatermark(); }
  CMapService service;
  TMapViewState record;
  CLayerMgr& layers{Started()};
  CRenderStyleMgr* styles() const { return service.GetRenderStyleMgr(); }
  // Marks every layer as not yet computed (the next visibility update
  // writes 0 or 1).
  void MarkVisibility() {
    for (uint32 n = 0; n < CLayerMgr::eLayerCount; ++n) layers.Layers()[n].m_bVisible = 7;
  }
  bool VisibilityUpdated() const { return const_cast<CLayerMgr&>(layers).Layers()[0].m_bVisible != 7; }
  ~TestView() {
    delete record.mapController;
    delete record.infoTool;
  }

 private:
  CLayerMgr& Started() {
    EXPECT_EQ(0, service.InitInstance());
    return *service.GetLayerMgr();
  }
};

using wayline_test::RecordingExtraResource;

class EngineTest : public wayline_test::ServiceHost {
 protected:
  void SetUp() override {
    SetSurfaceRendererMaker(&testing_support::SurfaceRecorder::Make);
    manager.SetScreenOverlays(&overlays);
    ServiceHost::SetUp();
  }

  void TearDown() override {
    writtenMaps.clear();
    // The views go before the engine, as a host releases its map services
    // first: the scene lets go of their records, then the services go.
    if (engine) {
      for (auto& v : views) {
        if (engine->GetMapController() == v->record.mapController) engine->SetMapController(nullptr);
        scene().DiscardViewState(v->record);
      }
    }
    views.clear();
    DestroyEngine();
    SetSurfaceRendererMaker(nullptr);
    ServiceHost::TearDown();
  }

  // The maps written for the engine go with it.
  void DestroyEngine() {
    writtenMaps.clear();
    ServiceHost::DestroyEngine();
  }
  CLabelMgr& labels() { return *scene().GetLabelMgr(); }
  // A navigation starts or ends on the scene's navigation system.
  void SetNavigating(bool on) {
    scene().GetNavigationSys().SetNavigationActive(on);
    ASSERT_EQ(on, scene().GetNavigationSys().IsNavigationActive());
  }
  // The label pass empties the duplicate-name index: one entry marks that
  // no pass ran since.
  void MarkLabelPass() { labels().GetNameIndex().AddHash(1, vec2i(0, 0), 0); }
  bool LabelPassRan() { return labels().GetNameIndex().Count() == 0; }
  // A road label of a map that is not loaded: the next update of the kept
  // labels drops it.
  TLabelItemBase* PlantOrphanLabel() {
    TLabelLink* l = new TLabelLink();
    l->m_nLayer = 40;
    l->m_nMapId = 999;
    labels().AddLabel(l);
    return l;
  }
  bool HasLabel(const TLabelItemBase* l) {
    const auto& list = labels().GetLabels();
    return std::find(list.begin(), list.end(), l) != list.end();
  }
  // The recording renderer the engine draws with (for the tests that name
  // its maker, the default).
  CRecordingRenderer& renderer() { return *static_cast<CRecordingRenderer*>(engine->GetRenderer()); }

  // A map service with a rendering area, made current, rendering, showing
  // map mapId (a service of the engine with ofEngine).
  TestView& AttachView(uint32 mapId = 1, bool surface = true, int32 width = 480, int32 height = 640,
                       bool ofEngine = false) {
    if (ofEngine) MakeResourceFiles();
    views.emplace_back(new TestView(ofEngine ? engine : nullptr));
    TestView& v = *views.back();
    EXPECT_TRUE(engine->CreateViewState(v.record, 0, 0, width, height));
    v.record.surfaceAttached = surface;
    v.record.layerMgr = &v.layers;
    v.record.showMapLayers = true;
    server->AddActiveMapService(&v.service);
    MakeCurrent(v, mapId);
    // the camera down to where the map fits the screen (the engine starts
    // it far above, where the world map is drawn alone)
    CMapController& mc = controller();
    if (mc.GetDefaultAltitude() > 0 && mc.GetAltitude() > mc.GetDefaultAltitude())
      mc.SetZoomValue(mc.GetDefaultAltitude());
    engine->StartRendering(0);
    return v;
  }
  // A map service of the engine showing map mapId by its id, as the
  // product's are (each goes back to its own map when the engine turns to
  // it): its state saved and loaded through the engine with the service's
  // own render styles, rendering started.
  TestView& AttachMapView(uint32 mapId, int32 width, int32 height) {
    TestView& v = AttachView(mapId, true, width, height, true);
    EXPECT_EQ(1, v.service.SetMap(mapId));
    engine->SaveViewState(v.record, false);
    v.record.renderStyleMgr = v.styles();
    engine->LoadViewState(v.record, mapId);
    engine->StartRendering(0);
    return v;
  }
  // Writes the test town as map mapId into the online data folder the scene
  // opens maps from (once per id) and installs it, as an install does: its
  // region file goes to the installed-maps list's folder and the list is
  // reloaded with a server list naming every map written so far (each of
  // the town's countries), so the scene finds the town where its world map
  // has the town's land.
  void WriteMap(uint32 mapId) {
    if (!engine || !writtenMaps.insert(mapId).second) return;
    mapwriter::TownOptions o;
    o.mapId = mapId;
    const mapwriter::Town town(o);
    const std::string online = town.WriteTo(MapsRoot());
    wayline_test::WriteFile(MapsRoot() + "Data/Maps/" + std::to_string(mapId) + ".cmap", town.Region());
    std::vector<mapwriter::ListEntry> entries;
    for (uint32 id : writtenMaps) {
      mapwriter::ListEntry e;
      e.mapId = id;
      e.version = o.version;
      e.kind = 4;
      e.name = u"Town";
      e.countries = {{0x0E, 0}, {0x51, 0}};
      entries.push_back(e);
    }
    wayline_test::WriteFile(online + "MapsListBackup.txt", mapwriter::ServerMapsList(entries));
    ASSERT_TRUE(InstallWrittenMap(mapId)) << "map " << mapId << " is not installed";
  }
  // The world map the scene opens at the engine's start (written before
  // it): the town's land, of the town's country, so the scene finds the
  // installed town where the town lies.
  void WriteTownWorld() {
    wayline_test::WriteFile(phone + "Data/Res/WWM.mmd", mapwriter::Town().WorldMap());
  }
  void MakeCurrent(TestView& v, uint32 mapId) {
    WriteMap(mapId);
    if (CMapService* current = server->GetCurrentMapService()) {
      for (auto& other : views)
        if (&other->service == current) engine->SaveViewState(other->record, false);
    }
    server->SetCurrentMapService(&v.service);
    v.service.viewState = &v.record;
    engine->LoadViewState(v.record, mapId);
  }
  CMapController& controller() { return *engine->GetMapController(); }
  // A view change the controller plays over many ticks (a flight to a
  // point five degrees away): it is in free-view mode until the flight ends
  // or EndFreeView stops it.
  void StartFreeView() {
    const vec3i eye = controller().GetCamera().GetPosition();
    const double to[3] = {eye.x / 32.0 + 500000, 20000, eye.z / 32.0};
    const float angles[3] = {1.5707964f, 0, 0};
    ASSERT_EQ(1, controller().StartFlyTo(to, angles, false, false));
    ASSERT_TRUE(controller().IsFreeViewMode());
  }


  // The lines of one frame drawn now, from the frame start to its end.
  std::vector<std::string> OneFrame() {
    scene().SetRedrawFlags(3);
    size_t mark = Mark();
    Tick(50);
    std::vector<std::string> frame;
    bool in = false;
    for (const auto& l : Since(mark)) {
      if (l == "CRenderer::BeginFrame") in = true;
      if (in) frame.push_back(l);
      if (l == "CRenderer::EndFrame") break;
    }
    return frame;
  }
  int Frames(size_t mark) const { return CountSince(mark, "CRenderer::BeginFrame"); }
  // The sensor system reads the test's position source.
  void AttachPositions() { engine->GetSensorSys().SetPositionSource(&positions); }
  // The navigation system initialised over the test town.
  // (Installed before the engine, the guidance map is the one the command
  // server's start of the navigation system binds.)
  void InstallGuidanceMap() {
    if (guidanceMap) return;
    guidanceMap.reset(new nav_test::GuidanceMap);
    // Fixes away from the town's streets are still on the map.
    guidanceMap->SetWorldCovered(true);
  }
  bool InitNavigation() {
    InstallGuidanceMap();
    return scene().GetNavigationSys().GetGpsAndNav() || scene().InitNavSys(nullptr);
  }
  // The navigation system initialised and holding a recent fix on a
  // matched road at (lat, lon).
  bool GiveNavigationAFix(double lat, double lon) {
    CNavigationSys& nav = scene().GetNavigationSys();
    if (!InitNavigation()) return false;
    nav.GetGpsAndNav()->GetEngine()->GetProgress().match.nLinkID = 7;
    nav.GpsDataUpdated(NavigationFix(lat, lon), false);
    return nav.HasGpsFix(true);
  }
  // A three-dimensional satellite fix with eight satellites; each one made
  // has a fix time of its own (the smoother takes an equal time for a
  // repeat).
  static TQ7::TAdvancedLocation NavigationFix(double lat, double lon) {
    static int64 sequence = 0;
    TQ7::TAdvancedLocation l;
    l.latitude = lat;
    l.longitude = lon;
    l.fixValid = 1;
    l.fixQuality = 3;
    l.satellites = 8;
    l.fixTime = int64(1554642000) * 1000000 + (++sequence);
    return l;
  }

  wayline_test::FakePositionSource positions;
  RecordingOverlays overlays;
  std::vector<std::unique_ptr<TestView>> views;
  std::set<uint32> writtenMaps;
  std::unique_ptr<nav_test::GuidanceMap> guidanceMap;
};

}  // namespace engine_test
