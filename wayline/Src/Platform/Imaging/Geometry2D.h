// Free functions on points, segments, polylines and polygons in integer
// (1/1024 fixed-point intermediates), float and double precision.
#pragma once
#include "Platform/Imaging/Vector.h"
#include "Platform/stl/vector.h"

namespace tq7PGeometry2D {

// v in 1/1024 units rounded half away from zero.
inline int64 Round1024(int64 v) { return v >= 0 ? (v + 512) >> 10 : -((512 - v) >> 10); }

// Integer family.
int32 Distance(const vec2i& a, const vec2i& b);
int32 SquaredDistance(const vec2i& a, const vec2i& b);
void ProjectPointOnSegment(vec2i& out, const vec2i& a, const vec2i& b, const vec2i& p,
                           int32* inside = nullptr);
void PointAlongSegment(vec2i& out, const vec2i& a, const vec2i& b, int32 distance, int32 length);
void FindNearestPointOnPolyline(vec2i& out, const vec2i* points, int32 count, const vec2i& p,
                                int32* segmentIndex, bool closed);
int32 DistanceToSegment(const vec2i& a, const vec2i& b, const vec2i& p);
int32 GetSide(const vec2i& a, const vec2i& b, const vec2i& c);
int32 IsNearPolyline(const vec2i* points, int32 count, const vec2i& p, int32 radius);
int32 LineIntersection(const vec2i& a1, const vec2i& a2, const vec2i& b1, const vec2i& b2,
                       vec2i& out);
int32 SegmentIntersection(const vec2i& a1, const vec2i& a2, const vec2i& b1, const vec2i& b2,
                          vec2i& out);
// Crossings of p1-p2 with the border of rect (inclusive right and bottom),
// ordered from p1; the inside flags tell whether each end is strictly inside.
int32 IntersectSegmentWithRect(const recti& rect, const vec2i& p1, const vec2i& p2, vec2i out[2],
                               bool* p1Inside = nullptr, bool* p2Inside = nullptr);
int32 ClipSegmentToRect(const recti& rect, vec2i& p1, vec2i& p2);
int32 SegmentCrossesRect(const recti& rect, const vec2i& p1, const vec2i& p2);
int32 IsPointInPolygon(const vec2i* points, int32 count, const vec2i& p);
double PolygonArea(const vec2i* points, int32 count);
void RotatePoint(vec2i& point, double sinA, double cosA, const vec2i& centre);
void PointOnEllipse(vec2i& out, const recti& rect, double angle);
void CircleToPolygon(const vec2i& centre, int32 radius, vec2i* out, int32 count);
void EllipseToPolygon(const recti& rect, vec2i* out, int32 count);

// Polygon clipping into two caller buffers of `capacity` points each; the
// result is 0 (nothing left, or the result would not fit) or the number of
// points at *result, which is the input itself when nothing had to be cut.
int32 ClipPolygonToRect(const vec2i* points, int32 count, const recti& bounds, vec2i* bufferA,
                        vec2i* bufferB, int32 capacity, const recti& clip, const vec2i** result,
                        bool closed);
int32 ClipPolygonToConvex(const vec2i* points, int32 count, const recti& bounds, vec2i* bufferA,
                          vec2i* bufferB, int32 capacity, const vec2i* convex, int32 convexCount,
                          const recti& convexBounds, const vec2i** result, bool closed,
                          int32 outerSide);
// One clipping pass against the line start-end; -1 when out (capacity
// points) is too small.
int32 ClipPolygonByEdge(const vec2i* points, int32 count, vec2i* out, int32 capacity,
                        const vec2i& edgeStart, const vec2i& edgeEnd, bool closed, int32 outerSide);

// Single-precision family.
float Distance(const vec2& a, const vec2& b);
float DistanceToSegment(const vec2& a, const vec2& b, const vec2& p);
int32 GetSide(const vec2& a, const vec2& b, const vec2& p);
int32 SegmentIntersection(const vec2& a1, const vec2& a2, const vec2& b1, const vec2& b2, vec2& out);
void ProjectPointOnSegment(vec2& out, const vec2& a, const vec2& b, const vec2& p,
                           int32* inside = nullptr);

// Double-precision family.
double Distance(const vec2d& a, const vec2d& b);
double SquaredDistance(const vec2d& a, const vec2d& b);
bool IsWithinRadius(const vec2d& a, const vec2d& b, double radius);
double SquaredDistanceToSegment(const vec2d& a, const vec2d& b, const vec2d& p);
void ProjectPointOnSegment(vec2d& out, const vec2d& a, const vec2d& b, const vec2d& p,
                           int32* inside = nullptr);
double ProjectionParameter(const vec2d& a, const vec2d& b, const vec2d& p);
int32 IsPointInPolygon(const vec2d* points, int32 count, const vec2d& p);
int32 PolygonCentroid(const vec2d* points, int32 count, vec2d& out);
// De Casteljau point of a curve of degree <= 5; optional control points of
// the two halves (degree + 1 each).
vec2 BezierPoint(const vec2* control, int32 degree, double t, vec2* leftHalf = nullptr,
                 vec2* rightHalf = nullptr);
vec2 CubicBezierPoint(const vec2 control[4], double t);
// Douglas-Peucker: appends the indices of the kept points to `indices`
// (sorted ascending at the end); 0 when memory ran out.
int32 SimplifyPolyline(const vec2d* points, int32 count, double tolerance,
                       tq7std::vector<int32>& indices);

}  // namespace tq7PGeometry2D
