// Clustered record tables over damaged files: the free-cluster list is
// checked when the table opens, and record chains are followed only inside
// the file (also over memory streams, which a seek past the end would grow).
#include <algorithm>

#include "db_fixture.h"

namespace db_test {
namespace {

uint32 U32(const Bytes& f, size_t at) {
  return uint32(f[at] | f[at + 1] << 8 | f[at + 2] << 16 | uint32(f[at + 3]) << 24);
}
void Put32(Bytes& f, size_t at, uint32 v) {
  for (int i = 0; i < 4; ++i) f[at + i] = uint8(v >> (8 * i));
}

// The only table's header starts at 45 (database header and one directory
// entry); its free-cluster head follows tag, root, flags and cluster size.
const size_t kFreeClusterHead = 45 + 18;

class ClusterLists : public DatabaseTest {
 protected:
  // A clustered table (16-byte clusters) with records of 0..44 bytes and,
  // after erasing every third key, a free list of several clusters.
  Bytes MakeClustered(const std::string& path) {
    dbDatabase db;
    EXPECT_EQ(1, db.Create(W(path).c_str(), nullptr, 0));
    Table13 t;
    EXPECT_EQ(1, t.Create(db, u"T", 0, false, false, 16, 0, false));
    for (uint32 k = 0; k < 30; ++k) {
      BlobRecord r(Bytes(k * 3 % 45, uint8(0x40 + k)));
      EXPECT_EQ(1, t.Insert(k, r, 0, 0));
    }
    for (uint32 k = 0; k < 30; k += 3) {
      auto it = t.Find(k);
      if (!it.empty()) {
        EXPECT_EQ(1, t.Erase(it));
      }
    }
    EXPECT_EQ(1, db.Close(true));
    return ReadAll(path);
  }
};

// The table's free-cluster list must lie past the header, inside the file,
// without a cycle or overlapping clusters: otherwise the table is refused
// and the file stays as it was (before, the first insert wrote a cluster
// over the database header, or two records shared a cluster).
TEST_F(ClusterLists, DamagedFreeClusterListsRefuseTheTable) {
  std::string path = P("clusters.db");
  Bytes good;
  ASSERT_NO_FATAL_FAILURE(good = MakeClustered(path));
  uint32 head = U32(good, kFreeClusterHead);
  ASSERT_NE(0xFFFFFFFFu, head);
  uint32 second = U32(good, head);
  ASSERT_NE(0xFFFFFFFFu, second) << "the fixture needs two free clusters";
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
  } cases[] = {
      {"head at offset 0 (the database header)", [](Bytes& f) { Put32(f, kFreeClusterHead, 0); }},
      {"head inside the table header", [](Bytes& f) { Put32(f, kFreeClusterHead, 50); }},
      {"head at the end of the file", [](Bytes& f) { Put32(f, kFreeClusterHead, uint32(f.size())); }},
      {"head cut by the end of the file", [](Bytes& f) { Put32(f, kFreeClusterHead, uint32(f.size()) - 12); }},
      {"head far past the end", [](Bytes& f) { Put32(f, kFreeClusterHead, 0x7FFF0000u); }},
      {"link past the end", [&](Bytes& f) { Put32(f, head, uint32(f.size()) + 100); }},
      {"link to itself", [&](Bytes& f) { Put32(f, head, head); }},
      {"link back to the head", [&](Bytes& f) {
         Put32(f, second, head);
       }},
      {"clusters that overlap", [&](Bytes& f) {
         // The second free cluster starts inside the first one's data.
         Put32(f, head, head + 8);
         Put32(f, head + 8, 0xFFFFFFFFu);
       }},
  };
  for (auto& c : cases) {
    Bytes damaged = good;
    c.damage(damaged);
    WriteAll(path, damaged);
    {
      dbDatabase db;
      ASSERT_EQ(1, db.OpenFile(W(path).c_str(), nullptr, false, 0, 0)) << c.what;
      Table13 t;
      EXPECT_EQ(0, t.Open(db, u"T", 0, false)) << c.what;
      BlobRecord r(Bytes(40, 0x99));
      EXPECT_EQ(0, t.Insert(77, r, 0, 0)) << c.what;
      t.Detach();
      db.Close(true);
    }
    EXPECT_EQ(damaged, ReadAll(path)) << c.what;
  }
  // The sound file takes a 40-byte record over its free clusters and gives
  // back every record, also after reopening.
  WriteAll(path, good);
  for (int pass = 0; pass < 2; ++pass) {
    dbDatabase db;
    ASSERT_EQ(1, db.OpenFile(W(path).c_str(), nullptr, false, 0, 0));
    Table13 t;
    ASSERT_EQ(1, t.Open(db, u"T", 0, false));
    BlobRecord r(Bytes(40, 0x99));
    if (pass == 0) {
      ASSERT_EQ(1, t.Insert(77, r, 0, 0));
    }
    EXPECT_EQ(1, t.LoadRecord(77, r));
    EXPECT_EQ(Bytes(40, 0x99), r.bytes);
    for (uint32 k = 1; k < 30; k += 3) {
      ASSERT_EQ(1, t.LoadRecord(k, r)) << k;
      EXPECT_EQ(Bytes(k * 3 % 45, uint8(0x40 + k)), r.bytes) << k;
    }
    ASSERT_EQ(1, db.Close(true));
  }
  EXPECT_TRUE(Checked(path, "--layout T=13,len16"));
}

// A record chain whose link points far past the end, read through a
// read-only database over a memory stream (as colour schemes are read):
// the read fails and the stream keeps its size (before, it grew to 2 GB).
TEST_F(ClusterLists, ChainLinksPastTheEndOfAMemoryStreamFailTheRead) {
  std::string path = P("chain.db");
  Bytes good;
  ASSERT_NO_FATAL_FAILURE(good = MakeClustered(path));
  // Key 14 holds 42 bytes of 0x4E over three clusters; the first cluster's
  // run of 0x4E is followed by the link to the second.
  Bytes run = {42, 0, 0x4E, 0x4E, 0x4E, 0x4E};
  auto at = std::search(good.begin(), good.end(), run.begin(), run.end());
  ASSERT_NE(good.end(), at);
  size_t link = size_t(at - good.begin()) + 2;
  while (good[link] == 0x4E) ++link;
  uint32 next = U32(good, link);
  ASSERT_LT(next + 8, good.size());
  ASSERT_EQ(0x4E, good[next + 4]) << "the link must lead to the record's second cluster";
  for (uint32 target : {0x7FFF0000u, uint32(good.size()), uint32(good.size()) - 10, 0u}) {
    Bytes damaged = good;
    Put32(damaged, link, target);
    // The database owns the stream and deletes it when it closes.
    tq7PBinMem& mem = *new tq7PBinMem;
    ASSERT_EQ(damaged.size(), mem.Write(damaged.data(), uint32(damaged.size())));
    dbDatabase db;
    ASSERT_EQ(1, db.Open(&mem, true, 0));
    Table13 t;
    ASSERT_EQ(1, t.Open(db, u"T", 0, false));
    BlobRecord r;
    EXPECT_EQ(0, t.LoadRecord(14, r)) << target;
    EXPECT_EQ(1, t.LoadRecord(13, r)) << target;
    EXPECT_EQ(Bytes(39, 0x4D), r.bytes);
    EXPECT_EQ(damaged.size(), mem.GetSize()) << target;
    db.Close(false);
  }
}

}  // namespace
}  // namespace db_test
