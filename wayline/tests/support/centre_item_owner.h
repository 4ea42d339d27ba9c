// An overlay whose one item is a plain (untextured) strip over a rectangle,
// in the colour given, living in the deepest tile that holds a centre
// point; the owner keeps the tiles it was asked to load and the items
// count their drawings.
#pragma once
#include <vector>

#include "Engine/MapOverlay/OverlayCanvas.h"
#include "support/overlay_owner.h"

namespace wayline_test {

class PlainOverlayItem : public IOverlayItem {
 public:
  PlainOverlayItem(const recti& r, uint32 colour) : IOverlayItem(r, colour) {}
  bool Draw(IOverlayCanvas& canvas) override {
    canvas.DisableState(IOverlayCanvas::kTextureState);
    const vec2i v[4] = {vec2i(m_Rect.left, m_Rect.top) * 32, vec2i(m_Rect.right, m_Rect.top) * 32,
                        vec2i(m_Rect.left, m_Rect.bottom) * 32, vec2i(m_Rect.right, m_Rect.bottom) * 32};
    ++draws;
    return canvas.DrawArea(v, nullptr, 4);
  }
  static inline int draws = 0;
};

class CentreItemOwner : public overlay_test::TestOwner {
 public:
  CentreItemOwner(const vec2i& centre, const recti& item, uint32 colour)
      : m_centre(centre), m_item(item), m_colour(colour) {}
  bool LoadTileData(TOverlayItemList& items, TOverlayIconList&, COverlayQuadtreeTile* tile) override {
    loaded.push_back(tile->m_Id);
    const recti& r = tile->m_TileRect;
    if (m_centre.x >= r.left && m_centre.x < r.right && m_centre.y >= r.top && m_centre.y < r.bottom)
      items.push_back(IOverlayItemPtr(new PlainOverlayItem(m_item, m_colour)));
    return true;
  }
  std::vector<uint32> loaded;

 private:
  vec2i m_centre;
  recti m_item;
  uint32 m_colour;
};

}  // namespace wayline_test
