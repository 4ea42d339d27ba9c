/*
 * Checks the platform's threads and its job pool. Flags and gates hold a thread at a known point;
 * the test polls until that state is reached, acts, and then compares counters. A pool job is
 * bound to an object and a method, and the object's address is the key that Wait uses. A closed
 * gate has to be opened again, or the job behind it would never return.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/System.h"
#include "Platform/Thread.h"
#include "Platform/ThreadsPool.h"
#include "platform_fixture.h"
#include "support/engine_threads.h"

using testing_platform::PlatformTest;
using namespace std::chrono_literals;

namespace {

// A thread whose loop either watches the running flag or ignores it.
using Worker = wayline_test::WatchingWorker;

// Polls about once per millisecond and tests the condition at least once, even with a limit of 0.
// It returns false when time runs out, so a hang becomes a failed assertion.
template <typename F>
bool Eventually(F f, std::chrono::milliseconds limit = 2000ms) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!f()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

using ThreadTest = PlatformTest;

}  // namespace

TEST_F(ThreadTest, StartsOnceAndStopsWhenTheLoopObeys) {
  Worker w;
  EXPECT_FALSE(w.IsRunning());
  ASSERT_EQ(1, w.Start(false, 0, 0));
  EXPECT_EQ(0, w.GetPriority());
  EXPECT_EQ(0, w.Start(false, 0, 0));  // already running
  ASSERT_TRUE(Eventually([&] { return w.runs == 1; }));
  EXPECT_TRUE(w.hadThreadData.load());
  EXPECT_FALSE(w.Resume());  // running, not suspended
  w.Stop(1000);
  EXPECT_FALSE(w.HasThread());
  EXPECT_EQ(1, w.runs.load());
}

TEST_F(ThreadTest, SuspendedStartRunsNothingUntilResume) {
  Worker w;
  ASSERT_EQ(1, w.Start(true, 0, 0));
  // Gives a thread that started too early time to show itself; checking at once could pass by
  // luck.
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(0, w.runs.load());
  EXPECT_TRUE(w.IsSuspended());
  EXPECT_TRUE(w.Resume());
  ASSERT_TRUE(Eventually([&] { return w.runs == 1; }));
  w.Stop(1000);
}

TEST_F(ThreadTest, StopOfADeafThreadGivesUpAfterItsSteps) {
  Worker w;
  w.obeys = false;
  ASSERT_EQ(1, w.Start(false, 0, 0));
  ASSERT_TRUE(Eventually([&] { return w.runs == 1; }));
  auto t0 = std::chrono::steady_clock::now();
  // 250 ms hold two whole steps and the remaining 50 ms are dropped, so about 200 ms pass, which
  // the bounds below allow for.
  w.Stop(250);  // two 100-ms steps
  auto took = std::chrono::steady_clock::now() - t0;
  EXPECT_TRUE(w.HasThread());
  EXPECT_GE(took, 190ms);
  EXPECT_LT(took, 290ms);
  t0 = std::chrono::steady_clock::now();
  EXPECT_FALSE(w.WaitForEnd(50));  // never sleeps
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 20ms);
  // Lets the thread leave, so that it has ended before w is destroyed.
  w.release = true;
  EXPECT_TRUE(w.WaitForEnd(2000));
}

// The wait for a thread's end returns once it has left, whichever of
// several threads leaves first, and at once without a thread.
TEST_F(ThreadTest, WaitUntilGoneReturnsWhenTheThreadHasLeft) {
  Worker never;
  never.WaitUntilGone();  // no thread: nothing to wait for
  Worker a, b;
  a.obeys = b.obeys = false;
  ASSERT_EQ(1, a.Start(false, 0, 0));
  ASSERT_EQ(1, b.Start(false, 0, 0));
  ASSERT_TRUE(Eventually([&] { return a.runs == 1 && b.runs == 1; }));
  std::atomic<bool> waited{false};
  // The call blocks, so it runs on a thread of its own and the test reads its state through
  // waited.
  std::thread waiter([&] {
    a.WaitUntilGone();
    waited = true;
  });
  b.release = true;  // another thread leaving wakes the wait, which goes on
  ASSERT_TRUE(Eventually([&] { return !b.HasThread(); }));
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(waited.load());
  a.release = true;
  waiter.join();
  EXPECT_TRUE(waited.load());
  EXPECT_FALSE(a.HasThread());
}

TEST_F(ThreadTest, RefusedStartAndDeleteOnExit) {
  Worker refused;
  refused.refuse = true;
  EXPECT_EQ(0, refused.Start(false, 0, 0));
  EXPECT_FALSE(refused.HasThread());

  using SelfDeleting = wayline_test::DeletionTrackedThread;
  std::atomic<bool> gone{false};
  // Taken before the object is made, so the final comparison includes the object itself.
  uint32 base = mm()->GetUsage();
  SelfDeleting* t = new SelfDeleting();
  t->gone = &gone;
  // The last argument of 1 makes the thread delete its object at the end, so t must not be used
  // after this line. The end is seen through gone, which lives in the test.
  ASSERT_EQ(1, t->Start(false, 0, 1));
  ASSERT_TRUE(Eventually([&] { return gone.load(); }));
  ASSERT_TRUE(Eventually([&] { return mm()->GetUsage() == base; }));  // object, record, thread data
}

TEST(ThreadWithoutEngine, AThreadThatGetsNoThreadDataEndsWithoutRunning) {
  // After a shutdown the platform's thread key is gone: a thread started
  // now cannot register, must not run, and must still end as a thread.
  ASSERT_EQ(1, tq7Platform::Init(0));
  tq7Platform::Shutdown(0);
  ASSERT_FALSE(tq7Platform::IsInitialized());
  Worker* w = new Worker();
  ASSERT_EQ(1, w->Start(false, 0, 0));
  const bool ended = w->WaitForEnd(2000);
  EXPECT_TRUE(ended);
  EXPECT_EQ(0, w->runs.load());
  EXPECT_FALSE(w->IsRunning());
  if (ended) delete w;  // (a thread that never ends would hold its object for ever)
}

TEST_F(ThreadTest, SuspendFromTheThreadItself) {
  using Pausing = wayline_test::SelfSuspendingThread;
  Pausing p;
  ASSERT_EQ(1, p.Start(false, 0, 0));
  // The stage alone is not enough: Resume returns false for a thread that is running and not
  // suspended.
  ASSERT_TRUE(Eventually([&] { return p.stage == 1 && p.IsSuspended(); }));
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(1, p.stage.load());
  EXPECT_TRUE(p.Resume());
  ASSERT_TRUE(Eventually([&] { return p.stage == 2; }));
  EXPECT_TRUE(p.WaitForEnd(2000));
}

namespace {

// Records the start and the end of a run separately, so a test can look at jobs in between. The
// list of started ids is guarded by m; done and gate are atomic. While gate is false, a worker
// stays inside Run.
struct Job {
  std::mutex m;
  std::vector<int> started;
  std::atomic<int> done{0};
  std::atomic<bool> gate{true};
  size_t Started() {
    std::lock_guard<std::mutex> g(m);
    return started.size();
  }
  void Run(int id) {
    {
      // The lock ends with this block; held during the wait for the gate, it would keep other
      // workers and Started() out.
      std::lock_guard<std::mutex> g(m);
      started.push_back(id);
    }
    while (!gate) std::this_thread::sleep_for(1ms);
    ++done;
  }
};

using PoolTest = PlatformTest;

}  // namespace

TEST_F(PoolTest, JobsBeforeTheStartAreDropped) {
  tq7PThreadsPool pool;
  Job job;
  // Returns 1 although the job is dropped, so the result does not tell whether the job will run.
  EXPECT_EQ(1, pool.Enqueue(tq7std::procedure<void>(&job, &Job::Run, 1)));
  EXPECT_EQ(0u, pool.GetQueuedCount());
  ASSERT_EQ(5u, pool.StartThreads(5));
  EXPECT_EQ(0u, pool.StartThreads(5));
  EXPECT_EQ(5u, pool.GetWorkerCount());
  pool.Wait(&job);
  EXPECT_EQ(0, job.done.load());
}

TEST_F(PoolTest, TenJobsOnFiveWorkersRunOnceEachInQueueOrder) {
  tq7PThreadsPool pool;
  ASSERT_EQ(5u, pool.StartThreads(5));
  Job job;
  // With the gate closed, the five workers take one job each and stay in it, so the other five
  // have to remain queued.
  job.gate = false;
  for (int i = 0; i < 10; ++i) ASSERT_EQ(1, pool.Enqueue(tq7std::procedure<void>(&job, &Job::Run, i)));
  ASSERT_TRUE(Eventually([&] { return job.Started() == 5; }));
  {
    std::lock_guard<std::mutex> g(job.m);
    std::vector<int> first(job.started);
    // The workers race to record their ids, so which five began is certain but their order in the
    // list is not.
    std::sort(first.begin(), first.end());
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4}), first);
  }
  job.gate = true;
  // The job object is declared after the pool and destroyed before it, so its runs have to be over
  // before the test ends.
  pool.Wait(&job);
  EXPECT_EQ(10, job.done.load());
  std::lock_guard<std::mutex> g(job.m);
  std::vector<int> all(job.started);
  std::sort(all.begin(), all.end());
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), all);
}

TEST_F(PoolTest, WaitReturnsRightAfterTheRunningJobOfItsKey) {
  tq7PThreadsPool pool;
  ASSERT_EQ(5u, pool.StartThreads(5));
  Job mine, other;
  auto t0 = std::chrono::steady_clock::now();
  pool.Wait(&mine);  // nothing queued or running
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 50ms);

  mine.gate = false;
  other.gate = false;
  pool.Enqueue(tq7std::procedure<void>(&mine, &Job::Run, 1));
  pool.Enqueue(tq7std::procedure<void>(&other, &Job::Run, 2));
  ASSERT_TRUE(Eventually([&] { return mine.Started() == 1 && other.Started() == 1; }));
  std::thread opener([&] {
    std::this_thread::sleep_for(30ms);
    mine.gate = true;
  });
  // Blocks until opener lets the job finish. The other gate is still closed, so a wait for both
  // keys would never return.
  pool.Wait(&mine);
  EXPECT_EQ(1, mine.done.load());
  EXPECT_EQ(0, other.done.load());  // a different key is not waited for
  opener.join();
  other.gate = true;
  pool.Wait(&other);
  EXPECT_EQ(1, other.done.load());
}

TEST_F(PoolTest, WaitCoversQueuedJobsOfTheKey) {
  tq7PThreadsPool pool;
  ASSERT_EQ(1u, pool.StartThreads(1));
  Job blocker, mine;
  blocker.gate = false;
  pool.Enqueue(tq7std::procedure<void>(&blocker, &Job::Run, 0));
  // The single worker gets blocker first and is held by it, so these three are still queued when
  // Wait is called.
  for (int i = 0; i < 3; ++i) pool.Enqueue(tq7std::procedure<void>(&mine, &Job::Run, i));
  std::thread opener([&] {
    std::this_thread::sleep_for(30ms);
    blocker.gate = true;
  });
  pool.Wait(&mine);
  EXPECT_EQ(3, mine.done.load());
  opener.join();
}

TEST_F(PoolTest, DestroyingDropsQueuedJobsAndWaitsForRunningOnes) {
  Job running, queued;
  uint32 base = mm()->GetUsage();
  {
    tq7PThreadsPool pool;
    ASSERT_EQ(1u, pool.StartThreads(1));
    running.gate = false;
    pool.Enqueue(tq7std::procedure<void>(&running, &Job::Run, 0));
    for (int i = 0; i < 4; ++i) pool.Enqueue(tq7std::procedure<void>(&queued, &Job::Run, i));
    ASSERT_TRUE(Eventually([&] { return running.Started() == 1; }));
    std::thread opener([&] {
      std::this_thread::sleep_for(30ms);
      running.gate = true;
    });
    // Drops the four queued jobs and returns once the running one is done. The opener thread has
    // to exist before this call, which blocks until the gate opens.
    pool.Stop(false);
    EXPECT_EQ(1, running.done.load());
    opener.join();
    EXPECT_EQ(1, pool.Enqueue(tq7std::procedure<void>(&queued, &Job::Run, 9)));  // stopped: dropped
  }
  EXPECT_EQ(0, queued.done.load());
  // Dropped jobs have to give their memory back too, as do the pool and its worker.
  EXPECT_EQ(base, mm()->GetUsage());
}

TEST_F(PoolTest, DrainingStopRunsTheQueueFirst) {
  tq7PThreadsPool pool;
  ASSERT_EQ(2u, pool.StartThreads(2));
  Job job;
  for (int i = 0; i < 6; ++i) pool.Enqueue(tq7std::procedure<void>(&job, &Job::Run, i));
  // With true the queued jobs are finished before the call returns, so the count can be read
  // without a Wait.
  pool.Stop(true);
  EXPECT_EQ(6, job.done.load());
}
