// Erasing records (B-tree deletion with merges and borrowing, free lists,
// the garbage flag), compaction into a new file, and round trips of random
// work against a model.
#include <random>

#include "db_fixture.h"

namespace db_test {
namespace {

// Drives record erasing through the engine and checks the outcome both in the live table headers
// and in the closed file. The fixed cases come first: each builds a tree of known content, erases
// from it, and follows what became of the freed nodes and records. The last part runs random
// inserts and erases against a multimap for several table layouts, then compares that model with
// the file's listing and with a read-only walk by the engine. The listing works by path, so the
// database is flushed or closed before it is taken.
uint32 U32(const Bytes& f, size_t at) {
  // The top byte is cast before the shift because a promoted int would overflow from 0x80 up, and
  // the one-record flag tested below is that very bit.
  return uint32(f[at] | f[at + 1] << 8 | f[at + 2] << 16 | uint32(f[at + 3]) << 24);
}

class Erasing : public DatabaseTest {};

TEST_F(Erasing, LastRecordTakesItsKeyAndMarksGarbage) {
  std::string path = P("erase1.db");
  dbDatabase db;
  ASSERT_EQ(1, db.Create(W(path).c_str(), nullptr, 0));
  Table7 u, m;
  ASSERT_EQ(1, u.Create(db, u"U", 0, true, false, 0, 0, false));
  ASSERT_EQ(1, m.Create(db, u"M", 0, false, false, 0, 0, false));
  BlobRecord a(Bytes{1}), b(Bytes{2});
  for (uint32 k : {3u, 5u, 7u}) ASSERT_EQ(1, u.Insert(k, a, 0, 0));
  ASSERT_EQ(1, m.Insert(5, a, 0, 0));
  ASSERT_EQ(1, m.Insert(5, b, 0, 0));

  auto it = u.Find(5);
  ASSERT_EQ(1, u.Erase(it));
  ASSERT_FALSE(it.empty());
  EXPECT_EQ(7u, it.key());  // moved on
  it.Release();
  EXPECT_TRUE(u.Find(5).empty());
  EXPECT_EQ(2u, u.Header().keyCount);
  EXPECT_EQ(2u, u.Header().recordCount);
  EXPECT_EQ(1, u.HasGarbage());

  auto jt = m.Find(5);
  ASSERT_EQ(1, m.Erase(jt));  // the first of two
  jt.Release();
  // The key stays while it still has a record: one key with two records, less one, leaves both
  // counts at 1.
  EXPECT_EQ(1u, m.Header().keyCount);
  EXPECT_EQ(1u, m.Header().recordCount);
  ASSERT_EQ(1, db.Close(true));

  // The closed file's bytes are kept here; the table is then opened just to learn where its root
  // lies in them.
  Bytes f = ReadAll(path);
  ASSERT_EQ(1, db.OpenFile(W(path).c_str(), nullptr, true, 0, 0));
  ASSERT_EQ(1, m.Open(db, u"M", 0, false));
  int32 root = m.Header().root;
  EXPECT_EQ(1, m.HasGarbage());
  db.Close(false);
  // A node starts with its key count and a flag byte, then has eight bytes a key: four of key,
  // four of record reference. So root + 6 is the first key's reference, whose top bit is set for a
  // single record and clear for a chain.
  EXPECT_EQ(1, f[root]);
  EXPECT_EQ(0x80000000u, U32(f, root + 6) & 0x80000000u);  // one record left
  EXPECT_TRUE(Checked(path));
  EXPECT_EQ((std::vector<std::string>{"U 3 01", "U 7 01", "M 5 02"}), Content(path));
}

// Root {4} over leaves {1, 2, 3} and {5, 6, 7}: deleting 1 merges the
// leaves around 4, and the merged leaf becomes the root.
TEST_F(Erasing, MergeIntoTheRootFreesTwoSlots) {
  std::string path = P("merge.db");
  dbDatabase db;
  ASSERT_EQ(1, db.Create(W(path).c_str(), nullptr, 0));
  Table7 t;
  ASSERT_EQ(1, t.Create(db, u"T", 0, true, false, 0, 0, false));
  // The eighth key overflows the seven-key root and gives {4} over {1, 2, 3} and {5, 6, 7, 8}.
  // Erasing 8 then leaves both leaves with three keys, so neither has one to lend.
  ASSERT_TRUE(InsertKeys(t, 1, 8));
  auto it = t.Find(8);
  ASSERT_EQ(1, t.Erase(it));
  it.Release();
  ASSERT_EQ(1u, t.Root()->count());
  // Both offsets are noted now, because the erase takes these two nodes out of the tree.
  int32 oldRoot = t.Header().root;
  int32 right = t.Root()->children[1]._offset;
  it = t.Find(1);
  ASSERT_EQ(1, t.Erase(it));
  EXPECT_EQ(2u, it.key());
  it.Release();
  auto* root = t.Root();
  EXPECT_TRUE(root->leaf());
  // The merge makes 3 + 1 + 3 = 7 keys, just what a node holds, and taking out 1 leaves 2 to 7.
  ASSERT_EQ(6u, root->count());
  for (uint32 i = 0; i < 6; ++i) EXPECT_EQ(i + 2, root->keys[i].key);
  EXPECT_EQ(oldRoot, t.Header().freeNode);
  ASSERT_EQ(1, db.Close(true));
  Bytes f = ReadAll(path);
  // A free slot keeps the offset of the next one in its first four bytes, and 0 ends the list:
  // header to old root, old root to right leaf, right leaf to nothing.
  EXPECT_EQ(uint32(right), U32(f, oldRoot));
  EXPECT_EQ(0u, U32(f, right));
  EXPECT_TRUE(Checked(path));
  // The next splits take the freed slots before the file grows.
  ASSERT_EQ(1, db.OpenFile(W(path).c_str(), nullptr, false, 0, 0));
  ASSERT_EQ(1, t.Open(db, u"T", 0, false));
  // Key 10 fills the leaf to seven keys. Key 11 splits it, which takes two nodes, a sibling and a
  // new root, and so uses up the free list. Key 12 needs no node.
  for (uint32 k = 10; k <= 12; ++k) {
    BlobRecord r(Bytes{1});
    ASSERT_EQ(1, t.Insert(k, r, 0, 0));
  }
  EXPECT_EQ(0, t.Header().freeNode);
  ASSERT_EQ(1, db.Close(true));
  EXPECT_EQ(f.size() + 3 * 3, ReadAll(path).size());  // three 3-byte records only
  EXPECT_TRUE(Checked(path));
}

TEST_F(Erasing, FixedSizeSlotsAreReused) {
  std::string path = P("fixed.db");
  dbDatabase db;
  ASSERT_EQ(1, db.Create(W(path).c_str(), nullptr, 0));
  RawTable<dbTable7> t(8);
  ASSERT_EQ(1, t.Create(db, u"F", 0, true, true, 0, 0, false));
  ASSERT_TRUE(InsertFixed(t, 5, 8));
  auto it = t.Find(2);
  int32 slot = it.value();
  ASSERT_EQ(1, t.Erase(it));
  it.Release();
  // A fixed-size slot goes on the free-record list for the next insert, so the garbage flag stays
  // 0, unlike after the variable-length erase in the first test.
  EXPECT_EQ(slot, t.Header().freeRecord);
  EXPECT_EQ(0, t.HasGarbage());
  // Pending writes go out before the size is taken, so that a later difference could come only
  // from the insert.
  ASSERT_EQ(1, t.Flush());
  uint64 size = db.StreamSize();
  RawRecord r(Bytes(8, 0xEE));
  ASSERT_EQ(1, t.Insert(9, r, 0, 0));
  EXPECT_EQ(slot, t.Find(9).value());
  EXPECT_EQ(0, t.Header().freeRecord);
  EXPECT_EQ(size, db.StreamSize());
  ASSERT_EQ(1, db.Close(true));
  EXPECT_TRUE(Checked(path, "--layout F=7,raw8"));
  EXPECT_EQ(5u, Content(path, "--layout F=7,raw8").size());

  // A reference into the headers is refused: the free link would overwrite
  // "ASDB1".
  Bytes f = ReadAll(path);
  ASSERT_EQ(1, db.OpenFile(W(path).c_str(), nullptr, true, 0, 0));
  ASSERT_EQ(1, t.Open(db, u"F", 0, false));
  int32 root = t.Header().root;
  db.Close(false);
  // Key 0's reference becomes the bytes 5, 0, 0, 0, which is offset 5: the start of the table
  // count, inside the nine-byte database header.
  f[root + 6] = 5;
  f[root + 7] = f[root + 8] = f[root + 9] = 0;
  WriteAll(path, f);
  ASSERT_EQ(1, db.OpenFile(W(path).c_str(), nullptr, false, 0, 0));
  ASSERT_EQ(1, t.Open(db, u"F", 0, false));
  it = t.Find(0);
  ASSERT_FALSE(it.empty());
  // The damage is in a record reference and does not stop the table from opening, so the erase
  // itself has to refuse, and must do so without losing the key.
  EXPECT_EQ(0, t.Erase(it));
  it.Release();
  EXPECT_FALSE(t.Find(0).empty());  // the record stays
  EXPECT_EQ(1, db.Close(true));
  EXPECT_EQ(0, std::memcmp(ReadAll(path).data(), "ASDB1\x01\0\0\0", 9));
}

TEST_F(Erasing, CopyToCompactsIntoANewFile) {
  std::string path = P("src.db"), dest = P("dest.db");
  dbDatabase db;
  ASSERT_EQ(1, db.Create(W(path).c_str(), nullptr, 0));
  Table13 t;
  ASSERT_EQ(1, t.Create(db, u"T", 0, false, false, 0, 0, false));
  // Keys 0 to 59 get three records each and 60 to 119 get two. Body lengths run from 0 to 16, so
  // empty records are copied too.
  for (uint32 k = 0; k < 300; ++k) {
    BlobRecord r(Bytes(k % 17, uint8(k)));
    ASSERT_EQ(1, t.Insert(k % 120, r, 0, 0));
  }
  for (uint32 k = 0; k < 120; k += 2) {
    // Erase moves the iterator to the next record, so the loop never calls Next; it ends at
    // another key or at the end of the table.
    auto it = t.Find(k);
    while (!it.empty() && it.key() == k) ASSERT_EQ(1, t.Erase(it));
  }
  EXPECT_EQ(1, t.HasGarbage());
  EXPECT_NE(0, t.Header().freeNode);
  // The listing below reads the file while the database is still open, so the changes must be on
  // disk first.
  ASSERT_EQ(1, db.Flush(false, false));
  auto before = Content(path, "--layout T=13,len16");

  dbDatabase out;
  ASSERT_EQ(1, out.Create(W(dest).c_str(), nullptr, 0));
  // CopyTo is given a stream and no table name, so the directory entry for T has to be made
  // beforehand.
  ASSERT_GT(out.OpenTable(u"T", nullptr, true), 0);
  ASSERT_EQ(1, t.CopyTo(*out.GetStream()));
  // The header held by t now describes the compacted copy: the garbage flag and both free lists,
  // set a moment ago, are clear.
  EXPECT_EQ(0, t.HasGarbage());
  EXPECT_EQ(0, t.Header().freeNode);
  EXPECT_EQ(0, t.Header().freeRecord);
  // The table is let go before either database closes, as its header no longer matches the source,
  // whose content must stay as it was.
  t.Detach();
  ASSERT_EQ(1, out.Close(true));
  ASSERT_EQ(1, db.Close(true));
  EXPECT_TRUE(Checked(dest, "--layout T=13,len16"));
  EXPECT_EQ(before, Content(dest, "--layout T=13,len16"));
  EXPECT_EQ(before, Content(path, "--layout T=13,len16"));  // the source is unchanged
  EXPECT_LT(ReadAll(dest).size(), ReadAll(path).size());
}

// --- round trips against a model ---

struct RunLayout {
  const char* name;
  // Picks the table type in RandomWorkMatchesTheModel; a value other than 7, 13 or 15 would run
  // nothing and still pass.
  uint32 order;
  bool unique;
  bool fixed;
  uint32 cluster;
  // Create, OpenFile and the checker's --base option must all be given the same value.
  int32 base;
  // At most 3, the number of entries in the names array of RoundTrip.
  uint32 tables;
};

// GoogleTest finds this by argument-dependent lookup and prints the layout's name instead of its
// raw bytes.
void PrintTo(const RunLayout& s, std::ostream* os) { *os << s.name; }

template <typename Table>
void RoundTrip(DatabaseTest& test, const std::string& path, const RunLayout& layout, uint32 seed) {
  typedef typename Table::key_type K;
  // The output of mt19937 is fixed by the standard, and plain remainders are used on it, so a
  // failing step comes back with the same seed.
  std::mt19937 rng(seed);
  const uint32 kTables = layout.tables;
  // A multimap keeps equal keys in insertion order, the order in which the engine chains the
  // records of a key; the comparisons below depend on this.
  std::vector<std::multimap<K, Bytes>> model(kTables);
  std::string opts;
  const char* names[] = {"T0", "T1", "T2"};
  for (uint32 i = 0; i < kTables; ++i) {
    opts += std::string(" --layout ") + names[i] + "=" + std::to_string(layout.order) +
            (layout.fixed ? ",raw12" : ",len16") + (std::is_signed<K>::value ? ",signed" : "");
  }
  opts += " --base " + std::to_string(layout.base);
  auto body = [&]() {
    if (layout.fixed) {
      Bytes b(12);
      for (auto& x : b) x = uint8(rng());
      return b;
    }
    Bytes b(rng() % 70);
    for (auto& x : b) x = uint8(rng());
    return b;
  };
  {
    dbDatabase db;
    ASSERT_EQ(1, db.Create(W(path).c_str(), nullptr, layout.base));
    // Declared after db, so the tables are destroyed before it, even when an ASSERT returns early.
    std::vector<std::unique_ptr<Table>> t;
    for (uint32 i = 0; i < kTables; ++i) {
      t.emplace_back(new Table());
      ASSERT_EQ(1, t[i]->Create(db, (const wchar*)W(names[i]).c_str(), 0, layout.unique, layout.fixed, layout.cluster, 0,
                                false));
    }
    for (uint32 step = 0; step < 1500; ++step) {
      uint32 ti = rng() % kTables;
      Table& tab = *t[ti];
      auto& m = model[ti];
      // Keys run from 0 to 399, or from -200 to 199 for signed types; so few keys for 1500 steps
      // make duplicates common. The int64 cast keeps the subtraction from wrapping.
      K key = K(int64(rng() % 400) - (std::is_signed<K>::value ? 200 : 0));
      // About one step in three erases; while the model is empty, such a step inserts instead.
      if (rng() % 3 == 0 && !m.empty()) {
        // Erase the j-th record of an existing key.
        auto pick = m.begin();
        std::advance(pick, rng() % m.size());
        key = pick->first;
        uint32 n = uint32(m.count(key));
        uint32 j = rng() % n;
        auto it = tab.Find(key);
        // As j is below the key's record count, these steps stay within its chain. With three
        // records and j = 1, the engine and the model both drop the second.
        for (uint32 s = 0; s < j; ++s) it.Next();
        ASSERT_FALSE(it.empty());
        ASSERT_EQ(key, it.key());
        ASSERT_EQ(1, tab.Erase(it)) << step;
        auto range = m.equal_range(key);
        auto victim = range.first;
        std::advance(victim, j);
        m.erase(victim);
      } else {
        Bytes b = body();
        BlobRecord blob(b);
        RawRecord raw(b);
        dbrecord& rec = layout.fixed ? static_cast<dbrecord&>(raw) : static_cast<dbrecord&>(blob);
        // Looked up before the insert, because a unique table must answer 0 for a key it has, and
        // the model then stays unchanged.
        bool exists = m.count(key) > 0;
        int r = tab.Insert(key, rec, 0, 0);
        if (layout.unique && exists) {
          ASSERT_EQ(0, r);
        } else {
          ASSERT_EQ(1, r) << step;
          m.emplace(key, b);
        }
      }
      // Flushes after steps 499, 999 and 1499, so later work also runs on a tree that has already
      // been written out.
      if (step % 500 == 499) {
        ASSERT_EQ(1, db.Flush(false, false));
      }
    }
    for (uint32 i = 0; i < kTables; ++i) {
      EXPECT_EQ(model[i].size(), t[i]->Header().recordCount);
      ASSERT_EQ(1, t[i]->Close());
    }
    ASSERT_EQ(1, db.Close(true));
    EXPECT_EQ(0, test.AssertCount());
  }
  ASSERT_TRUE(Checked(path, opts)) << layout.name;
  std::vector<std::string> want;
  for (uint32 i = 0; i < kTables; ++i)
    for (auto& kv : model[i]) want.push_back(std::string(names[i]) + " " + std::to_string(kv.first) + " " + Hex(kv.second));
  EXPECT_EQ(want, Content(path, opts)) << layout.name;

  // Read back through the engine, read-only, with the least cache.
  dbDatabase db;
  ASSERT_EQ(1, db.OpenFile(W(path).c_str(), nullptr, true, layout.base, 0));
  std::vector<std::string> got;
  for (uint32 i = 0; i < kTables; ++i) {
    Table tab;
    ASSERT_EQ(1, tab.Open(db, (const wchar*)W(names[i]).c_str(), 0, false));
    BlobRecord blob;
    RawRecord raw(12);
    dbrecord& rec = layout.fixed ? static_cast<dbrecord&>(raw) : static_cast<dbrecord&>(blob);
    for (auto it = tab.Begin(); !it.empty(); it.Next()) {
      ASSERT_EQ(1, tab.ReadRecord(it, rec, 0));
      got.push_back(std::string(names[i]) + " " + std::to_string(it.key()) + " " +
                    Hex(layout.fixed ? raw.bytes : blob.bytes));
    }
  }
  db.Close(false);
  EXPECT_EQ(want, got) << layout.name;
}

class RoundTrips : public DatabaseTest, public ::testing::WithParamInterface<RunLayout> {};

TEST_P(RoundTrips, RandomWorkMatchesTheModel) {
  const RunLayout& s = GetParam();
  // Both seeds share this path, so the second run creates its database over the first one's file.
  std::string path = P(std::string(s.name) + ".db");
  for (uint32 seed : {1u, 2u}) {
    if (s.order == 7) RoundTrip<Table7>(*this, path, s, seed);
    if (s.order == 13) RoundTrip<Table13>(*this, path, s, seed);
    if (s.order == 15) RoundTrip<Table15>(*this, path, s, seed);
    // A failed ASSERT returns from RoundTrip alone, so the loop has to stop here itself.
    if (HasFatalFailure()) return;
  }
}

// Values follow the field order of RunLayout: "clusters" is order 15, duplicate keys, variable
// length, cluster size 24, base 0, two tables. The names become test name suffixes, so they must
// be unique and use just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Tables, RoundTrips,
                         ::testing::Values(RunLayout{"o7_unique", 7, true, false, 0, 0, 1},
                                           RunLayout{"o7_multi", 7, false, false, 0, 0, 1},
                                           RunLayout{"o13_unique", 13, true, false, 0, 0, 1},
                                           RunLayout{"o13_multi", 13, false, false, 0, 0, 1},
                                           RunLayout{"o15_unique", 15, true, false, 0, 0, 1},
                                           RunLayout{"o15_multi", 15, false, false, 0, 0, 1},
                                           RunLayout{"three_tables_base68", 7, false, false, 0, 68, 3},
                                           RunLayout{"fixed", 13, true, true, 0, 0, 1},
                                           RunLayout{"fixed_multi", 7, false, true, 0, 0, 2},
                                           RunLayout{"clusters", 15, false, false, 24, 0, 2}),
                         [](const ::testing::TestParamInfo<RunLayout>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace db_test
