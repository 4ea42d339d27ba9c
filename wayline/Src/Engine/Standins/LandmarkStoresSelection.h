// What the map service uses of the marker overlays until they land: the
// marker overlays of a map view (attached while the view is the engine's
// current one). The store selection is the real one.
#pragma once
#include "Engine/Standins/Standins.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"
#include "Engine/JSR293/Landmarks/LandmarkStoresSelection.h"
#include "LandmarkApi.h"

// A map view's marker overlays: registered with the scene's overlay
// manager while the view is current (the attach and detach are journalled).
class CMapServiceMarkerOverlayCollection : public tq7Alloc {
 public:
  void AttachOverlays() {
    ++attached;
    standin::Record("CMapServiceMarkerOverlayCollection::AttachOverlays %p", static_cast<void*>(this));
  }
  void DetachOverlays() {
    ++detached;
    standin::Record("CMapServiceMarkerOverlayCollection::DetachOverlays %p", static_cast<void*>(this));
  }
  int32 attached = 0, detached = 0;
};
