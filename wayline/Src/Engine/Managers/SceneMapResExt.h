// The scene's side of the extension map resources: the view rectangle,
// camera distances and the current map come from the scene and its map
// controller; the other operations keep their neutral answers.
#pragma once
#include "Engine/Managers/MapScene.h"
#include "Engine/MapResExt/MapResExt.h"

class CSceneMgr;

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
class CSceneBuildingsLoader : public IMapBuildingsLoader {
 public:
  explicit CSceneBuildingsLoader(IMapResExtScene* scene) : m_pScene(scene) {}
  bool LoadBuildings(CQTMapMgr* map, tq7PStream* section, uint32 size, CBuildingDataset*& out) override;
  void DestroyBuildings(CBuildingDataset* dataset) override;
  bool LoadTileBuildings(CQTMapMgr* map, CQTreeNode& node, const uint8* block, uint32 size) override;
  bool CullTileBuildings(CQTMapMgr* map, CQTreeNode& node) override;
  void ReleaseTileBuildings(CQTreeNode& node) override;

 private:
  IMapResExtScene* m_pScene;
};
