// What the guidance pictures read of the current map service's display
// style: the night flag and the map service's own junction-icon colours, if
// it has them. The map service publishes its values here whenever it
// becomes current or its night colours or turn-icon colours change (the
// guidance pictures are drawn below the map service's library and read
// this record instead of asking the service).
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
