// The speed values' host as the navigation screen answers it: the position
// state's current speed (none when hasState is cleared) and the unit system,
// both as a test sets them.
#pragma once
#include "Engine/TQ7CommonUi/TQ7TimeDistanceSpeed.h"

namespace wayline_test {

struct SpeedSourceValue : ITQ7SpeedSource {
  float metresPerSecond = 0.0f;
  float GetCurrentSpeed() const override { return metresPerSecond; }
};

struct SpeedScreenHost : ITQ7SpeedHost {
  SpeedSourceValue speed;
  bool hasState = true;
  int32 units = 0;
  const ITQ7SpeedSource* GetPositionState() override { return hasState ? &speed : nullptr; }
  int32 GetUnitSystem() override { return units; }
};

}  // namespace wayline_test
