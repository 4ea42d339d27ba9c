// The zone cache: its size from the wanted count and load, the probe
// sequence of its hash, the most-recently-used order, a full cache and the
// observer's part in adding and dropping zones.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Engine/Utils/ZonesCache.h"
#include "platform_fixture.h"
#include "support/zone_cache_observer.h"

namespace {

using Info = wayline_test::ZoneInfo;

using Observer = wayline_test::ZoneCacheObserver;

typedef TZoneCache<uint32, uint32, Info*> Cache;

class ZoneCacheTest : public testing_platform::PlatformTest {
 protected:
  void TearDown() override {
    cache.DropAllZones(true);
    PlatformTest::TearDown();
  }
  Observer observer;
  Cache cache{&observer};
};

TEST_F(ZoneCacheTest, SizeFollowsTheWantedCountAndLoad) {
  struct Case {
    uint32 n;
    float f;
    uint32 buckets, entries;
  } cases[] = {
      {0, 0.7f, 3, 2},        // at least 3 buckets
      {10, 0.7f, 17, 11},     // 15.3 -> 17, 11.9 -> 11
      {573, 0.7f, 821, 574},  // a small map's tile cache
      {100, 1.0f, 101, 101},
      {1000, 0.5f, 2003, 1001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    ASSERT_TRUE(cache.Build(c.n, c.f));
    EXPECT_EQ(c.buckets, cache.GetBucketCount());
    EXPECT_EQ(c.entries, cache.GetEntryCount());
  }
  EXPECT_FALSE(cache.Build(10, 0.0f));
  EXPECT_EQ(0u, cache.GetEntryCount());
  Cache::TEntry* e = nullptr;
  EXPECT_EQ(0, cache.FindOrAdd(5, e, true));
  EXPECT_EQ(nullptr, e);
}

// Keys that meet in the first bucket go on by size - 2 - (first mod (size - 2)).
TEST_F(ZoneCacheTest, CollidingKeysProbeByTheSecondHash) {
  ASSERT_TRUE(cache.Build(10, 0.7f));  // 17 buckets
  Cache::TEntry *a = nullptr, *b = nullptr, *c = nullptr;
  EXPECT_EQ(0, cache.FindOrAdd(5, a, true));
  EXPECT_EQ(0, cache.FindOrAdd(22, b, true));
  EXPECT_EQ(0, cache.FindOrAdd(39, c, true));
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(5u, a->bucket);
  EXPECT_EQ(15u, b->bucket);  // 5 + (15 - 5)
  EXPECT_EQ(8u, c->bucket);   // 15 + 10 - 17
  Cache::TEntry* again = nullptr;
  EXPECT_EQ(1, cache.FindOrAdd(39, again, false));
  EXPECT_EQ(c, again);
  EXPECT_EQ(b, cache.Lookup(22, false));
  EXPECT_EQ(nullptr, cache.Lookup(56, false));
  // the empty-bucket key cannot be stored
  Cache::TEntry* none = nullptr;
  EXPECT_EQ(0, cache.FindOrAdd(0xFFFFFFFFu, none, true));
  EXPECT_EQ(nullptr, none);
  EXPECT_EQ(3u, cache.GetUsedCount());
}

TEST_F(ZoneCacheTest, AFullCacheEvictsNothing) {
  ASSERT_TRUE(cache.Build(4, 0.7f));  // 7 buckets, 4 entries
  ASSERT_EQ(4u, cache.GetEntryCount());
  Cache::TEntry* e = nullptr;
  for (uint32 k = 1; k <= 4; ++k) {
    EXPECT_EQ(0, cache.LoadZone(k * 100, e));
    ASSERT_NE(nullptr, e);
  }
  EXPECT_EQ(0, cache.LoadZone(500, e));
  EXPECT_EQ(nullptr, e);
  EXPECT_EQ(nullptr, cache.Lookup(500, false));
  for (uint32 k = 1; k <= 4; ++k) EXPECT_NE(nullptr, cache.Lookup(k * 100, false)) << k;
  EXPECT_TRUE(observer.released.empty());
  EXPECT_TRUE(observer.named.empty());  // no file given up
  // an entry freed again takes the next zone
  cache.Remove(cache.Lookup(300, false));
  EXPECT_EQ(0, cache.LoadZone(500, e));
  EXPECT_NE(nullptr, e);
  EXPECT_EQ(nullptr, cache.Lookup(300, false));
}

// With zones the observer lets go, the least recently used one goes first,
// with its file; looking up with touch makes a zone recent.
TEST_F(ZoneCacheTest, TheLeastRecentlyUsedEvictableZoneGoes) {
  ASSERT_TRUE(cache.Build(2, 0.7f));  // 5 buckets, 3 entries
  Cache::TEntry* e = nullptr;
  for (uint32 k : {1u, 2u, 3u}) cache.LoadZone(k, e);
  observer.evictable = {1, 2, 3};
  cache.Lookup(1, true);  // order now 1, 3, 2
  EXPECT_EQ(0, cache.LoadZone(4, e));
  ASSERT_NE(nullptr, e);
  EXPECT_EQ(nullptr, cache.Lookup(2, false));
  EXPECT_EQ(std::vector<uint32>{2}, observer.named);
  ASSERT_EQ(1u, observer.released.size());
  observer.evictable = {1};  // 3 is older but stays
  EXPECT_EQ(0, cache.LoadZone(5, e));
  EXPECT_NE(nullptr, e);
  EXPECT_EQ(nullptr, cache.Lookup(1, false));
  EXPECT_NE(nullptr, cache.Lookup(3, false));
  std::vector<uint32> order;
  cache.ForEachZone([&](uint32 key, Cache::TEntry&) { order.push_back(key); });
  EXPECT_EQ((std::vector<uint32>{5, 4, 3}), order);
}

TEST_F(ZoneCacheTest, ARefusedZoneInfoFreesTheEntry) {
  ASSERT_TRUE(cache.Build(2, 0.7f));
  observer.refuse = true;
  Cache::TEntry* e = nullptr;
  EXPECT_EQ(0, cache.LoadZone(7, e));
  EXPECT_EQ(nullptr, e);
  EXPECT_EQ(0u, cache.GetUsedCount());
  EXPECT_EQ(nullptr, cache.Lookup(7, false));
  observer.refuse = false;
  EXPECT_EQ(0, cache.LoadZone(7, e));
  ASSERT_NE(nullptr, e);
  EXPECT_EQ(1, cache.LoadZone(7, e));
  // releasing a zone file: its data, the map's tiles, the file
  cache.SetMapId(9);
  cache.ReleaseZoneFile(7, e, true);
  EXPECT_EQ(std::vector<uint32>{7}, observer.reloaded);
  EXPECT_EQ(std::vector<uint32>{7}, observer.named);
  // dropping every zone releases each and frees the infos; map id 0
  cache.LoadZone(8, e);
  observer.released.clear();
  cache.DropAllZones(false);
  EXPECT_EQ(2u, observer.released.size());
  EXPECT_EQ(1, observer.freedAll);
  EXPECT_EQ(0u, cache.GetMapId());
  EXPECT_EQ(0u, cache.GetUsedCount());
  EXPECT_EQ(3u, cache.GetEntryCount());  // the tables stay
  EXPECT_EQ(0, cache.LoadZone(8, e));
  EXPECT_NE(nullptr, e);
}

}  // namespace
