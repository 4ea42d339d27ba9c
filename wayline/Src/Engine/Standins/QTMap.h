// Stand-in of the drawing side of the quadtree maps (the maps themselves are
// real, Engine/QTMap) and the extension resources: recorded culling and
// drawing with settable answers.
#pragma once
#include "Engine/Standins/Camera.h"
#include "Engine/Standins/Graphics.h"
#include "Engine/Standins/Standins.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"

// The drawing side of a quadtree map, not built yet: culling, tile drawing and
// the data version words, kept per map id beside the real map.
class CQTMapDrawing : public tq7Alloc {
 public:
  explicit CQTMapDrawing(uint32 id) : mapId(id) {}
  uint32 GetMapId() const { return mapId; }
  bool Culling() { standin::Record("CQTMapDrawing::Culling %u", mapId); return allLoaded; }
  bool AreVisibleTilesLoaded() const { return allLoaded; }
  bool Render(const C3DCamera&, bool layers) {
    standin::Record("CQTMapDrawing::Render %u %d", mapId, layers ? 1 : 0);
    return !standin::Fails("CQTMapDrawing::Render");
  }
  void RenderFinal(int32 a, int32 b) { standin::Record("CQTMapDrawing::RenderFinal %d %d", a, b); }
  void SetRefresh() { ++refreshes; }
  void ReloadTiles() { standin::Record("CQTMapDrawing::ReloadTiles %u", mapId); }
  void RequestTilesOnline() { standin::Record("CQTMapDrawing::RequestTilesOnline %u", mapId); }
  void Attach() { standin::Record("CQTMapDrawing::Attach %u", mapId); }
  void Detach() { standin::Record("CQTMapDrawing::Detach %u", mapId); }
  bool Contains(int32 x, int32 y) const { return x >= rect[0] && y >= rect[1] && x <= rect[2] && y <= rect[3]; }
  void CullPOIs() { standin::Record("CQTMapDrawing::CullPOIs %u", mapId); }

  uint32 mapId;
  bool allLoaded = true;
  int32 rect[4] = {-100000000, -100000000, 100000000, 100000000};
  // data version, version last drawn, two further words
  uint32 words[4] = {0, 0, 0, 0};
  int refreshes = 0;
};

// The drawing sides of the open maps, and the map reload requests (the
// reload of the maps' update files is not built yet).
class CQTMapDrawings {
 public:
  ~CQTMapDrawings() { Release(); }
  void Release() {
    for (uint32 i = 0; i < maps.size(); ++i) delete maps[i];
    maps.clear();
  }
  // The drawing side of the map id, made on first use.
  CQTMapDrawing* Get(uint32 id) {
    for (uint32 i = 0; i < maps.size(); ++i)
      if (maps[i]->mapId == id) return maps[i];
    CQTMapDrawing* map = new CQTMapDrawing(id);
    if (map && !maps.push_back(map)) {
      delete map;
      return nullptr;
    }
    return map;
  }
  bool HasMapsToReload() const { return toReload; }
  void FinishReload() { standin::Record("CQTMapDrawings::FinishReload"); toReload = false; }
  void Reload() { standin::Record("CQTMapDrawings::Reload"); }

  tq7std::vector<CQTMapDrawing*> maps;
  bool toReload = false;
};

// The start-up hooks of the map data code run at the end of scene start-up.
inline void QTMapStartupHooks() { standin::Record("QTMapStartupHooks"); }
