/*
 * Converts between tile coordinates, map rectangles and packed 32-bit tile ids for a quadtree grid
 * whose deepest tile size is fixed and whose tiles double in width and height with each level up.
 * Init fills the fields and reports whether the grid suits the id layout, asking the virtual
 * FitsEncoding last. The id functions check no ranges themselves, so an id has meaning for a grid
 * that Init accepted and a tile inside it.
 */
#include "Engine/MapOverlay/QuadtreeDefinition.h"

#include "Platform/System.h"

const recti& TQuadtreeDefinition::WorldRect() {
  static const recti world(-18000000, -9000000, 18000000, 9000000);
  return world;
}

bool TQuadtreeDefinition::Init(const wchar* name, int32 originX, int32 originY, int32 tilesAcross, int32 tilesDown,
                               int32 tileWidth, int32 tileHeight, uint32 maxLevel, uint32 minLevel) {
  m_Name.Assign(name);
  m_OriginX = originX, m_OriginY = originY;
  m_TilesAcross = tilesAcross, m_TilesDown = tilesDown;
  m_TileWidth = tileWidth, m_TileHeight = tileHeight;
  m_MaxLevel = maxLevel, m_MinLevel = minLevel;
  if (tilesAcross <= 0 || tilesDown <= 0 || tileWidth <= 0 || tileHeight <= 0 || minLevel > maxLevel) return false;
  // Bounding the depth first keeps the 64-bit shifts below from overflowing.
  if (maxLevel > 15) return false;
  // columns and rows are 16-bit signed values
  if ((int64(tilesAcross) << maxLevel) > 32768 || (int64(tilesDown) << maxLevel) > 32768) return false;
  return FitsEncoding();
}

bool TQuadtreeDefinition::FitsEncoding() const { return m_TilesAcross <= 16 && m_TilesDown <= 8 && m_MaxLevel <= 12; }

// Tile (3, 1) of level 1 gives 3 | (1 << 5) | (1 << 9) = 547. The marker is the highest set bit of
// a valid id, so GetTileLevel can scan down from bit 31 and stop at the first hit.
uint32 TQuadtreeDefinition::GetTileId(int32 x, int32 y, uint32 level) const {
  return uint32(x) | (uint32(y) << (level + 4)) | (1u << (2 * level + 7));
}

uint32 TQuadtreeDefinition::GetTileLevel(uint32 id) const {
  for (uint32 k = 0; k <= 12; ++k)
    if (id & (1u << (31 - 2 * k))) return 12 - k;
  return 0;
}

void TQuadtreeDefinition::DecodeTileId(uint32 id, int32& x, int32& y, uint32& level) const {
  level = GetTileLevel(id);
  const uint32 xBits = level + 4, yBits = level + 3;
  x = int32(id & ((1u << xBits) - 1));
  y = int32((id >> xBits) & ((1u << yBits) - 1));
}

bool TQuadtreeDefinition::GetTileRect(int32 x, int32 y, uint32 level, recti& rect) const {
  if (level > m_MaxLevel || level > 30) return false;
  if (x < 0 || y < 0 || int64(x) >= (int64(m_TilesAcross) << level) || int64(y) >= (int64(m_TilesDown) << level))
    return false;
  // With a deepest width of 100 and m_MaxLevel 3, a level-1 tile is 100 << 2 = 400 wide.
  const int64 w = int64(m_TileWidth) << (m_MaxLevel - level), h = int64(m_TileHeight) << (m_MaxLevel - level);
  const int64 x0 = m_OriginX + w * x, y0 = m_OriginY + h * y;
  rect = recti(int32(x0), int32(y0), int32(x0 + w), int32(y0 + h));
  return true;
}

// Quadrant 0 is the child with the larger x and y; 1, 2 and 3 follow by way of the smaller y.
void TQuadtreeDefinition::GetChildTile(int32 x, int32 y, uint32 quadrant, int32& cx, int32& cy) {
  switch (quadrant & 3) {
    case 0: cx = 2 * x + 1, cy = 2 * y + 1; break;
    case 1: cx = 2 * x + 1, cy = 2 * y; break;
    case 2: cx = 2 * x, cy = 2 * y; break;
    default: cx = 2 * x, cy = 2 * y + 1; break;
  }
}

// The right and bottom edges of rect are exclusive: with origin 0 and width 100, a rect from 0 to
// 200 gives columns 0 to 2, one past the last. The range is not clamped to the grid.
void TQuadtreeDefinition::GetTileRange(TTileRange& range, const recti& rect) const {
  if (m_TileWidth <= 0 || m_TileHeight <= 0) {
    range = TTileRange();
    return;
  }
  range.x0 = (rect.left - m_OriginX) / m_TileWidth;
  range.x1 = (rect.right - 1 - m_OriginX) / m_TileWidth + 1;
  range.y0 = (rect.top - m_OriginY) / m_TileHeight;
  range.y1 = (rect.bottom - 1 - m_OriginY) / m_TileHeight + 1;
}

bool TMarkersQTDef::FitsEncoding() const { return m_TilesAcross == 1 && m_TilesDown == 1 && m_MaxLevel <= 15; }

uint32 TMarkersQTDef::GetTileId(int32 x, int32 y, uint32 level) const {
  return uint32(x) | (uint32(y) << level) | (1u << (2 * level));
}

uint32 TMarkersQTDef::GetTileLevel(uint32 id) const {
  for (uint32 k = 0; k <= 15; ++k)
    if (id & (1u << (30 - 2 * k))) return 15 - k;
  return 0;
}

void TMarkersQTDef::DecodeTileId(uint32 id, int32& x, int32& y, uint32& level) const {
  level = GetTileLevel(id);
  TQ7_ASSERT_TEXT(level <= m_MaxLevel, "nLevel <= m_MaxLevel");
  const uint32 mask = level ? (1u << level) - 1 : 0;
  x = int32(id & mask);
  y = int32((id >> level) & mask);
}
