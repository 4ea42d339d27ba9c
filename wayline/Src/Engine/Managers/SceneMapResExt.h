// The scene's side of the extension map resources: the view rectangle,
// camera distances and the current map come from the scene and its map
// controller; the other operations keep their neutral answers.
#pragma once
#include "Engine/Managers/MapScene.h"
#include "Engine/Landmarks/LandmarkRes.h"
#include "Engine/MapResExt/MapResExt.h"
#include "Platform/stl/vector.h"

class ILandmarkDrawer;
struct TPoiDrawStructure;

class CSceneMgr;
class CMapResExtMgr;
class CBuildings;

class CSceneMapResExt : public IMapResExtScene {
 public:
  explicit CSceneMapResExt(CSceneMgr* scene) : m_pScene(scene) {}
  ~CSceneMapResExt() override;
  CSceneMapResExt(const CSceneMapResExt&) = delete;
  CSceneMapResExt& operator=(const CSceneMapResExt&) = delete;
  bool GetViewRect(recti& rect) override;
  // The label manager's records of the extension items go.
  void DropLabels(IMapResExt*) override;
  bool HasCurrentMap() override;
  // Map units: the eye's distance to a point (x, height, y) and its
  // approximate ground distance to a point.
  float GetCameraDistance(float x, float height, float y) override;
  int32 GetApproxDistance(const vec2i& point) override;
  // What the buildings' culling reads of the engine's map controller and
  // its camera: the camera's mode value (0 in the perspective view) and
  // tilt, the controller's level value, the building distance limit (1.01
  // times the camera's distance to the view's centre at height 0) and the
  // visible-rectangle test (rectangles in map units).
  int32 GetCameraMode() override;
  float GetCameraTilt() override;
  int32 GetControllerLevel() override;
  int32 GetBuildingDistanceLimit() override;
  bool IsRectVisible(const recti& rect, bool wide) override;
  // The route that guidance follows is shown again by the scene's
  // navigation service (-1 without the service; 0 when guidance follows
  // none of its routes).
  int32 RefreshFollowedRoute() override;
  // The scene's map-data lock (recursive).
  void LockMapData() override;
  void UnlockMapData() override;
  // Layers "3DBL" and "3DOL" of the area group, as the layer table shows
  // them now; the map controller's view polygon test; the platform's mode
  // value and the services manager's hardware switch.
  bool IsLayerVisible(const char* name) override;
  // The scene's terrain mode (bit 0 of its map-mode flags) and the terrain
  // data's two height values (0 without terrain data). The terrain's point
  // query keeps its answer: no point is known to lie on the terrain.
  bool IsTerrainMode() override;
  void GetTerrainHeights(int32& low, int32& high) override;
  bool ViewPolygonMeets(const recti& r) override;
  int32 GetDisplayVariant() override;
  bool GetUseHardware() override;
  // The buildings' drawing: the current map's visible tiles with the
  // buildings records of the scene's own loader (others answer null), the
  // 3D landmarks through the landmark drawer given (none: not drawn), the
  // outline buildings through the tiles' building vertex buffers on the
  // scene's vertex-buffer renderer (none: not drawn), the pass's render
  // state and light set by the landmark drawer, and a tile's buildings
  // block read again from the map for a landmark's texture.
  void SetOwnLoader(const IMapBuildingsLoader* loader) { m_pLoader = loader; }
  void SetLandmarkDrawer(ILandmarkDrawer* drawer) { m_pLandmarks = drawer; }
  uint32 GetVisibleTileCount() override;
  TBuildingNodeData* GetVisibleTile(uint32 index, uint32& tileId) override;
  void BeginBuildings() override;
  void EndBuildings() override;
  void DrawModel(CBuildingItem* item, int32) override;
  void DrawOutlineBuffers() override;
  tq7PStream* OpenBuildingsBlock(uint32 tileId, uint64& blockStart) override;
  // The landmarks resource's view: the command server's client and current
  // map service, the scene's map controller.
  ILandmarkDisplayHost* GetLandmarkDisplay() override { return &m_landmarkDisplay; }

 private:
  class TLandmarkDisplay : public ILandmarkDisplayHost {
   public:
    explicit TLandmarkDisplay(CSceneMgr* scene) : m_pScene(scene) {}
    tq7Api::ILandmarkStoreManager* GetStoreManager() override;
    tq7Api::ILandmarkStoresSelection* GetDisplaySelection() override;
    int32 GetDisplayMode(int32 storeId) override;
    bool HasMapController() override;
    bool IsRectVisible(const recti& r) override;
    bool IsAboveAltitudeThreshold() override;
    bool IsLandmarkLayerVisible() override;
    bool MeasureIcon(const CLandmarkItem& item, rectf& out) override;
    bool DrawItemIcon(const TLandmarkIconRequest& request, rectf& out) override;
    int32 PlaceItemName(const CLandmarkItem& item, const TLandmarkIconRequest& request, const rectf& icon,
                        int32 lastPosition) override;
    void ReserveItemIcon(const rectf& icon) override;
    bool IsBeyondHorizon(const vec2i& p) override;
    void DrawAlertFan(const vec2i* fan, const vec2* uv, uint32 count, uint32 colour) override;

   private:
    // The icon request as the label manager's point drawing takes it.
    bool PointOf(const TLandmarkIconRequest& request, TPoiDrawStructure& s, vec2& screen);
    CSceneMgr* m_pScene;
  };
  CSceneMgr* m_pScene;
  TLandmarkDisplay m_landmarkDisplay{m_pScene};
  const IMapBuildingsLoader* m_pLoader = nullptr;
  ILandmarkDrawer* m_pLandmarks = nullptr;
  tq7std::vector<uint8> m_block;
  tq7PStream* m_pBlockStream = nullptr;
};

// The buildings resource's reading of a map's buildings section at map
// creation and of the detailed tiles' buildings blocks (with the map's own
// dataset, for the scene given).
// The buildings resource of the extras (when made) follows the current map:
// it is handed that map's dataset and forgets a dataset before it goes.
class CSceneBuildingsLoader : public IMapBuildingsLoader, public ITileViews {
 public:
  // Whether a map service other than the current one showed the tile when
  // it was last current, with the building layer (the API client's answer).
  bool IsTileShownElsewhere(uint32 mapId, const CQTreeNode& tile) override;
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
