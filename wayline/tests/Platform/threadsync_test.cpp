/*
 * Runs the critical section, semaphore, condition and read-write lock against real threads. Checks
 * that a thread stays blocked rely on short sleeps, while the condition tests first poll the
 * waiter count so that the wake-up cannot come too early. Helper threads are joined before the
 * final result is read, so a lost wake-up shows as a hang, not a failed expectation.
 */
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/StrOps.h"
#include "Platform/System.h"
#include "Platform/ThreadSync.h"
#include "platform_fixture.h"

using testing_platform::PlatformTest;
using namespace std::chrono_literals;

using ThreadSyncTest = PlatformTest;

TEST_F(ThreadSyncTest, RecursiveSectionNeedsEveryUnlock) {
  tq7PCriticalSection cs;
  ASSERT_EQ(1, cs.Lock(1));
  ASSERT_EQ(1, cs.Lock(1));
  std::atomic<bool> taken{false};
  std::thread other([&] {
    EXPECT_EQ(0, cs.Lock(0));  // held elsewhere: no wait, no raise
    cs.Lock(1);
    taken = true;
    cs.Unlock();
  });
  // Gives the other thread time to try Lock(0) while the section is still held; after the last
  // Unlock that call could succeed.
  std::this_thread::sleep_for(20ms);
  cs.Unlock();
  std::this_thread::sleep_for(20ms);
  // Two locks and one unlock leave a depth of 1, so the other thread must still be blocked.
  EXPECT_FALSE(taken.load());
  cs.Unlock();
  other.join();
  EXPECT_TRUE(taken.load());
  EXPECT_EQ(nullptr, tq7PException::GetLast());
}

TEST_F(ThreadSyncTest, UnlockByANonOwnerFailsWithType17) {
  tq7PCriticalSection cs;
  cs.Lock(1);
  std::thread other([&] {
    ASSERT_EQ(1, tq7Platform::RegisterThread(tq7Platform::Get(), 0));
    EXPECT_EQ(0, cs.Unlock());
    tq7PException* e = tq7PException::GetLast();
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(17, e->type);
    EXPECT_NE(0, e->code);
    EXPECT_EQ(0, TQ7StrCmp(u"Platform/ThreadSync", e->file));
    tq7Platform::ReleaseThreadData();
  });
  other.join();
  cs.Unlock();
}

TEST_F(ThreadSyncTest, SemaphoreCountsPosts) {
  tq7PSemaphore sem;
  ASSERT_TRUE(sem.IsValid());
  EXPECT_EQ(0, sem.Wait(1));
  sem.Post();
  EXPECT_EQ(1, sem.Wait(1));
  EXPECT_EQ(0, sem.Wait(1));
  // Posts add up: the count goes to 2, so both waits below succeed even with a timeout of 0.
  sem.Post();
  sem.Post();
  EXPECT_EQ(1, sem.Wait(0));
  EXPECT_EQ(1, sem.Wait(0));
}

TEST_F(ThreadSyncTest, SignalWithoutWaiterIsLost) {
  tq7PCriticalSection cs;
  tq7PCondition cond;
  cond.Signal();
  cond.Broadcast();
  std::atomic<bool> woke{false};
  std::thread waiter([&] {
    cs.Lock(1);
    cond.Wait(&cs);
    woke = true;
    cs.Unlock();
  });
  while (cond.GetWaiterCount() == 0) std::this_thread::yield();
  // The waiter is counted by now; had the earlier Signal or Broadcast been stored, it would wake
  // during this pause.
  std::this_thread::sleep_for(30ms);
  EXPECT_FALSE(woke.load());
  // The waiter took cs before it was counted, so getting it here shows that Wait has given it up.
  cs.Lock(1);
  cond.Signal();
  cs.Unlock();
  waiter.join();
  EXPECT_TRUE(woke.load());
  EXPECT_EQ(0, cond.GetWaiterCount());
}

TEST_F(ThreadSyncTest, BroadcastWakesEveryWaiter) {
  tq7PCriticalSection cs;
  tq7PCondition cond;
  std::atomic<int> woke{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 4; ++i) {
    waiters.emplace_back([&] {
      cs.Lock(1);
      cond.Wait(&cs);
      ++woke;
      cs.Unlock();
    });
  }
  while (cond.GetWaiterCount() < 4) std::this_thread::yield();
  cond.Broadcast();
  for (auto& t : waiters) t.join();
  EXPECT_EQ(4, woke.load());
}

TEST_F(ThreadSyncTest, WaitingWriterGoesBeforeANewReader) {
  tq7PRWLock rw;
  std::mutex m;
  std::vector<std::string> events;
  auto note = [&](const char* e) {
    std::lock_guard<std::mutex> g(m);
    events.push_back(e);
  };
  rw.LockRead();  // reader A
  std::thread writer([&] {
    rw.LockWrite();
    note("B in");
    std::this_thread::sleep_for(20ms);
    note("B out");
    rw.Unlock();
  });
  std::this_thread::sleep_for(30ms);  // B is waiting now
  std::thread reader([&] {
    // A still holds only a read lock, so what keeps C out is the waiting writer.
    rw.LockRead();
    note("C in");
    rw.Unlock();
  });
  std::this_thread::sleep_for(30ms);
  {
    std::lock_guard<std::mutex> g(m);
    EXPECT_TRUE(events.empty());
  }
  rw.Unlock();  // A leaves
  writer.join();
  reader.join();
  ASSERT_EQ(3u, events.size());
  EXPECT_EQ("B in", events[0]);
  EXPECT_EQ("B out", events[1]);
  EXPECT_EQ("C in", events[2]);
  EXPECT_EQ(0, rw.GetState());
}

TEST_F(ThreadSyncTest, ReadersShareAndUnlockOfAFreeLockChangesNothing) {
  tq7PRWLock rw;
  // The state must stay 0: counting down to -1 would look like a held write lock.
  rw.Unlock();
  EXPECT_EQ(0, rw.GetState());
  rw.LockRead();
  rw.LockRead();
  EXPECT_EQ(2, rw.GetState());
  rw.Unlock();
  rw.Unlock();
  rw.LockWrite();
  EXPECT_EQ(-1, rw.GetState());
  rw.Unlock();
  EXPECT_EQ(0, rw.GetState());
}
