/*
 * Draws wide lines by turning quads, caps and joints into polygons whose edges leave one packed
 * crossing record per quarter row. The records are radix sorted, then swept row by row while a
 * winding sum turns them into pixel coverage, which the derived engine blends into the target.
 * Records, sort tables and points live in one process-wide area, so a draw holds that area's lock
 * from its first record to the flush. An engine must be linked to the area and given a clip before
 * it can draw.
 */
#include "Platform/Imaging/ThickLineEngine.h"

#include <cstdlib>
#include <cstring>

#include "Platform/System.h"

namespace {
// Products of two 16.16 differences, and their sums, can exceed 64 bits.
typedef __int128 int128;
_PThickLineShared* g_pShared = nullptr;

inline int64 Abs64(int64 v) { return v < 0 ? -v : v; }
}  // namespace

// The vectors run from 67.5 down to -67.5 degrees with 0 in the middle; AddCap relies on this
// order to get its points in outline order.
const int32 _PThickLineShared::kDirections[7][2] = {
    {25079, 60547}, {46340, 46340}, {60547, 25079}, {65536, 0},
    {60547, -25079}, {46340, -46340}, {25079, -60547}};

_PThickLineShared::_PThickLineShared() : records{nullptr, nullptr}, count(0) {
  std::memset(histogram, 0, sizeof histogram);
  std::memset(offsets, 0, sizeof offsets);
}

_PThickLineShared::~_PThickLineShared() { Release(); }

// Buffers that exist already are kept, so a repeated call allocates just what is lacking. After a
// failure the part that was made stays until Release.
int32 _PThickLineShared::Init() {
  for (int32 i = 0; i < 2; ++i) {
    if (!records[i]) records[i] = static_cast<uint32*>(TQ7Alloc(kRecords * sizeof(uint32)));
    if (!records[i]) return 0;
  }
  if (!points.reserve(64)) return 0;
  count = 0;
  return 1;
}

void _PThickLineShared::Release() {
  for (int32 i = 0; i < 2; ++i) {
    TQ7Free(records[i]);
    records[i] = nullptr;
  }
  points.clear();  // its storage goes with the area
  count = 0;
}

// The area is published after Init has succeeded, so Get never returns a half-made one. A second
// call keeps the existing area.
int32 _PThickLineShared::StartUp() {
  if (g_pShared) return 1;
  _PThickLineShared* area = new _PThickLineShared();
  if (!area) return 0;
  if (area->Init() != 1) {
    delete area;
    return 0;
  }
  g_pShared = area;
  return 1;
}

// Linked engines keep a plain pointer to the area, so none may draw after this.
void _PThickLineShared::ShutDown() {
  delete g_pShared;
  g_pShared = nullptr;
}

_PThickLineShared* _PThickLineShared::Get() { return g_pShared; }

int64 TQ7FixedLength(int64 x, int64 y) {
  int64 ax = Abs64(x), ay = Abs64(y);
  // A vector along an axis has its exact length at once; this also keeps the divisor g below from
  // being zero.
  if (ax == 0) return ay;
  if (ay == 0) return ax;
  int128 sq = int128(ax) * ax + int128(ay) * ay;
  // The estimate is the longer side plus half the shorter. For (3.0, 4.0) it is 5.5, and the two
  // Newton steps take it to about 5.023 and then 5.00005.
  int128 g = int128(ax) + ay - (ax < ay ? ax : ay) / 2;
  g = (g + sq / g) / 2;
  g = (g + sq / g) / 2;
  return int64(g);
}

int64 TQ7FixedCosine(int64 ax, int64 ay, int64 bx, int64 by) {
  int128 la = TQ7FixedLength(ax, ay), lb = TQ7FixedLength(bx, by);
  // A vector without length has no angle; 0 stands in and avoids the division by zero.
  if (la == 0 || lb == 0) return 0;
  int128 dot = int128(ax) * bx + int128(ay) * by;
  return int64(dot * 65536 / (la * lb));
}

_PThickLineEngine::_PThickLineEngine(tq7POffscreen* target)
    : m_pTarget(target), m_pShared(nullptr), m_clipLeft(0), m_clipRight(0), m_clipTop(0),
      m_clipBottom(0), m_rowPitch(0), m_bytesPerPixel(0), m_color{0, 0, 0, 0}, m_pixel(0),
      m_translucent(0) {}

_PThickLineEngine::~_PThickLineEngine() {}

bool _PThickLineEngine::Link(_PThickLineShared* shared) {
  m_pShared = shared;
  return shared != nullptr;
}

void _PThickLineEngine::SetClip(const recti& clip) {
  m_clipLeft = clip.left * 16;
  // The inclusive right and bottom edges become exclusive limits: a clip of columns 0 to 9 gives 0
  // to 160, and rows 0 to 7 give 0 to 32.
  m_clipRight = clip.right * 16 + 16;
  m_clipTop = clip.top * 4;
  m_clipBottom = clip.bottom * 4 + 4;
  // Pitch and depth are taken from the target here, so the clip must be set again when the
  // target's surface changes.
  m_rowPitch = m_pTarget->GetLineSize();
  m_bytesPerPixel = m_pTarget->GetColorDepth() / 8;
}

bool _PThickLineEngine::CanDraw() const {
  // A crossing clamped to the right limit lies one column past the clip. With a clip inside a
  // target 4095 wide that is column 4095, the last that 12 bits hold.
  return m_pTarget->GetWidth() <= kMaxWidth && m_pTarget->GetHeight() <= kMaxHeight &&
         m_clipLeft >= 0 && m_clipTop >= 0;
}

bool _PThickLineEngine::AddEdge(const Fixed& a, const Fixed& b) {
  // The shifts take 16.16 to sixteenths of a pixel in x and quarter rows in y. Edges that end on
  // the same quarter row leave no crossing.
  int64 xa = a.x >> 12, ya = a.y >> 14, xb = b.x >> 12, yb = b.y >> 14;
  if (ya == yb) return true;
  const uint32 dir = a.y < b.y ? 1u : 0u;
  int64 xu = dir ? xa : xb, yu = dir ? ya : yb;
  int64 xl = dir ? xb : xa, yl = dir ? yb : ya;
  if (yu > yl) {  // sub-rows of the two ends can only disagree this way by rounding
    std::swap(xu, xl);
    std::swap(yu, yl);
  }
  if (yl <= m_clipTop || yu >= m_clipBottom) return true;
  const int64 dy = yl - yu, dx = xl - xu;
  const int64 adx = Abs64(dx), step = dx < 0 ? -1 : 1;
  // The error term stays within 1 to dy, which rounds the x offset away from the start. With dy =
  // 4 and dx = 6 the crossings are at 0, 2, 3 and 5 for exact values of 0, 1.5, 3 and 4.5.
  int64 x = xu, err = dy, s = yu;
  if (s < m_clipTop) {
    // Jump to the clip's first sub-row with the error term's closed form.
    int128 t = int128(dy) + int128(m_clipTop - yu) * adx;
    // This reaches the state that the loop below would have after the skipped sub-rows: for dy =
    // 4, dx = 6 and two sub-rows, t = 16 gives 3 moves and an error of 4.
    int128 moves = (t - 1) / dy;
    x += int64(moves) * step;
    err = int64(t - moves * dy);
    s = m_clipTop;
  }
  const int64 end = yl < m_clipBottom ? yl : m_clipBottom;
  _PThickLineShared& sh = *m_pShared;
  uint32* out = sh.records[0];
  for (; s < end; ++s) {
    // The crossings already added for this edge stay in the buffer; the caller has to drop them by
    // resetting the count.
    if (sh.count >= _PThickLineShared::kRecords) return false;
    // Crossings outside the clip are clamped and not dropped, because the sweep needs them to open
    // and close the winding of the row.
    int64 xc = x < m_clipLeft ? m_clipLeft : (x > m_clipRight ? m_clipRight : x);
    // From the top the record holds the row, 12 bits of column, 4 bits of sixteenths and the
    // direction, so integer order is row order and then x order. Sub-row 9, x = 35, going down,
    // packs row 2, column 2, sixteenth 3 and a 1.
    out[sh.count++] = (uint32(s >> 2) << 17) | (uint32(xc) << 1) | dir;
    err += adx;
    if (err > dy) {
      int64 m = (err - 1) / dy;
      x += m * step;
      err -= m * dy;
    }
  }
  return true;
}

bool _PThickLineEngine::AddPolygon(const Fixed* pts, int32 n) {
  // All pieces are wound the same way so that overlaps add up.
  int128 area = 0;
  for (int32 i = 0; i < n; ++i) {
    const Fixed& p = pts[i];
    const Fixed& q = pts[(i + 1) % n];
    // Twice the signed area; its sign alone is used, to tell the winding.
    area += int128(p.x) * q.y - int128(q.x) * p.y;
  }
  for (int32 i = 0; i < n; ++i) {
    int32 j = (i + 1) % n;
    // Swapping the ends of an edge flips its direction bit, which reverses the polygon without
    // copying its points.
    bool ok = area >= 0 ? AddEdge(pts[i], pts[j]) : AddEdge(pts[j], pts[i]);
    if (!ok) return false;
  }
  return true;
}

_PThickLineEngine::Fixed _PThickLineEngine::Normal(const Fixed& p, const Fixed& q,
                                                   int64 halfWidth) const {
  int64 dx = q.x - p.x, dy = q.y - p.y;
  int64 len = TQ7FixedLength(dx, dy);
  if (len == 0) return Fixed{0, 0};
  // The direction is turned a quarter and scaled to half the width: a step to the right with a
  // half width of 2.0 gives (0, 2.0).
  return Fixed{int64(-int128(dy) * halfWidth / len), int64(int128(dx) * halfWidth / len)};
}

bool _PThickLineEngine::AddQuad(const Fixed& p, const Fixed& q, const Fixed& n) {
  const Fixed quad[4] = {{p.x - n.x, p.y - n.y}, {p.x + n.x, p.y + n.y}, {q.x + n.x, q.y + n.y},
                         {q.x - n.x, q.y - n.y}};
  return AddPolygon(quad, 4);
}

// Adds a half disc around e that bulges away from s, so the order of the arguments picks the end
// that is rounded.
bool _PThickLineEngine::AddCap(const Fixed& s, const Fixed& e, int64 halfWidth) {
  int64 dx = e.x - s.x, dy = e.y - s.y;
  int64 len = TQ7FixedLength(dx, dy);
  if (len == 0) return true;
  const int64 ux = int64(int128(dx) * halfWidth / len), uy = int64(int128(dy) * halfWidth / len);
  const int64 nx = -uy, ny = ux;
  // The points are built in the shared area, so the caller must hold its lock.
  vec2l* cap = m_pShared->capPoints;
  cap[0] = vec2l(e.x + nx, e.y + ny);
  for (int32 t = 0; t < 7; ++t) {
    int64 c = _PThickLineShared::kDirections[t][0], sn = _PThickLineShared::kDirections[t][1];
    // Along the line comes the cosine share and across it the sine share; the middle entry gives
    // the tip, e + u.
    cap[t + 1] = vec2l(e.x + int64((int128(c) * ux + int128(sn) * nx) >> 16),
                       e.y + int64((int128(c) * uy + int128(sn) * ny) >> 16));
  }
  cap[8] = vec2l(e.x - nx, e.y - ny);
  Fixed pts[9];
  for (int32 i = 0; i < 9; ++i) pts[i] = Fixed{cap[i].x, cap[i].y};
  return AddPolygon(pts, 9);
}

namespace {
// Crossing of two 16.16 lines: 8 when parallel, else 2 when it lies in the
// first segment's box plus 4 when in the second's.
struct FixedPoint {
  int64 x, y;
};
int32 FixedIntersection(FixedPoint a1, FixedPoint a2, FixedPoint b1, FixedPoint b2, FixedPoint& out) {
  int128 adx = a2.x - a1.x, ady = a2.y - a1.y, bdx = b2.x - b1.x, bdy = b2.y - b1.y;
  int128 den = adx * bdy - ady * bdx;
  if (den == 0) return 8;
  int128 num = bdx * (a1.y - b1.y) - int128(a1.x - b1.x) * bdy;
  // t is the 16.16 position along the first line, 0 at a1 and 65536 at a2. It may lie outside that
  // range, which is how the mitre point beyond two segment ends is found.
  int128 t = num * 65536 / den;
  out.x = int64(a1.x + adx * t / 65536);
  out.y = int64(a1.y + ady * t / 65536);
  auto in = [&](FixedPoint p, FixedPoint q) {
    return out.x >= (p.x < q.x ? p.x : q.x) && out.x <= (p.x < q.x ? q.x : p.x) &&
           out.y >= (p.y < q.y ? p.y : q.y) && out.y <= (p.y < q.y ? q.y : p.y);
  };
  return (in(a1, a2) ? 2 : 0) + (in(b1, b2) ? 4 : 0);
}
}  // namespace

bool _PThickLineEngine::AddJoint(const Fixed& o, const Fixed& p, const Fixed& q, const Fixed& nPrev,
                                 const Fixed& nCur) {
  for (int32 side = 1; side >= -1; side -= 2) {
    FixedPoint a1{o.x + side * nPrev.x, o.y + side * nPrev.y};
    FixedPoint a2{p.x + side * nPrev.x, p.y + side * nPrev.y};
    FixedPoint b1{p.x + side * nCur.x, p.y + side * nCur.y};
    FixedPoint b2{q.x + side * nCur.x, q.y + side * nCur.y};
    FixedPoint inner;
    // The offset edges cross within both segments on the inner side of the bend, and the other
    // side then has the gap to fill. Collinear steps are parallel on both sides and fall through
    // to the bevels, which then have no area.
    if (FixedIntersection(a1, a2, b1, b2, inner) != 6) continue;
    const int32 outer = -side;
    FixedPoint c0{p.x + outer * nPrev.x, p.y + outer * nPrev.y};
    FixedPoint c1{p.x + outer * nCur.x, p.y + outer * nCur.y};
    FixedPoint o1{o.x + outer * nPrev.x, o.y + outer * nPrev.y};
    FixedPoint q1{q.x + outer * nCur.x, q.y + outer * nCur.y};
    FixedPoint mitre;
    if (FixedIntersection(o1, c0, c1, q1, mitre) == 8) break;
    // The quad overlaps the two line bodies up to the inner crossing, so no seam is left at the
    // corner.
    const Fixed quad[4] = {{inner.x, inner.y}, {c1.x, c1.y}, {mitre.x, mitre.y}, {c0.x, c0.y}};
    return AddPolygon(quad, 4);
  }
  // Bevel on both sides.
  const Fixed t1[3] = {p, {p.x + nPrev.x, p.y + nPrev.y}, {p.x + nCur.x, p.y + nCur.y}};
  const Fixed t2[3] = {p, {p.x - nPrev.x, p.y - nPrev.y}, {p.x - nCur.x, p.y - nCur.y}};
  return AddPolygon(t1, 3) && AddPolygon(t2, 3);
}

void _PThickLineEngine::SortRecords() {
  _PThickLineShared& sh = *m_pShared;
  uint32* src = sh.records[0];
  uint32* dst = sh.records[1];
  const uint32 n = sh.count;
  // Each pass keeps the order of equal bytes, so going from the lowest byte up sorts the whole
  // value. Four passes are an even number of swaps and leave the result in records[0], where the
  // sweep reads it.
  for (int32 shift = 0; shift < 32; shift += 8) {
    std::memset(sh.histogram, 0, sizeof sh.histogram);
    for (uint32 i = 0; i < n; ++i) ++sh.histogram[(src[i] >> shift) & 0xFF];
    uint32 sum = 0;
    for (int32 b = 0; b < 256; ++b) {
      sh.offsets[b] = sum;
      sum += sh.histogram[b];
    }
    for (uint32 i = 0; i < n; ++i) dst[sh.offsets[(src[i] >> shift) & 0xFF]++] = src[i];
    std::swap(src, dst);
  }
}

void _PThickLineEngine::RenderRecords() {
  _PThickLineShared& sh = *m_pShared;
  const uint32* rec = sh.records[0];
  const uint32 n = sh.count;
  // Columns right of the clip only ever hold clamped crossings.
  const int32 lastColumn = (m_clipRight >> 4) - 1;
  uint32 i = 0;
  while (i < n) {
    const uint32 row = (rec[i] >> 17) & 0x7FF;
    // Winding starts from zero in each row and counts quarter rows: 4 means that one outline
    // covers the full pixel height.
    int32 w = 0;
    while (i < n && ((rec[i] >> 17) & 0x7FF) == row) {
      const int32 col = int32((rec[i] >> 5) & 0xFFF);
      const int32 w0 = w;
      int32 pos = 0, neg = 0;
      while (i < n && ((rec[i] >> 17) & 0x7FF) == row && int32((rec[i] >> 5) & 0xFFF) == col) {
        // Sixteenths to the right of the crossing, at most 15, so four sub-rows sum to 60 at most
        // and are scaled to 256.
        int32 c = 15 - int32((rec[i] >> 1) & 15);
        if (rec[i] & 1) {
          pos += c;
          ++w;
        } else {
          neg -= c;
          --w;
        }
        ++i;
      }
      // The winding from before this column adds 64 per sub-row. Four downward crossings at
      // sixteenth 7 give 32 * 256 / 60 = 136; four upward ones with w0 = 4 give 256 - 136 = 120.
      int32 cov = pos * 256 / 60 + neg * 256 / 60 + 64 * w0;
      if (cov != 0 && col <= lastColumn) {
        int32 a = cov < 0 ? -cov : cov;
        // Overlapping pieces add up to more than full coverage, hence the cap at 256.
        BlendSpan(col, int32(row), 1, a > 256 ? 256 : a);
      }
      // Between two crossing columns the coverage is constant, so the whole run is blended in one
      // call.
      if (i < n && ((rec[i] >> 17) & 0x7FF) == row && w != 0) {
        int32 next = int32((rec[i] >> 5) & 0xFFF);
        int32 last = next - 1 < lastColumn ? next - 1 : lastColumn;
        int32 a = (w < 0 ? -w : w) * 64;
        if (last > col) BlendSpan(col + 1, int32(row), last - col, a > 256 ? 256 : a);
      }
    }
  }
  // Emptying the buffer lets the next batch start from its beginning.
  sh.count = 0;
}

void _PThickLineEngine::Flush() {
  // The sweep groups neighbouring records by row and column, so it must come after the sort.
  SortRecords();
  RenderRecords();
}

int32 _PThickLineEngine::DrawPolyline(const vec2i* points, int32 count, int32 width, uint32 color) {
  if (!m_pShared || !CanDraw() || count <= 0 || !points) return 0;
  _PThickLineShared& sh = *m_pShared;
  // Points, records and sort tables are shared by the engines, so the lock is held until the last
  // flush.
  tq7PAutoLock guard(sh.lock);
  SetColor(color);
  if (sh.points.capacity() < uint32(count) && !sh.points.reserve(uint32(count))) return 0;
  sh.points.clear();
  for (int32 i = 0; i < count; ++i) {
    vec2l p(int64(points[i].x) * 65536, int64(points[i].y) * 65536);
    // Repeated points would give steps without a direction, whose normal is zero and which no
    // joint could use. If a single point remains, nothing is drawn and the result is still 1.
    if (!sh.points.empty() && sh.points.back().x == p.x && sh.points.back().y == p.y) continue;
    sh.points.push_back(p);
  }
  const int64 h = int64(width) * 65536 / 2;
  const uint32 kept = sh.points.size();
  sh.count = 0;
  auto at = [&](uint32 i) { return Fixed{sh.points[i].x, sh.points[i].y}; };
  // Adds the pieces of one step; when the buffer fills, what came before is
  // drawn and the step is tried once more on its own.
  auto withRetry = [&](auto&& addPieces) {
    // A failed step is rolled back whole, since edges without their partners would unbalance the
    // winding. A step that fails with an empty buffer cannot fit at all, and the draw ends with 0,
    // though earlier batches are already on the surface.
    uint32 before = sh.count;
    if (addPieces()) return true;
    sh.count = before;
    if (before == 0) return false;
    Flush();
    if (addPieces()) return true;
    sh.count = 0;
    return false;
  };
  Fixed nPrev{0, 0};
  for (uint32 i = 1; i < kept; ++i) {
    const Fixed p = at(i - 1), q = at(i);
    const Fixed n = Normal(p, q, h);
    bool ok = withRetry([&]() {
      if (width >= 3 && i >= 2) {
        const Fixed o = at(i - 2);
        int64 cosine = TQ7FixedCosine(o.x - p.x, o.y - p.y, q.x - p.x, q.y - p.y);
        // The angle is measured between the two arms at p, so a straight line has -1.0. Below
        // about -0.5 the bend is under 60 degrees and the mitre tip stays within about 1.16 half
        // widths of p; sharper bends get two round caps instead.
        if (cosine < -32767) {
          if (!AddJoint(o, p, q, nPrev, n)) return false;
        } else if (!AddCap(o, p, h) || !AddCap(q, p, h)) {
          return false;
        }
      }
      return AddQuad(p, q, n);
    });
    if (!ok) return 0;
    nPrev = n;
  }
  if (width >= 3 && kept >= 2) {
    bool ok = withRetry([&]() {
      // The outer ends are rounded last, each cap pointing away from its neighbouring point.
      return AddCap(at(1), at(0), h) && AddCap(at(kept - 2), at(kept - 1), h);
    });
    if (!ok) return 0;
  }
  Flush();
  return 1;
}

int32 _PThickLineEngine::DrawSegmentPart(const vec2i& p1, const vec2i& p2, float fraction,
                                         int32 width, uint32 color) {
  // An empty request counts as success, even when no area is linked.
  if (fraction < 0 || p1 == p2) return 1;
  if (!m_pShared || !CanDraw()) return 0;
  const double ex = p1.x + double(fraction) * (double(p2.x) - p1.x);
  const double ey = p1.y + double(fraction) * (double(p2.y) - p1.y);
  const Fixed a{int64(p1.x) * 65536, int64(p1.y) * 65536};
  // The end is cut to a whole pixel: a quarter of the way from 0 to 10 is 2.5 and becomes 2.
  const Fixed b{int64(ex) * 65536, int64(ey) * 65536};
  if (a.x == b.x && a.y == b.y) return 1;
  _PThickLineShared& sh = *m_pShared;
  tq7PAutoLock guard(sh.lock);
  SetColor(color);
  sh.count = 0;
  const int64 h = int64(width) * 65536 / 2;
  bool ok = AddQuad(a, b, Normal(a, b, h));
  if (ok && width >= 3) ok = AddCap(b, a, h) && AddCap(a, b, h);
  if (!ok) {
    sh.count = 0;
    return 0;
  }
  Flush();
  return 1;
}

void _PThickLineEngine24::SetColor(uint32 color) {
  for (int32 i = 0; i < 4; ++i) m_color[i] = uint8(color >> (8 * i));
  m_pixel = color;
  // Alpha 0 counts as opaque, like 255, so colours given without an alpha byte are drawn solid.
  m_translucent = m_color[3] != 0 && m_color[3] != 255;
}

// No clipping happens here; the sweep passes runs that already lie inside the clip.
void _PThickLineEngine24::BlendSpan(int32 x, int32 y, int32 count, int32 alpha) {
  if (count <= 0) return;
  TQ7_ASSERT_TEXT(!m_pTarget->IsSysOffscreen() || m_pTarget->IsLocked(), "!IsSysOffscreen() || IsLocked()");
  uint8* p = m_pTarget->GetBits() + int64(y) * m_rowPitch + int64(x) * m_bytesPerPixel;
  const int32 bpp = m_bytesPerPixel;
  if (alpha >= 256 && !m_translucent) {
    for (int32 i = 0; i < count; ++i, p += bpp) {
      p[0] = m_color[0];
      p[1] = m_color[1];
      p[2] = m_color[2];
    }
    return;
  }
  // The colour's own alpha scales the coverage: full coverage with alpha 128 gives 128, and 200
  // over 100 then becomes 150.
  const int32 a = m_translucent ? alpha * m_color[3] / 256 : alpha;
  for (int32 i = 0; i < count; ++i, p += bpp) {
    // Three bytes are written whatever the pixel size, so the fourth byte of a 32-bit pixel keeps
    // its value.
    for (int32 c = 0; c < 3; ++c) p[c] = uint8((m_color[c] * a + p[c] * (256 - a)) / 256);
  }
}

void _PThickLineEngine16::SetColor(uint32 color) {
  const uint32 c = color & 0xFFFF;
  // The 5-6-5 fields are widened to the top of a byte with zero low bits, the same form BlendSpan
  // gives to the pixels it reads. The alpha comes from the top byte, outside the pixel value.
  m_color[0] = uint8((c * 8) & 255);
  m_color[1] = uint8((c >> 3) & 252);
  m_color[2] = uint8((c >> 8) & 248);
  m_color[3] = uint8(color >> 24);
  m_pixel = c | (c << 16);
  m_translucent = m_color[3] != 0 && m_color[3] != 255;
}

void _PThickLineEngine16::BlendSpan(int32 x, int32 y, int32 count, int32 alpha) {
  if (count <= 0) return;
  TQ7_ASSERT_TEXT(!m_pTarget->IsSysOffscreen() || m_pTarget->IsLocked(), "!IsSysOffscreen() || IsLocked()");
  uint8* p = m_pTarget->GetBits() + int64(y) * m_rowPitch + int64(x) * 2;
  if (alpha >= 256 && !m_translucent) {
    // Solid pixels take the packed colour as it was given, without a trip through the channels.
    const uint16 px = uint16(m_pixel);
    for (int32 i = 0; i < count; ++i) TQ7StorePixel16(p + i * 2, px);
    return;
  }
  const int32 a = m_translucent ? alpha * m_color[3] / 256 : alpha;
  for (int32 i = 0; i < count; ++i, p += 2) {
    uint32 v = TQ7LoadPixel16(p);
    uint32 c0 = (v << 3) & 0xF8, c1 = (v >> 3) & 0xFC, c2 = (v >> 8) & 0xF8;
    c0 = (m_color[0] * a + c0 * (256 - a)) / 256;
    c1 = (m_color[1] * a + c1 * (256 - a)) / 256;
    c2 = (m_color[2] * a + c2 * (256 - a)) / 256;
    // The low bits gained in blending are cut off again to fit the 5, 6 and 5 bit fields.
    TQ7StorePixel16(p, uint16(((c2 & 0xF8) << 8) | ((c1 & 0xFC) << 3) | (c0 >> 3)));
  }
}
