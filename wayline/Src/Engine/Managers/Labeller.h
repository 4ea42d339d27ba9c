// The per-frame memory of label placement: a half-resolution collision mask in
// which placed labels, shields and lines are marked, and an index of the
// names already placed, so the same name is not shown twice close together.
#pragma once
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
