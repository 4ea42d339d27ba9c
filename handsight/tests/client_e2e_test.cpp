// The whole client over the fake module: producer, queue, device, callback.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <future>
#include <iterator>
#include <vistra/vcam/IImageBuffer.h>

#include <gtest/gtest.h>

#include "support/client_support.h"

using namespace handsight_test;
using android::CamMsgCbInfo;
using android::String8;
using android::Vector;

namespace {

class GestureEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    useModuleDir(fakeDir("good"));
    ASSERT_TRUE(fake.ok());
    fake.reset();
    client = IGestureClient::createInstance();
    gc = asClient(client);
  }

  void bringUp(int previewW, int previewH) {
    ASSERT_TRUE(client->init(sp<android::IParamsManager>(new TestParams(previewW, previewH))));
    ASSERT_TRUE(client->setImgBufProviderClient(provider));
    ASSERT_NE(provider->provider(), nullptr);
    client->setCallbacks(sp<CamMsgCbInfo>(new CamMsgCbInfo(android::CAMERA_MSG_PREVIEW_FRAME)));
    client->setCallbacks(&CallbackRecorder::callback, &rec);
    ASSERT_TRUE(client->startPreview());
    ASSERT_TRUE(client->start());
  }

  bool loopReady() {
    return waitFor([&] {
      auto q = gc->getImgBufQueue();
      return q != nullptr && q->isProcessorRunning() && gc->getTodoBufferCount() == 3;
    });
  }

  FakeHal fake{fakeDir("good")};
  sp<IGestureClient> client;
  GestureClient* gc = nullptr;
  sp<TestProvider> provider = new TestProvider();
  CallbackRecorder rec;
};

TEST_F(GestureEndToEnd, FramesReachTheCallbackWithoutCopy) {
  bringUp(1280, 720);
  optrix_fake_stats s = fake.stats();
  EXPECT_EQ(s.opens, 1);
  EXPECT_EQ(s.inits, 1);
  EXPECT_EQ(s.init_mode, 0);
  EXPECT_EQ(s.init_width, 640);
  EXPECT_EQ(s.init_height, 360);
  EXPECT_EQ(gc->getResultCapacity(), 4u);

  std::set<uintptr_t> pool;
  for (size_t i = 0; i < 3; ++i)
    pool.insert(reinterpret_cast<uintptr_t>(gc->getImgBufManager()->getBuf(i)->getVirAddr()));
  ASSERT_EQ(pool.size(), 3u);

  NSVcam::LockJournal::clear();
  provider->startProducing(240, 1000);
  ASSERT_TRUE(waitFor([&] { return provider->produced() == 240; }, 20000));
  provider->stopProducing();
  ASSERT_TRUE(waitFor([&] { return rec.count() == static_cast<size_t>(fake.stats().processes); }));
  ASSERT_TRUE(client->stop());

  // The callback got exactly the device's records, newest frame of each
  // batch, in frame order, on the client thread.
  std::vector<optrix_fake_frame> frames = fake.frames();
  std::vector<hand_detection_result> got = rec.snapshot();
  ASSERT_GT(got.size(), 20u);
  ASSERT_EQ(got.size(), frames.size());
  int lastFrame = -1;
  for (size_t i = 0; i < got.size(); ++i) {
    hand_detection_result want = frames[i].count ? frames[i].result
                                                 : hand_detection_result{0, 0, 0, 0, 0, -1, 1};
    EXPECT_TRUE(sameResult(got[i], want)) << "report " << i;
    int k = frames[i].second_byte;  // frame number modulo 256
    while (k <= lastFrame) k += 256;
    EXPECT_TRUE(sameResult(got[i], FramePattern::expected(k, 360))) << "frame " << k;
    lastFrame = k;
    EXPECT_EQ(rec.tids[i], gc->getClientThreadId());
    // The device read the very memory the producer wrote.
    EXPECT_EQ(pool.count(frames[i].address), 1u);
    EXPECT_EQ(frames[i].width, 640);
    EXPECT_EQ(frames[i].height, 360);
    EXPECT_EQ(frames[i].stride, 1280);
  }
  EXPECT_EQ(provider->written(), pool);
  EXPECT_EQ(fake.stats().last_frames_arg, 1);

  size_t locks = 0, unlocks = 0;
  for (auto const& e : NSVcam::LockJournal::snapshot()) {
    if (!pool.count(e.address)) continue;
    EXPECT_TRUE(e.accepted);
    EXPECT_EQ(e.user, "QvzSdk/Gesture");
    if (e.lock) {
      EXPECT_EQ(e.usage, 0x60003);
      ++locks;
    } else {
      ++unlocks;
    }
  }
  EXPECT_EQ(locks, frames.size());
  EXPECT_EQ(unlocks, frames.size());

  // Stopped: the device is released once and no report follows.
  s = fake.stats();
  EXPECT_EQ(s.uninits, 1);
  EXPECT_EQ(s.closes, 1);
  EXPECT_EQ(gc->getGestureDevice(), nullptr);
  EXPECT_EQ(gc->getImgBufManager(), nullptr);
  rec.forbidden = true;
  ImgBufQueNode node;
  EXPECT_FALSE(provider->provider()->dequeProvider(node, 20000000));
  usleep(30000);
  EXPECT_EQ(rec.lateCalls.load(), 0);

  const int32_t queueId = gc->getImgBufQueue()->getProviderId();
  EXPECT_TRUE(client->uninit());
  EXPECT_EQ(provider->releases(), 1);
  EXPECT_EQ(provider->releasedId(), queueId);
  EXPECT_FALSE(gc->isRunning());
  EXPECT_EQ(gc->getImgBufQueue(), nullptr);
}

TEST_F(GestureEndToEnd, StartStopLoopUnderTraffic) {
  bringUp(1280, 720);
  provider->startProducing(0, 500);
  // The owner may set its callback while frames are being reported.
  std::atomic<bool> quit{false};
  std::thread setter([&] {
    while (!quit) {
      client->setCallbacks(&CallbackRecorder::callback, &rec);
      usleep(200);
    }
  });
  struct JoinAtExit {
    std::atomic<bool>& quit;
    std::thread& t;
    ~JoinAtExit() {
      quit = true;
      if (t.joinable()) t.join();
    }
  } joinAtExit{quit, setter};
  for (int i = 0; i < 25; ++i) {
    usleep(static_cast<useconds_t>(1000 + (i % 5) * 1500));
    if (i % 4 == 3) {
      client->stopPreview();
      ASSERT_TRUE(client->startPreview());
    }
    ASSERT_TRUE(client->stop());
    rec.forbidden = true;
    EXPECT_FALSE(gc->isLoopBusy());
    usleep(2000);
    rec.forbidden = false;
    ASSERT_TRUE(client->start());
  }
  ASSERT_TRUE(waitFor([&] { return rec.count() > 0; }));
  ASSERT_TRUE(client->stop());
  quit = true;
  setter.join();
  provider->stopProducing();
  EXPECT_EQ(rec.lateCalls.load(), 0);
  optrix_fake_stats s = fake.stats();
  EXPECT_EQ(s.opens, 26);
  EXPECT_EQ(s.closes, 26);
  EXPECT_EQ(s.inits, 26);
  EXPECT_EQ(s.uninits, 26);
  for (auto const& f : fake.frames()) EXPECT_NE(f.address, 0u);
  EXPECT_TRUE(client->uninit());
  EXPECT_FALSE(gc->isRunning());
}

TEST_F(GestureEndToEnd, UninitWhileEnabledEndsTheThread) {
  bringUp(1280, 720);
  provider->startProducing(0, 1000);
  ASSERT_TRUE(waitFor([&] { return rec.count() > 3; }));
  EXPECT_TRUE(client->uninit());
  EXPECT_FALSE(gc->isRunning());
  EXPECT_FALSE(client->previewEnabled());
  provider->stopProducing();
  EXPECT_TRUE(client->stop());
  EXPECT_EQ(fake.stats().closes, 1);
}

// Runs body on a thread of its own. A body still running after timeoutMs has
// hung: the test fails and the process ends at once, since a client stuck on
// its own thread cannot be taken down.
void runBounded(const std::function<void()>& body, int timeoutMs = 15000) {
  std::promise<void> done;
  std::future<void> finished = done.get_future();
  std::thread t([&] {
    body();
    done.set_value();
  });
  if (finished.wait_for(std::chrono::milliseconds(timeoutMs)) != std::future_status::ready) {
    ADD_FAILURE() << "the scenario did not finish within " << timeoutMs << " ms";
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(1);
  }
  t.join();
}

// A gesture callback that calls back into the client on its first report.
struct ReentrantCallback {
  static bool callback(hand_detection_result const&, void* user) {
    auto* self = static_cast<ReentrantCallback*>(user);
    if (self->calls.fetch_add(1) != 0) return true;
    self->tid = ::gettid();
    if (self->stop) self->stopResult = self->client->stop();
    if (self->restart) self->startResult = self->client->start();
    if (self->uninit) self->uninitResult = self->client->uninit();
    self->returned = true;
    return true;
  }
  IGestureClient* client = nullptr;
  bool stop = false, restart = false, uninit = false;
  bool stopResult = false, startResult = false, uninitResult = false;
  pid_t tid = 0;
  std::atomic<int> calls{0};
  std::atomic<bool> returned{false};
};

TEST_F(GestureEndToEnd, StopFromTheGestureCallbackReleasesTheDeviceAfterTheLoop) {
  ReentrantCallback cb;
  cb.client = client.get();
  cb.stop = true;
  runBounded([&] {
    bringUp(1280, 720);
    client->setCallbacks(&ReentrantCallback::callback, &cb);
    provider->startProducing(0, 1000);
    ASSERT_TRUE(waitFor([&] { return cb.returned.load(); }));
    EXPECT_TRUE(cb.stopResult);
    EXPECT_EQ(cb.tid, gc->getClientThreadId());
    // A stop from another thread finds the client stopped and returns once
    // the loop has released the device and the pool.
    EXPECT_TRUE(client->stop());
    optrix_fake_stats s = fake.stats();
    EXPECT_EQ(s.uninits, 1);
    EXPECT_EQ(s.closes, 1);
    EXPECT_EQ(gc->getGestureDevice(), nullptr);
    EXPECT_EQ(gc->getImgBufManager(), nullptr);
    EXPECT_EQ(gc->getResultCapacity(), 0u);
    EXPECT_FALSE(gc->isLoopBusy());
    EXPECT_EQ(gc->getTodoBufferCount(), 0u);
    usleep(30000);
    EXPECT_EQ(cb.calls.load(), 1);

    // The client starts again and reports frames.
    ASSERT_TRUE(client->start());
    ASSERT_TRUE(waitFor([&] { return cb.calls.load() > 3; }));
    EXPECT_TRUE(client->stop());
    provider->stopProducing();
    s = fake.stats();
    EXPECT_EQ(s.opens, 2);
    EXPECT_EQ(s.uninits, 2);
    EXPECT_EQ(s.closes, 2);
    EXPECT_TRUE(client->uninit());
    EXPECT_FALSE(gc->isRunning());
  });
}

TEST_F(GestureEndToEnd, StopThenStartFromTheGestureCallback) {
  ReentrantCallback cb;
  cb.client = client.get();
  cb.stop = true;
  cb.restart = true;
  runBounded([&] {
    bringUp(1280, 720);
    client->setCallbacks(&ReentrantCallback::callback, &cb);
    provider->startProducing(0, 1000);
    ASSERT_TRUE(waitFor([&] { return cb.returned.load(); }));
    EXPECT_TRUE(cb.stopResult);
    EXPECT_TRUE(cb.startResult);
    // The first device was released before the second one opened, and the
    // new one keeps serving frames.
    ASSERT_TRUE(waitFor([&] { return cb.calls.load() > 3; }));
    optrix_fake_stats s = fake.stats();
    EXPECT_EQ(s.opens, 2);
    EXPECT_EQ(s.uninits, 1);
    EXPECT_EQ(s.closes, 1);
    EXPECT_NE(gc->getGestureDevice(), nullptr);
    EXPECT_TRUE(client->stop());
    provider->stopProducing();
    s = fake.stats();
    EXPECT_EQ(s.uninits, 2);
    EXPECT_EQ(s.closes, 2);
    EXPECT_EQ(gc->getGestureDevice(), nullptr);
    EXPECT_TRUE(client->uninit());
    EXPECT_FALSE(gc->isRunning());
  });
}

TEST_F(GestureEndToEnd, UninitFromTheGestureCallbackEndsTheThreadAfterTheLoop) {
  ReentrantCallback cb;
  cb.client = client.get();
  cb.uninit = true;
  runBounded([&] {
    bringUp(1280, 720);
    client->setCallbacks(&ReentrantCallback::callback, &cb);
    provider->startProducing(0, 1000);
    ASSERT_TRUE(waitFor([&] { return cb.returned.load(); }));
    EXPECT_TRUE(cb.uninitResult);
    EXPECT_EQ(cb.tid, gc->getClientThreadId());
    EXPECT_EQ(logCount("Not to wait thread"), 0u);
    ASSERT_TRUE(waitFor([&] { return !gc->isRunning(); }));
    EXPECT_FALSE(client->previewEnabled());
    EXPECT_EQ(gc->getImgBufQueue(), nullptr);
    EXPECT_EQ(provider->releases(), 1);
    EXPECT_EQ(cb.calls.load(), 1);
    provider->stopProducing();
    // The device stays open until the owner stops the client.
    EXPECT_EQ(fake.stats().closes, 0);
    EXPECT_TRUE(client->stop());
    EXPECT_EQ(fake.stats().closes, 1);
    EXPECT_TRUE(client->uninit());
    EXPECT_EQ(logCount("Not to wait thread"), 0u);
  });
}

TEST_F(GestureEndToEnd, StopAndUninitFromTheGestureCallback) {
  ReentrantCallback cb;
  cb.client = client.get();
  cb.stop = true;
  cb.uninit = true;
  runBounded([&] {
    bringUp(1280, 720);
    client->setCallbacks(&ReentrantCallback::callback, &cb);
    provider->startProducing(0, 1000);
    ASSERT_TRUE(waitFor([&] { return cb.returned.load(); }));
    EXPECT_TRUE(cb.stopResult);
    EXPECT_TRUE(cb.uninitResult);
    ASSERT_TRUE(waitFor([&] { return !gc->isRunning(); }));
    provider->stopProducing();
    // The loop released the device on its way out.
    optrix_fake_stats s = fake.stats();
    EXPECT_EQ(s.uninits, 1);
    EXPECT_EQ(s.closes, 1);
    EXPECT_EQ(gc->getGestureDevice(), nullptr);
    EXPECT_EQ(gc->getImgBufManager(), nullptr);
    EXPECT_TRUE(client->stop());
    EXPECT_EQ(fake.stats().closes, 1);
    EXPECT_TRUE(client->uninit());
  });
}

TEST_F(GestureEndToEnd, TestProducerFillsBuffersInTurn) {
  bringUp(1280, 720);
  ASSERT_TRUE(loopReady());
  Vector<String8> args;
  args.push_back(String8("testImgBufProcessor"));
  args.push_back(String8("-loop-count=3"));
  args.push_back(String8("-sleep-in-us=100000"));
  EXPECT_EQ(client->dump(-1, args), 0);
  ASSERT_TRUE(waitFor([&] { return fake.stats().processes == 3; }));
  auto frames = fake.frames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].first_byte, 0x00);
  EXPECT_EQ(frames[1].first_byte, 0x80);
  EXPECT_EQ(frames[2].first_byte, 0xFF);
  // 0xFF frames are all bright: the box covers the whole frame.
  EXPECT_EQ(frames[2].count, 1);
  EXPECT_EQ(frames[2].result.width, 640);
  EXPECT_EQ(frames[2].result.height, 360);
  EXPECT_TRUE(client->stop());
  EXPECT_TRUE(client->uninit());
}

std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

TEST_F(GestureEndToEnd, DumpImgBufWritesRequestedFramesWithRunningIndex) {
  char tmpl[] = "/tmp/handsight-dump-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = std::string(tmpl) + "/a/b";
  EXPECT_EQ(gc->getFramesToDump(), 0);  // nothing is dumped unasked

  bringUp(1280, 720);
  auto request = [&](std::vector<std::string> const& words) {
    Vector<String8> args;
    for (auto const& w : words) args.push_back(String8(w.c_str()));
    EXPECT_EQ(client->dump(-1, args), 0);
  };
  // Refused names and an over-large count.
  request({"dumpImgBuf", "-dump-file-path=" + dir, "-dump-file-name=../escape"});
  request({"dumpImgBuf", "-dump-file-path=" + dir, "-dump-file-name=a/b"});
  EXPECT_EQ(gc->getFramesToDump(), 0);
  EXPECT_EQ(logCount("refused dump file name"), 2u);
  request({"dumpImgBuf", "-dump-file-path=" + dir, "-dump-file-count=100000"});
  EXPECT_EQ(gc->getFramesToDump(), GestureClient::kMaxDumpFrames);

  request({"dumpImgBuf", "ignored", "-unknown=1", "-dump-file-count=9", "-dump-file-count=3",
           "-dump-file-path=" + dir, "-dump-file-name=prv"});
  EXPECT_EQ(gc->getFramesToDump(), 3);
  struct stat st{};
  ASSERT_EQ(stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & S_IRWXU, static_cast<mode_t>(S_IRWXU));  // searchable folder

  provider->startProducing(0, 30000);
  ASSERT_TRUE(waitFor([&] { return gc->getFramesToDump() == 0; }));
  request({"dumpImgBuf", "-dump-file-path=" + dir, "-dump-file-name=prv"});
  ASSERT_TRUE(waitFor([&] { return gc->getFramesToDump() == 0; }));
  provider->stopProducing();
  EXPECT_TRUE(client->stop());

  // Each file holds one whole reported frame, in reporting order.
  int last = -1;
  std::vector<uint8_t> want(640 * 360 * 2);
  for (int i = 0; i < 4; ++i) {
    char name[64];
    snprintf(name, sizeof name, "/prv_yuv422i-yuyv-(640)640x360_%03d.yuv", i);
    std::string data = readFile(dir + name);
    ASSERT_EQ(data.size(), want.size()) << name;
    const int k = static_cast<uint8_t>(data[1]);
    EXPECT_GT(k, last);
    last = k;
    FramePattern::paint(want.data(), k, 360, 1280);
    EXPECT_EQ(std::memcmp(data.data(), want.data(), want.size()), 0) << name;
  }
  EXPECT_TRUE(readFile(dir + "/prv_yuv422i-yuyv-(640)640x360_004.yuv").empty());
  EXPECT_TRUE(client->uninit());
  std::string cmd = std::string("rm -rf ") + tmpl;
  EXPECT_EQ(system(cmd.c_str()), 0);
}

}  // namespace
