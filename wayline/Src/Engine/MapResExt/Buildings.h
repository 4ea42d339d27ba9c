// The 3D buildings resource (kind 3, "Buildings"): the buildings dataset of
// each map with a buildings section, the buildings of each tile (read from
// the tile's buildings block, culled with the tile) and their drawing.
// Layer "3DBL" shows the resource, layer "3DOL" the outline buildings, which
// are held in memory only while it is visible.
#pragma once
#include "Engine/MapRes/BuildingsVBO.h"
#include "Engine/MapResExt/BuildingItems.h"
#include "Engine/MapResExt/StringUncompressor.h"

class CQTMapMgr;
class CQTreeNode;

// The buildings of one tile.
struct TBuildingNodeData {
  enum : uint32 { kOutlinesLoaded = 0x1 };
  CBuildingItem** items = nullptr;
  uint32 count = 0;
  uint32 capacity = 0;    // item records in the tile's block
  int32 dataOffset = -1;  // first item record in the block, -1 without
  recti rect;
  tq7PBlockAlloc mainArena;     // item array and 3D landmarks
  tq7PBlockAlloc outlineArena;  // outline buildings
  uint32 flags = 0;
  // The outline buildings as the building vertex buffers take them
  // (CBuildingDataset::BuildVertexList), in the outline arena.
  TBuildingList vertexList;
};

class CBuildingDataset : public IMapResExtDataset {
 public:
  // Creates the map's dataset (handed out at once through out) and reads the
  // buildings section: the rectangle, then compact keys to the stream's end.
  static bool LoadBuildingsRes(CQTMapMgr* map, tq7PStream* stream, uint32 size,
                               CBuildingDataset*& out);
  // The tile node's reading of a tile's buildings block: the item count,
  // then (when NeedsNodeReload) the items.
  bool LoadTileBlock(IMapResExtScene* scene, const uint8* block, uint32 size, TBuildingNodeData& node);
  bool LoadNodeData(IMapResExtScene* scene, tq7PStream& stream, TBuildingNodeData& node);
  static bool NeedsNodeReload(IMapResExtScene* scene, const TBuildingNodeData* node);
  static bool DropOutlines(IMapResExtScene* scene, TBuildingNodeData* node);
  static void FreeNodeData(TBuildingNodeData* node);
  bool CullNode(IMapResExtScene* scene, TBuildingNodeData* node, bool buildingsChanged);
  // The outline buildings of the node, prepared, as footprints for the
  // building vertex buffers (their strips as triangle lists).
  static bool BuildVertexList(TBuildingNodeData& node);

  const recti& GetRect() const { return m_rect; }
  CQTMapMgr* GetMap() const { return m_pMap; }

 private:
  CBuildingDataset(CQTMapMgr* map) : m_pMap(map) {}
  bool Fail(TBuildingNodeData& node, int32 type, int32 code);

  tq7PStringUncompressor<char> m_strings;  // (no building text is read through it)
  CQTMapMgr* m_pMap;
  recti m_rect;
};

class CBuildings : public IMapResExt, public IDatabaseItem {
 public:
  enum { kKind = 3 };
  CBuildings() : IMapResExt(kKind, u"Buildings") {}
  ~CBuildings() override;
  bool Init() override { return InitDatabase(true); }
  bool InitDatabase(bool) { return true; }
  bool Culling(IMapResExtScene*, const recti&) override { return true; }
  bool Render(IMapResExtScene* scene) override;
  bool UpdateVisibility(float) override;
  uint32 CountEntries(int32 selector) override;
  IDatabaseItem* GetDatabaseItem() override { return this; }
  bool CullItems(const recti&) override { return false; }
  bool ReleaseItems(bool) override { return true; }
  void ResetDatasets(int32) override {}
  bool AddDataset(void*, int32) override { return true; }

  // Puts the current map's dataset (or null) at the front.
  bool PushDataset(CBuildingDataset* dataset);
  // Takes every entry of a dataset that its map is about to destroy out
  // of the list, so that no later look-up reaches it.
  void ForgetDataset(const CBuildingDataset* dataset);
  CBuildingDataset* GetCurrent() {
    return m_Datasets.size() ? static_cast<CBuildingDataset*>(m_Datasets[0]) : nullptr;
  }
  bool OnContextReset();
  uint32 GetCurrentTile() const { return m_currentTile; }
  // The surface renderer's texture reload of a landmark of the current tile.
  bool ReloadTexture(C3DLandmarkItem_v2* item) { return item && m_pScene && item->ReloadTexture(m_pScene, m_currentTile); }

 private:
  uint32 m_currentTile = 0;
};
