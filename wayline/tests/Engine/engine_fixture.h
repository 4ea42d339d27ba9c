// Shared fixture of the engine tests: the platform started through the
// static data holder, the host double with its timer on the fake clock, a
// temporary resource root, a fake services manager, and helpers that build
// the engine, attach map services and tick the timer service.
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
#include "Engine/Standins/Standins.h"
#include "support/recording_renderer.h"
#include "MapWriter.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"
#include "../Navigation/guidance_map.h"
#include "support/capture_log.h"
#include "support/fake_clock.h"
#include "support/fake_host.h"
#include "support/fake_position_source.h"
#include "support/wwm_writer.h"

namespace engine_test {

using wayline_test::CaptureLog;
using wayline_test::FakeClock;
using wayline_test::FakeHost;

// Screen overlays that write each call to the stand-in journal under the GL
// overlay's name (the engine tests have no GL renderer).
class RecordingOverlays : public IScreenOverlays {
 public:
  bool InitCompass(bool needleOnly) override {
    standin::Record("CCompassRenderer::Init %d", needleOnly ? 1 : 0);
    return !standin::Fails("CCompassRenderer::Init");
  }
  void RenderAlarmStep() override { standin::Record("CVisualAlarm::Render"); }
  void RenderCompass() override { standin::Record("CCompassRenderer::Render"); }
  void RenderSpeedAlarm() override { standin::Record("CVisualAlarm::RenderSpeedAlarmH"); }
  void RenderCursor() override { standin::Record("CCursorRenderer::Render"); }
  void RenderWatermark() override { standin::Record("CWatermarkText::Render"); }
  void ResetSpeedAlarm() override { standin::Record("CVisualAlarm::Reset"); }
  void SetCursorScale(float h, float v) override { standin::Record("CCursorRenderer::SetScale %.2f %.2f", h, v); }
};

inline tq7Api::CServicesManager WithOverlays(IScreenOverlays* overlays) {
  tq7Api::CServicesManager m;
  m.screenOverlays = overlays;
  return m;
}

// The host's API-call logger, keeping the lines.
class HostLog : public tq7Api::IApiCallLogger {
 public:
  void Write(int32 level, const char* text, uint32 length) override { capture.Write(level, text, length); }
  int32 GetMinLevel() override { return 0; }
  CaptureLog capture;
};

inline void MakeFile(const std::string& path) {
  std::string folder;
  for (size_t i = 1; i < path.size(); ++i) {
    if (path[i] != '/') continue;
    folder = path.substr(0, i);
    mkdir(folder.c_str(), 0755);
  }
  std::ofstream(path.c_str()).put('\n');
}

inline std::string Text(const tq7PWString& s) { return tq7PAString(s).GetString(); }

// One map service with its view record, its layer manager and the view
// objects the engine made for it.
struct TestView {
  CMapService service;
  TMapViewState record;
  TLayerHost host;
  CLayerMgr layers{&host};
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
};

// An extension resource that writes the scene's calls into the stand-in
// record (its drawing fails when "ExtraResource::Render" is marked failing).
struct RecordingExtraResource : IMapResExt {
  RecordingExtraResource() : IMapResExt(1, u"recording") {}
  bool Init() override { return true; }
  uint32 CountEntries(int32) override { return 0; }
  bool UpdateVisibility(float value) override {
    standin::Record("ExtraResource::UpdateVisibility %.2f", value);
    return true;
  }
  bool Culling(IMapResExtScene*, const recti&) override {
    standin::Record("ExtraResource::Culling");
    return true;
  }
  bool Render(IMapResExtScene*) override { return standin::Call("ExtraResource::Render"); }
  bool ReleaseItems(bool) override {
    standin::Record("ExtraResource::ReleaseItems");
    return true;
  }
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::Reset();
    SetSurfaceRendererMaker(&testing_support::SurfaceRecorder::Make);
    CEngine::SetRendererMaker(rendererMaker);
    char pattern[] = "/tmp/engine_test_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    root = pattern;
    phone = root + "/phone/";
    card = root + "/card/";
    mkdir(phone.c_str(), 0755);
    mkdir(card.c_str(), 0755);
    MakeFile(phone + "Data/StringRes/eng.langz");
    wayline_test::WriteFile(phone + "Data/StringRes/eng.langz",
                            wayline_test::Numbered("eng", u"English", 4, "text").Build());
    // The world-wide map the scene's world data open: the writer's empty grid.
    MakeFile(phone + "Data/Res/WWM.mmd");
    wayline_test::WriteFile(phone + "Data/Res/WWM.mmd", wwm_test::Writer().Build());
    MakeFile(phone + "Data/Res/earth.stx");  // the globe checks that its texture is there
    ASSERT_EQ(1, CStaticData::Create(&hostLog));
    tq7Platform::SetExternalFunctions(&host);
    FakeClock::Install();
    ASSERT_EQ(1, tq7Platform::GetTimerService()->StartTick(5, true));
    SetRoots(true);
    status = new TEngineStatus();
    CStaticData::SetEngineStatus(status);
  }

  void TearDown() override {
    DestroyEngine();
    views.clear();
    CStaticData::SetEngineStatus(nullptr);
    delete status;
    CStaticData::Destroy();
    tq7Platform::SetExternalFunctions(nullptr);
    FakeClock::Remove();
    SetSurfaceRendererMaker(nullptr);
    CEngine::SetRendererMaker(nullptr);
    standin::Reset();
    std::string cmd = "rm -rf '" + root + "'";
    if (system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
  }

  // Phone memory and memory card roots; the card is flagged as present.
  void SetRoots(bool withCard) {
    tq7PWString a(phone.c_str()), b(card.c_str());
    tq7PSystem::Get()->SetPaths(a.GetString(), a.GetLength(), false, withCard ? b.GetString() : nullptr,
                                withCard ? b.GetLength() : 0, withCard);
  }

  tq7PMemMgr* mm() { return tq7Platform::Get()->GetMemMgr(); }
  CaptureLog& log() { return hostLog.capture; }

  bool MakeEngine() {
    CEngine::Create(engine, &manager);
    if (engine) engine->SetJSRServer(&server);
    return engine != nullptr;
  }
  void DestroyEngine() {
    writtenMaps.clear();
    if (!engine) return;
    CEngine::DestroyInstance();
    engine = nullptr;
  }
  CSceneMgr& scene() { return *engine->GetSceneMgr(); }
  CLabelMgr& labels() { return *scene().GetLabelMgr(); }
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
  // map mapId.
  TestView& AttachView(uint32 mapId = 1, bool surface = true, int32 width = 480, int32 height = 640) {
    views.emplace_back(new TestView());
    TestView& v = *views.back();
    EXPECT_TRUE(engine->CreateViewState(v.record, 0, 0, width, height));
    v.record.surfaceAttached = surface;
    v.record.layerMgr = &v.layers;
    EXPECT_TRUE(v.layers.Init(true));
    v.record.showMapLayers = true;
    server.services.push_back(&v.service);
    MakeCurrent(v, mapId);
    engine->StartRendering(0);
    return v;
  }
  // Writes the test town as map mapId into the online data folder the scene
  // opens maps from (once per id).
  // The root the scene's online data folder lies in (where maps are written).
  std::string MapsRoot() {
    const tq7PWString& folder = scene().GetMapScene().GetOnlineDataFolder();
    std::string path;
    for (uint32 i = 0; i < folder.GetLength(); ++i) path += char(folder.GetString()[i]);
    const std::string tail = "Data/Temporary/Tiles/";
    EXPECT_GE(path.size(), tail.size());
    return path.size() >= tail.size() ? path.substr(0, path.size() - tail.size()) : path;
  }
  void WriteMap(uint32 mapId) {
    if (!engine || !writtenMaps.insert(mapId).second) return;
    mapwriter::TownOptions o;
    o.mapId = mapId;
    mapwriter::Town(o).WriteTo(MapsRoot());
  }
  void MakeCurrent(TestView& v, uint32 mapId) {
    WriteMap(mapId);
    if (server.current) {
      for (auto& other : views)
        if (&other->service == server.current) engine->SaveViewState(other->record, false);
    }
    server.current = &v.service;
    engine->RestoreViewState(v.record, mapId);
  }
  CMapController& controller() { return *engine->GetMapController(); }

  // Advances the clock by ms and lets the host tick the timer service.
  void Tick(uint64 ms = 5) {
    FakeClock::Advance(ms);
    host.Tick();
  }
  void Ticks(int n, uint64 ms = 5) {
    for (int i = 0; i < n; ++i) Tick(ms);
  }

  // Journal lines recorded since mark.
  size_t Mark() const { return standin::Journal().size(); }
  std::vector<std::string> Since(size_t mark) const {
    const auto& j = standin::Journal();
    return std::vector<std::string>(j.begin() + long(std::min(mark, j.size())), j.end());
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
  int CountSince(size_t mark, const std::string& prefix) const {
    int n = 0;
    for (const auto& l : Since(mark)) n += l.compare(0, prefix.size(), prefix) == 0;
    return n;
  }
  // Only the lines that start with one of the prefixes.
  static std::vector<std::string> Filter(const std::vector<std::string>& lines,
                                         const std::vector<std::string>& prefixes) {
    std::vector<std::string> out;
    for (const auto& l : lines)
      for (const auto& p : prefixes)
        if (l.compare(0, p.size(), p) == 0) {
          out.push_back(l);
          break;
        }
    return out;
  }
  int Frames(size_t mark) const { return CountSince(mark, "CRenderer::BeginFrame"); }
  // Log lines from index from on that contain needle.
  int LogSince(size_t from, const std::string& needle) {
    int n = 0;
    for (size_t i = from; i < log().lines.size(); ++i) n += log().lines[i].second.find(needle) != std::string::npos;
    return n;
  }
  // The sensor system reads the test's position source.
  void AttachPositions() { engine->GetSensorSys().SetPositionSource(&positions); }
  // The navigation system initialised over the test town.
  bool InitNavigation() {
    if (!guidanceMap) {
      guidanceMap.reset(new nav_test::GuidanceMap);
      // Fixes away from the town's streets are still on the map.
      guidanceMap->SetWorldCovered(true);
    }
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

  std::string root, phone, card;
  wayline_test::FakePositionSource positions;
  HostLog hostLog;
  FakeHost host;
  TEngineStatus* status = nullptr;
  RecordingOverlays overlays;
  tq7Api::CServicesManager manager = WithOverlays(&overlays);
  CJSRServer server;
  CEngine* engine = nullptr;
  // The renderer maker SetUp names (a derived fixture may choose the GL one).
  IEngineRenderer::TMaker rendererMaker = &CRecordingRenderer::Make;
  std::vector<std::unique_ptr<TestView>> views;
  std::set<uint32> writtenMaps;
  std::unique_ptr<nav_test::GuidanceMap> guidanceMap;
};

}  // namespace engine_test
