#include "Engine/Managers/Labeller.h"

#include <cmath>
#include <cstring>

#include "Platform/TQ7MemMgr.h"

namespace {

// Bits lo..hi (0..7, inclusive) of one byte.
inline uint8 BitRange(int32 lo, int32 hi) { return uint8((0xFFu << lo) & (0xFFu >> (7 - hi))); }

inline int32 RoundHalfAway(float v) { return int32(std::lround(v)); }

// Rows of one polygon row hold at most this many edge crossings; further ones
// are ignored (the callers mark quadrilaterals, which give at most four).
const int32 kMaxCrossings = 10;

}  // namespace

TLabelMask::TLabelMask()
    : m_rcMask(), m_nStride(0), m_bDirty(1), m_pBits(nullptr), m_nRowStep(0), m_nPathStep(0),
      m_nOffsetX(0), m_nOffsetY(0), m_pPoints(nullptr), m_nPointsCap(0) {}

void TLabelMask::Release() {
  TQ7Free(m_pBits);
  TQ7Free(m_pPoints);
  m_pBits = nullptr;
  m_pPoints = nullptr;
  m_nPointsCap = 0;
  m_rcMask = recti();
  m_nStride = 0;
}

void TLabelMask::SetSampling(uint32 dpi) {
  int32 k = RoundHalfAway(float(dpi) * 0.5f / 25.4f) + 2;
  m_nRowStep = k >> 1;
  m_nPathStep = k * 65536;
}

bool TLabelMask::Resize(const recti& rc) {
  m_nOffsetX = (2 * rc.right) >> 3;
  m_nOffsetY = (2 * rc.bottom) >> 3;
  if (rc == m_rcMask) {
    m_bDirty = 1;
    return true;
  }
  m_rcMask = rc;
  int32 w = std::abs(rc.right - rc.left), h = std::abs(rc.bottom - rc.top);
  if (w != 0 && h != 0) {
    m_nStride = (2 * w + 7) / 8;
    TQ7Free(m_pBits);
    m_pBits = static_cast<uint8*>(TQ7Alloc(uint32(m_nStride) * uint32(h)));
    if (!m_pBits) return false;
  }
  m_bDirty = 1;
  return true;
}

void TLabelMask::Clear() {
  if (!m_pBits || !m_bDirty) return;
  m_bDirty = 0;
  std::memset(m_pBits, 0, size_t(m_nStride) * size_t(std::abs(m_rcMask.bottom - m_rcMask.top)));
}

bool TLabelMask::IsSet(int32 cx, int32 cy) const {
  if (!m_pBits || !m_rcMask.Contains(vec2i(cx, cy))) return false;
  return (m_pBits[cy * m_nStride + (cx >> 3)] >> (cx & 7)) & 1;
}

void TLabelMask::SetSpan(int32 row, int32 x1, int32 x2) {
  uint8* p = m_pBits + row * m_nStride;
  int32 b1 = x1 >> 3, b2 = x2 >> 3;
  if (b1 == b2) {
    p[b1] |= BitRange(x1 & 7, x2 & 7);
    return;
  }
  p[b1] |= BitRange(x1 & 7, 7);
  if (b2 - b1 > 1) std::memset(p + b1 + 1, 0xFF, size_t(b2 - b1 - 1));
  p[b2] |= BitRange(0, x2 & 7);
}

bool TLabelMask::TestSpan(int32 row, int32 x1, int32 x2) const {
  const uint8* p = m_pBits + row * m_nStride;
  int32 b1 = x1 >> 3, b2 = x2 >> 3;
  if (b1 == b2) return (p[b1] & BitRange(x1 & 7, x2 & 7)) != 0;
  if (p[b1] & BitRange(x1 & 7, 7)) return true;
  for (int32 b = b1 + 1; b < b2; ++b)
    if (p[b]) return true;
  return (p[b2] & BitRange(0, x2 & 7)) != 0;
}

void TLabelMask::MarkRect(int32 x1, int32 y1, int32 x2, int32 y2) {
  if (!m_pBits) return;
  vec2i a = ToCell(x1, y1), b = ToCell(x2, y2);
  recti r(a.x, a.y, b.x, b.y);
  if (!r.Intersect(m_rcMask) || r.Width() <= 0 || r.Height() <= 0) return;
  for (int32 y = r.top; y < r.bottom; ++y) SetSpan(y, r.left, r.right - 1);
}

void TLabelMask::MarkPolygon(const vec2i* pts, int32 n) {
  if (!m_pBits) return;
  m_bDirty = 1;
  FillPolygon(pts, n);
}

void TLabelMask::FillPolygon(const vec2i* pts, int32 n) {
  if (n > 1 && pts[n - 1].x == pts[0].x && pts[n - 1].y == pts[0].y) --n;
  if (n < 1) return;
  if (m_nPointsCap < n) {
    vec2i* grown = static_cast<vec2i*>(TQ7Alloc(uint32(n) * uint32(sizeof(vec2i))));
    if (!grown) return;  // nothing is marked without room for the points
    TQ7Free(m_pPoints);
    m_pPoints = grown;
    m_nPointsCap = n;
  }
  recti box;
  for (int32 i = 0; i < n; ++i) {
    m_pPoints[i] = ToCell(pts[i].x, pts[i].y);
    if (i == 0) {
      box = recti(m_pPoints[0].x, m_pPoints[0].y, m_pPoints[0].x, m_pPoints[0].y);
    } else {
      if (m_pPoints[i].x < box.left) box.left = m_pPoints[i].x;
      if (m_pPoints[i].x > box.right) box.right = m_pPoints[i].x;
      if (m_pPoints[i].y < box.top) box.top = m_pPoints[i].y;
      if (m_pPoints[i].y > box.bottom) box.bottom = m_pPoints[i].y;
    }
  }
  if (!box.Intersect(m_rcMask)) return;
  if (box.right == m_rcMask.right) --box.right;
  if (box.bottom == m_rcMask.bottom) --box.bottom;
  if (box.right < box.left || box.bottom < box.top) return;
  int32 xs[kMaxCrossings];
  for (int32 y = box.top; y <= box.bottom; ++y) {
    int32 nx = 0;
    for (int32 i = 0; i < n; ++i) {
      const vec2i& A = m_pPoints[i];
      const vec2i& B = m_pPoints[i + 1 == n ? 0 : i + 1];
      if (!((A.y <= y && y < B.y) || (B.y <= y && y < A.y))) continue;
      if (nx == kMaxCrossings) break;
      xs[nx++] = B.x + int32((int64(y - B.y) * (A.x - B.x)) / (A.y - B.y));
    }
    for (int32 i = 1; i < nx; ++i)  // insertion sort: at most ten values
      for (int32 j = i; j > 0 && xs[j - 1] > xs[j]; --j) std::swap(xs[j - 1], xs[j]);
    for (int32 i = 0; i + 1 < nx; i += 2) {
      int32 c0 = xs[i], c1 = xs[i + 1];
      if (c0 > box.right) break;
      if (c1 <= c0 || c1 < box.left) continue;
      SetSpan(y, c0 > box.left ? c0 : box.left, c1 < box.right ? c1 : box.right);
    }
  }
}

void TLabelMask::MarkPolyline(const vec2i* pts, int32 n, float width) {
  if (!m_pBits) return;
  m_bDirty = 1;
  int64 h = int64(std::llround(double(width) * 0.5 * 65536.0));
  for (int32 i = 0; i + 1 < n; ++i) {
    const vec2i& p0 = pts[i];
    const vec2i& p1 = pts[i + 1];
    int64 x0 = int64(p0.x) * 65536, y0 = int64(p0.y) * 65536;
    int64 x1 = int64(p1.x) * 65536, y1 = int64(p1.y) * 65536;
    double dx = double(p1.x) - p0.x, dy = double(p1.y) - p0.y;
    double len = std::sqrt(dx * dx + dy * dy);
    int64 cx[4], cy[4];
    if (len == 0.0) {
      cx[0] = cx[3] = x0; cy[0] = cy[3] = y0;
      cx[1] = cx[2] = x1; cy[1] = cy[2] = y1;
    } else {
      int64 ux = std::llround(dx / len * 65536.0), uy = std::llround(dy / len * 65536.0);
      int64 ox, oy;  // offset to the first side
      if (ux != 0) {
        ox = (-uy * h) >> 16;
        oy = (ux * h) >> 16;
      } else {
        ox = uy > 0 ? -h : h;
        oy = 0;
      }
      cx[0] = x0 + ox; cy[0] = y0 + oy;
      cx[1] = x1 + ox; cy[1] = y1 + oy;
      cx[2] = x1 - ox; cy[2] = y1 - oy;
      cx[3] = x0 - ox; cy[3] = y0 - oy;
    }
    vec2i band[5];
    for (int32 k = 0; k < 4; ++k) band[k] = vec2i(int32(cx[k] >> 16), int32(cy[k] >> 16));
    band[4] = band[0];
    FillPolygon(band, 5);
  }
}

int32 TLabelMask::TestRect(const recti& rc) const {
  if (!m_pBits) return 0;
  vec2i a = ToCell(rc.left, rc.top), b = ToCell(rc.right, rc.bottom);
  recti r(a.x, a.y, b.x, b.y);
  if (!r.Intersect(m_rcMask) || r.Width() <= 0 || r.Height() <= 0) return 0;
  int32 x2 = r.right - 1, y2 = r.bottom - 1;
  int32 step = m_nRowStep > 0 ? m_nRowStep : 1;
  int32 y = r.top;
  for (; y <= y2; y += step)
    if (TestSpan(y, r.left, x2)) return 1;
  if (y - step != y2 && TestSpan(y2, r.left, x2)) return 1;
  return 0;
}

int32 TLabelMask::TestPath(const TMaskProbe* segs, int32 n, uint32& flags) const {
  if (!m_pBits) return 0;
  float step = float(m_nPathStep > 0 ? m_nPathStep : 65536) / 65536.0f;
  float ox = float(2 * m_nOffsetX), oy = float(2 * m_nOffsetY);
  for (int32 i = 0; i < n; ++i) {
    const TMaskProbe& s = segs[i];
    float sx = s.x + ox, sy = s.y + oy;
    vec2i start(RoundHalfAway(sx) >> 1, RoundHalfAway(sy) >> 1);
    vec2i end(RoundHalfAway(sx + s.len * s.dx) >> 1, RoundHalfAway(sy + s.len * s.dy) >> 1);
    if (!m_rcMask.Contains(start) || !m_rcMask.Contains(end)) {
      flags |= kFlagOutside;
      return 0;
    }
    for (float d = 0.0f; d <= s.len; d += step) {
      int32 cx = int32(sx + d * s.dx) >> 1, cy = int32(sy + d * s.dy) >> 1;
      if (IsSet(cx, cy)) {
        flags |= kFlagHit;
        return 1;
      }
    }
  }
  return 0;
}

// ---------------------------------------------------------------------------

void TLabelNameIndex::Clear() {
  m_entries.clear();
  m_nCount = 0;
}

void TLabelNameIndex::SetRanges(const int32& unit, const int32& a, const int32& b, bool navigationStyle) {
  m_nNearRange = unit * (navigationStyle ? 75 : 300);
  m_nFarRange = a > b ? a : b;
}

void TLabelNameIndex::AddHash(uint32 hash, const vec2i& pos, uint32 owner) {
  TLabelNameEntry e{hash, pos.x, pos.y, owner};
  TLabelNameEntry* at = m_entries.begin();
  TLabelNameEntry* end = m_entries.end();
  // After every entry of an equal or lower hash: equal hashes keep their order.
  uint32 lo = 0, hi = uint32(end - at);
  while (lo < hi) {
    uint32 mid = (lo + hi) / 2;
    if (at[mid].m_nHash <= hash) lo = mid + 1; else hi = mid;
  }
  if (!m_entries.insert(at + lo, e)) {
    m_bAllocFailed = 1;
    return;
  }
  m_bAllocFailed = 0;
  m_nCount = m_entries.size();
}

const TLabelNameEntry* TLabelNameIndex::FirstOf(uint32 hash) const {
  const TLabelNameEntry* at = m_entries.begin();
  uint32 lo = 0, hi = m_entries.size();
  while (lo < hi) {
    uint32 mid = (lo + hi) / 2;
    if (at[mid].m_nHash < hash) lo = mid + 1; else hi = mid;
  }
  return at + lo;
}

int32 TLabelNameIndex::ContainsHash(uint32 hash, int32 x, int32 y, bool bCheckOwner, uint32 owner) const {
  int64 d = (!bCheckOwner && owner == kAnyOwner) ? m_nFarRange : m_nNearRange;
  for (const TLabelNameEntry* e = FirstOf(hash); e != m_entries.end() && e->m_nHash == hash; ++e) {
    if (std::llabs(int64(e->m_nX) - x) >= d || std::llabs(int64(e->m_nY) - y) >= d) continue;
    if (bCheckOwner && e->m_nOwner != kAnyOwner && e->m_nOwner != owner) continue;
    return 1;
  }
  return 0;
}

void TLabelNameIndex::CopyFrom(const TLabelNameIndex& other) {
  m_nNearRange = other.m_nNearRange;
  m_nFarRange = other.m_nFarRange;
  Clear();
  for (const TLabelNameEntry* e = other.m_entries.begin(); e != other.m_entries.end(); ++e) {
    AddHash(e->m_nHash, vec2i(e->m_nX, e->m_nY), e->m_nOwner);
    if (m_bAllocFailed) return;
  }
}

uint32 TLabelNameIndex::HashText(const wchar* text) {
  uint32 h = 0;
  if (!text) return 0;
  for (; *text; ++text) {
    h = h * 31 + (uint32(*text) & 0xFF);
    h = h * 31 + (uint32(*text) >> 8);
  }
  return h;
}
