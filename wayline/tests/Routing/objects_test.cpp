// The link-info table and the queues of the link search.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "SearchSys/inc/Routing/PRObjectsExt.h"
#include "support/run_command.h"

namespace {

using wayline_test::RunCommand;

// The hash is the low half of 64-bit FNV-1 over the key's little-endian
// bytes, as Python computes it in full 64-bit arithmetic.
TEST(LinkTable, HashIsTheLowHalfOfFnv1Over64Bits) {
  const std::vector<int64> keys = {0, 1, 0x100000000ll | 16, (int64(0x100003) << 32) | 24, -1, ~int64(0x100000000ll | 16),
                                   TQ7INT64_MAX, int64(0x8000000000000000ull)};
  std::ostringstream prog;
  prog << "/usr/bin/python3 -c 'import struct\nfor k in [";
  for (int64 k : keys) prog << k << ",";
  prog << "]:\n  h = 0xcbf29ce484222325\n  for b in struct.pack(\"<q\", k):\n"
          "    h = (h * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF\n    h ^= b\n  print(h & 0xFFFFFFFF)\n'";
  std::istringstream in(RunCommand(prog.str()));
  for (int64 k : keys) {
    uint64_t expected = 0;
    ASSERT_TRUE(bool(in >> expected));
    EXPECT_EQ(CRoutingHashTable::Hash(k), uint32(expected)) << k;
  }
  // A complemented key lands elsewhere than its plain id.
  EXPECT_NE(CRoutingHashTable::Hash(42), CRoutingHashTable::Hash(~int64(42)));
}

// The capacity is the largest prime not above the candidate, as coreutils'
// factor sees it.
TEST(LinkTable, CapacityIsTheLargestPrimeNotAboveTheCandidate) {
  for (uint32 n : {3u, 10u, 100u, 9973u, 9974u, 120000u, 233471u}) {
    uint32 c = CRoutingHashTable::CapacityFor(n);
    ASSERT_LE(c, n);
    std::string out = RunCommand("factor " + std::to_string(c));
    EXPECT_EQ(out, std::to_string(c) + ": " + std::to_string(c) + "\n") << n;
    for (uint32 m = c + 1; m <= n; ++m) {
      std::string f = RunCommand("factor " + std::to_string(m));
      EXPECT_NE(f, std::to_string(m) + ": " + std::to_string(m) + "\n") << m << " is prime";
    }
  }
}

TEST(LinkTable, LookupInsertsUpToTheLoadLimitAndFindsEveryKey) {
  const uint32 c = CRoutingHashTable::CapacityFor(113);
  ASSERT_EQ(c, 113u);
  std::vector<TLinkInfo> slots(c);
  CRoutingHashTable table;
  table.SetCapacity(c);
  table.SetSlots(slots.data());
  // An empty table answers with an empty slot.
  TLinkInfo* empty = table.Lookup(5, false);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->nIndex, TQ7INT64_MAX);
  EXPECT_EQ(table.GetCount(), 0u);
  // (c / 10) * 9 + 1 keys go in; the next is refused.
  const uint32 limit = (c / 10) * 9 + 1;
  for (uint32 i = 0; i < limit; ++i) {
    int64 key = (int64(0x100000) << 32) | (16 + 8 * i);
    TLinkInfo* slot = table.Lookup(i % 2 ? key : ~key, true);
    ASSERT_NE(slot, nullptr) << i;
    slot->nParent = i;
  }
  EXPECT_EQ(table.GetCount(), limit);
  EXPECT_EQ(table.Lookup(12345, true), nullptr);
  for (uint32 i = 0; i < limit; ++i) {
    int64 key = (int64(0x100000) << 32) | (16 + 8 * i);
    TLinkInfo* slot = table.Lookup(i % 2 ? key : ~key, false);
    ASSERT_EQ(slot->nIndex, i % 2 ? key : ~key);
    EXPECT_EQ(slot->nParent, int64(i));
    // The plain id of a complemented key is not there, and the other way round.
    EXPECT_EQ(table.Lookup(i % 2 ? ~key : key, false)->nIndex, TQ7INT64_MAX);
  }
}

// The first probe of a key lands on its hash modulo the capacity, for small
// and large capacities and hashes over the whole 32-bit range.
TEST(LinkTable, TheFirstProbeIsTheHashModuloTheCapacity) {
  std::mt19937_64 rng(5);
  for (uint32 n : {3u, 4u, 113u, 65536u, 250000u}) {
    const uint32 c = CRoutingHashTable::CapacityFor(n);
    std::vector<TLinkInfo> slots(c);
    CRoutingHashTable table;
    table.SetCapacity(c);
    table.SetSlots(slots.data());
    for (int32 i = 0; i < 2000; ++i) {
      const int64 key = int64(rng());
      EXPECT_EQ(table.Lookup(key, false) - slots.data(), std::ptrdiff_t(CRoutingHashTable::Hash(key) % c)) << c;
    }
  }
}

// Emptying the filled slots leaves every slot as a new table has it, whether
// the list of filled slots had room for all of them or ran over.
TEST(LinkTable, EmptyingTheFilledSlotsLeavesEverySlotEmpty) {
  for (uint32 room : {64u, 3u}) {
    const uint32 c = 113;
    std::vector<TLinkInfo> slots(c);
    std::vector<uint32> list(room);
    CRoutingHashTable table;
    table.SetCapacity(c);
    table.SetSlots(slots.data());
    table.TrackFilled(list.data(), room);
    for (int32 round = 0; round < 2; ++round) {
      for (int64 key = 1; key <= 20; ++key) {
        TLinkInfo* slot = table.Lookup(round ? ~(key * 977) : key * 977, true);
        ASSERT_NE(slot, nullptr);
        slot->nParent = key;
        slot->dwWord = kLINK_CLOSED | uint32(key);
      }
      EXPECT_EQ(table.FilledLost(), room < 20) << room;
      table.EmptyFilled();
      EXPECT_EQ(table.GetCount(), 0u);
      EXPECT_FALSE(table.FilledLost());
      for (const TLinkInfo& slot : slots) {
        ASSERT_EQ(slot.nIndex, TQ7INT64_MAX) << room;
        ASSERT_EQ(slot.nParent, TQ7INT64_MAX);
        ASSERT_EQ(slot.dwWord, 0u);
      }
    }
  }
}

TEST(LinkQueue, PopsTheSmallestFirstWithTiesToTheLowerIndex) {
  std::vector<TPqElementLink> storage(kMAX_PQ_ELEMENTS);
  CLinkPQ pq;
  pq.Bind(storage.data());
  auto el = [](int64 key, int32 priority) {
    TPqElementLink e;
    e.nKey = key;
    e.nSeekPosition = key;
    e.nPriority = priority;
    return e;
  };
  EXPECT_EQ(pq.Push(el(1, 50)), CLinkPQ::ePushAppended);
  EXPECT_EQ(pq.Push(el(2, 30)), CLinkPQ::ePushAppended);
  EXPECT_EQ(pq.Push(el(3, 30)), CLinkPQ::ePushAppended);
  // A queued key with an equal or larger priority changes nothing; a smaller one lowers it.
  EXPECT_EQ(pq.Push(el(1, 50)), CLinkPQ::ePushUnchanged);
  EXPECT_EQ(pq.Push(el(1, 60)), CLinkPQ::ePushUnchanged);
  EXPECT_EQ(pq.At(pq.Find(1)).nPriority, 50);
  EXPECT_EQ(pq.GetLast(), 2);
  TPqElementLink out;
  ASSERT_TRUE(pq.PopMin(out));
  EXPECT_EQ(out.nKey, 2);  // tie with key 3: the lower index
  EXPECT_EQ(pq.Push(el(1, 10)), CLinkPQ::ePushLowered);
  ASSERT_TRUE(pq.PopMin(out));
  EXPECT_EQ(out.nKey, 1);
  ASSERT_TRUE(pq.PopMin(out));
  EXPECT_EQ(out.nKey, 3);
  EXPECT_FALSE(pq.PopMin(out));
  EXPECT_EQ(pq.GetLast(), -1);
  EXPECT_EQ(pq.Find(3), -1);
}

// A full queue refuses the append and never writes past its last element.
TEST(LinkQueue, AFullQueueRefusesTheNextLink) {
  std::vector<TPqElementLink> storage(kMAX_PQ_ELEMENTS + 1);
  storage[kMAX_PQ_ELEMENTS].nKey = -77;  // guard behind the queue
  CLinkPQ pq;
  pq.Bind(storage.data());
  TPqElementLink e;
  int32 appended = 0;
  for (int32 i = 0; i < int32(kMAX_PQ_ELEMENTS) + 3; ++i) {
    e.nKey = i;
    e.nPriority = i;
    if (pq.Push(e) == CLinkPQ::ePushAppended) ++appended;
  }
  EXPECT_EQ(appended, int32(kMAX_PQ_ELEMENTS));
  EXPECT_EQ(pq.Push(e), CLinkPQ::ePushFull);
  EXPECT_EQ(storage[kMAX_PQ_ELEMENTS].nKey, -77);
}

}  // namespace
