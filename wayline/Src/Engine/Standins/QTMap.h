// Stand-in of the scene's world map (its flat world data and globe are
// real, Engine/MapRes/WorldMap), the drawing side of the quadtree maps (the maps
// themselves are real, Engine/QTMap) and the extension resources: recorded
// culling and drawing with settable answers.
#pragma once
#include <memory>

#include "Engine/MapRes/WorldMap/SatelliteData.h"
#include "Engine/MapRes/WorldMap/WorldData.h"
#include "Engine/MapRes/WorldMap/WorldSphere.h"
#include "Engine/Standins/Camera.h"
#include "Engine/Standins/Graphics.h"
#include "Engine/Standins/Standins.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"

struct TMapViewState;

// The world map member of the scene: the world data with the globe and
// the satellite layer. Culling and drawing of the flat map are recorded.
struct TWorldMap {
  CWorldData data;
  bool Culling(const recti& view) {
    standin::Record("TWorldMap::Culling");
    bool ready = true;
    if (satellite && satellite->GetModeBits() && !satellite->UpdateSquares(view, ready)) return false;
    return data.Culling(view) && !standin::Fails("TWorldMap::Culling");
  }
  bool Render() { return standin::Call("TWorldMap::Render") && data.Render(); }
  bool Init(CWorldData::IScene* dataHost, CWorldSphere::IScene* globeHost) {
    return data.Init(dataHost) && !standin::Fails("TWorldMap::Init") && sphere.Init(globeHost);
  }
  bool LateInit() { return standin::Call("TWorldMap::LateInit") && sphere.LateInit(); }
  // The globe view: the globe is activated (the world map's switch can
  // fail) and released again.
  bool EnableGlobe() {
    standin::Record("TWorldMap::EnableGlobe");
    if (standin::Fails("TWorldMap::EnableGlobe")) return false;
    sphere.SetActive(true);
    return true;
  }
  void ReleaseGlobe() { sphere.SetActive(false); }
  bool RenderGlobe() { return standin::Call("TWorldMap::RenderGlobe") && sphere.Render(); }
  CWorldSphere sphere;
  // The satellite imagery, made when it first starts (its zone files lie in
  // the online data folder).
  std::unique_ptr<CSatelliteData> satellite;
  // The imagery's observer of the GL context: its squares and textures go.
  struct TImageryObserver : IOpenGLStatus {
    explicit TImageryObserver(TWorldMap* map) : owner(map) {}
    void OnContextReset() override {
      if (owner->satellite) owner->satellite->OnContextReset();
    }
    TWorldMap* owner;
  } imageryObserver{this};
  bool StartImagery(CSatelliteData::IScene* host, const wchar* folder) {
    standin::Record("TWorldMap::StartImagery");
    if (standin::Fails("TWorldMap::StartImagery")) return false;
    if (!satellite) satellite.reset(new CSatelliteData(host, folder));
    return satellite->Init(true);
  }
  void EnableImagery() {
    standin::Record("TWorldMap::EnableImagery");
    if (satellite) satellite->ReloadSquares(true);
  }
  void ReleaseImagery() {
    standin::Record("TWorldMap::ReleaseImagery");
    if (satellite) satellite->Init(false);
  }
  // A level change: the level follows the view, pending requests go, the
  // base squares are asked for again.
  void FollowView() {
    if (!satellite) return;
    satellite->UpdateLevel();
    satellite->ClearAllPending();
    satellite->RequestBaseSquares();
  }
  bool RenderImagery() { return standin::Call("TWorldMap::RenderImagery") && (!satellite || satellite->Render()); }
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
