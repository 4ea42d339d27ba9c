// Frames through the whole loop: producer, queue, client thread, gesture
// device, callback. One frame is in flight at a time, so the time per
// iteration is the loop's added latency per frame and its inverse the frame
// rate; the loop hands the device the producer's own memory (no copy).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "support/client_support.h"

using namespace handsight_test;

namespace {

struct Reports {
  std::mutex mu;
  std::condition_variable cv;
  uint64_t count = 0;
  std::chrono::steady_clock::time_point last;

  static bool callback(hand_detection_result const&, void* user) {
    auto* self = static_cast<Reports*>(user);
    std::lock_guard<std::mutex> l(self->mu);
    ++self->count;
    self->last = std::chrono::steady_clock::now();
    self->cv.notify_all();
    return true;
  }
};

struct Rig {
  FakeHal fake{fakeDir("good")};
  sp<IGestureClient> client;
  GestureClient* gc = nullptr;
  sp<TestProvider> provider = new TestProvider();
  Reports reports;
  bool ok = false;

  Rig() {
    if (!std::getenv(HW_MODULE_DIR_ENV)) useModuleDir(fakeDir("good"));
    if (!fake.ok()) return;
    fake.reset();
    client = IGestureClient::createInstance();
    gc = asClient(client);
    ok = client->init(sp<android::IParamsManager>(new TestParams(1280, 720))) &&
         client->setImgBufProviderClient(provider);
    if (!ok) return;
    client->setCallbacks(&Reports::callback, &reports);
    client->startPreview();
    ok = client->start() && waitFor([&] { return gc->getTodoBufferCount() == 3; });
  }
};

Rig& rig() {
  static Rig* r = new Rig();
  return *r;
}

void runLoop(benchmark::State& state, bool analyse) {
  Rig& r = rig();
  if (!r.ok) {
    state.SkipWithError("client set-up failed");
    return;
  }
  r.fake.setAnalyse(analyse ? 1 : 0);
  sp<IImgBufProvider> q = r.provider->provider();
  const int32_t firstCall = r.fake.stats().processes;
  std::set<uintptr_t> pool;
  for (size_t i = 0; i < 3; ++i)
    pool.insert(reinterpret_cast<uintptr_t>(r.gc->getImgBufManager()->getBuf(i)->getVirAddr()));

  double latencyNs = 0;
  int k = 0;
  for (auto _ : state) {
    ImgBufQueNode node;
    if (!q->dequeProvider(node, 1000000000LL)) {
      state.SkipWithError("no buffer from the client");
      break;
    }
    // The producer writes the frame in place; only its marker changes here.
    auto* p = static_cast<uint8_t*>(node.mpImgBuf->getVirAddr());
    p[1] = static_cast<uint8_t>(k++);
    uint64_t before;
    {
      std::lock_guard<std::mutex> l(r.reports.mu);
      before = r.reports.count;
    }
    const auto given = std::chrono::steady_clock::now();
    q->enqueProvider(ImgBufQueNode(node.mpImgBuf, 0, 1, 0, k, 0));
    std::unique_lock<std::mutex> l(r.reports.mu);
    r.reports.cv.wait(l, [&] { return r.reports.count > before; });
    latencyNs += std::chrono::duration<double, std::nano>(r.reports.last - given).count();
  }

  // Every frame the device saw was one of the pool's buffers.
  int64_t copied = 0;
  auto frames = r.fake.frames();
  for (size_t i = static_cast<size_t>(firstCall); i < frames.size(); ++i)
    if (!pool.count(frames[i].address)) ++copied;
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                             benchmark::Counter::kIsRate);
  state.counters["latency_us"] =
      state.iterations() ? latencyNs / 1000.0 / static_cast<double>(state.iterations()) : 0.0;
  state.counters["copied_frames"] = static_cast<double>(copied);
}

void BM_FrameLoopImmediateDevice(benchmark::State& state) { runLoop(state, false); }
void BM_FrameLoopAnalysingDevice(benchmark::State& state) { runLoop(state, true); }

BENCHMARK(BM_FrameLoopImmediateDevice)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_FrameLoopAnalysingDevice)->UseRealTime()->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
