// Where a pick on the map puts the overlay objects it found (the info
// tool): picked traffic icons become traffic events and picked marker icons
// markers, at the front (the nearest icon) or at the end of their lists.
#pragma once
#include "Platform/TQ7Types.h"

namespace tq7ApiImpl {
class CTrafficEventImpl;
}  // namespace tq7ApiImpl
struct CMarkerOverlayWrapper;

class IOverlaySelection {
 public:
  virtual ~IOverlaySelection() {}
  // A new event of the selection's traffic list (front: before the others);
  // null when none can be made.
  virtual tq7ApiImpl::CTrafficEventImpl* NewTrafficEvent(bool front) = 0;
  // A picked marker (front: before the others); true when it was kept.
  virtual bool AddMarker(const CMarkerOverlayWrapper& marker, bool front) {
    (void)marker, (void)front;
    return false;
  }
};
