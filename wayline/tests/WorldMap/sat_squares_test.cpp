// The satellite squares in memory: the shared pool of loaded squares, the
// reading of stored squares into it, and the completions of downloads that
// reach the engine's thread through a deferred call.
#include <thread>

#include "Platform/Timers.h"
#include "jpeg_fixture.h"
#include "sat_fixture.h"
#include "support/fake_host.h"
#include "support/sat_layer.h"
#include "support/terrain_mesh.h"

namespace {

using namespace sat_test;
using wayline_test::RecordingLayer;
using worldmap_test::SolidJpeg;

class SatSquaresTest : public SatZoneFixture {
 protected:
  void SetUp() override {
    SatZoneFixture::SetUp();
    tq7Platform::SetExternalFunctions(&host);
    cache.SetHost(&layer);
  }
  void TearDown() override {
    cache.SetHost(nullptr);
    SatZoneFixture::TearDown();
  }
  // Reads a square into a fresh entry of the pool.
  bool Read(TSquare& s, bool& ready) {
    bool found;
    s.pData = pool.Acquire(s.nKey, found);
    EXPECT_NE(nullptr, s.pData);
    return cache.ReadSquare(s, ready);
  }

  wayline_test::FakeHost host;
  RecordingLayer layer;
  wayline_test::TerrainMesh mesh;
  TSquareDataProvider pool{&mesh, &layer};
};

TEST_F(SatSquaresTest, ASquareInTwoListsIsOneEntryFreedByTheLastRelease) {
  ASSERT_TRUE(pool.Reserve());
  EXPECT_EQ(10u, pool.capacity());
  const uint64 a = Key(3, 1, 2), b = Key(2, 1, 2);
  bool found = true;
  TSquareData* e = pool.Acquire(a, found);
  ASSERT_NE(nullptr, e);
  EXPECT_FALSE(found);
  EXPECT_EQ(1u, e->bInUse);
  EXPECT_EQ(&mesh, e->Mesh.m_pMeshMgr);
  EXPECT_EQ(e, pool.Acquire(a, found));
  EXPECT_TRUE(found);
  EXPECT_EQ(2u, pool.References(a));

  // The first release keeps the square and its texture.
  e->nTexIndex = 77;
  ASSERT_TRUE(e->Image.Create(4, 4, 16, tq7POffscreen::clrTypeRGB, 1));
  pool.Release(a, e, true);
  EXPECT_EQ(1u, e->bInUse);
  EXPECT_EQ(77u, e->nTexIndex);
  EXPECT_TRUE(layer.deletedTextures.empty());
  // The last release without dropping the image frees the texture only.
  pool.Release(a, e, false);
  EXPECT_EQ(0u, e->bInUse);
  EXPECT_EQ(0u, pool.References(a));
  EXPECT_EQ(std::vector<uint32>{77}, layer.deletedTextures);
  EXPECT_TRUE(e->Image.HasBits());
  // A freed entry is the first one reused, holding what it held.
  EXPECT_EQ(e, pool.Acquire(b, found));
  EXPECT_FALSE(found);
  EXPECT_TRUE(e->Image.HasBits());
  pool.Release(b, e, true);
  EXPECT_FALSE(e->Image.HasBits());
  // A release of a square nobody holds changes nothing.
  pool.Release(a, e, true);
  EXPECT_TRUE(pool.Table().empty());
}

TEST_F(SatSquaresTest, TheTableStaysSortedAndTheFullPoolGrowsByTen) {
  ASSERT_TRUE(pool.Reserve());
  std::vector<uint64> keys;
  std::vector<TSquareData*> held;
  // Keys whose high words differ as well as their low words.
  for (uint32 i = 0; i < 11; ++i) keys.push_back(Key(i * 37 % 11, i % 3, 4 + i % 2 * 10));
  for (uint64 k : keys) {
    bool found;
    held.push_back(pool.Acquire(k, found));
    ASSERT_NE(nullptr, held.back());
  }
  EXPECT_EQ(20u, pool.capacity());
  for (size_t i = 1; i < pool.Table().size(); ++i) EXPECT_LT(pool.Table()[i - 1].key, pool.Table()[i].key);
  for (size_t i = 0; i < held.size(); ++i)
    for (size_t j = i + 1; j < held.size(); ++j) EXPECT_NE(held[i], held[j]);

  // Unused entries lose what they hold; a context loss only forgets ids.
  held[0]->nTexIndex = 5;
  pool.Release(keys[1], held[1], false);
  held[1]->nTexIndex = 9;
  ASSERT_TRUE(held[1]->Image.Create(4, 4, 16, tq7POffscreen::clrTypeRGB, 1));
  pool.EmptyUnused();
  EXPECT_FALSE(held[1]->Image.HasBits());
  EXPECT_EQ(ISatTextures::kNoTexture, held[1]->nTexIndex);
  EXPECT_EQ(std::vector<uint32>{9}, layer.deletedTextures);
  pool.ForgetTextures();
  EXPECT_EQ(ISatTextures::kNoTexture, held[0]->nTexIndex);
  EXPECT_EQ(1u, layer.deletedTextures.size());
}

TEST_F(SatSquaresTest, StoredSquaresReadAsTheModeAsks) {
  ASSERT_TRUE(pool.Reserve());
  const Bytes red = SolidJpeg(256, 256, 255, 0, 0);
  const uint64 image = Key(1, 0, 1), empty = Key(0, 0, 1), broken = Key(1, 1, 1), other = Key(0, 1, 1);
  ASSERT_GT(Store(image, red), 0);
  ASSERT_GT(Store(empty, Bytes()), 0);
  ASSERT_GT(Store(broken, Bytes(500, 0x55)), 0);

  struct Case {
    uint64 key;
    uint32 mode;
    bool result, ready, decoded;
    uint32 flags;
    int32 type, code;
  } cases[] = {
      {image, ISatSquareHost::kImages, true, true, true, 0, 0, 0},
      {empty, ISatSquareHost::kImages, true, true, false, TSquare::kNoImage, 0, 0},
      // images off: the bytes are skipped, the square is ready without them
      {image, ISatSquareHost::kTerrain, true, true, false, 0, 0, 0},
      {empty, ISatSquareHost::kTerrain, true, true, false, 0, 0, 0},
      // a square the zone does not hold is not ready, and no error
      {other, ISatSquareHost::kImages, true, false, false, 0, 0, 0},
      {broken, ISatSquareHost::kImages, false, false, false, 0, 9, 6},
  };
  for (const Case& c : cases) {
    layer.mode = c.mode;
    ClearError();
    TSquare s{c.key, 0, nullptr};
    bool ready = !c.ready;
    EXPECT_EQ(c.result, Read(s, ready)) << std::hex << c.key;
    EXPECT_EQ(c.ready, ready) << std::hex << c.key;
    EXPECT_EQ(c.flags, s.nFlags) << std::hex << c.key;
    EXPECT_EQ(c.decoded, s.pData->Image.HasBits()) << std::hex << c.key;
    EXPECT_EQ(c.type, LastType()) << std::hex << c.key;
    EXPECT_EQ(c.code, LastCode()) << std::hex << c.key;
    if (c.decoded) {
      EXPECT_EQ(256u, s.pData->nWidth);
      EXPECT_EQ(256u, s.pData->nHeight);
      EXPECT_EQ(16, s.pData->Image.GetColorDepth());
      const uint16 px = uint16(s.pData->Image.GetBits()[0] | s.pData->Image.GetBits()[1] << 8);
      EXPECT_GE(px >> 11, 30) << std::hex << px;  // red
      EXPECT_LE(px & 0x7FF, 0x40u) << std::hex << px;
    }
    pool.Release(c.key, s.pData, true);
  }
  EXPECT_TRUE(log.Count("Error loading satellite data square") > 0);
}

TEST_F(SatSquaresTest, AMissingZoneIsReadyOnlyForDetailedTerrain) {
  ASSERT_TRUE(pool.Reserve());
  const uint64 key = Key(100 * 32 + 3, 7 * 32 + 4, 18);
  struct Case {
    uint32 mode;
    int32 level;
    bool ready;
  } cases[] = {
      {ISatSquareHost::kImages, 13, false},
      {ISatSquareHost::kTerrain, 10, false},
      {ISatSquareHost::kTerrain, 11, true},
      {ISatSquareHost::kTerrain | ISatSquareHost::kImages, 13, true},
  };
  for (const Case& c : cases) {
    layer.mode = c.mode;
    layer.level = c.level;
    TSquare s{key, 0, nullptr};
    bool ready = !c.ready;
    EXPECT_TRUE(Read(s, ready));
    EXPECT_EQ(c.ready, ready) << c.mode << " " << c.level;
    pool.Release(key, s.pData, true);
  }
  EXPECT_FALSE(log.Count("Error loading satellite data square") > 0);
}

TEST_F(SatSquaresTest, DamagedAndOversizedRecordsAreReadErrors) {
  ASSERT_TRUE(pool.Reserve());
  // An image of half the scratch buffer or more does not go into it.
  const uint32 half = tq7Platform::GetScratchBufferSize(1);
  ASSERT_GT(half, 0u);
  const uint64 big = Key(4, 2, 3), moved = Key(5, 2, 3);
  ASSERT_GT(Store(big, Image(half, 1)), 0);
  ASSERT_GT(Store(moved, Image(100, 2)), 0);
  // The record of moved claims to be another square.
  const std::string path = PathOf(moved);
  Bytes file = FileBytes(path);
  uint64 z;
  uint32 index;
  ASSERT_TRUE(zones.GetZoneKey(moved, z, index));
  const uint32 at = LE32(file, 4 * index);
  file[at] ^= 1;
  {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  }
  struct Case {
    uint64 key;
    int32 type, code;
  } cases[] = {{big, 7, 4}, {moved, 9, 2}};
  for (const Case& c : cases) {
    ClearError();
    log.lines.clear();
    TSquare s{c.key, 0, nullptr};
    bool ready = true;
    EXPECT_FALSE(Read(s, ready));
    EXPECT_FALSE(ready);
    EXPECT_FALSE(s.pData->Image.HasBits());
    EXPECT_EQ(c.type, LastType());
    EXPECT_EQ(c.code, LastCode());
    char line[96];
    std::snprintf(line, sizeof line, "Error loading satellite data square %u_%u ( Err %d )", uint32(c.key >> 32),
                  uint32(c.key), c.code);
    EXPECT_TRUE(log.Count(line) > 0) << line;
    pool.Release(c.key, s.pData, true);
  }
}

TEST_F(SatSquaresTest, CompletionsReachTheTickingThread) {
  ASSERT_TRUE(pool.Reserve());
  layer.mode = ISatSquareHost::kImages | ISatSquareHost::kTerrain;
  const uint64 first = Key(2, 0, 1), second = Key(3, 1, 1), cancelled = Key(0, 1, 1);
  ASSERT_GT(Store(first, SolidJpeg(8, 8, 0, 0, 255)), 0);
  // The zone's read stream is open when the next square arrives.
  TSquare s{first, 0, nullptr};
  bool ready = false;
  ASSERT_TRUE(Read(s, ready));
  EXPECT_TRUE(ready);
  pool.Release(first, s.pData, true);
  ASSERT_EQ(1u, cache.OpenReadStreams());
  (void)cache.TakeCompletions();

  // The download's thread stores two squares, gives one up and ends the batch.
  const Bytes green = SolidJpeg(8, 8, 0, 255, 0), white = SolidJpeg(8, 8, 255, 255, 255);
  std::thread http([&] {
    EXPECT_GT(Store(second, green), 0);
    EXPECT_GT(Store(first, white), 0);
    cache.CancelSquare(cancelled, 0);
    cache.SquaresCompleted();
  });
  http.join();
  EXPECT_TRUE(layer.cleared.empty());  // nothing before the engine's tick
  host.Tick();

  EXPECT_EQ((std::vector<uint64>{second, first, cancelled}), layer.cleared);
  EXPECT_EQ(3, layer.redraws);
  EXPECT_TRUE(layer.elvRemoved.empty());  // image records keep the terrain headers
  EXPECT_EQ(0u, cache.OpenReadStreams());
  ASSERT_EQ(1u, layer.broadcasts.size());
  const recti a = CSatQTreeZones::SquareRect(first, 0), b = CSatQTreeZones::SquareRect(second, 0);
  EXPECT_EQ(recti(a.left, a.top, b.right, b.bottom), layer.broadcasts[0]);
  EXPECT_EQ(0, layer.cleanUps);
  EXPECT_TRUE(cache.TakeCompletions().empty());

  // A second tick has nothing more to do.
  host.Tick();
  EXPECT_EQ(3, layer.redraws);
  // The square stored again reads with its new image.
  s.pData = nullptr;
  ASSERT_TRUE(Read(s, ready));
  const uint16 px = uint16(s.pData->Image.GetBits()[0] | s.pData->Image.GetBits()[1] << 8);
  EXPECT_GE(px, 0xF000u) << std::hex << px;
}

TEST_F(SatSquaresTest, AFullStorageAsksForItsCleanUpOnce) {
  // A folder that cannot take files makes the start fail as storage full.
  TSquareCache none;
  tq7PWString missing;
  missing.AssignUTF8((dir + "no/such/").c_str());
  ASSERT_TRUE(none.Init(&zones, missing.GetString()));
  none.SetHost(&layer);
  EXPECT_LT(none.NewSquareStart(Key(0, 0, 0), 20, kImage), 0);
  ASSERT_TRUE(none.IsStorageFull());
  none.ScheduleCompletion();
  host.Tick();
  EXPECT_EQ(1, layer.cleanUps);
  EXPECT_FALSE(none.IsStorageFull());
  EXPECT_TRUE(layer.broadcasts.empty());
  none.ScheduleCompletion();
  host.Tick();
  EXPECT_EQ(1, layer.cleanUps);
}

TEST_F(SatSquaresTest, APendingCompletionIsWithdrawnWithItsCache) {
  auto* other = new TSquareCache;
  ASSERT_TRUE(other->Init(&zones, folder.GetString()));
  other->SetHost(&layer);
  other->CancelSquare(Key(0, 0, 0), 0);
  other->ScheduleCompletion();
  delete other;
  host.Tick();
  EXPECT_TRUE(layer.cleared.empty());
}

TEST(SatSquareRectTest, RectanglesFollowTheGrid) {
  const int64 w = CSatQTreeZones::kWorldWidth;
  struct Case {
    uint64 key;
    int64 offset;
    recti rect;
  } cases[] = {
      {CSatQTreeZones::MakeKey(0, 0, 0), 0, recti(-18000000, -9000000, -18000000 + 6000640, -9000000 + 6000640)},
      {CSatQTreeZones::MakeKey(5, 2, 0), 0, recti(18003840 - 6000640, 9001920 - 6000640, 18003840, 9001920)},
      {CSatQTreeZones::MakeKey(5, 2, 0), -w, recti(-18000000 - 6000640, 9001920 - 6000640, -18000000, 9001920)},
      // 6 x 2^18 columns: the last one ends at the east edge
      {CSatQTreeZones::MakeKey(6 * 262144 - 1, 0, 18), 0, recti(18003817, -9000000, 18003840, -9000000 + 23)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.rect, CSatQTreeZones::SquareRect(c.key, c.offset)) << std::hex << c.key;
}

}  // namespace
