// The shared road-network reader of a map: acquiring and releasing it,
// private readers, and binding to an opened map.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Engine/MapRes/MapBaseValues.h"
#include "Platform/TQ7Platform.h"
#include "QTMap/qtmap_fixture.h"
#include "SearchSys/inc/Common/DBReading_3D.h"
#include "support/mapwriter/MapWriter.h"
#include "support/capture_log.h"

namespace {

class MapReaderTest : public TownTest {
 protected:
  void SetUp() override {
    TownTest::SetUp();
    tq7Platform::Get()->GetLogger()->SetHook(&log);
  }
  void TearDown() override {
    tq7Platform::Get()->GetLogger()->SetHook(nullptr);
    TownTest::TearDown();
  }
  wayline_test::CaptureLog log;
};

TEST_F(MapReaderTest, SharedReaderLivesWhileReferenced) {
  const uint32 kMap = 0x4101;
  IRoadNetworkReader* a = C3DFile::Acquire(kMap, 0);
  ASSERT_NE(nullptr, a);
  EXPECT_EQ(a, C3DFile::Acquire(kMap, 0));
  EXPECT_EQ(2, C3DFile::GetReferenceCount(kMap));
  C3DFile* reader = static_cast<C3DFile*>(a);
  ASSERT_TRUE(reader->Init(nullptr, nullptr, false));
  C3DFile::Release(a, kMap, 0);
  EXPECT_EQ(1, C3DFile::GetReferenceCount(kMap));
  EXPECT_TRUE(reader->IsInitialised()) << "one reference left keeps the reader";

  // A private reader of the same map goes at once, and says it was forced.
  C3DFile* own = new C3DFile(kMap, 0);
  ASSERT_TRUE(own->InitPrivate(nullptr, nullptr, true));
  C3DFile::Release(own, kMap, 0);
  EXPECT_EQ(1, log.CountLevel(TQ7_LOG_ERROR, "~C3DFile() Forced delete"));
  EXPECT_EQ(1, C3DFile::GetReferenceCount(kMap));

  C3DFile::Release(a, kMap, 0);
  EXPECT_EQ(0, C3DFile::GetReferenceCount(kMap));
  EXPECT_EQ(1, log.Count("Forced delete")) << "the last release is not forced";
  IRoadNetworkReader* b = C3DFile::Acquire(kMap, 0);
  EXPECT_FALSE(static_cast<C3DFile*>(b)->IsInitialised()) << "a new reader after the last release";
  C3DFile::Release(b, kMap, 0);
  C3DFile::Release(nullptr, kMap, 0);
}

TEST_F(MapReaderTest, WithoutAMapTheReaderCoversTheWorld) {
  C3DFile reader(0xFFFFFFFFu, 0);
  EXPECT_FALSE(reader.IsInitialised());
  ASSERT_TRUE(reader.Init(nullptr, nullptr, true));
  EXPECT_FALSE(reader.IsAttached());
  EXPECT_EQ(nullptr, reader.MapBaseValues());
  EXPECT_FALSE(reader.HasUpperLevelCache());
  const recti& r = reader.GetMapRect();
  EXPECT_EQ(-18000000, r.left);
  EXPECT_EQ(9000000, r.top);
  EXPECT_EQ(18000000, r.right);
  EXPECT_EQ(-9000000, r.bottom);
}

TEST_F(MapReaderTest, BindingToAnOpenedMapSizesTheMapsBuffers) {
  Write();
  CQTMapMgr* map = Open();
  ASSERT_NE(nullptr, map);
  IReader* source = map;
  const CMapBaseValues& base = *source->GetMapBaseVal();

  IRoadNetworkReader* shared = C3DFile::Acquire(source->GetMapId(), 0);
  C3DFile* reader = static_cast<C3DFile*>(shared);
  ASSERT_TRUE(reader->AttachReader(source, nullptr, false));
  EXPECT_TRUE(reader->IsAttached());
  EXPECT_TRUE(reader->HasUpperLevelCache());
  ASSERT_NE(nullptr, reader->MapBaseValues());
  EXPECT_NE(&base, reader->MapBaseValues()) << "the reader keeps its own copy";
  EXPECT_EQ(base.QTREE_LEVELS, reader->MapBaseValues()->QTREE_LEVELS);
  EXPECT_EQ(base.GetFormatVersion(), reader->GetFormatVersion());

  const int32 width = base.MAP_RECT[2] - base.MAP_RECT[0], height = base.MAP_RECT[3] - base.MAP_RECT[1];
  const int32 left = TQ7RoundHalfAway(base.GetOriginLongitude() * 100000.0);
  const int32 top = TQ7RoundHalfAway(base.GetOriginLatitude() * 100000.0);
  EXPECT_EQ(width, reader->GetMapWidth());
  EXPECT_EQ(left, reader->GetMapRect().left);
  EXPECT_EQ(top, reader->GetMapRect().top);
  EXPECT_EQ(left + width, reader->GetMapRect().right);
  EXPECT_EQ(top - height, reader->GetMapRect().bottom);
  EXPECT_EQ(base.GetOriginLongitude() * 100000.0, reader->GetOriginX());

  uint32 sizes[CReadingBuffers::kKinds];
  CReadingBuffers::SizesFor(base, false, sizes);
  CReadingBuffers* buffers = reader->GetReadingBuffers();
  ASSERT_NE(nullptr, buffers);
  for (uint32 k = 0; k < CReadingBuffers::kKinds; ++k) EXPECT_EQ(sizes[k], buffers->GetBufferSize(k)) << k;
  EXPECT_GE(buffers->GetBufferSize(CReadingBuffers::EBUF_MAIN), uint32(CReadingBuffers::kMainMinimum));

  // A private reader of the map has buffers of its own, without the floor.
  C3DFile own(source->GetMapId(), 0);
  ASSERT_TRUE(own.InitPrivate(source, nullptr, true));
  EXPECT_NE(buffers, own.GetReadingBuffers());
  CReadingBuffers::SizesFor(base, true, sizes);
  EXPECT_EQ(sizes[0], own.GetReadingBuffers()->GetBufferSize(CReadingBuffers::EBUF_MAIN));
  EXPECT_TRUE(own.HasUpperLevelCache());

  // Unbinding drops the base values and goes back to the world.
  ASSERT_TRUE(reader->Init(nullptr, nullptr, true));
  EXPECT_EQ(nullptr, reader->MapBaseValues());
  EXPECT_EQ(int32(C3DFile::kWorldWidth), reader->GetMapWidth());
  C3DFile::Release(shared, source->GetMapId(), 0);
}

// Base values whose origin is not a position on the earth, or whose extent
// is no rectangle of the world: the map is refused when it opens (its tile
// grid and the reader's frame, origin x 100000 with edges from it, would not
// fit int32), and a reader handed such values by an opened map refuses to
// bind. Both say so in an error line.
TEST_F(MapReaderTest, MapsWithAnOriginOrExtentOutOfRangeAreRefused) {
  struct Case {
    const char* what;
    std::function<void(double& lon, double& lat, int32* rect)> damage;
    bool opens;
  } cases[] = {
      {"the town as written", [](double&, double&, int32*) {}, true},
      {"origin at the antimeridian and the pole", [](double& lon, double& lat, int32*) {
         lon = -180.0;
         lat = 90.0;
       }, true},
      {"longitude 500", [](double& lon, double&, int32*) { lon = 500.0; }, false},
      {"longitude -1e30", [](double& lon, double&, int32*) { lon = -1e30; }, false},
      {"latitude -95", [](double&, double& lat, int32*) { lat = -95.0; }, false},
      {"longitude not a number", [](double& lon, double&, int32*) { lon = std::nan(""); }, false},
      {"east edge west of the west edge", [](double&, double&, int32* r) { r[2] = r[0] - 1; }, false},
      {"north edge south of the south edge", [](double&, double&, int32* r) { r[3] = r[1] - 1; }, false},
      {"extent wider than the world", [](double&, double&, int32* r) {
         r[0] = INT32_MIN;
         r[2] = INT32_MAX;
       }, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    scene.reset();
    std::system(("rm -rf " + root + "/*").c_str());
    town.reset(new mapwriter::Town());
    c.damage(town->base.refLongitude, town->base.refLatitude, town->base.rect);
    town->blocks.baseValues = town->base.Serialize();
    town->mapFile = mapwriter::MapFile(town->blocks);
    folder = town->WriteTo(root);
    scene.reset(new CMapScene(Wide(root).c_str()));
    log.lines.clear();
    CQTMapMgr* map = Open();
    EXPECT_EQ(c.opens, map != nullptr);
    EXPECT_EQ(c.opens ? 0 : 1, log.CountLevel(TQ7_LOG_ERROR, "Map base values: origin"));
    if (!map) continue;
    C3DFile reader(map->GetMapId(), 0);
    ASSERT_TRUE(reader.InitPrivate(map, nullptr, true));
    EXPECT_EQ(TQ7RoundHalfAway(town->base.refLongitude * 100000.0), reader.GetMapRect().left);
  }
  // The same values in an opened map's base values.
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    scene.reset();
    std::system(("rm -rf " + root + "/*").c_str());
    Write();
    CQTMapMgr* map = Open();
    ASSERT_NE(nullptr, map);
    CMapBaseValues& base = *map->GetMapDB().GetMBV();
    c.damage(base.REF_LONGITUDE, base.REF_LATITUDE, base.MAP_RECT);
    log.lines.clear();
    C3DFile reader(map->GetMapId(), 0);
    EXPECT_EQ(c.opens, reader.InitPrivate(map, nullptr, true));
    EXPECT_EQ(c.opens, reader.IsAttached());
    EXPECT_EQ(c.opens ? 0 : 1, log.CountLevel(TQ7_LOG_ERROR, "map refused"));
    if (!c.opens) {
      EXPECT_EQ(nullptr, reader.MapBaseValues());
      EXPECT_EQ(-18000000, reader.GetMapRect().left);
    }
  }
}

TEST_F(MapReaderTest, NodeRecordsAreDecodedInTheirTilesFrame) {
  Write();
  CQTMapMgr* map = Open();
  ASSERT_NE(nullptr, map);
  IReader* source = map;
  C3DFile reader(source->GetMapId(), 0);
  ASSERT_TRUE(reader.InitPrivate(source, nullptr, true));

  mapwriter::Bytes b;
  mapwriter::PutShort(b, 4);
  mapwriter::PutShort(b, 5);
  mapwriter::PutU8(b, 200);
  mapwriter::PutCompactU(b, 7 << 2);
  mapwriter::PutShort(b, 9 << 1);
  uint32 checked = 0;
  for (const auto& t : town->tiles) {
    if (t.empty) continue;
    IReader::ITileData* data = source->GetTileData(t.id, false);
    if (!data || !data->IsValid() || data->GetOffset(kTT_Nodes) == 0xFFFFFFFFu) continue;
    const recti r = data->GetRect();
    TNodeAllData node;
    node.nClass = 11;
    uint32 pos = 0;
    ASSERT_EQ(kRME_OK, reader.ReadNodeRecord(b.data(), uint32(b.size()), pos, &node, t.id)) << t.id;
    EXPECT_EQ(vec2i(r.left - reader.GetMapRect().left + 2, reader.GetMapRect().top - r.top + 2), node.ptPosition);
    EXPECT_EQ(6, node.nValue1);
    EXPECT_EQ(b.size(), pos);
    pos = 0;
    EXPECT_EQ(kRME_FAILED, reader.ReadNodeRecord(b.data(), 3, pos, &node, t.id)) << "cut record";
    EXPECT_EQ(0u, pos);
    ++checked;
  }
  EXPECT_GT(checked, 0u);
  TNodeAllData node;
  uint32 pos = 0;
  EXPECT_EQ(kRME_TILE_MISSING, reader.ReadNodeRecord(b.data(), uint32(b.size()), pos, &node, 0x7FFFFFF0u));
}

// A point is on the reader's map when the tile of the detailed level that
// holds it has its data there: inside the map's rectangle but off its
// tiles it is not. The position test of the reader, which the off-map
// decisions use, is the scene's answer from its installed maps: this
// scene has none, so no point lies on the map for it.
TEST_F(MapReaderTest, APointIsOnTheMapWhereItsDetailedTileHasData) {
  Write();
  CQTMapMgr* map = Open();
  ASSERT_NE(nullptr, map);
  IReader* source = map;
  C3DFile reader(source->GetMapId(), 0);
  ASSERT_TRUE(reader.InitPrivate(source, nullptr, true));
  const uint32 depth = source->GetMapBaseVal()->QTREE_LEVELS;
  struct Case {
    std::string what;
    vec2i point;
    bool onMap, inRect;
  };
  std::vector<Case> cases;
  for (const auto& t : town->tiles) {
    if (t.level != depth || t.empty) continue;
    recti r;
    source->GetTileBounds(t.id, r, false);
    r.Normalize();
    cases.push_back({"detailed tile " + std::to_string(t.id), vec2i((r.left + r.right) / 2, (r.top + r.bottom) / 2),
                     true, true});
  }
  ASSERT_FALSE(cases.empty());
  const recti& m = *map->GetMapRect();
  cases.push_back({"the map's corner, off its tiles", vec2i(m.left + 10, m.top + 10), false, true});
  cases.push_back({"beyond the map", vec2i(m.right + 1000, m.bottom + 1000), false, false});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.inRect, m.Contains(c.point));
    EXPECT_EQ(c.onMap, reader.IsPointOnMap(c.point));
    EXPECT_FALSE(reader.IsPositionOnMap(c.point, 0));
  }
}

}  // namespace
