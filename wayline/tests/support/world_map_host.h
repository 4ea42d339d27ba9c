// The world map's scene for tests: the altitude thresholds, view, country
// positions and maps on it a test sets (the map of a country has the id
// country x 10); the countries asked for and the label cleanings recorded;
// the map language that of the world data's scene.
#pragma once
#include <vector>

#include "Engine/MapRes/WorldMap/SceneWorldMap.h"
#include "support/world_scene.h"

namespace wayline_test {

struct WorldMapHost : CSceneWorldMap::IScene {
  worldmap_test::WorldScene* data = nullptr;  // its map language is the host's
  bool controller = true;
  float altitude = 1000, nearAltitude = 800000, farAltitude = 6000000;
  bool fullNear = false;
  int cleanings = 0;
  vec2i stored, current;
  std::vector<vec2i> onMap;
  std::vector<uint32> askedCountries;
  recti view = recti(-18000000, -9000000, 18000000, 9000000);

  TLanguageCode MapLanguage() override { return data->language; }
  bool HasController() override { return controller; }
  void LevelThresholds(float& a, float& n, float& f, bool& full) override {
    a = altitude, n = nearAltitude, f = farAltitude, full = fullNear;
  }
  recti ViewRect(int32) override { return view; }
  void CleanLabels() override { ++cleanings; }
  vec2i CountryPosition(bool useStored) override { return useStored ? stored : current; }
  bool IsPositionOnMap(const vec2i& p) override {
    for (const vec2i& q : onMap)
      if (q.x == p.x && q.y == p.y) return true;
    return false;
  }
  int32 FindMapByCountry(uint32 country) override {
    askedCountries.push_back(country);
    return int32(country) * 10;
  }
};

}  // namespace wayline_test
