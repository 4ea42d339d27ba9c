// How the landmarks of each landmark store show on one map view: a display
// mode per store, and a default for the stores without one. Modes 1 and 2
// show the store's landmarks on the map.
#pragma once
#include "Platform/TQ7Types.h"

namespace tq7Api {

class ILandmarkDisplayCustomization {
 public:
  typedef int32 TDisplayMode;
  virtual ~ILandmarkDisplayCustomization() {}
  // The store's mode, or the default.
  virtual TDisplayMode GetDisplayMode(int32 storeId) const = 0;
  // One mode a store; the map is redrawn when it shows the store.
  virtual void SetDisplayMode(int32 storeId, TDisplayMode mode) = 0;
  // Every store reads the new default from now on.
  virtual void SetDefaultDisplayMode(TDisplayMode mode) = 0;
};

}  // namespace tq7Api
