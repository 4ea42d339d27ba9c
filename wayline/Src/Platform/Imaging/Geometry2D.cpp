/*
 * Computes distances, projections, intersections, point-in-polygon tests, clipping and polyline
 * simplification for int32, float and double points. The integer functions widen differences to 64
 * or 128 bits, carry fractions in 1/1024 units and round once to whole coordinates, so their
 * results are approximate to the nearest integer point. Segment projection is the base for the
 * nearest-point and near-line tests, and side tests plus line crossings are the base for clipping.
 * Nothing is kept between calls: outputs, clipping buffers and index lists belong to the caller.
 * Closed outlines handed to the clipping functions must repeat their first point at the end, while
 * the point-in-polygon, area and centroid functions close the outline themselves.
 */
#include "Platform/Imaging/Geometry2D.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Platform/System.h"

namespace tq7PGeometry2D {
namespace {
typedef __int128 int128;

// Adding 0.5 and truncating rounds to nearest, so 2.5 gives 3. The negated comparison also catches
// NaN, for which r >= 0 is false; NaN, negative results and values above the int32 maximum all
// return 0x7fffffff.
int32 SaturateRounded(double d) {
  double r = d >= 0 ? d + 0.5 : d - 0.5;
  if (!(r >= 0) || r > 2147483647.0) return 0x7fffffff;
  return int32(r);
}
// Negative values are mirrored before the shift, because >> rounds towards minus infinity. For
// example, -1536 (-1.5) becomes -((512 + 1536) >> 10) = -2, matching +1536, which becomes 2.
int64 Round1024Wide(int128 v) {
  return v >= 0 ? int64((v + 512) >> 10) : -int64((512 - v) >> 10);
}
int64 Sq(int64 v) { return v * v; }
}  // namespace

int32 Distance(const vec2i& a, const vec2i& b) {
  double dx = double(int64(b.x) - a.x), dy = double(int64(b.y) - a.y);
  return SaturateRounded(std::sqrt(dx * dx + dy * dy));
}

// Saturates instead of wrapping: a horizontal gap of 46340 gives 2147395600, while 46341 already
// exceeds int32 and returns 0x7fffffff.
int32 SquaredDistance(const vec2i& a, const vec2i& b) {
  int128 v = int128(Sq(int64(b.x) - a.x)) + Sq(int64(b.y) - a.y);
  return v > 0x7fffffff ? 0x7fffffff : int32(v);
}

// Takes the foot of the perpendicular from p, limited to the segment, and rounds it to integers.
// With a = (0,0), b = (3,1), p = (2,2): t = 8 and len = 10, so x is 8 * 1024 * 3 / 10 = 2457,
// which rounds to 2, and y is 819, which rounds to 1.
void ProjectPointOnSegment(vec2i& out, const vec2i& a, const vec2i& b, const vec2i& p,
                           int32* inside) {
  const int64 sx = int64(b.x) - a.x, sy = int64(b.y) - a.y;
  const int64 kNarrow = int64(1) << 17;
  if (sx > -kNarrow && sx < kNarrow && sy > -kNarrow && sy < kNarrow && (sx != 0 || sy != 0)) {
    // Sides below 2^17: the length below 2^35, every product below 2^63,
    // the same quotients as in 128 bits.
    const int64 len = sx * sx + sy * sy;
    // t is the projection scaled by len; it stays undivided until the last step, so the only
    // losses are one truncation and one rounding.
    int64 t = (int64(p.x) - a.x) * sx + (int64(p.y) - a.y) * sy;
    // Must run before t is clamped: it reports whether the unclamped foot lies on the segment,
    // both ends included. After the clamp it would be 1 for any p.
    if (inside) *inside = (t >= 0 && t <= len) ? 1 : 0;
    t = t < 0 ? 0 : (t > len ? len : t);
    out.x = int32(Round1024(int64(a.x) * 1024 + t * 1024 * sx / len));
    out.y = int32(Round1024(int64(a.y) * 1024 + t * 1024 * sy / len));
    return;
  }
  // Squares of differences across the whole int32 range pass 63 bits.
  int128 dx = int64(b.x) - a.x, dy = int64(b.y) - a.y;
  int128 len = dx * dx + dy * dy;
  // A segment of zero length reaches this wide path because the narrow one excludes it; without
  // this return the divisions below would divide by zero.
  if (len == 0) {
    out = a;
    if (inside) *inside = 1;
    return;
  }
  int128 t = (int64(p.x) - a.x) * dx + (int64(p.y) - a.y) * dy;
  if (inside) *inside = (t >= 0 && t <= len) ? 1 : 0;
  t = t < 0 ? 0 : (t > len ? len : t);
  out.x = int32(Round1024Wide(int128(a.x) * 1024 + t * 1024 * dx / len));
  out.y = int32(Round1024Wide(int128(a.y) * 1024 + t * 1024 * dy / len));
}

// Moves from a towards b by the fraction distance / length. The caller supplies the length, and
// the fraction is not clamped, so a negative or larger distance lands on the line beyond the ends.
// With a = (0,0), b = (10,0), distance 5 and length 20, x is 2560 / 1024 = 2.5, rounded to 3.
void PointAlongSegment(vec2i& out, const vec2i& a, const vec2i& b, int32 distance, int32 length) {
  if (length == 0) {
    out = a;
    return;
  }
  int128 dx = int64(b.x) - a.x, dy = int64(b.y) - a.y;
  out.x = int32(Round1024Wide(int128(a.x) * 1024 + dx * (int64(distance) * 1024) / length));
  out.y = int32(Round1024Wide(int128(a.y) * 1024 + dy * (int64(distance) * 1024) / length));
}

// Projects p on each segment in turn and keeps the closest foot. With fewer than two points, out
// is a default vec2i and *segmentIndex is left unwritten, so a caller relying on the index must
// check count first.
void FindNearestPointOnPolyline(vec2i& out, const vec2i* points, int32 count, const vec2i& p,
                                int32* segmentIndex, bool closed) {
  out = vec2i();
  if (count < 2) return;
  int64 best = INT64_MAX;
  int32 segments = closed ? count : count - 1;
  for (int32 i = 0; i < segments; ++i) {
    const vec2i& a = points[i];
    // For a closed line the last segment, index count - 1, runs from the last point back to
    // points[0].
    const vec2i& b = points[i + 1 < count ? i + 1 : 0];
    vec2i foot;
    ProjectPointOnSegment(foot, a, b, p);
    int64 d = Sq(int64(foot.x) - p.x) + Sq(int64(foot.y) - p.y);
    // The strict comparison lets the earliest segment win a tie, for instance when the nearest
    // point is a vertex shared by two segments.
    if (d < best) {
      best = d;
      out = foot;
      if (segmentIndex) *segmentIndex = i;
    }
  }
}

// The distance is measured to the foot after it was rounded to integers, so the result carries two
// roundings.
int32 DistanceToSegment(const vec2i& a, const vec2i& b, const vec2i& p) {
  vec2i foot;
  ProjectPointOnSegment(foot, a, b, p);
  return Distance(p, foot);
}

// Compares the two halves of a cross product: 0 means c is on the line through a and b, 1 and 2
// are its two sides. For a = (0,0), b = (10,0), c = (5,3), l = 0 and r = 30, which gives 1. If a
// equals b, every c gives 0.
int32 GetSide(const vec2i& a, const vec2i& b, const vec2i& c) {
  // differences need 33 bits, their products 66
  const __int128 l = __int128(int64(c.x) - a.x) * (int64(b.y) - a.y);
  const __int128 r = __int128(int64(b.x) - a.x) * (int64(c.y) - a.y);
  return l == r ? 0 : (l < r ? 1 : 2);
}

int32 IsNearPolyline(const vec2i* points, int32 count, const vec2i& p, int32 radius) {
  if (count < 2) return 0;
  const int64 r2 = int64(radius) * radius;
  for (int32 i = 0; i + 1 < count; ++i) {
    const vec2i& a = points[i];
    const vec2i& b = points[i + 1];
    int64 l = std::min(a.x, b.x) - int64(radius), rr = std::max(a.x, b.x) + int64(radius);
    int64 t = std::min(a.y, b.y) - int64(radius), bb = std::max(a.y, b.y) + int64(radius);
    // Cheap rejection by the segment's box grown by radius, done before the costlier projection.
    // The box is half open: it includes its left and top limits and excludes its right and bottom
    // ones.
    if (p.x < l || p.x >= rr || p.y < t || p.y >= bb) continue;
    vec2i foot;
    ProjectPointOnSegment(foot, a, b, p);
    if (Sq(int64(foot.x) - p.x) + Sq(int64(foot.y) - p.y) <= r2) return 1;
  }
  return 0;
}

// Intersects the infinite lines, not the segments, and returns 0 without touching out when they
// are parallel or one has no length. For (0,0)-(10,10) and (0,10)-(10,0), den = -200 and num =
// -100, so t = 512, halfway, and out = (5,5).
int32 LineIntersection(const vec2i& a1, const vec2i& a2, const vec2i& b1, const vec2i& b2,
                       vec2i& out) {
  int64 adx = int64(a2.x) - a1.x, ady = int64(a2.y) - a1.y;
  int64 bdx = int64(b2.x) - b1.x, bdy = int64(b2.y) - b1.y;
  int128 den = int128(adx) * bdy - int128(ady) * bdx;
  if (den == 0) return 0;
  int128 num = int128(bdx) * (int64(a1.y) - b1.y) - int128(int64(a1.x) - b1.x) * bdy;
  // t is the position along the first line in steps of 1/1024 of its length, so the resolution of
  // the result depends on how long a1-a2 is, and swapping the two lines can change the rounded
  // point.
  int128 t = num * 1024 / den;
  out.x = int32(Round1024Wide(int128(a1.x) * (1024 - t) + int128(a2.x) * t));
  out.y = int32(Round1024Wide(int128(a1.y) * (1024 - t) + int128(a2.y) * t));
  return 1;
}

namespace {
// Borders count as inside. For a point already known to lie on the line a-b, this box test is
// enough to tell whether it lies between the ends.
bool InBox(const vec2i& p, const vec2i& a, const vec2i& b) {
  return p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
         p.y <= std::max(a.y, b.y);
}
}  // namespace

// Returns 8 for parallel lines, leaving out unwritten. Otherwise it returns a sum of flags, 2 when
// the crossing lies on the first segment and 4 when on the second: 6 is a true crossing, 0 a
// crossing of the extended lines only, and out is set in either case.
int32 SegmentIntersection(const vec2i& a1, const vec2i& a2, const vec2i& b1, const vec2i& b2,
                          vec2i& out) {
  if (!LineIntersection(a1, a2, b1, b2, out)) return 8;
  return (InBox(out, a1, a2) ? 2 : 0) + (InBox(out, b1, b2) ? 4 : 0);
}

namespace {
bool StrictlyInside(const recti& r, const vec2i& p) {
  return r.left < p.x && p.x < r.right && r.top < p.y && p.y < r.bottom;
}
// Inside or on the border.
bool OnRect(const recti& r, const vec2i& p) {
  return r.left <= p.x && p.x <= r.right && r.top <= p.y && p.y <= r.bottom;
}
// Crossing of p1-p2 with the vertical line x (horizontal when vertical is
// false); false when the segment does not reach it.
bool CrossLine(const vec2i& p1, const vec2i& p2, int32 at, bool vertical, vec2i& out) {
  // u is the coordinate measured across the line and v the one along it, so one formula serves
  // both directions.
  int64 u1 = vertical ? p1.x : p1.y, u2 = vertical ? p2.x : p2.y;
  int64 v1 = vertical ? p1.y : p1.x, v2 = vertical ? p2.y : p2.x;
  // A segment parallel to the line is refused even when it lies on it, which also keeps u2 - u1
  // from being zero in the division below. An end exactly on the line does count as reaching it.
  if (u1 == u2 || at < std::min(u1, u2) || at > std::max(u1, u2)) return false;
  int64 v = Round1024Wide(int128(v1) * 1024 + int128(at - u1) * (v2 - v1) * 1024 / (u2 - u1));
  out = vertical ? vec2i(at, int32(v)) : vec2i(int32(v), at);
  return true;
}
}  // namespace

// Returns the number of distinct border points found, 0 to 2. Two ends strictly inside give 0, as
// does a segment wholly beyond one side, so callers need the inside flags to tell these apart.
int32 IntersectSegmentWithRect(const recti& rect, const vec2i& p1, const vec2i& p2, vec2i out[2],
                               bool* p1Inside, bool* p2Inside) {
  bool in1 = StrictlyInside(rect, p1), in2 = StrictlyInside(rect, p2);
  if (p1Inside) *p1Inside = in1;
  if (p2Inside) *p2Inside = in2;
  if (in1 && in2) return 0;
  if ((p1.x < rect.left && p2.x < rect.left) || (p1.x > rect.right && p2.x > rect.right) ||
      (p1.y < rect.top && p2.y < rect.top) || (p1.y > rect.bottom && p2.y > rect.bottom)) {
    return 0;
  }
  int32 n = 0;
  const struct {
    int32 at;
    bool vertical;
  } sides[4] = {{rect.left, true}, {rect.top, false}, {rect.right, true}, {rect.bottom, false}};
  for (int32 s = 0; s < 4 && n < 2; ++s) {
    vec2i c;
    if (!CrossLine(p1, p2, sides[s].at, sides[s].vertical, c)) continue;
    bool onSide = sides[s].vertical ? (c.y >= rect.top && c.y <= rect.bottom)
                                    : (c.x >= rect.left && c.x <= rect.right);
    // A segment through a corner meets two sides at the same point. For a rectangle from 0 to 10
    // and the segment (-5,-5)-(15,15), left and top both give (0,0); were the second kept, the
    // loop would stop at two points and miss (10,10).
    if (!onSide || (n == 1 && c == out[0])) continue;
    out[n++] = c;
  }
  if (n == 2) {
    // The sides are tested in a fixed order, not along the segment, so the pair is put in order of
    // distance from p1.
    int64 d0 = Sq(int64(out[0].x) - p1.x) + Sq(int64(out[0].y) - p1.y);
    int64 d1 = Sq(int64(out[1].x) - p1.x) + Sq(int64(out[1].y) - p1.y);
    if (d1 < d0) std::swap(out[0], out[1]);
  }
  return n;
}

// Shortens the segment in place. Returns 0 when both ends are strictly inside and nothing changes,
// 1 when a part remains in p1 and p2, and 2 when the segment misses the rectangle.
int32 ClipSegmentToRect(const recti& rect, vec2i& p1, vec2i& p2) {
  vec2i c[2];
  bool in1, in2;
  int32 n = IntersectSegmentWithRect(rect, p1, p2, c, &in1, &in2);
  if (in1 && in2) return 0;
  if (in1 || in2) {
    // With exactly one end strictly inside, the segment has to meet the border, so at least one
    // crossing is expected here.
    TQ7_ASSERT_TEXT(n > 0, "nIVecs");
    if (n == 0) return 0;
    (in1 ? p2 : p1) = c[0];
    return 1;
  }
  // Neither end strictly inside. An end on the border is part of the
  // rectangle: a segment running along a side keeps it, and with one crossing
  // only the other end moves to it (else the segment would shrink to a point).
  const bool on1 = OnRect(rect, p1), on2 = OnRect(rect, p2);
  // A segment lying within a side, such as (2,0)-(8,0) on a rectangle from 0 to 10, produces no
  // crossings because it is parallel to that side and stops short of the others; it is kept whole.
  if (n == 0) return on1 && on2 ? 1 : 2;
  if (n == 1 && (on1 || on2)) {
    if (on1 && on2) return 1;
    (on1 ? p2 : p1) = c[0];
    return 1;
  }
  // The crossings are ordered from p1, so the direction of the segment is preserved. A single
  // crossing here means it only grazes a corner, and both ends become that point.
  p1 = c[0];
  p2 = n == 2 ? c[1] : c[0];
  return 1;
}

// Returns 1 when the segment meets a side of the rectangle and 0 when both ends are inside, where
// inside includes the left and top borders but not the right and bottom ones.
int32 SegmentCrossesRect(const recti& rect, const vec2i& p1, const vec2i& p2) {
  auto in = [&](const vec2i& p) {
    return rect.left <= p.x && p.x < rect.right && rect.top <= p.y && p.y < rect.bottom;
  };
  if (in(p1) && in(p2)) return 0;
  const vec2i corners[4] = {vec2i(rect.left, rect.top), vec2i(rect.right, rect.top),
                            vec2i(rect.right, rect.bottom), vec2i(rect.left, rect.bottom)};
  const double eps = 1e-9;
  for (int32 s = 0; s < 4; ++s) {
    const vec2i& q1 = corners[s];
    const vec2i& q2 = corners[(s + 1) & 3];
    double ax = double(p2.x) - p1.x, ay = double(p2.y) - p1.y;
    double bx = double(q2.x) - q1.x, by = double(q2.y) - q1.y;
    double den = ax * by - ay * bx;
    if (den == 0) continue;
    double cx = double(q1.x) - p1.x, cy = double(q1.y) - p1.y;
    // t is the position along p1-p2 and u along the side, both running 0 to 1; the small margin
    // keeps hits on corners and ends from being lost to double rounding.
    double t = (cx * by - cy * bx) / den, u = (cx * ay - cy * ax) / den;
    if (t >= -eps && t <= 1 + eps && u >= -eps && u <= 1 + eps) return 1;
  }
  return 0;
}

// Even-odd test: counts the edges crossed to the right of p and returns the parity. The edge from
// the last point to the first is implied. For a square from 0 to 10, (0,5) is inside and (10,5) is
// not, so a point on an edge shared by two squares belongs to one of them.
int32 IsPointInPolygon(const vec2i* points, int32 count, const vec2i& p) {
  if (count <= 0) return 0;
  int32 result = 0;
  const vec2i* prev = &points[count - 1];
  for (int32 i = 0; i < count; prev = &points[i], ++i) {
    const vec2i& cur = points[i];
    // Using <= on both ends gives each vertex to one side only, so a ray through a vertex is not
    // counted twice. Horizontal edges never pass the test, so ey below cannot be zero.
    if ((cur.y <= p.y) != (prev->y <= p.y)) {
      const int64 dy = int64(p.y) - cur.y, ex = int64(prev->x) - cur.x, ey = int64(prev->y) - cur.y;
      // The product takes 128 bits only for points far apart: within 2^31
      // of each other it fits 64 bits, whose division is much the quicker.
      const int64 limit = int64(1) << 31;
      const bool narrow = dy > -limit && dy < limit && ex > -limit && ex < limit;
      const __int128 x = narrow ? __int128(cur.x + dy * ex / ey) : cur.x + __int128(dy) * ex / ey;
      if (p.x < x) result ^= 1;
    }
  }
  return result;
}

// Shoelace sum; the absolute value makes the winding irrelevant. A square of side 10 sums to 200
// and gives 100. Repeating the first point at the end adds a zero term and does no harm.
double PolygonArea(const vec2i* points, int32 count) {
  if (count < 3) return 0;
  double sum = 0;
  for (int32 i = 0; i < count; ++i) {
    const vec2i& a = points[i];
    const vec2i& b = points[(i + 1) % count];
    sum += double(a.x) * b.y - double(b.x) * a.y;
  }
  return std::fabs(sum) / 2;
}

// Takes the sine and cosine ready made, so they can be computed once for many points, and
// truncates both to 1/1024. With sinA = 1 and cosA = 0 about the origin, (10,0) goes to (0,10).
void RotatePoint(vec2i& point, double sinA, double cosA, const vec2i& centre) {
  int64 dx = int64(point.x) - centre.x, dy = int64(point.y) - centre.y;
  int64 s = int64(1024 * sinA), c = int64(1024 * cosA);
  point.x = int32(centre.x + Round1024(dx * c - dy * s));
  point.y = int32(centre.y + Round1024(dx * s + dy * c));
}

// The angle starts at the side of greatest y and turns towards greater x, since x uses the sine
// and y the cosine.
void PointOnEllipse(vec2i& out, const recti& rect, double angle) {
  recti r = rect;
  r.Normalize();
  // Multiplying the sum of two sides by 512 gives their middle in 1/1024 units, so half
  // coordinates survive: sides 0 and 5 give 2560, or 2.5, not 2.
  int64 cx = (int64(r.left) + r.right) * 512, cy = (int64(r.top) + r.bottom) * 512;
  int64 rx = (int64(r.right) - r.left) * 512, ry = (int64(r.bottom) - r.top) * 512;
  int64 s = int64(1024 * std::sin(angle)), c = int64(1024 * std::cos(angle));
  out.x = int32(Round1024(cx + rx * s / 1024));
  out.y = int32(Round1024(cy + ry * c / 1024));
}

// Writes count - 1 points evenly spread, then repeats the first, so the outline is closed as the
// clipping functions require; count = 5 gives four points 90 degrees apart. It starts at greatest
// x and turns towards greater y, opposite to EllipseToPolygon.
void CircleToPolygon(const vec2i& centre, int32 radius, vec2i* out, int32 count) {
  if (count < 1) return;
  const double kTwoPi = 6.283185307179586;
  for (int32 k = 0; k + 1 < count; ++k) {
    double theta = k * kTwoPi / (count - 1);
    out[k].x = int32(Round1024(int64(centre.x) * 1024 + int64(radius) * int64(1024 * std::cos(theta))));
    out[k].y = int32(Round1024(int64(centre.y) * 1024 + int64(radius) * int64(1024 * std::sin(theta))));
  }
  out[count - 1] = out[0];
}

void EllipseToPolygon(const recti& rect, vec2i* out, int32 count) {
  if (count < 1) return;
  const double kTwoPi = 6.283185307179586;
  for (int32 k = 0; k + 1 < count; ++k) PointOnEllipse(out[k], rect, k * kTwoPi / (count - 1));
  out[count - 1] = out[0];
}

namespace {
// Output of one clipping pass with its capacity.
struct Sink {
  vec2i* out;
  int32 capacity;
  int32 n;
  bool overflow;
  void Emit(const vec2i& p) {
    // Drops a point equal to the previous one, so a crossing that coincides with a vertex is
    // stored once. This comes before the capacity test, so a repeat cannot cause an overflow.
    if (n > 0 && out[n - 1] == p) return;
    if (n >= capacity) {
      overflow = true;
      return;
    }
    out[n++] = p;
  }
};

// One pass against the side of the rectangle `side` (0 left, 1 right, 2 top,
// 3 bottom).
int32 ClipPass(const vec2i* pts, int32 count, vec2i* out, int32 capacity, const recti& clip,
               int32 side, bool closed) {
  // Points exactly on the side count as inside, so an edge lying on the border is kept.
  auto inside = [&](const vec2i& p) {
    switch (side) {
      case 0: return p.x >= clip.left;
      case 1: return p.x <= clip.right;
      case 2: return p.y >= clip.top;
      default: return p.y <= clip.bottom;
    }
  };
  const int32 at = side == 0 ? clip.left : side == 1 ? clip.right : side == 2 ? clip.top : clip.bottom;
  const bool vertical = side < 2;
  Sink sink{out, capacity, 0, false};
  // The loop emits only the end of each edge, so an open line needs its first point emitted here.
  // In a closed one that point comes back as the end of the last edge.
  if (!closed && count > 0 && inside(pts[0])) sink.Emit(pts[0]);
  for (int32 i = 0; i + 1 < count; ++i) {
    const vec2i& prev = pts[i];
    const vec2i& cur = pts[i + 1];
    bool pin = inside(prev), cin = inside(cur);
    vec2i c;
    if (pin != cin && CrossLine(prev, cur, at, vertical, c)) sink.Emit(c);
    if (cin) sink.Emit(cur);
  }
  // The first point emitted need not be the first input point, so the outline is closed anew. A
  // square kept whole starts at its second vertex and ends with a repeat of it.
  if (closed && sink.n > 0 && !(sink.out[sink.n - 1] == sink.out[0])) sink.Emit(sink.out[0]);
  return sink.overflow ? -1 : sink.n;
}

// A closed list holds one repeated point, so a triangle takes four entries.
bool EnoughPoints(int32 n, bool closed) { return closed ? n - 1 >= 3 : n >= 2; }
}  // namespace

int32 ClipPolygonToRect(const vec2i* points, int32 count, const recti& bounds, vec2i* bufferA,
                        vec2i* bufferB, int32 capacity, const recti& clip, const vec2i** result,
                        bool closed) {
  *result = nullptr;
  if (count <= 0) return 0;
  if (closed) TQ7_ASSERT_TEXT(points[0] == points[count - 1], "!bClosed || pPolygon[ 0 ] == pPolygon[ nPts - 1 ]");
  // Decisions here and below rest on bounds alone, so it must enclose all the points: a side that
  // bounds does not cross is not clipped against.
  if (bounds.right < clip.left || bounds.left > clip.right || bounds.bottom < clip.top ||
      bounds.top > clip.bottom) {
    return 0;
  }
  const bool need[4] = {bounds.left < clip.left, bounds.right > clip.right, bounds.top < clip.top,
                        bounds.bottom > clip.bottom};
  if (!need[0] && !need[1] && !need[2] && !need[3]) {
    *result = points;
    return count;
  }
  const vec2i* src = points;
  int32 n = count;
  // The passes alternate between the two buffers, each reading what the previous one wrote. Both
  // must therefore be distinct from each other, and *result may point into either.
  vec2i* bufs[2] = {bufferA, bufferB};
  int32 which = 0;
  for (int32 side = 0; side < 4; ++side) {
    if (!need[side]) continue;
    n = ClipPass(src, n, bufs[which], capacity, clip, side, closed);
    // Covers an empty result as well as the -1 of a full buffer; the caller sees 0 for both.
    if (n <= 0) return 0;
    src = bufs[which];
    which ^= 1;
  }
  if (!EnoughPoints(n, closed)) return 0;
  *result = src;
  return n;
}

// Treats the edge as an infinite line and drops the points whose GetSide value equals outerSide;
// points on the line are kept. An edge of zero length removes nothing, as every point then counts
// as on the line.
int32 ClipPolygonByEdge(const vec2i* points, int32 count, vec2i* out, int32 capacity,
                        const vec2i& edgeStart, const vec2i& edgeEnd, bool closed, int32 outerSide) {
  Sink sink{out, capacity, 0, false};
  auto side = [&](const vec2i& p) { return GetSide(edgeStart, edgeEnd, p); };
  if (!closed && count > 0 && side(points[0]) != outerSide) sink.Emit(points[0]);
  for (int32 i = 0; i + 1 < count; ++i) {
    const vec2i& prev = points[i];
    const vec2i& cur = points[i + 1];
    int32 sp = side(prev), sc = side(cur);
    // A crossing is computed only when the ends lie strictly on opposite sides. An end on the line
    // is itself the crossing and is emitted as a vertex.
    if (sp != 0 && sc != 0 && (sp == outerSide) != (sc == outerSide)) {
      vec2i c;
      if (SegmentIntersection(prev, cur, edgeStart, edgeEnd, c) != 8) sink.Emit(c);
    }
    if (sc != outerSide) sink.Emit(cur);
  }
  if (closed && sink.n > 0 && !(sink.out[sink.n - 1] == sink.out[0])) sink.Emit(sink.out[0]);
  return sink.overflow ? -1 : sink.n;
}

int32 ClipPolygonToConvex(const vec2i* points, int32 count, const recti& bounds, vec2i* bufferA,
                          vec2i* bufferB, int32 capacity, const vec2i* convex, int32 convexCount,
                          const recti& convexBounds, const vec2i** result, bool closed,
                          int32 outerSide) {
  *result = nullptr;
  if (bounds.right < convexBounds.left || bounds.left > convexBounds.right ||
      bounds.bottom < convexBounds.top || bounds.top > convexBounds.bottom) {
    return 0;
  }
  if (convexCount < 2) {
    *result = points;
    return count;
  }
  const vec2i corners[4] = {vec2i(bounds.left, bounds.top), vec2i(bounds.right, bounds.top),
                            vec2i(bounds.right, bounds.bottom), vec2i(bounds.left, bounds.bottom)};
  // If all four corners of bounds are outside one edge, so is the polygon, and no clipping is
  // needed. The loop covers consecutive pairs only, so the convex outline must repeat its first
  // point for its last edge to count.
  for (int32 e = 0; e + 1 < convexCount; ++e) {
    int32 outside = 0;
    for (const vec2i& c : corners) outside += GetSide(convex[e], convex[e + 1], c) == outerSide;
    if (outside == 4) return 0;
  }
  const vec2i* src = points;
  int32 n = count;
  vec2i* bufs[2] = {bufferA, bufferB};
  int32 which = 0;
  for (int32 e = 0; e + 1 < convexCount; ++e) {
    n = ClipPolygonByEdge(src, n, bufs[which], capacity, convex[e], convex[e + 1], closed, outerSide);
    // Checked after each edge, so an outline that has shrunk below a triangle, or a line below two
    // points, ends the work early; -1 for a full buffer ends it too.
    if (n < 0 || n < (closed ? 4 : 2)) return 0;
    src = bufs[which];
    which ^= 1;
  }
  *result = src;
  return n;
}

float Distance(const vec2& a, const vec2& b) {
  float dx = b.x - a.x, dy = b.y - a.y;
  return std::sqrt(dx * dx + dy * dy);
}

float DistanceToSegment(const vec2& a, const vec2& b, const vec2& p) {
  float dx = b.x - a.x, dy = b.y - a.y;
  float len2 = dx * dx + dy * dy;
  if (len2 == 0) return Distance(a, p);
  float t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
  return Distance(p, vec2(a.x + t * dx, a.y + t * dy));
}

// Same side numbers as the integer version. The tolerance applies to the cross product, which
// grows with the length of a-b, so the band treated as on the line narrows as the segment gets
// longer.
int32 GetSide(const vec2& a, const vec2& b, const vec2& p) {
  TQ7_ASSERT_TEXT(!(a == b), "vec1 != vec2");
  float c = (b.y - a.y) * (p.x - a.x) - (b.x - a.x) * (p.y - a.y);
  if (std::fabs(c) < 1e-5f) return 0;
  return c < 0 ? 1 : 2;
}

// Same result codes as the integer version, but decided from the positions t and u along the
// segments, with a margin of 1e-5 of their lengths, instead of from the rounded point.
int32 SegmentIntersection(const vec2& a1, const vec2& a2, const vec2& b1, const vec2& b2, vec2& out) {
  double ax = double(a2.x) - a1.x, ay = double(a2.y) - a1.y;
  double bx = double(b2.x) - b1.x, by = double(b2.y) - b1.y;
  double den = ax * by - ay * bx;
  if (std::fabs(den) < 1e-5) return 8;
  double cx = double(b1.x) - a1.x, cy = double(b1.y) - a1.y;
  double t = (cx * by - cy * bx) / den, u = (cx * ay - cy * ax) / den;
  out = vec2(float(a1.x + t * ax), float(a1.y + t * ay));
  const double eps = 1e-5;
  return (t >= -eps && t <= 1 + eps ? 2 : 0) + (u >= -eps && u <= 1 + eps ? 4 : 0);
}

void ProjectPointOnSegment(vec2& out, const vec2& a, const vec2& b, const vec2& p, int32* inside) {
  float dx = b.x - a.x, dy = b.y - a.y;
  float len2 = dx * dx + dy * dy;
  if (len2 == 0) {
    out = a;
    if (inside) *inside = 1;
    return;
  }
  float t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
  if (inside) *inside = (t >= 0 && t <= 1) ? 1 : 0;
  t = std::clamp(t, 0.0f, 1.0f);
  out = vec2(a.x + t * dx, a.y + t * dy);
}

double Distance(const vec2d& a, const vec2d& b) { return std::sqrt(SquaredDistance(a, b)); }

double SquaredDistance(const vec2d& a, const vec2d& b) {
  double dx = b.x - a.x, dy = b.y - a.y;
  return dx * dx + dy * dy;
}

bool IsWithinRadius(const vec2d& a, const vec2d& b, double radius) {
  return SquaredDistance(a, b) <= radius * radius;
}

// Returns where the foot of p lies along a-b, from 0 at a to 1 at b, and 0 for a segment of zero
// length. With a = (0,0), b = (10,0), p = (4,7) it is 40 / 100 = 0.4.
double ProjectionParameter(const vec2d& a, const vec2d& b, const vec2d& p) {
  double dx = b.x - a.x, dy = b.y - a.y;
  double len2 = dx * dx + dy * dy;
  if (len2 == 0) return 0;
  return std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
}

// The foot is clamped to the segment, so past an end the distance is to that end: for (0,0)-(10,0)
// and p = (13,4) it is 9 + 16 = 25.
double SquaredDistanceToSegment(const vec2d& a, const vec2d& b, const vec2d& p) {
  vec2d foot;
  ProjectPointOnSegment(foot, a, b, p);
  return SquaredDistance(foot, p);
}

void ProjectPointOnSegment(vec2d& out, const vec2d& a, const vec2d& b, const vec2d& p,
                           int32* inside) {
  double dx = b.x - a.x, dy = b.y - a.y;
  double len2 = dx * dx + dy * dy;
  if (len2 == 0) {
    out = a;
    if (inside) *inside = 1;
    return;
  }
  double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
  if (inside) *inside = (t >= 0 && t <= 1) ? 1 : 0;
  t = std::clamp(t, 0.0, 1.0);
  out = vec2d(a.x + t * dx, a.y + t * dy);
}

int32 IsPointInPolygon(const vec2d* points, int32 count, const vec2d& p) {
  if (count <= 0) return 0;
  int32 result = 0;
  const vec2d* prev = &points[count - 1];
  for (int32 i = 0; i < count; prev = &points[i], ++i) {
    const vec2d& cur = points[i];
    if ((cur.y <= p.y) != (prev->y <= p.y)) {
      double x = cur.x + (p.y - cur.y) * (prev->x - cur.x) / (prev->y - cur.y);
      if (p.x < x) result ^= 1;
    }
  }
  return result;
}

// sc adds up twice the signed area; its sign cancels in the division, so either winding works. For
// (0,0), (3,0), (0,3), sx = 27 and sc = 9, giving x = 27 / 27 = 1. Fewer than three points or zero
// area returns 0 and leaves out alone.
int32 PolygonCentroid(const vec2d* points, int32 count, vec2d& out) {
  if (count <= 2) return 0;
  double sx = 0, sy = 0, sc = 0;
  for (int32 i = 0; i < count; ++i) {
    const vec2d& prev = points[i == 0 ? count - 1 : i - 1];
    const vec2d& cur = points[i];
    double c = prev.x * cur.y - prev.y * cur.x;
    sx += (prev.x + cur.x) * c;
    sy += (prev.y + cur.y) * c;
    sc += c;
  }
  if (sc == 0) return 0;
  out = vec2d(sx / (3 * sc), sy / (3 * sc));
  return 1;
}

vec2 BezierPoint(const vec2* control, int32 degree, double t, vec2* leftHalf, vec2* rightHalf) {
  if (degree < 0) degree = 0;
  // The work arrays hold six points, so higher degrees are cut to 5.
  if (degree > 5) degree = 5;
  double x[6], y[6];
  for (int32 i = 0; i <= degree; ++i) {
    x[i] = control[i].x;
    y[i] = control[i].y;
  }
  if (leftHalf) leftHalf[0] = control[0];
  if (rightHalf) rightHalf[degree] = control[degree];
  for (int32 level = 1; level <= degree; ++level) {
    for (int32 i = 0; i <= degree - level; ++i) {
      // Updating in place works because i rises: x[i + 1] still holds the previous level when it
      // is read.
      x[i] = (1 - t) * x[i] + t * x[i + 1];
      y[i] = (1 - t) * y[i] + t * y[i + 1];
    }
    // The first point of each level belongs to the left half and the last to the right. For x
    // values 0, 4, 4 at t = 0.5 the levels are 2, 4 and then 3, so the halves are 0, 2, 3 and 3,
    // 4, 4.
    if (leftHalf) leftHalf[level] = vec2(float(x[0]), float(y[0]));
    if (rightHalf) rightHalf[degree - level] = vec2(float(x[degree - level]), float(y[degree - level]));
  }
  return vec2(float(x[0]), float(y[0]));
}

vec2 CubicBezierPoint(const vec2 control[4], double t) { return BezierPoint(control, 3, t); }

// Thins the points by spacing first, then splits runs at their farthest point. Indices already in
// the list on entry are kept and not added twice. On a 0 return the list may be partly extended
// and unsorted.
int32 SimplifyPolyline(const vec2d* points, int32 count, double tolerance,
                       tq7std::vector<int32>& indices) {
  if (count <= 0) return 1;
  struct Record {
    int32 index;
    vec2d p;
  };
  tq7std::vector<Record> work;
  if (!work.reserve(uint32(count < 1000 ? count : 1000))) return 0;
  if (!work.push_back(Record{0, points[0]})) return 0;
  for (int32 i = 1; i < count; ++i) {
    // Compares with the last point kept, not the previous input point, so a chain of tiny steps
    // still yields a point once it has moved farther than tolerance.
    if (Distance(work.back().p, points[i]) > tolerance && !work.push_back(Record{i, points[i]})) {
      return 0;
    }
  }
  // The last point is needed as the end of the first run, even when it lies too close to the point
  // before it.
  if (work.back().index != count - 1 && !work.push_back(Record{count - 1, points[count - 1]})) {
    return 0;
  }
  tq7std::vector<uint8> used;
  if (!used.resize(uint32(count), 0)) return 0;
  for (uint32 i = 0; i < indices.size(); ++i) {
    if (indices[i] >= 0 && indices[i] < count) used[uint32(indices[i])] = 1;
  }
  const int32 ends[2] = {0, count - 1};
  for (int32 e : ends) {
    if (!used[uint32(e)]) {
      used[uint32(e)] = 1;
      if (!indices.push_back(e)) return 0;
    }
  }
  // Runs still to split, as (first, last) positions in the working list;
  // an explicit stack keeps long polylines off the thread's stack.
  struct Run {
    uint32 first, last;
  };
  tq7std::vector<Run> stack;
  if (!stack.push_back(Run{0, work.size() - 1})) return 0;
  while (!stack.empty()) {
    Run run = stack.back();
    stack.pop_back();
    if (run.last <= run.first + 1) continue;
    const vec2d& a = work[run.first].p;
    const vec2d& b = work[run.last].p;
    vec2 dir(float(b.x - a.x), float(b.y - a.y));
    dir.Normalize();
    // base is the cross product of the unit direction with a; subtracting it below leaves the
    // perpendicular distance of p from the line through a and b.
    double base = double(dir.x) * a.y - double(dir.y) * a.x;
    double best = -1;
    uint32 chosen = run.first;
    for (uint32 i = run.first + 1; i < run.last; ++i) {
      const vec2d& p = work[i].p;
      double d = std::fabs(double(dir.x) * p.y - double(dir.y) * p.x - base);
      if (d > best) {
        best = d;
        chosen = i;
      }
    }
    // A run whose farthest point is nearer than tolerance keeps only its ends; a point exactly at
    // tolerance is still kept.
    if (best < tolerance) continue;
    int32 idx = work[chosen].index;
    if (!used[uint32(idx)]) {
      used[uint32(idx)] = 1;
      if (!indices.push_back(idx)) return 0;
    }
    // chosen lies strictly between the ends, so both parts are shorter than the run and the loop
    // ends.
    if (!stack.push_back(Run{chosen, run.last}) || !stack.push_back(Run{run.first, chosen})) return 0;
  }
  std::sort(indices.begin(), indices.end());
  return 1;
}

}  // namespace tq7PGeometry2D
