// Pixel types of the software contexts and the cores their hooks share:
// runs, anti-aliased edge spans, one-pixel and anti-aliased lines and wide
// segments. Included by the per-depth sources only.
#pragma once
#include <algorithm>
#include <cstdlib>

#include "Platform/Imaging/Geometry2D.h"
#include "Platform/Imaging/SoftDrawContext.h"
#include "Platform/System.h"

namespace softraster {

// Clips a segment to an inclusive rectangle; false when nothing is left.
// Ends already inside (borders included) are kept as they are.
inline bool ClipSegment(const recti& r, vec2i& p1, vec2i& p2) {
  auto in = [&](const vec2i& p) {
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
  };
  if (in(p1) && in(p2)) return true;
  return tq7PGeometry2D::ClipSegmentToRect(r, p1, p2) != 2;
}

// A segment laid along its major axis: x of a and b is the major
// coordinate (a.x < b.x), g the 22.10 minor step per major step, and the
// clip's bounds on both axes.
struct TMajorWalk {
  bool steep;
  vec2i a, b;
  int32 g;
  int32 majorLo, majorHi, minorLo, minorHi;
  // The ends must differ, because g divides by the major length; LineAA and WideSegmentAA both
  // return before this when x is equal. A diagonal counts as not steep.
  TMajorWalk(vec2i p1, vec2i p2, const recti& c) {
    steep = std::abs(p2.x - p1.x) < std::abs(p2.y - p1.y);
    if (steep) {
      std::swap(p1.x, p1.y);
      std::swap(p2.x, p2.y);
    }
    if (p1.x > p2.x) std::swap(p1, p2);
    a = p1;
    b = p2;
    // From (0, 0) to (4, 1) g is 256, so four major steps add 1024, one whole minor pixel. The
    // product is taken in 64 bits so that the scaling by 1024 cannot overflow.
    g = int32(int64(b.y - a.y) * 1024 / (b.x - a.x));
    majorLo = steep ? c.top : c.left;
    majorHi = steep ? c.bottom : c.right;
    minorLo = steep ? c.left : c.top;
    minorHi = steep ? c.right : c.bottom;
  }
  // X and Y undo the axis swap, turning walk coordinates back into surface ones.
  int32 X(int32 major, int32 minor) const { return steep ? minor : major; }
  int32 Y(int32 major, int32 minor) const { return steep ? major : minor; }
  bool Inside(int32 major, int32 minor) const {
    return major >= majorLo && major <= majorHi && minor >= minorLo && minor <= minorHi;
  }
};

inline int32 ClampCoverage(int32 w) { return w < 0 ? 0 : (w > 1024 ? 1024 : w); }
inline uint32 Alpha(uint32 c) { return c >> 24; }
// Alpha 0 counts as opaque too, so a colour given without an alpha byte is stored solid instead of
// vanishing.
inline bool Opaque(uint32 a) { return a == 0 || a == 255; }

// Three colour bytes per pixel (24- and 32-bit surfaces; the fourth byte is
// left alone).
struct TPixel24 {
  static void Store(uint8* p, uint32 c) {
    p[0] = uint8(c);
    p[1] = uint8(c >> 8);
    p[2] = uint8(c >> 16);
  }
  static void Blend(uint8* p, uint32 c, uint32 a) {
    for (int32 i = 0; i < 3; ++i) p[i] = uint8((((c >> (8 * i)) & 255) * a + p[i] * (255 - a)) >> 8);
  }
  // w is a coverage from 0 to 1024 and must already be clamped: 1024 gives exactly the colour, 0
  // leaves the pixel as it was.
  static void CoverRaw(uint8* p, uint32 c, int32 w) {
    for (int32 i = 0; i < 3; ++i) {
      p[i] = uint8((int32((c >> (8 * i)) & 255) * w + p[i] * (1024 - w)) >> 10);
    }
  }
};

// One 5-6-5 word per pixel, blended on channels scaled to eight bits.
struct TPixel16 {
  // Moves each field to the top of its own byte, so 0xFFFF splits into 0xF8, 0xFC and 0xF8. Pack8
  // is the inverse and drops the low bits a blend may have produced.
  static void Split(uint32 p, uint32& t, uint32& m, uint32& l) {
    t = (p >> 8) & 0xF8;
    m = (p >> 3) & 0xFC;
    l = (p << 3) & 0xF8;
  }
  static uint16 Pack8(uint32 t, uint32 m, uint32 l) {
    return uint16(((t << 8) & 0xF800) | ((m << 3) & 0x7E0) | ((l >> 3) & 31));
  }
  static void Store(uint8* p, uint32 c) { TQ7StorePixel16(p, uint16(c)); }
  static void Blend(uint8* p, uint32 c, uint32 a) {
    uint32 st, sm, sl, dt, dm, dl;
    Split(c & 0xFFFF, st, sm, sl);
    Split(TQ7LoadPixel16(p), dt, dm, dl);
    const uint32 t = st * a + dt * (255 - a), m = sm * a + dm * (255 - a), l = sl * a + dl * (255 - a);
    // The sums are still scaled by 256 and stay below 65536, so the top field already sits in bits
    // 11 to 15 and the others need one shift each.
    TQ7StorePixel16(p, uint16((t & 0xF800) | ((m >> 5) & 0x7E0) | ((l >> 11) & 31)));
  }
  static void CoverRaw(uint8* p, uint32 c, int32 w) {
    uint32 st, sm, sl, dt, dm, dl;
    Split(c & 0xFFFF, st, sm, sl);
    Split(TQ7LoadPixel16(p), dt, dm, dl);
    auto mix = [w](uint32 s, uint32 d) { return uint32((int32(s) * w + int32(d) * (1024 - w)) >> 10); };
    TQ7StorePixel16(p, Pack8(mix(st, dt), mix(sm, dm), mix(sl, dl)));
  }
};

// Store or blend by the colour's alpha.
template <class Px>
inline void Put(uint8* p, uint32 c) {
  const uint32 a = Alpha(c);
  if (Opaque(a)) Px::Store(p, c); else Px::Blend(p, c, a);
}
// Coverage blend with the colour's alpha folded in.
template <class Px>
inline void Cover(uint8* p, uint32 c, int32 w) {
  const uint32 a = Alpha(c);
  w = ClampCoverage(w);
  // Alpha 128 at full coverage gives 1024 * 128 >> 8 = 512, half the colour.
  if (!Opaque(a)) w = (w * int32(a)) >> 8;
  Px::CoverRaw(p, c, w);
}

}  // namespace softraster

// Draws count pixels rightwards from (x, y) without clipping, so the run must already lie on the
// surface. With depth active, the row's depths must have been set beforehand, as SpanDepthPass is
// given only a column.
template <class Px>
void tq7PSoftDrawContext::RunH(int32 x, int32 y, int32 count, uint32 color, bool masked) {
  if (count <= 0) return;
  CheckLocked();
  const bool depth = DepthActive();
  uint8* p = PixelAddress(x, y);
  const int32 step = m_pixelBytes;
  // With no per-pixel test, the choice between storing and blending is made once for the whole
  // run.
  if (!masked && !depth) {
    const uint32 a = softraster::Alpha(color);
    if (softraster::Opaque(a)) {
      for (int32 i = 0; i < count; ++i, p += step) Px::Store(p, color);
    } else {
      for (int32 i = 0; i < count; ++i, p += step) Px::Blend(p, color, a);
    }
    return;
  }
  for (int32 i = 0; i < count; ++i, p += step) {
    // The mask is asked first, so a masked-off pixel never reaches the depth test.
    if (masked && !MaskPass(x + i, y)) continue;
    if (depth && !SpanDepthPass(x + i)) continue;
    softraster::Put<Px>(p, color);
  }
}

// Steps down by the row pitch, with no clipping, mask or depth test.
template <class Px>
void tq7PSoftDrawContext::RunV(int32 x, int32 y, int32 count, uint32 color) {
  CheckLocked();
  uint8* p = PixelAddress(x, y);
  for (int32 i = 0; i < count; ++i, p += m_rowPitch) softraster::Put<Px>(p, color);
}

// Right and bottom are exclusive here, unlike the inclusive clip used by the line code.
template <class Px>
void tq7PSoftDrawContext::RunRect(const recti& r, uint32 color) {
  CheckLocked();
  // Store leaves the fourth byte alone, so an opaque fill on a four-byte surface writes the alpha
  // itself; blended fills keep the old one.
  const bool fourth = m_pixelBytes == 4 && softraster::Opaque(softraster::Alpha(color));
  for (int32 y = r.top; y < r.bottom; ++y) {
    uint8* p = PixelAddress(r.left, y);
    for (int32 x = r.left; x < r.right; ++x, p += m_pixelBytes) {
      softraster::Put<Px>(p, color);
      if (fourth) p[3] = uint8(color >> 24);
    }
  }
}

// Draws one polygon row between two edges: partly covered pixels along each edge, then the solid
// run between them. xFixed is the edge's position at the start of the row in 1/1024 pixel and
// slope its movement over the row, so coverage is the area on the polygon's side of the edge.
// shift moves the left edge's pixels and the start of the interior, not the right edge.
template <class Px>
void tq7PSoftDrawContext::EdgeSpanAA(const TActiveEdge& L, const TActiveEdge& R, int32 y,
                                     const recti& box, uint32 color, int32 shift, bool masked) {
  CheckLocked();
  const bool depth = DepthActive();
  if (depth) {
    TQ7_ASSERT_TEXT(L.x <= R.x, "firstX <= lastX");
    // Must precede the first edgePixel, whose depth test relies on the span set here.
    SetSpanDepth(y, L.currentZ, R.currentZ, L.x, R.x);
  }
  auto edgePixel = [&](int64 c, int64 w) {
    if (c < box.left || c >= box.right) return;
    if (masked && !MaskPass(int32(c), y)) return;
    if (depth && !SpanDepthPass(int32(c))) return;
    // The weight is clamped while still 64-bit, so narrowing it cannot wrap.
    softraster::Cover<Px>(PixelAddress(int32(c), y), color, int32(std::clamp<int64>(w, 0, 1024)));
  };
  // Pixels x + dir * k for k in [0, n) within the box: the range of k.
  auto kRange = [&](int64 x, int64 n, int32 dir, int64& lo, int64& hi) {
    // Keeps the loops short when an edge lies far outside the box. With box.left 0, x -5, n 8 and
    // dir 1, k runs from 5 to 7 and touches columns 0 to 2. The bound n - 1 leaves the last pixel
    // to its own formula.
    lo = dir > 0 ? box.left - x : x - (box.right - 1);
    hi = dir > 0 ? box.right - 1 - x : x - box.left;
    lo = std::max<int64>(lo, 0);
    hi = std::min<int64>(hi, n - 1);
  };
  // 64-bit positions: edges far off the surface saturate their 22.10 hint.
  auto sq = [](int64 v) { return v * v; };
  int64 lo, hi;

  // Left edge: the polygon lies to its right.
  int64 x = L.x, f = L.xFixed, s = L.slope, e = f + s;
  // n is the number of column borders the edge crosses within this row.
  int64 n = std::abs((e >> 10) - (f >> 10));
  int64 start;
  if (n == 0) {
    // The edge stays in one column, so its mean position gives the area. Entering at 256 with
    // slope 512 it averages 512, leaving 1024 - 512 = 512 covered.
    edgePixel(x + shift, 1024 - (f - (x << 10) + (s >> 1)));
    start = x + 1 + shift;
  } else if (s < 0) {
    start = x + 1 + shift;
    if (!(x <= box.left || x - n > box.right)) {
      // q is the triangle the edge cuts from its first pixel, and step an even share of the
      // coverage lost per column. For x = 10, f = 10752 and s = -1024, n is 1 and q is 512 * 512 /
      // 2048 = 128, so pixel 10 gets 896 and pixel 9, by the last formula, 128.
      const int64 step = 1024 / n, q = sq(f - (x << 10)) / (-2 * s);
      kRange(x + shift, n, -1, lo, hi);
      for (int64 k = lo; k <= hi; ++k) edgePixel(x - k + shift, 1024 - q - k * step);
      const int64 b = 1024 - e + ((x - n) << 10);
      edgePixel(x - n + shift, sq(b) / (-2 * s));
    }
  } else if (x > box.right || x + n <= box.left) {
    start = x + shift;
  } else {
    // Moving right, the first pixel holds only the triangle q, and coverage grows by step until
    // the last pixel, which lacks just a small triangle.
    const int64 step = 1024 / n, q = sq(1024 - f + (x << 10)) / (2 * s);
    kRange(x + shift, n, 1, lo, hi);
    for (int64 k = lo; k <= hi; ++k) edgePixel(x + k + shift, q + k * step);
    edgePixel(x + n + shift, 1024 - sq(e - ((x + n) << 10)) / (2 * s));
    start = x + n + 1 + shift;
  }

  // Right edge: the polygon lies to its left.
  x = R.x;
  f = R.xFixed;
  s = R.slope;
  e = f + s;
  n = std::abs((e >> 10) - (f >> 10));
  // end is exclusive: the interior stops before the leftmost pixel the right edge covers partly,
  // which is x unless the edge moves left.
  int64 end = x;
  if (n == 0) {
    edgePixel(x, f - (x << 10) + (s >> 1));
  } else if (s < 0) {
    if (!(x - n > box.right || x <= box.left)) {
      // Mirror of the left edge: here q is the covered part, so the weights are the complements of
      // those used above.
      const int64 step = 1024 / n, q = sq(f - (x << 10)) / (-2 * s);
      kRange(x, n, -1, lo, hi);
      for (int64 k = lo; k <= hi; ++k) edgePixel(x - k, q + k * step);
      const int64 b = 1024 - e + ((x - n) << 10);
      edgePixel(x - n, 1024 - sq(b) / (-2 * s));
      end = x - n;
    }
  } else if (!(x + n < box.left || x > box.right)) {
    const int64 step = 1024 / n, q = sq(1024 - f + (x << 10)) / (2 * s);
    kRange(x, n, 1, lo, hi);
    for (int64 k = lo; k <= hi; ++k) edgePixel(x + k, 1024 - q - k * step);
    edgePixel(x + n, sq(e - ((x + n) << 10)) / (2 * s));
  }

  // Interior.
  const int32 a = int32(std::max<int64>(start, box.left));
  const int32 b = int32(std::min<int64>(end, int64(box.right) + 1));
  if (b <= a) return;
  if (masked) FillHSpanMasked(a, y, b - a, color); else FillHSpan(a, y, b - a, color);
}

// Integer error walk that draws both ends; a segment clipped to a single point draws nothing. From
// (0, 0) to (4, 1) err starts at -2 and the rows are 0, 0, 1, 1, 1.
template <class Px>
void tq7PSoftDrawContext::ThinLine(vec2i p1, vec2i p2, uint32 color, TDash* dash) {
  if (!softraster::ClipSegment(m_clipIncl, p1, p2) || p1 == p2) return;
  CheckLocked();
  const int32 dx = p2.x - p1.x, dy = p2.y - p1.y;
  const int32 sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  const int32 ax = std::abs(dx), ay = std::abs(dy);
  const bool yMajor = ax <= ay;
  const int32 major = yMajor ? ay : ax, minor = yMajor ? ax : ay;
  int32 x = p1.x, y = p1.y, err = 2 * minor - major;
  for (int32 i = 0; i <= major; ++i) {
    // The dash advances once per step, drawn or not, beginning at the clipped first end.
    if (!dash || dash->Next()) softraster::Put<Px>(PixelAddress(x, y), color);
    if (err >= 0) {
      if (yMajor) x += sx; else y += sy;
      err -= 2 * major;
    }
    if (yMajor) y += sy; else x += sx;
    err += 2 * minor;
  }
}

// Returns true only for a vertical line, which is not drawn here but handed back in vertical with
// both ends counted. On false nothing is left for the caller to draw, and vertical is untouched.
template <class Px>
bool tq7PSoftDrawContext::LineAA(vec2i p1, vec2i p2, uint32 color, TDash* dash,
                                 const int32* depths, TRun& vertical) {
  // Depth is interpolated over the unclipped ends, otherwise clipping would change the depth of
  // the remaining pixels.
  const vec2i o1 = p1, o2 = p2;
  if (!softraster::ClipSegment(m_clipIncl, p1, p2)) return false;
  if (p1.x == p2.x) {
    if (p1.y == p2.y) return false;
    vertical.x = p1.x;
    vertical.y = p1.y < p2.y ? p1.y : p2.y;
    vertical.count = std::abs(p2.y - p1.y) + 1;
    return true;
  }
  CheckLocked();
  // Column and row are both tested against the clip.
  const softraster::TMajorWalk w(p1, p2, m_clipIncl);
  const recti& c = m_clipIncl;
  const bool depth = depths && DepthActive();
  // Interpolates 1/z linearly in x, without fractions. For x from 0 to 4 with depths 100 and 300,
  // pixel 2 gives zN = 120000, den = 2 * 200 + 400 = 800 and z = 150.
  const int64 zA = depths ? int64(o2.x - o1.x) * depths[0] : 0;
  const int64 zN = depths ? zA * depths[1] : 0;
  int32 Y = w.a.y * 1024;
  for (int32 m = w.a.x; m <= w.b.x; ++m, Y += w.g) {
    const int32 i = Y >> 10, f = Y & 1023;
    // Taken before the depth test, so hidden pixels still use up the pattern.
    if (dash && !dash->Next()) continue;
    if (depth) {
      // The pixel a one-pixel line would draw at this step.
      const int32 near = (Y + 512) >> 10;
      const int32 px = w.X(m, near), py = w.Y(m, near);
      if (px < 0 || px > c.right || py < 0 || py > c.bottom) continue;
      const int64 den = int64(o2.x - px) * (depths[1] - depths[0]) + zA;
      const int64 z = den != 0 ? zN / den : 0xFFFF;
      if (!LineDepthPass(px, py, z)) continue;
    }
    // The two minor neighbours share the full weight: Y = 2560 gives i = 2 and f = 512, half each.
    // They are tested separately because one may lie outside the clip.
    if (w.Inside(m, i)) softraster::Cover<Px>(PixelAddress(w.X(m, i), w.Y(m, i)), color, 1024 - f);
    if (w.Inside(m, i + 1)) {
      softraster::Cover<Px>(PixelAddress(w.X(m, i + 1), w.Y(m, i + 1)), color, f);
    }
  }
  return false;
}

// orientation links the segments of one polyline: 0 after a y-major segment, 1 after an x-major
// one. The caller must pass the same variable along.
template <class Px>
void tq7PSoftDrawContext::WideSegment(vec2i p1, vec2i p2, int32 h, uint32 color, const recti& clip,
                                      int32& orientation) {
  if (!softraster::ClipSegment(clip, p1, p2) || p1 == p2) return;
  const int32 dx = p2.x - p1.x, dy = p2.y - p1.y;
  const int32 ax = std::abs(dx), ay = std::abs(dy);
  const bool yMajor = ax <= ay;
  // Runs lie across the major axis, so a change of axis would leave a notch at the joint; the
  // patch at p1 fills it. A value of -1 asks for the patch either way.
  if (yMajor ? (orientation == 1 || orientation == -1) : (orientation == 0 || orientation == -1)) {
    FillEndPatch(p1, h, color);
  }
  const int32 sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  const int32 major = yMajor ? ay : ax, minor = yMajor ? ax : ay;
  int32 x = p1.x, y = p1.y, err = 2 * minor - major;
  for (int32 i = 0; i <= major; ++i) {
    if (yMajor) ClampedHRun(x - h, x + h, y, color); else ClampedVRun(x, y - h, y + h, color);
    if (err >= 0) {
      if (yMajor) x += sx; else y += sy;
      err -= 2 * major;
    }
    if (yMajor) y += sy; else x += sx;
    err += 2 * minor;
  }
  orientation = ax > ay ? 1 : 0;
}

template <class Px>
void tq7PSoftDrawContext::WideSegmentAA(vec2i p1, vec2i p2, int32 h, uint32 color,
                                        const recti& clip, int32& orientation) {
  if (!softraster::ClipSegment(clip, p1, p2)) return;
  // A vertical segment has no fractional column to smooth, so it is one solid rectangle and counts
  // as steep for the next joint.
  if (p1.x == p2.x) {
    if (p1.y == p2.y) return;
    FillClipped(recti(p1.x - h - 1, p1.y < p2.y ? p1.y : p2.y, p1.x + h,
                      p1.y < p2.y ? p2.y : p1.y),
                color);
    if (orientation == -1 || orientation == 1) FillEndPatch(p1, h, color);
    orientation = 0;
    return;
  }
  const bool steep = std::abs(p2.x - p1.x) < std::abs(p2.y - p1.y);
  if (steep ? orientation != 0 : (orientation == 0 || orientation == -1)) FillEndPatch(p1, h, color);
  orientation = steep ? 0 : 1;
  CheckLocked();
  const softraster::TMajorWalk w(p1, p2, m_clipIncl);
  auto side = [&](int32 m, int32 i, int32 cover) {
    // Neither clips nor folds in the colour's alpha; the callers below check the minor bounds
    // first.
    Px::CoverRaw(PixelAddress(w.X(m, i), w.Y(m, i)), color, softraster::ClampCoverage(cover));
  };
  int32 Y = w.a.y * 1024;
  for (int32 m = w.a.x; m <= w.b.x; ++m, Y += w.g) {
    // The ends were clipped to clip while the walk holds the bounds of m_clipIncl, so steps may
    // fall outside them.
    if (m < w.majorLo || m > w.majorHi) continue;
    const int32 i = Y >> 10, f = Y & 1023;
    if (steep) ClampedHRun(i - h, i + h, m, color); else ClampedVRun(m, i - h, i + h, color);
    // With h = 1, i = 5 and f = 256 the solid run covers 4 to 6, and the fringe gets 768 at 3 and
    // 256 at 7.
    if (i - h > w.minorLo && i - h - 1 <= w.minorHi) side(m, i - h - 1, 1024 - f);
    if (i + h + 1 >= w.minorLo && i + h < w.minorHi) side(m, i + h + 1, f);
  }
}
