// The scene's world map: the flat world data, the globe and the satellite
// imagery, and which of them runs each frame.
#pragma once
#include <memory>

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

  // The satellite imagery: made when it first starts (its zone files lie
  // in the online data folder), shown again, released.
  bool StartImagery(CSatelliteData::IScene* host, const wchar* folder);
  void EnableImagery();
  void ReleaseImagery();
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
      if (owner->satellite) owner->satellite->OnContextReset();
    }
    CSceneWorldMap* owner;
  } imageryObserver{this};

  // The scene's world-map display: the world map alone is shown (no
  // detailed map), the display mode, the world map's index.
  bool worldView = false;
  int32 displayMode = -1;
  int32 worldIndex = -1;
  uint32 refreshes = 0;
  void SetDisplayMode(int32 mode) { displayMode = mode; }
  void Reset() { worldIndex = -1; }
  void Refresh() { ++refreshes; }

  const TLanguageCode& Language() const { return m_Language; }

 private:
  bool LanguageChanged();

  TLanguageCode m_Language;
  IScene* m_pScene;
};
