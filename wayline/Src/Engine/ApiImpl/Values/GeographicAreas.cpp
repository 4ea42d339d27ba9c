/*
 * Answers containment, bounding box, centre and equality queries for rectangle, circle and polygon
 * areas, and moves them to and from streams. Geometry is done on plain degree values, with
 * longitude as x and latitude as y for polygons. Equality checks the type code first and then
 * compares doubles exactly: circles through their bounding rectangles, polygons through a
 * temporary vertex list. The polygon's array ends with a repeat of its first vertex, so
 * SetVertices and Deserialize add that point, while GetVertices and Serialize leave it out. Stream
 * methods return 0 as soon as a step fails.
 */
#include "Engine/ApiImpl/Values/GeographicAreas.h"

#include <cmath>

#include "Engine/Camera/3DCamera.h"
#include "Platform/Imaging/Geometry2D.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/Streams/Stream.h"

namespace tq7ApiImpl {

namespace {

// No tolerance is applied, and altitude counts as much as position. Two invalid coordinates of
// equal altitude compare equal, because the invalid value is an ordinary number and not a NaN.
bool SameExactly(const tq7Api::ICoordinates& a, const tq7Api::ICoordinates& b) {
  return a.GetLatitude() == b.GetLatitude() && a.GetLongitude() == b.GetLongitude() &&
         a.GetAltitude() == b.GetAltitude();
}

bool SameRectangle(const TRectangleGeographicArea& a, const TRectangleGeographicArea& b) {
  return SameExactly(a.TopLeft(), b.TopLeft()) && SameExactly(a.BottomRight(), b.BottomRight());
}

// A list of coordinates the polygon fills from another polygon.
class TVertexList : public tq7Api::IList<tq7Api::ICoordinates> {
 public:
  // The polygon code needs only appending and reading, so Assign, Remove and Insert refuse with
  // -1.
  int Assign(const IList<tq7Api::ICoordinates>&) override { return -1; }
  int Count() const override { return int(m_items.size()); }
  const tq7Api::ICoordinates* GetAt(int i) const override { return InRange(i) ? &m_items[uint32(i)] : nullptr; }
  tq7Api::ICoordinates* GetAt(int i) override { return InRange(i) ? &m_items[uint32(i)] : nullptr; }
  int CopyAt(tq7Api::ICoordinates& out, int i) override {
    if (!InRange(i)) return -11;
    out.Assign(m_items[uint32(i)]);
    return 0;
  }
  void Clear() override { m_items.clear(); }
  int Remove(int) override { return -1; }
  int Add(const tq7Api::ICoordinates& item) override { return m_items.push_back(TCoordinates(item)) ? 0 : -14; }
  // The pointer leads into the vector's own storage, so it must be filled before the next item is
  // added, as GetVertices does. Null means the vector could not grow.
  tq7Api::ICoordinates* AddNew() override {
    if (!m_items.push_back(TCoordinates())) return nullptr;
    return &m_items[m_items.size() - 1];
  }
  int Insert(const tq7Api::ICoordinates&, int) override { return -1; }
  // The lists here are local variables, so there is nothing to free.
  void Release() override {}

 private:
  bool InRange(int i) const { return i >= 0 && uint32(i) < m_items.size(); }
  tq7std::vector<TCoordinates> m_items;
};

}  // namespace

// ---------------------------------------------------------------------------
// Rectangle

bool TRectangleGeographicArea::Contains(const tq7Api::ICoordinates& point) const {
  const double lat = point.GetLatitude(), lon = point.GetLongitude();
  // All four edges count as inside. With the top left at latitude 50, longitude 10 and the bottom
  // right at 40, 20, the point 40, 20 is contained.
  return m_topLeft.GetLongitude() <= lon && lon <= m_bottomRight.GetLongitude() &&
         m_bottomRight.GetLatitude() <= lat && lat <= m_topLeft.GetLatitude();
}

void TRectangleGeographicArea::GetBoundingRectangle(tq7Api::IRectangleGeographicArea& out) const {
  out.SetTopLeft(m_topLeft);
  out.SetBottomRight(m_bottomRight);
}

void TRectangleGeographicArea::GetCenter(tq7Api::ICoordinates& out) const {
  out.Set((m_topLeft.GetLatitude() + m_bottomRight.GetLatitude()) / 2,
          (m_topLeft.GetLongitude() + m_bottomRight.GetLongitude()) / 2,
          (m_topLeft.GetAltitude() + m_bottomRight.GetAltitude()) / 2);
}

bool TRectangleGeographicArea::IsEqual(const tq7Api::IGeographicArea& other) const {
  // The type is tested first because any area can supply a bounding rectangle, and a circle's
  // could match this one.
  if (other.GetType() != eRectangle) return false;
  TRectangleGeographicArea box;
  other.GetBoundingRectangle(box);
  return SameRectangle(*this, box);
}

void TRectangleGeographicArea::Assign(const tq7Api::IRectangleGeographicArea& other) {
  other.GetBottomRight(m_bottomRight);
  other.GetTopLeft(m_topLeft);
}

void TRectangleGeographicArea::Set(double south, double north, double west, double east) {
  // Only latitude and longitude are replaced; each corner passes its own altitude back in. The
  // arguments come as south, north, west, east, while a corner takes latitude before longitude.
  m_topLeft.Set(north, west, m_topLeft.GetAltitude());
  m_bottomRight.Set(south, east, m_bottomRight.GetAltitude());
}

int TRectangleGeographicArea::Deserialize(tq7PStream& stream) {
  // The top left comes first, as in Serialize. If it fails, the second corner is not read and
  // keeps its value.
  return m_topLeft.Deserialize(stream) ? m_bottomRight.Deserialize(stream) : 0;
}

int TRectangleGeographicArea::Serialize(tq7PStream& stream) const {
  return m_topLeft.Serialize(stream) ? m_bottomRight.Serialize(stream) : 0;
}

// ---------------------------------------------------------------------------
// Circle

bool TCircleGeographicArea::Contains(const tq7Api::ICoordinates& point) const {
  const double dLat = point.GetLatitude() - m_centre.GetLatitude();
  const double dLon = point.GetLongitude() - m_centre.GetLongitude();
  // The radius is turned from metres into degrees: 100000 m gives about 0.9, so a point 0.5
  // degrees north of the centre is inside. A point exactly on the edge counts as inside.
  return std::sqrt(dLat * dLat + dLon * dLon) <= m_radius * kDegreesPerMetre;
}

void TCircleGeographicArea::GetBoundingRectangle(tq7Api::IRectangleGeographicArea& out) const {
  const double r = m_radius * kDegreesPerMetre;
  const double lat = m_centre.GetLatitude(), lon = m_centre.GetLongitude(), alt = m_centre.GetAltitude();
  // The half width in longitude is the half height divided by the camera's longitude scale at the
  // centre's latitude, so the box's two half extents differ wherever that scale is not 1.
  const double rLon = r / C3DCamera::ComputeLongitudeScale(lat, 0, false);
  out.SetBottomRight(TCoordinates(lat - r, lon + rLon, alt));
  out.SetTopLeft(TCoordinates(lat + r, lon - rLon, alt));
}

bool TCircleGeographicArea::IsEqual(const tq7Api::IGeographicArea& other) const {
  if (other.GetType() != eCircle) return false;
  // Centre and radius are compared indirectly, through the boxes computed from them. The centre's
  // altitude takes part too, since both corners carry it.
  TRectangleGeographicArea own, theirs;
  GetBoundingRectangle(own);
  other.GetBoundingRectangle(theirs);
  return SameRectangle(own, theirs);
}

void TCircleGeographicArea::Assign(const tq7Api::ICircleGeographicArea& other) {
  other.GetCenter(m_centre);
  m_radius = other.GetRadius();
}

int TCircleGeographicArea::Deserialize(tq7PStream& stream) {
  // The centre precedes the radius in the stream, and the radius is left as it was when the centre
  // cannot be read.
  if (!m_centre.Deserialize(stream)) return 0;
  return stream.ReadInt32(&m_radius) ? 1 : 0;
}

int TCircleGeographicArea::Serialize(tq7PStream& stream) const {
  if (!m_centre.Serialize(stream)) return 0;
  return int(stream.WriteInt32(m_radius));
}

// ---------------------------------------------------------------------------
// Polygon

bool TPolygonGeographicArea::Resize(uint32 n) {
  // Clearing first makes every point a fresh invalid one, so no old altitude survives. SetVertices
  // relies on this for items it has to skip.
  m_points.clear();
  if (n == 0) return true;
  if (!m_points.resize(n, TCoordinates())) {
    m_points.clear();
    return false;
  }
  return true;
}

bool TPolygonGeographicArea::Contains(const tq7Api::ICoordinates& point) const {
  const uint32 n = m_points.size();
  if (n == 0) return false;
  tq7std::vector<vec2d> ring;
  // Reserving the whole ring up front means the loop below needs no further growth. If the memory
  // is not there, the answer is false, the same as for a point outside.
  if (!ring.reserve(n)) return false;
  // The ring includes the closing point, so three vertices give four entries.
  for (uint32 i = 0; i < n; ++i) ring.push_back(vec2d(m_points[i].GetLongitude(), m_points[i].GetLatitude()));
  return tq7PGeometry2D::IsPointInPolygon(&ring[0], int32(n), vec2d(point.GetLongitude(), point.GetLatitude())) != 0;
}

void TPolygonGeographicArea::GetBoundingRectangle(tq7Api::IRectangleGeographicArea& out) const {
  double minLat = 0, maxLat = 0, minLon = 0, maxLon = 0;
  for (uint32 i = 0; i < m_points.size(); ++i) {
    const double lat = m_points[i].GetLatitude(), lon = m_points[i].GetLongitude();
    // The first point seeds all four limits; starting from 0 alone would pull the box towards
    // latitude and longitude 0. A polygon without points does give a box of zeros, not an invalid
    // one.
    if (i == 0 || lat < minLat) minLat = lat;
    if (i == 0 || lat > maxLat) maxLat = lat;
    if (i == 0 || lon < minLon) minLon = lon;
    if (i == 0 || lon > maxLon) maxLon = lon;
  }
  out.Set(minLat, maxLat, minLon, maxLon);
}

void TPolygonGeographicArea::GetCenter(tq7Api::ICoordinates& out) const {
  vec2d centre(0, 0);
  const uint32 n = m_points.size();
  tq7std::vector<vec2d> ring;
  // This counts stored points, so 3 means two vertices and the closing point. With fewer, or when
  // no centroid can be computed, the centre is 0, 0.
  if (n >= 3 && ring.reserve(n)) {
    for (uint32 i = 0; i < n; ++i) ring.push_back(vec2d(m_points[i].GetLongitude(), m_points[i].GetLatitude()));
    if (!tq7PGeometry2D::PolygonCentroid(&ring[0], int32(n), centre)) centre = vec2d(0, 0);
  }
  // The altitude of the output is not touched, so it keeps whatever the caller had there.
  out.SetLongitude(centre.x);
  out.SetLatitude(centre.y);
}

bool TPolygonGeographicArea::IsEqual(const tq7Api::IGeographicArea& other) const {
  if (other.GetType() != ePolygon) return false;
  TVertexList theirs;
  // The cast depends on the type test above. The list receives the vertices without the closing
  // point, which is why the count is compared with GetVertexCount.
  static_cast<const tq7Api::IPolygonGeographicArea&>(other).GetVertices(theirs);
  const uint32 n = GetVertexCount();
  // Two empty polygons are not equal. Past this line the other list has at least one item, so its
  // first entry can be read.
  if (n == 0 || uint32(theirs.Count()) != n) return false;
  uint32 start = 0;
  while (start < n && !SameExactly(m_points[start], *theirs.GetAt(0))) ++start;
  if (start == n) return false;
  // The same ring may start at another vertex, but must run in the same direction. For A, B, C
  // against B, C, A, start is 1, and k = 2 compares point (1 + 2) % 3 = 0, which is A.
  for (uint32 k = 0; k < n; ++k)
    if (!SameExactly(m_points[(start + k) % n], *theirs.GetAt(int(k)))) return false;
  return true;
}

void TPolygonGeographicArea::Assign(const tq7Api::IPolygonGeographicArea& other) {
  if (&other == this) return;
  TVertexList vertices;
  other.GetVertices(vertices);
  SetVertices(vertices);
}

void TPolygonGeographicArea::GetVertices(tq7Api::IList<tq7Api::ICoordinates>& out) const {
  for (uint32 i = 0; i < GetVertexCount(); ++i) {
    // Vertices are appended to what the list already holds, so a caller wanting only these must
    // pass an empty one. When the list cannot grow, the copy stops and the list stays short.
    tq7Api::ICoordinates* item = out.AddNew();
    if (!item) return;
    item->SetAltitude(m_points[i].GetAltitude());
    item->SetLatitude(m_points[i].GetLatitude());
    item->SetLongitude(m_points[i].GetLongitude());
  }
}

void TPolygonGeographicArea::SetVertices(const tq7Api::IList<tq7Api::ICoordinates>& vertices) {
  const int count = vertices.Count();
  // One more point than the list has is needed for closing the ring.
  if (count <= 0 || !Resize(uint32(count) + 1)) {
    m_points.clear();
    return;
  }
  for (int i = 0; i <= count; ++i) {
    // The last round takes item 0 again: with three vertices, i = 3 writes the first one into
    // point 3.
    const tq7Api::ICoordinates* item = vertices.GetAt(i < count ? i : 0);
    // A missing item leaves its point invalid instead of shifting the later ones.
    if (!item) continue;
    TCoordinates& p = m_points[uint32(i)];
    p.SetAltitude(item->GetAltitude());
    p.SetLatitude(item->GetLatitude());
    p.SetLongitude(item->GetLongitude());
  }
}

int TPolygonGeographicArea::Deserialize(tq7PStream& stream) {
  int32 n = 0;
  if (!stream.ReadInt32(&n)) return 0;
  // A count the rest of the stream cannot hold is refused before the array
  // is sized from it.
  const uint64 size = stream.GetSize(), at = stream.GetPosition();
  // A position at or beyond the end gives 0 here, where a plain unsigned subtraction could wrap to
  // a huge number.
  const uint64 left = size > at ? size - at : 0;
  // Each vertex takes two doubles, 16 bytes, so a count of 3 needs 48. The product is formed in 64
  // bits and cannot overflow for any int32 count.
  if (n < 0 || uint64(n) * 16 > left) {
    m_points.clear();
    return 0;
  }
  // Existing points keep their altitudes; new ones start invalid.
  const uint32 stored = uint32(n) + 1;
  if (m_points.size() > stored) {
    while (m_points.size() > stored) m_points.pop_back();
  } else if (!m_points.resize(stored, TCoordinates())) {
    m_points.clear();
    return 0;
  }
  for (uint32 i = 0; i < uint32(n); ++i) {
    double lon = 0, lat = 0;
    if (!stream.ReadDouble(&lon)) return 0;
    m_points[i].SetLongitude(lon);
    if (!stream.ReadDouble(&lat)) return 0;
    m_points[i].SetLatitude(lat);
  }
  // The closing point is not in the stream and is rebuilt here. With a count of 0 there is still
  // one stored point, so index 0 exists and is copied onto itself.
  m_points[uint32(n)] = m_points[0];
  return 1;
}

int TPolygonGeographicArea::Serialize(tq7PStream& stream) const {
  const uint32 n = GetVertexCount();
  // The vertex count is written, not the stored count. A polygon with no points writes -1, which
  // Deserialize answers with 0 and no points.
  if (!stream.WriteInt32(int32(m_points.size()) - 1)) return 0;
  int result = 1;
  for (uint32 i = 0; i < n; ++i) {
    // Longitude goes before latitude, the reverse of the order in the coordinate classes' stream
    // form; Deserialize reads them in the same order. Altitudes are not written.
    if (!stream.WriteDouble(m_points[i].GetLongitude())) return 0;
    result = int(stream.WriteDouble(m_points[i].GetLatitude()));
    if (!result) return 0;
  }
  return result;
}

}  // namespace tq7ApiImpl
