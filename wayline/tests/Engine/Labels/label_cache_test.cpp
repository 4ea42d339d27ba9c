// The label texture caches: sizes, least-recently-used eviction, the reserved
// key, clearing and probing past evicted keys.
#include <gtest/gtest.h>

#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/stl/lru_data_cache.h"
#include "support/pinned_id_cache.h"

namespace {

struct Place {
  rectf rc;
};
// The default id of -1 is the value an entry must show again after Clear, so a kept id can be told
// from a reset one.
struct TexId {
  int32 id = -1;
};
typedef tq7std_ex::data_cache<Place, 1, uint64> PlaceCache;
typedef tq7std_ex::data_cache<TexId, 1, uint32> TexCache;

TEST(LabelCache, SizesFollowCapacityAndFillRatio) {
  struct Case {
    uint32 capacity;
    float ratio;
    // Entries are buckets times the ratio, rounded down: 150 / 0.6 asks for 250 buckets, 251 are
    // made, and 251 x 0.6 = 150.6 gives 150 entries. The entry count can therefore exceed the
    // capacity asked for, as with 101 for 100.
    uint32 buckets, entries;
  } cases[] = {{150, 0.6f, 251, 150}, {100, 0.8f, 127, 101}, {50, 0.6f, 89, 53}, {1, 1.0f, 3, 3}};
  for (const Case& c : cases) {
    PlaceCache cache(c.capacity, 1, c.ratio);
    EXPECT_EQ(c.buckets, cache.BucketCount()) << c.capacity;
    EXPECT_EQ(c.entries, cache.EntryCount()) << c.capacity;
  }
}

TEST(LabelCache, TheLeastRecentlyUsedIconIsEvicted) {
  PlaceCache cache(150, 1, 0.6f);
  Place* out = nullptr;
  for (uint64 k = 1; k <= 150; ++k) {
    // False means the key was absent; with true as the last argument the miss also claims an
    // entry, which the caller must fill.
    ASSERT_FALSE(cache.Find(k, out, true));
    ASSERT_NE(nullptr, out);
    out->rc = rectf(float(k), 0, 0, 0);
  }
  EXPECT_EQ(150u, cache.UsedCount());
  ASSERT_FALSE(cache.Find(151, out, true));
  EXPECT_EQ(1.0f, out->rc.left);  // the first icon's entry, still with its old value
  EXPECT_EQ(150u, cache.UsedCount());
  // Key 2 is looked up before key 1 because a miss on 1 inserts it, and that would evict 2 while 2
  // is the oldest.
  ASSERT_TRUE(cache.Find(2, out, true));
  EXPECT_EQ(2.0f, out->rc.left);
  EXPECT_FALSE(cache.Find(1, out, true));
}

TEST(LabelCache, AHitMovesTheEntryToTheFront) {
  TexCache cache(3, 1, 0.6f);  // seven buckets, four entries
  ASSERT_EQ(4u, cache.EntryCount());
  TexId* a; TexId* b; TexId* out;
  cache.Find(10, a, true);
  cache.Find(20, b, true);
  cache.Find(30, out, true);
  cache.Find(40, out, true);
  ASSERT_TRUE(cache.Find(10, out, true));
  EXPECT_EQ(a, out);
  // The hit on 10 leaves 20 as the oldest key, so 50 takes over the entry b points to.
  ASSERT_FALSE(cache.Find(50, out, true));
  EXPECT_EQ(b, out);
  for (uint32 k : {10u, 30u, 40u, 50u}) EXPECT_TRUE(cache.Find(k, out, false)) << k;
}

TEST(LabelCache, TheEmptyKeyIsNeverStored) {
  PlaceCache wide(150, 1, 0.6f);
  TexCache narrow(100, 1, 0.8f);
  // Starting from a non-null pointer shows that Find itself writes the null. The second pass shows
  // that the first did not store the key.
  Place* p = reinterpret_cast<Place*>(1);
  TexId* t = reinterpret_cast<TexId*>(1);
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(wide.Find(~uint64(0), p, true));
    EXPECT_EQ(nullptr, p);
    EXPECT_FALSE(narrow.Find(0xFFFFFFFFu, t, true));
    EXPECT_EQ(nullptr, t);
  }
  EXPECT_EQ(0u, wide.UsedCount());
  EXPECT_EQ(0u, narrow.UsedCount());
}

TEST(LabelCache, ClearingForgetsEveryKeyAndResetsTheEntries) {
  PlaceCache places(50, 1, 0.6f);
  TexCache textures(100, 1, 0.8f);
  Place* p;
  TexId* t;
  // Forty keys fit in both caches (53 and 101 entries), so nothing is evicted before Clear.
  for (uint32 k = 0; k < 40; ++k) {
    places.Find(k, p, true);
    p->rc = rectf(1, 2, 3, 4);
    textures.Find(k, t, true);
    t->id = int32(k) + 7;
  }
  places.Clear();
  textures.Clear();
  EXPECT_EQ(0u, places.UsedCount());
  EXPECT_EQ(0u, textures.UsedCount());
  for (uint32 k = 0; k < 40; ++k) {
    ASSERT_FALSE(places.Find(k, p, true)) << k;
    // Unlike an evicted entry, which keeps its old value, a cleared one comes back with its
    // default.
    EXPECT_TRUE(p->rc == rectf()) << k;
    ASSERT_FALSE(textures.Find(k, t, true)) << k;
    EXPECT_EQ(-1, t->id) << k;
  }
}

TEST(LabelCache, KeysProbedPastAnEvictedOneAreStillFound) {
  TexCache cache(3, 1, 0.6f);  // seven buckets, four entries
  ASSERT_EQ(7u, cache.BucketCount());
  ASSERT_EQ(4u, cache.EntryCount());
  TexId* out;
  const uint32 same[] = {0, 7, 14, 21};  // one home bucket
  for (uint32 k : same) {
    cache.Find(k, out, true);
    out->id = int32(k);
  }
  ASSERT_FALSE(cache.Find(28, out, true));  // evicts 0, the first of the chain
  EXPECT_EQ(0, out->id);
  out->id = 28;
  for (uint32 k : {7u, 14u, 21u, 28u}) {
    ASSERT_TRUE(cache.Find(k, out, true)) << k;
    EXPECT_EQ(int32(k), out->id);
  }
  // Passing false looks the key up without inserting it, so the check evicts nothing.
  EXPECT_FALSE(cache.Find(0, out, false));
}


TEST(LabelCache, PinnedEntriesAreSkippedAndAFullyPinnedCacheGivesNone) {
  wayline_test::PinnedIdCache<TexId> cache(3, 1, 0.6f, 1);  // four entries; those of id 1 stay
  TexId* out;
  const int32 ids[] = {1, 2, 1, 1};  // keys 10, 20, 30, 40; 10 is the least recent
  for (int i = 0; i < 4; ++i) {
    cache.Find(uint32(10 * (i + 1)), out, true);
    out->id = ids[i];
  }
  // Key 10 is older but holds the pinned id 1, so the entry of key 20 is reused.
  ASSERT_FALSE(cache.Find(50, out, true));
  ASSERT_NE(nullptr, out);
  EXPECT_EQ(2, out->id);  // the one that may go
  // Now all four entries hold the pinned id, so the next miss has nothing to evict and must give
  // null.
  out->id = 1;
  EXPECT_FALSE(cache.Find(60, out, true));
  EXPECT_EQ(nullptr, out);
  EXPECT_EQ(4u, cache.UsedCount());
  for (uint32 k : {10u, 30u, 40u, 50u}) EXPECT_TRUE(cache.Find(k, out, false)) << k;
  EXPECT_FALSE(cache.Find(20, out, false));
}

TEST(LabelCache, LookupsAllocateNothing) {
  PlaceCache cache(150, 1, 0.6f);
  // Usage is read after construction, so the cache's own storage is not counted.
  uint32 before = tq7PMemMgr::Get()->GetUsage();
  Place* out;
  for (uint32 i = 0; i < 10000; ++i) cache.Find((i * 2654435761u) % 400, out, true);
  EXPECT_EQ(before, tq7PMemMgr::Get()->GetUsage());
}

}  // namespace
