// CQTreeNode: one map tile in memory: its id, rectangle and level, its
// 73-byte tile header and the recursive walks of the quadtree. CQTree is the
// top-level node class.
#pragma once
#include <atomic>

#include "Engine/MapRes/MapFormat.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/stl/deque.h"
#include "Platform/stl/vector.h"

class CQTMap;
class CQTMapMgr;
class CMapScene;
class CLink;
class CMapController;
class CRoaTileData;
class CAraTileData;
class CNodTileData;
class CMapVBO;
class tq7PBlockAlloc;
class tq7PStream;
class IMapBuildingsLoader;
class IVBOScene;

enum : uint16 {
  kTS_Visible = 0x0001,
  kTS_LoadAreas = 0x0002,
  kTS_LoadRoads = 0x0004,
  kTS_LoadNodes = 0x0008,
  kTS_LoadBuildings = 0x0010,
  kTS_WithChildren = 0x0020,
  kTS_Pinned = 0x0040,
  kTS_HeaderUnread = 0x0080,
  kTS_Pending = 0x0100,
  kTS_SecondaryPending = 0x0200,
  kTS_InPlaceOfChildren = 0x0400,
  kTS_Empty = 0x0800,
  kTS_NoTile = 0x1000,
  kTS_FromOnlineCache = 0x2000,
  kTS_OverlaySuperseded = 0x4000,
};

// The arena of a tile's data with its reference count (labels hold it too).
struct TTileArena {
  tq7PBlockAlloc* arena;
  std::atomic<uint32> refs;
};

// Gives back one reference to a tile arena; the last frees it.
void TQ7ReleaseTileArena(TTileArena* arena);

class CQTreeNode : public tq7Alloc {
 public:
  typedef tq7std::deque<uint32> TIdList;
  typedef tq7std::vector<CQTreeNode*> TNodeList;

  CQTreeNode() {}
  virtual ~CQTreeNode();
  CQTreeNode(const CQTreeNode&) = delete;
  CQTreeNode& operator=(const CQTreeNode&) = delete;
  virtual const recti& GetRect() const { return m_rect; }

  bool Init(CQTMap* map, uint32 tileId);
  bool InitTopLevel(CQTMap* map, uint32 column, uint32 row);
  // Reads the tile header through the map; false on a read error.
  bool ReadTileHeader(CQTMap* map);
  bool ReadTileData_Offbrd(const uint8* header);
  void ReleaseResources();
  bool HasResources() const { return m_pRoads || m_pAreas || m_pNodes || m_pBuildings; }
  // Reads the tile's roads, areas and nodes into its arena when they are
  // not there yet, then updates its buildings record for the job's view:
  // with load flag 0x10 the record is read when the tile meets the view
  // (again when the outline buildings came back), its outline buildings
  // are dropped while hidden, and the record goes when the tile leaves the
  // view; without the flag the record goes. A tile another view shows
  // keeps what it holds. Failures are logged and leave GetLoadError.
  bool LoadResources_Offbrd(CQTMapMgr* map);
  bool LoadBuildings(CQTMapMgr* map, tq7std::vector<uint8>& scratch, bool* changed = nullptr);
  // Reads only the tile's points (node data) when they are not there, for
  // readers outside the frame loop; true when there is nothing to read.
  bool LoadNodes(CQTMapMgr* map);
  // The kind of the last failed load of the tile's data (also recorded as
  // the thread's error): kTE_Object (a record could not be made, or data
  // did not parse), kTE_Read (a short read, an unreadable number or a
  // rejected buildings block), kTE_NoBuildings (no buildings dataset for
  // the map); kTE_None when none failed.
  enum : uint8 { kTE_None = 0, kTE_Object = 1, kTE_Read = 5, kTE_NoBuildings = 9 };
  uint8 GetLoadError() const { return m_loadError; }
  // A job of the map's frame: operation 2 reads the contents when they are
  // not there yet and culls them for the job's view.
  void SetJob(CQTMapMgr* map, const CMapController* view) {
    m_pJobMap = map;
    m_pJobView = view;
  }
  void Execute(uint32 operation);
  // The waiting pattern of a tile whose header has not arrived: a
  // checkerboard of half-transparent light grey cells (nothing when a
  // waiting parent or grandparent draws it instead).
  void DrawPlaceholder(IVBOScene* scene, CQTMap* map);
  // The tile's border as a line of two pixels in one colour (the map's
  // debug drawing).
  void DrawOutline(IVBOScene* scene, uint32 colour) const;
  CRoaTileData* GetRoads() const { return static_cast<CRoaTileData*>(m_pRoads); }
  CAraTileData* GetAreas() const { return static_cast<CAraTileData*>(m_pAreas); }
  CNodTileData* GetNodes() const { return static_cast<CNodTileData*>(m_pNodes); }
  // The tile's buildings (a TBuildingList of the buildings data), or null.
  const void* GetBuildings() const { return m_pBuildings; }
  // The loader's record of the tile's buildings (given back to the loader on
  // release) and the list of it the vertex buffers take.
  void* GetBuildingData() const { return m_pBuildingData; }
  IMapBuildingsLoader* GetBuildingsOwner() const { return m_pBuildingsOwner; }
  void SetBuildings(IMapBuildingsLoader* owner, void* data, const void* list) {
    m_pBuildingsOwner = owner;
    m_pBuildingData = data;
    m_pBuildings = const_cast<void*>(list);
  }
  // Label items of the visible, not yet labelled records (operation 3).
  void CollectLinksLabels(CMapScene* scene);
  void CollectNodesLabels(CMapScene* scene);
  void CollectAreasLabels(CMapScene* scene);
  // Position (map units x 32) of a house-number label at fraction of the
  // link's length, moved by offset along the segment's normal; lengths and
  // the normal are taken with x multiplied by xScale (the view's longitude
  // scale), the offset scaled back in x.
  static void PlaceHouseNumber(const CLink& link, vec2i& position, vec2i& segStart, vec2i& segEnd, float fraction,
                               float offset, float xScale = 1.f);

  // 0 all four corners in view and none beyond horizon line 4; 1 not all in
  // view, or some but not all beyond line 4; 2 all beyond line 4, not all
  // beyond line 6; 3 all beyond line 6.
  int32 GetTileStatus(const CMapController& controller) const;
  // Chooses the tiles of a view from this node down; allLoaded is cleared
  // when a chosen tile's header is not read yet.
  bool CollectLODTiles(CQTMap* map, const CMapController& controller, TNodeList& list, bool* allLoaded);
  bool CollectTileIdsInRect(const recti& rect, uint32 level, uint32 target, TIdList& ids, bool includePending,
                            CQTMap* map);
  bool CollectNodesInRect(const recti& rect, uint32 level, uint32 target, TNodeList& nodes, CQTMap* map,
                          bool skipPending, bool mark);

  static bool WriteEmptyTileRecord(tq7PStream* stream, uint32 tileId);
  static bool PatchTileHeader(tq7PStream* stream, uint32 offset, uint32 value);

  uint32 GetTileId() const { return m_tileId; }
  uint8 GetLevel() const { return m_level; }
  uint8 GetLevelKind() const { return m_levelKind; }
  // The status bits are set by the drawing thread's culling and read by the
  // search and loading threads (under the map's lock, which the culling does
  // not take): each change is one atomic step.
  uint16 GetStatus() const { return m_status.load(); }
  void SetStatus(uint16 bits) { m_status.fetch_or(bits); }
  void ClearStatus(uint16 bits) { m_status.fetch_and(uint16(~bits)); }
  bool IsHeaderRead() const { return !(m_status.load() & kTS_HeaderUnread); }
  TTileArena* GetArena() const { return m_pArena; }
  // The tile's vertex-buffer builders (roads, areas, buildings; owned) and
  // their needs-build flags (set when new tile data arrive, cleared by the
  // builder thread after a build).
  CMapVBO* GetVBO(int32 kind) const { return m_pVBO[kind]; }
  void SetVBO(int32 kind, CMapVBO* vbo) { m_pVBO[kind] = vbo; }
  uint32 GetVBOBuildFlag(int32 kind) const { return m_vboBuild[kind].load(); }
  void SetVBOBuildFlag(int32 kind, uint32 value) { m_vboBuild[kind].store(value); }

  // Header values (bases in the map-wide numbering, offsets in the block).
  uint32 m_tileNumber = 0, m_linkBase = 0;
  uint32 m_stringBase = 0, m_stringOffset = 0, m_stringSize = 0;
  uint32 m_areaBase = 0, m_areaOffset = 0, m_areaSize = 0;
  uint32 m_buildingMarker = 0, m_buildingOffset = 0, m_buildingSize = 0;
  uint32 m_roadBase = 0, m_roadOffset = 0, m_roadSize = 0;
  uint32 m_nodeBase = 0, m_nodeOffset = 0, m_nodeSize = 0;
  uint32 m_adminBase = 0, m_adminOffset = 0, m_adminSize = 0;
  uint32 m_detailedBase = 0, m_detailedOffset = 0, m_detailedSize = 0;
  uint32 m_linkHeaderSize = 0;
  float m_lastViewScale = -1.0f;
  int32 m_lastViewLevel = -1;

 protected:
  void ClearFields();
  template <typename F>
  bool VisitChildren(CQTMap* map, bool readHeaders, F visit);
  void NewArena();
  void DropArena();
  bool LoadContents(CQTMapMgr* map, tq7std::vector<uint8>& scratch, bool nodesOnly);
  // The tile's header names a section of its kind.
  bool RoadSection() const;
  // The road data hold a section whose classes shown now were left out.
  bool RoadClassesToLoad(CQTMapMgr* map) const;
  bool AreaSection() const;
  bool NodeSection() const;
  void ReleaseBuildings();
  bool Fail(uint8 kind, bool record = true);

  TTileArena* m_pArena = nullptr;
  uint32 m_tileId = kNoTile;
  recti m_rect;
  CQTMapMgr* m_pJobMap = nullptr;
  const CMapController* m_pJobView = nullptr;
  void* m_pRoads = nullptr;  // tile contents in the arena
  void* m_pAreas = nullptr;
  void* m_pNodes = nullptr;
  void* m_pBuildings = nullptr;
  void* m_pBuildingData = nullptr;
  IMapBuildingsLoader* m_pBuildingsOwner = nullptr;
  uint8 m_levelKind = 0;
  uint8 m_level = 0;
  std::atomic<uint16> m_status{0};
  uint8 m_loadError = kTE_None;
  CMapVBO* m_pVBO[3] = {nullptr, nullptr, nullptr};
  std::atomic<uint32> m_vboBuild[3] = {{1}, {1}, {1}};
};

class CQTree : public CQTreeNode {};
