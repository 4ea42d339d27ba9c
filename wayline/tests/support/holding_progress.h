// A progress listener of a location search that records the percentages
// it is told, counts the beginnings and ends, keeps the soft error record
// the search left on its thread at the end, and can hold the search at a
// given percentage until the test releases it; a caller can wait for the
// end.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/System.h"
#include "SearchSys/inc/Location/LocationEngine.h"

namespace wayline_test {

// A listener that can hold the search at a given percentage.
class HoldingProgress : public IProgress {
 public:
  void Begin() override {
    IProgress::Begin();
    ++begins;
  }
  void SetProgress(int32 value) override {
    IProgress::SetProgress(value);
    seen.push_back(value);
    if (value == holdAt) {
      held = true;
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // At the end, on the search's thread: the soft error record the search
  // left there.
  void End() override {
    IProgress::End();
    {
      std::lock_guard<std::mutex> hold(m_lock);
      ++ends;
      const tq7PException* e = tq7PException::GetLast();
      softError = e != nullptr;
      if (e) {
        softType = e->type;
        softCode = e->code;
        softLine = e->line;
        softFile = e->file;
      }
    }
    // told after the lock is released: the woken waiter does not wait for
    // it a second time (the search has not returned from End yet, so the
    // listener still exists)
    m_ended.notify_all();
  }
  std::vector<int32> seen;
  bool softError = false;
  int32 softType = 0, softCode = 0, softLine = 0;
  std::u16string softFile;
  int32 holdAt = -1;
  std::atomic<bool> held{false}, release{false};
  int begins = 0, ends = 0;

  // Waits until the search has told its end. The search may still be in
  // End then: the listener outlives it until the engine has stopped
  // searching.
  void WaitEnded() {
    std::unique_lock<std::mutex> hold(m_lock);
    m_ended.wait(hold, [&] { return ends > 0; });
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_ended;
};

}  // namespace wayline_test
