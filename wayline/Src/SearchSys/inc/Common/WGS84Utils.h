// Metres and angles of one map: a local flat projection in 28-bit fixed
// point, Andoyer's ellipsoidal approximation, the great-circle distance and
// the geodesic distance. Map units are degrees x 100000 (x = longitude).
#pragma once
#include "Platform/Imaging/Vector.h"

class CMapBaseValues;

class CWGS84Utils {
 public:
  // Metres of one degree of latitude on a meridian of 40,007,860 m.
  static constexpr double kMetresPerDegree = 111132.94444444444;

  CWGS84Utils() { Init(nullptr); }

  // From the map's origin, scale and rectangle; null gives the defaults of a
  // map without base values. False when the fixed-point factor overflows.
  bool Init(const CMapBaseValues* base);
  // The same from the values themselves (origin in degrees; top and bottom
  // of the map rectangle in map units).
  bool Init(double originLongitude, double originLatitude, double scale, int32 rectTop, int32 rectBottom);

  double GetFlatDistMD(int32 x1, int32 y1, int32 x2, int32 y2) const;
  int32 GetFlatDistM(int32 x1, int32 y1, int32 x2, int32 y2) const;
  int32 GetPolylineLengthM(const vec2i* points, int32 count) const;
  static double GetSphereDistM(const vec2i& a, const vec2i& b);
  // A point's terms of the sphere distance, made once for many distances
  // to it (the same metres as GetSphereDistM).
  struct TSpherePoint {
    double longitude = 0, sinLatitude = 0, cosLatitude = 1;
  };
  static TSpherePoint SpherePoint(const vec2i& p);
  static double GetSphereDistM(const vec2i& a, const TSpherePoint& b);
  int32 GetGeodesicDistM(const vec2i& a, const vec2i& b) const;
  void MapUnitsToMetres(vec2i& out, int32 x, int32 y) const;
  void MapUnitsToMetres(vec2d& out, double x, double y) const;
  void MetresToMapUnits(vec2i& out, int32 x, int32 y) const;
  void MetresToMapUnits(vec2d& out, double x, double y) const;
  // Direction from point 1 to point 2, counter-clockwise from north; mode 1
  // on the ellipsoid, any other mode in the flat projection.
  double GetAngleDeg(int32 x1, int32 y1, int32 x2, int32 y2, int32 mode) const;
  double GetApproxDistMFromWGS84D(const vec2i& a, const vec2i& b) const;
  double GetApproxDistMFromWGS84D(const vec2d& a, const vec2d& b) const;

  // Point forms of the flat measures and conversions.
  int32 GetFlatDistM(const vec2i& a, const vec2i& b) const { return GetFlatDistM(a.x, a.y, b.x, b.y); }
  vec2i MapUnitsToMetres(const vec2i& v) const {
    vec2i out;
    MapUnitsToMetres(out, v.x, v.y);
    return out;
  }
  vec2i MetresToMapUnits(const vec2i& v) const {
    vec2i out;
    MetresToMapUnits(out, v.x, v.y);
    return out;
  }

  double GetOriginX() const { return m_originX; }
  double GetOriginY() const { return m_originY; }
  double GetMetresPerDegreeScaled() const { return m_metresPerDegree; }
  double GetScale() const { return m_scale; }
  double GetFactorK() const { return m_k; }
  double GetReferenceCosine() const { return m_cos; }
  // Fixed-point factors east-west (with the reference cosine) and north-south.
  int32 GetFactorX() const { return m_kx; }
  // c as the reference cosine; the east-west factor follows (rounded).
  void SetReferenceCosine(double c);
  int32 GetFactorY() const;

 private:
  bool HasOrigin() const { return m_originX != 0 && m_originY != 0; }
  void FlatDelta(int32 x1, int32 y1, int32 x2, int32 y2, int32& dx, int32& dy) const;
  double Andoyer(double lon1, double lat1, double lon2, double lat2) const;

  double m_originX = 0;
  double m_originY = 0;
  double m_metresPerDegree = 0;
  double m_scale = 1;
  double m_fixedOne = 268435456.0;
  double m_k = 0;
  double m_fixedHalf = 134217728.0;
  double m_cos = 1;
  int32 m_kx = 0;
};
