// The platform with its timer service ticked on the fake clock, and a log
// that keeps every line.
#pragma once
#include "Platform/Startup/StaticData.h"
#include "Platform/TQ7Platform.h"
#include "platform_fixture.h"
#include "support/fake_clock.h"

namespace mvc_test {

class MvcTest : public wayline_test::FakeClockTest<testing_platform::PlatformTest> {
 protected:
  void SetUp() override {
    wayline_test::FakeClockTest<testing_platform::PlatformTest>::SetUp();
    tq7Platform::SetExternalFunctions(&host);
  }
  void Tick(uint64 ms = 1) { TickAfter(ms); }

  wayline_test::FakeHost host;
};

}  // namespace mvc_test
