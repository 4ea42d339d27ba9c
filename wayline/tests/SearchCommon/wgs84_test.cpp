// Metres and angles of a map: the flat fixed-point projection, Andoyer's
// ellipsoidal approximation, the great-circle and geodesic distances, checked
// against GeographicLib.
#include <GeographicLib/Geodesic.hpp>
#include <gtest/gtest.h>

#include <cmath>

#include "Engine/MapRes/MapBaseValues.h"
#include "Platform/platform_fixture.h"
#include "SearchSys/inc/Common/WGS84Utils.h"

namespace {

using testing_platform::PlatformTest;

class WGS84Test : public PlatformTest {};

double GeodesicM(const vec2i& a, const vec2i& b) {
  double s12 = 0;
  GeographicLib::Geodesic::WGS84().Inverse(a.y / 1e5, a.x / 1e5, b.y / 1e5, b.x / 1e5, s12);
  return s12;
}

// Pairs of points in map units (no origin): across a town, across a valley,
// between two countries.
struct Pair {
  vec2i a, b;
};
const Pair kPairs[] = {
    {{152100, 4250700}, {152300, 4250900}},   // ~270 m, Andorra la Vella
    {{150000, 4250000}, {156000, 4256000}},   // ~8 km
    {{742000, 4373000}, {743500, 4374500}},   // ~2 km, Monaco
    {{152100, 4250700}, {742000, 4373000}},   // ~500 km
    {{-5000, 100}, {5000, -100}},             // across the equator and the meridian
    {{1000000, 6000000}, {1003000, 5997000}}, // 60 N
};

TEST_F(WGS84Test, NullInitialisationIsTheMapWithoutBaseValues) {
  CWGS84Utils u;
  ASSERT_TRUE(u.Init(nullptr));
  EXPECT_DOUBLE_EQ(597311839.27296, u.GetFactorK());
  EXPECT_EQ(597311839, u.GetFactorX());
  EXPECT_EQ(1.0, u.GetReferenceCosine());
  // One map unit is about 2.225 m both ways.
  EXPECT_EQ(2225, u.GetFlatDistM(0, 0, 1000, 0));
  EXPECT_EQ(2225, u.GetFlatDistM(0, 0, 0, 1000));
}

TEST_F(WGS84Test, ReferenceLatitudeIsTheMiddleOfTheMapClampedToMidLatitudes) {
  struct Case {
    double originLat;
    int32 top, bottom;
    double reference;
  } cases[] = {
      {10, 0, 0, 30}, {0, 0, 0, -30}, {-70, 0, 0, -60}, {45, 0, 0, 45}, {75, 0, 0, 60},
      {50, 0, 2000000, 40},  // 20 degrees of map south of the origin
      {50, 100, 100, 50},
  };
  for (const Case& c : cases) {
    CWGS84Utils u;
    ASSERT_TRUE(u.Init(1.0, c.originLat, 1.0, c.top, c.bottom));
    EXPECT_NEAR(std::cos(c.reference * M_PI / 180), u.GetReferenceCosine(), 1e-12) << c.originLat;
    EXPECT_EQ(int32(std::lround(u.GetReferenceCosine() * u.GetFactorK())), u.GetFactorX());
  }
  // The same from the base values of a map file.
  CMapBaseValues mbv;
  mbv.REF_LONGITUDE = 1.4;
  mbv.REF_LATITUDE = 62;
  mbv.GEO_VALUE_1 = 1.0;
  mbv.MAP_RECT[1] = 0;
  mbv.MAP_RECT[3] = 1000000;  // middle at 57 N
  CWGS84Utils u;
  ASSERT_TRUE(u.Init(&mbv));
  EXPECT_NEAR(std::cos(57 * M_PI / 180), u.GetReferenceCosine(), 1e-12);
  EXPECT_DOUBLE_EQ(140000, u.GetOriginX());
  EXPECT_DOUBLE_EQ(6200000, u.GetOriginY());
}

TEST_F(WGS84Test, OverflowOfTheFixedPointFactorIsReported) {
  CWGS84Utils u;
  ASSERT_TRUE(u.Init(1.0, 45.0, 1.0, 0, 0));
  const int32 kx = u.GetFactorX();
  EXPECT_FALSE(u.Init(1.0, 10.0, 0.1, 0, 0));
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_WARNING, "Init(): Possible overflow!"));
  EXPECT_EQ(kx, u.GetFactorX()) << "the east-west factor keeps its value";
  EXPECT_NEAR(std::cos(M_PI / 4), u.GetReferenceCosine(), 1e-12);
  EXPECT_TRUE(u.Init(1.0, 10.0, 0.14, 0, 0)) << "just below 2^31";
}

TEST_F(WGS84Test, FlatDirectionIsCounterClockwiseFromNorth) {
  CWGS84Utils u;
  u.Init(nullptr);
  struct Case {
    int32 dx, dy;
    double angle;
  } cases[] = {{100, 0, -90}, {-100, 0, 90}, {0, 100, 0}, {0, -100, -180}, {0, 0, 0}, {100, 100, -45}, {-100, -100, 135}};
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(c.angle, u.GetAngleDeg(500, 500, 500 + c.dx, 500 + c.dy, 0)) << c.dx << "," << c.dy;
  // On the ellipsoid: north-east at the equator.
  EXPECT_NEAR(-45.0, u.GetAngleDeg(0, 0, 1000, 1000, 1), 0.2);
}

TEST_F(WGS84Test, MeasuresAgreeWithGeographicLib) {
  CWGS84Utils u;
  ASSERT_TRUE(u.Init(0.0, 0.0, 1.0, 0, 0));  // no origin: points are absolute
  for (const Pair& p : kPairs) {
    const double ref = GeodesicM(p.a, p.b);
    // Andoyer: metres over hundreds of kilometres.
    EXPECT_NEAR(ref, u.GetApproxDistMFromWGS84D(p.a, p.b), 1.0 + ref * 2e-5) << ref;
    EXPECT_NEAR(ref, u.GetApproxDistMFromWGS84D(vec2d(p.a.x, p.a.y), vec2d(p.b.x, p.b.y)), 1.0 + ref * 2e-5);
    // The sphere and the platform's single-pass geodesic form: a few parts
    // in a thousand.
    EXPECT_NEAR(ref, CWGS84Utils::GetSphereDistM(p.a, p.b), ref * 4e-3) << ref;
    EXPECT_NEAR(ref, u.GetGeodesicDistM(p.a, p.b), 1.0 + ref * 4e-3) << ref;
    // The flat projection: within tens of metres over city distances.
    if (ref < 20000) {
      EXPECT_NEAR(ref, u.GetFlatDistM(p.a, p.b), 1.0 + ref * 5e-3) << ref;
    }
  }
}

TEST_F(WGS84Test, EqualAndNearlyEqualPointsGiveZero) {
  CWGS84Utils u;
  u.Init(nullptr);
  for (const Pair& p : kPairs) {
    // Never the arc cosine of a sum rounded past 1 (not a number).
    const double same = CWGS84Utils::GetSphereDistM(p.a, p.a);
    EXPECT_FALSE(std::isnan(same));
    EXPECT_NEAR(0.0, same, 0.2);
    EXPECT_EQ(0.0, u.GetApproxDistMFromWGS84D(p.a, p.a));
  }
  // A latitude whose sum rounds to 1 + 2^-52.
  const vec2i q(152000, 4200203);
  EXPECT_EQ(0.0, CWGS84Utils::GetSphereDistM(q, q));
  EXPECT_EQ(0, log->Count("Divide by 0"));
  // Distinct points whose half-differences vanish: zero after the record
  // instead of a division by zero.
  double d = u.GetApproxDistMFromWGS84D(vec2d(0, 0), vec2d(1e-200, 0));
  EXPECT_EQ(0.0, d);
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_ERROR, "GetApproxDistMFromWGS84D(): Divide by 0!"));
}

TEST_F(WGS84Test, OriginTurnsLocalPointsIntoMapPoints) {
  CWGS84Utils local, absolute;
  ASSERT_TRUE(local.Init(1.5, 42.6, 1.0, 0, 0));
  ASSERT_TRUE(absolute.Init(0.0, 0.0, 1.0, 0, 0));
  // Local y grows southwards from the origin.
  const vec2i a(2100, 9300), b(2400, 8900);
  const vec2i A(150000 + a.x, 4260000 - a.y), B(150000 + b.x, 4260000 - b.y);
  EXPECT_EQ(absolute.GetFlatDistM(A, B), local.GetFlatDistM(a, b));
  EXPECT_DOUBLE_EQ(absolute.GetApproxDistMFromWGS84D(A, B), local.GetApproxDistMFromWGS84D(a, b));
  EXPECT_NEAR(absolute.GetAngleDeg(A.x, A.y, B.x, B.y, 1), local.GetAngleDeg(a.x, a.y, b.x, b.y, 1), 1e-9);
  EXPECT_DOUBLE_EQ(absolute.GetAngleDeg(A.x, A.y, B.x, B.y, 0), local.GetAngleDeg(a.x, a.y, b.x, b.y, 0));
  // With only one origin coordinate no origin applies.
  CWGS84Utils half;
  ASSERT_TRUE(half.Init(0.0, 42.6, 1.0, 0, 0));
  EXPECT_EQ(absolute.GetFlatDistM(A, B), half.GetFlatDistM(A, B));
}

TEST_F(WGS84Test, PolylineLengthAndConversions) {
  CWGS84Utils u;
  ASSERT_TRUE(u.Init(1.5, 42.5, 1.0, 0, 0));
  const vec2i pts[] = {{0, 0}, {300, 400}, {900, 400}, {900, -100}};
  EXPECT_EQ(0, u.GetPolylineLengthM(pts, 1));
  EXPECT_EQ(u.GetFlatDistM(pts[0], pts[1]), u.GetPolylineLengthM(pts, 2));
  int32 sum = 0;
  for (int i = 0; i < 3; ++i) {
    sum += u.GetFlatDistM(pts[i], pts[i + 1]);
    EXPECT_EQ(double(u.GetFlatDistM(pts[i], pts[i + 1])), u.GetFlatDistMD(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y));
  }
  EXPECT_EQ(sum, u.GetPolylineLengthM(pts, 4));
  // Map units to metres and back, fixed point and floating point.
  for (const vec2i& v : {vec2i(12345, -6789), vec2i(-200000, 150000), vec2i(1, 1)}) {
    vec2i m, back;
    u.MapUnitsToMetres(m, v.x, v.y);
    u.MetresToMapUnits(back, m.x, m.y);
    EXPECT_NEAR(v.x, back.x, 1);
    EXPECT_NEAR(v.y, back.y, 1);
    vec2d md, vd;
    u.MapUnitsToMetres(md, v.x, v.y);
    u.MetresToMapUnits(vd, md.x, md.y);
    EXPECT_NEAR(v.x, vd.x, 1e-6);
    EXPECT_NEAR(v.y, vd.y, 1e-6);
    EXPECT_NEAR(md.x, m.x, 0.51);
    EXPECT_NEAR(md.y, m.y, 0.51);
  }
  // One unit north is 1.111 m; east it carries the reference cosine.
  vec2d m;
  u.MapUnitsToMetres(m, 100000, 100000);
  EXPECT_NEAR(111132.944, m.y, 1e-3);
  EXPECT_NEAR(111132.944 * std::cos(42.5 * M_PI / 180), m.x, 1e-3);
}

}  // namespace
