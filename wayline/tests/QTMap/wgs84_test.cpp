// Distances and scales of map units.
#include <gtest/gtest.h>

#include "Engine/QTMap/WGS84Transf.h"

// Checks that map units, 100000 to a degree, turn into metres and scales correctly at several
// latitudes. The static distance keeps its longitude scale between the values for 30 and 60
// degrees, while an object's own scale has no lower floor and changes with UpdateScale.
TEST(WGS84Transf, Distances) {
  // 96352 is 111258 times cos 30 (about 0.866), so even at the equator the scale of 30 degrees
  // applies.
  EXPECT_NEAR(96352, CWGS84Transf::GetDistanceStatic(0, 0, 100000, 0), 2);
  EXPECT_EQ(0, CWGS84Transf::GetDistanceStatic(500, 600, 500, 600));
  // beyond 60 degrees the scale of 60 degrees is used
  EXPECT_EQ(CWGS84Transf::GetDistanceStatic(0, 7000000, 100000, 7000000),
            CWGS84Transf::GetDistanceStatic(0, 8000000, 100000, 8000000));
  EXPECT_NEAR(111258 / 2, CWGS84Transf::GetDistanceStatic(0, 7000000, 100000, 7000000), 60);
  int64 fx = 0, fy = 0;
  CWGS84Transf::GetFactorsForLatitude(0, fx, fy);
  EXPECT_EQ(CWGS84Transf::GetDistanceStatic(0, 0, 100000, 0), CWGS84Transf::GetDistanceWithFactors(0, 0, 100000, 0, fx, fy));
  EXPECT_FLOAT_EQ(0.5f, CWGS84Transf::GetClampedCos(7000000));
  CWGS84Transf t;
  EXPECT_NEAR(111133, t.GetDistance(0, 0, 0, 100000), 2);
  EXPECT_NEAR(0.8890635555555555, t.GetXScale(), 1e-15);
}

TEST(WGS84Transf, Scales) {
  CWGS84Transf t;
  EXPECT_DOUBLE_EQ(1.0, t.ComputeScale(0, 0));  // no 30 degree floor here
  EXPECT_NEAR(0.5, t.ComputeScale(8000000, 8000000), 1e-7);
  ASSERT_TRUE(t.UpdateScale(6000000, 6000000));
  EXPECT_NEAR(t.GetYScale() * 0.5, t.GetXScale(), 1e-9);
  EXPECT_NEAR(1.0 / t.GetXScale(), t.GetXUnitsPerMetre(), 1e-12);
  ASSERT_TRUE(t.SetMapParams(10.0f, -12.345675f));
  EXPECT_EQ(1000000, t.GetMapParamX());
  // The product is about -1234567.5, so truncating instead of rounding would give -1234567.
  EXPECT_EQ(-1234568, t.GetMapParamY());
  recti r;
  t.GetRectAroundPoint(r, 1000000, 5000000, 100, 200);
  EXPECT_LT(r.left, 1000000);
  EXPECT_GT(r.right, 1000000);
  // The 200 metres reach out to both sides of the point, hence 400 for the full height.
  EXPECT_NEAR(400 * t.GetYUnitsPerMetre(), r.bottom - r.top, 2);
}
