// One overlay's quadtree: each frame it asks its owner which tiles the view
// needs, loads them and gathers their visible items and icons; it draws the
// items, and checks the icons of an area against an alarm query.
#pragma once
#include "Engine/MapOverlay/OverlayTile.h"

class CMapController;
class IOverlayCanvas;

// An alarm query (the alarm service's): its area, reference position and
// direction, radius and what it accepts.
class IOverlayAlarmQuery {
 public:
  virtual ~IOverlayAlarmQuery() {}
  virtual recti GetRect() = 0;
  virtual vec2i GetReferencePosition() = 0;
  virtual bool WantsRouteDistance() = 0;
  virtual double GetRadius() = 0;
  // The two direction values of the ahead test: the weights of the east and
  // the north offsets (the heading's sine and cosine).
  virtual void GetDirection(float& c, float& s) = 0;
  virtual bool AcceptsLayer(int32 group, int32 layer) = 0;
  // False stops the check.
  virtual bool Accept(const IOverlayIconPtr& icon, float distance) = 0;
};

// The distances and the ahead test of the alarm checks: the navigation
// service's distance along the followed route, the current map's straight
// distance and the guidance's ahead test.
class IOverlayAlarmContext {
 public:
  virtual ~IOverlayAlarmContext() {}
  // Distance along the followed route; false when no route is followed or
  // the distance cannot be had.
  virtual bool FollowsRoute() = 0;
  virtual bool RouteDistance(const vec2i& point, int32& distance) = 0;
  // Straight-line distance on the current map; false without a map.
  virtual bool StraightDistance(const vec2i& a, const vec2i& b, int32& distance) = 0;
  virtual bool IsAhead(const vec2i& reference, const vec2i& point, float c, float s) = 0;
};

// What drawing the items needs besides the canvas.
struct TOverlayDrawContext {
  IOverlayCanvas* canvas = nullptr;
  int32 lineTexture = -1;  // the texture of icon 20177 at 32 x 128
  int32 styleValue = 0;    // the render styles' value (texturing stays off above 5)
};

// Where a quadtree's icons get their labels: the label manager's list.
class IOverlayLabelTarget {
 public:
  virtual ~IOverlayLabelTarget() {}
  // A label for icon with the owner's style pair appended to the list.
  virtual bool AddOverlayLabel(const IOverlayIconPtr& icon, const uint32* style) = 0;
  // The one-shot flag: true (and cleared) when it was set.
  virtual bool TakeOneShot() = 0;
};

// The camera as the label pass and the picking compare it.
struct TOverlayLabelView {
  float altitude = 0;
  bool sceneFlag = false;  // the scene's state is 2 with its first suspension
  float angleA = 0, angleB = 0;
  int32 mode = 0;  // the camera's mode value
  bool animating = false;
};

// The culling results of a quadtree kept for a view while another view is
// current: the tiles keep their visible mark for it (they are not released
// while that view is away) and come back with the view. owner names the
// quadtree's owner that filled the slot (0: none).
struct TOverlayCullingSlot {
  uint32 owner = 0;
  TOverlayTileVector tiles;
  TOverlayItemList items;
  TOverlayIconList icons;
  TOverlayCullingSlot() = default;
  TOverlayCullingSlot(const TOverlayCullingSlot&) = delete;
  TOverlayCullingSlot& operator=(const TOverlayCullingSlot&) = delete;
  ~TOverlayCullingSlot() { Drop(); }
  bool failed() const { return tiles.failed() || items.failed() || icons.failed(); }
  // Empties the slot, taking back the tiles' visible marks.
  void Drop();
};

class COverlayQuadtree : public tq7Alloc {
 public:
  // The view of the last grouping.
  struct TViewState {
    float altitude = 0;
    bool sceneFlag = false;
    float angleA = 0, angleB = 0;
    bool modeOne = false;
  };
  COverlayQuadtree() = default;
  ~COverlayQuadtree();
  COverlayQuadtree(const COverlayQuadtree&) = delete;
  COverlayQuadtree& operator=(const COverlayQuadtree&) = delete;

  bool Init(const TQuadtreeDefinitionPtr& definition, const IQuadtreeCustomizationPtr& customization);
  // The per-frame step over the view of controller; flag is left unchanged.
  bool Culling(bool& flag, const CMapController* controller);
  // Releases every listed tile and empties the lists.
  void Clear();
  void CollectAreaTiles(IOverlayAlarmQuery& query, IOverlayAlarmContext& context);
  bool DrawItems(const TOverlayDrawContext& draw);
  void UpdateLoadedTiles();
  void Reset();

  // The label pass: a label for every visible icon without one, the icons'
  // pass started, representatives dropped when the view changed, the icons
  // grouped when the owner groups them. True.
  bool AddLabels(IOverlayLabelTarget& labels, const TOverlayLabelView& view);
  // Compares the view with the last one and keeps it (no regrouping while
  // the map animates; every pass regroups in camera mode 1).
  bool IsViewUnchanged(const TOverlayLabelView& view);
  // Overlapping icons (boxes touching count) form groups, one representative
  // each (in mode 1 the higher priority).
  void GroupIcons(int32 mode);
  // The items under the pick box (camera units) and the drawn icon nearest
  // to its centre with its group (and, in mode 0, its overlapping icons)
  // into the selection; false when an owner's add failed.
  bool Pick(IOverlaySelection* selection, const recti& box, int32 mode);
  const TViewState& GetViewState() const { return m_ViewState; }
  uint32 GetGroupCounter() const { return m_GroupCounter; }

  const IQuadtreeCustomizationPtr& GetCustomization() const { return m_Customization; }
  const TQuadtreeDefinitionPtr& GetDefinition() const { return m_Definition; }
  const TOverlayTileVector& GetVisibleTiles() const { return m_VisibleTiles; }
  const TOverlayItemList& GetVisibleItems() const { return m_VisibleItems; }
  const TOverlayIconList& GetVisibleIcons() const { return m_VisibleIcons; }
  // The visible tiles, items and icons copied into a slot (each copied tile
  // marked visible once more); false when a list of the slot could not grow.
  bool CopyCulling(TOverlayCullingSlot& slot) const;
  // The visible tiles, items and icons exchanged with those of a slot.
  void SwapCulling(TOverlayCullingSlot& slot);
  const TOverlayTileVector& GetAreaTiles() const { return m_AreaTiles; }

  // The icon checks of one tile; false when the query refused an icon.
  static bool CheckAlarmIcons(const COverlayQuadtreeTilePtr& tile, IOverlayAlarmQuery& query,
                              IOverlayAlarmContext& context);
  // Bearing (whole degrees 0..359, north 0, east 90) from a to b.
  static int32 Bearing(const vec2i& a, const vec2i& b);
  // Whether some heading h has the bearing in [h - 45, h + 45) modulo 360.
  static bool HeadingMatches(const IOverlayIcon::THeadings& headings, int32 bearing);

  tq7PWString m_QuadtreeName;

 private:
  IQuadtreeCustomizationPtr m_Customization;
  TQuadtreeDefinitionPtr m_Definition;
  TOverlayTileVector m_VisibleTiles;
  TOverlayItemList m_VisibleItems;
  TOverlayIconList m_VisibleIcons;
  TOverlayTileVector m_AreaTiles;
  COverlayQuadtreeTilePtr m_RootTile;
  TViewState m_ViewState;
  uint32 m_GroupCounter = 0;
};

typedef TOverlayPtr<COverlayQuadtree> COverlayQuadtreePtr;
