/*
 * Finds free room for map labels and lays names along lines. A bit mask of cells two pixels wide
 * records the space that is taken, and a hash-sorted index tells whether a name already stands
 * nearby. To place a line name, the labeller tests its stretch of the path, decides the reading
 * direction, cuts the text into straight runs and collects failure flags on the way. The world and
 * screen variants supply projection, drawing and the marking of glyph boxes that later tests run
 * into. The mask needs Resize and then Clear before use, and the font metrics must be set before a
 * label is placed.
 */
#include "Engine/Managers/Labeller.h"

#include <cmath>
#include <cstring>

#include "Platform/System.h"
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

// The rectangle is reset along with the bits; otherwise a later Resize to the same one would count
// as unchanged and leave the mask without a buffer.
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
  // Half a millimetre in pixels plus 2: at 96 dpi, 1.89 rounds to 2 and k is 4. A cell spans two
  // pixels, hence a row step of 2 cells and a path step of 4 pixels in 16.16 fixed point. k is at
  // least 2, so neither step becomes 0.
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
    // Cells take one bit, so a row 400 cells wide fills only the first 50 bytes of its 100-byte
    // stride. Row addresses must use m_nStride, not the width.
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
  // the bits start at the mask rectangle's corner, which may lie left of
  // and above the screen's
  const int32 x = cx - m_rcMask.left;
  return (m_pBits[(cy - m_rcMask.top) * m_nStride + (x >> 3)] >> (x & 7)) & 1;
}

// Sets the cells x1 to x2, both included, without clipping, so callers must keep the row and both
// ends inside the mask. Counted from the left edge, 5 to 18 sets bits 5..7 of byte 0, the whole of
// byte 1 and bits 0..2 of byte 2.
void TLabelMask::SetSpan(int32 row, int32 x1, int32 x2) {
  uint8* p = m_pBits + (row - m_rcMask.top) * m_nStride;
  x1 -= m_rcMask.left;
  x2 -= m_rcMask.left;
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
  const uint8* p = m_pBits + (row - m_rcMask.top) * m_nStride;
  x1 -= m_rcMask.left;
  x2 -= m_rcMask.left;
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
  // The far edges are exclusive here, while SetSpan includes its last cell.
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
  // From here on the box includes its last column and row, while the mask excludes its own: with a
  // mask edge at 400 the last column is 399.
  if (box.right == m_rcMask.right) --box.right;
  if (box.bottom == m_rcMask.bottom) --box.bottom;
  if (box.right < box.left || box.bottom < box.top) return;
  int32 xs[kMaxCrossings];
  for (int32 y = box.top; y <= box.bottom; ++y) {
    int32 nx = 0;
    for (int32 i = 0; i < n; ++i) {
      const vec2i& A = m_pPoints[i];
      const vec2i& B = m_pPoints[i + 1 == n ? 0 : i + 1];
      // An edge covers the rows from its smaller y up to, but not including, its larger one. Where
      // the outline passes through a corner, the corner is thus counted once, and horizontal edges
      // drop out, which keeps the division below from a zero divisor.
      if (!((A.y <= y && y < B.y) || (B.y <= y && y < A.y))) continue;
      if (nx == kMaxCrossings) break;
      // For A (10, 0), B (20, 10) and y = 5: 20 + (-5 * -10) / -10 = 15. The product is taken in
      // 64 bits because it may not fit in 32.
      xs[nx++] = B.x + int32((int64(y - B.y) * (A.x - B.x)) / (A.y - B.y));
    }
    for (int32 i = 1; i < nx; ++i)  // insertion sort: at most ten values
      for (int32 j = i; j > 0 && xs[j - 1] > xs[j]; --j) std::swap(xs[j - 1], xs[j]);
    // Sorted crossings pair up as entry and exit, so the cells between the second and the third
    // stay unmarked.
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
    // Two equal points collapse the band to a single point without any sloping edge, so
    // FillPolygon marks nothing for them.
    if (len == 0.0) {
      cx[0] = cx[3] = x0; cy[0] = cy[3] = y0;
      cx[1] = cx[2] = x1; cy[1] = cy[2] = y1;
    } else {
      int64 ux = std::llround(dx / len * 65536.0), uy = std::llround(dy / len * 65536.0);
      int64 ox, oy;  // offset to the first side
      // The offset is the direction turned by a right angle and scaled to half the width. A
      // horizontal segment of width 6 gets ox = 0 and oy = 3 pixels, so the band reaches 3 pixels
      // to either side.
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
  // After the loop, y - step is the last row read. With rows 0 to 9 and step 4 that is 8, so row 9
  // is tested here and a mark along the far edge is not missed.
  if (y - step != y2 && TestSpan(y2, r.left, x2)) return 1;
  return 0;
}

// Returns 1 with kFlagHit at the first taken cell. A segment with an end outside the mask stops
// the whole test with 0 and kFlagOutside, so 0 means free room only when that flag is clear too.
int32 TLabelMask::TestPath(const TMaskProbe* segs, int32 n, uint32& flags) const {
  if (!m_pBits) return 0;
  float step = float(m_nPathStep > 0 ? m_nPathStep : 65536) / 65536.0f;
  float ox = float(2 * m_nOffsetX), oy = float(2 * m_nOffsetY);
  for (int32 i = 0; i < n; ++i) {
    const TMaskProbe& s = segs[i];
    float sx = s.x + ox, sy = s.y + oy;
    vec2i start(RoundHalfAway(sx) >> 1, RoundHalfAway(sy) >> 1);
    vec2i end(RoundHalfAway(sx + s.len * s.dx) >> 1, RoundHalfAway(sy + s.len * s.dy) >> 1);
    // Checking the ends is enough: the mask is a rectangle, so a straight segment between two
    // points inside it stays inside.
    if (!m_rcMask.Contains(start) || !m_rcMask.Contains(end)) {
      flags |= kFlagOutside;
      return 0;
    }
    // A length of 10 with step 4 reads the points at 0, 4 and 8; a mark between two samples goes
    // unnoticed.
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
  // The entries have to stay sorted by hash, as FirstOf searches them by halving.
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

// Finds the first entry whose hash is not lower than the given one. That may be a different hash,
// or end(), so the caller has to compare.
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
  // The far range applies only when no owner is given or checked. The area is a square with strict
  // limits: at a range of 600, an offset of 599 on an axis matches and 600 does not.
  int64 d = (!bCheckOwner && owner == kAnyOwner) ? m_nFarRange : m_nNearRange;
  for (const TLabelNameEntry* e = FirstOf(hash); e != m_entries.end() && e->m_nHash == hash; ++e) {
    if (std::llabs(int64(e->m_nX) - x) >= d || std::llabs(int64(e->m_nY) - y) >= d) continue;
    if (bCheckOwner && e->m_nOwner != kAnyOwner && e->m_nOwner != owner) continue;
    return 1;
  }
  return 0;
}

// The other index must not be this one, since Clear empties the entries before they are read. A
// failed insertion ends the copy with the entries so far in place.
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
    // Low and high byte are mixed in separately and the value wraps at 32 bits: the letter A (65)
    // gives 65, then 65 * 31 + 0 = 2015. Different texts can share a hash, and the index keeps
    // nothing else of the text.
    h = h * 31 + (uint32(*text) & 0xFF);
    h = h * 31 + (uint32(*text) >> 8);
  }
  return h;
}

// ---------------------------------------------------------------------------
// Line labels

namespace {
const float kPi = 3.14159265358979f;
vec2 Unit(const vec2& v) {
  const float l = std::sqrt(v.x * v.x + v.y * v.y);
  return l > 0 ? vec2(v.x / l, v.y / l) : vec2(0, 0);
}
float Dist(const vec2& a, const vec2& b) { return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y)); }
uint32 TextLength(const wchar* s) {
  uint32 n = 0;
  while (s && s[n]) ++n;
  return n;
}
// The vertices of a path (vertex i ends segment i).
void PathVertices(const TLabelPath& path, tq7std::vector<vec2>& v) {
  v.clear();
  // When the room cannot be reserved, v stays empty; ReverseLabelPath and FitGlyphs check for
  // that.
  if (path.points.empty() || !v.reserve(path.points.size())) return;
  vec2 p(path.points[0].x, path.points[0].y);
  v.push_back(p);
  for (uint32 i = 1; i < path.points.size(); ++i) {
    const TLabelPathPoint& s = path.points[i];
    p = p + vec2(s.x, s.y) * s.len;
    v.push_back(p);
  }
}
void Widen(rectf& r, const vec2& p) {
  if (r.IsEmpty())
    r = rectf(p.x, p.y, p.x, p.y);
  else
    r.ExtendByPoint(p);
}
// Lengthens both ends of a path by e.
void ExtendPath(TLabelPath& p, float e) {
  if (e <= 0 || p.points.size() < 2) return;
  TLabelPathPoint& first = p.points[1];
  // The start moves back against the first direction, and the first and last segments grow. A path
  // of one segment gets both additions in the same entry: length 100 with e = 5 becomes 110.
  p.points[0].x -= first.x * e;
  p.points[0].y -= first.y * e;
  first.len += e;
  p.points[p.points.size() - 1].len += e;
  p.length += 2 * e;
}
}  // namespace

TMaskProbe MakePathStep(const vec2& a, const vec2& b) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float len = std::sqrt(dx * dx + dy * dy);
  TMaskProbe p{a.x, a.y, 0, 0, len};
  if (len > 0) p.dx = dx / len, p.dy = dy / len;
  return p;
}

// In the result, entry 0 is the start position and each later entry the unit direction and length
// of one segment. Fewer than two points return 0 and leave out as it was.
int32 BuildLabelPath(const vec2* pts, int32 n, float tolerance, TLabelPath& out) {
  if (n < 2) return 0;
  out.points.clear();
  out.length = 0;
  out.points.reserve(uint32(n));
  out.points.push_back(TLabelPathPoint{pts[0].x, pts[0].y, 0});
  auto write = [&out](const TMaskProbe& s) {
    if (out.points.push_back(TLabelPathPoint{s.dx, s.dy, s.len})) out.length += s.len;
  };
  if (tolerance == 0) {
    for (int32 i = 1; i < n; ++i) {
      const TMaskProbe s = MakePathStep(pts[i - 1], pts[i]);
      if (s.len > 0) write(s);
    }
    return 1;
  }
  int32 last = 0;
  for (int32 j = 2; j <= n; ++j) {
    const TMaskProbe s1 = MakePathStep(pts[last], pts[j - 1]);
    if (s1.len <= 0) continue;
    bool keep = j == n;
    if (!keep) {
      const TMaskProbe s2 = MakePathStep(pts[j - 1], pts[j]);
      const float ddx = s1.dx - s2.dx, ddy = s1.dy - s2.dy;
      // The difference of the unit directions times the distance from the last kept point
      // estimates how far the line strays: a turn of 0.1 radian after 100 units gives about 10, so
      // a tolerance of 5 keeps the vertex and 20 drops it. A doubled next point has no direction,
      // hence the separate test.
      keep = s2.len == 0 || std::sqrt(ddx * ddx + ddy * ddy) * s1.len >= tolerance;
    }
    if (keep) {
      write(s1);
      last = j - 1;
    }
  }
  return 1;
}

void ReverseLabelPath(TLabelPath& path, bool bMoveStart) {
  const uint32 n = path.points.size();
  if (bMoveStart && n >= 2) {
    tq7std::vector<vec2> v;
    PathVertices(path, v);
    if (!v.empty()) {
      path.points[0].x = v.back().x;
      path.points[0].y = v.back().y;
    }
    for (uint32 i = 1; i < n; ++i) path.points[i].x = -path.points[i].x, path.points[i].y = -path.points[i].y;
  }
  // Without bMoveStart this swap is the only change. The n > 2 test also covers an empty path,
  // where n - 1 wraps around.
  for (uint32 i = 1, j = n - 1; n > 2 && i < j; ++i, --j) {
    const TLabelPathPoint t = path.points[i];
    path.points[i] = path.points[j];
    path.points[j] = t;
  }
}

bool ChordPoint(const vec2& c, float r, const vec2& a, const vec2& b, vec2& out) {
  const double ex = double(b.x) - a.x, ey = double(b.y) - a.y;
  const double fx = double(a.x) - c.x, fy = double(a.y) - c.y;
  const double A = ex * ex + ey * ey;
  const double q = 2 * (ex * fx + ey * fy);
  const double disc = q * q - 4 * A * (fx * fx + fy * fy - double(r) * r);
  if (A <= 1e-7 || disc < 0) {
    TQ7_ASSERT_TEXT(false, "0");
    return false;
  }
  const double t = (-q + std::sqrt(disc)) / (2 * A);
  out = vec2(float(a.x + t * ex), float(a.y + t * ey));
  return true;
}

// Walks d along the path: with segments of 10 and 5, d = 12 ends 2 into the second. A negative d
// extends the first segment backwards; beyond the end, out gets the last point and the result is
// false.
bool LabelPathPoint(const TLabelPath& path, float d, vec2& out) {
  if (path.points.empty()) return false;
  vec2 p(path.points[0].x, path.points[0].y);
  if (d <= 0) {
    if (path.points.size() > 1) p = p + vec2(path.points[1].x, path.points[1].y) * d;
    out = p;
    return true;
  }
  for (uint32 i = 1; i < path.points.size(); ++i) {
    const TLabelPathPoint& s = path.points[i];
    if (d <= s.len) {
      out = p + vec2(s.x, s.y) * d;
      return true;
    }
    d -= s.len;
    p = p + vec2(s.x, s.y) * s.len;
  }
  out = p;
  return d <= 1e-3f;  // rounding of the summed lengths
}

// The margins are the box heights less the text height: h = 10 and padding 10 give boxes of 14 and
// 24 and margins of 4 and 14.
void CLineLabeller::SetMetrics(float h, float padding) {
  m_fontHeight = h;
  m_halfHeight = 0.5f * h;
  m_boxHeight = 1.4f * h;
  m_bigBoxHeight = 1.4f * h + padding;
  m_boxMargin = 1.4f * h - h;
  m_bigBoxMargin = 1.4f * h + padding - h;
}

void CLineLabeller::RunBox(const vec2& p, const vec2& d, float w, float margin, float height, bool centred,
                           vec2 c[4]) const {
  // Half the margin lies before the run and half behind it. For w = 30, margin 4, height 14 and d
  // = (1, 0) at the origin, the centred corners are (-2, 7), (32, 7), (32, -7) and (-2, -7).
  const vec2 n(-d.y, d.x);
  // committed boxes start from the reference point (half a height up), tested ones from the path
  c[0] = p - d * (margin / 2) + n * (centred ? height / 2 : margin / 2);
  c[1] = c[0] + d * (w + margin);
  c[2] = c[1] - n * height;
  c[3] = c[0] - n * height;
}

int32 CLineLabeller::BoxEdges(const vec2 c[4], vec2 from[6], vec2 to[6]) const {
  from[0] = c[0], to[0] = c[1];
  from[1] = c[3], to[1] = c[2];
  from[2] = c[0], to[2] = c[3];
  from[3] = c[1], to[3] = c[2];
  // The bigger box is probed on two inner lines as well, since a small mark could lie inside it
  // without touching a side.
  if (!m_bBigBox) return 4;
  from[4] = c[0] + (c[3] - c[0]) * 0.25f, to[4] = c[1] + (c[2] - c[1]) * 0.25f;
  from[5] = c[0] + (c[3] - c[0]) * 0.75f, to[5] = c[1] + (c[2] - c[1]) * 0.75f;
  return 6;
}

// Tests the path between the two offsets and reports the chord's direction and the bounds of the
// stretch. In strict mode it stops at the first hit, with direction still zero and rect
// incomplete.
uint32 CLineLabeller::ScanSpan(const TLabelPath& path, const float span[2], vec2& direction, rectf& rect) {
  uint32 flags = 0;
  const float a = span[0], b = span[1];
  direction = vec2(0, 0);
  rect = rectf();
  if (!LabelPathPoint(path, a, m_spanStart)) TQ7_ASSERT_TEXT(false, "it != labelPath.end()");
  Widen(rect, m_spanStart);
  vec2 prev = m_spanStart;
  vec2 p(path.points.empty() ? 0 : path.points[0].x, path.points.empty() ? 0 : path.points[0].y);
  float at = 0;
  for (uint32 i = 1; i < path.points.size(); ++i) {
    const TLabelPathPoint& s = path.points[i];
    p = p + vec2(s.x, s.y) * s.len;
    at += s.len;
    if (at < a || at >= b) continue;
    const vec2 piece[2] = {prev, p};
    if (TestPolyline(piece, 2, flags) && m_bStrict) return flags;
    Widen(rect, p);
    prev = p;
  }
  if (!LabelPathPoint(path, b, m_spanEnd)) TQ7_ASSERT_TEXT(false, "it != labelPath.end()");
  const vec2 piece[2] = {prev, m_spanEnd};
  if (TestPolyline(piece, 2, flags) && m_bStrict) return flags;
  Widen(rect, m_spanEnd);
  direction = Unit(m_spanEnd - m_spanStart);
  return flags;
}

// Cuts the text into straight runs along the path. Characters that fit in the rest of a segment
// form one run; one that reaches over a corner is set alone on a chord. With a segment of 25 and
// advances of 10, two characters take 20, and the third runs from there straight to the path point
// 10 away.
uint32 CLineLabeller::FitGlyphs(const TLabelPath& path, float start, tq7std::vector<TLabelGlyph>& out) {
  out.clear();
  const uint32 n = TextLength(m_pText);
  if (out.capacity() < n) out.reserve(n);
  uint32 flags = 0;
  if (path.points.size() < 2 || n == 0 || !m_pAdvances) return flags;
  tq7std::vector<vec2> V;
  PathVertices(path, V);
  const uint32 m = V.size() - 1;  // segments
  if (V.size() != path.points.size()) return flags;
  auto dirOf = [&path](uint32 seg) { return vec2(path.points[seg].x, path.points[seg].y); };
  uint32 seg = 1;
  float rem = start;
  while (seg < m && rem > path.points[seg].len) rem -= path.points[seg].len, ++seg;
  vec2 cur = V[seg - 1] + dirOf(seg) * rem;
  float segRemain = path.points[seg].len - rem;

  float prevAngle = 0, turns = 0;
  bool haveRun = false;
  // Appends a run; true when the label must stop here (strict).
  auto addRun = [&](const vec2& p, const vec2& d, float w, uint32 first, uint32 k) -> bool {
    const float angle = std::atan2(d.y, d.x == 0 ? 1e-6f : d.x);
    if (m_bCheck && haveRun) {
      // The difference is brought into a half turn either way: from 170 to -170 degrees is 20, not
      // -340. turns adds the signed bends, so left and right cancel out, and its limit is 270
      // degrees.
      float t = angle - prevAngle;
      while (t > kPi) t -= 2 * kPi;
      while (t <= -kPi) t += 2 * kPi;
      turns += t;
      if (std::fabs(t) > m_maxBend) {
        flags |= kLabelBend;
        if (m_bStrict) return true;
      } else if (std::fabs(turns) > 4.712389f) {
        flags |= kLabelTotalTurn;
        if (m_bStrict) return true;
      }
    }
    if (m_bCheck && TestGlyphRun(p, d, w, flags) && m_bStrict) return true;
    // The glyph refers into m_pText, which must outlive it. Its position lies half a height off
    // the path, the reference point that an uncentred RunBox starts from.
    const TLabelGlyph g{m_pText + first, int32(k), p.x - d.y * m_halfHeight, p.y + d.x * m_halfHeight, d.x, d.y, w};
    out.push_back(g);  // checked: a failed growth sets the vector's failed byte
    prevAngle = angle;
    haveRun = true;
    return false;
  };

  uint32 i = 0;
  while (i < n) {
    uint32 k = 0;
    float w = 0;
    while (i + k < n && w + m_pAdvances[i + k] <= segRemain) w += m_pAdvances[i + k++];
    const vec2 d = dirOf(seg);
    if (k > 0) {
      if (addRun(cur, d, w, i, k)) return flags;
      i += k;
      cur = cur + d * w;
      segRemain -= w;
      if (i == n) return flags;
    }
    const float adv = m_pAdvances[i];
    // Skips the vertices closer than one advance. The path then leaves the circle of that radius
    // on segment j, where ChordPoint looks for the crossing.
    uint32 j = seg;
    while (j <= m && Dist(cur, V[j]) < adv) ++j;
    // The path is used up: the remaining characters go into one straight run that may stick out
    // past the end, so no text is dropped.
    if (j > m) {
      float rest = 0;
      for (uint32 c = i; c < n; ++c) rest += m_pAdvances[c];
      vec2 ld = Unit(V[m] - cur);
      if (ld.x == 0 && ld.y == 0) ld = dirOf(m);
      addRun(cur, ld, rest, i, n - i);
      return flags;
    }
    vec2 q;
    if (!ChordPoint(cur, adv, V[j - 1], V[j], q)) q = V[j];
    if (addRun(cur, Unit(q - cur), Dist(cur, q), i, 1)) return flags;
    ++i;
    cur = q;
    seg = j;
    segRemain = Dist(q, V[j]);
  }
  return flags;
}

uint32 CLineLabeller::Place(const TLabelPath& path, const float offsets[2], float extension, uint32 flipped) {
  uint32 flags = 0;
  // a label that fails before it is fitted has no glyphs: none of the last
  // label's are committed or reported for it
  m_glyphs.clear();
  m_bDrawn = 0;
  const float s0 = offsets[0], s1 = offsets[1];
  uint32 turned = flipped;
  if (m_bCheck) {
    const float span[2] = {s0 > 0 ? s0 : 0, s1 < path.length ? s1 : path.length};
    vec2 dir;
    flags = ScanSpan(path, span, dir, m_spanRect);
    if ((flags & kLabelFitFailures) && m_bStrict) return flags;
    if (!IsVisible(m_spanRect)) return flags | kLabelInvisible;
    // Without checks the caller's flipped decides; with them the direction is judged anew, and
    // flipped only shifts the threshold.
    turned = IsUpsideDown(dir, flipped) ? 1 : 0;
  }
  if (!turned && extension <= 0) {
    flags |= FitGlyphs(path, s0, m_glyphs);
  } else {
    TLabelPath copy;
    copy.points = path.points;
    copy.length = path.length;
    if (turned) ReverseLabelPath(copy, true);
    ExtendPath(copy, extension);
    const float e = extension > 0 ? extension : 0;
    // Offsets count from the unreversed start, so a turned path needs the distance from its other
    // end. Length 100, e = 5, s0 = 20 and text width 30 give 110 - 55 = 55, and the text covers
    // the same stretch read the other way.
    flags |= FitGlyphs(copy, turned ? copy.length - (s0 + e + m_textWidth) : s0 + e, m_glyphs);
    if (turned) flags |= kLabelFlipped;
  }
  // Outside strict mode a label with failures is still drawn, and the returned flags tell the
  // caller about them.
  if (!((flags & kLabelFitFailures) && m_bStrict)) {
    DrawGlyphs(m_glyphs);
    m_bDrawn = 1;
  }
  return flags;
}

int32 CLineLabeller::ComputeLabelTilt(const tq7std::vector<TLabelGlyph>& glyphs, TLabelTilt& tilt, const vec2& right,
                                      float pitch) {
  if (glyphs.empty() || pitch > kPi / 3) return 0;
  const TLabelGlyph& a = glyphs[0];
  const TLabelGlyph& z = glyphs.back();
  const vec2 D = Unit(vec2(z.x + z.width * z.dx - a.x, z.y + z.width * z.dy - a.y));
  const float c = std::fabs(D.x * right.x + D.y * right.y);
  if (c > 0.707f) return 0;
  // The tilt grows from 0 at 45 degrees to the camera's right, where c is 0.707, to its full value
  // at a right angle. With a pitch of 30 degrees, c = 0 gives 60 degrees and c = 0.3535 gives 30.
  const float angle = (kPi / 2 - pitch) * (1 - c / 0.707f);
  tilt = TLabelTilt{D.x, D.y, std::cos(angle), std::sin(angle)};
  return 1;
}

namespace {
// Draws the runs in the owner's colour at the labeller's alpha.
void DrawRuns(ILineLabelOwner* o, const tq7std::vector<TLabelGlyph>& g, uint32 alpha, const TLabelTilt* tilt) {
  if (!o || alpha == 0 || g.empty()) return;
  const uint32 colour = o->GetColor();
  // The alpha replaces the top byte: 0xFF336699 with alpha 0x80 draws as 0x80336699. The owner's
  // colour is put back after the drawing.
  o->SetColor((colour & 0xFFFFFFu) | alpha << 24);
  o->DrawGlyphRuns(g.begin(), g.size(), o->GetHaloWidth(), (o->GetOutlineColor() & 0xFFFFFFu) | alpha << 24, tilt);
  o->SetColor(colour);
}
int32 TestEdges(TLabelMask& mask, const vec2* from, const vec2* to, int32 n, uint32& flags) {
  TMaskProbe probes[6];
  for (int32 i = 0; i < n; ++i) probes[i] = MakePathStep(from[i], to[i]);
  return mask.TestPath(probes, n, flags);
}
int32 TestPoints(TLabelMask& mask, const vec2* pts, int32 n, uint32& flags) {
  for (int32 i = 0; i + 1 < n; ++i) {
    const TMaskProbe p = MakePathStep(pts[i], pts[i + 1]);
    if (mask.TestPath(&p, 1, flags)) return 1;
    // TestPath reports through kFlagOutside, so this check relies on kLabelOutside being the same
    // bit.
    if (flags & kLabelOutside) return 0;
  }
  return 0;
}
// Whether a glyph box (screen corners) reaches beyond the owner's frame: the
// frame's edge counts as space taken, so that no name is cut by it.
bool LeavesFrame(ILineLabelOwner& owner, const vec2 c[4]) {
  recti f;
  if (!owner.GetFrameRect(f)) return false;
  for (int32 i = 0; i < 4; ++i)
    if (!(c[i].x >= float(f.left) && c[i].x <= float(f.right) && c[i].y >= float(f.top) && c[i].y <= float(f.bottom)))
      return true;
  return false;
}
void MarkCorners(TLabelMask& mask, const vec2i c[4]) {
  const vec2i poly[5] = {c[0], c[1], c[2], c[3], c[0]};
  mask.MarkPolygon(poly, 5);
  mask.SetDirty();
}
}  // namespace

// World labeller

void CWorldLineLabeller::DrawGlyphs(const tq7std::vector<TLabelGlyph>& glyphs) {
  if (!m_pLabeller) return;
  TLabelTilt tilt;
  const bool tilted = m_pLabeller->IsPerspective() &&
                      ComputeLabelTilt(glyphs, tilt, Unit(m_pLabeller->GetCameraRight()), m_pLabeller->GetCameraPitch());
  DrawRuns(m_pLabeller, glyphs, m_alpha, tilted ? &tilt : nullptr);
}

void CWorldLineLabeller::CommitGlyph(const TLabelGlyph& run) {
  vec2 c[4];
  GlyphBox(run, c);
  // A single corner beyond the clip line leaves the whole run unmarked.
  if (m_pLabeller->IsClipLineActive())
    for (const vec2& p : c)
      if (m_pLabeller->IsBeyondClipLine(p)) return;
  vec2i s[4];
  for (int32 i = 0; i < 4; ++i) {
    const vec2 q = m_pLabeller->ProjectToScreen(c[i], true);
    s[i] = vec2i(int32(q.x), int32(q.y));
  }
  MarkCorners(m_pLabeller->GetLabelMask(), s);
}

int32 CWorldLineLabeller::TestPolyline(const vec2* pts, int32 n, uint32& flags) {
  if (m_pLabeller->IsClipLineActive())
    for (int32 i = 0; i < n; ++i)
      if (m_pLabeller->IsBeyondClipLine(pts[i])) {
        flags |= kLabelOutside;
        return 0;
      }
  for (int32 i = 0; i + 1 < n; ++i) {
    const vec2 ab[2] = {m_pLabeller->ProjectToScreen(pts[i], false), m_pLabeller->ProjectToScreen(pts[i + 1], false)};
    if (TestPoints(m_pLabeller->GetLabelMask(), ab, 2, flags)) return 1;
    if (flags & kLabelOutside) return 0;
  }
  return 0;
}

int32 CWorldLineLabeller::TestGlyphRun(const vec2& start, const vec2& dir, float width, uint32& flags) {
  vec2 c[4];
  // Two boxes are used: this one, padded when m_bBigBox is set, looks for taken space in the mask,
  // while the run's own box below has to stay in the frame.
  RunBox(start, dir, width, m_bBigBox ? m_bigBoxMargin : m_boxMargin, m_bBigBox ? m_bigBoxHeight : m_boxHeight, true, c);
  if (m_pLabeller->IsClipLineActive())
    for (const vec2& p : c)
      if (m_pLabeller->IsBeyondClipLine(p)) {
        flags |= kLabelOutside;
        return 0;
      }
  for (vec2& p : c) p = m_pLabeller->ProjectToScreen(p, false);
  // the glyphs' own box (without a candidate's padding) inside the frame
  vec2 own[4];
  RunBox(start, dir, width, m_boxMargin, m_boxHeight, true, own);
  for (vec2& p : own) p = m_pLabeller->ProjectToScreen(p, false);
  // Leaving the frame is returned as a hit, not as outside, so strict fitting stops here.
  if (LeavesFrame(*m_pLabeller, own)) {
    flags |= kLabelCollision;
    return 1;
  }
  vec2 from[6], to[6];
  const int32 n = BoxEdges(c, from, to);
  return TestEdges(m_pLabeller->GetLabelMask(), from, to, n, flags);
}

bool CWorldLineLabeller::IsUpsideDown(const vec2& d, uint32 flipped) {
  const vec2 R = Unit(m_pLabeller->GetCameraRight());
  const float c = d.y * R.x - d.x * R.y;
  return flipped ? !(c > 0.1f) : c < -0.1f;
}

bool CWorldLineLabeller::IsVisible(const rectf& rc) {
  const float g = m_halfHeight;
  const vec2i o = m_pLabeller->GetFrameCentre();
  const float k = m_pLabeller->GetHorizontalScale();
  auto mx = [&](float x) { return int32(std::lround(x * k)) + o.x; };
  // Map y runs the other way: with the centre at 500, g = 5 and rc from 10 to 20, the result spans
  // 475 to 495, and rc.bottom gives the upper edge. The margin g is needed because rc bounds only
  // the path line, not the text height.
  auto my = [&](float y) { return o.y - int32(std::lround(y)); };
  const recti map(mx(rc.left - g), my(rc.bottom + g), mx(rc.right + g), my(rc.top - g), true);
  return m_pLabeller->IsMapRectVisible(map);
}

// The padding is 10 pixels, converted into the local units that the path is measured in.
void CWorldLineLabeller::SetFontHeight(float h) { SetMetrics(h, m_pLabeller ? m_pLabeller->PixelsToLocal(10) : 10); }

// Screen labeller

void CScreenLineLabeller::DrawGlyphs(const tq7std::vector<TLabelGlyph>& glyphs) {
  DrawRuns(m_pLabeller, glyphs, m_alpha, nullptr);
}

void CScreenLineLabeller::CommitGlyph(const TLabelGlyph& run) {
  vec2 c[4];
  GlyphBox(run, c);
  vec2i s[4];
  for (int32 i = 0; i < 4; ++i) s[i] = vec2i(int32(c[i].x), int32(c[i].y));
  MarkCorners(m_pLabeller->GetLabelMask(), s);
}

// The points are screen coordinates already, so they go to the mask without projection.
int32 CScreenLineLabeller::TestPolyline(const vec2* pts, int32 n, uint32& flags) {
  return TestPoints(m_pLabeller->GetLabelMask(), pts, n, flags);
}

int32 CScreenLineLabeller::TestGlyphRun(const vec2& start, const vec2& dir, float width, uint32& flags) {
  vec2 c[4];
  RunBox(start, dir, width, m_bBigBox ? m_bigBoxMargin : m_boxMargin, m_bBigBox ? m_bigBoxHeight : m_boxHeight, true, c);
  vec2 own[4];
  RunBox(start, dir, width, m_boxMargin, m_boxHeight, true, own);
  if (LeavesFrame(*m_pLabeller, own)) {
    flags |= kLabelCollision;
    return 1;
  }
  vec2 from[6], to[6];
  const int32 n = BoxEdges(c, from, to);
  return TestEdges(m_pLabeller->GetLabelMask(), from, to, n, flags);
}

// Between -0.15 and 0.15 the last choice holds: at d.x = -0.1 an unflipped label stays unflipped
// and a flipped one stays flipped, so a nearly vertical name does not flicker between the two.
bool CScreenLineLabeller::IsUpsideDown(const vec2& d, uint32 flipped) { return flipped ? !(d.x > 0.15f) : d.x < -0.15f; }

bool CScreenLineLabeller::IsVisible(const rectf& rc) {
  const float g = m_halfHeight;
  // An overlap test in which touching edges count as visible; m_screenRect holds left, top, right
  // and bottom in that order.
  return rc.right + g >= float(m_screenRect[0]) && float(m_screenRect[2]) >= rc.left - g &&
         rc.bottom + g >= float(m_screenRect[1]) && float(m_screenRect[3]) >= rc.top - g;
}

void CScreenLineLabeller::SetFontHeight(float h) { SetMetrics(h, 10); }
