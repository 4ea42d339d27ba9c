// The scene's side of the extension map resources: the view rectangle,
// camera distances and the current map come from the scene and its map
// controller; the other operations keep their neutral answers.
#pragma once
#include "Engine/Managers/MapScene.h"
#include "Engine/MapResExt/MapResExt.h"

class CSceneMgr;
class CMapResExtMgr;
class CBuildings;

class CSceneMapResExt : public IMapResExtScene {
 public:
  explicit CSceneMapResExt(CSceneMgr* scene) : m_pScene(scene) {}
  bool GetViewRect(recti& rect) override;
  void DropLabels(IMapResExt*) override {}
  bool HasCurrentMap() override;
  float GetCameraDistance(float x, float height, float y) override;

 private:
  CSceneMgr* m_pScene;
};

// The buildings resource's reading of a map's buildings section at map
// creation and of the detailed tiles' buildings blocks (with the map's own
// dataset, for the scene given).
// The buildings resource of the extras (when made) follows the current map:
// it is handed that map's dataset and forgets a dataset before it goes.
class CSceneBuildingsLoader : public IMapBuildingsLoader {
 public:
  CSceneBuildingsLoader(IMapResExtScene* scene, CMapResExtMgr* extras) : m_pScene(scene), m_pExtras(extras) {}
  // Makes the dataset (null: none) the buildings resource's current one;
  // false when the resource could not take it.
  bool PushCurrent(CBuildingDataset* dataset);
  bool LoadBuildings(CQTMapMgr* map, tq7PStream* section, uint32 size, CBuildingDataset*& out) override;
  void DestroyBuildings(CBuildingDataset* dataset) override;
  int32 LoadTileBuildings(CQTMapMgr* map, CQTreeNode& node, const uint8* block, uint32 size) override;
  bool CullTileBuildings(CQTMapMgr* map, CQTreeNode& node) override;
  void ReleaseTileBuildings(CQTreeNode& node) override;
  bool HasTileDataset(CQTMapMgr* map) override;
  bool NeedsTileReload(CQTMapMgr* map, CQTreeNode& node) override;
  bool DropTileOutlines(CQTMapMgr* map, CQTreeNode& node) override;

 private:
  CBuildings* Resource() const;
  IMapResExtScene* m_pScene;
  CMapResExtMgr* m_pExtras;
};
