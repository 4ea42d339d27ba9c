// An observer of a timer that notes its number in a shared log each time the
// timer fires; with its owner set, it leaves the timer at its first fire.
#pragma once
#include <vector>

#include "Platform/Timers.h"

namespace wayline_test {

struct TimerOrderObserver : tq7PTimer::PTimerObserver {
  std::vector<int>* log = nullptr;
  int id = 0;
  tq7PTimer* owner = nullptr;
  void OnTimer() override {
    log->push_back(id);
    if (owner) owner->RemoveObserver(this);  // a single observer may leave
  }
};

}  // namespace wayline_test
