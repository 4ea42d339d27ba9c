// The points of interest of the writer's town and of blocks made here and
// written into one of its tiles, and the location index of the town's
// region file.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Engine/MapRes/Huffman.h"
#include "Engine/MapRes/IMultiFileLocations.h"
#include "Engine/MapRes/MapBaseValues.h"
#include "Platform/TQ7Platform.h"

#include "QTMap/installed_town_fixture.h"
#include "SearchSys/inc/Common/DBReading_3D.h"
#include "support/forwarding_reader.h"
#include "poi_blocks.h"
#include "support/capture_log.h"
#include "support/mapwriter/MapWriter.h"
#include "support/level_shifted_map.h"

namespace {

using mapwriter::Bytes;
using wayline_test::At;
using wayline_test::PoiBlock;
using wayline_test::PoiRecord;
using wayline_test::PoiSpec;

using wayline_test::LevelShiftedMap;

// Fixture that writes a town, opens it and puts a LevelShiftedMap between the opened map and the
// reader, so a test can change what the reader is told about the map. The options outlive each
// write, so a block given to Serve stays in the town when a later call replaces another tile's
// block.
class TownPoisTest : public TownTest {
 protected:
  void SetUp() override {
    TownTest::SetUp();
    // Hooked before the town is written and opened, so messages from opening it are captured too.
    // TearDown has to unhook it, because the log is a member and dies with the fixture while the
    // logger lives on.
    tq7Platform::Get()->GetLogger()->SetHook(&log);
    Write(options);
    source = Open();
    ASSERT_NE(nullptr, source);
    map.reset(new LevelShiftedMap(source));
  }
  void TearDown() override {
    // The reader goes first because it was bound to the raw pointer of the map wrapper, and the
    // wrapper in turn was made from the map that the scene opened.
    reader.reset();
    map.reset();
    tq7Platform::Get()->GetLogger()->SetHook(nullptr);
    TownTest::TearDown();
  }
  // Writes the town again with the node section block in the tile and opens it.
  void Serve(uint32 tile, const Bytes& block) {
    // Reader, wrapper and scene are dropped in order of dependence before the files are written
    // again. No reader exists afterwards, so a test must call Reader() before it reads, and must
    // collect the tiles again because the new wrapper has collected none.
    reader.reset();
    map.reset();
    scene.reset();
    options.nodeBlocks[tile] = block;
    Write(options);
    source = Open();
    ASSERT_NE(nullptr, source);
    map.reset(new LevelShiftedMap(source));
  }
  // A reader bound to the map as it is now.
  C3DFile& Reader() {
    // Each call replaces the previous reader, so references returned earlier dangle. Tests call it
    // again after changing the wrapper's mapId, infoValue or levelShift. The collected tiles
    // belong to the map, not the reader, so tile indices stay usable across such a call.
    reader.reset(new C3DFile(source->GetMapId(), 0));
    EXPECT_TRUE(reader->InitPrivate(map.get(), nullptr, false));
    return *reader;
  }

  mapwriter::TownOptions options;
  wayline_test::CaptureLog log;
  // Raw pointer to the map opened last; Serve overwrites it after the scene that opened the
  // earlier one is gone.
  CQTMapMgr* source = nullptr;
  std::unique_ptr<LevelShiftedMap> map;
  std::unique_ptr<C3DFile> reader;
};

// ---- Points of interest ---------------------------------------------------------------

TEST(PoiRecordsTest, FieldsOfOneRecord) {
  // Name offsets in a record are relative to this base: 5 comes back as 1005, and a stored 0 as
  // 1000. A name slot the record does not fill stays 0, so the two cases can be told apart.
  const uint32 base = 1000;
  struct Case {
    const char* what;
    uint8 cls;
    PoiSpec spec;
    // In the specs -1 leaves a byte out. A place class gets category 6 when just the second byte
    // is present (-1, 33 gives 6, 33); with both left out, the class 11 and 12 cases give 0, 0.
    uint8 category, category2;
    // For a place class a second byte above 0x80 leaves nCategory2 at 0 and shows up here: 0x85
    // gives 0x105. Class 3 keeps its 200 in nCategory2, so the rule does not reach ordinary
    // classes.
    uint16 extra;
    uint32 value;
    std::vector<uint32> names;
    // The lowest bit of a stored distance is its direction, with opposite sense on the two axes.
    // For x, (6 << 1) | 1 = 13 gives +6 and 12 gives -6; for y, (4 << 1) | 1 = 9 gives -4 and 8
    // gives +4. Without a second position it equals the first, hence {0, 0}.
    vec2i second;  // from the position
    // Counts the further names in the record, not those stored: with 8 and {3, 4, 5} the slots
    // hold 1008, 1003 and 1004, while the count is 3.
    uint8 further;
  } cases[] = {
      {"ordinary class keeps both bytes and S whole", 3, {10, 20, 7, 200, 5, {}, 9}, 7, 200, 0, 9, {1005, 0, 0}, {0, 0}, 0},
      {"place without the first byte: category 6", 11, {10, 20, -1, 33, 5, {}, 4}, 6, 33, 0, 4, {1005, 0, 0}, {0, 0}, 0},
      {"place second byte above 0x80 moves to the extra value", 12, {1, 2, 4, 0x85, 0, {}, 0}, 4, 0, 0x105, 0,
       {1000, 0, 0}, {0, 0}, 0},
      {"0x80 itself stays", 12, {1, 2, 4, 0x80, 0, {}, 0}, 4, 0x80, 0, 0, {1000, 0, 0}, {0, 0}, 0},
      {"three further names: two are kept", 5, {1, 2, -1, -1, 8, {3, 4, 5}, 0}, 0, 0, 0, 0, {1008, 1003, 1004}, {0, 0},
       3},
      {"second position east and north", 12, {50, 60, -1, -1, 1, {}, 7, true, (6 << 1) | 1, (4 << 1) | 1}, 0, 0, 0, 7,
       {1001, 0, 0}, {6, -4}, 0},
      {"second position west and south", 11, {50, 60, -1, -1, 1, {}, 7, true, 6 << 1, 4 << 1}, 0, 0, 0, 7,
       {1001, 0, 0}, {-6, 4}, 0},
      {"two-byte numbers and names of every length", 12,
       {9000, 12000, 3, 7, 200000, {70000, 5, 4000000}, 5000, true, (900 << 1) | 1, 1200 << 1}, 3, 7, 0, 5000,
       {201000, 71000, 1005}, {900, 1200}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes b = PoiRecord(c.cls, c.spec);
    b.push_back(0xAB);  // the next record's first byte
    TQ7MapBytes in(b.data(), uint32(b.size()));
    TPoiStruct poi;
    ASSERT_TRUE(TQ7DecodePoiRecord(in, c.cls, 100, 200, base, poi));
    // The decoder must stop exactly on the 0xAB byte; one byte more or less would make every
    // following record of a block unreadable.
    EXPECT_EQ(b.data() + b.size() - 1, in.pos);
    // The corner (100, 200) passed in is added to the record's own coordinates, so 10, 20 becomes
    // (110, 220).
    EXPECT_EQ(vec2i(100 + int32(c.spec.x), 200 + int32(c.spec.y)), poi.ptPosition);
    EXPECT_EQ(poi.ptPosition + c.second, poi.ptSecondPosition);
    EXPECT_EQ(c.cls, poi.nClass);
    EXPECT_EQ(c.category, poi.nCategory);
    EXPECT_EQ(c.category2, poi.nCategory2);
    EXPECT_EQ(c.extra, poi.wExtraValue);
    EXPECT_EQ(c.value, poi.dwValue);
    EXPECT_EQ(c.names, std::vector<uint32>(poi.arrNameOffsets, poi.arrNameOffsets + 3));
    EXPECT_EQ(c.further, poi.FurtherNames());
    EXPECT_EQ(0x0F, poi.nFlags & 0x0F);
    EXPECT_EQ(0, poi.nShortValue);
    // stepped over for the position alone: the same end and position, with
    // bytes to spare and at the bytes' very end
    for (size_t spare : {size_t(1), size_t(40)}) {
      Bytes padded = PoiRecord(c.cls, c.spec);
      padded.resize(padded.size() + spare, 0xAB);
      TQ7MapBytes skip(padded.data(), uint32(padded.size()));
      vec2i at;
      ASSERT_TRUE(TQ7SkipPoiRecord(skip, c.cls, 100, 200, at)) << spare;
      EXPECT_EQ(padded.data() + padded.size() - spare, skip.pos) << spare;
      EXPECT_EQ(poi.ptPosition, at) << spare;
    }
  }
  // a record cut short
  Bytes cut = PoiRecord(12, PoiSpec{50, 60, -1, -1, 1, {}, 7, true, 3, 3});
  cut.pop_back();
  TQ7MapBytes in(cut.data(), uint32(cut.size()));
  TPoiStruct poi;
  EXPECT_FALSE(TQ7DecodePoiRecord(in, 12, 0, 0, 0, poi));
  TQ7MapBytes skip(cut.data(), uint32(cut.size()));
  vec2i at;
  EXPECT_FALSE(TQ7SkipPoiRecord(skip, 12, 0, 0, at));
  // reset values
  poi.Reset();
  EXPECT_EQ(vec2i(0x7FFFFFFF, 0x7FFFFFFF), poi.ptPosition);
  EXPECT_EQ(0xFF, poi.nClass);
  EXPECT_EQ(32767, poi.nShortValue);
  TPoiStructLink link;
  // Given a value first, so that the check below proves Reset() writes the field.
  link.dwDistanceAlong = 5;
  link.Reset();
  EXPECT_EQ(0xFFFFFFFFu, link.dwDistanceAlong);
}

// Adds the steps needed to address tiles by index: CollectTiles must run on the current map before
// a tile index is used, and ExpectPlacesAsRecords then checks the two-step reading, places first
// and records after, against GetTilePOIs.
class TilePoisTest : public TownPoisTest {
 protected:
  // The collected detailed tiles of the whole town, by index.
  std::vector<uint32> CollectTiles() {
    const recti& r = reader->GetMapRect();
    uint32 count = 0;
    map->ClearCollectedTiles();
    // The map rectangle has north as its top, so top is the larger number; min and max put the
    // smaller y first for the collection.
    const recti all(r.left, std::min(r.top, r.bottom), r.right, std::max(r.top, r.bottom), true);
    EXPECT_TRUE(map->CollectVisibleTiles(all, count, false, true));
    std::vector<uint32> ids;
    // With true the argument is a position in the collected list, not a tile id. The same
    // positions are the tile indices the reader's methods take.
    for (uint32 i = 0; i < count; ++i) ids.push_back(map->GetTileData(i, true)->GetTileId());
    return ids;
  }
  // Turns a world position into the frame of decoded points: x counts from the map's west edge and
  // y from its north edge southward, so y is subtracted from top.
  vec2i Local(const std::pair<int32_t, int32_t>& p) const {
    return vec2i(p.first - reader->GetMapRect().left, reader->GetMapRect().top - p.second);
  }
  // The points of a tile listed by their places and decoded one by one
  // must be the records GetTilePOIs gives, with the same answer.
  void ExpectPlacesAsRecords(int32 tileIndex, uint8* categories, uint8 minClass, uint8 maxClass, int32 capacity,
                             bool answer, const TPoiStruct* pois, int32 count) {
    std::vector<C3DFile::TPoiPlace> places(size_t(std::max(capacity, 1)));
    std::vector<uint8> bytes(1 << 16);
    // Passed as the capacity and returned as the number of places listed, so it has to be set
    // again before the second call below.
    int32 listed = capacity;
    uint32 tileId = 0;
    bool fits = false;
    // each place's distance to a point measured as the places are listed
    std::vector<uint64_t> distances(places.size(), ~uint64_t(0));
    C3DFile::TPlaceDistances measure;
    measure.around = vec2i(1234, -77);
    measure.distances = distances.data();
    // A preset the call has to overwrite: with no places listed, farthest must come back as 0.
    measure.farthest = 99;
    EXPECT_EQ(answer, reader->GetTilePOIPlaces(tileIndex, bytes.data(), uint32(bytes.size()), places.data(), listed,
                                               tileId, categories, minClass, maxClass, fits, &measure));
    EXPECT_TRUE(fits);
    ASSERT_EQ(count, listed);
    uint64_t farthest = 0;
    for (int32 k = 0; k < count; ++k) {
      const vec2i& at = pois[k].ptPosition;
      // The measure is the sum of the two axis distances, not the straight line. Adding 77
      // subtracts the centre's y of -77, and 64-bit operands keep the differences from
      // overflowing.
      const uint64_t d = uint64_t(std::abs(int64_t(at.x) - 1234) + std::abs(int64_t(at.y) + 77));
      EXPECT_EQ(d, distances[size_t(k)]) << k;
      farthest = std::max(farthest, d);
    }
    EXPECT_EQ(farthest, measure.farthest);
    for (int32 k = 0; k < count; ++k) {
      TPoiStruct poi;
      // Decoding reads from the bytes the listing filled, so that buffer must stay untouched
      // between the two steps. The call with a size of 1 therefore comes after this loop.
      ASSERT_TRUE(reader->DecodeTilePOI(tileIndex, bytes.data(), places[size_t(k)], poi)) << k;
      const TPoiStruct& want = pois[k];
      EXPECT_EQ(want.ptPosition, places[size_t(k)].position) << k;
      EXPECT_EQ(want.ptPosition, poi.ptPosition) << k;
      EXPECT_EQ(want.ptSecondPosition, poi.ptSecondPosition) << k;
      EXPECT_EQ(want.nClass, poi.nClass) << k;
      EXPECT_EQ(want.nCategory, poi.nCategory) << k;
      EXPECT_EQ(want.nCategory2, poi.nCategory2) << k;
      EXPECT_EQ(want.wExtraValue, poi.wExtraValue) << k;
      EXPECT_EQ(want.dwValue, poi.dwValue) << k;
      EXPECT_EQ(want.nFlags, poi.nFlags) << k;
      EXPECT_EQ(std::vector<uint32>(want.arrNameOffsets, want.arrNameOffsets + 3),
                std::vector<uint32>(poi.arrNameOffsets, poi.arrNameOffsets + 3))
          << k;
    }
    // a block larger than the bytes given is not read
    listed = capacity;
    // Too small a buffer is no failure: the call answers true, even for a cut block, and fits
    // tells the caller that nothing was read.
    EXPECT_TRUE(reader->GetTilePOIPlaces(tileIndex, bytes.data(), 1, places.data(), listed, tileId, categories,
                                         minClass, maxClass, fits));
    EXPECT_EQ(count == 0 && listed == 0, fits);
  }
  // The map-relative corner of a tile.
  vec2i Corner(uint32 tileIndex) {
    const recti t = map->GetTileData(tileIndex, true)->GetRect();
    return vec2i(t.left - reader->GetMapRect().left, reader->GetMapRect().top - t.top);
  }
};

TEST_F(TilePoisTest, TheTownsPointsComeBackPerTile) {
  Reader();
  const std::vector<uint32> tiles = CollectTiles();
  size_t compared = 0;
  for (uint32 i = 0; i < tiles.size(); ++i) {
    std::vector<const mapwriter::TownNodeRecord*> want;
    for (const auto& n : town->nodeRecords)
      if (n.tile == tiles[i] && n.type <= 12) want.push_back(&n);
    // The reader gives points by ascending class, and within a class in the order they were
    // written. A stable sort keeps that second order; std::sort could swap records of equal type.
    std::stable_sort(want.begin(), want.end(), [](auto* a, auto* b) { return a->type < b->type; });
    TPoiStruct pois[64];
    int32 count = 64;
    uint32 tileId = 0;
    ASSERT_TRUE(reader->GetTilePOIs(int32(i), pois, count, tileId, nullptr, 0, 12));
    EXPECT_EQ(tiles[i], tileId);
    ASSERT_EQ(int32(want.size()), count) << tiles[i];
    ExpectPlacesAsRecords(int32(i), nullptr, 0, 12, 64, true, pois, count);
    for (size_t k = 0; k < want.size(); ++k) {
      EXPECT_EQ(want[k]->type, pois[k].nClass);
      EXPECT_EQ(Local(want[k]->pos), pois[k].ptPosition);
      EXPECT_EQ(want[k]->nameOffset, pois[k].arrNameOffsets[0]);
      ++compared;
    }
    // only the place classes
    count = 64;
    // The count was overwritten by the previous call, so it is set back to the capacity first. The
    // range 11 to 12 includes both ends.
    ASSERT_TRUE(reader->GetTilePOIs(int32(i), pois, count, tileId, nullptr, 11, 12));
    EXPECT_EQ(std::count_if(want.begin(), want.end(), [](auto* n) { return n->type >= 11; }), count);
  }
  // Guards against a loop that passes because no tile had points to compare.
  EXPECT_GT(compared, 3u);
  // Each read must hand its buffer back, so none is in use after all tiles were read.
  EXPECT_EQ(0u, reader->GetReadingBuffers()->GetUsed());
}

TEST_F(TilePoisTest, ClassesCategoriesAndCapacity) {
  Reader();
  const std::vector<uint32> tiles = CollectTiles();
  ASSERT_FALSE(tiles.empty());
  const Bytes block = PoiBlock({{2, {At(1, 1)}}, {11, {At(2, 2, 0), At(3, 3, 9), At(4, 4, 10)}}, {12, {At(5, 5, 17)}}});
  ASSERT_NO_FATAL_FAILURE(Serve(tiles[0], block));
  Reader();
  // Tile index 0 must still mean tiles[0], the tile the block was written into; otherwise the runs
  // below would read another tile.
  ASSERT_EQ(tiles, CollectTiles());
  auto run = [&](uint8* categories, uint8 minClass, uint8 maxClass, int32 capacity) {
    std::vector<TPoiStruct> pois(size_t(std::max(capacity, 1)));
    int32 count = capacity;
    uint32 tileId = 0;
    EXPECT_TRUE(reader->GetTilePOIs(0, pois.data(), count, tileId, categories, minClass, maxClass));
    // (the listing's own warning of a full capacity is counted below)
    if (capacity > 1) ExpectPlacesAsRecords(0, categories, minClass, maxClass, capacity, true, pois.data(), count);
    std::vector<std::pair<int, int>> got;  // class, category
    for (int32 k = 0; k < count; ++k) got.emplace_back(pois[size_t(k)].nClass, pois[size_t(k)].nCategory);
    return got;
  };
  typedef std::vector<std::pair<int, int>> Got;
  EXPECT_EQ((Got{{2, 0}, {11, 0}, {11, 9}, {11, 10}, {12, 17}}), run(nullptr, 0, 12, 16));
  EXPECT_EQ((Got{{2, 0}, {11, 0}, {11, 9}, {11, 10}}), run(nullptr, 0, 11, 16));
  EXPECT_EQ((Got{{11, 0}, {11, 9}, {11, 10}, {12, 17}}), run(nullptr, 3, 12, 16));
  // categories 9 and 17 accepted: bits 1 of byte 1 and of byte 2
  uint8 accepted[32] = {};
  // A category's bit is found by dividing by 8: 9 is byte 1, bit 1, and 17 is byte 2, bit 1. Bit 0
  // of byte 0 stays clear, which drops the class 11 point of category 0, yet the class 2 point of
  // category 0 is kept, so the set does not filter that class.
  accepted[1] = 1 << 1;
  accepted[2] = 1 << 1;
  EXPECT_EQ((Got{{2, 0}, {11, 9}, {12, 17}}), run(accepted, 0, 12, 16));
  // a capacity of one: one point and the warning
  EXPECT_EQ((Got{{2, 0}}), run(nullptr, 0, 12, 1));
  EXPECT_EQ(1, log.CountLevel(TQ7_LOG_WARNING, "GetTilePOIs: Not all records could be saved. Maximum allowed(1)!"));
  {
    TPoiStruct first[1];
    int32 count = 1;
    uint32 tileId = 0;
    ASSERT_TRUE(reader->GetTilePOIs(0, first, count, tileId, nullptr, 0, 12));
    ExpectPlacesAsRecords(0, nullptr, 0, 12, 1, true, first, count);
    // One warning came from run() with capacity 1, which skips the comparison, one from the direct
    // call and one from the listing. The call with a one-byte buffer adds none.
    EXPECT_EQ(3, log.CountLevel(TQ7_LOG_WARNING, "GetTilePOIs: Not all records could be saved. Maximum allowed(1)!"));
  }
  // the early format of one map numbers place classes by category
  map->mapId = 36133;
  map->infoValue = 700;
  Reader();
  // Categories 9 and 10, stored under class 11, come back as class 12. The class range applies
  // after this renumbering, so the next run, up to class 11, loses both. With infoValue 761 the
  // stored classes are kept.
  EXPECT_EQ((Got{{2, 0}, {11, 0}, {12, 9}, {12, 10}, {12, 17}}), run(nullptr, 0, 12, 16));
  EXPECT_EQ((Got{{2, 0}, {11, 0}}), run(nullptr, 0, 11, 16));
  map->infoValue = 761;
  Reader();
  EXPECT_EQ((Got{{2, 0}, {11, 0}, {11, 9}, {11, 10}}), run(nullptr, 0, 11, 16));
  // a block cut inside a record
  map->mapId = 0;
  map->infoValue = 0;
  ASSERT_NO_FATAL_FAILURE(Serve(tiles[0], Bytes(block.begin(), block.end() - 2)));
  Reader();
  CollectTiles();
  TPoiStruct pois[8];
  int32 count = 8;
  uint32 tileId = 0;
  EXPECT_FALSE(reader->GetTilePOIs(0, pois, count, tileId, nullptr, 0, 12));
  EXPECT_EQ(1, log.CountLevel(TQ7_LOG_ERROR, "GetTilePOIs: parsing data - buffer overflow!"));
  EXPECT_EQ(0u, reader->GetReadingBuffers()->GetUsed());
  // After the failure count still holds what GetTilePOIs left in it, and the listing must stop at
  // the same number of points.
  ExpectPlacesAsRecords(0, nullptr, 0, 12, 8, false, pois, count);
  EXPECT_EQ(2, log.CountLevel(TQ7_LOG_ERROR, "GetTilePOIs: parsing data - buffer overflow!"));
}

TEST_F(TilePoisTest, PointsAlongALink) {
  Reader();
  const std::vector<uint32> tiles = CollectTiles();
  ASSERT_FALSE(tiles.empty());
  const vec2i corner = Corner(0);
  // An eastward link of two segments in the tile, 100 units north of its top row of points.
  const vec2i a = corner + vec2i(100, 300), b = corner + vec2i(500, 300), c = corner + vec2i(900, 300);
  // y grows southward and the link runs at y 300, so 280 lies 20 units to its north, which is left
  // of an eastward link, and 330 and 310 lie to its right. The point at 600 is far outside the
  // width of 60.
  const std::vector<PoiSpec> placed = {At(100, 300), At(300, 280), At(300, 330), At(700, 310),
                                       At(300, 600)};
  const Bytes block = PoiBlock({{1, placed}});
  ASSERT_NO_FATAL_FAILURE(Serve(tiles[0], block));
  C3DFile& r = Reader();
  ASSERT_EQ(tiles, CollectTiles());
  // record positions: the block's own offset, the two class counts, then the records
  std::vector<uint32> at = {map->GetTileData(0, true)->GetOffset(kTT_Nodes) + 2};
  // Running sum of record sizes, so at[k] is where record k starts. The point that gets left out
  // is the last one, so result k and record k stay in step.
  for (const PoiSpec& p : placed) at.push_back(at.back() + uint32(PoiRecord(1, p).size()));
  const vec2i points[3] = {a, b, c};
  const int32 ab = r.GetWGS84()->GetFlatDistM(a, b);
  // Distance from the link's start to each of its points, beginning at 0. The link data holds
  // pointers to this array and to points, so both must outlive the searches.
  const int32 distances[3] = {0, ab, ab + r.GetWGS84()->GetFlatDistM(b, c)};
  TPoiSearchLinkData link;
  link.pPoints = points;
  link.nPointCount = 3;
  link.nWidth = 60;
  link.pDistances = distances;
  link.nBaseDistance = 1000;
  TPoiStructLink pois[8];
  int32 count = 8;
  ASSERT_TRUE(r.GetTilePOIsAlongLink(0, pois, count, link));
  // the point 300 units off the link is left out; the one on the link's
  // first point is kept, as the base distance makes its distance along 1000
  ASSERT_EQ(4, count);
  struct Want {
    vec2i at, foot;
    int32 along;
    bool left;
  } want[] = {
      {corner + vec2i(100, 300), a, 1000, false},
      {corner + vec2i(300, 280), corner + vec2i(300, 300), 1000 + r.GetWGS84()->GetFlatDistM(a, corner + vec2i(300, 300)), true},
      {corner + vec2i(300, 330), corner + vec2i(300, 300), 1000 + r.GetWGS84()->GetFlatDistM(a, corner + vec2i(300, 300)), false},
      {corner + vec2i(700, 310), corner + vec2i(700, 300), 1000 + ab + r.GetWGS84()->GetFlatDistM(b, corner + vec2i(700, 300)), false},
  };
  for (int32 k = 0; k < count; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(want[k].at, pois[k].ptPosition);
    EXPECT_NEAR(r.GetWGS84()->GetFlatDistM(want[k].at, want[k].foot), int32(pois[k].dwDistanceToLink), 1);
    EXPECT_NEAR(want[k].along, int32(pois[k].dwDistanceAlong), 2);
    EXPECT_EQ(want[k].left, (pois[k].nFlags & TPoiStruct::kLeftOfLink) != 0);
    EXPECT_EQ(at[size_t(k)], pois[k].dwRecordPosition);
    EXPECT_EQ(r.GetStringTileId(tiles[0], false), pois[k].dwStringTile);
  }
  // without a base distance the point on the first point has distance along 0 and is dropped
  link.nBaseDistance = 0;
  count = 8;
  ASSERT_TRUE(r.GetTilePOIsAlongLink(0, pois, count, link));
  EXPECT_EQ(3, count);
  EXPECT_EQ(corner + vec2i(300, 280), pois[0].ptPosition);
  // a capacity of one
  count = 1;
  ASSERT_TRUE(r.GetTilePOIsAlongLink(0, pois, count, link));
  EXPECT_EQ(1, count);
  EXPECT_EQ(1, log.CountLevel(TQ7_LOG_WARNING, "GetTilePOIsAlongLink: Not all records could be saved. Maximum allowed(1)!"));
  // a tile above the detailed level is not searched
  map->levelShift = 1;
  count = 8;
  ASSERT_TRUE(Reader().GetTilePOIsAlongLink(0, pois, count, link));
  EXPECT_EQ(0, count);
  // a cut block fails
  map->levelShift = 0;
  // The cut is at the block's end, where the record far off the link stands. The search still
  // fails, because a record has to be parsed before its distance can rule it out.
  ASSERT_NO_FATAL_FAILURE(Serve(tiles[0], Bytes(block.begin(), block.end() - 3)));
  Reader();
  CollectTiles();
  count = 8;
  EXPECT_FALSE(reader->GetTilePOIsAlongLink(0, pois, count, link));
  EXPECT_EQ(1, log.CountLevel(TQ7_LOG_ERROR, "GetTilePOIsAlongLink: parsing data - buffer overflow!"));
}

// The writer's town with the location index of its names in its region
// file: the index of the current location file is searched.
class TownLocationIndexTest : public InstalledTownTest {};

TEST_F(TownLocationIndexTest, TheRegionFilesIndexIsSearched) {
  mapwriter::TownOptions o;
  o.locationIndex = true;
  Write(o);
  // The region spec is taken from the town just written, so Write must come first, and Load must
  // follow so that it finds the region file.
  PutRegion("77.cmap", town->RegionSpecOf());
  Load();
  CMultiFileLocations& locations = db().GetLocations();
  ASSERT_TRUE(locations.Build(0xFFFFFFFFu, vec2i(mapwriter::Town::kWest + mapwriter::Town::kSide / 2, mapwriter::Town::kSouth + mapwriter::Town::kSide / 2)));
  ASSERT_EQ(1u, locations.GetCount());
  locations.GetSections(0);
  C3DFile reader(map->GetMapId(), 0);
  ASSERT_TRUE(reader.InitPrivate(map, nullptr, false));
  const mapwriter::LocationIndex& index = town->locations;
  ASSERT_GT(index.names.size(), 5u);
  size_t checked = 0;
  for (size_t i = 0; i < index.names.size(); ++i) {
    const std::string& name = index.names[i];
    int32 first = -1, last = -1;
    bool found = false;
    uint32 bytes = 0;
    ASSERT_TRUE(reader.SearchLocIndexTable(tq7PWString(name.c_str()), first, last, true, false, &bytes, &found));
    ASSERT_TRUE(found) << name;
    // A name can stand in the index more than once, so the search gives a range. Entry i must lie
    // inside it, and the loop below checks that the range holds no other name.
    EXPECT_LE(first, int32(i));
    EXPECT_GE(last, int32(i));
    for (int32 k = first; k <= last; ++k) EXPECT_EQ(name, index.names[size_t(k)]);
    // The size reported spans the records from the first match up to the start of the name after
    // the last match. With offsets 0, 12, 30 and a match on entry 1 alone it would be 18; for the
    // last name the end of the records closes the span.
    const uint32 end = size_t(last) + 1 < index.names.size() ? index.offsets[size_t(last) + 1] : uint32(index.records.size());
    EXPECT_EQ(end - index.offsets[size_t(first)], bytes);
    ++checked;
  }
  EXPECT_EQ(index.names.size(), checked);
  // a prefix of the first name in byte order takes at least that name
  int32 first = -1, last = -1;
  ASSERT_TRUE(reader.SearchLocIndexTable(tq7PWString(index.names[0].substr(0, 1).c_str()), first, last, false, false,
                                         nullptr, nullptr));
  // The names are in byte order, so a prefix of the first one matches from index 0; how far the
  // range reaches depends on the names that share it.
  EXPECT_EQ(0, first);
  EXPECT_GE(last, 0);
}

}  // namespace
