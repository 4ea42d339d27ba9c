// The smoothing spline laid through route shape points: the straight case,
// dropped near-duplicates, knot insertion at a corner, the conditions that
// define a smoothing spline (checked independently of the banded solver),
// the cursor across refits, and the metre sampling with its limits.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../Platform/platform_fixture.h"
#include "SearchSys/inc/Common/WGS84Utils.h"
#include "SearchSys/inc/Navigation/SmoothSpline.h"

namespace {

// Map units near 45 degrees north; one unit of latitude is about 1.11 m.
constexpr int32 kX0 = 1000000, kY0 = 4500000;

class SmoothSplineTest : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    wgs.Init(10.0, 45.0, 1.0, kY0, kY0);
  }
  // Shape points given in metres east/north of (kX0, kY0).
  std::vector<TSplineInputPoint> Points(const std::vector<std::pair<double, double>>& metres) {
    std::vector<TSplineInputPoint> out;
    uint32 id = 100;
    const double unitsPerMetreY = 100000.0 / CWGS84Utils::kMetresPerDegree;
    const double unitsPerMetreX = unitsPerMetreY / std::cos(45.0 * M_PI / 180.0);
    for (auto& m : metres) {
      TSplineInputPoint p;
      p.x = kX0 + int32(std::lround(m.first * unitsPerMetreX));
      p.y = kY0 + int32(std::lround(m.second * unitsPerMetreY));
      p.id = id++;
      out.push_back(p);
    }
    return out;
  }
  bool Fit(const std::vector<TSplineInputPoint>& p) {
    return CSmoothSpline::ComputeSpline(work, p.data(), uint32(p.size()), wgs, spline);
  }
  // Largest distance (x/y units) of the curve, sampled every 0.25 m, from
  // the polyline of the input points.
  double DeviationFromPolyline(const std::vector<TSplineInputPoint>& p, double skipFrom = 0,
                               double skipTo = 0) const {
    const std::vector<TSplineKnot>& k = spline.Knots();
    const double scale = wgs.GetReferenceCosine();
    double worst = 0;
    for (uint32 i = 0; i + 1 < k.size(); ++i)
      for (double h = 0; k[i].t + h < k[i + 1].t; h += 0.25) {
        if (k[i].t + h >= skipFrom && k[i].t + h <= skipTo) continue;
        vec2d pt;
        double heading;
        spline.Evaluate(i, h, pt, heading);
        const double x = (pt.x - p[0].x) * scale, y = pt.y;
        double best = 1e300;
        for (size_t j = 0; j + 1 < p.size(); ++j) {
          const double ax = (p[j].x - p[0].x) * scale, ay = p[j].y;
          const double bx = (p[j + 1].x - p[0].x) * scale, by = p[j + 1].y;
          const double dx = bx - ax, dy = by - ay;
          double f = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy);
          f = f < 0 ? 0 : (f > 1 ? 1 : f);
          best = std::fmin(best, std::hypot(x - ax - f * dx, y - ay - f * dy));
        }
        worst = std::fmax(worst, best);
      }
    return worst;
  }

  CWGS84Utils wgs;
  TSplineWorkspace work;
  CSmoothSpline spline;
};

TEST_F(SmoothSplineTest, TwoPointsGiveTheStraightSegment) {
  auto p = Points({{0, 0}, {0, 100}});
  ASSERT_TRUE(Fit(p));
  ASSERT_EQ(2u, spline.Knots().size());
  EXPECT_NEAR(100.0, spline.Knots()[1].t, 0.5);
  vec2d mid;
  double heading;
  spline.Evaluate(0, spline.Knots()[1].t / 2, mid, heading);
  EXPECT_NEAR((p[0].x + p[1].x) / 2.0, mid.x, 1e-6);
  EXPECT_NEAR((p[0].y + p[1].y) / 2.0, mid.y, 1e-6);
  // Going north: atan2(0, -dy) = 180.
  EXPECT_NEAR(180.0, heading, 1e-9);
  auto east = Points({{0, 0}, {100, 0}});
  ASSERT_TRUE(Fit(east));
  spline.Evaluate(0, 10, mid, heading);
  EXPECT_NEAR(90.0, heading, 1e-6);
}

TEST_F(SmoothSplineTest, NearDuplicatePointsAreDropped) {
  auto p = Points({{0, 0}, {0, 50}, {0, 50}, {0, 100}});
  ASSERT_TRUE(Fit(p));
  ASSERT_EQ(3u, spline.Knots().size());
  EXPECT_EQ(3u, spline.Knots()[2].index);
  EXPECT_EQ(1, log->Count("Assert - \"0\""));
  // One point only (after dropping) and too few points.
  EXPECT_FALSE(CSmoothSpline::ComputeSpline(work, p.data(), 1, wgs, spline));
}

TEST_F(SmoothSplineTest, RightAngleGetsKnotsUntilCloseToThePolyline) {
  auto p = Points({{0, 0}, {0, 100}, {100, 100}});
  // A plain smoothing of the three shape points cuts the corner.
  std::vector<double> t = {0, 100, 200}, x = {0, 0, 100}, dy = {0.5, 0.5, 0.5}, rows(3 * 7);
  CSmoothSpline::TCoefficients c;
  c.Resize(3);
  ASSERT_TRUE(CSmoothSpline::Smooth(t.data(), x.data(), dy.data(), 3, 3.0, rows.data(), c));
  EXPECT_GT(std::fabs(c.c0[1]), 0.5);

  ASSERT_TRUE(Fit(p));
  const std::vector<TSplineKnot>& k = spline.Knots();
  EXPECT_GT(k.size(), 3u);
  const double scale = wgs.GetReferenceCosine();
  for (const TSplineKnot& knot : k) {
    // Inserted knots lie on the polyline: on x = 0 before the corner, on the
    // corner's latitude after it.
    const bool onFirstLeg = std::fabs(knot.x) < 1e-6;
    const bool onSecondLeg = std::fabs(knot.y - p[1].y) < 1e-6;
    EXPECT_TRUE(onFirstLeg || onSecondLeg) << knot.t;
    EXPECT_EQ(knot.index == 0 ? 100u : knot.index == 1 ? 101u : 102u, knot.id);
  }
  EXPECT_NEAR((p[2].x - p[0].x) * scale, k.back().x, 1e-9);
  const double corner = k[0].length;
  // Away from the corner knot (whose own residual the smoothing allows) the
  // curve keeps close to the legs.
  EXPECT_LT(DeviationFromPolyline(p, corner - 5, corner + 5), 0.65);
}

// The fitted values f, second derivatives m (natural: 0 at both ends) and
// first derivatives must make a C2 cubic spline whose residuals are
// proportional to dy^2 times the jumps of its third derivative, with the
// weighted residual sum at the bound. Those conditions define the
// smoothing spline; they are checked here without the banded solver.
TEST_F(SmoothSplineTest, FitMeetsTheSmoothingConditions) {
  struct Case {
    const char* name;
    std::vector<double> v;
  } cases[] = {
      {"straight with noise", {0, 3, 1, 5, 2, 6, 4, 8}},
      {"nearly straight (a line is close enough)", {0, 1.2, 1.7, 3.4, 3.9, 5.3, 5.8, 7.1}},
      {"right angle", {0, 0, 0, 0, 10, 20, 30, 40}},
      {"s-curve", {0, 4, 12, 18, 18, 12, 4, 0}},
  };
  const std::vector<double> t = {0, 10, 20, 30, 40, 50, 60, 70};
  const std::vector<double> dy = {0.5, 0.5, 0.8, 0.5, 0.5, 0.3, 0.5, 0.5};
  const uint32 n = uint32(t.size());
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.name);
    std::vector<double> rows(n * 7);
    CSmoothSpline::TCoefficients c;
    c.Resize(n);
    const double s = n;
    ASSERT_TRUE(CSmoothSpline::Smooth(t.data(), cs.v.data(), dy.data(), n, s, rows.data(), c));
    EXPECT_NEAR(0.0, c.c2[0], 1e-9);
    EXPECT_NEAR(0.0, c.c2[n - 1], 1e-9);
    double residual = 0;
    for (uint32 i = 0; i < n; ++i) residual += std::pow((cs.v[i] - c.c0[i]) / dy[i], 2);
    bool line = true;
    for (uint32 i = 0; i < n; ++i) line = line && c.c2[i] == 0;
    // Either the least-squares line already meets the bound, or the
    // residual sits at the bound.
    if (line) {
      EXPECT_LE(residual, s);
    } else {
      EXPECT_NEAR(s, residual, 0.011 * s);
    }
    // Value, slope and curvature continuity at each inner knot.
    for (uint32 i = 0; i + 1 < n; ++i) {
      const double h = t[i + 1] - t[i];
      EXPECT_NEAR(c.c0[i + 1], c.c0[i] + h * (c.c1[i] + h * (c.c2[i] / 2 + h * c.c3[i] / 6)), 1e-9);
      if (i + 2 < n) {
        EXPECT_NEAR(c.c1[i + 1], c.c1[i] + h * (c.c2[i] + h * c.c3[i] / 2), 1e-9);
        EXPECT_NEAR(c.c2[i + 1], c.c2[i] + h * c.c3[i], 1e-9);
      }
    }
    // Residual_i = lambda dy_i^2 (jump of the third derivative at i); the
    // same lambda at every knot. End knots: the jump is from/to 0.
    double lambda = 0;
    bool haveLambda = false;
    for (uint32 i = 0; i < n; ++i) {
      const double before = i == 0 ? 0 : c.c3[i - 1];
      const double after = i + 1 == n ? 0 : c.c3[i];
      const double jump = after - before;
      const double r = cs.v[i] - c.c0[i];
      if (std::fabs(jump) < 1e-7) continue;
      const double l = r / (dy[i] * dy[i] * jump);
      if (!haveLambda) {
        lambda = l;
        haveLambda = true;
      } else {
        EXPECT_NEAR(lambda, l, 1e-6 * std::fabs(lambda) + 1e-9) << i;
      }
    }
    EXPECT_TRUE(haveLambda || line);
  }
}

TEST_F(SmoothSplineTest, NotANumberFailsTheFitInsteadOfLooping) {
  const std::vector<double> t = {0, 10, 20, 30, 40}, dy = {0.5, 0.5, 0.5, 0.5, 0.5};
  const std::vector<double> v = {0, 30, NAN, 5, 0};
  std::vector<double> rows(5 * 7);
  CSmoothSpline::TCoefficients c;
  c.Resize(5);
  EXPECT_FALSE(CSmoothSpline::Smooth(t.data(), v.data(), dy.data(), 5, 5.0, rows.data(), c));
}

TEST_F(SmoothSplineTest, CursorSurvivesRefitsByShapePointId) {
  auto p = Points({{0, 0}, {0, 50}, {0, 100}, {50, 150}, {50, 200}});
  ASSERT_TRUE(Fit(p));
  ASSERT_TRUE(spline.MatchPointOnSpline(2, 0.5));
  uint32 index;
  double fraction;
  ASSERT_TRUE(spline.GetCursorVertex(spline.Cursor(), index, fraction));
  EXPECT_EQ(2u, index);
  EXPECT_NEAR(0.5, fraction, 1e-9);
  vec2d before, after;
  double h1, h2;
  ASSERT_TRUE(spline.EvaluateAtCursor(before, h1));

  // The window moves on by one shape point: the cursor stays on the point.
  std::vector<TSplineInputPoint> shorter(p.begin() + 1, p.end());
  ASSERT_TRUE(Fit(shorter));
  ASSERT_TRUE(spline.HasCursor());
  ASSERT_TRUE(spline.EvaluateAtCursor(after, h2));
  EXPECT_NEAR(before.x, after.x, 1.0);
  EXPECT_NEAR(before.y, after.y, 1.0);
  ASSERT_TRUE(spline.GetCursorVertex(spline.Cursor(), index, fraction));
  EXPECT_EQ(1u, index);  // the caller's array is shorter by one
  EXPECT_NEAR(0.5, fraction, 0.02);

  // A window without the cursor's shape point drops the cursor.
  std::vector<TSplineInputPoint> later(p.begin() + 3, p.end());
  ASSERT_TRUE(Fit(later));
  EXPECT_FALSE(spline.HasCursor());
  EXPECT_EQ(-1.0, spline.Cursor().offset);
  EXPECT_FALSE(spline.MoveCursor(1.0, after, h2, true, false));
}

TEST_F(SmoothSplineTest, MoveCursorAndDistances) {
  auto p = Points({{0, 0}, {0, 100}, {0, 200}});
  ASSERT_TRUE(Fit(p));
  ASSERT_TRUE(spline.MatchPointOnSpline(0, 0.5));
  const double t0 = spline.CursorT();
  EXPECT_NEAR(spline.Knots()[1].t - t0, spline.GetDistanceToVertex(1, 0), 1e-9);
  EXPECT_EQ(0.0, spline.GetDistanceToVertex(2, 0));  // not below the last index
  EXPECT_EQ(0.0, spline.GetDistanceToVertex(0, 1.5));
  vec2d pt;
  double heading;
  ASSERT_TRUE(spline.MoveCursor(80, pt, heading, true, false));
  EXPECT_NEAR(t0 + 80, spline.CursorT(), 1e-9);
  EXPECT_NEAR(p[0].y + (t0 + 80) * (p[2].y - p[0].y) / spline.Knots().back().t, pt.y, 0.05);
  ASSERT_TRUE(spline.MoveCursor(-30, pt, heading, false, false));
  EXPECT_NEAR(t0 + 80, spline.CursorT(), 1e-9);  // not moved
  // Past the end: only with extrapolation, on the last interval.
  EXPECT_FALSE(spline.MoveCursor(500, pt, heading, false, false));
  ASSERT_TRUE(spline.MoveCursor(500, pt, heading, false, true));
  EXPECT_GT(pt.y, p[2].y);
  EXPECT_FALSE(spline.MoveCursor(-500, pt, heading, false, false));
  ASSERT_TRUE(spline.MoveCursor(-500, pt, heading, false, true));
  EXPECT_LT(pt.y, p[0].y);
}

TEST_F(SmoothSplineTest, ExportWithLimits) {
  auto p = Points({{0, 0}, {0, 200}});
  ASSERT_TRUE(Fit(p));
  const double length = spline.Knots()[1].t;
  std::vector<vec2d> out;
  struct Case {
    double limit;
    size_t count;
    double firstT, lastT;  // metres from the start of the stretch
  } cases[] = {
      {50, 50, 0, 49},
      {-50, 51, length - 50, length},
      {1000, size_t(std::ceil(length)) + 1, 0, length},
  };
  const double unitsPerMetre = (p[1].y - p[0].y) / length;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    ASSERT_TRUE(spline.ExportSmoothGPSPoints(0, 1, c.limit, out));
    ASSERT_EQ(c.count, out.size());
    EXPECT_NEAR(p[0].y + c.firstT * unitsPerMetre, out.front().y, 1e-6);
    EXPECT_NEAR(p[0].y + c.lastT * unitsPerMetre, out.back().y, 1e-6);
  }
  EXPECT_FALSE(spline.ExportSmoothGPSPoints(1, 1, 50, out));
}

}  // namespace
