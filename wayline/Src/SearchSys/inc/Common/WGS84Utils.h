// Coordinate conversion of one map: local map units to a flat metric frame
// and back, planar distances, shape lengths and bearings.
#pragma once
#include "Platform/Imaging/Vector.h"

class CWGS84Utils {
 public:
  // Metres per map unit along a meridian (map units: degrees x 100000).
  static constexpr double kMetresPerUnit = 6378137.0 * 3.14159265358979323846 / 180.0 / 100000.0;

  // originY: latitude of the local frame's origin in map units.
  void Init(double originX, double originY);
  // Local units to metres with 28-bit fixed-point factors (x includes the
  // cosine of the map's latitude), and back (rounded).
  vec2i LocalToMetres(const vec2i& local) const;
  vec2i MetresToLocal(const vec2i& metres) const;
  // Whole metres between two local points (cosine of the mean latitude).
  int32 Distance(const vec2i& a, const vec2i& b) const;
  // Sum of the distances between consecutive points; 0 below two points.
  int32 ShapeLength(const vec2i* points, int32 count) const;
  // Direction from one local point to another, clockwise from north and
  // returned negated, in (-180, 180]; 0 for identical points.
  double Bearing(const vec2i& from, const vec2i& to) const;
  int64 GetFactorX() const { return m_fx; }
  int64 GetFactorY() const { return m_fy; }

 private:
  double m_originY = 0;
  int64 m_fx = int64(1) << 28;
  int64 m_fy = int64(1) << 28;
};
