// The content of one square of the world-wide map grid as the world-wide
// map reader fills it: country borders, lands, waters and city nodes, all in
// absolute map units, and the country test of a position in its lands.
#pragma once
#include <deque>
#include <vector>

#include "Platform/DString.h"
#include "Platform/Imaging/Offscreen.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"

class CTQ7WwmReader;

class CSquareData {
 public:
  enum : uint32 {
    kVisible = 1,
    kCopyCountShift = 1,
    kLoaded = 1 << 9,
    kDetailed = 1 << 10,
    kIndexShift = 17,
    kNoIndex = 16383,
  };
  struct TArea {
    enum : uint32 { kLabelVisible = 1, kLabelled = 2, kLabelOnly = 4, kTriangulated = 16 };
    virtual ~TArea() {}
    std::vector<vec2i> points;  // a closed ring: the last point repeats the first
    recti bounds;
    tq7PWString name;
    int32 nameOffset = -1;
    int32 anchorX = 0, anchorY = 0;
    uint32 flags = 0;
    std::vector<uint16> indexes;  // three per triangle, with kTriangulated

    void UpdateBounds();
    // Five points forming a square of side at most 5000 map units: a
    // placeholder whose name is shown at its middle.
    bool IsSmallSquare() const;
  };
  struct TLandArea : TArea {
    int32 country = -1;
  };
  struct TNode {
    int32 x = 0, y = 0;
    int32 country = 0;
    tq7PWString name;
    uint32 nameOffset = 0;
    int32 population = 0;  // in 100000s, at most 255
    int32 kind = 0;        // 1 for nodes without the node flag
    uint32 flags = 0;
  };
  typedef std::deque<TArea> TAreas;
  typedef std::deque<TLandArea> TLands;
  typedef std::deque<TNode> TNodes;

  // The bitmap a square's texture is made from, shared by all squares: one
  // tile decoded straight into it, or a 4 x 4 atlas of tiles.
  struct TTexture {
    enum : uint32 { kMaxTileSize = 4096 };
    tq7POffscreen m_Texture, m_Tile;
    uint32 m_nNumTex = 0;
    int32 m_nDisplayDepth = 24;  // 16 bits per pixel below 24
    bool SetNumTex(uint32 numTex, uint32 tileSize);
    // Decodes one JPEG tile (into its atlas place i).
    bool LoadTile(const uint8* data, uint32 size, uint32 i);
  };

  uint32 GetIndex() const { return m_nFlags >> kIndexShift; }
  bool IsLoaded() const { return (m_nFlags & kLoaded) != 0; }
  int32 GetCoverId() const { return m_nCoverId; }
  uint32 GetFlags() const { return m_nFlags; }
  // A new index and the shared texture: not loaded, not covered.
  void SetIndex(uint32 index, TTexture* texture = nullptr);
  void SetLoaded() { m_nFlags |= kLoaded; }
  // A loaded square whose cover changes is released first.
  void SetCoverId(int32 id);
  // Drops the content; with forgetIndex the square holds no index.
  void Release(bool forgetIndex);

  // The content reads of a level: each empties its list first; false when
  // the reader fails. A covered square reads its borders and waters from
  // the secondary database, and its covered lands besides the lands.
  bool LoadBorders(CTQ7WwmReader& reader, uint32 level);
  bool LoadLands(CTQ7WwmReader& reader, uint32 level);
  bool LoadWaters(CTQ7WwmReader& reader, uint32 level);
  bool LoadNodes(CTQ7WwmReader& reader, uint32 level);
  // Fills the shared texture: a detailed level-1 square takes the 4 x 4
  // level-0 tiles under it, every other square its own tile.
  bool LoadTexture(CTQ7WwmReader& reader, uint32 level, bool detailed);
  TTexture* GetTexture() const { return m_pTexture; }

  // The country of the first land holding the position (bounds with the
  // right and top edges excluded, then the ring); failing that, with a
  // tolerance above 0, of the first land whose ring passes that near; -1
  // when none.
  int32 GetCountryAt(const vec2i& p, int32 tolerance) const;
  // The land nearest to the position other than the land excludeId: a land
  // holding it gives distance 0 (unless it is the excluded land or has no
  // country, which ends the containment test); otherwise the nearest ring
  // segment decides. id -1 and distance 0x7FFFFFFF when no land is left.
  void FindNearestLandArea(const vec2i& p, int32& id, int32& distance, int32 excludeId) const;

  // Label marks by record kind (0 and 1 the nodes, 2 the lands, 3 the
  // waters) and index: bit 1 collected, bit 0 visible. Other kinds and
  // indexes past the list give 0 and change nothing.
  enum : uint32 { kRecordVisible = 1, kRecordCollected = 2 };
  uint32 IsLabelCollected(uint32 kind, uint32 index) const;
  void SetLabelCollected(uint32 kind, uint32 index);
  void ClearLabelCollected(uint32 kind, uint32 index);
  uint32 IsVisible(uint32 kind, uint32 index) const;

  TAreas m_Borders;
  TLands m_Lands, m_CoveredLands;
  TAreas m_Waters;
  TNodes m_Nodes;

 private:
  uint32* RecordFlags(uint32 kind, uint32 index);
  uint32 m_nFlags = uint32(kNoIndex) << kIndexShift;
  int32 m_nCoverId = 0;
  TTexture* m_pTexture = nullptr;
};

// The south-west corner of a square on the world grid of squares of size
// map units (columns from -18,000,000 to 18,000,000, rows from -9,000,000);
// the grid corner itself for a size that gives no column.
void GetSquareOrigin(vec2i& origin, const CSquareData& square, int32 size);
