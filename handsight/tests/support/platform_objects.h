// Objects of the platform stand-ins' reference counting and threads as the
// shim tests drive them: a counted object that counts its deletions and
// first references, and a thread that counts its loops (about every 100 us)
// and notes that it was readied.
#pragma once
#include <unistd.h>

#include <atomic>
#include <utils/RefBase.h>
#include <utils/Thread.h>

namespace handsight_test {

struct Tracked : public virtual android::RefBase {
  explicit Tracked(std::atomic<int>* d) : deaths(d) {}
  ~Tracked() override { ++*deaths; }
  void onFirstRef() override { ++firstRefs; }
  std::atomic<int>* deaths;
  int firstRefs = 0;
};

class CountingThread : public android::Thread {
 public:
  std::atomic<int> loops{0};
  std::atomic<bool> ready{false};
  android::status_t readyToRun() override {
    ready = true;
    return android::NO_ERROR;
  }

 private:
  bool threadLoop() override {
    usleep(100);
    return ++loops < 1000000;
  }
};

}  // namespace handsight_test
