// Where a pick on the map puts the overlay objects it found (the info
// tool): picked traffic icons become traffic events at the front (the
// nearest icon) or at the end of its list.
#pragma once
#include "Platform/TQ7Types.h"

struct CTrafficEventImpl;

class IOverlaySelection {
 public:
  virtual ~IOverlaySelection() {}
  // A new event of the selection's traffic list (front: before the others);
  // null when none can be made.
  virtual CTrafficEventImpl* NewTrafficEvent(bool front) = 0;
};
