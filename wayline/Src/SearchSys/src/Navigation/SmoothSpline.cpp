// The smoothing spline of the route shape: knots from the shape points, the
// Reinsch smoothing (set-up of the banded system, its L D L-transpose
// factorisation, the secant search on 1/sqrt of the residual), knot
// insertion against the chords, and the cursor and sampling queries.
#include "SearchSys/inc/Navigation/SmoothSpline.h"

#include <cmath>
#include <new>

#include "Platform/System.h"
#include "SearchSys/inc/Common/WGS84Utils.h"

namespace {

// Lower bound asserted for step widths and weights, which the banded system divides by or scales
// with.
constexpr double kTiny = 1E-6;
constexpr double kDegPerRad = 57.29577951308232;

// Row i (1-based), column j (1-based) of the n x 7 work rows.
inline double& V(double* rows, uint32 i, uint32 j) { return rows[(i - 1) * 7 + (j - 1)]; }

// The banded system of the smoothing: step widths in column 4, the rows of
// the weighted second differences in columns 1-3, the bands of their
// product in 5-7, Q-transpose v in qty.
void SetupQ(const double* x, const double* dx, const double* y, uint32 n, double* v, double* qty) {
  // Needs n of at least 3: with two points npm1 - 1 would be row 0, before the array. Fit handles
  // one and two knots itself.
  const uint32 npm1 = n - 1;
  V(v, 1, 4) = x[1] - x[0];
  TQ7_ASSERT_TEXT(V(v, 1, 4) > kTiny, "v[0][3] > 1E-6");
  TQ7_ASSERT_TEXT(dx[0] > kTiny, "dx[0]>1E-6");
  for (uint32 i = 2; i <= npm1; ++i) {
    V(v, i, 4) = x[i] - x[i - 1];
    TQ7_ASSERT_TEXT(V(v, i, 4) > kTiny, "v[i][3]>1E-6");
    TQ7_ASSERT_TEXT(dx[i - 1] > kTiny, "dx[i]>1E-6");
    V(v, i, 1) = dx[i - 2] / V(v, i - 1, 4);
    V(v, i, 2) = -dx[i - 1] / V(v, i, 4) - dx[i - 1] / V(v, i - 1, 4);
    V(v, i, 3) = dx[i] / V(v, i, 4);
  }
  TQ7_ASSERT_TEXT(dx[npm1] > kTiny, "dx[npm1]>1E-6");
  V(v, n, 1) = 0;
  for (uint32 i = 2; i <= npm1; ++i)
    V(v, i, 5) = V(v, i, 1) * V(v, i, 1) + V(v, i, 2) * V(v, i, 2) + V(v, i, 3) * V(v, i, 3);
  for (uint32 i = 3; i <= npm1; ++i) V(v, i - 1, 6) = V(v, i - 1, 2) * V(v, i, 1) + V(v, i - 1, 3) * V(v, i, 2);
  // The bands have no neighbour past the last interior row. Chol1D still reads these entries, so
  // they must be 0.
  V(v, npm1, 6) = 0;
  for (uint32 i = 4; i <= npm1; ++i) V(v, i - 2, 7) = V(v, i - 2, 3) * V(v, i, 1);
  V(v, npm1 - 1, 7) = 0;
  V(v, npm1, 7) = 0;
  // Each interior entry is the change of slope at that point. Values 0, 1, 3 at unit steps have
  // slopes 1 and 2, so qty[1] is 1.
  double prev = (y[1] - y[0]) / V(v, 1, 4);
  for (uint32 i = 2; i <= npm1; ++i) {
    const double diff = (y[i] - y[i - 1]) / V(v, i, 4);
    qty[i - 1] = diff - prev;
    prev = diff;
  }
}

// Solves (6(1-p) Q-transpose D^2 Q + p R) u = Q-transpose v (u 0 at both
// ends) and forms qu = Q u. Arrays u, qu and qty are 0-based of n entries.
void Chol1D(double p, double* v, const double* qty, uint32 n, double* u, double* qu) {
  const uint32 npm1 = n - 1;
  const double six1mp = 6.0 * (1.0 - p);
  const double twop = 2.0 * p;
  // Columns 1-3 are rebuilt from columns 4-7 on each call, since the factorisation below
  // overwrites them. That is why Smooth can call this repeatedly with a new p after a single
  // SetupQ.
  for (uint32 i = 2; i <= npm1; ++i) {
    V(v, i, 1) = six1mp * V(v, i, 5) + twop * (V(v, i - 1, 4) + V(v, i, 4));
    V(v, i, 2) = six1mp * V(v, i, 6) + p * V(v, i, 4);
    V(v, i, 3) = six1mp * V(v, i, 7);
  }
  const uint32 npm2 = n - 2;
  // With three points there is a single interior unknown, so one division solves the system.
  if (npm2 < 2) {
    u[0] = 0;
    u[1] = qty[1] / V(v, 2, 1);
    u[2] = 0;
  } else {
    // Factorises in place: column 1 ends up with the pivots, columns 2 and 3 with the multipliers
    // for the next row and the one after it.
    for (uint32 i = 2; i <= npm2; ++i) {
      double ratio = V(v, i, 2) / V(v, i, 1);
      V(v, i + 1, 1) -= ratio * V(v, i, 2);
      V(v, i + 1, 2) -= ratio * V(v, i, 3);
      V(v, i, 2) = ratio;
      ratio = V(v, i, 3) / V(v, i, 1);
      if (i + 2 <= n) V(v, i + 2, 1) -= ratio * V(v, i, 3);
      V(v, i, 3) = ratio;
    }
    u[0] = 0;
    // The forward substitution reads this entry at i = 2, where no row two places back exists.
    V(v, 1, 3) = 0;
    u[1] = qty[1];
    for (uint32 i = 2; i <= npm2; ++i) u[i] = qty[i] - V(v, i, 2) * u[i - 1] - V(v, i - 1, 3) * u[i - 2];
    u[n - 1] = 0;
    u[npm1 - 1] /= V(v, npm1, 1);
    // Back substitution, with the division by the pivot done in the same pass. It reads u[i + 1],
    // so it must run downwards and needs u[n - 1] already set to 0.
    for (uint32 i = npm2; i >= 2; --i) u[i - 1] = u[i - 1] / V(v, i, 1) - u[i] * V(v, i, 2) - u[i + 1] * V(v, i, 3);
  }
  // Each pass stores the new slope of u and turns the entry before it into a difference of slopes.
  // With unit steps u = 0, 1, 0 gives qu = 1, -2, 1.
  double prev = 0;
  for (uint32 i = 2; i <= n; ++i) {
    qu[i - 1] = (u[i - 1] - u[i - 2]) / V(v, i - 1, 4);
    qu[i - 2] = qu[i - 1] - prev;
    prev = qu[i - 1];
  }
  qu[n - 1] = -qu[n - 1];
}

double WeightedSum(const double* dy, const double* qu, uint32 n) {
  double sum = 0;
  for (uint32 i = 0; i < n; ++i) sum += (dy[i] * qu[i]) * (dy[i] * qu[i]);
  return sum;
}

double SquaredDistanceToChord(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double len2 = dx * dx + dy * dy;
  // The foot of the perpendicular is clamped to the segment, and a chord of no length counts as
  // the point a. For p (3, 1) and a chord from (0, 0) to (2, 0), f is cut from 1.5 to 1 and the
  // result is 2.
  double f = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
  if (f < 0) f = 0;
  if (f > 1) f = 1;
  const double ex = px - (ax + f * dx), ey = py - (ay + f * dy);
  return ex * ex + ey * ey;
}

}  // namespace

bool TSplineWorkspace::Reserve(uint32 n) {
  if (capacity >= n) return true;
  // The old rows are released first and not copied, so the contents are undefined after growth and
  // Fit clears what it uses. If the allocation fails, rows is null and capacity 0, a state from
  // which a later call can try again. For n = 100 it holds 200 rows.
  delete[] rows;
  rows = nullptr;
  capacity = 0;
  rows = new (std::nothrow) double[size_t(2) * n * 7];
  if (!rows) return false;
  capacity = 2 * n;
  return true;
}

bool CSmoothSpline::TCoefficients::Resize(uint32 n) {
  // assign also clears old values. LinearFit depends on that: it leaves c2 and c3 alone and needs
  // them to be 0.
  try {
    c0.assign(n, 0.0);
    c1.assign(n, 0.0);
    c2.assign(n, 0.0);
    c3.assign(n, 0.0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool CSmoothSpline::Smooth(const double* t, const double* v, const double* dy, uint32 n, double s,
                           double* rows, TCoefficients& c) {
  // The coefficient arrays hold the working vectors: Q-transpose v in c1, u
  // in c2 and Qu in c0, each overwritten by the coefficients at the end.
  std::vector<double>& c0 = c.c0;
  std::vector<double>& c1 = c.c1;
  std::vector<double>& c2 = c.c2;
  std::vector<double>& c3 = c.c3;
  double* qty = c1.data();
  double* u = c2.data();
  double* qu = c0.data();
  for (uint32 i = 0; i < n; ++i) qty[i] = u[i] = qu[i] = 0;
  SetupQ(t, dy, v, n, rows, qty);
  double p, q = 0;
  if (s <= 0) {
    // p = 1 means no smoothing: the curve goes through the given values.
    p = 1;
    Chol1D(p, rows, qty, n, u, qu);
  } else {
    // p = 0 gives a straight line. If its weighted residual is already within s it is kept, with q
    // = 0 and all second derivatives 0.
    p = 0;
    Chol1D(p, rows, qty, n, u, qu);
    double sf = 36.0 * WeightedSum(dy, qu, n);
    if (!std::isfinite(sf)) return false;
    if (sf > s) {
      const double oneOverS = 1.0 / std::sqrt(s);
      double utru = 0;
      // The sum of u over the steps supplies the slope for the first step away from q = 0. As sf >
      // s here, prevG is negative and the first q comes out positive.
      for (uint32 i = 2; i <= n; ++i) utru += V(rows, i - 1, 4) * (u[i - 2] * (u[i - 2] + u[i - 1]) + u[i - 1] * u[i - 1]);
      double prevQ = 0;
      double prevG = 1.0 / std::sqrt(sf) - oneOverS;
      q = -prevG * sf / (6.0 * utru / std::sqrt(sf));
      int32 steps = 0;
      for (;;) {
        // A flat secant makes q infinite or NaN, and a slow one runs into the step limit. Both end
        // as a failure instead of an endless loop.
        if (!std::isfinite(q) || ++steps > kMaxSecantSteps) return false;
        // Maps q from 0 upwards to p from 0 to below 1, so that 1 - p equals 1 / (1 + q): q = 3
        // gives p = 0.75. This is why the residual below is divided by (1 + q) squared.
        p = q / (1.0 + q);
        Chol1D(p, rows, qty, n, u, qu);
        sf = 36.0 * WeightedSum(dy, qu, n) / ((1.0 + q) * (1.0 + q));
        if (!std::isfinite(sf)) return false;
        // One percent is close enough: for s = 100 a residual from 99 to 101 is accepted.
        if (std::fabs(sf - s) <= 0.01 * s) break;
        const double g = 1.0 / std::sqrt(sf) - oneOverS;
        const double next = q - g * (q - prevQ) / (g - prevG);
        prevQ = q;
        prevG = g;
        q = next;
      }
    }
  }
  // q is still 0 when p was set to 1, so the formula would give 6 there; the factor has to be
  // forced to 0 to keep the values unsmoothed.
  const double factor = p >= 1 ? 0.0 : 6.0 / (1.0 + q);
  for (uint32 i = 0; i < n; ++i) {
    // c0 and qu are the same memory, as are c2 and u. Each old entry is read in the very statement
    // that replaces it, so these lines must not be split into separate passes that clear first.
    c0[i] = v[i] - factor * dy[i] * dy[i] * qu[i];
    c2[i] = 6.0 * p * u[i];
  }
  for (uint32 i = 0; i + 1 < n; ++i) {
    const double h = t[i + 1] - t[i];
    // c1, c2 and c3 hold the first, second and third derivatives at the knot, not plain polynomial
    // factors. Evaluation therefore divides by 2 and 6. c1 is chosen so that the cubic reaches
    // c0[i + 1] at the end of the interval.
    c3[i] = (c2[i + 1] - c2[i]) / h;
    c1[i] = (c0[i + 1] - c0[i]) / h - h * (c2[i] + c3[i] * h / 3.0) / 2.0;
  }
  // No interval starts at the last knot, so its entries carry no slope. Evaluation at the end has
  // to use interval n - 2.
  c1[n - 1] = 0;
  c3[n - 1] = 0;
  return true;
}

void CSmoothSpline::LinearFit() {
  const TSplineKnot& a = m_knots[0];
  const TSplineKnot& b = m_knots[1];
  m_cx.c0[0] = a.x;
  m_cx.c0[1] = b.x;
  // Dividing by b.t alone relies on the first knot lying at t = 0.
  m_cx.c1[0] = (b.x - a.x) / b.t;
  m_cy.c0[0] = a.y;
  m_cy.c0[1] = b.y;
  m_cy.c1[0] = (b.y - a.y) / b.t;
}

// Inserted knots copy the index of the knot before them, so several can share one. The first is
// the shape point itself, and its length covers the stretch to the next shape point. The 0
// returned on failure is also a valid knot number, so found must be checked.
uint32 CSmoothSpline::FirstKnotWithIndex(uint32 index, bool& found) const {
  for (uint32 k = 0; k < m_knots.size(); ++k)
    if (m_knots[k].index == index) {
      found = true;
      return k;
    }
  found = false;
  return 0;
}

double CSmoothSpline::CursorT() const { return m_knots[m_cursor.knot].t + m_cursor.offset; }

bool CSmoothSpline::InsertKnots(bool& inserted) {
  inserted = false;
  std::vector<TSplineKnot>& out = m_inserted;
  out.clear();
  try {
    for (uint32 i = 0; i + 1 < m_knots.size(); ++i) {
      const TSplineKnot& a = m_knots[i];
      const TSplineKnot& b = m_knots[i + 1];
      out.push_back(a);
      double best = -1, bestH = 0;
      // Samples the curve at steps of 1 in t and keeps the point farthest from the chord. One pass
      // adds at most one knot per interval; Fit repeats the pass after smoothing again.
      for (double h = 0; a.t + h < b.t; h += 1.0) {
        const double x = m_cx.c0[i] + h * (m_cx.c1[i] + h * (m_cx.c2[i] / 2 + h * m_cx.c3[i] / 6));
        const double y = m_cy.c0[i] + h * (m_cy.c1[i] + h * (m_cy.c2[i] / 2 + h * m_cy.c3[i] / 6));
        const double d2 = SquaredDistanceToChord(x, y, a.x, a.y, b.x, b.y);
        if (d2 > best) {
          best = d2;
          bestH = h;
        }
      }
      // The distance is squared, so 0.25 allows a deviation of 0.5.
      if (best <= 0.25) continue;
      const double t = a.t + bestH;
      TQ7_ASSERT_TEXT(a.t <= t, "tafter <= t");
      TQ7_ASSERT_TEXT(t <= b.t, "t <= tbefore");
      const double span = b.t - a.t;
      const double f = span < kTiny ? 0.0 : (t - a.t) / span;
      // The copy hands on index, id and length, by which the new knot stays assigned to its shape
      // point. Its position lies on the chord, not on the curve, and so pulls the next fit towards
      // the chord. With a.t = 10, b.t = 20 and bestH = 4, f is 0.4.
      TSplineKnot k = a;
      k.t = t;
      k.x = a.x + f * (b.x - a.x);
      k.y = a.y + f * (b.y - a.y);
      // A new knot must keep at least the neighbour's dy away from both ends. This also bounds the
      // repetition in Fit, as chords cannot be divided without end.
      if (std::hypot(k.x - a.x, k.y - a.y) < a.dy || std::hypot(k.x - b.x, k.y - b.y) < b.dy) continue;
      k.dy = a.dy + f * (b.dy - a.dy);
      TQ7_ASSERT_TEXT(k.dy > kTiny, "d > 1E-6");
      out.push_back(k);
      inserted = true;
    }
    out.push_back(m_knots.back());
  } catch (const std::bad_alloc&) {
    return false;
  }
  // m_knots changes only after a complete pass, so running out of memory leaves the knots as they
  // were.
  if (inserted) m_knots.swap(out);
  return true;
}

bool CSmoothSpline::Fit(TSplineWorkspace& work) {
  const uint32 n = uint32(m_knots.size());
  if (!m_cx.Resize(n) || !m_cy.Resize(n)) return false;
  if (n == 1) {
    m_cx.c0[0] = m_knots[0].x;
    m_cy.c0[0] = m_knots[0].y;
    return true;
  }
  if (n == 2) {
    LinearFit();
    return true;
  }
  // Smooths, then adds knots where the curve strays from its chords, and starts over with the
  // larger set until a pass adds none.
  for (;;) {
    const uint32 m = uint32(m_knots.size());
    if (!work.Reserve(m)) return false;
    for (size_t i = 0; i < size_t(m) * 7; ++i) work.rows[i] = 0;
    if (!m_cx.Resize(m) || !m_cy.Resize(m)) return false;
    std::vector<double>& t = m_t;
    std::vector<double>& x = m_x;
    std::vector<double>& y = m_y;
    std::vector<double>& dy = m_dy;
    try {
      t.resize(m);
      x.resize(m);
      y.resize(m);
      dy.resize(m);
    } catch (const std::bad_alloc&) {
      return false;
    }
    for (uint32 i = 0; i < m; ++i) {
      t[i] = m_knots[i].t;
      x[i] = m_knots[i].x;
      y[i] = m_knots[i].y;
      dy[i] = m_knots[i].dy;
    }
    // With s equal to the knot count, the mean squared deviation in units of dy is held to about
    // 1. x and y share t and dy but are smoothed separately, each with its own p.
    if (!Smooth(t.data(), x.data(), dy.data(), m, double(m), work.rows, m_cx)) return false;
    for (size_t i = 0; i < size_t(m) * 7; ++i) work.rows[i] = 0;
    if (!Smooth(t.data(), y.data(), dy.data(), m, double(m), work.rows, m_cy)) return false;
    bool inserted = false;
    if (!InsertKnots(inserted)) return false;
    if (!inserted) return true;
  }
}

bool CSmoothSpline::ComputeSpline(TSplineWorkspace& work, const TSplineInputPoint* points, uint32 count,
                                  const CWGS84Utils& wgs, CSmoothSpline& spline) {
  if (count < 2 || !points) return false;
  // The cursor's distance past the first knot of its shape point.
  const bool hadCursor = spline.HasCursor() && spline.m_cursor.knot < spline.m_knots.size();
  double remembered = 0;
  uint32 cursorId = 0;
  // Has to happen before the knots are cleared. The position is kept as a shape point id plus a
  // distance, because knot numbers and indices may differ in the new shape.
  if (hadCursor) {
    bool found = false;
    const uint32 first = spline.FirstKnotWithIndex(spline.m_knots[spline.m_cursor.knot].index, found);
    remembered = spline.CursorT() - spline.m_knots[first].t;
    cursorId = spline.m_cursor.id;
  }
  std::vector<TSplineKnot>& knots = spline.m_knots;
  knots.clear();
  try {
    if (knots.capacity() < count) knots.reserve(size_t(3) * count);
    spline.m_origin = points[0].x;
    spline.m_lonScale = wgs.GetReferenceCosine();
    TSplineKnot k0;
    k0.y = points[0].y;
    k0.id = points[0].id;
    knots.push_back(k0);
    vec2i prev(points[0].x, points[0].y);
    for (uint32 i = 1; i < count; ++i) {
      const vec2i p(points[i].x, points[i].y);
      const double d = wgs.GetApproxDistMFromWGS84D(prev, p);
      // Written as a negation so that NaN is rejected too. prev stays at the last kept point, and
      // the index of a skipped point is missing from the knots: points at 0, 0.05 and 1 m give the
      // indices 0 and 2.
      if (!(d >= 0.1)) {
        TQ7_ASSERT_TEXT(false, "0");
        continue;
      }
      knots.back().length = d;
      TSplineKnot k;
      k.t = knots.back().t + d;
      // x is taken relative to the first point and scaled by the reference cosine; Evaluate undoes
      // both.
      k.x = spline.m_lonScale * (double(p.x) - spline.m_origin);
      k.y = p.y;
      k.index = i;
      k.id = points[i].id;
      knots.push_back(k);
      prev = p;
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!spline.Fit(work)) {
    spline.DropCursor();
    return false;
  }
  if (!hadCursor) return true;
  spline.DropCursor();
  if (knots.size() < 2) return true;
  uint32 k = 0;
  bool found = false;
  // The last knot is left out because no interval starts there. If the id is gone, the call still
  // succeeds but the spline has no cursor.
  for (; k + 1 < knots.size(); ++k)
    if (knots[k].id == cursorId) {
      found = true;
      break;
    }
  if (!found) return true;
  // Walks on from the shape point to the knot whose interval holds t, with 0.1 of tolerance. With
  // knots at 0, 10 and 20, t = 12 gives knot 1 and offset 2, while 10.05 stays on knot 0.
  const double t = remembered + knots[k].t;
  uint32 j = k;
  while (j + 1 < knots.size() && !(t < knots[j + 1].t + 0.1)) ++j;
  if (j + 1 >= knots.size()) TQ7_ASSERT_TEXT(false, "0");
  spline.m_cursor.knot = j;
  spline.m_cursor.offset = t - knots[j].t;
  spline.m_cursor.id = knots[j].id;
  return true;
}

void CSmoothSpline::Evaluate(uint32 i, double h, vec2d& point, double& heading) const {
  const TCoefficients& x = m_cx;
  const TCoefficients& y = m_cy;
  const double xv = x.c0[i] + h * (x.c1[i] + h * (x.c2[i] / 2 + h * x.c3[i] / 6));
  const double yv = y.c0[i] + h * (y.c1[i] + h * (y.c2[i] / 2 + h * y.c3[i] / 6));
  const double dx = x.c1[i] + h * (x.c2[i] + h * x.c3[i] / 2);
  const double dy = y.c1[i] + h * (y.c2[i] + h * y.c3[i] / 2);
  point.x = xv / m_lonScale + m_origin;
  point.y = yv;
  // The heading is 0 towards falling y and grows towards rising x: dx = 1, dy = 0 gives 90, and dx
  // = -1 gives -90, which becomes 270.
  heading = std::atan2(dx, -dy) * kDegPerRad;
  if (heading < 0) heading += 360.0;
}

bool CSmoothSpline::MatchPointOnSpline(uint32 index, double fraction) {
  if (m_knots.empty() || !(fraction >= 0 && fraction <= 1) || index >= m_knots.back().index) return false;
  bool found = false;
  const uint32 k = FirstKnotWithIndex(index, found);
  if (!found) return false;
  const double t = m_knots[k].t + fraction * m_knots[k].length;
  // The fraction refers to the whole stretch between shape points, so the loop looks through the
  // inserted knots of the same index for the interval containing t. The cursor is unchanged if the
  // call fails.
  for (uint32 j = k; j + 1 < m_knots.size() && m_knots[j].index == index; ++j)
    if (t <= m_knots[j + 1].t + 0.1) {
      m_cursor.knot = j;
      m_cursor.offset = t - m_knots[j].t;
      m_cursor.id = m_knots[k].id;
      return true;
    }
  TQ7_ASSERT_TEXT(false, "0");
  return false;
}

bool CSmoothSpline::MoveCursor(double delta, vec2d& point, double& heading, bool move, bool extrapolate) {
  point = vec2d();
  heading = 0;
  const uint32 n = uint32(m_knots.size());
  if (n < 2 || !HasCursor() || m_cursor.knot >= n) return false;
  const double t = CursorT() + delta;
  if (t < m_knots[0].t) {
    if (!extrapolate) return false;
    // Beyond either end the nearest cubic is simply continued. The cursor stays where it is, even
    // if move is set.
    Evaluate(0, t - m_knots[0].t, point, heading);
    return true;
  }
  if (t > m_knots[n - 1].t) {
    if (!extrapolate) return false;
    Evaluate(n - 2, t - m_knots[n - 2].t, point, heading);
    return true;
  }
  uint32 j = m_cursor.knot;
  if (delta < 0) {
    while (j > 0 && m_knots[j].t > t) --j;
  } else {
    while (j + 1 < n && m_knots[j + 1].t < t) ++j;
    if (j + 1 >= n) {
      TQ7_ASSERT_TEXT(false, "bFound");
      j = n - 2;
    }
  }
  // The last knot has no interval of its own, so the end of the spline is expressed as an offset
  // from knot n - 2.
  if (j >= n - 1) j = n - 2;
  if (move) {
    m_cursor.knot = j;
    m_cursor.offset = t - m_knots[j].t;
    m_cursor.id = m_knots[j].id;
  }
  Evaluate(j, t - m_knots[j].t, point, heading);
  return true;
}

bool CSmoothSpline::EvaluateAtCursor(vec2d& point, double& heading) const {
  if (m_knots.size() < 2 || !HasCursor() || m_cursor.knot >= m_knots.size()) return false;
  uint32 j = m_cursor.knot;
  double h = m_cursor.offset;
  // A cursor on the last knot is re-expressed from the knot before it: with knots at 0, 10 and 20,
  // knot 2 with offset 0 becomes knot 1 with h = 10.
  if (j + 1 >= m_knots.size()) {
    h += m_knots[j].t - m_knots[j - 1].t;
    --j;
  }
  Evaluate(j, h, point, heading);
  return true;
}

bool CSmoothSpline::GetCursorVertex(const TSplineCursor& cursor, uint32& index, double& fraction) const {
  // The cursor comes from the caller and may predate a new fit; comparing ids rejects one whose
  // knot now belongs to another shape point.
  if (cursor.offset < 0 || cursor.knot >= m_knots.size() || m_knots[cursor.knot].id != cursor.id) return false;
  index = m_knots[cursor.knot].index;
  bool found = false;
  const uint32 k = FirstKnotWithIndex(index, found);
  const double length = m_knots[k].length;
  // The distance is measured from the shape point, not from the inserted knot: a knot 4 along a
  // length of 10 with offset 3 gives 0.7.
  fraction = length > 0 ? (m_knots[cursor.knot].t + cursor.offset - m_knots[k].t) / length : 0;
  return true;
}

double CSmoothSpline::GetDistanceToVertex(uint32 index, double fraction) const {
  if (!HasCursor() || m_knots.empty() || !(fraction >= 0 && fraction <= 1) || index >= m_knots.back().index)
    return 0;
  bool found = false;
  const uint32 k = FirstKnotWithIndex(index, found);
  if (!found) {
    TQ7_ASSERT_TEXT(false, "0");
    return 0;
  }
  // Signed: negative when the vertex lies behind the cursor.
  return m_knots[k].t + m_knots[k].length * fraction - CursorT();
}

bool CSmoothSpline::ExportSmoothGPSPoints(uint32 first, uint32 last, double limit, std::vector<vec2d>& points) const {
  const uint32 n = uint32(m_knots.size());
  if (n < 2) return false;
  if (last > m_knots.back().index) last = m_knots.back().index;
  if (last <= first) return false;
  points.clear();
  bool found = false;
  const uint32 k0 = FirstKnotWithIndex(first, found);
  if (!found) return false;
  uint32 k1 = k0;
  while (k1 < n && m_knots[k1].index != last) ++k1;
  if (k1 >= n) return false;
  const double t0 = m_knots[k0].t, t1 = m_knots[k1].t;
  double start = t0, end = t1;
  bool endPoint = true;
  // A limit from 0 upwards keeps the beginning of the stretch, a negative one keeps its end. For t
  // from 0 to 10, limit 4 samples 0, 1, 2, 3 and limit -4 samples 6, 7, 8, 9 and then 10. A limit
  // as long as the stretch has no effect.
  if (limit >= 0 && limit < t1 - t0) {
    end = t0 + limit;
    endPoint = false;
  } else if (limit < 0 && -limit < t1 - t0) {
    start = t1 + limit;
  }
  try {
    double t = start;
    vec2d p;
    double heading;
    // t carries over from one interval to the next, so the spacing of 1 is not reset at knots.
    // Intervals wholly before start add nothing.
    for (uint32 i = k0; i < k1 && t < end; ++i)
      for (; t < m_knots[i + 1].t && t < end; t += 1.0) {
        Evaluate(i, t - m_knots[i].t, p, heading);
        points.push_back(p);
      }
    if (endPoint) {
      // Evaluated from the interval before k1, since k1 may be the last knot.
      Evaluate(k1 - 1, t1 - m_knots[k1 - 1].t, p, heading);
      points.push_back(p);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}
