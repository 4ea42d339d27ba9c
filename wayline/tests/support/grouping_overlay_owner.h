// An overlay owner that groups and picks: the icons of its tiles (of the
// target level) are the ones a test made, by position; it records the icons
// picked and can give one item per tile; grouping and the item pick answer
// as a test sets.
#pragma once
#include <string>
#include <vector>

#include "support/overlay_owner.h"

namespace overlay_test {

class GroupingOwner : public TestOwner {
 public:
  GroupingOwner() : TestOwner(256) { itemsPerTile = false; }
  bool LoadTileData(TOverlayItemList& items, TOverlayIconList& icons, COverlayQuadtreeTile* tile) override {
    if (uint32(tile->m_Level) != target) return true;
    if (withItems) items.push_back(IOverlayItemPtr(new overlay_test::TestItem(tile->m_TileRect, 0, nullptr)));
    for (const auto& i : made)
      if (i->m_X >= tile->m_TileRect.left && i->m_X < tile->m_TileRect.right && i->m_Y >= tile->m_TileRect.top &&
          i->m_Y < tile->m_TileRect.bottom)
        icons.push_back(i);
    return true;
  }
  bool CanPickIcons() override { return true; }
  bool CanPickItems() override { return withItems; }
  bool IsGroupingEnabled() override { return grouping; }
  bool AddPickedIcon(IOverlaySelection*, const IOverlayIconPtr& icon, bool primary) override {
    picked.push_back(std::to_string(icon->m_X) + (primary ? " primary" : ""));
    return true;
  }
  bool PickItems(IOverlaySelection*, const recti&) override { return itemsResult; }
  std::vector<IOverlayIconPtr> made;
  std::vector<std::string> picked;
  bool grouping = true, itemsResult = true;
  static inline bool withItems = false;
};

}  // namespace overlay_test
