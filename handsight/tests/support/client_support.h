// Support for driving the gesture client in tests, the demonstration and the
// benchmark: the fake module's knobs, a parameters manager, a preview
// producer on the provider side of the client's queue and a recording
// gesture callback.
#pragma once
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <camera/IParamsManager.h>
#include <vistra/utils/ImgBufQueue.h>
#include <vistra/vlog.h>

#include "GestureClient.h"
#include "optrix_fake.h"

namespace handsight_test {

using android::sp;
using android::NSSdkClient::IGestureClient;
using android::NSSdkClient::NSGestureClient::GestureClient;
using android::QvzCamUtils::IImgBufProvider;
using android::QvzCamUtils::ImgBufQueNode;

constexpr int kWidth = 640;

inline std::string fakeDir(const char* build) { return std::string(OPTRIX_FAKE_DIR) + "/" + build; }

// Points the module loader at one of the fake builds.
inline void useModuleDir(const std::string& dir) { setenv(HW_MODULE_DIR_ENV, dir.c_str(), 1); }

// Polls cond until it holds or the time is up.
inline bool waitFor(const std::function<bool()>& cond, int timeoutMs = 5000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The knobs of the loaded fake module (the loader gets the same instance).
class FakeHal {
 public:
  explicit FakeHal(const std::string& dir) {
    handle_ = dlopen((dir + "/optrix.default.so").c_str(), RTLD_NOW);
    if (!handle_) return;
    reset = sym<void (*)()>("optrix_fake_reset");
    setCapacity = sym<void (*)(int32_t)>("optrix_fake_set_capacity");
    setCloseResult = sym<void (*)(int32_t)>("optrix_fake_set_close_result");
    setAnalyse = sym<void (*)(int32_t)>("optrix_fake_set_analyse");
    setDelayUs = sym<void (*)(int32_t)>("optrix_fake_set_process_delay_us");
    getStats = sym<void (*)(optrix_fake_stats*)>("optrix_fake_get_stats");
    getFrames = sym<int32_t (*)(optrix_fake_frame*, int32_t)>("optrix_fake_get_frames");
  }
  bool ok() const { return handle_ && reset && getStats && getFrames; }
  optrix_fake_stats stats() const {
    optrix_fake_stats s{};
    getStats(&s);
    return s;
  }
  std::vector<optrix_fake_frame> frames() const {
    std::vector<optrix_fake_frame> v(8192);
    int32_t n = getFrames(v.data(), static_cast<int32_t>(v.size()));
    v.resize(static_cast<size_t>(std::min<int32_t>(n, 8192)));
    return v;
  }

  void (*reset)() = nullptr;
  void (*setCapacity)(int32_t) = nullptr;
  void (*setCloseResult)(int32_t) = nullptr;
  void (*setAnalyse)(int32_t) = nullptr;
  void (*setDelayUs)(int32_t) = nullptr;
  void (*getStats)(optrix_fake_stats*) = nullptr;
  int32_t (*getFrames)(optrix_fake_frame*, int32_t) = nullptr;

 private:
  template <typename F>
  F sym(const char* name) {
    return reinterpret_cast<F>(dlsym(handle_, name));
  }
  void* handle_ = nullptr;
};

class TestParams : public android::IParamsManager {
 public:
  TestParams(int w, int h) : w_(w), h_(h) {}
  void getPreviewSize(int* width, int* height) const override {
    *width = w_;
    *height = h_;
  }

 private:
  int w_, h_;
};

// A frame of the test producer: background luma 0x10, a bright box that
// depends on the frame number (none on every tenth frame), and the frame
// number as the first chroma byte.
struct FramePattern {
  static bool hasBox(int k) { return k % 10 != 9; }
  static hand_detection_result expected(int k, int height) {
    if (!hasBox(k)) return {0, 0, 0, 0, 0, -1, 1};
    int w = 20 + k % 20, h = 10 + k % 10;
    int x = (k * 7) % (kWidth - w), y = (k * 3) % (height - h);
    int32_t conf = static_cast<int32_t>(static_cast<int64_t>(w) * h * 1000 /
                                        (static_cast<int64_t>(kWidth) * height));
    return {x, y, w, h, conf, (k & 0xFF) % 5, 0};
  }
  static void paint(uint8_t* p, int k, int height, int stride) {
    for (int y = 0; y < height; ++y) {
      uint8_t* row = p + static_cast<size_t>(y) * static_cast<size_t>(stride);
      for (int x = 0; x < kWidth; ++x) {
        row[2 * x] = 0x10;
        row[2 * x + 1] = 0x80;
      }
    }
    p[1] = static_cast<uint8_t>(k & 0xFF);
    if (!hasBox(k)) return;
    hand_detection_result r = expected(k, height);
    for (int y = r.top; y < r.top + r.height; ++y)
      for (int x = r.left; x < r.left + r.width; ++x)
        p[static_cast<size_t>(y) * static_cast<size_t>(stride) + 2 * static_cast<size_t>(x)] = 0xF0;
  }
};

// The preview producer: offered the client's queue, it fills the lent
// buffers in place on its own thread.
class TestProvider : public android::QvzCamUtils::IImgBufProviderClient {
 public:
  bool onImgBufProviderCreated(sp<IImgBufProvider> const& provider) override {
    std::lock_guard<std::mutex> l(mu_);
    provider_ = provider;
    return accept_;
  }
  void onImgBufProviderDestroyed(int32_t id) override {
    std::lock_guard<std::mutex> l(mu_);
    releasedId_ = id;
    ++releases_;
  }
  void setAccept(bool a) { accept_ = a; }
  sp<IImgBufProvider> provider() {
    std::lock_guard<std::mutex> l(mu_);
    return provider_;
  }
  int32_t releasedId() {
    std::lock_guard<std::mutex> l(mu_);
    return releasedId_;
  }
  int releases() {
    std::lock_guard<std::mutex> l(mu_);
    return releases_;
  }

  // Produces up to `frames` frames (0: until stopProducing), sleeping
  // intervalUs after each.
  void startProducing(int frames, int intervalUs) {
    quit_ = false;
    thread_ = std::thread([this, frames, intervalUs] {
      sp<IImgBufProvider> q = provider();
      for (int k = 0; !quit_ && (frames == 0 || k < frames);) {
        ImgBufQueNode node;
        if (!q->dequeProvider(node, 5000000)) continue;
        auto* p = static_cast<uint8_t*>(node.mpImgBuf->getVirAddr());
        int height = static_cast<int>(node.mpImgBuf->getImgHeight());
        FramePattern::paint(p, k, height, static_cast<int>(node.mpImgBuf->getBufSize()) / height);
        node.mpImgBuf->setTimestamp(static_cast<int64_t>(k) * 33000000LL);
        {
          std::lock_guard<std::mutex> l(mu_);
          written_.insert(reinterpret_cast<uintptr_t>(p));
        }
        ImgBufQueNode filled(node.mpImgBuf, 0, 1, 0, k, 0);
        q->enqueProvider(filled);
        produced_ = ++k;
        if (intervalUs) usleep(static_cast<useconds_t>(intervalUs));
      }
    });
  }
  void stopProducing() {
    quit_ = true;
    if (thread_.joinable()) thread_.join();
  }
  int produced() const { return produced_.load(); }
  std::set<uintptr_t> written() {
    std::lock_guard<std::mutex> l(mu_);
    return written_;
  }
  ~TestProvider() override { stopProducing(); }

 private:
  std::mutex mu_;
  sp<IImgBufProvider> provider_;
  bool accept_ = true;
  int32_t releasedId_ = -1;
  int releases_ = 0;
  std::thread thread_;
  std::atomic<bool> quit_{false};
  std::atomic<int> produced_{0};
  std::set<uintptr_t> written_;
};

// Records every gesture callback with the thread it ran on.
struct CallbackRecorder {
  static bool callback(hand_detection_result const& r, void* user) {
    auto* self = static_cast<CallbackRecorder*>(user);
    std::lock_guard<std::mutex> l(self->mu);
    self->results.push_back(r);
    self->tids.push_back(::gettid());
    if (self->forbidden.load()) self->lateCalls++;
    return true;
  }
  size_t count() {
    std::lock_guard<std::mutex> l(mu);
    return results.size();
  }
  std::vector<hand_detection_result> snapshot() {
    std::lock_guard<std::mutex> l(mu);
    return results;
  }
  std::mutex mu;
  std::vector<hand_detection_result> results;
  std::vector<pid_t> tids;
  std::atomic<bool> forbidden{false};  // set while no callback may come
  std::atomic<int> lateCalls{0};
};

inline bool sameResult(hand_detection_result const& a, hand_detection_result const& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

inline GestureClient* asClient(sp<IGestureClient> const& c) {
  return static_cast<GestureClient*>(c.get());
}

inline size_t logCount(const std::string& fragment) { return vlog::count(fragment); }

}  // namespace handsight_test
