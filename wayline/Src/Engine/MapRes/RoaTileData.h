// CRoaTileData: the road links of one quadtree tile for drawing, in eleven
// road classes, decoded from the tile's streets section into the tile's
// arena (upper levels: a compact point list per link; the deepest level: the
// detailed link records, of which only what drawing needs is kept).
#pragma once
#include "Engine/MapRes/Link.h"
#include "Engine/MapRes/LinkRecord.h"

class CQTMapMgr;
class CQTreeNode;
class CMapDB;
class CMapController;
class CMapScene;
class tq7PBlockAlloc;
class CStreetChainSet;
class IStreetChainView;
struct TTileArena;

class CRoaTileData {
 public:
  enum { kClasses = 11, kRoadsLayerGroup = 0 };
  // Culling requests of CullLinks (mode 1).
  enum { kCullTest = 1, kCullHide = 2, kCullHideAll = 3, kCullShow = 0 };

  explicit CRoaTileData(tq7PBlockAlloc* arena);
  ~CRoaTileData();
  CRoaTileData(const CRoaTileData&) = delete;
  CRoaTileData& operator=(const CRoaTileData&) = delete;

  // data: the tile's streets section of size bytes. Classes whose roads
  // layer is hidden are not decoded unless loadAll is set.
  bool LoadUpperLevelsStreets(CQTMapMgr* map, CQTreeNode* node, const uint8* data, uint32 size, bool loadAll);
  bool LoadDetailedLevelStreets(CQTMapMgr* map, CQTreeNode* node, const uint8* data, uint32 size, bool loadAll);

  uint32 GetLinkCount(uint32 cls) const { return cls < kClasses ? m_count[cls] : 0; }
  CLink* GetLinks(uint32 cls) const { return cls < kClasses ? m_links[cls] : nullptr; }
  // count default links of class cls in the arena, to be set up by the
  // caller (replaces what the class held); null without memory.
  CLink* NewClassLinks(uint32 cls, uint32 count);
  bool IsClassLoaded(uint32 cls) const { return cls < kClasses && m_loaded[cls]; }
  // A class left out while its layer was hidden is shown now: a load of the
  // same section decodes it (the classes held are stepped over). False
  // after a load that failed.
  bool HasShownClassToLoad(const CMapScene* scene) const;
  int32 GetSectionLength(uint32 cls) const { return cls < kClasses ? m_sectionLength[cls] : -1; }
  uint32 GetStringBase() const { return m_stringBase; }
  uint32 GetStringTileId() const { return m_stringTileId; }
  uint32 GetTileId() const { return m_tileId; }
  bool IsDetailed() const { return m_detailed != 0; }
  uint32 GetDataSize() const { return m_dataSize; }
  uint32 GetCoordinateShift() const { return m_shift; }
  CMapDB* GetMapDB() const { return m_pDB; }
  tq7PBlockAlloc* GetArena() const { return m_pArena; }

  // Mode 1 visits every link: kCullTest tests it against the view,
  // kCullHide / kCullHideAll hide it, any other request shows it; after
  // each class the label chains of that class follow (chainView: the
  // controller's own view when null). Another mode marks the chains for a
  // layout reset when the last pass had a mode.
  void CullLinks(const CMapController& controller, int32 mode, int32 request, IStreetChainView* chainView = nullptr);
  // The street-name chains of the tile's named links (levels of coordinate
  // shift 0 to 2), made on the first call with the tile's arena (which they
  // keep referenced); false only without memory.
  bool BuildLabelChains(TTileArena* tileArena);
  void ReleaseLabelChains();
  CStreetChainSet* GetLabelChains() const { return m_pChains; }
  // What a link's record position is beyond the offset by which a route
  // names the record (the route counts from the end of the section's class
  // counts); -1 when the tile's links are not a route's (no deepest-level
  // section).
  int64 GetRouteRecordBase() const {
    return m_detailed && m_sectionBase != 0xFFFFFFFFu ? int64(m_sectionBase) + m_countsSize : -1;
  }
  // The link nearest p (map units) over all loaded classes, or null.
  CLink* FindNearestLink(const vec2i& p, int32* distance = nullptr, uint32* cls = nullptr) const;
  // Empties the name lists of all links.
  void ForgetNames();

 private:
  bool FindStringTile(CQTMapMgr* map, CQTreeNode* node, bool detailed);
  bool GrowClass(uint32 cls, uint32 count);
  bool ParseUpperRecord(TQ7MapBytes& in, CLink& link, const TQ7LinkCodec::TFrame& frame);

  struct TMaster {
    const vec2i* block = nullptr;  // N points, reversed when the master is
    uint32 total = 0;
    bool reversed = false;
    int32 position = -1;
    uint32 name = CLink::kNone, admin = CLink::kNone;
    uint8 nameFlag = 0, country = 0;
  };
  bool ParseDetailedRecord(TQ7MapBytes& in, CLink* link, const uint8* data, TMaster& master, uint32 recordNumber);

  tq7PBlockAlloc* m_pArena;
  CStreetChainSet* m_pChains = nullptr;
  CMapDB* m_pDB = nullptr;
  int64 m_lastAdminOffset = -1;  // the admin area of the previous named record
  uint8 m_lastAdminCountry = 0;
  CLink* m_links[kClasses] = {};
  uint32 m_count[kClasses] = {};
  uint8 m_detailed = 0;
  uint32 m_dataSize = 0;
  uint8 m_loaded[kClasses] = {};
  uint8 m_failed = 0;  // the last load stopped on an error
  int32 m_sectionLength[kClasses];
  uint32 m_stringBase = 0xFFFFFFFFu, m_stringTileId = 0xFFFFFFFFu, m_tileId = 0xFFFFFFFFu;
  uint32 m_sectionBase = 0xFFFFFFFFu;
  uint32 m_countsSize = 0;
  uint32 m_shift = 0x7fffffff;
  int32 m_west = 0, m_south = 0, m_east = 0, m_north = 0;
};
