/*
 * Picks the traffic items of one tile that are shown and adds items and icons for the user's
 * roadblocks to the tile's own lists. Culling compares the roadblocks' stamp for the tile with the
 * one the tile holds and builds when they differ. Building goes through the traffic manager's
 * CreateLinkItem and waits for the map tile's roads: until they are there the tile keeps its old
 * stamp, so the next culling tries again. On tiles of the most detailed level that the route
 * crosses, items are then filtered link by link; elsewhere the base class culls.
 */
#include "Engine/MapOverlay/Traffic/TrafficTile.h"

#include "Engine/JSR293/NavigationService.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapOverlay/Traffic/TrafficIcon.h"
#include "Engine/MapOverlay/Traffic/TrafficItem.h"
#include "Engine/MapOverlay/Traffic/TrafficManager.h"
#include "Engine/MapOverlay/Traffic/UserRoadblocks.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/QTMap/QTreeNode.h"
#include "Platform/Logger.h"

namespace {

CNavigationService* Navigation(CTrafficManager* manager) {
  CSceneMgr* scene = manager ? manager->GetScene() : nullptr;
  return scene ? scene->GetNavigationService() : nullptr;
}

// The user's roadblocks: the navigation service's, else those the manager
// was given.
CUserRoadblocks* Roadblocks(CTrafficManager* manager) {
  if (CNavigationService* nav = Navigation(manager)) return &nav->GetUserRoadblocks();
  return manager ? manager->GetUserRoadblocks() : nullptr;
}

}  // namespace

bool COverlayTrafficTile::CullingItems(const IQuadtreeCustomizationPtr& owner, const CVisibilityUtil* view,
                                       TOverlayItemList& out) {
  CTrafficManager* manager = dynamic_cast<CTrafficManager*>(owner.get());
  if (CUserRoadblocks* roadblocks = Roadblocks(manager)) {
    const uint32 stamp = roadblocks->GetTileStamp(m_Id);
    // The held stamp starts at 0 and Clear puts it back to 0, so a roadblock stamp of 0 builds
    // nothing on a new or cleared tile, and another value does.
    if (stamp != m_UserRoadblocksStamp) {
      bool incomplete = false;
      if (!LoadUserRoadblockItems(manager, m_Items, m_Icons, m_Id, incomplete))
        TQ7_LOG(TQ7_LOG_ERROR, "Error loading user roadblocks for tile %u", m_Id);
      // A failed build records the stamp too, so its error is logged once per change and not at
      // every culling; only a build that waits for roads is repeated.
      if (!incomplete) m_UserRoadblocksStamp = stamp;
    }
  }
  CNavigationService* nav = Navigation(manager);
  const TQuadtreeDefinitionPtr& definition = manager ? manager->GetDefinition() : TQuadtreeDefinitionPtr();
  if (!manager || !nav || !definition || uint32(m_Level) != definition->m_MaxLevel ||
      !nav->HasRouteLinksInTile(m_Id))
    return COverlayQuadtreeTile::CullingItems(owner, view, out);
  // The displayed route is drawn where it runs: traffic on its links is not.
  for (uint32 i = 0; i < m_Items.size(); ++i) {
    const IOverlayItemPtr& item = m_Items[i];
    if (!item || (view && !view->IsRectVisible(item->m_Rect))) continue;
    // The cast relies on items of this level being made as detailed ones, the kind that carries
    // link keys.
    const CTrafficItem_DetLevel* det = static_cast<const CTrafficItem_DetLevel*>(item.get());
    bool onRoute = false;
    // The low bit of a key holds the direction; shifting it out lets both keys of link 5 (10 and
    // 11) match the route. One shared link leaves out the whole item.
    for (uint32 k = 0; k < det->m_LinkKeysCount && !onRoute; ++k)
      onRoute = nav->IsLinkOnDisplayedRoute(det->m_LinkKeys[k] >> 1, int32(m_Id));
    if (!onRoute && !out.push_back(item)) return false;
  }
  return true;
}

bool COverlayTrafficTile::LoadUserRoadblockItems(CTrafficManager* manager, TOverlayItemList& items,
                                                 TOverlayIconList& icons, uint32 tileId, bool& incomplete) {
  incomplete = false;
  CUserRoadblocks* roadblocks = Roadblocks(manager);
  if (!roadblocks) return true;
  tq7std::vector<CUserRoadblocks::TRoadblockInTile> records;
  roadblocks->GetTileRoadblocks(tileId, records);
  if (records.empty()) return true;
  CQTMapMgr* map = manager->GetMap();
  CQTreeNode* node = map ? map->FindCachedNode(tileId, false) : nullptr;
  if (!node || !node->GetRoads()) {
    incomplete = true;
    return true;
  }
  const uint32 colour = map->GetRouteLineColor(0, 0);
  tq7std::vector<CUserRoadblocks::TLink> links;
  for (uint32 r = 0; r < records.size(); ++r) {
    const CUserRoadblocks::TRoadblockInTile& record = records[r];
    links.clear();
    roadblocks->GetRoadblockLinks(record, links);
    if (links.failed() || links.empty()) return false;
    // From the last link to the first: the last item made is the first link's.
    for (uint32 i = links.size(); i-- > 0;) {
      const TTrafficDecodedLink link{links[i].linkId, links[i].direction};
      if (!manager->CreateLinkItem(items, node, link, uint8(record.roadClass), colour, CTrafficItem::eUserRoadblock,
                                   record.linkFlag != 0, 1))
        return false;
    }
    if (record.first != 0) continue;
    // The roadblock begins in this tile: its icon at its first point.
    const CTrafficItem* item = static_cast<const CTrafficItem*>(items[items.size() - 1].get());
    if (item->m_PointsCount == 0) continue;
    CTrafficIcon* icon = new CTrafficIcon();
    if (!icon) return false;
    icon->m_X = item->m_Points[0].x;
    icon->m_Y = item->m_Points[0].y;
    icon->m_EventType = CTrafficIcon::kUserRoadblockType;
    icon->m_EventCode = 401;
    icon->m_ValueB = 0xFFFF;
    icon->m_RoadClass = uint16(record.roadClass);
    icon->m_ValueA = roadblocks->GetRoadblockValue(record.id);
    icon->m_EventId = record.id;
    icon->m_SpeedClass = 0;
    if (item->m_SideOffsetsCount)
      icon->m_SideShift = CTrafficIcon::PackSideShift(item->m_SideOffsets[0].x, item->m_SideOffsets[0].y);
    IOverlayIconPtr p(icon);
    if (!p || !icons.push_back(p) || icons.failed()) return false;
  }
  return true;
}
