// Whether a position lies on a map is the scene's answer for that map: the
// installed map found at the position through the world map's countries.
// The written Andorra map's rectangle reaches north over the land of a
// neighbouring country on which no map is installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "routing_service_host.h"

namespace jsr_test {
namespace {

constexpr uint8_t kNeighbour = 70;
const vec2i kOnARoad(Units(1.5218), Units(42.5063));

class MapPositionTest : public RoutingServiceHost {
 protected:
  // Andorra's land round the principality, the neighbour's north of it up
  // to the edge of the world map's square.
  void BeforeEngine() override {
    wwm_test::Writer w;
    wwm_test::Area andorra, north;
    andorra.cls = kAndorraCountry;
    andorra.count = 5;
    andorra.stored = {{140000, 4240000}, {170000, 4240000}, {170000, 4265000}, {140000, 4265000}};
    north.cls = kNeighbour;
    north.count = 5;
    north.stored = {{0, 4270000}, {400000, 4270000}, {400000, 4500000}, {0, 4500000}};
    wwm_test::Bytes lands = wwm_test::AreaRecord(andorra);
    const wwm_test::Bytes second = wwm_test::AreaRecord(north);
    lands.insert(lands.end(), second.begin(), second.end());
    w.blocks[wwm_test::Writer::kLands][0][20] = lands;
    wayline_test::WriteFile(phone + "Data/Res/WWM.mmd", w.Build());
  }
};

// A point in the north of the map's rectangle lies on the neighbour's land
// (and so do the points the search looks at round it, up to its widest
// radius): it is not on the map. A point on one of the map's roads is, and
// so is it for the map database's reader and for the scene.
TEST_F(MapPositionTest, APointIsOnTheMapWhereTheSceneFindsTheMapInstalled) {
  const recti& rect = *map->GetMapRect();
  const vec2i north((rect.left + rect.right) / 2, std::max(rect.top, rect.bottom) - 1000);
  ASSERT_TRUE(rect.Contains(north));
  ASSERT_GT(north.y - 40000, 4270000) << "the search's points round it lie on the neighbour's land";
  ASSERT_EQ(int32(kNeighbour), scene().GetWorldMap().data.GetCountryAt(north, 0));
  ASSERT_TRUE(rect.Contains(kOnARoad));

  IReader* reader = map;
  EXPECT_FALSE(reader->IsPositionOnMap(north));
  EXPECT_TRUE(reader->IsPositionOnMap(kOnARoad));
  EXPECT_FALSE(reader->IsPositionOnMap(vec2i(1000000, 5000000))) << "far off";
  // a position without a fix lies at the end of the coordinate range
  EXPECT_FALSE(reader->IsPositionOnMap(vec2i(INT32_MAX, INT32_MAX)));
  EXPECT_FALSE(reader->IsPositionOnMap(vec2i(INT32_MIN, INT32_MIN)));
  C3DFile database(map->GetMapId(), 0);
  ASSERT_TRUE(database.InitPrivate(map, nullptr, true));
  EXPECT_FALSE(database.IsPositionOnMap(north, 5000));
  EXPECT_TRUE(database.IsPositionOnMap(kOnARoad, 5000));
  EXPECT_FALSE(scene().IsPositionOnMap(map, north));
  EXPECT_TRUE(scene().IsPositionOnMap(map, kOnARoad));
}

}  // namespace
}  // namespace jsr_test
