// A test owner of an overlay quadtree: a base-encoding grid of settable
// size, visibility, timer period and target level, tiles kept in the
// overlay tile cache of either rule, and a journal of what the quadtree
// asked of it.
#pragma once
#include <string>
#include <vector>

#include "Engine/MapOverlay/OverlayCanvas.h"
#include "Engine/MapOverlay/OverlayQuadtree.h"

namespace overlay_test {

// An item that draws one textured strip over its rectangle.
class TestItem : public IOverlayItem {
 public:
  // The journal is borrowed and may be null. Items made by TestOwner point at the owner's journal,
  // so they must not be drawn after the owner is gone.
  TestItem(const recti& r, uint32 colour, std::vector<std::string>* journal, bool fails = false)
      : IOverlayItem(r, colour), journal(journal), fails(fails) {}
  bool Draw(IOverlayCanvas& canvas) override {
    // Written before the fails check, so a draw that is made to fail still appears in the journal.
    if (journal) journal->push_back("draw " + std::to_string(m_Rect.left) + "," + std::to_string(m_Rect.top));
    if (fails) return false;
    // Corners go top left, top right, bottom left, bottom right, the zigzag order of a triangle
    // strip. The texture pairs in t follow the same order, so reordering one means reordering the
    // other.
    const vec2i v[4] = {vec2i(m_Rect.left, m_Rect.top) * 32, vec2i(m_Rect.right, m_Rect.top) * 32,
                        vec2i(m_Rect.left, m_Rect.bottom) * 32, vec2i(m_Rect.right, m_Rect.bottom) * 32};
    const float t[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    return canvas.DrawArea(v, t, 4);
  }
  std::vector<std::string>* journal;
  bool fails;
};

class TestIcon : public IOverlayIcon {
 public:
  TestIcon(int32 x, int32 y) : IOverlayIcon(x, y) {}
  tq7POffscreen* GetImage() override { return nullptr; }
  uint32 GetIconId() const override { return 1; }
  // The comma operator counts the call first and then returns canShow, so refused calls are
  // counted too.
  bool Prepare() override { return ++prepared, canShow; }
  void Hide() override { ++hidden; }
  bool MatchesAlarm(IOverlayAlarmQuery&) override { return matches; }
  // The result points into the headings vector without copying it, so changing the vector
  // afterwards can leave the pointer dangling.
  THeadings GetMarkerHeadings() const override {
    THeadings h;
    h.values = headings.data();
    h.count = uint32(headings.size());
    return h;
  }
  bool canShow = true, matches = true;
  int prepared = 0, hidden = 0;
  std::vector<int32> headings;
};

class TestOwner : public IQuadtreeCustomization {
 public:
  explicit TestOwner(uint32 cacheCapacity = 48,
                     TOverlayTilesCache::TRule rule = TOverlayTilesCache::eMarkerRule)
      : cache(cacheCapacity, 0.5f, rule), ruleValue(rule) {}
  // Starts one descent from each level 0 tile, row by row, down to the target level, with this
  // owner as the customization. A failure stops the walk at once and leaves the tiles gathered so
  // far in out.
  bool CollectVisibleTiles(TOverlayTileVector& out, const TQuadtreeView& view,
                           const IQuadtreeCustomizationPtr&) override {
    journal.push_back("collect");
    if (failCollect) return false;
    const TQuadtreeDefinition& d = *view.definition;
    for (int32 y = 0; y < d.m_TilesDown; ++y)
      for (int32 x = 0; x < d.m_TilesAcross; ++x)
        if (!COverlayQuadtreeTile::CollectVisibleTiles(*view.visibility, view.definition, *this, out, x, y, 0,
                                                       target))
          return false;
    return true;
  }
  bool CollectTilesInArea(TOverlayTileVector& out, const TQuadtreeDefinitionPtr& d, const recti& area) override {
    for (int32 y = 0; y < d->m_TilesDown; ++y)
      for (int32 x = 0; x < d->m_TilesAcross; ++x)
        if (!COverlayQuadtreeTile::CollectTilesInArea(out, d, *this, area, x, y, 0)) return false;
    return true;
  }
  bool LoadTileData(TOverlayItemList& items, TOverlayIconList& icons, COverlayQuadtreeTile* tile) override {
    journal.push_back("load " + std::to_string(tile->m_Id));
    if (itemsPerTile) {
      const recti& r = tile->m_TileRect;
      // The item is inset by a quarter of the tile on each side: a tile from 0 to 400 gets an item
      // from 100 to 300.
      const int32 w = r.Width() / 4, h = r.Height() / 4;
      items.push_back(IOverlayItemPtr(new TestItem(recti(r.left + w, r.top + h, r.right - w, r.bottom - h),
                                                   itemColour, &journal)));
    }
    // Left and top edges belong to the tile, right and bottom edges do not, so an icon on a shared
    // border lands in one tile: x = 100 goes to 100..200, not 0..100. Each load makes new icons,
    // whose prepared and hidden counts start at 0.
    for (const vec2i& p : iconsAt)
      if (p.x >= tile->m_TileRect.left && p.x < tile->m_TileRect.right && p.y >= tile->m_TileRect.top &&
          p.y < tile->m_TileRect.bottom)
        icons.push_back(IOverlayIconPtr(new TestIcon(p.x, p.y)));
    return true;
  }
  // Only notes the id; the tile is not taken out of the cache here.
  void ReleaseTile(const COverlayQuadtreeTilePtr& tile, bool) override { released.push_back(tile->m_Id); }
  void ReleaseAllTiles() override {}
  void UpdateTile(const COverlayQuadtreeTilePtr&) override { ++updates; }
  // Looks in the cache first and makes a tile only on a miss, so repeated calls share one tile as
  // long as it stays cached. A null from MakeOverlayTile is passed on to the caller.
  COverlayQuadtreeTilePtr GetTile(const TQuadtreeDefinitionPtr& d, int32 x, int32 y, uint32 level) override {
    const uint32 id = d->GetTileId(x, y, level);
    COverlayQuadtreeTilePtr tile = cache.Lookup(id);
    if (tile) return tile;
    tile = MakeOverlayTile(*d, x, y, level);
    if (!tile) return tile;
    // When the cache refuses the tile, the traffic rule returns null, while the marker rule still
    // hands out the tile uncached, so a later call for the same place misses again and makes
    // another.
    if (!cache.Insert(tile)) {
      ++uncached;
      if (ruleValue == TOverlayTilesCache::eTrafficRule) return COverlayQuadtreeTilePtr();
    }
    return tile;
  }
  void RequestMissingData() override { ++requests; }
  bool IsVisible() override { return visible; }
  void AfterDrawItems() override { journal.push_back("after draw"); }
  void BeginIconsPass() override { ++passes; }
  bool CanPickIcons() override { return false; }
  bool CanPickItems() override { return false; }
  bool IsGroupingEnabled() override { return false; }
  uint32 GetPickRadius() override { return 0; }
  bool AddPickedIcon(IOverlaySelection*, const IOverlayIconPtr&, bool) override { return false; }
  bool PickItems(IOverlaySelection*, const recti&) override { return false; }
  uint32 GetTimerInterval() override { return interval; }
  const uint32* GetLabelStyle() override { return style; }
  int32 GetHorizonType(bool second) override { return second ? 8 : 7; }
  void Reset() override { journal.push_back("reset"); }

  TOverlayTilesCache cache;
  TOverlayTilesCache::TRule ruleValue;
  uint32 target = 0;
  bool visible = true, failCollect = false;
  uint32 interval = 0xFFFFFFFFu;
  bool itemsPerTile = true;
  uint32 itemColour = 0xFF0000FFu;
  std::vector<vec2i> iconsAt;
  // Shared with the items this owner loads, so collect, load, draw and after draw entries stand in
  // the order they happened.
  std::vector<std::string> journal;
  std::vector<uint32> released;
  int updates = 0, requests = 0, passes = 0, uncached = 0;
  uint32 style[2] = {103, 0};
};

// A canvas that writes what it is asked into a journal.
class JournalCanvas : public IOverlayCanvas {
 public:
  void BeginBatch(int32 mode, int32 flag) override { Log("batch " + std::to_string(mode) + " " + std::to_string(flag)); }
  void FlushBatch() override { Log("flush"); }
  // Answers from the bits set through EnableState and DisableState and writes nothing to the
  // journal, so queries do not disturb an expected sequence.
  bool IsStateEnabled(uint32 state) override { return (on & state) != 0; }
  void EnableState(uint32 state) override {
    // Logged even when the bit is already set, so redundant state changes stay visible to a test.
    Log("enable " + std::to_string(state));
    on |= state;
  }
  void DisableState(uint32 state) override {
    Log("disable " + std::to_string(state));
    on &= ~state;
  }
  void BindTexture(int32 texture) override { Log("texture " + std::to_string(texture)); }
  void SetColour(uint32 colour, bool apply) override {
    char b[32];
    // Eight hex digits and then the flag: 0xFF0000FF with apply set gives "colour ff0000ff 1",
    // well within the 32 bytes.
    snprintf(b, sizeof b, "colour %08x %d", colour, apply ? 1 : 0);
    Log(b);
  }
  // Records only the number of vertices, not their values; a TestItem gives "area 4".
  bool DrawArea(const vec2i*, const float*, int32 n) override {
    Log("area " + std::to_string(n));
    return true;
  }
  // Without a journal the entries are dropped, but the state bits are still tracked.
  void Log(const std::string& s) {
    if (journal) journal->push_back(s);
  }
  std::vector<std::string>* journal = nullptr;
  uint32 on = 0;
};

}  // namespace overlay_test
