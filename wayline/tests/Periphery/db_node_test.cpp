// Record-database nodes loaded from table bytes, their records and the node
// cache.
#include <algorithm>
#include <cstring>

#include "Platform/Database/ChainCache.h"
#include "Platform/Periphery/DbNode.h"
#include "Platform/Streams/MemStream.h"
#include "periphery_fixture.h"
#include "support/busy_node_cache.h"

namespace periphery_test {
namespace {

typedef ChainCache<TDbRecord> TDbRecordCache;
typedef TDbRecordCache::Cell Cell;

// Table bytes: a node at 16 whose first record is at `first`, and records
// {offset, next, data} anywhere in a 512-byte image.
struct TableImage {
  std::vector<uint8> bytes = std::vector<uint8>(512, 0xEE);
  void Put(uint32 at, int32 v) { std::memcpy(&bytes[at], &v, 4); }
  void Node(uint32 at, int32 first) {
    Put(at, first);
    for (int i = 0; i < 9; ++i) Put(at + 4 + 4 * i, 100 + i);
  }
  void Record(uint32 at, int32 next, int32 tag) {
    Put(at, next);
    for (int i = 0; i < 3; ++i) Put(at + 4 + 4 * i, tag * 10 + i);
  }
};

class DbNode : public PeripheryTest {
 protected:
  static std::vector<int32> Tags(const _db_gnode& n) {
    std::vector<int32> t;
    for (uint32 i = 0; i < n._nrecs; ++i) t.push_back(n._recs[i].data[0] / 10);
    return t;
  }
  _db_gnode Blank() {
    _db_gnode n;
    std::memset(&n, 0, sizeof n);
    return n;
  }
};

TEST_F(DbNode, RecordPoolHandsOutTheLastPushedWithItsLinks) {
  TDbRecordCache cache(8, _db_gnode::kNewRecord);
  Cell* c = cache.Take();
  ASSERT_NE(nullptr, c);
  EXPECT_EQ(8u, cache.size());
  EXPECT_EQ(7u, cache.free_size());
  EXPECT_EQ(c, c->prev);
  EXPECT_EQ(reinterpret_cast<Cell*>(&cache), c->next);
  EXPECT_EQ(c - 1, cache.free_head());  // pushed last, taken first
  EXPECT_EQ((std::vector<int32>{-1, 0x7FFFFFFF, 0x7FFFFFFF, 0}),
            (std::vector<int32>{c->value.data[0], c->value.data[1], c->value.data[2], c->value.offset}));

  TDbRecordCache tiny(1, _db_gnode::kNewRecord);
  tiny.Grow(1);
  EXPECT_EQ(1, log->Count("nobjs > 1"));
}

TEST_F(DbNode, HeaderAndRecordsLoadFromTheTable) {
  TableImage img;
  img.Node(16, 200);
  img.Record(200, 300, 1);
  img.Record(300, 100, 2);
  img.Record(100, 0, 3);
  tq7PBinMem s(img.bytes.data(), uint32(img.bytes.size()));
  TDbRecordPool cache;
  _db_gnode n = Blank();
  ASSERT_EQ(1, n.LoadHeader(s, 16, &cache, false));
  EXPECT_EQ(1u, n._nrecs);
  EXPECT_EQ(200, n._recs[0].offset);
  EXPECT_EQ(n.values, n._data);
  EXPECT_EQ(108, n.values[8]);
  EXPECT_EQ(0u, n.flags & _db_gnode::kHeaderOnly);
  ASSERT_EQ(1, n.LoadRecords(s));
  EXPECT_EQ((std::vector<int32>{1, 2, 3}), Tags(n));
  EXPECT_EQ(3u, n._nrecs);
  // each record keeps its own offset
  EXPECT_EQ((std::vector<int32>{200, 300, 100}), (std::vector<int32>{n._recs[0].offset, n._recs[1].offset,
                                                                     n._recs[2].offset}));
  EXPECT_EQ(100, n.LastRecord()->offset);
  // Loaded once: a second call reads nothing.
  s.Seek(7, 0);
  EXPECT_EQ(1, n.LoadRecords(s));
  EXPECT_EQ(7u, s.GetPosition());
  // A header twice is refused.
  EXPECT_EQ(0, n.LoadHeader(s, 16, &cache, false));
  EXPECT_EQ(1, log->Count("_recs == NULL && !_nrecs"));

  // Header only; a first record offset of 0 loads nothing more.
  img.Node(16, 0);
  _db_gnode h = Blank();
  ASSERT_EQ(1, h.LoadHeader(s, 16, &cache, true));
  EXPECT_EQ(_db_gnode::kHeaderOnly, h.flags & _db_gnode::kHeaderOnly);
  EXPECT_EQ(nullptr, h._data);
  EXPECT_EQ(1, h.LoadRecords(s));
  EXPECT_EQ(1u, h._nrecs);
  h.ReleaseRecords();
  n.ReleaseRecords();
  EXPECT_EQ(0u, cache.size());
  EXPECT_EQ(0u, cache.arrays());
}

TEST_F(DbNode, DamagedChainsRaiseAndKeepNoRecords) {
  struct Case {
    const char* what;
    std::vector<std::pair<uint32, int32>> records;  // offset, next
    int32 first;
    int32 type;
  };
  const Case cases[] = {
      {"cycle", {{200, 300}, {300, 200}}, 200, 5},
      {"self loop", {{200, 200}}, 200, 5},
      {"negative offset", {{200, -64}}, 200, 4},
      {"past the end", {{200, 4000}}, 200, 4},
      {"cut record", {{200, 508}}, 200, 5},
  };
  for (auto& c : cases) {
    TableImage img;
    img.Node(16, c.first);
    for (auto& r : c.records) img.Record(r.first, r.second, 1);
    tq7PBinMem s(img.bytes.data(), uint32(img.bytes.size()));
    TDbRecordPool cache;
    _db_gnode n = Blank();
    ASSERT_EQ(1, n.LoadHeader(s, 16, &cache, false)) << c.what;
    ClearError();
    EXPECT_EQ(0, n.LoadRecords(s)) << c.what;
    EXPECT_EQ(c.type, ErrorType()) << c.what;
    EXPECT_EQ("Platform/db_gnode", ErrorFile()) << c.what;
    EXPECT_EQ(nullptr, n._recs) << c.what;
    EXPECT_EQ(0u, n._nrecs) << c.what;
    EXPECT_EQ(0u, cache.size()) << c.what;
  }
}

TEST_F(DbNode, NoMemoryForARecordRaisesTypeOne) {
  TableImage img;
  img.Node(16, 200);
  img.Record(200, 300, 1);
  img.Record(300, 0, 2);
  tq7PBinMem s(img.bytes.data(), uint32(img.bytes.size()));
  // The header's array holds one record: the second one needs memory.
  TDbRecordPool cache;
  _db_gnode n = Blank();
  ASSERT_EQ(1, n.LoadHeader(s, 16, &cache, false));
  ASSERT_EQ(1u, n._caprecs);
  FailingHeap::Install(1);
  EXPECT_EQ(0, n.LoadRecords(s));
  FailingHeap::Remove();
  EXPECT_EQ(1, ErrorType());
  EXPECT_EQ(nullptr, n._recs);
  EXPECT_EQ(0u, n._nrecs);
  EXPECT_EQ(0u, cache.size());
  EXPECT_EQ(0u, cache.arrays());
}

// A node's records lie in one array in chain order, however long the chain
// and wherever its records lie in the file; records added and removed later
// keep that order.
TEST_F(DbNode, ALongChainLoadsIntoOneArrayInChainOrder) {
  const uint32 kCount = 300;
  std::vector<uint8> bytes(16 + 40 + kCount * 16, 0);
  auto put = [&](uint32 at, int32 v) { std::memcpy(&bytes[at], &v, 4); };
  // record k lies at slot (k * 7) % kCount: the chain jumps about the file
  auto slot = [&](uint32 k) { return uint32(56 + ((k * 7) % kCount) * 16); };
  put(16, int32(slot(0)));
  for (uint32 k = 0; k < kCount; ++k) {
    put(slot(k), k + 1 < kCount ? int32(slot(k + 1)) : 0);
    for (int i = 0; i < 3; ++i) put(slot(k) + 4 + 4 * i, int32(k * 10 + i));
  }
  tq7PBinMem s(bytes.data(), uint32(bytes.size()));
  TDbRecordPool pool;
  _db_gnode n = Blank();
  ASSERT_EQ(1, n.LoadHeader(s, 16, &pool, false));
  ASSERT_EQ(1, n.LoadRecords(s));
  ASSERT_EQ(kCount, n._nrecs);
  EXPECT_GE(n._caprecs, kCount);
  EXPECT_EQ(n._caprecs, pool.size());
  EXPECT_EQ(1u, pool.arrays());
  for (uint32 k = 0; k < kCount; ++k) {
    const TDbRecord& r = n._recs[k];
    ASSERT_EQ((std::vector<int32>{int32(k * 10), int32(k * 10 + 1), int32(k * 10 + 2), int32(slot(k))}),
              (std::vector<int32>{r.data[0], r.data[1], r.data[2], r.offset}))
        << k;
  }
  // removing the first, a middle and the last record keeps the others' order
  n.RemoveRecord(kCount - 1);
  n.RemoveRecord(150);
  n.RemoveRecord(0);
  ASSERT_EQ(kCount - 3, n._nrecs);
  std::vector<int32> expected, got;
  for (uint32 k = 1; k + 1 < kCount; ++k)
    if (k != 150) expected.push_back(int32(k));
  for (int32 t : Tags(n)) got.push_back(t);
  EXPECT_EQ(expected, got);
  // an appended record goes last
  TDbRecord extra = {{77770, 0, 0}, 4};
  ASSERT_EQ(1, n.AppendRecord(extra));
  EXPECT_EQ(7777, Tags(n).back());
  EXPECT_EQ(4, n.LastRecord()->offset);
  n.ReleaseRecords();
  EXPECT_EQ(0u, pool.size());
}

using CountingCache = wayline_test::BusyNodeCache;

TEST_F(DbNode, AcquireTestsAtMostTenNodesBesideTheSentinelThenGrows) {
  for (uint32 count : {3u, 30u}) {
    CountingCache cache;
    ASSERT_EQ(1, cache.Reserve(count, 1));
    EXPECT_EQ(count + 1, cache.size());
    for (uint32 i = 0; i < cache.size(); ++i) cache.at(i)->flags = 1;  // all busy
    _db_gnode* n = cache.Acquire();
    EXPECT_EQ(int(std::min(count, 10u)), cache.asked) << count;
    EXPECT_EQ(count + 1 + 5, cache.size()) << count;
    // a new node, beside the sentinel (the ring's new spare)
    ASSERT_NE(nullptr, n);
    EXPECT_EQ(0u, n->flags) << count;
    EXPECT_NE(cache.Sentinel(), n);
    EXPECT_EQ(cache.prev_of(cache.Sentinel()), n) << count;
    // the second candidate is taken when it alone may be reused
    n->flags = 1;
    _db_gnode* second = cache.prev_of(n);
    for (uint32 i = count + 1; i < cache.size(); ++i) cache.at(i)->flags = 1;
    second->flags = 0;
    cache.asked = 0;
    EXPECT_EQ(second, cache.Acquire());
    EXPECT_EQ(2, cache.asked);
  }
  CountingCache bytes;
  ASSERT_EQ(1, bytes.Reserve(960, 0));  // 1 + 960 / 96 nodes
  EXPECT_EQ(12u, bytes.size());
  EXPECT_EQ(1, bytes.Reserve(4, 1));  // large enough already
  EXPECT_EQ(12u, bytes.size());
  EXPECT_NE(bytes.Sentinel(), bytes.Acquire());
  EXPECT_EQ(1, bytes.Reserve(0, 1));
  EXPECT_EQ(0u, bytes.size());
}

// Nodes are used in turn (each moved to the front as its owner does): the
// next request hands out the least recently used one, never the most recent
// one nor the sentinel.
TEST_F(DbNode, AcquireHandsOutTheLeastRecentlyUsedNode) {
  db_gnode_cache cache;
  ASSERT_EQ(1, cache.Reserve(3, 1));
  std::vector<_db_gnode*> taken;
  for (int i = 0; i < 3; ++i) {
    _db_gnode* n = cache.Acquire();
    ASSERT_NE(nullptr, n);
    EXPECT_NE(cache.Sentinel(), n) << i;
    EXPECT_EQ(taken.end(), std::find(taken.begin(), taken.end(), n)) << i;
    cache.MoveToFront(n);
    taken.push_back(n);
  }
  EXPECT_EQ(taken[0], cache.Acquire());
  cache.MoveToFront(taken[0]);
  EXPECT_EQ(taken[1], cache.Acquire());
  EXPECT_EQ(4u, cache.size());  // no growth: every node could be reused
}

TEST_F(DbNode, DestroyingTheCacheGivesEveryRecordBack) {
  TableImage img;
  img.Node(16, 200);
  img.Record(200, 240, 1);
  img.Record(240, 280, 2);
  img.Record(280, 0, 3);
  img.Node(64, 320);
  img.Record(320, 360, 4);
  img.Record(360, 0, 5);
  tq7PBinMem s(img.bytes.data(), uint32(img.bytes.size()));
  TDbRecordPool records;
  {
    db_gnode_cache cache;
    ASSERT_EQ(1, cache.Reserve(4, 1));
    _db_gnode* a = cache.at(1);
    _db_gnode* b = cache.at(3);
    ASSERT_EQ(1, a->LoadHeader(s, 16, &records, false));
    ASSERT_EQ(1, a->LoadRecords(s));
    ASSERT_EQ(1, b->LoadHeader(s, 64, &records, false));
    ASSERT_EQ(1, b->LoadRecords(s));
    EXPECT_EQ(5u, a->_nrecs + b->_nrecs);
    EXPECT_EQ(2u, records.arrays());
    EXPECT_EQ(a->_caprecs + b->_caprecs, records.size());
  }
  EXPECT_EQ(0u, records.arrays());
  EXPECT_EQ(0u, records.size());
}

}  // namespace
}  // namespace periphery_test
