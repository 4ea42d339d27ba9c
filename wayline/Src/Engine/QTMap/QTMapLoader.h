// CQTMapLoader: the quadtree map bound to one map file: its map database, the
// top-level grid, the tile country table and the map-database operations of
// IReader. CQTMapMgr is the map as the scene holds it.
#pragma once
#include "Engine/MapRes/MapDB.h"
#include "Engine/QTMap/QTMap.h"

class CInitMapData;
class CTrafficManager;
class tq7PStream;

class CQTMapLoader : public CQTMap {
 public:
  CQTMapLoader(CMapBaseValues* baseValues, TUFHeader* ufHeader);
  ~CQTMapLoader() override;

  bool InitLoader_Offbrd(uint32 mapId, CInitMapData& initData);
  bool InitQTreeTable_Offbrd();
  bool LoadTilesCountries(tq7PStream* stream);
  bool AreVisibleTilesLoaded();
  CMapDB& GetMapDB() { return m_mapDB; }
  // Asks the online connection for the tiles of nodes and the second blocks
  // of secondary (RequestDownload). With addZoneTiles the zone tiles of the
  // nodes come too, with addStringTiles the string tiles of the deepest
  // level's nodes: each only when the map lacks its data, it is not pending
  // and not listed yet. False when the connection refused.
  bool DownloadTiles(TQTNodeVector* nodes, TQTNodeVector* secondary, bool addZoneTiles, bool addStringTiles);
  // Asks again for the tiles the last culling found missing that are still
  // neither there nor asked for (a loader without culling has none); false
  // when the connection refused.
  virtual bool RequestMissingTiles() { return true; }

  int32 ReadTileBlock(uint32 tileId, uint8* buffer, uint32 size, uint32* location) override;
  bool IsOnlineConnected() override;
  bool CanDownloadTiles() override;

  TReadMapError ReadMapData(uint8* buffer, uint32 offset, uint32 size, TMapDataTypes type, uint32 tileId,
                            bool unused) override;
  CMapBaseValues* GetMapBaseVal() override { return m_mapDB.GetMBV(); }
  bool ResizeFileCaches(uint32 mainSize, uint32 auxSize, uint32, uint32, bool ownTileCache) override;
  wchar* ReadString(uint32 offset, bool afterMark, uint32 tileId, uint8* count, uint8** languages) override;
  wchar* ReadVoiceString(uint32 offset, uint32 tileId, uint8 country) override;
  wchar* ReadMatchingString(const wchar* keys, int32 script, bool* matched, uint32 offset, uint32 tileId,
                            uint32* languageSelector = nullptr) override {
    if (languageSelector) *languageSelector = 0;
    return m_mapDB.GetMatchingName(keys, script, matched, languageSelector, offset, tileId);
  }
  bool GetAdminAreaName(uint32 offset, uint32 tile, tq7PWString& out, uint16& country, uint16& levels, bool oneLine,
                        bool removeDuplicates, bool afterMark) override;
  bool GetAdminAreaName(uint32 offset, uint32 tile, CBaseWaypoint& waypoint, uint16& levels) override;
  bool GetAdminArea(uint32 offset, uint32 tile, TAdminData* out) override { return m_mapDB.GetAdminArea(offset, tile, out); }
  uint32 GetCountryCount() override { return m_mapDB.GetCountryBlockCount(); }
  bool GetCountryRecord(uint32 index, TCountryRecord& out, uint32 mode, tq7PWString* names) override {
    return m_mapDB.GetCountryRecord(index, out, mode, names);
  }
  bool IsPositionDataAvailable(const vec2i& pos, uint32 level) override;
  void GetConLinks(uint8 scheme, uint8& first, uint8& second) override { m_mapDB.GetConLinks(scheme, first, second); }
  uint32 GetMapInfoLevelCount() override;
  uint16 GetMapInfoValue() override;
  int32 GetMapKind() override;
  void GetDecodeTrees(TDecodeTrees& trees) override;
  uint32 GetMapId() override { return m_mapDB.GetMapId(); }
  uint16 GetMapInfoValue2() override { return GetMapInfoValue(); }
  IMultiFileLocations* GetMultiFileLocations() override { return m_mapDB.GetMultiFileLocations(); }
  uint16 GetLanePattern(uint32 index, const uint8*& data) override;
  uint16 GetLaneFigPattern(uint32 index, const uint16*& data) override;
  uint16 GetLaneConPattern(uint32 index, const uint16*& data) override;
  bool IsTileDataAvailable(uint32 tileId) override { return m_mapDB.IsTileCached(tileId); }
  bool FindMapTableRecord(uint8 level, uint32 tileId, uint32 header[4]) override {
    return m_mapDB.FindLevelRecord(level, tileId, header);
  }
  int32 FindNextMapTableRecord(uint8 level, uint32 tileId, uint32 header[4]) override {
    return m_mapDB.FindNextLevelRecord(level, tileId, header);
  }
  void PrevMapTableRecord(uint8 level) override { m_mapDB.PrevLevelRecord(level); }
 private:
  CMapDB m_mapDB;
};

class CLink;
class IVBOScene;
class IStreetArrowCanvas;

class CQTMapMgr : public CQTMapLoader {
 public:
  CQTMapMgr(CMapBaseValues* baseValues, TUFHeader* ufHeader) : CQTMapLoader(baseValues, ufHeader) {}
  ~CQTMapMgr() override;
  // The map's traffic manager (not owned here); null when the map has none.
  CTrafficManager* GetTrafficManager() const { return m_pTrafficManager; }
  // Makes the map's traffic manager when it has none (its quadtree attached
  // to the scene's overlays); false, logged, when it cannot be made.
  bool CreateTraffic();
  // Detaches and destroys the traffic manager.
  void DestroyTraffic();
  void ClearTrafficOverlay() override;
  // Initialises the map from the map file reader positioned after block 1.
  bool LoadMap_Offbrd(uint32 mapId, CMapScene* scene, CInitMapData& initData);

  // The frame's culling: the tiles the view sees (sorted by tile id), the
  // release of tiles that left it (unless a route holds them) and one
  // content job per tile whose view scale or mode changed on the platform's
  // thread pool, waited for before returning.
  bool Culling(bool& allLoaded, const CMapController& view);
  bool RequestMissingTiles() override;
  // Reads from the map file the headers of the visible tiles not read yet
  // (at most limit); the number read, which the next culling pass takes in.
  uint32 ReadVisibleTiles(uint32 limit);
  // The frame's drawing of the visible tiles from their vertex buffers (built
  // on the renderer's builder thread): the areas, left out while the scene
  // shows satellite imagery, then the roads, left out while a map service
  // asks for it (lowRoadsOff) and the camera is at most 6.25 map units high.
  // A failing pass is logged and the next one runs; true.
  bool Render(IVBOScene* scene, float cameraAltitude, bool lowRoadsOff);
  // The direction arrows of the one-way roads of classes firstClass ..
  // lastClass of the visible tiles, class by class, in one batch (mode 16)
  // in the colour of the arrow layer (group 5, layer 2, property 1); nothing,
  // not even the batch, while that layer is hidden.
  void RenderStreetDirections(IStreetArrowCanvas* canvas, uint32 firstClass, uint32 lastClass);
  void SuspendCulling(bool on) { m_suspended = on; }
  void RequestRefresh() { m_refreshAll = true; }
  const TQTNodeVector& GetVisibleTiles() const { return m_visible; }
  // The visible tiles the last culling found without their data (while
  // online), and those missing their second block.
  const TQTNodeVector& GetMissingTiles() const { return m_missing; }
  const TQTNodeVector& GetMissingSecondaryTiles() const { return m_missingSecondary; }
  // Releases the contents of the visible tiles (those a route holds stay
  // when mapId is not 0) and empties the list.
  void ReleaseVisibleTiles(uint32 mapId);
  bool AreVisibleTilesComplete() const;
  // The nearest link of the visible tiles within maxDistance of pos, both
  // in camera units (map units x 32).
  void FindNearestLink(const vec2i& pos, uint32 maxDistance, CLink** link, int32* distance, uint8* roadClass,
                       vec2i* foot, uint16* segment, CQTreeNode** node);
  uint32 GetRouteLineColor(uint32 kind, uint32 blend);
  bool IsRoadLayerVisible(uint32 layer);
  uint32 GetPreparedCount() const { return m_prepared; }
  // One label job (operation 3) per visible read tile on the pool, waited for.
  void CollectLabels();
  // The scene's records of the map it shows: the data version, the version
  // last drawn and two words more (kept with a view's state), and whether
  // the scene has the map attached.
  uint32* GetVersionWords() { return m_versionWords; }
  void Attach() { m_attached = true; }
  void Detach() { m_attached = false; }
  bool IsAttached() const { return m_attached; }
  // The tile set of the map read again: the visible tiles released (those a
  // route holds stay) and every tile's content made again by the next culling.
  void ReloadTiles() {
    ReleaseVisibleTiles(GetMapId());
    RequestRefresh();
  }

 private:
  // Tiles still used by a route of the navigation service (the scene asks it).
  bool HeldByRoute(uint32 tileId) const;
  TQTNodeVector m_previous, m_visible, m_missing, m_missingSecondary;
  CTrafficManager* m_pTrafficManager = nullptr;
  bool m_suspended = false;
  bool m_refreshAll = false;
  uint32 m_prepared = 0;
  uint32 m_versionWords[4] = {0, 0, 0, 0};
  bool m_attached = false;
};
