// CMapScene: what the map data rely on of the scene manager: the map-data
// lock, the online data folder, the online state, the map language, the
// multi-map manager with the current map, the camera position and the
// creation of a map from its map file block by block (CreateMap and
// InitMBV). The scene manager owns one; the map libraries see only this part
// of the scene.
#pragma once
#include "Engine/QTMap/QTMultiMapMgr.h"
#include "Platform/DString.h"
#include "Platform/LanguageCode.h"
#include "Platform/ThreadSync.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/stl/vector.h"

class CMapBaseValues;
class CInstalledMapsList;
class COnlineDataStorage;
class HTTPOffboard;
class CQTMapMgr;
class TTilesDiskCache;
class tq7PBinMem;
class tq7PStream;
struct TUFHeader;
class CBuildingDataset;
class CQTreeNode;

struct TTileArena;

class TLabelItemBase;
class INodeServices;

// Where the tile collectors hand their label items (the label manager).
class ILabelSink {
 public:
  virtual ~ILabelSink() {}
  // Takes the item (null: an item that could not be made, skipped).
  virtual void AddLabel(TLabelItemBase* label) = 0;
  // Orders the settlement labels after one was added.
  virtual void OrderCityLabels(TLabelItemBase* /*added*/) {}
  // Whether the labels of all node classes are wanted (else the POI and
  // symbol classes from 8 on only), and those of minor settlements
  // (category 10).
  virtual bool ShowsAllNodeClasses() { return true; }
  virtual bool ShowsMinorSettlements() { return true; }
};

// The render style's say on the labels the tile collectors make and on the
// POI layers culling shows (the render-style manager's, which this library
// does not link).
class ILabelStyles {
 public:
  virtual ~ILabelStyles() {}
  virtual bool AreHouseNumbersShown() = 0;
  // Names of areas of that type in a tile of that quadtree level.
  virtual bool IsAreaLabelAllowed(int32 level, int32 areaType) = 0;
  // The POI layer of a node type shown at the camera's altitude (the
  // fuel-station and parking types of the node culling).
  virtual bool IsPoiLayerShown(int32 /*nodeType*/) { return true; }
  // The icon of a POI node type is large enough at that screen row (placed:
  // its label is placed, the lower size limit holds).
  virtual bool IsPoiIconShownAtRow(float /*row*/, int32 /*nodeType*/, bool /*placed*/) { return true; }
  // The line width of a layer at the current zoom (selection 0 fill, 1
  // outline, 2 both).
  virtual float GetLineWidth(uint32 /*group*/, int32 /*layer*/, int32 /*selection*/) { return 1.0f; }
  // Whether a layer of the map data (group 0 roads, 3 areas, 5 symbols, ...)
  // lies within its zoom limits at the current level.
  virtual bool IsLayerShown(uint32 /*group*/, int32 /*layer*/) { return true; }
};

// Who reads a map's buildings section into the map's buildings dataset
// (the buildings resource's code, which this library does not link), and
// destroys such a dataset.
class IMapBuildingsLoader {
 public:
  virtual ~IMapBuildingsLoader() {}
  virtual bool LoadBuildings(CQTMapMgr* map, tq7PStream* section, uint32 size, CBuildingDataset*& out) = 0;
  virtual void DestroyBuildings(CBuildingDataset* dataset) = 0;
  // A detailed tile's buildings block: the loader keeps the tile's buildings
  // record in the node (CQTreeNode::SetBuildings). 0 when loaded, else the
  // node's error kind: 1 when the record could not be made, 5 when the
  // block was rejected. Culling of that record, and its release.
  // A node that already holds a record reads its block again into it (the
  // outline buildings when they came back).
  virtual int32 LoadTileBuildings(CQTMapMgr*, CQTreeNode&, const uint8*, uint32) { return 0; }
  virtual bool CullTileBuildings(CQTMapMgr*, CQTreeNode&) { return true; }
  virtual void ReleaseTileBuildings(CQTreeNode&) {}
  // Whether the map has a buildings dataset the tiles can load into.
  virtual bool HasTileDataset(CQTMapMgr*) { return true; }
  // Whether the node's record must be read again from its block (the
  // outline buildings are shown but not held).
  virtual bool NeedsTileReload(CQTMapMgr*, CQTreeNode&) { return false; }
  // Drops the node's outline buildings while they are hidden; true when
  // anything went.
  virtual bool DropTileOutlines(CQTMapMgr*, CQTreeNode&) { return false; }
};

// The map service's answer whether another active map view shows a tile
// (its buildings are then kept when this view no longer needs them).
class ITileViews {
 public:
  virtual ~ITileViews() {}
  virtual bool IsTileShownElsewhere(uint32 mapId, const CQTreeNode& tile) = 0;
};

// Who hears that a map tile's data arrived from the online map service
// (with the zone file that holds it).
class ITileArrivals {
 public:
  virtual ~ITileArrivals() {}
  virtual void OnTileArrived(uint32 mapId, uint32 tileId, const wchar* zoneFile) = 0;
  // The map data of these areas (map units) became available.
  virtual void OnAreasArrived(const tq7std::vector<recti>& areas) { (void)areas; }
};

// Where the map data find the vehicle: the navigation system's current
// position (map units) while it has a position fix.
class IVehicleFix {
 public:
  virtual ~IVehicleFix() {}
  virtual bool GetFixedPosition(vec2i& position) = 0;
};

// Whether a route of the navigation service still uses a tile of the map
// the scene shows (its contents then stay when the tile leaves the view).
class IRouteTiles {
 public:
  virtual ~IRouteTiles() {}
  virtual bool UsesTile(uint32 tileId) = 0;
  // The record positions, sorted, of the tile's links on the route that
  // guidance follows (none without guidance).
  virtual void GetGuidedLinks(uint32 tileId, tq7std::vector<int32>& positions) {
    (void)tileId;
    positions.clear();
  }
};

// Where the scene's delayed redraw requests go (the scene manager's frame).
class ISceneRedraw {
 public:
  virtual ~ISceneRedraw() {}
  virtual void RedrawLater(uint32 delayMs, uint32 reasons) = 0;
};

class CMapScene {
 public:
  // root: the application's storage root; the online data folder is
  // root + "Data/Temporary/Tiles/".
  explicit CMapScene(const wchar* root);
  // Moves the online data folder to root + "Data/Temporary/Tiles/".
  void SetRoot(const wchar* root);
  // Moves the online data folder to folder (a separator is added when it
  // does not end with one).
  void SetOnlineDataFolder(const wchar* folder);
  ~CMapScene();
  CMapScene(const CMapScene&) = delete;
  CMapScene& operator=(const CMapScene&) = delete;

  tq7PCriticalSection& GetMapDataLock() { return m_mapLock; }
  const tq7PWString& GetOnlineDataFolder() const { return m_onlineFolder; }
  // Whether the engine's online connection exists and is connected.
  bool IsOnlineConnected() const;
  TLanguageCode GetMapLanguage() const { return m_language; }
  void SetMapLanguage(const TLanguageCode& code) { m_language = code; }
  CQTMultiMapMgr& GetMultiMapMgr() { return m_multiMap; }
  // The engine's installed maps list (region files, country blocks).
  CInstalledMapsList* GetInstalledMaps() const { return m_pInstalledMaps; }
  void SetInstalledMaps(CInstalledMapsList* list) { m_pInstalledMaps = list; }
  // Whether the position lies on the map of that id: the installed map
  // found there, asked with the radii 5000 to 80000 map units (doubling,
  // up to the first hit), is that map. False without the list.
  bool IsPositionOnMap(uint32 mapId, const vec2i& position) const;
  // The engine's online connection: a map's tile transfers end through it
  // before the map's tile disk cache goes (null: no transfers).
  HTTPOffboard* GetOffboard() const { return m_pOffboard; }
  void SetOffboard(HTTPOffboard* offboard) { m_pOffboard = offboard; }
  // The online data storage the maps' tile disk caches take part in.
  COnlineDataStorage* GetOnlineStorage() const { return m_pStorage; }
  void SetOnlineStorage(COnlineDataStorage* storage) { m_pStorage = storage; }
  CQTMapMgr* GetCurrentMap() const { return m_pCurrentMap; }
  void SetCurrentMap(CQTMapMgr* map) { m_pCurrentMap = map; }
  void ClearCurrentMap() { m_pCurrentMap = nullptr; }
  void SetRedrawFlags(uint32 reasons) { m_redraw |= reasons; }
  // The camera of the engine: its position in map units (x / 32, z / 32 of
  // the 3-D camera) and its horizontal scale factor.
  void SetCamera(int32 x, int32 y, float k) {
    m_cameraX = x;
    m_cameraY = y;
    m_cameraK = k;
  }
  void GetCamera(int32& x, int32& y, float& k) const {
    x = m_cameraX;
    y = m_cameraY;
    k = m_cameraK;
  }
  uint32 GetRedrawFlags() const { return m_redraw; }
  // A redraw with these reasons after delayMs, by the scene manager's frame
  // (without one nothing draws and the reasons are only kept).
  void SetRedrawSink(ISceneRedraw* sink) { m_pRedrawSink = sink; }
  void SetRedrawFlagsLater(uint32 delayMs, uint32 reasons) {
    if (m_pRedrawSink)
      m_pRedrawSink->RedrawLater(delayMs, reasons);
    else
      m_redraw |= reasons;
  }
  // Layer visibility of the map data (group 0 roads, 3 areas, 6 POIs, ...):
  // the render style's answer at the current zoom level (every layer
  // without styles).
  bool GetLayerVisibility(uint32 group, int32 layer) const {
    return !m_pLabelStyles || m_pLabelStyles->IsLayerShown(group, layer);
  }
  // The POI category filter (categories 0..87, all shown until hidden) and
  // the map service's POI name filter (empty: none).
  enum { kPoiCategories = 88 };
  bool IsPoiCategoryVisible(uint8 category) const { return category >= kPoiCategories || !m_poiHidden[category]; }
  void SetPoiCategoryHidden(uint8 category, bool hidden) {
    if (category < kPoiCategories) m_poiHidden[category] = hidden;
  }
  // The label items of the tile collectors go to the sink when one is set
  // (the label manager), else to the scene's own list (kept under the label
  // lock, owned: ClearLabels deletes them, giving back their tile arenas).
  void SetLabelSink(ILabelSink* sink) { m_pLabelSink = sink; }
  // Without styles house numbers and every area name are wanted.
  void SetLabelStyles(ILabelStyles* styles) { m_pLabelStyles = styles; }
  bool AreHouseNumbersShown() const { return !m_pLabelStyles || m_pLabelStyles->AreHouseNumbersShown(); }
  bool IsPoiLayerShown(int32 layer) const { return !m_pLabelStyles || m_pLabelStyles->IsPoiLayerShown(layer); }
  bool IsAreaLabelAllowed(int32 level, int32 areaType) const {
    return !m_pLabelStyles || m_pLabelStyles->IsAreaLabelAllowed(level, areaType);
  }
  bool IsPoiIconShownAtRow(float row, int32 nodeType, bool placed) const {
    return !m_pLabelStyles || m_pLabelStyles->IsPoiIconShownAtRow(row, nodeType, placed);
  }
  float GetLineWidth(uint32 group, int32 layer, int32 selection) const {
    return m_pLabelStyles ? m_pLabelStyles->GetLineWidth(group, layer, selection) : 1.0f;
  }
  // The label manager's ordering of the settlement labels (none without it).
  void OrderCityLabels(TLabelItemBase* added) {
    if (m_pLabelSink) m_pLabelSink->OrderCityLabels(added);
  }
  // The label manager's switches of the node labels (all shown without it).
  bool ShowsAllNodeClasses() const { return !m_pLabelSink || m_pLabelSink->ShowsAllNodeClasses(); }
  bool ShowsMinorSettlements() const { return !m_pLabelSink || m_pLabelSink->ShowsMinorSettlements(); }
  // Guidance and overlays for node culling; without them no route filters
  // the POIs and no overlay replaces them.
  void SetNodeServices(INodeServices* services) { m_pNodeServices = services; }
  INodeServices* GetNodeServices() const { return m_pNodeServices; }
  // Without a loader the buildings section of a map is stepped over.
  void SetBuildingsLoader(IMapBuildingsLoader* loader) { m_pBuildingsLoader = loader; }
  IMapBuildingsLoader* GetBuildingsLoader() const { return m_pBuildingsLoader; }
  // Without a listener arrivals go unheard.
  void SetVehicleFix(IVehicleFix* fix) { m_pVehicleFix = fix; }
  // False without a fix (or without a source).
  bool GetVehiclePosition(vec2i& position) const { return m_pVehicleFix && m_pVehicleFix->GetFixedPosition(position); }
  // Without routes no tile is held.
  void SetRouteTiles(IRouteTiles* routes) { m_pRouteTiles = routes; }
  bool IsTileHeldByRoute(uint32 tileId) const { return m_pRouteTiles && m_pRouteTiles->UsesTile(tileId); }
  IRouteTiles* GetRouteTiles() const { return m_pRouteTiles; }
  void SetTileArrivals(ITileArrivals* arrivals) { m_pTileArrivals = arrivals; }
  void NotifyTileArrived(uint32 mapId, uint32 tileId, const wchar* zoneFile) {
    if (m_pTileArrivals) m_pTileArrivals->OnTileArrived(mapId, tileId, zoneFile);
  }
  void NotifyAreasArrived(const tq7std::vector<recti>& areas) {
    if (m_pTileArrivals) m_pTileArrivals->OnAreasArrived(areas);
  }
  // Without views no tile is shown elsewhere.
  void SetTileViews(ITileViews* views) { m_pTileViews = views; }
  bool IsTileShownElsewhere(uint32 mapId, const CQTreeNode& tile) const {
    return m_pTileViews && m_pTileViews->IsTileShownElsewhere(mapId, tile);
  }
  // Gives a map's buildings dataset back to the loader (null: nothing).
  void DestroyBuildings(CBuildingDataset* dataset) {
    if (dataset && m_pBuildingsLoader) m_pBuildingsLoader->DestroyBuildings(dataset);
  }
  void AppendLabel(TLabelItemBase* label);
  uint32 GetLabelCount();
  TLabelItemBase* GetLabel(uint32 i);
  void ClearLabels();
  tq7PCriticalSection& GetLabelLock() { return m_labelLock; }
  // Colours (0xAABBGGRR) of the day set, four properties per layer; 0 until set.
  uint32 GetLayerColor(uint32 group, int32 layer, uint32 property) const {
    return group < kLayerGroups && layer >= 0 && layer < kLayersPerGroup && property < 4
               ? m_colours[group][layer][property]
               : 0;
  }
  void SetLayerColor(uint32 group, int32 layer, uint32 property, uint32 colour) {
    if (group < kLayerGroups && layer >= 0 && layer < kLayersPerGroup && property < 4)
      m_colours[group][layer][property] = colour;
  }
  // The engine's last error text of a refused map (empty when none).
  const char* GetLastError() const { return m_lastError; }

  // Builds a map from its map file, block by block.
  CQTMapMgr* CreateMap(uint32 mapId, TTilesDiskCache*& diskCache, tq7PBinMem*& header, TUFHeader*& ufHeader,
                       CBuildingDataset*& buildings);
  // Defaults, the read and the builder-version check of the base values.
  bool InitMBV(tq7PStream& block, const wchar* mapName, CMapBaseValues* mbv);
  // Entries of a map's tile disk cache: the tile counts of the levels
  // a = min(L, 6), b = max(a - 3, 1) and 0, plus 500 (L = the deepest level).
  // False when L lies beyond the levels the values hold or the sum is beyond
  // kMaxDiskCacheEntries.
  enum : uint32 { kMaxDiskCacheEntries = 1u << 22 };
  static bool DiskCacheCapacity(const CMapBaseValues& values, uint32& capacity);
  // The tile disk cache of a map in the online data folder with its index set
  // up; null when it cannot be made.
  TTilesDiskCache* CreateTilesDiskCache(const CMapBaseValues* values, uint32 mapId);

 private:
  tq7PCriticalSection m_mapLock;
  tq7PWString m_onlineFolder;
  TLanguageCode m_language;
  CQTMultiMapMgr m_multiMap;
  CQTMapMgr* m_pCurrentMap = nullptr;
  CInstalledMapsList* m_pInstalledMaps = nullptr;
  COnlineDataStorage* m_pStorage = nullptr;
  HTTPOffboard* m_pOffboard = nullptr;
  uint32 m_redraw = 0;
  ISceneRedraw* m_pRedrawSink = nullptr;
  ITileArrivals* m_pTileArrivals = nullptr;
  IVehicleFix* m_pVehicleFix = nullptr;
  IRouteTiles* m_pRouteTiles = nullptr;
  int32 m_cameraX = 0, m_cameraY = 0;
  float m_cameraK = 1.0f;
  uint32 m_nextUnique = 0;
  const char* m_lastError = "";
  enum { kLayerGroups = 8, kLayersPerGroup = 32 };
  uint32 m_colours[kLayerGroups][kLayersPerGroup][4] = {};
  bool m_poiHidden[kPoiCategories] = {};
  tq7PCriticalSection m_labelLock;
  ILabelSink* m_pLabelSink = nullptr;
  ILabelStyles* m_pLabelStyles = nullptr;
  INodeServices* m_pNodeServices = nullptr;
  IMapBuildingsLoader* m_pBuildingsLoader = nullptr;
  ITileViews* m_pTileViews = nullptr;
  tq7std::vector<TLabelItemBase*> m_labels;
};
