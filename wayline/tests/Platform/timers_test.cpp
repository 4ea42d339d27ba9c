#include <vector>

#include "Platform/Timers.h"
#include "platform_fixture.h"
#include "support/fake_clock.h"
#include "support/timer_order_observer.h"

using testing_platform::FakeHost;
using testing_platform::PlatformTest;

namespace {

using wayline_test::FakeClock;
constexpr uint64 kMs = 1000;

struct Probe {
  std::vector<uint64> fires;
  tq7PEmulTimer* toDelete = nullptr;
  tq7PEmulTimer* toRestart = nullptr;
  FakeHost* host = nullptr;
  int restarts = 0;
  void Fire() { fires.push_back(FakeClock::Read()); }
  void FireAndDelete() {
    Fire();
    delete toDelete;
    toDelete = nullptr;
  }
  void FireAndRestart() {
    Fire();
    if (restarts-- > 0) toRestart->Start(100, 0, 1);
  }
  void FireAndTick() {
    Fire();
    host->Tick();
  }
};

class TimerTest : public wayline_test::FakeClockTest<PlatformTest> {
 protected:
  void SetUp() override {
    FakeClockTest::SetUp();
    tq7Platform::SetExternalFunctions(&host);
  }
  // Moves the clock on and gives one host tick.
  void TickAfter(uint64 ms) {
    FakeClock::Advance(ms);
    host.Tick();
  }
  tq7PEmulTimer* MakeTimer(Probe& p, void (Probe::*what)() = &Probe::Fire) {
    tq7PEmulTimer* t = new tq7PEmulTimer();
    t->SetCallback(tq7std::procedure<void>(&p, what));
    return t;
  }
  FakeHost host;
};

}  // namespace

TEST_F(TimerTest, ServiceAsksTheHostForAFiveMillisecondTick) {
  tq7PMultiTimer* service = tq7Platform::GetTimerService();
  ASSERT_NE(nullptr, service);
  EXPECT_TRUE(service->IsRunning());
  EXPECT_EQ(service, host.listener.load());
  EXPECT_EQ(5u, host.interval.load());
  EXPECT_EQ(service, tq7Platform::GetTimerService());
  EXPECT_EQ(1, host.starts.load());  // started once
  // The host's tick is what drives the timers.
  Probe p;
  tq7PEmulTimer* t = MakeTimer(p);
  t->Start(0, 0, 0);
  EXPECT_EQ(0u, p.fires.size());
  host.Tick();
  EXPECT_EQ(1u, p.fires.size());
  delete t;
}

TEST_F(TimerTest, WithoutAHostTimerASystemTimerDrivesTheService) {
  host.hasTimer = false;
  tq7PMultiTimer* service = tq7Platform::GetTimerService();
  EXPECT_EQ(nullptr, host.listener.load());  // the host ticks nobody
  ASSERT_NE(nullptr, service->GetSystemTimer());
  EXPECT_EQ(5u, service->GetSystemTimer()->GetPeriod());
  EXPECT_TRUE(service->GetSystemTimer()->IsActive());
  Probe p;
  tq7PEmulTimer* t = MakeTimer(p);
  t->Start(0, 0, 0);
  service->GetSystemTimer()->OnTimer();  // the driver outside the engine
  EXPECT_EQ(1u, p.fires.size());
  delete t;
}

// Deleted, the timer leaves the service: a timer started after it fires
// alone, once a tick. A stale entry would be a freed timer that every tick
// reads (the address checks report it; a new timer at its address would
// fire twice a tick).
TEST_F(TimerTest, PeriodicTimerCountsFromTheTickThatFiredItAndLeavesTheTickWithNoUseAfterFree) {
  Probe p;
  tq7PEmulTimer* t = MakeTimer(p);
  uint64 start = FakeClock::Read();
  ASSERT_EQ(1, t->Start(1000, 0, 0));
  for (int i = 0; i < 430; ++i) TickAfter(7);  // ticks never land on whole seconds
  // First tick at or after 1,000 ms, then 1,000 ms after each firing tick.
  std::vector<uint64> expected;
  uint64 from = start;
  for (uint64 tick = start + 7 * kMs; tick <= start + 430 * 7 * kMs; tick += 7 * kMs) {
    if (tick - from >= 1000 * kMs) {
      expected.push_back(tick);
      from = tick;
    }
  }
  EXPECT_EQ(expected, p.fires);
  EXPECT_EQ(start + 1001 * kMs, p.fires.at(0));
  EXPECT_EQ(start + 2002 * kMs, p.fires.at(1));
  delete t;
  Probe later;
  tq7PEmulTimer* n = MakeTimer(later);
  n->Start(0, 0, 0);
  TickAfter(1000);
  TickAfter(1000);
  EXPECT_EQ(expected.size(), p.fires.size());
  EXPECT_EQ(2u, later.fires.size());
  delete n;
}

TEST_F(TimerTest, LateTicksAreNotMadeUpAndZeroIntervalFiresEveryTick) {
  Probe slow, every;
  tq7PEmulTimer* a = MakeTimer(slow);
  tq7PEmulTimer* b = MakeTimer(every);
  a->Start(100, 0, 0);
  b->Start(0, 0, 0);
  TickAfter(1000);  // ten periods late: fires once
  TickAfter(5);
  TickAfter(5);
  EXPECT_EQ(1u, slow.fires.size());
  EXPECT_EQ(3u, every.fires.size());
  delete a;
  delete b;
}

// The call's timer leaves the service before it frees itself: the ticks
// after it read no freed timer, and the next call runs once.
TEST_F(TimerTest, CallLaterRunsOnceInTheNextTickAndFreesItselfWithNoUseAfterFree) {
  uint32 base = mm()->GetUsage();
  tq7Platform::GetTimerService();  // the service's own memory is not the call's
  base = mm()->GetUsage();
  Probe p;
  ASSERT_EQ(1, tq7PEmulTimer::CallLater(0, tq7std::procedure<void>(&p, &Probe::Fire)));
  EXPECT_GT(mm()->GetUsage(), base);
  TickAfter(1);
  TickAfter(1);
  EXPECT_EQ(1u, p.fires.size());
  EXPECT_EQ(base, mm()->GetUsage());

  ASSERT_EQ(1, tq7PEmulTimer::CallLater(50, tq7std::procedure<void>(&p, &Probe::Fire)));
  TickAfter(30);
  EXPECT_EQ(1u, p.fires.size());
  TickAfter(30);
  EXPECT_EQ(2u, p.fires.size());
  TickAfter(100);
  TickAfter(100);
  EXPECT_EQ(2u, p.fires.size());
  EXPECT_EQ(base, mm()->GetUsage());
}

// The cancelled calls leave the service as they are freed: the tick reads
// none of them, and a call the object asks for afterwards runs.
TEST_F(TimerTest, CancelledCallsNeverRunAreFreedAndLeaveTheTickWithNoUseAfterFree) {
  tq7Platform::GetTimerService();
  uint32 base = mm()->GetUsage();
  Probe p, other;
  tq7PEmulTimer::CallLater(0, tq7std::procedure<void>(&p, &Probe::Fire));
  tq7PEmulTimer::CallLater(0, tq7std::procedure<void>(&other, &Probe::Fire));
  tq7PEmulTimer::CallLater(10, tq7std::procedure<void>(&p, &Probe::Fire));
  tq7PEmulTimer::CancelCalls(&p);
  tq7PEmulTimer::CancelCalls(nullptr);
  TickAfter(20);
  EXPECT_TRUE(p.fires.empty());
  EXPECT_EQ(1u, other.fires.size());
  EXPECT_EQ(base, mm()->GetUsage());
  tq7PEmulTimer::CallLater(0, tq7std::procedure<void>(&p, &Probe::Fire));
  TickAfter(1);
  TickAfter(1);
  EXPECT_EQ(1u, p.fires.size());
  EXPECT_EQ(1u, other.fires.size());
  EXPECT_EQ(base, mm()->GetUsage());
}

TEST_F(TimerTest, CallbackDeletingALaterTimerKeepsTheRestOfTheList) {
  Probe first, victim, last;
  tq7PEmulTimer* a = MakeTimer(first, &Probe::FireAndDelete);
  tq7PEmulTimer* b = MakeTimer(victim);
  tq7PEmulTimer* c = MakeTimer(last);
  first.toDelete = b;
  a->Start(0, 0, 0);
  b->Start(0, 0, 0);
  c->Start(0, 0, 0);
  TickAfter(1);
  EXPECT_EQ(1u, first.fires.size());
  EXPECT_TRUE(victim.fires.empty());
  EXPECT_EQ(1u, last.fires.size());
  TickAfter(1);
  EXPECT_EQ(2u, last.fires.size());
  delete a;
  delete c;
}

// Both deleted timers leave the service: the next tick reads neither, and
// a timer started then fires once in it.
TEST_F(TimerTest, CallbackDeletingItsOwnTimerOrAnEarlierOneWithNoUseAfterFree) {
  Probe early, self, after;
  tq7PEmulTimer* a = MakeTimer(early);
  tq7PEmulTimer* b = MakeTimer(self, &Probe::FireAndDelete);
  tq7PEmulTimer* c = MakeTimer(after, &Probe::FireAndDelete);
  self.toDelete = b;   // itself
  after.toDelete = a;  // one the cursor has passed
  a->Start(0, 0, 0);
  b->Start(0, 0, 0);
  c->Start(0, 0, 0);
  TickAfter(1);
  EXPECT_EQ(1u, early.fires.size());
  EXPECT_EQ(1u, self.fires.size());
  EXPECT_EQ(1u, after.fires.size());
  Probe fresh;
  tq7PEmulTimer* d = MakeTimer(fresh);
  d->Start(0, 0, 0);
  TickAfter(1);
  EXPECT_EQ(1u, early.fires.size());
  EXPECT_EQ(1u, self.fires.size());
  EXPECT_EQ(2u, after.fires.size());
  EXPECT_EQ(1u, fresh.fires.size());
  delete c;
  delete d;
}

TEST_F(TimerTest, OneShotRestartedFromItsCallbackFiresOnceMore) {
  Probe p, neighbour;
  tq7PEmulTimer* t = MakeTimer(p, &Probe::FireAndRestart);
  tq7PEmulTimer* n = MakeTimer(neighbour);
  p.toRestart = t;
  p.restarts = 1;
  t->Start(100, 0, 1);
  n->Start(0, 0, 0);
  TickAfter(100);
  EXPECT_EQ(1u, p.fires.size());
  EXPECT_EQ(1u, neighbour.fires.size());  // the cursor did not lose it
  EXPECT_TRUE(t->IsActive());
  TickAfter(50);
  EXPECT_EQ(1u, p.fires.size());
  TickAfter(50);
  EXPECT_EQ(2u, p.fires.size());
  EXPECT_FALSE(t->IsActive());
  TickAfter(500);
  EXPECT_EQ(2u, p.fires.size());
  delete t;
  delete n;
}

TEST_F(TimerTest, ClockMovedBackFiresEveryActiveTimerOnce) {
  Probe a, b, stopped;
  tq7PEmulTimer* ta = MakeTimer(a);
  tq7PEmulTimer* tb = MakeTimer(b);
  tq7PEmulTimer* tc = MakeTimer(stopped);
  ta->Start(1000, 0, 0);
  tb->Start(60000, 0, 0);
  tc->Start(10, 0, 0);
  tc->Stop();
  FakeClock::MoveBack(3600ull * 1000);
  host.Tick();
  EXPECT_EQ(1u, a.fires.size());
  EXPECT_EQ(1u, b.fires.size());
  EXPECT_TRUE(stopped.fires.empty());
  TickAfter(500);
  EXPECT_EQ(1u, a.fires.size());  // now counting from the new time
  TickAfter(500);
  EXPECT_EQ(2u, a.fires.size());
  delete ta;
  delete tb;
  delete tc;
}

TEST_F(TimerTest, ATickFromInsideACallbackIsIgnored) {
  Probe reentrant, other;
  reentrant.host = &host;
  tq7PEmulTimer* a = MakeTimer(reentrant, &Probe::FireAndTick);
  tq7PEmulTimer* b = MakeTimer(other);
  a->Start(0, 0, 0);
  b->Start(0, 0, 0);
  TickAfter(1);
  EXPECT_EQ(1u, reentrant.fires.size());
  EXPECT_EQ(1u, other.fires.size());
  // The dispatch is over: the next tick from outside runs both again.
  TickAfter(1);
  EXPECT_EQ(2u, reentrant.fires.size());
  EXPECT_EQ(2u, other.fires.size());
  delete a;
  delete b;
}

TEST_F(TimerTest, ObserversRunBeforeTheCallback) {
  using Obs = wayline_test::TimerOrderObserver;
  std::vector<int> order;
  Obs one, two;
  one.log = two.log = &order;
  one.id = 1;
  two.id = 2;
  tq7PEmulTimer t;
  EXPECT_FALSE(t.AddObserver(nullptr, 0));
  EXPECT_EQ(1, log->Count("Assert - \"pObserver != NULL\""));
  t.AddObserver(&one, 0);
  t.AddObserver(&two, 1);  // at the front
  t.Start(0, 0, 0);
  TickAfter(1);
  EXPECT_EQ((std::vector<int>{2, 1}), order);
  t.RemoveObserver(&two);
  one.owner = &t;
  TickAfter(1);
  TickAfter(1);
  EXPECT_EQ((std::vector<int>{2, 1, 1}), order);
  // Both are gone: one added again is the only one that runs.
  t.AddObserver(&two, 0);
  TickAfter(1);
  EXPECT_EQ((std::vector<int>{2, 1, 1, 2}), order);
  t.RemoveObserver(&two);
}

namespace {
struct Tracker {
  static int& Alive() {
    static int n = 0;
    return n;
  }
  Tracker() { ++Alive(); }
  Tracker(const Tracker&) { ++Alive(); }
  ~Tracker() { --Alive(); }
};
int g_consumed = 0;
void Consume(Tracker) { ++g_consumed; }
}  // namespace

TEST_F(TimerTest, ShutdownFreesPendingCalls) {
  {
    Tracker t;
    tq7PEmulTimer::CallLater(1000, tq7std::procedure<void>(&Consume, t));
    tq7PEmulTimer::CallLater(2000, tq7std::procedure<void>(&Consume, t));
  }
  EXPECT_EQ(2, Tracker::Alive());  // the copies bound into the two calls
  g_consumed = 0;
  tq7Platform::Get()->GetLogger()->SetHook(nullptr);
  tq7Platform::SetExternalFunctions(nullptr);
  tq7Platform::Shutdown(0);
  EXPECT_EQ(0, Tracker::Alive());  // freed with the service, neither run
  EXPECT_EQ(0, g_consumed);
  ASSERT_EQ(1, tq7Platform::Init(0));
  tq7Platform::Get()->GetLogger()->SetHook(log);
}
