// The scene's world map: the grid level that follows the camera, the
// switch to the globe and its labels in the map language, the country's
// installed map, and the flat culling with the satellite imagery.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Engine/MapRes/WorldMap/SceneWorldMap.h"
#include "support/wwm_writer.h"
#include "support/world_map_host.h"
#include "support/world_scene.h"

namespace {

using namespace wwm_test;

std::string Utf8(const wchar* s) {
  std::string out;
  for (; s && *s; ++s) out.push_back(char(*s));
  return out;
}

using wayline_test::WorldMapHost;

class SceneWorldMapTest : public worldmap_test::ResourceFixture {
 protected:
  void SetUp() override {
    ResourceFixture::SetUp();
    scene.base = base;
    scene.language = TLanguageCode("eng");
    host.data = &scene;
  }
  void TearDown() override {
    map.reset();
    ResourceFixture::TearDown();
  }
  // A world map with two globe cities named in English and German, and a
  // land of country 3 in the south-west quarter of square (1, 1).
  bool Open(uint32 levelFlags = 0) {
    Writer w;
    w.words[173] = levelFlags;
    w.languages = {"eng", "deu"};
    w.names = {{{1, "Vienna"}, {2, "Wien"}}, {{1, "Prague"}, {2, "Prag"}}};
    std::vector<uint32_t> offsets;
    w.Build(&offsets);
    // The file holds inhabitants: classes 2 and 1 of 100000.
    Bytes nodes = NodeRecord(0, 1, 1, 250000, false, offsets[0]),
          second = NodeRecord(0, 2, 2, 100000, false, offsets[1]);
    nodes.insert(nodes.end(), second.begin(), second.end());
    w.blocks[Writer::kNodes][0][3] = nodes;
    Area a;
    a.cls = 3;
    a.count = 5;
    a.stored = {{0, 0}, {2250000, 0}, {2250000, 2250000}, {0, 2250000}};
    w.blocks[Writer::kLands][0][1 + 1 * 8] = AreaRecord(a);
    Save(w.Build(), "WWM.mmd");
    map.reset(new CSceneWorldMap(&host));
    return map->data.Init(&scene);
  }
  std::vector<std::string> GlobeNames() {
    std::vector<std::string> out;
    for (const CWorldSphere::TLabel& l : map->sphere.Labels()) out.push_back(Utf8(l.name.GetString()));
    return out;
  }

  worldmap_test::WorldScene scene;
  WorldMapHost host;
  std::unique_ptr<CSceneWorldMap> map;
};

TEST_F(SceneWorldMapTest, TheGridLevelFollowsTheCameraAltitude) {
  ASSERT_TRUE(Open());
  struct Case {
    bool controller;
    float altitude;
    bool fullNear;
    uint32 level;
  } cases[] = {
      {true, 480000, false, 0},  {true, 480001, false, 1}, {true, 800000, true, 0}, {true, 800001, true, 1},
      {true, 5999999, false, 1}, {true, 6000000, false, 2}, {false, 100, false, 1},
  };
  for (const Case& c : cases) {
    map->data.SetLevel(c.level == 1 ? 2 : 1, true);  // start from another level
    host.controller = c.controller;
    host.altitude = c.altitude;
    host.fullNear = c.fullNear;
    map->UpdateLevel();
    EXPECT_EQ(c.level, map->data.GetLevel()) << c.altitude << " " << c.fullNear;
  }
}

TEST_F(SceneWorldMapTest, TheGlobeIsEnteredOnceWithLabelsInTheMapLanguage) {
  ASSERT_TRUE(Open());
  EXPECT_FALSE(map->IsGlobeMode());
  ASSERT_TRUE(map->SetGlobeMode(true));
  EXPECT_TRUE(map->IsGlobeMode());
  EXPECT_EQ((std::vector<std::string>{"Vienna", "Prague"}), GlobeNames());
  ASSERT_EQ(2u, map->sphere.Labels().size());
  EXPECT_EQ(2, map->sphere.Labels()[0].population);
  EXPECT_EQ(1, map->sphere.Labels()[1].population);
  // A second switch on neither activates nor rebuilds.
  map->sphere.Labels().pop_back();
  ASSERT_TRUE(map->SetGlobeMode(true));
  EXPECT_EQ(1u, map->sphere.Labels().size());
  EXPECT_EQ(2, host.cleanings);
  // A language change shows in the next culling.
  ASSERT_TRUE(map->RebuildGlobeLabels());
  scene.language = TLanguageCode("deu");
  bool changed = false;
  map->Culling(changed);
  EXPECT_TRUE(changed);
  EXPECT_EQ((std::vector<std::string>{"Wien", "Prag"}), GlobeNames());
  EXPECT_EQ(TLanguageCode("deu"), map->Language());
  EXPECT_EQ(3, host.cleanings);  // the names handed over went before their records
  // Leaving the globe: flat mode, its labels gone.
  ASSERT_TRUE(map->SetGlobeMode(false));
  EXPECT_FALSE(map->IsGlobeMode());
  EXPECT_TRUE(map->sphere.Labels().empty());
}

TEST_F(SceneWorldMapTest, AFlatLanguageChangeLeavesTheGlobeLabels) {
  ASSERT_TRUE(Open());
  ASSERT_TRUE(map->RebuildGlobeLabels());
  scene.language = TLanguageCode("deu");
  bool changed = false;
  ASSERT_TRUE(map->Culling(changed));
  EXPECT_EQ((std::vector<std::string>{"Vienna", "Prague"}), GlobeNames());
  EXPECT_FALSE(map->data.Visible().empty());
  map->ReleaseSquares();
  EXPECT_TRUE(map->data.Visible().empty());
  EXPECT_TRUE(map->data.Provider().Entries().empty());
}

TEST_F(SceneWorldMapTest, TheCountryUnderThePositionOffersItsInstalledMap) {
  ASSERT_TRUE(Open());
  const vec2i land(-13500000 + 1000, -4500000 + 1000), sea(-13500000 + 3000000, -4500000 + 1000);
  struct Case {
    bool useStored;
    vec2i stored, current;
    bool onMap;
    int32 index;
  } cases[] = {
      {true, land, sea, false, 30},
      {false, land, sea, false, -1},  // no country under the current position
      {false, sea, land, false, 30},
      {false, sea, land, true, -1},   // the position already lies on an installed map
  };
  for (const Case& c : cases) {
    host.stored = c.stored;
    host.current = c.current;
    host.onMap.clear();
    if (c.onMap) host.onMap.push_back(c.useStored ? c.stored : c.current);
    EXPECT_EQ(c.index, map->GetCountryMapIndex(c.useStored)) << c.useStored << c.onMap;
  }
  EXPECT_EQ((std::vector<uint32>{3, 3}), host.askedCountries);
  host.stored = land;
  ASSERT_TRUE(map->SetGlobeMode(true));
  EXPECT_EQ(-1, map->GetCountryMapIndex(true));
}

}  // namespace
