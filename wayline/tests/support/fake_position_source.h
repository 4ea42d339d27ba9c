// A position source for tests: hands out the position the test put in,
// counts how often the newest one was read, and records start, stop and
// the availability listener.
#pragma once
#include <PositionApi.h>

#include "support/gps_fix.h"

namespace wayline_test {

class FakePositionSource : public tq7Api::IPositionSource {
 public:
  int32 GetUpdateInterval() override { return interval; }
  const tq7Api::IPosition* GetPosition() override {
    ++reads;
    return hasLatest ? &latest : nullptr;
  }
  const tq7Api::IPosition* GetLastKnownPosition() override { return hasLast ? &last : nullptr; }
  TStatus GetStatus() override { return state; }
  bool StartUpdates() override {
    ++starts;
    running = startAnswer;
    return startAnswer;
  }
  void StopUpdates() override {
    ++stops;
    running = false;
  }
  void SetListener(tq7Api::IAvailabilityListener* l) override { listener = l; }
  bool IsAvailable() override { return available; }
  void Release() override {}

  // Makes the fix the newest one; the previous newest becomes the last.
  void Deliver(const GpsFix& fix) {
    if (hasLatest) {
      last = latest;
      hasLast = true;
    }
    FillPosition(fix, latest);
    hasLatest = true;
  }

  tq7ApiImpl::TPositionImpl latest, last;
  bool hasLatest = false, hasLast = false;
  int32 interval = 1000;
  int32 state = 0;
  bool startAnswer = true, running = false, available = true;
  int reads = 0, starts = 0, stops = 0;
  tq7Api::IAvailabilityListener* listener = nullptr;
};

}  // namespace wayline_test
