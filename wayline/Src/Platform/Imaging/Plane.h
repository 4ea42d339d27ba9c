// Planes and the signed point distance of the map-resource services.
#pragma once
#include "Platform/Imaging/Vector.h"

// A plane n·p + d = 0.
struct plane {
  vec3 n;
  float d;
};
struct planed {
  vec3d n;
  double d;
};

// Signed distance of a point from a plane.
inline float PlaneDistance(const plane& pl, const vec3& p) { return vec3::Dot(pl.n, p) + pl.d; }
inline double PlaneDistance(const planed& pl, const vec3d& p) { return vec3d::Dot(pl.n, p) + pl.d; }


// A plane as a unit normal and a distance: p lies on it when n·p + d = 0,
// and the sign of n·p + d tells its side.
struct TPlane3d {
  double nx = 0, ny = 0, nz = 0, d = 0;
  TPlane3d() {}
  TPlane3d(const vec3d& normal, double dist) : nx(normal.x), ny(normal.y), nz(normal.z), d(dist) {}
  TPlane3d(const vec3d& normal, const vec3d& point) : TPlane3d(normal, -vec3d::Dot(normal, point)) {}
  // Through three points, the normal along (b - a) x (c - a); collinear
  // points give the zero normal and d = 0.
  TPlane3d(const vec3d& a, const vec3d& b, const vec3d& c) {
    vec3d n = vec3d::Cross(b - a, c - a);
    n.Normalize();
    *this = TPlane3d(n, a);
  }
  vec3d Normal() const { return vec3d(nx, ny, nz); }
  double SignedDistance(const vec3d& p) const { return PlaneDistance(planed{Normal(), d}, p); }
};

struct TPlane3f {
  float nx = 0, ny = 0, nz = 0, d = 0;
  TPlane3f() {}
  TPlane3f(const vec3& normal, float dist) : nx(normal.x), ny(normal.y), nz(normal.z), d(dist) {}
  float SignedDistance(const vec3& p) const { return PlaneDistance(plane{vec3(nx, ny, nz), d}, p); }
};
