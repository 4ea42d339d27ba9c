// Stand-in of what the guidance pictures read of the current map service's
// display style: the night flag and the map service's own junction-icon
// colours, if it has them. The map services set it; tests set it directly.
#pragma once
#include "Platform/TQ7Types.h"

struct TMapServiceStyle {
  bool night = false;
  bool hasJunctionColours = false;
  uint32 junctionColours[4] = {0, 0, 0, 0};
};

inline TMapServiceStyle& CurrentMapServiceStyle() {
  static TMapServiceStyle style;
  return style;
}
