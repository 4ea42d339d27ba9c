/*
 * Checks the tq7std vector, deque, set and map and the fixed-size shash_map, with small traced
 * cases and with random runs mirrored step by step in a standard container. The random generators
 * have fixed seeds, so a failing run repeats exactly. Where FailingHeap breaks an allocation, the
 * container must report it through its result and failed(), keep its contents, and drop the failed
 * state at the next success. Memory checks compare the fixture's usage before and after a scope
 * that destroys the container.
 */
#include <deque>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "Platform/DString.h"
#include "Platform/stl/deque.h"
#include "Platform/stl/shash_map.h"
#include "Platform/stl/tree.h"
#include "Platform/stl/vector.h"
#include "platform_fixture.h"

using testing_platform::FailingHeap;
using testing_platform::PlatformTest;

using ContainerTest = PlatformTest;

namespace {
// Ten of these make the 960-byte deque block expected below, so the size is asserted to keep that
// arithmetic true.
struct Record96 {
  uint32 id;
  char payload[92];
};
static_assert(sizeof(Record96) == 96, "fixture record");
}  // namespace

TEST_F(ContainerTest, VectorGrowsGeometricallyThenByAThousand) {
  tq7std::vector<uint32> v;
  std::vector<uint32> seen;
  for (uint32 i = 0; i < 1100; ++i) {
    ASSERT_TRUE(v.push_back(i));
    // Notes a capacity just when it changes, which leaves one entry for each growth.
    if (seen.empty() || seen.back() != v.capacity()) seen.push_back(v.capacity());
  }
  // Capacity doubles up to 1024 and then rises by 1000, so the 1025th element brings 2024, enough
  // for all 1100.
  EXPECT_EQ((std::vector<uint32>{1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2024}), seen);
  for (uint32 i = 0; i < 1100; ++i) ASSERT_EQ(i, v[i]);

  tq7std::vector<uint32> r;
  EXPECT_TRUE(r.reserve(10));
  EXPECT_EQ(10u, r.capacity());
  EXPECT_TRUE(r.reserve(5));
  EXPECT_EQ(10u, r.capacity());
  EXPECT_TRUE(r.reserve(12));
  EXPECT_EQ(20u, r.capacity());  // max(10 + 10, 12)
}

TEST_F(ContainerTest, VectorFailureChangesNothingAndIsClearedBySuccess) {
  tq7std::vector<uint32> v;
  for (uint32 i = 0; i < 4; ++i) v.push_back(i);
  // The vector is full at 4 of 4, so the push_back and the insert below both need new memory. Two
  // failures are armed, one for each.
  FailingHeap::Install(2);
  EXPECT_FALSE(v.push_back(99));
  EXPECT_TRUE(v.failed());
  EXPECT_EQ(4u, v.size());
  EXPECT_EQ(4u, v.capacity());
  for (uint32 i = 0; i < 4; ++i) EXPECT_EQ(i, v[i]);
  EXPECT_FALSE(v.insert(v.begin(), 3, 7u));
  EXPECT_EQ(4u, v.size());
  FailingHeap::Remove();
  EXPECT_TRUE(v.push_back(4));
  EXPECT_FALSE(v.failed());
}

TEST_F(ContainerTest, VectorInsertsEraseAndCopiesStrings) {
  tq7std::vector<tq7PWString> v;
  v.push_back(tq7PWString(u"b"));
  v.push_back(tq7PWString(u"d"));
  v.insert(v.begin(), tq7PWString(u"a"));
  v.insert(v.begin() + 2, 2, tq7PWString(u"c"));
  v.push_back(v[0]);  // an element of itself, while growing
  ASSERT_EQ(6u, v.size());
  const char16_t* expected[] = {u"a", u"b", u"c", u"c", u"d", u"a"};
  for (uint32 i = 0; i < 6; ++i) EXPECT_EQ(std::u16string(expected[i]), std::u16string(v[i].GetString()));
  // The range is half open: indexes 1 and 2 go, the b and the first c, leaving a, c, d, a.
  v.erase(v.begin() + 1, v.begin() + 3);
  ASSERT_EQ(4u, v.size());
  EXPECT_EQ(std::u16string(u"c"), std::u16string(v[1].GetString()));
  uint32 before = mm()->GetUsage();
  {
    tq7std::vector<tq7PWString> copy(v);
    EXPECT_EQ(4u, copy.size());
    EXPECT_GT(mm()->GetUsage(), before);
  }
  EXPECT_EQ(before, mm()->GetUsage());
}

TEST_F(ContainerTest, DequeBlocksHoldAbout512Bytes) {
  EXPECT_EQ(960u, tq7std::deque<Record96>::block_bytes());
  EXPECT_EQ(512u, tq7std::deque<uint32>::block_bytes());
  EXPECT_EQ(128u, tq7std::deque<uint32>::kBlockElements);
  uint32 base = mm()->GetUsage();
  {
    tq7std::deque<Record96> d;
    // Even an empty deque owns a block, so its constructor already allocates.
    EXPECT_EQ(base + sizeof(void*) + 960, mm()->GetUsage());  // a one-entry map and one block
    Record96 r{};
    for (uint32 i = 0; i < 10; ++i) d.push_back(r);
    EXPECT_EQ(base + sizeof(void*) + 960, mm()->GetUsage());
    d.push_back(r);  // the eleventh needs a second block
    // A lower bound, because the map of block pointers may have to grow along with the second
    // block.
    EXPECT_GE(mm()->GetUsage(), base + 2 * 960);
  }
  EXPECT_EQ(base, mm()->GetUsage());
}

TEST_F(ContainerTest, DequeBehavesLikeAQueueAtBothEnds) {
  tq7std::deque<uint32> d;
  std::deque<uint32> ref;
  std::mt19937 rng(7);
  for (int step = 0; step < 20000; ++step) {
    // Four of the six values add an element and two remove one, so the deque gains about one
    // element in three steps and ends near 6,600, spread over some fifty blocks of 128. A removal
    // drawn while it is empty does nothing.
    uint32 op = rng() % 6;
    uint32 val = rng();
    if (op == 0 || op == 1) {
      ASSERT_TRUE(d.push_back(val));
      ref.push_back(val);
    } else if (op == 2) {
      ASSERT_TRUE(d.push_front(val));
      ref.push_front(val);
    } else if (op == 3 && !ref.empty()) {
      d.pop_front();
      ref.pop_front();
    } else if (op == 4 && !ref.empty()) {
      uint32 at = val % ref.size();
      d.erase(at);
      ref.erase(ref.begin() + at);
    } else if (op == 5) {
      // The remainder stays below the size, so on a non-empty deque this inserts before an
      // existing element; adding at the end is left to push_back.
      uint32 at = ref.empty() ? 0 : val % ref.size();
      ASSERT_TRUE(d.insert(at, val));
      ref.insert(ref.begin() + at, val);
    }
    ASSERT_EQ(ref.size(), d.size());
  }
  for (uint32 i = 0; i < ref.size(); ++i) ASSERT_EQ(ref[i], d[i]);
}

TEST_F(ContainerTest, DequeResizeStopsAtTheFirstFailedBlock) {
  tq7std::deque<uint32> d;
  // 100 elements fit in the first block of 128, while 1000 need eight blocks, so the next resize
  // must allocate.
  ASSERT_TRUE(d.resize(100, 5u));
  FailingHeap::Install(1);
  EXPECT_FALSE(d.resize(1000, 6u));
  FailingHeap::Remove();
  EXPECT_TRUE(d.failed());
  // One failure was armed, so later allocations would have succeeded: the resize gives up instead
  // of trying on, and the old size stands.
  EXPECT_EQ(100u, d.size());
  EXPECT_EQ(5u, d[99]);
  EXPECT_TRUE(d.resize(1000, 6u));
  EXPECT_FALSE(d.failed());
  EXPECT_EQ(6u, d[999]);
}

TEST_F(ContainerTest, SetKeepsUniqueKeysInOrder) {
  tq7std::set<uint32> s;
  EXPECT_TRUE(s.insert(5).second);
  auto again = s.insert(5);
  EXPECT_FALSE(again.second);
  EXPECT_EQ(5u, *again.first);
  EXPECT_EQ(1u, s.size());
  s.clear();
  // An emptied tree's header points at itself on both sides, not at a freed node. The second clear
  // below runs on an already empty set.
  EXPECT_EQ(s.header(), s.header()->_M_left);
  EXPECT_EQ(s.header(), s.header()->_M_right);
  s.clear();
  EXPECT_TRUE(s.empty());
  EXPECT_TRUE(s.begin() == s.end());
}

TEST_F(ContainerTest, MapMatchesAReferenceUnderRandomUse) {
  uint32 base = mm()->GetUsage();
  {
    tq7std::map<uint32, uint32> m;
    std::map<uint32, uint32> ref;
    std::mt19937 rng(11);
    for (int step = 0; step < 5000; ++step) {
      // With 500 keys over 5000 steps, inserts of present keys and erases of absent ones both come
      // up often, and their results must match the reference too.
      uint32 k = rng() % 500;
      if (rng() % 3) {
        bool inserted = m.insert(k, k * 2).second;
        EXPECT_EQ(ref.emplace(k, k * 2).second, inserted);
      } else {
        EXPECT_EQ(ref.erase(k), m.erase(k));
      }
    }
    ASSERT_EQ(ref.size(), m.size());
    auto it = m.begin();
    for (auto& kv : ref) {
      ASSERT_EQ(kv.first, it->first);
      ASSERT_EQ(kv.second, it->second);
      ++it;
    }
    EXPECT_TRUE(it == m.end());
    // Hinted inserts land in order whatever the hint.
    for (uint32 k = 600; k < 700; k += 7) {
      auto hint = m.lower_bound(k + (k % 3));
      auto placed = m.insert(hint, std::pair<uint32, uint32>(k, 1));
      EXPECT_EQ(k, placed->first);
      ref.emplace(k, 1);
    }
    ASSERT_EQ(ref.size(), m.size());
    it = m.begin();
    for (auto& kv : ref) {
      ASSERT_EQ(kv.first, it->first);
      ++it;
    }
    ASSERT_NE(nullptr, m.lookup(ref.begin()->first));
    EXPECT_EQ(nullptr, m.lookup(100000));
  }
  EXPECT_EQ(base, mm()->GetUsage());
}

TEST_F(ContainerTest, TreeNodeFailureReportsANullNode) {
  tq7std::set<uint32> s;
  s.insert(1);
  FailingHeap::Install(1);
  auto r = s.insert(2);
  FailingHeap::Remove();
  EXPECT_FALSE(r.second);
  // A duplicate also gives second as false, but its iterator points at the existing key. The null
  // node is what tells a failed allocation apart.
  EXPECT_TRUE(r.first.is_null());
  EXPECT_TRUE(s.failed());
  EXPECT_EQ(1u, s.size());
  EXPECT_TRUE(s.insert(2).second);
  EXPECT_FALSE(s.failed());
}

TEST_F(ContainerTest, HashTableSlotCountsArePrimes) {
  struct Case {
    uint32 asked, got;
  };
  // The count is the smallest prime not below the request, with 3 as the minimum: 14, 15 and 16
  // are composite, so 14 gives 17.
  for (Case c : {Case{10, 11}, Case{0, 3}, Case{1, 3}, Case{3, 3}, Case{100, 101}, Case{14, 17}}) {
    tq7std_ex::shash_map<int32, void*> h(c.asked);
    EXPECT_EQ(c.got, h.slot_count()) << c.asked;
  }
  tq7std_ex::shash_map<int32, void*> h(10);
  bool found;
  // The key -1 is refused with null although the table is empty.
  EXPECT_EQ(nullptr, h.find_or_insert(-1, found));
}

TEST_F(ContainerTest, HashTableProbesWithDoubleHashing) {
  tq7std_ex::shash_map<uint32, uint32> h(3);
  bool found;
  for (uint32 k : {0u, 3u, 6u}) {
    auto* e = h.find_or_insert(k, found);
    ASSERT_NE(nullptr, e);
    EXPECT_FALSE(found);
    // The keys are multiples of the slot count, so they compete for slot 0 and each is pushed one
    // slot past the one before.
    EXPECT_EQ(k / 3, h.slot_index(e));  // slots 0, 1, 2
    e->second = k + 100;
  }
  // The table does not grow: with its three slots taken, a new key gets null.
  EXPECT_EQ(nullptr, h.find_or_insert(9, found));  // full
  EXPECT_EQ(3u, h.size());
  ASSERT_NE(nullptr, h.lookup(6));
  EXPECT_EQ(106u, *h.lookup(6));

  // After an erase a key further along the same sequence is still found.
  h.erase_key(3);
  EXPECT_TRUE(h.erased());
  ASSERT_NE(nullptr, h.lookup(6));
  EXPECT_EQ(nullptr, h.lookup(3));
  // The search must pass the erased slot 1 before it may call 6 absent; stopping there would store
  // 6 a second time.
  auto* again = h.find_or_insert(6, found);
  EXPECT_TRUE(found);
  EXPECT_EQ(2u, h.slot_index(again));
  auto* reused = h.find_or_insert(9, found);
  ASSERT_NE(nullptr, reused);
  EXPECT_FALSE(found);
  // Key 9 is new, so it takes the erased slot on its probe path.
  EXPECT_EQ(1u, h.slot_index(reused));
}

TEST_F(ContainerTest, HashTableAgreesWithAReference) {
  tq7std_ex::shash_map<uint32, uint32> h(1009);
  std::map<uint32, uint32> ref;
  std::mt19937 rng(3);
  for (int step = 0; step < 4000; ++step) {
    uint32 k = rng() % 1500;
    if (rng() % 4) {
      // Holding at 900 entries keeps the 1009 slots from filling up, so no insert is refused for
      // lack of room. The reference changes just when the table reports success, so both keep the
      // same value for a repeated key.
      if (ref.size() < 900 && h.insert(k, step)) ref[k] = step;
    } else {
      EXPECT_EQ(ref.erase(k) == 1, h.erase_key(k));
    }
  }
  EXPECT_EQ(ref.size(), h.size());
  for (auto& kv : ref) {
    ASSERT_NE(nullptr, h.lookup(kv.first)) << kv.first;
    EXPECT_EQ(kv.second, *h.lookup(kv.first));
  }
}
