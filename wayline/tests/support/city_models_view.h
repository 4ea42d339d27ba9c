// A fixed view for the 3D city models: a 64000-unit square map of one
// top-level column and `level` levels under a storage root, every box
// visible and within range, the listed tiles shown, the camera where the
// test puts it. The renderer side is whatever the test sets.
#pragma once
#include <string>
#include <vector>

#include "Engine/MapRes/3DCityModels.h"

namespace wayline_test {

struct FixedCityView : CCityModelsHostOnRenderer {
  std::u16string root = u"/nonexistent/";
  int32 level = 2;
  float altitude = 100;
  vec2i camera;
  std::vector<TVisibleTile> tiles;
  int32 redraws = 0;

  const wchar* GetStorageRoot() override { return root.c_str(); }
  bool GetMapGeometry(recti& r, int32& columns, int32& deepest) override {
    r = recti(0, 0, 64000, 64000);
    columns = 1;
    deepest = level;
    return true;
  }
  bool IsBusy() override { return false; }
  float GetAltitude() override { return altitude; }
  vec2i GetCameraPosition() override { return camera; }
  bool IsBoxVisible(const recti&) override { return true; }
  bool IsBeyondRange(const recti&, int32) override { return false; }
  void GetVisibleTiles(std::vector<TVisibleTile>& out) override { out = tiles; }
  int32 GetTerrainMode() override { return 0; }
  void RequestRedraw() override { ++redraws; }
};

}  // namespace wayline_test
