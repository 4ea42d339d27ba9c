// The reader's fuzz entry over a corpus of good and hand-made bad files and
// a fixed set of mutations of them: every input gives success or the
// engine's own refusal, never a crash or a hang. The corpus is also written
// to the build folder as the seed corpus of the coverage-guided fuzz run.
#include <filesystem>

#include "db_fixture.h"
#include "db_fuzz_entry.h"

namespace db_test {
namespace {

void Put32(Bytes& f, size_t at, uint32 v) {
  for (int i = 0; i < 4; ++i) f[at + i] = uint8(v >> (8 * i));
}
uint32 U32(const Bytes& f, size_t at) {
  return uint32(f[at] | f[at + 1] << 8 | f[at + 2] << 16 | uint32(f[at + 3]) << 24);
}

class Fuzzing : public DatabaseTest {
 protected:
  // Good files written through the engine.
  std::vector<std::pair<std::string, Bytes>> GoodFiles() {
    std::vector<std::pair<std::string, Bytes>> out;
    std::string path = P("seed.db");
    {
      dbDatabase db;
      EXPECT_EQ(1, db.Create(W(path).c_str(), nullptr, 0));
      Table7 a;
      Table15 b;
      Table13 c;
      EXPECT_EQ(1, a.Create(db, u"A", 0, true, false, 0, 0, false));
      EXPECT_EQ(1, b.Create(db, u"B", 0, false, false, 0, 0, false));
      EXPECT_EQ(1, c.Create(db, u"C", 0, false, false, 16, 0, false));
      EXPECT_TRUE(InsertKeys(a, 0, 40));
      EXPECT_TRUE(InsertKeys(b, -20, 20));
      EXPECT_TRUE(InsertKeys(b, -20, 20, 3));
      EXPECT_TRUE(InsertKeys(c, 0, 30, 2));
      EXPECT_TRUE(InsertKeys(c, 0, 30, 5));
      auto it = a.Find(7);
      EXPECT_EQ(1, a.Erase(it));
      it.Release();
      for (uint32 k = 0; k < 20; ++k) {
        auto jt = a.Find(k);
        if (!jt.empty()) a.Erase(jt);
      }
      EXPECT_EQ(1, db.Close(true));
    }
    out.emplace_back("three_tables", ReadAll(path));
    {
      dbDatabase db;
      EXPECT_EQ(1, db.Create(W(path).c_str(), nullptr, 68));
      RawTable<dbTable7> f(8);
      EXPECT_EQ(1, f.Create(db, u"F", 0, true, true, 0, 0, false));
      EXPECT_TRUE(InsertFixed(f, 12, 8));
      auto it = f.Find(3);
      EXPECT_EQ(1, f.Erase(it));
      it.Release();
      EXPECT_EQ(1, db.Close(true));
    }
    out.emplace_back("fixed_base68", ReadAll(path));
    return out;
  }

  // Bad files built byte by byte from a good one.
  std::vector<std::pair<std::string, Bytes>> BadFiles(const Bytes& good) {
    std::vector<std::pair<std::string, Bytes>> out;
    auto with = [&](const char* name, const std::function<void(Bytes&)>& f) {
      Bytes b = good;
      f(b);
      out.emplace_back(name, b);
    };
    uint32 entryB = U32(good, 9 + 32);
    uint32 dA = 9 + 36;
    uint32 rootA = U32(good, dA + 6);
    uint32 dB = entryB + 36;
    uint32 rootB = U32(good, dB + 6);
    with("wrong_magic", [](Bytes& b) { b[4] = '2'; });
    with("count_all_ones", [](Bytes& b) { Put32(b, 5, 0xFFFFFFFFu); });
    with("cyclic_directory", [&](Bytes& b) {
      Put32(b, entryB + 32, 9);  // the third entry is the first again
    });
    with("version0_header", [&](Bytes& b) { std::memcpy(b.data() + dA, "\0\0\0\0\0\0", 6); });
    with("version1_header", [&](Bytes& b) { b[dA + 4] = '1'; });
    with("node_over_full", [&](Bytes& b) { b[rootA] = 8; });
    with("child_past_end", [&](Bytes& b) {
      uint32 n = b[rootB];
      Put32(b, rootB + 2 + 8 * n, uint32(b.size()) + 100);
    });
    with("child_cycle", [&](Bytes& b) {
      uint32 n = b[rootB];
      Put32(b, rootB + 2 + 8 * n + 4, rootB);
    });
    with("record_chain_cycle", [&](Bytes& b) {
      // The first multi-record key of B: its first record links to itself.
      uint32 n = b[rootB];
      for (uint32 i = 0; i < n; ++i) {
        uint32 ref = U32(b, rootB + 6 + 8 * i);
        if (!(ref & 0x80000000u)) {
          Put32(b, ref, ref);
          break;
        }
      }
    });
    with("free_list_cycle", [&](Bytes& b) {
      uint32 head = U32(b, dA + 38);
      if (head) {
        Put32(b, head, head);
      } else {
        Put32(b, dA + 38, rootA);
      }
    });
    with("inner_root_without_keys", [&](Bytes& b) {
      // Table A's root keeps only its first child: nothing to borrow from or
      // merge with when a key below it is erased.
      uint32 n = b[rootA];
      uint32 child0 = U32(b, rootA + 2 + 8 * n);
      b[rootA] = 0;
      b[rootA + 1] = 0;
      Put32(b, rootA + 2, child0);
    });
    with("huge_cluster", [&](Bytes& b) {
      uint32 dC = U32(b, entryB + 32) + 36;
      Put32(b, dC + 14, 0x7FFFFFFFu);
    });
    // Table C's free-cluster head (after tag, root, flags, cluster size):
    // over the database header, far past the end, or a free cluster that
    // overlaps the next one.
    with("free_cluster_head_zero", [&](Bytes& b) { Put32(b, U32(b, entryB + 32) + 36 + 18, 0); });
    with("free_cluster_head_past_end", [&](Bytes& b) { Put32(b, U32(b, entryB + 32) + 36 + 18, 0x7FFF0000u); });
    with("free_clusters_overlap", [&](Bytes& b) {
      uint32 head = U32(b, U32(b, entryB + 32) + 36 + 18);
      if (head != 0xFFFFFFFFu && head + 12 < b.size()) Put32(b, head, head + 8);
    });
    // Node offsets and directory extents that lie over the database's own
    // bytes: a write there would break the directory.
    with("root_in_directory_entry", [&](Bytes& b) { Put32(b, dA + 6, 9 + 4); });
    with("root_in_own_header", [&](Bytes& b) { Put32(b, dA + 6, dA + 10); });
    with("root_in_database_header", [&](Bytes& b) { Put32(b, dA + 6, 2); });
    with("root_in_next_entry", [&](Bytes& b) { Put32(b, dA + 6, entryB + 2); });
    with("free_node_in_directory", [&](Bytes& b) { Put32(b, dA + 38, entryB); });
    with("entries_overlap", [&](Bytes& b) { Put32(b, 9 + 32, 9 + 20); });
    return out;
  }
};

// A table whose root node lies in the directory is refused at open, before
// a change could write a node over a directory entry or a table header; the
// file stays as it was and opens again.
TEST_F(Fuzzing, NodesOverTheDirectoryAreRefusedAndNothingIsOverwritten) {
  // A table whose name's second unit reads as an empty leaf node: a root
  // pointed at it would be taken as a good node.
  const std::string path = P("directory.db");
  {
    dbDatabase db;
    ASSERT_EQ(1, db.Create(W(path).c_str(), nullptr, 0));
    Table7 a;
    ASSERT_EQ(1, a.Create(db, u"A\u0100", 0, true, false, 0, 0, false));
    ASSERT_EQ(1, db.Close(true));
  }
  Bytes good = ReadAll(path);
  ASSERT_EQ(0x00, good[9 + 2]);
  ASSERT_EQ(0x01, good[9 + 3]);
  const uint32 dA = 9 + 36;
  struct Case {
    const char* name;
    uint32 at, value;
  } cases[] = {
      {"root in the directory entry", dA + 6, 9 + 2},
      {"root in the table header", dA + 6, dA + 4},
      {"root in the database header", dA + 6, 0},
      {"free node in the directory entry", dA + 38, 9 + 2},
  };
  for (const Case& c : cases) {
    Bytes bad = good;
    Put32(bad, c.at, c.value);
    WriteAll(path, bad);
    {
      dbDatabase db;
      ASSERT_EQ(1, db.OpenFile(W(path).c_str(), nullptr, false, 0, 0)) << c.name;
      Table7 a;
      EXPECT_EQ(0, a.Open(db, u"A\u0100", 0, false)) << c.name;
      EXPECT_FALSE(InsertKeys(a, 1, 3)) << c.name;
      db.Close(true);
    }
    EXPECT_EQ(bad, ReadAll(path)) << c.name;
    dbDatabase db;
    ASSERT_EQ(1, db.OpenFile(W(path).c_str(), nullptr, true, 0, 0)) << c.name;
    EXPECT_EQ(1u, db.GetTableCount()) << c.name;
  }
  // The good file takes the same inserts and reads them back after a reopen.
  WriteAll(path, good);
  {
    dbDatabase db;
    ASSERT_EQ(1, db.OpenFile(W(path).c_str(), nullptr, false, 0, 0));
    Table7 a;
    ASSERT_EQ(1, a.Open(db, u"A\u0100", 0, false));
    EXPECT_TRUE(InsertKeys(a, 1, 3));
    EXPECT_EQ(1, db.Close(true));
  }
  dbDatabase db;
  ASSERT_EQ(1, db.OpenFile(W(path).c_str(), nullptr, true, 0, 0));
  Table7 a;
  ASSERT_EQ(1, a.Open(db, u"A\u0100", 0, false));
  EXPECT_FALSE(a.Find(2).empty());
}

TEST_F(Fuzzing, CorpusAndMutationsGiveSuccessOrACleanRefusal) {
  auto good = GoodFiles();
  ASSERT_FALSE(HasFailure());
  auto bad = BadFiles(good[0].second);
  std::vector<std::pair<std::string, Bytes>> corpus = good;
  corpus.insert(corpus.end(), bad.begin(), bad.end());
  // The seed corpus of the fuzz run.
  std::filesystem::create_directories(DB_FUZZ_CORPUS);
  for (auto& c : corpus) WriteAll(std::string(DB_FUZZ_CORPUS) + "/" + c.first, c.second);

  for (auto& c : good) EXPECT_EQ(1, WalkDatabaseBytes(c.second.data(), c.second.size())) << c.first;
  EXPECT_EQ(0, WalkDatabaseBytes(bad[0].second.data(), bad[0].second.size()));
  uint64 runs = 0;
  for (auto& c : corpus) {
    const Bytes& base = c.second;
    WalkDatabaseBytes(base.data(), base.size());
    // Bit flips, at a prime stride so every region gets some.
    for (size_t i = 0; i < base.size() * 8; i += 97) {
      Bytes m = base;
      m[i / 8] ^= uint8(1u << (i % 8));
      WalkDatabaseBytes(m.data(), m.size());
      ++runs;
    }
    // Truncations.
    for (size_t n = 0; n < base.size(); n += 41) {
      WalkDatabaseBytes(base.data(), n);
      ++runs;
    }
    // Offset swaps: two aligned words exchanged, and words set to the file
    // size and to all ones.
    for (size_t i = 0; i + 4 <= base.size(); i += 64) {
      Bytes m = base;
      size_t j = (i * 7 + 45) % (base.size() - 3);
      for (int k = 0; k < 4; ++k) std::swap(m[i + k], m[j + k]);
      WalkDatabaseBytes(m.data(), m.size());
      Bytes e = base;
      Put32(e, i, (i / 64) % 2 ? 0xFFFFFFFFu : uint32(base.size()));
      WalkDatabaseBytes(e.data(), e.size());
      runs += 2;
    }
  }
  EXPECT_GT(runs, 5000u);
  // Every list cell went back, and no walk found the cache in a state it
  // should never be in. (A change that failed half-way through a damaged
  // tree may leave a key whose write is then refused: that is allowed.)
  EXPECT_EQ(0, log->Count("_offs_cache.size() == _offs_cache.free_size()"));
  EXPECT_EQ(0, log->Count("child._node == node"));
}

}  // namespace
}  // namespace db_test
