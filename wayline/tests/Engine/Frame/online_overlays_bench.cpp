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
//   body to the same address on the caller's thread, with the same output:
//   the reply's chunks joined, the same part file (a new file each time)
//   written with the header marked unfinished and the tile record, the
//   header's values and then its magic put in place (a flush between the
//   two, as the client's writer does), the 20 markers decoded into plain
//   records, and the file moved onto the same tile file (the two files are
//   byte for byte the same); without the client's thread hand-offs and its
//   log lines;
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
#include <cstring>
#include <ctime>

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
size_t Collect(char* bytes, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(bytes, size * count);
  return size * count;
}

// What a caller doing without the client writes and reads, plainly: the
// reply's chunks ("RODID", payload length, compression 0, payload) joined,
// and the tile record's markers.
bool Varint(const uint8_t*& p, const uint8_t* end, uint64_t& v) {
  v = 0;
  for (int shift = 0; p < end && shift < 64; shift += 7) {
    const uint8_t b = *p++;
    v |= uint64_t(b & 0x7F) << shift;
    if (!(b & 0x80)) return true;
  }
  return false;
}

bool Unchunk(const std::string& body, std::string& payload) {
  payload.clear();
  const uint8_t* p = reinterpret_cast<const uint8_t*>(body.data());
  const uint8_t* end = p + body.size();
  while (p < end) {
    uint64_t length = 0, compression = 0;
    if (end - p < 5 || std::memcmp(p, "RODID", 5) != 0) return false;
    p += 5;
    if (!Varint(p, end, length) || !Varint(p, end, compression) || compression != 0 || length > uint64_t(end - p))
      return false;
    payload.append(reinterpret_cast<const char*>(p), size_t(length));
    p += length;
  }
  return true;
}

struct PlainMarker {
  uint32_t id = 0, iconSource = 255, iconId = 0xFFFFFFFFu, width = 0, height = 0;
  int32_t latitude = -1, longitude = -1;
  std::string name;
};

struct PlainTile {
  uint32_t tileId = 0, version = 0;
  std::string iso;
  std::vector<PlainMarker> markers;
};

// The fields of one message in [p, end): f(field, varint value, bytes,
// length) for each; false at a malformed field or when f says so.
template <class F>
bool Fields(const uint8_t* p, const uint8_t* end, F f) {
  while (p < end) {
    uint64_t key = 0, v = 0;
    if (!Varint(p, end, key)) return false;
    if ((key & 7) == 0) {
      if (!Varint(p, end, v) || !f(uint32_t(key >> 3), v, nullptr, 0)) return false;
    } else if ((key & 7) == 2) {
      if (!Varint(p, end, v) || v > uint64_t(end - p) || !f(uint32_t(key >> 3), 0, p, size_t(v))) return false;
      p += v;
    } else {
      return false;
    }
  }
  return true;
}

int32_t Unzigzag(uint64_t v) { return int32_t(uint32_t(v >> 1) ^ -uint32_t(v & 1)); }

bool DecodeTile(const std::string& payload, PlainTile& tile) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(payload.data());
  if (payload.size() < 2 || p[0] != 3 || p[payload.size() - 1] != 4) return false;
  return Fields(p + 1, p + payload.size() - 1, [&](uint32_t field, uint64_t v, const uint8_t* bytes, size_t n) {
    if (field == 1 && !bytes) tile.tileId = uint32_t(v);
    if (field == 2 && !bytes) tile.version = uint32_t(v);
    if (field != 6 || !bytes) return true;
    return Fields(bytes, bytes + n, [&](uint32_t f, uint64_t, const uint8_t* b, size_t m) {
      if (f == 1 && b) tile.iso.assign(reinterpret_cast<const char*>(b), m);
      if (f != 2 || !b) return true;
      return Fields(b, b + m, [&](uint32_t g, uint64_t, const uint8_t* item, size_t k) {
        if (g != 1 || !item) return true;
        PlainMarker marker;
        const bool ok = Fields(item, item + k, [&](uint32_t h, uint64_t w, const uint8_t* t, size_t l) {
          switch (h) {
            case 1: marker.id = uint32_t(w); break;
            case 2: marker.latitude = Unzigzag(w); break;
            case 3: marker.longitude = Unzigzag(w); break;
            case 4: marker.iconSource = uint32_t(w); break;
            case 5: marker.iconId = uint32_t(w); break;
            case 9: if (t) marker.name.assign(reinterpret_cast<const char*>(t), l); break;
            case 12: marker.width = uint32_t(w); break;
            case 13: marker.height = uint32_t(w); break;
            default: break;
          }
          return true;
        });
        tile.markers.push_back(std::move(marker));
        return ok;
      });
    });
  });
}

// The tile file's header as the overlay's cache keeps it (little-endian):
// magic, format version 1, overlay id, tile id, version, expiration time.
void PutLe(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += char(uint8_t(v >> (8 * i)));
}
std::string TileHeader(const char* magic, uint32_t tileId, uint32_t version, uint32_t expiration) {
  std::string h(magic, 4);
  PutLe(h, 1, 4);
  PutLe(h, kOverlayId, 2);
  PutLe(h, tileId, 4);
  PutLe(h, version, 4);
  PutLe(h, expiration, 4);
  return h;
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
  std::string reply, payload;
  for (auto _ : state) {
    FILE* f = std::fopen(part.c_str(), "wb");
    if (!f) {
      state.SkipWithError("the part file did not open");
      break;
    }
    reply.clear();
    const CURLcode done = PostTileRequest(c, url, body, &Collect, &reply);
    // The file as the client leaves it: the header marked unfinished, the
    // tile record, then the header's values and, last, its magic.
    const std::string unfinished = TileHeader("fail", kTileId, 0, 0);
    PlainTile decoded;
    bool ok = done == CURLE_OK && Unchunk(reply, payload) &&
              std::fwrite(unfinished.data(), 1, unfinished.size(), f) == unfinished.size() &&
              std::fwrite(payload.data(), 1, payload.size(), f) == payload.size() && DecodeTile(payload, decoded) &&
              decoded.markers.size() == kMarkers;
    const std::string whole = TileHeader("otil", decoded.tileId, decoded.version, uint32_t(std::time(nullptr)) + 60);
    ok = ok && std::fseek(f, 10, SEEK_SET) == 0 && std::fwrite(whole.data() + 10, 1, 12, f) == 12 &&
         std::fflush(f) == 0 && std::fseek(f, 0, SEEK_SET) == 0 && std::fwrite(whole.data(), 1, 4, f) == 4;
    const bool closed = std::fclose(f) == 0;
    if (!ok || !closed || std::rename(part.c_str(), tile.c_str()) != 0) {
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
