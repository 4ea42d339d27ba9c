// The settled-edge table of the Trellis search: chunk sizes, growth without
// rehashing, double hashing and its failure paths.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/platform_fixture.h"
#include "SearchSys/RoutingTrellis/RutHashTable.h"
#include "support/run_command.h"

namespace {

using testing_platform::FailingHeap;

// Tests work on the table directly: MoveToNextHT opens chunks, FindOrInsert fills them and Find
// reads across them.
class RutHashTableTest : public testing_platform::PlatformTest {
 protected:
  // Fills `n` new keys (tile 1, words 0, 2, 4, ...) and returns their entries.
  std::vector<SSetlEdge*> Fill(CRutHashTable& t, uint32 n, uint32 firstWord = 0) {
    // The keys must not be in the table yet. Filling stops at the first refusal, so callers check
    // the returned size before they index the entries, and word ranges of separate calls must not
    // overlap.
    std::vector<SSetlEdge*> out;
    for (uint32 i = 0; i < n; ++i) {
      // Starting from true shows that FindOrInsert itself reports a new key as not found.
      bool found = true;
      SSetlEdge* e = t.FindOrInsert(1, firstWord + 2 * i, found);
      EXPECT_NE(nullptr, e) << i;
      EXPECT_FALSE(found) << i;
      if (!e) break;
      e->nFlags = 0x02000000u | i;  // the caller's payload
      out.push_back(e);
    }
    return out;
  }
  // Asks the external factor command, so the expected primes do not come from the table's own
  // code. A composite number prints several factors and fails the comparison.
  static bool IsPrimeByFactor(uint32 n) {
    // "n: n" is what factor prints for a prime.
    const std::string out = wayline_test::RunCommand("factor " + std::to_string(n));
    return out == std::to_string(n) + ": " + std::to_string(n) + "\n";
  }
};

// The three allowances are 50, 20 and 30 percent of the initial size and add up to it. For 1000,
// chunk 0 may take 500 entries; 500 / 0.7 is cut to 714, and the next prime is 719.
TEST_F(RutHashTableTest, ChunkCapacitiesAreTheSmallestPrimesAboveTheirAllowanceAtTheLoadFactor) {
  struct Case {
    uint32 initialSize;
    uint32 allowance[3];
  } cases[] = {
      {1000, {500, 200, 300}},
      {300000, {150000, 60000, 90000}},
      {1400000, {700000, 280000, 420000}},
      {1600000, {800000, 320000, 480000}},
  };
  for (const Case& c : cases) {
    CRutHashTable t;
    t.SetInitialSize(c.initialSize);
    t.SetLoadFactor(0.7);
    t.SetGrowthAllowed(true);
    for (uint32 k = 0; k < 3; ++k) {
      ASSERT_TRUE(t.MoveToNextHT()) << c.initialSize << " chunk " << k;
      const CRutHTCore& chunk = t.GetChunk(k);
      EXPECT_EQ(int32(c.allowance[k]), chunk.m_nRemaining);
      // The division is done in float and cut to an integer, giving the lower bound for the
      // capacity. The loop below then tries each number from here up to the capacity, so a skipped
      // prime would show.
      const uint32 n = uint32(float(c.allowance[k]) / 0.7f);
      ASSERT_GE(chunk.m_nCapacity, n);
      EXPECT_TRUE(IsPrimeByFactor(chunk.m_nCapacity)) << chunk.m_nCapacity;
      for (uint32 m = n; m < chunk.m_nCapacity; ++m) EXPECT_FALSE(IsPrimeByFactor(m)) << m << " is a smaller prime";
    }
    EXPECT_FALSE(t.MoveToNextHT()) << "three chunks at most";
  }
}

// The allowance, not the slot count, triggers growth: chunk 0 has 71 slots but takes only 50 keys.
TEST_F(RutHashTableTest, GrowthOpensTheNextChunkAndKeepsOlderKeys) {
  CRutHashTable t;
  t.SetInitialSize(100);  // allowances 50, 20, 30
  t.SetGrowthAllowed(true);
  ASSERT_TRUE(t.MoveToNextHT());
  std::vector<SSetlEdge*> first = Fill(t, 50);
  ASSERT_EQ(50u, first.size());
  EXPECT_EQ(1u, t.GetChunkCount());
  // The 51st key opens chunk 1 and is stored there.
  std::vector<SSetlEdge*> second = Fill(t, 20, 1000);
  ASSERT_EQ(20u, second.size());
  EXPECT_EQ(2u, t.GetChunkCount());
  const CRutHTCore& c1 = t.GetChunk(1);
  EXPECT_TRUE(second[0] >= c1.m_pTable && second[0] < c1.m_pTable + c1.m_nCapacity);
  std::vector<SSetlEdge*> third = Fill(t, 30, 5000);
  ASSERT_EQ(30u, third.size());
  EXPECT_EQ(3u, t.GetChunkCount());
  // Full: an insertion is refused (the table cannot grow, whether the key
  // is new or not); every old key is still found.
  bool found = true;
  EXPECT_EQ(nullptr, t.FindOrInsert(1, 99999, found));
  // Word 0 is already stored, yet a full table refuses this call too. Code that only wants an
  // existing entry has to use Find.
  EXPECT_EQ(nullptr, t.FindOrInsert(1, 0, found));
  EXPECT_EQ(nullptr, t.Find(1, 99999));
  for (uint32 i = 0; i < 50; ++i) {
    // The same addresses come back after two more chunks were opened, so entry pointers held by a
    // caller stay valid through growth.
    EXPECT_EQ(first[i], t.Find(1, 2 * i));
    EXPECT_EQ(0x02000000u | i, first[i]->nFlags) << "payload untouched";
  }
  for (uint32 i = 0; i < 20; ++i) EXPECT_EQ(second[i], t.Find(1, 1000 + 2 * i));
  for (uint32 i = 0; i < 30; ++i) EXPECT_EQ(third[i], t.Find(1, 5000 + 2 * i));
}

// Growth is off unless a caller allows it. The first chunk can still be opened, and its 50 entries
// are then the limit.
TEST_F(RutHashTableTest, WithoutGrowthTheInsertPastChunkZeroIsRefused) {
  CRutHashTable t;
  t.SetInitialSize(100);
  ASSERT_TRUE(t.MoveToNextHT());
  ASSERT_EQ(50u, Fill(t, 50).size());
  bool found = true;
  EXPECT_EQ(nullptr, t.FindOrInsert(1, 777, found));
  EXPECT_EQ(1u, t.GetChunkCount());
  EXPECT_NE(nullptr, t.Find(1, 0)) << "existing keys are still found";
}

// All five keys start at slot 3. 20 and 37 leave 3 when divided by 17, while 0x10003 ^ (1 << 16)
// and 0x20003 ^ (2 << 16) both give exactly 3. Equal hashed words therefore prove nothing, and a
// lookup has to compare tile and word separately.
TEST_F(RutHashTableTest, CollidingAndCancellingKeysAreToldApart) {
  CRutHashTable t;
  t.SetInitialSize(20);  // chunk 0: 10 entries, trunc(10 / 0.7) = 14 -> 17 slots
  ASSERT_TRUE(t.MoveToNextHT());
  ASSERT_EQ(17u, t.GetChunk(0).m_nCapacity);
  // Home slot (word ^ tile << 16) mod 17: words 3, 20, 37 of tile 0 share
  // slot 3; tile 1 with word 0x10000 ^ 3 and tile 0 with word 3 have the
  // same hashed word (the key pair cancels).
  struct Key {
    uint32 tile, word;
  } keys[] = {{0, 3}, {0, 20}, {0, 37}, {1, 0x10000u ^ 3u}, {2, 0x20000u ^ 3u}};
  std::set<SSetlEdge*> slots;
  for (const Key& k : keys) {
    bool found = true;
    SSetlEdge* e = t.FindOrInsert(k.tile, k.word, found);
    ASSERT_NE(nullptr, e);
    EXPECT_FALSE(found) << k.tile << "/" << k.word;
    slots.insert(e);
  }
  EXPECT_EQ(5u, slots.size());
  for (const Key& k : keys) {
    SSetlEdge* e = t.Find(k.tile, k.word);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(k.tile, e->nTileId);
    EXPECT_EQ(k.word, e->nLink);
  }
  EXPECT_EQ(&t.GetChunk(0).m_pTable[3], t.Find(0, 3)) << "the first key sits at its home slot";
  // Tile 1 and word 3 are both stored, but not together, so a match on only one half of the key
  // would wrongly succeed here.
  EXPECT_EQ(nullptr, t.Find(1, 3));
  EXPECT_EQ(nullptr, t.Find(0, 0x10000u ^ 3u));
}

// The megabytes come from the slots allocated, while the spaces count permitted entries in units
// of 1024: 280000 gives 273k, and 700000 + 280000 gives 957k.
TEST_F(RutHashTableTest, ResizeIsLoggedWithItsSizes) {
  CRutHashTable t;
  t.SetInitialSize(1400000);
  t.SetGrowthAllowed(true);
  for (int k = 0; k < 3; ++k) ASSERT_TRUE(t.MoveToNextHT());
  // Chunk capacities of 700000, 280000 and 420000 entries.
  const double mb = 1048576.0, slot = double(sizeof(SSetlEdge));
  const double c0 = t.GetChunk(0).m_nCapacity * slot / mb, c1 = t.GetChunk(1).m_nCapacity * slot / mb;
  char want[200];
  snprintf(want, sizeof want,
           "Routing: HashTable Resize: 1 chunk, Alloc: %.2fMB  Total: %.2fMB;  Cur Space: 273k, Total Space: 957k", c1,
           c0 + c1);
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_INFO, want)) << want;
  EXPECT_EQ(1, log->Count("Routing: HashTable Resize: 0 chunk, ")) << "one line per chunk";
  EXPECT_EQ(1, log->Count("Cur Space: 410k, Total Space: 1367k"));
}

// A chunk that could not be allocated is not counted, so the table stays empty rather than half
// set up.
TEST_F(RutHashTableTest, AFailedChunkAllocationIsLoggedAndRefused) {
  CRutHashTable t;
  t.SetInitialSize(1000);  // chunk 0: 719 slots
  FailingHeap::Install(1000);
  EXPECT_FALSE(t.MoveToNextHT());
  // The failing heap is removed right after the call, which confines the failure to the table's
  // own allocation.
  FailingHeap::Remove();
  EXPECT_EQ(0u, t.GetChunkCount());
  std::ostringstream bytes;
  bytes << "Failed to allocate " << 719 * sizeof(SSetlEdge) << " bytes for routing hash table";
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_ERROR, bytes.str()));
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_ERROR, "Routing: HashTable Allocation failed: 0 chunk, InitSize[1000]"));
  bool found = true;
  FailingHeap::Install(1000);
  // With no chunk open, the insertion has to obtain one first; when that fails it returns null,
  // and callers must check for it.
  EXPECT_EQ(nullptr, t.FindOrInsert(1, 2, found)) << "no chunk, none can be made";
  FailingHeap::Remove();
}

}  // namespace
