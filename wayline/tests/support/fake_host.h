// The host side of the engine for tests: out-of-memory answers the test
// chooses and a host timer that only the test ticks. The timer may be
// started from any thread.
#pragma once
#include <atomic>

#include "Platform/LanguageCode.h"
#include "Platform/TQ7Platform.h"
#include "Platform/Timers.h"

namespace wayline_test {

class FakeHost : public tq7PExternalFunctions {
 public:
  int64 GetCurrentTime(bool) override { return 0; }
  // Counted; the next retryAnswers calls ask the memory manager to retry.
  int32 OnOutOfMemory() override {
    ++oomCalls;
    return retryAnswers > 0 ? (--retryAnswers, 1) : 0;
  }
  bool GetRendererFlag() override { return false; }
  // The UI language, when the test set one (else the caller's code stays).
  void GetLanguage(TLanguageCode& out) override {
    if (hasLanguage) out = language;
  }
  void EnterCallback() override {}
  void LeaveCallback() override {}
  // One timer at a time, and none when hasTimer is false.
  int32 StartHostTimer(uint32 intervalMs, tq7PMultiTimer* l) override {
    ++starts;
    if (listener.load() || !hasTimer) return 0;
    interval = intervalMs;
    listener = l;
    return 1;
  }
  void StopHostTimer(tq7PMultiTimer* l) override {
    tq7PMultiTimer* expected = l;
    listener.compare_exchange_strong(expected, nullptr);
  }
  int32 IsHostTimerAvailable() override { return hasTimer && !listener.load() ? 1 : 0; }
  // One host tick.
  void Tick() {
    if (tq7PMultiTimer* l = listener.load()) l->OnTimer();
  }

  TLanguageCode language;
  bool hasLanguage = false;
  int oomCalls = 0;
  int retryAnswers = 0;
  bool hasTimer = true;
  std::atomic<tq7PMultiTimer*> listener{nullptr};
  std::atomic<uint32> interval{0};
  std::atomic<int> starts{0};
};

}  // namespace wayline_test
