// Threads of the engine's thread class as its tests run them: a worker whose
// loop either watches the running flag or ignores it (it can refuse its
// start, and notes whether it had the platform's thread data), a thread that
// tells when it is deleted, and one that suspends itself once.
#pragma once
#include <atomic>
#include <chrono>
#include <thread>

#include "Platform/TQ7Platform.h"
#include "Platform/Thread.h"

namespace wayline_test {

class WatchingWorker : public tq7PThread {
 public:
  std::atomic<int> runs{0};
  std::atomic<bool> release{false};
  std::atomic<bool> obeys{true};
  std::atomic<bool> hadThreadData{false};
  bool refuse = false;
  int32 OnBeforeStart() override { return refuse ? 0 : tq7PThread::OnBeforeStart(); }
  void Run() override {
    hadThreadData = tq7Platform::GetThreadData() != nullptr;
    ++runs;
    while ((obeys ? IsRunning() : true) && !release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~WatchingWorker() override {
    release = true;
    Stop(0);
  }
};

// Runs nothing; sets *gone when deleted.
struct DeletionTrackedThread : tq7PThread {
  std::atomic<bool>* gone = nullptr;
  void Run() override {}
  ~DeletionTrackedThread() override {
    if (gone) *gone = true;
  }
};

// Stage 1, suspends itself, then stage 2.
struct SelfSuspendingThread : tq7PThread {
  std::atomic<int> stage{0};
  void Run() override {
    stage = 1;
    Suspend();
    stage = 2;
  }
};

}  // namespace wayline_test
