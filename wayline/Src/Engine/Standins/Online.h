// Stand-in of the online data services still to come: the overlay
// connection (the online connection is Engine/Utils/HTTPOffboard.h).
#pragma once
#include "Engine/Standins/Standins.h"
#include "Engine/Utils/HTTPOffboard.h"
#include "Engine/Utils/OnlineDataStorage.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"

namespace tq7Api {
class IMarkerOverlayInfo;
class IOverlaysListListener;
}  // namespace tq7Api

class OverlaysOffboard : public tq7Alloc {
 public:
  STANDIN_NEW(OverlaysOffboard)
  OverlaysOffboard() {}
  ~OverlaysOffboard() { standin::Record("~OverlaysOffboard"); }
  typedef tq7std::vector<tq7Api::IMarkerOverlayInfo*> TOverlaysList;
  // The engine never goes online for overlays yet: offline (-25), and no
  // list was ever received.
  int32 RequestOverlaysList(tq7Api::IOverlaysListListener*) { return -25; }
  const TOverlaysList* GetOverlaysList() const { return nullptr; }
};
