/*
 * Drives the platform record through its static interface: scratch buffers, the last-error record,
 * foreign-thread entry, asserts, start-up and teardown. The PlatformRecordTest cases run between
 * the fixture's Init and Shutdown; a thread they spawn has no thread record until it registers or
 * enters a foreign-thread scope. The PlatformLifecycle cases use no fixture, because they call
 * Init and Shutdown themselves and must begin with no platform running. FailingHeap makes chosen
 * heap calls fail, and one case compares the manager's byte count before and after a thread to
 * show that nothing is left behind.
 */
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "Platform/StrOps.h"
#include "Platform/System.h"
#include "platform_fixture.h"

using testing_platform::FailingHeap;
using testing_platform::PlatformTest;

using PlatformRecordTest = PlatformTest;

// Handles behave as bits: 1 is the first half, 2 the second, 3 the whole and 0 a refusal, which
// also nulls the pointer. A last argument of 1 asks for a half, 0 for the whole. Of 524288 bytes,
// the second half starts at 262144.
TEST_F(PlatformRecordTest, MainThreadScratchBufferHalvesAndWhole) {
  ASSERT_EQ(524288u, tq7Platform::GetScratchBufferSize(0));
  tq7PScratchHandle h1, h2, h3, whole;
  void *p1, *p2, *p3, *pw;
  tq7Platform::AcquireScratchBuffer(h1, p1, 1);
  tq7Platform::AcquireScratchBuffer(h2, p2, 1);
  tq7Platform::AcquireScratchBuffer(h3, p3, 1);
  EXPECT_EQ(1u, h1);
  EXPECT_EQ(2u, h2);
  EXPECT_EQ(0u, h3);
  EXPECT_EQ(nullptr, p3);
  EXPECT_EQ(static_cast<char*>(p1) + 262144, p2);

  tq7Platform::ReleaseScratchBuffer(h1);
  tq7Platform::AcquireScratchBuffer(whole, pw, 0);
  EXPECT_EQ(0u, whole);  // the second half is still held
  EXPECT_EQ(nullptr, pw);
  tq7Platform::ReleaseScratchBuffer(h2);
  tq7Platform::AcquireScratchBuffer(whole, pw, 0);
  EXPECT_EQ(3u, whole);
  EXPECT_EQ(p1, pw);
  // The whole takes both halves, so even a request for one half is refused until handle 3 is
  // released.
  tq7Platform::AcquireScratchBuffer(h1, p1, 1);
  EXPECT_EQ(0u, h1);
  tq7Platform::ReleaseScratchBuffer(whole);
}

TEST_F(PlatformRecordTest, WorkerThreadGetsItsOwnSmallerScratchBuffer) {
  // Read before the worker starts and compared only after the join, so that no live allocation of
  // the worker disturbs the comparison.
  uint32 base = mm()->GetUsage();
  std::thread worker([] {
    // A failed ASSERT inside the lambda leaves only the lambda: the worker ends early and the test
    // body goes on to the join.
    ASSERT_EQ(1, tq7Platform::RegisterThread(tq7Platform::Get(), 0));
    EXPECT_EQ(0u, tq7Platform::GetThreadData()->kind);
    EXPECT_EQ(65536u, tq7Platform::GetScratchBufferSize(1));  // no buffer yet
    // 32 is one past the widest shift of a 32-bit value; the size must come out as 0 there.
    EXPECT_EQ(0u, tq7Platform::GetScratchBufferSize(32));
    tq7PScratchHandle a, b;
    void *pa, *pb;
    tq7Platform::AcquireScratchBuffer(a, pa, 1);
    tq7Platform::AcquireScratchBuffer(b, pb, 1);
    EXPECT_EQ(1u, a);
    EXPECT_EQ(2u, b);
    EXPECT_EQ(static_cast<char*>(pa) + 65536, pb);
    EXPECT_EQ(131072u, tq7Platform::GetScratchBufferSize(0));
    tq7PException::Raise(tq7PSystem::Get(), 17, 5, 1, u"x", nullptr);  // an error record too
    // Handles a and b are still held here; releasing the thread data must free the buffer
    // regardless.
    tq7Platform::ReleaseThreadData();
    EXPECT_EQ(nullptr, tq7Platform::GetThreadData());
  });
  worker.join();
  EXPECT_EQ(base, mm()->GetUsage());  // buffer, holder and error record freed
}

// Without a thread record, a request must still write both outputs: h and p start uninitialised
// and have to come back as 0 and null.
TEST_F(PlatformRecordTest, UnknownThreadHasNoThreadDataAndNoScratch) {
  std::thread other([] {
    EXPECT_EQ(nullptr, tq7Platform::GetThreadData());
    tq7PScratchHandle h;
    void* p;
    tq7Platform::AcquireScratchBuffer(h, p, 1);
    EXPECT_EQ(0u, h);
    EXPECT_EQ(nullptr, p);
    tq7PException::Raise(tq7PSystem::Get(), 17, 1, 1, u"x", nullptr);  // dropped
    EXPECT_EQ(nullptr, tq7PException::GetLast());
  });
  other.join();
}

// The request exceeds the 524288 bytes already there, so it needs the heap, and that call fails.
// The old buffer is not kept: the pointer is null and the size falls back to the 131072 reported
// for a thread without a buffer.
TEST_F(PlatformRecordTest, FailedScratchResizeDropsTheBuffer) {
  FailingHeap::Install(1);
  EXPECT_EQ(0, tq7Platform::EnsureScratchBuffer(600000));
  FailingHeap::Remove();
  EXPECT_EQ(nullptr, tq7Platform::GetThreadData()->scratch);
  EXPECT_EQ(131072u, tq7Platform::GetScratchBufferSize(0));
  // Zero is a valid size, not a failure: the call returns 1 and the size then reads 0 instead of
  // the 131072 seen after the failed resize.
  EXPECT_EQ(1, tq7Platform::EnsureScratchBuffer(0));
  EXPECT_EQ(0u, tq7Platform::GetScratchBufferSize(0));
  EXPECT_EQ(1, tq7Platform::EnsureScratchBuffer(1000));
  EXPECT_EQ(1000u, tq7Platform::GetScratchBufferSize(0));
}

TEST_F(PlatformRecordTest, Utf8ToStaticWideConvertsAtMost255BytesPerThread) {
  std::string text(300, 'a');
  const wchar* w = tq7Platform::Utf8ToStaticWide(text.c_str());
  EXPECT_EQ(255u, TQ7StrLen(w));
  // The literal is split because a hex escape takes every hex digit that follows; unsplit, the e
  // would become part of it.
  const wchar* mainBuffer = tq7Platform::Utf8ToStaticWide("Stra\xC3\x9F" "e");
  EXPECT_EQ(0, TQ7StrCmp(u"Stra\u00DFe", mainBuffer));

  // Each thread converts into its own buffer: the main thread's text stays.
  std::thread worker([mainBuffer] {
    ASSERT_EQ(1, tq7Platform::RegisterThread(tq7Platform::Get(), 0));
    const wchar* mine = tq7Platform::Utf8ToStaticWide("worker");
    EXPECT_NE(mainBuffer, mine);
    EXPECT_EQ(0, TQ7StrCmp(u"worker", mine));
    tq7Platform::ReleaseThreadData();
  });
  worker.join();
  EXPECT_EQ(0, TQ7StrCmp(u"Stra\u00DFe", mainBuffer));
}

TEST_F(PlatformRecordTest, ForeignThreadsEnterOneAtATime) {
  std::atomic<int> stage{0};
  std::atomic<bool> secondInside{false};
  std::atomic<tq7PThreadData*> foreign{nullptr};
  std::thread first([&] {
    tq7PForeignThreadScope scope;
    foreign = tq7Platform::GetThreadData();
    EXPECT_NE(nullptr, foreign.load());
    stage = 1;
    while (stage < 2) std::this_thread::yield();
    // Gives the second thread time to get inside if the scope failed to hold it back. The check
    // has to come before this lambda ends, since the scope's destructor lets the next thread in.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(secondInside.load());
  });
  while (stage < 1) std::this_thread::yield();
  std::thread second([&] {
    // Set before the scope is entered: the first thread waits for stage 2 while it holds the
    // scope, so setting it afterwards would leave both threads waiting forever.
    stage = 2;
    tq7PForeignThreadScope scope;
    secondInside = true;
  });
  first.join();
  second.join();
  EXPECT_TRUE(secondInside.load());

  // On a thread with its own record the scope puts that record back.
  tq7PThreadData* own = tq7Platform::GetThreadData();
  {
    tq7PForeignThreadScope scope;
    // The main thread sees the same record the first thread saw, so foreign threads share one
    // record, which is why they must take turns.
    EXPECT_EQ(foreign.load(), tq7Platform::GetThreadData());
  }
  EXPECT_EQ(own, tq7Platform::GetThreadData());
}

TEST_F(PlatformRecordTest, RaiseKeepsTheLastFailureTruncated) {
  EXPECT_EQ(nullptr, tq7PException::GetLast());
  tq7PException::Raise(tq7PSystem::Get(), 17, 11, 100, u"first.cpp", u"one");
  std::u16string longFile(2000, u'f');
  // Replaces the first failure completely. The 2000-character file name is cut to 1024, and a null
  // message is stored as empty text.
  tq7PException::Raise(tq7PSystem::Get(), 24, 22, 200, longFile.c_str(), nullptr);
  tq7PException* e = tq7PException::GetLast();
  ASSERT_NE(nullptr, e);
  EXPECT_EQ(24, e->type);
  EXPECT_EQ(22, e->code);
  EXPECT_EQ(200, e->line);
  EXPECT_EQ(1024u, TQ7StrLen(e->file));
  EXPECT_EQ(0u, TQ7StrLen(e->message));

  EXPECT_EQ(0, log->Count("Type != tq7PException::excInvalid"));
  tq7PException::Raise(tq7PSystem::Get(), 0, 0, 1, u"f", nullptr);
  EXPECT_EQ(1, log->Count("Assert - \"Type != tq7PException::excInvalid\""));
  // Takes the same type 0 without the check, so the count of assert lines stays at 1.
  tq7PException::RaiseUnchecked(tq7PSystem::Get(), 0, 0, 1, u"f", nullptr);
  EXPECT_EQ(1, log->Count("Type != tq7PException::excInvalid"));
}

TEST_F(PlatformRecordTest, AssertLogsOnlyFailedChecks) {
  EXPECT_EQ(1, Assert(true, u"expr", u"file.cpp", 12));
  EXPECT_EQ(0, log->Count("Assert"));
  // The result is 1 for a failed check too; only the log line tells the two cases apart.
  EXPECT_EQ(1, Assert(false, u"expr", u"file.cpp", 12));
  ASSERT_EQ(1, log->CountLevel(TQ7_LOG_ERROR, "Assert - \"expr\" [file.cpp:12 ]"));
}

// Init(0) on a running platform reports 1 but adds nothing to the count. Init(1) raises the count
// to 1 and Shutdown(1) brings it to 0, so one shutdown ends the platform after three successful
// Init calls.
TEST(PlatformLifecycle, InitIsCountedOnlyWhenShared) {
  ASSERT_FALSE(tq7Platform::IsInitialized());
  ASSERT_EQ(1, tq7Platform::Init(0));
  tq7Platform* first = tq7Platform::Get();
  EXPECT_EQ(1, tq7Platform::Init(0));  // changes nothing
  EXPECT_EQ(first, tq7Platform::Get());
  EXPECT_EQ(1, tq7Platform::Init(1));
  tq7Platform::Shutdown(1);  // the count is back at 0: torn down
  EXPECT_FALSE(tq7Platform::IsInitialized());
  EXPECT_EQ(nullptr, tq7Platform::GetThreadData());

  // Made again from the start: the work buffer's 3,073 bytes too.
  FailingHeap::CountBlocks(3073);
  ASSERT_EQ(1, tq7Platform::Init(0));
  EXPECT_EQ(1, FailingHeap::Calls().load());
  FailingHeap::Remove();
  EXPECT_EQ(1u, tq7Platform::GetThreadData()->kind);
  // The record behind this pointer is already torn down; it serves only as a value to store and
  // compare and is not read through.
  tq7Platform::SetStaticDataSlot(1, first);
  EXPECT_EQ(first, tq7Platform::GetStaticDataSlot(1));
  tq7Platform::SetStaticDataSlot(16, first);  // out of range: ignored
  EXPECT_EQ(nullptr, tq7Platform::GetStaticDataSlot(16));
  const TVersionInfo& v = tq7Platform::Get()->GetVersionInfo();
  EXPECT_EQ(6, v.GetMajor());
  EXPECT_EQ(66, v.GetMinor());
  EXPECT_STREQ("97CA016", v.GetBuildTag());
  tq7Platform::Shutdown(0);
  EXPECT_FALSE(tq7Platform::IsInitialized());
}

// The first start-up, with no failures, counts the heap calls; the loop then repeats the start-up
// once per call. With failAt 3, three calls pass and the fourth fails.
TEST(PlatformLifecycle, FailedStartUpLeavesNoRecord) {
  // Count the engine heap calls of a start-up, then fail each one in turn.
  FailingHeap::Install(0);
  ASSERT_EQ(1, tq7Platform::Init(0));
  int calls = FailingHeap::Calls().load();
  tq7Platform::Shutdown(0);
  ASSERT_GT(calls, 3);
  // A failed step reports 0 and leaves no record; an allocation whose string
  // recovers later may let the start-up succeed, which must then be whole.
  int refused = 0;
  for (int failAt = 0; failAt < calls; ++failAt) {
    SCOPED_TRACE(failAt);
    FailingHeap::Install(1);
    // Must follow Install, which resets Skip to 0.
    FailingHeap::Skip() = failAt;
    int32 ok = tq7Platform::Init(0);
    FailingHeap::Remove();
    EXPECT_EQ(ok == 1, tq7Platform::IsInitialized());
    if (ok) {
      EXPECT_NE(nullptr, tq7Platform::GetTimerService());
      tq7Platform::Shutdown(0);
    } else {
      ++refused;
    }
  }
  // Keeps the loop from passing emptily: if the failures never reached Init, every round would
  // succeed and refused would stay 0.
  EXPECT_GE(refused, 6);
  FailingHeap::Remove();
  // After all those broken starts, a normal one must still work, so no failed round may leave
  // state that blocks the next.
  ASSERT_EQ(1, tq7Platform::Init(0));
  tq7Platform::Shutdown(0);
}
