/*
 * Exercises tq7PBufferPool, which lends out memory blocks from a list it owns. Init takes the
 * block count, the block size, the growth step and a flag that lets Get make new blocks once the
 * free ones run out. Get lends a free block, growing it when the request is larger, and Release
 * puts it on top of the free ones. The tests judge this by returned pointers, by BlockCount and by
 * the fixture's memory usage, and FailingHeap makes chosen allocations fail.
 */
#include <cstring>
#include <vector>

#include "Platform/BuffSystem/BufferPool.h"
#include "platform_fixture.h"

using testing_platform::FailingHeap;
using testing_platform::PlatformTest;

using BufferPoolTest = PlatformTest;

TEST_F(BufferPoolTest, HandsOutTheBlocksInOrderThenMakesNewOnes) {
  tq7PBufferPool pool;
  ASSERT_TRUE(pool.Init(5, 8192, 1024, 1));
  EXPECT_EQ(5, pool.BlockCount());
  const uint32 made = mm()->GetUsage();
  std::vector<void*> got;
  for (int i = 0; i < 5; ++i) {
    got.push_back(pool.Get(100));
    ASSERT_NE(nullptr, got.back());
    std::memset(got.back(), i, 8192);
  }
  EXPECT_EQ(made, mm()->GetUsage()) << "the blocks made at the start";
  // Blocks 0..4 come out in order: giving them back in reverse order and
  // taking five again returns them 0..4 once more.
  for (int i = 4; i >= 0; --i) pool.Release(got[size_t(i)]);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(got[size_t(i)], pool.Get(100)) << i;
  void* sixth = pool.Get(100);
  ASSERT_NE(nullptr, sixth);
  EXPECT_EQ(6, pool.BlockCount());
  const uint32 added = mm()->GetUsage() - made;
  // The upper bound leaves room for bookkeeping next to the 8192 bytes, yet rules out a second
  // block.
  EXPECT_TRUE(added >= 8192 && added < 2 * 8192) << added << ": a new block of the same size";
  std::memset(sixth, 6, 8192);
  for (void* p : got) EXPECT_NE(p, sixth);
}

TEST_F(BufferPoolTest, GrowsBlocksByTheStepOrToTheRequest) {
  tq7PBufferPool pool;
  ASSERT_TRUE(pool.Init(2, 8192, 1024, 1));
  const uint32 start = mm()->GetUsage();
  void* a = pool.Get(9000);
  ASSERT_NE(nullptr, a);
  // One step takes 8192 to 9216, which covers 9000. The 20000 below is more than one step away, so
  // that block grows to exactly 20000, not to a multiple of 1024.
  EXPECT_EQ(start + 9216 - 8192, mm()->GetUsage()) << "grown by the step";
  std::memset(a, 0x5A, 9216);
  void* b = pool.Get(20000);
  ASSERT_NE(nullptr, b);
  EXPECT_EQ(start + 9216 - 8192 + 20000 - 8192, mm()->GetUsage()) << "grown to the request";
  std::memset(b, 0x33, 20000);
  // Blocks keep what they grew to.
  const uint32 grown = mm()->GetUsage();
  pool.Release(a);
  void* again = pool.Get(9216);
  ASSERT_NE(nullptr, again);
  EXPECT_EQ(grown, mm()->GetUsage());
  // Byte 8999 still holds the fill from the first loan, so the block came back with its memory
  // untouched.
  EXPECT_EQ(0x5A, static_cast<unsigned char*>(again)[8999]);
}

TEST_F(BufferPoolTest, ReleasedBlocksComeBackLastInFirstOut) {
  tq7PBufferPool pool;
  ASSERT_TRUE(pool.Init(3, 64, 0, 0));
  void* a = pool.Get(8);
  void* b = pool.Get(8);
  pool.Release(a);
  pool.Release(b);
  EXPECT_EQ(b, pool.Get(8));
  EXPECT_EQ(a, pool.Get(8));
}

TEST_F(BufferPoolTest, WithoutNewBlocksRunsOutUntilARelease) {
  tq7PBufferPool pool;
  ASSERT_TRUE(pool.Init(2, 64, 0, 0));
  void* a = pool.Get(64);
  void* b = pool.Get(64);
  ASSERT_NE(nullptr, a);
  ASSERT_NE(nullptr, b);
  EXPECT_EQ(nullptr, pool.Get(1));
  pool.Release(nullptr);
  EXPECT_EQ(nullptr, pool.Get(1));
  pool.Release(b);
  EXPECT_EQ(b, pool.Get(1));
  EXPECT_EQ(2, pool.BlockCount());
}

TEST_F(BufferPoolTest, ASecondReleaseOrAForeignBlockIsRefused) {
  tq7PBufferPool pool, other;
  ASSERT_TRUE(pool.Init(2, 64, 0, 0));
  ASSERT_TRUE(other.Init(1, 64, 0, 0));
  void* a = pool.Get(8);
  void* b = pool.Get(8);
  void* foreign = other.Get(8);
  pool.Release(a);
  pool.Release(a);  // twice: refused
  pool.Release(foreign);
  EXPECT_EQ(2, log->CountLevel(TQ7_LOG_ERROR, "not a borrowed block of this pool"));
  // a is handed out once, then the pool is exhausted: two borrowers never
  // share a block.
  EXPECT_EQ(a, pool.Get(8));
  EXPECT_EQ(nullptr, pool.Get(8));
  pool.Release(b);
  EXPECT_EQ(b, pool.Get(8));
  // The refusal left the block borrowed from its own pool, which still takes it back.
  other.Release(foreign);
  EXPECT_EQ(foreign, other.Get(8));
}

TEST_F(BufferPoolTest, ASecondInitFreesEverythingFirst) {
  const uint32 base = mm()->GetUsage();
  {
    tq7PBufferPool pool;
    ASSERT_TRUE(pool.Init(4, 1000, 0, 1));
    pool.Get(10);  // a borrowed block is the pool's too
    pool.Get(5000);
    const uint32 full = mm()->GetUsage();
    ASSERT_TRUE(pool.Init(1, 10, 0, 0));
    EXPECT_EQ(1, pool.BlockCount());
    // Before the second Init the pool held three blocks of 1000 bytes and one grown to 5000, about
    // 8000 in all. The 4000 leaves a wide margin for bookkeeping.
    EXPECT_LT(mm()->GetUsage(), full - 4000);
    pool.Clear();
    EXPECT_EQ(0, pool.BlockCount());
    EXPECT_EQ(nullptr, pool.Get(1));
  }
  EXPECT_EQ(base, mm()->GetUsage());
}

TEST_F(BufferPoolTest, EveryFailingAllocationLeavesAUsablePool) {
  const uint32 base = mm()->GetUsage();
  {
  tq7PBufferPool pool;
  // Init: the list or any block failing gives false and an empty pool.
  for (int skip = 0; skip < 5; ++skip) {
    FailingHeap::Install(1000);
    // Each pass lets one more allocation succeed before the failures start, so Init has to undo a
    // different amount of finished work, and the same pool has to take the next Init.
    FailingHeap::Skip() = skip;
    EXPECT_FALSE(pool.Init(5, 256, 64, 1)) << skip;
    FailingHeap::Remove();
    EXPECT_EQ(0, pool.BlockCount()) << skip;
    EXPECT_EQ(nullptr, pool.Get(1)) << skip;
  }
  // The list itself cannot grow to the count.
  FailingHeap::Install(1000);
  EXPECT_FALSE(pool.Init(500, 16, 0, 1));
  FailingHeap::Remove();
  EXPECT_EQ(0, pool.BlockCount());
  ASSERT_TRUE(pool.Init(1, 256, 64, 1));
  void* a = pool.Get(16);
  ASSERT_NE(nullptr, a);
  // A new block that cannot be made.
  FailingHeap::Install(1000);
  EXPECT_EQ(nullptr, pool.Get(16));
  FailingHeap::Remove();
  EXPECT_EQ(1, pool.BlockCount());
  // A block that cannot grow stays free at its old capacity.
  pool.Release(a);
  FailingHeap::Install(1000);
  EXPECT_EQ(nullptr, pool.Get(100000));
  FailingHeap::Remove();
  const uint32 before = mm()->GetUsage();
  void* again = pool.Get(256);
  EXPECT_EQ(a, again);
  EXPECT_EQ(before, mm()->GetUsage()) << "its old capacity, no growth";
  }
  // The pool's own scope has ended, so its destructor has run before usage is compared.
  EXPECT_EQ(base, mm()->GetUsage());
}
