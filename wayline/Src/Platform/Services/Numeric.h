// Small numeric and utility helpers shared by the platform and the engine.
#pragma once
#include "Platform/TQ7Types.h"

// Geodesic azimuth (degrees) and distance (metres) from point 1 to point 2 on
// the WGS84 ellipsoid; one evaluation of the inverse formulae, no iteration.
void TQ7VincentyInverse(double lat1, double lon1, double lat2, double lon2, double& azimuth,
                        double& distance);

// low + (high - low) x lrand48() / 2^31-1, truncated toward zero.
int32 TQ7RandomInRange(int32 low, int32 high);

// Base-2 logarithm rounded to float and truncated; 0 for x below 1.
int32 TQ7Log2Int(int32 x);
float TQ7Log2Float(float x);

// Smallest power of two at least x; 0 for 0 and for x above 2^31.
uint32 TQ7NextPowerOfTwo(uint32 x);

float FastInvSqrt(float x);

// A double converted to int32 as the handset's processor converts it:
// truncated toward zero, out-of-range values held at the nearest limit, no
// number (NaN) 0. (A plain conversion of a value outside int32 is undefined.)
inline int32 TQ7SaturateToInt32(double v) {
  if (v != v) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int32>(v);
}

// Reverses the bytes of each whole element of elementSize bytes within the
// first length bytes.
void TQ7SwapElementBytes(uint8* data, int32 length, uint32 elementSize);

// Every element within 0.00001 of the 4 x 4 identity.
bool TQ7IsIdentityMatrix(const float m[16]);

// Bytes per pixel of an off-screen pixel format; false (bytes untouched) for
// an unknown format.
bool TQ7GetPixelFormatBytes(int32 format, uint32& bytes);
