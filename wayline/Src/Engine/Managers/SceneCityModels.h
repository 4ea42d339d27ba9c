// The scene's side of the 3D city models: the storage root, the current
// quadtree map and the tiles its loader shows, the map controller's camera
// and view tests, and the scene's redraw. The drawing goes to the renderer
// side set by the owner of the GL renderer; without one nothing is drawn
// and no model loads.
#pragma once
#include "Engine/MapRes/3DCityModels.h"
#include "Platform/DString.h"

class CSceneMgr;

class CSceneCityModelsHost : public CCityModelsHostOnRenderer, public tq7Alloc {
 public:
  explicit CSceneCityModelsHost(CSceneMgr* scene);

  const wchar* GetStorageRoot() override;
  bool GetMapGeometry(recti& rect, int32& columns, int32& deepestLevel) override;
  bool IsBusy() override;
  float GetAltitude() override;
  vec2i GetCameraPosition() override;
  bool IsBoxVisible(const recti& box) override;
  bool IsBeyondRange(const recti& box, int32 range) override;
  void GetVisibleTiles(std::vector<TVisibleTile>& out) override;
  int32 GetTerrainMode() override;
  void RequestRedraw() override;

 private:
  CSceneMgr* m_pScene;
  tq7PWString m_root;
};
