/*
 * Checks CStreamsCache, which keeps numbered, time-stamped streams in one file as chains of
 * fixed-size chunks taken from a free list. Data goes in through a writer and is kept only after
 * Close(true); it comes out through a reader, and the caller deletes both. Put and Get wrap these
 * two paths, while the free-list head shows whether chunks were taken or given back. The
 * persistence tests end a cache's scope before they look at the file, since the index is written
 * when the cache closes.
 */
#include <sstream>

#include "Platform/Files/StreamsCache.h"
#include "files_fixture.h"

using namespace files_test;

namespace {

class StreamsCacheTest : public FilesTest {
 protected:
  void SetUp() override {
    // The base set-up must run first, because it provides rootA.
    FilesTest::SetUp();
    path = rootA + "cache.dat";
  }
  std::u16string P() { return W(path); }
  // Writes and commits one stream.
  bool Put(CStreamsCache& c, uint32 id, const std::vector<uint8>& bytes, int64 stamp = 1) {
    CStreamsCache::CWriter* w = c.CreateStream(id, tq7PTime(stamp));
    if (!w) return false;
    bool ok = w->Write(bytes.data(), uint32(bytes.size())) == bytes.size();
    // Commits even after a short write; the false result tells the test about it.
    w->Close(true);
    delete w;
    return ok;
  }
  // Gives an empty vector for a stream without bytes as well as for one that is absent or being
  // read, so tests use Contains to tell these apart.
  std::vector<uint8> Get(CStreamsCache& c, uint32 id) {
    CStreamsCache::CReader* r = c.OpenStream(id);
    if (!r) return {};
    std::vector<uint8> out(r->GetSize());
    if (!out.empty()) {
      EXPECT_EQ(out.size(), r->Read(out.data(), uint32(out.size())));
    }
    delete r;
    return out;
  }
  static std::string Hex(const std::vector<uint8>& v) {
    std::ostringstream s;
    for (uint8 b : v) s << "0123456789abcdef"[b >> 4] << "0123456789abcdef"[b & 15];
    return s.str();
  }
  std::string path;
};

TEST_F(StreamsCacheTest, OpenRefusesBadArguments) {
  struct Case {
    uint16 count;
    uint32 size;
  };
  // Chunk counts 0 and 65535 are refused; 65534, opened below, is still accepted.
  for (Case c : {Case{0, 512}, Case{65535, 512}, Case{10, 0}}) {
    CStreamsCache cache;
    EXPECT_FALSE(cache.Open(c.count, c.size, P().c_str(), false)) << c.count << " " << c.size;
  }
  CStreamsCache cache;
  ASSERT_TRUE(cache.Open(65534, 512, P().c_str(), false));
  // A cache that is already open refuses a second Open.
  EXPECT_FALSE(cache.Open(10, 512, P().c_str(), false));
  CStreamsCache nowhere;
  EXPECT_FALSE(nowhere.Open(10, 512, W(rootA + "no/dir/c").c_str(), false));
  EXPECT_EQ(nullptr, nowhere.CreateStream(1, tq7PTime(1)));
}

TEST_F(StreamsCacheTest, StreamsSpanChunksAndReadBack) {
  CStreamsCache cache;
  ASSERT_TRUE(cache.Open(8, 512, P().c_str(), false));
  std::vector<uint8> bytes = Pattern(1000);
  ASSERT_TRUE(Put(cache, 7, bytes, 42));
  // 1,000 bytes fill one chunk of 512 and 488 bytes of the next.
  EXPECT_EQ(2, cache.GetFreeListHead());  // chunks 0 and 1 taken
  EXPECT_TRUE(cache.Contains(7));
  EXPECT_EQ(42, cache.GetTimeStamp(7).GetValue());
  EXPECT_EQ(0, cache.GetTimeStamp(8).GetValue());
  CStreamsCache::CReader* r = cache.OpenStream(7);
  ASSERT_NE(nullptr, r);
  EXPECT_EQ(1000u, r->GetSize());
  EXPECT_EQ(42, r->GetTimeStamp().GetValue());
  std::vector<uint8> out(1000);
  EXPECT_EQ(300u, r->Read(out.data(), 300));
  // The skip goes from 300 to 600 and so crosses the chunk border at 512. The next read asks for
  // 1,000 bytes but gets the 400 that are left.
  EXPECT_EQ(300u, r->Skip(300));
  EXPECT_EQ(400u, r->Read(out.data() + 600, 1000));
  EXPECT_TRUE(std::equal(out.begin(), out.begin() + 300, bytes.begin()));
  EXPECT_TRUE(std::equal(out.begin() + 600, out.end(), bytes.begin() + 600));
  EXPECT_EQ(0u, r->Read(out.data(), 1));  // at 1,000
  delete r;
  EXPECT_EQ(bytes, Get(cache, 7));
  EXPECT_EQ(nullptr, cache.OpenStream(8));

  // A writer that is not committed gives its chunks back.
  CStreamsCache::CWriter* w = cache.CreateStream(9, tq7PTime(1));
  ASSERT_NE(nullptr, w);
  EXPECT_EQ(600u, w->Write(bytes.data(), 600));
  // The 600 bytes take chunks 2 and 3 while they are written, before any commit.
  EXPECT_EQ(4, cache.GetFreeListHead());
  w->Close(false);
  delete w;
  EXPECT_EQ(2, cache.GetFreeListHead());
  EXPECT_FALSE(cache.Contains(9));
}

TEST_F(StreamsCacheTest, TheLeastRecentlyUsedStreamMakesRoom) {
  CStreamsCache cache;
  ASSERT_TRUE(cache.Open(2, 512, P().c_str(), false));
  // 1,024 bytes fill both chunks, so even the 10 bytes of the next stream need an eviction.
  ASSERT_TRUE(Put(cache, 1, Pattern(1024)));
  ASSERT_TRUE(Put(cache, 2, Pattern(10, 2)));  // evicts 1, reuses its chunks
  EXPECT_FALSE(cache.Contains(1));
  EXPECT_EQ(Pattern(10, 2), Get(cache, 2));

  ASSERT_TRUE(Put(cache, 3, Pattern(10, 3)));
  // Streams 2 and 3 hold one chunk each. Without the touch, 2 would be the older one and would
  // have to go for stream 4; with it, 3 goes.
  EXPECT_TRUE(cache.Touch(2, tq7PTime(99)));  // 2 is now the most recent
  EXPECT_FALSE(cache.Touch(5, tq7PTime(1)));
  ASSERT_TRUE(Put(cache, 4, Pattern(10, 4)));
  EXPECT_FALSE(cache.Contains(3));
  EXPECT_TRUE(cache.Contains(2));
  EXPECT_EQ(99, cache.GetTimeStamp(2).GetValue());

  // A stream being read cannot be evicted: with nothing else to take, the
  // write stops short.
  CStreamsCache::CReader* r2 = cache.OpenStream(2);
  CStreamsCache::CReader* r4 = cache.OpenStream(4);
  ASSERT_TRUE(r2 && r4);
  CStreamsCache::CWriter* w = cache.CreateStream(5, tq7PTime(1));
  std::vector<uint8> some = Pattern(100);
  // Both chunks belong to streams with open readers, so no byte is written and the short write is
  // reported.
  EXPECT_EQ(0u, w->Write(some.data(), 100));
  EXPECT_EQ(1, Asserts("writtenSize == size"));
  delete w;
  delete r2;
  delete r4;
  // With the readers gone streams can be evicted again, and the same id can be written although
  // its first writer was never closed.
  EXPECT_TRUE(Put(cache, 5, some));
}

TEST_F(StreamsCacheTest, ReplacedStreamsStayReadableForTheirReaders) {
  CStreamsCache cache;
  ASSERT_TRUE(cache.Open(4, 512, P().c_str(), false));
  std::vector<uint8> oldBytes = Pattern(700, 1), newBytes = Pattern(300, 2);
  ASSERT_TRUE(Put(cache, 1, oldBytes));
  CStreamsCache::CReader* before = cache.OpenStream(1);
  ASSERT_NE(nullptr, before);
  EXPECT_EQ(nullptr, cache.OpenStream(1));  // being read already
  ASSERT_TRUE(Put(cache, 1, newBytes));
  // The open reader holds the replaced stream, not the id, so the new stream under id 1 can be
  // opened beside it.
  EXPECT_EQ(newBytes, Get(cache, 1));
  std::vector<uint8> out(700);
  EXPECT_EQ(700u, before->Read(out.data(), 700));
  EXPECT_EQ(oldBytes, out);
  // The old 700 bytes still hold chunks 0 and 1 and the new 300 bytes hold chunk 2, so chunk 3 is
  // the first free one.
  EXPECT_EQ(3, cache.GetFreeListHead());
  delete before;  // the old stream's chunks are free now
  EXPECT_EQ(0, cache.GetFreeListHead());
  EXPECT_TRUE(cache.Contains(1));
  CStreamsCache::CReader* again = cache.OpenStream(1);
  EXPECT_NE(nullptr, again);
  delete again;
}

TEST_F(StreamsCacheTest, APersistentCacheKeepsItsStreamsAndTheOwnersData) {
  struct Owner {
    bool Save(tq7PStream& s) { return s.WriteString(tq7PAString(text.c_str())) != 0; }
    bool Load(tq7PStream& s) {
      tq7PAString t;
      bool ok = s.ReadString(t) != 0;
      text = t.GetString();
      return ok;
    }
    std::string text;
  };
  std::vector<uint8> a = Pattern(1500, 1), b = Pattern(20, 2);
  {
    // (The owner outlives the cache, which saves its data when it closes.)
    Owner owner{"owner's data"};
    CStreamsCache cache;
    ASSERT_TRUE(cache.Open(16, 512, P().c_str(), true));
    cache.SetSaveCallback(CStreamsCache::TCallback(&owner, &Owner::Save));
    ASSERT_TRUE(Put(cache, 20, b, 2000));
    ASSERT_TRUE(Put(cache, 10, a, 1000));
    CStreamsCache::CWriter* empty = cache.CreateStream(30, tq7PTime(3));
    empty->Close(true);
    delete empty;
    EXPECT_TRUE(cache.Contains(30));
    EXPECT_EQ(0u, ReadAll(path)[8]);  // no index while open
  }
  // A separate reader checks the file layout, so a mistake that saving and loading share would
  // still show.
  std::vector<std::string> lines = RunPython("read_cache.py", path);
  ASSERT_EQ(5u, lines.size());
  // The index follows the 12-byte header and the 4 chunks in use, one for the 20 bytes and three
  // for the 1,500: 12 + 2,048 = 2,060.
  uint32 indexOffset = 12 + 4 * 512;
  EXPECT_EQ("header " + std::to_string(indexOffset), lines[0]);
  // Chunk size, chunk count, first free chunk and number of streams; the empty stream 30 is not
  // among the 2.
  EXPECT_EQ("index 512 16 4 2", lines[1]);
  std::vector<std::string> e10, e20;
  {
    std::istringstream s1(lines[2]), s2(lines[3]);
    for (std::string w; s1 >> w;) e10.push_back(w);
    for (std::string w; s2 >> w;) e20.push_back(w);
  }
  ASSERT_EQ(8u, e10.size());
  EXPECT_EQ("10", e10[1]);
  EXPECT_EQ("1500", e10[2]);
  // Stream 20 was put first and has chunk 0, so stream 10 starts at chunk 1, yet it is listed
  // first.
  EXPECT_EQ("1", e10[3]);
  EXPECT_EQ("3", e10[4]);
  EXPECT_EQ("1000", e10[5]);
  EXPECT_EQ(Hex(a), e10[7]);
  ASSERT_EQ(8u, e20.size());
  EXPECT_EQ("20", e20[1]);
  EXPECT_EQ("0", e20[3]);
  EXPECT_EQ("2000", e20[5]);
  EXPECT_EQ(Hex(b), e20[7]);
  std::string ownerText = "owner's data";
  // The owner's data follows the index: the length 12 as four little-endian bytes, then the
  // characters.
  EXPECT_EQ("rest 0c000000" + Hex(std::vector<uint8>(ownerText.begin(), ownerText.end())), lines[4]);

  CStreamsCache cache;
  Owner owner;
  // The callback has to be set before Open, which is when the owner's data is loaded.
  cache.SetLoadCallback(CStreamsCache::TCallback(&owner, &Owner::Load));
  ASSERT_TRUE(cache.Open(16, 512, P().c_str(), true));
  EXPECT_EQ("owner's data", owner.text);
  EXPECT_FALSE(cache.Contains(30)) << "streams without bytes are not kept";
  EXPECT_EQ(a, Get(cache, 10));
  EXPECT_EQ(b, Get(cache, 20));
  EXPECT_EQ(1000, cache.GetTimeStamp(10).GetValue());
  EXPECT_EQ(2000, cache.GetTimeStamp(20).GetValue());
  EXPECT_EQ(4, cache.GetFreeListHead());
  // 600 bytes need two chunks from the restored free list; stream 10 is read again afterwards to
  // show that its chunks were not among them.
  ASSERT_TRUE(Put(cache, 40, Pattern(600, 4)));
  EXPECT_EQ(Pattern(600, 4), Get(cache, 40));
  EXPECT_EQ(a, Get(cache, 10));
}

TEST_F(StreamsCacheTest, AMissingOrDamagedIndexOpensAnEmptyCacheOverTheFile) {
  {
    CStreamsCache cache;
    ASSERT_TRUE(cache.Open(16, 512, P().c_str(), true));
    ASSERT_TRUE(Put(cache, 1, Pattern(1500)));
    ASSERT_TRUE(Put(cache, 2, Pattern(100)));
  }
  std::vector<uint8> good = ReadAll(path);
  // 1,500 and 100 bytes take 3 + 1 chunks, so the index is at 2,060 and the chunk table at 2,070.
  // Its 16 two-byte ids, the 2-byte free-list head and the 4-byte entry count put the first entry
  // at 2,108; an entry takes 28 bytes.
  uint32 index = 12 + 4 * 512;
  uint32 table = index + 10;
  uint32 entries = table + 2 * 16 + 6;
  struct Patch {
    const char* what;
    uint32 at;
    std::vector<uint8> bytes;
  };
  // Values are little-endian: 0x40, 0x9C is chunk 40,000 of 16. A size of 0x0FFF, 4,095 bytes,
  // needs 8 chunks where no chain has more than 3. A size of 0xFFFFFFFF rounded up by adding 511
  // in 32 bits wraps to 510, which would be 0 chunks.
  const Patch patches[] = {
      {"no index (not closed)", 8, {0, 0, 0, 0}},
      {"chunk table id out of range", table + 2, {0x40, 0x9C}},
      {"free-list head out of range", table + 32, {0x20, 0}},
      {"entry's first chunk out of range", entries + 8, {0x30, 0}},
      {"chain into itself", table, {0, 0}},
      {"chain shorter than the size", entries + 4, {0xFF, 0x0F, 0, 0}},
      {"size wrapping the chunk count", entries + 4, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"two streams share a chunk", entries + 28 + 8, {1, 0}},
      {"entry count beyond the chunks", table + 34, {0xFF, 0, 0, 0}},
      {"foreign chunk size", index + 4, {0, 4, 0, 0}},
  };
  for (const Patch& p : patches) {
    // Each round patches a fresh copy, because the cache of the round before has written to the
    // file.
    std::vector<uint8> bad = good;
    std::copy(p.bytes.begin(), p.bytes.end(), bad.begin() + p.at);
    WriteAll(path, bad);
    CStreamsCache cache;
    ASSERT_TRUE(cache.Open(16, 512, P().c_str(), true)) << p.what;
    EXPECT_FALSE(cache.Contains(1) || cache.Contains(2)) << p.what;
    EXPECT_EQ(0, cache.GetFreeListHead()) << p.what;
    // 2,000 bytes need 4 chunks, as many as the old streams held, so the chain is built over
    // chunks whose stored links were discarded.
    ASSERT_TRUE(Put(cache, 3, Pattern(2000, 3))) << p.what;
    EXPECT_EQ(Pattern(2000, 3), Get(cache, 3)) << p.what;
  }
  // A different chunk count is a foreign index as well.
  WriteAll(path, good);
  CStreamsCache other;
  ASSERT_TRUE(other.Open(17, 512, P().c_str(), true));
  EXPECT_FALSE(other.Contains(1) || other.Contains(2));
}

TEST_F(StreamsCacheTest, AStreamOfNearlyFourGigabytesOnALoopingChainIsNotAdopted) {
  // One chunk of 4 bytes pointing to itself, and one entry claiming
  // 0xFFFFFFFE bytes on it: its chunk count must not wrap to nothing.
  const char* hex =
      "43525453000001000c000000495254530400000001000000ffff0100000005000000feffffff"
      "0000000000000000000000000000000000000000";
  std::vector<uint8> file;
  for (const char* h = hex; h[0] && h[1]; h += 2) file.push_back(uint8(std::stoi(std::string(h, 2), nullptr, 16)));
  WriteAll(path, file);
  CStreamsCache cache;
  ASSERT_TRUE(cache.Open(1, 4, P().c_str(), true));
  EXPECT_FALSE(cache.Contains(5));
  EXPECT_EQ(nullptr, cache.OpenStream(5));
  // This works only if the single chunk is free again, so it also shows that nothing of the old
  // entry still holds it.
  ASSERT_TRUE(Put(cache, 6, Pattern(4, 6)));
  EXPECT_EQ(Pattern(4, 6), Get(cache, 6));
}

bool FailSave(tq7PStream&) { return false; }

TEST_F(StreamsCacheTest, ANonPersistentCacheLeavesNoFile) {
  {
    CStreamsCache cache;
    ASSERT_TRUE(cache.Open(4, 64, P().c_str(), false));
    ASSERT_TRUE(Put(cache, 1, Pattern(100)));
    EXPECT_TRUE(PathExists(path));
  }
  EXPECT_FALSE(PathExists(path));
  {
    // A failing save callback deletes a persistent cache's file too.
    CStreamsCache cache;
    ASSERT_TRUE(cache.Open(4, 64, P().c_str(), true));
    ASSERT_TRUE(Put(cache, 1, Pattern(100)));
    // The callback runs when the cache is destroyed at the end of this block, so the file can be
    // checked only after it.
    cache.SetSaveCallback(CStreamsCache::TCallback(&FailSave));
  }
  EXPECT_FALSE(PathExists(path));
}

}  // namespace

namespace {

TEST_F(StreamsCacheTest, HandlesLeftOpenAtDestructionAreReportedAndHarmless) {
  // Made with new so that it can be destroyed while its reader and writer still exist.
  CStreamsCache* cache = new CStreamsCache();
  ASSERT_TRUE(cache->Open(4, 64, P().c_str(), true));
  ASSERT_TRUE(Put(*cache, 1, Pattern(100)));
  CStreamsCache::CReader* r = cache->OpenStream(1);
  CStreamsCache::CWriter* w = cache->CreateStream(2, tq7PTime(1));
  ASSERT_TRUE(r && w);
  delete cache;
  EXPECT_EQ(1, Asserts("m_NewItems->next.get() == NULL"));
  EXPECT_EQ(1, Asserts("use_count() == 3"));
  uint8 b;
  // Handles that outlive their cache transfer 0 bytes, and deleting them afterwards must not reach
  // into the destroyed cache.
  EXPECT_EQ(0u, r->Read(&b, 1));
  EXPECT_EQ(0u, w->Write(&b, 1));
  delete r;
  delete w;
}

}  // namespace
