// The online overlay of points of interest (overlay 40960): its quadtree
// follows the grid of the current map, it shows only the map tiles in view
// that lie in its countries, it is visible only where the map's own points
// of interest would be, and once its init data is loaded the overlay
// quadtrees manager knows its version and countries, so that the map's own
// points of interest are left out where the online ones show.
#pragma once
#include "Engine/MapOverlay/Markers/OnlineMarkerOverlayManager.h"

class CSceneMgr;

class CPOIOnlineMarkerOverlayManager : public COnlineMarkerOverlayManager {
 public:
  using COnlineMarkerOverlayManager::operator new;
  using COnlineMarkerOverlayManager::operator delete;
  explicit CPOIOnlineMarkerOverlayManager(const OverlaysOffboard::OverlayInfo& info);
  ~CPOIOnlineMarkerOverlayManager() override;

  // The map tile id's level, column and row (the map grid's encoding: the
  // level marker is the highest set bit at an odd position from 31 down to
  // 7); false for an id without one.
  static bool DecodeMapTileId(uint32 id, uint32& level, int32& column, int32& row);

  bool CollectVisibleTiles(TOverlayTileVector& out, const TQuadtreeView& view,
                           const IQuadtreeCustomizationPtr& self) override;
  bool IsVisible() override;
  IOverlayIconPtr CreateMarkerIcon(tq7Api::IMarker* marker) override;
  TQuadtreeDefinitionPtr CreateQuadtreeDefinition() override;

 protected:
  void OnInitLoaded() override;

 private:
  CSceneMgr* m_SceneMgr;
};

// A marker of the POI overlay: its icon id is the point-of-interest
// category, drawn with the icon service's image of the category. It shows
// where the map's own points of interest of its category would: while the
// category is shown and its icon, at its row of the screen, is large enough.
class CPOIOverlayIcon : public CMarkerOverlayIcon {
 public:
  enum : int32 { kPoiLayerGroup = 0x6000000, kFirstCategoryLayer = 256 };
  using CMarkerOverlayIcon::CMarkerOverlayIcon;
  // The marker's point-of-interest category (-1 without an icon).
  int32 GetCategory() const;
  // The render style's point-of-interest layer of a marker's item value: 1
  // gives layer 1, 2 layer 0, any other layer 2.
  static int32 PoiLayerOfItemValue(uint16 value) { return value == 1 ? 1 : value == 2 ? 0 : 2; }
  bool Prepare() override;
  // The query's layer set must take the category's layer of the point-of-
  // interest group.
  bool MatchesAlarm(IOverlayAlarmQuery& query) override;
  // The category's resource id (no picture of its own).
  uint32 GetIconId() const override;
  // Drawn by the label manager from the category's icon, no picture of its
  // own, at the render style's icon size of the marker's point-of-interest
  // layer.
  bool IsDrawnById() const override { return true; }
  int32 GetIdIconSize() const override;
  // The name in the text colours of the marker's category.
  int32 GetNameTextStyle() const override { return GetCategory(); }
  tq7POffscreen* GetImage() override { return nullptr; }
  bool IsImageReady() const override { return true; }
};
