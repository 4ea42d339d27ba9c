// A timer service's listener that counts the ticks it is given.
#pragma once
#include <TimerService.h>

namespace wayline_test {

struct TimerTickCounter : tq7Api::ITimerListener {
  void OnTimer() override { ++ticks; }
  int ticks = 0;
};

}  // namespace wayline_test
