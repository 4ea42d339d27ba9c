/*
 * Checks small numeric helpers and a 32-bit flag word against values worked out by hand. The cases
 * lean towards the edges: zero, the top bit, incomplete elements and tolerances. Outputs passed by
 * reference start with a marker value, so a helper that writes nothing is noticed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "Platform/Services/FeatureFlags.h"
#include "Platform/Services/Numeric.h"

TEST(Numeric, VincentyOneDegreeAlongTheEquatorUsesTheSemiMinorAxis) {
  double az = -1, d = -1;
  TQ7VincentyInverse(0, 0, 0, 1, az, d);
  EXPECT_NEAR(90.0, az, 1e-9);
  EXPECT_NEAR(110946.26, d, 0.01);
  // The product is the semi-minor axis, about 6356752.3 m, and 57.29577951 is the number of
  // degrees in a radian, so the quotient is one degree of arc on that radius.
  EXPECT_NEAR(6378137.0 * 0.99664719 / 57.29577951, d, 1e-6);
}

TEST(Numeric, VincentyIdenticalPointsAndDirections) {
  double az = 5, d = 5;
  TQ7VincentyInverse(47.5, 19.0, 47.5, 19.0, az, d);
  EXPECT_EQ(0.0, az);
  EXPECT_EQ(0.0, d);
  // Due north along a meridian: azimuth 0, about 111 km per degree.
  TQ7VincentyInverse(10, 20, 11, 20, az, d);
  EXPECT_NEAR(0.0, az, 1e-9);
  EXPECT_NEAR(110.6e3, d, 0.5e3);
  // Westward: negative azimuth.
  TQ7VincentyInverse(0, 1, 0, 0, az, d);
  EXPECT_NEAR(-90.0, az, 1e-9);
}

TEST(Numeric, NextPowerOfTwo) {
  // Powers of two map to themselves. Above 0x80000000 the next power would be 2^32, which does not
  // fit in 32 bits, so the result is 0.
  struct { uint32 in, out; } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {5, 8}, {1024, 1024}, {1025, 2048},
                                        {0x80000000u, 0x80000000u}, {0x80000001u, 0}, {0xFFFFFFFFu, 0}};
  for (auto& c : cases) EXPECT_EQ(c.out, TQ7NextPowerOfTwo(c.in)) << c.in;
}

TEST(Numeric, Log2) {
  struct { int32 in, out; } cases[] = {{1, 0}, {2, 1}, {3, 1}, {8, 3}, {1000, 9}, {1024, 10},
                                       {0x7FFFFFFF, 31}, {0, 0}, {-5, 0}};
  for (auto& c : cases) EXPECT_EQ(c.out, TQ7Log2Int(c.in)) << c.in;
  EXPECT_FLOAT_EQ(3.0f, TQ7Log2Float(8.0f));
}

TEST(Numeric, FastInvSqrtIsCloseAfterTwoNewtonSteps) {
  for (float x : {0.25f, 1.0f, 2.0f, 100.0f, 12345.0f}) {
    // The tolerance is relative, one part in 100,000 of the expected value, so small and large
    // inputs are judged alike.
    EXPECT_NEAR(1.0 / std::sqrt(double(x)), FastInvSqrt(x), 1e-5 / std::sqrt(double(x))) << x;
  }
}

TEST(Numeric, SwapElementBytes) {
  uint8 a[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  TQ7SwapElementBytes(a, 8, 4);
  EXPECT_EQ((std::vector<uint8>{4, 3, 2, 1, 8, 7, 6, 5}), std::vector<uint8>(a, a + 8));
  uint8 b[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // Six bytes hold one whole element of four; the incomplete second one, bytes 5 and 6, is left as
  // it is.
  TQ7SwapElementBytes(b, 6, 4);
  EXPECT_EQ((std::vector<uint8>{4, 3, 2, 1, 5, 6, 7, 8}), std::vector<uint8>(b, b + 8));
  uint8 c[4] = {1, 2, 3, 4};
  TQ7SwapElementBytes(c, 4, 1);
  TQ7SwapElementBytes(c, 0, 2);
  EXPECT_EQ((std::vector<uint8>{1, 2, 3, 4}), std::vector<uint8>(c, c + 4));
  TQ7SwapElementBytes(c, 4, 2);
  EXPECT_EQ((std::vector<uint8>{2, 1, 4, 3}), std::vector<uint8>(c, c + 4));
}

TEST(Numeric, IdentityMatrix) {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  EXPECT_TRUE(TQ7IsIdentityMatrix(m));
  m[3] = 0.000009f;
  EXPECT_TRUE(TQ7IsIdentityMatrix(m));
  for (int i : {0, 5, 10, 15}) {
    float n[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Off by 0.00002, this fails while 0.000009 above passes, so the tolerance lies between the
    // two. Each diagonal element gets a fresh matrix, so one failure cannot hide another.
    n[i] = 0.99998f;
    EXPECT_FALSE(TQ7IsIdentityMatrix(n)) << i;
  }
  m[7] = 0.0001f;
  EXPECT_FALSE(TQ7IsIdentityMatrix(m));
}

TEST(Numeric, PixelFormatBytes) {
  struct { int32 format; uint32 bytes; } known[] = {{0x1080, 1}, {0x3080, 1}, {0x1100, 2}, {0x3100, 2},
                                                    {0x4100, 2}, {0x4101, 2}, {0x3180, 3}, {0x3181, 3},
                                                    {0x4200, 4}};
  for (auto& k : known) {
    uint32 b = 99;
    EXPECT_TRUE(TQ7GetPixelFormatBytes(k.format, b)) << k.format;
    EXPECT_EQ(k.bytes, b);
  }
  uint32 b = 99;
  // An unknown format reports false and leaves the output alone, hence the 99 that survives.
  EXPECT_FALSE(TQ7GetPixelFormatBytes(0x4000, b));
  EXPECT_EQ(99u, b);
}

TEST(Numeric, RandomInRangeStaysInRange) {
  srand48(7);
  for (int i = 0; i < 1000; ++i) {
    int32 r = TQ7RandomInRange(-3, 4);
    EXPECT_GE(r, -3);
    EXPECT_LE(r, 4);
  }
  EXPECT_EQ(5, TQ7RandomInRange(5, 5));
}

TEST(FeatureFlags, SetClearAndOutOfRangeBits) {
  TQ7FeatureFlags f;
  EXPECT_FALSE(f.IsSet(0));
  f.Set(0);
  f.Set(31);
  f.Set(32);
  // This is the telling case: wrapped, 1000 % 32 would set bit 8, which the loop below would find.
  // 32 would wrap onto bit 0, which is set anyway.
  f.Set(1000);
  EXPECT_TRUE(f.IsSet(0));
  EXPECT_TRUE(f.IsSet(31));
  EXPECT_FALSE(f.IsSet(1));
  EXPECT_FALSE(f.IsSet(32));
  // bits past the word are ignored rather than wrapping onto low bits
  for (uint32 bit = 0; bit < 32; ++bit)
    EXPECT_EQ(bit == 0 || bit == 31, f.IsSet(bit)) << bit;
  EXPECT_FALSE(f.IsSet(1000));
  f.Clear();
  for (uint32 bit = 0; bit < 32; ++bit) EXPECT_FALSE(f.IsSet(bit)) << bit;
}
