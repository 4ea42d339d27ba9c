// A position source for tests: hands out the location the test put in,
// counts how often the newest one was read, and records start, stop and
// the availability listener.
#pragma once
#include "Engine/Standins/Position.h"

namespace wayline_test {

class FakePositionSource : public tq7Api::IPositionSource {
 public:
  const tq7Api::IGpsLocation* GetLatestLocation() override {
    ++reads;
    return hasLatest ? &latest : nullptr;
  }
  const tq7Api::IGpsLocation* GetLastLocation() override { return hasLast ? &last : nullptr; }
  int32 GetState() override { return state; }
  bool Start() override {
    ++starts;
    running = startAnswer;
    return startAnswer;
  }
  void Stop() override {
    ++stops;
    running = false;
  }
  void SetAvailabilityListener(tq7Api::IAvailabilityListener* l) override { listener = l; }
  void RemoveAvailabilityListener() override { listener = nullptr; }
  bool IsAvailable() override { return available; }
  int32 GetKind() override { return 0; }

  // Makes location the newest one; the previous newest becomes the last.
  void Deliver(const tq7Api::IGpsLocation& location) {
    if (hasLatest) {
      last = latest;
      hasLast = true;
    }
    latest = location;
    hasLatest = true;
  }

  tq7Api::IGpsLocation latest, last;
  bool hasLatest = false, hasLast = false;
  int32 state = 0;
  bool startAnswer = true, running = false, available = true;
  int reads = 0, starts = 0, stops = 0;
  tq7Api::IAvailabilityListener* listener = nullptr;
};

}  // namespace wayline_test
