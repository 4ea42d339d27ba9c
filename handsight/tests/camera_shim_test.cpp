// The platform stand-ins the gesture client stands on: reference counting,
// threads, the shared heap, the module loader, the image-buffer queue, image
// buffers and the format and file helpers.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <binder/MemoryHeapBase.h>
#include <chrono>
#include <cstring>
#include <fstream>
#include <hardware/optrix.h>
#include <thread>
#include <utils/Thread.h>
#include <vistra/utils/FmtUtils.h>
#include <vistra/utils/ImgBufQueue.h>
#include <vistra/vcam/Format.h>
#include <vistra/vcam/IImageBuffer.h>
#include <vistra/vcam/Utils.h>
#include <vistra/vlog.h>

#include "ImgBufManager.h"
#include "support/platform_objects.h"

using namespace android;
using QvzCamUtils::ImgBufQueNode;
using QvzCamUtils::ImgBufQueue;
using NSSdkClient::NSGestureClient::ClientImgBuf;
using NSSdkClient::NSGestureClient::ImgBufManager;

namespace {

using handsight_test::Tracked;

TEST(RefCounting, StrongAndWeakReferences) {
  std::atomic<int> deaths{0};
  wp<Tracked> weak;
  {
    sp<Tracked> a = new Tracked(&deaths);
    sp<Tracked> b = a;
    EXPECT_EQ(a->getStrongCount(), 2);
    EXPECT_EQ(a->firstRefs, 1);
    weak = a;
    sp<Tracked> promoted = weak.promote();
    EXPECT_EQ(promoted.get(), a.get());
  }
  EXPECT_EQ(deaths.load(), 1);
  EXPECT_EQ(weak.promote(), nullptr);  // the count block outlives the object
}

TEST(RefCounting, PromoteRacesWithRelease) {
  std::atomic<int> deaths{0};
  for (int i = 0; i < 200; ++i) {
    sp<Tracked> a = new Tracked(&deaths);
    wp<Tracked> w = a;
    std::thread t([&] {
      for (int k = 0; k < 50; ++k) {
        sp<Tracked> p = w.promote();
        if (!p) break;
      }
    });
    a.clear();
    t.join();
  }
  EXPECT_EQ(deaths.load(), 200);
}

using handsight_test::CountingThread;

TEST(Threads, RunRequestExitJoinAndRunAgain) {
  sp<CountingThread> t = new CountingThread();
  EXPECT_EQ(t->run(), NO_ERROR);
  EXPECT_EQ(t->run(), INVALID_OPERATION);
  while (t->loops.load() < 5) usleep(100);
  EXPECT_TRUE(t->ready.load());
  EXPECT_TRUE(t->isRunning());
  t->requestExit();
  EXPECT_EQ(t->join(), NO_ERROR);
  EXPECT_FALSE(t->isRunning());
  const int done = t->loops.load();
  EXPECT_EQ(t->run(), NO_ERROR);
  while (t->loops.load() < done + 3) usleep(100);
  EXPECT_EQ(t->requestExitAndWait(), NO_ERROR);
}

TEST(Threads, ConditionTimesOut) {
  Mutex m;
  Condition c;
  Mutex::Autolock l(m);
  auto t0 = systemTime();
  EXPECT_EQ(c.waitRelative(m, 20000000), TIMED_OUT);
  EXPECT_GE(systemTime() - t0, 19000000);
}

TEST(SharedHeap, MappingIsSharedThroughItsDescriptor) {
  sp<MemoryHeapBase> heap = new MemoryHeapBase(1000, 0, "test-heap");
  ASSERT_GE(heap->getHeapID(), 0);
  ASSERT_NE(heap->getBase(), MAP_FAILED);
  EXPECT_GE(heap->getSize(), 1000u);
  std::memset(heap->getBase(), 0x5A, 1000);
  void* other = mmap(nullptr, heap->getSize(), PROT_READ, MAP_SHARED, heap->getHeapID(), 0);
  ASSERT_NE(other, MAP_FAILED);
  EXPECT_EQ(static_cast<uint8_t*>(other)[999], 0x5A);
  munmap(other, heap->getSize());

  sp<MemoryHeapBase> empty = new MemoryHeapBase(0, 0, "empty");
  EXPECT_EQ(empty->getHeapID(), -1);
  EXPECT_EQ(empty->getBase(), MAP_FAILED);
}

TEST(ModuleLoader, ChecksFileSymbolTagAndId) {
  const hw_module_t* m = nullptr;
  setenv(HW_MODULE_DIR_ENV, (std::string(OPTRIX_FAKE_DIR) + "/good").c_str(), 1);
  ASSERT_EQ(hw_get_module("optrix", &m), 0);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->tag, HARDWARE_MODULE_TAG);
  EXPECT_EQ(m->module_api_version, 0x0100);
  EXPECT_NE(m->dso, nullptr);
  EXPECT_STREQ(m->id, "optrix");

  EXPECT_EQ(hw_get_module("other", &m), -ENOENT);
  EXPECT_EQ(hw_get_module("../good/optrix", &m), -EINVAL);
  setenv(HW_MODULE_DIR_ENV, (std::string(OPTRIX_FAKE_DIR) + "/nomodule").c_str(), 1);
  EXPECT_EQ(hw_get_module("optrix", &m), -EINVAL);
  setenv(HW_MODULE_DIR_ENV, (std::string(OPTRIX_FAKE_DIR) + "/v0200").c_str(), 1);
  ASSERT_EQ(hw_get_module("optrix", &m), 0);
  EXPECT_EQ(m->module_api_version, 0x0200);
  unsetenv(HW_MODULE_DIR_ENV);
  EXPECT_EQ(hw_get_module("optrix", &m), -ENOENT);  // nothing under /system/lib/hw here
}

sp<ClientImgBuf> testBuffer(sp<ImgBufManager>& keep, size_t i = 0) {
  if (keep == nullptr) keep = ImgBufManager::alloc("yuv422i-yuyv", 64, 16, 3, "T");
  return keep->getBuf(i);
}

TEST(ImgBufQueueSides, BuffersTravelInOrder) {
  sp<ImgBufManager> pool;
  sp<ImgBufQueue> q = new ImgBufQueue(6, "Q");
  EXPECT_EQ(q->getProviderId(), 6);
  for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(q->enqueProcessor(ImgBufQueNode(testBuffer(pool, i))));
  EXPECT_FALSE(q->enqueProcessor(ImgBufQueNode(testBuffer(pool, 0))));  // lent twice
  EXPECT_FALSE(q->enqueProcessor(ImgBufQueNode()));

  ImgBufQueNode n;
  EXPECT_FALSE(q->dequeProvider(n));  // not running yet
  ASSERT_TRUE(q->startProcessor());
  ASSERT_TRUE(q->dequeProvider(n));
  EXPECT_EQ(n.mpImgBuf.get(), testBuffer(pool, 0).get());
  ImgBufQueNode n2;
  ASSERT_TRUE(q->dequeProvider(n2));
  n.mi4Status = 1;
  n.mi4Cookie = 77;
  EXPECT_TRUE(q->enqueProvider(n));
  EXPECT_FALSE(q->enqueProvider(n));  // given back already
  EXPECT_TRUE(q->enqueProvider(n2));
  Vector<ImgBufQueNode> out;
  EXPECT_TRUE(q->dequeProcessor(out));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].getCookie(), 77);
  EXPECT_EQ(out[0].getStatus(), 1);
  EXPECT_EQ(out[1].mpImgBuf.get(), testBuffer(pool, 1).get());
}

TEST(ImgBufQueueSides, BlockedDequeueWakesOnPauseAndStop) {
  for (bool pause : {true, false}) {
    sp<ImgBufQueue> q = new ImgBufQueue(1, "Q");
    ASSERT_TRUE(q->startProcessor());
    std::atomic<bool> returned{false};
    std::thread t([&] {
      Vector<ImgBufQueNode> out;
      q->dequeProcessor(out);
      EXPECT_TRUE(out.empty());
      returned = true;
    });
    usleep(20000);
    EXPECT_FALSE(returned.load());
    if (pause) q->pauseProcessor();
    else q->stopProcessor();
    t.join();
    EXPECT_TRUE(returned.load());
    EXPECT_FALSE(q->isProcessorRunning());
  }
}

TEST(ImgBufQueueSides, ProviderWaitWakesOnPauseAndFlushForgetsBuffers) {
  sp<ImgBufManager> pool;
  sp<ImgBufQueue> q = new ImgBufQueue(1, "Q");
  ASSERT_TRUE(q->startProcessor());
  auto t0 = std::chrono::steady_clock::now();
  std::thread pauser([&] {
    usleep(20000);
    q->pauseProcessor();
  });
  ImgBufQueNode n;
  EXPECT_FALSE(q->dequeProvider(n, 5000000000LL));
  pauser.join();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));

  ASSERT_TRUE(q->startProcessor());
  ASSERT_TRUE(q->enqueProcessor(ImgBufQueNode(testBuffer(pool))));
  ASSERT_TRUE(q->dequeProvider(n));
  q->flushProcessor();
  EXPECT_FALSE(q->enqueProvider(n));  // taken before the flush
}

TEST(Formats, SizesAndPlanes) {
  using namespace NSVcam::Utils::Format;
  struct Row {
    const char* text;
    int format;
    size_t bpp, planes;
    uint32_t size640x480;
  } rows[] = {
      {"yuv422i-yuyv", NSVcam::eImgFmt_YUY2, 16, 1, 614400},
      {"yuv420sp", NSVcam::eImgFmt_NV21, 12, 2, 460800},
      {"yuv420p", NSVcam::eImgFmt_YV12, 12, 3, 460800},
      {"rgba8888", NSVcam::eImgFmt_RGBA8888, 32, 1, 1228800},
      {"rgb565", NSVcam::eImgFmt_RGB565, 16, 1, 614400},
      {"bogus", NSVcam::eImgFmt_UNKNOWN, 0, 0, 0},
  };
  for (auto const& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(queryImageFormat(r.text), r.format);
    EXPECT_EQ(queryImageBitsPerPixel(r.format), r.bpp);
    EXPECT_EQ(queryPlaneCount(r.format), r.planes);
    EXPECT_EQ(QvzCamUtils::FmtUtils::queryImgBufferSize(r.text, 640, 480), r.size640x480);
  }
  EXPECT_EQ(queryPlaneWidthInPixels(NSVcam::eImgFmt_YV12, 1, 640), 320u);
  EXPECT_EQ(queryPlaneBitsPerPixel(NSVcam::eImgFmt_NV21, 1), 16u);
  EXPECT_EQ(QvzCamUtils::FmtUtils::queryImgBufferSize("yuv422i-yuyv", 100000, 100000), 0u);
}

NSVcam::IImageBufferAllocator::ImgParam yuy2Param(int w, int h, size_t stride) {
  size_t strides[3] = {stride, 0, 0}, bounds[3] = {0, 0, 0};
  return NSVcam::IImageBufferAllocator::ImgParam(NSVcam::eImgFmt_YUY2, NSVcam::MSize(w, h),
                                                 NSVcam::MSize(w, h), 0, 1, strides, bounds);
}

TEST(ImageBuffers, HeapChecksItsDescriptionAndLocksGateTheAddress) {
  std::vector<uint8_t> mem(64 * 16 * 2, 0x33);
  const auto va = reinterpret_cast<uintptr_t>(mem.data());
  EXPECT_EQ(NSVcam::ImageBufferHeap::create("t", yuy2Param(64, 16, 100), NSVcam::PortBufInfo_v1(-1, va)),
            nullptr);  // stride shorter than a row
  EXPECT_EQ(NSVcam::ImageBufferHeap::create("t", yuy2Param(64, 16, 128), NSVcam::PortBufInfo_v1(-1, 0)),
            nullptr);
  sp<NSVcam::ImageBufferHeap> heap =
      NSVcam::ImageBufferHeap::create("t", yuy2Param(64, 16, 128), NSVcam::PortBufInfo_v1(-1, va));
  ASSERT_NE(heap, nullptr);
  sp<NSVcam::IImageBuffer> img = heap->createImageBuffer();
  heap.clear();  // the buffer keeps its heap
  NSVcam::LockJournal::clear();
  EXPECT_EQ(img->getBufVA(0), 0u);
  EXPECT_TRUE(img->lockBuf("user", 0x3));
  EXPECT_FALSE(img->lockBuf("user", 0x3));
  EXPECT_EQ(img->getBufVA(0), va);
  EXPECT_EQ(img->getBufStridesInBytes(0), 128u);
  EXPECT_EQ(img->getBufSizeInBytes(0), 128u * 16u);
  EXPECT_FALSE(img->unlockBuf("other"));
  EXPECT_TRUE(img->unlockBuf("user"));
  auto j = NSVcam::LockJournal::snapshot();
  ASSERT_EQ(j.size(), 4u);
  EXPECT_TRUE(j[0].lock && j[0].accepted && j[0].usage == 0x3 && j[0].address == va);
  EXPECT_FALSE(j[1].accepted);
  EXPECT_FALSE(j[2].accepted);
  EXPECT_TRUE(!j[3].lock && j[3].accepted && j[3].user == "user");
}

TEST(FileHelpers, MakePathAndSave) {
  char tmpl[] = "/tmp/handsight-files-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = std::string(tmpl) + "/x/y/z";
  EXPECT_TRUE(NSVcam::Utils::makePath(dir.c_str(), 0770));
  EXPECT_TRUE(NSVcam::Utils::makePath(dir.c_str(), 0770));  // exists already
  const unsigned char data[5] = {1, 2, 3, 4, 5};
  std::string file = dir + "/f.bin";
  EXPECT_TRUE(NSVcam::Utils::saveBufToFile(file.c_str(), data, sizeof data));
  std::ifstream in(file, std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, std::string("\1\2\3\4\5"));
  EXPECT_FALSE(NSVcam::Utils::makePath((file + "/sub").c_str(), 0770));  // under a file
  EXPECT_EQ(system((std::string("rm -rf ") + tmpl).c_str()), 0);
}

TEST(Profiling, OvertimeIsLoggedOnlyPastTheLimit) {
  vlog::clear();
  NSVcam::Utils::CamProfile quick("f", "Owner");
  EXPECT_FALSE(quick.print_overtime(1000, "x(%d)", 1));
  NSVcam::Utils::CamProfile slow("g", "Owner");
  usleep(15000);
  EXPECT_TRUE(slow.print_overtime(10, "y(%d)", 2));
  EXPECT_EQ(vlog::count("[Owner::g] y(2)"), 1u);
  EXPECT_EQ(vlog::count("x(1)"), 0u);
}

TEST(SystemLog, KeptInTheSink) {
  vlog::clear();
  __vlog_buf_printf(ANDROID_LOG_WARN, "Tag", "value %d", 42);
  auto r = vlog::records();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].prio, ANDROID_LOG_WARN);
  EXPECT_EQ(r[0].tag, "Tag");
  EXPECT_EQ(r[0].text, "value 42");
}

}  // namespace
