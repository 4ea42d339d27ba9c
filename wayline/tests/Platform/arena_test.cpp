#include <cstring>

#include "Platform/BlockAlloc.h"
#include "platform_fixture.h"

using testing_platform::FailingHeap;
using testing_platform::PlatformTest;

using ArenaTest = PlatformTest;

TEST_F(ArenaTest, SmallRequestsShareABlockAndBigOnesGetTheirOwn) {
  tq7PBlockAllocMgr mgr(nullptr, 0, 65536, 0);
  tq7PBlockAlloc arena(&mgr, 0);
  char* a = static_cast<char*>(arena.Alloc(10));
  char* big = static_cast<char*>(arena.Alloc(70000));
  char* b = static_cast<char*>(arena.Alloc(10));
  ASSERT_TRUE(a && big && b);
  EXPECT_EQ(a + 16, b);  // the same 65,536-byte block, 10 rounded to 16
  EXPECT_EQ(2u, mgr.GetBlockCount());
  std::memset(big, 1, 70000);
  char* c = static_cast<char*>(arena.Alloc(5));
  EXPECT_EQ(b + 16, c);
  char* d = static_cast<char*>(arena.Alloc(1));
  EXPECT_EQ(c + 8, d);  // 5 takes 8
  EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(d) % 8);
  // Given back, the two blocks are one of the minimum size and one of
  // exactly the big request.
  arena.Reset();
  tq7PBlockDesc* first = mgr.AcquireBlock(1);
  tq7PBlockDesc* second = mgr.AcquireBlock(1);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(65536u, first->Size());
  EXPECT_EQ(70000u, second->Size());
  EXPECT_EQ(2u, mgr.GetBlockCount());
  mgr.ReleaseBlock(first);
  mgr.ReleaseBlock(second);
}

TEST_F(ArenaTest, ResetReusesTheSmallestSufficientFreeBlock) {
  tq7PBlockAllocMgr mgr(nullptr, 0, 65536, 0);
  {
    tq7PBlockAlloc arena(&mgr, 0);
    arena.Alloc(100000);
    arena.Alloc(70000);
    arena.Alloc(200000);
    arena.Reset();
    EXPECT_EQ(0u, arena.GetBlockCount());
    tq7PBlockDesc* d = mgr.AcquireBlock(80000);
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(100000u, d->Size());  // not 200,000, and no new block
    EXPECT_EQ(3u, mgr.GetBlockCount());
    // The other two are free as well: taken again, they make no new block.
    tq7PBlockDesc* e = mgr.AcquireBlock(150000);
    tq7PBlockDesc* f = mgr.AcquireBlock(70000);
    ASSERT_TRUE(e && f);
    EXPECT_EQ(200000u, e->Size());
    EXPECT_EQ(70000u, f->Size());
    EXPECT_EQ(3u, mgr.GetBlockCount());
    mgr.ReleaseBlock(d);
    mgr.ReleaseBlock(e);
    mgr.ReleaseBlock(f);
  }
  EXPECT_EQ(nullptr, mgr.AcquireBlock(1u << 30));  // beyond the 30-bit size field
  EXPECT_EQ(nullptr, mgr.AcquireBlock(0xFFFFFFF0u));
  tq7PBlockAlloc arena(&mgr, 0);
  EXPECT_EQ(nullptr, arena.Alloc(0xFFFFFFFDu));
}

TEST_F(ArenaTest, LimitAndFailedBlocksGiveNull) {
  tq7PBlockAllocMgr limited(nullptr, 0, 65536, 100000);
  tq7PBlockAlloc arena(&limited, 0);
  EXPECT_NE(nullptr, arena.Alloc(10));
  EXPECT_EQ(nullptr, arena.Alloc(65536));  // a second block would pass the limit
  tq7PBlockAllocMgr mgr(nullptr, 0, 65536, 0);
  FailingHeap::Install(1);
  EXPECT_EQ(nullptr, mgr.AcquireBlock(10));
  FailingHeap::Remove();
  EXPECT_EQ(0u, mgr.GetBlockCount());
}

TEST_F(ArenaTest, TrimGivesBackSmallestFreeHeapBlocksFirst) {
  tq7PBlockAllocMgr mgr(nullptr, 0, 65536, 0);
  tq7PBlockDesc* blocks[11];
  for (auto& b : blocks) b = mgr.AcquireBlock(65536);
  for (int i = 0; i < 10; ++i) mgr.ReleaseBlock(blocks[i]);
  mgr.Trim(0.3f, 0);  // budget 655,360 - 19,660 = 635,700: all ten go
  EXPECT_EQ(1u, mgr.GetBlockCount());  // the one in use
  mgr.ReleaseBlock(blocks[10]);
  mgr.Trim(0.3f, 65536);  // keepBytes at the total: nothing
  EXPECT_EQ(1u, mgr.GetBlockCount());
  mgr.Trim(0.3f, 0);  // nothing in use: everything goes
  EXPECT_EQ(0u, mgr.GetBlockCount());

  // Free blocks kept near ratio x bytes in use: 4 x 65,536 in use, ratio 0.5.
  tq7PBlockDesc* used[4];
  for (auto& u : used) u = mgr.AcquireBlock(65536);
  tq7PBlockDesc* spare[6];
  for (auto& s : spare) s = mgr.AcquireBlock(65536);
  for (auto& s : spare) mgr.ReleaseBlock(s);
  mgr.Trim(0.5f, 0);  // release 393,216 - 131,072 = 262,144: four blocks
  EXPECT_EQ(6u, mgr.GetBlockCount());
  // Two free blocks are left: two more are reused, a third is new.
  tq7PBlockDesc* again[3];
  for (auto& a : again) a = mgr.AcquireBlock(65536);
  EXPECT_EQ(7u, mgr.GetBlockCount());
  for (auto& a : again) mgr.ReleaseBlock(a);
  for (auto& u : used) mgr.ReleaseBlock(u);
}

TEST_F(ArenaTest, RegionBlocksAreCarvedAndNeverTrimmed) {
  static char region[150000];
  tq7PBlockAllocMgr mgr(region, sizeof region, 65536, 0);
  tq7PBlockDesc* a = mgr.AcquireBlock(100);
  tq7PBlockDesc* b = mgr.AcquireBlock(100);
  tq7PBlockDesc* c = mgr.AcquireBlock(100);  // the region holds two
  EXPECT_EQ(region, a->block);
  EXPECT_EQ(region + 65536, b->block);
  EXPECT_FALSE(a->IsHeap());
  EXPECT_TRUE(c->IsHeap());
  EXPECT_EQ(150000u - 131072u, mgr.GetRegionFree());
  EXPECT_EQ(region + 131072, mgr.GetRegionCursor());
  mgr.ReleaseBlock(a);
  mgr.ReleaseBlock(b);
  mgr.ReleaseBlock(c);
  mgr.Trim(0.3f, 0);
  EXPECT_EQ(2u, mgr.GetBlockCount());
  mgr.Trim(0.3f, 0);  // all from the region now: nothing changes
  EXPECT_EQ(2u, mgr.GetBlockCount());
  // The two left are the region's own: taken again, they are its two blocks.
  tq7PBlockDesc* x = mgr.AcquireBlock(100);
  tq7PBlockDesc* y = mgr.AcquireBlock(100);
  ASSERT_TRUE(x && y);
  EXPECT_FALSE(x->IsHeap());
  EXPECT_FALSE(y->IsHeap());
  EXPECT_EQ(2u, mgr.GetBlockCount());
  mgr.ReleaseBlock(x);
  mgr.ReleaseBlock(y);
}

TEST_F(ArenaTest, ScopesNestAndRestoreTheThreadsArena) {
  tq7PBlockAlloc outer(0), inner(1);
  char* first;
  {
    tq7PBlockAllocScope so(&outer);
    first = static_cast<char*>(tq7Platform::ThreadArenaAlloc(24));
    {
      tq7PBlockAllocScope si(&inner);
      EXPECT_NE(nullptr, tq7Platform::ThreadArenaAlloc(24));
      EXPECT_EQ(1u, inner.GetBlockCount());
    }
    EXPECT_EQ(0u, inner.GetBlockCount());  // reset at the end of its scope
    char* again = static_cast<char*>(tq7Platform::ThreadArenaAlloc(24));
    EXPECT_EQ(first + 24, again);
  }
  EXPECT_EQ(nullptr, tq7Platform::ThreadArenaAlloc(8));
  EXPECT_EQ(1, log->Count("Assert - \"pAlloc != NULL\""));
  EXPECT_EQ(1u, outer.GetBlockCount());
}

TEST_F(ArenaTest, ManagerGoneWithABlockInUseReportsLeaks) {
  uint32 base = mm()->GetUsage();
  {
    tq7PBlockAllocMgr mgr(nullptr, 0, 65536, 0);
    mgr.AcquireBlock(10);
    mgr.AcquireBlock(10);
  }
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_FATAL, "Block allocator leaks detected"));
  EXPECT_EQ(base, mm()->GetUsage());
  {
    tq7PBlockAllocMgr clean(nullptr, 0, 65536, 0);
    clean.ReleaseBlock(clean.AcquireBlock(10));
  }
  EXPECT_EQ(1, log->Count("Block allocator leaks detected"));
}
