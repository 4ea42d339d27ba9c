// The quarter-turn vote of the faces' roll angles.
#include <cmath>

#include "editing/mobile/estimators.h"

namespace orvane_editing_mobile {

namespace {

// The quarter turn (0 .. 3) nearest to a finite roll angle in degrees. Rolls
// read from stored edit lists may lie anywhere: the angle is first reduced
// into 0 .. 360 (for -360 .. 0 that is adding 360 once), so that the bucket
// always indexes the four counters.
int BucketOf(float roll) {
  float r = std::fmod(roll, 360.0f);
  if (r < 0.0f) r += 360.0f;
  return static_cast<int>(std::fmod(std::trunc(r / 90.0f + 0.5f), 4.0f));
}

}  // namespace

bool ComputeAutoOrientation(const FaceList& faces, int32_t* degrees) {
  int32_t counts[4] = {0, 0, 0, 0};
  int32_t largest = 0;
  for (const auto& face : faces) {
    if (!face.has_roll_angle() || !(face.detection_confidence() > 0.6f)) continue;
    if (!std::isfinite(face.roll_angle())) continue;
    const int k = BucketOf(face.roll_angle());
    ++counts[k];
    if (counts[k] > largest) largest = counts[k];
  }
  int chosen = 0;
  if (largest > 0) {
    int qualifying = 0;
    for (int k = 0; k < 4; ++k) {
      if (counts[k] > largest / 2) {
        ++qualifying;
        chosen = k;
      }
    }
    if (qualifying != 1) chosen = 0;
  }
  *degrees = ((4 - chosen) % 4) * 90;
  return true;
}

}  // namespace orvane_editing_mobile
