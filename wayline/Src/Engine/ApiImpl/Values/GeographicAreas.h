// The engine's geographic areas behind the public interfaces: circle,
// rectangle and polygon, each with its stream form (circle 16 bytes: centre
// and radius; rectangle 24 bytes: the two corners; polygon: the vertex
// count, then longitude and latitude of each vertex as doubles).
#pragma once
#include <GeographicArea.h>

#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/ApiImpl/Values/SockSerializable.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"

namespace tq7ApiImpl {

// Degrees of latitude per metre of a circle's radius (0.8998... per 100 km).
constexpr double kDegreesPerMetre = 0.8998231847441979 / 100000;

class TRectangleGeographicArea : public tq7Api::IRectangleGeographicArea, public ISockSerializable, public tq7Alloc {
 public:
  // Both corners invalid.
  TRectangleGeographicArea() {}
  TRectangleGeographicArea(const tq7Api::ICoordinates& topLeft, const tq7Api::ICoordinates& bottomRight)
      : m_topLeft(topLeft), m_bottomRight(bottomRight) {}
  // North, west, south, east.
  TRectangleGeographicArea(double north, double west, double south, double east)
      : m_topLeft(north, west), m_bottomRight(south, east) {}
  explicit TRectangleGeographicArea(const tq7Api::IRectangleGeographicArea& other) { Assign(other); }
  TRectangleGeographicArea(const TRectangleGeographicArea& other)
      : tq7Api::IRectangleGeographicArea(), ISockSerializable(), tq7Alloc() {
    Assign(other);
  }
  TRectangleGeographicArea& operator=(const TRectangleGeographicArea& other) {
    Assign(other);
    return *this;
  }

  int GetType() const override { return eRectangle; }
  bool Contains(const tq7Api::ICoordinates& point) const override;
  void GetBoundingRectangle(tq7Api::IRectangleGeographicArea& out) const override;
  void GetCenter(tq7Api::ICoordinates& out) const override;
  bool IsEqual(const tq7Api::IGeographicArea& other) const override;
  void Assign(const tq7Api::IRectangleGeographicArea& other) override;
  void GetTopLeft(tq7Api::ICoordinates& out) const override { out.Assign(m_topLeft); }
  void SetTopLeft(const tq7Api::ICoordinates& corner) override { m_topLeft.Assign(corner); }
  void GetBottomRight(tq7Api::ICoordinates& out) const override { out.Assign(m_bottomRight); }
  void SetBottomRight(const tq7Api::ICoordinates& corner) override { m_bottomRight.Assign(corner); }
  void Set(double south, double north, double west, double east) override;
  int Deserialize(tq7PStream& stream) override;
  int Serialize(tq7PStream& stream) const override;
  void Invalidate() {
    m_topLeft.Invalidate();
    m_bottomRight.Invalidate();
  }

  // The engine's own access to the corners.
  const TCoordinates& TopLeft() const { return m_topLeft; }
  const TCoordinates& BottomRight() const { return m_bottomRight; }
  TCoordinates& TopLeft() { return m_topLeft; }
  TCoordinates& BottomRight() { return m_bottomRight; }

 private:
  TCoordinates m_topLeft, m_bottomRight;
};

class TCircleGeographicArea : public tq7Api::ICircleGeographicArea, public ISockSerializable, public tq7Alloc {
 public:
  // Radius 0, centre invalid.
  TCircleGeographicArea() {}
  TCircleGeographicArea(const tq7Api::ICoordinates& centre, int32 radius) : m_radius(radius), m_centre(centre) {}
  explicit TCircleGeographicArea(const tq7Api::ICircleGeographicArea& other) { Assign(other); }
  TCircleGeographicArea(const TCircleGeographicArea& other)
      : tq7Api::ICircleGeographicArea(), ISockSerializable(), tq7Alloc() {
    Assign(other);
  }
  TCircleGeographicArea& operator=(const TCircleGeographicArea& other) {
    Assign(other);
    return *this;
  }

  int GetType() const override { return eCircle; }
  bool Contains(const tq7Api::ICoordinates& point) const override;
  void GetBoundingRectangle(tq7Api::IRectangleGeographicArea& out) const override;
  void GetCenter(tq7Api::ICoordinates& out) const override {
    out.Set(m_centre.GetLatitude(), m_centre.GetLongitude(), m_centre.GetAltitude());
  }
  bool IsEqual(const tq7Api::IGeographicArea& other) const override;
  void Assign(const tq7Api::ICircleGeographicArea& other) override;
  void SetCenter(const tq7Api::ICoordinates& centre) override { m_centre.Assign(centre); }
  int GetRadius() const override { return m_radius; }
  void SetRadius(int metres) override { m_radius = metres; }
  int Deserialize(tq7PStream& stream) override;
  int Serialize(tq7PStream& stream) const override;
  void Invalidate() {
    m_radius = 0;
    m_centre.Invalidate();
  }

 private:
  int32 m_radius = 0;
  TCoordinates m_centre;
};

class TPolygonGeographicArea : public tq7Api::IPolygonGeographicArea, public ISockSerializable, public tq7Alloc {
 public:
  // No points.
  TPolygonGeographicArea() {}
  explicit TPolygonGeographicArea(const tq7Api::IList<tq7Api::ICoordinates>& vertices) { SetVertices(vertices); }
  explicit TPolygonGeographicArea(const tq7Api::IPolygonGeographicArea& other) { Assign(other); }
  TPolygonGeographicArea(const TPolygonGeographicArea& other)
      : tq7Api::IPolygonGeographicArea(), ISockSerializable(), tq7Alloc() {
    Assign(other);
  }
  TPolygonGeographicArea& operator=(const TPolygonGeographicArea& other) {
    Assign(other);
    return *this;
  }

  int GetType() const override { return ePolygon; }
  bool Contains(const tq7Api::ICoordinates& point) const override;
  void GetBoundingRectangle(tq7Api::IRectangleGeographicArea& out) const override;
  void GetCenter(tq7Api::ICoordinates& out) const override;
  bool IsEqual(const tq7Api::IGeographicArea& other) const override;
  void Assign(const tq7Api::IPolygonGeographicArea& other) override;
  void GetVertices(tq7Api::IList<tq7Api::ICoordinates>& out) const override;
  void SetVertices(const tq7Api::IList<tq7Api::ICoordinates>& vertices) override;
  // A count below 0, or one the stream has no room for, leaves no points
  // and gives 0.
  int Deserialize(tq7PStream& stream) override;
  int Serialize(tq7PStream& stream) const override;
  void Clear() { m_points.clear(); }

  // The stored points: the vertices, then the first once more (none for an
  // empty polygon).
  uint32 GetStoredCount() const { return m_points.size(); }
  uint32 GetVertexCount() const { return m_points.empty() ? 0 : m_points.size() - 1; }
  const TCoordinates& GetVertex(uint32 i) const { return m_points[i]; }

 private:
  // Sizes the array to n points (new ones invalid); false (no points) when
  // it cannot grow.
  bool Resize(uint32 n);

  tq7std::vector<TCoordinates> m_points;
};

}  // namespace tq7ApiImpl
