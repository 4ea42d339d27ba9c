// An augmented-reality view's host over a given map controller: the
// vehicle's speed, whether it turns and whether the route runs straight for
// the next 30 metres are what a test puts here.
#pragma once
#include "Engine/Managers/AugReal.h"

namespace wayline_test {

class AugRealMotionHost : public CAugReal::IHost {
 public:
  CMapController* GetMapController() override { return controller; }
  float GetSpeedKmh() override { return speed; }
  bool IsTurning() override { return turning; }
  bool IsRouteStraightAhead(uint32 metres) override { return metres == 30 && straight; }
  CMapController* controller = nullptr;
  float speed = 50;
  bool turning = false, straight = true;
};

}  // namespace wayline_test
