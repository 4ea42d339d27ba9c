// The map screen's top-level controller as the host drives it: the touches
// of the map views.
#pragma once
#include "Platform/TQ7Types.h"

namespace tq7Api {
class INavInstructionsRenderer {
 public:
  // The kind of a touch: 0 down, 1 move, 2 up, 3 cancel (the gesture's
  // pointers are forgotten); higher values are passed on as they are.
  typedef int32 TTouchEvent;
  enum : TTouchEvent { kTouchDown = 0, kTouchMove = 1, kTouchUp = 2, kTouchCancel = 3 };

  virtual ~INavInstructionsRenderer() {}
  // A touch of pointer id at (x, y) of the screen: handed to the map view
  // under it.
  virtual void TouchEvent(TTouchEvent kind, int32 id, int32 x, int32 y) = 0;
};
}  // namespace tq7Api
