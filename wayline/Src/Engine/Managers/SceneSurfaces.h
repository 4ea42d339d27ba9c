// The scene's side of its surface renderer: the redraw, the terrain flag,
// the wall colour of the area layers, the dimming and transparency of 3D
// objects, and the sun's position from the solar calculator.
#pragma once
#include "Engine/Graphics/SurfaceRenderer.h"

class CSceneMgr;

class CSceneSurfaceHost : public ISurfaceHost {
 public:
  explicit CSceneSurfaceHost(CSceneMgr* scene) : m_pScene(scene) {}
  void SetRedrawFlags(uint32 flags) override;
  // Bit 0: the terrain of the satellite mode.
  uint32 Get3DDisplayFlags() override;
  // Layer 17 of the area layers in the colours in effect; opaque white
  // without a layer manager.
  uint32 GetWallLayerColour() override;
  // The scene dims no objects and draws them opaque.
  bool AreObjectsDimmed() override { return false; }
  uint8 GetObjectTransparency() override { return 255; }
  bool ComputeSunPosition(double latitude, double longitude, float altitude, int64 timeUs, double& zenith,
                          double& azimuth) override;

 private:
  CSceneMgr* m_pScene;
};

// What makes the scene's surface renderer: the GL side names its own kind
// before the scenes start (null: scenes make none).
typedef CSurfaceRenderer* (*TSurfaceRendererMaker)(ISurfaceHost& host);
void SetSurfaceRendererMaker(TSurfaceRendererMaker maker);
TSurfaceRendererMaker GetSurfaceRendererMaker();
