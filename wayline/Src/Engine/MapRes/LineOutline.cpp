/*
 * Turns polylines into thick outlines, margin points, textured quads and direction arrows. Strips
 * and caps classify each segment into one of 16 sectors and add offsets that CLineTables computed
 * for that sector, scaled to the current width on first use. Set the longitude scale and the
 * widths before building an outline. Margins and arrows compute their directions exactly instead
 * and take the width as an argument. Lengths and angles are measured with x multiplied by the
 * longitude scale, and results are stretched back by its inverse.
 */
#include "Engine/MapRes/LineOutline.h"

#include <algorithm>
#include <cmath>

#include "Platform/Logger.h"
#include "Platform/System.h"

namespace {

const double kPi = 3.14159265358979323846;
// Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3 and mirrored offsets stay symmetric.
int32 RoundAway(double v) { return int32(std::lround(v)); }
// The angle that stands for sector k: 11.25 degrees for 0, 33.75 for 1, and so on.
double Radians(int32 k) { return (11.25 + 22.5 * k) * kPi / 180.0; }

}  // namespace

// ---------------------------------------------------------------------------
// Tables.

CLineTables::CLineTables() { SetLongitudeScale(0.8f); }

// A scale of 0 or below falls back to 0.8, which also keeps the inverse finite. Rebuild
// invalidates the width caches, since they are scaled copies of the tables it changes.
void CLineTables::SetLongitudeScale(float s) {
  if (s <= 0) s = 0.8f;
  m_s = s;
  m_xs = 1.f / s;
  Rebuild();
}

void CLineTables::SetWidths(float core, float full) {
  if (core == m_core && full == m_full) return;
  m_core = core;
  m_full = full;
  m_cache[0].width = m_cache[1].width = kNotComputed;
}

// Computes offsets for width 1 in camera units, 32 to a map unit, truncated toward zero. At s =
// 0.8, sector 0 gets N = (7, 31) from 7.8 and 31.4, and T = (39, 6). N holds its y with the sign
// flipped: the offset to the right is (N.x, -N.y), the form J and K already have.
void CLineTables::Rebuild() {
  for (int32 dx = -kTableReach; dx <= kTableReach; ++dx) m_metric[dx + kTableReach] = RoundAway(double(dx) * m_s);
  // Fixed-point scale for distances outside the table: 0.8 gives 819, so Metric(1000) is 819000 >>
  // 10 = 799. The shift rounds down, so -1000 gives -800.
  m_factor = RoundAway(double(m_s) * 1024.0);
  for (int32 k = 0; k < kSectors; ++k) {
    const double a = Radians(k);
    m_N[k] = vec2i(int32(std::sin(a) * m_xs * 32.0), int32(std::cos(a) * 32.0));
    m_T[k] = vec2i(int32(std::cos(a) * m_xs * 32.0), int32(std::sin(a) * 32.0));
  }
  for (int32 p = 0; p < kSectors; ++p) {
    for (int32 n = 0; n < kSectors; ++n) {
      const double ap = Radians(p), an = Radians(n);
      const double dot = std::cos(ap) * std::cos(an) + std::sin(ap) * std::sin(an);
      m_bevel[p][n] = false;
      m_K[p][n] = vec2i(m_N[n].x, -m_N[n].y);
      if (std::fabs(dot - 1.0) <= 1e-6) {
        m_J[p][n] = vec2i(m_N[p].x, -m_N[p].y);
      } else if (std::fabs(dot + 1.0) <= 1e-6 || dot <= 0) {
        // Turns of 90 degrees or more are bevelled.
        m_J[p][n] = vec2i(m_N[p].x, -m_N[p].y);
        m_bevel[p][n] = true;
      } else {
        // The miter is the point where the right edges of both segments meet. For sectors 0 and 1
        // at s = 0.8 it is (15, -30). Equal and opposite directions were taken out above, so sigma
        // is not near zero here.
        const double sigma = std::sin(an - ap);
        m_J[p][n] = vec2i(int32(32.0 * m_xs * (std::cos(ap) - std::cos(an)) / sigma),
                          int32(32.0 * (std::sin(ap) - std::sin(an)) / sigma));
      }
    }
  }
  m_cache[0].width = m_cache[1].width = kNotComputed;
}

int32 CLineTables::Metric(int32 dx) const {
  if (dx >= -kTableReach && dx <= kTableReach) return m_metric[dx + kTableReach];
  return int32((int64(dx) * m_factor) >> 10);
}

// Compares instead of computing an angle: (30, 10) is sector 0 because 2 * 10 <= 30, and (10, 30)
// is 3 because 30 / 2 > 10. Doubling is done in 64 bits so that large distances do not overflow.
// Coinciding points count as sector 0, which still gives them a usable normal.
int32 CLineTables::Sector(int32 mx, int32 dy) {
  if (mx == 0 && dy == 0) return 0;
  if (mx >= 0 && dy >= 0) {
    if (mx >= dy) return 2 * int64(dy) <= mx ? 0 : 1;
    return (dy >> 1) > mx ? 3 : 2;
  }
  if (mx < 0 && dy >= 0) {
    if (mx >= -dy) return mx < -(dy >> 1) ? 5 : 4;
    return mx < -2 * int64(dy) ? 7 : 6;
  }
  if (mx < 0) {
    if (mx >= dy) return (dy >> 1) > mx ? 10 : 11;
    return 2 * int64(dy) > mx ? 8 : 9;
  }
  if (mx >= -dy) return mx < -2 * int64(dy) ? 14 : 15;
  return mx < -(dy >> 1) ? 12 : 13;
}

int32 CLineTables::SectorOf(const vec2i& from, const vec2i& to) const {
  return Sector(Metric(to.x - from.x), to.y - from.y);
}

// Fills the cache on the first call after a change of width or scale, so even this const method
// writes to the object. The width field serves only as a mark: kNotComputed, or 0 once filled.
// Scaling truncates again: (7, 31) at width 1.5 becomes (10, 46).
const CLineTables::TWidthCache& CLineTables::At(int32 which) const {
  TWidthCache& c = m_cache[which ? 1 : 0];
  const float w = which ? m_core : m_full;
  if (c.width != kNotComputed) return c;
  auto scale = [w](const vec2i& v) { return vec2i(int32(float(v.x) * w), int32(float(v.y) * w)); };
  for (int32 p = 0; p < kSectors; ++p) {
    c.N[p] = scale(m_N[p]);
    c.T[p] = scale(m_T[p]);
    for (int32 n = 0; n < kSectors; ++n) {
      c.J[p][n] = scale(m_J[p][n]);
      c.K[p][n] = scale(m_K[p][n]);
    }
  }
  c.width = 0;
  return c;
}

// ---------------------------------------------------------------------------
// Outlines.

namespace LineOutline {

namespace {

vec2i Cam(const vec2i& p, bool cameraUnits) { return cameraUnits ? p : p * 32; }

// Left a, right b and cap point behind P0 for a segment of sector k.
void CapAt(const CLineTables::TWidthCache& c, int32 k, const vec2i& p0, vec2i& a, vec2i& b, vec2i& cap) {
  // With sector 0, width 1 and s = 0.8, P0 = (100, 100) gives a = (93, 131), b = (107, 69) and cap
  // = (61, 94).
  a = vec2i(p0.x - c.N[k].x, p0.y + c.N[k].y);
  b = vec2i(p0.x + c.N[k].x, p0.y - c.N[k].y);
  cap = vec2i(p0.x - c.T[k].x, p0.y - c.T[k].y);
}

void Cap(const CLineTables& t, const CLineTables::TWidthCache& c, const vec2i& p0, const vec2i& p1, vec2i& a,
         vec2i& b, vec2i& cap) {
  CapAt(c, t.SectorOf(p0, p1), p0, a, b, cap);
}

// The strip of n points given by at(i) (camera units in the strip's plane),
// with their sectors by sector(a, b); emit(point, vertex) receives each
// point and the vertex it belongs to. Pointed: a cap point at both ends;
// otherwise a flat start and a pointed end (turn arrows). Returns the
// points emitted.
template <class At, class Sector, class Emit>
int32 StripOf(const CLineTables& t, const CLineTables::TWidthCache& c, int32 n, bool pointed, At at, Sector sector,
              Emit emit) {
  // Needs n >= 2, which the outline functions check. Side points come in pairs whose order is the
  // same from start to end, right before left when pointed and left before right otherwise;
  // swapping one pair would twist the strip. Two points give 6 when pointed, and each inner vertex
  // adds 2, or 4 with a bevel.
  int32 m = 0;
  auto put = [&](const vec2i& v, int32 i) { emit(v, i), ++m; };
  auto cap = [&](const vec2i& p0, const vec2i& p1, vec2i& a, vec2i& b, vec2i& e) {
    CapAt(c, sector(p0, p1), p0, a, b, e);
  };
  vec2i a, b, e;
  const vec2i p0 = at(0), p1 = at(1);
  cap(p0, p1, a, b, e);
  if (!pointed) {
    put(a, 0), put(b, 0);
  } else {
    put(e, 0), put(b, 0), put(a, 0);
  }
  vec2i prev = p0, cur = p1;
  for (int32 i = 1; i + 1 < n; ++i) {
    const vec2i next = at(i + 1);
    const int32 p = sector(prev, cur), q = sector(cur, next);
    const vec2i& J = c.J[p][q];
    if (!pointed) put(cur - J, i), put(cur + J, i);
    else put(cur + J, i), put(cur - J, i);
    // At a bevel J is only the normal of the incoming segment, so a second pair at the normal of
    // the outgoing one has to follow.
    if (t.IsBevel(p, q)) {
      const vec2i& K = c.K[p][q];
      if (!pointed) put(cur - K, i), put(cur + K, i);
      else put(cur + K, i), put(cur - K, i);
    }
    prev = cur;
    cur = next;
  }
  // The end: the cap of the reversed last segment, whose left is the
  // strip's right.
  cap(cur, prev, a, b, e);
  if (!pointed) put(b, n - 1), put(a, n - 1), put(e, n - 1);
  else put(a, n - 1), put(b, n - 1), put(e, n - 1);
  return m;
}

int32 Strip(const CLineTables& t, const CLineTables::TWidthCache& c, const vec2i* in, int32 n, bool cameraUnits,
            vec2i* out) {
  // The emitter counts its own calls, so points land in out in the order StripOf produces them.
  const int32 m = StripOf(
      t, c, n, !t.IsTurnArrowMode(), [&](int32 i) { return Cam(in[i], cameraUnits); },
      [&](const vec2i& a, const vec2i& b) { return t.SectorOf(a, b); },
      [&, k = 0](const vec2i& v, int32) mutable { out[k++] = v; });
  out[m] = out[0];
  return m + 1;
}

// The x/z plane of a 3-D point.
vec2i Plane(const vec3i& p) { return vec2i(p.x, p.z); }
// Shifting back to map units keeps most differences within the metric table. The shift rounds
// down: a difference of 31 counts as 0, one of -1 as -1.
int32 SectorXZ(const CLineTables& t, const vec2i& a, const vec2i& b) {
  return CLineTables::Sector(t.Metric((b.x - a.x) >> 5), (b.y - a.y) >> 5);
}

int32 Strip3D(const CLineTables& t, const CLineTables::TWidthCache& c, const vec3i* in, int32 n, bool pointed,
              vec3i* out) {
  return StripOf(
      t, c, n, pointed, [&](int32 i) { return Plane(in[i]); },
      [&](const vec2i& a, const vec2i& b) { return SectorXZ(t, a, b); },
      [&, k = 0](const vec2i& v, int32 i) mutable { out[k++] = vec3i(v.x, in[i].y, v.y); });
}

}  // namespace

bool Outline2D(const CLineTables& t, const vec2i* points, int32 n, int32& count, vec2i* a, vec2i* b,
               bool cameraUnits) {
  count = 0;
  if (!points || n < 2) return false;
  // Both buffers get the same number of points, because bevels depend on the sectors and not on
  // the width; one count therefore serves both.
  if (a && t.GetFullWidth() > 0) count = Strip(t, t.At(0), points, n, cameraUnits, a);
  if (b && t.GetCoreWidth() > 0) count = Strip(t, t.At(1), points, n, cameraUnits, b);
  return true;
}

void EndCap(const CLineTables& t, const vec2i& p0, const vec2i& p1, int32 which, bool cameraUnits, vec2i& a,
            vec2i& b, vec2i& c) {
  Cap(t, t.At(which), Cam(p0, cameraUnits), Cam(p1, cameraUnits), a, b, c);
}

void EndCaps(const CLineTables& t, const vec2i& p0, const vec2i& p1, bool cameraUnits, vec2i full[3],
             vec2i core[3]) {
  EndCap(t, p0, p1, 0, cameraUnits, full[0], full[1], full[2]);
  EndCap(t, p0, p1, 1, cameraUnits, core[0], core[1], core[2]);
}

bool Outline3D(const CLineTables& t, const vec3i* points, int32 n, int32& count, vec3i* a, vec3i* b, bool cap) {
  count = 0;
  if (!points || n < 2) return false;
  const bool pointed = cap && !t.IsTurnArrowMode();
  if (a && t.GetFullWidth() > 0) count = Strip3D(t, t.At(0), points, n, pointed, a);
  if (b && t.GetCoreWidth() > 0) count = Strip3D(t, t.At(1), points, n, pointed, b);
  return true;
}

void EndCap3D(const CLineTables& t, const vec3i& p0, const vec3i& p1, int32 which, vec3i& a, vec3i& b, vec3i& c) {
  vec2i a2, b2, c2;
  CapAt(t.At(which), SectorXZ(t, Plane(p0), Plane(p1)), Plane(p0), a2, b2, c2);
  a = vec3i(a2.x, p0.y, a2.y);
  b = vec3i(b2.x, p0.y, b2.y);
  c = vec3i(c2.x, p0.y, c2.y);
}

void EndCaps3D(const CLineTables& t, const vec3i& p0, const vec3i& p1, vec3i full[3], vec3i core[3]) {
  EndCap3D(t, p0, p1, 0, full[0], full[1], full[2]);
  EndCap3D(t, p0, p1, 1, core[0], core[1], core[2]);
}

void TexturedQuads(CLineTables& t, const vec2i* points, int32 n, float width, int32& count, vec2i* vertices,
                   float* texture, bool cameraUnits) {
  count = 0;
  if (!points || n < 2) return;
  // Replaces the widths held by the caller's tables, so they must be set again before the next
  // outline.
  t.SetWidths(0, width);
  // One texture period is 8 widths long: 512 camera units, or 16 map units, at width 2.
  const double period = 2.0 * width * 32.0 * 4.0;
  double t0 = 0;
  for (int32 i = 0; i + 1 < n; ++i) {
    const vec2i p = Cam(points[i], cameraUnits), q = Cam(points[i + 1], cameraUnits);
    vec2i a, b, c, ra, rb;
    Cap(t, t.At(0), p, q, a, b, c);
    Cap(t, t.At(0), q, p, ra, rb, c);
    vertices[4 * i] = a;
    vertices[4 * i + 1] = b;
    vertices[4 * i + 2] = rb;  // the reversed segment's right is this one's left
    vertices[4 * i + 3] = ra;
    const double dx = double(q.x - p.x) * t.GetLongitudeScale(), dy = double(q.y - p.y);
    double t1 = t0 + (period > 0 ? std::sqrt(dx * dx + dy * dy) / period : 0);
    // The texture ends on a whole repeat; an end value of 2.5 becomes 3, stretching the last
    // segment's share.
    if (i + 2 == n) t1 = std::round(t1);
    if (texture) {
      const float v[8] = {0, float(t0), 1, float(t0), 0, float(t1), 1, float(t1)};
      std::copy(v, v + 8, texture + 8 * i);
    }
    t0 = t1;
  }
  count = 4 * (n - 1);
}

// Example: p = (10, 0), q = (0, 0), w = 4, s = 0.8, xs = 1.25 gives tip (15, 0), A (10, -4), E
// (10, 4), B (14, -3) and D (14, 3). When p equals q the direction stays zero and all the points
// fall on p.
TSidePoints SidePoints(const vec2i& p, const vec2i& q, float w, float s, float xs, bool round) {
  double ex = double(s) * (p.x - q.x), ey = double(p.y - q.y);
  const double len = std::sqrt(ex * ex + ey * ey);
  if (len > 0.0001) ex = ex / len * w, ey = ey / len * w;
  TSidePoints r;
  r.tip = vec2i(p.x + RoundAway(xs * ex), p.y + RoundAway(ey));
  r.A = vec2i(p.x + RoundAway(xs * ey), p.y - RoundAway(ex));
  r.E = vec2i(p.x - RoundAway(xs * ey), p.y + RoundAway(ex));
  if (round) {
    const double g = (ey + ex) * 0.70710677, k = (ex - ey) * 0.70710677;
    r.B = vec2i(p.x + RoundAway(xs * g), p.y - RoundAway(k));
    r.D = vec2i(p.x + RoundAway(xs * k), p.y + RoundAway(g));
  }
  return r;
}

namespace {

// Offsets of the interior vertices at width w: right = P + o, left = P - o.
vec2i Offset(const vec2i& prev, const vec2i& p, const vec2i& next, float w, float s, float xs) {
  auto unit = [s](const vec2i& a, const vec2i& b, double& x, double& y) {
    x = double(s) * (b.x - a.x);
    y = double(b.y - a.y);
    const double l = std::sqrt(x * x + y * y);
    if (l > 0) x /= l, y /= l;
  };
  double ux, uy, vx, vy;
  unit(prev, p, ux, uy);
  unit(p, next, vx, vy);
  const double c = uy * vx - ux * vy;
  // Straight on or straight back, the miter formula would divide by about zero, so the plain
  // normal of the outgoing segment is used. If next repeats p, that normal is zero and both margin
  // points fall on the vertex.
  if (std::fabs(c) < 1e-6) return vec2i(RoundAway(xs * w * vy), RoundAway(-w * vx));
  double kappa = std::max(-1.0, std::min(1.0, c));
  const double fx = -ux - vx, fy = -uy - vy;
  // The length of u + v is twice the cosine of half the turn, so this applies to turns sharper
  // than 135 degrees. Holding kappa at the sine of 135 degrees limits the offset to about 2.83
  // widths where the true miter would grow without bound.
  if (std::sqrt(fx * fx + fy * fy) < 0.76536602) kappa = kappa < 0 ? -0.7071066 : 0.7071066;
  return vec2i(RoundAway(xs * w * (vx - ux) / kappa), RoundAway(w * (vy - uy) / kappa));
}

// One output of MarginPoints; false when the layout does not fit.
bool Margins(const CLineTables& t, const vec2i* pts, int32 n, float w, vec2i* out, bool round, bool strip,
             int32 capacity, int32& count) {
  const float s = t.GetLongitudeScale(), xs = t.GetInverseScale();
  int32 m = 0;
  bool fits = true;
  auto put = [&](const vec2i& v) {
    if (m >= capacity - 1) {  // room is kept for the repeated first point
      fits = false;
      return;
    }
    out[m++] = v;
  };
  // Both ends point outward, so the sides swap at the start: there E is on the right of the
  // walking direction and A on the left, while at the end A is right and E left.
  const TSidePoints s0 = SidePoints(pts[0], pts[1], w, s, xs, round);
  const TSidePoints se = SidePoints(pts[n - 1], pts[n - 2], w, s, xs, round);
  auto right = [&](int32 i) { return pts[i] + Offset(pts[i - 1], pts[i], pts[i + 1], w, s, xs); };
  auto left = [&](int32 i) { return pts[i] - Offset(pts[i - 1], pts[i], pts[i + 1], w, s, xs); };
  if (round && !strip) {
    // A closed ring around the line.
    put(s0.E);
    for (int32 i = 1; i + 1 < n; ++i) put(right(i));
    put(se.A), put(se.B), put(se.tip), put(se.D), put(se.E);
    for (int32 i = n - 2; i >= 1; --i) put(left(i));
    put(s0.A), put(s0.B), put(s0.tip), put(s0.D);
  } else if (round) {
    put(s0.tip), put(s0.D), put(s0.B), put(s0.E), put(s0.A);
    for (int32 i = 1; i + 1 < n; ++i) put(right(i)), put(left(i));
    put(se.A), put(se.E), put(se.B), put(se.D), put(se.tip);
  } else if (!t.IsTurnArrowMode()) {
    put(s0.tip), put(s0.E), put(s0.A);
    for (int32 i = 1; i + 1 < n; ++i) put(right(i)), put(left(i));
    put(se.A), put(se.E), put(se.tip);
  } else {
    put(s0.A), put(s0.E);
    for (int32 i = 1; i + 1 < n; ++i) put(left(i)), put(right(i));
    put(se.E), put(se.A), put(se.tip);
  }
  if (!fits) {
    TQ7_LOG(TQ7_LOG_ERROR, "Pts no. %d, allocated %d", m + 2, capacity);
    return false;
  }
  out[m] = out[0];
  count = m + 1;
  return true;
}

}  // namespace

bool MarginPoints(const CLineTables& t, const vec2i* points, int32 n, int32& count, float w1, vec2i* out1,
                  float w2, vec2i* out2, bool round, bool strip, int32 capacity) {
  count = 0;
  if (!points || n < 2 || !out1) return false;
  // The largest layout, the round one, needs 2n + 7 points with the repeated first one: 11 for n =
  // 2, where this default gives 13.
  if (capacity <= 0) capacity = ((3 * n) & ~1) + 7;
  int32 c1 = 0, c2 = 0;
  if (!Margins(t, points, n, w1, out1, round, strip, capacity, c1)) return false;
  if (out2 && w2 > 0 && !Margins(t, points, n, w2, out2, round, strip, capacity, c2)) return false;
  // The layout depends on n and the flags but not on the width, so the second output has the same
  // count.
  count = c1;
  return true;
}

}  // namespace LineOutline

// ---------------------------------------------------------------------------
// Street direction arrows.

namespace StreetArrows {

// With density 1 and zoom scale 2, a width of 50 is cut to 40, and a width of 5 gives 0 because
// 2.5 is below 3.
float Width(float layerWidth, float zoomScale, float density) {
  const float z = zoomScale > 1e-5f ? zoomScale : 1.f;
  float w = layerWidth;
  if (w / z > 20.f * density) w = 20.f * density * z;
  if (w / z < 3.f * density) return 0;
  return w;
}

void Layout(const vec2i* points, int32 n, bool forward, float w, float s, float xs, TStreetArrows& out) {
  out = TStreetArrows();
  if (!points || n < 2) return;
  const int64 W = int64(w * 2048.f);
  // Shaft, head and half width are fixed fractions of the width: w = 2 gives W = 4096, A = 3562, H
  // = 3152, L = 6714 and h = 589.
  const int64 A = (W * 1781) >> 11, H = (W * 1576) >> 11, L = A + H;
  const int64 h = ((W * 1474) >> 11) / 5;
  out.shaftLength = int32(A);
  out.headLength = int32(H);
  out.halfWidth = int32(h);
  // Also keeps the division by L below from meeting zero.
  if (L < 1) return;
  // Segments in walking order, in map units x 2048.
  struct TSeg {
    vec2i start;  // map units
    int64 length, ux, uy;
  };
  const int32 segments = n - 1;
  TSeg seg[64];
  // Lines of more than 64 segments use the heap; the array is released at the end of the function,
  // so no return may come in between.
  TSeg* segs = segments <= 64 ? seg : new TSeg[size_t(segments)];
  int64 T = 0;
  for (int32 j = 0; j < segments; ++j) {
    const vec2i& a = forward ? points[j] : points[n - 1 - j];
    const vec2i& b = forward ? points[j + 1] : points[n - 2 - j];
    const double dx = std::round(double(s) * double(int64(b.x) - a.x) * 32.0 * 64.0);
    const double dy = double(int64(b.y) - a.y) * 32.0 * 64.0;
    const int64 len = std::llround(std::sqrt(dx * dx + dy * dy));
    segs[j].start = a;
    segs[j].length = len;
    segs[j].ux = len ? std::llround(dx / double(len) * 2048.0) : 0;
    segs[j].uy = len ? std::llround(dy / double(len) * 2048.0) : 0;
    T += len;
  }
  out.total = T;
  if (T >= (16 * L) / 3) {
    // One arrow per 16 arrow lengths, but a line under that gets one, and one that would get 1 or
    // 2 gets 3. With L = 6714 and T = 200000 the quotient 1 becomes 3.
    int64 N = T / (16 * L);
    if (N == 0) N = 1;
    else if (N < 3) N = 3;
    if (N > TStreetArrows::kMaxArrows) N = TStreetArrows::kMaxArrows;
    const int64 G = (T - N * L) / N;
    out.count = int32(N);
    // The segment position carries over between arrows because their starts only move forward; the
    // walk stops at the last segment so that j stays valid.
    int32 j = 0;
    int64 before = 0;  // walked length before segment j
    for (int32 k = 0; k < out.count; ++k) {
      const int64 at = (G > 0 ? G / 2 : 0) + k * G;
      while (j + 1 < segments && at >= before + segs[j].length) before += segs[j++].length;
      const TSeg& sg = segs[j];
      const int64 d = at - before, left = sg.length - d;
      // An arrow has room with 1.2 L left on its segment, or with 0.6 L left if a short next
      // segment makes up the rest. One without room is still laid out and counted, so users have
      // to look at placed.
      const bool room = left * 10 >= 12 * L ||
                        (j + 1 < segments && segs[j + 1].length <= L && left * 10 >= 6 * L &&
                         (left + segs[j + 1].length) * 10 >= 12 * L);
      out.placed[k] = room;
      // ux and d each carry a factor of 2048, hence the shift by 22 back to map units.
      out.axis[k] = vec2i(sg.start.x + int32(int64(double(xs) * double(sg.ux * d)) >> 22),
                          sg.start.y + int32((sg.uy * d) >> 22));
      // Outline in camera units around the arrow's axis.
      const vec2i b32 = sg.start * 32;
      // side counts half widths, positive to the right of the walking direction. Dividing by 2048
      // removes the scale of the direction, and by 64 turns map units x 2048 into camera units.
      auto place = [&](int64 along, int64 side) {
        const int64 mx = (sg.ux * along + sg.uy * h * side) / 2048, my = (sg.uy * along - sg.ux * h * side) / 2048;
        return vec2i(b32.x + RoundAway(double(xs) * double(mx) / 64.0), b32.y + int32(my / 64));
      };
      const int64 shaft = d + A, tip = d + A + H;
      vec2i* p = out.shape[k];
      // The outline runs from the right front of the shaft over the head's right corner, tip and
      // left corner to the tail, without repeating its first point.
      p[0] = place(shaft, 1), p[1] = place(shaft, 3), p[2] = place(tip, 0), p[3] = place(shaft, -3);
      p[4] = place(shaft, -1), p[5] = place(d, -1), p[6] = place(d, 1);
    }
  }
  if (segs != seg) delete[] segs;
}

}  // namespace StreetArrows
