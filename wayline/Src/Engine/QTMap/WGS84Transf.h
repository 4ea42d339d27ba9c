// CWGS84Transf: the metric scale of a map (metres per map unit, adjusted to
// a latitude) and fixed-point distances between map points. Map units are
// WGS-84 degrees x 100000.
#pragma once
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"

class CWGS84Transf {
 public:
  enum : int32 { kYFactorFixed = 596640452, kRound = 268435456 };
  enum : int64 { kStaticFactor = 1194623678 };
  CWGS84Transf() {}
  virtual ~CWGS84Transf() {}
  virtual bool UpdateScale(float y0, float y1);
  virtual void SetScale(const double& cosLatitude);
  virtual double ComputeScale(float y0, float y1);

  // The map's two parameters in degrees, kept x 100000, rounded.
  bool SetMapParams(float x, float y);
  double GetSquaredDistance(int32 x1, int32 y1, int32 x2, int32 y2) const;
  int32 GetDistance(int32 x1, int32 y1, int32 x2, int32 y2) const;
  void GetRectAroundPoint(recti& out, int32 x, int32 y, int32 halfWidth, int32 halfHeight);
  static int32 GetDistanceStatic(int32 x1, int32 y1, int32 x2, int32 y2);
  static void GetFactorsForLatitude(int32 y, int64& fx, int64& fy);
  static int32 GetDistanceWithFactors(int32 x1, int32 y1, int32 x2, int32 y2, const int64& fx, const int64& fy);
  static float GetClampedCos(int32 y);

  int32 GetMapParamX() const { return m_mapX; }
  int32 GetMapParamY() const { return m_mapY; }
  double GetXScale() const { return m_xScale; }
  double GetYScale() const { return m_yScale; }
  double GetXUnitsPerMetre() const { return m_xInv; }
  double GetYUnitsPerMetre() const { return m_yInv; }

 private:
  int32 m_mapX = 0, m_mapY = 0;
  int32 m_yFactor = kYFactorFixed;
  double m_xScale = 0.8890635555555555;
  double m_yScale = 1.1113294444444444;
  double m_xInv = 1.1247789809302473;
  double m_yInv = 0.8998231847441979;
};
