// Numeric helpers the imaging layer needs from the platform's numeric unit.
#pragma once
#include <cstring>

#include "Platform/TQ7Types.h"

// Reciprocal square root: the bit-level estimate and two Newton steps.
inline float FastInvSqrt(float x) {
  int32 i;
  std::memcpy(&i, &x, sizeof i);
  i = 0x5F3759DF - (i >> 1);
  float y;
  std::memcpy(&y, &i, sizeof y);
  y = y * (1.5f - 0.5f * x * y * y);
  y = y * (1.5f - 0.5f * x * y * y);
  return y;
}
