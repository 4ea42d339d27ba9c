// Stand-in of the world map, the drawing side of the quadtree maps (the maps
// themselves are real, Engine/QTMap) and the extension resources: recorded
// culling and drawing with settable answers.
#pragma once
#include "Engine/Standins/Camera.h"
#include "Engine/Standins/Graphics.h"
#include "Engine/Standins/SatelliteSquares.h"
#include "Engine/Standins/Standins.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"

struct TMapViewState;

class CWorldData : public CStandinGLObserver {
 public:
  bool Init() { return !standin::Fails("CWorldData::Init"); }
  bool LateInit() { return standin::Call("CWorldData::LateInit"); }
  bool Cull() { standin::Record("CWorldData::Cull"); return !standin::Fails("CWorldData::Cull"); }
  bool Render() { return standin::Call("CWorldData::Render"); }
  // The country at the position within the radius: the configured country
  // when the rectangle widened by the radius holds the position, else 255.
  int32 GetCountryAt(const vec2i& p, int32 radius) const {
    standin::Record("CWorldData::GetCountryAt %d %d %d", p.x, p.y, radius);
    bool in = p.x >= countryRect.left - radius && p.x < countryRect.right + radius &&
              p.y >= countryRect.top - radius && p.y < countryRect.bottom + radius;
    return in ? country : 255;
  }
  int32 country = 255;
  recti countryRect;
};

class CWorldSphere : public CStandinGLObserver {
 public:
  bool Init() { return !standin::Fails("CWorldSphere::Init"); }
  bool Render() { return standin::Call("CWorldSphere::Render"); }
  bool TransformToWorld(const vec2i& screen, vec2i& world) const {
    world.x = screen.x * 100;
    world.y = screen.y * 100;
    return true;
  }
};

// The scene's satellite layer until the scene drives the real one
// (Engine/MapRes/WorldMap/SatelliteData.h) through its scene interface.
class CSceneSatelliteLayer : public CStandinGLObserver {
 public:
  bool Init() { return standin::Call("CSatelliteData::Init"); }
  bool Render() { return standin::Call("CSatelliteData::Render"); }
  void Reset() { standin::Record("CSatelliteData::Reset"); }
  void FollowView() { standin::Record("CSatelliteData::FollowView"); }
  void EnableImagery() { standin::Record("CSatelliteData::EnableImagery"); }
  void ReleaseImagery() { standin::Record("CSatelliteData::ReleaseImagery"); }
};

// The world map member of the scene.
struct TWorldMap {
  CWorldData data;
  CWorldSphere sphere;
  CSceneSatelliteLayer satellite;
  bool globeMode = false;
  // The world map alone is shown (no detailed map).
  bool worldView = false;
  int32 displayMode = -1;
  int32 worldIndex = -1;
  void SetDisplayMode(int32 mode) {
    displayMode = mode;
    standin::Record("TWorldMap::SetDisplayMode %d", mode);
  }
  void Reset() { standin::Record("TWorldMap::Reset"); worldIndex = -1; }
  void Refresh() { standin::Record("TWorldMap::Refresh"); }
  void SaveViewState(TMapViewState&) {}
  void RestoreViewState(TMapViewState&) {}
};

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
