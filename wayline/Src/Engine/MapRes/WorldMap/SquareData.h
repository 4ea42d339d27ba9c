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
class CSquareData;
class TLabelItemBase;

// What the squares need of the scene to cull and draw themselves: the map
// controller's camera and the renderer. Shapes are in map units; the
// renderer fills a ring without indexes by its own tessellation.
class IWorldRenderer {
 public:
  enum : int32 { kNoTexture = -1 };
  // The scene animates its view or holds view-state flags: no detail change.
  virtual bool ViewLocked() = 0;
  // The screen position of a map point.
  virtual bool ToScreen(const vec2i& p, vec2& screen) = 0;
  virtual bool IsPointVisible(const vec2i& p) = 0;
  // Satellite imagery is shown instead of the lands and waters.
  virtual bool ImageryShown() = 0;
  // Colour as bytes r, g, b, a (r lowest).
  virtual void SetColour(uint32 rgba) = 0;
  virtual uint32 LayerColour(const char* layer) = 0;
  // The map view's transparency, 255 opaque.
  virtual uint8 Transparency() = 0;
  virtual void SetBlending(bool on) = 0;
  virtual void SetTexturing(bool on) = 0;
  virtual int32 CreateTexture(const tq7POffscreen& bitmap) = 0;
  virtual void BindTexture(int32 id) = 0;
  virtual void DeleteTexture(int32 id) = 0;
  // A filled area (with indexes: three per triangle) or an outline.
  virtual void DrawArea(const vec2i* points, uint32 n, const uint16* indexes, uint32 nIndexes, const vec2* uv,
                        bool filled) = 0;
  virtual void DrawStrip(const vec2i* points, const vec2* uv, uint32 n) = 0;

 protected:
  ~IWorldRenderer() {}
};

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
    std::vector<vec2> uv;  // texture coordinates per point (clipped lands)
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

  enum : int32 { kWorldWidth = 36000000 };
  uint32 GetIndex() const { return m_nFlags >> kIndexShift; }
  bool IsVisible() const { return (m_nFlags & kVisible) != 0; }
  void SetVisible(bool on) { m_nFlags = on ? m_nFlags | kVisible : m_nFlags & ~uint32(kVisible); }
  bool IsDetailed() const { return (m_nFlags & kDetailed) != 0; }
  // In how many world copies the square is seen, and which copy each
  // sighting is (0 central, 1 one world west, 2 one world east).
  uint32 GetCopyCount() const { return m_nFlags >> kCopyCountShift & 3; }
  uint32 GetCopySlot(uint32 k) const { return m_nFlags >> (3 + 2 * k) & 3; }
  void AddCopy(uint32 copy);
  void ClearCopies() { m_nFlags &= ~(uint32(3) << kCopyCountShift); }
  static int32 CopyOffset(uint32 copy) { return copy == 1 ? -kWorldWidth : copy == 2 ? int32(kWorldWidth) : 0; }
  int32 GetTextureId() const { return m_nTexId; }
  void ForgetTexture() { m_nTexId = IWorldRenderer::kNoTexture; }
  // The south-west corner of the square at a level of side S.
  static vec2i Origin(uint32 index, uint32 side);
  bool IsLoaded() const { return (m_nFlags & kLoaded) != 0; }
  int32 GetCoverId() const { return m_nCoverId; }
  uint32 GetFlags() const { return m_nFlags; }
  // A new index and the shared texture: not loaded, not covered.
  void SetIndex(uint32 index, TTexture* texture = nullptr);
  void SetLoaded() { m_nFlags |= kLoaded; }
  // A loaded square whose cover changes is released first.
  void SetCoverId(int32 id);
  // Drops the content (and the texture through the renderer); with
  // forgetIndex the square holds no index.
  void Release(bool forgetIndex, IWorldRenderer* renderer = nullptr);

  // Detail decision of a level-1 square and the label points of its
  // waters and nodes (central copy only).
  void Culling(IWorldRenderer& r, uint32 level, uint32 side, uint32 tileSize, bool clippedLands);
  // false when the texture cannot be had or imagery is shown instead.
  bool RenderLands(IWorldRenderer& r, CTQ7WwmReader& reader, uint32 level, uint32 side, bool flat,
                   bool clippedLands, std::vector<vec2i>& scratch);
  void DrawWaters(IWorldRenderer& r, std::vector<vec2i>& scratch);
  void DrawBorders(IWorldRenderer& r, std::vector<vec2i>& scratch);
  // The square of one copy as n rows of triangle strips (n = 4 detailed,
  // else 2), north row first, v = 0 at the north edge.
  void DrawTexturedQuad(IWorldRenderer& r, uint32 side, uint32 copySlot);
  void SetLandTexCoords(uint32 side);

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
  int32 FindLandAreaAt(const vec2i& p, int32 tolerance) const;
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

  // What the label collection asks of the scene and the world data.
  class ILabelHost {
   public:
    // The scene has a quadtree map manager and its installed maps are shown.
    virtual bool ChecksInstalledMaps() = 0;
    // An installed map covers the country (0 to 254).
    virtual bool HasCountry(int32 country) = 0;
    // The name at a string offset (the main database or the secondary one)
    // into buffer, cut to capacity units with the terminator.
    virtual bool GetString(uint32 offset, bool mainDatabase, wchar* buffer, uint32 capacity) = 0;
    // The camera at or below the map controller's low-altitude threshold.
    virtual bool IsAtLowAltitude() = 0;
    // Hands a label to the label manager's list (which owns it then).
    virtual void AddLabel(TLabelItemBase* label) = 0;
    // The world data's cache of covered countries (255 entries, 255 unknown,
    // 0 shown, other values hidden), reset before each collection.
    virtual uint8* CountryCache() = 0;

   protected:
    ~ILabelHost() {}
  };
  enum : uint32 { kLabelNameUnits = 200 };
  // Appends the labels of the square's cities ("WCIT") and water names
  // ("WWAT") whose records are visible and not yet collected, and marks
  // them collected. Points of countries an installed map covers lose their
  // visible mark.
  void CollectLabels(ILabelHost& host);

  TAreas m_Borders;
  TLands m_Lands, m_CoveredLands;
  TAreas m_Waters;
  TNodes m_Nodes;

 private:
  uint32* RecordFlags(uint32 kind, uint32 index);
  uint32 m_nFlags = uint32(kNoIndex) << kIndexShift;
  void DrawArea(IWorldRenderer& r, const TArea& a, int32 dx, bool filled, const std::vector<vec2>* uv,
                std::vector<vec2i>& scratch);

  int32 m_nCoverId = 0;
  int32 m_nTexId = IWorldRenderer::kNoTexture;
  TTexture* m_pTexture = nullptr;
};

// The south-west corner of a square on the world grid of squares of size
// map units (columns from -18,000,000 to 18,000,000, rows from -9,000,000);
// the grid corner itself for a size that gives no column.
void GetSquareOrigin(vec2i& origin, const CSquareData& square, int32 size);
