// The map, the landmark stores and the loaded node tiles as picking POIs
// under a rectangle reads them: the tiles' POIs as given, the stores shown
// (the map POI store 0x6000000 hidden when asked), the POI layers shown but
// the listed ones, the related points of the label manager (sorted), and
// the landmark of a POI filled with its name unless its descriptor number is
// listed as failing.
#pragma once
#include <algorithm>
#include <set>
#include <vector>

#include "Engine/MapRes/MapPOIAlarm.h"

namespace wayline_test {

struct PoiPickSourceDouble : IPoiPickSource {
  std::vector<std::vector<TMapPoi>> tiles;
  bool map = true, hidden = false;
  std::set<uint32> hiddenLayers;
  std::set<int32> failFill;  // descriptor numbers whose landmark fails
  std::vector<const TMapPoi*> related;
  bool HasMapAndService() override { return map; }
  bool IsStoreHidden(uint32 store) override { return hidden && store == 0x6000000; }
  bool IsLayerVisible(uint32, uint32 layer) override { return !hiddenLayers.count(layer); }
  void GetTilePois(const recti&, std::vector<const std::vector<TMapPoi>*>& out) override {
    for (const auto& t : tiles) out.push_back(&t);
  }
  void GetRelated(const TMapPoi&, std::vector<const TMapPoi*>& out) override {
    out = related;
    std::sort(out.begin(), out.end());
  }
  bool FillLandmark(const TMapPoi& p, TPickedLandmark& l) override {
    l.name = p.name;
    return !failFill.count(p.descriptorNumber);
  }
};

}  // namespace wayline_test
