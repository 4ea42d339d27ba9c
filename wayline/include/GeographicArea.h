// Geographic areas of the public interface: circles, rectangles and
// polygons in degrees (latitude vertical, longitude horizontal); none
// crosses the 180th meridian.
#pragma once
#include "ApiList.h"
#include "Coordinates.h"

namespace tq7Api {

class IRectangleGeographicArea;

class IGeographicArea {
 public:
  enum TType { eCircle = 1, eRectangle = 2, ePolygon = 3 };
  virtual ~IGeographicArea() {}                                                    // 0, 1
  virtual int GetType() const = 0;                                                 // 2
  virtual bool Contains(const ICoordinates& point) const = 0;                      // 3
  virtual void GetBoundingRectangle(IRectangleGeographicArea& out) const = 0;      // 4
  virtual void GetCenter(ICoordinates& out) const = 0;                             // 5
  virtual bool IsEqual(const IGeographicArea& other) const = 0;                    // 6
};

// A circle of a radius in metres around a centre.
class ICircleGeographicArea : public IGeographicArea {
 public:
  virtual void Assign(const ICircleGeographicArea& other) = 0;  // 7
  virtual void SetCenter(const ICoordinates& centre) = 0;       // 8
  virtual int GetRadius() const = 0;                            // 9
  virtual void SetRadius(int metres) = 0;                       // 10
};

// A rectangle of its north-west (top left) and south-east (bottom right)
// corners.
class IRectangleGeographicArea : public IGeographicArea {
 public:
  virtual void Assign(const IRectangleGeographicArea& other) = 0;      // 7
  virtual void GetTopLeft(ICoordinates& out) const = 0;                // 8
  virtual void SetTopLeft(const ICoordinates& corner) = 0;             // 9
  virtual void GetBottomRight(ICoordinates& out) const = 0;            // 10
  virtual void SetBottomRight(const ICoordinates& corner) = 0;         // 11
  // Top left (north, west), bottom right (south, east); the corners'
  // altitudes stay.
  virtual void Set(double south, double north, double west, double east) = 0;  // 12
};

// A polygon of its vertices in order (the ring closes by itself).
class IPolygonGeographicArea : public IGeographicArea {
 public:
  virtual void Assign(const IPolygonGeographicArea& other) = 0;        // 7
  // Appends the vertices to the list.
  virtual void GetVertices(IList<ICoordinates>& out) const = 0;        // 8
  virtual void SetVertices(const IList<ICoordinates>& vertices) = 0;   // 9
};

}  // namespace tq7Api
