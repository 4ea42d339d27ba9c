// Satellite square keys, zones and the zone files the satellite download
// writes and the engine reads.
#include "sat_fixture.h"

namespace {

using namespace sat_test;

TEST(SatelliteZonesTest, KeysZonesAndIndexes) {
  // x fills bits 0 to 28, y bits 29 to 57, and the level starts at bit 58.
  EXPECT_EQ(uint64(5) | uint64(9) << 29 | uint64(11) << 58, Key(5, 9, 11));
  uint32 x, y, level;
  // 0x1FFFFFFF sets all 29 bits of x, so a wrong mask or shift would spill into y.
  CSatQTreeZones::SplitKey(Key(0x1FFFFFFF, 7, 18), x, y, level);
  EXPECT_EQ(0x1FFFFFFFu, x);
  EXPECT_EQ(7u, y);
  EXPECT_EQ(18u, level);

  CSatQTreeZones zones;
  // Groups run from the deepest levels to the coarsest: 13-18, 7-12, 3-6 and 0-2. A zone holds its
  // top square and all squares below it within the group, so six levels give 1 + 4 + 16 + 64 + 256
  // + 1024 = 1365, four give 85 and three give 21.
  const uint32 squares[4] = {1365, 1365, 85, 21};
  for (uint32 g = 0; g < 4; ++g) EXPECT_EQ(squares[g], zones.Group(g).squares);
  EXPECT_EQ(1365u, zones.GetLargestZone());

  // An index is the count of squares on the deeper levels of the zone, plus row * width + column
  // on its own level. Key(1, 1, 1) comes after the 16 squares of level 2, at 16 + 1 * 2 + 1 = 19.
  // Key(1, 0, 8) comes after 1024 + 256 + 64 + 16 = 1360 squares, at 1361. The top square of a
  // zone is therefore its last entry.
  struct Case {
    uint64 key, zone;
    uint32 index;
  } cases[] = {
      // the deepest level first, row by row from the zone's first square
      {Key(3, 1, 2), Key(0, 0, 0), 7},
      {Key(1, 1, 1), Key(0, 0, 0), 19},
      {Key(0, 0, 0), Key(0, 0, 0), 20},
      {Key(5, 2, 3), Key(5, 2, 3), 84},
      {Key(4 * 8 + 3, 2 * 8 + 5, 6), Key(4, 2, 3), 5 * 8 + 3},
      {Key(100 * 32 + 31, 7 * 32 + 0, 18), Key(100, 7, 13), 31},
      {Key(100, 7, 13), Key(100, 7, 13), 1364},
      {Key(1, 0, 8), Key(0, 0, 7), 85 * 16 + 1},
  };
  for (const Case& c : cases) {
    uint64 zone = 0;
    uint32 index = 0;
    ASSERT_TRUE(zones.GetZoneKey(c.key, zone, index));
    EXPECT_EQ(c.zone, zone) << std::hex << c.key;
    EXPECT_EQ(c.index, index) << std::hex << c.key;
  }
  uint64 zone;
  uint32 index;
  // Level 18 is the deepest one in a group, so a key of level 19 has no zone.
  EXPECT_FALSE(zones.GetZoneKey(Key(0, 0, 19), zone, index));
}

TEST(SatelliteZonesTest, ZoneFileNames) {
  tq7PWString folder, name;
  folder.AssignUTF8("/data/online/");
  const uint64 zone = Key(100, 7, 13);
  ASSERT_TRUE(TSquareCache::FormatZoneFileName(folder, zone, name));
  char expected[64];
  // The upper half of the key comes first, both halves as unsigned decimals. This zone gives
  // 872415232_3758096484_128.sat; the second number does not fit a signed 32-bit integer.
  std::snprintf(expected, sizeof expected, "/data/online/%u_%u_128.sat", uint32(zone >> 32), uint32(zone));
  EXPECT_EQ(std::string(expected), std::string(tq7PAString(name.GetString()).GetString()));
  uint64 back = 0;
  EXPECT_TRUE(TSquareCache::ParseZoneFileName(name, back));
  EXPECT_EQ(zone, back);

  // A name parses only with a folder separator before it, the .sat ending and two complete decimal
  // numbers that fit 32 bits. The third number may differ from 128 and does not enter the key.
  struct Case {
    const char* name;
    bool parses;
    uint64 zone;
  } cases[] = {
      {"/x/12_34_128.sat", true, uint64(12) << 32 | 34},
      {"/x/12_34_0.sat", true, uint64(12) << 32 | 34},
      {"12_34_128.sat", false, 0},
      {"/x/12_34_128.dat1", false, 0},
      {"/x/_34_128.sat", false, 0},
      {"/x/12__128.sat", false, 0},
      {"/x/1a_34_128.sat", false, 0},
      {"/x/12.sat", false, 0},
      {"/x/99999999999_1_128.sat", false, 0},
  };
  for (const Case& c : cases) {
    tq7PWString n;
    n.AssignUTF8(c.name);
    uint64 z = 0;
    EXPECT_EQ(c.parses, TSquareCache::ParseZoneFileName(n, z)) << c.name;
    if (c.parses) {
      EXPECT_EQ(c.zone, z) << c.name;
    }
  }
}

class ZoneFilesTest : public SatZoneFixture {};

TEST_F(ZoneFilesTest, AMissingZoneIsRememberedAndCreatesNoFile) {
  const uint64 key = Key(100 * 32 + 3, 7 * 32 + 4, 18);
  const uint64 zone = Key(100, 7, 13);
  // The query itself puts the zone on record as missing, which the next line checks; a lookup must
  // not leave an empty file behind.
  EXPECT_FALSE(cache.IsSquareStored(key));
  EXPECT_TRUE(cache.IsMissing(zone));
  EXPECT_NE(0, access(PathOf(zone).c_str(), F_OK));
  std::vector<uint8> bytes;
  EXPECT_EQ(TSquareCache::kNoZone, cache.ReadSquareBytes(key, bytes));
}

TEST_F(ZoneFilesTest, TheFirstSquareCreatesTheZoneFileAndChunksGoInWholeBlocks) {
  const uint64 key = Key(100 * 32 + 3, 7 * 32 + 4, 18);
  const uint64 zone = Key(100, 7, 13);
  uint64 z;
  uint32 index;
  // The square is column 3, row 4 of the zone's deepest level, so index is 4 * 32 + 3 = 131 and
  // its table entry lies at byte 524.
  ASSERT_TRUE(zones.GetZoneKey(key, z, index));
  const Bytes image = Image(900, 3);
  const Bytes r = Record(key, image);  // 912 bytes: two blocks

  const int32 start = cache.NewSquareStart(key, uint32(r.size()), kImage);
  ASSERT_EQ(11264, start);
  // Starting a square already extends the file by its whole blocks, before any data arrives.
  EXPECT_EQ(11264u + 1024u, FileBytes(PathOf(zone)).size());
  EXPECT_EQ(1u, cache.HandleReferences(zone));

  // a non-final chunk of 700 bytes writes 512 and says so
  uint32 n = 700;
  ASSERT_TRUE(cache.NewSquareData(key, uint32(start), r.data(), n, kImage, -1));
  EXPECT_EQ(512u, n);
  Bytes file = FileBytes(PathOf(zone));
  EXPECT_EQ(0u, LE32(file, 4 * index));  // not visible before the final call
  EXPECT_TRUE(cache.TakeCompletions().empty());
  n = uint32(r.size()) - 512;
  // The start offset in place of -1 marks the final chunk. Only this one may end inside a block,
  // and it fills in the table entry and gives back the write handle.
  ASSERT_TRUE(cache.NewSquareData(key, uint32(start) + 512, r.data() + 512, n, kImage, start));
  EXPECT_EQ(400u, n);
  EXPECT_EQ(0u, cache.WriteHandles());

  file = FileBytes(PathOf(zone));
  ASSERT_EQ(11264u + 1024u, file.size());
  EXPECT_EQ(uint32(start), LE32(file, 4 * index));
  EXPECT_EQ(r, Bytes(file.begin() + start, file.begin() + start + long(r.size())));
  // Apart from the one entry, the complete header must still be zero, since a stray value would
  // make another square look stored.
  for (size_t i = 0; i < 11264; ++i) {
    if (i / 4 != index) {
      ASSERT_EQ(0, file[i]) << i;
    }
  }

  const auto done = cache.TakeCompletions();
  ASSERT_EQ(1u, done.size());
  EXPECT_EQ(zone, done[0].zone);
  EXPECT_EQ(key, done[0].key);
  EXPECT_EQ(uint32(start), done[0].image);
  EXPECT_FALSE(done[0].cancelled);

  EXPECT_TRUE(cache.IsSquareStored(key));
  std::vector<uint8> bytes;
  EXPECT_EQ(TSquareCache::kRead, cache.ReadSquareBytes(key, bytes));
  EXPECT_EQ(image, bytes);
  // The zone file exists now, but a neighbour in it still counts as not stored because its own
  // entry is zero.
  EXPECT_FALSE(cache.IsSquareStored(Key(100 * 32 + 4, 7 * 32 + 4, 18)));
}

// The starts match 8 header bytes per square, rounded up to 512-byte blocks: 1365 * 8 = 10920
// gives 11264, 85 * 8 = 680 gives 1024, and 21 * 8 = 168 gives 512.
TEST_F(ZoneFilesTest, HeaderSizesFollowTheGroups) {
  struct Case {
    uint64 key;
    int32 start;
  } cases[] = {{Key(9, 9, 15), 11264}, {Key(9, 9, 10), 11264}, {Key(9, 9, 5), 1024}, {Key(1, 1, 2), 512}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.start, Store(c.key, Image(40, 1)));
    std::vector<uint8> bytes;
    EXPECT_EQ(TSquareCache::kRead, cache.ReadSquareBytes(c.key, bytes));
  }
}

TEST_F(ZoneFilesTest, ASquareWithoutImageIsOneEmptyBlock) {
  const uint64 key = Key(2, 3, 5);
  // A size of 0 still reserves a block, which receives a 12-byte record with image size 0. That
  // lets a reader tell a square known to have no image (kEmpty) from one that was not fetched.
  const int32 start = cache.NewSquareStart(key, 0, kImage);
  ASSERT_EQ(1024, start);
  uint32 none = 0;
  ASSERT_TRUE(cache.NewSquareData(key, uint32(start), nullptr, none, kImage, start));
  const Bytes file = FileBytes(PathOf(Key(0, 0, 3)));
  ASSERT_EQ(1024u + 512u, file.size());
  EXPECT_EQ(Record(key, {}), Bytes(file.begin() + 1024, file.begin() + 1024 + 12));
  cache.TakeCompletions();
  // Filled beforehand to show that the read clears old contents even when there is no image.
  std::vector<uint8> bytes{1, 2};
  EXPECT_EQ(TSquareCache::kEmpty, cache.ReadSquareBytes(key, bytes));
  EXPECT_TRUE(bytes.empty());
  // an empty record of the other kind is refused
  EXPECT_EQ(-1, cache.NewSquareStart(key, 0, TKindArg(1)));
  EXPECT_EQ(7, LastType());
  EXPECT_EQ(5, LastCode());
  EXPECT_EQ(1, log.Count("NewSquareStart error: 5 ( out of disk space )"));
}

TEST_F(ZoneFilesTest, InterleavedSquaresOfOneZoneEachHoldAReference) {
  // Both squares lie in one zone, as 40 / 4 and 41 / 4 are both 10 two levels up. The records take
  // 612 and 42 bytes, so two blocks and one.
  const uint64 a = Key(40, 40, 9), b = Key(41, 40, 9);
  const uint64 zone = Key(10, 10, 7);
  const Bytes ra = Record(a, Image(600, 1)), rb = Record(b, Image(30, 2));
  const int32 sa = cache.NewSquareStart(a, uint32(ra.size()), kImage);
  const int32 sb = cache.NewSquareStart(b, uint32(rb.size()), kImage);
  EXPECT_EQ(11264, sa);
  EXPECT_EQ(11264 + 1024, sb);
  EXPECT_EQ(2u, cache.HandleReferences(zone));

  // a cancel of a square that never started gives nothing back
  cache.CancelSquare(Key(42, 40, 9), 0);
  EXPECT_EQ(2u, cache.HandleReferences(zone));

  // b finishes before a although it started later: space is assigned at the start, so the order of
  // finishing is free. Each final chunk drops one reference, and the handle closes with the last.
  uint32 n = uint32(rb.size());
  ASSERT_TRUE(cache.NewSquareData(b, uint32(sb), rb.data(), n, kImage, sb));
  EXPECT_EQ(1u, cache.HandleReferences(zone));
  n = uint32(ra.size());
  ASSERT_TRUE(cache.NewSquareData(a, uint32(sa), ra.data(), n, kImage, sa));
  EXPECT_EQ(0u, cache.WriteHandles());
  const auto done = cache.TakeCompletions();
  // The cancel is reported too, ahead of the two finished squares. Its image value is 1, which
  // cannot be a record start because the header covers that byte.
  ASSERT_EQ(3u, done.size());
  EXPECT_TRUE(done[0].cancelled);
  EXPECT_EQ(1u, done[0].image);

  std::vector<uint8> bytes;
  EXPECT_EQ(TSquareCache::kRead, cache.ReadSquareBytes(a, bytes));
  EXPECT_EQ(Image(600, 1), bytes);
  EXPECT_EQ(TSquareCache::kRead, cache.ReadSquareBytes(b, bytes));
  EXPECT_EQ(Image(30, 2), bytes);
  // the next square of the zone appends after both
  EXPECT_EQ(11264 + 1024 + 512, Store(Key(40, 41, 9), Image(10, 3)));
}

TEST_F(ZoneFilesTest, WritesThatCannotBeStoredFail) {
  // the folder cannot hold files: nothing is created, the storage is full
  TSquareCache broken;
  tq7PWString nowhere;
  nowhere.AssignUTF8((dir + "absent/").c_str());
  // Init succeeds with an absent folder; the failure shows up only when the first square is
  // started.
  ASSERT_TRUE(broken.Init(&zones, nowhere.GetString()));
  EXPECT_EQ(-1, broken.NewSquareStart(Key(1, 1, 9), 100, kImage));
  EXPECT_TRUE(broken.IsStorageFull());
  EXPECT_EQ(7, LastType());
  EXPECT_EQ(2, LastCode());
  EXPECT_EQ(0u, broken.WriteHandles());

  // data for a square that was never started, or into the offset table
  uint32 n = 10;
  const uint8 data[10] = {};
  EXPECT_FALSE(cache.NewSquareData(Key(1, 1, 9), 11264, data, n, kImage, 11264));
  EXPECT_EQ(9, LastType());
  const int32 start = cache.NewSquareStart(Key(1, 1, 9), 10, kImage);
  ASSERT_EQ(11264, start);
  n = 10;
  // Offset 16 lies within the 11264-byte header, so the write is refused. The failure also ends
  // the started square, and no write handle remains.
  EXPECT_FALSE(cache.NewSquareData(Key(1, 1, 9), 16, data, n, kImage, start));
  EXPECT_EQ(2, log.Count("NewSquareData failed"));
  EXPECT_EQ(0u, cache.WriteHandles());
  // the zone file keeps its complete header
  EXPECT_EQ(11264u + 512u, FileBytes(PathOf(Key(0, 0, 7))).size());
}

TEST_F(ZoneFilesTest, DamagedRecordsAreRefused) {
  const uint64 key = Key(3, 3, 6);
  ASSERT_EQ(1024, Store(key, Image(100, 9)));
  cache.TakeCompletions();
  const std::string path = PathOf(Key(0, 0, 3));
  auto patch = [&](long at, const Bytes& bytes) {
    // Opening with both in and out keeps the existing contents; out alone would truncate the zone
    // file. The stream closes when the lambda returns, so the bytes are written before the next
    // read.
    std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(at);
    f.write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  };
  std::vector<uint8> bytes;
  // an image size past the end of the file
  patch(1024 + 8, {0xFF, 0xFF, 0x00, 0x00});
  // The patched size is 65535, while the file has only 1024 + 512 bytes. Nothing of the image may
  // be handed out.
  EXPECT_EQ(TSquareCache::kBroken, cache.ReadSquareBytes(key, bytes));
  EXPECT_TRUE(bytes.empty());
  // a record of another square
  patch(1024, {0x04});
  // The lowest key byte changes from 3 to 4, so the record now names x = 4 while the table entry
  // still belongs to x = 3.
  EXPECT_EQ(TSquareCache::kBroken, cache.ReadSquareBytes(key, bytes));
  EXPECT_EQ(9, LastType());
  EXPECT_EQ(2, LastCode());
  // a table entry that points into the table
  uint64 zone;
  uint32 index;
  zones.GetZoneKey(key, zone, index);
  // Column 3, row 3 of an 8-wide level is index 27, so this changes byte 108. The new offset 8 is
  // below 1024, where the first record can start.
  patch(4 * index, {0x08, 0, 0, 0});
  EXPECT_EQ(TSquareCache::kBroken, cache.ReadSquareBytes(key, bytes));
}

TEST_F(ZoneFilesTest, TenReadStreamsAtMostLeastRecentlyUsedReused) {
  std::vector<uint64> keys;
  for (uint32 i = 0; i < 11; ++i) {
    // Level 13 is the top of its group, so each key is also its own zone key and can be passed to
    // ZoneCache().Lookup below. The eleven keys need eleven streams.
    keys.push_back(Key(i * 64, 0, 13));
    ASSERT_GE(Store(keys.back(), Image(20, uint8(i))), 0);
  }
  cache.TakeCompletions();
  for (uint64 k : keys) EXPECT_TRUE(cache.IsSquareStored(k));
  EXPECT_EQ(10u, cache.OpenReadStreams());
  // the first zone's stream went to the eleventh; reading it again works
  auto* first = cache.ZoneCache().Lookup(keys[0], false);
  ASSERT_NE(nullptr, first);
  // The zone entry outlives its stream: only info.data becomes null, and the next read opens the
  // file again.
  EXPECT_EQ(nullptr, first->info.data);
  auto* second = cache.ZoneCache().Lookup(keys[1], false);
  ASSERT_NE(nullptr, second);
  EXPECT_NE(nullptr, second->info.data);
  std::vector<uint8> bytes;
  EXPECT_EQ(TSquareCache::kRead, cache.ReadSquareBytes(keys[0], bytes));
  EXPECT_EQ(Image(20, 0), bytes);
  // Reading the first zone again needs a stream, and the second zone's was by then the least
  // recently used.
  EXPECT_EQ(nullptr, second->info.data);
  EXPECT_EQ(10u, cache.OpenReadStreams());
}

TEST_F(ZoneFilesTest, CleanUpRequests) {
  // These fall into the zones Key(0, 0, 0), Key(2, 2, 3) and Key(1, 1, 7). busy is started but
  // never finished, so its zone keeps a write handle throughout the test.
  const uint64 coarse = Key(1, 1, 2), fine = Key(9, 9, 5), busy = Key(5, 5, 9);
  ASSERT_GE(Store(coarse, Image(10, 1)), 0);
  ASSERT_GE(Store(fine, Image(10, 2)), 0);
  ASSERT_GE(cache.NewSquareStart(busy, 40, kImage), 0);
  cache.TakeCompletions();
  auto name = [&](uint64 zone) {
    tq7PWString n;
    TSquareCache::FormatZoneFileName(folder, zone, n);
    return n;
  };
  bool notMine = false;
  tq7PWString other;
  other.AssignUTF8((dir + "map_1.dat1").c_str());
  EXPECT_FALSE(cache.TryDeleteFile(other, notMine));
  EXPECT_TRUE(notMine);
  // the coarsest zone is never deleted, nor one being written
  EXPECT_FALSE(cache.TryDeleteFile(name(Key(0, 0, 0)), notMine));
  // notMine was true from the call before, so a refusal for one of the cache's own files has to
  // reset it.
  EXPECT_FALSE(notMine);
  EXPECT_EQ(0, access(PathOf(Key(0, 0, 0)).c_str(), F_OK));
  EXPECT_FALSE(cache.TryDeleteFile(name(Key(1, 1, 7)), notMine));
  EXPECT_EQ(0, access(PathOf(Key(1, 1, 7)).c_str(), F_OK));
  // a zone whose stream is open stays; once released it goes
  EXPECT_TRUE(cache.IsSquareStored(fine));
  const uint64 fineZone = Key(2, 2, 3);
  bool cont = false;
  EXPECT_FALSE(cache.CanDeleteFile(name(fineZone), &cont));
  auto* entry = cache.ZoneCache().Lookup(fineZone, false);
  ASSERT_NE(nullptr, entry);
  cache.ReleaseZoneStream(entry->info);
  // Despite its name, CanDeleteFile removes the file itself when it returns true, and the zone's
  // cache entry goes with it.
  EXPECT_TRUE(cache.CanDeleteFile(name(fineZone), &cont));
  EXPECT_FALSE(cont);
  EXPECT_NE(0, access(PathOf(fineZone).c_str(), F_OK));
  // Checked before the query on the next line, because asking for a square of an absent zone makes
  // the cache remember that zone as missing.
  EXPECT_EQ(nullptr, cache.ZoneCache().Lookup(fineZone, false));
  EXPECT_FALSE(cache.IsSquareStored(fine));
}

}  // namespace
