// Small rules of the common UI's view settings: the 3D view chosen by the
// device's tilt, the 3D angle allowed on the small-screen variant and the
// landmark list sort keys of the sort settings.
#pragma once
#include "Platform/TQ7Types.h"

namespace tq7CommonUi {

enum class TiltView { Unchanged, Flat, Upright };

// Pitch and roll in degrees. Flat below 25 degrees, upright above 65; when
// the view is wider than high the roll stands for the pitch. A pitch outside
// -90..90 (no reading) changes nothing.
TiltView ViewForTilt(double pitch, double roll, bool widerThanHigh);

// The application variant whose screens allow at most 40 degrees.
constexpr int32 kSmallScreenVariant = 16;
// The 3D angle in force: 41 or more becomes 40 on that variant.
int32 Allowed3DAngle(int32 angle, int32 appVariant);

struct SortKeys {
  int32 key1, key2, key3;
  bool ascending;
  bool operator==(const SortKeys& o) const {
    return key1 == o.key1 && key2 == o.key2 && key3 == o.key3 && ascending == o.ascending;
  }
};
// 2 → (3, 1, 4, ascending); 1 → (4, 0, 0, descending); else (1, 2, 3, ascending).
SortKeys SortKeysFor(int32 sortType);

}  // namespace tq7CommonUi
