// The grid of an overlay quadtree: origin, level-0 grid, deepest tile size,
// levels and the tile-id encoding. The base encoding is the one of the map
// tiles (TQ7MakeTileId): x in L + 4 bits, y in L + 3 bits above it, the
// level marker at bit 2L + 7.
#pragma once
#include "Engine/MapOverlay/OverlayPtr.h"
#include "Platform/DString.h"
#include "Platform/Imaging/Vector.h"

// A range of deepest-level tiles: first column/row and one past the last.
struct TTileRange {
  int32 x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

class TQuadtreeDefinition : public tq7Alloc {
 public:
  // The world in map units (1/100000 degree).
  static const recti& WorldRect();

  TQuadtreeDefinition() = default;
  virtual ~TQuadtreeDefinition() {}

  // Sets all fields; false when the grid does not fit the encoding (the
  // fields are set all the same): for the base encoding a level-0 grid of
  // at most 16 x 8 tiles and a deepest level of at most 12; for any
  // encoding non-empty tiles, a minimum level not past the deepest and at
  // most 32768 columns and rows at the deepest level.
  bool Init(const wchar* name, int32 originX, int32 originY, int32 tilesAcross, int32 tilesDown, int32 tileWidth,
            int32 tileHeight, uint32 maxLevel, uint32 minLevel);

  virtual uint32 GetTileId(int32 x, int32 y, uint32 level) const;
  // A value without a level marker decodes as level 0 with x and y from its
  // low bits (no valid id lacks the marker).
  virtual void DecodeTileId(uint32 id, int32& x, int32& y, uint32& level) const;
  virtual uint32 GetTileLevel(uint32 id) const;

  bool GetTileRect(int32 x, int32 y, uint32 level, recti& rect) const;
  static void GetChildTile(int32 x, int32 y, uint32 quadrant, int32& cx, int32& cy);
  void GetTileRange(TTileRange& range, const recti& rect) const;
  uint32 GetMinLevel() const { return m_MinLevel; }

  tq7PWString m_Name;
  int32 m_OriginX = 0, m_OriginY = 0;
  int32 m_TilesAcross = 0, m_TilesDown = 0;
  int32 m_TileWidth = 0, m_TileHeight = 0;
  uint32 m_MaxLevel = 0;
  uint32 m_MinLevel = 0;

 protected:
  // Whether the grid fits the encoding (base: 16 x 8 at level 0, depth 12).
  virtual bool FitsEncoding() const;
};

typedef TOverlayPtr<TQuadtreeDefinition> TQuadtreeDefinitionPtr;

// The encoding of the marker and POI quadtrees: a 1 x 1 level-0 grid, x and
// y in L bits each, the marker at bit 2L (deepest level 15).
class TMarkersQTDef : public TQuadtreeDefinition {
 public:
  uint32 GetTileId(int32 x, int32 y, uint32 level) const override;
  void DecodeTileId(uint32 id, int32& x, int32& y, uint32& level) const override;
  uint32 GetTileLevel(uint32 id) const override;

 protected:
  bool FitsEncoding() const override;
};
