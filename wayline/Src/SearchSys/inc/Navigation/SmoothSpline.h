// A cubic smoothing spline x(t), y(t) laid through a run of route shape
// points, parameterised by the distance along the polyline. Each coordinate
// is smoothed separately (Reinsch's criterion, banded factorisation), and
// knots are inserted on the polyline until the curve stays within half a map
// unit of every chord. A cursor (the matched position) survives refits
// through the shape-point ids.
#pragma once
#include <vector>

#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"

class CWGS84Utils;

struct TSplineKnot {
  double t = 0;       // metres from the first shape point along the polyline
  double x = 0;       // (longitude - origin) x longitude scale, map units
  double y = 0;       // latitude, map units
  double dy = 0.5;    // uncertainty of the knot, map units
  double length = 0;  // metres to the next shape point (0 for the last)
  uint32 index = 0;   // position of the shape point in the caller's array
  uint32 id = 0;      // the caller's identifier of the shape point
};

// The work rows of the smoothing step (n rows of 7 doubles), owned by the
// caller and reused between fits.
struct TSplineWorkspace {
  TSplineWorkspace() : rows(nullptr), capacity(0) {}
  ~TSplineWorkspace() { delete[] rows; }
  TSplineWorkspace(const TSplineWorkspace&) = delete;
  TSplineWorkspace& operator=(const TSplineWorkspace&) = delete;
  // Makes room for at least n rows (twice n when growing); false without
  // memory.
  bool Reserve(uint32 n);

  double* rows;
  uint32 capacity;
};

// One input shape point: map-unit coordinates and the caller's id.
struct TSplineInputPoint {
  int32 x = 0;
  int32 y = 0;
  uint32 id = 0;
};

// Where the cursor sits: offset past its knot (negative = no cursor).
struct TSplineCursor {
  double offset = -1;
  uint32 knot = 0;
  uint32 id = 0;
};

class CSmoothSpline {
 public:
  // The secant search for the smoothing parameter gives up after this many
  // steps (a NaN in the input would otherwise never meet the bound).
  static constexpr int32 kMaxSecantSteps = 200;

  static bool ComputeSpline(TSplineWorkspace& work, const TSplineInputPoint* points, uint32 count,
                            const CWGS84Utils& wgs, CSmoothSpline& spline);

  bool MatchPointOnSpline(uint32 index, double fraction);
  bool MoveCursor(double delta, vec2d& point, double& heading, bool move, bool extrapolate);
  bool EvaluateAtCursor(vec2d& point, double& heading) const;
  bool GetCursorVertex(const TSplineCursor& cursor, uint32& index, double& fraction) const;
  double GetDistanceToVertex(uint32 index, double fraction) const;
  bool ExportSmoothGPSPoints(uint32 first, uint32 last, double limit, std::vector<vec2d>& points) const;

  const std::vector<TSplineKnot>& Knots() const { return m_knots; }
  const TSplineCursor& Cursor() const { return m_cursor; }
  bool HasCursor() const { return m_cursor.offset >= 0; }
  void DropCursor() { m_cursor = TSplineCursor(); }
  // The point and heading at knot interval i, h metres past its knot.
  void Evaluate(uint32 i, double h, vec2d& point, double& heading) const;
  // Cursor t in metres from the first knot (meaningful with a cursor).
  double CursorT() const;

  // One coordinate's coefficients at each knot: value and derivatives.
  struct TCoefficients {
    std::vector<double> c0, c1, c2, c3;
    bool Resize(uint32 n);
  };
  const TCoefficients& XCoefficients() const { return m_cx; }
  const TCoefficients& YCoefficients() const { return m_cy; }

  // The smoothing of one coordinate over knots with abscissae t, values v
  // and weights dy, bound s, into c. rows holds n x 7 doubles. False when
  // the parameter search does not converge (or meets a NaN).
  static bool Smooth(const double* t, const double* v, const double* dy, uint32 n, double s,
                     double* rows, TCoefficients& c);

 private:
  uint32 FirstKnotWithIndex(uint32 index, bool& found) const;
  bool Fit(TSplineWorkspace& work);
  bool InsertKnots(bool& inserted);
  void LinearFit();

  double m_origin = 0;
  double m_lonScale = 1;
  std::vector<TSplineKnot> m_knots;
  TCoefficients m_cx, m_cy;
  TSplineCursor m_cursor;
  // Scratch of the fit, kept so that refits reuse their memory.
  std::vector<double> m_t, m_x, m_y, m_dy;
  std::vector<TSplineKnot> m_inserted;
};
