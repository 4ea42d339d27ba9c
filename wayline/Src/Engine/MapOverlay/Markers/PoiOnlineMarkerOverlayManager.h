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
// category, drawn with the icon service's image of the category.
class CPOIOverlayIcon : public CMarkerOverlayIcon {
 public:
  using CMarkerOverlayIcon::CMarkerOverlayIcon;
  // The category's resource id (no picture of its own).
  uint32 GetIconId() const override;
  // Drawn by the label manager from the category's icon, kIdIconSize
  // square: no picture of its own.
  bool IsDrawnById() const override { return true; }
  tq7POffscreen* GetImage() override { return nullptr; }
  bool IsImageReady() const override { return true; }
};
