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

