// Record tables: header and node layout, splitting, duplicate keys, header
// versions, checks of what is read, the node cache, free space and failed
// writes.
#include "db_fixture.h"
#include "support/volume_space.h"
#include "support/file_calls.h"

namespace db_test {
namespace {

uint32 U32(const Bytes& f, size_t at) {
  return uint32(f[at] | f[at + 1] << 8 | f[at + 2] << 16 | uint32(f[at + 3]) << 24);
}
void Put32(Bytes& f, size_t at, uint32 v) {
  for (int i = 0; i < 4; ++i) f[at + i] = uint8(v >> (8 * i));
}

class Tables : public DatabaseTest {};

TEST_F(Tables, NewTableIsHeaderThenEmptyLeafRoot) {
  std::string path = P("new.db");
  Make<Table7>(path, true, [](Table7& t) { EXPECT_EQ(45, t.DataOffset()); });
  Bytes f = ReadAll(path);
  ASSERT_EQ(size_t(45 + 46 + 90), f.size());
  EXPECT_EQ(0, std::memcmp(f.data() + 45, "ASBT2", 6));
  EXPECT_EQ(91u, U32(f, 51));
  EXPECT_EQ(0x00, f[91]);
  EXPECT_EQ(0x01, f[92]);
}

TEST_F(Tables, EighthKeySplitsTheRoot) {
  std::string path = P("split.db");
  dbDatabase db;
  ASSERT_EQ(1, db.Create(W(path).c_str(), nullptr, 0));
  Table7 t;
  ASSERT_EQ(1, t.Create(db, u"T", 0, true, false, 0, 0, false));
  for (uint32 k = 1; k <= 8; ++k) {
    BlobRecord r(Bytes{uint8(k)});
    ASSERT_EQ(1, t.Insert(k, r, 0, 0));
    EXPECT_EQ(k < 8, t.Root()->leaf()) << k;
  }
  auto* root = t.Root();
  ASSERT_EQ(1u, root->count());
  EXPECT_EQ(4u, root->keys[0].key);
  EXPECT_EQ(3u, t.Child(root, 0)->count());
  EXPECT_EQ(4u, t.Child(root, 1)->count());
  EXPECT_EQ(8u, t.Header().keyCount);
  ASSERT_EQ(1, db.Close(true));
  EXPECT_TRUE(Checked(path));
  EXPECT_EQ(8u, Content(path).size());
}

TEST_F(Tables, DuplicateKeysAndTheirChains) {
  std::string path = P("dup.db");
  {
    dbDatabase db;
    ASSERT_EQ(1, db.Create(W(path).c_str(), nullptr, 0));
    Table7 u, m;
    ASSERT_EQ(1, u.Create(db, u"U", 0, true, false, 0, 0, false));
    ASSERT_EQ(1, m.Create(db, u"M", 0, false, false, 0, 0, false));
    BlobRecord a(Bytes{0xA}), b(Bytes{0xB}), c(Bytes{0xC});
    ASSERT_EQ(1, u.Insert(9, a, 0, 0));
    EXPECT_EQ(0, u.Insert(9, b, 0, 0));
    EXPECT_EQ(1u, u.Header().recordCount);
    ASSERT_EQ(1, m.Insert(9, a, 0, 0));
    ASSERT_EQ(1, m.Insert(9, b, 0, 0));
    ASSERT_EQ(1, m.Insert(4, c, 0, 0));
    EXPECT_EQ(2u, m.Header().keyCount);
    EXPECT_EQ(3u, m.Header().recordCount);
    auto it = m.Find(9);
    BlobRecord got;
    std::vector<Bytes> order;
    for (; !it.empty() && it.key() == 9; it.Next()) {
      ASSERT_EQ(1, m.ReadRecord(it, got, 0));
      order.push_back(got.bytes);
    }
    EXPECT_EQ((std::vector<Bytes>{{0xA}, {0xB}}), order);  // insertion order
    ASSERT_EQ(1, db.Close(true));
  }
  Bytes f = ReadAll(path);
  dbDatabase db;
  ASSERT_EQ(1, db.OpenFile(W(path).c_str(), nullptr, true, 0, 0));
  Table7 m;
  ASSERT_EQ(1, m.Open(db, u"M", 0, false));
  int32 root = m.Header().root;
  db.Close(false);
  ASSERT_EQ(2, f[root]);
  EXPECT_EQ(4u, U32(f, root + 2));
  EXPECT_EQ(0x80000000u, U32(f, root + 6) & 0x80000000u);  // one record
  EXPECT_EQ(9u, U32(f, root + 10));
  uint32 ref = U32(f, root + 14);
  EXPECT_EQ(0u, ref & 0x80000000u);  // two records
  uint32 link = U32(f, ref);
  EXPECT_EQ(0x80000000u, link & 0x80000000u);  // to the last one
  EXPECT_EQ(0xB, f[(link & 0x7FFFFFFF) + 4 + 2]);
  EXPECT_TRUE(Checked(path));
  EXPECT_EQ((std::vector<std::string>{"U 9 0a", "M 4 0c", "M 9 0a", "M 9 0b"}), Content(path));
}

// Older tables: version 0 (no tag, 24 bytes) and version 1 ("ASBT1", 34
// bytes) are read and written back in their own version.
TEST_F(Tables, OlderHeaderVersionsStayAsTheyAre) {
  for (int version : {0, 1}) {
    std::string path = P("v" + std::to_string(version) + ".db");
    uint32 hsize = version == 0 ? 24 : 34;
    Bytes f{'A', 'S', 'D', 'B', '1', 1, 0, 0, 0};
    f.resize(45 + hsize, 0);
    f[9] = 'T';
    size_t p = 45;
    if (version == 1) {
      std::memcpy(f.data() + p, "ASBT1", 6);
      p += 6;
    }
    uint32 root = 45 + hsize;
    Put32(f, p, root);
    Put32(f, p + 4, 1);                                // unique keys
    size_t counts = p + 8 + (version == 1 ? 4 : 0);    // cluster size in v1
    Put32(f, counts, 1);
    Put32(f, counts + 4, 1);
    f.resize(root + 90 + 3, 0);
    f[root] = 1;
    f[root + 1] = 1;
    Put32(f, root + 2, 3);
    Put32(f, root + 6, root + 90);
    f[root + 90] = 1;  // body: length 1, byte 0x33
    f[root + 92] = 0x33;
    WriteAll(path, f);
    std::string layout = version == 0 ? "--layout T=7,len16,v0" : "";
    ASSERT_TRUE(Checked(path, layout));

    dbDatabase db;
    ASSERT_EQ(1, db.OpenFile(W(path).c_str(), nullptr, false, 0, 0));
    Table7 t;
    EXPECT_EQ(version == 0 ? 0 : 1, t.Open(db, u"T", 0, false));
    if (version == 0) {
      ASSERT_EQ(1, t.Open(db, u"T", 0, true));
    }
    EXPECT_EQ(uint32(version), t.Header().version);
    BlobRecord r(Bytes{0x44});
    ASSERT_EQ(1, t.Insert(8, r, 0, 0));
    ASSERT_EQ(1, db.Close(true));
    Bytes g = ReadAll(path);
    if (version == 0) {
      EXPECT_EQ(root, U32(g, 45));
    } else {
      EXPECT_EQ(0, std::memcmp(g.data() + 45, "ASBT1", 6));
    }
    EXPECT_TRUE(Checked(path, layout)) << version;
    EXPECT_EQ((std::vector<std::string>{"T 3 33", "T 8 44"}), Content(path, layout));
  }
}

TEST_F(Tables, NodesReadFromTheFileAreChecked) {
  std::string path = P("nodes.db");
  Make<Table7>(path, true, [](Table7& t) {
    ASSERT_TRUE(InsertKeys(t, 10, 200, 10));
  });
  Bytes good = ReadAll(path);
  uint32 root = U32(good, 51);
  ASSERT_EQ(0, good[root + 1] & 1);  // inner
  uint32 n = good[root];
  uint32 child0 = U32(good, root + 2 + 8 * n);
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    bool opens;  // the root is fine, the damage is found on the way down
  } cases[] = {
      {"root count above the order", [&](Bytes& f) { f[root] = 8; }, false},
      {"child count above the order", [&](Bytes& f) { f[child0] = 8; }, true},
      {"child offset past the end", [&](Bytes& f) { Put32(f, root + 2 + 8 * n, uint32(f.size()) - 10); }, true},
      {"child is the root again", [&](Bytes& f) { Put32(f, root + 2 + 8 * n, root); }, true},
      {"keys out of order", [&](Bytes& f) { Put32(f, child0 + 2, 999); }, true},
  };
  for (auto& c : cases) {
    Bytes f = good;
    c.damage(f);
    WriteAll(path, f);
    dbDatabase db;
    ASSERT_EQ(1, db.OpenFile(W(path).c_str(), nullptr, true, 0, 0));
    Table7 t;
    EXPECT_EQ(c.opens ? 1 : 0, t.Open(db, u"T", 0, false)) << c.what;
    if (c.opens) {
      EXPECT_TRUE(t.Find(10).empty()) << c.what;
      BlobRecord r;
      EXPECT_EQ(0, t.LoadRecord(10, r)) << c.what;
    }
    db.Close(false);
  }
}

TEST_F(Tables, PinnedNodesMakeTheCacheGrowByTen) {
  std::string path = P("pins.db");
  Make<Table7>(path, true, [](Table7& t) {
    ASSERT_TRUE(InsertKeys(t, 0, 399));
  });
  dbDatabase db;
  ASSERT_EQ(1, db.OpenFile(W(path).c_str(), nullptr, true, 0, 0));
  Table7 t;
  ASSERT_EQ(1, t.Open(db, u"T", 0, false));
  uint32 least = 0;
  t.GetMemoryUsage(&least);
  EXPECT_EQ(10u, least);  // the least budget keeps ten nodes
  // Iterators pin one leaf each; inner nodes with cached children cannot go
  // either, so the cache must grow, ten nodes at a time.
  std::vector<Table7::iterator> held;
  std::vector<uint32> growth;
  uint32 before = least;
  for (uint32 k = 0; k < 400 && growth.size() < 2; k += 4) {
    held.push_back(t.Find(k));
    ASSERT_FALSE(held.back().empty()) << k;
    uint32 now = 0;
    t.GetMemoryUsage(&now);
    if (now != before) growth.push_back(now - before);
    before = now;
  }
  EXPECT_EQ((std::vector<uint32>{10, 10}), growth);
  held.clear();
  db.Close(false);
  EXPECT_EQ(0, log->Count("_offs_cache.size() == _offs_cache.free_size()"));
}

TEST_F(Tables, LookupsInsertsAndRefusals) {
  std::string path = P("misc.db");
  dbDatabase db;
  ASSERT_EQ(1, db.Create(W(path).c_str(), nullptr, 0));
  Table7 t, values, bad;
  ASSERT_EQ(1, t.Create(db, u"T", 0, true, false, 0, 0, false));
  BlobRecord r(Bytes{1, 2});
  ASSERT_EQ(1, t.Insert(1, r, 0, 0));
  // A missing key leaves the record as it was.
  BlobRecord got(Bytes{7, 7, 7});
  EXPECT_EQ(1, t.LoadRecord(2, got));
  EXPECT_EQ((Bytes{7, 7, 7}), got.bytes);
  EXPECT_EQ(1, t.LoadRecord(1, got));
  EXPECT_EQ((Bytes{1, 2}), got.bytes);
  // Too little free space on the volume.
  static uint64 space;
  wayline_test::ReplaceFreeSpace([](const wchar*) { return space; });
  space = 102399;
  EXPECT_EQ(0, t.Insert(2, r, 102400, 0));
  EXPECT_EQ(1, t.Insert(2, r, 0, 0));
  space = 102400;
  EXPECT_EQ(1, t.Insert(3, r, 102400, 0));
  // A volume whose free space cannot be determined takes nothing that asks
  // for room, and still what asks for none.
  space = ~uint64(0);
  EXPECT_EQ(0, t.Insert(4, r, 102400, 0));
  EXPECT_EQ(1, t.Insert(4, r, 0, 0));
  // Tables without bodies need unique keys.
  EXPECT_EQ(0, bad.Create(db, u"B", 0, false, false, 0, 0, true));
  EXPECT_EQ(1, log->Count("!no_record_body || unique_key"));
  ASSERT_EQ(1, values.Create(db, u"V", 0, true, false, 0, 0, true));
  ValueRecord v(-5);
  ASSERT_EQ(1, values.Insert(77, v, 0, 0));
  ValueRecord back;
  EXPECT_EQ(1, values.LoadRecord(77, back));
  EXPECT_EQ(-5, back.value);
  ASSERT_EQ(1, db.Close(true));
  EXPECT_TRUE(Checked(path, "--layout V=7,value"));
}

TEST_F(Tables, AFlushAfterACleanFlushWritesNothing) {
  std::string path = P("clean.db");
  dbDatabase db;
  ASSERT_EQ(1, db.Create(W(path).c_str(), nullptr, 0));
  Table15 t;
  ASSERT_EQ(1, t.Create(db, u"T", 0, false, false, 0, 0, false));
  ASSERT_TRUE(InsertKeys(t, -50, 49));
  ASSERT_EQ(1, db.Flush(false, false));
  WriteHook hook;
  wayline_test::SetFileCalls(&hook);
  ASSERT_EQ(1, db.Flush(false, false));
  EXPECT_EQ(0u, hook.writes);
  BlobRecord r(Bytes{1});
  ASSERT_EQ(1, t.Insert(1000, r, 0, 0));
  ASSERT_EQ(1, db.Flush(false, false));
  // The record, the one leaf (key and reference), the header.
  EXPECT_EQ(3u, hook.writes);
  wayline_test::SetFileCalls(nullptr);
  ASSERT_EQ(1, db.Close(true));
  EXPECT_TRUE(Checked(path, "--layout T=15,len16,signed"));
}

TEST_F(Tables, FixedSizeRecordsKeepOneLength) {
  std::string path = P("fixed.db");
  dbDatabase db;
  ASSERT_EQ(1, db.Create(W(path).c_str(), nullptr, 0));
  RawTable<dbTable7> t(6);
  ASSERT_EQ(1, t.Create(db, u"F", 0, true, true, 0, 0, false));
  RawRecord six(Bytes{1, 2, 3, 4, 5, 6}), five(Bytes{1, 2, 3, 4, 5}), two(Bytes{1, 2});
  ASSERT_EQ(1, t.Insert(1, six, 0, 0));
  EXPECT_EQ(0, t.Insert(2, five, 0, 0));
  EXPECT_EQ(1u, t.Header().keyCount);
  ASSERT_EQ(1, db.Close(true));
  // A table opened again learns the length from its first record; a body
  // too short for the free-list link is refused.
  ASSERT_EQ(1, db.OpenFile(W(path).c_str(), nullptr, false, 0, 0));
  ASSERT_EQ(1, t.Open(db, u"F", 0, false));
  EXPECT_EQ(0, t.Insert(3, two, 0, 0));
  ASSERT_EQ(1, db.Close(true));
  EXPECT_TRUE(Checked(path, "--layout F=7,raw6"));
}

// A failed record write leaves no key behind (a key without records made
// the next node write fail).
TEST_F(Tables, FailedRecordWriteLeavesNoKey) {
  std::string path = P("failed.db");
  dbDatabase db;
  ASSERT_EQ(1, db.Create(W(path).c_str(), nullptr, 0));
  Table7 t;
  ASSERT_EQ(1, t.Create(db, u"T", 0, true, false, 0, 0, false));
  BlobRecord r(Bytes{1, 2, 3});
  ASSERT_EQ(1, t.Insert(1, r, 0, 0));
  WriteHook hook;
  hook.failAt = 1;
  wayline_test::SetFileCalls(&hook);
  EXPECT_EQ(0, t.Insert(2, r, 0, 0));
  wayline_test::SetFileCalls(nullptr);
  EXPECT_TRUE(t.Find(2).empty());
  EXPECT_EQ(1u, t.Header().keyCount);
  EXPECT_EQ(1, t.Flush());
  EXPECT_EQ(0, log->Count("base_type::_rec_list != NULL"));
  ASSERT_EQ(1, db.Close(true));
  EXPECT_TRUE(Checked(path));
}

// A preallocation chunk read from a file is bounded: a damaged header cannot
// make one insert append gigabytes.
TEST_F(Tables, PreallocationIsBounded) {
  std::string path = P("prealloc.db");
  dbDatabase db;
  ASSERT_EQ(1, db.Create(W(path).c_str(), nullptr, 0));
  Table7 t;
  EXPECT_EQ(0, t.Create(db, u"Big", 0, true, false, 0, (1u << 20) + 1, false));
  ASSERT_EQ(1, t.Create(db, u"T", 0, true, false, 0, 90 * 2, false));
  ASSERT_EQ(1, db.Close(true));
  Bytes f = ReadAll(path);
  size_t d = f.size() - 90 - 90 - 46;  // header, root, one preallocated slot
  ASSERT_EQ(2u, U32(f, d + 18));     // the chunk
  Put32(f, d + 18, 0x01000000);      // 16 M nodes
  Put32(f, d + 26, 0);               // none left
  WriteAll(path, f);
  ASSERT_EQ(1, db.OpenFile(W(path).c_str(), nullptr, false, 0, 0));
  ASSERT_EQ(1, t.Open(db, u"T", 0, false));
  EXPECT_FALSE(InsertKeys(t, 1, 8));  // the eighth key needs new nodes
  db.Close(true);
  EXPECT_LT(ReadAll(path).size(), f.size() + 4096);
}

// A record offset read from a damaged file is never written at: a chain
// relink there would grow the file to gigabytes.
TEST_F(Tables, ChainLinksAreNeverWrittenOutsideTheFile) {
  std::string path = P("far.db");
  Make<Table7>(path, false, [](Table7& t) { ASSERT_TRUE(InsertKeys(t, 5, 5)); });
  Bytes f = ReadAll(path);
  uint32 root = U32(f, 51);
  ASSERT_EQ(5u, U32(f, root + 2));
  Put32(f, root + 6, 0x80000000u | 0x7FFFF000u);  // one record, far away
  WriteAll(path, f);
  dbDatabase db;
  ASSERT_EQ(1, db.OpenFile(W(path).c_str(), nullptr, false, 0, 0));
  Table7 t;
  ASSERT_EQ(1, t.Open(db, u"T", 0, false));
  ASSERT_TRUE(InsertKeys(t, 5, 5));  // a second record: the chain must be linked
  EXPECT_EQ(0, db.Close(true));
  EXPECT_LT(ReadAll(path).size(), f.size() + 4096);
}

TEST_F(Tables, ClusteredAndPreallocatedTablesRoundTrip) {
  std::string path = P("clusters.db");
  std::vector<std::string> want;
  {
    dbDatabase db;
    ASSERT_EQ(1, db.Create(W(path).c_str(), nullptr, 0));
    Table13 c, p;
    ASSERT_EQ(1, c.Create(db, u"C", 0, false, false, 16, 0, false));
    ASSERT_EQ(1, p.Create(db, u"P", 0, true, false, 0, 162 * 4, false));
    EXPECT_EQ(4u, p.Header().preallocChunk);
    for (uint32 k = 0; k < 60; ++k) {
      Bytes body(k % 40, uint8(k));
      BlobRecord r(body);
      ASSERT_EQ(1, c.Insert(k % 25, r, 0, 0));
      ASSERT_EQ(1, p.Insert(k, r, 0, 0));
    }
    ASSERT_EQ(1, db.Close(true));
  }
  EXPECT_TRUE(Checked(path, "--layout C=13,len16 --layout P=13,len16"));
  dbDatabase db;
  ASSERT_EQ(1, db.OpenFile(W(path).c_str(), nullptr, true, 0, 4096));
  Table13 c;
  ASSERT_EQ(1, c.Open(db, u"C", 0, false));
  std::vector<std::string> got;
  BlobRecord r;
  for (auto it = c.Begin(); !it.empty(); it.Next()) {
    ASSERT_EQ(1, c.ReadRecord(it, r, 0));
    got.push_back("C " + std::to_string(it.key()) + " " + Hex(r.bytes));
  }
  db.Close(false);
  auto all = Content(path, "--layout C=13,len16 --layout P=13,len16");
  all.resize(60);
  EXPECT_EQ(all, got);
}

TEST_F(Tables, RecordsAreRewrittenAtTheirPosition) {
  std::string path = P("update.db");
  int32 clusteredRef = 0;
  {
    dbDatabase db;
    ASSERT_EQ(1, db.Create(W(path).c_str(), nullptr, 0));
    Table7 c, m;
    ASSERT_EQ(1, c.Create(db, u"C", 0, true, false, 16, 0, false));
    ASSERT_EQ(1, m.Create(db, u"M", 0, false, false, 0, 0, false));
    BlobRecord a(Bytes(10, 0xA)), b(Bytes{0xB}), d(Bytes{0xD, 0xD});
    ASSERT_EQ(1, c.Insert(4, a, 0, 0));
    ASSERT_EQ(1, m.Insert(7, b, 0, 0));
    ASSERT_EQ(1, m.Insert(7, d, 0, 0));
    // in clusters: over the record's own chain, longer (more clusters) and
    // shorter (the rest given back); the record stays where it starts
    auto it = c.Find(4);
    clusteredRef = it.value();
    BlobRecord longer(Bytes(50, 0x1)), shorter(Bytes(5, 0x2));
    ASSERT_EQ(1, c.UpdateAt(it, longer, false, 0, 0));
    EXPECT_EQ(clusteredRef, it.value());
    BlobRecord back;
    ASSERT_EQ(1, c.ReadRecord(it, back, 0));
    EXPECT_EQ(longer.bytes, back.bytes);
    ASSERT_EQ(1, c.UpdateAt(it, shorter, false, 0, 0));
    ASSERT_EQ(1, c.Flush());
    EXPECT_NE(-1, c.Header().firstFreeCluster);  // the clusters given back
    it.Release();
    // inline: a longer record moves to new space only when growth is
    // allowed (the old bytes become garbage); a record of the same length is
    // written in place
    auto first = m.Find(7);
    const int32 at = first.value();
    BlobRecord grown(Bytes{0xE, 0xE, 0xE, 0xE});
    ASSERT_EQ(1, m.UpdateAt(first, grown, true, 0, 0));
    EXPECT_NE(at, first.value());
    EXPECT_TRUE(m.Header().garbage);
    auto second = first;
    second.Next();
    BlobRecord same(Bytes{0xF, 0xF});
    const int32 at2 = second.value();
    ASSERT_EQ(1, m.UpdateAt(second, same, false, 0, 0));
    EXPECT_EQ(at2, second.value());
    first.Release();
    second.Release();
    // refusals: too little free space when growth is allowed
    wayline_test::ReplaceFreeSpace([](const wchar*) -> uint64 { return 1000; });
    auto again = c.Find(4);
    EXPECT_EQ(0, c.UpdateAt(again, longer, true, 102400, 0));
    wayline_test::ReplaceFreeSpace(nullptr);
    again.Release();
    ASSERT_EQ(1, db.Close(true));
  }
  EXPECT_TRUE(Checked(path, "--layout C=7,len16"));
  EXPECT_EQ((std::vector<std::string>{"C 4 0202020202", "M 7 0e0e0e0e", "M 7 0f0f"}),
            Content(path, "--layout C=7,len16"));
  // a read-only database refuses
  dbDatabase db;
  ASSERT_EQ(1, db.OpenFile(W(path).c_str(), nullptr, true, 0, 4096));
  Table7 m;
  ASSERT_EQ(1, m.Open(db, u"M", 0, false));
  auto it = m.Find(7);
  BlobRecord x(Bytes{1});
  EXPECT_EQ(0, m.UpdateAt(it, x, false, 0, 0));
  it.Release();
  db.Close(false);
}

}  // namespace
}  // namespace db_test
