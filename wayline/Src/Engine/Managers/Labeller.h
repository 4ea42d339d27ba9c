// The per-frame memory of label placement: a half-resolution collision mask in
// which placed labels, shields and lines are marked, and an index of the
// names already placed, so the same name is not shown twice close together.
#pragma once
#include <cmath>

#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"

// One straight piece of a text path: start (screen pixels), unit direction
// and length.
struct TMaskProbe {
  float x, y;
  float dx, dy;
  float len;
};

// One bit per cell, a cell covering 2 x 2 screen pixels; the mask rectangle
// reaches half a screen beyond every edge.
class TLabelMask {
 public:
  enum : uint32 { kFlagHit = 0x2, kFlagOutside = 0x200 };

  TLabelMask();
  ~TLabelMask() { Release(); }
  TLabelMask(const TLabelMask&) = delete;
  TLabelMask& operator=(const TLabelMask&) = delete;

  void Release();
  // Row and path sampling of about half a millimetre plus two pixels.
  void SetSampling(uint32 dpi);
  // False when the bitmap cannot be allocated (there is none then).
  bool Resize(const recti& rc);
  void Clear();
  // Screen rectangle, right and bottom exclusive. The caller sets the dirty flag.
  void MarkRect(int32 x1, int32 y1, int32 x2, int32 y2);
  void MarkPolygon(const vec2i* pts, int32 n);
  void MarkPolyline(const vec2i* pts, int32 n, float width);
  int32 TestRect(const recti& rc) const;
  int32 TestPath(const TMaskProbe* segs, int32 n, uint32& flags) const;

  void SetDirty() { m_bDirty = 1; }
  const recti& GetRect() const { return m_rcMask; }
  int32 GetStride() const { return m_nStride; }
  const uint8* GetBits() const { return m_pBits; }
  int32 GetRowStep() const { return m_nRowStep; }
  int32 GetPathStep() const { return m_nPathStep; }
  int32 GetOffsetX() const { return m_nOffsetX; }
  int32 GetOffsetY() const { return m_nOffsetY; }
  bool IsDirty() const { return m_bDirty != 0; }
  bool IsSet(int32 cx, int32 cy) const;

 private:
  void SetSpan(int32 row, int32 x1, int32 x2);          // x2 inclusive
  bool TestSpan(int32 row, int32 x1, int32 x2) const;   // x2 inclusive
  void FillPolygon(const vec2i* pts, int32 n);
  vec2i ToCell(int32 x, int32 y) const { return vec2i(m_nOffsetX + (x >> 1), m_nOffsetY + (y >> 1)); }

  recti m_rcMask;
  int32 m_nStride;
  uint8 m_bDirty;
  uint8* m_pBits;
  int32 m_nRowStep;
  int32 m_nPathStep;  // 16.16 pixels
  int32 m_nOffsetX, m_nOffsetY;
  vec2i* m_pPoints;
  int32 m_nPointsCap;
};

struct TLabelNameEntry {
  uint32 m_nHash;
  int32 m_nX, m_nY;
  uint32 m_nOwner;  // kAnyOwner matches every owner
};

// Placed names ordered by text hash; equal hashes keep their insertion order.
class TLabelNameIndex {
 public:
  enum : uint32 { kAnyOwner = 0xFFFFFFFFu };

  void Clear();
  // Near range: unit x 75 in the navigation style, else unit x 300; far
  // range: the larger of a and b.
  void SetRanges(const int32& unit, const int32& a, const int32& b, bool navigationStyle);
  void Add(const wchar* text, const vec2i& pos, uint32 owner) { AddHash(HashText(text), pos, owner); }
  void AddHash(uint32 hash, const vec2i& pos, uint32 owner);
  int32 Contains(const wchar* text, const vec2i& pos, bool bCheckOwner, uint32 owner) const {
    return ContainsHash(HashText(text), pos.x, pos.y, bCheckOwner, owner);
  }
  int32 ContainsHash(uint32 hash, int32 x, int32 y, bool bCheckOwner, uint32 owner) const;
  void CopyFrom(const TLabelNameIndex& other);
  // Byte-wise hash of the text's UTF-16LE form: h = h x 31 + byte.
  static uint32 HashText(const wchar* text);

  uint32 Count() const { return m_nCount; }
  bool AllocFailed() const { return m_bAllocFailed != 0; }
  int32 NearRange() const { return m_nNearRange; }
  void SetNearRange(int32 r) { m_nNearRange = r; }
  int32 FarRange() const { return m_nFarRange; }
  const TLabelNameEntry* Entries() const { return m_entries.begin(); }

 private:
  const TLabelNameEntry* FirstOf(uint32 hash) const;

  tq7std::vector<TLabelNameEntry> m_entries;
  uint32 m_bAllocFailed = 0;
  uint32 m_nCount = 0;
  int32 m_nNearRange = 0;
  int32 m_nFarRange = 0;
};

// ---------------------------------------------------------------------------
// Line labels: a text written along a polyline in glyph runs.

// Element 0: the start point (len 0); element i >= 1: the unit direction of
// segment i and its length.
struct TLabelPathPoint {
  float x, y, len;
};
struct TLabelPath {
  tq7std::vector<TLabelPathPoint> points;
  float length = 0;
};

// One run of characters along one direction: reference point (the path
// point offset by half the font height along the left normal), unit
// direction and length along it.
struct TLabelGlyph {
  const wchar* text;
  int32 count;
  float x, y;
  float dx, dy;
  float width;
};

// Tilt of a world label: its direction and the cosine and sine of the angle.
struct TLabelTilt {
  float dx, dy, c, s;
};

// Failure flags of line label placement.
enum : uint32 {
  kLabelNotShown = 0x0001, kLabelCollision = 0x0002, kLabelAnchorRule = 0x0004, kLabelBend = 0x0008,
  kLabelTotalTurn = 0x0010, kLabelOverhang = 0x0020, kLabelRank = 0x0040, kLabelDuplicate = 0x0080,
  kLabelFlipped = 0x0100, kLabelOutside = 0x0200, kLabelBehindHorizon = 0x0400, kLabelInvisible = 0x0800,
  kLabelWrongMode = 0x1000, kLabelScreenPrecheck = 0x2000, kLabelDeleted = 0x4000, kLabelFadingOut = 0x8000,
  kLabelFitFailures = 0x7E, kLabelAllFailures = 0xFCFF, kLabelRetryOnViewChange = 0x7C, kLabelBendFailures = 0x18,
};

// The probe from a to b.
TMaskProbe MakePathStep(const vec2& a, const vec2& b);
// 1 on success, 0 with fewer than two points. Tolerance > 0 drops vertices
// whose turn, weighed by the leg before them, stays below it.
int32 BuildLabelPath(const vec2* pts, int32 n, float tolerance, TLabelPath& out);
// Reverses the segments; bMoveStart moves the start point to the last vertex
// and negates the directions first.
void ReverseLabelPath(TLabelPath& path, bool bMoveStart);
// The point of segment a -> b at distance r from c (the larger root); false
// (reported) when there is none.
bool ChordPoint(const vec2& c, float r, const vec2& a, const vec2& b, vec2& out);
// The path point at distance d (clamped to the path); false beyond its end.
bool LabelPathPoint(const TLabelPath& path, float d, vec2& out);

// What a line labeller asks of its owner: the collision mask, the local
// frame and its projection to the screen, the clip line, the camera, and
// the renderer's colours and glyph-run drawing.
class ILineLabelOwner {
 public:
  virtual ~ILineLabelOwner() {}
  virtual TLabelMask& GetLabelMask() = 0;
  // The frame (screen pixels) that every glyph of a name must lie in; false
  // when the owner sets none.
  virtual bool GetFrameRect(recti& frame) {
    (void)frame;
    return false;
  }
  // Local world units to screen pixels (rounded to whole pixels or not).
  virtual vec2 ProjectToScreen(const vec2& local, bool round) {
    return round ? vec2(float(std::lround(local.x)), float(std::lround(local.y))) : local;
  }
  virtual bool IsClipLineActive() { return false; }
  virtual bool IsBeyondClipLine(const vec2& local) {
    (void)local;
    return false;
  }
  virtual vec2 GetCameraRight() { return vec2(1, 0); }
  virtual bool IsPerspective() { return false; }
  virtual float GetCameraPitch() { return 0; }
  // Local units of a length in pixels.
  virtual float PixelsToLocal(float pixels) { return pixels; }
  // The local frame: map units of the local origin and the horizontal scale.
  virtual vec2i GetFrameCentre() { return vec2i(0, 0); }
  virtual float GetHorizontalScale() { return 1; }
  virtual bool IsMapRectVisible(const recti& mapRect) {
    (void)mapRect;
    return true;
  }
  virtual float GetHaloWidth() { return 0; }
  virtual uint32 GetColor() { return 0xFF000000u; }
  virtual void SetColor(uint32 argb) { (void)argb; }
  virtual uint32 GetOutlineColor() { return 0xFFFFFFFFu; }
  virtual void DrawGlyphRuns(const TLabelGlyph* runs, uint32 n, float halo, uint32 outline, const TLabelTilt* tilt) {
    (void)runs, (void)n, (void)halo, (void)outline, (void)tilt;
  }
};

class CLineLabeller {
 public:
  CLineLabeller() {}
  CLineLabeller(const CLineLabeller&) = delete;
  CLineLabeller& operator=(const CLineLabeller&) = delete;

  // Fills m_glyphs and, unless it failed in strict mode, draws.
  uint32 Place(const TLabelPath& path, const float offsets[2], float extension, uint32 flipped);
  uint32 ScanSpan(const TLabelPath& path, const float span[2], vec2& direction, rectf& rect);
  uint32 FitGlyphs(const TLabelPath& path, float start, tq7std::vector<TLabelGlyph>& out);
  // 1 when a tilt applies.
  int32 ComputeLabelTilt(const tq7std::vector<TLabelGlyph>& glyphs, TLabelTilt& tilt, const vec2& right, float pitch);
  // Every run of m_glyphs marked.
  void CommitGlyphs() {
    for (const TLabelGlyph& g : m_glyphs) CommitGlyph(g);
  }
  void Release() { m_glyphs = tq7std::vector<TLabelGlyph>(); }
  // The box a run marks in the collision mask: four corners from its
  // reference point, along the run and back across it.
  void GlyphBox(const TLabelGlyph& run, vec2 corners[4]) const {
    RunBox(vec2(run.x, run.y), vec2(run.dx, run.dy), run.width, m_boxMargin, m_boxHeight, false, corners);
  }

  virtual void DrawGlyphs(const tq7std::vector<TLabelGlyph>& glyphs) = 0;
  virtual void CommitGlyph(const TLabelGlyph& run) = 0;
  virtual int32 TestPolyline(const vec2* pts, int32 n, uint32& flags) = 0;
  virtual int32 TestGlyphRun(const vec2& start, const vec2& dir, float width, uint32& flags) = 0;
  virtual bool IsUpsideDown(const vec2& dir, uint32 flipped) = 0;
  virtual bool IsVisible(const rectf& rc) = 0;
  virtual void SetFontHeight(float h) = 0;
  virtual void Reserved() {}

  ILineLabelOwner* m_pLabeller = nullptr;
  tq7std::vector<TLabelGlyph> m_glyphs;
  float m_fontHeight = 0, m_halfHeight = 0, m_boxHeight = 0, m_bigBoxHeight = 0, m_boxMargin = 0, m_bigBoxMargin = 0;
  float m_textWidth = 0;
  const wchar* m_pText = nullptr;
  const float* m_pAdvances = nullptr;
  float m_maxBend = 0;
  uint8 m_bBigBox = 0;
  uint32 m_alpha = 255;
  uint8 m_bStrict = 0;
  uint8 m_bCheck = 1;
  vec2 m_spanStart, m_spanEnd;
  rectf m_spanRect;  // of the last Place
  uint8 m_bDrawn = 0;  // the last Place drew m_glyphs

 protected:
  ~CLineLabeller() {}
  void SetMetrics(float h, float padding);
  // The corners of a run's box from point p (the tested box when bTest).
  void RunBox(const vec2& p, const vec2& d, float w, float margin, float height, bool centred, vec2 corners[4]) const;
  // The four (six with the big box) edges of the tested box.
  int32 BoxEdges(const vec2 c[4], vec2 from[6], vec2 to[6]) const;
};

// Labels in the owner's flat local world plane.
class CWorldLineLabeller : public CLineLabeller {
 public:
  void DrawGlyphs(const tq7std::vector<TLabelGlyph>& glyphs) override;
  void CommitGlyph(const TLabelGlyph& run) override;
  int32 TestPolyline(const vec2* pts, int32 n, uint32& flags) override;
  int32 TestGlyphRun(const vec2& start, const vec2& dir, float width, uint32& flags) override;
  bool IsUpsideDown(const vec2& dir, uint32 flipped) override;
  bool IsVisible(const rectf& rc) override;
  void SetFontHeight(float h) override;
};

// Labels in screen pixels; a label must touch m_screenRect.
class CScreenLineLabeller : public CLineLabeller {
 public:
  void DrawGlyphs(const tq7std::vector<TLabelGlyph>& glyphs) override;
  void CommitGlyph(const TLabelGlyph& run) override;
  int32 TestPolyline(const vec2* pts, int32 n, uint32& flags) override;
  int32 TestGlyphRun(const vec2& start, const vec2& dir, float width, uint32& flags) override;
  bool IsUpsideDown(const vec2& dir, uint32 flipped) override;
  bool IsVisible(const rectf& rc) override;
  void SetFontHeight(float h) override;
  int32 m_screenRect[4] = {0, 0, 0, 0};
};
