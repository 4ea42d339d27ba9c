// The listener of the platform's traffic counter: counts its calls and keeps
// the last bytes sent and received it was told.
#pragma once
#include "Platform/Streams/PlatformRegistries.h"

namespace wayline_test {

struct TrafficCountsListener : HttpEngineCounterListener {
  void OnCountersChanged(int32 s, int32 r) override {
    ++calls;
    sent = s;
    received = r;
  }
  int calls = 0;
  int64 sent = -1, received = -1;
};

}  // namespace wayline_test
