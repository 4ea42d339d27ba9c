// The interface's coordinates and geographic areas: validity and equality,
// their stream forms byte by byte, distance and bearing against
// GeographicLib, and containment against boost::geometry.
#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/ApiImpl/Values/GeographicAreas.h"
#include "Platform/Periphery/ApiList.h"
#include "Platform/Streams/MemStream.h"

namespace {

using tq7ApiImpl::TCircleGeographicArea;
using tq7ApiImpl::TCoordinates;
using tq7ApiImpl::TPolygonGeographicArea;
using tq7ApiImpl::TQualifiedCoordinates;
using tq7ApiImpl::TRectangleGeographicArea;
using Vertices = tq7ApiImpl::CListImpl<tq7Api::ICoordinates, TCoordinates>;

// The vector copies the stream's bytes before `mem` goes out of scope, so the result outlives the
// stream. The checks are EXPECT rather than ASSERT because gtest's ASSERT macros return without a
// value and cannot be used in a function that returns one.
std::vector<uint8> Bytes(const ISockSerializable& v) {
  tq7PBinMem mem;
  EXPECT_TRUE(mem.Create(64, true));
  EXPECT_NE(0, v.Serialize(mem));
  const uint8* d = mem.GetData();
  return std::vector<uint8>(d, d + mem.GetSize());
}
// Taking the bytes by value keeps the padding byte out of the caller's vector, and the stream is
// given the size without it. The result of Deserialize is passed on unchecked, since some callers
// expect 1 and others 0.
int ReadBack(std::vector<uint8> bytes, ISockSerializable& v) {
  bytes.push_back(0);  // (never an empty buffer)
  tq7PBinMem mem(bytes.data(), uint32(bytes.size() - 1));
  return v.Deserialize(mem);
}
// Copying with memcpy allows offsets that are not aligned for the type, such as a double at byte
// 12. There is no bounds check here, so callers assert the size of the record first.
int32 Int32At(const std::vector<uint8>& b, size_t at) {
  int32 v;
  std::memcpy(&v, &b[at], 4);
  return v;
}
double DoubleAt(const std::vector<uint8>& b, size_t at) {
  double v;
  std::memcpy(&v, &b[at], 8);
  return v;
}
// Takes the ring without a repeated first point; SetVertices adds the closing one itself. The list
// is gone on return while the tests go on using the polygon.
void Polygon(TPolygonGeographicArea& p, const std::vector<TCoordinates>& points) {
  Vertices list;
  for (const TCoordinates& c : points) list.Add(c);
  p.SetVertices(list);
}

TEST(CoordinatesTest, ValidityIsStrictlyInsideTheBounds) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double lat, lon;
    bool valid;
  } cases[] = {
      {90.0000009, 0, true},  {90.000001, 0, false},  {-90.000001, 0, false}, {0, 180.0000009, true},
      {0, -180.000001, false}, {0, 180.000001, false}, {nan, 0, false},        {0, nan, false},
  };
  // The altitude of 1e9 in each case shows that altitude has no part in validity. The limits are
  // 90 and 180 plus a millionth, exclusive: 90.0000009 passes and 90.000001 does not.
  for (const auto& c : cases) EXPECT_EQ(c.valid, TCoordinates(c.lat, c.lon, 1e9).IsValid()) << c.lat << " " << c.lon;
  TQualifiedCoordinates fresh, other;
  EXPECT_FALSE(fresh.GetCoordinates().IsValid());
  EXPECT_FALSE(fresh.HasHorizontalAccuracy());
  EXPECT_FALSE(fresh.HasVerticalAccuracy());
  // IsEqual therefore cannot tell whether two objects hold the same unset state; check IsValid
  // first.
  EXPECT_FALSE(fresh.GetCoordinates().IsEqual(other.GetCoordinates())) << "two invalid coordinates are not equal";
  TCoordinates set(1, 2, 3);
  set.Reset();
  // The reset value is the largest int32, far outside both ranges, which is what makes a reset
  // coordinate invalid. Altitude has no such marker and goes back to 0.
  EXPECT_EQ(2147483647.0, set.GetLatitude());
  EXPECT_EQ(0.0, set.GetAltitude());
}

TEST(CoordinatesTest, EqualWithinAMillionthOnEachValue) {
  const TCoordinates a(42.5, 1.5, 1000);
  for (int axis = 0; axis < 3; ++axis) {
    for (double d : {0.5e-6, -0.5e-6, 2e-6, -2e-6}) {
      // A fresh copy for each offset keeps the other two values identical, so a failure points at
      // one axis.
      TCoordinates b(a);
      if (axis == 0) b.SetLatitude(b.GetLatitude() + d);
      if (axis == 1) b.SetLongitude(b.GetLongitude() + d);
      if (axis == 2) b.SetAltitude(b.GetAltitude() + d);
      EXPECT_EQ(std::fabs(d) < 1e-6, a.IsEqual(b)) << axis << " " << d;
    }
  }
}

// Each value is multiplied by 1e7 and stored as an int32: 0.00000025 becomes 2.5 and rounds to 3,
// and 42.5077 becomes 425077000. Altitude shares this scale, so 300 would need 3000000000, is held
// at 2147483647 and reads back as 214.7483647.
TEST(CoordinatesTest, TheStreamFormRoundsHalfAwayFromZeroAndSaturates) {
  const struct {
    double value;
    int32 written;
    double readBack;
  } cases[] = {
      {0.00000025, 3, 3e-7},       {-0.00000025, -3, -3e-7},           {0, 0, 0},
      {42.5077, 425077000, 42.5077}, {300, 2147483647, 214.7483647}, {-300, -2147483647 - 1, -214.7483648},
  };
  for (const auto& c : cases) {
    const std::vector<uint8> b = Bytes(TCoordinates(c.value, c.value, c.value));
    ASSERT_EQ(12u, b.size());
    for (size_t at : {0, 4, 8}) EXPECT_EQ(c.written, Int32At(b, at)) << c.value;
    TCoordinates back;
    ASSERT_EQ(1, ReadBack(b, back));
    EXPECT_DOUBLE_EQ(c.readBack, back.GetAltitude()) << c.value;
    EXPECT_DOUBLE_EQ(c.readBack, back.GetLatitude()) << c.value;
  }
  // The accuracies follow as raw doubles, vertical first.
  TQualifiedCoordinates q(42.5, 1.5, 10);
  q.SetVerticalAccuracy(7.25);
  q.SetHorizontalAccuracy(3.5);
  const std::vector<uint8> b = Bytes(q);
  // 12 bytes of coordinates plus two doubles of 8 bytes each.
  ASSERT_EQ(28u, b.size());
  EXPECT_EQ(7.25, DoubleAt(b, 12));
  EXPECT_EQ(3.5, DoubleAt(b, 20));
  TQualifiedCoordinates back;
  ASSERT_EQ(1, ReadBack(b, back));
  EXPECT_TRUE(back.GetCoordinates().IsEqual(q.GetCoordinates()));
  EXPECT_EQ(3.5, back.GetHorizontalAccuracy());
  // A cut record fails; what was read stays.
  TQualifiedCoordinates cut;
  // 20 bytes hold the coordinates and the vertical accuracy but nothing of the horizontal one,
  // which keeps its unset value of -1.
  EXPECT_EQ(0, ReadBack(std::vector<uint8>(b.begin(), b.begin() + 20), cut));
  EXPECT_DOUBLE_EQ(42.5, cut.GetCoordinates().GetLatitude());
  EXPECT_EQ(-1.0, cut.GetHorizontalAccuracy());
}

// Along a parallel the shortest path starts slightly towards the pole: one degree west at latitude
// 45 gives about 270.35, not 270. Those cases therefore check a quadrant, while rows with equal
// limits demand the exact bearing.
TEST(CoordinatesTest, BearingsByQuadrant) {
  const TCoordinates at(45, 10);
  const struct {
    double lat, lon, low, high;
  } cases[] = {
      {45, 10, 0, 0},          // itself
      {44, 10, 180, 180},      // due south
      {46, 10, 0, 0},          // due north
      {45, 9, 270, 360},       // west along the parallel
      {45, 11, 0, 90},         // east along the parallel
      {46, 9, 270, 360},       // north-west
      {44, 11, 90, 180},       // south-east
      {44, 9, 180, 270},       // south-west
  };
  for (const auto& c : cases) {
    const double a = at.AzimuthTo(TCoordinates(c.lat, c.lon));
    EXPECT_GE(a, c.low) << c.lat << " " << c.lon;
    EXPECT_LE(a, c.high) << c.lat << " " << c.lon;
  }
  EXPECT_EQ(0.0, at.DistanceTo(at));
}

// Two points on the equator due east or west of each other put the arc
// sine's argument a hair beyond 1: the bearing is still a number.
TEST(CoordinatesTest, DueEastAndWestOnTheEquatorAreNumbers) {
  // A NaN would fail here too, because EXPECT_NEAR needs a comparison that holds.
  for (double d : {1e-5, 0.3, 1.0, 7.0, 45.0, 90.0}) {
    const TCoordinates a(0, 10), east(0, 10 + d), west(0, 10 - d);
    // (The arc sine is steep near 1: the sphere's rounding shows.)
    EXPECT_NEAR(90.0, a.AzimuthTo(east), 1e-3) << d;
    EXPECT_NEAR(270.0, a.AzimuthTo(west), 1e-3) << d;
  }
}

// The distance is the ellipsoid's in one pass (the longitude difference is
// not iterated on the auxiliary sphere): within 0.4 % of GeographicLib's
// geodesic, so the tolerance grows with the distance; the bearing is the
// sphere's.
TEST(CoordinatesTest, DistanceAndBearingAgainstGeographicLib) {
  const GeographicLib::Geodesic& g = GeographicLib::Geodesic::WGS84();
  const struct {
    double lat1, lon1, lat2, lon2;
  } cases[] = {
      {42.5063, 1.5218, 42.5079, 1.5300},   // across Andorra la Vella
      {42.43, 1.41, 42.66, 1.79},           // across Andorra
      {48.8566, 2.3522, 52.5200, 13.4050},  // Paris to Berlin
      {-33.86, 151.21, 35.68, 139.69},      // Sydney to Tokyo
      {60.17, 24.94, 59.33, 18.07},         // far north
  };
  for (const auto& c : cases) {
    double s12, azi1, azi2;
    g.Inverse(c.lat1, c.lon1, c.lat2, c.lon2, s12, azi1, azi2);
    const TCoordinates a(c.lat1, c.lon1), b(c.lat2, c.lon2);
    EXPECT_NEAR(s12, a.DistanceTo(b), s12 * 4e-3) << c.lat2 << " " << c.lon2;
    // GeographicLib gives azimuths from -180 to 180 and AzimuthTo gives 0 to 360, so -10 has to
    // become 350 before comparing. The plain difference works because none of these bearings lies
    // within the tolerance of due north, where 359.9 and 0.1 would look far apart.
    double bearing = a.AzimuthTo(b), want = azi1 < 0 ? azi1 + 360 : azi1;
    EXPECT_NEAR(want, bearing, 0.6) << c.lat2 << " " << c.lon2;
  }
}

TEST(CircleAreaTest, ContainmentInDegreesAndTheWidenedBoundingBox) {
  TCircleGeographicArea circle(TCoordinates(42.5, 1.5, 12), 1000);
  EXPECT_EQ(1, circle.GetType());
  // 1000 metres come to about 0.009 degrees, so 0.0089 is inside and 0.0091 outside.
  EXPECT_TRUE(circle.Contains(TCoordinates(42.5089, 1.5)));
  EXPECT_FALSE(circle.Contains(TCoordinates(42.5091, 1.5)));
  // At this latitude 0.0089 degrees of longitude is only about 730 metres, yet it counts like the
  // same angle of latitude.
  EXPECT_TRUE(circle.Contains(TCoordinates(42.5, 1.5089))) << "longitude is not scaled for containment";
  // At latitude 80 the cosine 0.17 is raised to 0.34.
  TCircleGeographicArea north(TCoordinates(80, 10, 5), 1000);
  TRectangleGeographicArea box;
  north.GetBoundingRectangle(box);
  const double height = box.TopLeft().GetLatitude() - box.BottomRight().GetLatitude();
  const double width = box.BottomRight().GetLongitude() - box.TopLeft().GetLongitude();
  EXPECT_NEAR(2 * 1000 * tq7ApiImpl::kDegreesPerMetre, height, 1e-12);
  // The box is widened by 1 / cosine, about 5.76 at latitude 80, but the lower limit on the cosine
  // holds it to 1 / 0.34, about 2.94.
  EXPECT_NEAR(1 / 0.34, width / height, 1e-6);
  EXPECT_EQ(5.0, box.TopLeft().GetAltitude());
  EXPECT_TRUE(north.Contains(TCoordinates(80, 10.0089)));
  // This point lies inside the bounding box, whose half width is about 0.026 degrees, so the box
  // alone does not decide containment.
  EXPECT_FALSE(north.Contains(TCoordinates(80, 10.0091)));
  // Equal by their boxes: the centre's altitude counts.
  TCircleGeographicArea same(TCoordinates(42.5, 1.5, 12), 1000), higher(TCoordinates(42.5, 1.5, 13), 1000);
  EXPECT_TRUE(circle.IsEqual(same));
  EXPECT_FALSE(circle.IsEqual(higher));
  EXPECT_FALSE(circle.IsEqual(box));
  // 16 bytes: centre, then radius.
  const std::vector<uint8> b = Bytes(circle);
  // The 12 bytes of the centre are followed by the radius as an int32 in whole metres, without the
  // 1e7 scale.
  ASSERT_EQ(16u, b.size());
  EXPECT_EQ(425000000, Int32At(b, 0));
  EXPECT_EQ(1000, Int32At(b, 12));
  TCircleGeographicArea back;
  ASSERT_EQ(1, ReadBack(b, back));
  EXPECT_TRUE(back.IsEqual(circle));
}

TEST(RectangleAreaTest, CornersEdgesAndSet) {
  TRectangleGeographicArea r;
  // The arguments are south, north, west, east, as the corners read back below show.
  r.Set(10, 20, 30, 40);
  EXPECT_EQ(2, r.GetType());
  TCoordinates c;
  r.GetTopLeft(c);
  EXPECT_EQ(20.0, c.GetLatitude());
  EXPECT_EQ(30.0, c.GetLongitude());
  r.GetBottomRight(c);
  EXPECT_EQ(10.0, c.GetLatitude());
  EXPECT_EQ(40.0, c.GetLongitude());
  for (const TCoordinates& p : {TCoordinates(20, 30), TCoordinates(10, 40), TCoordinates(20, 40), TCoordinates(10, 30)})
    EXPECT_TRUE(r.Contains(p)) << p.GetLatitude() << " " << p.GetLongitude();
  r.GetCenter(c);
  EXPECT_EQ(15.0, c.GetLatitude());
  EXPECT_EQ(35.0, c.GetLongitude());
  EXPECT_TRUE(r.Contains(c));
  // Containment has no tolerance, unlike IsEqual: a ten-millionth of a degree beyond the edge is
  // already outside.
  EXPECT_FALSE(r.Contains(TCoordinates(20.0000001, 35)));
  TRectangleGeographicArea crossed;
  crossed.Set(10, 20, 40, 30);  // west east of east
  // With west at 40 and east at 30 no longitude satisfies both limits; the rectangle is not taken
  // to wrap around the globe.
  EXPECT_FALSE(crossed.Contains(TCoordinates(15, 35)));
  EXPECT_FALSE(crossed.Contains(TCoordinates(15, 30)));
  // 24 bytes, equal after reading back.
  const std::vector<uint8> b = Bytes(r);
  ASSERT_EQ(24u, b.size());
  TRectangleGeographicArea back;
  ASSERT_EQ(1, ReadBack(b, back));
  EXPECT_TRUE(back.IsEqual(r));
  back.Set(10, 20, 30, 40.5);
  EXPECT_FALSE(back.IsEqual(r));
}

TEST(PolygonAreaTest, EvenOddEdgesCentroidAndRotations) {
  TPolygonGeographicArea square;
  Polygon(square, {TCoordinates(0, 0), TCoordinates(0, 10), TCoordinates(10, 10), TCoordinates(10, 0)});
  EXPECT_EQ(3, square.GetType());
  // Four vertices are stored as five points, the first repeated at the end to close the ring.
  EXPECT_EQ(5u, square.GetStoredCount());
  // South and west edges belong to the square, north and east edges do not, so two squares sharing
  // a side would not both claim a point on it.
  EXPECT_TRUE(square.Contains(TCoordinates(0, 5))) << "south edge";
  EXPECT_TRUE(square.Contains(TCoordinates(5, 0))) << "west edge";
  EXPECT_FALSE(square.Contains(TCoordinates(10, 5))) << "north edge";
  EXPECT_FALSE(square.Contains(TCoordinates(5, 10))) << "east edge";
  TRectangleGeographicArea box;
  square.GetBoundingRectangle(box);
  EXPECT_EQ(10.0, box.TopLeft().GetLatitude());
  EXPECT_EQ(10.0, box.BottomRight().GetLongitude());

  const TCoordinates a(1, 1), b(1, 4), c(4, 2);
  TPolygonGeographicArea abc, bca, acb;
  Polygon(abc, {a, b, c});
  Polygon(bca, {b, c, a});
  Polygon(acb, {a, c, b});
  // Equality ignores which vertex comes first but not the direction: the reversed ring `acb`
  // differs.
  EXPECT_TRUE(abc.IsEqual(bca));
  EXPECT_FALSE(abc.IsEqual(acb));
  EXPECT_FALSE(abc.IsEqual(square));
  TCoordinates centre(7, 7, 99);
  abc.GetCenter(centre);
  // The centroid of the triangle is (1 + 1 + 4) / 3 = 2 and (1 + 4 + 2) / 3 = 7 / 3.
  EXPECT_NEAR(2.0, centre.GetLatitude(), 1e-12);
  EXPECT_NEAR(7.0 / 3, centre.GetLongitude(), 1e-12);
  EXPECT_EQ(99.0, centre.GetAltitude()) << "the altitude is left alone";
  EXPECT_TRUE(abc.Contains(centre));
  Vertices shown;
  abc.GetVertices(shown);
  ASSERT_EQ(3, shown.Count()) << "the closing point is not shown";
  EXPECT_TRUE(shown.GetAt(2)->IsEqual(c));
  TPolygonGeographicArea copy(abc);
  EXPECT_TRUE(copy.IsEqual(abc));

  TPolygonGeographicArea line, empty;
  Polygon(line, {a, b});
  // Two points enclose no area, so the centre falls back to 0, 0 instead of their midpoint at 1,
  // 2.5.
  line.GetCenter(centre);
  EXPECT_EQ(0.0, centre.GetLatitude());
  EXPECT_EQ(0.0, centre.GetLongitude());
  EXPECT_FALSE(empty.Contains(a));
  // Like invalid coordinates, two empty polygons do not compare equal.
  EXPECT_FALSE(empty.IsEqual(TPolygonGeographicArea()));
}

TEST(PolygonAreaTest, StreamFormLongitudeFirstAndCountsThatCannotBe) {
  TPolygonGeographicArea triangle;
  Polygon(triangle, {TCoordinates(1, 2, 50), TCoordinates(3, 4, 50), TCoordinates(5, 6, 50)});
  const std::vector<uint8> b = Bytes(triangle);
  // A count of 4 bytes, then 16 per vertex: 4 + 3 * 16 = 52. Neither the closing point nor the
  // altitude is written, so reading adds the one again and sets the other to 0.
  ASSERT_EQ(52u, b.size());
  EXPECT_EQ(3, Int32At(b, 0));
  EXPECT_EQ(2.0, DoubleAt(b, 4)) << "longitude first";
  EXPECT_EQ(1.0, DoubleAt(b, 12));
  EXPECT_EQ(6.0, DoubleAt(b, 36));
  TPolygonGeographicArea back;
  ASSERT_EQ(1, ReadBack(b, back));
  Vertices shown;
  back.GetVertices(shown);
  ASSERT_EQ(3, shown.Count());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(0.0, shown.GetAt(i)->GetAltitude()) << i;
  EXPECT_EQ(3.0, shown.GetAt(1)->GetLatitude());
  EXPECT_EQ(4u, back.GetStoredCount());

  // The count is -1 here, not 0, and reading such a count back fails, as the first row below
  // shows.
  EXPECT_EQ(std::vector<uint8>({0xFF, 0xFF, 0xFF, 0xFF}), Bytes(TPolygonGeographicArea())) << "an empty polygon";
  // A negative count, a count beyond the stream and a cut vertex.
  const struct {
    int32 count;
    size_t vertexBytes;
  } bad[] = {{-1, 0}, {-7, 16}, {2147483647, 32}, {3, 40}, {1, 8}};
  for (const auto& c : bad) {
    std::vector<uint8> bytes(4 + c.vertexBytes, 0);
    std::memcpy(bytes.data(), &c.count, 4);
    // Starting from a filled polygon proves that a failed read empties it rather than leaving the
    // old vertices.
    TPolygonGeographicArea p(triangle);
    EXPECT_EQ(0, ReadBack(bytes, p)) << c.count;
    // The sign is tested first because a negative count would turn into a huge uint64. The
    // widening keeps 2147483647 * 16 from overflowing 32 bits.
    if (c.count < 0 || uint64(c.count) * 16 > c.vertexBytes) {
      EXPECT_EQ(0u, p.GetStoredCount()) << c.count;
    }
  }
}

// Random points well away from the edges: the even-odd rule agrees with
// boost::geometry's within.
TEST(PolygonAreaTest, ContainmentAgreesWithBoostGeometry) {
  namespace bg = boost::geometry;
  using Point = bg::model::d2::point_xy<double>;
  std::mt19937 rng(1234);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<TCoordinates> star;
  bg::model::polygon<Point, false> reference;  // counter-clockwise
  const int n = 24;
  for (int i = 0; i < n; ++i) {
    // Alternating radii give a star with twelve spikes, so many test lines cross the outline
    // several times. Sine drives latitude and cosine longitude, which makes the ring
    // counter-clockwise as the reference type requires.
    const double angle = 2 * M_PI * i / n, r = i % 2 ? 0.3 : 1.0;
    star.push_back(TCoordinates(42.5 + r * std::sin(angle), 1.5 + r * std::cos(angle)));
    bg::append(reference.outer(), Point(star.back().GetLongitude(), star.back().GetLatitude()));
  }
  // The boost ring is closed by hand, while Polygon below takes the open list.
  bg::append(reference.outer(), Point(star[0].GetLongitude(), star[0].GetLatitude()));
  ASSERT_TRUE(bg::is_valid(reference));
  // Distance to a filled polygon is 0 for points inside, so the outline is measured as a line.
  bg::model::linestring<Point> edges(reference.outer().begin(), reference.outer().end());
  TPolygonGeographicArea polygon;
  Polygon(polygon, star);
  int inside = 0, checked = 0;
  for (int i = 0; i < 5000; ++i) {
    const Point p(1.5 + 2.2 * (unit(rng) - 0.5), 42.5 + 2.2 * (unit(rng) - 0.5));
    // Points on the outline are left out because the two rules differ there: within excludes the
    // boundary, while the area keeps some of its edges.
    if (bg::distance(p, edges) < 1e-6) continue;  // near an edge
    const bool want = bg::within(p, reference);
    // The boost point holds longitude first, the coordinates latitude first, hence the swapped
    // indexes.
    EXPECT_EQ(want, polygon.Contains(TCoordinates(bg::get<1>(p), bg::get<0>(p))))
        << bg::get<0>(p) << " " << bg::get<1>(p);
    inside += want;
    ++checked;
  }
  // Both answers must occur often enough to mean something. The star covers about 19 % of the
  // sampled square, so roughly 960 of the 5000 points should fall inside.
  EXPECT_GT(inside, 200);
  EXPECT_GT(checked - inside, 200);
}

}  // namespace
