// A tile of the traffic quadtree: besides the overlay tile's lists, the
// expiry of the record it shows, the two section values of that record
// (sent back when a fresher record is asked for) and the user-roadblock
// stamp of the roadblock items it holds.
#pragma once
#include "Engine/MapOverlay/OverlayTile.h"
#include "Platform/TQ7Time.h"

class CTrafficManager;

class COverlayTrafficTile : public COverlayQuadtreeTile {
 public:
  COverlayTrafficTile(const TQuadtreeDefinition& definition, int32 x, int32 y, uint32 level)
      : COverlayQuadtreeTile(definition, x, y, level) {}
  // The base clearing; the roadblock items are built again afterwards.
  void Clear(bool free) override {
    COverlayQuadtreeTile::Clear(free);
    m_UserRoadblocksStamp = 0;
  }

  // Builds the tile's roadblock items when the user's roadblocks changed;
  // at the detailed level under a displayed route, leaves out the items
  // that share a link with it; else the base culling.
  bool CullingItems(const IQuadtreeCustomizationPtr& owner, const CVisibilityUtil* view,
                    TOverlayItemList& out) override;
  // The items (and the icon at a roadblock's start) of the user roadblocks
  // in the tile; incomplete when the map tile's roads are not there yet.
  bool LoadUserRoadblockItems(CTrafficManager* manager, TOverlayItemList& items, TOverlayIconList& icons,
                              uint32 tileId, bool& incomplete);

  tq7PTime m_ExpirationTime;
  uint32 m_EventsValue = 0;
  uint32 m_FlowsValue = 0;
  uint32 m_UserRoadblocksStamp = 0;
};

inline COverlayTrafficTile* AsTrafficTile(COverlayQuadtreeTile* tile) { return static_cast<COverlayTrafficTile*>(tile); }
