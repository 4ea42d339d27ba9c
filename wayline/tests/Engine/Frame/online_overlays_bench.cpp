// One overlay tile of 20 markers downloaded from the loopback overlay
// service by an engine connected to it over the written Andorra map:
// - BM_TileThroughOverlayClient: the overlay client's tile request (its
//   POST body, the chunked reply written into the tile's part file and
//   decoded into markers, the outcome handed back on the timer thread,
//   whose service is ticked here over and over, the benchmark's thread
//   yielding its core between two ticks, the engine's frame updates paused;
//   "ticks" counts them), then the finished part file moved
//   onto the tile's file, as the marker overlay manager does when it hears
//   the outcome (so each download opens a new part file);
// - BM_TilePlainCurlPostIntoTheTileFile: a plain libcurl POST of the same
//   body to the same address on the caller's thread, its reply written into
//   the same part file (a new file each time) and moved onto the same tile
//   file: the same transfer and the same file work, without the client's
//   thread hand-offs, its header rewrite, its log lines and the marker
//   decode;
// - BM_TilePlainCurlPost: the same POST with the reply's bytes thrown away:
//   what a caller doing without the client would at least run.
// The first ratio is the client's own share.
//   cmake --build <build> --target wayline_online_overlays_bench &&
//   LIBGL_ALWAYS_SOFTWARE=1 <build>/wayline/tests/support/wayline_online_overlays_bench
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <sched.h>
#include <time.h>

#include <cstdio>

#include <memory>
#include <string>
#include <vector>

#include "Engine/ApiImpl/CommonSettings.h"
#include "Engine/MapOverlay/Markers/OnlineMarkerOverlayManager.h"
#include "Engine/Utils/OverlaysOffboard.h"
#include "Platform/Files/FileUtils.h"
#include "Frame/engine_gl_fixture.h"
#include "Frame/online_frame.h"
#include "MarkerApi.h"
#include "support/overlay_list_body.h"

namespace {

using wayline_test::OverlayVarint;

const int32 kCentreX = 152180, kCentreY = 4250740;
const uint16 kOverlayId = 7;
const uint32 kVersion = 2, kTileId = 40, kMarkers = 20;

std::string Zigzag(int32 v) { return OverlayVarint(uint32((v << 1) ^ (v >> 31))); }
std::string Nested(uint32 field, const std::string& bytes) {
  return OverlayVarint(field << 3 | 2) + OverlayVarint(bytes.size()) + bytes;
}
std::string VarField(uint32 field, uint64_t v) { return OverlayVarint(field << 3) + OverlayVarint(v); }

std::string TileReply() {
  std::string items;
  for (uint32 i = 0; i < kMarkers; ++i) {
    const std::string item = VarField(1, i + 1) + OverlayVarint(2 << 3) + Zigzag(kCentreY + int32(i) * 40) +
                             OverlayVarint(3 << 3) + Zigzag(kCentreX + int32(i) * 60) + VarField(4, 0) +
                             VarField(5, 5) + Nested(9, "Cafe " + std::to_string(i)) + VarField(12, 24) +
                             VarField(13, 24);
    items += Nested(1, item);
  }
  return "\x03" + VarField(1, kTileId) + VarField(2, kVersion) + Nested(6, Nested(1, "AND") + Nested(2, items)) +
         "\x04";
}

std::string TileRequest(uint32 variant) {
  return "\x03" + VarField(1, variant) + VarField(2, kOverlayId) + Nested(3, VarField(1, kTileId) + VarField(2, 0)) +
         "\x04";
}

// The engine fixture outside a test run, connected to the loopback
// server's services (its list names the overlay service at "/ov").
struct OnlineHost : engine_test::EngineGLTest {
  void TestBody() override {}
  bool Start() {
    curl_global_init(CURL_GLOBAL_ALL);
    SetUp();
    if (!MakeEngine() || !online.Port()) return false;
    const std::string list =
        wayline_test::Record(1, online.Base("http")) + wayline_test::Record(3, online.Base("http") + "/ov");
    if (!engine_test::ScriptAndorraServices(online, list)) return false;
    CCommonSettingsImpl& settings = engine->GetCommonSettings();
    settings.SetServicesDirectory(online.Base("http").c_str());
    const int reloads = log().Count("Multi map files caches size");
    settings.SetAllowConnection(true);
    if (!TickUntil([&] {
          return engine->IsOffboardConnected() && log().Count("Multi map files caches size") > reloads;
        }))
      return false;
    if (!StartOverAndorra(false)) return false;
    LookAt(kCentreX, kCentreY, 1500.f);
    if (!Frame()) return false;
    const std::string reply = wayline_test::OnlineServer::Reply(
        200, "", "\"chunks\": [[\"p\", \"" + wayline_test::Hex(TileReply()) + "\"]]");
    if (!online.Script("/ov/overlaystiles_terra6", "[" + reply + "]")) return false;
    // The overlay's init data, written beside the tiles.
    const std::string folder = static_cast<const char*>(tq7PAString(scene().GetOnlineDataStorage().GetPath()));
    TSharedPath info(new tq7PWString((folder + "overlay.7.info").c_str()));
    OverlayInitFileWriter w(kOverlayId, info);
    if (!w.Begin()) return false;
    w.SetVersion(kVersion);
    if (!w.Finish()) return false;
    std::shared_ptr<OverlayInitFileStorage> storage(new OverlayInitFileStorage(info));
    if (!storage->Load()) return false;
    init = storage;
    return true;
  }
  void Stop() {
    engine->GetCommonSettings().SetAllowConnection(false);
    TearDown();
    curl_global_cleanup();
  }
  // The platform's timer service ticked until done holds: the calls handed
  // to the timer thread run. Between two ticks the thread yields its core
  // (the pool's worker and the server share the cores) and ticks again as
  // soon as it gets it back; a sleep between ticks (it used to sleep 20
  // microseconds) added the kernel's wake-up of a sleeping thread, about 55
  // microseconds a tick on a loaded machine, to each tile. Under a heavy
  // load of other programs on the same cores the ticking thread can hold a
  // core the worker waits for: "ticks" then rises from its 800-1,000 a tile
  // (one run of four at a load of 20 took 3 ms a tile). The timers' clock
  // moves with the real time between ticks, so the engine's own timers (its
  // redraws among them) fire at the rate they would in the application.
  template <class Done>
  bool Spin(Done done) {
    const int64_t giveUp = RealUs() + 20000000;  // 20 s
    while (!done()) {
      ++ticks;
      const int64_t now = RealUs();
      if (now > giveUp) break;
      wayline_test::FakeClock::AdvanceUs(uint64(now - lastTick));
      lastTick = now;
      tq7Platform::GetTimerService()->OnTimer();
      if (!done()) sched_yield();
    }
    return done();
  }
  static int64_t RealUs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
  }
  using EngineGLTest::engine;
  int64_t lastTick = RealUs();
  wayline_test::OnlineServer online;
  std::shared_ptr<OverlayInit> init;
  int64_t ticks = 0;
};

int g_result = 1;
void Done(CMarkerOverlayManagerPtr, int result, TTileRequestParameter) { g_result = result; }

void Release(CMarkerOverlayManager::TMarkerList& markers) {
  for (int i = 0; i < markers.Count(); ++i) (*markers.GetAt(i))->Release();
  markers.Clear();
}

void BM_TileThroughOverlayClient(benchmark::State& state) {
  OnlineHost host;
  if (!host.Start()) {
    host.Stop();
    return state.SkipWithError("the engine did not connect to the loopback services");
  }
  OverlaysOffboard* client = host.engine->GetOverlaysOffboard();
  // The engine's own frame updates are paused, as the application pauses
  // them while its map is not shown: the ticks then run only the calls
  // handed to the timer thread, and no map frame is drawn on the cores the
  // transfer shares.
  host.engine->PauseAutoUpdateMode();
  // The ticks stand for the application's looper, which runs a call handed
  // to it as soon as it is posted.
  uint32 request = 0;
  const TSharedPath tilePath = COnlineMarkerOverlayManager::GetTilePath(kOverlayId, kTileId);
  host.lastTick = host.RealUs();
  for (auto _ : state) {
    CMarkerOverlayManager::TMarkerList markers;
    tq7PTime expiration;
    OverlaysTiles::TInputs in;
    in.init = host.init;
    in.tileId = kTileId;
    in.requestId = ++request;
    in.markerSink = &markers;
    in.expiration = &expiration;
    in.partPath = COnlineMarkerOverlayManager::GetTilePartPath(kOverlayId, kTileId);
    in.key = &markers;
    g_result = 1;
    if (client->RequestOverlayTile(CMarkerOverlayManagerPtr(), OverlaysTiles::TDone(&Done), in) != 1 ||
        !host.Spin([] { return g_result != 1; }) || g_result != 0 || uint32(markers.Count()) != kMarkers ||
        !tq7PFiles::MoveFile(in.partPath->GetString(), tilePath->GetString(), true)) {
      state.SkipWithError("the tile did not arrive");
      break;
    }
    state.PauseTiming();
    Release(markers);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
  // Timer ticks per tile until the outcome was heard.
  state.counters["ticks"] = benchmark::Counter(double(host.ticks), benchmark::Counter::kAvgIterations);
  host.Stop();
}
BENCHMARK(BM_TileThroughOverlayClient)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The plain POST of the tile request on the caller's thread, its reply
// handed to write with data.
CURLcode PostTileRequest(CURL* c, const std::string& url, const std::string& body, curl_write_callback write,
                         void* data) {
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, long(body.size()));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, write);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, data);
  return curl_easy_perform(c);
}

size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }
size_t ToFile(char* bytes, size_t size, size_t count, void* file) {
  return std::fwrite(bytes, size, count, static_cast<FILE*>(file)) * size;
}

std::string Narrow(const TSharedPath& path) { return static_cast<const char*>(tq7PAString(path->GetString())); }

void BM_TilePlainCurlPostIntoTheTileFile(benchmark::State& state) {
  OnlineHost host;
  if (!host.Start()) {
    host.Stop();
    return state.SkipWithError("the engine did not connect to the loopback services");
  }
  const std::string url = host.online.Base("http") + "/ov/overlaystiles_terra6";
  const std::string body = TileRequest(tq7Platform::GetAppVariant());
  const std::string part = Narrow(COnlineMarkerOverlayManager::GetTilePartPath(kOverlayId, kTileId));
  const std::string tile = Narrow(COnlineMarkerOverlayManager::GetTilePath(kOverlayId, kTileId));
  CURL* c = curl_easy_init();
  for (auto _ : state) {
    FILE* f = std::fopen(part.c_str(), "wb");
    if (!f) {
      state.SkipWithError("the part file did not open");
      break;
    }
    const CURLcode done = PostTileRequest(c, url, body, &ToFile, f);
    const bool closed = std::fclose(f) == 0;
    if (done != CURLE_OK || !closed || std::rename(part.c_str(), tile.c_str()) != 0) {
      state.SkipWithError("the POST into the tile file failed");
      break;
    }
  }
  curl_easy_cleanup(c);
  state.SetItemsProcessed(int64_t(state.iterations()));
  host.Stop();
}
BENCHMARK(BM_TilePlainCurlPostIntoTheTileFile)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_TilePlainCurlPost(benchmark::State& state) {
  OnlineHost host;
  if (!host.Start()) {
    host.Stop();
    return state.SkipWithError("the engine did not connect to the loopback services");
  }
  const std::string url = host.online.Base("http") + "/ov/overlaystiles_terra6";
  const std::string body = TileRequest(tq7Platform::GetAppVariant());
  CURL* c = curl_easy_init();
  for (auto _ : state) {
    if (PostTileRequest(c, url, body, &Discard, nullptr) != CURLE_OK) {
      state.SkipWithError("the POST failed");
      break;
    }
  }
  curl_easy_cleanup(c);
  state.SetItemsProcessed(int64_t(state.iterations()));
  host.Stop();
}
BENCHMARK(BM_TilePlainCurlPost)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
