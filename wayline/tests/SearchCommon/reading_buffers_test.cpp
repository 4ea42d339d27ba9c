// Reading buffers of a map, the search work buffers and the per-map registry.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "Platform/TQ7Platform.h"
#include "Platform/platform_fixture.h"
#include "SearchSys/inc/Common/BufferMgr.h"
#include "SearchSys/inc/Common/RoutePreferences.h"

namespace {

using testing_platform::PlatformTest;

// These tests pin down how a map's reading buffers are sized, locked and freed, and how the search
// work buffers and the per-map registry behave. Sizes come from the pure calculation SizesFor and
// are then handed to SetBufferSizes, after which readers stack scratch space in the main buffer by
// moving its used mark while holding lock 0. The last test reaches the same two buffer classes
// through a registry entry, whose destruction ends the life of both. The platform fixture supplies
// the granularity and the log that the checks read.
class ReadingBuffersTest : public PlatformTest {};

TEST_F(ReadingBuffersTest, SizesFollowTheLargestLinkAndTheTileBound) {
  // X = 10 x 100 points + 16 x 8 signs + 6 x 16 lanes = 1224.
  struct Case {
    // 0xFFFFFFFF stands for an unset bound. The main size is the largest of X + 20, the bounds
    // and, unless noMinimum is set, 2 MiB: the first row therefore gives 2097152, while the second
    // falls to 1224 + 20 = 1244.
    uint32 bound1, bound2;
    bool noMinimum;
    uint32 main;
  } cases[] = {
      {0, 0xFFFFFFFFu, false, 2097152},
      {0, 0xFFFFFFFFu, true, 1244},            // X + 20 above the raised bound 1024
      {4000000, 0xFFFFFFFFu, false, 4000000},  // a tile bound above 2 MiB
      {4000000, 5000000, true, 5000000},       // the larger second bound
      {4000000, 3000000, true, 4000000},
      {0xFFFFFFFFu, 0xFFFFFFFFu, true, 1244},  // an unset bound counts as 1024
  };
  // Only the main size may react to the bounds and the flag; the link and record sizes depend on
  // the link's counts alone, so they are the same for every row.
  for (const Case& c : cases) {
    uint32 s[4];
    CReadingBuffers::SizesFor(100, 8, 16, c.bound1, c.bound2, c.noMinimum, s);
    EXPECT_EQ(c.main, s[CReadingBuffers::EBUF_MAIN]) << c.bound1 << " " << c.bound2;
    EXPECT_EQ(1224u + 66624u, s[CReadingBuffers::EBUF_LINK]);
    EXPECT_EQ(1244u, s[CReadingBuffers::EBUF_RECORD]);
    EXPECT_EQ(1224u + 66624u, s[CReadingBuffers::EBUF_LINK2]);
  }
  uint32 s[4];
  // Here X is 10 x 10 = 100, so the record needs 120 bytes and the raised bound is 1024; the tile
  // bound of 2000 is above both and decides.
  CReadingBuffers::SizesFor(10, 0, 0, 2000, 0xFFFFFFFFu, true, s);
  EXPECT_EQ(2000u, s[0]) << "the tile block must fit";
}

TEST_F(ReadingBuffersTest, SizingKeepsBuffersOfUnchangedSizesAndFreesOnZero) {
  CReadingBuffers b;
  EXPECT_EQ(nullptr, b.GetBuffer(0));
  // The sizes go in index order: main, link, record, second link.
  b.SetBufferSizes(4096, 100, 50, 100);
  for (uint32 k = 0; k < 4; ++k) ASSERT_NE(nullptr, b.GetBuffer(k)) << k;
  EXPECT_EQ(4096u, b.GetBufferSize(CReadingBuffers::EBUF_MAIN));
  // The mark fills the whole record buffer, so reading byte 49 later checks the last byte of the
  // 50.
  std::memset(b.GetBuffer(2), 0x5A, 50);
  uint8* before = b.GetBuffer(2);
  b.SetBufferSizes(4096, 100, 50, 100);
  ASSERT_EQ(before, b.GetBuffer(2));
  EXPECT_EQ(0x5A, b.GetBuffer(2)[49]) << "contents kept";
  // A size of 0 drops that buffer and its recorded size, while the other sizes are passed
  // unchanged.
  b.SetBufferSizes(4096, 100, 0, 100);
  EXPECT_EQ(nullptr, b.GetBuffer(2));
  EXPECT_EQ(0u, b.GetBufferSize(2));
  b.SetBufferSizes(0, 0, 0, 0);
  for (uint32 k = 0; k < 4; ++k) EXPECT_EQ(nullptr, b.GetBuffer(k)) << k;
  // Valid indices are 0 to 3, and index 4 gives null for locks and buffers alike. Locks do not
  // depend on the buffers: lock 3 is still there after every size was set to 0.
  EXPECT_EQ(nullptr, b.GetLock(4));
  EXPECT_NE(nullptr, b.GetLock(3));
  EXPECT_EQ(nullptr, b.GetBuffer(4));
}

TEST_F(ReadingBuffersTest, UsedMarkBeyondTheMainBufferIsReported) {
  CReadingBuffers b;
  b.SetBufferSizes(1000, 0, 0, 0);
  // The mark may equal the size, which means a full buffer; only 1001 of 1000 trips the logged
  // check. The value is stored all the same, so the report does not clamp it.
  b.SetUsed(1000);
  EXPECT_EQ(0, log->Count("(uint32)val<=m_nSize1"));
  b.SetUsed(1001);
  EXPECT_EQ(1, log->Count("(uint32)val<=m_nSize1"));
  EXPECT_EQ(1001u, b.GetUsed());
}

// Readers on several threads stack their scratch space in the main buffer
// under lock 0 and take a link buffer lock inside it, as record reads do.
TEST_F(ReadingBuffersTest, ReadersOnSeveralThreadsShareTheMainBuffer) {
  CReadingBuffers b;
  b.SetBufferSizes(1 << 16, 256, 64, 256);
  std::vector<std::thread> threads;
  // One counter per thread: each thread writes only its own element, and the totals are read after
  // the join.
  std::vector<int> bad(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&b, &bad, t] {
      for (int i = 0; i < 500; ++i) {
        CReadingBuffersLock main(&b, CReadingBuffers::EBUF_MAIN);
        // The mark is read and moved under the lock, so the 64 bytes from u on belong to this
        // reader until it puts the mark back.
        const uint32 u = b.GetUsed();
        b.SetUsed(u + 64);
        uint8* scratch = b.GetBuffer(0) + u;
        std::memset(scratch, t + 1, 64);
        {
          // A nested read stacks above its caller.
          CReadingBuffersLock again(&b, CReadingBuffers::EBUF_MAIN);
          // The same thread takes lock 0 a second time, so the lock has to be re-entrant. v is u +
          // 64 here, which puts the 0xEE bytes directly behind the outer scratch space.
          const uint32 v = b.GetUsed();
          b.SetUsed(v + 32);
          std::memset(b.GetBuffer(0) + v, 0xEE, 32);
          b.SetUsed(v);
        }
        {
          // Odd threads use the second link buffer (index 3), even ones the first (index 1). The
          // link lock is taken inside the main one in every thread; a reversed order somewhere
          // could deadlock.
          CReadingBuffersLock link(&b, t % 2 ? CReadingBuffers::EBUF_LINK2 : CReadingBuffers::EBUF_LINK);
          b.GetBuffer(t % 2 ? 3 : 1)[0] = uint8(t);
        }
        // Any byte other than t + 1 means that the nested read or another thread wrote into this
        // reader's space.
        for (int k = 0; k < 64; ++k) bad[size_t(t)] += scratch[k] != t + 1;
        // The mark must go back before the lock is released at the end of the loop body, or the
        // next reader would stack above space nobody uses.
        b.SetUsed(u);
      }
    });
  }
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(0, bad[size_t(t)]) << t;
  EXPECT_EQ(0u, b.GetUsed());
}

TEST_F(ReadingBuffersTest, WorkBufferSizes) {
  CAlgorithmsBuffer a;
  const uint32 grain = uint32(1) << tq7PSystem::Get()->GetGranularityShift();
  ASSERT_TRUE(a.InitBuffer(CAlgorithmsBuffer::EBUF_AUX, 20001, true));
  EXPECT_EQ(20001u, a.GetBufferSize(CAlgorithmsBuffer::EBUF_AUX)) << "exact";
  ASSERT_TRUE(a.InitBuffer(CAlgorithmsBuffer::EBUF_DATA, 20001, true));
  // The data buffer is rounded up to whole allocation grains: with a grain of 4096, 20001 would
  // become 20480.
  EXPECT_EQ((20001u + grain - 1) / grain * grain, a.GetBufferSize(CAlgorithmsBuffer::EBUF_DATA));
  ASSERT_TRUE(a.InitBuffer(CAlgorithmsBuffer::EBUF_HASHTABLE, 64, false));
  EXPECT_TRUE(a.IsValid(CAlgorithmsBuffer::EBUF_HASHTABLE));
  // Asking for 0 bytes succeeds and leaves the buffer empty and not valid.
  ASSERT_TRUE(a.InitBuffer(CAlgorithmsBuffer::EBUF_DATA, 0, false));
  EXPECT_FALSE(a.IsValid(CAlgorithmsBuffer::EBUF_DATA));
  EXPECT_EQ(0u, a.GetBufferSize(CAlgorithmsBuffer::EBUF_DATA));
  // Adding grain - 1 to this size in 32 bits would wrap to grain - 2 and round down to 0, so the
  // request has to be refused.
  EXPECT_FALSE(a.InitBuffer(CAlgorithmsBuffer::EBUF_DATA, 0xFFFFFFFFu, false)) << "no wrap of the rounding";
  a.Release();
  EXPECT_FALSE(a.IsValid(CAlgorithmsBuffer::EBUF_AUX));
  EXPECT_FALSE(a.IsValid(CAlgorithmsBuffer::EBUF_HASHTABLE));
}

TEST_F(ReadingBuffersTest, RegistryHoldsOneEntryPerKeyAndThePreferences) {
  ASSERT_EQ(nullptr, TSearchResourcesRegistry::Get());
  ASSERT_TRUE(TSearchResourcesRegistry::Create());
  TSearchResourcesRegistry* r = TSearchResourcesRegistry::Get();
  ASSERT_NE(nullptr, r);
  EXPECT_EQ(r, tq7Platform::GetStaticDataSlot(1));
  ASSERT_NE(nullptr, r->GetRoutePreferences());
  EXPECT_NEAR(110, r->GetRoutePreferences()->GetSpeed(0), 1e-12);
  TSearchResourcesEntry* e = r->FindOrCreateEntry(5);
  ASSERT_NE(nullptr, e);
  EXPECT_EQ(e, r->FindOrCreateEntry(5));
  // The second key differs from 5 only above bit 31, so a lookup that cut keys to 32 bits would
  // return the same entry.
  TSearchResourcesEntry* other = r->FindOrCreateEntry(5 | (uint64(1) << 32));
  EXPECT_NE(e, other);
  // Looking an entry up does not count as a reference: after two lookups of key 5 the count is
  // still 0.
  EXPECT_EQ(0u, e->referenceCount);
  EXPECT_EQ(nullptr, e->sharedReader);
  EXPECT_EQ(2u, r->GetEntryCount());
  e->readingBuffers.SetBufferSizes(100, 100, 100, 100);
  e->algorithmsBuffer.InitBuffer(CAlgorithmsBuffer::EBUF_DATA, 100, false);
  TSearchResourcesRegistry::Destroy();  // frees the buffers of every entry
  EXPECT_EQ(nullptr, TSearchResourcesRegistry::Get());
}

}  // namespace
