// The client's state machine, module loading, pool geometry, the choice of
// the reported frame, results and diagnostics.
#include <sys/mman.h>

#include <gtest/gtest.h>

#include "support/client_support.h"

using namespace handsight_test;
using android::CamMsgCbInfo;
using android::String8;
using android::Vector;
using android::NSSdkClient::NSGestureClient::ClientImgBuf;
using android::NSSdkClient::NSGestureClient::ImgBufManager;
using android::NSSdkClient::NSGestureClient::ProfileTool;
using Command = GestureClient::Command;

namespace {

// ----- state machine (no module: the client stays on the calling thread) ---

class GestureClientState : public ::testing::Test {
 protected:
  void SetUp() override {
    client = IGestureClient::createInstance();
    gc = asClient(client);
  }
  sp<IGestureClient> client;
  GestureClient* gc = nullptr;
};

TEST_F(GestureClientState, FactoryReturnsTheOneClient) {
  sp<IGestureClient> again = IGestureClient::createInstance();
  EXPECT_EQ(again.get(), client.get());
  again.clear();
  client.clear();
  // Dropping every reference kept the client alive.
  EXPECT_EQ(IGestureClient::createInstance().get(), gc);
  EXPECT_GE(gc->getStrongCount(), 1);
}

TEST_F(GestureClientState, CommandNames) {
  EXPECT_STREQ(Command::getName(Command::eID_EXIT), "eID_EXIT");
  EXPECT_STREQ(Command::getName(Command::eID_WAKEUP), "eID_WAKEUP");
  EXPECT_STREQ(Command::getName(Command::eID_PREVIEW_FRAME), "eID_PREVIEW_FRAME");
  EXPECT_STREQ(Command::getName(Command::eID_POSTVIEW_FRAME), "eID_POSTVIEW_FRAME");
  EXPECT_STREQ(Command::getName(static_cast<Command::EID>(7)), "");
}

TEST_F(GestureClientState, StartNeedsPreviewAndRepeatsAreHarmless) {
  EXPECT_FALSE(client->start());
  EXPECT_EQ(logCount("[start] preview is not enable (start){#"), 1u);
  EXPECT_FALSE(gc->isEnabledState());

  EXPECT_TRUE(client->startPreview());
  EXPECT_TRUE(client->previewEnabled());
  EXPECT_TRUE(client->start());
  EXPECT_TRUE(gc->isEnabledState());
  EXPECT_EQ(gc->getResultCapacity(), 15u);  // no device reported a capacity
  EXPECT_TRUE(client->start());
  EXPECT_EQ(logCount("gesture hal already enable"), 1u);

  EXPECT_TRUE(client->stop());
  EXPECT_FALSE(gc->isEnabledState());
  EXPECT_TRUE(client->stop());
  EXPECT_EQ(logCount("geture hal already stop"), 1u);

  EXPECT_TRUE(client->start());
  EXPECT_TRUE(client->takePicture());
  EXPECT_FALSE(client->previewEnabled());
  EXPECT_FALSE(gc->isEnabledState());
}

TEST_F(GestureClientState, PreviewFrameBitReevaluatesOncePerChange) {
  ASSERT_TRUE(client->startPreview());
  ASSERT_TRUE(client->start());  // enabled: each re-evaluation queues a wake-up
  auto posts = [] { return logCount("que size:"); };
  const size_t base = posts();

  struct Step {
    bool enable;
    int32_t mask;
    size_t more;
  } steps[] = {
      {true, 0x10, 1},  {true, 0x10, 0}, {true, 0x20, 0}, {false, 0x20, 0},
      {false, 0x10, 1}, {false, 0x10, 0}, {true, 0x31, 1}, {false, 0x01, 0},
  };
  size_t expected = base;
  for (auto const& s : steps) {
    if (s.enable) client->enableMsgType(s.mask);
    else client->disableMsgType(s.mask);
    expected += s.more;
    EXPECT_EQ(posts(), expected) << (s.enable ? "enable " : "disable ") << s.mask;
  }
  EXPECT_TRUE(client->msgTypeEnabled(0));
  EXPECT_TRUE(client->msgTypeEnabled(0x30));
  EXPECT_FALSE(client->msgTypeEnabled(0x31));
}

TEST_F(GestureClientState, CallbackRecordIsCopiedWhole) {
  int cookie = 0;
  sp<CamMsgCbInfo> info = new CamMsgCbInfo(0x10 | 0x2, &cookie);
  client->setCallbacks(info);
  info->mMsgEnabled = 0;  // the client keeps its own copy
  EXPECT_TRUE(client->msgTypeEnabled(0x12));
}

TEST_F(GestureClientState, FixedAnswersAndProviderChecks) {
  EXPECT_EQ(client->cancelPicture(), -38);
  EXPECT_EQ(client->sendCommand(1, 2, 3), -38);
  EXPECT_TRUE(client->setParameters());
  EXPECT_FALSE(client->setImgBufProviderClient(nullptr));
  EXPECT_EQ(logCount("NULL ImgBufProviderClient (setImgBufProviderClient){#"), 1u);
  sp<TestProvider> provider = new TestProvider();
  EXPECT_FALSE(client->setImgBufProviderClient(provider));
  EXPECT_EQ(logCount("NULL ImgBufQueue (setImgBufProviderClient){#"), 1u);
  Vector<String8> none;
  EXPECT_EQ(client->dump(-1, none), 0);
  EXPECT_EQ(logCount("[dump] empty arguments"), 1u);
}

TEST_F(GestureClientState, ShowBeforeAnyFrame) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  Vector<String8> args;
  args.push_back(String8("show"));
  EXPECT_EQ(client->dump(fds[1], args), 0);
  close(fds[1]);
  char buf[512];
  ssize_t n = read(fds[0], buf, sizeof buf);
  close(fds[0]);
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::string(buf, static_cast<size_t>(n)),
            "[Dump Image Buffer] 0 buffers are not savaing... \n"
            "[performPreviewCallback] fps: 0.000000 \n"
            "[buffer timestamp] duration: 0 ms \n"
            "[dequeProcessor] duration: 0 ms \n"
            "\n");
}

TEST(GestureProfileTool, RateOverTheLastWindow) {
  ProfileTool tool("performImageCallback");
  EXPECT_EQ(tool.getFps(), 0.0f);
  const int64_t t0 = 1000000000LL;
  tool.reset(t0);
  bool updated = false;
  for (int i = 1; i <= 50; ++i) {
    tool.pulse(t0 + i * 50000000LL);  // 50 reports in 2.5 s
    if (tool.getInterval() > 1999999999LL && i == 50) {
      tool.updateFps();
      tool.reset(t0 + i * 50000000LL);
      updated = true;
    }
  }
  ASSERT_TRUE(updated);
  EXPECT_FLOAT_EQ(tool.getFps(), 20.0f);
  EXPECT_EQ(tool.getCount(), 0);
  EXPECT_EQ(tool.getInterval(), 2500000000LL);  // kept by the reset
}

// ----- module loading --------------------------------------------------------

struct ModuleCase {
  const char* build;
  const char* message;
};

class GestureModuleLoading : public ::testing::TestWithParam<ModuleCase> {};

TEST_P(GestureModuleLoading, RefusedModulesLeaveTheClientConsistent) {
  useModuleDir(fakeDir(GetParam().build));
  sp<IGestureClient> client = IGestureClient::createInstance();
  GestureClient* gc = asClient(client);
  EXPECT_FALSE(client->init());
  EXPECT_EQ(logCount(GetParam().message), 1u);
  EXPECT_EQ(logCount("Fail to load HAL module or version check fail"), 1u);
  EXPECT_EQ(gc->getHALModule(), nullptr);
  EXPECT_EQ(gc->getImgBufQueue(), nullptr);
  EXPECT_FALSE(gc->isRunning());
  // Still usable, without a device.
  EXPECT_TRUE(client->startPreview());
  EXPECT_TRUE(client->start());
  EXPECT_TRUE(client->stop());
  EXPECT_EQ(gc->getGestureDevice(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Builds, GestureModuleLoading,
    ::testing::Values(ModuleCase{"v0200", "[init] Fail to load HAL module"},
                      ModuleCase{"nomodule", "Could not load optrix HAL module"},
                      ModuleCase{"missing", "Could not load optrix HAL module"}),
    [](auto const& info) { return std::string(info.param.build); });

TEST(GestureModuleOpen, FailingOpenClearsStarted) {
  useModuleDir(fakeDir("failopen"));
  FakeHal fake(fakeDir("failopen"));
  ASSERT_TRUE(fake.ok());
  sp<IGestureClient> client = IGestureClient::createInstance();
  GestureClient* gc = asClient(client);
  ASSERT_TRUE(client->init());
  ASSERT_TRUE(gc->isRunning());
  ASSERT_TRUE(client->startPreview());
  EXPECT_FALSE(client->start());
  EXPECT_EQ(logCount("[start] open gesture device fail (start){#"), 1u);
  EXPECT_EQ(fake.stats().opens, 1);
  EXPECT_FALSE(gc->isEnabledState());
  EXPECT_EQ(gc->getGestureDevice(), nullptr);
  EXPECT_TRUE(client->stop());
  EXPECT_EQ(logCount("geture hal already stop"), 1u);
  EXPECT_TRUE(client->uninit());
  EXPECT_FALSE(gc->isRunning());
}

TEST(GestureModuleOpen, FailingCloseIsReported) {
  useModuleDir(fakeDir("good"));
  FakeHal fake(fakeDir("good"));
  ASSERT_TRUE(fake.ok());
  fake.setCloseResult(-5);
  sp<IGestureClient> client = IGestureClient::createInstance();
  ASSERT_TRUE(client->init());
  ASSERT_TRUE(client->startPreview());
  ASSERT_TRUE(client->start());
  EXPECT_TRUE(client->stop());
  EXPECT_EQ(logCount("Could not close image transform device:-5 (closeGestureDevice){#"), 1u);
  EXPECT_EQ(fake.stats().uninits, 1);
  EXPECT_TRUE(client->uninit());
}

// ----- pool geometry ----------------------------------------------------------

struct GeometryCase {
  int previewW, previewH;  // -1: no parameters manager
  int32_t bufferH;
};

class GesturePoolGeometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(GesturePoolGeometry, BufferHeightFollowsThePreview) {
  useModuleDir(fakeDir("good"));
  FakeHal fake(fakeDir("good"));
  ASSERT_TRUE(fake.ok());
  sp<IGestureClient> client = IGestureClient::createInstance();
  GestureClient* gc = asClient(client);
  GeometryCase c = GetParam();
  if (c.previewW < 0) ASSERT_TRUE(client->init());
  else ASSERT_TRUE(client->init(sp<android::IParamsManager>(new TestParams(c.previewW, c.previewH))));
  ASSERT_TRUE(client->startPreview());
  ASSERT_TRUE(client->start());
  EXPECT_EQ(gc->getBufferWidth(), 640);
  EXPECT_EQ(gc->getBufferHeight(), c.bufferH);
  EXPECT_EQ(fake.stats().init_height, c.bufferH);
  sp<ImgBufManager> pool = gc->getImgBufManager();
  ASSERT_NE(pool, nullptr);
  ASSERT_EQ(pool->getBufCount(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(pool->getBuf(i)->getImgHeight(), static_cast<uint32_t>(c.bufferH));
    EXPECT_EQ(pool->getBuf(i)->getBufSize(), 640u * 2u * static_cast<uint32_t>(c.bufferH));
    EXPECT_STREQ(pool->getBuf(i)->getBufName(), "APClientBuf");
  }
  EXPECT_TRUE(client->stop());
  EXPECT_TRUE(client->uninit());
}

INSTANTIATE_TEST_SUITE_P(Sizes, GesturePoolGeometry,
                         ::testing::Values(GeometryCase{1280, 720, 360},
                                           GeometryCase{1440, 1080, 480},
                                           GeometryCase{0, 0, 480},
                                           GeometryCase{-1, -1, 480}),
                         [](auto const& info) {
                           auto const& c = info.param;
                           return c.previewW < 0 ? std::string("NoParameters")
                                                 : std::to_string(c.previewW) + "x" +
                                                       std::to_string(c.previewH);
                         });

TEST(GesturePoolGeometryFailure, HeapFailureFailsStart) {
  useModuleDir(fakeDir("good"));
  FakeHal fake(fakeDir("good"));
  ASSERT_TRUE(fake.ok());
  sp<IGestureClient> client = IGestureClient::createInstance();
  GestureClient* gc = asClient(client);
  // A preview of no height asks for pool buffers of no bytes.
  ASSERT_TRUE(client->init(sp<android::IParamsManager>(new TestParams(1280, 0))));
  ASSERT_TRUE(client->startPreview());
  EXPECT_FALSE(client->start());
  EXPECT_EQ(logCount("[ClientImgBuf::alloc] cannot new MemoryHeapBase"), 1u);
  EXPECT_EQ(logCount("cannot allocate pClientImgBuf [0]"), 1u);
  EXPECT_EQ(logCount("[initBuffers] ImgBufManager::alloc() fail (initBuffers){#"), 1u);
  EXPECT_EQ(gc->getImgBufManager(), nullptr);
  EXPECT_FALSE(gc->isEnabledState());
  EXPECT_EQ(fake.stats().opens, 1);
  EXPECT_EQ(fake.stats().closes, 1);
  EXPECT_TRUE(client->uninit());
}

TEST(GesturePoolGeometryFailure, DeviceCapacityOutOfRangeFailsStart) {
  useModuleDir(fakeDir("good"));
  FakeHal fake(fakeDir("good"));
  ASSERT_TRUE(fake.ok());
  fake.setCapacity(-3);
  sp<IGestureClient> client = IGestureClient::createInstance();
  GestureClient* gc = asClient(client);
  ASSERT_TRUE(client->init());
  ASSERT_TRUE(client->startPreview());
  EXPECT_FALSE(client->start());
  EXPECT_EQ(gc->getImgBufManager(), nullptr);
  EXPECT_EQ(fake.stats().uninits, 1);
  EXPECT_EQ(fake.stats().closes, 1);
  EXPECT_TRUE(client->uninit());
}

TEST(GestureImgBufManagerAlloc, BuffersAndFailures) {
  sp<ImgBufManager> pool = ImgBufManager::alloc("yuv422i-yuyv", 640, 360, 3, "APClientBuf");
  ASSERT_NE(pool, nullptr);
  EXPECT_STREQ(pool->getName(), "APClientBuf");
  std::set<void*> addresses;
  for (size_t i = 0; i < 3; ++i) {
    sp<ClientImgBuf> b = pool->getBuf(i);
    addresses.insert(b->getVirAddr());
    EXPECT_EQ(b->getVirAddr(), b->getPhyAddr());
    EXPECT_EQ(b->getBitsPerPixel(), 16u);
    EXPECT_EQ(b->getImgWidthStride(0), 640u);
    EXPECT_EQ(b->getTimestamp(), 0);
    EXPECT_EQ(b->getIonFd(), -1);
    EXPECT_EQ(b->getIndex(), 0);
    EXPECT_STREQ(b->getImgFormat().string(), "yuv422i-yuyv");
  }
  EXPECT_EQ(addresses.size(), 3u);
  EXPECT_EQ(ImgBufManager::alloc("yuv422i-yuyv", 640, 0, 3, "APClientBuf"), nullptr);
  EXPECT_EQ(ImgBufManager::alloc("no-such-format", 640, 480, 3, "APClientBuf"), nullptr);
}

// ----- the reported frame of a batch, and the results ---------------------

class GestureBatchChoice : public ::testing::Test {
 protected:
  void SetUp() override {
    useModuleDir(fakeDir("good"));
    ASSERT_TRUE(fake.ok());
    client = IGestureClient::createInstance();
    gc = asClient(client);
    ASSERT_TRUE(client->init(sp<android::IParamsManager>(new TestParams(1280, 720))));
  }
  void TearDown() override { client->uninit(); }

  // Started, with the three pool buffers lent by the frame loop; buffer i
  // holds the pattern of frame 10 + i (frame 9 has no box).
  void startLent() {
    ASSERT_TRUE(client->startPreview());
    ASSERT_TRUE(client->start());
    ASSERT_TRUE(waitFor([&] {
      auto q = gc->getImgBufQueue();
      return q->isProcessorRunning() && gc->getTodoBufferCount() == 3;
    }));
    for (size_t i = 0; i < 3; ++i) {
      auto b = gc->getImgBufManager()->getBuf(i);
      FramePattern::paint(static_cast<uint8_t*>(b->getVirAddr()), 10 + static_cast<int>(i), 360, 1280);
    }
  }
  ImgBufQueNode node(int index, int32_t status) {
    return ImgBufQueNode(gc->getImgBufManager()->getBuf(static_cast<size_t>(index)), 0, status, 0,
                         index, 0);
  }

  FakeHal fake{fakeDir("good")};
  sp<IGestureClient> client;
  GestureClient* gc = nullptr;
  CallbackRecorder rec;
};

TEST_F(GestureBatchChoice, NewestFilledBufferIsReported) {
  struct Row {
    std::vector<std::pair<int, int32_t>> nodes;  // pool index, status
    int reported;                                // pool index, -1: none
    size_t leftInList;
    const char* message;
  } rows[] = {
      {{{0, 1}, {1, 0}, {2, 1}}, 2, 0, "(3) preview callback frame count > 1 --> select 2 to callback"},
      {{{0, 0}, {1, 0}}, -1, 1, "(2) preview callback frame count > 1 --> select -1 to callback"},
      {{{0, 1}}, 0, 2, nullptr},
      {{{1, 1}}, -1, 3, "Bad address in ImgBuf:(Que[0], List.begin)="},
  };
  client->setCallbacks(&CallbackRecorder::callback, &rec);
  for (auto const& row : rows) {
    SCOPED_TRACE(row.message ? row.message : "single");
    startLent();
    const size_t before = row.message ? logCount(row.message) : 0;
    Vector<ImgBufQueNode> nodes;
    for (auto const& n : row.nodes) nodes.push_back(node(n.first, n.second));
    const size_t calls = rec.count();
    EXPECT_TRUE(gc->handleReturnBuffers(nodes));
    EXPECT_EQ(gc->getTodoBufferCount(), row.leftInList);
    if (row.message) {
      EXPECT_EQ(logCount(row.message), before + 1);
    }
    if (row.reported < 0) {
      EXPECT_EQ(rec.count(), calls);
    } else {
      ASSERT_EQ(rec.count(), calls + 1);
      EXPECT_TRUE(sameResult(rec.snapshot().back(), FramePattern::expected(10 + row.reported, 360)));
    }
    ASSERT_TRUE(client->stop());
  }
}

// The top-up lends only the buffers that are not out; a buffer the queue
// still holds is refused, which ends the top-up with false.
TEST_F(GestureBatchChoice, TopUpLendsOnlyWhatIsMissing) {
  struct Row {
    const char* name;
    bool forgetLent;  // the to-do list emptied while the queue keeps the buffers
    bool result;
    size_t leftInList;
    size_t refusals;
  } rows[] = {
      {"all three out", false, true, 3, 0},
      {"queue still holds the buffers", true, false, 0, 1},
  };
  for (auto const& row : rows) {
    SCOPED_TRACE(row.name);
    startLent();
    const size_t before = logCount("enqueProcessor() fails");
    if (row.forgetLent) {
      EXPECT_TRUE(gc->cancelAllUnreturnBuffers());
    }
    EXPECT_EQ(gc->prepareAllTodoBuffers(gc->getImgBufQueue(), gc->getImgBufManager()), row.result);
    EXPECT_EQ(gc->getTodoBufferCount(), row.leftInList);
    EXPECT_EQ(logCount("enqueProcessor() fails"), before + row.refusals);
    ASSERT_TRUE(client->stop());
  }
}

TEST_F(GestureBatchChoice, NullBufferIsSkipped) {
  startLent();
  Vector<ImgBufQueNode> nodes;
  nodes.push_back(ImgBufQueNode());
  EXPECT_TRUE(gc->handleReturnBuffers(nodes));
  EXPECT_EQ(logCount("Bad ImgBuf:(Que[0], List.begin)=("), 1u);
  EXPECT_EQ(gc->getTodoBufferCount(), 3u);
  EXPECT_TRUE(client->stop());
}

TEST_F(GestureBatchChoice, NoDetectionGivesTheEmptyRecord) {
  client->setCallbacks(&CallbackRecorder::callback, &rec);
  startLent();
  FramePattern::paint(static_cast<uint8_t*>(gc->getImgBufManager()->getBuf(0)->getVirAddr()), 9,
                      360, 1280);
  Vector<ImgBufQueNode> nodes;
  nodes.push_back(node(0, 1));
  EXPECT_TRUE(gc->handleReturnBuffers(nodes));
  ASSERT_EQ(rec.count(), 1u);
  EXPECT_TRUE(sameResult(rec.snapshot()[0], hand_detection_result{0, 0, 0, 0, 0, -1, 1}));
  EXPECT_TRUE(client->stop());
}

TEST_F(GestureBatchChoice, ZeroCapacityGivesFifteenRecords) {
  fake.setCapacity(0);
  startLent();
  EXPECT_EQ(gc->getMaxResults(), 0);
  EXPECT_EQ(gc->getResultCapacity(), 15u);
  EXPECT_TRUE(client->stop());
}

TEST_F(GestureBatchChoice, MissingCallbackDropsTheFrame) {
  startLent();
  Vector<ImgBufQueNode> nodes;
  nodes.push_back(node(0, 1));
  EXPECT_TRUE(gc->handleReturnBuffers(nodes));
  EXPECT_EQ(logCount("[onGestureCallback] Gesture Callback is NULL"), 1u);
  EXPECT_EQ(fake.stats().processes, 1);
  EXPECT_TRUE(client->stop());
}

}  // namespace
