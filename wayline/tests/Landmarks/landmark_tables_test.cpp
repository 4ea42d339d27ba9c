// The landmark database tables: the items table (ids, format text, cache,
// undo, sort keys), the spatial index (its file layout, cells, free lists,
// compaction and a property test against a brute-force filter) and the
// category tables (ids, memberships in both directions).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <random>
#include <set>

#include "Engine/Landmarks/LandmarkSpatialIndex.h"
#include "Platform/Streams/MemStream.h"
#include "Platform/System.h"
#include "landmark_fixture.h"
#include "support/scripted_file_calls.h"
#include "support/spatial_hits.h"

namespace landmarks_test {
namespace {

using tq7ApiImpl::TStringImpl;

size_t Find(const std::vector<uint8>& hay, const std::string& needle) {
  auto it = std::search(hay.begin(), hay.end(), needle.begin(), needle.end());
  return it == hay.end() ? std::string::npos : size_t(it - hay.begin());
}

class TablesTest : public LandmarkTest {
 protected:
  CLandmarkStore* NewStore(const std::string& file = "t.lmk") {
    CLandmarkStore* s = new CLandmarkStore(&owner, Path(file).GetString(), u"T", false, -1);
    EXPECT_EQ(0, s->Open());
    return s;
  }
  RecordingOwner owner;
};

TEST_F(TablesTest, IdsAreEvenAndFollowTheLargestStoredOne) {
  CLandmarkStore* s = NewStore();
  std::vector<int32> ids;
  for (int i = 0; i < 5; ++i) {
    CJSRLandmark l = Landmark("p" + std::to_string(i), 42.5, 1.5);
    ASSERT_TRUE(s->Items().Save(l));
    ids.push_back(l.GetId());
  }
  EXPECT_EQ((std::vector<int32>{2, 4, 6, 8, 10}), ids);
  for (int32 id : {2, 4}) ASSERT_TRUE(s->Items().Delete(*s->Items().Get(uint32(id))));
  // a deleted landmark, read (and cached) before, is gone from the cache too
  EXPECT_EQ(nullptr, s->Items().Get(2));
  EXPECT_EQ(9, tq7PException::GetLast()->type);
  ASSERT_NE(nullptr, s->Items().Get(6));
  delete s;
  s = NewStore();
  CJSRLandmark l = Landmark("next", 42.5, 1.5);
  ASSERT_TRUE(s->Items().Save(l));
  EXPECT_EQ(12, l.GetId());
  // saving a stored id updates it in place
  l.SetName(u"renamed");
  ASSERT_TRUE(s->Items().Save(l));
  EXPECT_EQ(12, l.GetId());
  EXPECT_EQ("renamed", Utf8(s->Items().Get(12)->GetName()));
  // deleting an id that is not stored fails and changes nothing
  CJSRLandmark missing;
  missing.SetId(40);
  EXPECT_FALSE(s->Items().Delete(missing));
  EXPECT_EQ(9, tq7PException::GetLast()->type);
  delete s;
}

TEST_F(TablesTest, TheFormatTextIsCheckedAtOpen) {
  delete NewStore();
  std::vector<uint8> bytes = ReadFile(dir + "t.lmk");
  size_t at = Find(bytes, "02.10");
  ASSERT_NE(std::string::npos, at);
  EXPECT_EQ(std::string::npos, Find(std::vector<uint8>(bytes.begin() + long(at) + 1, bytes.end()), "02.10"));
  struct Case {
    const char* text;
    bool opens;
    int format;
  } cases[] = {{"02.10", true, CJSRLandmark::kFormat21}, {"02.00", true, CJSRLandmark::kFormat20},
               {"02.20", false, 0}, {"xx.xx", false, 0}};
  for (const Case& c : cases) {
    std::memcpy(&bytes[at], c.text, 5);
    WriteFile(dir + "t.lmk", bytes);
    CLandmarkStore s(&owner, Path("t.lmk").GetString(), nullptr, false, -1);
    EXPECT_EQ(c.opens ? 0 : -1, s.Open()) << c.text;
    if (c.opens) {
      EXPECT_EQ(c.format, s.Items().FormatContext()) << c.text;
    }
  }
}

// A store file whose spatial index is gone from the table directory does
// not open, and says why in the thread's error record.
TEST_F(TablesTest, AStoreWithoutItsSpatialIndexDoesNotOpen) {
  delete NewStore();
  std::vector<uint8> bytes = ReadFile(dir + "t.lmk");
  std::string name;  // the table's name as the directory stores it (UTF-16)
  for (char c : std::string("LmkSpaceIdx.tbl")) name += std::string(1, c) + '\0';
  size_t at = Find(bytes, name);
  if (at == std::string::npos) at = Find(bytes, "LmkSpaceIdx.tbl");
  ASSERT_NE(std::string::npos, at);
  bytes[at] = 'X';
  WriteFile(dir + "t.lmk", bytes);
  CLandmarkStore s(&owner, Path("t.lmk").GetString(), nullptr, false, -1);
  EXPECT_EQ(-1, s.Open());
  ASSERT_NE(nullptr, tq7PException::GetLast());
  EXPECT_EQ(9, tq7PException::GetLast()->type);
  EXPECT_EQ(-1, tq7PException::GetLast()->code);
  EXPECT_EQ(std::u16string(u"Error: Spatial index table doesn't exist"),
            std::u16string(tq7PException::GetLast()->message));
}

TEST_F(TablesTest, TheCacheKeepsTheLast101LandmarksRead) {
  CLandmarkStore* s = NewStore();
  for (int i = 0; i < 103; ++i) {
    CJSRLandmark l = Landmark("p" + std::to_string(i), 42.5, 1.5 + i * 0.001);
    ASSERT_TRUE(s->Items().Save(l));
  }
  delete s;
  s = NewStore();
  CJSRLandmarkItemsTable& t = s->Items();
  uint64 start = t.RecordReads();
  const uint32 cold = t.GetMemoryUsage(nullptr);
  for (uint32 id = 2; id <= 202; id += 2) ASSERT_NE(nullptr, t.Get(id));
  EXPECT_EQ(start + 101, t.RecordReads());
  EXPECT_GE(t.GetMemoryUsage(nullptr), cold + 101 * sizeof(CJSRLandmark));
  EXPECT_EQ(101u, t.CachedCount());
  ASSERT_NE(nullptr, t.Get(2));  // a hit: id 2 becomes the most recent
  EXPECT_EQ(start + 101, t.RecordReads());
  ASSERT_NE(nullptr, t.Get(204));  // the 102nd distinct read takes id 4's entry
  EXPECT_EQ(start + 102, t.RecordReads());
  ASSERT_NE(nullptr, t.Get(2));
  EXPECT_EQ(start + 102, t.RecordReads());
  ASSERT_NE(nullptr, t.Get(4));
  EXPECT_EQ(start + 103, t.RecordReads());
  EXPECT_EQ(101u, t.CachedCount());
  delete s;
}

TEST_F(TablesTest, ASaveTheSpatialIndexRefusesLeavesNoTrace) {
  CLandmarkStore* s = NewStore();
  CJSRLandmark ok = Landmark("inside", 42.5, 1.5);
  ASSERT_TRUE(s->Items().Save(ok));
  ASSERT_TRUE(s->Categories().AddMember(3, uint32(ok.GetId())));
  CJSRLandmark outside = Landmark("outside", 95.0, 1.5);
  EXPECT_FALSE(s->Items().Save(outside));
  ASSERT_NE(nullptr, tq7PException::GetLast());
  EXPECT_EQ(31, tq7PException::GetLast()->type);
  EXPECT_EQ(2, tq7PException::GetLast()->code);
  EXPECT_EQ(-1, outside.GetId());
  EXPECT_TRUE(s->Items().Find(4).empty());
  ASSERT_NE(nullptr, s->Items().NameIndex());
  EXPECT_EQ(1u, s->Items().NameIndex()->size());
  std::vector<uint32> cats;
  s->Mapping().CategoriesOf(4, cats);
  EXPECT_TRUE(cats.empty());
  EXPECT_EQ(4u, s->Items().LastId());  // the id is spent
  CJSRLandmark next = Landmark("next", 42.0, 1.0);
  ASSERT_TRUE(s->Items().Save(next));
  EXPECT_EQ(6, next.GetId());
  delete s;
}

TEST_F(TablesTest, SortKeysJoinTheNonEmptyTexts) {
  struct Case {
    const char16_t* description;
    const char16_t* name;
    std::vector<std::pair<uint32, const char16_t*>> fields;
    const char16_t* key;
  } cases[] = {
      {u"", u"", {}, u""},
      {u"", u"", {{9, u"Encamp"}}, u"Encamp"},
      {u"d", u"n", {{5, u"s"}, {7, u"z"}, {9, u"c"}, {10, u"x"}, {11, u"y"}, {13, u"AND"}}, u"d n s z c x y AND"},
      {u"", u"Hotel", {{6, u"12"}, {12, u"q"}, {13, u"Andorra"}}, u"Hotel Andorra"},
  };
  for (const Case& c : cases) {
    CJSRLandmark l;
    l.SetDescription(c.description);
    l.SetName(c.name);
    for (const auto& f : c.fields) l.Address().Field(f.first).Set(f.second);
    tq7PWString key;
    CJSRLandmarkItemsTable::GetSortName(key, l);
    EXPECT_EQ(std::u16string(c.key), std::u16string(key.GetString()));
  }
}

TEST_F(TablesTest, TheResultSinkKeepsLeftAndTopEdges) {
  CJSRLandmarkItemsTable t;
  recti q(10, 20, 30, 40);
  bool stop = false;
  TLmkSpatialRecord in{2, 10, 20}, right{4, 30, 25}, bottom{6, 15, 40}, inner{8, 29, 39};
  for (const auto& r : {in, right, bottom, inner}) EXPECT_EQ(1, t.AddResult(r, q, stop));
  EXPECT_EQ((std::vector<uint32>{2, 8}), t.SpatialResults());
}

TEST_F(TablesTest, ANodesRecordsTakenTogetherKeepWhatTheyKeepOneByOne) {
  // Records laid out as the index holds them (an offset before each), on
  // and around the edges of the rectangles and at the ends of the number
  // range, more than one piece of them.
  struct Block {
    int32 offset;
    TLmkSpatialRecord rec;
  };
  const int32 lo = std::numeric_limits<int32>::min(), hi = std::numeric_limits<int32>::max();
  const int32 xs[] = {lo, -51, -50, -49, 0, 29, 30, 31, hi}, ys[] = {lo, 19, 20, 21, 39, 40, 41, hi};
  std::vector<Block> blocks;
  for (uint32 i = 0; i < 700; ++i) blocks.push_back({int32(i), {2 * i + 2, xs[i % 9], ys[(i / 9) % 8]}});
  const recti rects[] = {recti(-50, 20, 30, 40),   recti(lo, lo, hi, hi),      recti(lo, 20, -49, hi),
                         recti(0, 20, 0, 40),      recti(30, 40, -50, 20),     recti(-51, lo, hi, 21),
                         recti(hi - 1, 19, hi, 40)};
  for (const recti& q : rects)
    for (uint32 count : {0u, 1u, 255u, 256u, 257u, 700u}) {
      CJSRLandmarkItemsTable together, oneByOne;
      bool stop = false;
      const TLmkSpatialRecord* first = count ? &blocks[0].rec : nullptr;
      EXPECT_EQ(1, together.AddResults(first, sizeof(Block), count, q, stop));
      for (uint32 i = 0; i < count; ++i) EXPECT_EQ(1, oneByOne.AddResult(blocks[i].rec, q, stop));
      EXPECT_FALSE(stop);
      EXPECT_EQ(oneByOne.SpatialResults(), together.SpatialResults()) << q.left << " " << q.top << " " << count;
    }
  // the first rectangle keeps some of the records and leaves the others
  CJSRLandmarkItemsTable t;
  bool stop = false;
  t.AddResults(&blocks[0].rec, sizeof(Block), 700, rects[0], stop);
  EXPECT_EQ(120u, t.SpatialResults().size());  // 4 of the 9 columns in 3 of the 8 rows
}

// --- spatial index ---

class SpatialTest : public LandmarkTest {
 protected:
  void SetUp() override {
    LandmarkTest::SetUp();
    file = Path("sp.db");
    ASSERT_EQ(1, db.Create(file.GetString(), nullptr, 0));
    ASSERT_EQ(1, index.Create(db, CLandmarksSpIdxTbl::kTableName, 10240, CLandmarksSpIdxTbl::World(), 3));
  }
  void TearDown() override {
    index.Close();
    db.Close(true);
    LandmarkTest::TearDown();
  }
  std::vector<uint8> Flushed() {
    EXPECT_EQ(1, index.Flush());
    EXPECT_EQ(1, db.Flush(false, false));
    return ReadFile(tq7PAString(file).GetString());
  }
  std::set<uint32> Query(const recti& q) {
    wayline_test::SpatialHits sink;
    EXPECT_TRUE(index.Query(q, sink));
    return sink.within;
  }
  tq7PWString file;
  dbDatabase db;
  CLandmarksSpIdxTbl index;
};

TEST_F(SpatialTest, ThePointAtZeroGoesToTheCentreCellTwiceAndTheLayoutIsAsStored) {
  const int32 D = index.DataOffset();
  std::vector<uint8> b = Flushed();
  ASSERT_GE(b.size(), size_t(D) + 44 + 40);
  EXPECT_EQ(uint32(-18000000), Le32(b, size_t(D)));
  EXPECT_EQ(9000000u, Le32(b, size_t(D) + 12));
  EXPECT_EQ(3u, Le32(b, size_t(D) + 16));
  EXPECT_EQ(uint32(D + 44), Le32(b, size_t(D) + 20));  // the root follows the header
  EXPECT_EQ(1u, Le32(b, size_t(D) + 24));
  const size_t before = b.size();

  ASSERT_TRUE(index.Insert(TLmkSpatialRecord{2, 0, 0}));
  b = Flushed();
  EXPECT_EQ(before + 40 + 4 + 16, b.size());  // one inner node, one leaf, one record block
  const size_t root = size_t(D) + 44;
  for (int i = 0; i < 10; ++i) {
    if (i == 5) continue;  // only child (1, 1)
    EXPECT_EQ(0u, Le32(b, root + 4 * size_t(i))) << i;
  }
  const uint32 inner = Le32(b, root + 4 + 4 * 4);
  for (int i = 0; i < 10; ++i) {
    if (i == 5) continue;
    EXPECT_EQ(0u, Le32(b, inner + 4 * size_t(i))) << i;
  }
  const uint32 leaf = Le32(b, inner + 4 + 4 * 4);
  const uint32 block = Le32(b, leaf);
  EXPECT_EQ(0u, Le32(b, block));  // the last block
  EXPECT_EQ(2u, Le32(b, block + 4));
  EXPECT_EQ(0u, Le32(b, block + 8));
  EXPECT_EQ(1u, Le32(b, size_t(D) + 28));  // record count
  EXPECT_EQ(3u, Le32(b, size_t(D) + 24));  // node count
  EXPECT_EQ(std::set<uint32>{2}, Query(recti(-1, -1, 1, 1)));
}

TEST_F(SpatialTest, WorldEdgesOverlapsAndRemovals) {
  EXPECT_TRUE(index.Insert(TLmkSpatialRecord{2, 18000000, 0}));
  EXPECT_FALSE(index.Insert(TLmkSpatialRecord{4, 18000001, 0}));
  EXPECT_TRUE(index.Insert(TLmkSpatialRecord{6, -18000000, -9000000}));
  // x = -6000000 lies in columns 0 and 1 of the root (the overlap)
  EXPECT_TRUE(index.Insert(TLmkSpatialRecord{8, -6000000, 100}));
  EXPECT_EQ((std::set<uint32>{8}), Query(recti(-6000001, 99, -5999999, 101)));
  EXPECT_EQ((std::set<uint32>{2}), Query(recti(18000000, -1, 18000000, 1)));
  EXPECT_EQ((std::set<uint32>{2, 6, 8}), Query(CLandmarksSpIdxTbl::World()));
  // removing an id that is not there changes nothing
  EXPECT_TRUE(index.Remove(TLmkSpatialRecord{10, 5, 5}));
  EXPECT_EQ(3u, index.GetHeader().recordCount);
  EXPECT_TRUE(index.Remove(TLmkSpatialRecord{8, -6000000, 100}));
  EXPECT_EQ((std::set<uint32>{2, 6}), Query(CLandmarksSpIdxTbl::World()));
}

TEST_F(SpatialTest, FreedSlotsAreReusedAndACopyHasNoGaps) {
  ASSERT_TRUE(index.Insert(TLmkSpatialRecord{2, 100, 100}));
  ASSERT_TRUE(index.Insert(TLmkSpatialRecord{4, 5000000, 5000000}));
  const uint64 size = Flushed().size();
  ASSERT_TRUE(index.Remove(TLmkSpatialRecord{2, 100, 100}));
  EXPECT_NE(0, index.GetHeader().freeLeaf);
  EXPECT_NE(0, index.GetHeader().freeInner);
  EXPECT_NE(0, index.GetHeader().freeBlock);
  ASSERT_TRUE(index.Insert(TLmkSpatialRecord{6, 100, 100}));
  EXPECT_EQ(0, index.GetHeader().freeLeaf);
  EXPECT_EQ(0, index.GetHeader().freeInner);
  EXPECT_EQ(0, index.GetHeader().freeBlock);
  EXPECT_EQ(size, Flushed().size());
  ASSERT_TRUE(index.Remove(TLmkSpatialRecord{6, 100, 100}));

  tq7PBinMem copy;
  ASSERT_TRUE(copy.Create(64, true));
  ASSERT_EQ(1, index.CopyTo(copy));
  const uint8* d = static_cast<const uint8*>(copy.GetData());
  std::vector<uint8> c(d, d + copy.GetSize());
  EXPECT_EQ(size_t(44 + 40 + 40 + 4 + 16), c.size());  // header, root, inner, leaf, one block
  EXPECT_EQ(0u, Le32(c, 32));
  EXPECT_EQ(0u, Le32(c, 36));
  EXPECT_EQ(0u, Le32(c, 40));
  EXPECT_EQ(1u, Le32(c, 28));
}

TEST_F(SpatialTest, AContainmentQueryEntersOnlyTheCellsHoldingTheWholeRectangle) {
  using All = wayline_test::SpatialHits;
  auto contained = [&](const recti& q) {
    All sink;
    EXPECT_TRUE(index.Query(q, sink, CLandmarksSpIdxTbl::kContain));
    return sink.ids;
  };
  auto visited = [&](const recti& q) {
    All sink;
    EXPECT_TRUE(index.Query(q, sink));
    return sink.ids;
  };
  // 2 and 4 share the centre leaf of the centre cell, 6 a neighbouring leaf of
  // the same inner node, 8 a leaf under another root cell
  ASSERT_TRUE(index.Insert(TLmkSpatialRecord{2, 100, 100}));
  ASSERT_TRUE(index.Insert(TLmkSpatialRecord{4, 200, 200}));
  ASSERT_TRUE(index.Insert(TLmkSpatialRecord{6, 3000000, 100}));
  ASSERT_TRUE(index.Insert(TLmkSpatialRecord{8, 12000000, 6000000}));
  EXPECT_EQ((std::set<uint32>{2, 4}), contained(recti(0, 0, 300, 300)));
  // a rectangle across the root's column border holds no cell's records
  EXPECT_EQ((std::set<uint32>{}), contained(recti(-7000000, 0, -5000000, 10)));
  // a rectangle inside the centre cell but across its leaves: that inner node
  // holds no records of its own, its leaves are not entered
  EXPECT_EQ((std::set<uint32>{}), contained(recti(0, 0, 3000000, 300)));
  EXPECT_EQ((std::set<uint32>{2, 4, 6}), visited(recti(0, 0, 3000000, 300)));
  // no row band holds the whole world: only the root's own records, none
  EXPECT_EQ((std::set<uint32>{}), contained(CLandmarksSpIdxTbl::World()));
  EXPECT_EQ((std::set<uint32>{8}), contained(recti(11000000, 5000000, 12000001, 6000001)));
}

TEST_F(SpatialTest, MemoryUsageCountsTheLoadedNodesAndTheirRecords) {
  uint32 nodes = 0;
  const uint32 empty = index.GetMemoryUsage(&nodes);
  EXPECT_EQ(1u, nodes);  // the root
  EXPECT_GT(empty, 0u);
  // more records than the record pool's first block of 128 holds
  for (uint32 id = 2; id <= 400; id += 2) ASSERT_TRUE(index.Insert(TLmkSpatialRecord{id, int32(id), int32(id)}));
  const uint32 full = index.GetMemoryUsage(&nodes);
  EXPECT_EQ(3u, nodes);
  EXPECT_GE(full, empty + 200 * 16);
}

TEST_F(SpatialTest, RandomPointsAreFoundAsABruteForceFilterFindsThem) {
  std::mt19937 rng(106);
  std::uniform_int_distribution<int32> x(-18000000, 18000000), y(-9000000, 9000000), near(-300000, 300000);
  std::map<uint32, vec2i> points;
  for (uint32 id = 2; id <= 1200; id += 2) {
    // half near Andorra (deep cells and overlaps), half anywhere
    vec2i p = id % 4 ? vec2i(152180 + near(rng), 4250630 + near(rng)) : vec2i(x(rng), y(rng));
    ASSERT_TRUE(index.Insert(TLmkSpatialRecord{id, p.x, p.y}));
    points[id] = p;
  }
  for (uint32 id = 2; id <= 1200; id += 6) {
    ASSERT_TRUE(index.Remove(TLmkSpatialRecord{id, points[id].x, points[id].y}));
    points.erase(id);
  }
  auto check = [&](const char* when) {
    std::mt19937 r2(7);
    for (int i = 0; i < 200; ++i) {
      vec2i a = i % 2 ? vec2i(x(r2), y(r2)) : vec2i(152180 + near(r2), 4250630 + near(r2));
      recti q(a.x, a.y, a.x + int32(r2() % 400000), a.y + int32(r2() % 400000));
      std::set<uint32> want;
      for (const auto& p : points)
        if (q.left <= p.second.x && p.second.x <= q.right && q.top <= p.second.y && p.second.y <= q.bottom)
          want.insert(p.first);
      ASSERT_EQ(want, Query(q)) << when << " query " << i;
    }
  };
  check("open");
  index.Close();
  ASSERT_EQ(1, db.Flush(false, false));
  ASSERT_EQ(1, index.Open(db, CLandmarksSpIdxTbl::kTableName, 10240));
  EXPECT_EQ(points.size(), index.GetHeader().recordCount);
  check("reopened");
}

TEST_F(SpatialTest, ADeepIndexAnswersThroughItsBoundedNodeCacheAndKeepsItsRoot) {
  // Six levels under Andorra and elsewhere: far more nodes than the 108 of
  // the node cache.
  index.Close();
  ASSERT_EQ(1, index.Create(db, u"Deep.tbl", 10240, CLandmarksSpIdxTbl::World(), 6));
  EXPECT_EQ(108u, index.NodeCacheSize());
  std::mt19937 rng(1060);
  std::uniform_int_distribution<int32> near(-2000000, 2000000), x(-18000000, 18000000), y(-9000000, 9000000);
  std::map<uint32, vec2i> points;
  uint32 most = 0;
  for (uint32 id = 2; id <= 6000; id += 2) {
    vec2i p = id % 3 ? vec2i(152180 + near(rng), 4250630 + near(rng) / 2) : vec2i(x(rng), y(rng));
    ASSERT_TRUE(index.Insert(TLmkSpatialRecord{id, p.x, p.y}));
    points[id] = p;
    most = std::max(most, index.LoadedNodes());
    ASSERT_EQ(108u, index.NodeCacheSize()) << id;
  }
  for (uint32 id = 2; id <= 6000; id += 10) {
    ASSERT_TRUE(index.Remove(TLmkSpatialRecord{id, points[id].x, points[id].y}));
    points.erase(id);
  }
  EXPECT_GT(index.GetHeader().nodeCount, 1000u);
  EXPECT_LE(most, 107u);
  auto check = [&](const char* when) {
    std::mt19937 r2(11);
    for (int i = 0; i < 100; ++i) {
      vec2i a = i % 2 ? vec2i(x(r2), y(r2)) : vec2i(152180 + near(r2), 4250630 + near(r2) / 2);
      recti q(a.x, a.y, a.x + int32(r2() % 3000000), a.y + int32(r2() % 2000000));
      std::set<uint32> want;
      for (const auto& p : points)
        if (q.left <= p.second.x && p.second.x <= q.right && q.top <= p.second.y && p.second.y <= q.bottom)
          want.insert(p.first);
      ASSERT_EQ(want, Query(q)) << when << " query " << i;
      ASSERT_EQ(108u, index.NodeCacheSize()) << when;
      ASSERT_LE(index.LoadedNodes(), 107u) << when;
    }
    // the whole world goes through every node, also through the cache
    ASSERT_EQ(points.size(), Query(CLandmarksSpIdxTbl::World()).size()) << when;
  };
  check("open");
  index.Close();
  ASSERT_EQ(1, db.Flush(false, false));
  ASSERT_EQ(1, index.Open(db, u"Deep.tbl", 10240));
  // The file reads of the queries, on their way to the C library.
  wayline_test::ScriptedFileCalls reads;
  wayline_test::SetFileCalls(&reads);
  check("reopened");
  // nodes were evicted and read again: more reads than the tree has nodes
  EXPECT_GT(reads.reads, uint64(index.GetHeader().nodeCount));
  // The root stays cached: a query that meets none of its cells reads
  // nothing from the file.
  EXPECT_TRUE(index.RootCached());
  reads.reads = 0;
  EXPECT_TRUE(Query(recti(-19000000, -10000000, -18500000, -9500000)).empty());
  EXPECT_EQ(0u, reads.reads);
  EXPECT_TRUE(index.RootCached());
  wayline_test::SetFileCalls(nullptr);
}

// --- categories ---

TEST_F(TablesTest, CategoryIdsMembersAndTheMappingFollowEachOther) {
  CLandmarkStore* s = NewStore();
  CJSRLandmarksCategoriesTable& c = s->Categories();
  // the store made the 15 built-ins: externals 0..14, internals 0..28
  ASSERT_EQ(15u, c.GetCategoryCount());
  for (uint32 i = 0; i < 15; ++i) EXPECT_EQ(i, c.GetCategoryIdAt(i));
  CJSRLandmarkCategoryRecord extra;
  extra.SetName(u"Ski");
  ASSERT_TRUE(c.AddCategory(extra));
  EXPECT_EQ(30u, extra.GetId());
  EXPECT_EQ(nullptr, c.GetCategory(15));
  EXPECT_EQ(-1, c.GetMemberCount(15));
  EXPECT_EQ(-1, c.GetMemberCount(31));
  EXPECT_EQ(0, c.GetMemberCount(30));
  // a freed internal id is taken again
  ASSERT_TRUE(c.DeleteCategory(1));
  CJSRLandmarkCategoryRecord again;
  ASSERT_TRUE(c.AddCategory(again));
  EXPECT_EQ(1u, again.GetId());

  CJSRLandmark l = Landmark("Casa", 42.5, 1.5);
  ASSERT_TRUE(s->Items().Save(l));
  const uint32 id = uint32(l.GetId());
  for (uint32 cat : {0u, 7u, 30u}) ASSERT_TRUE(c.AddMember(cat, id));
  EXPECT_FALSE(c.AddMember(20, id));
  EXPECT_EQ(9, tq7PException::GetLast()->type);
  std::vector<uint32> cats;
  s->Mapping().CategoriesOf(id, cats);
  EXPECT_EQ((std::vector<uint32>{0, 14, 30}), cats);
  EXPECT_FALSE(c.RemoveMember(5, id));  // not a member
  ASSERT_TRUE(s->Items().Delete(l));
  s->Mapping().CategoriesOf(id, cats);
  EXPECT_TRUE(cats.empty());
  for (uint32 cat : {0u, 7u, 30u}) EXPECT_EQ(0, c.GetMemberCount(cat));
  delete s;
}

TEST_F(TablesTest, AFailedMappingInsertUndoesTheMembership) {
  CLandmarkStore* s = NewStore();
  CJSRLandmark first = Landmark("Escola", 42.5, 1.5), l = Landmark("Casa", 42.5, 1.5);
  ASSERT_TRUE(s->Items().Save(first));
  ASSERT_TRUE(s->Items().Save(l));
  ASSERT_TRUE(s->Categories().AddMember(2, uint32(first.GetId())));
  ASSERT_TRUE(s->Categories().AddMember(2, uint32(first.GetId())));  // twice: both kept
  s->Mapping().Close();
  EXPECT_FALSE(s->Categories().AddMember(2, uint32(l.GetId())));
  EXPECT_EQ(7, tq7PException::GetLast()->type);
  // only the new membership is undone; the earlier member keeps its records
  std::vector<uint32> members;
  EXPECT_TRUE(s->Categories().EnumerateMembers(2, members));
  EXPECT_EQ(std::vector<uint32>{uint32(first.GetId())}, members);
  EXPECT_EQ(2, s->Categories().GetMemberCount(2));
  delete s;
}

TEST_F(TablesTest, CategoryNamesAndIconFilesRoundTrip) {
  CLandmarkStore* s = NewStore();
  CJSRLandmarkCategoryRecord a, b;
  a.SetName(u"Esquí i muntanya \u4e2d");
  a.SetIconOwned(new tq7Api::IconFileImpl(u"/icons/pista \u00e0.png", 18));
  b.SetName(u"Plain");
  ASSERT_TRUE(s->Categories().AddCategory(a));
  ASSERT_TRUE(s->Categories().AddCategory(b));
  delete s;
  s = NewStore();
  CJSRLandmarkCategoryRecord* r = s->Categories().GetCategory(30);
  ASSERT_NE(nullptr, r);
  EXPECT_EQ(std::u16string(u"Esquí i muntanya \u4e2d"), r->GetName().GetBuffer());
  ASSERT_NE(nullptr, r->GetIcon());
  EXPECT_EQ(tq7Api::kIconKindFile, r->GetIcon()->GetKind());
  EXPECT_EQ(std::u16string(u"/icons/pista \u00e0.png"),
            static_cast<const tq7Api::IconFileImpl*>(r->GetIcon())->GetPath().GetString());
  r = s->Categories().GetCategory(32);
  ASSERT_NE(nullptr, r);
  EXPECT_EQ(tq7Api::kIconKindDb, r->GetIcon()->GetKind());
  EXPECT_EQ(0u, r->GetIcon()->GetId());
  r = s->Categories().GetCategory(4);
  ASSERT_NE(nullptr, r);
  EXPECT_EQ(24066u + 4, r->GetIcon()->GetId());
  delete s;
}

}  // namespace
}  // namespace landmarks_test
