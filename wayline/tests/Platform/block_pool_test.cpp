#include <cstring>
#include <set>

#include "Platform/IndexedBlockPool.h"
#include "platform_fixture.h"

using testing_platform::FailingHeap;
using testing_platform::PlatformTest;

using BlockPoolTest = PlatformTest;

// The renderer's pool: five 8 KB blocks grown in 1 KB steps.
TEST_F(BlockPoolTest, FiveBlocksThenNullUntilOneComesBack) {
  TIndexedBlockPool pool(5, 8192, 1024);
  ASSERT_TRUE(pool.IsValid());
  std::set<void*> out;
  for (int i = 0; i < 5; ++i) {
    void* b = pool.Alloc(80);
    ASSERT_NE(nullptr, b);
    std::memset(b, i, 8192);  // each block holds its full size
    out.insert(b);
  }
  EXPECT_EQ(5u, out.size());  // five different blocks
  EXPECT_EQ(nullptr, pool.Alloc(80));
  void* back = *out.begin();
  pool.Free(back);
  EXPECT_EQ(back, pool.Alloc(8192));  // the freed block is handed out again
  EXPECT_EQ(nullptr, pool.Alloc(1));
}

TEST_F(BlockPoolTest, ABlockGrowsForALargerRequestAndKeepsItsSize) {
  TIndexedBlockPool pool(2, 8192, 1024);
  char* big = static_cast<char*>(pool.Alloc(20000));
  ASSERT_NE(nullptr, big);
  std::memset(big, 7, 20480);  // grown to the next 1 KB step
  pool.Free(big);
  char* again = static_cast<char*>(pool.Alloc(20480));
  ASSERT_NE(nullptr, again);
  EXPECT_EQ(7, again[20479]);  // the same grown block, not grown again
  // A small request takes a block that already fits, the grown one stays out.
  void* small = pool.Alloc(100);
  ASSERT_NE(nullptr, small);
  EXPECT_NE(static_cast<void*>(again), small);
  pool.Free(again);
  pool.Free(small);
}

TEST_F(BlockPoolTest, FreeOfAForeignPointerChangesNothing) {
  TIndexedBlockPool pool(1, 64, 16);
  void* b = pool.Alloc(64);
  ASSERT_NE(nullptr, b);
  char other[64];
  pool.Free(other);
  pool.Free(nullptr);
  EXPECT_EQ(nullptr, pool.Alloc(8));  // the one block is still out
  pool.Free(b);
  EXPECT_EQ(b, pool.Alloc(8));
}

TEST_F(BlockPoolTest, AFailedGrowthGivesNullAndKeepsTheBlock) {
  TIndexedBlockPool pool(1, 1024, 1024);
  char* b = static_cast<char*>(pool.Alloc(1024));
  ASSERT_NE(nullptr, b);
  std::memset(b, 3, 1024);
  pool.Free(b);
  FailingHeap::Install(1);
  EXPECT_EQ(nullptr, pool.Alloc(4096));
  FailingHeap::Remove();
  char* again = static_cast<char*>(pool.Alloc(1024));
  ASSERT_EQ(b, again);  // the block kept its memory and is free again
  EXPECT_EQ(3, again[1023]);
  // A size the block's size field cannot hold is refused.
  EXPECT_EQ(nullptr, pool.Alloc(0xFFFFFFFFu));
}

TEST_F(BlockPoolTest, NoFirstBlocksMakeAnInvalidPool) {
  FailingHeap::Install(3);
  TIndexedBlockPool pool(5, 8192, 1024);
  FailingHeap::Remove();
  EXPECT_FALSE(pool.IsValid());
  EXPECT_EQ(nullptr, pool.Alloc(8));
}
