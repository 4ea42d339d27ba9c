// An observer of HTTP transfers that takes nothing of them but their
// completion: a thread waits for the next one (no bytes are kept, so that
// a loop of requests measures the engine alone).
#pragma once
#include <condition_variable>
#include <mutex>

#include "Platform/Internet/HttpEngines/HttpEngineObserver.h"

namespace wayline_test {

class HttpCompletionWaiter : public HttpEngineObserver {
 public:
  void HeaderRecieved(const HttpEngineHeader&) override {}
  int DataReceived(const void*, uint32) override { return 0; }
  void HttRequestCompleted(int) override {
    std::lock_guard<std::mutex> g(m);
    done = true;
    cv.notify_all();
  }
  // Waits for the next completion.
  void Wait() {
    std::unique_lock<std::mutex> g(m);
    cv.wait(g, [this] { return done; });
    done = false;
  }
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
};

}  // namespace wayline_test
