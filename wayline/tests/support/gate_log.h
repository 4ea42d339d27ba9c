// The host's logger that holds the thread writing a chosen line (by
// default the engine start's "Init engine started") until the test opens
// the gate; every line is captured as the host log captures it.
#pragma once
#include <condition_variable>
#include <mutex>
#include <string>

#include "support/service_host.h"

namespace wayline_test {

class GateLog : public HostLog {
 public:
  void Write(int32 level, const char* text, uint32 length) override {
    HostLog::Write(level, text, length);
    if (std::string(text, length).find(needle) == std::string::npos) return;
    std::unique_lock<std::mutex> lock(m);
    reached = true;
    cv.notify_all();
    cv.wait(lock, [this] { return open; });
  }
  void WaitReached() {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [this] { return reached; });
  }
  void Open() {
    std::lock_guard<std::mutex> lock(m);
    open = true;
    cv.notify_all();
  }
  std::string needle = "Init engine started";
  std::mutex m;
  std::condition_variable cv;
  bool reached = false, open = false;
};

}  // namespace wayline_test
