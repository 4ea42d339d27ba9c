/*
 * Three stateless rules that turn a tilt reading, a 3D angle or a sort setting into a view choice.
 */
#include "Engine/TQ7CommonUi/TQ7CommonUiViewRules.h"

#include <cmath>

namespace tq7CommonUi {

TiltView ViewForTilt(double pitch, double roll, bool widerThanHigh) {
  // The negated range test also catches NaN, and the pitch must be valid even when the roll is
  // used.
  if (!(pitch >= -90.0 && pitch <= 90.0)) return TiltView::Unchanged;
  const double tilt = std::fabs(widerThanHigh ? roll : pitch);
  if (tilt < 25.0) return TiltView::Flat;
  if (tilt > 65.0) return TiltView::Upright;
  // Between the limits the current view holds, so small movements around one limit do not flip it.
  return TiltView::Unchanged;
}

int32 Allowed3DAngle(int32 angle, int32 appVariant) {
  return (angle >= 41 && appVariant == kSmallScreenVariant) ? 40 : angle;
}

SortKeys SortKeysFor(int32 sortType) {
  if (sortType == 2) return {3, 1, 4, true};
  if (sortType == 1) return {4, 0, 0, false};
  return {1, 2, 3, true};
}

}  // namespace tq7CommonUi
