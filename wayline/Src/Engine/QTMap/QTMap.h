// CQTMap: the quadtree of one map: tile ids, tile sizes per level, the grid of
// top-level tiles, the per-thread-kind caches of deeper tile nodes and
// collected-tile lists, and the tile country table. Tile loading and the
// map-database operations come from CQTMapLoader.
#pragma once
#include "Engine/QTMap/IReader.h"
#include "Engine/QTMap/QTreeNode.h"
#include "Engine/QTMap/WGS84Transf.h"
#include "Platform/ThreadSync.h"
#include "Platform/stl/data_cache.h"

class CMapScene;

class CQTMap : public CWGS84Transf, public IReader {
 public:
  typedef tq7std::deque<uint32> TQTNodeIDVector;
  typedef tq7std::vector<CQTreeNode*> TQTNodeVector;
  enum { kCacheNodes = 5000 };
  static constexpr float kCacheLoad = 0.5f;

  // The nodes of levels 1..12; a node may go to another tile only when it is
  // not pinned, holds no contents and waits for no download.
  class TTilesCache : public tq7std::data_cache<CQTreeNode> {
   protected:
    bool CanReuse(const CQTreeNode& n) override;
  };

  // The ITileData of one node.
  class TSearchSysTileData : public ITileData {
   public:
    void Set(const CQTreeNode* node) { m_pNode = node; }
    bool IsValid() const override { return m_pNode != nullptr; }
    bool IsDetailed() const override { return m_pNode && m_pNode->GetLevelKind() == 2; }
    uint32 GetTileId() const override { return m_pNode ? m_pNode->GetTileId() : kNoTile; }
    uint32 GetAuxTileId() const override { return kNoTile; }
    recti GetRect() const override;
    uint32 GetOffset(uint32 type) const override;
    uint32 GetSize(uint32 type) const override;
    uint32 GetInfo(uint32 type) const override;
    uint8 GetTileLevel() const override { return m_pNode ? m_pNode->GetLevel() : 255; }

   private:
    const CQTreeNode* m_pNode = nullptr;
  };

  CQTMap();
  ~CQTMap() override;

  bool InitMap(const int32* rect, uint32 columns, uint32 rows, uint32 depth);
  bool ResizeTileCache(bool mainCache, bool release);
  void ResetCache();
  CQTreeNode* GetNode(uint32 tileId, bool readHeader, bool mainCacheOnly);
  CQTreeNode* FindCachedNode(uint32 tileId, bool mainCacheOnly);
  bool GetIntRectNodes_Offbrd(const recti& rect, const uint32 level, TQTNodeIDVector* ids, bool online);
  bool GetIntRectNodes_Offbrd(const recti& rect, uint32 level, TQTNodeVector* nodes, bool skipUnread, bool pin);
  const recti* GetMapRect() const { return &m_rect; }
  void GetGridCellRect(uint32 column, uint32 row, recti& rect) const;
  void GetTileRect(uint32 column, uint32 row, uint32 level, recti& rect) const;
  const uint8* LookupTile(uint32 tileId) const;
  // The same, with the number of bytes from the record to the end of the
  // tile records (0 with a null record).
  const uint8* LookupTile(uint32 tileId, uint32& available) const {
    const uint8* p = LookupTile(tileId);
    available = p ? uint32(m_countryPool.data() + m_countryPool.size() - p) : 0u;
    return p;
  }
  // The stamp of the map's data that online overlay data are compared with.
  uint32 GetDataStamp() const { return m_dataStamp; }
  void SetDataStamp(uint32 stamp) { m_dataStamp = stamp; }
  uint32 GetStringLevelTileId(uint32 tileId);
  void ResetTileStates(bool unload);
  // Download order: coarser levels first, then nearer to the camera.
  void SortByCameraDistance(TQTNodeVector& nodes);
  // Hands the tiles of nodes and the second blocks of secondary (either may
  // be null or empty) to the engine's online connection, each list in
  // download order. Accepted: the nodes are pending and the secondary ones
  // requested until the connection reports them. Refused (or no
  // connection): nothing is marked and the scene draws again in 50 ms, so
  // that the next culling asks again; false.
  bool RequestDownload(TQTNodeVector* nodes, TQTNodeVector* secondary);
  // Drops the tiles whose download is no longer pending; true when any went.
  bool PruneFinishedDownloads();
  TQTNodeVector& GetDownloadList() { return m_downloads; }
  // The debug drawing switch: while it is on, the map's frames outline the
  // drawn tiles (kDebugOutlineColour).
  enum : uint32 { kDebugOutlineColour = 0xFFFF00FFu };
  bool IsDebugDrawing() const { return m_bDebugDrawing; }
  void ToggleDebugDrawing() { m_bDebugDrawing = !m_bDebugDrawing; }
  uint32 GetDepth() const { return m_depth; }
  uint32 GetColumns() const { return m_columns; }
  uint32 GetRows() const { return m_rows; }
  uint32 GetTileSize(uint32 level) const { return level <= m_depth && m_pSizes ? m_pSizes[level] : 0; }
  // The tile sizes of levels 0..depth (null before InitMap).
  const uint32* GetTileSizes() const { return m_pSizes; }
  CQTreeNode* GetGridNode(uint32 column, uint32 row) const;
  TTilesCache& GetTileCache(bool main) { return main ? m_mainCache : m_otherCache; }
  void SetScene(CMapScene* scene) { m_pScene = scene; }
  CMapScene* GetScene() const { return m_pScene; }
  // The coordinate system of the map's positions: 0 WGS-84, 2 the national
  // datum of China maps.
  uint8 GetCoordinateSystem() const { return m_nCoordinateSystem; }
  void SetCoordinateSystem(uint8 system) { m_nCoordinateSystem = system; }
  // Whether the calling thread is the main thread of the platform.
  static bool IsMainThread();

  // Set by the loader: the tile block read of the map database (kind 24).
  virtual int32 ReadTileBlock(uint32 tileId, uint8* buffer, uint32 size, uint32* location) = 0;
  // Whether the online map service is connected.
  virtual bool IsOnlineConnected();
  // Whether tiles the map lacks may still come from the online map service:
  // it is connected and the map is not installed on the device.
  virtual bool CanDownloadTiles();
  // The map's traffic overlay forgets its tiles (with the tile states).
  virtual void ClearTrafficOverlay() {}

  // IReader, the parts answered by the quadtree itself.
  void ClearCollectedTiles() override;
  int32 CollectVisibleTiles(const recti& rect, uint32& count, bool download, bool detailedOnly) override;
  ITileData* GetTileData(uint32 idOrIndex, bool byIndex) override;
  void GetTileBounds(uint32 idOrIndex, recti& rect, bool byIndex) override;
  bool IsPositionOnMap(const vec2i& pos) override;
  uint32 GetTileId(const vec2i& pos, uint32 level) override;
  uint32 GetAncestorTileId(uint32 tileId, uint32 levelsUp) override;
  int32 CollectDetailedTiles(const recti& rect, uint32& count, bool checkTiles) override;
  uint32 DecodeTileId(uint32 tileId, uint32& column, uint32& row, uint32& level) override;
  uint32 MakeTileId(uint32 column, uint32 row, uint32 level) override;
  uint32 GetLevel(uint32 tileId) override;

  // The collected-tile list of the calling thread kind.
  TQTNodeIDVector& CollectedTiles() { return IsMainThread() ? m_collectedMain : m_collectedOther; }

 protected:
  CQTreeNode** GridSlot(uint32 column, uint32 row) { return &m_ppQTree[column + m_columns * row]; }
  // Tile countries: per level 0..depth the runs {key, string index}, sorted.
  struct TCountryRun {
    uint32 key, index;
  };
  tq7std::vector<tq7std::vector<TCountryRun>> m_countryLevels;
  tq7std::vector<uint32> m_countryStrings;  // offsets into the pool
  tq7std::vector<uint8> m_countryPool;

 private:
  bool UseOtherCache(bool mainCacheOnly) const;
  CQTreeNode* GetNodeLocked(uint32 tileId, bool readHeader, bool mainCacheOnly);
  CQTreeNode* FindCachedNodeLocked(uint32 tileId, bool mainCacheOnly);
  tq7PCriticalSection* MapDataLock() const;

  recti m_rect;
  uint32 m_columns = 0, m_rows = 0, m_depth = 0;
  uint32* m_pSizes = nullptr;
  CQTreeNode** m_ppQTree = nullptr;
  TQTNodeIDVector m_collectedMain, m_collectedOther;
  CMapScene* m_pScene = nullptr;
  uint8 m_nCoordinateSystem = 0;
  uint32 m_dataStamp = 0;
  TTilesCache m_mainCache, m_otherCache;
  CQTreeNode* m_recentMain[2] = {};
  CQTreeNode* m_recentOther[2] = {};
  TSearchSysTileData m_tileDataMain, m_tileDataOther;
  TQTNodeVector m_downloads;
  bool m_bDebugDrawing = false;
};
