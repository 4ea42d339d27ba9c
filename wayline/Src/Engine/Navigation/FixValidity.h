// The navigation system's test of a usable fix. Both coordinates must lie
// strictly inside their ranges widened by 0.000001 degree and away from 0
// by more than that; a valid fix also needs its fix-valid field.
#pragma once
#include "Engine/Gps/AdvancedLocation.h"

namespace TQ7 {

inline bool HasValidCoordinates(const TGpsPosition& p) {
  double la = p.latitude < 0 ? -p.latitude : p.latitude;
  double lo = p.longitude < 0 ? -p.longitude : p.longitude;
  return la < 90.000001 && lo < 180.000001 && la > 0.000001 && lo > 0.000001;
}

inline bool IsValidFix(const TAdvancedLocation& l) { return HasValidCoordinates(l) && l.fixValid != 0; }

}  // namespace TQ7
