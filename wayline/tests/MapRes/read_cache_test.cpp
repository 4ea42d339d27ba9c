// The block cache of map reads: block arithmetic, short last blocks, failed
// block reads, invalidation and sizing.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/MapRes/MultiFileReadCache.h"
#include "Platform/Streams/MemStream.h"
#include "platform_fixture.h"
#include "support/stream_read_cache.h"
#include "support/counting_mem_stream.h"

namespace {
using CountingStream = wayline_test::CountingMemStream;

using TestCache = wayline_test::StreamReadCache;

class ReadCacheTest : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    data.resize(3 * 4096 + 100);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8(i * 7 + i / 4096);
    file = new CountingStream(data.data(), uint32(data.size()));
    cache = new TestCache();
    ASSERT_TRUE(cache->Resize(50, 1, 4096, 0.5f));
    cache->stream = file;
  }
  void TearDown() override {
    delete cache;
    delete file;
    PlatformTest::TearDown();
  }
  bool Same(const std::vector<uint8>& got, uint32 offset) {
    for (size_t i = 0; i < got.size(); ++i)
      if (got[i] != data[offset + i]) return false;
    return true;
  }
  // Whether block b of zone d comes from memory: a read of its last byte
  // makes no read of the file (when it does, the block is cached from
  // then on). The byte read is the file's byte either way.
  bool Served(uint32 b, const TReadDescriptor& zone) {
    const int before = file->reads;
    uint8 one = 0;
    EXPECT_EQ(1, cache->Read(zone, 0, b * 4096 + 4095, &one, 1, false)) << b;
    EXPECT_EQ(data[b * 4096 + 4095], one) << b;
    return file->reads == before;
  }
  bool Served(uint32 b) { return Served(b, d); }
  std::vector<uint8> data;
  CountingStream* file = nullptr;
  TestCache* cache = nullptr;
  TReadDescriptor d;
};
}  // namespace

TEST_F(ReadCacheTest, Sizing) {
  EXPECT_EQ(101u, cache->GetBucketCount());
  EXPECT_EQ(50u, cache->GetEntryCount());
  EXPECT_EQ(4112u, cache->GetEntrySize());
  EXPECT_EQ(50u * 4112 + 16 * 101, cache->GetMemorySize());
  for (uint32 n : {1u, 2u}) {
    ASSERT_TRUE(cache->Resize(n, 1, 4096, 0.5f));
    EXPECT_EQ(3u, cache->GetEntryCount()) << n;
    EXPECT_EQ(7u, cache->GetBucketCount()) << n;
  }
  ASSERT_TRUE(cache->Resize(8192 * 10, 0, 10, 0.5f));  // bytes, block size raised to 64
  EXPECT_EQ(80u, cache->GetEntrySize());  // (64 + 18) rounded down to 4
  uint32 before = mm()->GetUsage();
  ASSERT_TRUE(cache->Resize(0, 1, 4096, 0.5f));
  EXPECT_LT(mm()->GetUsage(), before);
  EXPECT_EQ(0u, cache->GetEntryCount());
  EXPECT_FALSE(cache->Resize(5, 1, 4096, 1.5f));
}

TEST_F(ReadCacheTest, BlockArithmetic) {
  std::vector<uint8> out(10);
  ASSERT_EQ(10, cache->Read(d, 0, 4090, out.data(), 10, false));
  EXPECT_TRUE(Same(out, 4090));
  EXPECT_EQ(2u, cache->GetReads());
  EXPECT_EQ(0u, cache->GetHits());
  EXPECT_EQ(2, file->reads);

  // ending on a block boundary touches no further block: block 1 from
  // memory, nothing read from the file
  std::vector<uint8> whole(4096);
  ASSERT_EQ(4096, cache->Read(d, 0, 4096, whole.data(), 4096, false));
  EXPECT_TRUE(Same(whole, 4096));
  EXPECT_EQ(2u, cache->GetReads());
  EXPECT_EQ(1u, cache->GetHits());
  EXPECT_EQ(2, file->reads);

  // across three blocks: 0 and 1 from memory, 2 read
  std::vector<uint8> big(9000);
  ASSERT_EQ(9000, cache->Read(d, 0, 100, big.data(), 9000, false));
  EXPECT_TRUE(Same(big, 100));
  EXPECT_EQ(3u, cache->GetReads());
  EXPECT_EQ(3u, cache->GetHits());
  EXPECT_EQ(3, file->reads);
  for (uint32 b = 0; b < 3; ++b) EXPECT_TRUE(Served(b)) << b;
}

TEST_F(ReadCacheTest, FileEnds) {
  uint32 size = uint32(data.size());
  std::vector<uint8> out(64);
  EXPECT_EQ(0, cache->Read(d, 0, size, out.data(), 64, false));
  EXPECT_EQ(0, cache->Read(d, 0, size + 10, out.data(), 64, false));
  ASSERT_EQ(30, cache->Read(d, 0, size - 30, out.data(), 64, false));
  out.resize(30);
  EXPECT_TRUE(Same(out, size - 30));
  EXPECT_EQ(0, cache->Read(d, 0, 0, out.data(), 0, false));
  cache->stream = nullptr;
  EXPECT_EQ(0, cache->Read(d, 0, 0, out.data(), 10, false));
}

TEST_F(ReadCacheTest, FailedBlockLeavesNoEntry) {
  std::vector<uint8> out(16);
  file->failNext = 1;
  EXPECT_EQ(-1, cache->Read(d, 0, 5000, out.data(), 16, false));
  ASSERT_NE(nullptr, tq7PException::GetLast());
  EXPECT_EQ(7, tq7PException::GetLast()->type);
  EXPECT_EQ(0u, cache->GetReads()) << "a failed block is not counted as read";
  // the block is read again, not served from the entry the failure took
  int reads = file->reads;
  ASSERT_EQ(16, cache->Read(d, 0, 5000, out.data(), 16, false));
  EXPECT_EQ(reads + 1, file->reads);
  EXPECT_TRUE(Same(out, 5000));
  EXPECT_EQ(0u, cache->GetHits());
  EXPECT_EQ(1u, cache->GetReads());
  // a failure inside a longer read is a failure too
  file->failNext = 1;
  std::vector<uint8> big(9000);
  EXPECT_EQ(-1, cache->Read(d, 0, 3000, big.data(), 9000, false));
}

TEST_F(ReadCacheTest, Invalidation) {
  std::vector<uint8> out(8192);
  ASSERT_EQ(8192, cache->Read(d, 0, 0, out.data(), 8192, false));
  const std::vector<uint8> before = data;
  cache->InvalidateRange(d, 255, 5000, 5001);
  data[5000] ^= 0xFF;  // the file changed in both blocks
  data[10] ^= 0xFF;
  ASSERT_EQ(1, cache->Read(d, 0, 10, out.data(), 1, false));
  EXPECT_EQ(before[10], out[0]) << "block 0 kept: the old byte";
  ASSERT_EQ(1, cache->Read(d, 0, 5000, out.data(), 1, false));
  EXPECT_EQ(data[5000], out[0]) << "block 1 dropped: read again";
  EXPECT_EQ(3, file->reads);
  cache->InvalidateFirst(d, 4097);
  ASSERT_EQ(1, cache->Read(d, 0, 10, out.data(), 1, false));
  EXPECT_EQ(data[10], out[0]) << "block 0 dropped";
  EXPECT_FALSE(Served(1)) << "block 1 dropped";
  EXPECT_EQ(5, file->reads);
  EXPECT_TRUE(Served(0));
  EXPECT_TRUE(Served(1));
  cache->Empty();
  EXPECT_FALSE(Served(0));
  EXPECT_FALSE(Served(1));
}

TEST_F(ReadCacheTest, LeastRecentlyUsedReuse) {
  ASSERT_TRUE(cache->Resize(3, 1, 4096, 0.5f));
  std::vector<uint8> out(1);
  for (uint32 b : {0u, 1u, 2u}) ASSERT_EQ(1, cache->Read(d, 0, b * 4096, out.data(), 1, false));
  ASSERT_EQ(1, cache->Read(d, 0, 0, out.data(), 1, false));  // block 0 most recent
  TReadDescriptor other;
  other.zone = 9;
  ASSERT_EQ(1, cache->Read(other, 0, 0, out.data(), 1, false));  // takes block 1's entry
  EXPECT_TRUE(Served(0));
  EXPECT_TRUE(Served(2));
  EXPECT_TRUE(Served(0, other));
  EXPECT_FALSE(Served(1)) << "the least recently used block was the one given up";
}

// Blocks not yet cached between a read's first and last are read from the
// file in one piece for each run of them; every block is cached as read.
TEST_F(ReadCacheTest, RunsOfMissingBlocksReadAtOnce) {
  data.resize(12 * 4096 + 100);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8(i * 7 + i / 4096);
  delete file;
  file = new CountingStream(data.data(), uint32(data.size()));
  cache->stream = file;
  std::vector<uint8> one(1);
  ASSERT_EQ(1, cache->Read(d, 0, 5 * 4096 + 9, one.data(), 1, false));  // block 5 cached
  const int before = file->reads;
  std::vector<uint8> big(11 * 4096);
  ASSERT_EQ(int32(big.size()), cache->Read(d, 0, 100, big.data(), uint32(big.size()), false));
  EXPECT_TRUE(Same(big, 100));
  // block 0, blocks 1-4, block 5 from the cache, blocks 6-10, block 11
  EXPECT_EQ(before + 4, file->reads);
  EXPECT_EQ(12u, cache->GetReads());
  EXPECT_EQ(1u, cache->GetHits());
  // each block holds its own bytes: single reads come from the cache
  const uint32 hits = cache->GetHits();
  for (uint32 b = 0; b < 12; ++b) EXPECT_TRUE(Served(b)) << b;
  EXPECT_EQ(hits + 12, cache->GetHits());

  // a run whose read fails fails the read and caches none of its blocks
  cache->Empty();
  ASSERT_EQ(1, cache->Read(d, 0, 0, one.data(), 1, false));  // the first block cached again
  file->failNext = 1;
  EXPECT_EQ(-1, cache->Read(d, 0, 100, big.data(), uint32(big.size()), false));
  for (uint32 b = 1; b < 11; ++b) EXPECT_FALSE(Served(b)) << b;
}
