// A map that brings world-map data of its own: while it is the scene's
// map, the world map's reader holds them beside the world-wide file, and
// forgets them when the map goes.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/MapRes/WorldMap/WorldData.h"
#include "Engine/MapRes/WorldMap/WwmReader.h"
#include "andorra_host.h"
#include "support/wwm_writer.h"

namespace {

class MapWorldDataTest : public jsr_test::AndorraHost {
 protected:
  // A square of level 0 of the written world files: the engine's
  // world-wide file has no lands there.
  static constexpr uint32 kSquare = 5;

  void WriteAndInstallMap() override {
    osmmap::OsmMap m(Network(), MapOptions());
    // the map's own world data: two lands of countries 7 and 9 over the
    // square
    wwm_test::Writer own;
    wwm_test::Area a;
    a.cls = 7;
    wwm_test::Bytes lands = wwm_test::AreaRecord(a);
    a.cls = 9;
    const wwm_test::Bytes second = wwm_test::AreaRecord(a);
    lands.insert(lands.end(), second.begin(), second.end());
    own.blocks[wwm_test::Writer::kLands][0][kSquare] = lands;
    const wwm_test::Bytes file = own.Build();
    m.mapBlocks.mmd.assign(file.begin(), file.end());
    m.mapBlocks.flags |= 0x20;
    m.mapFile = mapwriter::MapFile(m.mapBlocks);
    m.WriteTo(MapsRoot());
    ASSERT_TRUE(InstallWrittenMap(kMapId));
  }
  // The countries of the square's lands read from the map's database (the
  // world-wide file's while there is none), or from the world-wide file.
  std::vector<int32> Lands(bool worldWide) {
    CTQ7WwmReader* reader = scene().GetWorldMap().data.Reader();
    EXPECT_NE(nullptr, reader);
    std::vector<int32> out;
    if (!reader) return out;
    CSquareData::TLands lands;
    EXPECT_TRUE(reader->ReadLands(lands, kSquare, 0, worldWide));
    for (const CSquareData::TLandArea& l : lands) out.push_back(l.country);
    return out;
  }
};

TEST_F(MapWorldDataTest, TheMapsWorldDataJoinTheReaderWhileItIsTheScenesMap) {
  const std::vector<int32> none;
  EXPECT_EQ(none, Lands(false));
  ASSERT_TRUE(scene().SelectMap(kMapId));
  EXPECT_EQ((std::vector<int32>{7, 9}), Lands(false));
  EXPECT_EQ(none, Lands(true));  // the world-wide file reads as before
  ASSERT_TRUE(scene().ReleaseMap(false));
  EXPECT_EQ(none, Lands(false));
}

// The world map set up again while the map is the scene's takes its data
// from the start.
TEST_F(MapWorldDataTest, AWorldMapOpenedOverTheMapTakesItsData) {
  ASSERT_TRUE(scene().SelectMap(kMapId));
  CWorldData& world = scene().GetWorldMap().data;
  ASSERT_TRUE(world.Init(world.Scene()));  // a new reader over the files
  EXPECT_EQ((std::vector<int32>{7, 9}), Lands(false));
}

}  // namespace
