/*
 * Checks a stream that keeps its bytes in memory, in a block of its own or in one lent by the
 * caller. Each test drives it with writes, seeks, resizes or copies and then compares size,
 * capacity, position and content, which change independently of one another. Failures show as a
 * result of 0 plus a code read through ErrorType, so ClearError comes first where an older code
 * could be mistaken for the new one.
 */
#include <cstring>

#include "Platform/Streams/MemStream.h"
#include "streams_fixture.h"
#include "support/heap_calls.h"

using namespace streams_test;

namespace {

class MemStreamTest : public StreamsTest {};

// The heap of the memory manager, made to fail from the next call on.
struct FailHeap {
  static bool& On() {
    static bool on = false;
    return on;
  }
  static void* Malloc(size_t n) { return On() ? nullptr : malloc(n); }
  // Returning null without touching p is how a failing realloc behaves: the old block stays valid,
  // and the stream has to keep using it.
  static void* Realloc(void* p, size_t n) { return On() ? nullptr : realloc(p, n); }
};

TEST_F(MemStreamTest, OwnedBlocksGrowInStepsOf64) {
  // The capacity is the next multiple of 64 strictly above the size, (bytes / 64 + 1) * 64: 63
  // gives 64, but 64 already gives 128, and 1000 gives 1024.
  struct { uint32 bytes, capacity; } cases[] = {{1, 64}, {63, 64}, {64, 128}, {127, 128}, {128, 192}, {1000, 1024}};
  for (auto& c : cases) {
    tq7PBinMem m;
    std::vector<uint8> data(c.bytes, 0xAB);
    EXPECT_EQ(c.bytes, m.Write(data.data(), c.bytes));
    EXPECT_EQ(c.capacity, m.GetCapacity()) << c.bytes;
    EXPECT_EQ(c.bytes, m.GetSize());
  }
  tq7PBinMem sized(10);
  EXPECT_EQ(64u, sized.GetCapacity());
  EXPECT_EQ(10u, sized.GetSize());
  tq7PBinMem none(0u);
  EXPECT_FALSE(none.IsOpen());
}

TEST_F(MemStreamTest, SeekBeyondTheEndGrowsAndNegativeFails) {
  tq7PBinMem m;
  EXPECT_EQ(1u, m.Seek(100, 0));
  EXPECT_EQ(100u, m.GetSize());
  EXPECT_EQ(128u, m.GetCapacity());
  EXPECT_EQ(100u, m.GetPosition());
  EXPECT_EQ(0u, m.Seek(-1, 0));
  // From position 100 this would land on -1, so it is refused and the position stays; -10 from the
  // end gives 90.
  EXPECT_EQ(0u, m.Seek(-101, 1));
  EXPECT_EQ(100u, m.GetPosition());
  EXPECT_EQ(1u, m.Seek(-10, 2));
  EXPECT_EQ(90u, m.GetPosition());
  ClearError();
  EXPECT_EQ(0u, m.Seek(0, 3));
  EXPECT_EQ(9, ErrorType());
  EXPECT_EQ(90u, m.GetPosition());
}

// A seek or a resize past the end reads back zeros in the gap, even where the
// grown block reuses a freed one full of old bytes.
TEST_F(MemStreamTest, GapsPastTheEndReadAsZeros) {
  for (bool bySeek : {true, false}) {
    // 3005 bytes round up to 47 * 64 = 3008, the size of this block, so the heap is likely to hand
    // the same memory, full of 0xA5, to the growing stream.
    void* old = TQ7Alloc(3008);
    ASSERT_NE(nullptr, old);
    std::memset(old, 0xA5, 3008);
    TQ7Free(old);
    tq7PBinMem m;
    ASSERT_EQ(6u, m.Write("abcdef", 6));
    if (bySeek) {
      ASSERT_EQ(1u, m.Seek(3005, 0));
    } else {
      ASSERT_EQ(1u, m.SetSize(3005));
    }
    ASSERT_EQ(3005u, m.GetSize());
    EXPECT_EQ(0, std::memcmp(m.GetData(), "abcdef", 6));
    uint32 nonZero = 0;
    for (uint32 i = 6; i < 3005; ++i) nonZero += m.GetData()[i] != 0;
    EXPECT_EQ(0u, nonZero) << (bySeek ? "seek" : "resize");
  }
}

TEST_F(MemStreamTest, CallerMemoryNeverGrows) {
  uint8 block[8] = {0};
  tq7PBinMem m(block, 8);
  EXPECT_EQ(8u, m.GetSize());
  uint8 ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  ClearError();
  // The write is all or nothing: eight of the ten bytes would fit, yet block[0] stays 0.
  EXPECT_EQ(0u, m.Write(ten, 10));
  EXPECT_EQ(12, ErrorType());
  EXPECT_EQ(0u, m.GetPosition());
  EXPECT_EQ(8u, m.GetSize());
  EXPECT_EQ(0, block[0]);
  EXPECT_EQ(8u, m.Write(ten, 8));
  EXPECT_EQ(0u, m.WriteUInt8(1));
  EXPECT_EQ(0u, m.Seek(9, 0));
  EXPECT_EQ(1u, m.SetSize(2));
  ClearError();
  EXPECT_EQ(0u, m.ShrinkCapacity(4));
  EXPECT_EQ(12, ErrorType());
  EXPECT_EQ(block, m.GetData());
  m.Close();
  EXPECT_EQ(nullptr, m.GetData());
  EXPECT_EQ(8, block[7]);  // the caller's bytes stay
}

TEST_F(MemStreamTest, SetSizeClipsThePosition) {
  tq7PBinMem m;
  m.Seek(8, 0);
  EXPECT_EQ(1u, m.SetSize(5));
  EXPECT_EQ(5u, m.GetPosition());
  EXPECT_EQ(1u, m.SetSize(200));
  EXPECT_EQ(256u, m.GetCapacity());
  EXPECT_EQ(5u, m.GetPosition());
}

TEST_F(MemStreamTest, RemoveMovesTheRestDown) {
  tq7PBinMem m;
  for (uint8 i = 0; i < 10; ++i) m.WriteUInt8(i);
  // Eight bytes exist from offset 2 on, so the count of 100 is cut to 8. The position, 10 before,
  // is pulled back to the new end.
  EXPECT_EQ(8u, m.Remove(2, 100));
  EXPECT_EQ(2u, m.GetSize());
  EXPECT_EQ(2u, m.GetPosition());
  EXPECT_EQ(64u, m.GetCapacity());
  for (uint8 i = 2; i < 10; ++i) m.WriteUInt8(i);
  EXPECT_EQ(3u, m.Remove(1, 3));
  EXPECT_EQ((std::vector<uint8>{0, 4, 5, 6, 7, 8, 9}), std::vector<uint8>(m.GetData(), m.GetData() + 7));
  EXPECT_EQ(0u, m.Remove(0, 0));
  EXPECT_EQ(0u, m.Remove(8, 1));
}

TEST_F(MemStreamTest, CopyToChecksTheRangeAndShortWrites) {
  tq7PBinMem m;
  uint8 ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  m.Write(ten, 10);
  tq7PBinMem dst;
  ClearError();
  EXPECT_EQ(0u, m.CopyTo(dst, 0, 0, 20));
  EXPECT_EQ(9, ErrorType());
  EXPECT_EQ(0u, dst.GetSize());
  // A count of 0 means the rest of the source: bytes 4 to 9 land at offset 2, which makes the size
  // 8.
  EXPECT_EQ(1u, m.CopyTo(dst, 4, 2, 0));
  EXPECT_EQ(8u, dst.GetSize());
  EXPECT_EQ(0, memcmp(dst.GetData() + 2, ten + 4, 6));
  EXPECT_EQ(10u, m.GetPosition());
  uint8 small[4];
  tq7PBinMem fixed(small, 4);
  ClearError();
  EXPECT_EQ(0u, m.CopyTo(fixed, 0, 0, 6));
  EXPECT_EQ(2, ErrorType());
  // Into itself, even when that grows the block.
  EXPECT_EQ(1u, m.CopyTo(m, 0, 60, 10));
  // 60 + 10 passes the capacity of 64, so the block may move during the copy; a source pointer
  // taken before the growth would then dangle.
  EXPECT_EQ(70u, m.GetSize());
  EXPECT_EQ(0, memcmp(m.GetData() + 60, ten, 10));
}

TEST_F(MemStreamTest, CopyFromFillsAtTheDestinationPosition) {
  tq7PBinMem src;
  src.WriteString("abcdef");
  tq7PBinMem m;
  EXPECT_EQ(1u, m.CopyFrom(src, 2, 3, 0));
  EXPECT_EQ(7u, m.GetSize());
  EXPECT_EQ(0, memcmp(m.GetData() + 3, "cdef", 4));
  EXPECT_EQ(4u, m.GetPosition());
  ClearError();
  EXPECT_EQ(0u, m.CopyFrom(src, 4, 0, 5));
  EXPECT_EQ(2, ErrorType());
  // The position never passes the data.
  m.SeekToEnd();
  EXPECT_EQ(1u, m.CopyFrom(src, 0, 0, 2));
  EXPECT_LE(m.GetPosition(), m.GetSize());
}

TEST_F(MemStreamTest, CreateAndAttach) {
  uint8 block[16];
  tq7PBinMem m;
  // With true the block is taken as empty room, size 0 and capacity 16; with false its 16 bytes
  // already count as data.
  EXPECT_EQ(1u, m.Attach(block, 16, true));
  EXPECT_EQ(0u, m.GetSize());
  EXPECT_EQ(16u, m.GetCapacity());
  EXPECT_EQ(1u, m.Attach(block, 16, false));
  EXPECT_EQ(16u, m.GetSize());
  EXPECT_EQ(1u, m.Create(100, false));
  EXPECT_NE(block, m.GetData());
  EXPECT_EQ(100u, m.GetSize());
  EXPECT_EQ(128u, m.GetCapacity());
  uint8* owned = m.GetData();
  EXPECT_EQ(1u, m.Create(50, true));
  // The 128 bytes held already suffice for 50, so the same block is kept and just the size
  // restarts at 0.
  EXPECT_EQ(owned, m.GetData());
  EXPECT_EQ(0u, m.GetSize());
  EXPECT_EQ(128u, m.GetCapacity());
  // The created block is the stream's own: it grows, unlike attached memory.
  EXPECT_EQ(1u, m.Seek(200, 0));
  EXPECT_EQ(256u, m.GetCapacity());
}

TEST_F(MemStreamTest, ShrinkCapacityGivesMemoryBack) {
  tq7PBinMem m;
  m.Seek(300, 0);
  uint32 before = Usage();
  // A target above the current capacity succeeds without growing: 300 bytes took 320, and 320 it
  // stays. A real shrink is exact, 10 and not 64.
  EXPECT_EQ(1u, m.ShrinkCapacity(400));
  EXPECT_EQ(320u, m.GetCapacity());
  m.SetSize(10);
  EXPECT_EQ(1u, m.ShrinkCapacity(10));
  EXPECT_EQ(10u, m.GetCapacity());
  EXPECT_LT(Usage(), before);
  m.SetSize(0);
  EXPECT_EQ(1u, m.ShrinkCapacity(0));
  EXPECT_FALSE(m.IsOpen());
}

TEST_F(MemStreamTest, HugeSizesAndPositionsAreRefused) {
  tq7PBinMem m;
  m.WriteUInt32(7);
  // 1 << 32 and 1 << 40 become 0 when cut to 32 bits. 0xFFFFFFFF - 63 does fit, but rounding it up
  // to the next step of 64 gives 1 << 32, which wraps to 0.
  const int64 huge[] = {int64(1) << 32, int64(0xFFFFFFFFu) - 63, int64(1) << 40};
  for (int64 h : huge) {
    ClearError();
    EXPECT_EQ(0u, m.Seek(h, 0)) << h;
    EXPECT_EQ(0u, m.SetSize(uint64(h))) << h;
    EXPECT_EQ(9, ErrorType());
    EXPECT_EQ(4u, m.GetSize());
    EXPECT_EQ(64u, m.GetCapacity());
  }
  EXPECT_EQ(0u, m.Create(0xFFFFFFF0u, false));
  tq7PBinMem src;
  src.WriteUInt8(1);
  EXPECT_EQ(0u, m.CopyFrom(src, 0, 0xFFFFFFF0u, 1));
}

TEST_F(MemStreamTest, FailedGrowthKeepsTheData) {
  tq7PBinMem m;
  m.WriteString("keep");
  FailHeap::On() = false;
  wayline_test::ReplaceHeap(&FailHeap::Malloc, &FailHeap::Realloc);
  FailHeap::On() = true;
  std::vector<uint8> big(1000, 1);
  uint32 written = m.Write(big.data(), 1000);
  // The heap is put back before the first check, because a failing ASSERT leaves the test at once
  // and later tests would inherit the failing heap.
  FailHeap::On() = false;
  wayline_test::ReplaceHeap(nullptr, nullptr);
  EXPECT_EQ(0u, written);
  ASSERT_TRUE(m.IsOpen());
  EXPECT_EQ(4u, m.GetSize());
  EXPECT_EQ(0, memcmp(m.GetData(), "keep", 4));
}

TEST_F(MemStreamTest, TypedReadAtTheEndMovesNothing) {
  tq7PBinMem m;
  m.WriteUInt16(0x0102);
  m.Seek(1, 0);
  uint16 v;
  EXPECT_EQ(0u, m.ReadUInt16(&v));
  EXPECT_EQ(1u, m.GetPosition());
  EXPECT_EQ(1, m.GetStreamType());
}

}  // namespace
