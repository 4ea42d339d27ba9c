/*
 * Finds the tiles a view or an area needs by descending the quadtree from a given tile, and sorts
 * a tile's contents into visible and hidden. The view descent lists tiles of several levels, the
 * area descent only those of the deepest level. Both get their tiles from the owner and raise a
 * counter on the tile for each listing. Listed tiles are filled by EnsureLoaded before
 * CollectVisible can find anything in them. The cache at the end keeps tiles by their id.
 */
#include "Engine/MapOverlay/OverlayTile.h"

#include "Engine/Camera/MapController.h"

namespace {

// Inclusive touch test: apart only when one lies wholly past the other.
bool Touches(const recti& a, const recti& b) {
  // A shared edge counts: a right side of 10 touches a left side of 10, but not one of 11.
  return !(b.right < a.left || a.right < b.left || b.bottom < a.top || a.bottom < b.top);
}

}  // namespace

bool CVisibilityUtil::IsRectVisible(const recti& r) const {
  // Without a controller nothing is visible. The horizon is tested only in a view that is not
  // flat.
  if (!m_pController || !m_pController->IsRectVisible(r, false)) return false;
  if (m_pController->IsFlatView()) return true;
  return !m_pController->IsRectBeyondHorizon(0, r, m_SecondHorizon, false);
}

bool CVisibilityUtil::IsPointVisible(int32 x, int32 y, bool second) const {
  const vec2i p(x, y);
  if (!m_pController || !m_pController->IsPointVisible(p)) return false;
  if (m_pController->IsFlatView()) return true;
  return !m_pController->IsPointBeyondHorizon(p, second ? m_SecondHorizon : m_FirstHorizon);
}

int32 CVisibilityUtil::GetDistanceBandCount() const {
  return m_pController ? m_pController->GetFootprintSegmentCount() : 0;
}

// Bands count from 1 and the controller's segments from 0, so band 1 asks about segment 0. In a
// flat view nothing is beyond a band, and the descent then goes down to the target level
// everywhere.
bool CVisibilityUtil::IsBeyondBand(const recti& r, int32 band) const {
  if (!m_pController || m_pController->IsFlatView() || band < 1) return false;
  return m_pController->IsRectBeyondHorizon(band - 1, r, 0, false);
}

COverlayQuadtreeTile::COverlayQuadtreeTile(const TQuadtreeDefinition& definition, int32 x, int32 y, uint32 level)
    : m_Id(definition.GetTileId(x, y, level)), m_X(int16(x)), m_Y(int16(y)), m_Level(int16(level)) {
  definition.GetTileRect(x, y, level, m_TileRect);
}

COverlayQuadtreeTile::~COverlayQuadtreeTile() {
  // Other lists may still hold these icons, so they are hidden before the tile lets go of them.
  for (uint32 i = 0; i < m_Icons.size(); ++i)
    if (m_Icons[i]) m_Icons[i]->Hide();
  m_Items.clear();
  m_Icons.clear();
}

// Without free the tile only leaves the view: its contents stay loaded and can be culled again
// without a new load. The area counter is not touched in either case.
void COverlayQuadtreeTile::Clear(bool free) {
  for (uint32 i = 0; i < m_Icons.size(); ++i)
    if (m_Icons[i]) m_Icons[i]->Hide();
  m_VisibleRefs = 0;
  if (!free) return;
  m_Items.clear();
  m_Icons.clear();
  // Makes the next EnsureLoaded ask the owner for the data again.
  m_Loaded = 0;
}

bool COverlayQuadtreeTile::CullingItems(const IQuadtreeCustomizationPtr&, const CVisibilityUtil* view,
                                        TOverlayItemList& out) {
  for (uint32 i = 0; i < m_Items.size(); ++i) {
    const IOverlayItemPtr& item = m_Items[i];
    if (item && view && view->IsRectVisible(item->m_Rect) && !out.push_back(item)) return false;
  }
  return true;
}

// Each icon reached is either listed or hidden, so one that has left the view does not linger from
// an earlier frame. False means only that the list could not grow.
bool COverlayQuadtreeTile::CullingIcons(const IQuadtreeCustomizationPtr&, const CVisibilityUtil* view,
                                        TOverlayIconList& out) {
  for (uint32 i = 0; i < m_Icons.size(); ++i) {
    const IOverlayIconPtr& icon = m_Icons[i];
    if (!icon) continue;
    const bool second = (icon->m_Flags & IOverlayIcon::kSecondHorizon) != 0;
    // Prepare runs last, only for icons in view; an icon that cannot be prepared is hidden like
    // one out of view.
    if (view && view->IsPointVisible(icon->m_X, icon->m_Y, second) && icon->Prepare()) {
      if (!out.push_back(icon)) return false;
    } else {
      icon->Hide();
    }
  }
  return true;
}

bool COverlayQuadtreeTile::EnsureLoaded(const COverlayQuadtreeTilePtr& tile, const IQuadtreeCustomizationPtr& owner) {
  if (!tile || !owner) return true;
  // A load that fails leaves m_Loaded at 0, so the next call tries again; the result is true all
  // the same. UpdateTile runs on every call once the data is there, the loading call included.
  if (!tile->m_Loaded && owner->LoadTileData(tile->m_Items, tile->m_Icons, tile.get())) tile->m_Loaded = 1;
  if (tile->m_Loaded) owner->UpdateTile(tile);
  return true;
}

bool COverlayQuadtreeTile::CollectVisible(const COverlayQuadtreeTilePtr& tile, const IQuadtreeCustomizationPtr& owner,
                                          const CVisibilityUtil* view, TOverlayItemList& items,
                                          TOverlayIconList& icons) {
  if (!tile) return true;
  if (!tile->CullingItems(owner, view, items)) return false;
  return tile->CullingIcons(owner, view, icons);
}

// Lists every visible tile from m_MinLevel down to target, parents along with their children, and
// stops early where the ground is far away. A tile out of view ends its branch without being an
// error.
bool COverlayQuadtreeTile::CollectVisibleTiles(const CVisibilityUtil& view, const TQuadtreeDefinitionPtr& definition,
                                               IQuadtreeCustomization& owner, TOverlayTileVector& out, int32 x,
                                               int32 y, uint32 level, uint32 target) {
  if (!definition) return false;
  recti rect;
  if (!definition->GetTileRect(x, y, level, rect)) return false;
  if (!view.IsRectVisible(rect)) return true;
  if (!Touches(TQuadtreeDefinition::WorldRect(), rect)) return true;
  if (level <= target && level >= definition->m_MinLevel) {
    COverlayQuadtreeTilePtr tile = owner.GetTile(definition, x, y, level);
    if (!tile) return false;
    ++tile->m_VisibleRefs;
    if (!out.push_back(tile)) return false;
    if (level == target) return true;
    // The tile is d levels coarser than the target. With target 14, a tile of level 12 has d = 2:
    // if it lies wholly beyond band 2 its children are not visited, otherwise the descent goes on.
    // Bands are capped at 3, so no tile more than three levels above the target ends a branch this
    // way.
    const int32 d = int32(target - level);
    int32 bands = view.GetDistanceBandCount();
    if (bands > 3) bands = 3;
    if (d <= bands && view.IsBeyondBand(rect, d)) return true;
  }
  for (uint32 q = 0; q < 4; ++q) {
    int32 cx, cy;
    TQuadtreeDefinition::GetChildTile(x, y, q, cx, cy);
    if (!CollectVisibleTiles(view, definition, owner, out, cx, cy, level + 1, target)) return false;
  }
  return true;
}

bool COverlayQuadtreeTile::CollectTilesInArea(TOverlayTileVector& out, const TQuadtreeDefinitionPtr& definition,
                                              IQuadtreeCustomization& owner, const recti& area, int32 x, int32 y,
                                              uint32 level) {
  if (!definition) return false;
  recti rect;
  if (!definition->GetTileRect(x, y, level, rect)) return false;
  if (!Touches(area, rect) || !Touches(TQuadtreeDefinition::WorldRect(), rect)) return true;
  // Coarser levels only lead the way down; a tile is fetched from the owner at m_MaxLevel alone.
  if (level != definition->m_MaxLevel) {
    for (uint32 q = 0; q < 4; ++q) {
      int32 cx, cy;
      TQuadtreeDefinition::GetChildTile(x, y, q, cx, cy);
      if (!CollectTilesInArea(out, definition, owner, area, cx, cy, level + 1)) return false;
    }
    return true;
  }
  COverlayQuadtreeTilePtr tile = owner.GetTile(definition, x, y, level);
  if (!tile) return false;
  // Counted apart from m_VisibleRefs, so the alarm area and the view can hold the same tile
  // independently.
  ++tile->m_AreaRefs;
  return out.push_back(tile);
}

COverlayQuadtreeTilePtr MakeOverlayTile(const TQuadtreeDefinition& definition, int32 x, int32 y, uint32 level) {
  return COverlayQuadtreeTilePtr(new COverlayQuadtreeTile(definition, x, y, level));
}

// Hands out a pointer of its own, so the tile stays alive for the caller even if its entry is
// replaced later; null when the id is not cached.
COverlayQuadtreeTilePtr TOverlayTilesCache::Lookup(uint32 id) {
  COverlayQuadtreeTilePtr* e = data_cache::Lookup(id, true);
  return e ? *e : COverlayQuadtreeTilePtr();
}

bool TOverlayTilesCache::Insert(const COverlayQuadtreeTilePtr& tile) {
  if (!tile) return false;
  COverlayQuadtreeTilePtr* e = nullptr;
  // An entry with the same id takes the new tile in place of the old one. Otherwise Find leaves in
  // e an entry to fill, or null when there is none to give, which is recorded in m_full.
  if (Find(tile->m_Id, e, true)) {
    *e = tile;
    return true;
  }
  if (!e) {
    m_full = true;
    return false;
  }
  *e = tile;
  return true;
}
