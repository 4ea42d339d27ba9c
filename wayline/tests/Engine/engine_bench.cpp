// The engine's own cost per timer tick. Build and run:
//   cmake --build <build> --target wayline_engine_bench && <build>/wayline/Src/Engine/Managers/tests/wayline_engine_bench
// BM_EngineIdleTick / BM_BareTimerTick is the engine's share of an idle tick
// (nothing due, empty redraw mask).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "Engine/Managers/Engine.h"
#include "support/recording_renderer.h"
#include "MapWriter.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"
#include "support/langz_writer.h"
#include "support/fake_clock.h"
#include "support/fake_host.h"
#include "support/bare_timer_bench.h"
#include "support/wwm_writer.h"

namespace {

using wayline_test::FakeClock;

using Platform = wayline_test::BenchPlatform;
using wayline_test::BM_BareTimerTick;

BENCHMARK(BM_BareTimerTick);

void BM_EngineIdleTick(benchmark::State& state) {
  char pattern[] = "/tmp/engine_bench_XXXXXX";
  if (!mkdtemp(pattern)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  std::string root = std::string(pattern) + "/";
  mkdir((root + "Data").c_str(), 0755);
  mkdir((root + "Data/StringRes").c_str(), 0755);
  wayline_test::WriteFile(root + "Data/StringRes/eng.langz", wayline_test::Numbered("eng", u"English", 4, "text").Build());
  // The world-wide map the scene opens at its start, and the globe's texture.
  mkdir((root + "Data/Res").c_str(), 0755);
  wayline_test::WriteFile(root + "Data/Res/WWM.mmd", wwm_test::Writer().Build());
  wayline_test::WriteFile(root + "Data/Res/earth.stx", std::vector<uint8>());
  {
    Platform platform;
    tq7PWString r(root.c_str());
    tq7PSystem::Get()->SetPaths(r.GetString(), r.GetLength(), false, nullptr, 0, false);
    tq7Api::CServicesManager manager;
    manager.SetInitState(2);
    CMapService service;
    TLayerHost host;
    CLayerMgr layers(&host);
    layers.Init(true);  // the built-in layers when no colour scheme file is installed
    CEngine* engine = nullptr;
    CEngine::SetRendererMaker(&CRecordingRenderer::Make);
    CEngine::Create(engine, &manager);
    CJSRServer* server = engine ? CJSRServer::Create() : nullptr;
    if (!server) {
      state.SkipWithError("no engine");
    } else {
      TMapViewState record;
      engine->CreateViewState(record, 0, 0, 480, 640);
      record.surfaceAttached = true;
      record.layerMgr = &layers;
      server->AddActiveMapService(&service);
      server->SetCurrentMapService(&service);
      mapwriter::TownOptions town;  // the map shown
      town.mapId = 1;
      mapwriter::Town(town).WriteTo(root);
      engine->LoadViewState(record, 1);
      engine->StartRendering(0);
      for (int i = 0; i < 10; ++i) {  // the first frames are drawn
        FakeClock::Advance(5);
        platform.host.Tick();
      }
      wayline_test::journal::Reset();
      for (auto _ : state) {
        FakeClock::Advance(5);
        platform.host.Tick();
        wayline_test::journal::Reset();  // the stand-ins' journal must not grow
      }
      CEngine::DestroyInstance();
      delete server;
      delete record.mapController;
      delete record.infoTool;
    }
  }
  std::string cmd = "rm -rf '" + std::string(pattern) + "'";
  if (system(cmd.c_str()) != 0) state.SkipWithError("cleanup failed");
}
BENCHMARK(BM_EngineIdleTick);

}  // namespace

BENCHMARK_MAIN();
