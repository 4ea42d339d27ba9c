// The shared base of every overlay quadtree: drawable items, the tile with
// its item and icon lists and two use counts, the view test, the owner's
// customization interface, the two tile walks and the tile cache.
#pragma once
#include <memory>

#include "Engine/MapOverlay/OverlayIcon.h"
#include "Engine/MapOverlay/OverlayList.h"
#include "Engine/MapOverlay/QuadtreeDefinition.h"
#include "Platform/stl/lru_data_cache.h"

class CMapController;
class IOverlayCanvas;

// A drawable element of an overlay with its bounding rectangle (map units)
// and colour.
class IOverlayItem : public tq7Alloc {
 public:
  IOverlayItem() = default;
  explicit IOverlayItem(const recti& rect, uint32 colour = 0xFFFFFFFFu) : m_Rect(rect), m_Color(colour) {}
  virtual ~IOverlayItem() {}
  virtual bool Draw(IOverlayCanvas& canvas) = 0;
  recti m_Rect;
  uint32 m_Color = 0xFFFFFFFFu;
};

typedef TOverlayPtr<IOverlayItem> IOverlayItemPtr;
typedef TOverlayPtr<IOverlayIcon> IOverlayIconPtr;
typedef TOverlayBlockList<IOverlayItemPtr> TOverlayItemList;
typedef TOverlayBlockList<IOverlayIconPtr> TOverlayIconList;

class COverlayQuadtreeTile;
typedef TOverlayPtr<COverlayQuadtreeTile> COverlayQuadtreeTilePtr;
typedef tq7std::vector<COverlayQuadtreeTilePtr> TOverlayTileVector;

class IQuadtreeCustomization;
typedef std::shared_ptr<IQuadtreeCustomization> IQuadtreeCustomizationPtr;

// The view tests of an overlay: the controller's culling, its horizon lines
// of the overlay's two horizon types and its distance bands. Horizon tests
// are off in a flat view.
class CVisibilityUtil {
 public:
  CVisibilityUtil(int32 firstHorizon, int32 secondHorizon, const CMapController* controller)
      : m_FirstHorizon(firstHorizon), m_SecondHorizon(secondHorizon), m_pController(controller) {}
  virtual ~CVisibilityUtil() {}
  virtual bool IsRectVisible(const recti& r) const;
  virtual bool IsPointVisible(int32 x, int32 y, bool second) const;
  virtual int32 GetDistanceBandCount() const;
  virtual bool IsBeyondBand(const recti& r, int32 band) const;
  const CMapController* GetController() const { return m_pController; }

  int32 m_FirstHorizon, m_SecondHorizon;
  const CMapController* m_pController;
};

// What the owner's CollectVisibleTiles is given.
struct TQuadtreeView {
  TQuadtreeDefinitionPtr definition;
  CVisibilityUtil* visibility = nullptr;
};

class COverlayQuadtreeTile : public tq7Alloc {
 public:
  COverlayQuadtreeTile(const TQuadtreeDefinition& definition, int32 x, int32 y, uint32 level);
  // Hides every icon, then frees both lists.
  virtual ~COverlayQuadtreeTile();
  COverlayQuadtreeTile(const COverlayQuadtreeTile&) = delete;
  COverlayQuadtreeTile& operator=(const COverlayQuadtreeTile&) = delete;

  // Hides every icon and clears the visible count; with free also empties
  // the lists and marks the tile not loaded.
  virtual void Clear(bool free);
  // Appends every item whose rectangle is visible; false when an append failed.
  virtual bool CullingItems(const IQuadtreeCustomizationPtr& owner, const CVisibilityUtil* view,
                            TOverlayItemList& out);
  // Appends every visible icon that can be shown (the others are hidden);
  // false when an append failed.
  virtual bool CullingIcons(const IQuadtreeCustomizationPtr& owner, const CVisibilityUtil* view,
                            TOverlayIconList& out);

  // Loads the tile's data when not loaded; then, when loaded, has the
  // owner update it. Always true.
  static bool EnsureLoaded(const COverlayQuadtreeTilePtr& tile, const IQuadtreeCustomizationPtr& owner);
  static bool CollectVisible(const COverlayQuadtreeTilePtr& tile, const IQuadtreeCustomizationPtr& owner,
                             const CVisibilityUtil* view, TOverlayItemList& items, TOverlayIconList& icons);
  // The visible-tile walk from tile (x, y, level) down to the target level.
  static bool CollectVisibleTiles(const CVisibilityUtil& view, const TQuadtreeDefinitionPtr& definition,
                                  IQuadtreeCustomization& owner, TOverlayTileVector& out, int32 x, int32 y,
                                  uint32 level, uint32 target);
  // The area walk: the deepest-level tiles that touch area.
  static bool CollectTilesInArea(TOverlayTileVector& out, const TQuadtreeDefinitionPtr& definition,
                                 IQuadtreeCustomization& owner, const recti& area, int32 x, int32 y, uint32 level);

  uint32 m_Id;
  recti m_TileRect;
  int16 m_X, m_Y, m_Level;
  uint16 m_VisibleRefs = 0;
  uint16 m_AreaRefs = 0;
  uint8 m_Loaded = 0;
  TOverlayItemList m_Items;
  TOverlayIconList m_Icons;
};

// A new tile with empty lists, its count from the pool; null when either
// cannot be had.
COverlayQuadtreeTilePtr MakeOverlayTile(const TQuadtreeDefinition& definition, int32 x, int32 y, uint32 level);

class IOverlaySelection;
class IOverlayAlarmQuery;

// What the generic quadtree code asks of the overlay that owns a quadtree.
class IQuadtreeCustomization : public tq7Alloc {
 public:
  virtual ~IQuadtreeCustomization() {}
  virtual bool CollectVisibleTiles(TOverlayTileVector& out, const TQuadtreeView& view,
                                   const IQuadtreeCustomizationPtr& self) = 0;
  virtual bool CollectTilesInArea(TOverlayTileVector& out, const TQuadtreeDefinitionPtr& definition,
                                  const recti& area) {
    (void)out, (void)definition, (void)area;
    return true;
  }
  virtual bool LoadTileData(TOverlayItemList& items, TOverlayIconList& icons, COverlayQuadtreeTile* tile) = 0;
  virtual void ReleaseTile(const COverlayQuadtreeTilePtr& tile, bool discard) = 0;
  virtual void ReleaseAllTiles() = 0;
  virtual void UpdateTile(const COverlayQuadtreeTilePtr& tile) = 0;
  virtual COverlayQuadtreeTilePtr GetTile(const TQuadtreeDefinitionPtr& definition, int32 x, int32 y,
                                          uint32 level) = 0;
  virtual void RequestMissingData() = 0;
  virtual bool IsVisible() = 0;
  virtual void AfterDrawItems() {}
  virtual void BeginIconsPass() = 0;
  virtual bool CanPickIcons() = 0;
  virtual bool CanPickItems() = 0;
  virtual bool IsGroupingEnabled() = 0;
  virtual uint32 GetPickRadius() = 0;
  virtual bool AddPickedIcon(IOverlaySelection* selection, const IOverlayIconPtr& icon, bool primary) = 0;
  virtual bool PickItems(IOverlaySelection* selection, const recti& rect) = 0;
  // Milliseconds; all bits set when no timer is needed.
  virtual uint32 GetTimerInterval() = 0;
  virtual const uint32* GetLabelStyle() = 0;
  virtual int32 GetHorizonType(bool second) = 0;
  virtual void Reset() {}
};

// The tile cache of an overlay owner, keyed by tile id. The marker rule
// discards only a tile that no visible or area list holds; the traffic rule
// always may (a dropped tile lives on while a list holds it).
class TOverlayTilesCache : public tq7std_ex::data_cache<COverlayQuadtreeTilePtr, 1, uint32> {
 public:
  enum TRule { eMarkerRule, eTrafficRule };
  TOverlayTilesCache(uint32 capacity, float loadFactor, TRule rule)
      : tq7std_ex::data_cache<COverlayQuadtreeTilePtr, 1, uint32>(capacity, 1, loadFactor), m_rule(rule) {}
  bool CanEvict(const COverlayQuadtreeTilePtr& tile) override {
    return m_rule == eTrafficRule || !tile || (tile->m_VisibleRefs == 0 && tile->m_AreaRefs == 0);
  }
  // The cached tile of id (moved to the most recently used end), null when none.
  COverlayQuadtreeTilePtr Lookup(uint32 id);
  // Caches tile; false (the full flag set) when no entry may be discarded.
  bool Insert(const COverlayQuadtreeTilePtr& tile);
  bool IsFull() const { return m_full; }
  void ClearFull() { m_full = false; }

 private:
  TRule m_rule;
  bool m_full = false;
};
