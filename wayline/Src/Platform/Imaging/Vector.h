// Small geometry value types: 2-D and 3-D vectors, rectangles, planes.
#pragma once
#include <cmath>

#include "Platform/TQ7Types.h"

// Integer vector whose inline +, - and * compute in uint32 and cast back, because signed overflow
// is undefined in C++ while unsigned arithmetic wraps. Adding 1 to an x of 2147483647 therefore
// gives -2147483648.
struct vec2i {
  int32 x, y;
  vec2i() : x(0), y(0) {}
  vec2i(int32 x_, int32 y_) : x(x_), y(y_) {}
  vec2i operator+(const vec2i& o) const { return vec2i(int32(uint32(x) + uint32(o.x)), int32(uint32(y) + uint32(o.y))); }
  vec2i operator-(const vec2i& o) const { return vec2i(int32(uint32(x) - uint32(o.x)), int32(uint32(y) - uint32(o.y))); }
  // The low 32 bits of a product are the same for signed and unsigned factors, so negatives work:
  // -3 times 2 becomes 4294967293 * 2, which wraps to 4294967290 and casts back to -6.
  vec2i operator*(int32 s) const { return vec2i(int32(uint32(x) * uint32(s)), int32(uint32(y) * uint32(s))); }
  // Each component times 1/d in double, truncated; d = 0 is reported.
  vec2i operator/(int32 d) const;
  bool operator==(const vec2i& o) const { return x == o.x && y == o.y; }
  bool operator!=(const vec2i& o) const { return !(*this == o); }
  int32 Length() const;
  static int32 Distance(const vec2i& a, const vec2i& b);
  static int32 FastDistance(const vec2i& a, const vec2i& b);
  static int32 SquaredDistance(const vec2i& a, const vec2i& b);
};

struct vec2 {
  float x, y;
  vec2() : x(0), y(0) {}
  vec2(float x_, float y_) : x(x_), y(y_) {}
  vec2 operator+(const vec2& o) const { return vec2(x + o.x, y + o.y); }
  vec2 operator-(const vec2& o) const { return vec2(x - o.x, y - o.y); }
  vec2 operator-() const { return vec2(-x, -y); }
  vec2 operator*(float s) const { return vec2(x * s, y * s); }
  vec2& operator/=(float s);
  // Exact comparison without a tolerance: values that differ by rounding are unequal, and a vector
  // holding a NaN is not even equal to itself.
  bool operator==(const vec2& o) const { return x == o.x && y == o.y; }
  float FastLength() const;
  void Normalize();
  float FastNormalize();
  static float Distance(const vec2& a, const vec2& b);
};

struct vec2d {
  double x, y;
  vec2d() : x(0), y(0) {}
  vec2d(double x_, double y_) : x(x_), y(y_) {}
  vec2d operator+(const vec2d& o) const { return vec2d(x + o.x, y + o.y); }
  vec2d operator-(const vec2d& o) const { return vec2d(x - o.x, y - o.y); }
  vec2d operator*(double s) const { return vec2d(x * s, y * s); }
  vec2d& operator/=(double s);
  bool operator==(const vec2d& o) const { return x == o.x && y == o.y; }
  void Normalize();
  float FastNormalize();
  static double Distance(const vec2d& a, const vec2d& b);
};

// Has no arithmetic operators, yet serves as the point type of rectl, because TRect reads just x
// and y of its points.
struct vec2l {
  int64 x, y;
  vec2l() : x(0), y(0) {}
  vec2l(int64 x_, int64 y_) : x(x_), y(y_) {}
  static int64 Distance(const vec2l& a, const vec2l& b);
};

struct vec3i {
  int32 x, y, z;
  vec3i() : x(0), y(0), z(0) {}
  vec3i(int32 x_, int32 y_, int32 z_) : x(x_), y(y_), z(z_) {}
  vec3i operator+(const vec3i& o) const {
    return vec3i(int32(uint32(x) + uint32(o.x)), int32(uint32(y) + uint32(o.y)), int32(uint32(z) + uint32(o.z)));
  }
  vec3i operator-(const vec3i& o) const {
    return vec3i(int32(uint32(x) - uint32(o.x)), int32(uint32(y) - uint32(o.y)), int32(uint32(z) - uint32(o.z)));
  }
  static int32 Distance(const vec3i& a, const vec3i& b);
};

struct vec3 {
  float x, y, z;
  vec3() : x(0), y(0), z(0) {}
  vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  vec3 operator+(const vec3& o) const { return vec3(x + o.x, y + o.y, z + o.z); }
  vec3 operator-(const vec3& o) const { return vec3(x - o.x, y - o.y, z - o.z); }
  vec3 operator*(float s) const { return vec3(x * s, y * s, z * s); }
  bool operator==(const vec3& o) const { return x == o.x && y == o.y && z == o.z; }
  // Changes the vector in place and returns nothing, unlike the unary minus of vec2, which leaves
  // its operand alone.
  void Negate() { x = -x; y = -y; z = -z; }
  void Normalize();
  static float Distance(const vec3& a, const vec3& b);
  static float Dot(const vec3& a, const vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // The order of the operands sets the sign: (1,0,0) with (0,1,0) gives (0,0,1), and swapping them
  // gives (0,0,-1).
  static vec3 Cross(const vec3& a, const vec3& b) {
    return vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
  }
  // Cross(a, b) is complete in a temporary before the assignment, so out may be the same object as
  // a or b. Writing its fields one at a time would overwrite inputs that are still needed.
  static void Cross(vec3& out, const vec3& a, const vec3& b) { out = Cross(a, b); }
  // Takes the output last, where the three-argument Cross takes it first; confusing the two can
  // still compile, since the parameters are of one vector type.
  static void CrossTo(const vec3& a, const vec3& b, vec3& out) { out = Cross(a, b); }
};

struct vec3d {
  double x, y, z;
  vec3d() : x(0), y(0), z(0) {}
  vec3d(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
  vec3d operator+(const vec3d& o) const { return vec3d(x + o.x, y + o.y, z + o.z); }
  vec3d operator-(const vec3d& o) const { return vec3d(x - o.x, y - o.y, z - o.z); }
  vec3d operator*(double s) const { return vec3d(x * s, y * s, z * s); }
  bool operator==(const vec3d& o) const { return x == o.x && y == o.y && z == o.z; }
  void Normalize();
  static double Distance(const vec3d& a, const vec3d& b);
  static double Dot(const vec3d& a, const vec3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static vec3d Cross(const vec3d& a, const vec3d& b) {
    return vec3d(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
  }
  static void Cross(vec3d& out, const vec3d& a, const vec3d& b) { out = Cross(a, b); }
  static void CrossTo(const vec3d& a, const vec3d& b, vec3d& out) { out = Cross(a, b); }
};

// Axis-aligned rectangles; all four fields zero is the empty rectangle, which
// union and extend replace instead of growing.
template <typename T, typename P>
struct TRect {
  // The sides are not kept in order by themselves: left may exceed right until Normalize runs.
  T left, top, right, bottom;
  TRect() : left(0), top(0), right(0), bottom(0) {}
  TRect(T l, T t, T r, T b, bool normalise = false) : left(l), top(t), right(r), bottom(b) {
    if (normalise) Normalize();
  }
  bool operator==(const TRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  // A rectangle that covers just the point (0, 0) has the same four zeros and so counts as empty
  // too.
  bool IsEmpty() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  // Plain difference without an extra 1: left 2 and right 5 give 3. It is negative while the sides
  // are swapped, and it must fit in T.
  T Width() const { return right - left; }
  T Height() const { return bottom - top; }
  void Normalize() {
    if (left > right) { T t = left; left = right; right = t; }
    if (top > bottom) { T t = top; top = bottom; bottom = t; }
  }
  void SetFromTwoPoints(const P& a, const P& b) {
    left = a.x; top = a.y; right = b.x; bottom = b.y;
    Normalize();
  }
  // dx and dy are half extents, so the result is 2 * dx wide. Negative values give swapped sides,
  // which are not normalised here.
  void SetAround(const P& c, T dx, T dy) {
    left = c.x - dx; top = c.y - dy; right = c.x + dx; bottom = c.y + dy;
  }
  // Half-open test: left and top belong to the box, right and bottom do not. The tolerance t
  // widens it on each side, so for integers a span of 0 to 10 accepts 0..9 with t = 0 and -2..11
  // with t = 2.
  bool Contains(const P& p, T t = 0) const {
    return left - t <= p.x && p.x < right + t && top - t <= p.y && p.y < bottom + t;
  }
  bool Intersect(const TRect& o) {
    // Unlike Contains, this treats the edges as inclusive: spans 0..10 and 10..20 intersect,
    // leaving a box of width 0. Both boxes need ordered sides for the test to hold.
    if (right >= o.left && o.right >= left && bottom >= o.top && o.bottom >= top) {
      if (o.left > left) left = o.left;
      if (o.top > top) top = o.top;
      if (o.right < right) right = o.right;
      if (o.bottom < bottom) bottom = o.bottom;
      return true;
    }
    *this = TRect();
    // On a miss the old bounds are gone, replaced by the empty rectangle; a caller that still
    // needs them has to keep a copy.
    return false;
  }
  void Union(const TRect& o) {
    // Comparing against the zeros of an empty box would pull the origin into the result: empty
    // united with (5,5,9,9) must give (5,5,9,9), not (0,0,9,9).
    if (IsEmpty()) { *this = o; return; }
    if (o.left < left) left = o.left;
    if (o.top < top) top = o.top;
    if (o.right > right) right = o.right;
    if (o.bottom > bottom) bottom = o.bottom;
  }
  void ExtendByPoint(const P& p) {
    if (IsEmpty()) { left = right = p.x; top = bottom = p.y; return; }
    if (p.x < left) left = p.x;
    if (p.x > right) right = p.x;
    if (p.y < top) top = p.y;
    if (p.y > bottom) bottom = p.y;
  }
  void ExtendByPoints(const P* pts, uint32 n) {
    for (uint32 i = 0; i < n; ++i) ExtendByPoint(pts[i]);
  }
  void SetFromPoints(const P* pts, uint32 n) {
    // With no points the rectangle keeps its former value; it is not reset to empty.
    if (n == 0) return;
    // Starts from the first point and never asks IsEmpty, so earlier bounds are dropped and a
    // first point at (0, 0) counts like any other.
    left = right = pts[0].x;
    top = bottom = pts[0].y;
    for (uint32 i = 1; i < n; ++i) {
      if (pts[i].x < left) left = pts[i].x;
      if (pts[i].x > right) right = pts[i].x;
      if (pts[i].y < top) top = pts[i].y;
      if (pts[i].y > bottom) bottom = pts[i].y;
    }
  }
  // The larger of the horizontal and vertical gaps between p and the box.
  T DistanceTo(const P& p) const {
    // Orders the sides locally, so the distance is also right for a box that was never normalised.
    T lo = left < right ? left : right, hi = left < right ? right : left;
    T dx = p.x < lo ? lo - p.x : (p.x > hi ? p.x - hi : T(0));
    lo = top < bottom ? top : bottom;
    hi = top < bottom ? bottom : top;
    T dy = p.y < lo ? lo - p.y : (p.y > hi ? p.y - hi : T(0));
    // For a box of 0..10 both ways and p = (13, -5), dx is 3 and dy is 5, so the result is 5. A
    // point inside or on an edge gives 0.
    return dx > dy ? dx : dy;
  }
};

typedef TRect<int32, vec2i> recti;
typedef TRect<float, vec2> rectf;
typedef TRect<double, vec2d> rectd;
typedef TRect<int64, vec2l> rectl;

// Planes: Platform/Imaging/Plane.h.
struct plane;
// Forward declarations are enough here because the functions below take planes by reference; code
// that builds a plane needs the full definition.
struct planed;

bool IntersectLinePlane(const plane& pl, const vec3& p1, const vec3& p2, vec3& out);
bool IntersectLinePlaneD(const planed& pl, const vec3d& p1, const vec3d& p2, vec3d& out);
// As IntersectLinePlaneD, but true only when the point lies on the segment;
// the point is written whenever the line is not parallel.
bool IntersectSegmentPlaneD(const planed& pl, const vec3d& p1, const vec3d& p2, vec3d& out);
// The 4 is not enforced: an array parameter is a pointer in C++, so the caller must see to it that
// four control points are there.
vec3d CubicBezierPoint3D(const vec3d control[4], double t);
