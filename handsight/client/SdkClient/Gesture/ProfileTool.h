// Frame-rate window: pulses count events, the interval runs from the window
// start to the last pulse.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <utils/Timers.h>

namespace android {
namespace NSSdkClient {
namespace NSGestureClient {

class ProfileTool {
 public:
  explicit ProfileTool(const char* name) : mName(name ? name : "") {
    const int64_t now = systemTime(SYSTEM_TIME_MONOTONIC);
    mStartTime = now;
    mEndTime = now;
  }

  void pulse(int64_t t) {
    mCount.fetch_add(1, std::memory_order_relaxed);
    mEndTime = t;
    mInterval = t - mStartTime.load(std::memory_order_relaxed);
  }
  void pulse() { pulse(systemTime(SYSTEM_TIME_MONOTONIC)); }

  void reset(int64_t t) {
    mCount = 0;
    mStartTime = t;
    mEndTime = t;
  }
  void reset() { reset(systemTime(SYSTEM_TIME_MONOTONIC)); }

  void updateFps() {
    const int64_t interval = mInterval.load(std::memory_order_relaxed);
    if (interval > 0)
      mFps = static_cast<float>(mCount.load(std::memory_order_relaxed)) /
             static_cast<float>(interval) * 1000000000.0f;
  }
  void showFps() const {}

  const std::string& name() const { return mName; }
  float getFps() const { return mFps.load(std::memory_order_relaxed); }
  int64_t getInterval() const { return mInterval.load(std::memory_order_relaxed); }
  int32_t getCount() const { return mCount.load(std::memory_order_relaxed); }
  int64_t getStartTime() const { return mStartTime.load(std::memory_order_relaxed); }
  int64_t getEndTime() const { return mEndTime.load(std::memory_order_relaxed); }

 private:
  const std::string mName;
  // Read by the diagnostics without a lock, hence atomic.
  std::atomic<float> mFps{0.0f};
  std::atomic<int64_t> mInterval{0};
  std::atomic<int32_t> mCount{0};
  std::atomic<int64_t> mStartTime{0};
  std::atomic<int64_t> mEndTime{0};
};

}  // namespace NSGestureClient
}  // namespace NSSdkClient
}  // namespace android
