// A clock for the emulated timers that stands still until the test moves it,
// and a fixture over any platform fixture that runs its timers on it.
#pragma once
#include <unistd.h>

#include <atomic>

#include "Platform/TQ7Platform.h"
#include "Platform/TQ7Time.h"
#include "Platform/Timers.h"
#include "support/clock_calls.h"

namespace wayline_test {

class FakeClock {
 public:
  // Microseconds.
  static uint64 Read() { return Now().load(); }
  static int64 ReadSigned() { return int64(Now().load()); }
  // Sets the clock to a fixed start and makes it the timers' clock.
  static void Install() {
    Now() = 1000000000000ull;
    wayline_test::SetTimerClock(&Read);
  }
  static void Remove() { wayline_test::SetTimerClock(nullptr); }
  // Also makes it the clock of stopwatches and time stamps (tq7PTime); undone
  // by Remove together with the timers' clock.
  static void InstallForStopwatches() {
    Install();
    wayline_test::SetNowFunction(&ReadSigned);
  }
  static void RemoveAll() {
    Remove();
    wayline_test::SetNowFunction(nullptr);
  }
  static void Advance(uint64 ms) { Now() += ms * 1000; }
  static void AdvanceUs(uint64 us) { Now() += us; }
  // The clock put back, as by a change of the system time.
  static void MoveBack(uint64 ms) { Now() -= ms * 1000; }

 private:
  static std::atomic<uint64>& Now() {
    static std::atomic<uint64> now{0};
    return now;
  }
};

// Base is a fixture that sets up the platform record; the fake clock is
// installed after its set-up and removed before its tear-down.
template <class Base>
class FakeClockTest : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    FakeClock::Install();
  }
  void TearDown() override {
    FakeClock::Remove();
    Base::TearDown();
  }
  // Moves the clock on by ms and ticks the timer service once.
  void TickAfter(uint64 ms) {
    FakeClock::Advance(ms);
    tq7Platform::GetTimerService()->OnTimer();
  }
  // Ticks (1 ms of the fake clock each, about 1 ms of real time apart) until
  // done holds; false when it did not within about ms.
  template <class Done>
  bool TickUntilDone(Done done, int ms = 5000) {
    for (int i = 0; i < ms; ++i) {
      TickAfter(1);
      if (done()) return true;
      usleep(1000);
    }
    return false;
  }
};

}  // namespace wayline_test
