// The scene's world map: the flat world data, the globe and the satellite
// imagery, and which of them runs each frame.
#pragma once
#include <memory>
#include <vector>

#include "Engine/MapRes/WorldMap/SatelliteData.h"
#include "Engine/MapRes/WorldMap/WorldData.h"
#include "Engine/MapRes/WorldMap/WorldSphere.h"
#include "Platform/LanguageCode.h"
#include "Platform/TQ7Types.h"

class CSceneWorldMap {
 public:
  // What the world map asks of its scene, map controller, camera and
  // label manager.
  class IScene {
   public:
    virtual TLanguageCode MapLanguage() = 0;
    virtual bool HasController() = 0;
    // Camera altitude and the controller's near and far level thresholds;
    // `fullNear` when the camera asks for the whole near threshold.
    virtual void LevelThresholds(float& altitude, float& nearAltitude, float& farAltitude, bool& fullNear) = 0;
    // The controller's view rectangle of a variant (0 or 1).
    virtual recti ViewRect(int32 variant) = 0;
    virtual void CleanLabels() = 0;
    // The position whose country is asked: the stored one, or the current.
    virtual vec2i CountryPosition(bool useStoredPosition) = 0;
    virtual bool IsPositionOnMap(const vec2i& position) = 0;
    // The installed map of a country; -1 none.
    virtual int32 FindMapByCountry(uint32 country) = 0;

   protected:
    ~IScene() {}
  };

  // A map view's saved world map: the world data's squares and level, the
  // globe flag and the imagery's squares. Both lists hold references of
  // their own until the state is restored over or discarded. A state the
  // world map knows is discarded when it goes; one that outlives the world
  // map only frees its lists.
  struct TState {
    CWorldData::TState data;
    bool globe = false;
    CSatelliteData::TViewState* satellite = nullptr;

    TState() = default;
    TState(const TState&) = delete;
    TState& operator=(const TState&) = delete;
    ~TState();
    bool IsSaved() const { return data.squares || satellite; }

   private:
    friend class CSceneWorldMap;
    CSceneWorldMap* owner = nullptr;
  };

  explicit CSceneWorldMap(IScene* scene = nullptr) : m_pScene(scene) {}
  ~CSceneWorldMap();
  CSceneWorldMap(const CSceneWorldMap&) = delete;
  CSceneWorldMap& operator=(const CSceneWorldMap&) = delete;

  bool Init(IScene* scene, CWorldData::IScene* dataHost, CWorldSphere::IScene* globeHost);
  bool LateInit() { return sphere.LateInit(); }
  void UpdateLevel();
  bool SetGlobeMode(bool on);
  bool IsGlobeMode() const { return sphere.IsActive(); }
  bool Culling(bool& changed);
  bool Render();
  void CollectLabels();
  bool RebuildGlobeLabels();
  void ReleaseSquares();
  int32 GetCountryMapIndex(bool useStoredPosition);
  void SaveState(TState& state);
  // A state never saved keeps the current squares unless its level is
  // another one.
  void RestoreState(TState& state);
  // With release the saved squares are given back to their pools.
  void DiscardState(TState& state, bool release);
  uint32 SavedStates() const { return uint32(m_Saved.size()); }

  // The satellite imagery: made when it first starts (its zone files lie
  // in the online data folder), shown again with its squares read anew
  // (false when one of them cannot be read), released.
  bool StartImagery(CSatelliteData::IScene* host, const wchar* folder);
  bool EnableImagery();
  void ReleaseImagery();
  // The imagery's squares of the saved states and of the current view.
  void ReleaseImagerySquares();
  // A level change: the imagery's level follows the view, pending requests
  // go, the base squares are asked for again.
  void FollowView();
  // The imagery is drawn under the world data when its mode is on.
  bool ImageryShown();

  CWorldData data;
  CWorldSphere sphere;
  std::unique_ptr<CSatelliteData> satellite;
  // The imagery's observer of the GL context: its squares and textures go.
  struct TImageryObserver : IOpenGLStatus {
    explicit TImageryObserver(CSceneWorldMap* map) : owner(map) {}
    void OnContextReset() override {
      if (!owner->satellite) return;
      owner->ReleaseImagerySquares();  // the saved views' squares too
      owner->satellite->OnContextReset();
    }
    CSceneWorldMap* owner;
  } imageryObserver{this};

  // The scene's world-map display: the world map alone is shown (no
  // detailed map; the scene sets it with each frame's update), the world
  // map's index.
  bool worldView = false;
  int32 worldIndex = -1;
  void Reset() { worldIndex = -1; }

  const TLanguageCode& Language() const { return m_Language; }

  // The debug switch of the map views' debug interface; answers whether it
  // was on. Switched off, the imagery's squares are brought up to the view.
  bool ToggleDebugDrawing();
  bool IsDebugDrawing() const { return m_bDebugDrawing; }

 private:
  bool LanguageChanged();
  // The imagery's saved lists of every saved state.
  std::vector<CSatelliteData::TViewState*> SavedImagery() const;
  void Forget(TState* state);

  TLanguageCode m_Language;
  IScene* m_pScene;
  std::vector<TState*> m_Saved;
  bool m_bDebugDrawing = false;
};
