#pragma once
#include <condition_variable>
#include <mutex>
#include <vector>

#include "SearchSys/inc/Routing/RoutingServices.h"

namespace wayline_test {

// A progress listener that records its reports; when armed, SetProgress
// waits until the test opens the latch, holding the worker inside its run.
class LatchProgress : public IProgress {
 public:
  void SetProgress(int32 value) override {
    std::unique_lock<std::mutex> lock(m_mutex);
    values.push_back(value);
    ++m_entered;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return !m_armed; });
    IProgress::SetProgress(value);
  }
  void Arm() {
    std::lock_guard<std::mutex> g(m_mutex);
    m_armed = true;
  }
  void Open() {
    std::lock_guard<std::mutex> g(m_mutex);
    m_armed = false;
    m_changed.notify_all();
  }
  // Waits until the worker has entered SetProgress n times.
  void WaitEntered(int n) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [&] { return m_entered >= n; });
  }
  std::vector<int32> values;

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_armed = false;
  int m_entered = 0;
};

}  // namespace wayline_test
