/*
 * Checks the memory manager's accounting, its failure paths and its use by several threads. Usage
 * counts the bytes asked for, and the peaks follow it, so the tests compare with a base taken
 * first, as the running platform may already hold memory. FailingHeap makes a chosen number of
 * heap calls fail and counts the calls, while the fixture's log shows what was reported. FakeHost
 * plays the hook that decides whether a failed allocation is tried again.
 */
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "Platform/System.h"
#include "platform_fixture.h"

using testing_platform::FailingHeap;
using testing_platform::FakeHost;
using testing_platform::PlatformTest;

using MemMgrTest = PlatformTest;

TEST_F(MemMgrTest, CountsRequestedBytesAndBothPeaks) {
  uint32 base = mm()->GetUsage();
  mm()->ResetPeak();
  void* a = mm()->Alloc(100);
  void* b = mm()->Alloc(50);
  mm()->Free(a);
  EXPECT_EQ(base + 50, mm()->GetUsage());
  // Both blocks were alive at once before a was freed, so the peak is 150 above base although 50
  // remain.
  EXPECT_EQ(base + 150, mm()->GetPeak());
  // The peak drops to zero, not to the current usage. The next allocation lifts it to the full
  // usage again, base + 60.
  EXPECT_EQ(0u, mm()->ResetPeak());
  EXPECT_EQ(0u, mm()->GetPeak());
  // The lasting peak survives the reset. It may exceed this test's 150 bytes because of earlier
  // allocations, hence the >= comparison.
  EXPECT_GE(mm()->GetLastingPeak(), base + 150);
  void* c = mm()->Alloc(10);
  EXPECT_EQ(base + 60, mm()->GetPeak());
  mm()->Free(b);
  mm()->Free(c);
  mm()->Free(nullptr);
  EXPECT_EQ(base, mm()->GetUsage());
}

TEST_F(MemMgrTest, ZeroSizedBlocksAreDistinctAndAligned) {
  uint32 base = mm()->GetUsage();
  void* a = mm()->Alloc(0);
  void* b = mm()->Alloc(0);
  ASSERT_NE(nullptr, a);
  ASSERT_NE(nullptr, b);
  // Even an empty request gets an address of its own, which must be freed, though it adds nothing
  // to the usage.
  EXPECT_NE(a, b);
  EXPECT_EQ(0u, tq7PMemMgr::BlockSize(a));
  EXPECT_EQ(base, mm()->GetUsage());
  void* d = mm()->Alloc(24);
  EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(d) % alignof(std::max_align_t));
  mm()->Free(a);
  mm()->Free(b);
  mm()->Free(d);
}

// The counters sit on cache lines of their own: the platform's manager
// must be placed at its type's alignment for that to hold (and for its
// members to be used at all).
TEST_F(MemMgrTest, ThePlatformsManagerIsPlacedAtItsAlignment) {
  static_assert(alignof(tq7PMemMgr) >= 64, "the counters are cache-line aligned");
  // The platform is started again four times, each time with the heap's
  // free blocks taken and shifted by a spacer, so that each manager lands
  // somewhere else.
  std::vector<void*> held;
  for (size_t round = 0; round < 4; ++round) {
    // mm() is asked afresh because each restart replaces the manager. The check after the loop
    // covers the manager of the last restart.
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(mm()) % alignof(tq7PMemMgr)) << round;
    // (the fixture's log hook is kept out of the shutdown, which would delete it)
    tq7Platform::Get()->GetLogger()->SetHook(nullptr);
    tq7Platform::Shutdown(0);
    held.push_back(std::malloc(sizeof(tq7PMemMgr)));
    held.push_back(std::malloc(16 * (round + 1)));
    ASSERT_EQ(1, tq7Platform::Init(0));
    tq7Platform::Get()->GetLogger()->SetHook(log);
  }
  EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(mm()) % alignof(tq7PMemMgr));
  for (void* block : held) std::free(block);
}

TEST_F(MemMgrTest, CallocZeroesAndRefusesOverflowingProducts) {
  uint32 base = mm()->GetUsage();
  // Zero failures: the heap works normally and its calls are merely counted.
  FailingHeap::Install(0);
  // In 32 bits 0x10000 * 0x10000 wraps to 0, and 0xFFFFFFFF * 2 to 0xFFFFFFFE. Allocating a
  // wrapped size would return a block far smaller than requested.
  EXPECT_EQ(nullptr, mm()->Calloc(0x10000, 0x10000));
  EXPECT_EQ(nullptr, mm()->Calloc(0xFFFFFFFF, 2));
  EXPECT_EQ(0, FailingHeap::Calls().load());  // nothing was asked of the heap
  EXPECT_EQ(base, mm()->GetUsage());
  unsigned char* p = static_cast<unsigned char*>(mm()->Calloc(10, 10));
  ASSERT_NE(nullptr, p);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(0, p[i]);
  EXPECT_EQ(base + 100, mm()->GetUsage());
  mm()->Free(p);
}

TEST_F(MemMgrTest, ReallocKeepsContentsAndMovesUsageByTheDifference) {
  uint32 base = mm()->GetUsage();
  // Reallocating null acts as a fresh allocation and counts in full.
  char* p = static_cast<char*>(mm()->Realloc(nullptr, 16));
  ASSERT_NE(nullptr, p);
  std::memcpy(p, "0123456789abcdef", 16);
  EXPECT_EQ(base + 16, mm()->GetUsage());
  p = static_cast<char*>(mm()->Realloc(p, 4000));
  ASSERT_NE(nullptr, p);
  EXPECT_EQ(0, std::memcmp(p, "0123456789abcdef", 16));
  EXPECT_EQ(base + 4000, mm()->GetUsage());
  // Shrinking keeps the first 8 bytes and lowers the usage to the new size.
  p = static_cast<char*>(mm()->Realloc(p, 8));
  EXPECT_EQ(0, std::memcmp(p, "01234567", 8));
  EXPECT_EQ(base + 8, mm()->GetUsage());
  mm()->Free(p);
  EXPECT_EQ(base, mm()->GetUsage());
}

TEST_F(MemMgrTest, ExternalUsageRaisesPeakButLoweringLeavesIt) {
  uint32 base = mm()->GetUsage();
  mm()->ResetPeak();
  // Memory obtained elsewhere enters the same usage and peak as the manager's own blocks; a
  // negative amount takes it out again.
  mm()->AddExternalUsage(4096);
  EXPECT_EQ(base + 4096, mm()->GetUsage());
  mm()->AddExternalUsage(-4096);
  EXPECT_EQ(base, mm()->GetUsage());
  EXPECT_EQ(base + 4096, mm()->GetPeak());
}

TEST_F(MemMgrTest, FailedAllocationWithoutHookDoesNotRetry) {
  uint32 base = mm()->GetUsage();
  FailingHeap::Install(1);
  EXPECT_EQ(nullptr, mm()->Alloc(100));
  // A single heap call proves that no second attempt was made.
  EXPECT_EQ(1, FailingHeap::Calls().load());
  EXPECT_EQ(base, mm()->GetUsage());
  // The reported size is four bytes above the 100 requested.
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_FATAL, "Out of memory allocating 104 bytes"));
  EXPECT_EQ(1, log->Count("void tq7PMemMgr::AllocFail(size_t)"));
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_ERROR, "Assert - \"false\""));
}

TEST_F(MemMgrTest, HookDecidesHowOftenAFailedAllocationIsRetried) {
  FakeHost host;
  tq7Platform::SetExternalFunctions(&host);
  struct Case {
    int failures;
    int retryAnswers;
    bool succeeds;
    int oomCalls;
  };
  // First failure, then compact + retry; the hook is asked after each failed retry.
  const Case cases[] = {
      {1, 0, true, 0},   // the retry after compacting succeeds
      {2, 0, false, 1},  // the hook answers 0: give up
      {2, 1, true, 1},   // one more retry allowed, which succeeds
      {3, 1, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failures);
    host.oomCalls = 0;
    host.retryAnswers = c.retryAnswers;
    FailingHeap::Install(c.failures);
    void* p = mm()->Alloc(8);
    FailingHeap::Remove();
    EXPECT_EQ(c.succeeds, p != nullptr);
    EXPECT_EQ(c.oomCalls, host.oomCalls);
    // Failed cases pass null here, which Free accepts.
    mm()->Free(p);
  }
}

TEST_F(MemMgrTest, FailedReallocLeavesTheOldBlockAndUsage) {
  char* p = static_cast<char*>(mm()->Alloc(32));
  // Eight bytes include the terminator, which the string comparison below relies on.
  std::memcpy(p, "keep me", 8);
  uint32 usage = mm()->GetUsage();
  FailingHeap::Install(1);
  // When growing fails, the caller still owns the old block: contents, size and usage stay as they
  // were, and it must still be freed.
  EXPECT_EQ(nullptr, mm()->Realloc(p, 1 << 20));
  FailingHeap::Remove();
  EXPECT_EQ(usage, mm()->GetUsage());
  EXPECT_STREQ("keep me", p);
  EXPECT_EQ(32u, tq7PMemMgr::BlockSize(p));
  EXPECT_EQ(1, log->Count("Out of memory allocating 1048580 bytes"));
  mm()->Free(p);
}

TEST_F(MemMgrTest, TrackAllocationsLogsPeakInBytesMegabytesAndGigabytes) {
  mm()->ResetPeak();
  mm()->AddExternalUsage(1000);
  uint32 peak = mm()->GetPeak();
  mm()->TrackAllocations(true);
  // The peak has not moved since the call before, so the count below stays at one line.
  mm()->TrackAllocations(true);  // no new peak: nothing
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_INFO, "Engine memory peak : " + std::to_string(peak) + " bytes"));
  EXPECT_EQ(1, log->Count("Engine memory peak"));
  mm()->AddExternalUsage(-1000);

  mm()->ResetPeak();
  // Adds just enough to bring the usage to 1572864 bytes, which is 1.5 * 1048576 and prints as
  // 1.50 MB. The peak was reset, so it lands on the same number.
  mm()->AddExternalUsage(int32(1572864 - mm()->GetUsage()));
  ASSERT_EQ(1572864u, mm()->GetPeak());
  mm()->TrackAllocations(true);
  EXPECT_EQ(1, log->Count("Engine memory peak : 1.50 MB"));
  mm()->TrackAllocations(false);  // logs even without a new peak
  EXPECT_EQ(2, log->Count("Engine memory peak : 1.50 MB"));
  // The new peak is one gigabyte plus the 1.5 MB, about 1.001 GB, which prints as 1.00.
  mm()->AddExternalUsage(int32(1073741824));
  mm()->TrackAllocations(true);
  EXPECT_EQ(1, log->Count("Engine memory peak : 1.00 GB"));
  mm()->AddExternalUsage(-int32(1073741824));
  EXPECT_GT(log->Count("void tq7PMemMgr::TrackAllocations(bool)"), 0);
}

TEST_F(MemMgrTest, ConcurrentAllocationsKeepExactCounts) {
  uint32 base = mm()->GetUsage();
  mm()->ResetPeak();
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // t is captured by value, since the loop changes it while the threads run.
    threads.emplace_back([this, t] {
      std::vector<void*> held;
      for (int i = 0; i < 2000; ++i) {
        held.push_back(mm()->Alloc(uint32(8 + (i + t) % 64)));
        if (held.size() > 16) {
          mm()->Free(held.front());
          held.erase(held.begin());
        }
      }
      for (void* p : held) mm()->Free(p);
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(base, mm()->GetUsage());
  EXPECT_GT(mm()->GetPeak(), base);
  // A thread holds at most 17 blocks, as the oldest is freed after the 17th is added, and sizes
  // run from 8 to 71. Eight threads therefore stay below 8 * 17 * 72 = 9792 bytes.
  EXPECT_LE(mm()->GetPeak(), base + 8u * 17u * 72u);
}

TEST_F(MemMgrTest, EngineObjectsComeFromTheManager) {
  // Inheriting from tq7Alloc routes new and delete through the manager, so usage moves by exactly
  // the object's size.
  struct Thing : tq7Alloc {
    char bytes[40];
  };
  uint32 base = mm()->GetUsage();
  Thing* t = new Thing();
  EXPECT_EQ(base + sizeof(Thing), mm()->GetUsage());
  delete t;
  EXPECT_EQ(base, mm()->GetUsage());
  FailingHeap::Install(1);
  // A null from a non-throwing operator new makes the expression skip construction and yield null,
  // so callers must test the pointer.
  EXPECT_EQ(nullptr, new Thing());  // no throw, just null
}
